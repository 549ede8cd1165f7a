// The window manager's classes, procedures, creation and destruction,
// showing, activation, focus, capture, z-order and geometry, checked as the
// message sequences the window procedures see.
#include <cstring>

#include "platform/host/host.h"
#include "platform/vm/vm_mem.h"
#include "platform/vm/vm_scratch.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_wnd_int.h"
#include "tests/w16/wnd_kit.h"

namespace {

// This style brings a caption, a thick frame and the minimize and maximize boxes. With frame 3 and
// caption 19 the client area is 6 narrower and 25 lower than the window, so 200 x 100 gives 194 x
// 75, and creation asks WM_GETMINMAXINFO.
constexpr uint32_t kTop = WS_OVERLAPPEDWINDOW;
// Without any frame the client area equals the window rectangle and WM_GETMINMAXINFO is not asked,
// which keeps the expected coordinates and message lists short.
constexpr uint32_t kPlainPopup = WS_POPUP;
// Expected as the lParam of WM_ACTIVATEAPP and as the hInstance word of the CREATESTRUCT.
constexpr uint16_t kApp = kGameInstance;

// The tests read two records. take() hands over the messages the window procedures saw since the
// last take(), and events_of() picks from the observer events, which last until events.clear(). A
// test therefore empties both after its set-up, so that only the call under test is compared. The
// answer hook runs inside the procedure: returning true answers the message with *r, returning
// false leaves it to the ordinary handling.
class WindowTest : public WndTest {
  protected:
    void SetUp() override {
        WndTest::SetUp();
        // A class atom is 0xC000 plus the table index, and the built-in classes hold indexes 0 to
        // 7. A failure here is fatal, so the test body does not run without its class.
        ASSERT_EQ(register_class("Test"), 0xC008);  // after the eight built-in classes
    }
};

TEST_F(WindowTest, AVisibleOverlappedWindowIsMadeInTheDocumentedOrder) {
    // No window has been active before, so this creation goes through the whole activation as
    // well: the application is told first, then the palette, the frame, the activation and the
    // focus. Each message that would name a previous window carries 0.
    const uint16_t w = create("Test", kTop | WS_VISIBLE, 10, 20, 200, 100, 0, 0, "Main");
    // Handles go up in steps of two from the desktop's 0x2000, so the first window of a test is
    // 0x2002.
    ASSERT_EQ(w, 0x2002);
    // Client: frame 3, caption 19: (13, 42, 207, 117), 194 x 75.
    EXPECT_TRUE(same_sequence(take(), {
                                          {w, WM_GETMINMAXINFO, 0},
                                          {w, WM_NCCREATE, 0},
                                          {w, WM_NCCALCSIZE, 0, 0},
                                          {w, WM_CREATE, 0},
                                          {w, WM_SIZE, 0, make_lparam(194, 75)},
                                          {w, WM_MOVE, 0, make_lparam(13, 42)},
                                          {w, WM_SHOWWINDOW, 1, 0},
                                          {w, WM_NCPAINT, 1, 0},
                                          {w, WM_ERASEBKGND, kAny, 0},
                                          {w, WM_ACTIVATEAPP, 1, kApp},
                                          {w, WM_QUERYNEWPALETTE, 0, 0},
                                          {w, WM_NCACTIVATE, 1, 0},
                                          {w, WM_ACTIVATE, 1, 0},
                                          {w, WM_SETFOCUS, 0, 0},
                                      }));
    EXPECT_STREQ(w16_wnd_text(w), "Main");
    EXPECT_EQ(w16_wnd_active(), w);
    EXPECT_EQ(w16_wnd_focus(), w);
    EXPECT_EQ(client_rect_screen(w), (W16Rect{13, 42, 207, 117}));
}

TEST_F(WindowTest, ChildrenAreMadeWithoutActivationAndTellTheirParent) {
    // The border moves the client origin one pixel in, to (101, 51), so a position taken from the
    // window's corner instead of the client origin would show in the child's rectangle.
    const uint16_t p = create("Test", kPlainPopup | WS_VISIBLE | WS_BORDER, 100, 50, 300, 200);
    take();
    // The id 7 comes back in the high word of the WM_PARENTNOTIFY lParam, with the child's handle
    // in the low word.
    const uint16_t c = create("Test", WS_CHILD | WS_VISIBLE, 10, 20, 50, 30, p, 7);
    ASSERT_NE(c, 0);
    // The child's window is at the parent's client origin (101, 51) plus (10, 20).
    EXPECT_EQ(window_rect(c), (W16Rect{111, 71, 161, 101}));
    // No WM_GETMINMAXINFO comes, because the child is neither overlapped nor thick-framed, and no
    // activation message follows the erasing. WM_MOVE gives the position relative to the parent's
    // client area, (10, 20), not the screen position (111, 71).
    EXPECT_TRUE(same_sequence(take(), {
                                          {c, WM_NCCREATE, 0},
                                          {c, WM_NCCALCSIZE, 0, 0},
                                          {c, WM_CREATE, 0},
                                          {c, WM_SIZE, 0, make_lparam(50, 30)},
                                          {c, WM_MOVE, 0, make_lparam(10, 20)},
                                          {p, WM_PARENTNOTIFY, WM_CREATE, make_lparam(c, 7)},
                                          {c, WM_SHOWWINDOW, 1, 0},
                                          {c, WM_NCPAINT, 1, 0},
                                          {c, WM_ERASEBKGND, kAny, 0},
                                      }));
    // The first child is the topmost; a later one goes below it.
    const uint16_t d = create("Test", WS_CHILD, 0, 0, 5, 5, p, 8);
    EXPECT_EQ(w16_wnd_first_child(p), c);
    EXPECT_EQ(w16_wnd_next(c), d);
    EXPECT_EQ(w16_GetDlgItem(p, 8), d);
    EXPECT_EQ(w16_GetParent(d), p);
    // A new top-level window is above all others.
    const uint16_t q = create("Test", kPlainPopup, 0, 0, 5, 5);
    // Being hidden makes no difference to the place in the z-order: q was made without WS_VISIBLE
    // and still goes above the visible p.
    EXPECT_EQ(w16_wnd_first_child(w16_GetDesktopWindow()), q);
    EXPECT_EQ(w16_wnd_next(q), p);
    // A child needs a parent that exists.
    EXPECT_EQ(create("Test", WS_CHILD, 0, 0, 5, 5, 0x2FFE), 0);
}

// Creation can fail by a refusing answer or because the window dies inside one of its own
// messages. Both must end in a 0 handle, a dead window and no showing, whichever message it
// happens in.
TEST_F(WindowTest, CreationStopsWhenTheProcedureRefusesOrDestroysTheWindow) {
    struct Case {
        uint16_t message;
        uint32_t result;  // answered, or destroys the window when 0xDEAD
    } cases[] = {
        {WM_NCCREATE, 0},      {WM_CREATE, 0xFFFFFFFF}, {WM_GETMINMAXINFO, 0xDEAD},
        {WM_NCCREATE, 0xDEAD}, {WM_CREATE, 0xDEAD},
    };
    // The windows are asked for with kTop because only an overlapped or thick-framed style sends
    // the WM_GETMINMAXINFO that one case waits for.
    for (const Case &k : cases) {
        answer = [&k](const Seen &s, uint32_t *r) {
            if (s.message != k.message) return false;
            if (k.result == 0xDEAD) {
                // The answer 1 set after this would count as consent to WM_NCCREATE and is not the
                // -1 that refuses WM_CREATE. Creation can therefore fail only by noticing that the
                // window is gone. The destruction sends other messages than the one waited for, so
                // the hook does not destroy twice.
                w16_DestroyWindow(s.hwnd);
                *r = 1;
            } else {
                *r = k.result;
            }
            return true;
        };
        const uint16_t w = create("Test", kTop | WS_VISIBLE, 0, 0, 200, 100);
        EXPECT_EQ(w, 0) << message_name(k.message);
        const std::vector<Seen> got = take();
        // create() returned 0, so the first message seen is the only source of the dead window's
        // handle. The check is fatal because got[0] is read next.
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(w16_wnd_is_window(got[0].hwnd), 0);
        EXPECT_TRUE(only(got, {WM_SHOWWINDOW, WM_ACTIVATE}).empty()) << message_name(k.message);
    }
}

TEST_F(WindowTest, UseDefaultPlacesTopLevelWindowsAtTheOrigin) {
    // CW_USEDEFAULT in x makes y meaningless, and in cx makes cy meaningless: the 99 and the 5 are
    // dropped and the window gets (0, 0) and the screen's 640 x 480.
    const uint16_t a = create("Test", kPlainPopup, CW_USEDEFAULT, 99, CW_USEDEFAULT, 5);
    EXPECT_EQ(window_rect(a), (W16Rect{0, 0, 640, 480}));
    // Position and size are defaulted separately: here y is dropped again, but 120 x 80 is kept.
    const uint16_t b = create("Test", kPlainPopup, CW_USEDEFAULT, 99, 120, 80);
    EXPECT_EQ(window_rect(b), (W16Rect{0, 0, 120, 80}));
    // A child keeps x unchanged: -32768 from its parent's origin, 16-bit.
    const uint16_t c = create("Test", WS_CHILD, CW_USEDEFAULT, 5, 10, 10, b);
    // The parent's client origin is (0, 0), so the left edge is the given x itself. The cast
    // states the value as the signed 16-bit number a rectangle holds.
    EXPECT_EQ(window_rect(c).left, static_cast<int16_t>(-32768));
}

TEST_F(WindowTest, CreationSizeAndMoveReportTheClientAreaAfterTheMinMaxClamp) {
    // The parent has no frame: its client origin is (100, 50).
    const uint16_t p = create("Test", kPlainPopup, 100, 50, 400, 300);
    // Each case gives the requested rectangle and what comes of it. The window rectangle is in
    // screen coordinates, while the WM_MOVE halves are relative to the parent's client area for a
    // child and to the screen for a top-level window.
    struct Case {
        uint32_t style;
        bool in_parent;
        int x, y, cx, cy;
        W16Rect window;
        uint32_t size;  // WM_SIZE lParam
        uint32_t move;  // WM_MOVE lParam
        bool clamped;   // an OBS_WND_RECT from the old to the new rectangle
    } cases[] = {
        // A bordered child: its client origin minus the parent's.
        {WS_CHILD | WS_BORDER,
         true,
         10,
         20,
         50,
         30,
         {110, 70, 160, 100},
         make_lparam(48, 28),
         make_lparam(11, 21),
         false},
        // A frameless pop-up left of and above the screen: negative halves.
        {kPlainPopup,
         false,
         -50,
         -20,
         40,
         30,
         {-50, -20, -10, 10},
         make_lparam(40, 30),
         make_lparam(-50, -20),
         false},
        // A thick frame smaller than the minimum tracking size: 100 x 28.
        {kPlainPopup | WS_THICKFRAME,
         false,
         5,
         5,
         50,
         10,
         {5, 5, 105, 33},
         make_lparam(94, 22),
         make_lparam(8, 8),
         true},
        // ... or larger than the maximum tracking size: the screen + 6.
        {kPlainPopup | WS_THICKFRAME,
         false,
         0,
         0,
         1000,
         900,
         {0, 0, 646, 486},
         make_lparam(640, 480),
         make_lparam(3, 3),
         true},
        // A child with a thick frame is clamped too.
        {WS_CHILD | WS_THICKFRAME,
         true,
         10,
         20,
         30,
         10,
         {110, 70, 210, 98},
         make_lparam(94, 22),
         make_lparam(13, 23),
         true},
        // An overlapped window within the limits is asked but left alone.
        {kTop,
         false,
         0,
         0,
         200,
         100,
         {0, 0, 200, 100},
         make_lparam(194, 75),
         make_lparam(3, 22),
         false},
    };
    for (const Case &k : cases) {
        // Windows of earlier cases stay alive, so both records are emptied each round, or their
        // messages and rectangle events would be counted again.
        take();
        events.clear();
        const uint16_t w = create("Test", k.style, k.x, k.y, k.cx, k.cy, k.in_parent ? p : 0);
        ASSERT_NE(w, 0);
        EXPECT_EQ(window_rect(w), k.window) << std::hex << k.style;
        // WM_SIZE comes before WM_MOVE, and both describe the rectangle after the clamp. For the
        // thick-framed 50 x 10 pop-up at (5, 5) the window becomes 100 x 28, so the size is 94 x
        // 22 and the position (8, 8).
        EXPECT_TRUE(same_sequence(only(take(), {WM_SIZE, WM_MOVE}),
                                  {{w, WM_SIZE, 0, k.size}, {w, WM_MOVE, 0, k.move}}))
            << std::hex << k.style;
        const std::vector<ObsEvent> rects = events_of(OBS_WND_RECT);
        // The event is tied to a change, not to the question: the last case is asked for its
        // limits, lies within them and must record nothing.
        ASSERT_EQ(rects.size(), k.clamped ? 1u : 0u) << std::hex << k.style;
        if (k.clamped) {
            // The old rectangle is the request before the clamp, turned into screen coordinates.
            // For the clamped child that is left 100 + 10 = 110 and top 50 + 20 = 70, so (110, 70,
            // 140, 80) becomes (110, 70, 210, 98).
            const int16_t left = static_cast<int16_t>((k.in_parent ? 100 : 0) + k.x);
            const int16_t top = static_cast<int16_t>((k.in_parent ? 50 : 0) + k.y);
            EXPECT_EQ(rects[0].p.rect.old_rect,
                      (W16Rect{left, top, static_cast<int16_t>(left + k.cx),
                               static_cast<int16_t>(top + k.cy)}));
            EXPECT_EQ(rects[0].p.rect.new_rect, k.window);
        }
    }
}

TEST_F(WindowTest, CreationRecordsTheWindowAndTheSiblingAboveIt) {
    const uint16_t p = create("Test", kPlainPopup, 0, 0, 100, 100);
    // The events of p's own creation are dropped, so the indexes below start at c1.
    events.clear();
    const uint16_t c1 = create("Test", WS_CHILD | WS_BORDER, 0, 0, 10, 10, p, 21);
    const uint16_t c2 = create("Test", WS_CHILD, 0, 0, 10, 10, p, 22);
    // Giving p to a window without WS_CHILD makes p its owner, not its parent, so it joins the
    // desktop's children. The create event names the desktop and the z-order event places it at
    // the top there.
    const uint16_t top = create("Test", kPlainPopup, 0, 0, 10, 10, p, 0);
    const std::vector<ObsEvent> made = events_of(OBS_WND_CREATE);
    // Fatal, since the elements are indexed right after it; the same holds for the z-order list
    // below.
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0].window, c1);
    EXPECT_EQ(made[0].p.create.style, WS_CHILD | WS_BORDER);
    EXPECT_EQ(made[0].p.create.parent_or_owner, p);
    EXPECT_EQ(made[0].p.create.id, 21);
    EXPECT_EQ(made[1].p.create.id, 22);
    // An owned top-level window's parent is the desktop.
    EXPECT_EQ(made[2].window, top);
    EXPECT_EQ(made[2].p.create.parent_or_owner, w16_GetDesktopWindow());
    // A creation also records one z-order event, whose first word is the sibling directly above
    // the new window, or 0 when there is none.
    const std::vector<ObsEvent> z = events_of(OBS_WND_ZORDER);
    ASSERT_EQ(z.size(), 3u);
    EXPECT_EQ(z[0].window, c1);
    EXPECT_EQ(z[0].p.u16[0], 0);  // the only child: at the top
    EXPECT_EQ(z[1].window, c2);
    EXPECT_EQ(z[1].p.u16[0], c1);  // below the first child
    EXPECT_EQ(z[2].window, top);
    EXPECT_EQ(z[2].p.u16[0], 0);
}

