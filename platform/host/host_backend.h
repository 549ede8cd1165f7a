// The table through which the portable host services reach the machine they
// run on. platform/headless fills it for tests and automated runs; the
// interactive backend fills it for people. Every entry is called on the
// program's one thread, between two statements of the game.
//
// The host library knows no backend: each backend's library registers its
// table (headless_register, ...), and the program, or the test support,
// chooses one before the first host service that needs it.
#pragma once

#include <cstddef>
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

// The host's file-name dialog: a headline, a body, the names to choose from
// and the "OK" and "Cancel" buttons; the typed name is the answer. Texts are UTF-8.
struct HostNameDialog {
    int32_t save = 0;        // 1 for saving, 0 for opening
    const char *title = "";  // the game's title (Windows-1252), empty when none
    const char *ext = "";    // the default extension, empty when none
    const char *headline = "";
    const char *body = "";
    const char *const *names = nullptr;  // the choices, in order
    int32_t name_count = 0;
};

// The display the window is on (else the main display).
struct HostScreen {
    double width = 0;  // whole screen, in points
    double height = 0;
    double scale = 1;          // device pixels per point
    int32_t max_fps = 0;       // maximum refresh rate in frames per second; 0 when unknown
    double visible_width = 0;  // the part a window may cover (without panels and docks), in points
    double visible_height = 0;
};

// Where the window is: the top-left corner of its frame and the size of its
// content, in points of the desktop, with the work area of the monitor it is
// on. The saved placement text is made from it.
struct HostWindowFrame {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;  // content
    int32_t height = 0;
    int32_t screen_x = 0;  // the monitor's work area
    int32_t screen_y = 0;
    int32_t screen_width = 0;
    int32_t screen_height = 0;
};

// The window to make: its content size and smallest content size in points,
// and its title (UTF-8).
struct HostWindowSpec {
    double width = 0;
    double height = 0;
    double min_width = 0;
    double min_height = 0;
    const char *title = "";
};

// What the window system tells the host about the window and the
// application; the backend hands each to hm_notice while the host pumps.
enum class HostNotice {
    ShouldClose,                 // the close button or its equivalent
    DidResize,                   // the view changed size
    WillStartLiveResize,         // the player began to drag the window's size
    DidEndLiveResize,            // ... and let go
    DidMove,                     // the window came to rest at a new place
    DidChangeScreen,             // the window is on another monitor now
    DidChangeBackingProperties,  // device pixels per point changed
    DidBecomeKey,                // the window has the keyboard
    DidResignKey,                // the window lost the keyboard
    WillEnterFullScreen,
    DidEnterFullScreen,
    WillExitFullScreen,
    DidExitFullScreen,
    ShouldTerminate,    // the system asks the application to end (log-out)
    MenuTrackingBegan,  // a menu of the menu bar opened
    MenuTrackingEnded,  // ... and closed
};

// The system's own cursors the view can show.
enum class HostStockCursor { Arrow, IBeam, Crosshair, NotAllowed, PointingHand };

struct HostBackend {
    const char *name = nullptr;
    // Sets up the native application; called before the first alert. Idempotent.
    void (*init_app)() = nullptr;
    // Brings the application, and its window when there is one, to the front.
    void (*activate)() = nullptr;
    // Runs the alert modally; answers the index (0-based) of the chosen button.
    int (*alert)(const HostAlert &alert) = nullptr;
    // Whether the alerts are written to standard error (no window system).
    bool alerts_on_stderr = false;
    // Whether the program's window exists.
    bool (*has_window)() = nullptr;
    // The raw monotonic clock in nanoseconds (never paused, never jumps).
    uint64_t (*raw_now_ns)() = nullptr;
    // Takes and dispatches every native event that is already waiting.
    void (*dispatch_waiting)() = nullptr;
    // Waits at most `us` microseconds for one native event and dispatches
    // it; false when none came.
    bool (*wait_event)(uint64_t us) = nullptr;
    // The screen of the window when the window exists and is on one, else
    // the main screen; false when there is none. May be null (no screen).
    bool (*screen)(HostScreen *out) = nullptr;

