// The menu loop driven by scripted input: the system keys that enter it,
// keyboard walking with wrap-around, mnemonics, the mouse, Escape and a
// click outside, the commands that result, as message-sequence tables; the
// popups' places at the screen's edges, their pixels, the screen put back
// after them, and what the observation and the host are told.
#include <algorithm>
#include <cstring>

#include "platform/host/host_input.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_menu.h"
#include "platform/w16/user/user_menutrack.h"
#include "tests/w16/menu_kit.h"

namespace menu_track_test_cpp {

// Scripts keys and mouse records against a window with a menu bar, lets the pump run the menu loop
// over them, and compares the messages the window received with tables of expected ones. The
// fixture creates the window, reads its menu handles and empties the records of messages and
// events, so a test starts with its own traffic only. Input is queued before the pump runs,
// because the loop is modal and reads its keys itself. What exists only during tracking, such as
// the popups' pixels and the loop's record, is captured in the answer hook at a chosen message.
// Taking the messages empties their record, so a second table in a test covers only what came
// after the first.
constexpr uint32_t kTop = WS_OVERLAPPEDWINDOW;
// The flag that the expected WM_MENUSELECT messages carry while an item is selected; sel() adds
// it, so the tables name only the item's other flags.
constexpr uint16_t kSel = MF_HILITE;
// Expected in WM_MENUSELECT when the selection was made by the mouse; the same walk by keyboard
// comes without it.
constexpr uint16_t kMouse = MF_MOUSESELECT;
// A key with no menu meaning of its own, pressed while Alt is held to show that the release of Alt
// then enters no menu.
constexpr uint8_t kVkF5 = 0x74;

// The bar: the system item, then Game (0), View (1), Options (2), Help (3).
std::vector<uint8_t> test_menu() {
    // The odd entries each serve a test. Options holds separators alone, so its popup opens with
    // nothing to select. Size, Deeper and D&eepest nest far enough to ask for a fourth popup.
    // Centre and Cities share the mnemonic C, so pressing it cycles. The last View item has a
    // Latin-1 mnemonic; its first hex escape ends at the t, which is no hex digit.
    return menu_resource({
        popup("&Game", {item("&New Game\tCtrl+N", 101), item("&Load...", 102), separator(),
                        item("&Save", 103, MF_GRAYED), item("Sound &On", 104, MF_CHECKED),
                        separator(), item("E&xit\tAlt+X", 105)}),
        popup("&View",
              {item("&Zoom In", 201),
               popup("&Size", {item("&Small", 211), item("&Large", 212),
                               popup("&Deeper", {popup("D&eepest", {item("&End", 299)})})}),
               item("&Centre", 202), item("&Cities", 203), item("&\xE9t\xE9", 204)}),
        popup("&Options", {separator(), separator()}),
        item("&Help", 900),
    });
}

// Holds the window under test with its menu handles, and works out where bar items and popup rows
// should be from the system font's measures. Expected positions therefore follow the font instead
// of being fixed numbers.
class TrackTest : public MenuKit {
  protected:
    // The window most tests type and click at. Some tests destroy it, by Close or from a handler,
    // and check afterwards that it is gone.
    uint16_t w = 0;
    // The window's menu handle. It is the high word of lParam when WM_MENUSELECT reports an item
    // on the bar.
    uint16_t bar = 0;
    uint16_t game = 0;
    uint16_t view = 0;
    uint16_t options = 0;
    // The popup inside View. In the message tables a popup item is reported by its submenu's
    // handle in wParam, where a plain item gives its command id.
    uint16_t size = 0;

    // The menus must be loaded before the window is created, since its class names resource 128.
    // For a popup item w16_menu_item_id gives the submenu's handle, which is how the handles are
    // collected.
    void SetUp() override {
        MenuKit::SetUp();
        load_menus({{128, test_menu()}});
        register_menu_class("Game", 128);
        register_class("Plain", 0, 0, 6);  // white background
        w = create("Game", kTop | WS_VISIBLE, 20, 20, 380, 280);
        bar = w16_GetMenu(w);
        game = static_cast<uint16_t>(w16_menu_item_id(bar, 0));
        view = static_cast<uint16_t>(w16_menu_item_id(bar, 1));
        options = static_cast<uint16_t>(w16_menu_item_id(bar, 2));
        // Size is item 1 of View, not of the bar, so the View handle has to be read first.
        size = static_cast<uint16_t>(w16_menu_item_id(view, 1));
        // Creating a visible window leaves messages and drawing events behind. Pumping, then
        // taking the messages and clearing the events, keeps them out of the exact comparisons in
        // the tests.
        pump();
        take();
        events.clear();
    }

    // The messages of menu tracking among the recorded ones.
    static std::vector<Seen> menu_messages() {
        // Filters after taking, so messages of other kinds are lost too. A test that wants several
        // views of one run has to keep the result and filter the copy, as the fourth-level test
        // does.
        return only(take(), {WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT, WM_COMMAND,
                             WM_SYSCOMMAND, WM_CLOSE});
    }
    // lParam of WM_MENUSELECT: the item's flags with MF_HILITE, and its menu.
    static int64_t sel(uint16_t flags, uint16_t menu) { return make_lparam(flags | kSel, menu); }
    // The lParam that says tracking has ended: 0xFFFF in the flags word and no menu in the high
    // word. It comes with wParam 0, and ahead of the WM_COMMAND when an item was chosen.
    static constexpr int64_t kClosed = 0xFFFF;

    // Alt with a character, as a player types it.
    static void alt_char(char c) {
        // The virtual key of a letter is its capital: 'g' (0x67) less 32 is 0x47. Other characters
        // serve as their own key, so a space gives 0x20, VK_SPACE. The character itself is passed
        // on in the case given. Alt goes down first and up last, so the letter arrives while Alt
        // is held.
        const uint8_t vk = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
        feed({key_down(VK_MENU), key_down(vk, c), key_up(vk), key_up(VK_MENU)});
    }
    // As alt_char but without Alt, for mnemonics typed once a menu is open. A Latin-1 letter such
    // as 0xC9 is outside a to z and passes through as its own key code.
    static void type(char c) {
        const uint8_t vk = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
        press(vk, c);
    }

