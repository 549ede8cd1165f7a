// The computer players' plan lists: objectives and goals kept by priority,
// the duplicate rule, full lists, the shift that passes over priority-0
// entries, the rebuild of the objectives from the goals, the removal of
// goals near a square, and the unit an objective of role 3 or 4 sends at
// once.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "tests/game/ai/strategy_kit.h"

namespace plans_test_cpp {

using namespace gv;

constexpr int16_t kNation = 3;
using Plans = std::vector<PlanEntry>;

class PlansTest : public StrategyTest {
  protected:
    void add_objective(int16_t n, PlanEntry e) {
        call_c(kSite, AddAiObjective, n, e.x, e.y, e.role, e.priority);
    }
    void add_goal(int16_t n, PlanEntry e) {
        call_c(kSite, AddAiStrategicGoal, n, e.x, e.y, e.role, e.priority);
    }
};

TEST_F(PlansTest, AnObjectiveIsAddedOnceAtItsPriorityOrAbove) {
    struct Case {
        const char *what;
        Plans before;
        PlanEntry added;
        Plans after;
    };
    const std::vector<Case> cases = {
        {"into an empty list", {}, {5, 5, 1, 3}, {{5, 5, 1, 3}}},
        {"the same again", {{5, 5, 1, 3}}, {5, 5, 1, 3}, {{5, 5, 1, 3}}},
        {"a larger priority does not upgrade it", {{5, 5, 1, 3}}, {5, 5, 1, 5}, {{5, 5, 1, 3}}},
        {"a smaller priority stands as a second entry",
         {{5, 5, 1, 3}},
         {5, 5, 1, 2},
         {{5, 5, 1, 3}, {5, 5, 1, 2}}},
        {"another role is another objective",
         {{5, 5, 1, 3}},
         {5, 5, 2, 3},
         {{5, 5, 1, 3}, {5, 5, 2, 3}}},
        {"before the first smaller priority",
         {{1, 1, 0, 6}, {2, 2, 0, 4}, {3, 3, 0, 1}},
         {9, 9, 2, 4},
         {{1, 1, 0, 6}, {2, 2, 0, 4}, {9, 9, 2, 4}, {3, 3, 0, 1}}},
        {"larger first", {{1, 1, 0, 2}}, {9, 9, 2, 7}, {{9, 9, 2, 7}, {1, 1, 0, 2}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        set_objectives(kNation, c.before);
        add_objective(kNation, c.added);
        EXPECT_EQ(objectives(kNation), c.after);
    }
}

TEST_F(PlansTest, AFullListIgnoresAnObjectiveOfNoLargerPriority) {
    Plans full;
    for (int16_t k = 0; k < 32; ++k)
        full.push_back({k, 1, 1, static_cast<int16_t>(k < 16 ? 9 : 4)});
    set_objectives(kNation, full);
    add_objective(kNation, {70, 40, 2, 4});
    EXPECT_EQ(objectives(kNation), full);
    EXPECT_TRUE(args_of("ShiftAiObjectivesDown").empty());

    // A priority of 5 goes before the first 4; the last entry is lost.
    add_objective(kNation, {70, 40, 2, 5});
    Plans want(full.begin(), full.begin() + 16);
    want.push_back({70, 40, 2, 5});
    want.insert(want.end(), full.begin() + 16, full.begin() + 31);
    EXPECT_EQ(objectives(kNation), want);
    EXPECT_EQ(args_of("ShiftAiObjectivesDown"), (std::vector<std::vector<int16_t>>{{kNation, 16}}));
}

// A used entry of priority 0 is passed over by the shift: the entry before
// it is copied over it, and the one after it appears twice.
TEST_F(PlansTest, TheShiftPassesOverAPriorityZeroEntry) {
    set_objectives(kNation, {{1, 1, 1, 3}, {2, 2, 1, 0}, {3, 3, 1, 2}, {4, 4, 2, 1}});
    add_objective(kNation, {9, 9, 2, 5});
    EXPECT_EQ(objectives(kNation),
              (Plans{{9, 9, 2, 5}, {1, 1, 1, 3}, {3, 3, 1, 2}, {3, 3, 1, 2}, {4, 4, 2, 1}}));

    // The goals shift alike over their 16 slots.
    set_goals(kNation, {{1, 1, 1, 3}, {2, 2, 1, 0}, {3, 3, 1, 2}});
    add_goal(kNation, {9, 9, 0, 5});
    EXPECT_EQ(goals(kNation), (Plans{{9, 9, 0, 5}, {1, 1, 1, 3}, {3, 3, 1, 2}, {3, 3, 1, 2}}));
}

TEST_F(PlansTest, GoalsFollowTheObjectivesRulesOverSixteenSlots) {
    add_goal(kNation, {5, 5, 0, 3});
    add_goal(kNation, {5, 5, 0, 3});
    add_goal(kNation, {5, 5, 0, 5});
    add_goal(kNation, {5, 5, 0, 2});
    EXPECT_EQ(goals(kNation), (Plans{{5, 5, 0, 3}, {5, 5, 0, 2}}));

    Plans full;
    for (int16_t k = 0; k < 16; ++k) full.push_back({k, 2, 0, 2});
    set_goals(kNation, full);
    add_goal(kNation, {40, 40, 0, 2});
    EXPECT_EQ(goals(kNation), full);
    add_goal(kNation, {40, 40, 0, 3});
    Plans want = {{40, 40, 0, 3}};
    want.insert(want.end(), full.begin(), full.begin() + 15);
    EXPECT_EQ(goals(kNation), want);
    EXPECT_EQ(args_of("ShiftAiStrategicGoalsDown"),
              (std::vector<std::vector<int16_t>>{{kNation, 0}, {kNation, 1}, {kNation, 0}}));
    // The objectives of the nation are not touched.
    EXPECT_TRUE(objectives(kNation).empty());
}

TEST_F(PlansTest, ClearingGoalsFreesEverySlotAndKeepsTheSquares) {
    set_goals(kNation, {{7, 8, 0, 3}, {9, 10, 1, 2}});
    set_goals(kNation + 1, {{1, 1, 0, 3}});
    call_c(kSite, ClearAiStrategicGoals, kNation);
    EXPECT_TRUE(goals(kNation).empty());
    EXPECT_EQ(goal_slot(kNation, 0), (PlanEntry{7, 8, -1, 0}));
    EXPECT_EQ(goal_slot(kNation, 1), (PlanEntry{9, 10, -1, 0}));
    EXPECT_EQ(goals(kNation + 1), (Plans{{1, 1, 0, 3}}));
}

TEST_F(PlansTest, GoalsOfTheRoleNearASquareLoseTheirRole) {
    const Plans start = {
        {10, 10, 0, 5}, {12, 10, 0, 4}, {10, 10, 1, 4}, {15, 10, 0, 3}, {79, 10, 0, 2}};
    struct Case {
        int16_t role, x, y, distance;
        std::vector<bool> removed;
    };
    const Case cases[] = {
        {0, 10, 10, 0, {true, false, false, false, false}},
        {0, 10, 10, 2, {true, true, false, false, false}},
        {0, 10, 10, 4, {true, true, false, false, false}},
        {0, 11, 10, 4, {true, true, false, true, false}},
        {1, 10, 10, 4, {false, false, true, false, false}},
        // Columns wrap: 79 is one square from 0.
        {0, 0, 10, 1, {false, false, false, false, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "role " << c.role << " at " << c.x << " distance " << c.distance);
        set_goals(kNation, start);
        call_c(kSite, RemoveAiStrategicGoalsNear, kNation, c.role, c.x, c.y, c.distance);
        for (int16_t k = 0; k < 5; ++k) {
            PlanEntry want = start[static_cast<size_t>(k)];
            if (c.removed[static_cast<size_t>(k)]) want.role = -1;
            // A removed goal keeps its square and priority.
            EXPECT_EQ(goal_slot(kNation, k), want) << k;
        }
    }
}

TEST_F(PlansTest, TheRebuildTurnsGoalsOfRolesUpToTwoIntoObjectivesInGoalOrder) {
    set_objectives(kNation, {{1, 2, 3, 9}, {3, 4, 1, 8}});
    // A removed goal (role FF), a goal of role 3 and one of role 6 stay
    // goals; a role byte read as negative counts as at most 2.
    set_goals(kNation, {{20, 20, 3, 7},
                        {21, 21, 2, 6},
                        {22, 22, -1, 6},
                        {23, 23, 0, 5},
                        {24, 24, 6, 5},
                        {25, 25, 1, 2},
                        {26, 26, -3, 1}});
    const Plans goals_before = goals(kNation);
    call_c(kSite, RebuildAiObjectives, kNation);
    EXPECT_EQ(objectives(kNation),
              (Plans{{21, 21, 2, 6}, {23, 23, 0, 5}, {25, 25, 1, 2}, {26, 26, -3, 1}}));
    EXPECT_EQ(args_of("AddAiObjective"),
              (std::vector<std::vector<int16_t>>{{kNation, 21, 21, 2, 6},
                                                 {kNation, 23, 23, 0, 5},
                                                 {kNation, 25, 25, 1, 2},
                                                 {kNation, 26, 26, -3, 1}}));
    EXPECT_EQ(goals(kNation), goals_before);
    // The emptied slots keep their squares.
    EXPECT_EQ(objective_slot(kNation, 5), (PlanEntry{0, 0, -1, 0}));
}

// During its own unit turn a computer nation's objective of role 3 or 4
// sends the first unit of that role on the objective's body that can reach
// it with the moves it has left.
class DispatchTest : public PlansTest {
  protected:
    void SetUp() override {
        PlansTest::SetUp();
        land_body(0, 0, 79, 49, 1, 3000, 200);
        sea_body(20, 10, 40, 30, 2);
        sea_body(50, 10, 60, 30, 3);
        g_activeZan = kNation;
        ship = first_type([](int t) {
            return unit_value(t, UnitField::kRole) == 3 && unit_value(t, UnitField::kDomain) == 2;
        });
        air = first_type([](int t) { return unit_value(t, UnitField::kRole) == 4; });
        ASSERT_GE(ship, 0);
        ASSERT_GE(air, 0);
    }
    int ship = -1;
    int air = -1;
};

TEST_F(DispatchTest, ASeaUnitWithSixThirdsGoesThreeSquaresButNotFour) {
    struct Case {
        const char *what;
        int16_t tx, ty;
        bool sent;
    };
    const Case cases[] = {
        {"3 away on its own sea", 28, 20, true},
        {"4 away", 29, 20, false},
        {"on another sea", 52, 20, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        const int16_t u = place(kNation, ship, 25, 20, 0x05);
        g_units[kNation][u].movesLeft() = 6;
        set_objectives(kNation, {});
        add_objective(kNation, {c.tx, c.ty, 3, 2});
        if (c.sent) {
            EXPECT_EQ(goto_of(kNation, u), (std::pair<int, int>{c.tx, c.ty}));
            // Marked busy, its standing orders cleared.
            EXPECT_EQ(g_units[kNation][u].flags(), 0x10);
        } else {
            EXPECT_EQ(goto_of(kNation, u).first, 0xFF);
            EXPECT_EQ(g_units[kNation][u].flags(), 0x05);
        }
        // The objective is listed either way.
        EXPECT_EQ(objectives(kNation), (Plans{{c.tx, c.ty, 3, 2}}));
    }
}

TEST_F(DispatchTest, OnlyTheFirstFitUnitOfTheActiveComputerNationIsSent) {
    struct Case {
        const char *what;
        int16_t nation, active, role;
        bool sent;
    };
    const Case cases[] = {
        {"the active computer nation", kNation, kNation, 3, true},
        {"not its unit turn", kNation, 5, 3, false},
        {"the human", kHuman, kHuman, 3, false},
        {"a role of 2 sends nobody", kNation, kNation, 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        g_activeZan = c.active;
        // Slot 0 has no moves left, slot 1 is of another role, slots 2 and 3
        // could both go.
        const int16_t tired = place(c.nation, ship, 25, 20);
        g_units[c.nation][tired].movesLeft() = 0;
        const int16_t other = place(c.nation, air, 25, 21);
        const int16_t first = place(c.nation, ship, 26, 20);
        const int16_t second = place(c.nation, ship, 26, 21);
        for (int16_t u : {other, first, second}) g_units[c.nation][u].movesLeft() = 9;
        set_objectives(c.nation, {});
        add_objective(c.nation, {27, 20, c.role, 2});
        EXPECT_EQ(goto_of(c.nation, tired).first, 0xFF);
        EXPECT_EQ(goto_of(c.nation, other).first, 0xFF);
        EXPECT_EQ(goto_of(c.nation, first).first, c.sent ? 27 : 0xFF);
        EXPECT_EQ(goto_of(c.nation, second).first, 0xFF);
    }
    // An air unit answers an objective of role 4 on its body (land here).
    remove_all_units();
    g_activeZan = kNation;
    const int16_t plane = place(kNation, air, 5, 5, 0x08);
    g_units[kNation][plane].movesLeft() = 30;
    set_objectives(kNation, {});
    add_objective(kNation, {10, 5, 4, 3});
    EXPECT_EQ(goto_of(kNation, plane), (std::pair<int, int>{10, 5}));
    EXPECT_EQ(g_units[kNation][plane].flags(), 0x10);
}

}  // namespace plans_test_cpp
