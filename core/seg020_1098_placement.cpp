// Small services of the game shell: the mouse cursor chosen from the game's
// cursor resources through a cache, window ports placed on the desktop, a text
// shortened to a pixel width with a full stop, the heartbeat that keeps the
// current movie running, and the empty trace checkpoints.
#include "core/gen/seg/seg002_1008.h"
#include "core/gen/seg/seg020_1098.h"
#include "core/gen/seg/seg023_10B0.h"
#include "core/gen/seg/seg033_1100.h"
#include "core/gen/seg/seg062_11E8.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

namespace {

// The cache covers the cursor resources 128 to 147.
constexpr int16_t kFirstCachedCursor = 128;
// LoadCursor(NULL, IDC_ARROW): the standard arrow.
constexpr uint32_t kIdcArrow = 0x7F00;
// The room a truncated text keeps for its full stop, in pixels.
constexpr int16_t kFullStopWidth = 4;

}  // namespace

// 1098:096C SetGameCursor
void SetGameCursor(uint32_t site, int16_t id) {
    FrameGuard f(FR_SetGameCursor, site);
    stmt(st(FR_SetGameCursor, 1));
    if (id == 0) {
        stmt(st(FR_SetGameCursor, 2));
        const uint16_t arrow =
            call_pascal(after(st(FR_SetGameCursor, 2)), API_LoadCursor, 0, kIdcArrow);
        stmt(st(FR_SetGameCursor, 3));
        call_pascal(after(st(FR_SetGameCursor, 3)), API_SetCursor, arrow);
        return;
    }
    const Mem<uint16_t> cached = g_cursorCache[id - kFirstCachedCursor];
    stmt(st(FR_SetGameCursor, 4));
    if (cached == 0) {
        stmt(st(FR_SetGameCursor, 5));
        if (g_monochromeMode == 0) {
            stmt(st(FR_SetGameCursor, 6));
            cached = call_pascal(after(st(FR_SetGameCursor, 6)), API_LoadCursor, g_hInstance.get(),
                                 uint32_t{u16(id)});
        } else {
            stmt(st(FR_SetGameCursor, 7));
            call_c(after(st(FR_SetGameCursor, 7), FR_DebugBreakHook), DebugBreakHook);
        }
    }
    stmt(st(FR_SetGameCursor, 8));
    if (cached != 0) {
        stmt(st(FR_SetGameCursor, 9));
        if (g_monochromeMode == 0) {
            stmt(st(FR_SetGameCursor, 10));
            call_pascal(after(st(FR_SetGameCursor, 10)), API_SetCursor, cached.get());
        } else {
            stmt(st(FR_SetGameCursor, 11));
            call_c(after(st(FR_SetGameCursor, 11), FR_DebugBreakHook), DebugBreakHook);
        }
    }
}

// 1098:F280 GetDesktopRect
void GetDesktopRect(uint32_t site, uint32_t rect) {
    FrameGuard f(FR_GetDesktopRect, site);
    stmt(st(FR_GetDesktopRect, 1));
    const uint16_t desktop = call_pascal(after(st(FR_GetDesktopRect, 1)), API_GetDesktopWindow);
    stmt(st(FR_GetDesktopRect, 2));
    call_pascal(after(st(FR_GetDesktopRect, 2)), API_GetWindowRect, desktop, rect);
}

namespace {

// Both placements: the desktop's and the window's rectangles (locals at BP-10
// and BP-18), the window's centred one, and the move to (x, y) where 0 takes
// the centred coordinate. The port's stored rectangle follows the window.
template <const FrameRecord &Fr>
void place_window_port(const FrameGuard &f, uint32_t port, int16_t x, int16_t y) {
    const RectRecord desktop{f.local_block(-10, RectRecord::kSize).addr};
    const RectRecord window{f.local_block(-18, RectRecord::kSize).addr};
    const uint16_t hwnd = WindowPort{port}.window();
    stmt(st(Fr, 1));
    call_c(after(st(Fr, 1), FR_GetDesktopRect), GetDesktopRect, desktop.addr);
    stmt(st(Fr, 2));
    call_pascal(after(st(Fr, 2)), API_GetWindowRect, hwnd, window.addr);
    stmt(st(Fr, 3));
    const int16_t width = i16(window.right() - window.left());
    const int16_t height = i16(window.bottom() - window.top());
    stmt(st(Fr, 4));
    call_c(after(st(Fr, 4), FR_CenterRectInRect), CenterRectInRect, desktop.addr, window.addr);
    stmt(st(Fr, 5));
    if (x == 0) x = window.left();
    stmt(st(Fr, 6));
    if (y == 0) y = window.top();
    stmt(st(Fr, 7));
    call_pascal(after(st(Fr, 7)), API_MoveWindow, hwnd, x, y, width, height, 1);
    stmt(st(Fr, 8));
    call_pascal(after(st(Fr, 8)), API_GetWindowRect, hwnd, WindowPort{port}.rect().addr);
}

}  // namespace

