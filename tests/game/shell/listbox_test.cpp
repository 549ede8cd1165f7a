// The list dialog: the single-column list gives 101 and the selection on
// OK, the current selection on Cancel; the three-column list shows each
// chosen entry through its callback and stays until Escape, with the
// chosen text cut to 31 characters; the subclass's paint from the snapshot;
// and the string-list routines.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/kernel/kernel_global.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_ctl.h"
#include "platform/w16/user/user_dlg.h"
#include "platform/w16/user/user_msg.h"
#include "platform/w16/user/user_wnd.h"

#include "core/gen/seg/shell/seg020_1098.h"
#include "core/xlat.h"
#include "tests/game/box_kit.h"

namespace listbox_test_cpp {

using namespace gv;

constexpr uint16_t kInstance = 0x1422;
constexpr uint16_t kList = 103;

class ListBoxTest : public BoxKit {
  protected:
    void SetUp() override {
        BoxKit::SetUp();
        g_hInstance = kInstance;
        for (int i = 0; i < 30; ++i) g_zanFonts[i] = w16_GetStockObject(kSystemFont);
        // The list dialog is one of the game's class, opened and closed for
        // real on the master palette.
        make_master_palette();
        register_dialog_class();
        watch(FR_GR_DialogOpen, {2, 2, 4},
              [this](const uint32_t *args, int) { port_out = args[2]; });
        // The list is framed once it is placed: the input of the test is
        // entered then, in order; keys go to the focus (the list).
        watch(FR_QdFrameRect, {4}, [this](const uint32_t *, int) {
            dialog = WindowPort{mem_rd32(port_out)}.window();
            for (const Post &p : posts)
                w16_queue_post_key(p.to_list ? 0 : dialog, p.message, p.wparam, p.lparam, 0);
        });
        watch(FR_GR_DialogClose, {4}, [this](const uint32_t *args, int) {
            closed = WindowPort{args[0]}.window();
            list_left = w16_GetDlgItem(closed, kList);
        });
    }
    // The items as far pointers to texts, in the scratch segment.
    uint32_t put_items(const std::vector<std::string> &items) {
        const uint32_t table = scratch(0x4000);
        uint16_t at = 0x4100;
        for (size_t i = 0; i < items.size(); ++i) {
            mem_wr32(table + 4 * static_cast<uint32_t>(i), put_text(items[i], at));
            at = static_cast<uint16_t>(at + items[i].size() + 1);
        }
        return table;
    }
    int16_t run(int16_t templ, const std::vector<std::string> &items, int16_t initial,
                uint32_t callback) {
        selection = scratch(0x3F00);
        mem_wr16(selection, static_cast<uint16_t>(initial));
        return call_c(kSite, RunListBoxDialog, templ, int16_t{0},
                      static_cast<int16_t>(items.size()), put_items(items), int16_t{0}, selection,
                      callback);
    }
    // Messages posted when the dialog opens: to the dialog, or keys to the
    // focus (the list).
    struct Post {
        bool to_list;
        uint16_t message;
        uint16_t wparam;
        uint32_t lparam;
    };
    std::vector<Post> posts;
    uint32_t port_out = 0;
    uint16_t dialog = 0, closed = 0, list_left = 0;
    uint32_t selection = 0;
};

TEST_F(ListBoxTest, TheFindCityListGivesOkAndTheSelectionOrCancelAndTheCurrentOne) {
    const std::vector<std::string> cities = facts().strs("listbox.cities");
    // One down from the first, then OK.
    posts = {{true, WM_KEYDOWN, VK_DOWN, 0}, {false, WM_COMMAND, 101, 0}};
    EXPECT_EQ(run(131, cities, 0, 0u), 101);
    EXPECT_EQ(mem_rd16(selection), 1);
    EXPECT_NE(closed, 0);
    EXPECT_EQ(list_left, 0) << "the list is destroyed before the dialog closes";
    // A double click on the list's item ends it the same way.
    posts = {{false, WM_COMMAND, kList, static_cast<uint32_t>(LBN_DBLCLK) << 16}};
    EXPECT_EQ(run(131, cities, 2, 0u), 101);
    EXPECT_EQ(mem_rd16(selection), 2);
    // Cancel: the selection that was current, and not 101.
    posts = {{true, WM_KEYDOWN, VK_DOWN, 0}, {false, WM_COMMAND, 102, 0}};
    EXPECT_NE(run(131, cities, 0, 0u), 101);
    EXPECT_EQ(mem_rd16(selection), 1);
    // Return and Escape typed to the dialog.
    posts = {{false, WM_CHAR, 13, 0}};
    EXPECT_EQ(run(131, cities, 1, 0u), 101);
    posts = {{false, WM_CHAR, 27, 0}};
    EXPECT_NE(run(131, cities, 1, 0u), 101);
    EXPECT_EQ(g_listDialogSnapshotValid, 0);
}

// An item of 64 characters or more (a damaged name list) is cut to the 63
// that the item buffer holds; the whole text would run over the frame.
TEST_F(ListBoxTest, AnItemLongerThanItsBufferIsCutTo63Characters) {
    const std::string long_item(200, 'x');
    int32_t shown_length = -1;
    // The list holds its items once the dialog's own procedure runs.
    watch(FR_ListDialogSubclassProc, {2, 2, 2, 4}, [&](const uint32_t *, int) {
        const uint16_t list = w16_GetDlgItem(dialog, kList);
        if (list != 0) shown_length = static_cast<int32_t>(w16_send(list, LB_GETTEXTLEN, 1, 0));
    });
    posts = {{false, WM_CHAR, 13, 0}};
    EXPECT_EQ(run(131, {"short", long_item}, 0, 0u), 101);
    EXPECT_EQ(shown_length, 63);
}

TEST_F(ListBoxTest, TheLoreListShowsEachChoiceThroughItsCallbackAndStaysUntilEscape) {
    std::vector<std::string> lore = facts().strs("listbox.lore");
    // An entry longer than the callback's text: it arrives cut to 31.
    const std::string long_entry = "Zz " + std::string(40, 'w');
    lore.push_back(long_entry);
    struct Shown {
        uint32_t port;
        int16_t index;
        std::string text;
        bool list_visible;
        int32_t list_width;
    };
    std::vector<Shown> shown;
    // The callback runs for real; with no section list of the encyclopedia
    // loaded it finds no entry and opens no page.
    g_pediaEntryCount = 0;
    watch(FR_OnZanloreListSelect, {4, 2, 4}, [&](const uint32_t *a, int) {
        const uint16_t list = w16_GetDlgItem(dialog, kList);
        const W16Rect r = window_rect(list);
        shown.push_back({a[0], static_cast<int16_t>(a[1]), read_text(a[2]),
                         (w16_wnd_get_long(list, -16) & WS_VISIBLE) != 0, r.right - r.left});
        if (shown.size() == 1) w16_SendMessage(list, LB_SETCURSEL, 4, 0);
    });
    // Return on the first entry; while it is shown the last (the long one,
    // sorted last) is clicked, then double-clicked; then Escape.
    posts = {{false, WM_CHAR, 13, 0},
             {false, WM_COMMAND, kList, static_cast<uint32_t>(LBN_DBLCLK) << 16},
             {false, WM_CHAR, 27, 0}};
    g_listDialogMultiColumn = 1;
    EXPECT_NE(run(130, lore, 0, FR_OnZanloreListSelect.address), 101);
    ASSERT_EQ(shown.size(), 2u);
    std::vector<std::string> sorted = lore;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(shown[0].index, 0);
    EXPECT_EQ(shown[0].text, sorted[0]);
    EXPECT_EQ(shown[1].index, static_cast<int16_t>(lore.size() - 1));
    EXPECT_EQ(shown[1].text, long_entry.substr(0, 31));
    for (const Shown &s : shown) {
        EXPECT_FALSE(s.list_visible) << "the list is hidden while the entry is shown";
        // The 480-pixel list area less its frame, in three columns of 159.
        EXPECT_EQ(s.list_width, 477);
    }
    EXPECT_EQ(mem_rd16(selection), lore.size() - 1);
    EXPECT_EQ(g_listDialogMultiColumn, 0);
}

TEST_F(ListBoxTest, EmptyItemsAreSkippedAndAnEmptyListStillTakesTheSelection) {
    // The list's texts as the dialog ends (the snapshot closes before the
    // list is destroyed).
    std::vector<std::string> shown;
    watch(FR_GR_PortClose, {4}, [&](const uint32_t *, int) {
        const uint16_t list = w16_GetDlgItem(dialog, kList);
        const uint32_t text = scratch(0x3E00);
        const int32_t n = w16_SendMessage(list, LB_GETCOUNT, 0, 0);
        for (int32_t i = 0; i < n; ++i) {
            w16_SendMessage(list, LB_GETTEXT, static_cast<uint16_t>(i), text);
            shown.push_back(read_text(text));
        }
    });
    struct Case {
        std::vector<std::string> items;
        int16_t initial;
        std::vector<std::string> shown;
        uint16_t selection;  // after OK
    };
    const Case cases[] = {
        {{"Ur", "", "Kish", ""}, 1, {"Kish", "Ur"}, 1},  // the template's list sorts
        {{"", "Lagash"}, 0, {"Lagash"}, 0},
        {{}, 3, {}, 0xFFFF},  // no item to select: the list says so
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.items.size());
        shown.clear();
        posts = {{false, WM_COMMAND, 101, 0}};
        EXPECT_EQ(run(131, c.items, c.initial, 0u), 101);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(mem_rd16(selection), c.selection);
    }
}

