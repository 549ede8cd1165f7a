// Diplomats in foreign cities (an embassy, the city's screen, a stolen
// advance, sabotage, an incited revolt, a meeting with the owner's leader),
// diplomats buying a lone foreign unit, and a city changing sides in a
// revolt.
#include "core/diplomacy/diplomacy_rules.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg056_11B8_diplomats_cpp {

using namespace diplomacy_rules;

// The mission menu and its choices.
constexpr uint16_t kTxtMissionMenu = 0x3FF6;
constexpr uint16_t kTxtMissionMenuEnd = 0x400C;
constexpr int16_t kMissionEmbassy = 0;
constexpr int16_t kMissionInvestigate = 1;
constexpr int16_t kMissionSteal = 2;
constexpr int16_t kMissionSabotage = 3;
constexpr int16_t kMissionIncite = 4;
constexpr int16_t kMissionMeet = 5;
constexpr int16_t kMissionDefault = 6;
// Each grey bit is 1 shifted by its mission number, so the bits depend on the menu order: stealing
// is choice 2 and bit 0x04, inciting is choice 4 and bit 0x10.
constexpr int16_t kGreyEmbassy = 0x01;
constexpr int16_t kGreySteal = 0x04;
constexpr int16_t kGreyIncite = 0x10;
constexpr int16_t kGreyMeet = 0x20;
constexpr int16_t kMenuX = 80;
constexpr int16_t kMenuY = 80;
constexpr int16_t kTreatyKept = -1;  // ConfirmBreakPeaceTreaty: the treaty stays
constexpr int16_t kAudienceByDiplomat = 1;
// Theft.
constexpr uint16_t kTxtStole = 0x4081;
constexpr uint16_t kTxtStoleEnd = 0x4089;
constexpr uint16_t kTxtNothingToSteal = 0x408B;
// Sabotage: improvements 1..23 drawn (bit k is improvement k + 1), at most
// 98 tested draws before the production is taken instead.
constexpr int16_t kSabotageDraw = 24;
constexpr int16_t kSabotageTries = 99;
constexpr uint16_t kTxtImprovementDestroyed = 0x40A4;
constexpr uint16_t kTxtProductionDestroyed = 0x40B0;
constexpr uint16_t kTxtSabotageIn = 0x40C7;
constexpr uint16_t kTxtSabotageEnd = 0x40CB;
// The revolt offer.
constexpr uint16_t kTxtIncite = 0x40CD;
constexpr uint16_t kTxtInciteCost = 0x40DC;
constexpr uint16_t kTxtInciteCostEnd = 0x40EF;
constexpr uint16_t kTxtIncitePay = 0x40F1;
constexpr uint16_t kTxtInciteKeepTreaty = 0x410B;
constexpr int16_t kInciteGold = 1000;
// Added to the distance before the division, so that a short distance neither divides by zero nor
// makes the price jump; kBribeDistance does the same for units.
constexpr int16_t kInciteDistance = 3;
constexpr int16_t kOfferX = 100;
constexpr int16_t kOfferY = 80;
// The bribe offer and the report to the unit's owner.
constexpr uint16_t kTxtBribe = 0x411F;
constexpr uint16_t kTxtBribeUnit = 0x4121;
constexpr uint16_t kTxtBribeCost = 0x4133;
constexpr uint16_t kTxtBribeTreasury = 0x4141;
constexpr uint16_t kTxtBribePay = 0x4143;
constexpr uint16_t kTxtBribed = 0x4153;
constexpr uint16_t kTxtBribedBy = 0x4155;
constexpr uint16_t kTxtBribedEnd = 0x4166;
constexpr int16_t kBribeGold = 750;
constexpr int16_t kBribeDistance = 2;
constexpr int16_t kStackCount = 2;  // SumStackStat: the units on the square
constexpr int16_t kBribedX = 80;
constexpr int16_t kBribedY = 40;
constexpr int16_t kBribeDelay = 30;
// The dearest price a revolt or a bribe can ask.
constexpr int32_t kDearest = 32767;
// The revolt's report and takeover.
constexpr uint16_t kTxtRevoltLoses = 0x4182;
constexpr uint16_t kTxtRevoltFree = 0x4168;
constexpr uint16_t kTxtRevoltJoins = 0x4198;
constexpr uint16_t kTxtRevoltEnd = 0x419A;
constexpr int16_t kRevoltX = 100;
constexpr int16_t kRevoltY = 32;
constexpr int16_t kRevoltSightSquares = 20;
constexpr uint16_t kOptionAnimations = 0x08;
constexpr int16_t kAnimationsKeptFrom = 2;
constexpr int16_t kQuietCapture = 1;
constexpr int16_t kDecimal = 10;
constexpr int16_t kPictureNone = 0;

