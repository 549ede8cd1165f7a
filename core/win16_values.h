// Values of the Windows 3.x interface that the game's functions pass to the
// bridges again and again: one definition each, for every translated file.
#pragma once

#include <cstdint>

// GlobalAlloc flags of the game's blocks: moveable and zero-filled
// (GMEM_MOVEABLE | GMEM_ZEROINIT).
inline constexpr uint16_t kGmemMoveableZeroed = 0x42;
// BitBlt's plain copy (SRCCOPY).
inline constexpr uint32_t kRopSrcCopy = 0xCC0020;
