// The map layer buffer: the 320 x 200 bytes at g_lpScreenBuffer in which
// the 80 x 50 map lies several times side by side and one below the other,
// each copy (layer) holding one kind of information about a square, and the
// names of the terrain codes and types the map code moves between.
//
//   terrain      (x, y)             terrain code of the square
//   body         (x, y + 50)        number 1..15 of its land or water body
//   improvements (x, y + 100)       improvement bits 0x01..0x08
//                (x, y + 150)       improvement bits 0x10..0x80, shifted right by 4
//   site         (x + 80, y)        city-site value; its copy at (x + 80, y + 50)
//   known        (x + 80, y + 100)  the improvements as the human last saw them,
//                (x + 80, y + 150)  in halves as above
//   occupancy    (x + 160, y)       owner nation (bits 0..2), units present (0x08)
//   explored     (x + 240, y)       what the human has been shown
//
// Columns wrap at 80 and rows do not, but no accessor wraps: a column outside
// 0..79 addresses the neighbouring layer's byte, and a place outside the
// buffer reads as 0 and is never written.
#pragma once

#include <cstdint>

#include "core/gen/zan_gvars.h"
#include "core/xlat.h"

// The buffer and the map.
inline constexpr int16_t kLayerWidth = 320;
inline constexpr int16_t kLayerHeight = 200;
inline constexpr uint32_t kLayerBytes = 64000;
inline constexpr int16_t kMapColumns = 80;
inline constexpr int16_t kMapRows = 50;
inline constexpr int16_t kMapSquares = 4000;

// Where each layer of square (x, y) lies, as offsets from (x, y).
inline constexpr int16_t kBodyRows = 50;
inline constexpr int16_t kImprovementLowRows = 100;
inline constexpr int16_t kImprovementHighRows = 150;
inline constexpr int16_t kSiteColumns = 80;
inline constexpr int16_t kSiteCopyRows = 50;
inline constexpr int16_t kKnownColumns = 80;
inline constexpr int16_t kOccupancyColumns = 160;
inline constexpr int16_t kScratchColumns = 160;  // world generation's scratch block
inline constexpr int16_t kExploredColumns = 240;

// The improvement bits and the four of each half.
inline constexpr int16_t kImprovementCity = 0x01;
inline constexpr int16_t kImprovementRoad = 0x08;
inline constexpr int16_t kImprovementHalfBits = 4;
inline constexpr int16_t kImprovementLowMask = 0x0F;
inline constexpr int16_t kImprovementHighMask = 0xF0;

// The occupancy byte: the owner nation and the units-present bit.
inline constexpr uint8_t kOccupancyOwner = 0x07;
inline constexpr uint8_t kOccupancyUnits = 0x08;

// Terrain codes world generation and warming write, and the terrain types
// the map code tests. A code's type is its g_terrainByMapColor entry.
inline constexpr uint8_t kCodeWater = 1;
inline constexpr uint8_t kCodeRiver = 9;
inline constexpr int16_t kTypeOcean = 10;
inline constexpr int16_t kTypeRiver = 11;

// The eight neighbours are direction entries 1..8 of g_dirDX / g_dirDY,
// north first and clockwise.
inline constexpr int16_t kFirstNeighbour = 1;
inline constexpr int16_t kLastNeighbour = 8;

// The byte at (x, y) of the buffer, or 0 outside it (the comparisons are
// unsigned, so negative places are outside).
inline bool map_layer_inside(int16_t x, int16_t y) {
    return u16(x) < u16(kLayerWidth) && u16(y) < u16(kLayerHeight);
}
inline uint8_t map_layer_get(int16_t x, int16_t y) {
    if (!map_layer_inside(x, y)) return 0;
    return mem_rd8(fp_add(gv::g_lpScreenBuffer.get(), int32_t{y} * kLayerWidth + x));
}
// Stores the byte at (x, y); nothing outside the buffer.
inline void map_layer_put(int16_t x, int16_t y, uint32_t value) {
    if (!map_layer_inside(x, y)) return;
    mem_wr8(fp_add(gv::g_lpScreenBuffer.get(), int32_t{y} * kLayerWidth + x), u8(value));
}
// The terrain type of a terrain code (any byte: codes past the table read
// what follows it, as the game's lookup did).
inline int16_t map_type_of_code(uint8_t code) {
    return gv::g_terrainByMapColor[code];
}
