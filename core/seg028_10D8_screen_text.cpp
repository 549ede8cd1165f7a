// Text and lines on the logical 320 x 200 screen of the report and score
// screens: plain, shadowed and centred texts at logical points in the screen
// port's font and an EGA colour number, texts at port pixels or at the pen,
// and a text's width in logical units.
#include "core/draw_port.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "core/logical_screen.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

namespace {

// The local copy of a text (at most 255 characters and the terminator) and,
// below it, the text metrics of the shadowed text.
constexpr int16_t kLocalText = -258;
constexpr uint16_t kTextBytes = 256;
constexpr int16_t kLocalMetrics = -290;
constexpr uint16_t kMetricsBytes = 32;  // TEXTMETRIC, 31 bytes
constexpr int32_t kMetricsAscent = 2;   // tmAscent

// Fonts whose ascent reaches this cast their shadow one pixel right as well.
constexpr int16_t kLargeFontAscent = 18;

// Argument offsets of the point that MapLogicalPointToPort rewrites, after the
// far text pointer.
constexpr uint16_t kArgTextX = 4;
constexpr uint16_t kArgTextY = 6;

int16_t screen_font() {
    return Mem<int16_t>{fp_add(g_pScreenPort.get(), kScreenPortFont)};
}

// The colour of the plain texts: the monochrome drawing colour in monochrome
// mode, else the EGA colour's index.
uint8_t plain_text_colour(int16_t colour) {
    return g_monochromeMode != 0 ? g_monoDrawColor.get() : ega_colour_index(colour);
}

uint16_t current_font() {
    return g_zanFonts[g_currentFontIndex];
}

}  // namespace

// 10D8:0000 DrawScreenLine
void DrawScreenLine(uint32_t site, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
    FrameGuard f(FR_DrawScreenLine, site);
    stmt(st(FR_DrawScreenLine, 1));
    call_c(after(st(FR_DrawScreenLine, 1), FR_DrawAxisAlignedLine), DrawAxisAlignedLine,
           g_pScreenPort.get(), x1, y1, x2, y2, colour);
}

// 10D8:00E0 DrawTextAtPortXY: the text's top left corner at port pixel
// (x, y), in the current game font.
void DrawTextAtPortXY(uint32_t site, uint32_t text, int16_t x, int16_t y, int16_t colour) {
    FrameGuard f(FR_DrawTextAtPortXY, site);
    const uint32_t copy = f.local_block(kLocalText, kTextBytes).addr;
    stmt(st(FR_DrawTextAtPortXY, 1));
    call_c(after(st(FR_DrawTextAtPortXY, 1), FR_SetForeColor), SetForeColor,
           plain_text_colour(colour));
    stmt(st(FR_DrawTextAtPortXY, 2));
    const uint16_t old_font =
        call_pascal(after(st(FR_DrawTextAtPortXY, 2)), API_SelectObject, graf_dc(), current_font());
    stmt(st(FR_DrawTextAtPortXY, 3));
    call_pascal(after(st(FR_DrawTextAtPortXY, 3)), API_MoveTo, graf_dc(), x, y);
    stmt(st(FR_DrawTextAtPortXY, 4));
    call_c(after(st(FR_DrawTextAtPortXY, 4), FR_rt_strcpy), rt_strcpy, copy, text);
    stmt(st(FR_DrawTextAtPortXY, 5));
    call_c(after(st(FR_DrawTextAtPortXY, 5), FR_CtoPstr), CtoPstr, copy);
    stmt(st(FR_DrawTextAtPortXY, 6));
    call_c(after(st(FR_DrawTextAtPortXY, 6), FR_DrawString), DrawString, copy);
    stmt(st(FR_DrawTextAtPortXY, 7));
    call_pascal(after(st(FR_DrawTextAtPortXY, 7)), API_SelectObject, graf_dc(), old_font);
}

