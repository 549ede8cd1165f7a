// The computer's analysis of one nation at the start of its turn: the
// statistics the rest of the game reads (units, settlers, cities, military
// power, total city size, units in production, regions, strength per body),
// the presence map, the city objectives, the nation's policy for each body;
// and, for a computer nation other than the barbarians, its government, the
// disbanding of units grown useless and the sending of idle units to the
// objectives.
#include "core/ai/ai_plans.h"
#include "core/gen/seg/ai/seg016_1078.h"
#include "core/gen/seg/cities/seg047_1170.h"
#include "core/gen/seg/diplomacy/seg046_1168.h"
#include "core/gen/seg/map/seg035_1110.h"
#include "core/gen/seg/shell/seg058_11C8.h"
#include "core/gen/seg/turn/seg030_10E8.h"
#include "core/gen/seg/units/seg057_11C0.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"

using namespace gv;

namespace seg016_1078_analysis_cpp {

using ai_plans::is_nation;
using ai_plans::is_unit_type;
using ai_plans::kNone;
using ai_plans::kUnitTypes;
using ai_plans::PlanList;

// The bodies a nation's strength is kept for (0 and 15 have no policy of
// their own), and the presence map's cells of 4 x 4 squares.
constexpr int16_t kBodies = 16;
constexpr int16_t kFirstPolicyBody = 1;
constexpr int16_t kLastPolicyBody = 14;
constexpr int16_t kSmallBodies = 15;
constexpr int16_t kRegionSide = 4;
constexpr int16_t kRegionColumns = 20;
constexpr int16_t kRegionRows = 13;
// A presence byte: bit 0 a city of the nation, bit r + 1 a unit of role r
// (a 16-bit shift stored into a byte, so roles 7 and above set nothing).
constexpr uint8_t kPresenceCity = 0x01;
constexpr uint16_t kPresenceUnit = 0x02;
constexpr int16_t kWordBits = 16;

// Units: settlers count apart, the nuclear type nowhere; the type that may
// be disbanded for the government's sake, and the bomber's own search.
constexpr int16_t kTypeSettlers = 0;
constexpr int16_t kTypeLevy = 1;
constexpr int16_t kTypeBomber = 15;
constexpr int16_t kTypeNuclear = 25;
constexpr int16_t kLand = 0;

// The per-objective load: an eighth of the units, between 3 and 99.
constexpr int16_t kLoadUnitsDivisor = 8;
constexpr int16_t kLoadLow = 3;
constexpr int16_t kLoadHigh = 99;
constexpr int16_t kNoScore = 9999;
constexpr int16_t kNoObjective = -1;
constexpr int16_t kFortifiedPriorityMin = 2;
constexpr int16_t kScoreLoadFactor = 4;
// Disbanding and government: one turn in sixteen per unit, one in eight
// per nation.
constexpr int16_t kDisbandTurnBits = 15;
constexpr int16_t kGovernmentTurnBits = 7;

// Cities: stored unit bytes (type in the low six bits), production codes
// of units, and the improvement whose city is a harder target.
constexpr uint8_t kNoStoredUnit = 0xFF;
constexpr uint8_t kStoredTypeBits = 0x3F;
constexpr uint32_t kImprovementWalls = 0x80;  // improvement 8
constexpr int16_t kPriorityAttack = 5;
constexpr int16_t kPriorityAttackWalled = 3;
constexpr int16_t kPriorityHoldOwn = 4;
constexpr int16_t kPriorityHoldForeign = 2;
// An unseen human city gives no attack objective while the turn times the
// difficulty is at most this.
constexpr int16_t kUnseenHumanCityTurns = 200;
constexpr int16_t kAttackTurnBits = 3;

// Diplomacy: war is contact without peace; a peace under cancellation does
// not protect.
constexpr uint16_t kContact = game_rules::kDiplomacyContact;
constexpr uint16_t kPeace = game_rules::kDiplomacyPeace;
constexpr uint16_t kCancelPending = game_rules::kDiplomacyCancelPending;
constexpr uint16_t kWarBits = kContact | kPeace;

// The policies of a body.
constexpr int16_t kPolicyNone = 0;
constexpr int16_t kPolicyAttack = 1;
constexpr int16_t kPolicyDefend = 2;
constexpr int16_t kPolicyExpand = 5;
// Expansion: while the body has room, for a nation that knows the advance.
constexpr int16_t kAdvanceExpansion = 7;
constexpr int16_t kSitesPerCity = 6;
constexpr int16_t kSitesSpare = 2;
constexpr int16_t kHumanCitiesNear = 1;

// Governments and the advances that allow them.
constexpr int16_t kGovernmentDespotism = 1;
constexpr int16_t kGovernmentMonarchy = 2;
constexpr int16_t kGovernmentCommunism = 3;
constexpr int16_t kGovernmentRepublic = 4;
constexpr int16_t kAdvanceRepublic = 44;
constexpr int16_t kAdvanceCommunism = 43;
constexpr int16_t kAdvanceMonarchy = 5;
constexpr int16_t kCommunismCities = 11;

int16_t nation_bit(int16_t n) {
    return i16(1 << n);
}

bool in_mask(int16_t mask, int16_t n) {
    return (mask & nation_bit(n)) != 0;
}

// The presence cell of a square.
Mem<uint8_t> region_of(int16_t x, int16_t y) {
    return g_aiRegionPresence[div16(x, kRegionSide)][div16(y, kRegionSide)];
}

// Steps 1 and 2: the nation's counts and strength per body cleared, then
// every unit but the nuclear ones counted, marked busy when a foreign unit
// stands next to it or it is a land unit at sea, and put on the presence map.
void count_units(int16_t n) {
    constexpr Marks<FR_AIAnalyzeZanStrategy, 0x100> S{};
    for (int16_t b = 0; b < kBodies; ++b) {
        S(1);
        g_zanCitiesPerContinent[n][b] = 0;
        g_zanAttackPerContinent[n][b] = 0;
        g_zanDefensePerContinent[n][b] = 0;
    }
    for (int16_t cx = 0; cx < kRegionColumns; ++cx)
        for (int16_t cy = 0; cy < kRegionRows; ++cy) {
            S(2);
            g_aiRegionPresence[cx][cy] = 0;
        }
    S(3);
    g_zanMilitaryPower[n] = 0;
    g_zanSettlersCount[n] = 0;
    g_zanUnitCount[n] = 0;

    for (int16_t u = 0; u < ai_plans::kUnitSlots; ++u) {
        const UnitRecord unit = g_units[n][u];
        S(4);
        const int16_t type = unit.type();
        if (!is_unit_type(type) || type == kTypeNuclear) continue;
        const UnitTypeRecord rules = g_unitTypes[type];
        const int16_t x = unit.x();
        const int16_t y = unit.y();
        S(5);
        if (type == kTypeSettlers)
            g_zanSettlersCount[n] += 1;
        else
            g_zanUnitCount[n] += 1;
        S(6);
        g_zanMilitaryPower[n] += i16(rules.attack() + rules.defence());
        S(7);
        unit.flags() = u8(unit.flags() & ~ai_plans::kUnitBusy);
        S(8);
        if (call<CheckAdjacentForeignUnits>(n, x, y) != 0)
            unit.flags() = u8(unit.flags() | ai_plans::kUnitBusy);
        S(9);
        if (call<GetTerrainType>(x, y) == ai_plans::kOcean) {
            S(10);
            if (rules.domain() == kLand) unit.flags() = u8(unit.flags() | ai_plans::kUnitBusy);
        } else {
            S(11);
            const int16_t body = call<GetBodyId>(x, y);
            S(12);
            g_zanDefensePerContinent[n][body] += rules.defence();
            g_zanAttackPerContinent[n][body] += rules.attack();
        }
        S(13);
        const int16_t role = rules.role();
        const uint16_t bits = role >= 0 && role < kWordBits ? u16(kPresenceUnit << role) : 0;
        const Mem<uint8_t> cell = region_of(x, y);
        cell = u8(cell | bits);
    }
}

// Steps 4 and 5: the nation's cities counted with their size, production
// and stored units; objectives to attack foreign cities and to hold cities
// that stand empty.
void count_cities(int16_t n) {
    constexpr Marks<FR_AIAnalyzeZanStrategy, 0x200> S{};
    S(1);
    g_zanTotalCitySize[n] = 0;
    g_zanCityCount[n] = 0;
    for (int16_t t = 0; t < kUnitTypes; ++t) {
        S(2);
        g_unitsInProduction[n][t] = 0;
    }

    for (int16_t c = 0; c < ai_plans::kCitySlots; ++c) {
        const CityRecord city = g_cities[c];
        S(3);
        if (city.status() == ai_plans::kFreeSlot) continue;
        const int16_t x = city.x();
        const int16_t y = city.y();
        const int16_t owner = city.owner();
        S(4);
        if (owner == n) {
            S(5);
            g_zanCityCount[n] += 1;
            S(6);
            const int16_t body = call<GetBodyId>(x, y);
            S(7);
            g_zanCitiesPerContinent[n][body] += 1;
            S(8);
            g_zanTotalCitySize[n] += city.size();
            S(9);
            // A production code beyond the unit table (only a corrupt saved
            // game has one) counts nowhere.
            const int16_t production = city.production();
            if (production >= 0 && production < kUnitTypes) g_unitsInProduction[n][production] += 1;
            S(10);
            const Mem<uint8_t> cell = region_of(x, y);
            cell = u8(cell | kPresenceCity);
            for (int16_t k = 0; k < 2; ++k) {
                S(11);
                const uint8_t stored = city.storedUnits()[k];
                if (stored == kNoStoredUnit) continue;
                // A stored type beyond the table (a corrupt saved game)
                // counts nowhere.
                const int16_t type = stored & kStoredTypeBits;
                if (!is_unit_type(type)) continue;
                const UnitTypeRecord rules = g_unitTypes[type];
                S(12);
                g_zanMilitaryPower[n] += i16(rules.attack() + rules.defence());
                S(13);
                g_zanDefensePerContinent[n][body] += rules.defence();
                g_zanAttackPerContinent[n][body] += rules.attack();
            }
        } else {
            S(14);
            const bool unseen_human =
                i16(g_gameTurn * g_difficultyLevel) <= kUnseenHumanCityTurns &&
                owner == g_humanPlayer && (g_tileVisibility[x][y] & nation_bit(n)) == 0;
            // An owner outside the nation slots (a corrupt saved game) has
            // no diplomacy word to read: no attack objective.
            S(15);
            if (!unseen_human && is_nation(owner) &&
                (g_diplomacyStatus[n][owner] & (kPeace | kCancelPending)) != kPeace &&
                (i16(g_gameTurn + c) & kAttackTurnBits) != 0) {
                S(16);
                const bool walled = (city.improvements() & kImprovementWalls) != 0;
                call<AddAiObjective>(n, x, y, ai_plans::kRoleAttack,
                                     walled ? kPriorityAttackWalled : kPriorityAttack);
            }
        }
        S(17);
        if (call<FindUnitAtTile>(x, y) == kNone && city.storedUnits()[0] == kNoStoredUnit) {
            S(18);
            call<AddAiObjective>(n, x, y, ai_plans::kRoleDefend,
                                 owner == n ? kPriorityHoldOwn : kPriorityHoldForeign);
        }
    }
}

// Step 6: the regions the nation is present in.
void count_regions(int16_t n) {
    constexpr Marks<FR_AIAnalyzeZanStrategy, 0x300> S{};
    int16_t regions = 0;
    for (int16_t cx = 0; cx < kRegionColumns; ++cx)
        for (int16_t cy = 0; cy < kRegionRows; ++cy) {
            S(1);
            if (g_aiRegionPresence[cx][cy] != 0) regions = i16(regions + 1);
        }
    S(2);
    g_zanRegionCount[n] = regions;
}

// What the other nations on one body weigh against the analysed one.
struct BodyCases {
    int16_t offensive = 0;
    int16_t defensive = 0;
    bool peaceful = false;
    bool hostile = false;
    int16_t defence = 0;  // of nations 1..7, the analysed one included
    int16_t cities = 0;
};

BodyCases weigh_body(int16_t n, int16_t b, int16_t own_attack, int16_t own_defence,
                     int16_t own_cities) {
    constexpr Marks<FR_AIAnalyzeZanStrategy, 0x400> S{};
    BodyCases cases;
    for (int16_t m = ai_plans::kFirstNation; m < ai_plans::kNations; ++m) {
        S(1);
        const uint16_t s = u16(g_diplomacyStatus[n][m]);
        const int16_t their_attack = g_zanAttackPerContinent[m][b];
        const int16_t their_defence = g_zanDefensePerContinent[m][b];
        const int16_t their_cities = g_zanCitiesPerContinent[m][b];
        if (their_defence != 0) {
            S(2);
            if ((div16(own_attack, 4) < their_attack || their_cities != 0) &&
                ((s & kWarBits) == kContact || (s & kCancelPending) != 0)) {
                S(3);
                if (their_defence >= own_attack && their_attack >= own_defence && own_cities != 0)
                    cases.defensive = i16(cases.defensive + 1);
                else
                    cases.offensive = i16(cases.offensive + 1);
            }
            S(4);
            if (m == g_humanPlayer && (s & kPeace) != 0 &&
                i16(own_defence + div16(own_attack, 2)) < their_attack)
                cases.defensive = i16(cases.defensive + 1);
            S(5);
            if ((s & kPeace) != 0)
                cases.peaceful = true;
            else
                cases.hostile = true;
        }
        S(6);
        cases.defence = i16(cases.defence + their_defence);
        cases.cities = i16(cases.cities + their_cities);
    }
    return cases;
}

// Steps 7 and 8: whether the nation is at war, and its policy for every
// body: expand while there is room, attack where enemies or barbarian cities
// are, defend where it is outmatched, attack where it has nothing and others
// than friends are present. A computer nation whose policy for a body
// changed chooses its cities' production there again.
void choose_policies(int16_t n) {
    constexpr Marks<FR_AIAnalyzeZanStrategy, 0x500> S{};
    S(1);
    g_aiContinentPolicy[n][0] = kPolicyNone;
    g_aiContinentPolicy[n][kSmallBodies] = kPolicyNone;
    S(2);
    g_aiZansNearHumanMask = i16(g_aiZansNearHumanMask & ~nation_bit(n));
    S(3);
    g_aiZanAtWar = 0;
    for (int16_t m = ai_plans::kFirstNation; m < ai_plans::kNations; ++m) {
        S(4);
        if ((g_diplomacyStatus[n][m] & kWarBits) == kContact) g_aiZanAtWar = 1;
    }

    for (int16_t b = kFirstPolicyBody; b <= kLastPolicyBody; ++b) {
        S(5);
        const int16_t attack = g_zanAttackPerContinent[n][b];
        const int16_t defence = g_zanDefensePerContinent[n][b];
        const int16_t cities = g_zanCitiesPerContinent[n][b];
        const Mem<int16_t> policy = g_aiContinentPolicy[n][b];
        const int16_t old = policy;
        const BodyCases cases = weigh_body(n, b, attack, defence, cities);
        S(6);
        policy = kPolicyNone;
        if (g_bodySizes[b] < i16((cases.defence + defence) * 2) ||
            g_bodyCitySiteCounts[b] < i16((cases.cities + cities) * kSitesPerCity + kSitesSpare)) {
            S(7);
            if (call<PlayerKnowsAdvance>(n, kAdvanceExpansion) != 0) policy = kPolicyExpand;
        }
        S(8);
        if (cases.offensive > 0 || g_zanCitiesPerContinent[ai_plans::kBarbarians][b] != 0)
            policy = kPolicyAttack;
        S(9);
        if (cases.defensive > 0) policy = kPolicyDefend;
        S(10);
        if (defence == 0 && cities == 0 && (!cases.peaceful || cases.hostile))
            policy = kPolicyAttack;
        S(11);
        if (policy != old && !in_mask(g_humanZansMask, n)) {
            S(12);
            call<AIReconsiderCityProduction>(n, b);
        }
        S(13);
        if (defence != 0 && g_zanCitiesPerContinent[g_humanPlayer][b] > kHumanCitiesNear)
            g_aiZansNearHumanMask = i16(g_aiZansNearHumanMask | nation_bit(n));
    }
}

// Step 11: the government, on one turn in eight.
void choose_government(int16_t n) {
    constexpr Marks<FR_AIAnalyzeZanStrategy, 0x600> S{};
    S(1);
    if ((i16(n + g_gameTurn) & kGovernmentTurnBits) != 0) return;
    S(2);
    if (g_aiGovStayScore > 0) {
        S(3);
        call<SetGovernment>(n, kGovernmentDespotism);
        return;
    }
    S(4);
    if (call<PlayerKnowsAdvance>(n, kAdvanceRepublic) != 0 && g_aiRepublicScore >= 0) {
        S(5);
        call<SetGovernment>(n, kGovernmentRepublic);
        return;
    }
    S(6);
    if (call<PlayerKnowsAdvance>(n, kAdvanceCommunism) != 0 &&
        g_zanCityCount[n] >= kCommunismCities) {
        S(7);
        call<SetGovernment>(n, kGovernmentCommunism);
        return;
    }
    S(8);
    if (call<PlayerKnowsAdvance>(n, kAdvanceMonarchy) != 0) {
        S(9);
        call<SetGovernment>(n, kGovernmentMonarchy);
    }
}

// Step 13.1: a unit grown useless (its type made obsolete, or a levy under
// a government beyond despotism or on a body to expand on) that stands
// quietly on land, not alone in a city, where the nation does not defend, is
// disbanded on one turn in sixteen.
bool disband_if_useless(int16_t n, int16_t u, int16_t body) {
    constexpr Marks<FR_AIAnalyzeZanStrategy, 0x700> S{};
    const UnitRecord unit = g_units[n][u];
    const int16_t type = unit.type();
    const int16_t x = unit.x();
    const int16_t y = unit.y();
    const int16_t policy = g_aiContinentPolicy[n][body];
    S(1);
    if ((i16(u + g_gameTurn) & kDisbandTurnBits) != 0) return false;
    S(2);
    if (call<PlayerKnowsAdvance>(n, int16_t{g_unitTypes[type].obsoleteWith()}) == 0 &&
        !(type == kTypeLevy && (g_government[n] > kGovernmentDespotism || policy == kPolicyExpand)))
        return false;
    S(3);
    if (call<CheckAdjacentForeignUnits>(n, x, y) != 0) return false;
    S(4);
    if ((call<GetTileImprovements>(x, y) & ai_plans::kSquareCity) != 0 &&
        unit.nextInStack() == ai_plans::kNoLink)
        return false;
    S(5);
    if (call<GetTerrainType>(x, y) == ai_plans::kOcean) return false;
    S(6);
    if (policy == kPolicyDefend) return false;
    S(7);
    call<DeleteUnit>(n, u);
    return true;
}

// Steps 12 and 13: every idle unit of the nation sent to the objective of
// its role on its body that weighs least for its distance and the units
// already sent there; a fortified unit leaves only for an urgent one.
void assign_units(int16_t n, int16_t load_base) {
    constexpr Marks<FR_AIAnalyzeZanStrategy, 0x800> S{};
    int16_t load[ai_plans::kObjectiveSlots];
    for (int16_t j = 0; j < ai_plans::kObjectiveSlots; ++j) {
        S(1);
        load[j] = load_base;
    }
    const PlanList plans = ai_plans::objectives(n);
    const int16_t turn_now = g_gameTurn;

    for (int16_t u = 0; u < ai_plans::kUnitSlots; ++u) {
        const UnitRecord unit = g_units[n][u];
        S(2);
        const int16_t type = unit.type();
        if (!is_unit_type(type) || (unit.flags() & ai_plans::kUnitBusy) != 0 ||
            type == kTypeNuclear)
            continue;
        const UnitTypeRecord rules = g_unitTypes[type];
        const int16_t role = rules.role();
        const int16_t x = unit.x();
        const int16_t y = unit.y();
        S(3);
        const int16_t body = call<GetBodyId>(x, y);
        if (disband_if_useless(n, u, body)) continue;

        int16_t best = kNoObjective;
        int16_t best_score = kNoScore;
        for (int16_t j = 0; j < plans.slots; ++j) {
            S(4);
            if (plans.is_free(j)) continue;
            const int16_t goal_role = plans.role_at(j);
            const int16_t ox = plans.x_at(j);
            const int16_t oy = plans.y_at(j);
            S(5);
            const bool same_body = goal_role == role && call<GetBodyId>(ox, oy) == body;
            if (!same_body &&
                !(type == kTypeBomber && (goal_role == role || goal_role == ai_plans::kRoleSea)))
                continue;
            const int16_t p = plans.priority_at(j);
            S(6);
            const int16_t dist = call<MapDistance>(x, ox, y, oy);
            S(7);
            int16_t e = 0;
            if (type == kTypeBomber) {
                if ((p & 1) == 0 || (i16((turn_now >> 1) + j) & 1) == 0) continue;
                e = div16(dist <= rules.moves() ? i16(dist * 2) : i16(dist * 4), i16(p + 1));
            } else {
                e = div16(i16(load[j] * dist), i16(p + 1));
            }
            S(8);
            if ((unit.flags() & (ai_plans::kUnitFortifying | ai_plans::kUnitFortified)) != 0) {
                if (p < kFortifiedPriorityMin) continue;
                if (i16(p * load_base) < e && load[j] != load_base) continue;
                S(9);
                if ((call<GetTileImprovements>(x, y) & ai_plans::kSquareCity) != 0) continue;
            }
            S(10);
            if (e < best_score && div16(e, load_base) <= kScoreLoadFactor * p) {
                best = j;
                best_score = e;
            }
        }
        S(11);
        if (best == kNoObjective) continue;
        S(12);
        unit.gotoX() = plans.x[best].get();
        unit.gotoY() = plans.y[best].get();
        unit.flags() = u8(unit.flags() | ai_plans::kUnitBusy);
        unit.flags() = u8(unit.flags() & ai_plans::kKeptWhenSent);
        load[best] = i16(load[best] + 1);
    }
}

}  // namespace seg016_1078_analysis_cpp

// 1078:0000 AIAnalyzeZanStrategy: the analysis of one nation, the human's
// included, before its unit turn.
void AIAnalyzeZanStrategy(uint32_t site, int16_t nation) {
    auto [f, S] = open_frame<FR_AIAnalyzeZanStrategy>(site);
    using namespace seg016_1078_analysis_cpp;
    count_units(nation);
    S(1);
    const int16_t load_base =
        call<ClampInt>(div16(g_zanUnitCount[nation], kLoadUnitsDivisor), kLoadLow, kLoadHigh);
    count_cities(nation);
    count_regions(nation);
    choose_policies(nation);

    S(2);
    if (nation == ai_plans::kBarbarians || in_mask(g_humanZansMask, nation)) return;
    S(3);
    if (g_zanSettlersCount[nation] == 0 && g_zanCityCount[nation] == 0 && nation != g_humanPlayer) {
        S(4);
        call<CheckZanoviaDestroyed>(nation, int16_t{0});
    }
    choose_government(nation);
    assign_units(nation, load_base);
}
