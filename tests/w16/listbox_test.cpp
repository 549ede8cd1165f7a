// List boxes: the sort order against the rule read literally, item
// insertion and deletion with the selection, the geometry of one and several
// columns with their scroll bar, scrolling, keys, type-ahead and the mouse
// with the notifications they give, and the painting of the items.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/vm/vm_mem.h"
#include "tests/w16/ctl_kit.h"

namespace listbox_test_cpp {

// A 16-pixel font: a list box 48 pixels high shows 3 rows. The width of "x"
// is 2, so a column is 30 pixels wide unless LB_SETCOLUMNWIDTH says otherwise.
constexpr int kRows = 3;
// Three whole rows and no part of a fourth, so page steps and clamping come out exact. The test of
// several columns adds 16 to this so that three rows remain once the horizontal bar has taken its
// strip.
constexpr int kHeight = 16 * kRows;

// Every helper acts on lb, the list box made last. make() overwrites the handle without destroying
// the earlier window, so the loops that make one list box per case destroy it themselves.
class ListBoxes : public CtlTest {
  public:
    uint16_t lb = 0;

    // The window sits at (10, 10), which is why the painting tests add 10 to both coordinates of
    // each pixel they read.
    uint16_t make(uint32_t style = 0, int width = 100, int height = kHeight) {
        lb = control("LISTBOX", style, 10, 10, width, height);
        return lb;
    }
    int32_t add(const std::string &s) { return send(lb, LB_ADDSTRING, 0, int32_t(far_text(s))); }
    int32_t insert_at(int index, const std::string &s) {
        return send(lb, LB_INSERTSTRING, uint16_t(index), int32_t(far_text(s)));
    }
    // Numbering starts at item0 on each call and nothing is cleared first: fill(3) followed by
    // fill(7) leaves ten items, the first three texts occurring twice.
    void fill(int n) {
        for (int i = 0; i < n; ++i) add("item" + std::to_string(i));
    }
    // Reads through w16_lb_text rather than through messages and stops at the first null, so the
    // end of the list is found without trusting LB_GETCOUNT.
    std::vector<std::string> items() const {
        std::vector<std::string> out;
        for (int i = 0; const char *t = w16_lb_text(lb, i); ++i) out.push_back(t);
        return out;
    }
    int32_t top() const { return send(lb, LB_GETTOPINDEX); }
    int32_t sel() const { return send(lb, LB_GETCURSEL); }
    // The scroll bar's range and position, or {-1, -1, -1} when it is hidden.
    std::vector<int> bar(int which) const {
        ScrollBarInfo info;
        if (!w16_wnd_scroll_bar(lb, which, &info)) return {-1, -1, -1};
        return {info.minimum, info.maximum, info.position};
    }
    // The rectangle comes back through emulated memory and is in client coordinates, so items
    // scrolled out above or to the left have negative ones. Success is expected here; tests of bad
    // indexes send LB_GETITEMRECT themselves.
    W16Rect item_rect(int index) const {
        const uint32_t at = scratch(0x2800);
        EXPECT_EQ(send(lb, LB_GETITEMRECT, uint16_t(index), int32_t(at)), 1);
        W16Rect r;
        w16_rect_read(at, &r);
        return r;
    }
    // Sends a single mouse message, not a press and release. The button flag in wparam is 1 even
    // for WM_LBUTTONUP, and negative coordinates are passed for points outside the client area.
    void click(uint16_t message, int x, int y) { send(lb, message, 1, int32_t(make_lparam(x, y))); }
};

// ---- The sort order ------------------------------------------------------------------------

// The sort rule read literally: the new text goes before the first item
// whose character, where the two first differ (or where the item ends),
// is the greater, ASCII letters taken in upper case.
size_t literal_position(const std::vector<std::string> &list, const std::string &text) {
    // Going through unsigned char puts bytes from 0x80 up after all ASCII instead of before it.
    // Only a to z are folded, so 0xE9 and 0xC9 stay different, and '_' (0x5F) comes after 'Z'
    // (0x5A), which it would not if letters were folded to lower case.
    auto up = [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return u >= 'a' && u <= 'z' ? u - 'a' + 'A' : u;
    };
    for (size_t k = 0; k < list.size(); ++k) {
        const char *item = list[k].c_str();
        const char *t = text.c_str();
        // The scan cannot run past the end of either text: it stops at the item's terminator, and
        // a terminator in the new text differs from any character the item still has.
        size_t i = 0;
        while (item[i] != 0 && up(item[i]) == up(t[i])) ++i;
        // Equal texts do not return here, so a new text lands behind its equals. With item "abc"
        // and new text "ab" the comparison is 'C' against 0 and the new text goes first; the other
        // way round it is 0 against 'C' and the search goes on.
        if (up(item[i]) > up(t[i])) return k;
    }
    // No item is greater, or the list is empty: the text is appended.
    return list.size();
}

TEST_F(ListBoxes, SortedListsOrderTextsWithoutRegardToTheCaseOfLetters) {
    struct Case {
        std::vector<std::string> added;
        std::vector<std::string> order;
    };
    // The order of equal texts is part of what is checked. In the first case "A" goes before "b",
    // then "a" passes its equal "A" and stops before "b", giving A, a, b.
    const std::vector<Case> cases = {
        {{"b", "A", "a"}, {"A", "a", "b"}},
        {{"ab", "a", "AB", "b", "aB"}, {"a", "ab", "AB", "aB", "b"}},
        {{"", "a", ""}, {"", "", "a"}},
        {{"_", "a", "Z", "["}, {"a", "Z", "[", "_"}},
        {{"\xe9", "z", "\xc9", "~"}, {"z", "~", "\xc9", "\xe9"}},
        {{"Ball", "bat", "BALLS", "ba"}, {"ba", "Ball", "BALLS", "bat"}},
    };
    for (const Case &c : cases) {
        make(LBS_SORT);
        for (const std::string &s : c.added) add(s);
        EXPECT_EQ(items(), c.order);
        w16_DestroyWindow(lb);
    }
}

// The list is compared with a plain vector that gets the same changes. LB_INSERTSTRING ignores the
// sort order, so the list is often not sorted when the next text is added; a search that relies on
// sorted items, such as a plain binary one, could then land elsewhere than the first greater item.
TEST_F(ListBoxes, SortedAddsFollowTheRuleAlsoAfterInsertionsOutOfOrder) {
    // Random texts over a small alphabet (many equal and prefix texts),
    // added, inserted anywhere and deleted; each LB_ADDSTRING must land where
    // the rule read literally puts it.
    make(LBS_SORT);
    // The fixed seed makes every run take the same steps, so the step number in a failure message
    // can be reproduced.
    std::mt19937 random(1234);
    const char alphabet[] = "aAbB_";
    std::vector<std::string> model;
    for (int step = 0; step < 1500; ++step) {
        std::string s;
        // Lengths run from 0 to 3. The index is taken modulo 5, not modulo the array's size, so
        // that the literal's terminator is never picked.
        for (int n = int(random() % 4); n > 0; --n) s.push_back(alphabet[random() % 5]);
        const unsigned what = random() % 10;
        // Seven steps in ten add by the rule, one inserts at any place including the end, and two
        // delete unless the list is empty.
        if (what < 7) {
            const size_t want = literal_position(model, s);
            ASSERT_EQ(add(s), int32_t(want)) << step;
            model.insert(model.begin() + want, s);
        } else if (what < 8) {
            const int at = model.empty() ? 0 : int(random() % (model.size() + 1));
            ASSERT_EQ(insert_at(at, s), at);
            model.insert(model.begin() + at, s);
        } else if (!model.empty()) {
            const int at = int(random() % model.size());
            // The answer to a deletion is the number of items left, not the index.
            ASSERT_EQ(send(lb, LB_DELETESTRING, uint16_t(at)), int32_t(model.size() - 1));
            model.erase(model.begin() + at);
        }
    }
    EXPECT_EQ(items(), model);
}

// ---- Items and the selection -------------------------------------------------------------------

TEST_F(ListBoxes, InsertingAndDeletingKeepTheSelectionOnItsItem) {
    // One list box serves all cases; each case empties and refills it, so nothing carries over
    // from the one before.
    make();
    struct Case {
        const char *name;
        uint16_t message;
        int index;
        int32_t result;
        std::vector<std::string> items;
        int32_t selection;
    };
    // Starting from a, b, c, d with c selected.
    const std::vector<Case> cases = {
        {"insert before", LB_INSERTSTRING, 1, 1, {"a", "x", "b", "c", "d"}, 3},
        {"insert at the selection", LB_INSERTSTRING, 2, 2, {"a", "b", "x", "c", "d"}, 3},
        {"insert after", LB_INSERTSTRING, 3, 3, {"a", "b", "c", "x", "d"}, 2},
        {"insert at the count appends", LB_INSERTSTRING, 4, 4, {"a", "b", "c", "d", "x"}, 2},
        {"insert at -1 appends", LB_INSERTSTRING, -1, 4, {"a", "b", "c", "d", "x"}, 2},
        {"insert beyond the count", LB_INSERTSTRING, 5, LB_ERR, {"a", "b", "c", "d"}, 2},
        {"insert below -1", LB_INSERTSTRING, -2, LB_ERR, {"a", "b", "c", "d"}, 2},
        {"add appends unsorted", LB_ADDSTRING, 0, 4, {"a", "b", "c", "d", "x"}, 2},
        {"delete above", LB_DELETESTRING, 0, 3, {"b", "c", "d"}, 1},
        {"delete the selected", LB_DELETESTRING, 2, 3, {"a", "b", "d"}, -1},
        {"delete below", LB_DELETESTRING, 3, 3, {"a", "b", "c"}, 2},
        {"delete beyond", LB_DELETESTRING, 4, LB_ERR, {"a", "b", "c", "d"}, 2},
        {"delete -1", LB_DELETESTRING, -1, LB_ERR, {"a", "b", "c", "d"}, 2},
        {"empty", LB_RESETCONTENT, 0, 0, {}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        send(lb, LB_RESETCONTENT);
        for (const char *s : {"a", "b", "c", "d"}) add(s);
        send(lb, LB_SETCURSEL, 2);
        // Every case uses the same call, so deletions and LB_RESETCONTENT also get a text pointer
        // that must not matter to them. The index travels as 16 bits: -1 arrives as 0xFFFF and has
        // to be read as signed for the append to work.
        EXPECT_EQ(send(lb, c.message, uint16_t(c.index), int32_t(far_text("x"))), c.result);
        EXPECT_EQ(items(), c.items);
        // The selection is an index that must follow its item. Inserting at 2 pushes c from 2 to
        // 3, deleting item 0 pulls it to 1, and deleting c itself leaves -1 rather than selecting
        // a neighbour.
        EXPECT_EQ(sel(), c.selection);
        EXPECT_EQ(send(lb, LB_GETCOUNT), int32_t(c.items.size()));
    }
}

TEST_F(ListBoxes, TextsAreReadAndGivenBack) {
    make();
    EXPECT_EQ(send(lb, LB_ADDSTRING, 0, 0), 0);  // a null pointer is an empty text
    EXPECT_EQ(add(std::string(300, 'q')), 1);    // cut to 255 characters
    EXPECT_EQ(send(lb, LB_GETTEXTLEN, 0), 0);
    EXPECT_EQ(send(lb, LB_GETTEXTLEN, 1), 255);
    const uint32_t buffer = scratch(0x6000);
    // Both bytes after the text are marked first: the terminator must replace the one at 255, and
    // the one at 256 must survive, which shows that nothing is written beyond the terminator.
    mem_wr8(buffer + 255, 0x55);
    mem_wr8(buffer + 256, 0x55);
    EXPECT_EQ(send(lb, LB_GETTEXT, 1, int32_t(buffer)), 255);
    EXPECT_EQ(bytes_at(buffer, 257), std::string(255, 'q') + '\0' + '\x55');
    EXPECT_EQ(send(lb, LB_GETTEXT, 1, 0), 255);  // no buffer: the length only
    // These are the nearest indexes outside the valid 0 and 1, one on each side.
    for (int bad : {-1, 2}) {
        EXPECT_EQ(send(lb, LB_GETTEXT, uint16_t(bad), int32_t(buffer)), LB_ERR);
        EXPECT_EQ(send(lb, LB_GETTEXTLEN, uint16_t(bad)), LB_ERR);
    }
}

TEST_F(ListBoxes, The4097thItemIsRefused) {
    make(LBS_SORT);
    w16_ShowWindow(lb, SW_HIDE);
    for (int i = 0; i < kListBoxMaxItems; ++i) ASSERT_GE(add("n"), 0);
    // A full list answers LB_ERRSPACE whether the text is added by the sort rule or inserted at a
    // given index, and neither attempt changes the count.
    EXPECT_EQ(add("a"), LB_ERRSPACE);
    EXPECT_EQ(insert_at(0, "a"), LB_ERRSPACE);
    EXPECT_EQ(send(lb, LB_GETCOUNT), kListBoxMaxItems);
}

TEST_F(ListBoxes, ChangesAreObserved) {
    make();
    events.clear();
    add("a");
    add("b");
    send(lb, LB_SETCURSEL, 1);
    send(lb, LB_DELETESTRING, 0);
    send(lb, LB_RESETCONTENT);
    // Each pair is the code of the change and the index it concerns: 1 for an added item, 4 for
    // the selection, 2 for a deletion, 3 for emptying, which has no index and gives -1. Deleting
    // item 0 also moves the selection from 1 to 0, but that is not reported as a change of its
    // own.
    std::vector<std::pair<int, int>> got;
    for (const ObsEvent &e : events) {
        if (e.kind == OBS_LISTBOX && e.window == lb) got.emplace_back(e.p.u16[0], e.p.i16[1]);
    }
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{1, 0}, {1, 1}, {4, 1}, {2, 0}, {3, -1}}));
}

