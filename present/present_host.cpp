#include "present/present_host.h"

#include "platform/host/host_time.h"
#include "present/present_standins.h"

namespace {

HostPresentHooks make_hooks() {
    HostPresentHooks h;
    h.reset = present_reset;
    h.set_view = present_set_view;
    h.start_profile = present_start_profile;
    h.set_crt = present_set_crt;
    h.set_one_to_one = present_set_one_to_one;
    h.set_windowless = present_set_windowless;
    h.set_options = present_set_options;
    h.visible_shows_core = present_visible_shows_core;
    h.shown_frame = present_shown_frame;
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