// True when at least one of the given bits is set; with several bits in the mask it does not ask
// for all of them.
bool has(int16_t word, uint16_t bits) {
    return (static_cast<uint16_t>(word) & bits) != 0;
}

// Appends to the shared message buffer, which must already hold a terminated string. Each message
// therefore starts with rt_strcpy or a zero first byte, otherwise the previous text would stay in
// front.
void cat(uint32_t text) {
    call<rt_strcat>(g_messageText.addr, text);
}

// The digits pass through one shared buffer that the next call overwrites; this is fine because
// they are appended to the message at once.
void cat_number(int16_t value) {
    call<rt_itoa>(value, g_numberTextBuffer.addr, kDecimal);
    cat(g_numberTextBuffer.addr);
}

// A price: (gold + base) / distance x factor, halved where asked, worked
// out in 32 bits and kept within 0..32767 (in 16 bits a rich nation's price
// would turn negative, and a negative price would pay the buyer).
int16_t price(int16_t gold, int16_t base, int16_t distance, int16_t factor, bool halve) {
    // The division comes first and drops its remainder before the factor is applied: gold 500,
    // base 1000, distance 7 and factor 8 give 1500 / 7 = 214, then 1712. The distance must not be
    // 0.
    int32_t cost = (int32_t{gold} + base) / distance * factor;
    if (halve) cost /= 2;
    return i16(cost > kDearest ? kDearest : cost < 0 ? 0 : cost);
}

// The theft: an advance the owner knows and the thief lacks, from a drawn
// start. True when one was stolen (the diplomat is then gone).
bool steal_advance(int16_t c, int16_t n, int16_t o, int16_t u) {
    using namespace seg056_11B8_diplomats_cpp;
    // The marks belong to the frame of DiplomatEntersCity, whose own numbers end at 26; the theft
    // uses 30 to 42, the sabotage 50 to 64 and the revolt 70 to 92, so the ranges stay apart.
    constexpr Marks<FR_DiplomatEntersCity> S{};
    S(30);
    g_messageText[0] = 0;
    S(31);
    const int16_t start = call<RandomBelow>(kAdvances);
    for (int16_t i = 0; i < kAdvances; ++i) {
        S(32);
        // The search wraps around the end of the list, so each advance is tested at most once: a
        // start at kAdvances - 1 tests that one first and then goes on from 0.
        const int16_t k = i16((start + i) % kAdvances);
        // Barbarians run through the loop without a match and end in the false result, as if there
        // were nothing to steal.
        if (n == kBarbarians) continue;
        S(33);
        if (call<PlayerKnowsAdvance>(o, k) == 0 || call<PlayerKnowsAdvance>(n, k) != 0) continue;
        S(34);
        call<GiveAdvance>(n, k, o);
        S(35);
        call<rt_strcpy>(g_messageText.addr, g_zanPluralNames[n].addr);
        S(36);
        cat(ds(kTxtStole));
        S(37);
        cat(call<GetIndCString>(kDipListAdvances, k));
        S(38);
        cat(ds(kTxtStoleEnd));
        S(39);
        g_messagePicture = kPictureNone;
        S(40);
        call<ShowTextDialog>(g_messageText.addr, kMenuX, kMenuY);
        S(41);
        // This mark closes the city to further theft: a later computer diplomat goes straight to
        // sabotage, and the human's menu greys the choice.
        g_cities[c].status() = u8(g_cities[c].status() | kDipCityAdvanceStolen);
        S(42);
        call<DeleteUnit>(n, u);
        return true;
    }
    // Nothing was taken and the diplomat still exists, so the caller decides what happens to it.
    // The message buffer is left empty.
    return false;
}

