// The diplomacy matrix at its centre: treaties made and ended in both
// directions, two nations' units meeting, two computer nations trading
// advances, the war wish of a computer nation and the small queries it and
// the diplomats use (a nation's strength on a body, its nuclear units, the
// distance to its capital).
#include "core/diplomacy/diplomacy_rules.h"
#include "core/diplomacy/diplomacy_status.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg046_1168_contact_cpp {

using namespace diplomacy_rules;

// Both marks a meeting leaves.
constexpr uint16_t kMet = kDiplomacyContact | kDiplomacyRecentContact;
// A human leader may speak again once this many turns have passed.
constexpr int16_t kAudienceQuietTurns = 15;
// The talk cycle of two computer nations: every fourth turn of the pair.
constexpr int16_t kTalkCycleMask = 3;
// Governments from this one on never start a war between computer nations.
constexpr int16_t kPeacefulGovernment = 4;
// The messages of two computer nations' meetings, seen through an embassy.
constexpr uint16_t kTxtPeaceBetween = 0x3569;
constexpr uint16_t kTxtPeaceMade = 0x356F;
constexpr uint16_t kTxtWarBetween = 0x3585;
constexpr uint16_t kTxtTreatyCancelled = 0x358B;
constexpr uint16_t kTxtMeetingEndsInWar = 0x35A1;
constexpr int16_t kContactPicture = 1;
constexpr int16_t kContactX = 100;
constexpr int16_t kContactY = 80;
// The rule flag under which the war wish weighs the nations' strength.
constexpr int16_t kRuleWeighedWar = 0x01;
// The nuclear unit type, whose active count each nation keeps.
constexpr int16_t kNuclearType = 25;
// Land and sea bodies 1..14 of the strength tables.
constexpr int16_t kFirstBody = 1;
constexpr int16_t kLastBody = 14;
constexpr int16_t kWarWishMargin = 4;

using namespace diplomacy_status;

}  // namespace seg046_1168_contact_cpp

// 1168:0DDA SetMutualDiplomacyFlag: the flag in both directions; a treaty
// made is written to the replay and forgets the pair's fighting.
void SetMutualDiplomacyFlag(uint32_t site, int16_t a, int16_t b, int16_t flag) {
    using namespace seg046_1168_contact_cpp;
    auto [f, S] = open_frame<FR_SetMutualDiplomacyFlag>(site);
    S(1);
    if (flag == kDiplomacyPeace && !has(g_diplomacyStatus[a][b], kDiplomacyPeace)) {
        S(2);
        call<AddReplayEvent>(kReplayPeaceMade, int16_t{1}, i16(a * 16 + b), int16_t{0}, int16_t{0},
                             int16_t{0});
    }
    S(3);
    set_bits(a, b, u16(flag));
    S(4);
    set_bits(b, a, u16(flag));
    S(5);
    if (flag == kDiplomacyPeace) {
        S(6);
        clear_bits(a, b, kDiplomacyFought);
        S(7);
        clear_bits(b, a, kDiplomacyFought);
    }
}

// 1168:0E8E ClearMutualDiplomacyFlag: the flag cleared in both directions;
// a treaty ended (as a's word shows it) is written to the replay, and the
// treaty's mark goes with it.
void ClearMutualDiplomacyFlag(uint32_t site, int16_t a, int16_t b, int16_t flag) {
    using namespace seg046_1168_contact_cpp;
    auto [f, S] = open_frame<FR_ClearMutualDiplomacyFlag>(site);
    S(1);
    if (flag == kDiplomacyPeace && has(g_diplomacyStatus[a][b], kDiplomacyPeace)) {
        S(2);
        call<AddReplayEvent>(kReplayPeaceEnded, int16_t{1}, i16(a * 16 + b), int16_t{0}, int16_t{0},
                             int16_t{0});
    }
    S(3);
    clear_bits(a, b, u16(flag));
    S(4);
    clear_bits(b, a, u16(flag));
    S(5);
    if ((flag & kDiplomacyPeace) != 0) {
        S(6);
        clear_bits(a, b, kDiplomacyTreatyMark);
        S(7);
        clear_bits(b, a, kDiplomacyTreatyMark);
    }
}

