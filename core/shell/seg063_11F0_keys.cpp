// Throwing away pending input before a new question.
#include "core/gen/seg/units/seg063_11F0.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/win16_defs.h"
#include "core/xlat.h"

using namespace gv;

// 11F0:4EA0 FlushInputEvents: the mouse globals cleared (g_mouseAnyButtonDown
// is kept), every queued keyboard and mouse message removed, the key queue
// emptied.
void FlushInputEvents(uint32_t site) {
    auto [f, S] = open_frame<FR_FlushInputEvents>(site);
    S(1);
    g_mouseX = 0;
    g_mouseY = 0;
    g_mouseHwnd = 0;
    g_middleButtonDown = 0;
    g_mouseButtonDown = 0;
    g_rightButtonDown = 0;
    for (;;) {
        S(2);
        if (pascal<API_PeekMessage>(g_msg.addr, 0, win16::WM_KEYFIRST, win16::WM_KEYLAST, win16::PM_REMOVE) == 0)
            break;
    }
    for (;;) {
        S(3);
        if (pascal<API_PeekMessage>(g_msg.addr, 0, win16::WM_MOUSEFIRST, win16::WM_MOUSELAST, win16::PM_REMOVE) == 0)
            break;
    }
    S(4);
    g_keyQueueCount = 0;
}
