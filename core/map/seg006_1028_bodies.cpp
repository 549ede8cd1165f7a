// The finishing of a new world: land and water bodies numbered by size, the
// zone links that goto orders plan long journeys with, the city-site value
// of every square, and the polar rows.
//
// Zones are blocks of 4 x 4 squares, 20 columns by 13 rows (the last row
// covers map rows 48 and 49 only), each represented by the square (4zx + 1,
// 4zy + 1); a zone-link byte has bit d - 1 set when units can pass to the
// neighbouring zone in direction d. The neighbours' squares are read
// unwrapped: past the map they read the neighbouring layer's bytes, or 0.
#include <algorithm>
#include <array>
#include <vector>

#include "core/game_rules.h"
#include "core/gen/seg/map/seg006_1028.h"
#include "core/gen/seg/map/seg035_1110.h"
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg058_11C8.h"
#include "core/gen/seg/shell/seg062_11E8.h"
#include "core/gen/seg/units/seg038_1128.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/map/map_layers.h"
#include "core/xlat.h"
#include "rt/rt_mem.h"

using namespace gv;

namespace {

// Bodies: numbers 1..14 for the 14 largest of each kind, 15 for the rest.
// Land sizes come first in g_bodySizes, water sizes 64 entries on; entry 15
// of each kind is 1, and the entries 16..63 keep the numbering's raw counts.
constexpr int16_t kBodyKindSizes = 64;
constexpr int16_t kRankedBodies = 14;
constexpr int16_t kSmallBodies = 15;
constexpr int16_t kRawCountsFrom = 16;
// The working labels of the numbering. The game kept them in the bytes of
// g_tileVisibility and counted them in g_bodySizes itself, ranking only the
// labels 1..63: a world with more bodies of one kind wrote past the table
// into the game state after it and left their squares unnumbered. Each pass
// labels and counts in tables of its own (at most a label per square) and
// ranks every label; g_tileVisibility still receives each label's low byte.
constexpr int16_t kLabels = kMapSquares + 1;
constexpr int16_t kAnimatedLabels = 63;
constexpr int16_t kNoLabel = -1;

// Zones.
constexpr int16_t kZoneColumns = 20;
constexpr int16_t kZoneRows = 13;
constexpr int16_t kSeaZoneRows = 12;  // the last row gets no sea links of its own
constexpr int16_t kZoneSide = 4;
constexpr int16_t kZoneLinkBytes = 260;
constexpr int16_t kLandDirections = 4;
constexpr int16_t kEastDirection = 3;
constexpr int16_t kOppositeShift = 3;
constexpr int16_t kDirectionMask = 7;
// A land link needs a path of cost below 20 for a land unit.
constexpr int16_t kLandPathLimit = 20;
constexpr int16_t kNoPath = -1;
// A sea passage: five steps, each a 2 x 2 block with two water squares.
constexpr int16_t kPassageSteps = 5;
constexpr int16_t kPassageWater = 2;
// The links across the seam between zone columns 19 and 0, set whatever the
// terrain: west, south-west and north-west on column 0, east, north-east and
// south-east on column 19, but none leaving the top or bottom row.
constexpr uint8_t kSeamWest = 0xE0;
constexpr uint8_t kSeamEast = 0x0E;
constexpr uint8_t kNorthWest = 0x80;
constexpr uint8_t kSouthWest = 0x20;
constexpr uint8_t kNorthEast = 0x02;
constexpr uint8_t kSouthEast = 0x08;

// Site values: squares of the types a city may stand on, away from the map
// edge, get 8..15 from the weighted values of the squares around.
constexpr int16_t kTerrainRules = 12;
constexpr int16_t kTerrainEntries = 24;
constexpr int16_t kSiteTypeA = 1;
constexpr int16_t kSiteTypeB = 2;
constexpr int16_t kSiteTypeRiver = 11;
constexpr int16_t kSiteFirst = 2;
constexpr int16_t kSiteLastColumn = 77;
constexpr int16_t kSiteLastRow = 47;
using game_rules::kRadiusSquares;
// The weights of the radius entries: 4 for entry 0, 2 for entries 1..8, 1
// for the rest (the city square is entry 20).
constexpr int16_t kFirstEntryWeight = 4;
constexpr int16_t kInnerEntryWeight = 2;
constexpr int16_t kOuterEntryWeight = 1;
constexpr int16_t kLastInnerEntry = 8;
constexpr int16_t kFoodWeight = 3;
constexpr int16_t kShieldWeight = 2;
constexpr int16_t kIrrigationWeight = 2;
constexpr int16_t kPatternBonus = 2;
constexpr int16_t kPatternPenalty = 16;
constexpr int16_t kSiteBase = 120;
constexpr int16_t kSiteStep = 8;
constexpr int16_t kSiteMinLevel = 1;
constexpr int16_t kSiteMaxLevel = 15;
constexpr int16_t kSiteValueBase = 8;
constexpr int16_t kBodySiteCounts = 16;

// The polar rows: code 15 on rows 0 and 49, and 20 squares of code 7 on
// each of rows 0, 1, 48 and 49.
constexpr int16_t kPolarCode = 15;
constexpr int16_t kPolarPatchCode = 7;
constexpr int16_t kPolarPatches = 20;

// A square's terrain type, read as the game read it (a place off the map
// reads the byte there as a code).
int16_t square_type(int16_t x, int16_t y) {
    return map_type_of_code(u8(call<GetScreenBufferPixel>(x, y)));
}

// The first of the zone's four squares from (x, y) whose terrain is (or,
// water false, is not) ocean; false when none is.
bool zone_anchor(int16_t x, int16_t y, bool water, int16_t *ax, int16_t *ay) {
    constexpr int16_t kAnchorOrder[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const auto &o : kAnchorOrder) {
        const int16_t u = i16(x + o[0]);
        const int16_t v = i16(y + o[1]);
        if ((square_type(u, v) == kTypeOcean) == water) {
            *ax = u;
            *ay = v;
            return true;
        }
    }
    return false;
}

int16_t body_byte(int16_t x, int16_t y) {
    return call<GetScreenBufferPixel>(x, i16(y + kBodyRows));
}

uint32_t zone_byte(uint32_t table, int16_t zx, int16_t zy) {
    return fp_add(table, kZoneRows * zx + zy);
}

}  // namespace

