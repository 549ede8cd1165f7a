/*
 * Checks the operations on regions, lists of at most 256 rectangles, by running each one beside an
 * independent model and comparing the results. The random tests apply the same step to a region
 * and to pixman, a pixel grid or a plain list, then compare before the next step, so a mistake
 * shows at the step that made it. The fixed cases pin what a set of pixels can't show: the order
 * of the pieces, 16-bit wrapping and the box that replaces a full list. The last tests cover the
 * band index and the clip cache built over regions. w16_obs_depth is shared by the tests: at zero
 * an overflow is logged, above zero it is counted in g_diag.
 */
#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/w16/gdi/rgn.h"
#include "platform/w16/gdi/rgn_bands.h"
#include "platform/w16/gdi/view_clip.h"
#include "platform/w16/obs/w16_obs.h"
#include "tests/support/zan_test.h"

namespace rgn_test_cpp {

// Compared with the whole of the captured stderr, so a second line or any other output fails the
// test too.
constexpr const char *kOverflowLine =
    "w16: region exceeds 256 rectangles; replaced by its bounding box\n";

// Takes the first count entries in their order; whatever lies in the array after them doesn't
// enter a comparison.
std::vector<W16Rect> rects_of(const Rgn &r) {
    return std::vector<W16Rect>(r.rects, r.rects + r.count);
}

// Goes through rgn_or_rect, so a later rectangle cuts the ones it overlaps. A list of disjoint
// rectangles comes out as written; {0, 0, 10, 10} followed by {5, 5, 15, 15} would come out as
// three.
Rgn region(std::initializer_list<W16Rect> rects) {
    Rgn r;
    for (const W16Rect &p : rects) rgn_or_rect(r, p);
    return r;
}

// ---- The two references: pixman's regions and a brute-force pixel grid ----

struct Pixman {
    // Owned by this object: the constructors initialize it and the destructor frees it. Copying is
    // deleted because two objects would then free the same pixman data; assign() makes a real
    // copy.
    pixman_region32_t r;
    Pixman() { pixman_region32_init(&r); }
    explicit Pixman(const Rgn &rgn) {
        std::vector<pixman_box32_t> boxes;
        for (uint32_t i = 0; i < rgn.count; ++i) {
            const W16Rect &p = rgn.rects[i];
            boxes.push_back({p.left, p.top, p.right, p.bottom});
        }
        // pixman merges boxes that overlap, so area() counts a shared pixel once. expect_same
        // relies on this to find overlaps in our list.
        pixman_region32_init_rects(&r, boxes.data(), static_cast<int>(boxes.size()));
    }
    Pixman(const Pixman &) = delete;
    Pixman &operator=(const Pixman &) = delete;
    ~Pixman() { pixman_region32_fini(&r); }
    void assign(const Pixman &o) { pixman_region32_copy(&r, &o.r); }
    // pixman's own rectangles are disjoint, so their areas add up to the covered area. The product
    // is taken in 64 bits, as 65535 x 65535 doesn't fit in a signed 32-bit number.
    int64_t area() {
        int n = 0;
        const pixman_box32_t *b = pixman_region32_rectangles(&r, &n);
        int64_t a = 0;
        for (int i = 0; i < n; ++i) a += int64_t{b[i].x2 - b[i].x1} * (b[i].y2 - b[i].y1);
        return a;
    }
};

// The same pixels (pixman_region32_equal compares the band structure, which
// two regions of one set need not share).
bool same_set(Pixman &a, Pixman &b) {
    Pixman d;
    // Both differences must be empty: a - b alone is also empty when a is just a part of b.
    pixman_region32_subtract(&d.r, &a.r, &b.r);
    if (pixman_region32_not_empty(&d.r)) return false;
    pixman_region32_subtract(&d.r, &b.r, &a.r);
    return !pixman_region32_not_empty(&d.r);
}

void px_or(Pixman &p, const W16Rect &q) {
    // pixman takes width and height as unsigned, so an inverted rectangle with a width of -5 would
    // turn into a huge one. Empty rectangles have to be stopped here.
    if (w16_rect_empty(q)) return;
    pixman_region32_union_rect(&p.r, &p.r, q.left, q.top, q.right - q.left, q.bottom - q.top);
}
void px_sub(Pixman &p, const W16Rect &q) {
    if (w16_rect_empty(q)) return;
    // The subtraction needs a region as its operand, so the rectangle is made into one first.
    // Initializing s.r a second time leaks nothing, since an empty pixman region owns no memory.
    Pixman s;
    pixman_region32_init_rect(&s.r, q.left, q.top, q.right - q.left, q.bottom - q.top);
    pixman_region32_subtract(&p.r, &p.r, &s.r);
}
void px_and(Pixman &p, const W16Rect &q) {
    // Unlike a union or a subtraction, which an empty rectangle leaves without effect, an
    // intersection with one leaves nothing.
    if (w16_rect_empty(q)) {
        pixman_region32_clear(&p.r);
        return;
    }
    pixman_region32_intersect_rect(&p.r, &p.r, q.left, q.top, q.right - q.left, q.bottom - q.top);
}

// Pixels of the square -kGrid .. kGrid - 1 in both directions.
constexpr int kGrid = 48;
// Cells hold 0 or 1, so they compare directly with the result of rgn_has_point.
struct Grid {
    std::vector<uint8_t> px = std::vector<uint8_t>(4 * kGrid * kGrid, 0);
    // Row by row, 96 cells to a row: (-48, -48) is cell 0 and (47, 47) is cell 95 * 96 + 95 =
    // 9215, the last. The coordinates aren't checked; each_in clips them for its callers.
    uint8_t &at(int x, int y) { return px[(y + kGrid) * 2 * kGrid + x + kGrid]; }
    template <typename F>
    void each_in(const W16Rect &q, F f) {
        // Right and bottom are exclusive. An empty or inverted rectangle visits no cell, as its
        // loops end before they start.
        for (int y = std::max<int>(q.top, -kGrid); y < std::min<int>(q.bottom, kGrid); ++y)
            for (int x = std::max<int>(q.left, -kGrid); x < std::min<int>(q.right, kGrid); ++x)
                f(at(x, y));
    }
    void fill(const W16Rect &q, uint8_t v) {
        each_in(q, [v](uint8_t &p) { p = v; });
    }
    // Clears the cells outside q by way of a mask. An empty q gives an empty mask and so clears
    // the whole grid, as px_and does with its region.
    void keep_only(const W16Rect &q) {
        Grid mask;
        mask.fill(q, 1);
        for (size_t i = 0; i < px.size(); ++i) px[i] = px[i] && mask.px[i];
    }
    void from(const Rgn &r) {
        std::fill(px.begin(), px.end(), 0);
        for (uint32_t i = 0; i < r.count; ++i) fill(r.rects[i], 1);
    }
};

// Our region against both references and its own rules: no empty
// rectangle, no two that overlap (the areas add up to the covered area), at
// most 256.
void expect_same(const Rgn &r, Pixman &p, Grid &g, const std::string &where) {
    SCOPED_TRACE(where);
    // An ASSERT here leaves just this function; the caller has to look at HasFatalFailure() to
    // stop as well.
    ASSERT_LE(r.count, kRgnMaxRects);
    int64_t sum = 0;
    for (uint32_t i = 0; i < r.count; ++i) {
        ASSERT_FALSE(w16_rect_empty(r.rects[i])) << i;
        sum += int64_t{r.rects[i].right - r.rects[i].left} * (r.rects[i].bottom - r.rects[i].top);
    }
    // Overlaps show as a sum above the covered area: {0, 0, 4, 4} and {2, 0, 6, 4} add up to 32
    // but cover 24 pixels.
    Pixman ours(r);
    EXPECT_TRUE(same_set(ours, p));
    EXPECT_EQ(sum, ours.area()) << "rectangles overlap";
    for (int y = -kGrid; y < kGrid; ++y)
        for (int x = -kGrid; x < kGrid; ++x)
            ASSERT_EQ(rgn_has_point(r, static_cast<int16_t>(x), static_cast<int16_t>(y)),
                      g.at(x, y))
                << x << "," << y;
}

// Regions need no machine; the observation guard and its counters start free.
class RgnTest : public ZanTest {
  protected:
    void SetUp() override {
        ZanTest::SetUp();
        w16_obs_depth = 0;
        g_diag = ObsDiag{};
    }
    void TearDown() override {
        // A failed ASSERT can leave a test while it still holds the guard; without this the next
        // overflow elsewhere would be counted instead of logged.
        w16_obs_depth = 0;
        ZanTest::TearDown();
    }
};

W16Rect random_rect(std::mt19937 &rng, int lo, int hi) {
    // Both ends can be drawn. With hi = kGrid a right edge can be 48, one past the last column, so
    // a rectangle can reach over the whole grid.
    std::uniform_int_distribution<int> c(lo, hi);
    int16_t a = static_cast<int16_t>(c(rng)), b = static_cast<int16_t>(c(rng));
    int16_t d = static_cast<int16_t>(c(rng)), e = static_cast<int16_t>(c(rng));
    // Mostly proper rectangles, now and then an empty or inverted one.
    if (rng() % 8 != 0) {
        // Sorting still lets two equal edges through, so some of these rectangles are empty as
        // well.
        if (a > b) std::swap(a, b);
        if (d > e) std::swap(d, e);
    }
    return W16Rect{a, d, b, e};
}

TEST_F(RgnTest, RandomSequencesMatchPixmanAndThePixelGrid) {
    // The overflow is counted instead of logged while the guard is held, so
    // a sequence that overflowed can be told apart.
    w16_obs_depth = 1;
    int overflowed = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        // Each seed starts its own generator, so the seed and step in a failure message are enough
        // to find the sequence again.
        std::mt19937 rng(seed);
        Rgn r;
        Pixman p;
        Grid g;
        for (int step = 0; step < 60; ++step) {
            const uint32_t before = g_diag.rgn_overflows;
            const W16Rect q = random_rect(rng, -kGrid, kGrid);
            std::string what;
            switch (rng() % 8) {
                // Three draws of eight are unions, two subtractions, and one each an intersection
                // with a rectangle, one with a region, and a move. Intersections can only shrink
                // the region, so the unions have to keep filling it.
                case 0:
                case 1:
                case 2:
                    what = "or";
                    rgn_or_rect(r, q);
                    px_or(p, q);
                    if (!w16_rect_empty(q)) g.fill(q, 1);
                    break;
                case 3:
                case 4:
                    what = "sub";
                    rgn_sub_rect(r, q);
                    px_sub(p, q);
                    if (!w16_rect_empty(q)) g.fill(q, 0);
                    break;
                case 5:
                    what = "and_rect";
                    rgn_and_rect(r, q);
                    px_and(p, q);
                    g.keep_only(q);
                    break;
                case 6: {
                    what = "and";
                    Rgn o;
                    // With n = 0 the other region is empty and the intersection must empty r.
                    const int n = static_cast<int>(rng() % 6);
                    for (int i = 0; i < n; ++i) rgn_or_rect(o, random_rect(rng, -kGrid, kGrid));
                    Pixman po(o);
                    Grid go;
                    go.from(o);
                    rgn_and(r, o);
                    pixman_region32_intersect(&p.r, &p.r, &po.r);
                    for (size_t i = 0; i < g.px.size(); ++i) g.px[i] = g.px[i] && go.px[i];
                    break;
                }
                default: {
                    what = "offset";
                    // Moves are -4 to 4 in each direction. Sixty steps shift an edge by at most
                    // 240 from within -48 .. 48, so nothing wraps at 16 bits, where pixman's
                    // 32-bit coordinates would part from ours.
                    const int16_t dx = static_cast<int16_t>(static_cast<int>(rng() % 9) - 4);
                    const int16_t dy = static_cast<int16_t>(static_cast<int>(rng() % 9) - 4);
                    rgn_offset(r, dx, dy);
                    pixman_region32_translate(&p.r, dx, dy);
                    // Pixels moved out of the grid are kept by the others; move
                    // the grid from the region, which the pixman check holds.
                    Pixman moved(r);
                    ASSERT_TRUE(same_set(moved, p));
                    g.from(r);
                    break;
                }
            }
            if (g_diag.rgn_overflows != before) {
                // Covers more, never less: every reference pixel stays in.
                ++overflowed;
                Pixman ours(r);
                Pixman missing;
                pixman_region32_subtract(&missing.r, &p.r, &ours.r);
                EXPECT_FALSE(pixman_region32_not_empty(&missing.r));
                // The bounding box holds pixels the references don't have. They take over our
                // region here, or this step's comparison and the later ones would fail on those
                // pixels.
                p.assign(ours);
                g.from(r);
            }
            expect_same(
                r, p, g,
                "seed " + std::to_string(seed) + " step " + std::to_string(step) + " " + what);
            // Without this the loops would go on after a fatal failure in expect_same and report
            // the same broken region at step after step.
            if (HasFatalFailure()) return;
        }
    }
    w16_obs_depth = 0;
    // Out of 300 * 60 = 18000 steps.
    EXPECT_LT(overflowed, 30);  // the sequences test the exact operations, not the overflow
}

