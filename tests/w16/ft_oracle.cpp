/*
 * Opens a font file held in memory with FreeType, walks its faces by index and copies their FNT
 * header fields and one-bit glyph bitmaps into plain structs. The results own their strings and
 * vectors, so they stay valid after the library is shut down. A failure is not reported: it leaves
 * the list shorter or a face with its family name alone.
 */
#include "tests/w16/ft_oracle.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_WINFONTS_H

namespace {

FtFace ft_face_of(FT_Face face) {
    FtFace out;
    out.family = face->family_name != nullptr ? face->family_name : "";
    FT_WinFNT_HeaderRec h{};
    if (FT_Get_WinFNT_Header(face, &h) != 0) return out;
    out.version = h.version;
    out.points = h.nominal_point_size;
    out.vert_res = h.vertical_resolution;
    out.horiz_res = h.horizontal_resolution;
    out.ascent = h.ascent;
    out.internal_leading = h.internal_leading;
    out.external_leading = h.external_leading;
    out.italic = h.italic;
    out.underline = h.underline;
    out.strike_out = h.strike_out;
    out.weight = h.weight;
    out.char_set = h.charset;
    out.pix_width = h.pixel_width;
    out.pix_height = h.pixel_height;
    out.pitch_and_family = h.pitch_and_family;
    out.avg_width = h.avg_width;
    out.max_width = h.max_width;
    out.first_char = h.first_char;
    out.last_char = h.last_char;
    out.default_char = h.default_char;
    out.break_char = h.break_char;
    // FreeType's glyph index of character c is c - first + 1 (index 0 is
    // the default character).
    for (int c = h.first_char; c <= h.last_char; ++c) {
        std::vector<std::string> rows;
        // A glyph that fails to load keeps -1 and no rows but still takes its place, so entry i
        // stays character first_char + i.
        int32_t advance = -1;
        if (FT_Load_Glyph(face, static_cast<FT_UInt>(c - h.first_char + 1),
                          FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
            const FT_Bitmap &bm = face->glyph->bitmap;
            // The advance is in 64ths of a pixel: 512 >> 6 = 8.
            advance = static_cast<int32_t>(face->glyph->advance.x >> 6);
            for (unsigned y = 0; y < bm.rows; ++y) {
                std::string row;
                for (unsigned x = 0; x < bm.width; ++x) {
                    // The leftmost pixel is the high bit: x = 10 tests byte 1 with 0x80 >> 2 =
                    // 0x20.
                    const bool on = bm.buffer[y * bm.pitch + x / 8] & (0x80 >> (x % 8));
                    row.push_back(on ? '#' : '.');
                }
                rows.push_back(row);
            }
        }
        out.advance.push_back(advance);
        out.glyph.push_back(rows);
    }
    return out;
}

}  // namespace

std::vector<FtFace> ft_read_faces(const std::vector<uint8_t> &file) {
    std::vector<FtFace> faces;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return faces;
    FT_Face face = nullptr;
    // Index -1 opens the file just to count its faces.
    if (FT_New_Memory_Face(lib, file.data(), static_cast<FT_Long>(file.size()), -1, &face) == 0) {
        const FT_Long n = face->num_faces;
        FT_Done_Face(face);
        for (FT_Long i = 0; i < n; ++i) {
            // The first face that fails ends the walk; those already read are returned.
            if (FT_New_Memory_Face(lib, file.data(), static_cast<FT_Long>(file.size()), i, &face) !=
                0)
                break;
            faces.push_back(ft_face_of(face));
            FT_Done_Face(face);
        }
    }
    FT_Done_FreeType(lib);
    return faces;
}
