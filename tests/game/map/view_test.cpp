// The map view: the origin's limits with and without the advance that shows
// the map's whole height, centring, line and page scrolling that shifts the
// picture and redraws only the uncovered strip, the squares in view and the
// on-screen test of a rectangle.
#include <gtest/gtest.h>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/kernel/kernel_global.h"
#include "platform/w16/user/user_wnd.h"
#include "tests/game/map/side_windows_env.h"
#include "tests/game/shell_kit.h"
#include "tests/game/tile_kit.h"

namespace view_test_cpp {

// Drives the map view's origin, scrolling and visible-range routines and checks the view globals,
// scroll thumbs, recorded calls and moved pixels they leave behind. The fixture builds a window, a
// locked-size data block and a patterned off-screen picture, and stores their handles in the
// globals those routines work from. Watched functions go into a call log, and the rectangle of
// each strip redraw is kept as well. The view position lives in globals, so a test sets the column
// or row it starts from, makes a call and compares what changed.
constexpr int16_t kSbHorz = 0, kSbVert = 1;
constexpr int kClientW = 600, kClientH = 384;  // 18 whole columns and 12 rows

// Every test starts with a client of 600 by 384, a human who is nation 1 without the whole-map
// advance, and an empty strip list. A test that needs another client size replaces the data block,
// and the picture too if it compares pixels.
class ViewTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        hwnd = add_window({0, 0, kClientW, kClientH});
        gv::g_mapWindowPort.window() = hwnd;
        gv::g_mapWindowPort.dc() = w16_GetDC(hwnd);
        data = make_window_data(kClientW, kClientH);
        gv::g_hMapWindowData = data;
        // The pattern changes by one with each pixel row and each 32-pixel column, so a picture
        // shifted by whole squares differs from an unshifted one. It repeats only after 100 steps,
        // and the steps used here are 32 rows and 9 columns.
        offscreen = new_port(
            make_pixels(kClientW, kClientH, [](int x, int y) { return (x / 32 + y) % 100 + 1; }),
            false, true);
        gv::g_mapOffscreenPort.dc() = offscreen.port.dc().get();
        // The human (nation 1) knows no advance yet.
        gv::g_humanPlayer = 1;
        watch(FR_PlayerKnowsAdvance, {2, 2});
        // The world map and the status window are there, hidden; the
        // panels' palace is drawn by later work.
        open_hidden_side_windows();
        watch(FR_DrawStatusZanPanels, {});
        watch(FR_DrawSmTiles, {4});
        if (game_is_standin("DrawMiniPalace")) add_double("DrawMiniPalace");
        // The redraws run: the window is hidden (no full redraw), and no
        // square has been seen (a rectangle's squares are erased).
        gv::g_lpScreenBuffer = call_c(kSite, NewPtr, uint32_t{64000});
        for (int c = 0; c < 128; ++c) gv::g_cities[c].status() = 0xFF;
        watch(FR_RedrawMapWindow, {4, 2});
        // The second argument is only a pointer to the rectangle, so its contents are copied out
        // when the call is recorded.
        watch(FR_RedrawMapRect, {4, 4},
              [this](const uint32_t *a, int) { strips.push_back(rect_at(a[1])); });
    }
    // Only right and bottom are written; left and top rely on the block being zero-filled. The
    // block is handed back unlocked.
    static uint16_t make_window_data(int w, int h) {
        const uint16_t handle = w16_GlobalAlloc(kMoveableZero, WindowData::kSize);
        const WindowData wd{w16_GlobalLock(handle)};
        wd.client().right() = int16_t(w);
        wd.client().bottom() = int16_t(h);
        w16_GlobalUnlock(handle);
        return handle;
    }
    void origin(int x, int y) { call_c(kSite, SetMapViewOrigin, int16_t(x), int16_t(y)); }
    // Setting a scroll position returns the previous one, so the thumb is read by setting it to 0
    // and is then put back at once.
    int thumb(int16_t bar) {
        const int16_t pos = w16_SetScrollPos(hwnd, bar, 0, 0);
        w16_SetScrollPos(hwnd, bar, pos, 0);
        return pos;
    }
    uint16_t hwnd = 0;
    uint16_t data = 0;
    // Nation 1 is the human set in SetUp; the advance is bit 8 of that nation's first word.
    TestPort offscreen;
    // The human learns the advance that shows the whole map's height.
    static void learn_whole_map() { gv::g_zanKnownAdvances[1][0] = uint16_t(1u << 8); }
    // Grows with each strip redraw, so a test that checks the whole list over several calls must
    // clear it in between.
    std::vector<KitRect> strips;
};

