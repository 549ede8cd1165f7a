// The barbarians' unit orders: their ships head for the city whose plunder
// pays most for its distance and land their troops near cities (the human is
// told when he sees the beach); their land units attack the cities and units
// next to them, lean toward the nearest city of a human-controlled nation,
// and are disbanded when they stray far from cities or reach the polar rows.
#include "core/ai/ai_plans.h"
#include "core/gen/seg/ai/seg016_1078.h"
#include "core/gen/seg/cities/seg008_1038.h"
#include "core/gen/seg/map/seg035_1110.h"
#include "core/gen/seg/shell/seg058_11C8.h"
#include "core/gen/seg/shell/seg069_1220.h"
#include "core/gen/seg/units/seg038_1128.h"
#include "core/gen/seg/units/seg057_11C0.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg016_1078_barbarians_cpp {

// The keys a barbarian unit gives the unit loop.
constexpr int16_t kFollowGoto = 0;
constexpr int16_t kKeyDone = ' ';
constexpr int16_t kKeyFortify = 'f';
constexpr int16_t kKeyUnload = 'u';

// Rows a barbarian unit is disbanded in, and the rows a ship lands on.
constexpr int16_t kTopRows = 2;
constexpr int16_t kBottomRows = 48;
constexpr int16_t kFirstLandingRow = 2;
constexpr int16_t kLastLandingRow = 47;

// Ships: they land within 8 squares of a city; the plunder weighing.
constexpr int16_t kLandingReach = 8;
constexpr int16_t kPlunderBase = 50;
constexpr int16_t kPictureLanding = 3;
constexpr uint16_t kTxtLanding = 0x14AA;
constexpr uint16_t kTxtLandingEnd = 0x14CE;
constexpr int16_t kLandingTextX = 100;
constexpr int16_t kLandingTextY = 32;

// Land units: checked for straying on one turn in four, 8 squares from a
// city at most; the human-controlled city they lean toward must be worth it.
constexpr int16_t kStrayTurnBits = 3;
constexpr int16_t kStrayReach = 8;
constexpr int16_t kNoBearing = -2;
constexpr int16_t kWorthyCities = 2;
constexpr int16_t kWorthyGold = 100;
// Leaders (the diplomat type) keep with an escort, join a unit within 4
// squares, and wander within a few squares of a city.
constexpr int16_t kTypeLeader = 26;
constexpr int16_t kLeaderSeaReach = 2;
constexpr int16_t kLeaderJoinReach = 4;
constexpr int16_t kLeaderTurnBits = 7;
constexpr int16_t kLeaderReachBase = 4;

// The direction choice.
constexpr int16_t kNoScore = -999;
constexpr int16_t kLeaderDraw = 4;
constexpr int16_t kLeaderWithBarbarians = 99;
constexpr int16_t kLeaderWithOthers = -99;
constexpr int16_t kLeaderCityDistanceWeight = 4;
constexpr int16_t kUnitDraw = 6;
constexpr int16_t kOwnedSquare = 4;
constexpr int16_t kWorkedSquare = 6;
constexpr int16_t kSquareWorked = 0x02 | 0x04;  // irrigation or a mine
constexpr int16_t kShipBesideBarbarians = 20;
constexpr int16_t kForeignUnit = 99;
constexpr int16_t kLastDirectionBonus = 6;
constexpr int16_t kBearingBonus = 2;
constexpr int16_t kStayInCityBelow = 99;

constexpr int16_t kFirstNeighbour = 1;
constexpr int16_t kLastNeighbour = 8;
constexpr int16_t kLand = 0;
constexpr int16_t kSea = 2;

// The disbanding every branch ends with.
int16_t disband(int16_t unit) {
    call<DeleteUnit>(ai_plans::kBarbarians, unit);
    return ax(kKeyDone);
}

