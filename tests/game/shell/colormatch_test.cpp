// Nearest-colour matching over the sixteen display colours: the tree's
// shape, the candidate boxes against a brute-force search of the palette,
// the whole tree and the order of each list against an independent build,
// the cell cache and its splits, and the game's scan of a candidate list
// (the best distance follows every candidate, so a later candidate can win
// after a farther one).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "core/gen/seg/shell/seg025_10C0.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"
#include "tests/game/shell_kit.h"

namespace colormatch_test_cpp {

using namespace gv;

constexpr int kColours = 16;
constexpr uint16_t kNoList = 0xFFFF;
constexpr int kTopCells = 4096;

using Rgb = std::array<int, 3>;

int distance(const Rgb &a, const Rgb &b) {
    int d = 0;
    for (int k = 0; k < 3; ++k) d += (a[k] - b[k]) * (a[k] - b[k]);
    return d;
}

// The game's scan of a candidate list: the first of equal distances wins,
// a distance of 0 ends the scan, and the best distance becomes every
// candidate's distance in turn.
int game_scan(const std::vector<int> &list, const std::vector<int> &dist) {
    if (list.size() == 1) return list[0];
    int64_t best = 0x7FFFFFFF;
    int result = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (dist[i] < best) {
            result = list[i];
            if (dist[i] == 0) break;
        }
        best = dist[i];
    }
    return result;
}

class ColorMatchTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        colour_ = take(8);
        ASSERT_EQ(call_c(kSite, InitColorMatchBuffers), 1);
        ASSERT_EQ(call_c(kSite, BuildPaletteKdTree, g_vga16Palette.addr, int16_t{kColours}), 1);
        for (int i = 0; i < kColours; ++i)
            palette_[i] = {g_vga16Palette[i][0], g_vga16Palette[i][1], g_vga16Palette[i][2]};
    }
    void TearDown() override {
        call_c(kSite, FreeColorMatchBuffers);
        ShellTest::TearDown();
    }
    int nearest(const Rgb &c) {
        for (int k = 0; k < 3; ++k) mem_wr16(colour_ + 2 * k, static_cast<uint16_t>(c[k]));
        mem_wr16(colour_ + 6, 0xBEEF);  // the spare word is not read
        return call_c(kSite, FindNearestPaletteColor, ByVal<8>{colour_}, g_vga16Palette.addr);
    }
    static uint16_t table_at(int cell) { return mem_rd16(fp_add(g_colorCellTable, 2 * cell)); }
    static uint8_t split_at(int cell) { return mem_rd8(fp_add(g_colorCellSplitFlags, cell)); }
    // The cell that holds the colour now and its level (0, 1, 2), by the
    // split flags and the table, as the cells are laid out.
    static std::pair<int, int> cell_of(const Rgb &c) {
        int cell = ((c[0] << 4) & 0xF00) | (c[1] & 0xF0) | ((c[2] >> 4) & 0xF);
        int level = 0;
        for (int bit = 3; bit >= 2 && split_at(cell) != 0; --bit) {
            cell = table_at(cell) + 4 * ((c[0] >> bit) & 1) + 2 * ((c[1] >> bit) & 1) +
                   ((c[2] >> bit) & 1);
            ++level;
        }
        return {cell, level};
    }
    // The palette colours in the smallest box around the colour's cell
    // (grown by the level's step) that holds any: what the range search
    // must find, in palette order.
    std::vector<int> box_colours(const Rgb &c, int level) const {
        static constexpr int kStep[] = {24, 12, 6};
        static constexpr int kMask[] = {0xF0, 0xF8, 0xFC};
        static constexpr int kHalf[] = {8, 4, 2};
        for (int radius = kStep[level];; radius += kStep[level]) {
            std::vector<int> in;
            for (int i = 0; i < kColours; ++i) {
                bool inside = true;
                for (int k = 0; k < 3; ++k) {
                    const int centre = (c[k] & kMask[level]) | kHalf[level];
                    if (palette_[i][k] < centre - radius || palette_[i][k] > centre + radius)
                        inside = false;
                }
                if (inside) in.push_back(i);
            }
            if (!in.empty()) return in;
        }
    }
    uint32_t colour_ = 0;
    std::array<Rgb, kColours> palette_{};
};