    // The window. Every entry below may be null in a backend without one.
    //
    // The width and height that the title bar and borders add to a window's
    // content, in points.
    void (*frame_allowance)(double *width, double *height) = nullptr;
    // Makes the one window (not shown yet) at the desktop's origin, with its
    // view; false when it cannot be made.
    bool (*window_create)(const HostWindowSpec &spec) = nullptr;
    // Shows the window and gives it the keyboard.
    void (*window_show)() = nullptr;
    // Gives the window the icon the window system shows for it: width x
    // height pixels 0xAARRGGBB (not premultiplied), top row first.
    void (*window_icon)(const uint32_t *argb, int32_t width, int32_t height) = nullptr;
    // Where the window is; false without a window.
    bool (*window_frame)(HostWindowFrame *out) = nullptr;
    // Moves the window and sizes its content (kept on a monitor).
    void (*window_place)(const HostWindowFrame &frame) = nullptr;
    // Centres the window on its monitor's work area.
    void (*window_center)() = nullptr;
    // Whether the window is maximised; maximises it.
    bool (*window_zoomed)() = nullptr;
    void (*window_zoom)() = nullptr;
    // Whether the window system has the window in full screen; asks it to
    // enter or leave full screen (the notices follow).
    bool (*window_fullscreen)() = nullptr;
    void (*window_toggle_fullscreen)() = nullptr;
    // Device pixels per point of the window.
    double (*window_scale)() = nullptr;
    // The view's bounds in device pixels; false without a view.
    bool (*view_pixels)(int32_t *width, int32_t *height) = nullptr;
    // The buffer of 0x00RRGGBB pixels, rows top to bottom, that the view
    // shows from now on (null: none). The view keeps no copy: the buffer must
    // stay until it is replaced.
    void (*view_buffer)(const uint32_t *bits, int32_t width, int32_t height) = nullptr;
    // A zeroed view buffer of width x height pixels that the window system
    // shows without a copy (memory shared with the display server), or null
    // when there is none: the host then takes one from the heap. A buffer it
    // gives goes back through view_release, even after the window is gone.
    uint32_t *(*view_alloc)(int32_t width, int32_t height) = nullptr;
    void (*view_release)(uint32_t *bits) = nullptr;
    // Replaces the window's picture by the buffer's present contents, whole
    // and at once.
    void (*view_show)() = nullptr;
    // Whether the keyboard reports the key of that native key code down now.
    bool (*key_down)(int32_t code) = nullptr;
    // Calls `ready` from the event pump whenever the descriptor is readable.
    void (*watch_fd)(int fd, void (*ready)()) = nullptr;
    // The native window (none without a window).
    void *(*native_window)() = nullptr;

    // The menu bar, the host dialogs and the alert sound. Every entry may be
    // null in a backend without them.
    //
    // The desktop's own alert sound.
    void (*beep)() = nullptr;
    // Blocks the program for the time without taking native events (the
    // headless backend moves its clock instead).
    void (*sleep)(double seconds) = nullptr;
    // The menu model changed its items (host_menu.h): the native menu bar is
    // built anew from it. `states` alone: only titles, check marks and
    // enabled states changed.
    void (*menu_changed)(bool states) = nullptr;
    // A system action of the menu bar (HostSystemAction in host_menu.h).
    void (*system_action)(int32_t action) = nullptr;
    // The about box: a modal alert with one "OK" button, the headline, a link
    // that opens the address in the default browser and the notice in a
    // scrolling read-only text.
    void (*about)(const char *headline, const char *notice, const char *link) = nullptr;
    // Runs the file-name dialog modally: true with the typed text (UTF-8,
    // cut to size - 1 bytes) when OK was chosen, false otherwise.
    bool (*name_dialog)(const HostNameDialog &dialog, char *out, size_t size) = nullptr;
    // Runs the panel that chooses one file or one folder: 1 with its path
    // (cut to size - 1 bytes; `fits` false when it did not fit) when one was
    // chosen, 0 when cancelled, -1 when no panel can be shown (an automated
    // run without a scripted answer).
    int (*pick)(const char *message, char *out, size_t size, bool *fits) = nullptr;

    // The pointer and its cursor over the view (null in a backend without one).
    //
    // A cursor from a picture of width x height 0xAARRGGBB pixels (straight
    // alpha, rows top first) with its hot spot, both in device pixels, shown
    // at `scale` device pixels per point; null when it cannot be made.
    void *(*cursor_new)(const uint32_t *pixels, int32_t width, int32_t height, int32_t hot_x,
                        int32_t hot_y, double scale) = nullptr;
    // A stock cursor (null when there is none).
    void *(*cursor_stock)(HostStockCursor which) = nullptr;
    // Gives back a cursor from cursor_new or cursor_stock (null: nothing).
    void (*cursor_free)(void *cursor) = nullptr;
    // The cursor the view shows from now on (null: the arrow).
    void (*cursor_set)(void *cursor) = nullptr;
    // The pointer's position in the view in points (origin at the top left);
    // false without a view or when the pointer is on no screen of ours.
    bool (*pointer)(double *x, double *y) = nullptr;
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
extern const HostBackend *g_host_backend;
[[noreturn]] void host_no_backend();
inline const HostBackend &host_backend() {
    if (g_host_backend == nullptr) [[unlikely]]
        host_no_backend();
    return *g_host_backend;
}
// Chooses the backend in use (null: none).
void host_set_backend(const HostBackend *backend);
