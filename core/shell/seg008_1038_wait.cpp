// Waiting for one key or one click: the game's "press a key" pause.
#include "core/gen/seg/cities/seg008_1038.h"
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/units/seg063_11F0.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"

using namespace gv;

namespace {

constexpr uint16_t kWaitAnyMessage = 0;
constexpr int16_t kWaitCursor = 129;
constexpr int16_t kWaitLeftButton = 1;
// A click in the dialog is recorded at 5/8 of its client position: x * 10 in
// 16 bits, shifted right by 4.
constexpr uint16_t kWaitClickScale = 10;
constexpr int kWaitClickShift = 4;

}  // namespace

// 1038:0C1D WaitForKeyOrClick: input from now on only; the character of a
// WM_CHAR, or 1 for a left click (recorded when it lies in the current
// dialog's window). Everything else is dispatched, a WM_QUIT as well.
int16_t WaitForKeyOrClick(uint32_t site) {
    auto [f, S] = open_frame<FR_WaitForKeyOrClick>(site);
    S(1);
    call<SetGameCursor>(kWaitCursor);
    S(2);
    call<FlushInputEvents>();
    for (;;) {
        S(3);
        if (pascal<API_PeekMessage>(g_msg.addr, 0, kWaitAnyMessage, kWaitAnyMessage, win16::PM_REMOVE) == 0)
            continue;
        S(4);
        if (g_msg.message() == win16::WM_CHAR) return ax(i16(g_msg.wParam().get()));
        S(5);
        if (g_msg.message() == win16::WM_LBUTTONDOWN) {
            S(6);
            const uint32_t dialog = g_currentDialogPort;
            if (dialog != 0 && g_msg.hwnd() == mem_rd16(dialog)) {
                S(7);
                g_mouseClickButton = kWaitLeftButton;
                const uint32_t at = g_msg.lParam();
                g_clickX = i16(static_cast<uint16_t>(u16(at) * kWaitClickScale) >> kWaitClickShift);
                g_clickY =
                    i16(static_cast<uint16_t>(u16(at >> 16) * kWaitClickScale) >> kWaitClickShift);
            }
            return ax(int16_t{1});
        }
        S(8);
        pascal<API_TranslateMessage>(g_msg.addr);
        S(9);
        pascal<API_DispatchMessage>(g_msg.addr);
    }
}
