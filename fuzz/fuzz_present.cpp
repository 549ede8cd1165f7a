// Drives layout, scaling and the CRT pass with arbitrary sizes, options and
// damage. Checks that every buffer access stays inside its buffer (the
// sanitisers), that a damaged redraw, scaled or through the CRT pass, always
// equals a full redraw and writes only inside its reported rectangle, that
// the CRT pass's vector forms give what the portable one gives, and that the
// rectangle and point mappings keep their promises. Frames of at most 48 x 48
// and views of at most 160 x 160 (still several vector groups a row, every
// whole factor up to 3) keep a run in the thousands of inputs a second.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_untraced.h"
#include "present/present_crt.h"
#include "present/present_frame.h"
#include "present/present_layout.h"
#include "present/present_scale.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool inside(const DirtyRect &in, const DirtyRect &out) {
    return present_rect_empty(in) ||
           (in.x0 >= out.x0 && in.y0 >= out.y0 && in.x1 <= out.x1 && in.y1 <= out.y1);
}

// Whether two w x h pictures agree outside the rectangle, compared a row
// piece at a time (a per-pixel loop here would cost more than the code under
// test, every compare being traced for the fuzzer).
bool same_outside(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b, int32_t w,
                  int32_t h, DirtyRect r) {
    present_rect_clip(&r, w, h);
    const bool empty = present_rect_empty(r);
    const size_t row = size_t(w) * sizeof(uint32_t);
    for (int32_t y = 0; y < h; y++) {
        const uint32_t *pa = a.data() + size_t(y) * w, *pb = b.data() + size_t(y) * w;
        if (empty || y < r.y0 || y >= r.y1) {
            if (std::memcmp(pa, pb, row) != 0) return false;
        } else if (std::memcmp(pa, pb, size_t(r.x0) * 4) != 0 ||
                   std::memcmp(pa + r.x1, pb + r.x1, size_t(w - r.x1) * 4) != 0) {
            return false;
        }
    }
    return true;
}

// The target's own fills of its pictures: traced, they cost as much as the
// passes under test.
template <typename Pixel>
FUZZ_UNTRACED void fill(std::vector<Pixel> &picture, size_t n, Pixel value) {
    picture.resize(n);
    for (size_t i = 0; i < n; ++i) picture[i] = value;
}
FUZZ_UNTRACED void fill_indexed(std::vector<uint8_t> &indexed, FuzzedDataProvider &fdp) {
    for (auto &p : indexed) p = fdp.ConsumeIntegralInRange<uint8_t>(0, 3) * 60;
}
FUZZ_UNTRACED void paint(std::vector<uint8_t> &indexed, int32_t width, const DirtyRect &c,
                         uint8_t colour) {
    for (int32_t y = c.y0; y < c.y1; y++)
        for (int32_t x = c.x0; x < c.x1; x++)
            indexed[size_t(y) * width + x] = static_cast<uint8_t>(colour + (x * y) % 3);
}

