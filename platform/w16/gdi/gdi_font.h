// Raster fonts: the faces of NE font files (FNT versions 2.0 and 3.0) in one
// table of at most 64 rows, the system font "vgasys.fon" first, then the
// files the game adds with AddFontResource (at most 8). Font objects hold a
// row index chosen by name and height; this module matches LOGFONTs to
// faces, reports metrics and runs EnumFontFamilies with the game's callback.
// Faces are drawn exactly as their bitmaps are: never scaled, emboldened or
// slanted (the drawing itself is gdi_text).
//
// Face index rule of every accessor here and in gdi_text: an index that is
// negative or not below the number of faces means face 0; with no faces at
// all the accessor reports 0 (or draws nothing).
#pragma once

#include <cstdint>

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

// The Win16 TEXTMETRIC's fields; in emulated memory it is 31 bytes, packed
// (w16_font_textmetric_bytes).
struct W16TextMetric {
    int16_t height = 0;
    int16_t ascent = 0;
    int16_t descent = 0;
    int16_t internal_leading = 0;
    int16_t external_leading = 0;
    int16_t ave_char_width = 0;
    int16_t max_char_width = 0;
    int16_t weight = 0;
    uint8_t italic = 0;
    uint8_t underlined = 0;
    uint8_t struck_out = 0;
    uint8_t first_char = 0;
    uint8_t last_char = 0;
    uint8_t default_char = 0;
    uint8_t break_char = 0;
    uint8_t pitch_and_family = 0;
    uint8_t char_set = 0;
    int16_t overhang = 0;
    int16_t digitized_aspect_x = 0;
    int16_t digitized_aspect_y = 0;
};
inline constexpr uint32_t kTextMetricBytes = 31;

inline constexpr int32_t kFontFaceMax = 64;
inline constexpr int32_t kFontFileMax = 8;
inline constexpr uint16_t kFntVersion2 = 0x200;
inline constexpr uint16_t kFntVersion3 = 0x300;

// One raster face: the header fields of its FNT resource, which stays in the
// bytes of its file (or of the system font, which the host keeps).
struct FontFace {
    const uint8_t *data = nullptr;  // the FNT resource
    uint32_t length = 0;            // its bytes
    int32_t slot = -1;              // font file slot 0 to 7, -1 for the system font
    char name[32] = {};             // dfFace: at most 31 characters
    uint16_t version = 0;           // 0x200 or 0x300
    uint16_t points = 0;
    uint16_t vert_res = 0;
    uint16_t horiz_res = 0;
    uint16_t ascent = 0;
    uint16_t internal_leading = 0;
    uint16_t external_leading = 0;
    uint16_t weight = 0;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strike_out = 0;
    uint8_t char_set = 0;
    uint8_t pitch_and_family = 0;  // as in the file: bit 0 set for variable pitch
    uint16_t pix_width = 0;
    uint16_t pix_height = 0;
    uint16_t avg_width = 0;
    uint16_t max_width = 0;
    uint8_t first_char = 0;
    uint8_t last_char = 0;
    uint8_t default_char = 0;   // relative to first_char, as in the file
    uint8_t break_char = 0;     // likewise
    uint32_t table_offset = 0;  // of the character table: 118 (2.0) or 148 (3.0)
    uint32_t entry_size = 0;    // 4 (16-bit width, 16-bit offset) or 6 (32-bit offset)
    uint16_t res_id = 0;        // the NE resource id without its 0x8000 bit
};

// A font file the game added: its whole bytes, read once.
struct FontFile {
    int32_t used = 0;
    char name[16] = {};  // the canonical name the DOS layer gives
    uint8_t *data = nullptr;
    int32_t size = 0;
    int32_t refs = 0;  // AddFontResource calls not yet matched by RemoveFontResource
};

// The state, visible for tests and the guarded queries.
extern FontFace g_faces[kFontFaceMax];
extern int32_t g_face_count;
extern int32_t g_system_face;  // 1 when the system font supplied row 0
extern FontFile g_font_files[kFontFileMax];

// Frees the files, empties the table and reads the system font's faces (the
// bytes the host keeps); without one it says so on the log.
void w16_font_reset();
// Reads the raster faces of one NE font file (slot -1: the system font), in
// the file's order, into at most `room` rows of `out` (nothing else is
// touched): the number read.
int32_t ne_font_faces(const uint8_t *bytes, uint32_t length, int32_t slot, FontFace *out,
                      int32_t room);
// Adds the raster faces of one NE file (slot -1: the system font) to the
// table; the number added. The bytes must outlive the faces.
int32_t add_ne_fonts(const uint8_t *bytes, uint32_t length, int32_t slot);
// 0 when there is a system face, else -1.
int32_t w16_font_system_face();

// The face the index rule gives, or null when there are no faces.
const FontFace *w16_font_at(int32_t face);
// A character mapped into the face's range: below the first or above the
// last it becomes first + default, and when that is outside too, the first.
inline uint8_t w16_font_map(const FontFace &f, uint8_t c) {
    if (c >= f.first_char && c <= f.last_char) return c;
    const uint32_t d = uint32_t{f.first_char} + f.default_char;
    return d <= f.last_char ? static_cast<uint8_t>(d) : f.first_char;
}
// The width of a mapped character (its character table entry's first word).
inline uint16_t w16_font_char_width(const FontFace &f, uint8_t mapped) {
    const uint8_t *e = f.data + f.table_offset + f.entry_size * (mapped - f.first_char);
    return static_cast<uint16_t>(e[0] | e[1] << 8);
}
// The offset of a mapped character's bits from the start of the resource.
inline uint32_t w16_font_char_bits(const FontFace &f, uint8_t mapped) {
    const uint8_t *e = f.data + f.table_offset + f.entry_size * (mapped - f.first_char);
    uint32_t at = static_cast<uint32_t>(e[2] | e[3] << 8);
    if (f.entry_size == 6) at |= static_cast<uint32_t>(e[4] | e[5] << 8) << 16;
    return at;
}

// Sum of the character widths of a native string (0 for a length <= 0).
int32_t w16_font_width(int32_t face, const char *text, int32_t length);
int32_t w16_font_height(int32_t face);
int32_t w16_font_ascent(int32_t face);
int32_t w16_font_res_id(int32_t face);
// The face of a font object; the system face index when the handle is not a font.
int32_t w16_font_face_of(uint16_t hfont);
// The TEXTMETRIC and LOGFONT that describe a face (all zero without faces).
void w16_font_textmetric(int32_t face, W16TextMetric *out);
void w16_font_logfont(int32_t face, W16LogFont *out);
// The 31 bytes of a TEXTMETRIC as emulated memory holds them.
void w16_font_textmetric_bytes(const W16TextMetric &tm, uint8_t out[kTextMetricBytes]);
// The face chosen for a LOGFONT by name and height; the system face index
// when none qualifies.
int32_t w16_font_match(const W16LogFont &logfont);

// Windows functions.
int16_t w16_AddFontResource(uint32_t path);
int16_t w16_RemoveFontResource(uint32_t path);
uint32_t w16_GetTextExtent(uint16_t hdc, uint32_t text, int16_t count);
int16_t w16_GetTextMetrics(uint16_t hdc, uint32_t textmetric);
int16_t w16_EnumFontFamilies(uint16_t hdc, uint32_t family, uint32_t procedure, int32_t data);
