/*
 * Creates the host window and keeps its view buffer, placement, full-screen state and menu hooks.
 * Backend entries are optional, so they are tested before use, and options are passed on to the
 * presentation through its hooks. hm_create_window sets everything up; after that, hm_notice is
 * where window system notices change the state: a resize replaces the buffer, and live resizing or
 * menu tracking pauses host time. The buffer is shared with the backend and the presentation, so
 * view_resize detaches both before the old one is freed.
 */
#include "platform/host/host_window.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/host_cursor.h"
#include "platform/host/host_dialogs.h"
#include "platform/host/host_input.h"
#include "platform/host/host_keys.h"
#include "platform/host/host_menu.h"
#include "platform/host/host_present.h"
#include "platform/host/host_time.h"
#include "platform/host/host_view.h"

// The view buffer of g_vw by g_vh pixels, owned here and replaced by view_resize.
uint32_t *g_bits = nullptr;
int32_t g_vw = 0;
int32_t g_vh = 0;
// The saved placement to use for the next window; empty for none.
char g_want_frame[kPlacementBytes] = "";
int32_t g_want_max = 0;
// The placement taken just before full screen, which hm_placement reports while full screen lasts.
char g_windowed_frame[kPlacementBytes] = "";
// Follows the full-screen notices, not the requests to toggle.
int32_t g_full = 0;
int32_t g_wheel_zoom = 1;
// By native key code: the virtual key sent at the press plus 1, or 0 while the key is up.
uint16_t g_key_vk[kHostNativeKeys] = {};
uint32_t g_mod_down = 0;

namespace {

HmHooks g_hooks{};
// The host pause levels that a live resize and the tracking of the menu bar
// hold; each notice pair begins and ends only its own level.
bool g_live_resize = false;
// Kept apart from g_live_resize, so that the two may overlap without one ending the other's pause.
bool g_menu_tracking = false;

constexpr int32_t kAutoScaleMax = 8;

// How the view buffer goes back: through the backend that gave it, or to the
// heap (null).
void (*g_bits_release)(uint32_t *bits) = nullptr;

// Gives the buffer back the way it was obtained and clears both pointers, so a second call does
// nothing.
void free_bits() {
    if (g_bits_release)
        g_bits_release(g_bits);
    else
        std::free(g_bits);
    g_bits = nullptr;
    g_bits_release = nullptr;
}

bool has_window() {
    return host_backend().has_window();
}

void call_settings_hook() {
    if (g_settings_hook) g_settings_hook();
}

// The window's current placement text; false without one.
bool current_text(char *out, size_t size) {
    const HostBackend &be = host_backend();
    HostWindowFrame frame;
    return has_window() && be.window_frame && be.window_frame(&frame) &&
           placement_text(frame, out, size);
}

// The largest n of 8 .. 2 whose 640 n x 480 n device pixels of content, with
// the title bar and borders, fit the main screen's visible frame; else 1.
int32_t automatic_scale(double k) {
    const HostBackend &be = host_backend();
    HostScreen screen;
    if (!be.screen || !be.screen(&screen)) return 1;
    // A screen that reports no visible frame is measured by its full size.
    const double vw = screen.visible_width > 0 ? screen.visible_width : screen.width;
    const double vh = screen.visible_height > 0 ? screen.visible_height : screen.height;
    double extra_w = 0, extra_h = 0;
    if (be.frame_allowance) be.frame_allowance(&extra_w, &extra_h);
    // Sizes are compared in points, hence the division by k. At k 1 with 1920 x 1040 visible and
    // 30 of title bar, 3 needs a height of 1470 and fails, while 2 needs 990 and fits.
    for (int32_t n = kAutoScaleMax; n >= 2; --n) {
        if (kViewMinWidth * n / k + extra_w <= vw && kViewMinHeight * n / k + extra_h <= vh)
            return n;
    }
    return 1;
}

// Keys that the window system no longer reports down although their press
// was sent: each gets its key-up.
void release_stuck_keys() {
    const HostBackend &be = host_backend();
    const HostPresentHooks &pi = host_present_hooks();
    for (int32_t code = 0; code < kHostNativeKeys; ++code) {
        // Without a backend that can tell which keys are down, each recorded key counts as
        // released.
        if (g_key_vk[code] == 0 || (be.key_down && be.key_down(code))) continue;
        // The view key of the press is preferred; translating the code again is the fallback.
        const int32_t key = g_key_code[code] ? g_key_code[code] - 1 : host_key_code(code, 0);
        const KeyRow row = key_row(key);
        if (row.vk == 0 && row.scan == 0) continue;
        KeyArrival up;
        // A stored 1 stands for virtual key 0, in which case the table's own value is sent.
        up.vk = g_key_vk[code] > 1 ? static_cast<uint16_t>(g_key_vk[code] - 1) : row.vk;
        up.scan = row.scan;
        g_key_vk[code] = 0;
        g_key_code[code] = 0;
        if (pi.arrive_key) pi.arrive_key(up);
    }
}

// Reads a decimal integer within int32_t, digits with an optional minus
// after spaces; advances past it. Numbers run into one another ("1-2") or
// other blanks and signs are not the placement's text.
bool read_int(const char *&p, int32_t *out, bool first) {
    const char *start = p;
    while (*p == ' ') ++p;
    // Each number after the first needs at least one space before it.
    if (!first && p == start) return false;
    const char *digits = *p == '-' ? p + 1 : p;
    if (*digits < '0' || *digits > '9') return false;
    char *end = nullptr;
    // strtol reports overflow only through errno and does not clear it on success.
    errno = 0;
    const long v = std::strtol(p, &end, 10);
    // long may be wider than int32_t, so a value strtol accepts can still be out of range.
    if (end == p || errno != 0 || v < INT32_MIN || v > INT32_MAX) return false;
    *out = static_cast<int32_t>(v);
    p = end;
    return true;
}

}  // namespace

