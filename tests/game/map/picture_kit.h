// What the tests of the map's pictures share: the map fixture with every
// unit and city slot free, a view of the layer buffer by terrain type and
// improvement bits, and a readable form of recorded calls.
#pragma once

#include <cstdint>
#include <ostream>

#include "tests/game/map/map_kit.h"

// The layers the pictures read: terrain at (x, y), the real improvement bits
// in halves at (x, y + 100) and (x, y + 150), the human's known bits at
// (x + 80, ...) of the same rows, the occupancy byte at (x + 160, y).
struct PictureWorld {
    // The byte (x, y), 0 outside the buffer (as the game's reader).
    static uint8_t read(int x, int y);
    static void write(int x, int y, uint8_t v);
    // The terrain type of (x, y) as the game's table gives it (-1 for a byte
    // past the table).
    static int terrain(int x, int y);
    static void set_terrain(int x, int y, int type);
    static void fill_terrain(int type);
    // The real and the known improvement bits (0..0xFF each).
    static void set_real(int x, int y, int bits);
    static void set_known(int x, int y, int bits);
    static int real(int x, int y) { return read(x, y + 150) * 16 + read(x, y + 100); }
    static int known(int x, int y) { return read(x + 80, y + 150) * 16 + read(x + 80, y + 100); }
    // A unit of the nation stands on the square (its occupancy byte).
    static void mark_units(int x, int y, int nation);
    // Every byte of the buffer 0.
    static void clear();
};

class PictureTest : public MapTest {
  protected:
    void SetUp() override;
    // Whether the square carries a special resource by the game's position
    // pattern (the accessor's own, tested with the accessors).
    int special(int terrain, int x, int y);
    PictureWorld world;
};

// A recorded call shown as name(arg, ...) in hexadecimal, so that a failed
// comparison of call sequences says which call differs.
void PrintTo(const GameCall &c, std::ostream *os);
