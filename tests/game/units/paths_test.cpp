// Path finding: the square search's costs, first step and limits against a
// plain model on random maps and on the cases the rules single out (across
// the seam, ships and coastal cities, ties, the ring's end); the cost probe
// of a made-up unit; the zone search's waypoints; and the goto step, the
// greedy choice with its refusals, and whole gotos across a continent and
// around water.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"
#include "tests/game/map/world_model.h"
#include "tests/game/units/units_kit.h"

namespace paths_test_cpp {

using namespace gv;

constexpr int kNation = 2;
constexpr int kOther = 5;
constexpr int16_t kLimit = 999;
constexpr uint8_t kRoad = 0x08;
constexpr uint8_t kCity = 0x01;
constexpr int kWaterSizes = 64;

class PathsTest : public UnitsTest {
  protected:
    void SetUp() override {
        UnitsTest::SetUp();
        rules = WorldRules::from_facts(facts());
        for (int t = 0; t < kTypes; ++t) {
            const int16_t domain = unit_value(t, UnitField::kDomain);
            const int16_t moves = unit_value(t, UnitField::kMoves);
            if (domain == 0 && moves >= 2 && walker < 0) walker = t;
            if (domain == 0 && moves == 1 && t > 0 && slow < 0) slow = t;
            if (domain == 2 && moves >= 2 && ship < 0) ship = t;
            if (domain == 1 && plane < 0) plane = t;
        }
        ASSERT_GE(walker, 0);
        ASSERT_GE(slow, 0);
        ASSERT_GE(ship, 0);
        ASSERT_GE(plane, 0);
        // Two land types of different move costs.
        for (int t = 0; t < kOcean; ++t) {
            if (rules.move_cost[static_cast<size_t>(t)] == 1 && cheap < 0) cheap = t;
            if (rules.move_cost[static_cast<size_t>(t)] >= 2 && dear < 0) dear = t;
        }
        ASSERT_GE(cheap, 0);
        ASSERT_GE(dear, 0);
        fill_terrain(0, 0, 79, 49, cheap);
    }

    static int16_t direction(int dx, int dy) {
        for (int16_t d = 1; d <= 8; ++d)
            if (g_dirDX[d] == dx && g_dirDY[d] == dy) return d;
        ADD_FAILURE() << "no direction (" << dx << ", " << dy << ")";
        return 0;
    }
    int16_t find(int16_t unit, int tx, int ty, int16_t limit = kLimit, int nation = kNation) {
        g_pathTargetX = static_cast<int16_t>(tx);
        g_pathTargetY = static_cast<int16_t>(ty);
        return call_c(kSite, FindPathDirection, static_cast<int16_t>(nation), unit, limit);
    }
    int16_t goto_step(int nation, int16_t unit) {
        return call_c(kSite, GetGotoStepDirection, static_cast<int16_t>(nation), unit);
    }
    void set_goto(int nation, int16_t unit, int gx, int gy) {
        g_units[nation][unit].gotoX() = static_cast<uint8_t>(gx);
        g_units[nation][unit].gotoY() = static_cast<uint8_t>(gy);
        g_units[nation][unit].lastDirection() = 0xFF;
    }
    // The model's search over the emulated map as it stands (no units).
    ModelPath model(int ux, int uy, int tx, int ty, int type, int16_t limit = kLimit) const {
        auto type_at = [](int x, int y) -> int { return g_terrainByMapColor[layer(x, y)]; };
        auto imp = [](int x, int y) -> int { return improvements(x, y); };
        return model_path_search(
            rules, type_at, imp, ux, uy, tx, ty, unit_value(type, UnitField::kDomain) == 2,
            unit_value(type, UnitField::kMoves), limit, [](int, int) { return 0; });
    }
    static std::vector<int8_t> grid() {
        std::vector<int8_t> g;
        for (int i = 0; i < 256; ++i)
            g.push_back(static_cast<int8_t>(g_pathCostGrid[i / 16][i % 16]));
        return g;
    }
    // A water body: its squares' body number and its size.
    static void set_water_body(int x0, int y0, int x1, int y1, int body, int16_t size) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                set_terrain(x, y, kOcean);
                set_layer(x, y + 50, static_cast<uint8_t>(body));
            }
        g_bodySizes[kWaterSizes + body] = size;
    }
    // Moves the unit one step (as the movement step would, without its
    // costs): the record and the squares' occupancy.
    void step(int nation, int16_t unit, int16_t d) {
        const UnitRecord u = g_units[nation][unit];
        const int16_t x = u.x(), y = u.y();
        const int16_t nx = call_c(kSite, WrapMapX, static_cast<int16_t>(x + g_dirDX[d]));
        const int16_t ny = static_cast<int16_t>(y + g_dirDY[d]);
        call_c(kSite, RemoveUnitFromTile, static_cast<int16_t>(nation), unit, x, y);
        u.x() = static_cast<uint8_t>(nx);
        u.y() = static_cast<uint8_t>(ny);
        call_c(kSite, AddUnitToTile, static_cast<int16_t>(nation), unit, nx, ny);
    }

    WorldRules rules;
    int walker = -1, slow = -1, ship = -1, plane = -1, cheap = -1, dear = -1;
};

