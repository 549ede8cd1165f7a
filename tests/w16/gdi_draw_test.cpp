// The rasteriser and the drawing functions: the worked figures of each
// primitive, then random shapes on random clip regions held to references
// written here (pixman for the clip, a per-pixel BitBlt over snapshots, a
// per-pixel-centre inside test for polygons, the line rule spelled out).
#include <pixman.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/vm/vm_mem.h"
#include "platform/w16/kernel/w16_clock.h"
#include "tests/w16/gdi_kit.h"

namespace {

using DrawTest = GdiTest;
using Points = std::vector<std::pair<int16_t, int16_t>>;

// Red is the low byte and blue the third: rgb_value(240, 20, 10) is 0x0A14F0.
constexpr uint32_t rgb_value(uint8_t r, uint8_t g, uint8_t b) {
    return r | uint32_t{g} << 8 | uint32_t{b} << 16;
}

// The set of screen pixels that hold value v, as (x, y) pairs, inside a box.
std::vector<std::pair<int, int>> pixels_of(uint8_t v, int w = 16, int h = 16) {
    std::vector<std::pair<int, int>> out;
    // Rows run from top to bottom and each from left to right, so an expected list must be in that
    // order to compare equal. Pixels beyond the box go unseen.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (GdiTest::screen_at(x, y) == v) out.emplace_back(x, y);
    return out;
}

// ---- Worked figures ------------------------------------------------------------------

TEST_F(DrawTest, AnEmptyFillWritesNothingButIsObserved) {
    const uint16_t dc = w16_GetDC(0);
    // A rectangle without width is a valid call that returns 1. Its record keeps the rectangle as
    // asked for, while the bounds are empty and no damage arises.
    EXPECT_EQ(w16_FillRect(dc, put_rect(W16Rect{0, 0, 0, 10}), w16_stock(kWhiteBrush)), 1);
    EXPECT_TRUE(pixels_of(255).empty());
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].op.op, kDrawOpFillRect);
    EXPECT_EQ(draws[0].op.bounds, W16Rect{});
    EXPECT_EQ(draws[0].op.rect, (W16Rect{0, 0, 0, 10}));
    EXPECT_EQ(g_dirty_set, 0);
}

TEST_F(DrawTest, AFillWhileAnObserverRunsIsDrawnButNeitherRecordedNorQueued) {
    const uint16_t dc = w16_GetDC(0);
    events.clear();
    draws.clear();
    ASSERT_EQ(w16_obs_begin(), 1);  // a listener is running
    const uint32_t skipped = g_diag.skipped_calls;
    EXPECT_EQ(w16_FillRect(dc, put_rect(W16Rect{0, 0, 0, 10}), w16_stock(kWhiteBrush)), 1);
    EXPECT_EQ(g_diag.skipped_calls, skipped + 1);  // its drawing record
    // A fill that changes pixels also dirties the screen: two records lost.
    EXPECT_EQ(w16_FillRect(dc, put_rect(W16Rect{0, 0, 2, 3}), w16_stock(kWhiteBrush)), 1);
    EXPECT_EQ(g_diag.skipped_calls, skipped + 3);
    w16_obs_end();
    // The 2 by 3 fill did reach the screen; the records alone were dropped.
    EXPECT_EQ(pixels_of(255).size(), 6u);
    EXPECT_TRUE(draws.empty());
    EXPECT_TRUE(events.empty());
    // Nothing was kept for later delivery.
    w16_obs_tick();
    EXPECT_TRUE(events.empty());
    w16_ReleaseDC(0, dc);
}

TEST_F(DrawTest, LinesPlotUpToButNotIncludingTheirEnd) {
    // A pen wider than 1 stamps a square to the right of and below each point. The line from (0,
    // 0) to (2, 0) has the points x = 0 and x = 1, so width 3 covers columns 0 to 3 of three rows.
    const struct {
        int16_t x0, y0, x1, y1;
        int16_t width;
        std::vector<std::pair<int, int>> pixels;
    } rows[] = {
        {0, 0, 3, 0, 1, {{0, 0}, {1, 0}, {2, 0}}},
        {0, 0, 0, 0, 1, {}},
        {3, 0, 0, 0, 1, {{1, 0}, {2, 0}, {3, 0}}},
        {0, 0, 4, 2, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {0,
         0,
         2,
         0,
         3,
         {{0, 0},
          {1, 0},
          {2, 0},
          {3, 0},
          {0, 1},
          {1, 1},
          {2, 1},
          {3, 1},
          {0, 2},
          {1, 2},
          {2, 2},
          {3, 2}}},
        {0, 0, 1, 3, 1, {{0, 0}, {0, 1}, {1, 2}}},
        {2, 3, 0, 0, 1, {{1, 1}, {1, 2}, {2, 3}}},
        {0, 0, 3, 3, 0, {{0, 0}, {1, 1}, {2, 2}}},  // width 0 counts as 1
        {0, 0, 3, 3, -4, {{0, 0}, {1, 1}, {2, 2}}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::Message() << r.x0 << "," << r.y0 << " to " << r.x1 << "," << r.y1);
        // Wiped for each row of the table, since pixels_of would otherwise find the line before.
        std::memset(w16_screen(), 0, 640 * 480);
        const uint16_t dc = w16_GetDC(0);
        const uint16_t pen = w16_CreatePen(0, r.width, 0xFFFFFF);
        w16_SelectObject(dc, pen);
        w16_MoveTo(dc, r.x0, r.y0);
        EXPECT_EQ(w16_LineTo(dc, r.x1, r.y1), 1);
        EXPECT_EQ(pixels_of(255), r.pixels);
        // The pen position ends on the full end point although that pixel is not plotted: after
        // the line to (4, 2) MoveTo returns 0x00020004.
        EXPECT_EQ(w16_MoveTo(dc, 0, 0),
                  static_cast<uint16_t>(r.x1) | uint32_t(static_cast<uint16_t>(r.y1)) << 16);
        // The DC goes first, so that the pen is no longer selected in it when it is deleted.
        w16_ReleaseDC(0, dc);
        w16_DeleteObject(pen);
    }
}

TEST_F(DrawTest, ANullPenMovesWithoutDrawing) {
    const uint16_t dc = w16_GetDC(0);
    w16_SelectObject(dc, w16_stock(kNullPen));
    EXPECT_EQ(w16_LineTo(dc, 10, 5), 1);
    // The position still moved to (10, 5), which packs as 0x0005000A.
    EXPECT_EQ(w16_MoveTo(dc, 0, 0), 0x0005000Au);
    EXPECT_TRUE(pixels_of(0, 16, 16).size() == 256u);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].op.bounds, W16Rect{});
    // The record spans start and end point even though nothing was painted; the empty bounds above
    // tell the two apart.
    EXPECT_EQ(draws[0].op.rect, (W16Rect{0, 0, 10, 5}));
    EXPECT_EQ(draws[0].op.point_x, 10);
    EXPECT_EQ(draws[0].op.point_y, 5);
    EXPECT_EQ(draws[0].op.pen, w16_stock(kNullPen));
    EXPECT_EQ(w16_LineTo(0x3FFE, 1, 1), 0);
    EXPECT_EQ(draws.size(), 1u);  // a failed call records nothing
}

TEST_F(DrawTest, FramesAreFourOnePixelFills) {
    const uint16_t dc = w16_GetDC(0);
    EXPECT_EQ(w16_FrameRect(dc, put_rect(W16Rect{1, 1, 5, 4}), w16_stock(kWhiteBrush)), 1);
    const char *want[] = {
        "......", ".####.", ".#..#.", ".####.", "......",
    };
    // The 4 by 3 frame leaves a hole two pixels wide and one high, and one column or row around it
    // is checked to stay untouched.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(screen_at(x, y) == 255, want[y][x] == '#') << x << "," << y;
    EXPECT_EQ(draws.back().op.bounds, (W16Rect{1, 1, 5, 4}));
    EXPECT_EQ(draws.back().op.op, kDrawOpFrameRect);
    // A frame without width succeeds like an empty fill, whereas a pen handle in place of the
    // brush fails with 0.
    EXPECT_EQ(w16_FrameRect(dc, put_rect(W16Rect{9, 9, 9, 12}), w16_stock(kWhiteBrush)), 1);
    EXPECT_EQ(draws.back().op.bounds, W16Rect{});
    EXPECT_EQ(w16_FrameRect(dc, put_rect(W16Rect{1, 1, 5, 4}), w16_stock(kWhitePen)), 0);
}

