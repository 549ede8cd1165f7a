// The CRT scan-line pass.
//
// Per pixel the rule is: m = brightest channel, w = g_fac[L][m], each channel c
// becomes g_enc[min(65535, (w x g_dec[c]) >> 16)]. For a row intensity L that
// is a function of (m, c) alone, so it is tabulated once per intensity that a
// pattern uses (256 x 256 bytes), and a pixel costs three bytes of one
// 256-byte table row; whole pixels already seen are kept in a small cache.
//
// The pass is bound by memory and by the number of distinct pixels, so it
// looks at each distinct pixel once: along a row, a pixel equal to the one
// before it reuses its result (runs are found 4 or 8 pixels at a time with
// SSE2 or AVX2, chosen at run time, with a portable form besides); down the
// view, rows holding the same clean pixels (a picture magnified vertically)
// are written together from one pass, checked pixel for pixel on the way.
#include "present/present_crt.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/host/host.h"

int32_t g_luts = 0;
uint16_t g_dec[256];
uint8_t g_enc[65536];
uint32_t g_fac[256][256];

namespace {

constexpr uint32_t kRgbMask = 0x00FFFFFFu;

// What the pass needs for one row intensity, built on first use and kept for
// the run: the byte table, entry [m * 256 + c] for channel value c of a pixel
// whose brightest channel is m (c <= m), and a small cache of whole pixels
// already transformed (the game's screens hold few distinct colours), keyed by
// the pixel's colour with a set bit 24 so that 0 marks an empty slot.
constexpr int kCacheBits = 10;
struct LevelTable {
    uint8_t tab[256 * 256];
    uint32_t key[1 << kCacheBits];
    uint32_t res[1 << kCacheBits];
};
LevelTable *g_level_tab[256];

void build_luts() {
    for (int c = 0; c < 256; c++) {
        const double v = std::floor(std::pow((c / 255.0 + 0.055) / 1.055, 2.4) * 65535.0 + 0.5);
        g_dec[c] = static_cast<uint16_t>(std::clamp(v, 0.0, 65535.0));
    }
    for (int l = 0; l < 65536; l++) {
        const double v =
            std::floor((1.055 * std::pow(l / 65535.0, 1.0 / 2.4) - 0.055) * 255.0 + 0.5);
        g_enc[l] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
    }
    for (int lv = 0; lv < 256; lv++) {
        const double x = lv / 255.0;
        for (int m = 0; m < 256; m++) {
            const double t = std::max(x * g_dec[m] / 65535.0, std::ldexp(1.0, -24));
            const double v =
                std::floor(65536.0 * x / (0.8170731707317073 + 0.18292682926829268 * t) + 0.5);
            g_fac[lv][m] = static_cast<uint32_t>(v);
        }
    }
    g_luts = 1;
}

const LevelTable *level_table(int lv) {
    if (!g_level_tab[lv]) {
        auto *t = static_cast<LevelTable *>(host_alloc(sizeof(LevelTable)));
        for (int m = 0; m < 256; m++) {
            const uint64_t w = g_fac[lv][m];
            for (int c = 0; c <= m; c++)
                t->tab[m * 256 + c] = g_enc[std::min<uint64_t>(65535, (w * g_dec[c]) >> 16)];
        }
        g_level_tab[lv] = t;
    }
    return g_level_tab[lv];
}

uint8_t row_intensity(double d) {
    constexpr double kTurn = 6.28318530717958;
    const double b1 = (std::cos(std::min(0.65 * d, 0.5) * kTurn) + 1) / 2;
    const double b2 = (std::cos(std::min(0.65 * (1 - d), 0.5) * kTurn) + 1) / 2;
    return static_cast<uint8_t>(std::floor(255 * std::min(1.0, b1 + b2) + 0.5));
}

inline uint32_t crt_pixel(const uint8_t *tab, uint32_t p) {
    const uint32_t r = p >> 16 & 255, g = p >> 8 & 255, b = p & 255;
    const uint8_t *row = tab + std::max({r, g, b}) * 256;
    return uint32_t(row[r]) << 16 | uint32_t(row[g]) << 8 | row[b];
}

// The results of pixel p for R rows (row j through tabs[j]); rows of equal
// intensity, sorted next to each other, share one look-up.
template <int R>
inline void pixel_results(const LevelTable *const *tabs, uint32_t p, uint32_t *res) {
    const uint32_t key = (p & kRgbMask) | 0x01000000u;
    const uint32_t h = (key * 0x9E3779B1u) >> (32 - kCacheBits);
    for (int j = 0; j < R; j++) {
        if (j > 0 && tabs[j] == tabs[j - 1]) {
            res[j] = res[j - 1];
            continue;
        }
        auto *t = const_cast<LevelTable *>(tabs[j]);
        if (t->key[h] != key) {
            t->key[h] = key;
            t->res[h] = crt_pixel(t->tab, p);
        }
        res[j] = t->res[h];
    }
}

// Transforms R clean rows that are expected to hold the same pixels (a picture
// magnified vertically) into R shown rows in one pass: row j through tabs[j]
// from ins[j] into outs[j]. The pixels are read from ins[0]; the other rows
// are compared on the way, and the pass stops at the first group of columns
// where one of them differs, giving the number of columns done (n when all).
// A pixel equal to the one before it reuses its results. The vector forms
// take 4 or 8 pixels at a time: lanes that differ from the pixel before them
// start runs, each run's results fill its lane and the lanes after it, and
// each shown row gets one store per group of pixels.
template <int R>
int32_t transform_rows_scalar(const LevelTable *const *tabs, const uint32_t *const *ins,
                              uint32_t *const *outs, int32_t x, int32_t n, uint32_t *res) {
    const uint32_t *in = ins[0];
    for (; x < n; x++) {
        for (int j = 1; j < R; j++)
            if (ins[j][x] != in[x]) return x;
        if (x == 0 || in[x] != in[x - 1]) pixel_results<R>(tabs, in[x], res);
        for (int j = 0; j < R; j++) outs[j][x] = res[j];
    }
    return n;
}

#if defined(__SSE2__)
template <int R>
int32_t transform_rows_sse2(const LevelTable *const *tabs, const uint32_t *const *ins,
                            uint32_t *const *outs, int32_t n) {
    uint32_t res[R] = {};
    if (transform_rows_scalar<R>(tabs, ins, outs, 0, 1, res) == 0) return 0;
    const uint32_t *in = ins[0];
    const __m128i ones = _mm_set1_epi32(-1);
    const __m128i from_lane[4] = {ones, _mm_slli_si128(ones, 4), _mm_slli_si128(ones, 8),
                                  _mm_slli_si128(ones, 12)};
    int32_t x = 1;
    for (; x + 4 <= n; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + x));
        __m128i same = ones;
        for (int j = 1; j < R; j++)
            same = _mm_and_si128(
                same,
                _mm_cmpeq_epi32(v, _mm_loadu_si128(reinterpret_cast<const __m128i *>(ins[j] + x))));
        if (_mm_movemask_epi8(same) != 0xFFFF) return x;
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + x - 1));
        int heads = ~_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(v, before))) & 15;
        __m128i vec[R];
        for (int j = 0; j < R; j++) vec[j] = _mm_set1_epi32(static_cast<int>(res[j]));
        while (heads) {
            const int lane = __builtin_ctz(heads);
            heads &= heads - 1;
            pixel_results<R>(tabs, in[x + lane], res);
            for (int j = 0; j < R; j++)
                vec[j] = _mm_or_si128(
                    _mm_andnot_si128(from_lane[lane], vec[j]),
                    _mm_and_si128(from_lane[lane], _mm_set1_epi32(static_cast<int>(res[j]))));
        }
        for (int j = 0; j < R; j++)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(outs[j] + x), vec[j]);
    }
    return transform_rows_scalar<R>(tabs, ins, outs, x, n, res);
}
#endif

