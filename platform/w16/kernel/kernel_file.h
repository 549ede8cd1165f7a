// KERNEL file functions, carried out through the emulated DOS services. They
// report DOS failures as the Windows failure values (-1, HFILE_ERROR, or
// 0xFFFF) and keep no error state of their own; the DOS error codes stay in
// the DOS layer.
#pragma once

#include <cstdint>

inline constexpr int16_t kHfileError = -1;
inline constexpr uint16_t kLreadError = 0xFFFF;

// DOS open with the mode's low byte: the DOS handle, or -1.
int16_t w16__lopen(uint32_t path, int16_t mode);
// DOS create (read/write, truncating): the handle, or -1.
int16_t w16__lcreat(uint32_t path, int16_t attribute);
// Up to count bytes read: the count read, or 0xFFFF.
uint16_t w16__lread(int16_t handle, uint32_t buffer, uint16_t count);
// Hands the buffer to the layout refresh, then writes: the count written, or
// 0xFFFF. A count of 0 truncates the file at the current position.
uint16_t w16__lwrite(int16_t handle, uint32_t buffer, uint16_t count);
// Moves the file position (origin 0 start, 1 current, 2 end): the new
// position, or -1.
int32_t w16__llseek(int16_t handle, int32_t offset, int16_t origin);
// 0, or -1.
int16_t w16__lclose(int16_t handle);
// Long transfers into or out of a buffer that may span the tiles of a global
// block: the bytes transferred, or -1.
int32_t w16__hread(int16_t handle, uint32_t buffer, int32_t count);
int32_t w16__hwrite(int16_t handle, uint32_t buffer, int32_t count);

// The size of the next DOS transfer of a long read or write: the bytes left,
// cut at the end of the buffer's 64 KiB tile, at most 0xFFFF.
int32_t kernel_long_piece(uint16_t offset, int32_t left);