    // The rectangle of a bar item in screen coordinates, laid out afresh at the call. Here 0 is
    // Game and 3 is Help, while the loop's own positions count the system item first and so are
    // one higher. Only indexes 0 to 3 are filled for this menu.
    W16Rect bar_item(int i) const {
        W16Rect r;
        W16Rect items[8];
        w16_wnd_menu_bar(w, &r, items, 8);
        return items[i];
    }
    // Popups are expected to start at this rectangle's bottom - 1, so that their top frame row
    // lies on the bar's last row.
    W16Rect menu_bar() const {
        W16Rect r;
        W16Rect items[8];
        w16_wnd_menu_bar(w, &r, items, 8);
        return r;
    }
    // The top of item k of a popup whose items have these heights, from the popup's top.
    static int32_t item_top(int32_t popup_top, const std::vector<int32_t> &heights, int k) {
        // The 1 skips the popup's frame. With rows 18 high, item 2 of Game is at popup_top + 1 +
        // 18 + 18 = popup_top + 37. k must not exceed the number of heights.
        int32_t y = popup_top + 1;
        for (int i = 0; i < k; ++i) y += heights[i];
        return y;
    }
    // The Game popup's width: the widest display text + 34, with room for
    // the widest accelerator text.
    static int32_t game_width() {
        // Measures the texts without their & marks, as they are displayed. With a widest text of
        // 60 and a widest accelerator of 50 the width is 60 + 34 + 50 + 16 = 160; a popup without
        // accelerators would stop at 94.
        int32_t text = 0;
        for (const char *t : {"New Game", "Load...", "Save", "Sound On", "Exit"})
            text = std::max(text, sys_text_width(t));
        const int32_t accel = std::max(sys_text_width("Ctrl+N"), sys_text_width("Alt+X"));
        return text + 34 + (accel > 0 ? accel + 16 : 0);
    }
    // Two frame rows, five text items and two separators of 8. It must agree with game_heights(),
    // whose sum is this value less the 2 of the frame.
    static int32_t game_height() { return 2 + 5 * (sys_font_h() + 2) + 2 * 8; }
    // Row heights in the order of the Game popup in test_menu(): New, Load, separator, Save,
    // Sound, separator, Exit. A change to that popup has to be made here, in game_height() and in
    // game_width() as well.
    static std::vector<int32_t> game_heights() {
        const int32_t h = sys_font_h() + 2;
        return {h, h, 8, h, h, 8, h};
    }
    // The rectangles of the popups that opened, in order.
    static std::vector<W16Rect> opened() {
        // Reads the recorded events, so it counts from the last events.clear(). A test that
        // creates another window clears them first, to have only the popups it opens itself.
        std::vector<W16Rect> out;
        for (const ObsEvent &e : events_of(OBS_POPUP_OPEN)) out.push_back(e.p.menu.rect);
        return out;
    }
};

// Entering by Alt selects Game but opens no popup, so no WM_INITMENUPOPUP is expected. The second
// Alt is already queued when the loop starts, and the loop itself reads it and ends. The loop flag
// and the mouse capture must both be released afterwards.
TEST_F(TrackTest, AltAloneSelectsTheFirstItemAndASecondAltEnds) {
    press(VK_MENU);
    press(VK_MENU);
    pump();
    EXPECT_TRUE(same_sequence(menu_messages(), {
                                                   {w, WM_SYSCOMMAND, SC_KEYMENU, 0},
                                                   {w, WM_INITMENU, bar, 0},
                                                   {w, WM_MENUSELECT, game, sel(MF_POPUP, bar)},
                                                   {w, WM_MENUSELECT, 0, kClosed},
                                               }));
    EXPECT_TRUE(opened().empty());
    EXPECT_EQ(w16_sys_loop_active(), 0);
    EXPECT_EQ(w16_wnd_capture(), 0);
}

// Alt enters the menu only when it is pressed once and released with nothing between. The steps
// share one window, and Alt+F4 comes last because it destroys that window.
TEST_F(TrackTest, AltHeldWithAutoRepeatAndAltF4EnterNoMenu) {
    // The second key-down without a release between is what a held key's auto-repeat sends.
    feed({key_down(VK_MENU), key_down(VK_MENU), key_up(VK_MENU)});
    pump();
    EXPECT_TRUE(menu_messages().empty());
    // Another key while Alt is held disarms it too.
    feed({key_down(VK_MENU), key_down(kVkF5), key_up(kVkF5), key_up(VK_MENU)});
    pump();
    EXPECT_TRUE(menu_messages().empty());
    feed({key_down(VK_MENU), key_down(VK_F4), key_up(VK_F4), key_up(VK_MENU)});
    pump();
    // Alt+F4 arrives as SC_CLOSE, whose default handling sends WM_CLOSE. WM_INITMENU is absent, so
    // the menu loop was not entered on the way.
    EXPECT_TRUE(same_sequence(menu_messages(), {
                                                   {w, WM_SYSCOMMAND, SC_CLOSE, 0},
                                                   {w, WM_CLOSE, 0, 0},
                                               }));
    EXPECT_FALSE(w16_wnd_is_window(w));
}

TEST_F(TrackTest, F10EntersTheMenuLikeAlt) {
    press(VK_F10);
    press(VK_ESCAPE);
    pump();
    EXPECT_TRUE(same_sequence(menu_messages(), {
                                                   {w, WM_SYSCOMMAND, SC_KEYMENU, 0},
                                                   {w, WM_INITMENU, bar, 0},
                                                   {w, WM_MENUSELECT, game, sel(MF_POPUP, bar)},
                                                   {w, WM_MENUSELECT, 0, kClosed},
                                               }));
}

// The whole walk is one run of the loop, so each selection change appears as one WM_MENUSELECT in
// the order of the keys. Save is grayed and still reported, with MF_GRAYED in its flags.
TEST_F(TrackTest, KeyboardWalkingWrapsAroundAndSkipsSeparators) {
    press(VK_MENU);
    press(VK_DOWN);    // opens Game with New Game
    press(VK_DOWN);    // Load
    press(VK_DOWN);    // over the separator to Save (grayed, still selectable)
    press(VK_UP);      // Load
    press(VK_UP);      // New Game
    press(VK_UP);      // wraps to Exit
    press(VK_DOWN);    // wraps to New Game
    press(VK_END);     // Exit
    press(VK_HOME);    // New Game
    press(VK_RETURN);  // chosen
    pump();
    // Opening the popup tells WM_INITMENUPOPUP before its first item is selected, which lets a
    // program update the items in time. Item 105 appears twice, once for the wrap upwards and once
    // for End. The command follows the closing WM_MENUSELECT, when the loop is over.
    EXPECT_TRUE(same_sequence(menu_messages(), {
                                                   {w, WM_SYSCOMMAND, SC_KEYMENU, 0},
                                                   {w, WM_INITMENU, bar, 0},
                                                   {w, WM_MENUSELECT, game, sel(MF_POPUP, bar)},
                                                   {w, WM_INITMENUPOPUP, game, 0},
                                                   {w, WM_MENUSELECT, 101, sel(0, game)},
                                                   {w, WM_MENUSELECT, 102, sel(0, game)},
                                                   {w, WM_MENUSELECT, 103, sel(MF_GRAYED, game)},
                                                   {w, WM_MENUSELECT, 102, sel(0, game)},
                                                   {w, WM_MENUSELECT, 101, sel(0, game)},
                                                   {w, WM_MENUSELECT, 105, sel(0, game)},
                                                   {w, WM_MENUSELECT, 101, sel(0, game)},
                                                   {w, WM_MENUSELECT, 105, sel(0, game)},
                                                   {w, WM_MENUSELECT, 101, sel(0, game)},
                                                   {w, WM_MENUSELECT, 0, kClosed},
                                                   {w, WM_COMMAND, 101, 0},
                                               }));
}

// Return on a grayed item, or in a popup without a selection, neither closes the popup nor sends a
// message. The Escape after it shows that the popup was still open.
TEST_F(TrackTest, GrayedItemsAndEmptySelectionsChooseNothing) {
    press(VK_MENU);
    press(VK_DOWN);
    press(VK_DOWN);
    press(VK_DOWN);    // Save, grayed
    press(VK_RETURN);  // nothing
    press(VK_ESCAPE);  // closes the popup, the bar item is told again
    press(VK_RIGHT);   // View
    press(VK_RIGHT);   // Options
    press(VK_DOWN);    // opens Options: only separators, nothing selected
    press(VK_RETURN);  // nothing
    press(VK_ESCAPE);
    press(VK_ESCAPE);  // ends
    pump();
    // After WM_INITMENUPOPUP for Options there is no item to report, so the next message is the
    // bar item again, told when Escape closes the popup. Escape therefore takes one step back at a
    // time: popup first, then the loop.
    EXPECT_TRUE(same_sequence(menu_messages(), {
                                                   {w, WM_SYSCOMMAND, SC_KEYMENU, 0},
                                                   {w, WM_INITMENU, bar, 0},
                                                   {w, WM_MENUSELECT, game, sel(MF_POPUP, bar)},
                                                   {w, WM_INITMENUPOPUP, game, 0},
                                                   {w, WM_MENUSELECT, 101, sel(0, game)},
                                                   {w, WM_MENUSELECT, 102, sel(0, game)},
                                                   {w, WM_MENUSELECT, 103, sel(MF_GRAYED, game)},
                                                   {w, WM_MENUSELECT, game, sel(MF_POPUP, bar)},
                                                   {w, WM_MENUSELECT, view, sel(MF_POPUP, bar)},
                                                   {w, WM_MENUSELECT, options, sel(MF_POPUP, bar)},
                                                   {w, WM_INITMENUPOPUP, options, 2},
                                                   {w, WM_MENUSELECT, options, sel(MF_POPUP, bar)},
                                                   {w, WM_MENUSELECT, 0, kClosed},
                                               }));
    // Game and Options opened. View was only passed over on the bar, because no popup was open
    // when Right moved along it.
    EXPECT_EQ(opened().size(), 2u);
}

// With no popup open, Left and Right only move the selection on the bar. With one open, the
// neighbour's popup opens in its place, unless the selected item has a submenu, which Right
// enters. Left closes the deepest popup when there are two, and otherwise moves along the bar.
TEST_F(TrackTest, LeftAndRightMoveAlongTheBarAndIntoSubmenus) {
    press(VK_MENU);
    press(VK_LEFT);   // the system item
    press(VK_LEFT);   // wraps to Help
    press(VK_RIGHT);  // wraps to the system item
    press(VK_RIGHT);  // Game
    press(VK_DOWN);   // opens Game
    press(VK_RIGHT);  // View opens with Zoom In
    press(VK_DOWN);   // Size
    press(VK_RIGHT);  // the Size submenu opens with Small
    press(VK_LEFT);   // two popups: the deepest closes
    press(VK_RIGHT);  // opens again
    press(VK_RIGHT);  // Small has no submenu: Options opens in View's place
    press(VK_LEFT);   // back to View with Zoom In
    press(VK_ESCAPE);
    press(VK_ESCAPE);
    pump();
    // Read after the pump, because the system menu is built on demand and its handle may be 0
    // before the loop has used it.
    const uint16_t sys = g_sysmenu;
    ASSERT_NE(sys, 0);
    const int64_t sys_item = make_lparam(MF_POPUP | kSel | MF_SYSMENU, sys);
    // When the walk changes popups the bar item is told first, then WM_INITMENUPOPUP, then the
    // first item. Closing the submenu with Left tells Size again. Options contributes no item
    // message, having only separators.
    EXPECT_TRUE(same_sequence(menu_messages(), {
                                                   {w, WM_SYSCOMMAND, SC_KEYMENU, 0},
                                                   {w, WM_INITMENU, bar, 0},
                                                   {w, WM_MENUSELECT, game, sel(MF_POPUP, bar)},
                                                   {w, WM_MENUSELECT, sys, sys_item},
                                                   {w, WM_MENUSELECT, 900, sel(0, bar)},
                                                   {w, WM_MENUSELECT, sys, sys_item},
                                                   {w, WM_MENUSELECT, game, sel(MF_POPUP, bar)},
                                                   {w, WM_INITMENUPOPUP, game, 0},
                                                   {w, WM_MENUSELECT, 101, sel(0, game)},
                                                   {w, WM_MENUSELECT, view, sel(MF_POPUP, bar)},
                                                   {w, WM_INITMENUPOPUP, view, 1},
                                                   {w, WM_MENUSELECT, 201, sel(0, view)},
                                                   {w, WM_MENUSELECT, size, sel(MF_POPUP, view)},
                                                   {w, WM_INITMENUPOPUP, size, 1},
                                                   {w, WM_MENUSELECT, 211, sel(0, size)},
                                                   {w, WM_MENUSELECT, size, sel(MF_POPUP, view)},
                                                   {w, WM_INITMENUPOPUP, size, 1},
                                                   {w, WM_MENUSELECT, 211, sel(0, size)},
                                                   {w, WM_MENUSELECT, options, sel(MF_POPUP, bar)},
                                                   {w, WM_INITMENUPOPUP, options, 2},
                                                   {w, WM_MENUSELECT, view, sel(MF_POPUP, bar)},
                                                   {w, WM_INITMENUPOPUP, view, 1},
                                                   {w, WM_MENUSELECT, 201, sel(0, view)},
                                                   {w, WM_MENUSELECT, view, sel(MF_POPUP, bar)},
                                                   {w, WM_MENUSELECT, 0, kClosed},
                                               }));
}

// View, Size and Deeper make three popups, the depth the loop allows. The hook keeps the greatest
// number of open popups it saw, since after the pump the loop's record can no longer be read.
TEST_F(TrackTest, AFourthLevelDoesNotOpen) {
    uint16_t levels_seen = 0;
    answer = [&levels_seen](const Seen &s, uint32_t *) {
        MenuTrackInfo info;
        // w16_menu_track_info gives false outside the loop, so the count is used only while
        // tracking runs.
        if (s.message == WM_MENUSELECT && w16_menu_track_info(&info))
            levels_seen = std::max(levels_seen, info.popups);
        return false;
    };
    press(VK_MENU);
    press(VK_RIGHT);
    press(VK_DOWN);   // View
    press(VK_DOWN);   // Size
    press(VK_RIGHT);  // Size: Small
    press(VK_END);    // Deeper
    press(VK_RIGHT);  // Deeper: Deepest
    press(VK_RIGHT);  // Deepest would be a fourth popup: nothing
    press(VK_MENU);
    pump();
    const std::vector<Seen> got = menu_messages();
    // The refused fourth popup does not even send WM_INITMENUPOPUP. As many popups close as
    // opened, although a single Alt ended the loop with all three on the screen.
    EXPECT_EQ(only(got, {WM_INITMENUPOPUP}).size(), 3u);
    EXPECT_EQ(levels_seen, 3);
    EXPECT_EQ(opened().size(), 3u);
    EXPECT_EQ(events_of(OBS_POPUP_CLOSE).size(), 3u);
}

// A mnemonic that fits one item chooses it, and one shared by several only moves the selection to
// the next match. The character given with Alt reaches the window unchanged as lParam of
// SC_KEYMENU.
TEST_F(TrackTest, MnemonicsOpenChooseAndCycle) {
    alt_char('g');  // opens Game with its first item
    type('x');      // Exit, the only X: chosen
    pump();
    EXPECT_TRUE(same_sequence(menu_messages(), {
                                                   {w, WM_SYSCOMMAND, SC_KEYMENU, 'g'},
                                                   {w, WM_INITMENU, bar, 0},
                                                   {w, WM_MENUSELECT, game, sel(MF_POPUP, bar)},
                                                   {w, WM_INITMENUPOPUP, game, 0},
                                                   {w, WM_MENUSELECT, 101, sel(0, game)},
                                                   {w, WM_MENUSELECT, 105, sel(0, game)},
                                                   {w, WM_MENUSELECT, 0, kClosed},
                                                   {w, WM_COMMAND, 105, 0},
                                               }));

    // Two items with one mnemonic: each press selects the next, none is chosen.
    alt_char('V');
    // From Zoom In the presses select Centre, Cities and Centre again, so the search starts after
    // the current item and wraps. The capital in the middle shows that case makes no difference.
    type('c');
    type('C');
    type('c');
    // The unknown letter leaves no entry in the table below, and the popup stays open: it still
    // takes an Escape to close it and another to end the loop.
    type('q');  // no such mnemonic: a beep, nothing else
    press(VK_ESCAPE);
    press(VK_ESCAPE);
    pump();
    EXPECT_TRUE(same_sequence(menu_messages(), {
                                                   {w, WM_SYSCOMMAND, SC_KEYMENU, 'V'},
                                                   {w, WM_INITMENU, bar, 0},
                                                   {w, WM_MENUSELECT, view, sel(MF_POPUP, bar)},
                                                   {w, WM_INITMENUPOPUP, view, 1},
                                                   {w, WM_MENUSELECT, 201, sel(0, view)},
                                                   {w, WM_MENUSELECT, 202, sel(0, view)},
                                                   {w, WM_MENUSELECT, 203, sel(0, view)},
                                                   {w, WM_MENUSELECT, 202, sel(0, view)},
                                                   {w, WM_MENUSELECT, view, sel(MF_POPUP, bar)},
                                                   {w, WM_MENUSELECT, 0, kClosed},
                                               }));

    // A Latin-1 letter matches its capital; a plain bar item is chosen at once.
    alt_char('v');
    // 0xC9 is the capital of the item's 0xE9, so the match has to fold Latin-1 letters and not
    // only a to z.
    type('\xC9');
    alt_char('h');
    pump();
    // Only the commands matter here; the selections on the way are dropped. The second command,
    // 900, comes from Help, which has no popup to open first.
    const std::vector<Seen> got = only(menu_messages(), {WM_COMMAND});
    EXPECT_TRUE(same_sequence(got, {{w, WM_COMMAND, 204, 0}, {w, WM_COMMAND, 900, 0}}));
}

// The letter is looked up on the bar after the loop has begun, so WM_INITMENU and the closing
// WM_MENUSELECT come even though no item was selected between them.
TEST_F(TrackTest, AltWithAnUnknownLetterEndsAtOnce) {
    alt_char('q');
    pump();
    EXPECT_TRUE(same_sequence(menu_messages(), {
                                                   {w, WM_SYSCOMMAND, SC_KEYMENU, 'q'},
                                                   {w, WM_INITMENU, bar, 0},
                                                   {w, WM_MENUSELECT, 0, kClosed},
                                               }));
    EXPECT_TRUE(opened().empty());
}

// Alt with a space goes past the bar straight to the system menu, so WM_INITMENU names that menu
// and not the window's own. Restore is grayed in a window of normal size but is still selected
// first.
TEST_F(TrackTest, AltSpaceOpensTheSystemMenuWhoseCommandsArePostedAsSystemCommands) {
    alt_char(' ');
    type('c');  // Close
    pump();
    const uint16_t sys = g_sysmenu;
    // In WM_INITMENUPOPUP the high word of lParam is 1 for the system menu, hence 0x10000 with
    // position 0. The choice comes as WM_SYSCOMMAND where a bar menu would give WM_COMMAND, and
    // its lParam is 0 because no mouse point belongs to a keyboard choice.
    EXPECT_TRUE(same_sequence(
        menu_messages(),
        {
            {w, WM_SYSCOMMAND, SC_KEYMENU, ' '},
            {w, WM_INITMENU, sys, 0},
            {w, WM_MENUSELECT, sys, make_lparam(MF_POPUP | kSel | MF_SYSMENU, sys)},
            {w, WM_INITMENUPOPUP, sys, 0x10000},
            {w, WM_MENUSELECT, SC_RESTORE, make_lparam(MF_GRAYED | kSel | MF_SYSMENU, sys)},
            {w, WM_MENUSELECT, SC_CLOSE, make_lparam(kSel | MF_SYSMENU, sys)},
            {w, WM_MENUSELECT, 0, kClosed},
            {w, WM_SYSCOMMAND, SC_CLOSE, 0},
            {w, WM_CLOSE, 0, 0},
        }));
    EXPECT_FALSE(w16_wnd_is_window(w));
    EXPECT_EQ(w16_sys_loop_active(), 0);
}

// Press, drag and release in one gesture. The press on Game opens the popup, the move selects Load
// and the release chooses it, with no second click.
TEST_F(TrackTest, AClickOpensAPopupAndAReleaseOnAnItemChoosesIt) {
    const W16Rect g = bar_item(0);
    const int32_t top = menu_bar().bottom - 1;
    // The middle of the Load row. With rows 18 high that is top + 1 + 18 + 9 = top + 28, far
    // enough from the row's edges not to hit a neighbour.
    const int32_t load_y = item_top(top, game_heights(), 1) + game_heights()[1] / 2;
    feed({mouse(HostEventType::LeftDown, g.left + 2, g.top + 3),
          mouse(HostEventType::MouseMove, g.left + 20, load_y),
          mouse(HostEventType::LeftUp, g.left + 20, load_y)});
    pump();
    // The press point travels as lParam of SC_MOUSEMENU. The selections carry kMouse, and opening
    // by mouse selects no first item, so Load is the first item reported in the popup.
    EXPECT_TRUE(same_sequence(
        menu_messages(), {
                             {w, WM_SYSCOMMAND, SC_MOUSEMENU, make_lparam(g.left + 2, g.top + 3)},
                             {w, WM_INITMENU, bar, 0},
                             {w, WM_MENUSELECT, game, sel(MF_POPUP | kMouse, bar)},
                             {w, WM_INITMENUPOPUP, game, 0},
                             {w, WM_MENUSELECT, 102, sel(kMouse, game)},
                             {w, WM_MENUSELECT, 0, kClosed},
                             {w, WM_COMMAND, 102, 0},
                         }));
    // The loop holds the mouse while it tracks; a capture left behind would keep later clicks from
    // reaching other windows.
    EXPECT_EQ(w16_wnd_capture(), 0);
}

// Three runs with the same window. Releasing on the item that was just pressed keeps its popup
// open, which is what makes click-then-click work as well as dragging.
TEST_F(TrackTest, AClickOutsideOrOnTheOpenItemCancelsAndASeparatorChoosesNothing) {
    const W16Rect g = bar_item(0);
    const W16Rect h = bar_item(3);
    const int32_t top = menu_bar().bottom - 1;
    // Three rows into a separator 8 high, so the point lies inside it whatever the font.
    const int32_t separator_y = item_top(top, game_heights(), 2) + 3;
    // Click on Game, release there: the popup stays. Release on the
    // separator: nothing. Press outside: the loop ends.
    feed({mouse(HostEventType::LeftDown, g.left + 2, g.top + 3),
          mouse(HostEventType::LeftUp, g.left + 2, g.top + 3),
          mouse(HostEventType::LeftDown, g.left + 20, separator_y),
          mouse(HostEventType::LeftUp, g.left + 20, separator_y),
          mouse(HostEventType::LeftDown, 300, 250), mouse(HostEventType::LeftUp, 300, 250)});
    pump();
    std::vector<Seen> got = menu_messages();
    // Neither the release on Game nor the press and release on the separator adds a message. The
    // loop goes on in silence until the press outside.
    EXPECT_TRUE(same_sequence(got, {
                                       {w, WM_SYSCOMMAND, SC_MOUSEMENU, kAny},
                                       {w, WM_INITMENU, bar, 0},
                                       {w, WM_MENUSELECT, game, sel(MF_POPUP | kMouse, bar)},
                                       {w, WM_INITMENUPOPUP, game, 0},
                                       {w, WM_MENUSELECT, 0, kClosed},
                                   }));
    // A second press on the item whose popup is open ends the loop; a press
    // and release on a plain bar item chooses it.
    feed({mouse(HostEventType::LeftDown, g.left + 2, g.top + 3),
          mouse(HostEventType::LeftUp, g.left + 2, g.top + 3),
          mouse(HostEventType::LeftDown, g.left + 3, g.top + 3),
          mouse(HostEventType::LeftUp, g.left + 3, g.top + 3),
          mouse(HostEventType::LeftDown, h.left + 2, h.top + 3),
          mouse(HostEventType::LeftUp, h.left + 2, h.top + 3)});
    pump();
    // The press that closes Game is used up by the loop and does not open it again. The press on
    // Help then starts a new loop, so the table holds two closing messages.
    got = only(menu_messages(), {WM_MENUSELECT, WM_COMMAND});
    EXPECT_TRUE(same_sequence(got, {
                                       {w, WM_MENUSELECT, game, sel(MF_POPUP | kMouse, bar)},
                                       {w, WM_MENUSELECT, 0, kClosed},
                                       {w, WM_MENUSELECT, 900, sel(kMouse, bar)},
                                       {w, WM_MENUSELECT, 0, kClosed},
                                       {w, WM_COMMAND, 900, 0},
                                   }));
    // A right click outside ends the loop too.
    feed({mouse(HostEventType::LeftDown, g.left + 2, g.top + 3),
          mouse(HostEventType::LeftUp, g.left + 2, g.top + 3),
          mouse(HostEventType::RightDown, 300, 250)});
    pump();
    got = only(menu_messages(), {WM_MENUSELECT});
    ASSERT_FALSE(got.empty());
    // The whole lParam is compared, so both the flags word 0xFFFF and the empty menu handle are
    // checked.
    EXPECT_EQ(got.back().lparam, 0xFFFFu);
    EXPECT_EQ(w16_sys_loop_active(), 0);
}

// The two presses fall in one run of the loop, the first opening the system menu and the second
// ending the loop and closing the window.
TEST_F(TrackTest, ASecondPressOnTheSystemBoxWithin500MillisecondsCloses) {
    // The box is at (23, 23) to (41, 41). A press opens the system menu; a
    // second press 9 ticks (494 ms) later closes the window.
    feed({mouse(HostEventType::LeftDown, 30, 30), mouse(HostEventType::LeftUp, 30, 30)});
    // 9 * 54925 is 494325 microseconds; the extra 100 put the press just past the ninth tick,
    // still below the limit of 500 ms.
    at(9 * 54925 + 100, mouse(HostEventType::LeftDown, 31, 30));
    at(9 * 54925 + 200, mouse(HostEventType::LeftUp, 31, 30));
    pump();
    const uint16_t sys = g_sysmenu;
    // A press on the box comes as SC_MOUSEMENU + 3, where a press on a bar item gives SC_MOUSEMENU
    // alone. The loop's end is told before SC_CLOSE, which carries the point of the second press.
    EXPECT_TRUE(same_sequence(
        menu_messages(),
        {
            {w, WM_SYSCOMMAND, SC_MOUSEMENU + 3, make_lparam(30, 30)},
            {w, WM_INITMENU, sys, 0},
            {w, WM_MENUSELECT, sys, make_lparam(MF_POPUP | kSel | MF_SYSMENU | kMouse, sys)},
            {w, WM_INITMENUPOPUP, sys, 0x10000},
            {w, WM_MENUSELECT, 0, kClosed},
            {w, WM_SYSCOMMAND, SC_CLOSE, make_lparam(31, 30)},
            {w, WM_CLOSE, 0, 0},
        }));
    EXPECT_FALSE(w16_wnd_is_window(w));
}

// The same gesture one tick later: 10 * 54925 is 549250 microseconds, past the limit. The second
// press then acts as on any open item, ending the loop and leaving the window alive.
TEST_F(TrackTest, ASecondPressOnTheSystemBoxAfter500MillisecondsOnlyEnds) {
    feed({mouse(HostEventType::LeftDown, 30, 30), mouse(HostEventType::LeftUp, 30, 30)});
    at(10 * 54925 + 100, mouse(HostEventType::LeftDown, 31, 30));  // 549 ms
    at(10 * 54925 + 200, mouse(HostEventType::LeftUp, 31, 30));
    pump();
    const std::vector<Seen> got = menu_messages();
    ASSERT_FALSE(got.empty());
    // One WM_SYSCOMMAND in all: the press that opened the menu. An SC_CLOSE or WM_CLOSE after it
    // would make the sequences differ.
    EXPECT_TRUE(same_sequence(only(got, {WM_SYSCOMMAND, WM_CLOSE}),
                              {{w, WM_SYSCOMMAND, SC_MOUSEMENU + 3, make_lparam(30, 30)}}));
    EXPECT_TRUE(w16_wnd_is_window(w));
}

TEST_F(TrackTest, ASystemCommandChosenByTheMouseCarriesTheReleasePoint) {
    W16Rect box;
    int dialog = 0;
    // The box is asked for rather than assumed, as the points below are all measured from it.
    ASSERT_TRUE(w16_wnd_sys_box(w, &box, &dialog));
    // The system menu opens below the box; Minimize is its fourth item.
    const int32_t h = sys_font_h() + 2;
    const int32_t x = box.left + 20;
    // Skips the frame row and the rows of Restore, Move and Size, then goes half a row into
    // Minimize. No separator comes before it, so the rows are equal: with h = 18 the point is 1 +
    // 54 + 9 = 64 below the box's bottom.
    const int32_t y = box.bottom + 1 + 3 * h + h / 2;
    feed({mouse(HostEventType::LeftDown, box.left + 4, box.top + 4),
          mouse(HostEventType::LeftUp, box.left + 4, box.top + 4),
          mouse(HostEventType::MouseMove, x, y), mouse(HostEventType::LeftUp, x, y)});
    pump();
    const uint16_t sys = g_sysmenu;
    const uint16_t sys_sel = kSel | MF_SYSMENU | kMouse;
    // The final release needs no press of its own, since releasing over an item is enough to
    // choose it. SC_MINIMIZE carries that release point in lParam, unlike a system command chosen
    // from the keyboard.
    EXPECT_TRUE(same_sequence(
        menu_messages(),
        {
            {w, WM_SYSCOMMAND, SC_MOUSEMENU + 3, make_lparam(box.left + 4, box.top + 4)},
            {w, WM_INITMENU, sys, 0},
            {w, WM_MENUSELECT, sys, make_lparam(MF_POPUP | sys_sel, sys)},
            {w, WM_INITMENUPOPUP, sys, 0x10000},
            {w, WM_MENUSELECT, SC_MINIMIZE, make_lparam(sys_sel, sys)},
            {w, WM_MENUSELECT, 0, kClosed},
            {w, WM_SYSCOMMAND, SC_MINIMIZE, make_lparam(x, y)},
        }));
    // The posted command also took effect: the default handling minimized the window.
    EXPECT_NE(w16_wnd_style(w) & WS_MINIMIZE, 0u);
}

// Without a bar the system item is all there is to select, and WM_INITMENU carries the system
// menu's handle in place of the window's menu.
TEST_F(TrackTest, AWindowWithoutAMenuTracksItsSystemMenu) {
    const uint16_t v = create("Plain", kTop | WS_VISIBLE, 60, 60, 200, 120);
    // The new window's creation and activation leave messages of their own; they are drained and
    // dropped before the keys are fed.
    pump();
    take();
    press(VK_MENU);    // the system item
    press(VK_DOWN);    // its popup with Restore, grayed but selectable
    press(VK_ESCAPE);  // back to the system item
    press(VK_ESCAPE);
    pump();
    const uint16_t sys = g_sysmenu;
    ASSERT_NE(sys, 0);
    const int64_t sys_item = make_lparam(MF_POPUP | kSel | MF_SYSMENU, sys);
    EXPECT_TRUE(same_sequence(
        menu_messages(),
        {
            {v, WM_SYSCOMMAND, SC_KEYMENU, 0},
            {v, WM_INITMENU, sys, 0},
            {v, WM_MENUSELECT, sys, sys_item},
            {v, WM_INITMENUPOPUP, sys, 0x10000},
            {v, WM_MENUSELECT, SC_RESTORE, make_lparam(MF_GRAYED | kSel | MF_SYSMENU, sys)},
            {v, WM_MENUSELECT, sys, sys_item},
            {v, WM_MENUSELECT, 0, kClosed},
        }));
    w16_DestroyWindow(v);
}

// Pointing at Size opens its submenu without a click, and pointing at a plain item of the parent
// closes it again.
TEST_F(TrackTest, ASubmenuOpensAsSoonAsTheMousePointsAtItsItem) {
    const W16Rect v = bar_item(1);
    const int32_t h = sys_font_h() + 2;
    // The popup begins on the bar's last row (bottom - 1) and its frame takes one row (+ 1), so
    // the first item starts exactly at the bar's bottom.
    const int32_t first = menu_bar().bottom - 1 + 1;  // the View popup's first item
    const int32_t x = v.left + 20;
    feed({mouse(HostEventType::LeftDown, v.left + 2, v.top + 3),
          mouse(HostEventType::LeftUp, v.left + 2, v.top + 3),
          mouse(HostEventType::MouseMove, x, first + h + h / 2)});  // Size
    // The later records are spread over the emulated clock, so that the submenu is already open
    // when the pointer moves back, and the two Escapes come as separate steps.
    at(100000, mouse(HostEventType::MouseMove, x, first + h / 2));  // Zoom In
    at(200000, key_down(VK_ESCAPE));
    at(200000, key_up(VK_ESCAPE));
    at(300000, key_down(VK_ESCAPE));
    at(300000, key_up(VK_ESCAPE));
    pump();
    // No item of Size is reported after its WM_INITMENUPOPUP, because the mouse is still over the
    // parent. The bar item told after the Escape keeps kMouse even though a key closed the popup.
    EXPECT_TRUE(
        same_sequence(menu_messages(), {
                                           {w, WM_SYSCOMMAND, SC_MOUSEMENU, kAny},
                                           {w, WM_INITMENU, bar, 0},
                                           {w, WM_MENUSELECT, view, sel(MF_POPUP | kMouse, bar)},
                                           {w, WM_INITMENUPOPUP, view, 1},
                                           {w, WM_MENUSELECT, size, sel(MF_POPUP | kMouse, view)},
                                           {w, WM_INITMENUPOPUP, size, 1},
                                           {w, WM_MENUSELECT, 201, sel(kMouse, view)},
                                           {w, WM_MENUSELECT, view, sel(MF_POPUP | kMouse, bar)},
                                           {w, WM_MENUSELECT, 0, kClosed},
                                       }));
    // The submenu opened with nothing selected and closed when Zoom In was pointed at.
    const std::vector<ObsEvent> closed = events_of(OBS_POPUP_CLOSE);
    // The submenu closes first and View's popup second. The byte of the event is the popup's
    // depth, 1 for the popup under the bar and 2 for the one beside it.
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_EQ(closed[0].p.menu.menu, size);
    EXPECT_EQ(closed[0].p.menu.byte, 2);
}

// The picture is taken when Exit is reported, and it already shows Exit highlighted: the loop
// draws a selection before it tells the window. All later checks read the copy, since the screen
// is restored by then.
TEST_F(TrackTest, ThePopupsPixels) {
    std::vector<uint8_t> at_exit;
    MenuTrackInfo info{};
    answer = [&](const Seen &s, uint32_t *) {
        if (s.message == WM_MENUSELECT && s.wparam == 105) {
            // The loop's record is copied at the same moment as the pixels, so the rectangle and
            // the picture belong together.
            at_exit = screen_copy();
            w16_menu_track_info(&info);
        }
        return false;
    };
    press(VK_MENU);
    press(VK_DOWN);
    press(VK_UP);  // Exit
    press(VK_ESCAPE);
    press(VK_ESCAPE);
    pump();
    ASSERT_FALSE(at_exit.empty());
    ASSERT_EQ(info.popups, 1);
    // Level 0 is the bar; level 1 is the first popup.
    const W16Rect p = info.level[1].rect;
    const auto px = [&](int32_t x, int32_t y) {
        return at_exit[static_cast<size_t>(y) * w16_screen_w + x];
    };
    // Colours are written as blue, green, red from the high byte down, so 0x800000 is dark blue.
    // slot() gives the value such a colour has in the 8-bit screen.
    const uint8_t black = slot(0x000000), white = slot(0xFFFFFF), grey = slot(0x808080),
                  navy = slot(0x800000);
    // Placement and size: below the bar item, the widest texts plus margins.
    const W16Rect g = bar_item(0);
    const int16_t top = static_cast<int16_t>(menu_bar().bottom - 1);
    // Right and bottom are exclusive: the popup's last column is p.right - 1, and the shadow
    // starts at p.right.
    EXPECT_EQ(p, (W16Rect{g.left, top, static_cast<int16_t>(g.left + game_width()),
                          static_cast<int16_t>(top + game_height())}));
    const int32_t fh = sys_font_h();
    // A black frame one pixel wide around the items.
    EXPECT_EQ(px(p.left, p.top), black);
    EXPECT_EQ(px(p.right - 1, p.bottom - 1), black);
    // Unselected items white, the selected one navy (right of any text).
    const std::vector<int32_t> h = game_heights();
    // A column inside the frame and clear of all texts: the accelerators end 17 pixels before
    // p.right, as 34 + 16 less their start at 33 leaves that much.
    const int32_t edge = p.right - 3;
    EXPECT_EQ(px(edge, item_top(p.top, h, 0) + 1), white);
    EXPECT_EQ(px(edge, item_top(p.top, h, 6) + 1), navy);
    EXPECT_EQ(px(p.left + 1, item_top(p.top, h, 6)), navy);
    // A separator: white, a black line three pixels down.
    const int32_t s = item_top(p.top, h, 2);
    // A row on each side of the line is checked as well, so a line thicker than one pixel fails.
    EXPECT_EQ(px(edge, s + 2), white);
    EXPECT_EQ(px(edge, s + 3), black);
    EXPECT_EQ(px(p.left + 1, s + 3), black);
    EXPECT_EQ(px(edge, s + 4), white);
    // The tick of "Sound On": seven two-pixel columns from left + 4.
    const int32_t item_left = p.left + 1;
    // Centres the seven rows of the tick in the item. With a font 16 high the row is 18, and (18 -
    // 7) / 2 puts the tick 5 rows down.
    const int32_t ty = item_top(p.top, h, 4) + (fh + 2 - 7) / 2;
    // The upper pixel of each column, from the tick's top: it runs down to 4 in the third column
    // and up to 0 in the last. The white pixels tested above and below hold each column to exactly
    // two black ones.
    const int32_t tops[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(px(item_left + 4 + k, ty + tops[k] - 1), white) << k;
        EXPECT_EQ(px(item_left + 4 + k, ty + tops[k]), black) << k;
        EXPECT_EQ(px(item_left + 4 + k, ty + tops[k] + 1), black) << k;
        EXPECT_EQ(px(item_left + 4 + k, ty + tops[k] + 2), white) << k;
    }
    // The texts from left + 16: grey for the grayed item, black for the
    // others, white on the selected one, whose accelerator text starts at the
    // popup's left + the widest display text + 33.
    const auto count = [&](int32_t x0, int32_t x1, int32_t row, uint8_t v) {
        // Counts the pixels of one colour in a row of the popup, from x0 up to but not including
        // x1. Glyph shapes are not compared, only whether a colour occurs in a stretch, so the
        // font's drawing may vary.
        int n = 0;
        for (int32_t y = item_top(p.top, h, row); y < item_top(p.top, h, row) + h[row]; ++y)
            for (int32_t x = x0; x < x1; ++x) n += px(x, y) == v;
        return n;
    };
    int32_t widest = 0;
    for (const char *t : {"New Game", "Load...", "Save", "Sound On", "Exit"})
        widest = std::max(widest, sys_text_width(t));
    const int32_t accel_x = p.left + widest + 33;
    // The first pair shows that Save is drawn in grey and has no black pixel between the frame's
    // sides. A frame column inside the range would break the second check, hence the range from
    // left + 1 to right - 1.
    EXPECT_GT(count(p.left + 16, accel_x, 3, grey), 0);
    EXPECT_EQ(count(p.left + 1, p.right - 1, 3, black), 0);
    EXPECT_GT(count(p.left + 16, accel_x, 1, black), 0);
    // In the selected row white can only be text, so its absence left of 16 proves that the margin
    // is empty and that Exit has no tick.
    EXPECT_EQ(count(p.left + 1, p.left + 16, 6, white), 0);
    EXPECT_GT(count(p.left + 16, accel_x, 6, white), 0);
    EXPECT_GT(count(accel_x, p.right - 1, 6, white), 0);
    EXPECT_EQ(count(accel_x - 8, accel_x, 6, white), 0);  // "Exit" ends well before
    // The grey shadow, two pixels right and below, offset by two.
    EXPECT_EQ(px(p.right, p.top + 2), grey);
    EXPECT_EQ(px(p.right + 1, p.bottom + 1), grey);
    EXPECT_EQ(px(p.left + 2, p.bottom), grey);
    EXPECT_NE(px(p.right, p.top + 1), grey);
    EXPECT_NE(px(p.left + 1, p.bottom), grey);
}

// The picture is taken while Zoom In is selected, so the Size row is in its normal colours and the
// triangle is black on white.
TEST_F(TrackTest, APopupItemShowsATriangle) {
    std::vector<uint8_t> shot;
    MenuTrackInfo info{};
    answer = [&](const Seen &s, uint32_t *) {
        if (s.message == WM_MENUSELECT && s.wparam == 201) {
            shot = screen_copy();
            w16_menu_track_info(&info);
        }
        return false;
    };
    alt_char('v');
    press(VK_MENU);
    pump();
    ASSERT_EQ(info.popups, 1);
    const W16Rect p = info.level[1].rect;
    const int32_t fh = sys_font_h();
    const int32_t top = p.top + 1 + fh + 2;  // Size, item 1
    // The middle of the Size row, from its top and bottom. With a font 16 high the row is 18 and
    // the middle 9 rows down; the triangle covers the three rows above it, itself and the three
    // below.
    const int32_t cy = (top + top + fh + 2) / 2;
    const int32_t right = p.right - 1;
    const auto px = [&](int32_t x, int32_t y) {
        return shot[static_cast<size_t>(y) * w16_screen_w + x];
    };
    const uint8_t black = slot(0x000000), white = slot(0xFFFFFF);
    // The black pixels in each of the seven rows, growing to 4 and shrinking again, so the
    // triangle points right. Five columns are tested, so the last is white throughout and bounds
    // the tip.
    const int widths[7] = {1, 2, 3, 4, 3, 2, 1};
    for (int k = 0; k < 7; ++k) {
        const int32_t y = cy - 3 + k;
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(px(right - 12 + x, y), x < widths[k] ? black : white) << k << " " << x;
        }
    }
}

