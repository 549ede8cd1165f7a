// Link-time stand-ins for modules of the Windows emulation that do not exist
// yet: the dialog manager, message boxes, icons and sounds, and the guarded
// queries of windows, menus and the cursor that the presentation reads. Each
// does the least its callers need (the plain behaviour of a system with no
// dialog state:
// built-in procedures answer as the default window procedure, resets have
// nothing to clear, queries find nothing). Each goes when its module
// provides the function; the comment before it names that module.
#include "platform/w16/menu_queries.h"
#include "platform/w16/queue_calls.h"
#include "platform/w16/user_calls.h"
#include "platform/w16/w16_reset.h"
#include "platform/w16/w16q_standins.h"

// ---- Icons, sounds, help and system metrics (user_misc) ------------------------------

void w16_user_misc_reset() {}

int w16_icon_decode(uint16_t, uint32_t *, uint8_t *, int32_t *width, int32_t *height) {
    *width = *height = 0;
    return 0;
}

void w16_MessageBeep(uint16_t) {}

// ---- Dialog manager (user_dlg) ---------------------------------------------------------

// No dialog exists, so a character aimed at one is never posted.
int w16_dlg_post_char(uint16_t, uint16_t, uint32_t) {
    return 1;
}

int32_t w16_dialog_proc(uint16_t hwnd, uint16_t message, uint16_t wparam, int32_t lparam) {
    return w16_DefWindowProc(hwnd, message, wparam, lparam);
}

void w16_dlg_reset() {}
void w16_dlg_window_gone(uint16_t) {}

uint16_t w16_dlg_saved_focus(uint16_t) {
    return 0;
}

uint16_t w16_dlg_focus_successor(uint16_t) {
    return 0;
}

// ---- Message boxes (user_msgbox) -----------------------------------------------------------

int32_t w16_msgbox_proc(uint16_t hwnd, uint16_t message, uint16_t wparam, int32_t lparam) {
    return w16_DefWindowProc(hwnd, message, wparam, lparam);
}

void w16_msgbox_reset() {}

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

// ---- The desktop query the host's menu bar reads (the window manager's).

uint16_t w16_wnd_desktop() {
    return w16_GetDesktopWindow();
}
