/*
 * Does set arithmetic on regions, each a plain list of at most 256 rectangles whose right and
 * bottom edges lie outside. Intersecting two regions and subtracting a rectangle build their
 * pieces in a static scratch region, then copy the result back over the input. A union subtracts
 * the new rectangle before adding it, so that the pieces do not overlap. The scratch regions are
 * shared by all callers, so two threads must not run these operations at once.
 */
#include "platform/w16/rgn.h"

#include <algorithm>
#include <cstring>

#include "platform/host/host.h"
#include "platform/w16/w16_obs.h"

namespace {

Rgn g_and_scratch;  // collects the pieces of rgn_and
Rgn g_sub_scratch;  // collects the pieces of rgn_sub_rect

// Copies only the rectangles in use. The two must be different regions, since memcpy does not
// allow overlap; rgn_copy checks this.
void copy_rects(Rgn &dst, const Rgn &src) {
    dst.count = src.count;
    std::memcpy(dst.rects, src.rects, src.count * sizeof(W16Rect));
}

// A 257th rectangle: the region becomes the bounding box of its 256 and the
// new one. Written to the log, except while an observer runs (the guard is
// held), where it is only counted so that an observer cannot flood the log.
[[gnu::noinline]] void overflow(Rgn &r, const W16Rect &rect) {
    // The box may cover ground that none of the rectangles did, so a region is no longer exact
    // after this.
    W16Rect box = rect;
    for (uint32_t i = 0; i < r.count; ++i) {
        const W16Rect &p = r.rects[i];
        box.left = std::min(box.left, p.left);
        box.top = std::min(box.top, p.top);
        box.right = std::max(box.right, p.right);
        box.bottom = std::max(box.bottom, p.bottom);
    }
    r.rects[0] = box;
    r.count = 1;
    if (w16_obs_depth != 0) {
        w16_obs_rgn_overflow();
    } else {
        host_log("w16: region exceeds 256 rectangles; replaced by its bounding box");
    }
}

}  // namespace

namespace rgn_detail {

// The one way rectangles enter a region: empty ones are ignored.
inline void push(Rgn &r, const W16Rect &rect) {
    // Callers rely on this to drop empty bands and intersections without testing them first.
    if (w16_rect_empty(rect)) return;
    if (r.count < kRgnMaxRects) [[likely]] {
        r.rects[r.count++] = rect;
        return;
    }
    overflow(r, rect);
}

}  // namespace rgn_detail

using rgn_detail::push;

void rgn_clear(Rgn &r) {
    r.count = 0;
}

void rgn_set(Rgn &r, const W16Rect &rect) {
    r.count = 0;
    push(r, rect);
}

void rgn_copy(Rgn &dst, const Rgn &src) {
    if (&dst != &src) copy_rects(dst, src);
}

void rgn_bounds(const Rgn &r, W16Rect &out) {
    if (r.count == 0) {
        out = W16Rect{};
        return;
    }
    // Starts from a real rectangle, because starting from zeros would pull the origin into the
    // box.
    W16Rect box = r.rects[0];
    for (uint32_t i = 1; i < r.count; ++i) {
        const W16Rect &p = r.rects[i];
        box.left = std::min(box.left, p.left);
        box.top = std::min(box.top, p.top);
        box.right = std::max(box.right, p.right);
        box.bottom = std::max(box.bottom, p.bottom);
    }
    out = box;
}

int rgn_has_point(const Rgn &r, int16_t x, int16_t y) {
    for (uint32_t i = 0; i < r.count; ++i) {
        const W16Rect &p = r.rects[i];
        // With edges 0 and 10, 9 is inside and 10 is not, so a point on a shared edge belongs to
        // one neighbour only.
        if (p.left <= x && x < p.right && p.top <= y && y < p.bottom) return 1;
    }
    return 0;
}

void rgn_offset(Rgn &r, int16_t dx, int16_t dy) {
    for (uint32_t i = 0; i < r.count; ++i) {
        W16Rect &p = r.rects[i];
        p.left = static_cast<int16_t>(p.left + dx);
        p.right = static_cast<int16_t>(p.right + dx);
        p.top = static_cast<int16_t>(p.top + dy);
        p.bottom = static_cast<int16_t>(p.bottom + dy);
    }
}

// Compacts in place: each rectangle gives at most one piece, so n never passes i and the region
// cannot overflow.
void rgn_and_rect(Rgn &r, const W16Rect &rect) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < r.count; ++i) {
        const W16Rect &p = r.rects[i];
        const W16Rect q{std::max(p.left, rect.left), std::max(p.top, rect.top),
                        std::min(p.right, rect.right), std::min(p.bottom, rect.bottom)};
        if (!w16_rect_empty(q)) r.rects[n++] = q;
    }
    r.count = n;
}

void rgn_and(Rgn &r, const Rgn &other) {
    if (r.count == 0) return;
    Rgn &s = g_and_scratch;
    s.count = 0;
    for (uint32_t i = 0; i < r.count; ++i) {
        const W16Rect p = r.rects[i];
        for (uint32_t j = 0; j < other.count; ++j) {
            const W16Rect &o = other.rects[j];
            // Spans that do not meet come out inverted, as 0 to 10 with 20 to 30 gives 20 to 10,
            // and push drops them.
            push(s, W16Rect{std::max(p.left, o.left), std::max(p.top, o.top),
                            std::min(p.right, o.right), std::min(p.bottom, o.bottom)});
        }
    }
    copy_rects(r, s);
}

void rgn_sub_rect(Rgn &r, const W16Rect &rect) {
    if (w16_rect_empty(rect) || r.count == 0) return;
    Rgn &s = g_sub_scratch;
    s.count = 0;
    for (uint32_t i = 0; i < r.count; ++i) {
        const W16Rect p = r.rects[i];
        const int16_t ix0 = std::max(p.left, rect.left);
        const int16_t ix1 = std::min(p.right, rect.right);
        const int16_t iy0 = std::max(p.top, rect.top);
        const int16_t iy1 = std::min(p.bottom, rect.bottom);
        if (ix0 >= ix1 || iy0 >= iy1) {
            push(s, p);
            continue;
        }
        // Taking (3,4,6,8) from (0,0,10,10) leaves (0,0,10,4), (0,8,10,10), (0,4,3,8) and
        // (6,4,10,8). A rectangle wholly covered leaves four empty bands and so vanishes.
        push(s, W16Rect{p.left, p.top, p.right, iy0});     // top band
        push(s, W16Rect{p.left, iy1, p.right, p.bottom});  // bottom band
        push(s, W16Rect{p.left, iy0, ix0, iy1});           // left of the middle band
        push(s, W16Rect{ix1, iy0, p.right, iy1});          // right of the middle band
    }
    copy_rects(r, s);
}

void rgn_or_rect(Rgn &r, const W16Rect &rect) {
    if (w16_rect_empty(rect)) return;
    // Drops what rect covers, so adding the same rectangle twice leaves one copy.
    rgn_sub_rect(r, rect);
    push(r, rect);
}