// The column is corrected by 80 at most once: -1 becomes 79, but -81 only gets as far as -1.
// Without the advance the row is held to -25..75, both ends included.
TEST_F(ViewTest, TheOriginWrapsColumnsOnceAndKeepsRowsInReach) {
    struct Case {
        int x, y, left, top;
    };
    for (Case c :
         {Case{-1, 0, 79, 0}, Case{80, 0, 0, 0}, Case{-81, 0, -1, 0}, Case{159, 3, 79, 3},
          Case{5, -30, 5, -25}, Case{5, 80, 5, 75}, Case{5, -25, 5, -25}, Case{5, 75, 5, 75}}) {
        origin(c.x, c.y);
        EXPECT_EQ(gv::g_mapViewLeft, c.left) << c.x << "," << c.y;
        EXPECT_EQ(gv::g_mapViewTop, c.top) << c.x << "," << c.y;
    }
}

TEST_F(ViewTest, WithTheWholeMapTheScrollRangeLimitsTheRowAndMovesTheThumb) {
    learn_whole_map();
    w16_SetScrollRange(hwnd, kSbVert, 0, 1200, 0);
    // Row 45 would put the thumb at 45 * 32 = 1440, beyond the range's end of 1200. The limit
    // splits into 37 whole rows (1184) and an offset of 16 pixels.
    origin(5, 45);
    EXPECT_EQ(gv::g_mapViewTop, 37);
    EXPECT_EQ(gv::g_mapScrollY, 16);
    EXPECT_EQ(thumb(kSbVert), 1200);
    origin(5, -3);
    EXPECT_EQ(gv::g_mapViewTop, 0);
    EXPECT_EQ(thumb(kSbVert), 16);  // the offset stays
    // The offset of 16 left by the first call still counts: 20 * 32 + 16 = 656.
    origin(5, 20);
    EXPECT_EQ(gv::g_mapViewTop, 20);
    EXPECT_EQ(thumb(kSbVert), 656);
}

TEST_F(ViewTest, ANewOriginRedrawsEverything) {
    watch(FR_SetMapViewAndRedraw, {2, 2, 2});
    // The arguments are nation, column and row. Nation 3 gives the viewer mask 1 << 3 = 8, and row
    // -4 is allowed because the human lacks the advance.
    call_c(kSite, SetMapViewAndRedraw, int16_t{3}, int16_t{31}, int16_t{-4});
    // The panels' palace, a double while it is not translated, is not
    // looked at here.
    std::vector<GameCall> seen;
    std::vector<std::string> names;
    for (const GameCall &c : calls())
        if (c.name != "DrawMiniPalace") {
            seen.push_back(c);
            names.push_back(c.name);
        }
    EXPECT_EQ(names,
              (std::vector<std::string>{"SetMapViewAndRedraw", "DrawStatusZanPanels",
                                        "PlayerKnowsAdvance", "RedrawMapWindow", "DrawSmTiles"}));
    ASSERT_EQ(seen.size(), 5u);
    // Arguments are logged as unsigned 16-bit words, so -4 shows up as 0xFFFC.
    EXPECT_EQ(seen[0].args, (std::vector<uint32_t>{3, 31, 0xFFFC}));
    EXPECT_EQ(seen[3].args, (std::vector<uint32_t>{gv::g_mapWindowPort.addr, 1}));
    EXPECT_EQ(seen[4].args, (std::vector<uint32_t>{gv::g_worldMapWindowPort.addr}));
    EXPECT_EQ(gv::g_mapViewLeft, 31);
    EXPECT_EQ(gv::g_mapViewTop, -4);
    EXPECT_EQ(gv::g_mapViewerZanMask, 8);
    // A shift of 16 or more leaves no nation.
    call_c(kSite, SetMapViewAndRedraw, int16_t{16}, int16_t{0}, int16_t{0});
    EXPECT_EQ(gv::g_mapViewerZanMask, 0);
}