TEST_F(DrawTest, PatternsRepeatFromTheClientOriginWhereverTheWindowIs) {
    const uint16_t bm = w16_CreateBitmap(3, 2, 1, 8, 0);
    const uint32_t bits = vm_addr(0x1008, 0x100);
    // Bitmap rows are padded to an even number of bytes, so the three pixels of a row are followed
    // by one unused 0.
    const uint8_t cells[] = {1, 2, 3, 0, 4, 5, 6, 0};
    for (int i = 0; i < 8; ++i) mem_wr8(bits + i, cells[i]);
    w16_SetBitmapBits(bm, 8, bits);
    const uint16_t brush = w16_CreatePatternBrush(bm);
    // The second and third origins are not multiples of 8 in either direction, so a pattern laid
    // out from the screen's corner instead of the window's would come out shifted.
    for (auto [wx, wy] : {std::pair{0, 0}, {13, 7}, {101, 250}}) {
        const uint16_t hwnd =
            add_window(W16Rect{int16_t(wx), int16_t(wy), int16_t(wx + 40), int16_t(wy + 40)});
        const uint16_t dc = w16_GetDC(hwnd);
        EXPECT_EQ(w16_FillRect(dc, put_rect(W16Rect{0, 0, 8, 8}), brush), 1);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // The 4 is the padded row length: client pixel (4, 3) is row 1, column 1 of the
                // bitmap, so cells[4 + 1] = 5.
                const uint8_t want = cells[(y % 2) * 4 + x % 3];
                ASSERT_EQ(screen_at(wx + x, wy + y), want) << wx << ": " << x << "," << y;
            }
        w16_ReleaseDC(hwnd, dc);
        w16_DestroyWindow(hwnd);
    }
}

TEST_F(DrawTest, ASquarePolygonFillsExactlyItsPixels) {
    const uint16_t dc = w16_GetDC(0);
    // With the null pen no outline is drawn, so the pixels found are those of the filling alone.
    w16_SelectObject(dc, w16_stock(kNullPen));
    w16_SelectObject(dc, w16_stock(kWhiteBrush));
    EXPECT_EQ(w16_Polygon(dc, put_points({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), 4), 1);
    std::vector<std::pair<int, int>> want;
    // Corners at 0 and 4 enclose the pixel centres 0.5 to 3.5, hence columns and rows 0 to 3 and
    // nothing at 4.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) want.emplace_back(x, y);
    EXPECT_EQ(pixels_of(255), want);
    EXPECT_EQ(draws.back().op.bounds, (W16Rect{0, 0, 4, 4}));
}

TEST_F(DrawTest, AStarsCentreIsFilledOnlyWhenWinding) {
    // The edges cross one another, so the middle is enclosed twice in the same direction. Left of
    // the centre of pixel (10, 10) lie two crossings, both of upward edges: an even count, which
    // alternate filling leaves out, but a sum of -2, which winding filling takes.
    const Points star = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
    const uint16_t dc = w16_GetDC(0);
    w16_SelectObject(dc, w16_stock(kNullPen));
    w16_SelectObject(dc, w16_stock(kWhiteBrush));
    w16_Polygon(dc, put_points(star), 5);
    EXPECT_EQ(screen_at(10, 10), 0);   // the centre
    EXPECT_EQ(screen_at(10, 3), 255);  // a point
    EXPECT_EQ(w16_SetPolyFillMode(dc, kWinding), kAlternate);
    w16_Polygon(dc, put_points(star), 5);
    EXPECT_EQ(screen_at(10, 10), 255);
}

TEST_F(DrawTest, PolygonsTakeAtMost64Points) {
    const uint16_t dc = w16_GetDC(0);
    Points pts;
    for (int i = 0; i < 65; ++i) pts.emplace_back(int16_t(i), int16_t(i % 2 ? 10 : 0));
    const uint32_t at = put_points(pts);
    // Starts at -1 so that the 0 below must come from the refused call.
    int16_t r = -1;
    EXPECT_EQ(log_of([&] { r = w16_Polygon(dc, at, 65); }),
              "w16: Polygon with more than 64 points refused\n");
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(w16_Polygon(dc, at, 64), 1);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].op.point_count, 64);
    EXPECT_EQ(draws[0].points, Points(pts.begin(), pts.begin() + 64));
    // A single point makes no polygon and is refused too, this time by the return value alone.
    EXPECT_EQ(w16_Polygon(dc, at, 1), 0);
    EXPECT_EQ(w16_Polygon(0x3FFE, at, 65), 0);  // a dead DC first: no log line
}

TEST_F(DrawTest, PixelsOutsideTheVisibleClientAreaAreRefused) {
    add_window(W16Rect{100, 100, 200, 200});
    add_window(W16Rect{150, 100, 200, 150});  // a window covers the top right
    const uint16_t dc = w16_GetDC(0x2002);
    // Client point (60, 10) is screen point (160, 110), which lies under the second window.
    // Reading it is refused in the same way as writing it.
    EXPECT_EQ(w16_SetPixel(dc, 60, 10, 0xFFFFFF), 0xFFFFFFFFu);
    EXPECT_EQ(w16_GetPixel(dc, 60, 10), 0xFFFFFFFFu);
    EXPECT_EQ(w16_SetPixel(dc, -1, 60, 0xFFFFFF), 0xFFFFFFFFu);
    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(w16_SetPixel(dc, 40, 10, rgb_value(250, 250, 250)), 0xFFFFFFu);  // the slot's colour
    EXPECT_EQ(screen_at(140, 110), 255);
    EXPECT_EQ(w16_GetPixel(dc, 40, 10), 0xFFFFFFu);
    // The neighbour still holds black, so SetPixel wrote one pixel.
    EXPECT_EQ(w16_GetPixel(dc, 41, 10), 0u);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].window, 0x2002);
    EXPECT_EQ(draws[0].op.op, kDrawOpSetPixel);
    EXPECT_EQ(draws[0].op.point_x, 40);
    // The record carries the colour that was asked for, whereas the call returned the colour that
    // was stored.
    EXPECT_EQ(draws[0].op.value, rgb_value(250, 250, 250));
    // Bounds are in screen coordinates, the client point plus the window's origin of (100, 100),
    // while the record's point above stays in client coordinates.
    EXPECT_EQ(draws[0].op.bounds, (W16Rect{140, 110, 141, 111}));
    EXPECT_EQ(g_dirty, (W16Rect{140, 110, 141, 111}));
}

TEST_F(DrawTest, MonochromeTargetsTakeLightAndDark) {
    const uint16_t mem = w16_CreateCompatibleDC(0);
    const uint16_t bm = w16_CreateBitmap(4, 1, 1, 1, 0);
    w16_SelectObject(mem, bm);
    events.clear();
    EXPECT_EQ(w16_SetPixel(mem, 0, 0, rgb_value(240, 240, 40)), 0xFFFFFFu);
    EXPECT_EQ(w16_SetPixel(mem, 1, 0, rgb_value(0, 20, 140)), 0u);
    EXPECT_EQ(w16_GetPixel(mem, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(w16_GetPixel(mem, 1, 0), 0u);
    // A monochrome bitmap is held as one byte per pixel, 1 for light and 0 for dark.
    EXPECT_EQ(bitmap_copy(bm), (std::vector<uint8_t>{1, 0, 0, 0}));
    EXPECT_TRUE(events_of(OBS_BITMAP).empty());  // SetPixel on monochrome reports no change
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].op.bounds, W16Rect{});
    EXPECT_EQ(draws[0].op.screen, 0);
    EXPECT_EQ(draws[0].op.bitmap, bm);
    // Solid brushes become light or dark; colour patterns too.
    const uint16_t pat = w16_CreateBitmap(2, 1, 1, 8, 0);
    const uint32_t bits = vm_addr(0x1008, 0x100);
    // The low byte lies first in memory, so pixel 0 is 255 and pixel 1 is 4. Repeated over four
    // pixels and reduced to light and dark they give 1, 0, 1, 0.
    mem_wr16(bits, 255 | 4 << 8);  // white, then slot 4 (dark)
    w16_SetBitmapBits(pat, 2, bits);
    EXPECT_EQ(w16_FillRect(mem, put_rect(W16Rect{0, 0, 4, 1}), w16_CreatePatternBrush(pat)), 1);
    EXPECT_EQ(bitmap_copy(bm), (std::vector<uint8_t>{1, 0, 1, 0}));
    // Light gray counts as light: pixels 1 and 2 become 1, and pixels 0 and 3 keep what the
    // pattern left.
    EXPECT_EQ(w16_FillRect(mem, put_rect(W16Rect{1, 0, 3, 1}), w16_stock(kLtGrayBrush)), 1);
    EXPECT_EQ(bitmap_copy(bm), (std::vector<uint8_t>{1, 1, 1, 0}));
    const std::vector<ObsEvent> changed = events_of(OBS_BITMAP);
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.back().p.bitmap.change, 4);
    EXPECT_EQ(changed.back().p.bitmap.rect, (W16Rect{1, 0, 3, 1}));
}

