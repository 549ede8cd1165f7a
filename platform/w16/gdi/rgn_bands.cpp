#include "platform/w16/gdi/rgn_bands.h"

#include <algorithm>
#include <numeric>

void rgn_bands_build(RgnBands &bands, const Rgn &rgn) {
    const uint32_t n = rgn.count;
    uint32_t edges = 0;
    for (uint32_t i = 0; i < n; ++i) {
        bands.edge[edges++] = rgn.rects[i].top;
        bands.edge[edges++] = rgn.rects[i].bottom;
    }
    std::sort(bands.edge, bands.edge + edges);
    edges = static_cast<uint32_t>(std::unique(bands.edge, bands.edge + edges) - bands.edge);
    bands.edges = static_cast<int32_t>(edges);
    // The rectangles by their left sides; those of one band do not overlap.
    uint8_t by_left[kRgnMaxRects];
    std::iota(by_left, by_left + n, uint8_t{0});
    std::sort(by_left, by_left + n,
              [&](uint8_t a, uint8_t b) { return rgn.rects[a].left < rgn.rects[b].left; });
    uint32_t used = 0;
    for (uint32_t b = 0; b + 1 < edges; ++b) {
        bands.first[b] = static_cast<uint16_t>(used);
        // Every top and bottom is an edge: a rectangle that covers the
        // band's first row covers the whole band.
        for (uint32_t k = 0; k < n; ++k) {
            const W16Rect &r = rgn.rects[by_left[k]];
            if (r.top > bands.edge[b] || r.bottom <= bands.edge[b]) continue;
            if (used == kRgnBandEntries) {
                bands.indexed = 0;
                return;
            }
            bands.entry[used++] = by_left[k];
        }
    }
    if (edges > 0) bands.first[edges - 1] = static_cast<uint16_t>(used);
    bands.indexed = 1;
}