TEST_F(ColorMatchTest, TheRootHoldsTheUpperMedianByRed) {
    std::vector<int> order(kColours);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return palette_[a][0] < palette_[b][0]; });
    EXPECT_EQ(g_kdTreeNodes[0], order[kColours / 2]);
    // Every colour is in the tree once.
    std::vector<int> seen;
    for (int n = 0; n < static_cast<int>(g_kdTreeNodes.count); ++n) {
        const uint16_t v = static_cast<uint16_t>(g_kdTreeNodes[n].get());
        if (v != 0xFFFF) seen.push_back(v);
    }
    std::sort(seen.begin(), seen.end());
    std::vector<int> all(kColours);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(seen, all);
}

TEST_F(ColorMatchTest, EveryAnswerComesFromTheBruteForceBoxScannedTheGamesWay) {
    // A grid over the colour cube, then again in another order (answered
    // from the cache), each query checked against the palette itself.
    std::vector<Rgb> queries;
    for (int r = 0; r < 256; r += 17)
        for (int g = 3; g < 256; g += 23)
            for (int b = 5; b < 256; b += 29) queries.push_back({r, g, b});
    const size_t first_pass = queries.size();
    for (size_t i = 0; i < first_pass; i += 7) queries.push_back(queries[first_pass - 1 - i]);
    int exact = 0;
    for (const Rgb &q : queries) {
        SCOPED_TRACE(std::to_string(q[0]) + "," + std::to_string(q[1]) + "," +
                     std::to_string(q[2]));
        const int got = nearest(q);
        const auto [cell, level] = cell_of(q);
        ASSERT_NE(table_at(cell), kNoList) << "the list was kept";
        const uint32_t list_at = fp_add(g_colorCandidateCache, table_at(cell));
        std::vector<int> list;
        for (int i = 0; i < mem_rd8(list_at); ++i) list.push_back(mem_rd8(list_at + 1 + i));
        std::vector<int> sorted = list;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, box_colours(q, level));
        std::vector<int> dist;
        for (int i : list) dist.push_back(distance(q, palette_[i]));
        EXPECT_EQ(got, game_scan(list, dist));
        int best = 0;
        for (int i = 1; i < kColours; ++i)
            if (distance(q, palette_[i]) < distance(q, palette_[best])) best = i;
        if (distance(q, palette_[got]) == distance(q, palette_[best])) ++exact;
    }
    // Most answers are the nearest colour of all.
    EXPECT_GT(exact * 10, static_cast<int>(queries.size()) * 8);
}

