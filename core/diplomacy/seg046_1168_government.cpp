// A nation's government and its diplomacy upkeep each turn: the change of
// government (the human chooses from the governments he may have; a
// computer nation's change is announced through an embassy), the end of
// anarchy, treaty cancellations that fire, contacts that lapse every 16
// turns, and a computer nation's plea to the human for help against a
// stronger nation it fought.
#include "core/diplomacy/diplomacy_rules.h"
#include "core/diplomacy/diplomacy_status.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg046_1168_government_cpp {

using namespace diplomacy_rules;

// The advance each government needs (government 1 needs none).
constexpr int16_t kGovernmentAdvance[kGovernmentCount + 1] = {-1, -1, 5, 43, 44, 4};
// The human's choice of government.
constexpr uint16_t kTxtGovernmentTitle = 0x350A;
constexpr uint16_t kTxtGovernmentChoice = 0x3527;
constexpr int16_t kGovernmentDialogX = 100;
constexpr int16_t kGovernmentDialogY = 64;
// A computer nation's new government and its revolution, through an embassy.
constexpr uint16_t kTxtNewGovernment = 0x3529;
constexpr uint16_t kTxtNewGovernmentEnd = 0x3541;
constexpr uint16_t kTxtRevolution = 0x3543;
constexpr uint16_t kTxtRevolutionEnd = 0x3548;
constexpr int16_t kGovernmentPicture = 1;
constexpr int16_t kAnnounceX = 80;
constexpr int16_t kAnnounceY = 64;
// The tax rate of a computer nation: 4 less half its government.
constexpr int16_t kComputerTaxBase = 4;
// The lapse of a war contact.
constexpr uint16_t kTxtLapseBefore = 0x34BA;
constexpr uint16_t kTxtLapseBetween = 0x34CF;
constexpr uint16_t kTxtLapseAfter = 0x34D9;
constexpr int16_t kLapsePicture = 1;
constexpr int16_t kLapseX = 100;
constexpr int16_t kLapseY = 80;
// Turn cycles: anarchy ends every fourth turn, contacts lapse every 16th,
// each computer nation pleads once in 32 turns.
constexpr int16_t kAnarchyCycleMask = 3;
constexpr int16_t kLapseCycleMask = 15;
constexpr int16_t kPleaCycleMask = 31;
constexpr int16_t kPleaSlotTurns = 4;
constexpr int16_t kCancelChance = 3;
// The pleas: the leader texts, the token slots, the leader's mood and
// speaking time, where the text stands, and the answer that accepts.
constexpr uint16_t kLabelPleaForGold = 0x34E5;
constexpr uint16_t kLabelPleaForHelp = 0x3502;
constexpr uint16_t kTxtPleaFriends = 0x34EC;
constexpr uint16_t kTxtPleaOthers = 0x34F7;
constexpr int16_t kSlotRival = 1;
constexpr int16_t kSlotAmount = 2;
constexpr int16_t kSlotStanding = 3;
constexpr int16_t kPleaMood = 1;
constexpr int16_t kPleaTalkTicks = 12;
constexpr int16_t kPleaTextX = 20;
constexpr int16_t kPleaTextY = 139;
constexpr int16_t kPleaAccepted = 1;
constexpr int16_t kAudienceReceived = 0;
constexpr int16_t kPleaGoldUnit = 50;
constexpr int16_t kPleaGoldPer = 100;
constexpr int16_t kPleaMinUnits = 1;
constexpr int16_t kPleaMaxUnits = 10;
constexpr int16_t kLeaderQuietTurns = 16;
constexpr int16_t kDecimal = 10;

using namespace diplomacy_status;

bool is_human_nation(int16_t n) {
    return ((g_humanZansMask >> n) & 1) != 0;
}

}  // namespace seg046_1168_government_cpp

