// Resampling of a frame into the view: integer magnification, "nearest" and
// "sharp" (area) filters, whole-view and damaged-rectangle redraws.
//
// Rows that repeat the row above are copied; "sharp" makes one vertical pass
// per view row over just the needed source columns, then one horizontal pass.
// Where a row or a column has a single tap (weight exactly 65536) the fixed-
// point rule reduces to a copy or a 32-bit rounding, which the code takes as a
// shortcut; every result equals the per-pixel rule.
//
// A picture magnified across by a fraction (every column one source column
// or a blend of two neighbours) goes without branches: every column is the
// blend of its left and right source columns through the per-column tables
// (a single column has weight 0 on its right one), 8 columns at a time with
// AVX2 where the processor has it (each group's 8 source columns loaded once
// and spread to the columns by a permutation), one at a time otherwise.
// Magnified at least about twice across, a row shows only two values per
// source column: the column itself and its blend with the next one (by the
// weight of the one view column that straddles them). With AVX2 those are
// worked out once per row, 8 source columns at a time, and each group of 8
// view columns takes its values from them by one permutation: the blends
// cost a third of what they cost per view column, and the view's columns
// are written with no arithmetic.
#include "present/present_scale.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/host/host.h"
#include "platform/host/host_cpu.h"

namespace {

using i64 = int64_t;
constexpr uint32_t kRgb = 0x00FFFFFFu;

i64 floor_div(i64 n, i64 d) {
    i64 q = n / d;
    if ((n % d != 0) && ((n < 0) != (d < 0))) q--;
    return q;
}

i64 ceil_div(i64 n, i64 d) {
    return -floor_div(-n, d);
}

template <typename T>
T *alloc_array(i64 n) {
    return static_cast<T *>(host_alloc(static_cast<uint64_t>(std::max<i64>(n, 1)) * sizeof(T)));
}

// Makes the weights of one destination pixel sum to exactly 65536 by moving the
// first of its largest weights. With extreme minification (hundreds of source
// pixels to one) the rounded weights can exceed 65536 by more than that weight
// holds; lowering it below 0 would wrap and wreck the pixel's colour, so the
// rest of the excess then comes off the next largest weights in turn.
void balance_weights(uint32_t *w, int32_t n) {
    i64 sum = 0;
    int32_t largest = 0;
    for (int32_t k = 0; k < n; k++) {
        sum += w[k];
        if (w[k] > w[largest]) largest = k;
    }
    const i64 excess = sum - 65536;
    if (excess <= i64(w[largest])) {
        w[largest] = static_cast<uint32_t>(i64(w[largest]) - excess);
        return;
    }
    // Largest first, the earlier of equal weights first.
    int32_t *order = alloc_array<int32_t>(n);
    for (int32_t k = 0; k < n; k++) order[k] = k;
    std::stable_sort(order, order + n, [&](int32_t a, int32_t b) { return w[a] > w[b]; });
    i64 left = excess;
    for (int32_t k = 0; k < n && left > 0; k++) {
        const i64 d = std::min<i64>(left, w[order[k]]);
        w[order[k]] -= static_cast<uint32_t>(d);
        left -= d;
    }
    host_free(order);
}

// A layout whose tables and factors keep every source index in range.
bool usable(const ViewLayout &l) {
    if (l.view_w < 1 || l.view_h < 1 || l.src_w < 1 || l.src_h < 1 || l.pic_w < 1 || l.pic_h < 1)
        return false;
    if (l.fitted) return true;
    return l.kx >= 1 && l.ky >= 1 && l.pic_w <= i64(l.kx) * l.src_w &&
           l.pic_h <= i64(l.ky) * l.src_h;
}

// Writes pixel p to out[k .. k + len - 1] of a row of n pixels. Short runs
// take one or two 16-byte stores that may reach past the run (never past the
// row): the row is written left to right, so the next run overwrites them.
inline void put_run(uint32_t *out, int32_t k, int32_t len, int32_t n, uint32_t p) {
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi32(static_cast<int>(p));
    if (len <= 4 && k + 4 <= n) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + k), v);
        return;
    }
    if (len <= 8 && k + 8 <= n) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + k), v);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + k + 4), v);
        return;
    }
#endif
    for (int32_t j = 0; j < len; j++) out[k + j] = p;
}

// Source pixels c .. c + 4m - 1 each written K times from out[k] on
// (K = 2, 3, 4): four pixels loaded, spread by shuffles, K stores.
#if defined(__SSE2__)
template <int K>
int32_t spread4(const uint32_t *s, int32_t c, uint32_t *out, int32_t k, int32_t n) {
    const __m128i rgb_mask = _mm_set1_epi32(static_cast<int>(kRgb));
    for (; k + 4 * K <= n; k += 4 * K, c += 4) {
        const __m128i v =
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s + c)), rgb_mask);
        __m128i *o = reinterpret_cast<__m128i *>(out + k);
        if constexpr (K == 2) {
            _mm_storeu_si128(o, _mm_unpacklo_epi32(v, v));
            _mm_storeu_si128(o + 1, _mm_unpackhi_epi32(v, v));
        } else if constexpr (K == 3) {
            _mm_storeu_si128(o, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 0, 0)));
            _mm_storeu_si128(o + 1, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 1, 1)));
            _mm_storeu_si128(o + 2, _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 2)));
        } else {
            _mm_storeu_si128(o, _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 0, 0, 0)));
            _mm_storeu_si128(o + 1, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 1, 1, 1)));
            _mm_storeu_si128(o + 2, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 2, 2)));
            _mm_storeu_si128(o + 3, _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 3)));
        }
    }
    return k;
}
#endif

