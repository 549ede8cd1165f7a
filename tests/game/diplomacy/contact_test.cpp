// The diplomacy words after treaties and meetings, the exchange of
// advances, the war wish of a computer nation and the distance to a capital.
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "tests/game/diplomacy/diplomacy_kit.h"

namespace contact_test_cpp {

using namespace gv;

// Checks how the treaty words of g_diplomacyStatus change when nations meet or flags are set and
// cleared, and how a computer nation weighs war. Most tests walk a table of cases in one world: a
// row writes the globals it depends on, runs one game function through call_c, then compares the
// words, the dialogs and the recorded calls. Nothing is rebuilt between rows, so a global that a
// row leaves out keeps the value of the row before. A word has a direction: [a][b] and [b][a] are
// stored and checked apart.
constexpr int16_t kA = 2;
constexpr int16_t kB = 3;

class ContactTest : public DiplomacyKit {
  protected:
    void SetUp() override {
        DiplomacyKit::SetUp();
        name_nations();
        // The audience moves and redraws the map.
        open_map_window();
        // Both functions still run; the watch records their arguments, so a test can tell whether
        // a meeting reached the exchange or the weighing of a war.
        watch(FR_ExchangeAdvances, {2, 2});
        watch(FR_AiWantsWarWith, {2, 2});
        // This comes last so that calls recorded during the setup are not counted as the test's
        // own.
        forget_calls();
    }
    std::vector<std::vector<int32_t>> replays() const { return args_of("AddReplayEvent"); }
};

// Flag 2 is the treaty and takes other bits with it: setting it clears 0x20 (0x21 becomes 0x03),
// clearing it clears 0x04 too (0x07 becomes 0x01). Flag 0x40 leaves the other bits alone (0x21
// becomes 0x61, 0x45 becomes 0x05). The replay event hangs on a's word alone: a renewal, or an
// ending where just b held the treaty, records none.
TEST_F(ContactTest, TreatiesAreMadeAndEndedInBothDirections) {
    struct Case {
        const char *what;
        bool set;
        int16_t ab, ba, flag;
        int16_t want_ab, want_ba;
        std::vector<std::vector<int32_t>> replay;
    };
    // The event carries both nations in one number, a in the upper part: 2 x 16 + 3 = 35.
    const int32_t pair = kA * 16 + kB;
    const Case cases[] = {
        {"peace made, fighting forgotten",
         true,
         0x21,
         0x21,
         2,
         0x03,
         0x03,
         {{3, 1, pair, 0, 0, 0}}},
        {"peace renewed", true, 0x23, 0x21, 2, 0x03, 0x03, {}},
        {"another flag", true, 0x21, 0x21, 0x40, 0x61, 0x61, {}},
        {"peace ended with its mark", false, 0x07, 0x07, 2, 0x01, 0x01, {{2, 1, pair, 0, 0, 0}}},
        // After a cancellation fired on a's side only b still holds it.
        {"only b held the treaty", false, 0x01, 0x07, 2, 0x01, 0x01, {}},
        {"another flag cleared", false, 0x45, 0x45, 0x40, 0x05, 0x05, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        forget_calls();
        g_diplomacyStatus[kA][kB] = c.ab;
        g_diplomacyStatus[kB][kA] = c.ba;
        if (c.set)
            call_c(kSite, SetMutualDiplomacyFlag, kA, kB, c.flag);
        else
            call_c(kSite, ClearMutualDiplomacyFlag, kA, kB, c.flag);
        EXPECT_EQ(g_diplomacyStatus[kA][kB], c.want_ab);
        EXPECT_EQ(g_diplomacyStatus[kB][kA], c.want_ba);
        std::vector<std::vector<int32_t>> got;
        for (const GameCall &call : recent())
            if (call.name == "AddReplayEvent") {
                std::vector<int32_t> args;
                // Arguments are recorded as unsigned 32-bit values; the narrowing gives back the
                // signed word that the game passed.
                for (uint32_t a : call.args) args.push_back(static_cast<int16_t>(a));
                got.push_back(args);
            }
        EXPECT_EQ(got, c.replay);
    }
}

// The talks take place at a first meeting (both words 0) or when the cycle stands at 0; otherwise
// the contact just adds its marks 0x11. Peace leaves 0x13, an exchange of advances and replay kind
// 3. War leaves 0x11, with kind 2 where a treaty was broken. A 0x08 in either word stops the talks
// with the treaty bit as it was: 0x0B becomes 0x1B.
TEST_F(ContactTest, TwoComputerNationsMeetingChooseWarOrPeace) {
    const std::string a = plural(kA);
    const std::string b = plural(kB);
    struct Case {
        const char *what;
        int16_t turn;
        int16_t before_ab, before_ba;
        // In the rows that reach the talks with the rule off, government 0 leads to war and 4 to
        // peace.
        int16_t government;  // of both
        bool rules;          // the weighing rule of the war wish
        // Without the embassy bit 0x40 the same change happens unseen, as the two rows of a
        // cancelled treaty show. A war that merely goes on is not reported even with it.
        bool embassy;        // the human's with a
        int16_t want_ab, want_ba;
        std::vector<std::string> shown;
        bool exchanged;
        std::vector<int32_t> replay_kinds;
    };
    const Case cases[] = {
        // (a + b + turn) AND 3: 0 on turn 3, 1 on turn 4.
        {"first meeting off the cycle, peace", 4, 0, 0, 4, true, false, 0x13, 0x13, {}, true, {3}},
        {"first meeting, peace seen",
         4,
         0,
         0,
         4,
         true,
         true,
         0x13,
         0x13,
         {a + text(0x3569) + b + text(0x356F)},
         true,
         {3}},
        {"first meeting, war seen",
         4,
         0,
         0,
         0,
         false,
         true,
         0x11,
         0x11,
         {a + text(0x3585) + b + text(0x35A1)},
         false,
         {}},
        {"treaty cancelled",
         3,
         0x03,
         0x03,
         0,
         false,
         true,
         0x11,
         0x11,
         {a + text(0x3585) + b + text(0x358B)},
         false,
         {2}},
        {"treaty cancelled unseen", 3, 0x03, 0x03, 0, false, false, 0x11, 0x11, {}, false, {2}},
        {"already at war", 3, 0x01, 0x01, 0, false, true, 0x11, 0x11, {}, false, {}},
        {"war ends without a war wish", 3, 0x01, 0x01, 4, false, false, 0x13, 0x13, {}, true, {3}},
        {"off the cycle only the marks", 4, 0x01, 0x01, 4, true, true, 0x11, 0x11, {}, false, {}},
        {"a grievance stops the talks", 3, 0x01, 0x09, 4, true, true, 0x11, 0x19, {}, false, {}},
        {"a grievance stops a war too", 3, 0x0B, 0x03, 0, false, true, 0x1B, 0x13, {}, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The dialogs are kept in a list of their own, apart from the recorded calls, so both must
        // be emptied or a row would also see the messages of the one before.
        dialogs_.clear();
        forget_calls();
        g_gameTurn = c.turn;
        g_diplomacyStatus[kA][kB] = c.before_ab;
        g_diplomacyStatus[kB][kA] = c.before_ba;
        g_government[kA] = c.government;
        g_government[kB] = c.government;
        g_gameRuleFlags = c.rules ? 1 : 0;
        g_diplomacyStatus[kHuman][kA] = c.embassy ? 0x40 : 0;
        call_c(kSite, HandleZanContact, kA, kB, int16_t{20}, int16_t{30});
        EXPECT_EQ(g_diplomacyStatus[kA][kB], c.want_ab);
        EXPECT_EQ(g_diplomacyStatus[kB][kA], c.want_ba);
        std::vector<std::string> shown;
        for (const Dialog &d : dialogs_) {
            shown.push_back(d.text);
            EXPECT_EQ(d.picture, 1);
            EXPECT_EQ(d.x, 100);
            EXPECT_EQ(d.y, 80);
        }
        EXPECT_EQ(shown, c.shown);
        bool exchanged = false;
        std::vector<int32_t> kinds;
        for (const GameCall &call : recent()) {
            if (call.name == "ExchangeAdvances") exchanged = true;
            if (call.name == "AddReplayEvent") kinds.push_back(static_cast<int32_t>(call.args[0]));
            // An audience belongs to a meeting with the human; two computer nations settle the
            // matter without one.
            EXPECT_NE(call.name, "HoldDiplomaticAudience");
        }
        EXPECT_EQ(exchanged, c.exchanged);
        EXPECT_EQ(kinds, c.replay_kinds);
    }
}

// On turn 40 a last contact on turn 24 is 16 turns old and brings an audience, while one on turn
// 25 is 15 turns old and does not. A contact turn of 56 gives -16, which must count as not yet due
// and not as a distance of 16. The timer is kept in the other nation's slot, whichever side's unit
// is named first.
TEST_F(ContactTest, TheHumanMeetsALeaderFirstOrAfterFifteenTurns) {
    struct Case {
        const char *what;
        bool human_first;  // the human's unit is a
        int16_t before;    // both directions
        int16_t contact_turn;
        bool audience;
    };
    const Case cases[] = {
        {"first meeting", true, 0, 0, true},
        {"first meeting, found by the other", false, 0, 0, true},
        {"sixteen turns on", true, 0x01, 24, true},
        {"fifteen turns on", true, 0x01, 25, false},
        {"fifteen turns on, found by the other", false, 0x01, 25, false},
        {"sixteen turns on, found by the other", false, 0x03, 24, true},
        {"a timer in the future", true, 0x03, 56, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        forget_calls();
        status_at_audience.clear();
        g_gameTurn = 40;
        g_zanContactTurn[kB] = c.contact_turn;
        g_diplomacyStatus[kHuman][kB] = c.before;
        g_diplomacyStatus[kB][kHuman] = c.before;
        // The audience runs: the human declines it, and the leader keeps
        // the peace (the computer nations' peace rule is on).
        g_gameRuleFlags = 1;
        // Assigning instead of adding drops an answer that a row without an audience left unused.
        answers = {1};
        if (c.human_first)
            call_c(kSite, HandleZanContact, int16_t{kHuman}, kB, int16_t{7}, int16_t{9});
        else
            call_c(kSite, HandleZanContact, kB, int16_t{kHuman}, int16_t{7}, int16_t{9});
        // The audience comes before the contact marks; no talks follow.
        const std::vector<std::vector<int32_t>> audiences =
            c.audience ? std::vector<std::vector<int32_t>>{{kB, 7, 9, 0}}
                       : std::vector<std::vector<int32_t>>{};
        // The leader comes first in the arguments even when his unit found the human's; then
        // follow the square and a 0, where a diplomat's visit passes 1.
        EXPECT_EQ(args_of("HoldDiplomaticAudience"), audiences);
        if (c.audience) {
            EXPECT_EQ(status_at_audience, std::vector<int16_t>{c.before});
        }
        // The marks are added to the word as it stood, so a treaty outlives the meeting: 0x03
        // becomes 0x13.
        EXPECT_EQ(g_diplomacyStatus[kHuman][kB], c.before | 0x11);
        EXPECT_EQ(g_diplomacyStatus[kB][kHuman], c.before | 0x11);
        EXPECT_TRUE(args_of("AiWantsWarWith").empty());
    }
}

// Nation 0 is the barbarians. Its words start at 0, which between two other nations would be a
// first meeting and leave at least 0x11; here they must stay 0 from either side.
TEST_F(ContactTest, TheBarbariansMakeNoContact) {
    g_gameTurn = 3;
    call_c(kSite, HandleZanContact, int16_t{0}, kB, int16_t{7}, int16_t{9});
    call_c(kSite, HandleZanContact, kB, int16_t{0}, int16_t{7}, int16_t{9});
    EXPECT_EQ(g_diplomacyStatus[0][kB], 0);
    EXPECT_EQ(g_diplomacyStatus[kB][0], 0);
    // The tested call itself may be among the records; any other name would mean that talks, an
    // audience or a replay event had begun.
    for (const GameCall &c : recent()) EXPECT_EQ(c.name, "HandleZanContact");
}

// Each side hands over the highest advance that the other lacks: a knows 12 and b knows 20, so
// these change hands while 10 and 7 stay behind. If one side has nothing new to offer, neither
// gives and the result is 0. GiveAdvance takes the receiver, the advance and the giver.
TEST_F(ContactTest, AdvancesAreExchangedOnlyBothWays) {
    watch(FR_PlayerKnowsAdvance, {2, 2});
    watch(FR_GiveAdvance, {2, 2, 2});
    struct Case {
        const char *what;
        std::vector<int16_t> a_knows, b_knows;
        int16_t result;
        std::vector<std::vector<int32_t>> given;
    };
    const Case cases[] = {
        {"both gain their highest", {3, 10, 12}, {3, 7, 20}, 1, {{kA, 20, kB}, {kB, 12, kA}}},
        {"one-sided", {3}, {3, 7}, 0, {}},
        {"nothing to give", {3, 7}, {3, 7}, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one world, so the advances learned or received in the row before must be
        // wiped from both nations first.
        for (int w = 0; w < 5; ++w) {
            g_zanKnownAdvances[kA][w] = 0;
            g_zanKnownAdvances[kB][w] = 0;
        }
        for (int16_t k : c.a_knows) learn(kA, k);
        for (int16_t k : c.b_knows) learn(kB, k);
        forget_calls();
        EXPECT_EQ(call_c(kSite, ExchangeAdvances, kA, kB), c.result);
        // The result must stand in the AX register too, not just in what call_c returns.
        EXPECT_EQ(cpu.ax, c.result);
        EXPECT_EQ(args_of("GiveAdvance"), c.given);
        // The questions of advance 0 (nobody knows it): a, b, then b, a;
        // of advance 3 (both know it): a, then b.
        const std::vector<std::vector<int32_t>> asked = args_of("PlayerKnowsAdvance");
        // An assertion, not an expectation: the lines below step four entries into the list, which
        // must not be shorter.
        ASSERT_GE(asked.size(), 6u);
        EXPECT_EQ(std::vector<std::vector<int32_t>>(asked.begin(), asked.begin() + 4),
                  (std::vector<std::vector<int32_t>>{{kA, 0}, {kB, 0}, {kB, 0}, {kA, 0}}));
    }
}

// With the rule off, a wants war whatever the figures are. With it on, a is held back in turn by a
// stronger human at war with either nation, by b's greater number of nuclear units, by b's attack
// on the continent, and by too small an advantage of its own. A row lets one of these decide and
// keeps the others quiet.
TEST_F(ContactTest, TheWarWishWeighsStrength) {
    constexpr int16_t kBody = 5;
    const int16_t attitude = g_zanAttributes[g_playerZanId[kA].get()].disposition()[0];
    // The threshold with no treaty: wars with further nations raise it so
    // that it is positive whatever the tribe's mood.
    const int16_t others[] = {5, 6, 7, 1};
    // An attitude of 6 gives 4 wars and a threshold of 4 - 6 + 4 = 2; an attitude of -4 gives no
    // wars and 0 + 4 + 4 = 8. The two assertions below hold the attitude to this range and keep
    // the loop over the wars inside the four entries of others.
    const int16_t wars = attitude > 2 ? static_cast<int16_t>(attitude - 2) : int16_t{0};
    ASSERT_LE(wars, 4);
    ASSERT_GE(attitude, -4);
    const int16_t threshold = static_cast<int16_t>(wars - attitude + 4);
    struct Case {
        const char *what;
        bool rules;
        // A word of 0x01 without the treaty bit 0x02 means war. The human has a power of 10
        // against 5, so a war of either nation with him holds a back, except where a is at war and
        // b's word carries 0x04.
        int16_t a_human, b_human, b_human_mark;
        int16_t a_nukes, b_nukes;
        // With a's attack and defence at 4, an attack of 6 by b is borne and one of 7 is not. With
        // a threshold of 4, a's attack of 40 is enough against 1 + 39, and 39 is not. Where a has
        // no city on the continent this last comparison is left out, so the 39 passes.
        int16_t a_cities, a_attack, a_defence, b_attack, b_defence;
        int16_t want;
    };
    const Case cases[] = {
        {"without the rule", false, 0, 0, 0, 0, 9, 1, 0, 0, 99, 1, 1},
        {"a at war with a stronger human", true, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"b at war with a stronger human", true, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"a at war, b marked", true, 1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 1},
        {"more nuclear units", true, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0},
        {"as many nuclear units", true, 0, 0, 0, 2, 2, 0, 0, 0, 0, 0, 1},
        {"b's attack outweighs", true, 0, 0, 0, 0, 0, 1, 4, 4, 7, 0, 0},
        {"b's attack matches", true, 0, 0, 0, 0, 0, 1, 4, 4, 6, 0, 1},
        // own = 10 x threshold, theirs = 1 + 39: the ratio is the threshold.
        {"strong enough", true, 0, 0, 0, 0, 0, 2, static_cast<int16_t>(10 * threshold), 99, 0, 39,
         1},
        {"one short", true, 0, 0, 0, 0, 0, 2, static_cast<int16_t>(10 * threshold - 1), 99, 0, 39,
         0},
        {"nowhere settled", true, 0, 0, 0, 0, 0, 0, static_cast<int16_t>(10 * threshold - 1), 99, 0,
         39, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_gameRuleFlags = c.rules ? 1 : 0;
        // This clears the wars of the row before and any treaty with b, as the threshold above is
        // worked out for no treaty. The chosen wars and the word toward the human are written
        // after it.
        for (int16_t i = 1; i < 8; ++i) g_diplomacyStatus[kA][i] = 0;
        for (int16_t i = 0; i < wars; ++i) g_diplomacyStatus[kA][others[i]] = 0x01;
        g_diplomacyStatus[kA][kHuman] = c.a_human;
        g_diplomacyStatus[kB][kHuman] = static_cast<int16_t>(c.b_human | c.b_human_mark);
        g_zanMilitaryPower[kHuman] = 10;
        g_zanMilitaryPower[kA] = 5;
        g_zanMilitaryPower[kB] = 5;
        g_activeUnits[kA][25] = c.a_nukes;
        g_activeUnits[kB][25] = c.b_nukes;
        g_zanCitiesPerContinent[kA][kBody] = c.a_cities;
        g_zanAttackPerContinent[kA][kBody] = c.a_attack;
        g_zanDefensePerContinent[kA][kBody] = c.a_defence;
        g_zanAttackPerContinent[kB][kBody] = c.b_attack;
        g_zanDefensePerContinent[kB][kBody] = c.b_defence;
        EXPECT_EQ(call_c(kSite, AiWantsWarWith, kA, kB), c.want);
    }
}

// A city counts if it belongs to the nation and has the palace bit 0x01. Cities 2 and 3 are one
// square away and fail one condition each, so city 1, three squares away, gives the answer.
TEST_F(ContactTest, TheDistanceToTheNearestPalace) {
    // There is no city yet; 16 is the answer when no palace is found.
    EXPECT_EQ(call_c(kSite, GetDistanceToCapital, kA, int16_t{40}, int16_t{20}), 16);
    put_city(0, kA, 45, 20, 3, 0x01);
    put_city(1, kA, 40, 23, 3, 0x01);
    put_city(2, kA, 41, 20, 3, 0x00);  // no palace
    put_city(3, kB, 40, 21, 3, 0x01);  // another nation's
    EXPECT_EQ(call_c(kSite, GetDistanceToCapital, kA, int16_t{40}, int16_t{20}), 3);
    put_city(4, kA, 10, 20, 3, 0x01);  // 30 squares away
    EXPECT_EQ(call_c(kSite, GetDistanceToCapital, kA, int16_t{40}, int16_t{20}), 3);
    // A status of 0xFF marks the city slot as free, so the nearest palace is now city 0, five
    // squares away.
    g_cities[1].status() = 0xFF;
    EXPECT_EQ(call_c(kSite, GetDistanceToCapital, kA, int16_t{40}, int16_t{20}), 5);
}

// The three queries hand back a's table entries unchanged. The kB passed to GetZanContinentAttack
// must not turn the answer into b's figure.
TEST_F(ContactTest, TheContinentAndNuclearQueries) {
    g_zanAttackPerContinent[kA][9] = 123;
    g_zanDefensePerContinent[kA][9] = 45;
    g_activeUnits[kA][25] = 6;
    EXPECT_EQ(call_c(kSite, GetZanContinentAttack, kA, int16_t{9}, kB), 123);
    EXPECT_EQ(call_c(kSite, GetZanContinentDefense, kA, int16_t{9}), 45);
    EXPECT_EQ(call_c(kSite, GetZanNuclearUnitCount, kA), 6);
}

}  // namespace contact_test_cpp