// 10D8:F000 DrawTextAtPen: the text at the device context's current
// position, which moves on, so that successive calls continue one line.
void DrawTextAtPen(uint32_t site, uint32_t text, int16_t colour) {
    FrameGuard f(FR_DrawTextAtPen, site);
    const uint32_t copy = f.local_block(kLocalText, kTextBytes).addr;
    stmt(st(FR_DrawTextAtPen, 1));
    const uint16_t old_font =
        call_pascal(after(st(FR_DrawTextAtPen, 1)), API_SelectObject, graf_dc(), current_font());
    stmt(st(FR_DrawTextAtPen, 2));
    call_c(after(st(FR_DrawTextAtPen, 2), FR_SetForeColor), SetForeColor,
           plain_text_colour(colour));
    stmt(st(FR_DrawTextAtPen, 3));
    call_c(after(st(FR_DrawTextAtPen, 3), FR_rt_strcpy), rt_strcpy, copy, text);
    stmt(st(FR_DrawTextAtPen, 4));
    call_c(after(st(FR_DrawTextAtPen, 4), FR_CtoPstr), CtoPstr, copy);
    stmt(st(FR_DrawTextAtPen, 5));
    call_c(after(st(FR_DrawTextAtPen, 5), FR_DrawString), DrawString, copy);
    stmt(st(FR_DrawTextAtPen, 6));
    call_pascal(after(st(FR_DrawTextAtPen, 6)), API_SelectObject, graf_dc(), old_font);
}

// 10D8:01B0 DrawScreenText
void DrawScreenText(uint32_t site, uint32_t text, int16_t /*x*/, int16_t /*y*/, int16_t colour) {
    FrameGuard f(FR_DrawScreenText, site);
    const Mem<int16_t> x = f.arg_ref<int16_t>(kArgTextX);
    const Mem<int16_t> y = f.arg_ref<int16_t>(kArgTextY);
    stmt(st(FR_DrawScreenText, 1));
    const int16_t kind = call_c(after(st(FR_DrawScreenText, 1), FR_MapLogicalPointToPort),
                                MapLogicalPointToPort, x.addr, y.addr);
    stmt(st(FR_DrawScreenText, 2));
    if (kind == kSurfaceNone) return;
    stmt(st(FR_DrawScreenText, 3));
    call_c(after(st(FR_DrawScreenText, 3), FR_SetZanFont), SetZanFont, screen_font());
    stmt(st(FR_DrawScreenText, 4));
    call_c(after(st(FR_DrawScreenText, 4), FR_DrawTextAtPortXY), DrawTextAtPortXY, text, x.get(),
           y.get(), colour);
}

// 10D8:01FA DrawShadowedScreenText: the shadow in EGA colour 0.
void DrawShadowedScreenText(uint32_t site, uint32_t text, int16_t x, int16_t y, int16_t colour) {
    FrameGuard f(FR_DrawShadowedScreenText, site);
    stmt(st(FR_DrawShadowedScreenText, 1));
    call_c(after(st(FR_DrawShadowedScreenText, 1), FR_DrawScreenTextWithShadow),
           DrawScreenTextWithShadow, text, x, y, colour, 0);
}

