// The window and menu queries through which the host's menu bar reads the
// game's menus (mirroring them): the window manager's (user_wnd.h), the
// menus' (user_menu.h) and the desktop.
#pragma once

#include <cstdint>

#include "platform/w16/user_menu.h"
#include "platform/w16/user_wnd.h"

// The emulated desktop window (0 before the emulation is set up).
uint16_t w16_wnd_desktop();

// Installs the queries as the host's menu source.
void w16_host_menu_install();
