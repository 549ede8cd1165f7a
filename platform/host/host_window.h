// The application and its one window: creating the window and its view
// buffer, keeping the buffer the size of the view in device pixels, the saved
// placement, full screen, and what the host does for each notice of the
// window system (hm_notice). The window system itself is the backend's
// (host_backend.h); everything here is the same for every backend.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/host/host.h"
#include "platform/host/host_backend.h"

inline constexpr char kWindowTitle[] = "Zanovia 64bit";
// The view's smallest size and the unit of the automatic scale, in device pixels.
inline constexpr int32_t kViewMinWidth = 640;
inline constexpr int32_t kViewMinHeight = 480;
// Native key codes the view can report (X hardware key codes reach 255).
inline constexpr int32_t kHostNativeKeys = 256;
// Room for a placement text with its terminator.
inline constexpr size_t kPlacementBytes = 256;

// The view buffer: g_vw x g_vh pixels of 0x00RRGGBB, rows top to bottom,
// always the view's size in device pixels; null until the window exists.
extern uint32_t *g_bits;
extern int32_t g_vw;
extern int32_t g_vh;

extern char g_want_frame[kPlacementBytes];      // the saved placement to restore, empty when none
extern int32_t g_want_max;                      // the saved window was maximised
extern char g_windowed_frame[kPlacementBytes];  // the placement taken before full screen
extern int32_t g_full;                          // 1 while in, or entering, full screen
extern int32_t g_wheel_zoom;                    // the mouse wheel zooms the map

// By native key code: the Windows virtual key sent at its key-down plus 1, 0
// while the key is up (written by the view's key events); the device
// modifier bits seen down.
extern uint16_t g_key_vk[kHostNativeKeys];
extern uint32_t g_mod_down;

// Once per run: the native application (later calls do nothing).
void hm_init_app();
// Creates the window and its view buffer. scale: 0 or below automatic, else
// 1..8; width, height: the content in device pixels (0 or below: not given);
// full: open in full screen. 0; -1 when the view buffer cannot be made; -2
// when the window cannot be made.
int32_t hm_create_window(int32_t scale, int32_t width, int32_t height, int32_t full);
// Makes the view buffer the view's size: 0, or -1 when a new buffer cannot be
// had (the old one stays).
int32_t view_resize();
// Stores the placement for the next hm_create_window; gives the flag as 0 or 1.
int32_t hm_set_placement(const char *frame, int32_t maximized);
// 1 with the windowed placement text (the one taken before full screen while
// in full screen, else the current one) and whether the window is maximised
// (and not in full screen); 0 without a window or when the text does not fit.
int32_t hm_placement(char *out, size_t size, int32_t *maximized);
int32_t hm_fullscreen();
// 1 when the window system shows the window in full screen now: a request
// that no window manager carried out (F11 without one) does not count.
int32_t hm_fullscreen_shown();
// Asks for full screen on or off when the window's state differs.
void hm_set_fullscreen(int32_t on);
// The native window, or null.
void *hm_window();
// Gives the window the icon the window system shows for it (the game's own,
// from its executable): width x height pixels 0xAARRGGBB, top row first.
// Nothing happens without a window.
void hm_set_window_icon(const uint32_t *argb, int32_t width, int32_t height);

// The presentation's options, each refreshing what shows it.
int32_t hm_start_profile(int32_t profile);  // 1 dos, else windows; 1 when dos started
void hm_set_crt(int32_t on);
void hm_set_one_to_one(int32_t on);
void hm_set_wheel_zoom(int32_t on);
int32_t hm_set_windowless(int32_t on);
void hm_set_presentation(int32_t policy, int32_t filter, int32_t aspect_bits);

// The settings hooks that main installs (null until set). The settings hook
// itself is hm_set_settings_hook (host.h).
using HmValueHook = void (*)(int32_t value);
using HmFlagHook = int32_t (*)(int32_t flag);
using HmAskHook = int32_t (*)();
void hm_set_profile_hook(HmValueHook hook);
void hm_set_zoom_hook(HmValueHook hook);
void hm_set_wheel_hook(HmValueHook hook);
void hm_set_aspect_hook(HmFlagHook hook);
void hm_set_aspect_play_hook(HmFlagHook hook);
void hm_set_crt_hook(HmFlagHook hook);
void hm_set_one_to_one_hook(HmFlagHook hook);
void hm_set_windowless_hook(HmFlagHook hook);
void hm_set_locate_hook(HostHook hook);
// Also refreshes the menu at once.
void hm_set_dos_present_hook(HmAskHook hook);

// The hooks as stored, for the menu bar that calls them.
struct HmHooks {
    HmValueHook profile, zoom, wheel;
    HmFlagHook aspect, aspect_play, crt, one, windowless;
    HostHook locate;
    HmAskHook dos_present;
};
const HmHooks &hm_hooks();

// What the host does for a notice of the window system.
void hm_notice(HostNotice notice);

// The placement text: "<x> <y> <width> <height> <sx> <sy> <sw> <sh>", the
// frame's top-left corner and the content size, then the work area of the
// monitor, all in points. Parsing takes the first four alone too; false for
// anything else, or a size below 1.
bool placement_text(const HostWindowFrame &frame, char *out, size_t size);
bool placement_parse(const char *text, HostWindowFrame *out);
// The largest client side a window may ask for, in points (as --window).
inline constexpr int32_t kWindowSideMax = 16384;
// A saved size cut down to what may be shown: at most the screen's work area
// (where the backend knows it) and never beyond kWindowSideMax. A hand-edited
// or stale placement must not make the view allocate gigabytes.
void placement_clamp(HostWindowFrame *frame, const HostScreen &screen);

// Device pixels per point: the window's, else the main screen's, else 1.
double host_backing_scale();
// Calls `ready` from the event pump whenever the descriptor is readable
// (nothing in a backend that cannot watch, or for a negative descriptor).
void host_watch_fd(int fd, void (*ready)());

// For tests: no window, no buffer, nothing wanted, no hooks.
void host_window_reset();
