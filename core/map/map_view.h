// What the pictures of the map's squares and the map window's drawing share:
// the world's size and its squares in pixels, the terrain types and
// improvement bits the pictures tell apart, the unit fields they test, and
// where the unit pictures lie in the map's shape table.
#pragma once

#include <cstdint>

// The world: 80 columns that wrap, 50 rows that do not; a square is 32 x 32
// port pixels in the map window.
inline constexpr int16_t kWorldColumns = 80;
inline constexpr int16_t kWorldRows = 50;
inline constexpr int16_t kSquarePx = 32;
// The map window's horizontal scroll bar: its thumb rests in the middle of
// its range and goes back there after every scroll.
inline constexpr int16_t kHorzThumbHome = 1280;

// Terrain types the pictures treat apart.
inline constexpr int16_t kOceanType = 10;
inline constexpr int16_t kRiverType = 11;
inline constexpr int16_t kShieldType = 2;  // the terrain that carries the shield pattern

// A square's improvement bits (real or as the human knows them).
inline constexpr int16_t kImpCity = 0x01;
inline constexpr int16_t kImpIrrigation = 0x02;
inline constexpr int16_t kImpMine = 0x04;
inline constexpr int16_t kImpRoad = 0x08;
inline constexpr int16_t kImpRailroad = 0x10;
inline constexpr int16_t kImpFortress = 0x20;
inline constexpr int16_t kImpPollution = 0x40;

// g_mapDrawMode: the normal map; the world map report's (no irrigation or
// mines in the pictures, no edges and no city boxes).
inline constexpr uint16_t kDrawNormal = 0;
inline constexpr uint16_t kDrawWorldReport = 2;

// A unit slot's free type, an empty stack link, no goto target, no stored
// unit: all the byte 0xFF. Slots and links of a nation lie below 128.
inline constexpr uint8_t kNoneByte = 0xFF;
inline constexpr int16_t kNationUnitSlots = 128;
// Unit flags the pictures show.
inline constexpr uint8_t kUnitSentried = 0x01;
inline constexpr uint8_t kUnitFortifying = 0x04;
inline constexpr uint8_t kUnitFortified = 0x08;
// Unit type domains.
inline constexpr int16_t kDomainAir = 1;
inline constexpr int16_t kDomainSea = 2;

// The map's shape table: the city marker, the wall and fortification frame,
// then 32 unit pictures per nation from entry 64 on.
inline constexpr int16_t kSpriteCityMarker = 28;
inline constexpr int16_t kSpriteWalls = 29;
inline constexpr int16_t kSpriteUnits = 64;
inline constexpr int16_t kSpriteUnitsPerNation = 32;
inline constexpr int16_t unit_sprite(int16_t nation, int16_t type) {
    return static_cast<int16_t>(kSpriteUnits + kSpriteUnitsPerNation * nation + type);
}

// The map window's logical screen: the view's square (c, r) is the logical
// point (200 + 16 c, 8 + 16 r).
inline constexpr int16_t kMapLogicalLeft = 200;
inline constexpr int16_t kMapLogicalTop = 8;
inline constexpr int16_t kMapLogicalSquare = 16;