#if defined(__x86_64__)
#define ZAN_HAVE_AVX2_PATH 1
template <int R>
__attribute__((target("avx2"))) int32_t transform_rows_avx2(const LevelTable *const *tabs,
                                                            const uint32_t *const *ins,
                                                            uint32_t *const *outs, int32_t n) {
    uint32_t res[R] = {};
    if (transform_rows_scalar<R>(tabs, ins, outs, 0, 1, res) == 0) return 0;
    // Local copies of the row pointers, which the compiler can keep in
    // registers (the stores below could otherwise alias the arrays).
    const uint32_t *ip[R];
    uint32_t *op[R];
    for (int j = 0; j < R; j++) ip[j] = ins[j], op[j] = outs[j];
    const uint32_t *in = ip[0];
    const __m256i lane_no = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // Start the vector loop where the first shown row is 32-byte aligned, so
    // that (with the usual view widths) no store straddles two cache lines.
    int32_t x = 1;
    while (x < n && (reinterpret_cast<uintptr_t>(outs[0] + x) & 31)) x++;
    if (const int32_t done = transform_rows_scalar<R>(tabs, ins, outs, 1, x, res); done < x)
        return done;
    for (; x + 8 <= n; x += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + x));
        if constexpr (R > 1) {
            __m256i same = _mm256_cmpeq_epi32(
                v, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(ip[1] + x)));
            for (int j = 2; j < R; j++)
                same = _mm256_and_si256(
                    same, _mm256_cmpeq_epi32(
                              v, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(ip[j] + x))));
            if (_mm256_movemask_epi8(same) != -1) return x;
        }
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + x - 1));
        int heads = ~_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(v, before))) & 255;
        __m256i vec[R];
        for (int j = 0; j < R; j++) vec[j] = _mm256_set1_epi32(static_cast<int>(res[j]));
        while (heads) {
            const int lane = __builtin_ctz(heads);
            heads &= heads - 1;
            pixel_results<R>(tabs, in[x + lane], res);
            const __m256i from = _mm256_cmpgt_epi32(lane_no, _mm256_set1_epi32(lane - 1));
            for (int j = 0; j < R; j++)
                vec[j] =
                    _mm256_blendv_epi8(vec[j], _mm256_set1_epi32(static_cast<int>(res[j])), from);
        }
        for (int j = 0; j < R; j++)
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(op[j] + x), vec[j]);
    }
    return transform_rows_scalar<R>(tabs, ins, outs, x, n, res);
}
#endif

