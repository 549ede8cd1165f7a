// Ways to a goal: the square search that spreads movement costs outward from
// a target over a 15 x 15 window and gives a unit its first step, the cost
// probe built on it, the zone search over the zone links that puts an
// intermediate target in the next zone on the way, and the goto step that
// combines them with a greedy choice among the eight neighbours.
//
// The searches share fixed global tables (the cost window, the zone levels,
// one ring of coordinates and the target words): each search overwrites what
// the previous one left.
#include "core/gen/seg/map/seg035_1110.h"
#include "core/gen/seg/shell/seg058_11C8.h"
#include "core/gen/seg/units/seg038_1128.h"
#include "core/gen/seg/units/seg057_11C0.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/units/unit_rules.h"
#include "core/xlat.h"

using namespace gv;
using namespace unit_rules;

namespace seg038_1128_paths_cpp {

// The square search's window: squares up to 7 columns and rows from the
// target, in a 16 x 16 grid of signed cost bytes whose cell (8, 8) is the
// target's.
constexpr int16_t kReach = 7;
constexpr int16_t kGridSide = 16;
constexpr int16_t kGridCentre = 8;
constexpr uint32_t kGridBytes = 256;
// The ring of coordinates both searches use, and how many entries the square
// search takes from it at most.
constexpr int16_t kRingEntries = 256;
constexpr int16_t kLastTakenEntry = 223;
// The cost value of the target square.
constexpr int16_t kTargetCost = 1;
// A column difference above this lies nearer across the seam.
constexpr int16_t kAcrossSeam = 71;
// The start of the searches for the cheapest first step and nearest zone.
constexpr int16_t kNoBest = 99;
constexpr int16_t kNoPath = -1;
// A road step costs one third; a slow unit pays a whole move; any other step
// pays the terrain's cost in thirds.
constexpr int16_t kRoadStep = 1;
constexpr int16_t kSlowStep = 3;
// Road and city bits of a square's improvements.
constexpr int16_t kRoad = 0x08;
// The units of a stack, SumStackStat's count mode, weigh 4 in a tie.
constexpr int16_t kStackCountMode = 2;
constexpr int16_t kStackWeight = 4;

// The zones: 20 columns of 13 rows of 4 x 4 squares, one level byte each;
// each zone's representative square lies one square inside its corner.
constexpr int16_t kZoneSide = 4;
constexpr int16_t kZoneColumns = 20;
constexpr int16_t kZoneRows = 13;
constexpr uint32_t kZoneLevelBytes = 260;
constexpr int16_t kZoneInset = 1;
// How far a neighbouring zone may lie for FindAccessibleZone's probe.
constexpr int16_t kZoneProbeLimit = 18;
// The made-up unit of ProbePathCost: barbarian slot 127 as a land or a sea
// unit of these types.
constexpr int16_t kProbeSlot = 127;
constexpr uint8_t kProbeLandType = 1;
constexpr uint8_t kProbeSeaType = 16;
// The limit of the goto searches.
constexpr int16_t kGotoLimit = 999;
// A goto within this many columns or rows is near enough for the square
// search; a column difference above kNearSeam is near across the seam.
constexpr int16_t kNearSquares = 7;
constexpr int16_t kNearSeam = 73;
// The greedy step: no choice yet, and the smallest water body a ship enters.
constexpr int16_t kNoScore = 9999;
constexpr int16_t kSmallestSea = 5;
constexpr int16_t kHalfTurn = 4;
constexpr int16_t kFullTurn = 8;
constexpr int16_t kDistanceWeight = 4;
constexpr int16_t kNoChoice = 0;
constexpr int16_t kNoStep = -1;
constexpr int16_t kArrived = 0;

int16_t abs16(int16_t v) {
    return v < 0 ? i16(-v) : v;
}

// The greedy step's distance of a difference (a, b): the longer side plus
// both sides.
int16_t goto_distance(int16_t a, int16_t b) {
    const int16_t da = abs16(a);
    const int16_t db = abs16(b);
    return i16((da > db ? da : db) + da + db);
}

// The cell of the square (x, y) of the window around the target (tx, ty),
// x counted on unwrapped columns.
uint32_t grid_cell(int16_t x, int16_t y, int16_t tx, int16_t ty) {
    return fp_add(g_pathCostGrid.addr, kGridSide * (x - tx + kGridCentre) + (y - ty + kGridCentre));
}
int16_t cell_value(uint32_t cell) {
    return int16_t{static_cast<int8_t>(mem_rd8(cell))};
}

// The level byte of zone (zx, zy) and the links byte of a table, as the
// game indexes them (13 zx + zy, with no bound).
uint32_t zone_level(int16_t zx, int16_t zy) {
    return fp_add(g_zoneLevels.addr, kZoneRows * zx + zy);
}
uint8_t zone_links(uint32_t table, int16_t zx, int16_t zy) {
    return mem_rd8(fp_add(table, kZoneRows * zx + zy));
}
uint32_t links_table(int16_t sea) {
    return sea != 0 ? g_seaZoneLinks.addr : g_landZoneLinks.addr;
}

// WrapMapX as FindPathDirection runs it: in place, inside WrapMapX's frame
// as for a call.
int16_t wrap_in_place(int16_t x) {
    push_args<Conv::C>(x);
    int16_t wrapped = x;
    {
        FrameGuard in_place(FR_WrapMapX, here(FR_WrapMapX));
        if (x < 0) {
            wrapped = i16(x + kMapWidth);
        } else if (x >= kMapWidth) {
            wrapped = i16(x - kMapWidth);
        }
    }
    stk_drop(arg_bytes<int16_t>);
    return wrapped;
}

}  // namespace seg038_1128_paths_cpp

