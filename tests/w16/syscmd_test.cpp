// System commands: move and size tracking by keyboard and mouse with its
// dotted outline, the limits, the screen after a cancelled move, and the
// tracking of a press on a caption box; driven by scripted input.
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_menutrack.h"
#include "platform/w16/user/user_syscmd.h"
#include "tests/w16/menu_kit.h"

namespace syscmd_test_cpp {

constexpr uint32_t kTop = WS_OVERLAPPEDWINDOW;
constexpr uint16_t WM_USER = 0x0400;

// Gives each test a 200 by 150 window at 100, 100, so its rectangle starts as 100, 100, 300, 250.
// Events are cleared after creation, which lets tracks() hold just what the test's own commands
// record.
class SysCmdTest : public MenuKit {
  protected:
    uint16_t w = 0;

    void SetUp() override {
        MenuKit::SetUp();
        register_class("Frame", 0, 0, 6);  // white client
        w = create("Frame", kTop | WS_VISIBLE, 100, 100, 200, 150);
        pump();
        take();
        events.clear();
    }
    static W16Rect rect(int l, int t, int r, int b) {
        return W16Rect{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
                       static_cast<int16_t>(b)};
    }
    // Sends the command with the keys already queued.
    void command(uint16_t wparam, uint32_t lparam = 0) {
        // The send does not return until tracking has ended, so the key or click that ends it must
        // already be queued. The pump then works off what the loop left behind.
        w16_SendMessage(w, WM_SYSCOMMAND, wparam, static_cast<int32_t>(lparam));
        pump();
    }
    static std::vector<ObsEvent> tracks() { return events_of(OBS_SYS_TRACK); }
};

// An arrow key moves by 8 pixels, so three take the left edge from 100 to 124 and the right edge
// from 300 to 324. Tracking records a start event with value 1 and an end event with value 0.
TEST_F(SysCmdTest, KeyboardMoveByThreeRightArrows) {
    press(VK_RIGHT);
    press(VK_RIGHT);
    press(VK_RIGHT);
    press(VK_RETURN);
    command(SC_MOVE);
    EXPECT_EQ(window_rect(w), rect(124, 100, 324, 250));
    const std::vector<ObsEvent> t = tracks();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].window, w);
    EXPECT_EQ(t[0].p.menu.value, 1);
    EXPECT_EQ(t[0].p.menu.rect, rect(100, 100, 300, 250));
    EXPECT_EQ(t[1].p.menu.value, 0);
    EXPECT_EQ(t[1].p.menu.rect, rect(124, 100, 324, 250));
    EXPECT_EQ(g_outline_on, 0);
    EXPECT_EQ(w16_sys_loop_active(), 0);
    EXPECT_EQ(w16_wnd_capture(), 0);
}

// Two down arrows add 16 to top and bottom, giving 116 and 266. The pointer's move to 250, 220
// adds nothing, and the left press accepts the rectangle as Enter would.
TEST_F(SysCmdTest, KeyboardTrackingIgnoresTheMouseUntilALeftPressAccepts) {
    press(VK_DOWN);
    press(VK_DOWN);
    feed({mouse(HostEventType::MouseMove, 250, 220), mouse(HostEventType::LeftDown, 250, 220),
          mouse(HostEventType::LeftUp, 250, 220)});
    command(SC_MOVE);
    EXPECT_EQ(window_rect(w), rect(100, 116, 300, 266));
    EXPECT_EQ(w16_sys_loop_active(), 0);
    EXPECT_EQ(w16_wnd_capture(), 0);
}

// When sizing by keyboard, the first arrow along an axis just picks the edge, and later ones on
// that axis move it by 8. Right, Right takes the right edge to 308; Down, Up picks the bottom edge
// and takes it up from 250 to 242.
TEST_F(SysCmdTest, KeyboardSizeChoosesAnEdgeFirstAndEscapeLeavesTheWindow) {
    const std::vector<uint8_t> before = screen_copy();
    press(VK_RIGHT);  // the right edge
    press(VK_RIGHT);  // 8 wider
    press(VK_DOWN);   // the bottom edge
    press(VK_UP);     // 8 lower
    press(VK_ESCAPE);
    command(SC_SIZE);
    EXPECT_EQ(window_rect(w), rect(100, 100, 300, 250));
    ASSERT_EQ(tracks().size(), 2u);
    // The end event reports the last tracked rectangle even after Escape, while the window itself
    // keeps its old one.
    EXPECT_EQ(tracks()[1].p.menu.rect, rect(100, 100, 308, 242));
    EXPECT_TRUE(screen_is(before));

    press(VK_LEFT);  // the left edge
    press(VK_LEFT);  // 8 wider to the left
    press(VK_UP);    // the top edge
    press(VK_RETURN);
    command(SC_SIZE);
    EXPECT_EQ(window_rect(w), rect(92, 100, 300, 250));
}

