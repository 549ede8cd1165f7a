// The diplomatic audience on the real leader screen: what the leader says
// (the leader texts loaded, in order) and what changes (treaties, gold,
// advances) for each kind of audience and the human's answers.
#include <functional>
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
            const uint16_t label = static_cast<uint16_t>(a[0] & 0xFFFF);
            labels.push_back(label);
            // The sum of gold the text names, as its slot holds it.
            if (label == kTributeDemand) demanded = turn_text(g_textSubstParams[2].addr);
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

    void hold(int16_t mode = 1) {
        labels.clear();
        demanded.clear();
        forget_calls();
        call_c(kSite, HoldDiplomaticAudience, nation, int16_t{10}, int16_t{10}, mode);
    }

    // Body 1 where both nations have a city and defenders: the leader's
    // attack there weighs as his demand.
    void face_off(int16_t attack) {
        const int16_t h = kHuman, n = nation;
        g_zanCitiesPerContinent[n][1] = 1;
        g_zanCitiesPerContinent[h][1] = 1;
        g_zanDefensePerContinent[n][1] = 5;
        g_zanDefensePerContinent[h][1] = 5;
        g_zanAttackPerContinent[n][1] = attack;
    }

    // Body 2 where only the leader has a city, which the human's attack of
    // 10 outweighs (defence 4): a danger of 10 x 2 / 5 = 4 at difficulty 1.
    void threaten_his_city() {
        g_zanCitiesPerContinent[nation][2] = 1;
        g_zanDefensePerContinent[nation][2] = 4;
        g_zanAttackPerContinent[kHuman][2] = 10;
    }

    // Another nation than the human and the leader.
    int16_t third() const {
        for (int16_t j = 1; j < 8; ++j)
            if (j != kHuman && j != nation) return j;
        return -1;
    }

    static constexpr uint16_t kTributeDemand = 0x31DB;
    int16_t nation = 1;
    std::vector<uint16_t> labels;
    std::string demanded;  // the gold of the last tribute demand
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

