#include "platform/w16/kernel/w16_clock.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/w16/host_sync.h"
#include "platform/w16/kernel/kernel_calls.h"
#include "res/load_le.h"

uint64_t g_clock_us = 0;
uint32_t g_boot_ms = 0;
uint16_t g_next_id = 2;
W16Timer g_timers[kW16TimerSlots];
int g_timers_due = 0;

namespace {

constexpr uint64_t kPitHz = 1193182;                  // PC timer input clock
constexpr uint64_t kUsPerPitDivide = 65536000000ull;  // 65,536 x 10^6
constexpr uint64_t kTickUs = 54925;                   // 54.925 ms per tick
constexpr uint64_t kGetTickCountStepUs = 50;

// 128-bit product: the microsecond count times 1,193,182 leaves 64 bits
// after about 179 days of emulated time.
[[gnu::noinline]] uint64_t ticks_of_us_wide(uint64_t us) {
    const unsigned __int128 p = static_cast<unsigned __int128>(us) * kPitHz;
    return static_cast<uint64_t>(p / kUsPerPitDivide);
}

// Before that the 64-bit product's division by a constant is a multiplication.
// The full tick number: the millisecond count is taken from it before the
// 32-bit wrap (after some 7.5 years of emulated time the two differ).
inline uint64_t ticks_of_us(uint64_t us) {
    if (us > UINT64_MAX / kPitHz) [[unlikely]]
        return ticks_of_us_wide(us);
    return us * kPitHz / kUsPerPitDivide;
}

uint32_t ms_of_ticks(uint64_t ticks, uint32_t boot_ms) {
    return static_cast<uint32_t>(ticks * kTickUs / 1000 + boot_ms);
}

// Keeps g_timers_due, the number of due timers, which lets a timer scan on
// an idle poll end at once; recounted after every change to a slot.
void count_due() {
    int n = 0;
    for (const W16Timer &t : g_timers) n += t.in_use && t.due ? 1 : 0;
    g_timers_due = n;
}

// Marks every timer due whose due tick the clock has reached; a timer that
// missed several periods is due once and its next due tick is the first one
// above the new tick number.
[[gnu::noinline]] void mark_due(uint32_t after) {
    for (W16Timer &t : g_timers) {
        if (!t.in_use || t.due_tick > after) continue;
        t.due = 1;
        uint32_t periods = (after - t.due_tick) / t.period_ticks + 1;
        t.due_tick += t.period_ticks * periods;
    }
    count_due();
}

// The first microsecond of tick number `ticks`: the least us whose
// ticks_of_us reaches it (the largest value when none does).
constexpr uint64_t first_us_of_tick(uint64_t ticks) {
    const unsigned __int128 us =
        (static_cast<unsigned __int128>(ticks) * kUsPerPitDivide + kPitHz - 1) / kPitHz;
    return us > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(us);
}

// The full tick number of g_clock_us.
uint64_t g_tick_now = 0;

void free_slot(W16Timer &t) {
    t.in_use = 0;
    t.due = 0;
}

}  // namespace

uint64_t g_next_tick_us = first_us_of_tick(1);

void w16_clock_reset(uint32_t boot_ms) {
    g_clock_us = 0;
    g_tick_now = 0;
    g_next_tick_us = first_us_of_tick(1);
    g_boot_ms = boot_ms;
    for (W16Timer &t : g_timers) free_slot(t);
    g_timers_due = 0;
    g_next_id = 2;
}

uint32_t w16_boot_ms_from_units(uint32_t units) {
    return static_cast<uint32_t>((static_cast<uint64_t>(units) * 1000 + 59) / 60);
}

uint32_t w16_ticks_of_us(uint64_t us) {
    return static_cast<uint32_t>(ticks_of_us(us));
}

uint32_t w16_ms_of_ticks(uint32_t ticks, uint32_t boot_ms) {
    return ms_of_ticks(ticks, boot_ms);
}

uint32_t w16_timer_period_ticks(uint16_t elapse_ms) {
    uint64_t num = static_cast<uint64_t>(elapse_ms) * kPitHz;
    uint64_t ticks = (num + 65536000 - 1) / 65536000;
    return ticks == 0 ? 1 : static_cast<uint32_t>(ticks);
}

uint32_t w16_clock_ticks() {
    return static_cast<uint32_t>(ticks_of_us(g_clock_us));
}
uint32_t w16_clock_boot_ms() {
    return g_boot_ms;
}
uint32_t w16_clock_tick_count() {
    return ms_of_ticks(ticks_of_us(g_clock_us), g_boot_ms);
}

