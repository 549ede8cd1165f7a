// Windowless mode's state and the steps its modules share: rectangle
// arithmetic, the damage a screen rectangle causes in the composed frame,
// and taking a scene (which tests also use to hand the mode a scene of
// their own).
#pragma once

#include <algorithm>
#include <cstdint>

#include "present/wl/pwl.h"

// The menu picture: the application picture reduced by 4 each way.
inline constexpr int32_t kPwlMenuReduce = 4;
inline constexpr int32_t kPwlMenuPngMax = 512;
inline constexpr int32_t kPwlMenuMax = kPwlMenuPngMax / kPwlMenuReduce;

// What a reset forgets.
struct PwlRun {
    int32_t read_due = 0;
    int32_t taken = 0;  // a scene has been taken
    WindowlessScene scene;
    WindowlessArrangement arr;
    int32_t full = 1;  // a full redraw is due
    DirtyRect damage;  // composed-frame coordinates
    int32_t showing = 0;
    XrgbFrame composed;
    const XrgbFrame *source = nullptr;  // the screen frame last composed from
    const uint32_t *source_pixels = nullptr;
};

struct PwlState {
    int32_t enabled = 0;
    int32_t menu_w = 0;  // 0 x 0: no menu picture
    int32_t menu_h = 0;
    uint32_t menu_pixels[kPwlMenuMax * kPwlMenuMax] = {};
    PwlRun run;
};

extern PwlState g_pwl;

// ---- Rectangles -----------------------------------------------------------------------

inline bool pwl_empty(const DirtyRect &r) {
    return r.x0 >= r.x1 || r.y0 >= r.y1;
}
inline DirtyRect pwl_and(const DirtyRect &a, const DirtyRect &b) {
    return DirtyRect{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
                     std::min(a.y1, b.y1)};
}
inline DirtyRect pwl_move(const DirtyRect &r, int32_t dx, int32_t dy) {
    return DirtyRect{r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy};
}
inline DirtyRect pwl_size_rect(int32_t w, int32_t h) {
    return DirtyRect{0, 0, w, h};
}
inline bool pwl_same(const DirtyRect &a, const DirtyRect &b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}
inline bool pwl_has(const DirtyRect &r, int32_t x, int32_t y) {
    return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
}
// An empty rectangle becomes all zero, so that comparisons see one empty.
inline DirtyRect pwl_norm(const DirtyRect &r) {
    return pwl_empty(r) ? DirtyRect{} : r;
}

// ---- Shared steps -------------------------------------------------------------------------

// The composed-frame place of a part: its source moved by its translation,
// the menu bar across the whole width, the status window with its gap.
DirtyRect pwl_part_place(const WindowlessArrangement &a, int32_t part);
// Unites into acc the composed-frame rectangles that a damaged screen
// rectangle causes through one part.
void pwl_damage_through(const WindowlessArrangement &a, int32_t part, const DirtyRect &r,
                        DirtyRect *acc);
// Takes a scene: arranges it, works out the damage against the current one,
// and makes both current.
void pwl_take(const WindowlessScene &scene);
// Reads the scene for a look from the emulated windows.
void pwl_read_scene(int32_t look, WindowlessScene *scene);