// One view row of a whole-number horizontal magnification: n view columns
// from picture column i0, source pixel c written kx times for columns
// c x kx .. c x kx + kx - 1.
void integer_row(const uint32_t *s, uint32_t *out, int32_t i0, int32_t n, int32_t kx) {
    if (kx == 1) {
        for (int32_t k = 0; k < n; k++) out[k] = s[i0 + k] & kRgb;
        return;
    }
    int32_t c = i0 / kx, k = 0;
    if (i0 % kx) {  // enter the first source pixel at its phase
        k = std::min(kx - i0 % kx, n);
        put_run(out, 0, k, n, s[c++] & kRgb);
    }
#if defined(__SSE2__)
    const int32_t k_before = k;
    if (kx == 2) k = spread4<2>(s, c, out, k, n);
    if (kx == 3) k = spread4<3>(s, c, out, k, n);
    if (kx == 4) k = spread4<4>(s, c, out, k, n);
    c += (k - k_before) / kx;
#endif
    for (; k < n; k += kx) put_run(out, k, std::min(kx, n - k), n, s[c++] & kRgb);
}

uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) {
    return r << 16 | g << 8 | b;
}

// ---- Columns blending two neighbours -------------------------------------------
//
// Per channel, a row with a single source row: left value q, right value p,
// right weight w (the left one 65536 - w): (w p + (65536 - w) q + 32768) >> 16,
// which is q + ((w (p - q) + 32768) >> 16) (an arithmetic shift) in 32 bits.
// A row blended from several source rows works on the vertical sums A
// (< 2^24, the accumulators): (w Ap + (65536 - w) Aq + 2^31) >> 32 needs 40
// bits; with A = 65536 h + l it is (X + (Y >> 16) + 32768) >> 16 where
// X = w hp + (65536 - w) hq (< 2^24) and Y = w lp + (65536 - w) lq (< 2^32),
// all in unsigned 32 bits.

inline uint32_t pair_channel(uint32_t q, uint32_t p, int32_t w, int shift) {
    const int32_t qc = static_cast<int32_t>(q >> shift & 255);
    const int32_t pc = static_cast<int32_t>(p >> shift & 255);
    return static_cast<uint32_t>(qc + ((w * (pc - qc) + 32768) >> 16));
}

inline uint32_t pair_sum(uint32_t aq, uint32_t ap, uint32_t w) {
    const uint32_t v = 65536 - w;
    const uint32_t x = w * (ap >> 16) + v * (aq >> 16);
    const uint32_t y = w * (ap & 0xFFFF) + v * (aq & 0xFFFF);
    return (x + (y >> 16) + 32768) >> 16;
}

// Source column lo blended with lo + 1 by w (lo alone for w = 0): from source
// row s, or from the accumulators when s is null.
inline uint32_t pair_value(const ViewScaler &sc, const uint32_t *s, int32_t lo, int32_t w) {
    const int32_t hi = lo + (w > 0);
    if (s) {
        const uint32_t q = s[lo], p = s[hi];
        return rgb(pair_channel(q, p, w, 16), pair_channel(q, p, w, 8), pair_channel(q, p, w, 0));
    }
    const uint32_t *ar = sc.acc, *ag = sc.acc + sc.layout.src_w, *ab = ag + sc.layout.src_w;
    const uint32_t uw = static_cast<uint32_t>(w);
    return rgb(pair_sum(ar[lo], ar[hi], uw), pair_sum(ag[lo], ag[hi], uw),
               pair_sum(ab[lo], ab[hi], uw));
}

// Columns i0 + k for k in [k0, k1) one at a time.
void pairs_scalar(const ViewScaler &sc, const uint32_t *s, uint32_t *out, int32_t i0, int32_t k0,
                  int32_t k1) {
    for (int32_t k = k0; k < k1; k++) out[k] = pair_value(sc, s, sc.x_lo[i0 + k], sc.x_wt[i0 + k]);
}

// The distinct values of source columns c0 .. c1 one at a time.
void distinct_scalar(const ViewScaler &sc, const uint32_t *s, int32_t c0, int32_t c1) {
    for (int32_t c = c0; c <= c1; c++) {
        sc.distinct[2 * c] = pair_value(sc, s, c, 0);
        sc.distinct[2 * c + 1] = pair_value(sc, s, c, sc.pair_wt[c]);
    }
}

// Column i's entry of the distinct values.
inline int32_t distinct_entry(const ViewScaler &sc, int32_t i) {
    return 2 * sc.x_lo[i] + (sc.x_wt[i] > 0);
}

#if defined(__x86_64__)
#define ZAN_HAVE_SCALE_AVX2 1
// Groups g0 .. g1 - 1 (columns 8 g0 .. 8 g1 - 1, out[k] being column i0 + k)
// with AVX2; compiled for it and only called once the processor is known to
// have it.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace scale_avx2 {