TEST_F(SysCmdTest, SizingStopsAtTheTrackingLimits) {
    answer = [](const Seen &s, uint32_t *result) {
        if (s.message != WM_GETMINMAXINFO) return false;
        // lParam is the address of a Win16 MINMAXINFO, five points of two 16-bit values each, so
        // the fourth point starts at byte 12 and the fifth at byte 16. Returning true makes
        // *result the answer.
        mem_wr16(s.lparam + 12, 180);  // ptMinTrackSize
        mem_wr16(s.lparam + 14, 140);
        mem_wr16(s.lparam + 16, 210);  // ptMaxTrackSize
        mem_wr16(s.lparam + 18, 400);
        *result = 0;
        return true;
    };
    press(VK_RIGHT);
    for (int i = 0; i < 5; ++i) press(VK_LEFT);  // 40 narrower: stops at 180
    press(VK_DOWN);
    press(VK_UP);
    press(VK_UP);  // 16 lower: stops at 140
    press(VK_RETURN);
    command(SC_SIZE);
    // The width would be 200 - 40 = 160 and is held at 180, so the right edge ends at 280; the
    // height would be 150 - 16 = 134 and is held at 140, so the bottom ends at 240.
    EXPECT_EQ(window_rect(w), rect(100, 100, 280, 240));
    for (int i = 0; i < 5; ++i) press(VK_RIGHT);  // the right edge, then 32 wider: stops at 210
    press(VK_RETURN);
    command(SC_SIZE);
    // Of the five arrows the first picks the edge and four add 32: 180 + 32 = 212 is held at 210,
    // which puts the right edge at 310.
    EXPECT_EQ(window_rect(w), rect(100, 100, 310, 240));
}

TEST_F(SysCmdTest, WindowsThatCannotBeMovedOrSized) {
    const uint16_t fixed =
        create("Frame", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 10, 10, 80, 60);
    struct Case {
        uint16_t hwnd;
        int16_t show;  // ShowWindow before, 0 none
        uint16_t command;
    } cases[] = {
        {w, SW_SHOWMAXIMIZED, SC_MOVE},
        {w, SW_SHOWMAXIMIZED, SC_SIZE},
        {w, SW_MINIMIZE, SC_SIZE},
        {w, SW_RESTORE, SC_SIZE + 9},  // no such sizing code
        {fixed, 0, SC_SIZE},           // no thick frame
    };
    for (const Case &c : cases) {
        if (c.show != 0) w16_ShowWindow(c.hwnd, c.show);
        pump();
        // Showing the window may record events of its own, so they are dropped before the command
        // whose tracking is checked.
        events.clear();
        const W16Rect r = window_rect(c.hwnd);
        press(VK_RIGHT);
        press(VK_RETURN);  // would end a loop that started after all
        w16_SendMessage(c.hwnd, WM_SYSCOMMAND, c.command, 0);
        EXPECT_TRUE(tracks().empty()) << c.command;
        EXPECT_EQ(window_rect(c.hwnd), r);
        // With no loop to take them, the two key presses are still queued; they are drained here
        // so that they cannot steer the next case.
        pump();
    }
    // A minimized window can be moved.
    w16_ShowWindow(w, SW_MINIMIZE);
    pump();
    events.clear();
    press(VK_DOWN);
    press(VK_RETURN);
    const W16Rect icon = window_rect(w);
    w16_SendMessage(w, WM_SYSCOMMAND, SC_MOVE, 0);
    EXPECT_EQ(window_rect(w).top, icon.top + 8);
}

