// The menu loop's state, shared by the loop (user_menutrack.cpp) and its
// popups (user_menutrack_popup.cpp) and by nothing else.
#pragma once

#include <cstdint>

#include "platform/w16/user/user_menu.h"
#include "platform/w16/user/user_rect.h"

inline constexpr int kMenuLevels = 4;  // the bar and up to three popups

// The menu bar (level 0) or one open popup.
struct MenuLevel {
    uint16_t menu = 0;
    int32_t sys_item = 0;  // level 0: item 0 is the system-menu box, the bar's items follow
    int32_t system = 0;    // a popup of the system menu or below it
    int32_t count = 0;
    int32_t selected = -1;
    W16Rect rect;               // a popup's rectangle
    int32_t text_width = 0;     // a popup's widest display text
    W16Rect items[kMenuItems];  // screen coordinates
    W16Rect saved_rect;         // the screen under the popup and its shadow
    uint8_t *saved = nullptr;   // its pixels, saved_rect width bytes a row
};

struct MenuLoop {
    uint16_t hwnd = 0;
    int32_t open = 0;  // open popups, 0 to 3
    MenuLevel level[kMenuLevels];
    W16Rect bar;
    int32_t mouse = 0;  // set by SC_MOUSEMENU and by any left press in the loop
    int32_t end = 0;
    uint16_t command = 0;
    int32_t chosen = 0;
    int32_t system_command = 0;
    int32_t command_lparam = 0;
    uint16_t sysmenu = 0;
    int32_t from_box = 0;   // opened by a click on the system box
    uint32_t start_ms = 0;  // tick count at the start
};

// Item access of a level (the system item included): MF_ flags, a missing
// item reading as a separator; the id (the system menu for the system item),
// -1 for a missing item; the text.
uint16_t level_flags(const MenuLoop &ml, int level, int32_t item);
int32_t level_id(const MenuLoop &ml, int level, int32_t item);
const char *level_text(const MenuLoop &ml, int level, int32_t item);

// The popups on the screen.
// Lays out and places the popup of a submenu for the selected item of the
// level below it, saves the screen under it and draws it; 0 when it has no
// items.
int popup_show(MenuLoop &ml, int level, uint16_t submenu);
// Puts the screen under the deepest popup back and frees what was saved.
void popup_hide(MenuLoop &ml);
// Draws one popup whole, or one of its items, clipped to the screen less the
// deeper popups.
void popup_draw(const MenuLoop &ml, int level);
void popup_draw_item(const MenuLoop &ml, int level, int32_t item);
// Tells the window manager the rectangles of the open popups and shadows.
void popup_overlays(const MenuLoop &ml);