// The whole tree and the order of every candidate list, worked through
// independently: slices sorted by red, green, blue by depth, the median of
// an even slice the upper one while the one toggle for the whole build is
// set (it starts set and flips at each even split, lower subtree first); a
// range search lists the node, then its upper subtree, then its lower one.
TEST_F(ColorMatchTest, TheTreeAndEachListFollowTheToggleAndTheSearchOrder) {
    constexpr int kEmpty = -1;
    std::vector<int> nodes(g_kdTreeNodes.count, kEmpty);
    std::vector<int> idx(kColours);
    std::iota(idx.begin(), idx.end(), 0);
    int toggle = 1;
    int depth = 0;
    std::function<void(int, int, int)> build = [&](int lo, int hi, int node) {
        const bool marks = 2 * node < 3 * kColours;
        if (lo >= hi) {
            nodes[node] = idx[lo];
            return;
        }
        const int axis = depth % 3;
        std::stable_sort(idx.begin() + lo, idx.begin() + hi + 1,
                         [&](int a, int b) { return palette_[a][axis] < palette_[b][axis]; });
        int m = (lo + hi) / 2;
        if ((hi - lo) % 2 == 1) {
            m += toggle;
            toggle ^= 1;
        }
        nodes[node] = idx[m];
        ++depth;
        if (hi - lo == 1) {
            if (toggle != 0) {
                build(m + 1, hi, 2 * node + 2);
                if (marks) nodes[2 * node + 1] = kEmpty;
            } else {
                build(lo, m - 1, 2 * node + 1);
                if (marks) nodes[2 * node + 2] = kEmpty;
            }
        } else {
            build(lo, m - 1, 2 * node + 1);
            build(m + 1, hi, 2 * node + 2);
        }
        --depth;
    };
    build(0, kColours - 1, 0);
    for (size_t n = 0; n < nodes.size(); ++n)
        ASSERT_EQ(g_kdTreeNodes[static_cast<int32_t>(n)], nodes[n]) << "node " << n;

    for (int r = 2; r < 256; r += 21) {
        for (int g = 7; g < 256; g += 19) {
            for (int b = 1; b < 256; b += 27) {
                const Rgb q = {r, g, b};
                SCOPED_TRACE(std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b));
                nearest(q);
                const auto [cell, level] = cell_of(q);
                ASSERT_NE(table_at(cell), kNoList);
                const uint32_t list_at = fp_add(g_colorCandidateCache, table_at(cell));
                std::vector<int> list;
                for (int i = 0; i < mem_rd8(list_at); ++i) list.push_back(mem_rd8(list_at + 1 + i));
                // The smallest grown box around the cell that holds a colour.
                static constexpr int kStep[] = {24, 12, 6};
                static constexpr int kMask[] = {0xF0, 0xF8, 0xFC};
                static constexpr int kHalf[] = {8, 4, 2};
                std::vector<int> want;
                for (int radius = kStep[level]; want.empty(); radius += kStep[level]) {
                    std::array<int, 3> lo{}, hi{};
                    for (int k = 0; k < 3; ++k) {
                        const int centre = (q[k] & kMask[level]) | kHalf[level];
                        lo[k] = centre - radius;
                        hi[k] = centre + radius;
                    }
                    std::function<void(int, int)> search = [&](int node, int d) {
                        const Rgb &c = palette_[nodes[node]];
                        const int axis = d % 3;
                        const bool lower = c[axis] >= lo[axis];
                        const bool upper = c[axis] <= hi[axis];
                        bool inside = true;
                        for (int k = 0; k < 3; ++k)
                            if (c[k] < lo[k] || c[k] > hi[k]) inside = false;
                        if (lower && upper && inside) want.push_back(nodes[node]);
                        if (upper && nodes[2 * node + 2] != kEmpty) search(2 * node + 2, d + 1);
                        if (lower && nodes[2 * node + 1] != kEmpty) search(2 * node + 1, d + 1);
                    };
                    search(0, 0);
                }
                EXPECT_EQ(list, want);
            }
        }
    }
}

TEST_F(ColorMatchTest, ACandidateListIsScannedWithTheBestDistanceFollowingEachCandidate) {
    const Rgb q = {100, 90, 80};
    std::vector<int> by_distance(kColours);
    std::iota(by_distance.begin(), by_distance.end(), 0);
    std::stable_sort(by_distance.begin(), by_distance.end(), [&](int a, int b) {
        return distance(q, palette_[a]) < distance(q, palette_[b]);
    });
    const int near = by_distance[0];
    const int middle = by_distance[1];
    const int far = by_distance[2];
    ASSERT_LT(distance(q, palette_[near]), distance(q, palette_[middle]));
    ASSERT_LT(distance(q, palette_[middle]), distance(q, palette_[far]));
    const int exact = middle;
    struct Case {
        std::vector<int> list;
        int want;
        const char *what;
    };
    const Case cases[] = {
        {{near, far, middle}, middle, "after a farther one the middle one wins"},
        {{far, near, middle}, near, "a nearer one stays"},
        {{middle, far, near}, near, "the nearest last wins"},
        {{middle, far}, middle, "a farther one does not replace it"},
        {{near, near}, near, "equal distances keep the first"},
        {{far}, far, "one candidate is the result"},
    };
    const uint16_t offset = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int cell = cell_of(q).first;
        mem_wr16(fp_add(g_colorCellTable, 2 * cell), offset);
        mem_wr8(fp_add(g_colorCandidateCache, offset), static_cast<uint8_t>(c.list.size()));
        for (size_t i = 0; i < c.list.size(); ++i)
            mem_wr8(fp_add(g_colorCandidateCache, offset + 1 + i), static_cast<uint8_t>(c.list[i]));
        EXPECT_EQ(nearest(q), c.want);
    }
    // A colour of the palette is its own answer and ends the scan there.
    const int cell = cell_of(palette_[exact]).first;
    mem_wr16(fp_add(g_colorCellTable, 2 * cell), offset);
    mem_wr8(fp_add(g_colorCandidateCache, offset), 3);
    mem_wr8(fp_add(g_colorCandidateCache, offset + 1), static_cast<uint8_t>(far));
    mem_wr8(fp_add(g_colorCandidateCache, offset + 2), static_cast<uint8_t>(exact));
    mem_wr8(fp_add(g_colorCandidateCache, offset + 3), static_cast<uint8_t>(far));
    EXPECT_EQ(nearest(palette_[exact]), exact);
}

