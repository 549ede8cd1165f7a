// The unit turn of one nation: the player's command keys and what they do
// to the unit, the cost of a step by terrain, roads and railroads with the
// random failure on rough terrain, the order in which the loop takes up a
// nation's units (the view's units first, waiting and sentried units), the
// computer player's orders and their limit, and the human's units that must
// never make the loop run on without input.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "platform/w16/kernel/w16_clock.h"
#include "rt/rt_rand.h"
#include "tests/game/map/side_windows_env.h"
#include "tests/game/units/unit_turn_kit.h"

namespace unit_turn_test_cpp {

using namespace gv;

constexpr int kRiver = 11;
using Input = UnitTurnKit::Input;

class UnitTurnTest : public UnitTurnKit {};

// ---- The player's command keys.

TEST_F(UnitTurnTest, EachCommandKeyDoesItsCommand) {
    const int type = soldier();
    ASSERT_NE(type, -1);
    struct Case {
        const char *what;
        std::vector<Input> keys;
        int dx, dy;     // where the unit ends
        int moves;      // its moves left
        uint8_t flags;  // its flags
        bool deleted;
        size_t blinks;  // how often it was asked
    };
    const Case cases[] = {
        {"space: no orders", {{' '}}, 0, 0, 0, 0x00, false, 1},
        {"s: sentry", {{'s'}}, 0, 0, 0, 0x01, false, 1},
        {"f: fortifying", {{'f'}}, 0, 0, 0, 0x04, false, 1},
        {"D: disband", {{'D'}}, 0, 0, 0, 0x00, true, 1},
        {"keypad 6: east", {{'6'}}, 1, 0, 0, 0x00, false, 1},
        {"keypad 8: north", {{'8'}}, 0, -1, 0, 0x00, false, 1},
        {"keypad 1: south-west", {{'1'}}, -1, 1, 0, 0x00, false, 1},
        {"direction 3: east", {{3}}, 1, 0, 0, 0x00, false, 1},
        {"keypad 5 is no direction", {{'5'}, {' '}}, 0, 0, 0, 0x00, false, 2},
        {"an unknown key asks again", {{'x'}, {' '}}, 0, 0, 0, 0x00, false, 2},
        {"Return at a unit does nothing", {{13}, {' '}}, 0, 0, 0, 0x00, false, 2},
        {"the unit panel key at a unit does nothing",
         {{kUnitPanelKey}, {' '}},
         0,
         0,
         0,
         0x00,
         false,
         2},
        {"g toggles goto mode and asks again", {{'g'}, {' '}}, 0, 0, 0, 0x00, false, 2},
        {"w: the unit comes back in a later pass", {{'w'}, {' '}}, 0, 0, 0, 0x00, false, 2},
        {"c: the view is centred, asked again", {{'c'}, {' '}}, 0, 0, 0, 0x00, false, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        const int16_t u = place(kHuman, type, 10, 10);
        EXPECT_EQ(run(kHuman, c.keys), 0);
        EXPECT_EQ(next_, c.keys.size()) << "every key was taken";
        EXPECT_EQ(blinked(), std::vector<int16_t>(c.blinks, u));
        const UnitRecord r = g_units[kHuman][u];
        if (c.deleted) {
            EXPECT_EQ(r.type(), 0xFF);
            continue;
        }
        EXPECT_EQ(r.x(), 10 + c.dx);
        EXPECT_EQ(r.y(), 10 + c.dy);
        EXPECT_EQ(r.movesLeft(), c.moves);
        EXPECT_EQ(r.flags(), c.flags);
        // The panel is cleared when the turn ends.
        const std::vector<GameCall> panel = calls_of({"DrawUnitInfoPanel"});
        ASSERT_FALSE(panel.empty());
        EXPECT_EQ(panel.back(), (GameCall{"DrawUnitInfoPanel", {0xFFFF, 0}}));
    }
}

TEST_F(UnitTurnTest, GotoModeIsLeftAfterTheKeyThatTogglesIt) {
    const int16_t u = place(kHuman, soldier(), 10, 10);
    EXPECT_EQ(run(kHuman, {{'g'}, {'g'}, {'g'}, {' '}}), 0);
    EXPECT_EQ(g_gotoMode, 1) << "three toggles";
    EXPECT_EQ(blinked().size(), 4u);
    (void)u;
}

TEST_F(UnitTurnTest, TheLeaveKeyReturnsOneWithoutClearingThePanel) {
    const int16_t u = place(kHuman, soldier(), 10, 10);
    EXPECT_EQ(run(kHuman, {{kLeaveTurnKey}}), 1);
    const std::vector<GameCall> panel = calls_of({"DrawUnitInfoPanel"});
    ASSERT_FALSE(panel.empty());
    EXPECT_EQ(panel.back(), (GameCall{"DrawUnitInfoPanel", {kHuman, static_cast<uint32_t>(u)}}));
    EXPECT_EQ(g_units[kHuman][u].movesLeft(), 3);
}

TEST_F(UnitTurnTest, PillageTakesFarmlandThenRailroadThenRoad) {
    const int type = soldier();
    put_city(0, kHuman, 14, 10);
    struct Case {
        uint8_t before;
        uint8_t after;
    };
    const Case cases[] = {
        {0x0A, 0x08},  // road and irrigation: the irrigation goes
        {0x0C, 0x08},  // road and mine: the mine goes
        {0x18, 0x08},  // road and railroad: the railroad goes
        {0x08, 0x00},  // the road
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.before));
        remove_all_units();
        set_improvements(10, 10, c.before);
        const int16_t u = place(kHuman, type, 10, 10);
        EXPECT_EQ(run(kHuman, {{'P'}}), 0);
        EXPECT_EQ(improvements(10, 10), c.after);
        EXPECT_EQ(g_units[kHuman][u].movesLeft(), 0);
    }
}

