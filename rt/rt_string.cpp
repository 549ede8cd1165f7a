// Zero-terminated texts in emulated memory. The results are those of the
// 16-bit library to the byte: comparisons give the difference of the bytes
// where they stop, not just its sign, and scans count in 16 bits.
#include "rt/rt_string.h"

#include "core/gen/zan_frames.h"
#include "platform/vm/vm_xlat.h"
#include "rt/rt_mem.h"

namespace {

// Call sites of the calls between these routines: the calling statement's
// ordinal after the entry, plus 5 for a far call.
constexpr uint32_t kSiteStrrchrStrlen = 0x1000'37B8;
constexpr uint32_t kSiteStpcpyStrlen = 0x1000'1EA2;
constexpr uint32_t kSiteStpcpyMemcpy = 0x1000'1EA3;

// The scan for a zero byte with a 16-bit count of at most 65,535 bytes
// (REPNE SCASB from CX = FFFF): the bytes scanned, the zero included when
// one was found within them.
uint16_t scan_bytes(uint32_t s, uint16_t max_bytes) {
    uint16_t n = 0;
    while (n < max_bytes) {
        const uint8_t b = mem_rd8(fp_add(s, n));
        ++n;
        if (b == 0) break;
    }
    return n;
}

// The length as the 16-bit code computes it: scanned bytes - 1. A text
// without a zero in 65,535 bytes gives 65,534.
uint16_t text_length(uint32_t s) {
    return static_cast<uint16_t>(scan_bytes(s, 0xFFFF) - 1);
}

// Compares up to n positions, stopping after the first difference: the byte
// of a minus the byte of b at the last position compared (0 when n is 0).
int16_t compare_bytes(uint32_t a, uint32_t b, uint16_t n) {
    int16_t diff = 0;
    for (uint16_t i = 0; i < n; ++i) {
        diff = static_cast<int16_t>(mem_rd8(fp_add(a, i)) - mem_rd8(fp_add(b, i)));
        if (diff != 0) break;
    }
    return diff;
}

void copy_bytes_up(uint32_t dest, uint32_t src, uint16_t n) {
    for (uint16_t i = 0; i < n; ++i) mem_wr8(fp_add(dest, i), mem_rd8(fp_add(src, i)));
}

uint8_t fold_upper(uint8_t b) {
    return b >= 'a' && b <= 'z' ? static_cast<uint8_t>(b - 32) : b;
}

}  // namespace

// 1000:3722 strlen
uint16_t rt_strlen(uint32_t site, uint32_t /*s*/) {
    FrameGuard f(FR_rt_strlen, site);
    const uint32_t s = f.arg32(0);
    if (s == 0) return ax(uint16_t{0});
    return ax(text_length(s));
}

// 1000:36B2 strcpy: the length first, then length + 1 bytes one by one upwards.
uint32_t rt_strcpy(uint32_t site, uint32_t /*dest*/, uint32_t /*src*/) {
    FrameGuard f(FR_rt_strcpy, site);
    const uint32_t dest = f.arg32(0);
    const uint32_t src = f.arg32(4);
    copy_bytes_up(dest, src, u16(text_length(src) + 1));
    return dxax(dest);
}

// 1000:363E strcat: src with its terminator onto dest's terminator; an odd
// source offset moves its first byte alone, then words, then a last odd byte.
uint32_t rt_strcat(uint32_t site, uint32_t /*dest*/, uint32_t /*src*/) {
    FrameGuard f(FR_rt_strcat, site);
    const uint32_t dest = f.arg32(0);
    uint32_t src = f.arg32(4);
    uint32_t to = fp_add(dest, text_length(dest));
    uint16_t n = u16(text_length(src) + 1);
    if (vm_off(src) & 1) {
        mem_wr8(to, mem_rd8(src));
        src = fp_add(src, 1);
        to = fp_add(to, 1);
        --n;
    }
    rt_copy_words_then_byte(src, to, n);
    return dxax(dest);
}

// 1000:3680 strcmp: at most length(s2) + 1 positions.
int16_t rt_strcmp(uint32_t site, uint32_t /*s1*/, uint32_t /*s2*/) {
    FrameGuard f(FR_rt_strcmp, site);
    const uint32_t s1 = f.arg32(0);
    const uint32_t s2 = f.arg32(4);
    return ax(compare_bytes(s1, s2, u16(text_length(s2) + 1)));
}

