// SHA-256 with two block functions: the processor's SHA extensions when it has
// them (chosen once at run time), a fully unrolled portable path otherwise.
#include "res/sha256.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
// Hashing runs sha256_init, any number of sha256_update calls and then sha256_final on one
// context; sha256_hex does all of it for a single buffer. Update hands whole 64-byte blocks to the
// function in g_blocks and keeps the remainder in the context, and final pads that remainder and
// writes the state out big-endian. Both block functions take and leave the state in the same
// order, so the choice between them may change from one call to the next. That choice is one
// global shared by all contexts.
#define ZAN_SHA256_X86 1
#endif

namespace {

// blocks_shani loads these four at a time by group number, so they must stay contiguous and in
// round order.
constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                  0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// n must lie in 1..31, as a shift by 32 would be undefined; the callers use fixed counts from 2 to
// 25.
inline uint32_t rotr(uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

// Built from single bytes, so neither the alignment of p nor the processor's byte order matters.
inline uint32_t load_be32(const uint8_t *p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline void store_be32(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// One round; the eight working variables rotate by renaming instead of moving.
#define SHA256_ROUND(a, b, c, d, e, f, g, h, k, w)                                                 \
    do {                                                                                           \
        const uint32_t t1_ =                                                                       \
            h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + (g ^ (e & (f ^ g))) + (k) + (w);        \
        const uint32_t t2_ = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) | (c & (a | b))); \
        d += t1_;                                                                                  \
        h = t1_ + t2_;                                                                             \
    } while (0)

// Message schedule word i (i >= 16) in the 16-word ring.
#define SHA256_SCHED(w, i)                                                               \
    (w[(i)&15] +=                                                                        \
     (rotr(w[((i)-2) & 15], 17) ^ rotr(w[((i)-2) & 15], 19) ^ (w[((i)-2) & 15] >> 10)) + \
     w[((i)-7) & 15] +                                                                   \
     (rotr(w[((i)-15) & 15], 7) ^ rotr(w[((i)-15) & 15], 18) ^ (w[((i)-15) & 15] >> 3)))

// After eight rounds the names are back in their first positions, so these groups can be chained
// with no moves between them. W names a macro, and the round uses its word exactly once; that
// matters because the scheduled form changes the ring each time it is evaluated.
#define SHA256_EIGHT(i, W)                                             \
    SHA256_ROUND(a, b, c, d, e, f, g, h, kRound[(i) + 0], W((i) + 0)); \
    SHA256_ROUND(h, a, b, c, d, e, f, g, kRound[(i) + 1], W((i) + 1)); \
    SHA256_ROUND(g, h, a, b, c, d, e, f, kRound[(i) + 2], W((i) + 2)); \
    SHA256_ROUND(f, g, h, a, b, c, d, e, kRound[(i) + 3], W((i) + 3)); \
    SHA256_ROUND(e, f, g, h, a, b, c, d, kRound[(i) + 4], W((i) + 4)); \
    SHA256_ROUND(d, e, f, g, h, a, b, c, kRound[(i) + 5], W((i) + 5)); \
    SHA256_ROUND(c, d, e, f, g, h, a, b, kRound[(i) + 6], W((i) + 6)); \
    SHA256_ROUND(b, c, d, e, f, g, h, a, kRound[(i) + 7], W((i) + 7))

// The data need no alignment, and a count of zero leaves the state as it was.
void blocks_portable(uint32_t state[8], const uint8_t *data, size_t nblocks) {
    for (; nblocks > 0; --nblocks, data += 64) {
        // Sixteen words are enough because each new word replaces the one 16 places back. For i =
        // 16, w[0] still holds word 0 and gains terms from w[14], w[9] and w[1].
        uint32_t w[16];
        for (int i = 0; i < 16; ++i) w[i] = load_be32(data + 4 * i);
        uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
#define W_PLAIN(i) w[i]
#define W_SCHED(i) SHA256_SCHED(w, i)
        SHA256_EIGHT(0, W_PLAIN);
        SHA256_EIGHT(8, W_PLAIN);
        // From round 16 on, each word is computed just before its round, so the rounds must run in
        // ascending order.
        SHA256_EIGHT(16, W_SCHED);
        SHA256_EIGHT(24, W_SCHED);
        SHA256_EIGHT(32, W_SCHED);
        SHA256_EIGHT(40, W_SCHED);
        SHA256_EIGHT(48, W_SCHED);
        SHA256_EIGHT(56, W_SCHED);
#undef W_PLAIN
#undef W_SCHED
        // The block's result is added to the state it started from, which is why the rounds work
        // on copies.
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
        state[5] += f;
        state[6] += g;
        state[7] += h;
    }
}

#ifdef ZAN_SHA256_X86

// Lets a single function use these instructions without building the whole file for them. Such a
// function may run only after cpu_has_sha has returned true.
#define ZAN_SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))

// Four rounds: the message words of group i plus their constants, then two
// double-rounds (the instruction takes two rounds' inputs in the low half).
#define SHANI_FOUR(i, msg)                                                              \
    do {                                                                                \
        __m128i m_ = _mm_add_epi32(                                                     \
            msg, _mm_loadu_si128(reinterpret_cast<const __m128i *>(&kRound[4 * (i)]))); \
        cdgh = _mm_sha256rnds2_epu32(cdgh, abef, m_);                                   \
        m_ = _mm_shuffle_epi32(m_, 0x0E);                                               \
        abef = _mm_sha256rnds2_epu32(abef, cdgh, m_);                                   \
    } while (0)

// Next four schedule words from the previous sixteen (m0 oldest .. m3 newest); result in m0.
#define SHANI_SCHED(m0, m1, m2, m3)                         \
    do {                                                    \
        m0 = _mm_sha256msg1_epu32(m0, m1);                  \
        m0 = _mm_add_epi32(m0, _mm_alignr_epi8(m3, m2, 4)); \
        m0 = _mm_sha256msg2_epu32(m0, m3);                  \
    } while (0)

ZAN_SHA_TARGET void blocks_shani(uint32_t state[8], const uint8_t *data, size_t nblocks) {
    // Reverses the bytes within each 32-bit lane, because message words are big-endian: result
    // byte 0 comes from byte 3, byte 4 from byte 7.
    const __m128i byteswap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    // The instructions keep the state as (A, B, E, F) and (C, D, G, H).
    __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i *>(&state[0]));
    // Register names list the lanes from highest to lowest, so loading e, f, g, h from memory
    // gives hgfe.
    __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i *>(&state[4]));
    // 0xB1 swaps neighbouring lanes and 0x1B reverses all four; the two lines after them then pick
    // 64-bit halves to form abef and cdgh.
    __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);

    for (; nblocks > 0; --nblocks, data += 64) {
        // Kept for the addition at the end of the block, as the rounds overwrite both registers.
        const __m128i abef_in = abef, cdgh_in = cdgh;
        const __m128i *p = reinterpret_cast<const __m128i *>(data);
        __m128i m0 = _mm_shuffle_epi8(_mm_loadu_si128(p + 0), byteswap);
        __m128i m1 = _mm_shuffle_epi8(_mm_loadu_si128(p + 1), byteswap);
        __m128i m2 = _mm_shuffle_epi8(_mm_loadu_si128(p + 2), byteswap);
        __m128i m3 = _mm_shuffle_epi8(_mm_loadu_si128(p + 3), byteswap);
        SHANI_FOUR(0, m0);
        SHANI_FOUR(1, m1);
        SHANI_FOUR(2, m2);
        SHANI_FOUR(3, m3);
        // i counts groups of four rounds: 4 groups above and 12 here make 64 rounds. Each schedule
        // step overwrites the oldest register, so the roles shift by one and are back in place
        // after four steps.
        for (int i = 4; i < 16; i += 4) {
            SHANI_SCHED(m0, m1, m2, m3);
            SHANI_FOUR(i + 0, m0);
            SHANI_SCHED(m1, m2, m3, m0);
            SHANI_FOUR(i + 1, m1);
            SHANI_SCHED(m2, m3, m0, m1);
            SHANI_FOUR(i + 2, m2);
            SHANI_SCHED(m3, m0, m1, m2);
            SHANI_FOUR(i + 3, m3);
        }
        abef = _mm_add_epi32(abef, abef_in);
        cdgh = _mm_add_epi32(cdgh, cdgh_in);
    }

    // Back to (A, B, C, D) and (E, F, G, H).
    __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    // Takes a, b from the low half of feba and c, d from the high half of dchg; the next line
    // collects e, f, g, h from the other halves.
    dcba = _mm_blend_epi16(feba, dchg, 0xF0);
    hgfe = _mm_alignr_epi8(dchg, feba, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(&state[0]), dcba);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(&state[4]), hgfe);
}