using V = __m256i;

inline V channel(V v, int shift) {
    return _mm256_and_si256(_mm256_srli_epi32(v, shift), _mm256_set1_epi32(255));
}

// The left and right source values of the group's 8 columns from the 8
// values at p (the right index of a single column may be any in the group:
// its weight is 0).
inline void spread(const uint32_t *p, V q_index, V *q, V *r) {
    const V window = _mm256_loadu_si256(reinterpret_cast<const V *>(p));
    const V r_index =
        _mm256_min_epi32(_mm256_add_epi32(q_index, _mm256_set1_epi32(1)), _mm256_set1_epi32(7));
    *q = _mm256_permutevar8x32_epi32(window, q_index);
    *r = _mm256_permutevar8x32_epi32(window, r_index);
}

inline V load(const int32_t *p) {
    return _mm256_loadu_si256(reinterpret_cast<const V *>(p));
}

inline V load(const uint32_t *p) {
    return _mm256_loadu_si256(reinterpret_cast<const V *>(p));
}

inline void store(uint32_t *p, V v) {
    _mm256_storeu_si256(reinterpret_cast<V *>(p), v);
}

// Left values q blended with right values p by the right weights w.
inline V blend(V q, V p, V w) {
    const V half = _mm256_set1_epi32(32768);
    V res = _mm256_setzero_si256();
    for (int shift : {16, 8, 0}) {
        const V qc = channel(q, shift), pc = channel(p, shift);
        const V d = _mm256_mullo_epi32(w, _mm256_sub_epi32(pc, qc));
        const V c = _mm256_add_epi32(qc, _mm256_srai_epi32(_mm256_add_epi32(d, half), 16));
        res = _mm256_or_si256(res, _mm256_slli_epi32(c, shift));
    }
    return res;
}

// Left sums aq blended with right sums ap by the right weights w, one
// channel. X = 65536 hq + w (hp - hq) is exact in signed 32 bits and Y =
// 65536 lq + w (lp - lq) exact modulo 2^32, where it lies.
inline V blend_sums(V aq, V ap, V w) {
    const V half = _mm256_set1_epi32(32768), low = _mm256_set1_epi32(0xFFFF);
    const V hq = _mm256_srli_epi32(aq, 16), lq = _mm256_and_si256(aq, low);
    const V x =
        _mm256_add_epi32(_mm256_slli_epi32(hq, 16),
                         _mm256_mullo_epi32(w, _mm256_sub_epi32(_mm256_srli_epi32(ap, 16), hq)));
    const V y =
        _mm256_add_epi32(_mm256_slli_epi32(lq, 16),
                         _mm256_mullo_epi32(w, _mm256_sub_epi32(_mm256_and_si256(ap, low), lq)));
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(x, _mm256_srli_epi32(y, 16)), half),
                             16);
}

void pairs_row(const ViewScaler &sc, const uint32_t *s, uint32_t *out, int32_t i0, int32_t g0,
               int32_t g1) {
    for (int32_t g = g0; g < g1; g++) {
        const int32_t i = 8 * g;
        V q, p;
        spread(s + sc.grp_base[g], load(sc.grp_q + i), &q, &p);
        store(out + (i - i0), blend(q, p, load(sc.x_wt + i)));
    }
}

void pairs_acc(const ViewScaler &sc, uint32_t *out, int32_t i0, int32_t g0, int32_t g1) {
    const int32_t sw = sc.layout.src_w;
    for (int32_t g = g0; g < g1; g++) {
        const int32_t i = 8 * g, base = sc.grp_base[g];
        const V q_index = load(sc.grp_q + i);
        const V w = load(sc.x_wt + i);
        V res = _mm256_setzero_si256();
        for (int plane = 0; plane < 3; plane++) {
            V aq, ap;
            spread(sc.acc + static_cast<size_t>(plane) * sw + base, q_index, &aq, &ap);
            res = _mm256_or_si256(res, _mm256_slli_epi32(blend_sums(aq, ap, w), 16 - 8 * plane));
        }
        store(out + (i - i0), res);
    }
}

// Source columns c .. c + 7 as their entries of the distinct values: single
// values a and blends b interleaved.
inline void put_distinct(const ViewScaler &sc, int32_t c, V a, V b) {
    const V lo = _mm256_unpacklo_epi32(a, b), hi = _mm256_unpackhi_epi32(a, b);
    store(sc.distinct + 2 * c, _mm256_permute2x128_si256(lo, hi, 0x20));
    store(sc.distinct + 2 * c + 8, _mm256_permute2x128_si256(lo, hi, 0x31));
}