// The popup keeps its full size and is moved, not cut, when it would leave the screen. The limit
// is two pixels short of the edge, which leaves room for the shadow.
TEST_F(TrackTest, PopupsStayInsideTheScreen) {
    const int32_t sw = w16_screen_w, sh = w16_screen_h;
    const int32_t game_w = game_width();
    const int32_t game_h = game_height();
    struct Case {
        int32_t x, y;
        const char *why;
    } cases[] = {
        {sw - 10, 100, "right edge: moved left"},
        {100, sh - 60, "bottom edge: moved up"},
        {-60, 100, "left of the screen: at 0"},
        {100, -40, "above the screen: at 0"},
    };
    for (const Case &c : cases) {
        const uint16_t v = create("Game", kTop | WS_VISIBLE, c.x, c.y, 200, 60);
        pump();
        // Drops the events of the new window's creation, so that opened() holds this case's popup
        // alone.
        events.clear();
        press(VK_MENU);
        press(VK_DOWN);
        press(VK_MENU);
        pump();
        const std::vector<W16Rect> got = opened();
        ASSERT_EQ(got.size(), 1u) << c.why;
        const W16Rect p = got[0];
        EXPECT_EQ(p.right - p.left, game_w) << c.why;
        EXPECT_EQ(p.bottom - p.top, game_h) << c.why;
        EXPECT_LE(p.right, sw - 2) << c.why;
        EXPECT_LE(p.bottom, sh - 2) << c.why;
        EXPECT_GE(p.left, 0) << c.why;
        EXPECT_GE(p.top, 0) << c.why;
        W16Rect bar_rect;
        W16Rect items[8];
        w16_wnd_menu_bar(v, &bar_rect, items, 8);
        // The right limit is applied first and the 0 last, so the left edge wins if both matter.
        // At x = -60 the first item is at -57, which becomes 0; at sw - 10 it is at sw - 7 and the
        // popup moves back to sw - 2 - game_w.
        const int32_t want_x = std::max(0, std::min<int32_t>(items[0].left, sw - 2 - game_w));
        const int32_t want_y = std::max(0, std::min<int32_t>(bar_rect.bottom - 1, sh - 2 - game_h));
        EXPECT_EQ(p.left, want_x) << c.why;
        EXPECT_EQ(p.top, want_y) << c.why;
        w16_DestroyWindow(v);
        pump();
    }
}