// On random maps of land, water, roads and cities, the game's search and the
// model agree in the cost window, the cost found and the first step, for
// land, slow and sea units, near and at the window's edge, across the seam.
TEST_F(PathsTest, TheSearchAgreesWithThePlainModelOnRandomMaps) {
    std::mt19937 rng(0x9A7D);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const int water_share = 10 + static_cast<int>(rng() % 60);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 80; ++x) {
                const int r = static_cast<int>(rng() % 100);
                set_terrain(x, y, r < water_share ? kOcean : (r % 3 == 0 ? dear : cheap));
                uint8_t bits = 0;
                if (rng() % 4 == 0) bits |= kRoad;
                if (rng() % 40 == 0) bits |= kCity;
                set_improvements(x, y, bits);
            }
        const int tx = static_cast<int>(rng() % 80);
        const int ty = static_cast<int>(rng() % 50);
        int ux = tx + static_cast<int>(rng() % 17) - 8;
        const int uy = std::clamp(ty + static_cast<int>(rng() % 17) - 8, 0, 49);
        ux = (ux + 80) % 80;
        const int type = round % 3 == 0 ? ship : round % 3 == 1 ? walker : slow;
        remove_all_units();
        const int16_t u = place(kNation, type, ux, uy);
        const int16_t limit = round % 5 == 0 ? int16_t{20} : kLimit;
        const ModelPath m = model(ux, uy, tx, ty, type, limit);
        const int16_t d = find(u, tx, ty, limit);
        EXPECT_EQ(grid(), std::vector<int8_t>(m.grid.begin(), m.grid.end()));
        EXPECT_EQ(g_pathCost.get(), m.cost);
        EXPECT_EQ(d, m.direction);
        EXPECT_EQ(g_pathSearchTargetX.get(), tx);
        EXPECT_EQ(g_pathSearchTargetY.get(), ty);
        if (d == -1) {
            EXPECT_EQ(g_pathTargetX.get(), 0xFF) << "the target becomes the goto square";
        }
    }
}