// 1168:06C1 SetGovernment: the nation's new government. The human chooses
// among those he may have (government 0 is taken without a question); a
// computer nation takes g at once, announced through the human's embassy.
void SetGovernment(uint32_t site, int16_t n, int16_t g) {
    using namespace seg046_1168_government_cpp;
    auto [f, S] = open_frame<FR_SetGovernment>(site);
    S(1);
    const int16_t old = g_government[n];
    S(2);
    if (is_human_nation(n)) {
        S(3);
        call<rt_strcpy>(g_messageText.addr, ds(kTxtGovernmentTitle));
        int16_t offered[kGovernmentCount] = {};
        int16_t count = 0;
        for (int16_t k = kGovernmentFirst; k <= kGovernmentCount; ++k) {
            S(4);
            const bool wonder = call<ZanHasActiveWonder>(n, kWonderAllGovernments) != 0;
            S(5);
            if (!wonder && kGovernmentAdvance[k] >= 0 &&
                call<PlayerKnowsAdvance>(n, kGovernmentAdvance[k]) == 0)
                continue;
            S(6);
            call<rt_strcat>(g_messageText.addr, ds(kTxtGovernmentChoice));
            S(7);
            call<rt_strcat>(g_messageText.addr, call<GetIndCString>(kDipListGovernments, k));
            S(8);
            offered[count] = k;
            count = i16(count + 1);
        }
        S(9);
        int16_t chosen = kGovernmentAnarchy;
        if (g != kGovernmentAnarchy) {
            S(10);
            const int16_t c =
                call<ShowTextDialog>(g_messageText.addr, kGovernmentDialogX, kGovernmentDialogY);
            // A dialog that could not open (-1) takes the first entry, which
            // is always government 1, instead of asking for ever; so does an
            // answer past the list.
            S(11);
            chosen = c >= 0 && c < count ? offered[c] : offered[0];
        }
        S(12);
        g_government[n] = chosen;
        S(13);
        call<LoadAdvisors>();
        S(14);
        call<AnnounceGovernmentChange>();
    } else {
        const int16_t human = g_humanPlayer;
        S(15);
        if ((g != old || has(g_diplomacyStatus[n][0], kDiplomacyGovernmentChange)) &&
            has(g_diplomacyStatus[human][n], kDiplomacyEmbassy)) {
            S(16);
            g_messageText[0] = 0;
            S(17);
            if (has(g_diplomacyStatus[n][0], kDiplomacyGovernmentChange)) {
                S(18);
                call<rt_strcat>(g_messageText.addr, g_zanAdjectives[n].addr);
                S(19);
                call<rt_strcat>(g_messageText.addr, ds(kTxtNewGovernment));
                S(20);
                call<rt_strcat>(g_messageText.addr, call<GetIndCString>(kDipListGovernments, g));
                S(21);
                call<rt_strcat>(g_messageText.addr, ds(kTxtNewGovernmentEnd));
                S(22);
                clear_bits(n, 0, kDiplomacyGovernmentChange);
            } else {
                S(23);
                call<rt_strcat>(g_messageText.addr, ds(kTxtRevolution));
                S(24);
                call<rt_strcat>(g_messageText.addr, g_zanAdjectives[n].addr);
                S(25);
                call<rt_strcat>(g_messageText.addr, ds(kTxtRevolutionEnd));
                S(26);
                set_bits(n, 0, kDiplomacyGovernmentChange);
            }
            S(27);
            g_messagePicture = kGovernmentPicture;
            S(28);
            call<ShowTextDialog>(g_messageText.addr, kAnnounceX, kAnnounceY);
        }
        S(29);
        g_government[n] = g;
        S(30);
        g_taxRate[n] = i16(kComputerTaxBase - g / 2);
    }
    S(31);
    if (g_government[n] != old) {
        S(32);
        call<AddReplayEvent>(kReplayGovernment, int16_t{2}, n, g_government[n].get(), int16_t{0},
                             int16_t{0});
        for (int16_t j = 0; j < kNations; ++j) {
            S(33);
            clear_bits(n, j, kDiplomacyGrievance);
        }
    }
}

