#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

#include "present/present_crt.h"
#include "present/present_scale.h"
#include "tests/present/scale_reference.h"
#include "tests/support/zan_test.h"

namespace present_crt_test_cpp {

class PresentCrt : public ZanTest {
  protected:
    CrtPattern pattern;
    void TearDown() override {
        present_crt_free(&pattern);
        present_crt_set_simd(2);  // back to the widest form
        ZanTest::TearDown();
    }
    // A pattern for a picture of pic_h rows in a view with bars all round.
    void build(int32_t pic_h, int32_t lines, int32_t rows, int32_t pic_w = 30) {
        ViewLayout l;
        l.view_w = pic_w + 10, l.view_h = pic_h + 6, l.src_w = 10, l.src_h = 10;
        l.pic_w = pic_w, l.pic_h = pic_h, l.pic_x = 4, l.pic_y = 3, l.fitted = 1;
        present_crt_set_period(&pattern, &l, 0, lines, rows);
    }
    std::vector<int32_t> levels() {
        std::vector<int32_t> v;
        for (int32_t n = 0; n < pattern.layout.pic_h; n++)
            v.push_back(present_crt_level(&pattern, n));
        return v;
    }
};

TEST_F(PresentCrt, ColourTables) {
    build(4, 4, 0);
    ASSERT_EQ(g_luts, 1);
    EXPECT_EQ(g_dec[0], 55);
    EXPECT_EQ(g_dec[128], 14146);
    EXPECT_EQ(g_dec[255], 65535);
    for (int c = 0; c < 256; c++) EXPECT_EQ(g_enc[g_dec[c]], c);
    EXPECT_EQ(g_fac[255][0], 80193u);
    EXPECT_EQ(g_fac[255][128], 76511u);
    EXPECT_EQ(g_fac[255][255], 65536u);
    EXPECT_EQ(g_fac[139][0], 43717u);
    EXPECT_EQ(g_fac[139][255], 38966u);
    EXPECT_EQ(g_fac[0][77], 0u);
}

struct PatternCase {
    int32_t pic_h, lines, rows;
    std::vector<int32_t> want;
};

// Intensities by distance from the middle of a scan line (0 .. 0.5) as given,
// the ones in between computed independently from the same cosine profile.
TEST_F(PresentCrt, RowIntensities) {
    const PatternCase cases[] = {
        {6, 6, 0, {255, 139, 255, 139, 255, 139}},  // a line per row: alternate
        {6, 2, 6, {165, 255, 165, 165, 255, 165}},  // three rows a line
        {6, 4, 6, {227, 139, 227, 227, 139, 227}},  // a 200-row frame 600 rows high
        {5, 2, 5, {176, 245, 139, 245, 176}},       // distances 0.3, 0.1, 0.5
        {5, 1, 5, {149, 215, 255, 215, 149}},       // distances 0.4, 0.2, 0
        {3, 1, 10, {142, 160, 195}},                // distances 0.45, 0.35, 0.25
    };
    for (const PatternCase &c : cases) {
        build(c.pic_h, c.lines, c.rows);
        EXPECT_EQ(levels(), c.want) << c.pic_h << " " << c.lines << " " << c.rows;
        EXPECT_EQ(pattern.rows, c.rows < 1 ? c.pic_h : c.rows);
    }
}

TEST_F(PresentCrt, GridRuleScanlinesAndLevelBounds) {
    const int32_t rule[][3] = {{960, 480, 1},  {1000, 480, 1}, {720, 480, 0},  {800, 480, 0},
                               {1200, 400, 0}, {600, 480, 1},  {1080, 480, 0}, {5, 0, 0}};
    for (const auto &r : rule)
        EXPECT_EQ(present_crt_grid_rule(r[0], r[1]), r[2]) << r[0] << "/" << r[1];
    EXPECT_EQ(present_crt_scanlines(480), 960);
    EXPECT_EQ(present_crt_scanlines(200), 400);
    EXPECT_EQ(present_crt_level(&pattern, 0), -1);  // clear
    build(6, 6, 0);
    EXPECT_EQ(pattern.on, 1);
    EXPECT_EQ(pattern.alternate, 1);
    EXPECT_EQ(pattern.period, 1);
    EXPECT_EQ(present_crt_level(&pattern, 6), -1);
    EXPECT_EQ(present_crt_level(&pattern, -1), -1);
    present_crt_free(&pattern);
    EXPECT_EQ(pattern.on, 0);
    EXPECT_EQ(pattern.levels, nullptr);
}

TEST_F(PresentCrt, ExpandClipsToTheView) {
    DirtyRect out{1, 1, 2, 2};
    present_crt_expand(&pattern, DirtyRect{0, 0, 5, 5}, &out);
    EXPECT_EQ(out.x1, 0);  // clear pattern
    build(6, 6, 0);        // view 40 x 12
    present_crt_expand(&pattern, DirtyRect{-3, 5, 99, 99}, &out);
    EXPECT_EQ(out.x0, 0);
    EXPECT_EQ(out.y0, 5);
    EXPECT_EQ(out.x1, 40);
    EXPECT_EQ(out.y1, 12);
    present_crt_expand(&pattern, DirtyRect{50, 0, 60, 5}, &out);
    EXPECT_EQ(out.x0 | out.y0 | out.x1 | out.y1, 0);
}

struct PixelCase {
    uint32_t in;
    int32_t row;  // picture row: 0 intensity 255, 1 intensity 139
    uint32_t want;
};

TEST_F(PresentCrt, PixelsThroughTheRowIntensity) {
    build(2, 2, 0);  // rows 255, 139
    const PixelCase cases[] = {
        {0xFFFFFF, 0, 0xFFFFFF}, {0xFFFFFF, 1, 0xCBCBCB}, {0x808080, 0, 0x898989},
        {0x808080, 1, 0x696969}, {0x000000, 0, 0x010101}, {0xFF000000, 0, 0x010101},
    };
    const ViewLayout &l = pattern.layout;
    for (const PixelCase &c : cases) {
        std::vector<uint32_t> clean(size_t(l.view_w) * l.view_h, c.in), view(clean.size(), 7);
        present_crt_apply(&pattern, clean.data(), view.data(), DirtyRect{0, 0, l.view_w, l.view_h});
        const size_t at = size_t(l.pic_y + c.row) * l.view_w + l.pic_x + 5;
        EXPECT_EQ(view[at], c.want) << std::hex << c.in;
        // Bars beside and rows above and below the picture are copied unchanged.
        EXPECT_EQ(view[size_t(l.pic_y + c.row) * l.view_w + 1], c.in);
        EXPECT_EQ(view[size_t(l.pic_y + c.row) * l.view_w + l.pic_x + l.pic_w], c.in);
        EXPECT_EQ(view[0], c.in);
        EXPECT_EQ(view.back(), c.in);
    }
}

// The pass over random rectangles equals the per-pixel rule written out with
// the colour tables, and leaves everything outside the rectangle alone.
// Every instruction-set form is checked; rows repeating the row above (a
// picture magnified vertically) are written in groups and must come out the same.
TEST_F(PresentCrt, ApplyFollowsThePerPixelRule) {
    std::mt19937 rng(5);
    for (int round = 0; round < 150; round++) {
        const int form = present_crt_set_simd(round % 3);
        SCOPED_TRACE(testing::Message() << "form " << form);
        build(1 + rng() % 30, 1 + rng() % 40, int32_t(rng() % 50) - 5, 1 + rng() % 300);
        const ViewLayout &l = pattern.layout;
        std::vector<uint32_t> clean(size_t(l.view_w) * l.view_h);
        uint32_t colour = rng();
        for (int32_t y = 0; y < l.view_h; y++) {
            uint32_t *row = clean.data() + size_t(y) * l.view_w;
            if (y > 0 && rng() % 3 != 0) {
                std::copy(row - l.view_w, row, row);
                if (rng() % 3 == 0) row[rng() % l.view_w] ^= 1u << (rng() % 32);  // a near copy
                continue;
            }
            for (int32_t x = 0; x < l.view_w; x++) {
                if (rng() % 4 == 0) colour = rng();
                row[x] = colour;
            }
        }
        std::vector<uint32_t> view(clean.size(), 0x5A5A5A5A);
        const DirtyRect r{int32_t(rng() % (l.view_w + 10)) - 5, int32_t(rng() % 40) - 5,
                          int32_t(rng() % (l.view_w + 10)), int32_t(rng() % 40)};
        present_crt_apply(&pattern, clean.data(), view.data(), r);
        for (int32_t y = 0; y < l.view_h; y++)
            for (int32_t x = 0; x < l.view_w; x++) {
                const size_t k = size_t(y) * l.view_w + x;
                uint32_t want = 0x5A5A5A5A;
                if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) {
                    want = clean[k];
                    const int32_t n = y - l.pic_y;
                    if (n >= 0 && n < l.pic_h && x >= l.pic_x && x < l.pic_x + l.pic_w) {
                        const uint32_t p = clean[k];
                        const uint32_t m = std::max({p >> 16 & 255, p >> 8 & 255, p & 255});
                        const uint64_t w = g_fac[pattern.levels[n]][m];
                        want = 0;
                        for (int shift : {16, 8, 0}) {
                            const uint64_t lin =
                                std::min<uint64_t>(65535, (w * g_dec[p >> shift & 255]) >> 16);
                            want |= uint32_t(g_enc[lin]) << shift;
                        }
                    }
                }
                ASSERT_EQ(view[k], want) << x << "," << y << " round " << round;
            }
    }
}

