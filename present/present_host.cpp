/*
 * Builds the table of presentation functions that the host calls through. Most entries point
 * straight at a presentation function; three go through small adapters here that drop an argument,
 * unpack a frame or supply a default. The table is filled in one go and handed out by address, so
 * callers share one constant copy.
 */
#include "present/present_host.h"

#include "platform/host/host_time.h"
#include "present/present_core.h"
#include "present/present_input.h"
#include "present/present_profile.h"
#include "present/present_tick.h"

namespace {

int32_t start_profile(int32_t slot) {
    return present_start_profile(slot, nullptr);
}

// On 0 the three outputs are left untouched, so the caller may read them only after a 1. The
// pixels are not copied: the pointer refers to the frame's own buffer.
int32_t shown_frame(const uint32_t **pixels, int32_t *width, int32_t *height) {
    const XrgbFrame *f = present_shown_frame();
    if (f == nullptr || f->pixels == nullptr) return 0;
    *pixels = f->pixels;
    *width = f->width;
    *height = f->height;
    return 1;
}

// Both factors are set to 1 first, which is the answer when there is no view layout.
void cursor_factors(int32_t *fx, int32_t *fy) {
    *fx = *fy = 1;
    if (const ViewScaler *scaler = present_view_layout())
        present_cursor_factors_of(&scaler->layout, fx, fy);
}

HostPresentHooks make_hooks() {
    HostPresentHooks h;
    h.set_tick_clock = present_set_tick_clock;
    h.set_screen = present_set_screen;
    h.menu_gen = present_menu_gen;
    h.reset = present_reset;
    h.set_view = present_set_view;
    h.start_profile = start_profile;
    h.set_crt = present_set_crt;
    h.set_one_to_one = present_set_one_to_one;
    h.set_windowless = present_set_windowless;
    h.set_options = present_set_options;
    h.visible_shows_core = present_visible_shows_core;
    h.shown_frame = shown_frame;
    h.show_reason = present_show_reason;
    h.shown_indexed = present_shown_indexed;
    h.game_screen = present_game_screen;
    h.game_screen_follow = present_game_screen_follow;
    h.arrive_key = present_arrive_key;
    h.arrive_char = present_arrive_char;
    h.arrive_mouse = present_arrive_mouse;
    h.arrive_wheel = present_arrive_wheel;
    h.arrive_wheel_clear = pi_arrive_wheel_clear;
    h.arrive_host_shortcut = pi_arrive_host_shortcut;
    h.arrive_focus_lost = present_arrive_focus_lost;
    h.arrive_capture_lost = present_arrive_capture_lost;
    h.menu_at = present_menu_at;
    h.menu_cursor = present_menu_cursor;
    h.cursor_factors = cursor_factors;
    h.pointer_factors = present_pointer_factors;
    return h;
}

}  // namespace

const HostPresentHooks *present_host_hooks() {
    // Initialised on the first call and kept until the program ends, so the returned pointer can
    // be stored.
    static const HostPresentHooks hooks = make_hooks();
    return &hooks;
}
