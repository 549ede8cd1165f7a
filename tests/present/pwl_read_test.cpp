// Windowless mode reading the game: the play windows created through the
// Windows emulation under their classes, their handles poked into the
// game's three window ports, the other windows as floats, the game's
// interface colour and background tile, the menu bar and an open menu.
#include <algorithm>
#include <cstring>

#include "platform/host/host_input.h"
#include "platform/w16/kernel/kernel_global.h"
#include "platform/w16/obs/w16q.h"
#include "platform/w16/user/user_menu.h"
#include "present/wl/pwl.h"
#include "present/wl/pwl_state.h"
#include "tests/fixtures/menu_writer.h"
#include "tests/w16/gdi_kit.h"
#include "tests/w16/menu_kit.h"

namespace pwl_read_test_cpp {

constexpr uint16_t kPortSel = 0x12B0;    // the window ports' segment
constexpr uint16_t kColourSel = 0x12D8;  // the interface colours' segment
// The map, world and status ports in that order, 0x18 bytes apart; the part numbers that index a
// scene's windows run in the same order.
constexpr uint32_t kPorts[3] = {vm_addr(kPortSel, 0x0004), vm_addr(kPortSel, 0x001C),
                                vm_addr(kPortSel, 0x0034)};
constexpr uint32_t kUiBackground = vm_addr(kColourSel, 0x45FB);
constexpr uint32_t kTileHandle = vm_addr(kSelDgroup, 0x98C0);
// The border takes one pixel from each side, so a 402 x 302 window has a 400 x 300 client area.
constexpr uint32_t kPlain = WS_POPUP | WS_VISIBLE | WS_BORDER;

DirtyRect dirty(const W16Rect &r) {
    return DirtyRect{r.left, r.top, r.right, r.bottom};
}

// Each segment is 0x10000 bytes long, so a 16-bit offset such as 0x45FB falls inside it. Both
// fixtures call this before they write a port, since the ports lie in the first of the two.
void define_game_segments() {
    ASSERT_EQ(vm_define_segment(kPortSel, SelKind::NeData, nullptr, 0, 0x10000), 0);
    ASSERT_EQ(vm_define_segment(kColourSel, SelKind::NeData, nullptr, 0, 0x10000), 0);
}

// The mode, the scene and the menu picture are kept outside the fixtures and would carry over from
// one test to the next, so this runs both before a test creates its windows and after it ends.
void forget_windowless() {
    pwl_set(0);
    pwl_reset();
    pwl_menu_png(nullptr, 0);
}

// The map window covers x 20 to 422 and y 30 to 332. The dialog, created last and so on top, lies
// wholly inside it at x 150 to 270 and y 100 to 180. The world and status windows start at x 430,
// clear of both.
class PwlRead : public GdiTest {
  protected:
    uint16_t map = 0, world = 0, status = 0, dialog = 0;

