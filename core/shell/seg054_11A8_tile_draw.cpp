// Drawing tiles into the device bitmap of a GrPort: opaque or with one
// transparent colour, at the tile scale; composed in memory over a copy of the
// destination on a display with a palette, blitted through a monochrome mask
// on one without. Also the mask maker, the in-memory compositor other picture
// code shares, and the blit of a device bitmap at the tile scale.
#include <algorithm>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/tile_colours.h"
#include "core/tile_scaling.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_mem.h"

using namespace gv;

namespace {

constexpr uint16_t kTracePortTileBlt = 0x3F42;

// The locals that the inline reading of the tile scale fills: numerator and
// denominator, the first two words of the frame.
constexpr int16_t kLocalNum = -4;
constexpr int16_t kLocalDen = -6;

// PortTileBlt's temporary port and its rectangle, below them.
constexpr int16_t kLocalBltRect = -14;
constexpr int16_t kLocalBltPort = -76;

// A mask row is stored as 16-pixel groups, high byte first.
constexpr int kMaskGroupPixels = 16;

// The tile scale read as GetTileScale does, inline: the two far pointers to
// the caller's locals go on the stack and GetTileScale's frame record is
// entered and left around the reading, as for a call from the current
// statement.
void read_tile_scale_inline(uint32_t num, uint32_t den) {
    push_args<Conv::C>(num, den);
    {
        FrameGuard in_place(FR_GetTileScale, here(FR_GetTileScale));
        Mem<int16_t>{num} = g_tileScaleNum.get();
        Mem<int16_t>{den} = g_tileScaleDen.get();
    }
    stk_drop(arg_bytes<uint32_t, uint32_t>);
}

// A size at the tile scale: the 16-bit product divided with IDIV, so a
// denominator of 0 is the divide fault.
int16_t scaled_size(int16_t n, int16_t num, int16_t den) {
    return div16(i16(n * num), den);
}

// A width made even: bitmap rows are a multiple of 2 bytes.
int16_t even_width(int16_t w) {
    return i16((w + 1) / 2 * 2);
}

// The bytes CompositeTileToBuffer writes, scaled, for a w x h tile into rows
// of stride bytes. Its accumulators emit floor((num/2 + n*num) / den) rows and
// columns, which is one more than the scaled size for some sizes (3/4 and a
// size of 1 modulo 4); the last row then reaches past h' rows, or one byte
// past them when only the columns exceed.
int32_t composite_extent(int16_t w, int16_t h, int16_t num, int16_t den, int32_t stride) {
    if (den <= 0 || num <= 0) return 0;
    const int32_t rows = (num / 2 + int32_t{h} * num) / den;
    const int32_t columns = (num / 2 + int32_t{w} * num) / den;
    if (rows <= 0 || columns <= 0) return 0;
    return (rows - 1) * stride + columns;
}

}  // namespace

// 11A8:0CB1 DrawTile
void DrawTile(uint32_t site, uint16_t tile, uint32_t port, int16_t x, int16_t y,
              int16_t transparent) {
    auto [f, S] = open_frame<FR_DrawTile>(site);
    S(1);
    if (tile == 0) return;
    S(2);
    int16_t colour = u8(transparent);
    if (colour != kTileOpaque && g_is16ColorDisplay == 1) colour = kTileTransparent16Colour;
    S(3);
    call<DrawTileImpl>(tile, port, x, y, colour);
}

// 11A8:F100 DrawTileOpaque
void DrawTileOpaque(uint32_t site, uint16_t tile, uint32_t port, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_DrawTileOpaque>(site);
    S(1);
    call<DrawTile>(tile, port, x, y, kTileOpaque);
}

