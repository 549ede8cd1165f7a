// The one Win16 message queue of the emulated task and the game's message
// retrieval: PeekMessage with its filters, the synthesis of WM_PAINT and
// WM_TIMER, the quit message, TranslateMessage, DispatchMessage, the key-state
// array and GetCursorPos. There is no GetMessage, PostMessage or GetKeyState:
// the game never calls them.
//
// Every PeekMessage is also where the emulated machine meets the host: it
// synchronises (taking the host's input once per call), lets the screen
// follow the host window, presents a due frame, ticks the observer, and when
// it finds nothing advances the emulated clock by 1 ms.
//
// The queue learns about windows only through hooks that the window manager
// installs; without them it works with plain defaults (a window filter
// admits its own window only, nothing needs painting, raw mouse input is not
// routed).
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kQueueSlots = 120;
// Bytes of w16_queue_serialize: header, key states, entries.
inline constexpr size_t kQueueHeaderBytes = 16;
inline constexpr size_t kQueueEntryBytes = 20;

// Routing states of a QueueEntry.
inline constexpr uint8_t kRouteNone = 0;      // no routing needed
inline constexpr uint8_t kRouteAwaiting = 1;  // raw mouse input
inline constexpr uint8_t kRouteDone = 2;      // routed
inline constexpr uint8_t kRouteBusy = 3;      // being routed (invisible to nested scans)

struct QueueEntry {
    uint16_t hwnd = 0;  // 0: keyboard input goes to the focus, mouse input is routed
    uint16_t message = 0;
    uint16_t wparam = 0;
    uint32_t lparam = 0;
    uint32_t time = 0;  // tick count in ms when the entry was made
    int16_t x = 0;      // cursor position then (screen coordinates)
    int16_t y = 0;
    uint16_t character = 0;  // 0x8000 | character for a key-down that carries one, else 0
    uint8_t posted = 0;      // 1 posted message, 0 input
    uint8_t routing = kRouteNone;
    int16_t hit = 0;  // routing level while being routed, then the hit-test code
};

// A message as PeekMessage writes it (the native form of the 18-byte MSG).
struct W16Msg {
    uint16_t hwnd = 0;
    uint16_t message = 0;
    uint16_t wparam = 0;
    uint32_t lparam = 0;
    uint32_t time = 0;
    int16_t x = 0;
    int16_t y = 0;
};
// The MSG in emulated memory: hwnd 0, message 2, wParam 4, lParam 6, time 10,
// pt.x 14, pt.y 16.
void w16_msg_read(uint32_t address, W16Msg *out);
void w16_msg_write(uint32_t address, const W16Msg &msg);

// The window hooks (see w16_queue_set_hooks).
// 1 when a message for hwnd passes the window filter.
using QueueMatchHook = int (*)(uint16_t filter, uint16_t hwnd);
// 1 and a window that needs painting (any when all is 1, else one the filter admits).
using QueueNextPaintHook = int (*)(int all, uint16_t filter, uint16_t *hwnd);
// Calls the window's procedure with the message and gives its result.
using QueueCallHook = uint32_t (*)(const W16Msg *msg);
// Routes a raw mouse entry (rewriting it in place): 1, or 0 when it has no target.
using QueueRouteHook = int (*)(QueueEntry *entry);
// A routed mouse message being removed (window resolved): nonzero when it
// consumed the message, 0 when it is to be delivered.
using QueueTakenHook = int (*)(const QueueEntry *entry);

// The queue's state, visible for tests and diagnostics.
extern QueueEntry g_input[kQueueSlots];  // posted messages first, then input in arrival order
extern int g_ninput;
extern uint8_t g_keys[256];  // bit 7 down, bit 0 toggled; 1 left, 2 right button
extern uint16_t g_async;     // MK_ bits of the input as it arrives
extern uint8_t g_alt;        // 1 while Alt is down, as seen at posting
extern uint8_t g_quit;
extern uint16_t g_quit_code;
extern int16_t g_cur_x;  // cursor position of the last mouse input
extern int16_t g_cur_y;
extern uint16_t g_xl_hwnd;  // the last removed key-down, for TranslateMessage
extern uint16_t g_xl_message;
extern uint16_t g_xl_wparam;
extern uint16_t g_xl;  // its character word; 0 when no character is pending
extern uint16_t g_route_level;
extern uint16_t g_paint_hwnd;  // the paint throttle: last removed WM_PAINT
extern uint32_t g_paint_valid;
extern uint64_t g_paint_us;

// Empties the queue and clears quit state, cursor, key states, modifier and
// button state, translation record, routing level and paint throttle.
void w16_queue_reset();
// Null match: the handles must be equal; null next_paint: nothing needs
// painting; call_wndproc is stored as given.
void w16_queue_set_hooks(QueueMatchHook match, QueueNextPaintHook next_paint,
                         QueueCallHook call_wndproc);
void w16_queue_set_mouse_hooks(QueueRouteHook route, QueueTakenHook taken);

// Input, as the host synchronisation enters it: 0, or -1 when the queue is
// full (the Alt, button and modifier states change all the same). Raw mouse
// input (hwnd 0) gets the button state and the point and waits for routing;
// mouse moves are coalesced.
int w16_queue_post_input(uint16_t hwnd, uint16_t message, uint16_t wparam, uint32_t lparam,
                         int16_t x, int16_t y);
// A key message as input; a key-down keeps its character for TranslateMessage.
int w16_queue_post_key(uint16_t hwnd, uint16_t message, uint16_t wparam, uint32_t lparam,
                       uint16_t character);
// A posted message, behind the posted ones and ahead of all input: 0 or -1.
int w16_queue_post(uint16_t hwnd, uint16_t message, uint16_t wparam, uint32_t lparam);

int w16_queue_input_count();
uint16_t w16_queue_buttons();
int w16_queue_quit_pending();
void w16_queue_cursor(int16_t *x, int16_t *y);
uint8_t w16_queue_key(uint8_t virtual_key);

// 1 with the MSG written, or 0. Only PM_REMOVE of remove is looked at; a
// range is given when either bound is nonzero.
int16_t w16_PeekMessage(uint32_t lpmsg, uint16_t hwnd, uint16_t filter_min, uint16_t filter_max,
                        uint16_t remove);
void w16_PostQuitMessage(int16_t exit_code);
// 1 for the four key messages (posting the pending character of a key-down
// PeekMessage removed), else 0.
int16_t w16_TranslateMessage(uint32_t lpmsg);
// The procedure's result: a timer procedure's sign-extended AX, a window
// procedure's DX:AX through the window manager; 0 for other messages without
// a window.
int32_t w16_DispatchMessage(uint32_t lpmsg);
void w16_GetKeyboardState(uint32_t key_state);
void w16_SetKeyboardState(uint32_t key_state);
void w16_GetCursorPos(uint32_t lppoint);

// The queue state as bytes (16-byte header, 256 key states, 20 bytes per
// entry), cut at capacity; gives the bytes written.
size_t w16_queue_serialize(uint8_t *dst, size_t capacity);