    void SetUp() override {
        GdiTest::SetUp();
        define_game_segments();
        forget_windowless();
        for (const char *cls : {"ZAN", "WdwSmMap", "WdwStatus", "Dlg"}) register_class(cls);
        map = create("ZAN", kPlain, 20, 30, 402, 302);
        world = create("WdwSmMap", kPlain, 430, 30, 162, 82);
        status = create("WdwStatus", kPlain, 430, 120, 162, 222);
        dialog = create("Dlg", kPlain, 150, 100, 120, 80);
        ports(map, world, status);
        pwl_set(1);
    }
    void TearDown() override {
        forget_windowless();
        GdiTest::TearDown();
    }
    static void ports(uint16_t a, uint16_t b, uint16_t c) {
        mem_wr16(kPorts[0], a);
        mem_wr16(kPorts[1], b);
        mem_wr16(kPorts[2], c);
    }
};

TEST_F(PwlRead, ThePlayWindowsAreReadThroughTheirPortsAndOtherWindowsFloat) {
    pwl_read(0);
    // Reading a sound scene without a background tile fails no query.
    EXPECT_EQ(w16q_diag()->failed_handles, 0u);
    EXPECT_EQ(w16q_diag()->failed_reads, 0u);
    const WindowlessScene &s = *pwl_scene();
    EXPECT_EQ(s.screen_w, w16_screen_w);
    EXPECT_EQ(s.screen_h, w16_screen_h);
    EXPECT_EQ(s.windows_look, 1);
    const uint16_t handles[3] = {map, world, status};
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const SceneWindow &w = s.windows[i];
        EXPECT_EQ(w.hwnd, handles[i]);
        EXPECT_EQ(w.shown, 1);
        EXPECT_TRUE(pwl_same(w.outer, dirty(window_rect(handles[i]))));
        EXPECT_TRUE(pwl_same(w.client, dirty(client_rect_screen(handles[i]))));
    }
    // The dialog covers part of the map window: its pieces leave the
    // dialog out and cover the rest of the client area.
    const SceneWindow &m = s.windows[kPwlPartMap];
    const DirtyRect box = dirty(window_rect(dialog));
    ASSERT_GT(m.piece_count, 1);
    for (int32_t y = m.client.y0; y < m.client.y1; y += 3) {
        for (int32_t x = m.client.x0; x < m.client.x1; x += 3) {
            // Counting the pieces that hold a point checks two things at once: 1 outside the
            // dialog means neither a gap nor an overlap between pieces, and 0 inside it means that
            // no piece reaches under the dialog.
            int32_t in = 0;
            for (int32_t k = 0; k < m.piece_count; ++k) in += pwl_has(m.pieces[k], x, y);
            ASSERT_EQ(in, pwl_has(box, x, y) ? 0 : 1) << x << "," << y;
        }
    }
    EXPECT_EQ(s.windows[kPwlPartWorld].piece_count, 1);
    ASSERT_EQ(s.float_count, 1);
    EXPECT_TRUE(pwl_same(s.floats[0], box));
    EXPECT_EQ(s.float_popup[0], 0);
    EXPECT_EQ(s.float_dropped[0], 0);

    const WindowlessArrangement &a = *pwl_arr();
    ASSERT_EQ(a.active, 1);
    const DirtyRect side = s.windows[kPwlPartWorld].client;
    // The frame is the map's 400 columns plus the side column's 160. The world and status client
    // heights, 80 and 220, add up to the map's 300, so the height is the map's alone.
    EXPECT_EQ(a.width, (m.client.x1 - m.client.x0) + (side.x1 - side.x0));
    EXPECT_EQ(a.height, m.client.y1 - m.client.y0);
    EXPECT_EQ(a.floats[0].owner, kPwlPartMap);
    EXPECT_EQ(pwl_geo_active(), 1);
    int32_t x = 0, y = 0;
    EXPECT_EQ(pwl_map_offset(&x, &y), 1);
    // The offset takes screen positions to frame positions, putting the map's client corner at
    // 0,0. With that corner at 21,31 the dialog's x 150 to 270 becomes 129 to 249.
    EXPECT_EQ(x, -m.client.x0);
    EXPECT_EQ(y, -m.client.y0);
    DirtyRect rects[4];
    ASSERT_EQ(pwl_float_rects(rects, 4), 1);
    EXPECT_TRUE(pwl_same(rects[0], pwl_move(box, x, y)));
    EXPECT_EQ(pwl_float_rects(rects, 0), 0);
}

// Floats are listed lowest first, so that the topmost is drawn last.
TEST_F(PwlRead, FloatsComeInDrawingOrder) {
    // Created after the dialog and overlapping it, so it lies above the dialog and must come
    // second.
    const uint16_t top = create("Dlg", kPlain, 200, 150, 60, 40);
    pwl_read(0);
    const WindowlessScene &s = *pwl_scene();
    ASSERT_EQ(s.float_count, 2);
    EXPECT_TRUE(pwl_same(s.floats[0], dirty(window_rect(dialog))));
    EXPECT_TRUE(pwl_same(s.floats[1], dirty(window_rect(top))));
}

