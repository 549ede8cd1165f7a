// A unit's step shown as a slide across the map window: nine frames 4
// pixels apart, one clock tick apart, only when both squares are on screen;
// the square left behind shows the rest of its stack where that shows; the
// last frame stays in the map's off-screen picture. And which squares are
// on screen at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"
#include "platform/w16/gdi/gdi_draw.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/kernel/w16_clock.h"
#include "tests/game/tile_kit.h"
#include "tests/game/units/units_kit.h"
#include "tests/support/screen_png.h"

namespace move_animation_test_cpp {

using namespace gv;

constexpr int kNation = 1;
constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;
constexpr uint64_t kTickUs = 1'000'000 / 60;

class MoveAnimationTest : public UnitsTest {
  protected:
    void SetUp() override {
        UnitsTest::SetUp();
        walker = first_type([](int t) { return t > 0 && unit_value(t, UnitField::kDomain) == 0; });
        ship = first_type([](int t) { return unit_value(t, UnitField::kDomain) == 2; });
        // The on-screen test of a rectangle against the map window's client
        // area, watched.
        watch(FR_IsRectOnMapScreen, {2, 2, 2, 2});
        open_map_window();
        g_mapViewLeft = 70;
        g_mapViewTop = 10;
        g_mapScrollX = 0;
        g_mapScrollY = 0;
        // The slide's frames: copies from the scratch port to the window
        // (the squares' drawing copies from the map's picture).
        watch(FR_CopyPortToWindow, {4, 4, 4, 4}, [this](const uint32_t *a, int) {
            if (a[0] != g_offscreenPort.addr) return;
            shown.push_back(rect_at(a[3]));
            shown_at.push_back(w16_clock_us());
        });
    }
    static int16_t direction(int dx, int dy) {
        for (int16_t d = 1; d <= 8; ++d)
            if (g_dirDX[d] == dx && g_dirDY[d] == dy) return d;
        ADD_FAILURE() << "no direction (" << dx << ", " << dy << ")";
        return 0;
    }
    void animate(int16_t unit, int16_t d) {
        forget_calls();
        shown.clear();
        shown_at.clear();
        call_c(kSite, AnimateUnitMove, int16_t{kNation}, unit, d);
    }
    static int16_t on_screen(int x, int y) {
        return call_c(kSite, IsMapSquareOnScreen, static_cast<int16_t>(x), static_cast<int16_t>(y));
    }
    // The cell of a square in the window.
    static KitRect cell(int x, int y) {
        const int px = ((x - g_mapViewLeft + 80) % 80) * 32 - g_mapScrollX;
        const int py = (y - g_mapViewTop) * 32 - g_mapScrollY;
        return {static_cast<int16_t>(px), static_cast<int16_t>(py), static_cast<int16_t>(px + 32),
                static_cast<int16_t>(py + 32)};
    }
    std::vector<KitRect> shown;
    std::vector<uint64_t> shown_at;
    int walker = 0;
    int ship = 0;
};

// Squares on screen: the cell meets the client area; rows off the map never.
TEST_F(MoveAnimationTest, WhichSquaresAreOnScreen) {
    struct Case {
        int x, y;
        int16_t expected;
    };
    // The view starts at column 70, row 10: 20 columns and 15 rows show. The
    // game's intersection test counts a cell that only touches the client
    // area's right or bottom edge (column 10, row 25), not one that touches
    // its left or top edge.
    for (const Case c : {Case{70, 10, 1}, Case{79, 24, 1}, Case{0, 10, 1}, Case{9, 24, 1},
                         Case{10, 10, 1}, Case{11, 10, 0}, Case{69, 10, 0}, Case{75, 25, 1},
                         Case{75, 26, 0}, Case{75, 9, 0}, Case{75, 50, 0}, Case{75, -1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        forget_calls();
        EXPECT_EQ(on_screen(c.x, c.y), c.expected);
        // Rows outside the map are refused before the rectangle is tested.
        const bool off_map = c.y < 0 || c.y >= 50;
        EXPECT_EQ(calls_of({"IsRectOnMapScreen"}).empty(), off_map);
    }
    g_mapScrollX = 16;
    forget_calls();
    on_screen(72, 11);
    EXPECT_EQ(calls_of({"IsRectOnMapScreen"}),
              (std::vector<GameCall>{{"IsRectOnMapScreen", {2 * 32 - 16, 32, 32, 32}}}));
}

// The slide: nine frames, the 40 x 40 box around the unit's cell moving 4
// pixels a frame toward the target's cell, one tick apart; across the seam
// too; the ports left as the map's.
TEST_F(MoveAnimationTest, NineFramesFourPixelsApartOneTickApart) {
    struct Case {
        int x, y, dx, dy;
    };
    for (const Case c :
         {Case{74, 15, 1, 0}, Case{79, 15, 1, 0}, Case{75, 15, -1, 1}, Case{76, 16, 0, -1}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        remove_all_units();
        const int16_t u = place(kNation, walker, c.x, c.y);
        const uint64_t began = w16_clock_us();
        animate(u, direction(c.dx, c.dy));
        const uint64_t ended = w16_clock_us();
        ASSERT_EQ(shown.size(), 9u);
        const KitRect from = cell(c.x, c.y);
        for (int k = 0; k < 9; ++k) {
            const int16_t l = static_cast<int16_t>(from.left - 4 + 4 * k * c.dx);
            const int16_t t = static_cast<int16_t>(from.top - 4 + 4 * k * c.dy);
            EXPECT_EQ(shown[static_cast<size_t>(k)],
                      (KitRect{l, t, static_cast<int16_t>(l + 40), static_cast<int16_t>(t + 40)}))
                << k;
        }
        // The last frame on the target's cell, with its border.
        const KitRect to = cell((c.x + c.dx + 80) % 80, c.y + c.dy);
        EXPECT_EQ(shown[8].left, to.left - 4);
        EXPECT_EQ(shown[8].top, to.top - 4);
        // Nine ticks from the first frame's clock reading; the clock moves in
        // steps of the PC timer, so allow one step.
        EXPECT_GE(ended - began + 55'000, 9 * kTickUs);
        EXPECT_LT(ended - began, 9 * kTickUs + 2 * 55'000);
        for (size_t k = 1; k < shown_at.size(); ++k) EXPECT_GE(shown_at[k], shown_at[k - 1]);
        EXPECT_EQ(g_currentGrPort.get(), g_mapOffscreenPort.addr);
    }
}

// No slide when either square is off screen; the square left is still
// drawn when it is in the view.
TEST_F(MoveAnimationTest, NoSlideOffScreen) {
    // Leaving the window's left edge, and a unit outside the view.
    for (const auto &[x, dx] : std::vector<std::pair<int, int>>{{70, -1}, {50, 1}}) {
        SCOPED_TRACE(x);
        remove_all_units();
        const int16_t u = place(kNation, walker, x, 15);
        animate(u, direction(dx, 0));
        EXPECT_TRUE(shown.empty());
        EXPECT_EQ(calls_of({"RestoreBlockXY"}).size(), 1u);
        EXPECT_EQ(g_currentGrPort.get(), g_mapOffscreenPort.addr);
    }
    // Down from the row that only touches the window's bottom edge (it
    // counts as on screen) to the one below it.
    remove_all_units();
    const int16_t u = place(kNation, walker, 75, 25);
    animate(u, direction(0, 1));
    EXPECT_TRUE(shown.empty());
}

// The square left shows the next unit of the stack, unless a land unit is
// left on the ocean (aboard the ship that goes).
TEST_F(MoveAnimationTest, TheSquareLeftShowsTheRestOfTheStack) {
    struct Case {
        const char *what;
        bool ocean;
        bool next_is_ship;
        bool drawn;
    };
    for (const Case c : {Case{"land, a walker next", false, false, true},
                         Case{"ocean, a ship next", true, true, true},
                         Case{"ocean, a walker next", true, false, false}}) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        set_terrain(75, 15, c.ocean ? kOcean : plain_land());
        const std::vector<int16_t> stack =
            place_stack(kNation, {c.ocean ? ship : walker, c.next_is_ship ? ship : walker}, 75, 15);
        const int16_t next = g_units[kNation][stack[0]].nextInStack();
        animate(stack[0], direction(1, 0));
        const std::vector<GameCall> drawn = calls_of({"DrawUnit"});
        if (c.drawn) {
            ASSERT_FALSE(drawn.empty());
            EXPECT_EQ(drawn[0], (GameCall{"DrawUnit", {kNation, static_cast<uint32_t>(next)}}));
        } else {
            EXPECT_TRUE(drawn.empty());
        }
        EXPECT_EQ(shown.size(), 9u);
    }
}

// What the player sees after the slide: the unit on the target square (its
// last frame, with a 4-pixel border around the target's cell) and the
// square it left drawn again without it (black: no terrain pictures are
// loaded here), over a checkered map.
TEST_F(MoveAnimationTest, TheLastFrameStaysInTheMapsPicture) {
    fill_terrain(70, 10, 79, 20, plain_land());
    set_terrain(75, 16, kOcean);
    // The unit's picture: a figure of two colours on a clear ground.
    constexpr uint8_t kClear = 250;
    g_shapeTransparentColor = kClear;
    g_mapSprites[64 + 32 * kNation + walker] = new_tile(make_pixels(32, 32, [](int x, int y) {
        if (x < 8 || x >= 24 || y < 4 || y >= 28) return int{kClear};
        return y < 12 ? 12 : 9;
    }));
    const int16_t u = place(kNation, walker, 74, 15);
    // Squares of two colours behind, 32 pixels each as the map's squares, in
    // the map's picture and the window.
    constexpr uint32_t kPaletteIndex = 0x0100'0000;
    for (int y = 0; y < kWindowHeight; y += 32)
        for (int x = 0; x < kWindowWidth; x += 32) {
            const uint16_t brush =
                w16_CreateSolidBrush(kPaletteIndex | (((x + y) / 32) % 2 != 0 ? 7u : 8u));
            w16_FillRect(g_mapOffscreenPort.dc(),
                         put_rect({static_cast<int16_t>(x), static_cast<int16_t>(y),
                                   static_cast<int16_t>(x + 32), static_cast<int16_t>(y + 32)}),
                         brush);
            w16_DeleteObject(brush);
        }
    call_c(kSite, CopyPortToWindow, g_mapOffscreenPort.addr, g_mapWindowPort.addr,
           put_rect({0, 0, kWindowWidth, kWindowHeight}),
           put_rect({0, 0, kWindowWidth, kWindowHeight}));
    animate(u, direction(1, 0));
    // The window over the columns 73..76 and rows 14..16.
    const KitRect from = cell(73, 14);
    constexpr int kWidth = 4 * 32;
    constexpr int kHeight = 3 * 32;
    std::vector<uint8_t> pixels;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) pixels.push_back(screen_at(from.left + x, from.top + y));
    const IndexedPicture pic =
        indexed_picture(pixels.data(), kWidth, kHeight, kWidth, w16_system_rgb());
    dump_test_picture("unit_move_last_frame", pic);
    EXPECT_TRUE(
        matches_golden(pic, std::string(ZAN_GAME_GOLDEN_DIR) + "/unit_move_last_frame.png"));
}

}  // namespace move_animation_test_cpp