// Only pixman serves as a reference, since a grid of 65536 x 65536 cells would be too large. Moves
// are left out because they wrap at 16 bits in our regions and not in pixman. Nothing hands an
// overflow's box to pixman here, so the sequences must stay within 256 rectangles.
TEST_F(RgnTest, FullSixteenBitCoordinatesMatchPixman) {
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        std::mt19937 rng(seed);
        Rgn r;
        Pixman p;
        for (int step = 0; step < 40; ++step) {
            const W16Rect q = random_rect(rng, -32768, 32767);
            switch (rng() % 4) {
                case 0:
                case 1:
                    rgn_or_rect(r, q);
                    px_or(p, q);
                    break;
                case 2:
                    rgn_sub_rect(r, q);
                    px_sub(p, q);
                    break;
                default:
                    rgn_and_rect(r, q);
                    px_and(p, q);
                    break;
            }
            Pixman ours(r);
            ASSERT_TRUE(same_set(ours, p)) << seed << " " << step;
        }
    }
}

TEST_F(RgnTest, SetClearCopyBoundsAndPoints) {
    Rgn r;
    rgn_set(r, W16Rect{5, 5, 5, 10});
    EXPECT_TRUE(rgn_empty(r));
    rgn_set(r, W16Rect{10, 10, 0, 0});
    EXPECT_TRUE(rgn_empty(r));
    // Starts with other values, so the check shows that rgn_bounds writes a zero rectangle for an
    // empty region and doesn't just leave its output alone.
    W16Rect b{1, 2, 3, 4};
    rgn_bounds(r, b);
    EXPECT_EQ(b, W16Rect{});

    r = region({{0, 0, 10, 10}, {20, -5, 30, 3}});
    rgn_bounds(r, b);
    EXPECT_EQ(b, (W16Rect{0, -5, 30, 10}));
    // The two rectangles don't touch, so a point on a right or bottom edge can't belong to the
    // other one and must be outside.
    for (uint32_t i = 0; i < r.count; ++i) {
        const W16Rect &p = r.rects[i];
        EXPECT_TRUE(rgn_has_point(r, p.left, p.top));
        EXPECT_TRUE(rgn_has_point(r, static_cast<int16_t>(p.right - 1),
                                  static_cast<int16_t>(p.bottom - 1)));
        EXPECT_FALSE(rgn_has_point(r, p.right, p.top));    // right edge
        EXPECT_FALSE(rgn_has_point(r, p.left, p.bottom));  // bottom edge
    }
    Rgn c;
    rgn_copy(c, r);
    EXPECT_EQ(rects_of(c), rects_of(r));
    rgn_clear(c);
    EXPECT_TRUE(rgn_empty(c));
}

