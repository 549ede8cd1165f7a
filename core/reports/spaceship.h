// The spaceship as its model and its screen share it: the grid of placed
// parts, the part codes and their footprints, when a ship is shown, and what
// the screen's opening managed to open.
#pragma once

#include <cstdint>

#include "core/gen/zan_gvars.h"

namespace spaceship {

// The grid of one nation: 15 columns of 12 rows, a byte per cell, column
// after column.
inline constexpr int16_t kColumns = 15;
inline constexpr int16_t kRows = 12;
inline constexpr uint8_t kEmptyCell = 0xFF;

// Part codes 0 to 9; the kind of a code is code / 3.
inline constexpr int16_t kCodes = 10;
inline constexpr int16_t kCodesPerKind = 3;
inline constexpr int16_t kFirstComponent = 3;  // codes 0-2 are structure
inline constexpr int16_t kPropulsion = 3;
inline constexpr int16_t kFuel = 4;
inline constexpr int16_t kTallPart = 5;  // drawn beside a heavy ship
inline constexpr int16_t kHabitation = 6;
inline constexpr int16_t kLifeSupport = 7;
inline constexpr int16_t kEnergy = 8;
inline constexpr int16_t kKindModule = 2;

// The slot list: the second section starts at this slot; the list ends
// with a record whose column byte is 255.
inline constexpr int16_t kSecondSection = 33;
inline constexpr int8_t kEndColumn = -1;

// The words of a part code's record in g_spaceshipPartSprites.
inline constexpr int32_t kWeightWord = 0;
inline constexpr int32_t kLeftWord = 1;
inline constexpr int32_t kTopWord = 2;
inline constexpr int32_t kRightWord = 3;
inline constexpr int32_t kHeightWord = 4;

// Another nation's ship is shown only with this option bit.
inline constexpr uint16_t kShowOtherShips = 0x20;
// Bit n + 8 of g_spaceshipFlags: nation n has placed a part.
inline constexpr int16_t kPartsBit = 8;

// The part code in a nation's cell, or -1 for an empty cell. A byte that
// names no part (a damaged saved game) counts as empty, so that it neither
// indexes the part tables nor blocks a slot.
inline int16_t part_at(int16_t nation, int16_t column, int16_t row) {
    const uint8_t code = gv::g_spaceshipGrid[nation][column * kRows + row];
    return code < kCodes ? int16_t{code} : int16_t{-1};
}
inline void put_part(int16_t nation, int16_t column, int16_t row, int16_t code) {
    gv::g_spaceshipGrid[nation][column * kRows + row] = static_cast<uint8_t>(code);
}

// A part's footprint in cells from its slot's cell: the drive two cells
// wide, the modules two by two, every other part one cell.
inline int16_t part_width(int16_t code) {
    return code == kPropulsion || code >= kHabitation ? 2 : 1;
}
inline int16_t part_height(int16_t code) {
    return code >= kHabitation ? 2 : 1;
}

inline bool launched(int16_t nation) {
    return (gv::g_spaceshipFlags >> nation & 1) != 0;
}

// Whether the screen shows the ship of the nation: the human's always,
// another's only with the option.
inline bool shows(int16_t nation) {
    return nation == gv::g_humanPlayer || (gv::g_gameOptions & kShowOtherShips) != 0;
}

// What the screen's last opening opened; the closing closes only that, and
// a ship is drawn only into an open screen.
struct Opened {
    bool dialog = false;
    bool port = false;
    bool tiles = false;
};
Opened &opened();

}  // namespace spaceship
