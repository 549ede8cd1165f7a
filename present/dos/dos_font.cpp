/*
 * Reads a font file into descriptors, answers queries about glyph rows, advances and line heights,
 * and folds single bytes or whole texts into ASCII. The glyph and width data are not copied: the
 * descriptors point into the file's bytes, so the caller must keep these alive as long as the set
 * is used. A query for an unknown font number or a character outside the font gives null or 0.
 * Folding needs no font set.
 */
#include "present/dos/dos_font.h"

#include <cstring>

#include "res/load_le.h"

namespace {

constexpr uint32_t kMinFontOffset = 8;  // room for the header before the glyph data
constexpr int32_t kAsciiLast = 127;

// The header's bytes, in order.
enum HeaderByte : uint32_t {
    kFirst = 0,
    kLast,
    kBytesPerRow,
    kFixed,
    kHeight,
    kSpacing,
    kExtra,
    kUnused,
};

// The header sits in the eight bytes before the glyph data, and a proportional font's widths sit
// right before the header. The font is built in a local and stored only when every check has
// passed.
bool parse_font(const uint8_t *file, uint32_t length, uint32_t offset, DosFont *f) {
    if (offset < kMinFontOffset || offset >= length) return false;
    const uint8_t *h = file + offset - kDosFontHeader;
    DosFont font;
    font.first = h[kFirst];
    font.last = h[kLast];
    font.bytes_per_row = h[kBytesPerRow];
    font.fixed_advance = h[kFixed];
    font.height = h[kHeight];
    font.spacing = h[kSpacing];
    font.extra_rows = h[kExtra];
    font.unused = h[kUnused];
    if (font.last < font.first || (font.bytes_per_row != 1 && font.bytes_per_row != 2))
        return false;
    // Codes 0 to 255 make 256 glyphs, which would not fit in a byte.
    font.glyphs = uint16_t(font.last - font.first + 1);
    font.data = offset;
    // The file holds row 0 of all glyphs, then row 1 of all, and so on. With 96 glyphs of 2 bytes
    // the stride is 192, and row 3 of the fifth glyph starts at 3 * 192 + 4 * 2 = 584.
    font.stride = uint32_t(font.glyphs) * font.bytes_per_row;
    const uint64_t rows = uint64_t(font.height) + font.extra_rows;
    if (uint64_t(offset) + uint64_t(font.stride) * rows > length) return false;
    if (font.fixed_advance == 0) {
        // One width byte per glyph must fit between the file's start and the header.
        if (offset - kDosFontHeader < font.glyphs) return false;
        font.widths = h - font.glyphs;
    }
    *f = font;
    return true;
}

// The folded texts of 0x80..0xFF; null where the byte becomes "?".
const char *const kHigh[128] = {
    // 0x80
    nullptr,
    nullptr,
    "'",
    nullptr,
    "\"",
    "...",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "S",
    nullptr,
    "OE",
    nullptr,
    "Z",
    nullptr,
    // 0x90
    nullptr,
    "'",
    "'",
    "\"",
    "\"",
    nullptr,
    "-",
    "-",
    nullptr,
    "TM",
    "s",
    nullptr,
    "oe",
    nullptr,
    "z",
    "Y",
    // 0xA0
    " ",
    "!",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "(C)",
    nullptr,
    "\"",
    nullptr,
    nullptr,
    "(R)",
    nullptr,
    // 0xB0
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "\"",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    // 0xC0
    "A",
    "A",
    "A",
    "A",
    "A",
    "A",
    "AE",
    "C",
    "E",
    "E",
    "E",
    "E",
    "I",
    "I",
    "I",
    "I",
    // 0xD0
    "D",
    "N",
    "O",
    "O",
    "O",
    "O",
    "O",
    "x",
    "O",
    "U",
    "U",
    "U",
    "U",
    "Y",
    "Th",
    "ss",
    // 0xE0
    "a",
    "a",
    "a",
    "a",
    "a",
    "a",
    "ae",
    "c",
    "e",
    "e",
    "e",
    "e",
    "i",
    "i",
    "i",
    "i",
    // 0xF0
    "d",
    "n",
    "o",
    "o",
    "o",
    "o",
    "o",
    "/",
    "o",
    "u",
    "u",
    "u",
    "u",
    "y",
    "th",
    "y",
};

// The printable ASCII bytes as one-character texts.
struct AsciiTexts {
    // Each text is the character and its terminator, kept in static storage so that pdos_fold_byte
    // can return a pointer that stays valid.
    char text[128][2];
    AsciiTexts() {
        for (int32_t c = 0; c < 128; ++c) {
            text[c][0] = char(c);
            text[c][1] = 0;
        }
    }
};
const AsciiTexts kAscii;

constexpr uint8_t kFoldTab = 0x09;  // folds to a space
constexpr uint8_t kPrintFirst = 0x20, kPrintLast = 0x7E;

}  // namespace