TEST_F(RgnTest, SubtractionPiecesInTheirOrder) {
    struct Row {
        const char *what;
        W16Rect cut;
        std::vector<W16Rect> want;
    };
    // The pieces come as top, bottom, left, right. Top and bottom take the full width, left and
    // right just the height of the cut, and an empty piece is left out. The "corner" cut thus
    // leaves a top {0, 0, 10, 8} and a left {0, 8, 8, 10}. In "apart" the two share the edge x =
    // 10, which is no overlap.
    const Row rows[] = {
        {"middle", {4, 4, 6, 7}, {{0, 0, 10, 4}, {0, 7, 10, 10}, {0, 4, 4, 7}, {6, 4, 10, 7}}},
        {"left side", {-5, 3, 5, 6}, {{0, 0, 10, 3}, {0, 6, 10, 10}, {5, 3, 10, 6}}},
        {"top side", {-1, -1, 11, 4}, {{0, 4, 10, 10}}},
        {"corner", {8, 8, 20, 20}, {{0, 0, 10, 8}, {0, 8, 8, 10}}},
        {"whole", {-1, -1, 11, 11}, {}},
        {"apart", {10, 0, 20, 10}, {{0, 0, 10, 10}}},
        {"empty cut", {3, 3, 3, 8}, {{0, 0, 10, 10}}},
        {"columns", {3, -1, 6, 11}, {{0, 0, 3, 10}, {6, 0, 10, 10}}},
    };
    for (const Row &row : rows) {
        Rgn r;
        rgn_set(r, W16Rect{0, 0, 10, 10});
        rgn_sub_rect(r, row.cut);
        EXPECT_EQ(rects_of(r), row.want) << row.what;
    }
    // Untouched rectangles keep their places around the cut ones.
    Rgn r = region({{0, 0, 4, 4}, {10, 0, 14, 4}, {20, 0, 24, 4}});
    // The pieces of the middle rectangle take its place in the list, which moves {20, 0, 24, 4}
    // from index 2 to index 5.
    rgn_sub_rect(r, W16Rect{11, 1, 13, 3});
    EXPECT_EQ(rects_of(r), (std::vector<W16Rect>{{0, 0, 4, 4},
                                                 {10, 0, 14, 1},
                                                 {10, 3, 14, 4},
                                                 {10, 1, 11, 3},
                                                 {13, 1, 14, 3},
                                                 {20, 0, 24, 4}}));
    Rgn e;
    rgn_sub_rect(e, W16Rect{0, 0, 5, 5});
    EXPECT_TRUE(rgn_empty(e));
}

