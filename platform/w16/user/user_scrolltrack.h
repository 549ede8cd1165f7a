// The modal loop that runs while the left mouse button is held on a window's
// own scroll bar: WM_VSCROLL or WM_HSCROLL notifications with the Win16
// scroll codes, arrow and page clicks repeated while the button is held, the
// thumb dragged, and the pressed parts shown through the non-client drawing.
#pragma once

#include <cstdint>

struct ScrollBarInfo;

// Parts of a bar: 1 first arrow, 2 second arrow, 3 the shaft before the
// thumb, 4 the shaft after it, 5 the thumb, 0 outside the shaft.
int part_at(const ScrollBarInfo &info, int32_t x, int32_t y);
// Runs the loop for the window's vertical (1) or horizontal (0) bar, started
// by a press at point (x low word, y high word, screen coordinates).
void w16_scroll_track(uint16_t hwnd, int vertical, uint32_t point);
