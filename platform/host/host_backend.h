// The table through which the portable host services reach the machine they
// run on. platform/headless fills it for tests and automated runs; the
// interactive backend fills it for people. Every entry is called on the
// program's one thread, between two statements of the game.
#pragma once

#include <cstdint>

enum class AlertStyle { Informational, Warning, Critical };

// One modal alert: a headline, a body, a look and one to three buttons, the
// first being the default. Texts are UTF-8.
struct HostAlert {
    const char *headline = "";
    const char *body = "";
    AlertStyle style = AlertStyle::Informational;
    const char *buttons[3] = {nullptr, nullptr, nullptr};
    int button_count = 0;
};

// The display the window is on (else the main display).
struct HostScreen {
    double width = 0;  // whole screen, in points
    double height = 0;
    double scale = 1;     // device pixels per point
    int32_t max_fps = 0;  // maximum refresh rate in frames per second; 0 when unknown
};

struct HostBackend {
    const char *name;
    // Sets up the native application; called before the first alert. Idempotent.
    void (*init_app)();
    // Brings the application to the front.
    void (*activate)();
    // Runs the alert modally; answers the index (0-based) of the chosen button.
    int (*alert)(const HostAlert &alert);
    // Whether the program's window exists.
    bool (*has_window)();
    // The raw monotonic clock in nanoseconds (never paused, never jumps).
    uint64_t (*raw_now_ns)();
    // Takes and dispatches every native event that is already waiting.
    void (*dispatch_waiting)();
    // Waits at most `seconds` for one native event and dispatches it;
    // false when none came.
    bool (*wait_event)(double seconds);
    // The screen of the window when the window exists and is on one, else
    // the main screen; false when there is none. May be null (no screen).
    bool (*screen)(HostScreen *out);
};

// The backend in use; the headless one until another is installed.
const HostBackend &host_backend();
// Installs a backend (null brings back the headless one).
void host_set_backend(const HostBackend *backend);
