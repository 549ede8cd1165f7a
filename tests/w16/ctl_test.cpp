// Push buttons, automatic radio buttons and static texts: the notifications
// of mouse and keyboard presses as sequences, the radio group's checks, the
// button states, the owner-drawn button's
// DRAWITEMSTRUCT, the pixels of the flat look, the static's line layout as
// the DrawText calls it makes; the style table and the controls' queries.
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_draw.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_calls.h"
#include "platform/w16/user/user_ctl_int.h"
#include "platform/w16/user/user_dlg.h"
#include "tests/w16/ctl_kit.h"

namespace ctl_test_cpp {

// A pseudo message of the step tables: the parent takes the focus.
constexpr uint16_t kLoseFocus = 0xFFFF;

// One message of a press, with its point in the button's client area. x and y are signed because a
// drag can leave at the top or left, as in (5, -1); run() packs the two into the lparam, also for
// keys, where they are 0.
struct Step {
    uint16_t message;
    uint16_t wparam;
    int16_t x;
    int16_t y;
};

// The values of the recorded button events in order, 1 for pressed and 0 for released. Unlike
// codes() this does not empty the list, so a test clears events itself before the steps it counts.
std::vector<uint16_t> button_events() {
    std::vector<uint16_t> out;
    for (const ObsEvent &e : GdiTest::events) {
        if (e.kind == OBS_BUTTON) out.push_back(e.p.u16[0]);
    }
    return out;
}

class Buttons : public CtlTest {
  protected:
    // Plays the steps at one button. For kLoseFocus it moves the focus to the parent instead of
    // sending a message, so that the button loses it through the window manager, as it would in a
    // program.
    void run(uint16_t button, const std::vector<Step> &steps) {
        for (const Step &s : steps) {
            if (s.message == kLoseFocus) {
                w16_SetFocus(parent);
            } else {
                send(button, s.message, s.wparam, int32_t(make_lparam(s.x, s.y)));
            }
        }
    }
};

// ---- Notifications ----------------------------------------------------------------------

TEST_F(Buttons, PressesGiveTheirNotificationsInOrder) {
    constexpr uint16_t D = WM_LBUTTONDOWN, U = WM_LBUTTONUP, M = WM_MOUSEMOVE,
                       DC = WM_LBUTTONDBLCLK, KD = WM_KEYDOWN, KU = WM_KEYUP;
    struct Case {
        const char *name;
        std::vector<Step> steps;
        std::vector<uint16_t> codes;    // WM_COMMAND codes the parent got
        std::vector<uint16_t> presses;  // OBS_BUTTON: 1 pressed, 0 released
    };
    // The button is 60 by 24, so (59, 23) is its last pixel and (60, 5) and (5, -1) lie outside.
    // Leaving with the mouse held releases the button and coming back presses it again, which
    // makes "out and back" 1, 0, 1, 0 with one click. Losing the focus cancels a press by the
    // space bar but not one by the mouse. A space while the mouse holds the button adds nothing,
    // and neither does a repeated key-down.
    const std::vector<Case> cases = {
        {"click", {{D, 1, 5, 5}, {U, 0, 5, 5}}, {BN_CLICKED}, {1, 0}},
        {"out and released", {{D, 1, 5, 5}, {M, 1, 60, 5}, {U, 0, 60, 5}}, {}, {1, 0}},
        {"out and back",
         {{D, 1, 5, 5}, {M, 1, 5, -1}, {M, 1, 59, 23}, {U, 0, 59, 23}},
         {BN_CLICKED},
         {1, 0, 1, 0}},
        {"double click", {{DC, 1, 5, 5}, {U, 0, 5, 5}}, {BN_CLICKED}, {1, 0}},
        {"release alone", {{U, 0, 5, 5}}, {}, {}},
        {"moves without a press", {{M, 0, 5, 5}}, {}, {}},
        {"space", {{KD, VK_SPACE, 0, 0}, {KU, VK_SPACE, 0, 0}}, {BN_CLICKED}, {1, 0}},
        {"space, focus lost",
         {{KD, VK_SPACE, 0, 0}, {kLoseFocus, 0, 0, 0}, {KU, VK_SPACE, 0, 0}},
         {},
         {1, 0}},
        {"other keys", {{KD, 'A', 0, 0}, {KU, 'A', 0, 0}, {KU, VK_SPACE, 0, 0}}, {}, {}},
        {"space while the mouse holds it",
         {{D, 1, 5, 5}, {KD, VK_SPACE, 0, 0}, {U, 0, 5, 5}, {KU, VK_SPACE, 0, 0}},
         {BN_CLICKED},
         {1, 0}},
        {"mouse held while the focus goes",
         {{D, 1, 5, 5}, {kLoseFocus, 0, 0, 0}, {U, 0, 5, 5}},
         {BN_CLICKED},
         {1, 0}},
        {"space twice, then up",
         {{KD, VK_SPACE, 0, 0}, {KD, VK_SPACE, 0, 0}, {KU, VK_SPACE, 0, 0}},
         {BN_CLICKED},
         {1, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const uint16_t b = control("BUTTON", BS_PUSHBUTTON, 10, 10, 60, 24, "OK");
        w16_SetFocus(b);
        take();
        events.clear();
        run(b, c.steps);
        EXPECT_EQ(codes(), c.codes);
        EXPECT_EQ(button_events(), c.presses);
        // However the steps end, the mouse must be free and the pressed bit, 4, clear; otherwise
        // the capture would stay with a button that is destroyed next.
        EXPECT_EQ(w16_wnd_capture(), 0);
        EXPECT_EQ(send(b, BM_GETSTATE) & 4, 0);
        w16_DestroyWindow(b);
    }
}

TEST_F(Buttons, TheClickNamesTheButtonAndItsId) {
    const uint16_t b = control("BUTTON", BS_DEFPUSHBUTTON, 10, 10, 60, 24, "OK", 7);
    // The press alone takes the capture and the focus; the parent hears of the click at the
    // release. The WM_COMMAND carries the id 7 in wparam, the button's handle in the low word of
    // lparam and BN_CLICKED in the high word.
    send(b, WM_LBUTTONDOWN, 1, int32_t(make_lparam(3, 3)));
    EXPECT_EQ(w16_wnd_capture(), b);
    EXPECT_EQ(w16_wnd_focus(), b);
    take();
    send(b, WM_LBUTTONUP, 0, int32_t(make_lparam(3, 3)));
    EXPECT_TRUE(same_sequence(only(take(), {WM_COMMAND}),
                              {{parent, WM_COMMAND, 7, int64_t(make_lparam(b, BN_CLICKED))}}));
}

// A parent that destroys the button while the press moves the focus to it:
// the press leaves nothing behind in the state the next control given that
// handle starts from.
TEST_F(Buttons, AButtonDestroyedWhileAPressTakesTheFocusLeavesNoPressBehind) {
    const uint16_t b = control("BUTTON", BS_PUSHBUTTON, 10, 10, 60, 24, "OK");
    // The parent has to hold the focus first: then the press makes it lose the focus, and its
    // WM_KILLFOCUS names in wparam the button that gets it.
    w16_SetFocus(parent);
    // Destroys the button in the middle of its own handling of the press, after the parent lost
    // the focus and before a press is recorded.
    answer = [this, b](const Seen &s, uint32_t *) {
        if (s.hwnd == parent && s.message == WM_KILLFOCUS && s.wparam == b) w16_DestroyWindow(b);
        return false;
    };
    events.clear();
    send(b, WM_LBUTTONDOWN, 1, int32_t(make_lparam(3, 3)));
    answer = nullptr;
    EXPECT_FALSE(w16_wnd_is_window(b));
    EXPECT_TRUE(events_of(OBS_BUTTON).empty());
    // The slot the next control with this handle starts from is clean.
    const w16ctl::ControlState &left = w16ctl::state_of(b);
    EXPECT_EQ(left.pressed, 0);
    EXPECT_EQ(left.tracking, 0);
    EXPECT_EQ(left.focus, 0);
}

TEST_F(Buttons, StatesAndChecks) {
    const uint16_t b = control("BUTTON", BS_PUSHBUTTON, 10, 10, 60, 24, "OK");
    struct Case {
        uint16_t message;
        uint16_t wparam;
        int32_t state;
    };
    // The steps add up on one button. BM_GETSTATE has 4 for pressed and 8 for the focus: pressed
    // gives 4, the focus then makes 12, the release leaves 8 and the loss of the focus 0. A push
    // button ignores BM_SETCHECK, so the check stays 0 throughout.
    const Case cases[] = {
        {0, 0, 0},           {BM_SETCHECK, 1, 0},  {BM_SETSTATE, 1, 4}, {WM_SETFOCUS, 0, 12},
        {BM_SETSTATE, 0, 8}, {WM_KILLFOCUS, 0, 0},
    };
    for (const Case &c : cases) {
        if (c.message != 0) send(b, c.message, c.wparam);
        EXPECT_EQ(send(b, BM_GETSTATE), c.state) << c.message;
        EXPECT_EQ(send(b, BM_GETCHECK), 0);
    }
    EXPECT_TRUE(codes().empty());
}

TEST_F(Buttons, EachMessageAnswersItsResult) {
    const uint16_t b = control("BUTTON", BS_PUSHBUTTON, 10, 10, 60, 24, "OK");
    const uint16_t st = control("STATIC", SS_LEFT, 10, 40, 60, 20, "Name");
    struct Case {
        uint16_t hwnd;
        uint16_t message;
        uint16_t wparam;
        int32_t lparam;
        int32_t result;
    };
    // The table is built before the loop sends anything, so both texts are in memory at the same
    // time and need offsets of their own, 0x4000 and 0x4800. WM_SETTEXT and WM_ERASEBKGND answer
    // 1, the other messages here 0.
    const Case cases[] = {
        {b, WM_SETFOCUS, 0, 0, 0},
        {b, WM_KILLFOCUS, 0, 0, 0},
        {b, WM_ENABLE, 1, 0, 0},
        {b, WM_SETTEXT, 0, int32_t(far_text("Go")), 1},
        {b, WM_ERASEBKGND, 0, 0, 1},
        {b, WM_KEYDOWN, VK_SPACE, 0, 0},
        {b, WM_KEYUP, VK_SPACE, 0, 0},
        {b, WM_LBUTTONDOWN, 1, int32_t(make_lparam(3, 3)), 0},
        {b, WM_MOUSEMOVE, 1, int32_t(make_lparam(3, 3)), 0},
        {b, WM_LBUTTONUP, 0, int32_t(make_lparam(3, 3)), 0},
        {b, BM_SETCHECK, 1, 0, 0},
        {b, BM_SETSTATE, 1, 0, 0},
        {b, BM_SETSTYLE, BS_PUSHBUTTON, 1, 0},
        {st, WM_ERASEBKGND, 0, 0, 1},
        {st, WM_SETTEXT, 0, int32_t(far_text("Rank", 0x4800)), 1},
        {st, WM_ENABLE, 0, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(send(c.hwnd, c.message, c.wparam, c.lparam), c.result) << c.message;
    }
    EXPECT_EQ(std::string(w16_wnd_text(b)), "Go");
    EXPECT_EQ(std::string(w16_wnd_text(st)), "Rank");
}

TEST_F(Buttons, DialogCodesOfEachControl) {
    struct Case {
        const char *cls;
        uint32_t style;
        int32_t code;
    };
    // An owner-drawn button answers the same code as a plain push button, 0x2020, and the default
    // one differs, 0x2010. The code follows the current style: a test below changes it with
    // BM_SETSTYLE and asks again.
    const Case cases[] = {
        {"BUTTON", BS_PUSHBUTTON, 0x2020}, {"BUTTON", BS_DEFPUSHBUTTON, 0x2010},
        {"BUTTON", BS_OWNERDRAW, 0x2020},  {"BUTTON", BS_AUTORADIOBUTTON, 0x2040},
        {"STATIC", SS_CENTER, 0x100},      {"EDIT", 0, 0x89},
        {"LISTBOX", LBS_NOTIFY, 0x81},
    };
    for (const Case &c : cases) {
        const uint16_t h = control(c.cls, c.style, 10, 10, 60, 24, "x");
        EXPECT_EQ(send(h, WM_GETDLGCODE), c.code) << c.cls << " " << c.style;
    }
}

// ---- Owner-drawn buttons --------------------------------------------------------------------

struct DrawItem {
    // The fields of the DRAWITEMSTRUCT the parent was sent, plus the wparam of the message. They
    // are copied out of emulated memory while the message is being handled, so the checks
    // afterwards do not depend on what is at that address by then.
    uint16_t type, id, item, action, state, hwnd, hdc;
    W16Rect rect;
    uint32_t data;
    uint16_t wparam;
};

// One button goes through seven changes, and each must make exactly one WM_DRAWITEM that says why
// the button is drawn and in what state it is after the change.
TEST_F(Buttons, OwnerDrawnButtonsAskTheirParentWithTheirState) {
    std::vector<DrawItem> items;
    answer = [&](const Seen &s, uint32_t *) {
        if (s.message != WM_DRAWITEM) return false;
        DrawItem d;
        d.type = mem_rd16(s.lparam + kDisCtlType);
        d.id = mem_rd16(s.lparam + kDisCtlId);
        d.item = mem_rd16(s.lparam + kDisItemId);
        d.action = mem_rd16(s.lparam + kDisItemAction);
        d.state = mem_rd16(s.lparam + kDisItemState);
        d.hwnd = mem_rd16(s.lparam + kDisHwndItem);
        d.hdc = mem_rd16(s.lparam + kDisHdc);
        w16_rect_read(s.lparam + kDisRcItem, &d.rect);
        d.data = mem_rd32(s.lparam + kDisItemData);
        d.wparam = s.wparam;
        items.push_back(d);
        return false;
    };
    const uint16_t b = control("BUTTON", BS_OWNERDRAW, 10, 10, 50, 20, "", 9);
    struct Case {
        const char *name;
        std::function<void()> act;
        uint16_t action;
        uint16_t state;
    };
    // Each row starts from the state the one before left: the button is pressed with the focus on
    // it, so ODS_SELECTED comes with ODS_FOCUS, and the new text arrives while it is still
    // disabled. Focus and press have actions of their own, ODA_FOCUS and ODA_SELECT; the other
    // changes ask for ODA_DRAWENTIRE.
    const std::vector<Case> cases = {
        {"painted", [&] { w16_InvalidateRect(b, 0, 1), w16_UpdateWindow(b); }, ODA_DRAWENTIRE, 0},
        {"focused", [&] { w16_SetFocus(b); }, ODA_FOCUS, ODS_FOCUS},
        {"pressed", [&] { send(b, BM_SETSTATE, 1); }, ODA_SELECT, ODS_SELECTED | ODS_FOCUS},
        {"released", [&] { send(b, BM_SETSTATE, 0); }, ODA_SELECT, ODS_FOCUS},
        {"focus lost", [&] { w16_SetFocus(parent); }, ODA_FOCUS, 0},
        {"disabled", [&] { w16_EnableWindow(b, 0); }, ODA_DRAWENTIRE, ODS_DISABLED},
        {"new text", [&] { w16_SetWindowText(b, far_text("Go")); }, ODA_DRAWENTIRE, ODS_DISABLED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        items.clear();
        take();
        c.act();
        ASSERT_EQ(items.size(), 1u);
        const DrawItem &d = items[0];
        EXPECT_EQ(d.action, c.action);
        EXPECT_EQ(d.state, c.state);
        EXPECT_EQ(d.type, ODT_BUTTON);
        EXPECT_EQ(d.id, 9);
        EXPECT_EQ(d.item, 0);
        EXPECT_EQ(d.hwnd, b);
        EXPECT_NE(d.hdc, 0);
        EXPECT_EQ(d.rect, (W16Rect{0, 0, 50, 20}));
        EXPECT_EQ(d.data, 0u);
        EXPECT_EQ(d.wparam, 0);
        // The parent is asked for a brush first, and the answer is not used.
        const std::vector<Seen> asked = only(take(), {WM_CTLCOLOR, WM_DRAWITEM});
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[0].message, WM_CTLCOLOR);
        EXPECT_EQ(asked[0].wparam, d.hdc);
        EXPECT_EQ(asked[0].lparam, make_lparam(b, CTLCOLOR_BTN));
    }
    EXPECT_EQ(std::string(w16_wnd_text(b)), "Go");
}

// The lparam of BM_SETSTYLE says whether to repaint. With 0 the parent gets nothing and the new
// look waits for the next paint; with 1 the button is painted at once, here as a default button,
// so a WM_CTLCOLOR comes and no WM_DRAWITEM.
TEST_F(Buttons, SetStyleChangesTheDrawingAndRepaintsOnlyWhenAsked) {
    const uint16_t b = control("BUTTON", BS_PUSHBUTTON, 10, 10, 50, 20, "OK");
    take();
    send(b, BM_SETSTYLE, BS_OWNERDRAW, 0);
    EXPECT_TRUE(take().empty());
    // The low four bits, the button type, are replaced, while WS_VISIBLE is kept; without it the
    // button would vanish from the screen.
    EXPECT_EQ(w16_wnd_style(b) & 0xF, BS_OWNERDRAW);
    EXPECT_EQ(w16_wnd_style(b) & WS_VISIBLE, WS_VISIBLE);
    w16_InvalidateRect(b, 0, 1);
    w16_UpdateWindow(b);
    EXPECT_EQ(only(take(), {WM_DRAWITEM}).size(), 1u);
    send(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, 1);
    const std::vector<Seen> got = take();
    EXPECT_TRUE(only(got, {WM_DRAWITEM}).empty());
    EXPECT_EQ(only(got, {WM_CTLCOLOR}).size(), 1u);
    EXPECT_EQ(send(b, WM_GETDLGCODE), 0x2010);
}

// ---- The flat look ----------------------------------------------------------------------------

// The button's pixels as letters: K black, W white, L light grey, D dark grey.
std::vector<std::string> button_picture(uint16_t b) {
    // Reads the button back from the screen, one string for each row from the top, so that
    // rows[y][x] is the pixel at (x, y) of its client area. Colours are compared as palette slots,
    // and a pixel of none of the four colours stays '?', which makes the comparison fail.
    const W16Rect r = WndTest::client_rect_screen(b);
    const struct {
        char c;
        uint32_t rgb;
    } colours[] = {{'K', 0}, {'W', 0xFFFFFF}, {'L', 0xC0C0C0}, {'D', 0x808080}};
    std::vector<std::string> rows;
    for (int y = r.top; y < r.bottom; ++y) {
        std::string row;
        for (int x = r.left; x < r.right; ++x) {
            char c = '?';
            for (const auto &k : colours) {
                if (GdiTest::screen_at(x, y) == WndTest::slot(k.rgb)) c = k.c;
            }
            row.push_back(c);
        }
        rows.push_back(row);
    }
    return rows;
}

// A plain button has a black frame with open corners, a white edge of 2 pixels at the top and left
// and a dark one of 2 at the bottom and right. Pressed, one dark line at the top and left remains.
// The default button has a second black frame inside the first, which leaves 8 by 4 pixels of a 12
// by 8 button: the edges fill them and no light grey face is left. At 4 by 4 the second frame is
// omitted.
TEST_F(Buttons, TheFlatLookOfPlainDefaultAndPressedButtons) {
    struct Case {
        const char *name;
        uint32_t style;
        int w, h;
        bool pressed;
        std::vector<std::string> picture;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"plain", BS_PUSHBUTTON, 12, 8, false,
         {"WKKKKKKKKKKW", "KWWWWWWWWDDK", "KWWWWWWWWDDK", "KWWLLLLLLDDK", "KWWLLLLLLDDK",
          "KDDDDDDDDDDK", "KDDDDDDDDDDK", "WKKKKKKKKKKW"}},
        {"pressed", BS_PUSHBUTTON, 12, 8, true,
         {"WKKKKKKKKKKW", "KDDDDDDDDDDK", "KDLLLLLLLLLK", "KDLLLLLLLLLK", "KDLLLLLLLLLK",
          "KDLLLLLLLLLK", "KDLLLLLLLLLK", "WKKKKKKKKKKW"}},
        {"default", BS_DEFPUSHBUTTON, 12, 8, false,
         {"WKKKKKKKKKKW", "KKKKKKKKKKKK", "KKWWWWWWDDKK", "KKWWWWWWDDKK", "KKDDDDDDDDKK",
          "KKDDDDDDDDKK", "KKKKKKKKKKKK", "WKKKKKKKKKKW"}},
        {"default pressed", BS_DEFPUSHBUTTON, 12, 8, true,
         {"WKKKKKKKKKKW", "KKKKKKKKKKKK", "KKDDDDDDDDKK", "KKDLLLLLLLKK", "KKDLLLLLLLKK",
          "KKDLLLLLLLKK", "KKKKKKKKKKKK", "WKKKKKKKKKKW"}},
        {"default too small for its second frame", BS_DEFPUSHBUTTON, 4, 4, false,
         {"WKKW", "KDDK", "KDDK", "WKKW"}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const uint16_t b = control("BUTTON", c.style, 30, 30, c.w, c.h, "");
        if (c.pressed) send(b, BM_SETSTATE, 1);
        EXPECT_EQ(button_picture(b), c.picture);
        w16_DestroyWindow(b);
    }
}

TEST_F(Buttons, TheTextIsCentredMovedWhenPressedGreyWhenDisabledAndDottedWhenFocused) {
    // "OK" is 6 + 2 pixels wide in the block face, 16 high (13 rows of ink).
    const uint16_t b = control("BUTTON", BS_PUSHBUTTON, 30, 30, 40, 24, "OK");
    const W16Rect r = client_rect_screen(b);
    const uint8_t black = slot(0), light = slot(0xC0C0C0), dark = slot(0x808080);
    auto px = [&](int x, int y) { return screen_at(r.left + x, r.top + y); };
    // x = 16 and y = 4: the ink covers columns 16 to 23 and rows 4 to 16, and the checks look at
    // its first and last pixel and just outside. Pressed, it moves one pixel right and one down,
    // so the last is at (24, 17).
    const int x = (40 - 8) / 2, y = (24 - 16) / 2;
    EXPECT_EQ(px(x, y), black);
    EXPECT_EQ(px(x + 7, y + 12), black);
    EXPECT_EQ(px(x - 1, y), light);
    EXPECT_EQ(px(x + 8, y), light);
    EXPECT_EQ(px(x, y + 13), light);
    // Not focused: no dots.
    EXPECT_EQ(px(x - 1, y - 1), light);
    send(b, BM_SETSTATE, 1);
    EXPECT_EQ(px(x, y), light);
    EXPECT_EQ(px(x + 1, y + 1), black);
    EXPECT_EQ(px(x + 8, y + 13), black);
    send(b, BM_SETSTATE, 0);
    w16_SetFocus(b);
    // Dots every second pixel one pixel outside the text, from its top left:
    // along the rows above and below it, then down the columns beside it.
    std::set<std::pair<int, int>> dots;
    // With x = 16 and y = 4 the rows 3 and 20 have dots at columns 15, 17 up to 23, and the
    // columns 15 and 24 at rows 3, 5 up to 19. The corner (24, 20) is in neither series and stays
    // light. The set absorbs the corner (15, 3), which both loops give.
    for (int j = x - 1; j < x + 8 + 1; j += 2) dots.insert({j, y - 1}), dots.insert({j, y + 16});
    for (int i = y - 1; i <= y + 16; i += 2) dots.insert({x - 1, i}), dots.insert({x + 8, i});
    for (int j = x - 1; j <= x + 8; ++j) {
        for (int i : {y - 1, y + 16}) EXPECT_EQ(px(j, i), dots.count({j, i}) ? black : light) << j;
    }
    for (int i = y - 1; i <= y + 16; ++i) {
        for (int j : {x - 1, x + 8}) EXPECT_EQ(px(j, i), dots.count({j, i}) ? black : light) << i;
    }
    // The focus leaves first: the last check wants the dots gone as well as the text grey.
    w16_SetFocus(parent);
    w16_EnableWindow(b, 0);
    EXPECT_EQ(px(x, y), dark);
    EXPECT_EQ(px(x - 1, y - 1), light);
}

TEST_F(Buttons, TheParentsBrushFillsWhatTheFrameLeavesOpen) {
    // The corners of the frame are open: the brush the parent gives for the
    // button (asked with the DC and the button's handle) shows there.
    std::vector<Seen> asked;
    // Set before the button is made, because control() paints it at once. With a black brush the
    // open corners turn black like the frame, and the first row of the picture is all K.
    answer = [&](const Seen &s, uint32_t *result) {
        if (s.message != WM_CTLCOLOR) return false;
        asked.push_back(s);
        *result = w16_GetStockObject(kBlackBrush);
        return true;
    };
    const uint16_t b = control("BUTTON", BS_PUSHBUTTON, 30, 30, 12, 8, "");
    EXPECT_EQ(button_picture(b)[0], "KKKKKKKKKKKK");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().lparam, make_lparam(b, CTLCOLOR_BTN));
    EXPECT_NE(asked.back().wparam, 0);
    // A button without a parent draws all the same.
    answer = nullptr;
    const uint16_t lone = create("BUTTON", WS_POPUP | WS_VISIBLE, 200, 200, 12, 8);
    w16_UpdateWindow(lone);
    EXPECT_EQ(button_picture(lone)[1], "KWWWWWWWWDDK");
}

TEST_F(Buttons, PaintingIsRecordedAsAControlDrawingWithTheClientRectangle) {
    const uint16_t b = control("BUTTON", BS_PUSHBUTTON, 30, 30, 40, 24, "OK");
    draws.clear();
    send(b, BM_SETSTATE, 1);
    std::vector<SeenDraw> mine;
    for (const SeenDraw &d : draws) {
        if (d.op.op == kDrawOpControl) mine.push_back(d);
    }
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].window, b);
    EXPECT_EQ(mine[0].op.rect, (W16Rect{0, 0, 40, 24}));
    EXPECT_EQ(mine[0].op.bounds, client_rect_screen(b));
    EXPECT_EQ(mine[0].op.screen, 1);
}

TEST_F(Buttons, AParentThatDestroysTheButtonWhileGivingItsBrushEndsThePaint) {
    const uint16_t b = control("BUTTON", BS_PUSHBUTTON, 30, 30, 40, 24, "OK");
    // BM_SETSTATE repaints at once and asks the parent for the brush; the handler destroys the
    // button before that call returns. The paint has no window left to draw and ends there, so no
    // control drawing is recorded.
    answer = [&](const Seen &s, uint32_t *) {
        if (s.message == WM_CTLCOLOR) w16_DestroyWindow(b);
        return false;
    };
    draws.clear();
    send(b, BM_SETSTATE, 1);
    for (const SeenDraw &d : draws) EXPECT_NE(d.op.op, kDrawOpControl);
    EXPECT_FALSE(w16_wnd_is_window(b));
}

// ---- Automatic radio buttons ---------------------------------------------------------------

// A group of three automatic radio buttons (ids 31 to 33, the first with
// WS_GROUP), a fourth that starts the next group (34) and a push button (35)
// in it, all children of the parent.
class Radios : public Buttons {
  protected:
    // The buttons are 20 high and 24 apart and have the ids 31 to 35 in the order of r. The focus
    // is sent to the parent and the recording emptied, so that a test starts with no button
    // focused and sees only its own messages.
    void SetUp() override {
        Buttons::SetUp();
        const char *names[] = {"Small", "Normal", "Large", "Wet", "Go"};
        const uint32_t styles[] = {BS_AUTORADIOBUTTON | WS_GROUP, BS_AUTORADIOBUTTON,
                                   BS_AUTORADIOBUTTON, BS_AUTORADIOBUTTON | WS_GROUP,
                                   BS_PUSHBUTTON};
        for (int i = 0; i < 5; ++i) {
            r[i] = control("BUTTON", styles[i], 10, 10 + 24 * i, 120, 20, names[i],
                           static_cast<uint16_t>(31 + i));
        }
        w16_SetFocus(parent);
        take();
    }
    // The checks of the five buttons, as "01001".
    std::string checks() {
        std::string s;
        for (uint16_t h : r) s.push_back(static_cast<char>('0' + send(h, BM_GETCHECK)));
        return s;
    }
    void click(uint16_t h) {
        // Down and up at the same point inside. If the button has no focus yet the press brings
        // it, which does not click by itself; the click comes from the release.
        send(h, WM_LBUTTONDOWN, 1, int32_t(make_lparam(3, 3)));
        send(h, WM_LBUTTONUP, 0, int32_t(make_lparam(3, 3)));
    }
    uint16_t r[5] = {};
};

TEST_F(Radios, AClickChecksTheButtonAndUnchecksItsGroupBeforeTheParentIsTold) {
    send(r[0], BM_SETCHECK, 1);
    send(r[3], BM_SETCHECK, 1);
    EXPECT_EQ(checks(), "10010");
    // What the parent sees when the click reaches it.
    std::vector<std::string> told;
    // Reads the checks from inside the notification. They are already "01010" there: r[1] is
    // checked and r[0] unchecked before the WM_COMMAND goes out, so a parent that asks for the
    // choice sees the new one.
    answer = [&](const Seen &s, uint32_t *) {
        if (s.hwnd == parent && s.message == WM_COMMAND) told.push_back(checks());
        return false;
    };
    click(r[1]);
    answer = nullptr;
    EXPECT_EQ(told, (std::vector<std::string>{"01010"}));
    EXPECT_TRUE(same_sequence(only(take(), {WM_COMMAND}),
                              {{parent, WM_COMMAND, 32, int64_t(make_lparam(r[1], BN_CLICKED))}}));
    // The other group keeps its check; clicking the checked button again
    // tells the parent again and changes nothing.
    click(r[1]);
    EXPECT_EQ(checks(), "01010");
    EXPECT_EQ(codes(), (std::vector<uint16_t>{BN_CLICKED}));
    // A press released outside is no click.
    send(r[2], WM_LBUTTONDOWN, 1, int32_t(make_lparam(3, 3)));
    send(r[2], WM_MOUSEMOVE, 1, int32_t(make_lparam(300, 3)));
    send(r[2], WM_LBUTTONUP, 0, int32_t(make_lparam(300, 3)));
    EXPECT_EQ(checks(), "01010");
    EXPECT_TRUE(codes().empty());
}

// The space bar clicks as the mouse does; a disabled or hidden member of the
// group is unchecked too, so that a group never shows two checks.
TEST_F(Radios, TheSpaceBarClicksAndEveryMemberOfTheGroupIsUnchecked) {
    send(r[0], BM_SETCHECK, 1);
    w16_EnableWindow(r[0], 0);
    // BM_SETCHECK leaves the rest of the group alone, which is how two members of one group come
    // to be checked here, one disabled and one hidden.
    send(r[1], BM_SETCHECK, 1);
    w16_ShowWindow(r[1], SW_HIDE);
    w16_SetFocus(r[2]);  // unchecked and focused: clicked (below)
    // Drops the click that the focus made, so that the one by the space bar is counted alone.
    take();
    EXPECT_EQ(checks(), "00100");
    // Now r[0] and r[2] are both checked. The space on the already checked r[2] clears r[0] again
    // and tells the parent once.
    send(r[0], BM_SETCHECK, 1);
    send(r[2], WM_KEYDOWN, VK_SPACE);
    send(r[2], WM_KEYUP, VK_SPACE);
    EXPECT_EQ(checks(), "00100");
    EXPECT_EQ(codes(), (std::vector<uint16_t>{BN_CLICKED}));
}

// As in Windows 3.1: an unchecked radio button that gets the focus other
// than by a press of the mouse is clicked; a checked one, or one pressed with
// the mouse, is not (the press clicks it when released).
TEST_F(Radios, TheFocusClicksAnUncheckedButtonUnlessTheMouseBringsIt) {
    struct Case {
        const char *name;
        bool checked;
        bool mouse;
        std::string checks_after_focus;
        std::vector<uint16_t> codes;
    };
    // The first two cases end with the same checks, "00100"; the difference is that only the
    // unchecked button was clicked, so only there the parent is told. The press leaves the group
    // unchecked until the release.
    const Case cases[] = {
        {"SetFocus on an unchecked button", false, false, "00100", {BN_CLICKED}},
        {"SetFocus on a checked button", true, false, "00100", {}},
        {"a mouse press", false, true, "00000", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (uint16_t h : r) send(h, BM_SETCHECK, 0);
        if (c.checked) send(r[2], BM_SETCHECK, 1);
        // Without this r[2] could still have the focus from the case before, and giving it the
        // focus again would change nothing.
        w16_SetFocus(parent);
        take();
        if (c.mouse) {
            send(r[2], WM_LBUTTONDOWN, 1, int32_t(make_lparam(3, 3)));
        } else {
            w16_SetFocus(r[2]);
        }
        EXPECT_EQ(w16_wnd_focus(), r[2]);
        EXPECT_EQ(checks(), c.checks_after_focus);
        EXPECT_EQ(codes(), c.codes);
        if (c.mouse) {
            send(r[2], WM_LBUTTONUP, 0, int32_t(make_lparam(3, 3)));
            EXPECT_EQ(checks(), "00100");
            EXPECT_EQ(codes(), (std::vector<uint16_t>{BN_CLICKED}));
        }
    }
}

TEST_F(Radios, SetCheckChangesOnlyItsOwnButtonAndTellsNobody) {
    struct Case {
        uint16_t message;
        uint16_t wparam;
        int32_t state;
        int32_t check;
    };
    // BM_GETSTATE puts the check in bit 0 and the press in bit 2: checked and pressed is 1 + 4 =
    // 5. BM_SETCHECK with 2 reads back as 1. The other member of the group, r[1], stays checked
    // throughout, so this message can leave two checks in one group.
    const Case cases[] = {
        {0, 0, 0, 0},           {BM_SETCHECK, 1, 1, 1}, {BM_SETSTATE, 1, 5, 1},
        {BM_SETSTATE, 0, 1, 1}, {BM_SETCHECK, 0, 0, 0}, {BM_SETCHECK, 2, 1, 1},
    };
    send(r[1], BM_SETCHECK, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        if (c.message != 0) send(r[0], c.message, c.wparam);
        EXPECT_EQ(send(r[0], BM_GETSTATE), c.state);
        EXPECT_EQ(send(r[0], BM_GETCHECK), c.check);
        EXPECT_EQ(send(r[1], BM_GETCHECK), 1);
    }
    EXPECT_TRUE(codes().empty());
    EXPECT_EQ(send(r[0], WM_GETDLGCODE), DLGC_BUTTON | DLGC_RADIOBUTTON);
    ButtonInfo info;
    ASSERT_EQ(w16_btn_info(r[1], &info), 1);
    EXPECT_EQ(info.checked, 1);
}

// The mark: a circle 12 pixels across at the left, vertically centred, white
// inside, its ring doubled while pressed, a dot when checked.
TEST_F(Radios, TheMarkIsACircleWithADotWhenCheckedAndAThickRingWhenPressed) {
    struct Case {
        const char *name;
        bool checked;
        bool pressed;
        std::vector<std::string> picture;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"unchecked", false, false,
         {"WWWWKKKKWWWW", "WWKKWWWWKKWW", "WKWWWWWWWWKW", "WKWWWWWWWWKW", "KWWWWWWWWWWK",
          "KWWWWWWWWWWK", "KWWWWWWWWWWK", "KWWWWWWWWWWK", "WKWWWWWWWWKW", "WKWWWWWWWWKW",
          "WWKKWWWWKKWW", "WWWWKKKKWWWW"}},
        {"checked", true, false,
         {"WWWWKKKKWWWW", "WWKKWWWWKKWW", "WKWWWWWWWWKW", "WKWWWWWWWWKW", "KWWWWKKWWWWK",
          "KWWWKKKKWWWK", "KWWWKKKKWWWK", "KWWWWKKWWWWK", "WKWWWWWWWWKW", "WKWWWWWWWWKW",
          "WWKKWWWWKKWW", "WWWWKKKKWWWW"}},
        {"pressed", false, true,
         {"WWWWKKKKWWWW", "WWKKKKKKKKWW", "WKKKWWWWKKKW", "WKKWWWWWWKKW", "KKWWWWWWWWKK",
          "KKWWWWWWWWKK", "KKWWWWWWWWKK", "KKWWWWWWWWKK", "WKKWWWWWWKKW", "WKKKWWWWKKKW",
          "WWKKKKKKKKWW", "WWWWKKKKWWWW"}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The button is as wide as the mark, which leaves no room for a text. It is 16 high, so
        // the 12 rows of the mark start at (16 - 12) / 2 = 2.
        const uint16_t b = control("BUTTON", BS_AUTORADIOBUTTON, 200, 30, 12, 16, "");
        if (c.checked) send(b, BM_SETCHECK, 1);
        if (c.pressed) send(b, BM_SETSTATE, 1);
        std::vector<std::string> rows = button_picture(b);
        ASSERT_EQ(rows.size(), 16u);
        // Two rows of background above and below the mark.
        for (int y : {0, 1, 14, 15}) EXPECT_EQ(rows[y], "WWWWWWWWWWWW") << y;
        EXPECT_EQ(std::vector<std::string>(rows.begin() + 2, rows.begin() + 14), c.picture);
        w16_DestroyWindow(b);
    }
}

// The text four pixels right of the mark, vertically centred, grey when the
// button is disabled; BS_LEFTTEXT puts the mark at the right.
TEST_F(Radios, TheTextStandsBesideTheMark) {
    const uint16_t plain = control("BUTTON", BS_AUTORADIOBUTTON, 200, 30, 60, 24, "OK");
    const uint16_t left =
        control("BUTTON", BS_AUTORADIOBUTTON | BS_LEFTTEXT, 200, 60, 60, 24, "OK");
    const uint16_t off = control("BUTTON", BS_AUTORADIOBUTTON | WS_DISABLED, 200, 90, 60, 24, "OK");
    // "OK" is 6 + 2 pixels wide in the block face and 16 high: the cell at
    // x 16 (or 60 - 12 - 4 - 8 = 36), y (24 - 16) / 2 = 4.
    const struct {
        uint16_t b;
        int text_x;
        int mark_x;
        uint32_t ink;
    } cases[] = {{plain, 16, 0, 0x000000}, {left, 36, 48, 0x000000}, {off, 16, 0, 0x808080}};
    // The mark takes 12 of the 24 rows, 6 to 17, so row 12 crosses its middle, where the ring is
    // in the first column. The ring stays black on the disabled button too, while the text turns
    // grey.
    for (const auto &c : cases) {
        const std::vector<std::string> rows = button_picture(c.b);
        const char ink = c.ink == 0 ? 'K' : 'D';
        EXPECT_EQ(rows[4 + 5][c.text_x], ink);      // the first column of "O"
        EXPECT_EQ(rows[4 + 5][c.text_x - 1], 'W');  // nothing just before it
        EXPECT_EQ(rows[4 + 5][c.text_x + 8], 'W');  // nor just after "K"
        EXPECT_EQ(rows[12][c.mark_x], 'K');         // the mark's left edge
        EXPECT_EQ(rows[12][c.mark_x + 6], 'W');     // its inside
    }
}

// The dialog manager with a group of radio buttons: the arrows move in the
// group and the focus clicks the button it reaches; Return still chooses the
// default button and Escape cancels.
TEST_F(Radios, ArrowsInADialogCheckTheButtonTheyReach) {
    // WS_GROUP makes this button start a group of its own, after the one of r[3] and r[4]. It is
    // the only default button here, the one Return finds.
    const uint16_t ok = control("BUTTON", BS_DEFPUSHBUTTON | WS_GROUP, 10, 200, 60, 24, "OK", IDOK);
    send(r[0], BM_SETCHECK, 1);
    w16_SetFocus(r[0]);
    take();
    // The parent is no dialog: IsDialogMessage needs none for these keys.
    auto key = [this](uint8_t vk) {
        // Puts a key-down for the window that has the focus at this moment into emulated memory,
        // so each key follows the focus the last one moved.
        W16Msg m;
        m.hwnd = w16_wnd_focus();
        m.message = WM_KEYDOWN;
        m.wparam = vk;
        m.lparam = 1;
        const uint32_t at = scratch(0x2E00);
        w16_msg_write(at, m);
        return w16_IsDialogMessage(parent, at);
    };
    EXPECT_EQ(key(VK_DOWN), 1);
    EXPECT_EQ(w16_wnd_focus(), r[1]);
    EXPECT_EQ(checks(), "01000");
    // From r[1] up to r[0], then past the start of the group to r[2]; r[3] is not reached, as it
    // begins the next group.
    key(VK_UP);
    key(VK_UP);  // wraps round to the last of the group
    EXPECT_EQ(w16_wnd_focus(), r[2]);
    EXPECT_EQ(checks(), "00100");
    key(VK_RETURN);
    key(VK_ESCAPE);
    const std::vector<Seen> seen = only(take(), {WM_COMMAND});
    // The three arrow moves give the ids 32, 31 and 33 in turn. Return gives IDOK with the handle
    // of the OK button, BN_CLICKED being 0 in the high word. Escape gives IDCANCEL with an lparam
    // of 0; no button here has that id.
    EXPECT_TRUE(
        same_sequence(seen, {{parent, WM_COMMAND, 32, int64_t(make_lparam(r[1], BN_CLICKED))},
                             {parent, WM_COMMAND, 31, int64_t(make_lparam(r[0], BN_CLICKED))},
                             {parent, WM_COMMAND, 33, int64_t(make_lparam(r[2], BN_CLICKED))},
                             {parent, WM_COMMAND, IDOK, ok},
                             {parent, WM_COMMAND, IDCANCEL, 0}}));
}

// ---- Static texts ------------------------------------------------------------------------------

class Statics : public CtlTest {};

TEST_F(Statics, LinesBreakAtBlanksThatFitAndAtLineEnds) {
    // Widths in the block face: a 4, b 5, c 6, d 2, & 5, blank 4.
    struct Line {
        // What DrawText was given, with the & still in it. An empty line makes no call and shows
        // only as a gap: with one between "a" and "b" the rows are 0 and 32.
        std::string text;
        int16_t y;
    };
    struct Case {
        const char *name;
        std::string text;
        int width, height;
        std::vector<Line> lines;
    };
    // "aa bb cc" measures 8 + 4 + 10 + 4 + 12 = 38: at 38 it fits, at 30 it breaks after "aa bb"
    // (22). The & of a mnemonic has no width, so "a&bc" is 15 and fits in 16; "&&" counts once, so
    // "a&&b" is 14 and fits in 15. A line is drawn if its top lies inside the control: with a
    // height of 33 the line at 32 still is, with 32 it is not.
    const std::vector<Case> cases = {
        {"breaks after the last word that fits", "aa bb cc", 30, 64, {{"aa bb", 0}, {"cc", 16}}},
        {"all fits", "aa bb cc", 38, 64, {{"aa bb cc", 0}}},
        {"CR LF breaks, blanks after it stay", "aa\r\n  bb", 100, 64, {{"aa", 0}, {"  bb", 16}}},
        {"a lone LF and a lone CR", "a\nb\rc", 100, 64, {{"a", 0}, {"b", 16}, {"c", 32}}},
        {"blanks at a break are dropped", "aa   bb", 20, 64, {{"aa  ", 0}, {"bb", 16}}},
        {"a word wider than the line stays whole", "aaaaaaaaaa bb", 20, 64, {{"aaaaaaaaaa bb", 0}}},
        {"a mnemonic counts as its character", "a&bc d", 16, 64, {{"a&bc", 0}, {"d", 16}}},
        {"&& counts as one &", "a&&b d", 15, 64, {{"a&&b", 0}, {"d", 16}}},
        {"an empty line takes its row", "a\n\nb", 100, 64, {{"a", 0}, {"b", 32}}},
        {"lines stop at the client height", "a\nb\nc", 100, 32, {{"a", 0}, {"b", 16}}},
        {"a line that starts inside is drawn",
         "a\nb\nc",
         100,
         33,
         {{"a", 0}, {"b", 16}, {"c", 32}}},
        {"trailing blanks that fit are kept", "aa bb   ", 40, 64, {{"aa bb   ", 0}}},
        {"blanks after a break to the end", "aa bb    ", 24, 64, {{"aa bb", 0}}},
        {"nothing but line ends", "\r\n\r\n", 100, 64, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const uint16_t h = control("STATIC", SS_LEFT, 5, 5, c.width, c.height, c.text.c_str());
        texts.clear();
        w16_InvalidateRect(h, 0, 1);
        w16_UpdateWindow(h);
        std::vector<std::string> got, want;
        for (const SeenText &t : texts) {
            got.push_back(t.text + "@" + std::to_string(t.rect.top));
            EXPECT_EQ(t.rect.bottom, t.rect.top + 16);
            EXPECT_EQ(t.rect.left, 0);
            EXPECT_EQ(t.rect.right, c.width);
            EXPECT_EQ(t.window, h);
        }
        for (const Line &l : c.lines) want.push_back(l.text + "@" + std::to_string(l.y));
        EXPECT_EQ(got, want);
        w16_DestroyWindow(h);
    }
}

TEST_F(Statics, AlignmentGoesToDrawTextAndTheMnemonicIsUnderlined) {
    struct Case {
        uint32_t style;
        int left;  // of the ink of "ab" (9 pixels) in a 40-pixel control
    };
    // "ab" is 4 + 5 = 9 wide, the & adding nothing, so in 40 pixels the ink begins at 0, at 15
    // when centred and at 31 at the right.
    const Case cases[] = {{SS_LEFT, 0}, {SS_CENTER, (40 - 9) / 2}, {SS_RIGHT, 40 - 9}};
    for (const Case &c : cases) {
        const uint16_t h = control("STATIC", c.style, 5, 5, 40, 20, "a&b");
        texts.clear();
        w16_InvalidateRect(h, 0, 1);
        w16_UpdateWindow(h);
        ASSERT_EQ(texts.size(), 1u);
        // The alignment style is handed on as the DrawText format unchanged, the values of
        // SS_LEFT, SS_CENTER and SS_RIGHT being those of the DT_ flags.
        EXPECT_EQ(texts[0].format, c.style);
        const W16Rect r = client_rect_screen(h);
        EXPECT_EQ(screen_at(r.left + c.left, r.top), slot(0)) << c.style;
        EXPECT_EQ(screen_at(r.left + c.left + 8, r.top), slot(0)) << c.style;
        // At the right the ink ends in the last column, 39, and the pixel after it would belong to
        // the parent.
        if (c.left + 9 < 40) {
            EXPECT_NE(screen_at(r.left + c.left + 9, r.top), slot(0)) << c.style;
        }
        // The "b" is underlined at the ascent, row 13.
        EXPECT_EQ(screen_at(r.left + c.left + 4, r.top + 13), slot(0)) << c.style;
        // The ink of the face ends at row 12, so black in row 13 can only be the underline, and
        // under the "a" there is none.
        EXPECT_NE(screen_at(r.left + c.left, r.top + 13), slot(0)) << c.style;
        w16_DestroyWindow(h);
    }
}

TEST_F(Statics, WhatRepaintsAStatic) {
    const uint16_t h = control("STATIC", SS_LEFT, 5, 5, 100, 20, "old");
    struct Case {
        const char *name;
        std::function<int32_t()> act;
        size_t paints;
        int32_t result;
    };
    // Each row gives how many paints it causes and what the call answers. WM_SETFONT repaints with
    // an lparam of 1 and not with 0. w16_EnableWindow answers 0 because the static was enabled
    // before; WM_ERASEBKGND answers 1 and draws no text.
    const std::vector<Case> cases = {
        {"new text", [&] { return send(h, WM_SETTEXT, 0, int32_t(far_text("new"))); }, 1, 1},
        {"disabled", [&] { return int32_t(w16_EnableWindow(h, 0)); }, 1, 0},
        {"font without redraw", [&] { return send(h, WM_SETFONT, 0, 0); }, 0, 0},
        {"font with redraw", [&] { return send(h, WM_SETFONT, 0, 1); }, 1, 0},
        {"erase", [&] { return send(h, WM_ERASEBKGND, 0, 0); }, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        texts.clear();
        take();
        EXPECT_EQ(c.act(), c.result);
        EXPECT_EQ(texts.size(), c.paints);
        const std::vector<Seen> asked = only(take(), {WM_CTLCOLOR});
        ASSERT_EQ(asked.size(), c.paints);
        if (c.paints != 0) {
            EXPECT_EQ(asked[0].lparam, make_lparam(h, CTLCOLOR_STATIC));
        }
    }
    EXPECT_EQ(std::string(w16_wnd_text(h)), "new");
}

// ---- The style table ---------------------------------------------------------------------------

class ControlStyles : public CtlTest {};

TEST_F(ControlStyles, OnlyTheStylesTheGameUsesCanBeCreated) {
    struct Case {
        const char *cls;
        uint32_t style;
        bool carried;
    };
    // Class names are taken in either case, as "button", "Edit" and "static" show. SCROLLBAR and
    // COMBOBOX are refused even with style 0, so there it is the class that is not carried, not a
    // style bit.
    const Case cases[] = {
        {"BUTTON", BS_PUSHBUTTON, true},
        {"BUTTON", BS_DEFPUSHBUTTON | 0x10000 /* WS_TABSTOP */, true},
        {"button", BS_OWNERDRAW, true},
        {"BUTTON", 0x20 /* BS_LEFTTEXT */, true},
        {"BUTTON", 2 /* BS_CHECKBOX */, false},
        {"BUTTON", 3 /* BS_AUTOCHECKBOX */, false},
        {"BUTTON", 4 /* BS_RADIOBUTTON */, false},
        {"BUTTON", BS_AUTORADIOBUTTON | WS_GROUP, true},
        {"BUTTON", 7 /* BS_GROUPBOX */, false},
        {"EDIT", WS_BORDER, true},
        {"Edit", 0, true},
        {"EDIT", 1 /* ES_CENTER */, false},
        {"EDIT", 4 /* ES_MULTILINE */, false},
        {"EDIT", 0x80 /* ES_AUTOHSCROLL */, false},
        {"STATIC", SS_LEFT, true},
        {"STATIC", SS_CENTER, true},
        {"static", SS_RIGHT, true},
        {"STATIC", 3 /* SS_ICON */, false},
        {"STATIC", 0x80 /* SS_NOPREFIX */, false},
        {"LISTBOX", LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER, true},
        {"LISTBOX", LBS_NOREDRAW | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | LBS_MULTICOLUMN, true},
        {"LISTBOX", 0x0008 /* LBS_MULTIPLESEL */, false},
        {"LISTBOX", 0x0010 /* LBS_OWNERDRAWFIXED */, false},
        {"LISTBOX", 0x0080 /* LBS_USETABSTOPS */, false},
        {"LISTBOX", 0x0800 /* LBS_EXTENDEDSEL */, false},
        {"SCROLLBAR", 0, false},
        {"COMBOBOX", 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " " + std::to_string(c.style));
        // The query and the creation must agree: what it answers 1 for can be made, and what it
        // answers 0 for stops the program, with the class name in the text as it was given.
        EXPECT_EQ(w16_ctl_class_supported(c.cls, c.style), c.carried ? 1 : 0);
        if (c.carried) {
            EXPECT_NE(control(c.cls, c.style, 5, 5, 50, 20, "x"), 0);
        } else {
            const HostStopped s = EXPECT_FAULT(control(c.cls, c.style, 5, 5, 50, 20, "x"), 8);
            EXPECT_EQ(s.text,
                      std::string("standard control not implemented yet (phase 4): ") + c.cls);
        }
    }
}

TEST_F(ControlStyles, MessagesTheControlsDoNotCarryStopTheProgram) {
    const uint16_t edit = control("EDIT", 0, 5, 5, 50, 20);
    const uint16_t list = control("LISTBOX", 0, 5, 40, 50, 40);
    const uint16_t button = control("BUTTON", 0, 5, 90, 50, 20);
    struct Case {
        uint16_t hwnd;
        uint16_t message;
        uint32_t value;
        const char *text;  // null: carried or passed to the default procedure
    };
    // The rows test the edges of the ranges: 0x041F still stops for an edit control and 0x0420
    // passes; for a list box 0x0400 and 0x042F stop and 0x0430 passes. The list box reports the
    // message number as the value, the edit control 0. The button lets 0x0405 through.
    const Case cases[] = {
        {edit, 0x0402 /* EM_GETRECT */, 0, "EDIT message not implemented yet (phase 4)"},
        {edit, 0x0406 /* EM_LINESCROLL */, 0, "EDIT message not implemented yet (phase 4)"},
        {edit, 0x040A /* EM_GETLINECOUNT */, 0, "EDIT message not implemented yet (phase 4)"},
        {edit, 0x041F, 0, "EDIT message not implemented yet (phase 4)"},
        {edit, 0x0420, 0, nullptr},
        {list, 0x0400, 0x400, "list box message not implemented (phase 4)"},
        {list, 0x0406 /* LB_SETSEL */, 0x406, "list box message not implemented (phase 4)"},
        {list, 0x040D /* LB_SELECTSTRING */, 0x40D, "list box message not implemented (phase 4)"},
        {list, 0x0410 /* LB_FINDSTRING */, 0x410, "list box message not implemented (phase 4)"},
        {list, 0x041A /* LB_GETITEMDATA */, 0x41A, "list box message not implemented (phase 4)"},
        {list, 0x042F, 0x42F, "list box message not implemented (phase 4)"},
        {list, 0x0430, 0, nullptr},
        {button, 0x0405, 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        if (c.text == nullptr) {
            EXPECT_EQ(send(c.hwnd, c.message), 0);
            continue;
        }
        const HostStopped s = EXPECT_FAULT(send(c.hwnd, c.message), 8);
        EXPECT_EQ(s.value, c.value);
        EXPECT_EQ(s.text, c.text);
    }
}

// ---- What the guarded queries read -----------------------------------------------------------

TEST_F(ControlStyles, TheQueriesReadOnlyLiveControlsOfTheirKind) {
    const uint16_t b = control("BUTTON", BS_DEFPUSHBUTTON, 5, 5, 50, 20, "OK");
    const uint16_t e = control("EDIT", WS_BORDER, 5, 30, 80, 20, "name");
    const uint16_t l = control("LISTBOX", 0, 5, 60, 80, 40);
    const uint16_t gone = control("BUTTON", 0, 5, 110, 50, 20);
    // Destroyed after the others were made, so none of them can have been given its handle.
    w16_DestroyWindow(gone);
    send(l, LB_ADDSTRING, 0, int32_t(far_text("first")));

    ButtonInfo bi;
    EXPECT_EQ(w16_btn_info(b, &bi), 1);
    EXPECT_EQ(bi.style, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON);
    w16_SetFocus(b);
    send(b, WM_LBUTTONDOWN, 1, 0);
    EXPECT_EQ(w16_btn_info(b, &bi), 1);
    EXPECT_EQ(bi.pressed, 1);
    EXPECT_EQ(bi.focus, 1);
    EXPECT_EQ(bi.tracking, 1);
    for (uint16_t h : {uint16_t(0), uint16_t(0x1234), gone, e, l, parent}) {
        // A refused query must not leave an old result standing: 77 is put in before each call and
        // 0 has to come out.
        bi.style = 77;
        EXPECT_EQ(w16_btn_info(h, &bi), 0) << h;
        EXPECT_EQ(bi.style, 0u);
    }

    EditInfo ei;
    EXPECT_EQ(w16_edit_info(e, &ei), 1);
    EXPECT_EQ(ei.limit, 30000);
    EXPECT_EQ(ei.border, 1);
    EXPECT_EQ(ei.text_length, 4);
    EXPECT_EQ(std::string(ei.text), "name");
    for (uint16_t h : {uint16_t(0), gone, b, l}) {
        EXPECT_EQ(w16_edit_info(h, &ei), 0) << h;
        EXPECT_EQ(ei.limit, 0);
    }

    // These start at 9 so that each value read below was written by the query. The list has one
    // item and no selection, which is -1, and its top index is 0.
    int32_t count = 9, sel = 9, top = 9;
    EXPECT_EQ(w16_lb_info(l, &count, &sel, &top), 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(sel, -1);
    EXPECT_EQ(top, 0);
    EXPECT_STREQ(w16_lb_text(l, 0), "first");
    // Only index 0 exists; the one just past the end and a negative one both give null.
    EXPECT_EQ(w16_lb_text(l, 1), nullptr);
    EXPECT_EQ(w16_lb_text(l, -1), nullptr);
    for (uint16_t h : {uint16_t(0), gone, b, e}) {
        EXPECT_EQ(w16_lb_info(h, &count, &sel, &top), 0);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(sel, -1);
        EXPECT_EQ(w16_lb_text(h, 0), nullptr);
    }
    w16_DestroyWindow(l);
    EXPECT_EQ(w16_lb_info(l, &count, &sel, &top), 0);
}

}  // namespace ctl_test_cpp

// ---- A screen of controls ---------------------------------------------------------------------

namespace ctl_test_cpp {

TEST_F(ControlStyles, AScreenOfControlsMatchesItsGoldenPicture) {
    // The generated system face, a grey dialog-like window with a caption,
    // and one of each control in a state worth seeing.
    w16_desktop_rgb = 0x808000;
    w16_palette_reset();
    // Replaces the block face that SetUp installed, so the picture shows letters rather than solid
    // blocks.
    use_system_font(system_font_file());
    register_class("Dialog", 0, 0, 16);
    const uint16_t dlg =
        create("Dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 60, 40, 440, 330, 0, 0, "Controls");
    // Unlike control() this makes the controls children of dlg, with id 0, and does not update
    // them; pump_paints() below paints them all together.
    auto make = [&](const char *cls, uint32_t style, int x, int y, int cx, int cy,
                    const char *title) {
        return create(cls, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, dlg, 0, title);
    };
    make("STATIC", SS_LEFT, 16, 12, 196, 20, "Your name:");
    const uint16_t name = make("EDIT", WS_BORDER, 16, 34, 180, 24, "Hammurabi");
    make("STATIC", SS_CENTER, 220, 12, 200, 48, "Centred text that is too long for one line");
    make("STATIC", SS_RIGHT, 220, 64, 200, 20, "&Right-aligned");
    const uint16_t cities =
        make("LISTBOX", LBS_SORT | WS_BORDER | WS_VSCROLL, 16, 70, 180, 130, "");
    for (const char *c : {"Ur", "Babylon", "Nineveh", "Assur", "Eridu", "Lagash", "Kish", "Uruk",
                          "Mari", "Nippur"}) {
        send(cities, LB_ADDSTRING, 0, int32_t(far_text(c)));
    }
    // The list is sorted, so the index counts in that order: Assur, Babylon, Eridu, Kish. 3
    // selects "Kish" and not the fourth name added.
    send(cities, LB_SETCURSEL, 3);
    const uint16_t grid =
        make("LISTBOX", LBS_MULTICOLUMN | WS_BORDER | WS_HSCROLL, 220, 96, 200, 104, "");
    send(grid, LB_SETCOLUMNWIDTH, 64);
    for (int i = 1; i <= 30; ++i) {
        send(grid, LB_ADDSTRING, 0, int32_t(far_text("Unit " + std::to_string(i))));
    }
    send(grid, LB_SETCURSEL, 13);
    make("BUTTON", BS_DEFPUSHBUTTON, 16, 220, 90, 28, "OK");
    const uint16_t cancel = make("BUTTON", BS_PUSHBUTTON, 120, 220, 90, 28, "Cancel");
    make("BUTTON", BS_PUSHBUTTON | WS_DISABLED, 224, 220, 90, 28, "Help");
    const uint16_t random =
        make("BUTTON", BS_AUTORADIOBUTTON | WS_GROUP, 16, 256, 190, 20, "Random world");
    make("BUTTON", BS_AUTORADIOBUTTON, 16, 278, 190, 20, "Earth");
    make("BUTTON", BS_AUTORADIOBUTTON | WS_DISABLED, 220, 256, 190, 20, "Custom world");
    send(random, BM_SETCHECK, 1);
    pump_paints();
    // An edit control shows its selection only with the focus, so it gets the focus here; 4 to 9
    // then selects "urabi".
    w16_SetFocus(name);
    send(name, EM_SETSEL, 0, int32_t(make_lparam(4, 9)));
    send(cancel, BM_SETSTATE, 1);
    EXPECT_TRUE(
        matches_golden(screen_picture(), std::string(ZAN_W16_GOLDEN_DIR) + "/controls.png"));
    // The desktop colour is a global that outlives the test; 0 is put back for the tests that
    // follow.
    w16_desktop_rgb = 0;
}

}  // namespace ctl_test_cpp
