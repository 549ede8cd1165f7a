// The CRT scan-line pass.
//
// Per pixel the rule is: m = brightest channel, w = g_fac[L][m], each channel c
// becomes g_enc[min(65535, (w x g_dec[c]) >> 16)]. For a row intensity L that
// is a function of (m, c) alone, so it is tabulated once per intensity that a
// pattern uses (256 x 256 bytes), and a pixel costs three bytes of one
// 256-byte table row; whole pixels already seen are kept in a small cache.
//
// The pass is bound by memory and by its look-ups, so it looks each pixel up
// without a branch on the picture's content. A shown pixel depends only on its
// clean pixel and its row's intensity, and the scaled picture repeats rows (a
// picture magnified vertically, flat areas): each row takes the latest row of
// the same intensity a few rows above as its reference, and a group of pixels
// equal to the one above it there copies those results. Every other group
// looks all its pixels up in the caches of whole pixels, one predicted branch
// a pixel (a hit), as busy a picture as it may be. Several row intensities
// of one clean row are looked up together, the pixel's key and slot found
// once for all. Groups are 4 or 8 pixels (SSE2 or AVX2, chosen at run time,
// with a portable form besides), in order, the rows ahead fetched into the
// cache early.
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
#include "platform/host/host_cpu.h"

int32_t g_luts = 0;
uint16_t g_dec[256];
uint8_t g_enc[65536];
uint32_t g_fac[256][256];

namespace {

constexpr uint32_t kRgbMask = 0x00FFFFFFu;

// What the pass needs for one row intensity, built on first use and kept for
// the run: the byte table, entry [m * 256 + c] for channel value c of a pixel
// whose brightest channel is m (c <= m), and a cache of whole pixels already
// transformed, keyed by the pixel's colour with a set bit 24 so that 0 marks
// an empty slot. The game's screens hold few distinct colours, but a picture
// scaled by a fraction blends neighbours into thousands: 8,192 slots keep
// most of them (128 KiB a level with the byte table; a smaller cache made
// the fitted 2,560 x 1,600 frame's pass about a third slower).
constexpr int kCacheBits = 13;
struct LevelTable {
    uint8_t tab[256 * 256];
    // Key and result side by side: a look-up reads one cache line.
    struct Slot {
        uint32_t key, res;
    } slot[1 << kCacheBits];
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

LevelTable *level_table(int lv) {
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

// A pixel missing from table t's cache (its key and slot as pixel_key and
// pixel_slot make them): computed and kept there. Out of line, so that the
// look-ups keep their loops tight.
__attribute__((noinline)) uint32_t pixel_miss(LevelTable *t, uint32_t key, uint32_t h) {
    LevelTable::Slot &s = t->slot[h];
    s.key = key;
    s.res = crt_pixel(t->tab, key);
    return s.res;
}

// A pixel's key in the caches (its colour with bit 24 set) and its slot, the
// same in every level's cache.
inline uint32_t pixel_key(uint32_t p) {
    return (p & kRgbMask) | 0x01000000u;
}
inline uint32_t pixel_slot(uint32_t key) {
    return (key * 0x9E3779B1u) >> (32 - kCacheBits);
}

// The result of the pixel of that key and slot on a row of table t: from the
// cache of whole pixels, computed and kept there on a miss.
inline uint32_t cached_result(LevelTable *t, uint32_t key, uint32_t h) {
    const LevelTable::Slot &s = t->slot[h];
    if (__builtin_expect(s.key == key, 1)) return s.res;
    return pixel_miss(t, key, h);
}

inline uint32_t pixel_result(LevelTable *t, uint32_t p) {
    const uint32_t key = pixel_key(p);
    return cached_result(t, key, pixel_slot(key));
}

// The most row intensities one pass over a clean row writes at once.
constexpr int32_t kMaxLevels = 4;

// One clean row to write at one or more row intensities: n pixels from in,
// through table t[k] into out[k] for each of the `levels`; the pixel's key and
// slot are found once for all of them. When ref_in is set it is an earlier
// clean row written at the same intensities and ref_out[k] its results: a
// group of pixels equal to the pixels above it there takes those results, so
// rows repeating a row above (a picture magnified vertically, flat areas)
// cost a compare and a copy from the cache.
struct RowJob {
    const uint32_t *in;
    const uint32_t *ref_in;
    int32_t n;
    int32_t levels;
    LevelTable *t[kMaxLevels];
    uint32_t *out[kMaxLevels];
    const uint32_t *ref_out[kMaxLevels];
};

// Pixels x .. end - 1 of a row one at a time: the pixel above's result when
// equal to it, else the pixel before's when equal to that, else the tables.
void row_scalar(const RowJob &j, int32_t x0, int32_t end) {
    for (int32_t k = 0; k < j.levels; k++) {
        uint32_t *out = j.out[k];
        for (int32_t x = x0; x < end; x++) {
            const uint32_t p = j.in[x];
            if (j.ref_in && p == j.ref_in[x])
                out[x] = j.ref_out[k][x];
            else if (x > 0 && p == j.in[x - 1])
                out[x] = out[x - 1];
            else
                out[x] = pixel_result(j.t[k], p);
        }
    }
}

#if defined(__SSE2__)
// The vector operations of the row kernel with SSE2: 4 pixels.
namespace sse2 {
struct S {
    using V = __m128i;
    static constexpr int kLanes = 4;
    static V load(const uint32_t *p) { return _mm_loadu_si128(reinterpret_cast<const V *>(p)); }
    static void store(uint32_t *p, V v) { _mm_storeu_si128(reinterpret_cast<V *>(p), v); }
    static V eq(V a, V b) { return _mm_cmpeq_epi32(a, b); }
    static unsigned mask(V e) {
        return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(e)));
    }
};
#include "present/present_crt.inc"
}  // namespace sse2
#endif

#if defined(__x86_64__)
#define ZAN_HAVE_AVX2_PATH 1
// The same with AVX2: 8 pixels; everything here is compiled for AVX2 and
// only called once the processor is known to have it. PREFETCHW (fetch for
// writing) is used too: processors with AVX2 have it, or (older Intel ones)
// run its encoding as a no-operation.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,prfchw"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,prfchw")
#endif
namespace avx2 {
struct S {
    using V = __m256i;
    static constexpr int kLanes = 8;
    static V load(const uint32_t *p) { return _mm256_loadu_si256(reinterpret_cast<const V *>(p)); }
    static void store(uint32_t *p, V v) { _mm256_storeu_si256(reinterpret_cast<V *>(p), v); }
    static V eq(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
    static unsigned mask(V e) {
        return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(e)));
    }
};
#include "present/present_crt.inc"
}  // namespace avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

