/*
 * Checks the arithmetic that places a source picture inside a view, and the rectangle, point and
 * pointer calculations that build on the resulting layout. Most tests have a ViewLayout filled by
 * one of the compute calls first and then compare it, or what is derived from it, with figures
 * worked out by hand. Where hand-picked rows would not be enough, random layouts are compared with
 * two deliberately plain models, loop_pair for the choice of factors and reads_of for which source
 * pixels a view pixel reads. The random generators have fixed seeds, and the tests share no state.
 */
#include <cstdint>
#include <cstdlib>
#include <random>

#include "present/present_layout.h"
#include "tests/support/zan_test.h"

namespace present_layout_test_cpp {

using PresentLayout = ZanTest;

// The first line holds the arguments of present_layout_compute, the second the expected layout.
// There is no aspect_x column because the test derives it from aspect_y.
struct LayoutCase {
    int32_t vw, vh, sw, sh, policy, filter, bits;
    int32_t pic_w, pic_h, pic_x, pic_y, kx, ky, fitted, aspect_y;
};

// In the rows policy 0 takes the largest whole factors that fit, policy 1 scales up to the view's
// edge and reports factors of 0, and policy 2 stays at 1 x 1. With square pixels, 1920 x 1080 over
// 640 x 480 gives min(3, 2) = 2, so a 1280 x 960 picture with bars of (1920 - 1280) / 2 = 320 and
// (1080 - 960) / 2 = 60. Odd remainders round down: (2560 - 1777) / 2 gives 391.
TEST_F(PresentLayout, PoliciesAndAspectRequests) {
    const LayoutCase cases[] = {
        // 320 x 200 at 4:3 in 1280 x 960: no whole pair is within 5 % of 6/5.
        {1280, 960, 320, 200, 0, 0, 2, 1280, 960, 0, 0, 0, 0, 1, 6},
        {1280, 960, 320, 200, 0, 0, 1, 1280, 800, 0, 80, 4, 4, 0, 6},
        {1280, 960, 320, 200, 1, 0, 1, 1280, 960, 0, 0, 0, 0, 1, 6},
        // The pair search on 2560 x 1600: (7, 8) has the largest product.
        {2560, 1600, 320, 200, 0, 1, 1, 2240, 1600, 160, 0, 7, 8, 0, 6},
        {2560, 1600, 320, 200, 0, 1, 3, 2240, 1600, 160, 0, 7, 8, 0, 6},
        // A 640 x 480 screen asked at 4:3 on 2560 x 1600: F = 4, G = 3 give no pair.
        {2560, 1600, 640, 480, 0, 1, 2, 1777, 1600, 391, 0, 0, 0, 1, 6},
        {2560, 1600, 640, 480, 0, 1, 1, 1920, 1440, 320, 80, 3, 3, 0, 1},  // bit 1: square
        {1920, 1080, 640, 480, 0, 0, 0, 1280, 960, 320, 60, 2, 2, 0, 1},
        {1920, 1440, 640, 480, 0, 1, 0, 1920, 1440, 0, 0, 3, 3, 0, 1},
        {1920, 1440, 640, 480, 1, 1, 0, 1920, 1440, 0, 0, 0, 0, 1, 1},
        {1000, 700, 640, 480, 2, 0, 3, 640, 480, 180, 110, 1, 1, 0, 1},  // 1:1 ignores aspect
        // A source larger than the view is fitted under every policy.
        {800, 600, 1024, 768, 0, 0, 0, 800, 600, 0, 0, 0, 0, 1, 1},
        {800, 500, 1024, 768, 2, 1, 0, 666, 500, 67, 0, 0, 0, 1, 1},
        // Zero and negative sizes count as 1.
        {0, -5, 640, 480, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1},
        {100, 80, 0, 0, 0, 0, 0, 80, 80, 10, 0, 80, 80, 0, 1},
    };
    for (const LayoutCase &c : cases) {
        ViewLayout l;
        present_layout_compute(&l, c.vw, c.vh, c.sw, c.sh, c.policy, c.filter, c.bits);
        SCOPED_TRACE(testing::Message() << c.vw << "x" << c.vh << " src " << c.sw << "x" << c.sh
                                        << " policy " << c.policy << " bits " << c.bits);
        EXPECT_EQ(l.pic_w, c.pic_w);
        EXPECT_EQ(l.pic_h, c.pic_h);
        EXPECT_EQ(l.pic_x, c.pic_x);
        EXPECT_EQ(l.pic_y, c.pic_y);
        EXPECT_EQ(l.kx, c.kx);
        EXPECT_EQ(l.ky, c.ky);
        EXPECT_EQ(l.fitted, c.fitted);
        EXPECT_EQ(l.aspect_y, c.aspect_y);
        // Pixel aspect is either 6:5 or square, so the expected aspect_y settles aspect_x as well.
        EXPECT_EQ(l.aspect_x, c.aspect_y == 6 ? 5 : 1);
        EXPECT_EQ(l.sharp, c.filter);
        // Holds for the rows with zero or negative sizes too: the layout stores the corrected
        // size, so later divisions by it have a divisor of at least 1.
        EXPECT_GE(l.view_w, 1);
        EXPECT_GE(l.src_w, 1);
    }
}

TEST_F(PresentLayout, ScreenShownOnlyBit1StaysSquareWhenNot320x200) {
    ViewLayout l;
    present_layout_compute(&l, 2560, 1600, 640, 480, 0, 0, 1);
    EXPECT_EQ(l.aspect_y, 1);
    EXPECT_EQ(l.kx, 3);
}

// The pair search as a plain double loop over every (i, j).
void loop_pair(int64_t f, int64_t g, int64_t ay, int64_t ax, int64_t *bi, int64_t *bj) {
    *bi = *bj = 0;
    // This start value is not compared with anything: the first pair to pass the tolerance is
    // taken because *bi is still 0, and that sets be.
    int64_t be = 0;
    for (int64_t i = 1; i <= f; i++)
        for (int64_t j = 1; j <= g; j++) {
            // With 6:5 this is the distance of 5j from 6i, which is 0 for an exact pair such as
            // (5, 6).
            const int64_t e = std::llabs(ax * j - ay * i);
            // The 5 % tolerance in whole numbers. For (7, 8), e = |40 - 42| = 2 and 40 <= 42
            // passes; for (8, 8), e = 8 and 160 > 48 fails. The smallest pair that passes is (4,
            // 5), so f below 4 or g below 5 leaves both results at 0.
            if (20 * e > ay * i) continue;
            // The larger product wins. On equal products the smaller relative error e / i wins,
            // compared by cross-multiplying to avoid fractions.
            if (*bi == 0 || i * j > *bi * *bj || (i * j == *bi * *bj && e * *bi < be * i)) {
                *bi = i, *bj = j, be = e;
            }
        }
}

TEST_F(PresentLayout, PairSearchMatchesTheFullLoop) {
    std::mt19937 rng(1234);
    for (int n = 0; n < 4000; n++) {
        const int32_t sw = 1 + rng() % 40, sh = 1 + rng() % 40;
        // The remainder added is less than the source size, so vw / sw and vh / sh come back as
        // exactly the factors drawn, 1 to 70, while the view is usually no exact multiple.
        const int32_t vw = sw * (1 + rng() % 70) + rng() % sw,
                      vh = sh * (1 + rng() % 70) + rng() % sh;
        ViewLayout l;
        // Both aspect bits are set so that 6:5 applies to every random source size, matching the 6
        // and 5 handed to loop_pair.
        present_layout_compute(&l, vw, vh, sw, sh, 0, 0, 1 | 2);
        int64_t bi, bj;
        loop_pair(vw / sw, vh / sh, 6, 5, &bi, &bj);
        SCOPED_TRACE(testing::Message() << vw << "x" << vh << " src " << sw << "x" << sh);
        // No pair within the tolerance means the layout must fall back to fitting.
        if (bi == 0) {
            EXPECT_EQ(l.fitted, 1);
        } else {
            ASSERT_EQ(l.fitted, 0);
            EXPECT_EQ(l.kx, bi);
            EXPECT_EQ(l.ky, bj);
        }
    }
}

TEST_F(PresentLayout, HugeViewsNeitherHangNorOverflow) {
    ViewLayout l;
    // A 1 x 1 source allows factors up to about 2^31 on both axes, far too many pairs for
    // loop_pair, so the result is checked by its properties instead.
    present_layout_compute(&l, INT32_MAX, INT32_MAX - 7, 1, 1, 0, 1, 2);
    EXPECT_EQ(l.fitted, 0);
    // Widened before adding, so that the check itself cannot overflow.
    EXPECT_LE(int64_t(l.pic_x) + l.pic_w, INT32_MAX);
    EXPECT_LE(int64_t(l.pic_y) + l.pic_h, INT32_MAX - 7);
    // The same 5 % test as in loop_pair, with kx as i and ky as j.
    EXPECT_LE(std::llabs(5 * int64_t(l.ky) - 6 * int64_t(l.kx)) * 20, 6 * int64_t(l.kx));
    // The width already fills the view at scale 1, which puts the height near 3 * 6 / 5 = 3.6
    // while the products behind it are huge.
    present_layout_compute(&l, INT32_MAX, INT32_MAX, INT32_MAX, 3, 1, 0, 2);
    EXPECT_EQ(l.pic_w, INT32_MAX);
    EXPECT_GE(l.pic_h, 1);
    EXPECT_LE(l.pic_h, INT32_MAX);
    EXPECT_GE(l.pic_y, 0);
}

TEST_F(PresentLayout, OneToOneFactor) {
    ViewLayout l;
    // A factor of 3 is asked for, but 3 * 640 = 1920 exceeds 1600, so it is lowered to 2.
    present_layout_compute_k(&l, 1600, 1200, 640, 480, 1, 3);
    EXPECT_EQ(l.kx, 2);
    EXPECT_EQ(l.pic_w, 1280);
    EXPECT_EQ(l.pic_h, 960);
    EXPECT_EQ(l.pic_x, 160);
    EXPECT_EQ(l.pic_y, 120);
    EXPECT_EQ(l.sharp, 1);
    // A factor of 0 counts as 1, although 2 would fill this view exactly.
    present_layout_compute_k(&l, 3000, 1700, 1500, 850, 0, 0);
    EXPECT_EQ(l.kx, 1);
    EXPECT_EQ(l.fitted, 0);
    // The source is wider than the view, so even factor 1 does not fit and the picture is fitted:
    // 600 * 1000 / 1200 = 500 rows.
    present_layout_compute_k(&l, 1000, 700, 1200, 600, 0, 2);
    EXPECT_EQ(l.fitted, 1);
    EXPECT_EQ(l.kx, 0);
    EXPECT_EQ(l.pic_w, 1000);
    EXPECT_EQ(l.pic_h, 500);
    EXPECT_EQ(l.aspect_y, 1);
}

TEST_F(PresentLayout, EqualComparesEveryField) {
    ViewLayout a, b;
    present_layout_compute(&a, 1920, 1080, 640, 480, 0, 0, 0);
    b = a;
    EXPECT_EQ(present_layout_equal(&a, &b), 1);
    int32_t *fields = &b.view_w;
    for (int k = 0; k < 14; k++) {
        // Copied afresh each round, so that exactly one field differs and a comparison that skips
        // it is caught by its index.
        b = a;
        fields[k] += 1;
        EXPECT_EQ(present_layout_equal(&a, &b), 0) << "field " << k;
    }
}

// Which frame columns view column x reads, by the resampling rules.
void reads_of(const ViewLayout &l, int64_t x, int64_t pic_o, int64_t pic_n, int64_t src_n,
              int64_t k, int64_t *lo, int64_t *hi) {
    // Callers start at the picture's edge, so i is not negative and the divisions below round
    // down. The range returned includes both ends. A fitted layout has k = 0, so k may be used
    // only in the first branch. Sharp example, 3 columns onto 2: i = 0 reads 0..1 and i = 1 reads
    // 1..2, sharing the middle column.
    const int64_t i = x - pic_o;
    if (!l.fitted) {
        *lo = *hi = i / k;
    } else if (!l.sharp) {
        *lo = *hi = i * src_n / pic_n;
    } else {  // the overlapped interval [i S / D, (i + 1) S / D)
        *lo = i * src_n / pic_n;
        *hi = ((i + 1) * src_n + pic_n - 1) / pic_n - 1;
    }
}

// host_rect must cover every view pixel that reads the rectangle, and
// host_rect_inner exactly the pixels that read only inside it; both checked
// against the resampling rules, column by column and row by row.
TEST_F(PresentLayout, RectanglesMatchWhatTheScalerReads) {
    std::mt19937 rng(99);
    for (int n = 0; n < 600; n++) {
        const int32_t sw = 1 + rng() % 50, sh = 1 + rng() % 50;
        ViewLayout l;
        present_layout_compute(&l, 1 + rng() % 160, 1 + rng() % 160, sw, sh, rng() % 3, rng() % 2,
                               rng() % 4);
        // Each corner lies between -2 and the frame size + 1 and is drawn independently, so
        // rectangles partly or wholly outside the frame, empty ones and reversed ones all occur.
        DirtyRect r{int32_t(rng() % (sw + 4)) - 2, int32_t(rng() % (sh + 4)) - 2,
                    int32_t(rng() % (sw + 4)) - 2, int32_t(rng() % (sh + 4)) - 2};
        DirtyRect outer, inner;
        present_host_rect(&l, r, &outer);
        present_host_rect_inner(&l, r, &inner);
        // The functions under test got the raw rectangle; the expectation uses the clipped one,
        // since view pixels read nothing outside the frame.
        DirtyRect c = r;
        present_rect_clip(&c, sw, sh);
        bool any_x = false, any_y = false;
        int64_t want[4] = {l.view_w, l.view_h, -1, -1};  // inner: x0, y0, x1 - 1, y1 - 1
        for (int32_t x = std::max(0, l.pic_x); x < std::min(l.view_w, l.pic_x + l.pic_w); x++) {
            int64_t lo, hi;
            reads_of(l, x, l.pic_x, l.pic_w, l.src_w, l.kx, &lo, &hi);
            // A pixel reading columns 1..2 touches a rectangle spanning 2 to 5 but is not within
            // it: it needs redrawing, yet depends on a column outside.
            const bool touches = hi >= c.x0 && lo < c.x1, within = lo >= c.x0 && hi < c.x1;
            if (touches) any_x = true;
            if (touches && !present_rect_empty(c)) {
                EXPECT_GE(x, outer.x0);
                EXPECT_LT(x, outer.x1);
            }
            if (within)
                want[0] = std::min<int64_t>(want[0], x), want[2] = std::max<int64_t>(want[2], x);
        }
        for (int32_t y = std::max(0, l.pic_y); y < std::min(l.view_h, l.pic_y + l.pic_h); y++) {
            int64_t lo, hi;
            reads_of(l, y, l.pic_y, l.pic_h, l.src_h, l.ky, &lo, &hi);
            const bool touches = hi >= c.y0 && lo < c.y1, within = lo >= c.y0 && hi < c.y1;
            if (touches) any_y = true;
            if (touches && !present_rect_empty(c)) {
                EXPECT_GE(y, outer.y0);
                EXPECT_LT(y, outer.y1);
            }
            if (within)
                want[1] = std::min<int64_t>(want[1], y), want[3] = std::max<int64_t>(want[3], y);
        }
        if (present_rect_empty(c)) {
            EXPECT_EQ(present_rect_empty(outer), 1);
        } else if (any_x && any_y) {
            // Demanded only when some pixel reads the rectangle. Nearest minification skips
            // columns: 3 onto 1 reads column 0 alone, so damage to column 2 shows nowhere.
            EXPECT_EQ(present_rect_empty(outer), 0);
        }
        if (want[2] < 0 || want[3] < 0 || present_rect_empty(c)) {
            EXPECT_EQ(present_rect_empty(inner), 1);
            // The OR is 0 only if all four are 0, so an empty inner rectangle must be the zero
            // one, not just any empty one.
            EXPECT_EQ(inner.x0 | inner.y0 | inner.x1 | inner.y1, 0);
        } else {
            EXPECT_EQ(inner.x0, want[0]);
            EXPECT_EQ(inner.y0, want[1]);
            EXPECT_EQ(inner.x1, want[2] + 1);
            EXPECT_EQ(inner.y1, want[3] + 1);
        }
    }
}

TEST_F(PresentLayout, MapPointClampsAndTellsInside) {
    ViewLayout l;
    present_layout_compute(&l, 1920, 1080, 640, 480, 0, 0, 0);  // 1280 x 960 at (320, 60)
    int32_t fx, fy;
    // The result is 0 if either axis is outside, yet both coordinates are still delivered: x is
    // clamped to 0 and y is (500 - 60) / 2 = 220.
    EXPECT_EQ(present_map_point(&l, 10, 500, &fx, &fy), 0);
    EXPECT_EQ(fx, 0);
    EXPECT_EQ(fy, 220);
    EXPECT_EQ(present_map_point(&l, 1700, 2000, &fx, &fy), 0);
    EXPECT_EQ(fx, 639);
    EXPECT_EQ(fy, 479);
    // The odd extra pixel falls in the second half of a doubled column: 201 / 2 = 100.
    EXPECT_EQ(present_map_point(&l, 320 + 2 * 100 + 1, 60 + 2 * 7, &fx, &fy), 1);
    EXPECT_EQ(fx, 100);
    EXPECT_EQ(fy, 7);
    // One pixel left of the picture rounds towards minus infinity: outside.
    EXPECT_EQ(present_map_point(&l, 319, 60, &fx, &fy), 0);
    // Truncating -1 / 2 would give column 0 and pass for inside; rounding down gives -1, which is
    // then clamped.
    EXPECT_EQ(fx, 0);
}

TEST_F(PresentLayout, CursorFactors) {
    int32_t fx, fy;
    present_cursor_factors_of(nullptr, &fx, &fy);
    EXPECT_EQ(fx, 1);
    EXPECT_EQ(fy, 1);
    ViewLayout l;
    l.src_w = 640, l.src_h = 480, l.pic_w = 960, l.pic_h = 2400;  // 1.5 and 5
    present_cursor_factors_of(&l, &fx, &fy);
    EXPECT_EQ(fx, 2);
    EXPECT_EQ(fy, 5);
    // The ratios are now 100 and about 0.2, beyond both limits.
    l.pic_w = 100 * 640, l.pic_h = 100;  // limited to 1..16
    present_cursor_factors_of(&l, &fx, &fy);
    EXPECT_EQ(fx, 16);
    EXPECT_EQ(fy, 1);
}

struct PointerCase {
    int32_t cur_sw, cur_sh, cur_pw, cur_ph;  // 0: no current layout
    int32_t fx, fy;
};

TEST_F(PresentLayout, PointerFactors) {
    ViewLayout screen;
    present_layout_compute(&screen, 1920, 1440, 640, 480, 0, 0, 0);  // factors 3, 3
    // The ry figures equal the screen's factor times the current picture's vertical scale over its
    // horizontal one: 3 * 7.2 / 6 = 3.6 and 3 * 1 / 1.2 = 2.5.
    const PointerCase cases[] = {
        {0, 0, 0, 0, 5, 5},            // no current layout: (3 + 6 + 1) / 2
        {320, 200, 1920, 1440, 5, 6},  // ry = 3.6 -> 4; sx = 6, sy = 7
        {100, 100, 120, 100, 5, 5},    // ry = 2.5, below fy: up to 3
        {640, 480, 1920, 1440, 5, 5},
    };
    for (const PointerCase &c : cases) {
        ViewLayout cur;
        cur.src_w = c.cur_sw, cur.src_h = c.cur_sh, cur.pic_w = c.cur_pw, cur.pic_h = c.cur_ph;
        int32_t fx, fy;
        present_pointer_factors_of(c.cur_sw ? &cur : nullptr, &screen, &fx, &fy);
        EXPECT_EQ(fx, c.fx) << c.cur_sw << "x" << c.cur_sh;
        EXPECT_EQ(fy, c.fy) << c.cur_sw << "x" << c.cur_sh;
    }
    // A half above fy goes down: screen factor 2, ry = 3.5 -> 3, sy = 4: (3 + 4 + 1) / 2.
    ViewLayout screen2;
    present_layout_compute(&screen2, 1280, 960, 640, 480, 0, 0, 0);
    ViewLayout cur;
    // Scales of 1 and 1.75, hence ry = 2 * 1.75 = 3.5.
    cur.src_w = 100, cur.src_h = 100, cur.pic_w = 100, cur.pic_h = 175;
    int32_t fx, fy;
    present_pointer_factors_of(&cur, &screen2, &fx, &fy);
    EXPECT_EQ(fy, 4);
    EXPECT_EQ(fx, 3);
}

}  // namespace present_layout_test_cpp