// The distinct values of source columns c0 .. c1, 8 at a time while their
// right neighbours lie in the row: from source row s, or from the
// accumulators when s is null. Gives the first column left undone.
int32_t distinct_groups(const ViewScaler &sc, const uint32_t *s, int32_t c0, int32_t c1) {
    const int32_t sw = sc.layout.src_w;
    const V rgb_mask = _mm256_set1_epi32(static_cast<int>(kRgb));
    const V half = _mm256_set1_epi32(32768);
    int32_t c = c0;
    for (; c <= c1 && c + 8 < sw; c += 8) {
        const V w = load(sc.pair_wt + c);
        if (s) {
            const V q = _mm256_and_si256(load(s + c), rgb_mask);
            put_distinct(sc, c, q, blend(q, load(s + c + 1), w));
            continue;
        }
        V single = _mm256_setzero_si256(), mixed = _mm256_setzero_si256();
        for (int plane = 0; plane < 3; plane++) {
            const uint32_t *a = sc.acc + static_cast<size_t>(plane) * sw + c;
            const V aq = load(a);
            const int shift = 16 - 8 * plane;
            single = _mm256_or_si256(
                single,
                _mm256_slli_epi32(_mm256_srli_epi32(_mm256_add_epi32(aq, half), 16), shift));
            mixed =
                _mm256_or_si256(mixed, _mm256_slli_epi32(blend_sums(aq, load(a + 1), w), shift));
        }
        put_distinct(sc, c, single, mixed);
    }
    return c;
}

// Groups g0 .. g1 - 1 of columns from the distinct values.
void spread_groups(const ViewScaler &sc, uint32_t *out, int32_t i0, int32_t g0, int32_t g1) {
    for (int32_t g = g0; g < g1; g++) {
        const V v = _mm256_permutevar8x32_epi32(load(sc.distinct + sc.spread_base[g]),
                                                load(sc.spread_q + 8 * g));
        store(out + (8 * g - i0), v);
    }
}

// The vertical sums of source columns c0 .. c1 from the rows of taps t0 ..
// t1 - 1, 8 columns at a time; gives the first column left undone.
int32_t vertical_groups(ViewScaler &sc, const uint32_t *src, int32_t t0, int32_t t1, int32_t c0,
                        int32_t c1) {
    const AxisTaps &yt = sc.y_taps;
    const int32_t sw = sc.layout.src_w;
    int32_t c = c0;
    for (; c + 8 <= c1 + 1; c += 8) {
        V sum[3] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
        for (int32_t t = t0; t < t1; t++) {
            const V p = load(src + static_cast<size_t>(yt.src[t]) * sw + c);
            const V w = _mm256_set1_epi32(static_cast<int>(yt.weight[t]));
            for (int plane = 0; plane < 3; plane++)
                sum[plane] =
                    _mm256_add_epi32(sum[plane], _mm256_mullo_epi32(w, channel(p, 16 - 8 * plane)));
        }
        for (int plane = 0; plane < 3; plane++)
            store(sc.acc + static_cast<size_t>(plane) * sw + c, sum[plane]);
    }
    return c;
}

}  // namespace scale_avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

// The widest instruction set the scaler may use (see present_scale_set_simd).
int g_scale_simd = 2;

bool scale_avx2_ok() {
#if defined(ZAN_HAVE_SCALE_AVX2)
    return host_cpu_avx2() && g_scale_simd >= 2;
#else
    return false;
#endif
}

// Columns i0 .. i0 + n - 1 of a row through the per-column tables: from source
// row s, or from the accumulators when s is null. Whole groups go 8 at a time
// where the processor can, the columns before and after them one at a time.
void pairs(const ViewScaler &sc, const uint32_t *s, uint32_t *out, int32_t i0, int32_t n) {
    int32_t k0 = n, k1 = n;
#if defined(ZAN_HAVE_SCALE_AVX2)
    if (scale_avx2_ok()) {
        const int32_t g0 = (i0 + 7) / 8, g1 = (i0 + n) / 8;
        if (sc.spread_q) {
            // Each source column's two values once, then spread to the columns.
            const int32_t c1 = sc.x_lo[i0 + n - 1];
            distinct_scalar(sc, s, scale_avx2::distinct_groups(sc, s, sc.x_lo[i0], c1), c1);
            if (g0 < g1) {
                k0 = 8 * g0 - i0;
                k1 = 8 * g1 - i0;
                scale_avx2::spread_groups(sc, out, i0, g0, g1);
            }
            for (int32_t k = 0; k < k0; k++) out[k] = sc.distinct[distinct_entry(sc, i0 + k)];
            for (int32_t k = k1; k < n; k++) out[k] = sc.distinct[distinct_entry(sc, i0 + k)];
            return;
        }
        if (g0 < g1) {
            k0 = 8 * g0 - i0;
            k1 = 8 * g1 - i0;
            if (s)
                scale_avx2::pairs_row(sc, s, out, i0, g0, g1);
            else
                scale_avx2::pairs_acc(sc, out, i0, g0, g1);
        }
    }
#endif
    if (k0 >= k1) k0 = k1 = n;
    pairs_scalar(sc, s, out, i0, 0, k0);
    pairs_scalar(sc, s, out, i0, k1, n);
}

