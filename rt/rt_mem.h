// The run-time library's routines on blocks of bytes. All far; the caller
// removes the arguments. The order in which overlapping bytes move is part of
// each result: memcpy copies ascending words, then the odd byte; movmem and
// memmove always move correctly.
#pragma once

#include <cstdint>

// 1000:299E memcpy and 1000:40AA _fmemcpy: DX:AX = dest.
uint32_t rt_memcpy(uint32_t site, uint32_t dest, uint32_t src, uint16_t n);
uint32_t rt__fmemcpy(uint32_t site, uint32_t dest, uint32_t src, uint16_t n);
// 1000:29C4 setmem and 1000:40D0 _fsetmem: n bytes of the low byte of value.
void rt_setmem(uint32_t site, uint32_t dest, uint16_t n, uint16_t value);
void rt__fsetmem(uint32_t site, uint32_t dest, uint16_t n, uint16_t value);
// 1000:29EA memset and 1000:40F6 _fmemset: DX:AX = dest.
uint32_t rt_memset(uint32_t site, uint32_t dest, int16_t c, uint16_t n);
uint32_t rt__fmemset(uint32_t site, uint32_t dest, int16_t c, uint16_t n);
// 1000:2A0C movedata: copies as memcpy between srcseg:srcoff and destseg:destoff.
void rt_movedata(uint32_t site, uint16_t srcseg, uint16_t srcoff, uint16_t destseg,
                 uint16_t destoff, uint16_t n);
// 1000:2A30 movmem: note the order, source first.
void rt_movmem(uint32_t site, uint32_t src, uint32_t dest, uint16_t n);
// 1000:2A89 memmove: DX:AX = dest.
uint32_t rt_memmove(uint32_t site, uint32_t dest, uint32_t src, uint16_t n);

// The copy shared by memcpy, _fmemcpy and movedata (no frame of its own):
// n / 2 words in ascending order, each read before it is written, then the
// odd byte; no alignment step.
void rt_copy_words_then_byte(uint32_t src, uint32_t dest, uint16_t n);