// 11A8:F0C0 DrawTileImpl
void DrawTileImpl(uint32_t site, uint16_t tile, uint32_t port, int16_t x, int16_t y,
                  int16_t colour) {
    auto [f, S] = open_frame<FR_DrawTileImpl>(site);
    const Mem<int16_t> num = f.local<int16_t>(kLocalNum);
    const Mem<int16_t> den = f.local<int16_t>(kLocalDen);

    S(1);
    const uint32_t tp = pascal<API_GlobalLock>(tile);
    const Tile t{tp};
    S(2);
    const int16_t tw = i16(t.width());
    const int16_t th = i16(t.height());
    int16_t w = tw;
    int16_t h = th;
    S(3);
    if (colour == 0) colour = mem_rd8(t.pixels());
    S(4);
    read_tile_scale_inline(f.addr(kLocalNum), f.addr(kLocalDen));
    S(5);
    const int16_t scaled = num != den ? 1 : 0;
    if (scaled) {
        w = scaled_size(w, num, den);
        h = scaled_size(h, num, den);
    }
    const int16_t ew = even_width(w);
    // The game sized the composing buffer for h' rows of the even width, but
    // the scaled composition can emit one more row, and on the last row one
    // more column: it wrote past the block. The buffer takes what is emitted.
    const int32_t room =
        std::max(int32_t{h} * ew, scaled ? composite_extent(tw, th, num, den, ew) : 0);
    S(6);
    const uint16_t dc = GrPort{port}.dc();

    S(7);
    if (g_noPaletteDevice == 1) {
        // Through a monochrome mask.
        S(8);
        uint16_t s = tile;
        if (scaled) {
            const int16_t rows = ew > 0 ? i16((room + ew - 1) / ew) : h;
            S(9);
            s = call<TileNew>(ew, rows, 0);
            S(10);
            const Tile sp{pascal<API_GlobalLock>(s)};
            S(11);
            call<rt_memset>(sp.pixels(), colour, u16(ew * rows));
            S(12);
            call<CompositeTileToBuffer>(tp, sp.pixels(), colour, 1, 1);
            S(13);
            pascal<API_GlobalUnlock>(s);
        }
        S(14);
        const uint16_t copy = call<TileNew>(ew, h, 0);
        S(15);
        call<CopyTile>(s, copy);
        S(16);
        const Tile cp{pascal<API_GlobalLock>(copy)};
        S(17);
        const int16_t bits = pascal<API_GetDeviceCaps>(dc, kCapsBitsPixel);
        S(18);
        const int16_t planes = pascal<API_GetDeviceCaps>(dc, kCapsPlanes);
        S(19);
        const uint16_t bitmap = call<CreatePortBitmap>(0, 1, even_width(i16(cp.width())),
                                                       i16(cp.height()), planes, bits, cp.pixels());
        S(20);
        pascal<API_GlobalUnlock>(copy);
        S(21);
        call<TileDispose>(copy);
        S(22);
        const uint16_t picture_dc = pascal<API_CreateCompatibleDC>(dc);
        S(23);
        const uint16_t mask_dc = pascal<API_CreateCompatibleDC>(dc);
        S(24);
        const uint16_t old_bitmap = pascal<API_SelectObject>(picture_dc, bitmap);
        S(25);
        if (colour == kTileOpaque) {
            S(26);
            pascal<API_BitBlt>(dc, x, y, w, h, picture_dc, 0, 0, kRopSrcCopy);
        } else {
            // The tile where the mask is 0, the port where it is 1: invert the
            // picture in, cut the transparent part out with the mask, invert
            // again.
            S(27);
            const uint16_t mask = call<CreateTileMaskBitmap>(s, colour);
            S(28);
            const uint16_t old_mask = pascal<API_SelectObject>(mask_dc, mask);
            S(29);
            const uint32_t old_text = pascal<API_SetTextColor>(dc, kRgbBlack);
            S(30);
            const uint32_t old_back = pascal<API_SetBkColor>(dc, kRgbWhite);
            S(31);
            pascal<API_BitBlt>(dc, x, y, w, h, picture_dc, 0, 0, kRopSrcInvert);
            S(32);
            pascal<API_BitBlt>(dc, x, y, w, h, mask_dc, 0, 0, kRopSrcAnd);
            S(33);
            pascal<API_BitBlt>(dc, x, y, w, h, picture_dc, 0, 0, kRopSrcInvert);
            S(34);
            pascal<API_SelectObject>(mask_dc, old_mask);
            S(35);
            pascal<API_DeleteObject>(mask);
            S(36);
            pascal<API_SetTextColor>(dc, old_text);
            S(37);
            pascal<API_SetBkColor>(dc, old_back);
        }
        S(38);
        pascal<API_SelectObject>(picture_dc, old_bitmap);
        S(39);
        pascal<API_DeleteObject>(bitmap);
        S(40);
        if (scaled) {
            S(41);
            call<TileDispose>(s);
        }
        S(42);
        pascal<API_DeleteDC>(picture_dc);
        S(43);
        pascal<API_DeleteDC>(mask_dc);
    } else {
        // Composed in memory over a copy of the destination area.
        const int32_t bytes = int32_t{h} * ew;
        S(44);
        const uint32_t buffer = call<NewPtr>(static_cast<uint32_t>(room));
        S(45);
        const uint16_t mem_dc = pascal<API_CreateCompatibleDC>(dc);
        S(46);
        const uint16_t bitmap = call<CreatePortBitmap>(0, 1, ew, h, 1, 8, 0u);
        S(47);
        const uint16_t old_bitmap = pascal<API_SelectObject>(mem_dc, bitmap);
        S(48);
        pascal<API_BitBlt>(mem_dc, 0, 0, w, h, dc, x, y, kRopSrcCopy);
        S(49);
        pascal<API_GetBitmapBits>(bitmap, bytes, buffer);
        S(50);
        call<CompositeTileToBuffer>(tp, buffer, colour, scaled, 1);
        S(51);
        pascal<API_SetBitmapBits>(bitmap, static_cast<uint32_t>(bytes), buffer);
        S(52);
        pascal<API_BitBlt>(dc, x, y, w, h, mem_dc, 0, 0, kRopSrcCopy);
        S(53);
        pascal<API_SelectObject>(mem_dc, old_bitmap);
        S(54);
        pascal<API_DeleteObject>(bitmap);
        S(55);
        pascal<API_DeleteDC>(mem_dc);
        S(56);
        call<DisposPtr>(buffer);
    }
    S(57);
    pascal<API_GlobalUnlock>(tile);
}