// The ship's turn: a loaded ship lands its troops on a free beach near a
// city, attacks a neighbouring unit of the nations, or heads for the best
// plunder; an empty one, or one with nothing to plunder, is disbanded.
int16_t ship_order(const UnitRecord &ship, int16_t unit) {
    constexpr Marks<FR_BarbarianUnitAI, 0x100> S{};
    const int16_t x = ship.x();
    const int16_t y = ship.y();
    S(1);
    if (ship.nextInStack() == ai_plans::kNoLink) return disband(unit);
    S(2);
    const int16_t c0 = call<FindNearestCity>(x, y);
    const int16_t d_city = g_nearestDistance;

    for (int16_t d = kFirstNeighbour; d <= kLastNeighbour; ++d) {
        S(3);
        const int16_t nx = call<WrapMapX>(i16(x + g_dirDX[d]));
        const int16_t ny = i16(y + g_dirDY[d]);
        S(4);
        const bool landing = d_city <= kLandingReach &&
                             call<GetTerrainType>(nx, ny) != ai_plans::kOcean &&
                             (call<GetTileImprovements>(nx, ny) & ai_plans::kSquareCity) == 0 &&
                             call<GetTileUnitZan>(nx, ny) == ai_plans::kNone &&
                             ny >= kFirstLandingRow && ny <= kLastLandingRow;
        if (landing) {
            const int16_t human = g_humanPlayer;
            const uint8_t human_bit = u8(1 << human);
            S(5);
            // c0 exists here: a landing needs a city within reach.
            if ((g_tileVisibility[nx][ny] & human_bit) != 0 && g_cities[c0].owner() == human &&
                call<GetBodyId>(int16_t{g_cities[c0].x()}, int16_t{g_cities[c0].y()}) ==
                    call<GetBodyId>(nx, ny)) {
                S(6);
                ship.seenBy() = u8(ship.seenBy() | human_bit);
                S(7);
                call<EnsureSquareInMapView>(human, nx, ny);
                S(8);
                g_messagePicture = kPictureLanding;
                S(9);
                call<rt_strcpy>(g_messageText.addr, ds(kTxtLanding));
                S(10);
                const int16_t near = call<FindNearestCity>(nx, ny);
                S(11);
                call<AppendCityName>(near);
                S(12);
                call<rt_strcat>(g_messageText.addr, ds(kTxtLandingEnd));
                S(13);
                call<ShowTextDialog>(g_messageText.addr, kLandingTextX, kLandingTextY);
            }
            S(14);
            ship.seenBy() = u8(ship.seenBy() | g_tileVisibility[nx][ny]);
            S(15);
            ship.movesLeft() = 0;
            return ax(kKeyUnload);
        }
        S(16);
        if (call<GetTileUnitZan>(nx, ny) > ai_plans::kBarbarians) return ax(d);
    }

    S(17);
    if (ship.gotoX() == ai_plans::kNoGoto) {
        int16_t best = 0;
        int16_t target = ai_plans::kNone;
        for (int16_t k = 0; k < ai_plans::kCitySlots; ++k) {
            const CityRecord city = g_cities[k];
            S(18);
            if (city.status() == ai_plans::kFreeSlot) continue;
            S(19);
            const int16_t plunder = call<GetCityPlunderGold>(k);
            S(20);
            const int16_t dist = call<MapDistance>(x, int16_t{city.x()}, y, int16_t{city.y()});
            S(21);
            const int16_t v = div16(i16(plunder + kPlunderBase), i16(dist + 1));
            if (v > best) {
                best = v;
                target = k;
            }
        }
        S(22);
        if (best == 0) return disband(unit);
        S(23);
        ship.gotoX() = g_cities[target].x();
        ship.gotoY() = g_cities[target].y();
    }
    S(24);
    return ax(kFollowGoto);
}