// All three features are required because blocks_shani is built with all of them enabled.
bool cpu_has_sha() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    // Leaf 1 reports SSSE3 in ECX bit 9 and SSE4.1 in bit 19. They must be read out now, as the
    // next query overwrites c.
    const bool ssse3 = (c & (1u << 9)) != 0, sse41 = (c & (1u << 19)) != 0;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    // Leaf 7, subleaf 0 reports the SHA extensions in EBX bit 29.
    return ssse3 && sse41 && (b & (1u << 29)) != 0;
}

#endif  // ZAN_SHA256_X86

using BlockFn = void (*)(uint32_t *, const uint8_t *, size_t);

// On processors other than x86 the test is not compiled in and the portable function is the sole
// choice.
BlockFn pick_blocks() {
#ifdef ZAN_SHA256_X86
    if (cpu_has_sha()) return blocks_shani;
#endif
    return blocks_portable;
}

// Constant-initialised, so a digest taken during another file's static
// initialisation works; the processor's choice is made right after.
BlockFn g_blocks = blocks_portable;
// The initialiser does two things: it switches g_blocks to the chosen function and keeps that
// choice, so that sha256_force_portable can return to it.
const BlockFn g_best = g_blocks = pick_blocks();

}  // namespace

// Needed before the first update, and again before a context is used for another message.
void sha256_init(Sha256Context *ctx) {
    std::memcpy(ctx->state, kInitial, sizeof kInitial);
    std::memset(ctx->block, 0, sizeof ctx->block);
    ctx->block_count = 0;
    ctx->length_lo = 0;
    ctx->length_hi = 0;
}