// The tables that spread a row's distinct values (see ViewScaler::pair_wt),
// kept when every group of 8 columns shows at most 8 neighbouring entries and
// no two columns blend the same two source columns differently.
void spread_tables(ViewScaler *sc) {
    const ViewLayout &l = sc->layout;
    constexpr int32_t kGroup = 8;
    int32_t *wt = alloc_array<int32_t>(l.src_w), *base = alloc_array<int32_t>(l.pic_w / kGroup);
    int32_t *q = alloc_array<int32_t>(l.pic_w);
    bool ok = true;
    for (int32_t i = 0; i < l.pic_w && ok; i++)
        if (const int32_t w = sc->x_wt[i]; w > 0) {
            ok = wt[sc->x_lo[i]] == 0 || wt[sc->x_lo[i]] == w;
            wt[sc->x_lo[i]] = w;
        }
    for (int32_t g = 0; g < l.pic_w / kGroup && ok; g++) {
        base[g] = distinct_entry(*sc, kGroup * g);
        for (int32_t i = kGroup * g; i < kGroup * (g + 1); i++) {
            q[i] = distinct_entry(*sc, i) - base[g];
            if (q[i] >= kGroup) ok = false;
        }
    }
    if (!ok) {
        host_free(wt), host_free(base), host_free(q);
        return;
    }
    sc->pair_wt = wt, sc->spread_base = base, sc->spread_q = q;
    sc->distinct = alloc_array<uint32_t>(2 * i64(l.src_w) + kGroup);
}

// The per-column tables of a "sharp" layout when every column takes one
// source column or blends two neighbours and every group of 8 columns lies
// within 8 source columns; false (nothing kept) otherwise.
bool pair_tables(ViewScaler *sc) {
    const ViewLayout &l = sc->layout;
    const AxisTaps &xt = sc->x_taps;
    constexpr int32_t kGroup = 8;
    if (l.src_w < kGroup) return false;
    int32_t *lo = alloc_array<int32_t>(l.pic_w), *wt = alloc_array<int32_t>(l.pic_w);
    int32_t *base = alloc_array<int32_t>(l.pic_w / kGroup), *q = alloc_array<int32_t>(l.pic_w);
    bool ok = true;
    for (int32_t i = 0; i < l.pic_w && ok; i++) {
        const int32_t t = xt.first[i], taps = xt.first[i + 1] - t;
        lo[i] = xt.src[t];
        wt[i] = 0;
        if (taps == 2 && xt.src[t + 1] == xt.src[t] + 1)
            wt[i] = static_cast<int32_t>(xt.weight[t + 1]);
        else if (taps != 1)
            ok = false;
    }
    for (int32_t g = 0; g < l.pic_w / kGroup && ok; g++) {
        base[g] = std::min(lo[kGroup * g], l.src_w - kGroup);
        for (int32_t i = kGroup * g; i < kGroup * (g + 1); i++) {
            q[i] = lo[i] - base[g];
            if (q[i] < 0 || q[i] + (wt[i] > 0) >= kGroup) ok = false;
        }
    }
    if (!ok) {
        host_free(lo), host_free(wt), host_free(base), host_free(q);
        return false;
    }
    sc->x_lo = lo, sc->x_wt = wt, sc->grp_base = base, sc->grp_q = q;
    spread_tables(sc);
    return true;
}

// Calls run(k, len, source column) for each run of the view columns
// i0 .. i0 + n - 1 that take one single source column, and blend(k) for each
// column that blends several (k counted from i0).
// Columns blending exactly two neighbouring source columns (the usual case
// when magnifying) call pair(k, first source column, its weight) instead.
template <typename Run, typename Pair, typename Blend>
inline void for_segments(const ViewScaler &sc, int32_t i0, int32_t n, Run run, Pair pair,
                         Blend blend) {
    const int32_t end = i0 + n;
    for (int32_t sg = sc.x_seg[i0]; sg < sc.seg_count && sc.seg_x[sg] < end; sg++) {
        const int32_t a = std::max(sc.seg_x[sg], i0), b = std::min(sc.seg_x[sg + 1], end);
        const int32_t c = sc.seg_src[sg];
        if (c >= 0)
            run(a - i0, b - a, c);
        else if (c <= -2)
            pair(a - i0, -2 - c, sc.seg_w[sg]);
        else
            blend(a - i0);
    }
}

// "Sharp" columns i0 .. i0 + n - 1 of a row with a single y tap (source row s).
void sharp_row_single(const ViewScaler &sc, const uint32_t *s, uint32_t *out, int32_t i0,
                      int32_t n) {
    if (sc.x_factor) return integer_row(s, out, i0, n, sc.x_factor);
    if (sc.x_lo) return pairs(sc, s, out, i0, n);
    const AxisTaps &xt = sc.x_taps;
    for_segments(
        sc, i0, n, [&](int32_t k, int32_t len, int32_t c) { put_run(out, k, len, n, s[c] & kRgb); },
        [&](int32_t k, int32_t c, uint32_t w) {
            const uint32_t p = s[c], q = s[c + 1], v = 65536 - w;
            out[k] = rgb((w * (p >> 16 & 255) + v * (q >> 16 & 255) + 32768) >> 16,
                         (w * (p >> 8 & 255) + v * (q >> 8 & 255) + 32768) >> 16,
                         (w * (p & 255) + v * (q & 255) + 32768) >> 16);
        },
        [&](int32_t k) {
            uint32_t r = 32768, g = 32768, b = 32768;
            for (int32_t t = xt.first[i0 + k]; t < xt.first[i0 + k + 1]; t++) {
                const uint32_t p = s[xt.src[t]], w = xt.weight[t];
                r += w * (p >> 16 & 255);
                g += w * (p >> 8 & 255);
                b += w * (p & 255);
            }
            out[k] = rgb(r >> 16, g >> 16, b >> 16);
        });
}

