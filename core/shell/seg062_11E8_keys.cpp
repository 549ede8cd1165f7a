// The keyboard and timing routines the game's polling loops use: draining
// keyboard messages into the key queue, the navigation keys as keypad
// direction digits, and waiting on the delay counter of the game's timer.
#include "core/gen/seg/shell/seg002_1008.h"
#include "core/gen/seg/shell/seg062_11E8.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/win16_defs.h"
#include "core/xlat.h"

using namespace gv;

namespace {

// PeekMessage's filter for every message.
constexpr uint16_t kKeysAnyMessage = 0;

// The local MSG that IsKeyPending hands to ProcessKeyboardMessage.
constexpr int16_t kKeysLocalMsg = -2 - static_cast<int16_t>(MsgRecord::kSize);

}  // namespace

// 11E8:02A4 DelayTimerTicks: the game's 5 ms timer procedure counts the
// delay down when this loop dispatches its timer messages; the loop polls
// without sleeping (PeekMessage advances the emulated clock when idle).
void DelayTimerTicks(uint32_t site, int16_t ticks) {
    auto [f, S] = open_frame<FR_DelayTimerTicks>(site);
    S(1);
    g_delayTicks = ticks;
    for (;;) {
        S(2);
        if (g_delayTicks == 0) break;
        S(3);
        const int16_t got =
            pascal<API_PeekMessage>(g_msg.addr, 0, kKeysAnyMessage, kKeysAnyMessage, win16::PM_REMOVE);
        if (got == 0) continue;
        S(4);
        pascal<API_TranslateMessage>(g_msg.addr);
        S(5);
        pascal<API_DispatchMessage>(g_msg.addr);
    }
}

// 11E8:02FB IsKeyPending: 1 in AL when a key is queued once every keyboard
// message has been translated, queued or dispatched; AH is left as it was.
uint8_t IsKeyPending(uint32_t site) {
    auto [f, S] = open_frame<FR_IsKeyPending>(site);
    const uint32_t msg = f.local_block(kKeysLocalMsg, MsgRecord::kSize).addr;
    for (;;) {
        S(1);
        const uint8_t took = call<ProcessKeyboardMessage>(msg);
        if (took == 0) break;
    }
    S(2);
    return al(uint8_t{g_keyQueueCount != 0});
}

// 11E8:F180 TranslateNavKeyToDigit: the keypad digit of a navigation key's
// virtual key code (the whole word is compared), 0 for any other; in AL only.
uint8_t TranslateNavKeyToDigit(uint32_t site, int16_t key) {
    auto [f, S] = open_frame<FR_TranslateNavKeyToDigit>(site);
    S(1);
    // Page Up, Page Down, End, Home, Left, Up, Right, Down (0x21..0x28).
    constexpr int16_t kFirstNavKey = 0x21;
    constexpr char kDigits[] = {'9', '3', '1', '7', '4', '8', '6', '2'};
    const int idx = key - kFirstNavKey;
    if (idx < 0 || idx >= static_cast<int>(sizeof kDigits)) return al(uint8_t{0});
    return al(kDigits[idx]);
}
