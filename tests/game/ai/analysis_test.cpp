// The computer's analysis of a nation on a prepared world: its counts and
// strength per body, the presence map and regions, the city objectives, the
// policy for each body, the government, the disbanding of useless units and
// the sending of idle units to objectives.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "tests/game/ai/strategy_kit.h"

namespace analysis_test_cpp {

using namespace gv;

constexpr int16_t kN = 3;      // the nation analysed, a computer's
constexpr int16_t kOther = 5;  // another computer nation
constexpr int16_t kThird = 6;
using Plans = std::vector<PlanEntry>;
using Args = std::vector<std::vector<int16_t>>;

// Body 1: the western land (columns 0..29, rows 5..44); water body 1, the
// sea between (columns 30..49); body 2, the eastern land (columns 50..79,
// rows 5..44); the polar rows and the rest belong to body 15.
class AnalysisTest : public StrategyTest {
  protected:
    void SetUp() override {
        StrategyTest::SetUp();
        land_body(0, 0, 79, 49, 15, 1, 1);
        land_body(0, 5, 29, 44, 1, 1200, 40);
        sea_body(30, 0, 49, 49, 1);
        land_body(50, 5, 79, 44, 2, 900, 30);
        g_gameTurn = 2;
        // Bodies without anything keep the policy they get anyway (1), so
        // that only the bodies a test looks at change.
        for (int16_t n = 0; n < 8; ++n)
            for (int16_t b = 1; b <= 14; ++b) g_aiContinentPolicy[n][b] = 1;
        forget_calls();
    }
    void run(int16_t n = kN) {
        forget_calls();
        call_c(kSite, AIAnalyzeZanStrategy, n);
    }
    // A unit record written in place (no stack, no square bits): for the
    // counts that only read records.
    static void raw_unit(int16_t n, int16_t u, int16_t type, int16_t x, int16_t y) {
        const UnitRecord r = g_units[n][u];
        r.type() = static_cast<uint8_t>(type);
        r.x() = static_cast<uint8_t>(x);
        r.y() = static_cast<uint8_t>(y);
        r.flags() = 0;
        r.gotoX() = 0xFF;
        r.nextInStack() = 0xFF;
    }
    // A settler far away on the polar land: the nation is never taken for
    // destroyed (a nation without settlers and cities is replaced).
    void keep_alive(int16_t n = kN) { place(n, 0, 2, 47); }
    static int16_t attack(int t) { return unit_value(t, UnitField::kAttack); }
    static int16_t defence(int t) { return unit_value(t, UnitField::kDefence); }
    static int16_t role(int t) { return unit_value(t, UnitField::kRole); }
};

TEST_F(AnalysisTest, TheNationsUnitsAndCitiesAreCountedPerBody) {
    const int settlers = 0, spear = 2, blades = 3, levy = 1, riders = 6, nuclear = 25;
    const int boat = first_type([](int t) {
        return unit_value(t, UnitField::kDomain) == 2 && unit_value(t, UnitField::kCapacity) > 0;
    });
    ASSERT_GE(boat, 0);
    // Counts left from an earlier turn are replaced.
    g_zanMilitaryPower[kN] = 500;
    g_zanDefensePerContinent[kN][7] = 9;
    g_aiRegionPresence[19][12] = 0x40;
    g_unitsInProduction[kN][20] = 4;
    place(kN, settlers, 10, 10);
    place(kN, spear, 10, 10);
    const int16_t watched = place(kN, blades, 12, 12, 0x10);
    const int16_t nuke = place(kN, nuclear, 14, 14);
    const int16_t ship = place(kN, boat, 35, 10);
    const int16_t carried = place(kN, levy, 35, 10);
    place(kN, riders, 60, 20);
    // A foreign unit next to the blades; the busy mark of the others is
    // cleared.
    place(kOther, spear, 13, 12);
    g_units[kN][ship].flags() = 0x10;
    put_city(5, kN, 8, 20, 6);
    g_cities[5].production() = static_cast<int8_t>(spear);
    g_cities[5].storedUnits()[0] = static_cast<uint8_t>(0x40 | blades);
    put_city(9, kN, 60, 30, 3);
    g_cities[9].production() = -5;
    // A stored byte beyond the unit table counts nowhere.
    g_cities[9].storedUnits()[1] = 0x3E;
    put_city(11, kOther, 70, 40, 9);
    // The policies for both bodies change: the cities choose their
    // production again, and keep it.
    chosen_production = {{5, static_cast<int16_t>(spear)}, {9, -5}};

    run();

    EXPECT_EQ(g_zanSettlersCount[kN], 1);
    EXPECT_EQ(g_zanUnitCount[kN], 5) << "the nuclear unit counts nowhere";
    const int power = attack(settlers) + defence(settlers) + attack(spear) + defence(spear) +
                      attack(blades) + defence(blades) + attack(boat) + defence(boat) +
                      attack(levy) + defence(levy) + attack(riders) + defence(riders) +
                      attack(blades) + defence(blades);
    EXPECT_EQ(g_zanMilitaryPower[kN], power);
    EXPECT_EQ(g_zanDefensePerContinent[kN][1],
              defence(settlers) + defence(spear) + 2 * defence(blades));
    EXPECT_EQ(g_zanAttackPerContinent[kN][1],
              attack(settlers) + attack(spear) + 2 * attack(blades));
    EXPECT_EQ(g_zanDefensePerContinent[kN][2], defence(riders));
    EXPECT_EQ(g_zanAttackPerContinent[kN][2], attack(riders));
    EXPECT_EQ(g_zanDefensePerContinent[kN][7], 0);
    EXPECT_EQ(g_zanCitiesPerContinent[kN][1], 1);
    EXPECT_EQ(g_zanCitiesPerContinent[kN][2], 1);
    EXPECT_EQ(g_zanCityCount[kN], 2);
    EXPECT_EQ(g_zanTotalCitySize[kN], 9);
    // The counts of units in production follow the cities' productions after
    // the choice: the stale count is gone and the reselection kept them in
    // step; the choice's double gives each city back what it had.
    if (production_doubled()) {
        EXPECT_EQ(g_cities[5].production(), spear);
        EXPECT_EQ(g_cities[9].production(), -5);
    }
    for (int t = 0; t < 28; ++t) {
        int producing = 0;
        for (const int c : {5, 9}) producing += g_cities[c].production() == t;
        EXPECT_EQ(g_unitsInProduction[kN][t], producing) << t;
    }

    // The presence map: bit 0 a city, bit r + 1 a unit of role r.
    auto bit = [](int t) { return 2 << role(t); };
    std::vector<uint8_t> want(260, 0);
    auto at = [&](int x, int y) -> uint8_t & {
        return want[static_cast<size_t>(x / 4 * 13 + y / 4)];
    };
    at(10, 10) |= static_cast<uint8_t>(bit(settlers) | bit(spear));
    at(12, 12) |= static_cast<uint8_t>(bit(blades));
    at(35, 10) |= static_cast<uint8_t>(bit(boat) | bit(levy));
    at(60, 20) |= static_cast<uint8_t>(bit(riders));
    at(8, 20) |= 1;
    at(60, 30) |= 1;
    std::vector<uint8_t> got;
    for (int cx = 0; cx < 20; ++cx)
        for (int cy = 0; cy < 13; ++cy) got.push_back(g_aiRegionPresence[cx][cy]);
    EXPECT_EQ(got, want);
    EXPECT_EQ(g_zanRegionCount[kN], 6);

    // Busy: next to a foreign unit, a land unit at sea; not the ship.
    EXPECT_EQ(g_units[kN][watched].flags() & 0x10, 0x10);
    EXPECT_EQ(g_units[kN][carried].flags() & 0x10, 0x10);
    EXPECT_EQ(g_units[kN][ship].flags() & 0x10, 0);
    EXPECT_EQ(g_units[kN][nuke].flags(), 0);
}

TEST_F(AnalysisTest, TheLoadOfAnObjectiveIsAnEighthOfTheUnitsBetweenThreeAndNinetyNine) {
    struct Case {
        int16_t units;
        int16_t eighth;
    };
    const Case cases[] = {{0, 0}, {20, 2}, {31, 3}, {127, 15}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.units);
        remove_all_units();
        for (int16_t u = 0; u < c.units; ++u) raw_unit(kN, u, 2, 10, 10);
        // Settlers are not counted.
        raw_unit(kN, 127, 0, 11, 11);
        run();
        EXPECT_EQ(g_zanUnitCount[kN], c.units);
        // The load's clamp (other callees clamp other values).
        std::vector<std::vector<int16_t>> clamps;
        for (const std::vector<int16_t> &a : args_of("ClampInt"))
            if (a[1] == 3 && a[2] == 99) clamps.push_back(a);
        EXPECT_EQ(clamps, (std::vector<std::vector<int16_t>>{{c.eighth, 3, 99}}));
    }
}