// The sabotage: the production or an improvement other than the palace;
// the diplomat is spent.
void sabotage(int16_t c, int16_t n, int16_t u) {
    using namespace seg056_11B8_diplomats_cpp;
    constexpr Marks<FR_DiplomatEntersCity> S{};
    // The record is a view of the live city, so the assignments below change the city itself.
    const CityRecord city = g_cities[c];
    S(50);
    // The production is hit at once on a draw of 0, but only if there are shields to lose;
    // otherwise an improvement is looked for first.
    bool production = call<RandomBelow>(int16_t{2}) == 0 && city.shieldStock() != 0;
    if (!production) {
        // Assume the production until a draw finds an improvement. A city with nothing but a
        // palace thus ends up here even when its stock is already 0.
        production = true;
        for (int16_t tries = 1; tries <= kSabotageTries; ++tries) {
            S(51);
            const int16_t k = call<RandomBelow>(kSabotageDraw);
            // The last draw is made but not tested: the random number is used up, and the search
            // then gives up.
            if (tries == kSabotageTries) break;
            S(52);
            // Bit 0 is the palace, which cannot be destroyed this way. A draw of an improvement
            // the city lacks just costs one try.
            if (k == 0 || (city.improvements() & (uint32_t{1} << k)) == 0) continue;
            S(53);
            city.improvements() = city.improvements() & ~(uint32_t{1} << k);
            S(54);
            call<rt_strcpy>(g_messageText.addr,
                            call<GetIndCString>(kDipListImprovements, i16(k + 1)));
            S(55);
            cat(ds(kTxtImprovementDestroyed));
            production = false;
            break;
        }
    }
    if (production) {
        S(56);
        city.shieldStock() = 0;
        S(57);
        // The sign tells the kind of production: 0 and up is a unit type, a negative value is an
        // improvement with its sign turned, so -5 names improvement 5.
        const int16_t p = city.production();
        call<rt_strcpy>(g_messageText.addr,
                        p >= 0 ? call<GetIndCString>(kDipListUnitTypes, p)
                               : call<GetIndCString>(kDipListImprovements, i16(-p)));
        S(58);
        cat(ds(kTxtProductionDestroyed));
    }
    // Both outcomes join here with the name of what was lost already in the buffer; the rest of
    // the sentence is the same for them.
    S(59);
    cat(ds(kTxtSabotageIn));
    S(60);
    call<AppendCityName>(c);
    S(61);
    cat(ds(kTxtSabotageEnd));
    S(62);
    g_messagePicture = kPictureNone;
    S(63);
    call<ShowTextDialog>(g_messageText.addr, kMenuX, kMenuY);
    S(64);
    call<DeleteUnit>(n, u);
}

