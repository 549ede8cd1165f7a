// Nearest-pixel scaling of a tile row as the tile drawing does it: a column
// accumulator that grows by the scale's numerator for each source pixel and
// emits the pixel while it reaches the denominator.
#pragma once

#include <cstdint>

#include "core/tile_colours.h"
#include "core/xlat.h"

// One row of w source pixels at src, the accumulator starting at `start`:
// put(place, pixel) writes each emitted pixel that the transparent colour
// lets through, places counting from 0; each emission moves one place on.
template <typename Put>
void emit_scaled_row(uint32_t src, int16_t w, int16_t start, int16_t num, int16_t den,
                     int16_t transparent, Put &&put) {
    int16_t acc = start;
    int32_t place = 0;
    for (int16_t c = 0; c < w; ++c) {
        tick();
        acc = i16(acc + num);
        const uint8_t pixel = hp_rd8(src, c);
        while (acc >= den) {
            tick();
            if (tile_pixel_drawn(pixel, transparent)) put(place, pixel);
            ++place;
            acc = i16(acc - den);
        }
    }
}