// The widest instruction set the pass may use (see present_crt_set_simd).
int g_simd_limit = 2;

bool use_avx2() {
#if defined(ZAN_HAVE_AVX2_PATH)
    return host_cpu_avx2() && g_simd_limit >= 2;
#else
    return false;
#endif
}

#if defined(__SSE2__)
constexpr bool kHaveSse2 = true;
#else
constexpr bool kHaveSse2 = false;
#endif

void transform_row(const RowJob &j) {
#if defined(ZAN_HAVE_AVX2_PATH)
    if (use_avx2()) return avx2::row_form(j);
#endif
#if defined(__SSE2__)
    if (g_simd_limit >= 1) return sse2::row_form(j);
#endif
    row_scalar(j, 0, j.n);
}

// How far back (in rows) an earlier row of the same intensity is still taken
// as the row above: its clean and shown rows are then still in the cache.
constexpr int32_t kReachRows = 8;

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
    host_free(pattern->scratch);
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

namespace {

// The clean view's rows as the pass reads them: row(y) is clean row y.
struct CleanRows {
    const uint32_t *clean;
    size_t width;
    const uint32_t *row(int32_t y) const { return clean + static_cast<size_t>(y) * width; }
};

// The pass over a rectangle (clipped to the view, not empty) with the clean
// rows from `rows`: row(y) gives clean row y (indexed by view column),
// asked for the rows in order, and again for a row at most kReachRows above
// the last one asked for.
template <typename Rows>
void apply_rows(const CrtPattern &pattern, Rows &rows, uint32_t *view, DirtyRect view_rect) {
    const ViewLayout &l = pattern.layout;
    const size_t vw = static_cast<size_t>(l.view_w);
    const int32_t x0 = view_rect.x0, x1 = view_rect.x1;
    const size_t row_bytes = static_cast<size_t>(x1 - x0) * 4;
    const int32_t px0 = static_cast<int32_t>(std::max<int64_t>(x0, l.pic_x));
    const int32_t px1 = static_cast<int32_t>(std::min<int64_t>(x1, int64_t(l.pic_x) + l.pic_w));
    auto out_row = [&](int32_t y) { return view + static_cast<size_t>(y) * vw; };
    // Picture rows of the rectangle; the others are copied unchanged.
    int32_t py0 = view_rect.y1, py1 = view_rect.y1;
    if (px0 < px1) {
        py0 = static_cast<int32_t>(std::clamp<int64_t>(l.pic_y, view_rect.y0, view_rect.y1));
        py1 = static_cast<int32_t>(
            std::clamp<int64_t>(int64_t(l.pic_y) + l.pic_h, py0, view_rect.y1));
    }
    for (int32_t y = view_rect.y0; y < py0; y++)
        std::memcpy(out_row(y) + x0, rows.row(y) + x0, row_bytes);
    // Picture rows go in groups: a row and the rows right below it with the
    // same clean pixels at other intensities (a picture magnified
    // vertically), up to kMaxLevels, through the pattern in one pass. A group
    // takes as its row above (see RowJob) the rows of its intensities a few
    // rows above when they all belong to one group. A row whose intensity
    // the latest such row has, with the same clean pixels, copies its
    // results outright.
    const int32_t n = px1 - px0;
    const size_t n_bytes = static_cast<size_t>(n) * 4;
    auto sides = [&](int32_t y, const uint32_t *in) {
        if (px0 > x0) std::memcpy(out_row(y) + x0, in + x0, static_cast<size_t>(px0 - x0) * 4);
        if (x1 > px1) std::memcpy(out_row(y) + px1, in + px1, static_cast<size_t>(x1 - px1) * 4);
    };
    auto same = [&](const uint32_t *a, const uint32_t *b) {
        return a == b || std::memcmp(a + px0, b + px0, n_bytes) == 0;
    };
    struct Done {
        int32_t y = -1, group = -1;
        const uint32_t *in = nullptr, *out = nullptr;  // the clean row and its results
    };
    Done latest[256];
    auto near = [&](const Done &d, int32_t y) { return d.y >= 0 && y - d.y <= kReachRows; };
    int32_t groups = 0;
    for (int32_t y = py0; y < py1;) {
        const uint32_t *in = rows.row(y);
        sides(y, in);
        const uint8_t level = pattern.levels[y - l.pic_y];
        if (Done &d = latest[level]; near(d, y) && same(d.in, in)) {
            std::memcpy(out_row(y) + px0, d.out, n_bytes);
            d = Done{y, d.group, in, out_row(y) + px0};
            y++;
            continue;
        }
        RowJob job{in + px0, nullptr, n, 1, {level_table(level)}, {out_row(y) + px0}, {}};
        uint8_t group_levels[kMaxLevels] = {level};
        int32_t y_end = y + 1;
        for (; y_end < py1 && job.levels < kMaxLevels; y_end++) {
            const uint32_t *next = rows.row(y_end);
            const uint8_t next_level = pattern.levels[y_end - l.pic_y];
            if (std::find(group_levels, group_levels + job.levels, next_level) !=
                    group_levels + job.levels ||
                !same(next, in))
                break;
            sides(y_end, next);
            group_levels[job.levels] = next_level;
            job.t[job.levels] = level_table(next_level);
            job.out[job.levels++] = out_row(y_end) + px0;
        }
        const Done &first = latest[level];
        bool above = near(first, y);
        for (int32_t k = 0; k < job.levels && above; k++) {
            const Done &d = latest[group_levels[k]];
            above = near(d, y) && d.group == first.group;
            job.ref_out[k] = d.out;
        }
        if (above) job.ref_in = first.in + px0;
        transform_row(job);
        for (int32_t k = 0; k < job.levels; k++)
            latest[group_levels[k]] = Done{y + k, groups, in, job.out[k]};
        groups++;
        y = y_end;
    }
    for (int32_t y = py1; y < view_rect.y1; y++)
        std::memcpy(out_row(y) + x0, rows.row(y) + x0, row_bytes);
}

// Rows of the pattern's scratch in each ring: more than the pass looks back
// (kReachRows), so a row it looks back to is still there.
constexpr int32_t kScratchRows = 16;

// The clean rows of a picture scaled on the fly: each picture row is scaled
// when first asked for into one of a ring of scratch rows (kept in the cache
// while the pass reads them), a row drawing what the row above draws is the
// same scratch row, and the columns outside the picture and the rows above
// and below it are black, as in a clean view scaled whole.
struct ScaledRows {
    ViewScaler *scaler;
    const uint32_t *src;
    uint32_t *ring;            // kScratchRows rows of view_w pixels, then a black one
    size_t width;              // view_w
    DirtyRect area;            // what the scaler draws of the whole picture
    int32_t x0, x1;            // the rectangle's columns
    int32_t cx0 = 0, cx1 = 0;  // the columns of the rectangle scaled
    int32_t next_slot = 0;
    int32_t last_y = -1;  // the last row asked for the first time, -1 none
    const uint32_t *by_row[kScratchRows] = {};

