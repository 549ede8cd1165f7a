// Host time, the host pause, sleeping, the local date and time, and the
// display notices for the presentation. Host time is the monotonic clock in
// microseconds less every span the host spent paused (modal alerts, menu
// tracking, live resizing), so the game sees no time pass under a dialog.
#pragma once

#include <cstdint>

#include "platform/host/host.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_event.h"

extern int32_t g_pause_depth;  // nesting depth; paused while 1 or more
extern uint64_t g_pause_at;    // raw time (us) at which the outermost level began
extern uint64_t g_paused_us;   // total of all completed pauses (us)

// Host time in microseconds; stands still while paused.
inline uint64_t host_now_us() {
    if (g_pause_depth > 0) return g_pause_at - g_paused_us;
    return host_backend().raw_now_ns() / 1000 - g_paused_us;
}
// One more pause level; the outermost level records the raw time and pauses
// the music player.
void hm_pause_begin();
// One level less (nothing when none is active); the last level adds the
// paused span to the total and resumes the music player.
void hm_pause_end();
// The music player's pause and resume, installed by the sound module; the
// outermost pause level calls them (null: no music player).
void host_set_music_hooks(HostHook pause, HostHook resume);

// Serves native events until host time + 500 us reaches t, waiting in the
// backend's event wait; returns earlier as soon as the input ring holds a
// record or a pause is active.
void host_sleep_until_us(uint64_t t);
// The same for a caller that has just read host time (`now`), so that the
// first look at the clock costs no second read.
void host_sleep_until_us(uint64_t t, uint64_t now);

// Whether the game's idle polls may wait past their own step (off at
// start): a program with a player at it turns this on, a scripted run
// leaves it off so that it runs exactly as it always has.
void host_set_idle_waits(bool on);
bool host_idle_waits();
// The wait of a game that polls with nothing to do: like host_sleep_until_us,
// but it also ends once any native event has been dispatched, so that
// whatever the event changed (a redraw, a menu command, a second start) is
// seen at once. While a pause holds host time still it waits for a native
// event at most one display frame of raw time.
void host_idle_until_us(uint64_t t, uint64_t now);
// The display's frame period in microseconds (60 Hz before one is told).
uint64_t host_frame_period_us();

// The local calendar time, 9 bytes in this order.
#pragma pack(push, 1)
struct HostDateTime {
    uint16_t year = 0;       // four digits
    uint8_t month = 0;       // 1..12
    uint8_t day = 0;         // 1..31
    uint8_t weekday = 0;     // 0..6, 0 Sunday
    uint8_t hour = 0;        // 0..23
    uint8_t minute = 0;      // 0..59
    uint8_t second = 0;      // 0..60
    uint8_t hundredths = 0;  // 0..99
};
#pragma pack(pop)
static_assert(sizeof(HostDateTime) == 9, "HostDateTime is 9 bytes");

// Fills the record from the local calendar time now, or from the fixed
// clock while one is set.
void host_local_datetime(HostDateTime *out);

// Scripted runs (ZAN64_EVENTS) start from fixed values so that two runs of a
// script are the same: the emulated clock's boot offset in 1/60-second units,
// and the local date and time, as seconds since 1970 read as a calendar time
// without any time zone (here 1994-10-05 09:15:00, a Wednesday).
inline constexpr uint32_t kScriptedBootUnits = 0x2A51;
inline constexpr int64_t kScriptedLocalTime = 781348500;
// The fixed clock: from now on the local date and time are `local_seconds`
// (a calendar time in no time zone) plus the host time passed since this
// call, so they still advance, by the (virtual, when headless) host clock.
// host_time_reset turns it off.
void host_set_fixed_datetime(int64_t local_seconds);
// The same for a given calendar time (seconds since 1970, microseconds) in the
// local time zone; host_local_datetime reads the clock and calls it.
void host_datetime_of(int64_t seconds, int64_t micros, HostDateTime *out);

