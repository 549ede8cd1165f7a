/*
 * Moves pictures between Pixels in host memory and tiles, bitmaps and ports in global blocks, so
 * that tests can draw on them and compare the results. new_port builds its record and bitmap rows
 * on new_block, and port_block and port_bitmap read the two copies back. Tiles and port pixel
 * blocks are kept as handles, locked only while bytes are copied. scale_reference works out an
 * expected picture from host arithmetic alone.
 */
#include "tests/game/tile_kit.h"

#include <algorithm>

#include "core/gen/seg/zan_game.h"
#include "core/xlat.h"
#include "platform/vm/vm_block.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/kernel/kernel_global.h"

namespace {

// Rounds an odd width up: 5 gives 6, 4 stays 4.
int16_t even(int16_t w) {
    return static_cast<int16_t>((w + 1) / 2 * 2);
}

}  // namespace

void PrintTo(const Pixels &p, std::ostream *os) {
    size_t counts[256] = {};
    for (const uint8_t b : p.px) ++counts[b];
    // On a tie the lowest value wins, since max_element returns the first maximum.
    const uint8_t common = static_cast<uint8_t>(std::max_element(counts, counts + 256) - counts);
    *os << p.w << " x " << p.h << " of " << int{common} << ", else:";
    int shown = 0;
    for (int y = 0; y < p.h && shown < 40; ++y)
        for (int x = 0; x < p.w && shown < 40; ++x)
            if (p.at(x, y) != common) {
                *os << " (" << x << "," << y << ")=" << int{p.at(x, y)};
                ++shown;
            }
}

int scaled_count(int n, int num, int den) {
    return (num / 2 + n * num) / den;
}

int source_of(int k, int num, int den) {
    // At 3/2, three sources give (1 + 9) / 2 = 5 indexes, taken from sources 0, 0, 1, 2, 2. At
    // 4/1, k = 0 gives v = -1 and source -1 before the clamp.
    const int v = (k + 1) * den - num / 2;
    return std::max(0, (v + num - 1) / num - 1);  // the first source emits at least once
}

Pixels scale_reference(const Pixels &src, int num, int den) {
    const int w = scaled_count(src.w, num, den);
    const int h = scaled_count(src.h, num, den);
    return make_pixels(static_cast<int16_t>(w), static_cast<int16_t>(h), [&](int x, int y) {
        return src.at(source_of(x, num, den), source_of(y, num, den));
    });
}

uint8_t pattern(int x, int y) {
    // For x and y from 0 up, neighbours differ, as neither 7 nor 31 is a multiple of 120; (3, 2)
    // gives 1 + 83 = 84.
    return static_cast<uint8_t>(1 + (x * 7 + y * 31) % 120);
}

// The handle is not returned; a caller that needs it gets it back from the address's selector.
uint32_t new_block(uint32_t n) {
    return w16_GlobalLock(w16_GlobalAlloc(kMoveableZero, n));
}

uint16_t new_grey_master_palette() {
    constexpr int kEntries = 236;
    const uint32_t pal = new_block(4 + 4 * kEntries);
    mem_wr16(pal, 0x0300);
    mem_wr16(fp_add(pal, 2), kEntries);
    // Each entry takes 4 bytes after the 4-byte header; only its three colour bytes are written,
    // the fourth stays 0.
    for (int k = 0; k < kEntries; ++k)
        for (int b = 0; b < 3; ++b) mem_wr8(fp_add(pal, uint32_t(4 + 4 * k + b)), uint8_t(k));
    return static_cast<uint16_t>(w16_GlobalHandle(vm_sel(pal)));
}

uint16_t new_tile(const Pixels &p) {
    const uint16_t tile = call_c(kTestSite, TileNew, p.w, p.h, 0);
    const Tile t{w16_GlobalLock(tile)};
    if (!p.px.empty()) mem_write_bytes(t.pixels(), p.px.data(), static_cast<uint32_t>(p.px.size()));
    w16_GlobalUnlock(tile);
    return tile;
}

