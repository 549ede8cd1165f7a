// The square accessors of the map layer buffer (map_layers.h): the terrain
// type, the body number and size, the improvement bits and the human's copy
// of them, the owner and units-present bits with the unit and city found on
// a square, and the position pattern of special resources.
//
// None of them wraps a column: callers wrap with WrapMapX first, and a
// column outside 0..79 reads (and writes) the neighbouring layer's byte.
#include "core/gen/seg/map/seg035_1110.h"
#include "core/gen/seg/shell/seg069_1220.h"
#include "core/gen/seg/units/seg057_11C0.h"
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/map/map_layers.h"
#include "core/xlat.h"

using namespace gv;

namespace {

// The slots of each nation's unit table and of the city table, and the free
// slot's mark (type or status byte).
constexpr int16_t kSquareUnitSlots = 128;
constexpr int16_t kSquareCitySlots = 128;
constexpr uint8_t kSquareFreeSlot = 0xFF;
// A unit standing alone: its next-in-stack byte.
constexpr uint8_t kSquareNoNextUnit = 0xFF;
constexpr int16_t kSquareNone = -1;
// Where the city error's box goes: the two words the text dialog does not read.
constexpr int16_t kSquareDialogX = 100;
constexpr int16_t kSquareDialogY = 80;
// Special resources: one in every 4 x 4 block of squares, on the rows
// 2..47, its place moved by 3 from block to block eastward and by 5
// southward, the pattern drawn from the world seed.
constexpr int16_t kResourceFirstRow = 2;
constexpr int16_t kResourceLastRow = 47;
constexpr int16_t kResourceBlockMask = 3;
constexpr int16_t kResourceBlockShift = 2;
constexpr int16_t kResourceBlockWidth = 4;
constexpr int16_t kResourceStepEast = 3;
constexpr int16_t kResourceStepSouth = 5;
constexpr int16_t kResourcePlaceMask = 15;
// The body sizes of water bodies follow those of land bodies.
constexpr int16_t kWaterBodySizes = 64;

uint8_t occupancy_of(int16_t x, int16_t y) {
    return map_layer_get(i16(x + kOccupancyColumns), y);
}
void set_occupancy(int16_t x, int16_t y, int32_t value) {
    map_layer_put(i16(x + kOccupancyColumns), y, u8(value));
}

}  // namespace

// 1110:168F IsOnMap: the square lies on the map (unsigned comparisons).
int16_t IsOnMap(uint32_t site, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_IsOnMap>(site);
    S(1);
    return ax(i16(u16(x) < u16(kMapColumns) && u16(y) < u16(kMapRows) ? 1 : 0));
}

// 1110:16C0 GetTerrainType: the terrain type of the square's terrain code.
int16_t GetTerrainType(uint32_t site, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_GetTerrainType>(site);
    S(1);
    return ax(map_type_of_code(map_layer_get(x, y)));
}

// 1110:171F SetTileOwner: the owner bits become the nation; the
// units-present bit stays.
void SetTileOwner(uint32_t site, int16_t nation, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_SetTileOwner>(site);
    S(1);
    set_occupancy(x, y, nation + (occupancy_of(x, y) & kOccupancyUnits));
}

// 1110:1767 AddUnitToTile: the unit joins the stack already on the square,
// if any; the square then holds the nation's units.
void AddUnitToTile(uint32_t site, int16_t nation, int16_t unit, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_AddUnitToTile>(site);
    S(1);
    const int16_t there = call<FindUnitAtTile>(x, y);
    S(2);
    if (there != kSquareNone) {
        S(3);
        call<LinkUnitIntoStack>(nation, unit, there);
    }
    S(4);
    set_occupancy(x, y, nation + kOccupancyUnits);
}

// 1110:17BC RemoveUnitFromTile: a unit that stood alone leaves the square
// without units (its owner stays); one of a stack leaves the stack.
void RemoveUnitFromTile(uint32_t site, int16_t nation, int16_t unit, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_RemoveUnitFromTile>(site);
    S(1);
    if (g_units[nation][unit].nextInStack() == kSquareNoNextUnit) {
        S(2);
        set_occupancy(x, y, nation);
        return;
    }
    S(3);
    call<UnlinkUnitFromStack>(nation, unit);
}