// The direction a land unit (or a ship whose leader stays aboard) takes:
// cities of the nations next to it at once, else the best square for a
// draw, ownership, work, units there and the bearing toward a city.
int16_t choose_direction(const UnitRecord &unit, bool zoc, int16_t sx, int16_t sy) {
    constexpr Marks<FR_BarbarianUnitAI, 0x300> S{};
    const int16_t x = unit.x();
    const int16_t y = unit.y();
    const int16_t type = unit.type();
    const int16_t domain = g_unitTypes[type].domain();
    const int16_t last = unit.lastDirection();
    S(1);
    const bool on_ocean = call<GetTerrainType>(x, y) == ai_plans::kOcean;
    int16_t best = kNoScore;
    int16_t bdir = 0;

    for (int16_t d = kFirstNeighbour; d <= kLastNeighbour; ++d) {
        S(2);
        const int16_t nx = call<WrapMapX>(i16(x + g_dirDX[d]));
        const int16_t ny = i16(y + g_dirDY[d]);
        S(3);
        const int16_t tt = call<GetTerrainType>(nx, ny);
        if ((tt != ai_plans::kOcean) == (domain == kSea)) continue;
        S(4);
        if (call<IsOnMap>(nx, ny) == 0) continue;
        S(5);
        const int16_t fu = call<FindUnitAtTile>(nx, ny);
        const int16_t fu_nation = g_foundUnitZan;
        int16_t score = 0;
        if (type == kTypeLeader) {
            S(6);
            score = fu == ai_plans::kNone                ? int16_t{0}
                    : fu_nation == ai_plans::kBarbarians ? kLeaderWithBarbarians
                                                         : kLeaderWithOthers;
            S(7);
            call<FindNearestCity>(nx, ny);
            const int16_t city_distance = g_nearestDistance;
            S(8);
            score = i16(score + call<RandomBelow>(kLeaderDraw) +
                        kLeaderCityDistanceWeight * city_distance + g_terrainTypes[tt].moveCost());
        } else {
            S(9);
            if ((call<GetTileImprovements>(nx, ny) & ai_plans::kSquareCity) != 0 &&
                call<GetTileOwner>(nx, ny) != ai_plans::kBarbarians) {
                // A city of the nations next to it: attacked at once, but
                // not from a ship.
                if (on_ocean) continue;
                return ax(d);
            }
            S(10);
            int16_t base = call<GetTileOwner>(nx, ny) != ai_plans::kBarbarians ? kOwnedSquare : 0;
            S(11);
            if ((call<GetTileImprovements>(nx, ny) & kSquareWorked) != 0)
                base = i16(base + kWorkedSquare);
            S(12);
            score = i16(base + call<RandomBelow>(kUnitDraw));
            S(13);
            if (fu != ai_plans::kNone) {
                if (fu_nation == ai_plans::kBarbarians) {
                    if (!on_ocean) continue;
                    score = i16(score - kShipBesideBarbarians);
                } else {
                    if (on_ocean) continue;
                    if (g_units[fu_nation][fu].type() != kTypeLeader)
                        score = i16(score + kForeignUnit);
                }
            }
            S(14);
            if (zoc && fu == ai_plans::kNone && domain == kLand &&
                call<IsSquareInForeignZOC>(ai_plans::kBarbarians, nx, ny) != 0)
                continue;
            S(15);
            if (d == last) score = i16(score + kLastDirectionBonus);
            if (g_dirDX[d] == sx) score = i16(score + kBearingBonus);
            if (g_dirDY[d] == sy) score = i16(score + kBearingBonus);
        }
        S(16);
        if (score > best) {
            best = score;
            bdir = d;
        }
    }

    S(17);
    if ((call<GetTileImprovements>(x, y) & ai_plans::kSquareCity) != 0 &&
        unit.nextInStack() == ai_plans::kNoLink && best < kStayInCityBelow)
        return ax(kKeyDone);
    S(18);
    unit.lastDirection() = u8(bdir);
    return ax(bdir);
}

}  // namespace seg016_1078_barbarians_cpp

