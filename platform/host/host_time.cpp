/*
 * Keeps the pause state and the waits of the host, tells the calendar time, and passes refresh
 * rate and screen size to the present hooks. Pauses nest through a depth count, and the raw time
 * they take is summed in g_paused_us. The waits hand control to the pump and return early on input
 * or a pause. host_time_reset removes the hooks, so they must be set again after it.
 */
#include "platform/host/host_time.h"

#include <sys/time.h>

#include <cmath>
#include <ctime>

#include "platform/host/host_backend.h"
#include "platform/host/host_input.h"

int32_t g_pause_depth = 0;
uint64_t g_pause_at = 0;
uint64_t g_paused_us = 0;
int32_t g_tick_hz = 0;

namespace {

HostHook g_music_pause = nullptr;
HostHook g_music_resume = nullptr;
const HostPresentHooks kNoPresentHooks{};

uint64_t raw_us() {
    return host_backend().raw_now_ns() / 1000;
}

// The slack under which a sleep counts as done: waking half a millisecond
// early costs less than oversleeping a whole wait.
constexpr uint64_t kSleepSlackUs = 500;

// The refresh rate taken when no display has told one.
constexpr int32_t kDefaultRefreshHz = 60;

bool g_idle_waits = false;

// The fixed clock of scripted runs (host_set_fixed_datetime).
bool g_fixed_clock = false;
int64_t g_fixed_seconds = 0;
uint64_t g_fixed_since_us = 0;

// The record's fields from a broken-down calendar time.
void fill_datetime(const struct tm &tm, int64_t micros, HostDateTime *out) {
    out->year = static_cast<uint16_t>(tm.tm_year + 1900);
    out->month = static_cast<uint8_t>(tm.tm_mon + 1);
    out->day = static_cast<uint8_t>(tm.tm_mday);
    out->weekday = static_cast<uint8_t>(tm.tm_wday);
    out->hour = static_cast<uint8_t>(tm.tm_hour);
    out->minute = static_cast<uint8_t>(tm.tm_min);
    out->second = static_cast<uint8_t>(tm.tm_sec);
    // Cut off, not rounded: 999,999 us give 99, so the field does not reach 100.
    out->hundredths = static_cast<uint8_t>(micros / 10'000);
}

}  // namespace

const HostPresentHooks *g_host_present = &kNoPresentHooks;

void hm_pause_begin() {
    // Inner pauses only count. With begins at 100 and 150 and ends at 200 and 400, the last end
    // adds 300 to g_paused_us.
    if (g_pause_depth++ == 0) {
        g_pause_at = raw_us();
        if (g_music_pause) g_music_pause();
    }
}

void hm_pause_end() {
    // An end without a begin is ignored, which keeps the depth from falling below 0.
    if (g_pause_depth <= 0) return;
    if (--g_pause_depth == 0) {
        g_paused_us += raw_us() - g_pause_at;
        if (g_music_resume) g_music_resume();
    }
}

void host_set_music_hooks(HostHook pause, HostHook resume) {
    g_music_pause = pause;
    g_music_resume = resume;
}

void host_sleep_until_us(uint64_t t) {
    host_sleep_until_us(t, host_now_us());
}

void host_sleep_until_us(uint64_t t, uint64_t now) {
    for (;;) {
        // Adding the slack to now, instead of subtracting now from t, avoids an unsigned wrap when
        // t is already past; the t - now below is then above 500.
        if (now + kSleepSlackUs >= t) return;
        // Host time stands still during a pause, so t would not come. The test is repeated because
        // pump may have brought input or a pause.
        if (host_input_pending() || g_pause_depth > 0) return;
        host_backend().wait_event(t - now);
        pump();
        now = host_now_us();
    }
}

void host_set_idle_waits(bool on) {
    g_idle_waits = on;
}

bool host_idle_waits() {
    return g_idle_waits;
}

uint64_t host_frame_period_us() {
    const int32_t hz = g_tick_hz >= 2 ? g_tick_hz : kDefaultRefreshHz;
    // Adding half the divisor rounds to the nearest: 60 Hz gives 1,000,030 / 60 = 16,667 us.
    return (1'000'000u + static_cast<uint64_t>(hz) / 2) / static_cast<uint64_t>(hz);
}

void host_idle_until_us(uint64_t t, uint64_t now) {
    const HostBackend &be = host_backend();
    if (g_pause_depth > 0) {
        // Host time stands still: the frame period of raw time bounds the wait.
        if (!host_input_pending()) be.wait_event(host_frame_period_us());
        pump();
        return;
    }
    while (now + kSleepSlackUs < t && !host_input_pending() && g_pause_depth == 0) {
        const bool dispatched = be.wait_event(t - now);
        pump_after_wait();
        // One dispatched event ends this wait even before t, unlike host_sleep_until_us, which
        // goes on.
        if (dispatched) return;
        now = host_now_us();
    }
}

void host_datetime_of(int64_t seconds, int64_t micros, HostDateTime *out) {
    if (!out) return;
    time_t secs = static_cast<time_t>(seconds);
    struct tm tm {};
    if (!localtime_r(&secs, &tm)) {
        *out = HostDateTime{};
        return;
    }
    fill_datetime(tm, micros, out);
}

void host_local_datetime(HostDateTime *out) {
    if (g_fixed_clock) {
        const uint64_t passed = host_now_us() - g_fixed_since_us;
        const time_t secs =
            static_cast<time_t>(g_fixed_seconds + static_cast<int64_t>(passed / 1'000'000));
        struct tm tm {};
        // The fixed seconds are already local time, so gmtime_r splits them without a zone shift.
        // 2,500,000 us of host time after the setting add 2 s and 50 hundredths.
        gmtime_r(&secs, &tm);
        fill_datetime(tm, static_cast<int64_t>(passed % 1'000'000), out);
        return;
    }
    struct timeval tv {};
    gettimeofday(&tv, nullptr);
    host_datetime_of(tv.tv_sec, tv.tv_usec, out);
}

void host_set_fixed_datetime(int64_t local_seconds) {
    g_fixed_clock = true;
    g_fixed_seconds = local_seconds;
    g_fixed_since_us = host_now_us();
}

void host_set_present_hooks(const HostPresentHooks *hooks) {
    // Null selects the empty table, so callers test the single hook and not the table.
    g_host_present = hooks ? hooks : &kNoPresentHooks;
}

void tick_clock(int32_t force) {
    const HostBackend &be = host_backend();
    HostScreen screen;
    int32_t rate = 0;
    if (be.screen && be.screen(&screen)) rate = screen.max_fps;
    if (rate < 2) rate = 60;
    if (!force && rate == g_tick_hz) return;
    g_tick_hz = rate;
    if (g_host_present->set_tick_clock)
        g_host_present->set_tick_clock(1, (1'000'000 + rate / 2) / rate);
}

void screen_sync() {
    const HostBackend &be = host_backend();
    HostScreen screen;
    if (!be.screen || !be.screen(&screen)) return;
    // A width of 1280 at scale 1.5 is passed on as 1920.
    auto w = static_cast<int32_t>(std::lround(screen.width * screen.scale));
    auto h = static_cast<int32_t>(std::lround(screen.height * screen.scale));
    if (g_host_present->set_screen) g_host_present->set_screen(w, h);
}

void host_time_reset() {
    g_fixed_clock = false;
    g_idle_waits = false;
    g_pause_depth = 0;
    g_pause_at = 0;
    g_paused_us = 0;
    // With 0 here the next tick_clock announces its rate even without force, since a rate is at
    // least 2.
    g_tick_hz = 0;
    g_music_pause = nullptr;
    g_music_resume = nullptr;
    g_host_present = &kNoPresentHooks;
}