// The cases the rules single out, each with its expected first step.
TEST_F(PathsTest, FirstStepsOfTheCasesTheRulesSingleOut) {
    // Too far: never reached, the target falls back to the goto square.
    {
        const int16_t u = place(kNation, walker, 10, 10);
        set_goto(kNation, u, 40, 30);
        EXPECT_EQ(find(u, 18, 10), -1);
        EXPECT_EQ(g_pathCost.get(), kLimit);
        EXPECT_EQ(g_pathTargetX.get(), 40);
        EXPECT_EQ(g_pathTargetY.get(), 30);
        remove_all_units();
    }
    // Across the seam: target at column 78, the unit at column 2 (82). West,
    // south-west and north-west cost the same and lie as far from the
    // target: the lowest direction.
    {
        const int16_t u = place(kNation, walker, 2, 20);
        EXPECT_EQ(find(u, 78, 20), direction(-1, 1));
        EXPECT_EQ(g_pathCost.get(), 1 + 4 * 3 * rules.move_cost[static_cast<size_t>(cheap)]);
        remove_all_units();
    }
    // A ship goes through a coastal city, over no other land: a strip of
    // land with a city in it between two seas.
    {
        fill_terrain(20, 10, 30, 20, kOcean);
        fill_terrain(25, 10, 25, 20, cheap);
        put_city(0, kNation, 25, 15);
        const int16_t s = place(kNation, ship, 22, 15);
        // East, north-east and south-east all lead to the city at equal cost
        // and distance: the lowest direction.
        EXPECT_EQ(find(s, 28, 15), direction(1, -1));
        EXPECT_EQ(g_pathCost.get(), 1 + 6 * rules.move_cost[kOcean] * 3 -
                                        3 * rules.move_cost[kOcean] +
                                        3 * rules.move_cost[static_cast<size_t>(cheap)]);
        g_cities[0].status() = 0xFF;
        set_improvements(25, 15, 0);
        EXPECT_EQ(find(s, 28, 15), -1) << "no land without a city";
        remove_all_units();
        fill_terrain(20, 10, 30, 20, cheap);
    }
}

// Two first steps of equal cost: the one whose square holds fewer units of
// the stack there (times 4) plus the smaller distance to the target wins,
// then the lower direction.
TEST_F(PathsTest, EqualFirstStepsAreDecidedByStacksThenDistanceThenDirection) {
    // South-east and south cost the same toward (32, 24); south-east lies
    // nearer the target.
    const int16_t u = place(kNation, walker, 30, 20);
    EXPECT_EQ(find(u, 32, 24), direction(1, 1));
    // One unit of the stack on the south-east square weighs 4: south wins.
    place(kNation, walker, 31, 21);
    EXPECT_EQ(find(u, 32, 24), direction(0, 1));
    // A full tie (toward (30, 22), south-east and south as near): the lower
    // direction.
    remove_all_units();
    const int16_t v = place(kNation, walker, 30, 20);
    EXPECT_EQ(find(v, 30, 22), direction(1, 1));
}

// A ring that receives more entries than the search takes ends after the
// 224th: on open ground of equal costs every square of the 15 x 15 window
// enters the ring once, so exactly one of the 225 is never spread from and a
// unit there is not found; that square lies on the window's edge.
TEST_F(PathsTest, TheSearchEndsAfterItsRingsLastEntry) {
    std::vector<std::pair<int, int>> lost;
    for (int dy = -7; dy <= 7; ++dy)
        for (int dx = -7; dx <= 7; ++dx) {
            if (dx == 0 && dy == 0) continue;
            remove_all_units();
            const int16_t u = place(kNation, slow, 40 + dx, 20 + dy);
            if (find(u, 40, 20) == -1) lost.push_back({dx, dy});
        }
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_TRUE(std::abs(lost[0].first) == 7 || std::abs(lost[0].second) == 7);
    const ModelPath m = model(40 + lost[0].first, 20 + lost[0].second, 40, 20, slow);
    EXPECT_EQ(m.direction, -1);
}

// The probe: a made-up land or sea unit in barbarian slot 127, freed again;
// no search when both differences exceed 7, a failed one when only one
// does.
TEST_F(PathsTest, TheProbeBorrowsTheLastBarbarianSlot) {
    const int16_t cost = call_c(kSite, ProbePathCost, int16_t{10}, int16_t{10}, int16_t{13},
                                int16_t{10}, int16_t{0}, int16_t{99});
    const int16_t per_step = static_cast<int16_t>(3 * rules.move_cost[static_cast<size_t>(cheap)]);
    EXPECT_EQ(cost, 1 + 3 * per_step);
    const UnitRecord slot = g_units[0][127];
    EXPECT_EQ(slot.type(), 0xFF);
    EXPECT_EQ(slot.x(), 10);
    EXPECT_EQ(slot.y(), 10);
    // Below the limit only.
    EXPECT_EQ(call_c(kSite, ProbePathCost, int16_t{10}, int16_t{10}, int16_t{13}, int16_t{10},
                     int16_t{0}, static_cast<int16_t>(1 + 3 * per_step)),
              -1);
    // A sea unit on land finds nothing.
    EXPECT_EQ(call_c(kSite, ProbePathCost, int16_t{10}, int16_t{10}, int16_t{13}, int16_t{10},
                     int16_t{1}, int16_t{99}),
              -1);
    // 9 columns and 3 rows: it searches and fails; 9 and 9: no search.
    watch(FR_FindPathDirection, {2, 2, 2});
    forget_calls();
    EXPECT_EQ(call_c(kSite, ProbePathCost, int16_t{10}, int16_t{10}, int16_t{19}, int16_t{13},
                     int16_t{0}, int16_t{99}),
              -1);
    EXPECT_EQ(calls_of({"FindPathDirection"}).size(), 1u);
    forget_calls();
    EXPECT_EQ(call_c(kSite, ProbePathCost, int16_t{10}, int16_t{10}, int16_t{19}, int16_t{19},
                     int16_t{0}, int16_t{99}),
              -1);
    EXPECT_TRUE(calls_of({"FindPathDirection"}).empty());
}

