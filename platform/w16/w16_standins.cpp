// Link-time stand-ins for modules of the Windows emulation that do not exist
// yet, called by the clock, DOS and KERNEL services, the message queue, the
// host synchronisation and the GDI: the screen's following of the host
// window (the window layout), the layout refresh, the focus, active window
// and validation count, the window queries and the palette notice (the
// window manager), the host's character for a dialog (the dialog manager)
// and the USER reset. Each does the least its callers need (the plain
// behaviour of a system with no window or dialog yet); the counting ones
// count their calls so tests can see them. Each goes when its module
// provides the function.
#include "platform/w16/gdi_calls.h"
#include "platform/w16/kernel_calls.h"
#include "platform/w16/queue_calls.h"
#include "platform/w16/user_cursor.h"
#include "platform/w16/vm_cpu.h"
#include "platform/w16/w16_reset.h"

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
