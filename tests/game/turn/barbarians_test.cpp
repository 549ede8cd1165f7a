// Barbarian uprisings: nothing before the threshold turn, the landing from
// the sea every eighth turn (its strength, its units on sentry, a bounded
// search), and the uprising near a rich human city (its draws, squares off
// the map refused, the units and their types, a search that gives up).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "rt/rt_rand.h"
#include "tests/game/turn/turn_kit.h"

namespace barbarians_test_cpp {

using namespace gv;

class BarbariansTest : public TurnKit {
  protected:
    void SetUp() override {
        TurnKit::SetUp();
        plunder = 0;
        call_c(kSite, rt_srand, uint16_t{11});
        // Every square of one land body and one sea body, both large.
        for (int x = 0; x < 80; ++x)
            for (int y = 0; y < 50; ++y) set_layer(x, y + kBodyRows, kBody);
        g_bodySizes[kBody] = 900;
        g_bodySizes[kBody + kWaterBodies] = 900;
        watch(FR_GetCityPlunderGold, {2});
    }
    // The human's city of 12 would lose the plunder: the treasury and a
    // total size of 11 besides give it (treasury x 12 / 12).
    void run() {
        g_treasury[kHuman] = plunder;
        g_zanTotalCitySize[kHuman] = 11;
        call_c(kSite, ProcessBarbarianUprisings);
    }
    // The human city the uprising's first draw will name.
    int16_t human_city_at_predicted_draw(int16_t x, int16_t y, int16_t size) {
        uint32_t state = g_randSeed;
        const int16_t c = predicted_draw(&state, 128);
        put_city(c, kHuman, x, y, size);
        return c;
    }
    struct Made {
        int16_t type, x, y;
        uint8_t flags;
    };
    // The barbarians' units in slot order.
    static std::vector<Made> units() {
        std::vector<Made> out;
        for (int s = 0; s < 128; ++s) {
            const UnitRecord u = g_units[0][s];
            if (u.type() != 0xFF) out.push_back({u.type(), u.x(), u.y(), u.flags()});
        }
        return out;
    }
    static std::vector<int16_t> types() {
        std::vector<int16_t> t;
        for (const Made &m : units()) t.push_back(m.type);
        return t;
    }
    static constexpr int kBodyRows = 50;  // the body numbers' rows of the layers
    static constexpr uint8_t kBody = 1;
    static constexpr int kWaterBodies = 64;  // the sizes of water bodies follow the land's
    int16_t plunder = 0;
};

TEST_F(BarbariansTest, NothingAndNoDrawBeforeTheThresholdTurn) {
    struct Case {
        int16_t level, turn;
        bool runs;
    };
    const Case cases[] = {{2, 89, false}, {2, 90, true},  {0, 149, false},
                          {0, 150, true}, {4, 29, false}, {4, 30, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " turn " << c.turn);
        const size_t before = calls().size();
        g_difficultyLevel = c.level;
        g_gameTurn = c.turn;
        run();
        int draws = 0;
        for (size_t i = before; i < calls().size(); ++i) draws += calls()[i].name == "RandomBelow";
        EXPECT_EQ(draws > 0, c.runs);
    }
}

TEST_F(BarbariansTest, ALandingFromTheSeaEveryEighthTurn) {
    struct Case {
        int16_t turn;
        bool guns;
        std::vector<int16_t> want;
    };
    const std::vector<Case> cases = {
        {151, true, {17, 7, 7, 26}},
        {151, false, {17, 3, 3, 26}},
        {303, false, {18, 3, 3, 3, 26}},
        {150, false, {}},  // not an eighth turn
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.turn);
        restart();
        fill_terrain(0, 0, 79, 49, kOcean);
        g_gameTurn = c.turn;
        if (c.guns) g_advanceFirstDiscoverer[56] = 3;
        // The first square drawn is taken; its draws come first.
        uint32_t state = g_randSeed;
        const int16_t x = predicted_draw(&state, 80);
        const int16_t y = static_cast<int16_t>(predicted_draw(&state, 44) + 3);
        run();
        ASSERT_EQ(types(), c.want);
        const std::vector<Made> made = units();
        for (size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(made[i].x, x);
            EXPECT_EQ(made[i].y, y);
            // The troops on sentry, not the ship.
            EXPECT_EQ(made[i].flags & 1, i == 0 ? 0 : 1) << i;
        }
    }
}

TEST_F(BarbariansTest, NoLandingOnceItsAdvanceIsKnownOrWithoutAFreeSea) {
    g_gameTurn = 151;
    g_advanceFirstDiscoverer[58] = 2;
    fill_terrain(0, 0, 79, 49, kOcean);
    run();
    EXPECT_TRUE(units().empty());
    EXPECT_EQ(count("GetTerrainType"), 0);

    // A map without a sea to land from: the search gives up.
    g_advanceFirstDiscoverer[58] = 0;
    fill_terrain(0, 0, 79, 49, plain_land());
    run();
    EXPECT_TRUE(units().empty());
    EXPECT_EQ(count("GetTerrainType"), 10000);
}

