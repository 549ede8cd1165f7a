// Small services of the game shell: the mouse cursor chosen from the game's
// cursor resources through a cache, window ports placed on the desktop, a text
// shortened to a pixel width with a full stop, the heartbeat that keeps the
// current movie running, and the empty trace checkpoints.
#include "core/gen/seg/shell/seg002_1008.h"
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg023_10B0.h"
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/seg/shell/seg062_11E8.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

namespace {

// The cache covers the cursor resources 128 to 147.
constexpr int16_t kFirstCachedCursor = 128;
// LoadCursor(NULL, IDC_ARROW): the standard arrow.
// The room a truncated text keeps for its full stop, in pixels.
constexpr int16_t kFullStopWidth = 4;

}  // namespace

// 1098:096C SetGameCursor
void SetGameCursor(uint32_t site, int16_t id) {
    auto [f, S] = open_frame<FR_SetGameCursor>(site);
    S(1);
    if (id == 0) {
        S(2);
        const uint16_t arrow = pascal<API_LoadCursor>(0, win16::IDC_ARROW);
        S(3);
        pascal<API_SetCursor>(arrow);
        return;
    }
    const Mem<uint16_t> cached = g_cursorCache[id - kFirstCachedCursor];
    S(4);
    if (cached == 0) {
        S(5);
        if (g_monochromeMode == 0) {
            S(6);
            cached = pascal<API_LoadCursor>(g_hInstance.get(), uint32_t{u16(id)});
        } else {
            S(7);
            call<DebugBreakHook>();
        }
    }
    S(8);
    if (cached != 0) {
        S(9);
        if (g_monochromeMode == 0) {
            S(10);
            pascal<API_SetCursor>(cached.get());
        } else {
            S(11);
            call<DebugBreakHook>();
        }
    }
}

// 1098:F280 GetDesktopRect
void GetDesktopRect(uint32_t site, uint32_t rect) {
    auto [f, S] = open_frame<FR_GetDesktopRect>(site);
    S(1);
    const uint16_t desktop = pascal<API_GetDesktopWindow>();
    S(2);
    pascal<API_GetWindowRect>(desktop, rect);
}

namespace {

// Both placements: the desktop's and the window's rectangles (locals at BP-10
// and BP-18), the window's centred one, and the move to (x, y) where 0 takes
// the centred coordinate. The port's stored rectangle follows the window.
template <const FrameRecord &Fr>
void place_window_port(const FrameGuard &f, uint32_t port, int16_t x, int16_t y) {
    constexpr Marks<Fr> S{};
    const RectRecord desktop = f.local_record<RectRecord>(-10);
    const RectRecord window = f.local_record<RectRecord>(-18);
    const uint16_t hwnd = WindowPort{port}.window();
    S(1);
    call<GetDesktopRect>(desktop.addr);
    S(2);
    pascal<API_GetWindowRect>(hwnd, window.addr);
    S(3);
    const int16_t width = i16(window.right() - window.left());
    const int16_t height = i16(window.bottom() - window.top());
    S(4);
    call<CenterRectInRect>(desktop.addr, window.addr);
    S(5);
    if (x == 0) x = window.left();
    S(6);
    if (y == 0) y = window.top();
    S(7);
    pascal<API_MoveWindow>(hwnd, x, y, width, height, 1);
    S(8);
    pascal<API_GetWindowRect>(hwnd, WindowPort{port}.rect().addr);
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
    auto [f, S] = open_frame<FR_TruncateStringToWidth>(site);
    // The length-prefixed copy: 256 bytes at BP-258.
    const uint32_t copy = f.local_block(-258, 256).addr;
    const Mem<int8_t> length{copy};
    S(1);
    call<rt_strcpy>(copy, text);
    S(2);
    call<CtoPstr>(copy);
    S(3);
    if (call<StringWidth>(copy) <=
        maxWidth)
        return;
    for (;;) {
        S(4);
        if (length == 0) break;
        if (call<StringWidth>(copy) +
                kFullStopWidth <=
            maxWidth)
            break;
        S(5);
        --length;
    }
    for (;;) {
        S(6);
        if (length == 0 || mem_rd8(fp_add(copy, length)) != ' ') break;
        S(7);
        --length;
    }
    S(8);
    mem_wr8(fp_add(text, length), '.');
    S(9);
    mem_wr8(fp_add(text, length + 1), 0);
}

// 1098:0157 UpdateActiveAnimation
void UpdateActiveAnimation(uint32_t site) {
    auto [f, S] = open_frame<FR_UpdateActiveAnimation>(site);
    S(1);
    call<StepActiveSequence>();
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
