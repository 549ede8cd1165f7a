// The headless backend: no window, a virtual clock that only moves when told,
// scripted answers to message boxes and file questions, a settable screen and
// scripted native events. Tests, CI and automated runs use it.
#pragma once

#include <cstdint>
#include <string>

struct HostBackend;
extern const HostBackend g_headless_backend;

// Registers the backend under its name, "headless".
void headless_register();

// Queues the 0-based button index that the next alert answers; alerts with no
// queued answer take their first (default) button.
void headless_push_answer(int button_index);
// Queues the name that the next file question answers (at most 12
// characters are handed on, as given: the host's checks are the caller's);
// null answers it with a cancel, as does a question with nothing queued.
void headless_push_file_choice(const char *name);
// The file questions asked since the reset, and the last one.
struct HeadlessFileQuestion {
    int save = 0;
    std::string title;
    std::string default_ext;
};
int headless_file_question_count();
const HeadlessFileQuestion &headless_last_file_question();
// Moves the virtual monotonic clock forward.
void headless_advance_us(uint64_t us);
// Back to the start: clock at zero, no queued answers, file choices or native
// events, no window, no screen, counters at zero.
void headless_reset();
// The last alert shown (its look and button count), for tests.
struct HostAlert;
const HostAlert &headless_last_alert();
int headless_alert_count();

// The screen the backend reports (sizes in points, device pixels per point,
// refresh rate in frames per second). Without one, there is no screen.
void headless_set_screen(double width, double height, double scale, int32_t max_fps);
void headless_clear_screen();

// A scripted native event: its handler runs when the event is dispatched
// (typically it hands records to the input ring). Events already queued are
// dispatched by the pump; a wait dispatches the first one at once instead of
// letting time pass.
using HeadlessNative = void (*)();
void headless_push_native(HeadlessNative handler);
// How often the host waited for an event, and the total seconds it asked to wait.
int headless_wait_count();
double headless_waited_seconds();
