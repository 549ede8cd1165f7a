// The diplomatic audience on the real leader screen: what the leader says
// (the leader texts loaded, in order) and what changes (treaties, gold,
// advances) for each kind of audience and the human's answers.
#include <string>
#include <vector>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "tests/game/diplomacy/diplomacy_kit.h"

namespace audience_test_cpp {

using namespace gv;

class AudienceTest : public DiplomacyKit {
  protected:
    void SetUp() override {
        DiplomacyKit::SetUp();
        name_nations();
        // The audience moves and redraws the map.
        open_map_window();
        // A nation whose leader's disposition never makes him back down
        // (no draw of the backing down).
        for (int16_t n = 1; n < 8; ++n) {
            if (n == kHuman) continue;
            if (g_zanAttributes[g_playerZanId[n]].disposition()[0] >= 0) {
                nation = n;
                break;
            }
        }
        watch(FR_LoadKingText, {4}, [this](const uint32_t *a, int) {
            labels.push_back(static_cast<uint16_t>(a[0] & 0xFFFF));
        });
        if (game_is_standin("TakeAdvanceFromZan"))
            add_double("TakeAdvanceFromZan", [](const uint32_t *a, int) {
                // The taker learns the loser's highest advance he lacks.
                const int16_t taker = static_cast<int16_t>(a[0]);
                const int16_t loser = static_cast<int16_t>(a[1]);
                for (int16_t k = 71; k >= 0; --k)
                    if (knows(loser, k) && !knows(taker, k)) {
                        learn(taker, k);
                        break;
                    }
                return 0u;
            });
        forget_calls();
    }

    static bool knows(int16_t n, int16_t a) {
        return ((static_cast<uint16_t>(g_zanKnownAdvances[n][a / 16].get()) >> (a % 16)) & 1) != 0;
    }

    // Two nations alone with each other, no armies anywhere, no advances.
    void meet(uint16_t status) {
        const int16_t h = kHuman, n = nation;
        for (int16_t j = 0; j < 8; ++j) {
            g_diplomacyStatus[n][j] = 0;
            g_diplomacyStatus[j][n] = 0;
            g_diplomacyStatus[h][j] = 0;
            g_diplomacyStatus[j][h] = 0;
            for (int16_t w = 0; w < 5; ++w) g_zanKnownAdvances[j][w] = 0;
            for (int16_t b = 0; b < 16; ++b) {
                g_zanCitiesPerContinent[j][b] = 0;
                g_zanAttackPerContinent[j][b] = 0;
                g_zanDefensePerContinent[j][b] = 0;
            }
        }
        set_both(h, n, status);
        g_aliveZansMask = static_cast<int16_t>((1 << h) | (1 << n));
        g_gameRuleFlags = 1;
        g_gameTurn = 50;
        g_zanContactTurn[n] = 0;
        g_government[h] = 1;
        g_government[n] = 1;
        g_treasury[h] = 1000;
        g_treasury[n] = 400;
        g_zanMilitaryPower[h] = 10;
        g_zanMilitaryPower[n] = 10;
        g_zanCityCount[h] = 1;
        g_zanCityCount[n] = 1;
        g_zanRank[h] = 1;
        g_zanRank[n] = 1;
        g_difficultyLevel = 1;
    }

    void hold() {
        labels.clear();
        forget_calls();
        call_c(kSite, HoldDiplomaticAudience, nation, int16_t{10}, int16_t{10}, int16_t{1});
    }

    int16_t nation = 1;
    std::vector<uint16_t> labels;
};

TEST_F(AudienceTest, EachKindOfAudienceWithTheHumansAnswers) {
    struct Case {
        const char *what;
        uint16_t status;               // both ways, before
        int16_t gov_h;                 // the human's government
        bool threat;                   // armies that make the leader demand 300 gold
        int16_t exchange;              // 1: each side knows one advance the other lacks
        int16_t wanted;                // 1: the human knows an advance the leader lacks
        std::vector<int16_t> answers;  // greeting first
        std::vector<uint16_t> labels;
        uint16_t after;  // the leader's word towards the human
        int16_t paid;    // gold from the human to the leader
    };
    const Case cases[] = {
        {"peace accepted",
         0x01,
         1,
         false,
         0,
         0,
         {0, 1, 0, 0, 0},
         {0x320A, 0x34A8, 0x3261, 0x32CC, 0x32D4},
         0x03,
         0},
        {"peace refused: war", 0x01, 1, false, 0, 0, {0, 0, 0}, {0x320A, 0x3258}, 0x01, 0},
        {"a senate makes the peace anyway",
         0x01,
         4,
         false,
         0,
         0,
         {0, 0, 0, 0, 0},
         {0x320A, 0x3261, 0x32D4},
         0x03,
         0},
        {"tribute paid", 0x01, 1, true, 0, 0, {0, 1, 0, 0}, {0x31DB, 0x320A, 0x3258}, 0x01, 300},
        {"tribute refused: war", 0x01, 1, true, 0, 0, {0, 0, 0}, {0x31DB, 0x31FB}, 0x01, 0},
        {"an advance given", 0x01, 1, false, 0, 1, {0, 1, 0, 0}, {0x31E3, 0x320A, 0x3258}, 0x01, 0},
        {"an advance refused",
         0x01,
         1,
         false,
         0,
         1,
         {0, 0, 0, 0},
         {0x31E3, 0x320A, 0x3258},
         0x01,
         0},
        {"advances exchanged",
         0x01,
         1,
         false,
         1,
         0,
         {0, 1, 0, 0},
         {0x31BC, 0x320A, 0x3258},
         0x01,
         0},
    };
    constexpr int16_t kAdvanceA = 3, kAdvanceB = 9;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        meet(c.status);
        const int16_t h = kHuman, n = nation;
        g_government[h] = c.gov_h;
        if (c.threat) {
            // Body 1: the two nations face each other; the leader's
            // attack of 96 gives 96 x 2 / 32 = 6 units of 50 at difficulty 1
            // (300 gold), below the human's 1000: the demand is made.
            g_zanCitiesPerContinent[n][1] = 1;
            g_zanCitiesPerContinent[h][1] = 1;
            g_zanDefensePerContinent[n][1] = 5;
            g_zanDefensePerContinent[h][1] = 5;
            g_zanAttackPerContinent[n][1] = 96;
        }
        if (c.exchange) {
            learn(h, kAdvanceA);
            learn(n, kAdvanceB);
        }
        if (c.wanted) learn(h, kAdvanceA);
        for (int16_t a : c.answers) answers.push_back(a);
        hold();
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(static_cast<uint16_t>(g_diplomacyStatus[n][h]), c.after);
        EXPECT_EQ(g_treasury[h], 1000 - c.paid);
        EXPECT_EQ(g_treasury[n], 400 + c.paid);
        if (c.wanted) {
            EXPECT_EQ(knows(n, kAdvanceA), c.answers[1] == 1);
        }
        if (c.exchange) {
            EXPECT_TRUE(knows(n, kAdvanceA));
            EXPECT_TRUE(knows(h, kAdvanceB));
        }
        // The audience leaves no screen and no audience behind.
        EXPECT_EQ(g_audienceResponse, -1);
        EXPECT_EQ(g_leaderMood, -1);
        EXPECT_EQ(g_leaderAudienceOpen, 0);
        EXPECT_EQ(g_leaderDialog, 0u);
        EXPECT_EQ(g_leaderScreenActive, 0);
        answers.clear();
    }
}