TEST_F(SysCmdTest, TheOutlineInvertsEverySecondPixelOfAThreePixelFrame) {
    const std::vector<uint8_t> before = screen_copy();
    std::vector<uint8_t> with_outline;
    W16Rect shown{};
    int32_t width = 0;
    // The start event arrives when the outline is already on the screen, so this is the moment to
    // copy the pixels and ask for the tracked rectangle.
    on_event = [&](const ObsEvent &e) {
        if (e.kind == OBS_SYS_TRACK && e.p.menu.value == 1) {
            with_outline = screen_copy();
            EXPECT_EQ(w16_sys_track_info(&shown, &width), 1);
        }
    };
    press(VK_ESCAPE);
    command(SC_MOVE);
    ASSERT_FALSE(with_outline.empty());
    EXPECT_EQ(shown, rect(100, 100, 300, 250));
    EXPECT_EQ(width, 3);
    for (int32_t y = 0; y < w16_screen_h; ++y) {
        for (int32_t x = 0; x < w16_screen_w; ++x) {
            const bool inside = x >= 100 && x < 300 && y >= 100 && y < 250;
            const bool frame = inside && (x < 103 || x >= 297 || y < 103 || y >= 247);
            const size_t at = static_cast<size_t>(y) * w16_screen_w + x;
            // The pattern follows screen coordinates, not the window's: at 100, 100 the sum is
            // even and the pixel is inverted, at 101, 100 it is left alone. Inverting the same
            // pixels twice restores them, which is how the screen comes back.
            const uint8_t want =
                frame && (x + y) % 2 == 0 ? static_cast<uint8_t>(~before[at]) : before[at];
            ASSERT_EQ(with_outline[at], want) << x << "," << y;
        }
    }
    EXPECT_TRUE(screen_is(before));
    EXPECT_EQ(w16_sys_track_info(&shown, &width), 0);
}

TEST_F(SysCmdTest, AnOutlineWhollyOffTheScreenIsStillRecordedWithoutBounds) {
    // 38 steps of 8 to the left take the 200-wide window to -204 .. -4.
    const std::vector<uint8_t> before = screen_copy();
    for (int k = 0; k < 38; ++k) press(VK_LEFT);
    press(VK_ESCAPE);
    command(SC_MOVE);
    const W16Rect off = rect(-204, 100, -4, 250);
    int drawn_off = 0;
    for (const ObsEvent &e : events_of(OBS_DRAW)) {
        if (e.p.draw->op != kDrawOpUserFrame || !(e.p.draw->rect == off)) continue;
        ++drawn_off;
        // No pixel of the frame lies on the screen, so the drawing touched nothing and its bounds
        // are the empty rectangle.
        EXPECT_EQ(e.p.draw->bounds, W16Rect{});
    }
    EXPECT_EQ(drawn_off, 2);  // drawn there and erased there
    EXPECT_EQ(window_rect(w), rect(100, 100, 300, 250));
    EXPECT_TRUE(screen_is(before));
    EXPECT_EQ(g_outline_on, 0);
}

TEST_F(SysCmdTest, DraggingTheCaptionMovesTheWindowAndACancelledMovePutsTheScreenBack) {
    feed({mouse(HostEventType::LeftDown, 200, 110), mouse(HostEventType::MouseMove, 230, 140),
          mouse(HostEventType::MouseMove, 235, 90), mouse(HostEventType::LeftUp, 235, 90)});
    pump();
    EXPECT_TRUE(
        same_sequence(only(take(), {WM_SYSCOMMAND, WM_MOVE}),
                      {{w, WM_SYSCOMMAND, 0xF012, make_lparam(200, 110)}, {w, WM_MOVE, 0, kAny}}));
    // The move is the distance from the press to the release, 35 right and 20 up, so 100, 100
    // becomes 135, 80. The point in between leaves no trace, and a single WM_MOVE shows that the
    // window moves once, at the end.
    EXPECT_EQ(window_rect(w), rect(135, 80, 335, 230));

    pump();
    const std::vector<uint8_t> before = screen_copy();
    // The press at y 90 hits the caption in its new place, 10 pixels below the top at 80.
    feed({mouse(HostEventType::LeftDown, 200, 90), mouse(HostEventType::MouseMove, 100, 50),
          key_down(VK_ESCAPE), key_up(VK_ESCAPE), mouse(HostEventType::LeftUp, 100, 50)});
    pump();
    EXPECT_EQ(window_rect(w), rect(135, 80, 335, 230));
    EXPECT_TRUE(screen_is(before));
}

// Right and bottom edges are exclusive, so 299, 249 is the window's last pixel. The low digit 8 in
// the command names the bottom-right corner, and a drag by 10, 15 gives 310, 265.
TEST_F(SysCmdTest, DraggingACornerSizesTheWindow) {
    feed({mouse(HostEventType::LeftDown, 299, 249), mouse(HostEventType::MouseMove, 309, 264),
          mouse(HostEventType::LeftUp, 309, 264)});
    pump();
    EXPECT_TRUE(same_sequence(only(take(), {WM_SYSCOMMAND}),
                              {{w, WM_SYSCOMMAND, SC_SIZE + 8, make_lparam(299, 249)}}));
    EXPECT_EQ(window_rect(w), rect(100, 100, 310, 265));
    // The top-left corner moves the left and top edges only.
    feed({mouse(HostEventType::LeftDown, 100, 100), mouse(HostEventType::MouseMove, 90, 120),
          mouse(HostEventType::LeftUp, 90, 120)});
    pump();
    EXPECT_EQ(window_rect(w), rect(90, 120, 310, 265));
}

