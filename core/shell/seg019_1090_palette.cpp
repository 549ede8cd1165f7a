// The master ("god") palette: the 236 animatable entries every game window
// shares (colour indexes 10 to 245), the stack of saved copies that screens
// changing the colours push and pop, and colour indexes turned into RGB.
#include "core/gen/seg/shell/seg019_1090.h"
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/palette_layout.h"
#include "core/win16_defs.h"
#include "core/xlat.h"

using namespace gv;

namespace {

// The messages of the palette stack (their first character picks the box).
constexpr uint16_t kDsStackFull = 0x1D97;
constexpr uint16_t kDsStackNoMemory = 0x1DAE;
constexpr uint16_t kDsStackEmpty = 0x1DF3;

// The flags byte of an entry written into the master palette.
uint8_t entry_flags() {
    // AnimatePalette changes only entries that carry the reserved flag, so on a palette device
    // each master entry has to hold it from creation onwards.
    return g_noPaletteDevice != 0 ? 0 : kPcReserved;
}

}  // namespace

// 1090:F080 InitGodPalette
void InitGodPalette(uint32_t site) {
    // Builds the master palette twice over: a memory block with all entries black, which the other
    // functions here read and write, and a GDI palette created from it. It has to run before any
    // of them.
    auto [f, S] = open_frame<FR_InitGodPalette>(site);
    S(1);
    g_hGodLogPalette = pascal<API_GlobalAlloc>(kGmemMoveableZeroInit, kLogPaletteBytes);
    S(2);
    const uint32_t block =
        pascal<API_GlobalLock>(g_hGodLogPalette.get());
    S(3);
    const LogPaletteRecord log{block};
    log.palVersion() = kLogPaletteVersion;
    S(4);
    log.palNumEntries() = kMasterEntries;
    for (int16_t i = 0; i < kMasterEntries; ++i) {
        S(5);
        const PaletteEntryRecord e = palette_cell(log.palPalEntry(), i);
        e.peRed() = 0;
        e.peGreen() = 0;
        e.peBlue() = 0;
        e.peFlags() = entry_flags();
    }
    S(6);
    if (g_hGodPalette != 0) {
        S(7);
        pascal<API_DeleteObject>(g_hGodPalette.get());
    }
    S(8);
    // CreatePalette copies the entries, so the block can be unlocked straight away. Later changes
    // to the block reach the GDI palette only through AnimatePalette.
    g_hGodPalette = pascal<API_CreatePalette>(block);
    S(9);
    pascal<API_GlobalUnlock>(g_hGodLogPalette.get());
}

// 1090:F000 FreeGodPalette
void FreeGodPalette(uint32_t site) {
    auto [f, S] = open_frame<FR_FreeGodPalette>(site);
    S(1);
    // The block and the GDI palette are separate objects, so each needs its own release.
    if (g_hGodLogPalette != 0) {
        S(2);
        pascal<API_GlobalFree>(g_hGodLogPalette.get());
    }
    S(3);
    pascal<API_DeleteObject>(g_hGodPalette.get());
}

// 1090:0376 SetGodPaletteEntries
void SetGodPaletteEntries(uint32_t site, uint32_t entries, int16_t sourceStart, int16_t /*count*/,
                          int16_t first) {
    // Positions count entries of the master palette, not colour indexes: entry 0 is colour index
    // 10. The caller must pass a first of 0 to 235 and a source that holds every entry read, since
    // only the upper end of the target range is checked.
    auto [f, S] = open_frame<FR_SetGodPaletteEntries>(site);
    // The count is clamped in its own argument slot, where the caller's frame
    // and the entry probe read it.
    const Mem<int16_t> n = f.arg_ref<int16_t>(6);
    S(1);
    const uint32_t block =
        pascal<API_GlobalLock>(g_hGodLogPalette.get());
    S(2);
    // With first 230 and a count of 10 the sum 240 exceeds 236, so the count becomes 6 and the
    // last write is to entry 235.
    if (i16(first + n) > kMasterEntries) {
        S(3);
        n = i16(kMasterEntries - first);
    }
    const uint32_t cells = LogPaletteRecord{block}.palPalEntry();
    for (int16_t i = 0; i < n; ++i) {
        S(4);
        const PaletteEntryRecord from = palette_cell(entries, sourceStart + i);
        const PaletteEntryRecord to = palette_cell(cells, first + i);
        to.peRed() = from.peRed();
        to.peGreen() = from.peGreen();
        to.peBlue() = from.peBlue();
        // The source's own flags are ignored, so entries from any origin stay animatable.
        to.peFlags() = entry_flags();
    }
    // The whole master palette goes to the device, whatever range changed.
    S(5);
    // The cells lie inside the locked block, so this call must come before the unlock.
    pascal<API_AnimatePalette>(g_hGodPalette.get(), 0, kMasterEntries, cells);
    S(6);
    if (g_hGodLogPalette != 0) {
        S(7);
        pascal<API_GlobalUnlock>(g_hGodLogPalette.get());
    }
}

// 1090:F0C0 SetGodPaletteFromHandle
void SetGodPaletteFromHandle(uint32_t site, uint16_t entries, int16_t sourceStart, int16_t first,
                             int16_t count) {
    // The handle holds bare entries without a palette header, and stays the caller's to free.
    // First and count arrive here in the opposite order to SetGodPaletteEntries, hence the swap in
    // the call.
    auto [f, S] = open_frame<FR_SetGodPaletteFromHandle>(site);
    S(1);
    const uint32_t block =
        pascal<API_GlobalLock>(entries);
    S(2);
    call<SetGodPaletteEntries>(block, sourceStart, count, first);
    S(3);
    if (entries != 0) {
        S(4);
        pascal<API_GlobalUnlock>(entries);
    }
}

