// The GTK backend's application side: connecting to the display, the
// log-out request, alerts, the event pump over GLib's main context, the
// monotonic clock, the screen and watched descriptors. The window is in
// gtk_window.cpp.
#include "platform/gtk/gtk_backend.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <ctime>
#include <vector>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include "platform/gtk/gtk_dialogs.h"
#include "platform/gtk/gtk_input.h"
#include "platform/gtk/gtk_menu.h"
#include "platform/gtk/gtk_shm.h"
#include "platform/gtk/gtk_window.h"
#include "platform/host/host_window.h"

namespace {

enum class Connection { Untried, Open, Absent };
Connection g_display = Connection::Untried;
bool g_app_ready = false;

// The longest run of events one pump dispatches, so that a source that is
// always ready cannot keep the game from running.
constexpr int kPumpBatch = 1024;

// A log-out, `kill` or Ctrl+C ends the program whatever is on screen: a
// dialog shown closes as cancelled first.
gboolean on_terminate(gpointer) {
    if (!gtkd::end_during_dialog()) hm_notice(HostNotice::ShouldTerminate);
    return G_SOURCE_CONTINUE;
}

void init_app() {
    if (g_app_ready || !gtk_backend_open()) return;
    g_app_ready = true;
    g_unix_signal_add(SIGTERM, on_terminate, nullptr);
    g_unix_signal_add(SIGHUP, on_terminate, nullptr);
    g_unix_signal_add(SIGINT, on_terminate, nullptr);
}

void activate() {
    if (GtkWidget *win = gtkw::window()) gtk_window_present(GTK_WINDOW(win));
}

int alert(const HostAlert &a) {
    GtkMessageType type = GTK_MESSAGE_INFO;
    if (a.style == AlertStyle::Warning) type = GTK_MESSAGE_WARNING;
    if (a.style == AlertStyle::Critical) type = GTK_MESSAGE_ERROR;
    GtkWidget *d = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s",
                                          a.headline ? a.headline : "");
    gtkw::place_dialog(d);
    if (a.body && *a.body)
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(d), "%s", a.body);
    gtk_window_set_title(GTK_WINDOW(d), kWindowTitle);
    for (int i = 0; i < a.button_count; ++i) gtk_dialog_add_button(GTK_DIALOG(d), a.buttons[i], i);
    gtk_dialog_set_default_response(GTK_DIALOG(d), 0);
    gtk_window_present(GTK_WINDOW(d));
    const int response = gtkd::run(d);
    gtk_widget_destroy(d);
    // Closing the alert (Escape, the close button) answers no button.
    return response >= 0 && response < a.button_count ? response : -1;
}

bool has_window() {
    return gtkw::window() != nullptr;
}

uint64_t raw_now_ns() {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC_RAW, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(ts.tv_nsec);
}

