// KERNEL global memory: handles and locks over the global blocks of the
// emulated memory. A block's handle is its base selector + 2. The flags given
// to GlobalAlloc are stored with the block and otherwise not acted on: blocks
// never move, are never discarded and always start zero-filled.
#pragma once

#include <cstdint>

// Largest request GlobalAlloc serves; also what the free-space queries report.
inline constexpr uint32_t kGlobalMaxBytes = 0xFF0000;

// The handle of a new block of size bytes, or 0 (above 0xFF0000, or no room).
uint16_t w16_GlobalAlloc(uint16_t flags, uint32_t size);
// base selector:0000 after counting one more lock (saturating at 0xFFFF), or 0.
uint32_t w16_GlobalLock(uint16_t handle);
// 1 when the block is still locked after one unlock, else 0 (also for a
// handle that names no block or a block not locked).
int16_t w16_GlobalUnlock(uint16_t handle);
// 0 after freeing the block (a locked one too, after a log line); the handle
// unchanged when it names no block.
uint16_t w16_GlobalFree(uint16_t handle);
// For any selector of a block: DX = its base selector, AX = its handle; else 0.
uint32_t w16_GlobalHandle(uint16_t selector);
// The block's usable size: (tiles - 1) x 65,536 + the last tile's limit + 1.
uint32_t w16_GlobalSize(uint16_t handle);
uint32_t w16_GlobalCompact(uint32_t min_free_bytes);
uint32_t w16_GetFreeSpace(uint16_t flags);
// 75 system, 80 GDI, 75 USER (kinds 0, 1, 2), else 0.
uint16_t w16_GetFreeSystemResources(uint16_t kind);