// 1128:F040 FindPathDirection: the direction 1..8 of the unit's first step on
// a cheapest path to g_pathTargetX / g_pathTargetY, or -1 (the target words
// then name the unit's goto square). Costs spread outward from the target
// over the 15 x 15 window; terrain, roads and cities count, units do not.
int16_t FindPathDirection(uint32_t site, int16_t nation, int16_t unit, int16_t limit) {
    auto [f, S] = open_frame<FR_FindPathDirection>(site);
    using namespace seg038_1128_paths_cpp;
    const UnitRecord me = g_units[nation][unit];
    const int16_t ux = me.x();
    const int16_t uy = me.y();
    const UnitTypeRecord kind = g_unitTypes[me.type()];
    const bool ship = kind.domain() == kSea;
    const int16_t moves = kind.moves();
    const int16_t tx = g_pathTargetX;
    const int16_t ty = g_pathTargetY;

    // A square fits the unit when its water or land suits the domain (air
    // units go as land units here); a city square takes any unit.
    auto fits = [&](Marks<FR_FindPathDirection>::Ordinal at, int16_t x, int16_t y) {
        S(at);
        const int16_t terrain = call<GetTerrainType>(x, y);
        if ((terrain == kOcean) == ship) return true;
        return (call<GetTileImprovements>(x, y) & kSquareCity) != 0;
    };

    S(1);
    g_pathSearchTargetX = tx;
    g_pathSearchTargetY = ty;
    S(2);
    mem_fill(g_pathCostGrid.addr, 0, kGridBytes);
    S(3);
    g_pathQueueX[0] = i8(tx);
    g_pathQueueY[0] = i8(ty);
    int16_t tail = 1;
    S(4);
    mem_wr8(grid_cell(tx, ty, tx, ty), kTargetCost);
    S(5);
    g_pathCost = limit;

    for (int16_t i = 0;; ++i) {
        S(6);
        const int16_t u = g_pathQueueX[i].get();
        const int16_t v = g_pathQueueY[i].get();
        const int16_t c = cell_value(grid_cell(u, v, tx, ty));
        S(7);
        if (c <= g_pathCost) {
            S(8);
            if (wrap_in_place(u) == ux && v == uy) {
                S(9);
                g_pathCost = c;
            } else {
                S(10);
                const int16_t road = call<TileHasRoad>(wrap_in_place(u), v);
                for (int16_t d = kDirFirstNeighbour; d <= kDirLastNeighbour; ++d) {
                    const int16_t nx = i16(u + g_dirDX[d]);
                    const int16_t ny = i16(v + g_dirDY[d]);
                    S(11);
                    if (abs16(i16(nx - tx)) > kReach || abs16(i16(ny - ty)) > kReach) continue;
                    S(12);
                    const int16_t wx = wrap_in_place(nx);
                    if (call<IsOnMap>(wx, ny) == 0) continue;
                    if (!fits(13, wx, ny)) continue;
                    S(14);
                    int16_t step = 0;
                    if (road != 0 && call<TileHasRoad>(wx, ny) != 0) {
                        step = kRoadStep;
                    } else if (moves == 1) {
                        step = kSlowStep;
                    } else {
                        S(15);
                        const int16_t terrain = call<GetTerrainType>(wx, ny);
                        step = i16(kSlowStep * g_terrainTypes[terrain].moveCost());
                    }
                    S(16);
                    const int16_t m = i16(c + step);
                    const uint32_t cell = grid_cell(nx, ny, tx, ty);
                    const int16_t old = cell_value(cell);
                    if (old == 0 || m < old) {
                        S(17);
                        mem_wr8(cell, u8(m));
                        g_pathQueueX[tail] = i8(nx);
                        g_pathQueueY[tail] = i8(ny);
                        tail = i16((tail + 1) % kRingEntries);
                    }
                }
            }
        }
        S(18);
        if (i == kLastTakenEntry || i + 1 == tail) break;
    }

    S(19);
    if (g_pathCost < limit) {
        int16_t best = kNoBest;
        int16_t result = kNoPath;
        int16_t s0 = 0;
        for (int16_t d = kDirFirstNeighbour; d <= kDirLastNeighbour; ++d) {
            S(20);
            int16_t nx = i16(ux + g_dirDX[d]);
            const int16_t ny = i16(uy + g_dirDY[d]);
            if (abs16(i16(nx - tx)) > kAcrossSeam)
                nx = i16(nx > tx ? nx - kMapWidth : nx + kMapWidth);
            S(21);
            if (abs16(i16(nx - tx)) > kReach || abs16(i16(ny - ty)) > kReach) continue;
            if (!fits(22, wrap_in_place(nx), ny)) continue;
            S(23);
            const int16_t c = cell_value(grid_cell(nx, ny, tx, ty));
            if (c == 0) continue;
            S(24);
            int16_t s = 0;
            const int16_t there = call<FindUnitAtTile>(wrap_in_place(nx), ny);
            if (there != kNone) {
                S(25);
                s = i16(kStackWeight * call<SumStackStat>(nation, there, kStackCountMode));
            }
            S(26);
            s = i16(s + call<MapDistance>(tx, wrap_in_place(nx), ty, ny));
            S(27);
            if (c < best) {
                best = c;
                result = d;
                s0 = s;
            } else if (c == best && s < s0) {
                result = d;
                s0 = s;
            }
        }
        S(28);
        if (result != kNoPath) return ax(result);
    }
    S(29);
    g_pathTargetX = int16_t{me.gotoX()};
    g_pathTargetY = int16_t{me.gotoY()};
    return ax(kNoPath);
}

