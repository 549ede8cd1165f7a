// The two square tests of settler work: what a square is worth working (a
// mine that adds to its shields, irrigation where water lies next to it),
// and whether water for irrigation lies next to a square.
#include "core/gen/seg/map/seg035_1110.h"
#include "core/gen/seg/units/seg063_11F0.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/units/unit_rules.h"
#include "core/xlat.h"

using namespace gv;
using namespace unit_rules;

namespace seg063_11F0_settler_squares_cpp {

// The improvement bits these tests look at: a city, irrigation and a mine.
constexpr int16_t kCity = 0x01;
constexpr int16_t kIrrigation = 0x02;
constexpr int16_t kWorked = 0x07;
// The terrain type of a river.
constexpr int16_t kRiver = 11;
// A rule result: irrigation only with water next to the square; a mine
// result below this adds two or more shields.
constexpr int16_t kNeedsWater = -2;
// The answers of ChooseSettlerWorkForSquare.
constexpr int16_t kNoWork = 0;
constexpr int16_t kIrrigate = 1;
constexpr int16_t kMine = 2;
// The four side neighbours, north, east, south, west.
constexpr int16_t kSides[4] = {1, 3, 5, 7};

}  // namespace seg063_11F0_settler_squares_cpp

// 11F0:F040 HasAdjacentIrrigationWater: 1 when the square is a river or one
// of its four side neighbours without a city is ocean, river or irrigated.
// The neighbours are neither wrapped nor clamped.
int16_t HasAdjacentIrrigationWater(uint32_t site, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_HasAdjacentIrrigationWater>(site);
    using namespace seg063_11F0_settler_squares_cpp;
    S(1);
    if (call<GetTerrainType>(x, y) == kRiver) return ax(int16_t{1});
    for (const int16_t d : kSides) {
        const int16_t nx = i16(x + g_dirDX[d]);
        const int16_t ny = i16(y + g_dirDY[d]);
        S(2);
        const int16_t terrain = call<GetTerrainType>(nx, ny);
        S(3);
        const int16_t bits = call<GetTileImprovements>(nx, ny);
        S(4);
        if ((bits & kCity) == 0 &&
            (terrain == kOcean || terrain == kRiver || (bits & kIrrigation) != 0))
            return ax(int16_t{1});
    }
    S(5);
    return ax(int16_t{0});
}

// 11F0:455F ChooseSettlerWorkForSquare: 2 when the square suits a mine that
// adds two or more, 1 when it suits irrigation that needs water next to it
// and has it, 0 otherwise (and on any square with a city, irrigation or a
// mine).
int16_t ChooseSettlerWorkForSquare(uint32_t site, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_ChooseSettlerWorkForSquare>(site);
    using namespace seg063_11F0_settler_squares_cpp;
    S(1);
    if ((call<GetTileImprovements>(x, y) & kWorked) != 0) return ax(kNoWork);
    S(2);
    const TerrainImprovementRule rule = g_terrainImprovementRules[call<GetTerrainType>(x, y)];
    S(3);
    if (rule.mineResult() < kNeedsWater) return ax(kMine);
    S(4);
    if (rule.irrigationResult() == kNeedsWater && call<HasAdjacentIrrigationWater>(x, y) != 0)
        return ax(kIrrigate);
    S(5);
    return ax(kNoWork);
}
