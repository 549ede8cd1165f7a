// Civil war: when a large computer nation loses its capital, a free nation
// slot becomes a new nation with a share of the old one's cities (by land
// or sea body, or else the farthest from the capital), the units that go
// with them, half of its gold and all of its knowledge; both get a palace in
// their most central city.
#include "core/diplomacy/diplomacy_rules.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg053_11A0_civil_war_cpp {

using namespace diplomacy_rules;

// Land and sea bodies 0..15, and the marks the split gives them.
constexpr int16_t kBodies = 16;
constexpr int16_t kBodyKept = 1;
constexpr int16_t kBodyGiven = 2;
// The tribes: 16 in two sets of 8; the alternative set is the upper one.
constexpr int16_t kTribes = 16;
constexpr int16_t kTribeSetSize = 8;
constexpr int16_t kLastSlot = 7;
// The announcement.
constexpr int16_t kSlotOldNation = 0;
constexpr int16_t kSlotNewNation = 1;
constexpr uint16_t kLabelCivilWar = 0x3F09;
constexpr int16_t kCivilWarPicture = 5;
constexpr int16_t kCivilWarX = 80;
constexpr int16_t kCivilWarY = 80;
// The new nation's leader may speak again 8 turns later than now.
constexpr int16_t kContactTurnsBack = 8;
// The distance split: cities move until 9 x the moved size over (the
// setting + 3) reaches the old nation's size; only cities farther than 1.
constexpr int16_t kSplitFactor = 9;
constexpr int16_t kSplitBias = 3;
constexpr int16_t kNearCapital = 1;
// A home city that names none: an owner no nation has.
constexpr int16_t kNoHomeOwner = -1;
// The largest sum of distances the central search starts from.
constexpr int16_t kFarthestSum = 32767;
constexpr int8_t kNoOwner = -1;  // the owner byte FF while a palace is placed

bool used_city(int16_t c) {
    return g_cities[c].status() != kFreeSlot;
}

// The owner of a unit's home city, -1 for a unit without one.
int16_t home_owner(uint8_t home) {
    return home == kDipNoHome ? kNoHomeOwner : int16_t{g_cities[home].owner()};
}

// The palace goes to the nation's most central city; without any city
// nothing is written.
void place_palace(FrameGuard &, int16_t nation, int16_t city) {
    if (city == kNone) return;
    const CityRecord c = g_cities[city];
    c.improvements() = c.improvements() | kDipPalaceBit;
    g_capitalX[nation] = int16_t{c.x()};
}

}  // namespace seg053_11A0_civil_war_cpp

// 11A0:0E3A TransferCityToZan: the city and its square go to the new owner,
// whose total city size grows by it (the old owner's is left as it was).
void TransferCityToZan(uint32_t site, int16_t city, int16_t /*oldOwner*/, int16_t n) {
    auto [f, S] = open_frame<FR_TransferCityToZan>(site);
    const CityRecord c = g_cities[city];
    S(1);
    c.owner() = i8(n);
    S(2);
    call<SetTileOwner>(n, int16_t{c.x()}, int16_t{c.y()});
    S(3);
    g_zanTotalCitySize[n] = i16(g_zanTotalCitySize[n] + c.size());
}

// 11A0:0EAD FindMostCentralCity: the nation's city with the least sum of
// distances to all its cities (the first on ties); -1 without a city.
int16_t FindMostCentralCity(uint32_t site, int16_t nation) {
    using namespace seg053_11A0_civil_war_cpp;
    auto [f, S] = open_frame<FR_FindMostCentralCity>(site);
    S(1);
    int16_t best = kNone;
    int16_t least = kFarthestSum;
    for (int16_t c = 0; c < kCitySlots; ++c) {
        S(2);
        if (g_cities[c].owner() != nation || !used_city(c)) continue;
        S(3);
        int16_t sum = 0;
        for (int16_t d = 0; d < kCitySlots; ++d) {
            S(4);
            if (g_cities[d].owner() != nation || !used_city(d)) continue;
            S(5);
            sum = i16(sum + call<MapDistance>(int16_t{g_cities[c].x()}, int16_t{g_cities[d].x()},
                                              int16_t{g_cities[c].y()}, int16_t{g_cities[d].y()}));
        }
        S(6);
        if (sum < least) {
            least = sum;
            best = c;
        }
    }
    S(7);
    return ax(best);
}