// The presentation's side of the display notices, installed by `main`
// (entries may be null until the presentation exists).
struct HostPresentHooks {
    // Sets the presentation's tick clock: kind 1 is display-paced with the
    // given frame period in microseconds.
    void (*set_tick_clock)(int32_t kind, int32_t period_us) = nullptr;
    // The display's size in device pixels.
    void (*set_screen)(int32_t width_px, int32_t height_px) = nullptr;
    // The generation number of the presentation's menu areas.
    uint32_t (*menu_gen)() = nullptr;

    // The presentation core's side of the window: cleared for a new window,
    // told of every new view buffer (none: detached), and its options.
    void (*reset)() = nullptr;
    void (*set_view)(uint32_t *pixels, int32_t width, int32_t height) = nullptr;
    int32_t (*start_profile)(int32_t profile) = nullptr;  // 0 when started
    int32_t (*set_crt)(int32_t on) = nullptr;
    int32_t (*set_one_to_one)(int32_t on) = nullptr;
    int32_t (*set_windowless)(int32_t on) = nullptr;  // 0 when refused
    void (*set_options)(int32_t policy, int32_t filter, int32_t aspect_bits) = nullptr;

    // What the frame dumps ask of it: whether the visible profile shows the
    // core frame; the frame shown (1 with it); why the host_show under way
    // happens (1 new core frame, 2 tick, 3 relayout); an indexed picture of
    // what the visible profile shows, with its palette of 256 red, green,
    // blue triples (1 with it).
    int32_t (*visible_shows_core)() = nullptr;
    int32_t (*shown_frame)(const uint32_t **pixels, int32_t *width, int32_t *height) = nullptr;
    int32_t (*show_reason)() = nullptr;
    int32_t (*shown_indexed)(const uint8_t **pixels, int32_t *width, int32_t *height,
                             uint8_t *rgb) = nullptr;
    // The emulated desktop size that fills the view, within the largest size;
    // 1 when given.
    int32_t (*game_screen)(int32_t max_width, int32_t max_height, int32_t *width,
                           int32_t *height) = nullptr;
    int32_t (*game_screen_follow)(int32_t max_width, int32_t max_height, int32_t *width,
                                  int32_t *height) = nullptr;

    // Input arrival: each turns what the view saw into records for the
    // ring and carries out the host action they ask for (full screen, a
    // profile switch, a map zoom, the exit request). The mouse and wheel
    // points are view pixels; the mouse type and buttons are HostEvent's.
    void (*arrive_key)(const KeyArrival &key) = nullptr;
    void (*arrive_char)(int16_t character, uint16_t scan) = nullptr;
    void (*arrive_mouse)(uint16_t type, int32_t x, int32_t y, uint16_t buttons) = nullptr;
    void (*arrive_wheel)(int32_t x, int32_t y, int16_t delta) = nullptr;
    void (*arrive_wheel_clear)() = nullptr;
    void (*arrive_host_shortcut)() = nullptr;  // held modifiers go to a host shortcut
    void (*arrive_focus_lost)() = nullptr;
    void (*arrive_capture_lost)() = nullptr;

    // What the cursor asks: whether a view point is over the game's menus,
    // the menus' cursor resource (1 with it), the magnification of the
    // game's cursors and that of a profile's pointer picture (1..16 each).
    int32_t (*menu_at)(int32_t x, int32_t y) = nullptr;
    int32_t (*menu_cursor)(const uint8_t **resource, int32_t *length) = nullptr;
    void (*cursor_factors)(int32_t *fx, int32_t *fy) = nullptr;
    void (*pointer_factors)(int32_t *fx, int32_t *fy) = nullptr;
};
void host_set_present_hooks(const HostPresentHooks *hooks);  // null removes them
extern const HostPresentHooks *g_host_present;               // the hooks installed, never null
inline const HostPresentHooks &host_present_hooks() {
    return *g_host_present;
}

// The refresh rate last told to the presentation (0 before the first notice).
extern int32_t g_tick_hz;
// Tells the presentation the display's frame period when forced or when the
// rate changed; a display without a rate, or one below 2 Hz, counts as 60 Hz.
void tick_clock(int32_t force);
// Tells the presentation the display's size in device pixels (nothing
// without a screen).
void screen_sync();

// For tests: no pause, nothing paused so far, no rate told, no hooks, no
// idle waits.
void host_time_reset();
