// What the GDI modules (palette and screen, device contexts, objects, drawing)
// call in the window manager (user_wnd.h) and the raster fonts. The fonts are
// declared here with the signatures that module gives them; until it exists,
// w16_standins.cpp links plain versions of the same names: no font faces exist.
#pragma once

#include <cstdint>

#include "platform/w16/user_wnd.h"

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

// ---- The raster fonts ----------------------------------------------------------

// 0 when the system font supplied a face, else -1.
int32_t w16_font_system_face();
// The LOGFONT that describes a face (all zero when there are no faces).
void w16_font_logfont(int32_t face, W16LogFont *out);
// The face chosen for a LOGFONT; the system face index when none qualifies.
int32_t w16_font_match(const W16LogFont &logfont);
