// Nearest-colour matching for the 16-colour conversion of pictures: a k-d
// tree over the palette answers box queries, and a cache of candidate lists
// per colour cell, split in up to three levels, spares most tree searches.
// The nearest colour is the candidate with the smallest sum of squared
// component differences.
#include <cstdlib>

#include "core/gen/seg/shell/seg025_10C0.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_mem.h"
#include "rt/rt_qsort.h"

using namespace gv;

namespace {

constexpr int16_t kSquares = 512;
constexpr uint16_t kCacheBytes = 60000;
constexpr uint16_t kSplitFlagBytes = 20000;
constexpr uint16_t kCellTableBytes = 40000;
constexpr uint16_t kNoList = 0xFFFF;
constexpr uint16_t kEmptyNode = 0xFFFF;
constexpr int16_t kTopCells = 4096;
constexpr int16_t kLastSplitBase = 19983;  // the last base whose 8 sub-cells fit the blocks
constexpr int16_t kSubCells = 8;
constexpr int16_t kAxes = 3;
constexpr int32_t kFarthest = 0x7FFFFFFF;
constexpr uint16_t kSortElement = 2;
constexpr uint8_t kFillEmpty = 0xFF;

// The palette entry's component (0 red, 1 green, 2 blue) of palette index i.
uint8_t component(uint32_t palette, uint16_t i, int16_t axis) {
    return mem_rd8(fp_add(palette, 4 * i + axis));
}

// Each level's search: the step the box grows by, the mask of the cell's
// bits and the half-size that centres the box on the cell.
struct CellLevel {
    int16_t step;
    uint16_t mask;
    int16_t half;
};
constexpr CellLevel kLevels[] = {{24, 0xF0, 8}, {12, 0xF8, 4}, {6, 0xFC, 2}};

void set_search_box(int16_t radius, int16_t cr, int16_t cg, int16_t cb) {
    g_searchMinR = i16(cr - radius);
    g_searchMaxR = i16(cr + radius);
    g_searchMinG = i16(cg - radius);
    g_searchMaxG = i16(cg + radius);
    g_searchMinB = i16(cb - radius);
    g_searchMaxB = i16(cb + radius);
}

// The three comparators differ only in the component they compare.
template <const FrameRecord &R, int16_t axis>
int16_t compare_by(uint32_t first, uint32_t second) {
    constexpr Marks<R> S{};
    S(1);
    const uint8_t a = component(g_kdPalette, mem_rd16(first), axis);
    const uint8_t b = component(g_kdPalette, mem_rd16(second), axis);
    S(2);
    if (a > b) return ax(int16_t{1});
    S(3);
    if (a < b) return ax(int16_t{-1});
    return ax(int16_t{0});
}

}  // namespace

// 10C0:0A71 CompareColorIndicesByRed
int16_t CompareColorIndicesByRed(uint32_t site, uint32_t first, uint32_t second) {
    FrameGuard f(FR_CompareColorIndicesByRed, site);
    return compare_by<FR_CompareColorIndicesByRed, 0>(first, second);
}

// 10C0:0AD9 CompareColorIndicesByGreen
int16_t CompareColorIndicesByGreen(uint32_t site, uint32_t first, uint32_t second) {
    FrameGuard f(FR_CompareColorIndicesByGreen, site);
    return compare_by<FR_CompareColorIndicesByGreen, 1>(first, second);
}

// 10C0:0B45 CompareColorIndicesByBlue
int16_t CompareColorIndicesByBlue(uint32_t site, uint32_t first, uint32_t second) {
    FrameGuard f(FR_CompareColorIndicesByBlue, site);
    return compare_by<FR_CompareColorIndicesByBlue, 2>(first, second);
}

