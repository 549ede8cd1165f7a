// The diplomatic audience: when a unit of the human meets a computer nation
// or a diplomat reaches its leader, that leader weighs the armies of both
// sides, and on the leader screen offers an exchange of advances, an
// alliance against a common enemy, demands tribute or an advance, proposes
// peace or declares war; once at peace the human may ask for tribute or for
// war on a third nation. The treaty's speech and its signature conclude a
// peace.
#include "core/diplomacy/diplomacy_rules.h"
#include "core/diplomacy/diplomacy_status.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/logical_screen.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg045_1160_audience_cpp {

using namespace diplomacy_rules;
using namespace diplomacy_status;

// Bodies are numbered 1 to 14 inclusive; weigh sums the armies over this range, so row 0 of the
// per-continent tables is not read there.
constexpr int16_t kFirstBody = 1, kLastBody = 14;
// Compared with two things: the result of RequestLeaderAudience in granted, and
// g_audienceResponse, which is also left at this value once the audience is over.
constexpr int16_t kDeclined = -1;
constexpr int16_t kAccepted = 1;
constexpr int16_t kLeaderTextX = 20, kLeaderTextY = 139;
constexpr int16_t kPlainDialogX = 40, kPlainDialogY = 100;
constexpr int16_t kDecimal = 10;
// The tribe whose leaders' titles differ, and the titles it takes.
constexpr int16_t kOtherTitlesTribe = 14;
constexpr int16_t kTitleA = 1, kTitleB = 2;
constexpr int16_t kTitleAUsed = 6, kTitleBUsed = 7;
constexpr int16_t kTitleARestore = 12, kTitleBRestore = 11;
// The weighing of the armies.
constexpr int16_t kRunawayRank = 7, kRunawayCitiesH = 5, kRunawayCitiesN = 2, kRunawayTurn = 200;
constexpr int16_t kRankDemand = 10, kNuclearDemand = 100, kMaxDemand = 9999;
constexpr int16_t kNuclearDanger = 4;
constexpr int16_t kWonderRestraintA = 7, kWonderRestraintB = 18;
// Special values of g_zanContactTurn in place of a turn number. The first quarters the leader's
// demand in weigh unless he holds a grievance; a restraining wonder turns it into the second,
// which has no such effect.
constexpr int16_t kCapturedContact = -2, kNoContact = -1;
constexpr int16_t kDemandShares = 32, kMaxDemandUnits = 20, kGoldUnit = 50;
constexpr int16_t kMinTreasuryForDemand = 49;
// Marker stored in Audience::demand once tribute or an advance has been demanded, whatever the
// answer. Demands in gold are multiples of 50, so 999 cannot be mistaken for one.
constexpr int16_t kDemandMade = 999;
constexpr int16_t kPressureNone = 0, kPressureWords = 1, kPressureThreat = 2;
constexpr int16_t kGrievanceTally = -2;
// Both low status bits are masked and must equal 1: the first set and the second clear. A status
// whose low bits are 0, 2 or 3 does not count as war.
constexpr int16_t kAtWarBits = 3, kAtWar = 1;
constexpr int16_t kRepublic = 4;
constexpr int16_t kMonarchy = 2;
constexpr int16_t kManyAdvances = 6;
constexpr int16_t kQuietDanger = 3;
constexpr uint16_t kRuleComputerPeace = 0x01;
constexpr int16_t kGoldForPeaceDanger = 3;
constexpr int16_t kLastStandCities = 2;
constexpr int16_t kPeaceTurns = 16;
constexpr int16_t kTributeWait = 15;
constexpr int16_t kAdviceCities = 4;
constexpr int16_t kPriceGoldPer = 100, kPriceMin = 2;
constexpr int16_t kListColumnsAt = 3, kListColumns = 2;
// Moods, speaking times and the sound of a threat.
constexpr int16_t kMoodPleased = 0, kMoodCalm = 1, kMoodAngry = 2, kNoMood = -1;
constexpr int16_t kTalkLong = 12, kTalkShort = 4;
constexpr int16_t kThreatSound = 33, kSoundMode = 1;
constexpr int16_t kStubValue = 40;
// Text slots of the leader texts.
constexpr int16_t kSlotHuman = 0, kSlotNation = 1, kSlotGold = 2, kSlotName = 3;
// The leader texts (labels) and the plain texts.
constexpr uint16_t kLblOfferExchange = 0x31BC;
constexpr uint16_t kTxtAllianceThreat = 0x31C5, kTxtAllianceAsk = 0x31CC;
constexpr uint16_t kLblAlliance = 0x31D4;
constexpr uint16_t kLblTribute = 0x31DB, kLblAdvanceDemand = 0x31E3;
constexpr uint16_t kLblWarGreed = 0x31EB, kLblWarGreedPlain = 0x31F3;
constexpr uint16_t kLblWarRefused = 0x31FB;
constexpr uint16_t kLblWar = 0x3202, kLblWarPlain = 0x3206;
constexpr uint16_t kLblPeace = 0x320A, kTxtSenatePeace = 0x3210;
constexpr uint16_t kLblAdvanceForPeace = 0x3240, kLblGoldForPeace = 0x3248;
constexpr uint16_t kLblAllForPeace = 0x3251, kLblNoPeace = 0x3258;
constexpr uint16_t kLblGreeting = 0x3261;
constexpr uint16_t kTxtPraise = 0x326A, kTxtPraiseLands = 0x328C, kTxtPraiseSpace = 0x32C0,
                   kTxtPraiseEnd = 0x32C2;
constexpr uint16_t kLblAskAlliance = 0x32C4, kLblAskTribute = 0x32CC, kLblProposals = 0x32D4;
constexpr uint16_t kLblTributeGiven = 0x32DB, kLblTributeRefusedWar = 0x32E4;
constexpr uint16_t kTxtTributeNone = 0x32EC;
constexpr uint16_t kTxtAgainstWhom = 0x330B, kTxtListLine = 0x3325;
constexpr uint16_t kLblNoContactWith = 0x3327, kLblAlreadyAtWar = 0x3331;
constexpr uint16_t kLblWarPrice = 0x3337, kLblCannotPay = 0x3358;
constexpr uint16_t kTxtNowFight = 0x3341, kTxtNowFightEnd = 0x3356;
constexpr uint16_t kAdvRival = 0x3364;
constexpr uint16_t kLblTreaty = 0x34A8;
// The human's two options of the proposals, kept in the frame.
constexpr int16_t kOptionRoom = 256;
// Offsets in the frame of HoldDiplomaticAudience. Each block has 256 bytes and the lower one ends
// at -514 + 256 = -258, exactly where the upper begins, so the room cannot grow without moving an
// offset.
constexpr int16_t kAllianceOptionAt = -258;
constexpr int16_t kTributeOptionAt = -514;

