// The headless backend: no window, a virtual clock that only moves when told,
// and scripted answers to message boxes. Tests, CI and automated runs use it.
#pragma once

#include <cstdint>

struct HostBackend;
extern const HostBackend g_headless_backend;

// Queues the 0-based button index that the next alert answers; alerts with no
// queued answer take their first (default) button.
void headless_push_answer(int button_index);
// Moves the virtual monotonic clock forward.
void headless_advance_us(uint64_t us);
// Back to the start: clock at zero, no queued answers, no window.
void headless_reset();
// The last alert shown (its look and button count), for tests.
struct HostAlert;
const HostAlert &headless_last_alert();
int headless_alert_count();
