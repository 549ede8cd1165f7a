// The menu loop: the system keys that enter it, the system commands that
// start it, and the loop itself with its selection, keyboard walking,
// mnemonics, mouse pointing and the command it posts when it ends.
#include "platform/w16/user/user_menutrack.h"

#include <new>

#include "platform/host/host.h"
#include "platform/vm/vm_scratch.h"
#include "platform/w16/kernel/w16_clock.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_calls.h"
#include "platform/w16/user/user_menutrack_int.h"
#include "platform/w16/user/user_modal.h"
#include "platform/w16/user/user_msg.h"
#include "platform/w16/user/user_scrolltrack.h"
#include "platform/w16/user/user_syscmd.h"
#include "platform/w16/user/user_wnd.h"

// Turns system keys and WM_SYSCOMMAND into a modal menu session and posts the command it ends
// with. w16_menu_sys_key sends WM_SYSCOMMAND, w16_menu_syscommand routes it, and menu_loop builds
// one MenuLoop and passes it through menu_start, menu_run and menu_finish in that order. The
// helpers work mostly on the deepest open level and finish the session by setting ml.end, which
// callers test again after a selection, because the message it sends may destroy the window. The
// globals outlive a session: the armed key, the flag against nesting and the loop that the queries
// read.
uint16_t g_armed = 0;
uint8_t g_sys_loop = 0;
MenuLoop *g_obs_mt = nullptr;

namespace {

// A second press on the system box this soon after the loop began closes the window.
constexpr int32_t kBoxCloseMs = 500;
// Bits of a key message's lparam: bit 30 is set when the key was already down, bit 29 while Alt is
// held.
constexpr uint32_t kKeyRepeatBit = 1u << 30;
constexpr uint32_t kKeyAltBit = 1u << 29;
// Either flag blocks opening and choosing, but such an item can still be selected and highlighted.
constexpr uint16_t kItemDisabled = MF_GRAYED | MF_DISABLED;

// Index 0 of level 0 is the system box only while sys_item is 1; otherwise it is the first item of
// the bar.
bool is_system_item(const MenuLoop &ml, int level, int32_t item) {
    return level == 0 && ml.level[0].sys_item && item == 0;
}

// The position of a level's item in its own menu.
uint16_t menu_position(const MenuLoop &ml, int level, int32_t item) {
    // With the box in front, bar index 1 is menu position 0. The box itself has no position, so
    // callers sort it out with is_system_item first.
    return static_cast<uint16_t>(level == 0 ? item - ml.level[0].sys_item : item);
}

// Asked after messages are sent, since the window procedure may destroy its own window while
// handling one.
bool loop_window_alive(const MenuLoop &ml) {
    return w16_wnd_is_window(ml.hwnd) != 0;
}

// A missing item reads as a separator in level_flags, so it cannot be selected either. Grayed
// items can.
bool item_selectable(const MenuLoop &ml, int level, int32_t item) {
    return (level_flags(ml, level, item) & MF_SEPARATOR) == 0;
}

bool item_has_submenu(const MenuLoop &ml, int level, int32_t item) {
    return is_system_item(ml, level, item) || (level_flags(ml, level, item) & MF_POPUP) != 0;
}

// Mnemonics and typed characters are compared in upper case (ASCII and the
// Latin-1 letters).
uint8_t mnemonic_upper(uint8_t c) {
    // 0xE9 becomes 0xC9, for instance. 0xF7 is the division sign, which has no capital, and the
    // capital of 0xFF lies outside Latin-1.
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) c -= 0x20;
    return c;
}

// Gives -1 for an item without a mnemonic, which matches no typed character because those compare
// as 0 to 255. The system box answers to the space of Alt+Space.
int32_t item_mnemonic(const MenuLoop &ml, int level, int32_t item) {
    if (is_system_item(ml, level, item)) return ' ';
    char shown[kMenuTextChars + 1];
    int32_t at = -1;
    w16_menu_display(level_text(ml, level, item), shown, sizeof shown, &at);
    return at < 0 ? -1 : mnemonic_upper(static_cast<uint8_t>(shown[at]));
}