TEST_F(RgnTest, UnionAppendsTheNewRectangleLast) {
    Rgn r = region({{0, 0, 10, 10}});
    // The new rectangle is first cut out of the old ones and then appended whole, which keeps the
    // list disjoint: the old square leaves a top {0, 0, 10, 5} and a left {0, 5, 5, 10}.
    rgn_or_rect(r, W16Rect{5, 5, 15, 15});
    EXPECT_EQ(rects_of(r), (std::vector<W16Rect>{{0, 0, 10, 5}, {0, 5, 5, 10}, {5, 5, 15, 15}}));
    rgn_or_rect(r, W16Rect{1, 1, 1, 9});  // empty: nothing
    EXPECT_EQ(r.count, 3u);
}

TEST_F(RgnTest, IntersectionsInTheOrderOfBothLists) {
    Rgn r = region({{0, 0, 10, 10}, {20, 0, 30, 10}});
    const Rgn o = region({{5, 5, 25, 8}, {0, 9, 40, 12}, {100, 100, 101, 101}});
    // The rectangles of r form the outer loop and those of o the inner one, so both pieces of r's
    // first rectangle come before those of its second. The third rectangle of o meets nothing and
    // adds nothing.
    rgn_and(r, o);
    EXPECT_EQ(rects_of(r), (std::vector<W16Rect>{
                               {5, 5, 10, 8}, {0, 9, 10, 10}, {20, 5, 25, 8}, {20, 9, 30, 10}}));
    Rgn e;
    rgn_and(e, o);
    EXPECT_TRUE(rgn_empty(e));
    Rgn s = region({{0, 0, 4, 4}, {4, 0, 8, 4}});
    // Source and destination are the same object here, so the result must not depend on entries
    // already overwritten.
    rgn_and(s, s);  // with itself: each rectangle meets only itself
    EXPECT_EQ(rects_of(s), (std::vector<W16Rect>{{0, 0, 4, 4}, {4, 0, 8, 4}}));

    Rgn c = region({{0, 0, 10, 10}, {20, 0, 30, 10}, {40, 0, 50, 10}});
    rgn_and_rect(c, W16Rect{5, 2, 45, 4});
    EXPECT_EQ(rects_of(c), (std::vector<W16Rect>{{5, 2, 10, 4}, {20, 2, 30, 4}, {40, 2, 45, 4}}));
    // {40, 2, 45, 4} lies right of x = 25 and drops out; the others keep their order.
    rgn_and_rect(c, W16Rect{0, 0, 25, 25});
    EXPECT_EQ(rects_of(c), (std::vector<W16Rect>{{5, 2, 10, 4}, {20, 2, 25, 4}}));
}

