// What the GDI modules (palette and screen, device contexts, objects, drawing)
// call in the window manager. Declared here with the signatures that module
// gives them; until it exists, w16_standins.cpp links plain versions of the
// same names: no windows exist.
#pragma once

#include <cstdint>

struct Rgn;

// ---- The window manager ------------------------------------------------------

// 1 when hwnd names a window that is not being destroyed, else 0.
int w16_wnd_is_window(uint16_t hwnd);
// The window's own device context, 0 when it has none or hwnd names no window.
uint16_t w16_wnd_own_dc(uint16_t hwnd);
// The client origin in screen coordinates and the visible region of the
// client rectangle; 0, or -1 with nothing written when hwnd names no window.
int w16_wnd_client_vis(uint16_t hwnd, int32_t *x, int32_t *y, Rgn *out);
// Sends WM_PALETTECHANGED (wParam = hwnd) to every top-level window.
void w16_user_palette_changed(uint16_t hwnd);

// ---- Test answers for the window stand-ins -----------------------------------

// While the window manager is a stand-in, a test may answer for it: each
// entry that is set replaces the plain "no windows" behaviour. Goes away with
// the stand-ins.
struct W16WndStandin {
    int (*is_window)(uint16_t hwnd) = nullptr;
    uint16_t (*own_dc)(uint16_t hwnd) = nullptr;
    int (*client_vis)(uint16_t hwnd, int32_t *x, int32_t *y, Rgn *out) = nullptr;
    void (*palette_changed)(uint16_t hwnd) = nullptr;
};
extern const W16WndStandin *g_wnd_standin;  // null: no windows