namespace audience_test_cpp {

// The gold a leader demands of the human, after the armies on one body
// (both nations there, his attack as given), the level, the human's
// treasury, a grievance, a treaty broken at a capture (contact turn -2),
// nuclear units, the human's wonder of peace and a runaway human: the sum
// the tribute text names, or none when no demand is made.
TEST_F(AudienceTest, TheTributeTheLeaderDemands) {
    struct Case {
        const char *what;
        int16_t attack, difficulty, treasury;
        bool grievance;
        int16_t contact_turn;
        int16_t nukes_n, nukes_h;
        int16_t wonder;  // 0 none, else the wonder the human holds
        bool runaway;
        const char *demand;  // "" none
    };
    const Case cases[] = {
        // (2 x 96) / 32 = 6 units of 50.
        {"at difficulty 1", 96, 1, 1000, false, 0, 0, 0, 0, false, "300"},
        {"at difficulty 0", 96, 0, 1000, false, 0, 0, 0, 0, false, "150"},
        {"at difficulty 3", 96, 3, 1000, false, 0, 0, 0, 0, false, "600"},
        // (5 x 1000) / 32 is capped at 20 units: 1000, the whole treasury.
        {"never the whole treasury", 1000, 4, 1000, false, 0, 0, 0, 0, false, ""},
        // 300 lies above 260 and within twice it: what 260 holds in 50s,
        // below the treasury (a treasury of 250 would be asked whole: no
        // demand).
        {"cut to the treasury", 96, 1, 260, false, 0, 0, 0, 0, false, "250"},
        {"cut to the whole treasury", 96, 1, 250, false, 0, 0, 0, 0, false, ""},
        {"more than twice the treasury", 96, 1, 100, false, 0, 0, 0, 0, false, ""},
        {"a grievance doubles it", 96, 1, 1000, true, 0, 0, 0, 0, false, "600"},
        // 96 / 4 = 24: (2 x 24) / 32 = 1 unit.
        {"a treaty broken at a capture quarters it", 96, 1, 1000, false, -2, 0, 0, 0, false, "50"},
        {"the wonder of peace (7)", 96, 1, 1000, false, -2, 0, 0, 7, false, ""},
        {"the wonder of peace (18)", 96, 1, 1000, false, 0, 0, 0, 18, false, ""},
        // At least 100 before the level: (2 x 100) / 32 = 6 units.
        {"his rockets", 32, 1, 1000, false, 0, 1, 0, 0, false, "300"},
        {"the human's rockets alone", 96, 1, 1000, false, 0, 0, 1, 0, false, ""},
        // (3 x (96 / 2)) / 1 = 144: (2 x 144) / 32 = 9 units.
        {"rockets on both sides", 96, 1, 1000, false, 0, 3, 1, 0, false, "450"},
        {"no attack", 0, 1, 1000, false, 0, 0, 0, 0, false, ""},
        // At least 10 x his rank 3 = 30: (2 x 30) / 32 = 1 unit.
        {"a runaway human", 0, 1, 1000, false, 0, 0, 0, 0, true, "50"},
    };
    const int16_t wonder7 = g_wonderCities[7], wonder18 = g_wonderCities[18];
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        meet(c.grievance ? 0x09 : 0x01);
        const int16_t h = kHuman, n = nation;
        face_off(c.attack);
        g_difficultyLevel = c.difficulty;
        g_treasury[h] = c.treasury;
        g_zanContactTurn[n] = c.contact_turn;
        g_activeUnits[n][25] = c.nukes_n;
        g_activeUnits[h][25] = c.nukes_h;
        g_wonderCities[7] = wonder7;
        g_wonderCities[18] = wonder18;
        if (c.wonder != 0) {
            put_city(0, h, 20, 20);
            g_wonderCities[c.wonder] = 0;
        }
        if (c.runaway) {
            g_zanRank[h] = 7;
            g_zanRank[n] = 3;
            g_zanCityCount[h] = 5;
            g_zanCityCount[n] = 2;
            g_gameTurn = 201;
        }
        hold();
        EXPECT_EQ(demanded, c.demand);
        // His rockets mark the treaty word.
        EXPECT_EQ((g_diplomacyStatus[n][h] & 0x80) != 0, c.nukes_n != 0);
    }
    g_wonderCities[7] = wonder7;
    g_wonderCities[18] = wonder18;
    g_activeUnits[nation][25] = 0;
    g_activeUnits[kHuman][25] = 0;
}

