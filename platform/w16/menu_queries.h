// The window and menu queries through which the host's menu bar reads the
// game's menus (mirroring them): the window manager's (user_wnd.h), the
// menus' (user_calls.h) and these.
#pragma once

#include <cstdint>

#include "platform/w16/user_calls.h"
#include "platform/w16/user_wnd.h"

// The emulated desktop window (0 before the emulation is set up).
uint16_t w16_wnd_desktop();
// Items of the menu (at most 48); -1 for a handle that names no menu.
int32_t w16_menu_count(uint16_t menu);
// The command id of the item at that position, or for a popup the handle of
// its menu; -1 for a handle that names no menu or a position beyond the items.
int32_t w16_menu_item_id(uint16_t menu, uint16_t item);

// Installs the queries as the host's menu source.
void w16_host_menu_install();
