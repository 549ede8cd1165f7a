// The window and menu queries through which the host's menu bar reads the
// game's menus (mirroring them) and the host hands a chosen command back.
#pragma once

#include <cstdint>

// The emulated desktop window (0 before the emulation is set up).
uint16_t w16_wnd_desktop();
// The window's first child and next sibling, 0 at the end or for a dead handle.
uint16_t w16_wnd_first_child(uint16_t hwnd);
uint16_t w16_wnd_next(uint16_t hwnd);
// 1 for a live, visible window.
int w16_wnd_visible(uint16_t hwnd);
// The 32-bit style, 0 for a dead handle.
uint32_t w16_wnd_style(uint16_t hwnd);
// The menu of a top-level window, 0 for none.
uint16_t w16_GetMenu(uint16_t hwnd);
// Items of the menu (at most 48); -1 for a handle that names no menu.
int32_t w16_menu_count(uint16_t menu);
// By position (flags MF_BYPOSITION 0x400): the item's text (Windows-1252, '&'
// before the mnemonic, a tab before the accelerator text) or null; its MF_
// flags, -1 when there is no such item; its command id, or for a popup the
// handle of its menu, -1 beyond the items.
const char *w16_menu_item_text(uint16_t menu, uint16_t item, uint16_t flags);
int32_t w16_menu_item_flags(uint16_t menu, uint16_t item, uint16_t flags);
int32_t w16_menu_item_id(uint16_t menu, uint16_t item);
// The display form of an item text: the part before the first tab, each
// single '&' removed and "&&" as '&'; the mnemonic's output index or -1.
// Answers the characters written (at most size - 1).
int32_t w16_menu_display(const char *text, char *out, int32_t size, int32_t *mnemonic);

// Installs these queries as the host's menu source.
void w16_host_menu_install();
