// What a unit sees and who sees it: when a unit is created or moves, its
// nation sees the squares around it, the nations next to it see it and are
// seen, sentries that notice it wake, gotos that run into foreign units end,
// the diplomacy code learns of the contact and the computer players get
// objectives around it. And the three tests of the movement rules: the zone
// of control, foreign units next to a square on the same surface, and
// foreign units next to a square at all.
#include "core/gen/seg/ai/seg016_1078.h"
#include "core/gen/seg/diplomacy/seg046_1168.h"
#include "core/gen/seg/map/seg035_1110.h"
#include "core/gen/seg/shell/seg058_11C8.h"
#include "core/gen/seg/shell/seg062_11E8.h"
#include "core/gen/seg/units/seg038_1128.h"
#include "core/gen/seg/units/seg057_11C0.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/units/unit_rules.h"
#include "core/xlat.h"

using namespace gv;
using namespace unit_rules;

namespace {

// The explored layer of the map buffer lies 240 columns right of the
// terrain layer: 1 marks a square shown with terrain code 1 (no land), 2 any
// other square shown.
constexpr int16_t kExploredLayerX = 240;
constexpr int16_t kCodeNoLand = 1;
constexpr int16_t kExploredWater = 1;
constexpr int16_t kExploredLand = 2;

// The objectives the contacts give the computer players: (role, priority).
constexpr int16_t kObjectiveAttack = 1;
constexpr int16_t kObjectiveDefend = 2;
constexpr int16_t kObjectiveSea = 3;
constexpr int16_t kPriorityCityThreat = 4;
constexpr int16_t kPriorityCityDefence = 2;
constexpr int16_t kPrioritySmallThreat = 1;
constexpr int16_t kPriorityThreat = 3;
constexpr int16_t kPriorityBarbarianRaid = 1;
constexpr int16_t kPriorityRaid = 2;
constexpr int16_t kPrioritySea = 2;

bool no_peace(int16_t nation, int16_t other) {
    return (g_diplomacyStatus[nation][other] & kDiplomacyPeace) == 0;
}

bool sees_two_squares(const UnitTypeRecord &t) {
    return (t.sight() & kSeesTwoSquares) != 0;
}

// A square of the direction table around (x, y), its column wrapped.
struct Around {
    int16_t x;
    int16_t y;
};

}  // namespace

