// The game turn: the order of a turn's steps for living nations, the year
// step across the eras, the city disaster's draws, leaving a turn early,
// the events of every fiftieth turn and the score of wonders and pollution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "platform/vm/vm_cpu.h"
#include "rt/rt_rand.h"
#include "tests/game/turn/turn_kit.h"

namespace turn_test_cpp {

using namespace gv;

class TurnTest : public TurnKit {
  protected:
    void SetUp() override {
        TurnKit::SetUp();
        call_c(kSite, rt_srand, uint16_t{7});
        g_aliveZansMask = 1 << kHuman;
        g_zanCityCount[kHuman] = 1;
        g_gameTurn = 10;
        g_gameYear = -3000;
        g_nextHistorianTurn = 30000;
    }
    void turn() { call_c(kSite, ProcessGameTurn); }
};

const std::set<std::string> kSpine = {
    "ProcessZanCitiesAndAiRates",
    "ProcessZanGovernmentAndDiplomacy",
    "AIAnalyzeZanStrategy",
    "RebuildAiObjectives",
    "DrawStatusZanPanels",
    "ShowZanoviaDestroyed",
    "CheckLowResourcesWarning",
    "MoveZanUnits",
    "ProcessBarbarianUprisings",
    "ProcessGlobalWarmingAndAiWonders",
    "ProcessCityDisaster",
    "UpdateZanPowerRanking",
    "ShowHistorianReport",
    "RunEndGameSequence",
    "AddReplayEvent",
    "SaveGameAsDialog",
    "ShowNewspaper",
    "ShowTextDialog",
};

TEST_F(TurnTest, RunsEveryLivingNationInSlotOrderThenTheWorld) {
    // The barbarians and three nations, the human in the middle.
    g_aliveZansMask = 0x01 | 0x04 | 0x10 | 0x40;
    g_zanCityCount[kHuman] = 2;
    g_gameTurn = 60;
    g_gameYear = 1000;
    g_nextHistorianTurn = 61;
    g_peaceTurns = 5;
    for (int n = 0; n < 8; ++n) {
        g_zanScore[n] = 99;
        g_zanTechCount[n] = static_cast<int16_t>(n == 3 ? 40 : n * 2);
    }
    turn();

    std::vector<Step> want;
    for (int16_t n : {0, 2, 4, 6}) {
        want.push_back({"ProcessZanCitiesAndAiRates", n});
        want.push_back({"ProcessZanGovernmentAndDiplomacy", n});
        want.push_back({"AIAnalyzeZanStrategy", n});
        want.push_back({"RebuildAiObjectives", n});
        if (n == kHuman) want.push_back({"DrawStatusZanPanels", -1});
        want.push_back({"CheckLowResourcesWarning", -1});
        want.push_back({"MoveZanUnits", n});
    }
    want.push_back({"ProcessBarbarianUprisings", -1});
    want.push_back({"ProcessGlobalWarmingAndAiWonders", -1});
    want.push_back({"UpdateZanPowerRanking", -1});
    want.push_back({"ShowHistorianReport", -1});
    want.push_back({"DrawStatusZanPanels", -1});
    EXPECT_EQ(steps(kSpine), want);
    // The turn's own draws: the disaster's city slot before the ranking,
    // the historian's after it, then the historian report's category and
    // historian.
    std::set<std::string> with_draws = kSpine;
    with_draws.insert("RandomBelow");
    const std::vector<Step> all = steps(with_draws);
    const auto ranking = std::find(all.begin(), all.end(), Step{"UpdateZanPowerRanking", -1});
    ASSERT_TRUE(ranking != all.begin() && ranking != all.end());
    EXPECT_EQ(*(ranking - 1), (Step{"RandomBelow", 128}));
    EXPECT_EQ(std::vector<Step>(ranking + 1, all.end()),
              (std::vector<Step>{{"RandomBelow", 40},
                                 {"ShowHistorianReport", -1},
                                 {"RandomBelow", 5},
                                 {"RandomBelow", 4},
                                 {"DrawStatusZanPanels", -1}}));

    EXPECT_EQ(g_aliveZanCount, 4);
    // The highest count among the living only: slot 3 is not alive.
    EXPECT_EQ(g_maxZanTechCount, 12);
    EXPECT_EQ(g_gameTurn, 61);
    EXPECT_EQ(g_gameYear, 1010);
    EXPECT_EQ(g_peaceTurns, 6) << "the human's turn after year 0";
    for (int n = 0; n < 8; ++n) EXPECT_EQ(g_zanScore[n], 0) << "nation " << n;
    // The historian comes again 20 to 59 turns later.
    EXPECT_GE(g_nextHistorianTurn, 61 + 20);
    EXPECT_LE(g_nextHistorianTurn, 61 + 59);
}

TEST_F(TurnTest, YearStepsAcrossTheEras) {
    struct Case {
        int16_t year;
        bool launched;
        int16_t next;
    };
    const Case cases[] = {
        {-4000, false, -3980}, {-40, false, -20},   {-20, false, 1},     {1, false, 20},
        {20, false, 40},       {980, false, 1000},  {999, false, 1019},  {1000, false, 1010},
        {1499, false, 1509},   {1500, false, 1505}, {1749, false, 1754}, {1750, false, 1752},
        {1849, false, 1851},   {1850, false, 1851}, {2000, false, 2001}, {-4000, true, -3999},
        {1000, true, 1001},    {-1, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "year " << c.year << (c.launched ? " launched" : ""));
        g_gameYear = c.year;
        g_gameTurn = 10;
        g_spaceshipFlags = c.launched ? 0x0008 : 0;
        for (int n = 0; n < 8; ++n) g_zanResearchProgress[n] = static_cast<int16_t>(100 + n);
        turn();
        EXPECT_EQ(g_gameYear, c.next);
        EXPECT_EQ(g_gameTurn, 11);
        // Passing year 0 doubles every slot's progress.
        const bool doubled = c.year < 0 && c.next == 1;
        for (int n = 0; n < 8; ++n)
            EXPECT_EQ(g_zanResearchProgress[n], (100 + n) * (doubled ? 2 : 1)) << "slot " << n;
    }
}

TEST_F(TurnTest, AHumanWithoutCitiesAndSettlersEndsTheTurnAtItsSlot) {
    g_aliveZansMask = 0x01 | 0x04 | 0x10 | 0x40;
    g_zanCityCount[kHuman] = 0;
    g_zanSettlersCount[kHuman] = 0;
    turn();
    EXPECT_EQ(g_quitRequested, -1);
    std::vector<Step> got = steps({"ShowZanoviaDestroyed", "MoveZanUnits",
                                   "ProcessBarbarianUprisings", "ProcessZanCitiesAndAiRates"});
    const std::vector<Step> want = {
        {"ProcessZanCitiesAndAiRates", 0}, {"MoveZanUnits", 0},
        {"ProcessZanCitiesAndAiRates", 2}, {"MoveZanUnits", 2},
        {"ProcessZanCitiesAndAiRates", 4}, {"ShowZanoviaDestroyed", -1},
    };
    EXPECT_EQ(got, want);
    EXPECT_EQ(g_gameTurn, 10) << "no turn step";
    EXPECT_EQ(g_gameYear, -3000);
}

TEST_F(TurnTest, TheKeyThatLeavesTheUnitTurnLeavesTheTurn) {
    g_aliveZansMask = 0x01 | 0x10 | 0x40;
    // The human's unit turn takes the key that leaves it: MoveZanUnits
    // gives 1.
    player_key = kLeaveTurnKey;
    turn();
    EXPECT_EQ(firsts("MoveZanUnits"), (std::vector<int16_t>{0, 4}));
    EXPECT_EQ(count("ProcessBarbarianUprisings"), 0);
    EXPECT_EQ(g_gameTurn, 10);
}

TEST_F(TurnTest, RetiringRunsTheEndSequenceAndStopsTheTurn) {
    g_aliveZansMask = 0x01 | 0x10 | 0x40;
    g_spaceshipArrivedZan = -1;
    // The human retires while his objectives are rebuilt.
    watch(FR_RebuildAiObjectives, {2}, [](const uint32_t *a, int) {
        if (a[0] == kHuman) g_quitRequested = 2;
    });
    turn();
    EXPECT_EQ(steps({"MoveZanUnits", "RunEndGameSequence", "ProcessZanCitiesAndAiRates"}),
              (std::vector<Step>{{"ProcessZanCitiesAndAiRates", 0},
                                 {"MoveZanUnits", 0},
                                 {"ProcessZanCitiesAndAiRates", 4},
                                 {"RunEndGameSequence", -1}}));
    // A retiring player sees no replay menu.
    EXPECT_EQ(count("RunReplayMenu"), 0);
    EXPECT_EQ(count("ShowPowerGraph"), 1);
    EXPECT_EQ(g_gameTurn, 10);
}

TEST_F(TurnTest, AfterALoadTheTurnStartsAtTheHumanWithoutItsCityPass) {
    g_aliveZansMask = 0x01 | 0x04 | 0x10 | 0x40;
    g_resumeAfterLoad = 2;
    g_treasury[6] = 31000;
    turn();
    EXPECT_EQ(firsts("ProcessZanCitiesAndAiRates"), (std::vector<int16_t>{6}));
    EXPECT_EQ(firsts("ProcessZanGovernmentAndDiplomacy"), (std::vector<int16_t>{4, 6}));
    EXPECT_EQ(g_resumeAfterLoad, 0);
    EXPECT_EQ(g_treasury[6], 30000);
}

// A city disaster: one draw of a city slot, again while it gives slot 0. The
// city is put where the draw will fall once the world's events are done.
TEST_F(TurnTest, ACityDisasterStrikesOnlyABigCityOfANationWithTwoCities) {
    struct Case {
        const char *what;
        int8_t size;
        int16_t owner_cities;
        bool free_slot;
        bool strikes;
    };
    const Case cases[] = {
        {"size 5, two cities", 5, 2, false, true},
        {"size 4", 4, 2, false, false},
        {"one city", 9, 1, false, false},
        {"free slot", 9, 2, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        g_gameTurn = 51;
        int16_t drawn = -1;
        watch(FR_ProcessGlobalWarmingAndAiWonders, {}, {}, [&] {
            uint32_t state = g_randSeed;
            drawn = predicted_draw(&state, 128);
            if (drawn == 0) return;
            if (!c.free_slot) put_city(drawn, 5, 10, 10, c.size);
            g_zanCityCount[5] = c.owner_cities;
        });
        turn();
        ASSERT_GT(drawn, 0) << "this seed draws slot 0 first";
        EXPECT_EQ(firsts("ProcessCityDisaster"),
                  c.strikes ? std::vector<int16_t>{drawn} : std::vector<int16_t>{});
    }
}

TEST_F(TurnTest, ADrawOfSlotZeroIsMadeAgain) {
    g_gameTurn = 51;
    std::vector<int16_t> want, slots;
    bool drawing_slots = false;
    int16_t n_asked = 0;
    watch(FR_ProcessGlobalWarmingAndAiWonders, {}, {}, [&] {
        // A generator state whose next draw is slot 0, then another.
        uint32_t s = 1;
        for (;; ++s) {
            uint32_t t = s;
            if (predicted_draw(&t, 128) == 0 && predicted_draw(&t, 128) != 0) break;
        }
        g_randSeed = s;
        uint32_t t = s;
        predicted_draw(&t, 128);
        const int16_t second = predicted_draw(&t, 128);
        put_city(0, 5, 1, 1, 6);
        put_city(second, 5, 3, 3, 6);
        g_zanCityCount[5] = 2;
        want = {0, second};
        // The disaster of slot 0 draws numbers of its own before the slot
        // is drawn again: the slots are the draws of 128 as they come.
        watch(
            FR_RandomBelow, {2},
            [&](const uint32_t *a, int) { n_asked = static_cast<int16_t>(a[0]); },
            [&] {
                if (drawing_slots && n_asked == 128) slots.push_back(static_cast<int16_t>(cpu.ax));
            });
        drawing_slots = true;
    });
    turn();
    ASSERT_FALSE(want.empty());
    // The slots drawn until the first that is not 0, each struck.
    std::vector<int16_t> struck;
    for (const int16_t s : slots) {
        struck.push_back(s);
        if (s != 0) break;
    }
    EXPECT_EQ(struck.front(), 0);
    ASSERT_NE(struck.back(), 0);
    // A slot drawn that holds no city strikes nothing.
    if (g_cities[struck.back()].status() == 0xFF) struck.pop_back();
    EXPECT_EQ(firsts("ProcessCityDisaster"), struck);
}

TEST_F(TurnTest, NoDisasterUpToTurnFifty) {
    g_gameTurn = 50;
    watch(FR_ProcessGlobalWarmingAndAiWonders, {}, {}, [&] {
        for (int16_t c = 0; c < 128; ++c) put_city(c, 5, 1, 1, 9);
        g_zanCityCount[5] = 128;
    });
    turn();
    EXPECT_EQ(count("ProcessCityDisaster"), 0);
}

TEST_F(TurnTest, EveryFiftiethTurnTheLeaderBonusAndTheReplayEvents) {
    struct Case {
        int16_t turn_before;
        int16_t year;
        int16_t most;
        int16_t bonus;
    };
    // Turn 50 at a negative year: no bonus. Turn 250 after year 0 with 35
    // advances: 35 - 250 / 9 = 8, clamped to 6. Turn 450: 35 - 50 < 0 -> 0.
    const Case cases[] = {
        {49, -1500, 10, 0}, {249, 1000, 35, 6}, {449, 1500, 35, 0}, {199, 500, 25, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.turn_before);
        restart();
        g_gameTurn = c.turn_before;
        g_gameYear = c.year;
        g_researchCostLeaderBonus = 5;
        g_aliveZansMask = 0x01 | 0x02 | 0x10 | 0x80;
        g_zanCityCount[kHuman] = 3;
        g_zanTechCount[7] = c.most;  // counted though the first pass skips no one
        g_zanTechCount[3] = static_cast<int16_t>(c.most - 1);
        // The turn's ranking puts the living 7, 1 and 4 at ranks 7, 6 and
        // 5; the dead take ranks 4 down to 1.
        g_zanTotalCitySize[7] = 50;
        g_zanTotalCitySize[1] = 30;
        g_zanTotalCitySize[4] = 10;
        std::vector<std::vector<int16_t>> events;
        watch(FR_AddReplayEvent, {2, 2, 2, 2, 2, 2}, [&](const uint32_t *a, int n) {
            std::vector<int16_t> e;
            for (int i = 0; i < n; ++i) e.push_back(static_cast<int16_t>(a[i]));
            events.push_back(e);
        });
        turn();
        EXPECT_EQ(g_researchCostLeaderBonus, c.bonus);
        EXPECT_EQ(g_maxZanTechCount, c.most);
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0][0], 11);
        EXPECT_EQ(events[0][1], 3);
        EXPECT_EQ(events[0][2], 3) << "the human's cities";
        // Rank r goes into word r / 2, the odd rank in the high nibble;
        // passed highest word first; dead nations are left out.
        const std::vector<int16_t> ranks = {12, 4, 0x70 | 1, 0x40, 0, 0};
        EXPECT_EQ(events[1], ranks);
        EXPECT_EQ(count("SaveGameAsDialog"), 0) << "the autosave option is off";
    }
}

