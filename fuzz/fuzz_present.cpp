// Drives layout, scaling and the CRT pass with arbitrary sizes, options and
// damage (sizes bounded so that a run stays fast). Checks that every buffer
// access stays inside its buffer (the sanitisers), that a damaged redraw
// always equals a full redraw and writes only inside its reported rectangle,
// and that the rectangle and point mappings keep their promises.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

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
    const int32_t sw = fdp.ConsumeIntegralInRange<int32_t>(-2, 160);
    const int32_t sh = fdp.ConsumeIntegralInRange<int32_t>(-2, 160);
    const int32_t vw = fdp.ConsumeIntegralInRange<int32_t>(-2, 360);
    const int32_t vh = fdp.ConsumeIntegralInRange<int32_t>(-2, 360);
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
    std::vector<uint8_t> indexed(size_t(l.src_w) * l.src_h);
    uint8_t palette[768];
    for (auto &p : palette) p = fdp.ConsumeIntegral<uint8_t>();
    for (auto &p : indexed) p = fdp.ConsumeIntegralInRange<uint8_t>(0, 3) * 60;
    present_frame_from_indexed(&frame, indexed.data(), l.src_w, palette,
                               DirtyRect{0, 0, l.src_w, l.src_h});

    ViewScaler scaler;
    present_scaler_set(&scaler, &l);
    const size_t vn = size_t(l.view_w) * l.view_h;
    std::vector<uint32_t> shown(vn), full(vn), crt(vn, 0x77777777);
    DirtyRect v;
    present_scale(&scaler, frame.pixels, shown.data(), nullptr, &v);
    check(v.x0 == 0 && v.y0 == 0 && v.x1 == l.view_w && v.y1 == l.view_h);

    CrtPattern pattern;
    present_crt_set_simd(fdp.ConsumeIntegralInRange(0, 2));
    present_crt_set_period(&pattern, &l, fdp.ConsumeIntegralInRange(-1, 9),
                           fdp.ConsumeIntegralInRange(-2, 500),
                           fdp.ConsumeIntegralInRange(-2, 700));
    present_crt_apply(&pattern, shown.data(), crt.data(), DirtyRect{0, 0, l.view_w, l.view_h});

    for (int step = 0; step < 8 && fdp.remaining_bytes() > 0; step++) {
        const DirtyRect d = any_rect(fdp, l.src_w, l.src_h);
        DirtyRect c = d;
        present_rect_clip(&c, l.src_w, l.src_h);
        const uint8_t colour = fdp.ConsumeIntegral<uint8_t>();
        for (int32_t y = c.y0; y < c.y1; y++)
            for (int32_t x = c.x0; x < c.x1; x++)
                indexed[size_t(y) * l.src_w + x] = static_cast<uint8_t>(colour + (x * y) % 3);
        present_frame_from_indexed(&frame, indexed.data(), l.src_w, palette, d);

        const std::vector<uint32_t> before = shown;
        present_scale(&scaler, frame.pixels, shown.data(), &d, &v);
        present_scale(&scaler, frame.pixels, full.data(), nullptr, nullptr);
        check(shown == full);
        for (int32_t y = 0; y < l.view_h; y++)
            for (int32_t x = 0; x < l.view_w; x++)
                if (x < v.x0 || x >= v.x1 || y < v.y0 || y >= v.y1)
                    check(shown[size_t(y) * l.view_w + x] == before[size_t(y) * l.view_w + x]);

        DirtyRect inner, expanded;
        present_host_rect_inner(&l, d, &inner);
        check(inside(inner, v));
        present_crt_expand(&pattern, v, &expanded);
        present_crt_apply(&pattern, shown.data(), crt.data(), expanded);

        int32_t fx, fy;
        const DirtyRect p = any_rect(fdp, l.view_w, l.view_h);
        const int in = present_map_point(&l, p.x0, p.y0, &fx, &fy);
        check(fx >= 0 && fx < l.src_w && fy >= 0 && fy < l.src_h);
        check(in == 0 || (p.x0 >= l.pic_x && p.x0 < l.pic_x + l.pic_w));
    }
    int32_t fx, fy;
    present_pointer_factors_of(&l, &l, &fx, &fy);
    check(fx >= 1 && fx <= 16 && fy >= 1 && fy <= 16);

    present_crt_free(&pattern);
    present_scaler_free(&scaler);
    present_frame_free(&frame);
    return 0;
}
