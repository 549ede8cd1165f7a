// What the message queue and the host synchronisation call in the window
// manager (user_wnd.h: the focus and active windows, the validation count,
// the screen's following of the host window) and the dialog manager (the
// host's character input for a dialog, declared here with its signature;
// until the dialog manager exists, w16_standins.cpp links its plain version).
#pragma once

#include <cstdint>

#include "platform/w16/kernel_calls.h"
#include "platform/w16/user_wnd.h"

// Host character input meant for a dialog: 1 when nothing was posted, else
// the queue's result (0, or -1 when full).
int w16_dlg_post_char(uint16_t hwnd, uint16_t character, uint32_t lparam);