TEST_F(ListBoxTest, ADialogThatCannotOpenGivesOne) {
    // A template the game's files do not have.
    g_listDialogMultiColumn = 1;
    EXPECT_EQ(run(999, {"A"}, 0, 0u), 1);
    EXPECT_EQ(call_names(), (std::vector<std::string>{"GR_DialogOpen"}));
    EXPECT_EQ(g_listDialogMultiColumn, 1) << "nothing else happens";
}

TEST_F(ListBoxTest, TheSubclassKeepsTheMouseAndEndsOnTheButtonsAndKeys) {
    const uint16_t w = add_window({10, 10, 200, 200});
    struct Case {
        uint16_t message;
        uint16_t wparam;
        uint32_t lparam;
        uint32_t answer;
        int16_t result;
    };
    const Case cases[] = {
        {WM_COMMAND, 101, 0, 1, 1},
        {WM_COMMAND, 102, 0, 1, -1},
        {WM_COMMAND, kList, static_cast<uint32_t>(LBN_DBLCLK) << 16, 1, 1},
        {WM_CHAR, 13, 0, 0, 1},
        {WM_CHAR, 27, 0, 0, -1},
    };
    for (const Case &c : cases) {
        g_dialogResult = 0;
        EXPECT_EQ(call_pascal(kSite, ListDialogSubclassProc, w, c.message, c.wparam, c.lparam),
                  c.answer);
        EXPECT_EQ(g_dialogResult, c.result);
    }
    // Another notification of the list ends nothing.
    g_dialogResult = 0;
    call_pascal(kSite, ListDialogSubclassProc, w, uint16_t{WM_COMMAND}, kList, uint32_t{1} << 16);
    EXPECT_EQ(g_dialogResult, 0);
    call_pascal(kSite, ListDialogSubclassProc, w, uint16_t{WM_LBUTTONDOWN}, uint16_t{1},
                uint32_t{0x00300020});
    EXPECT_EQ(g_mouseX, 0x20);
    EXPECT_EQ(g_mouseY, 0x30);
    EXPECT_EQ(g_mouseHwnd, w);
    EXPECT_EQ(g_mouseButtonDown, 1);
    EXPECT_EQ(g_mouseAnyButtonDown, 1);
    call_pascal(kSite, ListDialogSubclassProc, w, uint16_t{WM_LBUTTONUP}, uint16_t{0},
                uint32_t{0x00310021});
    EXPECT_EQ(g_mouseButtonDown, 0);
    EXPECT_EQ(g_mouseX, 0x21);
}

