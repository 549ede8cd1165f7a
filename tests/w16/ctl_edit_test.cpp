// The edit control: typing, deleting, keys and EM_ messages as a table of
// cases with the text, selection and notifications they leave; insertions
// cut at the limit, at 255 characters and at the visible width; the mouse;
// and the drawing of the text, the selection, the caret and the frame.
#include <string>
#include <vector>

#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "tests/w16/ctl_kit.h"

namespace ctl_edit_test_cpp {

// Widths in the block face: a 4, b 5, c 6, d 2, e 3, w 6, blank 4.
constexpr uint16_t U = EN_UPDATE, C = EN_CHANGE, MAX = EN_MAXTEXT;

struct Op {
    uint16_t message;
    uint16_t wparam = 0;
    int32_t lparam = 0;
    bool shift = false;
    const char *text = nullptr;  // written to emulated memory when sent: lparam points at it
};

class Edits : public CtlTest {
  protected:
    uint16_t edit = 0;

    // The control stands at (10, 10) in the parent, 24 rows high, which is why the pixel checks
    // add 10 to both coordinates. The text gets the width less 2 pixels at each side with the
    // frame and less 1 without it: 100 leaves 96 or 98.
    uint16_t make(int width = 100, uint32_t style = WS_BORDER) {
        edit = control("EDIT", style, 10, 10, width, 24);
        return edit;
    }
    EditInfo info() const {
        EditInfo e;
        w16_edit_info(edit, &e);
        return e;
    }
    std::string text_of() const { return w16_wnd_text(edit); }
    // Sends the operations in order. Shift is set again before each, so no operation inherits it
    // from the last, and a text goes to 0x5000 just before its message, apart from the start text
    // at 0x4000.
    void run(const std::vector<Op> &ops) {
        for (const Op &o : ops) {
            shift(o.shift);
            send(edit, o.message, o.wparam,
                 o.text != nullptr ? int32_t(far_text(o.text, 0x5000)) : o.lparam);
        }
        shift(false);
    }
};

std::vector<Op> chars(const std::string &s) {
    std::vector<Op> out;
    // The cast through uint8_t keeps a character above 0x7F at its byte value; where char is
    // signed, 0xE9 would otherwise be extended to 0xFFE9.
    for (char c : s) out.push_back({WM_CHAR, static_cast<uint8_t>(c)});
    return out;
}

Op key(uint16_t vk, bool shift = false) {
    return {WM_KEYDOWN, vk, 0, shift};
}

Op set_sel(int start, int end) {
    // The start goes to the low word and the end to the high one, so -1 arrives as 0xFFFF. In the
    // table (2, -1) on ten characters gives anchor 2 and caret 10.
    return {EM_SETSEL, 0, int32_t(make_lparam(start, end))};
}

// The text must outlive the table.
Op replace(const std::string &s) {
    // Only the pointer is kept and run() reads it later, which is why the tests pass named
    // strings: a literal would make a temporary that is gone by then.
    return {EM_REPLACESEL, 0, 0, false, s.c_str()};
}

// Each case gives a new control its start text and runs its operations; then the text, both ends
// of the selection, the notification codes and the modified flag are compared. Where the limit or
// the width cuts an insertion, EN_MAXTEXT comes before the EN_UPDATE and EN_CHANGE of what did
// change; if nothing changed, those two are missing.
TEST_F(Edits, TypingDeletingAndReplacingLeaveTheirTextSelectionAndNotifications) {
    struct Case {
        const char *name;
        std::string start;
        std::vector<Op> ops;
        std::string text;
        // The anchor is the end that stays and the caret the end that moves, so the anchor may be
        // the larger: (7, 1) in "abc" is cut to anchor 3 and caret 1.
        int anchor, caret;
        std::vector<uint16_t> codes;
        int modified;
        // Only the 255-character case needs more: 255 times 'd' at 2 pixels is 510, too much for
        // the usual 96 pixels.
        int width = 100;
    };
    // In 96 pixels a24 fills the line exactly, 24 times 4. a20 leaves 16, so of "bbbb" at 5 pixels
    // each three go in and the fourth is cut. With one 'a' of a24 removed 4 pixels are free, too
    // few for a 'w' of 6: the selection goes and nothing comes in.
    const std::string a24(24, 'a'), a20(20, 'a'), d257(257, 'd'), d255(255, 'd'), w300(300, 'w');
    // none points at an empty text, unlike the null pointer of the last case. Without a selection
    // an empty replacement changes nothing and tells nobody; with one, the null replacement still
    // deletes it and gives EN_UPDATE and EN_CHANGE.
    const std::string bbbb = "bbbb", xyz = "xyz", ab = "ab", none;
    auto plus = [](std::vector<Op> a, const std::vector<Op> &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"typing", "", chars("ab"), "ab", 2, 2, {U, C, U, C}, 1},
        {"a full control takes nothing more", a24, plus({set_sel(24, 24)}, chars("d")), a24, 24, 24,
         {MAX}, 0},
        {"a full control still loses its selection", a24, plus({set_sel(0, 1)}, chars("w")),
         std::string(23, 'a'), 0, 0, {MAX, U, C}, 1},
        {"an insertion is cut at the visible width", a20, {set_sel(20, 20), replace(bbbb)},
         a20 + "bbb", 23, 23, {MAX, U, C}, 1},
        {"the limit", "", plus({{EM_LIMITTEXT, 5}}, chars("abcdef")), "abcde", 5, 5,
         {U, C, U, C, U, C, U, C, U, C, MAX}, 1},
        {"the limit counts what stays", "abcde",
         {{EM_LIMITTEXT, 5}, set_sel(1, 3), replace(xyz)}, "axyde", 3, 3, {MAX, U, C}, 1},
        {"limit 0 allows 255 characters", "",
         plus({{EM_LIMITTEXT, 0}, replace(d257)}, chars("d")), d255, 255, 255,
         {U, C, MAX}, 1, 600},
        {"new text ignores the limit and the width", "ab",
         {{EM_LIMITTEXT, 3}, set_sel(1, 2),
          {WM_SETTEXT, 0, 0, false, w300.c_str()}},
         std::string(255, 'w'), 0, 0, {U, C}, 0},
        {"a negative end is the length", "abcdeabcde", {set_sel(2, -1)}, "abcdeabcde", 2, 10, {}, 0},
        {"0xFFFF keeps the caret and drops the selection", "abcdeabcde",
         {set_sel(2, -1), set_sel(0xFFFF, 3)}, "abcdeabcde", 10, 10, {}, 0},
        {"positions beyond the text", "abc", {set_sel(7, 1)}, "abc", 3, 1, {}, 0},
        {"shift+home selects, delete empties", "abcde",
         {set_sel(5, 5), key(VK_HOME, true), key(VK_DELETE)}, "", 0, 0, {U, C}, 1},
        {"backspace at the start", "ab", plus({set_sel(0, 0)}, chars("\b")), "ab", 0, 0, {}, 0},
        {"delete at the end", "ab", {set_sel(2, 2), key(VK_DELETE)}, "ab", 2, 2, {}, 0},
        {"backspace", "abc", plus({set_sel(2, 2)}, chars("\b")), "ac", 1, 1, {U, C}, 1},
        {"backspace on a selection", "abcd", plus({set_sel(1, 3)}, chars("\b")), "ad", 1, 1,
         {U, C}, 1},
        {"delete", "abc", {set_sel(1, 1), key(VK_DELETE)}, "ac", 1, 1, {U, C}, 1},
        {"arrows and shift", "abc", {set_sel(1, 1), key(VK_RIGHT), key(VK_RIGHT, true)}, "abc", 2,
         3, {}, 0},
        {"right at the end drops the selection", "abc",
         {set_sel(1, 3), key(VK_RIGHT)}, "abc", 3, 3, {}, 0},
        {"left at the start drops the selection", "abc", {set_sel(2, 0), key(VK_LEFT)}, "abc", 0,
         0, {}, 0},
        {"home and end", "abc", {set_sel(1, 1), key(VK_END), key(VK_HOME, true)}, "abc", 3, 0, {},
         0},
        {"other keys do nothing", "abc",
         {set_sel(1, 2), key(VK_UP), key(VK_DOWN), key('A'), key(VK_BACK), key(VK_PRIOR)}, "abc",
         1, 2, {}, 0},
        {"characters below blank and DEL are ignored", "", chars("\x7f\x1b\r\n\t"), "", 0, 0, {},
         0},
        {"characters above 0x7F are typed", "", chars("\xe9"), "\xe9", 1, 1, {U, C}, 1},
        {"a replacement", "hello", {set_sel(1, 4), replace(ab)}, "habo", 3, 3, {U, C}, 1},
        {"nothing for nothing", "abc", {set_sel(1, 1), replace(none)}, "abc", 1, 1, {}, 0},
        {"a null replacement removes the selection", "abc",
         {set_sel(0, 1), {EM_REPLACESEL, 0, 0}}, "bc", 0, 0, {U, C}, 1},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        make(c.width);
        send(edit, WM_SETTEXT, 0, int32_t(far_text(c.start)));
        // Setting the start text tells the parent too; that is dropped here so that codes() below
        // sees only what the operations caused.
        take();
        run(c.ops);
        EXPECT_EQ(text_of(), c.text);
        const EditInfo e = info();
        EXPECT_EQ(e.anchor, c.anchor);
        EXPECT_EQ(e.caret, c.caret);
        EXPECT_EQ(codes(), c.codes);
        EXPECT_EQ(send(edit, EM_GETMODIFY), c.modified);
        w16_DestroyWindow(edit);
    }
}

