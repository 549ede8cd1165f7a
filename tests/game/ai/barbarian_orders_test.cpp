// The barbarians' unit orders: disbanding in the polar rows and far from
// cities, ships landing their troops (told to the human when he sees the
// beach), attacking and heading for the best plunder, land units attacking
// cities and units next to them and leaning toward a worthy human city, and
// their leaders keeping with their escorts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "rt/rt_rand.h"
#include "tests/game/ai/strategy_kit.h"

namespace barbarian_orders_test_cpp {

using namespace gv;

constexpr int16_t kOther = 5;
constexpr int kShip = 16;   // a transport
constexpr int kBlades = 3;  // role 1
constexpr int kSpear = 2;   // role 2
constexpr int kLeader = 26;
constexpr int16_t kDone = ' ';
using Args = std::vector<std::vector<int16_t>>;

// The sea west of column 40 (water body 1), land east of it (body 2), with
// a second land body in the north-east corner (body 3, rows 0..9 of
// columns 70..79).
class BarbarianOrdersTest : public StrategyTest {
  protected:
    void SetUp() override {
        StrategyTest::SetUp();
        sea_body(0, 0, 39, 49, 1);
        land_body(40, 0, 79, 49, 2, 2000, 80);
        land_body(70, 0, 79, 9, 3, 100, 4);
        g_gameTurn = 1;
        call_c(kSite, rt_srand, uint16_t{7});
        ASSERT_EQ(unit_value(kShip, UnitField::kRole), 5);
        ASSERT_EQ(unit_value(kBlades, UnitField::kRole), 1);
        ASSERT_EQ(unit_value(kSpear, UnitField::kRole), 2);
    }
    int16_t order(int16_t unit) {
        forget_calls();
        return call_c(kSite, BarbarianUnitAI, int16_t{0}, unit);
    }
    // A barbarian unit, its slot chosen so that (slot + turn) AND 3 is not 0
    // on the fixture's turn: no straying check unless a test asks.
    int16_t barbarian(int type, int x, int y) { return place(0, type, x, y); }
    static bool gone(int16_t unit) { return g_units[0][unit].type() == 0xFF; }
    static std::string city_name(int16_t c) {
        g_messageText[0] = 0;
        call_c(kSite, AppendCityName, c);
        return memory_text(g_messageText.addr);
    }
};

TEST_F(BarbarianOrdersTest, UnitsInThePolarRowsAreDisbanded) {
    struct Case {
        int y;
        bool disbanded;
    };
    const Case cases[] = {{0, true}, {1, true}, {2, false}, {47, false}, {48, true}, {49, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.y);
        remove_all_units();
        put_city(0, kOther, 50, 25);
        g_gameTurn = 2;  // (slot 0 + 2) AND 3: no straying check
        const int16_t u = barbarian(kBlades, 60, c.y);
        const int16_t key = order(u);
        EXPECT_EQ(gone(u), c.disbanded);
        if (c.disbanded) {
            EXPECT_EQ(key, kDone);
            EXPECT_EQ(args_of("DeleteUnit"), (Args{{0, u}}));
            // Before anything else: no draw, no search.
            EXPECT_TRUE(draws().empty());
        }
    }
}

TEST_F(BarbarianOrdersTest, ALoadedShipLandsNextToABeachNearACity) {
    struct Case {
        const char *what;
        int16_t owner;
        int cx, cy;  // the nearest city
        bool seen;
        bool told;
    };
    const std::vector<Case> cases = {
        {"a human city whose beach he sees", kHuman, 45, 20, true, true},
        {"the same beach unseen", kHuman, 45, 20, false, false},
        {"another nation's city", kOther, 45, 20, true, false},
        {"a human city on an island of its own", kHuman, 37, 20, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        for (int s = 0; s < 128; ++s) g_cities[s].status() = 0xFF;
        dialogs_.clear();
        // A ship 2 squares off the coast has no beach; one next to it lands
        // on the first free land square: north-east (40, 19) from (39, 20).
        const int16_t ship = barbarian(kShip, 39, 20);
        barbarian(kBlades, 39, 20);
        const int16_t c0 = 7;
        // The island: two squares of body 4 west of the ship.
        if (c.cx == 37) land_body(36, 20, 37, 20, 4, 2, 1);
        put_city(c0, c.owner, c.cx, c.cy);
        for (int x = 36; x < 44; ++x)
            for (int y = 16; y < 24; ++y) set_seen(x, y, c.seen ? 0x22 : 0x20);
        g_units[0][ship].seenBy() = 0x01;
        const int16_t key = order(ship);
        EXPECT_EQ(key, 'u');
        EXPECT_EQ(g_units[0][ship].movesLeft(), 0);
        // The ship's seen-by mask takes the beach's visibility.
        EXPECT_EQ(g_units[0][ship].seenBy(), c.seen ? 0x23 : 0x21);
        if (c.told) {
            ASSERT_EQ(dialogs_.size(), 1u);
            EXPECT_EQ(dialogs_[0].text,
                      memory_text(0x1420'14AA) + city_name(c0) + memory_text(0x1420'14CE));
            EXPECT_EQ(dialogs_[0].picture, 3);
            EXPECT_EQ(dialogs_[0].x, 100);
            EXPECT_EQ(dialogs_[0].y, 32);
            EXPECT_EQ(args_of("EnsureSquareInMapView"), (Args{{kHuman, 40, 19}}));
        } else {
            EXPECT_TRUE(dialogs_.empty());
            EXPECT_TRUE(args_of("EnsureSquareInMapView").empty());
        }
    }
}

TEST_F(BarbarianOrdersTest, NoLandingOnABeachThatIsTakenOrTooFar) {
    struct Case {
        const char *what;
        int cx;            // the city's column (row 20)
        bool beach_taken;  // a unit on every beach square
        int16_t want;
    };
    // The ship at (39, 20): its land neighbours are (40, 19..21).
    const std::vector<Case> cases = {
        {"a city 8 away", 47, false, 'u'},
        {"a city 9 away", 48, false, 0},
        // No free beach; a unit of the nations next to it is attacked
        // instead (north-east).
        {"units on the beach", 45, true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        for (int s = 0; s < 128; ++s) g_cities[s].status() = 0xFF;
        const int16_t ship = barbarian(kShip, 39, 20);
        barbarian(kBlades, 39, 20);
        g_units[0][ship].gotoX() = 50;  // a target already
        g_units[0][ship].gotoY() = 30;
        put_city(1, kOther, c.cx, 20);
        if (c.beach_taken)
            for (int y = 19; y <= 21; ++y) place(kOther, kSpear, 40, y);
        EXPECT_EQ(order(ship), c.want);
        EXPECT_EQ(g_units[0][ship].gotoX(), 50);
    }
}

TEST_F(BarbarianOrdersTest, AShipAttacksAUnitOfTheNationsNextToIt) {
    const int16_t ship = barbarian(kShip, 20, 20);
    barbarian(kBlades, 20, 20);
    g_units[0][ship].gotoX() = 30;
    g_units[0][ship].gotoY() = 30;
    // Barbarian neighbours are passed over.
    barbarian(kShip, 20, 19);
    EXPECT_EQ(order(ship), 0);
    place(kOther, kShip, 19, 21);
    EXPECT_EQ(order(ship), 6);
}

// The plunder of a city is the share of its owner's gold that the city's
// size carries; the ship weighs it against the distance: (plunder + 50) /
// (distance + 1).
TEST_F(BarbarianOrdersTest, AShipHeadsForThePlunderThatPaysMostForItsDistance) {
    const int16_t ship = barbarian(kShip, 20, 20);
    barbarian(kBlades, 20, 20);
    put_city(3, kOther, 50, 10, 4);  // poor, as near as city 5
    put_city(5, kHuman, 45, 40, 5);
    put_city(6, kHuman, 60, 48, 7);  // the richest, farther
    g_treasury[kHuman] = 600;
    g_zanTotalCitySize[kHuman] = 11;
    g_treasury[kOther] = 0;
    g_zanTotalCitySize[kOther] = 3;
    auto plunder_of = [](int16_t c) { return call_c(kSite, GetCityPlunderGold, c); };
    auto distance = [ship](int16_t c) {
        const UnitRecord u = g_units[0][ship];
        return call_c(kSite, MapDistance, int16_t{u.x()}, int16_t{g_cities[c].x()}, int16_t{u.y()},
                      int16_t{g_cities[c].y()});
    };
    auto weight = [&](int16_t c) {
        return static_cast<int16_t>((plunder_of(c) + 50) / (distance(c) + 1));
    };
    // The arrangement: city 6 plunders most, cities 3 and 5 lie nearest,
    // and city 5 weighs most.
    ASSERT_GT(plunder_of(6), plunder_of(5));
    ASSERT_GT(plunder_of(5), plunder_of(3));
    ASSERT_EQ(distance(3), distance(5));
    ASSERT_LT(distance(5), distance(6));
    ASSERT_GT(weight(5), weight(6));
    ASSERT_GT(weight(5), weight(3));
    EXPECT_EQ(order(ship), 0);
    EXPECT_EQ(goto_of(0, ship), (std::pair<int, int>{45, 40}));
    EXPECT_EQ(args_of("GetCityPlunderGold"), (Args{{3}, {5}, {6}}));

    // With a goto it keeps its course and weighs nothing.
    EXPECT_EQ(order(ship), 0);
    EXPECT_TRUE(args_of("GetCityPlunderGold").empty());

    // Equal weights: the first city in slot order. City 6 becomes city 5's
    // twin as far from the ship, north of it.
    g_units[0][ship].gotoX() = 0xFF;
    g_cities[6].x() = 45;
    g_cities[6].y() = 0;
    g_cities[6].size() = 5;
    ASSERT_EQ(weight(6), weight(5));
    EXPECT_EQ(order(ship), 0);
    EXPECT_EQ(goto_of(0, ship), (std::pair<int, int>{45, 40}));

    // Nothing worth it: a poor city 50 or more squares away weighs
    // 50 / 51 = 0; the ship is disbanded, the unit aboard with it.
    g_units[0][ship].gotoX() = 0xFF;
    for (int16_t c : {int16_t{5}, int16_t{6}}) g_cities[c].status() = 0xFF;
    g_units[0][ship].y() = 3;
    g_cities[3].x() = 60;
    g_cities[3].y() = 47;
    ASSERT_EQ(weight(3), 0) << "distance " << distance(3);
    EXPECT_EQ(order(ship), kDone);
    EXPECT_TRUE(gone(ship));
}

TEST_F(BarbarianOrdersTest, EmptyShipsAndShipsWithoutCitiesAreDisbanded) {
    const int16_t empty = barbarian(kShip, 20, 20);
    EXPECT_EQ(order(empty), kDone);
    EXPECT_TRUE(gone(empty));
    EXPECT_TRUE(args_of("FindNearestCity").empty());

    // No city at all: nothing to land near, nothing to plunder.
    const int16_t ship = barbarian(kShip, 20, 20);
    barbarian(kBlades, 20, 20);
    EXPECT_EQ(order(ship), kDone);
    EXPECT_TRUE(gone(ship));
}

TEST_F(BarbarianOrdersTest, ALandUnitAttacksANeighbouringCityAtOnceButNotFromTheSea) {
    put_city(1, kOther, 46, 20);
    const int16_t u = barbarian(kBlades, 45, 20);
    EXPECT_EQ(order(u), 3);
    // The directions before it were weighed with a draw each.
    EXPECT_EQ(draws(), (std::vector<int32_t>{6, 6}));

    // A barbarian city next to it is no target: every direction is
    // weighed.
    g_cities[1].owner() = 0;
    call_c(kSite, SetTileOwner, int16_t{0}, int16_t{46}, int16_t{20});
    order(u);
    EXPECT_EQ(draws(), std::vector<int32_t>(8, 6));

    // Carried at sea next to a city: that direction is not taken.
    remove_all_units();
    g_cities[1].owner() = kOther;
    call_c(kSite, SetTileOwner, kOther, int16_t{46}, int16_t{20});
    put_city(2, kOther, 40, 20);
    const int16_t ship = barbarian(kShip, 39, 21);
    const int16_t carried = barbarian(kBlades, 39, 21);
    ASSERT_NE(ship, -1);
    const int16_t key = order(carried);
    EXPECT_NE(key, 2);
    // East and south-east are weighed (the city's square draws nothing).
    EXPECT_EQ(draws(), (std::vector<int32_t>{6, 6}));
    EXPECT_FALSE(gone(carried));
}

TEST_F(BarbarianOrdersTest, InACityAUnitAloneOrADefenderFortifies) {
    put_city(1, 0, 50, 20);
    struct Case {
        const char *what;
        std::vector<int> types;
        int16_t want;
    };
    const std::vector<Case> cases = {
        {"alone", {kBlades}, 'f'},
        {"a defender with company", {kSpear, kBlades}, 'f'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        std::vector<int16_t> slots;
        for (int t : c.types) slots.push_back(barbarian(t, 50, 20));
        EXPECT_EQ(order(slots[0]), c.want);
        EXPECT_TRUE(draws().empty());
    }
    // An attacker with company goes on to the direction choice.
    remove_all_units();
    const int16_t a = barbarian(kBlades, 50, 20);
    barbarian(kSpear, 50, 20);
    order(a);
    EXPECT_EQ(draws().size(), 8u);
}

TEST_F(BarbarianOrdersTest, AUnitFarFromCitiesIsDisbandedOnOneTurnInFour) {
    struct Case {
        const char *what;
        int x, y;  // the unit; the city at (50, 20)
        int16_t turn;
        bool disbanded;
    };
    const std::vector<Case> cases = {
        {"9 away on its turn", 59, 20, 4, true},
        {"9 away on another turn", 59, 20, 5, false},
        {"8 away on its turn", 58, 20, 4, false},
        {"on another body", 75, 5, 4, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        for (int s = 0; s < 128; ++s) g_cities[s].status() = 0xFF;
        put_city(1, kOther, 50, 20);
        if (c.x == 75) put_city(2, kOther, 75, 12);  // the nearest, on body 2
        g_gameTurn = c.turn;
        const int16_t u = barbarian(kBlades, c.x, c.y);
        ASSERT_EQ(u, 0);
        const int16_t key = order(u);
        EXPECT_EQ(gone(u), c.disbanded);
        if (c.disbanded) {
            EXPECT_EQ(key, kDone);
        }
    }
    // With no city at all every unit goes on its turn.
    remove_all_units();
    for (int s = 0; s < 128; ++s) g_cities[s].status() = 0xFF;
    g_gameTurn = 4;
    const int16_t u = barbarian(kBlades, 50, 20);
    EXPECT_EQ(order(u), kDone);
    EXPECT_TRUE(gone(u));
}

// The bearing: toward the nearest city when a human-controlled nation owns
// it on the unit's body and it is worth it (two cities or 100 gold); the
// unit's last direction is the first step toward it, and no goto stays.
TEST_F(BarbarianOrdersTest, ALandUnitLeansTowardAWorthyHumanCity) {
    struct Case {
        const char *what;
        int16_t owner, cities, gold;
        bool bearing;
    };
    const std::vector<Case> cases = {
        {"a human city of a nation of two cities", kHuman, 2, 0, true},
        {"a human city of a rich nation", kHuman, 1, 100, true},
        {"a poor human nation of one city", kHuman, 1, 99, false},
        {"another nation's city", kOther, 5, 500, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        put_city(1, c.owner, 50, 20);
        g_zanCityCount[c.owner] = c.cities;
        g_treasury[c.owner] = c.gold;
        g_gameTurn = 2;
        const int16_t u = barbarian(kBlades, 56, 26);
        g_units[0][u].lastDirection() = 0xFF;
        const int16_t key = order(u);
        EXPECT_EQ(args_of("GetGotoStepDirection").size(), c.bearing ? 1u : 0u);
        EXPECT_EQ(g_units[0][u].gotoX(), 0xFF);
        EXPECT_EQ(g_units[0][u].lastDirection(), key);
        EXPECT_GE(key, 1);
        EXPECT_LE(key, 8);
        // Toward the north-west, bearing (-1, -1): +2 for each component
        // and +6 for the step's own direction; with draws of at most 5
        // north-west always wins.
        if (c.bearing) {
            EXPECT_EQ(key, 8);
        }
        g_zanCityCount[c.owner] = 0;
        g_treasury[c.owner] = 0;
    }
}

TEST_F(BarbarianOrdersTest, TheDirectionChoiceWeighsUnitsAndSquares) {
    put_city(1, kOther, 70, 40);  // far: no bearing, within no attack
    g_gameTurn = 2;
    // A foreign unit north of the unit: + 99, an attack.
    const int16_t u = barbarian(kBlades, 50, 20);
    place(kOther, kSpear, 50, 19);
    EXPECT_EQ(order(u), 1);
    EXPECT_EQ(g_units[0][u].lastDirection(), 1);
    EXPECT_EQ(draws(), std::vector<int32_t>(8, 6));

    // A barbarian unit there instead: that square is dropped after its
    // draw, and a foreign leader gives no bonus.
    remove_all_units();
    const int16_t v = barbarian(kBlades, 50, 20);
    barbarian(kSpear, 50, 19);
    place(kOther, kLeader, 51, 20);
    const int16_t key = order(v);
    EXPECT_NE(key, 1);
    EXPECT_EQ(draws(), std::vector<int32_t>(8, 6));

    // By the sea only the land squares are weighed.
    remove_all_units();
    const int16_t w = barbarian(kBlades, 40, 20);
    const int16_t k = order(w);
    EXPECT_GE(k, 1);
    EXPECT_LE(k, 5);
    EXPECT_EQ(draws(), std::vector<int32_t>(5, 6));
}

TEST_F(BarbarianOrdersTest, ALeaderKeepsWithItsEscort) {
    put_city(1, kOther, 50, 20);
    g_gameTurn = 2;
    struct Case {
        const char *what;
        std::vector<int> stack;  // the leader first
        int x, y;
        int16_t want;  // -1: a direction 1..8
        bool disbanded;
    };
    const std::vector<Case> cases = {
        {"with an escort", {kLeader, kBlades}, 52, 20, kDone, false},
        {"with another leader only", {kLeader, kLeader}, 54, 20, -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        std::vector<int16_t> slots;
        for (int t : c.stack) slots.push_back(barbarian(t, c.x, c.y));
        const int16_t key = order(slots[0]);
        if (c.want == -1) {
            EXPECT_GE(key, 1);
            EXPECT_LE(key, 8);
        } else {
            EXPECT_EQ(key, c.want);
        }
        EXPECT_EQ(gone(slots[0]), c.disbanded);
    }
}

TEST_F(BarbarianOrdersTest, ALeaderAtSeaIsDisbandedNearACity) {
    g_gameTurn = 2;
    put_city(1, kOther, 50, 20);
    // Eleven squares from the city it looks for land: three land squares
    // east of it, a draw of 4 each.
    const int16_t far = barbarian(kLeader, 39, 20);
    const int16_t key = order(far);
    EXPECT_GE(key, 2);
    EXPECT_LE(key, 4);
    EXPECT_EQ(draws(), std::vector<int32_t>(3, 4));
    EXPECT_FALSE(gone(far));
    // Two squares from a city it is disbanded.
    put_city(2, kOther, 41, 20);
    EXPECT_EQ(order(far), kDone);
    EXPECT_TRUE(gone(far));
}

TEST_F(BarbarianOrdersTest, ALeaderOnLandJoinsAUnitNearbyOrWandersNearACity) {
    put_city(1, kOther, 50, 20);
    g_gameTurn = 2;  // it wanders within (2 AND 7) + 4 = 6 squares
    // A unit 3 squares away: the leader heads for it.
    const int16_t leader = barbarian(kLeader, 54, 20);
    barbarian(kBlades, 57, 20);
    EXPECT_EQ(order(leader), 0);
    EXPECT_EQ(goto_of(0, leader), (std::pair<int, int>{57, 20}));

    // Another leader there is not joined; 4 from the city it wanders, with
    // a draw of 4 for every land square around.
    remove_all_units();
    const int16_t l2 = barbarian(kLeader, 54, 20);
    barbarian(kLeader, 56, 20);
    const int16_t key = order(l2);
    EXPECT_GE(key, 1);
    EXPECT_LE(key, 8);
    EXPECT_EQ(draws(), std::vector<int32_t>(8, 4));
    EXPECT_FALSE(gone(l2));

    // 6 from the city it is disbanded.
    remove_all_units();
    const int16_t l3 = barbarian(kLeader, 56, 20);
    EXPECT_EQ(order(l3), kDone);
    EXPECT_TRUE(gone(l3));
}

}  // namespace barbarian_orders_test_cpp