TEST_F(BarbariansTest, ARichHumanCityRisesAndTheRaidersStayOnTheMap) {
    // A city near the map's corner: many candidates lie off the map.
    for (int seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        restart();
        call_c(kSite, rt_srand, static_cast<uint16_t>(seed));
        g_gameTurn = 152;
        plunder = 100;
        human_city_at_predicted_draw(1, 1, 12);
        run();
        const std::vector<Made> made = units();
        ASSERT_FALSE(made.empty());
        // 3 to 7 units of a city of size 12, the last the leader; the first
        // four of one type, the next of the other.
        ASSERT_GE(made.size(), 3u);
        ASSERT_LE(made.size(), 7u);
        for (size_t k = 0; k < made.size(); ++k) {
            const int16_t want = k + 1 == made.size() ? 26 : (k & 4) != 0 ? 10 : 6;
            EXPECT_EQ(made[k].type, want) << k;
            EXPECT_GE(made[k].x, 0);
            EXPECT_LT(made[k].x, 80);
            EXPECT_GE(made[k].y, 0);
            EXPECT_LT(made[k].y, 50);
        }
        // The square lies 6 squares or more from the city.
        EXPECT_GE(call_c(kSite, MapDistance, made[0].x, int16_t{1}, made[0].y, int16_t{1}), 6);
        // The neighbour test asks about no nation.
        for (const GameCall &cl : recent()) {
            if (cl.name == "CheckAdjacentForeignUnits") {
                EXPECT_EQ(cl.args[0], 0x1420u);
            }
        }
        EXPECT_EQ(count("RedrawMapSquare"), static_cast<int>(made.size()));
        EXPECT_EQ(count("ShowTextDialog"), 0) << "the human has not seen the square";
    }
}

// The uprising played through with fixed draws: the city slot, the plunder
// draw, the search's pairs (x first) until a square 6 or more from the city
// passes, then the count of raiders; the human, who has seen the square, is
// told and the map is centred on the city.
TEST_F(BarbariansTest, AnUprisingWithFixedDrawsIsAnnounced) {
    for (uint16_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        restart();
        call_c(kSite, rt_srand, seed);
        g_gameTurn = 152;
        plunder = 100;
        g_advanceFirstDiscoverer[35] = 2;
        for (int x = 0; x < 80; ++x)
            for (int y = 0; y < 50; ++y) g_tileVisibility[x][y] = static_cast<uint8_t>(1 << kHuman);
        const int16_t cx = 40, cy = 20;
        const int16_t c = human_city_at_predicted_draw(cx, cy, 12);
        g_messageText[0] = 0;
        call_c(kSite, AppendCityName, c);
        const std::string city_name = turn_text(g_messageText.addr);
        watch(FR_CenterMapViewOn, {2, 2, 2});
        std::string shown;
        int16_t picture = -1;
        std::vector<int16_t> place;
        watch(FR_ShowTextDialog, {4, 2, 2}, [&](const uint32_t *a, int) {
            shown = turn_text(g_messageText.addr);
            picture = g_messagePicture;
            place = {static_cast<int16_t>(a[1]), static_cast<int16_t>(a[2])};
        });
        forget_calls();

        uint32_t state = g_randSeed;
        predicted_draw(&state, 128);
        predicted_draw(&state, 100);
        int16_t x = 0, y = 0;
        for (;;) {
            x = static_cast<int16_t>(cx + predicted_draw(&state, 13) - 6);
            y = static_cast<int16_t>(cy + predicted_draw(&state, 13) - 6);
            if (call_c(kSite, MapDistance, x, cx, y, cy) >= 6) break;
        }
        int16_t n = predicted_draw(&state, 6);
        if (n < 2) n = 2;
        forget_calls();
        run();

        EXPECT_EQ(g_randSeed.get(), state) << "the draws";
        const std::vector<Made> made = units();
        ASSERT_EQ(made.size(), static_cast<size_t>(n + 1));
        for (size_t k = 0; k < made.size(); ++k) {
            const int16_t want = k + 1 == made.size() ? 26 : (k & 4) != 0 ? 9 : 4;
            EXPECT_EQ(made[k].type, want) << k;
            EXPECT_EQ(made[k].x, x) << k;
            EXPECT_EQ(made[k].y, y) << k;
        }
        std::vector<uint32_t> centred;
        for (const GameCall &cl : recent())
            if (cl.name == "CenterMapViewOn") centred = cl.args;
        EXPECT_EQ(centred, (std::vector<uint32_t>{uint32_t(kHuman), uint32_t(cx), uint32_t(cy)}));
        EXPECT_EQ(shown, turn_text(0x1420168D) + turn_text(0x142016A1) + city_name +
                             turn_text(0x142016E7));
        EXPECT_EQ(picture, 2);
        EXPECT_EQ(place, (std::vector<int16_t>{100, 32}));
        EXPECT_EQ(count("RedrawMapSquare"), n + 1);
    }
}

TEST_F(BarbariansTest, AComputerCityOrAPoorDrawRaisesNobody) {
    g_gameTurn = 152;
    plunder = 100;
    uint32_t state = g_randSeed;
    put_city(predicted_draw(&state, 128), 3, 40, 20, 12);
    run();
    EXPECT_TRUE(units().empty());
    EXPECT_EQ(count("GetCityPlunderGold"), 0);

    // A plunder of 0: the draw of 100 is never below it.
    plunder = 0;
    human_city_at_predicted_draw(40, 20, 12);
    run();
    EXPECT_TRUE(units().empty());
    EXPECT_EQ(firsts("RandomBelow"), (std::vector<int16_t>{128, 128, 100}));
}

TEST_F(BarbariansTest, TheSearchGivesUpAfterItsTries) {
    g_gameTurn = 152;
    plunder = 100;
    // Sea all around the city: no square of its land.
    fill_terrain(0, 0, 79, 49, kOcean);
    set_terrain(40, 20, plain_land());
    human_city_at_predicted_draw(40, 20, 12);
    run();
    EXPECT_TRUE(units().empty());
    int spread = 0;
    for (int16_t b : firsts("RandomBelow")) spread += b == 13;
    EXPECT_EQ(spread, 2 * 99);
}

}  // namespace barbarians_test_cpp