DirtyRect any_rect(FuzzedDataProvider &fdp, int32_t w, int32_t h) {
    DirtyRect r;
    r.x0 = fdp.ConsumeIntegralInRange<int32_t>(-4, w + 4);
    r.y0 = fdp.ConsumeIntegralInRange<int32_t>(-4, h + 4);
    r.x1 = fdp.ConsumeIntegralInRange<int32_t>(-4, w + 4);
    r.y1 = fdp.ConsumeIntegralInRange<int32_t>(-4, h + 4);
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider fdp(data, size);
    const int32_t sw = fdp.ConsumeIntegralInRange<int32_t>(-2, 32);
    const int32_t sh = fdp.ConsumeIntegralInRange<int32_t>(-2, 32);
    const int32_t vw = fdp.ConsumeIntegralInRange<int32_t>(-2, 100);
    const int32_t vh = fdp.ConsumeIntegralInRange<int32_t>(-2, 100);
    const int32_t filter = fdp.ConsumeIntegralInRange<int32_t>(0, 2);
    ViewLayout l;
    if (fdp.ConsumeBool()) {
        present_layout_compute_k(&l, vw, vh, sw, sh, filter, fdp.ConsumeIntegralInRange(-1, 9));
    } else {
        const int32_t policy = fdp.ConsumeIntegralInRange<int32_t>(-1, 3);
        present_layout_compute(&l, vw, vh, sw, sh, policy, filter,
                               fdp.ConsumeIntegralInRange(0, 3));
    }
    check(l.view_w >= 1 && l.view_h >= 1 && l.src_w >= 1 && l.src_h >= 1);
    check(l.pic_w >= 1 && l.pic_h >= 1);
    if (!l.fitted) {
        check(l.pic_w == l.kx * l.src_w && l.pic_h == l.ky * l.src_h);
        check(l.pic_x >= 0 && l.pic_y >= 0 && l.pic_x + l.pic_w <= l.view_w &&
              l.pic_y + l.pic_h <= l.view_h);
    }

    // The frame: converted from an 8-bit picture through a palette.
    XrgbFrame frame;
    present_frame_init(&frame, l.src_w, l.src_h);
    // The pictures live on from one input to the next: fresh buffers each time
    // cost more than the passes under test.
    static std::vector<uint8_t> indexed;
    static std::vector<uint32_t> shown, full, crt, crt_full, before, crt_before;
    fill<uint8_t>(indexed, size_t(l.src_w) * l.src_h, 0);
    uint8_t palette[768];
    for (auto &p : palette) p = fdp.ConsumeIntegral<uint8_t>();
    fill_indexed(indexed, fdp);
    present_frame_from_indexed(&frame, indexed.data(), l.src_w, palette,
                               DirtyRect{0, 0, l.src_w, l.src_h});

    ViewScaler scaler;
    present_scaler_set(&scaler, &l);
    const size_t vn = size_t(l.view_w) * l.view_h;
    fill<uint32_t>(shown, vn, 0);
    fill<uint32_t>(full, vn, 0);
    fill<uint32_t>(crt, vn, 0x77777777);
    fill<uint32_t>(crt_full, vn, 0);
    DirtyRect v;
    present_scale(&scaler, frame.pixels, shown.data(), nullptr, &v);
    check(v.x0 == 0 && v.y0 == 0 && v.x1 == l.view_w && v.y1 == l.view_h);

    CrtPattern pattern;
    const int simd = present_crt_set_simd(fdp.ConsumeIntegralInRange(0, 2));
    present_crt_set_period(&pattern, &l, fdp.ConsumeIntegralInRange(-1, 9),
                           fdp.ConsumeIntegralInRange(-2, 200),
                           fdp.ConsumeIntegralInRange(-2, 240));
    present_crt_apply(&pattern, shown.data(), crt.data(), DirtyRect{0, 0, l.view_w, l.view_h});

    for (int step = 0; step < 4 && fdp.remaining_bytes() > 0; step++) {
        const DirtyRect d = any_rect(fdp, l.src_w, l.src_h);
        DirtyRect c = d;
        present_rect_clip(&c, l.src_w, l.src_h);
        const uint8_t colour = fdp.ConsumeIntegral<uint8_t>();
        paint(indexed, l.src_w, c, colour);
        present_frame_from_indexed(&frame, indexed.data(), l.src_w, palette, d);

        before = shown;
        present_scale(&scaler, frame.pixels, shown.data(), &d, &v);
        present_scale(&scaler, frame.pixels, full.data(), nullptr, nullptr);
        check(shown == full);
        check(same_outside(shown, before, l.view_w, l.view_h, v));

        DirtyRect inner, expanded;
        present_host_rect_inner(&l, d, &inner);
        check(inside(inner, v));
        present_crt_expand(&pattern, v, &expanded);
        crt_before = crt;
        present_crt_apply(&pattern, shown.data(), crt.data(), expanded);
        present_crt_apply(&pattern, shown.data(), crt_full.data(),
                          DirtyRect{0, 0, l.view_w, l.view_h});
        check(crt == crt_full);
        check(same_outside(crt, crt_before, l.view_w, l.view_h, expanded));

        int32_t fx, fy;
        const DirtyRect p = any_rect(fdp, l.view_w, l.view_h);
        const int in = present_map_point(&l, p.x0, p.y0, &fx, &fy);
        check(fx >= 0 && fx < l.src_w && fy >= 0 && fy < l.src_h);
        check(in == 0 || (p.x0 >= l.pic_x && p.x0 < l.pic_x + l.pic_w));
    }
    // The vector forms of the pass against the portable one, over the whole view.
    if (simd != 0) {
        present_crt_apply(&pattern, shown.data(), crt.data(), DirtyRect{0, 0, l.view_w, l.view_h});
        present_crt_set_simd(0);
        present_crt_apply(&pattern, shown.data(), crt_full.data(),
                          DirtyRect{0, 0, l.view_w, l.view_h});
        check(crt == crt_full);
    }

    int32_t fx, fy;
    present_pointer_factors_of(&l, &l, &fx, &fy);
    check(fx >= 1 && fx <= 16 && fy >= 1 && fy <= 16);

    present_crt_free(&pattern);
    present_scaler_free(&scaler);
    present_frame_free(&frame);
    return 0;
}