// 1098:F040 CenterWindowPortOnScreen
void CenterWindowPortOnScreen(uint32_t site, uint32_t port) {
    FrameGuard f(FR_CenterWindowPortOnScreen, site);
    place_window_port<FR_CenterWindowPortOnScreen>(f, port, 0, 0);
}

// 1098:0A0D MoveWindowPortTo
void MoveWindowPortTo(uint32_t site, uint32_t port, int16_t x, int16_t y) {
    FrameGuard f(FR_MoveWindowPortTo, site);
    place_window_port<FR_MoveWindowPortTo>(f, port, x, y);
}

// 1098:F500 TruncateStringToWidth
void TruncateStringToWidth(uint32_t site, uint32_t text, int16_t maxWidth) {
    FrameGuard f(FR_TruncateStringToWidth, site);
    // The length-prefixed copy: 256 bytes at BP-258.
    const uint32_t copy = f.local_block(-258, 256).addr;
    const Mem<int8_t> length{copy};
    stmt(st(FR_TruncateStringToWidth, 1));
    call_c(after(st(FR_TruncateStringToWidth, 1)), rt_strcpy, copy, text);
    stmt(st(FR_TruncateStringToWidth, 2));
    call_c(after(st(FR_TruncateStringToWidth, 2), FR_CtoPstr), CtoPstr, copy);
    stmt(st(FR_TruncateStringToWidth, 3));
    if (call_c(after(st(FR_TruncateStringToWidth, 3), FR_StringWidth), StringWidth, copy) <=
        maxWidth)
        return;
    for (;;) {
        stmt(st(FR_TruncateStringToWidth, 4));
        if (length == 0) break;
        if (call_c(after(st(FR_TruncateStringToWidth, 4), FR_StringWidth), StringWidth, copy) +
                kFullStopWidth <=
            maxWidth)
            break;
        stmt(st(FR_TruncateStringToWidth, 5));
        --length;
    }
    for (;;) {
        stmt(st(FR_TruncateStringToWidth, 6));
        if (length == 0 || mem_rd8(fp_add(copy, length)) != ' ') break;
        stmt(st(FR_TruncateStringToWidth, 7));
        --length;
    }
    stmt(st(FR_TruncateStringToWidth, 8));
    mem_wr8(fp_add(text, length), '.');
    stmt(st(FR_TruncateStringToWidth, 9));
    mem_wr8(fp_add(text, length + 1), 0);
}

// 1098:0157 UpdateActiveAnimation
void UpdateActiveAnimation(uint32_t site) {
    FrameGuard f(FR_UpdateActiveAnimation, site);
    stmt(st(FR_UpdateActiveAnimation, 1));
    call_c(after(st(FR_UpdateActiveAnimation, 1), FR_StepActiveSequence), StepActiveSequence);
}

// The trace checkpoints of the world map's square drawing and the font
// selection: entered and left, nothing else.

// 1098:F080 DebugCheckpointBegin_016A
void DebugCheckpointBegin_016A(uint32_t site) {
    FrameGuard f(FR_DebugCheckpointBegin_016A, site);
}

// 1098:F100 DebugCheckpointEnd_0178
void DebugCheckpointEnd_0178(uint32_t site, uint32_t /*text*/, int16_t /*value*/) {
    FrameGuard f(FR_DebugCheckpointEnd_0178, site);
}

// 1098:F0C0 DebugCheckpointBegin_0186
void DebugCheckpointBegin_0186(uint32_t site) {
    FrameGuard f(FR_DebugCheckpointBegin_0186, site);
}

// 1098:F140 DebugCheckpointEnd_0194
void DebugCheckpointEnd_0194(uint32_t site, uint32_t /*text*/, uint32_t /*value*/) {
    FrameGuard f(FR_DebugCheckpointEnd_0194, site);
}

// 1098:F180 DebugTraceLabel_01A2
void DebugTraceLabel_01A2(uint32_t site, uint32_t /*text*/) {
    FrameGuard f(FR_DebugTraceLabel_01A2, site);
}
