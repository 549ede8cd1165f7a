// The zoomed map's geometry and layer on a synthetic map window: the level
// table, the origin rules, zoom requests, the layer over the presented view
// at every level, view points back to game points and squares (the seam
// included), the ring filter's clicks on the small map, and the diagnostics.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "present/map/pmap.h"
#include "present/map/pmap_state.h"
#include "present/present_core.h"
#include "present/present_filter.h"
#include "present/present_input.h"
#include "present/present_profile.h"
#include "tests/support/zan_test.h"

namespace pmap_zoom_test_cpp {

constexpr int32_t kScreenW = 640, kScreenH = 480;
// The map window's client area on the emulated screen.
constexpr int32_t kClientX = 100, kClientY = 60, kClientW = 320, kClientH = 240;
// The small overview map's client area.
constexpr int32_t kMapX = 460, kMapY = 10;

// floor(a / b) for the test's own formulas.
int64_t floor_div(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

ViewLayout integer_layout(int32_t k) {
    ViewLayout l;
    l.view_w = kScreenW * k;
    l.view_h = kScreenH * k;
    l.src_w = kScreenW;
    l.src_h = kScreenH;
    l.aspect_x = l.aspect_y = 1;
    l.pic_w = kScreenW * k;
    l.pic_h = kScreenH * k;
    l.kx = l.ky = k;
    return l;
}

class PmapZoom : public ZanTest {
  protected:
    std::vector<uint32_t> view;
    std::vector<uint8_t> screen;
    uint8_t palette[768] = {};
    int32_t sh = kScreenH;  // the emulated screen's height
    int32_t ch = kClientH;  // the map window's client height

    void SetUp() override {
        ZanTest::SetUp();
        present_reset();
        present_set_options(0, 0, 0);
        present_set_crt(0);
        present_set_one_to_one(0);
        pmap_reset();
        screen.assign(size_t(kScreenW) * kScreenH, 7);
        // Colour i is 0x00iiii^55: every index its own colour.
        for (int i = 0; i < 256; ++i) {
            palette[3 * i] = uint8_t(i);
            palette[3 * i + 1] = uint8_t(i ^ 0x55);
            palette[3 * i + 2] = uint8_t(255 - i);
        }
    }
    void TearDown() override {
        pmap_reset();
        present_reset();
        ZanTest::TearDown();
    }
    static uint32_t colour(int i) {
        return uint32_t(i) << 16 | uint32_t(i ^ 0x55) << 8 | uint32_t(255 - i);
    }
    // A view of k times the emulated screen and the map window at the game's
    // view (wx, wy), its capture holding each pixel's column number.
    void window_at(int32_t k, int32_t wx, int32_t wy) {
        if (screen.size() != size_t(kScreenW) * sh) screen.assign(size_t(kScreenW) * sh, 7);
        view.assign(size_t(kScreenW) * k * sh * k, 0);
        present_set_view(view.data(), kScreenW * k, sh * k);
        PmapCapture c;
        c.window = 0x40;
        c.shown = 1;
        c.x = kClientX;
        c.y = kClientY;
        c.width = kClientW;
        c.height = ch;
        c.vis_count = 1;
        c.vis[0] = DirtyRect{kClientX, kClientY, kClientX + kClientW, kClientY + ch};
        PmapView v;
        v.x = wx;
        v.y = wy;
        v.width = kClientW;
        v.height = ch;
        v.columns = kClientW / 32;
        v.rows = ch / 32;
        pmap_test_inview(&c, &v, -1);
        frame();
    }
    void frame() { present_core(screen.data(), kScreenW, sh, palette, 0, 0, kScreenW, sh); }
    // A fresh map presentation at the level over window_at(k, wx, wy), its layer drawn.
    void zoomed(int32_t k, int32_t wx, int32_t wy, int32_t level) {
        pmap_reset();
        window_at(k, wx, wy);
        ASSERT_EQ(pmap_request_zoom(level, 0, 0, 0, nullptr), 0);
        frame();
        ASSERT_EQ(pmap_active(), 1) << pmap_diag();
    }
};

// ---- Geometry ----------------------------------------------------------------------------

TEST_F(PmapZoom, EachLevelShowsItsShareOfTheWorld) {
    // An integer layout of factor 1 and a 480 x 320 client area.
    const ViewLayout l = integer_layout(1);
    struct Case {
        int32_t level, sw, sh;
        int64_t xn, xd;
    };
    const Case cases[] = {
        {-2, 960, 640, 2 * kScreenW, 1 * kScreenW},
        {-1, 640, 427, 4 * kScreenW, 3 * kScreenW},
        {1, 320, 214, 2 * kScreenW, 3 * kScreenW},
        {2, 240, 160, 1 * kScreenW, 2 * kScreenW},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        PmapGeometry g;
        ASSERT_EQ(pmap_geo_frame(&g, c.level, &l, DirtyRect{10, 20, 490, 340}), 1);
        EXPECT_EQ(g.out.x0, 10);
        EXPECT_EQ(g.out.y1, 340);
        EXPECT_EQ(g.sw, c.sw);
        EXPECT_EQ(g.sh, c.sh);
        EXPECT_EQ(g.xn, c.xn);
        EXPECT_EQ(g.xd, c.xd);
        EXPECT_EQ(g.filter, 0);
    }
    PmapGeometry g;
    EXPECT_EQ(pmap_geo_frame(&g, 0, &l, DirtyRect{10, 20, 490, 340}), 0);
    EXPECT_EQ(pmap_geo_frame(&g, 3, &l, DirtyRect{10, 20, 490, 340}), 0);
    EXPECT_EQ(pmap_geo_frame(&g, 1, &l, DirtyRect{10, 20, 10, 340}), 0);
}

// Every level over a view twice the emulated screen, the game's view
// straddling the seam (world x 2,400 to 2,720): a square's size in view
// pixels (32 x 2 x zp / zq), the origin of the picture centred on the game's
// view (V + half the view - half the picture's world extent, clamped and, at
// the negative levels, made even: worked out by hand below), and view pixels
// across the seam going back to their squares: world x 2,576 is column 0 of
// the game's own view, and at the negative levels a world x past the view's
// right edge is a square counted again from column 0.
TEST_F(PmapZoom, EveryLevelsGeometryFollowsTheFormulasAcrossTheSeam) {
    struct Case {
        int32_t level;
        int32_t square;            // view pixels a square
        int32_t ox, oy;            // the centred origin
        int32_t sw, sh;            // world pixels shown
        int32_t ring_wx, ring_sx;  // a world x right of the view and its square, or -1
    };
    const Case cases[] = {
        {-2, 32, 2240, 200, 640, 480, 2800, 7},
        {-1, 48, 2346, 280, 427, 320, 2752, 6},
        {1, 96, 2454, 360, 214, 160, -1, -1},
        {2, 128, 2480, 380, 160, 120, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        ASSERT_NO_FATAL_FAILURE(zoomed(2, 2400, 320, c.level));
        const PmapGeometry &g = pmap_g.geo;
        EXPECT_EQ(g.out.x0, 2 * kClientX);
        EXPECT_EQ(g.out.y0, 2 * kClientY);
        EXPECT_EQ(g.ox, c.ox);
        EXPECT_EQ(g.oy, c.oy);
        EXPECT_EQ(g.sw, c.sw);
        EXPECT_EQ(g.sh, c.sh);
        // The view pixels showing square column 80 (world x 2,560 to 2,591),
        // the first past the seam.
        int32_t first = -1, count = 0;
        for (int32_t vx = g.out.x0; vx < g.out.x1; ++vx)
            if (floor_div(pmap_geo_x(&g, vx), 32) == 80) {
                if (first < 0) first = vx;
                ++count;
            }
        EXPECT_EQ(count, c.square);
        // Its first view pixel, on the row of world y 400, is the game's point
        // of world x 2,560, and back: the view pixel of the game's point is the
        // first pixel of the square.
        const int32_t vy = int32_t(g.out.y0 - floor_div(-(400 - g.oy) * g.yd, g.yn));
        LayerPoint p;
        ASSERT_EQ(pmap_layer_point(first, vy, &p), 1);
        EXPECT_EQ(p.kind, 1);
        EXPECT_EQ(p.in_x, 2560 - 2400 + kClientX);
        EXPECT_EQ(p.in_y, 400 - 320 + kClientY);
        EXPECT_EQ(first, g.out.x0 - floor_div(-(2560 - g.ox) * g.xd, g.xn));
        if (c.ring_wx < 0) {
            EXPECT_LE(g.ox + g.sw, 2400 + kClientW);  // no world beyond the view
            continue;
        }
        const int32_t vx = int32_t(g.out.x0 - floor_div(-(c.ring_wx - g.ox) * g.xd, g.xn));
        ASSERT_EQ(pmap_layer_point(vx, vy, &p), 1);
        EXPECT_EQ(p.kind, 3);
        EXPECT_EQ(p.ring_x, c.ring_sx);
        EXPECT_EQ(p.ring_y, 400 / 32);
    }
}

TEST_F(PmapZoom, AFittedLayoutRoundsTheOutputEdgesInward) {
    // 640 x 480 fitted into 1000 x 750: the window's edges land between view pixels.
    ViewLayout l = integer_layout(1);
    l.view_w = 1000, l.view_h = 750, l.pic_w = 1000, l.pic_h = 750, l.kx = l.ky = 0;
    l.fitted = 1;
    PmapGeometry g;
    ASSERT_EQ(pmap_geo_frame(&g, 1, &l, DirtyRect{101, 61, 421, 301}), 1);
    // 101 x 1000 / 640 = 157.8: up to 158; 421 x 1000 / 640 = 657.8: up to 658 (nearest).
    EXPECT_EQ(g.out.x0, 158);
    EXPECT_EQ(g.out.x1, 658);
    l.sharp = 1;
    ASSERT_EQ(pmap_geo_frame(&g, 1, &l, DirtyRect{101, 61, 421, 301}), 1);
    EXPECT_EQ(g.out.x1, 657);  // sharp: down
    EXPECT_EQ(g.filter, 1);
}

TEST_F(PmapZoom, RoundingIsFloorAndCeilingForEverySign) {
    const int64_t cases[][4] = {{7, 2, 3, 4},   {-7, 2, -4, -3}, {7, -2, -4, -3},
                                {-7, -2, 3, 4}, {6, 3, 2, 2},    {-6, 3, -2, -2}};
    for (const auto &c : cases) {
        EXPECT_EQ(pmap_fdiv(c[0], c[1]), c[2]) << c[0] << "/" << c[1];
        EXPECT_EQ(pmap_cdiv(c[0], c[1]), c[3]) << c[0] << "/" << c[1];
    }
}

// At a negative level the picture holds the game's whole view, with an even
// origin; at a positive level it never leaves the view.
TEST_F(PmapZoom, TheOriginKeepsTheGamesViewInOrAround) {
    const ViewLayout l = integer_layout(1);
    const DirtyRect w{kClientX, kClientY, kClientX + kClientW, kClientY + kClientH};
    for (int32_t level : {-2, -1, 1, 2})
        for (int32_t vx : {-64, 0, 33, 1200, 2500})
            for (int32_t vy : {0, 31, 700, 1360}) {
                SCOPED_TRACE(testing::Message() << level << " " << vx << "," << vy);
                pmap_g.view = PmapView{vx, vy, kClientW, kClientH, 10, 7, 1, 0, 1};
                PmapGeometry g;
                ASSERT_EQ(pmap_geo_frame(&g, level, &l, w), 1);
                for (int32_t ox : {-5000, vx - 7, vx + 3, 9000}) {
                    g.ox = ox;
                    g.oy = ox / 3;
                    pmap_geo_clamp(&g);
                    if (level < 0) {
                        EXPECT_LE(g.ox, vx);
                        EXPECT_GE(g.ox + g.sw, vx + kClientW);
                        EXPECT_LE(g.oy, vy);
                        EXPECT_GE(g.oy + g.sh, vy + kClientH);
                        EXPECT_EQ(g.ox % 2, 0);
                        EXPECT_EQ(g.oy % 2, 0);
                    } else {
                        EXPECT_GE(g.ox, vx);
                        EXPECT_LE(g.ox + g.sw, vx + kClientW);
                        EXPECT_GE(g.oy, vy);
                        EXPECT_LE(g.oy + g.sh, vy + kClientH);
                    }
                }
            }
}

TEST_F(PmapZoom, APictureTallerThanTheWorldCentresItsRows) {
    // 640 x 1000 client area at level -2: 2,000 world rows shown.
    ViewLayout l = integer_layout(1);
    l.src_h = l.pic_h = l.view_h = 1000;
    pmap_g.view = PmapView{100, 200, 640, 1000, 20, 31, 1, 0, 1};
    PmapGeometry g;
    ASSERT_EQ(pmap_geo_frame(&g, -2, &l, DirtyRect{0, 0, 640, 1000}), 1);
    ASSERT_EQ(g.sh, 2000);
    g.oy = 0;
    pmap_geo_clamp(&g);
    EXPECT_EQ(g.oy, -200);  // the 400 spare rows split evenly
}

// ---- Zoom requests ---------------------------------------------------------------------------

TEST_F(PmapZoom, ZoomRequestsAndCommands) {
    const char *why = nullptr;
    EXPECT_EQ(pmap_request_zoom(3, 0, 0, 0, &why), -1);
    EXPECT_STREQ(why, "there is no such zoom level");
    EXPECT_EQ(pmap_zoom_command(kPmapZoomIn, 5, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(pmap_level(), 2);
    EXPECT_EQ(pmap_in_refused(), 1);
    EXPECT_EQ(pmap_zoom_command(kPmapZoomIn, 1, 0, 0, 0, nullptr), 1);  // saturated
    pmap_g.anchor = 0;
    pmap_g.update = 0;
    EXPECT_EQ(pmap_request_zoom(2, 0, 0, 0, nullptr), 0);  // the current level: nothing changes
    EXPECT_EQ(pmap_g.update, 0);
    EXPECT_EQ(pmap_g.anchor, 0);
    EXPECT_EQ(pmap_zoom_command(kPmapZoomOut, 0, 0, 0, 0, nullptr), 0);  // below 2 steps: one
    EXPECT_EQ(pmap_level(), 1);
    EXPECT_EQ(pmap_zoom_command(kPmapZoomOut, 9, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(pmap_level(), -2);
    EXPECT_EQ(pmap_in_refused(), 0);
    EXPECT_EQ(pmap_zoom_command(kPmapZoomNormal, 0, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(pmap_zoom_command(kPmapZoomNormal, 0, 0, 0, 0, nullptr), 1);
    EXPECT_EQ(pmap_zoom_command(9, 1, 0, 0, 0, nullptr), 1);
}

TEST_F(PmapZoom, AZoomInThatWouldShowUnderThreeSquaresIsRefused) {
    // Without a layout the client size decides: 96 world pixels at 3/2 need 144 pixels.
    for (int32_t width : {143, 144}) {
        pmap_g.cap.window = 0x40;
        pmap_g.cap.width = width;
        pmap_g.cap.height = 400;
        const char *why = nullptr;
        const int32_t r = pmap_request_zoom(1, 0, 0, 0, &why);
        if (width == 143) {
            EXPECT_EQ(r, -1);
            EXPECT_STREQ(why, "map window too small");
            EXPECT_EQ(pmap_g.n.too_small, 1u);
        } else {
            EXPECT_EQ(r, 0);
        }
    }
}

TEST_F(PmapZoom, UnderOneToOnePixelsThereIsNoZoomOut) {
    window_at(1, 640, 320);
    present_set_one_to_one(1);
    int32_t w = 0, h = 0;
    present_game_screen(kScreenW, kScreenH, &w, &h);  // the game has sized its screen
    ASSERT_EQ(present_one_to_one_active(), 1);
    const char *why = nullptr;
    EXPECT_EQ(pmap_request_zoom(-1, 0, 0, 0, &why), -1);
    EXPECT_STREQ(why, "no zoom out beyond normal in 1:1 mode");
    EXPECT_EQ(pmap_zoom_command(kPmapZoomOut, 1, 0, 0, 0, nullptr), 1);
}

// ---- The layer --------------------------------------------------------------------------------

// At every level each view pixel of the picture inside the game's view shows
// the captured pixel of its world point: floor(view offset x zq / zp) from
// the origin (the capture holds each pixel's column).
TEST_F(PmapZoom, TheLayerShowsTheCapturedViewAtEveryLevel) {
    const int32_t zp[5] = {1, 3, 1, 3, 2}, zq[5] = {2, 4, 1, 2, 1};
    for (int32_t level : {-2, -1, 1, 2}) {
        SCOPED_TRACE(level);
        ASSERT_NO_FATAL_FAILURE(zoomed(2, 640, 320, level));
        const PmapGeometry &g = pmap_g.geo;
        EXPECT_EQ(g.out.x0, 2 * kClientX);
        EXPECT_EQ(g.out.y1, 2 * (kClientY + kClientH));
        int32_t checked = 0;
        for (int32_t vy = g.out.y0; vy < g.out.y1; vy += 7)
            for (int32_t vx = g.out.x0; vx < g.out.x1; vx += 5) {
                // The view is twice the screen: a world pixel covers 2 zp / zq view pixels.
                const int64_t wx =
                    g.ox + floor_div(int64_t(vx - g.out.x0) * zq[level + 2], 2 * zp[level + 2]);
                const int64_t wy =
                    g.oy + floor_div(int64_t(vy - g.out.y0) * zq[level + 2], 2 * zp[level + 2]);
                const uint32_t got = view[size_t(vy) * kScreenW * 2 + vx];
                if (wx >= 640 && wx < 640 + kClientW && wy >= 320 && wy < 320 + kClientH) {
                    ASSERT_EQ(got, colour(int(wx - 640) & 0xFF)) << vx << "," << vy;
                    ++checked;
                } else {
                    ASSERT_EQ(got, colour(0)) << vx << "," << vy;  // no world canvas yet
                }
            }
        EXPECT_GT(checked, 1000);
    }
}

TEST_F(PmapZoom, BackToLevelZeroTheWindowIsGivenBackOnce) {
    window_at(1, 640, 320);
    ASSERT_EQ(pmap_request_zoom(1, 0, 0, 0, nullptr), 0);
    frame();
    ASSERT_EQ(pmap_active(), 1);
    ASSERT_EQ(pmap_request_zoom(0, 0, 0, 0, nullptr), 0);
    DirtyRect r;
    ASSERT_EQ(pmap_restore(&r), 1);
    EXPECT_EQ(r.x0, kClientX);
    EXPECT_EQ(r.y1, kClientY + kClientH);
    EXPECT_EQ(pmap_restore(&r), 0);
    EXPECT_EQ(pmap_g.geo.valid, 0);
    // The view shows the screen again where the picture was.
    frame();
    EXPECT_EQ(view[size_t(kClientY + 5) * kScreenW + kClientX + 5], colour(7));
}

TEST_F(PmapZoom, ScrollingTheGamesViewMovesThePictureBySameAmount) {
    window_at(1, 640, 320);
    ASSERT_EQ(pmap_request_zoom(1, 0, 0, 0, nullptr), 0);
    frame();
    const int32_t ox = pmap_g.geo.ox, oy = pmap_g.geo.oy;
    pmap_g.view.x += 32;
    pmap_g.view.generation++;
    frame();
    EXPECT_EQ(pmap_g.geo.ox, ox + 32);
    EXPECT_EQ(pmap_g.geo.oy, oy);
}

// One world square changed: at each level only the view pixels that show it
// are rendered again (its 32 world pixels a side at 2 zp / zq view pixels
// each, rounded out to whole view pixels), and only they change in the view.
TEST_F(PmapZoom, AChangedSquareRendersOnlyItsOwnPixels) {
    struct Case {
        int32_t level, side;  // view pixels a side of the square
    };
    const Case cases[] = {{-2, 32}, {-1, 48}, {1, 96}, {2, 128}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        ASSERT_NO_FATAL_FAILURE(zoomed(2, 640, 320, c.level));
        // The square at the picture's centre (in the game's view), its capture
        // pixels made colour 99.
        const PmapGeometry &g = pmap_g.geo;
        const int32_t wx = int32_t(floor_div(g.ox + g.sw / 2, 32)) * 32;
        const int32_t wy = int32_t(floor_div(g.oy + g.sh / 2, 32)) * 32;
        for (int32_t y = wy - 320; y < wy - 320 + 32; ++y)
            for (int32_t x = wx - 640; x < wx - 640 + 32; ++x)
                pmap_g.m_px[size_t(y) * kClientW + x] = 99;
        const uint64_t before = pmap_g.n.render_px;
        const std::vector<uint32_t> was = view;
        pmap_layer_damage_world(wx, wy, wx + 32, wy + 32);
        DirtyRect r{};
        pmap_overlay(view.data(), kScreenW * 2, kScreenH * 2, &r);
        EXPECT_EQ(pmap_g.n.render_px - before, uint64_t(c.side) * c.side);
        EXPECT_EQ(r.x1 - r.x0, c.side);
        EXPECT_EQ(r.y1 - r.y0, c.side);
        int32_t changed = 0;
        for (size_t i = 0; i < view.size(); ++i)
            if (view[i] != was[i]) {
                ++changed;
                EXPECT_EQ(view[i], colour(99));
            }
        EXPECT_EQ(changed, c.side * c.side);
    }
}

// Conditions the layer waits for or gives up on: each leaves the layer off
// and counts its reason.
TEST_F(PmapZoom, TheLayerStaysOffWhileTheMapWindowIsUnusable) {
    struct Case {
        const char *what;
        void (*spoil)();
        uint32_t PmapCounters::*counter;
    };
    const Case cases[] = {
        {"too many visible rectangles", [] { pmap_g.cap.vis_count = -1; },
         &PmapCounters::rgn_overflow},
        {"covered whole", [] { pmap_g.cap.vis_count = 0; }, &PmapCounters::no_view},
        {"minimised", [] { pmap_g.cap.minimised = 1; }, &PmapCounters::no_view},
        {"a view of another size", [] { pmap_g.view.width -= 32; }, &PmapCounters::size_wait},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(zoomed(1, 640, 320, 1));
        c.spoil();
        const uint32_t before = pmap_g.n.*c.counter;
        frame();
        EXPECT_EQ(pmap_active(), 0);
        EXPECT_GT(pmap_g.n.*c.counter, before);
        EXPECT_EQ(pmap_level(), 1);  // the level stays; the layer comes back when it can
    }
}

// Resampled with the sharp filter, a picture of one colour stays that colour
// exactly: the weights of every view pixel add up to one.
TEST_F(PmapZoom, TheSharpFilterAveragesToTheNearestColour) {
    present_set_options(1, 1, 0);
    window_at(1, 640, 320);
    view.assign(size_t(1000) * 750, 0);
    present_set_view(view.data(), 1000, 750);  // 640 x 480 fitted 1.5625 times
    pmap_test_inview(&pmap_g.cap, &pmap_g.view, 100);
    ASSERT_EQ(pmap_request_zoom(1, 0, 0, 0, nullptr), 0);
    frame();
    ASSERT_EQ(pmap_active(), 1) << pmap_diag();
    const PmapGeometry &g = pmap_g.geo;
    ASSERT_EQ(g.filter, 1);
    for (int32_t y = g.out.y0; y < g.out.y1; y += 3)
        for (int32_t x = g.out.x0; x < g.out.x1; x += 3)
            ASSERT_EQ(view[size_t(y) * 1000 + x], colour(100)) << x << "," << y;
    // Where the view's column 0 meets a column of colour 0 the two mix.
    pmap_test_inview(&pmap_g.cap, &pmap_g.view, -1);
    pmap_layer_damage_all(0);
    frame();
    int32_t mixed = 0;
    for (int32_t x = g.out.x0; x < g.out.x1; ++x) {
        const uint32_t c = view[size_t(g.out.y0 + 5) * 1000 + x];
        bool pure = false;
        for (int i = 0; i < 256 && !pure; ++i) pure = c == colour(i);
        mixed += pure ? 0 : 1;
    }
    EXPECT_GT(mixed, 0);
}

// ---- Points and squares -------------------------------------------------------------------------

// Every square's centre in the picture comes back as the game point of the
// same world pixel (inside the view) or the same square (outside it).
TEST_F(PmapZoom, ViewPointsGoBackToTheSquaresTheyShow) {
    for (int32_t level : {-2, -1, 1, 2}) {
        SCOPED_TRACE(level);
        ASSERT_NO_FATAL_FAILURE(zoomed(2, 640, 320, level));
        const PmapGeometry &g = pmap_g.geo;
        int32_t inside = 0, outside = 0;
        for (int32_t sy = 0; sy < 50; ++sy)
            for (int32_t sx = 0; sx < 80; ++sx) {
                const int64_t wx = sx * 32 + 16, wy = sy * 32 + 16;
                // The view pixel that shows the world pixel: the first whose floor reaches it.
                const int64_t vx = g.out.x0 + (-floor_div(-(wx - g.ox) * g.xd, g.xn));
                const int64_t vy = g.out.y0 + (-floor_div(-(wy - g.oy) * g.yd, g.yn));
                if (vx < g.out.x0 || vx >= g.out.x1 || vy < g.out.y0 || vy >= g.out.y1) continue;
                LayerPoint p;
                ASSERT_EQ(pmap_layer_point(int32_t(vx), int32_t(vy), &p), 1);
                if (wx >= 640 && wx < 640 + kClientW && wy >= 320 && wy < 320 + kClientH) {
                    ASSERT_EQ(p.kind, 1);
                    EXPECT_EQ(p.in_x, wx - 640 + kClientX);
                    EXPECT_EQ(p.in_y, wy - 320 + kClientY);
                    ++inside;
                } else {
                    ASSERT_EQ(p.kind, 3) << sx << "," << sy;
                    EXPECT_EQ(p.ring_x, sx);
                    EXPECT_EQ(p.ring_y, sy);
                    ++outside;
                }
            }
        EXPECT_GT(inside, 0);
        if (level < 0) {
            EXPECT_GT(outside, 0);
        }
    }
}

TEST_F(PmapZoom, LeftOfColumnZeroIsColumnSeventyNine) {
    window_at(1, 0, 640);
    ASSERT_EQ(pmap_request_zoom(-2, 0, 0, 0, nullptr), 0);
    frame();
    const PmapGeometry &g = pmap_g.geo;
    ASSERT_LT(g.ox, 0);
    LayerPoint p;
    ASSERT_EQ(pmap_layer_point(g.out.x0, g.out.y0 + 100, &p), 1);
    EXPECT_EQ(p.kind, 3);
    EXPECT_EQ(p.ring_x, ((g.ox % 2560 + 2560) % 2560) / 32);
    EXPECT_EQ(p.ring_x, 79 - (-g.ox - 1) / 32);
}

// Only a picture taller than the world reaches past its rows: 900 rows of
// client area at half size show 1,800 world rows.
TEST_F(PmapZoom, AboveTheFirstRowIsNoSquare) {
    sh = 1000;
    ch = 900;
    window_at(1, 640, 0);
    ASSERT_EQ(pmap_request_zoom(-2, 0, 0, 0, nullptr), 0);
    frame();
    const PmapGeometry &g = pmap_g.geo;
    ASSERT_LT(g.oy, 0);
    LayerPoint p;
    ASSERT_EQ(pmap_layer_point(g.out.x0 + 10, g.out.y0, &p), 1);
    EXPECT_EQ(p.kind, 4);
}

TEST_F(PmapZoom, ACoveredPointMovesToTheNearestVisibleOne) {
    window_at(1, 640, 320);
    // The right half of the client area is covered by another window.
    pmap_g.cap.vis[0].x1 = kClientX + kClientW / 2;
    ASSERT_EQ(pmap_request_zoom(2, 0, 0, 0, nullptr), 0);
    frame();
    const PmapGeometry &g = pmap_g.geo;
    pmap_g.clip_count = 1;
    pmap_g.clip[0] = g.out;  // the whole picture takes presses
    LayerPoint p;
    ASSERT_EQ(pmap_layer_point(g.out.x1 - 1, g.out.y0 + 3, &p), 1);
    EXPECT_EQ(p.kind, 2);
    EXPECT_EQ(p.in_x, kClientX + kClientW / 2 - 1);
}

TEST_F(PmapZoom, NearestVisibleTakesTheFirstOfEqualDistances) {
    pmap_g.cap.vis_count = 2;
    pmap_g.cap.vis[0] = DirtyRect{0, 0, 10, 10};
    pmap_g.cap.vis[1] = DirtyRect{20, 0, 30, 10};
    int32_t x = 14, y = 5;
    ASSERT_EQ(pmap_nearest_visible(&x, &y), 1);
    EXPECT_EQ(x, 9);
    x = 15;
    pmap_nearest_visible(&x, &y);
    EXPECT_EQ(x, 20);
    // Five pixels from each: the first rectangle wins, in either order.
    pmap_g.cap.vis[1] = DirtyRect{19, 0, 30, 10};
    x = 14;
    pmap_nearest_visible(&x, &y);
    EXPECT_EQ(x, 9);
    std::swap(pmap_g.cap.vis[0], pmap_g.cap.vis[1]);
    x = 14;
    pmap_nearest_visible(&x, &y);
    EXPECT_EQ(x, 19);
}

// ---- The ring filter --------------------------------------------------------------------------

class PmapRing : public PmapZoom {
  protected:
    SmMapRead map;
    void SetUp() override {
        PmapZoom::SetUp();
        map.usable = map.visible = 1;
        map.window = 0x50;
        map.x = kMapX, map.y = kMapY, map.width = 160, map.height = 100;
        map.vis_count = 1;
        map.vis[0] = DirtyRect{kMapX, kMapY, kMapX + 160, kMapY + 100};
        map.scale = 2;
        // The game's frame around a 10 x 7 view at square (30, 20).
        map.frame_l = 60, map.frame_t = 40, map.frame_r = 81, map.frame_b = 55;
        map.view_left = 30, map.view_top = 20, map.view_cols = 10, map.view_rows = 7;
        pmap_smmap_test(&map);
    }
    void TearDown() override {
        pmap_smmap_test(nullptr);
        PmapZoom::TearDown();
    }
    static HostEvent record(HostEventType t, int16_t x, int16_t y) {
        HostEvent e;
        e.type = uint16_t(t);
        e.x = x;
        e.y = y;
        e.buttons = 1;
        e.frame = uint8_t(HostInputFrame::MapRing);
        return e;
    }
};

TEST_F(PmapRing, APressOnASquareBecomesAClickOnTheSmallMap) {
    HostEvent out[2];
    const HostEvent down = record(HostEventType::LeftDown, 37, 22);
    ASSERT_EQ(pmap_filter_ring(&down, out, 2), 2);
    // x: half(60 + 81) - (35 - 37) x 2 = 74; y: half(40 + 55) + (22 - 20 - 3) x 2 = 45.
    EXPECT_EQ(out[0].type, uint16_t(HostEventType::MouseMove));
    EXPECT_EQ(out[0].buttons, 0);
    EXPECT_EQ(out[1].type, uint16_t(HostEventType::LeftDown));
    for (const HostEvent &e : out) {
        EXPECT_EQ(e.x, kMapX + 74);
        EXPECT_EQ(e.y, kMapY + 45);
        EXPECT_EQ(e.frame, uint8_t(HostInputFrame::Screen));
    }
    const HostEvent up = record(HostEventType::LeftUp, 0, 0);
    ASSERT_EQ(pmap_filter_ring(&up, out, 2), 1);
    EXPECT_EQ(out[0].x, kMapX + 74);
    EXPECT_EQ(pmap_g.n.ring_press, 1u);
}

TEST_F(PmapRing, TheSeamIsCrossedTheShortWay) {
    // 70 columns right of the centre column 35 (square 25) is 10 columns left
    // of it: half(60 + 81) - 10 x 2 = 50.
    HostEvent out[2];
    const HostEvent down = record(HostEventType::LeftDown, 25, 20);
    ASSERT_EQ(pmap_filter_ring(&down, out, 2), 2);
    EXPECT_EQ(out[1].x, kMapX + 50);
    // One pixel a square on a map 100 pixels wide: square 75 is 40 columns
    // left (d = -40, x = 70 + 40 = 110, off the map), then 120 columns to
    // the left (x = 190, off), then 40 to the right: x = 70 - 40 = 30.
    map.scale = 1;
    map.width = 100;
    map.vis[0] = DirtyRect{kMapX, kMapY, kMapX + 100, kMapY + 100};
    pmap_smmap_test(&map);
    const HostEvent far = record(HostEventType::LeftDown, 75, 20);
    ASSERT_EQ(pmap_filter_ring(&far, out, 2), 2);
    EXPECT_EQ(out[1].x, kMapX + 30);
    // A map too narrow for any of the five places refuses the press.
    map.width = 20;
    pmap_smmap_test(&map);
    EXPECT_EQ(pmap_filter_ring(&far, out, 2), 0);
}

TEST_F(PmapRing, RefusedPressesAndTheirReleasesAreDropped) {
    HostEvent out[2];
    const HostEvent right = record(HostEventType::RightDown, 37, 22);
    EXPECT_EQ(pmap_filter_ring(&right, out, 2), 0);
    const HostEvent right_up = record(HostEventType::RightUp, 37, 22);
    EXPECT_EQ(pmap_filter_ring(&right_up, out, 2), 0);
    map.usable = 0;
    pmap_smmap_test(&map);
    const HostEvent down = record(HostEventType::LeftDown, 37, 22);
    EXPECT_EQ(pmap_filter_ring(&down, out, 2), 0);
    const HostEvent up = record(HostEventType::LeftUp, 37, 22);
    EXPECT_EQ(pmap_filter_ring(&up, out, 2), 0);
    EXPECT_EQ(pmap_g.n.ring_refused, 2u);
    const HostEvent move = record(HostEventType::MouseMove, 37, 22);
    EXPECT_EQ(pmap_filter_ring(&move, out, 2), 0);
}

// ---- The small map's rectangle ---------------------------------------------------------

// The small map at (460, 10) shows the world at 2 pixels a square; the game
// drew its own frame around its view in colour 200 over a map of colour 50.
class PmapSmallMap : public PmapRing {
  protected:
    const DirtyRect game_frame{60, 40, 81, 55};  // client pixels
    void SetUp() override {
        PmapRing::SetUp();
        pmap_smrect_test_screen(screen.data(), kScreenW, kScreenH);
        for (int32_t y = 0; y < 100; ++y)
            for (int32_t x = 0; x < 160; ++x) screen[size_t(kMapY + y) * kScreenW + kMapX + x] = 50;
        draw_event(kDrawOpFillRect, DirtyRect{0, 0, 160, 100});
        for (int32_t y = game_frame.y0; y < game_frame.y1; ++y)
            for (int32_t x = game_frame.x0; x < game_frame.x1; ++x)
                if (y == game_frame.y0 || y == game_frame.y1 - 1 || x == game_frame.x0 ||
                    x == game_frame.x1 - 1)
                    screen[size_t(kMapY + y) * kScreenW + kMapX + x] = 200;
        draw_event(kDrawOpFrameRect, game_frame);
    }
    void TearDown() override {
        pmap_smrect_test_screen(nullptr, 0, 0);
        PmapRing::TearDown();
    }
    // The game's drawing on the small map reaching the screen (client rectangle r).
    void draw_event(uint16_t op, DirtyRect r) {
        DrawOp d;
        d.op = op;
        d.screen = 1;
        d.bounds = W16Rect{int16_t(kMapX + r.x0), int16_t(kMapY + r.y0), int16_t(kMapX + r.x1),
                           int16_t(kMapY + r.y1)};
        d.rect = W16Rect{int16_t(r.x0), int16_t(r.y0), int16_t(r.x1), int16_t(r.y1)};
        ObsEvent e;
        e.kind = OBS_DRAW;
        e.window = map.window;
        e.p.draw = &d;
        pmap_on_event(&e);
    }
    uint32_t shown(int32_t cx, int32_t cy) {
        const XrgbFrame *f = pwin_frame();
        return f->pixels[size_t(kMapY + cy) * f->width + kMapX + cx];
    }
};

TEST_F(PmapSmallMap, TheZoomedPictureIsMarkedInsteadOfTheGamesView) {
    EXPECT_EQ(pmap_smrect_diag()->frames, 1u);
    window_at(2, 640, 320);  // the game's view at square (20, 10): the frame above
    ASSERT_EQ(pmap_request_zoom(2, 0, 0, 0, nullptr), 0);
    frame();
    ASSERT_EQ(pmap_active(), 1);
    DirtyRect r;
    ASSERT_EQ(pmap_smrect_rect(&r), 1);
    // The picture shows 160 x 120 world pixels from the origin: 10 x 7.5
    // squares, 20 x 15 pixels and the frame's width on the small map.
    const PmapGeometry &g = pmap_g.geo;
    EXPECT_EQ(r.x0, 2 * g.ox / 32);
    EXPECT_EQ(r.x1, (2 * (g.ox + g.sw) + 31) / 32 + 2);
    // The outline in the game's ink, the game's frame where no outline lies
    // replaced by the map under it.
    for (int32_t y = r.y0; y < r.y1; ++y) EXPECT_EQ(shown(r.x0, y), colour(200)) << y;
    EXPECT_EQ(shown(game_frame.x0, game_frame.y0 + 1), colour(50));
    EXPECT_GT(pmap_smrect_diag()->hidden, 0u);
    // Back at level 0 the small map shows the screen again, the game's frame included.
    ASSERT_EQ(pmap_request_zoom(0, 0, 0, 0, nullptr), 0);
    frame();
    EXPECT_EQ(shown(game_frame.x0, game_frame.y0 + 1), colour(200));
    EXPECT_EQ(shown(r.x0, r.y0 + 3), colour(50));
}

// A picture reaching past the world's last column: the outline's right part
// comes back at the small map's left edge.
TEST_F(PmapSmallMap, AnOutlineAcrossTheSeamIsDrawnInTwoParts) {
    window_at(2, 2400, 320);
    ASSERT_EQ(pmap_request_zoom(2, 0, 0, 0, nullptr), 0);
    frame();
    ASSERT_EQ(pmap_active(), 1);
    DirtyRect r;
    ASSERT_EQ(pmap_smrect_rect(&r), 1);
    ASSERT_GT(r.x1, 160);
    for (int32_t y = r.y0; y < r.y1; ++y) {
        EXPECT_EQ(shown(r.x0, y), colour(200)) << y;
        EXPECT_EQ(shown(r.x1 - 1 - 160, y), colour(200)) << y;
    }
}

// A layer update between core frames (a unit blinking, a view capture)
// re-evaluates the small map's patch with the reading of the last core
// frame: the small map is read once a frame, not again at every update.
TEST_F(PmapSmallMap, AnUpdateBetweenFramesKeepsTheFramesReading) {
    window_at(2, 640, 320);
    ASSERT_EQ(pmap_request_zoom(2, 0, 0, 0, nullptr), 0);
    frame();
    ASSERT_EQ(pmap_active(), 1);
    DirtyRect before;
    ASSERT_EQ(pmap_smrect_rect(&before), 1);
    SmMapRead moved = map;
    moved.frame_l += 10;
    moved.frame_r += 10;
    pmap_smmap_test(&moved);
    pmap_g.update = 1;
    pmap_layer_update();
    DirtyRect r;
    ASSERT_EQ(pmap_smrect_rect(&r), 1);
    EXPECT_EQ(r.x0, before.x0);
    EXPECT_EQ(pmap_smrect_diag()->frame[0], map.frame_l);
    frame();  // the next frame reads the small map again
    ASSERT_EQ(pmap_smrect_rect(&r), 1);
    EXPECT_EQ(r.x0, before.x0 + 10);
}

// A bitmap event read with the game's memory out of reach: the failed read
// of the off-screen picture's handle is counted and the event ignored.
TEST_F(PmapZoom, AnUnreadablePictureHandleIsCounted) {
    ObsEvent e;
    e.kind = OBS_BITMAP;
    e.p.bitmap.bitmap = 5;
    e.p.bitmap.change = 2;
    const uint32_t before = pmap_g.n.bad_read;
    pmap_on_event(&e);
    EXPECT_EQ(pmap_g.n.bad_read, before + 1);
    EXPECT_TRUE(present_rect_empty(pmap_g.m_damage));
}

// ---- Input through arrival ---------------------------------------------------------------

// At every level a press on the picture reaches the game: inside its view as
// a press at the game point of the same world pixel, outside it (left
// button) as a square that the ring filter makes a click on the small map;
// keys reach it as they are.
TEST_F(PmapRing, PressesAtEveryLevelReachTheGameAsTheirSquares) {
    for (int32_t level : {-2, -1, 1, 2}) {
        SCOPED_TRACE(level);
        ASSERT_NO_FATAL_FAILURE(zoomed(2, 640, 320, level));
        pmap_smmap_test(&map);
        pi_reset();
        const PmapGeometry &g = pmap_g.geo;
        // The view pixel showing the centre of square (22, 12), inside the game's view.
        const int64_t wx = 22 * 32 + 16, wy = 12 * 32 + 16;
        const int32_t vx = int32_t(g.out.x0 - floor_div(-(wx - g.ox) * g.xd, g.xn));
        const int32_t vy = int32_t(g.out.y0 - floor_div(-(wy - g.oy) * g.yd, g.yn));
        InputArrival a;
        pi_arrive_mouse(uint16_t(HostEventType::LeftDown), vx, vy, 1, &a);
        ASSERT_GE(a.count, 1);
        const HostEvent &press = a.ev[a.count - 1];
        EXPECT_EQ(press.frame, uint8_t(HostInputFrame::MapInside));
        EXPECT_EQ(press.x, wx - 640 + kClientX);
        EXPECT_EQ(press.y, wy - 320 + kClientY);
        HostEvent out[4];
        ASSERT_EQ(present_input_filter(&press, out, 4), 1);
        EXPECT_EQ(out[0].x, press.x);
        pi_arrive_mouse(uint16_t(HostEventType::LeftUp), vx, vy, 0, &a);
        // A key pressed over the picture is the game's own, unchanged.
        KeyArrival key;
        key.down = 1, key.vk = 0x66, key.scan = 0x4D;  // the keypad's 6: a move east
        pi_arrive_key(key, &a);
        ASSERT_EQ(a.count, 1);
        EXPECT_EQ(a.ev[0].type, uint16_t(HostEventType::KeyDown));
        EXPECT_EQ(a.ev[0].vk, 0x66);
        EXPECT_EQ(a.ev[0].scan, 0x4D);
        ASSERT_EQ(present_input_filter(&a.ev[0], out, 4), 1);
        EXPECT_EQ(out[0].vk, 0x66);
        key.down = 0;
        pi_arrive_key(key, &a);
        if (level > 0) continue;
        // Square (19, 9), left of and above the game's view (squares 20 to
        // 29, 10 to 17), lies in the picture at both negative levels.
        const int64_t ox = 19 * 32 + 16, oy = 9 * 32 + 16;
        const int32_t ux = int32_t(g.out.x0 - floor_div(-(ox - g.ox) * g.xd, g.xn));
        const int32_t uy = int32_t(g.out.y0 - floor_div(-(oy - g.oy) * g.yd, g.yn));
        ASSERT_LT(ux, g.out.x1);
        ASSERT_LT(uy, g.out.y1);
        pi_arrive_mouse(uint16_t(HostEventType::LeftDown), ux, uy, 1, &a);
        ASSERT_GE(a.count, 1);
        const HostEvent &ring = a.ev[a.count - 1];
        ASSERT_EQ(ring.frame, uint8_t(HostInputFrame::MapRing));
        EXPECT_EQ(ring.x, 19);
        EXPECT_EQ(ring.y, 9);
        ASSERT_EQ(present_input_filter(&ring, out, 4), 2);
        // half(60 + 81) - (0 + (35 - 19)) x 2 = 38; half(40 + 55) + (9 - 20 - 3) x 2 = 19.
        EXPECT_EQ(out[1].x, kMapX + 38);
        EXPECT_EQ(out[1].y, kMapY + 19);
        pi_arrive_mouse(uint16_t(HostEventType::LeftUp), ux, uy, 0, &a);
    }
}

// The host's Zoom In (the menu or the key chord) changes the picture the
// view shows of the map window: the same window area, another scale.
TEST_F(PmapZoom, ZoomInChangesTheMapWindowsPicture) {
    window_at(1, 640, 320);
    const size_t at = size_t(kClientY + 100) * kScreenW + kClientX + 150;
    const uint32_t before = view[at];
    EXPECT_EQ(before, colour(7));  // the screen under the window's client area
    InputArrival a;
    a.action = kArriveZoomIn;
    a.steps = 1;
    arrived(&a);
    EXPECT_EQ(pmap_level(), 1);
    frame();
    ASSERT_EQ(pmap_active(), 1);
    const int32_t wx = pmap_geo_x(&pmap_g.geo, kClientX + 150);
    EXPECT_EQ(view[at], colour((wx - 640) & 0xFF));
    a.action = kArriveZoomNormal;
    arrived(&a);
    frame();
    EXPECT_EQ(view[at], before);
}

// ---- Diagnostics ----------------------------------------------------------------------------

TEST_F(PmapZoom, AFreshDiagnosticsLineHasEveryCounterAtZero) {
    const std::string d = pmap_diag();
    EXPECT_EQ(d.rfind("pmap level_plus2 2 active 0 rgn_overflow 0", 0), 0u) << d;
    EXPECT_NE(d.find(" layer 0 0 0 0 origin 0 0 live 0 drawn_dos 0"), std::string::npos) << d;
    EXPECT_NE(d.find(" centre_view 0 centre_unit 0"), std::string::npos) << d;
    EXPECT_EQ(d.find(" 1"), std::string::npos) << d;
}

}  // namespace pmap_zoom_test_cpp
