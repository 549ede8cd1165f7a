/*
 * Converts reals between their stored bit fields and native doubles, building values with ldexp
 * and taking them apart with frexp. The memory readers fetch the dwords, lowest first, and pass
 * singles and doubles to the bit converters; the extended format is handled in its own reader and
 * writer. Sign, special values, zero and subnormals are treated apart from normal numbers, because
 * each has its own exponent field or implicit bit rule.
 */
#include "platform/vm/vm_real.h"

#include <cmath>
#include <limits>

#include "platform/vm/vm_mem.h"

namespace {

constexpr uint32_t kSign32 = 0x80000000u;

double quiet_nan(bool negative) {
    return std::copysign(std::numeric_limits<double>::quiet_NaN(), negative ? -1.0 : 1.0);
}

double signed_value(double magnitude, bool negative) {
    // Negating instead of multiplying fields keeps the sign of zero: a zero magnitude with the
    // sign bit set gives -0.0.
    return negative ? -magnitude : magnitude;
}

}  // namespace

double rt_f32_from_bits(uint32_t bits) {
    const bool negative = (bits & kSign32) != 0;
    const uint32_t e = (bits >> 23) & 0xFFu;
    const uint32_t f = bits & 0x7FFFFFu;
    if (e == 255) {
        if (f != 0) return quiet_nan(negative);
        return signed_value(std::numeric_limits<double>::infinity(), negative);
    }
    // A zero exponent field means no implicit leading bit, so f counts units of 2^-149. Otherwise
    // bit 23 is added: 0x3FC00000 has e = 127 and f = 0x400000, giving 12582912 x 2^-23 = 1.5.
    const double v =
        e == 0 ? std::ldexp(static_cast<double>(f), -149)
               : std::ldexp(static_cast<double>(f + (1u << 23)), static_cast<int>(e) - 150);
    return signed_value(v, negative);
}

double rt_f64_from_bits(uint32_t lo, uint32_t hi) {
    const bool negative = (hi & kSign32) != 0;
    const uint32_t e = (hi >> 20) & 0x7FFu;
    const uint64_t f = (static_cast<uint64_t>(hi & 0xFFFFFu) << 32) | lo;
    if (e == 2047) {
        if (f != 0) return quiet_nan(negative);
        return signed_value(std::numeric_limits<double>::infinity(), negative);
    }
    // The integer has at most 53 bits, so its conversion to double is exact before scaling. For
    // 1.0, e = 1023 and f = 0 give 2^52 x 2^-52.
    const double v = e == 0 ? std::ldexp(static_cast<double>(f), -1074)
                            : std::ldexp(static_cast<double>(f + (uint64_t{1} << 52)),
                                         static_cast<int>(e) - 1075);
    return signed_value(v, negative);
}

void rt_f64_to_bits(double x, uint32_t *lo, uint32_t *hi) {
    // signbit also sees the sign of -0.0 and of a NaN, which a comparison with zero would miss.
    const uint32_t sign = std::signbit(x) ? kSign32 : 0;
    uint32_t h = sign;
    uint32_t l = 0;
    if (std::isnan(x)) {
        h |= 0x7FF80000u;
    } else if (std::isinf(x)) {
        h |= 0x7FF00000u;
    } else if (x != 0.0) {
        const double a = std::fabs(x);
        int p = 0;
        // frexp gives m in [0.5, 1) with a = m x 2^p, half the usual 1.x form, hence p + 1022 for
        // the biased exponent. For 1.0, m = 0.5 and p = 1 give exponent 1023 and fraction 0.
        const double m = std::frexp(a, &p);
        uint64_t fraction = 0;
        uint32_t exponent = 0;
        // Subnormal: the exponent field stays 0 and the fraction counts units of 2^-1074.
        if (p + 1022 <= 0) {
            fraction = static_cast<uint64_t>(std::ldexp(a, 1074));
        } else {
            fraction = static_cast<uint64_t>(std::ldexp(m, 53)) - (uint64_t{1} << 52);
            exponent = static_cast<uint32_t>(p + 1022);
        }
        h |= exponent << 20 | static_cast<uint32_t>(fraction >> 32);
        l = static_cast<uint32_t>(fraction);
    }
    *lo = l;
    *hi = h;
}

