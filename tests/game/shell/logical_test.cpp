// The logical screen: points converted to the status window, the map window
// or the current dialog; fills, frames and lines at logical points; shapes
// drawn and copied to their window; shapes cut from the picture port; the
// sunken frames and panels of dialogs; centring a rectangle.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/kernel/kernel_global.h"
#include "tests/game/draw_fixture.h"

using namespace gv;

namespace {

constexpr int16_t kStatus = 1;
constexpr int16_t kMap = 2;
constexpr int16_t kDialog = 3;

struct Rect4 {
    int16_t left, top, right, bottom;
    bool operator==(const Rect4 &) const = default;
};

Rect4 read_rect(uint32_t at) {
    const RectRecord r{at};
    return {r.left(), r.top(), r.right(), r.bottom()};
}

uint32_t put_rect(const Rect4 &v) {
    const uint32_t at = new_block(8);
    const RectRecord r{at};
    r.left() = v.left;
    r.top() = v.top;
    r.right() = v.right;
    r.bottom() = v.bottom;
    return at;
}

// A port of w x h pixels of kBack as it stands open in a place of the data
// segment (its 62 bytes copied there).
TestPort open_port_at(const GrPort &place, int16_t w, int16_t h, bool pixels = false) {
    const TestPort made = new_port(make_pixels(w, h, [](int, int) { return kBack; }), pixels, true);
    for (uint32_t i = 0; i < GrPort::kSize; ++i) mem_wr8(place.addr + i, mem_rd8(made.addr() + i));
    return TestPort{place};
}

// A picture of the port's bitmap where the rectangle is filled with v.
Pixels filled(int16_t w, int16_t h, const Rect4 &r, uint8_t v) {
    return make_pixels(w, h, [&](int x, int y) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom ? v : kBack;
    });
}

class LogicalTest : public DrawTest {
  protected:
    void SetUp() override {
        DrawTest::SetUp();
        set_ega_colours();
        dialog = new_block(WindowPort::kSize);
        screen = open_port_at(g_mapOffscreenPort, 120, 80);
        other = new_port(make_pixels(120, 80, [](int, int) { return kBack; }), false, true);
        // Drawing goes to the other port unless the map is chosen.
        g_graf = fp_add(other.addr(), 22);
        g_lastNonMainGrPort = other.addr();
    }
    // MapLogicalPointToPort of (x, y): the kind, and the point written back.
    int16_t map(int16_t &x, int16_t &y) {
        const uint32_t at = new_block(4);
        mem_wr16(at, static_cast<uint16_t>(x));
        mem_wr16(at + 2, static_cast<uint16_t>(y));
        const int16_t kind = call_c(kTestSite, MapLogicalPointToPort, at, at + 2);
        EXPECT_EQ(cpu.ax, static_cast<uint16_t>(kind));
        x = static_cast<int16_t>(mem_rd16(at));
        y = static_cast<int16_t>(mem_rd16(at + 2));
        return kind;
    }
    uint32_t dialog = 0;
    TestPort screen;  // the map's off-screen port
    TestPort other;   // the port current for the status window and dialogs
};

TEST_F(LogicalTest, ScaleLogical) {
    struct Case {
        int16_t v, want;
    };
    for (const Case c : {Case{320, 512}, Case{200, 320}, Case{16, 25}, Case{3, 4}, Case{1, 1},
                         Case{-1, -1}, Case{-3, -4}, Case{0, 0},
                         // The 32-bit quotient 48,000 keeps its low 16 bits.
                         Case{30000, static_cast<int16_t>(48000)}}) {
        EXPECT_EQ(call_c(kTestSite, ScaleLogicalX, c.v), c.want) << c.v;
        EXPECT_EQ(cpu.ax, static_cast<uint16_t>(c.want));
        EXPECT_EQ(call_c(kTestSite, ScaleLogicalY, c.v), c.want) << c.v;
    }
}