// 10D8:02DF DrawScreenTextWithShadow: the shadow one pixel down (and one
// right for large fonts) under the text; in monochrome mode the text alone.
void DrawScreenTextWithShadow(uint32_t site, uint32_t text, int16_t /*x*/, int16_t /*y*/,
                              int16_t colour, int16_t shadowColour) {
    FrameGuard f(FR_DrawScreenTextWithShadow, site);
    const Mem<int16_t> x = f.arg_ref<int16_t>(kArgTextX);
    const Mem<int16_t> y = f.arg_ref<int16_t>(kArgTextY);
    const uint32_t copy = f.local_block(kLocalText, kTextBytes).addr;
    const MemBlock metrics = f.local_block(kLocalMetrics, kMetricsBytes);

    stmt(st(FR_DrawScreenTextWithShadow, 1));
    const int16_t kind = call_c(after(st(FR_DrawScreenTextWithShadow, 1), FR_MapLogicalPointToPort),
                                MapLogicalPointToPort, x.addr, y.addr);
    stmt(st(FR_DrawScreenTextWithShadow, 2));
    if (kind == kSurfaceNone) return;
    stmt(st(FR_DrawScreenTextWithShadow, 3));
    call_c(after(st(FR_DrawScreenTextWithShadow, 3), FR_SetZanFont), SetZanFont, screen_font());
    stmt(st(FR_DrawScreenTextWithShadow, 4));
    const uint16_t old_font = call_pascal(after(st(FR_DrawScreenTextWithShadow, 4)),
                                          API_SelectObject, graf_dc(), current_font());
    stmt(st(FR_DrawScreenTextWithShadow, 5));
    call_pascal(after(st(FR_DrawScreenTextWithShadow, 5)), API_GetTextMetrics, graf_dc(),
                metrics.addr);
    stmt(st(FR_DrawScreenTextWithShadow, 6));
    call_c(after(st(FR_DrawScreenTextWithShadow, 6), FR_rt_strcpy), rt_strcpy, copy, text);
    stmt(st(FR_DrawScreenTextWithShadow, 7));
    const int16_t length =
        i16(call_c(after(st(FR_DrawScreenTextWithShadow, 7), FR_rt_strlen), rt_strlen, copy));
    stmt(st(FR_DrawScreenTextWithShadow, 8));
    call_pascal(after(st(FR_DrawScreenTextWithShadow, 8)), API_SetBkMode, graf_dc(),
                kBkModeTransparent);
    stmt(st(FR_DrawScreenTextWithShadow, 9));
    if (g_monochromeMode == 0) {
        stmt(st(FR_DrawScreenTextWithShadow, 10));
        call_c(after(st(FR_DrawScreenTextWithShadow, 10), FR_SetForeColor), SetForeColor,
               ega_colour_index(shadowColour));
        stmt(st(FR_DrawScreenTextWithShadow, 11));
        const int16_t right = metrics.field<int16_t>(kMetricsAscent) >= kLargeFontAscent ? 1 : 0;
        call_pascal(after(st(FR_DrawScreenTextWithShadow, 11)), API_TextOut, graf_dc(),
                    i16(x + right), i16(y + 1), copy, length);
    }
    stmt(st(FR_DrawScreenTextWithShadow, 12));
    call_c(after(st(FR_DrawScreenTextWithShadow, 12), FR_SetForeColor), SetForeColor,
           ega_colour_index(colour));
    stmt(st(FR_DrawScreenTextWithShadow, 13));
    call_pascal(after(st(FR_DrawScreenTextWithShadow, 13)), API_TextOut, graf_dc(), x.get(),
                y.get(), copy, length);
    stmt(st(FR_DrawScreenTextWithShadow, 14));
    call_pascal(after(st(FR_DrawScreenTextWithShadow, 14)), API_SetBkMode, graf_dc(),
                kBkModeTransparent);
    stmt(st(FR_DrawScreenTextWithShadow, 15));
    call_pascal(after(st(FR_DrawScreenTextWithShadow, 15)), API_SelectObject, graf_dc(), old_font);
}

// 10D8:0528 DrawCenteredScreenText: centred on logical x, measured in the
// screen port's font.
void DrawCenteredScreenText(uint32_t site, uint32_t text, int16_t /*x*/, int16_t y,
                            int16_t colour) {
    FrameGuard f(FR_DrawCenteredScreenText, site);
    const Mem<int16_t> x = f.arg_ref<int16_t>(kArgTextX);
    stmt(st(FR_DrawCenteredScreenText, 1));
    call_c(after(st(FR_DrawCenteredScreenText, 1), FR_SetZanFont), SetZanFont, screen_font());
    stmt(st(FR_DrawCenteredScreenText, 2));
    const uint16_t old_font = call_pascal(after(st(FR_DrawCenteredScreenText, 2)), API_SelectObject,
                                          graf_dc(), current_font());
    stmt(st(FR_DrawCenteredScreenText, 3));
    x = i16(x - div16(call_c(after(st(FR_DrawCenteredScreenText, 3), FR_GetScreenTextWidth),
                             GetScreenTextWidth, text),
                      2));
    stmt(st(FR_DrawCenteredScreenText, 4));
    call_c(after(st(FR_DrawCenteredScreenText, 4), FR_DrawScreenText), DrawScreenText, text,
           x.get(), y, colour);
    stmt(st(FR_DrawCenteredScreenText, 5));
    call_pascal(after(st(FR_DrawCenteredScreenText, 5)), API_SelectObject, graf_dc(), old_font);
}

