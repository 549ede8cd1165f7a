// The presentation core: the one place where a finished emulated screen
// becomes pixels in the window. Each new 8-bit screen is shown to both
// profiles and the map presentation; the visible profile's frame is laid out
// in the view, scaled into the host's view buffer, the map's zoomed layer laid
// over it, passed through the CRT pass and handed to the window. The core
// also owns the presentation options, the mapping of view points back to
// frame points, the sizing of the emulated screen to the window, the
// rectangles of the game's menus and the choice of the host cursor.
//
// All state is module-level and lives for the run; an operation with nothing
// to work on (no view, no layout) does nothing and gives 0.
#pragma once

#include <cstdint>

#include "present/present_frame.h"
#include "present/present_layout.h"
#include "present/present_scale.h"

// ---- The frame road -----------------------------------------------------------

// The new 8-bit screen (stride = width), the system palette (256 red, green,
// blue triples) and the rectangle drawn since the last one; the rectangle
// becomes the whole screen when the screen's size changed.
void present_core_frame(const uint8_t *pixels, int32_t width, int32_t height,
                        const uint8_t *palette, DirtyRect *damage);
// present_core_frame with that rectangle, then host_present with the
// rectangle as widened.
void present_core(const uint8_t *pixels, int32_t width, int32_t height, const uint8_t *palette,
                  int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// ---- Layout under the options ----------------------------------------------

// The layout of a source in a view under the current options.
void present_layout_frame(ViewLayout *out, int32_t view_w, int32_t view_h, int32_t src_w,
                          int32_t src_h);
// 2 (one-to-one) while one-to-one is active, else the policy option.
int32_t present_layout_policy();
// The aspect bits the current options give a source of that size.
int32_t present_layout_aspect(int32_t src_w, int32_t src_h);
// One-to-one is on and the game has sized its screen, or the visible
// profile shows its play screen.
int32_t present_one_to_one_active();

// ---- State and options --------------------------------------------------------

// Clears the presentation (core, profiles, input, windowless, Birth view):
// slot 0 "windows", no view, no layout, tick clock 0 at 16,667 us, no hooks,
// no menu rectangles. The player's options (policy, filter, aspect,
// one-to-one, CRT) are kept: they are set before the window exists, and
// creating the window clears the presentation.
void present_reset();
// The host's view buffer (0x00RRGGBB, width pixels a row), or none.
void present_set_view(uint32_t *pixels, int32_t width, int32_t height);
// The size of the window's screen in device pixels (0 x 0 when unknown).
void present_set_screen(int32_t width, int32_t height);
// Policy (0 integer, 1 fit), filter (0 nearest, 1 sharp), aspect bits (1 a
// 320 x 200 source at 4:3, 2 the play screen at 4:3).
void present_set_options(int32_t policy, int32_t filter, int32_t aspect_bits);
void present_get_options(int32_t *policy, int32_t *filter, int32_t *aspect_bits);
int32_t present_set_crt(int32_t on);
int32_t present_crt();
// The scan-line count of the pattern in use, 0 without one.
int32_t present_crt_rows();
// The picture height the scan lines are spread over.
int32_t present_crt_period_rows();
int32_t present_set_one_to_one(int32_t on);
int32_t present_one_to_one();
// 0 when refused, else 1.
int32_t present_set_windowless(int32_t on);
int32_t present_windowless();
int32_t present_windowless_showing();
int32_t present_set_menu_png(const uint8_t *png, int32_t length);

// ---- Pointer and view ----------------------------------------------------------

// The frame point under a view point: 1 when it lies inside the picture.
int32_t present_view_point(int32_t view_x, int32_t view_y, int32_t *x, int32_t *y);
// The same with a windowless target (-1 none) in and out.
int32_t present_view_point_part(int32_t view_x, int32_t view_y, int32_t target, int32_t *x,
                                int32_t *y, int32_t *target_out);
// The scaler (its layout first), relaid out when needed; none without a layout.
const ViewScaler *present_view_layout();
// Magnification of a pointer picture drawn by a profile.
void present_pointer_factors(int32_t *fx, int32_t *fy);
// The frame being shown (none when there is none).
const XrgbFrame *present_shown_frame();
// The windows frame.
const XrgbFrame *present_core_xrgb();
// The shown picture as 8-bit pixels with its palette copied (768 bytes): 1.
int32_t present_shown_indexed(const uint8_t **pixels, int32_t *width, int32_t *height,
                              uint8_t *rgb);

// ---- The emulated screen's size ---------------------------------------------------

// The emulated screen that fills the view, within the largest size: 1 with
// the size, 0 without a view.
int32_t present_game_screen(int32_t max_w, int32_t max_h, int32_t *w, int32_t *h);
// The same after the view changed size.
int32_t present_game_screen_follow(int32_t max_w, int32_t max_h, int32_t *w, int32_t *h);

// ---- Cursor and menus -------------------------------------------------------------

// The game's cursor: a Win16 cursor resource (or none) and the stock id.
void present_cursor(const uint8_t *resource, int32_t length, uint16_t id);
// 1 when the view point lies over the game's menu bar or an open menu.
int32_t present_menu_at(int32_t view_x, int32_t view_y);
// The game's menu cursor: 1 with it.
int32_t present_menu_cursor(const uint8_t **resource, int32_t *length);
uint32_t present_menu_gen();
// Fixes the menu rectangles (x0, y0, x1, y1 quadruples; empty ones skipped,
// at most 64) and the menu cursor; a count of 0 or more stops reading them
// from the game.
void present_menu_test(const int32_t *rects, int32_t count, const uint8_t *cursor, int32_t length);