// No map window in its port (as at the title), one of another class, or a
// minimized one: no arrangement, and nothing is composed.
TEST_F(PwlRead, WithoutAShownMapWindowNothingIsArranged) {
    XrgbFrame screen;
    present_frame_init(&screen, w16_screen_w, w16_screen_h);
    const auto nothing_arranged = [&](const char *what) {
        SCOPED_TRACE(what);
        pwl_read(0);
        EXPECT_EQ(pwl_arr()->active, 0);
        EXPECT_EQ(pwl_geo_active(), 0);
        EXPECT_EQ(pwl_scene()->windows[kPwlPartMap].shown, 0);
        DirtyRect d{};
        // Handing back the screen's own pointer is how pwl_frame tells that it composed nothing.
        EXPECT_EQ(pwl_frame(&screen, &d), &screen);
        EXPECT_EQ(pwl_showing(), 0);
    };
    ports(0, world, status);
    nothing_arranged("empty port");
    ports(dialog, world, status);
    nothing_arranged("a window of another class");
    // An arrangement is made active first, so the minimized case must take it away rather than
    // find none.
    ports(map, world, status);
    pwl_read(0);
    ASSERT_EQ(pwl_arr()->active, 1);
    w16_ShowWindow(map, SW_MINIMIZE);
    nothing_arranged("minimized");
    w16_ShowWindow(map, SW_RESTORE);
    // The map is shown again and its port is filled, so a read would find it; the empty result
    // comes from the mode being off.
    pwl_set(0);
    nothing_arranged("off: nothing is read");
    present_frame_free(&screen);
}

TEST_F(PwlRead, TheGamesInterfaceColourAndBackgroundTileSkinTheMenus) {
    const uint8_t *rgb = w16_system_rgb();
    // Three bytes per palette entry, red first: index 7 takes bytes 21, 22 and 23 and packs them
    // as 0xRRGGBB.
    const auto colour = [rgb](uint8_t i) {
        return uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
    };
    mem_wr8(kUiBackground, 7);
    const uint8_t indices[6] = {1, 2, 3, 250, 251, 9};
    // The block is two 16-bit words, width and height, then one palette index per pixel, row by
    // row: 4 + 6 bytes for a 3 x 2 tile.
    const uint16_t tile = w16_GlobalAlloc(0, 4 + sizeof indices);
    ASSERT_NE(tile, 0);
    const uint32_t at = w16_GlobalLock(tile);
    mem_wr16(at, 3);
    mem_wr16(at + 2, 2);
    mem_write_bytes(at + 4, indices, sizeof indices);
    mem_wr16(kTileHandle, tile);
    pwl_read(0);
    const WindowlessScene &s = *pwl_scene();
    EXPECT_EQ(s.skin_colour, colour(7));
    ASSERT_EQ(s.skin_w, 3);
    ASSERT_EQ(s.skin_h, 2);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(s.skin_pixels[i], colour(indices[i])) << i;

    // A tile wider than 64 pixels, or a handle that names no block: no tile.
    mem_wr16(at, 65);
    pwl_read(0);
    EXPECT_EQ(pwl_scene()->skin_w, 0);
    // With the width sound again, the handle is the one thing left that can rule the tile out.
    mem_wr16(at, 3);
    mem_wr16(kTileHandle, 0x1234);
    pwl_read(0);
    EXPECT_EQ(pwl_scene()->skin_w, 0);
    EXPECT_EQ(pwl_scene()->skin_colour, colour(7));

    // The DOS look reads neither.
    mem_wr16(kTileHandle, tile);
    // The handle names the 3 x 2 tile again and the colour index is still 7, so the zeros below
    // come from the look alone.
    pwl_read(1);
    EXPECT_EQ(pwl_scene()->dos_look, 1);
    EXPECT_EQ(pwl_scene()->windows_look, 0);
    EXPECT_EQ(pwl_scene()->skin_w, 0);
    EXPECT_EQ(pwl_scene()->skin_colour, 0u);
    w16_GlobalUnlock(tile);
    w16_GlobalFree(tile);
}

