// Link-time stand-ins for modules of the Windows emulation that do not exist
// yet, called by the clock, DOS and KERNEL services, the message queue, the
// host synchronisation and the GDI: the screen's following of the host
// window (the window layout), the layout refresh, the focus, active window
// and validation count, the window queries and the palette notice (the
// window manager), the font faces (the raster fonts), the host's character
// for a dialog (the dialog manager) and the module resets. Each does the
// least its callers need (the plain behaviour of a system with no window,
// font face or dialog yet); the counting ones count their calls so tests can
// see them. Each goes when its module provides the function.
#include "platform/w16/gdi_calls.h"
#include "platform/w16/menu_queries.h"
#include "platform/w16/kernel_calls.h"
#include "platform/w16/queue_calls.h"
#include "platform/w16/vm_cpu.h"
#include "platform/w16/w16_reset.h"

W16Standins g_standins;

// No windows exist yet, so there is no layout to refresh.
void w16_layout_on_write(uint32_t address, uint16_t count) {
    ++g_standins.layout_calls;
    g_standins.last_layout_address = address;
    g_standins.last_layout_count = count;
}

// The font and USER modules do not exist yet, so their resets have no state
// to clear. Each module replaces its own.
void w16_font_reset() {}
void w16_user_reset() {}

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

// ---- The raster fonts (gdi_font): no faces exist. -----------------------------

int32_t w16_font_system_face() {
    return -1;
}

void w16_font_logfont(int32_t, W16LogFont *out) {
    *out = W16LogFont{};
}

int32_t w16_font_match(const W16LogFont &) {
    return w16_font_system_face();
}

// ---- The menus (user_menu) and the window queries the host's menu bar reads:
// no window and no menu exist. The display form of an item text needs no
// menu and is complete.

uint16_t w16_wnd_desktop() {
    return 0;
}
uint16_t w16_wnd_first_child(uint16_t) {
    return 0;
}
uint16_t w16_wnd_next(uint16_t) {
    return 0;
}
int w16_wnd_visible(uint16_t) {
    return 0;
}
uint32_t w16_wnd_style(uint16_t) {
    return 0;
}
uint16_t w16_GetMenu(uint16_t) {
    return 0;
}
int32_t w16_menu_count(uint16_t) {
    return -1;
}
const char *w16_menu_item_text(uint16_t, uint16_t, uint16_t) {
    return nullptr;
}
int32_t w16_menu_item_flags(uint16_t, uint16_t, uint16_t) {
    return -1;
}
int32_t w16_menu_item_id(uint16_t, uint16_t) {
    return -1;
}
int32_t w16_menu_display(const char *text, char *out, int32_t size, int32_t *mnemonic) {
    int32_t n = 0;
    if (mnemonic) *mnemonic = -1;
    if (!out || size <= 0) return 0;
    for (const char *p = text ? text : ""; *p && *p != '\t' && n < size - 1; ++p) {
        if (*p == '&') {
            if (p[1] == '&') {
                out[n++] = '&';
                ++p;
                continue;
            }
            if (mnemonic && *mnemonic < 0 && p[1] && p[1] != '\t') *mnemonic = n;
            continue;
        }
        out[n++] = *p;
    }
    out[n] = 0;
    return n;
}