TEST_F(RgnTest, OffsetWrapsIn16Bits) {
    Rgn r;
    rgn_set(r, W16Rect{32760, -32768, 32767, -32760});
    // Each edge wraps by itself: 32767 + 7 becomes -32762 and -32768 - 1 becomes 32767. The
    // rectangle comes out inverted and still stays in the list.
    rgn_offset(r, 7, -1);
    EXPECT_EQ(rects_of(r), (std::vector<W16Rect>{{32767, 32767, -32762, -32761}}));
    rgn_set(r, W16Rect{-32768, -32768, 32767, 32767});
    // The rectangle is 65535 wide, which would be -1 as a 16-bit width; the cut must come out
    // right all the same.
    rgn_sub_rect(r, W16Rect{0, 0, 1, 1});
    EXPECT_EQ(rects_of(r), (std::vector<W16Rect>{{-32768, -32768, 32767, 0},
                                                 {-32768, 1, 32767, 32767},
                                                 {-32768, 0, 0, 1},
                                                 {1, 0, 32767, 1}}));
}

// 256 disjoint 1 x 1 rectangles in a row.
Rgn full_row() {
    // A gap of one pixel separates neighbours, and the last rectangle is {510, 0, 511, 1}. The
    // list is full, so one more disjoint rectangle overflows it.
    Rgn r;
    for (int16_t i = 0; i < 256; ++i)
        rgn_or_rect(r, W16Rect{int16_t(2 * i), 0, int16_t(2 * i + 1), 1});
    return r;
}

TEST_F(RgnTest, The257thRectangleGivesTheBoundingBoxAndOneLogLine) {
    Rgn r = full_row();
    ASSERT_EQ(r.count, 256u);
    testing::internal::CaptureStderr();
    // Lies apart from the row, so nothing is cut and the append is what overflows. The box takes
    // in the new rectangle too: left -3 and bottom 6 are its edges, top 0 and right 511 the row's.
    rgn_or_rect(r, W16Rect{-3, 5, -1, 6});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kOverflowLine);
    EXPECT_EQ(rects_of(r), (std::vector<W16Rect>{{-3, 0, 511, 6}}));
    EXPECT_EQ(g_diag.rgn_overflows, 0u);

    // While an observation runs the line is not written; the overflow is counted.
    r = full_row();
    const uint32_t before = g_diag.rgn_overflows;
    w16_obs_depth = 1;
    testing::internal::CaptureStderr();
    rgn_or_rect(r, W16Rect{600, 0, 601, 1});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    w16_obs_depth = 0;
    EXPECT_EQ(g_diag.rgn_overflows, before + 1);
    EXPECT_EQ(rects_of(r), (std::vector<W16Rect>{{0, 0, 601, 1}}));
}