// 1000:3744 strncmp: the bytes of s2 up to its terminator, at most maxlen.
int16_t rt_strncmp(uint32_t site, uint32_t /*s1*/, uint32_t /*s2*/, uint16_t /*maxlen*/) {
    FrameGuard f(FR_rt_strncmp, site);
    const uint16_t maxlen = f.arg16(8);
    if (maxlen == 0) return ax(int16_t{0});
    const uint32_t s1 = f.arg32(0);
    const uint32_t s2 = f.arg32(4);
    return ax(compare_bytes(s1, s2, scan_bytes(s2, maxlen)));
}

// 1000:36DE stricmp: equal bytes go on; others are compared folded to upper
// case by the ASCII rule alone (no character table). The end of s1 gives
// 0 minus the unfolded byte of s2.
int16_t rt_stricmp(uint32_t site, uint32_t /*s1*/, uint32_t /*s2*/) {
    FrameGuard f(FR_rt_stricmp, site);
    const uint32_t s1 = f.arg32(0);
    const uint32_t s2 = f.arg32(4);
    for (uint16_t i = 0;; ++i) {
        const uint8_t a = mem_rd8(fp_add(s1, i));
        const uint8_t b = mem_rd8(fp_add(s2, i));
        if (a == 0) return ax(static_cast<int16_t>(-b));
        if (a == b) continue;
        const uint8_t fa = fold_upper(a);
        const uint8_t fb = fold_upper(b);
        if (fa != fb) return ax(static_cast<int16_t>(fa - fb));
    }
}

// 1000:377E strncpy: the bytes of src up to its terminator, at most maxlen,
// then zeros up to maxlen.
uint32_t rt_strncpy(uint32_t site, uint32_t /*dest*/, uint32_t /*src*/, uint16_t /*maxlen*/) {
    FrameGuard f(FR_rt_strncpy, site);
    const uint32_t dest = f.arg32(0);
    const uint32_t src = f.arg32(4);
    const uint16_t maxlen = f.arg16(8);
    const uint16_t n = maxlen == 0 ? 0 : scan_bytes(src, maxlen);
    copy_bytes_up(dest, src, n);
    for (uint16_t i = n; i < maxlen; ++i) mem_wr8(fp_add(dest, i), 0);
    return dxax(dest);
}

// 1000:37B2 strrchr: from the terminator back to the first byte.
uint32_t rt_strrchr(uint32_t site, uint32_t /*s*/, int16_t /*c*/) {
    FrameGuard f(FR_rt_strrchr, site);
    const uint32_t s = f.arg32(0);
    const uint8_t c = static_cast<uint8_t>(f.arg16(4));
    const uint16_t len = call_c(kSiteStrrchrStrlen, rt_strlen, s);
    for (uint32_t i = uint32_t{len} + 1; i != 0; --i) {
        const uint32_t p = fp_add(s, static_cast<int32_t>(i - 1));
        if (mem_rd8(p) == c) return dxax(p);
    }
    return dxax(uint32_t{0});
}

// 1000:37FE strstr
uint32_t rt_strstr(uint32_t site, uint32_t /*s1*/, uint32_t /*s2*/) {
    FrameGuard f(FR_rt_strstr, site);
    const uint32_t s1 = f.arg32(0);
    const uint32_t s2 = f.arg32(4);
    const uint16_t len2 = text_length(s2);
    if (len2 == 0) return dxax(s1);
    const uint16_t bytes1 = scan_bytes(s1, 0xFFFF);  // terminator included
    const uint8_t first = mem_rd8(s2);
    for (uint16_t i = 0; i < bytes1; ++i) {
        if (mem_rd8(fp_add(s1, i)) != first) continue;
        // Bytes of s1 after the hit, terminator included: too few for the rest
        // of s2 ends the search.
        if (bytes1 - i - 1 < len2) break;
        if (compare_bytes(fp_add(s1, i + 1), fp_add(s2, 1), u16(len2 - 1)) == 0)
            return dxax(fp_add(s1, i));
    }
    return dxax(uint32_t{0});
}

// 1000:1E9C stpcpy: strlen, then memcpy of length + 1 bytes.
uint32_t rt_stpcpy(uint32_t site, uint32_t /*dest*/, uint32_t /*src*/) {
    FrameGuard f(FR_rt_stpcpy, site);
    const uint32_t dest = f.arg32(0);
    const uint32_t src = f.arg32(4);
    const uint16_t len = call_c(kSiteStpcpyStrlen, rt_strlen, src);
    call_c(kSiteStpcpyMemcpy, rt_memcpy, dest, src, u16(len + 1));
    return dxax(fp_add(dest, len));
}
