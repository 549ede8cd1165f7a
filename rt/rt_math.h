// The run-time library's floating-point routines: the truncation __ftol, pow
// for the cases that are carried exactly, the default matherr, and the
// routines whose results this system does not carry exactly: each of those
// stops the program with fault 8 naming it. The exact conversions between
// reals in emulated memory and native doubles are the machine's
// (platform/vm/vm_real.h).
#pragma once

#include <cstdint>

// 1000:110D __ftol, far: x truncated toward zero as a 64-bit integer (NaN and
// |x| >= 2^63 give 2^63); DX:AX = its low 32 bits.
int32_t rt___ftol(uint32_t site, double x);
// 1000:0EC8 pow(x, y), far, caller pops: x an exact power of two and y a small
// integer, or y zero; every other case stops the program (fault 8).
double rt_pow(uint32_t site, double x, double y);
// 1000:0E2E matherr(e), far: the default handler; AX = 1 for the types 4
// (its return value set to 0) and 5, else 0.
int16_t rt_matherr(uint32_t site, uint32_t e);

// Routines that are not carried: each stops the program with fault 8.
// 1000:0E20 __pow10 (stack: exponent) opens its frame first.
double rt___pow10(uint32_t site, int16_t exponent);
void rt___Pow10Core(uint32_t site);
// 1000:0221 __realcvt, the real-to-text conversion that printf's e, f and g
// reach through the vector g_realcvtVector. Its stack arguments, from the
// lowest offset: the value's address (near, in DS), the precision, the text
// buffer (far), the conversion character, the alternate flag, the type code
// (6 double, 8 long double); the caller removes them.
void rt___realcvt(uint32_t site, uint16_t value, int16_t ndec, uint32_t buffer, int16_t form_ch,
                  int16_t alt, int16_t type);
void rt___TrimTrailingZerosAndPoint(uint32_t site);
void rt___xcvt(uint32_t site);
void rt___StoreFourBCDDigits(uint32_t site);
void rt___StorePackedBCD(uint32_t site);
void rt___LogCore(uint32_t site);
void rt___ExpCore(uint32_t site);
void rt___ExpForPow(uint32_t site);
void rt__matherr(uint32_t site);
