// View layout: placement of the picture, rectangle and point mappings, cursor
// and pointer magnification.
//
// Products of sizes are taken in 128 bits: with sizes near the 32-bit limit
// even the 64-bit products of the rules overflow, and a wrapped product would
// place the picture outside the view.
#include "present/present_layout.h"

#include <algorithm>

namespace {

using i64 = int64_t;
using i128 = __int128;

int32_t at_least_1(int32_t v) {
    return v < 1 ? 1 : v;
}

i64 floor_div(i128 n, i128 d) {
    i128 q = n / d;
    if ((n % d != 0) && ((n < 0) != (d < 0))) q--;
    return static_cast<i64>(q);
}

i64 ceil_div(i128 n, i128 d) {
    return -floor_div(-n, d);
}

// Fits the picture into the view keeping the pixel aspect; kx, ky stay 0.
void fit_picture(ViewLayout *l) {
    const i128 tall = i128(l->aspect_y) * l->src_h * l->view_w;
    const i128 wide = i128(l->aspect_x) * l->src_w * l->view_h;
    if (tall <= wide) {
        l->pic_w = l->view_w;
        l->pic_h = static_cast<int32_t>(tall / (i128(l->aspect_x) * l->src_w));
    } else {
        l->pic_h = l->view_h;
        l->pic_w = static_cast<int32_t>(wide / (i128(l->aspect_y) * l->src_h));
    }
}

void centre_picture(ViewLayout *l) {
    l->pic_w = at_least_1(l->pic_w);
    l->pic_h = at_least_1(l->pic_h);
    l->pic_x = static_cast<int32_t>(floor_div(i64(l->view_w) - l->pic_w, 2));
    l->pic_y = static_cast<int32_t>(floor_div(i64(l->view_h) - l->pic_h, 2));
}

void store_sizes(ViewLayout *l, int32_t view_w, int32_t view_h, int32_t src_w, int32_t src_h) {
    *l = ViewLayout{};
    l->view_w = at_least_1(view_w);
    l->view_h = at_least_1(view_h);
    l->src_w = at_least_1(src_w);
    l->src_h = at_least_1(src_h);
    l->aspect_y = 1;
    l->aspect_x = 1;
}

// The whole-factor pair (i, j), 1 <= i <= f, 1 <= j <= g, whose ratio j / i lies
// within 5 % of aspect_y / aspect_x: the largest product i x j, then the
// smallest error |aspect_x x j - aspect_y x i| / i, then the earliest in the
// order i ascending, j ascending. False when none qualifies.
//
// Only the largest qualifying j of each i can win (a smaller j of the same i has
// a smaller product), and the best product reachable from i down only shrinks
// with i, so the search walks i downwards and stops once that bound falls
// below the best product found: a few steps even for enormous views.
bool pick_aspect_pair(i64 f, i64 g, i64 ay, i64 ax, i64 *best_i, i64 *best_j) {
    // 20 |ax j - ay i| <= ay i  <=>  19 ay i <= 20 ax j <= 21 ay i.
    auto j_top = [&](i64 i) { return std::min<i64>(g, (21 * ay * i) / (20 * ax)); };
    // Above this i even j = g lies below the band.
    const i64 i_top = std::min<i64>(f, (20 * ax * g) / (19 * ay));
    i64 bi = 0, bj = 0;
    i128 best_prod = 0;
    for (i64 i = i_top; i >= 1; i--) {
        const i64 j = j_top(i);
        if (i128(i) * j < best_prod) break;
        if (j < 1 || 20 * ax * j < 19 * ay * i) continue;
        const i128 prod = i128(i) * j;
        const i64 err = ax * j - ay * i < 0 ? ay * i - ax * j : ax * j - ay * i;
        const i64 best_err =
            bi ? (ax * bj - ay * bi < 0 ? ay * bi - ax * bj : ax * bj - ay * bi) : 0;
        // Walking downwards, a full tie goes to the smaller i (the earlier pair).
        if (bi == 0 || prod > best_prod ||
            (prod == best_prod && i128(err) * bi <= i128(best_err) * i)) {
            bi = i;
            bj = j;
            best_prod = prod;
        }
    }
    *best_i = bi;
    *best_j = bj;
    return bi != 0;
}

}  // namespace