// 10C0:F240 InitColorMatchBuffers: the table of squares and the three cell
// blocks (fixed, zero-filled). The blocks are not checked, as in the game: a
// block that could not be had leaves a null pointer, whose first use stops
// the machine.
int16_t InitColorMatchBuffers(uint32_t site) {
    auto [f, S] = open_frame<FR_InitColorMatchBuffers>(site);
    for (int16_t k = 0; k < kSquares; ++k) {
        S(1);
        g_squareTable[k] = static_cast<uint32_t>(k * k);
    }
    S(2);
    g_hColorCandidateCache =
        pascal<API_GlobalAlloc>(win16::GMEM_ZEROINIT, uint32_t{kCacheBytes});
    S(3);
    g_colorCandidateCache =
        pascal<API_GlobalLock>(g_hColorCandidateCache.get());
    S(4);
    g_hColorCellFlags = pascal<API_GlobalAlloc>(win16::GMEM_ZEROINIT, uint32_t{kSplitFlagBytes});
    S(5);
    g_colorCellSplitFlags = pascal<API_GlobalLock>(g_hColorCellFlags.get());
    S(6);
    g_hColorCellTable = pascal<API_GlobalAlloc>(win16::GMEM_ZEROINIT, uint32_t{kCellTableBytes});
    S(7);
    g_colorCellTable = pascal<API_GlobalLock>(g_hColorCellTable.get());
    S(8);
    return ax(int16_t{1});
}

// 10C0:F1C0 FreeColorMatchBuffers: the cache, the flags, the table.
void FreeColorMatchBuffers(uint32_t site) {
    auto [f, S] = open_frame<FR_FreeColorMatchBuffers>(site);
    S(1);
    pascal<API_GlobalUnlock>(g_hColorCandidateCache.get());
    pascal<API_GlobalFree>(g_hColorCandidateCache.get());
    S(2);
    pascal<API_GlobalUnlock>(g_hColorCellFlags.get());
    pascal<API_GlobalFree>(g_hColorCellFlags.get());
    S(3);
    pascal<API_GlobalUnlock>(g_hColorCellTable.get());
    pascal<API_GlobalFree>(g_hColorCellTable.get());
}

// 10C0:F080 BuildPaletteKdTree: the tree over the n colours of the palette,
// with an empty cell cache.
int16_t BuildPaletteKdTree(uint32_t site, uint32_t palette, int16_t n) {
    auto [f, S] = open_frame<FR_BuildPaletteKdTree>(site);
    S(1);
    g_kdDepth = 0;
    g_kdMedianToggle = 1;
    g_kdCurrentComparator = FR_CompareColorIndicesByRed.address;
    g_kdPalette = palette;
    g_colorCacheUsed = 0;
    g_colorCellNextFree = kTopCells;
    g_kdNumColors = n;
    S(2);
    call<rt__fmemset>(g_kdTreeNodes.addr, int16_t{kFillEmpty}, u16(2 * g_kdTreeNodes.count));
    S(3);
    call<rt__fmemset>(g_kdSortIndices.addr, 0, u16(2 * g_kdSortIndices.count));
    S(4);
    call<rt__fmemset>(g_colorCellTable.get(), int16_t{kFillEmpty}, kCellTableBytes);
    S(5);
    call<rt__fmemset>(g_colorCellSplitFlags.get(), 0, kSplitFlagBytes);
    S(6);
    call<rt__fmemset>(g_colorCandidateCache.get(), 0, kCacheBytes);
    for (int16_t i = 0; i < n; ++i) {
        S(7);
        g_kdSortIndices[i] = i;
    }
    S(8);
    call<BuildKdTreeNode>(0, i16(n - 1), 0);
    S(9);
    return ax(int16_t{1});
}

