// The run-time library's qsort: a median-of-three quicksort that gathers the
// elements equal to the pivot, recurses into the smaller part and loops on
// the larger one. It is not stable; the exact order of its comparisons and
// exchanges decides where equal elements end up, and the game's rankings
// depend on it. Comparisons call the game's routine through the far-pointer
// dispatch (class QSORTCMP).
#pragma once

#include <cstdint>

// 1000:3396 qsort(base, n, width, compare), far, caller pops; AX = width.
void rt_qsort(uint32_t site, uint32_t base, uint16_t n, uint16_t width, uint32_t compare);
// 1000:3110 _qSortHelp, near, pops 6 (call_pascal): sorts n elements at pivot.
void rt__qSortHelp(uint32_t site, uint32_t pivot, uint16_t n);
// 1000:30E2 _qsortExchange, near, pops 8 (call_pascal): swaps two elements of
// g_qsortWidth bytes (an odd byte first, then words).
void rt__qsortExchange(uint32_t site, uint32_t a, uint32_t b);
// 1000:1423 __NearLongDiv, near, pops 8 (call_pascal): the dividend lies at the
// lowest offset, so it is the last native parameter. DX:AX = quotient, CX = 0.
int32_t rt___NearLongDiv(uint32_t site, int32_t divisor, int32_t dividend);
