// Global memory blocks: one or more 64 KiB tiles on consecutive selectors from
// 0x1428 upward, all in one contiguous zero-filled host allocation, and the
// huge-pointer arithmetic that walks across the tiles.
#pragma once

#include <cstdint>

inline constexpr uint32_t kMaxBlockTiles = 3450;

// Allocates a block of size bytes (0 counts as 1): the base selector, with the
// handle (base + 2) written through out_handle when it is not null; 0 (and
// nothing written, nothing changed) when more than 3,450 tiles are asked or no
// fresh or freed run of selectors is left. Freed selectors are reused only
// once the fresh ones are exhausted, the longest-freed run first.
uint16_t vm_block_alloc(uint32_t size, uint16_t flags, uint16_t *out_handle);
// Frees the whole block that the selector (any of its tiles) belongs to:
// 0, or -1 when the selector is invalid or not a live tile.
int vm_block_free(uint16_t selector);
// Forgets every freed block (the machine reset calls it).
void vm_block_reset();
// The host bytes behind the live block whose first tile is base: its full
// tiles and its last tile up to the limit.
uint64_t vm_block_bytes(uint16_t base);
// The current free sequence g_free_seq.
uint32_t vm_block_frees();
// The block's base selector for its handle (base + 2), else 0.
uint16_t vm_handle_to_sel(uint16_t handle);
// The block's handle for any of its tiles' selectors, else 0.
uint16_t vm_sel_to_handle(uint16_t selector);

// Huge pointers: the linear address of selector:offset is (selector >> 3) x
// 65,536 + offset. hp_add steps that address by n (negative steps back)
// modulo 2^32; crossing 64 KiB moves the selector by 8.
uint32_t hp_add(uint32_t pointer, int32_t n);
// a - b in bytes over linear addresses.
int32_t hp_sub(uint32_t a, uint32_t b);
// -1, 0 or 1 comparing the raw 32-bit addresses as unsigned numbers.
int hp_cmp(uint32_t a, uint32_t b);