void hm_init_app() {
    host_backend().init_app();
    hm_build_menu();
}

// Returns 0 on success, -2 when the backend makes no window and -1 when there is no view buffer
// afterwards.
int32_t hm_create_window(int32_t scale, int32_t width, int32_t height, int32_t full) {
    const HostBackend &be = host_backend();
    // A saved placement counts only when the caller asks for neither a scale nor a size.
    const bool use_saved = scale <= 0 && width < 1 && height < 1 && g_want_frame[0] != 0;
    hm_init_app();
    if (host_present_hooks().reset) host_present_hooks().reset();

    HostScreen screen;
    // Device pixels per point; the sizes below are worked out in pixels and handed to the backend
    // in points.
    const double k = be.screen && be.screen(&screen) && screen.scale > 0 ? screen.scale : 1.0;
    // Zero or less chooses the scale by the screen; anything above kAutoScaleMax is brought down
    // to it.
    const int32_t n = scale <= 0              ? automatic_scale(k)
                      : scale > kAutoScaleMax ? kAutoScaleMax
                                              : scale;
    HostWindowSpec spec;
    // An explicit size overrides the scale: 1280 pixels at k 2 ask for 640 points.
    if (width >= 1 && height >= 1) {
        spec.width = width / k;
        spec.height = height / k;
    } else {
        spec.width = kViewMinWidth * n / k;
        spec.height = kViewMinHeight * n / k;
    }
    spec.min_width = kViewMinWidth / k;
    spec.min_height = kViewMinHeight / k;
    spec.title = kWindowTitle;
    if (!be.window_create || !be.window_create(spec)) return -2;

    HostWindowFrame saved;
    // Saved text that does not parse falls through to centring the window.
    if (use_saved && placement_parse(g_want_frame, &saved) && be.window_place) {
        placement_clamp(&saved, screen);
        be.window_place(saved);
    } else if (be.window_center)
        be.window_center();

    g_in_game = 0;
    g_full = 0;
    // view_resize also returns 0 when the view has no size yet, so the buffer itself must be
    // checked too.
    if (view_resize() != 0 || !g_bits) return -1;

    // Forced, because the presentation was reset above and must be told the frame period even if
    // the rate is the same.
    tick_clock(1);
    if (be.window_show) be.window_show();
    if (use_saved && g_want_max && be.window_zoomed && !be.window_zoomed() && be.window_zoom)
        be.window_zoom();
    be.activate();
    // The backend offers only a toggle, so the present state is asked first; otherwise a
    // full-screen window would be taken out of it.
    if (full && be.window_fullscreen && !be.window_fullscreen() && be.window_toggle_fullscreen)
        be.window_toggle_fullscreen();
    hm_update_menu();
    pump();
    return 0;
}

void hm_set_window_icon(const uint32_t *argb, int32_t width, int32_t height) {
    const HostBackend &be = host_backend();
    if (has_window() && be.window_icon && width > 0 && height > 0)
        be.window_icon(argb, width, height);
}

