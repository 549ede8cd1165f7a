/*
 * Draws bitmap-font text on a drawing port, and measures, shortens, wraps and fills in texts
 * beforehand. Metrics and glyph rows come through small lookups that choose between the asset
 * fonts and one installed set, so measuring and drawing use the same font. The drawing variants
 * set the port's mode and colour and end in one clipping and pixel loop, which leaves the last
 * text colour in the port. Shortening, wrapping and token replacement edit the caller's buffer in
 * place, so it must be writable.
 */
#include "present/dos/dos_text_draw.h"

#include <cstring>

#include "present/dos/dos_assets.h"
#include "present/dos/dos_draw.h"

namespace {

constexpr uint8_t kEscape = 0x80;  // a byte from here on sets the text colour
constexpr uint8_t kColourBits = 0x7F;
constexpr char kDot = '.';
constexpr int32_t kGlyphBits = 16;  // columns a glyph row holds
constexpr const char *kTokenNames[kDosTokens] = {"$US", "$THEM", "$BUCKS", "$RPLC1", "$RPLC2"};

// Null selects the asset set's fonts. Only the pointer is kept, so an installed set must stay
// alive until it is replaced or removed.
const DosFontSet *g_alternative = nullptr;

// The font answers of the set in use.
const DosFont *font_of(int32_t n) {
    return g_alternative != nullptr ? pdos_fontset_font(g_alternative, n) : pdos_font(n);
}
uint16_t glyph_row(int32_t n, int32_t character, int32_t row) {
    return g_alternative != nullptr ? pdos_fontset_row(g_alternative, n, character, row)
                                    : pdos_font_row(n, character, row);
}

bool drawable(const DosFont *f, uint8_t c) {
    return c >= 1 && c < kEscape && c >= f->first && c <= f->last;
}

// The origin is added in 16-bit arithmetic, and at scale 2 not at all. Clipping in pdos_draw_text
// works on the coordinates before this step.
int32_t surface_x(const DosPort *port, int32_t x) {
    return port->scale != 2 ? pdos_add16(x, port->x_origin) : x;
}
int32_t surface_y(const DosPort *port, int32_t y) {
    return port->scale != 2 ? pdos_add16(y, port->y_origin) : y;
}

}  // namespace

void pdos_glyph_fonts(const DosFontSet *set) {
    g_alternative = set;
}

int32_t pdos_char_width(int32_t font, int32_t character) {
    return g_alternative != nullptr ? pdos_fontset_advance(g_alternative, font, character)
                                    : pdos_font_advance(font, character);
}

int32_t pdos_line_height(int32_t font) {
    return g_alternative != nullptr ? pdos_fontset_line_height(g_alternative, font)
                                    : pdos_font_line_height(font);
}

