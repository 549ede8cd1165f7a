// A decoded DOS picture or palette file: its size, its pixels and the palette
// of its M0 chunk. The palette operations read the palette; the drawing code
// copies the pixels.
#pragma once

#include <cstdint>

#include "present/dos/dos_surface.h"

struct DosPicture {
    uint16_t width = 0;       // 1..320, or 0 when the file holds no pixels
    uint16_t height = 0;      // 1..200, or 0
    uint8_t four_bit = 0;     // the pixels were stored as 4-bit values
    uint8_t has_palette = 0;  // an M0 chunk was read
    uint8_t e0 = 0;           // an E0 chunk was present
    uint8_t first = 0;        // the M0 chunk's colour range
    uint8_t last = 0;
    // The triple of colour first + k at position k; bytes past the stored triples are 0.
    uint8_t palette[kDosColours][3] = {};
    const uint8_t *pixels = nullptr;  // width x height colour indexes, row by row
};