// The per-pixel rule written out with the colour tables.
uint32_t rule_pixel(uint32_t p, int32_t level) {
    const uint32_t m = std::max({p >> 16 & 255, p >> 8 & 255, p & 255});
    const uint64_t w = g_fac[level][m];
    uint32_t want = 0;
    for (int shift : {16, 8, 0})
        want |= uint32_t(g_enc[std::min<uint64_t>(65535, (w * g_dec[p >> shift & 255]) >> 16)])
                << shift;
    return want;
}

// A game-like screen magnified k times in both directions (as the sharp
// scaler does at whole factors), with the real scan-line pattern of that
// magnification: rows repeat in blocks, and rows of one intensity come back
// every few rows, so most groups of pixels copy the results of a row above.
// Damage (a single pixel, a flipped top byte, a short run, a dither) breaks
// the repetition at random places, the source rows repeat each other at
// random, and colours come from small sets (so that groups hold a few colours
// at a time) or from all of them. Every form must follow the per-pixel rule
// over whole views and random rectangles.
TEST_F(PresentCrt, MagnifiedRowsFollowThePerPixelRule) {
    std::mt19937 rng(77);
    for (int round = 0; round < 60; round++) {
        const int form = present_crt_set_simd(round % 3);
        const int32_t k = 1 + int32_t(rng() % 4), src_w = 8 + int32_t(rng() % 90);
        const int32_t src_h = 4 + int32_t(rng() % 16);
        SCOPED_TRACE(testing::Message() << "form " << form << " k " << k << " round " << round);
        ViewLayout l;
        l.pic_x = int32_t(rng() % 9), l.pic_y = int32_t(rng() % 3);
        l.pic_w = src_w * k, l.pic_h = src_h * k;
        l.view_w = l.pic_w + l.pic_x + int32_t(rng() % 5), l.view_h = l.pic_h + l.pic_y + 2;
        l.src_w = src_w, l.src_h = src_h, l.fitted = 0;
        const int32_t lines = round % 4 == 3 ? 1 : present_crt_scanlines(src_h);
        present_crt_set_period(&pattern, &l, 1, lines, 0);
        // The source picture: runs of a few colours; rows often repeat the one above.
        std::vector<uint32_t> palette(2 + rng() % 6);
        for (uint32_t &c : palette) c = rng() & (round % 5 == 0 ? 0xFFFFFFFFu : 0x00FFFFFFu);
        std::vector<uint32_t> src(size_t(src_w) * src_h);
        for (int32_t y = 0; y < src_h; y++) {
            uint32_t *row = src.data() + size_t(y) * src_w;
            if (y > 0 && rng() % 2 == 0) {
                std::copy(row - src_w, row, row);
                row[rng() % src_w] = palette[rng() % palette.size()];
                continue;
            }
            uint32_t c = palette[0];
            for (int32_t x = 0; x < src_w; x++) {
                if (rng() % 5 == 0) c = palette[rng() % palette.size()];
                if (rng() % 40 == 0) c = rng();                        // a colour of its own
                row[x] = (y % 3 == 1 && x % 2 == 0) ? palette[1] : c;  // dither on some rows
            }
        }
        std::vector<uint32_t> clean(size_t(l.view_w) * l.view_h);
        for (int32_t y = 0; y < l.view_h; y++)
            for (int32_t x = 0; x < l.view_w; x++) {
                const int32_t sx = (x - l.pic_x) / k, sy = (y - l.pic_y) / k;
                const bool inside =
                    x >= l.pic_x && x < l.pic_x + l.pic_w && y >= l.pic_y && y < l.pic_y + l.pic_h;
                clean[size_t(y) * l.view_w + x] =
                    inside ? src[size_t(sy) * src_w + sx] : 0xFF000000u | uint32_t(x * 7 + y);
            }
        for (int d = int(rng() % 4); d > 0; d--) {  // damage inside a block of repeated rows
            uint32_t &p = clean[size_t(rng() % l.view_h) * l.view_w + rng() % l.view_w];
            p = (rng() % 2) ? p ^ 0x01000000u : p ^ 0x00010203u;
        }
        for (int pass = 0; pass < 2; pass++) {
            DirtyRect r{0, 0, l.view_w, l.view_h};
            if (pass == 1) {
                r.x0 = int32_t(rng() % l.view_w), r.y0 = int32_t(rng() % l.view_h);
                r.x1 = r.x0 + 1 + int32_t(rng() % l.view_w), r.y1 = r.y0 + 1 + int32_t(rng() % 9);
            }
            std::vector<uint32_t> view(clean.size(), 0x5A5A5A5A);
            present_crt_apply(&pattern, clean.data(), view.data(), r);
            for (int32_t y = 0; y < l.view_h; y++)
                for (int32_t x = 0; x < l.view_w; x++) {
                    const size_t at = size_t(y) * l.view_w + x;
                    uint32_t want = 0x5A5A5A5A;
                    if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) {
                        want = clean[at];
                        const int32_t n = y - l.pic_y;
                        if (n >= 0 && n < l.pic_h && x >= l.pic_x && x < l.pic_x + l.pic_w)
                            want = rule_pixel(clean[at], pattern.levels[n]);
                    }
                    ASSERT_EQ(view[at], want) << x << "," << y << " pass " << pass;
                }
        }
    }
}

