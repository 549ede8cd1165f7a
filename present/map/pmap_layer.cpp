// The zoomed map layer: where the zoomed picture goes in the view (the map
// window's client area as the view shows it, less what lies above it), an
// image of that area at view resolution re-rendered only where damaged, and
// its composition into the presented view after the core has scaled the
// game's screen into it. Every image pixel samples the world: inside the
// game's view the game's own pixels, outside it the world canvas.
#include <algorithm>
#include <cstring>
#include <numeric>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "present/map/pmap.h"
#include "present/map/pmap_standins.h"
#include "present/map/pmap_state.h"
#include "present/map/pmap_world.h"
#include "present/present_core.h"
#include "present/present_profile.h"
#include "present/wl/pwl.h"

namespace {

constexpr int32_t kFloatRectsMax = 44;
constexpr int32_t kExclusionsMax = 44;
constexpr int32_t kExclusionsA = 12;
constexpr int32_t kCoversMax = 16;
// View rows rendered and put into the view together: an image band of a
// wide view (2,560 columns at most a row) stays in the first-level cache.
constexpr int32_t kBandRows = 16;

struct LayerModule {
    ViewLayout core_layout;
    HostPtr<uint32_t[]> sample_buf;
    int32_t sample_w = 0, sample_h = 0;
};
LayerModule g_layer;

bool empty(const DirtyRect &r) {
    return r.x0 >= r.x1 || r.y0 >= r.y1;
}
DirtyRect meet(DirtyRect a, DirtyRect b) {
    return DirtyRect{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
                     std::min(a.y1, b.y1)};
}
bool same_rect(const DirtyRect &a, const DirtyRect &b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

void give_back() {
    PmapState &g = pmap_g;
    if (!g.active) return;
    if (g.restore_on) {
        present_rect_union(&g.restore, g.geo.window);
    } else {
        g.restore = g.geo.window;
        g.restore_on = 1;
    }
}

void undraw() {
    give_back();
    pmap_g.active = 0;
}

void deactivate() {
    PmapState &g = pmap_g;
    give_back();
    g.active = 0;
    g.image_valid = 0;
    g.damage = DirtyRect{};
    g.clip_count = 0;
    g.image_rect = DirtyRect{};
    if (g.level == 0) {
        pmap_geo_free(&g.geo);
        g.image8.reset();
        g.image32.reset();
        g.image_w = g.image_h = 0;
    }
}

// The visible rectangles of the map window for a profile.
const DirtyRect *visible(int32_t profile, int32_t *count) {
    if (profile == 1) return pmap_a_vis(&pmap_g.cap, count);
    *count = pmap_g.cap.vis_count;
    return pmap_g.cap.vis;
}

// The clip list: -1 too many rectangles, else their number.
int32_t make_clip(const ViewLayout *layout, int32_t profile, DirtyRect *list) {
    int32_t ox = 0, oy = 0;
    pwl_map_offset(&ox, &oy);
    int32_t count = 0;
    const DirtyRect *vis = visible(profile, &count);
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        const DirtyRect r{vis[i].x0 + ox, vis[i].y0 + oy, vis[i].x1 + ox, vis[i].y1 + oy};
        DirtyRect v;
        present_host_rect_inner(layout, r, &v);
        if (!empty(v)) list[n++] = v;
    }
    DirtyRect ex[kExclusionsMax];
    int32_t ne = 0;
    if (pwl_geo_active()) {
        ne = pwl_float_rects(ex, kFloatRectsMax);
    } else if (profile == 1) {
        ne = pmap_screen_exclusions_a(&pmap_g.cap, ex, kExclusionsA);
    } else if (pmap_g.cap.track_shown) {
        const DirtyRect &t = pmap_g.cap.track;
        const int32_t w = pmap_g.cap.track_width;
        ex[ne++] = DirtyRect{t.x0, t.y0, t.x1, t.y0 + w};
        ex[ne++] = DirtyRect{t.x0, t.y1 - w, t.x1, t.y1};
        ex[ne++] = DirtyRect{t.x0, t.y0, t.x0 + w, t.y1};
        ex[ne++] = DirtyRect{t.x1 - w, t.y0, t.x1, t.y1};
    }
    static DirtyRect next[kPmapClipMax];
    for (int32_t e = 0; e < ne; ++e) {
        DirtyRect x;
        present_host_rect(layout, ex[e], &x);
        if (empty(x)) continue;
        int32_t m = 0;
        for (int32_t i = 0; i < n; ++i) {
            const DirtyRect &r = list[i];
            if (r.x1 <= x.x0 || r.x0 >= x.x1 || r.y1 <= x.y0 || r.y0 >= x.y1) {
                next[m++] = r;
                continue;
            }
            if (m + 4 > kPmapClipMax) return -1;
            const int32_t top = std::max(r.y0, x.y0), bottom = std::min(r.y1, x.y1);
            if (r.y0 < x.y0) next[m++] = DirtyRect{r.x0, r.y0, r.x1, x.y0};
            if (r.y1 > x.y1) next[m++] = DirtyRect{r.x0, x.y1, r.x1, r.y1};
            if (r.x0 < x.x0) next[m++] = DirtyRect{r.x0, top, x.x0, bottom};
            if (r.x1 > x.x1) next[m++] = DirtyRect{x.x1, top, r.x1, bottom};
        }
        std::memcpy(list, next, sizeof(DirtyRect) * static_cast<size_t>(m));
        n = m;
    }
    return n;
}

// Calls fn(x0, x1, world offset) for the runs of view columns x0 .. x1 - 1
// that show one world column, over the columns x0 .. x1 - 1 of the output.
template <typename Fn>
void for_runs(const PmapGeometry &g, int32_t x0, int32_t x1, Fn fn) {
    const int32_t base = g.out.x0;
    int32_t i = g.xri[x0 - base];
    for (int32_t s = x0; s < x1; ++i) {
        const int32_t e = std::min(x1, base + g.xr[i + 1]);
        fn(s, e, g.xt[s - base]);
        s = e;
    }
}

// Fills columns s .. e - 1 of a row with a colour. Runs are short (a few
// columns at the zoom-in levels): while eight columns from s stay inside the
// range being drawn (end), one eight-column store does it, the columns past
// e being written again by the runs that follow.
constexpr int32_t kRunStore = 8;
inline void fill_run8(uint8_t *row, int32_t s, int32_t e, int32_t end, uint8_t c) {
    if (e - s <= kRunStore && s + kRunStore <= end) {
        const uint64_t v = 0x0101010101010101ull * c;
        std::memcpy(row + s, &v, sizeof v);
        return;
    }
    std::memset(row + s, c, static_cast<size_t>(e - s));
}
inline void fill_run32(uint32_t *row, int32_t s, int32_t e, int32_t end, uint32_t c) {
    if (e - s <= kRunStore && s + kRunStore <= end) {
        const uint32_t v[kRunStore] = {c, c, c, c, c, c, c, c};
        std::memcpy(row + s, v, sizeof v);
        return;
    }
    for (int32_t x = s; x < e; ++x) row[x] = c;
}

// The world point's colour index.
uint8_t sample(int32_t profile, int32_t x, int32_t y) {
    if (profile == 1) {
        if (pmap_dos_in_view(x, y)) return pmap_dos_m_px(x, y);
        if (y < 0 || y >= kPmapWorldH) return 0;
        return pmap_ring_px_dos(((x % kPmapWorldW) + kPmapWorldW) % kPmapWorldW, y);
    }
    if (pmap_in_view(x, y)) return pmap_m_px(x, y);
    if (y < 0 || y >= kPmapWorldH) return 0;
    return pmap_ring_px(((x % kPmapWorldW) + kPmapWorldW) % kPmapWorldW, y);
}

const uint32_t *palette_of(int32_t profile) {
    if (profile == 1) {
        uint32_t gen = 0;
        return pmap_dos_xrgb(&gen);
    }
    return pmap_g.colours;
}

// The first of the columns x0 .. x1 - 1 whose world offset is at least
// `limit` (x1 if none): the offsets only grow along a row.
inline int32_t first_from(const int32_t *xt, int32_t x0, int32_t x1, int32_t limit) {
    return static_cast<int32_t>(std::lower_bound(xt + x0, xt + x1, limit) - xt);
}

// Where rendered rows also go straight into the view: its pixels and width,
// and the palette of the image's colour indexes.
struct ViewRows {
    uint32_t *pixels = nullptr;
    int32_t width = 0;
    const uint32_t *pal = nullptr;
};

// Columns x0 .. x1 - 1 of an image row from a source row: column x shows
// from[xt[x]]. Eight columns are gathered into one word and stored at once:
// stores, not loads, are what a row of single bytes would wait on. With
// kView, the view row `out` gets their colours in the same pass.
constexpr int32_t kGatherStep = 8;
template <bool kView>
inline void gather(uint8_t *row, uint32_t *out, const uint32_t *pal, const uint8_t *from,
                   const int32_t *xt, int32_t x0, int32_t x1) {
    int32_t x = x0;
    for (; x + kGatherStep <= x1; x += kGatherStep) {
        uint64_t eight = 0;
#pragma GCC unroll 8
        for (int32_t k = 0; k < kGatherStep; ++k) {
            const uint8_t c = from[xt[x + k]];
            eight |= static_cast<uint64_t>(c) << (8 * k);
            if constexpr (kView) out[x + k] = pal[c];
        }
        std::memcpy(row + x, &eight, sizeof eight);
    }
    for (; x < x1; ++x) {
        const uint8_t c = from[xt[x]];
        row[x] = c;
        if constexpr (kView) out[x] = pal[c];
    }
}

// A span's columns from a source row, as gather takes them; `origin` is the
// output's left edge, where the column table's pattern starts.
template <bool kView>
using SpanFn = void (*)(uint8_t *row, uint32_t *out, const uint32_t *pal, const uint8_t *from,
                        const int32_t *xt, int32_t x0, int32_t x1, int32_t origin);

template <bool kView>
void gather_any(uint8_t *row, uint32_t *out, const uint32_t *pal, const uint8_t *from,
                const int32_t *xt, int32_t x0, int32_t x1, int32_t) {
    gather<kView>(row, out, pal, from, xt, x0, x1);
}

// Where two world columns cover three view columns (level -2 at a view of
// three times the screen, level -1 at two times, level 1 at one), column j
// of each period of three shows the period's world column 2j / 3: a, a, b.
// A step of four periods, twelve columns, shows eight world columns.
constexpr int32_t kThirdsPeriod = 3;
constexpr int32_t kThirdsPeriodWorld = 2;
constexpr int32_t kThirdsStepCols = 12;
constexpr int32_t kThirdsStepWorld = 8;

#if defined(__SSE2__)
// Four periods from their eight world columns at src: the image bytes
// (each pair of indexes a, b becomes a, a, b) and with kView the view pixels,
// each world column's colour looked up once.
template <bool kView>
inline void thirds_step(uint8_t *row, uint32_t *out, const uint32_t *pal, const uint8_t *src) {
    if constexpr (kView) {
        auto four = [&](const uint8_t *s) {
            const __m128i c0 = _mm_cvtsi32_si128(static_cast<int>(pal[s[0]]));
            const __m128i c1 = _mm_cvtsi32_si128(static_cast<int>(pal[s[1]]));
            const __m128i c2 = _mm_cvtsi32_si128(static_cast<int>(pal[s[2]]));
            const __m128i c3 = _mm_cvtsi32_si128(static_cast<int>(pal[s[3]]));
            return _mm_unpacklo_epi64(_mm_unpacklo_epi32(c0, c1), _mm_unpacklo_epi32(c2, c3));
        };
        const __m128i x = four(src), y = four(src + 4);
        __m128i *o = reinterpret_cast<__m128i *>(out);
        _mm_storeu_si128(o, _mm_shuffle_epi32(x, _MM_SHUFFLE(2, 1, 0, 0)));
        _mm_storeu_si128(o + 1,
                         _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(x), _mm_castsi128_ps(y),
                                                         _MM_SHUFFLE(0, 0, 3, 2))));
        _mm_storeu_si128(o + 2, _mm_shuffle_epi32(y, _MM_SHUFFLE(3, 2, 2, 1)));
    }
    // Each index doubled (a a b b per pair), the fourth byte of every four
    // dropped (a a b), then the two six-byte halves joined.
    const __m128i w = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(src));
    const __m128i twice = _mm_unpacklo_epi8(w, w);
    const __m128i threes = _mm_and_si128(twice, _mm_set1_epi32(0x00FFFFFF));
    const __m128i six =
        _mm_or_si128(_mm_and_si128(threes, _mm_set1_epi64x(0xFFFFFF)),
                     _mm_and_si128(_mm_srli_epi64(threes, 8), _mm_set1_epi64x(0xFFFFFF000000)));
    const __m128i high = _mm_set_epi64x(-1, 0);
    const __m128i twelve =
        _mm_or_si128(_mm_andnot_si128(high, six), _mm_srli_si128(_mm_and_si128(six, high), 2));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(row), twelve);
    const int32_t last = _mm_cvtsi128_si32(_mm_srli_si128(twelve, 8));
    std::memcpy(row + 8, &last, sizeof last);
}

