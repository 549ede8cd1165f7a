// Resampling of a frame into the view: integer magnification, "nearest" and
// "sharp" (area) filters, whole-view and damaged-rectangle redraws.
//
// Rows that repeat the row above are copied; "sharp" makes one vertical pass
// per view row over just the needed source columns, then one horizontal pass.
// Where a row or a column has a single tap (weight exactly 65536) the fixed-
// point rule reduces to a copy or a 32-bit rounding, which the code takes as a
// shortcut; every result equals the per-pixel rule.
#include "present/present_scale.h"

#include <algorithm>
#include <cstring>

#include "platform/host/host.h"

namespace {

using i64 = int64_t;
constexpr uint32_t kRgb = 0x00FFFFFFu;

i64 floor_div(i64 n, i64 d) {
    i64 q = n / d;
    if ((n % d != 0) && ((n < 0) != (d < 0))) q--;
    return q;
}

i64 ceil_div(i64 n, i64 d) { return -floor_div(-n, d); }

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

// One view row of an integer layout: from view column x0 (picture column i0 =
// x0 - pic_x) to x1, each source pixel written kx times.
template <int K>
void integer_row(const uint32_t *s, uint32_t *out, int32_t i0, int32_t n, int32_t kx_dyn) {
    const int32_t kx = K > 0 ? K : kx_dyn;
    int32_t c = i0 / kx, ph = i0 % kx, x = 0;
    if (ph) {
        const uint32_t p = s[c++] & kRgb;
        for (; ph < kx && x < n; ph++) out[x++] = p;
    }
    if constexpr (K == 1) {
        for (; x < n; x++) out[x] = s[c + x] & kRgb;
        return;
    }
    for (; x + kx <= n; x += kx) {
        const uint32_t p = s[c++] & kRgb;
        for (int32_t k = 0; k < kx; k++) out[x + k] = p;
    }
    if (x < n) {
        const uint32_t p = s[c] & kRgb;
        for (; x < n; x++) out[x] = p;
    }
}

void integer_row_any(const uint32_t *s, uint32_t *out, int32_t i0, int32_t n, int32_t kx) {
    switch (kx) {
        case 1: return integer_row<1>(s, out, i0, n, kx);
        case 2: return integer_row<2>(s, out, i0, n, kx);
        case 3: return integer_row<3>(s, out, i0, n, kx);
        case 4: return integer_row<4>(s, out, i0, n, kx);
        case 5: return integer_row<5>(s, out, i0, n, kx);
        case 6: return integer_row<6>(s, out, i0, n, kx);
        default: return integer_row<0>(s, out, i0, n, kx);
    }
}

uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r << 16 | g << 8 | b; }

// "Sharp" columns i0 .. i0 + n - 1 of a row with a single y tap (source row s).
void sharp_row_single(const ViewScaler &sc, const uint32_t *s, uint32_t *out, int32_t i0,
                      int32_t n) {
    const int32_t *single = sc.x_single + i0;
    const AxisTaps &xt = sc.x_taps;
    for (int32_t k = 0; k < n; k++) {
        const int32_t c = single[k];
        if (c >= 0) {
            out[k] = s[c] & kRgb;
            continue;
        }
        uint32_t r = 32768, g = 32768, b = 32768;
        for (int32_t t = xt.first[i0 + k]; t < xt.first[i0 + k + 1]; t++) {
            const uint32_t p = s[xt.src[t]], w = xt.weight[t];
            r += w * (p >> 16 & 255);
            g += w * (p >> 8 & 255);
            b += w * (p & 255);
        }
        out[k] = rgb(r >> 16, g >> 16, b >> 16);
    }
}

