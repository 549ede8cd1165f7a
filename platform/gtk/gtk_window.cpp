// The one top-level window: the menu bar's slot above a drawing area that
// shows the view buffer. Where the buffer is memory shared with the X server
// (gtk_shm.cpp) the view's own X window gets it with one request and the
// server copies it: nothing is copied on our side. Otherwise the buffer's
// 0x00RRGGBB pixels, cairo's RGB24 format, are painted through an image
// surface over the same bytes: no conversion, and the only copy is the one
// into the window.
//
// GTK's signals become the host's notices (hm_notice):
//   delete-event                 should close (the window is never closed by GTK)
//   size-allocate of the view    did resize
//   configure-event, settled     did move (position) and did end live resize (size),
//                                0.25 s after the last change: GTK does not say when the
//                                player lets go, and the settings are saved then
//   configure-event              did change screen, when the monitor under it changed
//   notify::scale-factor         did change backing properties
//   focus-in / focus-out-event   did become key / did resign key
//   window-state-event           did enter / did exit full screen (the will-notices come
//                                when we ask, or just before the did-notice when the
//                                window manager did it)
// GTK has no notice when a live resize begins: the program goes on running
// while the window manager resizes, so no host pause is held for it.
#include "platform/gtk/gtk_window.h"

#include <cmath>

#ifdef GDK_WINDOWING_X11
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#endif

#include "platform/gtk/gtk_input.h"
#include "platform/gtk/gtk_menu.h"
#include "platform/gtk/gtk_shm.h"
#include "platform/host/host_window.h"