// Returns 0 when the buffer fits or there is nothing to measure, and -1 when no memory could be
// had.
int32_t view_resize() {
    const HostBackend &be = host_backend();
    int32_t w = 0, h = 0;
    if (!has_window() || !be.view_pixels || !be.view_pixels(&w, &h) || w <= 0 || h <= 0) return 0;
    // With an unchanged size the buffer and its contents are kept; only the screen size is told
    // again.
    if (g_bits && w == g_vw && h == g_vh) {
        screen_sync();
        return 0;
    }
    // The backend's buffer is used only if it can also take it back; otherwise, or if it gives
    // none, the heap serves.
    uint32_t *bits = be.view_alloc && be.view_release ? be.view_alloc(w, h) : nullptr;
    void (*release)(uint32_t *) = bits ? be.view_release : nullptr;
    if (!bits)
        bits = static_cast<uint32_t *>(
            std::calloc(static_cast<size_t>(w) * static_cast<size_t>(h), sizeof(uint32_t)));
    // Nothing has been changed so far, so the old buffer stays in use after a failure.
    if (!bits) return -1;
    const HostPresentHooks &present = host_present_hooks();
    // The presentation must stop drawing into the old buffer before it goes, and hears of the new
    // one only after the pointer and size are set.
    if (present.set_view) present.set_view(nullptr, 0, 0);
    screen_sync();
    // The view lets go of the old buffer before it is freed.
    if (be.view_buffer) be.view_buffer(bits, w, h);
    free_bits();
    g_bits = bits;
    // Stored only now, since free_bits needs the old buffer's release function and then clears it.
    g_bits_release = release;
    g_vw = w;
    g_vh = h;
    if (present.set_view) present.set_view(bits, w, h);
    return 0;
}

// Only remembers the placement for hm_create_window. Null, or text too long for the buffer, leaves
// none.
int32_t hm_set_placement(const char *frame, int32_t maximized) {
    g_want_frame[0] = 0;
    if (frame && std::strlen(frame) < sizeof g_want_frame) std::strcpy(g_want_frame, frame);
    g_want_max = maximized ? 1 : 0;
    return g_want_max;
}

// Returns 1 with the placement; on 0 neither output has been written.
int32_t hm_placement(char *out, size_t size, int32_t *maximized) {
    if (!has_window() || !out || size == 0) return 0;
    char text[kPlacementBytes];
    // In full screen the window's frame is the screen's, so the placement saved on entering is
    // given.
    if (g_full) {
        std::snprintf(text, sizeof text, "%s", g_windowed_frame);
    } else if (!current_text(text, sizeof text)) {
        return 0;
    }
    const size_t len = std::strlen(text);
    // Text that does not fit is refused whole rather than cut.
    if (len == 0 || len >= size) return 0;
    std::memcpy(out, text, len + 1);
    const HostBackend &be = host_backend();
    // Reported as 0 throughout full screen, whatever the backend says.
    if (maximized) *maximized = !g_full && be.window_zoomed && be.window_zoomed() ? 1 : 0;
    return 1;
}

int32_t hm_fullscreen() {
    return g_full;
}

// Asks the backend directly, so it can differ from hm_fullscreen while a change is under way.
int32_t hm_fullscreen_shown() {
    const HostBackend &be = host_backend();
    return has_window() && be.window_fullscreen && be.window_fullscreen() ? 1 : 0;
}

void hm_set_fullscreen(int32_t on) {
    const HostBackend &be = host_backend();
    if (!has_window() || !be.window_fullscreen || !be.window_toggle_fullscreen) return;
    // Toggles only when the state differs; g_full changes later, with the notices.
    if (be.window_fullscreen() != (on != 0)) be.window_toggle_fullscreen();
}

void *hm_window() {
    const HostBackend &be = host_backend();
    return has_window() && be.native_window ? be.native_window() : nullptr;
}

// Returns 1 only if profile 1 was asked for and started. If it is refused, or another number is
// given, profile 0 is started.
int32_t hm_start_profile(int32_t profile) {
    const HostPresentHooks &present = host_present_hooks();
    int32_t dos_started = 0;
    if (present.start_profile) {
        if (profile == 1 && present.start_profile(1) == 0)
            dos_started = 1;
        else
            present.start_profile(0);
    }
    hm_update_menu();
    return dos_started;
}

