// List boxes: single-selection lists of text items in one column or in
// several (LBS_MULTICOLUMN), optionally sorted, with keyboard and mouse
// selection, type-ahead by first letter, their own window scroll bar,
// painting through DrawText and the LBN_ notifications. The items live in
// host memory; the presentation reads them through w16_lb_info and
// w16_lb_text.
#pragma once

#include <cstdint>

// The most items a list box holds.
inline constexpr int32_t kListBoxMaxItems = 4096;

// The window procedure of "LISTBOX" windows (reached through w16_control_proc).
int32_t w16_listbox_proc(uint16_t hwnd, uint16_t message, uint16_t wparam, int32_t lparam);
// 1 when the list-box style is carried: among the low 16 bits only
// LBS_NOTIFY, LBS_SORT, LBS_NOREDRAW, LBS_HASSTRINGS, LBS_NOINTEGRALHEIGHT and
// LBS_MULTICOLUMN.
int w16_listbox_style_supported(uint32_t style);
// Frees a list box's items and record (window destruction, WM_NCDESTROY).
void w16_listbox_window_gone(uint16_t hwnd);
// Frees every list box's items and record (the USER reset).
void w16_listbox_reset();

// 1 with the item count, the selection (-1 none) and the top item of an
// existing list box window; else 0 with 0, -1 and 0.
int w16_lb_info(uint16_t hwnd, int32_t *count, int32_t *selection, int32_t *top);
// The text of an item, or null when hwnd is no list box or the index is out
// of range.
const char *w16_lb_text(uint16_t hwnd, int32_t index);
