// One step of a unit inside the unit turn, on the paths that go beyond the
// move's cost: attacks on cities and what they do to the city, a city taken
// without defenders, diplomats and caravans at cities, boarding a ship, the
// cargo that moves with its ship and landing, the zones of control, the
// territories and treaties that stop a step, and the barbarians' rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "tests/game/units/unit_turn_kit.h"

namespace unit_step_test_cpp {

using namespace gv;
using Input = UnitTurnKit::Input;

constexpr int16_t kOther = 5;
constexpr int16_t kBarbarians = 0;
constexpr int kDiplomat = 26;
constexpr int kCaravan = 27;
constexpr uint8_t kSentry = 0x01;
constexpr uint8_t kFortified = 0x08;
constexpr uint8_t kCityAttacked = 0x10;
constexpr uint32_t kCityWalls = 0x80;
constexpr int16_t kDefenderType = 1;
constexpr int16_t kContact = 0x01;  // the levy: attack 1, defence 1
// The site layer: the territory mark of a square lies 80 columns right.
constexpr int kSiteLayer = 80;

class UnitStepTest : public UnitTurnKit {
  protected:
    void SetUp() override {
        UnitTurnKit::SetUp();
        g_difficultyLevel = 2;
        // The nations have met: a first contact would hold an audience and
        // redraw the map, with draws of its own.
        for (const int16_t a : {int16_t{kHuman}, kComputer, kOther})
            for (const int16_t b : {int16_t{kHuman}, kComputer, kOther})
                if (a != b) g_diplomacyStatus[a][b] = kContact;
    }
    // The strength of a unit of the type in attack, and of a levy defending
    // land without a bonus, unfortified, as the fight reckons them.
    static int16_t attack_of(int type) { return static_cast<int16_t>(unit_value(type, UnitField::kAttack) * 8); }
    static int16_t levy_defence(int factor) {
        return static_cast<int16_t>(unit_value(kDefenderType, UnitField::kDefence) * kNoDefenceBonus * factor);
    }
};

// ---- Attacks on cities.

TEST_F(UnitStepTest, AnAttackOnACityShrinksItUnlessWalledOrFromTheSea) {
    const int land = soldier();
    const int ship = first_type([](int t) {
        return unit_value(t, UnitField::kDomain) == 2 && unit_value(t, UnitField::kAttack) > 1 && t != 22;
    });
    ASSERT_NE(ship, -1);
    struct Case {
        const char *what;
        int attacker;
        bool from_sea;
        int size;
        bool walls;
        bool wins;
        int size_after;  // 0: the city is gone
    };
    const Case cases[] = {
        {"a won attack takes a size", land, false, 3, false, true, 2},
        {"walls keep the size", land, false, 3, true, true, 3},
        {"a ship's won attack keeps the size", ship, true, 3, false, true, 3},
        {"a lost attack keeps the size", land, false, 3, false, false, 3},
        {"a won attack on size 1 destroys the city", land, false, 1, false, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        for (int k = 0; k < 128; ++k) g_cities[k].status() = 0xFF;
        fill_terrain(0, 0, 79, 49, plain_land());
        set_improvements(11, 10, 0);
        if (c.from_sea) set_terrain(10, 10, kOcean);
        put_city(0, kComputer, 11, 10, c.size, c.walls ? kCityWalls : 0);
        g_cities[0].knownSize() = 9;
        const int16_t def = place(kComputer, kDefenderType, 11, 10);
        const int16_t att = place(kHuman, c.attacker, 10, 10);
        const int16_t a = attack_of(c.attacker);
        const int16_t d = levy_defence(c.walls ? 12 : 4);
        seed_where({a, d}, [&](const std::vector<int16_t> &r) { return (r[1] < r[0]) == c.wins; });
        watch(FR_DestroyCity, {2, 2, 2});
        EXPECT_EQ(run(kHuman, {{'6'}, {' '}}), 0);
        const std::vector<int32_t> got = draws();
        ASSERT_GE(got.size(), 2u);
        EXPECT_EQ(got[0], a);
        EXPECT_EQ(got[1], d);
        const UnitRecord ar = g_units[kHuman][att];
        if (!c.wins) {
            EXPECT_EQ(ar.type(), 0xFF) << "the attacker died";
            EXPECT_EQ(g_units[kComputer][def].type(), kDefenderType);
            EXPECT_EQ(g_cities[0].size(), c.size);
            EXPECT_EQ(g_cities[0].status() & kCityAttacked, 0) << "a dead attacker marks nothing";
            continue;
        }
        EXPECT_EQ(g_units[kComputer][def].type(), 0xFF) << "the defender died";
        EXPECT_EQ(ar.x(), 10) << "the attacker never moves into the square it attacked";
        EXPECT_EQ(ar.movesLeft(), 0);
        EXPECT_EQ(ar.gotoX(), 0xFF);
        if (c.size_after == 0) {
            EXPECT_EQ(calls_of({"DestroyCity"}), (std::vector<GameCall>{{"DestroyCity", {0, 11, 10}}}));
            continue;
        }
        EXPECT_TRUE(calls_of({"DestroyCity"}).empty());
        EXPECT_EQ(g_cities[0].size(), c.size_after);
        EXPECT_EQ(g_cities[0].knownSize(), c.size_after) << "the human saw the fight";
        EXPECT_NE(g_cities[0].status() & kCityAttacked, 0);
    }
}

TEST_F(UnitStepTest, AnEmptyEnemyCityIsTakenByTheLandUnitThatEntersIt) {
    put_city(0, kComputer, 11, 10, 3);
    const int16_t u = place(kHuman, soldier(), 10, 10);
    watch(FR_CaptureCity, {2, 2, 2});
    EXPECT_EQ(run(kHuman, {{'6'}}), 0);
    EXPECT_EQ(g_units[kHuman][u].x(), 11);
    EXPECT_EQ(calls_of({"CaptureCity"}), (std::vector<GameCall>{{"CaptureCity", {kHuman, 0, 0}}}));
    EXPECT_EQ(occupancy(11, 10) & 0x07, kHuman) << "the square is the human's";
}

TEST_F(UnitStepTest, AnAttackWithTwoThirdsAsksTheHumanFirst) {
    open_dialogs();
    put_city(0, kComputer, 11, 10, 3);
    struct Case {
        int16_t answer;
        bool fights;
    };
    for (const Case c : {Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.answer);
        remove_all_units();
        const int16_t def = place(kComputer, kDefenderType, 11, 10);
        const int16_t att = place(kHuman, soldier(), 10, 10);
        g_units[kHuman][att].movesLeft() = 2;
        g_resumeAfterLoad = 1;
        dialogs_.clear();
        answers = {c.answer};
        run(kHuman, {{'6'}, {' '}});
        ASSERT_FALSE(dialogs_.empty());
        EXPECT_EQ(dialogs_.front().text, facts().str("units.text_46AB") + "2" + facts().str("units.text_46B6"));
        EXPECT_EQ(dialogs_.front().x, 100);
        EXPECT_EQ(dialogs_.front().y, 16);
        const bool fought = g_units[kComputer][def].type() == 0xFF || g_units[kHuman][att].type() == 0xFF;
        EXPECT_EQ(fought, c.fights);
        if (!c.fights) {
            EXPECT_EQ(g_units[kHuman][att].x(), 10);
            EXPECT_EQ(blinked(), (std::vector<int16_t>{att, att}))
                << "a declined attack costs nothing: the unit is asked again";
        }
    }
}

}  // namespace unit_step_test_cpp
