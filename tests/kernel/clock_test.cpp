#include <cstring>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/host/host_time.h"
#include "platform/vm/vm_cpu.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/kernel/kernel_calls.h"
#include "platform/w16/kernel/w16_clock.h"
#include "tests/support/machine_test.h"

namespace clock_test_cpp {

using ClockTest = MachineTest;

int g_ticks = 0;
int g_frames = 0;
void count_tick() {
    ++g_ticks;
}
const W16Observer kTickCounter = [] {
    W16Observer o;
    o.obs_tick = count_tick;
    o.present_core_frame = [](const uint8_t *, int32_t, int32_t, const uint8_t *, DirtyRect) {
        ++g_frames;
    };
    return o;
}();

// The first microsecond at which the tick number is n.
uint64_t us_of_tick(uint64_t n) {
    return (n * 65536000000ull + 1193182 - 1) / 1193182;
}

void advance_to_tick(uint32_t n) {
    w16_clock_advance(us_of_tick(n) - w16_clock_us());
}

TEST_F(ClockTest, TickArithmetic) {
    struct Row {
        uint64_t us;
        uint32_t ticks;
        uint32_t boot_ms;
        uint32_t ms;
    };
    const Row rows[] = {
        {0, 0, 0, 0},
        {54925, 0, 0, 0},
        {54926, 1, 0, 54},
        {109851, 2, 0, 109},
        {1000000, 18, 0, 988},
        {3600000000ull, 65543, 0, 3599949},  // one hour
        {54926, 1, 0xFFFFFFF0u, 38},         // the boot offset wraps modulo 2^32
        {0, 0, 546117, 546117},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(w16_ticks_of_us(r.us), r.ticks) << r.us;
        EXPECT_EQ(w16_ms_of_ticks(r.ticks, r.boot_ms), r.ms) << r.us;
    }
    // No overflow of the 64-bit product far beyond 179 days of emulated time,
    // and the same tick number on both sides of the product's 64-bit limit.
    EXPECT_EQ(w16_ticks_of_us(400ull * 86400 * 1000000), 629217070u);
    EXPECT_EQ(w16_ticks_of_us(15460126010708ull), 281474976u);
    EXPECT_EQ(w16_ticks_of_us(15460126010709ull), 281474976u);
}

TEST_F(ClockTest, TickCountTakesTheFullTickNumberBeyondItsThirtyTwoBits) {
    // At 2^48 us the tick number is 5,124,677,668: 829,710,372 in 32 bits,
    // but the milliseconds come from the whole of it.
    w16_clock_advance(1ull << 48);
    EXPECT_EQ(w16_clock_ticks(), 829710372u);
    EXPECT_EQ(w16_clock_tick_count(), 2300046674u);
    EXPECT_EQ(w16_GetTickCount(), 2300046674u);
}

TEST_F(ClockTest, BootOffsetFromUnits) {
    EXPECT_EQ(w16_boot_ms_from_units(0), 0u);
    EXPECT_EQ(w16_boot_ms_from_units(1), 17u);
    EXPECT_EQ(w16_boot_ms_from_units(60), 1000u);
    EXPECT_EQ(w16_boot_ms_from_units(32767), 546117u);
}

TEST_F(ClockTest, ResetSetsTimeBootAndClearsSlots) {
    w16_clock_advance(5000000);
    ASSERT_NE(w16_SetTimer(0, 0, 100, 0), 0);
    w16_clock_reset(1234);
    EXPECT_EQ(w16_clock_us(), 0u);
    EXPECT_EQ(w16_clock_boot_ms(), 1234u);
    EXPECT_EQ(w16_clock_tick_count(), 1234u);
    EXPECT_EQ(w16_timer_count(), 0);
    EXPECT_EQ(w16_SetTimer(0, 0, 100, 0), 2);  // ids start over
}

TEST_F(ClockTest, TimerPeriodsRoundUpToWholeTicks) {
    const struct {
        uint16_t elapse_ms;
        uint32_t ticks;
    } rows[] = {{0, 1},   {5, 1},   {16, 1},  {54, 1},    {55, 2},
                {100, 2}, {110, 3}, {200, 4}, {1000, 19}, {65535, 1194}};
    for (const auto &r : rows)
        EXPECT_EQ(w16_timer_period_ticks(r.elapse_ms), r.ticks) << r.elapse_ms;
}

TEST_F(ClockTest, MissedPeriodsMakeATimerDueOnce) {
    advance_to_tick(10);
    ASSERT_EQ(w16_SetTimer(0x2000, 7, 200, 0), 7);
    EXPECT_EQ(g_timers[0].due_tick, 14u);
    advance_to_tick(13);
    EXPECT_EQ(g_timers[0].due, 0);
    advance_to_tick(30);
    EXPECT_EQ(g_timers[0].due, 1);
    EXPECT_EQ(g_timers[0].due_tick, 34u);
    W16TimerHit hit;
    EXPECT_EQ(w16_timer_take(1, 0, nullptr, &hit, 1), 1);
    EXPECT_EQ(hit.hwnd, 0x2000);
    EXPECT_EQ(hit.id, 7);
    EXPECT_EQ(w16_timer_take(1, 0, nullptr, &hit, 1), 0);  // once, not four times
    advance_to_tick(34);
    EXPECT_EQ(w16_timer_take(1, 0, nullptr, &hit, 1), 1);
}

// A timer of one tick falls due exactly when the tick number moves, whatever
// steps move the clock: a microsecond short of a tick, onto it, past it,
// several ticks at once, and after the clock was reset.
TEST_F(ClockTest, AOneTickTimerFallsDueExactlyWhenTheTickNumberMoves) {
    auto steps_through = [](const std::vector<int64_t> &to_boundary) {
        ASSERT_EQ(w16_SetTimer(0x2000, 1, 1, 0), 1);  // one tick
        W16TimerHit hit;
        while (w16_timer_take(1, 0, nullptr, &hit, 1)) {
        }
        for (size_t i = 0; i < to_boundary.size(); ++i) {
            // Steps are given relative to the first microsecond of the next
            // tick: -1 stops just short of it, 0 lands on it, 5 passes it.
            const uint32_t before = w16_clock_ticks();
            const uint64_t next = us_of_tick(before + 1);
            const int64_t target = static_cast<int64_t>(next) + to_boundary[i];
            const uint64_t step =
                target > static_cast<int64_t>(w16_clock_us()) ? target - w16_clock_us() : 1;
            w16_clock_advance(step);
            const bool moved = w16_clock_ticks() != before;
            EXPECT_EQ(w16_timer_take(1, 0, nullptr, &hit, 1), moved ? 1 : 0) << "step " << i;
        }
    };
    steps_through({-1, 0, -1, -1, 0, 1, 54925 * 3, -2, 0, 0, -54925, 7});
    w16_clock_reset(0);
    steps_through({-1, 0, 0, -1, 1});
    EXPECT_EQ(w16_clock_ticks(), w16_ticks_of_us(w16_clock_us()));
}

TEST_F(ClockTest, TimerTakeGivesTheLowestSlotAndHonoursTheFilter) {
    ASSERT_EQ(w16_SetTimer(0x2002, 1, 200, 0x12080054), 1);  // slot 0: due at tick 4
    ASSERT_EQ(w16_SetTimer(0x2004, 2, 5, 0), 2);             // slot 1: due at tick 1
    advance_to_tick(4);
    auto match = [](uint16_t filter, uint16_t hwnd) -> int { return filter == hwnd; };
    W16TimerHit hit;
    ASSERT_EQ(w16_timer_take(1, 0, nullptr, &hit, 0), 1);
    EXPECT_EQ(hit.hwnd, 0x2002);
    EXPECT_EQ(hit.proc, 0x12080054u);
    ASSERT_EQ(w16_timer_take(0, 0x2004, match, &hit, 1), 1);  // the filter skips slot 0
    EXPECT_EQ(hit.hwnd, 0x2004);
    EXPECT_EQ(w16_timer_take(0, 0x2004, match, &hit, 1), 0);
    ASSERT_EQ(w16_timer_take(1, 0, nullptr, &hit, 1), 1);  // slot 0 was only peeked at
    EXPECT_EQ(hit.hwnd, 0x2002);
    EXPECT_EQ(w16_timer_take(1, 0, nullptr, &hit, 1), 0);
}

TEST_F(ClockTest, SetTimerTakesOverAWindowTimerAndNumbersWindowlessOnes) {
    ASSERT_EQ(w16_SetTimer(0x2000, 5, 200, 0), 5);
    advance_to_tick(4);
    EXPECT_EQ(g_timers[0].due, 1);
    advance_to_tick(6);
    ASSERT_EQ(w16_SetTimer(0x2000, 5, 100, 0), 5);
    EXPECT_EQ(w16_timer_count(), 1);
    EXPECT_EQ(g_timers[0].due, 1);  // kept
    EXPECT_EQ(g_timers[0].period_ticks, 2u);
    EXPECT_EQ(g_timers[0].due_tick, 8u);  // the period starts again

    EXPECT_EQ(w16_SetTimer(0, 99, 16, 0), 2);  // the id argument is ignored
    EXPECT_EQ(w16_SetTimer(0, 99, 16, 0), 4);
    EXPECT_EQ(w16_timer_count(), 3);
    g_next_id = 0xFFFE;
    EXPECT_EQ(w16_SetTimer(0, 0, 16, 0), 0xFFFE);
    EXPECT_EQ(w16_SetTimer(0, 0, 16, 0), 2);
}

TEST_F(ClockTest, DueTimersStayDeliverableThroughEveryChangeOfTheSlots) {
    // Four timers due at tick 2; then slots change under them, and the ones
    // left due are delivered, each once.
    ASSERT_EQ(w16_SetTimer(0x2000, 1, 100, 0), 1);  // slot 0
    ASSERT_EQ(w16_SetTimer(0x2002, 1, 100, 0), 1);  // slot 1
    ASSERT_EQ(w16_SetTimer(0, 0, 100, 0), 2);       // slot 2
    ASSERT_EQ(w16_SetTimer(0x2004, 3, 100, 0), 3);  // slot 3
    advance_to_tick(2);
    EXPECT_EQ(w16_KillTimer(0x2000, 1), 1);         // a due one killed
    w16_timers_window_gone(0x2002);                 // a due one's window gone
    ASSERT_EQ(w16_SetTimer(0x2004, 3, 200, 0), 3);  // a due one taken over: still due
    ASSERT_EQ(w16_SetTimer(0x2006, 4, 100, 0), 4);  // a fresh one in slot 0: not due
    W16TimerHit hit;
    ASSERT_EQ(w16_timer_take(1, 0, nullptr, &hit, 1), 1);
    EXPECT_EQ(hit.hwnd, 0);
    EXPECT_EQ(hit.id, 2);
    ASSERT_EQ(w16_timer_take(1, 0, nullptr, &hit, 1), 1);
    EXPECT_EQ(hit.hwnd, 0x2004);
    EXPECT_EQ(hit.id, 3);
    EXPECT_EQ(w16_timer_take(1, 0, nullptr, &hit, 1), 0);
    advance_to_tick(4);  // slots 0 and 2 due; slot 3's new period ends at 6
    ASSERT_EQ(w16_timer_take(1, 0, nullptr, &hit, 1), 1);
    EXPECT_EQ(hit.hwnd, 0x2006);
    ASSERT_EQ(w16_timer_take(1, 0, nullptr, &hit, 1), 1);
    EXPECT_EQ(hit.id, 2);
    EXPECT_EQ(w16_timer_take(1, 0, nullptr, &hit, 1), 0);
}

TEST_F(ClockTest, SixteenSlotsAtMost) {
    for (int i = 0; i < kW16TimerSlots; ++i) ASSERT_NE(w16_SetTimer(0, 0, 100, 0), 0);
    uint16_t next = g_next_id;
    EXPECT_EQ(w16_SetTimer(0, 0, 100, 0), 0);
    EXPECT_EQ(w16_SetTimer(0x2000, 1, 100, 0), 0);
    EXPECT_EQ(g_next_id, next);
    EXPECT_EQ(w16_timer_count(), 16);
    EXPECT_EQ(w16_KillTimer(0, 8), 1);
    EXPECT_EQ(w16_SetTimer(0x2000, 1, 100, 0), 1);  // the freed slot serves again
}

TEST_F(ClockTest, KillTimerAndWindowGone) {
    ASSERT_EQ(w16_SetTimer(0x2000, 1, 100, 0), 1);
    ASSERT_EQ(w16_SetTimer(0x2000, 2, 100, 0), 2);
    ASSERT_EQ(w16_SetTimer(0x2002, 1, 100, 0), 1);
    ASSERT_EQ(w16_SetTimer(0, 0, 100, 0), 2);
    EXPECT_EQ(w16_KillTimer(0x2002, 2), 0);
    EXPECT_EQ(w16_KillTimer(0x2002, 1), 1);
    EXPECT_EQ(w16_KillTimer(0x2002, 1), 0);
    w16_timers_window_gone(0);  // no window: the windowless timer stays
    EXPECT_EQ(w16_timer_count(), 3);
    w16_timers_window_gone(0x2000);
    EXPECT_EQ(w16_timer_count(), 1);
    advance_to_tick(10);
    W16TimerHit hit;
    ASSERT_EQ(w16_timer_take(1, 0, nullptr, &hit, 1), 1);
    EXPECT_EQ(hit.hwnd, 0);
    EXPECT_EQ(hit.id, 2);
}

TEST_F(ClockTest, GetTickCountStepsFiftyMicrosecondsAndReturnsTheValueBefore) {
    w16_host_start(kTimingClassic);
    g_ticks = 0;
    g_frames = 0;
    w16_set_observer(&kTickCounter);
    std::vector<uint32_t> seen;
    for (int i = 0; i < 5000; ++i) {
        w16_screen_dirty(W16Rect{0, 0, 1, 1});  // damage before every call
        seen.push_back(w16_GetTickCount());
    }
    EXPECT_EQ(w16_clock_us(), 5000u * 50);
    // Tick 1 begins at 54,926 us: the calls at 0 to 54,900 us (1,099 of them) read 0.
    size_t first_change = 0;
    while (seen[first_change] == 0) ++first_change;
    EXPECT_EQ(first_change, 1099u);
    EXPECT_EQ(seen[first_change], 54u);
    for (size_t i = 1; i < seen.size(); ++i) {
        uint32_t d = seen[i] - seen[i - 1];
        EXPECT_TRUE(d == 0 || d == 54 || d == 55) << i;
    }
    EXPECT_EQ(w16_host_input_syncs(), 5000u);  // each call takes the host's input
    // Each call presents a due frame from the time before its step: at 0 us,
    // then every 334th call (16,700 us, the first at least 16,667 us later).
    EXPECT_EQ(g_frames, 15);
    EXPECT_EQ(g_ticks, 5000);
}

TEST_F(ClockTest, GetTickCountMakesTimersDue) {
    ASSERT_EQ(w16_SetTimer(0, 0, 5, 0), 2);
    w16_clock_advance(54900);
    EXPECT_EQ(w16_GetTickCount(), 0u);  // 54,900 -> 54,950 us crosses tick 1
    EXPECT_EQ(g_timers[0].due, 1);
    EXPECT_EQ(w16_clock_tick_count(), 54u);
}

TEST_F(ClockTest, ClockQueryCountsAsWaitingBelowSeventeenStatements) {
    // With the emulated clock ahead of the host, a query that counts as
    // waiting lets the host sleep until it catches up; a busy one does not.
    w16_host_start(kTimingClassic);
    w16_GetTickCount();
    const struct {
        uint64_t steps;
        bool sleeps;
    } rows[] = {{16, true}, {17, false}, {0, true}, {100, false}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.steps);
        w16_clock_advance(20000);
        const int waits = headless_wait_count();
        const uint64_t host0 = host_now_us();
        vm_steps += r.steps;
        w16_GetTickCount();
        if (r.sleeps) {
            EXPECT_GT(headless_wait_count(), waits);
            EXPECT_GE(host_now_us() - host0, 19000u);
        } else {
            EXPECT_EQ(headless_wait_count(), waits);
            EXPECT_EQ(host_now_us(), host0);
        }
    }
}