TEST_F(UnitTurnTest, PillageWithNoCityAnywhereStillTakesTheImprovement) {
    set_improvements(10, 10, 0x08);
    const int16_t u = place(kHuman, soldier(), 10, 10);
    EXPECT_EQ(run(kHuman, {{'P'}}), 0);
    EXPECT_EQ(improvements(10, 10), 0x00);
    EXPECT_EQ(g_units[kHuman][u].movesLeft(), 0);
    EXPECT_TRUE(calls_of({"AddAiObjective"}).empty()) << "nobody owns the square";
}

TEST_F(UnitTurnTest, TheTaxDialogListsTheSharesAndACancelKeepsTheRates) {
    const int16_t u = place(kHuman, soldier(), 10, 10);
    g_taxRate[kHuman] = 4;
    g_scienceRate[kHuman] = 5;
    EXPECT_EQ(run(kHuman, {{'+'}, {' '}}), 0);
    ASSERT_FALSE(dialogs_.empty());
    const std::string text = dialogs_.front().text;
    const std::string title = facts().str("units.text_470B");
    EXPECT_EQ(text.rfind(title, 0), 0u);
    // Ten lines, j = 0..9: the first 0 and 90, the last 90 and 0.
    EXPECT_NE(
        text.find(facts().str("units.text_4720") + "0" + facts().str("units.text_4722") + "90"),
        std::string::npos);
    EXPECT_NE(
        text.find(facts().str("units.text_4720") + "90" + facts().str("units.text_4722") + "0"),
        std::string::npos);
    EXPECT_EQ(text.find(facts().str("units.text_4720") + "100"), std::string::npos);
    EXPECT_EQ(g_taxRate[kHuman], 4);
    EXPECT_EQ(g_scienceRate[kHuman], 5);
    EXPECT_EQ(g_units[kHuman][u].movesLeft(), 0);
}

// ---- The step's cost.