// The next selectable item from an item in a direction, wrapping; -1 none.
int32_t step_selectable(const MenuLoop &ml, int level, int32_t from, int32_t dir) {
    const int32_t n = ml.level[level].count;
    // Starting from no selection, the first step must land on item 0 going forward or on item n -
    // 1 going back.
    if (from < 0) from = dir > 0 ? -1 : n;
    for (int32_t k = 1; k <= n; ++k) {
        // The double remainder keeps the index positive: with n = 5, from = 0 and dir = -1 it is
        // (-1 + 5) % 5 = 4. At k = n the search is back at its start, so a lone selectable item
        // finds itself. An empty level skips the loop and gives -1.
        const int32_t i = ((from + dir * k) % n + n) % n;
        if (item_selectable(ml, level, i)) return i;
    }
    return -1;
}

// Selects an item of a level (-1 none), redrawing it and telling the window;
// announce repeats the news of an unchanged selection.
void select_item(MenuLoop &ml, int level, int32_t item, bool announce = false) {
    MenuLevel &lv = ml.level[level];
    if (lv.selected == item && !announce) return;
    const int32_t old = lv.selected;
    // Stored before drawing, because the item drawing compares against lv.selected to pick its
    // colours; both the old and the new item are then redrawn.
    lv.selected = item;
    if (level >= 1) {
        popup_draw_item(ml, level, old);
        popup_draw_item(ml, level, item);
    } else if (old != item) {
        // The box is touched only when the selection enters or leaves it, while the bar highlight
        // is set on every change and cleared with -1 when the box or nothing is selected.
        if (lv.sys_item && (old == 0 || item == 0)) w16_wnd_sys_hilite(ml.hwnd, item == 0);
        w16_wnd_menu_hilite(ml.hwnd, item >= lv.sys_item ? item - lv.sys_item : -1);
    }
    w16_obs_menu(OBS_MENU_SELECT, ml.hwnd, lv.menu, static_cast<uint8_t>(level),
                 static_cast<int16_t>(item), item >= 0 ? &lv.items[item] : nullptr);
    // Losing the selection reaches the observation but sends no WM_MENUSELECT.
    if (item < 0) return;
    // Covers the box itself and the items of popups at or below the system menu, so that the
    // message names the system menu's handle for them.
    const bool sys = is_system_item(ml, level, item) || lv.system;
    const int32_t id = level_id(ml, level, item);
    uint16_t flags = static_cast<uint16_t>(level_flags(ml, level, item) & ~(MF_BYPOSITION | 0x80));
    flags |= MF_HILITE;
    if (sys) flags |= MF_SYSMENU;
    if (ml.mouse) flags |= MF_MOUSESELECT;
    // The low word of lparam holds the flags and the high word the menu handle; wparam is the
    // item's id, or 0 for a missing item.
    w16_send(ml.hwnd, WM_MENUSELECT, static_cast<uint16_t>(id < 0 ? 0 : id),
             static_cast<uint32_t>(sys ? ml.sysmenu : lv.menu) << 16 | flags);
    // Callers test ml.end after select_item before they open or choose anything.
    if (!loop_window_alive(ml)) ml.end = 1;
}

void close_popups_to(MenuLoop &ml, int level) {
    while (ml.open > level) popup_hide(ml);
}

// Opens the popup of the deepest level's selected item; direction +1
// selects its first selectable item, -1 its last, 0 none.
void open_popup(MenuLoop &ml, int32_t direction) {
    const int level = ml.open;
    // With four levels, an item in a level 3 popup cannot open another one.
    if (level >= kMenuLevels - 1) return;
    const int32_t item = ml.level[level].selected;
    if (item < 0 || !item_has_submenu(ml, level, item)) return;
    if ((level_flags(ml, level, item) & kItemDisabled) != 0) return;
    const bool sys = is_system_item(ml, level, item);
    // For a popup item level_id yields the submenu's handle; a missing item yields -1, which the
    // next test rejects along with 0.
    const int32_t submenu = sys ? ml.sysmenu : level_id(ml, level, item);
    if (submenu < 1) return;
    // Sent before popup_show so that changes the window makes to the submenu are counted and
    // measured. The high word of lparam is 1 for the system menu, and the low word is the position
    // in the parent menu otherwise.
    w16_send(ml.hwnd, WM_INITMENUPOPUP, static_cast<uint16_t>(submenu),
             sys ? 0x10000u : menu_position(ml, level, item));
    if (!loop_window_alive(ml)) {
        ml.end = 1;
        return;
    }
    if (!popup_show(ml, level + 1, static_cast<uint16_t>(submenu))) return;
    const MenuLevel &lv = ml.level[ml.open];
    w16_obs_menu(OBS_POPUP_OPEN, ml.hwnd, lv.menu, static_cast<uint8_t>(ml.open), -1, &lv.rect);
    // Starting at -1, a positive direction finds the first selectable item and a negative one the
    // last. If there is none, the popup opens with no selection.
    if (direction != 0) select_item(ml, ml.open, step_selectable(ml, ml.open, -1, direction));
}