// The incited revolt, offered at a price that grows with the owner's gold
// and the city's size and falls with its distance to the capital.
void incite(int16_t c, int16_t n, int16_t o, int16_t u) {
    using namespace seg056_11B8_diplomats_cpp;
    constexpr Marks<FR_DiplomatEntersCity> S{};
    const CityRecord city = g_cities[c];
    S(70);
    const int16_t d = call<GetDistanceToCapital>(o, int16_t{city.x()}, int16_t{city.y()});
    S(71);
    // At distance 0 no offer is made, and the diplomat is neither spent nor moved.
    if (d == 0) return;
    S(72);
    // With 800 gold, distance 6 and size 5 the price is 1800 / 9 x 5 = 1000, or 500 while the city
    // is in disorder.
    const int16_t cost = price(g_treasury[o], kInciteGold, i16(d + kInciteDistance), city.size(),
                               (city.status() & kDipCityDisorder) != 0);
    S(73);
    call<rt_strcpy>(g_messageText.addr, ds(kTxtIncite));
    S(74);
    call<AppendCityName>(c);
    S(75);
    cat(ds(kTxtInciteCost));
    S(76);
    cat_number(cost);
    S(77);
    cat(ds(kTxtInciteCostEnd));
    S(78);
    // The choices are added only when they can be paid, so a buyer who is too poor sees the price
    // without a way to accept.
    if (g_treasury[n] >= cost) {
        S(79);
        cat(ds(kTxtIncitePay));
        S(80);
        // Keeping the treaty costs double, so this choice needs twice the price and a peace to
        // keep. The product is taken in 32 bits because a price of 20000 doubles to 40000, which
        // does not fit in 16.
        if (g_treasury[n] >= 2 * int32_t{cost} && has(g_diplomacyStatus[n][o], kDiplomacyPeace)) {
            S(81);
            cat(ds(kTxtInciteKeepTreaty));
        }
    }
    S(82);
    g_messagePicture = kPictureNone;
    S(83);
    const int16_t choice = call<ShowTextDialog>(g_messageText.addr, kOfferX, kOfferY);
    S(84);
    if (choice < 1) return;
    S(85);
    // Choice 1 is the plain price and breaks the peace, leaving the old owner with a grievance
    // against the buyer; choice 2 skips this block.
    if (choice == 1 && has(g_diplomacyStatus[o][n], kDiplomacyPeace)) {
        S(86);
        call<ClearMutualDiplomacyFlag>(o, n, i16(kDiplomacyPeace));
        S(87);
        g_diplomacyStatus[o][n] = i16(g_diplomacyStatus[o][n] | kDiplomacyGrievance);
    }
    S(88);
    // The choice number is also the multiplier: at a price of 600, choice 1 takes 600 and choice 2
    // takes 1200.
    g_treasury[n] = i16(g_treasury[n] - cost * choice);
    S(89);
    call<TransferCityByRevolt>(c, n);
    S(90);
    call<RedrawMapSquare>(int16_t{city.x()}, int16_t{city.y()});
    S(91);
    call<DeleteUnit>(n, u);
    S(92);
    call<DrawStatusZanPanels>();
}

}  // namespace seg056_11B8_diplomats_cpp

