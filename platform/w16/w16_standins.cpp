// Link-time stand-ins: the guarded queries of windows, menus and the cursor
// that the presentation reads (queries find nothing).
#include "platform/w16/menu_queries.h"
#include "platform/w16/queue_calls.h"
#include "platform/w16/user_calls.h"
#include "platform/w16/w16_reset.h"
#include "platform/w16/w16q_standins.h"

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
