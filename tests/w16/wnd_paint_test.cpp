// Update regions and the painting protocol as the window procedures see it:
// which windows get WM_NCPAINT, WM_ERASEBKGND and WM_PAINT, in which order,
// with which PAINTSTRUCT, after invalidation, overlap, moving, showing and
// hiding.
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_draw.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/kernel/w16_clock.h"
#include "platform/w16/user/queue.h"
#include "tests/w16/wnd_kit.h"

namespace {

// What a procedure's BeginPaint gave.
struct Painted {
    uint16_t hwnd;
    uint16_t erase;
    W16Rect rect;
};

class PaintTest : public WndTest {
  protected:
    std::vector<Painted> painted;

    void SetUp() override {
        WndTest::SetUp();
        register_class("Plain");
        register_class("White", 0, 0, 6);  // COLOR_WINDOW + 1: the white stock brush
        register_class("Icon", 0, 0, 0, 0x1234);
    }
    // The procedures answer WM_PAINT themselves, noting the PAINTSTRUCT.
    void note_paints() {
        answer = [this](const Seen &s, uint32_t *r) {
            if (s.message != WM_PAINT) return false;
            const uint32_t ps = scratch(0x2400);
            w16_BeginPaint(s.hwnd, ps);
            W16Rect rc;
            w16_rect_read(ps + 4, &rc);
            painted.push_back({s.hwnd, mem_rd16(ps + 2), rc});
            w16_EndPaint(s.hwnd, ps);
            *r = 0;
            return true;
        };
    }
    // Everything painted and nothing recorded yet.
    void settle() {
        pump_paints();
        take();
        painted.clear();
    }
};

TEST_F(PaintTest, BeginPaintErasesWhatInvalidateRectAskedAndReportsWhoErased) {
    for (const char *cls : {"Plain", "White"}) {
        SCOPED_TRACE(cls);
        const uint16_t w = create(cls, WS_POPUP | WS_VISIBLE, 10, 10, 100, 50);
        settle();
        w16_InvalidateRect(w, 0, 1);
        EXPECT_TRUE(take().empty());
        const uint32_t ps = scratch(0x2400);
        const uint16_t hdc = w16_BeginPaint(w, ps);
        ASSERT_NE(hdc, 0);
        EXPECT_TRUE(same_sequence(take(), {{w, WM_ERASEBKGND, hdc, 0}}));
        EXPECT_EQ(mem_rd16(ps), hdc);
        EXPECT_EQ(mem_rd16(ps + 2), std::string(cls) == "Plain" ? 1 : 0);  // fErase
        W16Rect rc;
        w16_rect_read(ps + 4, &rc);
        EXPECT_EQ(rc, (W16Rect{0, 0, 100, 50}));
        w16_EndPaint(w, ps);
        EXPECT_EQ(w16_dc(hdc), nullptr);  // not an own DC: freed
        EXPECT_EQ(pump_paints(), 0);
        w16_DestroyWindow(w);
    }
}

TEST_F(PaintTest, HidingAWindowErasesWhatItUncoveredAtOnceAndPaintsLater) {
    const uint16_t a = create("White", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    const uint16_t b = create("Plain", WS_POPUP | WS_VISIBLE, 100, 100, 100, 100);
    note_paints();
    settle();
    w16_ShowWindow(b, SW_HIDE);
    EXPECT_TRUE(same_sequence(only(take(), {WM_SHOWWINDOW, WM_NCPAINT, WM_ERASEBKGND, WM_PAINT}),
                              {
                                  {b, WM_SHOWWINDOW, 0, 0},
                                  {a, WM_NCPAINT, 1, 0},
                                  {a, WM_ERASEBKGND, kAny, 0},
                              }));
    EXPECT_EQ(pump_paints(), 1);
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].hwnd, a);
    EXPECT_EQ(painted[0].erase, 0);  // the white brush erased it
    EXPECT_EQ(painted[0].rect, (W16Rect{100, 100, 200, 200}));
    // Shown again: its whole tree is invalidated and erased.
    w16_ShowWindow(b, SW_SHOWNA);
    EXPECT_TRUE(same_sequence(only(take(), {WM_SHOWWINDOW, WM_NCPAINT, WM_ERASEBKGND}),
                              {
                                  {b, WM_SHOWWINDOW, 1, 0},
                                  {b, WM_NCPAINT, 1, 0},
                                  {b, WM_ERASEBKGND, kAny, 0},
                              }));
    painted.clear();
    pump_paints();
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].hwnd, b);
    EXPECT_EQ(painted[0].erase, 1);  // the plain class leaves the erasing to the window
}