TEST_F(DrawTest, MonochromePatternsTakeTheDcsColours) {
    const uint16_t mono = w16_CreateBitmap(2, 1, 1, 1, 0);
    const uint32_t bits = vm_addr(0x1008, 0x100);
    // The first byte in memory is 0x40, binary 01000000. The leftmost pixel is the high bit, so
    // the two pixels are 0 and 1.
    mem_wr16(bits, 0x40);  // 0, 1
    w16_SetBitmapBits(mono, 2, bits);
    const uint16_t brush = w16_CreatePatternBrush(mono);
    const uint16_t dc = w16_GetDC(0);
    w16_SetTextColor(dc, rgb_value(240, 20, 10));  // slot 249
    w16_SetBkColor(dc, rgb_value(20, 230, 30));    // slot 250
    // A 0 in the pattern takes the text colour and a 1 the background colour, repeated every two
    // pixels here.
    w16_FillRect(dc, put_rect(W16Rect{0, 0, 4, 1}), brush);
    EXPECT_EQ(screen_at(0, 0), 249);
    EXPECT_EQ(screen_at(1, 0), 250);
    EXPECT_EQ(screen_at(2, 0), 249);
    EXPECT_EQ(screen_at(3, 0), 250);
}

TEST_F(DrawTest, AMemoryDcWithoutItsBitmapFailsEveryDrawingCall) {
    const uint16_t mem = w16_CreateCompatibleDC(0);
    const uint16_t screen = w16_GetDC(0);
    w16_SelectObject(mem, w16_stock(kWhitePen));
    w16_dc(mem)->bitmap = 0;  // nothing to draw into
    const uint32_t rect = put_rect(W16Rect{0, 0, 4, 4});
    const uint32_t points = put_points({{0, 0}, {3, 0}, {3, 3}});
    // Taken before the table below, because its calls run while the table is being built.
    const std::vector<uint8_t> before = screen_copy();
    // The calls are made in the order of the rows and the results compared afterwards. The pixel
    // functions fail with 0xFFFFFFFF, the others with 0, and the DC fails as the source of a copy
    // just as it does as the target.
    const struct {
        const char *call;
        uint32_t result;
        uint32_t want;
    } rows[] = {
        {"FillRect", uint32_t(w16_FillRect(mem, rect, w16_stock(kBlackBrush))), 0},
        {"FrameRect", uint32_t(w16_FrameRect(mem, rect, w16_stock(kBlackBrush))), 0},
        {"LineTo", uint32_t(w16_LineTo(mem, 3, 3)), 0},
        {"Polyline", uint32_t(w16_Polyline(mem, points, 3)), 0},
        {"Polygon", uint32_t(w16_Polygon(mem, points, 3)), 0},
        {"SetPixel", w16_SetPixel(mem, 0, 0, 0xFFFFFF), 0xFFFFFFFFu},
        {"GetPixel", w16_GetPixel(mem, 0, 0), 0xFFFFFFFFu},
        {"BitBlt into it", uint32_t(w16_BitBlt(mem, 0, 0, 4, 4, screen, 0, 0, kSrcCopy)), 0},
        {"BitBlt from it", uint32_t(w16_BitBlt(screen, 0, 0, 4, 4, mem, 0, 0, kSrcCopy)), 0},
    };
    for (const auto &r : rows) EXPECT_EQ(r.result, r.want) << r.call;
    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(screen_copy(), before);
}

// ---- BitBlt figures --------------------------------------------------------------------

// A monochrome bitmap of the rows ('#' is 1) selected into a new memory DC.
uint16_t mono_dc(const std::vector<std::string> &rows, uint16_t *bitmap = nullptr) {
    // The first row sets the width, so the other rows must be at least as long.
    const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
    const uint16_t bm = w16_CreateBitmap(int16_t(w), int16_t(h), 1, 1, 0);
    // The pixels are written straight into the record, one byte each, without the packing that
    // SetBitmapBits expects.
    GdiObject *b = w16_obj(bm);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b->bitmap.pixels[y * w + x] = rows[y][x] == '#' ? 1 : 0;
    const uint16_t dc = w16_CreateCompatibleDC(0);
    w16_SelectObject(dc, bm);
    if (bitmap != nullptr) *bitmap = bm;
    return dc;
}

TEST_F(DrawTest, MonochromeSourcesPaintTextAndBackgroundColours) {
    const uint16_t src = mono_dc({"#..#", ".##."});
    const uint16_t dc = w16_GetDC(0);
    w16_SetTextColor(dc, 0);
    w16_SetBkColor(dc, 0xFFFFFF);
    for (int x = 0; x < 4; ++x) w16_screen()[x] = 249;  // row 0 before the copy
    EXPECT_EQ(w16_BitBlt(dc, 0, 0, 4, 2, src, 0, 0, kSrcCopy), 1);
    // With black text on a white background a '#' of the source turns into 255 and a '.' into 0,
    // whatever the screen held before.
    const uint8_t copied[2][4] = {{255, 0, 0, 255}, {0, 255, 255, 0}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(screen_at(x, y), copied[y][x]) << x << "," << y;
    // SRCAND keeps what both have: white AND a slot keeps the slot.
    for (int x = 0; x < 4; ++x) w16_screen()[640 * 2 + x] = 249;
    EXPECT_EQ(w16_BitBlt(dc, 0, 2, 4, 1, src, 0, 0, kSrcAnd), 1);
    // The source is turned into 255 and 0 first and combined afterwards: 249 & 255 = 249, 249 & 0
    // = 0.
    const uint8_t anded[4] = {249, 0, 0, 249};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(screen_at(x, 2), anded[x]) << x;
    // SRCINVERT: exclusive or.
    EXPECT_EQ(w16_BitBlt(dc, 0, 2, 4, 1, src, 0, 1, kSrcInvert), 1);
    // This time row 1 of the source, 0, 255, 255, 0, meets the 249, 0, 0, 249 left by the AND.
    // Exclusive or with 0 keeps a pixel, and 0 with 255 gives 255.
    const uint8_t xored[4] = {249, 255, 255, 249};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(screen_at(x, 2), xored[x]) << x;
}

TEST_F(DrawTest, ColourSourcesBecomeOneWhereTheyHoldTheSourcesBackground) {
    const uint16_t dc = w16_GetDC(0);
    w16_SetBkColor(dc, rgb_value(240, 20, 10));  // slot 249
    // Just the pixels equal to the background slot 249 become 1. White is no exception: 255
    // becomes 0 like the rest.
    const uint8_t row[5] = {249, 0, 250, 249, 255};
    std::memcpy(w16_screen() + 10, row, 5);
    uint16_t bm = 0;
    // The bitmap starts out full of ones, so each 0 expected below must have been written by the
    // copy.
    const uint16_t mem = mono_dc({"#####"}, &bm);
    EXPECT_EQ(w16_BitBlt(mem, 0, 0, 5, 1, dc, 10, 0, kSrcCopy), 1);
    EXPECT_EQ(bitmap_copy(bm), (std::vector<uint8_t>{1, 0, 0, 1, 0}));
}

TEST_F(DrawTest, AnOverlappingCopyReadsTheSourceAsItWasBefore) {
    const uint16_t dc = w16_GetDC(0);
    for (int x = 0; x < 10; ++x) w16_screen()[x] = static_cast<uint8_t>(1 + x);
    // Source and target overlap by nine pixels. Copying byte by byte from the left would read
    // pixels already overwritten and spread the first value along the row.
    EXPECT_EQ(w16_BitBlt(dc, 1, 0, 10, 1, dc, 0, 0, kSrcCopy), 1);
    EXPECT_EQ(screen_at(0, 0), 1);
    // Pixel x now holds what was at x - 1, which was 1 + (x - 1) = x.
    for (int x = 1; x <= 10; ++x) EXPECT_EQ(screen_at(x, 0), x) << x;
    // Leftwards and upwards too.
    for (int x = 0; x < 10; ++x) w16_screen()[640 + x] = static_cast<uint8_t>(1 + x);
    EXPECT_EQ(w16_BitBlt(dc, 0, 0, 10, 2, dc, 1, 1, kSrcCopy), 1);
    // Pixel x comes from column x + 1 of row 1, which held x + 2. The loop stops at 8 because
    // column 10, the source of pixel 9, was not set above.
    for (int x = 0; x < 9; ++x) EXPECT_EQ(screen_at(x, 0), x + 2) << x;
}

TEST_F(DrawTest, OtherRasterOperationsAreRefused) {
    const uint16_t dc = w16_GetDC(0);
    int16_t r = -1;
    EXPECT_EQ(log_of([&] { r = w16_BitBlt(dc, 0, 0, 4, 4, dc, 0, 0, 0x00F00021); }),
              "w16: BitBlt with an unsupported raster operation\n");
    EXPECT_EQ(r, 0);
    // A dead DC on either side also refuses the copy, and none of the three failures leaves a
    // record.
    EXPECT_EQ(w16_BitBlt(dc, 0, 0, 4, 4, 0x3FFE, 0, 0, kSrcCopy), 0);
    EXPECT_EQ(w16_BitBlt(0x3FFE, 0, 0, 4, 4, dc, 0, 0, kSrcCopy), 0);
    EXPECT_TRUE(draws.empty());
    // Nothing to copy: observed all the same.
    EXPECT_EQ(w16_BitBlt(dc, 5, 6, 0, 4, dc, 0, 0, kSrcCopy), 1);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].op.bounds, W16Rect{});
    // The right edge equals the left one: the record keeps the position and height of a copy that
    // had no width.
    EXPECT_EQ(draws[0].op.rect, (W16Rect{5, 6, 5, 10}));
}