// Columns x0 .. x1 - 1 as gather takes them, where two world columns cover
// three view columns: the columns up to a period's start one by one, then
// four periods a step, each world column's index read once and its colour
// looked up once, spread with fixed-size stores; the last columns one by
// one. A step reads only the world columns its own view columns show.
template <bool kView>
void spread_thirds(uint8_t *row, uint32_t *out, const uint32_t *pal, const uint8_t *from,
                   const int32_t *xt, int32_t x0, int32_t x1, int32_t origin) {
    const int32_t lead =
        std::min(x1, x0 + ((origin - x0) % kThirdsPeriod + kThirdsPeriod) % kThirdsPeriod);
    gather<kView>(row, out, pal, from, xt, x0, lead);
    int32_t x = lead;
    if (x + kThirdsStepCols <= x1) {
        const uint8_t *src = from + xt[x];
        for (; x + kThirdsStepCols <= x1; x += kThirdsStepCols, src += kThirdsStepWorld)
            thirds_step<kView>(row + x, kView ? out + x : nullptr, pal, src);
    }
    gather<kView>(row, out, pal, from, xt, x, x1);
}
#endif

// How a geometry's spans are taken: by the repeating pattern where two
// world columns cover three view columns (on processors with SSE2), else
// column by column through the table.
template <bool kView>
SpanFn<kView> span_fn(const PmapGeometry &g) {
#if defined(__SSE2__)
    if (g.period == kThirdsPeriod && g.period_world == kThirdsPeriodWorld)
        return spread_thirds<kView>;
#endif
    return gather_any<kView>;
}