// Closes the deepest popup and tells the selection of the level now deepest.
void back_out(MenuLoop &ml) {
    popup_hide(ml);
    // The parent's selection has not changed, so without announce select_item would return early
    // and the window would not hear which item is current again.
    select_item(ml, ml.open, ml.level[ml.open].selected, true);
}

// Chooses the deepest level's selected item: a submenu opens instead, a
// grayed or disabled item or a separator does nothing.
void choose_item(MenuLoop &ml, uint32_t lparam) {
    const int level = ml.open;
    const MenuLevel &lv = ml.level[level];
    const int32_t item = lv.selected;
    if (item < 0) return;
    // open_popup makes its own check for disabled items, so a grayed submenu item neither opens
    // nor ends the loop.
    if (item_has_submenu(ml, level, item)) {
        open_popup(ml, 1);
        return;
    }
    if ((level_flags(ml, level, item) & (kItemDisabled | MF_SEPARATOR)) != 0) return;
    // Only records the choice. menu_finish posts it after the popups are gone, and lparam is kept
    // just for system commands.
    ml.command = static_cast<uint16_t>(level_id(ml, level, item));
    ml.chosen = 1;
    ml.system_command = lv.system;
    ml.command_lparam = lv.system ? static_cast<int32_t>(lparam) : 0;
    ml.end = 1;
}

// The mouse points at an item of a level (-1 none).
void point_at_item(MenuLoop &ml, int level, int32_t item) {
    if (level == 0) {
        // A gap in the bar leaves the selection and the open popup as they are.
        if (item < 0) return;
        // Pointing at the item already selected keeps its popup, so small mouse movements do not
        // close and reopen it.
        if (item == ml.level[0].selected) {
            if (ml.open == 0) open_popup(ml, 0);
            return;
        }
        close_popups_to(ml, 0);
        select_item(ml, 0, item);
        if (!ml.end) open_popup(ml, 0);
        return;
    }
    if (item < 0 || !item_selectable(ml, level, item)) return;
    // Deeper popups stay only if the pointer is on the item they hang from; pointing at another
    // item of this level closes them before the selection moves.
    if (!(ml.open > level && ml.level[level].selected == item)) close_popups_to(ml, level);
    select_item(ml, level, item);
    // Direction 0 opens the submenu without selecting in it, leaving that to the pointer.
    if (!ml.end && ml.open == level && item_has_submenu(ml, level, item)) open_popup(ml, 0);
}

// A typed character: the items of the deepest level with that mnemonic,
// searched from after the selected one.
void typed_character(MenuLoop &ml, uint8_t typed) {
    const int level = ml.open;
    const MenuLevel &lv = ml.level[level];
    const int32_t c = mnemonic_upper(typed);
    int32_t first = -1;
    int32_t matches = 0;
    for (int32_t k = 1; k <= lv.count; ++k) {
        // Begins after the selection and ends on it. With count 5 and selected 2 the order is 3,
        // 4, 0, 1, 2; with selected -1 it starts at 0.
        const int32_t i = (lv.selected + k + lv.count) % lv.count;
        if (!item_selectable(ml, level, i) || item_mnemonic(ml, level, i) != c) continue;
        if (first < 0) first = i;
        // Counting goes on after the first hit, because a popup item is chosen at once only when
        // its mnemonic is unique there.
        ++matches;
    }
    if (first < 0) {
        w16_MessageBeep(0);
        return;
    }
    select_item(ml, level, first);
    if (ml.end) return;
    if (level >= 1) {
        // With several matches the selection just moves on, and typing the character again reaches
        // the next one. On the bar the first match is acted on whatever the count.
        if (matches == 1) choose_item(ml, 0);
    } else if (item_has_submenu(ml, 0, first)) {
        open_popup(ml, 1);
    } else {
        choose_item(ml, 0);
    }
}

