// The key queue, the one-message pump and the keyboard pump: window
// procedures only record what arrives (keys into the queue, menu commands
// into the pending command) and the game's polling loops act on it here.
#include "core/gen/seg/shell/seg002_1008.h"
#include "core/gen/seg/shell/seg010_1048.h"
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/seg/shell/seg062_11E8.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"

using namespace gv;

namespace {

constexpr int16_t kKeyqKeyQueueSlots = 10;
constexpr uint16_t kKeyqAnyMessage = 0;
constexpr int16_t kKeyqQuitNow = 1;

// The Orders menu's key letters: string 19 of list 152, one per item.
constexpr int16_t kKeyqOrderKeysList = 152;
constexpr int16_t kKeyqOrderKeysString = 19;
constexpr uint16_t kKeyqPStringBytes = 256;
constexpr int16_t kKeyqPokKeys = -2 - static_cast<int16_t>(kKeyqPStringBytes);
static_assert(-2 - kKeyqPokKeys == 256);

}  // namespace

// 1008:0A8D EnqueueKey: the key goes to the end of the queue; with ten keys
// waiting it is dropped.
void EnqueueKey(uint32_t site, int16_t key) {
    auto [f, S] = open_frame<FR_EnqueueKey>(site);
    S(1);
    if (g_keyQueueCount > kKeyqKeyQueueSlots - 1) return;
    S(2);
    g_keyQueue[g_keyQueueCount] = key;
    S(3);
    g_keyQueueCount += 1;
}

// 1008:F080 DequeueKey: the oldest key, the others moved up; 0 when none.
int16_t DequeueKey(uint32_t site) {
    auto [f, S] = open_frame<FR_DequeueKey>(site);
    S(1);
    if (g_keyQueueCount == 0) return ax(int16_t{0});
    S(2);
    const int16_t key = g_keyQueue[0];
    S(3);
    g_keyQueueCount -= 1;
    for (int16_t i = 0; i < g_keyQueueCount; ++i) {
        S(4);
        g_keyQueue[i] = g_keyQueue[i + 1].get();
    }
    return ax(key);
}

// 1008:09E3 GetQueuedKey: the entry the game's loops take keys from.
int16_t GetQueuedKey(uint32_t site) {
    auto [f, S] = open_frame<FR_GetQueuedKey>(site);
    S(1);
    return ax(call<DequeueKey>());
}

// 1008:0ADD PostOrderMenuKey: the key letter of Orders item n.
void PostOrderMenuKey(uint32_t site, int16_t n) {
    auto [f, S] = open_frame<FR_PostOrderMenuKey>(site);
    const uint32_t keys = f.local_block(kKeyqPokKeys, kKeyqPStringBytes).addr;
    S(1);
    call<GetIndString>(keys, kKeyqOrderKeysList, kKeyqOrderKeysString);
    S(2);
    call<EnqueueKey>(static_cast<int16_t>(mem_rd8(fp_add(keys, 1 + n))));
}

// 1008:F2C0 PumpOneMessage: one message of any kind (an accelerator of the
// map window first), then the menu command it left pending; a WM_QUIT or a
// confirmed quit ends the program. 1 in AL.
uint8_t PumpOneMessage(uint32_t site) {
    auto [f, S] = open_frame<FR_PumpOneMessage>(site);
    S(1);
    g_pendingCommand = 0;
    S(2);
    if (pascal<API_PeekMessage>(g_msg.addr, 0, kKeyqAnyMessage, kKeyqAnyMessage, win16::PM_REMOVE) != 0) {
        S(3);
        const uint16_t map = g_mapWindowPort.window();
        if (map == 0 || pascal<API_TranslateAccelerator>(map, g_hAccel.get(), g_msg.addr) == 0) {
            S(4);
            if (g_msg.message() == win16::WM_QUIT) {
                S(5);
                call<ShutdownGame>();
            }
            S(6);
            pascal<API_TranslateMessage>(g_msg.addr);
            S(7);
            pascal<API_DispatchMessage>(g_msg.addr);
        }
    }
    S(8);
    if (g_pendingCommand != 0) {
        // The game left the command pending until the next pump, so a greyed
        // item's accelerator (translated without a WM_COMMAND) met by the
        // keyboard pump meanwhile, also inside the command's own loops, ran
        // it again; it is cleared as it is handed over.
        S(9);
        g_pendingCommand = 0;
        S(10);
        call<HandleMenuCommand>(i16(g_pendingCommandId.get()), static_cast<int32_t>(g_pendingCommandLParam.get()));
        S(11);
        if (g_quitRequested == kKeyqQuitNow) {
            S(12);
            call<ShutdownGame>();
        }
    }
    return al(uint8_t{1});
}

// 1008:F280 ProcessKeyboardMessage: one keyboard message: an accelerator runs
// its command (and ends the caller's loop with 0), a navigation key queues
// its keypad digit, a character queues itself, anything else is dispatched.
// 0 in AL when there was none, else 1.
uint8_t ProcessKeyboardMessage(uint32_t site, uint32_t msg) {
    auto [f, S] = open_frame<FR_ProcessKeyboardMessage>(site);
    const MsgRecord m{msg};
    S(1);
    if (pascal<API_PeekMessage>(msg, 0, win16::WM_KEYFIRST, win16::WM_KEYLAST, win16::PM_REMOVE) == 0)
        return al(uint8_t{0});
    S(2);
    const uint16_t map = g_mapWindowPort.window();
    if (map != 0 &&
        pascal<API_TranslateAccelerator>(map, g_hAccel.get(), msg) != 0) {
        S(3);
        if (g_pendingCommand != 0) {
            // The game left the command pending, so the accelerator of a
            // greyed item (translated without a WM_COMMAND) ran the previous
            // command again, also inside the command's own loops; it is
            // cleared as it is handed over.
            S(4);
            g_pendingCommand = 0;
            S(5);
            call<HandleMenuCommand>(i16(g_pendingCommandId.get()), static_cast<int32_t>(g_pendingCommandLParam.get()));
            S(6);
            if (g_quitRequested == kKeyqQuitNow) {
                S(7);
                call<ShutdownGame>();
            }
        }
        return al(uint8_t{0});
    }
    S(8);
    const int16_t translated = pascal<API_TranslateMessage>(msg);
    S(9);
    if (translated != 0) {
        if (m.message() == win16::WM_KEYDOWN) {
            S(10);
            const uint8_t digit = call<TranslateNavKeyToDigit>(i16(m.wParam().get()));
            S(11);
            if (digit != 0) {
                S(12);
                call<EnqueueKey>(static_cast<int16_t>(digit));
            }
        } else {
            S(13);
            pascal<API_DispatchMessage>(msg);
        }
    } else if (m.message() == win16::WM_CHAR) {
        S(14);
        call<EnqueueKey>(i16(m.wParam().get()));
    } else {
        S(15);
        pascal<API_DispatchMessage>(msg);
    }
    return al(uint8_t{1});
}
