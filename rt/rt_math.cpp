// __ftol, pow, matherr and the floating-point routines that are not carried.
#include "rt/rt_math.h"

#include <cmath>

#include "core/gen/zan_frames.h"
#include "platform/vm/vm_real.h"
#include "platform/vm/vm_xlat.h"

namespace {

[[noreturn]] void not_exact(uint32_t value, const char *text) {
    vm_fault(FaultKind::NotEmulated, value, text);
}

}  // namespace

// 1000:110D __ftol
int32_t rt___ftol(uint32_t site, double x) {
    FrameGuard f(FR_rt___ftol, site);
    // The control word goes to the frame; its high byte gets the rounding
    // bits of truncation for the conversion and is restored afterwards.
    f.local<uint16_t>(-2) = 0x037F;
    const uint8_t high = mem_rd8(f.addr(-1));
    mem_wr8(f.addr(-1), high | 0x0C);
    int64_t v = INT64_MIN;
    if (!std::isnan(x) && std::fabs(x) < 9223372036854775808.0) v = static_cast<int64_t>(x);
    mem_wr8(f.addr(-1), high);
    return dxax(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))));
}

// 1000:0EC8 pow
double rt_pow(uint32_t site, double, double) {
    FrameGuard f(FR_rt_pow, site);
    const uint32_t xlo = f.arg32(0);
    const uint32_t xhi = f.arg32(4);
    const uint32_t ylo = f.arg32(8);
    const uint32_t yhi = f.arg32(12);
    const double x = rt_f64_from_bits(xlo, xhi);
    const double y = rt_f64_from_bits(ylo, yhi);
    const uint32_t xe = (xhi >> 20) & 0x7FF;
    const uint32_t ye = (yhi >> 20) & 0x7FF;
    if (xe == 0)
        not_exact(0x1000'0F2B,
                  "floating-point path not proven exact: pow with x zero or subnormal");
    if (xe == 0x7FF)
        not_exact(0x1000'0EFE, "floating-point path not proven exact: pow with x infinite or NaN");
    if (ye == 0) return 1.0;
    if (ye == 0x7FF)
        not_exact(0x1000'0EF8, "floating-point path not proven exact: pow with y infinite or NaN");
    if (std::trunc(y) != y)
        not_exact(0x1000'0F90, "floating-point path not proven exact: pow with y not an integer");
    const int ey = static_cast<int>(ye) - 1023;
    if (ey >= 63)
        not_exact(0x1000'0FE2, "floating-point path not proven exact: pow with |y| >= 2^63");
    if (ey >= 12)
        not_exact(0x1000'0FEB, "floating-point path not proven exact: pow with |y| >= 2^12");
    // The fast path's guard: 32 x x's exponent + twice its top four fraction
    // bits must fit a signed field of 16 - (ey + 1) bits.
    const int16_t c = static_cast<int16_t>(u16(2 * (xhi >> 16) - 0x7FE0));
    const int bits = 16 - (ey + 1);
    const int32_t lim = int32_t{1} << (bits - 1);
    if (c < -lim || c >= lim)
        not_exact(0x1000'0FEB, "floating-point path not proven exact: pow fast-path guard failed");
    const int ex = static_cast<int>(xe) - 1023;
    const uint32_t n = static_cast<uint32_t>(std::fabs(y));
    const int64_t scaled = int64_t{ex} * n;
    if ((xhi & 0xFFFFF) != 0 || xlo != 0 || scaled < -1022 || scaled > 1022)
        not_exact(0x1000'101B,
                  "floating-point path not proven exact: pow square and multiply with an x that is "
                  "not a power of two or a result out of range");
    // Square and multiply over the bits of |y| below its leading one; exact,
    // as x is a power of two and the result stays in range.
    double r = x;
    for (int b = ey - 1; b >= 0; --b) {
        r = r * r;
        if ((n >> b) & 1) r = r * x;
    }
    return y < 0 ? 1.0 / r : r;
}

// 1000:0E2E matherr
int16_t rt_matherr(uint32_t site, uint32_t) {
    FrameGuard f(FR_rt_matherr, site);
    const uint32_t e = f.arg32(0);
    const uint16_t type = mem_rd16(e);
    if (type == 4) {
        mem_wr_f64(fp_add(e, 22), 0.0);
        return ax(int16_t{1});
    }
    return ax(static_cast<int16_t>(type == 5));
}

// 1000:0E20 __pow10
double rt___pow10(uint32_t site, int16_t) {
    FrameGuard f(FR_rt___pow10, site);
    rt___Pow10Core(site);
    return 0.0;
}

// 1000:0D56 __Pow10Core
void rt___Pow10Core(uint32_t) {
    not_exact(0x1000'0D56, "floating-point path not proven exact: __Pow10Core");
}

// 1000:0221 __realcvt
void rt___realcvt(uint32_t, uint16_t, int16_t, uint32_t, int16_t, int16_t, int16_t) {
    not_exact(0x1000'0221, "floating-point path not proven exact: __realcvt (printf e/f/g)");
}

// 1000:01FE __TrimTrailingZerosAndPoint
void rt___TrimTrailingZerosAndPoint(uint32_t) {
    not_exact(0x1000'01FE,
              "floating-point path not proven exact: __TrimTrailingZerosAndPoint (only __realcvt "
              "calls it)");
}

// 1000:0754 __xcvt
void rt___xcvt(uint32_t) {
    not_exact(0x1000'0754, "floating-point path not proven exact: __xcvt");
}

// 1000:096A __StoreFourBCDDigits
void rt___StoreFourBCDDigits(uint32_t) {
    not_exact(
        0x1000'096A,
        "floating-point path not proven exact: __StoreFourBCDDigits (only __xcvt reaches it)");
}

// 1000:0988 __StorePackedBCD
void rt___StorePackedBCD(uint32_t) {
    not_exact(0x1000'0988, "floating-point path not proven exact: __StorePackedBCD");
}

// 1000:0C03 __LogCore
void rt___LogCore(uint32_t) {
    not_exact(0x1000'0C03, "floating-point path not proven exact: __LogCore");
}

// 1000:0C7D __ExpCore
void rt___ExpCore(uint32_t) {
    not_exact(0x1000'0C7D, "floating-point path not proven exact: __ExpCore");
}

// 1000:0E5A __ExpForPow
void rt___ExpForPow(uint32_t) {
    not_exact(0x1000'0E5A, "floating-point path not proven exact: __ExpForPow");
}

// 1000:1056 _matherr
void rt__matherr(uint32_t) {
    not_exact(0x1000'1056, "floating-point path not proven exact: _matherr (pow's error paths)");
}