void hm_set_crt(int32_t on) {
    if (host_present_hooks().set_crt) host_present_hooks().set_crt(on);
    hm_update_menu();
}

void hm_set_one_to_one(int32_t on) {
    if (host_present_hooks().set_one_to_one) host_present_hooks().set_one_to_one(on);
    // Comes after the hook, so that the cursor and the menu are brought up to date with the new
    // option in force.
    refresh_cursor();
    hm_update_menu();
}

void hm_set_wheel_zoom(int32_t on) {
    // The view's wheel handler reads this and sends no wheel records while it is 0.
    g_wheel_zoom = on ? 1 : 0;
    if (host_present_hooks().arrive_wheel_clear) host_present_hooks().arrive_wheel_clear();
    hm_update_menu();
}

int32_t hm_set_windowless(int32_t on) {
    const HostPresentHooks &present = host_present_hooks();
    // A missing hook gives 0, the same as a refusal.
    const int32_t result = present.set_windowless ? present.set_windowless(on) : 0;
    refresh_cursor();
    hm_update_menu();
    return result;
}

void hm_set_presentation(int32_t policy, int32_t filter, int32_t aspect_bits) {
    if (host_present_hooks().set_options)
        host_present_hooks().set_options(policy, filter, aspect_bits);
    refresh_cursor();
    hm_update_menu();
}

// clang-format off
void hm_set_profile_hook(HmValueHook hook) { g_hooks.profile = hook; }
void hm_set_zoom_hook(HmValueHook hook) { g_hooks.zoom = hook; }
void hm_set_wheel_hook(HmValueHook hook) { g_hooks.wheel = hook; }
void hm_set_aspect_hook(HmFlagHook hook) { g_hooks.aspect = hook; }
void hm_set_aspect_play_hook(HmFlagHook hook) { g_hooks.aspect_play = hook; }
void hm_set_crt_hook(HmFlagHook hook) { g_hooks.crt = hook; }
void hm_set_one_to_one_hook(HmFlagHook hook) { g_hooks.one = hook; }
void hm_set_windowless_hook(HmFlagHook hook) { g_hooks.windowless = hook; }
void hm_set_locate_hook(HostHook hook) { g_hooks.locate = hook; }
// clang-format on

void hm_set_dos_present_hook(HmAskHook hook) {
    g_hooks.dos_present = hook;
    // Unlike the setters above, this one updates the menu at once.
    hm_update_menu();
}

// Refers to the live table, so later changes to the hooks show through it.
const HmHooks &hm_hooks() {
    return g_hooks;
}

void hm_notice(HostNotice notice) {
    const HostPresentHooks &present = host_present_hooks();
    switch (notice) {
        case HostNotice::ShouldClose:
            exit_request();
            break;
        case HostNotice::ShouldTerminate:
            // A log-out cannot wait for an answer: the exit request's end,
            // without its question about a game in progress.
            host_exit(0);
            break;
        case HostNotice::DidResize:
        case HostNotice::DidChangeBackingProperties:
            view_resize();
            refresh_cursor();
            break;
        case HostNotice::WillStartLiveResize:
            host_game_present_view();
            // The view is presented before the pause begins, after which host time stands still.
            if (!g_live_resize) {
                g_live_resize = true;
                hm_pause_begin();
            }
            break;
        case HostNotice::DidEndLiveResize:
            // An end without a start is ignored; it would otherwise take away a level held by
            // someone else, such as a dialog. Start, start, end raises the depth by one and lowers
            // it by one.
            if (g_live_resize) {
                g_live_resize = false;
                hm_pause_end();
            }
            // In full screen the frame is not the windowed placement, so the settings hook is left
            // alone.
            if (!g_full) call_settings_hook();
            break;
        case HostNotice::DidMove:
            // Unforced, so the presentation is told only if the move changed the refresh rate; a
            // change of screen forces it.
            tick_clock(0);
            screen_sync();
            if (!g_full) call_settings_hook();
            break;
        case HostNotice::DidChangeScreen:
            tick_clock(1);
            screen_sync();
            break;
        case HostNotice::DidBecomeKey:
            release_stuck_keys();
            break;
        case HostNotice::DidResignKey:
            // Input arrival hears of the loss before the view's own state is cleared.
            if (present.arrive_focus_lost) present.arrive_focus_lost();
            if (present.arrive_capture_lost) present.arrive_capture_lost();
            // A modifier still held when focus returns then counts as a new press at the next
            // modifier event.
            g_mod_down = 0;
            g_buttons = 0;
            // Both tables describe the same presses and are cleared together.
            std::memset(g_key_vk, 0, sizeof g_key_vk);
            std::memset(g_key_code, 0, sizeof g_key_code);
            break;
        case HostNotice::WillEnterFullScreen:
            // Read while the window still has its windowed frame; if that fails, hm_placement
            // finds an empty text and returns 0.
            if (!current_text(g_windowed_frame, sizeof g_windowed_frame)) g_windowed_frame[0] = 0;
            // Set before the change happens, so moves and resizes on the way in do not call the
            // settings hook.
            g_full = 1;
            hm_update_menu();
            break;
        case HostNotice::WillExitFullScreen:
            g_full = 0;
            hm_update_menu();
            break;
        case HostNotice::DidEnterFullScreen:
        case HostNotice::DidExitFullScreen:
            // Catches releases that went unreported during the change.
            release_stuck_keys();
            view_resize();
            call_settings_hook();
            break;
        case HostNotice::MenuTrackingBegan:
            host_game_present_view();
            hm_update_menu();
            if (!g_menu_tracking) {
                g_menu_tracking = true;
                hm_pause_begin();
            }
            break;
        case HostNotice::MenuTrackingEnded:
            if (g_menu_tracking) {
                g_menu_tracking = false;
                hm_pause_end();
            }
            break;
    }
}

