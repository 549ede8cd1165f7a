// Global warming and the computer's wonders: the level's walk toward its
// target, the warning and the event; the tries a turn by difficulty, a
// wonder completed at once with its price, and the beginner's wonder in
// work turned into another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "rt/rt_rand.h"
#include "tests/game/turn/turn_kit.h"

namespace warming_test_cpp {

using namespace gv;

class WarmingTest : public TurnKit {
  protected:
    void SetUp() override {
        TurnKit::SetUp();
        call_c(kSite, rt_srand, uint16_t{5});
        g_difficultyLevel = 2;
        g_gameTurn = 100;
    }
    void run() { call_c(kSite, ProcessGlobalWarmingAndAiWonders); }
    static int16_t wonder_cost(int16_t w) { return g_improvementTypes[24 + w].cost(); }
    static int16_t wonder_advance(int16_t w) {
        return g_improvementTypes[24 + w].requiredAdvance();
    }
};

TEST_F(WarmingTest, TheLevelWalksTowardTwicePollutionLessFourAnEvent) {
    g_pollutedTileCount = 10;
    std::vector<int16_t> levels;
    std::vector<int> papers;
    for (int t = 0; t < 20; ++t) {
        run();
        levels.push_back(g_globalWarmingLevel);
        papers.push_back(count("ShowNewspaper"));
    }
    // Up by one a turn; the warning on reaching 12; the event on reaching
    // 17, after which the level starts again from 0.
    const std::vector<int16_t> want = {1,  2,  3,  4,  5,  6,  7, 8, 9, 10,
                                       11, 12, 13, 14, 15, 16, 0, 1, 2, 3};
    EXPECT_EQ(levels, want);
    EXPECT_EQ(papers[10], 0);
    EXPECT_EQ(papers[11], 1);
    EXPECT_EQ(papers[15], 1) << "one warning";
    EXPECT_EQ(firsts("ApplyGlobalWarming"), std::vector<int16_t>{0});
    EXPECT_EQ(g_globalWarmingCount, 1);

    // The target is now 20 - 4 = 16: the level stops there.
    g_globalWarmingLevel = 15;
    run();
    run();
    run();
    EXPECT_EQ(g_globalWarmingLevel, 16);

    // Without pollution it falls to 0 and stays.
    g_pollutedTileCount = 0;
    g_globalWarmingCount = 0;
    g_globalWarmingLevel = 2;
    run();
    run();
    run();
    EXPECT_EQ(g_globalWarmingLevel, 0);
    EXPECT_EQ(count("ApplyGlobalWarming"), 1);
}

TEST_F(WarmingTest, NoWarningWithFewPollutedSquares) {
    g_pollutedTileCount = 6;  // target 12, but fewer than 7 squares
    g_globalWarmingLevel = 11;
    run();
    EXPECT_EQ(g_globalWarmingLevel, 12);
    EXPECT_EQ(count("ShowNewspaper"), 0);
}

TEST_F(WarmingTest, OneTryAWonderForEachDifficultyLevelAndOneMore) {
    for (int16_t level = 0; level <= 4; ++level) {
        SCOPED_TRACE(level);
        restart();
        g_difficultyLevel = level;
        run();
        int tries = 0;
        for (int16_t b : firsts("RandomBelow")) tries += b == 21;
        EXPECT_EQ(tries, level + 1);
    }
}

// A computer city that can hold the drawn wonder completes it at once.
TEST_F(WarmingTest, AComputerNationCompletesTheDrawnWonderAndPaysForIt) {
    int completed = 0;
    for (uint16_t seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE(seed);
        restart();
        g_difficultyLevel = 2;
        call_c(kSite, rt_srand, seed);
        uint32_t state = g_randSeed;
        const int16_t w = static_cast<int16_t>(predicted_draw(&state, 21) + 1);
        const int16_t c = predicted_draw(&state, 128);
        if (w == 14 || w == 17) continue;  // each has a test of its own
        const int16_t cost = wonder_cost(w);
        put_city(c, 3, 20, 20, static_cast<int16_t>(cost / 10 + 1));
        g_cities[c].shieldStock() = 55;
        learn(3, 46);
        learn(kHuman, 46);
        if (wonder_advance(w) >= 0) learn(3, wonder_advance(w));
        g_treasury[3] = 1200;
        // The human's city building the same wonder must choose again.
        put_city(static_cast<int16_t>((c + 1) % 128), kHuman, 40, 20, 8);
        g_cities[(c + 1) % 128].production() = static_cast<int8_t>(-(24 + w));
        run();
        ASSERT_EQ(g_wonderCities[w], c);
        ++completed;
        EXPECT_EQ(g_cities[c].shieldStock(), 0);
        EXPECT_EQ(g_treasury[3], 1200 - std::clamp(400, 0, 10 * cost));
        for (const GameCall &g : recent()) {
            if (g.name == "AddReplayEvent") {
                EXPECT_EQ(g.args,
                          (std::vector<uint32_t>{10, 2, 3, static_cast<uint32_t>(w), 0, 0}));
            }
        }
        EXPECT_EQ(count("ShowTextDialog"), 1);
        EXPECT_EQ(firsts("ShowZanloreEntry"), std::vector<int16_t>{static_cast<int16_t>(24 + w)});
        EXPECT_EQ(firsts("ShowCityScreen"), std::vector<int16_t>{kHuman});
        EXPECT_EQ(count("CompleteResearch"), 0);
        EXPECT_EQ(g_messagePicture, 2) << "no embassy";
        EXPECT_EQ(count("RandomBelow"), 2) << "the routine ends with its wonder";
    }
    EXPECT_GT(completed, 8);
}

TEST_F(WarmingTest, ACityTooSmallOrAWonderStandingAlreadyEndsTheTry) {
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        restart();
        g_difficultyLevel = 2;
        uint32_t state = g_randSeed;
        int16_t w = 0, c = 0;
        // A seed whose first wonder is neither 14 nor 17.
        for (uint16_t seed = 1;; ++seed) {
            call_c(kSite, rt_srand, seed);
            state = g_randSeed;
            w = static_cast<int16_t>(predicted_draw(&state, 21) + 1);
            c = predicted_draw(&state, 128);
            if (w != 14 && w != 17 && wonder_advance(w) >= 0) break;
        }
        const int16_t cost = wonder_cost(w);
        put_city(c, 3, 20, 20, static_cast<int16_t>(cost / 10 + (variant == 0 ? 0 : 1)));
        learn(3, 46);
        learn(kHuman, 46);
        if (wonder_advance(w) >= 0 && variant != 2) learn(3, wonder_advance(w));
        if (variant == 1) g_wonderCities[w] = 77;
        run();
        EXPECT_NE(g_wonderCities[w], c);
        EXPECT_EQ(count("AddReplayEvent"), 0);
    }
}

