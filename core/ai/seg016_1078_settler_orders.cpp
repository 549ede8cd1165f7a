// The computer's settlers: founding near a more advanced human, work on the
// squares of their own cities (irrigation, mines, roads), cleaning
// pollution, keeping a goto while the body still wants cities, roads
// between roads, wandering into empty regions, and joining or returning to
// a city. A share of ChooseAiUnitOrder (seg016_1078_unit_orders.h).
#include "core/ai/seg016_1078_unit_orders.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"

using namespace gv;

namespace ai_orders::settler_cpp {

using SettlerMarks = Marks<FR_ChooseAiUnitOrder, kSettlerShare>;

// The site copy lies 80 columns right of the map and 50 rows down.
constexpr int16_t kSiteColumns = 80;
constexpr int16_t kSiteCopyRows = 50;
constexpr int16_t kGoodSite = 8;
constexpr int16_t kNearHumanSite = 14;

// The settler's work: what ChooseSettlerWorkForSquare proposes.
constexpr int16_t kWorkIrrigate = 1;
constexpr int16_t kWorkMine = 2;

// The rule flag that lets settlers work squares, and the advances the
// rules name: 5 changes which terrain is worth working, 49 roads for
// shields, 19 roads on rivers.
constexpr int16_t kRuleSettlerWork = 0x02;
constexpr int16_t kAdvanceWorkRule = 5;
constexpr int16_t kAdvanceRoadsForShields = 49;
constexpr int16_t kAdvanceRiverRoads = 19;

// Terrain the rules name.
constexpr int16_t kMeadow = 1;
constexpr int16_t kLowland = 2;
constexpr int16_t kUplands = 4;
constexpr int16_t kRiver = game_rules::kRiver;
constexpr int16_t kSmallCity = 3;
constexpr int16_t kFullCity = 10;

// Square bits.
constexpr int16_t kSquareWorked = 0x06;  // irrigation or mine
constexpr int16_t kSquareRoads = 0x18;   // road and railroad
constexpr int16_t kSquarePollution = 0x40;
constexpr int16_t kShields = 1;

// Objectives and the city-site goal.
constexpr int16_t kEscortPriority = 2;

// The city's working radius as ApproxDistance measures it.
constexpr int16_t kCityReach = 3;
constexpr int16_t kTurnBits = 7;
constexpr int16_t kMostRoadNeighbours = 3;
constexpr int16_t kOppositeShift = 4;
// Wandering: one of the 20 entries after the own square of the direction
// table (the neighbours and part of the next rings), in blocks of 4.
constexpr int16_t kWanderEntries = 20;
constexpr int16_t kSitesPerCity = 8;

// The terrain's worth for work: word 4 of its rule, word 5 once the nation
// knows advance 5.
int16_t work_rule(int16_t nation, int16_t terrain) {
    constexpr SettlerMarks S{};
    S(1);
    const TerrainImprovementRule rule = g_terrainImprovementRules[terrain];
    return call<PlayerKnowsAdvance>(nation, kAdvanceWorkRule) != 0 ? int16_t{rule.further()[1]}
                                                                   : int16_t{rule.further()[0]};
}

// Rule 2: the work on a square of an own city. The key, or nothing.
Order work_city_square(const OrderState &s) {
    constexpr SettlerMarks S{};
    const int16_t n = s.nation;
    S(2);
    if (s.dUnit > 1) call<AddAiObjective>(n, s.x, s.y, kRoleDefend, kEscortPriority);
    S(3);
    if (s.dCity != 1 && s.dCity != 2) return std::nullopt;
    if (s.pol != kPolicyInvade && work_rule(n, s.terr) == 0) return std::nullopt;
    if (s.c0_owner() != n) return std::nullopt;
    S(4);
    if (s.c0_size() < kSmallCity && s.terr == kUplands) {
        S(5);
        if (call<HasSpecialResource>(kUplands, s.x, s.y) == 0) return std::nullopt;
    }
    S(6);
    if ((g_gameRuleFlags & kRuleSettlerWork) == 0) return std::nullopt;
    S(7);
    const int16_t w = call<ChooseSettlerWorkForSquare>(s.x, s.y);
    S(8);
    if (w == kWorkMine) {
        s.clear_goto();
        return kKeyMine;
    }
    S(9);
    if (w == kWorkIrrigate) {
        s.clear_goto();
        return kKeyIrrigate;
    }
    S(10);
    const int16_t imp = call<GetTileImprovements>(s.x, s.y);
    S(11);
    if ((imp & kSquareWorked) != 0 && (imp & kSquareRoad) == 0 && s.terr <= kLowland) {
        s.clear_goto();
        return kKeyRoad;
    }
    S(12);
    if ((imp & kSquareRoads) != kSquareRoads &&
        call<PlayerKnowsAdvance>(n, kAdvanceRoadsForShields) != 0) {
        S(13);
        const int16_t shields = call<GetSquareYield>(s.x, s.y, kShields);
        if (shields >= ((imp & kSquareRoad) != 0 ? 1 : 2)) {
            s.clear_goto();
            return kKeyRoad;
        }
    }
    return std::nullopt;
}

// Rule 5: a square next to the own city worth working, free of other
// settlers, becomes the goto. Squares off the map are passed over (the
// game looked at the neighbouring layers there and could clear a byte of
// the city-site layer).
Order work_next_to_city(const OrderState &s) {
    constexpr SettlerMarks S{};
    const int16_t n = s.nation;
    const CityRecord city = g_cities[s.c0];
    for (int16_t i = kFirstNeighbour; i <= kLastNeighbour; ++i) {
        S(14);
        const int16_t k = i16(((i + g_gameTurn) & kTurnBits) + 1);
        const int16_t nx = i16(s.x + g_dirDX[k]);
        const int16_t ny = i16(s.y + g_dirDY[k]);
        if (!on_map(nx, ny)) continue;
        S(15);
        const int16_t there = call<FindUnitAtTile>(nx, ny);
        S(16);
        if (there != game_rules::kNone) {
            if (g_foundUnitZan != n) continue;
            S(17);
            if (call<CountStackUnitsOfType>(n, there, int16_t{0}) != 0) continue;
        }
        S(18);
        const int16_t terrain = call<GetTerrainType>(nx, ny);
        S(19);
        if (work_rule(n, terrain) == 0) continue;
        S(20);
        if (call<ChooseSettlerWorkForSquare>(nx, ny) == 0) continue;
        S(21);
        if (s.c0_size() < kSmallCity && terrain == kUplands) {
            S(22);
            if (call<HasSpecialResource>(kUplands, nx, ny) == 0) continue;
        }
        S(23);
        if (call<ApproxDistance>(i16(nx - city.x()), i16(ny - city.y())) < kCityReach) {
            s.set_goto(nx, ny);
            return kKeyNone;
        }
    }
    return std::nullopt;
}

// True when the square has a road; squares off the map have none.
bool road_at(int16_t x, int16_t y) {
    constexpr SettlerMarks S{};
    if (!on_map(x, y)) return false;
    S(24);
    return (call<GetTileImprovements>(x, y) & kSquareRoad) != 0;
}

// Rule 6: a road where the settler stands, on open land near the city, or
// joining roads. The key, or nothing.
Order build_road(const OrderState &s) {
    constexpr SettlerMarks S{};
    const int16_t n = s.nation;
    S(25);
    if ((call<GetTileImprovements>(s.x, s.y) & kSquareRoad) != 0) return std::nullopt;
    S(26);
    if (s.terr == kRiver && call<PlayerKnowsAdvance>(n, kAdvanceRiverRoads) == 0)
        return std::nullopt;
    S(27);
    if (s.c0_owner() != n) return std::nullopt;
    S(28);
    if (s.dCity <= 2 && (s.terr == kMeadow || s.terr == kLowland)) return kKeyRoad;
    int16_t mask = 0;
    int16_t count = 0;
    bool continues = false;
    for (int16_t k = kFirstNeighbour; k <= kLastNeighbour; ++k) {
        S(29);
        const int16_t dx = g_dirDX[k];
        const int16_t dy = g_dirDY[k];
        if (!road_at(i16(s.x + dx), i16(s.y + dy))) continue;
        mask = i16(mask | (1 << (k - 1)));
        count = i16(count + 1);
        S(30);
        if (road_at(i16(s.x + 2 * dx), i16(s.y + 2 * dy))) continues = true;
    }
    S(31);
    if (count > kMostRoadNeighbours) return std::nullopt;
    S(32);
    if ((mask & (mask >> kOppositeShift)) != 0 || (s.dCity == 1 && s.terr <= kLowland))
        return kKeyRoad;
    S(33);
    if (count == 1 && continues && g_terrainTypes[s.terr].moveCost() == 1) return kKeyRoad;
    return std::nullopt;
}

// Rule 7: without a goto, a region step into a block where the nation has
// neither a city nor settlers becomes the goto when it lies on useful land
// of the same body. Nothing: go on.
void wander(const OrderState &s) {
    constexpr SettlerMarks S{};
    const int16_t column = div16(s.x, kRegionSide);
    const int16_t row = div16(s.y, kRegionSide);
    int16_t r = 0;
    for (;;) {
        S(34);
        r = i16(call<RandomBelow>(kWanderEntries) + 1);
        S(35);
        if (column + g_dirDX[r] < 0) continue;
        S(36);
        if (row + g_dirDY[r] >= 0) break;
    }
    S(37);
    const uint8_t cell = region_presence(i16(column + g_dirDX[r]), i16(row + g_dirDY[r]));
    if ((cell & (kRegionCity | kRegionSettlers)) != 0) return;
    S(38);
    s.set_goto(i16(s.x + kRegionSide * g_dirDX[r]), i16(s.y + kRegionSide * g_dirDY[r]));
    const int16_t gx = s.self().gotoX();
    const int16_t gy = s.self().gotoY();
    S(39);
    if (call<IsOnMap>(gx, gy) != 0) {
        S(40);
        if (g_terrainTypes[call<GetTerrainType>(gx, gy)].shields() != 0) {
            S(41);
            if (call<GetBodyId>(gx, gy) == s.body) return;
        }
    }
    S(42);
    s.clear_goto();
}

// Rule 1: a settler found a city near a human who is ahead in advances,
// on a site that is good enough for its distance from the human's city.
Order settler_near_human(const OrderState &s) {
    constexpr SettlerMarks S{};
    const int16_t n = s.nation;
    const int16_t human = g_humanPlayer;
    S(43);
    if (g_difficultyLevel == 0 || s.dCity <= 1 || s.c0_owner() != human || s.zoc ||
        g_zanTechCount[n] >= g_zanTechCount[human])
        return std::nullopt;
    S(44);
    const int16_t v = call<GetScreenBufferPixel>(i16(s.x + kSiteColumns), i16(s.y + kSiteCopyRows));
    S(45);
    if (v > kGoodSite && v >= i16(kNearHumanSite - s.dCity)) return kKeyCity;
    return std::nullopt;
}

// Rules 2 to 7, for a settler on land: the key, or nothing (go on with the goto).
Order settler_work(const OrderState &s) {
    constexpr SettlerMarks S{};
    const int16_t n = s.nation;
    if (const Order o = work_city_square(s)) return o;
    S(46);
    if ((call<GetTileImprovements>(s.x, s.y) & kSquarePollution) != 0) return kKeyPollution;
    // A goto stands while the body has fewer cities than the tribe wants.
    S(47);
    if (s.has_goto()) {
        const int16_t want = i16(g_zanAttributes[g_playerZanId[n]].disposition()[1] + 1);
        if (i16(g_zanCitiesPerContinent[n][s.body] * 16) < i16(want * g_bodyCitySiteCounts[s.body]))
            return kKeyNone;
    }
    S(48);
    if (s.dCity < 2 && s.c0_owner() == n && (g_gameRuleFlags & kRuleSettlerWork) != 0) {
        if (const Order o = work_next_to_city(s)) return o;
    }
    if (const Order o = build_road(s)) return o;
    S(49);
    if (!s.has_goto()) wander(s);
    return std::nullopt;
}

// Rule 8: without a goto, a settler on a body with cities enough joins the
// city it stands in or goes back to its own nearest city while that city
// is small enough. Nothing: the direction choice follows.
Order settler_join_or_return(const OrderState &s) {
    constexpr SettlerMarks S{};
    const int16_t n = s.nation;
    S(50);
    if (div16(g_bodyCitySiteCounts[s.body], kSitesPerCity) >= g_zanCitiesPerContinent[n][s.body])
        return std::nullopt;
    S(51);
    if (s.dCity == 0 && s.c0_size() < kFullCity) return kKeyCity;
    S(52);
    if (s.c0_owner() == n && s.c0_size() < kFullCity) {
        s.set_goto(g_cities[s.c0].x(), g_cities[s.c0].y());
        return kKeyNone;
    }
    return std::nullopt;
}

}  // namespace ai_orders::settler_cpp
