// Regions: a plain list of at most 256 non-overlapping, non-empty rectangles,
// the one shape of every clipping, visibility and update computation of the
// Windows emulation. A region is a value (a count and room for 256
// rectangles), embedded in whatever owns it and copied whole; the game never
// sees it.
//
// Rectangles stay in the order the operations produce them: nothing sorts,
// merges or coalesces them, so a region may hold many thin pieces. An
// operation that would need a 257th rectangle turns the region into its
// bounding box (extended by the new rectangle) and goes on from there: the
// region then covers more than it should, never less.
//
// Intersection and subtraction collect their pieces in static scratch
// regions, so region operations are not re-entrant; none calls out.
#pragma once

#include <cstdint>

#include "platform/w16/user/user_rect.h"

inline constexpr uint32_t kRgnMaxRects = 256;

struct Rgn {
    uint32_t count = 0;  // rectangles in use; 0 for the empty region
    W16Rect rects[kRgnMaxRects];
};

void rgn_clear(Rgn &r);
// r becomes the one rectangle, or empty when it is empty.
void rgn_set(Rgn &r, const W16Rect &rect);
// The count and the rectangles in use.
void rgn_copy(Rgn &dst, const Rgn &src);
inline int rgn_empty(const Rgn &r) {
    return r.count == 0 ? 1 : 0;
}
// Smallest left and top, largest right and bottom; 0, 0, 0, 0 when empty.
void rgn_bounds(const Rgn &r, W16Rect &out);
// 1 when some rectangle holds the point (right and bottom exclusive).
int rgn_has_point(const Rgn &r, int16_t x, int16_t y);
// Moves every rectangle, in 16-bit arithmetic.
void rgn_offset(Rgn &r, int16_t dx, int16_t dy);
// Every rectangle clipped to rect, the empty ones dropped, the order kept.
void rgn_and_rect(Rgn &r, const W16Rect &rect);
// r becomes the intersection: for each rectangle of r in order, its overlaps
// with each rectangle of other in order.
void rgn_and(Rgn &r, const Rgn &other);
// Removes rect: each rectangle of r in order is kept whole when untouched,
// else replaced by its top band, bottom band, left and right middle parts
// (those that are not empty), in that order.
void rgn_sub_rect(Rgn &r, const W16Rect &rect);
// Adds rect as the last rectangle after subtracting it from r; nothing for an
// empty rect.
void rgn_or_rect(Rgn &r, const W16Rect &rect);
