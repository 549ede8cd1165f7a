// String n of a string list as a C string, and the case-insensitive order of
// two names that the find-city list sorts with.
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/seg/shell/seg064_11F8.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

// 11F8:0080 GetIndCString
uint32_t GetIndCString(uint32_t site, int16_t list, int16_t n) {
    auto [f, S] = open_frame<FR_GetIndCString>(site);
    const uint32_t buffer = g_indStringBuffer.addr;
    S(1);
    g_indStringBuffer[0] = 0;
    S(2);
    call<GetIndString>(buffer, list, i16(n + 1));
    S(3);
    call<PtoCstr>(buffer);
    return dxax(buffer);
}

// 11F8:01AF CompareCStrPtrsNoCase
int16_t CompareCStrPtrsNoCase(uint32_t site, uint32_t first, uint32_t second) {
    auto [f, S] = open_frame<FR_CompareCStrPtrsNoCase>(site);
    S(1);
    return ax(call<rt_stricmp>(mem_rd32(first), mem_rd32(second)));
}