// 10D8:046E DrawCenteredShadowedScreenText: the shadow in EGA colour 0.
void DrawCenteredShadowedScreenText(uint32_t site, uint32_t text, int16_t x, int16_t y,
                                    int16_t colour) {
    FrameGuard f(FR_DrawCenteredShadowedScreenText, site);
    stmt(st(FR_DrawCenteredShadowedScreenText, 1));
    call_c(after(st(FR_DrawCenteredShadowedScreenText, 1), FR_DrawCenteredScreenTextWithShadow),
           DrawCenteredScreenTextWithShadow, text, x, y, colour, 0);
}

// 10D8:0495 DrawCenteredScreenTextWithShadow
void DrawCenteredScreenTextWithShadow(uint32_t site, uint32_t text, int16_t /*x*/, int16_t y,
                                      int16_t colour, int16_t shadowColour) {
    FrameGuard f(FR_DrawCenteredScreenTextWithShadow, site);
    const Mem<int16_t> x = f.arg_ref<int16_t>(kArgTextX);
    stmt(st(FR_DrawCenteredScreenTextWithShadow, 1));
    call_c(after(st(FR_DrawCenteredScreenTextWithShadow, 1), FR_SetZanFont), SetZanFont,
           screen_font());
    stmt(st(FR_DrawCenteredScreenTextWithShadow, 2));
    const uint16_t old_font = call_pascal(after(st(FR_DrawCenteredScreenTextWithShadow, 2)),
                                          API_SelectObject, graf_dc(), current_font());
    stmt(st(FR_DrawCenteredScreenTextWithShadow, 3));
    x = i16(x -
            div16(call_c(after(st(FR_DrawCenteredScreenTextWithShadow, 3), FR_GetScreenTextWidth),
                         GetScreenTextWidth, text),
                  2));
    stmt(st(FR_DrawCenteredScreenTextWithShadow, 4));
    call_c(after(st(FR_DrawCenteredScreenTextWithShadow, 4), FR_DrawScreenTextWithShadow),
           DrawScreenTextWithShadow, text, x.get(), y, colour, shadowColour);
    stmt(st(FR_DrawCenteredScreenTextWithShadow, 5));
    call_pascal(after(st(FR_DrawCenteredScreenTextWithShadow, 5)), API_SelectObject, graf_dc(),
                old_font);
}

// 10D8:05B8 GetScreenTextWidth: the width in the current port's font, port
// pixels x 10 / 16 back to logical units.
int16_t GetScreenTextWidth(uint32_t site, uint32_t text) {
    FrameGuard f(FR_GetScreenTextWidth, site);
    const uint32_t copy = f.local_block(kLocalText, kTextBytes).addr;
    stmt(st(FR_GetScreenTextWidth, 1));
    call_c(after(st(FR_GetScreenTextWidth, 1), FR_rt_strcpy), rt_strcpy, copy, text);
    stmt(st(FR_GetScreenTextWidth, 2));
    call_c(after(st(FR_GetScreenTextWidth, 2), FR_CtoPstr), CtoPstr, copy);
    stmt(st(FR_GetScreenTextWidth, 3));
    const int16_t pixels =
        call_c(after(st(FR_GetScreenTextWidth, 3), FR_StringWidth), StringWidth, copy);
    stmt(st(FR_GetScreenTextWidth, 4));
    return ax(div16(i16(pixels * 10), 16));
}
