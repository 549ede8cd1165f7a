// Packed 8-bit device-independent bitmaps (the path of displays without a
// palette) and the movie player's palette fades, which bring a range of
// master palette entries from black to a palette table's colours or back in
// a fixed number of levels.
#include "core/gen/seg/shell/seg019_1090.h"
#include "core/gen/seg/shell/seg022_10A8.h"
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/shell/seg023_10B0_movie.h"
#include "core/xlat.h"

using namespace gv;

namespace {

// GMEM_MOVEABLE | GMEM_ZEROINIT.
constexpr uint16_t kDibBlockFlags = 0x42;
// CreateDIBitmap's CBM_INIT and DIB_RGB_COLORS.
constexpr uint32_t kDibCbmInit = 4;
constexpr uint16_t kDibRgbColorsUse = 0;

// The packed DIB: a 40-byte header, 256 colours, then the rows.
constexpr uint32_t kDibHeaderBytes = 40;
constexpr uint16_t kDibColours = 256;
constexpr uint16_t kDibBitCount = 8;
// Colours a table gives: 246 cells of a palette table, or the master
// palette's 236 entries after its LOGPALETTE header.
constexpr int16_t kDibTableColours = 246;
constexpr int16_t kDibMasterColours = 236;
constexpr uint16_t kDibLogPaletteHeader = 4;

// ApplyPaletteFadeLevel's local: the handle of the temporary palette copy,
// whose address HandToHand takes.
constexpr int16_t kFadeTemporaryAt = -4;

}  // namespace

// 10A8:F000 BuildPackedDib8
uint16_t BuildPackedDib8(uint32_t site, int16_t width, int16_t height, uint32_t pixels,
                         uint16_t table) {
    auto [f, S] = open_frame<FR_BuildPackedDib8>(site);
    S(1);
    const uint16_t source_handle = table != 0 ? table : g_hGodLogPalette.get();
    uint32_t source = pascal<API_GlobalLock>(source_handle);
    int16_t colours = kDibTableColours;
    if (table == 0) {
        source = fp_add(source, kDibLogPaletteHeader);
        colours = kDibMasterColours;
    }

    S(2);
    const int16_t row_bytes = i16((width + 3) & ~3);
    const uint32_t image_bytes = static_cast<uint32_t>(int32_t{row_bytes} * height);
    const uint16_t h = pascal<API_GlobalAlloc>(kDibBlockFlags, image_bytes + PackedDib::kSize);
    // Without the block there is nothing to build: the colour source is
    // given back and no handle comes out.
    if (h == 0) {
        S(3);
        pascal<API_GlobalUnlock>(source_handle);
        return ax(uint16_t{0});
    }
    S(4);
    const PackedDib dib{pascal<API_GlobalLock>(h)};
    S(5);
    dib.biSize() = kDibHeaderBytes;
    dib.biWidth() = row_bytes;
    dib.biHeight() = height;
    dib.biPlanes() = 1;
    dib.biBitCount() = kDibBitCount;
    dib.biCompression() = 0;
    dib.biSizeImage() = 0;
    dib.biXPelsPerMeter() = 0;
    dib.biYPelsPerMeter() = 0;
    dib.biClrUsed() = kDibColours;
    dib.biClrImportant() = 0;

    const bool sixteen = g_is16ColorDisplay != 0;
    for (int16_t i = 0; i < colours; ++i) {
        S(6);
        const uint32_t from =
            sixteen ? g_dib16ColorPalette[i].addr : fp_add(source, i * kPaletteCellBytes);
        const uint32_t to = fp_add(dib.colors().addr, (i + kFirstMasterIndex) * kPaletteCellBytes);
        // A cell is red, green, blue, flags; an RGBQUAD blue, green, red,
        // reserved.
        mem_wr8(to, mem_rd8(fp_add(from, 2)));
        mem_wr8(fp_add(to, 1), mem_rd8(fp_add(from, 1)));
        mem_wr8(fp_add(to, 2), mem_rd8(from));
        mem_wr8(fp_add(to, 3), mem_rd8(fp_add(from, 3)));
    }
    S(7);
    pascal<API_GlobalUnlock>(source_handle);
    S(8);
    pascal<API_GlobalUnlock>(h);

    S(9);
    if (pixels != 0) {
        S(10);
        const uint32_t bits = pascal<API_GlobalLock>(h);
        // Bottom-up rows: DIB row k is the block's row height - 1 - k.
        for (int16_t k = 0; k < height; ++k) {
            S(11);
            const uint32_t from = hp_add(pixels, int32_t{height - 1 - k} * width);
            const uint32_t to = hp_add(bits, PackedDib::kSize + int32_t{k} * row_bytes);
            pascal<API_hmemcpy>(to, from, int32_t{width});
        }
        S(12);
        pascal<API_GlobalUnlock>(h);
    }
    S(13);
    return ax(h);
}

// 10A8:F040 CreateBitmapFromPackedDib
uint16_t CreateBitmapFromPackedDib(uint32_t site, uint16_t handle) {
    auto [f, S] = open_frame<FR_CreateBitmapFromPackedDib>(site);
    S(1);
    if (handle == 0) return ax(uint16_t{0});
    S(2);
    const PackedDib dib{
        pascal<API_GlobalLock>(handle)};
    S(3);
    const uint16_t hdc =
        pascal<API_GetDC>(uint16_t{0});
    S(4);
    const uint32_t bits =
        fp_add(dib.addr, static_cast<int32_t>(dib.biSize() + dib.biClrUsed() * kPaletteCellBytes));
    const uint16_t bitmap =
        pascal<API_CreateDIBitmap>(hdc, dib.addr, kDibCbmInit, bits, dib.addr, kDibRgbColorsUse);
    S(5);
    pascal<API_ReleaseDC>(uint16_t{0}, hdc);
    S(6);
    pascal<API_GlobalUnlock>(handle);
    S(7);
    pascal<API_GlobalFree>(handle);
    return ax(bitmap);
}