// The fused pass (each picture row scaled as the pass needs it) against the
// road it replaces: the whole picture scaled into a clean view, then the pass
// from the clean view. Integer layouts and fitted ones a whole number of
// times as wide (their rows go through the pattern at source width and are
// magnified after), fitted ones by a fraction, minified, nearest; odd sizes,
// bars on every side, a picture larger than the view, long runs of repeated
// rows (a 30x magnification), small layouts at random, and scan-line
// patterns of both kinds. Whole
// views and random rectangles (outside the view, over bars only, single
// rows), with every form of both passes; nothing outside the rectangle is
// written.
struct FusedCase {
    int32_t vw, vh, sw, sh, policy, filter, bits;
};

TEST_F(PresentCrt, TheFusedPassEqualsScalingThenThePass) {
    const FusedCase cases[] = {
        {200, 150, 64, 48, 0, 1, 0},  // integer 3x with bars
        {193, 147, 31, 23, 0, 0, 0},  // integer 6x, odd sizes
        {401, 303, 13, 10, 0, 1, 0},  // integer 30x: repeats far beyond the look back
        {192, 144, 64, 48, 1, 1, 0},  // fitted sharp, a whole 3x
        {256, 300, 64, 48, 1, 1, 2},  // 4x wide, 230 rows: blended rows magnified across
        {256, 300, 64, 48, 1, 0, 2},  // the same, nearest
        {213, 160, 64, 48, 1, 1, 0},  // fitted sharp by 3.33: blends of two neighbours
        {173, 131, 64, 48, 1, 1, 0},  // fitted sharp by 2.7
        {173, 131, 64, 48, 1, 0, 0},  // fitted nearest
        {50, 37, 64, 48, 1, 1, 0},    // sharp minifying
        {90, 100, 100, 70, 0, 1, 2},  // source larger than the view
        {100, 100, 37, 23, 2, 1, 0},  // one-to-one
        {5, 3, 64, 48, 1, 1, 0},      // tiny view
    };
    std::mt19937 rng(4049);
    std::vector<FusedCase> all(std::begin(cases), std::end(cases));
    for (int i = 0; i < 100; i++)  // and small layouts of every kind at random
        all.push_back(FusedCase{int32_t(1 + rng() % 150), int32_t(1 + rng() % 150),
                                int32_t(1 + rng() % 90), int32_t(1 + rng() % 90),
                                int32_t(rng() % 3), int32_t(rng() % 2), int32_t(rng() % 4)});
    ViewScaler scaler;
    int round = 0;
    for (const FusedCase &c : all) {
        for (int lines_kind = 0; lines_kind < 2; lines_kind++, round++) {
            const int crt_form = present_crt_set_simd(round % 3);
            const int scale_form = present_scale_set_simd(round % 2 ? 0 : 2);
            ViewLayout l;
            present_layout_compute(&l, c.vw, c.vh, c.sw, c.sh, c.policy, c.filter, c.bits);
            SCOPED_TRACE(testing::Message()
                         << c.vw << "x" << c.vh << " src " << c.sw << "x" << c.sh << " policy "
                         << c.policy << " filter " << c.filter << " forms " << crt_form << "/"
                         << scale_form << " lines " << lines_kind);
            present_scaler_set(&scaler, &l);
            const int32_t lines =
                lines_kind == 0 ? present_crt_scanlines(c.sh) : 1 + int32_t(rng() % 60);
            present_crt_set_period(&pattern, &l, 1, lines, int32_t(rng() % 3 == 0 ? 0 : l.pic_h));
            // Runs of a few colours, rows repeating the one above, stray top bytes.
            std::vector<uint32_t> src(size_t(l.src_w) * l.src_h);
            std::vector<uint32_t> palette(3 + rng() % 40);
            for (uint32_t &p : palette) p = rng() & (rng() % 4 == 0 ? 0xFFFFFFFFu : 0x00FFFFFFu);
            for (int32_t y = 0; y < l.src_h; y++) {
                uint32_t *row = src.data() + size_t(y) * l.src_w;
                if (y > 0 && rng() % 4 == 0) {
                    std::copy(row - l.src_w, row, row);
                    continue;
                }
                uint32_t colour = palette[0];
                for (int32_t x = 0; x < l.src_w; x++) {
                    if (rng() % 3 == 0) colour = palette[rng() % palette.size()];
                    row[x] = colour;
                }
            }
            const size_t vn = size_t(l.view_w) * l.view_h;
            std::vector<uint32_t> clean(vn, 0x77777777);
            present_scale(&scaler, src.data(), clean.data(), nullptr, nullptr);
            for (int pass = 0; pass < 6; pass++) {
                DirtyRect r{0, 0, l.view_w, l.view_h};
                if (pass == 1) r = DirtyRect{-5, -5, l.view_w + 5, l.view_h + 5};
                if (pass >= 2) {
                    r.x0 = int32_t(rng() % (l.view_w + 6)) - 3;
                    r.y0 = int32_t(rng() % (l.view_h + 6)) - 3;
                    r.x1 = r.x0 + int32_t(rng() % (l.view_w + 3));
                    r.y1 = r.y0 + (pass == 5 ? 1 : int32_t(rng() % (l.view_h + 3)));
                }
                std::vector<uint32_t> want(vn, 0x5A5A5A5A), got(vn, 0x5A5A5A5A);
                present_crt_apply(&pattern, clean.data(), want.data(), r);
                present_crt_apply_scaled(&pattern, &scaler, src.data(), got.data(), r);
                ASSERT_EQ(got, want) << "pass " << pass << " rect " << r.x0 << "," << r.y0 << " "
                                     << r.x1 << "," << r.y1;
            }
        }
    }
    present_scaler_free(&scaler);
    present_scale_set_simd(2);
}

