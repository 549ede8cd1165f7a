#include "present/present_tick.h"

#include <cstdint>
#include <limits>

#include "platform/host/host_cursor.h"
#include "platform/host/host_time.h"
#include "platform/w16/obs/w16_obs.h"
#include "present/bs/pbs_view.h"
#include "present/map/pmap.h"
#include "present/present_core_state.h"
#include "present/wl/pwl_state.h"

void present_tick() {
    present_tick_at(w16q_now_us());
}

namespace {

// The pacing clock's time at `now`: host time when the display paces the tick.
uint64_t pacing_time(uint64_t now) {
    return g_core.tick_clock == 1 ? host_now_us() : now;
}

// Whether the tick's first four steps have nothing to do: no switch asked,
// no profile with a timeline of its own, the Birth view off with no change
// to report, windowless mode off, no menu reading due, and the "windows"
// profile visible with the game's own cursor. This is the state of every
// poll while the game waits, thousands a second, so it is told from plain
// reads before any step runs.
bool first_steps_idle() {
    if (g_req >= 0) return false;
    for (const PresentProfile *p : g_prof) {
        if (p != nullptr && p->advance != nullptr) return false;
    }
    // A menu reading can be due only while one is wanted and not under test.
    const CoreState &c = g_core;
    return !c.cur_pixels && !g_pwl.enabled &&
           present_visible_profile() == &present_profile_windows &&
           (!c.menu_want || c.menu_tested || !menu_read_due(1, nullptr)) && pbs_view_idle();
}

// Steps 1 to 4 at the pacing time t. Kept out of line, as is the rest of the
// tick, so that an idle tick sets up no frame for them.
[[gnu::noinline]] void first_steps(uint64_t now, uint64_t t) {
    CoreState &c = g_core;
    // 1. A pending switch.
    if (g_req >= 0) {
        const int32_t old = g_visible;
        if ((g_req == 0 || g_req == 1) && g_prof[g_req] != nullptr) g_visible = g_req;
        g_req = -1;
        show_all();
        cursor_issue();
        c.tick_last = t;
        if (c.hooks.on_switch != nullptr) c.hooks.on_switch(now, old, g_visible);
    }
    // 2. The profiles' timelines and the Birth view.
    for (const PresentProfile *p : g_prof) {
        if (p != nullptr && p->advance != nullptr) p->advance(now);
    }
    pbs_view_advance(now);
    if (pbs_view_take_switch() && present_visible_profile() == &present_profile_windows &&
        c.view != nullptr) {
        show_all();
        c.tick_last = t;
    }
    // 3. Windowless reading and the game's menus.
    pwl_read(g_visible);
    menu_read(1);
    // 4. A profile-drawn cursor follows its picture.
    const PresentProfile *vis = present_visible_profile();
    PresentCursor cur;
    int32_t changed = 0;
    if (vis->cursor != nullptr && vis->cursor(&cur, &changed) == 1) {
        if (changed || !c.cur_pixels)
            host_set_cursor_pixels(cur.pixels, cur.width, cur.height, cur.hot_x, cur.hot_y);
        c.cur_pixels = 1;
    } else if (c.cur_pixels) {
        cursor_issue();
    }
}

// Steps 7 to 11 at the pacing time t.
[[gnu::noinline]] void due_steps(uint64_t t) {
    CoreState &c = g_core;
    // 7. Is anything due?
    const PresentProfile *vis = present_visible_profile();
    const bool core = vis->shows_core_frame != nullptr && vis->shows_core_frame();
    const bool wl_pending = pwl_pending() != 0;
    const bool wl = pwl_showing() != 0;
    XrgbFrame *frame = shown_frame_peek();
    const bool peek_damage = frame != nullptr && !present_rect_empty(frame->damage);
    const bool core_only = core && !wl_pending && (!wl || !peek_damage);
    if (core_only && !pmap_pending()) return;
    if (c.view == nullptr) return;
    // 8. A frame of the profile's own that needs a new layout is shown whole.
    if (!core || wl_pending || (wl && peek_damage)) {
        if (frame != nullptr && relayout_due(frame)) {
            show_all();
            cursor_issue();
            c.tick_last = t;
            return;
        }
    }
    // 9. Pacing.
    if (c.tick_clock != 2 && c.tick_last <= t && t - c.tick_last < c.tick_period) return;
    // 10. The profile's damage.
    DirtyRect v{};
    if (!core_only) {
        DirtyRect d;
        frame = shown_frame_take(&d);
        if (frame != nullptr && c.layout_ready) {
            present_rect_clip(&d, frame->width, frame->height);
            if (!present_rect_empty(d))
                core_scale(frame, &d, &v);
        }
    }
    // 11. The map layer, then the show.
    layer(frame, &v);
    if (!present_rect_empty(v)) {
        show(2, v, frame);
        c.tick_last = t;
    }
}

// 6. Sampling, when a sample is due.
[[gnu::noinline]] void sample(uint64_t now) {
    const CoreState &c = g_core;
    const uint64_t k = now / c.hooks.sample_period_us;
    c.hooks.on_sample(k, now, now % c.hooks.sample_period_us);
    g_core.sample_next = (k + 1) * c.hooks.sample_period_us;
}

// Steps 5 and 6.
inline void map_and_sample(uint64_t now) {
    const CoreState &c = g_core;
    pmap_tick();
    if (c.hooks.on_sample != nullptr && c.hooks.sample_period_us > 0 && c.sample_next <= now)
        sample(now);
}

// The tick whose first steps have work.
[[gnu::noinline]] void busy_tick(uint64_t now) {
    const uint64_t t = pacing_time(now);
    first_steps(now, t);
    map_and_sample(now);
    due_steps(t);
}

}  // namespace

void present_tick_at(uint64_t now) {
    if (!first_steps_idle()) {
        busy_tick(now);
        return;
    }
    map_and_sample(now);
    // With the first steps idle the "windows" profile shows the core frame
    // (the Birth view is off) and nothing windowless is pending, so step 7
    // ends the tick unless the map has work; w16_present hands the core frame
    // on by itself. The pacing time is read only when a step needs it.
    if (pmap_pending()) due_steps(pacing_time(now));
}

int32_t present_tick_quiet() {
    return first_steps_idle() && !pmap_pending() ? 1 : 0;
}

void present_tick_flush(uint64_t now_us) {
    const uint64_t last = g_core.tick_last;
    const uint32_t shows = g_core.shows;
    g_core.tick_last = std::numeric_limits<uint64_t>::max();
    present_tick_at(now_us);
    if (g_core.shows == shows) g_core.tick_last = last;
}

void present_set_tick_clock(int32_t mode, int32_t period_us) {
    g_core.tick_clock = mode == 2 ? 2 : mode == 1 ? 1 : 0;
    g_core.tick_period = period_us > 0 ? static_cast<uint64_t>(period_us) : kTickPeriodUs;
    g_core.tick_last = 0;
}

void present_get_tick_clock(int32_t *mode, int32_t *period_us) {
    if (mode != nullptr) *mode = g_core.tick_clock;
    if (period_us != nullptr) *period_us = static_cast<int32_t>(g_core.tick_period);
}

void present_set_hooks(const PresentHooks *hooks) {
    g_core.hooks = hooks != nullptr ? *hooks : PresentHooks{};
    g_core.sample_next = g_core.hooks.sample_period_us;
}

int32_t present_show_reason() {
    return g_core.reason;
}