// 11A0:0000 StartCivilWar: nation b, whose capital is falling, splits into
// itself and a new nation in a free slot. 1 when it split.
int16_t StartCivilWar(uint32_t site, int16_t b) {
    using namespace seg053_11A0_civil_war_cpp;
    auto [f, S] = open_frame<FR_StartCivilWar>(site);
    // The free slot.
    S(1);
    int16_t r = kNone;
    for (int16_t i = 1; i < kNations; ++i) {
        S(2);
        if (g_zanUnitCount[i] == 0 && g_zanCityCount[i] == 0) {
            r = i;
            break;
        }
    }
    S(3);
    if (r == kNone) return ax(int16_t{0});

    // The old nation's city sizes per body, and its capital.
    int16_t body[kBodies] = {};
    int16_t capital = kNone;
    int16_t capitalBody = 0;
    int16_t capitalX = 0;
    int16_t capitalY = 0;
    for (int16_t c = 0; c < kCitySlots; ++c) {
        S(4);
        const CityRecord city = g_cities[c];
        if (!used_city(c) || city.owner() != b) continue;
        S(5);
        const int16_t at = call<GetBodyId>(int16_t{city.x()}, int16_t{city.y()});
        body[at] = i16(body[at] + city.size());
        S(6);
        if ((city.improvements() & kDipPalaceBit) != 0 &&
            (capital == kNone || city.x() == g_capitalX[b])) {
            S(7);
            capital = c;
            capitalBody = at;
            capitalX = city.x();
            capitalY = city.y();
        }
    }
    S(8);
    if (capital == kNone) return ax(int16_t{0});

    S(9);
    g_aliveZansMask = i16(g_aliveZansMask & ~(1 << r));
    S(10);
    if (call<InitZanovia>(r) == 0) return ax(int16_t{0});
    S(11);
    g_aliveZansMask = i16(g_aliveZansMask | (1 << r));

    // The new nation's tribe: the other set's tribe of the slot's own, or
    // a drawn one.
    S(12);
    const int16_t current = g_playerZanId[r];
    int16_t tribe;
    if (r > g_numAiOpponents + 1 || ((current & 1) != 0 && r != kLastSlot) || current >= kTribes) {
        S(13);
        tribe = call<RandomBelow>(int16_t{2}) == 1 ? r : i16(r + kTribeSetSize);
        S(14);
        if (tribe >= kTribeSetSize) g_altZanSetMask = i16(g_altZanSetMask | (1 << r));
    } else {
        S(15);
        tribe = i16(current ^ kTribeSetSize);
    }
    S(16);
    g_playerZanId[r] = tribe;
    S(17);
    call<rt_strcpy>(g_leaderNames[r].addr, call<GetIndCString>(kDipListLeaderNames, tribe));
    S(18);
    call<rt_strcpy>(g_zanAdjectives[r].addr, call<GetIndCString>(kDipListAdjectives, tribe));
    S(19);
    call<rt_strcpy>(g_zanPluralNames[r].addr, call<GetIndCString>(kDipListPlurals, tribe));

    // The announcement.
    S(20);
    g_messageText[0] = 0;
    S(21);
    call<rt_strcpy>(g_textSubstParams[kSlotOldNation].addr, g_zanAdjectives[b].addr);
    S(22);
    call<rt_strcpy>(g_textSubstParams[kSlotNewNation].addr, g_zanAdjectives[r].addr);
    S(23);
    call<LoadKingText>(ds(kLabelCivilWar));
    S(24);
    g_messagePicture = kCivilWarPicture;
    S(25);
    call<ShowTextDialog>(g_messageText.addr, kCivilWarX, kCivilWarY);

    // Gold, strength and knowledge.
    S(26);
    g_treasury[r] = i16(g_treasury[b] / 2);
    S(27);
    g_treasury[b] = i16(g_treasury[b] - g_treasury[r]);
    S(28);
    g_zanMilitaryPower[r] = i16(g_zanMilitaryPower[b] / 2);
    S(29);
    g_zanResearchProgress[r] = g_zanResearchProgress[b].get();
    S(30);
    g_zanTechCount[r] = g_zanTechCount[b].get();
    S(31);
    g_government[r] = g_government[b].get();
    for (int16_t w = 0; w < 5; ++w) {
        S(32);
        g_zanKnownAdvances[r][w] = g_zanKnownAdvances[b][w].get();
    }
    S(33);
    g_zanContactTurn[r] = i16(g_gameTurn - kContactTurnsBack);
    S(34);
    g_diplomacyStatus[b][r] = i16(g_diplomacyStatus[b][r] | kDiplomacyContact);
    S(35);
    g_diplomacyStatus[r][b] =
        i16(g_diplomacyStatus[r][b] | kDiplomacyContact | kDiplomacyGrievance);

    // The bodies: in body order, each goes to the side with the smaller
    // share so far; the capital's body always stays.
    S(36);
    int16_t keep = body[capitalBody];
    int16_t given = 0;
    for (int16_t y = 0; y < kBodies; ++y) {
        S(37);
        if (body[y] == 0) continue;
        S(38);
        if (given > keep || y == capitalBody) {
            S(39);
            if (y != capitalBody) keep = i16(keep + body[y]);
            body[y] = kBodyKept;
        } else {
            S(40);
            given = i16(given + body[y]);
            body[y] = kBodyGiven;
        }
    }

    // The cities.
    S(41);
    if (given <= keep && keep < i16(2 * given)) {
        for (int16_t c = 0; c < kCitySlots; ++c) {
            S(42);
            const CityRecord city = g_cities[c];
            if (!used_city(c) || city.owner() != b) continue;
            S(43);
            if (body[call<GetBodyId>(int16_t{city.x()}, int16_t{city.y()})] != kBodyGiven) continue;
            S(44);
            call<TransferCityToZan>(c, b, r);
        }
    } else {
        // The farthest cities from the capital go first. When no city lies
        // farther than 1, the split ends (there would be nothing to hand
        // over again).
        int16_t moved = 0;
        for (;;) {
            S(45);
            const int16_t q =
                div16(i16(moved * kSplitFactor), i16(g_unknownSetting42EE + kSplitBias));
            if (q >= g_zanTotalCitySize[b]) break;
            S(46);
            int16_t farthest = kNearCapital;
            int16_t chosen = kNone;
            for (int16_t c = 0; c < kCitySlots; ++c) {
                S(47);
                const CityRecord city = g_cities[c];
                if (!used_city(c) || city.owner() != b) continue;
                S(48);
                const int16_t d =
                    call<MapDistance>(int16_t{city.x()}, capitalX, int16_t{city.y()}, capitalY);
                if (d > farthest) {
                    farthest = d;
                    chosen = c;
                }
            }
            S(49);
            if (chosen == kNone) break;
            S(50);
            moved = i16(moved + g_cities[chosen].size());
            S(51);
            call<TransferCityToZan>(chosen, b, r);
        }
    }
    S(52);
    g_zanTotalCitySize[b] = i16(g_zanTotalCitySize[b] - g_zanTotalCitySize[r]);

    // The units.
    for (int16_t u = 0; u < kUnitSlots; ++u) {
        S(53);
        const UnitRecord unit = g_units[b][u];
        if (unit.type() == kFreeSlot) continue;
        S(54);
        const int16_t h = home_owner(unit.homeCity());
        const int16_t x = unit.x();
        const int16_t y = unit.y();
        const int16_t type = unit.type();
        const uint8_t flags = unit.flags();
        S(55);
        if ((call<GetTileImprovements>(x, y) & kDipSquareCity) != 0) {
            S(56);
            const int16_t o = g_cities[call<FindCityAt>(x, y)].owner();
            S(57);
            if (h != o) {
                S(58);
                call<DeleteUnit>(b, u);
                S(59);
                call<MarkTileOccupied>(x, y);
                S(60);
                call<CreateUnit>(o, type, x, y);
            } else if (h == r) {
                S(61);
                call<DeleteUnit>(b, u);
                S(62);
                call<MarkTileOccupied>(x, y);
                S(63);
                const int16_t w = call<CreateUnit>(r, type, x, y);
                S(64);
                if (w != kNone) g_units[r][w].flags() = u8(flags & kDipNotSentried);
            }
            continue;
        }
        S(65);
        if (h == r) {
            // The whole stack goes to the new nation with this unit's flags.
            const uint8_t home = unit.homeCity();
            uint8_t k = unit.nextInStack();
            S(66);
            call<DeleteUnit>(b, u);
            S(67);
            call<SetTileOwner>(r, x, y);
            S(68);
            call<MarkTileOccupied>(x, y);
            S(69);
            const int16_t w = call<CreateUnit>(r, type, x, y);
            S(70);
            if (w != kNone) {
                g_units[r][w].flags() = u8(flags & kDipNotSentried);
                g_units[r][w].homeCity() = home;
            }
            while (k != kDipNoLink && k != u) {
                S(71);
                const UnitRecord member = g_units[b][k];
                const uint8_t next = member.nextInStack();
                const uint8_t memberType = member.type();
                const uint8_t memberHome = member.homeCity();
                S(72);
                call<DeleteUnit>(b, int16_t{k});
                S(73);
                call<SetTileOwner>(r, x, y);
                S(74);
                if (memberType != kFreeSlot) {
                    S(75);
                    call<MarkTileOccupied>(x, y);
                    S(76);
                    const int16_t m = call<CreateUnit>(r, int16_t{memberType}, x, y);
                    S(77);
                    if (m != kNone) {
                        g_units[r][m].flags() = u8(flags & kDipNotSentried);
                        if (home_owner(memberHome) != r) g_units[r][m].homeCity() = home;
                    }
                }
                k = next;
            }
        } else {
            // The stack stays; its units take this unit's home city where
            // theirs belongs to another nation than this unit's.
            uint8_t k = unit.nextInStack();
            while (k != kDipNoLink && k != u) {
                S(78);
                const UnitRecord member = g_units[b][k];
                if (home_owner(member.homeCity()) != h) member.homeCity() = unit.homeCity();
                S(79);
                k = member.nextInStack();
            }
        }
    }

    // The palaces: the new nation's, then the old nation's without its
    // falling capital.
    S(80);
    const int16_t newCapital = call<FindMostCentralCity>(r);
    S(81);
    place_palace(f, r, newCapital);
    S(82);
    g_cities[capital].owner() = kNoOwner;
    S(83);
    const int16_t oldCapital = call<FindMostCentralCity>(b);
    S(84);
    place_palace(f, b, oldCapital);
    S(85);
    g_cities[capital].owner() = i8(b);
    S(86);
    return ax(int16_t{1});
}