void present_layout_compute(ViewLayout *out, int32_t view_w, int32_t view_h, int32_t src_w,
                            int32_t src_h, int32_t policy, int32_t filter, int32_t aspect_bits) {
    ViewLayout l;
    store_sizes(&l, view_w, view_h, src_w, src_h);
    if (policy != kPolicyOneToOne) {
        const bool is_320x200 = l.src_w == 320 && l.src_h == 200;
        if ((aspect_bits & kAspectAny) || ((aspect_bits & kAspect320x200) && is_320x200)) {
            l.aspect_y = 6;
            l.aspect_x = 5;
        }
    }
    l.fitted = policy == kPolicyFit ? 1 : 0;
    l.sharp = filter == kFilterSharp ? 1 : 0;
    if (policy == kPolicyFit || l.src_w > l.view_w || l.src_h > l.view_h) {
        l.fitted = 1;
        fit_picture(&l);
    } else if (policy == kPolicyOneToOne) {
        l.kx = l.ky = 1;
        l.pic_w = l.src_w;
        l.pic_h = l.src_h;
    } else {
        const int32_t f = at_least_1(l.view_w / l.src_w);
        const int32_t g = at_least_1(l.view_h / l.src_h);
        const int32_t c = std::min(f, g);
        i64 i = 0, j = 0;
        if (l.aspect_y == 1 && l.aspect_x == 1) {
            i = j = c;
        } else if (!pick_aspect_pair(f, g, l.aspect_y, l.aspect_x, &i, &j)) {
            if (aspect_bits & kAspectAny) {
                l.fitted = 1;
                fit_picture(&l);
            } else {
                // Square pixels at the common factor; the 6:5 terms stay recorded.
                i = j = c;
            }
        }
        if (!l.fitted) {
            l.kx = static_cast<int32_t>(i);
            l.ky = static_cast<int32_t>(j);
            l.pic_w = static_cast<int32_t>(i * l.src_w);
            l.pic_h = static_cast<int32_t>(j * l.src_h);
        }
    }
    centre_picture(&l);
    *out = l;
}

void present_layout_compute_k(ViewLayout *out, int32_t view_w, int32_t view_h, int32_t src_w,
                              int32_t src_h, int32_t filter, int32_t factor) {
    ViewLayout l;
    store_sizes(&l, view_w, view_h, src_w, src_h);
    l.fitted = 0;
    l.sharp = filter == kFilterSharp ? 1 : 0;
    if (l.src_w <= l.view_w && l.src_h <= l.view_h) {
        // The largest n <= factor with n x src inside the view (at least 1).
        int32_t n = std::min({factor, l.view_w / l.src_w, l.view_h / l.src_h});
        if (n < 2) n = 1;
        l.kx = l.ky = n;
        l.pic_w = n * l.src_w;
        l.pic_h = n * l.src_h;
    } else {
        l.fitted = 1;
        fit_picture(&l);
    }
    centre_picture(&l);
    *out = l;
}

int present_layout_equal(const ViewLayout *a, const ViewLayout *b) {
    return (a->view_w == b->view_w && a->view_h == b->view_h && a->src_w == b->src_w &&
            a->src_h == b->src_h && a->aspect_y == b->aspect_y && a->aspect_x == b->aspect_x &&
            a->pic_w == b->pic_w && a->pic_h == b->pic_h && a->pic_x == b->pic_x &&
            a->pic_y == b->pic_y && a->kx == b->kx && a->ky == b->ky && a->fitted == b->fitted &&
            a->sharp == b->sharp)
               ? 1
               : 0;
}

