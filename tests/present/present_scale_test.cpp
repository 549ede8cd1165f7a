#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "present/present_scale.h"
#include "tests/present/scale_reference.h"
#include "tests/support/zan_test.h"

namespace present_scale_test_cpp {

// Frees what a test built, also when an assertion leaves the test early.
class PresentScale : public ZanTest {
  protected:
    ViewScaler scaler;
    AxisTaps taps, tx, ty;
    void TearDown() override {
        present_scale_set_simd(2);  // back to the widest form
        present_scaler_free(&scaler);
        present_taps_free(&taps);
        present_taps_free(&tx);
        present_taps_free(&ty);
        ZanTest::TearDown();
    }
};

TEST_F(PresentScale, TapsOfThreeOntoTwo) {
    present_axis_taps(&taps, 3, 2, 0, 2);
    ASSERT_EQ(taps.count, 2);
    EXPECT_EQ(taps.first[0], 0);
    EXPECT_EQ(taps.first[1], 2);
    EXPECT_EQ(taps.first[2], 4);
    const int32_t src[] = {0, 1, 1, 2};
    const uint32_t weight[] = {43691, 21845, 21845, 43691};
    for (int t = 0; t < 4; t++) {
        EXPECT_EQ(taps.src[t], src[t]);
        EXPECT_EQ(taps.weight[t], weight[t]);
    }
}

// Each destination pixel's taps are the source pixels its interval overlaps,
// weighted by the overlap (within the rounding and the one correction), and
// sum to exactly 65536; an offset gives the same taps as the whole axis.
TEST_F(PresentScale, TapsAreAreaWeightsSummingToOne) {
    std::mt19937 rng(7);
    for (int n = 0; n < 300; n++) {
        const int32_t s = 1 + rng() % 700, d = 1 + rng() % 700;
        const int32_t o = rng() % d, cnt = rng() % (d - o + 1);
        present_axis_taps(&taps, s, d, 0, d);
        present_axis_taps(&tx, s, d, o, cnt);
        ASSERT_EQ(tx.count, cnt);
        for (int32_t i = 0; i < cnt; i++) {
            const int32_t k0 = tx.first[i], k1 = tx.first[i + 1];
            ASSERT_EQ(k1 - k0, taps.first[o + i + 1] - taps.first[o + i]);
            const double a = double(o + i) * s / d, b = double(o + i + 1) * s / d;
            uint64_t sum = 0;
            for (int32_t k = k0; k < k1; k++) {
                const int32_t r = tx.src[k];
                EXPECT_EQ(r, taps.src[taps.first[o + i] + k - k0]);
                EXPECT_EQ(tx.weight[k], taps.weight[taps.first[o + i] + k - k0]);
                const double exact = (std::min(r + 1.0, b) - std::max(double(r), a)) / (b - a);
                EXPECT_GT(exact, 0.0);
                EXPECT_NEAR(tx.weight[k], exact * 65536, 0.5 + 0.5 * (k1 - k0));
                sum += tx.weight[k];
            }
            EXPECT_EQ(sum, 65536u);
            EXPECT_EQ(tx.src[k0], int32_t(std::floor(a)));
            EXPECT_EQ(tx.src[k1 - 1], int32_t(std::ceil(b)) - 1);
        }
        EXPECT_EQ(tx.first[cnt], tx.first[0] + (cnt ? taps.first[o + cnt] - taps.first[o] : 0));
    }
}

// 480 source pixels onto 1: every rounded weight (136.5 -> 137) is too large
// and their sum overshoots 65536 by more than any single weight; the excess
// must come off without any weight wrapping below zero.
TEST_F(PresentScale, ExtremeMinificationWeightsStayValid) {
    for (int32_t s : {480, 2664, 100000}) {
        present_axis_taps(&taps, s, 1, 0, 1);
        ASSERT_EQ(taps.first[1], s);
        uint64_t sum = 0;
        for (int32_t k = 0; k < s; k++) {
            EXPECT_LE(taps.weight[k], 65536u / s + 2) << s;
            sum += taps.weight[k];
        }
        EXPECT_EQ(sum, 65536u) << s;
    }
}

struct Case {
    int32_t vw, vh, sw, sh, policy, filter, bits;
};

const Case kCases[] = {
    {1920, 1440, 64, 48, 0, 0, 0},  // integer 30x (clipped: 64 x 48 is small)
    {200, 150, 64, 48, 0, 1, 0},    // integer 3x
    {200, 150, 64, 48, 1, 1, 0},    // fitted sharp, exact 3x
    {173, 131, 64, 48, 1, 1, 0},    // fitted sharp, magnifying by 2.7
    {213, 160, 64, 48, 1, 1, 0},    // fitted sharp by 3.33: blends of two neighbours
    {68, 51, 64, 48, 1, 1, 0},      // fitted sharp by 1.06: 8 columns reach 9 source columns
    {173, 131, 64, 48, 1, 0, 0},    // fitted nearest
    {192, 144, 64, 48, 1, 1, 0},    // fitted sharp, a whole 3x: drawn like integer rows
    {192, 144, 64, 48, 1, 0, 0},    // the same, nearest
    {256, 300, 64, 48, 1, 1, 2},    // 4x wide, 6:5 tall (230 rows): whole x, blended y
    {256, 300, 64, 48, 1, 0, 2},   {250, 200, 62, 48, 0, 0, 0},  // integer 4x
    {250, 200, 50, 40, 0, 1, 0},                                 // integer 5x
    {50, 37, 64, 48, 1, 1, 0},                                   // sharp minifying
    {29, 90, 64, 48, 1, 1, 2},                                   // sharp minifying
    {150, 160, 40, 25, 0, 1, 1},                                 // 4:3 pair for a small source
    {128, 96, 32, 20, 1, 1, 2},                                  // 6:5 fit: magnify both ways
    {90, 100, 100, 70, 0, 1, 2},                                 // source larger than the view
    {100, 100, 37, 23, 2, 1, 0},                                 // one-to-one
    {5, 3, 64, 48, 1, 1, 0},                                     // tiny view
    {1, 1, 64, 48, 1, 1, 0},       {0, 0, 64, 48, 0, 0, 0},     {100, 80, 1, 1, 1, 1, 0},
};

std::vector<uint32_t> random_picture(std::mt19937 &rng, int32_t w, int32_t h, bool flat) {
    std::vector<uint32_t> p(size_t(w) * h);
    uint32_t colour = rng();
    for (auto &v : p) {
        if (!flat || rng() % 6 == 0) colour = rng();  // top byte random: must be cleared
        v = colour;
    }
    return p;
}

// Each form the processor has (portable, AVX2) draws every case.
TEST_F(PresentScale, FullRedrawFollowsTheRuleAndTheDoubleReference) {
    std::mt19937 rng(42);
    for (int form : {0, 2})
        for (const Case &c : kCases) {
            for (bool flat : {false, true}) {
                SCOPED_TRACE(testing::Message() << "form " << present_scale_set_simd(form));
                ViewLayout l;
                present_layout_compute(&l, c.vw, c.vh, c.sw, c.sh, c.policy, c.filter, c.bits);
                SCOPED_TRACE(testing::Message()
                             << c.vw << "x" << c.vh << " src " << c.sw << "x" << c.sh << " policy "
                             << c.policy << " filter " << c.filter << " flat " << flat);
                present_scaler_set(&scaler, &l);
                present_axis_taps(&tx, l.src_w, l.pic_w, 0, l.pic_w);
                present_axis_taps(&ty, l.src_h, l.pic_h, 0, l.pic_h);
                const auto src = random_picture(rng, l.src_w, l.src_h, flat);
                std::vector<uint32_t> view(size_t(l.view_w) * l.view_h, 0xDEADBEEF);
                DirtyRect out;
                present_scale(&scaler, src.data(), view.data(), nullptr, &out);
                EXPECT_EQ(out.x0, 0);
                EXPECT_EQ(out.y0, 0);
                EXPECT_EQ(out.x1, l.view_w);
                EXPECT_EQ(out.y1, l.view_h);
                int mismatches = 0;
                for (int32_t y = 0; y < l.view_h && mismatches < 5; y++)
                    for (int32_t x = 0; x < l.view_w && mismatches < 5; x++) {
                        const uint32_t got = view[size_t(y) * l.view_w + x];
                        if (x < l.pic_x || x >= l.pic_x + l.pic_w || y < l.pic_y ||
                            y >= l.pic_y + l.pic_h) {
                            if (got != 0) mismatches++, ADD_FAILURE() << "bar " << x << "," << y;
                            continue;
                        }
                        const uint32_t want = rule_pixel(l, src, tx, ty, x, y);
                        if (got != want) {
                            mismatches++;
                            ADD_FAILURE()
                                << x << "," << y << std::hex << " got " << got << " rule " << want;
                        }
                        bool exact;
                        const uint32_t ref = double_pixel(l, src, x, y, &exact);
                        for (int shift : {16, 8, 0}) {
                            const int d = int(got >> shift & 255) - int(ref >> shift & 255);
                            if (exact ? d != 0 : std::abs(d) > 1) {
                                mismatches++;
                                ADD_FAILURE() << x << "," << y << std::hex << " got " << got
                                              << " reference " << ref;
                                break;
                            }
                        }
                    }
            }
        }
}

// Random damage sequences: after each change of the source, redrawing only the
// damage leaves the view equal to a full redraw, writes nothing outside the
// reported rectangle, and never outside the picture.
TEST_F(PresentScale, DamagedRedrawEqualsFullRedraw) {
    std::mt19937 rng(2024);
    for (int form : {0, 2})
        for (const Case &c : kCases) {
            SCOPED_TRACE(testing::Message() << "form " << present_scale_set_simd(form));
            ViewLayout l;
            present_layout_compute(&l, c.vw, c.vh, c.sw, c.sh, c.policy, c.filter, c.bits);
            SCOPED_TRACE(testing::Message() << c.vw << "x" << c.vh << " src " << c.sw << "x" << c.sh
                                            << " policy " << c.policy << " filter " << c.filter);
            present_scaler_set(&scaler, &l);
            auto src = random_picture(rng, l.src_w, l.src_h, true);
            const size_t vn = size_t(l.view_w) * l.view_h;
            std::vector<uint32_t> shown(vn), full(vn);
            present_scale(&scaler, src.data(), shown.data(), nullptr, nullptr);
            for (int step = 0; step < 40; step++) {
                DirtyRect d{int32_t(rng() % (l.src_w + 6)) - 3, int32_t(rng() % (l.src_h + 6)) - 3,
                            0, 0};
                d.x1 = d.x0 + int32_t(rng() % (l.src_w / 2 + 3));
                d.y1 = d.y0 + int32_t(rng() % (l.src_h / 2 + 3));
                DirtyRect in = d;
                present_rect_clip(&in, l.src_w, l.src_h);
                uint32_t colour = rng();
                for (int32_t y = in.y0; y < in.y1; y++)
                    for (int32_t x = in.x0; x < in.x1; x++) {
                        if (rng() % 3 == 0) colour = rng();
                        src[size_t(y) * l.src_w + x] = colour;
                    }
                const std::vector<uint32_t> before = shown;
                DirtyRect v;
                present_scale(&scaler, src.data(), shown.data(), &d, &v);
                present_scale(&scaler, src.data(), full.data(), nullptr, nullptr);
                ASSERT_EQ(shown, full) << "step " << step;
                if (!present_rect_empty(v)) {
                    EXPECT_GE(v.x0, std::max(0, l.pic_x));
                    EXPECT_GE(v.y0, std::max(0, l.pic_y));
                    EXPECT_LE(v.x1, std::min(l.view_w, l.pic_x + l.pic_w));
                    EXPECT_LE(v.y1, std::min(l.view_h, l.pic_y + l.pic_h));
                }
                for (int32_t y = 0; y < l.view_h; y++)
                    for (int32_t x = 0; x < l.view_w; x++)
                        if (x < v.x0 || x >= v.x1 || y < v.y0 || y >= v.y1) {
                            const size_t k = size_t(y) * l.view_w + x;
                            if (shown[k] != before[k]) {
                                ADD_FAILURE() << "written outside " << x << "," << y;
                                y = l.view_h;
                                break;
                            }
                        }
            }
        }
}

// The reference tests above reach the per-column blend tables: they are kept
// for pictures magnified across by a fraction, and only where every group of
// 8 columns lies within 8 source columns; the spread of a row's distinct
// values only where every group shows at most 8 of them.
TEST_F(PresentScale, BlendTablesOnlyWhereEveryGroupFits) {
    const struct {
        int32_t vw, vh;
        bool kept, spread;
    } kLayouts[] = {
        {213, 160, true, true},   {173, 131, true, true},   // magnifying by 3.33, 2.7
        {75, 56, true, false},                              // 1.17: 8 columns show 9 values
        {192, 144, false, false}, {128, 96, false, false},  // a whole 3x, 2x across
        {68, 51, false, false},                             // 1.06: groups reach too far
        {50, 37, false, false},                             // minifying
    };
    for (const auto &c : kLayouts) {
        ViewLayout l;
        present_layout_compute(&l, c.vw, c.vh, 64, 48, 1, 1, 0);
        present_scaler_set(&scaler, &l);
        EXPECT_EQ(scaler.x_lo != nullptr, c.kept) << c.vw << "x" << c.vh;
        EXPECT_EQ(scaler.spread_q != nullptr, c.spread) << c.vw << "x" << c.vh;
        if (scaler.spread_q)
            for (int32_t i = 0; i < l.pic_w / 8 * 8; i++) {
                const int32_t entry = scaler.spread_base[i / 8] + scaler.spread_q[i];
                ASSERT_EQ(entry, 2 * scaler.x_lo[i] + (scaler.x_wt[i] > 0)) << i;
                ASSERT_LE(scaler.spread_q[i], 7);
                if (scaler.x_wt[i]) {
                    ASSERT_EQ(scaler.pair_wt[scaler.x_lo[i]], scaler.x_wt[i]);
                }
            }
        if (scaler.x_lo)
            for (int32_t g = 0; g < l.pic_w / 8; g++)
                for (int32_t i = 8 * g; i < 8 * g + 8; i++) {
                    ASSERT_EQ(scaler.grp_base[g] + scaler.grp_q[i], scaler.x_lo[i]);
                    ASSERT_LE(scaler.grp_q[i] + (scaler.x_wt[i] > 0), 7);
                }
    }
}

// The index of the first pixel where two views differ, -1 where none does
// (the views are too large to print).
int64_t first_difference(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b) {
    const auto at = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return at.first == a.end() && at.second == b.end() ? -1 : at.first - a.begin();
}

// The 640 x 480 screen fitted "sharp" into the views players have: odd
// factors, fewer than twice across, just over twice, and the screen's edges
// and corners damaged. A whole redraw equals the rule everywhere, each
// damaged redraw equals it around the reported rectangle, and the damaged
// view ends equal to a whole redraw, in every form.
TEST_F(PresentScale, ScreenFittedIntoPlayersViewsFollowsTheRule) {
    constexpr int32_t kSw = 640, kSh = 480;
    const struct {
        int32_t vw, vh;
        bool spread;  // a row's distinct values worked out once and spread
    } kViews[] = {
        {2560, 1600, true},   // 3.33
        {1366, 768, false},   // 1.6 across
        {1000, 750, false},   // 1.56, no bars
        {1717, 1288, true},   // 2.68
        {2301, 1726, true},   // 3.6
        {1300, 1000, true},   // 2.03: just over twice
        {1280, 1024, false},  // a whole 2x across, 2.13 down
    };
    const DirtyRect kDamage[] = {
        {0, 0, 1, 1},         {639, 479, 640, 480}, {0, 0, 640, 1}, {0, 479, 640, 480},
        {0, 0, 1, 480},       {639, 0, 640, 480},   {-4, -4, 9, 6}, {630, 470, 650, 490},
        {317, 233, 322, 236}, {7, 100, 15, 101},
    };
    std::mt19937 rng(640);
    for (const auto &c : kViews) {
        ViewLayout l;
        present_layout_compute(&l, c.vw, c.vh, kSw, kSh, kPolicyFit, kFilterSharp, 0);
        SCOPED_TRACE(testing::Message()
                     << c.vw << "x" << c.vh << " picture " << l.pic_w << "x" << l.pic_h);
        ASSERT_EQ(l.fitted, 1);
        present_scaler_set(&scaler, &l);
        EXPECT_EQ(scaler.spread_q != nullptr, c.spread);
        present_axis_taps(&tx, l.src_w, l.pic_w, 0, l.pic_w);
        present_axis_taps(&ty, l.src_h, l.pic_h, 0, l.pic_h);
        const auto start = random_picture(rng, kSw, kSh, false);
        const std::vector<uint32_t> want = reference_view(l, start);
        for (int form : {0, 2}) {
            SCOPED_TRACE(testing::Message() << "form " << present_scale_set_simd(form));
            auto src = start;
            std::vector<uint32_t> view(size_t(l.view_w) * l.view_h, 0xDEADBEEF);
            present_scale(&scaler, src.data(), view.data(), nullptr, nullptr);
            ASSERT_EQ(first_difference(view, want), -1);
            for (const DirtyRect &d : kDamage) {
                SCOPED_TRACE(testing::Message()
                             << "damage " << d.x0 << "," << d.y0 << " .. " << d.x1 << "," << d.y1);
                for (int32_t y = std::max(d.y0, 0); y < std::min(d.y1, kSh); y++)
                    for (int32_t x = std::max(d.x0, 0); x < std::min(d.x1, kSw); x++)
                        src[size_t(y) * kSw + x] = rng();
                DirtyRect v;
                present_scale(&scaler, src.data(), view.data(), &d, &v);
                ASSERT_FALSE(present_rect_empty(v));
                // Around the rectangle: what it redrew and the neighbours it kept.
                for (int32_t y = std::max(v.y0 - 2, l.pic_y);
                     y < std::min(v.y1 + 2, l.pic_y + l.pic_h); y++)
                    for (int32_t x = std::max(v.x0 - 2, l.pic_x);
                         x < std::min(v.x1 + 2, l.pic_x + l.pic_w); x++)
                        ASSERT_EQ(view[size_t(y) * l.view_w + x], rule_pixel(l, src, tx, ty, x, y))
                            << x << "," << y;
            }
            std::vector<uint32_t> whole(view.size());
            present_scale(&scaler, src.data(), whole.data(), nullptr, nullptr);
            ASSERT_EQ(first_difference(view, whole), -1);
        }
    }
}

TEST_F(PresentScale, DamagedRedrawLeavesBarsAlone) {
    ViewLayout l;
    present_layout_compute(&l, 300, 100, 64, 48, 1, 1, 0);  // picture 133 x 100 at (83, 0)
    present_scaler_set(&scaler, &l);
    std::vector<uint32_t> src(64 * 48, 0x00123456), view(300 * 100, 0xCAFEF00D);
    DirtyRect v;
    const DirtyRect all{-100, -100, 1000, 1000};
    present_scale(&scaler, src.data(), view.data(), &all, &v);
    EXPECT_EQ(v.x0, l.pic_x);
    EXPECT_EQ(v.x1, l.pic_x + l.pic_w);
    EXPECT_EQ(view[0], 0xCAFEF00Du);
    EXPECT_EQ(view[299], 0xCAFEF00Du);
    EXPECT_EQ(view[size_t(50) * 300 + l.pic_x], 0x00123456u);
}

TEST_F(PresentScale, NothingDrawnWithoutLayoutOrInsideDamage) {
    std::vector<uint32_t> src(16, 0x00FFFFFF), view(64, 0xCAFEF00D);
    DirtyRect v{1, 2, 3, 4};
    present_scale(&scaler, src.data(), view.data(), nullptr, &v);  // never set
    EXPECT_EQ(present_rect_empty(v), 1);
    EXPECT_EQ(v.x0 | v.y0 | v.x1 | v.y1, 0);
    ViewLayout l;
    present_layout_compute(&l, 8, 8, 4, 4, 0, 0, 0);
    present_scaler_set(&scaler, &l);
    const DirtyRect off{4, 0, 9, 4};  // right of the frame
    present_scale(&scaler, src.data(), view.data(), &off, &v);
    EXPECT_EQ(present_rect_empty(v), 1);
    for (uint32_t p : view) EXPECT_EQ(p, 0xCAFEF00Du);
    // A hand-made layout without factors is refused rather than divided by.
    ViewLayout bad;
    bad.view_w = bad.view_h = 8, bad.src_w = bad.src_h = 4, bad.pic_w = bad.pic_h = 8;
    present_scaler_set(&scaler, &bad);
    present_scale(&scaler, src.data(), view.data(), nullptr, &v);
    EXPECT_EQ(present_rect_empty(v), 1);
}

TEST_F(PresentScale, SettingAnEqualLayoutKeepsTheTables) {
    ViewLayout l;
    present_layout_compute(&l, 173, 131, 64, 48, 1, 1, 0);
    present_scaler_set(&scaler, &l);
    const int32_t *first = scaler.x_taps.first;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(scaler.acc, nullptr);
    EXPECT_EQ(scaler.x_map, nullptr);
    ViewLayout same = l;
    present_scaler_set(&scaler, &same);
    EXPECT_EQ(scaler.x_taps.first, first);
    ViewLayout nearest;
    present_layout_compute(&nearest, 173, 131, 64, 48, 1, 0, 0);
    present_scaler_set(&scaler, &nearest);
    EXPECT_EQ(scaler.x_taps.first, nullptr);
    EXPECT_NE(scaler.x_map, nullptr);
    ViewLayout integer;
    present_layout_compute(&integer, 200, 150, 64, 48, 0, 1, 0);
    present_scaler_set(&scaler, &integer);
    EXPECT_EQ(scaler.x_map, nullptr);
    EXPECT_EQ(scaler.acc, nullptr);
    EXPECT_EQ(scaler.set, 1);
    present_scaler_free(&scaler);
    EXPECT_EQ(scaler.set, 0);
}

}  // namespace present_scale_test_cpp