TEST_F(LogicalTest, MapLogicalPointToPort) {
    struct Case {
        const char *what;
        bool dialog;
        int16_t city_mode, scroll_x, scroll_y, x, y;
        int16_t kind, want_x, want_y;
    };
    const Case cases[] = {
        {"status window", false, 0, 0, 0, 199, 5, kStatus, 199, 5},
        {"status window at column 0", false, 0, 0, 0, 0, 150, kStatus, 0, 150},
        {"map window's corner", false, 0, 0, 0, 200, 8, kMap, 0, 0},
        {"map window, scrolled", false, 0, 3, 5, 210, 20, kMap, 17, 19},
        {"above the map", false, 0, 0, 0, 200, 7, 0, 200, 7},
        {"left of the screen", false, 0, 0, 0, -1, 50, 0, -1, 50},
        {"a dialog", true, 0, 3, 5, 100, 50, kDialog, 160, 80},
        {"a dialog with the city's tile mode", true, 1, 3, 5, 210, 20, kDialog, 17, 19},
    };
    for (const Case &c : cases) {
        g_currentDialogPort = c.dialog ? dialog : 0u;
        g_cityTileDrawMode = c.city_mode;
        g_mapScrollX = c.scroll_x;
        g_mapScrollY = c.scroll_y;
        g_curWindowPort = 0;
        g_currentGrPort = 0;
        int16_t x = c.x;
        int16_t y = c.y;
        EXPECT_EQ(map(x, y), c.kind) << c.what;
        EXPECT_EQ(x, c.want_x) << c.what;
        EXPECT_EQ(y, c.want_y) << c.what;
        const uint32_t window = c.kind == kStatus   ? g_statusWindowPort.addr
                                : c.kind == kMap    ? g_mapWindowPort.addr
                                : c.kind == kDialog ? dialog
                                                    : 0u;
        EXPECT_EQ(g_curWindowPort, window) << c.what;
        const uint32_t offscreen = c.kind == kMap      ? g_mapOffscreenPort.addr
                                   : c.kind == kDialog ? other.addr()
                                                       : 0u;
        EXPECT_EQ(g_currentGrPort, offscreen) << c.what;
    }
}

TEST_F(LogicalTest, FillRectLogicalScalesLengthsForItsSurface) {
    struct Case {
        const char *what;
        bool dialog;
        int16_t x, y, w, h;
        bool map;
        Rect4 want;
    };
    const Case cases[] = {
        // The map doubles: logical 300 is pixel 200, 20 units 40 pixels.
        {"map window", false, 250, 20, 20, 6, true, {100, 24, 140, 36}},
        // A dialog scales by 160/100: 20 units are 32 pixels.
        {"dialog", true, 10, 5, 20, 10, false, {16, 8, 48, 24}},
        // The status window keeps the point and scales the lengths.
        {"status window", false, 10, 5, 20, 10, false, {10, 5, 42, 21}},
        {"no surface", false, 210, 4, 20, 10, false, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        g_currentDialogPort = c.dialog ? dialog : 0u;
        g_graf = fp_add(other.addr(), 22);
        const TestPort fresh =
            open_port_at(c.map ? g_mapOffscreenPort : GrPort{other.addr()}, 120, 80);
        call_c(kTestSite, FillRectLogical, 0u, c.x, c.y, c.w, c.h, 4);
        EXPECT_EQ(port_bitmap(fresh), filled(120, 80, c.want, ega_slot(4))) << c.what;
    }
}

TEST_F(LogicalTest, FillRectLogicalStopsAt511OnAPaletteDisplay) {
    // A dialog port wide enough: logical 300 is pixel 480, 40 units 64 pixels.
    const TestPort wide = open_port_at(GrPort{other.addr()}, 600, 10);
    g_currentDialogPort = dialog;
    call_c(kTestSite, FillRectLogical, 0u, 300, 0, 40, 2, 2);
    EXPECT_EQ(port_bitmap(wide), filled(600, 10, {480, 0, 511, 3}, ega_slot(2)));
    // From column 0 it goes on, and so on a display without a palette.
    const TestPort again = open_port_at(GrPort{other.addr()}, 600, 10);
    call_c(kTestSite, FillRectLogical, 0u, 0, 0, 330, 2, 2);
    EXPECT_EQ(port_bitmap(again), filled(600, 10, {0, 0, 528, 3}, ega_slot(2)));
    g_noPaletteDevice = 1;
    const TestPort third = open_port_at(GrPort{other.addr()}, 600, 10);
    call_c(kTestSite, FillRectLogical, 0u, 300, 0, 40, 2, 2);
    EXPECT_EQ(port_bitmap(third), filled(600, 10, {480, 0, 544, 3}, ega_slot(2)));
}

TEST_F(LogicalTest, MonochromeFillsUseTheDrawingColourAndTheWhiteBrush) {
    // In monochrome mode the fore colour is the drawing colour, and EGA 15
    // fills with the white brush (here one of static colour 5 to tell it
    // apart).
    g_monochromeMode = 1;
    g_monoDrawColor = 7;
    g_hWhiteBrush = w16_CreateSolidBrush(w16_phys_rgb(5));
    g_currentDialogPort = dialog;
    TestPort p = open_port_at(GrPort{other.addr()}, 30, 20);
    call_c(kTestSite, FillRectLogical, 0u, 5, 5, 5, 5, 15);
    EXPECT_EQ(port_bitmap(p), filled(30, 20, {8, 8, 16, 16}, 5));
    p = open_port_at(GrPort{other.addr()}, 30, 20);
    call_c(kTestSite, FillRectLogical, 0u, 5, 5, 5, 5, 3);
    EXPECT_EQ(port_bitmap(p), filled(30, 20, {8, 8, 16, 16}, ega_slot(3)));
    // The fore colour (the port's text colour) is the drawing colour's.
    EXPECT_EQ(w16_GetTextColor(other.port.dc()), w16_phys_rgb(7));
}

TEST_F(LogicalTest, FramesAndLines) {
    g_currentDialogPort = dialog;
    // A one-pixel frame of 10 x 5 logical units at (5, 5): pixels 8 to 24
    // by 8 to 16.
    TestPort p = open_port_at(GrPort{other.addr()}, 60, 40);
    call_c(kTestSite, FrameRectLogical, 5, 5, 10, 5, 6);
    const auto ring = [](const Rect4 &r, int x, int y) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom &&
               (x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1);
    };
    EXPECT_EQ(port_bitmap(p), make_pixels(60, 40, [&](int x, int y) {
                  return ring({8, 8, 24, 16}, x, y) ? ega_slot(6) : kBack;
              }));
    // Two pixels wide in device coordinates, whatever the surface.
    p = open_port_at(GrPort{other.addr()}, 60, 40);
    call_c(kTestSite, FrameRectDoubleDevice, 5, 5, 10, 6, 6);
    EXPECT_EQ(
        port_bitmap(p), make_pixels(60, 40, [&](int x, int y) {
            return ring({5, 5, 15, 11}, x, y) || ring({6, 6, 14, 10}, x, y) ? ega_slot(6) : kBack;
        }));
    // A point on no surface draws no frame.
    g_currentDialogPort = 0;
    p = open_port_at(GrPort{other.addr()}, 60, 40);
    call_c(kTestSite, FrameRectDoubleDevice, -1, 5, 10, 6, 6);
    call_c(kTestSite, FrameRectLogical, 250, 5, 10, 6, 6);
    EXPECT_EQ(port_bitmap(p), make_pixels(60, 40, [](int, int) { return kBack; }));

    // Lines: a horizontal one given right to left, a vertical one given from
    // the lower point (a negative height: nothing) and a diagonal (nothing).
    g_currentDialogPort = dialog;
    p = open_port_at(GrPort{other.addr()}, 60, 40);
    call_c(kTestSite, DrawAxisAlignedLine, 0u, 20, 10, 10, 10, 9);
    call_c(kTestSite, DrawAxisAlignedLine, 0u, 2, 20, 2, 12, 9);
    call_c(kTestSite, DrawAxisAlignedLine, 0u, 2, 2, 6, 6, 9);
    // 11 x 1 units at (10, 10): pixels 16 to 33 by 16 to 17.
    EXPECT_EQ(port_bitmap(p), filled(60, 40, {16, 16, 33, 17}, ega_slot(9)));
    // DrawScreenLine draws the same line.
    p = open_port_at(GrPort{other.addr()}, 60, 40);
    call_c(kTestSite, DrawScreenLine, 20, 10, 10, 10, 9);
    EXPECT_EQ(port_bitmap(p), filled(60, 40, {16, 16, 33, 17}, ega_slot(9)));
}