// The vertical pass of a row blended from source rows taps t0 .. t1 - 1 into
// the accumulators, over source columns c0 .. c1.
void vertical_pass(ViewScaler &sc, const uint32_t *src, int32_t t0, int32_t t1, int32_t c0,
                   int32_t c1) {
    const AxisTaps &yt = sc.y_taps;
    const int32_t sw = sc.layout.src_w;
    uint32_t *ar = sc.acc, *ag = sc.acc + sw, *ab = sc.acc + 2 * static_cast<size_t>(sw);
#if defined(ZAN_HAVE_SCALE_AVX2)
    if (scale_avx2_ok()) c0 = scale_avx2::vertical_groups(sc, src, t0, t1, c0, c1);
#endif
    // The first tap sets the sums rather than adding to cleared ones: no
    // pass of its own to clear them.
    for (int32_t t = t0; t < t1; t++) {
        const uint32_t *s = src + static_cast<size_t>(yt.src[t]) * sw;
        const uint32_t w = yt.weight[t], keep = t == t0 ? 0 : ~0u;
        for (int32_t c = c0; c <= c1; c++) {
            const uint32_t p = s[c];
            ar[c] = (ar[c] & keep) + w * (p >> 16 & 255);
            ag[c] = (ag[c] & keep) + w * (p >> 8 & 255);
            ab[c] = (ab[c] & keep) + w * (p & 255);
        }
    }
}

// "Sharp" columns of a row blended from several source rows: the vertical pass
// into the accumulators over source columns c0 .. c1, then the horizontal pass.
void sharp_row_multi(ViewScaler &sc, const uint32_t *src, int32_t t0, int32_t t1, uint32_t *out,
                     int32_t i0, int32_t n) {
    const AxisTaps &xt = sc.x_taps;
    const int32_t sw = sc.layout.src_w;
    if (sc.x_lo) {
        const int32_t c0 = sc.x_lo[i0], c1 = std::min(sc.x_lo[i0 + n - 1] + 1, sw - 1);
        vertical_pass(sc, src, t0, t1, c0, c1);
        return pairs(sc, nullptr, out, i0, n);
    }
    const int32_t c0 = xt.src[xt.first[i0]], c1 = xt.src[xt.first[i0 + n] - 1];
    vertical_pass(sc, src, t0, t1, c0, c1);
    const uint32_t *ar = sc.acc, *ag = sc.acc + sw, *ab = sc.acc + 2 * static_cast<size_t>(sw);
    for_segments(
        sc, i0, n,
        [&](int32_t k, int32_t len, int32_t c) {
            put_run(out, k, len, n,
                    rgb((ar[c] + 32768) >> 16, (ag[c] + 32768) >> 16, (ab[c] + 32768) >> 16));
        },
        [&](int32_t k, int32_t c, uint32_t w32) {
            const uint64_t w = w32, v = 65536 - w, half = 1ull << 31;
            out[k] = rgb(static_cast<uint32_t>((w * ar[c] + v * ar[c + 1] + half) >> 32),
                         static_cast<uint32_t>((w * ag[c] + v * ag[c + 1] + half) >> 32),
                         static_cast<uint32_t>((w * ab[c] + v * ab[c + 1] + half) >> 32));
        },
        [&](int32_t k) {
            uint64_t r = 1ull << 31, g = 1ull << 31, b = 1ull << 31;
            for (int32_t t = xt.first[i0 + k]; t < xt.first[i0 + k + 1]; t++) {
                const int32_t col = xt.src[t];
                const uint64_t w = xt.weight[t];
                r += w * ar[col];
                g += w * ag[col];
                b += w * ab[col];
            }
            out[k] = rgb(static_cast<uint32_t>(r >> 32), static_cast<uint32_t>(g >> 32),
                         static_cast<uint32_t>(b >> 32));
        });
}

bool same_taps(const AxisTaps &t, int32_t a, int32_t b) {
    const int32_t na = t.first[a + 1] - t.first[a];
    if (na != t.first[b + 1] - t.first[b]) return false;
    for (int32_t k = 0; k < na; k++)
        if (t.src[t.first[a] + k] != t.src[t.first[b] + k] ||
            t.weight[t.first[a] + k] != t.weight[t.first[b] + k])
            return false;
    return true;
}

// Whether picture row r (r >= 1) draws exactly what row r - 1 drew.
bool repeats_above(const ViewScaler &sc, int32_t r) {
    const ViewLayout &l = sc.layout;
    if (!l.fitted) return r / l.ky == (r - 1) / l.ky;
    if (!l.sharp) return sc.y_map[r] == sc.y_map[r - 1];
    return same_taps(sc.y_taps, r, r - 1);
}

void clear_outside(const ViewLayout &l, uint32_t *view, const DirtyRect &v) {
    const size_t vw = static_cast<size_t>(l.view_w);
    for (int32_t y = 0; y < l.view_h; y++) {
        uint32_t *row = view + static_cast<size_t>(y) * vw;
        if (y < v.y0 || y >= v.y1) {
            std::memset(row, 0, vw * 4);
        } else {
            std::memset(row, 0, static_cast<size_t>(v.x0) * 4);
            std::memset(row + v.x1, 0, (vw - static_cast<size_t>(v.x1)) * 4);
        }
    }
}

}  // namespace