DosDecodeStatus pdos_font_parse(const uint8_t *file, uint32_t length, DosFontSet *out) {
    *out = DosFontSet{};
    if (file == nullptr || length < 2) return kDosTruncated;
    const uint32_t count = load16le(file);
    // The count word is followed by one offset word per font, so three fonts need 8 bytes.
    if (count == 0 || count > kDosFontsMax || 2 + 2 * uint64_t(count) > length) return kDosBadFont;
    for (uint32_t i = 0; i < count; ++i)
        if (!parse_font(file, length, load16le(file + 2 + 2 * i), &out->fonts[i])) {
            *out = DosFontSet{};
            return kDosBadFont;
        }
    out->file = file;
    out->length = length;
    out->count = int32_t(count);
    return kDosDecoded;
}

const DosFont *pdos_fontset_font(const DosFontSet *set, int32_t n) {
    if (set == nullptr || n < 1 || n > set->count) return nullptr;
    return &set->fonts[n - 1];
}

uint16_t pdos_fontset_row(const DosFontSet *set, int32_t n, int32_t character, int32_t row) {
    const DosFont *f = pdos_fontset_font(set, n);
    if (f == nullptr || character < f->first || character > f->last || row < 0 ||
        row >= int32_t(f->height) + f->extra_rows)
        return 0;
    const uint64_t at =
        f->data + uint64_t(row) * f->stride + uint64_t(character - f->first) * f->bytes_per_row;
    const uint8_t hi = at < set->length ? set->file[at] : 0;
    // Two bytes are read whatever the font's width. In a one-byte font the low half comes from
    // whatever follows in the file, so only the top eight bits belong to the character.
    const uint8_t lo = at + 1 < set->length ? set->file[at + 1] : 0;
    return uint16_t(hi << 8 | lo);
}

int32_t pdos_fontset_advance(const DosFontSet *set, int32_t n, int32_t character) {
    const DosFont *f = pdos_fontset_font(set, n);
    if (f == nullptr || character > kAsciiLast || character < f->first || character > f->last)
        return 0;
    const uint8_t base = f->fixed_advance != 0 ? f->fixed_advance : f->widths[character - f->first];
    // The sum wraps at 8 bits and is then read as signed, so a spacing of 255 acts as -1: 6 + 255
    // = 261 becomes 5.
    return int8_t(uint8_t(base + f->spacing));
}

int32_t pdos_fontset_line_height(const DosFontSet *set, int32_t n) {
    const DosFont *f = pdos_fontset_font(set, n);
    // The sum is cut to 8 bits, so 256 would come out as 0.
    return f == nullptr ? 0 : uint8_t(f->height + f->extra_rows);
}

const char *pdos_fold_byte(uint8_t byte) {
    if (byte == kFoldTab) return " ";
    if (byte >= kPrintFirst && byte <= kPrintLast) return kAscii.text[byte];
    if (byte >= 0x80 && kHigh[byte - 0x80] != nullptr) return kHigh[byte - 0x80];
    // Control characters other than tab, 0x7F and the empty entries of kHigh end up here.
    return "?";
}

int32_t pdos_fold(const uint8_t *text, int32_t length, char *out, int32_t capacity) {
    if (capacity <= 0) return 0;
    int32_t n = 0;
    out[0] = 0;
    for (int32_t i = 0; i < length; ++i) {
        const char *piece = pdos_fold_byte(text[i]);
        const auto len = int32_t(std::strlen(piece));
        // A folded text goes in whole or not at all. With capacity 4, byte 0x85 alone gives "..."
        // and its terminator, but after an "A" it would need 5, so the output ends at "A".
        if (n + len + 1 > capacity) break;
        std::memcpy(out + n, piece, size_t(len));
        n += len;
    }
    out[n] = 0;
    return n;
}
