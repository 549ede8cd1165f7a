// CRC-32 by slicing-by-8 tables, and on x86-64 processors with carry-less
// multiplication by folding 64 bytes a step (the method of Intel's paper "Fast
// CRC Computation for Generic Polynomials Using PCLMULQDQ"), about ten times
// faster again on long buffers.
#include "res/crc32.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/host/host_cpu.h"
#include "res/load_le.h"

namespace {

constexpr uint32_t kPoly = 0xEDB88320u;

struct CrcTables {
    uint32_t t[8][256];
};

constexpr CrcTables make_tables() {
    CrcTables tables{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? kPoly ^ (c >> 1) : c >> 1;
        tables.t[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; ++n)
        for (int k = 1; k < 8; ++k)
            tables.t[k][n] = tables.t[0][tables.t[k - 1][n] & 0xFF] ^ (tables.t[k - 1][n] >> 8);
    return tables;
}

constexpr CrcTables kTables = make_tables();

// Works on the inverted (running) register value.
uint32_t crc_tables(uint32_t c, const uint8_t *p, size_t n) {
    const auto &t = kTables.t;
    while (n >= 8) {
        uint64_t w = load64le(p) ^ c;
        c = t[7][w & 0xFF] ^ t[6][(w >> 8) & 0xFF] ^ t[5][(w >> 16) & 0xFF] ^
            t[4][(w >> 24) & 0xFF] ^ t[3][(w >> 32) & 0xFF] ^ t[2][(w >> 40) & 0xFF] ^
            t[1][(w >> 48) & 0xFF] ^ t[0][w >> 56];
        p += 8;
        n -= 8;
    }
    while (n--) c = t[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
    return c;
}

#if defined(__x86_64__)

// The accumulator carried forward 128 bits onto the next block.
__attribute__((target("pclmul,sse4.1"))) inline __m128i fold128(__m128i acc, __m128i next,
                                                                __m128i k) {
    __m128i lo = _mm_clmulepi64_si128(acc, k, 0x00);
    __m128i hi = _mm_clmulepi64_si128(acc, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(hi, lo), next);
}

// Folds n bytes (a multiple of 16, at least 64) into the inverted register
// value. k1..k5 are powers of x modulo the polynomial (bit-reflected, shifted
// by one) for folding across 512, 128 and 64 bits; the last pair is the
// polynomial itself and the Barrett constant for the final reduction.
__attribute__((target("pclmul,sse4.1"))) uint32_t crc_fold(uint32_t crc, const uint8_t *p,
                                                           size_t n) {
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);

    __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 0x00));
    __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 0x10));
    __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 0x20));
    __m128i x4 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 0x30));
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(int(crc)));
    p += 64;
    n -= 64;

    // Four lanes of 128 bits folded forward 512 bits at a time.
    while (n >= 64) {
        __m128i x5 = _mm_clmulepi64_si128(x1, k1k2, 0x00);
        __m128i x6 = _mm_clmulepi64_si128(x2, k1k2, 0x00);
        __m128i x7 = _mm_clmulepi64_si128(x3, k1k2, 0x00);
        __m128i x8 = _mm_clmulepi64_si128(x4, k1k2, 0x00);
        x1 = _mm_clmulepi64_si128(x1, k1k2, 0x11);
        x2 = _mm_clmulepi64_si128(x2, k1k2, 0x11);
        x3 = _mm_clmulepi64_si128(x3, k1k2, 0x11);
        x4 = _mm_clmulepi64_si128(x4, k1k2, 0x11);
        x1 = _mm_xor_si128(_mm_xor_si128(x1, x5),
                           _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 0x00)));
        x2 = _mm_xor_si128(_mm_xor_si128(x2, x6),
                           _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 0x10)));
        x3 = _mm_xor_si128(_mm_xor_si128(x3, x7),
                           _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 0x20)));
        x4 = _mm_xor_si128(_mm_xor_si128(x4, x8),
                           _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 0x30)));
        p += 64;
        n -= 64;
    }

    // The four lanes into one, then the rest 128 bits a step.
    x1 = fold128(x1, x2, k3k4);
    x1 = fold128(x1, x3, k3k4);
    x1 = fold128(x1, x4, k3k4);
    while (n >= 16) {
        x1 = fold128(x1, _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), k3k4);
        p += 16;
        n -= 16;
    }

    // 128 bits to 64, then to 32 by Barrett reduction.
    const __m128i mask32 = _mm_setr_epi32(~0, 0, ~0, 0);
    x2 = _mm_clmulepi64_si128(x1, k3k4, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_and_si128(x1, mask32);
    x1 = _mm_clmulepi64_si128(x1, k5, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    x2 = _mm_and_si128(x1, mask32);
    x2 = _mm_clmulepi64_si128(x2, poly, 0x10);
    x2 = _mm_and_si128(x2, mask32);
    x2 = _mm_clmulepi64_si128(x2, poly, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    return uint32_t(_mm_extract_epi32(x1, 1));
}

#endif

}  // namespace

uint32_t zip_crc32(uint32_t crc, const uint8_t *bytes, size_t count) {
    if (count == 0) return crc;
    uint32_t c = ~crc;
#if defined(__x86_64__)
    if (count >= 64 && host_cpu_clmul()) {
        size_t folded = count & ~size_t(15);
        c = crc_fold(c, bytes, folded);
        bytes += folded;
        count -= folded;
    }
#endif
    return ~crc_tables(c, bytes, count);
}