// 1078:4F0F BarbarianUnitAI: the order of one barbarian unit (the nation is
// always the barbarians'), as a key of the unit loop.
int16_t BarbarianUnitAI(uint32_t site, int16_t nation, int16_t unit) {
    auto [f, S] = open_frame<FR_BarbarianUnitAI>(site);
    using namespace seg016_1078_barbarians_cpp;
    const UnitRecord u = g_units[nation][unit];
    const int16_t x = u.x();
    const int16_t y = u.y();
    const int16_t type = u.type();

    S(1);
    if (y < kTopRows || y >= kBottomRows) return disband(unit);
    S(2);
    const bool zoc = call<IsSquareInForeignZOC>(ai_plans::kBarbarians, x, y) != 0;
    const int16_t role = g_unitTypes[type].role();
    S(3);
    if (role == ai_plans::kRoleTransport) return ship_order(u, unit);

    S(4);
    const int16_t c0 = call<FindNearestCity>(x, y);
    const int16_t d_city = g_nearestDistance;
    S(5);
    if (d_city == 0 && (u.nextInStack() == ai_plans::kNoLink || role == ai_plans::kRoleDefend))
        return ax(kKeyFortify);

    // Straying: with no city at all the distance is 999 and no city is read.
    S(6);
    if ((i16(unit + g_gameTurn) & kStrayTurnBits) == 0) {
        S(7);
        if (d_city > kStrayReach ||
            call<GetBodyId>(int16_t{g_cities[c0].x()}, int16_t{g_cities[c0].y()}) !=
                call<GetBodyId>(x, y))
            return disband(unit);
    }

    // The bearing toward the nearest city of a human-controlled nation.
    int16_t sx = kNoBearing;
    int16_t sy = kNoBearing;
    if (c0 != ai_plans::kNone) {
        const CityRecord city = g_cities[c0];
        const int16_t owner = city.owner();
        S(8);
        if (call<GetBodyId>(int16_t{city.x()}, int16_t{city.y()}) == call<GetBodyId>(x, y) &&
            ai_plans::is_nation(owner) && (g_humanZansMask & (1 << owner)) != 0) {
            S(9);
            sx = call<Sign>(i16(city.x() - x));
            S(10);
            sy = call<Sign>(i16(city.y() - y));
        }
        // An owner outside the nation slots (a corrupt saved game) is not
        // worth a bearing.
        S(11);
        if (owner == ai_plans::kBarbarians || !ai_plans::is_nation(owner) ||
            (g_zanCityCount[owner] < kWorthyCities && g_treasury[owner] < kWorthyGold)) {
            sx = kNoBearing;
            sy = kNoBearing;
        } else if (sx != kNoBearing) {
            S(12);
            u.gotoX() = city.x();
            u.gotoY() = city.y();
            S(13);
            u.lastDirection() = u8(call<GetGotoStepDirection>(ai_plans::kBarbarians, unit));
        }
    }
    S(14);
    u.gotoX() = ai_plans::kNoGoto;

    if (type == kTypeLeader) {
        S(15);
        const int16_t t = call<GetTerrainType>(x, y);
        S(16);
        if (u.nextInStack() != ai_plans::kNoLink && t != ai_plans::kOcean &&
            g_units[nation][u.nextInStack()].type() != kTypeLeader)
            return ax(kKeyDone);
        if (t == ai_plans::kOcean) {
            S(17);
            if (d_city <= kLeaderSeaReach) return disband(unit);
        } else {
            S(18);
            const int16_t u2 = call<FindNearestUnitOfZan>(ai_plans::kBarbarians, unit, x, y);
            S(19);
            if (g_nearestDistance < kLeaderJoinReach &&
                g_units[ai_plans::kBarbarians][u2].type() != kTypeLeader) {
                S(20);
                u.gotoX() = g_units[ai_plans::kBarbarians][u2].x();
                u.gotoY() = g_units[ai_plans::kBarbarians][u2].y();
                return ax(kFollowGoto);
            }
            S(21);
            if (d_city >= i16((g_gameTurn & kLeaderTurnBits) + kLeaderReachBase))
                return disband(unit);
        }
    }
    return choose_direction(u, zoc, sx, sy);
}