// Human units: next to the goal the goto ends at once with the step; on it,
// 0; at column 79 a goal at column 0 is not next to it.
TEST_F(PathsTest, AHumanUnitNextToItsGoalTakesTheLastStep) {
    struct Case {
        int x, y, gx, gy;
        int16_t expected;
        bool ended;
    };
    const Case cases[] = {
        {10, 10, 11, 11, direction(1, 1), true},
        {10, 10, 10, 10, 0, true},
        {10, 10, 9, 10, direction(-1, 0), true},
        {79, 10, 0, 10, direction(1, 0), false},  // by the searches, across the seam
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " -> " << c.gx << "," << c.gy);
        remove_all_units();
        const int16_t u = place(kHuman, walker, c.x, c.y);
        set_goto(kHuman, u, c.gx, c.gy);
        EXPECT_EQ(goto_step(kHuman, u), c.expected);
        EXPECT_EQ(g_units[kHuman][u].gotoX() == 0xFF, c.ended);
    }
}

// A near goal goes by the square search alone; a far one asks the zone
// search first.
TEST_F(PathsTest, ANearGoalDoesNotAskTheZoneSearch) {
    watch(FR_PlanZoneWaypoint, {2, 2});
    watch(FR_FindPathDirection, {2, 2, 2});
    const int16_t u = place(kNation, walker, 20, 20);
    set_goto(kNation, u, 25, 25);
    forget_calls();
    EXPECT_EQ(goto_step(kNation, u), direction(1, 1));
    EXPECT_EQ(recent().size(), 1u);
    EXPECT_EQ(recent()[0],
              (GameCall{"FindPathDirection", {kNation, static_cast<uint32_t>(u), 999}}));
    set_goto(kNation, u, 45, 23);
    forget_calls();
    goto_step(kNation, u);
    ASSERT_FALSE(recent().empty());
    EXPECT_EQ(recent()[0].name, "PlanZoneWaypoint");
}

// The greedy step (no zone links, a far goal): a step back the way the
// unit came stops it (moves and goto gone); with no last direction the same
// step is taken and remembered. The unit stands on an island whose only
// other squares lie in the last direction and its opposite.
TEST_F(PathsTest, TheGreedyStepStopsWhereItWouldTurnBack) {
    for (const auto &[last, back] : std::vector<std::pair<int, int>>{{3, 7}, {4, 8}, {8, 4}}) {
        SCOPED_TRACE(last);
        remove_all_units();
        fill_terrain(0, 0, 79, 49, kOcean);
        set_terrain(40, 25, cheap);
        set_terrain(40 + g_dirDX[last], 25 + g_dirDY[last], cheap);
        set_terrain(40 + g_dirDX[back], 25 + g_dirDY[back], cheap);
        const int16_t u = place(kNation, walker, 40, 25);
        // The goal far in the direction back.
        set_goto(kNation, u, 40 + 20 * g_dirDX[back], 25 + 20 * g_dirDY[back]);
        const UnitRecord r = g_units[kNation][u];
        r.lastDirection() = static_cast<uint8_t>(last);
        r.movesLeft() = 3;
        EXPECT_EQ(goto_step(kNation, u), -1);
        EXPECT_EQ(r.movesLeft(), 0);
        EXPECT_EQ(r.gotoX(), 0xFF);
        EXPECT_EQ(r.lastDirection(), 0xFF);
        // Without a last direction it goes.
        set_goto(kNation, u, 40 + 20 * g_dirDX[back], 25 + 20 * g_dirDY[back]);
        r.movesLeft() = 3;
        EXPECT_EQ(goto_step(kNation, u), back);
        EXPECT_EQ(r.lastDirection(), back);
        EXPECT_EQ(r.movesLeft(), 3);
    }
}

