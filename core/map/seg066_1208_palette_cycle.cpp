// The map window's timer action: eight entries of the god palette rotated
// by one place.
#include "core/gen/seg/map/seg066_1208.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"

using namespace gv;

namespace seg066_1208_palette_cycle_cpp {

constexpr uint16_t kCycleFirst = 64;
constexpr uint16_t kCycleLast = 71;
constexpr uint16_t kGodEntries = 236;
constexpr uint16_t kEntriesAt = 4;  // after the LOGPALETTE's version and count
constexpr uint16_t kEntryBytes = 4;

uint32_t entry(uint32_t entries, uint16_t i) {
    return fp_add(entries, i * kEntryBytes);
}

}  // namespace seg066_1208_palette_cycle_cpp

// 1208:22B7 CyclePaletteColors: entries 64 to 71 each take the colour of the
// next, 71 that of 64; not on a display without a palette device.
void CyclePaletteColors(uint32_t site, int16_t /*unused*/) {
    auto [f, S] = open_frame<FR_CyclePaletteColors>(site);
    using namespace seg066_1208_palette_cycle_cpp;
    S(1);
    if (g_noPaletteDevice == 1) return;
    S(2);
    const uint32_t block = pascal<API_GlobalLock>(g_hGodLogPalette.get());
    const uint32_t entries = fp_add(block, kEntriesAt);
    S(3);
    const uint32_t first = mem_rd32(entry(entries, kCycleFirst));
    for (uint16_t i = kCycleFirst; i < kCycleLast; ++i) {
        S(4);
        mem_wr32(entry(entries, i), mem_rd32(entry(entries, uint16_t(i + 1))));
    }
    S(5);
    mem_wr32(entry(entries, kCycleLast), first);
    S(6);
    pascal<API_AnimatePalette>(g_hGodPalette.get(), uint16_t{0}, kGodEntries, entries);
    S(7);
    pascal<API_GlobalUnlock>(g_hGodLogPalette.get());
}
