// Advances and research: what a nation knows, the computer's weights, what
// a grant does (at set-up, the future advance, the barracks, the first
// discoverer, the wonder that shares advances, a rival's leader telling of
// it) and the draw of the next advance for a computer nation.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "platform/vm/vm_mem.h"
#include "rt/rt_rand.h"
#include "tests/game/turn/turn_kit.h"

namespace research_test_cpp {

using namespace gv;

bool knows(int n, int a) {
    if (a == -1) return true;
    if (a < 0 || a > 70 || n == 0) return false;
    return ((static_cast<uint16_t>(g_zanKnownAdvances[n][a / 16]) >> (a % 16)) & 1) != 0;
}

class ResearchTest : public TurnKit {
  protected:
    void SetUp() override {
        TurnKit::SetUp();
        g_gameTurn = 40;
        g_audienceResponse = -1;
        for (int n = 0; n < 8; ++n) {
            g_playerZanId[n] = static_cast<int16_t>(n);
            for (int a = 0; a < 72; ++a) g_advanceSource[n][a] = 0xFF;
        }
        // No leader comes to tell of a discovery: the human declined the
        // audience under way (g_audienceResponse -1).
    }
    static int16_t knows_call(int16_t n, int16_t a) {
        return call_c(kSite, PlayerKnowsAdvance, n, a);
    }
    static void give(int16_t n, int16_t a, int16_t s) { call_c(kSite, GiveAdvance, n, a, s); }
    // An advance whose two prerequisites are both none or known by nobody
    // in the test, and that no unit type or improvement needs.
    static int16_t plain_advance(int16_t avoid = -1) {
        for (int16_t a = 0; a < 70; ++a) {
            if (a == avoid || a == 8 || a == 20 || a == 5 || a == 34 || a == 37) continue;
            bool needed = false;
            for (int w = 1; w <= 21; ++w) needed = needed || g_wonderObsoleteAdvance[w] == a;
            if (!needed) return a;
        }
        return -1;
    }
};

TEST_F(ResearchTest, WhatANationKnows) {
    learn(3, 0);
    learn(3, 17);
    learn(3, 70);
    g_zanKnownAdvances[3][4] =
        static_cast<int16_t>(g_zanKnownAdvances[3][4] | 0x0080);  // bit of 71
    g_zanKnownAdvances[0][0] = -1;                                // barbarians' bits
    struct Case {
        int16_t n, a, want;
    };
    const Case cases[] = {
        {0, -1, 1}, {3, -1, 1}, {3, 0, 1}, {3, 17, 1}, {3, 16, 0}, {3, 70, 1},
        {3, 71, 0}, {3, -2, 0}, {0, 0, 0}, {0, 3, 0},  {5, 17, 0}, {3, 72, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(knows_call(c.n, c.a), c.want) << "nation " << c.n << " advance " << c.a;
}

TEST_F(ResearchTest, TheComputersWeightTurnsWithItsLeader) {
    // The weight is the base plus the disposition weight times the leader's
    // third disposition: every tribe, every advance.
    for (int16_t n = 1; n < 8; ++n) {
        for (int16_t tribe : {n, static_cast<int16_t>(n + 8)}) {
            g_playerZanId[n] = tribe;
            const int16_t d = g_zanAttributes[tribe].disposition()[2];
            for (int16_t a = 0; a < 72; ++a) {
                const int want = g_advanceAIWeights[a][0] + g_advanceAIWeights[a][1] * d;
                EXPECT_EQ(call_c(kSite, GetAIAdvanceWeight, n, a), want) << tribe << " " << a;
            }
        }
    }
}

TEST_F(ResearchTest, AGrantAtSetUpIsTheBitAndTheSourceOnly) {
    g_gameTurn = 0;
    const int16_t a = plain_advance();
    give(3, a, 3);
    EXPECT_EQ(knows_call(3, a), 1);
    EXPECT_EQ(g_advanceSource[3][a], 3);
    EXPECT_EQ(g_zanTechCount[3], 0);
    EXPECT_EQ(g_advanceFirstDiscoverer[a], 0);
    EXPECT_EQ(count("AddReplayEvent"), 0);
}

TEST_F(ResearchTest, TheFutureAdvanceCountsEveryTimeAndSetsNoBit) {
    give(3, 71, 0);
    give(3, 71, 0);
    EXPECT_EQ(g_zanTechCount[3], 2);
    EXPECT_EQ(g_zanKnownAdvances[3][4], 0);
    EXPECT_EQ(g_advanceSource[3][71], 0xFF);
}

TEST_F(ResearchTest, TheFirstDiscovererIsRecordedOnce) {
    const int16_t a = plain_advance();
    give(2, a, 0);
    give(6, a, 2);
    EXPECT_EQ(g_advanceFirstDiscoverer[a], 2);
    EXPECT_EQ(g_advanceSource[6][a], 2);
    EXPECT_EQ(g_zanTechCount[2], 1);
    EXPECT_EQ(g_zanTechCount[6], 1);
    ASSERT_EQ(count("AddReplayEvent"), 1);
    for (const GameCall &c : recent()) {
        if (c.name == "AddReplayEvent") {
            EXPECT_EQ(c.args, (std::vector<uint32_t>{5, 2, 2, static_cast<uint32_t>(a), 0, 0}));
        }
    }
    // Known already: nothing more.
    give(2, a, 0);
    EXPECT_EQ(g_zanTechCount[2], 1);
}

TEST_F(ResearchTest, TheTwoAdvancesThatEndTheBarracksTakeThemFromTheNationsCities) {
    for (int16_t a : {int16_t{34}, int16_t{37}}) {
        SCOPED_TRACE(a);
        put_city(1, 3, 5, 5, 4);
        put_city(2, 3, 8, 5, 4);
        put_city(3, 2, 12, 5, 4);
        for (int c = 1; c <= 3; ++c) g_cities[c].improvements() = 0x07;
        for (int k = 0; k < 5; ++k) g_zanKnownAdvances[3][k] = 0;
        give(3, a, 0);
        EXPECT_EQ(g_cities[1].improvements(), 0x05u);
        EXPECT_EQ(g_cities[2].improvements(), 0x05u);
        EXPECT_EQ(g_cities[3].improvements(), 0x07u) << "another nation's city";
    }
}

TEST_F(ResearchTest, TheSharingWonderGivesItsOwnerWhatTwoNationsKnow) {
    const int16_t a = plain_advance();
    put_city(10, 5, 20, 20, 8);
    g_wonderCities[5] = 10;
    // One nation knows it: nothing for the owner yet.
    give(3, a, 0);
    EXPECT_EQ(knows_call(5, a), 0);
    // A second: the owner gains it, from the wonder.
    give(2, a, 3);
    EXPECT_EQ(knows_call(5, a), 1);
    EXPECT_EQ(g_advanceSource[5][a], 0xFE);
    const std::vector<Step> want = {{"GiveAdvance", 3}, {"GiveAdvance", 2}, {"GiveAdvance", 5}};
    EXPECT_EQ(steps({"GiveAdvance"}), want);

    // A wonder that no longer works shares nothing: a nation outside the
    // sharing learns the advance that ends it.
    const int16_t b = plain_advance(a);
    const int16_t ending = g_wonderObsoleteAdvance[5];
    ASSERT_NE(ending, b);
    learn(4, ending);
    give(3, b, 0);
    give(2, b, 0);
    EXPECT_EQ(knows_call(5, b), 0);
}

TEST_F(ResearchTest, ARivalsLeaderMayTellOfANewDiscovery) {
    struct Case {
        const char *what;
        bool knows_tales;
        bool discovered;
        bool human_knows;
        bool draws;
    };
    const Case cases[] = {
        {"all three hold", true, false, false, true},
        {"no tales advance", false, false, false, false},
        {"discovered before", true, true, false, false},
        {"the human knows it", true, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        const int16_t a = plain_advance();
        if (c.knows_tales) learn(3, 8);
        if (c.discovered) g_advanceFirstDiscoverer[a] = 6;
        if (c.human_knows) learn(kHuman, a);
        uint32_t state = g_randSeed;
        const bool zero = predicted_draw(&state, 3) == 0;
        give(3, a, 0);
        const std::vector<Step> got = steps({"RandomBelow", "RequestLeaderAudience"});
        std::vector<Step> want;
        if (c.draws) want = {{"RandomBelow", 3}};
        // The leader is asked for only on a draw of 0.
        if (c.draws && zero) want.push_back({"RequestLeaderAudience", 3});
        EXPECT_EQ(got, want);
        EXPECT_EQ(count("ShowLeaderMessage"), 0) << "the leader would not come";
    }
}

// The advance a computer nation gains: one draw of 4 x weight for each
// advance it could research, in order, the largest draw winning (the
// earlier of equal ones); at difficulty 0 a coin decides unless the human
// knows it already.
TEST_F(ResearchTest, AComputerNationGainsTheAdvanceOfTheLargestDraw) {
    std::mt19937 rng(1170);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        for (int k = 0; k < 8 * 5; ++k) g_zanKnownAdvances[k / 5][k % 5] = 0;
        for (int a = 0; a < 72; ++a) g_advanceFirstDiscoverer[a] = rng() % 4 == 0 ? 1 : 0;
        const int reconsidered = count("AIReconsiderCityProduction");
        const int16_t rivals[] = {1, 2, 3, 5, 6, 7};
        const int16_t n = rivals[rng() % 6];
        g_difficultyLevel = static_cast<int16_t>(round % 3 == 0 ? 0 : 1 + rng() % 4);
        for (int a = 0; a < 71; ++a) {
            if (rng() % 3 == 0) learn(n, static_cast<int16_t>(a));
            if (rng() % 2 == 0) learn(kHuman, static_cast<int16_t>(a));
        }
        const uint16_t seed = static_cast<uint16_t>(rng());
        call_c(kSite, rt_srand, seed);

        uint32_t state = seed;
        int16_t best = -1, choice = -1;
        for (int16_t a = 0; a < 72; ++a) {
            if (knows(n, a) || !knows(n, g_advancePrerequisites[a][0]) ||
                !knows(n, g_advancePrerequisites[a][1]))
                continue;
            const int16_t w = static_cast<int16_t>(
                g_advanceAIWeights[a][0] +
                g_advanceAIWeights[a][1] * g_zanAttributes[g_playerZanId[n]].disposition()[2]);
            const int16_t r = predicted_draw(&state, static_cast<int16_t>(4 * w));
            if (r > best) {
                best = r;
                choice = a;
            }
        }
        bool given = true;
        if (g_difficultyLevel == 0 && !knows(kHuman, choice))
            given = predicted_draw(&state, 2) == 0;
        // A rival's first discovery that the human lacks: a draw whether its
        // leader tells of it.
        if (given && choice != -1 && (g_advanceFirstDiscoverer[choice] & 7) == 0 && knows(n, 8) &&
            !knows(kHuman, choice))
            predicted_draw(&state, 3);

        const int16_t got = call_c(kSite, CompleteResearch, n, int16_t{0});
        EXPECT_EQ(g_randSeed.get(), state) << "the draws";
        if (given && choice != -1) {
            EXPECT_EQ(got, choice);
            EXPECT_EQ(knows_call(n, choice), 1);
            EXPECT_EQ(firsts("AIReconsiderCityProduction").back(), n);
            EXPECT_EQ(count("AIReconsiderCityProduction"), reconsidered + 1);
        } else {
            EXPECT_EQ(got, -1);
            EXPECT_EQ(count("AIReconsiderCityProduction"), reconsidered);
        }
    }
}

TEST_F(ResearchTest, TheBarbariansResearchNothing) {
    EXPECT_EQ(call_c(kSite, CompleteResearch, int16_t{0}, int16_t{0}), -1);
    EXPECT_EQ(count("RandomBelow"), 0);
}

TEST_F(ResearchTest, AtSetUpTheHumanIsDrawnForAsAComputerNation) {
    g_gameTurn = 0;
    g_difficultyLevel = 0;
    g_researchTarget = -1;
    const int16_t got = call_c(kSite, CompleteResearch, int16_t{kHuman}, int16_t{0});
    ASSERT_NE(got, -1);
    EXPECT_EQ(knows_call(kHuman, got), 1);
    EXPECT_EQ(g_zanTechCount[kHuman], 0) << "a set-up grant is not counted";
    EXPECT_EQ(count("ShowTextDialog"), 0);
}

// What a rival gains is announced to a human with an embassy there: from
// whom, and what the advance allows, improvements first.
class AnnouncementTest : public ResearchTest {
  protected:
    void SetUp() override {
        ResearchTest::SetUp();
        open_game_files();
        for (int n = 1; n < 8; ++n) set_name(g_zanPluralNames[n].addr, "Folk" + std::to_string(n));
        shown.clear();
        watch(FR_ShowTextDialog, {4, 2, 2}, [this](const uint32_t *, int) {
            shown.push_back({turn_text(g_messageText.addr), g_messagePicture.get()});
        });
        watch(FR_ShowNewspaper, {2}, [this](const uint32_t *, int) {
            shown.push_back({turn_text(g_messageText.addr), -1});
        });
    }
    static void set_name(uint32_t at, const std::string &s) {
        for (size_t i = 0; i <= s.size(); ++i)
            mem_wr8(at + static_cast<uint32_t>(i), i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
    }
    static std::string name_in(int16_t list, int16_t entry) {
        return turn_text(call_c(kSite, GetIndCString, list, entry));
    }
    std::vector<std::pair<std::string, int16_t>> shown;  // text, picture (-1 a newspaper)
};

TEST_F(AnnouncementTest, ARivalsGainNamesItsSourceAndWhatItAllows) {
    // An advance that an improvement or a unit type requires.
    int16_t a = -1;
    for (int16_t i = 0; i < 24 && a == -1; ++i) {
        const int16_t r = g_improvementTypes[i].requiredAdvance();
        if (r >= 0 && r < 71) a = r;
    }
    ASSERT_NE(a, -1);
    g_diplomacyStatus[kHuman][3] = 0x40;
    give(3, a, 6);
    std::string want = turn_text(g_zanPluralNames[3].addr) + turn_text(0x14203729) +
                       name_in(130, a) + turn_text(0x14203733) +
                       turn_text(g_zanPluralNames[6].addr) + turn_text(0x1420374C);
    for (int16_t i = 0; i < 24; ++i)
        if (g_improvementTypes[i].requiredAdvance() == a)
            want += turn_text(0x1420374E) + name_in(131, i);
    for (int16_t i = 0; i < 28; ++i)
        if (g_unitTypes[i].requiredAdvance() == a) want += turn_text(0x14203750) + name_in(132, i);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, want);
    EXPECT_EQ(shown[0].second, 0);
    EXPECT_EQ(g_messageUnderscoreAsList, 1);

    // Without the embassy, nothing is shown.
    shown.clear();
    const int16_t b = plain_advance(a);
    give(5, b, 0);
    EXPECT_TRUE(shown.empty());
}

TEST_F(AnnouncementTest, TheFirstDiscoveryEndsTheHumansWondersItMakesObsolete) {
    int16_t w = -1;
    for (int16_t k = 1; k <= 21 && w == -1; ++k)
        if (g_wonderObsoleteAdvance[k] >= 0 && g_wonderObsoleteAdvance[k] < 71) w = k;
    ASSERT_NE(w, -1);
    const int16_t a = g_wonderObsoleteAdvance[w];
    put_city(9, kHuman, 30, 30, 8);
    g_wonderCities[w] = 9;
    give(3, a, 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, name_in(130, a) + turn_text(0x142037B9) +
                                  name_in(131, static_cast<int16_t>(24 + w)) +
                                  turn_text(0x142037D1));
    EXPECT_EQ(shown[0].second, -1) << "a newspaper";
    // Known already by somebody: no second paper.
    shown.clear();
    give(5, a, 0);
    EXPECT_TRUE(shown.empty());
}

// The human's finished research and the choice of the next target. No
// dialog class is registered here: the newspaper and the choice cannot
// open and answer at once, as they do when the game runs out of windows.
class HumanResearchTest : public ResearchTest {
  protected:
    void SetUp() override {
        ResearchTest::SetUp();
        // The string lists of the names, as the game opens its files.
        open_game_files();
        g_zanTechCount[kHuman] = 10;
        g_gameOptions = 0;
        g_difficultyLevel = 2;
        papers.clear();
        watch(FR_ShowNewspaper, {2}, [this](const uint32_t *, int) {
            std::string s;
            for (uint32_t at = g_messageText.addr; mem_rd8(at) != 0; ++at)
                s.push_back(static_cast<char>(mem_rd8(at)));
            papers.push_back(s);
        });
    }
    // The first advance the human could research, below the future one.
    static int16_t first_eligible() {
        for (int16_t a = 0; a < 71; ++a)
            if (!knows(kHuman, a) && knows(kHuman, g_advancePrerequisites[a][0]) &&
                knows(kHuman, g_advancePrerequisites[a][1]))
                return a;
        return -1;
    }
    int16_t complete() { return call_c(kSite, CompleteResearch, int16_t{kHuman}, int16_t{0}); }
    std::vector<std::string> papers;
};

TEST_F(HumanResearchTest, TheFinishedResearchIsAnnouncedGivenAndTheNextTargetTaken) {
    const int16_t target = plain_advance();
    g_researchTarget = target;
    // A help flag left over from an earlier menu: the choice that could not
    // be shown must not ask again for ever.
    g_dialogHelpRequested = 1;
    const int16_t got = complete();
    EXPECT_EQ(knows_call(kHuman, target), 1);
    EXPECT_EQ(g_zanTechCount[kHuman], 11);
    ASSERT_EQ(papers.size(), 1u) << "no discovery pictures: the newspaper";
    EXPECT_EQ(papers[0].rfind(turn_text(g_zanAdjectives[kHuman].addr), 0), 0u);
    EXPECT_NE(papers[0].find(turn_text(0x1420364F)), std::string::npos)
        << "elders, without writing";
    // The choice that could not be shown takes its first entry.
    const int16_t next = first_eligible();
    ASSERT_NE(next, -1);
    EXPECT_EQ(got, next);
    EXPECT_EQ(g_researchTarget, next);
    EXPECT_EQ(firsts("ShowZanloreEntry"), std::vector<int16_t>{target})
        << "the advance's page only";
    EXPECT_EQ(count("ShowTextDialog"), 1);
    EXPECT_EQ(g_dialogMenuMode, 1);
}

TEST_F(HumanResearchTest, TheAdvisorNeverRecommendsTheTargetJustFinished) {
    // Two advances left besides the future one; the finished target is the
    // one of the larger weight, which would win most draws.
    auto plain = [](int16_t a) {
        return a != 5 && a != 8 && a != 20 && a != 34 && a != 37 && a != 54;
    };
    auto weight = [](int16_t a) { return call_c(kSite, GetAIAdvanceWeight, int16_t{kHuman}, a); };
    int16_t a1 = -1, a2 = -1;
    for (int16_t a = 0; a < 71; ++a)
        if (plain(a) && (a1 == -1 || weight(a) > weight(a1))) a1 = a;
    for (int16_t a = 0; a < 71; ++a) {
        if (a == a1 || !plain(a) || g_advancePrerequisites[a][0] == a1 ||
            g_advancePrerequisites[a][1] == a1 || g_advancePrerequisites[a1][0] == a ||
            g_advancePrerequisites[a1][1] == a)
            continue;
        if (a2 == -1 || weight(a) < weight(a2)) a2 = a;
    }
    ASSERT_NE(a2, -1);
    std::vector<std::string> advice;
    watch(FR_ShowTextDialog, {4, 2, 2}, [&](const uint32_t *, int) {
        if (advice.empty()) advice.push_back(turn_text(g_messageText.addr));
    });
    const std::string lead = turn_text(0x1420367F);
    const std::string name1 = turn_text(call_c(kSite, GetIndCString, int16_t{130}, a1));
    int other = 0;
    for (uint16_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        for (int k = 0; k < 5; ++k) g_zanKnownAdvances[kHuman][k] = 0;
        for (int16_t a = 0; a < 71; ++a)
            if (a != a1 && a != a2) learn(kHuman, a);
        g_researchTarget = a1;
        g_gameOptions = 0x01;
        g_difficultyLevel = 0;
        advice.clear();
        call_c(kSite, rt_srand, seed);
        complete();
        ASSERT_FALSE(advice.empty());
        ASSERT_EQ(advice[0].rfind(lead, 0), 0u);
        EXPECT_NE(advice[0].substr(lead.size(), name1.size()), name1);
        other += advice[0].substr(lead.size()).empty() ? 0 : 1;
    }
    EXPECT_EQ(other, 24);
}

TEST_F(HumanResearchTest, WithOnlyTheFutureAdvanceLeftItIsTakenWithoutAChoice) {
    for (int16_t a = 0; a < 71; ++a) learn(kHuman, a);
    g_researchTarget = -1;
    g_futureTechCount = 2;
    EXPECT_EQ(complete(), 72);
    EXPECT_EQ(g_researchTarget, 71);
    EXPECT_EQ(g_dialogMenuMode, 0);
    EXPECT_EQ(count("ShowTextDialog"), 1);

    // Finishing it counts it, names its number, and takes it again.
    g_researchTarget = 71;
    EXPECT_EQ(complete(), 72);
    EXPECT_EQ(g_futureTechCount, 3);
    EXPECT_EQ(g_zanTechCount[kHuman], 11);
    ASSERT_EQ(papers.size(), 1u);
    EXPECT_NE(papers[0].find(turn_text(0x14203672) + "3"), std::string::npos);
}

// The choice list: every advance the human could research at difficulty 0;
// from difficulty 1 on, after two entries, those whose distance from the
// human's advance count is a multiple of 3 are held back.
TEST_F(HumanResearchTest, TheChoiceListHoldsSomeAdvancesBackAboveTheFirstLevel) {
    std::string choice_text;
    watch(FR_ShowTextDialog, {4, 2, 2},
          [&](const uint32_t *, int) { choice_text = turn_text(g_messageText.addr); });
    auto name = [](int16_t a) { return turn_text(call_c(kSite, GetIndCString, int16_t{130}, a)); };
    std::mt19937 rng(3709);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const int16_t level = static_cast<int16_t>(round % 4);
        g_difficultyLevel = level;
        g_researchTarget = -1;
        g_zanTechCount[kHuman] = static_cast<int16_t>(5 + rng() % 30);
        for (int k = 0; k < 5; ++k) g_zanKnownAdvances[kHuman][k] = 0;
        for (int16_t a = 0; a < 71; ++a)
            if (rng() % 2 == 0) learn(kHuman, a);
        std::string want = turn_text(0x142036B9) +
                           turn_text(knows(kHuman, 20) ? 0x142036D5 : 0x142036E0) +
                           turn_text(0x142036E9);
        int listed = 0;
        int16_t first = -1;
        for (int16_t a = 0; a < 71; ++a) {
            if (knows(kHuman, a) || !knows(kHuman, g_advancePrerequisites[a][0]) ||
                !knows(kHuman, g_advancePrerequisites[a][1]))
                continue;
            const int d = a - g_zanTechCount[kHuman];
            if (listed >= 2 && d % 3 == 0 && level != 0) continue;
            want += turn_text(0x14203709) + name(a);
            if (first == -1) first = a;
            ++listed;
        }
        ASSERT_GT(listed, 0);
        choice_text.clear();
        EXPECT_EQ(complete(), first);
        EXPECT_EQ(choice_text, want);
    }
}

}  // namespace research_test_cpp
