// The platform scratch selector 0x7FF8: 64 KiB of emulated memory from which
// the Windows emulation takes temporary structures and texts that it hands to
// game procedures as far pointers. Uses are bracketed by a mark and a release,
// so the scratch memory behaves as a stack.
#pragma once

#include <cstdint>

// Offset of the first free byte of the scratch selector.
extern uint32_t g_scratch_top;

// The scratch part of the platform reset: defines selector 0x7FF8 (kind 5,
// 64 KiB) when its entry is free (a second reset keeps the storage) and sets
// the top to 0. The Windows emulation's reset calls it first.
void w16_scratch_reset();
// n bytes rounded up to even, zero-filled: 7FF8:old top, or 0 with the log
// line "w16: platform scratch selector exhausted" for n = 0 or no room left.
uint32_t w16_scratch_alloc(uint32_t n);
// The current top.
uint32_t w16_scratch_mark();
// Sets the top back to the mark; a mark above the top is ignored.
void w16_scratch_release(uint32_t mark);
