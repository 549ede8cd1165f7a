// Where a presented frame's picture lies in the view and how large it is, the
// mappings of rectangles and points between frame and view, and the
// magnification of cursor and pointer pictures. Pure computation.
#pragma once

#include <cstdint>

#include "present/present_frame.h"

// Scaling policies and filters of the layout functions.
inline constexpr int32_t kPolicyInteger = 0;
inline constexpr int32_t kPolicyFit = 1;
inline constexpr int32_t kPolicyOneToOne = 2;
inline constexpr int32_t kFilterNearest = 0;
inline constexpr int32_t kFilterSharp = 1;
// Aspect request bits: 4:3 for a 320 x 200 source only, 4:3 for any source.
inline constexpr int32_t kAspect320x200 = 1;
inline constexpr int32_t kAspectAny = 2;

// The placement of a frame's picture in the view; fourteen signed 32-bit
// fields in this order. Every producer clears all of them first.
struct ViewLayout {
    int32_t view_w = 0, view_h = 0;      // view size, at least 1
    int32_t src_w = 0, src_h = 0;        // source frame size, at least 1
    int32_t aspect_y = 0, aspect_x = 0;  // 1:1 square pixels, or 6:5 (320 x 200 at 4:3)
    int32_t pic_w = 0, pic_h = 0;        // picture size in the view, at least 1
    int32_t pic_x = 0, pic_y = 0;        // top-left corner; centred, a spare pixel right or below
    int32_t kx = 0, ky = 0;              // whole-number magnification; 0 when fitted
    int32_t fitted = 0;                  // 1: arbitrary picture size, resampled by the filter
    int32_t sharp = 0;                   // 1: "sharp" filter, 0: "nearest"
};

// The layout of a source in a view under a policy (integer, fit, one-to-one),
// a filter and aspect request bits.
void present_layout_compute(ViewLayout *out, int32_t view_w, int32_t view_h, int32_t src_w,
                            int32_t src_h, int32_t policy, int32_t filter, int32_t aspect_bits);
// The one-to-one layout with the largest whole factor not above `factor` that fits.
void present_layout_compute_k(ViewLayout *out, int32_t view_w, int32_t view_h, int32_t src_w,
                              int32_t src_h, int32_t filter, int32_t factor);
// 1 when all fourteen fields are equal, else 0.
int present_layout_equal(const ViewLayout *a, const ViewLayout *b);

// The view pixels whose colour can depend on any frame pixel of the rectangle.
void present_host_rect(const ViewLayout *layout, DirtyRect frame_rect, DirtyRect *out);
// The view pixels whose colour depends only on frame pixels inside the rectangle.
void present_host_rect_inner(const ViewLayout *layout, DirtyRect frame_rect, DirtyRect *out);
// The frame pixel under a view point, clamped into the frame; 1 when the point
// lies inside the frame, else 0.
int present_map_point(const ViewLayout *layout, int32_t view_x, int32_t view_y, int32_t *frame_x,
                      int32_t *frame_y);
// Magnification (1..16 per axis) of a cursor picture given in frame pixels;
// 1 and 1 without a layout.
void present_cursor_factors_of(const ViewLayout *layout, int32_t *fx, int32_t *fy);
// Magnification (1..16) of a pointer picture drawn by a graphics profile, from
// the layout in use and the layout the Windows screen would get in the same view.
void present_pointer_factors_of(const ViewLayout *current, const ViewLayout *screen, int32_t *fx,
                                int32_t *fy);
