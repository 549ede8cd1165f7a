#include "platform/w16/gdi/view_clip.h"

#include <algorithm>

#include "platform/w16/gdi/gdi_dc.h"

ViewClip g_view_clips[kViewClipSlots];
uint32_t g_view_clip_last = 0;
uint32_t g_view_clip_epoch = 0;

namespace {

uint32_t g_view_clip_next = 0;  // the slot made next

// The pieces of a box cut into more than a remembered one holds, good until
// the next box is worked out.
W16Rect g_spill[kRgnMaxRects];

}  // namespace

ViewClip &view_clip_find(const Rgn *rgn, uint64_t gen) {
    for (uint32_t i = 0; i < kViewClipSlots; ++i) {
        if (g_view_clips[i].rgn == rgn && g_view_clips[i].gen == gen) {
            g_view_clip_last = i;
            return g_view_clips[i];
        }
    }
    const uint32_t i = g_view_clip_next;
    g_view_clip_next = (i + 1) % kViewClipSlots;
    if (++g_view_clip_epoch == 0) {
        // Once in four billion makings: no remembered box may outlive its
        // epoch's number coming round again. The other clips are forgotten
        // too: set back to epoch 0, they would take the boxes of the regions
        // made before them in their slots.
        for (ViewClip &c : g_view_clips) {
            c.rgn = nullptr;
            c.epoch = 0;
            for (TileCutEntry &e : c.cuts) e.epoch = 0;
        }
        g_view_clip_epoch = 1;
    }
    ViewClip &v = g_view_clips[i];
    v.rgn = rgn;
    v.gen = gen;
    v.epoch = g_view_clip_epoch;
    rgn_bands_build(v.bands, *rgn);
    v.asked_y = INT32_MIN;
    g_view_clip_last = i;
    return v;
}

TileCut view_clip_work_out(ViewClip &v, TileCutEntry &e, int32_t left, int32_t top, int32_t right,
                           int32_t bottom, const W16Rect &box_of_region) {
    const Rgn &rgn = *v.rgn;
    // The box within the region's bounding box: the rectangles lie inside it.
    const int32_t wl = std::max<int32_t>(left, box_of_region.left);
    const int32_t wt = std::max<int32_t>(top, box_of_region.top);
    const int32_t wr = std::min<int32_t>(right, box_of_region.right);
    const int32_t wb = std::min<int32_t>(bottom, box_of_region.bottom);
    uint32_t count = 0;
    int32_t holder = -1;
    W16Rect bounds{};
    // Each piece with the bounds grown by it (the pieces lie inside the
    // screen: their bounds fit in 16 bits).
    auto add = [&](int32_t l, int32_t t, int32_t r, int32_t b) {
        const W16Rect p = gdi_rect(l, t, r, b);
        bounds = count == 0
                     ? p
                     : W16Rect{std::min(bounds.left, p.left), std::min(bounds.top, p.top),
                               std::max(bounds.right, p.right), std::max(bounds.bottom, p.bottom)};
        g_spill[count++] = p;
    };
    if (wl < wr && wt < wb) {
        const int32_t top_band = v.row(wt);
        const bool uncut = wl == left && wt == top && wr == right && wb == bottom;
        if (uncut) holder = rgn_bands_holder_in(v.bands, rgn, top_band, left, right, bottom);
        if (holder >= 0) {
            add(left, top, right, bottom);
        } else {
            rgn_bands_meeting_in(v.bands, rgn, top_band, wl, wr, wb, [&](const W16Rect &r) {
                add(std::max<int32_t>(wl, r.left), std::max<int32_t>(wt, r.top),
                    std::min<int32_t>(wr, r.right), std::min<int32_t>(wb, r.bottom));
            });
        }
    }
    if (count > kTileCutPieces) return TileCut{g_spill, count, holder, bounds};
    e.left = left;
    e.top = top;
    e.right = right;
    e.bottom = bottom;
    e.epoch = v.epoch;
    e.holder = static_cast<int16_t>(holder);
    e.count = static_cast<uint16_t>(count);
    e.bounds = bounds;
    std::copy(g_spill, g_spill + count, e.pieces);
    return TileCut{e.pieces, e.count, e.holder, e.bounds};
}