// No admitted square at all is not a step back, whatever the last
// direction: the goto ends, and the unit keeps its moves.
TEST_F(PathsTest, NoGreedyStepIsNoTurningBack) {
    for (const int last : {4, 8, 0xFF}) {
        SCOPED_TRACE(last);
        remove_all_units();
        fill_terrain(0, 0, 79, 49, kOcean);
        set_terrain(40, 25, cheap);
        const int16_t u = place(kNation, walker, 40, 25);
        set_goto(kNation, u, 60, 25);
        const UnitRecord r = g_units[kNation][u];
        r.lastDirection() = static_cast<uint8_t>(last);
        r.movesLeft() = 3;
        EXPECT_EQ(goto_step(kNation, u), -1);
        EXPECT_EQ(r.gotoX(), 0xFF);
        EXPECT_EQ(r.lastDirection(), 0xFF);
        EXPECT_EQ(r.movesLeft(), 3);
    }
}

// A ship never enters a lake of fewer than 5 squares, and a human unit
// never takes a step that brings it no nearer.
TEST_F(PathsTest, TheGreedyStepRefusesSmallLakesAndHumanDetours) {
    for (const int16_t size : {4, 5}) {
        SCOPED_TRACE(size);
        remove_all_units();
        fill_terrain(0, 0, 79, 49, cheap);
        // The ship's own square, and a lake of the size to the east.
        set_water_body(19, 12, 19, 12, 1, 40);
        set_water_body(20, 12, 21, 13, 2, size);
        const int16_t s = place(kNation, ship, 19, 12);
        set_goto(kNation, s, 60, 12);
        EXPECT_EQ(goto_step(kNation, s), size < 5 ? -1 : direction(1, 0));
        EXPECT_EQ(g_units[kNation][s].gotoX() == 0xFF, size < 5);
    }
    // A human unit facing a wall of water: no step that brings it nearer.
    remove_all_units();
    fill_terrain(0, 0, 79, 49, cheap);
    fill_terrain(31, 0, 31, 40, kOcean);
    fill_terrain(30, 19, 30, 21, kOcean);
    const int16_t h = place(kHuman, walker, 29, 20);
    set_goto(kHuman, h, 60, 20);
    EXPECT_EQ(goto_step(kHuman, h), -1);
    EXPECT_EQ(g_units[kHuman][h].gotoX(), 0xFF);
    // A computer unit goes round.
    const int16_t c = place(kNation, walker, 29, 20);
    set_goto(kNation, c, 60, 20);
    const int16_t d = goto_step(kNation, c);
    EXPECT_TRUE(d == direction(0, -1) || d == direction(0, 1) || d == direction(-1, -1) ||
                d == direction(-1, 1))
        << d;
}