// 11B8:0000 DiplomatEntersCity: diplomat u of nation n in city c. A
// computer diplomat steals or sabotages; the human's chooses a mission.
void DiplomatEntersCity(uint32_t site, int16_t c, int16_t n, int16_t u) {
    using namespace seg056_11B8_diplomats_cpp;
    auto [f, S] = open_frame<FR_DiplomatEntersCity>(site);
    const CityRecord city = g_cities[c];
    const UnitRecord diplomat = g_units[n][u];
    const int16_t human = g_humanPlayer;
    S(1);
    const int16_t o = city.owner();
    S(2);
    // The travel order is dropped before any branch, because the diplomat can survive this call,
    // for example after a cancelled menu or a meeting.
    diplomat.gotoX() = kDipNoGoto;
    S(3);
    call<rt_strcpy>(g_messageText.addr, g_zanAdjectives[n].addr);
    S(4);
    cat(ds(kTxtMissionMenu));
    S(5);
    call<AppendCityName>(c);
    S(6);
    cat(ds(kTxtMissionMenuEnd));
    S(7);
    if (n != human) {
        S(8);
        // A computer diplomat whose nation is at peace with the human is removed here without
        // doing anything to the city.
        if (o == human && has(g_diplomacyStatus[human][n], kDiplomacyPeace)) {
            S(9);
            call<DeleteUnit>(n, u);
            return;
        }
        S(10);
        // The order of the tests matters: a city already robbed skips the theft, and a theft that
        // finds nothing turns into sabotage. Either way the diplomat is used up exactly once.
        if ((city.status() & kDipCityAdvanceStolen) != 0 || !steal_advance(c, n, o, u))
            sabotage(c, n, u);
        return;
    }
    // The mask collects the missions that make no sense here. A capital whose owner already has
    // the human's embassy gives 0x01 | 0x10 = 0x11; a barbarian city without a palace or a past
    // theft gives 0x01 | 0x20 = 0x21.
    S(11);
    int16_t grey = has(g_diplomacyStatus[human][o], kDiplomacyEmbassy) || o == kBarbarians
                       ? kGreyEmbassy
                       : int16_t{0};
    if ((city.status() & kDipCityAdvanceStolen) != 0) grey = i16(grey | kGreySteal);
    if ((city.improvements() & kDipPalaceBit) != 0) grey = i16(grey | kGreyIncite);
    if (o == kBarbarians) grey = i16(grey | kGreyMeet);
    g_menuDisabledMask = grey;
    S(12);
    // The preselected value 6 matches no mission, so confirming it falls to the default case and
    // the diplomat stays.
    g_menuInitialSelection = kMissionDefault;
    S(13);
    const int16_t choice = call<ShowTextDialog>(g_messageText.addr, kMenuX, kMenuY);
    S(14);
    switch (choice) {
        case kMissionEmbassy:
            S(15);
            g_diplomacyStatus[human][o] = i16(g_diplomacyStatus[human][o] | kDiplomacyEmbassy);
            S(16);
            call<DeleteUnit>(n, u);
            S(17);
            call<ShowZanDossier>(o);
            break;
        case kMissionInvestigate:
            S(18);
            call<ShowCityScreen>(o, c);
            S(19);
            call<DeleteUnit>(n, u);
            break;
        case kMissionSteal:
            S(20);
            if ((city.status() & kDipCityAdvanceStolen) != 0) break;
            S(21);
            // Refusing to break the treaty leaves both the treaty and the diplomat as they were.
            if (call<ConfirmBreakPeaceTreaty>(o) == kTreatyKept) break;
            S(22);
            call<ClearMutualDiplomacyFlag>(human, o, i16(kDiplomacyPeace));
            S(23);
            // The peace flag is already cleared at this point, so a search without result still
            // ends the treaty; the diplomat itself is kept.
            if (!steal_advance(c, n, o, u)) {
                S(24);
                call<ShowTextDialog>(ds(kTxtNothingToSteal), kMenuX, kMenuY);
            }
            break;
        case kMissionSabotage:
            sabotage(c, n, u);
            break;
        case kMissionIncite:
            incite(c, n, o, u);
            break;
        case kMissionMeet:
            S(25);
            if (o != kBarbarians)
                call<HoldDiplomaticAudience>(o, int16_t{diplomat.x()}, int16_t{diplomat.y()},
                                             kAudienceByDiplomat);
            S(26);
            // A meeting does not spend the diplomat, it only ends its moves for now. This also
            // applies when the barbarian check skipped the audience.
            diplomat.movesLeft() = 0;
            break;
        default:
            break;
    }
}