// The fused pass against the straightforward road written out per pixel: the
// whole picture by the scaling rule, then each pixel of a picture row through
// its row's intensity by the per-pixel rule; bars black. Pictures busy
// (neighbours never equal, up to 19,200 colours: more than a level's cache
// holds), game-like (tiles of a few shades, grid lines, units) and flat
// (large areas of one colour); layouts magnified a whole number of times
// (with bars, up to 30 times: more intensities to a source row than one pass
// takes), fitted by a fraction, blending rows; rectangles at every edge and
// corner, single rows and columns, and past the view; every form of the pass.
TEST_F(PresentCrt, TheFusedPassFollowsTheRoadWrittenOut) {
    struct Case {
        int32_t vw, vh, sw, sh, policy, bits;
    };
    const Case cases[] = {
        {192, 144, 64, 48, kPolicyFit, 0},      // a whole 3x: two intensities a source row
        {480, 360, 160, 120, kPolicyFit, 0},    // the same, wider rows
        {128, 96, 64, 48, kPolicyInteger, 0},   // 2x: rows alternate
        {256, 192, 64, 48, kPolicyInteger, 0},  // 4x
        {203, 151, 64, 48, kPolicyInteger, 0},  // 3x with bars on every side
        {401, 303, 13, 10, kPolicyInteger, 0},  // 30x
        {213, 160, 64, 48, kPolicyFit, 0},      // fitted by 3.33: blended columns
        {256, 300, 64, 48, kPolicyFit, 2},      // 4x across, blended rows
        {64, 48, 64, 48, kPolicyFit, 0},        // one to one
    };
    enum Kind { kBusy, kGame, kFlat };
    std::mt19937 rng(8101);
    ViewScaler scaler;
    for (const Case &c : cases)
        for (Kind kind : {kBusy, kGame, kFlat}) {
            ViewLayout l;
            present_layout_compute(&l, c.vw, c.vh, c.sw, c.sh, c.policy, kFilterSharp, c.bits);
            present_scaler_set(&scaler, &l);
            present_crt_set_period(&pattern, &l, 1, present_crt_scanlines(c.sh), l.pic_h);
            std::vector<uint32_t> src(size_t(c.sw) * c.sh);
            uint32_t shades[6];
            for (uint32_t &s : shades) s = rng() & 0x00FFFFFFu;
            for (int32_t y = 0; y < c.sh; y++)
                for (int32_t x = 0; x < c.sw; x++) {
                    uint32_t p = 0;
                    if (kind == kBusy)  // every pixel its own colour, stray top bytes
                        p = uint32_t(y * c.sw + x) * 2654435761u;
                    else if (kind == kGame)
                        p = (x % 8 == 0 || y % 8 == 0) ? 0x202020u : shades[rng() % 6];
                    else
                        p = (x < c.sw / 3 || y > c.sh / 2) ? 0x3060A0u : 0xE0E0D0u;
                    src[size_t(y) * c.sw + x] = p;
                }
            std::vector<uint32_t> want = reference_view(l, src);
            for (int32_t y = 0; y < l.view_h; y++) {
                const int32_t n = y - l.pic_y;
                if (n < 0 || n >= l.pic_h) continue;
                for (int32_t x = l.pic_x; x < l.pic_x + l.pic_w; x++) {
                    if (x < 0 || x >= l.view_w) continue;
                    uint32_t &p = want[size_t(y) * l.view_w + x];
                    p = rule_pixel(p, pattern.levels[n]);
                }
            }
            const int32_t w = l.view_w, h = l.view_h;
            const DirtyRect rects[] = {{0, 0, w, h},
                                       {0, 0, 1, h},
                                       {w - 1, 0, w, h},
                                       {0, 0, w, 1},
                                       {0, h - 1, w, h},
                                       {w - 9, h - 5, w + 3, h + 2},
                                       {-4, -3, 7, 5},
                                       {3, 2, w / 2 + 5, h / 2 + 1},
                                       {w / 3, h / 3, w / 3 + 1, h}};
            for (const DirtyRect &r : rects)
                for (int form = 0; form < 3; form++) {
                    const int used = present_crt_set_simd(form);
                    SCOPED_TRACE(testing::Message()
                                 << w << "x" << h << " src " << c.sw << "x" << c.sh << " kind "
                                 << kind << " rect " << r.x0 << "," << r.y0 << " " << r.x1 << ","
                                 << r.y1 << " form " << used);
                    std::vector<uint32_t> got(want.size(), 0x5A5A5A5A);
                    present_crt_apply_scaled(&pattern, &scaler, src.data(), got.data(), r);
                    for (int32_t y = 0; y < h; y++)
                        for (int32_t x = 0; x < w; x++) {
                            const bool inside = x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
                            const size_t at = size_t(y) * w + x;
                            ASSERT_EQ(got[at], inside ? want[at] : 0x5A5A5A5Au) << x << "," << y;
                        }
                }
        }
    present_scaler_free(&scaler);
}