Pixels tile_pixels(uint16_t tile) {
    const Tile t{w16_GlobalLock(tile)};
    Pixels p{static_cast<int16_t>(t.width()), static_cast<int16_t>(t.height()), {}};
    p.px.resize(static_cast<size_t>(p.w * p.h));
    if (!p.px.empty()) mem_read_bytes(t.pixels(), p.px.data(), static_cast<uint32_t>(p.px.size()));
    w16_GlobalUnlock(tile);
    return p;
}

uint16_t new_bitmap(const Pixels &p) {
    // The bitmap itself is made ew wide, so an odd picture gains a last column of zeros from the
    // zero-filled block.
    const int16_t ew = even(p.w);
    const uint32_t rows = new_block(static_cast<uint32_t>(ew * p.h));
    for (int y = 0; y < p.h; ++y)
        mem_write_bytes(hp_add(rows, y * ew), &p.px[static_cast<size_t>(y * p.w)],
                        static_cast<uint32_t>(p.w));
    return w16_CreateBitmap(ew, p.h, 1, 8, rows);
}

TestPort new_port(const Pixels &p, bool pixels, bool device) {
    // Fields not set below stay 0 from the zero fill, including the rectangle's left and top and
    // any handle not asked for.
    TestPort t{GrPort{new_block(GrPort::kSize)}};
    const GrPort g = t.port;
    g.rect().right() = p.w;
    g.rect().bottom() = p.h;
    g.width() = p.w;
    g.height() = p.h;
    g.rowBytes() = p.w;
    if (pixels) {
        const uint16_t block = w16_GlobalAlloc(kMoveableZero, static_cast<uint32_t>(p.w * p.h));
        const uint32_t at = w16_GlobalLock(block);
        for (int y = 0; y < p.h; ++y)
            mem_write_bytes(hp_add(at, y * p.w), &p.px[static_cast<size_t>(y * p.w)],
                            static_cast<uint32_t>(p.w));
        w16_GlobalUnlock(block);
        g.pixels() = block;
    }
    if (device) {
        const uint16_t dc = w16_CreateCompatibleDC(0);
        const uint16_t bitmap = new_bitmap(p);
        // SelectObject returns the bitmap it replaces, which the port keeps so that it can be
        // selected back.
        g.oldBitmap() = w16_SelectObject(dc, bitmap);
        g.dc() = dc;
        g.bitmap() = bitmap;
        g.drawRect().right() = p.w;
        g.drawRect().bottom() = p.h;
    }
    return t;
}

// Needs a port made with `pixels`; rows are packed at the width, without padding.
Pixels port_block(const TestPort &t) {
    const GrPort g = t.port;
    Pixels p{g.width(), g.height(), {}};
    p.px.resize(static_cast<size_t>(p.w * p.h));
    const uint32_t at = w16_GlobalLock(g.pixels());
    for (int y = 0; y < p.h; ++y)
        mem_read_bytes(hp_add(at, y * p.w), &p.px[static_cast<size_t>(y * p.w)],
                       static_cast<uint32_t>(p.w));
    w16_GlobalUnlock(g.pixels());
    return p;
}

Pixels port_bitmap(const TestPort &t) {
    const GrPort g = t.port;
    const int16_t ew = even(g.width());
    const uint32_t rows = new_block(static_cast<uint32_t>(ew * g.height()));
    // Needs a port made with `device`. The padded rows go to a scratch block first, then each is
    // cut to the width.
    w16_GetBitmapBits(g.bitmap(), ew * g.height(), rows);
    Pixels p{g.width(), g.height(), {}};
    p.px.resize(static_cast<size_t>(p.w * p.h));
    for (int y = 0; y < p.h; ++y)
        mem_read_bytes(hp_add(rows, y * ew), &p.px[static_cast<size_t>(y * p.w)],
                       static_cast<uint32_t>(p.w));
    return p;
}