TEST_F(ColorMatchTest, AStoredListSparesTheTreeAndABigListSplitsItsCell) {
    watch(FR_KdTreeRangeSearch, {2});
    // A dark grey: its first boxes are empty and the first that is not
    // holds more colours than the threshold, so its cell is split.
    const Rgb q = {64, 64, 64};
    const int top = ((q[0] << 4) & 0xF00) | (q[1] & 0xF0) | ((q[2] >> 4) & 0xF);
    const int answer = nearest(q);
    const size_t searches = calls().size();
    EXPECT_GT(searches, 0u);
    EXPECT_EQ(split_at(top), 1);
    EXPECT_EQ(table_at(top), kTopCells);
    EXPECT_EQ(g_colorCellNextFree, kTopCells + 8 * cell_of(q).second);
    const auto [cell, level] = cell_of(q);
    EXPECT_GT(level, 0);
    EXPECT_NE(table_at(cell), kNoList);
    // Asked again: the sub-cell's list answers without a tree search.
    EXPECT_EQ(nearest(q), answer);
    EXPECT_EQ(calls().size(), searches);
    // A new tree empties the cache.
    ASSERT_EQ(call_c(kSite, BuildPaletteKdTree, g_vga16Palette.addr, int16_t{kColours}), 1);
    EXPECT_EQ(split_at(top), 0);
    EXPECT_EQ(table_at(top), kNoList);
    EXPECT_EQ(g_colorCacheUsed, 0);
}

TEST_F(ColorMatchTest, AFullCacheLeavesTheCellWithoutAListAndStillAnswers) {
    const Rgb q = {250, 6, 10};
    g_colorCacheUsed = 60000 - 2;  // no room for a count and one index
    const int answer = nearest(q);
    EXPECT_EQ(table_at(cell_of(q).first), kNoList);
    EXPECT_EQ(static_cast<uint16_t>(g_colorCacheUsed.get()), 60000 - 2);
    g_colorCacheUsed = 0;
    EXPECT_EQ(nearest(q), answer);
    EXPECT_EQ(table_at(cell_of(q).first), 0);
}

TEST_F(ColorMatchTest, TheComparatorsOrderByTheirComponentUnsigned) {
    const uint32_t a = take(2);
    const uint32_t b = take(2);
    const auto cmp = [&](int16_t (*fn)(uint32_t, uint32_t, uint32_t), int i, int j) {
        mem_wr16(a, static_cast<uint16_t>(i));
        mem_wr16(b, static_cast<uint16_t>(j));
        return call_c(kSite, fn, a, b);
    };
    for (int i = 0; i < kColours; ++i) {
        for (int j = 0; j < kColours; ++j) {
            const int16_t want[3] = {static_cast<int16_t>((palette_[i][0] > palette_[j][0]) -
                                                          (palette_[i][0] < palette_[j][0])),
                                     static_cast<int16_t>((palette_[i][1] > palette_[j][1]) -
                                                          (palette_[i][1] < palette_[j][1])),
                                     static_cast<int16_t>((palette_[i][2] > palette_[j][2]) -
                                                          (palette_[i][2] < palette_[j][2]))};
            EXPECT_EQ(cmp(CompareColorIndicesByRed, i, j), want[0]);
            EXPECT_EQ(cmp(CompareColorIndicesByGreen, i, j), want[1]);
            EXPECT_EQ(cmp(CompareColorIndicesByBlue, i, j), want[2]);
        }
    }
}

}  // namespace colormatch_test_cpp