// The zone search over a chain of land links from the goto's zone to the
// unit's: the waypoint is the next zone's square one in from its corner,
// or the square east of it, or the one below that when neither fits; with
// no links anywhere the goto square stays the target.
TEST_F(PathsTest, WaypointsLeadIntoTheNextZoneOfTheChain) {
    auto clear_links = [] {
        for (int zx = 0; zx < 20; ++zx)
            for (int zy = 0; zy < 13; ++zy) g_landZoneLinks[zx][zy] = 0;
    };
    clear_links();
    // Zones (2, 5) .. (6, 5) linked east and west.
    for (int zx = 2; zx <= 6; ++zx) {
        uint8_t bits = 0;
        if (zx < 6) bits |= 1 << 2;
        if (zx > 2) bits |= 1 << 6;
        g_landZoneLinks[zx][5] = bits;
    }
    struct Case {
        const char *what;
        std::vector<std::pair<int, int>> water;
        int tx, ty;
    };
    const Case cases[] = {
        {"the square in from the corner", {}, 13, 21},
        {"the one east of it", {{13, 21}}, 14, 21},
        {"below that, fit or not", {{13, 21}, {14, 21}, {14, 22}}, 14, 22},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        fill_terrain(0, 0, 79, 49, cheap);
        for (const auto &[x, y] : c.water) set_terrain(x, y, kOcean);
        const int16_t u = place(kNation, walker, 9, 21);
        set_goto(kNation, u, 25, 21);
        EXPECT_EQ(call_c(kSite, PlanZoneWaypoint, int16_t{kNation}, u), 1);
        EXPECT_EQ(g_pathTargetX.get(), c.tx);
        EXPECT_EQ(g_pathTargetY.get(), c.ty);
        // The levels count zone steps from the goal, the goal at 1.
        EXPECT_EQ(g_zoneLevels[6][5], 1);
        EXPECT_EQ(g_zoneLevels[3][5], 4);
    }
    // The unit's zone unlinked and no linked neighbour near: 0, the goto
    // square the target.
    fill_terrain(0, 0, 79, 49, cheap);
    clear_links();
    remove_all_units();
    const int16_t v = place(kNation, walker, 9, 21);
    set_goto(kNation, v, 25, 21);
    EXPECT_EQ(call_c(kSite, PlanZoneWaypoint, int16_t{kNation}, v), 0);
    EXPECT_EQ(g_pathTargetX.get(), 25);
    EXPECT_EQ(g_pathTargetY.get(), 21);
}

// The zone from which a square is reached: its own when linked, else the
// nearest linked neighbour zone whose middle square of the right kind
// reaches it within a cost of 18.
TEST_F(PathsTest, TheAccessibleZoneOfASquare) {
    for (int zx = 0; zx < 20; ++zx)
        for (int zy = 0; zy < 13; ++zy) g_landZoneLinks[zx][zy] = 0;
    auto zone_of = [](int x, int y) {
        const int16_t r = call_c(kSite, FindAccessibleZone, static_cast<int16_t>(x),
                                 static_cast<int16_t>(y), int16_t{0});
        return std::tuple<int, int, int>{r, g_pathTargetX.get(), g_pathTargetY.get()};
    };
    // Linked zones west (2, 5) and east (4, 5) of the square's zone (3, 5):
    // the nearer one whose square (9, 21) or (17, 21) reaches the square at
    // a cost below 18 (6 cheap steps cost 19).
    g_landZoneLinks[2][5] = 1;
    g_landZoneLinks[4][5] = 1;
    EXPECT_EQ(zone_of(15, 21), (std::tuple<int, int, int>{1, 4, 5}));
    EXPECT_EQ(zone_of(12, 21), (std::tuple<int, int, int>{1, 2, 5}));
    // Its own zone linked.
    g_landZoneLinks[3][5] = 1;
    EXPECT_EQ(zone_of(15, 21), (std::tuple<int, int, int>{1, 3, 5}));
    // The east zone's middle squares all water: only the west one is left,
    // and from too far none.
    g_landZoneLinks[3][5] = 0;
    fill_terrain(17, 21, 18, 22, kOcean);
    EXPECT_EQ(zone_of(13, 21), (std::tuple<int, int, int>{1, 2, 5}));
    g_pathTargetX = 77;
    g_pathTargetY = 7;
    EXPECT_EQ(std::get<0>(zone_of(15, 21)), 0) << "the west zone lies 6 steps away";
}