// Columns x0 .. x1 - 1 of a row from the world canvas's row (none: colour
// 0): column x shows the canvas column base + xt[x], wrapped at the world's
// width; the offsets only grow, so the row is taken in spans between wraps.
template <bool kView>
void canvas_span(SpanFn<kView> span, uint8_t *row, uint32_t *out, const uint32_t *pal,
                 const int32_t *xt, int32_t x0, int32_t x1, int32_t origin, const uint8_t *crow,
                 int32_t base) {
    if (x0 >= x1) return;
    if (crow == nullptr) {
        std::memset(row + x0, 0, static_cast<size_t>(x1 - x0));
        if constexpr (kView) std::fill(out + x0, out + x1, pal[0]);
        return;
    }
    int32_t x = x0;
    for (int32_t wrap = 0; x < x1; wrap += kPmapWorldW) {
        const int32_t limit = kPmapWorldW + wrap - base;  // offsets below it: this lap
        const int32_t e = first_from(xt, x, x1, limit);
        span(row, out, pal, crow + base - wrap, xt, x, e, origin);
        x = e;
    }
}

// Renders a view rectangle (inside the image rectangle) of the game's
// profile, without the filter, into the image; with kView into the view's
// rectangle too, each row while it is in the cache.
template <bool kView>
void render_rows(DirtyRect r, int32_t profile, const ViewRows &to) {
    PmapState &g = pmap_g;
    const PmapGeometry &geo = g.geo;
    const int32_t iw = g.image_w;
    uint8_t *img = g.image8.get();
    const int32_t *xt = geo.xt.get() - geo.out.x0;
    const uint8_t *canvas = pmap_world_canvas();
    const PmapView &v = g.view;
    const bool m_ok = pmap_g.m_px && g.m_w == v.width && g.m_h == v.height;
    const uint32_t *pal = to.pal;
    const SpanFn<kView> span = span_fn<kView>(geo);
    for (int32_t y = r.y0; y < r.y1; ++y) {
        uint8_t *row = img + static_cast<int64_t>(y - g.image_rect.y0) * iw - g.image_rect.x0;
        uint32_t *out = kView ? to.pixels + static_cast<int64_t>(y) * to.width : nullptr;
        const int32_t iy = y - geo.out.y0;
        if (y > r.y0 && geo.yt[iy] == geo.yt[iy - 1]) {
            // The world row of the row above: its pixels again.
            std::memcpy(row + r.x0, row - iw + r.x0, static_cast<size_t>(r.x1 - r.x0));
            if constexpr (kView)
                std::memcpy(out + r.x0, out - to.width + r.x0,
                            sizeof(uint32_t) * static_cast<size_t>(r.x1 - r.x0));
            continue;
        }
        const int32_t wy = geo.oy + geo.yt[iy];
        if (profile != 0) {
            for (int32_t x = r.x0; x < r.x1; ++x) row[x] = sample(profile, geo.ox + xt[x], wy);
            continue;
        }
        const uint8_t *mrow = m_ok && wy >= v.y && wy < v.y + v.height
                                  ? g.m_px.get() + static_cast<int64_t>(wy - v.y) * g.m_w - v.x
                                  : nullptr;
        const uint8_t *crow = canvas != nullptr && wy >= 0 && wy < kPmapWorldH
                                  ? canvas + static_cast<int64_t>(wy) * kPmapWorldW
                                  : nullptr;
        const int32_t vx0 = v.x, vx1 = v.x + v.width;
        // The canvas column of a world offset from the origin: the
        // origin's column plus the offset, wrapped at the world's width.
        const int32_t base = ((geo.ox % kPmapWorldW) + kPmapWorldW) % kPmapWorldW;
        if (!geo.long_runs) {
            // The offsets only grow along the row: the columns before the
            // game's view, those in it, and those after it.
            const int32_t ox = geo.ox, x1 = r.x1, origin = geo.out.x0;
            int32_t x = r.x0;
            if (mrow != nullptr) {
                const int32_t in = first_from(xt, x, x1, vx0 - ox);
                const int32_t past = first_from(xt, in, x1, vx1 - ox);
                canvas_span<kView>(span, row, out, pal, xt, x, in, origin, crow, base);
                span(row, out, pal, mrow + ox, xt, in, past, origin);
                x = past;
            }
            canvas_span<kView>(span, row, out, pal, xt, x, x1, origin, crow, base);
            continue;
        }
        for_runs(geo, r.x0, r.x1, [&](int32_t s, int32_t e, int32_t off) {
            const int32_t wx = geo.ox + off;
            uint8_t c = 0;
            if (mrow != nullptr && wx >= vx0 && wx < vx1) {
                c = mrow[wx];
            } else if (crow != nullptr) {
                c = crow[(base + off) % kPmapWorldW];
            }
            fill_run8(row, s, e, r.x1, c);
            if constexpr (kView) fill_run32(out, s, e, r.x1, pal[c]);
        });
    }
}