    ScaledRows(ViewScaler *sc, const uint32_t *s, uint32_t *scratch, DirtyRect rect)
        : scaler(sc),
          src(s),
          ring(scratch),
          width(static_cast<size_t>(sc->layout.view_w)),
          x0(rect.x0),
          x1(rect.x1) {
        present_scale_area(sc, nullptr, &area);
        cx0 = std::clamp(area.x0, x0, x1);
        cx1 = std::clamp(area.x1, cx0, x1);
        std::memset(slot(kScratchRows) + x0, 0, static_cast<size_t>(x1 - x0) * 4);
    }
    uint32_t *slot(int32_t k) const { return ring + static_cast<size_t>(k) * width; }
    const uint32_t *row(int32_t y) {
        if (y <= last_y) return by_row[y % kScratchRows];
        const uint32_t *p = slot(kScratchRows);
        if (y >= area.y0 && y < area.y1 && cx0 < cx1) {
            const int32_t r = y - scaler->layout.pic_y;
            if (last_y == y - 1 && y > area.y0 && present_scale_repeats(scaler, r)) {
                p = by_row[last_y % kScratchRows];
            } else {
                uint32_t *out = slot(next_slot);
                next_slot = (next_slot + 1) % kScratchRows;
                if (cx0 > x0) std::memset(out + x0, 0, static_cast<size_t>(cx0 - x0) * 4);
                if (x1 > cx1) std::memset(out + cx1, 0, static_cast<size_t>(x1 - cx1) * 4);
                present_scale_row(scaler, src, r, cx0 - scaler->layout.pic_x, cx1 - cx0, out + cx0);
                p = out;
            }
        }
        last_y = y;
        by_row[y % kScratchRows] = p;
        return p;
    }
};

// Groups of rows the spread pass keeps, and its scratch rows of source
// width: each group's row and its results at up to kMaxLevels intensities.
constexpr int32_t kSpreadGroups = 3;
constexpr int32_t kSpreadRows = kSpreadGroups * (1 + kMaxLevels);

// The pass over a picture whose rows are rows of source width magnified
// `factor` times across (present_scale_spread). A shown pixel depends only on
// its clean pixel and its row's intensity, so each such row goes through the
// pattern at source width and its results are magnified into the view: a
// factor fewer pixels to look up. The view rows that draw the same row of
// source width (a picture magnified vertically) go together: the row goes
// through the pattern once for all their intensities, each pixel's key and
// slot found once, and its results are magnified into each of them.
void apply_spread(const CrtPattern &pattern, ViewScaler *scaler, const uint32_t *src,
                  uint32_t *scratch, uint32_t *view, DirtyRect rect, int32_t factor) {
    const ViewLayout &l = pattern.layout;
    const size_t vw = static_cast<size_t>(l.view_w), sw = static_cast<size_t>(l.src_w);
    DirtyRect area;
    present_scale_area(scaler, nullptr, &area);
    const int32_t x0 = rect.x0, x1 = rect.x1;
    const int32_t cx0 = std::clamp(area.x0, x0, x1), cx1 = std::clamp(area.x1, cx0, x1);
    // The source columns those picture columns take.
    const int32_t c0 = (cx0 - l.pic_x) / factor;
    const int32_t n = cx0 < cx1 ? (cx1 - 1 - l.pic_x) / factor + 1 - c0 : 0;
    const int32_t rows_end = std::min(rect.y1, area.y1);
    // The last few groups of rows: the row of source width they draw, the
    // intensities it went through the pattern with and the results (scratch
    // rows of a ring). A group takes the latest of the others with the same
    // intensities in the same order as its row above (see RowJob).
    struct Group {
        const uint32_t *in = nullptr;
        int32_t levels = 0;
        uint8_t level[kMaxLevels] = {};
        uint32_t *out[kMaxLevels] = {};
    };
    Group groups[kSpreadGroups];
    int32_t next = 0;
    for (int32_t y = rect.y0; y < rect.y1;) {
        if (y < area.y0 || y >= area.y1 || n == 0) {
            std::memset(view + static_cast<size_t>(y) * vw + x0, 0,
                        static_cast<size_t>(x1 - x0) * 4);
            y++;
            continue;
        }
        // Rows y .. y_end - 1 draw the same row of source width.
        int32_t y_end = y + 1;
        while (y_end < rows_end && present_scale_repeats(scaler, y_end - l.pic_y)) y_end++;
        const int32_t slot = next;
        next = (next + 1) % kSpreadGroups;
        // The source row itself when the row is one (the look-ups clear its
        // top bytes), else the blend of source rows into a scratch row.
        const uint32_t *in = present_scale_row_source(scaler, src, y - l.pic_y);
        if (in == nullptr) {
            uint32_t *row = scratch + static_cast<size_t>(slot) * sw;
            present_scale_row_narrow(scaler, src, y - l.pic_y, c0, n, row + c0);
            in = row;
        }
        // Their intensities, each once, in the order met.
        uint8_t list[256];
        int32_t count = 0;
        bool seen[256] = {};
        for (int32_t v = y; v < y_end; v++) {
            const uint8_t level = pattern.levels[v - l.pic_y];
            if (!seen[level]) seen[level] = true, list[count++] = level;
        }
        // kMaxLevels intensities a pass (nearly always a single pass).
        Group &g = groups[slot];
        for (int32_t first = 0; first < count; first += kMaxLevels) {
            g = Group{in, std::min(kMaxLevels, count - first)};
            RowJob job{in + c0, nullptr, n, g.levels, {}, {}, {}};
            for (int32_t k = 0; k < g.levels; k++) {
                g.level[k] = list[first + k];
                g.out[k] =
                    scratch + (kSpreadGroups + static_cast<size_t>(slot) * kMaxLevels + k) * sw;
                job.t[k] = level_table(g.level[k]);
                job.out[k] = g.out[k] + c0;
            }
            for (int32_t back = kSpreadGroups - 1; back > 0 && count <= kMaxLevels; back--) {
                const Group &h = groups[(slot + back) % kSpreadGroups];
                if (h.in != nullptr && h.levels == g.levels &&
                    std::equal(h.level, h.level + h.levels, g.level)) {
                    job.ref_in = h.in + c0;
                    for (int32_t k = 0; k < g.levels; k++) job.ref_out[k] = h.out[k] + c0;
                    break;
                }
            }
            transform_row(job);
            for (int32_t v = y; v < y_end; v++) {
                const uint8_t *at =
                    std::find(g.level, g.level + g.levels, pattern.levels[v - l.pic_y]);
                if (at == g.level + g.levels) continue;
                uint32_t *o = view + static_cast<size_t>(v) * vw;
                if (cx0 > x0) std::memset(o + x0, 0, static_cast<size_t>(cx0 - x0) * 4);
                if (x1 > cx1) std::memset(o + cx1, 0, static_cast<size_t>(x1 - cx1) * 4);
                present_scale_spread_row(g.out[at - g.level], o + cx0, cx0 - l.pic_x, cx1 - cx0,
                                         factor);
            }
        }
        // Results of more intensities than one pass takes are not all kept.
        if (count > kMaxLevels) g.in = nullptr;
        y = y_end;
    }
}

// A rectangle the pass writes: clipped to the view; false when there is
// nothing to write.
bool pass_rect(const CrtPattern &pattern, DirtyRect *view_rect) {
    present_rect_clip(view_rect, pattern.layout.view_w, pattern.layout.view_h);
    return pattern.on && pattern.levels && !present_rect_empty(*view_rect);
}

}  // namespace