// 1028:F1C0 LabelBodiesAndFinalizeMap: numbers the land bodies, then the
// water bodies; builds both zone-link tables and the site values; draws the
// polar rows.
void LabelBodiesAndFinalizeMap(uint32_t site) {
    auto [f, S] = open_frame<FR_LabelBodiesAndFinalizeMap>(site);
    std::vector<int16_t> labels(kMapSquares);
    std::vector<int16_t> sizes(kLabels);
    const auto label_of = [&labels](int16_t x, int16_t y) -> int16_t {
        return labels[static_cast<size_t>(kMapRows * x + y)];
    };
    const auto set_label = [&labels](int16_t x, int16_t y, int16_t l) {
        labels[static_cast<size_t>(kMapRows * x + y)] = l;
        g_tileVisibility[x][y] = u8(l);
    };
    for (int16_t pass = 0; pass < 2; ++pass) {
        const bool water = pass == 1;
        std::fill(sizes.begin(), sizes.end(), int16_t{0});
        S(1);
        for (int16_t x = 0; x < kMapColumns; ++x)
            for (int16_t y = 0; y < kMapRows; ++y) set_label(x, y, 0);

        // Row by row, each square takes the label of the squares of its kind
        // above it (merging two labels that meet) or a free one.
        for (int16_t y = 0; y < kMapRows; ++y) {
            int16_t prev = kNoLabel;
            for (int16_t x = 0; x < kMapColumns; ++x) {
                S(2);
                call<UpdateActiveAnimation>();
                S(3);
                if ((square_type(x, y) == kTypeOcean) != water) {
                    prev = kNoLabel;
                    continue;
                }
                if (y > 0) {
                    const int16_t from = x == 0 ? 0 : -1;
                    const int16_t to = x == kMapColumns - 1 ? 0 : 1;
                    for (int16_t dx = from; dx <= to; ++dx) {
                        S(4);
                        const int16_t n = label_of(i16(x + dx), i16(y - 1));
                        if (n == 0) continue;
                        if (prev != kNoLabel && prev != n) {
                            S(5);
                            for (int16_t ry = 0; ry <= y; ++ry)
                                for (int16_t rx = 0; rx < kMapColumns; ++rx)
                                    if (label_of(rx, ry) == prev) set_label(rx, ry, n);
                            sizes[static_cast<size_t>(n)] = i16(sizes[static_cast<size_t>(n)] +
                                                                sizes[static_cast<size_t>(prev)]);
                            sizes[static_cast<size_t>(prev)] = 0;
                        }
                        prev = n;
                    }
                }
                if (prev == kNoLabel) {
                    S(6);
                    prev = 1;
                    while (sizes[static_cast<size_t>(prev)] != 0) ++prev;
                }
                S(7);
                set_label(x, y, prev);
                sizes[static_cast<size_t>(prev)] = i16(sizes[static_cast<size_t>(prev)] + 1);
            }
        }

        // Ranking: the 14 largest first, an earlier label first among equals.
        std::array<int16_t, kSmallBodies + 1> top{};
        std::vector<int16_t> rank(kLabels);
        for (int16_t l = 1; l < kLabels; ++l) {
            if (l <= kAnimatedLabels) {
                S(8);
                call<UpdateActiveAnimation>();
            }
            S(9);
            const size_t at = static_cast<size_t>(l);
            rank[at] = kSmallBodies;
            for (size_t k = 1; k <= kRankedBodies; ++k) {
                if (sizes[at] <= sizes[static_cast<size_t>(top[k])]) continue;
                for (size_t j = kRankedBodies; j >= k; --j) {
                    top[j + 1] = top[j];
                    // An empty place holds no label: nothing is ranked by it.
                    if (top[j + 1] != 0) rank[static_cast<size_t>(top[j + 1])] = i16(j + 1);
                }
                top[k] = l;
                rank[at] = i16(k);
                break;
            }
        }

        for (int16_t x = 0; x < kMapColumns; ++x) {
            S(10);
            call<UpdateActiveAnimation>();
            for (int16_t y = 0; y < kMapRows; ++y) {
                S(11);
                const int16_t r = rank[static_cast<size_t>(label_of(x, y))];
                if (r != 0) call<SetScreenBufferPixel>(x, i16(y + kBodyRows), r);
            }
        }

        S(12);
        const int16_t base = i16(kBodyKindSizes * pass);
        g_bodySizes[base] = 0;
        for (int16_t k = 1; k <= kRankedBodies; ++k)
            g_bodySizes[base + k] = sizes[static_cast<size_t>(top[static_cast<size_t>(k)])];
        g_bodySizes[base + kSmallBodies] = 1;
        for (int16_t l = kRawCountsFrom; l < kBodyKindSizes; ++l)
            g_bodySizes[base + l] = sizes[static_cast<size_t>(l)];
    }

    S(13);
    call<UpdateActiveAnimation>();
    S(14);
    call<BuildLandZoneLinks>(1);
    S(15);
    call<BuildSeaZoneLinks>(1);
    S(16);
    call<UpdateActiveAnimation>();
    S(17);
    call<ComputeCitySiteValues>();
    S(18);
    call<UpdateActiveAnimation>();

    S(19);
    call<FillScreenBufferRect>(0, 0, kMapColumns, 1, kPolarCode);
    S(20);
    call<FillScreenBufferRect>(0, i16(kMapRows - 1), kMapColumns, 1, kPolarCode);
    for (int16_t i = 0; i < kPolarPatches; ++i) {
        for (const int16_t row : {int16_t{0}, int16_t{1}, i16(kMapRows - 2), i16(kMapRows - 1)}) {
            S(21);
            const int16_t x = call<RandomBelow>(kMapColumns);
            S(22);
            call<SetScreenBufferPixel>(x, row, kPolarPatchCode);
        }
    }
    S(23);
    call<UpdateActiveAnimation>();
}