// 1168:0A07 HandleZanContact: units of nations a and b met at (x, y). The
// human may get an audience first; then the pair has contact, and two
// computer nations in their talk cycle choose war or peace.
void HandleZanContact(uint32_t site, int16_t a, int16_t b, int16_t x, int16_t y) {
    using namespace seg046_1168_contact_cpp;
    auto [f, S] = open_frame<FR_HandleZanContact>(site);
    S(1);
    if (a == kBarbarians || b == kBarbarians) return;
    const int16_t human = g_humanPlayer;
    S(2);
    if (a == human && (!has(g_diplomacyStatus[human][b], kDiplomacyContact) ||
                       i16(g_gameTurn - g_zanContactTurn[b]) > kAudienceQuietTurns)) {
        S(3);
        call<HoldDiplomaticAudience>(b, x, y, int16_t{0});
    }
    S(4);
    if (b == human && (!has(g_diplomacyStatus[a][human], kDiplomacyContact) ||
                       i16(g_gameTurn - g_zanContactTurn[a]) > kAudienceQuietTurns)) {
        S(5);
        call<HoldDiplomaticAudience>(a, x, y, int16_t{0});
    }
    S(6);
    const int16_t old = g_diplomacyStatus[a][b];
    S(7);
    set_bits(a, b, kMet);
    S(8);
    set_bits(b, a, kMet);
    S(9);
    if (a == human || b == human) return;
    S(10);
    if ((i16(a + b + g_gameTurn) & kTalkCycleMask) != 0 && has(old, kDiplomacyContact)) return;
    S(11);
    if (has(g_diplomacyStatus[a][b], kDiplomacyGrievance) ||
        has(g_diplomacyStatus[b][a], kDiplomacyGrievance))
        return;
    S(12);
    bool war = call<AiWantsWarWith>(a, b) != 0 &&
               call<ZanHasActiveWonder>(b, kWonderNoWarOnOwner) == 0 &&
               g_government[a] < kPeacefulGovernment;
    if (!war) {
        S(13);
        war = call<AiWantsWarWith>(b, a) != 0 &&
              call<ZanHasActiveWonder>(a, kWonderNoWarOnOwner) == 0 &&
              g_government[b] < kPeacefulGovernment;
    }
    const bool seen = has(g_diplomacyStatus[human][a], kDiplomacyEmbassy) ||
                      has(g_diplomacyStatus[human][b], kDiplomacyEmbassy);
    S(14);
    if (war) {
        if (!has(g_diplomacyStatus[a][b], kDiplomacyPeace) && has(old, kDiplomacyContact)) return;
        S(15);
        if (seen) {
            S(16);
            call<rt_strcpy>(g_messageText.addr, g_zanPluralNames[a].addr);
            S(17);
            call<rt_strcat>(g_messageText.addr, ds(kTxtWarBetween));
            S(18);
            call<rt_strcat>(g_messageText.addr, g_zanPluralNames[b].addr);
            S(19);
            call<rt_strcat>(g_messageText.addr, ds(has(g_diplomacyStatus[a][b], kDiplomacyPeace)
                                                       ? kTxtTreatyCancelled
                                                       : kTxtMeetingEndsInWar));
            S(20);
            g_messagePicture = kContactPicture;
            S(21);
            call<ShowTextDialog>(g_messageText.addr, kContactX, kContactY);
        }
        S(22);
        call<ClearMutualDiplomacyFlag>(a, b, i16(kDiplomacyPeace));
        return;
    }
    S(23);
    call<ExchangeAdvances>(a, b);
    S(24);
    if (has(g_diplomacyStatus[a][b], kDiplomacyPeace)) return;
    S(25);
    if (has(g_diplomacyStatus[human][a], kDiplomacyEmbassy) ||
        has(g_diplomacyStatus[human][b], kDiplomacyEmbassy)) {
        S(26);
        call<rt_strcpy>(g_messageText.addr, g_zanPluralNames[a].addr);
        S(27);
        call<rt_strcat>(g_messageText.addr, ds(kTxtPeaceBetween));
        S(28);
        call<rt_strcat>(g_messageText.addr, g_zanPluralNames[b].addr);
        S(29);
        call<rt_strcat>(g_messageText.addr, ds(kTxtPeaceMade));
        S(30);
        g_messagePicture = kContactPicture;
        S(31);
        call<ShowTextDialog>(g_messageText.addr, kContactX, kContactY);
    }
    S(32);
    call<SetMutualDiplomacyFlag>(a, b, i16(kDiplomacyPeace));
}

// 1168:1220 ExchangeAdvances: each of a and b receives the highest advance
// it lacks and the other knows, but only when both have one to receive.
int16_t ExchangeAdvances(uint32_t site, int16_t a, int16_t b) {
    using namespace seg046_1168_contact_cpp;
    auto [f, S] = open_frame<FR_ExchangeAdvances>(site);
    S(1);
    int16_t found = 0;
    int16_t la = 0;
    int16_t lb = 0;
    for (int16_t k = 0; k < kAdvances; ++k) {
        S(2);
        if (call<PlayerKnowsAdvance>(a, k) == 0 && call<PlayerKnowsAdvance>(b, k) != 0) {
            S(3);
            found = i16(found | 1);
            la = k;
        }
        S(4);
        if (call<PlayerKnowsAdvance>(b, k) == 0 && call<PlayerKnowsAdvance>(a, k) != 0) {
            S(5);
            found = i16(found | 2);
            lb = k;
        }
    }
    S(6);
    if (found != 3) return ax(int16_t{0});
    S(7);
    call<GiveAdvance>(a, la, b);
    S(8);
    call<GiveAdvance>(b, lb, a);
    S(9);
    return ax(int16_t{1});
}