TEST_F(TrackTest, TheTwoPixelRoomAtTheScreensEdgesIsExact) {
    // Windows placed so that the Game popup (or the system menu) would end
    // exactly 2 pixels inside the screen, or 1: only the latter moves (or
    // opens above the box).
    const int32_t sw = w16_screen_w, sh = w16_screen_h;
    const int32_t game_w = game_width();
    const uint16_t probe = create("Game", kTop | WS_VISIBLE, 100, 100, 200, 60);
    pump();
    W16Rect bar_rect, items[8], box;
    int dialog = 0;
    w16_wnd_menu_bar(probe, &bar_rect, items, 8);
    ASSERT_TRUE(w16_wnd_sys_box(probe, &box, &dialog));
    // Offsets from the window's corner, measured on a window in the middle of the screen. They let
    // the cases below choose a window position that puts the item or the box on an exact pixel.
    const int32_t item_dx = items[0].left - 100;
    // box_dy is the offset of the box's bottom, not its top, because the system menu opens from
    // the bottom; the top is found later by taking off box_h.
    const int32_t box_dx = box.left - 100, box_dy = box.bottom - 100, box_h = box.bottom - box.top;
    w16_DestroyWindow(probe);
    pump();
    int32_t sys_h = 2;  // the system menu's height: its items and separators
    {
        // Built for the same style as the windows below, so it has the same nine items: seven
        // texts and two separators. The height is then 2 + 7 * (font height + 2) + 16.
        const uint16_t sys = w16_menu_system(kTop, 0);
        for (int32_t i = 0; i < w16_menu_count(sys); ++i) {
            const int32_t f = w16_menu_item_flags(sys, static_cast<uint16_t>(i), MF_BYPOSITION);
            sys_h += (f & MF_SEPARATOR) != 0 ? 8 : sys_font_h() + 2;
        }
    }
    struct Case {
        bool system;
        int32_t over;  // how far past sw - 2 (sh - 2) the popup would end
        const char *why;
    } cases[] = {
        {false, 0, "ends 2 pixels inside: stays"},
        {false, 1, "ends 1 pixel inside: moved left by 1"},
        {true, 0, "system menu ends 2 pixels above the bottom: below the box"},
        {true, 1, "system menu would end 1 pixel above the bottom: above the box"},
    };
    for (const Case &c : cases) {
        // Solves for the window position: the item's left becomes sw - 2 - game_w + over, so the
        // unmoved popup would end at sw - 2 + over. The system case does the same with the box's
        // bottom and the screen's height.
        const int32_t x = c.system ? 100 : sw - 2 - game_w - item_dx + c.over;
        const int32_t y = c.system ? sh - 2 - sys_h - box_dy + c.over : 100;
        const uint16_t v = create("Game", kTop | WS_VISIBLE, x, y, 200, 60);
        pump();
        events.clear();
        if (c.system) {
            alt_char(' ');
        } else {
            press(VK_MENU);
            press(VK_DOWN);
        }
        press(VK_MENU);
        pump();
        const std::vector<W16Rect> got = opened();
        ASSERT_EQ(got.size(), 1u) << c.why;
        if (c.system) {
            const int32_t box_top = y + box_dy - box_h;
            EXPECT_EQ(got[0].left, x + box_dx) << c.why;
            // A bar popup slides back by the one missing pixel, but the system menu changes sides:
            // its bottom goes to the box's top, so that it does not cover the box.
            EXPECT_EQ(got[0].top, c.over == 0 ? y + box_dy : box_top - sys_h) << c.why;
            EXPECT_EQ(got[0].bottom - got[0].top, sys_h) << c.why;
        } else {
            // Both cases expect the same place. With over = 0 the popup is there already, with
            // over = 1 it has been moved left by one.
            EXPECT_EQ(got[0].left, sw - 2 - game_w) << c.why;
            EXPECT_EQ(got[0].right, sw - 2) << c.why;
        }
        w16_DestroyWindow(v);
        pump();
    }
}

