// The DOS edition's bitmap fonts (FONTS.ZN) and the folding of the Windows
// game's Windows-1252 texts into the DOS character repertoire (7-bit ASCII).
#pragma once

#include <cstdint>

#include "present/dos/dos_diag.h"

inline constexpr int32_t kDosFontsMax = 64;
inline constexpr uint32_t kDosFontHeader = 8;  // bytes just before a font's glyph data

// One parsed font.
struct DosFont {
    uint8_t first = 0;
    uint8_t last = 0;
    uint8_t bytes_per_row = 0;  // 1 or 2
    uint8_t fixed_advance = 0;  // 0: proportional
    uint8_t height = 0;
    uint8_t spacing = 0;  // added to every advance
    uint8_t extra_rows = 0;
    uint8_t unused = 0;
    uint16_t glyphs = 0;
    uint32_t data = 0;                // offset of the glyph rows in the file
    uint32_t stride = 0;              // bytes of one glyph row across the whole font
    const uint8_t *widths = nullptr;  // first..last, proportional fonts only
};

// A parsed font file; font n (1..count) is fonts[n - 1].
struct DosFontSet {
    const uint8_t *file = nullptr;
    uint32_t length = 0;
    int32_t count = 0;
    DosFont fonts[kDosFontsMax];
};

DosDecodeStatus pdos_font_parse(const uint8_t *file, uint32_t length, DosFontSet *out);
const DosFont *pdos_fontset_font(const DosFontSet *set, int32_t n);
// Row `row` of the character's glyph, most significant bit leftmost.
uint16_t pdos_fontset_row(const DosFontSet *set, int32_t n, int32_t character, int32_t row);
int32_t pdos_fontset_advance(const DosFontSet *set, int32_t n, int32_t character);
int32_t pdos_fontset_line_height(const DosFontSet *set, int32_t n);

// The DOS text of one Windows-1252 byte (a static text).
const char *pdos_fold_byte(uint8_t byte);
// Folds `length` bytes into `out` (capacity bytes with the terminating zero);
// the output length. The first folded text that does not fit ends it.
int32_t pdos_fold(const uint8_t *text, int32_t length, char *out, int32_t capacity);