const int32_t *present_axis_taps(AxisTaps *taps, int32_t src_n, int32_t dst_n, int32_t offset,
                                 int32_t count) {
    present_taps_free(taps);
    const i64 s = std::max(src_n, 1), d = std::max(dst_n, 1), o = offset;
    const int32_t n = std::max(count, 0);
    i64 total = 0;
    for (i64 i = 0; i < n; i++) total += ceil_div((o + i + 1) * s, d) - floor_div((o + i) * s, d);
    taps->count = n;
    taps->first = alloc_array<int32_t>(i64(n) + 1);
    taps->src = alloc_array<int32_t>(total);
    taps->weight = alloc_array<uint32_t>(total);
    int32_t t = 0;
    for (i64 i = 0; i < n; i++) {
        taps->first[i] = t;
        const i64 a = (o + i) * s, b = (o + i + 1) * s;
        const i64 lo = floor_div(a, d), hi = ceil_div(b, d);
        const int32_t start = t;
        for (i64 r = lo; r < hi; r++) {
            const i64 overlap = std::min((r + 1) * d, b) - std::max(r * d, a);
            if (overlap <= 0) continue;
            taps->src[t] = static_cast<int32_t>(r);
            taps->weight[t] = static_cast<uint32_t>((overlap * 65536 + s / 2) / s);
            t++;
        }
        if (t > start) balance_weights(taps->weight + start, t - start);
    }
    taps->first[n] = t;
    return taps->first;
}

void present_taps_free(AxisTaps *taps) {
    host_free(taps->first);
    host_free(taps->src);
    host_free(taps->weight);
    *taps = AxisTaps{};
}

void present_scaler_set(ViewScaler *scaler, const ViewLayout *layout) {
    if (scaler->set && present_layout_equal(&scaler->layout, layout)) return;
    present_scaler_free(scaler);
    scaler->layout = *layout;
    scaler->set = 1;
    const ViewLayout &l = scaler->layout;
    if (!l.fitted || !usable(l)) return;
    // A fitted picture a whole number of times as wide as the source maps
    // column i to source column i / factor under both filters (a single tap
    // of weight 65536 for "sharp"), so its rows are drawn like integer rows.
    if (l.pic_w % l.src_w == 0) scaler->x_factor = l.pic_w / l.src_w;
    if (l.sharp) {
        present_axis_taps(&scaler->x_taps, l.src_w, l.pic_w, 0, l.pic_w);
        present_axis_taps(&scaler->y_taps, l.src_h, l.pic_h, 0, l.pic_h);
        scaler->acc = alloc_array<uint32_t>(3 * i64(l.src_w));
        scaler->x_single = alloc_array<int32_t>(l.pic_w);
        const AxisTaps &xt = scaler->x_taps;
        scaler->x_seg = alloc_array<int32_t>(l.pic_w);
        scaler->seg_x = alloc_array<int32_t>(i64(l.pic_w) + 1);
        scaler->seg_src = alloc_array<int32_t>(l.pic_w);
        scaler->seg_w = alloc_array<uint32_t>(l.pic_w);
        int32_t segs = 0;
        for (int32_t i = 0; i < l.pic_w; i++) {
            const int32_t t = xt.first[i], taps = xt.first[i + 1] - t;
            const int32_t c = taps == 1 ? xt.src[t] : -1;
            scaler->x_single[i] = c;
            if (i == 0 || c < 0 || c != scaler->seg_src[segs - 1]) {
                scaler->seg_x[segs] = i;
                scaler->seg_src[segs] = c;
                // Two neighbouring source columns: coded as -2 - the first.
                if (taps == 2 && xt.src[t + 1] == xt.src[t] + 1) {
                    scaler->seg_src[segs] = -2 - xt.src[t];
                    scaler->seg_w[segs] = xt.weight[t];
                }
                segs++;
            }
            scaler->x_seg[i] = segs - 1;
        }
        scaler->seg_x[segs] = l.pic_w;
        scaler->seg_count = segs;
        if (!scaler->x_factor) pair_tables(scaler);
    } else {
        scaler->x_map = alloc_array<int32_t>(l.pic_w);
        scaler->y_map = alloc_array<int32_t>(l.pic_h);
        for (i64 i = 0; i < l.pic_w; i++)
            scaler->x_map[i] = static_cast<int32_t>(i * l.src_w / l.pic_w);
        for (i64 j = 0; j < l.pic_h; j++)
            scaler->y_map[j] = static_cast<int32_t>(j * l.src_h / l.pic_h);
    }
}

void present_scaler_free(ViewScaler *scaler) {
    host_free(scaler->x_map);
    host_free(scaler->y_map);
    present_taps_free(&scaler->x_taps);
    present_taps_free(&scaler->y_taps);
    host_free(scaler->acc);
    host_free(scaler->x_single);
    host_free(scaler->x_seg);
    host_free(scaler->seg_x);
    host_free(scaler->seg_src);
    host_free(scaler->seg_w);
    host_free(scaler->x_lo);
    host_free(scaler->x_wt);
    host_free(scaler->grp_base);
    host_free(scaler->grp_q);
    host_free(scaler->pair_wt);
    host_free(scaler->spread_base);
    host_free(scaler->spread_q);
    host_free(scaler->distinct);
    *scaler = ViewScaler{};
}

