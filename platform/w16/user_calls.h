// What the window manager calls in the other USER modules (controls,
// dialogs, message boxes, icons and sounds; the menus, menu tracking, system
// commands, cursors, raster fonts and text output come with their own
// headers). Declared here with the signatures those modules give them; until
// a module exists, w16_standins.cpp links plain versions of its names
// (nothing to reset, no dialog state, built-in procedures answering as
// DefWindowProc).
#pragma once

#include <cstdint>

#include "platform/w16/gdi_font.h"
#include "platform/w16/gdi_text.h"
#include "platform/w16/user_cursor.h"
#include "platform/w16/user_menu.h"
#include "platform/w16/user_menutrack.h"
#include "platform/w16/user_rect.h"
#include "platform/w16/user_syscmd.h"

struct DrawTarget;

// ---- Built-in window procedures ---------------------------------------------
int32_t w16_dialog_proc(uint16_t hwnd, uint16_t message, uint16_t wparam, int32_t lparam);
int32_t w16_control_proc(uint16_t hwnd, uint16_t message, uint16_t wparam, int32_t lparam);
int32_t w16_msgbox_proc(uint16_t hwnd, uint16_t message, uint16_t wparam, int32_t lparam);

// ---- Controls ------------------------------------------------------------------
// 1 when the built-in control class carries the style.
int w16_ctl_class_supported(const char *class_name, uint32_t style);
void w16_ctl_reset();
void w16_ctl_window_gone(uint16_t hwnd);

// ---- Dialogs and message boxes ---------------------------------------------------
void w16_dlg_reset();
void w16_dlg_window_gone(uint16_t hwnd);
// The focus a dialog saved when it was deactivated, 0 none.
uint16_t w16_dlg_saved_focus(uint16_t hwnd);
// The window that takes the focus when hwnd, holding it, is disabled.
uint16_t w16_dlg_focus_successor(uint16_t hwnd);
void w16_msgbox_reset();

// ---- Icons and sounds --------------------------------------------------------------
void w16_user_misc_reset();
// 1 with at most 32 x 32 COLORREF pixels and a mask decoded, else 0.
int w16_icon_decode(uint16_t icon, uint32_t *colours, uint8_t *mask, int32_t *width,
                    int32_t *height);
// MessageBeep.
void w16_MessageBeep(uint16_t alert);