// The next bar item in a direction, its popup opened when one was open.
void bar_step(MenuLoop &ml, int32_t dir) {
    const MenuLevel &bar = ml.level[0];
    // Wraps both ways: with count 4 and selected 0, a step of -1 gives (0 - 1 + 4) % 4 = 3. The
    // box takes part as item 0. The remainder needs a count above 0, which menu_loop ensures
    // before starting.
    const int32_t item = bar.selected < 0 ? 0 : (bar.selected + dir + bar.count) % bar.count;
    // Read before closing, since closing the popups brings ml.open down to 0.
    const bool was_open = ml.open > 0;
    close_popups_to(ml, 0);
    select_item(ml, 0, item);
    if (!ml.end && was_open) open_popup(ml, 1);
}

// Handles one key down for the deepest open level. The bar and the popups give the same key
// different meanings: the vertical arrows open from the bar but walk inside a popup.
void menu_key(MenuLoop &ml, uint16_t vk, uint32_t msg_at) {
    const int level = ml.open;
    const int32_t sel = ml.level[level].selected;
    switch (vk) {
        case VK_RETURN:
            choose_item(ml, 0);
            break;
        case VK_MENU:
        case VK_F10:
            // Ends without setting chosen, so menu_finish posts no command.
            ml.end = 1;
            break;
        case VK_ESCAPE:
            if (level == 0) {
                ml.end = 1;
            } else {
                back_out(ml);
            }
            break;
        case VK_HOME:
        case VK_END:
            if (level >= 1) {
                select_item(ml, level, step_selectable(ml, level, -1, vk == VK_HOME ? 1 : -1));
            }
            break;
        case VK_UP:
        case VK_DOWN:
            if (level == 0) {
                // Up opens the popup with its last selectable item, Down with its first.
                open_popup(ml, vk == VK_UP ? -1 : 1);
            } else {
                select_item(ml, level, step_selectable(ml, level, sel, vk == VK_UP ? -1 : 1));
            }
            break;
        case VK_LEFT:
            // In a nested popup Left goes back one level; in a first-level popup or on the bar it
            // moves to the neighbouring bar item.
            if (level >= 2) {
                back_out(ml);
            } else {
                bar_step(ml, -1);
            }
            break;
        case VK_RIGHT:
            // A disabled submenu item is treated like a plain one here, so Right goes on to the
            // next bar item instead of being stuck.
            if (level >= 1 && sel >= 0 && item_has_submenu(ml, level, sel) &&
                (level_flags(ml, level, sel) & kItemDisabled) == 0) {
                open_popup(ml, 1);
            } else {
                bar_step(ml, 1);
            }
            break;
        default:
            // Keys without a meaning of their own are translated into character messages, which
            // menu_run takes on a later pass and hands to typed_character.
            w16_TranslateMessage(msg_at);
            break;
    }
}

// The deepest open level whose rectangle holds the point, with the item
// under it (-1 none); -1 outside every level.
int hit_level(const MenuLoop &ml, int32_t x, int32_t y, int32_t *item) {
    *item = -1;
    // The search runs from the deepest popup down, because a deeper one may lie over its parent
    // and must win the point.
    int level = -1;
    for (int k = ml.open; k >= 1 && level < 0; --k) {
        if (modal_holds(ml.level[k].rect, x, y)) level = k;
    }
    if (level < 0) {
        const MenuLevel &bar = ml.level[0];
        // The box has its own rectangle, so it is tested apart from the bar's.
        if (modal_holds(ml.bar, x, y) || (bar.sys_item && modal_holds(bar.items[0], x, y)))
            level = 0;
    }
    // From here a level was hit, but item can stay -1, for instance on a popup's one-pixel border.
    if (level < 0) return -1;
    const MenuLevel &lv = ml.level[level];
    for (int32_t i = 0; i < lv.count; ++i) {
        if (modal_holds(lv.items[i], x, y)) {
            *item = i;
            break;
        }
    }
    return level;
}