// A goto whose zone has no links and whose linked neighbour zone cannot
// reach it: the neighbour's probe fails and leaves the target words at the
// probe slot's goto square (no goto: column 0xFF). That is no zone: the zone
// search fails without marking levels, and the goto square stays the target.
TEST_F(PathsTest, AGoalZoneNoProbeReachesLeavesTheGotoSquare) {
    for (int zx = 0; zx < 20; ++zx)
        for (int zy = 0; zy < 13; ++zy) g_landZoneLinks[zx][zy] = 0;
    g_landZoneLinks[2][5] = 1 << 2;   // the unit's zone
    g_landZoneLinks[11][5] = 1 << 6;  // east of the goal's zone (10, 5)
    // Water between the goal and the east zone's middle squares.
    fill_terrain(43, 0, 43, 49, kOcean);
    g_units[0][127].gotoX() = 0xFF;
    g_units[0][127].gotoY() = 20;
    const int16_t u = place(kNation, walker, 9, 21);
    set_goto(kNation, u, 41, 21);
    EXPECT_EQ(call_c(kSite, PlanZoneWaypoint, int16_t{kNation}, u), 0);
    EXPECT_EQ(g_pathTargetX.get(), 41);
    EXPECT_EQ(g_pathTargetY.get(), 21);
}

// Air units skip the searches and take the greedy step over any terrain;
// a human unit on its goal's square ends its goto with no step.
TEST_F(PathsTest, AirUnitsGoStraightOverWater) {
    watch(FR_FindPathDirection, {2, 2, 2});
    watch(FR_PlanZoneWaypoint, {2, 2});
    // One ocean (its body size counts for planes too: small waters are
    // skipped by every unit).
    set_water_body(0, 0, 79, 49, 1, 4000);
    const int16_t p = place(kNation, plane, 40, 25);
    set_goto(kNation, p, 70, 25);
    forget_calls();
    EXPECT_EQ(goto_step(kNation, p), direction(1, 0));
    EXPECT_TRUE(calls_of({"FindPathDirection", "PlanZoneWaypoint"}).empty());
    EXPECT_EQ(g_units[kNation][p].lastDirection(), direction(1, 0));
    // On its goal: no step, the goto and the moves gone.
    set_goto(kNation, p, 40, 25);
    g_units[kNation][p].movesLeft() = 6;
    EXPECT_EQ(goto_step(kNation, p), -1);
    EXPECT_EQ(g_units[kNation][p].gotoX(), 0xFF);
    EXPECT_EQ(g_units[kNation][p].movesLeft(), 0);
}

// Whole gotos over a finished map (bodies and zone links made as a new
// world's are): a land unit across a continent and round the lake in its
// middle, a ship round a peninsula; every step is a neighbour of the right
// kind, and the goto ends on its square.
TEST_F(PathsTest, GotosCrossAContinentAndGoRoundWater) {
    if (game_is_standin("UpdateActiveAnimation")) add_double("UpdateActiveAnimation");
    fill_terrain(0, 0, 79, 49, kOcean);
    fill_terrain(10, 10, 50, 30, cheap);
    fill_terrain(24, 12, 33, 28, kOcean);  // the lake, open to neither side
    call_c(kSite, LabelBodiesAndFinalizeMap);
    struct Case {
        int type;
        int x, y, gx, gy;
        int most_steps;
    };
    const Case cases[] = {
        {walker, 12, 20, 48, 20, 60},  // round the lake
        {walker, 48, 29, 12, 11, 60},  // corner to corner
        {ship, 5, 20, 55, 20, 80},     // round the continent
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " -> " << c.gx << "," << c.gy);
        remove_all_units();
        const int16_t u = place(kNation, c.type, c.x, c.y);
        set_goto(kNation, u, c.gx, c.gy);
        const bool ship_unit = c.type == ship;
        std::vector<std::pair<int, int>> path;
        int steps = 0;
        for (; steps < 200; ++steps) {
            const int16_t d = goto_step(kNation, u);
            if (d <= 0) break;
            step(kNation, u, d);
            const int x = g_units[kNation][u].x(), y = g_units[kNation][u].y();
            path.push_back({x, y});
            ASSERT_EQ(g_terrainByMapColor[layer(x, y)] == kOcean, ship_unit)
                << "step " << steps << " to " << x << "," << y;
        }
        EXPECT_EQ(g_units[kNation][u].x(), c.gx);
        EXPECT_EQ(g_units[kNation][u].y(), c.gy);
        EXPECT_EQ(g_units[kNation][u].gotoX(), 0xFF);
        EXPECT_LE(steps, c.most_steps);
    }
}

}  // namespace paths_test_cpp
