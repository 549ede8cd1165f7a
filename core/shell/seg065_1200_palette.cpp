// A port's colour table pushed into the master palette, which animates it.
#include "core/gen/seg/shell/seg019_1090.h"
#include "core/gen/seg/shell/seg065_1200.h"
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
    auto [f, S] = open_frame<FR_AnimatePortPalette>(site);
    const int16_t from = u8(first);
    const int16_t n = u8(count);
    S(1);
    const uint32_t cells = pascal<API_GlobalLock>(table);
    S(2);
    call<SetGodPaletteEntries>(cells, from, n, from);
    S(3);
    if (table != 0) {
        S(4);
        pascal<API_GlobalUnlock>(table);
    }
    S(5);
    WindowPort{port}.palette() = g_hGodPalette;
}

// 1200:0116 AnimatePaletteFromGrPort
void AnimatePaletteFromGrPort(uint32_t site, uint32_t windowPort, uint32_t grPort, int16_t first,
                              int16_t count) {
    auto [f, S] = open_frame<FR_AnimatePaletteFromGrPort>(site);
    S(1);
    call<AnimatePortPalette>(windowPort, GrPort{grPort}.colorTable().get(), int16_t{u8(first)}, int16_t{u8(count)});
}