TEST_F(TurnTest, TheAutosaveIsOfferedEveryFiftiethTurnButNotInTheLastYear) {
    g_gameTurn = 99;
    g_gameYear = 500;
    g_gameOptions = 0x02;
    turn();
    EXPECT_EQ(count("SaveGameAsDialog"), 1);
    restart();
    g_gameTurn = 98;
    g_gameOptions = 0x02;
    turn();
    EXPECT_EQ(count("SaveGameAsDialog"), 0) << "turn 99 is no fiftieth";
    // A fiftieth turn that reaches the last year (2100 at the first level)
    // offers no save: the game ends there.
    restart();
    g_gameTurn = 99;
    g_gameYear = 2099;
    g_difficultyLevel = 0;
    g_gameOptions = 0x02;
    turn();
    EXPECT_EQ(g_gameYear, 2100);
    EXPECT_EQ(count("SaveGameAsDialog"), 0) << "the last year";
    EXPECT_EQ(count("AddReplayEvent"), 2) << "the other events of the fiftieth turn still come";
}

TEST_F(TurnTest, WondersScoreTheirOwnersAndPollutionCostsTheHuman) {
    g_aliveZansMask = 0x01 | 0x04 | 0x10;
    put_city(3, 2, 5, 5, 8);
    put_city(9, kHuman, 7, 7, 8);
    g_wonderCities[1] = 3;
    g_wonderCities[7] = 9;
    g_wonderCities[8] = 9;
    g_wonderCities[12] = 128;  // destroyed
    g_pollutedTileCount = 3;
    g_postLoadTurnState = 0;
    // What the cities' own turns add to the scores in the nations' city
    // passes, apart from the wonders and the pollution.
    int gain[8] = {};
    int16_t before[8] = {};
    watch(
        FR_ProcessZanCitiesAndAiRates, {2},
        [&](const uint32_t *, int) {
            for (int n = 0; n < 8; ++n) before[n] = g_zanScore[n];
        },
        [&] {
            for (int n = 0; n < 8; ++n) gain[n] += g_zanScore[n] - before[n];
        });
    auto scored_turn = [&] {
        for (int &g : gain) g = 0;
        turn();
    };
    scored_turn();
    EXPECT_EQ(g_zanScore[2], 25 + gain[2]);
    EXPECT_EQ(g_zanScore[kHuman], 2 * 25 - 30 + gain[kHuman]);

    // The first turn end after a load skips the pollution, the second takes
    // it and clears the state.
    g_postLoadTurnState = -3;
    scored_turn();
    EXPECT_EQ(g_zanScore[kHuman], 50 + gain[kHuman]);
    EXPECT_EQ(g_postLoadTurnState, -2);
    scored_turn();
    EXPECT_EQ(g_zanScore[kHuman], 20 + gain[kHuman]);
    EXPECT_EQ(g_postLoadTurnState, 0);
}

}  // namespace turn_test_cpp
