// The headless backend: a virtual clock that only moves when told, scripted
// answers to message boxes and file questions, a settable screen, scripted
// native events, and a window that exists only as its state (frame,
// maximised and full-screen state, the view buffer it shows). Tests, CI and
// automated runs use it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
// Real time instead of the virtual clock (off at start and after a reset):
// the clock runs on from where it stands with the system's monotonic clock,
// a wait sleeps until a watched descriptor is readable or its time is over,
// and a sleep sleeps. A run without a script takes it, so that it sleeps
// while the game waits.
void headless_use_real_time(bool on);
// Back to the start: clock at zero, no queued answers, file choices or native
// events, no window, no screen, counters at zero.
void headless_reset();
// The last alert shown (its look and button count), for tests.
struct HostAlert;
const HostAlert &headless_last_alert();
int headless_alert_count();

// The screen the backend reports (sizes in points, device pixels per point,
// refresh rate in frames per second; the visible part defaults to the whole
// screen). Without one, there is no screen.
void headless_set_screen(double width, double height, double scale, int32_t max_fps);
void headless_set_visible(double width, double height);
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

// The window. Notices of the window system arrive as native events, so a
// pump delivers them, as a real window system would.
enum class HostNotice;
void headless_push_notice(HostNotice notice);
// The player resizes the content to width x height points, or moves the
// frame's top-left corner: the frame changes at once, the notice follows.
void headless_window_resize(int32_t width, int32_t height);
void headless_window_move(int32_t x, int32_t y);
// The title bar and borders added to the content, in points (0 x 0 at start).
void headless_set_frame_allowance(double width, double height);
// The next window cannot be made.
void headless_refuse_window(bool refuse);
// Whether the keyboard reports a native key code down (all up at start).
void headless_set_key_down(int32_t code, bool down);
// The window's title, its smallest content (points) and the number of
// times its picture was replaced, with the buffer it showed last.
const char *headless_window_title();
void headless_window_min(double *width, double *height);
int headless_view_shows();
const uint32_t *headless_view_shown_bits();
// How often the application was brought to the front.
int headless_activations();

// The alert sound, the menu bar and the dialogs: how often the desktop's
// alert sounded; how often the native menu bar was built from the model and
// how often only its states were refreshed; the system actions chosen.
int headless_beeps();
void headless_menu_counts(int *builds, int *refreshes);
const std::vector<int32_t> &headless_system_actions();
// The file-name dialog's answers also come from headless_push_file_choice
// (the same queue); its questions are counted and the last one kept.
// Queues the answer of the next file-name dialog (the typed text) or panel
// (the chosen path); null answers Cancel. Without a queued answer a dialog is
// cancelled and a panel cannot be shown (the question that offered it ends
// as declined). Each is written to standard error as a line.
void headless_push_name(const char *text);
void headless_push_pick(const char *path);
int headless_name_dialogs();
int headless_pick_panels();
int headless_abouts();
const std::string &headless_last_dialog_headline();
const std::string &headless_last_dialog_body();
const std::vector<std::string> &headless_last_dialog_names();
const std::string &headless_last_pick_message();
// The pointer and its cursor. The pointer is over the view at (x, y) points
// once placed (nowhere at start); the cursor shown last is kept as a copy.
void headless_set_pointer(double x, double y);
void headless_clear_pointer();
struct HeadlessCursor {
    bool stock = false;            // a stock cursor, else a picture
    int which = 0;                 // HostStockCursor of a stock cursor
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, device pixels
    int32_t width = 0, height = 0, hot_x = 0, hot_y = 0;
    double scale = 1;  // device pixels per point it was made for
};
// The cursor the view shows (null: the default arrow, nothing set yet), the
// number of times one was set, and the cursors made and not given back.
const HeadlessCursor *headless_cursor();
int headless_cursor_sets();
int headless_cursors_alive();