namespace {

// One zone-link table rebuilt (its function F's statements): cleared, then
// for each zone of the first rows rows with an anchor of the kind, and each
// direction 1..last whose neighbour zone has an anchor of that kind on the
// same body, link(zx, zy, d, anchor, the neighbour's anchor) decides and
// sets the link. With animate set the movie runs on after each zone column.
template <const FrameRecord &F, typename Link>
void build_zone_links(uint32_t links, int16_t rows, bool water, int16_t last, int16_t animate,
                      const Link &link) {
    constexpr Marks<F> S{};
    S(1);
    call<rt_memset>(links, 0, u16(kZoneLinkBytes));
    for (int16_t zx = 0; zx < kZoneColumns; ++zx) {
        for (int16_t zy = 0; zy < rows; ++zy) {
            const int16_t x = i16(kZoneSide * zx + 1);
            const int16_t y = i16(kZoneSide * zy + 1);
            int16_t ax = 0;
            int16_t ay = 0;
            S(2);
            if (!zone_anchor(x, y, water, &ax, &ay)) continue;
            S(3);
            const int16_t body = body_byte(ax, ay);
            for (int16_t d = kFirstNeighbour; d <= last; ++d) {
                int16_t nx = 0;
                int16_t ny = 0;
                S(4);
                if (!zone_anchor(i16(x + kZoneSide * g_dirDX[d]), i16(y + kZoneSide * g_dirDY[d]),
                                 water, &nx, &ny))
                    continue;
                S(5);
                if (body_byte(nx, ny) != body) continue;
                link(zx, zy, d, ax, ay, nx, ny);
            }
        }
        if (animate != 0) {
            S(6);
            call<UpdateActiveAnimation>();
        }
    }
}

// Sets bit d - 1 of zone (zx, zy)'s byte of a table (the index not bounded).
void set_zone_bit(uint32_t links, int16_t zx, int16_t zy, int16_t bit) {
    const uint32_t b = zone_byte(links, zx, zy);
    mem_wr8(b, mem_rd8(b) | (1u << bit));
}

}  // namespace