void menu_mouse(MenuLoop &ml, const W16Msg &m) {
    const uint16_t message = modal_client_form(m.message);
    int32_t item = -1;
    const int level = hit_level(ml, m.x, m.y, &item);
    const uint32_t point = modal_point(m.x, m.y);
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // Set before pointing, so that the WM_MENUSELECT sent below carries MF_MOUSESELECT and
            // a loop started by keyboard begins to follow mouse moves.
            ml.mouse = 1;
            if (level < 0) {
                ml.end = 1;
            } else if (ml.from_box && is_system_item(ml, level, item) &&
                       static_cast<int32_t>(m.time - ml.start_ms) <= kBoxCloseMs) {
                ml.command = SC_CLOSE;
                ml.chosen = 1;
                ml.system_command = 1;
                ml.command_lparam = static_cast<int32_t>(point);
                ml.end = 1;
            } else if (level == 0 && item >= 0 && item == ml.level[0].selected && ml.open > 0) {
                ml.end = 1;
            } else {
                point_at_item(ml, level, item);
            }
            break;
        case WM_MOUSEMOVE:
            // Until a button has been pressed, mouse moves do not disturb the keyboard selection.
            if (ml.mouse && level >= 0) point_at_item(ml, level, item);
            break;
        case WM_LBUTTONUP:
            if (level < 0) {
                ml.end = 1;
            } else if (level >= 1 && item >= 0 && ml.mouse) {
                // Pointing first brings the selection to the item under the release, even if no
                // move message came before it.
                point_at_item(ml, level, item);
                // Only the item under the pointer is chosen: a separator,
                // which pointing leaves unselected, chooses nothing.
                if (!ml.end && level == ml.open && ml.level[level].selected == item &&
                    !item_has_submenu(ml, level, item)) {
                    choose_item(ml, point);
                }
            } else if (level == 0 && item >= 0 && ml.open == 0 && ml.mouse &&
                       item == ml.level[0].selected && !item_has_submenu(ml, 0, item)) {
                choose_item(ml, 0);
            }
            break;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            // A right press outside ends the loop, and one inside is ignored.
            if (level < 0) ml.end = 1;
            break;
        default:
            break;
    }
}

// The start: a click on the bar or the box, Alt or F10 alone, or Alt with a
// character.
void menu_start(MenuLoop &ml, uint16_t command, int32_t lparam) {
    MenuLevel &bar = ml.level[0];
    if (command == SC_MOUSEMENU) {
        ml.mouse = 1;
        int32_t item = -1;
        for (int32_t i = 0; i < bar.count && item < 0; ++i) {
            // The point is packed with x in the low word and y in the high word; the casts keep
            // negative screen coordinates negative.
            if (modal_holds(bar.items[i], static_cast<int16_t>(lparam),
                            static_cast<int16_t>(lparam >> 16)))
                item = i;
        }
        if (item < 0) {
            // menu_run then makes no pass, but menu_finish still runs and takes back the capture.
            ml.end = 1;
            return;
        }
        select_item(ml, 0, item);
        if (!ml.end) open_popup(ml, 0);
    } else if (lparam == 0) {
        // Passes over the box to the first item of the bar. With only the box, sys_item and count
        // are both 1 and item 0 is taken.
        select_item(ml, 0, bar.sys_item < bar.count ? bar.sys_item : 0);
    } else {
        const uint8_t typed = static_cast<uint8_t>(lparam);
        // A match is looked for first because a miss must end the loop here, while typed_character
        // beeps and lets it run on. With nothing selected yet, its search starts at item 0.
        for (int32_t i = 0; i < bar.count; ++i) {
            if (item_mnemonic(ml, 0, i) == mnemonic_upper(typed)) {
                typed_character(ml, typed);
                return;
            }
        }
        w16_MessageBeep(0);
        ml.end = 1;
    }
}

