// The order a computer unit gives the unit loop: the barbarians handed on,
// air units, nuclear units, diplomats, city sites, defenders in cities and
// the land unit's choice of direction.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"
#include "tests/game/ai/orders_kit.h"

namespace unit_orders_test_cpp {

using namespace gv;

// Unit type numbers, given to place() and also used as the second index of g_activeUnits.
constexpr int kSettlers = 0;
constexpr int kLevy = 1;
constexpr int kSpear = 2;
constexpr int kBlades = 3;
constexpr int kFighter = 14;
constexpr int kBomber = 15;
constexpr int kNuclear = 25;
constexpr int kDiplomat = 26;
constexpr uint32_t kPalace = 0x01;

// Base of the nuclear and defender fixtures below, which add their own setup to it.
class UnitOrdersTest : public OrdersTest {};

// Nation 0 takes another path: its order comes from BarbarianUnitAI, and neither goals nor
// objectives of the computer players may be touched on the way.
TEST_F(UnitOrdersTest, TheBarbariansAreHandedToTheirOwnOrders) {
    const int16_t u = place(0, kBlades, 30, 20);
    if (game_is_standin("BarbarianUnitAI"))
        add_double("BarbarianUnitAI", [](const uint32_t *, int) { return uint32_t{'f'}; });
    const int16_t key = order(u, 0);
    ASSERT_FALSE(calls_of({"BarbarianUnitAI"}).empty());
    EXPECT_EQ(calls_of({"BarbarianUnitAI"}).front(),
              (GameCall{"BarbarianUnitAI", {0, static_cast<uint32_t>(u)}}));
    if (game_is_standin("BarbarianUnitAI")) {
        EXPECT_EQ(key, 'f');
    }
    EXPECT_TRUE(calls_of({"RemoveAiStrategicGoalsNear", "AddAiObjective"}).empty());
}

// A bomber is judged by its range counter and a fighter by its moves left. The fighter has range 0
// in both of its cases, yet one of them stays out.
TEST_F(UnitOrdersTest, AirUnitsShortOfRangeOrMovesGoHome) {
    const int16_t moves = unit_value(kFighter, UnitField::kMoves);
    // Half the moves, counted in thirds of a move. The division comes first: 10 moves give 5 * 3 =
    // 15, and 9 would give 4 * 3 = 12.
    const int16_t limit = static_cast<int16_t>(moves / 2 * 3);
    struct Case {
        int type;
        int range;
        int movesLeft;
        bool home;
    };
    const Case cases[] = {
        {kBomber, 0, 20, true},
        {kBomber, 1, 20, false},
        {kFighter, 0, limit, true},
        {kFighter, 0, limit + 1, false},
    };
    for (const Case &c : cases) {
        remove_all_units();
        const int16_t u = place(kAi, c.type, 30, 20);
        g_units[kAi][u].rangeOrWork() = static_cast<uint8_t>(c.range);
        g_units[kAi][u].movesLeft() = static_cast<int8_t>(c.movesLeft);
        // Compares just whether the key is 'h'; what a unit does when it stays out is left open.
        EXPECT_EQ(order(u) == 'h', c.home)
            << "type " << c.type << ", range " << c.range << ", moves left " << c.movesLeft;
    }
}

// One fighter goes through four situations in turn, so the steps depend on each other: cities, the
// bomber's place and the seen mark carry over, and the goto has to be cleared between them.
TEST_F(UnitOrdersTest, AFighterGoesAfterTheNearestBomberItHasSeenOrToACityNearIt) {
    const int16_t f = place(kAi, kFighter, 25, 20);
    // Thirty thirds are ten whole moves, enough for the five columns to the bomber.
    g_units[kAi][f].movesLeft() = 30;
    const int16_t b = place(kHuman, kBomber, 30, 20);
    // Unseen: no goto.
    order(f);
    EXPECT_EQ(goto_of(f).first, 0xFF);
    // Seen and within its moves: after the bomber.
    g_units[kHuman][b].seenBy() = static_cast<uint8_t>(1 << kAi);
    EXPECT_EQ(order(f), 0);
    EXPECT_EQ(goto_of(f), std::make_pair(30, 20));
    // Beyond its moves: the own city within reach nearest to the bomber.
    g_units[kAi][f].gotoX() = 0xFF;
    // Now 20 columns away, twice the fighter's reach. Of the own cities, column 33 is 8 from the
    // fighter and 12 from the bomber, column 20 is 5 and 25, and column 44 is 19 and 1, so 33
    // wins.
    g_units[kHuman][b].x() = 45;
    put_city(0, kAi, 20, 20);
    put_city(1, kAi, 33, 20);
    put_city(2, kAi, 44, 20);  // nearest to the bomber, out of reach
    put_city(3, kOther, 40, 20);
    EXPECT_EQ(order(f), 0);
    EXPECT_EQ(goto_of(f), std::make_pair(33, 20));
    // No own city within reach: nothing more this turn.
    g_units[kAi][f].gotoX() = 0xFF;
    g_units[kAi][f].gotoX() = 0xFF;
    // From column 5 the cities at 33 and 44 are 28 and 39 columns off, far beyond ten moves, and
    // the one at column 20 is freed next.
    g_units[kAi][f].x() = 5;
    g_cities[0].status() = 0xFF;
    EXPECT_EQ(order(f), ' ');
}

// Sets up the conditions for a strike: the other nation has twice the military power, there is no
// peace with it, and two nuclear units are counted. A test then breaks a single condition to see
// the strike called off.
class NuclearOrdersTest : public UnitOrdersTest {
  protected:
    void SetUp() override {
        UnitOrdersTest::SetUp();
        g_zanMilitaryPower[kAi] = 10;
        g_zanMilitaryPower[kOther] = 20;
        g_diplomacyStatus[kAi][kOther] = 0x81;  // contact and threat, no peace
        g_activeUnits[kAi][kNuclear] = 2;
    }
};

// Size 20 with a reserve of 2 strikes; size 18 or a reserve of 1 does not. The strike moves the
// unit at once, from (35, 22) to the square north of the target, and the returned key is the last
// step south onto the city.
TEST_F(NuclearOrdersTest, ATargetWorthTenGetsTheUnitBesideItPointingAtIt) {
    struct Case {
        int size;
        int reserve;
        bool strike;
    };
    const Case cases[] = {{20, 2, true}, {18, 2, false}, {20, 1, false}};
    for (const Case &c : cases) {
        remove_all_units();
        // Frees all 128 city slots, so that the two cities placed next are the whole choice.
        for (int s = 0; s < 128; ++s) g_cities[s].status() = 0xFF;
        put_city(5, kOther, 40, 20, c.size);
        put_city(6, kAi, 30, 20);
        const int16_t u = place(kAi, kNuclear, 35, 22);
        // Written after place(), so the count is the case's own whatever placing a unit does to
        // it.
        g_activeUnits[kAi][kNuclear] = static_cast<int16_t>(c.reserve);
        const int16_t key = order(u);
        if (c.strike) {
            EXPECT_EQ(key, direction(0, 1)) << "placed north of the target";
            EXPECT_EQ(g_units[kAi][u].x(), 40);
            EXPECT_EQ(g_units[kAi][u].y(), 19);
            EXPECT_EQ(goto_of(u), std::make_pair(40, 20));
            // The unit was moved without a normal step, so the map must follow: the new square
            // carries the 0x08 bit with the nation's number, and the old one loses that bit.
            EXPECT_EQ(occupancy(40, 19), 0x08 | kAi);
            EXPECT_EQ(occupancy(35, 22) & 0x08, 0);
        } else {
            EXPECT_EQ(key, ' ') << "size " << c.size << ", reserve " << c.reserve;
            EXPECT_EQ(g_units[kAi][u].x(), 35);
        }
    }
}

// The same strike against the human also overwrites the contact turn. The 7 set beforehand makes
// the change to -2 visible.
TEST_F(NuclearOrdersTest, AHumanTargetMarksTheContactTurn) {
    g_diplomacyStatus[kAi][kHuman] = 0x81;
    g_zanMilitaryPower[kHuman] = 20;
    put_city(5, kHuman, 40, 20, 20);
    put_city(6, kAi, 30, 20);
    g_zanContactTurn[kAi] = 7;
    const int16_t u = place(kAi, kNuclear, 35, 22);
    EXPECT_EQ(order(u), direction(0, 1));
    EXPECT_EQ(g_zanContactTurn[kAi], -2);
}

// The target stands in column 0, so its western neighbour is column 79. With six neighbours held,
// the unit has to take that one, and its key is then the step east across the edge.
TEST_F(NuclearOrdersTest, BesideACityAtTheEdgeTheUnitIsPlacedAcrossTheWrappingColumns) {
    put_city(5, kOther, 0, 20, 20);
    put_city(6, kAi, 75, 20);
    // North to south-west are held by the target's nation.
    for (int d = 1; d <= 6; ++d) place(kOther, kBlades, (80 + g_dirDX[d]) % 80, 20 + g_dirDY[d]);
    // Column 159 of the sheet comes just before the layer starting at 160, so a column of -1 that
    // is not wrapped would end up here. The 12 must survive.
    set_site(79, 20, 12);
    const int16_t u = place(kAi, kNuclear, 70, 22);
    EXPECT_EQ(order(u), direction(1, 0));
    EXPECT_EQ(g_units[kAi][u].x(), 79);
    EXPECT_EQ(g_units[kAi][u].y(), 20);
    EXPECT_EQ(layer(80 + 79, 20), 12) << "the site layer is not taken for a square";
}

// What happens depends on who owns the nearest city. A goto already set is kept ahead of that
// question, and with no city at all the diplomat waits and is not deleted.
TEST_F(UnitOrdersTest, ADiplomatGoesToAForeignCityAndIsDisbandedNearAnOwnOne) {
    struct Case {
        int owner;  // of the nearest city; -1 none
        bool has_goto;
        int16_t key;
        bool sent;
        bool deleted;
    };
    const Case cases[] = {
        {kOther, true, 0, false, false},
        {kOther, false, 0, true, false},
        {kAi, false, ' ', false, true},
        {-1, false, ' ', false, false},
    };
    for (const Case &c : cases) {
        remove_all_units();
        // City slot 0 is left over from the case before; freeing it makes the case without a city
        // real.
        g_cities[0].status() = 0xFF;
        if (c.owner >= 0) put_city(0, c.owner, 34, 20);
        const int16_t u = place(kAi, kDiplomat, 30, 20);
        if (c.has_goto) {
            g_units[kAi][u].gotoX() = 10;
            g_units[kAi][u].gotoY() = 10;
        }
        EXPECT_EQ(order(u), c.key) << "owner " << c.owner;
        if (c.sent) {
            EXPECT_EQ(goto_of(u), std::make_pair(34, 20));
        }
        // A deleted unit is recognised by the type 0xFF in its slot.
        EXPECT_EQ(g_units[kAi][u].type() == 0xFF, c.deleted) << "owner " << c.owner;
    }
}

// The first case founds on a site of 12, and most others change one condition to see the choice
// turn: a better square east, a near city, a poor site, a foreign unit close by. A unit that is no
// settler does not found but records the site as a goal.
TEST_F(UnitOrdersTest, SettlersFoundOnGoodSitesOrStepTowardABetterOneAndOthersRecordThem) {
    struct Case {
        const char *what;
        int type;
        uint8_t here;
        uint8_t east;
        int city_at;  // column of an own city on row 20, or -1
        bool zoc;
        int turn;
        int earth;
        int16_t key;  // -1: not a site decision
        bool goal;    // a site goal recorded
    };
    const Case cases[] = {
        {"a good site", kSettlers, 12, 0, -1, false, 5, 0, 'b', false},
        {"a better one beside", kSettlers, 12, 14, -1, false, 5, 0, 3, false},
        {"too near a city", kSettlers, 12, 0, 28, false, 5, 0, -1, false},
        {"a poor site", kSettlers, 7, 0, -1, false, 5, 0, -1, false},
        {"in a zone of control", kSettlers, 12, 0, -1, true, 5, 0, -1, false},
        {"the first turn on the Earth", kSettlers, 1, 0, -1, false, 0, 1, 'b', false},
        {"an attacker on a good site", kBlades, 12, 0, -1, false, 5, 0, -1, true},
    };
    // No hut around: the squares are marked as visited.
    for (int x = 29; x <= 31; ++x)
        for (int y = 19; y <= 21; ++y) set_seen(x, y, 0x01);
    for (const Case &c : cases) {
        remove_all_units();
        g_cities[0].status() = 0xFF;
        // The case with a city at column 28 may leave marks on that square, so they are wiped
        // before the next case.
        set_improvements(28, 20, 0);
        set_site(30, 20, c.here);
        set_site(31, 20, c.east);
        if (c.city_at >= 0) put_city(0, kAi, c.city_at, 20, 12);
        g_gameTurn = static_cast<int16_t>(c.turn);
        g_playOnEarth = static_cast<int16_t>(c.earth);
        // Stands diagonally beside the settler's square, which puts that square in its zone of
        // control.
        if (c.zoc) place(kOther, kBlades, 29, 21);
        const int16_t u = place(kAi, c.type, 30, 20);
        const int16_t key = order(u);
        // A key of -1 makes a weaker check: founding is ruled out, and any other order is
        // accepted.
        if (c.key >= 0) {
            EXPECT_EQ(key, c.key) << c.what;
        } else {
            EXPECT_NE(key, 'b') << c.what;
        }
        const std::vector<GameCall> goals = calls_of({"AddAiStrategicGoal"});
        if (c.goal) {
            EXPECT_EQ(goals, (std::vector<GameCall>{{"AddAiStrategicGoal", {kAi, 30, 20, 0, 2}}}))
                << c.what;
        } else {
            EXPECT_TRUE(goals.empty()) << c.what;
        }
        const std::vector<GameCall> removed = calls_of({"RemoveAiStrategicGoalsNear"});
        // Settlers clear the goals near them even in the cases where they do not found, so the
        // removal is expected as the first such call throughout.
        if (c.type == kSettlers) {
            ASSERT_FALSE(removed.empty()) << c.what;
            EXPECT_EQ(removed.front(),
                      (GameCall{"RemoveAiStrategicGoalsNear", {kAi, 0, 30, 20, 0}}));
        } else {
            EXPECT_TRUE(removed.empty()) << c.what;
        }
    }
}

// Below row 49 lies the copy of the site layer, whose row 50 holds row 0's
// sites: a settler in the last row takes no site from there.
TEST_F(UnitOrdersTest, ASettlerInTheLastRowSeesNoSiteBelowTheMap) {
    set_site(30, 49, 9);
    // Bait: 14 beats the 9 under the settler. Row 50 of the site columns is row 0 of the copy, so
    // looking one row too far down would find it.
    for (int x = 29; x <= 31; ++x) set_site_copy(x, 0, 14);
    const int16_t u = place(kAi, kSettlers, 30, 49);
    EXPECT_EQ(order(u), 'b');
    // A better site inside the map is still taken.
    set_site(31, 48, 12);
    EXPECT_EQ(order(u), direction(1, -1));
}

TEST_F(UnitOrdersTest, AUnitOtherThanASettlerStepsOntoAHutBesideAGoodSite) {
    // Find a square with a hut by the map's own test, and stand beside it.
    int hx = -1, hy = -1;
    // Both loops end at the first hut. The margins keep the square west of it, where the units
    // will stand, well inside the map.
    for (int x = 10; x < 70 && hx < 0; ++x)
        for (int y = 5; y < 45 && hx < 0; ++y)
            if (call_c(kSite, HasHut, int16_t{0}, static_cast<int16_t>(x),
                       static_cast<int16_t>(y)) != 0) {
                hx = x;
                hy = y;
            }
    ASSERT_GE(hx, 0);
    // A site of 9 is good enough to found on, so the attacker passes over a good site for the hut
    // while the settler on the same square does not.
    set_site(hx - 1, hy, 9);
    const int16_t u = place(kAi, kBlades, hx - 1, hy);
    EXPECT_EQ(order(u), direction(1, 0));
    // The attacker must go first, or the settler would share the square with it.
    remove_all_units();
    const int16_t s = place(kAi, kSettlers, hx - 1, hy);
    EXPECT_EQ(order(s), 'b') << "a settler founds instead";
}

// Puts an own city of size 8 in slot 0; the tests change its size, buildings or policy from there.
class DefenderOrdersTest : public UnitOrdersTest {
  protected:
    void SetUp() override {
        UnitOrdersTest::SetUp();
        put_city(0, kAi, 30, 20, 8);
    }
};

// The unit fortifies in all cases; what varies is whether the city asks for another defender. A
// settler as second unit does not count as one, and a unit alone in the city asks for nothing.
TEST_F(DefenderOrdersTest, ADefenderFortifiesWhileTheCityNeedsIt) {
    struct Case {
        const char *what;
        int other;  // the second unit's type, -1 none
        uint32_t improvements;
        int policy;
        bool objective;
    };
    // Size 8 with no foreign unit beside: divisor 5 (policy 0) or 3 (palace),
    // need 2 or 3.
    const Case cases[] = {
        {"alone", -1, 0, 0, false},
        {"two defenders, two needed", kSpear, 0, 0, false},
        {"one defender, two needed", kSettlers, 0, 0, true},
        {"two defenders, a palace, three needed", kSpear, kPalace, 0, true},
        {"two defenders, policy 2, two needed", kSpear, 0, 2, true},
    };
    for (const Case &c : cases) {
        remove_all_units();
        g_cities[0].improvements() = c.improvements;
        // The policy is kept by nation and body, so it has to be set for the body on which the
        // city stands.
        g_aiContinentPolicy[kAi][kLandBody] = static_cast<int16_t>(c.policy);
        const int16_t u = place(kAi, kLevy, 30, 20);
        if (c.other >= 0) place(kAi, c.other, 30, 20);
        EXPECT_EQ(order(u), 'f') << c.what;
        const std::vector<GameCall> asked = calls_of({"AddAiObjective"});
        if (c.objective) {
            EXPECT_EQ(asked, (std::vector<GameCall>{{"AddAiObjective", {kAi, 30, 20, 2, 2}}}))
                << c.what;
        } else {
            EXPECT_TRUE(asked.empty()) << c.what;
        }
        EXPECT_EQ(g_units[kAi][u].type(), kLevy) << "the type is given back";
    }
}

// Four units stand where one is needed. The surplus one does not fortify anew, but its flag 0x08
// is cleared just on turns where turn plus unit number is a multiple of 8, which spreads the
// departures over the turns.
TEST_F(DefenderOrdersTest, ADefenderBeyondTheNeedLeavesItsOrdersOnSomeTurns) {
    g_cities[0].size() = 1;  // need 1
    const int16_t u = place(kAi, kLevy, 30, 20, 0x08);
    place_stack(kAi, {kSpear, kSpear, kSpear}, 30, 20);
    // A turn where (turn + unit) AND 7 is not 0: the orders stay.
    g_gameTurn = static_cast<int16_t>(9 - u);
    EXPECT_NE(order(u), 'f');
    EXPECT_EQ(g_units[kAi][u].flags(), 0x08);
    g_gameTurn = static_cast<int16_t>(8 - u);
    EXPECT_NE(order(u), 'f');
    EXPECT_EQ(g_units[kAi][u].flags(), 0x00);
}

// An attacker in a city is no defender: it holds its place with ' ' and the city asks with a last
// argument of 4, where the defender tests expect 2.
TEST_F(UnitOrdersTest, AUnitInACityAsksForADefenderAndStays) {
    put_city(0, kAi, 30, 20, 4);
    const int16_t u = place(kAi, kBlades, 30, 20);
    place(kAi, kSettlers, 32, 20);
    EXPECT_EQ(order(u), ' ');
    EXPECT_EQ(calls_of({"AddAiObjective"}),
              (std::vector<GameCall>{{"AddAiObjective", {kAi, 30, 20, 2, 4}}}));
}

// Irrigation (0x02) or the bit 0x04 is worth pillaging, a road alone (0x08) is not. Peace or a
// unit with two moves also rules it out.
TEST_F(UnitOrdersTest, ASlowUnitPillagesWorkedLandNearAHumanCityAtWar) {
    put_city(0, kHuman, 30, 20, 4);
    struct Case {
        int type;
        uint8_t improvements;
        bool peace;
        bool pillage;
    };
    const Case cases[] = {
        {kBlades, 0x02, false, true}, {kBlades, 0x04, false, true}, {kBlades, 0x08, false, false},
        {kBlades, 0x02, true, false}, {6, 0x02, false, false},  // riders: two moves
    };
    for (const Case &c : cases) {
        remove_all_units();
        // Written in the direction from the human to the computer, with 0x03 as contact with peace
        // and 0x01 as contact without it.
        g_diplomacyStatus[kHuman][kAi] = c.peace ? 0x03 : 0x01;
        set_improvements(32, 20, c.improvements);
        const int16_t u = place(kAi, c.type, 32, 20);
        EXPECT_EQ(order(u) == 'P', c.pillage)
            << "type " << c.type << ", improvements " << int{c.improvements};
    }
}

// The chosen direction is both returned and stored in the unit, where a later order can read it.
TEST_F(UnitOrdersTest, ALandUnitTakesTheDirectionOfAnEmptyForeignCity) {
    put_city(0, kOther, 31, 20, 3);
    const int16_t u = place(kAi, kBlades, 30, 20);
    g_units[kAi][u].movesLeft() = 3;
    EXPECT_EQ(order(u), direction(1, 0));
    EXPECT_EQ(g_units[kAi][u].lastDirection(), direction(1, 0));
    // One base draw per considered direction; no other draw.
    EXPECT_EQ(draws(), std::vector<int32_t>(8, 3));
}

TEST_F(UnitOrdersTest, AUnitThatCanMoveNowhereChoosesNoDirection) {
    // An island of one square: every neighbour ocean.
    fill_ocean(29, 19, 31, 21);
    fill_terrain(30, 20, 30, 20, 0);
    set_body(30, 20, kLandBody);
    const int16_t u = place(kAi, kBlades, 30, 20);
    EXPECT_EQ(order(u), 0);
    EXPECT_EQ(g_units[kAi][u].lastDirection(), 0);
    // No neighbour gets as far as being scored, so not even the base draw is made.
    EXPECT_TRUE(draws().empty());
}

// A unit with a goto returns 0 without any draw, so the choice of direction was never started. The
// second part places a defender two squares from its city, with the first unit two rows away and
// so not beside it.
TEST_F(UnitOrdersTest, AUnitWithAGotoFollowsItAndADefenderOnGuardFortifies) {
    const int16_t u = place(kAi, kBlades, 30, 20);
    g_units[kAi][u].gotoX() = 40;
    g_units[kAi][u].gotoY() = 20;
    EXPECT_EQ(order(u), 0);
    EXPECT_TRUE(draws().empty());
    // A defender near its own city, with no unit of its nation beside it.
    put_city(0, kAi, 32, 20, 3);
    place(kAi, kSettlers, 40, 40);
    const int16_t d = place(kAi, kSpear, 30, 22);
    EXPECT_EQ(order(d), 'f');
}

// The links run from the first diplomat to the second, the third and back to the second. A walk
// that waits to meet the first one again would never end, so reaching the expectation at all is
// part of the test.
TEST_F(UnitOrdersTest, ABrokenRingOfDiplomatsBesideTheUnitEndsTheLookPastThem) {
    const std::vector<int16_t> envoys =
        place_stack(kOther, {kDiplomat, kDiplomat, kDiplomat}, 31, 20);
    g_units[kOther][envoys[0]].nextInStack() = static_cast<uint8_t>(envoys[1]);
    g_units[kOther][envoys[1]].nextInStack() = static_cast<uint8_t>(envoys[2]);
    g_units[kOther][envoys[2]].nextInStack() = static_cast<uint8_t>(envoys[1]);
    g_diplomacyStatus[kAi][kOther] = 0x03;  // at peace: the square is passed over
    const int16_t u = place(kAi, kBlades, 30, 20);
    EXPECT_NE(order(u), direction(1, 0));
}

// Moves are counted in thirds: 3 is one whole move and attacks, while 2 gives neither a direction
// nor a stored one.
TEST_F(UnitOrdersTest, AnAttackNeedsAWholeMoveLeft) {
    constexpr int kTanks = 13;
    g_diplomacyStatus[kAi][kOther] = 0x01;  // at war
    place(kOther, kSettlers, 31, 20);
    struct Case {
        int movesLeft;
        int16_t key;
    };
    for (const Case c : {Case{3, 3}, Case{2, 0}}) {
        const int16_t u = place(kAi, kTanks, 30, 20);
        g_units[kAi][u].movesLeft() = static_cast<int8_t>(c.movesLeft);
        EXPECT_EQ(order(u), c.key == 3 ? direction(1, 0) : 0) << "moves left " << c.movesLeft;
        EXPECT_EQ(g_units[kAi][u].lastDirection(), c.key == 3 ? direction(1, 0) : 0);
        // Takes away the computer's unit alone, by hand, since remove_all_units() would also
        // remove the target. The square's entry in the layer starting at 160 is cleared with it,
        // so the next pass begins on an empty square.
        g_units[kAi][u].type() = 0xFF;
        set_layer(160 + 30, 20, 0);
    }
}

}  // namespace unit_orders_test_cpp