// What one audience weighs and decides.
struct Audience {
    // The leader's nation is n and the human's is h. Most status tests read the row of n towards
    // h, so the order of the two matters.
    int16_t n = 0, x = 0, y = 0, mode = 0, h = 0;
    // The meaning of demand changes on the way: first a raw sum of strengths, then gold in steps
    // of 50, at last perhaps kDemandMade. The danger value grows with human attackers facing weak
    // defence and sets what the leader pays for peace or as tribute.
    int16_t demand = 0, danger = 0;
    bool confrontation = false, runaway = false, restraint = false;
    // One of the kPressure values. With kPressureNone the leader asks for no alliance, tribute or
    // advance.
    int16_t pressure = 0;
    int16_t war_tally = 0, common_enemy = -1;
    // Advance numbers, or -1 when there is none. They hold until the next count_advances, which
    // must run again after an exchange.
    int16_t offered = -1, wanted = -1;
    int16_t count_h = 0, count_n = 0;
    // The contact turn as it stood before this audience, since a unit's visit overwrites the
    // table. Set to the current turn when the leader has paid for peace, which hides the tribute
    // option for the rest of the audience.
    int16_t saved_turn = 0;
    // The two exclude each other when weigh ends: a leader who plans to break the peace has
    // hostile cleared, so that he talks peacefully first.
    bool hostile = false, break_intent = false;
};

// Reads the table afresh at each call, so a treaty signed or ended halfway through the audience is
// seen by the next test. The row is the nation that holds the attitude.
int16_t status(int16_t a, int16_t b) {
    return g_diplomacyStatus[a][b];
}

bool at_peace(const Audience &s) {
    return has(status(s.n, s.h), kDiplomacyPeace);
}

int16_t power(int16_t a) {
    return g_zanMilitaryPower[a];
}

int16_t tribe_of(int16_t n) {
    return g_playerZanId[n];
}

// Asked again before each separate topic, not once for the audience; a refusal skips that topic,
// and the steps after it ask anew.
bool granted(const Audience &s) {
    return call<RequestLeaderAudience>(s.n, s.x, s.y) != kDeclined;
}

void slot_text(int16_t slot, uint32_t text) {
    call<rt_strcpy>(g_textSubstParams[slot].addr, text);
}

// Uses g_messageText as scratch for the digits, so it must run before the text to be shown is
// loaded there.
void slot_number(int16_t slot, int16_t value) {
    call<rt_itoa>(value, g_messageText.addr, kDecimal);
    call<rt_strcpy>(g_textSubstParams[slot].addr, g_messageText.addr);
}

// Leaves the text in g_messageText, where show and the string calls pick it up. The slots a text
// uses must be filled beforehand.
void leader_text(uint16_t label) {
    call<LoadKingText>(ds(label));
}

void face(int16_t mood, int16_t talk) {
    g_leaderMood = mood;
    g_leaderTalkTicks = talk;
}

// Shows whatever g_messageText holds and returns the chosen row. In the yes-or-no texts row 1 is
// consent; proposals reads the number as a menu choice.
int16_t show() {
    return call<ShowLeaderMessage>(g_messageText.addr, kLeaderTextX, kLeaderTextY);
}

void threat_sound() {
    call<PlaySoundEffect>(kThreatSound, kSoundMode);
}

// Puts the leader font back into the screen port. The exchange and the offers of peace call it
// after advances have changed hands, before the leader speaks again.
void leader_font() {
    mem_wr16(fp_add(g_pScreenPort.get(), kScreenPortFont), u16(g_leaderFontId.get()));
}

void end_peace(const Audience &s) {
    call<ClearMutualDiplomacyFlag>(s.h, s.n, kDiplomacyPeace);
}

void copy_title(int16_t to, int16_t from) {
    call<rt_strcpy>(g_leaderTitles[to].addr, g_leaderTitles[from].addr);
}

}  // namespace seg045_1160_audience_cpp