TEST_F(RgnTest, OverflowInsideASubtractionGoesOnAfterTheBox) {
    // 200 rows; a vertical cut leaves a left and a right piece of each. The
    // 257th piece (the left piece of row 128) turns the 256 before it into
    // their bounding box, and the pieces after it follow.
    Rgn r;
    for (int16_t i = 0; i < 200; ++i) rgn_or_rect(r, W16Rect{0, i, 100, int16_t(i + 1)});
    ASSERT_EQ(r.count, 200u);
    testing::internal::CaptureStderr();
    rgn_sub_rect(r, W16Rect{40, -10, 60, 300});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kOverflowLine);
    // The box, the right piece of row 128, and two pieces for each of the rows 129 to 199. The cut
    // reaches past the rows at both ends, so there are no top or bottom pieces.
    ASSERT_EQ(r.count, 1u + 1u + 71u * 2u);
    // Bottom is 129 because the box includes the left piece of row 128, the one that didn't fit.
    EXPECT_EQ(r.rects[0], (W16Rect{0, 0, 100, 129}));
    EXPECT_EQ(r.rects[1], (W16Rect{60, 128, 100, 129}));
    EXPECT_EQ(r.rects[2], (W16Rect{0, 129, 40, 130}));
    EXPECT_EQ(r.rects[r.count - 1], (W16Rect{60, 199, 100, 200}));
}

TEST_F(RgnTest, IntersectionOverflowsAsAWhole) {
    // 20 columns x 20 rows of pieces: 400 overlaps, one box and 143 after it.
    Rgn cols, rows;
    for (int16_t i = 0; i < 20; ++i) {
        rgn_or_rect(cols, W16Rect{int16_t(10 * i), 0, int16_t(10 * i + 5), 200});
        rgn_or_rect(rows, W16Rect{0, int16_t(10 * i), 200, int16_t(10 * i + 5)});
    }
    testing::internal::CaptureStderr();
    rgn_and(cols, rows);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kOverflowLine);
    // The 257th piece leaves one box in the list, and the 400 - 257 = 143 pieces after it are
    // appended.
    EXPECT_EQ(cols.count, 1u + 400u - 257u);
    // The first 257 pieces: columns 0 to 11 (240) and 17 rows of column 12.
    EXPECT_EQ(cols.rects[0], (W16Rect{0, 0, 125, 195}));
    // Column 12 spans x = 120 to 125. Its rows 0 to 16 went into the box, so row 17, at y = 170,
    // comes first after it.
    EXPECT_EQ(cols.rects[1], (W16Rect{120, 170, 125, 175}));
}

// ---- The operations written out literally, against the exact lists ----
//
// A plain list with the append rule, intersection and subtraction as nested
// loops over every rectangle: the order of the pieces, the bounding box that
// replaces a full list and the overflow count must come out the same.

struct Literal {
    std::vector<W16Rect> rects;
    uint32_t overflows = 0;

    void push(const W16Rect &q) {
        if (w16_rect_empty(q)) return;
        if (rects.size() < kRgnMaxRects) {
            rects.push_back(q);
            return;
        }
        // Stored rectangles enter the box by their plain edges, also the empty or inverted ones
        // that random_list puts in.
        W16Rect box = q;
        for (const W16Rect &p : rects) {
            box.left = std::min(box.left, p.left);
            box.top = std::min(box.top, p.top);
            box.right = std::max(box.right, p.right);
            box.bottom = std::max(box.bottom, p.bottom);
        }
        rects.assign(1, box);
        ++overflows;
    }
    void sub(const W16Rect &q) {
        // An empty cut leaves the list untouched, with any empty rectangles it holds; a real cut
        // drops those on the way.
        if (w16_rect_empty(q) || rects.empty()) return;
        Literal out;
        out.overflows = overflows;
        for (const W16Rect &p : rects) {
            const int16_t x0 = std::max(p.left, q.left), x1 = std::min(p.right, q.right);
            const int16_t y0 = std::max(p.top, q.top), y1 = std::min(p.bottom, q.bottom);
            // An empty or inverted p ends up here as well, since its x0 >= x1 or y0 >= y1 whatever
            // q is, and push then discards it.
            if (x0 >= x1 || y0 >= y1) {
                out.push(p);
                continue;
            }
            out.push(W16Rect{p.left, p.top, p.right, y0});
            out.push(W16Rect{p.left, y1, p.right, p.bottom});
            out.push(W16Rect{p.left, y0, x0, y1});
            out.push(W16Rect{x1, y0, p.right, y1});
        }
        *this = out;
    }
    void add(const W16Rect &q) {
        if (w16_rect_empty(q)) return;
        sub(q);
        push(q);
    }
    void and_with(const std::vector<W16Rect> &other) {
        if (rects.empty()) return;
        Literal out;
        out.overflows = overflows;
        for (const W16Rect &p : rects)
            for (const W16Rect &o : other)
                out.push(W16Rect{std::max(p.left, o.left), std::max(p.top, o.top),
                                 std::min(p.right, o.right), std::min(p.bottom, o.bottom)});
        *this = out;
    }
};

