// The clip of the blits that draw a window's tiles: the window's kept
// region indexed by bands of rows, and the pieces of the boxes drawn into it
// before. A map is drawn tile by tile at the same places again and again; a
// box asked again while the region is the same takes its pieces as they were
// found the first time, without a search through the bands.
//
// A few regions are kept, each good while the window tree is at the
// generation it was made for (a kept region changes only with it): the map,
// the world map and a panel or two are drawn in turns.
#pragma once

#include <cstdint>

#include "platform/w16/gdi/rgn.h"
#include "platform/w16/gdi/rgn_bands.h"

// The pieces a remembered box may have; a box cut into more is worked out
// on each call.
inline constexpr uint32_t kTileCutPieces = 5;
// The boxes remembered for one region (a power of two), each in the place
// its left-top corner hashes to: a box drawn there later replaces it.
inline constexpr uint32_t kTileCuts = 1024;
// The regions kept.
inline constexpr uint32_t kViewClipSlots = 4;

// Where a box falls in a region: its pieces (the box within each of the
// region's rectangles that meet it, none when it is hidden) and their
// bounds, and the rectangle that holds the whole box, or -1.
struct TileCut {
    const W16Rect *pieces;
    uint32_t count;
    int32_t holder;
    W16Rect bounds;  // when count is not 0
};

struct TileCutEntry {
    int32_t left, top, right, bottom;  // the box, screen coordinates
    uint32_t epoch;                    // the clip's epoch when found
    int16_t holder;
    uint16_t count;
    W16Rect bounds;
    W16Rect pieces[kTileCutPieces];
};

struct ViewClip {
    const Rgn *rgn = nullptr;
    uint64_t gen = 0;
    // Every making of a clip takes a new epoch: a remembered box of another
    // epoch is of an earlier region.
    uint32_t epoch = 0;
    RgnBands bands;
    // The band of the row asked last: the tiles of a map's row share their
    // top row, and all but the first skip the search.
    int32_t asked_y = INT32_MIN;
    int32_t asked_band = -1;
    TileCutEntry cuts[kTileCuts];

    int32_t row(int32_t y) {
        if (y != asked_y) {
            asked_y = y;
            asked_band = rgn_bands_row(bands, y);
        }
        return asked_band;
    }
};

// The kept clips, the one found last, and the epoch of the one made last.
extern ViewClip g_view_clips[kViewClipSlots];
extern uint32_t g_view_clip_last;
extern uint32_t g_view_clip_epoch;

// The clip of the region at the window-tree generation: found among the
// kept ones, or made in place of the one made longest ago.
ViewClip &view_clip_find(const Rgn *rgn, uint64_t gen);
inline ViewClip &view_clip(const Rgn *rgn, uint64_t gen) {
    ViewClip &v = g_view_clips[g_view_clip_last];
    if (v.rgn == rgn && v.gen == gen) [[likely]]
        return v;
    return view_clip_find(rgn, gen);
}

// The place of a box in the remembered ones.
inline uint32_t tile_cut_slot(int32_t left, int32_t top) {
    const uint32_t h =
        static_cast<uint32_t>(left) * 0x9E3779B1u + static_cast<uint32_t>(top) * 0x85EBCA77u;
    return h >> 22;
}
static_assert(kTileCuts == 1u << (32 - 22), "tile_cut_slot gives the top bits of the hash");

// Works out where a box (not empty) falls in the clip's region (its bands
// indexed; box_of_region its bounding box) and remembers it when it has few
// enough pieces. The pieces stay good until the next call.
TileCut view_clip_work_out(ViewClip &v, TileCutEntry &e, int32_t left, int32_t top, int32_t right,
                           int32_t bottom, const W16Rect &box_of_region);

// Where the box (not empty) falls in the clip's region: remembered, or
// worked out.
inline TileCut view_clip_cut(ViewClip &v, int32_t left, int32_t top, int32_t right, int32_t bottom,
                             const W16Rect &box_of_region) {
    TileCutEntry &e = v.cuts[tile_cut_slot(left, top)];
    if (e.epoch == v.epoch && e.left == left && e.top == top && e.right == right &&
        e.bottom == bottom) [[likely]]
        return TileCut{e.pieces, e.count, e.holder, e.bounds};
    return view_clip_work_out(v, e, left, top, right, bottom, box_of_region);
}
