// The world map window: its opening size and scale, the picture of the
// Earth at both scales (golden pictures), the view's frame as the map
// window's view moves and wraps, a click that centres the map window, one
// square plotted, its messages and the palette's cycling.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/kernel/kernel_global.h"
#include "platform/w16/user/user_wnd.h"
#include "tests/game/map/side_windows_kit.h"

namespace world_map_test_cpp {

using namespace gv;

class WorldMapTest : public SideWindowsTest {
  protected:
    void SetUp() override {
        SideWindowsTest::SetUp();
        // The human has seen the squares of columns 0..59 and of rows 10..39
        // of the rest; a nation 2 sees everything.
        for (int x = 0; x < 80; ++x)
            for (int y = 0; y < 50; ++y)
                g_tileVisibility[x][y] =
                    uint8_t((x < 60 || (y >= 10 && y < 40) ? 1 << kHuman : 0) | 1 << 2);
    }
    // The saved rectangle whose client area is w x h.
    std::vector<int> for_client(int left, int top, int w, int h) const {
        return {left, top, left + w + 2 * g_cxFrame, top + g_captionHeight + h + 2 * g_cyFrame};
    }
    uint16_t world() const { return g_worldMapWindowPort.window(); }
    // The colour the world map gives a square, by the game's colour table.
    uint8_t square_colour(int x, int y) const {
        if ((g_tileVisibility[x][y] & g_mapViewerZanMask) == 0) return g_egaToSystemColor[0];
        return rules().type(layer(x, y)) == 10 ? g_egaToSystemColor[1] : g_egaToSystemColor[6];
    }
    uint8_t client_at(int x, int y) const {
        const auto [sx, sy] = to_screen(world(), x, y);
        return w16_screen()[size_t(sy) * size_t(w16_screen_w) + size_t(sx)];
    }
    std::vector<int> frame() const {
        const RectRecord f = g_smMapViewFrame;
        return {f.left(), f.top(), f.right(), f.bottom()};
    }
    void city(int slot, int x, int y, int owner, int known) {
        const CityRecord c = g_cities[slot];
        c.status() = 0;
        c.x() = uint8_t(x);
        c.y() = uint8_t(y);
        c.owner() = int8_t(owner);
        c.size() = 4;
        c.knownSize() = uint8_t(known);
    }
};

TEST_F(WorldMapTest, ItOpensAtTheSavedRectangleOrTheDesktopsDefault) {
    const int cx = g_cxFrame, cy = g_cyFrame, cap = g_captionHeight;
    struct Case {
        const char *what;
        std::vector<int> saved;
        std::vector<int> window;  // left, top, right, bottom
        int scale;
    };
    const Case cases[] = {
        {"80 wide: scale 1", {10, 20, 90, 120}, {10, 20, 90, 120}, 1},
        {"wider: scale 2 even with a narrow client", {10, 20, 100, 90}, {10, 20, 100, 90}, 2},
        {"79 wide: the default", {10, 20, 89, 120}, {0, 0, 160 + 2 * cx, cap + 100 + 2 * cy}, 2},
        {"49 high: the default", {10, 20, 200, 69}, {0, 0, 160 + 2 * cx, cap + 100 + 2 * cy}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        open_windows(c.saved, {});
        EXPECT_EQ(g_smMapScale, c.scale);
        // The block keeps the rectangle the window was given (the window
        // manager may hold the window itself to its smallest size).
        const Block b = block_of(g_hWorldMapWindowData);
        EXPECT_EQ(b.kind, 2);
        EXPECT_EQ(b.window, c.window);
        EXPECT_EQ(b.x, c.window[0]);
        EXPECT_EQ(b.y, c.window[1]);
        EXPECT_EQ(b.client, client_rect(world()));
        EXPECT_EQ(b.limits, (std::vector<int>{cx + 80, cap + cy + 50, cx + 161, cap + cy + 101}));
        EXPECT_EQ(b.port, g_worldMapWindowPort.addr);
        EXPECT_EQ(b.visible, 1);
        EXPECT_EQ(g_worldMapWindowPort.palette(), g_hGodPalette);
        const RectRecord r = g_worldMapWindowPort.rect();
        EXPECT_EQ((std::vector<int>{r.left(), r.top(), r.right(), r.bottom()}), b.client);
        // The spare port is the size of the tracking limits.
        EXPECT_EQ(g_smMapOffscreenPort.width(), 81);
        EXPECT_EQ(g_smMapOffscreenPort.height(), 51);
    }
}

TEST_F(WorldMapTest, TheEarthAtBothScales) {
    city(0, 20, 20, kHuman, 0);  // the human's own: shown
    city(1, 40, 30, 3, 2);       // a foreign city seen: shown in its owner's colour
    city(2, 70, 5, 3, 0);        // never seen: not shown
    g_mapViewLeft = 30;
    g_mapViewTop = 15;
    open_windows(for_client(300, 0, 160, 100), {});
    ASSERT_EQ(client_rect(world())[2], 160);
    call_c(kSite, DrawSmTiles, g_worldMapWindowPort.addr);
    IndexedPicture p = client_picture(world());
    dump_test_picture("world_map_scale2", p);
    EXPECT_TRUE(matches_golden(p, std::string(ZAN_MAP_GOLDEN_DIR) + "/world_map_scale2.png"));
    // The frame of the 12 x 10 view, centred: the world moves under it.
    EXPECT_EQ(frame(), (std::vector<int>{68, 40, 92, 60}));
    EXPECT_EQ(client_at(68, 40), g_egaToSystemColor[15]);
    EXPECT_EQ(client_at(93, 61), g_egaToSystemColor[15]);
    // The human's city at (20, 20), two by two in his light colour; the
    // unseen city is not drawn.
    const int cx0 = 68 + 2 * (20 - 30), cy0 = 40 + 2 * (20 - 15);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(client_at(cx0 + k % 2, cy0 + k / 2), g_zanLightColor[kHuman]);
    EXPECT_EQ(client_at(68 + 2 * (70 - 30), 40 + 2 * (5 - 15)), square_colour(70, 5));
    const Block b = block_of(g_hWorldMapWindowData);
    EXPECT_EQ(b.word46, 30);
    EXPECT_EQ(b.word48, 15);

    // Made 80 x 50 by the user: scale 1, its title, drawn again.
    w16_MoveWindow(world(), 300, 0, 80 + 2 * g_cxFrame, g_captionHeight + 50 + 2 * g_cyFrame, 1);
    ASSERT_EQ(client_rect(world())[2], 80);
    EXPECT_EQ(g_smMapScale, 1);
    const uint32_t title = w16_GlobalLock(w16_GlobalAlloc(0x42, 32));
    w16_GetWindowText(world(), title, 32);
    EXPECT_EQ(read_text(title), text_at(0x492D));
    p = client_picture(world());
    dump_test_picture("world_map_scale1", p);
    EXPECT_TRUE(matches_golden(p, std::string(ZAN_MAP_GOLDEN_DIR) + "/world_map_scale1.png"));
    EXPECT_EQ(frame(), (std::vector<int>{34, 20, 46, 30}));
    EXPECT_EQ(client_at(34 + 20 - 30, 20 + 20 - 15), g_zanLightColor[kHuman]);
}

// A city off the map (a damaged saved game) has no place in the picture:
// it is left out instead of being written past the picture's block.
TEST_F(WorldMapTest, ACityOffTheMapIsLeftOut) {
    g_mapViewLeft = 30;
    g_mapViewTop = 15;
    open_windows(for_client(300, 0, 160, 100), {});
    call_c(kSite, DrawSmTiles, g_worldMapWindowPort.addr);
    const IndexedPicture before = client_picture(world());
    city(5, 200, 49, kHuman, 0);
    city(6, 10, 120, kHuman, 0);
    call_c(kSite, DrawSmTiles, g_worldMapWindowPort.addr);
    EXPECT_EQ(client_picture(world()).pixels, before.pixels);
}

TEST_F(WorldMapTest, TheWorldMovesUnderTheFrameAndWrapsAtTheEdges) {
    open_windows(for_client(300, 0, 160, 100), {});
    struct Case {
        int left, top;
    };
    // Only a moved view is drawn again; the squares under the frame are the
    // view's, across the seam at either edge.
    const Case cases[] = {{30, 15}, {31, 15}, {31, 16}, {0, 20}, {75, 20}, {79, 0}, {-3, 40}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << ", " << c.top);
        g_mapViewLeft = int16_t(c.left);
        g_mapViewTop = int16_t(c.top);
        watch(FR_DrawSmTiles, {4});
        size_t from = calls().size();
        call_c(kSite, RedrawSmMapIfViewMoved);
        EXPECT_EQ(names_since(from), std::vector<std::string>{"DrawSmTiles"});
        from = calls().size();
        call_c(kSite, RedrawSmMapIfViewMoved);
        EXPECT_TRUE(names_since(from).empty());
        const std::vector<int> f = frame();
        for (int i = 0; i < kViewCols; i += 3)
            for (int j = 0; j < kViewRows; j += 3) {
                const int x = ((c.left + i) % 80 + 80) % 80, y = c.top + j;
                if (y < 0 || y >= 50) continue;
                ASSERT_EQ(client_at(f[0] + 2 * i + 1, f[1] + 2 * j + 1), square_colour(x, y))
                    << x << ", " << y;
            }
    }
}

TEST_F(WorldMapTest, AClickCentresTheMapWindowOnTheSquare) {
    open_windows(for_client(300, 0, 160, 100), {});
    struct Case {
        const char *what;
        int px, py;     // the click in the client area
        int left, top;  // the view after it
    };
    // The frame is (68, 40, 92, 60) around the view at (30, 15): its centre
    // (80, 50) is the view's centre.
    const Case cases[] = {
        {"the centre: nothing moves", 80, 50, 30, 15},
        {"one pixel left of it: no whole square", 79, 50, 30, 15},
        {"two pixels right and down", 82, 52, 31, 16},
        {"the frame's corner", 68, 40, 24, 10},
        {"far west: wraps", 4, 50, 72, 15},
        {"far south", 80, 99, 30, 39},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_mapViewLeft = 30;
        g_mapViewTop = 15;
        call_c(kSite, DrawSmTiles, g_worldMapWindowPort.addr);
        call_c(kSite, CenterMapOnSmMapClick, g_worldMapWindowPort.addr, int16_t(c.px),
               int16_t(c.py));
        EXPECT_EQ(g_mapViewLeft, c.left);
        EXPECT_EQ(g_mapViewTop, c.top);
        // The world map follows the new view.
        EXPECT_EQ(block_of(g_hWorldMapWindowData).word46, c.left);
    }
    // Hidden, a click does nothing.
    call_c(kSite, ToggleSmMapWindow);
    call_c(kSite, CenterMapOnSmMapClick, g_worldMapWindowPort.addr, int16_t{4}, int16_t{4});
    EXPECT_EQ(g_mapViewLeft, 30);
}

TEST_F(WorldMapTest, AKnownWholeHeightFixesThePictureAndMovesTheFrame) {
    open_windows(for_client(300, 0, 160, 100), {});
    g_mapViewLeft = 30;
    for (int top : {-5, 0, 15, 40, 45}) {
        SCOPED_TRACE(top);
        g_mapViewTop = int16_t(top);
        g_zanKnownAdvances[kHuman][0] = 0;
        call_c(kSite, DrawSmTiles, g_worldMapWindowPort.addr);
        EXPECT_EQ(frame()[1], 40);  // centred
        g_zanKnownAdvances[kHuman][0] = uint16_t(1u << 8);
        call_c(kSite, DrawSmTiles, g_worldMapWindowPort.addr);
        const int want = std::min(std::max(2 * top, 0), 2 * (50 - kViewRows));
        EXPECT_EQ(frame()[1], want);
        EXPECT_EQ(frame()[3], want + 2 * kViewRows);
        // With the view's top in reach, the picture's row 0 is the
        // world's row 0.
        if (top >= 0 && top <= 50 - kViewRows) {
            EXPECT_EQ(client_at(frame()[0] + 3, 1), square_colour(31, 0));
        }
    }
}

TEST_F(WorldMapTest, APlottedSquareLandsWhereTheLastDrawingPutIt) {
    open_windows(for_client(300, 0, 160, 100), {});
    g_mapViewLeft = 30;
    g_mapViewTop = 15;
    call_c(kSite, DrawSmTiles, g_worldMapWindowPort.addr);
    struct Case {
        int x, y;    // the square
        int px, py;  // its top left pixel
    };
    const Case cases[] = {
        {31, 16, 70, 42},     {30, 15, 68, 40},
        {75, 20, 158, 50},    {76, 20, 0, 50},  // past the right edge: moved left
        {1, 20, 68 - 58, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        call_c(kSite, PlotSmMapSquare, int16_t(c.x), int16_t(c.y), int16_t{0xFB});
        for (int k = 0; k < 4; ++k) EXPECT_EQ(client_at(c.px + k % 2, c.py + k / 2), 0xFB);
    }
    // Hidden, the square is still painted (on the hidden window's DC).
    call_c(kSite, ToggleSmMapWindow);
    EXPECT_EQ(block_of(g_hWorldMapWindowData).visible, 0);
    call_c(kSite, PlotSmMapSquare, int16_t{30}, int16_t{16}, int16_t{0xF9});
}

// The visible flag gates every drawing of the world map but the plotted
// square: hidden, neither a paint, a size change, a redraw nor a moved view
// draws it.
TEST_F(WorldMapTest, HiddenNothingDrawsTheWorldMap) {
    open_windows(for_client(300, 0, 160, 100), {});
    g_mapViewLeft = 30;
    g_mapViewTop = 15;
    call_c(kSite, DrawSmTiles, g_worldMapWindowPort.addr);
    call_c(kSite, ToggleSmMapWindow);
    ASSERT_EQ(block_of(g_hWorldMapWindowData).visible, 0);
    watch(FR_DrawSmTiles, {4});
    const size_t from = calls().size();
    g_mapViewLeft = 40;
    call_c(kSite, RedrawSmMapIfViewMoved);
    call_c(kSite, RedrawSmMap, g_worldMapWindowPort.addr);
    call_c(kSite, OnSmMapSize, uint32_t{0});
    call_pascal(kSite, WdwSmMapProc, world(), uint16_t{win16::WM_PAINT}, uint16_t{0}, 0u);
    EXPECT_TRUE(names_since(from).empty());
    // The last drawing's origin stays, so the view still counts as moved.
    EXPECT_EQ(block_of(g_hWorldMapWindowData).word46, 30);
    // Shown again, the moved view is drawn.
    call_c(kSite, ToggleSmMapWindow);
    call_c(kSite, RedrawSmMapIfViewMoved);
    EXPECT_EQ(block_of(g_hWorldMapWindowData).word46, 40);
}

TEST_F(WorldMapTest, TheWindowProcedureKeepsTheMouseTheSizesAndThePosition) {
    open_windows(for_client(300, 0, 160, 100), {});
    const int cx = g_cxFrame, cy = g_cyFrame, cap = g_captionHeight;
    EXPECT_EQ(min_max(WdwSmMapProc, world()),
              (std::vector<int>{2 * cx + 80, cap + 2 * cy + 50, 2 * cx + 161, cap + 2 * cy + 101}));
    // The user cannot make the window smaller or larger than those.
    auto size = [this]() {
        const std::vector<int> r = window_rect(world());
        return std::vector<int>{r[2] - r[0], r[3] - r[1]};
    };
    w16_MoveWindow(world(), 300, 0, 400, 400, 1);
    EXPECT_EQ(size(), (std::vector<int>{2 * cx + 161, cap + 2 * cy + 101}));
    w16_MoveWindow(world(), 300, 0, 10, 10, 1);
    EXPECT_EQ(size(), (std::vector<int>{2 * cx + 80, cap + 2 * cy + 50}));
    // A press: the mouse state the polling code reads.
    EXPECT_EQ(call_pascal(kSite, WdwSmMapProc, world(), uint16_t{0x201}, uint16_t{1},
                          uint32_t{0x0021'0013}),
              0u);
    EXPECT_EQ(g_mouseX, 0x13);
    EXPECT_EQ(g_mouseY, 0x21);
    EXPECT_EQ(g_mouseHwnd, world());
    EXPECT_EQ(g_mouseAnyButtonDown, 1);
    EXPECT_EQ(g_mouseButtonDown, 1);
    // A move over it: its cursor.
    watch(FR_SetGameCursor, {2});
    g_cursorSetFlag = 0;
    size_t from = calls().size();
    call_pascal(kSite, WdwSmMapProc, world(), uint16_t{0x200}, uint16_t{0}, uint32_t{0x0005'0006});
    EXPECT_EQ(calls_since(from), (std::vector<GameCall>{{"SetGameCursor", {130}}}));
    EXPECT_EQ(g_cursorSetFlag, 1);
    EXPECT_EQ(g_lastMouseLParam, 0x0005'0006u);
    // Moved: the position words and the window rectangle follow.
    w16_MoveWindow(world(), 250, 30, 80 + 2 * cx, cap + 50 + 2 * cy, 1);
    const Block b = block_of(g_hWorldMapWindowData);
    EXPECT_EQ(b.window, window_rect(world()));
    const auto [sx, sy] = to_screen(world(), 0, 0);
    EXPECT_EQ(b.x, sx);
    EXPECT_EQ(b.y, sy);
    // Closed: hidden, not destroyed, and the menus follow.
    watch(FR_UpdateGameMenus, {});
    from = calls().size();
    call_pascal(kSite, WdwSmMapProc, world(), uint16_t{0x10}, uint16_t{0}, 0u);
    EXPECT_EQ(block_of(g_hWorldMapWindowData).visible, 0);
    EXPECT_EQ(w16_wnd_visible(world()), 0);
    EXPECT_EQ(names_since(from), std::vector<std::string>{"UpdateGameMenus"});
    call_c(kSite, ToggleSmMapWindow);
    EXPECT_EQ(block_of(g_hWorldMapWindowData).visible, 1);
    EXPECT_NE(w16_wnd_visible(world()), 0);
}

// Another window's palette realised: the world map is drawn again at the
// next paint; its own realisation does not repaint it.
TEST_F(WorldMapTest, AnotherWindowsPaletteChangeRepaintsTheWorldMap) {
    open_windows(for_client(300, 0, 160, 100), {});
    const uint16_t other = g_statusWindowPort.window();
    watch(FR_DrawSmTiles, {4});
    for (const uint16_t from_window : {other, world()}) {
        SCOPED_TRACE(from_window == other ? "another window" : "its own");
        w16_UpdateWindow(world());
        const size_t from = calls().size();
        call_pascal(kSite, WdwSmMapProc, world(), uint16_t{0x311}, from_window, 0u);
        w16_UpdateWindow(world());
        EXPECT_EQ(names_since(from), from_window == other ? std::vector<std::string>{"DrawSmTiles"}
                                                          : std::vector<std::string>{});
    }
}

TEST_F(WorldMapTest, TheCycleRotatesEightPaletteEntriesAndComesBackAfterEight) {
    const uint32_t block = w16_GlobalLock(g_hGodLogPalette);
    auto entries = [block]() {
        std::vector<uint32_t> e;
        for (int i = 0; i < 236; ++i) e.push_back(mem_rd32(fp_add(block, uint16_t(4 + 4 * i))));
        return e;
    };
    const std::vector<uint32_t> before = entries();
    call_c(kSite, CyclePaletteColors, int16_t{0});
    std::vector<uint32_t> want = before;
    for (int i = 64; i < 71; ++i) want[size_t(i)] = before[size_t(i + 1)];
    want[71] = before[64];
    EXPECT_EQ(entries(), want);
    for (int k = 1; k < 8; ++k) call_c(kSite, CyclePaletteColors, int16_t{0});
    EXPECT_EQ(entries(), before);
    // Without a palette device nothing turns.
    g_noPaletteDevice = 1;
    call_c(kSite, CyclePaletteColors, int16_t{0});
    EXPECT_EQ(entries(), before);
}

// The view set by the map window's own change: the status panels are drawn
// and the world map follows, on the screen as a whole (a frame dump).
TEST_F(WorldMapTest, BothSideWindowsFollowANewMapView) {
    open_windows(for_client(300, 0, 160, 100),
                 {0, 0, 160 + 2 * g_cxFrame, g_captionHeight + 2 * g_cyFrame + 300});
    city(0, 20, 20, kHuman, 0);
    g_treasury[kHuman] = 50;
    g_taxRate[kHuman] = 6;
    g_scienceRate[kHuman] = 4;
    g_gameYear = -4000;
    g_populationMilestone = 1;  // the human's 10 people are no news
    call_c(kSite, RedrawStatusWindow, g_statusWindowPort.addr);
    watch(FR_DrawStatusZanPanels, {});
    watch(FR_DrawSmTiles, {4});
    const size_t from = calls().size();
    call_c(kSite, SetMapViewAndRedraw, int16_t{kHuman}, int16_t{75}, int16_t{20});
    std::vector<std::string> names;
    for (const std::string &n : names_since(from))
        if (n == "DrawStatusZanPanels" || n == "DrawSmTiles") names.push_back(n);
    EXPECT_EQ(names, (std::vector<std::string>{"DrawStatusZanPanels", "DrawSmTiles"}));
    EXPECT_EQ(block_of(g_hWorldMapWindowData).word46, 75);
    EXPECT_EQ(block_of(g_hWorldMapWindowData).word48, 20);
    // The squares under the frame are the view's, across the seam.
    const std::vector<int> f = frame();
    EXPECT_EQ(client_at(f[0] + 2 * 7 + 1, f[1] + 1), square_colour(2, 20));
    const IndexedPicture screen = indexed_picture(w16_screen(), w16_screen_w, w16_screen_h,
                                                  w16_screen_w, game_palette().data());
    dump_test_picture("side_windows_screen", screen);
    EXPECT_TRUE(
        matches_golden(screen, std::string(ZAN_MAP_GOLDEN_DIR) + "/side_windows_screen.png"));
}

}  // namespace world_map_test_cpp
