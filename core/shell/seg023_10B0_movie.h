// The movie player's script operations and limits, shared by its files
// (seg023_10B0_*.cpp) and its palette fades (seg022_10A8_fades.cpp).
#pragma once

#include <cstdint>

#include "core/palette_layout.h"

// The operation word of a script entry; 0 ends a script, any other value
// outside 1..14 is skipped.
enum MovieOp : uint16_t {
    kMovieEnd = 0,
    kMovieBlackOut = 1,
    kMovieLoadClut = 2,
    kMovieFadeIn = 3,
    kMovieFadeOut = 4,
    kMovieSetFont = 5,
    kMovieLoadPicture = 6,
    kMovieShowText = 7,
    kMovieFillColor = 8,
    kMovieSwapAndShow = 9,
    kMovieCue = 10,
    kMovieScrollIn = 11,
    kMovieDissolveKeyed = 12,  // copies the back picture's pixels that differ from a key
    kMovieDissolveFloor = 13,  // raises the front's pixels below a value to another
    kMovieCycleColors = 14,
};

// What the player's and the fades' set-ups give when memory is short.
inline constexpr int16_t kMovieMemoryShort = 244;

// The player's palette copy: the master palette's LOGPALETTE block (a 4-byte
// header and 236 entries) used as a table of 4-byte cells, so 237 cells.
inline constexpr int16_t kMovieCopyCells = 237;

// A dissolve's two tables hold this many rows and ticks.
inline constexpr int16_t kDissolveMaxRows = 480;
inline constexpr int32_t kDissolveMaxTicks = 480;