// The widest instruction set the pass may use (see present_crt_set_simd).
int g_simd_limit = 2;

bool use_avx2() {
#if defined(ZAN_HAVE_AVX2_PATH)
    static const bool has = __builtin_cpu_supports("avx2");
    return has && g_simd_limit >= 2;
#else
    return false;
#endif
}

template <int R>
int32_t transform_rows(const LevelTable *const *tabs, const uint32_t *const *ins,
                       uint32_t *const *outs, int32_t n) {
#if defined(ZAN_HAVE_AVX2_PATH)
    if (use_avx2()) return transform_rows_avx2<R>(tabs, ins, outs, n);
#endif
#if defined(__SSE2__)
    if (g_simd_limit >= 1) return transform_rows_sse2<R>(tabs, ins, outs, n);
#endif
    uint32_t res[R] = {};
    return transform_rows_scalar<R>(tabs, ins, outs, 0, n, res);
}

constexpr int kRowsPerPass = 4;
#if defined(__SSE2__)
constexpr bool kHaveSse2 = true;
#else
constexpr bool kHaveSse2 = false;
#endif

int32_t transform_any(const LevelTable *const *tabs, const uint32_t *const *ins,
                      uint32_t *const *outs, int rows, int32_t n) {
    switch (rows) {
        case 1:
            return transform_rows<1>(tabs, ins, outs, n);
        case 2:
            return transform_rows<2>(tabs, ins, outs, n);
        case 3:
            return transform_rows<3>(tabs, ins, outs, n);
        default:
            return transform_rows<4>(tabs, ins, outs, n);
    }
}

}  // namespace