// Codes 0 and 1 are a line north and south, 2 and 3 a page north and south; a page is 6 rows, half
// of the 12 in the client. The strip is as high as the distance really moved: from row 3 a page
// north stops after 3 rows and uncovers 96 pixels, not 192. It lies at the top after a move north
// and at the bottom after a move south.
TEST_F(ViewTest, VerticalStepsStopAtTheMapsEnds) {
    struct Case {
        const char *what;
        int top, code, new_top;
        KitRect strip;
    };
    const Case cases[] = {
        {"a line south at row 40 goes 3 north", 40, 1, 37, {0, 0, kClientW, 96}},
        {"a line north at row -5 goes 5 south", -5, 0, 0, {0, kClientH - 160, kClientW, kClientH}},
        {"a page south", 10, 3, 16, {0, kClientH - 192, kClientW, kClientH}},
        {"a page north", 10, 2, 4, {0, 0, kClientW, 192}},
        {"a page north at row 3 stops at row 0", 3, 2, 0, {0, 0, kClientW, 96}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gv::g_mapViewTop = int16_t(c.top);
        // Without this the strips of earlier cases would still be in the list compared below.
        strips.clear();
        call_c(kSite, ScrollMapVertical, int16_t(c.code));
        EXPECT_EQ(gv::g_mapViewTop, c.new_top);
        EXPECT_EQ(strips, (std::vector<KitRect>{c.strip}));
    }
    // Nothing to do: another code, or already at the top.
    gv::g_mapViewTop = 0;
    // An unchanged log length shows that none of the watched functions ran, neither a redraw nor
    // the advance query.
    const size_t before = calls().size();
    call_c(kSite, ScrollMapVertical, int16_t{0});
    call_c(kSite, ScrollMapVertical, int16_t{5});
    EXPECT_EQ(calls().size(), before);
}

TEST_F(ViewTest, ALineSouthShiftsThePictureUpAndRedrawsTheStrip) {
    // A client whose off-screen picture stays below 64 KiB.
    constexpr int kW = 320, kH = 192;
    // The new size and the smaller picture go together: 320 * 192 is 61440 bytes, where the
    // fixture's picture takes 230400.
    gv::g_hMapWindowData = make_window_data(kW, kH);
    const TestPort small = new_port(
        make_pixels(kW, kH, [](int x, int y) { return (x / 32 + y) % 100 + 1; }), false, true);
    gv::g_mapOffscreenPort.dc() = small.port.dc().get();
    gv::g_mapViewTop = 10;
    const Pixels before = port_bitmap(small);
    call_c(kSite, ScrollMapVertical, int16_t{1});
    EXPECT_EQ(gv::g_mapViewTop, 11);
    const Pixels after = port_bitmap(small);
    // One row south moves the picture up 32 pixels, so each line must now hold what was 32 lines
    // below it. The last 32 lines have no such source and belong to the redrawn strip.
    for (int y = 0; y < kH - 32; ++y)
        for (int x = 0; x < kW; x += 7)
            ASSERT_EQ(after.at(x, y), before.at(x, y + 32)) << x << "," << y;
    EXPECT_EQ(strips, (std::vector<KitRect>{{0, kH - 32, kW, kH}}));
}

// A line moves one column and a page half the client's width, and the column wraps at 80 in both
// directions: 0 west to 79, 79 + 9 to 8, 8 - 9 to 79. Whatever the move, the thumb returns to
// 1280, the middle of the range.
TEST_F(ViewTest, HorizontalStepsWrapAndPutTheThumbBack) {
    w16_SetScrollRange(hwnd, kSbHorz, 0, 2560, 0);
    w16_SetScrollPos(hwnd, kSbHorz, 1300, 0);
    gv::g_mapViewLeft = 0;
    call_c(kSite, ScrollMapHorizontal, int16_t{0});
    EXPECT_EQ(gv::g_mapViewLeft, 79);
    EXPECT_EQ(thumb(kSbHorz), 1280);
    EXPECT_EQ(strips, (std::vector<KitRect>{{0, 0, 32, kClientH}}));
    call_c(kSite, ScrollMapHorizontal, int16_t{3});  // 600 / 64: 9 columns east
    EXPECT_EQ(gv::g_mapViewLeft, 8);
    EXPECT_EQ(strips.back(), (KitRect{kClientW - 288, 0, kClientW, kClientH}));
    const Pixels before = port_bitmap(offscreen);
    call_c(kSite, ScrollMapHorizontal, int16_t{2});
    EXPECT_EQ(gv::g_mapViewLeft, 79);
    const Pixels after = port_bitmap(offscreen);
    // Nine columns west shift the picture right by 9 * 32 = 288 pixels; the columns left of that
    // are the uncovered strip.
    for (int x = 288; x < kClientW; ++x) ASSERT_EQ(after.at(x, 40), before.at(x - 288, 40)) << x;
}

// Half of 40 pixels is less than one square (40 / 64 = 0), so the column stays at 7. The redraw is
// still called, with an empty strip whose left and right are both 40.
TEST_F(ViewTest, APageInANarrowClientMovesNothingButStillRedrawsAndResetsTheThumb) {
    gv::g_hMapWindowData = make_window_data(40, kClientH);
    w16_SetScrollRange(hwnd, kSbHorz, 0, 2560, 0);
    w16_SetScrollPos(hwnd, kSbHorz, 100, 0);
    gv::g_mapViewLeft = 7;
    call_c(kSite, ScrollMapHorizontal, int16_t{3});
    EXPECT_EQ(gv::g_mapViewLeft, 7);
    EXPECT_EQ(thumb(kSbHorz), 1280);
    EXPECT_EQ(strips, (std::vector<KitRect>{{40, 0, 40, kClientH}}));
}

TEST_F(ViewTest, VisibleRangeCountsPartialAndScrolledSquares) {
    const GrPort p{take(GrPort::kSize)};
    gv::g_mapViewLeft = 70;
    gv::g_mapViewTop = -2;
    // Four 16-bit results, two bytes apart: left, top, right and bottom.
    const uint32_t out = take(8);
    auto range = [&]() {
        call_c(kSite, GetVisibleTileRange, p.addr, out, fp_add(out, 2), fp_add(out, 4),
               fp_add(out, 6));
        return std::vector<int16_t>{int16_t(mem_rd16(out)), int16_t(mem_rd16(fp_add(out, 2))),
                                    int16_t(mem_rd16(fp_add(out, 4))),
                                    int16_t(mem_rd16(fp_add(out, 6)))};
    };
    p.width() = 600;
    p.height() = 400;
    // Right and bottom lie one past the last square in view. 600 pixels touch 19 columns, giving
    // 70 + 19 = 89, which is not wrapped at 80; 400 pixels touch 13 rows, giving -2 + 13 = 11.
    EXPECT_EQ(range(), (std::vector<int16_t>{70, -2, 89, 11}));
    p.width() = 576;
    p.height() = 384;
    EXPECT_EQ(range(), (std::vector<int16_t>{70, -2, 88, 10}));
    // A scroll offset brings one more square partly into view even when the size is an exact
    // multiple of 32: 576 + 5 pixels reach into a 19th column and 384 + 16 into a 13th row.
    gv::g_mapScrollX = 5;
    gv::g_mapScrollY = 16;
    EXPECT_EQ(range(), (std::vector<int16_t>{70, -2, 89, 11}));
}

}  // namespace view_test_cpp
