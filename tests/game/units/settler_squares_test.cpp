// The square tests of settler work: water for irrigation beside a square
// (its four sides only, a city's square not counting, the map's edge not
// wrapped), and what a square is worth working by its terrain's rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"
#include "tests/game/units/units_kit.h"

namespace settler_squares_test_cpp {

using namespace gv;

constexpr int kRiver = 11;
constexpr uint8_t kCity = 0x01;
constexpr uint8_t kIrrigated = 0x02;
constexpr uint8_t kMined = 0x04;
constexpr uint8_t kRoad = 0x08;

class SettlerSquaresTest : public UnitsTest {
  protected:
    void SetUp() override {
        UnitsTest::SetUp();
        const std::vector<int64_t> &work = facts().nums("rules.terrain_work");
        auto irrigation = [&work](int t) { return work[static_cast<size_t>(6 * t)]; };
        auto mine = [&work](int t) { return work[static_cast<size_t>(6 * t + 2)]; };
        for (int t = 0; t < kOcean; ++t) {
            if (mine(t) < -2 && rich < 0) rich = t;
            if (irrigation(t) == -2 && mine(t) >= -2 && thirsty < 0) thirsty = t;
            if (irrigation(t) != -2 && mine(t) >= -2 && barren < 0) barren = t;
            if (irrigation(t) == -1 && mine(t) >= -2 && dry < 0) dry = t;
        }
        ASSERT_GE(rich, 0);
        ASSERT_GE(thirsty, 0);
        ASSERT_GE(barren, 0);
        // The land around the squares of the tests gives no water.
        fill_terrain(0, 0, 79, 49, barren);
    }
    static int16_t water(int x, int y) {
        return call_c(kSite, HasAdjacentIrrigationWater, static_cast<int16_t>(x),
                      static_cast<int16_t>(y));
    }
    static int16_t work(int x, int y) {
        return call_c(kSite, ChooseSettlerWorkForSquare, static_cast<int16_t>(x),
                      static_cast<int16_t>(y));
    }
    int rich = -1, thirsty = -1, barren = -1, dry = -1;
};

// Water beside a square: what lies on one of its sides, or the square
// itself a river.
TEST_F(SettlerSquaresTest, WaterBesideASquare) {
    struct Case {
        const char *what;
        int dx, dy;
        int terrain;
        uint8_t bits;
        int16_t expected;
    };
    const Case cases[] = {
        {"nothing", 0, -1, -1, 0, 0},
        {"ocean north", 0, -1, kOcean, 0, 1},
        {"river east", 1, 0, kRiver, 0, 1},
        {"ocean south", 0, 1, kOcean, 0, 1},
        {"irrigation west", -1, 0, -1, kIrrigated, 1},
        {"the square a river", 0, 0, kRiver, 0, 1},
        {"a river city east", 1, 0, kRiver, kCity, 0},
        {"an irrigated city north", 0, -1, -1, kCity | kIrrigated, 0},
        {"ocean north-east", 1, -1, kOcean, 0, 0},
        {"a mine south", 0, 1, -1, kMined | kRoad, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fill_terrain(20, 20, 24, 24, barren);
        for (int y = 20; y <= 24; ++y)
            for (int x = 20; x <= 24; ++x) set_improvements(x, y, 0);
        if (c.terrain >= 0) set_terrain(22 + c.dx, 22 + c.dy, c.terrain);
        set_improvements(22 + c.dx, 22 + c.dy, c.bits);
        EXPECT_EQ(water(22, 22), c.expected);
    }
}

// The neighbours are not wrapped: a river in column 79 is not beside
// column 0, nor a river in column 0 beside column 79.
TEST_F(SettlerSquaresTest, WaterAcrossTheSeamDoesNotCount) {
    set_terrain(79, 10, kRiver);
    set_terrain(0, 30, kRiver);
    EXPECT_EQ(water(0, 10), 0);
    EXPECT_EQ(water(79, 30), 0);
    EXPECT_EQ(water(78, 10), 1);
    EXPECT_EQ(water(1, 30), 1);
}

// What a square is worth: a mine adding two or more first, then
// irrigation that needs water beside the square and has it; nothing on a
// square with a city, irrigation or a mine.
TEST_F(SettlerSquaresTest, WhatASquareIsWorthWorking) {
    struct Case {
        const char *what;
        int terrain;
        uint8_t bits;
        bool wet;
        int16_t expected;
    };
    const Case cases[] = {
        {"a rich mine", rich, 0, false, 2},
        {"a rich mine by water", rich, 0, true, 2},
        {"a rich mine and a road", rich, kRoad, false, 2},
        {"a rich mine, mined", rich, kMined, false, 0},
        {"a rich mine, irrigated", rich, kIrrigated, false, 0},
        {"a rich mine, a city", rich, kCity, false, 0},
        {"thirsty land by water", thirsty, 0, true, 1},
        {"thirsty land, dry", thirsty, 0, false, 0},
        {"thirsty land by water, irrigated", thirsty, kIrrigated, true, 0},
        {"thirsty land by water, a city", thirsty, kCity, true, 0},
        {"barren land by water", barren, 0, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        set_terrain(40, 20, c.terrain);
        set_improvements(40, 20, c.bits);
        set_terrain(40, 21, c.wet ? kOcean : barren);
        EXPECT_EQ(work(40, 20), c.expected);
    }
    // A river square waters itself, whatever lies beside it.
    set_terrain(40, 21, barren);
    set_terrain(40, 20, kRiver);
    set_improvements(40, 20, 0);
    const std::vector<int64_t> &rules = facts().nums("rules.terrain_work");
    const bool river_thirsty = rules[6 * kRiver] == -2 && rules[6 * kRiver + 2] >= -2;
    EXPECT_EQ(work(40, 20), river_thirsty ? 1 : 0);
}

}  // namespace settler_squares_test_cpp
