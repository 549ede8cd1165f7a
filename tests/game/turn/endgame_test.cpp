// The end of a game: the warning year and the last year at each
// difficulty, the conquest and the spaceship's arrival, the question
// whether to play on, the low-funds warning, the palace, and the two
// routines of the close (the last pages once a game, the year as a text).
// The text dialogs and newspapers run for real; no dialog class is
// registered here, so none opens and each answers at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "platform/vm/vm_mem.h"
#include "rt/rt_string.h"
#include "tests/game/turn/turn_kit.h"

namespace endgame_test_cpp {

using namespace gv;

// A name of the running game (set up by a new game) written into its field.
void put_name(uint32_t at, const std::string &s) {
    for (size_t i = 0; i < s.size(); ++i)
        mem_wr8(at + static_cast<uint32_t>(i), static_cast<uint8_t>(s[i]));
    mem_wr8(at + static_cast<uint32_t>(s.size()), 0);
}

std::string message() {
    return turn_text(g_messageText.addr);
}

class EndGameTest : public TurnKit {
  protected:
    // The text dialogs shown other than the replay's menu (its text at
    // 1420:389E), which the last pages of a game show too.
    int questions() const {
        int n = 0;
        for (const GameCall &g : recent())
            if (g.name == "ShowTextDialog" && g.args.at(0) != 0x1420389Eu) ++n;
        return n;
    }
    void SetUp() override {
        TurnKit::SetUp();
        g_aliveZansMask = 1 << kHuman;
        g_zanCityCount[kHuman] = 1;
        g_gameTurn = 300;
        g_nextHistorianTurn = 30000;
        g_spaceshipArrivedZan = -1;
        for (int n = 0; n < 8; ++n) g_spaceshipArrivalYear[n] = -1;
        watch(FR_PlaySoundEffect, {2, 2});
        put_name(g_leaderNames[kHuman].addr, "Ottokar");
        put_name(g_zanAdjectives[6].addr, "Northern");
        papers.clear();
        watch(FR_ShowNewspaper, {2},
              [this](const uint32_t *, int) { papers.push_back(message()); });
    }
    // The message of each newspaper, as it was shown.
    std::vector<std::string> papers;
    void turn() { call_c(kSite, ProcessGameTurn); }
};

TEST_F(EndGameTest, TheWarningAndTheLastYearAtEachDifficulty) {
    for (int16_t level = 0; level <= 4; ++level) {
        const int16_t last = static_cast<int16_t>(2100 - 20 * level);
        SCOPED_TRACE(testing::Message() << "level " << level << " last year " << last);
        restart();
        g_difficultyLevel = level;
        g_government[kHuman] = 2;
        // Two years before the warning: nothing.
        g_gameYear = static_cast<int16_t>(last - 22);
        turn();
        EXPECT_EQ(count("ShowNewspaper"), 0);
        // The warning year: a newspaper, the game goes on.
        g_gameYear = static_cast<int16_t>(last - 21);
        turn();
        EXPECT_EQ(g_gameYear, last - 20);
        EXPECT_EQ(firsts("ShowNewspaper"), std::vector<int16_t>{-1});
        EXPECT_EQ(message(), turn_text(g_leaderTitles[2].addr) + turn_text(0x142015CE) +
                                 turn_text(g_leaderNames[kHuman].addr) + turn_text(0x142015D0));
        EXPECT_EQ(count("RunEndGameSequence"), 0);
        EXPECT_EQ(g_quitRequested, 0);
        // The year before the last: nothing.
        g_gameYear = static_cast<int16_t>(last - 2);
        turn();
        EXPECT_EQ(count("ShowNewspaper"), 1);
        // The last year: the reign ends, the last pages, the question.
        turn();
        EXPECT_EQ(g_gameYear, last);
        EXPECT_EQ(count("ShowNewspaper"), 2);
        EXPECT_EQ(papers.back(), turn_text(g_leaderNames[kHuman].addr) + turn_text(0x1420165A));
        EXPECT_EQ(firsts("RunEndGameSequence"), std::vector<int16_t>{-1});
        EXPECT_NE(g_spaceshipFlags & 0x100, 0);
        EXPECT_EQ(questions(), 1) << "whether to play on";
        // A question that could not be shown answers -1: one less that is
        // the retire request, 2, which ends the game as 1 does.
        EXPECT_EQ(g_quitRequested, 2);
    }
}

TEST_F(EndGameTest, TheLastPagesComeOnceAGame) {
    g_gameYear = 2099;
    g_spaceshipFlags = 0x100;
    turn();
    EXPECT_EQ(g_gameYear, 2100);
    EXPECT_EQ(count("RunEndGameSequence"), 0);
    EXPECT_EQ(questions(), 1) << "the question is asked again";
}

TEST_F(EndGameTest, AConquestEndsTheGameWithoutAQuestion) {
    g_gameYear = 1200;
    g_conquestVictory = 1;
    turn();
    EXPECT_EQ(steps({"ShowNewspaper", "ShowConquerorEnding", "ShowSpaceshipArrival",
                     "RunEndGameSequence"}),
              (std::vector<Step>{
                  {"ShowNewspaper", -1}, {"ShowConquerorEnding", -1}, {"RunEndGameSequence", -1}}));
    EXPECT_EQ(questions(), 0);
    // The paper's message (the last pages write their own texts after it).
    ASSERT_EQ(papers.size(), 1u);
    EXPECT_EQ(papers.front(), turn_text(0x14201601));
    EXPECT_EQ(g_quitRequested, 1);
}

TEST_F(EndGameTest, OfTwoSpaceshipsArrivingTheHigherSlotIsNamed) {
    g_gameYear = 1899;
    g_spaceshipFlags = (1 << 2) | (1 << 6) | (1 << 3);
    g_spaceshipArrivalYear[2] = 1900;
    g_spaceshipArrivalYear[6] = 1900;
    g_spaceshipArrivalYear[3] = 1950;
    turn();
    EXPECT_EQ(g_spaceshipArrivedZan, 6);
    EXPECT_EQ(firsts("ShowSpaceshipArrival"), std::vector<int16_t>{6});
    EXPECT_EQ(firsts("RunEndGameSequence"), std::vector<int16_t>{6});
    EXPECT_EQ(papers,
              std::vector<std::string>{turn_text(g_zanAdjectives[6].addr) + turn_text(0x14201634)});
}

TEST_F(EndGameTest, LowFundsAreWarnedOfWhenTheyFallFast) {
    struct Case {
        int16_t before, after, cities;
        bool warned;
    };
    // 120 to 90: 90 - 300 < 0. 90 unchanged: not falling. Two cities needed.
    const Case cases[] = {{120, 90, 2, true},
                          {90, 90, 2, false},
                          {120, 90, 1, false},
                          {200, 100, 2, false},
                          {99, 89, 3, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " to " << c.after);
        restart();
        g_gameYear = 500;
        g_treasury[kHuman] = c.before;
        g_zanCityCount[kHuman] = c.cities;
        const int16_t after = c.after;
        // The human's treasury as its city pass leaves it.
        if (game_is_standin("ProcessZanCitiesAndAiRates")) {
            add_double("ProcessZanCitiesAndAiRates", [after](const uint32_t *, int) {
                g_treasury[kHuman] = after;
                return 0u;
            });
        } else {
            watch(FR_ProcessZanCitiesAndAiRates, {2}, [after](const uint32_t *a, int) {
                if (static_cast<int16_t>(a[0]) == kHuman) g_treasury[kHuman] = after;
            });
        }
        turn();
        EXPECT_EQ(count("ShowTextDialog"), c.warned ? 1 : 0);
        if (c.warned) {
            EXPECT_EQ(g_messagePicture, 4);
        }
    }
}

TEST_F(EndGameTest, ThePalaceGrowsWithTheScore) {
    // The score is the game's own (one city of size 6); the thresholds are
    // the game's: 2 for the first improvement at level 4, 1737 for the
    // 31st at level 0, and below every score for the 97th at level 0 (the
    // sum of the threshold wraps in its 16-bit word).
    struct Case {
        bool palace;
        uint16_t options;
        int16_t difficulty, count_before;
        bool reached;
        std::vector<int16_t> grown;
    };
    const std::vector<Case> cases = {
        {true, 0x80, 4, 0, true, {1}}, {true, 0x80, 0, 30, false, {}},
        {false, 0x80, 4, 0, true, {}}, {true, 0x00, 4, 0, true, {}},
        {true, 0x80, 0, 96, true, {}},  // counted, but no more than 37 shown
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.palace << " " << c.options << " " << c.difficulty
                                        << " " << c.count_before);
        restart();
        g_gameYear = 500;
        g_gameOptions = c.options;
        g_difficultyLevel = c.difficulty;
        g_palaceImprovementCount = c.count_before;
        put_city(7, kHuman, 3, 3, 6);
        g_cities[7].improvements() = c.palace ? 0x03 : 0x02;
        int16_t scored = 0;
        watch(FR_ShowZanoviaScore, {2, 2}, {},
              [&scored] { scored = static_cast<int16_t>(cpu.ax); });
        std::vector<int16_t> thresholds;
        watch(FR_GetPalaceImprovementThreshold, {2}, {},
              [&thresholds] { thresholds.push_back(static_cast<int16_t>(cpu.ax)); });
        turn();
        EXPECT_EQ(firsts("RunPalaceImprovement"), c.grown);
        if (c.palace && c.options != 0) {
            EXPECT_EQ(firsts("GetPalaceImprovementThreshold"),
                      std::vector<int16_t>{int16_t(c.count_before + 1)});
            ASSERT_EQ(thresholds.size(), 1u);
            EXPECT_EQ(scored >= thresholds[0], c.reached) << scored << " " << thresholds[0];
        }
        const bool counted = c.palace && c.options != 0 && c.reached;
        EXPECT_EQ(g_palaceImprovementCount, c.count_before + (counted ? 1 : 0));
    }
}