TEST_F(WindowTest, AChildWithoutParentNotificationTellsItsParentNothing) {
    const uint16_t p = create("Test", kPlainPopup, 0, 0, 100, 100);
    // The kit's create() is bypassed here in order to pass the extended style as the first
    // argument.
    const uint16_t c = w16_create_window(WS_EX_NOPARENTNOTIFY, "Test", 0, 0, WS_CHILD, 0, 0, 10, 10,
                                         p, 3, kApp, 0);
    ASSERT_NE(c, 0);
    // Nothing has been taken since the start, so the check below covers both moments at which a
    // child would tell its parent: its creation and its destruction.
    w16_DestroyWindow(c);
    EXPECT_TRUE(only(take(), {WM_PARENTNOTIFY}).empty());
}

TEST_F(WindowTest, TheUserResetLeavesOnlyTheDesktopAndTheBuiltInClasses) {
    const uint16_t a = create("Test", kTop | WS_VISIBLE, 0, 0, 200, 100);
    create("Test", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, a, 1);
    // Together with the activation and the focus gained at creation, this leaves all three handles
    // set, so the reset has something to clear in each of them.
    w16_SetCapture(a);
    ASSERT_EQ(w16_wnd_active(), a);
    w16_user_reset();
    EXPECT_EQ(w16_wnd_active(), 0);
    EXPECT_EQ(w16_wnd_focus(), 0);
    EXPECT_EQ(w16_wnd_capture(), 0);
    // This has to be asked before the next creation, because the first new window gets the number
    // 0x2002 again and a would then name a living window.
    EXPECT_EQ(w16_wnd_is_window(a), 0);
    const uint16_t desk = w16_GetDesktopWindow();
    EXPECT_EQ(desk, 0x2000);
    EXPECT_EQ(w16_wnd_style(desk), WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
    EXPECT_EQ(window_rect(desk), (W16Rect{0, 0, 640, 480}));
    EXPECT_EQ(w16_wnd_first_child(desk), 0);
    EXPECT_EQ(w16_GetParent(desk), 0);
    EXPECT_STREQ(w16_wnd_text(desk), "");
    EXPECT_EQ(w16_wnd_class_is(desk, "#32769"), 1);
    // The game's classes are gone, the built-in ones kept in their places.
    EXPECT_EQ(create("Test", kPlainPopup, 0, 0, 10, 10), 0);
    // Refused because the built-in class of that name, compared without regard to case, survived
    // the reset.
    EXPECT_EQ(register_class("button"), 0);
    // Getting index 8 again shows that the game's classes freed their places and the built-in ones
    // did not move.
    EXPECT_EQ(register_class("Test"), 0xC008);
    // The handles start again after the desktop's, and the application is
    // inactive again: the first activation tells it once more.
    take();
    const uint16_t b = create("Test", kTop | WS_VISIBLE, 0, 0, 200, 100);
    EXPECT_EQ(b, 0x2002);
    // WM_ACTIVATEAPP is sent when the application goes from inactive to active. Had the reset kept
    // that state, b would be activated without it.
    EXPECT_TRUE(same_sequence(only(take(), {WM_ACTIVATEAPP}), {{b, WM_ACTIVATEAPP, 1, kApp}}));
}

TEST_F(WindowTest, DestroyingAFamilyNotifiesParentsFirstAndFinishesChildrenFirst) {
    const uint16_t p = create("Test", kTop | WS_VISIBLE, 0, 0, 300, 200);
    const uint16_t c = create("Test", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, p, 1);
    const uint16_t g = create("Test", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, c, 2);
    // Made last and visible, so this pop-up is the active window when the destruction starts. Its
    // owner is p, and w16_GetParent gives the owner for a top-level window that has one.
    const uint16_t owned = create("Test", kPlainPopup | WS_VISIBLE, 0, 0, 20, 20, p);
    EXPECT_EQ(w16_GetParent(owned), p);  // the owner
    take();
    events.clear();
    EXPECT_EQ(w16_DestroyWindow(p), 1);
    // Hiding and activation send many more messages in between; the filter leaves the three that
    // show the nesting.
    const std::vector<Seen> got = only(take(), {WM_DESTROY, WM_NCDESTROY, WM_SHOWWINDOW});
    // The owned window is finished before p is even hidden. Within p, WM_DESTROY goes down from
    // parent to child while the handles are still good, and WM_NCDESTROY comes back up, so a
    // parent outlives its children. Only p gets WM_SHOWWINDOW in its own tree, as hiding it takes
    // the children along.
    EXPECT_TRUE(same_sequence(got, {
                                       {owned, WM_SHOWWINDOW, 0, 0},
                                       {owned, WM_DESTROY, 0, 0},
                                       {owned, WM_NCDESTROY, 0, 0},
                                       {p, WM_SHOWWINDOW, 0, 0},
                                       {p, WM_DESTROY, 0, 0},
                                       {c, WM_DESTROY, 0, 0},
                                       {g, WM_DESTROY, 0, 0},
                                       {g, WM_NCDESTROY, 0, 0},
                                       {c, WM_NCDESTROY, 0, 0},
                                       {p, WM_NCDESTROY, 0, 0},
                                   }));
    std::vector<uint16_t> gone;
    for (const ObsEvent &e : events_of(OBS_WND_DESTROY)) gone.push_back(e.window);
    // The observer event follows the order of WM_NCDESTROY, not that of WM_DESTROY: the grandchild
    // goes before the child and the child before p.
    EXPECT_EQ(gone, (std::vector<uint16_t>{owned, g, c, p}));
    for (uint16_t h : {p, c, g, owned}) EXPECT_EQ(w16_wnd_is_window(h), 0);
    EXPECT_EQ(w16_wnd_active(), 0);
    EXPECT_EQ(w16_wnd_focus(), 0);
    // The desktop and a window already gone are refused.
    EXPECT_EQ(w16_DestroyWindow(w16_GetDesktopWindow()), 0);
    EXPECT_EQ(w16_DestroyWindow(p), 0);
}

TEST_F(WindowTest, OwnedWindowsGoTopmostFirstEachWithTheWindowsItOwns) {
    const uint16_t p = create("Test", kTop | WS_VISIBLE, 0, 0, 300, 200);
    // Each new top-level window goes above the others, so the z-order ends as q, o2, o1, p from
    // the top. The windows p owns are met as o2 and then o1, and o1 takes q with it first. A plain
    // walk down the z-order would have begun with q.
    const uint16_t o1 = create("Test", kPlainPopup | WS_VISIBLE, 0, 0, 50, 50, p);
    // Hidden and overlapped, to show that neither visibility nor WS_POPUP decides whether an owned
    // window is destroyed.
    const uint16_t o2 = create("Test", kTop, 0, 0, 50, 50, p);
    const uint16_t q = create("Test", kPlainPopup | WS_VISIBLE, 0, 0, 20, 20, o1);
    take();
    events.clear();
    EXPECT_EQ(w16_DestroyWindow(p), 1);
    std::vector<uint16_t> order;
    for (const Seen &s : only(take(), {WM_DESTROY})) order.push_back(s.hwnd);
    EXPECT_EQ(order, (std::vector<uint16_t>{o2, q, o1, p}));
    for (uint16_t h : {p, o1, o2, q}) EXPECT_EQ(w16_wnd_is_window(h), 0);
}

TEST_F(WindowTest, AChildMadeDuringItsParentsDestructionGoesWithIt) {
    const uint16_t p = create("Test", kPlainPopup, 0, 0, 300, 200);
    const uint16_t c = create("Test", WS_CHILD, 0, 0, 50, 50, p, 1);
    uint16_t late = 0;
    // The new child is made while its parent handles WM_DESTROY, before the children are
    // destroyed. It goes below c, so it is reached only if the list of children is read afresh
    // after each one, not copied in advance.
    answer = [&](const Seen &s, uint32_t *) {
        if (s.hwnd == p && s.message == WM_DESTROY) {
            late = create("Test", WS_CHILD, 0, 0, 10, 10, p, 2);
        }
        return false;
    };
    take();
    EXPECT_EQ(w16_DestroyWindow(p), 1);
    // A parent that is being destroyed still accepts children. If it did not, the sequence below
    // would fail for another reason.
    ASSERT_NE(late, 0);
    EXPECT_TRUE(
        same_sequence(only(take(), {WM_DESTROY, WM_NCDESTROY}), {
                                                                    {p, WM_DESTROY, 0, 0},
                                                                    {c, WM_DESTROY, 0, 0},
                                                                    {c, WM_NCDESTROY, 0, 0},
                                                                    {late, WM_DESTROY, 0, 0},
                                                                    {late, WM_NCDESTROY, 0, 0},
                                                                    {p, WM_NCDESTROY, 0, 0},
                                                                }));
    EXPECT_EQ(w16_wnd_is_window(late), 0);
}

TEST_F(WindowTest, ADestroyedChildTellsItsParent) {
    const uint16_t p = create("Test", kPlainPopup, 0, 0, 100, 100);
    const uint16_t c = create("Test", WS_CHILD, 0, 0, 5, 5, p, 9);
    take();
    // The child is hidden, so no WM_SHOWWINDOW is expected. The parent hears of the destruction
    // first, while the child's handle still names a window it can query.
    w16_DestroyWindow(c);
    EXPECT_TRUE(same_sequence(take(), {
                                          {p, WM_PARENTNOTIFY, WM_DESTROY, make_lparam(c, 9)},
                                          {c, WM_DESTROY, 0, 0},
                                          {c, WM_NCDESTROY, 0, 0},
                                      }));
    EXPECT_EQ(w16_wnd_first_child(p), 0);
}

TEST_F(WindowTest, ASecondDestroyFromWmDestroyIsRefused) {
    const uint16_t w = create("Test", kPlainPopup, 0, 0, 100, 100);
    // The start value is neither of the answers w16_DestroyWindow gives here, so a final 0 proves
    // that the hook ran and that the inner call was refused. The outer call still finishes and
    // returns 1.
    int16_t again = -1;
    answer = [&again](const Seen &s, uint32_t *) {
        if (s.message == WM_DESTROY) again = w16_DestroyWindow(s.hwnd);
        return false;
    };
    EXPECT_EQ(w16_DestroyWindow(w), 1);
    EXPECT_EQ(again, 0);
}

// Follows the activation through three losses in a row: to the owner, to the topmost visible
// window, and to nothing.
TEST_F(WindowTest, HidingOrDestroyingTheActiveWindowHandsActivationToTheOwnerOrTheTopmost) {
    const uint16_t a = create("Test", kTop | WS_VISIBLE, 0, 0, 200, 100, 0, 0, "A");
    const uint16_t b = create("Test", kTop | WS_VISIBLE, 20, 20, 200, 100, 0, 0, "B");
    // The z-order from the top is now pop, B, A. The owner A is the lowest, so choosing by z-order
    // and choosing by ownership give different windows.
    const uint16_t pop = create("Test", kPlainPopup | WS_VISIBLE, 30, 30, 50, 50, a);
    EXPECT_EQ(w16_wnd_active(), pop);
    take();
    // The pop-up goes: its owner A takes over, although B is above A.
    EXPECT_EQ(w16_ShowWindow(pop, SW_HIDE), 1);
    const std::vector<Seen> hand =
        only(take(), {WM_ACTIVATE, WM_NCACTIVATE, WM_SETFOCUS, WM_KILLFOCUS, WM_ACTIVATEAPP});
    // The pop-up drops the focus to nothing before it is deactivated, so its WM_KILLFOCUS and A's
    // WM_SETFOCUS both name 0 and not each other. The activation messages do name the other side.
    // WM_ACTIVATEAPP was let through the filter and is absent, because the activation stays within
    // the application.
    EXPECT_TRUE(same_sequence(hand, {
                                        {pop, WM_KILLFOCUS, 0, 0},
                                        {pop, WM_NCACTIVATE, 0, 0},
                                        {pop, WM_ACTIVATE, 0, a},
                                        {a, WM_NCACTIVATE, 1, 0},
                                        {a, WM_ACTIVATE, 1, pop},
                                        {a, WM_SETFOCUS, 0, 0},
                                    }));
    EXPECT_EQ(w16_wnd_active(), a);
    // A is destroyed: the topmost other visible window, B.
    w16_DestroyWindow(a);
    // The hidden pop-up belongs to A and is destroyed with it, which leaves B as the only
    // candidate.
    EXPECT_EQ(w16_wnd_active(), b);
    EXPECT_EQ(w16_wnd_focus(), b);
    // B is destroyed with nothing left: the application is deactivated.
    take();
    w16_DestroyWindow(b);
    EXPECT_EQ(w16_wnd_active(), 0);
    EXPECT_EQ(w16_wnd_focus(), 0);
    const std::vector<Seen> last = only(take(), {WM_ACTIVATEAPP});
    // With no window to take over, the application is deactivated, and the message still reaches
    // B, the window being destroyed.
    EXPECT_TRUE(same_sequence(last, {{b, WM_ACTIVATEAPP, 0, kApp}}));
}

// A child cannot be active itself, so w16_SetFocus activates its top-level window first and only
// then moves the focus to the child.
TEST_F(WindowTest, FocusToAChildOfAnInactiveWindowActivatesItsTopLevelWindowFirst) {
    const uint16_t a = create("Test", kTop | WS_VISIBLE, 0, 0, 200, 100);
    const uint16_t ca = create("Test", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, a, 1);
    const uint16_t b = create("Test", kTop | WS_VISIBLE, 20, 20, 200, 100);
    take();
    // The answer is the window that had the focus before the call, b, and not a, which holds it
    // for a moment on the way.
    EXPECT_EQ(w16_SetFocus(ca), b);
    // The focus moves twice. Activating a gives it the focus first, from b to a, and then the call
    // itself moves it from a to ca. WM_ACTIVATEAPP does not appear, since the application was
    // active all along.
    EXPECT_TRUE(same_sequence(take(), {
                                          {b, WM_NCACTIVATE, 0, 0},
                                          {b, WM_ACTIVATE, 0, a},
                                          {a, WM_QUERYNEWPALETTE, 0, 0},
                                          {a, WM_NCACTIVATE, 1, 0},
                                          {a, WM_ACTIVATE, 1, b},
                                          {b, WM_KILLFOCUS, a, 0},
                                          {a, WM_SETFOCUS, b, 0},
                                          {a, WM_KILLFOCUS, ca, 0},
                                          {ca, WM_SETFOCUS, a, 0},
                                      }));
    EXPECT_EQ(w16_wnd_focus(), ca);
    // Hiding the child hands the focus to its top-level window.
    w16_ShowWindow(ca, SW_HIDE);
    EXPECT_EQ(w16_wnd_focus(), a);
    // A handle that names no window changes nothing.
    EXPECT_EQ(w16_SetFocus(0x2FFE), 0);
    EXPECT_EQ(w16_wnd_focus(), a);
    // Zero is a valid request, unlike the dead handle above: it takes the focus away, answers the
    // previous holder, and leaves nobody with the focus.
    EXPECT_EQ(w16_SetFocus(0), a);
    EXPECT_EQ(w16_wnd_focus(), 0);
}

// Walks one window through its states; each step depends on the state and the remembered
// rectangles the step before has left.
TEST_F(WindowTest, MinimizingMaximizingAndRestoring) {
    const uint16_t owner = create("Test", kTop | WS_VISIBLE, 0, 0, 300, 200);
    // Owned by the first window, so that minimizing it has a definite heir to the activation.
    const uint16_t w = create("Test", kTop | WS_VISIBLE, 50, 40, 200, 100, owner);
    EXPECT_EQ(w16_wnd_active(), w);
    // SW_MINIMIZE on the active window: icon slot 0, its owner takes over.
    take();
    // The answer tells whether the window was visible before the call, which is 1 here.
    EXPECT_EQ(w16_ShowWindow(w, SW_MINIMIZE), 1);
    // An icon is 32 x 32. Slot 0 starts at x = 16 and the next one 64 further right, at 80.
    EXPECT_EQ(window_rect(w), (W16Rect{16, 420, 48, 452}));
    EXPECT_NE(w16_wnd_style(w) & WS_MINIMIZE, 0u);
    EXPECT_EQ(w16_wnd_active(), owner);
    // The wParam 1 marks the minimized state and the size is that of the icon.
    EXPECT_TRUE(same_sequence(only(take(), {WM_SIZE}), {{w, WM_SIZE, 1, make_lparam(32, 32)}}));
    // A second window minimized takes slot 1.
    const uint16_t v = create("Test", kTop | WS_VISIBLE, 0, 0, 100, 100);
    // SW_SHOWMINIMIZED differs from SW_MINIMIZE in that the window keeps the activation; an icon
    // cannot hold the focus, though.
    w16_ShowWindow(v, SW_SHOWMINIMIZED);
    EXPECT_EQ(window_rect(v).left, 80);
    EXPECT_EQ(w16_wnd_active(), v);  // stays active
    EXPECT_EQ(w16_wnd_focus(), 0);   // but loses the focus
    // Restored: back to its rectangle; minimized again: its own icon place.
    w16_ShowWindow(w, SW_RESTORE);
    // The normal rectangle is remembered through the minimizing: 50 + 200 = 250 and 40 + 100 =
    // 140.
    EXPECT_EQ(window_rect(w), (W16Rect{50, 40, 250, 140}));
    w16_ShowWindow(w, SW_MINIMIZE);
    EXPECT_EQ(window_rect(w).left, 16);
    // Maximized: (-3, -3, 643, 483) by the defaults; minimized and restored,
    // it comes back maximized; SW_SHOWNORMAL... restores the normal rectangle.
    w16_ShowWindow(w, SW_SHOWMAXIMIZED);
    // The default maximum size is 646 x 486 at (-3, -3), which pushes the frame of 3 just off each
    // edge of the 640 x 480 screen.
    EXPECT_EQ(window_rect(w), (W16Rect{-3, -3, 643, 483}));
    // Minimizing a maximized window remembers that it was maximized. The first SW_RESTORE
    // therefore leads back to the maximized state, and it takes a second one to reach the normal
    // rectangle.
    w16_ShowWindow(w, SW_MINIMIZE);
    w16_ShowWindow(w, SW_RESTORE);
    EXPECT_EQ(window_rect(w), (W16Rect{-3, -3, 643, 483}));
    EXPECT_NE(w16_wnd_style(w) & WS_MAXIMIZE, 0u);
    w16_ShowWindow(w, SW_RESTORE);
    EXPECT_EQ(window_rect(w), (W16Rect{50, 40, 250, 140}));
    // SW_HIDE of a hidden window answers 0 and sends nothing.
    const uint16_t h = create("Test", kTop, 0, 0, 10, 10);
    take();
    // The answer 0 means that the window was hidden already, not that the call failed.
    EXPECT_EQ(w16_ShowWindow(h, SW_HIDE), 0);
    EXPECT_TRUE(take().empty());
}

TEST_F(WindowTest, AWindowMinimizedAgainReturnsToItsOwnIconPlace) {
    const uint16_t a = create("Test", kTop | WS_VISIBLE, 0, 0, 200, 100);
    const uint16_t b = create("Test", kTop | WS_VISIBLE, 0, 0, 200, 100);
    // The slots are given in the order of minimizing, so a gets slot 0 at x = 16 and b slot 1 at x
    // = 80.
    w16_ShowWindow(a, SW_MINIMIZE);
    w16_ShowWindow(b, SW_MINIMIZE);
    EXPECT_EQ(window_rect(a), (W16Rect{16, 420, 48, 452}));
    EXPECT_EQ(window_rect(b), (W16Rect{80, 420, 112, 452}));
    w16_ShowWindow(a, SW_RESTORE);
    w16_ShowWindow(b, SW_RESTORE);
    // Slot 0 is free again, but b keeps its own place; a new one takes slot 0.
    w16_ShowWindow(b, SW_MINIMIZE);
    // The place is remembered with the window. Searching for the first free slot again would have
    // put b at 16.
    EXPECT_EQ(window_rect(b), (W16Rect{80, 420, 112, 452}));
    const uint16_t c = create("Test", kTop | WS_VISIBLE, 0, 0, 200, 100);
    w16_ShowWindow(c, SW_SHOWMINNOACTIVE);
    // SW_SHOWMINNOACTIVE takes its slot in the same way as the other minimizing commands: c has no
    // remembered place, so it gets the free slot 0.
    EXPECT_EQ(window_rect(c), (W16Rect{16, 420, 48, 452}));
}

TEST_F(WindowTest, FreeingAHiddenFamilyDropsFocusAndCaptureWithoutMessages) {
    const uint16_t other = create("Test", kTop | WS_VISIBLE, 0, 0, 200, 100);
    // This window stays hidden while its child carries WS_VISIBLE. Since the family is not on the
    // screen, its destruction has nothing to hide.
    const uint16_t a = create("Test", kTop, 0, 0, 200, 100);
    const uint16_t c = create("Test", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, a, 1);
    // Focus on a child activates its top-level window even when that window is hidden. The two
    // fatal checks below make sure that this state was reached.
    w16_SetFocus(c);
    w16_SetCapture(c);
    ASSERT_EQ(w16_wnd_active(), a);
    ASSERT_EQ(w16_wnd_focus(), c);
    take();
    events.clear();
    EXPECT_EQ(w16_DestroyWindow(a), 1);
    EXPECT_EQ(w16_wnd_capture(), 0);
    // Freeing the child clears the focus and the capture directly, so no window is sent
    // WM_KILLFOCUS, and hiding an already hidden window sends no WM_SHOWWINDOW.
    EXPECT_TRUE(only(take(), {WM_KILLFOCUS, WM_SHOWWINDOW}).empty());
    // The child's focus goes with its record, then the activation moves on.
    const std::vector<ObsEvent> focus = events_of(OBS_FOCUS);
    // The first event has the focus going from c to nothing, the second has it arriving at the
    // window that becomes active next.
    ASSERT_EQ(focus.size(), 2u);
    EXPECT_EQ(focus[0].window, 0);
    EXPECT_EQ(focus[0].p.u16[0], c);
    EXPECT_EQ(focus[1].window, other);
    EXPECT_EQ(w16_wnd_active(), other);
}

TEST_F(WindowTest, OnlyLeavingTheMinimizedStateGivesTheActiveWindowTheFocusBack) {
    const uint16_t a = create("Test", kTop | WS_VISIBLE, 0, 0, 200, 100);
    // Takes the focus away but leaves the window active, a state in which a wrongly given focus
    // becomes visible.
    w16_SetFocus(0);
    // Normal to maximized and back: the active window stays without focus.
    w16_ShowWindow(a, SW_SHOWMAXIMIZED);
    EXPECT_EQ(w16_wnd_focus(), 0);
    w16_ShowWindow(a, SW_SHOWNORMAL);
    EXPECT_EQ(w16_wnd_focus(), 0);
    // Minimized (still active) and restored: it gets the focus.
    w16_ShowWindow(a, SW_SHOWMINIMIZED);
    // SW_SHOWMINIMIZED is used because SW_MINIMIZE would pass the activation on, and then the
    // restoring could give the focus back merely by activating the window.
    ASSERT_EQ(w16_wnd_active(), a);
    take();
    w16_ShowWindow(a, SW_RESTORE);
    EXPECT_EQ(w16_wnd_focus(), a);
    // The wParam is 0 because no window held the focus in between.
    EXPECT_TRUE(same_sequence(only(take(), {WM_SETFOCUS}), {{a, WM_SETFOCUS, 0, 0}}));
}

// Each of these messages is sent in the middle of w16_ShowWindow, which must notice that its
// window has died and stop: no activation of the dead handle, no show event, and an answer taken
// from the visibility before the call.
TEST_F(WindowTest, AWindowDestroyedByItsOwnShowMessagesStopsTheShowing) {
    struct Case {
        bool visible;
        int16_t command;
        uint16_t message;  // the procedure destroys its window on it
        int16_t result;
    } cases[] = {
        {false, SW_SHOWNORMAL, WM_SHOWWINDOW, 0},
        {true, SW_HIDE, WM_SHOWWINDOW, 1},
        {true, SW_SHOWMAXIMIZED, WM_GETMINMAXINFO, 1},
        {false, SW_SHOWMINIMIZED, WM_SIZE, 0},
    };
    for (const Case &k : cases) {
        // The hook of the previous round refers to locals of that round that no longer exist, so
        // it must be removed before creating other sends messages to it.
        answer = nullptr;
        const uint16_t other = create("Test", kTop | WS_VISIBLE, 0, 0, 100, 100);
        // Created above other, and made active if visible. When it dies, other is the visible
        // window that has to end up active.
        const uint16_t w =
            create("Test", kTop | (k.visible ? WS_VISIBLE : 0u), 10, 10, 200, 100, 0, 0);
        bool once = false;  // its own destruction sends WM_SHOWWINDOW again
        answer = [&](const Seen &s, uint32_t *) {
            if (s.hwnd == w && s.message == k.message && !once) {
                once = true;
                w16_DestroyWindow(w);
            }
            return false;
        };
        take();
        events.clear();
        EXPECT_EQ(w16_ShowWindow(w, k.command), k.result) << k.command;
        // The handle is dead but w16_ShowWindow has returned normally, with 1 for the windows that
        // had been visible and 0 for the hidden ones.
        EXPECT_EQ(w16_wnd_is_window(w), 0);
        EXPECT_EQ(w16_wnd_active(), other) << k.command;
        EXPECT_TRUE(events_of(OBS_WND_SHOW).empty()) << k.command;
        const std::vector<Seen> after = to(take(), w);
        ASSERT_FALSE(after.empty());
        // WM_NCDESTROY must be the last message a window gets. Anything after it would mean that
        // the showing went on with a dead handle.
        EXPECT_EQ(after.back().message, WM_NCDESTROY) << k.command;
        // Each round has to start without windows, so that a leftover one cannot take the
        // activation instead.
        w16_DestroyWindow(other);
    }
}

// The owner does not hide the pop-up itself. It sends the pop-up WM_SHOWWINDOW with a status in
// lParam, and the default procedure hides or shows the pop-up in response, which sends a second
// WM_SHOWWINDOW with lParam 0.
TEST_F(WindowTest, MinimizingHidesOwnedPopupsAndRestoringShowsThemAgain) {
    const uint16_t owner = create("Test", kTop | WS_VISIBLE, 0, 0, 300, 200);
    const uint16_t pop = create("Test", kPlainPopup | WS_VISIBLE, 10, 10, 50, 50, owner);
    take();
    w16_ShowWindow(owner, SW_MINIMIZE);
    EXPECT_EQ(w16_wnd_visible(pop), 0);
    w16_ShowWindow(owner, SW_RESTORE);
    EXPECT_EQ(w16_wnd_visible(pop), 1);
    const std::vector<Seen> shows = to(only(take(), {WM_SHOWWINDOW}), pop);
    EXPECT_TRUE(same_sequence(shows, {
                                         {pop, WM_SHOWWINDOW, 0, 1},  // parent closing
                                         {pop, WM_SHOWWINDOW, 0, 0},  // its own hiding
                                         {pop, WM_SHOWWINDOW, 1, 3},  // parent opening
                                         {pop, WM_SHOWWINDOW, 1, 0},  // its own showing
                                     }));
}

TEST_F(WindowTest, CaptureIsKeptWithoutTestsAndDroppedWhenTheWindowGoes) {
    const uint16_t w = create("Test", kPlainPopup, 0, 0, 10, 10);
    // The answer is the previous capture, none so far. The dead handle is stored all the same, as
    // the next call shows by returning it.
    EXPECT_EQ(w16_SetCapture(0x2FFE), 0);  // no test of the handle
    EXPECT_EQ(w16_SetCapture(w), 0x2FFE);
    EXPECT_EQ(w16_wnd_capture(), w);
    // The second argument says whether the left button is up. Tracking goes on while the window
    // holds the capture and the button is down, and losing either of the two ends it.
    EXPECT_EQ(w16_wnd_track_lost(w, 0), 0);
    EXPECT_EQ(w16_wnd_track_lost(w, 1), 1);  // the left button is up
    w16_ShowWindow(w, SW_SHOWNORMAL);
    w16_ShowWindow(w, SW_HIDE);
    EXPECT_EQ(w16_wnd_capture(), w);  // hiding keeps it
    w16_DestroyWindow(w);
    EXPECT_EQ(w16_wnd_capture(), 0);
    // The button counts as down here, so the loss comes from the capture that went with the
    // window.
    EXPECT_EQ(w16_wnd_track_lost(w, 0), 1);
    // Again a number that names no window, so releasing works whatever value is held.
    w16_SetCapture(5);
    w16_ReleaseCapture();
    EXPECT_EQ(w16_wnd_capture(), 0);
}

// The z-order is read after every kind of call that could change it. Of these only the mouse click
// may raise a window, and it has to bring the owned pop-up along.
TEST_F(WindowTest, OnlyActivationByTheMouseRaisesAWindowAndItsOwnedPopupsStayAbove) {
    const uint16_t a = create("Test", kPlainPopup | WS_VISIBLE, 0, 0, 100, 100);
    const uint16_t pop = create("Test", kPlainPopup | WS_VISIBLE, 10, 10, 30, 30, a);
    const uint16_t b = create("Test", kPlainPopup | WS_VISIBLE, 50, 50, 100, 100);
    const uint16_t desk = w16_GetDesktopWindow();
    // Lists the desktop's children from the topmost down, so the first entry is the window on top.
    auto order = [desk] {
        std::vector<uint16_t> z;
        for (uint16_t h = w16_wnd_first_child(desk); h != 0; h = w16_wnd_next(h)) z.push_back(h);
        return z;
    };
    EXPECT_EQ(order(), (std::vector<uint16_t>{b, pop, a}));
    // Activation, focus, showing and moving do not raise.
    w16_SetFocus(a);
    w16_ShowWindow(a, SW_SHOWNORMAL);
    w16_MoveWindow(a, 1, 1, 100, 100, 1);
    EXPECT_EQ(order(), (std::vector<uint16_t>{b, pop, a}));
    // A click on A while B is active raises A with its pop-up above it.
    w16_SetFocus(b);
    EXPECT_EQ(order(), (std::vector<uint16_t>{b, pop, a}));
    // The point (45, 20) lies in a, moved to (1, 1, 101, 101), but right of the pop-up, which ends
    // at x = 40, and left of b, which starts at x = 50. No other window covers it, so the hit test
    // has to find a.
    w16_queue_post_input(0, WM_LBUTTONDOWN, 0, 0, 45, 20);
    take();
    const uint32_t msg = scratch(0x2100);
    // Posting only queues the input. The hit test, the activation and the raising take place while
    // the message is fetched, so the order is checked after this call.
    ASSERT_EQ(w16_PeekMessage(msg, 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE), 1);
    EXPECT_EQ(order(), (std::vector<uint16_t>{pop, a, b}));
    const std::vector<Seen> got = take();
    // The window is found first, then asked whether it wants to be activated, and only then asked
    // for the cursor. Its wParam is a itself, as a is a top-level window.
    EXPECT_TRUE(same_sequence(only(got, {WM_NCHITTEST, WM_MOUSEACTIVATE, WM_SETCURSOR}),
                              {
                                  {a, WM_NCHITTEST, 0, make_lparam(45, 20)},
                                  {a, WM_MOUSEACTIVATE, a, make_lparam(HTCLIENT, WM_LBUTTONDOWN)},
                                  {a, WM_SETCURSOR, a, make_lparam(HTCLIENT, WM_LBUTTONDOWN)},
                              }));
    EXPECT_EQ(w16_wnd_active(), a);
}

TEST_F(WindowTest, MoveWindowSendsMinMaxSizeAndMoveAndPullsTopLevelWindowsBack) {
    const uint16_t w = create("Test", kTop | WS_VISIBLE, 0, 0, 200, 100);
    take();
    // The position is brought back to (0, 0) and the size 100 x 100 is kept, since it reaches the
    // minimum of 100 x 28. The client origin is the same as before, so WM_SIZE comes without a
    // WM_MOVE.
    EXPECT_EQ(w16_MoveWindow(w, -500, -500, 100, 100, 0), 1);
    EXPECT_EQ(window_rect(w), (W16Rect{0, 0, 100, 100}));
    EXPECT_TRUE(same_sequence(take(), {
                                          {w, WM_GETMINMAXINFO, 0},
                                          {w, WM_SIZE, 0, make_lparam(94, 75)},
                                      }));
    // The thick frame brings the width to the minimum tracking width.
    w16_MoveWindow(w, 10, 10, 50, 40, 0);
    // The width 50 grows to 100 while the height 40 stays, being above the minimum of 28. The
    // client origin is then (10 + 3, 10 + 22) = (13, 32).
    EXPECT_EQ(window_rect(w), (W16Rect{10, 10, 110, 50}));
    EXPECT_TRUE(same_sequence(only(take(), {WM_MOVE}), {{w, WM_MOVE, 0, make_lparam(13, 32)}}));
    // A child may lie anywhere.
    const uint16_t c = create("Test", WS_CHILD, 0, 0, 10, 10, w);
    w16_MoveWindow(c, -500, -500, 10, 10, 0);
    // The position counts from the parent's client origin, whose x is 13, and the child is not
    // pulled back: 13 - 500 = -487.
    EXPECT_EQ(window_rect(c).left, 13 - 500);
    // The desktop and dead handles.
    EXPECT_EQ(w16_MoveWindow(w16_GetDesktopWindow(), 0, 0, 5, 5, 0), 0);
    EXPECT_EQ(w16_MoveWindow(0x2FFE, 0, 0, 5, 5, 0), 0);
    // A window that dies in WM_GETMINMAXINFO: 1, nothing moved.
    answer = [](const Seen &s, uint32_t *) {
        if (s.message == WM_GETMINMAXINFO) w16_DestroyWindow(s.hwnd);
        return false;
    };
    // The handle was good when the call began, so the answer is 1, unlike the 0 for a dead handle
    // above, although the window did not survive its own question.
    EXPECT_EQ(w16_MoveWindow(w, 0, 0, 300, 300, 0), 1);
    EXPECT_EQ(w16_wnd_is_window(w), 0);
}

// WM_GETMINMAXINFO is asked of overlapped and thick-framed windows, and only
// a thick frame has the size brought within the tracking limits.
TEST_F(WindowTest, MoveWindowClampsTheSizeOnlyOfThickFramedWindows) {
    // The flag asked and the resulting size are kept apart because the question and the clamp have
    // different conditions: the captioned window without a thick frame is asked and still keeps
    // its 50 x 10.
    struct Case {
        uint32_t style;
        int16_t cx;
        int16_t cy;
        bool asked;
        int16_t width;
        int16_t height;
    };
    const Case cases[] = {
        {WS_POPUP, 50, 10, false, 50, 10},
        {WS_OVERLAPPED | WS_CAPTION, 50, 10, true, 50, 10},
        {WS_POPUP | WS_THICKFRAME, 50, 10, true, 100, 28},
        {WS_POPUP | WS_THICKFRAME, 5000, 3000, true, 646, 486},
        {WS_CHILD | WS_THICKFRAME, 50, 10, true, 100, 28},
    };
    // Placed at (0, 0) without a frame, so the child's coordinates equal screen coordinates and
    // one expected rectangle fits every case.
    const uint16_t parent = create("Test", kPlainPopup, 0, 0, 300, 300);
    for (const Case &k : cases) {
        const uint16_t w =
            create("Test", k.style, 0, 0, 200, 100, (k.style & WS_CHILD) != 0 ? parent : 0);
        take();
        EXPECT_EQ(w16_MoveWindow(w, 10, 20, k.cx, k.cy, 0), 1);
        EXPECT_EQ(only(take(), {WM_GETMINMAXINFO}).size(), k.asked ? 1u : 0u)
            << std::hex << k.style;
        EXPECT_EQ(window_rect(w), (W16Rect{10, 20, static_cast<int16_t>(10 + k.width),
                                           static_cast<int16_t>(20 + k.height)}))
            << std::hex << k.style;
    }
}

// Moving a window carries its descendants along without telling them; the
// window itself hears the size type of its state.
TEST_F(WindowTest, MovingAWindowCarriesItsChildrenAndReportsItsState) {
    // The border puts the client origin at (11, 11), so c starts at (16, 16) and g at (17, 18).
    const uint16_t p = create("Test", kPlainPopup | WS_BORDER, 10, 10, 100, 100);
    const uint16_t c = create("Test", WS_CHILD, 5, 5, 20, 20, p);
    const uint16_t g = create("Test", WS_CHILD, 1, 2, 5, 5, c);
    take();
    w16_MoveWindow(p, 30, 50, 100, 100, 0);
    // The client origin of p moves to (31, 51), so c is now at (31 + 5, 51 + 5). The grandchild
    // follows at (36 + 1, 56 + 2), so the shift has to go down through all levels.
    EXPECT_EQ(window_rect(c), (W16Rect{36, 56, 56, 76}));
    EXPECT_EQ(window_rect(g), (W16Rect{37, 58, 42, 63}));
    EXPECT_EQ(client_rect_screen(g), (W16Rect{37, 58, 42, 63}));
    // The size is unchanged, so WM_SIZE is missing, and neither child hears anything because its
    // place within its parent is the same.
    EXPECT_TRUE(same_sequence(take(), {{p, WM_MOVE, 0, make_lparam(31, 51)}}));
    // Index -16 is the style. Setting the bit directly marks the window as maximized without
    // running the maximizing, so only the reported state changes.
    w16_SetWindowLong(p, -16, static_cast<int32_t>(kPlainPopup | WS_BORDER | WS_MAXIMIZE));
    w16_MoveWindow(p, 30, 50, 120, 100, 0);
    // The wParam 2 is the size type of a maximized window, and the border takes 2 from each side
    // length: 118 x 98. The position did not change, so there is no WM_MOVE.
    EXPECT_TRUE(same_sequence(take(), {{p, WM_SIZE, 2, make_lparam(118, 98)}}));
}

TEST_F(WindowTest, QueriesOfRectanglesAndPoints) {
    const uint16_t w = create("Test", kPlainPopup, 0, 0, 100, 100);
    const uint16_t c = create("Test", WS_CHILD | WS_BORDER, 9, 19, 50, 40, w);
    // The calls take an address in the game's memory, not a host pointer, so rectangles and points
    // are written and read back there.
    const uint32_t at = scratch(0x2200);
    w16_GetClientRect(c, at);
    W16Rect r;
    w16_rect_read(at, &r);
    // A client rectangle starts at (0, 0) in the window's own coordinates; the border takes 2 from
    // 50 x 40.
    EXPECT_EQ(r, (W16Rect{0, 0, 48, 38}));
    w16_GetWindowRect(c, at);
    w16_rect_read(at, &r);
    EXPECT_EQ(r, (W16Rect{9, 19, 59, 59}));
    mem_wr16(at, 15);
    mem_wr16(at + 2, 25);
    w16_ScreenToClient(c, at);  // the client origin is (10, 20)
    // 15 - 10 and 25 - 20: the point is converted in place, so the same address now holds the
    // result.
    EXPECT_EQ(mem_rd16(at), 5);
    EXPECT_EQ(mem_rd16(at + 2), 5);
    // A known pattern, so that a write made for the dead handle would show.
    w16_rect_write(at, W16Rect{7, 7, 7, 7});
    w16_GetWindowRect(0x2FFE, at);  // nothing written
    w16_rect_read(at, &r);
    EXPECT_EQ(r, (W16Rect{7, 7, 7, 7}));
}

TEST_F(WindowTest, ClassesAreRegisteredOnceByNameUpToTheTableSize) {
    // The built-in name has a different case, so the refusal also proves that names are compared
    // without regard to case.
    EXPECT_EQ(register_class("button"), 0);  // "BUTTON" exists
    EXPECT_EQ(register_class("test"), 0);
    const std::string long_name(45, 'L');
    const uint16_t atom = register_class(long_name.c_str());
    EXPECT_EQ(atom, 0xC009);
    // Class names count only up to 39 characters: the name registered with 45 capital letters is
    // found by 39 small ones.
    EXPECT_NE(create(std::string(39, 'l').c_str(), kPlainPopup, 0, 0, 1, 1), 0);
    // The eight built-in classes, "Test" and the long name hold indexes 0 to 9. These 38
    // registrations fill 10 to 47, and with the table of 48 full the next one is refused.
    for (int i = 10; i < 48; ++i) {
        EXPECT_EQ(register_class(("C" + std::to_string(i)).c_str()), 0xC000 + i);
    }
    EXPECT_EQ(register_class("Full"), 0);
    // A class name given as an atom is refused.
    const uint32_t wc = scratch(0x3000);
    // The class name pointer lies 22 bytes into the WNDCLASS structure. With a zero high word the
    // value is an atom and not an address.
    mem_wr32(wc + 22, 0xC008);
    EXPECT_EQ(w16_RegisterClass(wc), 0);
    EXPECT_EQ(create("NoSuchClass", kPlainPopup, 0, 0, 1, 1), 0);
}

TEST_F(WindowTest, AProcedureThatDoesNotPopItsArgumentsStopsTheProgram) {
    ASSERT_NE(register_class("NoPop", 0, 0, 0, 0, kNoPopProc), 0);
    // The first message sent at creation stops the program, so create() does not come back. The
    // arguments are two bytes each for the window, the message and the wParam and four for the
    // lParam, which makes 10, and the reported value names the guilty procedure.
    const HostStopped s = EXPECT_FAULT(create("NoPop", kPlainPopup, 0, 0, 10, 10), 7);
    EXPECT_EQ(s.value, kNoPopProc);
    EXPECT_NE(s.text.find("did not pop its 10 argument bytes"), std::string::npos);
}

TEST_F(WindowTest, UnknownProceduresStopTheProgram) {
    // Registering does not check the procedure's address. The fault comes only when creation sends
    // the first message through it.
    ASSERT_NE(register_class("Nowhere", 0, 0, 0, 0, 0x12340000), 0);
    const HostStopped a = EXPECT_FAULT(create("Nowhere", kPlainPopup, 0, 0, 10, 10), 6);
    EXPECT_EQ(a.text, "window procedure is not a known code pointer");
    // This address is taken for a built-in procedure but with a number that does not exist, so it
    // stops with a code and a text of its own.
    ASSERT_NE(register_class("Builtin9", 0, 0, 0, 0, 0xFFF40009), 0);
    const HostStopped b = EXPECT_FAULT(create("Builtin9", kPlainPopup, 0, 0, 10, 10), 8);
    EXPECT_EQ(b.text, "unknown built-in procedure");
}

TEST_F(WindowTest, ADialogProcedureAnswersDxAx) {
    ASSERT_NE(register_class("Dlg", 0, 0, 0, 0, kDlgProc), 0);
    const uint16_t w = create("Dlg", kPlainPopup, 0, 0, 10, 10);
    answer = [](const Seen &s, uint32_t *r) {
        *r = 0x12345678;
        // The result is set for each message but counts only where the hook returns true, so
        // creation runs as usual and just 0x0400 gets the answer.
        return s.message == 0x0400;
    };
    // Both halves of the number are non-zero and different, so losing DX or swapping it with AX
    // would show.
    EXPECT_EQ(w16_SendMessage(w, 0x0400, 0, 0), 0x12345678);
}

TEST_F(WindowTest, ABroadcastReachesEveryTopLevelWindowEvenAfterOneDestroysItself) {
    const uint16_t a = create("Test", kPlainPopup, 0, 0, 10, 10);
    const uint16_t child = create("Test", WS_CHILD, 0, 0, 5, 5, a);
    const uint16_t b = create("Test", kPlainPopup, 0, 0, 10, 10);
    const uint16_t c = create("Test", kPlainPopup, 0, 0, 10, 10);
    // The middle window of the z-order c, b, a destroys itself while it handles the message.
    // Finding the next window through b afterwards would fail, yet a still has to be reached.
    answer = [b](const Seen &s, uint32_t *) {
        if (s.message == WM_PALETTECHANGED && s.hwnd == b) w16_DestroyWindow(b);
        return false;
    };
    take();
    w16_user_palette_changed(0x1234);
    const std::vector<Seen> got = only(take(), {WM_PALETTECHANGED});
    EXPECT_TRUE(same_sequence(got, {
                                       {c, WM_PALETTECHANGED, 0x1234, 0},
                                       {b, WM_PALETTECHANGED, 0x1234, 0},
                                       {a, WM_PALETTECHANGED, 0x1234, 0},
                                   }));
    // The handle 0xFFFF stands for all top-level windows. Such a send answers 0 whatever the
    // windows say, and the take() after it proves that the child was left out.
    EXPECT_EQ(w16_SendMessage(0xFFFF, 0x0400, 1, 2), 0);
    EXPECT_TRUE(to(take(), child).empty());
}

TEST_F(WindowTest, TheDefaultProcedureKeepsTextsAndFonts) {
    const uint16_t w = create("Test", kPlainPopup, 0, 0, 10, 10, 0, 0, "Hello");
    const uint32_t buf = scratch(0x2300);
    // A marker byte: it tells writing a terminator apart from writing nothing.
    mem_wr8(buf, 'x');
    // The size includes the terminating zero, so 1 leaves room for the terminator alone: no
    // characters are copied, but the buffer is ended properly.
    EXPECT_EQ(w16_GetWindowText(w, buf, 1), 0);
    EXPECT_EQ(mem_rd8(buf), 0);
    mem_wr8(buf, 'x');
    // With size 0 there is no room even for the terminator, so the marker must survive.
    EXPECT_EQ(w16_SendMessage(w, WM_GETTEXT, 0, static_cast<int32_t>(buf)), 0);
    EXPECT_EQ(mem_rd8(buf), 'x');
    // Size 4 gives three characters and the terminator; the answer counts the characters only.
    EXPECT_EQ(w16_GetWindowText(w, buf, 4), 3);
    // The length 4 is passed explicitly because a string built from the literal alone would end at
    // the zero that is being checked.
    EXPECT_EQ(bytes_at(buf, 4), std::string("Hel\0", 4));
    w16_SetWindowText(w, text("New title"));
    EXPECT_STREQ(w16_wnd_text(w), "New title");
    EXPECT_EQ(w16_SendMessage(w, WM_GETTEXTLENGTH, 0, 0), 9);
    w16_SendMessage(w, WM_SETFONT, 0x4444, 0);
    // The number comes back as it was given, although no font with that handle was made.
    EXPECT_EQ(w16_SendMessage(w, WM_GETFONT, 0, 0), 0x4444);
    EXPECT_EQ(w16_SendMessage(w, 0x0011, 0, 0), 1);  // WM_QUERYENDSESSION
}

// A new text redraws the frame only where a caption shows it: both bits of
// WS_CAPTION, and the window visible.
TEST_F(WindowTest, ANewTextRedrawsTheFrameOnlyOfAVisibleCaptionedWindow) {
    // WS_CAPTION is made of WS_BORDER and WS_DLGFRAME. The cases with just one of them would
    // wrongly redraw if the style were tested for any common bit instead of both.
    struct Case {
        uint32_t style;
        bool redrawn;
    };
    const Case cases[] = {
        {WS_POPUP | WS_VISIBLE | WS_CAPTION, true},
        {WS_POPUP | WS_VISIBLE | WS_BORDER, false},
        {WS_POPUP | WS_VISIBLE | WS_DLGFRAME, false},
        {WS_POPUP | WS_CAPTION, false},
    };
    for (const Case &c : cases) {
        const uint16_t w = create("Test", c.style, 10, 10, 120, 80);
        // Creating a visible window draws as well, so those events are dropped and what remains
        // comes from the new text.
        events.clear();
        w16_SetWindowText(w, text("New title"));
        EXPECT_EQ(!events_of(OBS_DRAW).empty(), c.redrawn) << std::hex << c.style;
        w16_DestroyWindow(w);
    }
}

TEST_F(WindowTest, NonClientClicksBecomeSystemCommands) {
    const uint16_t w = create("Test", kTop | WS_VISIBLE, 0, 0, 200, 100);
    // The commands are only recorded: the tracking they start is tested with
    // the menus and system commands.
    answer = [](const Seen &s, uint32_t *result) {
        *result = 0;
        // Claiming the command keeps the default procedure from carrying it out, so the window
        // stays in place and unchanged for the next case.
        return s.message == WM_SYSCOMMAND;
    };
    // The low digit of the command tells where the click was. It is the hit code itself for the
    // caption (2), the system menu (3) and the scroll bars (6 and 7). For the sizing borders it is
    // the code less 9: HTLEFT is 10 and gives 1, HTBOTTOMRIGHT is 17 and gives 8.
    struct Case {
        int16_t hit;
        uint16_t command;
    } cases[] = {
        {HTCAPTION, 0xF012},          {HTSYSMENU, 0xF093}, {HTMENU, 0xF090},
        {HTHSCROLL, 0xF086},          {HTVSCROLL, 0xF077}, {HTLEFT, SC_SIZE + 1},
        {HTBOTTOMRIGHT, SC_SIZE + 8},
    };
    for (const Case &k : cases) {
        take();
        // The click position is passed on unchanged as the command's lParam.
        w16_SendMessage(w, WM_NCLBUTTONDOWN, static_cast<uint16_t>(k.hit), 0x00050006);
        EXPECT_TRUE(same_sequence(only(take(), {WM_SYSCOMMAND}),
                                  {{w, WM_SYSCOMMAND, k.command, 0x00050006}}))
            << k.hit;
    }
    take();
    // A double click turns into a different command from a single one: the caption maximizes and
    // the system menu closes.
    w16_SendMessage(w, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    w16_SendMessage(w, WM_NCLBUTTONDBLCLK, HTSYSMENU, 0);
    EXPECT_TRUE(same_sequence(only(take(), {WM_SYSCOMMAND}), {
                                                                 {w, WM_SYSCOMMAND, SC_MAXIMIZE, 0},
                                                                 {w, WM_SYSCOMMAND, SC_CLOSE, 0},
                                                             }));
    // A child acts only on its scroll bars.
    const uint16_t c = create("Test", WS_CHILD, 0, 0, 5, 5, w);
    take();
    // The caption click must produce nothing, so the single command expected below belongs to the
    // scroll bar.
    w16_SendMessage(c, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    w16_SendMessage(c, WM_NCLBUTTONDOWN, HTVSCROLL, 0);
    EXPECT_TRUE(same_sequence(only(take(), {WM_SYSCOMMAND}), {{c, WM_SYSCOMMAND, 0xF077, 0}}));
}

TEST_F(WindowTest, EraseUsesTheClassBrushWithSystemColoursAsStockBrushes) {
    // The value 16 is a system colour and not a handle, so the erasing has to replace it by a
    // stock brush.
    register_class("Grey", 0, 0, 16);
    // This class has no brush, so WM_ERASEBKGND answers 0: the background was not erased.
    register_class("Bare");
    const uint16_t g = create("Grey", kPlainPopup | WS_VISIBLE, 10, 10, 20, 20);
    const uint16_t b = create("Bare", kPlainPopup | WS_VISIBLE, 40, 10, 20, 20);
    const uint16_t dc = w16_GetDC(g);
    EXPECT_EQ(w16_SendMessage(g, WM_ERASEBKGND, dc, 0), 1);
    // The point lies inside the first window, which covers (10, 10) to (30, 30).
    EXPECT_EQ(pixel(15, 15), slot(0xC0C0C0));
    EXPECT_EQ(w16_SendMessage(b, WM_ERASEBKGND, dc, 0), 0);
    w16_ReleaseDC(g, dc);
    // A real brush handle is used as it is.
    register_class("Black", 0, 0, w16_GetStockObject(4));  // BLACK_BRUSH
    const uint16_t k = create("Black", kPlainPopup | WS_VISIBLE, 70, 10, 20, 20);
    const uint16_t kdc = w16_GetDC(k);
    EXPECT_EQ(w16_SendMessage(k, WM_ERASEBKGND, kdc, 0), 1);
    EXPECT_EQ(pixel(75, 15), slot(0x000000));
    w16_ReleaseDC(k, kdc);
}

// Every system colour (1 to 21) stands for a stock brush: light grey for the
// button face and the scroll bar, white for the rest.
TEST_F(WindowTest, EachSystemColourBrushErasesWithItsStockBrush) {
    struct Case {
        uint16_t brush;
        uint32_t colour;
    };
    // The values 1 and 21 are the two ends of the range. Of the ones tried, 2 and 16 come out
    // light grey and the others white.
    const Case cases[] = {
        {1, 0xFFFFFF}, {2, 0xC0C0C0}, {6, 0xFFFFFF}, {16, 0xC0C0C0}, {21, 0xFFFFFF}};
    int x = 0;
    for (const Case &k : cases) {
        const std::string name = "Brush" + std::to_string(k.brush);
        register_class(name.c_str(), 0, 0, k.brush);
        // The windows are 20 wide and placed 30 apart, so none covers another and each test point,
        // 5 in from the corner, shows its own brush.
        const uint16_t w = create(name.c_str(), kPlainPopup | WS_VISIBLE, x, 200, 20, 20);
        const uint16_t dc = w16_GetDC(w);
        EXPECT_EQ(w16_SendMessage(w, WM_ERASEBKGND, dc, 0), 1) << k.brush;
        EXPECT_EQ(pixel(x + 5, 205), slot(k.colour)) << k.brush;
        w16_ReleaseDC(w, dc);
        x += 30;
    }
}

// The plain answers of the default procedure, and what the asking ones ask.
TEST_F(WindowTest, TheDefaultProcedureAnswersByMessage) {
    const uint16_t p = create("Test", kPlainPopup, 0, 0, 100, 100);
    const uint16_t c = create("Test", WS_CHILD, 0, 0, 10, 10, p);
    struct Case {
        uint16_t hwnd;
        uint16_t message;
        int32_t result;
    };
    // The cases call the default procedure directly, so the results are its own answers and not
    // those of the test's procedure. The second mouse-activation case is passed from the child to
    // its parent, which answers by default too.
    const Case cases[] = {
        {p, 0x0013, 1},             // WM_QUERYOPEN
        {p, 0x0011, 1},             // WM_QUERYENDSESSION
        {p, WM_NCCALCSIZE, 0},      //
        {p, WM_MOUSEACTIVATE, 1},   // MA_ACTIVATE
        {c, WM_MOUSEACTIVATE, 1},   // the parent answers 1 itself
        {p, WM_NCACTIVATE, 1},      //
        {p, 0x0400, 0},             // not handled
        {0x2FFE, WM_QUERYOPEN, 0},  // no window
    };
    for (const Case &k : cases) {
        // Both parameters are 0, so the answers here depend on the message and the window alone.
        EXPECT_EQ(w16_DefWindowProc(k.hwnd, k.message, 0, 0), k.result) << k.message;
    }
    // A child gives its parent's non-zero mouse-activation answer.
    answer = [p](const Seen &s, uint32_t *r) {
        if (s.message != WM_MOUSEACTIVATE || s.hwnd != p) return false;
        *r = 3;  // MA_NOACTIVATE
        return true;
    };
    take();
    // The child's default procedure passes the question to its parent with the same wParam and
    // lParam and returns the 3 it gets.
    EXPECT_EQ(w16_DefWindowProc(c, WM_MOUSEACTIVATE, p, 0x00010201), 3);
    EXPECT_TRUE(same_sequence(take(), {{p, WM_MOUSEACTIVATE, p, 0x00010201}}));
    // WM_CTLCOLOR: black on white with the white stock brush.
    const uint16_t dc = w16_GetDC(p);
    // Colours other than the expected ones are set first, so that the white background and black
    // text found below can only come from WM_CTLCOLOR.
    w16_SetBkColor(dc, 0x123456);
    w16_SetTextColor(dc, 0x654321);
    EXPECT_EQ(w16_DefWindowProc(p, WM_CTLCOLOR, dc, 0), w16_GetStockObject(kWhiteBrush));
    EXPECT_EQ(w16_GetBkColor(dc), 0xFFFFFFu);
    EXPECT_EQ(w16_GetTextColor(dc), 0u);
    w16_ReleaseDC(p, dc);
    // WM_CLOSE destroys the window.
    EXPECT_EQ(w16_DefWindowProc(p, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(w16_wnd_is_window(p), 0);
    // The child goes with its parent, so closing runs the full destruction and not just that of
    // one window.
    EXPECT_EQ(w16_wnd_is_window(c), 0);
}

// A new text from a null pointer is empty; a long one keeps 255 characters.
TEST_F(WindowTest, SetTextTakesAtMost255Characters) {
    const uint16_t w = create("Test", kPlainPopup, 0, 0, 10, 10, 0, 0, "Old");
    // The window starts with the text "Old", so the empty text proves that a null pointer clears
    // it, and the answer is still 1 for success.
    EXPECT_EQ(w16_SendMessage(w, WM_SETTEXT, 0, 0), 1);
    EXPECT_STREQ(w16_wnd_text(w), "");
    const std::string long_text(300, 'T');
    const uint32_t at = scratch(0x2400);
    // One byte more than the text is copied, for the terminating zero.
    mem_write_bytes(at, long_text.c_str(), static_cast<uint32_t>(long_text.size() + 1));
    EXPECT_EQ(w16_SendMessage(w, WM_SETTEXT, 0, static_cast<int32_t>(at)), 1);
    // The text is cut without an error: setting it answers 1, and of the 300 characters 255
    // remain.
    EXPECT_EQ(std::string(w16_wnd_text(w)), std::string(255, 'T'));
    EXPECT_EQ(w16_SendMessage(w, WM_GETTEXTLENGTH, 0, 0), 255);
}

// A double click on the caption restores a minimized or maximized window,
// maximizes one with a maximize box and does nothing for the rest.
TEST_F(WindowTest, ACaptionDoubleClickRestoresOrMaximizesByTheWindowsState) {
    // The command is claimed, so it is recorded without being carried out.
    answer = [](const Seen &s, uint32_t *result) {
        *result = 0;
        return s.message == WM_SYSCOMMAND;
    };
    // The command is wider than 16 bits so that -1 can stand for no command beside the unsigned
    // command values.
    struct Case {
        uint32_t style;
        int64_t command;  // -1: none
    };
    const Case cases[] = {
        {kTop | WS_MINIMIZE, SC_RESTORE},
        {kTop | WS_MAXIMIZE, SC_RESTORE},
        {kTop, SC_MAXIMIZE},
        {kTop & ~WS_MAXIMIZEBOX, -1},
    };
    for (const Case &k : cases) {
        const uint16_t w = create("Test", kTop, 0, 0, 200, 100);
        // The state is put straight into the style, so the window only claims to be minimized or
        // maximized and its rectangle stays the same.
        w16_SetWindowLong(w, -16, static_cast<int32_t>(k.style));  // GWL_STYLE
        take();
        w16_SendMessage(w, WM_NCLBUTTONDBLCLK, HTCAPTION, 0x00070008);
        const std::vector<Seen> got = only(take(), {WM_SYSCOMMAND});
        if (k.command < 0) {
            EXPECT_TRUE(got.empty()) << std::hex << k.style;
        } else {
            EXPECT_TRUE(same_sequence(got, {{w, WM_SYSCOMMAND, k.command, 0x00070008}}))
                << std::hex << k.style;
        }
    }
}

TEST_F(WindowTest, TheCreationStructuresHoldTheDefaultsAndTheArguments) {
    std::vector<uint16_t> minmax, create_words;
    // The start values differ on purpose: if neither creation message came, the comparison of the
    // two addresses would fail and not pass as 0 equal to 0.
    uint32_t minmax_at = 0, create_at = 0, nc_create_at = 1;
    answer = [&](const Seen &s, uint32_t *) {
        if (s.message == WM_GETMINMAXINFO) {
            minmax_at = s.lparam;
            // The contents are copied while the message is being handled, because the structures
            // live in scratch memory only for the duration of the call. A MINMAXINFO has 10 words
            // and a CREATESTRUCT 17.
            for (int i = 0; i < 10; ++i) minmax.push_back(mem_rd16(s.lparam + 2 * i));
        } else if (s.message == WM_NCCREATE) {
            nc_create_at = s.lparam;
        } else if (s.message == WM_CREATE) {
            create_at = s.lparam;
            for (int i = 0; i < 17; ++i) create_words.push_back(mem_rd16(s.lparam + 2 * i));
        }
        return false;
    };
    const uint16_t owner = create("Test", kPlainPopup, 0, 0, 10, 10);
    // The hook already ran for the owner and appended the words of its CREATESTRUCT, so both lists
    // are emptied before the window under test is made.
    minmax.clear();
    create_words.clear();
    // With CW_USEDEFAULT in x the 7 is dropped, and the structure must show the resolved position
    // (0, 0), not the arguments.
    const uint16_t w = create("Test", kTop, CW_USEDEFAULT, 7, 300, 200, owner, 0, "T");
    ASSERT_NE(w, 0);
    // ptReserved, ptMaxSize (screen + 6), ptMaxPosition (-3, -3), ptMinTrackSize
    // (100, 28), ptMaxTrackSize (screen + 6).
    EXPECT_EQ(minmax, (std::vector<uint16_t>{0, 0, 646, 486, 0xFFFD, 0xFFFD, 100, 28, 646, 486}));
    // Both lie in one scratch bracket: the CREATESTRUCT follows the MINMAXINFO.
    EXPECT_NE(minmax_at, 0u);
    // Ten words of MINMAXINFO make 20 bytes, so the second structure starts directly behind the
    // first.
    EXPECT_EQ(create_at, minmax_at + 20);
    // Both creation messages get the same structure, not two copies.
    EXPECT_EQ(nc_create_at, create_at);
    // The places where the kit's create() puts the two strings. The structure must carry these
    // very addresses, low word first.
    const uint32_t cls_at = scratch(0x3100), title_at = scratch(0x3180);
    // lpCreateParams, hInstance, hMenu, hwndParent (as given), cy, cx, y, x
    // (after CW_USEDEFAULT), style, lpszName, lpszClass, dwExStyle.
    EXPECT_EQ(create_words,
              (std::vector<uint16_t>{
                  0, 0, kApp, 0, owner, 200, 300, 0, 0, static_cast<uint16_t>(kTop & 0xFFFF),
                  static_cast<uint16_t>(kTop >> 16), static_cast<uint16_t>(title_at & 0xFFFF),
                  static_cast<uint16_t>(title_at >> 16), static_cast<uint16_t>(cls_at & 0xFFFF),
                  static_cast<uint16_t>(cls_at >> 16), 0, 0}));
}

TEST_F(WindowTest, WithoutScratchMemoryNoMinMaxIsAskedAndTheCreateStructIsNull) {
    // Remembers the fill level, so that everything taken below is given back with one call.
    const uint32_t mark = w16_scratch_mark();
    // Large pieces use up most of the memory, and the loop of 2-byte pieces then takes the rest,
    // so not even the 20 bytes of a MINMAXINFO are left.
    while (w16_scratch_alloc(1024) != 0) {
    }
    while (w16_scratch_alloc(2) != 0) {
    }
    const uint16_t w = create("Test", kTop, 0, 0, 300, 200);
    // Given back before the checks, because the fatal one would leave the test with the memory
    // still exhausted.
    w16_scratch_release(mark);
    ASSERT_NE(w, 0);
    // Lack of memory does not stop the creation: the question about the limits is left out and the
    // two creation messages come with a null lParam.
    EXPECT_TRUE(same_sequence(only(take(), {WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE}),
                              {{w, WM_NCCREATE, 0, 0}, {w, WM_CREATE, 0, 0}}));
}

TEST_F(WindowTest, AnExhaustedHandlePoolMakesNoWindow) {
    // Takes handles until none is left. The creation then fails before the first message, since
    // there is no handle to send it to.
    while (w16_user_handle_new() != 0) {
    }
    EXPECT_EQ(create("Test", kPlainPopup, 0, 0, 1, 1), 0);
    EXPECT_TRUE(take().empty());
}

TEST_F(WindowTest, DestroyingAWindowDestroysTheOverlappedWindowsItOwnsBeforeHidingItself) {
    const uint16_t p = create("Test", kTop | WS_VISIBLE, 0, 0, 300, 200);
    // An overlapped window with an owner is not a pop-up, and it is still destroyed completely
    // before the owner is hidden.
    const uint16_t o = create("Test", kTop | WS_VISIBLE, 0, 0, 100, 100, p);
    const uint16_t other = create("Test", kTop | WS_VISIBLE, 0, 0, 100, 100);
    take();
    w16_DestroyWindow(p);
    EXPECT_TRUE(
        same_sequence(only(take(), {WM_DESTROY, WM_SHOWWINDOW}), {
                                                                     {o, WM_SHOWWINDOW, 0, 0},
                                                                     {o, WM_DESTROY, 0, 0},
                                                                     {p, WM_SHOWWINDOW, 0, 0},
                                                                     {p, WM_DESTROY, 0, 0},
                                                                 }));
    // Windows without a tie to the destroyed one are left alone, even when they lie above it.
    EXPECT_EQ(w16_wnd_is_window(other), 1);
}

TEST_F(WindowTest, MinimizingTheActiveWindowWithoutOwnerActivatesTheTopmostVisibleOne) {
    const uint16_t a = create("Test", kTop | WS_VISIBLE, 0, 0, 300, 200);
    const uint16_t b = create("Test", kTop | WS_VISIBLE, 0, 0, 300, 200);
    // Directly below c in the z-order at the time of the minimizing, so the search has to step
    // over it because it is hidden.
    create("Test", kTop, 0, 0, 300, 200);  // hidden, above both
    const uint16_t c = create("Test", kTop | WS_VISIBLE, 0, 0, 300, 200);
    ASSERT_EQ(w16_wnd_active(), c);
    w16_ShowWindow(c, SW_MINIMIZE);
    // From the top the order is c, the hidden window, b, a. Without an owner to hand to, the
    // choice falls on the first visible one below c.
    EXPECT_EQ(w16_wnd_active(), b);
    (void)a;
}

TEST_F(WindowTest, TheFirstActivationTellsEveryTopLevelWindowThatTheApplicationIsActive) {
    const uint16_t a = create("Test", kTop, 0, 0, 300, 200);
    const uint16_t b = create("Test", kTop, 0, 0, 300, 200);
    take();
    // Both windows were made hidden, so nothing has been activated yet and this is the
    // application's first activation.
    w16_ShowWindow(a, SW_SHOWNORMAL);
    // WM_ACTIVATEAPP goes to the top-level windows from the topmost down, so the hidden b hears it
    // before a. The messages after it go only to a, the window being activated.
    EXPECT_TRUE(same_sequence(
        only(take(), {WM_ACTIVATEAPP, WM_QUERYNEWPALETTE, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS}),
        {
            {b, WM_ACTIVATEAPP, 1, kApp},
            {a, WM_ACTIVATEAPP, 1, kApp},
            {a, WM_QUERYNEWPALETTE, 0, 0},
            {a, WM_NCACTIVATE, 1, 0},
            {a, WM_ACTIVATE, 1, 0},
            {a, WM_SETFOCUS, 0, 0},
        }));
}

TEST_F(WindowTest, EachActivationIsLoggedOnOneLineOfAtMost95Characters) {
    const std::string long_title(150, 't');
    const uint16_t a = create("Test", kTop, -5, 6, 300, 200, 0, 0, "Title here");
    const uint16_t b = create("Test", kPlainPopup, 0, 0, 10, 10, 0, 0, long_title.c_str());
    // The log lines are written to the standard error stream, which is captured from the next line
    // on.
    host_set_trace(true);
    testing::internal::CaptureStderr();
    w16_ShowWindow(a, SW_SHOWNORMAL);
    w16_ShowWindow(b, SW_SHOWNORMAL);
    // Destroying the active window hands the activation back, which adds a line of its own; so
    // does the last destruction, with 0000 and without a rectangle or title.
    w16_DestroyWindow(b);
    w16_DestroyWindow(a);
    const std::string err = testing::internal::GetCapturedStderr();
    // The part before the title has 41 characters, so the cut at 95 leaves 54 of the 150 letters.
    // The rectangle is given by its edges: for a that is -5 + 300 = 295 and 6 + 200 = 206.
    const std::string long_line = "w16: activate 2004 (was 2002) 0,0,10,10  " + long_title;
    EXPECT_EQ(err, "w16: activate 2002 (was 0000) -5,6,295,206  Title here\n" +
                       long_line.substr(0, 95) + "\n" +
                       "w16: activate 2002 (was 2004) -5,6,295,206  Title here\n"
                       "w16: activate 0000 (was 2002)\n");
}

TEST_F(WindowTest, ShowCommandsOnAVisibleWindowActivateItUnlessTheyAskNotTo) {
    struct Case {
        int16_t command;
        bool activates;
    } cases[] = {
        {SW_SHOWNA, false}, {SW_SHOWNOACTIVATE, false}, {SW_SHOWMINNOACTIVE, false},
        {SW_SHOW, true},    {SW_RESTORE, true},         {SW_SHOWMAXIMIZED, true},
    };
    for (const Case &k : cases) {
        // Each round starts from an empty desktop, so windows minimized or maximized before have
        // no influence. The reset drops the game's classes too, hence the new registration.
        w16_user_reset();
        register_class("Test");
        const uint16_t a = create("Test", kTop | WS_VISIBLE, 0, 0, 300, 200);
        // Made last and therefore active, which makes a the inactive visible window the command is
        // tried on.
        const uint16_t b = create("Test", kTop | WS_VISIBLE, 0, 0, 300, 200);
        EXPECT_EQ(w16_ShowWindow(a, k.command), 1);
        EXPECT_EQ(w16_wnd_active(), k.activates ? a : b) << k.command;
    }
}

TEST_F(WindowTest, DestroyingTheActiveHiddenWindowHandsTheActivationOn) {
    const uint16_t a = create("Test", kTop | WS_VISIBLE, 0, 0, 300, 200);
    const uint16_t b = create("Test", kTop, 0, 0, 300, 200);
    // Focus activates the hidden window, so the destruction has to pass the activation on although
    // there is nothing to hide.
    w16_SetFocus(b);
    ASSERT_EQ(w16_wnd_active(), b);
    events.clear();
    EXPECT_EQ(w16_DestroyWindow(b), 1);
    EXPECT_EQ(w16_wnd_active(), a);
    EXPECT_EQ(w16_wnd_focus(), a);
    const std::vector<ObsEvent> act = events_of(OBS_ACTIVE);
    // The change takes two steps: first from b to none, then from none to a. The events carry the
    // new window and, in the first word, the one before.
    ASSERT_EQ(act.size(), 2u);
    EXPECT_EQ(act[0].window, 0);
    EXPECT_EQ(act[0].p.u16[0], b);
    EXPECT_EQ(act[1].window, a);
    EXPECT_EQ(act[1].p.u16[0], 0);
}

TEST_F(WindowTest, AWindowDestroyedWhileTheOldOneIsDeactivatedIsNotLeftActive) {
    const uint16_t a = create("Test", kTop | WS_VISIBLE, 0, 0, 300, 200);
    const uint16_t b = create("Test", kTop, 0, 0, 300, 200);
    answer = [&](const Seen &s, uint32_t *) {
        // The condition on wParam picks the deactivation. The new window dies at a moment when the
        // old one is already giving way but the new one has not been told anything.
        if (s.hwnd == a && s.message == WM_NCACTIVATE && s.wparam == 0) w16_DestroyWindow(b);
        return false;
    };
    take();
    w16_ShowWindow(b, SW_SHOWNORMAL);
    EXPECT_EQ(w16_wnd_is_window(b), 0);
    // The activation does not fall back to a, although a is still visible.
    EXPECT_EQ(w16_wnd_active(), 0);
    EXPECT_EQ(w16_wnd_focus(), 0);
    // The old window is deactivated to the end: its WM_ACTIVATE still names b, which is gone by
    // then. As no window takes over, the application is deactivated and the focus dropped.
    EXPECT_TRUE(same_sequence(only(take(), {WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS}),
                              {
                                  {a, WM_ACTIVATE, 0, b},
                                  {a, WM_ACTIVATEAPP, 0, kApp},
                                  {a, WM_KILLFOCUS, 0, 0},
                              }));
    // A window made afterwards, whatever its handle, is activated when shown.
    answer = nullptr;
    // The freed handle may be given out again, so a new window must not be mistaken for the one
    // that was being activated. Becoming active at once shows that nothing of the broken
    // activation is left behind.
    const uint16_t c = create("Test", kTop | WS_VISIBLE, 0, 0, 300, 200);
    EXPECT_EQ(w16_wnd_active(), c);
    EXPECT_EQ(w16_wnd_focus(), c);
}

TEST_F(WindowTest, AWindowDestroyedWhileSetFocusActivatesItsParentDoesNotTakeTheFocus) {
    const uint16_t a = create("Test", kTop | WS_VISIBLE, 0, 0, 300, 200);
    const uint16_t c = create("Test", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, a, 1);
    const uint16_t b = create("Test", kTop | WS_VISIBLE, 0, 0, 300, 200);
    ASSERT_EQ(w16_wnd_focus(), b);
    answer = [c](const Seen &s, uint32_t *) {
        // The wParam 1 is the activation of the parent, which happens inside w16_SetFocus before
        // the child is given the focus.
        if (s.message == WM_ACTIVATE && s.wparam == 1) w16_DestroyWindow(c);
        return false;
    };
    // The previous holder is returned as usual, although the window asked for no longer exists at
    // the end of the call.
    EXPECT_EQ(w16_SetFocus(c), b);
    EXPECT_EQ(w16_wnd_active(), a);
    // The parent got the focus through its activation and keeps it, since the second step finds
    // the child gone.
    EXPECT_EQ(w16_wnd_focus(), a);
}

TEST_F(WindowTest, TheVisibleRegionLosesSiblingsAboveChildrenOverlaysAndHiddenAncestors) {
    // WS_CLIPCHILDREN makes the parent's own region leave out its children.
    const uint16_t p = create("Test", kPlainPopup | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 200, 200);
    const uint16_t a = create("Test", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, p, 1);
    // WS_CLIPSIBLINGS makes this child give way to siblings above it. It is made after a, so it
    // lies below a and loses the square from (40, 40) to (60, 60) that they share.
    const uint16_t b =
        create("Test", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 40, 40, 60, 60, p, 2);
    const uint16_t c = create("Test", WS_CHILD | WS_VISIBLE, 180, 180, 60, 60, p, 3);
    create("Test", kPlainPopup | WS_VISIBLE, 150, 0, 100, 100);  // above p
    // Adds up the areas of the region's rectangles. The count is exact only because the rectangles
    // of a region do not overlap. A window that does not exist gives -1, which is distinct from
    // the 0 of an empty region.
    auto area = [](uint16_t hwnd) {
        Rgn *r = new Rgn;
        int32_t x = 0, y = 0;
        int64_t sum = w16_wnd_client_vis(hwnd, &x, &y, r) == 0 ? 0 : -1;
        for (uint32_t i = 0; i < r->count; ++i) sum += int64_t{rw(r->rects[i])} * rh(r->rects[i]);
        delete r;
        return sum;
    };
    EXPECT_EQ(area(b), 60 * 60 - 20 * 20);  // a lies above it
    EXPECT_EQ(area(a), 50 * 50);            // b lies below it
    // The child reaches from 180 to 240 but its parent's client ends at 200, which leaves 20 x 20.
    EXPECT_EQ(area(c), 20 * 20);            // cut to its parent's client
    // The parent: its client minus the pop-up above and its three children.
    EXPECT_EQ(area(p), 200 * 200 - 50 * 100 - (50 * 50 + 60 * 60 - 20 * 20) - 20 * 20);
    const W16Rect overlay{100, 150, 110, 160};
    w16_wnd_set_overlays(&overlay, 1);
    EXPECT_EQ(area(a), 50 * 50);
    // The overlay's 10 x 10 lies on a bare part of the parent, so the parent loses exactly 100
    // more and the child a, which it does not touch, loses nothing.
    EXPECT_EQ(area(p), 200 * 200 - 50 * 100 - (50 * 50 + 60 * 60 - 20 * 20) - 20 * 20 - 100);
    w16_wnd_set_overlays(nullptr, 0);
    w16_ShowWindow(p, SW_MINIMIZE);
    // The child still has its own visible style; its region is empty because its parent is
    // minimized.
    EXPECT_EQ(area(a), 0);
    EXPECT_EQ(area(0x2FFE), -1);
}

TEST_F(WindowTest, TheDefaultProcedureHidesAndShowsOwnedPopupsWithTheirOwner) {
    const uint16_t owner = create("Test", kTop | WS_VISIBLE, 0, 0, 100, 100);
    const uint16_t pop = create("Test", kPlainPopup | WS_VISIBLE, 0, 0, 100, 100, owner);
    const uint16_t lone = create("Test", kPlainPopup | WS_VISIBLE, 0, 0, 100, 100);
    const uint16_t top = create("Test", kTop | WS_VISIBLE, 0, 0, 100, 100, owner);
    // The lParam 1 says that the owner is closing. To react, a window needs both WS_POPUP and an
    // owner, and each of the other two lacks one of them.
    for (uint16_t h : {pop, lone, top}) w16_SendMessage(h, WM_SHOWWINDOW, 0, 1);
    EXPECT_EQ(w16_wnd_visible(pop), 0);
    EXPECT_EQ(w16_wnd_visible(lone), 1);  // no owner
    EXPECT_EQ(w16_wnd_visible(top), 1);   // not a pop-up
    const uint16_t active = w16_wnd_active();
    // The lParam 3 says that the owner is opening again. With wParam 0 the message contradicts
    // itself, and the pop-up has to stay hidden.
    w16_SendMessage(pop, WM_SHOWWINDOW, 0, 3);  // opening needs wParam
    EXPECT_EQ(w16_wnd_visible(pop), 0);
    w16_SendMessage(pop, WM_SHOWWINDOW, 1, 3);
    EXPECT_EQ(w16_wnd_visible(pop), 1);
    // Showing a pop-up again with its owner must not take the activation from the window that has
    // it.
    EXPECT_EQ(w16_wnd_active(), active);  // shown without activation
}

TEST_F(WindowTest, SetCursorAsksTheParentFirstThenUsesTheClassCursor) {
    // The only class here with a cursor, 0x4321, which separates a window that has something to
    // set from one that has not.
    register_class("Cur", 0, 0, 0, 0, kProc, 0x4321);
    const uint16_t p = create("Test", kPlainPopup, 0, 0, 100, 100);
    const uint16_t c = create("Cur", WS_CHILD, 0, 0, 10, 10, p);
    const uint16_t bare = create("Test", WS_CHILD, 0, 0, 10, 10, p);
    const uint32_t client = make_lparam(HTCLIENT, WM_MOUSEMOVE);
    bool parent_says = false;
    answer = [&](const Seen &s, uint32_t *r) {
        // Only the parent's answer is controlled. The children's messages run into the default
        // procedure, which is what passes the question on.
        if (s.message != WM_SETCURSOR || s.hwnd != p) return false;
        *r = parent_says ? 1 : 0;
        return true;
    };
    take();
    // The parent declines with 0, so the class cursor is used and the answer is 1.
    EXPECT_EQ(w16_SendMessage(c, WM_SETCURSOR, c, static_cast<int32_t>(client)), 1);
    EXPECT_TRUE(
        same_sequence(take(), {{c, WM_SETCURSOR, c, client}, {p, WM_SETCURSOR, c, client}}));
    // The parent declines and the class has no cursor, so nothing was set and the answer is 0.
    EXPECT_EQ(w16_SendMessage(bare, WM_SETCURSOR, bare, static_cast<int32_t>(client)), 0);
    parent_says = true;
    take();
    // The same window now answers 1, because the parent's non-zero answer ends the search before
    // the class cursor matters.
    EXPECT_EQ(w16_SendMessage(bare, WM_SETCURSOR, bare, static_cast<int32_t>(client)), 1);
}

}  // namespace