// Renders a view rectangle (inside the image rectangle) into the image.
void render_to(DirtyRect r, int32_t profile) {
    PmapState &g = pmap_g;
    const PmapGeometry &geo = g.geo;
    const int32_t iw = g.image_w;
    if (!geo.filter) {
        render_rows<false>(r, profile, ViewRows{});
        return;
    }
    const uint32_t *pal = palette_of(profile);
    uint32_t *img = g.image32.get();
    const AxisTaps &tx = geo.xtaps, &ty = geo.ytaps;
    for (int32_t y = r.y0; y < r.y1; ++y) {
        const int32_t iy = y - geo.out.y0;
        for (int32_t x = r.x0; x < r.x1; ++x) {
            const int32_t ix = x - geo.out.x0;
            uint64_t sr = 0, sg = 0, sb = 0;
            for (int32_t a = ty.first[iy]; a < ty.first[iy + 1]; ++a)
                for (int32_t b = tx.first[ix]; b < tx.first[ix + 1]; ++b) {
                    const uint64_t w = static_cast<uint64_t>(ty.weight[a]) * tx.weight[b];
                    const uint32_t c = pal[sample(profile, geo.ox + tx.src[b], geo.oy + ty.src[a])];
                    sr += w * ((c >> 16) & 0xFF);
                    sg += w * ((c >> 8) & 0xFF);
                    sb += w * (c & 0xFF);
                }
            const uint64_t half = 1ull << 31;
            img[static_cast<int64_t>(y - g.image_rect.y0) * iw + (x - g.image_rect.x0)] =
                static_cast<uint32_t>(((sr + half) >> 32) << 16 | ((sg + half) >> 32) << 8 |
                                      ((sb + half) >> 32));
        }
    }
}

