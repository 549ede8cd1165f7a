// What the window manager calls in the other USER modules (controls here;
// the dialogs, message boxes, icons and sounds, menus, menu tracking, system
// commands, cursors, raster fonts and text output come with their own
// headers, included here).
#pragma once

#include <cstdint>

#include "platform/w16/gdi/gdi_font.h"
#include "platform/w16/gdi/gdi_text.h"
#include "platform/w16/user/user_cursor.h"
#include "platform/w16/user/user_dlg.h"
#include "platform/w16/user/user_menu.h"
#include "platform/w16/user/user_menutrack.h"
#include "platform/w16/user/user_misc.h"
#include "platform/w16/user/user_msgbox.h"
#include "platform/w16/user/user_rect.h"
#include "platform/w16/user/user_syscmd.h"

struct DrawTarget;

// ---- Built-in window procedures ---------------------------------------------
int32_t w16_control_proc(uint16_t hwnd, uint16_t message, uint16_t wparam, int32_t lparam);

// ---- Controls ------------------------------------------------------------------
// 1 when the built-in control class carries the style.
int w16_ctl_class_supported(const char *class_name, uint32_t style);
void w16_ctl_reset();
void w16_ctl_window_gone(uint16_t hwnd);