void menu_run(MenuLoop &ml) {
    const uint32_t mark = w16_scratch_mark();
    const uint32_t msg_at = w16_scratch_alloc(kModalMsgBytes);
    // Without a message buffer the loop body is skipped, and control falls through to the release
    // and to menu_finish.
    if (msg_at == 0) ml.end = 1;
    while (!ml.end) {
        W16Msg m;
        const ModalTake got = modal_take(msg_at, &m);
        if (got == ModalTake::Quit) {
            // Choosing an item also sets ml.end, so a quit seen here always finds nothing chosen
            // and no command is posted.
            ml.end = 1;
        } else if (got == ModalTake::Message) {
            if (modal_is_mouse(m.message)) {
                menu_mouse(ml, m);
            } else if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
                menu_key(ml, m.wparam, msg_at);
            } else if (m.message == WM_CHAR || m.message == WM_SYSCHAR) {
                // Control characters are dropped, so they cause no beep.
                if (m.wparam >= 0x20) typed_character(ml, static_cast<uint8_t>(m.wparam));
            } else if (m.message < WM_KEYFIRST || m.message > WM_KEYLAST) {
                w16_DispatchMessage(msg_at);
            }
        }
        // Checked on every pass, even one that took no message, because the window or the mouse
        // capture can be lost while something else is handled.
        if (!loop_window_alive(ml) || w16_wnd_capture() != ml.hwnd) ml.end = 1;
    }
    w16_scratch_release(mark);
}

void menu_finish(MenuLoop &ml) {
    // Popups go first, while the loop is still published and their saved pixels exist.
    close_popups_to(ml, 0);
    const MenuLevel &bar = ml.level[0];
    const bool lives = loop_window_alive(ml);
    w16_wnd_menu_hilite(ml.hwnd, -1);
    if (bar.sys_item && bar.selected == 0) w16_wnd_sys_hilite(ml.hwnd, 0);
    // A flags word of 0xFFFF with a zero menu handle is the standard sign that the menu has
    // closed.
    if (lives) w16_send(ml.hwnd, WM_MENUSELECT, 0, 0xFFFF);
    if (w16_wnd_capture() == ml.hwnd) w16_ReleaseCapture();
    // Asked again because the message just sent or the release of the capture may have destroyed
    // the window. The command is posted, not sent, so it is handled after this loop has been torn
    // down.
    if (ml.chosen && loop_window_alive(ml)) {
        if (ml.system_command) {
            w16_queue_post(ml.hwnd, WM_SYSCOMMAND, ml.command,
                           static_cast<uint32_t>(ml.command_lparam));
        } else {
            w16_queue_post(ml.hwnd, WM_COMMAND, ml.command, 0);
        }
    }
}

