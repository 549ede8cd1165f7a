// Values of the Windows 3.x interface that the game's functions pass to the
// bridges: allocation flags, raster operations, device capabilities, pen
// styles and background modes, with the names Windows gives them.
#pragma once

#include <cstdint>

// GlobalAlloc flags.
inline constexpr uint16_t kGmemZeroInit = 0x40;          // GMEM_FIXED | GMEM_ZEROINIT
inline constexpr uint16_t kGmemMoveableZeroInit = 0x42;  // GMEM_MOVEABLE | GMEM_ZEROINIT

// BitBlt raster operations.
inline constexpr uint32_t kRopSrcCopy = 0x00CC0020;    // SRCCOPY
inline constexpr uint32_t kRopSrcInvert = 0x00660046;  // SRCINVERT
inline constexpr uint32_t kRopSrcAnd = 0x008800C6;     // SRCAND

// GetDeviceCaps indexes.
inline constexpr int16_t kCapsBitsPixel = 12;  // BITSPIXEL
inline constexpr int16_t kCapsPlanes = 14;     // PLANES

// CreatePen style and SetBkMode mode.
inline constexpr int16_t kPenSolid = 0;           // PS_SOLID
inline constexpr int16_t kBkModeTransparent = 1;  // TRANSPARENT

// RGB colours.
inline constexpr uint32_t kRgbBlack = 0x000000;
inline constexpr uint32_t kRgbWhite = 0xFFFFFF;
