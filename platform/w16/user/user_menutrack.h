// The modal menu loop of the emulated windows: what happens between an Alt
// key, F10, Alt+letter or a click on a menu bar or system-menu box and the
// WM_COMMAND or WM_SYSCOMMAND that results. The default window procedure
// hands it the system keys and WM_SYSCOMMAND; it runs the menu loop for
// SC_KEYMENU and SC_MOUSEMENU, hands the scroll commands to the scroll-bar
// tracking and every other command to the system commands. Its popups are
// drawn straight onto the emulated screen over the windows, with what lies
// beneath saved and put back, and every step is told to the observation so
// that the presentation can show the menus in its own style.
//
// One flag, the system modal loop, keeps menu tracking, move and size
// tracking, caption-box tracking and scroll-bar tracking from running inside
// one another; the host posts no native menu command while it is set.
#pragma once

#include <cstdint>

#include "platform/w16/obs/w16_obs.h"
#include "platform/w16/user/user_rect.h"

// Clears the armed key, the loop flag and the published loop (USER reset).
void w16_menu_track_reset();

// The system modal loop: begin gives 0 when one runs, else sets the flag and
// gives 1; end clears it; active reads it.
int w16_sys_loop_begin();
void w16_sys_loop_end();
int w16_sys_loop_active();

// WM_SYSKEYDOWN, WM_SYSKEYUP and WM_SYSCHAR of the default window procedure:
// 0, or for a child window what its parent's procedure gave.
int32_t w16_menu_sys_key(uint16_t hwnd, uint16_t message, uint16_t wparam, int32_t lparam);
// WM_SYSCOMMAND of the default window procedure; 0.
int32_t w16_menu_syscommand(uint16_t hwnd, uint16_t wparam, int32_t lparam);

// For the guarded queries: the running loop (1) or a zeroed record (0); the
// rectangle of an item of a menu shown at an open popup level; the saved
// screen area under an open popup level 1 to 3 (rectangle width bytes a row).
int w16_menu_track_info(MenuTrackInfo *out);
int w16_menu_track_item(uint16_t menu, int32_t index, W16Rect *rect);
int w16_menu_track_saved(int32_t level, W16Rect *rect, const uint8_t **pixels);
