// Keys are taken at the window, before GTK's own handling (menu
// accelerators, mnemonics, the menu bar's F10), so that every key the game
// knows reaches it. A key pressed with Ctrl that a menu item has as its key
// equivalent is the menu's (Ctrl plays the Command key of the menus) and
// never reaches the game; any other Ctrl combination is the game's. F11
// alone is full screen.
//
// The characters a key types come from GtkIMContextSimple, GTK's own
// synchronous input method: AltGr levels, dead keys and compose sequences
// give the characters of the player's layout, without the key events an
// input-method daemon would answer later. With Ctrl held nothing goes
// through it (no Ctrl+Shift+U code entry in a game), and the key's control
// character is taken as X gives it.
#include "platform/gtk/gtk_input.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <string>

#include "platform/gtk/gtk_menu.h"
#include "platform/host/host_keys.h"
#include "platform/host/host_menu.h"
#include "platform/host/host_view.h"

namespace gtkin {

namespace {

// Modifiers that make F11 a key of the game rather than full screen.
constexpr guint kPlainMask = GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK;

struct State {
    GtkWidget *win = nullptr;
    GtkWidget *view = nullptr;
    GtkIMContext *im = nullptr;
    bool capturing = false;  // a key press is being filtered: commits belong to it
    std::u32string commit;   // what the input method committed meanwhile
    std::bitset<256> down;   // keys pressed and not released: a new press is a repeat
    std::bitset<256> menu;   // keys whose press went to a menu's key equivalent
};
State g;

uint8_t flags_of(guint state) {
    uint8_t f = 0;
    if (state & GDK_SHIFT_MASK) f |= kViewShift;
    if (state & GDK_CONTROL_MASK) f |= kViewControl;
    if (state & GDK_MOD1_MASK) f |= kViewAlt;
    return f;
}

std::u32string code_points(const char *utf8) {
    std::u32string out;
    for (const char *p = utf8; p && *p; p = g_utf8_next_char(p)) {
        const gunichar c = g_utf8_get_char_validated(p, -1);
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) break;
        out += static_cast<char32_t>(c);
    }
    return out;
}

void type_text(const std::u32string &text) {
    if (text.empty()) return;
    std::basic_string<uint32_t> chars(text.begin(), text.end());
    view_text(chars.data(), static_cast<int32_t>(chars.size()));
}

void on_commit(GtkIMContext *, gchar *str, gpointer) {
    if (g.capturing)
        g.commit += code_points(str);
    else
        type_text(code_points(str));  // typed by the input method itself
}

// The character of the key with no modifier but Shift, in the layout's group.
uint32_t plain_character(const GdkEventKey *e) {
    GdkKeymap *keymap = gdk_keymap_get_for_display(gdk_window_get_display(e->window));
    guint keyval = 0;
    if (!gdk_keymap_translate_keyboard_state(
            keymap, e->hardware_keycode, static_cast<GdkModifierType>(e->state & GDK_SHIFT_MASK),
            e->group, &keyval, nullptr, nullptr, nullptr))
        return 0;
    return gdk_keyval_to_unicode(keyval);
}

ViewEvent key_event(ViewEventKind kind, const GdkEventKey *e) {
    ViewEvent v;
    v.kind = kind;
    v.code = e->hardware_keycode;
    v.keysym = e->keyval;
    v.flags = flags_of(e->state);
    return v;
}

gboolean on_key_press(GtkWidget *win, GdkEventKey *e, gpointer) {
    const size_t code = e->hardware_keycode & 0xFF;
    ViewEvent v = key_event(ViewEventKind::KeyDown, e);
    v.repeat = g.down[code] ? 1 : 0;
    g.down[code] = true;
    if (e->is_modifier) return view_event(v);
    const bool ctrl = e->state & GDK_CONTROL_MASK;
    // F11 alone is full screen, as in other Linux programs.
    const bool menu_key = ctrl || (e->keyval == GDK_KEY_F11 && !(e->state & kPlainMask));
    // The menus' states follow the moment, as when a menu opens: an item
    // enabled since the last refresh takes its key.
    if (menu_key) hm_update_menu();
    if (menu_key && gtk_window_activate_key(GTK_WINDOW(win), e)) {
        g.menu[code] = true;
        v.flags |= kViewCommand;
        view_event(v);
        return TRUE;
    }
    g.commit.clear();
    bool filtered = false;
    if (!ctrl && g.im) {
        g.capturing = true;
        filtered = gtk_im_context_filter_keypress(g.im, e);
        g.capturing = false;
    }
    if (filtered) {
        // Dead keys and unfinished compose sequences type nothing (yet).
        v.text = g.commit.empty() ? 0 : g.commit[0];
    } else {
        v.text = gdk_keyval_to_unicode(e->keyval);
        if (ctrl) v.text = host_control_character(v.text);
    }
    v.plain = plain_character(e);
    const bool taken = view_event(v);
    // What the key's own record does not carry goes as characters.
    if (filtered) type_text(taken && !g.commit.empty() ? g.commit.substr(1) : g.commit);
    g.commit.clear();
    return taken || filtered;
}

gboolean on_key_release(GtkWidget *, GdkEventKey *e, gpointer) {
    const size_t code = e->hardware_keycode & 0xFF;
    g.down[code] = false;
    ViewEvent v = key_event(ViewEventKind::KeyUp, e);
    if (g.menu[code]) {
        g.menu[code] = false;
        v.flags |= kViewCommand;
    }
    if (!(e->state & GDK_CONTROL_MASK) && g.im && !e->is_modifier) {
        g.capturing = true;
        gtk_im_context_filter_keypress(g.im, e);
        g.capturing = false;
        type_text(g.commit);
        g.commit.clear();
    }
    return view_event(v);
}

gboolean on_focus_in(GtkWidget *, GdkEvent *, gpointer) {
    if (g.im) gtk_im_context_focus_in(g.im);
    return FALSE;
}

gboolean on_focus_out(GtkWidget *, GdkEvent *, gpointer) {
    g.down.reset();
    g.menu.reset();
    if (g.im) {
        gtk_im_context_focus_out(g.im);
        gtk_im_context_reset(g.im);
    }
    return FALSE;
}

// GDK's coordinates grow downwards, as the view's do.
constexpr bool isFlipped() {
    return true;
}

ViewEvent pointer_event(ViewEventKind kind, double x, double y, guint state) {
    static_assert(isFlipped(), "view points are taken as GDK gives them");
    ViewEvent v;
    v.kind = kind;
    v.x = x;
    v.y = y;
    v.flags = flags_of(state);
    return v;
}

gboolean on_button(GtkWidget *, GdkEventButton *e, gpointer) {
    // Double and triple clicks come as presses of their own already.
    if (e->type != GDK_BUTTON_PRESS && e->type != GDK_BUTTON_RELEASE) return TRUE;
    const bool press = e->type == GDK_BUTTON_PRESS;
    ViewEventKind kind;
    if (e->button == GDK_BUTTON_PRIMARY)
        kind = press ? ViewEventKind::LeftDown : ViewEventKind::LeftUp;
    else if (e->button == GDK_BUTTON_SECONDARY)
        kind = press ? ViewEventKind::RightDown : ViewEventKind::RightUp;
    else
        return FALSE;
    view_event(pointer_event(kind, e->x, e->y, e->state));
    return TRUE;
}

gboolean on_motion(GtkWidget *, GdkEventMotion *e, gpointer) {
    gtkm::pointer_at(e->y);
    view_event(pointer_event(ViewEventKind::MouseMove, e->x, e->y, e->state));
    return TRUE;
}

// Wheel notches, or the notch fractions of smooth scrolling, away from the
// player positive. The discrete events GDK makes up beside smooth ones are
// skipped.
gboolean on_scroll(GtkWidget *, GdkEventScroll *e, gpointer) {
    double notches = 0;
    if (e->direction == GDK_SCROLL_SMOOTH)
        notches = -e->delta_y;
    else if (gdk_event_get_pointer_emulated(reinterpret_cast<GdkEvent *>(e)))
        return TRUE;
    else if (e->direction == GDK_SCROLL_UP)
        notches = 1;
    else if (e->direction == GDK_SCROLL_DOWN)
        notches = -1;
    if (notches == 0) return TRUE;
    ViewEvent v = pointer_event(ViewEventKind::Wheel, e->x, e->y, e->state);
    v.delta = notches;
    view_event(v);
    return TRUE;
}

gboolean on_crossing(GtkWidget *, GdkEventCrossing *e, gpointer) {
    if (e->detail == GDK_NOTIFY_INFERIOR) return FALSE;
    const bool enter = e->type == GDK_ENTER_NOTIFY;
    view_event(pointer_event(enter ? ViewEventKind::Entered : ViewEventKind::Exited, e->x, e->y,
                             e->state));
    return FALSE;
}

template <typename F>
void connect(GtkWidget *w, const char *signal, F handler) {
    g_signal_connect(w, signal, G_CALLBACK(handler), nullptr);
}

// The view reports the pointer's entering, leaving, moves, buttons and wheel
// over its whole area.
void updateTrackingAreas(GtkWidget *view) {
    gtk_widget_add_events(view, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                    GDK_BUTTON_RELEASE_MASK | GDK_SCROLL_MASK |
                                    GDK_SMOOTH_SCROLL_MASK | GDK_ENTER_NOTIFY_MASK |
                                    GDK_LEAVE_NOTIFY_MASK);
}

// The view takes the keyboard focus of its window.
void acceptsFirstResponder(GtkWidget *view) {
    gtk_widget_set_can_focus(view, TRUE);
}

GdkDisplay *display() {
    return g.view ? gtk_widget_get_display(g.view) : gdk_display_get_default();
}

}  // namespace

