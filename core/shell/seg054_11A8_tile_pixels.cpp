// Tiles drawn on pixels alone, without the GDI: into the pixel block of a
// GrPort, clipped to the port and at the tile scale; and one tile laid over
// another with a transparent colour.
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/tile_colours.h"
#include "core/tile_scaling.h"
#include "core/xlat.h"

using namespace gv;

namespace {

constexpr uint16_t kNoteDrawNoTile = 0x3FBC;
constexpr uint16_t kNoteDrawNoPixelBlock = 0x3FCA;

// The port's pixel block as the drawing writes it: every write lands inside
// the block's rows.
struct PixelTarget {
    uint32_t block;
    int32_t limit;  // row bytes x height
    // The game wrote the scaled picture's extra row or column (and, with the
    // clipping switched off, anything reaching past the port) beyond the end
    // of the block; such writes are dropped.
    void put(int32_t at, uint8_t pixel) const {
        if (at >= 0 && at < limit) hp_wr8(block, at, pixel);
    }
};

}  // namespace

// 11A8:15CE DrawTileToPortPixels
void DrawTileToPortPixels(uint32_t site, uint16_t tile, uint32_t port, int16_t x, int16_t y,
                          int16_t transparent) {
    auto [f, S] = open_frame<FR_DrawTileToPortPixels>(site);
    const GrPort p{port};

    S(1);
    if (g_is16ColorDisplay == 1 && u8(transparent) != kTileOpaque)
        transparent = kTileTransparent16Colour;
    S(2);
    if (tile == 0) {
        S(3);
        call<ShowErrorMessage>(ds(kNoteDrawNoTile), 0u);
        return;
    }
    S(4);
    const Tile t{pascal<API_GlobalLock>(tile)};
    S(5);
    if (p.pixels() == 0) {
        S(6);
        call<ShowErrorMessage>(ds(kNoteDrawNoPixelBlock), 0u);
        S(7);
        pascal<API_GlobalUnlock>(tile);
        return;
    }
    S(8);
    int16_t w = i16(t.width());
    int16_t h = i16(t.height());
    const int16_t tw = w;
    S(9);
    if (u8(transparent) == 0) transparent = mem_rd8(t.pixels());
    S(10);
    const uint32_t block =
        pascal<API_GlobalLock>(p.pixels());
    const int16_t width = p.width();
    const int16_t height = p.height();
    const int16_t row_bytes = p.rowBytes();
    const PixelTarget target{block, int32_t{row_bytes} * height};
    const int32_t base = p.rect().left();

    // Each way out unlocks the tile and the pixel block in its own two
    // statements.
    using Mark = Marks<FR_DrawTileToPortPixels>::Ordinal;
    auto unlock_both = [&](Mark at_tile, Mark at_block) {
        S(at_tile);
        pascal<API_GlobalUnlock>(tile);
        S(at_block);
        pascal<API_GlobalUnlock>(p.pixels());
    };

    S(11);
    if (!(y < height && x < width)) {
        unlock_both(12, 13);
        return;
    }
    uint32_t src = t.pixels();
    S(14);
    if (y < 0) {
        src = hp_add(src, int32_t{-y} * tw);
        h = i16(h + y);
        S(15);
        if (h < 1) {
            unlock_both(16, 17);
            return;
        }
        y = 0;
    }
    S(18);
    int32_t row_start = base + int32_t{i16(y + p.rect().top())} * row_bytes;
    S(19);
    if (y + h >= height && g_tileDrawNoClip == 0) h = i16(height - y);
    S(20);
    if (x < 0) {
        src = hp_add(src, -x);
        w = i16(w + x);
        S(21);
        if (w < 1) {
            unlock_both(22, 23);
            return;
        }
        x = 0;
    }
    row_start += x;
    S(24);
    if (x + w >= width && g_tileDrawNoClip == 0) w = i16(width - x);

    const int16_t num = g_tileScaleNum;
    const int16_t den = g_tileScaleDen;
    S(25);
    if (num == den) {
        for (int16_t row = 0; row < h; ++row) {
            S(26);
            for (int16_t c = 0; c < w; ++c) {
                tick();
                const uint8_t pixel = hp_rd8(src, c);
                if (tile_pixel_drawn(pixel, transparent)) target.put(row_start + c, pixel);
            }
            row_start += row_bytes;
            src = hp_add(src, tw);
        }
    } else {
        // With a denominator of 0 the game's accumulator loops never ended;
        // it is the divide fault here, as in the GDI drawing.
        if (den == 0) divide_fault();
        S(27);
        int16_t rows_acc = i16(num >> 1);
        for (int16_t row = 0; row < h; ++row) {
            S(28);
            rows_acc = i16(rows_acc + num);
            while (rows_acc >= den) {
                S(29);
                emit_scaled_row(
                    src, w, i16(num >> 1), num, den, transparent,
                    [&](int32_t place, uint8_t pixel) { target.put(row_start + place, pixel); });
                row_start += row_bytes;
                rows_acc = i16(rows_acc - den);
            }
            src = hp_add(src, tw);
        }
    }
    unlock_both(30, 31);
}

// 11A8:F1C0 OverlayTile: src's pixels other than the transparent colour onto
// dst at x, y; the callers place src inside dst (x and y are not clipped at 0).
void OverlayTile(uint32_t site, uint16_t src, uint16_t dst, int16_t x, int16_t y,
                 int16_t transparent) {
    auto [f, S] = open_frame<FR_OverlayTile>(site);
    S(1);
    if (src == 0 || dst == 0) return;
    S(2);
    const Tile s{pascal<API_GlobalLock>(src)};
    S(3);
    const Tile d{pascal<API_GlobalLock>(dst)};
    S(4);
    if (u8(transparent) == 0) transparent = mem_rd8(s.pixels());
    const int16_t sw = i16(s.width());
    const int16_t sh = i16(s.height());
    const int16_t dw = i16(d.width());
    const int16_t dh = i16(d.height());
    S(5);
    if (sw == dw && sh == dh && x == 0 && y == 0) {
        S(6);
        const int32_t n = int32_t{sw} * sh;
        for (int32_t i = 0; i < n; ++i) {
            tick();
            const uint8_t pixel = hp_rd8(s.pixels(), i);
            if (pixel != u8(transparent)) hp_wr8(d.pixels(), i, pixel);
        }
    } else {
        S(7);
        const int16_t rows = sh < dh - y ? sh : i16(dh - y);
        const int16_t columns = sw < dw - x ? sw : i16(dw - x);
        S(8);
        if (rows > 0 && columns > 0) {
            for (int16_t r = 0; r < rows; ++r) {
                S(9);
                const uint32_t from = hp_add(s.pixels(), int32_t{r} * sw);
                const uint32_t to = hp_add(d.pixels(), int32_t{i16(y + r)} * dw + x);
                for (int16_t c = 0; c < columns; ++c) {
                    tick();
                    const uint8_t pixel = hp_rd8(from, c);
                    if (pixel != u8(transparent)) hp_wr8(to, c, pixel);
                }
            }
        }
    }
    S(10);
    pascal<API_GlobalUnlock>(src);
    S(11);
    pascal<API_GlobalUnlock>(dst);
}
