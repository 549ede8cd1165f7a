// The table through which the portable host services reach the machine they
// run on. platform/headless fills it for tests and automated runs; the
// interactive backend fills it for people. Every entry is called on the
// program's one thread, between two statements of the game.
//
// The host library knows no backend: each backend's library registers its
// table (headless_register, ...), and the program, or the test support,
// chooses one before the first host service that needs it.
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
    // Asks for a file name (host_choose_file): 1 with a NUL-terminated name
    // of at most 12 characters in `name` (13 bytes), 0 when cancelled. Null:
    // every question is cancelled.
    int (*choose_file)(int save, const char *title, const char *default_ext, char *name) = nullptr;
};

// Adds a backend to those that can be chosen by name; registering the same
// table again changes nothing. At most kHostMaxBackends are kept: false when
// the list is full.
inline constexpr int kHostMaxBackends = 4;
bool host_register_backend(const HostBackend *backend);
// The registered backend of the name, or null.
const HostBackend *host_find_backend(const char *name);

// The backend in use. Using the host before choosing one is a fault of the
// program: it says so on standard error and aborts.
const HostBackend &host_backend();
// Chooses the backend in use (null: none).
void host_set_backend(const HostBackend *backend);
