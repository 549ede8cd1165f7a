// The layout of the game's palettes: the master logical palette block, the
// 4-byte cells (red, green, blue, flags) of its copies and of the ports'
// palette tables, and the colour indexes it covers.
#pragma once

#include <cstdint>

#include "core/gen/zan_records.h"

// Colour indexes 10 to 245 are the master palette's entries 0 to 235; the
// others are the twenty static system colours.
inline constexpr int16_t kFirstMasterIndex = 10;
inline constexpr int16_t kLastMasterIndex = 245;
inline constexpr int16_t kMasterEntries = 236;

// A cell is a PALETTEENTRY: red, green, blue and the flags byte (PC_RESERVED
// makes the entry animatable).
inline constexpr int16_t kPaletteCellBytes = PaletteEntryRecord::kSize;
inline constexpr uint8_t kPcReserved = 1;

// The LOGPALETTE block: version, entry count, then the cells.
inline constexpr uint16_t kLogPaletteVersion = 0x300;
inline constexpr int16_t kLogPaletteHeaderBytes = LogPaletteRecord::kSize;
inline constexpr uint32_t kLogPaletteBytes =
    kLogPaletteHeaderBytes + kMasterEntries * kPaletteCellBytes;

// A saved copy of the master palette, and a dialog port's palette table: the
// cells alone.
inline constexpr uint32_t kPaletteCopyBytes = kMasterEntries * kPaletteCellBytes;

// Cell i of a table of cells.
inline PaletteEntryRecord palette_cell(uint32_t cells, int32_t i) {
    return PaletteEntryRecord{fp_add(cells, kPaletteCellBytes * i)};
}

// The palette stack's depth.
inline constexpr int16_t kPaletteStackSlots = 5;