// 11B8:07C2 DiplomatBribeUnit: nation n's diplomat buys unit v of nation b
// when it stands alone and n pays the price.
void DiplomatBribeUnit(uint32_t site, int16_t b, int16_t v, int16_t n) {
    using namespace seg056_11B8_diplomats_cpp;
    auto [f, S] = open_frame<FR_DiplomatBribeUnit>(site);
    const UnitRecord unit = g_units[b][v];
    const int16_t human = g_humanPlayer;
    S(1);
    // Counts the units on the square, the target included, so anything above 1 means it has
    // company and cannot be bought.
    if (call<SumStackStat>(b, v, kStackCount) > 1) return;
    // Place and type are copied now because the record is a live view and the unit is deleted
    // before its replacement is created.
    const int16_t x = unit.x();
    const int16_t y = unit.y();
    const int16_t type = unit.type();
    S(2);
    const int16_t d = call<GetDistanceToCapital>(b, x, y);
    S(3);
    // With 1250 gold, distance 6 and a unit cost of 4 the price is 2000 / 8 x 4 = 1000, halved to
    // 500 for every type except 0.
    const int16_t cost = price(g_treasury[b], kBribeGold, i16(d + kBribeDistance),
                               g_unitTypes[type].cost(), type != 0);
    S(4);
    const bool computer = ((g_humanZansMask >> n) & 1) == 0;
    // A computer nation spends at most half its gold on a bribe: with 900 it accepts a price up to
    // 450.
    if (computer && g_treasury[n] / 2 < cost) return;
    S(5);
    call<rt_strcpy>(g_messageText.addr, g_zanAdjectives[b].addr);
    S(6);
    cat(ds(kTxtBribe));
    S(7);
    cat(call<GetIndCString>(kDipListUnitTypes, type));
    S(8);
    cat(ds(kTxtBribeUnit));
    S(9);
    cat_number(cost);
    S(10);
    cat(ds(kTxtBribeCost));
    S(11);
    cat_number(g_treasury[n]);
    S(12);
    cat(ds(kTxtBribeTreasury));
    S(13);
    if (g_treasury[n] >= cost) {
        S(14);
        cat(ds(kTxtBribePay));
    }
    S(15);
    // A computer buyer skips the dialog and goes on, since its gold was checked above. For a human
    // anything but choice 1 cancels, and that choice is offered only when the gold suffices.
    if (!computer && call<ShowTextDialog>(g_messageText.addr, kOfferX, kOfferY) != 1) return;
    S(16);
    // The report replaces the offer text, and it comes before the deletion so that the map is
    // centred while the unit is still there.
    if (b == human) {
        S(17);
        call<CenterMapViewOn>(human, x, y);
        S(18);
        call<rt_strcpy>(g_messageText.addr, g_zanAdjectives[b].addr);
        S(19);
        cat(ds(kTxtBribed));
        S(20);
        cat(call<GetIndCString>(kDipListUnitTypes, type));
        S(21);
        cat(ds(kTxtBribedBy));
        S(22);
        cat(g_zanPluralNames[n].addr);
        S(23);
        cat(ds(kTxtBribedEnd));
        S(24);
        g_messagePicture = kPictureNone;
        S(25);
        call<ShowTextDialog>(g_messageText.addr, kBribedX, kBribedY);
    }
    S(26);
    call<DeleteUnit>(b, v);
    S(27);
    const int16_t w = call<CreateUnit>(n, type, x, y);
    S(28);
    // The old owner keeps sight of the unit it lost: for nation 3 this sets bit 0x08. The slot
    // must be checked first, as kNone is no valid index.
    if (w != kNone) g_units[n][w].seenBy() = u8(g_units[n][w].seenBy() | (1 << b));
    S(29);
    g_treasury[n] = i16(g_treasury[n] - cost);
    S(30);
    if (b == human) {
        S(31);
        call<RedrawMapSquare>(x, y);
        S(32);
        call<DrawStatusZanPanels>();
        S(33);
        call<DelayTimerTicks>(kBribeDelay);
    }
}

