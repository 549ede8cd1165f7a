// A region indexed by rows for drawing calls that ask many times where a
// small box lies in one region, as the blits of a map's tiles do. The region
// is cut at every top and bottom of its rectangles into bands of rows; a
// band lists the rectangles that cover it, by their left sides. A box finds
// the band of its top row by a binary search, and the rectangle that holds
// its top-left pixel after a compare or two; its pieces are found from the
// bands it spans, without passing over the rest of the region.
//
// The index stands for the region as it was when it was made: its owner
// rebuilds it when the region may have changed.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/w16/gdi/rgn.h"

// At most this many (band, rectangle) pairs; a region that needs more is
// left without an index (RgnBands::indexed 0) and searched as a list.
inline constexpr uint32_t kRgnBandEntries = 4096;

struct RgnBands {
    int32_t indexed = 0;
    int32_t edges = 0;  // band b holds rows edge[b] .. edge[b + 1] - 1
    int16_t edge[2 * kRgnMaxRects];
    // Band b's rectangles (indexes into the region) are
    // entry[first[b]] .. entry[first[b + 1] - 1], by their left sides.
    uint16_t first[2 * kRgnMaxRects];
    uint8_t entry[kRgnBandEntries];
};

// Indexes the region (empty regions too).
void rgn_bands_build(RgnBands &bands, const Rgn &rgn);

// The band holding row y: -1 above the first, edges - 1 or more below the
// last (these hold no rectangle).
inline int32_t rgn_bands_row(const RgnBands &bands, int32_t y) {
    int32_t lo = 0, n = bands.edges;
    // The number of edges at or above y, halving the range each step.
    while (n > 0) {
        const int32_t half = n / 2;
        if (bands.edge[lo + half] <= y) {
            lo += half + 1;
            n -= half + 1;
        } else {
            n = half;
        }
    }
    return lo - 1;
}

// The index of the region's rectangle that holds the whole box (half-open,
// not empty), or -1 when none does; b is the band of the box's top row
// (rgn_bands_row). The bands must be indexed.
inline int32_t rgn_bands_holder_in(const RgnBands &bands, const Rgn &rgn, int32_t b, int32_t left,
                                   int32_t right, int32_t bottom) {
    if (b < 0 || b >= bands.edges - 1) return -1;
    for (uint32_t i = bands.first[b]; i < bands.first[b + 1]; ++i) {
        const W16Rect &r = rgn.rects[bands.entry[i]];
        if (r.left > left) break;
        if (left < r.right) {
            const bool whole = right <= r.right && bottom <= r.bottom;
            return whole ? bands.entry[i] : -1;
        }
    }
    return -1;
}
// The same, the band found from the box's top row.
inline int32_t rgn_bands_holder(const RgnBands &bands, const Rgn &rgn, int32_t left, int32_t top,
                                int32_t right, int32_t bottom) {
    return rgn_bands_holder_in(bands, rgn, rgn_bands_row(bands, top), left, right, bottom);
}

// Calls f(rect) for each of the region's rectangles that meets the box
// (half-open, not empty), each once, band after band; top_band is the band
// of the box's top row (rgn_bands_row). The bands must be indexed.
template <typename F>
void rgn_bands_meeting_in(const RgnBands &bands, const Rgn &rgn, int32_t top_band, int32_t left,
                          int32_t right, int32_t bottom, F f) {
    const int32_t start = std::max(top_band, 0);
    for (int32_t b = start; b < bands.edges - 1 && bands.edge[b] < bottom; ++b) {
        for (uint32_t i = bands.first[b]; i < bands.first[b + 1]; ++i) {
            const W16Rect &r = rgn.rects[bands.entry[i]];
            if (r.left >= right) break;
            // A rectangle that began in an earlier band of the box was met
            // there.
            if (r.right <= left || (b != start && r.top != bands.edge[b])) continue;
            f(r);
        }
    }
}
// The same, the band found from the box's top row.
template <typename F>
void rgn_bands_meeting(const RgnBands &bands, const Rgn &rgn, int32_t left, int32_t top,
                       int32_t right, int32_t bottom, F f) {
    rgn_bands_meeting_in(bands, rgn, rgn_bands_row(bands, top), left, right, bottom, f);
}
