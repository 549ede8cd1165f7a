// The settlers' work orders over the turns they take: each order's counter,
// the turn the work is done and what it does to the square (irrigation,
// mines that add or change the terrain, roads and railroads by the
// terrain's move cost, fortresses, pollution cleaned), the refusals with
// their notes, and joining and founding cities.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "tests/game/units/unit_turn_kit.h"

namespace settler_work_test_cpp {

using namespace gv;
using Input = UnitTurnKit::Input;

constexpr int kSettlers = 0;
constexpr int kRiver = 11;
// Terrain types of the rules, by what their work rules do (checked below
// against the facts).
constexpr int kDunes = 0;   // irrigation beside water, a mine that adds
constexpr int kMeadow = 1;  // a mine that plants another terrain
constexpr int kWoods = 3;   // irrigation that clears it to another terrain
constexpr int kPeaks = 5;   // no irrigation
constexpr int16_t kIrrigationRules = 0x02;
constexpr int16_t kBridges = 19;
constexpr int16_t kFortresses = 45;
constexpr int16_t kRailroads = 49;

class SettlerWorkTest : public UnitTurnKit {
  protected:
    void SetUp() override {
        UnitTurnKit::SetUp();
        g_gameRuleFlags = kIrrigationRules;
        watch(FR_ShowErrorNote, {4});
    }
    // Word w of the work rule of a terrain type.
    int16_t work_rule(int terrain, int w) const {
        return static_cast<int16_t>(
            facts().nums("rules.terrain_work")[static_cast<size_t>(terrain * 6 + w)]);
    }
    // The notes shown, by their labels.
    std::vector<uint32_t> notes() const {
        std::vector<uint32_t> out;
        for (const GameCall &c : calls_of({"ShowErrorNote"})) out.push_back(c.args[0] & 0xFFFF);
        return out;
    }
};

TEST_F(SettlerWorkTest, TheRulesHaveTheTerrainsTheseTestsWorkOn) {
    EXPECT_EQ(work_rule(kDunes, 0), -2);
    EXPECT_LT(work_rule(kDunes, 2), -1);
    EXPECT_GE(work_rule(kMeadow, 2), 0);
    EXPECT_GE(work_rule(kWoods, 0), 0);
    EXPECT_EQ(work_rule(kPeaks, 0), -1);
    EXPECT_EQ(work_rule(kWoods, 2), -1);
}

TEST_F(SettlerWorkTest, EachOrderIsDoneOnItsTurnAndChangesTheSquare) {
    struct Case {
        const char *what;
        int16_t key;
        int terrain;
        uint8_t before;   // the square's improvements at the start
        int16_t advance;  // the nation knows it (-1: none)
        int turns;        // the turn the work is done
        uint8_t flag;     // the order's flags while it lasts
        uint8_t after;    // the improvements when done
        int code;         // the terrain code when done (-1: unchanged)
    };
    const uint8_t woods_cleared = static_cast<uint8_t>(work_rule(kWoods, 0));
    const uint8_t meadow_planted = static_cast<uint8_t>(work_rule(kMeadow, 2));
    const Case cases[] = {
        {"irrigation beside a river", 'i', kDunes, 0x00, -1, work_rule(kDunes, 1), 0x40, 0x02, -1},
        {"irrigation replaces a mine", 'i', kDunes, 0x04, -1, work_rule(kDunes, 1), 0x40, 0x02, -1},
        {"irrigation that clears the terrain", 'i', kWoods, 0x06 & 0x04, -1, work_rule(kWoods, 1),
         0x40, 0x00, woods_cleared},
        {"a mine that adds", 'm', kDunes, 0x02, -1, work_rule(kDunes, 3), 0x80, 0x04, -1},
        {"a mine that plants another terrain", 'm', kMeadow, 0x00, -1, work_rule(kMeadow, 3), 0x80,
         0x00, meadow_planted},
        {"a road on move cost 1", 'r', kMeadow, 0x00, -1, 2 * move_cost(kMeadow), 0x02, 0x08, -1},
        {"a road on move cost 2", 'r', kWoods, 0x00, -1, 2 * move_cost(kWoods), 0x02, 0x08, -1},
        {"a railroad on move cost 1", 'r', kMeadow, 0x08, kRailroads, 4 * move_cost(kMeadow), 0x02,
         0x18, -1},
        {"a railroad on move cost 2", 'r', kWoods, 0x08, kRailroads, 4 * move_cost(kWoods), 0x02,
         0x18, -1},
        {"a fortress", 'f', kMeadow, 0x00, kFortresses, move_cost(kMeadow) + 4, 0xC0, 0x20, -1},
        {"pollution cleaned", 'p', kMeadow, 0x40, -1, 4, 0x82, 0x00, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        for (int a = 0; a < 5; ++a) g_zanKnownAdvances[kHuman][a] = 0;
        if (c.advance != -1) learn(kHuman, c.advance);
        set_terrain(10, 10, c.terrain);
        set_terrain(11, 10, kRiver);
        set_improvements(10, 10, c.before);
        set_seen(10, 10, 0);
        g_pollutedTileCount = 7;
        const int16_t u = place(kHuman, kSettlers, 10, 10);
        for (int turn = 1; turn <= c.turns; ++turn) {
            SCOPED_TRACE("turn " + std::to_string(turn));
            // The first turn the player gives the order; then it goes on
            // without input, and the turn waits at its end for the player.
            if (turn == 1) {
                run(kHuman, {{c.key}});
            } else {
                run(kHuman, {{kUnitPanelKey}});
                EXPECT_EQ(blinked(), std::vector<int16_t>{128}) << "the settler took no input";
            }
            const UnitRecord r = g_units[kHuman][u];
            EXPECT_EQ(r.movesLeft(), 0) << "the work takes the whole turn";
            if (turn < c.turns) {
                EXPECT_EQ(r.flags(), c.flag);
                EXPECT_EQ(r.rangeOrWork(), turn);
                EXPECT_EQ(improvements(10, 10), c.before) << "not yet";
            }
        }
        const UnitRecord r = g_units[kHuman][u];
        EXPECT_EQ(r.flags(), 0);
        EXPECT_EQ(r.rangeOrWork(), 0);
        EXPECT_EQ(improvements(10, 10), c.after);
        if (c.code != -1) {
            EXPECT_EQ(layer(10, 10), c.code);
            EXPECT_EQ(seen(10, 10) & kNoVillage, kNoVillage) << "no village can appear there";
        } else {
            EXPECT_EQ(layer(10, 10), code_of(c.terrain));
        }
        EXPECT_EQ(g_pollutedTileCount, c.key == 'p' ? 6 : 7);
        // The next turn the settler is free for the player again.
        run(kHuman, {{' '}});
        EXPECT_EQ(blinked(), std::vector<int16_t>{u});
    }
}

TEST_F(SettlerWorkTest, RefusedOrdersShowTheirNotesAndCostNothing) {
    struct Case {
        const char *what;
        int16_t key;
        int type;
        int terrain;
        bool water;     // a river beside the square
        uint32_t note;  // 0: none
    };
    const Case cases[] = {
        {"irrigation by another unit", 'i', soldier(), kDunes, true, 0x4620},
        {"irrigation where none can be", 'i', kSettlers, kPeaks, true, 0x4629},
        {"irrigation without water beside", 'i', kSettlers, kDunes, false, 0x462F},
        {"a mine by another unit", 'm', soldier(), kDunes, true, 0x4637},
        {"a mine where none can be", 'm', kSettlers, kWoods, true, 0x4640},
        {"a road by another unit", 'r', soldier(), kDunes, true, 0x4617},
        {"pollution by another unit", 'p', soldier(), kDunes, true, 0x460E},
        {"a city by another unit", 'b', soldier(), kDunes, true, 0x4647},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        fill_terrain(9, 9, 11, 11, kDunes);
        set_terrain(10, 10, c.terrain);
        if (c.water) set_terrain(11, 10, kRiver);
        set_improvements(10, 10, 0);
        const int16_t u = place(kHuman, c.type, 10, 10);
        run(kHuman, {{c.key}, {' '}});
        EXPECT_EQ(notes(), std::vector<uint32_t>{c.note});
        EXPECT_EQ(g_units[kHuman][u].flags(), 0);
        EXPECT_EQ(blinked(), (std::vector<int16_t>{u, u})) << "its moves stay: asked again";
        EXPECT_EQ(improvements(10, 10), 0);
    }
}

TEST_F(SettlerWorkTest, ASettlerJoinsACityBelowTenAndFoundsOnlyOnLandInsideTheRows) {
    struct Case {
        const char *what;
        int y;
        int city_size;  // 0: no city there
        bool used;      // the settler is gone
        int size_after;
        uint32_t note;
    };
    const Case cases[] = {
        {"joining a city of 9", 10, 9, true, 10, 0},
        {"a city of 10 is full", 10, 10, false, 10, 0x4650},
        {"founding on row 1 does nothing", 1, 0, false, 0, 0},
        {"founding on row 48 does nothing", 48, 0, false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        for (int k = 0; k < 128; ++k) g_cities[k].status() = 0xFF;
        set_improvements(10, c.y, 0);
        if (c.city_size != 0) put_city(0, kHuman, 10, c.y, c.city_size);
        const int16_t u = place(kHuman, kSettlers, 10, c.y);
        g_mapViewTop = static_cast<int16_t>(c.y - 5);
        run(kHuman, {{'b'}, {' '}});
        EXPECT_EQ(g_units[kHuman][u].type() == 0xFF, c.used);
        if (c.city_size != 0) {
            EXPECT_EQ(g_cities[0].size(), c.size_after);
        }
        EXPECT_EQ(notes(), c.note == 0 ? std::vector<uint32_t>{} : std::vector<uint32_t>{c.note});
        if (!c.used) {
            EXPECT_EQ(blinked(), (std::vector<int16_t>{u, u})) << "nothing spent: asked again";
        }
        g_mapViewTop = 0;
    }
}

}  // namespace settler_work_test_cpp
