// What the GDI modules (palette and screen, device contexts, objects, drawing)
// call in the window manager and the raster fonts. Declared here with the
// signatures those modules give them; until they exist, w16_standins.cpp links
// plain versions of the same names: no windows exist and no font faces exist.
#pragma once

#include <cstdint>

struct Rgn;

// The Win16 LOGFONT, 50 bytes, laid out as in emulated memory.
struct W16LogFont {
    int16_t height = 0;
    int16_t width = 0;
    int16_t escapement = 0;
    int16_t orientation = 0;
    int16_t weight = 0;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strike_out = 0;
    uint8_t char_set = 0;
    uint8_t out_precision = 0;
    uint8_t clip_precision = 0;
    uint8_t quality = 0;
    uint8_t pitch_and_family = 0;
    char face_name[32] = {};
};
static_assert(sizeof(W16LogFont) == 50, "a LOGFONT is 50 bytes");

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

// ---- The raster fonts ----------------------------------------------------------

// 0 when the system font supplied a face, else -1.
int32_t w16_font_system_face();
// The LOGFONT that describes a face (all zero when there are no faces).
void w16_font_logfont(int32_t face, W16LogFont *out);
// The face chosen for a LOGFONT; the system face index when none qualifies.
int32_t w16_font_match(const W16LogFont &logfont);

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
