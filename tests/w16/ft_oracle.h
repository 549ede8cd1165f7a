// FreeType's reading of Windows raster fonts, the oracle of the font tests:
// its Windows FNT driver opens the same NE files independently of ours and
// renders each character's bitmap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One face as FreeType reads it.
struct FtFace {
    std::string family;  // the face name
    // The FNT header fields FreeType reports.
    uint16_t version = 0, points = 0, vert_res = 0, horiz_res = 0, ascent = 0;
    uint16_t internal_leading = 0, external_leading = 0, weight = 0;
    uint8_t italic = 0, underline = 0, strike_out = 0, char_set = 0, pitch_and_family = 0;
    uint16_t pix_width = 0, pix_height = 0, avg_width = 0, max_width = 0;
    uint8_t first_char = 0, last_char = 0, default_char = 0, break_char = 0;
    // Per character from first_char to last_char: its advance, and its
    // bitmap as rows of '#' and '.' (width x pix_height).
    std::vector<int32_t> advance;
    std::vector<std::vector<std::string>> glyph;
};

// Every face of the font file's bytes in FreeType's order (the order of the
// file's font resources); empty when FreeType cannot read it.
std::vector<FtFace> ft_read_faces(const std::vector<uint8_t> &file);