// Finds the last character that fits, drops what lies left of column 0, then draws glyph by glyph.
// Early exits leave the port's colour word as it was and return an x less the origin; a drawn text
// returns the x without that subtraction.
int32_t pdos_draw_text(DosPort *port, int32_t x, int32_t y, const char *text) {
    const int32_t o = port->scale != 2 ? port->x_origin : 0;
    const int32_t unmoved = x - o;
    if (text == nullptr || text[0] == 0 || port->font == 0) return unmoved;
    const DosFont *f = font_of(port->font);
    if (f == nullptr || port->right_clip < 0 || x > port->right_clip) return unmoved;
    const auto *s = reinterpret_cast<const uint8_t *>(text);
    const int32_t n = int32_t(std::strlen(text));

    // Fit: the last character drawn and how far it reaches past the clip.
    int32_t room = port->right_clip - x + 1;
    int32_t end = n;  // one past the last character drawn
    int32_t cut = 0;  // the non-positive room left after the last character
    // With a right clip of 319, x 310 and advances of 8, room goes 10, 2, -6: the second character
    // is the last one and cut is -6, so 2 of its columns are drawn, at 318 and 319.
    for (int32_t i = 0; i < n; ++i) {
        if (!drawable(f, s[i])) continue;
        room -= pdos_char_width(port->font, s[i]);
        if (room <= 0) {
            end = i + 1;
            cut = room;
            break;
        }
    }

    uint8_t colour = pdos_word_colour(port->colour);
    // Left clip.
    int32_t i = 0;
    int32_t skip = 0;
    if (x < 0) {
        // Colour bytes in the clipped part still take effect. From x -10 with advances of 8, the
        // first character is dropped, x becomes -2, and the second is drawn from column 0 with a
        // skip of 2.
        for (; i < end; ++i) {
            if (s[i] >= kEscape) {
                colour = s[i] & kColourBits;
                continue;
            }
            const int32_t adv = drawable(f, s[i]) ? pdos_char_width(port->font, s[i]) : 0;
            if (x + adv > 0) break;
            x += adv;
        }
        if (i == end) return -o;
        skip = -x;
        x = 0;
    }

    // Rows.
    const bool opaque_rows = (port->mode & kDosPortOpaque) != 0;
    // The extra rows need only the opaque bit, while filling the background needs the mode to
    // equal kDosPortOpaque exactly.
    const int32_t rows = f->height + (opaque_rows ? f->extra_rows : 0);
    int32_t row0 = 0;
    if (y < 0) {
        if (y + rows <= 0) return unmoved;
        row0 = -y;
    }
    if (y > port->bottom_clip) return unmoved;
    int32_t row_end = rows;
    if (y + row_end - 1 > port->bottom_clip) row_end = port->bottom_clip - y + 1;

    const bool opaque = port->mode == kDosPortOpaque;
    const uint8_t background = pdos_word_colour(port->background);
    const int32_t write_mode = pdos_word_mode(port->colour);
    DirtyRect touched;
    for (; i < end; ++i) {
        const uint8_t c = s[i];
        if (c >= kEscape) {
            colour = c & kColourBits;
            continue;
        }
        if (c < f->first || c > f->last || c == 0) continue;
        const int32_t adv = pdos_char_width(port->font, c);
        // Skip applies to the first glyph drawn and cut to the last; a single glyph can take both.
        int32_t columns = adv - skip + (i == end - 1 ? cut : 0);
        columns = uint8_t(columns);
        int32_t scanned = columns;
        // Transparent text leaves the spacing columns unscanned, but x still moves by the full
        // count.
        if (!opaque && i != end - 1 && f->spacing != 0) scanned -= int8_t(f->spacing);
        for (int32_t r = row0; r < row_end; ++r) {
            // A skip of 16 columns or more leaves none of the glyph's 16 (a
            // hostile font's widths can ask for more than a shift allows).
            const uint32_t bits =
                skip < kGlyphBits ? uint32_t(glyph_row(port->font, c, r)) << skip : 0;
            const int32_t py = surface_y(port, y + r);
            for (int32_t k = 0; k < scanned; ++k) {
                // Column k tests bit 15 - k of the shifted row. Columns past the 16th count as
                // clear, so opaque text fills them with background.
                const bool set = k < 16 && (bits & (0x8000u >> k)) != 0;
                if (opaque)
                    pdos_at_write(port, surface_x(port, x + k), py, set ? colour : background,
                                  kDosWriteCopy, &touched);
                else if (set)
                    pdos_at_write(port, surface_x(port, x + k), py, colour, write_mode, &touched);
            }
        }
        x += columns;
        skip = 0;
    }
    // Only the low byte changes, so a colour byte in the text also colours the next pdos_draw_text
    // call unless the word is set again.
    port->colour = uint16_t((port->colour & 0xFF00) | colour);
    pdos_surf_report(port->surface, touched);
    return x;
}

int32_t pdos_text(DosPort *port, const char *text, int32_t x, int32_t y, uint16_t colour_word) {
    port->colour = colour_word;
    return pdos_draw_text(port, x, y, text);
}

// The port is left opaque whatever its mode was before; the earlier mode is not restored.
int32_t pdos_text_t(DosPort *port, const char *text, int32_t x, int32_t y, uint16_t colour_word) {
    port->mode = 0;
    port->colour = colour_word;
    const int32_t r = pdos_draw_text(port, x, y, text);
    port->mode = kDosPortOpaque;
    return r;
}

int32_t pdos_text_shadow(DosPort *port, const char *text, int32_t x, int32_t y,
                         uint16_t colour_word) {
    port->mode = 0;
    // Colour bytes inside the text override this 0 in the shadow pass too.
    port->colour = 0;
    pdos_draw_text(port, x, y + 1, text);
    return pdos_text_t(port, text, x, y, colour_word);
}

int32_t pdos_text_width(const DosPort *port, const char *text) {
    if (text == nullptr) return 0;
    // The sum wraps at 16 bits and is read as signed: 32768 comes back as -32768.
    uint16_t w = 0;
    for (const auto *s = reinterpret_cast<const uint8_t *>(text); *s != 0; ++s)
        w = uint16_t(w + pdos_char_width(port->font, *s));
    return int16_t(w);
}

void pdos_text_centred(DosPort *port, const char *text, int32_t centre_x, int32_t y,
                       uint16_t colour_word) {
    pdos_text_t(port, text, centre_x - pdos_text_width(port, text) / 2, y, colour_word);
}

// Each pass removes one character and measures again: "ABCDE" becomes "ABC.", "AB.", "A.", "." and
// then empty, which counts as width 0.
int32_t pdos_truncate(const DosPort *port, char *text, int32_t maximum_width) {
    for (int32_t step = 0; step < kDosTruncateSteps; ++step) {
        const int32_t width = pdos_text_width(port, text);
        if (width <= maximum_width) return width;
        const auto n = int32_t(std::strlen(text));
        if (n == 0) break;
        if (n >= 3) {
            // No dot is put right after a space: "AB CD" first becomes "AB C", then "AB.".
            if (text[n - 3] != ' ') text[n - 2] = kDot;
            text[n - 1] = 0;
        } else if (n == 2) {
            text[0] = kDot;
            text[1] = 0;
        } else {
            text[0] = 0;
        }
    }
    return text[0] == 0 ? 0 : pdos_text_width(port, text);
}