void w16_clock_tick_passed() {
    const uint64_t after = ticks_of_us(g_clock_us);
    if (static_cast<uint32_t>(after) != static_cast<uint32_t>(g_tick_now))
        mark_due(static_cast<uint32_t>(after));
    g_tick_now = after;
    g_next_tick_us = first_us_of_tick(after + 1);
}

uint16_t w16_SetTimer(uint16_t hwnd, uint16_t id, uint16_t elapse_ms, uint32_t proc) {
    W16Timer *slot = nullptr;
    if (hwnd != 0) {
        for (W16Timer &t : g_timers) {
            if (t.in_use && t.hwnd == hwnd && t.id == id) {
                slot = &t;  // taken over; its due byte keeps its value
                break;
            }
        }
    }
    if (slot == nullptr) {
        for (W16Timer &t : g_timers) {
            if (!t.in_use) {
                slot = &t;
                break;
            }
        }
        if (slot == nullptr) return 0;
        slot->due = 0;
        if (hwnd == 0) {
            id = g_next_id;
            g_next_id = g_next_id == 0xFFFE ? 2 : static_cast<uint16_t>(g_next_id + 2);
        }
    }
    slot->in_use = 1;
    slot->hwnd = hwnd;
    slot->id = id;
    slot->proc = proc;
    slot->period_ticks = w16_timer_period_ticks(elapse_ms);
    slot->due_tick = w16_clock_ticks() + slot->period_ticks;
    count_due();
    return id;
}

int16_t w16_KillTimer(uint16_t hwnd, uint16_t id) {
    for (W16Timer &t : g_timers) {
        if (t.in_use && t.hwnd == hwnd && t.id == id) {
            free_slot(t);
            count_due();
            return 1;
        }
    }
    return 0;
}

void w16_timers_window_gone(uint16_t hwnd) {
    if (hwnd == 0) return;
    for (W16Timer &t : g_timers) {
        if (t.in_use && t.hwnd == hwnd) free_slot(t);
    }
    count_due();
}

int w16_timer_take(int any, uint16_t filter, W16TimerMatch match, W16TimerHit *out, int remove) {
    if (g_timers_due == 0) return 0;
    for (W16Timer &t : g_timers) {
        if (!t.in_use || !t.due) continue;
        if (!any && (match == nullptr || !match(filter, t.hwnd))) continue;
        if (out != nullptr) *out = W16TimerHit{t.hwnd, t.id, t.proc};
        if (remove) {
            t.due = 0;
            --g_timers_due;
        }
        return 1;
    }
    return 0;
}

int w16_timer_count() {
    int n = 0;
    for (const W16Timer &t : g_timers) n += t.in_use ? 1 : 0;
    return n;
}

uint64_t w16_timer_next_due_us() {
    uint64_t first = UINT64_MAX;
    const auto now = static_cast<uint32_t>(g_tick_now);
    for (const W16Timer &t : g_timers) {
        if (!t.in_use) continue;
        // Due ticks lie ahead of the tick number (mark_due moves them on),
        // within 32 bits of it.
        const uint32_t ahead = t.due_tick - now;
        const uint64_t at = first_us_of_tick(g_tick_now + (ahead > INT32_MAX ? 0 : ahead));
        first = std::min(first, at);
    }
    return first;
}

uint32_t w16_GetTickCount() {
    w16_host_sync(kSyncClockQuery);
    w16_present(0);
    w16_obs_tick();
    const uint64_t ticks = ticks_of_us(g_clock_us);
    w16_clock_advance(kGetTickCountStepUs);
    return ms_of_ticks(ticks, g_boot_ms);
}

size_t w16_clock_serialize(uint8_t *buffer, size_t capacity) {
    uint8_t state[kW16ClockStateBytes] = {};
    uint8_t *p = state;
    store32le(p, static_cast<uint32_t>(g_clock_us));
    store32le(p + 4, static_cast<uint32_t>(g_clock_us >> 32));
    store32le(p + 8, g_boot_ms);
    store16le(p + 12, g_next_id);
    p += 14;
    for (const W16Timer &t : g_timers) {
        p[0] = t.in_use;
        p[1] = t.due;
        store16le(p + 2, t.hwnd);
        if (t.in_use) {
            store16le(p + 4, t.id);
            store32le(p + 6, t.proc);
            store32le(p + 10, t.period_ticks);
            store32le(p + 14, t.due_tick);
        }
        p += 18;
    }
    size_t n = capacity < kW16ClockStateBytes ? capacity : kW16ClockStateBytes;
    if (buffer != nullptr && n > 0) std::memcpy(buffer, state, n);
    return buffer == nullptr ? 0 : n;
}