// The string-list routines on the generated resource files.
class StringRangeTest : public GameTest {
  protected:
};

TEST_F(StringRangeTest, ARangeIsPackedWithItsPointersUntilAnEmptyString) {
    run_startup();
    open_game_files();
    const std::vector<int64_t> &lists = facts().nums("resources.lists");
    ASSERT_FALSE(lists.empty());
    const int16_t id = static_cast<int16_t>(lists.front());
    const std::vector<std::string> &strings = facts().strs("resources.list." + std::to_string(id));
    // Cursors and buffers in a block of the global heap.
    const uint32_t pool = w16_GlobalLock(w16_GlobalAlloc(0x40, 0x8000));
    const uint32_t items = w16_GlobalLock(w16_GlobalAlloc(0x40, 0x1000));
    const uint32_t cursors = w16_GlobalLock(w16_GlobalAlloc(0x40, 0x10));  // text, pointer, count
    ASSERT_TRUE(pool != 0 && items != 0 && cursors != 0);
    struct Case {
        int16_t first, last;
    };
    for (const Case c :
         {Case{1, static_cast<int16_t>(strings.size() + 2)}, Case{2, 2}, Case{3, 1}}) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
        mem_wr32(cursors, pool);
        mem_wr32(cursors + 4, items);
        mem_wr16(cursors + 8, 7);
        call_c(kSite, LoadIndStringRange, id, c.first, c.last, cursors, cursors + 4, cursors + 8);
        std::vector<std::string> want;
        for (int i = c.first; i <= c.last; ++i) {
            const std::string w = i <= static_cast<int>(strings.size()) ? strings[i - 1] : "";
            if (w.empty()) break;
            want.push_back(w);
        }
        ASSERT_EQ(mem_rd16(cursors + 8), 7 + want.size());
        uint32_t at = pool;
        for (size_t n = 0; n < want.size(); ++n) {
            EXPECT_EQ(mem_rd32(items + 4 * static_cast<uint32_t>(n)), at);
            std::string got;
            for (uint8_t ch; (ch = mem_rd8(at + got.size())) != 0;) got += static_cast<char>(ch);
            EXPECT_EQ(got, want[n]);
            at += static_cast<uint32_t>(got.size() + 1);
        }
        EXPECT_EQ(mem_rd32(cursors), at);
        EXPECT_EQ(mem_rd32(cursors + 4), items + 4 * static_cast<uint32_t>(want.size()));
    }
    // One string drawn in a rectangle of an off-screen port: the text
    // DrawTextInRect gets.
    const uint32_t page = w16_GlobalLock(w16_GlobalAlloc(0x40, GrPort::kSize));
    const uint32_t rect = fp_add(cursors, 0);
    for (int i = 0; i < 4; ++i) mem_wr16(fp_add(rect, 2 * i), i < 2 ? 0 : 64);
    ASSERT_EQ(call_c(kSite, GR_PortOpen, page, rect, uint16_t{0}, 0u), 0);
    call_c(kSite, SetGrPort, page);
    std::string drawn;
    watch(FR_DrawTextInRect, {4, 4, 2, 2}, [&](const uint32_t *a, int) {
        for (uint8_t ch; (ch = mem_rd8(a[0] + drawn.size())) != 0;) drawn += static_cast<char>(ch);
        EXPECT_EQ(a[1], rect);
        EXPECT_EQ(a[2], 1u);
        EXPECT_EQ(a[3], 9u);
    });
    call_c(kSite, DrawIndStringInRect, id, int16_t{1}, rect, int16_t{1}, int16_t{9});
    EXPECT_EQ(drawn, strings[0]);
    call_c(kSite, GR_PortClose, page);
}

}  // namespace listbox_test_cpp