// 1110:180E FindUnitAtTile: the first unit slot of the square's nation that
// stands there, with the nation in g_foundUnitZan and g_foundUnitZan2; -1
// when none does. A units-present mark without a unit is stale: the whole
// occupancy byte is cleared.
int16_t FindUnitAtTile(uint32_t site, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_FindUnitAtTile>(site);
    S(1);
    const int16_t nation = call<GetTileUnitZan>(x, y);
    S(2);
    if (nation == kSquareNone) return ax(kSquareNone);
    for (int16_t s = 0; s < kSquareUnitSlots; ++s) {
        S(3);
        const UnitRecord u = g_units[nation][s];
        if (u.type() != kSquareFreeSlot && int16_t{u.x()} == x && int16_t{u.y()} == y) {
            S(4);
            g_foundUnitZan = nation;
            g_foundUnitZan2 = nation;
            return ax(s);
        }
    }
    S(5);
    set_occupancy(x, y, 0);
    return ax(kSquareNone);
}

// 1110:18CE GetTileUnitZan: the nation whose units stand on the square, or -1.
int16_t GetTileUnitZan(uint32_t site, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_GetTileUnitZan>(site);
    S(1);
    const uint8_t o = occupancy_of(x, y);
    S(2);
    if ((o & kOccupancyUnits) != 0) return ax(i16(o & kOccupancyOwner));
    return ax(kSquareNone);
}

// 1110:1906 MarkTileOccupied: the units-present bit is set; the owner stays.
void MarkTileOccupied(uint32_t site, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_MarkTileOccupied>(site);
    S(1);
    set_occupancy(x, y, (occupancy_of(x, y) & kOccupancyOwner) + kOccupancyUnits);
}

// 1110:199B GetTileImprovements: the improvement bits, both halves joined.
int16_t GetTileImprovements(uint32_t site, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_GetTileImprovements>(site);
    S(1);
    const uint8_t high = map_layer_get(x, i16(y + kImprovementHighRows));
    const uint8_t low = map_layer_get(x, i16(y + kImprovementLowRows));
    return ax(i16((high << kImprovementHalfBits) + low));
}

// 1110:1A2F SyncKnownTileImprovements: the human now knows the square's
// improvements as they are.
void SyncKnownTileImprovements(uint32_t site, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_SyncKnownTileImprovements>(site);
    const int16_t kx = i16(x + kKnownColumns);
    S(1);
    map_layer_put(kx, i16(y + kImprovementLowRows), map_layer_get(x, i16(y + kImprovementLowRows)));
    S(2);
    map_layer_put(kx, i16(y + kImprovementHighRows),
                  map_layer_get(x, i16(y + kImprovementHighRows)));
}

// 1110:1A8F SetTileImprovementBits: 0 clears every bit; a value above 15
// adds only bits of the high half (its low four bits are ignored); any other
// adds bits of the low half. When the human's units are moving, the human
// sees the change at once.
void SetTileImprovementBits(uint32_t site, int16_t bits, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_SetTileImprovementBits>(site);
    const int16_t low_row = i16(y + kImprovementLowRows);
    const int16_t high_row = i16(y + kImprovementHighRows);
    S(1);
    if (bits == 0) {
        S(2);
        map_layer_put(x, low_row, 0);
        map_layer_put(x, high_row, 0);
    } else if (bits > kImprovementLowMask) {
        S(3);
        map_layer_put(x, high_row, map_layer_get(x, high_row) | (bits >> kImprovementHalfBits));
    } else {
        S(4);
        map_layer_put(x, low_row, map_layer_get(x, low_row) | u8(bits));
    }
    S(5);
    if (g_activeZan == g_humanPlayer) {
        S(6);
        call<SyncKnownTileImprovements>(x, y);
    }
}