void pdos_wrap_prepare(char *text, int32_t capacity, int32_t maximum_characters) {
    int32_t counter = 0;
    int32_t i = 0;
    for (; i < capacity && text[i] != 0; ++i) {
        const char c = text[i];
        // The mark becomes a space and the character after it is overwritten by the break. If the
        // mark ended the text, the terminator moves one place on.
        if (c == kDosWrapMark) {
            text[i] = ' ';
            if (i + 2 < capacity) {
                if (text[i + 1] == 0) text[i + 2] = 0;
                text[i + 1] = kDosLineBreak;
            }
            counter = 0;
            continue;
        }
        if (c == kDosLineBreak) {
            counter = 0;
            continue;
        }
        ++counter;
        // The count includes the space itself, so with a maximum of 10 a space in tenth place
        // stays and one in eleventh place breaks. In a run of spaces only the last can break.
        if (c == ' ' && counter > maximum_characters && text[i + 1] != ' ' && i + 1 < capacity) {
            text[i] = kDosLineBreak;
            counter = 0;
        }
    }
    // Closes an unfinished last line with a break, if the break and the terminator both fit.
    if (counter > 0 && i + 2 <= capacity) {
        text[i] = kDosLineBreak;
        text[i + 1] = 0;
    }
}

int32_t pdos_wrap_draw(DosPort *port, char *text, int32_t maximum_characters, int32_t x, int32_t y,
                       uint16_t colour_word) {
    const int32_t limit = maximum_characters * kDosWrapColumn;
    const int32_t line_height = pdos_line_height(port->font);
    // Ends the line with a temporary zero in the caller's buffer, then puts the character back.
    // Each line starts again in colour_word, so a colour byte does not carry over to the next
    // line.
    auto draw_line = [&](int32_t from, int32_t to) {
        const char kept = text[to];
        text[to] = 0;
        pdos_text_t(port, text + from, x, y, colour_word);
        text[to] = kept;
    };
    int32_t start = 0, brk = -1, width = 0;
    uint32_t steps = 0;
    int32_t i = 0;
    while (text[i] != 0) {
        if (++steps > kDosWrapSteps) {
            pdos_diag_note(kDosDiagLoopCap);
            return y;
        }
        const char c = text[i];
        if (c == kDosLineBreak || c == kDosWrapMark || c == ' ') brk = i;
        bool ends = c == kDosLineBreak || c == kDosWrapMark;
        if (!ends) {
            width += pdos_char_width(port->font, uint8_t(c));
            ends = width > limit;
        }
        if (!ends) {
            ++i;
            continue;
        }
        // A line without a break point ends before the character that overflowed
        // it (after it, when it is the line's first) and nothing is dropped.
        const bool no_break = brk < start;
        // brk is not reset between lines; one before start is stale. At 8 pixels a character and a
        // limit of 32, "ABCDEF" splits into "ABCD" and "EF", while "AB CDE" goes back to the space
        // and splits into "AB" and "CDE".
        const int32_t at = no_break ? (i > start ? i : i + 1) : brk;
        draw_line(start, at);
        y += line_height;
        if (y > kDosWrapBottom) return y;
        if (no_break) {
            start = at;
            i = at;
        } else {
            // A "^" also swallows the character after it, matching pdos_wrap_prepare, unless the
            // text ends there.
            start = at + 1 + (c == kDosWrapMark && text[at + 1] != 0 ? 1 : 0);
            i = at + 1;
        }
        width = 0;
    }
    if (width > 0 && y <= kDosWrapBottom && text[start] != 0) {
        draw_line(start, i);
        y += line_height;
    }
    return y;
}

// Tokens are handled in table order, so a value holding a later token has that token replaced in
// turn. A null value counts as empty.
void pdos_tokens(char *text, int32_t capacity, const char *const values[kDosTokens]) {
    for (int32_t t = 0; t < kDosTokens; ++t) {
        const char *value = values != nullptr && values[t] != nullptr ? values[t] : "";
        const auto token_len = int32_t(std::strlen(kTokenNames[t]));
        const auto value_len = int32_t(std::strlen(value));
        int32_t from = 0;
        for (int32_t k = 0; k < kDosTokenReplacements; ++k) {
            char *hit = std::strstr(text + from, kTokenNames[t]);
            if (hit == nullptr) break;
            const auto len = int32_t(std::strlen(text));
            // A replacement that would not fit with its terminator ends the work on this token;
            // the later tokens are still tried.
            if (len - token_len + value_len + 1 > capacity) break;
            const auto at = int32_t(hit - text);
            // The tail moves with its terminator before the value is copied in, or a longer value
            // would overwrite it.
            std::memmove(hit + value_len, hit + token_len, size_t(len - at - token_len + 1));
            std::memcpy(hit, value, size_t(value_len));
            // Searching goes on behind the inserted value, so a value containing its own token is
            // not expanded again.
            from = at + value_len;
        }
    }
}