TEST_F(SysCmdTest, OtherMessagesRunWithTheOutlineHidden) {
    // Starts at -1 so that a WM_USER that was not dispatched during tracking cannot pass for a
    // hidden outline, which reads as 0.
    int outline_seen = -1;
    answer = [&](const Seen &s, uint32_t *) {
        if (s.message == WM_USER) {
            W16Rect r;
            int32_t width;
            outline_seen = w16_sys_track_info(&r, &width);
        }
        return false;
    };
    w16_queue_post(w, WM_USER, 0, 0);
    press(VK_LEFT);
    press(VK_RETURN);
    command(SC_MOVE);
    EXPECT_EQ(outline_seen, 0);
    EXPECT_EQ(window_rect(w), rect(92, 100, 292, 250));
}

// Ends tracking from inside a dispatched message, once by destroying the window and once by a
// quit. WM_USER is posted ahead of the keys, so the loop meets it before Enter could accept a
// move.
TEST_F(SysCmdTest, AWindowThatDiesOrAQuitEndsTrackingWithoutMoving) {
    answer = [this](const Seen &s, uint32_t *) {
        if (s.message == WM_USER) w16_DestroyWindow(w);
        return false;
    };
    w16_queue_post(w, WM_USER, 0, 0);
    press(VK_RIGHT);
    press(VK_RETURN);
    command(SC_MOVE);
    EXPECT_FALSE(w16_wnd_is_window(w));
    EXPECT_EQ(g_outline_on, 0);
    EXPECT_EQ(w16_sys_loop_active(), 0);
    EXPECT_EQ(w16_wnd_capture(), 0);

    w = create("Frame", kTop | WS_VISIBLE, 100, 100, 200, 150);
    pump();
    answer = [](const Seen &s, uint32_t *) {
        if (s.message == WM_USER) w16_PostQuitMessage(3);
        return false;
    };
    w16_queue_post(w, WM_USER, 0, 0);
    press(VK_RIGHT);
    press(VK_RETURN);
    // Sent without the pump in command(), so that nothing runs between the end of tracking and the
    // check that the quit is still pending.
    w16_SendMessage(w, WM_SYSCOMMAND, SC_MOVE, 0);
    EXPECT_EQ(window_rect(w), rect(100, 100, 300, 250));
    EXPECT_EQ(w16_queue_quit_pending(), 1);
    EXPECT_EQ(g_quit_code, 3);
}

TEST_F(SysCmdTest, TheSimpleCommands) {
    command(SC_MAXIMIZE);
    EXPECT_NE(w16_wnd_style(w) & WS_MAXIMIZE, 0u);
    command(SC_RESTORE);
    EXPECT_EQ(window_rect(w), rect(100, 100, 300, 250));
    command(SC_MINIMIZE);
    EXPECT_NE(w16_wnd_style(w) & WS_MINIMIZE, 0u);
    command(SC_RESTORE);
    take();
    command(SC_TASKLIST);
    // take() is unfiltered here: the task list command must cause no further message to the
    // window.
    EXPECT_TRUE(same_sequence(take(), {{w, WM_SYSCOMMAND, SC_TASKLIST, 0}}));
    command(SC_CLOSE);
    EXPECT_FALSE(w16_wnd_is_window(w));
}

class BoxTest : public SysCmdTest {
  protected:
    W16Rect box(int which) const {
        W16Rect r;
        EXPECT_TRUE(w16_wnd_box_rect(w, which, &r));
        return r;
    }
};