// 10C0:F040 BuildKdTreeNode: the subtree at node from the sort indices
// lo..hi, split at the median of the current depth's component. The toggle
// that picks the upper or lower median of an even slice is one flag for the
// whole build, flipped in the order of the recursion.
void BuildKdTreeNode(uint32_t site, int16_t lo, int16_t hi, int16_t node) {
    auto [f, S] = open_frame<FR_BuildKdTreeNode>(site);
    S(1);
    const uint32_t comparator = g_kdCurrentComparator;
    const int16_t lower = i16(2 * node + 1);
    const int16_t upper = i16(2 * node + 2);
    const bool marks = 2 * node < 3 * g_kdNumColors;
    S(2);
    if (lo >= hi) {
        S(3);
        g_kdTreeNodes[node] = g_kdSortIndices[lo].get();
        S(4);
        if (marks) {
            g_kdTreeNodes[upper] = i16(kEmptyNode);
            g_kdTreeNodes[lower] = i16(kEmptyNode);
        }
        return;
    }
    S(5);
    call<rt_qsort>(g_kdSortIndices[lo].addr, u16(hi - lo + 1), kSortElement, comparator);
    S(6);
    int16_t m = 0;
    if (((hi - lo) & 1) != 0) {
        m = i16(div16(i16(lo + hi), 2) + (g_kdMedianToggle != 0 ? 1 : 0));
        S(7);
        g_kdMedianToggle = g_kdMedianToggle != 0 ? 0 : 1;
    } else {
        m = div16(i16(lo + hi), 2);
    }
    S(8);
    g_kdTreeNodes[node] = g_kdSortIndices[m].get();
    S(9);
    g_kdDepth += 1;
    g_kdCurrentComparator = g_kdAxisComparators[mod16(g_kdDepth, kAxes)].get();
    S(10);
    if (hi - lo == 1) {
        S(11);
        if (g_kdMedianToggle != 0) {
            call<BuildKdTreeNode>(i16(m + 1), hi, upper);
            S(12);
            if (marks) g_kdTreeNodes[lower] = i16(kEmptyNode);
        } else {
            S(13);
            call<BuildKdTreeNode>(lo, i16(m - 1), lower);
            S(14);
            if (marks) g_kdTreeNodes[upper] = i16(kEmptyNode);
        }
    } else {
        S(15);
        call<BuildKdTreeNode>(lo, i16(m - 1), lower);
        S(16);
        call<BuildKdTreeNode>(i16(m + 1), hi, upper);
    }
    S(17);
    g_kdDepth -= 1;
    g_kdCurrentComparator = comparator;
}

// 10C0:F280 KdTreeRangeSearch: appends the palette indices of the subtree at
// node that lie in the search box: the node, then the upper subtree, then the
// lower one.
void KdTreeRangeSearch(uint32_t site, int16_t node) {
    auto [f, S] = open_frame<FR_KdTreeRangeSearch>(site);
    S(1);
    const uint16_t index = u16(g_kdTreeNodes[node].get());
    const uint32_t palette = g_kdPalette;
    const int16_t v = component(palette, index, mod16(g_kdDepth, kAxes));
    const int16_t mins[kAxes] = {g_searchMinR, g_searchMinG, g_searchMinB};
    const int16_t maxs[kAxes] = {g_searchMaxR, g_searchMaxG, g_searchMaxB};
    S(2);
    const bool lower = v >= mins[mod16(g_kdDepth, kAxes)];
    const bool upper = v <= maxs[mod16(g_kdDepth, kAxes)];
    S(3);
    if (lower && upper) {
        bool inside = true;
        for (int16_t a = 0; a < kAxes; ++a) {
            const int16_t c = component(palette, index, a);
            if (c < mins[a] || c > maxs[a]) inside = false;
        }
        if (inside) {
            S(4);
            g_kdCandidateList[g_candidateCount] = u8(index);
            g_candidateCount += 1;
        }
    }
    S(5);
    g_kdDepth += 1;
    const int16_t up = i16(2 * node + 2);
    const int16_t down = i16(2 * node + 1);
    S(6);
    if (upper && u16(g_kdTreeNodes[up].get()) != kEmptyNode)
        call<KdTreeRangeSearch>(up);
    S(7);
    if (lower && u16(g_kdTreeNodes[down].get()) != kEmptyNode)
        call<KdTreeRangeSearch>(down);
    S(8);
    g_kdDepth -= 1;
}

