/*
 * Scales a source frame into a view one pixel at a time. Each pixel function takes one of three
 * paths: a whole-number scale repeats source pixels, a fitted picture that is not sharp copies a
 * single source pixel, and a sharp one averages the source area under the view pixel. rule_pixel
 * averages with the integer weights of the taps, double_pixel with overlaps worked out afresh in
 * double. reference_view makes the taps for both axes and runs rule_pixel over the picture.
 */
#include "tests/present/scale_reference.h"

#include <algorithm>
#include <cmath>

// The fixed-point rule of the filters written out per pixel, from the taps.
uint32_t rule_pixel(const ViewLayout &l, const std::vector<uint32_t> &src, const AxisTaps &xt,
                    const AxisTaps &yt, int32_t x, int32_t y) {
    const int32_t i = x - l.pic_x, r = y - l.pic_y;
    auto at = [&](int64_t c, int64_t s) { return src[size_t(s) * l.src_w + c]; };
    if (!l.fitted) return at(i / l.kx, r / l.ky) & 0xFFFFFF;
    if (!l.sharp)
        return at(int64_t(i) * l.src_w / l.pic_w, int64_t(r) * l.src_h / l.pic_h) & 0xFFFFFF;
    // Column i owns the taps from first[i] up to but not including first[i + 1], so the taps must
    // count from the picture's left and top edges, not the view's.
    const int32_t nx = xt.first[i + 1] - xt.first[i], ny = yt.first[r + 1] - yt.first[r];
    if (nx == 1 && ny == 1) return at(xt.src[xt.first[i]], yt.src[yt.first[r]]) & 0xFFFFFF;
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        uint64_t sum = 0;
        for (int32_t a = xt.first[i]; a < xt.first[i + 1]; a++) {
            uint32_t acc = 0;
            for (int32_t b = yt.first[r]; b < yt.first[r + 1]; b++)
                acc += yt.weight[b] * (at(xt.src[a], yt.src[b]) >> shift & 255);
            sum += uint64_t(xt.weight[a]) * acc;
        }
        // Nothing is rounded before this point: the scales of both weights come off together in
        // the shift by 32, and adding 2^31, half of that, rounds to nearest.
        out |= uint32_t((sum + (1ull << 31)) >> 32) << shift;
    }
    return out;
}

// A plain double-precision area average (or the pixel copy of the integer and
// "nearest" rules); `exact` tells where the fixed-point rule must match it exactly.
uint32_t double_pixel(const ViewLayout &l, const std::vector<uint32_t> &src, int32_t x, int32_t y,
                      bool *exact) {
    const int32_t i = x - l.pic_x, r = y - l.pic_y;
    auto at = [&](int64_t c, int64_t s) { return src[size_t(s) * l.src_w + c]; };
    *exact = true;
    if (!l.fitted) return at(i / l.kx, r / l.ky) & 0xFFFFFF;
    if (!l.sharp)
        return at(int64_t(std::floor(double(i) * l.src_w / l.pic_w)),
                  int64_t(std::floor(double(r) * l.src_h / l.pic_h))) &
               0xFFFFFF;
    // The view pixel's span in source pixels. With 3 source columns shown in 2, column 0 spans 0
    // to 1.5 and takes source columns 0 and 1 with weights 1 and 0.5.
    const double ax = double(i) * l.src_w / l.pic_w, bx = double(i + 1) * l.src_w / l.pic_w;
    const double ay = double(r) * l.src_h / l.pic_h, by = double(r + 1) * l.src_h / l.pic_h;
    const int64_t c0 = int64_t(std::floor(ax)), c1 = int64_t(std::ceil(bx));
    const int64_t s0 = int64_t(std::floor(ay)), s1 = int64_t(std::ceil(by));
    *exact = c1 - c0 == 1 && s1 - s0 == 1;
    double ch[3] = {0, 0, 0};
    bool uniform = true;
    for (int64_t s = s0; s < s1; s++)
        for (int64_t c = c0; c < c1; c++) {
            const double w = (std::min(c + 1.0, bx) - std::max(double(c), ax)) *
                             (std::min(s + 1.0, by) - std::max(double(s), ay));
            const uint32_t p = at(c, s);
            if ((p & 0xFFFFFF) != (at(c0, s0) & 0xFFFFFF)) uniform = false;
            ch[0] += w * (p >> 16 & 255), ch[1] += w * (p >> 8 & 255), ch[2] += w * (p & 255);
        }
    if (uniform) *exact = true;  // weights summing to one keep a flat area's colour
    const double area = (bx - ax) * (by - ay);
    uint32_t out = 0;
    for (int k = 0; k < 3; k++) out = out << 8 | uint32_t(std::floor(ch[k] / area + 0.5));
    return out;
}

std::vector<uint32_t> reference_view(const ViewLayout &l, const std::vector<uint32_t> &src) {
    AxisTaps tx, ty;
    present_axis_taps(&tx, l.src_w, l.pic_w, 0, l.pic_w);
    present_axis_taps(&ty, l.src_h, l.pic_h, 0, l.pic_h);
    // Starts at zero, which leaves the bars black. The picture must lie wholly inside the view, as
    // the writes below are not clipped.
    std::vector<uint32_t> view(size_t(l.view_w) * l.view_h, 0);
    for (int32_t y = l.pic_y; y < l.pic_y + l.pic_h; y++)
        for (int32_t x = l.pic_x; x < l.pic_x + l.pic_w; x++)
            view[size_t(y) * l.view_w + x] = rule_pixel(l, src, tx, ty, x, y);
    present_taps_free(&tx);
    present_taps_free(&ty);
    return view;
}