// 11B8:0F26 TransferCityByRevolt: city c goes over to nation n with the old
// owner's units in and next to it; the new owner sees its surroundings.
void TransferCityByRevolt(uint32_t site, int16_t c, int16_t n) {
    using namespace seg056_11B8_diplomats_cpp;
    auto [f, S] = open_frame<FR_TransferCityByRevolt>(site);
    const CityRecord city = g_cities[c];
    const int16_t human = g_humanPlayer;
    S(1);
    // Owner and place are read before anything changes, because the unit loop and the report need
    // the old owner after the work has begun.
    const int16_t o = city.owner();
    const int16_t x = city.x();
    const int16_t y = city.y();
    // Sight: the city's square and its radius; columns wrap, rows off the
    // map are left out.
    S(2);
    g_tileVisibility[x][y] = u8(g_tileVisibility[x][y] | (1 << n));
    for (int16_t i = 0; i < kRevoltSightSquares; ++i) {
        S(3);
        const int16_t sy = i16(y + g_cityRadiusDY[i]);
        // The row is checked before it is used as an index; the column needs no such test because
        // WrapMapX brings it back onto the map.
        if (sy < 0 || sy >= kMapHeight) continue;
        S(4);
        const int16_t sx = call<WrapMapX>(i16(x + g_cityRadiusDX[i]));
        S(5);
        g_tileVisibility[sx][sy] = u8(g_tileVisibility[sx][sy] | (1 << n));
    }
    S(6);
    // The human hears of the revolt when taking part in it, or through an embassy with either
    // side.
    if (o == human || n == human || has(g_diplomacyStatus[human][o], kDiplomacyEmbassy) ||
        has(g_diplomacyStatus[human][n], kDiplomacyEmbassy)) {
        S(7);
        // The view moves only to a square the human can see. When the human is the new owner this
        // holds, since the sight bit was set above.
        if (((g_tileVisibility[x][y] >> human) & 1) != 0) {
            S(8);
            call<CenterMapViewOn>(human, x, y);
        }
        S(9);
        call<rt_strcpy>(g_messageText.addr, g_zanPluralNames[o].addr);
        S(10);
        cat(ds(n != kBarbarians ? kTxtRevoltLoses : kTxtRevoltFree));
        S(11);
        call<AppendCityName>(c);
        S(12);
        // With barbarians as the new owner the report ends after the city's name, because no
        // nation is joined.
        if (n != kBarbarians) {
            S(13);
            cat(ds(kTxtRevoltJoins));
            S(14);
            cat(g_zanAdjectives[n].addr);
            S(15);
            cat(ds(kTxtRevoltEnd));
        }
        S(16);
        call<ShowTextDialog>(g_messageText.addr, kRevoltX, kRevoltY);
    }
    for (int16_t k = 0; k < kUnitSlots; ++k) {
        S(17);
        const UnitRecord unit = g_units[o][k];
        const int16_t ux = unit.x();
        const int16_t uy = unit.y();
        const int16_t d = call<MapDistance>(x, ux, y, uy);
        S(18);
        // Distance 0 is the city's own square and 1 a neighbouring one; units farther away stay
        // with the old owner, even if this city is their home.
        if (unit.type() == kFreeSlot || d > 1) continue;
        S(19);
        // A neighbour that stands in another city is not drawn into the revolt.
        if (d == 1 && (call<GetTileImprovements>(ux, uy) & kDipSquareCity) != 0) continue;
        S(20);
        // The type must be saved before DeleteUnit; the unit is then rebuilt under the new owner
        // rather than moved, so only what is set below is carried over here.
        const int16_t t = unit.type();
        S(21);
        call<DeleteUnit>(o, k);
        S(22);
        call<SetTileOwner>(n, ux, uy);
        S(23);
        call<MarkTileOccupied>(ux, uy);
        S(24);
        const int16_t m = call<CreateUnit>(n, t, ux, uy);
        S(25);
        if (m != kNone) {
            g_units[n][m].seenBy() = u8(g_units[n][m].seenBy() | (1 << o));
            // The city that changed sides becomes the home of each unit that came with it,
            // whatever home it had before.
            g_units[n][m].homeCity() = u8(c);
        }
    }
    S(26);
    // The whole options word is saved, because the capture may run with animations switched off.
    const uint16_t options = g_gameOptions;
    S(27);
    // The flag marks the capture as a defection and must be cleared right after it, or a later
    // ordinary capture would find it still set.
    g_cityDefectionInProgress = 1;
    S(28);
    // A level of 0 or 1 turns the animations off for this capture, 2 and up leaves the player's
    // setting as it is.
    if (g_revoltKeepAnimationsLevel < kAnimationsKeptFrom)
        g_gameOptions = u16(g_gameOptions & ~kOptionAnimations);
    S(29);
    // The units have changed sides before this call, so the old owner's garrison is no longer in
    // the city when it is taken.
    call<CaptureCity>(n, c, kQuietCapture);
    S(30);
    g_cityDefectionInProgress = 0;
    S(31);
    // Puts back the complete word, which also undoes any option changed during the capture.
    g_gameOptions = options;
    S(32);
    call<SetTileOwner>(n, x, y);
}
