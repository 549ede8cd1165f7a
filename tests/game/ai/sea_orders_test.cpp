// The computer's transports and fighting ships: the return to a port,
// landing, and distant targets.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"
#include "tests/game/ai/orders_kit.h"

namespace sea_orders_test_cpp {

using namespace gv;

constexpr int kSettlers = 0;
constexpr int kBlades = 3;
constexpr int kSailBoat = 17;
constexpr int kCruiser = 20;
constexpr int kFarBody = 3;
constexpr uint8_t kCoastal = 0x02;

// Land of body 1 on columns 0..29, ocean of body 2 on 30..59, land of body
// 3 on 60..79.
class SeaOrdersTest : public OrdersTest {
  protected:
    void SetUp() override {
        OrdersTest::SetUp();
        fill_ocean(30, 0, 59, 49);
        for (int x = 60; x < 80; ++x)
            for (int y = 0; y < 50; ++y) set_body(x, y, kFarBody);
        g_bodyCitySiteCounts[kFarBody] = 10;
        g_gameTurn = 1;
    }
    // A transport with land units of the types aboard.
    int16_t loaded(int x, int y, std::vector<int> cargo, int moves = 3) {
        const int16_t t = place(kAi, kSailBoat, x, y);
        for (int type : cargo) place(kAi, type, x, y, 0);
        g_units[kAi][t].movesLeft() = static_cast<int8_t>(moves);
        return t;
    }
};

TEST_F(SeaOrdersTest, ATransportInPortWithTooLittleAboardStaysAndCallsForUnits) {
    put_city(0, kAi, 29, 20, 6);
    g_cities[0].status() = kCoastal;
    g_zanDefensePerContinent[kAi][kLandBody] = 20;
    g_zanAttackPerContinent[kAi][kLandBody] = 40;
    struct Case {
        int policy;
        std::vector<GameCall> asked;
    };
    const Case cases[] = {
        {0, {}},  // port score 0 + 16, beyond 6
        {5,
         {{"AddAiObjective", {kAi, 29, 20, 0, 4}},
          {"AddAiObjective", {kAi, 29, 20, 2, 4}},
          {"AddAiObjective", {kAi, 29, 20, 1, 4}}}},
    };
    for (const Case &c : cases) {
        remove_all_units();
        g_aiContinentPolicy[kAi][kLandBody] = static_cast<int16_t>(c.policy);
        const int16_t t = loaded(29, 20, {kBlades, kBlades});
        EXPECT_EQ(order(t), 0) << "policy " << c.policy;
        EXPECT_EQ(goto_of(t), std::make_pair(29, 20));
        EXPECT_EQ(calls_of({"AddAiObjective", "FindBestUnloadingDirection"}), c.asked)
            << "policy " << c.policy;
    }
}

TEST_F(SeaOrdersTest, ALoadedTransportUnloadsBesideABodyWorthLanding) {
    g_aiContinentPolicy[kAi][kFarBody] = 1;
    const int16_t t = loaded(59, 20, {kBlades});
    g_units[kAi][t].gotoX() = 70;
    g_units[kAi][t].gotoY() = 30;
    EXPECT_EQ(order(t), 'u');
    EXPECT_EQ(g_units[kAi][t].movesLeft(), 0);
    EXPECT_EQ(goto_of(t).first, 0xFF);
    EXPECT_EQ(calls_of({"AddAiObjective"}),
              (std::vector<GameCall>{{"AddAiObjective", {kAi, 59, 20, 3, 5}}}));
    EXPECT_TRUE(calls_of({"FindBestUnloadingDirection"}).empty());
}

// With more than 3 thirds left the transport first asks for the best sea
// square to unload from, and sails there when it is not its own. Here the
// other nation's units on (60, 19) and (60, 20) leave the transport's square
// one free beach and the square south of it two.
TEST_F(SeaOrdersTest, WithMovesToSpareTheTransportFirstLooksForABetterShore) {
    struct Case {
        const char *what;
        int moves;
        bool crowded;
        int16_t key;
        bool asked;
    };
    const Case cases[] = {
        {"a better square south", 6, true, 5, true},
        {"its own square is best", 6, false, 'u', true},
        {"3 thirds left: unloads where it stands", 3, true, 'u', false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        if (c.crowded) {
            place(kOther, kBlades, 60, 19);
            place(kOther, kBlades, 60, 20);
        }
        const int16_t t = loaded(59, 20, {kBlades}, c.moves);
        EXPECT_EQ(order(t), c.key);
        const std::vector<GameCall> asked = calls_of({"FindBestUnloadingDirection"});
        if (c.asked) {
            EXPECT_EQ(asked,
                      (std::vector<GameCall>{{"FindBestUnloadingDirection", {kAi, 59, 20}}}));
        } else {
            EXPECT_TRUE(asked.empty());
        }
        if (c.key == 'u') {
            EXPECT_EQ(g_units[kAi][t].movesLeft(), 0);
        } else {
            EXPECT_EQ(g_units[kAi][t].movesLeft(), c.moves) << "it sails on";
        }
    }
}

TEST_F(SeaOrdersTest, AShoreInTheFirstOrLastRowsIsNeverLandedOn) {
    for (const int y : {1, 48}) {
        remove_all_units();
        // Only the shore beside the row: the transport stands two rows out.
        const int16_t t = loaded(59, y == 1 ? 0 : 49, {kBlades});
        g_units[kAi][t].gotoX() = 70;
        g_units[kAi][t].gotoY() = 25;
        fill_ocean(60, 0, 60, 49);
        fill_terrain(60, y, 60, y, 0);
        set_body(60, y, kFarBody);
        EXPECT_NE(order(t), 'u') << "row " << y;
        fill_terrain(60, 0, 79, 49, 0);
        for (int yy = 0; yy < 50; ++yy) set_body(60, yy, kFarBody);
    }
}

TEST_F(SeaOrdersTest, AHeldBodyWhosePolicyDoesNotMatchTheCargoIsSailedPast) {
    g_zanDefensePerContinent[kAi][kFarBody] = 16;
    g_aiContinentPolicy[kAi][kFarBody] = 2;  // defenders wanted; attackers aboard
    g_gameTurn = 4;                          // the goto is cleared this turn
    const int16_t t = loaded(59, 20, {kBlades});
    g_units[kAi][t].gotoX() = 50;
    g_units[kAi][t].gotoY() = 45;
    EXPECT_NE(order(t), 'u');
    EXPECT_NE(goto_of(t), std::make_pair(50, 45));
}

TEST_F(SeaOrdersTest, ATransportOfSettlersNeverSearchesEnemyCities) {
    put_city(0, kOther, 65, 20, 5);
    g_diplomacyStatus[kAi][kOther] = 0x01;
    const int16_t t = loaded(45, 20, {kSettlers, kSettlers, kSettlers});
    order(t);
    EXPECT_NE(goto_of(t), std::make_pair(65, 20));
    EXPECT_TRUE(calls_of({"FindBestUnloadingDirection"}).empty());
}

TEST_F(SeaOrdersTest, AShipGoesForTheNearestEnemyCityOfTheTurnsSixteen) {
    const int turn_slot = g_gameTurn & 7;
    put_city(turn_slot, kOther, 70, 20, 5);
    put_city(turn_slot + 8, kOther, 62, 20, 5);
    put_city(turn_slot + 16, 5, 61, 21, 5);      // at peace
    put_city(turn_slot + 1, kOther, 60, 20, 5);  // not among this turn's
    put_city(turn_slot + 24, kOther, 75, 30, 5);  // farther, tried after the nearest
    g_diplomacyStatus[kAi][kOther] = 0x01;
    g_diplomacyStatus[kAi][5] = 0x03;
    g_zanRank[kHuman] = 0;
    const int16_t s = place(kAi, kCruiser, 45, 20);
    EXPECT_EQ(order(s), 0);
    EXPECT_EQ(goto_of(s), std::make_pair(62, 20));
}

// Without an enemy city, an own city farther than 7 squares on another
// body whose policy is not to invade: the nearest, its distance doubled
// unless the units aboard are of the role the body's policy asks for.
TEST_F(SeaOrdersTest, WithoutAnEnemyCityAShipGoesToTheNearestOwnCityOfAnotherBody) {
    struct Case {
        const char *what;
        std::vector<int> cargo;  // a transport with these aboard; none: a cruiser
        int16_t far_policy;      // of body 3
        std::pair<int, int> want;
    };
    const Case cases[] = {
        {"the nearest", {}, 0, {65, 20}},
        {"the nearest not on an invaded body", {}, 5, {20, 20}},
        {"attackers aboard for a body to attack", {kBlades}, 0, {20, 20}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        put_city(0, kAi, 65, 20, 5);  // 20 away, body 3
        put_city(1, kAi, 75, 20, 5);  // 30 away, body 3
        put_city(2, kAi, 20, 20, 5);  // 25 away, body 1
        put_city(3, kAi, 52, 20, 5);  // 7 away: too near
        g_aiContinentPolicy[kAi][kFarBody] = c.far_policy;
        g_aiContinentPolicy[kAi][kLandBody] = 1;
        const int16_t s = c.cargo.empty() ? place(kAi, kCruiser, 45, 20) : loaded(45, 20, c.cargo);
        EXPECT_EQ(order(s), 0);
        EXPECT_EQ(goto_of(s), c.want);
    }
}

TEST_F(SeaOrdersTest, WithNoTargetAShipExploresWithAtMostTwentyTwoDraws) {
    // No land without own cities within reach: every try fails.
    for (int b = 0; b < 16; ++b) g_zanCitiesPerContinent[kAi][b] = 1;
    const int16_t s = place(kAi, kCruiser, 45, 20);
    order(s);
    int nines = 0;
    for (int32_t v : draws()) nines += v == 9;
    EXPECT_EQ(nines, 22);
    EXPECT_EQ(goto_of(s).first, 0xFF);
    // Land of a body without own cities is explored.
    g_zanCitiesPerContinent[kAi][kFarBody] = 0;
    g_zanCitiesPerContinent[kAi][kLandBody] = 0;
    order(s);
    const auto [gx, gy] = goto_of(s);
    ASSERT_NE(gx, 0xFF);
    EXPECT_TRUE(gx < 30 || gx >= 60) << gx;
    EXPECT_GE(gy, 3);
    EXPECT_LE(gy, 46);
}

TEST_F(SeaOrdersTest, ABrokenRingOfLinksEndsTheSurvey) {
    const int16_t t = place(kAi, kSailBoat, 45, 20);
    const int16_t a = place(kAi, kBlades, 45, 20);
    const int16_t b = place(kAi, kBlades, 45, 20);
    g_units[kAi][t].nextInStack() = static_cast<uint8_t>(a);
    g_units[kAi][a].nextInStack() = static_cast<uint8_t>(b);
    g_units[kAi][b].nextInStack() = static_cast<uint8_t>(a);
    order(t);
    SUCCEED();
}

TEST_F(SeaOrdersTest, FortifiedUnitsBeyondTheCitysShareAreReleasedUnderInvasion) {
    put_city(0, kAi, 29, 20, 5);  // keeps one fortified unit
    g_cities[0].status() = kCoastal;
    g_aiContinentPolicy[kAi][kLandBody] = 5;
    const int16_t t = place(kAi, kSailBoat, 29, 20);
    const std::vector<int16_t> aboard = place_stack(kAi, {kBlades, kBlades, kBlades}, 29, 20, 0x08);
    order(t);
    // Two fortified units are kept (kept must exceed 5 / 5 = 1 to release).
    int released = 0;
    for (int16_t u : aboard) released += g_units[kAi][u].flags() == 0x00;
    EXPECT_EQ(released, 1);
}

}  // namespace sea_orders_test_cpp