// 1168:0000 ProcessZanGovernmentAndDiplomacy: a nation's diplomacy upkeep
// in its turn.
void ProcessZanGovernmentAndDiplomacy(uint32_t site, int16_t n) {
    using namespace seg046_1168_government_cpp;
    auto [f, S] = open_frame<FR_ProcessZanGovernmentAndDiplomacy>(site);
    const int16_t human = g_humanPlayer;
    const int16_t turn = g_gameTurn;
    // Anarchy ends every fourth turn (a computer nation in government 1);
    // the human's anarchy after a fallen government lasts one period more.
    S(1);
    if (g_government[n] == kGovernmentAnarchy) {
        S(2);
        if (is_human_nation(n) && (turn & kAnarchyCycleMask) == 0) {
            S(3);
            if (has(g_diplomacyStatus[n][0], kDiplomacyGovernmentChange)) {
                S(4);
                clear_bits(n, 0, kDiplomacyGovernmentChange);
            } else {
                S(5);
                call<SetGovernment>(n, kGovernmentFirst);
            }
        } else {
            S(6);
            if ((turn & kAnarchyCycleMask) == 0 ||
                call<ZanHasActiveWonder>(n, kWonderAllGovernments) != 0) {
                S(7);
                call<SetGovernment>(n, kGovernmentFirst);
                S(8);
                if (is_human_nation(n)) clear_bits(n, 0, kDiplomacyGovernmentChange);
            }
        }
    }
    // A computer nation's new government is announced at the pass after
    // its revolution.
    S(9);
    if (n != human && has(g_diplomacyStatus[n][0], kDiplomacyGovernmentChange)) {
        S(10);
        call<SetGovernment>(n, g_government[n].get());
    }
    for (int16_t j = 1; j < kNations; ++j) {
        S(11);
        if (has(g_diplomacyStatus[n][j], kDiplomacyCancelPending)) {
            S(12);
            if (call<RandomBelow>(kCancelChance) == 0) {
                S(13);
                g_diplomacyStatus[n][j] =
                    i16((g_diplomacyStatus[n][j] & ~(kDiplomacyCancelPending | kDiplomacyPeace)) |
                        kDiplomacyTreatyBroken);
            }
        }
        S(14);
        if ((turn & kLapseCycleMask) != 0) continue;
        S(15);
        if (!has(g_diplomacyStatus[n][j], kDiplomacyRecentContact)) {
            S(16);
            if (dip_at_war(g_diplomacyStatus[n][j]) &&
                (has(g_diplomacyStatus[human][n], kDiplomacyEmbassy) ||
                 has(g_diplomacyStatus[human][j], kDiplomacyEmbassy)) &&
                n != human && j != human) {
                S(17);
                call<rt_strcpy>(g_messageText.addr, ds(kTxtLapseBefore));
                S(18);
                call<rt_strcat>(g_messageText.addr, g_zanPluralNames[n].addr);
                S(19);
                call<rt_strcat>(g_messageText.addr, ds(kTxtLapseBetween));
                S(20);
                call<rt_strcat>(g_messageText.addr, g_zanPluralNames[j].addr);
                S(21);
                call<rt_strcat>(g_messageText.addr, ds(kTxtLapseAfter));
                S(22);
                g_messagePicture = kLapsePicture;
                S(23);
                call<ShowTextDialog>(g_messageText.addr, kLapseX, kLapseY);
            }
            S(24);
            clear_bits(n, j, kDiplomacyContact);
            S(25);
            clear_bits(j, n, kDiplomacyContact);
        }
        S(26);
        clear_bits(n, j, kDiplomacyRecentContact);
        S(27);
        clear_bits(j, n, kDiplomacyRecentContact);
    }
    // Pleas: each computer nation once in 32 turns.
    S(28);
    if (n == kBarbarians || n == human || i16(n * kPleaSlotTurns) != (turn & kPleaCycleMask))
        return;
    for (int16_t r = 1; r < kNations; ++r) {
        S(29);
        if (has(g_diplomacyStatus[n][r], kDiplomacyFought) &&
            has(g_diplomacyStatus[human][r], kDiplomacyPeace) &&
            !has(g_diplomacyStatus[n][human], kDiplomacyFought)) {
            S(30);
            if (g_zanMilitaryPower[r] > i16(2 * g_zanMilitaryPower[n]) &&
                call<RequestLeaderAudience>(n, kNone, int16_t{0}) == kAudienceReceived) {
                // Gold for the human's protection.
                S(31);
                const int16_t amount = i16(call<ClampInt>(div16(g_treasury[n], kPleaGoldPer),
                                                          kPleaMinUnits, kPleaMaxUnits) *
                                           kPleaGoldUnit);
                S(32);
                call<rt_strcpy>(g_textSubstParams[kSlotRival].addr, g_zanPluralNames[r].addr);
                S(33);
                call<rt_itoa>(amount, g_numberTextBuffer.addr, kDecimal);
                S(34);
                call<rt_strcpy>(g_textSubstParams[kSlotAmount].addr, g_numberTextBuffer.addr);
                S(35);
                call<LoadKingText>(ds(kLabelPleaForGold));
                S(36);
                g_leaderMood = kPleaMood;
                S(37);
                g_leaderTalkTicks = kPleaTalkTicks;
                S(38);
                if (call<ShowLeaderMessage>(g_messageText.addr, kPleaTextX, kPleaTextY) ==
                    kPleaAccepted) {
                    S(39);
                    g_treasury[human] = i16(g_treasury[human] + amount);
                    S(40);
                    g_treasury[n] = i16(g_treasury[n] - amount);
                    S(41);
                    call<SetMutualDiplomacyFlag>(n, human, i16(kDiplomacyPeace));
                    S(42);
                    call<ClearMutualDiplomacyFlag>(r, human, i16(kDiplomacyPeace));
                    S(43);
                    set_bits(r, human, kDiplomacyGrievance);
                }
                S(44);
                call<EndLeaderAudience>();
            }
            S(45);
            if (g_zanMilitaryPower[r] > g_zanMilitaryPower[n] &&
                g_zanMilitaryPower[r] <= i16(2 * g_zanMilitaryPower[n]) &&
                call<RequestLeaderAudience>(n, kNone, int16_t{0}) == kAudienceReceived) {
                // An alliance against the rival.
                S(46);
                g_messageText[0] = 0;
                S(47);
                call<rt_strcpy>(g_textSubstParams[kSlotRival].addr, g_zanPluralNames[r].addr);
                S(48);
                call<rt_strcpy>(
                    g_textSubstParams[kSlotStanding].addr,
                    ds(has(g_diplomacyStatus[n][human], kDiplomacyPeace) ? kTxtPleaFriends
                                                                         : kTxtPleaOthers));
                S(49);
                call<LoadKingText>(ds(kLabelPleaForHelp));
                S(50);
                g_leaderMood = kPleaMood;
                S(51);
                g_leaderTalkTicks = kPleaTalkTicks;
                S(52);
                if (call<ShowLeaderMessage>(g_messageText.addr, kPleaTextX, kPleaTextY) ==
                    kPleaAccepted) {
                    S(53);
                    call<SetMutualDiplomacyFlag>(n, human, i16(kDiplomacyPeace));
                    S(54);
                    call<ClearMutualDiplomacyFlag>(r, human, i16(kDiplomacyPeace));
                    S(55);
                    set_bits(r, human, kDiplomacyGrievance);
                    S(56);
                    g_zanContactTurn[n] = i16(turn + kLeaderQuietTurns);
                }
                S(57);
                call<EndLeaderAudience>();
            }
        }
        S(58);
        clear_bits(n, r, kDiplomacyFought);
    }
}