// Columns x0 .. x1 - 1 of an image row through the palette, eight at a time:
// eight independent index and palette loads, their colours stored together.
constexpr int32_t kConvertStep = 8;
inline void convert_row(uint32_t *out, const uint8_t *from, int32_t x0, int32_t x1,
                        const uint32_t *pal) {
    int32_t x = x0;
    for (; x + kConvertStep <= x1; x += kConvertStep)
        for (int32_t k = 0; k < kConvertStep; ++k) out[x + k] = pal[from[x + k]];
    for (; x < x1; ++x) out[x] = pal[from[x]];
}

// Copies the surviving parts of a rectangle from the image into the view.
void put_open(DirtyRect r, const DirtyRect *covers, int32_t nc, uint32_t *view, int32_t vw,
              const uint32_t *pal) {
    if (empty(r)) return;
    for (int32_t i = 0; i < nc; ++i) {
        const DirtyRect &c = covers[i];
        if (r.x1 <= c.x0 || r.x0 >= c.x1 || r.y1 <= c.y0 || r.y0 >= c.y1) continue;
        const int32_t top = std::max(r.y0, c.y0), bottom = std::min(r.y1, c.y1);
        put_open(DirtyRect{r.x0, r.y0, r.x1, c.y0}, covers + i + 1, nc - i - 1, view, vw, pal);
        put_open(DirtyRect{r.x0, c.y1, r.x1, r.y1}, covers + i + 1, nc - i - 1, view, vw, pal);
        put_open(DirtyRect{r.x0, top, c.x0, bottom}, covers + i + 1, nc - i - 1, view, vw, pal);
        put_open(DirtyRect{c.x1, top, r.x1, bottom}, covers + i + 1, nc - i - 1, view, vw, pal);
        return;
    }
    const PmapState &g = pmap_g;
    const int32_t w = r.x1 - r.x0;
    // Image row per view row, indexed from the top of the output (absent when filtering).
    const int32_t *yt = g.geo.yt.get();
    const int32_t oy = g.geo.out.y0;
    for (int32_t y = r.y0; y < r.y1; ++y) {
        uint32_t *to = view + static_cast<int64_t>(y) * vw + r.x0;
        if (!g.geo.filter && y > r.y0 && yt[y - oy] == yt[y - 1 - oy]) {
            // The same image row as the one just written: the same view pixels.
            std::memcpy(to, to - vw, sizeof(uint32_t) * static_cast<size_t>(w));
            continue;
        }
        const int64_t at =
            static_cast<int64_t>(y - g.image_rect.y0) * g.image_w + (r.x0 - g.image_rect.x0);
        if (g.geo.filter) {
            std::memcpy(to, g.image32.get() + at, sizeof(uint32_t) * static_cast<size_t>(w));
        } else {
            // One conversion for each run of columns that shows one world column.
            const uint8_t *from = g.image8.get() + at - r.x0;
            uint32_t *out = to - r.x0;
            if (!g.geo.long_runs) {
                convert_row(out, from, r.x0, r.x1, pal);
                continue;
            }
            for_runs(g.geo, r.x0, r.x1, [&](int32_t s, int32_t e, int32_t) {
                fill_run32(out, s, e, r.x1, pal[from[s]]);
            });
        }
    }
}

}  // namespace

// ---- Geometry tables ----------------------------------------------------------------------------

int32_t pmap_geo_x(const PmapGeometry *g, int32_t vx) {
    return g->ox +
           static_cast<int32_t>(pmap_fdiv(static_cast<int64_t>(vx - g->out.x0) * g->xn, g->xd));
}
int32_t pmap_geo_y(const PmapGeometry *g, int32_t vy) {
    return g->oy +
           static_cast<int32_t>(pmap_fdiv(static_cast<int64_t>(vy - g->out.y0) * g->yn, g->yd));
}