// The release decides: inside the box it sends the command with the release point, outside it
// sends none, wherever the pointer went in between.
TEST_F(BoxTest, AReleaseInsideTheBoxActsAndOneOutsideDoesNot) {
    const W16Rect max = box(2);
    const int32_t x = max.left + 5, y = max.top + 5;
    // Out of the box and released outside: nothing.
    feed({mouse(HostEventType::LeftDown, x, y), mouse(HostEventType::MouseMove, x - 40, y),
          mouse(HostEventType::LeftUp, x - 40, y)});
    pump();
    EXPECT_TRUE(only(take(), {WM_SYSCOMMAND}).empty());
    // Out and back in: acts with the release point. (The press lies far
    // enough from the first not to make a double click.)
    feed({mouse(HostEventType::LeftDown, x + 3, y), mouse(HostEventType::MouseMove, x - 40, y),
          mouse(HostEventType::MouseMove, x + 1, y), mouse(HostEventType::LeftUp, x + 1, y)});
    pump();
    EXPECT_TRUE(same_sequence(only(take(), {WM_SYSCOMMAND}),
                              {{w, WM_SYSCOMMAND, SC_MAXIMIZE, make_lparam(x + 1, y)}}));
    EXPECT_NE(w16_wnd_style(w) & WS_MAXIMIZE, 0u);
    // The maximize box of a maximized window restores it.
    pump();
    // Maximizing moved the boxes, so the rectangle has to be read again; the one in max no longer
    // matches.
    const W16Rect again = box(2);
    feed({mouse(HostEventType::LeftDown, again.left + 3, again.top + 3),
          mouse(HostEventType::LeftUp, again.left + 4, again.top + 3)});
    pump();
    EXPECT_TRUE(same_sequence(
        only(take(), {WM_SYSCOMMAND}),
        {{w, WM_SYSCOMMAND, SC_RESTORE, make_lparam(again.left + 4, again.top + 3)}}));
    EXPECT_EQ(window_rect(w), rect(100, 100, 300, 250));
    // The minimize box.
    pump();
    const W16Rect min = box(1);
    feed({mouse(HostEventType::LeftDown, min.left + 3, min.top + 3),
          mouse(HostEventType::LeftUp, min.left + 3, min.top + 3)});
    pump();
    EXPECT_TRUE(
        same_sequence(only(take(), {WM_SYSCOMMAND}),
                      {{w, WM_SYSCOMMAND, SC_MINIMIZE, make_lparam(min.left + 3, min.top + 3)}}));
}

// WM_USER is posted while the button press is being handled, so the box's loop dispatches it with
// the box still held. Its handler samples the pressed face and then releases the capture, which
// ends the loop without a button release.
TEST_F(BoxTest, TheBoxIsDrawnPressedWhileHeldAndALostCaptureActsWithTheStartingPoint) {
    const W16Rect max = box(2);
    int loop_active = -1;
    uint8_t top_row = 0;
    answer = [&](const Seen &s, uint32_t *) {
        if (s.message == WM_NCLBUTTONDOWN) w16_queue_post(s.hwnd, WM_USER, 0, 0);
        if (s.message == WM_USER) {
            loop_active = w16_sys_loop_active();
            top_row = pixel(max.left + 4, max.top);
            w16_ReleaseCapture();
        }
        return false;
    };
    feed({mouse(HostEventType::LeftDown, max.left + 5, max.top + 6)});
    pump();
    EXPECT_EQ(loop_active, 1);
    EXPECT_EQ(top_row, slot(0x808080));  // the pressed face's dark top row
    const W16Rect now = box(2);          // of the maximized window, raised
    EXPECT_EQ(pixel(now.left + 4, now.top), slot(0xFFFFFF));
    // With no release point to use, the command carries the point of the press, and the window is
    // maximized all the same.
    EXPECT_TRUE(
        same_sequence(only(take(), {WM_SYSCOMMAND}),
                      {{w, WM_SYSCOMMAND, SC_MAXIMIZE, make_lparam(max.left + 5, max.top + 6)}}));
    feed({mouse(HostEventType::LeftUp, max.left + 5, max.top + 6)});
    pump();
}

// Calls the box tracking directly, first with a point one pixel left of the box and then with a
// point inside it while the loop flag is taken. Both must return without the capture and without a
// command.
TEST_F(BoxTest, APressOutsideTheBoxOrInsideAnotherLoopStartsNothing) {
    const W16Rect max = box(2);
    w16_syscmd_box(w, 2, make_lparam(max.left - 1, max.top));
    EXPECT_EQ(w16_wnd_capture(), 0);
    ASSERT_EQ(w16_sys_loop_begin(), 1);
    w16_syscmd_box(w, 2, make_lparam(max.left + 1, max.top + 1));
    EXPECT_EQ(w16_wnd_capture(), 0);
    w16_sys_loop_end();
    EXPECT_TRUE(only(take(), {WM_SYSCOMMAND}).empty());
}

}  // namespace syscmd_test_cpp