void sha256_update(Sha256Context *ctx, const void *bytes, size_t length) {
    // Returning here means bytes may be null when the length is zero.
    if (length == 0) return;
    const uint8_t *p = static_cast<const uint8_t *>(bytes);
    // The two halves are joined so that the carry is kept: 0xFFFFFFFF plus 1 gives a low half of 0
    // and a high half of 1.
    const uint64_t total = (uint64_t(ctx->length_hi) << 32 | ctx->length_lo) + length;
    ctx->length_lo = uint32_t(total);
    ctx->length_hi = uint32_t(total >> 32);

    // Between calls block_count stays in 0..63. With 10 bytes waiting and 200 arriving, 54
    // complete the block, 128 are hashed as two blocks and 18 are kept.
    if (ctx->block_count > 0) {
        size_t take = 64 - ctx->block_count;
        if (take > length) take = length;
        std::memcpy(ctx->block + ctx->block_count, p, take);
        ctx->block_count += uint32_t(take);
        p += take;
        length -= take;
        // Still not full, so the input has been used up and waits for more.
        if (ctx->block_count < 64) return;
        g_blocks(ctx->state, ctx->block, 1);
        ctx->block_count = 0;
    }
    if (length >= 64) {
        const size_t n = length / 64;
        // Whole blocks are hashed straight from the caller's memory, without a copy through the
        // context.
        g_blocks(ctx->state, p, n);
        p += n * 64;
        length -= n * 64;
    }
    if (length > 0) {
        // The block buffer is empty at this point, so the remainder goes to its start.
        std::memcpy(ctx->block, p, length);
        ctx->block_count = uint32_t(length);
    }
}

void sha256_final(Sha256Context *ctx, uint8_t digest[32]) {
    // The padding stores the message length in bits, hence the shift by 3.
    const uint64_t bits = (uint64_t(ctx->length_hi) << 32 | ctx->length_lo) << 3;
    uint32_t n = ctx->block_count;
    // At most 63 bytes are waiting, so the marker byte fits.
    ctx->block[n++] = 0x80;
    // The last 8 bytes of the final block hold the length. A remainder of 55 bytes plus the marker
    // just fits before them; with 56 a further block is needed.
    if (n > 56) {
        std::memset(ctx->block + n, 0, 64 - n);
        g_blocks(ctx->state, ctx->block, 1);
        n = 0;
    }
    std::memset(ctx->block + n, 0, 56 - n);
    store_be32(ctx->block + 56, uint32_t(bits >> 32));
    store_be32(ctx->block + 60, uint32_t(bits));
    g_blocks(ctx->state, ctx->block, 1);
    for (int i = 0; i < 8; ++i) store_be32(digest + 4 * i, ctx->state[i]);
    // The state and the length are not reset, so a new message has to begin with sha256_init.
    ctx->block_count = 0;
}

// text receives 64 lower-case digits and the terminator, the high half of each byte first: 0xAF
// becomes "af".
void sha256_hex(const void *bytes, size_t length, char text[65]) {
    static const char kDigits[] = "0123456789abcdef";
    Sha256Context ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, bytes, length);
    uint8_t digest[32];
    sha256_final(&ctx, digest);
    for (int i = 0; i < 32; ++i) {
        text[2 * i] = kDigits[digest[i] >> 4];
        text[2 * i + 1] = kDigits[digest[i] & 15];
    }
    text[64] = '\0';
}

bool sha256_accelerated() {
    // Tells which function is in use now, so it is false while the portable one is forced,
    // whatever the processor offers.
    return g_blocks != blocks_portable;
}

// Switching off restores the start-up choice, which may itself be the portable function. g_blocks
// is a plain variable without a lock, so call this while no other thread is hashing.
void sha256_force_portable(bool on) {
    g_blocks = on ? blocks_portable : g_best;
}

// Unity batches: the macros end with this file.
#undef SHA256_ROUND
#undef SHA256_SCHED
#undef SHA256_EIGHT
#undef SHANI_FOUR
#undef SHANI_SCHED
#undef ZAN_SHA_TARGET
#undef ZAN_SHA256_X86
