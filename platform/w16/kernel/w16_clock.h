// The emulated clock and the 16 Windows timers. The game runs against
// emulated time: a microsecond counter that only the emulation advances (1 ms
// per idle PeekMessage, 50 us per GetTickCount, GetKeyboardState and
// GetCursorPos, and the host synchronisation). Tick counts follow the PC
// timer: 1,193,182 Hz / 65,536, about 18.2 ticks a second, 54.925 ms a tick,
// so the game's timing granularity is that of the real machine.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kW16TimerSlots = 16;
// Bytes written by w16_clock_serialize when the capacity allows.
inline constexpr size_t kW16ClockStateBytes = 302;

// One SetTimer slot, fields in the order of the serialized state.
struct W16Timer {
    uint8_t in_use = 0;
    uint8_t due = 0;
    uint16_t hwnd = 0;  // 0 for a timer without window
    uint16_t id = 0;
    uint32_t proc = 0;  // far pointer of the timer procedure, 0 for none
    uint32_t period_ticks = 0;
    uint32_t due_tick = 0;
};

// What w16_timer_take hands to the queue for one WM_TIMER.
struct W16TimerHit {
    uint16_t hwnd = 0;
    uint16_t id = 0;
    uint32_t proc = 0;
};

// The queue's window-filter test: 1 when a message for hwnd passes filter.
using W16TimerMatch = int (*)(uint16_t filter, uint16_t hwnd);

// The clock's state, visible for tests and diagnostics.
extern uint64_t g_clock_us;
extern uint32_t g_boot_ms;
extern uint16_t g_next_id;
extern W16Timer g_timers[kW16TimerSlots];
// The number of slots in use whose due byte is set, kept by every change of
// a slot, so that the queue's idle poll need not look at the slots.
extern int g_timers_due;

// Time 0, the boot offset, every slot's in-use and due bytes cleared, next id 2.
void w16_clock_reset(uint32_t boot_ms);
// floor((units x 1000 + 59) / 60): a boot offset from 1/60-second units.
uint32_t w16_boot_ms_from_units(uint32_t units);

inline uint64_t w16_clock_us() {
    return g_clock_us;
}
// PC timer ticks since reset: floor(us x 1,193,182 / 65,536,000,000).
uint32_t w16_clock_ticks();
uint32_t w16_clock_boot_ms();
// floor(ticks x 54,925 / 1,000) + boot offset, modulo 2^32.
uint32_t w16_clock_tick_count();
// The microsecond at which the next tick begins: a step that stays inside
// its tick, as an idle poll's does nearly always, costs one compare.
extern uint64_t g_next_tick_us;
// Takes the tick number to g_clock_us and marks the timers it made due.
void w16_clock_tick_passed();
// Advances the time and marks timers due when the tick number changed.
inline void w16_clock_advance(uint64_t us) {
    const uint64_t was = g_clock_us;
    g_clock_us += us;
    if (g_clock_us >= g_next_tick_us || g_clock_us < was) [[unlikely]]
        w16_clock_tick_passed();  // the next tick, or the count went round
}

// Pure tick arithmetic behind the functions above.
uint32_t w16_ticks_of_us(uint64_t us);
uint32_t w16_ms_of_ticks(uint32_t ticks, uint32_t boot_ms);
// ceil(elapse x 1,193,182 / 65,536,000) ticks, at least 1.
uint32_t w16_timer_period_ticks(uint16_t elapse_ms);

// The timer id, or 0 when all 16 slots are in use. A window timer with the
// id of an existing one of the same window takes that slot over; a timer
// without window gets the next automatic id (2, 4, ... 0xFFFE, 2, ...).
uint16_t w16_SetTimer(uint16_t hwnd, uint16_t id, uint16_t elapse_ms, uint32_t proc);
// 1 when a slot in use with that window and id was freed, else 0.
int16_t w16_KillTimer(uint16_t hwnd, uint16_t id);
// Frees every slot of a destroyed window (nothing for hwnd 0).
void w16_timers_window_gone(uint16_t hwnd);
// The first due timer (lowest slot) whose window passes: always when any is
// set, else when match(filter, window) accepts it. 1 with the hit copied out
// (its due byte cleared when remove is set), or 0.
int w16_timer_take(int any, uint16_t filter, W16TimerMatch match, W16TimerHit *out, int remove);
int w16_timer_count();
// The first microsecond of the tick at which the next timer in use falls due
// (UINT64_MAX without one).
uint64_t w16_timer_next_due_us();
// The tick count in ms as it stood before this call's 50-microsecond step;
// synchronises with the host, presents a due frame and ticks the observer first.
uint32_t w16_GetTickCount();
// The clock state little-endian, at most capacity bytes of 302; gives the bytes written.
size_t w16_clock_serialize(uint8_t *buffer, size_t capacity);
