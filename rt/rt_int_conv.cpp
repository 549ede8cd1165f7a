// Case conversion by the character-class table, integers to text and text to
// integers. itoa is the game's number formatter; atol reads numbers in
// texts the way the 16-bit library did, overflow wrapping silently.
#include "rt/rt_int_conv.h"

#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"

namespace {

// Character classes of _ctype (entry c + 1 for the character c).
constexpr uint8_t kClassSpace = 1;
constexpr uint8_t kClassUpper = 4;
constexpr uint8_t kClassLower = 8;

uint8_t char_class(uint8_t c) {
    return gv::_ctype[c + 1];
}

// Call sites of the near calls of __longtoa: the calling statement's ordinal
// after the entry, plus 3.
constexpr uint32_t kSiteItoaLongtoa = 0x1000'292D;
constexpr uint32_t kSiteUtoaLongtoa = 0x1000'1600;

constexpr int16_t kDigitBufferBp = -34;  // __longtoa's 34-byte digit buffer

}  // namespace

// 1000:194A tolower
int16_t rt_tolower(uint32_t site, int16_t /*c*/) {
    FrameGuard f(FR_rt_tolower, site);
    const int16_t c = static_cast<int16_t>(f.arg16(0));
    if (c == -1) return ax(c);
    const uint8_t b = static_cast<uint8_t>(c);
    return ax(static_cast<int16_t>((char_class(b) & kClassUpper) ? b + 32 : b));
}

// 1000:1978 toupper
int16_t rt_toupper(uint32_t site, int16_t /*c*/) {
    FrameGuard f(FR_rt_toupper, site);
    const int16_t c = static_cast<int16_t>(f.arg16(0));
    if (c == -1) return ax(c);
    const uint8_t b = static_cast<uint8_t>(c);
    return ax(static_cast<int16_t>((char_class(b) & kClassLower) ? b - 32 : b));
}

// 1000:157A __longtoa: digits least significant first into the frame's
// buffer, then most significant first to dest.
uint32_t rt___longtoa(uint32_t site, int32_t /*value*/, uint32_t /*dest*/, uint16_t /*radix*/,
                      uint16_t /*signed_flag*/, uint16_t /*letter*/) {
    FrameGuard f(FR_rt___longtoa, site);
    const uint8_t letter = static_cast<uint8_t>(f.arg16(0));
    const uint8_t signed_flag = static_cast<uint8_t>(f.arg16(2));
    const uint16_t radix = f.arg16(4);
    const uint32_t dest = f.arg32(6);
    uint32_t value = f.arg32(10);
    uint32_t out = dest;
    if (radix >= 2 && radix <= 36) {
        if (signed_flag != 0 && static_cast<int32_t>(value) < 0) {
            mem_wr8(out, '-');
            out = fp_add(out, 1);
            value = 0u - value;
        }
        const uint32_t buffer = f.addr(kDigitBufferBp);
        uint16_t count = 0;
        // While the high word is not 0: high word by the radix, then the
        // remainder with the low word; then 16-bit divisions of the low word.
        while (hi16(value) != 0) {
            const uint16_t q_hi = u16(hi16(value) / radix);
            const uint32_t rest = mk32(u16(hi16(value) % radix), lo16(value));
            mem_wr8(fp_add(buffer, count++), rest % radix);
            value = mk32(q_hi, u16(rest / radix));
        }
        uint16_t low = lo16(value);
        do {
            mem_wr8(fp_add(buffer, count++), low % radix);
            low = u16(low / radix);
        } while (low != 0);
        while (count != 0) {
            const uint8_t digit = mem_rd8(fp_add(buffer, --count));
            mem_wr8(out, digit < 10 ? '0' + digit : letter + digit - 10);
            out = fp_add(out, 1);
        }
    }
    mem_wr8(out, 0);
    cpu.cx = 0;
    return dxax(dest);
}

// 1000:2928 itoa: the int sign-extended in radix 10, taken as unsigned in
// every other radix, so only radix 10 shows a '-' (itoa(-1, 16) is ffff).
uint32_t rt_itoa(uint32_t site, int16_t /*value*/, uint32_t /*dest*/, int16_t /*radix*/) {
    FrameGuard f(FR_rt_itoa, site);
    const uint16_t word = f.arg16(0);
    const uint32_t dest = f.arg32(2);
    const uint16_t radix = f.arg16(6);
    const int32_t value = radix == 10 ? int32_t{static_cast<int16_t>(word)} : int32_t{word};
    return dxax(call_pascal(kSiteItoaLongtoa, rt___longtoa, value, dest, radix, uint16_t{1},
                            uint16_t{'a'}));
}

// 1000:15FC __utoa
uint32_t rt___utoa(uint32_t site, uint16_t /*value*/, uint32_t /*dest*/) {
    FrameGuard f(FR_rt___utoa, site);
    const uint32_t dest = f.arg32(0);
    const uint16_t word = f.arg16(4);
    return dxax(call_pascal(kSiteUtoaLongtoa, rt___longtoa, int32_t{word}, dest, uint16_t{10},
                            uint16_t{0}, uint16_t{'a'}));
}

// 1000:1ED2 atol: white space by _ctype, one sign (no white space after it),
// decimal digits; the value wraps modulo 2^32 and errno is never touched.
int32_t rt_atol(uint32_t site, uint32_t /*s*/) {
    FrameGuard f(FR_rt_atol, site);
    uint32_t p = f.arg32(0);
    uint8_t b = mem_rd8(p);
    while (char_class(b) & kClassSpace) {
        p = fp_add(p, 1);
        b = mem_rd8(p);
    }
    const bool negative = b == '-';
    if (b == '-' || b == '+') {
        p = fp_add(p, 1);
        b = mem_rd8(p);
    }
    uint32_t value = 0;
    while (b >= '0' && b <= '9') {
        value = value * 10 + (b - '0');
        p = fp_add(p, 1);
        b = mem_rd8(p);
    }
    if (negative) value = 0u - value;
    return dxax(static_cast<int32_t>(value));
}