void dispatch_waiting() {
    for (int i = 0; i < kPumpBatch && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

// The descriptors of the main context's sources, kept between waits.
std::vector<GPollFD> g_wait_fds(8);

// Blocks in the main context until a source is ready or the time is over,
// whichever comes first, and dispatches what is ready; never longer than
// asked. The steps of one iteration of the context, with the poll made
// here in microseconds (GLib's own timeouts count whole milliseconds, and
// a wait cut to them would leave its fraction to polls that do not sleep).
bool wait_event(uint64_t us) {
    GMainContext *context = g_main_context_default();
    if (!g_main_context_acquire(context)) return false;
    gint priority = 0;
    const bool ready = g_main_context_prepare(context, &priority);
    gint timeout_ms = -1;
    gint n = 0;
    for (;;) {
        n = g_main_context_query(context, priority, &timeout_ms, g_wait_fds.data(),
                                 static_cast<gint>(g_wait_fds.size()));
        if (n <= static_cast<gint>(g_wait_fds.size())) break;
        g_wait_fds.resize(static_cast<size_t>(n));
    }
    uint64_t limit = ready ? 0 : us;
    if (timeout_ms >= 0)
        limit = std::min<uint64_t>(limit, static_cast<uint64_t>(timeout_ms) * 1000);
    const struct timespec span = {static_cast<time_t>(limit / 1'000'000),
                                  static_cast<long>(limit % 1'000'000) * 1000};
    // GPollFD is struct pollfd on every Unix GLib supports (g_poll is poll).
    static_assert(sizeof(GPollFD) == sizeof(struct pollfd));
    ppoll(reinterpret_cast<struct pollfd *>(g_wait_fds.data()), static_cast<nfds_t>(n), &span,
          nullptr);
    const bool dispatched = g_main_context_check(context, priority, g_wait_fds.data(), n);
    if (dispatched) g_main_context_dispatch(context);
    g_main_context_release(context);
    return dispatched;
}

bool screen(HostScreen *out) {
    GdkMonitor *m = gtkw::monitor();
    if (!m) return false;
    GdkRectangle whole, work;
    gdk_monitor_get_geometry(m, &whole);
    gdk_monitor_get_workarea(m, &work);
    out->width = whole.width;
    out->height = whole.height;
    out->scale = gdk_monitor_get_scale_factor(m);
    out->max_fps = (gdk_monitor_get_refresh_rate(m) + 500) / 1000;  // millihertz
    out->visible_width = work.width;
    out->visible_height = work.height;
    return true;
}

struct Watch {
    void (*ready)();
};

gboolean on_readable(gint, GIOCondition, gpointer data) {
    static_cast<Watch *>(data)->ready();
    return G_SOURCE_CONTINUE;
}

void watch_fd(int fd, void (*ready)()) {
    if (!gtk_backend_open()) return;
    g_unix_fd_add_full(G_PRIORITY_DEFAULT, fd, G_IO_IN, on_readable, new Watch{ready},
                       [](gpointer w) { delete static_cast<Watch *>(w); });
}

void *native_window() {
    return gtkw::window();
}

}  // namespace

const HostBackend g_gtk_backend = {
    .name = "gtk",
    .init_app = init_app,
    .activate = activate,
    .alert = alert,
    .has_window = has_window,
    .raw_now_ns = raw_now_ns,
    .dispatch_waiting = dispatch_waiting,
    .wait_event = wait_event,
    .screen = screen,
    .frame_allowance = gtkw::frame_allowance,
    .window_create = gtkw::window_create,
    .window_show = gtkw::window_show,
    .window_icon = gtkw::window_icon,
    .window_frame = gtkw::window_frame,
    .window_place = gtkw::window_place,
    .window_center = gtkw::window_center,
    .window_zoomed = gtkw::window_zoomed,
    .window_zoom = gtkw::window_zoom,
    .window_fullscreen = gtkw::window_fullscreen,
    .window_toggle_fullscreen = gtkw::window_toggle_fullscreen,
    .window_scale = gtkw::window_scale,
    .view_pixels = gtkw::view_pixels,
    .view_buffer = gtkw::view_buffer,
    .view_alloc = gtks::alloc,
    .view_release = gtks::release,
    .view_show = gtkw::view_show,
    .key_down = gtkw::key_down,
    .watch_fd = watch_fd,
    .native_window = native_window,
    .beep = gtkd::beep,
    .sleep = gtkd::sleep,
    .menu_changed = gtkm::menu_changed,
    .system_action = gtkm::system_action,
    .about = gtkm::about,
    .name_dialog = gtkd::name_dialog,
    .pick = gtkd::pick,
    .cursor_new = gtkin::cursor_new,
    .cursor_stock = gtkin::cursor_stock,
    .cursor_free = gtkin::cursor_free,
    .cursor_set = gtkin::cursor_set,
    .pointer = gtkin::pointer,
};

namespace {

// GTK keeps a few choices of its own (the file chooser's size and sort
// order) in the desktop's settings store, which it reaches over the
// session bus. Without a bus to reach (no address given, no bus of the
// user's session, no dbus-launch to start one) every write fails with a
// warning on standard error; those choices are then kept for the run only.
void keep_toolkit_settings_in_memory_without_a_session_bus() {
    if (g_getenv("GSETTINGS_BACKEND") || g_getenv("DBUS_SESSION_BUS_ADDRESS")) return;
    gchar *bus = g_build_filename(g_get_user_runtime_dir(), "bus", nullptr);
    const bool user_bus = g_file_test(bus, G_FILE_TEST_EXISTS);
    g_free(bus);
    if (user_bus) return;
    if (gchar *launcher = g_find_program_in_path("dbus-launch")) {
        g_free(launcher);
        return;
    }
    g_setenv("GSETTINGS_BACKEND", "memory", FALSE);
}

}  // namespace

void gtk_backend_register() {
    host_register_backend(&g_gtk_backend);
}

bool gtk_backend_open() {
    if (g_display == Connection::Untried) {
        g_set_prgname("zan64");
        keep_toolkit_settings_in_memory_without_a_session_bus();
        g_display = gtk_init_check(nullptr, nullptr) ? Connection::Open : Connection::Absent;
    }
    return g_display == Connection::Open;
}

void *gtk_backend_menu_slot() {
    return gtkw::menu_slot();
}

uint64_t gtk_backend_draws() {
    return gtkw::draws();
}

bool gtk_backend_view_shared() {
    return gtkw::view_shared();
}

unsigned long gtk_backend_xid() {
#ifdef GDK_WINDOWING_X11
    GtkWidget *win = gtkw::window();
    GdkWindow *gw = win ? gtk_widget_get_window(win) : nullptr;
    if (gw && GDK_IS_X11_WINDOW(gw)) return gdk_x11_window_get_xid(gw);
#endif
    return 0;
}

unsigned long gtk_backend_view_xid() {
#ifdef GDK_WINDOWING_X11
    GtkWidget *area = gtkw::view();
    GdkWindow *gw = area ? gtk_widget_get_window(area) : nullptr;
    if (gw && GDK_IS_X11_WINDOW(gw)) return gdk_x11_window_get_xid(gw);
#endif
    return 0;
}

void gtk_backend_paint_now() {
    gtkw::paint_now();
}

bool gtk_backend_menu_item_center(const char *path, int *x, int *y) {
    return gtkm::item_center(path, x, y);
}

bool gtk_backend_menu_item_activate(const char *path) {
    return gtkm::item_activate(path);
}

void *gtk_backend_running_dialog() {
    return gtkd::running();
}

void gtk_backend_destroy_window() {
    gtkw::destroy();
}
