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
    auto [f, S] = open_frame<FR_DrawScreenLine>(site);
    S(1);
    call<DrawAxisAlignedLine>(g_pScreenPort.get(), x1, y1, x2, y2, colour);
}

// 10D8:00E0 DrawTextAtPortXY: the text's top left corner at port pixel
// (x, y), in the current game font.
void DrawTextAtPortXY(uint32_t site, uint32_t text, int16_t x, int16_t y, int16_t colour) {
    auto [f, S] = open_frame<FR_DrawTextAtPortXY>(site);
    const uint32_t copy = f.local_block(kLocalText, kTextBytes).addr;
    S(1);
    call<SetForeColor>(plain_text_colour(colour));
    S(2);
    const uint16_t old_font = pascal<API_SelectObject>(graf_dc(), current_font());
    S(3);
    pascal<API_MoveTo>(graf_dc(), x, y);
    S(4);
    call<rt_strcpy>(copy, text);
    S(5);
    call<CtoPstr>(copy);
    S(6);
    call<DrawString>(copy);
    S(7);
    pascal<API_SelectObject>(graf_dc(), old_font);
}

// 10D8:F000 DrawTextAtPen: the text at the device context's current
// position, which moves on, so that successive calls continue one line.
void DrawTextAtPen(uint32_t site, uint32_t text, int16_t colour) {
    auto [f, S] = open_frame<FR_DrawTextAtPen>(site);
    const uint32_t copy = f.local_block(kLocalText, kTextBytes).addr;
    S(1);
    const uint16_t old_font = pascal<API_SelectObject>(graf_dc(), current_font());
    S(2);
    call<SetForeColor>(plain_text_colour(colour));
    S(3);
    call<rt_strcpy>(copy, text);
    S(4);
    call<CtoPstr>(copy);
    S(5);
    call<DrawString>(copy);
    S(6);
    pascal<API_SelectObject>(graf_dc(), old_font);
}

// 10D8:01B0 DrawScreenText
void DrawScreenText(uint32_t site, uint32_t text, int16_t /*x*/, int16_t /*y*/, int16_t colour) {
    auto [f, S] = open_frame<FR_DrawScreenText>(site);
    const Mem<int16_t> x = f.arg_ref<int16_t>(kArgTextX);
    const Mem<int16_t> y = f.arg_ref<int16_t>(kArgTextY);
    S(1);
    const int16_t kind = call<MapLogicalPointToPort>(x.addr, y.addr);
    S(2);
    if (kind == kSurfaceNone) return;
    S(3);
    call<SetZanFont>(screen_font());
    S(4);
    call<DrawTextAtPortXY>(text, x.get(), y.get(), colour);
}

// 10D8:01FA DrawShadowedScreenText: the shadow in EGA colour 0.
void DrawShadowedScreenText(uint32_t site, uint32_t text, int16_t x, int16_t y, int16_t colour) {
    auto [f, S] = open_frame<FR_DrawShadowedScreenText>(site);
    S(1);
    call<DrawScreenTextWithShadow>(text, x, y, colour, 0);
}