TEST_F(DrawTest, PixelsWithoutASourceStayAsTheyWere) {
    const uint16_t bm = w16_CreateBitmap(4, 4, 1, 8, 0);
    std::memset(w16_obj(bm)->bitmap.pixels, 7, 16);
    const uint16_t mem = w16_CreateCompatibleDC(0);
    w16_SelectObject(mem, bm);
    const uint16_t dc = w16_GetDC(0);
    std::memset(w16_screen(), 3, 640 * 480);
    // The source starts two columns left of its bitmap and one row down, so part of the 8 by 8
    // target has no source pixel.
    EXPECT_EQ(w16_BitBlt(dc, 10, 10, 8, 8, mem, -2, 1, kSrcCopy), 1);
    for (int y = 10; y < 18; ++y)
        for (int x = 10; x < 18; ++x) {
            // Sampled are the columns 12 to 15 and the rows 10 to 12: twelve pixels with the value
            // 7. No lower limit is needed for y, since y - 10 + 1 starts at 1.
            const bool sampled = x - 10 - 2 >= 0 && x - 10 - 2 < 4 && y - 10 + 1 < 4;
            ASSERT_EQ(screen_at(x, y), sampled ? 7 : 3) << x << "," << y;
        }
    EXPECT_EQ(draws.back().op.bounds, (W16Rect{10, 10, 18, 18}));  // the whole clipped rectangle
}

TEST_F(DrawTest, BitBltIsObservedWithItsSource) {
    uint16_t bm = 0;
    const uint16_t mem = mono_dc({"#."}, &bm);
    add_window(W16Rect{30, 40, 80, 90});
    const uint16_t dc = w16_GetDC(0x2002);
    w16_SetTextColor(dc, 0x123);
    // The x position is chosen so that adding the width leaves the 16-bit range, and nothing of
    // the copy falls on the screen.
    EXPECT_EQ(w16_BitBlt(dc, 32760, -3, 30, 9, mem, 1, -1, kSrcInvert), 1);
    ASSERT_EQ(draws.size(), 1u);
    const DrawOp &op = draws[0].op;
    EXPECT_EQ(draws[0].window, 0x2002);
    EXPECT_EQ(op.op, kDrawOpBitBlt);
    EXPECT_EQ(op.dc, dc);
    EXPECT_EQ(op.screen, 1);
    // 32760 + 30 would be 32790; the right edge stops at 32767, the largest 16-bit value, instead
    // of wrapping to a negative one. The bottom is -3 + 9 = 6.
    EXPECT_EQ(op.rect, (W16Rect{32760, -3, 32767, 6}));
    EXPECT_EQ(op.src_dc, mem);
    EXPECT_EQ(op.src_bitmap, bm);
    EXPECT_EQ(op.src_screen, 0);
    EXPECT_EQ(op.src_x, 1);
    EXPECT_EQ(op.src_y, -1);
    EXPECT_EQ(op.value, kSrcInvert);
    EXPECT_EQ(op.text_color, 0x123u);
    EXPECT_EQ(op.draw_mode, 13);
    // A screen source names no bitmap.
    EXPECT_EQ(w16_BitBlt(mem, 0, 0, 1, 1, dc, 0, 0, kSrcCopy), 1);
    EXPECT_EQ(draws.back().op.src_bitmap, 0);
    EXPECT_EQ(draws.back().op.src_screen, 1);
    EXPECT_EQ(draws.back().op.screen, 0);
    EXPECT_EQ(draws.back().op.bitmap, bm);
    EXPECT_EQ(draws.back().window, 0);
}

// ---- Observations of the other operations -----------------------------------------------

TEST_F(DrawTest, FillsAreObservedWithTheirBrushAndTheDcsState) {
    add_window(W16Rect{10, 10, 50, 50});
    const uint16_t dc = w16_GetDC(0x2002);
    w16_SetBkColor(dc, 0x00102030);
    w16_SetBkMode(dc, kTransparent);
    w16_SetTextAlign(dc, 24);
    const uint16_t brush = w16_CreateSolidBrush(0xFFFFFF);
    EXPECT_EQ(w16_FillRect(dc, put_rect(W16Rect{-5, 2, 8, 70}), brush), 1);
    ASSERT_EQ(draws.size(), 1u);
    const DrawOp &op = draws[0].op;
    EXPECT_EQ(draws[0].window, 0x2002);
    EXPECT_EQ(op.dc, dc);
    EXPECT_EQ(op.rect, (W16Rect{-5, 2, 8, 70}));
    // The rectangle is moved by the window's origin to (5, 12, 18, 80) and then cut to the client
    // area, which gives 10 on the left and 50 at the bottom.
    EXPECT_EQ(op.bounds, (W16Rect{10, 12, 18, 50}));
    EXPECT_EQ(op.brush, brush);  // the argument, not the DC's
    EXPECT_EQ(op.pen, w16_stock(kBlackPen));
    EXPECT_EQ(op.font, w16_stock(kSystemFont));
    // The record holds a copy of the DC's state at the time of the call, including values that a
    // fill does not use, such as the text alignment.
    EXPECT_EQ(op.bk_color, 0x00102030u);
    EXPECT_EQ(op.bk_mode, kTransparent);
    EXPECT_EQ(op.text_align, 24);
    EXPECT_EQ(op.screen, 1);
    EXPECT_EQ(op.draw_mode, 13);
    // A brush that is not a brush, a dead DC: nothing recorded.
    EXPECT_EQ(w16_FillRect(dc, put_rect(W16Rect{0, 0, 1, 1}), w16_stock(kBlackPen)), 0);
    EXPECT_EQ(w16_FillRect(0x3FFE, put_rect(W16Rect{0, 0, 1, 1}), brush), 0);
    EXPECT_EQ(draws.size(), 1u);
    // The damage names the clipped bounds; a frame brings exactly them.
    EXPECT_EQ(g_dirty, (W16Rect{10, 12, 18, 50}));
    frames.clear();
    w16_present(0);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].damage.x1, 640);  // the first frame after the reset: the whole screen
    w16_FillRect(dc, put_rect(W16Rect{3, 4, 5, 6}), brush);
    // Lets one frame period pass between the two calls of w16_present.
    w16_clock_advance(kFramePeriodUs);
    w16_present(0);
    ASSERT_EQ(frames.size(), 2u);
    // The second frame carries the damage since the first alone: client (3, 4, 5, 6) moved by the
    // origin (10, 10).
    EXPECT_EQ(frames[1].damage.x0, 13);
    EXPECT_EQ(frames[1].damage.y0, 14);
    EXPECT_EQ(frames[1].damage.x1, 15);
    EXPECT_EQ(frames[1].damage.y1, 16);
}

TEST_F(DrawTest, PolylinesAreObservedWithACopyOfTheirFirst256Points) {
    const uint16_t dc = w16_GetDC(0);
    Points pts;
    for (int i = 0; i < 300; ++i) pts.emplace_back(int16_t(i % 7), int16_t(i % 5));
    const uint32_t at = put_points(pts, 0x1000);
    w16_SelectObject(dc, w16_stock(kWhitePen));
    EXPECT_EQ(w16_Polyline(dc, at, 300), 1);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].op.op, kDrawOpPolyline);
    EXPECT_EQ(draws[0].op.point_count, 256);
    EXPECT_EQ(draws[0].points, Points(pts.begin(), pts.begin() + 256));
    // The points take x from 0 to 6 and y from 0 to 4, and the right and bottom edges are
    // exclusive, hence 7 and 5.
    EXPECT_EQ(draws[0].op.bounds, (W16Rect{0, 0, 7, 5}));
    EXPECT_EQ(w16_Polyline(dc, at, 1), 0);
    // With a null pen the points are not read for drawing; the copy reads
    // them without faulting, zeros where they cannot be read.
    w16_SelectObject(dc, w16_stock(kNullPen));
    const uint32_t failed = g_diag.failed_reads;
    // The segment is 0x20 bytes long, so from offset 0x18 on there is room for two points of four
    // bytes. Points 2 and 3 would start at 0x20 and 0x24: two failed reads of a word for each of
    // them make the 4 counted below.
    ASSERT_EQ(vm_define_segment(0x1018, SelKind::NeData, nullptr, 0, 0x20), 0);
    mem_wr16(vm_addr(0x1018, 0x18), 9);
    mem_wr16(vm_addr(0x1018, 0x1A), 8);
    EXPECT_EQ(w16_Polyline(dc, vm_addr(0x1018, 0x18), 4), 1);
    EXPECT_EQ(draws.back().points, (Points{{9, 8}, {0, 0}, {0, 0}, {0, 0}}));  // 0x1C holds zeros
    EXPECT_EQ(draws.back().op.bounds, W16Rect{});
    EXPECT_EQ(g_diag.failed_reads, failed + 4);  // the last two points lie beyond the limit
}