TEST_F(UnitTurnTest, AStepCostsByTerrainRoadAndRailroadWithTheDrawForPartialMoves) {
    const int type = soldier();
    const int cost1 = land_of_cost(1);
    const int cost2 = land_of_cost(2);
    ASSERT_NE(cost1, -1);
    ASSERT_NE(cost2, -1);
    struct Case {
        const char *what;
        int moves;         // thirds before the step
        int terrain;       // of the target
        uint8_t from, to;  // improvements of the two squares
        bool draws;        // a RandomBelow(cost x 3) is drawn
        int cost;          // thirds the step costs when it succeeds
    };
    const Case cases[] = {
        {"a full move enters rough land without a draw", 3, cost2, 0, 0, false, 6},
        {"a full move on cost-1 land", 3, cost1, 0, 0, false, 3},
        {"two thirds on rough land draw", 2, cost2, 0, 0, true, 6},
        {"six thirds still draw", 6, cost2, 0, 0, true, 6},
        {"one third on plain land draws", 1, cost1, 0, 0, true, 3},
        {"road to road costs a third", 2, cost2, 0x08, 0x08, false, 1},
        {"a road only at the target is no road", 3, cost1, 0x00, 0x08, false, 3},
        {"from a railroad the human moves free", 2, cost2, 0x18, 0x08, false, 0},
    };
    const uint16_t seeds[] = {7, 12345, 999};
    for (const Case &c : cases) {
        for (const uint16_t seed : seeds) {
            SCOPED_TRACE(std::string(c.what) + " seed " + std::to_string(seed));
            remove_all_units();
            set_terrain(11, 10, c.terrain);
            set_improvements(10, 10, c.from);
            set_improvements(11, 10, c.to);
            const int16_t u = place(kHuman, type, 10, 10);
            g_units[kHuman][u].movesLeft() = static_cast<int8_t>(c.moves);
            g_resumeAfterLoad = 1;  // the moves stay as set
            const int16_t m3 = static_cast<int16_t>(move_cost(c.terrain) * 3);
            const int16_t r = draw_from(seed, m3);
            const bool fails = c.draws && r > c.moves;
            EXPECT_EQ(run(kHuman, {{'6'}, {' '}, {' '}}), 0);
            std::vector<int32_t> want_draws;
            if (c.draws) want_draws.push_back(m3);
            EXPECT_EQ(draws(), want_draws);
            const UnitRecord rec = g_units[kHuman][u];
            EXPECT_EQ(rec.x(), fails ? 10 : 11);
            const int left = fails ? 0 : std::max(0, c.moves - c.cost);
            // A step that leaves moves asks the player again (space ends it).
            EXPECT_EQ(blinked().size(), left > 0 ? 2u : 1u);
            if (left == 0) {
                EXPECT_EQ(rec.movesLeft(), 0);
            }
        }
    }
}