// 11C0:0395 UpdateUnitSightAndContacts: (x, y) is the square of the unit;
// with redraw the squares that change for the human are redrawn.
void UpdateUnitSightAndContacts(uint32_t site, int16_t x, int16_t y, int16_t nation, int16_t unit,
                                int16_t redraw) {
    auto [f, S] = open_frame<FR_UpdateUnitSightAndContacts>(site);
    const UnitRecord me = g_units[nation][unit];
    const UnitTypeRecord my_type = g_unitTypes[me.type()];
    const int16_t my_domain = my_type.domain();
    const bool my_two = sees_two_squares(my_type);
    const int16_t human = g_humanPlayer;
    const uint8_t human_bit = nation_bit(human);
    const bool shown = nation == human || g_revealAll != 0;

    auto around = [&](int k) -> Around {
        return Around{call<WrapMapX>(i16(x + g_dirDX[k])), i16(y + g_dirDY[k])};
    };
    // A square redrawn for the human and marked in the explored layer.
    auto reveal = [&](const Around &n) {
        call<RedrawMapSquare>(n.x, n.y);
        const int16_t code = call<GetScreenBufferPixel>(n.x, n.y);
        call<SetScreenBufferPixel>(i16(n.x + kExploredLayerX), n.y,
                                   code == kCodeNoLand ? kExploredWater : kExploredLand);
    };

    S(1);
    const int16_t t0 = call<GetTerrainType>(x, y);
    S(2);
    const int16_t c0 = call<GetTileImprovements>(x, y) & kSquareCity;

    // 1. The human's view of the squares around the unit.
    S(3);
    if (nation == human) {
        for (int k = kDirSelf; k <= kDirLastRing2; ++k) {
            S(4);
            if (k >= kDirFirstRing2 && !my_two) continue;
            const Around n = around(k);
            S(5);
            if (call<IsOnMap>(n.x, n.y) == 0) continue;
            S(6);
            if (k >= kDirFirstRing2 && my_domain == kSea &&
                call<GetTerrainType>(n.x, n.y) != kOcean)
                continue;
            S(7);
            g_tileVisibility[n.x][n.y] |= nation_bit(nation);
            S(8);
            call<SyncKnownTileImprovements>(n.x, n.y);
        }
    }

    // 2. The neighbours.
    for (int k = kDirFirstNeighbour; k <= kDirLastNeighbour; ++k) {
        S(9);
        const Around n = around(k);
        S(10);
        if (call<IsOnMap>(n.x, n.y) == 0) continue;
        S(11);
        if (nation != kBarbarians) g_tileVisibility[n.x][n.y] |= nation_bit(nation);
        S(12);
        const int16_t tn = call<GetTerrainType>(n.x, n.y);
        S(13);
        const bool cn = (call<GetTileImprovements>(n.x, n.y) & kSquareCity) != 0;
        // 2.2 A foreign city.
        S(14);
        if (cn) {
            S(15);
            const int16_t owner = call<GetTileOwner>(n.x, n.y);
            S(16);
            if (owner != nation) {
                S(17);
                const int16_t city = call<FindCityAt>(n.x, n.y);
                // A city bit where no city stands (one destroyed out of the
                // human's sight) has no record to restore or show.
                S(18);
                if (city != kNone) {
                    S(19);
                    call<RestoreCityStoredUnits>(city);
                    S(20);
                    if (nation == human) g_cities[city].knownSize() = u8(g_cities[city].size());
                }
                S(21);
                if (my_domain == kLand) {
                    S(22);
                    me.seenBy() |= nation_bit(owner);
                    S(23);
                    if (no_peace(nation, owner)) {
                        S(24);
                        call<AddAiObjective>(owner, n.x, n.y, kObjectiveAttack,
                                             kPriorityCityThreat);
                        S(25);
                        call<AddAiObjective>(owner, n.x, n.y, kObjectiveDefend,
                                             kPriorityCityDefence);
                    }
                }
            }
        }
        // 2.3 Foreign units.
        S(26);
        const int16_t u = call<FindUnitAtTile>(n.x, n.y);
        const int16_t other = g_foundUnitZan;
        S(27);
        if (u != kNone && other != nation) {
            const UnitRecord them = g_units[other][u];
            const UnitTypeRecord their_type = g_unitTypes[them.type()];
            S(28);
            if (c0 == 0) me.seenBy() |= nation_bit(other);
            S(29);
            call<ForEachUnitInStack>(other, u, FR_WakeSentryUnlessCarriedCallback.address);
            S(30);
            if (tn == kOcean || t0 != kOcean) them.gotoX() = kNoGoto;
            S(31);
            if (!(tn == kOcean && t0 != kOcean && my_domain != kAir)) me.gotoX() = kNoGoto;
            S(32);
            if (!cn) them.seenBy() |= nation_bit(nation);
            S(33);
            if (my_domain == kLand && t0 != kOcean && tn != kOcean && their_type.domain() != kAir) {
                S(34);
                call<HandleZanContact>(nation, other, x, y);
                S(35);
                if (no_peace(nation, other)) {
                    S(36);
                    const bool small_threat =
                        other == kBarbarians || them.type() == kTypeDiplomat ||
                        ((them.flags() & kFortified) != 0 && their_type.role() == kRoleDefence);
                    call<AddAiObjective>(nation, n.x, n.y, kObjectiveAttack,
                                         small_threat ? kPrioritySmallThreat : kPriorityThreat);
                }
                S(37);
                if (me.type() != kTypeDiplomat) {
                    S(38);
                    call<AddAiObjective>(
                        other, x, y, kObjectiveDefend,
                        nation == kBarbarians ? kPriorityBarbarianRaid : kPriorityRaid);
                }
            }
            S(39);
            if (tn == kOcean && other != kBarbarians && no_peace(nation, other)) {
                S(40);
                call<AddAiObjective>(nation, n.x, n.y, kObjectiveSea, kPrioritySea);
            }
        }
        // 2.4 The square as the human now sees it.
        S(41);
        if (redraw != 0 && shown) {
            S(42);
            reveal(n);
        }
    }

    // 3. The ring at two squares.
    for (int k = kDirFirstRing2; k <= kDirLastRing2; ++k) {
        S(43);
        const Around n = around(k);
        S(44);
        if (call<IsOnMap>(n.x, n.y) == 0) continue;
        S(45);
        const int16_t u = call<FindUnitAtTile>(n.x, n.y);
        const int16_t other = g_foundUnitZan;
        S(46);
        const bool cn = (call<GetTileImprovements>(n.x, n.y) & kSquareCity) != 0;
        S(47);
        const int16_t tn = call<GetTerrainType>(n.x, n.y);
        const bool foreign = u != kNone && other != nation && me.type() != kTypeSubmarine;
        // 3.1 What the unit sees there.
        S(48);
        if (my_two && (my_domain != kSea || tn == kOcean)) {
            S(49);
            if (nation != kBarbarians) g_tileVisibility[n.x][n.y] |= nation_bit(nation);
            S(50);
            if (foreign) {
                S(51);
                if (!cn) g_units[other][u].seenBy() |= nation_bit(nation);
                S(52);
                if (tn == kOcean && other != kBarbarians && no_peace(nation, other)) {
                    S(53);
                    call<AddAiObjective>(nation, n.x, n.y, kObjectiveSea, kPrioritySea);
                }
            }
            S(54);
            if (redraw != 0 && shown) {
                S(55);
                reveal(n);
            }
        }
        // 3.2 What sees the unit from there.
        S(56);
        if (foreign) {
            const UnitRecord them = g_units[other][u];
            const UnitTypeRecord their_type = g_unitTypes[them.type()];
            S(57);
            if (sees_two_squares(their_type) && (their_type.domain() != kSea || t0 == kOcean)) {
                S(58);
                them.flags() &= u8(~kSentry);
                S(59);
                them.gotoX() = kNoGoto;
                S(60);
                if (c0 == 0) me.seenBy() |= nation_bit(other);
                S(61);
                if (tn == kOcean && other != kBarbarians && no_peace(nation, other)) {
                    S(62);
                    call<AddAiObjective>(other, x, y, kObjectiveSea, kPrioritySea);
                }
            } else {
                S(63);
                if (other == human && cn && (g_tileVisibility[x][y] & human_bit) != 0) {
                    // A unit seen from a human city, whatever the redraw flag.
                    S(64);
                    me.seenBy() |= human_bit;
                    S(65);
                    call<RedrawMapSquare>(x, y);
                }
            }
        }
        // 3.3 A human city two squares away sees the unit.
        S(66);
        if (cn && call<GetTileOwner>(n.x, n.y) == human &&
            (g_tileVisibility[x][y] & human_bit) != 0) {
            S(67);
            me.seenBy() |= human_bit;
            S(68);
            call<RedrawMapSquare>(x, y);
        }
    }

    // 4. The human's own unit: its square and every seen square up to three
    // away are redrawn.
    S(69);
    if (nation == human && redraw != 0) {
        S(70);
        call<RedrawMapSquare>(x, y);
        for (int k = kDirFirstRing2; k <= kDirLastRing3; ++k) {
            S(71);
            const Around n = around(k);
            S(72);
            if (call<IsOnMap>(n.x, n.y) != 0 && (g_tileVisibility[n.x][n.y] & human_bit) != 0) {
                S(73);
                call<RedrawMapSquare>(n.x, n.y);
            }
        }
    }
}