namespace gtkw {

namespace {

// A rough title bar and border until the window manager has framed the
// window: only the automatic scale uses it, before the window exists.
constexpr double kAllowanceWidth = 0;
constexpr double kAllowanceHeight = 40;
constexpr guint kSettleMs = 250;

struct State {
    GtkWidget *win = nullptr;
    GtkWidget *menu_slot = nullptr;
    GtkWidget *area = nullptr;
    int req_w = 0, req_h = 0;  // the content asked for, in points
    int alloc_w = 0, alloc_h = 0;
    const uint32_t *bits = nullptr;
    int32_t bits_w = 0, bits_h = 0;
    cairo_surface_t *surface = nullptr;
    uint64_t draws = 0;
    bool full = false;         // the window system's state
    int transition = 0;        // +1 entering, -1 leaving full screen, as announced
    HostWindowFrame windowed;  // the frame last seen outside full screen
    bool configured = false;
    int last_x = 0, last_y = 0;
    GdkMonitor *last_monitor = nullptr;
    guint settle = 0;
    bool moved = false, resized = false;
    bool direct = false;        // the view has its own X window, painted directly
    bool shared_paint = false;  // the last paint put the shared buffer
};
State g;

// The frame as it is now (the content from the view's allocation once
// there is one).
HostWindowFrame current_frame() {
    HostWindowFrame f;
    gtk_window_get_position(GTK_WINDOW(g.win), &f.x, &f.y);
    f.width = g.alloc_w > 1 ? g.alloc_w : g.req_w;
    f.height = g.alloc_h > 1 ? g.alloc_h : g.req_h;
    if (GdkMonitor *m = monitor()) {
        GdkRectangle work;
        gdk_monitor_get_workarea(m, &work);
        f.screen_x = work.x;
        f.screen_y = work.y;
        f.screen_width = work.width;
        f.screen_height = work.height;
    }
    return f;
}

gboolean on_settled(gpointer) {
    g.settle = 0;
    const bool moved = g.moved, resized = g.resized;
    g.moved = g.resized = false;
    if (moved) hm_notice(HostNotice::DidMove);
    if (resized) hm_notice(HostNotice::DidEndLiveResize);
    return G_SOURCE_REMOVE;
}

void settle_later() {
    if (g.settle) g_source_remove(g.settle);
    g.settle = g_timeout_add(kSettleMs, on_settled, nullptr);
}

gboolean on_delete(GtkWidget *, GdkEvent *, gpointer) {
    hm_notice(HostNotice::ShouldClose);
    return TRUE;
}

// The view's content is one picture, the view buffer, set whole by
// view_show: it is painted as an image, never drawn piece by piece.
constexpr bool wantsUpdateLayer() {
    return true;
}

// Paints the picture: the buffer fills the view; it has the view's size in
// device pixels, so this is one device pixel per buffer pixel (stretched
// without smoothing only while a new buffer could not be had).
void updateLayer(GtkWidget *area, cairo_t *cr) {
    const double w = gtk_widget_get_allocated_width(area);
    const double h = gtk_widget_get_allocated_height(area);
    cairo_save(cr);
    cairo_scale(cr, w / g.bits_w, h / g.bits_h);
    cairo_set_source_surface(cr, g.surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
}

gboolean on_draw(GtkWidget *area, cairo_t *cr, gpointer) {
    static_assert(wantsUpdateLayer(), "the view paints its picture whole");
    // Painting the top-level window passes here too; the view paints only
    // into its own window.
    if (g.direct && !gtk_cairo_should_draw_window(cr, gtk_widget_get_window(area))) return FALSE;
    if (!g.surface) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        return TRUE;
    }
    if (g.direct) {
        // What GTK drew into the window so far goes out before the picture.
        cairo_surface_flush(cairo_get_target(cr));
        const int s = gtk_widget_get_scale_factor(area);
        if (g.bits_w == gtk_widget_get_allocated_width(area) * s &&
            g.bits_h == gtk_widget_get_allocated_height(area) * s &&
            gtks::put(g.bits, gtk_widget_get_window(area))) {
            ++g.draws;
            g.shared_paint = true;
            return TRUE;
        }
    }
    g.shared_paint = false;
    updateLayer(area, cr);
    // Drawn straight into the window: nothing else flushes it.
    if (g.direct) cairo_surface_flush(cairo_get_target(cr));
    ++g.draws;
    return TRUE;
}

// The view's first real allocation is its size at showing; later ones are
// resizes (GTK allocates 1 x 1 before it knows).
void on_size_allocate(GtkWidget *, GdkRectangle *a, gpointer) {
    if ((a->width == g.alloc_w && a->height == g.alloc_h) || (a->width <= 1 && a->height <= 1))
        return;
    const bool first = g.alloc_w <= 1;
    g.alloc_w = a->width;
    g.alloc_h = a->height;
    hm_notice(HostNotice::DidResize);
    if (!first) {
        g.resized = true;
        settle_later();
    }
}

// The first configure-event places the window where it opened: no move.
gboolean on_configure(GtkWidget *, GdkEvent *, gpointer) {
    int x = 0, y = 0;
    gtk_window_get_position(GTK_WINDOW(g.win), &x, &y);
    if (!g.configured) {
        g.configured = true;
        g.last_x = x;
        g.last_y = y;
    } else if (x != g.last_x || y != g.last_y) {
        g.last_x = x;
        g.last_y = y;
        g.moved = true;
        settle_later();
    }
    GdkMonitor *m = monitor();
    if (g.last_monitor && m != g.last_monitor) hm_notice(HostNotice::DidChangeScreen);
    g.last_monitor = m;
    if (!g.full && g.transition == 0) g.windowed = current_frame();
    return FALSE;
}

gboolean on_state(GtkWidget *, GdkEventWindowState *e, gpointer) {
    if (!(e->changed_mask & GDK_WINDOW_STATE_FULLSCREEN)) return FALSE;
    const bool full = (e->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    if (full == g.full) return FALSE;
    if (full && g.transition != 1) hm_notice(HostNotice::WillEnterFullScreen);
    if (!full && g.transition != -1) hm_notice(HostNotice::WillExitFullScreen);
    g.full = full;
    g.transition = 0;
    gtkm::full_screen(full);
    hm_notice(full ? HostNotice::DidEnterFullScreen : HostNotice::DidExitFullScreen);
    return FALSE;
}

gboolean on_focus_in(GtkWidget *, GdkEvent *, gpointer) {
    hm_notice(HostNotice::DidBecomeKey);
    return FALSE;
}

gboolean on_focus_out(GtkWidget *, GdkEvent *, gpointer) {
    hm_notice(HostNotice::DidResignKey);
    return FALSE;
}

void on_scale(GObject *, GParamSpec *, gpointer) {
    hm_notice(HostNotice::DidChangeBackingProperties);
}

// On X11 the view gets an X window of its own that is painted directly: GTK
// would otherwise paint it into an off-screen buffer of the whole top-level
// window first and send that to the server, a second copy of every pixel
// (showing a 1,920 x 1,440 frame took 8.4 times a memcpy of it under Xvfb,
// against 2.6 painted directly through cairo: one copy into the shared
// memory the server reads, and the server's own copy into its frame buffer;
// from a shared view buffer only the server's copy is left).
// Every paint covers the whole view, so nothing flickers.
bool paint_directly(GtkWidget *area) {
#ifdef GDK_WINDOWING_X11
    if (!GDK_IS_X11_DISPLAY(gtk_widget_get_display(area))) return false;
    if (!gdk_window_ensure_native(gtk_widget_get_window(area))) return false;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_widget_set_double_buffered(area, FALSE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    return true;
#else
    (void)area;
    return false;
#endif
}

void set_black(GtkWidget *w) {
    static GtkCssProvider *css = [] {
        GtkCssProvider *p = gtk_css_provider_new();
        gtk_css_provider_load_from_data(p, "* { background-color: #000000; }", -1, nullptr);
        return p;
    }();
    gtk_style_context_add_provider(gtk_widget_get_style_context(w), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

GtkWidget *window() {
    return g.win;
}

void place_dialog(GtkWidget *dialog) {
    GtkWindow *d = GTK_WINDOW(dialog);
    gtk_window_set_transient_for(d, g.win ? GTK_WINDOW(g.win) : nullptr);
    gtk_window_set_position(d, g.win ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
}

GtkWidget *menu_slot() {
    return g.menu_slot;
}

GtkWidget *view() {
    return g.area;
}

GdkMonitor *monitor() {
    GdkDisplay *d = gdk_display_get_default();
    if (!d) return nullptr;
    GdkWindow *gw = g.win ? gtk_widget_get_window(g.win) : nullptr;
    if (gw) return gdk_display_get_monitor_at_window(d, gw);
    GdkMonitor *m = gdk_display_get_primary_monitor(d);
    return m ? m : gdk_display_get_monitor(d, 0);
}

void frame_allowance(double *width, double *height) {
    *width = kAllowanceWidth;
    *height = kAllowanceHeight;
}

bool window_create(const HostWindowSpec &spec) {
    if (g.win) return true;
    g.req_w = static_cast<int>(std::lround(spec.width));
    g.req_h = static_cast<int>(std::lround(spec.height));
    g.win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (!g.win) return false;
    gtk_window_set_title(GTK_WINDOW(g.win), spec.title);
    gtk_window_set_default_size(GTK_WINDOW(g.win), g.req_w, g.req_h);

    GtkWidget *column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    g.menu_slot = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    g.area = gtk_drawing_area_new();
    // Black only where the emulated screen shows: the menu bar, drawn over the
    // window's background, keeps the theme's colours.
    set_black(g.area);
    gtk_widget_set_size_request(g.area, static_cast<int>(std::ceil(spec.min_width)),
                                static_cast<int>(std::ceil(spec.min_height)));
    gtk_widget_set_hexpand(g.area, TRUE);
    gtk_widget_set_vexpand(g.area, TRUE);
    gtk_box_pack_start(GTK_BOX(column), g.menu_slot, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), g.area, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(g.win), column);
    gtkm::attach(g.menu_slot, g.win);
    // The size asked for is the view's: the menu bar comes on top of it.
    gtk_window_set_default_size(GTK_WINDOW(g.win), g.req_w, g.req_h + gtkm::bar_height());

    g_signal_connect(g.win, "delete-event", G_CALLBACK(on_delete), nullptr);
    g_signal_connect(g.win, "configure-event", G_CALLBACK(on_configure), nullptr);
    g_signal_connect(g.win, "window-state-event", G_CALLBACK(on_state), nullptr);
    g_signal_connect(g.win, "focus-in-event", G_CALLBACK(on_focus_in), nullptr);
    g_signal_connect(g.win, "focus-out-event", G_CALLBACK(on_focus_out), nullptr);
    g_signal_connect(g.area, "draw", G_CALLBACK(on_draw), nullptr);
    g_signal_connect(g.area, "size-allocate", G_CALLBACK(on_size_allocate), nullptr);
    g_signal_connect(g.area, "notify::scale-factor", G_CALLBACK(on_scale), nullptr);
    gtk_widget_show_all(column);
    gtk_widget_realize(g.win);
    gtk_widget_realize(g.area);
    g.direct = paint_directly(g.area);
    gtkin::attach(g.win, g.area);
    g.windowed = current_frame();
    return true;
}

void window_icon(const uint32_t *argb, int32_t width, int32_t height) {
    if (!g.win) return;
    GdkPixbuf *icon = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    if (!icon) return;
    guchar *rows = gdk_pixbuf_get_pixels(icon);
    const int stride = gdk_pixbuf_get_rowstride(icon);
    for (int32_t y = 0; y < height; ++y) {
        guchar *p = rows + static_cast<ptrdiff_t>(y) * stride;
        for (int32_t x = 0; x < width; ++x, p += 4) {
            const uint32_t c = argb[static_cast<size_t>(y) * width + x];
            p[0] = static_cast<guchar>(c >> 16);
            p[1] = static_cast<guchar>(c >> 8);
            p[2] = static_cast<guchar>(c);
            p[3] = static_cast<guchar>(c >> 24);
        }
    }
    gtk_window_set_icon(GTK_WINDOW(g.win), icon);
    g_object_unref(icon);
}

void window_show() {
    gtk_widget_show(g.win);
    gtk_widget_grab_focus(g.area);
    gtk_window_present(GTK_WINDOW(g.win));
}

bool window_frame(HostWindowFrame *out) {
    if (!g.win) return false;
    *out = g.full || g.transition == 1 ? g.windowed : current_frame();
    return true;
}

void window_place(const HostWindowFrame &f) {
    if (!g.win) return;
    GtkRequisition min;
    gtk_widget_get_preferred_size(g.area, &min, nullptr);
    const int w = f.width > min.width ? f.width : min.width;
    const int h = f.height > min.height ? f.height : min.height;
    // The window's size includes the menu bar above the view.
    const int extra = g.alloc_h > 1 ? gtk_widget_get_allocated_height(g.win) - g.alloc_h : 0;
    gtk_window_resize(GTK_WINDOW(g.win), w, h + extra);
    g.req_w = w;
    g.req_h = h;
    // Kept on a monitor: a corner that lies on none (a monitor that is gone)
    // gives a centred window instead.
    GdkDisplay *d = gdk_display_get_default();
    for (int i = 0, n = gdk_display_get_n_monitors(d); i < n; ++i) {
        GdkRectangle r;
        gdk_monitor_get_geometry(gdk_display_get_monitor(d, i), &r);
        if (f.x >= r.x && f.x < r.x + r.width && f.y >= r.y && f.y < r.y + r.height) {
            gtk_window_move(GTK_WINDOW(g.win), f.x, f.y);
            return;
        }
    }
    window_center();
}

void window_center() {
    if (!g.win) return;
    GdkMonitor *m = monitor();
    if (!gtk_widget_get_mapped(g.win) || !m) {
        gtk_window_set_position(GTK_WINDOW(g.win), GTK_WIN_POS_CENTER);
        return;
    }
    GdkRectangle work;
    gdk_monitor_get_workarea(m, &work);
    int w = 0, h = 0;
    gtk_window_get_size(GTK_WINDOW(g.win), &w, &h);
    gtk_window_move(GTK_WINDOW(g.win), work.x + (work.width - w) / 2,
                    work.y + (work.height - h - static_cast<int>(kAllowanceHeight)) / 2);
}

bool window_zoomed() {
    return g.win && gtk_window_is_maximized(GTK_WINDOW(g.win));
}

void window_zoom() {
    if (g.win) gtk_window_maximize(GTK_WINDOW(g.win));
}

bool window_fullscreen() {
    return g.full;
}

void window_toggle_fullscreen() {
    if (!g.win) return;
    if (g.full) {
        g.transition = -1;
        hm_notice(HostNotice::WillExitFullScreen);
        gtk_window_unfullscreen(GTK_WINDOW(g.win));
    } else {
        g.windowed = current_frame();
        g.transition = 1;
        hm_notice(HostNotice::WillEnterFullScreen);
        gtk_window_fullscreen(GTK_WINDOW(g.win));
    }
}

double window_scale() {
    return g.area ? gtk_widget_get_scale_factor(g.area) : 1.0;
}

bool view_pixels(int32_t *width, int32_t *height) {
    if (!g.area) return false;
    const int s = gtk_widget_get_scale_factor(g.area);
    *width = (g.alloc_w > 1 ? g.alloc_w : g.req_w) * s;
    *height = (g.alloc_h > 1 ? g.alloc_h : g.req_h) * s;
    return true;
}

void view_buffer(const uint32_t *bits, int32_t width, int32_t height) {
    if (g.surface) cairo_surface_destroy(g.surface);
    g.surface = nullptr;
    g.bits = bits;
    g.bits_w = width;
    g.bits_h = height;
    // The stride of RGB24 is 4 bytes a pixel, the buffer's own row.
    if (bits && width > 0 && height > 0 &&
        cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width) == width * 4)
        g.surface = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char *>(const_cast<uint32_t *>(bits)), CAIRO_FORMAT_RGB24,
            width, height, width * 4);
    if (g.area) gtk_widget_queue_draw(g.area);
}

bool view_shared() {
    return g.shared_paint;
}

void view_show() {
    if (!g.surface) return;
    cairo_surface_mark_dirty(g.surface);
    gtk_widget_queue_draw(g.area);
}

bool key_down(int32_t code) {
#ifdef GDK_WINDOWING_X11
    GdkDisplay *d = gdk_display_get_default();
    if (d && GDK_IS_X11_DISPLAY(d) && code >= 0 && code < 256) {
        char keys[32];
        XQueryKeymap(gdk_x11_display_get_xdisplay(d), keys);
        return (keys[code / 8] >> (code % 8)) & 1;
    }
#endif
    (void)code;
    return false;  // no way to ask: taken as up, and a held key repeats its press
}

uint64_t draws() {
    return g.draws;
}

void paint_now() {
    GdkWindow *gw = g.win ? gtk_widget_get_window(g.win) : nullptr;
    if (!gw) return;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_process_updates(gw, TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gdk_display_flush(gdk_display_get_default());
}

void destroy() {
    gtkin::detach();
    if (g.settle) g_source_remove(g.settle);
    if (g.surface) cairo_surface_destroy(g.surface);
    gtkm::detach();
    if (g.win) gtk_widget_destroy(g.win);
    g = State{};
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

}  // namespace gtkw