TEST_F(UnitTurnTest, OnARailroadAComputerUnitAndAUnitOnGotoPayAThird) {
    // Both follow a goto along a road between two waters, starting on a
    // railroad: the
    // computer player leaves a unit with a goto to it, and the human's unit
    // takes the goto's steps without input. Neither moves free: each road
    // step costs a third, so two thirds take each two squares.
    const int type = soldier();
    struct Case {
        const char *what;
        int16_t nation;
        std::vector<Input> script;
    };
    const Case cases[] = {
        {"the computer's unit", kComputer, {}},
        {"the human's unit on goto", kHuman, {{kUnitPanelKey}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        set_improvements(10, 10, 0x18);
        set_improvements(11, 10, 0x08);
        set_improvements(12, 10, 0x08);
        set_terrain(13, 10, land_of_cost(2));
        // Water on both sides: the road is the only way east.
        fill_terrain(8, 9, 16, 9, kOcean);
        fill_terrain(8, 11, 16, 11, kOcean);
        const int16_t u = place(c.nation, type, 10, 10);
        g_units[c.nation][u].movesLeft() = 2;
        g_units[c.nation][u].gotoX() = 15;
        g_units[c.nation][u].gotoY() = 10;
        g_resumeAfterLoad = 1;
        ai_asked_.clear();
        EXPECT_EQ(run(c.nation, c.script), 0);
        EXPECT_EQ(g_units[c.nation][u].x(), 12);
        EXPECT_EQ(g_units[c.nation][u].movesLeft(), 0);
        EXPECT_TRUE(draws().empty()) << "road steps draw nothing";

        if (c.nation == kComputer) {
            EXPECT_EQ(ai_asked_, (std::vector<int16_t>{u, u}))
                << "one third left after the first step: asked again";
        }
    }
}

// ---- The loop.

TEST_F(UnitTurnTest, MovesAreResetAtEntryUnlessTheGameResumesWithOne) {
    const int type = soldier();
    const int16_t u = place(kComputer, type, 10, 10);
    const int moves = unit_value(type, UnitField::kMoves) * 3;
    struct Case {
        int16_t resume;
        int want;
    };
    const Case cases[] = {{0, moves}, {2, moves}, {1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.resume);
        g_units[kComputer][u].movesLeft() = 1;
        g_resumeAfterLoad = c.resume;
        int seen = -1;
        const auto first_ask = [&] {
            if (seen == -1) seen = g_units[kComputer][u].movesLeft();
        };
        watch(FR_ChooseAiUnitOrder, {2, 2}, [&](const uint32_t *, int) { first_ask(); });
        EXPECT_EQ(run(kComputer, {}), 0);
        EXPECT_EQ(seen, c.want);
    }
}

TEST_F(UnitTurnTest, TheHumansUnitsInsideTheViewComeFirst) {
    const int type = soldier();
    // Slot order: inside, outside (column 30), on the view's edge ring
    // (column 0), inside.
    const int16_t a = place(kHuman, type, 5, 5);
    const int16_t b = place(kHuman, type, 30, 5);
    const int16_t c = place(kHuman, type, 0, 7);
    const int16_t d = place(kHuman, type, 8, 8);
    EXPECT_EQ(run(kHuman, {{' '}, {' '}, {' '}, {' '}}), 0);
    EXPECT_EQ(blinked(), (std::vector<int16_t>{a, d, b, c}));
    // Each unit outside is centred after a wait of 30 ticks.
    const std::vector<GameCall> centring = calls_of({"DelayTimerTicks", "CenterMapViewOn"});
    EXPECT_EQ(centring, (std::vector<GameCall>{{"DelayTimerTicks", {30}},
                                               {"CenterMapViewOn", {kHuman, 30, 5}},
                                               {"DelayTimerTicks", {30}},
                                               {"CenterMapViewOn", {kHuman, 0, 7}}}));
}

TEST_F(UnitTurnTest, SentriedFortifiedAndSpentUnitsAreSkippedAndAFortifyingOneIsFortified) {
    const int type = soldier();
    const int16_t sentry = place(kComputer, type, 10, 10, 0x01);
    const int16_t fortified = place(kComputer, type, 11, 10, 0x08);
    const int16_t fortifying = place(kComputer, type, 12, 10, 0x04);
    const int16_t active = place(kComputer, type, 13, 10);
    EXPECT_EQ(run(kComputer, {}), 0);
    EXPECT_EQ(ai_asked_, (std::vector<int16_t>{active}));
    EXPECT_EQ(g_units[kComputer][fortifying].flags(), 0x08);
    EXPECT_EQ(g_units[kComputer][fortifying].movesLeft(), 0);
    EXPECT_EQ(g_units[kComputer][sentry].flags(), 0x01);
    EXPECT_EQ(g_units[kComputer][fortified].flags(), 0x08);
}

TEST_F(UnitTurnTest, AComputerUnitStopsAfterFiveOrdersThatDoNotMoveIt) {
    // Two computer diplomats aboard their sentried ships, each beside
    // another nation's coastal city: the computer player sends each into
    // the city, and each step ends at once (nobody lands into a foreign city
    // from the sea), costing nothing. The fifth order is no orders: the
    // goto and last direction go and the moves end; the next unit gets its
    // own five.
    constexpr int16_t kOther = 5;
    constexpr int kDiplomat = 26;
    const int ship = transport(1);
    ASSERT_NE(ship, -1);
    fill_terrain(5, 5, 10, 15, kOcean);
    fill_terrain(15, 5, 20, 15, kOcean);
    put_city(0, kOther, 11, 10);
    put_city(1, kOther, 21, 10);
    const int16_t u = place(kComputer, kDiplomat, 10, 10);
    const int16_t v = place(kComputer, kDiplomat, 20, 10);
    place(kComputer, ship, 10, 10, 0x01);
    place(kComputer, ship, 20, 10, 0x01);
    watch(FR_DiplomatEntersCity, {2, 2, 2});
    ai_asked_.clear();
    EXPECT_EQ(run(kComputer, {}), 0);
    EXPECT_EQ(ai_asked_, (std::vector<int16_t>{u, u, u, u, u, v, v, v, v, v}));
    for (const int16_t w : {u, v}) {
        const UnitRecord r = g_units[kComputer][w];
        EXPECT_EQ(r.x(), w == u ? 10 : 20) << "it never landed";
        EXPECT_EQ(r.movesLeft(), 0);
        EXPECT_EQ(r.lastDirection(), 0xFF);
        EXPECT_EQ(r.gotoX(), 0xFF);
    }
    EXPECT_TRUE(calls_of({"DiplomatEntersCity"}).empty());
    EXPECT_TRUE(calls_of({"DrawUnitInfoPanel"}).empty())
        << "a computer nation's turn draws no unit panel";
}

TEST_F(UnitTurnTest, AComputerUnitThatTheLeaveFlagSendsOnStillStopsAfterFiveOrders) {
    // A computer transport with a settler and a soldier (its moves spent)
    // aboard, beside a shore worth landing on, unloads: the leave flag is
    // set for the rest of the call and the scan goes on with the settler. A
    // settler at sea gets no order of its own (0) and has no goto, so its
    // order does nothing, and the standing leave flag ends its handling
    // after each one with its moves kept: it comes back once a pass, and
    // its fifth order in all ends its turn aboard.
    constexpr int kSettlers = 0;
    constexpr int kLandBody = 1;
    constexpr int kSeaBody = 2;
    constexpr int kFarBody = 3;
    constexpr int kBodyRows = 50;
    constexpr int16_t kAttackPolicy = 1;
    constexpr int16_t kSitesWorthLanding = 10;
    constexpr size_t kGiveUp = 100;
    const int ship = transport(1);
    ASSERT_NE(ship, -1);
    // Land of body 1 west of column 30, ocean of body 2 on 30..59 and land
    // of body 3 from column 60 on.
    fill_terrain(30, 0, 59, 49, kOcean);
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 50; ++y)
            set_layer(x, y + kBodyRows, x < 30 ? kLandBody : x < 60 ? kSeaBody : kFarBody);
    g_bodyCitySiteCounts[kFarBody] = kSitesWorthLanding;
    g_aiContinentPolicy[kComputer][kFarBody] = kAttackPolicy;
    const int16_t t = place(kComputer, ship, 59, 20);
    const int16_t settler = place(kComputer, kSettlers, 59, 20, 0x01);
    const int16_t spent = place(kComputer, soldier(), 59, 20);
    ASSERT_LT(t, settler) << "the transport comes first in the scan";
    ASSERT_LT(settler, spent) << "the unloading goes on with the settler";
    g_units[kComputer][t].gotoX() = 70;
    g_units[kComputer][t].gotoY() = 30;
    // The transport has a move left: it unloads where it stands.
    g_resumeAfterLoad = 1;
    g_units[kComputer][t].movesLeft() = 3;
    g_units[kComputer][settler].movesLeft() = 3;
    g_units[kComputer][spent].movesLeft() = 0;
    // A loop that never ends is cut short: the quit request ends the scan.
    ai_asked_.clear();
    watch(FR_ChooseAiUnitOrder, {2, 2}, [this](const uint32_t *a, int) {
        ai_asked_.push_back(static_cast<int16_t>(a[1]));
        if (ai_asked_.size() == kGiveUp) g_quitRequested = 1;
    });
    EXPECT_EQ(run(kComputer, {}), 0);
    EXPECT_EQ(g_quitRequested, 0) << "the turn ended by itself";
    EXPECT_EQ(ai_asked_, (std::vector<int16_t>{t, settler, settler, settler, settler, settler}));
    const UnitRecord r = g_units[kComputer][settler];
    EXPECT_EQ(r.x(), 59);
    EXPECT_EQ(r.y(), 20);
    EXPECT_EQ(r.movesLeft(), 0);
    EXPECT_EQ(r.flags() & 0x01, 0) << "woken by the unloading";
    EXPECT_EQ(g_units[kComputer][t].movesLeft(), 0);
}

TEST_F(UnitTurnTest, TheEndOfTurnSlotWaitsWithTheOptionAndEndsOnReturn) {
    const int16_t u = place(kHuman, soldier(), 10, 10);
    g_gameOptions = 0x04;
    EXPECT_EQ(run(kHuman, {{' '}, {'x'}, {13}}), 0);
    EXPECT_EQ(blinked(), (std::vector<int16_t>{u, 128, 128}));
}

TEST_F(UnitTurnTest, WithNoUnitShownTheTurnWaitsAtTheEndOfTurnSlot) {
    EXPECT_EQ(run(kHuman, {{kUnitPanelKey}}), 0);
    EXPECT_EQ(blinked(), (std::vector<int16_t>{128}));
}

TEST_F(UnitTurnTest, TheQuitQuestionDeclinedLeavesTheTurnGoingOn) {
    const int16_t u = place(kHuman, soldier(), 10, 10);
    // The dialog cannot open here: it answers -1, a no.
    EXPECT_EQ(run(kHuman, {{369}, {' '}}), 0);
    EXPECT_EQ(g_quitRequested, 0);
    EXPECT_EQ(blinked(), (std::vector<int16_t>{u, u}));
}

TEST_F(UnitTurnTest, AnAirUnitOutOfRangeIsLostAndOneInACityIsRefuelled) {
    const int air = first_type([](int t) {
        return unit_value(t, UnitField::kDomain) == 1 && unit_value(t, UnitField::kRange) == 1;
    });
    if (air == -1) GTEST_SKIP() << "no air type of range 1 in the rules";
    put_city(0, kComputer, 20, 10);
    const int16_t field = place(kComputer, air, 10, 10);
    const int16_t home = place(kComputer, air, 20, 10);
    g_units[kComputer][field].rangeOrWork() = 0;
    g_units[kComputer][home].rangeOrWork() = 0;
    EXPECT_EQ(run(kComputer, {}), 0);
    EXPECT_EQ(g_units[kComputer][field].type(), 0xFF);
    EXPECT_EQ(g_units[kComputer][home].type(), air);
    EXPECT_EQ(g_units[kComputer][home].rangeOrWork(), 0) << "refuelled to 1, then one turn used";
}

// ---- No human unit makes the loop run on without input.

TEST_F(UnitTurnTest, ASettlerWhoseRoadSquareBecameARiverGivesUpTheOrder) {
    // The square is a river and the nation lacks the advance for bridges:
    // the road order comes back without input; it must end, not repeat.
    set_terrain(10, 10, kRiver);
    const int16_t u = place(kHuman, 0, 10, 10, 0x02);
    g_units[kHuman][u].rangeOrWork() = 1;
    EXPECT_EQ(run(kHuman, {{' '}}), 0);
    EXPECT_EQ(g_units[kHuman][u].flags() & 0x02, 0);
    EXPECT_EQ(g_units[kHuman][u].rangeOrWork(), 0);
    EXPECT_EQ(blinked(), (std::vector<int16_t>{u})) << "the settler is asked for a command";
}

TEST_F(UnitTurnTest, AFreshRoadOrderOnARiverWithoutBridgesDoesNothing) {
    set_terrain(10, 10, kRiver);
    const int16_t u = place(kHuman, 0, 10, 10);
    EXPECT_EQ(run(kHuman, {{'r'}, {' '}}), 0);
    EXPECT_EQ(g_units[kHuman][u].flags(), 0);
    EXPECT_EQ(blinked(), (std::vector<int16_t>{u, u}));
}

TEST_F(UnitTurnTest, AGotoStepStoppedOnRoughTerrainKeepsTheGoto) {
    // Two thirds left before land of move cost 2, and a draw above them: the
    // step fails and spends the moves. Nothing repeats without input, so the
    // goto stays for the next turn.
    const int rough = land_of_cost(2);
    ASSERT_NE(rough, -1);
    fill_terrain(8, 9, 16, 9, kOcean);
    fill_terrain(8, 11, 16, 11, kOcean);
    set_terrain(11, 10, rough);
    const int16_t u = place(kHuman, soldier(), 10, 10);
    g_units[kHuman][u].movesLeft() = 2;
    g_units[kHuman][u].gotoX() = 13;
    g_units[kHuman][u].gotoY() = 10;
    g_resumeAfterLoad = 1;
    const int16_t m3 = static_cast<int16_t>(move_cost(rough) * 3);
    seed_where({m3}, [](const std::vector<int16_t> &d) { return d[0] > 2; });
    EXPECT_EQ(run(kHuman, {{kUnitPanelKey}}), 0);
    EXPECT_EQ(draws(), std::vector<int32_t>{m3});
    const UnitRecord r = g_units[kHuman][u];
    EXPECT_EQ(r.x(), 10);
    EXPECT_EQ(r.movesLeft(), 0);
    EXPECT_EQ(r.gotoX(), 13);
    EXPECT_EQ(blinked(), std::vector<int16_t>{128}) << "the unit took no input";
}

TEST_F(UnitTurnTest, DamagedTypeBytesAreRepairedToType1) {
    // Bytes past the 28 types, as a damaged saved game may hold them; the
    // free slot's 0xFF stays free.
    const uint8_t damaged[] = {28, 127, 128, 200, 254};
    std::vector<int16_t> slots;
    for (const uint8_t b : damaged) {
        const int16_t u =
            place(kComputer, soldier(), 10, static_cast<int>(10 + slots.size()), 0x08);
        g_units[kComputer][u].type() = b;
        slots.push_back(u);
    }
    EXPECT_EQ(run(kComputer, {}), 0);
    for (const int16_t u : slots) EXPECT_EQ(g_units[kComputer][u].type(), 1) << u;
}

TEST_F(UnitTurnTest, TheLeaveFlagIsTheCallsAndFortifyAtSeaLeavesItAsItWas) {
    // 'f' for a ship changes nothing, not even the leave flag: as the
    // call's first command the ship is asked again at once; after a wait of
    // another unit it ends the ship's handling until the next pass.
    const int boat = transport(1);
    fill_terrain(10, 5, 15, 15, kOcean);
    struct Case {
        const char *what;
        bool wait_first;
        std::vector<int16_t> blinks;  // by role: 0 the soldier, 1 the ship
    };
    const Case cases[] = {
        {"first command of the call", false, {1, 1}},
        {"after a wait", true, {0, 1, 0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        const int16_t soldier_slot = place(kHuman, soldier(), 8, 8);
        const int16_t ship = place(kHuman, boat, 12, 8);
        std::vector<Input> script;
        if (c.wait_first) {
            script = {{'w'}, {'f'}, {' '}, {' '}};
        } else {
            g_units[kHuman][soldier_slot].flags() = 0x08;
            script = {{'f'}, {' '}};
        }
        EXPECT_EQ(run(kHuman, script), 0);
        std::vector<int16_t> want;
        for (const int16_t r : c.blinks) want.push_back(r == 0 ? soldier_slot : ship);
        EXPECT_EQ(blinked(), want);
        EXPECT_EQ(g_units[kHuman][ship].flags(), 0);
    }
}

TEST_F(UnitTurnTest, AnAirUnitFlyingBackThatStandsInACityEndsItsFlight) {
    // Its flight back ended outside a city, and a city was founded under it:
    // the order's key comes back without input; in the city it must end.
    const int air = first_type([](int t) { return unit_value(t, UnitField::kDomain) == 1; });
    ASSERT_NE(air, -1);
    put_city(0, kHuman, 10, 10);
    const int16_t u = place(kHuman, air, 10, 10, 0x02);
    EXPECT_EQ(run(kHuman, {{' '}}), 0);
    EXPECT_EQ(g_units[kHuman][u].flags() & 0x02, 0);
    EXPECT_EQ(g_units[kHuman][u].homeCity(), 0);
    EXPECT_EQ(blinked(), (std::vector<int16_t>{u})) << "then the player is asked";
}

TEST_F(UnitTurnTest, FindNextNonShipUnitInStackTakesTheNearestSlotAfterTheShip) {
    const int ship = first_type([](int t) {
        return unit_value(t, UnitField::kDomain) == 2 && unit_value(t, UnitField::kCapacity) > 0;
    });
    ASSERT_NE(ship, -1);
    const int type = soldier();
    // Slots: a soldier at 0..2 filler elsewhere, then the stack.
    std::vector<int16_t> slots;
    for (int i = 0; i < 4; ++i) slots.push_back(place(kHuman, type, 40, 40));
    const int16_t s = place(kHuman, ship, 30, 30);
    const int16_t after = place(kHuman, type, 30, 30);
    const int16_t second_ship = place(kHuman, ship, 30, 30);
    EXPECT_EQ(call_c(kSite, FindNextNonShipUnitInStack, int16_t{kHuman}, s), after);
    EXPECT_EQ(call_c(kSite, FindNextNonShipUnitInStack, int16_t{kHuman}, after), after)
        << "only ships besides it";
    (void)second_ship;
    const int16_t alone = place(kHuman, ship, 50, 30);
    EXPECT_EQ(call_c(kSite, FindNextNonShipUnitInStack, int16_t{kHuman}, alone), alone);
}

}  // namespace unit_turn_test_cpp

namespace unit_turn_test_cpp {

TEST_F(UnitTurnTest, AGotoStepOfTheHumansUnitThatCannotMoveEndsTheGoto) {
    // A diplomat on its ship next to a foreign coastal city, sent past it:
    // the step towards the city ends without a move; the goto must end too,
    // or the unit would try the same step for ever without input.
    const int ship = first_type([](int t) {
        return unit_value(t, UnitField::kDomain) == 2 && unit_value(t, UnitField::kCapacity) > 0;
    });
    ASSERT_NE(ship, -1);
    fill_terrain(0, 0, 79, 49, kOcean);
    fill_terrain(11, 5, 20, 15, plain_land());
    put_city(0, kComputer, 11, 10);
    const int16_t boat = place(kHuman, ship, 10, 10, 0x01);
    const int16_t diplomat = place(kHuman, 26, 10, 10);
    g_units[kHuman][diplomat].gotoX() = 13;
    g_units[kHuman][diplomat].gotoY() = 10;
    EXPECT_EQ(run(kHuman, {{' '}, {' '}}), 0);
    EXPECT_EQ(g_units[kHuman][diplomat].x(), 10);
    EXPECT_EQ(g_units[kHuman][diplomat].gotoX(), 0xFF);
    EXPECT_EQ(blinked(), (std::vector<int16_t>{diplomat})) << "asked once the goto ended";
    (void)boat;
}

}  // namespace unit_turn_test_cpp

namespace unit_turn_test_cpp {

TEST_F(UnitTurnTest, ClicksOnTheMapByButtonAndSquare) {
    g_mapViewLeft = 2;
    g_mapViewTop = -10;  // the view shows rows above the map
    set_seen(5, 3, 0x01 | (1 << kHuman));
    struct Case {
        const char *what;
        bool goto_mode;
        Input click;
        std::vector<GameCall> want;  // the outside calls the click makes
        int goto_x;                  // the unit's goto afterwards
    };
    // Square (x, y) of the view is at pixel (32 (x - 2), 32 (y + 10)).
    const Case cases[] = {
        {"a left click on an empty square centres the view there",
         false,
         {0, 1, 32 * 3 + 5, 32 * 13 + 5},
         {{"CenterMapViewOn", {kHuman, 5, 3}}},
         0xFF},
        {"a left click above the map centres the view too",
         false,
         {0, 1, 32 * 3, 32 * 2},
         {{"CenterMapViewOn", {kHuman, 5, 0xFFF8}}},
         0xFF},
        {"a goto click on a seen land square sets the goto", true, {0, 1, 32 * 3, 32 * 13}, {}, 5},
        {"a goto click above the map only leaves goto mode",
         true,
         {0, 1, 32 * 3, 32 * 2},
         {},
         0xFF},
        {"a right click above the map shows nothing", false, {0, 2, 32 * 3, 32 * 2}, {}, 0xFF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The view as the cases expect it (a centring moves it), and the
        // unit inside it, which shows rows -9..3 inside its edge.
        g_mapViewLeft = 2;
        g_mapViewTop = -10;
        remove_all_units();
        const UnitRecord r = g_units[kHuman][place(kHuman, soldier(), 10, 2)];
        if (c.goto_mode) {
            // 'g' first; the click then picks the target; the goto step
            // follows at once and ends the unit's moves or its goto.
            run(kHuman, {{'g'}, c.click, {' '}, {' '}});
        } else {
            run(kHuman, {c.click, {' '}});
        }
        EXPECT_EQ(calls_of({"CenterMapViewOn", "ShowZanloreEntry"}), c.want);
        EXPECT_EQ(g_gotoMode, 0);
        if (c.goto_x == 0xFF) {
            EXPECT_EQ(r.x(), 10) << "the unit did not move";
        } else {
            EXPECT_NE(r.x(), 10) << "the goto took its first step";
        }
        g_mouseClickButton = 0;
    }
}

}  // namespace unit_turn_test_cpp
