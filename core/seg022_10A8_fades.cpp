// Packed 8-bit device-independent bitmaps (the path of displays without a
// palette) and the movie player's palette fades, which bring a range of
// master palette entries from black to a palette table's colours or back in
// a fixed number of levels.
#include "core/gen/seg/seg019_1090.h"
#include "core/gen/seg/seg022_10A8.h"
#include "core/gen/seg/seg033_1100.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/seg023_10B0_movie.h"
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
    FrameGuard f(FR_BuildPackedDib8, site);
    stmt(st(FR_BuildPackedDib8, 1));
    const uint16_t source_handle = table != 0 ? table : g_hGodLogPalette.get();
    uint32_t source = call_pascal(after(st(FR_BuildPackedDib8, 1)), API_GlobalLock, source_handle);
    int16_t colours = kDibTableColours;
    if (table == 0) {
        source = fp_add(source, kDibLogPaletteHeader);
        colours = kDibMasterColours;
    }

    stmt(st(FR_BuildPackedDib8, 2));
    const int16_t row_bytes = i16((width + 3) & ~3);
    const uint32_t image_bytes = static_cast<uint32_t>(int32_t{row_bytes} * height);
    const uint16_t h = call_pascal(after(st(FR_BuildPackedDib8, 2)), API_GlobalAlloc,
                                   kDibBlockFlags, image_bytes + PackedDib::kSize);
    // Without the block there is nothing to build: the colour source is
    // given back and no handle comes out.
    if (h == 0) {
        stmt(st(FR_BuildPackedDib8, 3));
        call_pascal(after(st(FR_BuildPackedDib8, 3)), API_GlobalUnlock, source_handle);
        return ax(uint16_t{0});
    }
    stmt(st(FR_BuildPackedDib8, 4));
    const PackedDib dib{call_pascal(after(st(FR_BuildPackedDib8, 4)), API_GlobalLock, h)};
    stmt(st(FR_BuildPackedDib8, 5));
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
        stmt(st(FR_BuildPackedDib8, 6));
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
    stmt(st(FR_BuildPackedDib8, 7));
    call_pascal(after(st(FR_BuildPackedDib8, 7)), API_GlobalUnlock, source_handle);
    stmt(st(FR_BuildPackedDib8, 8));
    call_pascal(after(st(FR_BuildPackedDib8, 8)), API_GlobalUnlock, h);

    stmt(st(FR_BuildPackedDib8, 9));
    if (pixels != 0) {
        stmt(st(FR_BuildPackedDib8, 10));
        const uint32_t bits = call_pascal(after(st(FR_BuildPackedDib8, 10)), API_GlobalLock, h);
        // Bottom-up rows: DIB row k is the block's row height - 1 - k.
        for (int16_t k = 0; k < height; ++k) {
            stmt(st(FR_BuildPackedDib8, 11));
            const uint32_t from = hp_add(pixels, int32_t{height - 1 - k} * width);
            const uint32_t to = hp_add(bits, PackedDib::kSize + int32_t{k} * row_bytes);
            call_pascal(after(st(FR_BuildPackedDib8, 11)), API_hmemcpy, to, from, int32_t{width});
        }
        stmt(st(FR_BuildPackedDib8, 12));
        call_pascal(after(st(FR_BuildPackedDib8, 12)), API_GlobalUnlock, h);
    }
    stmt(st(FR_BuildPackedDib8, 13));
    return ax(h);
}