// A rival's leader who comes to tell of a first discovery, on his screen
// (the audience granted without asking): the leader's text with the nation
// and the advance as its parameters, pleased.
TEST_F(AudienceTest, ALeaderTellsOfADiscoveryWhenTheDrawIsZero) {
    constexpr int16_t kRival = 3, kTales = 8;
    // An advance nobody knows, that no wonder's end depends on.
    int16_t a = -1;
    for (int16_t k = 0; k < 70 && a < 0; ++k) {
        if (k == kTales || k == 20 || k == 5 || k == 34 || k == 37) continue;
        bool needed = false;
        for (int w = 1; w <= 21; ++w) needed = needed || g_wonderObsoleteAdvance[w] == k;
        if (!needed) a = k;
    }
    ASSERT_GE(a, 0);
    for (int16_t n = 0; n < 8; ++n)
        for (int16_t k = 0; k < 72; ++k) g_advanceSource[n][k] = 0xFF;
    learn(kRival, kTales);
    // A generator state whose next draw of three is 0.
    uint32_t seed = 1;
    for (;; ++seed) {
        uint32_t t = seed;
        if (predicted_draw(&t, 3) == 0) break;
    }
    g_randSeed = seed;
    g_gameTurn = 40;
    g_audienceResponse = 1;
    int16_t response_at_talk = -2, mood_at_talk = -2, talk_at_talk = -2;
    std::string said;
    watch(FR_ShowLeaderMessage, {4, 2, 2}, [&](const uint32_t *, int) {
        response_at_talk = g_audienceResponse;
        mood_at_talk = g_leaderMood;
        talk_at_talk = g_leaderTalkTicks;
        said = turn_text(g_messageText.addr);
    });
    forget_calls();
    call_c(kSite, GiveAdvance, kRival, a, int16_t{0});
    // The screen opens with the greeting, then the leader tells.
    EXPECT_EQ(steps({"RequestLeaderAudience", "ShowLeaderMessage", "EndLeaderAudience"}),
              (std::vector<Step>{{"RequestLeaderAudience", kRival},
                                 {"ShowLeaderMessage", static_cast<int16_t>(g_messageText.addr)},
                                 {"ShowLeaderMessage", static_cast<int16_t>(g_messageText.addr)},
                                 {"EndLeaderAudience", -1}}));
    EXPECT_EQ(response_at_talk, 0);
    EXPECT_EQ(mood_at_talk, 2);
    EXPECT_EQ(talk_at_talk, 12);
    EXPECT_FALSE(said.empty()) << "the leader's text";
    EXPECT_EQ(g_leaderAudienceOpen, 0);
    EXPECT_EQ(g_leaderScreenActive, 0);
    EXPECT_EQ(turn_text(g_textSubstParams[0].addr), plural(kRival));
    EXPECT_EQ(turn_text(g_textSubstParams[3].addr), entry(130, a));
}

TEST_F(AudienceTest, PeaceAtTheEasiestLevelWithdrawsUnitsNearTheHumansCities) {
    meet(0x01);
    const int16_t h = kHuman, n = nation;
    g_difficultyLevel = 0;
    put_city(0, h, 20, 20);
    struct Unit {
        int x, y;
        bool stays;
    };
    const Unit units[] = {{22, 20, false}, {23, 20, true}, {21, 21, false}};
    std::vector<int16_t> slots;
    for (const Unit &u : units) slots.push_back(place(n, 0, u.x, u.y));
    call_c(kSite, SignPeaceTreaty, n);
    EXPECT_EQ(g_diplomacyStatus[n][h] & 0x02, 0x02);
    EXPECT_EQ(g_diplomacyStatus[h][n] & 0x02, 0x02);
    EXPECT_EQ(g_zanContactTurn[n], 50 + 16);
    for (size_t k = 0; k < slots.size(); ++k)
        EXPECT_EQ(g_units[n][slots[k]].type() != 0xFF, units[k].stays) << "unit " << k;
}

}  // namespace audience_test_cpp
