/*
 * Plays the part of a window system in memory, so the host can run without a display and a test
 * can script what happens. The functions in the backend table and the headless_ functions work on
 * the same globals: a test queues events and answers or sets the screen, the host acts through the
 * table, and the test reads back what was recorded. Events wait in g_native until a pump or a wait
 * takes them and passes their notices to hm_notice. Time is virtual and moves with waits, sleeps
 * and explicit advances, unless real time is switched on. headless_register hands the table to the
 * host, and headless_reset puts the state back between runs.
 */
#include "platform/headless/headless.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/host_backend.h"
#include "platform/host/host_window.h"

namespace {

// A queued native event: a scripted handler, or a notice of the window system.
struct Native {
    HeadlessNative handler = nullptr;
    // A HostNotice as a number, or -1 for none. An entry may carry both parts: dispatch_one runs
    // the handler first, so the notice finds the handler's change already made.
    int notice = -1;
};

// The virtual time in nanoseconds. While real time is on it stays the base to which the time
// elapsed since g_real_base_ns is added.
uint64_t g_clock_ns = 0;
// Real time (headless_use_real_time): the monotonic clock's reading that
// stands for g_clock_ns.
bool g_real_time = false;
uint64_t g_real_base_ns = 0;
std::deque<int> g_answers;
int g_alerts = 0;
std::string g_last_headline, g_last_body;
// The last alert as copied. Its headline and body point into the two strings above, so they stay
// readable after the caller's own text is gone.
HostAlert g_last;
bool g_has_screen = false;
HostScreen g_screen;
std::deque<Native> g_native;
int g_waits = 0;
uint64_t g_waited_us = 0;
HeadlessFileQuestion g_last_file_question;

// The one window. What a test sets here (refuse, the allowance, the keys) is left alone by
// window_create, so it can be set before the window exists, but headless_reset clears it.
struct Window {
    bool exists = false;
    bool refuse = false;
    HostWindowFrame frame;
    HostWindowFrame before_full;  // the frame to come back to after full screen
    double min_w = 0, min_h = 0;
    double allowance_w = 0, allowance_h = 0;
    bool zoomed = false;
    bool full = false;
    std::string title;
    // The buffer handed over last, and below it the one that was current at the last view_show.
    // Both are borrowed pointers: the pixels are not copied.
    const uint32_t *buffer = nullptr;
    const uint32_t *shown = nullptr;
    int shows = 0;
    bool keys[kHostNativeKeys] = {};
};
Window g_win;

// A descriptor and the function to call when it is readable. The descriptor stays its owner's:
// dropping the entry does not close it.
struct Watch {
    int fd;
    void (*ready)();
};
std::vector<Watch> g_watches;

int g_activations = 0;

// The menu bar, the dialogs and the alert sound.
int g_beeps = 0;
int g_menu_builds = 0, g_menu_refreshes = 0;
std::vector<int32_t> g_system_actions;
// A scripted reply to a name dialog or a file panel. With ok false it stands for Cancel and the
// text is not used.
struct Answer {
    bool ok;
    std::string text;
};
std::deque<Answer> g_names, g_picks;
int g_name_dialogs = 0, g_pick_panels = 0, g_abouts = 0;
std::string g_last_dialog_headline, g_last_dialog_body, g_last_pick_message;
std::vector<std::string> g_last_dialog_names;

struct Pointer {
    bool placed = false;
    double x = 0, y = 0;
};
Pointer g_pointer;
HeadlessCursor g_shown;
bool g_cursor_shown = false;
int g_cursor_sets = 0;
int g_cursors_alive = 0;

// Copies the pixels, so the caller's array need not outlive the call. Null pixels or an empty size
// give null and are not counted as a living cursor.
void *cursor_new(const uint32_t *pixels, int32_t width, int32_t height, int32_t hot_x,
                 int32_t hot_y, double scale) {
    if (!pixels || width < 1 || height < 1) return nullptr;
    auto *c = new HeadlessCursor;
    c->pixels.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
    c->width = width;
    c->height = height;
    c->hot_x = hot_x;
    c->hot_y = hot_y;
    c->scale = scale;
    ++g_cursors_alive;
    return c;
}

void *cursor_stock(HostStockCursor which) {
    auto *c = new HeadlessCursor;
    c->stock = true;
    c->which = static_cast<int>(which);
    ++g_cursors_alive;
    return c;
}

// Takes back a cursor from cursor_new or cursor_stock, once each, or the living count goes wrong.
// Null is ignored, which suits a cursor_new that failed.
void cursor_free(void *cursor) {
    if (!cursor) return;
    delete static_cast<HeadlessCursor *>(cursor);
    --g_cursors_alive;
}

// The shown cursor is kept as a copy, so it can still be inspected after its original is freed.
// Null hides the cursor but counts as a set too.
void cursor_set(void *cursor) {
    ++g_cursor_sets;
    g_cursor_shown = cursor != nullptr;
    if (cursor) g_shown = *static_cast<const HeadlessCursor *>(cursor);
}

// False, with x and y untouched, until there is a window and a test has placed the pointer.
bool pointer(double *x, double *y) {
    if (!g_win.exists || !g_pointer.placed) return false;
    *x = g_pointer.x;
    *y = g_pointer.y;
    return true;
}

void init_app() {}
void activate() {
    ++g_activations;
}
bool has_window() {
    return g_win.exists;
}
uint64_t monotonic_ns() {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(ts.tv_nsec);
}

// The host's clock. With g_clock_ns at 5 s and a base reading of 100 s, a monotonic reading of 102
// s gives 5 + (102 - 100) = 7 s.
uint64_t raw_now_ns() {
    return g_real_time ? g_clock_ns + (monotonic_ns() - g_real_base_ns) : g_clock_ns;
}

void dispatch_one() {
    // Copied and taken off the queue before it runs: the handler may queue more events, pump again
    // or reset the queue, and must not meet its own entry there.
    const Native n = g_native.front();
    g_native.pop_front();
    if (n.handler) n.handler();
    if (n.notice >= 0) hm_notice(static_cast<HostNotice>(n.notice));
}

// Watched descriptors that are readable now. They carry no game input (a
// second start asking this one to come to the front): a look every few
// milliseconds of real time answers them in time, where a look at every
// pump made a system call for each of the game's millions of polls.
constexpr uint64_t kWatchLookNs = 4'000'000;
// When the descriptors were last polled. 0 means not yet, so the first look is not held back.
uint64_t g_watch_looked_ns = 0;

void serve_watches() {
    if (g_watches.empty()) return;
    const uint64_t now = monotonic_ns();
    // After a look at 10 ms, a call at 13 ms returns here and one at 14 ms polls again. This is
    // measured in real time even while the host's clock is virtual.
    if (g_watch_looked_ns != 0 && now - g_watch_looked_ns < kWatchLookNs) return;
    g_watch_looked_ns = now;
    // By index, with the size read anew each round: a ready function may add a watch, and the
    // vector's growth would invalidate iterators.
    for (size_t i = 0; i < g_watches.size(); ++i) {
        struct pollfd p = {g_watches[i].fd, POLLIN, 0};
        if (poll(&p, 1, 0) == 1 && (p.revents & (POLLIN | POLLHUP))) g_watches[i].ready();
    }
}

// In real time: sleeps until a watched descriptor is readable or the time
// is over, and serves the readable ones; true when one was.
bool wait_watches(uint64_t us) {
    // A snapshot for one ppoll over all the descriptors. With none watched the call is a plain
    // sleep.
    std::vector<struct pollfd> fds;
    fds.reserve(g_watches.size());
    for (const Watch &w : g_watches) fds.push_back({w.fd, POLLIN, 0});
    // Microseconds split for timespec: 1,500,000 gives 1 s and 500,000 x 1000 = 500,000,000 ns.
    const struct timespec limit = {static_cast<time_t>(us / 1'000'000),
                                   static_cast<long>(us % 1'000'000) * 1000};
    // A timeout, an interrupting signal and an error all count as nothing served, so the wait may
    // end before its time is over.
    if (ppoll(fds.data(), fds.size(), &limit, nullptr) <= 0) return false;
    bool served = false;
    // The second bound is for a ready function that shortens the list, as headless_reset does: the
    // snapshot would then be longer than g_watches.
    for (size_t i = 0; i < fds.size() && i < g_watches.size(); ++i) {
        if (fds[i].revents & (POLLIN | POLLHUP)) {
            g_watches[i].ready();
            served = true;
        }
    }
    return served;
}

// The queue is tested again in the loop because a handler may pump in turn or reset, leaving fewer
// events than were counted at the start.
[[gnu::noinline]] void dispatch_queued() {
    serve_watches();
    // Only the events queued before this call: a handler that queues another
    // event leaves it for a later pump, as a native queue would.
    for (size_t n = g_native.size(); n > 0 && !g_native.empty(); --n) dispatch_one();
}

void dispatch_waiting() {
    if (!g_watches.empty() || !g_native.empty()) dispatch_queued();  // most polls find nothing
}

// A queued native event is dispatched at once; otherwise none comes and
// waiting just lets the virtual time pass.
bool wait_event(uint64_t us) {
    // The statistics take the time asked for, even when a queued event ends the wait at once and
    // no time passes.
    ++g_waits;
    g_waited_us += us;
    if (!g_native.empty()) {
        dispatch_one();
        return true;
    }
    // Descriptors are served during a wait only in real time. A virtual wait just moves the clock,
    // and they are left to dispatch_queued.
    if (g_real_time) return wait_watches(us);
    g_clock_ns += us * 1000;
    return false;
}

bool screen(HostScreen *out) {
    if (!g_has_screen) return false;
    *out = g_screen;
    return true;
}

const char *look(AlertStyle s) {
    switch (s) {
        case AlertStyle::Critical:
            return "critical";
        case AlertStyle::Warning:
            return "warning";
        default:
            return "informational";
    }
}

// One line on standard error for each box, then the scripted answer.
int alert(const HostAlert &a) {
    int chosen = 0;
    if (!g_answers.empty()) {
        chosen = g_answers.front();
        g_answers.pop_front();
    }
    if (chosen < 0 || chosen >= a.button_count) chosen = 0;
    ++g_alerts;
    g_last_headline = a.headline ? a.headline : "";
    g_last_body = a.body ? a.body : "";
    // The copy brings the caller's pointers with it, so headline and body are turned to the stored
    // strings straight after. Those strings must be filled first.
    g_last = a;
    g_last.headline = g_last_headline.c_str();
    g_last.body = g_last_body.c_str();
    std::fprintf(stderr, "box (%s) \"%s\": %s -> %s\n", look(a.style), g_last.headline, g_last.body,
                 a.button_count ? a.buttons[chosen] : "");
    return chosen;
}

void queue_notice(HostNotice notice) {
    g_native.push_back(Native{nullptr, static_cast<int>(notice)});
}

// The screen's work area: the visible part, at the origin.
void work_area(HostWindowFrame *f) {
    f->screen_x = f->screen_y = 0;
    f->screen_width = g_has_screen ? static_cast<int32_t>(g_screen.visible_width) : 0;
    f->screen_height = g_has_screen ? static_cast<int32_t>(g_screen.visible_height) : 0;
}

// A content size kept at the window's smallest.
int32_t at_least(long points, double min) {
    return points < min ? static_cast<int32_t>(std::ceil(min)) : static_cast<int32_t>(points);
}

void frame_allowance(double *w, double *h) {
    *w = g_win.allowance_w;
    *h = g_win.allowance_h;
}

bool window_create(const HostWindowSpec &spec) {
    // A refusal comes before any change, so an earlier window's state stays as it was.
    if (g_win.refuse) return false;
    g_win.exists = true;
    g_win.frame = HostWindowFrame{};
    g_win.min_w = spec.min_width;
    g_win.min_h = spec.min_height;
    g_win.frame.width = at_least(std::lround(spec.width), g_win.min_w);
    g_win.frame.height = at_least(std::lround(spec.height), g_win.min_h);
    g_win.title = spec.title ? spec.title : "";
    return true;
}

void window_show() {
    // The window becomes key with a later pump or wait, not inside this call.
    queue_notice(HostNotice::DidBecomeKey);
}

bool window_frame(HostWindowFrame *out) {
    if (!g_win.exists) return false;
    *out = g_win.frame;
    work_area(out);
    return true;
}

// Takes over position and size only; the work area in f is ignored. No notice is queued, unlike in
// headless_window_resize and headless_window_move.
void window_place(const HostWindowFrame &f) {
    g_win.frame.x = f.x;
    g_win.frame.y = f.y;
    g_win.frame.width = at_least(f.width, g_win.min_w);
    g_win.frame.height = at_least(f.height, g_win.min_h);
}

// Centres the content together with its title bar. In a work area of 1000 x 800 with an allowance
// height of 40, a 640 x 480 window goes to x = (1000 - 640) / 2 = 180 and y = (800 - 480 - 40) / 2
// = 140.
void window_center() {
    HostWindowFrame area;
    work_area(&area);
    g_win.frame.x = area.screen_x + (area.screen_width - g_win.frame.width) / 2;
    g_win.frame.y =
        area.screen_y +
        (area.screen_height - g_win.frame.height - static_cast<int32_t>(g_win.allowance_h)) / 2;
}

bool window_zoomed() {
    return g_win.zoomed;
}

// Maximised: the content takes the work area less the title bar and borders.
void window_zoom() {
    HostWindowFrame area;
    work_area(&area);
    g_win.zoomed = true;
    g_win.frame.x = area.screen_x;
    g_win.frame.y = area.screen_y;
    // The allowance's fraction is cut off. A work area of 1000 x 800 with an allowance of 0 x 40
    // leaves 1000 x 760 for the content.
    g_win.frame.width = area.screen_width - static_cast<int32_t>(g_win.allowance_w);
    g_win.frame.height = area.screen_height - static_cast<int32_t>(g_win.allowance_h);
    queue_notice(HostNotice::DidResize);
}

bool window_fullscreen() {
    return g_win.full;
}

// The will-notice comes at once, the change and the did-notice with the
// next pump.
void window_toggle_fullscreen() {
    if (!g_win.exists) return;
    if (!g_win.full) {
        hm_notice(HostNotice::WillEnterFullScreen);
        // The plus sign turns the lambda into the plain function pointer that Native holds. The
        // frame is saved when the event runs, not when it is queued, so a resize made in between
        // is what full screen later returns to.
        g_native.push_back(Native{+[] {
                                      g_win.full = true;
                                      g_win.before_full = g_win.frame;
                                      g_win.frame.x = g_win.frame.y = 0;
                                      g_win.frame.width = static_cast<int32_t>(g_screen.width);
                                      g_win.frame.height = static_cast<int32_t>(g_screen.height);
                                  },
                                  static_cast<int>(HostNotice::DidEnterFullScreen)});
    } else {
        hm_notice(HostNotice::WillExitFullScreen);
        g_native.push_back(Native{+[] {
                                      g_win.full = false;
                                      g_win.frame = g_win.before_full;
                                  },
                                  static_cast<int>(HostNotice::DidExitFullScreen)});
    }
}

double window_scale() {
    // A missing screen or a scale that is not positive counts as 1, so view_pixels does not come
    // out empty for want of a scale.
    return g_has_screen && g_screen.scale > 0 ? g_screen.scale : 1.0;
}

// Points to device pixels, rounded to the nearest: 641 points at a scale of 1.5 are 961.5, so 962
// pixels.
bool view_pixels(int32_t *w, int32_t *h) {
    if (!g_win.exists) return false;
    *w = static_cast<int32_t>(std::lround(g_win.frame.width * window_scale()));
    *h = static_cast<int32_t>(std::lround(g_win.frame.height * window_scale()));
    return true;
}

void view_buffer(const uint32_t *bits, int32_t, int32_t) {
    g_win.buffer = bits;
}

void view_show() {
    ++g_win.shows;
    // Remembers which buffer was current at this show. A later view_buffer does not change it
    // until the next show.
    g_win.shown = g_win.buffer;
}

bool key_down(int32_t code) {
    return code >= 0 && code < kHostNativeKeys && g_win.keys[code];
}

void watch_fd(int fd, void (*ready)()) {
    g_watches.push_back(Watch{fd, ready});
}

void *native_window() {
    // The address only serves as a handle that is not null while the window exists.
    return g_win.exists ? &g_win : nullptr;
}

void beep() {
    ++g_beeps;
}

// Blocking without events: only the virtual clock moves.
void sleep_for(double seconds) {
    if (seconds <= 0) return;
    // In real time the clock is not moved by hand: the monotonic clock runs on during the sleep,
    // and adding the span would count it twice.
    if (!g_real_time) {
        g_clock_ns += static_cast<uint64_t>(seconds * 1e9);
        return;
    }
    const auto ns = static_cast<uint64_t>(seconds * 1e9);
    struct timespec span = {static_cast<time_t>(ns / 1'000'000'000u),
                            static_cast<long>(ns % 1'000'000'000u)};
    // nanosleep writes the time still left back into span, so after a signal the loop sleeps just
    // the rest. Other errors end it.
    while (nanosleep(&span, &span) != 0 && errno == EINTR) {
    }
}

void menu_changed(bool states) {
    ++(states ? g_menu_refreshes : g_menu_builds);
}

void system_action(int32_t action) {
    g_system_actions.push_back(action);
}

// Scripted answers; without one the dialog is cancelled.
bool name_dialog(const HostNameDialog &d, char *out, size_t size) {
    ++g_name_dialogs;
    g_last_file_question = HeadlessFileQuestion{d.save, d.title ? d.title : "", d.ext ? d.ext : ""};
    g_last_dialog_headline = d.headline ? d.headline : "";
    g_last_dialog_body = d.body ? d.body : "";
    g_last_dialog_names.assign(d.names, d.names + d.name_count);
    Answer a{false, {}};
    if (!g_names.empty()) {
        a = g_names.front();
        g_names.pop_front();
    }
    std::fprintf(stderr, "dialog \"%s\": %s -> %s\n", g_last_dialog_headline.c_str(),
                 g_last_dialog_body.c_str(), a.ok ? a.text.c_str() : "Cancel");
    if (!a.ok) return false;
    std::snprintf(out, size, "%s", a.text.c_str());
    return true;
}

// Without a scripted answer no panel can be shown: the question is declined.
int pick(const char *message, char *out, size_t size, bool *fits) {
    ++g_pick_panels;
    g_last_pick_message = message ? message : "";
    if (g_picks.empty()) {
        std::fprintf(stderr, "panel \"%s\" -> none (no answer scripted)\n",
                     g_last_pick_message.c_str());
        return -1;
    }
    const Answer a = g_picks.front();
    g_picks.pop_front();
    std::fprintf(stderr, "panel \"%s\" -> %s\n", g_last_pick_message.c_str(),
                 a.ok ? a.text.c_str() : "Cancel");
    if (!a.ok) return 0;
    *fits = a.text.size() < size;
    std::snprintf(out, size, "%s", a.text.c_str());
    return 1;
}

void about(const char *headline, const char *, const char *) {
    ++g_abouts;
    std::fprintf(stderr, "about \"%s\" -> OK\n", headline);
}

}  // namespace

// Designated initialisers have to keep the order in which HostBackend declares its members, so a
// new entry goes in at its place there.
const HostBackend g_headless_backend = {
    .name = "headless",
    .init_app = init_app,
    .activate = activate,
    .alert = alert,
    .alerts_on_stderr = true,
    .has_window = has_window,
    .raw_now_ns = raw_now_ns,
    .dispatch_waiting = dispatch_waiting,
    .wait_event = wait_event,
    .screen = screen,
    .frame_allowance = frame_allowance,
    .window_create = window_create,
    .window_show = window_show,
    .window_frame = window_frame,
    .window_place = window_place,
    .window_center = window_center,
    .window_zoomed = window_zoomed,
    .window_zoom = window_zoom,
    .window_fullscreen = window_fullscreen,
    .window_toggle_fullscreen = window_toggle_fullscreen,
    .window_scale = window_scale,
    .view_pixels = view_pixels,
    .view_buffer = view_buffer,
    .view_show = view_show,
    .key_down = key_down,
    .watch_fd = watch_fd,
    .native_window = native_window,
    .beep = beep,
    .sleep = sleep_for,
    .menu_changed = menu_changed,
    .system_action = system_action,
    .about = about,
    .name_dialog = name_dialog,
    .pick = pick,
    .cursor_new = cursor_new,
    .cursor_stock = cursor_stock,
    .cursor_free = cursor_free,
    .cursor_set = cursor_set,
    .pointer = pointer,
};

void headless_register() {
    host_register_backend(&g_headless_backend);
}

void headless_push_answer(int button_index) {
    g_answers.push_back(button_index);
}
// Works in real time as well: the base moves forward and the elapsed time is still added to it.
void headless_advance_us(uint64_t us) {
    g_clock_ns += us * 1000;
}
void headless_use_real_time(bool on) {
    // Without this, switching on twice would take a new base reading and lose the time elapsed
    // since the first.
    if (on == g_real_time) return;
    if (on) {
        g_real_base_ns = monotonic_ns();
    } else {
        // Folds the elapsed real time into the virtual clock, so time does not jump back. It has
        // to come before g_real_time changes, because raw_now_ns looks at that flag.
        g_clock_ns = raw_now_ns();
    }
    g_real_time = on;
}

// Between tests: drops scripted answers, queued events and watches, and sets the counts to zero.
// The refusal, frame allowance and held keys go with g_win, so a test sets them after this call.
void headless_reset() {
    g_clock_ns = 0;
    g_real_time = false;
    g_answers.clear();
    g_alerts = 0;
    g_last = HostAlert{};
    g_has_screen = false;
    g_screen = HostScreen{};
    g_native.clear();
    g_waits = 0;
    g_waited_us = 0;
    g_win = Window{};
    g_watches.clear();
    g_watch_looked_ns = 0;
    g_activations = 0;
    g_pointer = Pointer{};
    g_shown = HeadlessCursor{};
    g_cursor_shown = false;
    g_cursor_sets = 0;
    // Cursors still alive belong to whoever made them; the count restarts.
    g_cursors_alive = 0;
    g_beeps = 0;
    g_menu_builds = g_menu_refreshes = 0;
    g_system_actions.clear();
    g_names.clear();
    g_picks.clear();
    g_name_dialogs = g_pick_panels = g_abouts = 0;
    g_last_dialog_headline.clear();
    g_last_dialog_body.clear();
    g_last_pick_message.clear();
    g_last_dialog_names.clear();
    g_last_file_question = HeadlessFileQuestion{};
}
const HostAlert &headless_last_alert() {
    return g_last;
}
int headless_alert_count() {
    return g_alerts;
}

// Makes the whole screen visible, so headless_set_visible has to come after it to have an effect.
void headless_set_screen(double width, double height, double scale, int32_t max_fps) {
    g_has_screen = true;
    g_screen.width = width;
    g_screen.height = height;
    g_screen.scale = scale;
    g_screen.max_fps = max_fps;
    g_screen.visible_width = width;
    g_screen.visible_height = height;
}
void headless_set_visible(double width, double height) {
    g_screen.visible_width = width;
    g_screen.visible_height = height;
}
void headless_clear_screen() {
    // Only the flag goes; the measures stay in g_screen.
    g_has_screen = false;
}
void headless_push_native(HeadlessNative handler) {
    g_native.push_back(Native{handler, -1});
}
int headless_wait_count() {
    return g_waits;
}
double headless_waited_seconds() {
    return static_cast<double>(g_waited_us) / 1e6;
}

void headless_push_notice(HostNotice notice) {
    queue_notice(notice);
}
// A resize as the player would make it: kept at the minimum size, ending the zoomed state, and
// announced with the next pump or wait.
void headless_window_resize(int32_t width, int32_t height) {
    g_win.frame.width = at_least(width, g_win.min_w);
    g_win.frame.height = at_least(height, g_win.min_h);
    g_win.zoomed = false;
    queue_notice(HostNotice::DidResize);
}
void headless_window_move(int32_t x, int32_t y) {
    g_win.frame.x = x;
    g_win.frame.y = y;
    queue_notice(HostNotice::DidMove);
}
void headless_set_frame_allowance(double width, double height) {
    g_win.allowance_w = width;
    g_win.allowance_h = height;
}
void headless_refuse_window(bool refuse) {
    g_win.refuse = refuse;
}
void headless_set_key_down(int32_t code, bool down) {
    // A code out of range is ignored. No event is queued: the host sees the key when it asks
    // key_down.
    if (code >= 0 && code < kHostNativeKeys) g_win.keys[code] = down;
}
const char *headless_window_title() {
    // Points into the stored title, so it holds until the next window_create or headless_reset.
    return g_win.title.c_str();
}
void headless_window_min(double *width, double *height) {
    *width = g_win.min_w;
    *height = g_win.min_h;
}
int headless_view_shows() {
    return g_win.shows;
}
const uint32_t *headless_view_shown_bits() {
    return g_win.shown;
}
int headless_activations() {
    return g_activations;
}

void headless_set_pointer(double x, double y) {
    g_pointer = Pointer{true, x, y};
}
void headless_clear_pointer() {
    g_pointer = Pointer{};
}
const HeadlessCursor *headless_cursor() {
    // Points to the stored copy, which the next cursor_set with a cursor overwrites. Null while
    // the cursor is hidden.
    return g_cursor_shown ? &g_shown : nullptr;
}
int headless_cursor_sets() {
    return g_cursor_sets;
}
int headless_cursors_alive() {
    return g_cursors_alive;
}
int headless_beeps() {
    return g_beeps;
}
void headless_menu_counts(int *builds, int *refreshes) {
    *builds = g_menu_builds;
    *refreshes = g_menu_refreshes;
}
const std::vector<int32_t> &headless_system_actions() {
    return g_system_actions;
}
void headless_push_name(const char *text) {
    // Null scripts a Cancel, while an empty string is an accepted answer with no text.
    g_names.push_back(Answer{text != nullptr, text ? text : ""});
}
void headless_push_pick(const char *path) {
    g_picks.push_back(Answer{path != nullptr, path ? path : ""});
}
int headless_name_dialogs() {
    return g_name_dialogs;
}
int headless_pick_panels() {
    return g_pick_panels;
}
int headless_abouts() {
    return g_abouts;
}
const std::string &headless_last_dialog_headline() {
    return g_last_dialog_headline;
}
const std::string &headless_last_dialog_body() {
    return g_last_dialog_body;
}
const std::vector<std::string> &headless_last_dialog_names() {
    return g_last_dialog_names;
}
const std::string &headless_last_pick_message() {
    return g_last_pick_message;
}
void headless_push_file_choice(const char *name) {
    // File questions and name dialogs share one queue and one count, so their answers are used up
    // in the order they were pushed, whichever function pushed them.
    headless_push_name(name);
}
int headless_file_question_count() {
    return g_name_dialogs;
}
const HeadlessFileQuestion &headless_last_file_question() {
    return g_last_file_question;
}
