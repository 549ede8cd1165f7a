// The non-client area: the parts of each kind of frame, the hit test, and
// the pixels the drawing puts at the points the layout defines; one
// whole-screen golden picture.

#include <algorithm>
#include <map>
#include <vector>

#include "platform/w16/gdi/gdi_font.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/user/user_menu.h"
#include "platform/w16/user/user_misc.h"
#include "platform/w16/user/user_wnd_int.h"
#include "tests/fixtures/icon_writer.h"
#include "tests/support/screen_png.h"
#include "tests/w16/menu_kit.h"

namespace {

// Checks the frame of a window from three sides: the rectangles nc_parts works out, the codes
// WM_NCHITTEST gives, and the palette slots found on the screen after drawing. The three must
// agree, since hit test and drawing are held to the points of one layout, so a changed frame width
// or box size shows up in several tests at once. Windows are placed at known positions and the
// expected numbers are screen coordinates with right and bottom exclusive. A second fixture adds
// the menus, fonts and icons that titles, menu bars and minimized windows need. Colours are
// written as 0x00BBGGRR, so kBlue is a dark blue.
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kLtGray = 0xC0C0C0, kDkGray = 0x808080,
                   kBlue = 0x800000;
constexpr uint16_t kSomeMenu = 0x2FF0;  // a menu handle: the bar is laid out, it has no items

class NcTest : public WndTest {
  protected:
    void SetUp() override {
        WndTest::SetUp();
        register_class("Test");
    }
    // A part the window does not have comes back as the empty rectangle 0,0,0,0; the tests compare
    // with that to show its absence.
    static NcParts parts(uint16_t hwnd) {
        NcParts p;
        nc_parts(window_record(hwnd), p);
        return p;
    }
    // The point is in screen coordinates. The answer is cut to 16 bits with its sign, so that
    // negative hit codes would compare correctly too.
    static int16_t hit(uint16_t hwnd, int x, int y) {
        return static_cast<int16_t>(
            w16_SendMessage(hwnd, WM_NCHITTEST, 0, static_cast<int32_t>(make_lparam(x, y))));
    }
};

TEST_F(NcTest, ThePartsOfEachKindOfFrame) {
    // The sizing frame is 3 pixels, leaving 3..197 by 3..97. The caption takes 19 rows, 3..22,
    // while its boxes are 18 square and end at 21, above the caption's last row. From the right
    // they stack as 197 - 18 = 179 and 179 - 18 = 161.
    const uint16_t top = create("Test", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100);
    NcParts p = parts(top);
    EXPECT_EQ(p.interior, (W16Rect{3, 3, 197, 97}));
    EXPECT_EQ(p.caption, (W16Rect{3, 3, 197, 22}));
    EXPECT_EQ(p.sysbox, (W16Rect{3, 3, 21, 21}));
    EXPECT_EQ(p.maxbox, (W16Rect{179, 3, 197, 21}));
    EXPECT_EQ(p.minbox, (W16Rect{161, 3, 179, 21}));
    EXPECT_EQ(p.menubar, (W16Rect{}));
    EXPECT_EQ(client_rect_screen(top), (W16Rect{3, 22, 197, 97}));

    // A dialog frame: 4 pixels, no caption.
    const uint16_t dlg = create("Test", WS_POPUP | WS_DLGFRAME, 10, 10, 100, 50);
    p = parts(dlg);
    // 10 + 4 = 14 at the left and top, 110 - 4 = 106 and 60 - 4 = 56 at the other sides. Without a
    // caption the client area is the whole interior.
    EXPECT_EQ(p.interior, (W16Rect{14, 14, 106, 56}));
    EXPECT_EQ(p.caption, (W16Rect{}));
    EXPECT_EQ(client_rect_screen(dlg), (W16Rect{14, 14, 106, 56}));

    // A border, a caption without boxes and a menu bar under it.
    const uint16_t menu =
        create("Test", WS_POPUP | WS_CAPTION | WS_MINIMIZEBOX, 0, 0, 100, 80, 0, kSomeMenu);
    // The border is 1 pixel, so the caption is 1..20 and the menu bar takes the next 18 rows,
    // 20..38. The client area starts under it and ends at the border, 80 - 1 = 79.
    p = parts(menu);
    EXPECT_EQ(p.caption, (W16Rect{1, 1, 99, 20}));
    EXPECT_EQ(p.minbox, (W16Rect{81, 1, 99, 19}));  // no maximize box: at the right edge
    EXPECT_EQ(p.menubar, (W16Rect{1, 20, 99, 38}));
    EXPECT_EQ(client_rect_screen(menu), (W16Rect{1, 38, 99, 79}));
    EXPECT_EQ(w16_GetMenu(menu), kSomeMenu);

    // Scroll bars and the size box between them.
    const uint16_t bars =
        create("Test", WS_POPUP | WS_BORDER | WS_VSCROLL | WS_HSCROLL, 0, 0, 100, 80);
    // Bars are 16 pixels thick and lie inside the border: 99 - 16 = 83 and 79 - 16 = 63. Both bars
    // stop there, which leaves the 16 x 16 corner for the size box.
    p = parts(bars);
    EXPECT_EQ(client_rect_screen(bars), (W16Rect{1, 1, 83, 63}));
    EXPECT_EQ(p.vscroll, (W16Rect{83, 1, 99, 63}));
    EXPECT_EQ(p.hscroll, (W16Rect{1, 63, 83, 79}));
    EXPECT_EQ(p.sizebox, (W16Rect{83, 63, 99, 79}));

    // The client rectangle read backwards.
    W16Rect r{3, 22, 197, 97};
    // Adds the margins to a client rectangle to get the window: 3 - 3, 22 - 22, 197 + 3 and 97 +
    // 3. It must undo what nc_parts takes off, so the first two inputs are client rectangles found
    // above.
    w16_wnd_adjust_rect(&r, WS_OVERLAPPEDWINDOW, 0, 0);
    EXPECT_EQ(r, (W16Rect{0, 0, 200, 100}));
    r = W16Rect{1, 38, 99, 79};
    w16_wnd_adjust_rect(&r, WS_POPUP | WS_CAPTION, 0, 1);
    EXPECT_EQ(r, (W16Rect{0, 0, 100, 80}));
    r = W16Rect{0, 0, 10, 10};
    // The modal frame's 4 pixels replace the border's 1. The last argument asks for a menu row,
    // but a child has none, so the top moves by 4 as well.
    w16_wnd_adjust_rect(&r, WS_CHILD | WS_BORDER, WS_EX_DLGMODALFRAME, 1);  // no menu row
    EXPECT_EQ(r, (W16Rect{-4, -4, 14, 14}));
}

TEST_F(NcTest, ThePartsAndClientRectangleOfMoreStyleCombinations) {
    constexpr W16Rect kNone{};
    // Rows hold the window's style and place, then the expected parts in the order of the NcParts
    // checks below. For the first row the window spans 10..130 by 20..110: less 4 it is 14..126 by
    // 24..106, the caption ends at 24 + 19 = 43, and the maximize box starts at 126 - 18 = 108.
    const struct {
        const char *what;
        uint32_t ex_style, style;
        int x, y, cx, cy;
        bool child;
        uint16_t menu;
        W16Rect interior, caption, sysbox, maxbox, minbox, menubar, vscroll, hscroll, sizebox,
            client;
    } cases[] = {
        // clang-format off
        {"modal frame with a caption: 4 pixels under it",
         WS_EX_DLGMODALFRAME, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MAXIMIZEBOX,
         10, 20, 120, 90, false, 0,
         {14, 24, 126, 106}, {14, 24, 126, 43}, {14, 24, 32, 42}, {108, 24, 126, 42}, kNone,
         kNone, kNone, kNone, kNone, {14, 43, 126, 106}},
        {"a thick frame without a caption, a menu bar at the frame",
         0, WS_POPUP | WS_THICKFRAME,
         0, 0, 150, 120, false, kSomeMenu,
         {3, 3, 147, 117}, kNone, kNone, kNone, kNone, {3, 3, 147, 21}, kNone, kNone, kNone,
         {3, 21, 147, 117}},
        {"a child's menu is its id: no bar; boxes without WS_CAPTION are not drawn",
         0, WS_CHILD | WS_BORDER | WS_SYSMENU | WS_MINIMIZEBOX,
         5, 5, 60, 40, true, 7,
         {6, 6, 64, 44}, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, {6, 6, 64, 44}},
        {"a captioned child with bars: no menu row, bars inside the frame",
         0, WS_CHILD | WS_CAPTION | WS_VSCROLL | WS_HSCROLL,
         0, 0, 100, 100, true, 7,
         {1, 1, 99, 99}, {1, 1, 99, 20}, kNone, kNone, kNone, kNone, {83, 20, 99, 83},
         {1, 83, 83, 99}, {83, 83, 99, 99}, {1, 20, 83, 83}},
        // clang-format on
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A child needs a parent to exist. The parent is at the origin without a frame, so the
        // child's coordinates are screen coordinates as well.
        const uint16_t parent =
            c.child ? create("Test", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300) : uint16_t{0};
        // Called directly because the kit's create() takes no extended style.
        const uint16_t w = w16_create_window(c.ex_style, "Test", 0, 0, c.style, c.x, c.y, c.cx,
                                             c.cy, parent, c.menu, kGameInstance, 0);
        ASSERT_NE(w, 0);
        const NcParts p = parts(w);
        EXPECT_EQ(p.interior, c.interior);
        EXPECT_EQ(p.caption, c.caption);
        EXPECT_EQ(p.sysbox, c.sysbox);
        EXPECT_EQ(p.maxbox, c.maxbox);
        EXPECT_EQ(p.minbox, c.minbox);
        EXPECT_EQ(p.menubar, c.menubar);
        EXPECT_EQ(p.vscroll, c.vscroll);
        EXPECT_EQ(p.hscroll, c.hscroll);
        EXPECT_EQ(p.sizebox, c.sizebox);
        EXPECT_EQ(client_rect_screen(w), c.client);
        // Destroying the parent takes the child with it, so one call clears the round.
        w16_DestroyWindow(parent != 0 ? parent : w);
    }
    // Smaller than its margins: the client rectangle collapses at its top left.
    const uint16_t tiny = create("Test", WS_POPUP | WS_CAPTION | WS_VSCROLL, 30, 40, 10, 12);
    // Left is 30 + 1 = 31 and top 40 + 1 + 19 = 60, already past the window's bottom at 52. The
    // right and bottom sides are raised to these values, so the rectangle is empty but not
    // inverted.
    EXPECT_EQ(client_rect_screen(tiny), (W16Rect{31, 60, 31, 60}));
    // Minimized: the whole window rectangle is the interior, nothing else.
    const uint16_t m =
        create("Test", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 0, 0, 200, 100, 0, kSomeMenu);
    // The window has a caption, boxes, a menu and a scroll bar, so the empty parts below come from
    // its minimized state and not from its styles.
    w16_ShowWindow(m, SW_MINIMIZE);
    const NcParts p = parts(m);
    EXPECT_EQ(p.interior, window_rect(m));
    for (const W16Rect &r :
         {p.caption, p.sysbox, p.maxbox, p.minbox, p.menubar, p.vscroll, p.hscroll, p.sizebox}) {
        EXPECT_EQ(r, kNone);
    }
    EXPECT_EQ(client_rect_screen(m), window_rect(m));
}

TEST_F(NcTest, HitTestsOverEachKindOfFrame) {
    // The message is sent straight to each window, so most of these need not be visible. The
    // minimized one is shown first, and its place is read back because the window manager chooses
    // it.
    const uint16_t top = create("Test", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100);
    const uint16_t dlg = create("Test", WS_POPUP | WS_DLGFRAME | WS_THICKFRAME, 300, 0, 100, 50);
    const uint16_t menu = create("Test", WS_POPUP | WS_CAPTION, 0, 200, 100, 80, 0, kSomeMenu);
    const uint16_t bars =
        create("Test", WS_POPUP | WS_BORDER | WS_VSCROLL | WS_HSCROLL, 300, 200, 100, 80);
    const uint16_t modal =
        w16_create_window(WS_EX_DLGMODALFRAME, "Test", 0, 0, WS_POPUP | WS_THICKFRAME, 300, 100,
                          100, 50, 0, 0, kGameInstance, 0);
    const uint16_t small = create("Test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 300, 100, 100);
    w16_ShowWindow(small, SW_MINIMIZE);
    const W16Rect icon = window_rect(small);
    // With a window 200 x 100, a corner covers the first 18 pixels along an edge, 0..17, and the
    // last 18, from 200 - 18 = 182 and 100 - 18 = 82. The point (200, 50) is the first column
    // outside. Row 21 is the line under the caption and still counts as caption; the client area
    // starts at row 22. Dialog and modal frames answer HTBORDER even with WS_THICKFRAME.
    const struct {
        uint16_t hwnd;
        int x, y;
        int16_t want;
    } cases[] = {
        // clang-format off
        {top, 5, 1, HTTOPLEFT},      {top, 100, 1, HTTOP},
        {top, 185, 0, HTTOPRIGHT},   {top, 0, 17, HTTOPLEFT},
        {top, 0, 18, HTLEFT},        {top, 1, 82, HTBOTTOMLEFT},
        {top, 100, 99, HTBOTTOM},    {top, 199, 99, HTBOTTOMRIGHT},
        {top, 198, 50, HTRIGHT},     {top, 10, 10, HTSYSMENU},
        {top, 170, 10, HTREDUCE},    {top, 185, 10, HTZOOM},
        {top, 100, 10, HTCAPTION},   {top, 100, 50, HTCLIENT},
        {top, 200, 50, HTNOWHERE},   {top, 100, 21, HTCAPTION},
        {dlg, 301, 25, HTBORDER},    {dlg, 300, 0, HTBORDER},
        {modal, 300, 100, HTBORDER}, {modal, 302, 125, HTBORDER},
        {modal, 398, 148, HTBORDER}, {modal, 350, 125, HTCLIENT},
        {menu, 50, 210, HTCAPTION},  {menu, 50, 225, HTMENU},
        {menu, 0, 250, HTBORDER},    {bars, 390, 210, HTVSCROLL},
        {bars, 310, 270, HTHSCROLL}, {bars, 390, 270, HTGROWBOX},
        {bars, 310, 210, HTCLIENT},  {small, icon.left + 5, icon.top + 5, HTCAPTION},
        // The sizing corners are 18 pixels long on every edge.
        {top, 17, 0, HTTOPLEFT},     {top, 18, 0, HTTOP},
        {top, 181, 2, HTTOP},        {top, 182, 2, HTTOPRIGHT},
        {top, 199, 17, HTTOPRIGHT},  {top, 199, 18, HTRIGHT},
        {top, 199, 82, HTBOTTOMRIGHT}, {top, 181, 97, HTBOTTOM},
        {top, 2, 81, HTLEFT},        {top, 17, 98, HTBOTTOMLEFT},
        // Box edges: the system box and the caption boxes end at row 21.
        {top, 20, 20, HTSYSMENU},    {top, 21, 10, HTCAPTION},
        {top, 10, 21, HTCAPTION},    {top, 178, 10, HTREDUCE},
        {top, 179, 10, HTZOOM},      {top, 196, 20, HTZOOM},
        {top, 100, 22, HTCLIENT},    {bars, 300, 200, HTBORDER},
        // clang-format on
    };
    for (const auto &c : cases) {
        EXPECT_EQ(hit(c.hwnd, c.x, c.y), c.want)
            << std::hex << c.hwnd << std::dec << " at " << c.x << "," << c.y;
    }
}

TEST_F(NcTest, ScrollBarArrowsShaftAndThumb) {
    // A frameless window with a vertical bar 148 long: the shaft is 116.
    const uint16_t w = create("Test", WS_POPUP | WS_VSCROLL | WS_VISIBLE, 0, 0, 100, 148);
    // Returns the position before the call, which is 0 for a new bar.
    EXPECT_EQ(w16_SetScrollPos(w, 1, 50, 0), 0);
    ScrollBarInfo info{};
    ASSERT_EQ(w16_wnd_scroll_bar(w, 1, &info), 1);
    // The bar's own left column, 84, is a line, so its contents start at 85. An arrow takes 15
    // rows and a line follows it, so the shaft runs from 16 to 148 - 16 = 132.
    EXPECT_EQ(info.first_arrow, (W16Rect{85, 0, 100, 15}));
    EXPECT_EQ(info.second_arrow, (W16Rect{85, 133, 100, 148}));
    EXPECT_EQ(info.shaft, (W16Rect{85, 16, 100, 132}));
    // The thumb is 16 long and can travel 116 - 16 = 100 rows. Position 50 of 0 to 100 puts it at
    // 16 + 50 = 66.
    EXPECT_EQ(info.thumb, (W16Rect{85, 66, 100, 82}));
    EXPECT_EQ(info.vertical, 1u);
    EXPECT_EQ(info.maximum, 100);
    EXPECT_EQ(info.position, 50);
    EXPECT_EQ(w16_wnd_scroll_bar(w, 0, &info), 0);  // no horizontal bar
    // While the tracking drags the thumb, the dragged offset counts.
    w16_wnd_scroll_show(w, 1, 0, 7);
    // The offset 7 wins over the position 50, which would give 66. Passing -1 afterwards ends the
    // drag, and the thumb follows the position again.
    ASSERT_EQ(w16_wnd_scroll_bar(w, 1, &info), 1);
    EXPECT_EQ(info.thumb.top, 16 + 7);
    w16_wnd_scroll_show(w, 1, 0, -1);
    // 40 long: arrows of 15 pixels, no shaft, no thumb.
    const uint16_t s = create("Test", WS_POPUP | WS_VSCROLL | WS_VISIBLE, 200, 0, 100, 40);
    // Two arrows with their lines take 32 of the 40 rows. The 8 left could not hold a thumb of 16,
    // and both shaft and thumb are reported as empty rectangles.
    ASSERT_EQ(w16_wnd_scroll_bar(s, 1, &info), 1);
    EXPECT_EQ(info.first_arrow, (W16Rect{285, 0, 300, 15}));
    EXPECT_EQ(info.second_arrow, (W16Rect{285, 25, 300, 40}));
    EXPECT_EQ(info.shaft, (W16Rect{}));
    EXPECT_EQ(info.thumb, (W16Rect{}));
    // Horizontal, 148 long under a border: the bar loses its top row, the
    // thumb moves along x; a range of 10 to 30 at 15 puts it a quarter along.
    const uint16_t h =
        create("Test", WS_POPUP | WS_BORDER | WS_HSCROLL | WS_VISIBLE, 0, 200, 150, 60);
    w16_SetScrollRange(h, 0, 10, 30, 0);
    w16_SetScrollPos(h, 0, 15, 0);
    // The travel is again 133 - 17 - 16 = 100. (15 - 10) / (30 - 10) is a quarter, so the thumb
    // starts at 17 + 25 = 42. The minimum has to be subtracted first; 15 / 30 would give the
    // middle.
    ASSERT_EQ(w16_wnd_scroll_bar(h, 0, &info), 1);
    EXPECT_EQ(info.first_arrow, (W16Rect{1, 244, 16, 259}));
    EXPECT_EQ(info.second_arrow, (W16Rect{134, 244, 149, 259}));
    EXPECT_EQ(info.shaft, (W16Rect{17, 244, 133, 259}));
    EXPECT_EQ(info.thumb, (W16Rect{42, 244, 58, 259}));
    EXPECT_EQ(info.vertical, 0u);
    EXPECT_EQ(info.minimum, 10);
    EXPECT_EQ(info.maximum, 30);
    EXPECT_EQ(info.position, 15);
    // A dragged offset beyond the shaft stops at its end.
    w16_wnd_scroll_show(h, 0, 0, 500);
    ASSERT_EQ(w16_wnd_scroll_bar(h, 0, &info), 1);
    // 500 is cut to the travel of 100: 17 + 100 = 117, and the thumb ends exactly at the shaft's
    // end, 133.
    EXPECT_EQ(info.thumb, (W16Rect{117, 244, 133, 259}));
    w16_wnd_scroll_show(h, 0, 0, -1);
}

TEST_F(NcTest, FramesCaptionsAndBoxesArePaintedAtTheirPixels) {
    const uint16_t w = create("Test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100);
    // The blue caption expected below is that of an active window, so this must hold before the
    // pixels mean anything.
    ASSERT_EQ(w16_wnd_active(), w);
    // Picks points on both sides of the borders. The frame is black, grey, black from outside in.
    // In the maximize box column 179 is the dividing line, 180 and row 3 are the light edges, 196
    // and row 20 the dark ones. The glyph's tip is at (188, 10), with grey beside it at 187.
    const struct {
        int x, y;
        uint32_t colour;
    } active[] = {
        {0, 0, kBlack},     {1, 1, kLtGray},   {2, 2, kBlack},     {100, 0, kBlack},
        {100, 1, kLtGray},  {199, 50, kBlack}, {198, 50, kLtGray}, {50, 5, kBlue},
        {50, 21, kBlack},                      // caption and its line
        {5, 5, kLtGray},    {20, 10, kBlack},  // system box, right line
        {10, 11, kBlack},   {10, 12, kWhite},  {10, 14, kDkGray},  {18, 12, kDkGray},  // its bar
        {179, 10, kBlack},  {185, 3, kWhite},  {180, 10, kWhite},  {185, 20, kDkGray},
        {196, 10, kDkGray}, {188, 10, kBlack}, {187, 10, kLtGray}, {185, 13, kBlack},   // maximize
        {161, 10, kBlack},  {167, 10, kBlack}, {170, 13, kBlack},  {169, 13, kLtGray},  // minimize
    };
    for (const auto &c : active) {
        EXPECT_EQ(pixel(c.x, c.y), slot(c.colour)) << c.x << "," << c.y;
    }
    // Inactive: the caption turns white.
    w16_SendMessage(w, WM_NCACTIVATE, 0, 0);
    // The message by itself repaints the caption. The line under it stays black in both states.
    EXPECT_EQ(pixel(50, 5), slot(kWhite));
    EXPECT_EQ(pixel(50, 21), slot(kBlack));
    // The maximize box pressed: dark top row and left column, glyph one pixel lower right.
    w16_wnd_box_show(w, 2, 1);
    // Light edges turned dark make the box look pressed, and the glyph's tip moves from (188, 10)
    // to (189, 11), leaving grey where it was.
    EXPECT_EQ(pixel(185, 3), slot(kDkGray));
    EXPECT_EQ(pixel(180, 10), slot(kDkGray));
    EXPECT_EQ(pixel(189, 11), slot(kBlack));
    EXPECT_EQ(pixel(188, 10), slot(kLtGray));
    w16_wnd_box_show(w, 2, 0);
    // Releasing the box must draw the glyph back at its old place.
    EXPECT_EQ(pixel(188, 10), slot(kBlack));
    // The system box selected.
    w16_wnd_sys_hilite(w, 1);
    EXPECT_EQ(pixel(5, 5), slot(kBlue));
    w16_wnd_sys_hilite(w, 0);
    EXPECT_EQ(pixel(5, 5), slot(kLtGray));
    // Maximized, the maximize box shows the restore glyph: two triangles.
    w16_ShowWindow(w, SW_SHOWMAXIMIZED);
    // The maximized frame is off the screen, so the box is 622..640 by 0..18. That gives cx = (623
    // + 640) / 2 = 631 and mid = 9, with the upper tip at row 9 / 2 - 1 = 3 and the lower at 27 /
    // 2 + 1 = 14.
    const W16Rect box = parts(w).maxbox;  // glyph within (box.left + 1 .. box.right)
    const int cx = (box.left + 1 + box.right) / 2;
    const int mid = (box.top + box.bottom) / 2;
    EXPECT_EQ(pixel(cx, (box.top + mid) / 2 - 1), slot(kBlack));     // the up triangle's tip
    EXPECT_EQ(pixel(cx, (mid + box.bottom) / 2 + 1), slot(kBlack));  // the down triangle's tip
}

TEST_F(NcTest, DialogFramesShowTheActivationInTheirBand) {
    const uint16_t d = create("Test", WS_POPUP | WS_DLGFRAME | WS_VISIBLE, 100, 100, 100, 60);
    ASSERT_EQ(w16_wnd_active(), d);
    // The 4-pixel frame from outside in: one black column, two in the caption's colour, one black.
    // Only the two in the middle change when the window turns inactive.
    EXPECT_EQ(pixel(100, 100), slot(kBlack));
    EXPECT_EQ(pixel(101, 150), slot(kBlue));
    EXPECT_EQ(pixel(102, 150), slot(kBlue));
    EXPECT_EQ(pixel(103, 150), slot(kBlack));
    w16_SendMessage(d, WM_NCACTIVATE, 0, 0);
    EXPECT_EQ(pixel(101, 150), slot(kWhite));
    EXPECT_EQ(pixel(102, 150), slot(kWhite));
}

TEST_F(NcTest, ScrollBarsArePaintedWithArrowsAndThumb) {
    // The same window as in the test of the bar's rectangles, so the thumb at position 50 covers
    // rows 66..82 here too.
    const uint16_t w = create("Test", WS_POPUP | WS_VSCROLL | WS_VISIBLE, 0, 0, 100, 148);
    w16_SetScrollPos(w, 1, 50, 1);
    // Column 84 and rows 15 and 132 are the lines around the shaft. Rows 66 and 81 are the thumb's
    // first and last and are black; inside them row 67 and column 85 are its light edges.
    const struct {
        int x, y;
        uint32_t colour;
    } want[] = {
        {84, 50, kBlack},  {85, 0, kWhite},   {99, 5, kDkGray}, {90, 14, kDkGray}, {90, 15, kBlack},
        {90, 132, kBlack}, {90, 40, kLtGray}, {90, 66, kBlack}, {90, 81, kBlack},  {85, 70, kWhite},
        {90, 67, kWhite},  {86, 70, kLtGray}, {92, 6, kBlack},  {92, 4, kLtGray},  {90, 7, kBlack},
    };
    for (const auto &c : want) EXPECT_EQ(pixel(c.x, c.y), slot(c.colour)) << c.x << "," << c.y;
    // The first arrow pressed.
    w16_wnd_scroll_show(w, 1, 1, -1);
    // Pressed, the arrow box has a dark edge where the light one was, and its glyph is drawn one
    // pixel to the lower right: (92, 6) becomes (93, 7).
    EXPECT_EQ(pixel(85, 0), slot(kDkGray));
    EXPECT_EQ(pixel(93, 7), slot(kBlack));
}

TEST_F(NcTest, AMinimizedWindowShowsNoFaceWithoutAnIconAndTheDesktopWhenTheIconFails) {
    // Set to a colour that differs from the red painted below, so that the two can be told apart.
    w16_desktop_rgb = 0x808000;
    register_class("Bare");
    register_class("BadIcon", 0, 0, 0, 0x1234);  // names no icon: decoding fails
    const uint16_t bare = create("Bare", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100);
    const uint16_t bad = create("BadIcon", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 0, 200, 100);
    w16_ShowWindow(bare, SW_MINIMIZE);
    w16_ShowWindow(bad, SW_MINIMIZE);
    Rgn *screen = static_cast<Rgn *>(host_alloc(sizeof(Rgn)));
    rgn_set(*screen, W16Rect{0, 0, w16_screen_w, w16_screen_h});
    // Both icon rectangles are painted red first. Whatever the paint message does then shows: red
    // left standing means nothing was drawn there.
    for (const uint16_t w : {bare, bad}) {
        const W16Rect r = window_rect(w);
        w16_nc_fill_rgb(*screen, r.left, r.top, r.right, r.bottom, 0x0000FF);
    }
    // Dropped so that an empty list afterwards speaks for the next paint message alone.
    events.clear();
    w16_SendMessage(bare, WM_NCPAINT, 1, 0);
    EXPECT_TRUE(events_of(OBS_DRAW).empty());
    const W16Rect b = window_rect(bare);
    EXPECT_EQ(pixel(b.left + 1, b.top + 1), slot(0x0000FF));
    // Here the class does name an icon, so the rectangle is painted, and when the icon can't be
    // decoded the desktop colour must cover every pixel, with no red left.
    w16_SendMessage(bad, WM_NCPAINT, 1, 0);
    const W16Rect r = window_rect(bad);
    for (int32_t y = r.top; y < r.bottom; ++y) {
        for (int32_t x = r.left; x < r.right; ++x) {
            ASSERT_EQ(pixel(x, y), slot(0x808000)) << x << "," << y;
        }
    }
    host_free(screen);
    // The colour is a global, so it is put back for the tests that follow.
    w16_desktop_rgb = 0;
}

// The frame and desktop fill paints a region's pieces row by row: every pixel
// of the screen that lies in the region and in the rectangle takes the index,
// every other keeps its own, whatever part of either lies beyond the screen.
TEST_F(NcTest, AFillPaintsThePixelsOfTheRegionWithinTheRectangleAndTheScreenOnly) {
    const int16_t w = w16_screen_w, h = w16_screen_h;
    struct Case {
        W16Rect area;                // the region before its holes
        std::vector<W16Rect> holes;  // taken out of it
        W16Rect rect;                // the rectangle filled within
    };
    // Sums such as w + 70 are int, and brace initialization would not narrow them to 16 bits
    // without the casts.
    const auto R = [](int left, int top, int right, int bottom) {
        return W16Rect{static_cast<int16_t>(left), static_cast<int16_t>(top),
                       static_cast<int16_t>(right), static_cast<int16_t>(bottom)};
    };
    // In order: a hole in the middle, a region over the top left corner, one over the bottom right
    // corner, holes that cross each other, a rectangle one column wide, one a single row high, an
    // empty one (50 to 50), one that starts just past the right edge, and a region wholly off the
    // screen. The last three must leave the screen unchanged.
    const std::vector<Case> cases = {
        {R(0, 0, w, h), {R(100, 80, 300, 200)}, R(0, 0, w, h)},
        {R(-50, -40, 120, 90), {}, R(-10, -10, 60, 30)},
        {R(w - 30, h - 20, w + 70, h + 50),
         {R(w - 10, h - 5, w + 5, h + 5)},
         R(-5, -5, w + 9, h + 9)},
        {R(10, 10, 200, 150),
         {R(20, 20, 40, 40), R(60, 15, 61, 149), R(10, 100, 200, 101)},
         R(15, 18, 190, 120)},
        {R(0, 0, w, h), {}, R(37, 5, 38, 400)},
        {R(0, 0, w, h), {}, R(3, 44, 611, 45)},
        {R(0, 0, w, h), {}, R(50, 50, 50, 90)},
        {R(0, 0, w, h), {}, R(w, 0, w + 40, h)},
        {R(-300, -300, -1, -1), {}, R(-300, -300, w, h)},
    };
    Rgn *region = static_cast<Rgn *>(host_alloc(sizeof(Rgn)));
    // Each case fills with its own index, so pixels left by an earlier case can't pass for those
    // of the current one.
    uint8_t index = 3;
    for (const Case &c : cases) {
        rgn_set(*region, c.area);
        for (const W16Rect &hole : c.holes) rgn_sub_rect(*region, hole);
        ASSERT_GT(region->count, 0u);
        const uint8_t *screen = w16_screen();
        // Starts from a copy of the screen as it is now, so the expected picture also holds the
        // pixels that must not change.
        std::vector<uint8_t> want(screen, screen + static_cast<size_t>(w) * h);
        for (int16_t y = 0; y < h; ++y) {
            for (int16_t x = 0; x < w; ++x) {
                const bool in_rect =
                    x >= c.rect.left && x < c.rect.right && y >= c.rect.top && y < c.rect.bottom;
                // Asks for each pixel by itself, a slow but plain definition that doesn't share
                // the row-by-row way nc_fill works.
                if (in_rect && rgn_has_point(*region, x, y))
                    want[static_cast<size_t>(y) * w + x] = index;
            }
        }
        nc_fill(*region, c.rect, index);
        // Compares the whole screen and not just the rectangle, so a pixel painted outside it
        // fails too. index - 3 is the number of the case.
        ASSERT_TRUE(std::equal(want.begin(), want.end(), w16_screen())) << "case " << index - 3;
        ++index;
    }
    host_free(region);
}

TEST_F(NcTest, MenuTextsLoseTheirAmpersandsAndKeepTheFirstMnemonic) {
    // The mnemonic is a position in the text shown, not in the source: in "Save &As" the A is
    // character 5 once the ampersand is gone. A doubled ampersand stands for itself, one at the
    // end is dropped, a second marked letter is not counted, and the text is cut at the tab.
    const struct {
        const char *text;
        const char *shown;
        int32_t mnemonic;
    } cases[] = {
        {"&File", "File", 0}, {"A&&B", "A&B", -1}, {"Save &As\tCtrl+S", "Save As", 5},
        {"End&", "End", -1},  {"&x&y", "xy", 0},   {"", "", -1},
    };
    for (const auto &c : cases) {
        char out[64];
        // A value no case expects, so the call has to store one even when there is no mnemonic,
        // which is -1.
        int32_t m = 9;
        EXPECT_EQ(w16_menu_display(c.text, out, sizeof out, &m),
                  static_cast<int32_t>(std::strlen(c.shown)));
        EXPECT_STREQ(out, c.shown);
        EXPECT_EQ(m, c.mnemonic) << c.text;
    }
    char small[4];
    int32_t m = 0;
    // Four bytes hold three characters and the terminator, and the length returned is that of the
    // shortened text.
    EXPECT_EQ(w16_menu_display("Window", small, sizeof small, &m), 3);
    EXPECT_STREQ(small, "Win");
}

TEST_F(NcTest, AScreenOfWindowsMatchesItsGoldenPicture) {
    // The colour is set before the resets, and the classes are registered after them, because the
    // user reset drops the windows and classes there were.
    w16_desktop_rgb = 0x808000;  // a teal desktop
    w16_palette_reset();
    w16_user_reset();
    register_class("Test");
    register_class("Grey", 0, 0, 16);
    const uint16_t back = create("Grey", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE,
                                 40, 30, 360, 260);
    // The last argument asks for the bars to be redrawn, so the moved thumbs are in the picture.
    w16_SetScrollPos(back, 1, 30, 1);
    w16_SetScrollPos(back, 0, 80, 1);
    create("Grey", WS_CHILD | WS_BORDER | WS_VSCROLL | WS_VISIBLE, 20, 20, 120, 90, back);
    create("Grey", WS_POPUP | WS_DLGFRAME | WS_VISIBLE, 300, 200, 220, 140);
    create("Grey", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE, 420, 40, 180,
           120, 0, kSomeMenu);
    // Paints wait in the queue until they are dispatched. Without this the client areas would be
    // missing from the picture.
    pump_paints();
    // The width is passed a second time as the row length: rows follow each other in the screen
    // memory without a gap.
    const IndexedPicture got =
        indexed_picture(w16_screen(), w16_screen_w, w16_screen_h, w16_screen_w, w16_system_rgb());
    EXPECT_TRUE(matches_golden(got, std::string(ZAN_W16_GOLDEN_DIR) + "/wnd_frames.png"));
    w16_desktop_rgb = 0;
}

// The non-client parts drawn with the system font or the executable's
// resources: titles, menu bars and the icons of minimized windows.
class NcResourceTest : public MenuKit {};

TEST_F(NcResourceTest, TheTitleIsWhiteOnAnActiveCaptionAndBlackOnAnInactiveOne) {
    register_class("Titled");
    const uint16_t w =
        create("Titled", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, 0, 0, "Title");
    ASSERT_EQ(w16_wnd_active(), w);
    NcParts p;
    nc_parts(window_record(w), p);
    // The title area: from the system box to the minimize box, above the caption's line.
    const auto count = [&](uint32_t colour) {
        int n = 0;
        for (int y = p.caption.top; y < p.caption.bottom - 1; ++y) {
            for (int x = p.sysbox.right; x < p.minbox.left; ++x) n += pixel(x, y) == slot(colour);
        }
        return n;
    };
    EXPECT_GT(count(kWhite), 0);
    // On the active caption the text is white on blue, so a black pixel would mean the wrong text
    // colour.
    EXPECT_EQ(count(kBlack), 0);
    w16_SendMessage(w, WM_NCACTIVATE, 0, 0);
    EXPECT_GT(count(kBlack), 0);
    EXPECT_EQ(count(kBlue), 0);
    // White and black together must fill the area exactly: 161 - 21 = 140 columns by 18 rows, 2520
    // pixels. A third colour would break the sum.
    EXPECT_EQ(count(kWhite) + count(kBlack),
              (p.minbox.left - p.sysbox.right) * (p.caption.bottom - 1 - p.caption.top));
}

TEST_F(NcResourceTest, MenuBarTextsShowTheirMnemonicUnderlinedAndGrayedItemsInDarkGrey) {
    // The menu's id, 128, is the one the class names below, so the window gets its bar from the
    // class and not from a create argument.
    load_menus({{128, menu_resource(
                          {item("&File", 10), item("A&&B", 11), item("&Grey", 12, MF_GRAYED)})}});
    register_menu_class("Bar", 128);
    const uint16_t w = create("Bar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    W16Rect bar;
    W16Rect items[4];
    // There is room for four items, and the count returned is the number the menu has.
    ASSERT_EQ(w16_wnd_menu_bar(w, &bar, items, 4), 3);
    // The width is taken from the text as shown, without its ampersand, plus 8 pixels on each
    // side. The underline check starts at left + 8 for that reason.
    EXPECT_EQ(rw(items[0]), sys_text_width("File") + 16);
    EXPECT_EQ(rw(items[1]), sys_text_width("A&B") + 16);
    const int32_t face = w16_font_system_face();
    // The text is centred in the item's height. Both underline checks derive their row from this.
    const auto text_y = [&](const W16Rect &r) { return r.top + (rh(r) - sys_font_h()) / 2; };
    // Under the F of File, one row at the ascent + 1, as wide as the F.
    const int32_t uy = text_y(items[0]) + w16_font_ascent(face) + 1;
    const int32_t fx = items[0].left + 8;
    const int32_t fw = sys_text_width("F");
    // Runs over the whole item and not just the letter, so a line that is too long or in the wrong
    // place fails as well.
    for (int32_t x = items[0].left; x < items[0].right; ++x) {
        EXPECT_EQ(pixel(x, uy), slot(x >= fx && x < fx + fw ? kBlack : kWhite)) << x;
    }
    // A doubled ampersand is no mnemonic: nothing under A&B.
    for (int32_t x = items[1].left; x < items[1].right; ++x) {
        EXPECT_EQ(pixel(x, text_y(items[1]) + w16_font_ascent(face) + 1), slot(kWhite)) << x;
    }
    // The grayed item is dark grey, on white and on the highlight's blue alike.
    const auto inks = [&](const W16Rect &r) {
        std::map<uint8_t, int> n;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) ++n[pixel(x, y)];
        }
        return n;
    };
    std::map<uint8_t, int> n = inks(items[2]);
    EXPECT_GT(n[slot(kDkGray)], 0);
    // Text and background together must make up the item's whole area, which rules out black text
    // pixels as well as a third colour.
    EXPECT_EQ(n[slot(kDkGray)] + n[slot(kWhite)], rw(items[2]) * rh(items[2]));
    w16_wnd_menu_hilite(w, 2);
    n = inks(items[2]);
    EXPECT_GT(n[slot(kDkGray)], 0);
    EXPECT_EQ(n[slot(kDkGray)] + n[slot(kBlue)], rw(items[2]) * rh(items[2]));
    // An item that is not grayed turns white on the highlight.
    w16_wnd_menu_hilite(w, 0);
    n = inks(items[0]);
    EXPECT_GT(n[slot(kWhite)], 0);
    EXPECT_EQ(n[slot(kWhite)] + n[slot(kBlue)], rw(items[0]) * rh(items[0]));
    // Moving the highlight to item 0 has to repaint item 2 as well, or its blue would remain.
    EXPECT_EQ(inks(items[2])[slot(kBlue)], 0);
    // Window 0 with item -1 takes the highlight away.
    w16_wnd_menu_hilite(0, -1);
    EXPECT_EQ(inks(items[0])[slot(kBlue)], 0);
}

TEST_F(NcResourceTest, AMinimizedWindowShowsItsClassIconOnTheDesktopColour) {
    // A 16 x 16 icon of 4 bits: columns 0 to 7 opaque, red in the upper
    // half and blue in the lower; columns 8 to 11 masked with a colour
    // (inverted desktop), 12 to 15 masked black (left alone).
    const int32_t side = 16;
    // 40 bytes of header, 16 colours of 4 bytes, 16 rows of 8 bytes for the colour image and 16
    // rows of 4 bytes for the mask: 40 + 64 + 128 + 64 = 296. Zero filled, so what isn't written
    // below is black and opaque.
    std::vector<uint8_t> dib(40 + 16 * 4 + 8 * side + 4 * side, 0);
    // Writes the low byte first, as the bitmap header needs it, whatever the byte order of the
    // host.
    const auto put32 = [&dib](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) dib[at + k] = static_cast<uint8_t>(v >> (8 * k));
    };
    put32(0, 40);
    put32(4, side);
    // An icon's header gives twice the height, because it counts the colour image and the mask
    // under it: 32 for 16 rows.
    put32(8, 2 * side);
    dib[12] = 1;
    dib[14] = 4;
    // A colour table entry read as a number is 0x00RRGGBB, the reverse of the form the pixel
    // checks use, where red is 0x0000FF.
    put32(40 + 4 * 1, 0x00FF0000);  // colour 1: red (blue, green, red, 0)
    put32(40 + 4 * 2, 0x000000FF);  // colour 2: blue
    // 40 + 64 = 104 for the colour image, and 104 + 128 = 232 for the mask.
    const size_t xor_at = 40 + 16 * 4;
    const size_t and_at = xor_at + 8 * side;
    for (int32_t y = 0; y < side; ++y) {
        const int32_t row = side - 1 - y;  // bottom row first
        const uint8_t c = y < side / 2 ? 1 : 2;
        // Two pixels share a byte, so x goes in steps of 2. Columns 8 to 11 get colour 1 in both
        // halves; the loop stops at 12 and leaves the last four black.
        for (int32_t x = 0; x < 12; x += 2) {
            dib[xor_at + 8 * row + x / 2] =
                static_cast<uint8_t>((x < 8 ? c : 1) << 4 | (x < 8 ? c : 1));
        }
        // A mask row is 16 bits padded to 4 bytes, with column 0 in the highest bit of the first
        // byte. The second byte therefore covers columns 8 to 15.
        dib[and_at + 4 * row + 1] = 0xFF;  // columns 8 to 15 masked
    }
    NeBuilder b;
    b.set_resource_shift(0);
    b.add_resource(NeResType::Icon, 50, dib);
    // The group with id 1 is what LoadIcon is asked for, and it refers to the image by its id, 50.
    // The two numbers must match the image added before it and the load below.
    b.add_resource(NeResType::GroupIcon, 1,
                   group_icon_resource({{16, 16, 16, 4, static_cast<uint32_t>(dib.size()), 50}}));
    load_executable(b);
    w16_desktop_rgb = 0x808000;
    const uint16_t icon = w16_LoadIcon(kGameInstance, 1);
    ASSERT_NE(icon, 0);
    register_class("Iconic", 0, 0, 0, icon);
    const uint16_t w = create("Iconic", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
    w16_ShowWindow(w, SW_MINIMIZE);
    const W16Rect r = window_rect(w);
    // The icon is 16 pixels wide, and the check of the background reads (20, 20), so the rectangle
    // has to reach beyond both.
    ASSERT_GE(rw(r), 24);
    ASSERT_GE(rh(r), 24);
    const uint8_t desk = slot(0x808000);
    for (int32_t y = 0; y < side; ++y) {
        for (int32_t x = 0; x < side; ++x) {
            // Opaque columns show the icon's own colour. A masked pixel with a colour is expected
            // as the complement of the desktop's palette index, not of its colour value, and a
            // masked black pixel leaves the desktop as it was.
            const uint8_t want = x < 8    ? slot(y < side / 2 ? 0x0000FF : 0xFF0000)
                                 : x < 12 ? static_cast<uint8_t>(~desk)
                                          : desk;
            EXPECT_EQ(pixel(r.left + x, r.top + y), want) << x << "," << y;
        }
    }
    EXPECT_EQ(pixel(r.left + 20, r.top + 20), desk);  // the rest of the rectangle
    w16_desktop_rgb = 0;
}

}  // namespace