TEST_F(AnalysisTest, CitiesGiveAttackAndHoldObjectives) {
    struct Case {
        const char *what;
        int16_t owner, slot, turn, level;
        uint16_t status;  // the analysed nation's diplomacy word toward the owner
        uint32_t improvements;
        bool seen, occupied;
        Plans want;
    };
    const int16_t human = kHuman;
    const std::vector<Case> cases = {
        {"a foreign city", kOther, 3, 2, 0, 0, 0, false, true, {{20, 20, 1, 5}}},
        {"its walls", kOther, 3, 2, 0, 0, 0x80, false, true, {{20, 20, 1, 3}}},
        {"a turn in four without", kOther, 2, 2, 0, 0, 0, false, true, {}},
        {"at peace", kOther, 3, 2, 0, 0x03, 0, false, true, {}},
        {"a peace being cancelled", kOther, 3, 2, 0, 0x103, 0, false, true, {{20, 20, 1, 5}}},
        {"at war", kOther, 3, 2, 0, 0x01, 0, false, true, {{20, 20, 1, 5}}},
        {"the barbarians'", 0, 3, 2, 0, 0, 0, false, true, {{20, 20, 1, 5}}},
        {"an unseen human city, turn 40 at level 4", human, 3, 40, 4, 0, 0, false, true, {}},
        {"an unseen human city, turn 51 at level 4",
         human,
         3,
         51,
         4,
         0,
         0,
         false,
         true,
         {{20, 20, 1, 5}}},
        {"a seen human city, turn 41", human, 2, 41, 4, 0, 0, true, true, {{20, 20, 1, 5}}},
        {"an empty foreign city", kOther, 2, 2, 0, 0, 0, false, false, {{20, 20, 2, 2}}},
        {"an empty unseen human city", human, 2, 2, 0, 0, 0, false, false, {{20, 20, 2, 2}}},
        {"an empty foreign city to attack",
         kOther,
         3,
         2,
         0,
         0,
         0,
         false,
         false,
         {{20, 20, 1, 5}, {20, 20, 2, 2}}},
        {"an empty own city", kN, 3, 2, 0, 0, 0, false, false, {{20, 20, 2, 4}}},
        {"an own city with its units", kN, 3, 2, 0, 0, 0, false, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        for (int s = 0; s < 128; ++s) g_cities[s].status() = 0xFF;
        set_objectives(kN, {});
        g_gameTurn = c.turn;
        g_difficultyLevel = c.level;
        g_diplomacyStatus[kN][c.owner] = static_cast<int16_t>(c.status);
        put_city(c.slot, c.owner, 20, 20, 4, c.improvements);
        set_seen(20, 20, c.seen ? static_cast<uint8_t>(1 << kN) : 0);
        if (c.occupied) place(c.owner, 2, 20, 20);
        keep_alive();
        run();
        EXPECT_EQ(objectives(kN), c.want);
        g_diplomacyStatus[kN][c.owner] = 0;
    }
}

TEST_F(AnalysisTest, AStoredUnitHoldsItsCity) {
    keep_alive();
    put_city(3, kN, 20, 20);
    g_cities[3].storedUnits()[0] = 2;
    put_city(4, kN, 24, 20);
    g_cities[4].storedUnits()[1] = 2;  // only the first byte counts
    run();
    EXPECT_EQ(objectives(kN), (Plans{{24, 20, 2, 4}}));
}

// The policy for body 1 in the cases of the rules, the analysed nation
// having units there or not, against the other nations' strength on the
// body as their own analyses left it.
TEST_F(AnalysisTest, ThePolicyForABodyFollowsTheForcesOnIt) {
    struct Case {
        const char *what;
        bool own_unit;   // a spear line of the nation on the body
        bool own_city;   // and a city
        bool expansion;  // the advance of expansion known
        int16_t size, sites;
        int16_t other;    // the other nation with forces there (0: none)
        uint16_t status;  // the nation's word toward it
        int16_t their_attack, their_defence, their_cities;
        int16_t barbarian_cities;
        int16_t want;
    };
    const int16_t human = kHuman;
    const std::vector<Case> cases = {
        {"nothing there", false, false, false, 1200, 40, 0, 0, 0, 0, 0, 0, 1},
        {"only its units", true, false, false, 1200, 40, 0, 0, 0, 0, 0, 0, 0},
        {"room but no advance", true, false, false, 4, 40, 0, 0, 0, 0, 0, 0, 0},
        {"no room by size", true, false, true, 4, 40, 0, 0, 0, 0, 0, 0, 5},
        {"no room by sites", true, true, true, 1200, 7, 0, 0, 0, 0, 0, 0, 5},
        {"room", true, true, true, 1200, 15, 0, 0, 0, 0, 0, 0, 0},
        {"an enemy", true, false, true, 1200, 40, kOther, 0x01, 1, 1, 0, 0, 1},
        {"an enemy with no strength", true, false, true, 1200, 40, kOther, 0x01, 0, 1, 0, 0, 0},
        {"an enemy city", true, false, true, 1200, 40, kOther, 0x01, 0, 1, 1, 0, 1},
        {"a peace being cancelled", true, false, true, 1200, 40, kOther, 0x103, 1, 1, 0, 0, 1},
        {"a stronger enemy against its city", true, true, false, 1200, 40, kOther, 0x01, 9, 9, 0, 0,
         2},
        {"a stronger enemy, no city of its own", true, false, false, 1200, 40, kOther, 0x01, 9, 9,
         0, 0, 1},
        {"a friend", true, false, false, 1200, 40, kOther, 0x03, 9, 9, 1, 0, 0},
        {"a human friend far stronger", true, false, false, 1200, 40, human, 0x03, 9, 1, 0, 0, 2},
        {"barbarian cities", true, false, true, 1200, 40, 0, 0, 0, 0, 0, 1, 1},
        {"only a friend there", false, false, false, 1200, 40, kOther, 0x03, 1, 1, 0, 0, 0},
        {"only a friend there, no room", false, false, true, 1200, 1, kOther, 0x03, 1, 1, 0, 0, 5},
        {"a neutral nation there", false, false, false, 1200, 40, kOther, 0x00, 0, 1, 0, 0, 1},
    };
    const int spear = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        for (int s = 0; s < 128; ++s) g_cities[s].status() = 0xFF;
        for (int16_t m = 0; m < 8; ++m) {
            g_zanAttackPerContinent[m][1] = 0;
            g_zanDefensePerContinent[m][1] = 0;
            g_zanCitiesPerContinent[m][1] = 0;
            g_diplomacyStatus[kN][m] = 0;
        }
        for (int w = 0; w < 5; ++w) g_zanKnownAdvances[kN][w] = 0;
        if (c.expansion) learn(kN, 7);
        g_bodySizes[1] = c.size;
        g_bodyCitySiteCounts[1] = c.sites;
        if (c.own_unit) place(kN, spear, 10, 10);
        if (c.own_city) {
            put_city(0, kN, 12, 12);
            place(kN, spear, 12, 12);
        }
        if (c.other != 0) {
            g_zanAttackPerContinent[c.other][1] = c.their_attack;
            g_zanDefensePerContinent[c.other][1] = c.their_defence;
            g_zanCitiesPerContinent[c.other][1] = c.their_cities;
            g_diplomacyStatus[kN][c.other] = static_cast<int16_t>(c.status);
        }
        g_zanCitiesPerContinent[0][1] = c.barbarian_cities;
        keep_alive();
        g_aiContinentPolicy[kN][1] = 7;  // an old value that no case gives
        run();
        EXPECT_EQ(g_aiContinentPolicy[kN][1], c.want);
        // A computer nation whose policy changed chooses its production on
        // that body again.
        EXPECT_EQ(args_of("AIReconsiderCityProduction"), (Args{{kN, 1}}));
    }
}

