// The window and menu queries through which the host's menu bar reads the
// game's menus (mirroring them): the window manager's (user_wnd.h, the
// desktop among them) and the menus' (user_menu.h).
#pragma once

#include <cstdint>

#include "platform/w16/user/user_menu.h"
#include "platform/w16/user/user_wnd.h"

// Installs the queries as the host's menu source.
void w16_host_menu_install();
