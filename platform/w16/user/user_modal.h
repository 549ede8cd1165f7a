// Small helpers shared by the emulation's own modal loops (menu tracking,
// move and size tracking, caption-box tracking, scroll-bar tracking): each
// reads every message with PeekMessage into an 18-byte MSG of the platform
// scratch area and looks at mouse messages by their client forms.
#pragma once

#include <cstdint>

#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_msg.h"
#include "platform/w16/user/user_rect.h"

inline constexpr uint32_t kModalMsgBytes = 18;

enum class ModalTake : uint8_t { None, Message, Quit };

// Takes the next message of any kind (PeekMessage with PM_REMOVE, no filter)
// into the MSG at msg_at and into m. A quit message ends the loop: it is
// posted again with its code, so that the game's own loop sees it.
inline ModalTake modal_take(uint32_t msg_at, W16Msg *m) {
    if (!w16_PeekMessage(msg_at, 0, 0, 0, PM_REMOVE)) return ModalTake::None;
    w16_msg_read(msg_at, m);
    if (m->message != WM_QUIT) return ModalTake::Message;
    w16_PostQuitMessage(static_cast<int16_t>(m->wparam));
    return ModalTake::Quit;
}

inline bool modal_is_mouse(uint16_t message) {
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK);
}

// A mouse message's client form (non-client forms lie 0x160 below).
inline uint16_t modal_client_form(uint16_t message) {
    if (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK)
        return static_cast<uint16_t>(message + kWmNonClientDelta);
    return message;
}

// 1 when the half-open rectangle holds the point.
inline bool modal_holds(const W16Rect &r, int32_t x, int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// A point as an lParam: x in the low word, y in the high word.
inline uint32_t modal_point(int32_t x, int32_t y) {
    return (static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFF);
}
