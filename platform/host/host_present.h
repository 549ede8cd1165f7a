// The hand-over of a finished frame of the emulated 8-bit screen: the
// rectangle type every damaged area is named with, and the host's side of
// presenting (frame dumps and the pump of native events).
#pragma once

#include <cstdint>

// A half-open rectangle x0 <= x < x1, y0 <= y < y1; empty when x0 >= x1 or
// y0 >= y1. The all-zero rectangle is the usual empty value.
struct DirtyRect {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
};

// Called once per presented frame with the 8-bit screen (stride = width),
// its size, the system palette (256 red, green, blue triples) and the damaged
// rectangle (half-open, screen coordinates): writes the frame dumps asked for
// and pumps the host's native events.
void host_present(const uint8_t *pixels, int32_t width, int32_t height, const uint8_t *palette,
                  int32_t left, int32_t top, int32_t right, int32_t bottom);

// The emulated desktop size that fills the host window at the chosen scale
// (640 to 2726 by 480 to 1600), asked once when the game creates its map
// window, which marks the host as running a game: 1 with a size, or 0 when
// the host has no view to measure yet.
int32_t host_game_screen(int32_t *width, int32_t *height);
// Asked on every PeekMessage while the follow mode may act: nonzero with the
// desktop size that now suits the host window, 0 when nothing is to change.
int32_t host_game_screen_follow(int32_t *width, int32_t *height);
