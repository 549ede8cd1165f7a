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
// entered and left around the reading, as for a call.
void read_tile_scale_inline(uint32_t ret, uint32_t num, uint32_t den) {
    push_args<Conv::C>(num, den);
    {
        FrameGuard in_place(FR_GetTileScale, ret);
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
    FrameGuard f(FR_DrawTile, site);
    stmt(st(FR_DrawTile, 1));
    if (tile == 0) return;
    stmt(st(FR_DrawTile, 2));
    int16_t colour = u8(transparent);
    if (colour != kTileOpaque && g_is16ColorDisplay == 1) colour = kTileTransparent16Colour;
    stmt(st(FR_DrawTile, 3));
    call_c(after(st(FR_DrawTile, 3), FR_DrawTileImpl), DrawTileImpl, tile, port, x, y, colour);
}

// 11A8:F100 DrawTileOpaque
void DrawTileOpaque(uint32_t site, uint16_t tile, uint32_t port, int16_t x, int16_t y) {
    FrameGuard f(FR_DrawTileOpaque, site);
    stmt(st(FR_DrawTileOpaque, 1));
    call_c(after(st(FR_DrawTileOpaque, 1), FR_DrawTile), DrawTile, tile, port, x, y, kTileOpaque);
}

// 11A8:F0C0 DrawTileImpl
void DrawTileImpl(uint32_t site, uint16_t tile, uint32_t port, int16_t x, int16_t y,
                  int16_t colour) {
    FrameGuard f(FR_DrawTileImpl, site);
    const Mem<int16_t> num = f.local<int16_t>(kLocalNum);
    const Mem<int16_t> den = f.local<int16_t>(kLocalDen);

    stmt(st(FR_DrawTileImpl, 1));
    const uint32_t tp = call_pascal(after(st(FR_DrawTileImpl, 1)), API_GlobalLock, tile);
    const Tile t{tp};
    stmt(st(FR_DrawTileImpl, 2));
    const int16_t tw = i16(t.width());
    const int16_t th = i16(t.height());
    int16_t w = tw;
    int16_t h = th;
    stmt(st(FR_DrawTileImpl, 3));
    if (colour == 0) colour = mem_rd8(t.pixels());
    stmt(st(FR_DrawTileImpl, 4));
    read_tile_scale_inline(after(st(FR_DrawTileImpl, 4), FR_GetTileScale), f.addr(kLocalNum),
                           f.addr(kLocalDen));
    stmt(st(FR_DrawTileImpl, 5));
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
    stmt(st(FR_DrawTileImpl, 6));
    const uint16_t dc = GrPort{port}.dc();

    stmt(st(FR_DrawTileImpl, 7));
    if (g_noPaletteDevice == 1) {
        // Through a monochrome mask.
        stmt(st(FR_DrawTileImpl, 8));
        uint16_t s = tile;
        if (scaled) {
            const int16_t rows = ew > 0 ? i16((room + ew - 1) / ew) : h;
            stmt(st(FR_DrawTileImpl, 9));
            s = call_c(after(st(FR_DrawTileImpl, 9), FR_TileNew), TileNew, ew, rows, 0);
            stmt(st(FR_DrawTileImpl, 10));
            const Tile sp{call_pascal(after(st(FR_DrawTileImpl, 10)), API_GlobalLock, s)};
            stmt(st(FR_DrawTileImpl, 11));
            call_c(after(st(FR_DrawTileImpl, 11), FR_rt_memset), rt_memset, sp.pixels(), colour,
                   u16(ew * rows));
            stmt(st(FR_DrawTileImpl, 12));
            call_c(after(st(FR_DrawTileImpl, 12), FR_CompositeTileToBuffer), CompositeTileToBuffer,
                   tp, sp.pixels(), colour, 1, 1);
            stmt(st(FR_DrawTileImpl, 13));
            call_pascal(after(st(FR_DrawTileImpl, 13)), API_GlobalUnlock, s);
        }
        stmt(st(FR_DrawTileImpl, 14));
        const uint16_t copy = call_c(after(st(FR_DrawTileImpl, 14), FR_TileNew), TileNew, ew, h, 0);
        stmt(st(FR_DrawTileImpl, 15));
        call_c(after(st(FR_DrawTileImpl, 15), FR_CopyTile), CopyTile, s, copy);
        stmt(st(FR_DrawTileImpl, 16));
        const Tile cp{call_pascal(after(st(FR_DrawTileImpl, 16)), API_GlobalLock, copy)};
        stmt(st(FR_DrawTileImpl, 17));
        const int16_t bits =
            call_pascal(after(st(FR_DrawTileImpl, 17)), API_GetDeviceCaps, dc, kCapsBitsPixel);
        stmt(st(FR_DrawTileImpl, 18));
        const int16_t planes =
            call_pascal(after(st(FR_DrawTileImpl, 18)), API_GetDeviceCaps, dc, kCapsPlanes);
        stmt(st(FR_DrawTileImpl, 19));
        const uint16_t bitmap =
            call_c(after(st(FR_DrawTileImpl, 19), FR_CreatePortBitmap), CreatePortBitmap, 0, 1,
                   even_width(i16(cp.width())), i16(cp.height()), planes, bits, cp.pixels());
        stmt(st(FR_DrawTileImpl, 20));
        call_pascal(after(st(FR_DrawTileImpl, 20)), API_GlobalUnlock, copy);
        stmt(st(FR_DrawTileImpl, 21));
        call_c(after(st(FR_DrawTileImpl, 21), FR_TileDispose), TileDispose, copy);
        stmt(st(FR_DrawTileImpl, 22));
        const uint16_t picture_dc =
            call_pascal(after(st(FR_DrawTileImpl, 22)), API_CreateCompatibleDC, dc);
        stmt(st(FR_DrawTileImpl, 23));
        const uint16_t mask_dc =
            call_pascal(after(st(FR_DrawTileImpl, 23)), API_CreateCompatibleDC, dc);
        stmt(st(FR_DrawTileImpl, 24));
        const uint16_t old_bitmap =
            call_pascal(after(st(FR_DrawTileImpl, 24)), API_SelectObject, picture_dc, bitmap);
        stmt(st(FR_DrawTileImpl, 25));
        if (colour == kTileOpaque) {
            stmt(st(FR_DrawTileImpl, 26));
            call_pascal(after(st(FR_DrawTileImpl, 26)), API_BitBlt, dc, x, y, w, h, picture_dc, 0,
                        0, kRopSrcCopy);
        } else {
            // The tile where the mask is 0, the port where it is 1: invert the
            // picture in, cut the transparent part out with the mask, invert
            // again.
            stmt(st(FR_DrawTileImpl, 27));
            const uint16_t mask = call_c(after(st(FR_DrawTileImpl, 27), FR_CreateTileMaskBitmap),
                                         CreateTileMaskBitmap, s, colour);
            stmt(st(FR_DrawTileImpl, 28));
            const uint16_t old_mask =
                call_pascal(after(st(FR_DrawTileImpl, 28)), API_SelectObject, mask_dc, mask);
            stmt(st(FR_DrawTileImpl, 29));
            const uint32_t old_text =
                call_pascal(after(st(FR_DrawTileImpl, 29)), API_SetTextColor, dc, kRgbBlack);
            stmt(st(FR_DrawTileImpl, 30));
            const uint32_t old_back =
                call_pascal(after(st(FR_DrawTileImpl, 30)), API_SetBkColor, dc, kRgbWhite);
            stmt(st(FR_DrawTileImpl, 31));
            call_pascal(after(st(FR_DrawTileImpl, 31)), API_BitBlt, dc, x, y, w, h, picture_dc, 0,
                        0, kRopSrcInvert);
            stmt(st(FR_DrawTileImpl, 32));
            call_pascal(after(st(FR_DrawTileImpl, 32)), API_BitBlt, dc, x, y, w, h, mask_dc, 0, 0,
                        kRopSrcAnd);
            stmt(st(FR_DrawTileImpl, 33));
            call_pascal(after(st(FR_DrawTileImpl, 33)), API_BitBlt, dc, x, y, w, h, picture_dc, 0,
                        0, kRopSrcInvert);
            stmt(st(FR_DrawTileImpl, 34));
            call_pascal(after(st(FR_DrawTileImpl, 34)), API_SelectObject, mask_dc, old_mask);
            stmt(st(FR_DrawTileImpl, 35));
            call_pascal(after(st(FR_DrawTileImpl, 35)), API_DeleteObject, mask);
            stmt(st(FR_DrawTileImpl, 36));
            call_pascal(after(st(FR_DrawTileImpl, 36)), API_SetTextColor, dc, old_text);
            stmt(st(FR_DrawTileImpl, 37));
            call_pascal(after(st(FR_DrawTileImpl, 37)), API_SetBkColor, dc, old_back);
        }
        stmt(st(FR_DrawTileImpl, 38));
        call_pascal(after(st(FR_DrawTileImpl, 38)), API_SelectObject, picture_dc, old_bitmap);
        stmt(st(FR_DrawTileImpl, 39));
        call_pascal(after(st(FR_DrawTileImpl, 39)), API_DeleteObject, bitmap);
        stmt(st(FR_DrawTileImpl, 40));
        if (scaled) {
            stmt(st(FR_DrawTileImpl, 41));
            call_c(after(st(FR_DrawTileImpl, 41), FR_TileDispose), TileDispose, s);
        }
        stmt(st(FR_DrawTileImpl, 42));
        call_pascal(after(st(FR_DrawTileImpl, 42)), API_DeleteDC, picture_dc);
        stmt(st(FR_DrawTileImpl, 43));
        call_pascal(after(st(FR_DrawTileImpl, 43)), API_DeleteDC, mask_dc);
    } else {
        // Composed in memory over a copy of the destination area.
        const int32_t bytes = int32_t{h} * ew;
        stmt(st(FR_DrawTileImpl, 44));
        const uint32_t buffer =
            call_c(after(st(FR_DrawTileImpl, 44), FR_NewPtr), NewPtr, static_cast<uint32_t>(room));
        stmt(st(FR_DrawTileImpl, 45));
        const uint16_t mem_dc =
            call_pascal(after(st(FR_DrawTileImpl, 45)), API_CreateCompatibleDC, dc);
        stmt(st(FR_DrawTileImpl, 46));
        const uint16_t bitmap = call_c(after(st(FR_DrawTileImpl, 46), FR_CreatePortBitmap),
                                       CreatePortBitmap, 0, 1, ew, h, 1, 8, 0u);
        stmt(st(FR_DrawTileImpl, 47));
        const uint16_t old_bitmap =
            call_pascal(after(st(FR_DrawTileImpl, 47)), API_SelectObject, mem_dc, bitmap);
        stmt(st(FR_DrawTileImpl, 48));
        call_pascal(after(st(FR_DrawTileImpl, 48)), API_BitBlt, mem_dc, 0, 0, w, h, dc, x, y,
                    kRopSrcCopy);
        stmt(st(FR_DrawTileImpl, 49));
        call_pascal(after(st(FR_DrawTileImpl, 49)), API_GetBitmapBits, bitmap, bytes, buffer);
        stmt(st(FR_DrawTileImpl, 50));
        call_c(after(st(FR_DrawTileImpl, 50), FR_CompositeTileToBuffer), CompositeTileToBuffer, tp,
               buffer, colour, scaled, 1);
        stmt(st(FR_DrawTileImpl, 51));
        call_pascal(after(st(FR_DrawTileImpl, 51)), API_SetBitmapBits, bitmap,
                    static_cast<uint32_t>(bytes), buffer);
        stmt(st(FR_DrawTileImpl, 52));
        call_pascal(after(st(FR_DrawTileImpl, 52)), API_BitBlt, dc, x, y, w, h, mem_dc, 0, 0,
                    kRopSrcCopy);
        stmt(st(FR_DrawTileImpl, 53));
        call_pascal(after(st(FR_DrawTileImpl, 53)), API_SelectObject, mem_dc, old_bitmap);
        stmt(st(FR_DrawTileImpl, 54));
        call_pascal(after(st(FR_DrawTileImpl, 54)), API_DeleteObject, bitmap);
        stmt(st(FR_DrawTileImpl, 55));
        call_pascal(after(st(FR_DrawTileImpl, 55)), API_DeleteDC, mem_dc);
        stmt(st(FR_DrawTileImpl, 56));
        call_c(after(st(FR_DrawTileImpl, 56), FR_DisposPtr), DisposPtr, buffer);
    }
    stmt(st(FR_DrawTileImpl, 57));
    call_pascal(after(st(FR_DrawTileImpl, 57)), API_GlobalUnlock, tile);
}

// 11A8:F000 CompositeTileToBuffer
void CompositeTileToBuffer(uint32_t site, uint32_t tile, uint32_t buffer, int16_t colour,
                           int16_t scaled, int16_t padRows) {
    FrameGuard f(FR_CompositeTileToBuffer, site);
    const Tile t{tile};

    stmt(st(FR_CompositeTileToBuffer, 1));
    const int16_t w = i16(t.width());
    const int16_t h = i16(t.height());
    const int16_t num = g_tileScaleNum;
    const int16_t den = g_tileScaleDen;
    int16_t out = w;
    if (scaled) {
        stmt(st(FR_CompositeTileToBuffer, 2));
        out = scaled_size(w, num, den);
        scaled_size(h, num, den);  // only for the fault a bad scale gives
    }
    stmt(st(FR_CompositeTileToBuffer, 4));
    if (colour == 0) colour = mem_rd8(t.pixels());
    stmt(st(FR_CompositeTileToBuffer, 5));
    const int16_t gap = padRows == 1 && (out & 1) != 0 ? 1 : 0;
    uint32_t src = t.pixels();

    stmt(st(FR_CompositeTileToBuffer, 6));
    if (!scaled && colour == kTileOpaque && gap == 0) {
        stmt(st(FR_CompositeTileToBuffer, 7));
        const int32_t n = int32_t{w} * h;
        for (int32_t i = 0; i < n; ++i) hp_wr8(buffer, i, hp_rd8(src, i));
        return;
    }
    if (!scaled) {
        uint32_t dst = buffer;
        for (int16_t row = 0; row < h; ++row) {
            stmt(st(FR_CompositeTileToBuffer, 8));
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
    stmt(st(FR_CompositeTileToBuffer, 9));
    int16_t rows_acc = i16(num / 2);
    uint32_t dst_row = buffer;
    for (int16_t row = 0; row < h; ++row) {
        stmt(st(FR_CompositeTileToBuffer, 10));
        rows_acc = i16(rows_acc + num);
        while (rows_acc >= den) {
            stmt(st(FR_CompositeTileToBuffer, 11));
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
    FrameGuard f(FR_CreateTileMaskBitmap, site);
    stmt(st(FR_CreateTileMaskBitmap, 1));
    const Tile t{call_pascal(after(st(FR_CreateTileMaskBitmap, 1)), API_GlobalLock, tile)};
    stmt(st(FR_CreateTileMaskBitmap, 2));
    const uint16_t mask = call_c(
        after(st(FR_CreateTileMaskBitmap, 2), FR_CreateMaskBitmapFromPixels),
        CreateMaskBitmapFromPixels, i16(t.width()), i16(t.height()), t.pixels(), transparent);
    stmt(st(FR_CreateTileMaskBitmap, 3));
    call_pascal(after(st(FR_CreateTileMaskBitmap, 3)), API_GlobalUnlock, tile);
    return ax(mask);
}

// 11A8:0D6E CreateMaskBitmapFromPixels: bit 1 for a transparent pixel, pixel
// k of a 16-pixel group in bit 15 - k, the group stored high byte first, the
// bits after a row's last pixel 1.
uint16_t CreateMaskBitmapFromPixels(uint32_t site, int16_t width, int16_t height, uint32_t pixels,
                                    int16_t transparent) {
    FrameGuard f(FR_CreateMaskBitmapFromPixels, site);
    const int16_t ew = even_width(width);
    stmt(st(FR_CreateMaskBitmapFromPixels, 1));
    const uint16_t work =
        call_pascal(after(st(FR_CreateMaskBitmapFromPixels, 1)), API_GlobalAlloc,
                    kGmemMoveableZeroInit, static_cast<uint32_t>(int32_t{ew} * height));
    stmt(st(FR_CreateMaskBitmapFromPixels, 2));
    const uint32_t bits =
        call_pascal(after(st(FR_CreateMaskBitmapFromPixels, 2)), API_GlobalLock, work);
    uint32_t out = bits;
    uint32_t in = pixels;
    for (int16_t row = 0; row < height; ++row) {
        stmt(st(FR_CreateMaskBitmapFromPixels, 3));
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
    stmt(st(FR_CreateMaskBitmapFromPixels, 4));
    const uint16_t bitmap = call_pascal(after(st(FR_CreateMaskBitmapFromPixels, 4)),
                                        API_CreateBitmap, ew, height, 1, 1, bits);
    stmt(st(FR_CreateMaskBitmapFromPixels, 5));
    call_pascal(after(st(FR_CreateMaskBitmapFromPixels, 5)), API_GlobalUnlock, work);
    stmt(st(FR_CreateMaskBitmapFromPixels, 6));
    call_pascal(after(st(FR_CreateMaskBitmapFromPixels, 6)), API_GlobalFree, work);
    return ax(bitmap);
}

// 11A8:F200 PortTileBlt: the bitmap's size is the dimension its creator
// recorded with SetBitmapDimension.
void PortTileBlt(uint32_t site, uint16_t bitmap, uint32_t port, int16_t x, int16_t y) {
    FrameGuard f(FR_PortTileBlt, site);
    const Mem<int16_t> num = f.local<int16_t>(kLocalNum);
    const Mem<int16_t> den = f.local<int16_t>(kLocalDen);
    const RectRecord rect{f.local_block(kLocalBltRect, RectRecord::kSize).addr};
    const GrPort temporary{f.local_block(kLocalBltPort, GrPort::kSize).addr};
    const uint16_t dc = GrPort{port}.dc();

    stmt(st(FR_PortTileBlt, 1));
    call_c(after(st(FR_PortTileBlt, 1), FR_DebugTraceFunction), DebugTraceFunction,
           ds(kTracePortTileBlt));
    stmt(st(FR_PortTileBlt, 2));
    const uint32_t size = call_pascal(after(st(FR_PortTileBlt, 2)), API_GetBitmapDimension, bitmap);
    const int16_t w = i16(lo16(size));
    const int16_t h = i16(hi16(size));
    stmt(st(FR_PortTileBlt, 3));
    const uint16_t mem_dc = call_pascal(after(st(FR_PortTileBlt, 3)), API_CreateCompatibleDC, dc);
    stmt(st(FR_PortTileBlt, 4));
    const uint16_t old_bitmap =
        call_pascal(after(st(FR_PortTileBlt, 4)), API_SelectObject, mem_dc, bitmap);
    stmt(st(FR_PortTileBlt, 5));
    read_tile_scale_inline(after(st(FR_PortTileBlt, 5), FR_GetTileScale), f.addr(kLocalNum),
                           f.addr(kLocalDen));
    stmt(st(FR_PortTileBlt, 6));
    if (num == den) {
        stmt(st(FR_PortTileBlt, 7));
        call_pascal(after(st(FR_PortTileBlt, 7)), API_BitBlt, dc, x, y, w, h, mem_dc, 0, 0,
                    kRopSrcCopy);
    } else {
        // Through a temporary port whose pixel block receives the bitmap's
        // pixels, cut as a tile and drawn at the scale.
        stmt(st(FR_PortTileBlt, 8));
        rect.left() = 0;
        rect.top() = 0;
        rect.right() = w;
        rect.bottom() = h;
        stmt(st(FR_PortTileBlt, 9));
        call_c(after(st(FR_PortTileBlt, 9), FR_GR_PortOpen), GR_PortOpen, temporary.addr, rect.addr,
               g_hGodPalette.get(), 0u);
        // The size is the 16-bit product, widened as the 16-bit code did.
        const int32_t bytes = i16(w * h);
        stmt(st(FR_PortTileBlt, 10));
        temporary.pixels() = call_pascal(after(st(FR_PortTileBlt, 10)), API_GlobalAlloc,
                                         kGmemMoveableZeroInit, static_cast<uint32_t>(bytes));
        stmt(st(FR_PortTileBlt, 11));
        const uint32_t block =
            call_pascal(after(st(FR_PortTileBlt, 11)), API_GlobalLock, temporary.pixels());
        stmt(st(FR_PortTileBlt, 12));
        call_pascal(after(st(FR_PortTileBlt, 12)), API_GetBitmapBits, bitmap, bytes, block);
        stmt(st(FR_PortTileBlt, 13));
        call_pascal(after(st(FR_PortTileBlt, 13)), API_GlobalUnlock, temporary.pixels());
        stmt(st(FR_PortTileBlt, 14));
        const uint16_t tile = call_c(after(st(FR_PortTileBlt, 14), FR_TileExtract), TileExtract,
                                     temporary.addr, rect.addr);
        stmt(st(FR_PortTileBlt, 15));
        call_c(after(st(FR_PortTileBlt, 15), FR_DrawTileOpaque), DrawTileOpaque, tile, port, x, y);
        stmt(st(FR_PortTileBlt, 16));
        call_c(after(st(FR_PortTileBlt, 16), FR_TileDispose), TileDispose, tile);
        stmt(st(FR_PortTileBlt, 17));
        call_c(after(st(FR_PortTileBlt, 17), FR_GR_PortClose), GR_PortClose, temporary.addr);
    }
    stmt(st(FR_PortTileBlt, 18));
    call_pascal(after(st(FR_PortTileBlt, 18)), API_SelectObject, mem_dc, old_bitmap);
    stmt(st(FR_PortTileBlt, 19));
    call_pascal(after(st(FR_PortTileBlt, 19)), API_DeleteDC, mem_dc);
}