TEST_F(Edits, SelectionQueriesModifiedFlagAndLimit) {
    make();
    EXPECT_EQ(info().limit, 30000);
    send(edit, WM_SETTEXT, 0, int32_t(far_text("abcdef")));
    send(edit, EM_SETSEL, 0, int32_t(make_lparam(5, 2)));
    EXPECT_EQ(uint32_t(send(edit, EM_GETSEL)), make_lparam(2, 5));
    EXPECT_EQ(send(edit, EM_GETMODIFY), 0);
    EXPECT_EQ(send(edit, EM_SETMODIFY, 1), 0);
    EXPECT_EQ(send(edit, EM_GETMODIFY), 1);
    send(edit, WM_SETTEXT, 0, 0);
    EXPECT_EQ(text_of(), "");
    EXPECT_EQ(send(edit, EM_GETMODIFY), 0);
    // 0 is stored as 0xFFFF, but the table above shows that a text still ends at 255 characters.
    send(edit, EM_LIMITTEXT, 0);
    EXPECT_EQ(info().limit, 0xFFFF);
    send(edit, EM_LIMITTEXT, 12);
    EXPECT_EQ(info().limit, 12);
}

TEST_F(Edits, NotificationsNameTheControlAndGoOnlyToAParent) {
    make();
    take();
    send(edit, WM_CHAR, 'a');
    EXPECT_TRUE(same_sequence(only(take(), {WM_COMMAND}),
                              {{parent, WM_COMMAND, kId, int64_t(make_lparam(edit, EN_UPDATE))},
                               {parent, WM_COMMAND, kId, int64_t(make_lparam(edit, EN_CHANGE))}}));
    w16_SetFocus(edit);
    w16_SetFocus(parent);
    EXPECT_EQ(codes(), (std::vector<uint16_t>{EN_SETFOCUS, EN_KILLFOCUS}));
    // A top-level edit control has nobody to tell.
    const uint16_t lone = create("EDIT", WS_POPUP | WS_VISIBLE, 200, 200, 80, 20);
    send(lone, WM_CHAR, 'a');
    EXPECT_EQ(std::string(w16_wnd_text(lone)), "a");
    EXPECT_TRUE(only(take(), {WM_COMMAND}).empty());
}