// Any list, as callers may hold one: mostly disjoint pieces of a small area,
// now and then overlapping, empty or inverted ones (an offset that wraps
// leaves those).
void random_list(std::mt19937 &rng, Rgn &r, Literal &lit) {
    // One list in four has 200 to 256 entries, the rest 0 to 119. 256 is all a region can hold, so
    // the upper end must not grow.
    const uint32_t n = rng() % 4 == 0 ? 200 + rng() % 57 : rng() % 120;
    r.count = n;
    lit.rects.clear();
    for (uint32_t i = 0; i < n; ++i) {
        W16Rect q;
        if (rng() % 16 == 0) {
            q = random_rect(rng, -32768, 32767);
        } else {
            const int16_t x = static_cast<int16_t>(rng() % 64),
                          y = static_cast<int16_t>(rng() % 64);
            q = W16Rect{x, y, int16_t(x + 1 + rng() % 6), int16_t(y + 1 + rng() % 6)};
            if (rng() % 32 == 0) std::swap(q.left, q.right);
        }
        // Written straight into the array and not through rgn_or_rect, which would cut overlaps
        // away. Both lists get the same raw entries.
        r.rects[i] = q;
        lit.rects.push_back(q);
    }
}

TEST_F(RgnTest, OperationsGiveTheLiteralListsInOrder) {
    w16_obs_depth = 1;  // overflows counted, not logged
    int overflowed = 0;
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        std::mt19937 rng(seed);
        Rgn r;
        Literal lit;
        random_list(rng, r, lit);
        for (int step = 0; step < 40; ++step) {
            const uint32_t before = g_diag.rgn_overflows;
            lit.overflows = 0;
            // Small pieces lie within 0 .. 69, so a rectangle drawn from -4 .. 72 can cut them,
            // miss them or surround them all.
            const W16Rect q =
                rng() % 8 == 0 ? random_rect(rng, -32768, 32767) : random_rect(rng, -4, 72);
            switch (rng() % 10) {
                case 0:
                case 1:
                case 2:
                case 3:
                    rgn_or_rect(r, q);
                    lit.add(q);
                    break;
                case 4:
                case 5:
                case 6:
                    rgn_sub_rect(r, q);
                    lit.sub(q);
                    break;
                case 7: {
                    Rgn o;
                    Literal lo;
                    random_list(rng, o, lo);
                    // Half of the time the other list is cut to at most 24 rectangles, the same
                    // first ones in both forms, so that short operands are tried as well as long
                    // ones.
                    if (rng() % 2 == 0) {
                        o.count = std::min<uint32_t>(o.count, 1 + rng() % 24);
                        lo.rects.resize(o.count);
                    }
                    rgn_and(r, o);
                    lit.and_with(lo.rects);
                    break;
                }
                case 8:
                    rgn_and(r, r);
                    lit.and_with(std::vector<W16Rect>(lit.rects));
                    break;
                default:
                    random_list(rng, r, lit);  // a fresh list, often near full
                    break;
            }
            // Counts the step once, however often it overflowed: two lists of 256 can give 65536
            // pieces and fill the result many times. The check of the counter below compares the
            // full number.
            overflowed += lit.overflows != 0;
            ASSERT_EQ(rects_of(r), lit.rects) << "seed " << seed << " step " << step;
            ASSERT_EQ(g_diag.rgn_overflows - before, lit.overflows)
                << "seed " << seed << " step " << step;
        }
    }
    w16_obs_depth = 0;
    EXPECT_GT(overflowed, 100);  // the overflow paths were taken
}

// ---- Bands ---------------------------------------------------------------------