// The fused pass writes nothing when the scaler is set for another layout
// than the pattern, or has nothing it can draw.
TEST_F(PresentCrt, TheFusedPassNeedsTheSameLayout) {
    ViewLayout a, b;
    present_layout_compute(&a, 64, 48, 32, 24, 0, 1, 0);
    present_layout_compute(&b, 64, 48, 16, 24, 0, 1, 0);
    ViewScaler scaler;
    present_scaler_set(&scaler, &b);
    present_crt_set(&pattern, &a, 1, 48);
    std::vector<uint32_t> src(32 * 24, 0x808080), view(64 * 48, 7);
    present_crt_apply_scaled(&pattern, &scaler, src.data(), view.data(), DirtyRect{0, 0, 64, 48});
    for (uint32_t p : view) ASSERT_EQ(p, 7u);
    present_scaler_set(&scaler, &a);
    present_crt_apply_scaled(&pattern, &scaler, src.data(), view.data(), DirtyRect{0, 0, 64, 48});
    EXPECT_NE(view[0], 7u);
    present_scaler_free(&scaler);
}

TEST_F(PresentCrt, ApplyWithoutPatternDoesNothing) {
    std::vector<uint32_t> clean(16, 1), view(16, 2);
    present_crt_apply(&pattern, clean.data(), view.data(), DirtyRect{0, 0, 4, 4});
    for (uint32_t p : view) EXPECT_EQ(p, 2u);
}

}  // namespace present_crt_test_cpp