// ---- The menu bar and an open menu ------------------------------------------------------

class PwlMenus : public MenuKit {
  protected:
    uint16_t map = 0;

    void SetUp() override {
        MenuKit::SetUp();
        define_game_segments();
        forget_windowless();
        load_menus({{128, menu_resource({popup("&Game", {item("&New", 101), item("&Quit", 102)}),
                                         item("&Help", 900)})}});
        // The class must be named ZAN, since a window of another class in the map port is not
        // taken as the map window.
        register_menu_class("ZAN", 128);
        map = create("ZAN", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 500, 400);
        mem_wr16(vm_addr(kPortSel, 0x0004), map);
        pump();
        pwl_set(1);
    }
    void TearDown() override {
        forget_windowless();
        MenuKit::TearDown();
    }
};

TEST_F(PwlMenus, TheMenuBarGoesOnTopAndAnOpenPopupFloatsWithIt) {
    pwl_read(0);
    const WindowlessScene &s = *pwl_scene();
    const DirtyRect client = s.windows[kPwlPartMap].client;
    ASSERT_EQ(s.windows[kPwlPartMap].hwnd, map);
    ASSERT_FALSE(pwl_empty(s.menu_bar));
    EXPECT_EQ(s.menu_bar.y1, client.y0);
    EXPECT_EQ(s.menu_count, 1);
    EXPECT_TRUE(pwl_same(s.menu_pieces[0], s.menu_bar));
    const WindowlessArrangement &a = *pwl_arr();
    ASSERT_EQ(a.parts[kPwlPartBar].on, 1);
    const int32_t bar_h = s.menu_bar.y1 - s.menu_bar.y0;
    // Source row plus dy is the row in the frame: the map's first row comes right under the bar,
    // at row 20 for a bar 20 rows high.
    EXPECT_EQ(a.parts[kPwlPartMap].src.y0 + a.parts[kPwlPartMap].dy, bar_h);
    EXPECT_EQ(a.height, bar_h + (client.y1 - client.y0));

    // Open the Game menu and read while it is open.
    WindowlessScene open;
    bool seen = false;
    on_event = [&](const ObsEvent &e) {
        MenuTrackInfo mt;
        // Takes the first selection that arrives with a popup open; a selection on the bar alone
        // has no popups and is passed over. The scene is copied because pwl_scene() points at
        // shared state.
        if (seen || e.kind != OBS_MENU_SELECT || w16q_menu_state(&mt) != 1 || mt.popups < 1) return;
        pwl_read(0);
        open = *pwl_scene();
        seen = true;
    };
    press(VK_MENU);
    press(VK_DOWN);
    press(VK_ESCAPE);
    press(VK_ESCAPE);
    pump();
    // The hook refers to locals of this test, so it is cleared before an assertion can return
    // early.
    on_event = nullptr;
    ASSERT_TRUE(seen);
    ASSERT_EQ(open.float_count, 1);
    EXPECT_EQ(open.float_popup[0], 1);
    const DirtyRect popup = open.popup_rects[0];
    ASSERT_FALSE(pwl_empty(popup));
    // The saved area holds the popup and its shadow.
    EXPECT_LE(open.floats[0].x0, popup.x0);
    EXPECT_GE(open.floats[0].x1, popup.x1);
    EXPECT_GE(open.floats[0].y1, popup.y1);
    WindowlessArrangement arr;
    // Arranges the copy into a local result, so the check does not depend on what the shared scene
    // holds once the menu has closed.
    pwl_arrange(&open, &arr);
    EXPECT_EQ(arr.floats[0].owner, kPwlPartBar);
    EXPECT_TRUE(pwl_same(arr.floats[0].popup_rect, popup));
}

}  // namespace pwl_read_test_cpp