void attach(GtkWidget *window, GtkWidget *view) {
    detach();
    g.win = window;
    g.view = view;
    updateTrackingAreas(view);
    acceptsFirstResponder(view);
    g.im = gtk_im_context_simple_new();
    g_signal_connect(g.im, "commit", G_CALLBACK(on_commit), nullptr);
    if (GdkWindow *gw = gtk_widget_get_window(view)) gtk_im_context_set_client_window(g.im, gw);
    connect(window, "key-press-event", on_key_press);
    connect(window, "key-release-event", on_key_release);
    connect(window, "focus-in-event", on_focus_in);
    connect(window, "focus-out-event", on_focus_out);
    connect(view, "button-press-event", on_button);
    connect(view, "button-release-event", on_button);
    connect(view, "motion-notify-event", on_motion);
    connect(view, "scroll-event", on_scroll);
    connect(view, "enter-notify-event", on_crossing);
    connect(view, "leave-notify-event", on_crossing);
}

void detach() {
    if (g.im) {
        gtk_im_context_set_client_window(g.im, nullptr);
        g_object_unref(g.im);
    }
    g = State{};
}

void *cursor_new(const uint32_t *pixels, int32_t width, int32_t height, int32_t hot_x,
                 int32_t hot_y, double scale) {
    GdkDisplay *d = display();
    if (!d || !pixels || width < 1 || height < 1) return nullptr;
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    // Cairo's ARGB32 is premultiplied, in native words.
    unsigned char *rows = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int32_t y = 0; y < height; ++y) {
        auto *dst = reinterpret_cast<uint32_t *>(rows + static_cast<ptrdiff_t>(y) * stride);
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            const uint32_t a = p >> 24;
            auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
            dst[x] = a << 24 | pre(p >> 16 & 0xFF) << 16 | pre(p >> 8 & 0xFF) << 8 | pre(p & 0xFF);
        }
    }
    cairo_surface_mark_dirty(s);
    // One picture pixel per device pixel; the hot spot in the surface's points,
    // kept on the picture (X refuses a hot spot outside it).
    const double k = scale > 0 ? scale : 1.0;
    cairo_surface_set_device_scale(s, k, k);
    const double hx = std::clamp(hot_x, 0, width - 1) / k;
    const double hy = std::clamp(hot_y, 0, height - 1) / k;
    GdkCursor *c = gdk_cursor_new_from_surface(d, s, hx, hy);
    cairo_surface_destroy(s);
    return c;
}