// 1110:1B36 ClearTileImprovementBits: removes the bits from each half they
// touch; the human's copy stays as it was.
void ClearTileImprovementBits(uint32_t site, int16_t bits, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_ClearTileImprovementBits>(site);
    const int16_t low_row = i16(y + kImprovementLowRows);
    const int16_t high_row = i16(y + kImprovementHighRows);
    S(1);
    if ((bits & kImprovementLowMask) != 0) {
        S(2);
        map_layer_put(x, low_row, map_layer_get(x, low_row) & ~bits);
    }
    S(3);
    if ((bits & kImprovementHighMask) != 0) {
        S(4);
        map_layer_put(x, high_row, map_layer_get(x, high_row) & ~(bits >> kImprovementHalfBits));
    }
}

// 1110:1C4B Sign: 1, 0 or -1 as v is positive, zero or negative.
int16_t Sign(uint32_t site, int16_t v) {
    auto [f, S] = open_frame<FR_Sign>(site);
    S(1);
    if (v > 0) return ax(int16_t{1});
    S(2);
    return ax(i16(v == 0 ? 0 : -1));
}

// 1110:1C72 HasSpecialResource: the square's place in its 4 x 4 block is the
// one the world seed gives that block. The terrain is not looked at: the
// callers decide which terrain can carry a resource.
int16_t HasSpecialResource(uint32_t site, int16_t /*terrain*/, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_HasSpecialResource>(site);
    S(1);
    if (y < kResourceFirstRow || y > kResourceLastRow) return ax(int16_t{0});
    S(2);
    const int16_t place =
        i16(kResourceBlockWidth * (x & kResourceBlockMask) + (y & kResourceBlockMask));
    const int16_t chosen = i16((g_randomSeed - kResourceStepEast * (x >> kResourceBlockShift) -
                                kResourceStepSouth * (y >> kResourceBlockShift)) &
                               kResourcePlaceMask);
    return ax(i16(place == chosen ? 1 : 0));
}

// 1110:1D99 GetBodyId: the square's body number.
int16_t GetBodyId(uint32_t site, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_GetBodyId>(site);
    S(1);
    return ax(i16(map_layer_get(x, i16(y + kBodyRows))));
}

// 1110:1DBD GetBodySize: the size of the square's land or water body. The
// body number is read in place, inside GetBodyId's frame as for a call.
int16_t GetBodySize(uint32_t site, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_GetBodySize>(site);
    S(1);
    int16_t body = 0;
    push_args<Conv::C>(x, y);
    {
        FrameGuard in_place(FR_GetBodyId, here(FR_GetBodyId));
        body = i16(map_layer_get(x, i16(y + kBodyRows)));
    }
    stk_drop(2 * arg_bytes<int16_t>);
    S(2);
    const int16_t water = map_type_of_code(map_layer_get(x, y)) == kTypeOcean ? kWaterBodySizes : 0;
    S(3);
    return ax(g_bodySizes[body + water]);
}

// 1110:F000 CityAt: the city on the square, with the square's owner in
// g_foundUnitZan and g_foundUnitZan2; -1 and the game's error text when
// there is none (the callers expect a city).
int16_t CityAt(uint32_t site, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_CityAt>(site);
    S(1);
    const int16_t owner = call<GetTileOwner>(x, y);
    for (int16_t c = 0; c < kSquareCitySlots; ++c) {
        S(2);
        const CityRecord city = g_cities[c];
        if (city.status() != kSquareFreeSlot && int16_t{city.x()} == x && int16_t{city.y()} == y) {
            S(3);
            g_foundUnitZan = owner;
            g_foundUnitZan2 = owner;
            return ax(c);
        }
    }
    S(4);
    call<ShowTextDialog>(g_strCityAtError.addr, kSquareDialogX, kSquareDialogY);
    return ax(kSquareNone);
}

// 1110:F200 TileHasRoad: the square's road bit (0 or 8).
int16_t TileHasRoad(uint32_t site, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_TileHasRoad>(site);
    S(1);
    return ax(i16(call<GetTileImprovements>(x, y) & kImprovementRoad));
}