// 10C0:F180 FindNearestPaletteColor: the palette index nearest to the colour
// (red, green, blue words of 0..255), through the cell cache.
int16_t FindNearestPaletteColor(uint32_t site, ByVal<8> colour, uint32_t palette) {
    auto [f, S] = open_frame<FR_FindNearestPaletteColor>(site);
    S(1);
    const int16_t red = i16(mem_rd16(colour.addr));
    const int16_t green = i16(mem_rd16(fp_add(colour.addr, 2)));
    const int16_t blue = i16(mem_rd16(fp_add(colour.addr, 4)));
    const uint32_t flags = g_colorCellSplitFlags;
    const uint32_t table = g_colorCellTable;
    const uint32_t cache = g_colorCandidateCache;
    // The cell of the colour at each level, its offset in the table.
    const int16_t sub2 = i16((((red >> 1) & 4) | ((green >> 2) & 2)) + ((blue >> 3) & 1));
    const int16_t sub3 = i16(((red & 4) | ((green >> 1) & 2)) + ((blue >> 2) & 1));

    uint32_t list = 0;  // the candidates: the cache's list or the fresh one
    for (;;) {
        S(2);
        int16_t level = 0;
        int16_t cell = i16(((red << 4) & 0xF00) | (green & 0xF0) | ((blue >> 4) & 0xF));
        if (mem_rd8(fp_add(flags, cell)) != 0) {
            S(3);
            level = 1;
            cell = i16(mem_rd16(fp_add(table, 2 * cell)) + sub2);
            if (mem_rd8(fp_add(flags, cell)) != 0) {
                S(4);
                level = 2;
                cell = i16(mem_rd16(fp_add(table, 2 * cell)) + sub3);
            }
        }
        const CellLevel &lv = kLevels[level];
        S(5);
        const uint16_t stored = mem_rd16(fp_add(table, 2 * cell));
        if (stored != kNoList) {
            S(6);
            g_candidateCount = mem_rd8(fp_add(cache, stored));
            list = fp_add(cache, stored + 1);
            break;
        }
        S(7);
        g_colorSearchRadius = lv.step;
        const int16_t cr = i16((red & lv.mask) | lv.half);
        const int16_t cg = i16((green & lv.mask) | lv.half);
        const int16_t cb = i16((blue & lv.mask) | lv.half);
        set_search_box(g_colorSearchRadius, cr, cg, cb);
        S(8);
        g_candidateCount = 0;
        g_kdDepth = 0;
        g_kdPalette = palette;
        call<KdTreeRangeSearch>(0);
        for (;;) {
            S(9);
            if (g_candidateCount != 0) break;
            S(10);
            g_colorSearchRadius += lv.step;
            set_search_box(g_colorSearchRadius, cr, cg, cb);
            g_kdDepth = 0;
            call<KdTreeRangeSearch>(0);
        }
        const int16_t count = g_candidateCount;
        S(11);
        if (count > g_colorCellSplitThreshold && level < 2 &&
            g_colorCellNextFree <= kLastSplitBase) {
            S(12);
            mem_wr8(fp_add(flags, cell), 1);
            mem_wr16(fp_add(table, 2 * cell), u16(g_colorCellNextFree.get()));
            g_colorCellNextFree += kSubCells;
            continue;
        }
        S(13);
        const uint16_t used = u16(g_colorCacheUsed.get());
        if (u16(kCacheBytes - used) > u16(count + 1)) {
            S(14);
            mem_wr16(fp_add(table, 2 * cell), used);
            S(15);
            mem_wr8(fp_add(cache, used), u8(count));
            S(16);
            call<rt__fmemcpy>(fp_add(cache, used + 1), g_kdCandidateList.addr, u16(count));
            S(17);
            g_colorCacheUsed = i16(used + count + 1);
        }
        list = g_kdCandidateList.addr;
        break;
    }

    S(18);
    if (g_candidateCount == 1) return ax(int16_t{mem_rd8(list)});
    // The best distance follows every candidate: after a farther one it
    // rises, so a later candidate nearer than that one but farther than the
    // result so far still replaces the result. This is the game's choice of
    // colour and the converted pictures depend on it.
    int32_t best = kFarthest;
    int16_t result = 0;
    for (int16_t i = 0; i < g_candidateCount; ++i) {
        S(19);
        const uint8_t c = mem_rd8(fp_add(list, i));
        const int32_t d =
            static_cast<int32_t>(g_squareTable[std::abs(i16(red - component(palette, c, 0)))] +
                                 g_squareTable[std::abs(i16(green - component(palette, c, 1)))] +
                                 g_squareTable[std::abs(i16(blue - component(palette, c, 2)))]);
        S(20);
        if (d < best) {
            result = c;
            best = d;
            if (d == 0) break;
        } else {
            best = d;
        }
    }
    S(21);
    return ax(result);
}
