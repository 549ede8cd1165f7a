// The mouse routing of the queue's hooks: the target window and hit code,
// capture, double clicks at their time and distance limits, the non-client
// form, activation by a click, and clicks refused by a disabled window.
#include "platform/vm/vm_mem.h"
#include "platform/w16/user/queue.h"
#include "tests/w16/wnd_kit.h"

namespace {

// Feeds raw button and move entries in screen coordinates to the input queue and checks what
// PeekMessage makes of them. An entry is not routed when it is posted but when next() peeks: then
// the target window, the hit code and the message form are decided, and the questions sent to the
// window's procedure on the way are recorded. Tests therefore call take() to drop the messages of
// window creation, then input(), then next(), and compare both the message returned and the
// recorded sequence.
constexpr uint16_t kNcLButtonUp = 0x00A2;

// The two classes differ only in CS_DBLCLKS, which decides whether a second press in the client
// area can become a double click.
class MouseTest : public WndTest {
  protected:
    void SetUp() override {
        WndTest::SetUp();
        register_class("Dbl", CS_DBLCLKS);
        register_class("Single");
    }
    // Enters a raw button or move at a point with the entry time given.
    static void input(uint16_t message, int x, int y, uint32_t time_ms = 0) {
        ASSERT_EQ(w16_queue_post_input(0, message, 0, 0, static_cast<int16_t>(x),
                                       static_cast<int16_t>(y)),
                  0);
        // The time is put into the newest entry after posting, so double clicks don't depend on
        // the clock. It must happen before next() routes the entry.
        g_input[g_ninput - 1].time = time_ms;
    }
    // The next mouse message (client or non-client) PeekMessage gives, or
    // nothing (message 0).
    static W16Msg next() {
        W16Msg m;
        const uint32_t at = scratch(0x2800);
        // The filter starts at the non-client mouse messages, above WM_PAINT, so paints pending
        // from window creation stay queued and are not mistaken for an answer. When nothing is
        // left, the default message with number 0 is returned.
        if (!w16_PeekMessage(at, 0, WM_NCMOUSEMOVE, WM_MOUSELAST, PM_REMOVE)) return m;
        w16_msg_read(at, &m);
        return m;
    }
};

TEST_F(MouseTest, DoubleClicksAtTheirTimeAndDistanceLimits) {
    // The time limit is inclusive: 500 ms still pairs, 501 does not. The distance is not
    // symmetric: offsets from -2 to +1 pair, as in a 4 pixel wide box around the first press,
    // while +2 and -3 fall outside.
    const struct {
        const char *cls;
        uint32_t dt;
        int dx, dy;
        uint16_t want;
    } cases[] = {
        {"Dbl", 500, 1, 1, WM_LBUTTONDBLCLK}, {"Dbl", 501, 0, 0, WM_LBUTTONDOWN},
        {"Dbl", 0, 2, 0, WM_LBUTTONDOWN},     {"Dbl", 0, -2, -2, WM_LBUTTONDBLCLK},
        {"Dbl", 0, 0, -3, WM_LBUTTONDOWN},    {"Single", 10, 0, 0, WM_LBUTTONDOWN},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.cls << " " << c.dt << " " << c.dx << "," << c.dy);
        // Cases share the same times and place, so without a reset the first press of one could
        // pair with the last press of the one before.
        w16_user_reset();
        register_class(c.cls, std::string(c.cls) == "Dbl" ? CS_DBLCLKS : 0);
        const uint16_t w = create(c.cls, WS_POPUP | WS_VISIBLE, 100, 100, 100, 100);
        input(WM_LBUTTONDOWN, 150, 150, 70'000);
        // Every entry is taken out before the next is posted, so the first press has been routed
        // and remembered when the second is judged.
        EXPECT_EQ(next().message, WM_LBUTTONDOWN);
        input(WM_LBUTTONUP, 150, 150, 70'000);
        EXPECT_EQ(next().message, WM_LBUTTONUP);
        input(WM_LBUTTONDOWN, 150 + c.dx, 150 + c.dy, 70'000 + c.dt);
        const W16Msg m = next();
        EXPECT_EQ(m.hwnd, w);
        EXPECT_EQ(m.message, c.want);
        // The window's client area starts at (100, 100), so the press at 150 arrives as 50 plus
        // the offset.
        EXPECT_EQ(m.lparam, make_lparam(50 + c.dx, 50 + c.dy));
    }
}

TEST_F(MouseTest, AThirdPressAfterADoubleClickStartsANewPair) {
    create("Dbl", WS_POPUP | WS_VISIBLE, 100, 100, 100, 100);
    const uint16_t want[] = {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK};
    for (int i = 0; i < 4; ++i) {
        // Presses at 1000, 1100, 1200 and 1300 ms are all close enough to pair with the one
        // before. The third is still a plain press, so a double click must clear the remembered
        // press. No releases are posted between them.
        input(WM_LBUTTONDOWN, 150, 150, 1000 + 100 * i);
        EXPECT_EQ(next().message, want[i]) << i;
    }
}

TEST_F(MouseTest, ADoublePressOnACaptionIsANonClientDoubleClickForAnyClass) {
    const uint16_t w = create("Single", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100);
    // Row 10 is within the caption. Non-client messages carry the hit code in wParam and screen
    // coordinates in lParam, unlike the client form.
    input(WM_LBUTTONDOWN, 100, 10, 1000);
    W16Msg m = next();
    EXPECT_EQ(m.hwnd, w);
    EXPECT_EQ(m.message, WM_NCLBUTTONDOWN);
    EXPECT_EQ(m.wparam, HTCAPTION);
    EXPECT_EQ(m.lparam, make_lparam(100, 10));
    // 200 ms later at the same point: a double click although the class lacks CS_DBLCLKS, since
    // that style governs the client area alone.
    input(WM_LBUTTONDOWN, 100, 10, 1200);
    m = next();
    EXPECT_EQ(m.message, WM_NCLBUTTONDBLCLK);
    EXPECT_EQ(m.wparam, HTCAPTION);
}

TEST_F(MouseTest, TheCaptureTakesTheMouseWhereverItIs) {
    const uint16_t w = create("Single", WS_POPUP | WS_VISIBLE, 300, 300, 100, 100);
    const uint16_t other = create("Single", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    w16_SetCapture(w);
    take();
    input(WM_MOUSEMOVE, 10, 20);
    const W16Msg m = next();
    EXPECT_EQ(m.hwnd, w);
    EXPECT_EQ(m.message, WM_MOUSEMOVE);
    // The point lies outside the capturing window, so its client coordinates are negative: 10 -
    // 300 = -290 and 20 - 300 = -280.
    EXPECT_EQ(m.lparam, make_lparam(-290, -280));
    EXPECT_TRUE(take().empty());  // no hit test, no cursor, no activation
    w16_ReleaseCapture();
    // The same point after the release goes to the window under it, and the hit test and cursor
    // messages are back.
    input(WM_MOUSEMOVE, 10, 20);
    EXPECT_EQ(next().hwnd, other);
    EXPECT_TRUE(
        same_sequence(take(), {
                                  {other, WM_NCHITTEST, 0, make_lparam(10, 20)},
                                  {other, WM_SETCURSOR, other, make_lparam(HTCLIENT, WM_MOUSEMOVE)},
                              }));
}

TEST_F(MouseTest, AProcedureMayActivateAndEatTheClick) {
    const uint16_t a = create("Single", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    const uint16_t b = create("Single", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
    ASSERT_EQ(w16_wnd_active(), b);
    // *r is set for every message, but it counts only when the function returns true, so the other
    // messages get their default answers.
    answer = [](const Seen &s, uint32_t *r) {
        *r = 2;  // MA_ACTIVATEANDEAT
        return s.message == WM_MOUSEACTIVATE;
    };
    take();
    input(WM_LBUTTONDOWN, 50, 50);
    EXPECT_EQ(next().message, 0);  // eaten
    EXPECT_EQ(w16_wnd_active(), a);
    EXPECT_EQ(w16_wnd_first_child(w16_GetDesktopWindow()), a);  // raised
    // Activating a window sends further messages of its own; the filter keeps those that belong to
    // the routing. The cursor message comes even though the press is then eaten.
    const std::vector<Seen> got = only(take(), {WM_NCHITTEST, WM_MOUSEACTIVATE, WM_SETCURSOR});
    EXPECT_TRUE(
        same_sequence(got, {
                               {a, WM_NCHITTEST, 0, make_lparam(50, 50)},
                               {a, WM_MOUSEACTIVATE, a, make_lparam(HTCLIENT, WM_LBUTTONDOWN)},
                               {a, WM_SETCURSOR, a, make_lparam(HTCLIENT, WM_LBUTTONDOWN)},
                           }));
}

TEST_F(MouseTest, TheAnswerToMouseActivateDecidesActivationAndDelivery) {
    const struct {
        uint32_t answer;
        bool activated, delivered;
    } cases[] = {
        {1, true, true},    // MA_ACTIVATE
        {2, true, false},   // MA_ACTIVATEANDEAT
        {3, false, true},   // MA_NOACTIVATE
        {4, false, false},  // MA_NOACTIVATEANDEAT
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        w16_user_reset();
        register_class("Single");
        const uint16_t a = create("Single", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
        const uint16_t b = create("Single", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
        ASSERT_EQ(w16_wnd_active(), b);
        // Static so that the lambda can read it without a capture; it is assigned anew in each
        // round.
        static uint32_t reply;
        reply = c.answer;
        answer = [](const Seen &s, uint32_t *r) {
            *r = reply;
            return s.message == WM_MOUSEACTIVATE;
        };
        take();
        input(WM_LBUTTONDOWN, 50, 60);
        const W16Msg m = next();
        // When the press is eaten next() gives its default message, so both the number and the
        // window are 0.
        EXPECT_EQ(m.message, c.delivered ? WM_LBUTTONDOWN : 0);
        EXPECT_EQ(m.hwnd, c.delivered ? a : 0);
        EXPECT_EQ(w16_wnd_active(), c.activated ? a : b);
        EXPECT_EQ(w16_wnd_first_child(w16_GetDesktopWindow()), c.activated ? a : b);
        // Whatever the answer, both messages are sent once and in this order; only the activation
        // and the delivery depend on it.
        EXPECT_TRUE(
            same_sequence(only(take(), {WM_MOUSEACTIVATE, WM_SETCURSOR}),
                          {
                              {a, WM_MOUSEACTIVATE, a, make_lparam(HTCLIENT, WM_LBUTTONDOWN)},
                              {a, WM_SETCURSOR, a, make_lparam(HTCLIENT, WM_LBUTTONDOWN)},
                          }));
        answer = nullptr;
    }
}

TEST_F(MouseTest, AClickOnAControlOfADisabledDialogGoesToTheDialogAsRefused) {
    // A dialog with a control, disabled while a box it owns is open.
    const uint16_t dlg = create("Single", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200);
    create("Single", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, dlg, 1);
    w16_EnableWindow(dlg, 0);
    take();
    input(WM_LBUTTONDOWN, 120, 120);  // on the control
    // Posting alone leaves the entry unrouted; the peek in the next line does the work.
    EXPECT_EQ(g_input[0].routing, kRouteAwaiting);
    EXPECT_EQ(next().message, 0);  // consumed
    EXPECT_EQ(w16_queue_input_count(), 0);
    // The hit test and the activation message are in the filter to show that they were not sent.
    // The dialog, not the control under the point, gets the cursor message with HTERROR as its hit
    // code.
    EXPECT_TRUE(same_sequence(only(take(), {WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEACTIVATE}),
                              {
                                  {dlg, WM_SETCURSOR, dlg, make_lparam(HTERROR, WM_LBUTTONDOWN)},
                              }));
    // Routed, the entry names the dialog with the refused hit code.
    input(WM_LBUTTONUP, 120, 120);
    W16Msg m;
    // Peeks without removing, unlike next(), because the routed entry is examined in g_input
    // afterwards.
    ASSERT_TRUE(w16_PeekMessage(scratch(0x2800), 0, WM_NCMOUSEMOVE, WM_MOUSELAST, 0));
    w16_msg_read(scratch(0x2800), &m);
    EXPECT_EQ(m.hwnd, dlg);
    EXPECT_EQ(m.message, kNcLButtonUp);
    // HTERROR is negative, -2, and wParam is an unsigned 16-bit value, so it has to be compared as
    // 65534.
    EXPECT_EQ(m.wparam, static_cast<uint16_t>(HTERROR));
    EXPECT_EQ(m.lparam, make_lparam(120, 120));
    EXPECT_EQ(g_input[0].hit, HTERROR);
}

TEST_F(MouseTest, DisabledWindowsPassOrRefuseTheClick) {
    const uint16_t p = create("Single", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200);
    const uint16_t c = create("Single", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, p, 1);
    w16_EnableWindow(c, 0);
    take();
    input(WM_LBUTTONDOWN, 120, 120);
    W16Msg m = next();
    EXPECT_EQ(m.hwnd, p);  // passed over the disabled child
    // The child covers 100..150, so the point is on it, but the coordinates are relative to the
    // parent: 120 - 100 = 20.
    EXPECT_EQ(m.lparam, make_lparam(20, 20));
    // A disabled top-level window (a modal box owns the input): refused.
    w16_EnableWindow(p, 0);
    take();
    // A point on the parent and away from the child, so that only the parent's own state decides.
    input(WM_LBUTTONDOWN, 250, 250);
    EXPECT_EQ(next().message, 0);
    EXPECT_TRUE(
        same_sequence(take(), {
                                  {p, WM_SETCURSOR, p, make_lparam(HTERROR, WM_LBUTTONDOWN)},
                              }));
    // Nothing under the point: the event is dropped.
    input(WM_LBUTTONDOWN, 500, 400);
    EXPECT_EQ(next().message, 0);
    // The empty queue tells a dropped event from one that is still waiting for a window.
    EXPECT_EQ(w16_queue_input_count(), 0);
}

}  // namespace
