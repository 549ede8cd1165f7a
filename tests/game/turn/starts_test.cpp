// The start positions' balance on a small world: the points of a start's
// nearest rival on its land mass, its river or grassland squares and its
// land mass's size, and the settlers and advances the nations behind the
// best get.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "tests/game/map/map_kit.h"
#include "tests/game/newgame_kit.h"

namespace starts_test_cpp {

using namespace gv;

constexpr uint8_t kFreeUnit = 0xFF;
constexpr int kNations = 8;
constexpr int kUnitSlots = 128;

class StartsTest : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        add_new_game_doubles(world, [this](const char *name, NewGameDoubleFn fn) {
            add_double(name, std::move(fn));
        });
        free_all_slots();
        watch(FR_CreateUnit, {2, 2, 2, 2});
        watch(FR_CompleteResearch, {2, 2});
    }
    int16_t balance() {
        world.publish(code_of);
        return call_c(kSite, BalanceStartPositions);
    }
    // Slot n's settlers at (x, y) on land body b; the square and its eight
    // neighbours of one terrain.
    void start(int n, int x, int y, int16_t b, int16_t around) {
        const UnitRecord u = g_units[n][0];
        u.type() = 0;
        u.x() = uint8_t(x);
        u.y() = uint8_t(y);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) world.terrain_at(x + dx, y + dy) = around;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -12; dx <= 12; ++dx) world.body_at(x + dx, y + dy) = b;
    }
    NewGameWorld world;
};

TEST_F(StartsTest, NationsBehindTheBestGetSettlersAndAdvances) {
    constexpr int16_t kGrass = NewGameWorld::kGrassland;
    constexpr int16_t kOcean = NewGameWorld::kOcean;
    constexpr int16_t kRiver = NewGameWorld::kRiver;
    // 1: alone (4), two rivers among grassland (2), 200 squares (2): 8.
    start(1, 10, 5, 1, kGrass);
    world.terrain_at(9, 5) = kRiver;
    world.terrain_at(11, 6) = kRiver;
    world.body_size[1] = 200;
    // 2 and 3: rivals at 9 (0), grassland (1), 99 squares (0): 1 each,
    // 7 behind.
    start(2, 10, 15, 2, kGrass);
    start(3, 19, 15, 2, kGrass);
    world.body_size[2] = 99;
    // 4 and 5: rivals at 20 (2); 4 on grassland (1), 5 by the sea (0);
    // 150 squares (1): 4 and 3, 4 and 5 behind.
    start(4, 10, 25, 3, kGrass);
    start(5, 30, 25, 3, kOcean);
    world.terrain_at(30, 25) = kGrass;  // the start itself is land
    world.body_size[3] = 150;
    // 6: alone (4), grassland (1), 50 squares (0): 5, 3 behind.
    start(6, 10, 35, 4, kGrass);
    world.body_size[4] = 50;
    // 7: as 1, with three rivers: 8, the best too.
    start(7, 50, 35, 5, kRiver);
    world.body_size[5] = 250;

    EXPECT_EQ(balance(), 1) << "the first of the best, none far";
    std::map<int, int> settlers, advances;
    for (const GameCall &c : calls()) {
        if (c.name == "CreateUnit") {
            EXPECT_EQ(c.args[1], 0u);
            const UnitRecord first = g_units[c.args[0]][0];
            EXPECT_EQ(c.args[2], first.x());
            EXPECT_EQ(c.args[3], first.y());
            ++settlers[int(c.args[0])];
        }
        if (c.name == "CompleteResearch") {
            EXPECT_EQ(c.args[1], 0u);
            ++advances[int(c.args[0])];
        }
    }
    EXPECT_EQ(settlers, (std::map<int, int>{{2, 1}, {3, 1}, {4, 1}, {5, 1}}));
    EXPECT_EQ(advances, (std::map<int, int>{{2, 4}, {3, 4}, {4, 1}, {5, 2}, {6, 3}}));
}

TEST_F(StartsTest, TheLastBestWithAFarRivalIsTheResult) {
    // Four nations in a row on one land mass of 300 squares, all on
    // grassland: 1 and 2 are 10 apart, 4 and 5 15 apart; each has 1 + 1 + 2
    // = 4 points and a rival 10 or more away: the last of them is the result
    // and nobody is helped.
    start(1, 10, 10, 1, NewGameWorld::kGrassland);
    start(2, 20, 10, 1, NewGameWorld::kGrassland);
    start(4, 40, 10, 1, NewGameWorld::kGrassland);
    start(5, 55, 10, 1, NewGameWorld::kGrassland);
    world.body_size[1] = 300;
    EXPECT_EQ(balance(), 5);
    for (const std::string &name : call_names()) {
        EXPECT_NE(name, "CreateUnit");
        EXPECT_NE(name, "CompleteResearch");
    }
}

TEST_F(StartsTest, WithNoNationPlacedTheResultIsMinusOne) {
    EXPECT_EQ(balance(), -1);
}

}  // namespace starts_test_cpp
