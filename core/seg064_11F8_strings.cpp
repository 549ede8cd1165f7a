// String n of a string list as a C string, and the case-insensitive order of
// two names that the find-city list sorts with.
#include "core/gen/seg/seg033_1100.h"
#include "core/gen/seg/seg064_11F8.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

// 11F8:0080 GetIndCString
uint32_t GetIndCString(uint32_t site, int16_t list, int16_t n) {
    FrameGuard f(FR_GetIndCString, site);
    const uint32_t buffer = g_indStringBuffer.addr;
    stmt(st(FR_GetIndCString, 1));
    g_indStringBuffer[0] = 0;
    stmt(st(FR_GetIndCString, 2));
    call_c(after(st(FR_GetIndCString, 2), FR_GetIndString), GetIndString, buffer, list, i16(n + 1));
    stmt(st(FR_GetIndCString, 3));
    call_c(after(st(FR_GetIndCString, 3), FR_PtoCstr), PtoCstr, buffer);
    return dxax(buffer);
}

// 11F8:01AF CompareCStrPtrsNoCase
int16_t CompareCStrPtrsNoCase(uint32_t site, uint32_t first, uint32_t second) {
    FrameGuard f(FR_CompareCStrPtrsNoCase, site);
    stmt(st(FR_CompareCStrPtrsNoCase, 1));
    return ax(call_c(after(st(FR_CompareCStrPtrsNoCase, 1)), rt_stricmp, mem_rd32(first),
                     mem_rd32(second)));
}