// 1128:F0C0 ProbePathCost: the cost value of a path from (fx, fy) to (tx, ty)
// for a made-up land or sea unit, when below the limit; -1 otherwise.
// Barbarian slot 127, which no real unit takes, is that unit for the search.
int16_t ProbePathCost(uint32_t site, int16_t fx, int16_t fy, int16_t tx, int16_t ty, int16_t sea,
                      int16_t limit) {
    auto [f, S] = open_frame<FR_ProbePathCost>(site);
    using namespace seg038_1128_paths_cpp;
    S(1);
    if (abs16(i16(fx - tx)) > kReach && abs16(i16(fy - ty)) > kReach) return ax(kNoPath);
    const UnitRecord probe = g_units[kBarbarians][kProbeSlot];
    S(2);
    probe.x() = u8(fx);
    probe.y() = u8(fy);
    S(3);
    probe.type() = sea != 0 ? kProbeSeaType : kProbeLandType;
    S(4);
    g_pathTargetX = tx;
    g_pathTargetY = ty;
    S(5);
    const int16_t d = call<FindPathDirection>(int16_t{kBarbarians}, kProbeSlot, limit);
    S(6);
    probe.type() = kFreeSlot;
    S(7);
    return ax(d != kNoPath ? int16_t{g_pathCost} : kNoPath);
}