namespace seg045_1160_audience_cpp {

// Steps 2 to 13: the armies on each body, nuclear units, the restraint of
// the leader, his demand in gold, the pressure he puts on the human, the
// wars he fights, and whether he means to be hostile.
void weigh(Audience &s) {
    constexpr Marks<FR_HoldDiplomaticAudience, 0x100> S{};
    const int16_t n = s.n, h = s.h;
    for (int16_t b = kFirstBody; b <= kLastBody; ++b) {
        S(1);
        const int16_t cn = g_zanCitiesPerContinent[n][b], ch = g_zanCitiesPerContinent[h][b];
        const int16_t an = g_zanAttackPerContinent[n][b], ah = g_zanAttackPerContinent[h][b];
        const int16_t dn = g_zanDefensePerContinent[n][b], dh = g_zanDefensePerContinent[h][b];
        // A nation with two or more cities counts a body as endangered only if it has at least two
        // there; a nation with a single city counts that one. The human's attack must also exceed
        // the defence.
        if (cn > (g_zanCityCount[n] >= 2 ? 1 : 0) && ah > dn) {
            S(2);
            // Adds the ratio of attack to defence, doubled, or fourfold at level 0. With attack 10
            // and defence 4 that is 20 / 5 = 4, or 40 / 5 = 8 at level 0. The added 1 keeps the
            // divisor from being zero on an undefended body.
            const int16_t shift = g_difficultyLevel == 0 ? 2 : 1;
            s.danger = i16(s.danger + div16(i16(ah << shift), i16(dn + 1)));
        } else {
            S(3);
            // Defenders of both sides on one body are enough to raise a confrontation for now; the
            // steps below may withdraw it.
            if (dh != 0 && dn != 0) s.confrontation = true;
            S(4);
            // Where the human has cities, the leader's attack counts in full if he has fewer than
            // two cities there, otherwise less the human's attack. Elsewhere half or a quarter of
            // the surplus counts. The terms may be negative and lower the sum.
            if (ch != 0) {
                s.demand = i16(s.demand + (cn < 2 ? an : i16(an - ah)));
            } else {
                S(5);
                s.demand =
                    i16(s.demand + (cn != 0 ? div16(i16(dn - ah), 2) : div16(i16(an - ah), 4)));
            }
        }
    }
    S(6);
    const int16_t nukes_h = call<GetZanNuclearUnitCount>(h);
    S(7);
    const int16_t nukes_n = call<GetZanNuclearUnitCount>(n);
    S(8);
    // Marks a human who leads in rank with at least five cities after turn 200 but has no nuclear
    // units. Such a player loses the leader's restraint unless a wonder restores it.
    s.runaway = g_zanRank[h] == kRunawayRank && g_zanCityCount[h] >= kRunawayCitiesH &&
                g_zanCityCount[n] >= kRunawayCitiesN && nukes_h == 0 && g_gameTurn > kRunawayTurn;
    S(9);
    // A grievance counts here only while the human has less than three times the leader's power; a
    // runaway human qualifies without it.
    if (s.runaway || (has(status(n, h), kDiplomacyGrievance) && power(h) < i16(3 * power(n)))) {
        S(10);
        if (nukes_h == 0) {
            S(11);
            // Raises the demand to at least ten times the leader's rank, so rank 5 gives 50 or
            // more. Clearing danger afterwards matters: otherwise it would cancel the
            // confrontation further down.
            s.demand = call<ClampInt>(s.demand, i16(g_zanRank[n] * kRankDemand), kMaxDemand);
            S(12);
            s.confrontation = true;
            s.danger = 0;
        }
    }
    S(13);
    if (nukes_n != 0) {
        S(14);
        set_bits(n, h, kDiplomacyNuclearThreat);
        S(15);
        // A nuclear power facing a human without such units asks for at least 100 raw points and
        // confronts him, whatever the armies on the bodies say.
        if (nukes_h == 0) {
            S(16);
            s.demand = call<ClampInt>(s.demand, kNuclearDemand, kMaxDemand);
            s.confrontation = true;
        }
    }
    S(17);
    // Nuclear units of the human fix the danger at 4 if the leader has none, replacing the sum. If
    // both have them, half the demand is scaled by their ratio: a demand of 80 with 3 against 2
    // becomes 3 * 40 / 2 = 60.
    if (nukes_h != 0) {
        S(18);
        if (nukes_n == 0)
            s.danger = kNuclearDanger;
        else
            s.demand = div16(i16(nukes_n * div16(s.demand, 2)), nukes_h);
    }
    S(19);
    // Either of the two wonders will do; the second is looked up only if the first is missing.
    bool wonder = call<ZanHasActiveWonder>(h, kWonderRestraintA) != 0;
    if (!wonder) {
        S(20);
        wonder = call<ZanHasActiveWonder>(h, kWonderRestraintB) != 0;
    }
    S(21);
    // A wonder of the human overrides runaway and ends the confrontation. It also removes the
    // captured-contact value, so the demand is not quartered below.
    if (wonder) {
        s.restraint = true;
        s.confrontation = false;
        if (s.saved_turn == kCapturedContact) s.saved_turn = kNoContact;
    } else {
        // Without a wonder the leader is restrained except towards a runaway human, and any danger
        // to his cities stops him from confronting.
        S(22);
        s.restraint = !s.runaway;
        if (s.danger != 0) s.confrontation = false;
    }
    S(23);
    // A grievance doubles the demand and takes precedence over the quartering for a captured
    // contact.
    if (has(status(n, h), kDiplomacyGrievance))
        s.demand = i16(s.demand * 2);
    else if (s.saved_turn == kCapturedContact)
        s.demand = div16(s.demand, 4);
    S(24);
    // Turns raw points into gold: scaled by level, divided by 32, held to 0..20 units of 50. At
    // level 2 a raw 64 gives 3 * 64 / 32 = 6 units, or 300 gold; a negative sum gives 0.
    s.demand = i16(call<ClampInt>(div16(i16((g_difficultyLevel + 1) * s.demand), kDemandShares),
                                  int16_t{0}, kMaxDemandUnits) *
                   kGoldUnit);
    S(25);
    const int16_t th = g_treasury[h];
    // A demand the human cannot meet, but at most twice his treasury, is cut to whole units he
    // has: 300 against a treasury of 230 becomes 200. A larger demand stays as it is, and demands
    // will then not ask for tribute.
    if (th < s.demand && s.demand <= i16(2 * th) && th > kMinTreasuryForDemand)
        s.demand = i16(div16(th, kGoldUnit) * kGoldUnit);
    S(26);
    if (nukes_n != 0) set_bits(n, h, kDiplomacyNuclearThreat);
    S(27);
    // Nothing to ask for, or a human more than three times as strong, ends the confrontation. This
    // must precede the choice of pressure, which depends on it.
    if (s.demand == 0 || i16(3 * power(n)) < power(h)) s.confrontation = false;
    S(28);
    // A confrontation brings threats. Without one, the leader still presses with words if no
    // danger exists and the government-change bit is clear.
    s.pressure = s.confrontation ? kPressureThreat
                 : (!has(status(n, h), kDiplomacyGovernmentChange) && s.danger == 0)
                     ? kPressureWords
                     : kPressureNone;
    S(29);
    // Starting at -2 makes a grievance outweigh one strong enemy elsewhere, so the leader is less
    // easily held back from hostility.
    s.war_tally = has(status(n, h), kDiplomacyGrievance) ? kGrievanceTally : 0;
    s.common_enemy = -1;
    for (int16_t j = 1; j < kNations; ++j) {
        S(30);
        if (j == h) continue;
        if ((status(n, j) & kAtWarBits) == kAtWar) {
            S(31);
            // An enemy stronger than n adds 2, one above a quarter of its power adds 1, a weaker
            // one nothing. With power 20, enemies of 25, 6 and 5 add 2, 1 and 0.
            s.war_tally = i16(s.war_tally + (power(n) < power(j) ? 1 : 0) +
                              (power(n) < i16(4 * power(j)) ? 1 : 0));
            S(32);
            // The last such nation in number order wins if several qualify. It must be at peace
            // with the human, since the leader asks him to break that peace.
            if (has(status(h, j), kDiplomacyPeace)) s.common_enemy = j;
        }
    }
    S(33);
    // Wars elsewhere argue for caution; the tribe's disposition and being stronger than the human
    // argue against it.
    const int16_t x = i16(s.war_tally - g_zanAttributes[tribe_of(n)].disposition()[0] -
                          (power(n) > power(h) ? 1 : 0));
    S(34);
    // The bar for staying friendly is lower at peace. With a tally of 2, disposition 0 and a
    // stronger leader the result is 1, which keeps him friendly at peace but not otherwise.
    // Without restraint the confrontation decides alone.
    if (s.restraint && x > (at_peace(s) ? 0 : 1)) {
        S(35);
        if (call<RandomBelow>(2) != 0) s.demand = 0;
        S(36);
        s.hostile = false;
    } else {
        S(37);
        s.hostile = s.confrontation;
    }
    S(38);
    // Governments from kRepublic up do not go to war freely. A restrained leader with less than
    // one and a half times the human's power gives up: 14 against 10 gives 28 < 30. At 15 he
    // changes to kMonarchy instead and stays hostile.
    if (s.hostile && g_government[n] >= kRepublic && !has(status(n, h), kDiplomacyGrievance)) {
        S(39);
        if (s.restraint && i16(2 * power(n)) < i16(3 * power(h))) {
            s.hostile = false;
        } else {
            S(40);
            call<SetGovernment>(n, kMonarchy);
        }
    }
    S(41);
    s.break_intent = false;
    // Hostility towards a partner in peace who is stronger, or against whom a grievance stands, is
    // put off. Pressure and hostility are cleared so the talk stays friendly, and
    // HoldDiplomaticAudience sets the cancel-pending bit at its end.
    if (s.hostile && at_peace(s) &&
        (power(h) > power(n) || has(status(n, h), kDiplomacyGrievance))) {
        S(42);
        s.break_intent = true;
        s.pressure = kPressureNone;
        s.hostile = false;
    }
}

// Step 14: what each side knows, the best advance the leader can offer and
// the one he wants most.
void count_advances(Audience &s) {
    constexpr Marks<FR_HoldDiplomaticAudience, 0x200> S{};
    S(1);
    // Starts from nothing, because exchange_advances calls this again after each trade and old
    // choices may now be known to both sides.
    s.count_h = 0;
    s.count_n = 0;
    s.offered = -1;
    s.wanted = -1;
    int16_t best = 0;
    for (int16_t a = 0; a < kAdvances; ++a) {
        S(2);
        const bool knows_h = call<PlayerKnowsAdvance>(s.h, a) != 0;
        S(3);
        const bool knows_n = call<PlayerKnowsAdvance>(s.n, a) != 0;
        S(4);
        if (knows_h) s.count_h = i16(s.count_h + 1);
        if (knows_n) s.count_n = i16(s.count_n + 1);
        // Overwritten at each match, so the advance with the highest number is offered, with no
        // regard to its worth.
        if (knows_n && !knows_h) s.offered = a;
        S(5);
        if (knows_h && !knows_n) {
            S(6);
            const int16_t w = call<GetAIAdvanceWeight>(s.n, a);
            S(7);
            // Equal weights go to the later advance. As best starts at 0, an advance of weight 0
            // can be wanted but one of negative weight cannot.
            if (w >= best) {
                best = w;
                s.wanted = a;
            }
        }
    }
}

// Step 15: the exchange of advances, offered again after each one accepted.
void exchange_advances(Audience &s) {
    constexpr Marks<FR_HoldDiplomaticAudience, 0x300> S{};
    for (;;) {
        S(1);
        // Recent fighting or hostility stops the trade only for a leader with more than six
        // advances; one with fewer still trades.
        if ((has(status(s.n, s.h), kDiplomacyFought) || s.hostile) && s.count_n > kManyAdvances)
            return;
        S(2);
        // The leader trades while he knows no more advances than the human and has one the human
        // lacks. Both values are renewed at the end of each round.
        if (s.count_n > s.count_h || s.offered == -1) return;
        S(3);
        if (!granted(s)) return;
        S(4);
        g_leaderMood = kMoodCalm;
        S(5);
        slot_text(kSlotName, call<GetIndCString>(kDipListAdvances, s.offered));
        S(6);
        leader_text(kLblOfferExchange);
        S(7);
        g_leaderTalkTicks = kTalkLong;
        S(8);
        if (show() != kAccepted) return;
        S(9);
        g_leaderMood = kNoMood;
        S(10);
        g_advanceTradeFlag = 1;
        S(11);
        // Called twice with the nations swapped, one call for each direction of the exchange. The
        // mood is switched off meanwhile and set again afterwards.
        call<TakeAdvanceFromZan>(s.n, s.h);
        S(12);
        leader_font();
        S(13);
        g_advanceTradeFlag = 1;
        S(14);
        call<TakeAdvanceFromZan>(s.h, s.n);
        S(15);
        leader_font();
        S(16);
        g_leaderMood = kMoodCalm;
        // An accepted trade wins the leader over: hostility ends before the demands are reached.
        s.hostile = false;
        S(17);
        // Needed before the next round, as the counts and both -1 or advance values steer the loop
        // and the later demands.
        count_advances(s);
    }
}

// Steps 18 to 21: an alliance against a common enemy, the demands of
// tribute and of an advance, and the declarations of war of a hostile
// leader.
void demands(Audience &s) {
    constexpr Marks<FR_HoldDiplomaticAudience, 0x400> S{};
    S(1);
    // The topics follow in order: alliance, tribute, advance, war. Consent to any of them clears
    // hostile, which spares the human the declaration at the end, though later demands may still
    // come.
    if (s.common_enemy != -1) {
        S(2);
        const bool ok = granted(s);
        S(3);
        if (s.pressure != kPressureNone && ok) {
            S(4);
            slot_text(kSlotNation, g_zanPluralNames[s.common_enemy].addr);
            S(5);
            slot_text(kSlotName, ds(s.hostile ? kTxtAllianceThreat : kTxtAllianceAsk));
            S(6);
            leader_text(kLblAlliance);
            S(7);
            face(s.hostile ? kMoodAngry : kMoodCalm, kTalkLong);
            S(8);
            if (s.hostile) threat_sound();
            S(9);
            if (show() == kAccepted) {
                S(10);
                // By an even chance consent also drops the demand for gold. A demand of 0 is not
                // the marker, so an advance may still be asked for.
                if (call<RandomBelow>(2) != 0) s.demand = 0;
                S(11);
                // The human's peace with the third nation ends on both sides, but the grievance is
                // entered only in that nation's row towards the human.
                call<ClearMutualDiplomacyFlag>(s.h, s.common_enemy, kDiplomacyPeace);
                S(12);
                set_bits(s.common_enemy, s.h, kDiplomacyGrievance);
                s.hostile = false;
            }
        }
    }
    S(13);
    // The treasury must exceed the demand, so paying leaves at least one coin. A demand too large
    // to pay is passed over and the wish for an advance may take its place.
    if (s.pressure == kPressureThreat && s.demand != 0 && s.demand < g_treasury[s.h]) {
        S(14);
        if (granted(s)) {
            S(15);
            slot_number(kSlotGold, s.demand);
            S(16);
            leader_text(kLblTribute);
            S(17);
            g_leaderExpressionStrong = 0;
            face(kMoodAngry, kTalkLong);
            S(18);
            threat_sound();
            S(19);
            if (show() == kAccepted) {
                S(20);
                g_treasury[s.h] = i16(g_treasury[s.h] - s.demand);
                g_treasury[s.n] = i16(g_treasury[s.n] + s.demand);
                s.hostile = false;
            }
            S(21);
            // Set after a refusal too. It prevents a second demand for an advance, selects the
            // kind of war declared below, and makes friendly_words choose praise over the
            // greeting.
            s.demand = kDemandMade;
        }
    }
    S(22);
    // Words as well as threats suffice here, unlike for tribute, but not if tribute has just been
    // demanded.
    if (s.wanted != -1 && s.pressure != kPressureNone && s.demand != kDemandMade) {
        S(23);
        if (granted(s)) {
            S(24);
            slot_text(kSlotName, call<GetIndCString>(kDipListAdvances, s.wanted));
            S(25);
            leader_text(kLblAdvanceDemand);
            S(26);
            g_leaderExpressionStrong = 0;
            face(kMoodAngry, kTalkLong);
            S(27);
            threat_sound();
            S(28);
            if (show() == kAccepted) {
                S(29);
                // The receiver comes first and the giver last; here the leader gains the advance
                // the human knows.
                call<GiveAdvance>(s.n, s.wanted, s.h);
                s.hostile = false;
            }
            S(30);
            s.demand = kDemandMade;
        }
    }
    S(31);
    if (!s.hostile) return;
    // A declaration of war: on the screen when granted, else (for two of
    // them) in a plain dialog.
    auto declare = [&](uint16_t label, uint16_t plain) {
        S(32);
        if (granted(s)) {
            S(33);
            threat_sound();
            S(34);
            leader_text(label);
            S(35);
            call<EmptyStub_11D0_0000>(kStubValue);
            S(36);
            g_leaderExpressionStrong = 1;
            face(kMoodAngry, kTalkLong);
            S(37);
            show();
            return true;
        }
        S(38);
        if (plain == 0) return false;
        S(39);
        leader_text(plain);
        S(40);
        call<EmptyStub_11D0_0000>(kStubValue);
        S(41);
        call<ShowTextDialog>(g_messageText.addr, kPlainDialogX, kPlainDialogY);
        return true;
    };
    S(42);
    // The marker 999 also exceeds 50, so at peace a refused demand lands in this first case; the
    // second is reached only without peace. A demand of 50 or less at peace falls through to the
    // last.
    if (s.demand > kGoldUnit && at_peace(s)) {
        declare(kLblWarGreed, kLblWarGreedPlain);
        S(43);
        end_peace(s);
    } else if (s.demand == kDemandMade) {
        S(44);
        // The one case where the result matters: the status changes only if the declaration was
        // actually shown.
        if (declare(kLblWarRefused, 0)) {
            S(45);
            end_peace(s);
        }
    } else if (s.mode != 0 || !has(status(s.n, s.h), kDiplomacyContact)) {
        declare(kLblWar, kLblWarPlain);
        S(46);
        end_peace(s);
    }
}

// Step 22: the leader proposes peace; refused, he offers an advance, gold
// or all he has for it, or declares war.
void propose_peace(Audience &s) {
    constexpr Marks<FR_HoldDiplomaticAudience, 0x500> S{};
    S(1);
    // A unit's visit during peace needs no new treaty, but a diplomat's audience brings the
    // proposal even then.
    if (s.hostile || (s.mode == 0 && at_peace(s))) return;
    S(2);
    if (!granted(s)) return;
    S(3);
    leader_text(kLblPeace);
    S(4);
    g_leaderExpressionStrong = 0;
    face(kMoodPleased, kTalkLong);
    S(5);
    const int16_t r = show();
    S(6);
    if (r == kAccepted) {
        S(7);
        call<ShowTreatySpeech>(s.n);
        S(8);
        call<SignPeaceTreaty>(s.n);
        S(9);
        // Dated 16 turns ahead, which delays requests for tribute: peace on turn 100 stores 116,
        // and without a later visit by a unit the option returns on turn 132, when the difference
        // exceeds 15.
        g_zanContactTurn[s.n] = i16(g_gameTurn + kPeaceTurns);
        return;
    }
    S(10);
    // A human government from kRepublic up cannot refuse: the treaty is signed all the same,
    // without the leader's speech, and no further offers follow.
    if (g_government[s.h] >= kRepublic) {
        S(11);
        call<rt_strcpy>(g_messageText.addr, ds(kTxtSenatePeace));
        S(12);
        show();
        S(13);
        call<SignPeaceTreaty>(s.n);
        return;
    }
    S(14);
    // Matters when a diplomat's audience was held at peace: refusing the renewal ends the existing
    // treaty.
    if (at_peace(s)) end_peace(s);
    // Checked again before each better offer. A signed treaty closes the series, and a grievance
    // rules out paid offers from the start.
    auto open = [&] {
        return !has(status(s.n, s.h), kDiplomacyPeace) &&
               !has(status(s.n, s.h), kDiplomacyGrievance);
    };
    S(15);
    // The first and dearest sign of fear: it takes a danger of at least 4 and an advance the human
    // lacks.
    if (open() && s.offered != -1 && s.danger > kGoldForPeaceDanger) {
        S(16);
        slot_text(kSlotName, call<GetIndCString>(kDipListAdvances, s.offered));
        S(17);
        leader_text(kLblAdvanceForPeace);
        S(18);
        face(kMoodPleased, kTalkLong);
        S(19);
        if (show() == kAccepted) {
            S(20);
            g_leaderMood = kNoMood;
            S(21);
            g_advanceTradeFlag = 1;
            S(22);
            call<GiveAdvance>(s.h, s.offered, s.n);
            S(23);
            leader_font();
            S(24);
            g_leaderMood = kMoodPleased;
            S(25);
            call<ShowTreatySpeech>(s.n);
            S(26);
            call<SignPeaceTreaty>(s.n);
            S(27);
            // Counts as a fresh concession: proposals then finds a difference of 0 turns and
            // leaves out the tribute option in this audience.
            s.saved_turn = g_gameTurn;
        }
    }
    S(28);
    if (open()) {
        S(29);
        // Two units for each point of danger, less four, capped by what the leader has. Danger 5
        // and a treasury of 420 give 6 units, below the cap of 8, hence 300 gold. Danger 2 or less
        // gives 0 and no offer.
        const int16_t gold = i16(
            call<ClampInt>(i16(2 * s.danger - 4), int16_t{0}, div16(g_treasury[s.n], kGoldUnit)) *
            kGoldUnit);
        S(30);
        if (gold != 0) {
            S(31);
            slot_number(kSlotGold, gold);
            S(32);
            leader_text(kLblGoldForPeace);
            S(33);
            face(kMoodPleased, kTalkLong);
            S(34);
            if (show() == kAccepted) {
                S(35);
                call<ShowTreatySpeech>(s.n);
                S(36);
                call<SignPeaceTreaty>(s.n);
                S(37);
                g_treasury[s.h] = i16(g_treasury[s.h] + gold);
                g_treasury[s.n] = i16(g_treasury[s.n] - gold);
                s.saved_turn = g_gameTurn;
            }
        }
    }
    S(38);
    // The last offer comes from a leader with fewer than two cities who is in any danger, after
    // the smaller ones were refused or not made.
    if (open() && s.danger != 0 && g_zanCityCount[s.n] < kLastStandCities) {
        S(39);
        slot_number(kSlotGold, g_treasury[s.n]);
        S(40);
        leader_text(kLblAllForPeace);
        S(41);
        face(kMoodPleased, kTalkLong);
        S(42);
        if (show() == kAccepted) {
            S(43);
            call<ShowTreatySpeech>(s.n);
            S(44);
            call<SignPeaceTreaty>(s.n);
            S(45);
            // The sum must be added before the leader's treasury is cleared, or the human would
            // receive nothing.
            g_treasury[s.h] = i16(g_treasury[s.h] + g_treasury[s.n]);
            g_treasury[s.n] = 0;
            S(46);
            g_leaderMood = kNoMood;
            // Hands over each advance the leader knows and the human lacks. Those known to both
            // are skipped, so the human is not given one twice.
            for (int16_t a = 0; a < kAdvances; ++a) {
                S(47);
                if (call<PlayerKnowsAdvance>(s.n, a) == 0) continue;
                S(48);
                if (call<PlayerKnowsAdvance>(s.h, a) != 0) continue;
                S(49);
                g_advanceTradeFlag = 1;
                S(50);
                call<GiveAdvance>(s.h, a, s.n);
            }
            S(51);
            leader_font();
            S(52);
            g_leaderMood = kMoodPleased;
            s.saved_turn = g_gameTurn;
        }
    }
    S(53);
    // Reads the status once more, since any of the offers above may have made peace. Angry words
    // follow only if none did.
    if (!has(status(s.n, s.h), kDiplomacyPeace)) {
        S(54);
        threat_sound();
        S(55);
        leader_text(kLblNoPeace);
        S(56);
        g_leaderExpressionStrong = 1;
        face(kMoodAngry, kTalkShort);
        S(57);
        show();
    }
}

// Step 24: friendly words of a leader at peace.
void friendly_words(Audience &s) {
    constexpr Marks<FR_HoldDiplomaticAudience, 0x600> S{};
    S(1);
    g_leaderExpressionStrong = 0;
    S(2);
    if (s.hostile || !at_peace(s)) return;
    S(3);
    if (!granted(s)) return;
    S(4);
    // A leader who presses but has made no demand gives the short greeting. With no pressure, or
    // after a demand has been made, he turns to praise.
    if (s.pressure != kPressureNone && s.demand != kDemandMade) {
        S(5);
        face(kMoodCalm, kTalkShort);
        S(6);
        leader_text(kLblGreeting);
    } else {
        S(7);
        face(kMoodPleased, kTalkLong);
        const uint32_t t = g_messageText.addr;
        S(8);
        call<rt_strcpy>(t, ds(kTxtPraise));
        S(9);
        call<rt_strcat>(t, g_zanAdjectives[s.h].addr);
        S(10);
        call<rt_strcat>(t, ds(kTxtPraiseLands));
        S(11);
        // The human's title is looked up by his government in the same table whose entries a
        // special tribe replaces, so the usual titles must be back in place by now.
        call<rt_strcat>(t, g_leaderTitles[g_government[s.h]].addr);
        S(12);
        call<rt_strcat>(t, ds(kTxtPraiseSpace));
        S(13);
        call<rt_strcat>(t, g_leaderNames[s.h].addr);
        S(14);
        call<rt_strcat>(t, ds(kTxtPraiseEnd));
    }
    S(15);
    show();
}

// Step 25: the human's proposals to a leader at peace: tribute, or an
// alliance against a third nation.
void proposals(FrameGuard &f, Audience &s) {
    constexpr Marks<FR_HoldDiplomaticAudience, 0x700> S{};
    const uint32_t alliance = f.local_block(kAllianceOptionAt, kOptionRoom).addr;
    const uint32_t tribute = f.local_block(kTributeOptionAt, kOptionRoom).addr;
    S(1);
    g_leaderExpressionStrong = 1;
    S(2);
    // Tested against the current status, so a treaty signed minutes earlier in this audience opens
    // the proposals.
    if (!at_peace(s)) return;
    S(3);
    if (!granted(s)) return;
    // Repeats only after the chosen nation turned out to be at war with the leader already; the
    // other paths return.
    for (;;) {
        S(4);
        slot_text(kSlotName, g_zanPluralNames[s.n].addr);
        S(5);
        // Both options start as empty strings: an option not offered then adds nothing to the
        // menu, and its first byte later tells whether it was shown.
        mem_wr8(alliance, 0);
        mem_wr8(tribute, 0);
        S(6);
        // The alliance makes sense only if the mask of living nations differs from just these two.
        if (u16(g_aliveZansMask.get()) != u16((1u << s.h) | (1u << s.n))) {
            S(7);
            leader_text(kLblAskAlliance);
            S(8);
            call<rt_strcpy>(alliance, g_messageText.addr);
        }
        S(9);
        // Tribute may be asked for once more than 15 turns have passed since the saved contact,
        // and not by a human government from kRepublic up.
        if (i16(g_gameTurn - s.saved_turn) > kTributeWait && g_government[s.h] < kRepublic) {
            S(10);
            leader_text(kLblAskTribute);
            S(11);
            call<rt_strcpy>(tribute, g_messageText.addr);
        }
        S(12);
        leader_text(kLblProposals);
        S(13);
        call<rt_strcat>(g_messageText.addr, alliance);
        S(14);
        call<rt_strcat>(g_messageText.addr, tribute);
        S(15);
        int16_t r = show();
        const bool alliance_shown = mem_rd8(alliance) != 0;
        S(16);
        // Row numbers shift with the options present: tribute is row 2 after the alliance, but row
        // 1 when the alliance is left out.
        if ((r == 1 && !alliance_shown) || r == 2) {
            S(17);
            // One unit of 50 for each point of danger, limited by the treasury. Danger 3 with 120
            // gold gives 2 units, or 100. A leader in no danger pays nothing.
            const int16_t gold =
                i16(call<ClampInt>(s.danger, int16_t{0}, div16(g_treasury[s.n], kGoldUnit)) *
                    kGoldUnit);
            S(18);
            if (gold == 0) {
                S(19);
                // Asking is a risk: a leader in confrontation answers an empty-handed request by
                // ending the peace.
                if (s.confrontation) {
                    S(20);
                    threat_sound();
                    S(21);
                    leader_text(kLblTributeRefusedWar);
                    S(22);
                    end_peace(s);
                    S(23);
                    face(kMoodAngry, kTalkLong);
                } else {
                    S(24);
                    call<rt_strcpy>(g_messageText.addr, ds(kTxtTributeNone));
                    S(25);
                    face(kMoodCalm, kTalkShort);
                }
                S(26);
                show();
            } else {
                S(27);
                slot_number(kSlotGold, gold);
                S(28);
                leader_text(kLblTributeGiven);
                S(29);
                face(kMoodPleased, kTalkLong);
                S(30);
                show();
                S(31);
                g_treasury[s.h] = i16(g_treasury[s.h] + gold);
                g_treasury[s.n] = i16(g_treasury[s.n] - gold);
                S(32);
                // Restarts the waiting time, so the next request for tribute is possible only when
                // more than 15 turns have gone by.
                g_zanContactTurn[s.n] = g_gameTurn.get();
            }
            return;
        }
        S(33);
        if (r != 1) return;
        // The alliance against a third nation: the living nations to choose.
        S(34);
        call<rt_strcpy>(g_messageText.addr, ds(kTxtAgainstWhom));
        // Maps menu rows to nation numbers, because the two nations in the talk and the dead ones
        // leave gaps in the numbering.
        int16_t listed[kNations] = {};
        int16_t count = 0;
        for (int16_t j = 1; j < kNations; ++j) {
            S(35);
            if (j == s.n || j == s.h || ((g_aliveZansMask.get() >> j) & 1) == 0) continue;
            S(36);
            call<rt_strcat>(g_messageText.addr, ds(kTxtListLine));
            S(37);
            call<rt_strcat>(g_messageText.addr, g_zanPluralNames[j].addr);
            listed[count] = j;
            count = i16(count + 1);
        }
        S(38);
        // More than three names are set in two columns.
        if (count > kListColumnsAt) g_menuColumns = kListColumns;
        S(39);
        r = show();
        S(40);
        g_leaderMood = kMoodCalm;
        // A choice that names no listed nation (an empty list) ends the
        // proposals.
        S(41);
        // Rows count from 0 here, so the answer indexes the list directly. The check also covers a
        // cancelled menu and an empty list.
        if (r < 0 || r >= count) return;
        const int16_t t = listed[r];
        S(42);
        slot_text(kSlotName, g_zanPluralNames[t].addr);
        S(43);
        g_leaderTalkTicks = kTalkShort;
        S(44);
        if (!has(status(s.n, t), kDiplomacyContact)) {
            S(45);
            leader_text(kLblNoContactWith);
            S(46);
            show();
            return;
        }
        S(47);
        // Peace between the leader and the third nation has its price: the leader's hundreds of
        // gold times half that nation's power, in units of 50. With 1250 gold and power 30 it is
        // 12 * 15 / 50 = 3 units, or 150 gold; the least is 100.
        if (has(status(s.n, t), kDiplomacyPeace)) {
            S(48);
            const int16_t price =
                i16(call<ClampInt>(
                        div16(i16(div16(g_treasury[s.n], kPriceGoldPer) * div16(power(t), 2)),
                              kGoldUnit),
                        kPriceMin, kMaxDemand) *
                    kGoldUnit);
            S(49);
            slot_number(kSlotGold, price);
            S(50);
            leader_text(kLblWarPrice);
            S(51);
            if (show() == kAccepted) {
                S(52);
                // The price is shown before the treasury is compared, so a human may agree and
                // still be turned down; no gold moves then.
                if (g_treasury[s.h] < price) {
                    S(53);
                    leader_text(kLblCannotPay);
                } else {
                    S(54);
                    g_treasury[s.n] = i16(g_treasury[s.n] + price);
                    g_treasury[s.h] = i16(g_treasury[s.h] - price);
                    S(55);
                    call<rt_strcpy>(g_messageText.addr, g_zanPluralNames[s.n].addr);
                    S(56);
                    call<rt_strcat>(g_messageText.addr, ds(kTxtNowFight));
                    S(57);
                    call<rt_strcat>(g_messageText.addr, g_zanPluralNames[t].addr);
                    S(58);
                    call<rt_strcat>(g_messageText.addr, ds(kTxtNowFightEnd));
                }
                S(59);
                show();
            }
            return;
        }
        S(60);
        // Reached when the two have contact but no peace. There is no return after it, so the
        // human sees the proposals again.
        leader_text(kLblAlreadyAtWar);
        S(61);
        show();
    }
}

}  // namespace seg045_1160_audience_cpp