int present_crt_set_simd(int level) {
    g_simd_limit = std::clamp(level, 0, 2);
    return use_avx2() ? 2 : (g_simd_limit >= 1 && kHaveSse2) ? 1 : 0;
}

void present_crt_set_period(CrtPattern *pattern, const ViewLayout *layout, int32_t period,
                            int32_t lines, int32_t rows) {
    present_crt_free(pattern);
    if (!g_luts) build_luts();
    pattern->layout = *layout;
    pattern->period = std::max(period, 1);
    const int64_t f = std::max(lines, 1);
    const int64_t d = rows < 1 ? std::max(layout->pic_h, 1) : rows;
    pattern->lines = static_cast<int32_t>(f);
    pattern->rows = static_cast<int32_t>(d);
    pattern->alternate = present_crt_grid_rule(static_cast<int32_t>(d), static_cast<int32_t>(f));
    const int32_t pic_h = std::max(layout->pic_h, 1);
    pattern->levels = static_cast<uint8_t *>(host_alloc(static_cast<uint64_t>(pic_h)));
    for (int32_t n = 0; n < pic_h; n++) {
        double dist;
        if (pattern->alternate) {
            dist = (n % 2 == 0) ? 0.0 : 0.5;
        } else {
            const double o = static_cast<double>(f) * (n + 0.5) / static_cast<double>(d);
            dist = std::fabs(o - (std::floor(o) + 0.5));
        }
        pattern->levels[n] = row_intensity(dist);
        level_table(pattern->levels[n]);
    }
    pattern->on = 1;
}

void present_crt_set(CrtPattern *pattern, const ViewLayout *layout, int32_t period, int32_t lines) {
    present_crt_set_period(pattern, layout, period, lines, layout->pic_h);
}

void present_crt_free(CrtPattern *pattern) {
    host_free(pattern->levels);
    *pattern = CrtPattern{};
}

int32_t present_crt_scanlines(int32_t source_rows) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(2 * int64_t(source_rows), INT32_MIN, INT32_MAX));
}

int32_t present_crt_grid_rule(int32_t rows, int32_t lines) {
    const int64_t d = rows, f = std::max(lines, 1);
    return (4 * d < 9 * f && (4 * d >= 7 * f || 5 * d < 7 * f)) ? 1 : 0;
}

int32_t present_crt_level(const CrtPattern *pattern, int32_t picture_row) {
    if (!pattern->on || !pattern->levels || picture_row < 0 || picture_row >= pattern->layout.pic_h)
        return -1;
    return pattern->levels[picture_row];
}

void present_crt_expand(const CrtPattern *pattern, DirtyRect view_rect, DirtyRect *out) {
    present_rect_clip(&view_rect, pattern->layout.view_w, pattern->layout.view_h);
    if (!pattern->on || present_rect_empty(view_rect)) {
        *out = DirtyRect{};
        return;
    }
    *out = view_rect;
}

