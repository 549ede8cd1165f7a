// Update regions and the painting protocol as the window procedures see it:
// which windows get WM_NCPAINT, WM_ERASEBKGND and WM_PAINT, in which order,
// with which PAINTSTRUCT, after invalidation, overlap, moving, showing and
// hiding.
#include "platform/w16/gdi_dc.h"
#include "platform/w16/gdi_draw.h"
#include "platform/w16/gdi_obj.h"
#include "platform/w16/gdi_pal.h"
#include "platform/w16/queue.h"
#include "platform/w16/vm_mem.h"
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

}  // namespace