// 1128:F000 FindAccessibleZone: the zone from which the square (x, y) can be
// reached over the land or sea links: its own zone when that has links,
// else the nearest linked neighbouring zone whose land or water square
// reaches it within a short path. 1 with the zone in g_pathTargetX /
// g_pathTargetY, or 0.
int16_t FindAccessibleZone(uint32_t site, int16_t x, int16_t y, int16_t sea) {
    auto [f, S] = open_frame<FR_FindAccessibleZone>(site);
    using namespace seg038_1128_paths_cpp;
    const uint32_t links = links_table(sea);
    S(1);
    const int16_t zx = div16(x, kZoneSide);
    const int16_t zy = div16(y, kZoneSide);
    S(2);
    if (zone_links(links, zx, zy) != 0) {
        S(3);
        g_pathTargetX = i16(zx + g_dirDX[kDirSelf]);
        g_pathTargetY = i16(zy + g_dirDY[kDirSelf]);
        return ax(int16_t{1});
    }
    S(4);
    int16_t best = kNoBest;
    int16_t choice = kNoPath;
    for (int16_t d = kDirFirstNeighbour; d <= kDirLastNeighbour; ++d) {
        const int16_t nzx = i16(zx + g_dirDX[d]);
        const int16_t nzy = i16(zy + g_dirDY[d]);
        S(5);
        if (nzx < 0 || nzy < 0) continue;
        S(6);
        if (zone_links(links, nzx, nzy) == 0) continue;
        const int16_t rx = i16(kZoneSide * nzx + kZoneInset);
        const int16_t ry = i16(kZoneSide * nzy + kZoneInset);
        S(7);
        const int16_t e = call<ApproxDistance>(i16(x - rx), i16(y - ry));
        S(8);
        if (e >= best) continue;
        // The first of the zone's four middle squares of the right kind.
        const int16_t corner_dx[4] = {0, 1, 1, 0};
        const int16_t corner_dy[4] = {0, 0, 1, 1};
        int16_t sx = 0;
        int16_t sy = 0;
        bool found = false;
        for (int k = 0; k < 4 && !found; ++k) {
            sx = i16(rx + corner_dx[k]);
            sy = i16(ry + corner_dy[k]);
            S(9);
            const bool water = call<GetTerrainType>(sx, sy) == kOcean;
            found = water == (sea != 0);
        }
        S(10);
        if (!found) continue;
        S(11);
        if (call<ProbePathCost>(sx, sy, x, y, sea, kZoneProbeLimit) != kNoPath) {
            S(12);
            best = e;
            choice = d;
        }
    }
    S(13);
    if (choice == kNoPath) return ax(int16_t{0});
    S(14);
    g_pathTargetX = i16(zx + g_dirDX[choice]);
    g_pathTargetY = i16(zy + g_dirDY[choice]);
    return ax(int16_t{1});
}