// "Sharp" columns of a row blended from several source rows: the vertical pass
// into the accumulators over source columns c0 .. c1, then the horizontal pass.
void sharp_row_multi(ViewScaler &sc, const uint32_t *src, int32_t t0, int32_t t1, uint32_t *out,
                     int32_t i0, int32_t n) {
    const AxisTaps &xt = sc.x_taps, &yt = sc.y_taps;
    const int32_t sw = sc.layout.src_w;
    const int32_t c0 = xt.src[xt.first[i0]], c1 = xt.src[xt.first[i0 + n] - 1];
    uint32_t *ar = sc.acc, *ag = sc.acc + sw, *ab = sc.acc + 2 * static_cast<size_t>(sw);
    const size_t span = static_cast<size_t>(c1 - c0 + 1);
    std::memset(ar + c0, 0, span * 4);
    std::memset(ag + c0, 0, span * 4);
    std::memset(ab + c0, 0, span * 4);
    for (int32_t t = t0; t < t1; t++) {
        const uint32_t *s = src + static_cast<size_t>(yt.src[t]) * sw;
        const uint32_t w = yt.weight[t];
        for (int32_t c = c0; c <= c1; c++) {
            const uint32_t p = s[c];
            ar[c] += w * (p >> 16 & 255);
            ag[c] += w * (p >> 8 & 255);
            ab[c] += w * (p & 255);
        }
    }
    const int32_t *single = sc.x_single + i0;
    for (int32_t k = 0; k < n; k++) {
        const int32_t c = single[k];
        if (c >= 0) {
            out[k] = rgb((ar[c] + 32768) >> 16, (ag[c] + 32768) >> 16, (ab[c] + 32768) >> 16);
            continue;
        }
        uint64_t r = 1ull << 31, g = 1ull << 31, b = 1ull << 31;
        for (int32_t t = xt.first[i0 + k]; t < xt.first[i0 + k + 1]; t++) {
            const int32_t sc_c = xt.src[t];
            const uint64_t w = xt.weight[t];
            r += w * ar[sc_c];
            g += w * ag[sc_c];
            b += w * ab[sc_c];
        }
        out[k] = rgb(static_cast<uint32_t>(r >> 32), static_cast<uint32_t>(g >> 32),
                     static_cast<uint32_t>(b >> 32));
    }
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
    for (i64 i = 0; i < n; i++)
        total += ceil_div((o + i + 1) * s, d) - floor_div((o + i) * s, d);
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
    if (l.sharp) {
        present_axis_taps(&scaler->x_taps, l.src_w, l.pic_w, 0, l.pic_w);
        present_axis_taps(&scaler->y_taps, l.src_h, l.pic_h, 0, l.pic_h);
        scaler->acc = alloc_array<uint32_t>(3 * i64(l.src_w));
        scaler->x_single = alloc_array<int32_t>(l.pic_w);
        const AxisTaps &xt = scaler->x_taps;
        for (int32_t i = 0; i < l.pic_w; i++)
            scaler->x_single[i] = xt.first[i + 1] - xt.first[i] == 1 ? xt.src[xt.first[i]] : -1;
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
    *scaler = ViewScaler{};
}

void present_scale(ViewScaler *scaler, const uint32_t *src, uint32_t *view, const DirtyRect *damage,
                   DirtyRect *view_damage) {
    const ViewLayout &l = scaler->layout;
    if (!scaler->set || !usable(l) || !src || !view) {
        if (view_damage) *view_damage = DirtyRect{};
        return;
    }
    DirtyRect v;
    if (damage) {
        present_host_rect(&l, *damage, &v);
    } else {
        present_host_rect(&l, DirtyRect{0, 0, l.src_w, l.src_h}, &v);
        clear_outside(l, view, v);
    }
    const size_t vw = static_cast<size_t>(l.view_w), sw = static_cast<size_t>(l.src_w);
    const int32_t n = v.x1 - v.x0, i0 = v.x0 - l.pic_x;
    for (int32_t y = v.y0; y < v.y1; y++) {
        const int32_t r = y - l.pic_y;
        uint32_t *out = view + static_cast<size_t>(y) * vw + v.x0;
        if (y > v.y0 && repeats_above(*scaler, r)) {
            std::memcpy(out, out - vw, static_cast<size_t>(n) * 4);
            continue;
        }
        if (!l.fitted) {
            integer_row_any(src + static_cast<size_t>(r / l.ky) * sw, out, i0, n, l.kx);
        } else if (!l.sharp) {
            const uint32_t *s = src + static_cast<size_t>(scaler->y_map[r]) * sw;
            const int32_t *xm = scaler->x_map + i0;
            for (int32_t k = 0; k < n; k++) out[k] = s[xm[k]] & kRgb;
        } else {
            const AxisTaps &yt = scaler->y_taps;
            const int32_t t0 = yt.first[r], t1 = yt.first[r + 1];
            if (t1 - t0 == 1)
                sharp_row_single(*scaler, src + static_cast<size_t>(yt.src[t0]) * sw, out, i0, n);
            else
                sharp_row_multi(*scaler, src, t0, t1, out, i0, n);
        }
    }
    if (view_damage) *view_damage = damage ? v : DirtyRect{0, 0, l.view_w, l.view_h};
}
