// The appearance key of a map square: one 32-bit number that names the
// square's picture in the tile cache and tells the composer which shapes to
// put together. The map presentation computes the same key from the same
// bytes, including the neighbours read beyond the map's edges, so every read
// below is part of the picture's contract.
//
//   bit  0      fortress              bits 4..19  road connections, or the
//   bit  1      tribal village                    ocean's coast pattern
//   bit  2      special resource      bits 20..21 road kind (2 road, 3 rail)
//   bit  3      mine                  bit  22     pollution
//   bits 23..30 the terrain field of the square's class (ocean, river, land)
#include "core/gen/seg/map/seg035_1110.h"
#include "core/gen/seg/map/seg036_1118.h"
#include "core/gen/seg/shell/seg062_11E8.h"
#include "core/gen/seg/units/seg038_1128.h"
#include "core/gen/zan_gvars.h"
#include "core/map/map_view.h"
#include "core/xlat.h"

using namespace gv;

namespace {

// The ocean's land mask m (bit d - 1 for direction d) of the six coast
// classes drawn as whole pictures, and their class values (8 + class).
struct KeyCoastClass {
    uint8_t mask;
    int16_t value;
};
constexpr KeyCoastClass kKeyCoastClasses[] = {
    {0x07, 11},  // land to the north, north-east and east
    {0x1C, 9},   // east, south-east, south
    {0x70, 12},  // south, south-west, west
    {0xC1, 10},  // west, north-west, north
    {0x8F, 13},  // north-west, north, north-east, east, south-east
    {0xF8, 14},  // south-east, south, south-west, west, north-west
};
constexpr int16_t kKeyCoastPatterned = 8;  // any other mask: class 0 with its pattern
constexpr uint8_t kKeyLandBit = 0x80;      // set for the neighbour of the step, then shifted down
constexpr int16_t kKeySideFlag = 8;        // a river's or land's side flag, shifted down per side
constexpr int16_t kKeyIrrigationShown = 64;
constexpr int16_t kKeyRiverField = 32;
constexpr int16_t kKeyRiverMarkField = 16;
constexpr int16_t kKeyRiverMarkHalfBit = 0x08;  // the river mark, bit 3 of the high half
constexpr int16_t kKeyHighHalfRows = 150;
constexpr int16_t kKeyPolluted = 4;
constexpr int32_t kKeyRoadKind = 2, kKeyRailKind = 3;
constexpr int32_t kKeyPairRoad = 2, kKeyPairRail = 1;  // a pair's high and low bits
constexpr int16_t kKeyCityOrRail = kImpCity | kImpRailroad;
constexpr int32_t kKeyMineBit = 8, kKeySpecialBit = 4, kKeyHutBit = 2, kKeyFortressBit = 1;
// The four sides in the order the terrain field takes them: north, east,
// south, west (directions 1, 3, 5, 7).
constexpr int16_t kKeySides[] = {1, 3, 5, 7};
constexpr int16_t kKeyNeighbours = 8;

}  // namespace