// 1128:F080 PlanZoneWaypoint: a breadth-first search from the zone of the
// unit's goto square over the zone links to the unit's own zone; the target
// words then name a square in the neighbouring zone nearest the goal, or the
// goto square itself. 1 when the search connected the two zones, else 0.
int16_t PlanZoneWaypoint(uint32_t site, int16_t nation, int16_t unit) {
    auto [f, S] = open_frame<FR_PlanZoneWaypoint>(site);
    using namespace seg038_1128_paths_cpp;
    const UnitRecord me = g_units[nation][unit];
    const int16_t sea = g_unitTypes[me.type()].domain() == kSea ? 1 : 0;
    const uint32_t links = links_table(sea);
    const int16_t goto_x = me.gotoX();
    const int16_t goto_y = me.gotoY();

    // The neighbour of zone (cx, cy) in direction k + 1, its column wrapped
    // once across the seam, its row as it comes.
    auto neighbour = [](int16_t cx, int16_t cy, int16_t k, int16_t *nx, int16_t *ny) {
        *nx = i16(cx + g_dirDX[k + 1]);
        *ny = i16(cy + g_dirDY[k + 1]);
        if (*nx == kZoneColumns) *nx = 0;
        if (*nx == -1) *nx = kZoneColumns - 1;
    };

    S(1);
    g_pathTargetX = goto_x;
    g_pathTargetY = goto_y;
    S(2);
    if (call<FindAccessibleZone>(int16_t{me.x()}, int16_t{me.y()}, sea) == 0) {
        S(3);
        g_pathTargetX = goto_x;
        g_pathTargetY = goto_y;
        return ax(int16_t{0});
    }
    S(4);
    const int16_t sx = g_pathTargetX;
    const int16_t sy = g_pathTargetY;
    S(5);
    call<FindAccessibleZone>(goto_x, goto_y, sea);
    S(6);
    const int16_t gx = g_pathTargetX;
    const int16_t gy = g_pathTargetY;
    S(7);
    mem_fill(g_zoneLevels.addr, 0, kZoneLevelBytes);
    // When no zone reaches the goto square, the target words hold what the
    // last failed probe left: the probe slot's goto square, no zone at all
    // (column 0xFF when it has no goto). Such a goal lies outside the zone
    // grid, and its level would be written far past the levels: the search
    // fails instead.
    const bool goal_on_grid = gx >= 0 && gx < kZoneColumns && gy >= 0 && gy < kZoneRows;
    int16_t tail = 1;
    if (goal_on_grid) {
        S(8);
        g_pathQueueX[0] = i8(gx);
        g_pathQueueY[0] = i8(gy);
        mem_wr8(zone_level(gx, gy), 1);
    }

    S(9);
    bool found = goal_on_grid && gx == sx && gy == sy;
    for (int16_t i = 0; goal_on_grid && !found;) {
        S(10);
        const int16_t cx = g_pathQueueX[i].get();
        const int16_t cy = g_pathQueueY[i].get();
        const int16_t level = mem_rd8(zone_level(cx, cy));
        i = i16(i + 1);
        const uint8_t bits = zone_links(links, cx, cy);
        for (int16_t k = 0; k < kDirLastNeighbour; ++k) {
            S(11);
            if ((bits & (1u << k)) == 0) continue;
            int16_t nx = 0;
            int16_t ny = 0;
            neighbour(cx, cy, k, &nx, &ny);
            S(12);
            if (mem_rd8(zone_level(nx, ny)) != 0) continue;
            S(13);
            mem_wr8(zone_level(nx, ny), u8(level + 1));
            g_pathQueueX[tail] = i8(nx);
            g_pathQueueY[tail] = i8(ny);
            tail = i16((tail + 1) % kRingEntries);
        }
        S(14);
        if (i == tail) break;
        S(15);
        found = int16_t{g_pathQueueX[i].get()} == sx && int16_t{g_pathQueueY[i].get()} == sy;
    }

    S(16);
    g_pathTargetX = int16_t{-1};
    if (found) {
        S(17);
        const uint8_t bits = zone_links(links, sx, sy);
        int16_t best = kNoBest;
        int16_t choice = kNoChoice;
        int16_t e0 = 0;
        for (int16_t k = 0; k < kDirLastNeighbour; ++k) {
            S(18);
            if ((bits & (1u << k)) == 0) continue;
            int16_t nx = 0;
            int16_t ny = 0;
            neighbour(sx, sy, k, &nx, &ny);
            const int16_t lv = mem_rd8(zone_level(nx, ny));
            if (lv == 0) continue;
            S(19);
            const int16_t e = call<MapDistance>(goto_x, i16(kZoneSide * nx + kZoneInset), goto_y,
                                                i16(kZoneSide * ny + kZoneInset));
            S(20);
            if (lv < best) {
                best = lv;
                choice = i16(k + 1);
                e0 = e;
            } else if (lv == best && e < e0) {
                choice = i16(k + 1);
                e0 = e;
            }
        }
        S(21);
        if (choice != kNoChoice) {
            S(22);
            g_pathTargetX = call<WrapMapX>(i16((sx + g_dirDX[choice]) * kZoneSide + kZoneInset));
            g_pathTargetY = i16((sy + g_dirDY[choice]) * kZoneSide + kZoneInset);
            S(23);
            if ((call<GetTerrainType>(g_pathTargetX, g_pathTargetY) == kOcean) != (sea != 0)) {
                S(24);
                g_pathTargetX = i16(g_pathTargetX + 1);
                S(25);
                if ((call<GetTerrainType>(g_pathTargetX, g_pathTargetY) == kOcean) != (sea != 0)) {
                    S(26);
                    g_pathTargetY = i16(g_pathTargetY + 1);
                }
            }
        }
    }
    S(27);
    if (g_pathTargetX == -1) {
        S(28);
        g_pathTargetX = goto_x;
        g_pathTargetY = goto_y;
    }
    S(29);
    return ax(found ? int16_t{1} : int16_t{0});
}