void present_crt_apply(const CrtPattern *pattern, const uint32_t *clean, uint32_t *view,
                       DirtyRect view_rect) {
    if (!pass_rect(*pattern, &view_rect) || !clean || !view) return;
    CleanRows rows{clean, static_cast<size_t>(pattern->layout.view_w)};
    apply_rows(*pattern, rows, view, view_rect);
}

void present_crt_apply_scaled(CrtPattern *pattern, ViewScaler *scaler, const uint32_t *src,
                              uint32_t *view, DirtyRect view_rect) {
    DirtyRect area;
    if (!pass_rect(*pattern, &view_rect) || !src || !view ||
        !present_layout_equal(&pattern->layout, &scaler->layout) ||
        !present_scale_area(scaler, nullptr, &area))
        return;
    const ViewLayout &l = pattern->layout;
    if (pattern->scratch == nullptr) {
        // The spread pass's rows of source width, or the other pass's ring
        // of view rows and its black row.
        const uint64_t pixels =
            std::max(uint64_t(kSpreadRows) * static_cast<uint64_t>(l.src_w),
                     uint64_t(kScratchRows + 1) * static_cast<uint64_t>(l.view_w));
        pattern->scratch = static_cast<uint32_t *>(host_alloc(pixels * 4));
    }
    if (const int32_t factor = present_scale_spread(scaler)) {
        apply_spread(*pattern, scaler, src, pattern->scratch, view, view_rect, factor);
        return;
    }
    ScaledRows rows(scaler, src, pattern->scratch, view_rect);
    apply_rows(*pattern, rows, view, view_rect);
}

#undef ZAN_HAVE_AVX2_PATH  // unity batches: the macro ends with this file