// 11A8:F000 CompositeTileToBuffer
void CompositeTileToBuffer(uint32_t site, uint32_t tile, uint32_t buffer, int16_t colour,
                           int16_t scaled, int16_t padRows) {
    auto [f, S] = open_frame<FR_CompositeTileToBuffer>(site);
    const Tile t{tile};

    S(1);
    const int16_t w = i16(t.width());
    const int16_t h = i16(t.height());
    const int16_t num = g_tileScaleNum;
    const int16_t den = g_tileScaleDen;
    int16_t out = w;
    if (scaled) {
        S(2);
        out = scaled_size(w, num, den);
        scaled_size(h, num, den);  // only for the fault a bad scale gives
    }
    S(4);
    if (colour == 0) colour = mem_rd8(t.pixels());
    S(5);
    const int16_t gap = padRows == 1 && (out & 1) != 0 ? 1 : 0;
    uint32_t src = t.pixels();

    S(6);
    if (!scaled && colour == kTileOpaque && gap == 0) {
        S(7);
        const int32_t n = int32_t{w} * h;
        for (int32_t i = 0; i < n; ++i) hp_wr8(buffer, i, hp_rd8(src, i));
        return;
    }
    if (!scaled) {
        uint32_t dst = buffer;
        for (int16_t row = 0; row < h; ++row) {
            S(8);
            for (int16_t c = 0; c < w; ++c) {
                tick();
                const uint8_t pixel = hp_rd8(src, c);
                if (tile_pixel_drawn(pixel, colour)) hp_wr8(dst, c, pixel);
            }
            src = hp_add(src, w);
            dst = hp_add(dst, w + gap);
        }
        return;
    }
    // Nearest-pixel scaling: a row accumulator over the source rows and a
    // column accumulator over each row's pixels, both starting at num / 2.
    S(9);
    int16_t rows_acc = i16(num / 2);
    uint32_t dst_row = buffer;
    for (int16_t row = 0; row < h; ++row) {
        S(10);
        rows_acc = i16(rows_acc + num);
        while (rows_acc >= den) {
            S(11);
            emit_scaled_row(
                src, w, i16(num / 2), num, den, colour,
                [dst_row](int32_t place, uint8_t pixel) { hp_wr8(dst_row, place, pixel); });
            dst_row = hp_add(dst_row, out + gap);
            rows_acc = i16(rows_acc - den);
        }
        src = hp_add(src, w);
    }
}

// 11A8:F080 CreateTileMaskBitmap
uint16_t CreateTileMaskBitmap(uint32_t site, uint16_t tile, int16_t transparent) {
    auto [f, S] = open_frame<FR_CreateTileMaskBitmap>(site);
    S(1);
    const Tile t{pascal<API_GlobalLock>(tile)};
    S(2);
    const uint16_t mask =
        call<CreateMaskBitmapFromPixels>(i16(t.width()), i16(t.height()), t.pixels(), transparent);
    S(3);
    pascal<API_GlobalUnlock>(tile);
    return ax(mask);
}