// The window is so near the edge that View's popup itself has been pushed left, and a submenu to
// its right would leave the screen.
TEST_F(TrackTest, ASubmenuAtTheRightEdgeOpensOnTheLeftOfItsParent) {
    const uint16_t v = create("Game", kTop | WS_VISIBLE, w16_screen_w - 60, 100, 60, 100);
    pump();
    events.clear();
    press(VK_MENU);
    press(VK_RIGHT);  // View
    press(VK_DOWN);
    press(VK_DOWN);   // Size
    press(VK_RIGHT);  // opens on the left
    press(VK_MENU);
    pump();
    const std::vector<W16Rect> got = opened();
    ASSERT_EQ(got.size(), 2u);
    const W16Rect parent = got[0];
    const W16Rect sub = got[1];
    // Checks the setup, not the result: if the screen or the font left room on the right, the test
    // would prove nothing.
    EXPECT_GT(parent.right + (sub.right - sub.left), w16_screen_w - 2);  // no room on the right
    EXPECT_EQ(sub.right, parent.left);
    // One row above the top of the Size item, so the submenu's frame takes that row and its first
    // item lines up with Size. With a font 16 high the submenu starts at parent.top + 18 and its
    // first item at parent.top + 19, where Size begins.
    EXPECT_EQ(sub.top, parent.top + 1 + sys_font_h() + 2 - 1);
    w16_DestroyWindow(v);
}