// 1028:F000 BuildLandZoneLinks: links between neighbouring zones whose land
// anchors lie on one body and are joined by a short land path. Only the
// directions north to south-east are probed; each link found is set both
// ways. (Links into zone column 20 land in the first bytes of the sea table,
// which the sea links clear right after.)
void BuildLandZoneLinks(uint32_t site, int16_t animate) {
    auto [f, S] = open_frame<FR_BuildLandZoneLinks>(site);
    const uint32_t links = g_landZoneLinks.addr;
    build_zone_links<FR_BuildLandZoneLinks>(
        links, kZoneRows, false, kLandDirections, animate,
        [&](int16_t zx, int16_t zy, int16_t d, int16_t ax, int16_t ay, int16_t nx, int16_t ny) {
            S(7);
            const int16_t cost = call<ProbePathCost>(ax, ay, nx, ny, 0, kLandPathLimit);
            S(8);
            if (cost == kNoPath || cost >= kLandPathLimit) return;
            S(9);
            set_zone_bit(links, zx, zy, i16(d - 1));
            set_zone_bit(links, i16(zx + g_dirDX[d]), i16(zy + g_dirDY[d]),
                         i16(d + kOppositeShift));
        });
}

// 1028:F040 BuildSeaZoneLinks: links between neighbouring zones whose water
// anchors lie on one body and are joined by a passage at least two squares
// wide; then the links across the seam. Rebuilt after every load of a game.
void BuildSeaZoneLinks(uint32_t site, int16_t animate) {
    auto [f, S] = open_frame<FR_BuildSeaZoneLinks>(site);
    const uint32_t links = g_seaZoneLinks.addr;
    build_zone_links<FR_BuildSeaZoneLinks>(
        links, kSeaZoneRows, true, kLastNeighbour, animate,
        [&](int16_t zx, int16_t zy, int16_t d, int16_t, int16_t, int16_t, int16_t) {
            const int16_t dx = g_dirDX[d];
            const int16_t dy = g_dirDY[d];
            bool open = true;
            int16_t sx = i16(kZoneSide * zx + 1);
            int16_t sy = i16(kZoneSide * zy + 1);
            for (int16_t step = 0; step < kPassageSteps && open; ++step) {
                S(7);
                sx = i16(sx + dx);
                sy = i16(sy + dy);
                int16_t wet = 0;
                for (const int16_t bx : {sx, i16(sx + 1)}) {
                    for (const int16_t by : {sy, i16(sy + 1)}) {
                        if (u16(bx) < u16(kMapColumns) && u16(by) < u16(kMapRows) &&
                            square_type(bx, by) == kTypeOcean)
                            ++wet;
                    }
                }
                open = wet >= kPassageWater;
            }
            S(8);
            if (!open && !(d == kEastDirection && zy == kSeaZoneRows - 1)) return;
            S(9);
            if (zy + dy > kSeaZoneRows - 1) return;
            set_zone_bit(links, zx, zy, i16(d - 1));
            S(10);
            const int16_t ox = i16(zx + dx);
            const int16_t oy = i16(zy + dy);
            if (ox < 0 || ox >= kZoneColumns || oy < 0 || oy >= kZoneRows) return;
            set_zone_bit(links, ox, oy, i16((d + kOppositeShift) & kDirectionMask));
        });
    for (int16_t zy = 0; zy < kSeaZoneRows; ++zy) {
        S(11);
        const uint32_t west = zone_byte(links, 0, zy);
        mem_wr8(west, mem_rd8(west) | kSeamWest);
        const uint32_t east = zone_byte(links, kZoneColumns - 1, zy);
        mem_wr8(east, mem_rd8(east) | kSeamEast);
    }
    S(12);
    const auto clear = [&](int16_t zx, int16_t zy, uint8_t bit) {
        const uint32_t b = zone_byte(links, zx, zy);
        mem_wr8(b, mem_rd8(b) & ~bit);
    };
    clear(0, 0, kNorthWest);
    clear(0, kSeaZoneRows - 1, kSouthWest);
    clear(kZoneColumns - 1, 0, kNorthEast);
    clear(kZoneColumns - 1, kSeaZoneRows - 1, kSouthEast);
}

