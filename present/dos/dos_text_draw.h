// DOS text on a drawing port: plain, transparent, shadowed and centred text in
// the DOS fonts, exactly as the DOS routines place, clip and colour it; width
// measurement, truncation with a dot, word wrapping and the substitution of
// the DOS texts' tokens. The fonts are the asset set's font file, unless an
// alternative font set is installed.
#pragma once

#include <cstdint>

#include "present/dos/dos_font.h"
#include "present/dos/dos_surface.h"

inline constexpr char kDosLineBreak = '\n';
inline constexpr char kDosWrapMark = '^';       // a forced line break in a DOS text
inline constexpr int32_t kDosWrapBottom = 192;  // wrapped text stops below this row
inline constexpr int32_t kDosWrapColumn = 8;    // pixels per character of a wrap limit
inline constexpr uint32_t kDosWrapSteps = 1048576;
inline constexpr int32_t kDosTruncateSteps = 65536;
inline constexpr int32_t kDosTokenReplacements = 256;
inline constexpr int32_t kDosTokens = 5;  // $US, $THEM, $BUCKS, $RPLC1, $RPLC2

// Installs (or, with none, removes) the font set all text operations use.
void pdos_glyph_fonts(const DosFontSet *set);
int32_t pdos_char_width(int32_t font, int32_t character);
int32_t pdos_line_height(int32_t font);

// Draws in the port's font, mode, colour and background; the x after the text.
int32_t pdos_draw_text(DosPort *port, int32_t x, int32_t y, const char *text);
int32_t pdos_text(DosPort *port, const char *text, int32_t x, int32_t y, uint16_t colour_word);
int32_t pdos_text_t(DosPort *port, const char *text, int32_t x, int32_t y, uint16_t colour_word);
int32_t pdos_text_shadow(DosPort *port, const char *text, int32_t x, int32_t y,
                         uint16_t colour_word);
int32_t pdos_text_width(const DosPort *port, const char *text);
void pdos_text_centred(DosPort *port, const char *text, int32_t centre_x, int32_t y,
                       uint16_t colour_word);
// Shortens the text in place, ending it with a dot, until it fits: its width.
int32_t pdos_truncate(const DosPort *port, char *text, int32_t maximum_width);
// Turns "^" marks and spaces past `maximum_characters` into line breaks, in place.
void pdos_wrap_prepare(char *text, int32_t capacity, int32_t maximum_characters);
// Draws the text in lines of at most maximum_characters x 8 pixels: the y below the last.
int32_t pdos_wrap_draw(DosPort *port, char *text, int32_t maximum_characters, int32_t x, int32_t y,
                       uint16_t colour_word);
// Replaces $US, $THEM, $BUCKS, $RPLC1 and $RPLC2 by the values (none: empty).
void pdos_tokens(char *text, int32_t capacity, const char *const values[kDosTokens]);
