// Tiles: the game's sprites, small 8-bit pictures in moveable global blocks
// (width and height words, then the pixels row by row), cut out of picture
// ports and changed as a whole; and the global tile scale that the drawing
// routines apply.
#include <algorithm>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"

using namespace gv;

namespace {

// Notes of the game's data segment: the trace names and the two messages
// of a cut that cannot be made.
constexpr uint16_t kTraceTileNew = 0x3F12;
constexpr uint16_t kTraceTileDispose = 0x3F28;
constexpr uint16_t kNoteCutNoPixelBlock = 0x3F5C;
constexpr uint16_t kNoteCutPixelBlockLock = 0x3F7F;

// A tile block holds its two size words and two unused bytes beside the pixels.
constexpr int32_t kTileBlockExtra = 6;

}  // namespace

// 11A8:F240 TileNew
uint16_t TileNew(uint32_t site, int16_t width, int16_t height, int16_t /*unused*/) {
    auto [f, S] = open_frame<FR_TileNew>(site);
    S(1);
    call<DebugTraceFunction>(ds(kTraceTileNew));
    S(2);
    const uint16_t tile =
        pascal<API_GlobalAlloc>(kGmemMoveableZeroInit, static_cast<uint32_t>(int32_t{width} * height + kTileBlockExtra));
    S(3);
    if (tile == 0) return ax(uint16_t{0});
    S(4);
    const Tile t{pascal<API_GlobalLock>(tile)};
    S(5);
    t.width() = static_cast<uint16_t>(width);
    S(6);
    t.height() = static_cast<uint16_t>(height);
    S(7);
    pascal<API_GlobalUnlock>(tile);
    return ax(tile);
}

// 11A8:00D1 TileDispose
void TileDispose(uint32_t site, uint16_t tile) {
    auto [f, S] = open_frame<FR_TileDispose>(site);
    S(1);
    call<DebugTraceFunction>(ds(kTraceTileDispose));
    S(2);
    if (tile == 0) return;
    S(3);
    pascal<API_GlobalFree>(tile);
}

// 11A8:05C7 TileExtract
uint16_t TileExtract(uint32_t site, uint32_t port, uint32_t rect) {
    auto [f, S] = open_frame<FR_TileExtract>(site);
    const GrPort p{port};
    const RectRecord r{rect};
    S(1);
    if (p.pixels() == 0) {
        S(2);
        call<ShowErrorMessage>(ds(kNoteCutNoPixelBlock), 0u);
        return ax(uint16_t{0});
    }
    S(3);
    int16_t w = i16(r.right() - r.left());
    S(4);
    int16_t h = i16(r.bottom() - r.top());
    S(5);
    const uint16_t tile = call<TileNew>(w, h, 0);
    S(6);
    if (tile == 0) return ax(uint16_t{0});
    S(7);
    const uint32_t block = pascal<API_GlobalLock>(p.pixels());
    S(8);
    if (block == 0) {
        S(9);
        call<ShowErrorMessage>(ds(kNoteCutPixelBlockLock), 0u);
        // Nothing else refers to the new tile: it is freed.
        S(10);
        call<TileDispose>(tile);
        return ax(uint16_t{0});
    }
    S(11);
    uint32_t source = hp_add(block, int32_t{r.top()} * p.rowBytes() + r.left());
    S(12);
    const Tile t{pascal<API_GlobalLock>(tile)};
    const int16_t tile_width = i16(t.width());
    S(13);
    if (r.left() + w > p.width()) w = i16(p.width() - r.left());
    S(14);
    if (r.top() + h > p.height()) h = i16(p.height() - r.top());
    S(15);
    if (h > 0) {
        uint32_t row = t.pixels();
        for (int16_t y = 0; y < h; ++y) {
            S(16);
            pascal<API_hmemcpy>(row, source, int32_t{w});
            S(17);
            source = hp_add(source, p.rowBytes());
            row = hp_add(row, tile_width);
        }
    }
    S(18);
    pascal<API_GlobalUnlock>(tile);
    S(19);
    pascal<API_GlobalUnlock>(p.pixels());
    return ax(tile);
}

// 11A8:F040 CopyTile
void CopyTile(uint32_t site, uint16_t src, uint16_t dst) {
    auto [f, S] = open_frame<FR_CopyTile>(site);
    S(1);
    if (src == 0 || dst == 0) return;
    S(2);
    const Tile s{pascal<API_GlobalLock>(src)};
    S(3);
    const Tile d{pascal<API_GlobalLock>(dst)};
    const int16_t sw = i16(s.width());
    const int16_t sh = i16(s.height());
    const int16_t dw = i16(d.width());
    const int16_t dh = i16(d.height());
    S(4);
    if (sw == dw && sh == dh) {
        S(5);
        pascal<API_hmemcpy>(d.pixels(), s.pixels(), int32_t{sw} * sh);
    } else {
        const int16_t rows = sh < dh ? sh : dh;
        const int16_t columns = sw < dw ? sw : dw;
        for (int16_t y = 0; y < rows; ++y) {
            S(6);
            pascal<API_hmemcpy>(hp_add(d.pixels(), int32_t{y} * dw), hp_add(s.pixels(), int32_t{y} * sw), int32_t{columns});
        }
    }
    S(7);
    pascal<API_GlobalUnlock>(src);
    S(8);
    pascal<API_GlobalUnlock>(dst);
}

