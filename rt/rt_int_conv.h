// The run-time library's character case conversion and its integer-to-text
// and text-to-integer conversions. Character classes come from the _ctype
// table in the automatic data segment (bits: 1 white space, 4 upper case,
// 8 lower case).
#pragma once

#include <cstdint>

// 1000:194A tolower and 1000:1978 toupper: -1 stays -1; otherwise the low byte decides.
int16_t rt_tolower(uint32_t site, int16_t c);
int16_t rt_toupper(uint32_t site, int16_t c);
// 1000:2928 itoa: DX:AX = dest; a '-' only in radix 10; radix outside 2..36
// gives the empty text.
uint32_t rt_itoa(uint32_t site, int16_t value, uint32_t dest, int16_t radix);
// 1000:1ED2 atol: white space, one sign, decimal digits modulo 2^32; no
// overflow check, errno untouched.
int32_t rt_atol(uint32_t site, uint32_t s);
// 1000:157A __longtoa, near, pops its 14 bytes (call it with call_pascal):
// the shared converter; letter 'a' or 'A' for digits from 10 up.
uint32_t rt___longtoa(uint32_t site, int32_t value, uint32_t dest, uint16_t radix,
                      uint16_t signed_flag, uint16_t letter);
// 1000:15FC __utoa, near, pops its 6 bytes (call_pascal): the word in decimal.
uint32_t rt___utoa(uint32_t site, uint16_t value, uint32_t dest);