int present_scale_set_simd(int level) {
    g_scale_simd = std::clamp(level, 0, 2);
    return scale_avx2_ok() ? 2 : 0;
}

int32_t present_scale_area(const ViewScaler *scaler, const DirtyRect *damage, DirtyRect *rect) {
    const ViewLayout &l = scaler->layout;
    if (!scaler->set || !usable(l)) {
        *rect = DirtyRect{};
        return 0;
    }
    present_host_rect(&l, damage ? *damage : DirtyRect{0, 0, l.src_w, l.src_h}, rect);
    return 1;
}

int32_t present_scale_repeats(const ViewScaler *scaler, int32_t row) {
    return row >= 1 && repeats_above(*scaler, row) ? 1 : 0;
}

void present_scale_row(ViewScaler *scaler, const uint32_t *src, int32_t row, int32_t column,
                       int32_t n, uint32_t *out) {
    const ViewLayout &l = scaler->layout;
    const size_t sw = static_cast<size_t>(l.src_w);
    if (!l.fitted) {
        integer_row(src + static_cast<size_t>(row / l.ky) * sw, out, column, n, l.kx);
    } else if (!l.sharp) {
        const uint32_t *s = src + static_cast<size_t>(scaler->y_map[row]) * sw;
        const int32_t *xm = scaler->x_map + column;
        if (scaler->x_factor)
            integer_row(s, out, column, n, scaler->x_factor);
        else
            for (int32_t k = 0; k < n; k++) out[k] = s[xm[k]] & kRgb;
    } else {
        const AxisTaps &yt = scaler->y_taps;
        const int32_t t0 = yt.first[row], t1 = yt.first[row + 1];
        if (t1 - t0 == 1)
            sharp_row_single(*scaler, src + static_cast<size_t>(yt.src[t0]) * sw, out, column, n);
        else
            sharp_row_multi(*scaler, src, t0, t1, out, column, n);
    }
}

int32_t present_scale_spread(const ViewScaler *scaler) {
    const ViewLayout &l = scaler->layout;
    if (!scaler->set || !usable(l)) return 0;
    return l.fitted ? scaler->x_factor : l.kx;
}

const uint32_t *present_scale_row_source(const ViewScaler *scaler, const uint32_t *src,
                                         int32_t row) {
    const ViewLayout &l = scaler->layout;
    const size_t sw = static_cast<size_t>(l.src_w);
    if (!l.fitted) return src + static_cast<size_t>(row / l.ky) * sw;
    if (!l.sharp) return src + static_cast<size_t>(scaler->y_map[row]) * sw;
    const AxisTaps &yt = scaler->y_taps;
    const int32_t t0 = yt.first[row], t1 = yt.first[row + 1];
    return t1 - t0 > 1 ? nullptr : src + static_cast<size_t>(yt.src[t0]) * sw;
}

void present_scale_row_narrow(ViewScaler *scaler, const uint32_t *src, int32_t row, int32_t column,
                              int32_t n, uint32_t *out) {
    if (const uint32_t *s = present_scale_row_source(scaler, src, row))
        return integer_row(s, out, column, n, 1);
    // Every column a single source column: the rounded vertical sums.
    const ViewLayout &l = scaler->layout;
    const AxisTaps &yt = scaler->y_taps;
    vertical_pass(*scaler, src, yt.first[row], yt.first[row + 1], column, column + n - 1);
    const uint32_t *ar = scaler->acc + column, *ag = ar + l.src_w, *ab = ag + l.src_w;
    for (int32_t k = 0; k < n; k++)
        out[k] = rgb((ar[k] + 32768) >> 16, (ag[k] + 32768) >> 16, (ab[k] + 32768) >> 16);
}

void present_scale_spread_row(const uint32_t *row, uint32_t *out, int32_t column, int32_t n,
                              int32_t factor) {
    integer_row(row, out, column, n, factor);
}

void present_scale(ViewScaler *scaler, const uint32_t *src, uint32_t *view, const DirtyRect *damage,
                   DirtyRect *view_damage) {
    const ViewLayout &l = scaler->layout;
    DirtyRect v;
    if (!present_scale_area(scaler, damage, &v) || !src || !view) {
        if (view_damage) *view_damage = DirtyRect{};
        return;
    }
    if (!damage) clear_outside(l, view, v);
    const size_t vw = static_cast<size_t>(l.view_w);
    const int32_t n = v.x1 - v.x0, i0 = v.x0 - l.pic_x;
    for (int32_t y = v.y0; y < v.y1; y++) {
        const int32_t r = y - l.pic_y;
        uint32_t *out = view + static_cast<size_t>(y) * vw + v.x0;
        if (y > v.y0 && repeats_above(*scaler, r)) {
            std::memcpy(out, out - vw, static_cast<size_t>(n) * 4);
            continue;
        }
        present_scale_row(scaler, src, r, i0, n, out);
    }
    if (view_damage) *view_damage = damage ? v : DirtyRect{0, 0, l.view_w, l.view_h};
}

#undef ZAN_HAVE_SCALE_AVX2  // unity batches: the macro ends with this file