// 1168:0F47 AiWantsWarWith: 1 when computer nation a wants war with b.
// Without the weighing rule always; otherwise not while either is at war
// with a stronger human, not against more nuclear units, not where b's
// attack on a body of a's cities outweighs a's defence there, and else
// when a's attack where they meet is large enough against b's strength for
// a's disposition, its treaty with b and its other wars.
int16_t AiWantsWarWith(uint32_t site, int16_t a, int16_t b) {
    using namespace seg046_1168_contact_cpp;
    auto [f, S] = open_frame<FR_AiWantsWarWith>(site);
    S(1);
    if ((g_gameRuleFlags & kRuleWeighedWar) == 0) return ax(int16_t{1});
    const int16_t human = g_humanPlayer;
    S(2);
    if (dip_at_war(g_diplomacyStatus[a][human]) &&
        g_zanMilitaryPower[human] > g_zanMilitaryPower[b] &&
        !has(g_diplomacyStatus[b][human], kDiplomacyTreatyMark))
        return ax(int16_t{0});
    S(3);
    if (dip_at_war(g_diplomacyStatus[b][human]) &&
        g_zanMilitaryPower[human] > g_zanMilitaryPower[a] &&
        !has(g_diplomacyStatus[a][human], kDiplomacyTreatyMark))
        return ax(int16_t{0});
    S(4);
    if (call<GetZanNuclearUnitCount>(b) > g_activeUnits[a][kNuclearType]) return ax(int16_t{0});
    S(5);
    int16_t wars = 0;
    for (int16_t i = 1; i < kNations; ++i) {
        S(6);
        if (i != a && i != b && dip_at_war(g_diplomacyStatus[a][i])) wars = i16(wars + 1);
    }
    S(7);
    const int16_t peace = has(g_diplomacyStatus[a][b], kDiplomacyPeace) ? 1 : 0;
    S(8);
    const int16_t attitude = g_zanAttributes[g_playerZanId[a]].disposition()[0];
    S(9);
    int16_t own = 0;
    int16_t theirs = 1;
    int16_t settled = 0;
    for (int16_t i = kFirstBody; i <= kLastBody; ++i) {
        S(10);
        if (g_zanCitiesPerContinent[a][i] != 0 &&
            call<GetZanContinentAttack>(b, i, a) >
                i16(g_zanDefensePerContinent[a][i] + g_zanAttackPerContinent[a][i] / 2))
            return ax(int16_t{0});
        S(11);
        if (g_zanAttackPerContinent[a][i] != 0 && g_zanDefensePerContinent[b][i] != 0) {
            S(12);
            own = i16(own + g_zanAttackPerContinent[a][i]);
            S(13);
            theirs = i16(theirs + g_zanDefensePerContinent[b][i] +
                         call<GetZanContinentAttack>(b, i, a) / 2);
            S(14);
            settled = i16(settled + g_zanCitiesPerContinent[a][i]);
        }
    }
    S(15);
    const int16_t ratio = div16(i16(own * 4), theirs);
    S(16);
    if (ratio >= peace + wars - attitude + kWarWishMargin) return ax(int16_t{1});
    S(17);
    return ax(settled == 0 ? int16_t{1} : int16_t{0});
}

// 1168:12C1 GetDistanceToCapital: the distance from (x, y) to the nearest
// palace city of the nation, 16 at most (also without one).
int16_t GetDistanceToCapital(uint32_t site, int16_t nation, int16_t x, int16_t y) {
    using namespace seg046_1168_contact_cpp;
    auto [f, S] = open_frame<FR_GetDistanceToCapital>(site);
    S(1);
    int16_t d = kDipFarthestCapital;
    for (int16_t c = 0; c < kCitySlots; ++c) {
        S(2);
        const CityRecord city = g_cities[c];
        if (city.status() == kFreeSlot || city.owner() != nation ||
            (city.improvements() & kDipPalaceBit) == 0)
            continue;
        S(3);
        const int16_t here = call<MapDistance>(int16_t{city.x()}, x, int16_t{city.y()}, y);
        if (here < d) d = here;
    }
    S(4);
    return ax(d);
}

// 1168:1366 GetZanContinentAttack: the nation's attack sum on the body (the
// third word, the other nation, is not read).
int16_t GetZanContinentAttack(uint32_t site, int16_t nation, int16_t body, int16_t /*unused*/) {
    auto [f, S] = open_frame<FR_GetZanContinentAttack>(site);
    S(1);
    return ax(g_zanAttackPerContinent[nation][body].get());
}

// 1168:138D GetZanContinentDefense: the nation's defence sum on the body.
int16_t GetZanContinentDefense(uint32_t site, int16_t nation, int16_t body) {
    auto [f, S] = open_frame<FR_GetZanContinentDefense>(site);
    S(1);
    return ax(g_zanDefensePerContinent[nation][body].get());
}

// 1168:13B4 GetZanNuclearUnitCount: the nation's active nuclear units.
int16_t GetZanNuclearUnitCount(uint32_t site, int16_t nation) {
    using namespace seg046_1168_contact_cpp;
    auto [f, S] = open_frame<FR_GetZanNuclearUnitCount>(site);
    S(1);
    return ax(g_activeUnits[nation][kNuclearType].get());
}