// ---- One column: geometry, scroll bar, scrolling -----------------------------------------------

TEST_F(ListBoxes, TheScrollBarShowsExactlyWhenNotAllItemsFit) {
    make(WS_VSCROLL);
    EXPECT_EQ(bar(SB_VERT), (std::vector<int>{-1, -1, -1}));
    fill(kRows);
    EXPECT_EQ(bar(SB_VERT), (std::vector<int>{-1, -1, -1}));
    int32_t cw = 0, ch = 0;
    w16_wnd_client_size(lb, &cw, &ch);
    EXPECT_EQ(cw, 100);
    fill(7);
    // Ten items less three rows give the highest top index, 7, and that is the bar's maximum.
    // While the bar shows it takes 16 pixels from the client width; while hidden it takes none.
    EXPECT_EQ(bar(SB_VERT), (std::vector<int>{0, 7, 0}));
    w16_wnd_client_size(lb, &cw, &ch);
    EXPECT_EQ(cw, 100 - 16);
    send(lb, LB_SETCURSEL, 9);
    EXPECT_EQ(top(), 7);
    EXPECT_EQ(bar(SB_VERT), (std::vector<int>{0, 7, 7}));
    // Nine items allow a top of at most 6, so the list scrolls back from 7 and no empty row
    // appears at the bottom.
    send(lb, LB_DELETESTRING, 0);
    EXPECT_EQ(bar(SB_VERT), (std::vector<int>{0, 6, 6}));
    EXPECT_EQ(top(), 6);
    send(lb, LB_RESETCONTENT);
    EXPECT_EQ(bar(SB_VERT), (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(top(), 0);
    // Without WS_VSCROLL at creation no bar ever shows.
    make(0);
    fill(10);
    EXPECT_EQ(bar(SB_VERT), (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(w16_wnd_style(lb) & WS_VSCROLL, 0u);
}

TEST_F(ListBoxes, ScrollingASingleColumn) {
    make(WS_VSCROLL);
    fill(10);
    struct Case {
        uint16_t message;
        uint16_t code;
        int16_t position;
        int from;
        int to;
    };
    // The top stays within 0 to 7. A page is three rows: 1 goes to 4, but 6 would go to 9 and
    // stops at 7. Thumb positions 9 and -2 are limited the same way. An unknown code, and
    // scrolling in the direction a single column does not have, change nothing.
    const Case cases[] = {
        {WM_VSCROLL, SB_LINEDOWN, 0, 0, 1},   {WM_VSCROLL, SB_LINEUP, 0, 3, 2},
        {WM_VSCROLL, SB_LINEUP, 0, 0, 0},     {WM_VSCROLL, SB_PAGEDOWN, 0, 1, 4},
        {WM_VSCROLL, SB_PAGEDOWN, 0, 6, 7},   {WM_VSCROLL, SB_PAGEUP, 0, 7, 4},
        {WM_VSCROLL, SB_PAGEUP, 0, 2, 0},     {WM_VSCROLL, SB_THUMBPOSITION, 5, 0, 5},
        {WM_VSCROLL, SB_THUMBTRACK, 9, 0, 7}, {WM_VSCROLL, SB_THUMBTRACK, -2, 4, 0},
        {WM_VSCROLL, SB_TOP, 0, 5, 0},        {WM_VSCROLL, SB_BOTTOM, 0, 0, 7},
        {WM_VSCROLL, SB_ENDSCROLL, 0, 4, 4},  {WM_VSCROLL, 9, 0, 4, 4},
        {WM_HSCROLL, SB_LINEDOWN, 0, 4, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " from " + std::to_string(c.from));
        send(lb, LB_SETTOPINDEX, uint16_t(c.from));
        ASSERT_EQ(top(), c.from);
        // LB_SETTOPINDEX may have scrolled the list too, so its events are dropped before the
        // message under test.
        events.clear();
        send(lb, c.message, c.code, int32_t(make_lparam(c.position, 0)));
        EXPECT_EQ(top(), c.to);
        EXPECT_EQ(bar(SB_VERT)[2], c.to);
        // Code 5 reports scrolling. It must come once when the top changes and not at all when the
        // list was already at its limit.
        int moved = 0;
        for (const ObsEvent &e : events) moved += e.kind == OBS_LISTBOX && e.p.u16[0] == 5;
        EXPECT_EQ(moved, c.to != c.from ? 1 : 0);
    }
}

TEST_F(ListBoxes, TheSelectionIsBroughtIntoView) {
    make(WS_VSCROLL);
    fill(10);
    // The list scrolls no further than it must. An item below the view becomes the last row (9
    // gives top 7, later 5 gives top 3), one above becomes the first row (2 gives top 2), and item
    // 3, already in view, moves nothing.
    send(lb, LB_SETCURSEL, 9);
    EXPECT_EQ(top(), 7);
    send(lb, WM_VSCROLL, SB_PAGEUP);
    EXPECT_EQ(top(), 4);
    send(lb, WM_VSCROLL, SB_BOTTOM);
    EXPECT_EQ(top(), 7);
    send(lb, LB_SETCURSEL, 2);
    EXPECT_EQ(top(), 2);
    send(lb, LB_SETCURSEL, 3);
    EXPECT_EQ(top(), 2);
    send(lb, LB_SETCURSEL, 5);
    EXPECT_EQ(top(), 3);
    // Clearing the selection answers -1, the same value as LB_ERR, so the result alone does not
    // show success; the selection read back does.
    EXPECT_EQ(send(lb, LB_SETCURSEL, uint16_t(-1)), -1);
    EXPECT_EQ(sel(), -1);
    EXPECT_EQ(top(), 3);
    EXPECT_EQ(send(lb, LB_SETCURSEL, 10), LB_ERR);
    EXPECT_EQ(send(lb, LB_SETCURSEL, uint16_t(-2)), LB_ERR);
    EXPECT_EQ(send(lb, LB_SETTOPINDEX, 10), LB_ERR);
    // A valid index beyond the last possible top is no error: 9 is accepted and limited to 7.
    EXPECT_EQ(send(lb, LB_SETTOPINDEX, 9), 0);
    EXPECT_EQ(top(), 7);
    EXPECT_EQ(item_rect(7), (W16Rect{0, 0, 84, 16}));
    EXPECT_EQ(item_rect(9), (W16Rect{0, 32, 84, 48}));
    // Items out of view still have a place: (0 - 7) x 16 = -112. The width of 84 is the 100 pixels
    // less the bar's 16.
    EXPECT_EQ(item_rect(0), (W16Rect{0, -112, 84, -96}));
    EXPECT_EQ(send(lb, LB_GETITEMRECT, 10, int32_t(scratch(0x2800))), LB_ERR);
    EXPECT_EQ(send(lb, LB_GETITEMRECT, 1, 0), LB_ERR);
}

// ---- Several columns ---------------------------------------------------------------------------

TEST_F(ListBoxes, SeveralColumnsRunDownTheColumnsAndScrollByColumns) {
    // 100 x 48 with 30-pixel columns: 3 rows, 3 columns. 20 items make 7
    // columns, so the top goes up to 12 and the bar ranges over 0 to 4.
    make(LBS_MULTICOLUMN | WS_HSCROLL, 100, kHeight + 16);
    fill(20);
    int32_t cw = 0, ch = 0;
    w16_wnd_client_size(lb, &cw, &ch);
    ASSERT_EQ(ch, kHeight);
    EXPECT_EQ(bar(SB_HORZ), (std::vector<int>{0, 4, 0}));
    EXPECT_EQ(item_rect(0), (W16Rect{0, 0, 30, 16}));
    // Item 4 is in column 4 / 3 = 1 at row 4 % 3 = 1. Item 11 falls in column 3, and its rectangle
    // reaches to 120 although the client area ends at 100: rectangles are not clipped.
    EXPECT_EQ(item_rect(4), (W16Rect{30, 16, 60, 32}));
    EXPECT_EQ(item_rect(11), (W16Rect{90, 32, 120, 48}));
    // The top is always the first item of a column, so 5 is rounded down to 3. The bar counts
    // columns, not items, hence position 1.
    send(lb, LB_SETTOPINDEX, 5);
    EXPECT_EQ(top(), 3);
    EXPECT_EQ(bar(SB_HORZ)[2], 1);
    EXPECT_EQ(item_rect(0), (W16Rect{-30, 0, 0, 16}));
    struct Case {
        uint16_t message;
        uint16_t code;
        int16_t position;
        int from;
        int to;
    };
    // A line is one column of three items and a page is three columns, so nine items: 9 would page
    // to 18 and stops at 12. A thumb position is a column: 2 gives item 6, and 7 is limited to
    // column 4, item 12.
    const Case cases[] = {
        {WM_HSCROLL, SB_LINEDOWN, 0, 0, 3},    {WM_HSCROLL, SB_LINEUP, 0, 3, 0},
        {WM_HSCROLL, SB_PAGEDOWN, 0, 0, 9},    {WM_HSCROLL, SB_PAGEDOWN, 0, 9, 12},
        {WM_HSCROLL, SB_PAGEUP, 0, 12, 3},     {WM_HSCROLL, SB_THUMBPOSITION, 2, 0, 6},
        {WM_HSCROLL, SB_THUMBTRACK, 7, 0, 12}, {WM_HSCROLL, SB_BOTTOM, 0, 0, 12},
        {WM_HSCROLL, SB_TOP, 0, 9, 0},         {WM_VSCROLL, SB_LINEDOWN, 0, 3, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " from " + std::to_string(c.from));
        send(lb, LB_SETTOPINDEX, uint16_t(c.from));
        send(lb, c.message, c.code, int32_t(make_lparam(c.position, 0)));
        EXPECT_EQ(top(), c.to);
        EXPECT_EQ(bar(SB_HORZ)[2], c.to / kRows);
    }
    // Bringing items into view moves whole columns.
    send(lb, LB_SETTOPINDEX, 0);
    // Only whole columns count as in view. Item 10 is in column 3, which is partly visible, yet
    // the list still moves on by one column to show it in full.
    send(lb, LB_SETCURSEL, 10);
    EXPECT_EQ(top(), 3);
    send(lb, LB_SETCURSEL, 1);
    EXPECT_EQ(top(), 0);
    send(lb, LB_SETCURSEL, 19);
    EXPECT_EQ(top(), 12);
    // A column width of its own.
    send(lb, LB_SETCOLUMNWIDTH, 50);
    EXPECT_EQ(item_rect(12), (W16Rect{0, 0, 50, 16}));
    // Two whole 50-pixel columns fit into 100, so the range grows to 7 - 2 = 5. The top item stays
    // 12, which is column 4.
    EXPECT_EQ(bar(SB_HORZ), (std::vector<int>{0, 5, 4}));
}

TEST_F(ListBoxes, ShowingTheBarCanTakeARowAndTheLayoutFollows) {
    // 56 pixels high: 3 rows, but only 2 once the horizontal bar takes 16.
    // Ten items in 3 rows of 3 columns do not fit; in 2 rows they make 5
    // columns, so the bar ranges over 0 to 2.
    make(LBS_MULTICOLUMN | WS_HSCROLL, 100, 56);
    fill(9);
    EXPECT_EQ(bar(SB_HORZ), (std::vector<int>{-1, -1, -1}));
    add("more");
    EXPECT_EQ(bar(SB_HORZ), (std::vector<int>{0, 2, 0}));
    // With two rows, item 2 starts the second column; with three it was the last of the first.
    EXPECT_EQ(item_rect(2), (W16Rect{30, 0, 60, 16}));
    // The same nine items showed no bar before the tenth was added. The bar's strip is already
    // taken when the list is laid out again, so the outcome depends on whether the bar was
    // showing.
    send(lb, LB_DELETESTRING, 9);
    // 9 items in 2 rows still need 5 columns: the bar stays.
    EXPECT_EQ(bar(SB_HORZ), (std::vector<int>{0, 2, 0}));
    send(lb, LB_DELETESTRING, 0);
    send(lb, LB_DELETESTRING, 0);
    send(lb, LB_DELETESTRING, 0);
    // 6 items fit 2 rows of 3 columns: the bar goes.
    EXPECT_EQ(bar(SB_HORZ), (std::vector<int>{-1, -1, -1}));
}

// ---- Keys, type-ahead and the mouse ------------------------------------------------------------

TEST_F(ListBoxes, KeysMoveTheSelection) {
    struct Case {
        const char *name;
        uint32_t style;
        int from;  // -1: no selection
        uint16_t key;
        int to;
    };
    constexpr uint32_t M = LBS_MULTICOLUMN;
    // In one column a page moves by the rows less one, so 4 goes to 6 and one row stays in sight.
    // In several columns it moves by the whole view, 3 x 3 = 9 items, so 4 goes to 13. Without a
    // selection every movement key selects item 0, even End.
    const std::vector<Case> cases = {
        {"no selection, down", 0, -1, VK_DOWN, 0},
        {"no selection, end", 0, -1, VK_END, 0},
        {"no selection, prior", 0, -1, VK_PRIOR, 0},
        {"no selection, other key", 0, -1, VK_SPACE, -1},
        {"down", 0, 4, VK_DOWN, 5},
        {"down at the end", 0, 19, VK_DOWN, 19},
        {"up", 0, 4, VK_UP, 3},
        {"up at the start", 0, 0, VK_UP, 0},
        {"right", 0, 4, VK_RIGHT, 5},
        {"left", 0, 4, VK_LEFT, 3},
        {"next page", 0, 4, VK_NEXT, 6},
        {"previous page", 0, 4, VK_PRIOR, 2},
        {"previous page at the start", 0, 1, VK_PRIOR, 0},
        {"end", 0, 4, VK_END, 19},
        {"home", 0, 4, VK_HOME, 0},
        {"other key", 0, 4, VK_SPACE, 4},
        {"columns: right", M, 4, VK_RIGHT, 7},
        {"columns: left", M, 4, VK_LEFT, 1},
        {"columns: left at the start", M, 1, VK_LEFT, 0},
        {"columns: down", M, 4, VK_DOWN, 5},
        {"columns: next page", M, 4, VK_NEXT, 13},
        {"columns: previous page", M, 13, VK_PRIOR, 4},
        {"columns: next page at the end", M, 15, VK_NEXT, 19},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        make(c.style | LBS_NOTIFY);
        fill(20);
        send(lb, LB_SETCURSEL, uint16_t(c.from));
        // Drops the messages of the set-up, so that codes() holds only what the key brought about.
        take();
        send(lb, WM_KEYDOWN, c.key);
        EXPECT_EQ(sel(), c.to);
        EXPECT_EQ(codes(),
                  c.to != c.from ? std::vector<uint16_t>{LBN_SELCHANGE} : std::vector<uint16_t>{});
        w16_DestroyWindow(lb);
    }
    // A list box one row high pages by one item.
    make(LBS_NOTIFY, 100, 16);
    fill(5);
    send(lb, LB_SETCURSEL, 2);
    // The usual step of rows less one would be zero here and the key would do nothing, so the step
    // is at least one item.
    send(lb, WM_KEYDOWN, VK_NEXT);
    EXPECT_EQ(sel(), 3);
    send(lb, WM_KEYDOWN, VK_PRIOR);
    EXPECT_EQ(sel(), 2);
    // Keys with no items do nothing.
    send(lb, LB_RESETCONTENT);
    send(lb, WM_KEYDOWN, VK_DOWN);
    EXPECT_EQ(sel(), -1);
}

TEST_F(ListBoxes, TypeAheadFindsTheNextItemWithThatFirstLetter) {
    make(LBS_NOTIFY);
    for (const char *s : {"Bat", "Ball", "Cow", "", "bee"}) add(s);
    struct Step {
        uint16_t c;
        int selection;
    };
    // The search starts behind the selection and wraps: b finds 0, 1 and 4, then 0 again. C comes
    // round to the item already selected, so nothing changes. 0x100 has a low byte of 0 and must
    // not be cut down to match the empty text at index 3.
    const Step steps[] = {{'b', 0}, {'b', 1},  {'B', 4},  {'b', 0}, {'z', 0}, {'c', 2},
                          {'C', 2}, {0x7F, 2}, {0x1F, 2}, {'a', 2}, {' ', 2}, {0x100, 2}};
    for (const Step &s : steps) {
        send(lb, WM_CHAR, s.c);
        EXPECT_EQ(sel(), s.selection) << s.c;
    }
    // Five notifications for twelve characters: only those that moved the selection, to 0, 1, 4, 0
    // and 2, are reported.
    EXPECT_EQ(codes(), (std::vector<uint16_t>{LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE,
                                              LBN_SELCHANGE, LBN_SELCHANGE}));
}

TEST_F(ListBoxes, NotificationsOfEachWayOfSelecting) {
    constexpr uint16_t SC = LBN_SELCHANGE, DBL = LBN_DBLCLK, SF = LBN_SETFOCUS, KF = LBN_KILLFOCUS;
    struct Case {
        const char *name;
        uint32_t style;
        bool focused;
        std::function<void(ListBoxes &)> act;
        std::vector<uint16_t> codes;
        int selection;
    };
    // LBN_SETFOCUS and LBN_KILLFOCUS are sent even without LBS_NOTIFY, while LBN_SELCHANGE and
    // LBN_DBLCLK need it. A press takes the focus before it selects, which fixes the order of the
    // codes. LB_SETCURSEL notifies of nothing. The point y = 20 lies in row 1.
    const std::vector<Case> cases = {
        {"set cursel", LBS_NOTIFY, false, [](ListBoxes &t) { send(t.lb, LB_SETCURSEL, 1); }, {}, 1},
        {"key", LBS_NOTIFY, true, [](ListBoxes &t) { send(t.lb, WM_KEYDOWN, VK_DOWN); }, {SC}, 0},
        {"key without LBS_NOTIFY",
         0,
         true,
         [](ListBoxes &t) { send(t.lb, WM_KEYDOWN, VK_DOWN); },
         {},
         0},
        {"click",
         LBS_NOTIFY,
         false,
         [](ListBoxes &t) { t.click(WM_LBUTTONDOWN, 5, 20), t.click(WM_LBUTTONUP, 5, 20); },
         {SF, SC},
         1},
        {"double click",
         LBS_NOTIFY,
         true,
         [](ListBoxes &t) { t.click(WM_LBUTTONDBLCLK, 5, 20); },
         {SC, DBL},
         1},
        {"double click without LBS_NOTIFY",
         0,
         false,
         [](ListBoxes &t) { t.click(WM_LBUTTONDBLCLK, 5, 20); },
         {SF},
         1},
        {"double click below the items",
         LBS_NOTIFY,
         true,
         [](ListBoxes &t) { t.click(WM_LBUTTONDBLCLK, 5, kHeight); },
         {},
         -1},
        {"focus lost", 0, true, [](ListBoxes &t) { w16_SetFocus(t.parent); }, {KF}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        make(c.style);
        fill(10);
        // The focus is set before take(), so its notification is not counted with those of the
        // action.
        if (c.focused) w16_SetFocus(lb);
        take();
        c.act(*this);
        EXPECT_EQ(codes(), c.codes);
        EXPECT_EQ(sel(), c.selection);
        w16_DestroyWindow(lb);
    }
}

TEST_F(ListBoxes, TheMouseSelectsWhatItPassesWhileHeld) {
    make(LBS_NOTIFY | WS_VSCROLL);
    fill(10);
    send(lb, LB_SETTOPINDEX, 2);
    // y = 20 is row 1, and with item 2 on top that is item 3. The press also takes the capture and
    // the focus.
    click(WM_LBUTTONDOWN, 5, 20);
    EXPECT_EQ(sel(), 3);
    EXPECT_EQ(w16_wnd_capture(), lb);
    EXPECT_EQ(w16_wnd_focus(), lb);
    take();
    // Beyond the last row the point counts as in it; outside across too.
    click(WM_MOUSEMOVE, 5, 40);
    EXPECT_EQ(sel(), 4);
    click(WM_MOUSEMOVE, -50, 200);
    EXPECT_EQ(sel(), 4);
    // A point above the list counts as in the first visible row, so item 2 is taken and the list
    // does not scroll.
    click(WM_MOUSEMOVE, 5, -10);
    EXPECT_EQ(sel(), 2);
    EXPECT_EQ(top(), 2);
    click(WM_LBUTTONUP, 5, -10);
    EXPECT_EQ(w16_wnd_capture(), 0);
    click(WM_MOUSEMOVE, 5, 40);  // no longer held
    EXPECT_EQ(sel(), 2);
    // The two changes are 3 to 4 and 4 to 2. The move to (-50, 200) stayed on item 4 and the one
    // after the release was ignored, so neither is reported.
    EXPECT_EQ(codes(), (std::vector<uint16_t>{LBN_SELCHANGE, LBN_SELCHANGE}));
    // A press below the items selects nothing but still holds the mouse.
    send(lb, LB_RESETCONTENT);
    fill(2);
    // Row 2 holds no item here. A press there must hit an item to select it, but a move at the
    // same point is limited to the last item, as the following lines show.
    click(WM_LBUTTONDOWN, 5, 40);
    EXPECT_EQ(sel(), -1);
    EXPECT_EQ(w16_wnd_capture(), lb);
    // Dragging past the items takes the last one.
    click(WM_MOUSEMOVE, 5, 40);
    EXPECT_EQ(sel(), 1);
    click(WM_LBUTTONUP, 5, 40);
    // Several columns: the column under the point, the last one when beyond.
    make(LBS_MULTICOLUMN);
    fill(20);
    // 65 / 30 gives column 2, row 0: item 6. At x = 500 the column is limited to the last one
    // drawn, the partly shown column 3, and y = 20 is row 1: 3 x 3 + 1 = 10.
    click(WM_LBUTTONDOWN, 65, 5);
    EXPECT_EQ(sel(), 6);
    click(WM_MOUSEMOVE, 500, 20);
    EXPECT_EQ(sel(), 10);
    click(WM_LBUTTONUP, 500, 20);
    EXPECT_EQ(top(), 3);  // item 10 was brought into view
    send(lb, LB_SETTOPINDEX, 0);
    click(WM_LBUTTONDOWN, 95, 5);  // the partly shown fourth column
    EXPECT_EQ(sel(), 9);
    EXPECT_EQ(top(), 3);
}

TEST_F(ListBoxes, AListBoxDestroyedByItsParentStopsQuietly) {
    make(LBS_NOTIFY);
    fill(5);
    // The parent destroys the list box while its press is still being handled: the focus
    // notification is sent from inside that handling. Whatever follows must notice that the window
    // is gone, so no capture may remain on it.
    answer = [&](const Seen &s, uint32_t *) {
        if (s.message == WM_COMMAND && (s.lparam >> 16) == LBN_SETFOCUS) w16_DestroyWindow(lb);
        return false;
    };
    click(WM_LBUTTONDOWN, 5, 5);
    EXPECT_FALSE(w16_wnd_is_window(lb));
    EXPECT_EQ(w16_wnd_capture(), 0);
    int32_t count = 0, selection = 0, top_item = 0;
    EXPECT_EQ(w16_lb_info(lb, &count, &selection, &top_item), 0);
    // Destroyed while painting.
    answer = nullptr;
    make();
    fill(5);
    // The parent is asked for colours before any item is drawn, so a list box destroyed in that
    // call must draw no text at all.
    answer = [&](const Seen &s, uint32_t *) {
        if (s.message == WM_CTLCOLOR) w16_DestroyWindow(lb);
        return false;
    };
    texts.clear();
    // No update call is needed: the new selection is drawn while this message is handled, which is
    // when the parent destroys the window.
    send(lb, LB_SETCURSEL, 1);
    EXPECT_TRUE(texts.empty());
    EXPECT_FALSE(w16_wnd_is_window(lb));
}

// ---- Painting ----------------------------------------------------------------------------------

TEST_F(ListBoxes, ItemsAreDrawnThroughDrawTextWithTheSelectionAndFocusMarked) {
    make(WS_VSCROLL);
    for (const char *s : {"aa", "bb", "&c", "dd", "ee"}) add(s);
    send(lb, LB_SETTOPINDEX, 1);
    send(lb, LB_SETCURSEL, 2);
    texts.clear();
    // The whole window is made to repaint, so each visible item gives one text. With top 1 and
    // three rows these are items 1 to 3, each starting 2 pixels in from the left.
    w16_InvalidateRect(lb, 0, 1);
    w16_UpdateWindow(lb);
    std::vector<std::string> got;
    for (const SeenText &t : texts) {
        got.push_back(t.text + " " + std::to_string(t.rect.left) + "," +
                      std::to_string(t.rect.top) + "," + std::to_string(t.rect.right) + "," +
                      std::to_string(t.rect.bottom));
        EXPECT_EQ(t.format, 0x820);
        EXPECT_EQ(t.window, lb);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"bb 2,0,84,16", "&c 2,16,84,32", "dd 2,32,84,48"}));
    // Colours hold red in the low byte, so 0x800000 is a dark blue.
    const uint8_t black = slot(0), white = slot(0xFFFFFF), blue = slot(0x800000);
    // "&c" is drawn as it stands: "&" 5 pixels, then "c".
    EXPECT_EQ(at(10 + 2, 10 + 16), white);
    // The "&" takes 5 pixels, so the "c" begins at 2 + 5 = 7.
    EXPECT_EQ(at(10 + 7, 10 + 16), white);
    EXPECT_EQ(at(10 + 2, 10 + 16 + 14), blue);
    EXPECT_EQ(at(10 + 0, 10 + 16), blue);
    EXPECT_EQ(at(10 + 83, 10 + 31), blue);
    EXPECT_EQ(at(10 + 2, 10), black);
    EXPECT_EQ(at(10 + 20, 10), white);
    // The focus: every second pixel round the selected item, in white.
    w16_SetFocus(lb);
    // The dots are counted from the item's corner along each edge: those at even distances are
    // drawn. On the top edge x = 20 is marked and 21 is not; down the sides, offsets 2 and 14 are
    // marked and 3 is not.
    EXPECT_EQ(at(10 + 20, 10 + 16), white);
    EXPECT_EQ(at(10 + 21, 10 + 16), blue);
    EXPECT_EQ(at(10 + 0, 10 + 18), white);
    EXPECT_EQ(at(10 + 0, 10 + 19), blue);
    EXPECT_EQ(at(10 + 83, 10 + 30), white);
    // With no selection the top item gets the mark, in black.
    send(lb, LB_SETCURSEL, uint16_t(-1));
    EXPECT_EQ(at(10 + 20, 10), black);
    EXPECT_EQ(at(10 + 21, 10), white);
    // The row that was selected is back on the white background, its blue and its dots gone.
    EXPECT_EQ(at(10 + 20, 10 + 16), white);
    // Disabled: grey text.
    w16_SetFocus(parent);
    w16_EnableWindow(lb, 0);
    EXPECT_EQ(at(10 + 2, 10), slot(0x808080));
}

TEST_F(ListBoxes, SeveralColumnsDrawOnePartlyShownColumnMore) {
    // 100 pixels wide, 3 rows. 30-pixel columns: 3 whole columns and a
    // fourth from x = 90, so items 0 to 11 are drawn. 50-pixel columns: the
    // third column would start at x = 100, so the drawing ends at item 6.
    struct Case {
        int16_t column_width;
        int top;
        std::vector<std::string> drawn;
    };
    const std::vector<Case> cases = {
        {30,
         0,
         {"i0 2,0", "i1 2,16", "i2 2,32", "i3 32,0", "i4 32,16", "i5 32,32", "i6 62,0", "i7 62,16",
          "i8 62,32", "i9 92,0", "i10 92,16", "i11 92,32"}},
        {50, 0, {"i0 2,0", "i1 2,16", "i2 2,32", "i3 52,0", "i4 52,16", "i5 52,32"}},
        {50, 12, {"i12 2,0", "i13 2,16", "i14 2,32", "i15 52,0", "i16 52,16", "i17 52,32"}},
        {30,
         12,
         {"i12 2,0", "i13 2,16", "i14 2,32", "i15 32,0", "i16 32,16", "i17 32,32", "i18 62,0",
          "i19 62,16"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.column_width) + " from " + std::to_string(c.top));
        make(LBS_MULTICOLUMN);
        send(lb, LB_SETCOLUMNWIDTH, uint16_t(c.column_width));
        for (int i = 0; i < 20; ++i) add("i" + std::to_string(i));
        send(lb, LB_SETTOPINDEX, uint16_t(c.top));
        // Guards the case itself: had the top been limited to another index, the drawn texts would
        // say nothing about this one. 12 is possible with both widths, the limits being 12 and 15.
        // The list scrolls here although it has no bar.
        ASSERT_EQ(top(), c.top);
        texts.clear();
        w16_InvalidateRect(lb, 0, 1);
        w16_UpdateWindow(lb);
        std::vector<std::string> got;
        for (const SeenText &t : texts) {
            got.push_back(t.text + " " + std::to_string(t.rect.left) + "," +
                          std::to_string(t.rect.top));
        }
        EXPECT_EQ(got, c.drawn);
        w16_DestroyWindow(lb);
    }
}

TEST_F(ListBoxes, AColumnWidthOfZeroOrLessIsFifteenTimesTheWidthOfX) {
    make(LBS_MULTICOLUMN, 200);
    fill(10);
    // The width is sent as 16 bits and has to be read as signed, otherwise -7 would be a column of
    // 65,529 pixels.
    for (int16_t width : {0, -7, 45, 1}) {
        EXPECT_EQ(send(lb, LB_SETCOLUMNWIDTH, uint16_t(width)), 0);
        const int want = width > 0 ? width : 30;
        // Item 3 is the first of the second column, so its left edge is the column width. At the
        // widest, four columns of 45 take 180 of the 200 pixels, so the list has no cause to
        // scroll.
        EXPECT_EQ(item_rect(3), (W16Rect{int16_t(want), 0, int16_t(2 * want), 16})) << width;
    }
}

TEST_F(ListBoxes, ResizingLaysTheListOutAgain) {
    // 10 items in 3 rows need the bar; 10 rows show them all and it goes.
    make(WS_VSCROLL);
    fill(10);
    send(lb, LB_SETCURSEL, 9);
    ASSERT_EQ(top(), 7);
    ASSERT_EQ(bar(SB_VERT), (std::vector<int>{0, 7, 7}));
    w16_MoveWindow(lb, 10, 10, 100, 16 * 10, 1);
    EXPECT_EQ(bar(SB_VERT), (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(top(), 0);
    // 5 rows: the bar comes back with the range 0 to 5.
    w16_MoveWindow(lb, 10, 10, 100, 16 * 5, 1);
    // Laying out again does not bring the selection into view: item 9 is still selected, but the
    // top stays at 0, where the taller window had put it.
    EXPECT_EQ(bar(SB_VERT), (std::vector<int>{0, 5, 0}));
    send(lb, WM_VSCROLL, SB_BOTTOM);
    EXPECT_EQ(top(), 5);
}

TEST_F(ListBoxes, ANewFontChangesTheItemHeightAndTheLayout) {
    // A 24-pixel face: the 48-pixel list box shows 2 rows instead of 3.
    ASSERT_EQ(add_font("TALL.FON", fon_file("TALL", {block_face("Tall", 24, 20)})), 1);
    W16LogFont lf;
    lf.height = 24;
    std::string("Tall").copy(lf.face_name, 4);
    const uint32_t at = scratch(0x3000);
    mem_write_bytes(at, &lf, sizeof lf);
    const uint16_t font = w16_CreateFontIndirect(at);
    ASSERT_NE(font, 0);
    make(WS_VSCROLL);
    fill(10);
    send(lb, LB_SETCURSEL, 9);
    ASSERT_EQ(bar(SB_VERT), (std::vector<int>{0, 7, 7}));
    texts.clear();
    EXPECT_EQ(send(lb, WM_SETFONT, font, 0), 0);
    EXPECT_TRUE(texts.empty());  // laid out, not drawn
    // Two rows raise the range to 10 - 2 = 8. The top stays at 7, so the selected item 9 is now
    // below the view.
    EXPECT_EQ(bar(SB_VERT), (std::vector<int>{0, 8, 7}));
    EXPECT_EQ(item_rect(8), (W16Rect{0, 24, 84, 48}));
    // Paging follows the new layout: two rows less one is a step of one, from 9 to 8.
    send(lb, WM_KEYDOWN, VK_PRIOR);
    EXPECT_EQ(sel(), 8);
    send(lb, WM_VSCROLL, SB_BOTTOM);
    EXPECT_EQ(top(), 8);
    texts.clear();
    // With lparam 1 the list is also redrawn at once, giving one text for each of the two rows.
    send(lb, WM_SETFONT, font, 1);
    EXPECT_EQ(texts.size(), 2u);
}

TEST_F(ListBoxes, EachMessageAnswersItsResult) {
    make(LBS_NOTIFY | WS_VSCROLL);
    struct Case {
        uint16_t message;
        uint16_t wparam;
        int32_t lparam;
        int32_t result;
    };
    // The rows depend on each other, each working on the state the one before left. "two" inserted
    // at 0 moves "one" to 1, VK_UP goes from 1 to 0, and 'o' finds "one" again. Setting the top to
    // 1 succeeds but the top stays 0, as both items fit. Both texts are written when the table is
    // built, before any message is sent, so the second has a place of its own.
    const Case cases[] = {
        {LB_GETCURSEL, 0, 0, -1},
        {LB_GETCOUNT, 0, 0, 0},
        {LB_SETCURSEL, 0, 0, LB_ERR},
        {LB_SETTOPINDEX, 0, 0, LB_ERR},
        {LB_ADDSTRING, 0, int32_t(far_text("one")), 0},
        {LB_INSERTSTRING, 0, int32_t(far_text("two", 0x4800)), 0},
        {LB_GETTEXTLEN, 1, 0, 3},
        {LB_SETCURSEL, 1, 0, 1},
        {LB_GETCURSEL, 0, 0, 1},
        {LB_SETTOPINDEX, 1, 0, 0},
        {LB_GETTOPINDEX, 0, 0, 0},
        {LB_SETCOLUMNWIDTH, 20, 0, 0},
        {WM_KEYDOWN, VK_UP, 0, 0},
        {LB_GETCURSEL, 0, 0, 0},
        {WM_CHAR, 'o', 0, 0},
        {LB_GETCURSEL, 0, 0, 1},
        {WM_VSCROLL, SB_LINEDOWN, 0, 0},
        {WM_ERASEBKGND, 0, 0, 1},
        {WM_SETFOCUS, 0, 0, 0},
        {WM_KILLFOCUS, 0, 0, 0},
        {WM_ENABLE, 1, 0, 0},
        {WM_LBUTTONDOWN, 1, int32_t(make_lparam(5, 5)), 0},
        {WM_MOUSEMOVE, 1, int32_t(make_lparam(5, 20)), 0},
        {WM_LBUTTONUP, 0, int32_t(make_lparam(5, 20)), 0},
        {LB_DELETESTRING, 0, 0, 1},
        {LB_RESETCONTENT, 0, 0, 0},
        {LB_GETCOUNT, 0, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(send(lb, c.message, c.wparam, c.lparam), c.result) << c.message;
    }
}

TEST_F(ListBoxes, NotificationsNameTheListBoxAndItsId) {
    make(LBS_NOTIFY);
    fill(3);
    take();
    w16_SetFocus(lb);
    // Nothing is selected yet, so the key selects item 0. The double click at y = 20 then selects
    // item 1 and gives both a change and a double click.
    send(lb, WM_KEYDOWN, VK_DOWN);
    click(WM_LBUTTONDBLCLK, 5, 20);
    w16_SetFocus(parent);
    const uint32_t lb32 = lb;
    EXPECT_TRUE(
        same_sequence(only(take(), {WM_COMMAND}),
                      {{parent, WM_COMMAND, kId, int64_t(make_lparam(lb32, LBN_SETFOCUS))},
                       {parent, WM_COMMAND, kId, int64_t(make_lparam(lb32, LBN_SELCHANGE))},
                       {parent, WM_COMMAND, kId, int64_t(make_lparam(lb32, LBN_SELCHANGE))},
                       {parent, WM_COMMAND, kId, int64_t(make_lparam(lb32, LBN_DBLCLK))},
                       {parent, WM_COMMAND, kId, int64_t(make_lparam(lb32, LBN_KILLFOCUS))}}));
}

TEST_F(ListBoxes, TheParentsBrushFillsTheBackground) {
    const uint16_t grey = w16_GetStockObject(kLtGrayBrush);
    // The high word of lparam tells which kind of control is asking. The parent's answer is a
    // brush handle, and returning true marks the message as answered.
    answer = [&](const Seen &s, uint32_t *result) {
        if (s.message != WM_CTLCOLOR || (s.lparam >> 16) != CTLCOLOR_LISTBOX) return false;
        *result = grey;
        return true;
    };
    make();
    add("a");
    // The pixel lies in the first item's row but well to the right of its short text, so it shows
    // the background alone.
    EXPECT_EQ(at(10 + 50, 10 + 5), slot(0xC0C0C0));
    // The parent answers again, this time with no brush; the list box then falls back to white.
    answer = [&](const Seen &s, uint32_t *result) {
        if (s.message != WM_CTLCOLOR) return false;
        *result = 0;
        return true;
    };
    // Nothing is selected, so there is no selection to clear; the message matters here for the
    // repaint, which asks the parent for its brush again.
    send(lb, LB_SETCURSEL, uint16_t(-1));
    EXPECT_EQ(at(10 + 50, 10 + 5), slot(0xFFFFFF));
}

}  // namespace listbox_test_cpp
