// A city's random event: one of seven disasters, each striking only where
// the city's surroundings, buildings and its owner's advances allow, or civil
// unrest that may end with the city going over to a happier nation's city.
#include "core/cities/city_rules.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;
using namespace city_rules;

namespace seg009_1040_disaster_cpp {

constexpr int16_t kEvaluate = -1;  // ProcessCity's evaluation
constexpr int16_t kLastNeighbour = 8;

// The events, by the draw.
constexpr int16_t kEvents = 10;
// The draw runs over ten values but seven are named here. The remaining three, 7, 8 and 9, reach
// the switch's default, so civil unrest comes up on three draws in ten.
enum Event : int16_t {
    kEarthquake = 0,
    kPlague = 1,
    kFlood = 2,
    kVolcano = 3,
    kFamine = 4,
    kFire = 5,
    kPirates = 6,
};
constexpr int16_t kTerrainHills = 4;
constexpr int16_t kTerrainFive = 5;
constexpr int16_t kAdvNoPlague = 10;

// The improvement struck: a draw of 24 until it names one the city has,
// among the low word's bits (improvements 2..16).
constexpr int16_t kImprovementDraw = 24;
// A drawn bit must lie below this. Draws 16 to 23 are rejected and drawn again, as is 0, which
// stands for improvement 1.
constexpr int16_t kStruckBits = 16;
constexpr uint32_t kStruckImprovements = 0xFFFE;  // improvements 2..16

// The texts.
constexpr int16_t kImprovementNames = 131;
constexpr uint16_t kQuakeText = 0x07F0;
constexpr uint16_t kQuakeCity = 0x07FF;
constexpr uint16_t kQuakeEnd = 0x0802;
constexpr uint16_t kPlagueText = 0x080E;
constexpr uint16_t kFloodText = 0x0811;
constexpr uint16_t kVolcanoText = 0x0814;
constexpr uint16_t kFamineText = 0x0817;
constexpr uint16_t kFamineEnd = 0x081A;
constexpr uint16_t kFireText = 0x0833;
constexpr uint16_t kPiratesText = 0x0836;
constexpr int kCityNameSlot = 3;  // the substitution parameter at 13C8:0060
constexpr int kStruckNameSlot = 0;

// Civil unrest.
constexpr int16_t kOpenings = 3;
constexpr uint16_t kOpeningTexts[kOpenings] = {0x0839, 0x0845, 0x0854};
constexpr uint16_t kUnrestCity = 0x0860;
constexpr uint16_t kRemarkNoShrine = 0x0873;
constexpr uint16_t kRemarkNoCourt = 0x087A;
constexpr uint16_t kRemarkNoMarket = 0x0885;
constexpr uint16_t kRemarkNoArena = 0x0891;
constexpr uint16_t kRemarkOther = 0x089B;
constexpr uint16_t kDefects = 0x08A8;
constexpr uint16_t kDefectsTo = 0x08B6;
constexpr uint16_t kDefectsEnd = 0x08D1;
constexpr int16_t kAdvArenaRemark = 29;
constexpr int16_t kFewestCitiesToLose = 4;
// Multiplying before the division by distance keeps small happiness margins from all rounding down
// to zero.
constexpr int16_t kScoreFactor = 32;
// A candidate must score above this, not merely reach it, before it can take the city.
constexpr int16_t kLowestWinningScore = 4;
constexpr int16_t kDefectX = 80;
constexpr int16_t kDefectY = 80;

// Showing the message.
constexpr int16_t kOwnPicture = 4;
constexpr int16_t kOthersPicture = 2;
constexpr int16_t kOthersY = 64;
constexpr uint8_t kCarriageReturn = 13;

bool has_imp(const CityRecord &c, int16_t k) {
    return has_improvement(c, k);
}
void cat(uint32_t text) {
    call<rt_strcat>(g_messageText.addr, text);
}
bool human_has_seen(int16_t x, int16_t y) {
    // Each square holds one visibility bit per nation. The shift binds tighter than the mask, so
    // this tests the human player's own bit.
    return (g_tileVisibility[x][y] >> g_humanPlayer & 1) != 0;
}

}  // namespace seg009_1040_disaster_cpp