namespace {

enum class Round { Down, Up };

i64 map_edge(i64 v, int32_t pic_o, int32_t pic_n, int32_t src_n, Round round) {
    const i128 n = i128(v) * pic_n;
    return pic_o + (round == Round::Down ? floor_div(n, src_n) : ceil_div(n, src_n));
}

void map_rect(const ViewLayout *l, DirtyRect r, Round lo, Round hi, DirtyRect *out) {
    present_rect_clip(&r, l->src_w, l->src_h);
    if (present_rect_empty(r)) {
        *out = DirtyRect{};
        return;
    }
    i64 x0, y0, x1, y1;
    if (!l->fitted) {
        x0 = l->pic_x + i64(r.x0) * l->kx;
        x1 = l->pic_x + i64(r.x1) * l->kx;
        y0 = l->pic_y + i64(r.y0) * l->ky;
        y1 = l->pic_y + i64(r.y1) * l->ky;
    } else {
        x0 = map_edge(r.x0, l->pic_x, l->pic_w, l->src_w, lo);
        x1 = map_edge(r.x1, l->pic_x, l->pic_w, l->src_w, hi);
        y0 = map_edge(r.y0, l->pic_y, l->pic_h, l->src_h, lo);
        y1 = map_edge(r.y1, l->pic_y, l->pic_h, l->src_h, hi);
    }
    x0 = std::max<i64>({x0, l->pic_x, 0});
    y0 = std::max<i64>({y0, l->pic_y, 0});
    x1 = std::min<i64>({x1, i64(l->pic_x) + l->pic_w, l->view_w});
    y1 = std::min<i64>({y1, i64(l->pic_y) + l->pic_h, l->view_h});
    if (x0 >= x1 || y0 >= y1) {
        *out = DirtyRect{};
        return;
    }
    *out = DirtyRect{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
                     static_cast<int32_t>(y1)};
}

int32_t limit(i64 v, i64 lo, i64 hi) {
    return static_cast<int32_t>(std::clamp(v, lo, hi));
}

}  // namespace

void present_host_rect(const ViewLayout *layout, DirtyRect frame_rect, DirtyRect *out) {
    map_rect(layout, frame_rect, Round::Down, Round::Up, out);
}

void present_host_rect_inner(const ViewLayout *layout, DirtyRect frame_rect, DirtyRect *out) {
    map_rect(layout, frame_rect, Round::Up, layout->sharp ? Round::Down : Round::Up, out);
}

int present_map_point(const ViewLayout *layout, int32_t view_x, int32_t view_y, int32_t *frame_x,
                      int32_t *frame_y) {
    const int32_t sw = at_least_1(layout->src_w), sh = at_least_1(layout->src_h);
    const i64 fx = floor_div(i128(i64(view_x) - layout->pic_x) * sw, at_least_1(layout->pic_w));
    const i64 fy = floor_div(i128(i64(view_y) - layout->pic_y) * sh, at_least_1(layout->pic_h));
    *frame_x = limit(fx, 0, sw - 1);
    *frame_y = limit(fy, 0, sh - 1);
    return (fx >= 0 && fx < sw && fy >= 0 && fy < sh) ? 1 : 0;
}

void present_cursor_factors_of(const ViewLayout *layout, int32_t *fx, int32_t *fy) {
    if (!layout || layout->src_w < 1 || layout->src_h < 1) {
        *fx = *fy = 1;
        return;
    }
    *fx = limit((2 * i64(layout->pic_w) + layout->src_w) / (2 * i64(layout->src_w)), 1, 16);
    *fy = limit((2 * i64(layout->pic_h) + layout->src_h) / (2 * i64(layout->src_h)), 1, 16);
}

void present_pointer_factors_of(const ViewLayout *current, const ViewLayout *screen, int32_t *fx,
                                int32_t *fy) {
    int32_t sfx = 1, sfy = 1;
    present_cursor_factors_of(screen, &sfx, &sfy);
    *fx = sfx;
    *fy = sfy;
    i64 ry = sfy;
    const ViewLayout *c = current;
    if (c && c->src_w > 0 && c->src_h > 0 && c->pic_w > 0 && c->pic_h > 0) {
        // Nearest whole number; an exact half goes towards fy.
        const i128 num = i128(sfy) * c->src_w * c->pic_h;
        const i128 den = i128(c->pic_w) * c->src_h;
        i128 q = num / den;
        const i128 twice_rem = 2 * (num - q * den);
        if (twice_rem > den || (twice_rem == den && q < sfy)) q++;
        ry = static_cast<i64>(std::clamp<i128>(q, 1, 16));
    }
    i64 sx, sy;
    if (c && c->src_w == 320 && c->src_h == 200) {
        sx = std::clamp<i64>((2 * i64(c->pic_w) + 320) / 640, 1, 16);
        sy = std::clamp<i64>((2 * i64(c->pic_h) + 200) / 400, 1, 16);
    } else {
        sx = 2 * i64(sfx);
        sy = 2 * i64(sfy);
    }
    *fx = limit((sfx + sx + 1) / 2, INT32_MIN, 16);
    *fy = limit((ry + sy + 1) / 2, INT32_MIN, 16);
}