TEST_F(LogicalTest, ShapesAreDrawnAndCopiedToTheirWindowClipped) {
    // The map window's data block: its client rectangle ends at 40, 30. The
    // window's device context is a bitmap of another background, so that
    // what is copied to it shows.
    const uint16_t data = w16_GlobalAlloc(kMoveableZero, WindowData::kSize);
    const WindowData wd{w16_GlobalLock(data)};
    wd.client().right() = 40;
    wd.client().bottom() = 30;
    w16_GlobalUnlock(data);
    g_hMapWindowData = data;  // what GetWindowDataHandle gives for the map window
    constexpr uint8_t kWindowBack = 200;
    auto new_window = [&] {
        const TestPort w =
            new_port(make_pixels(60, 40, [](int, int) { return kWindowBack; }), false, true);
        g_mapWindowPort.dc() = w.port.dc();
        return w;
    };
    // The window shows the map's off-screen port inside the rectangles.
    auto copied = [&](const std::vector<Rect4> &rects) {
        const Pixels map = port_bitmap(screen);
        return make_pixels(60, 40, [&](int x, int y) {
            for (const Rect4 &r : rects)
                if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return map.at(x, y);
            return kWindowBack;
        });
    };
    g_autoFlushToWindow = 1;
    g_shapeTransparentColor = 255;
    const Pixels shape = make_pixels(24, 16, pattern);
    const uint16_t tile = new_tile(shape);

    // Logical (212, 12) is pixel (24, 8) of the map: drawn there, and copied
    // up to the client's right edge.
    TestPort window = new_window();
    call_c(kTestSite, DrawShapeAndFlush, 0u, 212, 12, tile);
    EXPECT_EQ(port_bitmap(screen), make_pixels(120, 80, [&](int x, int y) {
                  return x >= 24 && x < 48 && y >= 8 && y < 24 ? shape.at(x - 24, y - 8) : kBack;
              }));
    EXPECT_EQ(port_bitmap(window), copied({{24, 8, 40, 24}}));

    // The numbered map sprite goes the same way through the screen port.
    window = new_window();
    g_mapSprites[17] = tile;
    call_c(kTestSite, DrawMapSprite, 17, 200, 8);
    EXPECT_EQ(port_bitmap(window), copied({{0, 0, 24, 16}}));

    // A square flushed at logical (210, 20): 32 x 32 from pixel (20, 24), cut
    // to the client.
    window = new_window();
    call_c(kTestSite, FlushSquareToWindow, 210, 20);
    EXPECT_EQ(port_bitmap(window), copied({{20, 24, 40, 30}}));

    // Without the flush flag, off every surface, or in a window without a
    // data block (the status window): nothing copied.
    window = new_window();
    g_autoFlushToWindow = 0;
    call_c(kTestSite, DrawShapeAndFlush, 0u, 212, 12, tile);
    call_c(kTestSite, FlushSquareToWindow, 210, 20);
    g_autoFlushToWindow = 1;
    call_c(kTestSite, DrawShapeAndFlush, 0u, 210, 4, tile);
    call_c(kTestSite, FlushSquareToWindow, 210, 4);
    call_c(kTestSite, DrawShapeAndFlush, 0u, 30, 30, tile);
    EXPECT_EQ(port_bitmap(window), copied({}));
}