// At the first level a try goes on only when the human knows the advance of
// the plain improvement of the drawn number, not that of the wonder: kept as
// the game has it.
TEST_F(WarmingTest, AtTheFirstLevelTheImprovementOfTheDrawnNumberDecides) {
    uint16_t seed = 1;
    int16_t w = 0;
    for (; seed < 2000; ++seed) {
        call_c(kSite, rt_srand, seed);
        uint32_t state = g_randSeed;
        w = static_cast<int16_t>(predicted_draw(&state, 21) + 1);
        const int16_t plain = g_improvementTypes[w].requiredAdvance();
        if (plain >= 0 && wonder_advance(w) >= 0 && plain != wonder_advance(w)) break;
    }
    ASSERT_LT(seed, 2000) << "no wonder whose plain improvement needs another advance";
    struct Case {
        const char *what;
        int16_t known;
        std::vector<int16_t> draws;
    };
    const Case cases[] = {
        {"the wonder's advance", wonder_advance(w), {21}},
        {"the plain improvement's advance", g_improvementTypes[w].requiredAdvance(), {21, 128}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        g_difficultyLevel = 0;
        call_c(kSite, rt_srand, seed);
        learn(kHuman, c.known);
        run();
        EXPECT_EQ(firsts("RandomBelow"), c.draws);
    }
}

// At difficulties 0 and 1 a wonder the human is building is spared: the
// draw turns into wonder 17.
TEST_F(WarmingTest, TheBeginnersWonderInWorkIsSpared) {
    for (int16_t level : {int16_t{1}, int16_t{2}}) {
        SCOPED_TRACE(level);
        restart();
        g_difficultyLevel = level;
        int16_t w = 0, c = 0;
        for (uint16_t seed = 1;; ++seed) {
            call_c(kSite, rt_srand, seed);
            uint32_t state = g_randSeed;
            w = static_cast<int16_t>(predicted_draw(&state, 21) + 1);
            c = predicted_draw(&state, 128);
            if (w != 14 && w != 17 && c != 0) break;
        }
        const int16_t size =
            static_cast<int16_t>(std::max(wonder_cost(w), wonder_cost(17)) / 10 + 1);
        put_city(c, 3, 20, 20, size);
        put_city(static_cast<int16_t>(c - 1), kHuman, 40, 20, 8);
        g_cities[c - 1].production() = static_cast<int8_t>(-(24 + w));
        learn(3, 46);
        learn(kHuman, 46);
        for (int16_t a : {wonder_advance(w), wonder_advance(17)})
            if (a >= 0) learn(3, a);
        run();
        if (level == 1) {
            EXPECT_EQ(g_wonderCities[17], c);
            EXPECT_EQ(g_wonderCities[w], -1);
            EXPECT_EQ(count("ShowCityScreen"), 0) << "nobody was building wonder 17";
        } else {
            EXPECT_EQ(g_wonderCities[w], c);
            EXPECT_EQ(firsts("ShowCityScreen"), std::vector<int16_t>{kHuman});
        }
    }
}

}  // namespace warming_test_cpp
