// The guarded queries of menus and menu tracking.
#include <algorithm>
#include <cstring>

#include "platform/w16/obs/w16q.h"
#include "platform/w16/obs/w16q_int.h"
#include "platform/w16/user/user_menu.h"
#include "platform/w16/user/user_menutrack.h"
#include "platform/w16/user/user_wnd.h"

namespace w16q_menu {
namespace {

constexpr int kBarItems = 48;

// Where a top-level window showing the menu as its bar has the item: 1 with
// the rectangle, else 0.
int bar_item(uint16_t menu, int32_t index, W16Rect *rect) {
    // The search ends at the first top-level window with this menu, even when its bar lacks the
    // item.
    for (uint16_t h = w16_wnd_first_child(w16_wnd_desktop()); h != 0; h = w16_wnd_next(h)) {
        if (w16_GetMenu(h) != menu) continue;
        W16Rect bar;
        W16Rect items[kBarItems];
        const int n = w16_wnd_menu_bar(h, &bar, items, kBarItems);
        // The caller has ruled out a negative index, so this also covers a bar without items.
        if (index >= n) return 0;
        *rect = items[index];
        return 1;
    }
    return 0;
}

}  // namespace
}  // namespace w16q_menu

int w16q_menu_state(MenuTrackInfo *out) {
    return w16_menu_track_info(out);
}

// Clears the answer first, so a failing call leaves a blank item with mnemonic -1. A bad menu
// handle is counted; an index out of range just gives 0.
int w16q_menu_item(uint16_t menu, int32_t index, MenuItemInfo *out) {
    *out = MenuItemInfo{};
    out->mnemonic = -1;
    const int32_t count = w16_menu_count(menu);
    if (count < 0) {
        w16q_fail_handle(menu);
        return 0;
    }
    // Checked before the index is narrowed to 16 bits: 65536 would otherwise turn into item 0.
    if (index < 0 || index >= count) return 0;
    const uint16_t position = static_cast<uint16_t>(index);
    const char *text = w16_menu_item_text(menu, position, MF_BYPOSITION);
    const int32_t flags = w16_menu_item_flags(menu, position, MF_BYPOSITION);
    const int32_t id = w16_menu_item_id(menu, position);
    if (text == nullptr || flags < 0 || id < 0) return 0;
    out->flags = static_cast<uint16_t>(flags);
    out->id = static_cast<uint16_t>(id);
    // The copy may fill all but the last byte, which the clearing above left as the terminator.
    std::strncpy(out->text, text, sizeof out->text - 1);
    int32_t mnemonic = -1;
    w16_menu_display(text, out->display, sizeof out->display, &mnemonic);
    out->mnemonic = static_cast<int16_t>(mnemonic);
    // Menu tracking is asked first; the window bars are searched only when it does not place the
    // item.
    if (w16_menu_track_item(menu, index, &out->rect) == 1 ||
        w16q_menu::bar_item(menu, index, &out->rect) == 1) {
        out->on_screen = 1;
    } else {
        out->rect = W16Rect{};
    }
    return 1;
}

// menu and bar may be null and are filled only on success. A dead window is counted as a failed
// handle; a living one without a menu gives 0 uncounted.
int w16q_menu_bar(uint16_t hwnd, uint16_t *menu, W16Rect *bar, W16Rect *items, int capacity) {
    if (menu != nullptr) *menu = 0;
    if (bar != nullptr) *bar = W16Rect{};
    if (items != nullptr && capacity > 0) std::fill(items, items + capacity, W16Rect{});
    if (!w16_wnd_exists(hwnd)) {
        w16q_fail_handle(hwnd);
        return 0;
    }
    const uint16_t m = w16_GetMenu(hwnd);
    if (m == 0 || capacity <= 0 || items == nullptr) return 0;
    W16Rect r;
    const int n = w16_wnd_menu_bar(hwnd, &r, items, capacity);
    if (n <= 0) return 0;
    if (menu != nullptr) *menu = m;
    if (bar != nullptr) *bar = r;
    return n;
}

int w16q_menu_saved(int32_t level, W16Rect *rect, const uint8_t **pixels) {
    return w16_menu_track_saved(level, rect, pixels);
}