// 11A8:0D6E CreateMaskBitmapFromPixels: bit 1 for a transparent pixel, pixel
// k of a 16-pixel group in bit 15 - k, the group stored high byte first, the
// bits after a row's last pixel 1.
uint16_t CreateMaskBitmapFromPixels(uint32_t site, int16_t width, int16_t height, uint32_t pixels,
                                    int16_t transparent) {
    auto [f, S] = open_frame<FR_CreateMaskBitmapFromPixels>(site);
    const int16_t ew = even_width(width);
    S(1);
    const uint16_t work =
        pascal<API_GlobalAlloc>(kGmemMoveableZeroInit, static_cast<uint32_t>(int32_t{ew} * height));
    S(2);
    const uint32_t bits = pascal<API_GlobalLock>(work);
    uint32_t out = bits;
    uint32_t in = pixels;
    for (int16_t row = 0; row < height; ++row) {
        S(3);
        for (int16_t first = 0; first < width; first = i16(first + kMaskGroupPixels)) {
            tick();
            uint16_t group = 0xFFFF;  // the bits after the last pixel stay 1
            for (int k = 0; k < kMaskGroupPixels && first + k < width; ++k) {
                const uint16_t bit = static_cast<uint16_t>(0x8000u >> k);
                if (mem_rd8(in) == u8(transparent)) {
                    group = static_cast<uint16_t>(group | bit);
                } else {
                    group = static_cast<uint16_t>(group & ~bit);
                }
                in = hp_add(in, 1);
            }
            hp_wr8(out, 0, u8(group >> 8));
            hp_wr8(out, 1, u8(group));
            out = hp_add(out, 2);
        }
    }
    S(4);
    const uint16_t bitmap = pascal<API_CreateBitmap>(ew, height, 1, 1, bits);
    S(5);
    pascal<API_GlobalUnlock>(work);
    S(6);
    pascal<API_GlobalFree>(work);
    return ax(bitmap);
}

// 11A8:F200 PortTileBlt: the bitmap's size is the dimension its creator
// recorded with SetBitmapDimension.
void PortTileBlt(uint32_t site, uint16_t bitmap, uint32_t port, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_PortTileBlt>(site);
    const Mem<int16_t> num = f.local<int16_t>(kLocalNum);
    const Mem<int16_t> den = f.local<int16_t>(kLocalDen);
    const RectRecord rect = f.local_record<RectRecord>(kLocalBltRect);
    const GrPort temporary = f.local_record<GrPort>(kLocalBltPort);
    const uint16_t dc = GrPort{port}.dc();

    S(1);
    call<DebugTraceFunction>(ds(kTracePortTileBlt));
    S(2);
    const uint32_t size = pascal<API_GetBitmapDimension>(bitmap);
    const int16_t w = i16(lo16(size));
    const int16_t h = i16(hi16(size));
    S(3);
    const uint16_t mem_dc = pascal<API_CreateCompatibleDC>(dc);
    S(4);
    const uint16_t old_bitmap = pascal<API_SelectObject>(mem_dc, bitmap);
    S(5);
    read_tile_scale_inline(f.addr(kLocalNum), f.addr(kLocalDen));
    S(6);
    if (num == den) {
        S(7);
        pascal<API_BitBlt>(dc, x, y, w, h, mem_dc, 0, 0, kRopSrcCopy);
    } else {
        // Through a temporary port whose pixel block receives the bitmap's
        // pixels, cut as a tile and drawn at the scale.
        S(8);
        rect.left() = 0;
        rect.top() = 0;
        rect.right() = w;
        rect.bottom() = h;
        S(9);
        call<GR_PortOpen>(temporary.addr, rect.addr, g_hGodPalette.get(), 0u);
        // The size is the 16-bit product, widened as the 16-bit code did.
        const int32_t bytes = i16(w * h);
        S(10);
        temporary.pixels() =
            pascal<API_GlobalAlloc>(kGmemMoveableZeroInit, static_cast<uint32_t>(bytes));
        S(11);
        const uint32_t block = pascal<API_GlobalLock>(temporary.pixels());
        S(12);
        pascal<API_GetBitmapBits>(bitmap, bytes, block);
        S(13);
        pascal<API_GlobalUnlock>(temporary.pixels());
        S(14);
        const uint16_t tile = call<TileExtract>(temporary.addr, rect.addr);
        S(15);
        call<DrawTileOpaque>(tile, port, x, y);
        S(16);
        call<TileDispose>(tile);
        S(17);
        call<GR_PortClose>(temporary.addr);
    }
    S(18);
    pascal<API_SelectObject>(mem_dc, old_bitmap);
    S(19);
    pascal<API_DeleteDC>(mem_dc);
}
