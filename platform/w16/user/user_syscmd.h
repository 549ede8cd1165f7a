// The default handling of the window system commands: minimize, maximize,
// restore and close, and the modal move and size tracking of SC_MOVE and
// SC_SIZE, which moves a dotted outline over the screen with the mouse or
// the arrow keys and moves the window when the outline is accepted; and the
// tracking of a press on a caption's minimize or maximize box. Both loops
// hold the system modal loop flag of the menu tracking.
#pragma once

#include <cstdint>

#include "platform/w16/user/user_rect.h"

// 1 while the outline is drawn on the screen, and the rectangle last outlined.
extern int32_t g_outline_on;
extern W16Rect g_outline;

// Clears the outline state (USER reset).
void w16_syscmd_reset();
// WM_SYSCOMMAND for every command that is not a menu or scroll command.
void w16_syscmd(uint16_t hwnd, uint16_t wparam, int32_t lparam);
// Tracks a press at point (x low word, y high word) on the minimize box (1)
// or the maximize box (any other value).
void w16_syscmd_box(uint16_t hwnd, int box, uint32_t point);
// While the outline is shown: 1 with its rectangle and frame width 3; else 0.
int w16_sys_track_info(W16Rect *rect, int32_t *width);