// 10D8:02DF DrawScreenTextWithShadow: the shadow one pixel down (and one
// right for large fonts) under the text; in monochrome mode the text alone.
void DrawScreenTextWithShadow(uint32_t site, uint32_t text, int16_t /*x*/, int16_t /*y*/,
                              int16_t colour, int16_t shadowColour) {
    auto [f, S] = open_frame<FR_DrawScreenTextWithShadow>(site);
    const Mem<int16_t> x = f.arg_ref<int16_t>(kArgTextX);
    const Mem<int16_t> y = f.arg_ref<int16_t>(kArgTextY);
    const uint32_t copy = f.local_block(kLocalText, kTextBytes).addr;
    const MemBlock metrics = f.local_block(kLocalMetrics, kMetricsBytes);

    S(1);
    const int16_t kind = call<MapLogicalPointToPort>(x.addr, y.addr);
    S(2);
    if (kind == kSurfaceNone) return;
    S(3);
    call<SetZanFont>(screen_font());
    S(4);
    const uint16_t old_font = pascal<API_SelectObject>(graf_dc(), current_font());
    S(5);
    pascal<API_GetTextMetrics>(graf_dc(), metrics.addr);
    S(6);
    call<rt_strcpy>(copy, text);
    S(7);
    const int16_t length = i16(call<rt_strlen>(copy));
    S(8);
    pascal<API_SetBkMode>(graf_dc(), kBkModeTransparent);
    S(9);
    if (g_monochromeMode == 0) {
        S(10);
        call<SetForeColor>(ega_colour_index(shadowColour));
        S(11);
        const int16_t right = metrics.field<int16_t>(kMetricsAscent) >= kLargeFontAscent ? 1 : 0;
        pascal<API_TextOut>(graf_dc(), i16(x + right), i16(y + 1), copy, length);
    }
    S(12);
    call<SetForeColor>(ega_colour_index(colour));
    S(13);
    pascal<API_TextOut>(graf_dc(), x.get(), y.get(), copy, length);
    S(14);
    pascal<API_SetBkMode>(graf_dc(), kBkModeTransparent);
    S(15);
    pascal<API_SelectObject>(graf_dc(), old_font);
}

// 10D8:0528 DrawCenteredScreenText: centred on logical x, measured in the
// screen port's font.
void DrawCenteredScreenText(uint32_t site, uint32_t text, int16_t /*x*/, int16_t y,
                            int16_t colour) {
    auto [f, S] = open_frame<FR_DrawCenteredScreenText>(site);
    const Mem<int16_t> x = f.arg_ref<int16_t>(kArgTextX);
    S(1);
    call<SetZanFont>(screen_font());
    S(2);
    const uint16_t old_font = pascal<API_SelectObject>(graf_dc(), current_font());
    S(3);
    x = i16(x - div16(call<GetScreenTextWidth>(text), 2));
    S(4);
    call<DrawScreenText>(text, x.get(), y, colour);
    S(5);
    pascal<API_SelectObject>(graf_dc(), old_font);
}

// 10D8:046E DrawCenteredShadowedScreenText: the shadow in EGA colour 0.
void DrawCenteredShadowedScreenText(uint32_t site, uint32_t text, int16_t x, int16_t y,
                                    int16_t colour) {
    auto [f, S] = open_frame<FR_DrawCenteredShadowedScreenText>(site);
    S(1);
    call<DrawCenteredScreenTextWithShadow>(text, x, y, colour, 0);
}

// 10D8:0495 DrawCenteredScreenTextWithShadow
void DrawCenteredScreenTextWithShadow(uint32_t site, uint32_t text, int16_t /*x*/, int16_t y,
                                      int16_t colour, int16_t shadowColour) {
    auto [f, S] = open_frame<FR_DrawCenteredScreenTextWithShadow>(site);
    const Mem<int16_t> x = f.arg_ref<int16_t>(kArgTextX);
    S(1);
    call<SetZanFont>(screen_font());
    S(2);
    const uint16_t old_font = pascal<API_SelectObject>(graf_dc(), current_font());
    S(3);
    x = i16(x - div16(call<GetScreenTextWidth>(text), 2));
    S(4);
    call<DrawScreenTextWithShadow>(text, x.get(), y, colour, shadowColour);
    S(5);
    pascal<API_SelectObject>(graf_dc(), old_font);
}

// 10D8:05B8 GetScreenTextWidth: the width in the current port's font, port
// pixels x 10 / 16 back to logical units.
int16_t GetScreenTextWidth(uint32_t site, uint32_t text) {
    auto [f, S] = open_frame<FR_GetScreenTextWidth>(site);
    const uint32_t copy = f.local_block(kLocalText, kTextBytes).addr;
    S(1);
    call<rt_strcpy>(copy, text);
    S(2);
    call<CtoPstr>(copy);
    S(3);
    const int16_t pixels = call<StringWidth>(copy);
    S(4);
    return ax(div16(i16(pixels * 10), 16));
}
