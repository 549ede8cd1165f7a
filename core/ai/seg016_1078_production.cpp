// Small services of the computer players: choosing again what computer
// cities build when their nation's situation changes, the sea square from
// which a transport unloads best, and the loaded transports sent toward a
// human city that a combat has just left without defenders.
#include "core/ai/ai_plans.h"
#include "core/gen/seg/ai/seg016_1078.h"
#include "core/gen/seg/cities/seg047_1170.h"
#include "core/gen/seg/map/seg035_1110.h"
#include "core/gen/seg/shell/seg058_11C8.h"
#include "core/gen/seg/shell/seg062_11E8.h"
#include "core/gen/seg/units/seg038_1128.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"

using namespace gv;

namespace seg016_1078_production_cpp {

// Every body of the nation's cities.
constexpr int16_t kAllBodies = -1;
// The transport's own square and its eight neighbours, as direction entries.
constexpr int16_t kOwnSquare = 0;
constexpr int16_t kLastNeighbour = 8;
constexpr int16_t kNoDirection = -1;
// The site layer lies 80 columns right of the terrain.
constexpr int16_t kSiteColumns = 80;
// A transport is sent when the city lies within its moves in thirds.
constexpr int16_t kThirds = 3;

// True for a row of the map (0..49).
bool on_map_row(int16_t y) {
    return y >= 0 && y < game_rules::kMapHeight;
}

}  // namespace seg016_1078_production_cpp

// 1078:4CA5 AIReconsiderCityProduction: every city of the nation, or those
// on one body, chooses its production again.
void AIReconsiderCityProduction(uint32_t site, int16_t nation, int16_t body) {
    auto [f, S] = open_frame<FR_AIReconsiderCityProduction>(site);
    using namespace seg016_1078_production_cpp;
    for (int16_t c = 0; c < ai_plans::kCitySlots; ++c) {
        const CityRecord city = g_cities[c];
        S(1);
        if (city.owner() != nation || city.status() == ai_plans::kFreeSlot) continue;
        S(2);
        if (body != kAllBodies && call<GetBodyId>(int16_t{city.x()}, int16_t{city.y()}) != body)
            continue;
        S(3);
        call<ReselectCityProduction>(c);
    }
}

// 1078:4D28 ReselectCityProduction: the city's production chosen again, the
// owner's count of units in production kept in step.
void ReselectCityProduction(uint32_t site, int16_t city) {
    auto [f, S] = open_frame<FR_ReselectCityProduction>(site);
    using namespace seg016_1078_production_cpp;
    const CityRecord c = g_cities[city];
    S(1);
    const int16_t n = c.owner();
    // An owner outside the nation slots (only a corrupt saved game has one)
    // has no count and no choice to make.
    if (!ai_plans::is_nation(n)) return;
    S(2);
    // A production code beyond the unit table (a corrupt saved game) is in
    // no count.
    int16_t production = c.production();
    if (production >= 0 && production < ai_plans::kUnitTypes)
        g_unitsInProduction[n][production] -= 1;
    S(3);
    c.production() = i8(call<ChooseCityProduction>(n, city));
    S(4);
    production = c.production();
    if (production >= 0 && production < ai_plans::kUnitTypes)
        g_unitsInProduction[n][production] += 1;
}

// 1078:4DD2 FindBestUnloadingDirection: of the transport's square and the
// free ocean squares around it, the one with most free land squares around
// (the human's claimed squares not counted while the nation is at peace with
// the human); -1 when none is ocean, the lower direction on a tie. Squares
// across the map's east and west edges are taken across the wrapping
// columns, as the transport would sail there; a row off the map is neither
// a sea square nor land (unwrapped, the accessors read the neighbouring
// layers' bytes there, or 0 outside the buffer, as if they were squares).
int16_t FindBestUnloadingDirection(uint32_t site, int16_t nation, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_FindBestUnloadingDirection>(site);
    using namespace seg016_1078_production_cpp;
    const bool at_peace_with_human =
        (g_diplomacyStatus[nation][g_humanPlayer] & game_rules::kDiplomacyPeace) != 0;
    int16_t best = -1;
    int16_t result = kNoDirection;
    for (int16_t d = kOwnSquare; d <= kLastNeighbour; ++d) {
        S(1);
        const int16_t ty = i16(y + g_dirDY[d]);
        if (!on_map_row(ty)) continue;
        const int16_t tx = call<WrapMapX>(i16(x + g_dirDX[d]));
        S(2);
        if (call<GetTerrainType>(tx, ty) != ai_plans::kOcean) continue;
        S(3);
        if (d != kOwnSquare && call<GetTileUnitZan>(tx, ty) != ai_plans::kNone) continue;
        int16_t count = 0;
        for (int16_t k = kOwnSquare + 1; k <= kLastNeighbour; ++k) {
            S(4);
            const int16_t wy = i16(ty + g_dirDY[k]);
            if (!on_map_row(wy)) continue;
            const int16_t wx = call<WrapMapX>(i16(tx + g_dirDX[k]));
            S(5);
            if (call<GetTerrainType>(wx, wy) == ai_plans::kOcean) continue;
            S(6);
            if (call<GetTileUnitZan>(wx, wy) != ai_plans::kNone) continue;
            S(7);
            count = i16(count + 1);
            if (at_peace_with_human &&
                call<GetScreenBufferPixel>(i16(wx + kSiteColumns), wy) == g_humanPlayer)
                count = i16(count - 1);
        }
        S(8);
        if (count > best) {
            best = count;
            result = d;
        }
    }
    return ax(result);
}

// 1078:5B4E SendAITransportsToEmptyCity: the loaded transports at sea of
// every computer nation at war with the human that lie within their moves of
// the city head for it.
void SendAITransportsToEmptyCity(uint32_t site, int16_t city) {
    auto [f, S] = open_frame<FR_SendAITransportsToEmptyCity>(site);
    using namespace seg016_1078_production_cpp;
    const int16_t cx = g_cities[city].x();
    const int16_t cy = g_cities[city].y();
    for (int16_t m = ai_plans::kFirstNation; m < ai_plans::kNations; ++m) {
        S(1);
        if (m == g_humanPlayer ||
            (g_diplomacyStatus[m][g_humanPlayer] & game_rules::kDiplomacyPeace) != 0)
            continue;
        for (int16_t u = 0; u < ai_plans::kUnitSlots; ++u) {
            const UnitRecord unit = g_units[m][u];
            S(2);
            const int16_t type = unit.type();
            if (!ai_plans::is_unit_type(type) || g_unitTypes[type].capacity() == 0 ||
                unit.nextInStack() == ai_plans::kNoLink)
                continue;
            const int16_t x = unit.x();
            const int16_t y = unit.y();
            S(3);
            if (call<GetTerrainType>(x, y) != ai_plans::kOcean) continue;
            S(4);
            if (call<MapDistance>(x, cx, y, cy) >= i16(g_unitTypes[type].moves() * kThirds))
                continue;
            S(5);
            unit.gotoX() = u8(cx);
            unit.gotoY() = u8(cy);
        }
    }
}