TEST_F(LogicalTest, ExtractPictureTile2xCutsAtTwiceTheCoordinates) {
    const Pixels picture = make_pixels(100, 60, pattern);
    const TestPort made = new_port(picture, true, false);
    for (uint32_t i = 0; i < GrPort::kSize; ++i)
        mem_wr8(g_picturePort.addr + i, mem_rd8(made.addr() + i));
    const uint16_t tile = call_c(kTestSite, ExtractPictureTile2x, 40, 3, 5, 4, 2);
    EXPECT_EQ(cpu.ax, tile);
    EXPECT_EQ(tile_pixels(tile),
              make_pixels(8, 4, [&](int x, int y) { return picture.at(46 + x, 10 + y); }));
}

TEST_F(LogicalTest, SunkenFrameAndPanel) {
    // The client area 40 x 30 shrunk by 3, as the callers pass it: the frame
    // takes the outer 3 pixels, grey at the top and left, light at the
    // bottom and right; the top-right corner pixel of each ring is left.
    TestPort p = open_port_at(GrPort{other.addr()}, 40, 30);
    call_c(kTestSite, DrawSunkenFrame3, put_rect({3, 3, 37, 27}));
    const Pixels got = port_bitmap(p);
    const uint8_t grey = got.at(0, 5);
    const uint8_t light = got.at(39, 5);
    EXPECT_NE(grey, light);
    EXPECT_EQ(got, make_pixels(40, 30, [&](int x, int y) {
                  const int d = std::min({x, y, 39 - x, 29 - y});
                  if (d >= 3) return kBack;
                  if (x == 39 - d && y == d) return kBack;
                  if (y == 29 - d || x == 39 - d) return light;
                  return grey;
              }));

    // The panel: filled, black at the left and top, white at the right and
    // bottom (the pens draw on the right and bottom edges themselves).
    p = open_port_at(GrPort{other.addr()}, 30, 20);
    call_c(kTestSite, DrawSunkenPanel, put_rect({5, 5, 20, 15}), ega_slot(12));
    EXPECT_EQ(port_bitmap(p), make_pixels(30, 20, [&](int x, int y) {
                  if (x < 5 || y < 5 || x > 20 || y > 15) return kBack;
                  if ((x == 5 && y > 5) || (y == 5 && x < 20)) return uint8_t{0};
                  if (x == 20 || y == 15) return uint8_t{255};
                  return ega_slot(12);
              }));
}

TEST_F(LogicalTest, CenterRectInRect) {
    struct Case {
        Rect4 outer, inner, want;
    };
    for (const Case &c : {Case{{0, 0, 15, 15}, {100, 100, 110, 104}, {2, 5, 12, 9}},
                          Case{{-11, -11, 0, 0}, {0, 0, 0, 0}, {-6, -6, -6, -6}},
                          Case{{10, 20, 50, 40}, {0, 0, 40, 20}, {10, 20, 50, 40}}}) {
        const uint32_t outer = put_rect(c.outer);
        const uint32_t inner = put_rect(c.inner);
        call_c(kTestSite, CenterRectInRect, outer, inner);
        EXPECT_EQ(read_rect(inner), c.want);
        EXPECT_EQ(read_rect(outer), c.outer);
    }
}

}  // namespace
