/*
 * Checks how host time behaves under pauses and sleeps, how a moment is broken down into a local
 * date and time, and which refresh rate and screen size notices reach the presentation hooks. The
 * pause and sleep tests move the headless backend's virtual clock themselves, so their expected
 * microseconds can be exact. The date tests depend on the process's time zone, and one of them on
 * the real clock. The display tests change the headless screen, ask for a notice and compare the
 * pairs that the hooks recorded.
 */
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/host/host_input.h"
#include "platform/host/host_time.h"
#include "tests/support/zan_test.h"

namespace host_time_test_cpp {

class HostTime : public ZanTest {};

// Globals, because the hooks are plain function pointers and their lambdas cannot capture.
int g_music_pauses = 0, g_music_resumes = 0;

TEST_F(HostTime, NestedPausesCountAsOneSpanAndTimeGoesOnFromWhereItStood) {
    g_music_pauses = g_music_resumes = 0;
    host_set_music_hooks(
        +[] { ++g_music_pauses; }, +[] { ++g_music_resumes; });
    headless_advance_us(1000);
    const uint64_t t0 = host_now_us();
    hm_pause_begin();
    headless_advance_us(300);
    hm_pause_begin();
    headless_advance_us(400);
    EXPECT_EQ(host_now_us(), t0);
    hm_pause_end();
    headless_advance_us(500);
    // The inner end leaves the outer pause open, so the clock still stands and the music is not
    // resumed.
    EXPECT_EQ(host_now_us(), t0);
    EXPECT_EQ(g_music_resumes, 0);
    hm_pause_end();
    EXPECT_EQ(host_now_us(), t0);
    // The whole outer span is counted once: 300 + 400 + 500 = 1200.
    EXPECT_EQ(g_paused_us, 1200u);
    headless_advance_us(7);
    EXPECT_EQ(host_now_us(), t0 + 7);
    EXPECT_EQ(g_music_pauses, 1);
    EXPECT_EQ(g_music_resumes, 1);

    hm_pause_end();  // without a begin: nothing
    // The depth stays at 0 and does not go negative, so the next begin still counts as the
    // outermost.
    EXPECT_EQ(g_pause_depth, 0);
    EXPECT_EQ(g_music_resumes, 1);
    EXPECT_EQ(host_now_us(), t0 + 7);
}

TEST_F(HostTime, SleepReturnsAtOnceWhenDueOrWhenInputOrAPauseIsThere) {
    // Moves the clock off its start, so that the unsigned now - 20 below cannot wrap round to a
    // huge time.
    headless_advance_us(10'000);
    const uint64_t now = host_now_us();
    // A target 500 microseconds ahead already counts as due, just like one in the past.
    host_sleep_until_us(now + 500);
    host_sleep_until_us(now - 20);
    EXPECT_EQ(headless_wait_count(), 0);

    HostEvent e;
    e.type = static_cast<uint16_t>(HostEventType::KeyDown);
    host_input_add(&e, 1);
    host_sleep_until_us(now + 1'000'000);
    EXPECT_EQ(headless_wait_count(), 0);
    HostEvent got;
    // Takes the key out of the ring, so that in the next part only the pause can end the sleep.
    ASSERT_EQ(host_poll_event(&got), 1);

    hm_pause_begin();
    host_sleep_until_us(now + 1'000'000);
    EXPECT_EQ(headless_wait_count(), 0);
    hm_pause_end();
    EXPECT_EQ(host_now_us(), now);
}

TEST_F(HostTime, SleepWaitsInTheEventWaitUntilWithinHalfAMillisecond) {
    const uint64_t start = host_now_us();
    host_sleep_until_us(start + 250'000);
    // The sleep may end up to 500 microseconds early but not late. Adding to the left side avoids
    // an unsigned subtraction.
    EXPECT_GE(host_now_us() + 500, start + 250'000);
    EXPECT_LE(host_now_us(), start + 250'000);
    EXPECT_GE(headless_wait_count(), 1);
    EXPECT_NEAR(headless_waited_seconds(), 0.25, 0.001);
}

// Stands in for a native event handler: the headless backend runs it during a wait, and it puts
// one key into the ring.
void key_arrives() {
    HostEvent e;
    e.type = static_cast<uint16_t>(HostEventType::KeyDown);
    e.vk = 0x41;
    host_input_add(&e, 1);
}

TEST_F(HostTime, SleepEndsEarlyWhenANativeEventBringsInput) {
    headless_push_native(key_arrives);
    const uint64_t start = host_now_us();
    host_sleep_until_us(start + 1'000'000);
    EXPECT_EQ(host_now_us(), start);  // the event came before any time passed
    // The target is a second away, but the key that came in the first wait ends the sleep.
    EXPECT_EQ(headless_wait_count(), 1);
    HostEvent got;
    ASSERT_EQ(host_poll_event(&got), 1);
    EXPECT_EQ(got.vk, 0x41);
}

int g_script_calls = 0;

TEST_F(HostTime, SleepPumpsAfterEveryWait) {
    g_script_calls = 0;
    HostPumpSteps steps;
    steps.scripted_input = +[] { ++g_script_calls; };
    host_set_pump_steps(&steps);
    host_sleep_until_us(host_now_us() + 100'000);
    // The step runs once per pump, so equal counts mean one pump for each wait. The check after it
    // rules out zero on both sides.
    EXPECT_EQ(g_script_calls, headless_wait_count());
    EXPECT_GE(g_script_calls, 1);
}

// Runs the body with TZ set, then puts the zone back.
template <class F>
void with_tz(const char *tz, F body) {
    const char *old = std::getenv("TZ");
    // Copied before setenv, which may overwrite or free the text that getenv points to.
    std::string saved = old ? old : "";
    setenv("TZ", tz, 1);
    // Makes the C library read TZ again; the same is needed after the old value is put back.
    tzset();
    body();
    // A TZ that was not set is removed again, since an empty value is not the same as none.
    if (old) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST(HostDateTime, BrokenDownInTheLocalZone) {
    struct Case {
        const char *tz;
        int64_t seconds, micros;
        // Weekdays count from Sunday as 0. Hundredths are the microseconds divided by 10,000 and
        // cut, not rounded: 999,999 gives 99 and 5,000 gives 0.
        HostDateTime want;
    } cases[] = {
        // 1970-01-01 23:59:59.999999 UTC, a Thursday.
        {"UTC0", 86'399, 999'999, {1970, 1, 1, 4, 23, 59, 59, 99}},
        // 2001-09-09 01:46:40.12 UTC, a Sunday; three hours west it is still the 8th.
        {"UTC0", 1'000'000'000, 120'000, {2001, 9, 9, 0, 1, 46, 40, 12}},
        {"XXX3", 1'000'000'000, 5'000, {2001, 9, 8, 6, 22, 46, 40, 0}},
        // 2024-02-29 12:00:00 UTC, a leap day (a Thursday).
        {"UTC0", 1'709'208'000, 0, {2024, 2, 29, 4, 12, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        with_tz(c.tz, [&] {
            HostDateTime d;
            host_datetime_of(c.seconds, c.micros, &d);
            EXPECT_EQ(d.year, c.want.year) << c.seconds;
            EXPECT_EQ(d.month, c.want.month) << c.seconds;
            EXPECT_EQ(d.day, c.want.day) << c.seconds;
            EXPECT_EQ(d.weekday, c.want.weekday) << c.seconds;
            EXPECT_EQ(d.hour, c.want.hour) << c.seconds;
            EXPECT_EQ(d.minute, c.want.minute) << c.seconds;
            EXPECT_EQ(d.second, c.want.second) << c.seconds;
            EXPECT_EQ(d.hundredths, c.want.hundredths) << c.seconds;
        });
    }
}

// The host's local time is the C library's local time of a second read
// between two readings of the same clock (time() may lag it by a coarse
// tick, so the clock is read directly).
TEST(HostDateTime, NowAgreesWithTheCLibrary) {
    auto now_s = [] {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return ts.tv_sec;
    };
    const time_t before = now_s();
    HostDateTime d;
    host_local_datetime(&d);
    const time_t after = now_s();
    // If the clock were set back in between, the loop below would have no second to try.
    ASSERT_LE(before, after);
    bool matched = false;
    // The second may change between the two readings, so each one from before to after is tried.
    for (time_t t = before; t <= after && !matched; ++t) {
        struct tm tm {};
        localtime_r(&t, &tm);
        // The C library counts years from 1900 and months from 0.
        matched = d.year == tm.tm_year + 1900 && d.month == tm.tm_mon + 1 && d.day == tm.tm_mday &&
                  d.weekday == tm.tm_wday && d.hour == tm.tm_hour && d.minute == tm.tm_min &&
                  d.second == tm.tm_sec;
    }
    EXPECT_TRUE(matched) << d.year << "-" << int(d.month) << "-" << int(d.day) << " (weekday "
                         << int(d.weekday) << ") " << int(d.hour) << ":" << int(d.minute) << ":"
                         << int(d.second) << " is not the local time of a second from " << before
                         << " to " << after;
    // The C library's broken-down time has no hundredths to compare with, so only their range is
    // checked.
    EXPECT_LE(d.hundredths, 99);
}

// Both hooks write here: a tick notice as kind and period, a screen notice as width and height.
std::vector<std::pair<int32_t, int32_t>> g_calls;

class DisplayNotices : public ZanTest {
  protected:
    HostPresentHooks hooks;
    void SetUp() override {
        ZanTest::SetUp();
        g_calls.clear();
        hooks.set_tick_clock =
            +[](int32_t kind, int32_t period) { g_calls.emplace_back(kind, period); };
        hooks.set_screen = +[](int32_t w, int32_t h) { g_calls.emplace_back(w, h); };
        host_set_present_hooks(&hooks);
    }
};

TEST_F(DisplayNotices, FramePeriodFromTheRefreshRate) {
    // The period is a million divided by the rate, rounded to the nearest: 60 gives 16,667 and 144
    // gives 6,944. Rates below 2 count as 60, so 2 is the lowest one taken as it is.
    struct Case {
        int32_t fps;
        int32_t hz;
        int32_t period_us;
    } cases[] = {{0, 60, 16'667},   {1, 60, 16'667},  {2, 2, 500'000},
                 {-5, 60, 16'667},  {60, 60, 16'667}, {120, 120, 8'333},
                 {144, 144, 6'944}, {75, 75, 13'333}, {3, 3, 333'333}};
    for (const Case &c : cases) {
        g_calls.clear();
        headless_set_screen(1920, 1080, 1, c.fps);
        tick_clock(1);
        ASSERT_EQ(g_calls.size(), 1u) << c.fps;
        EXPECT_EQ(g_calls[0], std::make_pair(1, c.period_us)) << c.fps;
        EXPECT_EQ(g_tick_hz, c.hz);
    }
    // With no screen at all the rate is again taken as 60.
    headless_clear_screen();
    g_calls.clear();
    tick_clock(1);
    EXPECT_EQ(g_calls, (std::vector<std::pair<int32_t, int32_t>>{{1, 16'667}}));
}

TEST_F(DisplayNotices, UnforcedNoticeOnlyWhenTheRateChanged) {
    headless_set_screen(1920, 1080, 1, 60);
    tick_clock(0);  // first notice: 0 was told before
    tick_clock(0);
    headless_set_screen(1920, 1080, 1, 0);  // unknown counts as 60: no change
    tick_clock(0);
    headless_set_screen(1920, 1080, 1, 120);
    tick_clock(0);
    tick_clock(1);
    // Five calls give three notices: the first 60, the change to 120, and the forced repeat of
    // 120.
    EXPECT_EQ(g_calls,
              (std::vector<std::pair<int32_t, int32_t>>{{1, 16'667}, {1, 8'333}, {1, 8'333}}));
    host_set_present_hooks(nullptr);
    headless_set_screen(1920, 1080, 1, 50);
    tick_clock(0);  // no presentation yet: the rate is still remembered
    EXPECT_EQ(g_tick_hz, 50);
}

TEST_F(DisplayNotices, ScreenSizeInDevicePixelsRounded) {
    headless_set_screen(1440, 900, 2, 60);
    screen_sync();
    headless_set_screen(1366.5, 768.3, 1.5, 60);
    screen_sync();
    headless_clear_screen();
    screen_sync();
    // Points times scale, rounded: 1366.5 x 1.5 = 2049.75 gives 2050, and 768.3 x 1.5 = 1152.45
    // gives 1152. The sync without a screen adds no notice.
    EXPECT_EQ(g_calls, (std::vector<std::pair<int32_t, int32_t>>{{2880, 1800}, {2050, 1152}}));
}

}  // namespace host_time_test_cpp