// The parent replaces the text from inside the notification that the line is full. 24 'a' fill the
// 96 pixels, so 'b' brings EN_MAXTEXT, and the handler sets "zz" while the control is still
// handling the character. The 'b' is then dropped although it would fit after "zz": its old place,
// 24, lies beyond the new text.
TEST_F(Edits, AParentThatChangesTheTextOnMaxTextWins) {
    make();
    send(edit, WM_SETTEXT, 0, int32_t(far_text(std::string(24, 'a'))));
    send(edit, EM_SETSEL, 0, int32_t(make_lparam(24, 24)));
    answer = [&](const Seen &s, uint32_t *) {
        if (s.message == WM_COMMAND && (s.lparam >> 16) == EN_MAXTEXT) {
            w16_SetWindowText(edit, far_text("zz", 0x6000));
        }
        return false;
    };
    take();
    send(edit, WM_CHAR, 'b');
    EXPECT_EQ(text_of(), "zz");
    EXPECT_EQ(codes(), (std::vector<uint16_t>{MAX, U, C}));  // the last two from the new text
    EXPECT_EQ(info().caret, 0);
}

TEST_F(Edits, TheMouseSetsTheCaretToTheNearestPositionAndSelects) {
    // "ab cd ef": positions 0 to 8 lie at x = 2, 6, 11, 15, 21, 23, 27, 30, 34.
    make();
    send(edit, WM_SETTEXT, 0, int32_t(far_text("ab cd ef")));
    struct Click {
        int16_t x;
        int caret;
    };
    // The nearer position wins and a point halfway goes to the left one: 4 is midway between 2 and
    // 6 and gives 0, 5 gives 1; 13, 18 and 22 are midway too. Points outside the text go to its
    // ends.
    const Click clicks[] = {{-5, 0}, {0, 0},  {4, 0},  {5, 1},  {13, 2}, {14, 3},
                            {18, 3}, {19, 4}, {22, 4}, {33, 8}, {100, 8}};
    for (const Click &c : clicks) {
        send(edit, WM_LBUTTONDOWN, 1, int32_t(make_lparam(c.x, 5)));
        send(edit, WM_LBUTTONUP, 0, int32_t(make_lparam(c.x, 5)));
        EXPECT_EQ(info().caret, c.caret) << c.x;
        EXPECT_EQ(info().anchor, c.caret) << c.x;
    }
    EXPECT_EQ(w16_wnd_focus(), edit);
    // Dragging moves the caret only; the release ends the tracking.
    events.clear();
    send(edit, WM_LBUTTONDOWN, 1, int32_t(make_lparam(5, 5)));
    EXPECT_EQ(w16_wnd_capture(), edit);
    send(edit, WM_MOUSEMOVE, 1, int32_t(make_lparam(27, 5)));
    send(edit, WM_MOUSEMOVE, 1, int32_t(make_lparam(26, 5)));  // the same position
    send(edit, WM_LBUTTONUP, 0, int32_t(make_lparam(27, 5)));
    send(edit, WM_MOUSEMOVE, 0, int32_t(make_lparam(34, 5)));  // no longer tracking
    EXPECT_EQ(w16_wnd_capture(), 0);
    EXPECT_EQ(info().anchor, 1);
    EXPECT_EQ(info().caret, 6);
    int moves = 0;
    // Two moves of the caret are expected: the press takes it from 8, where the last click left
    // it, to 1, and the drag takes it to 6. The move within position 6, the release and the move
    // after it add none.
    for (const ObsEvent &e : events) moves += e.kind == OBS_EDIT && e.p.u16[0] == 2;
    EXPECT_EQ(moves, 2);
    // Shift keeps the anchor.
    shift(true);
    send(edit, WM_LBUTTONDOWN, 1, int32_t(make_lparam(34, 5)));
    shift(false);
    // The release carries x 0, yet the caret stays at 8: a release does not set it.
    send(edit, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(info().anchor, 1);
    EXPECT_EQ(info().caret, 8);
    // Losing the focus ends a drag.
    send(edit, WM_LBUTTONDOWN, 1, int32_t(make_lparam(5, 5)));
    w16_SetFocus(parent);
    EXPECT_EQ(w16_wnd_capture(), 0);
    EXPECT_EQ(info().focus, 0);
    // A double click selects the word around the position, without blanks.
    struct Word {
        int16_t x;
        int anchor, caret;
    };
    // The click finds a position first. 18 gives 3, the start of "cd"; 11 gives 2, the end of "ab"
    // with a blank after it, and takes the word before; 100 gives 8, the end of the text.
    const Word words[] = {{18, 3, 5}, {11, 0, 2}, {0, 0, 2}, {100, 6, 8}};
    for (const Word &w : words) {
        send(edit, WM_LBUTTONDBLCLK, 1, int32_t(make_lparam(w.x, 5)));
        EXPECT_EQ(info().anchor, w.anchor) << w.x;
        EXPECT_EQ(info().caret, w.caret) << w.x;
    }
}

TEST_F(Edits, EachMessageAnswersItsResult) {
    make();
    struct Case {
        uint16_t message;
        uint16_t wparam;
        int32_t lparam;
        int32_t result;
    };
    // The rows run in order on one control and build on each other. Both texts are written while
    // the table is being built, before the first message goes out, so they need different offsets:
    // 0x4000 and 0x4800.
    const Case cases[] = {
        {WM_SETTEXT, 0, int32_t(far_text("abcdef")), 1},
        {EM_SETSEL, 0, int32_t(make_lparam(4, 1)), 1},
        {EM_GETSEL, 0, 0, int32_t(make_lparam(1, 4))},
        {EM_SETSEL, 0, int32_t(make_lparam(0xFFFF, 0)), 1},
        {EM_GETSEL, 0, 0, int32_t(make_lparam(1, 1))},
        {WM_KEYDOWN, VK_HOME, 0, 0},
        {WM_CHAR, 'b', 0, 0},
        {EM_GETSEL, 0, 0, int32_t(make_lparam(1, 1))},
        {EM_SETMODIFY, 0, 0, 0},
        {EM_GETMODIFY, 0, 0, 0},
        {EM_REPLACESEL, 0, int32_t(far_text("dd", 0x4800)), 0},
        {EM_GETMODIFY, 0, 0, 1},
        {EM_LIMITTEXT, 40, 0, 0},
        {WM_SETFOCUS, 0, 0, 0},
        {WM_KILLFOCUS, 0, 0, 0},
        {WM_ENABLE, 1, 0, 0},
        {WM_ERASEBKGND, 0, 0, 1},
        {WM_LBUTTONDOWN, 1, int32_t(make_lparam(3, 5)), 0},
        {WM_MOUSEMOVE, 1, int32_t(make_lparam(9, 5)), 0},
        {WM_LBUTTONUP, 0, int32_t(make_lparam(9, 5)), 0},
        {WM_LBUTTONDBLCLK, 1, int32_t(make_lparam(9, 5)), 0},
        {EM_GETSEL, 0, 0, int32_t(make_lparam(0, 9))},
    };
    // After EM_SETSEL with 0xFFFF the caret stays at 1; Home takes it to 0, 'b' gives "babcdef"
    // and "dd" at position 1 gives "bddabcdef". That is one word of nine characters, so the double
    // click selects 0 to 9.
    for (const Case &c : cases) {
        EXPECT_EQ(send(edit, c.message, c.wparam, c.lparam), c.result) << c.message;
    }
    EXPECT_EQ(text_of(), "bddabcdef");
    EXPECT_EQ(info().limit, 40);
}

TEST_F(Edits, WithoutAFrameTheTextStartsOnePixelIn) {
    // "ab" from x = 1: positions 0, 1, 2 at x = 1, 5, 10.
    make(100, 0);
    send(edit, WM_SETTEXT, 0, int32_t(far_text("ab")));
    struct Click {
        int16_t x;
        int caret;
    };
    // Halfway between 1 and 5 is 3, which still gives 0; between 5 and 10 it is 7.5, so 7 gives 1
    // and 8 gives 2. The last click leaves the caret at the end for the pixel checks.
    const Click clicks[] = {{0, 0}, {3, 0}, {4, 1}, {7, 1}, {8, 2}, {50, 2}};
    for (const Click &c : clicks) {
        send(edit, WM_LBUTTONDOWN, 1, int32_t(make_lparam(c.x, 5)));
        send(edit, WM_LBUTTONUP, 0, int32_t(make_lparam(c.x, 5)));
        EXPECT_EQ(info().caret, c.caret) << c.x;
    }
    // The text and the caret (at the end, x = 10) one pixel in; the text is
    // centred in the 24 rows of the control (ink rows 4 to 16).
    const uint8_t black = slot(0), white = slot(0xFFFFFF);
    EXPECT_EQ(at(10 + 0, 10 + 4), white);
    EXPECT_EQ(at(10 + 1, 10 + 4), black);
    // The caret inverts the palette slot, hence the exclusive or with 0xFF. It covers all 16 rows
    // of the cell, 4 to 19, beyond the 13 rows of ink.
    EXPECT_EQ(at(10 + 10, 10 + 4), white ^ 0xFF);
    EXPECT_EQ(at(10 + 10, 10 + 19), white ^ 0xFF);
    EXPECT_EQ(at(10 + 10, 10 + 20), white);
    // A width of 9 leaves 7 pixels: "a" (4) fits, "ab" (9) does not.
    make(9, 0);
    take();
    send(edit, WM_CHAR, 'a');
    send(edit, WM_CHAR, 'b');
    EXPECT_EQ(text_of(), "a");
    EXPECT_EQ(codes(), (std::vector<uint16_t>{U, C, MAX}));
}

TEST_F(Edits, TheParentsBrushFillsTheControl) {
    std::vector<Seen> asked;
    answer = [&](const Seen &s, uint32_t *result) {
        if (s.message != WM_CTLCOLOR) return false;
        asked.push_back(s);
        *result = w16_GetStockObject(kLtGrayBrush);
        return true;
    };
    make(100, WS_BORDER);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().lparam, make_lparam(edit, CTLCOLOR_EDIT));
    EXPECT_NE(asked.back().wparam, 0);
    EXPECT_EQ(at(10 + 50, 10 + 2), slot(0xC0C0C0));
    EXPECT_EQ(at(10 + 0, 10 + 0), slot(0));
}

