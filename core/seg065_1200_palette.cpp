// A port's colour table pushed into the master palette, which animates it.
#include "core/gen/seg/seg019_1090.h"
#include "core/gen/seg/seg065_1200.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"

using namespace gv;

// The first entry and the count are byte arguments: only their low bytes are
// read.

// 1200:F000 AnimatePortPalette
void AnimatePortPalette(uint32_t site, uint32_t port, uint16_t table, int16_t first,
                        int16_t count) {
    FrameGuard f(FR_AnimatePortPalette, site);
    // Only the low byte counts, so 256 becomes 0 and -1 becomes 255; both values end up in 0 to
    // 255.
    const int16_t from = u8(first);
    const int16_t n = u8(count);
    stmt(st(FR_AnimatePortPalette, 1));
    // The table arrives as a global memory handle, and the lock gives the address that
    // SetGodPaletteEntries needs. It is held until that call returns.
    const uint32_t cells = call_pascal(after(st(FR_AnimatePortPalette, 1)), API_GlobalLock, table);
    stmt(st(FR_AnimatePortPalette, 2));
    call_c(after(st(FR_AnimatePortPalette, 2), FR_SetGodPaletteEntries), SetGodPaletteEntries,
           cells, from, n, from);
    stmt(st(FR_AnimatePortPalette, 3));
    // The unlock pairs with the lock above; a zero handle has no block to release.
    if (table != 0) {
        stmt(st(FR_AnimatePortPalette, 4));
        call_pascal(after(st(FR_AnimatePortPalette, 4)), API_GlobalUnlock, table);
    }
    stmt(st(FR_AnimatePortPalette, 5));
    // The port receives the handle of the shared master palette, not a palette of its own.
    WindowPort{port}.palette() = g_hGodPalette;
}

// 1200:0116 AnimatePaletteFromGrPort
void AnimatePaletteFromGrPort(uint32_t site, uint32_t windowPort, uint32_t grPort, int16_t first,
                              int16_t count) {
    FrameGuard f(FR_AnimatePaletteFromGrPort, site);
    stmt(st(FR_AnimatePaletteFromGrPort, 1));
    // The colours come from grPort's table, while windowPort is the one whose palette field gets
    // set.
    call_c(after(st(FR_AnimatePaletteFromGrPort, 1), FR_AnimatePortPalette), AnimatePortPalette,
           windowPort, GrPort{grPort}.colorTable().get(), int16_t{u8(first)}, int16_t{u8(count)});
}