// 1028:F080 ComputeCitySiteValues: the site value of every square in
// columns 2..77 and rows 2..47 (the map's edge keeps what it has), and the
// number of valued squares of each land body.
void ComputeCitySiteValues(uint32_t site) {
    auto [f, S] = open_frame<FR_ComputeCitySiteValues>(site);
    S(1);
    for (int16_t b = 0; b < kBodySiteCounts; ++b) g_bodyCitySiteCounts[b] = 0;

    // The value of each terrain record: food, trade and (but on the site
    // types 2 and 11) shields, plus what a mine, or else irrigation, adds.
    std::array<int16_t, kTerrainEntries> value{};
    for (int16_t t = 0; t < kTerrainEntries; ++t) {
        S(2);
        const TerrainTypeRecord terrain = g_terrainTypes[t];
        const int16_t r = i16(t % kTerrainRules);
        const TerrainImprovementRule rule = g_terrainImprovementRules[r];
        int16_t v = i16(kFoodWeight * terrain.food() + terrain.trade());
        if (r != kSiteTypeB && r != kSiteTypeRiver) v = i16(v + kShieldWeight * terrain.shields());
        const int16_t mine = rule.mineResult();
        const int16_t irrigation = rule.irrigationResult();
        if (mine < 0) {
            v = i16(v + (-1 - mine));
        } else if (irrigation < 0) {
            v = i16(v + kIrrigationWeight * (-1 - irrigation));
        }
        value[t] = v;
    }

    for (int16_t x = kSiteFirst; x <= kSiteLastColumn; ++x) {
        S(3);
        call<UpdateActiveAnimation>();
        for (int16_t y = kSiteFirst; y <= kSiteLastRow; ++y) {
            S(4);
            const int16_t t = square_type(x, y);
            if (t != kSiteTypeA && t != kSiteTypeB && t != kSiteTypeRiver) {
                S(5);
                call<SetScreenBufferPixel>(i16(x + kSiteColumns), y, 0);
                call<SetScreenBufferPixel>(i16(x + kSiteColumns), i16(y + kSiteCopyRows), 0);
                continue;
            }
            int16_t sum = 0;
            for (int16_t k = 0; k < kRadiusSquares; ++k) {
                S(6);
                const int16_t u = i16(x + g_cityRadiusDX[k]);
                const int16_t w = i16(y + g_cityRadiusDY[k]);
                const int16_t tt = square_type(u, w);
                const int16_t corner = i16((u + w) & 3);
                const int16_t bonus =
                    (tt == kSiteTypeB || tt == kSiteTypeRiver) && (corner == 0 || corner == 3)
                        ? kPatternBonus
                        : 0;
                S(7);
                const int16_t e =
                    call<HasSpecialResource>(tt, u, w) != 0 ? i16(tt + kTerrainRules) : tt;
                const int16_t weight = k == 0                 ? kFirstEntryWeight
                                       : k <= kLastInnerEntry ? kInnerEntryWeight
                                                              : kOuterEntryWeight;
                sum = i16(sum + (bonus + value[e]) * weight);
            }
            S(8);
            const int16_t corner = i16((x + y) & 3);
            if (t != kSiteTypeA && (corner == 1 || corner == 2)) sum = i16(sum - kPatternPenalty);
            S(9);
            const int16_t level = call<ClampInt>(div16(i16(sum - kSiteBase), kSiteStep),
                                                 kSiteMinLevel, kSiteMaxLevel);
            S(10);
            const int16_t v = i16(level / 2 + kSiteValueBase);
            call<SetScreenBufferPixel>(i16(x + kSiteColumns), y, v);
            call<SetScreenBufferPixel>(i16(x + kSiteColumns), i16(y + kSiteCopyRows), v);
            S(11);
            const int16_t b = body_byte(x, y);
            g_bodyCitySiteCounts[b] = i16(g_bodyCitySiteCounts[b] + 1);
        }
    }
}