// Random regions (unions and subtractions, many thin pieces) and every small
// box over them: the bands give each rectangle that meets the box once, and
// the rectangle that holds it when one does, as a pass over the list does.
TEST_F(RgnTest, BandsFindWhatAPassOverTheListFinds) {
    std::mt19937 rng(77);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // One object is rebuilt for every region, so anything a former build left behind would show up
    // as a wrong rectangle.
    static RgnBands bands;
    for (int iter = 0; iter < 60; ++iter) {
        Rgn r;
        for (int k = pick(0, 12); k > 0; --k) {
            const int x = pick(0, 36), y = pick(0, 36);
            const W16Rect p{int16_t(x), int16_t(y), int16_t(x + pick(1, 14)),
                            int16_t(y + pick(1, 14))};
            if (pick(0, 2) == 0) {
                rgn_sub_rect(r, p);
            } else {
                rgn_or_rect(r, p);
            }
        }
        rgn_bands_build(bands, r);
        ASSERT_EQ(bands.indexed, 1);
        for (int top = -2; top < 44; top += 3)
            for (int left = -2; left < 44; left += 3)
                for (const int size : {1, 4, 9}) {
                    const int right = left + size, bottom = top + size;
                    std::vector<uint32_t> want, got;
                    int32_t holder = -1;
                    for (uint32_t i = 0; i < r.count; ++i) {
                        const W16Rect &p = r.rects[i];
                        if (p.left >= right || p.right <= left || p.top >= bottom ||
                            p.bottom <= top)
                            continue;
                        want.push_back(i);
                        // The whole box must lie in one rectangle. The region's rectangles are
                        // disjoint, so at most one can hold it; a box covered by two side by side
                        // has two that meet it and no holder.
                        if (p.left <= left && p.top <= top && right <= p.right &&
                            bottom <= p.bottom)
                            holder = static_cast<int32_t>(i);
                    }
                    rgn_bands_meeting(bands, r, left, top, right, bottom, [&](const W16Rect &p) {
                        // Works because the callback gets a reference into r.rects itself; the
                        // address gives the index.
                        got.push_back(static_cast<uint32_t>(&p - r.rects));
                    });
                    // The order of the visits is left open, but a rectangle given twice still
                    // shows as a double entry.
                    std::sort(got.begin(), got.end());
                    const std::string what = "region " + std::to_string(iter) + ", box " +
                                             std::to_string(left) + "," + std::to_string(top) +
                                             " of " + std::to_string(size);
                    ASSERT_EQ(got, want) << what;
                    ASSERT_EQ(rgn_bands_holder(bands, r, left, top, right, bottom), holder) << what;
                }
    }
}

// A staircase of 256 columns would need more pairs of band and rectangle than
// the index holds: it is left unindexed. An empty region has no bands.
TEST_F(RgnTest, RegionsTooRaggedForTheIndexAreLeftUnindexed) {
    static RgnBands bands;
    Rgn stairs;
    // Column i is i + 1 high, so every bottom edge starts a new band. The band at height y crosses
    // 256 - y columns, which adds up to 256 * 257 / 2 = 32896 pairs.
    for (int i = 0; i < 256; ++i)
        rgn_or_rect(stairs, W16Rect{int16_t(i), 0, int16_t(i + 1), int16_t(i + 1)});
    ASSERT_EQ(stairs.count, 256u);
    rgn_bands_build(bands, stairs);
    EXPECT_EQ(bands.indexed, 0);
    Rgn empty;
    rgn_bands_build(bands, empty);
    // An empty region counts as indexed, which keeps "nothing here" apart from "no index was
    // built".
    EXPECT_EQ(bands.indexed, 1);
    EXPECT_EQ(rgn_bands_holder(bands, empty, 0, 0, 1, 1), -1);
    int met = 0;
    rgn_bands_meeting(bands, empty, 0, 0, 1, 1, [&](const W16Rect &) { ++met; });
    EXPECT_EQ(met, 0);
}

// Where a box falls in a window's kept region is remembered by the clip made
// for it; a box remembered in the region that held a clip's slot before is
// never taken, also when the epochs of the makings come round (at the last
// making here, the clips made before it kept).
TEST_F(RgnTest, ABoxRememberedInAnEarlierRegionIsNeverTaken) {
    static Rgn wide, narrow;
    const W16Rect wide_box{0, 0, 50, 50}, narrow_box{0, 0, 10, 10};
    rgn_set(wide, wide_box);
    rgn_set(narrow, narrow_box);
    // Two rounds of kViewClipSlots makings, counted one each, bring the epoch from here to
    // UINT32_MAX + 1. That wraps to 0, and the check for 1 below shows that 0 is passed over.
    g_view_clip_epoch = UINT32_MAX - 2 * kViewClipSlots + 1;
    uint64_t gen = 1;
    for (uint32_t k = 0; k < kViewClipSlots; ++k) {
        // The box 20 .. 30 lies inside wide, so the remembered answer is holder 0. It lies outside
        // narrow, so taking that answer for a narrow clip would show at once in the last loop.
        const TileCut cut = view_clip_cut(view_clip(&wide, ++gen), 20, 20, 30, 30, wide_box);
        ASSERT_EQ(cut.holder, 0);
    }
    const uint64_t first = gen + 1;
    for (uint32_t k = 0; k < kViewClipSlots; ++k) view_clip(&narrow, ++gen);
    ASSERT_EQ(g_view_clip_epoch, 1u);
    // Asks again with the generations the narrow clips were made with, so clips from before and
    // after the epoch came round are both tried.
    for (uint64_t g = first; g <= gen; ++g) {
        const TileCut cut = view_clip_cut(view_clip(&narrow, g), 20, 20, 30, 30, narrow_box);
        EXPECT_EQ(cut.count, 0u) << "generation " << g;
        EXPECT_EQ(cut.holder, -1) << "generation " << g;
    }
}

}  // namespace rgn_test_cpp