// The menu's bottom meets the box's top exactly, so neither the box is covered nor a gap left.
TEST_F(TrackTest, TheSystemMenuOpensAboveABoxNearTheBottom) {
    const uint16_t v = create("Game", kTop | WS_VISIBLE, 100, w16_screen_h - 60, 200, 60);
    pump();
    events.clear();
    W16Rect box;
    int dialog = 0;
    ASSERT_TRUE(w16_wnd_sys_box(v, &box, &dialog));
    alt_char(' ');
    press(VK_ESCAPE);
    press(VK_ESCAPE);
    pump();
    const std::vector<W16Rect> got = opened();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].left, box.left);
    EXPECT_EQ(got[0].bottom, box.top);
    w16_DestroyWindow(v);
}

// Compares two restorations: closing the submenu must bring back the picture with View still open,
// and closing the rest must bring back the screen from before the menu.
TEST_F(TrackTest, TheScreenIsPutBackWhenPopupsClose) {
    const std::vector<uint8_t> before = screen_copy();
    std::vector<uint8_t> size_selected;
    std::vector<uint8_t> size_again;
    answer = [&](const Seen &s, uint32_t *) {
        // Size is told twice, when Down selects it and when Left closes its submenu. The first
        // picture goes to size_selected and the next to size_again.
        if (s.message == WM_MENUSELECT && s.wparam == size) {
            (size_selected.empty() ? size_selected : size_again) = screen_copy();
        }
        return false;
    };
    press(VK_MENU);
    press(VK_RIGHT);
    press(VK_DOWN);   // View open
    press(VK_DOWN);   // Size
    press(VK_RIGHT);  // its submenu
    press(VK_LEFT);   // closed: Size told again
    press(VK_ESCAPE);
    press(VK_ESCAPE);
    pump();
    ASSERT_FALSE(size_again.empty());
    // Guards against an empty proof: if the popup had not been drawn, the two pictures would be
    // equal without any restoring.
    EXPECT_NE(size_selected, before);  // the popup is on the screen
    EXPECT_EQ(size_again, size_selected);
    EXPECT_TRUE(screen_is(before));
}