TEST_F(Edits, AFrameTheControlDrawsItself) {
    make(100, WS_BORDER);
    // The control takes WS_BORDER out of its window style and draws the line inside its client
    // area, which therefore equals the window rectangle; info() still reports the frame.
    EXPECT_EQ(w16_wnd_style(edit) & WS_BORDER, 0u);
    EXPECT_EQ(client_rect_screen(edit), window_rect(edit));
    EXPECT_EQ(info().border, 1);
    const uint8_t black = slot(0);
    EXPECT_EQ(at(10, 10), black);
    EXPECT_EQ(at(109, 10), black);
    EXPECT_EQ(at(10, 33), black);
    EXPECT_EQ(at(109, 33), black);
    EXPECT_NE(at(11, 11), black);
    const uint16_t plain = control("EDIT", 0, 10, 50, 100, 24);
    EditInfo e;
    w16_edit_info(plain, &e);
    EXPECT_EQ(e.border, 0);
    EXPECT_NE(at(10, 50), black);
}

TEST_F(Edits, TheSelectionAndCaretShowOnlyWithTheFocus) {
    // "abc" from x = 2: a 2..5, b 6..10, c 11..16; ink rows 4 to 16, cells to 19.
    make(100, WS_BORDER);
    send(edit, WM_SETTEXT, 0, int32_t(far_text("abc")));
    send(edit, EM_SETSEL, 0, int32_t(make_lparam(1, 2)));
    // Colours are written with blue in the high byte, so 0x800000 is dark blue. slot() turns them
    // into the palette slots that at() reads.
    const uint8_t black = slot(0), white = slot(0xFFFFFF), blue = slot(0x800000);
    auto px = [&](int x, int y) { return at(10 + x, 10 + y); };
    // Without the focus: black text on white, no caret.
    EXPECT_EQ(px(7, 4), black);
    EXPECT_EQ(px(7, 18), white);
    EXPECT_EQ(px(11, 4), black);
    EXPECT_EQ(px(11, 18), white);
    w16_SetFocus(edit);
    // With it: the selected "b" in white on dark blue, the caret (position 2,
    // x = 11) inverting its column.
    EXPECT_EQ(px(7, 4), white);
    EXPECT_EQ(px(7, 18), blue);
    EXPECT_EQ(px(3, 4), black);
    EXPECT_EQ(px(11, 4), black ^ 0xFF);
    EXPECT_EQ(px(11, 18), white ^ 0xFF);
    EXPECT_EQ(px(11, 3), white);
    EXPECT_EQ(px(12, 4), black);
    // The anchor and caret stay when the focus goes.
    w16_SetFocus(parent);
    EXPECT_EQ(px(7, 4), black);
    EXPECT_EQ(px(11, 4), black);
    EXPECT_EQ(info().anchor, 1);
    EXPECT_EQ(info().caret, 2);
    // Disabled text is grey.
    w16_EnableWindow(edit, 0);
    EXPECT_EQ(px(3, 4), slot(0x808080));
}

TEST_F(Edits, PaintingIsRecordedAsAControlDrawing) {
    make();
    draws.clear();
    send(edit, WM_SETTEXT, 0, int32_t(far_text("abc")));
    int controls = 0;
    for (const SeenDraw &d : draws) {
        if (d.op.op != kDrawOpControl) continue;
        ++controls;
        EXPECT_EQ(d.window, edit);
        EXPECT_EQ(d.op.rect, (W16Rect{0, 0, 100, 24}));
        EXPECT_EQ(d.op.bounds, window_rect(edit));
    }
    EXPECT_EQ(controls, 1);
    int texts_changed = 0;
    for (const ObsEvent &e : events) texts_changed += e.kind == OBS_EDIT && e.p.u16[0] == 1;
    EXPECT_EQ(texts_changed, 1);
}

}  // namespace ctl_edit_test_cpp
