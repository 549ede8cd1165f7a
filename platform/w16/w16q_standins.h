// The guarded queries of windows, menus and the cursor stand in for the
// window manager, menu tracking and cursors that do not exist yet: no window,
// no menu tracked, no cursor. A test may answer in their place through
// g_query_standin. Goes away with the stand-ins.
#pragma once

#include <cstdint>

#include "platform/w16/w16_obs.h"

struct W16QueryStandin {
    int (*menu_state)(MenuTrackInfo *out) = nullptr;
    uint16_t (*desktop)() = nullptr;
    uint16_t (*wnd_first)(uint16_t hwnd) = nullptr;
    uint16_t (*wnd_next)(uint16_t hwnd) = nullptr;
    int (*wnd)(uint16_t hwnd, WndInfo *out) = nullptr;
    int (*menu_bar)(uint16_t hwnd, uint16_t *menu, W16Rect *bar, W16Rect *items,
                    int capacity) = nullptr;
    int (*wnd_vis)(uint16_t hwnd, Rgn *out) = nullptr;
    int (*cursor)(CursorInfo *out) = nullptr;
};
extern const W16QueryStandin *g_query_standin;  // null: nothing to read
