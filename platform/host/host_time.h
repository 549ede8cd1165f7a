// Host time and the host pause. Host time is the monotonic clock in
// microseconds less every span the host spent paused (modal alerts, menu
// tracking, live resizing), so the game sees no time pass under a dialog.
#pragma once

#include <cstdint>

extern int32_t g_pause_depth;  // nesting depth; paused while 1 or more
extern uint64_t g_pause_at;    // raw time (us) at which the outermost level began
extern uint64_t g_paused_us;   // total of all completed pauses (us)

// Host time in microseconds; stands still while paused.
uint64_t host_now_us();
// One more pause level; the outermost level records the raw time.
void hm_pause_begin();
// One level less (nothing when none is active); the last level adds the
// paused span to the total.
void hm_pause_end();
