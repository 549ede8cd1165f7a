// Where the emulated machine meets the host. There is no host main loop: the
// game polls, and whenever it polls (PeekMessage, GetTickCount,
// GetKeyboardState, GetCursorPos) this synchronisation takes the records the
// host gathered in its input ring, passes each through the presentation's
// input filter, enters what comes out into the message queue, and then
// reconciles the emulated clock with host time by the timing mode. When the
// game only waits, the host sleeps here until the emulated time is due or
// input arrives, so the program does not spin while the player thinks.
#pragma once

#include <cstdint>

#include "platform/host/host_event.h"

// Timing modes.
inline constexpr int kTimingOff = 0;      // before w16_host_start: nothing is synchronised
inline constexpr int kTimingHost = 1;     // "host": the emulated clock follows host time
inline constexpr int kTimingClassic = 2;  // "classic": only the emulation moves the clock

// Flags of w16_host_sync: the low bits are the wait mode, 16 skips the intake,
// 32 says the wait is that of an idle poll whose queue is empty (no input,
// posted message, paint, due timer or quit): with the host's idle waits on
// and the clock following host time, the host then sleeps past the poll's
// own step, to the next moment at which the game could see a change (the
// clock's next tick, when timers fall due and the tick count moves on; a
// pending frame's due time; the display's next frame while the presentation
// animates), or until a native event arrives.
inline constexpr int kSyncRunning = 0;
inline constexpr int kSyncWaiting = 1;
inline constexpr int kSyncClockQuery = 2;
inline constexpr int kSyncNoInput = 16;
inline constexpr int kSyncIdle = 32;
// 64 marks the entry of a poll of the queue (a message may follow).
inline constexpr int kSyncPoll = 64;
// A clock query with fewer statements than this since the previous one
// counts as waiting.
inline constexpr uint64_t kBusyWaitSteps = 17;

extern int w16_host_timing;
// The host microsecond at which emulated time 0 would lie.
extern int64_t g_origin;
// vm_steps at the previous clock query.
extern uint64_t g_query_steps;
// 1 after a key-down of the virtual key was entered (or refused), 0 after its key-up.
extern uint8_t g_down[256];
// Per scan code with its extended bit: the virtual key of its last key-down + 1, or 0.
extern uint16_t g_vk_of[512];
extern uint32_t g_dropped;      // records the full queue refused
extern uint32_t g_input_syncs;  // input intakes made

// Stores the mode, anchors the clocks, clears the key memory and the
// counters, and hands the host the queue's side of its menu commands.
void w16_host_start(int timing);
// One synchronisation (kSync* flags).
void w16_host_sync(int flags);
uint32_t w16_host_dropped();
uint32_t w16_host_input_syncs();
// Enters one host record into the queue.
void post_event(const HostEvent &record);
