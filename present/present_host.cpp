#include "present/present_host.h"

#include "platform/host/host_time.h"
#include "present/present_core.h"
#include "present/present_profile.h"
#include "present/present_tick.h"

namespace {

int32_t start_profile(int32_t slot) {
    return present_start_profile(slot, nullptr);
}

int32_t shown_frame(const uint32_t **pixels, int32_t *width, int32_t *height) {
    const XrgbFrame *f = present_shown_frame();
    if (f == nullptr || f->pixels == nullptr) return 0;
    *pixels = f->pixels;
    *width = f->width;
    *height = f->height;
    return 1;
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
    return h;
}

}  // namespace

const HostPresentHooks *present_host_hooks() {
    static const HostPresentHooks hooks = make_hooks();
    return &hooks;
}
