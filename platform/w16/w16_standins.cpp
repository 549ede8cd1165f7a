// Link-time stand-ins for parts of the Windows emulation that do not exist
// yet: the host synchronisation and the layout refresh, which the clock, DOS
// and KERNEL services call; the window manager and the raster fonts, which
// the GDI modules call. Each does the least its callers need (no windows, no
// font faces) and says which module will own it. This file goes away when
// those modules (host_sync, user_wnd, the window layout, gdi_font) provide
// these functions.
#include "platform/w16/gdi_calls.h"
#include "platform/w16/kernel_calls.h"
#include "platform/w16/vm_cpu.h"
#include "platform/w16/w16_reset.h"

W16Standins g_standins;

// The host synchronisation of a clock query (wait mode 2) classifies the
// query as waiting when fewer than 17 statements ran since the previous one.
// No host clock is reconciled and nothing sleeps or takes input here.
void w16_host_sync(int flags) {
    ++g_standins.host_sync_calls;
    g_standins.last_sync_flags = flags;
    if ((flags & 15) == 2) {
        g_standins.last_query_waiting = vm_steps - g_standins.query_steps < 17;
        g_standins.query_steps = vm_steps;
    }
}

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