void pmap_geo_tables(PmapGeometry *g) {
    const int32_t nx = g->out.x1 - g->out.x0, ny = g->out.y1 - g->out.y0;
    if (!g->filter) {
        g->xt = host_new_array<int32_t>(static_cast<uint64_t>(nx));
        g->yt = host_new_array<int32_t>(static_cast<uint64_t>(ny));
        for (int32_t i = 0; i < nx; ++i)
            g->xt[i] = static_cast<int32_t>(pmap_fdiv(i * g->xn, g->xd));
        for (int32_t i = 0; i < ny; ++i)
            g->yt[i] = static_cast<int32_t>(pmap_fdiv(i * g->yn, g->yd));
        g->xr = host_new_array<int32_t>(static_cast<uint64_t>(nx) + 1);
        g->xri = host_new_array<int32_t>(static_cast<uint64_t>(nx));
        int32_t n = 0;
        for (int32_t i = 0; i < nx; ++i) {
            if (i == 0 || g->xt[i] != g->xt[i - 1]) g->xr[n++] = i;
            g->xri[i] = n - 1;
        }
        g->xr[n] = nx;
        g->long_runs = nx >= 3 * n ? 1 : 0;
        // xt[i] = floor(i * xn / xd): with the ratio in lowest terms, every
        // xd / gcd columns show the next xn / gcd world columns.
        const int64_t common = std::gcd(g->xn, g->xd);
        g->period = static_cast<int32_t>(g->xd / common);
        g->period_world = static_cast<int32_t>(g->xn / common);
    } else {
        present_axis_taps(&g->xtaps, static_cast<int32_t>(g->xn), static_cast<int32_t>(g->xd), 0,
                          nx);
        present_axis_taps(&g->ytaps, static_cast<int32_t>(g->yn), static_cast<int32_t>(g->yd), 0,
                          ny);
    }
}

void pmap_geo_free(PmapGeometry *g) {
    present_taps_free(&g->xtaps);
    present_taps_free(&g->ytaps);
    g->xt.reset();
    g->yt.reset();
    g->xr.reset();
    g->xri.reset();
    *g = PmapGeometry{};
}

void pmap_geo_take(PmapGeometry *dst, PmapGeometry *src) {
    present_taps_free(&dst->xtaps);
    present_taps_free(&dst->ytaps);
    *dst = std::move(*src);
    src->xtaps = AxisTaps{};
    src->ytaps = AxisTaps{};
    *src = PmapGeometry{};
}

// ---- The layer's operations ---------------------------------------------------------------------

const ViewLayout *pmap_core_layout() {
    const ViewScaler *vs = present_view_layout();
    const XrgbFrame *core = present_core_xrgb();
    if (vs == nullptr || core == nullptr) return nullptr;
    int32_t w = core->width, h = core->height;
    if (pwl_geo_active()) {
        const WindowlessArrangement *a = pwl_arr();
        w = a->width;
        h = a->height;
    }
    if (w <= 0 || h <= 0) return nullptr;
    present_layout_frame(&g_layer.core_layout, vs->layout.view_w, vs->layout.view_h, w, h);
    return &g_layer.core_layout;
}

int32_t pmap_layer_profile() {
    if (pmap_g.profile_override >= 0) return pmap_g.profile_override;
    return present_profile_visible() == 1 ? 1 : 0;
}

int32_t pmap_active() {
    return pmap_g.ready && pmap_g.active ? 1 : 0;
}

