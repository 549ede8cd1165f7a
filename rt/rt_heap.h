// The run-time library's heap: malloc, calloc and free over sub-heap segments
// carved from locked KERNEL global blocks, and direct global blocks for large
// or special requests.
//
// Layout in emulated memory (all words little-endian):
//   list head g_subHeap (1420:B4B8): far pointer to the first segment, u16 count;
//   segment sel:0000 of S bytes: +0 next (far), +4 previous (far), +8 S,
//     +10 offset of the first free block, +12 free bytes, +14 first block,
//     S - 2 the end marker (a used block of size 0);
//   block at B: +0 size Z (used, even) or Z + 1 (free), +2 the segment
//     header's offset 0 (used) or the next free block (free), +4 the caller's bytes.
// A direct block is returned as selector:0000.
#pragma once

#include <cstdint>

// GlobalAlloc's flag for zeroed blocks (GMEM_ZEROINIT), which calloc adds.
constexpr uint16_t kGmemZeroInit = 0x40;

// Stack routines (far; the caller removes the arguments).

// 1000:41E4 malloc: DX:AX = pointer, or 0000:0000 (also for 0 bytes).
uint32_t rt_malloc(uint32_t site, uint16_t size);
// 1000:421C calloc: zeroed count x size bytes; a zero product still gives a 4-byte block.
uint32_t rt_calloc(uint32_t site, uint16_t count, uint16_t size);
// 1000:4239 free: a null pointer does nothing.
void rt_free(uint32_t site, uint32_t pointer);
// 1000:498C __HeapAlloc: with g_winAllocFlag = flags for the call.
uint32_t rt___HeapAlloc(uint32_t site, uint32_t size, uint16_t flags);
// 1000:49D5 __HeapCalloc: count x size (32-bit product), zeroed, flags | 0x40.
uint32_t rt___HeapCalloc(uint32_t site, uint32_t count, uint32_t size, uint16_t flags);
// 1000:4A52 __HeapFree.
void rt___HeapFree(uint32_t site, uint32_t pointer, uint16_t flags);

// Register routines: the caller sets the named registers in cpu, then calls
// with the same values; results are left in cpu as well as returned.

// 1000:46F1 __SubHeapAlloc, far: DX:AX = size; ES:DI = pointer or 0000:0000.
uint32_t rt___SubHeapAlloc(uint32_t site, uint32_t size);
// 1000:47F2 __SubHeapSegAllocBlock, near: ES:DI = segment (sel:0000), AX =
// block size Z; first fit with merging on the way. g_seg_cf = 1 and ES:DI =
// the caller's bytes on success, g_seg_cf = 0 on failure.
uint32_t rt___SubHeapSegAllocBlock(uint32_t site, uint32_t segment, uint16_t block_bytes);
// 1000:4870 __SubHeapFree, far: ES:DI = pointer.
void rt___SubHeapFree(uint32_t site, uint32_t pointer);
// 1000:4931 __GlobalAllocLock, far: DX:AX = size; DX:AX = selector:0000 or 0000:0000.
uint32_t rt___GlobalAllocLock(uint32_t site, uint32_t size);
// 1000:4961 __GlobalUnlockFreeES, far: ES = selector of the block.
void rt___GlobalUnlockFreeES(uint32_t site, uint16_t selector);
// 1000:441E __GetSubHeapHeader, far: DX:AX = DS:B4B8.
uint32_t rt___GetSubHeapHeader(uint32_t site);
// 1000:468C __LoadSubHeapHeaderESDI, near: ES:DI = DS:B4B8; DX and AX kept.
uint32_t rt___LoadSubHeapHeaderESDI(uint32_t site);

// The carry flag of __SubHeapSegAllocBlock for its caller (1 success).
extern uint8_t g_seg_cf;