// 11A8:F140 FillTileRect: no clipping; the rectangle lies inside the tile.
void FillTileRect(uint32_t site, uint16_t tile, int16_t left, int16_t top, int16_t right,
                  int16_t bottom, int16_t colour) {
    auto [f, S] = open_frame<FR_FillTileRect>(site);
    S(1);
    if (tile == 0) return;  // no tile: nothing to change (its lock gives no memory)
    const Tile t{pascal<API_GlobalLock>(tile)};
    const int16_t width = i16(t.width());
    for (int16_t y = top; y < bottom; ++y) {
        S(2);
        if (left < right) {
            S(3);
            hp_span(hp_add(t.pixels(), int32_t{y} * width + left),
                    static_cast<uint32_t>(right - left),
                    [colour](uint8_t *host, uint32_t n, uint32_t) {
                        std::fill_n(host, n, static_cast<uint8_t>(colour));
                    });
        }
    }
    S(4);
    pascal<API_GlobalUnlock>(tile);
}

// 11A8:022F ReplaceTileColor
void ReplaceTileColor(uint32_t site, uint16_t tile, int16_t from, int16_t to) {
    auto [f, S] = open_frame<FR_ReplaceTileColor>(site);
    S(1);
    if (tile == 0) return;  // no tile: nothing to change (its lock gives no memory)
    const Tile t{pascal<API_GlobalLock>(tile)};
    S(2);
    // The count of pixels is a 16-bit product.
    const uint16_t count = u16(t.width() * t.height());
    const uint32_t pixels = t.pixels();
    for (uint16_t i = 0; i < count; ++i) {
        S(3);
        const uint32_t at = hp_add(pixels, i);
        if (mem_rd8(at) == u8(from)) mem_wr8(at, u8(to));
    }
    S(4);
    pascal<API_GlobalUnlock>(tile);
}

// 11A8:00FE GetTileOpaqueBounds
void GetTileOpaqueBounds(uint32_t site, uint16_t tile, uint32_t rect, int16_t transparent) {
    auto [f, S] = open_frame<FR_GetTileOpaqueBounds>(site);
    const RectRecord r{rect};
    S(1);
    if (tile == 0) return;  // no tile: nothing to change (its lock gives no memory)
    const Tile t{pascal<API_GlobalLock>(tile)};
    const int16_t width = i16(t.width());
    const int16_t height = i16(t.height());
    S(2);
    if (transparent == 0) transparent = mem_rd8(t.pixels());
    S(3);
    r.left() = width;
    r.top() = height;
    r.right() = 0;
    r.bottom() = 0;
    int16_t left = width;
    int16_t top = height;
    int16_t right = 0;
    int16_t bottom = 0;
    uint32_t row = t.pixels();
    for (int16_t y = 0; y < height; ++y) {
        S(4);
        for (int16_t x = 0; x < width; ++x) {
            tick();
            if (mem_rd8(hp_add(row, x)) == u8(transparent)) continue;
            if (x < left) left = x;
            if (x > right) right = x;
            if (y < top) top = y;
            if (y > bottom) bottom = y;
        }
        row = hp_add(row, width);
    }
    S(5);
    r.left() = left;
    r.top() = top;
    r.right() = i16(right + 1);
    r.bottom() = i16(bottom + 1);
    S(6);
    if (r.right() < r.left() || r.bottom() < r.top()) {
        S(7);
        pascal<API_SetRect>(rect, 0, 0, 0, 0);
    }
    S(8);
    pascal<API_GlobalUnlock>(tile);
}

// 11A8:F180 GetTileScale
void GetTileScale(uint32_t site, uint32_t num, uint32_t den) {
    auto [f, S] = open_frame<FR_GetTileScale>(site);
    S(1);
    Mem<int16_t>{num} = g_tileScaleNum.get();
    S(2);
    Mem<int16_t>{den} = g_tileScaleDen.get();
}

// 11A8:002C SetTileScale
void SetTileScale(uint32_t site, int16_t num, int16_t den) {
    auto [f, S] = open_frame<FR_SetTileScale>(site);
    S(1);
    g_tileScaleNum = num;
    S(2);
    g_tileScaleDen = den;
}