void menu_loop(uint16_t hwnd, uint16_t wparam, int32_t lparam) {
    // The low four bits of a system command carry extra detail and are masked off before
    // comparing.
    const uint16_t command = wparam & 0xFFF0;
    const uint32_t style = w16_wnd_style(hwnd);
    if ((style & WS_CHILD) != 0) return;
    const uint16_t menu = w16_GetMenu(hwnd);
    W16Rect box;
    int dialog_frame = 0;
    const bool has_box = w16_wnd_sys_box(hwnd, &box, &dialog_frame) != 0;
    if (menu == 0 && !has_box) return;
    // The box comes first when the command carries 3 in its low bits for the mouse, for Alt+Space,
    // or when the window has no menu of its own.
    const bool system_first = has_box && (wparam == SC_MOUSEMENU + 3 ||
                                          (command == SC_KEYMENU && lparam == ' ') || menu == 0);
    g_armed = 0;
    // Some modal loop is already running, so nothing has been allocated yet and its flag must stay
    // set.
    if (g_sys_loop) return;
    g_sys_loop = 1;
    // Placement new on host memory means the destructor call and host_free at the end must be made
    // by hand, on every path from here on.
    MenuLoop &ml = *new (host_alloc(sizeof(MenuLoop))) MenuLoop{};
    ml.hwnd = hwnd;
    MenuLevel &bar = ml.level[0];
    bar.menu = menu;
    if (has_box) {
        ml.sysmenu = w16_menu_system(style, dialog_frame);
        bar.sys_item = 1;
        bar.items[0] = box;
    }
    ml.from_box = command == SC_MOUSEMENU && system_first;
    ml.start_ms = w16_clock_tick_count();
    const uint16_t init = (system_first && ml.sysmenu != 0) || menu == 0 ? ml.sysmenu : menu;
    // Sent before the bar is measured, as the window may change its menu in response.
    w16_send(hwnd, WM_INITMENU, init, 0);
    if (loop_window_alive(ml)) {
        // With a box, the bar's items start at index 1 and one slot fewer is offered. If the
        // window died, count stays 0 and the whole session is skipped.
        bar.count = bar.sys_item + w16_wnd_menu_bar(hwnd, &ml.bar, bar.items + bar.sys_item,
                                                    kMenuItems - bar.sys_item);
    }
    const bool tracked = bar.count > 0;
    if (tracked) {
        // Published before menu_start, so the queries already see the first selection and popup.
        g_obs_mt = &ml;
        w16_obs_menu(OBS_MENU_LOOP, hwnd, menu, 0, 1, &ml.bar);
        w16_SetCapture(hwnd);
        menu_start(ml, command, lparam);
        menu_run(ml);
        menu_finish(ml);
    }
    g_armed = 0;
    g_sys_loop = 0;
    // Must be cleared before the loop is freed, because the query functions read through this
    // pointer.
    g_obs_mt = nullptr;
    if (tracked) w16_obs_menu(OBS_MENU_LOOP, hwnd, menu, 0, 0, &ml.bar);
    ml.~MenuLoop();
    host_free(&ml);
}

}  // namespace

// ---- Item access for the popups ------------------------------------------------------

uint16_t level_flags(const MenuLoop &ml, int level, int32_t item) {
    if (is_system_item(ml, level, item)) return MF_POPUP;
    const int32_t flags =
        w16_menu_item_flags(ml.level[level].menu, menu_position(ml, level, item), MF_BYPOSITION);
    return flags < 0 ? MF_SEPARATOR : static_cast<uint16_t>(flags);
}

int32_t level_id(const MenuLoop &ml, int level, int32_t item) {
    if (is_system_item(ml, level, item)) return ml.sysmenu;
    return w16_menu_item_id(ml.level[level].menu, menu_position(ml, level, item));
}

const char *level_text(const MenuLoop &ml, int level, int32_t item) {
    // The ampersand marks the space after it as the mnemonic.
    if (is_system_item(ml, level, item)) return "& ";
    const char *text =
        w16_menu_item_text(ml.level[level].menu, menu_position(ml, level, item), MF_BYPOSITION);
    // Callers search and measure the text without a null test.
    return text != nullptr ? text : "";
}

// ---- Interfaces ------------------------------------------------------------------------

void w16_menu_track_reset() {
    g_armed = 0;
    g_sys_loop = 0;
    // Drops the pointer without freeing; the memory belongs to menu_loop.
    g_obs_mt = nullptr;
}

// A caller that gets 0 must not call w16_sys_loop_end, or it would clear the flag of the loop that
// is running.
int w16_sys_loop_begin() {
    if (g_sys_loop) return 0;
    g_sys_loop = 1;
    return 1;
}

void w16_sys_loop_end() {
    g_sys_loop = 0;
}

int w16_sys_loop_active() {
    return g_sys_loop;
}