TEST_F(ClockTest, SerializeWritesTheStateLittleEndian) {
    w16_clock_reset(0x01020304);
    w16_clock_advance(0x0000000500000006ull);
    ASSERT_EQ(w16_SetTimer(0x2000, 0x0B0A, 200, 0x11223344), 0x0B0A);
    ASSERT_EQ(w16_SetTimer(0x2002, 3, 100, 0), 3);
    ASSERT_EQ(w16_KillTimer(0x2002, 3), 1);
    uint8_t buf[400];
    std::memset(buf, 0xAA, sizeof buf);
    ASSERT_EQ(w16_clock_serialize(buf, sizeof buf), 302u);
    EXPECT_EQ(buf[302], 0xAA);
    const uint8_t head[] = {6, 0, 0, 0, 5, 0, 0, 0, 4, 3, 2, 1, 2, 0};
    EXPECT_EQ(std::memcmp(buf, head, sizeof head), 0);
    const uint8_t *s0 = buf + 14;
    uint32_t due = g_timers[0].due_tick;
    const uint8_t slot0[] = {1,
                             0,
                             0x00,
                             0x20,
                             0x0A,
                             0x0B,
                             0x44,
                             0x33,
                             0x22,
                             0x11,
                             4,
                             0,
                             0,
                             0,
                             static_cast<uint8_t>(due),
                             static_cast<uint8_t>(due >> 8),
                             static_cast<uint8_t>(due >> 16),
                             static_cast<uint8_t>(due >> 24)};
    EXPECT_EQ(std::memcmp(s0, slot0, sizeof slot0), 0);
    // A slot not in use: its window as it stands, the rest zero.
    const uint8_t slot1[18] = {0, 0, 0x02, 0x20};
    EXPECT_EQ(std::memcmp(buf + 32, slot1, sizeof slot1), 0);

    std::memset(buf, 0xAA, sizeof buf);
    EXPECT_EQ(w16_clock_serialize(buf, 10), 10u);
    EXPECT_EQ(buf[10], 0xAA);
}

}  // namespace clock_test_cpp