// 1040:068E ProcessCityDisaster
void ProcessCityDisaster(uint32_t site, int16_t city) {
    using namespace seg009_1040_disaster_cpp;
    // The message buffer carries the result of the draw: a case whose conditions fail breaks out
    // with it empty, and the tail then returns without showing anything. Keep it empty on each
    // path that does nothing, and change the city only once the conditions have passed.
    auto [f, S] = open_frame<FR_ProcessCityDisaster>(site);
    const CityRecord c = g_cities[city];
    const int16_t owner = c.owner();
    const int16_t x = c.x();
    const int16_t y = c.y();

    // The terrains of the city square and its eight neighbours.
    uint16_t terrains = 0;
    // Offset 0 is the city's own square and 1 to 8 are its neighbours.
    for (int16_t k = 0; k <= kLastNeighbour; ++k) {
        S(1);
        const int16_t t = call<GetTerrainType>(i16(x + g_dirDX[k]), i16(y + g_dirDY[k]));
        // One bit per terrain number, so repeats cost nothing: squares of terrain 4 and terrain 5
        // alone give 0x30, whatever their number.
        terrains = u16(terrains | 1u << t);
    }
    auto near = [&](int16_t t) { return (terrains >> t & 1u) != 0; };
    S(2);
    // AppendCityName can only append to the message, so the buffer is borrowed here: emptied,
    // given the name, copied to the substitution parameter, and emptied again before the draw.
    g_messageText[0] = 0;
    S(3);
    call<AppendCityName>(city);
    S(4);
    call<rt_strcpy>(g_textSubstParams[kCityNameSlot].addr, g_messageText.addr);
    S(5);
    g_messageText[0] = 0;

    // The cases share this test, so each passes its own mark number. A disaster that an
    // improvement prevents also needs the owner to know that improvement's advance; a city that
    // could not yet have built the protection is spared.
    auto can_build = [&](Marks<FR_ProcessCityDisaster>::Ordinal at, int16_t k) {
        S(at);
        return call<PlayerKnowsAdvance>(owner, int16_t{g_improvementTypes[k].requiredAdvance()}) !=
               0;
    };
    // An improvement 2..16 the city has, drawn and removed.
    auto strike = [&]() {
        int16_t k;
        // Ends only if the city has at least one of improvements 2 to 16, so a caller must check
        // kStruckImprovements first. Improvement n is bit n - 1: a draw of 7 with bit 7 set clears
        // that bit and gives back improvement 8, the number the name list is read with.
        do {
            S(6);
            k = call<RandomBelow>(kImprovementDraw);
        } while (k == 0 || k >= kStruckBits || (c.improvements() >> k & 1u) == 0);
        S(7);
        c.improvements() = c.improvements() & ~(1u << k);
        return i16(k + 1);
    };
    auto leader_text = [&](Marks<FR_ProcessCityDisaster>::Ordinal at, uint16_t label) {
        S(at);
        call<LoadKingText>(ds(label));
    };

    S(8);
    const int16_t r = call<RandomBelow>(kEvents);
    S(9);
    switch (r) {
        case kEarthquake:
            // Besides needing hills nearby, this guards strike(), which would draw for ever in a
            // city with nothing to lose.
            if (!near(kTerrainHills) || (c.improvements() & kStruckImprovements) == 0) break;
            {
                const int16_t k = strike();
                S(10);
                call<rt_strcpy>(g_messageText.addr, ds(kQuakeText));
                S(11);
                call<AppendCityName>(city);
                S(12);
                cat(ds(kQuakeCity));
                S(13);
                cat(call<GetIndCString>(kImprovementNames, k));
                S(14);
                cat(ds(kQuakeEnd));
            }
            break;
        case kPlague:
            S(15);
            if (call<PlayerKnowsAdvance>(owner, kAdvNoPlague) != 0 || has_imp(c, kImpAqueduct) ||
                !can_build(16, kImpAqueduct))
                break;
            leader_text(17, kPlagueText);
            S(18);
            // The quarter is rounded down, so a city of 8 falls to 6 while one of 3 or less gets
            // the message but loses nobody.
            if (c.size() != 0) c.size() = i8(c.size() - div16(c.size(), 4));
            break;
        case kFlood:
            if (!near(kTerrainRiver) || has_imp(c, kImpWalls) || !can_build(19, kImpWalls)) break;
            leader_text(20, kFloodText);
            S(21);
            if (c.size() >= 2) c.size() = i8(c.size() - div16(c.size(), 4));
            break;
        case kVolcano:
            if (!near(kTerrainFive) || has_imp(c, kImpShrine) || !can_build(22, kImpShrine)) break;
            leader_text(23, kVolcanoText);
            S(24);
            // A third is lost here instead of a quarter: size 9 falls to 6, and size 2 stays as it
            // is.
            if (c.size() >= 2) c.size() = i8(c.size() - div16(c.size(), 3));
            break;
        case kFamine:
            // An empty city is passed over before the other tests, so the loss below works on a
            // size that is not zero.
            if (c.size() == 0 || has_imp(c, kImpFoodStore) || !can_build(25, kImpFoodStore)) break;
            leader_text(26, kFamineText);
            S(27);
            c.foodStock() = 0;
            c.size() = i8(c.size() - div16(c.size(), 3));
            S(28);
            // Must follow the leader's text, since it is appended to what that left in the
            // message.
            cat(ds(kFamineEnd));
            break;
        case kFire:
            if ((c.improvements() & kStruckImprovements) == 0 || has_imp(c, kImpAqueduct) ||
                !can_build(29, kImpAqueduct))
                break;
            {
                const int16_t k = strike();
                S(30);
                // The struck improvement's name has to be in its parameter before the leader's
                // text is loaded. The earthquake instead appends the name to the message directly.
                call<rt_strcpy>(g_textSubstParams[kStruckNameSlot].addr,
                                call<GetIndCString>(kImprovementNames, k));
                leader_text(31, kFireText);
            }
            break;
        case kPirates:
            // Unlike the disasters above that an improvement prevents, this one does not ask
            // whether the owner could have built the protection.
            if (!near(kTerrainOcean) || has_imp(c, kImpVeterans)) break;
            leader_text(32, kPiratesText);
            S(33);
            c.foodStock() = 0;
            c.shieldStock() = 0;
            break;
        default: {
            // Civil unrest.
            S(34);
            // Fills the shared happy and unhappy counts for this city, which the test below reads.
            // The message is emptied afterwards, so a city with at least as many happy as unhappy
            // leaves nothing to show.
            call<ProcessCity>(city, kEvaluate);
            S(35);
            g_messageText[0] = 0;
            S(36);
            if (g_cityHappyCount >= g_cityUnhappyCount) break;
            S(37);
            call<rt_strcpy>(g_messageText.addr, ds(kOpeningTexts[call<RandomBelow>(kOpenings)]));
            S(38);
            call<AppendCityName>(city);
            S(39);
            cat(ds(kUnrestCity));
            S(40);
            uint16_t remark = kRemarkOther;
            // The first building missing, in this order, picks the remark. The arena counts only
            // when the owner knows the advance for that remark; otherwise the general one stands.
            if (!has_imp(c, kImpShrine)) {
                remark = kRemarkNoShrine;
            } else if (!has_imp(c, kImpCourt)) {
                remark = kRemarkNoCourt;
            } else if (!has_imp(c, kImpMarket)) {
                remark = kRemarkNoMarket;
            } else {
                S(41);
                if (call<PlayerKnowsAdvance>(owner, kAdvArenaRemark) != 0 && !has_imp(c, kImpArena))
                    remark = kRemarkNoArena;
            }
            S(42);
            cat(ds(remark));
            S(43);
            // A human owner is told at once, and the message is then emptied so that the tail does
            // not show it again. For a computer's city it stays in the buffer for the tail.
            if ((g_humanZansMask >> owner & 1) != 0) {
                S(44);
                call<ShowTextDialog>(g_messageText.addr, kMessageX, kMessageY);
                S(45);
                call<RedrawMapSquareIfSeenByHuman>(x, y);
                S(46);
                g_messageText[0] = 0;
            }
            S(47);
            c.foodStock() = 0;
            c.shieldStock() = 0;
            S(48);
            // The stocks are already lost by this point. A city with a palace, or one of an owner
            // with fewer than four cities, goes no further than unrest.
            if (has_imp(c, kImpPalace) || g_zanCityCount[owner] < kFewestCitiesToLose) break;

            // A new master: the happiest city before this one and before the
            // first free slot, its happiness weighed by its distance.
            int16_t master = kNone;
            int16_t best = kLowestWinningScore;
            for (int16_t j = 0; j < kCitySlots; ++j) {
                S(49);
                if (j == city || g_cities[j].status() == kFreeSlot) break;
                const CityRecord o = g_cities[j];
                S(50);
                const int16_t d = call<MapDistance>(x, int16_t{o.x()}, y, int16_t{o.y()});
                S(51);
                // Each evaluation overwrites the shared counts, so the score must be taken before
                // the next city is processed.
                call<ProcessCity>(j, kEvaluate);
                S(52);
                // With 3 happy, 1 unhappy and a distance of 8, the score is 64 / 8 = 8, which wins
                // over the floor of 4. At distance 16 it is 4 and fails. Equal scores keep the
                // earlier city.
                const int16_t score =
                    div16(i16((g_cityHappyCount - g_cityUnhappyCount) * kScoreFactor), d);
                if (score > best) {
                    best = score;
                    master = j;
                }
            }
            S(53);
            // Only the best scorer is considered. If it belongs to the same owner the city stays,
            // even when a foreign city came second.
            if (master == kNone || g_cities[master].owner() == owner) break;
            S(54);
            // This decides only whether the human is told; the transfer below happens either way.
            if (human_has_seen(x, y)) {
                S(55);
                call<rt_strcpy>(g_messageText.addr, ds(kDefects));
                S(56);
                call<AppendCityName>(city);
                S(57);
                cat(ds(kDefectsTo));
                S(58);
                call<AppendCityName>(master);
                S(59);
                cat(ds(kDefectsEnd));
                S(60);
                call<ShowTextDialog>(g_messageText.addr, kDefectX, kDefectY);
            }
            S(61);
            call<TransferCityByRevolt>(city, int16_t{g_cities[master].owner()});
            S(62);
            // Leaves nothing for the tail. For a computer's city this also drops the unrest
            // message, which the defection news replaces when the human has seen the square.
            g_messageText[0] = 0;
            break;
        }
    }

    // The message, when one is left.
    S(63);
    if (g_messageText[0] == 0) return;
    S(64);
    if ((g_humanZansMask >> owner & 1) != 0) {
        S(65);
        g_messagePicture = kOwnPicture;
        S(66);
        call<ShowTextDialog>(g_messageText.addr, kMessageX, kMessageY);
        S(67);
        call<RedrawMapSquareIfSeenByHuman>(x, y);
    } else if (human_has_seen(x, y)) {
        // Others' disasters are told by their first line only.
        for (int16_t i = 0;; ++i) {
            S(68);
            const uint8_t ch = g_messageText[i];
            if (ch == 0) break;
            if (ch == kCarriageReturn) {
                // The carriage return itself is kept and the text ends just after it. A message
                // without one is shown whole.
                g_messageText[i + 1] = 0;
                break;
            }
        }
        S(69);
        g_messagePicture = kOthersPicture;
        S(70);
        call<ShowTextDialog>(g_messageText.addr, kMessageX, kOthersY);
        S(71);
        call<CenterMapViewOn>(g_humanPlayer, x, y);
    }
}
