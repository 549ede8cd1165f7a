// What the message queue and the host synchronisation call in the window
// manager, the screen and the dialog manager: the focus and active windows,
// the validation count, the screen's following of the host window and the
// host's character input for a dialog. Declared here with the signatures
// those modules give them; until they exist, w16_standins.cpp links their
// plain versions (no window, nothing validated, nothing follows, no dialog).
#pragma once

#include <cstdint>

#include "platform/w16/kernel_calls.h"

// The focus and active windows (0 none).
extern uint16_t g_focus;
extern uint16_t g_active;
uint16_t w16_wnd_focus();
uint16_t w16_wnd_active();
// Raised whenever an update region is validated or thrown away.
extern uint32_t g_validations;
uint32_t w16_wnd_validations();
// Lets the emulated screen follow the host window's size.
void w16_screen_follow();
// Host character input meant for a dialog: 1 when nothing was posted, else
// the queue's result (0, or -1 when full).
int w16_dlg_post_char(uint16_t hwnd, uint16_t character, uint32_t lparam);
