// The transparent colour of the tile drawing routines: a word whose low byte
// is compared with the pixels; 255 draws every pixel, and a 16-colour display
// takes 26 for every other colour.
#pragma once

#include <cstdint>

inline constexpr uint8_t kTileOpaque = 255;
inline constexpr uint8_t kTileTransparent16Colour = 26;

// Whether a pixel is written with that transparent colour.
inline bool tile_pixel_drawn(uint8_t pixel, int16_t transparent) {
    return static_cast<uint8_t>(transparent) == kTileOpaque ||
           pixel != static_cast<uint8_t>(transparent);
}