int32_t w16_menu_sys_key(uint16_t hwnd, uint16_t message, uint16_t wparam, int32_t lparam) {
    // Child windows have no menu bar to enter, so the key climbs through the parents' window
    // procedures.
    if ((w16_wnd_style(hwnd) & WS_CHILD) != 0) {
        const uint16_t parent = w16_GetParent(hwnd);
        return parent != 0 ? static_cast<int32_t>(
                                 w16_send(parent, message, wparam, static_cast<uint32_t>(lparam)))
                           : 0;
    }
    const uint32_t bits = static_cast<uint32_t>(lparam);
    switch (message) {
        case WM_SYSKEYDOWN:
            if (wparam == VK_F10) {
                g_armed = VK_F10;
            } else if (wparam == VK_MENU) {
                // A repeated Alt disarms, so releasing Alt after holding it down does not enter
                // the menu.
                g_armed = (bits & kKeyRepeatBit) != 0 ? 0 : VK_MENU;
            } else {
                // Another key pressed while Alt is down makes it a key combination, and the later
                // release of Alt must not open the menu.
                g_armed = 0;
                if ((bits & kKeyAltBit) != 0 && wparam == VK_F4)
                    w16_queue_post(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            break;
        case WM_SYSKEYUP:
            if (g_armed != 0 && wparam == g_armed) {
                // Cleared before sending, because the send can run the whole menu loop before it
                // returns.
                g_armed = 0;
                w16_send(hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
            }
            g_armed = 0;
            break;
        case WM_SYSCHAR:
            g_armed = 0;
            // Alt+F arrives with lparam 'f' or 'F', which menu_start treats as a typed mnemonic;
            // lparam 0 above means the key alone.
            if (wparam >= 0x20) w16_send(hwnd, WM_SYSCOMMAND, SC_KEYMENU, wparam);
            break;
        default:
            break;
    }
    return 0;
}

int32_t w16_menu_syscommand(uint16_t hwnd, uint16_t wparam, int32_t lparam) {
    const uint16_t command = wparam & 0xFFF0;
    if (command == SC_VSCROLL || command == SC_HSCROLL) {
        w16_scroll_track(hwnd, command == SC_VSCROLL ? 1 : 0, static_cast<uint32_t>(lparam));
    } else if (command == SC_KEYMENU || command == SC_MOUSEMENU) {
        // The unmasked wparam is passed on, since menu_loop reads its low bits to recognise the
        // system box.
        menu_loop(hwnd, wparam, lparam);
    } else {
        w16_syscmd(hwnd, wparam, lparam);
    }
    return 0;
}

int w16_menu_track_info(MenuTrackInfo *out) {
    *out = MenuTrackInfo{};
    const MenuLoop *ml = g_obs_mt;
    if (ml == nullptr) return 0;
    out->window = ml->hwnd;
    out->popups = static_cast<uint16_t>(ml->open);
    out->bar = ml->bar;
    for (int k = 0; k <= ml->open; ++k) {
        const MenuLevel &lv = ml->level[k];
        MenuTrackLevel &o = out->level[k];
        o.menu = lv.menu;
        o.system = static_cast<uint8_t>(lv.system);
        o.items = static_cast<uint16_t>(lv.count);
        o.selected = static_cast<int16_t>(lv.selected);
        // The bar's rectangle is kept in MenuLoop; the rect of level 0 stays unset.
        o.rect = k == 0 ? ml->bar : lv.rect;
        // With no selection the item's rectangle stays zeroed.
        if (lv.selected >= 0) o.item = lv.items[lv.selected];
    }
    out->mouse = static_cast<uint8_t>(ml->mouse);
    return 1;
}

int w16_menu_track_item(uint16_t menu, int32_t index, W16Rect *rect) {
    const MenuLoop *ml = g_obs_mt;
    if (ml == nullptr || index < 0 || index >= kMenuItems) return 0;
    // Starts above the bar, so bar items are not found; if one menu is open at two levels, the
    // shallower one answers.
    for (int k = 1; k <= ml->open; ++k) {
        const MenuLevel &lv = ml->level[k];
        if (lv.menu == menu && index < lv.count) {
            *rect = lv.items[index];
            return 1;
        }
    }
    return 0;
}

int w16_menu_track_saved(int32_t level, W16Rect *rect, const uint8_t **pixels) {
    const MenuLoop *ml = g_obs_mt;
    if (ml == nullptr || level < 1 || level > ml->open) return 0;
    const MenuLevel &lv = ml->level[level];
    // Nothing was saved for this popup. Otherwise the pixels handed out stay owned by the level
    // and are gone once popup_hide frees them.
    if (lv.saved == nullptr) return 0;
    *rect = lv.saved_rect;
    *pixels = lv.saved;
    return 1;
}