// 1160:0000 HoldDiplomaticAudience: the audience of the human with nation n's
// leader, met at square (x, y) by a unit (mode 0) or a diplomat (mode 1).
void HoldDiplomaticAudience(uint32_t site, int16_t n, int16_t x, int16_t y, int16_t mode) {
    using namespace seg045_1160_audience_cpp;
    auto [f, S] = open_frame<FR_HoldDiplomaticAudience>(site);
    Audience s;
    s.n = n;
    s.x = x;
    s.y = y;
    s.mode = mode;
    S(1);
    s.h = g_humanPlayer;
    S(2);
    call<SyncKnownTileImprovements>(x, y);
    S(3);
    call<RedrawMapSquare>(x, y);
    S(4);
    // Must be read before a unit's visit writes the current turn below; the weighing and the
    // tribute wait need the old value.
    s.saved_turn = g_zanContactTurn[n];
    S(5);
    // Titles 1 and 2 are replaced in the shared table for this tribe's leader, and must be put
    // back before the function ends.
    if (tribe_of(n) == kOtherTitlesTribe) {
        S(6);
        copy_title(kTitleA, kTitleAUsed);
        S(7);
        copy_title(kTitleB, kTitleBUsed);
    }
    S(8);
    // A diplomat's audience leaves the stored contact turn alone.
    if (mode == 0) g_zanContactTurn[n] = g_gameTurn.get();
    S(9);
    g_leaderAudienceOpen = 0;
    S(10);
    // Starts as the mode and is tested against kDeclined at the end, where it decides whether the
    // leader screen has to be closed.
    g_audienceResponse = mode;
    S(11);
    g_leaderExpressionStrong = 0;

    // The order is fixed: the weighing sets hostile and danger, the count finds the advances to
    // trade, and an accepted exchange may still clear hostile before the quiet test.
    weigh(s);
    count_advances(s);
    exchange_advances(s);

    S(12);
    // A friendly leader at peace who feels a danger of 3 or more lets a unit pass without talk.
    // Demands, proposals and the clearing of the fought bits are then all skipped.
    const bool quiet = !s.hostile && mode == 0 && s.danger >= kQuietDanger && at_peace(s);
    if (!quiet) {
        S(13);
        // With this rule bit clear the result of the weighing is overruled: the leader is hostile,
        // presses for nothing and sees no danger, so he neither demands nor proposes peace.
        if ((g_gameRuleFlags & kRuleComputerPeace) == 0) {
            S(14);
            s.hostile = true;
            s.break_intent = false;
            s.pressure = kPressureNone;
            s.danger = 0;
        }
        demands(s);
        propose_peace(s);
        S(15);
        // Put back this early because the praise in friendly_words addresses the human by a title
        // from the same table.
        if (tribe_of(n) == kOtherTitlesTribe) {
            S(16);
            copy_title(kTitleA, kTitleARestore);
            S(17);
            copy_title(kTitleB, kTitleBRestore);
        }
        friendly_words(s);
        proposals(f, s);
        S(18);
        // Carries out what weigh put off: the peace stays for now, and the leader's row towards
        // the human records that it is to be cancelled.
        if (s.break_intent) set_bits(n, s.h, kDiplomacyCancelPending);
        S(19);
        // Cleared in both directions after the talk, not before, since exchange_advances still
        // needs the leader's bit.
        clear_bits(n, s.h, kDiplomacyFought);
        S(20);
        clear_bits(s.h, n, kDiplomacyFought);
        S(21);
        // Warns of a rival with more than four cities and no peace who is at least two ranks
        // ahead: with the human at rank 3, the leader needs 5.
        if (g_audienceResponse != kDeclined && g_zanCityCount[n] > kAdviceCities &&
            g_zanRank[n] > i16(g_zanRank[s.h] + 1) && !has(status(s.h, n), kDiplomacyPeace)) {
            S(22);
            slot_text(kSlotNation, g_zanPluralNames[n].addr);
            S(23);
            call<ShowInstantAdvice>(ds(kAdvRival));
        }
    }
    S(24);
    if (g_audienceResponse != kDeclined) {
        S(25);
        call<EndLeaderAudience>();
    }
    S(26);
    // Also covers the quiet path, which skipped the earlier restoring. Copying the titles a second
    // time changes nothing.
    if (tribe_of(n) == kOtherTitlesTribe) {
        S(27);
        copy_title(kTitleA, kTitleARestore);
        S(28);
        copy_title(kTitleB, kTitleBRestore);
    }
    S(29);
    g_leaderAudienceOpen = 0;
    S(30);
    g_audienceResponse = kDeclined;
    S(31);
    g_leaderMood = kNoMood;
}