// 10A8:F040 CreateBitmapFromPackedDib
uint16_t CreateBitmapFromPackedDib(uint32_t site, uint16_t handle) {
    FrameGuard f(FR_CreateBitmapFromPackedDib, site);
    stmt(st(FR_CreateBitmapFromPackedDib, 1));
    if (handle == 0) return ax(uint16_t{0});
    stmt(st(FR_CreateBitmapFromPackedDib, 2));
    const PackedDib dib{
        call_pascal(after(st(FR_CreateBitmapFromPackedDib, 2)), API_GlobalLock, handle)};
    stmt(st(FR_CreateBitmapFromPackedDib, 3));
    const uint16_t hdc =
        call_pascal(after(st(FR_CreateBitmapFromPackedDib, 3)), API_GetDC, uint16_t{0});
    stmt(st(FR_CreateBitmapFromPackedDib, 4));
    const uint32_t bits =
        fp_add(dib.addr, static_cast<int32_t>(dib.biSize() + dib.biClrUsed() * kPaletteCellBytes));
    const uint16_t bitmap =
        call_pascal(after(st(FR_CreateBitmapFromPackedDib, 4)), API_CreateDIBitmap, hdc, dib.addr,
                    kDibCbmInit, bits, dib.addr, kDibRgbColorsUse);
    stmt(st(FR_CreateBitmapFromPackedDib, 5));
    call_pascal(after(st(FR_CreateBitmapFromPackedDib, 5)), API_ReleaseDC, uint16_t{0}, hdc);
    stmt(st(FR_CreateBitmapFromPackedDib, 6));
    call_pascal(after(st(FR_CreateBitmapFromPackedDib, 6)), API_GlobalUnlock, handle);
    stmt(st(FR_CreateBitmapFromPackedDib, 7));
    call_pascal(after(st(FR_CreateBitmapFromPackedDib, 7)), API_GlobalFree, handle);
    return ax(bitmap);
}

// 10A8:0000 CreatePaletteFade
int16_t CreatePaletteFade(uint32_t site, uint32_t player, int32_t tick, int16_t levels,
                          int16_t ticksPerLevel, uint16_t palette, int16_t first, int16_t count,
                          uint32_t state) {
    FrameGuard f(FR_CreatePaletteFade, site);
    stmt(st(FR_CreatePaletteFade, 1));
    if (g_noPaletteDevice != 0) return ax(int16_t{0});
    stmt(st(FR_CreatePaletteFade, 2));
    const uint32_t p =
        call_c(after(st(FR_CreatePaletteFade, 2), FR_NewPtr), NewPtr, uint32_t{PaletteFade::kSize});
    stmt(st(FR_CreatePaletteFade, 3));
    if (p == 0) return ax(kMovieMemoryShort);
    const PaletteFade fade{p};
    stmt(st(FR_CreatePaletteFade, 4));
    fade.player() = player;
    fade.paletteCopy() = palette;
    stmt(st(FR_CreatePaletteFade, 5));
    // Should the palette not be copied, the fade would free the player's own
    // copy at its end: it is given up as when memory is short.
    if (call_c(after(st(FR_CreatePaletteFade, 5), FR_HandToHand), HandToHand,
               fade.paletteCopy().addr) != 0) {
        stmt(st(FR_CreatePaletteFade, 6));
        call_c(after(st(FR_CreatePaletteFade, 6), FR_DisposPtr), DisposPtr, p);
        return ax(kMovieMemoryShort);
    }
    stmt(st(FR_CreatePaletteFade, 7));
    fade.firstCell() = first;
    fade.cells() = count;
    fade.levels() = levels;
    fade.level() = 0;
    fade.ticksPerLevel() = ticksPerLevel;
    fade.firstTick() = tick;
    stmt(st(FR_CreatePaletteFade, 8));
    mem_wr32(state, p);
    return ax(int16_t{0});
}

// 10A8:00B4 DestroyPaletteFade
void DestroyPaletteFade(uint32_t site, uint32_t p) {
    FrameGuard f(FR_DestroyPaletteFade, site);
    stmt(st(FR_DestroyPaletteFade, 1));
    if (g_noPaletteDevice != 0 || p == 0) return;
    const PaletteFade fade{p};
    stmt(st(FR_DestroyPaletteFade, 2));
    if (fade.paletteCopy() != 0) {
        stmt(st(FR_DestroyPaletteFade, 3));
        call_pascal(after(st(FR_DestroyPaletteFade, 3)), API_GlobalFree, fade.paletteCopy());
    }
    stmt(st(FR_DestroyPaletteFade, 4));
    call_c(after(st(FR_DestroyPaletteFade, 4), FR_DisposPtr), DisposPtr, p);
}