TEST_F(TrackTest, WindowsPaintingUnderAnOpenPopupLeaveItAlone) {
    // A child under the popup, painted white while the popup is open.
    const uint16_t under = create("Plain", WS_CHILD | WS_VISIBLE, 5, 0, 150, 120, w);
    pump();
    std::vector<uint8_t> before_paint;
    std::vector<uint8_t> after_paint;
    answer = [&](const Seen &s, uint32_t *) {
        // The test for an empty picture makes the repaint happen once. Invalidating and then
        // updating paints the child at once, inside the handler, so the two pictures differ only
        // by what that painting did.
        if (s.message == WM_MENUSELECT && s.wparam == 102 && before_paint.empty()) {
            before_paint = screen_copy();
            w16_InvalidateRect(under, 0, 1);
            w16_UpdateWindow(under);
            after_paint = screen_copy();
        }
        return false;
    };
    // Taken after the child has been painted by the pump, so it shows the screen that must come
    // back when the popup closes.
    const std::vector<uint8_t> before = screen_copy();
    press(VK_MENU);
    press(VK_DOWN);
    press(VK_DOWN);
    press(VK_MENU);
    pump();
    ASSERT_FALSE(after_paint.empty());
    EXPECT_EQ(after_paint, before_paint);
    EXPECT_TRUE(screen_is(before));
}

