// Link-time stand-ins for modules of the Windows emulation that do not exist
// yet, called by the clock, DOS and KERNEL services, the message queue, the
// host synchronisation and the GDI: the screen's following of the host
// window (the window layout), the layout refresh, the focus, active window
// and validation count, the window queries and the palette notice (the
// window manager), the host's character for a dialog (the dialog manager),
// the USER reset and the guarded queries of windows, menus and the cursor
// the presentation reads (no window, no menu tracked, no cursor). Each does
// the least its callers need (the plain behaviour of a system with no window
// or dialog yet); the counting ones count their calls so tests can see them.
// Each goes when its module provides the function.
#include "platform/w16/gdi_calls.h"
#include "platform/w16/kernel_calls.h"
#include "platform/w16/queue_calls.h"
#include "platform/w16/user_cursor.h"
#include "platform/w16/vm_cpu.h"
#include "platform/w16/w16_reset.h"
#include "platform/w16/w16q_standins.h"

W16Standins g_standins;

// No windows exist yet, so there is no layout to refresh.
void w16_layout_on_write(uint32_t address, uint16_t count) {
    ++g_standins.layout_calls;
    g_standins.last_layout_address = address;
    g_standins.last_layout_count = count;
}

// The USER module does not exist yet: its reset clears what of USER exists,
// the cursors.
void w16_user_reset() {
    w16_user_cursor_reset();
}

// No window manager yet: no window has the focus or is active, nothing is
// ever validated. The window manager's own records replace these.
uint16_t g_focus = 0;
uint16_t g_active = 0;
uint32_t g_validations = 0;
uint16_t w16_wnd_focus() {
    return g_focus;
}
uint16_t w16_wnd_active() {
    return g_active;
}
uint32_t w16_wnd_validations() {
    return g_validations;
}

// No screen layout yet: the screen has nothing to follow.
void w16_screen_follow() {}

// No dialog exists, so a character aimed at one is never posted.
int w16_dlg_post_char(uint16_t, uint16_t, uint32_t) {
    return 1;
}

// ---- The window manager (user_wnd): no windows exist. -----------------------
// A test may answer in its place through g_wnd_standin.

const W16WndStandin *g_wnd_standin = nullptr;

int w16_wnd_is_window(uint16_t hwnd) {
    if (g_wnd_standin != nullptr && g_wnd_standin->is_window) return g_wnd_standin->is_window(hwnd);
    return 0;
}

uint16_t w16_wnd_own_dc(uint16_t hwnd) {
    if (g_wnd_standin != nullptr && g_wnd_standin->own_dc) return g_wnd_standin->own_dc(hwnd);
    return 0;
}

int w16_wnd_client_vis(uint16_t hwnd, int32_t *x, int32_t *y, Rgn *out) {
    if (g_wnd_standin != nullptr && g_wnd_standin->client_vis) {
        return g_wnd_standin->client_vis(hwnd, x, y, out);
    }
    return -1;
}

// No top-level window to tell.
void w16_user_palette_changed(uint16_t hwnd) {
    if (g_wnd_standin != nullptr && g_wnd_standin->palette_changed) {
        g_wnd_standin->palette_changed(hwnd);
    }
}

// ---- Guarded queries of windows, menus and the cursor: nothing to read. ----
// A test may answer in their place through g_query_standin.

const W16QueryStandin *g_query_standin = nullptr;

int w16q_menu_state(MenuTrackInfo *out) {
    if (g_query_standin != nullptr && g_query_standin->menu_state)
        return g_query_standin->menu_state(out);
    *out = MenuTrackInfo{};
    return 0;
}

uint16_t w16q_desktop() {
    if (g_query_standin != nullptr && g_query_standin->desktop) return g_query_standin->desktop();
    return 0;
}

uint16_t w16q_wnd_first(uint16_t hwnd) {
    if (g_query_standin != nullptr && g_query_standin->wnd_first)
        return g_query_standin->wnd_first(hwnd);
    return 0;
}

uint16_t w16q_wnd_next(uint16_t hwnd) {
    if (g_query_standin != nullptr && g_query_standin->wnd_next)
        return g_query_standin->wnd_next(hwnd);
    return 0;
}

int w16q_wnd(uint16_t hwnd, WndInfo *out) {
    if (g_query_standin != nullptr && g_query_standin->wnd) return g_query_standin->wnd(hwnd, out);
    *out = WndInfo{};
    return 0;
}

int w16q_menu_bar(uint16_t hwnd, uint16_t *menu, W16Rect *bar, W16Rect *items, int capacity) {
    if (g_query_standin != nullptr && g_query_standin->menu_bar)
        return g_query_standin->menu_bar(hwnd, menu, bar, items, capacity);
    if (menu != nullptr) *menu = 0;
    if (bar != nullptr) *bar = W16Rect{};
    return 0;
}

int w16q_wnd_vis(uint16_t hwnd, Rgn *out) {
    if (g_query_standin != nullptr && g_query_standin->wnd_vis)
        return g_query_standin->wnd_vis(hwnd, out);
    rgn_clear(*out);
    return -1;
}

int w16q_cursor(CursorInfo *out) {
    if (g_query_standin != nullptr && g_query_standin->cursor) return g_query_standin->cursor(out);
    *out = CursorInfo{};
    return 0;
}
