// What the tests of tiles and of the drawing on ports share: tiles and
// GrPorts made in global blocks, their pixels read back, and a call site for
// the test's calls.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "core/gen/zan_records.h"

// The return address the tests call from, as a caller in a game segment.
inline constexpr uint32_t kTestSite = 0x1008'0105;

// The background of the drawing tests: a value no brush, pen or text colour
// of an RGB colour gives (not a static colour), apart from the tiles' colours.
inline constexpr uint8_t kBack = 128;
// GlobalAlloc's moveable, zero-filled blocks.
inline constexpr uint16_t kMoveableZero = 0x42;

// A picture of w x h colour indexes, row by row.
struct Pixels {
    int16_t w = 0;
    int16_t h = 0;
    std::vector<uint8_t> px;
    uint8_t at(int x, int y) const { return px[static_cast<size_t>(y * w + x)]; }
    uint8_t &at(int x, int y) { return px[static_cast<size_t>(y * w + x)]; }
    bool operator==(const Pixels &) const = default;
};
// Shown as its size and the pixels that differ from its most frequent value
// (the first 40), so that a failed comparison says where.
void PrintTo(const Pixels &p, std::ostream *os);

// A picture whose pixel (x, y) is fn(x, y).
template <typename Fn>
Pixels make_pixels(int16_t w, int16_t h, Fn fn) {
    Pixels p{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h))};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.at(x, y) = static_cast<uint8_t>(fn(x, y));
    return p;
}

// The reference of nearest-pixel scaling at num/den (num and den positive):
// floor((num / 2 + n num) / den) destination indexes in all for n sources
// (n > 0), index k taken from source ceil(((k + 1) den - num / 2) / num) - 1.
int scaled_count(int n, int num, int den);
int source_of(int k, int num, int den);
Pixels scale_reference(const Pixels &src, int num, int den);

// Colours 1 to 120: neither 0, nor the opaque marker 255, nor the background.
uint8_t pattern(int x, int y);

// A locked, zero-filled global block of n bytes; its far address.
uint32_t new_block(uint32_t n);

// The god palette's block as the game keeps it (a logical palette of 236
// entries, entry k grey k): its handle.
uint16_t new_grey_master_palette();

// A tile made with TileNew and given the pixels.
uint16_t new_tile(const Pixels &p);
// The size and pixels of a tile.
Pixels tile_pixels(uint16_t tile);

// An 8-bit device bitmap of the pixels (rows of the even width).
uint16_t new_bitmap(const Pixels &p);

// A GrPort record in a global block, over a picture of w x h: rectangle 0, 0,
// w, h, row bytes w. With `pixels` it has a pixel block holding them; with
// `device` a memory device context and an 8-bit bitmap of the even width
// selected into it, filled with the same pixels.
struct TestPort {
    GrPort port{0};
    uint32_t addr() const { return port.addr; }
};
TestPort new_port(const Pixels &p, bool pixels, bool device);
// The port's pixel block, or its device bitmap (rows of the even width cut to
// the width).
Pixels port_block(const TestPort &p);
Pixels port_bitmap(const TestPort &p);