// Checks three accounts of one walk against each other: the record readable during the loop, the
// pixels saved under the popup, and the events recorded as it went.
TEST_F(TrackTest, TheObservationIsToldEveryStep) {
    MenuTrackInfo info{};
    W16Rect item_rect{};
    W16Rect saved_rect{};
    const uint8_t *saved = nullptr;
    std::vector<uint8_t> saved_copy;
    answer = [&](const Seen &s, uint32_t *) {
        if (s.message == WM_MENUSELECT && s.wparam == 102) {
            w16_menu_track_info(&info);
            // Game has seven items, so 6 is the last and 7 is refused; View is not open and has no
            // places to give. The call for item 1 comes last because its rectangle is compared
            // after the loop.
            EXPECT_TRUE(w16_menu_track_item(game, 6, &item_rect));
            EXPECT_FALSE(w16_menu_track_item(game, 7, &item_rect));
            EXPECT_FALSE(w16_menu_track_item(view, 0, &item_rect));
            EXPECT_TRUE(w16_menu_track_item(game, 1, &item_rect));
            EXPECT_FALSE(w16_menu_track_saved(2, &saved_rect, &saved));
            EXPECT_TRUE(w16_menu_track_saved(1, &saved_rect, &saved));
            // The pixels are copied while the loop runs; the pointer only leads to the loop's own
            // store, which is not to be read once the popup has closed.
            saved_copy.assign(saved, saved + (saved_rect.right - saved_rect.left) *
                                                 (saved_rect.bottom - saved_rect.top));
        }
        return false;
    };
    const std::vector<uint8_t> before = screen_copy();
    press(VK_MENU);
    press(VK_DOWN);
    press(VK_DOWN);
    press(VK_ESCAPE);
    press(VK_ESCAPE);
    pump();
    // The loop's record while it ran.
    EXPECT_EQ(info.window, w);
    EXPECT_EQ(info.popups, 1);
    EXPECT_EQ(info.bar, menu_bar());
    EXPECT_EQ(info.level[0].menu, bar);
    // The system item counts as position 0, which is why Game is selected as 1 here although it is
    // item 0 of the menu.
    EXPECT_EQ(info.level[0].items, 5);  // the system item and four
    EXPECT_EQ(info.level[0].selected, 1);
    EXPECT_EQ(info.level[0].item, bar_item(0));
    EXPECT_EQ(info.level[1].menu, game);
    EXPECT_EQ(info.level[1].items, 7);
    EXPECT_EQ(info.level[1].selected, 1);
    EXPECT_EQ(info.level[1].item, item_rect);
    EXPECT_EQ(info.level[2].menu, 0);
    EXPECT_EQ(info.mouse, 0);
    const W16Rect p = info.level[1].rect;
    // The saved area is two pixels wider and higher than the popup, as the shadow covers those
    // pixels too.
    EXPECT_EQ(saved_rect, (W16Rect{p.left, p.top, static_cast<int16_t>(p.right + 2),
                                   static_cast<int16_t>(p.bottom + 2)}));
    // The saved area is packed in rows of its own width, so its index starts from its corner,
    // while the screen's uses the full screen width.
    for (int32_t y = saved_rect.top; y < saved_rect.bottom; ++y) {
        for (int32_t x = saved_rect.left; x < saved_rect.right; ++x) {
            ASSERT_EQ(saved_copy[(y - saved_rect.top) * (saved_rect.right - saved_rect.left) +
                                 (x - saved_rect.left)],
                      before[static_cast<size_t>(y) * w16_screen_w + x]);
        }
    }
    // Once the loop has ended the call fails and also clears the record, so old values cannot be
    // taken for current ones.
    EXPECT_FALSE(w16_menu_track_info(&info));
    EXPECT_EQ(info.window, 0);

    // The events in order, drawing left out.
    std::vector<std::pair<uint16_t, int16_t>> got;
    for (const ObsEvent &e : events) {
        // Takes a range of kinds, so it relies on the menu events having neighbouring numbers from
        // OBS_MENU_LOOP to OBS_POPUP_CLOSE.
        if (e.kind >= OBS_MENU_LOOP && e.kind <= OBS_POPUP_CLOSE)
            got.push_back({e.kind, e.p.menu.value});
    }
    // The value is 1 or 0 for the loop's start and end, the position for a selection and -1 for a
    // popup. The second and the last selection of 1 are Load in the popup and Game on the bar,
    // told again after the first Escape.
    const std::vector<std::pair<uint16_t, int16_t>> want = {
        {OBS_MENU_LOOP, 1},   {OBS_MENU_SELECT, 1},  {OBS_POPUP_OPEN, -1}, {OBS_MENU_SELECT, 0},
        {OBS_MENU_SELECT, 1}, {OBS_POPUP_CLOSE, -1}, {OBS_MENU_SELECT, 1}, {OBS_MENU_LOOP, 0},
    };
    EXPECT_EQ(got, want);
    const ObsEvent open = events_of(OBS_POPUP_OPEN)[0];
    EXPECT_EQ(open.window, w);
    EXPECT_EQ(open.p.menu.menu, game);
    EXPECT_EQ(open.p.menu.byte, 1);
    EXPECT_EQ(open.p.menu.rect, p);
    const ObsEvent close = events_of(OBS_POPUP_CLOSE)[0];
    EXPECT_EQ(close.p.menu.byte, 1);
    // The closing event gives the restored area with the shadow, the opening event the popup
    // alone.
    EXPECT_EQ(close.p.menu.rect, saved_rect);
    const ObsEvent start = events_of(OBS_MENU_LOOP)[0];
    EXPECT_EQ(start.p.menu.menu, bar);
    EXPECT_EQ(start.p.menu.rect, menu_bar());
    // The popup's rectangle and its two shadow strips were put back.
    int put_back = 0;
    for (const ObsEvent &e : events_of(OBS_DRAW)) put_back += e.p.draw->op == kDrawOpPopupClose;
    EXPECT_EQ(put_back, 3);
}

// The window is destroyed while its popup is being opened. The loop has to notice this after the
// message, drop the Return still queued and leave neither the loop flag nor the capture behind.
TEST_F(TrackTest, AWindowThatDiesEndsTheLoopWithoutACommand) {
    answer = [this](const Seen &s, uint32_t *) {
        if (s.message == WM_INITMENUPOPUP) w16_DestroyWindow(w);
        return false;
    };
    press(VK_MENU);
    press(VK_DOWN);
    press(VK_RETURN);
    pump();
    EXPECT_FALSE(w16_wnd_is_window(w));
    EXPECT_TRUE(only(take(), {WM_COMMAND}).empty());
    EXPECT_EQ(w16_sys_loop_active(), 0);
    EXPECT_EQ(w16_wnd_capture(), 0);
    MenuTrackInfo info;
    EXPECT_FALSE(w16_menu_track_info(&info));
}

// The keys are fed first because w16_SendMessage runs the whole loop before it returns. No pump
// follows, so the quit message is still pending and can be checked along with its code.
TEST_F(TrackTest, AQuitMessageEndsTheLoopAndIsPostedAgain) {
    answer = [](const Seen &s, uint32_t *) {
        if (s.message == WM_INITMENUPOPUP) w16_PostQuitMessage(7);
        return false;
    };
    feed({key_down(VK_DOWN), key_up(VK_DOWN)});
    w16_SendMessage(w, WM_SYSCOMMAND, SC_KEYMENU, 0);
    EXPECT_EQ(w16_sys_loop_active(), 0);
    EXPECT_EQ(w16_queue_quit_pending(), 1);
    EXPECT_EQ(g_quit_code, 7);
}

TEST_F(TrackTest, NoMenuStartsInsideAnotherModalLoop) {
    // The first call takes the loop flag and the second is refused, which is the state any other
    // modal loop leaves for the menu to find.
    ASSERT_EQ(w16_sys_loop_begin(), 1);
    EXPECT_EQ(w16_sys_loop_begin(), 0);
    press(VK_MENU);
    pump();
    EXPECT_TRUE(only(menu_messages(), {WM_INITMENU}).empty());
    // The flag has to be given back here, or the second half could not enter the menu either.
    w16_sys_loop_end();
    // A child window's system keys go to its parent.
    const uint16_t child = create("Plain", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, w);
    take();
    // The Escapes are queued before the message is sent, since the call returns only after the
    // loop has ended. One closes the Game popup opened by 'g', the other ends the loop.
    press(VK_ESCAPE);
    press(VK_ESCAPE);
    EXPECT_EQ(w16_SendMessage(child, WM_SYSCHAR, 'g', 0), 0);
    EXPECT_TRUE(same_sequence(only(menu_messages(), {WM_SYSCOMMAND, WM_INITMENU}),
                              {{w, WM_SYSCOMMAND, SC_KEYMENU, 'g'}, {w, WM_INITMENU, bar, 0}}));
}

// A command picked in the host's menu waits in g_menu_cmd until a poll can deliver it. Delivering
// it during the menu loop would run the game's command inside the modal loop.
TEST_F(TrackTest, HostMenuCommandsWaitForTheLoopAndNeedAnEnabledItem) {
    g_game_hmenu = bar;
    answer = [this](const Seen &s, uint32_t *) {
        if (s.message == WM_INITMENUPOPUP) {
            g_menu_cmd = 102;
            g_menu_cmd_hwnd = w;
            HostEvent e;
            // A poll that would normally deliver the command, made from inside the loop, must
            // leave it where it is.
            host_poll_event(&e);
            EXPECT_EQ(g_menu_cmd, 102);  // waits while the loop runs
        }
        return false;
    };
    press(VK_MENU);
    press(VK_DOWN);
    press(VK_ESCAPE);
    press(VK_ESCAPE);
    pump();
    EXPECT_EQ(g_menu_cmd, 0);
    // Exactly one WM_COMMAND: the command was held back, then sent once after the loop, and the
    // Escapes chose nothing themselves.
    EXPECT_TRUE(same_sequence(only(take(), {WM_COMMAND}), {{w, WM_COMMAND, 102, 0}}));
    answer = nullptr;
    // A grayed item's command is dropped.
    g_menu_cmd = 103;
    g_menu_cmd_hwnd = w;
    pump();
    // The waiting command is cleared although nothing was sent, so it cannot fire later if the
    // item is enabled.
    EXPECT_EQ(g_menu_cmd, 0);
    EXPECT_TRUE(only(take(), {WM_COMMAND}).empty());
}

}  // namespace menu_track_test_cpp
