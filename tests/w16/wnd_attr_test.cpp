// Window attributes: words and longs with subclassing, parents, enabling,
// window scroll bars and the native accessors.
#include <functional>
#include <iterator>
#include <string>

#include "platform/vm/vm_mem.h"
#include "tests/w16/wnd_kit.h"

namespace {

// Windows of class "Test" run kProc and carry four extra bytes, so their own words sit at 0 and 2
// and their one long at 0.
class AttrTest : public WndTest {
  protected:
    void SetUp() override {
        // The base goes first: it resets the window state and registers the procedures before a
        // class is made that points at one of them.
        WndTest::SetUp();
        register_class("Test", 0, 4);
    }
};

TEST_F(AttrTest, WordsAndLongsOfTheRecordAndOfTheExtraBytes) {
    const uint16_t owner = create("Test", WS_POPUP, 0, 0, 10, 10);
    const uint16_t dlg = create("Test", WS_POPUP, 0, 0, 10, 10, owner);
    // The last argument is the control id of a child, here 42, which index -12 reads back.
    const uint16_t ctl = create("Test", WS_CHILD, 0, 0, 5, 5, dlg, 42);
    EXPECT_EQ(w16_GetWindowWord(dlg, -8), owner);  // GWW_HWNDPARENT: the owner
    EXPECT_EQ(w16_GetWindowWord(ctl, -8), dlg);    // ... the parent
    EXPECT_EQ(w16_GetWindowWord(ctl, -12), 42);
    EXPECT_EQ(w16_GetWindowWord(ctl, -6), kGameInstance);
    // The parent word can be read but not written: the answer is 0, not the old dlg, and GetParent
    // below still gives dlg. The id at -12 does change, and its setter returns the old value.
    EXPECT_EQ(w16_SetWindowWord(ctl, -8, 0x2222), 0);  // changes nothing
    EXPECT_EQ(w16_GetParent(ctl), dlg);
    EXPECT_EQ(w16_SetWindowWord(ctl, -12, 43), 42);
    EXPECT_EQ(w16_GetDlgCtrlID(ctl), 43);
    EXPECT_EQ(w16_GetDlgCtrlID(dlg), 0);
    // Four extra bytes: the long at 0, never at 1.
    EXPECT_EQ(w16_SetWindowLong(ctl, 0, 0x11223344), 0);
    // The long lies low word first: 0x11223344 puts 0x3344 at 0 and 0x1122 at 2. Writing 0xABCD at
    // 2 therefore makes the long 0xABCD3344.
    EXPECT_EQ(w16_wnd_get_long(ctl, 0), 0x11223344);
    EXPECT_EQ(w16_GetWindowWord(ctl, 2), 0x1122);
    // A long at 1 would end at byte 5, past the four. It is refused whole, and the long at 0 keeps
    // its value. The word at 3 fails in the same way.
    EXPECT_EQ(w16_SetWindowLong(ctl, 1, 0x55667788), 0);
    EXPECT_EQ(w16_wnd_get_long(ctl, 1), 0);
    EXPECT_EQ(w16_wnd_get_long(ctl, 0), 0x11223344);
    EXPECT_EQ(w16_GetWindowWord(ctl, 3), 0);
    EXPECT_EQ(w16_SetWindowWord(ctl, 2, 0xABCD), 0x1122);
    EXPECT_EQ(w16_wnd_get_long(ctl, 0), static_cast<int32_t>(0xABCD3344));
    // The style is stored with no other effect.
    EXPECT_EQ(static_cast<uint32_t>(w16_SetWindowLong(ctl, -16, WS_CHILD | WS_VISIBLE)), WS_CHILD);
    // ctl now has WS_VISIBLE in its style, but its parent dlg was created without it.
    EXPECT_EQ(w16_wnd_visible(ctl), 0);
    EXPECT_EQ(w16_wnd_get_long(ctl, -20), 0);
    EXPECT_EQ(w16_wnd_get_long(0x2FFE, -16), 0);
}

TEST_F(AttrTest, SubclassingSendsEveryLaterMessageToTheNewProcedure) {
    const uint16_t w = create("Test", WS_POPUP, 0, 0, 10, 10);
    EXPECT_EQ(static_cast<uint32_t>(w16_wnd_get_long(w, -4)), kProc);
    EXPECT_EQ(static_cast<uint32_t>(w16_SetWindowLong(w, -4, static_cast<int32_t>(kProc2))), kProc);
    // The messages of the creation went to kProc and would fail the loop below, so they are
    // dropped.
    take();
    w16_SendMessage(w, 0x0400, 1, 2);
    w16_ShowWindow(w, SW_SHOWNORMAL);
    const std::vector<Seen> got = take();
    // This has to be an ASSERT, since got[0] is read further down.
    ASSERT_FALSE(got.empty());
    for (const Seen &s : got) EXPECT_EQ(s.proc, kProc2) << seen_text(s);
    EXPECT_EQ(got[0], (Seen{w, 0x0400, 1, 2}));
}

TEST_F(AttrTest, EnablingChangesOnlyWhatChanges) {
    const uint16_t w = create("Test", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    take();
    // Showing the window at creation may leave events behind, and the count of WM_ENABLE events
    // below must start from nothing.
    events.clear();
    // The answer tells whether the window was disabled before the call: 0 here and at the next
    // call, 1 only when it is enabled again after having been disabled.
    EXPECT_EQ(w16_EnableWindow(w, 1), 0);
    EXPECT_TRUE(take().empty());
    // The window must hold the focus at this point, or disabling it would have no WM_KILLFOCUS to
    // send.
    EXPECT_EQ(w16_wnd_focus(), w);
    EXPECT_EQ(w16_EnableWindow(w, 0), 0);
    EXPECT_TRUE(same_sequence(
        only(take(), {WM_ENABLE, WM_KILLFOCUS}),
        {
            {w, WM_KILLFOCUS, 0, 0},  // the focus goes (to the dialog's successor: none)
            {w, WM_ENABLE, 0, 0},
        }));
    EXPECT_EQ(w16_IsWindowEnabled(w), 0);
    EXPECT_NE(w16_wnd_style(w) & WS_DISABLED, 0u);
    // One event for two calls so far: enabling a window that was enabled reports nothing. The
    // event carries the new state, 0. The check comes before the last EnableWindow, which changes
    // the state again.
    ASSERT_EQ(events_of(OBS_WND_ENABLE).size(), 1u);
    EXPECT_EQ(events_of(OBS_WND_ENABLE)[0].p.u16[0], 0);
    EXPECT_EQ(w16_EnableWindow(w, 1), 1);
    EXPECT_EQ(w16_IsWindowEnabled(w), 1);
    EXPECT_EQ(w16_IsWindowEnabled(0x2FFE), 0);
}

TEST_F(AttrTest, ScrollRangesShowAndHideTheBarsAndClampPositions) {
    const uint16_t w = create("Test", WS_POPUP | WS_VSCROLL | WS_VISIBLE, 0, 0, 100, 100);
    // The vertical bar takes 16 of the 100 columns, which leaves a client 84 wide.
    EXPECT_EQ(client_rect_screen(w), (W16Rect{0, 0, 84, 100}));
    take();
    // Bar 1 is the vertical one. A range whose ends are equal hides the bar, takes WS_VSCROLL out
    // of the style and gives the client its 16 columns back, hence the WM_SIZE.
    w16_SetScrollRange(w, 1, 0, 0, 1);
    EXPECT_EQ(w16_wnd_style(w) & WS_VSCROLL, 0u);
    EXPECT_EQ(client_rect_screen(w), (W16Rect{0, 0, 100, 100}));
    EXPECT_TRUE(same_sequence(only(take(), {WM_SIZE}), {{w, WM_SIZE, 0, make_lparam(100, 100)}}));
    const uint32_t mn = scratch(0x2900), mx = scratch(0x2902);
    // Seeded with 7, so that the 0 read below must have been written by the call.
    mem_wr16(mn, 7);
    w16_GetScrollRange(w, 1, mn, mx);
    EXPECT_EQ(mem_rd16(mn), 0);
    EXPECT_EQ(w16_SetScrollPos(w, 1, 5, 0), 0);  // no bar: nothing stored
    w16_SetScrollRange(w, 1, 0, 100, 1);
    EXPECT_EQ(client_rect_screen(w), (W16Rect{0, 0, 84, 100}));
    // SetScrollPos returns the old position, so each result shows what the step before it stored.
    // The 0 here proves that the 5 set without a bar was dropped, 500 ends as 100, and 20 becomes
    // 30 once the range is 30..60.
    EXPECT_EQ(w16_SetScrollPos(w, 1, 500, 0), 0);
    EXPECT_EQ(w16_SetScrollPos(w, 1, 20, 0), 100);  // the maximum was stored
    w16_SetScrollRange(w, 1, 30, 60, 0);
    EXPECT_EQ(w16_SetScrollPos(w, 1, 40, 0), 30);  // clamped into the new range
    w16_GetScrollRange(w, 1, mn, mx);
    EXPECT_EQ(mem_rd16(mn), 30);
    EXPECT_EQ(mem_rd16(mx), 60);
    // SB_CTL is not carried.
    const HostStopped s = EXPECT_FAULT(w16_SetScrollPos(0x2FFE, 2, 0, 0), 8);
    EXPECT_EQ(s.text, "scroll bars: SB_CTL is not implemented");
    EXPECT_EQ(s.value, 2u);
}

TEST_F(AttrTest, AMaximizedWindowsBarChangeSendsTheMaximizedSize) {
    const uint16_t w =
        create("Test", WS_POPUP | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, 0, 0, 120, 90);
    // The style alone marks it maximized: SetWindowLong moves nothing.
    w16_SetWindowLong(w, -16, static_cast<int32_t>(w16_wnd_style(w) | WS_MAXIMIZE));
    // Only the WM_SIZE messages of the two bar changes should be left to compare.
    take();
    w16_SetScrollRange(w, 0, 5, 5, 0);  // hides the horizontal bar, even without redraw
    EXPECT_EQ(w16_wnd_style(w) & WS_HSCROLL, 0u);
    w16_SetScrollRange(w, 1, 0, 0, 1);
    // Hiding the horizontal bar gives the full height of 90 while the vertical bar still takes 16
    // columns: 120 - 16 = 104. Hiding that one too gives 120 by 90. The wparam 2 is the maximized
    // kind of WM_SIZE, taken from the style.
    EXPECT_TRUE(same_sequence(only(take(), {WM_SIZE}), {
                                                           {w, WM_SIZE, 2, make_lparam(104, 90)},
                                                           {w, WM_SIZE, 2, make_lparam(120, 90)},
                                                       }));
    EXPECT_EQ(client_rect_screen(w), (W16Rect{0, 0, 120, 90}));
}

TEST_F(AttrTest, FamilyQueriesAndAccessors) {
    const uint16_t p = create("Test", WS_POPUP, 10, 20, 100, 100, 0, 0, "Parent");
    const uint16_t c = create("Test", WS_CHILD, 5, 5, 50, 50, p, 1);
    const uint16_t g = create("Test", WS_CHILD, 5, 5, 10, 10, c, 2);
    // IsChild follows the chain of parents, so the grandchild g counts for p as well. It works in
    // one direction only.
    EXPECT_EQ(w16_IsChild(p, g), 1);
    EXPECT_EQ(w16_IsChild(c, g), 1);
    EXPECT_EQ(w16_IsChild(g, p), 0);
    EXPECT_EQ(w16_IsChild(w16_GetDesktopWindow(), p), 0);  // top-level windows are no children
    EXPECT_EQ(w16_wnd_top_level(g), p);
    EXPECT_EQ(w16_GetDlgItem(p, 2), 0);  // only direct children
    // c was created with 1 in the menu argument; for a child that is its control id and no menu.
    EXPECT_EQ(w16_GetMenu(c), 0);
    // Class names compare without regard to case: the class was registered as "Test".
    EXPECT_EQ(w16_wnd_class_is(c, "test"), 1);
    EXPECT_STREQ(w16_wnd_text(0x2FFE), "");
    w16_wnd_set_text(p, "Other");
    EXPECT_STREQ(w16_wnd_text(p), "Other");
    int32_t x = 0, y = 0;
    // Each child lies relative to its parent's client area: 10 + 5 + 5 = 20 across and 20 + 5 + 5
    // = 30 down.
    w16_wnd_client_origin(g, &x, &y);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 30);
    w16_wnd_client_size(c, &x, &y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 50);
}

TEST_F(AttrTest, IndexesThatNameNothingReadZeroAndWriteNothing) {
    const uint16_t w = create("Test", WS_POPUP, 0, 0, 10, 10);
    const uint16_t c = create("Test", WS_CHILD, 0, 0, 5, 5, w, 0xFFFF);
    // Fills all four extra bytes with a pattern, so that a stray write by the loops below would
    // show in the long at 0.
    EXPECT_EQ(w16_SetWindowWord(c, 0, 0x1234), 0);
    EXPECT_EQ(w16_SetWindowWord(c, 2, 0x5678), 0);
    // Some of these, such as -4, -16 and -20, name longs and are no word indexes. 3 and 4 run past
    // the extra bytes, and 32767 plus the size of a word no longer fits 16 signed bits.
    for (const int16_t index : {-2, -4, -10, -14, -16, -20, 3, 4, 100, 32767}) {
        EXPECT_EQ(w16_GetWindowWord(c, index), 0) << index;
        EXPECT_EQ(w16_SetWindowWord(c, index, 0x7777), 0) << index;
    }
    // The reverse case: -6, -8 and -12 are good for words only. 1 and 2 start inside the extra
    // bytes, but a long there would end at 5 or 6.
    for (const int16_t index : {-2, -6, -8, -12, -24, 1, 2, 4, 32767}) {
        EXPECT_EQ(w16_wnd_get_long(c, index), 0) << index;
        EXPECT_EQ(w16_SetWindowLong(c, index, 0x77777777), 0) << index;
    }
    EXPECT_EQ(w16_wnd_get_long(c, 0), 0x56781234);  // untouched by all of the above
    EXPECT_EQ(w16_GetWindowWord(c, -12), 0xFFFF);
    EXPECT_EQ(w16_GetWindowWord(c, -6), kGameInstance);
    // The extended style is stored like the style.
    EXPECT_EQ(w16_SetWindowLong(c, -20, 4), 0);
    EXPECT_EQ(w16_wnd_get_long(c, -20), 4);
    // The control id is compared as 16 bits.
    EXPECT_EQ(w16_GetDlgItem(w, -1), c);
    // The same id reads as 0xFFFF through the window word and as -1 here, because this result is
    // signed.
    EXPECT_EQ(w16_GetDlgCtrlID(c), -1);
}

TEST_F(AttrTest, AHandleThatNamesNoWindowGivesZeroEverywhere) {
    const uint16_t bad = 0x2FFE;
    EXPECT_EQ(w16_GetWindowWord(bad, -6), 0);
    EXPECT_EQ(w16_SetWindowWord(bad, -12, 5), 0);
    EXPECT_EQ(w16_SetWindowLong(bad, -16, 5), 0);
    EXPECT_EQ(w16_GetParent(bad), 0);
    EXPECT_EQ(w16_IsChild(bad, bad), 0);
    EXPECT_EQ(w16_EnableWindow(bad, 0), 0);
    EXPECT_EQ(w16_GetDlgCtrlID(bad), 0);
    EXPECT_EQ(w16_GetDlgItem(bad, 0), 0);
    EXPECT_EQ(w16_GetMenu(bad), 0);
    EXPECT_EQ(w16_SetScrollPos(bad, 1, 5, 1), 0);
    w16_SetScrollRange(bad, 0, 1, 2, 1);
    const uint32_t mn = scratch(0x2900), mx = scratch(0x2902);
    // Both cells start at 7: for a bad handle the call has to write zeros, not leave the memory
    // alone. The 9s in x and y further down serve the same end.
    mem_wr16(mn, 7);
    mem_wr16(mx, 7);
    w16_GetScrollRange(bad, 0, mn, mx);
    EXPECT_EQ(mem_rd16(mn), 0);
    EXPECT_EQ(mem_rd16(mx), 0);
    EXPECT_EQ(w16_GetWindowText(bad, scratch(0x2A00), 10), 0);
    EXPECT_EQ(w16_wnd_first_child(bad), 0);
    EXPECT_EQ(w16_wnd_next(bad), 0);
    EXPECT_EQ(w16_wnd_style(bad), 0u);
    EXPECT_EQ(w16_wnd_font(bad), 0);
    EXPECT_EQ(w16_wnd_visible(bad), 0);
    EXPECT_EQ(w16_wnd_class_is(bad, "Test"), 0);
    int32_t x = 9, y = 9;
    w16_wnd_client_size(bad, &x, &y);
    EXPECT_EQ(x + y, 0);
    x = y = 9;
    w16_wnd_client_origin(bad, &x, &y);
    EXPECT_EQ(x + y, 0);
    // None of the calls above may have reached a window procedure.
    EXPECT_TRUE(take().empty());
}

TEST_F(AttrTest, EveryScrollBarCallForSbCtlStopsTheProgram) {
    const uint16_t w = create("Test", WS_POPUP | WS_VSCROLL, 0, 0, 100, 100);
    const uint32_t mn = scratch(0x2900), mx = scratch(0x2902);
    // The calls are kept as functions so that each can run inside EXPECT_FAULT. The handles 0 and
    // 0x2FFE show that the bar number is tested before the window, and bar 3 stops just as 2 does.
    const std::function<void()> calls[] = {
        [&] { w16_SetScrollRange(w, 2, 0, 10, 1); },    [&] { w16_SetScrollPos(w, 2, 3, 1); },
        [&] { w16_GetScrollRange(w, 2, mn, mx); },      [&] { w16_SetScrollRange(0, 3, 0, 10, 0); },
        [&] { w16_GetScrollRange(0x2FFE, 2, mn, mx); },
    };
    const uint32_t bars[] = {2, 2, 2, 3, 2};
    for (size_t i = 0; i < std::size(calls); ++i) {
        const HostStopped s = EXPECT_FAULT(calls[i](), 8);
        EXPECT_EQ(s.text, "scroll bars: SB_CTL is not implemented") << i;
        // The stop carries the bar number that was asked for.
        EXPECT_EQ(s.value, bars[i]) << i;
    }
}

TEST_F(AttrTest, ARangeThatShowsTheBarAgainShrinksTheClientAndARedrawMovesTheThumb) {
    // The height is chosen for easy sums: the shaft is 132 - 16 = 116 rows, and a thumb of 16
    // leaves 100 to travel. Position 50 of 0..100 is 50 rows down, at 66; 50 of 0..200 is 25 rows
    // down, at 41.
    const uint16_t w = create("Test", WS_POPUP | WS_VSCROLL | WS_VISIBLE, 0, 0, 100, 148);
    w16_SetScrollRange(w, 1, 0, 0, 1);
    take();
    w16_SetScrollRange(w, 1, 0, 100, 1);
    EXPECT_NE(w16_wnd_style(w) & WS_VSCROLL, 0u);
    EXPECT_TRUE(same_sequence(only(take(), {WM_SIZE}), {{w, WM_SIZE, 0, make_lparam(84, 148)}}));
    // The shaft runs from 16 to 132: a thumb at 50 of 0..100 starts at row 66.
    const uint8_t black = slot(0x000000), grey = slot(0xC0C0C0);
    EXPECT_EQ(w16_SetScrollPos(w, 1, 50, 1), 0);
    // Column 90 lies in the bar, right of the 84 client columns. Row 66 is the top of the thumb,
    // and 116 is bare shaft below it.
    EXPECT_EQ(pixel(90, 66), black);
    EXPECT_EQ(pixel(90, 116), grey);
    // A new range without redraw leaves the screen; with redraw the thumb is
    // drawn where 50 of 0..200 puts it: 25 rows down.
    w16_SetScrollRange(w, 1, 0, 200, 0);
    EXPECT_EQ(pixel(90, 66), black);
    w16_SetScrollRange(w, 1, 0, 200, 1);
    EXPECT_EQ(pixel(90, 41), black);
    EXPECT_EQ(pixel(90, 66), grey);
    // Once the bar is shown, moving the thumb or changing the range sends neither message; the
    // redraw happens without them.
    EXPECT_TRUE(only(take(), {WM_SIZE, WM_NCPAINT}).empty());
}

TEST_F(AttrTest, WindowTextsGoThroughTheWindowsMessages) {
    const uint16_t w = create("Test", WS_POPUP, 0, 0, 10, 10, 0, 0, "Hello");
    take();
    const uint32_t buffer = scratch(0x2A00);
    mem_wr8(buffer, 'x');
    mem_wr8(buffer + 1, 'y');
    // A count of zero or less sends no message and leaves the marks in the buffer as they are.
    EXPECT_EQ(w16_GetWindowText(w, buffer, 0), 0);
    EXPECT_EQ(w16_GetWindowText(w, buffer, -5), 0);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(mem_rd8(buffer), 'x');
    EXPECT_EQ(w16_GetWindowText(w, buffer, 1), 0);  // the terminating zero only
    EXPECT_EQ(mem_rd8(buffer), 0);
    EXPECT_EQ(mem_rd8(buffer + 1), 'y');
    // The count includes the terminating zero: 4 leaves room for "Hel" and gives 3.
    EXPECT_EQ(w16_GetWindowText(w, buffer, 4), 3);
    std::string got;
    for (uint32_t i = 0; mem_rd8(buffer + i) != 0 && i < 64; ++i)
        got += static_cast<char>(mem_rd8(buffer + i));
    EXPECT_EQ(got, "Hel");
    EXPECT_EQ(w16_GetWindowText(w, buffer, 64), 5);
    EXPECT_TRUE(same_sequence(
        take(),
        {{w, WM_GETTEXT, 1, buffer}, {w, WM_GETTEXT, 4, buffer}, {w, WM_GETTEXT, 64, buffer}}));
    // A procedure's answer is the count, taken as 16 signed bits.
    answer = [](const Seen &s, uint32_t *r) {
        *r = 0x1234FFFE;
        // True only for WM_GETTEXT, so other messages still get the default handling. The low half
        // of the answer, 0xFFFE, reads as -2.
        return s.message == WM_GETTEXT;
    };
    EXPECT_EQ(w16_GetWindowText(w, buffer, 10), -2);
    answer = nullptr;
    const uint32_t text = scratch(0x2B00);
    // Four bytes, so that the terminating zero goes along with "New".
    mem_write_bytes(text, "New", 4);
    EXPECT_EQ(w16_SetWindowText(w, text), 1);  // the default procedure's answer
    EXPECT_TRUE(same_sequence(take(), {{w, WM_GETTEXT, 10, buffer}, {w, WM_SETTEXT, 0, text}}));
    EXPECT_STREQ(w16_wnd_text(w), "New");
    // The procedure's own answer comes back as it gave it.
    answer = [](const Seen &s, uint32_t *r) {
        *r = 0x89ABCDEF;
        return s.message == WM_SETTEXT;
    };
    // All 32 bits come back here, unlike the count of WM_GETTEXT, which was cut to 16.
    EXPECT_EQ(w16_SetWindowText(w, text), int32_t(0x89ABCDEF));
    answer = nullptr;
}

}  // namespace
