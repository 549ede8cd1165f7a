// Text output: TextOut and DrawText, and the glyph drawing beneath them that
// the built-in controls, captions and the presentation's guarded drawing use.
//
// Glyphs come from the raster faces of gdi_font and are drawn into a
// DrawTarget in the text value, with the background value behind them in
// OPAQUE mode. The glyph bits are the FNT format's: columns 8 pixels wide,
// for column group g the pixel-height bytes of the rows from top to bottom,
// so pixel (x, y) is bit 7 - (x mod 8) of byte (x / 8) x height + y of the
// character's bits; a byte beyond the resource counts as clear. DrawText
// breaks lines only at carriage returns and line feeds, aligns them, handles
// "&" mnemonics and can measure instead of drawing. Nothing is kept between
// calls.
#pragma once

#include <cstdint>

#include "platform/w16/user/user_rect.h"

struct DrawTarget;

// Text alignment flags (SetTextAlign) that TextOut honours.
inline constexpr uint16_t kTaUpdateCp = 0x01;
inline constexpr uint16_t kTaRight = 0x02;
inline constexpr uint16_t kTaCenter = 0x06;
inline constexpr uint16_t kTaBottom = 0x08;
inline constexpr uint16_t kTaBaseline = 0x18;

// DrawText format bits that have an effect (all others, DT_WORDBREAK and
// DT_EXPANDTABS among them, have none).
inline constexpr uint16_t kDtCenter = 0x0001;
inline constexpr uint16_t kDtRight = 0x0002;
inline constexpr uint16_t kDtVCenter = 0x0004;
inline constexpr uint16_t kDtBottom = 0x0008;
inline constexpr uint16_t kDtSingleLine = 0x0020;
inline constexpr uint16_t kDtNoClip = 0x0100;
inline constexpr uint16_t kDtCalcRect = 0x0400;
inline constexpr uint16_t kDtNoPrefix = 0x0800;

// The most characters one call draws or measures.
inline constexpr int32_t kTextMaxChars = 512;

// Draws the characters left to right from (x, y) in DC coordinates, the top
// of the cells at y, limited to the target, its clip region and the limit
// rectangle when one is given (target coordinates, right and bottom
// exclusive). Each cell of nonzero size is added to the bounds (target
// coordinates, grown while *bounds_valid is set, started when it is not)
// whether or not a pixel was written. Gives the total advance.
int32_t draw_run(const DrawTarget *target, int32_t face, int32_t x, int32_t y, const char *text,
                 int32_t length, int opaque, uint8_t text_value, uint8_t bk_value,
                 const W16Rect *limit, W16Rect *bounds, int *bounds_valid);
// draw_run without a limit; the bounds are zeroed when no cell was covered.
int32_t w16_font_text(const DrawTarget *target, int32_t face, int32_t x, int32_t y,
                      const char *text, int32_t length, int opaque, uint8_t text_value,
                      uint8_t bk_value, W16Rect *bounds);
// The core of TextOut: measures, applies the alignment (TA_ flags), draws and
// gives the width; the aligned position comes back through out_x, out_y.
int32_t w16_text_draw(const DrawTarget *target, int32_t face, int32_t x, int32_t y,
                      uint16_t alignment, const char *text, int32_t length, int opaque,
                      uint8_t text_value, uint8_t bk_value, int32_t *out_x, int32_t *out_y,
                      W16Rect *bounds, int *bounds_valid);
// The layout and drawing of DrawText in the rectangle (DC coordinates); with
// DT_CALCRECT it only measures (the target is then not used). Gives the
// number of lines and the widest line's width.
int32_t w16_text_box(const DrawTarget *target, int32_t face, const char *text, int32_t length,
                     const W16Rect &rect, uint16_t format, int opaque, uint8_t text_value,
                     uint8_t bk_value, int32_t *widest, W16Rect *bounds, int *bounds_valid);

// Windows functions.
int16_t w16_TextOut(uint16_t hdc, int16_t x, int16_t y, uint32_t text, int16_t count);
int16_t w16_DrawText(uint16_t hdc, uint32_t text, int16_t count, uint32_t rect, uint16_t format);