void present_crt_apply(const CrtPattern *pattern, const uint32_t *clean, uint32_t *view,
                       DirtyRect view_rect) {
    const ViewLayout &l = pattern->layout;
    present_rect_clip(&view_rect, l.view_w, l.view_h);
    if (!pattern->on || !pattern->levels || present_rect_empty(view_rect) || !clean || !view)
        return;
    const size_t vw = static_cast<size_t>(l.view_w);
    const int32_t x0 = view_rect.x0, x1 = view_rect.x1;
    const size_t row_bytes = static_cast<size_t>(x1 - x0) * 4;
    const int32_t px0 = static_cast<int32_t>(std::max<int64_t>(x0, l.pic_x));
    const int32_t px1 = static_cast<int32_t>(std::min<int64_t>(x1, int64_t(l.pic_x) + l.pic_w));
    auto in_row = [&](int32_t y) { return clean + static_cast<size_t>(y) * vw; };
    auto out_row = [&](int32_t y) { return view + static_cast<size_t>(y) * vw; };
    // Picture rows of the rectangle; the others are copied unchanged.
    int32_t py0 = view_rect.y1, py1 = view_rect.y1;
    if (px0 < px1) {
        py0 = static_cast<int32_t>(std::clamp<int64_t>(l.pic_y, view_rect.y0, view_rect.y1));
        py1 = static_cast<int32_t>(
            std::clamp<int64_t>(int64_t(l.pic_y) + l.pic_h, py0, view_rect.y1));
    }
    for (int32_t y = view_rect.y0; y < view_rect.y1; y++)
        if (y < py0 || y >= py1) std::memcpy(out_row(y) + x0, in_row(y) + x0, row_bytes);
    // Rows whose clean pixels are equal (a picture magnified vertically) are
    // written together, up to four at a time, in one pass over the clean row,
    // the rows sorted by intensity so that equal intensities share look-ups.
    // Rows are grouped when they agree at the start, middle and end; the pass
    // checks every pixel, and a row found to differ leaves the group there and
    // finishes on its own.
    const int32_t n = px1 - px0;
    const int32_t probe = std::min(n, 16);
    auto agrees = [&](int32_t a, int32_t b) {
        for (int32_t at : {0, (n - probe) / 2, n - probe})
            if (std::memcmp(in_row(a) + px0 + at, in_row(b) + px0 + at, size_t(probe) * 4) != 0)
                return false;
        return true;
    };
    int32_t y = py0;
    while (y < py1) {
        int32_t end = y + 1;
        while (end < py1 && end - y < kRowsPerPass && agrees(end, y)) end++;
        const int rows = end - y;
        int32_t order[kRowsPerPass];
        for (int j = 0; j < rows; j++) order[j] = y + j;
        auto level = [&](int32_t row) { return pattern->levels[row - l.pic_y]; };
        for (int j = 1; j < rows; j++)  // by intensity (insertion sort of at most four)
            for (int k = j; k > 0 && level(order[k]) < level(order[k - 1]); k--)
                std::swap(order[k], order[k - 1]);
        const LevelTable *tabs[kRowsPerPass];
        const uint32_t *ins[kRowsPerPass];
        uint32_t *outs[kRowsPerPass];
        for (int j = 0; j < rows; j++) {
            const int32_t g = order[j];
            std::memcpy(out_row(g) + x0, in_row(g) + x0, static_cast<size_t>(px0 - x0) * 4);
            std::memcpy(out_row(g) + px1, in_row(g) + px1, static_cast<size_t>(x1 - px1) * 4);
            tabs[j] = level_table(level(g));
            ins[j] = in_row(g) + px0;
            outs[j] = out_row(g) + px0;
        }
        int active = rows;
        int32_t done = 0;
        while (done < n) {
            const LevelTable *t[kRowsPerPass];
            const uint32_t *i[kRowsPerPass];
            uint32_t *o[kRowsPerPass];
            for (int j = 0; j < active; j++)
                t[j] = tabs[j], i[j] = ins[j] + done, o[j] = outs[j] + done;
            done += transform_any(t, i, o, active, n - done);
            if (done >= n) break;
            // Rows differing from the first within the next few columns leave.
            const size_t span = static_cast<size_t>(std::min(8, n - done)) * 4;
            int kept = 1;
            for (int j = 1; j < active; j++) {
                if (std::memcmp(ins[j] + done, ins[0] + done, span) == 0) {
                    tabs[kept] = tabs[j], ins[kept] = ins[j], outs[kept] = outs[j];
                    kept++;
                    continue;
                }
                const uint32_t *in_j = ins[j] + done;
                uint32_t *out_j = outs[j] + done;
                transform_any(&tabs[j], &in_j, &out_j, 1, n - done);
            }
            active = kept;
        }
        y = end;
    }
}