void pmap_layer_update() {
    PmapState &g = pmap_g;
    const PmapCapture &c = g.cap;
    [&] {
        if (!g.update) return;
        g.update = 0;
        if (g.level == 0) {
            deactivate();
            return;
        }
        const ViewLayout *layout = pmap_core_layout();
        const int32_t profile = pmap_layer_profile();
        int32_t count = 0;
        visible(profile, &count);
        if (layout == nullptr || c.window == 0 || !c.shown || c.minimised) {
            ++g.n.no_view;
            deactivate();
            return;
        }
        if (count == 0 || g.view.generation == 0) {
            ++g.n.no_view;
            deactivate();
            return;
        }
        if (count < 0) {
            ++g.n.rgn_overflow;
            deactivate();
            return;
        }
        if (g.view.width != c.width || g.view.height != c.height || g.m_w != c.width ||
            g.m_h != c.height) {
            ++g.n.size_wait;
            deactivate();
            return;
        }
        int32_t ox = 0, oy = 0;
        pwl_map_offset(&ox, &oy);
        const DirtyRect window{c.x + ox, c.y + oy, c.x + c.width + ox, c.y + c.height + oy};
        PmapGeometry &geo = g.geo;
        if (geo.valid && geo.level == g.level && g.anchor == 0 &&
            present_layout_equal(&geo.layout, layout) && same_rect(geo.window, window)) {
            if (geo.vx != g.view.x || geo.vy != g.view.y || g.centre_request == 2) {
                if (g.level < 0) {
                    pmap_geo_centre(&geo);
                } else if (g.centre_request == 2) {
                    pmap_centre_square(g.centre_sx, g.centre_sy);
                    ++g.n.centre_view;
                } else {
                    geo.ox += g.view.x - geo.vx;
                    geo.oy += g.view.y - geo.vy;
                    pmap_geo_clamp(&geo);
                }
                if (g.centre_request == 2) g.centre_request = 0;
                pmap_layer_damage_all(0);
            }
        } else {
            PmapGeometry fresh;
            if (!pmap_geo_frame(&fresh, g.level, layout, window)) {
                ++g.n.no_view;
                deactivate();
                return;
            }
            if (g.level >= 1 && (fresh.sw < kPmapMinShown || fresh.sh < kPmapMinShown)) {
                ++g.n.too_small;
                g.level = 0;
                deactivate();
                return;
            }
            pmap_geo_origin(&fresh, geo.valid ? &geo : nullptr);
            pmap_geo_tables(&fresh);
            fresh.valid = 1;
            give_back();
            pmap_geo_take(&geo, &fresh);
            g.anchor = 0;
            g.clip_count = 0;
            if (g.centre_request == 2) g.centre_request = 0;
        }
        static DirtyRect list[kPmapClipMax];
        const int32_t n = make_clip(&geo.layout, profile, list);
        if (n <= 0) {
            if (n < 0) {
                ++g.n.rgn_overflow;
            } else {
                ++g.n.no_view;
            }
            deactivate();
            return;
        }
        bool same = g.image_valid && n == g.clip_count;
        for (int32_t i = 0; same && i < n; ++i) same = same_rect(list[i], g.clip[i]);
        if (!same) {
            give_back();
            std::memcpy(g.clip, list, sizeof(DirtyRect) * static_cast<size_t>(n));
            g.clip_count = n;
            DirtyRect box = list[0];
            for (int32_t i = 1; i < n; ++i) present_rect_union(&box, list[i]);
            const int32_t w = box.x1 - box.x0, h = box.y1 - box.y0;
            const bool need8 = !geo.filter, need32 = geo.filter != 0;
            if (w != g.image_w || h != g.image_h || (need8 && !g.image8) ||
                (need32 && !g.image32)) {
                g.image8.reset();
                g.image32.reset();
                if (need8) g.image8 = host_new_array<uint8_t>(static_cast<uint64_t>(w) * h);
                if (need32) g.image32 = host_new_array<uint32_t>(static_cast<uint64_t>(w) * h);
                g.image_w = w;
                g.image_h = h;
            }
            g.image_rect = box;
            present_rect_union(&g.damage, box);
            g.damage_all = 0;
            g.image_valid = 1;
        }
        const bool override_on = g.profile_override >= 0;
        if (profile == 1 && !override_on && !pmap_dos_frame_ok()) {
            ++g.n.dos_frame;
            undraw();
            return;
        }
        if (!override_on) {
            const ViewScaler *vs = present_view_layout();
            if (vs == nullptr || !present_layout_equal(&vs->layout, &geo.layout)) {
                ++g.n.layout_wait;
                undraw();
                return;
            }
        }
        if (profile == 0 || pmap_dos_inview_ready()) {
            if (!g.active || g.drawn_profile != profile) {
                present_rect_union(&g.damage, g.image_rect);
                g.damage_all = 0;
                g.drawn_profile = profile;
                if (profile == 1) pmap_dos_xrgb(&g.dos_pal_gen);
            }
            g.active = 1;
        } else {
            ++g.n.dos_wait;
            undraw();
        }
    }();
    pmap_smrect_update();
}

void pmap_layer_damage_all(int32_t flag) {
    PmapState &g = pmap_g;
    if (flag == 0 || g.geo.filter) {
        present_rect_union(&g.damage, g.image_rect);
    } else {
        g.damage_all = 1;
    }
}

void pmap_layer_damage_world(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    PmapState &g = pmap_g;
    const PmapGeometry &geo = g.geo;
    if (x0 >= x1 || y0 >= y1 || !g.active || !geo.valid) return;
    auto vx = [&](int32_t w) {
        return geo.out.x0 +
               static_cast<int32_t>(pmap_cdiv(static_cast<int64_t>(w - geo.ox) * geo.xd, geo.xn));
    };
    auto vy = [&](int32_t w) {
        return geo.out.y0 +
               static_cast<int32_t>(pmap_cdiv(static_cast<int64_t>(w - geo.oy) * geo.yd, geo.yn));
    };
    DirtyRect r{vx(x0), vy(y0), vx(x1), vy(y1)};
    if (geo.filter) r = DirtyRect{r.x0 - 1, r.y0 - 1, r.x1 + 1, r.y1 + 1};
    r = meet(r, g.image_rect);
    if (!empty(r)) present_rect_union(&g.damage, r);
}

int32_t pmap_pending() {
    const PmapState &g = pmap_g;
    if (!g.ready) return 0;
    if (g.active && g.drawn_profile == 1) {
        uint32_t gen = 0;
        pmap_dos_xrgb(&gen);
        if (gen != g.dos_pal_gen) return 1;
    }
    if (g.restore_on || pmap_world_stale()) return 1;
    if (g.level == 0) return 0;
    if (g.update) return 1;
    if (!g.active) return 0;
    return !empty(g.damage) || g.damage_all ? 1 : 0;
}