TEST_F(AnalysisTest, AnUnchangedPolicyOrAHumanNationChoosesNoProductionAgain) {
    place(kN, 2, 10, 10);
    keep_alive();
    g_aiContinentPolicy[kN][1] = 0;
    run();
    EXPECT_EQ(g_aiContinentPolicy[kN][1], 0);
    EXPECT_TRUE(args_of("AIReconsiderCityProduction").empty());

    place(kHuman, 2, 11, 10);
    g_aiContinentPolicy[kHuman][1] = 7;
    run(kHuman);
    EXPECT_EQ(g_aiContinentPolicy[kHuman][1], 0);
    EXPECT_TRUE(args_of("AIReconsiderCityProduction").empty());
}

TEST_F(AnalysisTest, BodiesZeroAndFifteenHaveNoPolicyAndWarIsNoted) {
    g_aiContinentPolicy[kN][0] = 5;
    g_aiContinentPolicy[kN][15] = 2;
    g_aiZanAtWar = 1;
    keep_alive();
    run();
    EXPECT_EQ(g_aiContinentPolicy[kN][0], 0);
    EXPECT_EQ(g_aiContinentPolicy[kN][15], 0);
    EXPECT_EQ(g_aiZanAtWar, 0);

    struct Case {
        int16_t other;
        uint16_t status;
        int16_t war;
    };
    const Case cases[] = {{kOther, 0x01, 1}, {kOther, 0x03, 0}, {kOther, 0x101, 1},
                          {kOther, 0x00, 0}, {0, 0x01, 0},      {7, 0x21, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.other << " " << c.status);
        g_diplomacyStatus[kN][c.other] = static_cast<int16_t>(c.status);
        run();
        EXPECT_EQ(g_aiZanAtWar, c.war);
        g_diplomacyStatus[kN][c.other] = 0;
    }
}