// What the leader offers and what the human asks: the leader texts in
// order, the treaty word, the gold and the contact turn after the audience,
// for each kind of talk and the human's answers (the greeting's answer
// first when the screen opens).
TEST_F(AudienceTest, TheLeadersOffersAndTheHumansProposals) {
    struct Case {
        const char *what;
        uint16_t status;
        std::function<void()> setup;
        int16_t mode;
        std::vector<int16_t> answers;
        std::vector<uint16_t> labels;
        uint16_t after;  // the leader's word towards the human
        int16_t gold_h, gold_n;
        int16_t contact;                // g_zanContactTurn of the leader
        std::function<void()> check{};  // more to see
    };
    auto alliance = [this] {
        const int16_t e = third();
        set_both(nation, e, 0x01);  // at war with the leader
        set_both(kHuman, e, 0x03);  // at peace with the human
        g_zanMilitaryPower[e] = 10;
        g_aliveZansMask = static_cast<int16_t>(g_aliveZansMask | (1 << e));
    };
    auto third_alive = [this](uint16_t with_leader) {
        return [this, with_leader] {
            const int16_t j = third();
            set_both(nation, j, with_leader);
            g_zanMilitaryPower[j] = 10;
            g_aliveZansMask = static_cast<int16_t>(g_aliveZansMask | (1 << j));
        };
    };
    const std::vector<Case> cases = {
        // A danger of 4 at peace: the human's tribute line is the first
        // option (no alliance to offer), 4 x 50 gold.
        {"the human asks tribute",
         0x03,
         [this] { threaten_his_city(); },
         1,
         {0, 1, 0, 0, 1, 0},
         {0x320A, 0x34A8, 0x32CC, 0x32D4, 0x32DB},
         0x03,
         1200,
         200,
         50},
        // Confronted but weaker, he means to break the treaty and holds
        // back; without danger he pays nothing: the treaty ends.
        {"the human asks tribute of a leader with nothing to fear",
         0x03,
         [this] {
             face_off(96);
             g_zanMilitaryPower[kHuman] = 11;
         },
         1,
         {0, 1, 0, 0, 1, 0},
         {0x320A, 0x34A8, 0x32CC, 0x32D4, 0x32E4},
         0x101,
         1000,
         400,
         66},
        {"an alliance against a common enemy accepted",
         0x01,
         alliance,
         1,
         {0, 1, 0, 0},
         {0x31D4, 0x320A, 0x3258},
         0x01,
         1000,
         400,
         0,
         [this] {
             const int16_t e = third();
             EXPECT_EQ(g_diplomacyStatus[kHuman][e] & 0x02, 0);
             EXPECT_EQ(g_diplomacyStatus[e][kHuman] & 0x0A, 0x08);
         }},
        {"an alliance against a common enemy refused",
         0x01,
         alliance,
         1,
         {0, 0, 0, 0},
         {0x31D4, 0x320A, 0x3258},
         0x01,
         1000,
         400,
         0,
         [this] {
             const int16_t e = third();
             EXPECT_EQ(g_diplomacyStatus[kHuman][e] & 0x02, 0x02);
             EXPECT_EQ(g_diplomacyStatus[e][kHuman] & 0x0A, 0x02);
         }},
        // Met by a unit, the human declines the audience: the demand is not
        // made, the threat comes in a plain dialog and the treaty ends.
        {"declined: a threat in a plain dialog",
         0x03,
         [this] { face_off(96); },
         0,
         {1},
         {0x31F3},
         0x01,
         1000,
         400,
         50,
         [this] {
             EXPECT_EQ(count("ShowLeaderMessage"), 0);
             EXPECT_EQ(count("ShowTextDialog"), 2);  // the question, the threat
         }},
        // Met by a unit at peace with a danger of 3 or more: nothing is said.
        {"a quiet contact",
         0x03,
         [this] { threaten_his_city(); },
         0,
         {},
         {},
         0x03,
         1000,
         400,
         50,
         [this] {
             EXPECT_EQ(count("RequestLeaderAudience"), 0);
             EXPECT_EQ(count("ShowTextDialog"), 0);
         }},
        // Refused, he offers (2 x 4 - 4) x 50 gold for the peace.
        {"gold for peace",
         0x01,
         [this] { threaten_his_city(); },
         1,
         {0, 0, 1, 0, 0, 0},
         {0x320A, 0x3248, 0x34A8, 0x32D4},
         0x03,
         1200,
         200,
         66},
        // With one city left he offers all he has, gold and advances.
        {"everything for peace",
         0x01,
         [this] {
             threaten_his_city();
             learn(nation, 9);
         },
         1,
         {0, 0, 0, 0, 1, 0, 0, 0},
         {0x320A, 0x3240, 0x3248, 0x3251, 0x34A8, 0x32D4},
         0x03,
         1400,
         0,
         66,
         [] { EXPECT_TRUE(knows(kHuman, 9)); }},
        {"an advance for peace",
         0x01,
         [this] {
             threaten_his_city();
             learn(nation, 9);
         },
         1,
         {0, 0, 1, 0, 0, 0},
         {0x320A, 0x3240, 0x34A8, 0x32D4},
         0x03,
         1000,
         400,
         66,
         [] { EXPECT_TRUE(knows(kHuman, 9)); }},
        // The human's alliance (the first option, a third nation alive) at
        // the price of ((400 / 100) x (10 / 2)) / 50 = 0, at least 2 x 50.
        {"the human buys an alliance",
         0x03,
         third_alive(0x03),
         1,
         {0, 1, 0, 0, 1, 0, 1, 0},
         {0x320A, 0x34A8, 0x3261, 0x32C4, 0x32CC, 0x32D4, 0x3337},
         0x03,
         900,
         500,
         66},
        {"the human cannot pay for the alliance",
         0x03,
         [this, third_alive] {
             third_alive(0x03)();
             g_treasury[kHuman] = 60;
         },
         1,
         {0, 1, 0, 0, 1, 0, 1, 0},
         {0x320A, 0x34A8, 0x3261, 0x32C4, 0x32CC, 0x32D4, 0x3337, 0x3358},
         0x03,
         60,
         400,
         66},
        {"an alliance against a nation he has not met",
         0x03,
         third_alive(0x00),
         1,
         {0, 1, 0, 0, 1, 0, 0},
         {0x320A, 0x34A8, 0x3261, 0x32C4, 0x32CC, 0x32D4, 0x3327},
         0x03,
         1000,
         400,
         66},
        // Already at war with that nation: the proposals start again.
        {"an alliance against a nation he fights",
         0x03,
         third_alive(0x01),
         1,
         {0, 1, 0, 0, 1, 0, 0, 0},
         {0x320A, 0x34A8, 0x3261, 0x32C4, 0x32CC, 0x32D4, 0x3331, 0x32C4, 0x32CC, 0x32D4},
         0x03,
         1000,
         400,
         66},
        // A large rival well above the human in rank: the advisor's remark
        // names him.
        {"the advisor warns of a great rival",
         0x01,
         [this] {
             g_zanCityCount[nation] = 5;
             g_zanRank[nation] = 3;
             watch(FR_ShowInstantAdvice, {4});
         },
         1,
         {0, 0, 0},
         {0x320A, 0x3258},
         0x01,
         1000,
         400,
         0,
         [this] {
             EXPECT_EQ(firsts("ShowInstantAdvice"), (std::vector<int16_t>{0x3364}));
             EXPECT_EQ(turn_text(g_textSubstParams[1].addr), plural(nation));
         }},
        // A hostile republic stronger than 2/3 of the human turns monarchy
        // and stays hostile: the refused tribute means war.
        {"a hostile republic turns monarchy",
         0x01,
         [this] {
             face_off(96);
             g_government[nation] = 4;
             g_zanMilitaryPower[nation] = 20;
         },
         1,
         {0, 0, 0},
         {0x31DB, 0x31FB},
         0x01,
         1000,
         400,
         0,
         [this] { EXPECT_EQ(g_government[nation], 2); }},
        // A weaker republic holds back: the tribute is asked, then peace.
        {"a weaker republic holds back",
         0x01,
         [this] {
             face_off(96);
             g_government[nation] = 4;
         },
         1,
         {0, 0, 0, 0},
         {0x31DB, 0x320A, 0x3258},
         0x01,
         1000,
         400,
         0,
         [this] { EXPECT_EQ(g_government[nation], 4); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        meet(c.status);
        c.setup();
        answers.assign(c.answers.begin(), c.answers.end());
        hold(c.mode);
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(static_cast<uint16_t>(g_diplomacyStatus[nation][kHuman]), c.after);
        EXPECT_EQ(g_treasury[kHuman], c.gold_h);
        EXPECT_EQ(g_treasury[nation], c.gold_n);
        EXPECT_EQ(g_zanContactTurn[nation], c.contact);
        EXPECT_TRUE(answers.empty()) << "answers left: " << answers.size();
        if (c.check) c.check();
        EXPECT_EQ(g_audienceResponse, -1);
        EXPECT_EQ(g_leaderMood, -1);
        EXPECT_EQ(g_leaderScreenActive, 0);
    }
}

}  // namespace audience_test_cpp