// 1090:015E PushPalette
int16_t PushPalette(uint32_t site) {
    // Saves the current colours without changing them. Returns 0 when saved and 1 on failure; a
    // failed push leaves the depth alone, so it must not be matched by a pop.
    auto [f, S] = open_frame<FR_PushPalette>(site);
    S(1);
    if (g_paletteStackDepth == kPaletteStackSlots) {
        S(2);
        call<ShowErrorMessage>(ds(kDsStackFull), g_paletteStackDepth.get());
        return ax(int16_t{1});
    }
    S(3);
    // The depth is both the number of saved copies and the index of the next free slot.
    const int16_t depth = g_paletteStackDepth;
    g_paletteStack[depth] = pascal<API_GlobalAlloc>(kGmemMoveableZeroInit, kPaletteCopyBytes);
    S(4);
    if (g_paletteStack[depth] == 0) {
        S(5);
        call<ShowErrorMessage>(ds(kDsStackNoMemory), g_paletteStackDepth.get());
        return ax(int16_t{1});
    }
    S(6);
    const uint32_t copy =
        pascal<API_GlobalLock>(g_paletteStack[depth].get());
    S(7);
    const uint32_t master =
        pascal<API_GlobalLock>(g_hGodLogPalette.get());
    const uint32_t cells = LogPaletteRecord{master}.palPalEntry();
    for (int16_t i = 0; i < kMasterEntries; ++i) {
        S(8);
        const PaletteEntryRecord from = palette_cell(cells, i);
        const PaletteEntryRecord to = palette_cell(copy, i);
        to.peRed() = from.peRed();
        to.peGreen() = from.peGreen();
        to.peBlue() = from.peBlue();
        // These saved flags never return to the master palette, because PopPalette restores
        // through SetGodPaletteEntries, which writes its own.
        to.peFlags() = g_noPaletteDevice != 0 ? uint8_t{0} : from.peFlags().get();
    }
    S(9);
    if (g_paletteStack[depth] != 0) {
        S(10);
        pascal<API_GlobalUnlock>(g_paletteStack[depth].get());
    }
    S(11);
    if (g_hGodLogPalette != 0) {
        S(12);
        pascal<API_GlobalUnlock>(g_hGodLogPalette.get());
    }
    S(13);
    // Raised only once the copy is complete, so a slot below the depth always holds a filled copy.
    ++g_paletteStackDepth;
    return ax(int16_t{0});
}

// 1090:02D2 PopPalette
int16_t PopPalette(uint32_t site) {
    // Puts back the colours of the latest push and frees that copy. Returns 1 on an empty stack,
    // leaving the colours as they are.
    auto [f, S] = open_frame<FR_PopPalette>(site);
    S(1);
    if (g_paletteStackDepth == 0) {
        S(2);
        call<ShowErrorMessage>(ds(kDsStackEmpty), g_paletteStackDepth.get());
        return ax(int16_t{1});
    }
    S(3);
    // Lowered before the slot is read: at depth 3 the newest copy is in slot 2.
    --g_paletteStackDepth;
    const Mem<uint16_t> saved = g_paletteStack[g_paletteStackDepth];
    S(4);
    const uint32_t copy = pascal<API_GlobalLock>(saved.get());
    S(5);
    // Restores all entries and animates the device in the same call, so the copy must stay locked
    // until it returns.
    call<SetGodPaletteEntries>(copy, 0, kMasterEntries, 0);
    S(6);
    if (saved != 0) {
        S(7);
        pascal<API_GlobalUnlock>(saved.get());
    }
    S(8);
    if (saved != 0) {
        S(9);
        pascal<API_GlobalFree>(saved.get());
    }
    return ax(int16_t{0});
}

// 1090:F040 GetColorIndexRGB
uint32_t GetColorIndexRGB(uint32_t site, int16_t index) {
    auto [f, S] = open_frame<FR_GetColorIndexRGB>(site);
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    S(1);
    // The indexes outside the master range are the static system colours at both ends. Index 250
    // gives record 250 - 236 = 14. The index must be 0 to 255, as nothing here checks it.
    if (index < kFirstMasterIndex || index > kLastMasterIndex) {
        S(2);
        // Records 0 to 9 give indexes 0 to 9, records 10 to 19 indexes 246 to 255.
        const int16_t record = index < kFirstMasterIndex ? index : i16(index - kMasterEntries);
        red = g_staticSystemColors[record][0];
        green = g_staticSystemColors[record][1];
        blue = g_staticSystemColors[record][2];
    } else {
        S(3);
        const uint32_t block =
            pascal<API_GlobalLock>(g_hGodLogPalette.get());
        S(4);
        // Index 10 reads entry 0 and index 245 reads entry 235.
        const PaletteEntryRecord e =
            palette_cell(LogPaletteRecord{block}.palPalEntry(), index - kFirstMasterIndex);
        red = e.peRed();
        green = e.peGreen();
        blue = e.peBlue();
        S(5);
        if (g_hGodLogPalette != 0) {
            S(6);
            pascal<API_GlobalUnlock>(g_hGodLogPalette.get());
        }
    }
    S(7);
    // Red goes in the lowest byte, as in a Windows COLORREF: red 255, green 128, blue 0 gives
    // 0x000080FF.
    return dxax(uint32_t{red} | uint32_t{green} << 8 | uint32_t{blue} << 16);
}
