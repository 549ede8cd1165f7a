// The game's facts that the Windows emulation needs, in one place: the class
// of its main window, its preferences record with the saved layout of its
// three windows, and its main dialog. main installs them at start-up
// (startup_host_tables); the tests that play the game's part install them too.
#pragma once

#include "platform/w16/user/user_wnd.h"

inline constexpr W16GameFacts kGameFacts = {
    .main_class = "ZAN",
    .prefs = 0x1420'17B2,
    .prefs_bytes = 26,
    .layout =
        {
            {"ZAN", 0, 160, 160, {165, 0, 0, 0}},
            {"WdwSmMap", 8, 80, 50, {0, 0, 166, 127}},
            {"WdwStatus", 16, 140, 87, {0, 126, 166, 458}},
        },
    .main_dialog = 129,
    .main_dialog_class = "ZANDIALOG",
    .main_dialog_cx = 305,
    .main_dialog_cy = 120,
    .fitted_dialog_cx = 303,
    .fitted_dialog_cy = 119,
};