// 11C0:23FD IsSquareInForeignZOC: 1 when the square has no city and a
// neighbour on the same surface holds foreign units (the check, with its
// reveal for the human, always runs on a square without a city).
int16_t IsSquareInForeignZOC(uint32_t site, int16_t nation, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_IsSquareInForeignZOC>(site);
    S(1);
    if ((call<GetTileImprovements>(x, y) & kSquareCity) != 0) return ax(int16_t{0});
    S(2);
    return ax(i16(call<CheckAdjacentForeignUnits>(nation, x, y) == 1 ? 1 : 0));
}

// 11C0:2437 CheckAdjacentForeignUnits: 1 when a neighbour on the same surface
// (both land or both ocean) holds units of another nation; for the human,
// that unit and a city on its square are revealed. Stops at the first one.
int16_t CheckAdjacentForeignUnits(uint32_t site, int16_t nation, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_CheckAdjacentForeignUnits>(site);
    const uint8_t human_bit = nation_bit(g_humanPlayer);
    S(1);
    const bool ocean = call<GetTerrainType>(x, y) == kOcean;
    for (int k = kDirFirstNeighbour; k <= kDirLastNeighbour; ++k) {
        S(2);
        const int16_t nx = call<WrapMapX>(i16(x + g_dirDX[k]));
        const int16_t ny = i16(y + g_dirDY[k]);
        S(3);
        if ((call<GetTerrainType>(nx, ny) == kOcean) != ocean) continue;
        S(4);
        const int16_t z = call<GetTileUnitZan>(nx, ny);
        S(5);
        if (z == kNone || z == nation) continue;
        S(6);
        if (nation == g_humanPlayer) {
            S(7);
            const int16_t u = call<FindUnitAtTile>(nx, ny);
            S(8);
            if (u != kNone && (g_units[z][u].seenBy() & human_bit) == 0) {
                S(9);
                g_units[z][u].seenBy() |= human_bit;
                S(10);
                g_tileVisibility[nx][ny] |= human_bit;
                S(11);
                call<RedrawMapSquare>(nx, ny);
            }
            S(12);
            if ((call<GetTileImprovements>(nx, ny) & kSquareCity) != 0) {
                S(13);
                const int16_t city = call<FindCityAt>(nx, ny);
                S(14);
                if (city != kNone) g_cities[city].knownSize() = u8(g_cities[city].size());
                S(15);
                call<SyncKnownTileImprovements>(nx, ny);
                S(16);
                g_tileVisibility[nx][ny] |= human_bit;
                S(17);
                call<RedrawMapSquare>(nx, ny);
            }
        }
        S(18);
        return ax(int16_t{1});
    }
    S(19);
    return ax(int16_t{0});
}

// 11C0:2603 IsAdjacentToForeignUnit: 1 when any neighbour holds units of
// another nation; no surface test, nothing revealed.
int16_t IsAdjacentToForeignUnit(uint32_t site, int16_t nation, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_IsAdjacentToForeignUnit>(site);
    for (int k = kDirFirstNeighbour; k <= kDirLastNeighbour; ++k) {
        S(1);
        const int16_t nx = call<WrapMapX>(i16(x + g_dirDX[k]));
        S(2);
        const int16_t z = call<GetTileUnitZan>(nx, i16(y + g_dirDY[k]));
        S(3);
        if (z != kNone && z != nation) return ax(int16_t{1});
    }
    S(4);
    return ax(int16_t{0});
}