TEST_F(PaintTest, MovingAWindowExposesWhereItWasAndRepaintsItself) {
    const uint16_t a = create("White", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    const uint16_t b = create("Plain", WS_POPUP | WS_VISIBLE, 100, 100, 50, 50);
    settle();
    w16_MoveWindow(b, 10, 10, 50, 50, 1);
    EXPECT_TRUE(same_sequence(take(), {
                                          {a, WM_NCPAINT, 1, 0},
                                          {a, WM_ERASEBKGND, kAny, 0},
                                          {b, WM_NCPAINT, 1, 0},
                                          {b, WM_ERASEBKGND, kAny, 0},
                                          {b, WM_MOVE, 0, make_lparam(10, 10)},
                                      }));
    // Without repaint nothing is invalidated.
    w16_MoveWindow(b, 20, 20, 60, 50, 0);
    EXPECT_TRUE(same_sequence(take(), {
                                          {b, WM_SIZE, 0, make_lparam(60, 50)},
                                          {b, WM_MOVE, 0, make_lparam(20, 20)},
                                      }));
}

TEST_F(PaintTest, UpdateWindowPaintsTheWindowButNotItsChildren) {
    const uint16_t p = create("Plain", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    const uint16_t c = create("Plain", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, p);
    settle();
    w16_InvalidateRect(p, 0, 0);  // the children too: no WS_CLIPCHILDREN
    w16_UpdateWindow(p);
    EXPECT_TRUE(same_sequence(take(), {{p, WM_PAINT, 0, 0}}));
    EXPECT_EQ(pump_paints(), 1);
    EXPECT_TRUE(same_sequence(take(), {{c, WM_PAINT, 0, 0}}));
    // A procedure that ignores WM_PAINT: the update region is thrown away once.
    answer = [](const Seen &s, uint32_t *r) {
        *r = 0;
        return s.message == WM_PAINT;
    };
    w16_InvalidateRect(p, 0, 1);
    w16_UpdateWindow(p);
    EXPECT_TRUE(same_sequence(take(), {{p, WM_PAINT, 0, 0}}));
    w16_UpdateWindow(p);
    EXPECT_TRUE(take().empty());
}

TEST_F(PaintTest, InvalidatingTheWholeScreenRepaintsEveryVisibleWindow) {
    const uint16_t a = create("Plain", WS_POPUP | WS_BORDER | WS_VISIBLE, 0, 0, 200, 200);
    const uint16_t b = create("Plain", WS_POPUP | WS_BORDER | WS_VISIBLE, 100, 100, 50, 50);
    create("Plain", WS_POPUP | WS_BORDER, 300, 300, 50, 50);  // hidden
    settle();
    w16_InvalidateRect(0, 0, 1);
    EXPECT_TRUE(same_sequence(take(), {
                                          {b, WM_NCPAINT, 1, 0},
                                          {b, WM_ERASEBKGND, kAny, 0},
                                          {a, WM_NCPAINT, 1, 0},
                                          {a, WM_ERASEBKGND, kAny, 0},
                                      }));
    EXPECT_EQ(pump_paints(), 2);
    EXPECT_TRUE(
        same_sequence(only(take(), {WM_PAINT}), {{b, WM_PAINT, 0, 0}, {a, WM_PAINT, 0, 0}}));
}

TEST_F(PaintTest, ValidatingPartOfTheRegionKeepsTheErase) {
    const uint16_t w = create("Plain", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    settle();
    const uint32_t rect = scratch(0x2500);
    const uint32_t ps = scratch(0x2400);
    w16_InvalidateRect(w, 0, 1);
    w16_rect_write(rect, W16Rect{0, 0, 100, 50});
    w16_ValidateRect(w, rect);
    const uint32_t before = w16_wnd_validations();
    w16_BeginPaint(w, ps);
    EXPECT_EQ(w16_wnd_validations(), before + 1);
    EXPECT_TRUE(same_sequence(take(), {{w, WM_ERASEBKGND, kAny, 0}}));
    W16Rect rc;
    w16_rect_read(ps + 4, &rc);
    EXPECT_EQ(rc, (W16Rect{0, 50, 100, 100}));
    w16_EndPaint(w, ps);
    // All of it validated: no erase, an empty paint.
    w16_InvalidateRect(w, 0, 1);
    w16_rect_write(rect, W16Rect{0, 0, 100, 100});
    w16_ValidateRect(w, rect);
    const uint16_t hdc = w16_BeginPaint(w, ps);
    EXPECT_TRUE(take().empty());
    w16_rect_read(ps + 4, &rc);
    EXPECT_EQ(rc, (W16Rect{0, 0, 0, 0}));
    // Nothing drawn through that DC reaches the screen.
    const uint8_t under = pixel(50, 50);
    w16_FillRect(hdc, rect, w16_GetStockObject(kWhiteBrush));
    EXPECT_EQ(pixel(50, 50), under);
    w16_EndPaint(w, ps);
}

TEST_F(PaintTest, AMinimizedWindowWithAClassIconGetsItsFrameButNeverWmPaint) {
    const uint16_t w = create("Icon", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
    w16_ShowWindow(w, SW_MINIMIZE);
    settle();
    w16_InvalidateRect(w, 0, 1);
    EXPECT_EQ(pump_paints(), 0);
    // A window over it hidden: its face (the frame) is redrawn.
    create("Plain", WS_POPUP | WS_VISIBLE, 0, 400, 100, 80);
    settle();
    w16_ShowWindow(w16_wnd_first_child(w16_GetDesktopWindow()), SW_HIDE);
    EXPECT_TRUE(same_sequence(only(to(take(), w), {WM_NCPAINT, WM_ERASEBKGND, WM_PAINT}),
                              {{w, WM_NCPAINT, 1, 0}}));
    EXPECT_EQ(pump_paints(), 0);
}

TEST_F(PaintTest, AParentPaintingOverItsChildrenMakesThemRedrawTheirFrames) {
    const uint16_t p = create("Plain", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    const uint16_t c = create("Plain", WS_CHILD | WS_BORDER | WS_VISIBLE, 10, 10, 50, 50, p);
    settle();
    w16_InvalidateRect(p, 0, 0);
    w16_ValidateRect(c, 0);
    w16_UpdateWindow(p);  // the default procedure paints p over c
    take();
    const uint32_t ps = scratch(0x2400);
    w16_BeginPaint(c, ps);
    w16_EndPaint(c, ps);
    EXPECT_TRUE(same_sequence(take(), {{c, WM_NCPAINT, 1, 0}}));
    // With WS_CLIPCHILDREN the parent never paints over them.
    const uint16_t q = create("Plain", WS_POPUP | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 200, 200);
    const uint16_t d = create("Plain", WS_CHILD | WS_BORDER | WS_VISIBLE, 10, 10, 50, 50, q);
    settle();
    w16_InvalidateRect(q, 0, 0);
    w16_UpdateWindow(q);
    take();
    w16_BeginPaint(d, ps);
    w16_EndPaint(d, ps);
    EXPECT_TRUE(take().empty());
}

TEST_F(PaintTest, OnlyPaintsThatReachAChildsFrameMakeItRedrawIt) {
    // c at (10, 10, 60, 60) in a frameless p at the origin; its client is
    // (11, 11, 59, 59). g is c's child at (5, 5, 25, 25) of c's client:
    // screen (16, 16, 36, 36) with a border, client (17, 17, 35, 35).
    const uint16_t p = create("Plain", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    const uint16_t c = create("Plain", WS_CHILD | WS_BORDER | WS_VISIBLE, 10, 10, 50, 50, p);
    const uint16_t g = create("Plain", WS_CHILD | WS_BORDER | WS_VISIBLE, 5, 5, 20, 20, c);
    settle();
    const uint32_t rect = scratch(0x2500);
    const uint32_t ps = scratch(0x2400);
    const struct {
        W16Rect rect;  // painted by p, in its client coordinates
        bool c_frame, g_frame;
    } cases[] = {
        {{40, 40, 50, 50}, false, false},      // inside c's client, beside g
        {{11, 11, 59, 59}, false, true},       // c's whole client, g's frame within it
        {{5, 5, 12, 12}, true, false},         // c's top left corner
        {{58, 30, 70, 40}, true, false},       // c's right column
        {{20, 20, 30, 30}, false, false},      // inside g's client
        {{34, 20, 36, 30}, false, true},       // g's right column
        {{100, 100, 120, 120}, false, false},  // no child at all
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.rect.left << "," << k.rect.top);
        w16_rect_write(rect, k.rect);
        w16_InvalidateRect(p, rect, 0);
        w16_ValidateRect(c, 0);
        w16_ValidateRect(g, 0);
        w16_UpdateWindow(p);  // the default procedure paints the rectangle over c and g
        take();
        for (const auto &[w, want] : {std::pair{c, k.c_frame}, std::pair{g, k.g_frame}}) {
            w16_BeginPaint(w, ps);
            w16_EndPaint(w, ps);
            const std::vector<Seen> got = only(take(), {WM_NCPAINT});
            if (want) {
                EXPECT_TRUE(same_sequence(got, {{w, WM_NCPAINT, 1, 0}})) << w;
            } else {
                EXPECT_TRUE(got.empty()) << w;
            }
        }
    }
}

TEST_F(PaintTest, AnExposureRedrawsTheFrameOnlyWhereItTouchesOne) {
    // Under a cover at (0, 0, 300, 300): a frameless window wholly under it,
    // a bordered one wholly under it and a frameless one only partly.
    const uint16_t inside = create("Plain", WS_POPUP | WS_VISIBLE, 20, 20, 50, 50);
    const uint16_t bordered = create("Plain", WS_POPUP | WS_BORDER | WS_VISIBLE, 100, 20, 50, 50);
    const uint16_t partly = create("Plain", WS_POPUP | WS_VISIBLE, 250, 250, 100, 100);
    const uint16_t cover = create("Plain", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    settle();
    w16_ShowWindow(cover, SW_HIDE);
    EXPECT_TRUE(same_sequence(only(take(), {WM_NCPAINT, WM_ERASEBKGND}),
                              {
                                  {partly, WM_NCPAINT, 1, 0},
                                  {partly, WM_ERASEBKGND, kAny, 0},
                                  {bordered, WM_NCPAINT, 1, 0},
                                  {bordered, WM_ERASEBKGND, kAny, 0},
                                  {inside, WM_ERASEBKGND, kAny, 0},
                              }));
}

TEST_F(PaintTest, ADispatchedWmPaintThatIsNotAnsweredIsValidatedWithANote) {
    const uint16_t w = create("Plain", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    settle();
    answer = [](const Seen &s, uint32_t *r) {
        *r = 0;
        return s.message == WM_PAINT;
    };
    w16_InvalidateRect(w, 0, 0);
    const uint32_t msg = scratch(0x2600);
    ASSERT_EQ(w16_PeekMessage(msg, 0, 0, 0, PM_REMOVE), 1);
    EXPECT_EQ(mem_rd16(msg + 2), WM_PAINT);
    testing::internal::CaptureStderr();
    w16_DispatchMessage(msg);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "w16: WM_PAINT left its update region; validated (choice)\n");
    EXPECT_EQ(w16_PeekMessage(msg, 0, WM_PAINT, WM_PAINT, PM_REMOVE), 0);
}

TEST_F(PaintTest, AWmPaintTakenAgainWithoutValidationMovesTheClock) {
    const uint16_t w = create("Plain", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    settle();
    w16_InvalidateRect(w, 0, 0);
    const uint32_t msg = scratch(0x2600);
    // Taken and dropped without painting: the region stays, the same WM_PAINT
    // comes again in the same microsecond and the clock moves on by 1 ms.
    ASSERT_EQ(w16_PeekMessage(msg, 0, WM_PAINT, WM_PAINT, PM_REMOVE), 1);
    const uint64_t t0 = w16_clock_us();
    ASSERT_EQ(w16_PeekMessage(msg, 0, WM_PAINT, WM_PAINT, PM_REMOVE), 1);
    EXPECT_EQ(mem_rd16(msg), w);
    EXPECT_EQ(w16_clock_us(), t0 + 1000);
    // Painted in between (BeginPaint validates): no throttle.
    const uint32_t ps = scratch(0x2400);
    w16_BeginPaint(w, ps);
    w16_EndPaint(w, ps);
    w16_InvalidateRect(w, 0, 0);
    const uint64_t t1 = w16_clock_us();
    ASSERT_EQ(w16_PeekMessage(msg, 0, 0, 0, PM_REMOVE), 1);
    EXPECT_EQ(w16_clock_us(), t1);
}

TEST_F(PaintTest, TheWindowToPaintIsTakenTopDownParentsBeforeChildren) {
    const uint16_t a = create("Plain", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    const uint16_t ca = create("Plain", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, a);
    const uint16_t b = create("Plain", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
    settle();
    w16_InvalidateRect(ca, 0, 0);
    w16_InvalidateRect(b, 0, 0);
    const uint32_t msg = scratch(0x2600);
    // A filter admits the window and its children only.
    ASSERT_EQ(w16_PeekMessage(msg, a, WM_PAINT, WM_PAINT, 0), 1);
    EXPECT_EQ(mem_rd16(msg), ca);
    ASSERT_EQ(w16_PeekMessage(msg, 0, WM_PAINT, WM_PAINT, 0), 1);
    EXPECT_EQ(mem_rd16(msg), b);     // b is above a
    w16_ShowWindow(a, SW_MINIMIZE);  // children of a minimized window are not searched
    w16_ValidateRect(b, 0);
    settle();
    w16_InvalidateRect(ca, 0, 0);
    EXPECT_EQ(w16_PeekMessage(msg, 0, WM_PAINT, WM_PAINT, 0), 0);
}

// A search that found nothing to paint is remembered until the window tree
// or an update region changes: no later change may be missed.
TEST_F(PaintTest, APollThatFoundNothingToPaintMissesNoLaterChange) {
    const uint16_t a = create("Plain", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    const uint16_t ca = create("Plain", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, a);
    const uint16_t b = create("Plain", WS_POPUP, 200, 0, 100, 100);
    settle();
    const uint32_t msg = scratch(0x2600);
    auto paint_for = [&]() -> uint16_t {
        return w16_PeekMessage(msg, 0, WM_PAINT, WM_PAINT, 0) == 1 ? mem_rd16(msg) : 0;
    };
    ASSERT_EQ(paint_for(), 0);
    w16_InvalidateRect(ca, 0, 0);  // a region grows
    EXPECT_EQ(paint_for(), ca);
    w16_ValidateRect(ca, 0);
    ASSERT_EQ(paint_for(), 0);
    w16_InvalidateRect(b, 0, 0);  // needs painting but is hidden
    EXPECT_EQ(paint_for(), 0);
    EXPECT_EQ(paint_for(), 0);
    w16_ShowWindow(b, SW_SHOW);
    EXPECT_EQ(paint_for(), b);  // shown: found
    settle();
    w16_ShowWindow(a, SW_MINIMIZE);
    settle();
    w16_InvalidateRect(ca, 0, 0);  // below a minimized parent: not searched
    EXPECT_EQ(paint_for(), 0);
    w16_ShowWindow(a, SW_RESTORE);
    const uint16_t first = paint_for();
    EXPECT_TRUE(first == a || first == ca) << first;
}

TEST_F(PaintTest, InvalidateRectTakesClientCoordinatesAndReachesEveryDescendant) {
    // p at (10, 10) without a frame; c at (20, 20) in it with a border and
    // WS_CLIPCHILDREN, its client at screen (31, 31); g at (5, 5) in c.
    const uint16_t p = create("Plain", WS_POPUP | WS_VISIBLE, 10, 10, 200, 200);
    const uint16_t c =
        create("Plain", WS_CHILD | WS_BORDER | WS_CLIPCHILDREN | WS_VISIBLE, 20, 20, 50, 50, p);
    const uint16_t g = create("Plain", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, c);
    const uint16_t q = create("Plain", WS_POPUP | WS_CLIPCHILDREN | WS_VISIBLE, 300, 10, 100, 100);
    const uint16_t qc = create("Plain", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, q);
    note_paints();
    settle();
    const uint32_t rect = scratch(0x2500);
    const struct {
        uint16_t hwnd;
        W16Rect rect;  // client coordinates
        int16_t erase;
        std::vector<Painted> want;  // in the order the queue hands them out
    } cases[] = {
        // Screen (35, 35, 50, 50): c's client part, then g's, whatever c's style.
        {p,
         {25, 25, 40, 40},
         1,
         {{p, 1, {25, 25, 40, 40}}, {c, 1, {4, 4, 19, 19}}, {g, 1, {0, 0, 14, 14}}}},
        // Without erase nobody is told to erase.
        {p,
         {25, 25, 40, 40},
         0,
         {{p, 0, {25, 25, 40, 40}}, {c, 0, {4, 4, 19, 19}}, {g, 0, {0, 0, 14, 14}}}},
        // Clipped to each client rectangle.
        {p,
         {-10, -10, 300, 300},
         0,
         {{p, 0, {0, 0, 200, 200}}, {c, 0, {0, 0, 48, 48}}, {g, 0, {0, 0, 20, 20}}}},
        // Outside every child: the window alone.
        {p, {100, 100, 120, 120}, 0, {{p, 0, {100, 100, 120, 120}}}},
        // A parent with WS_CLIPCHILDREN keeps it to itself.
        {q, {0, 0, 30, 30}, 0, {{q, 0, {0, 0, 30, 30}}}},
        // Nothing inside the client rectangle: nothing at all.
        {p, {200, 0, 250, 50}, 1, {}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message()
                     << k.rect.left << "," << k.rect.top << " erase " << k.erase);
        w16_rect_write(rect, k.rect);
        w16_InvalidateRect(k.hwnd, rect, k.erase);
        pump_paints();
        ASSERT_EQ(painted.size(), k.want.size());
        for (size_t i = 0; i < painted.size(); ++i) {
            EXPECT_EQ(painted[i].hwnd, k.want[i].hwnd) << i;
            EXPECT_EQ(painted[i].erase, k.want[i].erase) << i;
            EXPECT_EQ(painted[i].rect, k.want[i].rect) << i;
        }
        settle();
    }
    (void)qc;
}

TEST_F(PaintTest, ValidatingTheWholeWindowForgetsThatTheApplicationMustErase) {
    const uint16_t a = create("Plain", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    const uint16_t b = create("Plain", WS_POPUP | WS_VISIBLE, 50, 50, 50, 50);
    note_paints();
    settle();
    // Uncovered, a's WM_ERASEBKGND is answered 0 at once: the paint must erase.
    w16_ShowWindow(b, SW_HIDE);
    pump_paints();
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].erase, 1);
    // The same again, but validated before a new invalidation without erase.
    w16_ShowWindow(b, SW_SHOWNA);
    settle();
    w16_ShowWindow(b, SW_HIDE);
    w16_ValidateRect(a, 0);
    w16_InvalidateRect(a, 0, 0);
    pump_paints();
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].hwnd, a);
    EXPECT_EQ(painted[0].erase, 0);
}

TEST_F(PaintTest, UpdateWindowSendsNothingToAWindowThatIsNotShown) {
    const uint16_t hidden = create("Plain", WS_POPUP, 0, 0, 100, 100);
    const uint16_t child = create("Plain", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, hidden);
    settle();
    for (const uint16_t w : {hidden, child}) {
        w16_InvalidateRect(w, 0, 1);
        w16_UpdateWindow(w);
        EXPECT_TRUE(take().empty()) << w;
    }
    w16_UpdateWindow(0x2FFE);
    EXPECT_TRUE(take().empty());
}

TEST_F(PaintTest, BeginPaintFailsWithoutAWindowAndZeroesThePaintStructWhenTheWindowDies) {
    const uint32_t ps = scratch(0x2400);
    for (int i = 0; i < 32; ++i) mem_wr8(ps + i, 0xA5);
    EXPECT_EQ(w16_BeginPaint(0x2FFE, ps), 0);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(mem_rd8(ps + i), 0xA5) << i;  // left alone
    mem_wr16(ps, 0x5000);
    w16_EndPaint(0, ps);  // a DC handle that names no DC: nothing happens
    // A child whose frame was painted over, destroyed by its own WM_NCPAINT.
    const uint16_t p = create("Plain", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    const uint16_t c = create("Plain", WS_CHILD | WS_BORDER | WS_VISIBLE, 10, 10, 50, 50, p);
    settle();
    w16_InvalidateRect(p, 0, 0);
    w16_ValidateRect(c, 0);
    w16_UpdateWindow(p);
    take();
    answer = [c](const Seen &s, uint32_t *r) {
        if (s.hwnd != c || s.message != WM_NCPAINT) return false;
        w16_DestroyWindow(c);
        *r = 0;
        return true;
    };
    for (int i = 0; i < 32; ++i) mem_wr8(ps + i, 0xA5);
    EXPECT_EQ(w16_BeginPaint(c, ps), 0);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(mem_rd8(ps + i), 0) << i;
    EXPECT_EQ(w16_wnd_exists(c), 0);
}

TEST_F(PaintTest, WithoutDeviceContextsNothingIsErasedAndBeginPaintGivesNone) {
    const uint16_t a = create("Plain", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    const uint16_t b = create("Plain", WS_POPUP | WS_VISIBLE, 50, 50, 50, 50);
    settle();
    std::vector<uint16_t> held;
    testing::internal::CaptureStderr();
    for (uint16_t h; (h = w16_GetDC(0)) != 0;) held.push_back(h);
    w16_ShowWindow(b, SW_HIDE);  // a is exposed: no immediate erase
    EXPECT_TRUE(only(take(), {WM_ERASEBKGND}).empty());
    const uint32_t ps = scratch(0x2400);
    EXPECT_EQ(w16_BeginPaint(a, ps), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(only(take(), {WM_ERASEBKGND}).empty());
    for (const uint16_t h : held) w16_ReleaseDC(0, h);
    // With a DC again the erase that was skipped comes with BeginPaint.
    const uint16_t hdc = w16_BeginPaint(a, ps);
    ASSERT_NE(hdc, 0);
    EXPECT_TRUE(same_sequence(take(), {{a, WM_ERASEBKGND, hdc, 0}}));
    EXPECT_EQ(mem_rd16(ps + 2), 1);
    W16Rect rc;
    w16_rect_read(ps + 4, &rc);
    EXPECT_EQ(rc, (W16Rect{50, 50, 100, 100}));
    w16_EndPaint(a, ps);
}

}  // namespace