int32_t pmap_restore(DirtyRect *out) {
    PmapState &g = pmap_g;
    *out = DirtyRect{};
    if (!g.ready) return 0;
    if (g.active || g.level != 0) g.update = 1;
    pmap_layer_update();
    if (!g.restore_on) return 0;
    *out = g.restore;
    g.restore = DirtyRect{};
    g.restore_on = 0;
    return 1;
}

void pmap_overlay(uint32_t *view, int32_t width, int32_t height, DirtyRect *damage) {
    PmapState &g = pmap_g;
    if (!g.ready) return;
    if (g.active || g.level != 0) g.update = 1;
    pmap_layer_update();
    if (g.active && g.drawn_profile == 1) {
        uint32_t gen = 0;
        pmap_dos_xrgb(&gen);
        if (gen != g.dos_pal_gen) {
            g.dos_pal_gen = gen;
            ++g.n.dos_reconverts;
            pmap_layer_damage_all(1);
        }
    }
    const PmapGeometry &geo = g.geo;
    if (view == nullptr || !g.active || width != geo.layout.view_w || height != geo.layout.view_h)
        return;
    DirtyRect rendered = meet(g.damage, g.image_rect);
    DirtyRect changed = rendered;
    if (!empty(rendered)) {
        ++g.n.renders;
        g.n.render_px +=
            static_cast<uint64_t>(rendered.x1 - rendered.x0) * (rendered.y1 - rendered.y0);
    } else {
        rendered = changed = DirtyRect{};
    }
    g.damage = DirtyRect{};
    if (g.damage_all) {
        changed = g.image_rect;
        g.damage_all = 0;
    }
    DirtyRect covers[kCoversMax];
    int32_t nc = 0;
    if (g.drawn_profile == 1) nc = pmap_dos_cover(&geo.layout, covers, kCoversMax);
    const uint32_t *pal = g.drawn_profile == 1 ? palette_of(1) : g.colours;
    // The whole image open in the view (nothing over the map window), the
    // game's colours unfiltered, and nothing to put but what is rendered:
    // the rows go into the image and the view in one pass.
    const bool direct = g.drawn_profile == 0 && !geo.filter && nc == 0 && g.clip_count == 1 &&
                        same_rect(g.clip[0], g.image_rect) && same_rect(changed, rendered);
    if (direct) {
        if (!empty(rendered)) render_rows<true>(rendered, 0, ViewRows{view, width, pal});
    } else {
        // The changed rows in bands: each band's image rows are rendered and
        // put into the view while they are still in the cache.
        for (int32_t y = changed.y0; y < changed.y1; y += kBandRows) {
            const DirtyRect band{changed.x0, y, changed.x1, std::min(changed.y1, y + kBandRows)};
            const DirtyRect part = meet(rendered, band);
            if (!empty(part)) render_to(part, g.drawn_profile);
            for (int32_t i = 0; i < g.clip_count; ++i)
                put_open(meet(g.clip[i], band), covers, nc, view, width, pal);
        }
    }
    const DirtyRect incoming = damage != nullptr ? *damage : DirtyRect{};
    for (int32_t i = 0; i < g.clip_count; ++i)
        put_open(meet(g.clip[i], incoming), covers, nc, view, width, pal);
    if (damage != nullptr) present_rect_union(damage, changed);
}

void pmap_layer_free() {
    PmapState &g = pmap_g;
    pmap_geo_free(&g.geo);
    g.image8.reset();
    g.image32.reset();
    g.image_w = g.image_h = 0;
    g.image_valid = 0;
    g.active = 0;
    g.clip_count = 0;
    g.image_rect = DirtyRect{};
    g.damage = DirtyRect{};
    g_layer.sample_buf.reset();
}

const uint8_t *pmap_layer_image(int32_t *row_bytes, int32_t *height) {
    const PmapState &g = pmap_g;
    if (!g.active) return nullptr;
    *row_bytes = g.geo.filter ? g.image_w * 4 : g.image_w;
    *height = g.image_h;
    return g.geo.filter ? reinterpret_cast<const uint8_t *>(g.image32.get()) : g.image8.get();
}

const uint32_t *pmap_layer_sample(int32_t profile, int32_t *width, int32_t *height) {
    PmapState &g = pmap_g;
    *width = *height = 0;
    if (!g.geo.valid || !g.image_valid || empty(g.image_rect)) return nullptr;
    if (profile == 0 && (g.m_w != g.view.width || g.m_h != g.view.height)) return nullptr;
    if (profile == 1 && !pmap_dos_inview_ready()) return nullptr;
    if (g.level < 0) pmap_world_update_prof(profile);
    const DirtyRect &r = g.image_rect;
    const int32_t w = r.x1 - r.x0, h = r.y1 - r.y0;
    g_layer.sample_buf = host_new_array<uint32_t>(static_cast<uint64_t>(w) * h);
    const uint32_t *pal = palette_of(profile);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            g_layer.sample_buf[static_cast<int64_t>(y) * w + x] =
                pal[sample(profile, pmap_geo_x(&g.geo, r.x0 + x), pmap_geo_y(&g.geo, r.y0 + y))];
    *width = w;
    *height = h;
    return g_layer.sample_buf.get();
}