namespace {

// The step both directions share: the level the tick has reached, or 1 once
// the fade has passed its last level. A fade in applies the level, a fade
// out its distance from the last.
template <const FrameRecord &R>
int16_t step_palette_fade(uint32_t p, int32_t tick, bool in) {
    stmt(st(R, 1));
    if (g_noPaletteDevice != 0) return 0;
    const PaletteFade fade{p};
    // The product is the 16-bit code's: it wraps for fades longer than
    // 32,767 ticks, and then every tick recomputes (and applies) the level.
    stmt(st(R, 2));
    const int16_t reached = i16(fade.ticksPerLevel() * fade.level());
    if (tick < fade.firstTick() + reached) return 0;
    stmt(st(R, 3));
    fade.level() = i16(div32(tick - fade.firstTick(), fade.ticksPerLevel()));
    stmt(st(R, 4));
    if (fade.level() > fade.levels()) return 1;
    stmt(st(R, 5));
    const int16_t level = in ? fade.level().get() : i16(fade.levels() - fade.level());
    call_c(after(st(R, 5), FR_ApplyPaletteFadeLevel), ApplyPaletteFadeLevel, p, level);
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
    FrameGuard f(FR_ApplyPaletteFadeLevel, site);
    const Mem<uint16_t> temporary = f.local<uint16_t>(kFadeTemporaryAt);
    stmt(st(FR_ApplyPaletteFadeLevel, 1));
    if (g_noPaletteDevice != 0) return;
    const PaletteFade fade{p};
    stmt(st(FR_ApplyPaletteFadeLevel, 2));
    temporary = fade.paletteCopy();
    // Without a temporary copy nothing is applied (the fade's own copy must
    // not be changed or freed).
    if (call_c(after(st(FR_ApplyPaletteFadeLevel, 2), FR_HandToHand), HandToHand, temporary.addr) !=
        0)
        return;
    stmt(st(FR_ApplyPaletteFadeLevel, 3));
    const uint32_t from =
        call_pascal(after(st(FR_ApplyPaletteFadeLevel, 3)), API_GlobalLock, fade.paletteCopy());
    stmt(st(FR_ApplyPaletteFadeLevel, 4));
    const uint32_t to =
        call_pascal(after(st(FR_ApplyPaletteFadeLevel, 4)), API_GlobalLock, temporary.get());
    const int16_t first = fade.firstCell();
    const int16_t count = fade.cells();
    const int16_t levels = fade.levels();
    for (int16_t k = first; k < first + count; ++k) {
        stmt(st(FR_ApplyPaletteFadeLevel, 5));
        const uint32_t a = fp_add(from, k * kPaletteCellBytes);
        const uint32_t b = fp_add(to, k * kPaletteCellBytes);
        for (int c = 0; c < 3; ++c) {
            const int32_t v = div32(int32_t{level} * mem_rd8(fp_add(a, c)), levels);
            mem_wr8(fp_add(b, c), u8(v));
        }
        mem_wr8(fp_add(b, 3), mem_rd8(fp_add(a, 3)));
    }
    stmt(st(FR_ApplyPaletteFadeLevel, 6));
    call_pascal(after(st(FR_ApplyPaletteFadeLevel, 6)), API_GlobalUnlock, fade.paletteCopy());
    stmt(st(FR_ApplyPaletteFadeLevel, 7));
    call_pascal(after(st(FR_ApplyPaletteFadeLevel, 7)), API_GlobalUnlock, temporary.get());
    stmt(st(FR_ApplyPaletteFadeLevel, 8));
    call_c(after(st(FR_ApplyPaletteFadeLevel, 8), FR_SetGodPaletteFromHandle),
           SetGodPaletteFromHandle, temporary.get(), first, first, count);
    stmt(st(FR_ApplyPaletteFadeLevel, 9));
    call_pascal(after(st(FR_ApplyPaletteFadeLevel, 9)), API_GlobalFree, temporary.get());
}
