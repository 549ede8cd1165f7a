// Governments changed and announced, anarchy ended, treaties cancelled,
// contacts lapsing and a computer nation's pleas to the human.
#include <algorithm>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_scratch.h"
#include "tests/game/diplomacy/diplomacy_kit.h"

namespace government_test_cpp {

using namespace gv;

// Each test plants a state in the game's global tables, calls a game routine through call_c, then
// reads back the tables, the dialogs and the recorded calls. The fixture watches SetGovernment
// because ProcessZanGovernmentAndDiplomacy calls it itself, so one pass shows both whether a
// change was ordered and what it did. Calls gather until forget_calls drops them, while dialogs_
// goes on growing, so a test with several steps must say which record starts afresh. The turn
// number decides which parts of a pass run, and each test picks one that keeps the others quiet.
constexpr int16_t kN = 3;

class GovernmentTest : public DiplomacyKit {
  protected:
    void SetUp() override {
        DiplomacyKit::SetUp();
        name_nations();
        // The list gives the size in bytes of each argument: a nation and a government, both 16
        // bits wide.
        watch(FR_SetGovernment, {2, 2});
        forget_calls();
    }
    std::string government(int16_t g) { return entry(141, g); }
};

TEST_F(GovernmentTest, AComputerChangeIsAnnouncedTwiceThroughAnEmbassy) {
    // 5 is no multiple of 4 or 16, and 5 AND 31 is not 3 x 4 = 12, so the pass below has only the
    // pending announcement to deal with.
    g_gameTurn = 5;  // no lapse, no plea
    g_government[kN] = 1;
    for (int16_t j = 0; j < 8; ++j) g_diplomacyStatus[kN][j] = 0x09;
    // 0x40 in the human's entry is the embassy. Without it the same change opens no dialog, as the
    // next test shows.
    g_diplomacyStatus[kHuman][kN] = 0x40;
    call_c(kSite, SetGovernment, kN, int16_t{3});
    EXPECT_EQ(g_government[kN], 3);
    EXPECT_EQ(g_taxRate[kN], 3);
    ASSERT_EQ(dialogs_.size(), 1u);
    EXPECT_EQ(dialogs_[0], (Dialog{text(0x3543) + adjective(kN) + text(0x3548), 1, 80, 64}));
    // 0x09 loses 0x08 in all eight entries, and only entry 0 gains 0x04. That bit is what makes
    // the next pass speak.
    EXPECT_EQ(g_diplomacyStatus[kN][0], 0x01 | 0x04);  // grievance gone, change under way
    for (int16_t j = 1; j < 8; ++j) EXPECT_EQ(g_diplomacyStatus[kN][j], 0x01) << j;
    EXPECT_EQ(args_of("AddReplayEvent"), (std::vector<std::vector<int32_t>>{{8, 2, kN, 3, 0, 0}}));

    // The next pass announces the government reached.
    forget_calls();
    // The pass finds 0x04, calls SetGovernment with the government already in force and clears the
    // bit. Since 3 replaces 3, no second replay event is written.
    call_c(kSite, ProcessZanGovernmentAndDiplomacy, kN);
    EXPECT_EQ(args_of("SetGovernment"), (std::vector<std::vector<int32_t>>{{kN, 3}}));
    ASSERT_EQ(dialogs_.size(), 2u);
    EXPECT_EQ(dialogs_[1],
              (Dialog{adjective(kN) + text(0x3529) + government(3) + text(0x3541), 1, 80, 64}));
    EXPECT_EQ(g_diplomacyStatus[kN][0], 0x01);
    EXPECT_TRUE(args_of("AddReplayEvent").empty());
}

TEST_F(GovernmentTest, WithoutAnEmbassyAComputerChangesSilently) {
    struct Case {
        int16_t old, g;
        int16_t tax;
        bool replay;
    };
    // The tax rates fit 4 - g / 2 for all six governments: 4, 4, 3, 3, 2, 2. The rows where old
    // equals g show that the rate is still set, but no replay event is added and the grievance
    // stays.
    const Case cases[] = {{1, 0, 4, true}, {1, 1, 4, false}, {5, 2, 3, true},
                          {1, 3, 3, true}, {4, 4, 2, false}, {1, 5, 2, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.g);
        forget_calls();
        g_government[kN] = c.old;
        g_diplomacyStatus[kN][5] = 0x09;
        call_c(kSite, SetGovernment, kN, c.g);
        EXPECT_EQ(g_government[kN], c.g);
        EXPECT_EQ(g_taxRate[kN], c.tax);
        // With no embassy there is nothing to announce later, so 0x04 is not left in entry 0.
        EXPECT_EQ(g_diplomacyStatus[kN][0], 0);
        EXPECT_EQ(g_diplomacyStatus[kN][5], c.replay ? 0x01 : 0x09);
        EXPECT_EQ(args_of("AddReplayEvent").size(), c.replay ? 1u : 0u);
    }
    // Nothing clears dialogs_ inside the loop, so this covers all six cases at once.
    EXPECT_TRUE(dialogs_.empty());
}

TEST_F(GovernmentTest, TheHumanChoosesAmongTheGovernmentsHeMayHave) {
    g_government[kHuman] = 0;
    learn(kHuman, 5);   // government 2
    learn(kHuman, 44);  // government 4
    answers = {2};      // the third offered: government 4
    // The 1 passed here does not decide the result: the human's answer does, and it counts from 0
    // through the offered list 1, 2, 4.
    call_c(kSite, SetGovernment, int16_t{kHuman}, int16_t{1});
    EXPECT_EQ(g_government[kHuman], 4);
    ASSERT_GE(dialogs_.size(), 1u);
    const std::string offer = text(0x3527);
    // Governments 3 and 5 are missing from the list because their advances were not learned. A
    // line's place in the list is therefore not its government number.
    EXPECT_EQ(dialogs_[0].text,
              text(0x350A) + offer + government(1) + offer + government(2) + offer + government(4));
    EXPECT_EQ(dialogs_[0].x, 100);
    EXPECT_EQ(dialogs_[0].y, 64);
    EXPECT_EQ(args_of("AddReplayEvent"),
              (std::vector<std::vector<int32_t>>{{8, 2, kHuman, 4, 0, 0}}));

    // Government 0 is taken without a question.
    dialogs_.clear();
    call_c(kSite, SetGovernment, int16_t{kHuman}, int16_t{0});
    EXPECT_EQ(g_government[kHuman], 0);
    EXPECT_TRUE(dialogs_.empty());
}

// A choice that cannot be shown (its dialog does not open: no memory is
// left for the template) takes the first government offered, which is
// always government 1, instead of asking again for ever.
TEST_F(GovernmentTest, AChoiceThatCannotBeShownTakesTheFirstGovernment) {
    g_government[kHuman] = 0;
    learn(kHuman, 5);
    learn(kHuman, 44);
    uint32_t kept = 0;
    // The first hook runs before the dialog opens and fills the scratch memory, and the second
    // puts the old mark back afterwards. Without the second, later calls would find no scratch
    // memory either.
    watch(
        FR_GR_DialogOpen, {2, 2, 4},
        [&kept](const uint32_t *, int) {
            kept = g_scratch_top;
            g_scratch_top = 0x10000;
        },
        [&kept] { g_scratch_top = kept; });
    call_c(kSite, SetGovernment, int16_t{kHuman}, int16_t{1});
    EXPECT_EQ(g_government[kHuman], 1);
    ASSERT_FALSE(dialogs_.empty());
    EXPECT_EQ(dialogs_[0].text.rfind(text(0x350A), 0), 0u);
    // rfind with position 0 can match only at the start of the text, so this counts the dialogs
    // that begin with the question and passes over others.
    EXPECT_EQ(std::count_if(dialogs_.begin(), dialogs_.end(),
                            [this](const Dialog &d) { return d.text.rfind(text(0x350A), 0) == 0; }),
              1)
        << "the choice is asked once";
    EXPECT_EQ(args_of("AddReplayEvent"),
              (std::vector<std::vector<int32_t>>{{8, 2, kHuman, 1, 0, 0}}));
}

TEST_F(GovernmentTest, AnarchyEndsEveryFourthTurn) {
    struct Case {
        const char *what;
        int16_t nation;
        int16_t turn;
        bool flag;
        std::vector<std::vector<int32_t>> set;
        int16_t government;
        bool flag_after;
    };
    // Government 0 is anarchy. On turn 8 the human's 0x04 is used up instead of ending it, so he
    // waits for the next multiple of 4; on turn 9 the bit is left alone.
    const Case cases[] = {
        {"computer, fourth turn", kN, 8, false, {{kN, 1}}, 1, false},
        {"computer, other turn", kN, 9, false, {}, 0, false},
        {"human, fourth turn", kHuman, 8, false, {{kHuman, 1}}, 1, false},
        {"human after a fall: one period more", kHuman, 8, true, {}, 0, false},
        {"human, other turn", kHuman, 9, true, {}, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        forget_calls();
        g_gameTurn = c.turn;
        g_government[c.nation] = 0;
        g_diplomacyStatus[c.nation][0] = c.flag ? 0x04 : 0;
        call_c(kSite, ProcessZanGovernmentAndDiplomacy, c.nation);
        EXPECT_EQ(args_of("SetGovernment"), c.set);
        EXPECT_EQ(g_government[c.nation], c.government);
        EXPECT_EQ((g_diplomacyStatus[c.nation][0] & 0x04) != 0, c.flag_after);
    }
}

TEST_F(GovernmentTest, ACancellationFiresOnOneDrawInThree) {
    for (int16_t draw : {0, 1, 2}) {
        SCOPED_TRACE(draw);
        forget_calls();
        g_gameTurn = 5;
        // Set again for each draw, because draw 0 changes it: 0x113 loses 0x100 and the peace bit
        // 0x02 and gains 0x200, giving 0x211. The other nation's entry stays at 0x13.
        g_diplomacyStatus[kN][5] = 0x113;
        g_diplomacyStatus[5][kN] = 0x13;
        // Peace without 0x100 takes no draw, so exactly one RandomBelow call is expected.
        g_diplomacyStatus[kN][6] = 0x13;
        g_randSeed = seed_for({{3, draw}});
        call_c(kSite, ProcessZanGovernmentAndDiplomacy, kN);
        EXPECT_EQ(args_of("RandomBelow"), (std::vector<std::vector<int32_t>>{{3}}));
        EXPECT_EQ(g_diplomacyStatus[kN][5], draw == 0 ? 0x211 : 0x113);
        EXPECT_EQ(g_diplomacyStatus[5][kN], 0x13);
    }
}

TEST_F(GovernmentTest, ContactsLapseEverySixteenTurns) {
    // Turn 32 is also a multiple of 4. A nation in government 0 would get a new government there,
    // and its announcement would upset the dialog count.
    g_government[kN] = 1;  // not in anarchy
    g_diplomacyStatus[kHuman][kN] = 0x40;
    // War without a meeting, peace with a meeting, peace without one.
    g_diplomacyStatus[kN][5] = 0x01;
    g_diplomacyStatus[5][kN] = 0x01;
    g_diplomacyStatus[kN][6] = 0x13;
    g_diplomacyStatus[6][kN] = 0x13;
    g_diplomacyStatus[kN][7] = 0x43;
    g_diplomacyStatus[7][kN] = 0x13;
    g_gameTurn = 17;
    call_c(kSite, ProcessZanGovernmentAndDiplomacy, kN);
    EXPECT_EQ(g_diplomacyStatus[kN][5], 0x01);
    EXPECT_EQ(g_diplomacyStatus[kN][6], 0x13);
    EXPECT_TRUE(dialogs_.empty());

    // The entries carry over from turn 17. Where kN's own entry has the meeting bit 0x10, only
    // that bit goes: 0x13 becomes 0x03. Where it lacks it, both sides lose contact, 0x01, even
    // though nation 7's entry still had 0x10. Only the lapse of the war is announced.
    g_gameTurn = 32;
    call_c(kSite, ProcessZanGovernmentAndDiplomacy, kN);
    EXPECT_EQ(g_diplomacyStatus[kN][5], 0x00);
    EXPECT_EQ(g_diplomacyStatus[5][kN], 0x00);
    EXPECT_EQ(g_diplomacyStatus[kN][6], 0x03);
    EXPECT_EQ(g_diplomacyStatus[6][kN], 0x03);
    EXPECT_EQ(g_diplomacyStatus[kN][7], 0x42);
    EXPECT_EQ(g_diplomacyStatus[7][kN], 0x02);
    ASSERT_EQ(dialogs_.size(), 1u);
    EXPECT_EQ(
        dialogs_[0],
        (Dialog{text(0x34BA) + plural(kN) + text(0x34CF) + plural(5) + text(0x34D9), 1, 100, 80}));
}

TEST_F(GovernmentTest, AComputerNationPleadsForHelpAgainstAStrongerOne) {
    constexpr int16_t kRival = 5;
    // n x 4 = turn AND 31.
    const int16_t turn = 12 + 32;
    struct Case {
        const char *what;
        int16_t rival_power;
        int16_t treasury;
        bool human_at_peace_with_rival;
        int16_t answer;
        int16_t audiences;
        int16_t paid;
        bool allied;
    };
    // Against kN's power of 10, a rival of 30 brings an offer of gold, 15 an offer of alliance and
    // 10 no plea.
    const Case cases[] = {
        {"gold offered and taken", 30, 250, true, 1, 1, 100, true},
        {"an empty treasury still offers 50", 30, 0, true, 1, 1, 50, true},
        {"gold refused", 30, 250, true, 0, 1, 0, false},
        {"an alliance offered and taken", 15, 250, true, 1, 1, 0, true},
        {"a weaker rival", 10, 250, true, 1, 0, 0, false},
        {"the human at war with the rival", 30, 250, false, 1, 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        forget_calls();
        // 44 AND 31 = 12 = 3 x 4, so it is kN's turn to plead. 44 is no multiple of 16, so no
        // contact lapses.
        g_gameTurn = turn;
        g_zanContactTurn[kN] = 0;
        g_zanMilitaryPower[kN] = 10;
        g_zanMilitaryPower[kRival] = c.rival_power;
        g_treasury[kN] = c.treasury;
        g_treasury[kHuman] = 1000;
        // An accepted plea changes the entries between all three nations, so rows and columns are
        // cleared before the next case.
        for (int16_t j = 0; j < 8; ++j) {
            g_diplomacyStatus[kN][j] = 0;
            g_diplomacyStatus[j][kN] = 0;
            g_diplomacyStatus[kHuman][j] = 0;
            g_diplomacyStatus[j][kHuman] = 0;
        }
        g_diplomacyStatus[kN][kRival] = 0x31;
        g_diplomacyStatus[kN][kHuman] = 0x11;
        g_diplomacyStatus[kHuman][kN] = 0x11;
        set_both(kHuman, kRival, c.human_at_peace_with_rival ? 0x13 : 0x11);
        // The question is asked (receive), the greeting read, then the plea
        // answered.
        g_audienceResponse = 0;
        // Assigned anew each time, because cases without an audience leave their answers unused.
        answers = {0, 0, c.answer};
        call_c(kSite, ProcessZanGovernmentAndDiplomacy, kN);
        EXPECT_EQ(static_cast<int16_t>(args_of("RequestLeaderAudience").size()), c.audiences);
        EXPECT_EQ(args_of("EndLeaderAudience").size(), static_cast<size_t>(c.audiences));
        EXPECT_EQ(args_of("ShowLeaderMessage").size(), static_cast<size_t>(2 * c.audiences));
        if (c.audiences > 0) {
            // The -1 stands for no place on the map, so the view is not moved.
            EXPECT_EQ(args_of("RequestLeaderAudience")[0], (std::vector<int32_t>{kN, -1, 0}));
            const std::vector<std::vector<int32_t>> shown = args_of("ShowLeaderMessage");
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_EQ(shown[1][1], 20);
            EXPECT_EQ(shown[1][2], 139);
            EXPECT_EQ(turn_text(g_textSubstParams[1].addr), plural(kRival));
        }
        // The offer is treasury / 100, held between 1 and 10, times 50: 250 gives 2 x 50 = 100,
        // and 0 gives 1 x 50 = 50.
        if (c.rival_power > 20) {
            EXPECT_EQ(turn_text(g_textSubstParams[2].addr),
                      std::to_string(std::max(1, std::min(10, c.treasury / 100)) * 50));
        }
        if (c.rival_power == 15) {
            EXPECT_EQ(turn_text(g_textSubstParams[3].addr), text(0x34F7));
        }
        EXPECT_EQ(g_treasury[kHuman], 1000 + c.paid);
        EXPECT_EQ(g_treasury[kN], c.treasury - c.paid);
        EXPECT_EQ((g_diplomacyStatus[kN][kHuman] & 0x02) != 0, c.allied);
        EXPECT_EQ((g_diplomacyStatus[kHuman][kN] & 0x02) != 0, c.allied);
        if (c.allied) {
            // Siding with kN ends the human's peace with the rival: 0x02 goes from both entries,
            // and the rival's also gains the grievance 0x08, so 0x13 becomes 0x19.
            EXPECT_EQ(g_diplomacyStatus[kRival][kHuman], 0x19);
            EXPECT_EQ(g_diplomacyStatus[kHuman][kRival], 0x11);
        }
        // Only the alliance without gold moves the contact turn, to 44 + 16 = 60.
        EXPECT_EQ(g_zanContactTurn[kN], c.allied && c.rival_power == 15 ? turn + 16 : 0);
        // The fighting is forgotten in every case.
        EXPECT_EQ(g_diplomacyStatus[kN][kRival], 0x11);
    }
}

}  // namespace government_test_cpp
