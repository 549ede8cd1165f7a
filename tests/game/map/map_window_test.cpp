// The map window, the game's main window: where it opens (the last run's
// rectangle, or beside the side windows over the desktop's height, never
// wider than the map), what its data block and scroll bars start with, a
// generated world shown in it (a golden picture of the screen); its
// procedure's messages, the polled clicks, centring on a square at the
// map's edges, the on-screen test of a rectangle and the picture restored
// after a dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/kernel/kernel_global.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_menu.h"
#include "platform/w16/user/user_wnd.h"
#include "tests/game/map/side_windows_kit.h"

namespace map_window_test_cpp {

using namespace gv;

constexpr uint16_t kCtlColorEdit = 1;
constexpr uint16_t kMfGrayed = 1;
constexpr uint16_t kQuitCommand = 115;

uint32_t at(int x, int y) {
    return uint32_t(uint16_t(y)) << 16 | uint16_t(x);
}

class MapWindowTest : public SideWindowsTest {
  protected:
    void SetUp() override {
        SideWindowsTest::SetUp();
        // The main window's class, as the program's first instance
        // registers it; the map window is not made yet.
        call_c(kSite, InitApplication, g_hInstance.get(), uint16_t{0});
        call_c(kSite, GR_PortClose, g_mapOffscreenPort.addr);
        g_hMapWindowData = 0;
        for (int x = 0; x < 80; ++x)
            for (int y = 0; y < 50; ++y) g_tileVisibility[x][y] = uint8_t(1 << kHuman);
    }
    // The map window opened with this saved rectangle of the last run, then
    // the two side windows at their defaults, as the start-up opens them.
    void open(const std::vector<int> &saved = {}) {
        const RectRecord r = g_preferences.mapRect();
        auto v = [&saved](size_t k) { return k < saved.size() ? int16_t(saved[k]) : int16_t{0}; };
        r.left() = v(0);
        r.top() = v(1);
        r.right() = v(2);
        r.bottom() = v(3);
        call_c(kSite, WdwMapOpen);
        open_windows({}, {});
    }
    // The map window opened at (200, 0), then sized by the user so that its
    // client area is w x h.
    void open_client(int w, int h) {
        w16_set_screen_size(800, 600);
        open({200, 0, 200 + w, h});
        const std::vector<int> c = client_rect(map()), r = window_rect(map());
        w16_MoveWindow(map(), 200, 0, int16_t(w + (r[2] - r[0]) - c[2]),
                       int16_t(h + (r[3] - r[1]) - c[3]), 1);
        ASSERT_EQ(client_rect(map()), (std::vector<int>{0, 0, w, h}));
    }
    static uint16_t map() { return g_mapWindowPort.window(); }
    static uint32_t send(uint16_t message, uint16_t wparam, uint32_t lparam) {
        return call_pascal(kSite, WdwMapProc, map(), message, wparam, lparam);
    }
    static std::vector<int16_t> queued() {
        std::vector<int16_t> keys;
        for (int16_t i = 0; i < g_keyQueueCount; ++i) keys.push_back(g_keyQueue[i]);
        return keys;
    }
    std::vector<GameCall> calls_of(const std::string &name, size_t from = 0) const {
        std::vector<GameCall> out;
        for (size_t i = from; i < calls().size(); ++i)
            if (calls()[i].name == name) out.push_back(calls()[i]);
        return out;
    }
    static std::pair<int, int> scroll_range(int16_t bar) {
        const uint32_t r = w16_GlobalLock(w16_GlobalAlloc(0x42, 4));
        w16_GetScrollRange(map(), bar, r, fp_add(r, 2));
        return {int16_t(mem_rd16(r)), int16_t(mem_rd16(fp_add(r, 2)))};
    }
    static int thumb(int16_t bar) {
        const int16_t pos = w16_SetScrollPos(map(), bar, 0, 0);
        w16_SetScrollPos(map(), bar, pos, 0);
        return pos;
    }
    // The map window's client area on the screen blacked out.
    static void black_out() {
        const std::vector<int> c = client_rect(map());
        const auto [x0, y0] = to_screen(map(), 0, 0);
        for (int y = 0; y < c[3]; ++y)
            for (int x = 0; x < c[2]; ++x)
                w16_screen()[size_t(y0 + y) * size_t(w16_screen_w) + size_t(x0 + x)] = 0;
    }
};

TEST_F(MapWindowTest, ItOpensAtTheSavedRectangleOrBesideTheSideWindowsNeverWiderThanTheMap) {
    const int cx = g_cxFrame;
    struct Case {
        const char *what;
        int screen_w, screen_h;
        std::vector<int> saved;
        std::vector<int> window;  // the rectangle the block keeps
    };
    const Case cases[] = {
        {"no saved rectangle", 640, 480, {}, {2 * cx + 160, 0, 640, 480}},
        {"159 wide: the default", 640, 480, {10, 20, 169, 300}, {2 * cx + 160, 0, 640, 480}},
        {"159 high: the default", 640, 480, {10, 20, 300, 179}, {2 * cx + 160, 0, 640, 480}},
        {"160 x 160: taken", 640, 480, {10, 20, 170, 180}, {10, 20, 170, 180}},
        {"wider than the map: held to 2560", 2726, 1600, {0, 0, 2700, 900}, {0, 0, 2560, 900}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        w16_set_screen_size(c.screen_w, c.screen_h);
        g_hMapWindowData = 0;
        open(c.saved);
        ASSERT_NE(map(), 0);
        const Block b = block_of(g_hMapWindowData);
        EXPECT_EQ(b.kind, 1);
        EXPECT_EQ(b.window, c.window);
        EXPECT_EQ(b.x, c.window[0]);
        EXPECT_EQ(b.y, c.window[1]);
        EXPECT_EQ(b.limits, (std::vector<int>{450, 350, 0x7FFF, 0x7FFF}));
        EXPECT_EQ(b.port, g_mapWindowPort.addr);
        EXPECT_EQ(b.visible, 1);
        const std::vector<int> client = client_rect(map());
        EXPECT_EQ(b.client, client);
        const RectRecord r = g_mapWindowPort.rect();
        EXPECT_EQ((std::vector<int>{r.left(), r.top(), r.right(), r.bottom()}), client);
        EXPECT_EQ(g_mapWindowPort.palette(), g_hGodPalette);
        // The picture and the view follow the client area.
        EXPECT_EQ(g_mapOffscreenPort.width(), client[2]);
        EXPECT_EQ(g_mapOffscreenPort.height(), client[3]);
        EXPECT_EQ(g_mapViewCols, client[2] / 32);
        EXPECT_EQ(g_mapViewRows, client[3] / 32);
        EXPECT_EQ(g_mapViewLeft, 0);
        EXPECT_EQ(g_mapViewTop, 0);
    }
    // Maximized on the widest screen, the client area stays within the map's
    // width: a wider one would draw columns that wrap twice.
    constexpr int16_t kSwMaximize = 3;
    w16_ShowWindow(map(), kSwMaximize);
    EXPECT_GT(client_rect(map())[3], 900);
    EXPECT_LE(client_rect(map())[2], 2560);
    EXPECT_EQ(g_mapOffscreenPort.width(), client_rect(map())[2]);
    // The title is the game's text.
    const uint32_t title = w16_GlobalLock(w16_GlobalAlloc(0x42, 64));
    w16_GetWindowText(map(), title, 64);
    EXPECT_EQ(read_text(title), facts().str("map.text_4884"));
    // The scroll bars and the greyed menu of the last one.
    EXPECT_EQ(scroll_range(0), (std::pair<int, int>{0, 2560}));
    EXPECT_EQ(scroll_range(1), (std::pair<int, int>{0, 1600}));
    EXPECT_EQ(thumb(0), 1280);
    EXPECT_EQ(thumb(1), 800);
    const uint16_t menu = w16_GetMenu(map());
    ASSERT_NE(menu, 0);
    for (uint16_t item = 701; item <= 709; ++item)
        EXPECT_EQ(w16_EnableMenuItem(menu, item, kMfGrayed), kMfGrayed) << item;
}

TEST_F(MapWindowTest, AGeneratedWorldShowsInTheWindow) {
    seed_world(0x0061, 0x61, {1, 1, 1, 1});
    call_c(kSite, GenerateWorldMap, int16_t{0});
    // The human has seen the east of the view only.
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 50; ++y) g_tileVisibility[x][y] = x >= 36 ? uint8_t(1 << kHuman) : 0;
    open_client(480, 320);
    watch(FR_SetMapViewAndRedraw, {2, 2, 2});
    call_c(kSite, CenterMapViewOn, int16_t{kHuman}, int16_t{40}, int16_t{25});
    EXPECT_EQ(calls_of("SetMapViewAndRedraw"),
              (std::vector<GameCall>{{"SetMapViewAndRedraw", {kHuman, 33, 20}}}));
    const IndexedPicture p = client_picture(map());
    dump_test_picture("map_window", p);
    EXPECT_TRUE(matches_golden(p, std::string(ZAN_MAP_GOLDEN_DIR) + "/map_window.png"));
    // The screen shows the off-screen picture; painting shows it again.
    black_out();
    w16_InvalidateRect(map(), 0, 0);
    w16_UpdateWindow(map());
    EXPECT_EQ(client_picture(map()).pixels, p.pixels);
    // A hidden window paints nothing.
    const uint32_t b = w16_GlobalLock(g_hMapWindowData);
    mem_wr8(fp_add(b, 44), 0);
    w16_GlobalUnlock(g_hMapWindowData);
    black_out();
    w16_InvalidateRect(map(), 0, 0);
    w16_UpdateWindow(map());
    EXPECT_EQ(client_picture(map()).pixels, std::vector<uint8_t>(p.pixels.size(), 0));
}

TEST_F(MapWindowTest, TheProcedureRecordsKeysCommandsAndTheMouseForThePollingCode) {
    open_client(480, 320);
    const uint32_t count = g_mapWndProcMsgCount;
    // Keys: a direction digit for a navigation code, 0 for any other.
    g_keyQueueCount = 0;
    send(win16::WM_CHAR, 'a', 0);
    send(win16::WM_CHAR, 0x26, 0);
    EXPECT_EQ(queued(), (std::vector<int16_t>{0, '8'}));
    // A menu command is kept for the polling code; closing is command 115.
    EXPECT_EQ(send(win16::WM_COMMAND, 305, 0x0001'0002), 0u);
    EXPECT_EQ(g_pendingCommand, 1);
    EXPECT_EQ(g_pendingCommandId, 305);
    EXPECT_EQ(g_pendingCommandLParam, 0x0001'0002u);
    EXPECT_EQ(g_pendingCommandHwnd, map());
    EXPECT_EQ(send(win16::WM_CLOSE, 0, 0), 0u);
    EXPECT_EQ(g_pendingCommandId, kQuitCommand);
    // A dialog's colours; any other control's are not given.
    const uint16_t dc = g_mapWindowPort.dc();
    EXPECT_EQ(send(win16::WM_CTLCOLOR, dc, uint32_t(win16::CTLCOLOR_DLG) << 16),
              g_hGrayBrush.get());
    EXPECT_EQ(send(win16::WM_CTLCOLOR, dc, uint32_t(kCtlColorEdit) << 16), 0u);
    // Another application active, then the game again.
    send(win16::WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(g_appInactive, 1);
    send(win16::WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(g_appInactive, 0);
    // Tracking: the smallest size from the limits and the frame, the largest
    // held to the map's width.
    EXPECT_EQ(min_max(WdwMapProc, map()),
              (std::vector<int>{450 + g_cxFrame, 350 + g_cyFrame, 2560 + 2 * g_cxFrame, 0x7FFF}));

    // The mouse: a move goes to the move cursor unless another application
    // is active; the buttons are recorded.
    watch(FR_UpdateMapMoveCursor, {4});
    send(win16::WM_MOUSEMOVE, 0, at(40, 50));
    g_appInactive = 1;
    send(win16::WM_MOUSEMOVE, 0, at(41, 50));
    g_appInactive = 0;
    EXPECT_EQ(g_lastMouseLParam, at(41, 50));
    EXPECT_EQ(calls_of("UpdateMapMoveCursor"),
              (std::vector<GameCall>{{"UpdateMapMoveCursor", {at(40, 50)}}}));
    struct Press {
        uint16_t message;
        int any, left, right, middle;
    };
    const Press presses[] = {
        {win16::WM_LBUTTONDOWN, 1, 1, 0, 0}, {win16::WM_LBUTTONUP, 0, 0, 0, 0},
        {win16::WM_RBUTTONDOWN, 1, 0, 1, 0}, {win16::WM_RBUTTONUP, 0, 0, 0, 0},
        {win16::WM_MBUTTONDOWN, 0, 0, 0, 1}, {win16::WM_MBUTTONUP, 0, 0, 0, 0},
    };
    int x = 10;
    for (const Press &p : presses) {
        SCOPED_TRACE(p.message);
        g_mouseHwnd = 0;
        x += 10;
        send(p.message, 0, at(x, 77));
        if (p.message != win16::WM_MBUTTONUP) {
            EXPECT_EQ(g_mouseX, x);
            EXPECT_EQ(g_mouseY, 77);
            EXPECT_EQ(g_mouseHwnd, map());
        }
        EXPECT_EQ(g_mouseAnyButtonDown, p.any);
        EXPECT_EQ(g_mouseButtonDown, p.left);
        EXPECT_EQ(g_rightButtonDown, p.right);
        EXPECT_EQ(g_middleButtonDown, p.middle);
    }
    // A left click while the cursor shows a direction moves the unit: the
    // direction is queued where the mouse last was, the cursor reset.
    watch(FR_SetGameCursor, {2});
    g_keyQueueCount = 0;
    g_mouseDirectionKey = 3;
    g_mouseX = 0;
    send(win16::WM_LBUTTONDOWN, 0, at(300, 200));
    EXPECT_EQ(queued(), (std::vector<int16_t>{3}));
    EXPECT_EQ(g_mouseDirectionKey, 0);
    EXPECT_EQ(g_moveClickPos[0], 41);
    EXPECT_EQ(g_moveClickPos[1], 50);
    EXPECT_EQ(g_mouseX, 0);
    EXPECT_EQ(g_mouseButtonDown, 0);
    EXPECT_EQ(calls_of("SetGameCursor").back(), (GameCall{"SetGameCursor", {129}}));
    // Every call was counted.
    EXPECT_EQ(g_mapWndProcMsgCount, count + 19);
}

TEST_F(MapWindowTest, TheScrollBarsTheTimerAndASizeChange) {
    open_client(480, 320);
    watch(FR_SetMapViewAndRedraw, {2, 2, 2});
    watch(FR_ScrollMapHorizontal, {2});
    watch(FR_ScrollMapVertical, {2});
    watch(FR_CyclePaletteColors, {2});
    // A thumb dropped: 40 columns is its resting place.
    struct Drop {
        int left, pos, column;
    };
    for (Drop d : {Drop{10, 0, 50}, Drop{70, 2560, 30}, Drop{5, 1280, 5}, Drop{0, 1312, 1}}) {
        SCOPED_TRACE(d.pos);
        g_mapViewLeft = int16_t(d.left);
        g_mapViewTop = 7;
        const size_t from = calls().size();
        send(win16::WM_HSCROLL, uint16_t(win16::SB_THUMBPOSITION), uint32_t(d.pos));
        EXPECT_EQ(
            calls_of("SetMapViewAndRedraw", from),
            (std::vector<GameCall>{{"SetMapViewAndRedraw", {kHuman, uint32_t(d.column), 7}}}));
    }
    size_t from = calls().size();
    g_mapViewLeft = 12;
    send(win16::WM_VSCROLL, uint16_t(win16::SB_THUMBPOSITION), 640);
    EXPECT_EQ(calls_of("SetMapViewAndRedraw", from),
              (std::vector<GameCall>{{"SetMapViewAndRedraw", {kHuman, 12, 20}}}));
    // Lines and pages scroll.
    from = calls().size();
    send(win16::WM_HSCROLL, 1, 0);
    send(win16::WM_VSCROLL, 3, 0);
    EXPECT_EQ(calls_of("ScrollMapHorizontal", from),
              (std::vector<GameCall>{{"ScrollMapHorizontal", {1}}}));
    EXPECT_EQ(calls_of("ScrollMapVertical", from),
              (std::vector<GameCall>{{"ScrollMapVertical", {3}}}));
    // The palette timer, whatever its id, turns the colours when there is
    // a palette.
    from = calls().size();
    send(win16::WM_TIMER, 1, 0);
    send(win16::WM_TIMER, 7, 0);
    const uint16_t palette = g_hGodPalette;
    g_hGodPalette = 0;
    send(win16::WM_TIMER, 1, 0);
    g_hGodPalette = palette;
    EXPECT_EQ(calls_of("CyclePaletteColors", from).size(), 2u);

    // The user makes the window larger: the picture and the view follow.
    watch(FR_ResizeMapWindow, {4, 2});
    const std::vector<int> w = window_rect(map());
    w16_MoveWindow(map(), int16_t(w[0]), int16_t(w[1]), int16_t(w[2] - w[0] + 64),
                   int16_t(w[3] - w[1] + 32), 1);
    EXPECT_FALSE(calls_of("ResizeMapWindow").empty());
    EXPECT_EQ(client_rect(map()), (std::vector<int>{0, 0, 544, 352}));
    EXPECT_EQ(g_mapOffscreenPort.width(), 544);
    EXPECT_EQ(g_mapOffscreenPort.height(), 352);
    EXPECT_EQ(g_mapViewCols, 17);
    EXPECT_EQ(g_mapViewRows, 11);
    EXPECT_EQ(block_of(g_hMapWindowData).client, (std::vector<int>{0, 0, 544, 352}));

    // While the city screen holds the window a size change is kept for it,
    // and the window cannot be closed.
    g_mapWindowLocked = 1;
    g_pendingCommand = 0;
    from = calls().size();
    EXPECT_EQ(send(win16::WM_SIZE, 0, at(600, 400)), 0u);
    EXPECT_EQ(send(win16::WM_CLOSE, 0, 0), 0u);
    EXPECT_EQ(g_pendingCommand, 0);
    EXPECT_TRUE(calls_of("ResizeMapWindow", from).empty());
    EXPECT_EQ(g_mapResizePending, 1);
    std::vector<uint16_t> kept;
    for (int k = 0; k < 5; ++k) kept.push_back(g_deferredMapSizeMsg[k]);
    EXPECT_EQ(kept, (std::vector<uint16_t>{map(), win16::WM_SIZE, 0, 600, 400}));
    // Another window's messages are not answered.
    EXPECT_EQ(
        call_pascal(kSite, WdwMapProc, uint16_t(map() + 1), win16::WM_CHAR, uint16_t{'a'}, 0u), 0u);
    g_mapWindowLocked = 0;
}

TEST_F(MapWindowTest, MovesPaletteChangesAndTheEnd) {
    open_client(480, 320);
    // Moved: the position words and the window rectangle follow.
    const std::vector<int> w = window_rect(map());
    w16_MoveWindow(map(), 230, 14, int16_t(w[2] - w[0]), int16_t(w[3] - w[1]), 1);
    const Block b = block_of(g_hMapWindowData);
    EXPECT_EQ(b.window, window_rect(map()));
    EXPECT_EQ(b.window[0], 230);
    const auto [sx, sy] = to_screen(map(), 0, 0);
    EXPECT_EQ(b.x, sx);
    EXPECT_EQ(b.y, sy);
    // Another window's palette realised: the map is painted again from its
    // picture; its own realisation paints nothing.
    call_c(kSite, CenterMapViewOn, int16_t{kHuman}, int16_t{10}, int16_t{10});
    const IndexedPicture shown = client_picture(map());
    ASSERT_NE(shown.pixels, std::vector<uint8_t>(shown.pixels.size(), 0));
    const uint16_t other = g_statusWindowPort.window();
    for (const uint16_t from : {other, map()}) {
        SCOPED_TRACE(from == other ? "another window" : "its own");
        w16_UpdateWindow(map());
        black_out();
        send(win16::WM_PALETTECHANGED, from, 0);
        w16_UpdateWindow(map());
        EXPECT_EQ(client_picture(map()).pixels,
                  from == other ? shown.pixels : std::vector<uint8_t>(shown.pixels.size(), 0));
    }
    // Before the data block exists (while the window opens) a move and the
    // tracking sizes change nothing.
    const uint16_t data = g_hMapWindowData;
    g_hMapWindowData = 0;
    const uint32_t mmi = w16_GlobalLock(w16_GlobalAlloc(0x42, 20));
    for (uint16_t k = 0; k < 10; ++k) mem_wr16(fp_add(mmi, uint16_t(2 * k)), 0x55AA);
    EXPECT_EQ(send(win16::WM_GETMINMAXINFO, 0, mmi), 0u);
    EXPECT_EQ(send(win16::WM_MOVE, 0, at(7, 9)), 0u);
    for (uint16_t k = 0; k < 10; ++k) EXPECT_EQ(mem_rd16(fp_add(mmi, uint16_t(2 * k))), 0x55AA);
    g_hMapWindowData = data;
    EXPECT_EQ(block_of(g_hMapWindowData).x, sx);
    // Destroyed: the game's message loop ends.
    EXPECT_EQ(w16_queue_quit_pending(), 0);
    EXPECT_EQ(send(win16::WM_DESTROY, 0, 0), 0u);
    EXPECT_NE(w16_queue_quit_pending(), 0);
}

TEST_F(MapWindowTest, APollReportsTheButtonAndWhereItWasPressed) {
    open_client(480, 320);
    watch(FR_CenterMapOnSmMapClick, {4, 2, 2});
    watch(FR_FlushInputEvents, {});
    // A dialog is open: its port's window.
    const uint16_t dialog = 0x7E02;
    const WindowPort dialog_port{w16_GlobalLock(w16_GlobalAlloc(0x42, WindowPort::kSize))};
    dialog_port.window() = dialog;
    struct Case {
        const char *what;
        uint16_t hwnd;
        int left, right;
        int x, y;
        int button, click_x, click_y;
        bool centred;
    };
    const uint16_t world = g_worldMapWindowPort.window(), status = g_statusWindowPort.window();
    const Case cases[] = {
        {"left in the map", map(), 1, 0, 200, 100, 1, 200, 100, false},
        {"right in the map", map(), 0, 1, 30, 40, 2, 30, 40, false},
        {"both: the left", map(), 1, 1, 30, 40, 1, 30, 40, false},
        {"no button", map(), 0, 0, 30, 40, 0, 0, 0, false},
        {"in the status window: ignored", status, 1, 0, 30, 40, 0, 0, 0, false},
        {"in the world map: centred there", world, 1, 0, 30, 40, 0, 0, 0, true},
        {"in a dialog: its units", dialog, 1, 0, 160, 80, 1, 100, 50, false},
        {"in a dialog, left of it", dialog, 0, 1, -16, 8, 2, -10, 5, false},
        {"in a dialog: truncated toward zero", dialog, 1, 0, -17, -3, 1, -10, -1, false},
        {"in another window", uint16_t(status + 100), 1, 0, 30, 40, 1, 0, 0, false},
        {"no window", 0, 1, 0, 30, 40, 1, 0, 0, false},
    };
    g_currentDialogPort = dialog_port.addr;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_mouseHwnd = c.hwnd;
        g_mouseX = int16_t(c.x);
        g_mouseY = int16_t(c.y);
        g_mouseButtonDown = int16_t(c.left);
        g_rightButtonDown = int16_t(c.right);
        g_clickX = 999;
        const uint32_t port = g_graf;
        const size_t from = calls().size();
        call_c(kSite, PollMouseClick);
        EXPECT_EQ(g_mouseClickButton, c.button);
        EXPECT_EQ(g_clickX, c.click_x);
        EXPECT_EQ(g_clickY, c.click_y);
        EXPECT_EQ(g_graf, port);
        if (c.centred) {
            EXPECT_EQ(calls_of("CenterMapOnSmMapClick", from),
                      (std::vector<GameCall>{
                          {"CenterMapOnSmMapClick", {g_worldMapWindowPort.addr, 30, 40}}}));
            EXPECT_EQ(calls_of("FlushInputEvents", from).size(), 1u);
            EXPECT_EQ(g_mouseButtonDown, 0);  // the flush cleared it
        } else {
            EXPECT_TRUE(calls_of("CenterMapOnSmMapClick", from).empty());
            // The flags stay until the button is released.
            EXPECT_EQ(g_mouseButtonDown, c.left);
        }
    }
    // With no dialog open the dialog's window is any other window.
    g_currentDialogPort = 0;
    g_mouseHwnd = dialog;
    g_mouseButtonDown = 1;
    call_c(kSite, PollMouseClick);
    EXPECT_EQ(g_clickX, 0);
    // The poll handles a pending message first: a click queued for the map
    // window is reported at once.
    g_mouseButtonDown = 0;
    w16_queue_post(map(), win16::WM_LBUTTONDOWN, 0, at(64, 96));
    call_c(kSite, PollMouseClick);
    EXPECT_EQ(g_mouseClickButton, 1);
    EXPECT_EQ(g_clickX, 64);
    EXPECT_EQ(g_clickY, 96);
}

TEST_F(MapWindowTest, CentringOnASquareAtTheMapsEdges) {
    open_client(480, 320);
    watch(FR_SetMapViewAndRedraw, {2, 2, 2});
    struct Case {
        int cols, rows, x, y;
        int asked_x, asked_y, left, top;
    };
    const Case cases[] = {
        {15, 10, 0, 25, -7, 20, 73, 20},   // the west edge: the view wraps
        {15, 10, 79, 25, 72, 20, 72, 20},  // the east edge
        {15, 10, 1, 25, -6, 20, 74, 20},
        {15, 10, 40, 0, 33, -5, 33, -5},   // the north edge: black rows above
        {15, 10, 40, 49, 33, 44, 33, 44},  // the south edge
        {18, 12, 40, 2, 31, -4, 31, -4},
        {18, 12, 0, 0, -9, -6, 71, -6},
        {18, 12, 79, 49, 70, 43, 70, 43},
        {1, 1, 0, 49, 0, 49, 0, 49},  // a view of one square: no shift
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        g_mapViewCols = int16_t(c.cols);
        g_mapViewRows = int16_t(c.rows);
        const size_t from = calls().size();
        call_c(kSite, CenterMapViewOn, int16_t{kHuman}, int16_t(c.x), int16_t(c.y));
        EXPECT_EQ(calls_of("SetMapViewAndRedraw", from),
                  (std::vector<GameCall>{{"SetMapViewAndRedraw",
                                          {kHuman, uint16_t(c.asked_x), uint16_t(c.asked_y)}}}));
        EXPECT_EQ(g_mapViewLeft, c.left);
        EXPECT_EQ(g_mapViewTop, c.top);
    }
}

TEST_F(MapWindowTest, ARectangleIsOnScreenWhenItMeetsTheClientArea) {
    open_client(480, 320);
    struct Case {
        int x, y, w, h, on;
    };
    const Case cases[] = {
        {100, 100, 32, 32, 1},       {-31, 10, 32, 32, 1},
        {-32, 10, 32, 32, 0},        {470, 310, 32, 32, 1},
        {480, 10, 32, 32, 1},  // an empty meeting on the right edge counts
        {481, 10, 32, 32, 0},        {10, 321, 32, 32, 0},
        {-32, -32, 32, 32, 0},  // an empty meeting at the origin does not
        {-500, -500, 2000, 2000, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        cpu.ax = 0x5A00;
        EXPECT_EQ(call_c(kSite, IsRectOnMapScreen, int16_t(c.x), int16_t(c.y), int16_t(c.w),
                         int16_t(c.h)),
                  c.on);
        EXPECT_EQ(cpu.ax >> 8, 0x5A) << "a byte result: AH as it was";
    }
}

TEST_F(MapWindowTest, AfterADialogThePictureIsCopiedAgain) {
    open_client(480, 320);
    call_c(kSite, CenterMapViewOn, int16_t{kHuman}, int16_t{10}, int16_t{10});
    const IndexedPicture shown = client_picture(map());
    watch(FR_RedrawMapWindow, {4, 2});
    watch(FR_RedrawSmMapIfViewMoved, {});
    watch(FR_DrawSmTiles, {4});
    const size_t from = calls().size();
    black_out();
    call_c(kSite, RestoreMapAfterDialog, g_mapWindowPort.addr);
    EXPECT_EQ(client_picture(map()).pixels, shown.pixels);
    EXPECT_EQ(names_since(from),
              (std::vector<std::string>{"RedrawMapWindow", "RedrawSmMapIfViewMoved"}));
    EXPECT_EQ(calls()[from].args, (std::vector<uint32_t>{g_mapWindowPort.addr, 2}));
    // The view moved meanwhile: the world map follows. A hidden map is not
    // copied.
    g_mapViewLeft = 11;
    const uint32_t b = w16_GlobalLock(g_hMapWindowData);
    mem_wr8(fp_add(b, 44), 0);
    w16_GlobalUnlock(g_hMapWindowData);
    black_out();
    call_c(kSite, RestoreMapAfterDialog, g_mapWindowPort.addr);
    EXPECT_EQ(names_since(from),
              (std::vector<std::string>{"RedrawMapWindow", "RedrawSmMapIfViewMoved",
                                        "RedrawSmMapIfViewMoved", "DrawSmTiles"}));
    EXPECT_EQ(client_picture(map()).pixels, std::vector<uint8_t>(shown.pixels.size(), 0));
}

}  // namespace map_window_test_cpp