// 10A8:0000 CreatePaletteFade
int16_t CreatePaletteFade(uint32_t site, uint32_t player, int32_t tick, int16_t levels,
                          int16_t ticksPerLevel, uint16_t palette, int16_t first, int16_t count,
                          uint32_t state) {
    auto [f, S] = open_frame<FR_CreatePaletteFade>(site);
    S(1);
    if (g_noPaletteDevice != 0) return ax(int16_t{0});
    S(2);
    const uint32_t p =
        call<NewPtr>(uint32_t{PaletteFade::kSize});
    S(3);
    if (p == 0) return ax(kMovieMemoryShort);
    const PaletteFade fade{p};
    S(4);
    fade.player() = player;
    fade.paletteCopy() = palette;
    S(5);
    // Should the palette not be copied, the fade would free the player's own
    // copy at its end: it is given up as when memory is short.
    if (call<HandToHand>(fade.paletteCopy().addr) != 0) {
        S(6);
        call<DisposPtr>(p);
        return ax(kMovieMemoryShort);
    }
    S(7);
    fade.firstCell() = first;
    fade.cells() = count;
    fade.levels() = levels;
    fade.level() = 0;
    fade.ticksPerLevel() = ticksPerLevel;
    fade.firstTick() = tick;
    S(8);
    mem_wr32(state, p);
    return ax(int16_t{0});
}

// 10A8:00B4 DestroyPaletteFade
void DestroyPaletteFade(uint32_t site, uint32_t p) {
    auto [f, S] = open_frame<FR_DestroyPaletteFade>(site);
    S(1);
    if (g_noPaletteDevice != 0 || p == 0) return;
    const PaletteFade fade{p};
    S(2);
    if (fade.paletteCopy() != 0) {
        S(3);
        pascal<API_GlobalFree>(fade.paletteCopy());
    }
    S(4);
    call<DisposPtr>(p);
}

namespace {

// The step both directions share: the level the tick has reached, or 1 once
// the fade has passed its last level. A fade in applies the level, a fade
// out its distance from the last.
template <const FrameRecord &R>
int16_t step_palette_fade(uint32_t p, int32_t tick, bool in) {
    constexpr Marks<R> S{};
    S(1);
    if (g_noPaletteDevice != 0) return 0;
    const PaletteFade fade{p};
    // The product is the 16-bit code's: it wraps for fades longer than
    // 32,767 ticks, and then every tick recomputes (and applies) the level.
    S(2);
    const int16_t reached = i16(fade.ticksPerLevel() * fade.level());
    if (tick < fade.firstTick() + reached) return 0;
    S(3);
    fade.level() = i16(div32(tick - fade.firstTick(), fade.ticksPerLevel()));
    S(4);
    if (fade.level() > fade.levels()) return 1;
    S(5);
    const int16_t level = in ? fade.level().get() : i16(fade.levels() - fade.level());
    call<ApplyPaletteFadeLevel>(p, level);
    return 0;
}

}  // namespace

// 10A8:00FC StepPaletteFadeIn
int16_t StepPaletteFadeIn(uint32_t site, uint32_t fade, int32_t tick) {
    FrameGuard f(FR_StepPaletteFadeIn, site);
    return ax(step_palette_fade<FR_StepPaletteFadeIn>(fade, tick, true));
}

// 10A8:018E StepPaletteFadeOut
int16_t StepPaletteFadeOut(uint32_t site, uint32_t fade, int32_t tick) {
    FrameGuard f(FR_StepPaletteFadeOut, site);
    return ax(step_palette_fade<FR_StepPaletteFadeOut>(fade, tick, false));
}

// 10A8:0228 ApplyPaletteFadeLevel
void ApplyPaletteFadeLevel(uint32_t site, uint32_t p, int16_t level) {
    auto [f, S] = open_frame<FR_ApplyPaletteFadeLevel>(site);
    const Mem<uint16_t> temporary = f.local<uint16_t>(kFadeTemporaryAt);
    S(1);
    if (g_noPaletteDevice != 0) return;
    const PaletteFade fade{p};
    S(2);
    temporary = fade.paletteCopy();
    // Without a temporary copy nothing is applied (the fade's own copy must
    // not be changed or freed).
    if (call<HandToHand>(temporary.addr) !=
        0)
        return;
    S(3);
    const uint32_t from =
        pascal<API_GlobalLock>(fade.paletteCopy());
    S(4);
    const uint32_t to =
        pascal<API_GlobalLock>(temporary.get());
    const int16_t first = fade.firstCell();
    const int16_t count = fade.cells();
    const int16_t levels = fade.levels();
    for (int16_t k = first; k < first + count; ++k) {
        S(5);
        const uint32_t a = fp_add(from, k * kPaletteCellBytes);
        const uint32_t b = fp_add(to, k * kPaletteCellBytes);
        for (int c = 0; c < 3; ++c) {
            const int32_t v = div32(int32_t{level} * mem_rd8(fp_add(a, c)), levels);
            mem_wr8(fp_add(b, c), u8(v));
        }
        mem_wr8(fp_add(b, 3), mem_rd8(fp_add(a, 3)));
    }
    S(6);
    pascal<API_GlobalUnlock>(fade.paletteCopy());
    S(7);
    pascal<API_GlobalUnlock>(temporary.get());
    S(8);
    call<SetGodPaletteFromHandle>(temporary.get(), first, first, count);
    S(9);
    pascal<API_GlobalFree>(temporary.get());
}