// ---- References ---------------------------------------------------------------------------

// pixman's own region, the oracle of clip membership.
struct PixRegion {
    pixman_region32_t r;
    PixRegion() { pixman_region32_init(&r); }
    // The struct owns what pixman allocates for the region. A copied struct would hold the same
    // pointer and the destructor would free it twice.
    PixRegion(const PixRegion &) = delete;
    PixRegion &operator=(const PixRegion &) = delete;
    ~PixRegion() { pixman_region32_fini(&r); }
    void set(int x0, int y0, int x1, int y1) {
        // The old region is released first, because initialising does not free what was there.
        pixman_region32_fini(&r);
        // Width and height are unsigned in pixman, so a reversed rectangle has to become an empty
        // one here; a negative size would turn into a huge one.
        pixman_region32_init_rect(&r, x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    }
    void subtract(int x0, int y0, int x1, int y1) {
        PixRegion cut;
        cut.set(x0, y0, x1, y1);
        pixman_region32_subtract(&r, &r, &cut.r);
    }
    void intersect(int x0, int y0, int x1, int y1) {
        pixman_region32_intersect_rect(&r, &r, x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    }
    bool has(int x, int y) const {
        return pixman_region32_contains_point(const_cast<pixman_region32_t *>(&r), x, y, nullptr);
    }
};

// One drawing surface of a random scene: its DC and what a reference needs.
struct Surface {
    uint16_t dc = 0;
    uint16_t bitmap = 0;
    // Not owned: it points into the screen or into the bitmap's record, and is valid until the
    // next reset of the scene.
    uint8_t *pixels = nullptr;
    int w = 0, h = 0;
    bool mono = false;
    // Added to DC coordinates these give target coordinates. They stay 0 except for windows, whose
    // client origin they hold, possibly a negative one.
    int ox = 0, oy = 0;
    PixRegion clip;       // target coordinates
    size_t made_end = 0;  // windows made up to this one and its covers
    std::vector<uint8_t> snapshot() const {
        // Works because the width is also the stride of the surfaces: one byte per pixel, rows
        // without padding.
        return std::vector<uint8_t>(pixels, pixels + size_t(w) * h);
    }
};

// Builds random scenes and works out in plain code what each drawing call should leave behind. A
// test makes a surface, takes a snapshot, changes the snapshot by the reference rule, makes the
// real call and compares. The clip region is kept by pixman alongside the windows as they are
// added, so it does not rest on the region code under test.
class DrawRefTest : public GdiTest {
  protected:
    // A fixed seed, and a new fixture for each test, so a failing iteration comes back with the
    // same number when the test is run again.
    std::mt19937 rng{20240611};
    std::vector<W16Rect> made;  // the windows of the scene in the order they were made

    void SetUp() override {
        GdiTest::SetUp();
        w16_screen_resize(96, 64, 0);  // small, so that the references stay fast
    }
    // Both ends are included.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    // A fresh scene: no windows, DCs or created objects, a screen of noise.
    void scramble_screen() {
        // Windows, DCs and objects of the last scene go, so handles and pixel pointers must not be
        // carried over from one iteration to the next.
        clear_windows();
        w16_dc_reset();
        w16_gdi_reset();
        made.clear();
        // Noise instead of one value makes a pixel that was wrongly left alone or wrongly written
        // likely to show.
        for (int i = 0; i < 96 * 64; ++i) w16_screen()[i] = static_cast<uint8_t>(rng());
    }
    // The screen through a screen DC, or a window's client area, partly off
    // the screen and partly covered by up to five other windows.
    void screen_surface(Surface &s, bool window) {
        s.pixels = w16_screen();
        s.w = 96;
        s.h = 64;
        s.clip.set(0, 0, 96, 64);
        if (!window) {
            s.dc = w16_GetDC(0);
            return;
        }
        // The ranges let the client area begin left of or above the screen, or reach past its
        // right and bottom edges.
        const int x = pick(-20, 80), y = pick(-20, 50);
        const W16Rect client{int16_t(x), int16_t(y), int16_t(x + pick(1, 60)),
                             int16_t(y + pick(1, 50))};
        const uint16_t hwnd = add_window(client);
        made.push_back(client);
        s.clip.set(client.left, client.top, client.right, client.bottom);
        for (int k = pick(0, 5); k > 0; --k) {
            const int cx = pick(-10, 90), cy = pick(-10, 60);
            const W16Rect cover{int16_t(cx), int16_t(cy), int16_t(cx + pick(1, 40)),
                                int16_t(cy + pick(1, 30))};
            add_window(cover);  // a window above
            made.push_back(cover);
            s.clip.subtract(cover.left, cover.top, cover.right, cover.bottom);
        }
        // Cut to the screen after the covers were taken out, so that pixels of the region can
        // serve as indexes into the surface without leaving it.
        s.clip.intersect(0, 0, 96, 64);
        // Windows added later, for a second surface, lie above this one. The mark tells the blit
        // test where those begin.
        s.made_end = made.size();
        s.dc = w16_GetDC(hwnd);
        s.ox = x;
        s.oy = y;
    }
    void bitmap_surface(Surface &s, bool mono) {
        s.w = pick(1, 40);
        s.h = pick(1, 40);
        s.mono = mono;
        s.bitmap = w16_CreateBitmap(int16_t(s.w), int16_t(s.h), 1, mono ? 1 : 8, 0);
        s.pixels = w16_obj(s.bitmap)->bitmap.pixels;
        // The range of values has to fit the kind of bitmap: 0 or 1 for monochrome, the full byte
        // otherwise.
        for (int i = 0; i < s.w * s.h; ++i)
            s.pixels[i] = static_cast<uint8_t>(mono ? rng() & 1 : rng());
        s.dc = w16_CreateCompatibleDC(0);
        w16_SelectObject(s.dc, s.bitmap);
        // The whole bitmap is drawable. Its origin stays at (0, 0), so DC and target coordinates
        // are the same.
        s.clip.set(0, 0, s.w, s.h);
    }
    void random_surface(Surface &s) {
        switch (pick(0, 3)) {
            case 0:
                screen_surface(s, false);
                break;
            case 1:
                screen_surface(s, true);
                break;
            case 2:
                bitmap_surface(s, false);
                break;
            default:
                bitmap_surface(s, true);
                break;
        }
        // Colours other than the defaults, so that mixing up text and background, or the two DCs
        // of a copy, shows in the pixels.
        w16_SetTextColor(s.dc, random_static_colour());
        w16_SetBkColor(s.dc, random_static_colour());
    }
    uint32_t random_static_colour() {
        const int i = pick(0, 19);
        return rgb_value(kStaticRgb[i][0], kStaticRgb[i][1], kStaticRgb[i][2]);
    }
    // A solid, null, monochrome or colour pattern brush.
    uint16_t random_brush() {
        // Half of the picks fall to the last branch, so patterns are as frequent as solid and null
        // brushes together.
        switch (pick(0, 3)) {
            case 0:
                return w16_CreateSolidBrush(random_static_colour());
            case 1:
                return w16_stock(kNullBrush);
            default: {
                const bool mono = pick(0, 1) == 1;
                // Sizes below, at and above 8 are drawn, because a brush keeps an 8 by 8 pattern
                // whatever the size of its bitmap.
                const int w = pick(1, 9), h = pick(1, 9);
                const uint16_t bm = w16_CreateBitmap(int16_t(w), int16_t(h), 1, mono ? 1 : 8, 0);
                uint8_t *p = w16_obj(bm)->bitmap.pixels;
                for (int i = 0; i < w * h; ++i)
                    p[i] = static_cast<uint8_t>(mono ? rng() & 1 : rng());
                return w16_CreatePatternBrush(bm);
            }
        }
    }
    // The value a brush puts at target pixel (x, y) of the surface; -1 none.
    int brush_value(const Surface &s, uint16_t hbrush, int x, int y) {
        const GdiObject *b = w16_obj(hbrush);
        const DcRecord *dc = w16_dc(s.dc);
        // The same colour ends up as light or dark on a monochrome surface and as a palette slot
        // on the others.
        auto match = [&](uint32_t c) {
            return s.mono ? w16_color_mono(dc, c) : w16_color_phys(dc, c);
        };
        // A null brush paints nothing, which no pixel value could express, hence the -1 and the
        // int return type.
        if (b->brush.style == kBsNull) return -1;
        if (b->brush.style == kBsSolid) return match(b->brush.colour);
        // The 8 by 8 pattern is anchored at the DC's origin: in a window at ox = 2, target column
        // 13 is client column 11 and takes pattern column 11 & 7 = 3.
        const uint8_t cell = b->brush.pattern[((y - s.oy) & 7) * 8 + ((x - s.ox) & 7)];
        if (b->brush.pattern_mono) return match(cell == 0 ? dc->text_colour : dc->bk_colour);
        return s.mono ? w16_phys_mono(cell) : cell;
    }
    // Every width of copy and fill, through the row moves in use.
    void rows_of_every_width();
    // Compares a surface with the expectation, pixel by pixel.
    void expect_pixels(const Surface &s, const std::vector<uint8_t> &want,
                       const std::string &what) {
        // Just the first three wrong pixels are reported, since one misplaced shape could
        // otherwise print thousands of lines.
        int bad = 0;
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                const uint8_t got = s.pixels[y * s.w + x];
                if (got != want[y * s.w + x] && ++bad <= 3) {
                    ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << int(got)
                                  << ", want " << int(want[y * s.w + x]);
                }
            }
    }
};

// The line rule as stated: n = max(dx, dy) squares starting at the first
// point, err starting at n / 2, the major axis stepping every time.
std::vector<std::pair<int, int>> rule_points(int x0, int y0, int x1, int y1) {
    // Traced for (0, 0) to (4, 2): n = 4 and err starts at 2. The first step leaves err at 0 and y
    // unchanged; the second takes it to -2, so 4 is added back and y goes up. The points are (0,
    // 0), (1, 0), (2, 1) and (3, 1).
    std::vector<std::pair<int, int>> out;
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int n = std::max(dx, dy);
    int err = n / 2;
    // For equal coordinates the sign comes out as -1, which does no harm: the difference is 0, err
    // does not fall below zero and that axis never steps.
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int x = x0, y = y0;
    for (int i = 0; i < n; ++i) {
        out.emplace_back(x, y);
        // On a tie x counts as the major axis, and the error then drops below zero at each step,
        // so that both axes move together.
        if (dx < dy) {
            y += sy;
            err -= dx;
            if (err < 0) {
                err += dy;
                x += sx;
            }
        } else {
            x += sx;
            err -= dy;
            if (err < 0) {
                err += dx;
                y += sy;
            }
        }
    }
    return out;
}

// Whether the centre of pixel (x, y) lies inside the polygon: the edges
// crossed by the horizontal through the centre (each edge covering the
// centre lines from its upper end, not its lower) whose crossing lies at or
// left of the centre, counted by parity or summed by direction.
bool centre_inside(const Points &pts, int x, int y, bool winding) {
    // Doubling keeps the test in integers. Corners become even and pixel centres odd, so a centre
    // line never runs through a corner: for row 10 it is 21, between 20 and 22.
    const int64_t cx2 = 2 * int64_t{x} + 1, cy2 = 2 * int64_t{y} + 1;  // doubled coordinates
    int crossings = 0, sum = 0;
    for (size_t j = 0; j < pts.size(); ++j) {
        const auto [xa, ya] = pts[j];
        const auto [xb, yb] = pts[(j + 1) % pts.size()];
        const int64_t a = 2 * int64_t{ya}, b = 2 * int64_t{yb};
        // Keeps the edges that cross the centre line. A horizontal edge has a == b and fails both
        // halves, so b - a is not 0 further down.
        if (!((a <= cy2 && cy2 < b) || (b <= cy2 && cy2 < a))) continue;
        // Crossing (doubled) = 2 xa + (cy2 - a) (2 xb - 2 xa) / (b - a) <= cx2.
        const int64_t lhs = 2 * int64_t{xa} * (b - a) + (cy2 - a) * 2 * (xb - xa);
        // Both sides were multiplied by b - a instead of dividing. For an upward edge that factor
        // is negative, which turns the comparison round.
        const bool left = b > a ? lhs <= cx2 * (b - a) : lhs >= cx2 * (b - a);
        if (!left) continue;
        ++crossings;
        sum += b > a ? 1 : -1;
    }
    // A downward edge counts 1 and an upward one -1. Two loops in the same direction give a sum of
    // 2 or -2 but an even count, and that is where the two modes differ.
    return winding ? sum != 0 : (crossings & 1) != 0;
}

TEST_F(DrawRefTest, FillsAndFramesCoverTheRectangleWithinTheClip) {
    for (int iter = 0; iter < 150; ++iter) {
        scramble_screen();
        Surface s;
        random_surface(s);
        const uint16_t brush = random_brush();
        const int x = pick(-20, 60), y = pick(-20, 50);
        // The size can come out as zero or negative, so empty and reversed rectangles are tried as
        // well.
        const W16Rect r{int16_t(x), int16_t(y), int16_t(x + pick(-3, 50)),
                        int16_t(y + pick(-3, 40))};
        const bool frame = pick(0, 2) == 0;
        std::vector<uint8_t> want = s.snapshot();
        // Starts inside out, with limits far beyond any surface here, so the first painted pixel
        // sets all four sides and an untouched box can be recognised.
        int box_x0 = 1 << 20, box_y0 = 1 << 20, box_x1 = -(1 << 20), box_y1 = -(1 << 20);
        for (int ty = 0; ty < s.h; ++ty)
            for (int tx = 0; tx < s.w; ++tx) {
                const int dx = tx - s.ox, dy = ty - s.oy;  // DC coordinates
                const bool in = dx >= r.left && dx < r.right && dy >= r.top && dy < r.bottom;
                // In a rectangle one or two pixels thick each pixel is an edge, so frame and fill
                // agree there.
                const bool edge =
                    dx == r.left || dx == r.right - 1 || dy == r.top || dy == r.bottom - 1;
                if (!in || (frame && !edge) || !s.clip.has(tx, ty)) continue;
                const int v = brush_value(s, brush, tx, ty);
                // A null brush leaves pixels and box alone, so the expected bounds are empty
                // although the rectangle may be visible.
                if (v < 0) continue;
                want[ty * s.w + tx] = static_cast<uint8_t>(v);
                // The box grows for each pixel painted, even if the new value equals the old one.
                box_x0 = std::min(box_x0, tx);
                box_y0 = std::min(box_y0, ty);
                box_x1 = std::max(box_x1, tx + 1);
                box_y1 = std::max(box_y1, ty + 1);
            }
        // Drops the records of earlier iterations, so that exactly one is left after the call.
        draws.clear();
        const uint32_t at = put_rect(r);
        ASSERT_EQ(frame ? w16_FrameRect(s.dc, at, brush) : w16_FillRect(s.dc, at, brush), 1);
        expect_pixels(s, want, "iteration " + std::to_string(iter));
        ASSERT_EQ(draws.size(), 1u);
        // If nothing was painted, the expected bounds are the default rectangle and not the
        // starting values of the box.
        const W16Rect bounds = box_x1 > box_x0 ? W16Rect{int16_t(box_x0), int16_t(box_y0),
                                                         int16_t(box_x1), int16_t(box_y1)}
                                               : W16Rect{};
        EXPECT_EQ(draws[0].op.bounds, bounds) << "iteration " << iter;
        // Stops at the first iteration that fails; its number is in the message and later ones
        // would bury it.
        if (HasFailure()) return;
    }
}

TEST_F(DrawRefTest, LinesFollowTheRuleWithinTheClip) {
    for (int iter = 0; iter < 200; ++iter) {
        scramble_screen();
        Surface s;
        random_surface(s);
        const uint32_t colour = random_static_colour();
        // Widths of 0 and -1 are among the picks and have to draw like 1.
        const int width = pick(-1, 4);
        // The expectation below makes no use of the pen style, so each style picked here has to
        // draw an unbroken line.
        const uint16_t pen = w16_CreatePen(int16_t(pick(0, 4)), int16_t(width), colour);
        w16_SelectObject(s.dc, pen);
        const int x0 = pick(-10, 70), y0 = pick(-10, 50), x1 = pick(-10, 70), y1 = pick(-10, 50);
        std::vector<uint8_t> want = s.snapshot();
        const uint8_t v =
            s.mono ? w16_color_mono(w16_dc(s.dc), colour) : w16_color_phys(w16_dc(s.dc), colour);
        const int side = std::max(width, 1);
        // Squares of neighbouring points overlap, which does no harm because they write the same
        // value.
        for (auto [px, py] : rule_points(x0, y0, x1, y1))
            for (int dy = 0; dy < side; ++dy)
                for (int dx = 0; dx < side; ++dx) {
                    const int tx = px + dx + s.ox, ty = py + dy + s.oy;
                    // Points can lie off the surface on either side, so the limits are tested
                    // before the pixel is used as an index.
                    if (tx < 0 || tx >= s.w || ty < 0 || ty >= s.h || !s.clip.has(tx, ty)) continue;
                    want[ty * s.w + tx] = v;
                }
        w16_MoveTo(s.dc, int16_t(x0), int16_t(y0));
        ASSERT_EQ(w16_LineTo(s.dc, int16_t(x1), int16_t(y1)), 1);
        expect_pixels(s, want, "iteration " + std::to_string(iter));
        if (HasFailure()) return;
    }
}

TEST_F(DrawRefTest, PolygonsFillThePixelsWhoseCentresAreInside) {
    for (int iter = 0; iter < 300; ++iter) {
        scramble_screen();
        Surface s;
        random_surface(s);
        const bool winding = pick(0, 1) == 1;
        w16_SetPolyFillMode(s.dc, winding ? kWinding : kAlternate);
        Points pts;
        // Two points are the fewest tried. Such a polygon has no inside, and just its outline, if
        // there is one, can be seen.
        const int n = pick(2, 10);
        for (int i = 0; i < n; ++i) pts.emplace_back(int16_t(pick(-5, 45)), int16_t(pick(-5, 40)));
        const uint32_t colour = random_static_colour();
        w16_SelectObject(s.dc, w16_CreateSolidBrush(colour));
        const bool outline = pick(0, 3) == 0;
        const uint32_t pen_colour = random_static_colour();
        w16_SelectObject(s.dc, outline ? w16_CreatePen(0, 1, pen_colour) : w16_stock(kNullPen));
        std::vector<uint8_t> want = s.snapshot();
        const DcRecord *dc = w16_dc(s.dc);
        const uint8_t fill = s.mono ? w16_color_mono(dc, colour) : w16_color_phys(dc, colour);
        // The interior is painted first and the outline over it, so where the two meet the pen's
        // colour wins.
        for (int ty = 0; ty < s.h; ++ty)
            for (int tx = 0; tx < s.w; ++tx)
                if (s.clip.has(tx, ty) && centre_inside(pts, tx - s.ox, ty - s.oy, winding))
                    want[ty * s.w + tx] = fill;
        if (outline) {
            const uint8_t v =
                s.mono ? w16_color_mono(dc, pen_colour) : w16_color_phys(dc, pen_colour);
            // The last point is joined to the first by the modulo. An edge leaves out its end
            // pixel, but the next edge begins there, so the outline closes without a gap.
            for (size_t j = 0; j < pts.size(); ++j) {
                const auto [xa, ya] = pts[j];
                const auto [xb, yb] = pts[(j + 1) % pts.size()];
                for (auto [px, py] : rule_points(xa, ya, xb, yb)) {
                    const int tx = px + s.ox, ty = py + s.oy;
                    if (tx >= 0 && tx < s.w && ty >= 0 && ty < s.h && s.clip.has(tx, ty))
                        want[ty * s.w + tx] = v;
                }
            }
        }
        ASSERT_EQ(w16_Polygon(s.dc, put_points(pts), int16_t(n)), 1);
        expect_pixels(s, want,
                      "iteration " + std::to_string(iter) + (winding ? " winding" : " alternate"));
        if (HasFailure()) return;
    }
}

TEST_F(DrawRefTest, RowsOfEveryWidthAreCopiedAndFilledExactly) {
    // Rows are moved in pieces chosen by their width: every width up to 70,
    // at odd places, between two 8-bit bitmaps; with the processor's wide
    // moves where it has them, then with the portable ones.
    const bool wide = g_draw_rows_avx2;
    // On a processor without the wide moves both rounds use the portable ones.
    for (const bool use_wide : {wide, false}) {
        g_draw_rows_avx2 = use_wide;
        rows_of_every_width();
    }
    // This is reached even after a fatal failure in the helper, because an ASSERT there returns
    // from the helper alone.
    g_draw_rows_avx2 = wide;
}

void DrawRefTest::rows_of_every_width() {
    Surface src, dst;
    // Both bitmaps are 80 pixels wide, so the widest copy, from column 5 to 3, and the widest
    // fill, from column 7, stay inside the row.
    for (Surface *s : {&src, &dst}) {
        s->w = 80;
        s->h = 3;
        s->bitmap = w16_CreateBitmap(80, 3, 1, 8, 0);
        s->pixels = w16_obj(s->bitmap)->bitmap.pixels;
        s->dc = w16_CreateCompatibleDC(0);
        w16_SelectObject(s->dc, s->bitmap);
    }
    // The copies read rows 0 and 1 of the source, which hold 1 to 160 without repetition, so a
    // shifted pixel shows and none equals the filler 0xEE, which is 238.
    for (int i = 0; i < 240; ++i) src.pixels[i] = static_cast<uint8_t>(1 + i);
    const std::string moves = g_draw_rows_avx2 ? " (wide moves)" : "";
    for (int n = 1; n <= 70; ++n) {
        std::memset(dst.pixels, 0xEE, 240);
        ASSERT_EQ(w16_BitBlt(dst.dc, 3, 1, int16_t(n), 2, src.dc, 5, 0, kSrcCopy), 1);
        std::vector<uint8_t> want(240, 0xEE);
        // Target column 3 takes source column 5, hence x + 2, and target row 1 takes source row 0.
        // The rest of the bitmap must keep the filler, which catches a move that writes too far on
        // either side.
        for (int y = 1; y < 3; ++y)
            for (int x = 3; x < 3 + n && x < 80; ++x)
                want[y * 80 + x] = src.pixels[(y - 1) * 80 + x + 2];
        expect_pixels(dst, want, "copy of width " + std::to_string(n) + moves);
        std::memset(dst.pixels, 0xEE, 240);
        ASSERT_EQ(w16_FillRect(dst.dc, put_rect(W16Rect{7, 0, int16_t(7 + n), 3}),
                               w16_stock(kBlackBrush)),
                  1);
        std::fill(want.begin(), want.end(), 0xEE);
        // Black is slot 0. The fill begins at column 7, so that its start too is at an odd place.
        for (int y = 0; y < 3; ++y)
            for (int x = 7; x < 7 + n && x < 80; ++x) want[y * 80 + x] = 0;
        expect_pixels(dst, want, "fill of width " + std::to_string(n) + moves);
        if (HasFailure()) return;
    }
}

// A tile's blit from a colour bitmap into a window (the road taken when the
// whole tile lies in one clip rectangle, and the one for tiles the clip cuts)
// at every place on a grid across the window's edges and the windows over it,
// into two windows in turns, each place twice (the second time where the box
// falls is remembered) and then with a smaller tile, then again after a
// window more covers them, and after a comb of narrow windows cuts tiles into
// more pieces than are remembered: the pixels, the OBS_DRAW bounds and the
// damage against the window's visible region.
TEST_F(DrawRefTest, TileBlitsMatchTheVisibleRegionEverywhere) {
    scramble_screen();
    const W16Rect map{10, 6, 80, 58}, panel{52, 2, 90, 24};
    const uint16_t map_wnd = add_window(map);
    // Made after the map and therefore above it, which is why the panel is also taken out of the
    // map's region below.
    const uint16_t panel_wnd = add_window(panel);
    // Windows above both, overlapping each other and the map's edges.
    std::vector<W16Rect> covers{
        {30, 0, 44, 20}, {60, 30, 96, 40}, {0, 40, 20, 64}, {40, 25, 55, 45}, {45, 35, 70, 50}};
    for (const W16Rect &c : covers) add_window(c);
    const uint16_t map_dc = w16_GetDC(map_wnd), panel_dc = w16_GetDC(panel_wnd);
    constexpr int kTile = 12;
    const uint16_t bm = w16_CreateBitmap(kTile, kTile, 1, 8, 0);
    uint8_t *tile = w16_obj(bm)->bitmap.pixels;
    // The values 1 to 144 are all different, so a pixel taken from the wrong place in the tile
    // cannot pass for the right one.
    for (int i = 0; i < kTile * kTile; ++i) tile[i] = static_cast<uint8_t>(1 + i);
    const uint16_t mem = w16_CreateCompatibleDC(0);
    w16_SelectObject(mem, bm);
    // The source inside the bitmap, and cut by its edges.
    const std::pair<int, int> sources[] = {{0, 0}, {-3, 2}, {4, -5}};
    for (int phase = 0; phase < 3; ++phase) {
        if (phase == 1) {
            covers.push_back(W16Rect{14, 12, 34, 30});
            add_window(covers.back());
        }
        if (phase == 2) {
            // Twelve windows, one pixel wide and one pixel apart at x = 56 to 78, cut the bottom
            // of the map into narrow strips.
            for (int16_t x = 56; x < 80; x += 2) {
                covers.push_back(W16Rect{x, 50, int16_t(x + 1), 64});
                add_window(covers.back());
            }
        }
        // Built anew in each phase, because the list of covers has grown since the last one.
        PixRegion map_clip, panel_clip;
        map_clip.set(map.left, map.top, map.right, map.bottom);
        panel_clip.set(panel.left, panel.top, panel.right, panel.bottom);
        for (const W16Rect &c : covers) {
            map_clip.subtract(c.left, c.top, c.right, c.bottom);
            panel_clip.subtract(c.left, c.top, c.right, c.bottom);
        }
        map_clip.subtract(panel.left, panel.top, panel.right, panel.bottom);
        map_clip.intersect(0, 0, 96, 64);
        panel_clip.intersect(0, 0, 96, 64);
        // The tile measures 12, 12, 9 in the three passes of phase 0 and 9, 9, 12 in the other
        // phases. Phase 1 therefore opens with the size that phase 0 closed with, at the same
        // places but under a changed region.
        for (int pass = 0; pass < 3; ++pass) {
            // Fresh pixels, so that a piece left out the second time shows; once,
            // smaller boxes at the same places.
            for (int i = 0; i < 96 * 64; ++i) w16_screen()[i] = static_cast<uint8_t>(rng());
            // (The smaller ones last in the first phase, first in the others: a
            // box remembered from an earlier region must not be taken.)
            const int16_t size = (pass == 2) == (phase == 0) ? kTile - 3 : kTile;
            int place = 0;
            // Steps of 5 are smaller than the tile, so neighbouring tiles overlap and their edges
            // fall on many different offsets from the windows' edges.
            for (int ty = -14; ty <= 60; ty += 5)
                for (int tx = -14; tx <= 80; tx += 5) {
                    // Two places go to the map and the third to the panel. Counting starts anew in
                    // each pass, so a place meets the same window and source every time.
                    const bool in_map = ++place % 3 != 0;
                    const uint16_t dc = in_map ? map_dc : panel_dc;
                    const W16Rect &client = in_map ? map : panel;
                    const PixRegion &clip = in_map ? map_clip : panel_clip;
                    const auto [sx, sy] = sources[(place / 3) % 3];
                    // Taken anew for each tile, since the tiles drawn before stay on the screen.
                    std::vector<uint8_t> want = screen_copy();
                    // A right edge that is still -1 after the loops means that no pixel of the box
                    // is visible.
                    int left = 96, top = 64, right = -1, bottom = -1;
                    for (int j = 0; j < size; ++j)
                        for (int i = 0; i < size; ++i) {
                            const int x = client.left + tx + i, y = client.top + ty + j;
                            if (!clip.has(x, y)) continue;
                            // The box takes in visible pixels even where the tile has nothing to
                            // give, because bounds and damage cover the whole clipped rectangle.
                            left = std::min(left, x);
                            top = std::min(top, y);
                            right = std::max(right, x + 1);
                            bottom = std::max(bottom, y + 1);
                            // With the source at (-3, 2), box pixel (5, 1) takes tile column 2 of
                            // row 3, value 1 + 3 * 12 + 2 = 39. Box columns 0 to 2 have no source
                            // and keep the screen's pixels.
                            const int u = sx + i, v = sy + j;
                            if (u >= 0 && u < kTile && v >= 0 && v < kTile)
                                want[y * 96 + x] = tile[v * kTile + u];
                        }
                    const W16Rect bounds = right < 0 ? W16Rect{}
                                                     : W16Rect{int16_t(left), int16_t(top),
                                                               int16_t(right), int16_t(bottom)};
                    events.clear();
                    draws.clear();
                    ASSERT_EQ(w16_BitBlt(dc, int16_t(tx), int16_t(ty), size, size, mem, int16_t(sx),
                                         int16_t(sy), kSrcCopy),
                              1);
                    const std::string what = "phase " + std::to_string(phase) + " pass " +
                                             std::to_string(pass) + ", tile at " +
                                             std::to_string(tx) + "," + std::to_string(ty) +
                                             (in_map ? " in the map" : " in the panel");
                    EXPECT_EQ(screen_copy(), want) << what;
                    ASSERT_EQ(draws.size(), 1u) << what;
                    EXPECT_EQ(draws[0].op.bounds, bounds) << what;
                    EXPECT_EQ(draws[0].window, in_map ? map_wnd : panel_wnd) << what;
                    const std::vector<ObsEvent> damage = events_of(OBS_DAMAGE);
                    // A tile that is wholly hidden still leaves a drawing record with empty
                    // bounds, but it must not report damage.
                    if (right < 0) {
                        EXPECT_TRUE(damage.empty()) << what;
                    } else {
                        ASSERT_EQ(damage.size(), 1u) << what;
                        EXPECT_EQ(damage[0].p.damage[0], bounds) << what;
                    }
                    if (HasFailure()) return;
                }
        }
    }
}

TEST_F(DrawRefTest, BlitsMatchAPerPixelCopyOfSnapshots) {
    const uint32_t rops[] = {kSrcCopy, kSrcAnd, kSrcInvert};
    for (int iter = 0; iter < 400; ++iter) {
        scramble_screen();
        Surface dst, other;
        random_surface(dst);
        // About a quarter of the copies stay within one surface, which brings in overlaps in
        // different directions.
        const bool same = pick(0, 3) == 0;
        if (!same) random_surface(other);
        // Windows made after a window surface lie above it.
        for (size_t k = dst.made_end; dst.made_end != 0 && k < made.size(); ++k) {
            // Needed for the target alone: the covers of the second surface may lie on the first
            // one's client area.
            dst.clip.subtract(made[k].left, made[k].top, made[k].right, made[k].bottom);
        }
        const Surface &src = same ? dst : other;
        const uint32_t rop = rops[pick(0, 2)];
        // Width and height can be zero or negative. Nothing is copied then, but the call still has
        // to return 1.
        const int x = pick(-10, 60), y = pick(-10, 50), w = pick(-2, 50), h = pick(-2, 40);
        const int sx = pick(-10, 60), sy = pick(-10, 50);
        // The source is read from this snapshot, so where the surfaces overlap the reference sees
        // the pixels from before the copy.
        const std::vector<uint8_t> src_before = src.snapshot();
        std::vector<uint8_t> want = dst.snapshot();
        const DcRecord *ddc = w16_dc(dst.dc), *sdc = w16_dc(src.dc);
        // Monochrome sources are coloured by the target's DC, whereas the background that turns
        // colour into monochrome below is that of the source's DC.
        const uint8_t text = w16_color_phys(ddc, ddc->text_colour),
                      back = w16_color_phys(ddc, ddc->bk_colour);
        const uint8_t src_back = w16_color_phys(sdc, sdc->bk_colour);
        for (int ty = 0; ty < dst.h; ++ty)
            for (int tx = 0; tx < dst.w; ++tx) {
                const int i = tx - (x + dst.ox), j = ty - (y + dst.oy);
                if (i < 0 || i >= w || j < 0 || j >= h || !dst.clip.has(tx, ty)) continue;
                const int stx = sx + i + src.ox, sty = sy + j + src.oy;
                // The source is limited by its surface and not by its clip region: where another
                // window covers it, the pixels on the screen are read as they stand. Positions
                // outside leave the target alone.
                if (stx < 0 || stx >= src.w || sty < 0 || sty >= src.h) continue;
                uint8_t v = src_before[sty * src.w + stx];
                if (!dst.mono && src.mono) v = v == 0 ? text : back;
                // One pair of these conversions at most applies; between surfaces of the same kind
                // the value goes through unchanged.
                if (dst.mono && !src.mono) v = v == src_back ? 1 : 0;
                uint8_t &d = want[ty * dst.w + tx];
                // The operation works on the converted value: a target of 0xF0 and a source of
                // 0x3C give 0x30 for SRCAND and 0xCC for SRCINVERT.
                d = rop == kSrcCopy ? v : rop == kSrcAnd ? uint8_t(d & v) : uint8_t(d ^ v);
            }
        ASSERT_EQ(w16_BitBlt(dst.dc, int16_t(x), int16_t(y), int16_t(w), int16_t(h), src.dc,
                             int16_t(sx), int16_t(sy), rop),
                  1);
        const std::string what = "iteration " + std::to_string(iter);
        expect_pixels(dst, want, what);
        // A copy must not change its source. Two screen surfaces share their pixels, so the check
        // is left out there.
        if (!same && src.pixels != dst.pixels) expect_pixels(src, src_before, what + " (source)");
        if (HasFailure()) return;
    }
}

}  // namespace