TEST_F(AnalysisTest, ANationWithUnitsOnABodyWhereTheHumanHasCitiesIsMarked) {
    g_aiZansNearHumanMask = 0x81;
    place(kN, 2, 10, 10);
    keep_alive();
    put_city(0, kHuman, 20, 20);
    put_city(1, kHuman, 20, 25);
    // The human's cities per body, as his own analysis counts them.
    run(kHuman);
    EXPECT_EQ(g_zanCitiesPerContinent[kHuman][1], 2);
    run();
    EXPECT_EQ(g_aiZansNearHumanMask, 0x81 | (1 << kN));
    // With one human city there the mark goes.
    g_cities[1].status() = 0xFF;
    run(kHuman);
    run();
    EXPECT_EQ(g_aiZansNearHumanMask, 0x81);
}

TEST_F(AnalysisTest, TheGovernmentIsChosenOnOneTurnInEight) {
    struct Case {
        const char *what;
        int16_t turn;
        int16_t stay, republic;
        std::vector<int16_t> known;
        int16_t cities;
        int16_t want;  // 0: no call
    };
    const std::vector<Case> cases = {
        {"another turn", 6, 0, 0, {44}, 0, 0},
        {"staying weighs more", 5, 1, 0, {44, 43, 5}, 0, 1},
        {"the republic", 5, 0, 0, {44, 43, 5}, 0, 4},
        {"the republic weighs less than nothing", 5, 0, -1, {44, 5}, 0, 2},
        {"communism with eleven cities", 5, 0, -1, {44, 43, 5}, 11, 3},
        {"communism with ten cities", 5, 0, -1, {44, 43, 5}, 10, 2},
        {"monarchy", 5, 0, 0, {5}, 0, 2},
        {"nothing known", 5, 0, 0, {}, 0, 0},
        {"the current government again", 13, 0, 0, {5}, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (int s = 0; s < 128; ++s) g_cities[s].status() = 0xFF;
        for (int w = 0; w < 5; ++w) g_zanKnownAdvances[kN][w] = 0;
        for (int16_t a : c.known) learn(kN, a);
        for (int16_t k = 0; k < c.cities; ++k) put_city(k, kN, 2 * k + 1, 40);
        place(kN, 0, 5, 10);
        g_gameTurn = c.turn;
        g_government[kN] = 2;
        g_aiGovStayScore = c.stay;
        g_aiRepublicScore = c.republic;
        run();
        if (c.want == 0) {
            EXPECT_TRUE(args_of("SetGovernment").empty());
        } else {
            EXPECT_EQ(args_of("SetGovernment"), (Args{{kN, c.want}}));
        }
        remove_all_units();
    }
}

TEST_F(AnalysisTest, TheBarbariansAndHumanNationsStopAfterThePolicies) {
    learn(kHuman, 5);
    for (int16_t n : {int16_t{0}, int16_t{kHuman}}) {
        SCOPED_TRACE(n);
        remove_all_units();
        g_gameTurn = static_cast<int16_t>(8 - n);
        const int16_t u = place(n, 2, 10, 10);
        set_objectives(n, {{12, 10, 2, 3}});
        run(n);
        EXPECT_EQ(goto_of(n, u).first, 0xFF);
        EXPECT_TRUE(args_of("SetGovernment").empty());
        EXPECT_TRUE(args_of("CheckZanoviaDestroyed").empty());
        EXPECT_EQ(g_zanUnitCount[n], 1);
    }
}

TEST_F(AnalysisTest, AComputerNationWithNothingLeftIsCheckedForDestruction) {
    g_gameTurn = 4;
    place(kN, 2, 10, 10);
    keep_alive();
    run();
    EXPECT_TRUE(args_of("CheckZanoviaDestroyed").empty());

    remove_all_units();
    run();
    EXPECT_EQ(args_of("CheckZanoviaDestroyed"), (Args{{kN, 0}}));
}

// Units grown useless are disbanded on one turn in sixteen per unit, unless
// they hold a city alone, stand at sea or on a body the nation defends.
TEST_F(AnalysisTest, UselessUnitsAreDisbandedOnTheirTurn) {
    const int levy = 1, musket = 4, spear = 2;
    const int16_t obsolete = unit_value(musket, UnitField::kObsolete);
    const int ship = first_type([](int t) {
        return unit_value(t, UnitField::kDomain) == 2 && unit_value(t, UnitField::kObsolete) < 71;
    });
    ASSERT_GE(ship, 0);
    struct Case {
        const char *what;
        int type;
        int16_t turn;
        bool obsolete_known;
        int16_t government;
        bool in_city, escorted, at_sea, small_body, defended;
        bool deleted;
    };
    const std::vector<Case> cases = {
        {"obsolete", musket, 16, true, 1, false, false, false, false, false, true},
        {"obsolete, another turn", musket, 17, true, 1, false, false, false, false, false, false},
        {"not obsolete", musket, 16, false, 1, false, false, false, false, false, false},
        {"a levy under despotism", levy, 16, false, 1, false, false, false, false, false, false},
        {"a levy under monarchy", levy, 32, false, 2, false, false, false, false, false, true},
        {"a levy where the nation expands", levy, 16, false, 1, false, false, false, true, false,
         true},
        {"a spear line where the nation expands", spear, 16, false, 1, false, false, false, true,
         false, false},
        {"alone in its city", musket, 16, true, 1, true, false, false, false, false, false},
        {"in its city with another unit", musket, 16, true, 1, true, true, false, false, false,
         true},
        {"a ship at sea", ship, 16, true, 1, false, false, true, false, false, false},
        {"where the nation defends", musket, 16, true, 1, false, false, false, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        for (int s = 0; s < 128; ++s) g_cities[s].status() = 0xFF;
        for (int w = 0; w < 5; ++w) g_zanKnownAdvances[kN][w] = 0;
        g_diplomacyStatus[kN][kHuman] = 0;
        g_zanAttackPerContinent[kHuman][1] = 0;
        g_zanDefensePerContinent[kHuman][1] = 0;
        g_gameTurn = c.turn;
        g_government[kN] = c.government;
        if (c.obsolete_known)
            learn(kN, c.type == ship ? unit_value(ship, UnitField::kObsolete) : obsolete);
        // Expansion: the advance, and a body too small.
        g_bodySizes[1] = c.small_body ? int16_t{1} : int16_t{1200};
        if (c.small_body) learn(kN, 7);
        // Defence: a human friend far stronger on the body.
        if (c.defended) {
            set_peace(kN, kHuman);
            g_zanAttackPerContinent[kHuman][1] = 50;
            g_zanDefensePerContinent[kHuman][1] = 1;
        }
        const int x = c.at_sea ? 35 : 10, y = 10;
        if (c.in_city) put_city(0, kN, x, y);
        const int16_t u = place(kN, c.type, x, y);
        ASSERT_EQ(u, 0);
        if (c.escorted) place(kN, spear, x, y);
        keep_alive();
        run();
        EXPECT_EQ(args_of("DeleteUnit").size(), c.deleted ? 1u : 0u);
        EXPECT_EQ(g_units[kN][u].type() == 0xFF, c.deleted);
    }
}

// Idle units go to the objective of their role on their body that weighs
// least: the load (the units already sent, from L) times the distance over
// the priority plus one, within four times the priority per load.
TEST_F(AnalysisTest, IdleUnitsAreSentToTheLightestObjectives) {
    const int spear = 2;
    const int16_t a = place(kN, spear, 10, 10);
    const int16_t b = place(kN, spear, 10, 11);
    keep_alive();
    set_objectives(kN, {{20, 10, 2, 2}, {10, 22, 2, 2}});
    run();
    // Both weigh 3 x 10 / 3 for the first; the second then finds the first
    // loaded (4 x 10 / 3 = 13) and the other at 3 x 11 / 3 = 11.
    EXPECT_EQ(goto_of(kN, a), (std::pair<int, int>{20, 10}));
    EXPECT_EQ(goto_of(kN, b), (std::pair<int, int>{10, 22}));
    EXPECT_EQ(g_units[kN][a].flags(), 0x10);
}

TEST_F(AnalysisTest, WhichObjectivesAUnitMayTake) {
    const int spear = 2, blades = 3;
    struct Case {
        const char *what;
        int type;
        uint8_t flags;
        bool in_city, beside_foreign;
        Plans plans;
        std::pair<int, int> want;
    };
    const std::vector<Case> cases = {
        {"its role on its body", spear, 0, false, false, {{14, 10, 2, 1}}, {14, 10}},
        {"another role", spear, 0, false, false, {{14, 10, 1, 1}}, {0xFF, 0}},
        {"another body", spear, 0, false, false, {{60, 10, 2, 1}}, {0xFF, 0}},
        {"too far for its priority", spear, 0, false, false, {{10, 30, 2, 1}}, {0xFF, 0}},
        {"far enough for a larger priority", spear, 0, false, false, {{10, 30, 2, 3}}, {10, 30}},
        {"the nearer of equals",
         blades,
         0,
         false,
         false,
         {{18, 10, 1, 2}, {13, 10, 1, 2}},
         {13, 10}},
        {"the earlier on a tie",
         blades,
         0,
         false,
         false,
         {{13, 10, 1, 2}, {10, 13, 1, 2}},
         {13, 10}},
        {"a busy mark of an earlier turn", spear, 0x10, false, false, {{14, 10, 2, 1}}, {14, 10}},
        {"next to a foreign unit", spear, 0, false, true, {{14, 10, 2, 1}}, {0xFF, 0}},
        {"fortified, a priority of 1", spear, 0x08, false, false, {{14, 10, 2, 1}}, {0xFF, 0}},
        {"fortified, a priority of 2", spear, 0x08, false, false, {{14, 10, 2, 2}}, {14, 10}},
        {"fortifying, a priority of 2", spear, 0x04, false, false, {{14, 10, 2, 2}}, {14, 10}},
        {"fortified in a city", spear, 0x08, true, false, {{14, 10, 2, 2}}, {0xFF, 0}},
        {"in a city, not fortified", spear, 0x01, true, false, {{14, 10, 2, 2}}, {14, 10}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        for (int s = 0; s < 128; ++s) g_cities[s].status() = 0xFF;
        if (c.in_city) put_city(0, kN, 10, 10);
        const int16_t u = place(kN, c.type, 10, 10, c.flags);
        if (c.in_city) place(kN, spear, 10, 10);  // it holds the city: no hold objective
        if (c.beside_foreign) place(kOther, spear, 9, 10);
        keep_alive();
        set_objectives(kN, c.plans);
        run();
        const std::pair<int, int> got = goto_of(kN, u);
        EXPECT_EQ(got.first, c.want.first);
        if (c.want.first != 0xFF) {
            EXPECT_EQ(got.second, c.want.second);
            // Sent: busy, its orders cleared.
            EXPECT_EQ(g_units[kN][u].flags(), 0x10);
        }
    }
}

// A fortified unit leaves only while its objective's load is at its start
// or the objective's priority times the load is at least the weight.
TEST_F(AnalysisTest, AFortifiedUnitAvoidsALoadedObjective) {
    const int spear = 2;
    const int16_t first = place(kN, spear, 10, 10);
    const int16_t fortified = place(kN, spear, 10, 11, 0x08);
    // Load 3: the first goes (3 x 9 / 3 = 9, and 9 / 3 <= 4 x 2); the
    // fortified unit then weighs 4 x 8 / 3 = 10 > 2 x 3 with the load no
    // longer 3.
    keep_alive();
    set_objectives(kN, {{10, 19, 2, 2}});
    run();
    EXPECT_EQ(goto_of(kN, first).first, 10);
    EXPECT_EQ(goto_of(kN, fortified).first, 0xFF);
    EXPECT_EQ(g_units[kN][fortified].flags(), 0x08);

    // A nearer objective stays light enough: 4 x 4 / 3 = 5 <= 6.
    remove_all_units();
    const int16_t near1 = place(kN, spear, 10, 10);
    const int16_t near2 = place(kN, spear, 10, 11, 0x08);
    keep_alive();
    set_objectives(kN, {{10, 15, 2, 2}});
    run();
    EXPECT_EQ(goto_of(kN, near1).first, 10);
    EXPECT_EQ(goto_of(kN, near2).first, 10);
}

TEST_F(AnalysisTest, NuclearUnitsAreNeverSent) {
    const int16_t u = place(kN, 25, 10, 10);
    const int16_t role25 = unit_value(25, UnitField::kRole);
    keep_alive();
    set_objectives(kN, {{12, 10, role25, 9}});
    run();
    EXPECT_EQ(goto_of(kN, u).first, 0xFF);
}

// The bomber takes objectives of its role or of role 3 on any body, of odd
// priority, on turns when half the turn plus the slot is odd.
TEST_F(AnalysisTest, TheBomberTakesOddObjectivesOnAlternateTurns) {
    const int bomber = 15;
    const int16_t r = unit_value(bomber, UnitField::kRole);
    struct Case {
        const char *what;
        int16_t turn;
        Plans plans;
        std::pair<int, int> want;
    };
    const std::vector<Case> cases = {
        {"its role, odd priority, turn 2 slot 0", 2, {{60, 10, r, 3}}, {60, 10}},
        {"turn 4 slot 0", 4, {{60, 10, r, 3}}, {0xFF, 0}},
        {"even priority", 2, {{60, 10, r, 2}}, {0xFF, 0}},
        {"role 3 at sea", 2, {{40, 10, 3, 3}}, {40, 10}},
        {"role 2", 2, {{12, 10, 2, 1}}, {0xFF, 0}},
        {"slot 1 on turn 4", 4, {{1, 1, 6, 9}, {60, 10, r, 3}}, {60, 10}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        g_gameTurn = c.turn;
        const int16_t u = place(kN, bomber, 10, 10);
        keep_alive();
        set_objectives(kN, c.plans);
        run();
        EXPECT_EQ(goto_of(kN, u).first, c.want.first);
    }
}

TEST_F(AnalysisTest, AnObjectiveOfPriorityMinusOneStopsTheProgram) {
    place(kN, 2, 10, 10);
    keep_alive();
    set_objectives(kN, {{12, 10, 2, -1}});
    EXPECT_FAULT(run(), 5);
}

}  // namespace analysis_test_cpp