// 1118:04B4 ComputeTileAppearanceKey
uint32_t ComputeTileAppearanceKey(uint32_t site, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_ComputeTileAppearanceKey>(site);
    // The neighbour in direction d, its column wrapped (or not).
    auto nx = [&](int16_t d, bool wrap) {
        const int16_t c = i16(x + g_dirDX[d]);
        return wrap ? call<WrapMapX>(c) : c;
    };
    auto ny = [&](int16_t d) { return i16(y + g_dirDY[d]); };

    S(1);
    const int16_t t = call<GetTerrainType>(x, y);
    S(2);
    const int16_t k = call<GetKnownTileImprovements>(x, y);
    int16_t field = 0;
    uint16_t pattern = 0;
    if (t == kOceanType) {
        uint8_t m = 0;
        for (int16_t d = 1; d <= kKeyNeighbours; ++d) {
            S(3);
            m = u8(m >> 1);
            S(4);
            const int16_t c = nx(d, true);
            const int16_t n = call<GetTerrainType>(c, ny(d));
            if (n != kOceanType) {
                // A neighbour in row -1 or 50 never counts as land.
                S(5);
                if (call<IsOnMap>(0, ny(d)) != 0) m = u8(m | kKeyLandBit);
            }
        }
        S(6);
        int16_t v = kKeyCoastPatterned;
        for (const KeyCoastClass &c : kKeyCoastClasses)
            if (c.mask == m) v = c.value;
        if (v == kKeyCoastPatterned) pattern = u16(((m & 0x7F) << 2) | (m >> 6));
        field = v;
        for (int16_t d : kKeySides) {
            S(7);
            const int16_t c = nx(d, true);
            const bool river = call<GetTerrainType>(c, ny(d)) == kRiverType;
            field = i16(field * 2 + (river ? 1 : 0));
        }
    } else {
        S(8);
        const int16_t irrigation =
            (k & kImpIrrigation) != 0 && g_mapDrawMode == kDrawNormal && (k & kImpCity) == 0
                ? kKeyIrrigationShown
                : 0;
        if (t == kRiverType) {
            // The river's water sides: unwrapped columns, no row test.
            int16_t w = 0;
            for (int16_t d : kKeySides) {
                S(9);
                const int16_t n = call<GetTerrainType>(nx(d, false), ny(d));
                w = i16((w >> 1) + (n == kOceanType || n == kRiverType ? kKeySideFlag : 0));
            }
            S(10);
            const int16_t high = call<GetScreenBufferPixel>(x, i16(y + kKeyHighHalfRows));
            field =
                i16(kKeyRiverField + ((high & kKeyRiverMarkHalfBit) != 0 ? kKeyRiverMarkField : 0) +
                    irrigation + w);
        } else {
            int16_t s = 0;
            for (int16_t d : kKeySides) {
                S(11);
                s = i16(s >> 1);
                S(12);
                const int16_t c = nx(d, true);
                if (call<GetTerrainType>(c, ny(d)) == t) {
                    S(13);
                    if (call<IsOnMap>(0, ny(d)) != 0) s = i16(s + kKeySideFlag);
                }
            }
            S(14);
            // The shield: (x + y) mod 4 is 0 or 3.
            const bool shield = t == kShieldType && (i16(-(x + y)) & 2) == 0;
            field = i16(irrigation + 2 * s + (shield ? 1 : 0));
        }
    }
    S(15);
    uint32_t o = static_cast<uint32_t>(field) * 8 + ((k & kImpPollution) != 0 ? kKeyPolluted : 0);
    if ((k & kImpRoad) != 0) {
        S(16);
        o += (k & kImpRailroad) != 0 ? kKeyRailKind : kKeyRoadKind;
        for (int16_t d = 1; d <= kKeyNeighbours; ++d) {
            // Unwrapped columns, no row test: at the left edge the real
            // improvements of column 79 are read, at the right edge zeros.
            S(17);
            const int16_t n = call<GetKnownTileImprovements>(nx(d, false), ny(d));
            S(18);
            o *= 4;
            if ((n & kImpRoad) != 0) {
                o += kKeyPairRoad;
                if ((k & kKeyCityOrRail) != 0 && (n & kKeyCityOrRail) != 0) o += kKeyPairRail;
            }
        }
    } else {
        S(19);
        o = o * 65536 + pattern;
    }
    S(20);
    o *= 16;
    if ((k & kImpMine) != 0 && g_mapDrawMode == kDrawNormal) o += kKeyMineBit;
    S(21);
    if (call<HasSpecialResource>(t, x, y) != 0) o += kKeySpecialBit;
    S(22);
    if (call<HasHut>(t, x, y) != 0) o += kKeyHutBit;
    S(23);
    if ((k & kImpFortress) != 0) o += kKeyFortressBit;
    return dxax(o);
}