// 1160:257A ShowTreatySpeech: the leader's words as the treaty is made.
void ShowTreatySpeech(uint32_t site, int16_t n) {
    using namespace seg045_1160_audience_cpp;
    auto [f, S] = open_frame<FR_ShowTreatySpeech>(site);
    S(1);
    // Speaks only; the status is changed by SignPeaceTreaty, which callers run next. The mood is
    // not set here, so the caller's face stays on the screen.
    slot_text(kSlotName, g_zanAdjectives[n].addr);
    S(2);
    slot_text(kSlotHuman, g_zanAdjectives[g_humanPlayer].addr);
    S(3);
    g_leaderTalkTicks = kTalkLong;
    S(4);
    leader_text(kLblTreaty);
    S(5);
    show();
}

// 1160:25FA SignPeaceTreaty: peace between the human and n; at the easiest
// level n's units standing by the human's cities withdraw (are removed).
void SignPeaceTreaty(uint32_t site, int16_t n) {
    using namespace seg045_1160_audience_cpp;
    auto [f, S] = open_frame<FR_SignPeaceTreaty>(site);
    constexpr int16_t kWithdrawDistance = 2;
    S(1);
    const int16_t h = g_humanPlayer;
    // Sets peace in both directions, so later tests from either side agree.
    call<SetMutualDiplomacyFlag>(h, n, kDiplomacyPeace);
    S(2);
    // Dates the contact 16 turns ahead, so treaties accepted in exchange for an advance or gold
    // get the same delay as a plain one.
    g_zanContactTurn[n] = i16(g_gameTurn + kPeaceTurns);
    S(3);
    // Above level 0 the treaty leaves the units where they are.
    if (g_difficultyLevel != 0) return;
    for (int16_t u = 0; u < kUnitSlots; ++u) {
        S(4);
        const UnitRecord unit = g_units[n][u];
        if (unit.type() == kFreeSlot) continue;
        S(5);
        // The distance read below is the one this search leaves in g_nearestDistance, so no other
        // search may come between. A unit two squares from a human city is removed, one three
        // squares away stays.
        const int16_t c = call<FindNearestCity>(int16_t{unit.x()}, int16_t{unit.y()});
        S(6);
        // No city at all (-1) names no owner.
        if (c >= 0 && g_cities[c].owner() == h && g_nearestDistance <= kWithdrawDistance) {
            S(7);
            call<DeleteUnit>(n, u);
        }
    }
}
