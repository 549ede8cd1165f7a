// The order of one computer unit: the barbarians go to their own routine;
// fighters and bombers go home or after the human's bombers; nuclear units
// are placed beside a target; diplomats go to foreign cities; settlers and
// other land units record and take good city sites; units in cities stay
// or fortify as the city's size asks; the settlers' and the sea units'
// decisions follow (their own files); then pillage, the goto, and the land
// unit's choice of direction.
#include "core/ai/seg016_1078_unit_orders.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"

using namespace gv;

namespace ai_orders::unit_cpp {

constexpr int kNuclearShare = 0x100 * 1;
constexpr int kDefenderShare = 0x100 * 2;
constexpr int kDirectionShare = 0x100 * 3;

// Unit types the orders treat apart.
constexpr int16_t kTypeLevy = 1;
constexpr int16_t kTypeFighter = 14;
constexpr int16_t kTypeBomber = 15;
constexpr int16_t kTypeNuclear = 25;
constexpr int16_t kTypeDiplomat = 26;
constexpr int16_t kTypeSubmarine = 22;

constexpr int16_t kNoDistance = 999;
constexpr int16_t kWorstScore = -999;
constexpr int16_t kCitySlots = game_rules::kCitySlots;
constexpr int16_t kUnitSlots = game_rules::kUnitSlots;

// City sites: the site layer lies 80 columns right of the map, its copy
// 50 rows below that; a good site is worth 8 and more, the best 15.
constexpr int16_t kSiteColumns = 80;
constexpr int16_t kGoodSite = 8;
constexpr int16_t kBestSite = 15;
constexpr int16_t kSiteGoalPriority = 2;

// Objectives a unit asks for: a defender for the city or the square.
constexpr int16_t kCityGuardPriority = 4;
constexpr int16_t kMoreDefendersPriority = 2;

// Pillage: near a human city, by slow units, on irrigated or mined land.
constexpr int16_t kPillageReach = 4;
constexpr int16_t kPillageSlowMoves = 2;
constexpr int16_t kSquareWorked = 0x06;

// Nuclear units: targets without the improvement that shields a city (bit 16
// of the improvements), above size 4, within 16 squares of an own city; a
// target worth 10 and a second nuclear unit in reserve.
constexpr uint32_t kCityShielded = 0x0001'0000;
constexpr int16_t kNuclearMinSize = 4;
constexpr int16_t kNuclearReach = 17;
constexpr int16_t kNuclearMinScore = 10;
constexpr int16_t kNuclearMinUnits = 2;
constexpr int16_t kThreatNoPeace =
    game_rules::kDiplomacyNuclearThreat | game_rules::kDiplomacyPeace;
constexpr int16_t kContactTurnNuclear = -2;
constexpr int16_t kScoreEnemyUnits = 1;
constexpr int16_t kScoreOwnUnits = -2;
constexpr int16_t kScoreOtherUnits = -99;

// City defenders.
constexpr uint32_t kCityPalace = 0x0000'0001;
constexpr int16_t kDefenderDivisor = 3;
constexpr int16_t kStatLowerDefenders = 4;
constexpr uint8_t kDefenderTurnBits = 7;
constexpr uint8_t kOrdersCleared = 0xF2;  // sentry, fortifying and fortified cleared

// Stack sums.
constexpr int16_t kStatCost = 0;
constexpr int16_t kStatDefence = 1;
constexpr int16_t kStatMembers = 2;
constexpr int16_t kStatAttack = 3;

// Direction choice.
constexpr int16_t kEmptyCityScore = 999;
constexpr int16_t kHutBonus = 20;
constexpr int16_t kOpenRegionBonus = 8;
constexpr int16_t kUnseenBonus = 2;
constexpr int16_t kOccupiedMalus = 2;
constexpr int16_t kWeakOdds = 6;
constexpr int16_t kAttackNeedsMoves = 3;
constexpr int16_t kWarMask = game_rules::kDiplomacyContact | game_rules::kDiplomacyPeace;
constexpr uint8_t kSeasoned = 0x28;  // fortified or veteran
constexpr int16_t kStrongGround = 3;
constexpr int16_t kBribeDrawPeace = 8;
constexpr int16_t kBribeDrawWar = 4;
constexpr int16_t kTurnAround = 5;
constexpr int16_t kDirections = 8;

UnitRecord unit_at(int16_t nation, int16_t unit) {
    return g_units[nation][unit];
}
UnitTypeRecord type_of(int16_t nation, int16_t unit) {
    return g_unitTypes[unit_at(nation, unit).type()];
}
bool city_used(int16_t c) {
    return g_cities[c].status() != game_rules::kFreeSlot;
}
bool is_nation(int16_t n) {
    return n >= 0 && n < game_rules::kNations;
}
int16_t abs16s(int16_t v) {
    return v < 0 ? i16(-v) : v;
}

// Step 2: a bomber without range goes home; a fighter without a goto goes
// home when it is short of moves, else after the nearest of the human's
// bombers it has seen, or to an own city near it. Nothing when it goes on.
Order air_unit(const OrderState &s) {
    constexpr Marks<FR_ChooseAiUnitOrder> S{};
    const UnitRecord u = s.self();
    S(2);
    if (s.type == kTypeBomber && i8(u.rangeOrWork()) < 1) return kKeyHome;
    S(3);
    if (s.type != kTypeFighter || u.gotoX() != kNoGoto) return std::nullopt;
    const int16_t moves = s.kind().moves();
    S(4);
    if (int16_t{u.movesLeft()} <= i16(div16(moves, 2) * 3)) return kKeyHome;
    const int16_t human = g_humanPlayer;
    int16_t nearest = kNoDistance;
    int16_t bomber = game_rules::kNone;
    int16_t last = kNoDistance;
    for (int16_t h = 0; h < kUnitSlots; ++h) {
        S(5);
        const UnitRecord b = unit_at(human, h);
        if (b.type() != kTypeBomber || (b.seenBy() & (1 << s.nation)) == 0) continue;
        S(6);
        last = call<MapDistance>(s.x, int16_t{b.x()}, s.y, int16_t{b.y()});
        S(7);
        if (last < nearest) {
            nearest = last;
            bomber = h;
        }
    }
    S(8);
    if (last <= 1 || bomber == game_rules::kNone) return std::nullopt;
    const UnitRecord b = unit_at(human, bomber);
    S(9);
    if (nearest < moves) {
        s.set_goto(b.x(), b.y());
        return std::nullopt;
    }
    int16_t best = kNoDistance;
    int16_t base = game_rules::kNoCity;
    for (int16_t c = 0; c < kCitySlots; ++c) {
        S(10);
        const CityRecord city = g_cities[c];
        if (!city_used(c) || city.owner() != s.nation) continue;
        S(11);
        if (call<MapDistance>(s.x, int16_t{city.x()}, s.y, int16_t{city.y()}) > moves) continue;
        S(12);
        const int16_t d =
            call<MapDistance>(int16_t{city.x()}, int16_t{b.x()}, int16_t{city.y()}, int16_t{b.y()});
        S(13);
        if (d < best) {
            best = d;
            base = c;
        }
    }
    S(14);
    if (base == game_rules::kNoCity) return kKeyDone;
    s.set_goto(g_cities[base].x(), g_cities[base].y());
    return std::nullopt;
}

// Step 4: a nuclear unit is placed beside the best target and pointed at
// it, or waits. Squares beside a city at the map's edge are taken across
// the wrapping columns, and rows off the map count as empty and receive no
// unit (the game read and wrote the neighbouring layers there).
int16_t nuclear_unit(const OrderState &s) {
    constexpr Marks<FR_ChooseAiUnitOrder, kNuclearShare> S{};
    const int16_t n = s.nation;
    int16_t best = -1;
    int16_t target = game_rules::kNoCity;
    for (int16_t k = 0; k < kCitySlots; ++k) {
        S(1);
        const CityRecord city = g_cities[k];
        if (!city_used(k) || (city.improvements() & kCityShielded) != 0) continue;
        const int16_t o = city.owner();
        const int16_t size = city.size();
        if (!is_nation(o)) continue;
        S(2);
        const int16_t word = g_diplomacyStatus[n][o];
        const bool weaker = i16(g_zanMilitaryPower[n] * 3) < i16(g_zanMilitaryPower[o] * 2);
        const bool grieved = (word & game_rules::kDiplomacyGrievance) != 0;
        const bool unarmed = g_activeUnits[o][kTypeNuclear] == 0 &&
                             g_zanMilitaryPower[n] < i16(g_zanMilitaryPower[o] * 2);
        if (!(weaker || grieved || unarmed)) continue;
        S(3);
        if ((word & kThreatNoPeace) != game_rules::kDiplomacyNuclearThreat ||
            size <= kNuclearMinSize)
            continue;
        int16_t score = 0;
        for (int16_t d = 0; d <= kLastNeighbour; ++d) {
            S(4);
            const int16_t sy = i16(city.y() + g_dirDY[d]);
            if (!on_map(0, sy)) continue;
            const int16_t sx = call<WrapMapX>(i16(city.x() + g_dirDX[d]));
            S(5);
            const int16_t m = call<GetTileUnitZan>(sx, sy);
            S(6);
            if (m == game_rules::kNone) continue;
            if ((g_diplomacyStatus[n][m] & kThreatNoPeace) == game_rules::kDiplomacyNuclearThreat)
                score = i16(score + kScoreEnemyUnits);
            else if (m == n)
                score = i16(score + kScoreOwnUnits);
            else
                score = i16(score + kScoreOtherUnits);
        }
        S(7);
        score = i16(score + div16(size, 2));
        S(8);
        if (score <= best) continue;
        for (int16_t c = 0; c < kCitySlots; ++c) {
            S(9);
            const CityRecord own = g_cities[c];
            if (!city_used(c) || own.owner() != n) continue;
            S(10);
            if (call<MapDistance>(int16_t{own.x()}, int16_t{city.x()}, int16_t{own.y()},
                                  int16_t{city.y()}) < kNuclearReach) {
                best = score;
                target = k;
                break;
            }
        }
    }
    S(11);
    if (best < kNuclearMinScore || g_activeUnits[n][kTypeNuclear] < kNuclearMinUnits)
        return kKeyDone;
    const CityRecord t = g_cities[target];
    S(12);
    s.set_goto(t.x(), t.y());
    for (int16_t l = kFirstNeighbour; l <= kLastNeighbour; ++l) {
        S(13);
        const int16_t ny = i16(t.y() + g_dirDY[l]);
        if (!on_map(0, ny)) continue;
        const int16_t nx = call<WrapMapX>(i16(t.x() + g_dirDX[l]));
        S(14);
        if (call<GetTileUnitZan>(nx, ny) != game_rules::kNone) continue;
        S(15);
        call<RemoveUnitFromTile>(n, s.unit, s.x, s.y);
        S(16);
        s.self().x() = u8(nx);
        s.self().y() = u8(ny);
        S(17);
        call<AddUnitToTile>(n, s.unit, nx, ny);
        S(18);
        if (t.owner() == g_humanPlayer) g_zanContactTurn[n] = kContactTurnNuclear;
        return i16(((l - 1) ^ 4) + 1);
    }
    S(19);
    return kKeyDone;
}

// Step 8 for a defender in a city: it fortifies while the city needs it;
// nothing when it may leave (its orders cleared on some turns).
Order city_defender(const OrderState &s) {
    constexpr Marks<FR_ChooseAiUnitOrder, kDefenderShare> S{};
    const int16_t n = s.nation;
    const UnitRecord u = s.self();
    S(1);
    if (u.nextInStack() == kNoLink) return kKeyFortify;
    // The best other defender: this unit rated as a diplomat for the search.
    S(2);
    u.type() = u8(kTypeDiplomat);
    const int16_t other = call<FindBestDefenderOnSquare>(n, s.unit);
    u.type() = u8(s.type);
    S(3);
    if (other != game_rules::kNone && type_of(n, other).defence() < s.kind().defence())
        return kKeyFortify;
    S(4);
    const bool adj = call<CheckAdjacentForeignUnits>(n, s.x, s.y) != 0;
    S(5);
    const int16_t count = call<CountStackUnitsWithRole>(n, s.unit, kRoleDefend);
    S(6);
    const bool palace =
        s.c0 != game_rules::kNoCity && (g_cities[s.c0].improvements() & kCityPalace) != 0;
    const int16_t divisor = i16(kDefenderDivisor + (adj ? 0 : 1) +
                                (palace       ? -1
                                 : s.pol == 0 ? 1
                                              : 0));
    const int16_t need = i16(cx_idiv16(s.c0_size(), divisor, 0) + 1);
    S(7);
    if (count < need) call<AddAiObjective>(n, s.x, s.y, kRoleDefend, kMoreDefendersPriority);
    S(8);
    if (count <= need) return kKeyFortify;
    // Would this unit, fortified, be the square's best defender while fewer
    // than needed rank below it?
    const uint8_t flags = u.flags();
    S(9);
    u.flags() = u8(flags | kFortified);
    S(10);
    if (call<FindBestDefenderOnSquare>(n, s.unit) == s.unit) {
        S(11);
        if (call<SumStackStat>(n, s.unit, kStatLowerDefenders) < need) {
            u.flags() = flags;
            return kKeyFortify;
        }
    }
    S(12);
    u.flags() = flags;
    S(13);
    if (((g_gameTurn + s.unit) & kDefenderTurnBits) == 0)
        u.flags() = u8(u.flags() & kOrdersCleared);
    return std::nullopt;
}

// The unit of a stack to weigh as the square's holder: past the diplomats
// at its top to the first unit that is not one (the top when all are).
int16_t holder_past_diplomats(int16_t nation, int16_t top) {
    constexpr Marks<FR_ChooseAiUnitOrder, kDirectionShare> S{};
    S(1);
    if (unit_at(nation, top).type() != kTypeDiplomat) return top;
    int16_t m = unit_at(nation, top).nextInStack();
    // A broken ring of links ends the walk after as many steps as there are slots.
    for (int16_t steps = 0; m != kNoLink && m != top && m < kUnitSlots && steps < kUnitSlots;
         ++steps) {
        S(2);
        if (unit_at(nation, m).type() != kTypeDiplomat) return m;
        m = unit_at(nation, m).nextInStack();
    }
    return top;
}

// Step 13: the direction a land, sea or air unit takes (0: none), scored
// over the eight neighbours.
int16_t choose_direction(const OrderState &s) {
    constexpr Marks<FR_ChooseAiUnitOrder, kDirectionShare> S{};
    const int16_t n = s.nation;
    const UnitRecord u = s.self();
    const UnitTypeRecord kind = s.kind();
    const int16_t domain = kind.domain();
    const int16_t human = g_humanPlayer;
    S(3);
    const bool adj = call<CheckAdjacentForeignUnits>(n, s.x, s.y) != 0;
    if (adj) u.lastDirection() = kNoLink;
    S(4);
    const int16_t effR = s.pol == kPolicyAttack && s.type == kTypeLevy ? kRoleAttack : s.role;
    int16_t best = kWorstScore;
    int16_t bdir = 0;
    bool best_attacks = false;
    for (int16_t d = kFirstNeighbour; d <= kLastNeighbour; ++d) {
        S(5);
        const int16_t nx = call<WrapMapX>(i16(s.x + g_dirDX[d]));
        const int16_t ny = i16(s.y + g_dirDY[d]);
        S(6);
        if (call<IsOnMap>(nx, ny) == 0) continue;
        S(7);
        const int16_t own = call<GetTileOwner>(nx, ny);
        S(8);
        const int16_t tt = call<GetTerrainType>(nx, ny);
        S(9);
        if (tt == kOcean && domain == kLand) continue;
        S(10);
        int16_t top = call<FindUnitAtTile>(nx, ny);
        S(11);
        if (top != game_rules::kNone) top = holder_past_diplomats(g_foundUnitZan, top);
        S(12);
        if (s.zoc && domain == kLand && top == game_rules::kNone &&
            call<IsSquareInForeignZOC>(n, nx, ny) != 0 && s.type < kTypeDiplomat &&
            s.terr != kOcean)
            continue;
        S(13);
        if (s.terr == kOcean && domain == kLand && top != game_rules::kNone && own != n) continue;
        S(14);
        if (!(domain != kSea || tt == kOcean ||
              (top != game_rules::kNone && own != n && s.type != kTypeSubmarine &&
               s.terr == kOcean)))
            continue;
        S(15);
        if (own == n && top != game_rules::kNone && call<SumStackStat>(n, top, kStatMembers) > 1)
            continue;
        const TerrainTypeRecord ground = g_terrainTypes[tt];
        int16_t score = 0;
        S(16);
        if (effR == kRoleSettle) {
            S(17);
            if (s.terr == kOcean && call<CheckAdjacentForeignUnits>(n, nx, ny) != 0) continue;
            score = 0;
        } else {
            S(18);
            if (u.rangeOrWork() == 0 && s.terr != kOcean) {
                S(19);
                const int16_t r = call<RandomBelow>(3);
                score = effR == kRoleAttack ? i16(r - 2 * ground.moveCost())
                                            : i16(r - ground.defenceFactor());
            } else {
                S(20);
                score = call<RandomBelow>(5);
                S(21);
                if (own != n || top == game_rules::kNone) {
                    score = i16(score + 4 * ground.defenceFactor());
                } else if (effR == kRoleAttack) {
                    const int16_t defence = call<SumStackStat>(n, top, kStatDefence);
                    S(22);
                    const int16_t members = call<SumStackStat>(n, top, kStatMembers);
                    score = i16(score + cx_idiv16(i16(4 * defence), i16(members + 1), 0));
                } else if (effR == kRoleDefend) {
                    const int16_t attack = call<SumStackStat>(n, top, kStatAttack);
                    S(23);
                    const int16_t defence = call<SumStackStat>(n, top, kStatDefence);
                    score = i16(score + cx_idiv16(i16(2 * attack), i16(defence + 1), 0));
                }
            }
            S(24);
            if (domain == kAir) score = call<RandomBelow>(3);
        }
        S(25);
        if (u.lastDirection() != kNoLink) {
            int16_t t = abs16s(i16(u.lastDirection() - d));
            if (t >= kTurnAround) t = i16(kDirections - t);
            score = i16(score - 2 * t * t);
        }
        bool attack = false;
        S(26);
        if (top == game_rules::kNone) {
            S(27);
            if (own != n && (call<GetTileImprovements>(nx, ny) & kSquareCity) != 0)
                score = kEmptyCityScore;
            S(28);
            if (call<HasHut>(tt, nx, ny) != 0) score = i16(score + kHutBonus);
        } else if (own == n) {
            score = i16(score - kind.defence());
        } else {
            if (effR == kRoleSettle) continue;
            const int16_t p = own;
            S(29);
            if ((g_diplomacyStatus[n][p] & game_rules::kDiplomacyPeace) != 0) {
                S(30);
                if (effR == kRoleAttack && s.pol == kPolicyAttack && domain == kLand &&
                    (unit_at(p, top).flags() & kFortified) != 0 &&
                    (g_diplomacyStatus[n][human] & kWarMask) == game_rules::kDiplomacyContact &&
                    (g_diplomacyStatus[p][human] & kWarMask) != game_rules::kDiplomacyContact &&
                    g_zanCitiesPerContinent[human][s.body] != 0 &&
                    call<SumStackStat>(p, top, kStatMembers) < 2) {
                    S(31);
                    const int16_t r = call<RandomBelow>(kBribeDrawPeace);
                    S(32);
                    if ((r == 0 || s.c0_owner() == human) &&
                        (call<GetTileImprovements>(nx, ny) & kSquareCity) == 0) {
                        S(33);
                        call<DiplomatBribeUnit>(p, top, n);
                    }
                }
                continue;
            }
            S(34);
            const int16_t bd = call<FindBestDefenderInStack>(p, top);
            S(35);
            if (type_of(p, bd).role() == kRoleAttack && s.type != kTypeFighter &&
                (call<GetTileImprovements>(nx, ny) & kSquareCity) == 0)
                continue;
            S(36);
            const int16_t odds = call<ResolveCombat>(n, s.unit, p, bd, int16_t{0});
            S(37);
            const int16_t worth = call<SumStackStat>(p, bd, kStatCost);
            S(38);
            int16_t v = cx_idiv16(i16((worth + 1) * odds), kind.cost(), 0);
            S(39);
            const bool city = (call<GetTileImprovements>(nx, ny) & kSquareCity) != 0;
            if (city) v = i16(v * 3);
            if (effR == kRoleAttack) {
                if (s.pol == kPolicyAttack) v = i16(v * 3);
                S(40);
                if (2 * kind.attack() < call<SumStackStat>(n, s.unit, kStatAttack)) v = i16(v * 2);
            }
            S(41);
            if (v < kWeakOdds) {
                score = i16(score + kWorstScore);
                S(42);
                if (effR == kRoleAttack && s.pol == kPolicyAttack && domain == kLand &&
                    (unit_at(p, bd).flags() & kSeasoned) != 0 &&
                    ground.defenceFactor() > kStrongGround &&
                    call<SumStackStat>(p, bd, kStatMembers) < 2) {
                    S(43);
                    const int16_t r = call<RandomBelow>(kBribeDrawWar);
                    S(44);
                    if (r == 0 && (call<GetTileImprovements>(nx, ny) & kSquareCity) == 0) {
                        S(45);
                        call<DiplomatBribeUnit>(p, bd, n);
                    }
                }
            } else {
                score = i16(score + 4 * v);
            }
            attack = true;
        }
        // Look four squares ahead: open land, unexplored squares, crowds,
        // and for settlers the food around.
        S(46);
        if (!adj) {
            const int16_t fx = i16(s.x + 4 * g_dirDX[d]);
            const int16_t fy = i16(s.y + 4 * g_dirDY[d]);
            S(47);
            if (region_presence(div16(fx, kRegionSide), div16(fy, kRegionSide)) == 0 &&
                call<GetTerrainType>(fx, fy) != kOcean && call<IsOnMap>(fx, fy) != 0)
                score = i16(score + kOpenRegionBonus);
            for (int16_t k = kFirstNeighbour; k <= kLastNeighbour; ++k) {
                S(48);
                const int16_t wx = call<WrapMapX>(i16(fx + g_dirDX[k]));
                const int16_t wy = i16(fy + g_dirDY[k]);
                S(49);
                if (call<IsOnMap>(wx, wy) == 0) continue;
                S(50);
                if ((g_tileVisibility[wx][wy] & (1 << n)) == 0 &&
                    (call<GetTerrainType>(wx, wy) != kOcean || domain == kSea))
                    score = i16(score + kUnseenBonus);
                S(51);
                if (call<FindUnitAtTile>(wx, wy) != game_rules::kNone)
                    score = i16(score - kOccupiedMalus);
                S(52);
                if (effR == kRoleSettle)
                    score = i16(score + g_terrainTypes[call<GetTerrainType>(wx, wy)].food());
            }
        }
        S(53);
        if (attack && int16_t{u.movesLeft()} <= 2) {
            const int16_t defence = call<SumStackStat>(n, s.unit, kStatDefence);
            S(54);
            const int16_t attack_sum = call<SumStackStat>(n, s.unit, kStatAttack);
            S(55);
            const int16_t divisor = call<ClampInt>(attack_sum, int16_t{1}, int16_t{99});
            score = cx_idiv16(i16(score * defence), divisor, 0);
        }
        S(56);
        if (score > best) {
            best = score;
            bdir = d;
            best_attacks = attack;
        }
    }
    S(57);
    if (best_attacks && int16_t{u.movesLeft()} < kAttackNeedsMoves) bdir = 0;
    S(58);
    u.lastDirection() = u8(bdir);
    return bdir;
}

// The order of a unit of a nation other than the barbarians, inside
// ChooseAiUnitOrder's frame.
int16_t choose(int16_t nation, int16_t unit) {
    constexpr Marks<FR_ChooseAiUnitOrder> S{};
    OrderState s{};
    s.nation = nation;
    s.unit = unit;
    const UnitRecord u = g_units[nation][unit];
    s.x = u.x();
    s.y = u.y();
    s.type = u.type();
    if (const Order o = air_unit(s)) return *o;

    // The values every branch shares.
    S(15);
    s.zoc = call<IsSquareInForeignZOC>(nation, s.x, s.y) != 0;
    S(16);
    s.c0 = call<FindNearestCity>(s.x, s.y);
    s.dCity = g_nearestDistance;
    // The unit itself is hidden from the search for its nearest fellow.
    S(17);
    u.type() = game_rules::kFreeSlot;
    S(18);
    call<FindNearestUnitOfZan>(nation, unit, s.x, s.y);
    S(19);
    u.type() = u8(s.type);
    s.dUnit = g_nearestDistance;
    S(20);
    s.terr = call<GetTerrainType>(s.x, s.y);
    s.role = s.kind().role();
    S(21);
    s.body = call<GetBodyId>(s.x, s.y);
    s.pol = g_aiContinentPolicy[nation][s.body];
    const int16_t R = s.role;

    S(22);
    if (s.type == kTypeNuclear) return nuclear_unit(s);

    // A diplomat goes to the nearest city when it is foreign, and is
    // disbanded when it is an own one; with no city at all it waits.
    S(23);
    if (s.type == kTypeDiplomat) {
        if (s.has_goto()) return kKeyNone;
        S(24);
        if (s.c0 == game_rules::kNoCity) return kKeyDone;
        S(25);
        if (s.c0_owner() != nation) {
            s.set_goto(g_cities[s.c0].x(), g_cities[s.c0].y());
            return kKeyNone;
        }
        S(26);
        call<DeleteUnit>(nation, unit);
        return kKeyDone;
    }

    // City sites: a settler founds on a good site or steps toward a better
    // one; other land roles record the site as a goal for settlers.
    bool near_human_step = true;
    S(27);
    if (R == kRoleSettle)
        call<RemoveAiStrategicGoalsNear>(nation, kRoleSettle, s.x, s.y, int16_t{0});
    S(28);
    const int16_t site_value = call<GetScreenBufferPixel>(i16(s.x + kSiteColumns), s.y);
    S(29);
    if (site_value != 0 && R <= kRoleDefend) {
        int16_t best = site_value;
        int16_t bdir = 0;
        for (int16_t k = kFirstNeighbour; k <= kLastNeighbour; ++k) {
            S(30);
            const int16_t wx = call<WrapMapX>(i16(s.x + g_dirDX[k]));
            const int16_t wy = i16(s.y + g_dirDY[k]);
            // A row off the map has no site and no hut (the game read the
            // layers below the map there).
            if (!on_map(wx, wy)) continue;
            S(31);
            const int16_t v = call<GetScreenBufferPixel>(i16(wx + kSiteColumns), wy);
            S(32);
            const int16_t terrain = call<GetTerrainType>(wx, wy);
            S(33);
            if (call<HasHut>(terrain, wx, wy) != 0 && R != kRoleSettle) return k;
            S(34);
            if (v > best) {
                best = v;
                bdir = k;
            }
        }
        S(35);
        bool good = true;
        if (g_gameTurn == 0 && g_playOnEarth != 0) {
            best = kBestSite;
            bdir = 0;
        } else if (best < kGoodSite) {
            good = false;
        }
        S(36);
        if (good && best >= i16(kBestSite - s.dCity) && !s.zoc) {
            if (R != kRoleSettle) {
                S(37);
                call<AddAiStrategicGoal>(nation, s.x, s.y, kRoleSettle, kSiteGoalPriority);
                near_human_step = false;
            } else {
                return bdir != 0 ? bdir : kKeyCity;
            }
        }
    }
    if (near_human_step && R == kRoleSettle) {
        if (const Order o = settler_cpp::settler_near_human(s)) return *o;
    }

    // Units in a city.
    bool sea_step = true;
    S(38);
    if ((call<GetTileImprovements>(s.x, s.y) & kSquareCity) != 0) {
        if (R != kRoleDefend) {
            S(39);
            if (s.dUnit > 0 && R != kRoleSettle) {
                S(40);
                call<AddAiObjective>(nation, s.x, s.y, kRoleDefend, kCityGuardPriority);
                return kKeyDone;
            }
        } else {
            if (const Order o = city_defender(s)) return *o;
            sea_step = false;
        }
    }

    S(41);
    if (sea_step && (R == kRoleTransport || R == kRoleSeaAttack)) {
        if (const Order o = sea_cpp::sea_orders(s)) return *o;
    }

    // Pillage beside a human city at war.
    S(42);
    if (s.dCity < kPillageReach && s.kind().moves() < kPillageSlowMoves &&
        s.c0_owner() == g_humanPlayer &&
        (g_diplomacyStatus[g_humanPlayer][nation] & game_rules::kDiplomacyPeace) == 0) {
        S(43);
        if ((call<GetTileImprovements>(s.x, s.y) & kSquareWorked) != 0 && s.c0_owner() != nation)
            return kKeyPillage;
    }

    S(44);
    if (R == kRoleSettle) {
        if (s.terr == kOcean) return kKeyNone;
        if (const Order o = settler_cpp::settler_work(s)) return *o;
    }

    // The goto, unless a sea unit next to a foreign unit looks around first.
    S(45);
    if (s.has_goto()) {
        S(46);
        if (R != kRoleSeaAttack || call<IsAdjacentToForeignUnit>(nation, s.x, s.y) == 0)
            return kKeyNone;
    }

    S(47);
    if (R == kRoleDefend && s.terr != kOcean) {
        if ((s.dUnit > 1 && s.dCity < 4 && s.c0_owner() == nation) || (s.dUnit != 0 && s.zoc))
            return kKeyFortify;
    }
    S(48);
    if (R == kRoleSettle) {
        if (const Order o = settler_cpp::settler_join_or_return(s)) return *o;
    }
    return choose_direction(s);
}

}  // namespace ai_orders::unit_cpp

// 1078:1480 ChooseAiUnitOrder: the key a computer unit gives the unit loop.
int16_t ChooseAiUnitOrder(uint32_t site, int16_t nation, int16_t unit) {
    auto [f, S] = open_frame<FR_ChooseAiUnitOrder>(site);
    S(1);
    if (nation == game_rules::kBarbarians) return ax(call<BarbarianUnitAI>(nation, unit));
    return ax(ai_orders::unit_cpp::choose(nation, unit));
}
