// The presentation core's state and inner steps, shared by the core, the
// profiles' registry and the tick (one module split over three files).
#pragma once

#include <cstdint>

#include "platform/host/host_present.h"
#include "present/present_core.h"
#include "present/present_crt.h"
#include "present/present_profile.h"
#include "present/present_tick.h"

struct CoreState {
    uint32_t *view = nullptr;   // the host's view buffer
    int32_t cw = 0, ch = 0;     // its size
    uint32_t *clean = nullptr;  // the pre-CRT copy, only while CRT is on
    uint64_t clean_n = 0;
    // 1 when the clean copy does not hold the scaled frame: the fused road
    // (core_fused) shows frames without it.
    int32_t clean_stale = 1;
    int32_t mon_w = 0, mon_h = 0;
    ViewScaler scaler;
    CrtPattern crt;
    int32_t layout_ready = 0;
    int32_t lay_w = 0, lay_h = 0, lay_aspect = 0, lay_wl = 0, lay_one = 0;
    int32_t game_on = 0;
    int32_t game_sw = 0, game_sh = 0;
    int32_t one_maxw = kGameScreenMaxWidth, one_maxh = kGameScreenMaxHeight;
    // The game's cursor and the menu cursor.
    int32_t cur_set = 0;
    const uint8_t *cur_res = nullptr;
    int32_t cur_len = 0;
    uint16_t cur_idc = 0;
    int32_t cur_pixels = 0;
    const uint8_t *torch_res = nullptr;
    int32_t torch_len = 0;
    // The game's menu rectangles (x0, y0, x1, y1).
    int32_t menu_n = 0;
    int32_t menu[64][4] = {};
    uint32_t menu_gen = 0;
    int32_t menu_want = 0;
    uint64_t menu_read_us = 0;
    int32_t menu_tested = 0;
    int32_t reason = 0;
    uint32_t shows = 0;  // host_show calls so far
    // The tick.
    int32_t tick_clock = 0;
    uint64_t tick_period = 16667;
    uint64_t tick_last = 0;
    PresentHooks hooks;
    uint64_t sample_next = 0;
};
// The player's options, kept across present_reset.
struct CoreOptions {
    int32_t policy = 0, filter = 0, aspect = 0;
    int32_t one = 0, crt_on = 0;
};
extern CoreState g_core;
extern CoreOptions g_opt;

// The scaling target: the clean copy while CRT is on, else the view.
uint32_t *core_target();
// 1 when the frames go the fused road: the CRT pass is on and the map lays no
// zoomed layer over the view (its level is 0), so nothing needs the scaled
// picture but the CRT pass, which scales each row as it writes the view
// (present_crt_apply_scaled) and the clean copy is left behind. Otherwise
// the scaled picture goes into the clean copy, brought up to date first, the
// map's layer is laid over it and the CRT pass reads it.
int32_t core_fused();
// Scales the frame's damage (the whole frame without damage) into the
// scaling target and gives the view rectangle drawn; on the fused road only
// the rectangle, which the CRT pass scales when it shows it.
void core_scale(const XrgbFrame *frame, const DirtyRect *damage, DirtyRect *view_rect);
// A new layout is due for the frame.
int32_t relayout_due(const XrgbFrame *frame);
// Lays out the shown frame in the view: 1, or 0 without a view or frame.
int32_t relayout();
// Scales and shows the whole shown frame (reason 3).
void show_all();
// Lays the map layer over the view, widening the view rectangle.
void layer(const XrgbFrame *frame, DirtyRect *view_rect);
// The CRT pass and the hand-over to the window.
void show(int32_t reason, DirtyRect view_rect, const XrgbFrame *frame);
// Issues the host cursor for the visible profile or the game.
void cursor_issue();
// Reads the game's menu rectangles (rate-limited to every 8 ms when asked).
void menu_read(int32_t rate_limited);
// 1 when menu_read would read now (the host time it read goes to now_out
// when asked for and read).
int32_t menu_read_due(int32_t rate_limited, uint64_t *now_out);
// The shown frame and its damage: the visible profile's, through windowless mode.
XrgbFrame *shown_frame_take(DirtyRect *damage);
XrgbFrame *shown_frame_peek();
