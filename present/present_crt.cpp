// The CRT scan-line pass.
//
// Per pixel the rule is: m = brightest channel, w = g_fac[L][m], each channel c
// becomes g_enc[min(65535, (w x g_dec[c]) >> 16)]. For a row intensity L that
// is a function of (m, c) alone, so it is tabulated once per intensity that a
// pattern uses (256 x 256 bytes), and the pass reads three bytes of one
// 256-byte table row per pixel, reusing the result along runs of equal pixels.
#include "present/present_crt.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/host/host.h"

int32_t g_luts = 0;
uint16_t g_dec[256];
uint8_t g_enc[65536];
uint32_t g_fac[256][256];

namespace {

// Byte tables by row intensity: entry [m * 256 + c] for channel value c of a
// pixel whose brightest channel is m (c <= m). Built on first use, kept for the run.
uint8_t *g_level_tab[256];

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

const uint8_t *level_table(int lv) {
    if (!g_level_tab[lv]) {
        auto *t = static_cast<uint8_t *>(host_alloc(256 * 256));
        for (int m = 0; m < 256; m++) {
            const uint64_t w = g_fac[lv][m];
            for (int c = 0; c <= m; c++)
                t[m * 256 + c] = g_enc[std::min<uint64_t>(65535, (w * g_dec[c]) >> 16)];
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

void transform_run(const uint8_t *tab, const uint32_t *in, uint32_t *out, int32_t n) {
    uint32_t prev = in[0], res = crt_pixel(tab, prev);
    out[0] = res;
    for (int32_t x = 1; x < n; x++) {
        const uint32_t p = in[x];
        if (p != prev) {
            prev = p;
            res = crt_pixel(tab, p);
        }
        out[x] = res;
    }
}

}  // namespace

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
    return static_cast<int32_t>(std::clamp<int64_t>(2 * int64_t(source_rows), INT32_MIN, INT32_MAX));
}

int32_t present_crt_grid_rule(int32_t rows, int32_t lines) {
    const int64_t d = rows, f = std::max(lines, 1);
    return (4 * d < 9 * f && (4 * d >= 7 * f || 5 * d < 7 * f)) ? 1 : 0;
}

int32_t present_crt_level(const CrtPattern *pattern, int32_t picture_row) {
    if (!pattern->on || !pattern->levels || picture_row < 0 ||
        picture_row >= pattern->layout.pic_h)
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
    const int32_t px0 = static_cast<int32_t>(std::max<int64_t>(x0, l.pic_x));
    const int32_t px1 = static_cast<int32_t>(std::min<int64_t>(x1, int64_t(l.pic_x) + l.pic_w));
    for (int32_t y = view_rect.y0; y < view_rect.y1; y++) {
        const uint32_t *in = clean + static_cast<size_t>(y) * vw;
        uint32_t *out = view + static_cast<size_t>(y) * vw;
        const int64_t r = int64_t(y) - l.pic_y;
        if (r < 0 || r >= l.pic_h || px0 >= px1) {
            std::memcpy(out + x0, in + x0, static_cast<size_t>(x1 - x0) * 4);
            continue;
        }
        std::memcpy(out + x0, in + x0, static_cast<size_t>(px0 - x0) * 4);
        std::memcpy(out + px1, in + px1, static_cast<size_t>(x1 - px1) * 4);
        transform_run(level_table(pattern->levels[r]), in + px0, out + px0, px1 - px0);
    }
}