void *cursor_stock(HostStockCursor which) {
    GdkDisplay *d = display();
    if (!d) return nullptr;
    const char *name = "default";
    GdkCursorType fallback = GDK_LEFT_PTR;
    switch (which) {
        case HostStockCursor::IBeam:
            name = "text", fallback = GDK_XTERM;
            break;
        case HostStockCursor::Crosshair:
            name = "crosshair", fallback = GDK_CROSSHAIR;
            break;
        case HostStockCursor::NotAllowed:
            name = "not-allowed", fallback = GDK_X_CURSOR;
            break;
        case HostStockCursor::PointingHand:
            name = "pointer", fallback = GDK_HAND2;
            break;
        case HostStockCursor::Arrow:
            break;
    }
    GdkCursor *c = gdk_cursor_new_from_name(d, name);
    return c ? c : gdk_cursor_new_for_display(d, fallback);
}

void cursor_free(void *cursor) {
    if (cursor) g_object_unref(cursor);
}

void cursor_set(void *cursor) {
    GdkWindow *gw = g.view ? gtk_widget_get_window(g.view) : nullptr;
    if (gw) gdk_window_set_cursor(gw, static_cast<GdkCursor *>(cursor));
}

bool pointer(double *x, double *y) {
    GdkWindow *gw = g.view ? gtk_widget_get_window(g.view) : nullptr;
    if (!gw) return false;
    GdkSeat *seat = gdk_display_get_default_seat(gdk_window_get_display(gw));
    GdkDevice *device = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!device) return false;
    gdk_window_get_device_position_double(gw, device, x, y, nullptr);
    return true;
}

}  // namespace gtkin
