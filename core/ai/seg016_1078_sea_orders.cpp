// The computer's transports and fighting ships: what the stack carries,
// a transport's return to a port when it carries too little, unloading at
// a shore, and a distant target (an enemy city, an own city on another
// body, unexplored land). A share of ChooseAiUnitOrder
// (seg016_1078_unit_orders.h).
#include "core/ai/seg016_1078_unit_orders.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"

using namespace gv;

namespace ai_orders::sea_cpp {

using SeaMarks = Marks<FR_ChooseAiUnitOrder, kSeaShare>;

constexpr int16_t kNoDistance = 999;
constexpr int16_t kCitySlots = game_rules::kCitySlots;
constexpr int16_t kUnitSlots = game_rules::kUnitSlots;
constexpr int16_t kTypeGalley = 16;

// What the stack carries.
struct Survey {
    int16_t cargo = 0;  // land units not fortified, and fortified ones released
    int16_t roles = 0;  // the roles of the units not fortified, one bit each
    int16_t kept = 0;   // the fortified units seen
};
constexpr int16_t kKeptPerSize = 5;
constexpr uint8_t kReleased = 0xF7;

// Return to port.
constexpr uint8_t kCityCoastal = 0x02;
constexpr int16_t kStrongBody = 15;  // defence above this holds a body
constexpr int16_t kCrowdedPort = 16;
constexpr int16_t kFarPort = 16;
constexpr int16_t kAttackShare = 4;
constexpr int16_t kPortReachInvading = 12;
constexpr int16_t kPortReach = 6;
constexpr int16_t kPortPriorityInvading = 4;
constexpr int16_t kPortPriority = 2;
constexpr int16_t kCargoInPort = 3;
constexpr int16_t kCargoAtSea = 1;
constexpr int16_t kOnlySettlers = 1;

// Landing.
constexpr int16_t kStatMembers = 2;
constexpr int16_t kSquareWorkedLow = 0x0F;
constexpr int16_t kHeldBody = 16;
constexpr int16_t kLandingRoles = 0x06;  // attackers and defenders
constexpr int16_t kLandingFirstRow = 2;
constexpr int16_t kLandingLastRow = 47;
constexpr int16_t kLandingSites = 4;
constexpr int16_t kMovesToSearch = 3;
constexpr int16_t kSeaPriorityLanding = 5;
constexpr int16_t kSeaPriorityMidway = 3;
constexpr int16_t kMidwayMoves = 4;
constexpr int16_t kTurnBits = 3;

// Targets.
constexpr int16_t kTargetTurnBits = 7;
constexpr int16_t kTargetStride = 8;
constexpr int16_t kTargetTries = 16;
constexpr int16_t kSettlerRoles = 0x03;  // settlers and attackers
constexpr int16_t kPeaceNotCancelled =
    game_rules::kDiplomacyPeace | game_rules::kDiplomacyCancelPending;
constexpr int16_t kLowRankOnlyHuman = 6;
constexpr int16_t kFarCity = 7;
constexpr int16_t kOwnRoles = 0x07;
constexpr int16_t kExploreFirst = 2;
constexpr int16_t kExploreLast = 23;
constexpr int16_t kExploreDirections = 9;
constexpr int16_t kExploreFirstRow = 3;
constexpr int16_t kExploreLastRow = 46;

// Step 1: the units stacked with the unit, from its next link around to
// itself. Under an invading policy the fortified units beyond a fifth of
// the nearest city's size are released to go along. A broken ring of links
// ends the walk after as many steps as there are slots.
Survey survey_stack(const OrderState &s) {
    constexpr SeaMarks S{};
    Survey v;
    const int16_t n = s.nation;
    const int16_t keep = div16(s.c0_size(), kKeptPerSize);
    int16_t m = s.self().nextInStack();
    for (int16_t steps = 0; m != kNoLink && m != s.unit && m < kUnitSlots && steps < kUnitSlots;
         ++steps) {
        const UnitRecord member = g_units[n][m];
        S(1);
        if ((member.flags() & kFortified) != 0) {
            S(2);
            if (s.pol == kPolicyInvade && v.kept > keep) {
                member.flags() = u8(member.flags() & kReleased);
                v.cargo = i16(v.cargo + 1);
            }
            v.kept = i16(v.kept + 1);
        } else {
            S(3);
            const UnitTypeRecord t = g_unitTypes[member.type()];
            v.roles = i16(v.roles | role_bit(t.role()));
            if (t.domain() == kLand) v.cargo = i16(v.cargo + 1);
        }
        S(4);
        m = member.nextInStack();
    }
    return v;
}

// Step 2: the best port of a body the nation holds becomes the goto, and
// the units the body's policy lacks are asked to gather there.
void return_to_port(const OrderState &s) {
    constexpr SeaMarks S{};
    const int16_t n = s.nation;
    int16_t best = kNoDistance;
    int16_t lp = 0;
    for (int16_t c = 0; c < kCitySlots; ++c) {
        S(5);
        const CityRecord city = g_cities[c];
        if (city.status() == game_rules::kFreeSlot || city.owner() != n ||
            (city.status() & kCityCoastal) == 0)
            continue;
        S(6);
        const int16_t d = call<MapDistance>(s.x, int16_t{city.x()}, s.y, int16_t{city.y()});
        S(7);
        const int16_t b2 = call<GetBodyId>(int16_t{city.x()}, int16_t{city.y()});
        S(8);
        if (g_zanDefensePerContinent[n][b2] <= kStrongBody) continue;
        int16_t score = d;
        S(9);
        const int16_t there = call<FindUnitAtTile>(int16_t{city.x()}, int16_t{city.y()});
        S(10);
        if (there != game_rules::kNone &&
            call<CountStackUnitsWithRole>(n, there, kRoleTransport) > (d == 0 ? 1 : 0))
            score = i16(d + kCrowdedPort);
        S(11);
        const int16_t policy = g_aiContinentPolicy[n][b2];
        if (policy == kPolicyInvade)
            score = i16(score - div16(g_zanAttackPerContinent[n][b2], kAttackShare));
        else
            score = i16(score + kFarPort);
        S(12);
        if (score < best) {
            best = score;
            s.set_goto(city.x(), city.y());
            lp = policy;
        }
    }
    S(13);
    if (best > (lp == kPolicyInvade ? kPortReachInvading : kPortReach)) return;
    const int16_t pr = lp == kPolicyInvade ? kPortPriorityInvading : kPortPriority;
    const int16_t gx = s.self().gotoX();
    const int16_t gy = s.self().gotoY();
    S(14);
    if (lp != kRoleSettle) call<AddAiObjective>(n, gx, gy, kRoleSettle, pr);
    S(15);
    if (lp != kPolicyDefend) call<AddAiObjective>(n, gx, gy, kRoleDefend, pr);
    S(16);
    if (lp != kPolicyAttack) call<AddAiObjective>(n, gx, gy, kRoleAttack, pr);
}

// Step 3: unloading at a shore of a body worth landing on. The key, or
// nothing when the transport sails on.
Order landing(const OrderState &s, const Survey &v) {
    constexpr SeaMarks S{};
    const int16_t n = s.nation;
    const UnitRecord u = s.self();
    const int16_t human = g_humanPlayer;
    for (int16_t d = kFirstNeighbour; d <= kLastNeighbour; ++d) {
        S(17);
        const int16_t wx = call<WrapMapX>(i16(s.x + g_dirDX[d]));
        const int16_t wy = i16(s.y + g_dirDY[d]);
        S(18);
        const int16_t m = call<GetTileUnitZan>(wx, wy);
        S(19);
        if (call<GetTerrainType>(wx, wy) == kOcean) continue;
        S(20);
        if (call<IsOnMap>(wx, wy) == 0) continue;
        if (m != game_rules::kNone && m != n) continue;
        S(21);
        if (m == n) {
            const int16_t there = call<FindUnitAtTile>(wx, wy);
            S(22);
            if (call<SumStackStat>(n, there, kStatMembers) > 1) continue;
        }
        // A worked square of the human's in peace is not landed on.
        S(23);
        if ((g_diplomacyStatus[n][human] & game_rules::kDiplomacyPeace) != 0) {
            S(24);
            if (call<GetTileOwner>(wx, wy) == human) {
                S(25);
                if ((call<GetTileImprovements>(wx, wy) & kSquareWorkedLow) != 0) continue;
            }
        }
        S(26);
        const int16_t b2 = call<GetBodyId>(wx, wy);
        const int16_t p2 = g_aiContinentPolicy[n][b2];
        const bool stay = (g_zanDefensePerContinent[n][b2] >= kHeldBody || p2 == kPolicyInvade) &&
                          (v.roles & role_bit(p2) & kLandingRoles) == 0;
        S(27);
        bool there = false;
        if (u.gotoX() != kNoGoto) {
            S(28);
            there = call<GetBodyId>(int16_t{u.gotoX()}, int16_t{u.gotoY()}) == b2;
        }
        S(29);
        if ((there || !stay) && wy >= kLandingFirstRow && wy <= kLandingLastRow &&
            g_bodyCitySiteCounts[b2] > kLandingSites) {
            S(30);
            if (int16_t{u.movesLeft()} > kMovesToSearch) {
                S(31);
                const int16_t dir = call<FindBestUnloadingDirection>(n, s.x, s.y);
                if (dir > 0) return dir;
            }
            S(32);
            if (p2 == kPolicyAttack)
                call<AddAiObjective>(n, s.x, s.y, kRoleSeaAttack, kSeaPriorityLanding);
            S(33);
            u.movesLeft() = 0;
            s.clear_goto();
            return kKeyUnload;
        }
        S(34);
        if ((g_gameTurn & kTurnBits) == 0) s.clear_goto();
        break;
    }
    // Short of moves on the way: the ocean halfway to the goto is worth
    // holding.
    S(35);
    if (int16_t{u.movesLeft()} < kMidwayMoves && u.gotoX() != kNoGoto) {
        const int16_t mx = i16((u.gotoX() + s.x) / 2);
        const int16_t my = i16((u.gotoY() + s.y) / 2);
        S(36);
        if (call<GetTerrainType>(mx, my) == kOcean)
            call<AddAiObjective>(n, mx, my, kRoleSeaAttack, kSeaPriorityMidway);
    }
    return std::nullopt;
}

// Step 4: a distant target when the unit has no goto: the nearest enemy
// city of the turn's sixteen, an own city far away on another body, or
// land of a body without own cities.
void choose_target(const OrderState &s, const Survey &v) {
    constexpr SeaMarks S{};
    const int16_t n = s.nation;
    const int16_t human = g_humanPlayer;
    S(37);
    if (!s.has_goto() && (v.roles & kSettlerRoles) != kOnlySettlers && s.type != kTypeGalley) {
        const int16_t t = i16(g_gameTurn & kTargetTurnBits);
        int16_t best = kNoDistance;
        for (int16_t j = 0; j < kTargetTries; ++j) {
            const int16_t c = i16(t + kTargetStride * j);
            S(38);
            const CityRecord city = g_cities[c];
            if (city.status() == game_rules::kFreeSlot) continue;
            const int16_t o = city.owner();
            if (o == n || o < 0 || o >= game_rules::kNations) continue;
            if ((g_diplomacyStatus[n][o] & kPeaceNotCancelled) == game_rules::kDiplomacyPeace)
                continue;
            if (g_zanRank[human] > kLowRankOnlyHuman && o != human) continue;
            S(39);
            const int16_t d = call<MapDistance>(s.x, int16_t{city.x()}, s.y, int16_t{city.y()});
            S(40);
            if (d < best) {
                best = d;
                s.set_goto(city.x(), city.y());
            }
        }
    }
    S(41);
    if (!s.has_goto() && s.type != kTypeGalley) {
        const int16_t own_body = s.terr != kOcean ? s.body : int16_t{-1};
        int16_t best = kNoDistance;
        for (int16_t c = 0; c < kCitySlots; ++c) {
            S(42);
            const CityRecord city = g_cities[c];
            if (city.status() == game_rules::kFreeSlot || city.owner() != n) continue;
            S(43);
            const int16_t d = call<MapDistance>(s.x, int16_t{city.x()}, s.y, int16_t{city.y()});
            if (d <= kFarCity) continue;
            S(44);
            const int16_t b2 = call<GetBodyId>(int16_t{city.x()}, int16_t{city.y()});
            if (b2 == own_body) continue;
            const int16_t p2 = g_aiContinentPolicy[n][b2];
            if (p2 == kPolicyInvade) continue;
            S(45);
            const int16_t worth = (v.roles & kOwnRoles & role_bit(p2)) != 0 ? d : i16(2 * d);
            if (worth < best) {
                best = worth;
                s.set_goto(city.x(), city.y());
            }
        }
    }
    S(46);
    if (s.has_goto()) return;
    for (int16_t i = kExploreFirst; i <= kExploreLast; ++i) {
        S(47);
        const int16_t r = call<RandomBelow>(kExploreDirections);
        S(48);
        const int16_t nx = call<WrapMapX>(i16(s.x + g_dirDX[r] * i));
        const int16_t ny = i16(s.y + g_dirDY[r] * i);
        S(49);
        if (ny < kExploreFirstRow || ny > kExploreLastRow) continue;
        if (call<GetTerrainType>(nx, ny) == kOcean) continue;
        S(50);
        if (g_zanCitiesPerContinent[n][call<GetBodyId>(nx, ny)] == 0) {
            s.set_goto(nx, ny);
            return;
        }
    }
}

// Transports (role 5) and fighting ships (role 3): the key, or nothing
// when the pillage, goto and direction steps follow.
Order sea_orders(const OrderState &s) {
    constexpr SeaMarks S{};
    const Survey v = survey_stack(s);
    if (s.role == kRoleTransport) {
        S(51);
        if (v.roles == kOnlySettlers || v.cargo < (s.dCity == 0 ? kCargoInPort : kCargoAtSea)) {
            return_to_port(s);
            return std::nullopt;
        }
        if (const Order o = landing(s, v)) return o;
    }
    S(52);
    if (!s.zoc || s.role == kRoleTransport) choose_target(s, v);
    return std::nullopt;
}

}  // namespace ai_orders::sea_cpp