TEST_F(EndGameTest, TheLastPagesOfAGame) {
    struct Case {
        const char *what;
        int16_t quit;
        int16_t flags;
        std::vector<std::string> want;
    };
    const std::vector<Case> cases = {
        {"the end",
         0,
         0,
         {"ShowPowerGraph", "RunReplayMenu", "ShowZanoviaScore", "ShowZanoviaRatingRanking",
          "LoadHallOfFame", "InsertHallOfFameEntry", "SaveHallOfFame"}},
        {"retiring",
         2,
         0,
         {"ShowPowerGraph", "ShowZanoviaScore", "ShowZanoviaRatingRanking", "LoadHallOfFame",
          "InsertHallOfFameEntry", "SaveHallOfFame"}},
        {"after the end", 0, 0x100, {"ShowPowerGraph", "RunReplayMenu"}},
        {"retiring after the end", 2, 0x100, {"ShowPowerGraph"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        g_quitRequested = c.quit;
        g_spaceshipFlags = c.flags;
        g_palaceImprovementCount = 9;
        int16_t scored = -1;
        watch(FR_ShowZanoviaScore, {2, 2}, {},
              [&scored] { scored = static_cast<int16_t>(cpu.ax); });
        call_c(kSite, RunEndGameSequence, int16_t{3});
        const std::set<std::string> pages = {"ShowPowerGraph",   "RunReplayMenu",
                                             "ShowZanoviaScore", "ShowZanoviaRatingRanking",
                                             "LoadHallOfFame",   "InsertHallOfFameEntry",
                                             "SaveHallOfFame"};
        std::vector<std::string> names;
        for (const GameCall &g : recent())
            if (pages.count(g.name) != 0) names.push_back(g.name);
        EXPECT_EQ(names, c.want);
        for (const GameCall &g : recent()) {
            if (g.name == "ShowZanoviaScore") {
                EXPECT_EQ(g.args, (std::vector<uint32_t>{kHuman, 1}));
            } else if (g.name == "ShowZanoviaRatingRanking") {
                EXPECT_EQ(g.args, (std::vector<uint32_t>{3, static_cast<uint16_t>(scored)}));
            } else if (g.name == "InsertHallOfFameEntry") {
                EXPECT_EQ(g.args, (std::vector<uint32_t>{3}));
            }
        }
        EXPECT_EQ(g_spaceshipFlags, c.flags) << "the turn marks the end, not the sequence";
    }
}

TEST_F(EndGameTest, TheYearAsText) {
    struct Case {
        int16_t year;
        std::string digits;
        uint32_t era;
    };
    const Case cases[] = {{-4000, "4000", 0x1420173C},
                          {-1, "1", 0x1420173C},
                          {1, "1", 0x14201740},
                          {1850, "1850", 0x14201740}};
    for (const Case &c : cases) {
        g_gameYear = c.year;
        call_c(kSite, rt_strcpy, g_messageText.addr, g_leaderNames[kHuman].addr);
        const std::string before = message();
        call_c(kSite, AppendGameYearText);
        EXPECT_EQ(message(), before + c.digits + turn_text(c.era)) << c.year;
    }
    // The two era words differ.
    EXPECT_NE(turn_text(0x1420173C), turn_text(0x14201740));
}

}  // namespace endgame_test_cpp