bool placement_text(const HostWindowFrame &f, char *out, size_t size) {
    if (!out || size == 0) return false;
    const int n = std::snprintf(out, size, "%d %d %d %d %d %d %d %d", f.x, f.y, f.width, f.height,
                                f.screen_x, f.screen_y, f.screen_width, f.screen_height);
    // snprintf's count leaves out the final zero, so a count equal to size already means cut text;
    // it is emptied rather than left half written.
    if (n < 0 || static_cast<size_t>(n) >= size) {
        out[0] = 0;
        return false;
    }
    return true;
}

bool placement_parse(const char *text, HostWindowFrame *out) {
    if (!text || !out) return false;
    int32_t v[8] = {};
    const char *p = text;
    int count = 0;
    while (count < 8 && read_int(p, &v[count], count == 0)) ++count;
    while (*p == ' ') ++p;
    // Takes exactly 4 or 8 numbers with a width and height of at least 1. "100 50 1280 960" passes
    // with the screen fields 0; five numbers or trailing text fail, and the output is then
    // untouched.
    if (*p != 0 || (count != 4 && count != 8) || v[2] < 1 || v[3] < 1) return false;
    *out = HostWindowFrame{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
    return true;
}

void placement_clamp(HostWindowFrame *frame, const HostScreen &screen) {
    // An area below 1 counts as unknown and leaves only kWindowSideMax as the limit. Fractions are
    // dropped: an area of 1366.5 allows at most 1366.
    const auto limit = [](int32_t side, double area) {
        int32_t most = kWindowSideMax;
        if (area >= 1 && area < most) most = static_cast<int32_t>(area);
        return side > most ? most : side;
    };
    // Only the size is limited; the position stays as saved.
    frame->width = limit(frame->width, screen.visible_width);
    frame->height = limit(frame->height, screen.visible_height);
}

// Takes the window's scale, then the screen's, then 1. The result is positive in each case, so
// callers may divide by it.
double host_backing_scale() {
    const HostBackend &be = host_backend();
    if (has_window() && be.window_scale) {
        const double s = be.window_scale();
        if (s > 0) return s;
    }
    HostScreen screen;
    if (be.screen && be.screen(&screen) && screen.scale > 0) return screen.scale;
    return 1.0;
}

void host_watch_fd(int fd, void (*ready)()) {
    const HostBackend &be = host_backend();
    if (fd >= 0 && ready && be.watch_fd) be.watch_fd(fd, ready);
}

void host_window_reset() {
    free_bits();
    g_vw = g_vh = 0;
    g_want_frame[0] = 0;
    g_want_max = 0;
    g_windowed_frame[0] = 0;
    g_full = 0;
    g_wheel_zoom = 1;
    std::memset(g_key_vk, 0, sizeof g_key_vk);
    g_mod_down = 0;
    host_view_reset();
    g_hooks = HmHooks{};
    // The pause levels are not ended here; host_time_reset clears those.
    g_live_resize = false;
    g_menu_tracking = false;
}