double mem_rd_f32(uint32_t address) {
    return rt_f32_from_bits(mem_rd32(address));
}

double mem_rd_f64(uint32_t address) {
    const uint32_t lo = mem_rd32(address);
    const uint32_t hi = mem_rd32(fp_add(address, 4));
    return rt_f64_from_bits(lo, hi);
}

double mem_rd_f80(uint32_t address) {
    const uint32_t lo = mem_rd32(address);
    const uint32_t hi = mem_rd32(fp_add(address, 4));
    const uint16_t se = mem_rd16(fp_add(address, 8));
    const bool negative = (se & 0x8000u) != 0;
    const int e = se & 0x7FFF;
    if (e == 0x7FFF) {
        // The top bit of hi is the explicit integer bit, not fraction, so it is masked out when
        // telling infinity from NaN.
        if ((hi & 0x7FFFFFFFu) != 0 || lo != 0) return quiet_nan(negative);
        return signed_value(std::numeric_limits<double>::infinity(), negative);
    }
    // Two exact scalings and one rounding addition.
    const int k = e == 0 ? -16445 : e - 16446;
    // The integer bit is stored in hi, so none is added. For 1.0, e = 16383 gives k = -63, and hi
    // = 0x80000000 scales to 2^31 x 2^-31.
    const double v =
        std::ldexp(static_cast<double>(hi), k + 32) + std::ldexp(static_cast<double>(lo), k);
    return signed_value(v, negative);
}

void mem_wr_f32(uint32_t address, double x) {
    // The conversion to float rounds to nearest (ties to even) and overflows
    // to infinity; its bits are then taken apart by arithmetic like the others.
    const float f = static_cast<float>(x);
    uint32_t bits = std::signbit(f) ? kSign32 : 0;
    if (std::isnan(f)) {
        bits |= 0x7FC00000u;
    } else if (std::isinf(f)) {
        bits |= 0x7F800000u;
    } else if (f != 0.0f) {
        const double a = std::fabs(static_cast<double>(f));
        int p = 0;
        const double m = std::frexp(a, &p);
        // Tested on the already rounded single, so the scalings below yield whole numbers. The
        // smallest subnormal, 2^-149, has p = -148 and stores 1; 1.5 has m = 0.75 and p = 1, which
        // gives 127 << 23 | 0x400000.
        if (p + 126 <= 0) {
            bits |= static_cast<uint32_t>(std::ldexp(a, 149));
        } else {
            bits |= static_cast<uint32_t>(p + 126) << 23 |
                    (static_cast<uint32_t>(std::ldexp(m, 24)) - (1u << 23));
        }
    }
    mem_wr32(address, bits);
}

void mem_wr_f64(uint32_t address, double x) {
    uint32_t lo = 0;
    uint32_t hi = 0;
    rt_f64_to_bits(x, &lo, &hi);
    mem_wr32(address, lo);
    mem_wr32(fp_add(address, 4), hi);
}

void mem_wr_f80(uint32_t address, double x) {
    uint16_t se = std::signbit(x) ? 0x8000u : 0;
    uint64_t mantissa = 0;
    if (std::isnan(x)) {
        se |= 0x7FFF;
        mantissa = 0xC000000000000000u;
    } else if (std::isinf(x)) {
        se |= 0x7FFF;
        mantissa = 0x8000000000000000u;
    } else if (x != 0.0) {
        int p = 0;
        const double m = std::frexp(std::fabs(x), &p);
        // m x 2^64 lies in [2^63, 2^64), so it fits 64 bits with the integer bit set. Even the
        // smallest double subnormal (p = -1073) gets a positive exponent field, so no subnormal
        // case is needed.
        mantissa = static_cast<uint64_t>(std::ldexp(m, 64));
        se |= static_cast<uint16_t>(p + 16382);
    }
    mem_wr32(address, static_cast<uint32_t>(mantissa));
    mem_wr32(fp_add(address, 4), static_cast<uint32_t>(mantissa >> 32));
    mem_wr16(fp_add(address, 8), se);
}