// 1128:0000 GetGotoStepDirection: the direction 1..8 of the next step of a
// unit with a goto order, 0 when a human unit stands on its goal, or -1 when
// it takes no step now. Near goals and goals a zone route reaches go by the
// path searches; otherwise a greedy choice among the neighbours weighs
// distance, terrain cost and a turn away from the last direction. The goto
// ends when the unit has arrived or is stuck.
int16_t GetGotoStepDirection(uint32_t site, int16_t nation, int16_t unit) {
    auto [f, S] = open_frame<FR_GetGotoStepDirection>(site);
    using namespace seg038_1128_paths_cpp;
    const UnitRecord me = g_units[nation][unit];
    const int16_t x = me.x();
    const int16_t y = me.y();
    const int16_t gx = me.gotoX();
    const int16_t gy = me.gotoY();
    const UnitTypeRecord kind = g_unitTypes[me.type()];
    const bool human = nation == g_humanPlayer;

    S(1);
    if (human && abs16(i16(gx - x)) <= 1 && abs16(i16(gy - y)) <= 1) {
        S(2);
        me.gotoX() = kNoGoto;
        S(3);
        const int16_t sx = call<Sign>(i16(gx - x));
        S(4);
        const int16_t sy = call<Sign>(i16(gy - y));
        for (int16_t d = kDirFirstNeighbour; d <= kDirLastNeighbour; ++d) {
            S(5);
            if (g_dirDX[d] == sx && g_dirDY[d] == sy) return ax(d);
        }
        S(6);
        return ax(kArrived);
    }
    S(7);
    if (kind.domain() == kAir) {
        S(8);
        g_pathTargetX = gx;
        g_pathTargetY = gy;
    } else {
        S(9);
        const int16_t cx = abs16(i16(gx - x));
        bool near = true;
        if (cx < kNearSquares || cx > kNearSeam) {
            S(10);
            if (abs16(i16(gy - y)) < kNearSquares) {
                S(11);
                g_pathTargetX = gx;
                g_pathTargetY = gy;
                S(12);
                const int16_t r = call<FindPathDirection>(nation, unit, kGotoLimit);
                S(13);
                if (r != kNoStep) return ax(r);
                near = false;
            }
        }
        S(14);
        const int16_t w = call<PlanZoneWaypoint>(nation, unit);
        S(15);
        if (near || w == 1) {
            S(16);
            const int16_t r = call<FindPathDirection>(nation, unit, kGotoLimit);
            S(17);
            if (r != kNoStep) return ax(r);
        }
    }

    // The greedy step toward the target (the goto square again by now).
    S(18);
    const int16_t tx = g_pathTargetX;
    const int16_t ty = g_pathTargetY;
    if (tx == x && ty == y) {
        S(19);
        me.lastDirection() = kNoDirection;
        me.gotoX() = kNoGoto;
        me.movesLeft() = 0;
        return ax(kNoStep);
    }
    S(20);
    const int16_t d0 = goto_distance(i16(tx - x), i16(ty - y));
    S(21);
    const int16_t here_bits = call<GetTileImprovements>(x, y);
    S(22);
    const int16_t zoc = call<IsSquareInForeignZOC>(nation, x, y);
    S(23);
    const int16_t last = me.lastDirection();
    const int16_t domain = kind.domain();
    int16_t best = kNoScore;
    int16_t choice = kNoChoice;
    for (int16_t d = kDirFirstNeighbour; d <= kDirLastNeighbour; ++d) {
        const int16_t nx = i16(x + g_dirDX[d]);
        const int16_t ny = i16(y + g_dirDY[d]);
        const int16_t dn = goto_distance(i16(tx - nx), i16(ty - ny));
        S(24);
        if (human && dn > d0) continue;
        S(25);
        const int16_t terrain = call<GetTerrainType>(nx, ny);
        S(26);
        const int16_t owner = call<GetTileUnitZan>(nx, ny);
        S(27);
        bool admitted = false;
        if (owner == nation || owner == kNone) {
            const bool fits = domain == kSea ? terrain == kOcean : terrain != kOcean;
            if (fits) {
                S(28);
                admitted = zoc == 0 || call<IsSquareInForeignZOC>(nation, nx, ny) == 0;
            }
            if (!admitted) admitted = domain == kAir;
        }
        if (!admitted) {
            S(29);
            if ((call<GetTileImprovements>(nx, ny) & kSquareCity) == 0) continue;
            S(30);
            if (call<GetTileOwner>(nx, ny) != nation) continue;
        }
        S(31);
        if (terrain == kOcean && call<GetBodySize>(nx, ny) < kSmallestSea) continue;
        S(32);
        int16_t cost = 0;
        if ((here_bits & kRoad) != 0 && (call<GetTileImprovements>(nx, ny) & kRoad) != 0) {
            cost = kRoadStep;
        } else if (kind.moves() < 2) {
            cost = kSlowStep;
        } else {
            cost = i16(kSlowStep * g_terrainTypes[terrain].moveCost());
        }
        S(33);
        int16_t score =
            i16(cost + abs16(i16(tx - nx)) + abs16(i16(ty - ny)) + kDistanceWeight * dn);
        if (last != kNoDirection) {
            int16_t a = abs16(i16(last - d));
            if (a > kHalfTurn) a = i16(kFullTurn - a);
            score = i16(score + a * a);
        }
        S(34);
        if (score < best) {
            best = score;
            choice = d;
        }
    }
    S(35);
    if (last != kNoDirection && choice != kNoChoice && abs16(i16(choice - last)) == kHalfTurn) {
        S(36);
        me.movesLeft() = 0;
        me.lastDirection() = kNoDirection;
        me.gotoX() = kNoGoto;
        return ax(kNoStep);
    }
    S(37);
    if (choice == kNoChoice) {
        S(38);
        me.lastDirection() = kNoDirection;
        me.gotoX() = kNoGoto;
        return ax(kNoStep);
    }
    S(39);
    me.lastDirection() = u8(choice);
    return ax(choice);
}
