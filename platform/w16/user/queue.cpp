#include "platform/w16/user/queue.h"

#include <cstring>

#include "core/gen/zan_dispatch.h"
#include "platform/host/host_time.h"
#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_fault.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/host_sync.h"
#include "platform/w16/kernel/w16_clock.h"
#include "platform/w16/obs/w16_obs.h"
#include "platform/w16/user/queue_calls.h"
#include "platform/w16/user/user_msg.h"
#include "res/load_le.h"

QueueEntry g_input[kQueueSlots];
int g_ninput = 0;
uint8_t g_keys[256];
uint16_t g_async = 0;
uint8_t g_alt = 0;
uint8_t g_quit = 0;
uint16_t g_quit_code = 0;
int16_t g_cur_x = 0;
int16_t g_cur_y = 0;
uint16_t g_xl_hwnd = 0;
uint16_t g_xl_message = 0;
uint16_t g_xl_wparam = 0;
uint16_t g_xl = 0;
uint16_t g_route_level = 0;
uint16_t g_paint_hwnd = 0;
uint32_t g_paint_valid = 0;
uint64_t g_paint_us = 0;

namespace {

// The platform return address a timer procedure returns to.
constexpr uint32_t kTimerReturn = 0xFFF00003;
constexpr uint64_t kIdleStepUs = 1000;
constexpr uint64_t kStateQueryStepUs = 50;

constexpr const char *kTextRouteLost = "a mouse message left the input queue while it was routed";
constexpr const char *kTextTimerPop = "timer procedure did not pop its 10 argument bytes";
constexpr const char *kTextNoWindowManager =
    "DispatchMessage to a window: the window manager is not implemented yet (phase 4)";

int match_equal(uint16_t filter, uint16_t hwnd) {
    return filter == hwnd ? 1 : 0;
}
int no_paint(int, uint16_t, uint16_t *) {
    return 0;
}

QueueMatchHook g_match = match_equal;
QueueNextPaintHook g_next_paint = no_paint;
QueueCallHook g_call_wndproc = nullptr;
QueueRouteHook g_route = nullptr;
QueueTakenHook g_taken = nullptr;

bool is_mouse(uint16_t m) {
    return m >= WM_MOUSEFIRST && m <= WM_MOUSELAST;
}
bool is_keyboard(uint16_t m) {
    return m >= WM_KEYFIRST && m <= WM_KEYLAST;
}
bool is_key_down(uint16_t m) {
    return m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
}
bool is_key_up(uint16_t m) {
    return m == WM_KEYUP || m == WM_SYSKEYUP;
}
bool is_button_down(uint16_t m) {
    return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN;
}

// The filter of one PeekMessage call.
struct Filter {
    uint16_t hwnd;
    uint16_t min;
    uint16_t max;
    bool range;
    bool holds(uint16_t m) const { return !range || (min <= m && m <= max); }
};

QueueEntry fresh_entry(uint16_t hwnd, uint16_t message, uint16_t wparam, uint32_t lparam) {
    QueueEntry e;
    e.hwnd = hwnd;
    e.message = message;
    e.wparam = wparam;
    e.lparam = lparam;
    e.time = w16_clock_tick_count();
    e.x = g_cur_x;
    e.y = g_cur_y;
    return e;
}

void remove_at(int i) {
    std::memmove(&g_input[i], &g_input[i + 1], sizeof(QueueEntry) * (g_ninput - i - 1));
    --g_ninput;
}

// Enters input; the entry made (or rewritten), or null when the queue is full.
QueueEntry *enter_input(uint16_t hwnd, uint16_t message, uint16_t wparam, uint32_t lparam,
                        int16_t x, int16_t y) {
    // Alt: while it is down, or for the Alt key itself, a key becomes a
    // system key with the context bit; F10 alone is a system key without it.
    // With Ctrl down Alt is only noted (Ctrl+Alt combinations stay plain).
    if (message == WM_KEYDOWN || message == WM_KEYUP) {
        const uint8_t key = static_cast<uint8_t>(wparam);
        const uint8_t down = message == WM_KEYDOWN ? 1 : 0;
        if (g_async & MK_CONTROL) {
            if (key == VK_MENU) g_alt = down;
        } else {
            const uint8_t old_alt = g_alt;
            if (key == VK_MENU) g_alt = down;
            if (old_alt || key == VK_MENU) {
                message = static_cast<uint16_t>(message + 4);
                lparam |= 1u << 29;
            } else if (key == VK_F10) {
                message = static_cast<uint16_t>(message + 4);
            }
        }
    }
    // Button and modifier state, as the input arrives.
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            g_async |= MK_LBUTTON;
            break;
        case WM_LBUTTONUP:
            g_async &= ~MK_LBUTTON;
            break;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            g_async |= MK_RBUTTON;
            break;
        case WM_RBUTTONUP:
            g_async &= ~MK_RBUTTON;
            break;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
            g_async |= MK_MBUTTON;
            break;
        case WM_MBUTTONUP:
            g_async &= ~MK_MBUTTON;
            break;
        default:
            if (is_key_down(message) || is_key_up(message)) {
                const uint8_t key = static_cast<uint8_t>(wparam);
                const uint16_t bit = key == VK_SHIFT     ? MK_SHIFT
                                     : key == VK_CONTROL ? MK_CONTROL
                                                         : 0;
                if (is_key_down(message))
                    g_async |= bit;
                else
                    g_async &= ~bit;
            }
            break;
    }
    uint8_t routing = kRouteNone;
    QueueEntry *replace = nullptr;
    if (is_mouse(message)) {
        g_cur_x = x;
        g_cur_y = y;
        QueueEntry *last = g_ninput > 0 ? &g_input[g_ninput - 1] : nullptr;
        if (hwnd != 0) {
            if (message == WM_MOUSEMOVE && last != nullptr && last->message == WM_MOUSEMOVE &&
                last->hwnd == hwnd && last->routing == kRouteNone)
                replace = last;
        } else {
            wparam = g_async;
            lparam =
                static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16 | static_cast<uint16_t>(x);
            routing = kRouteAwaiting;
            // One pending move: a raw move awaiting routing, or a move that
            // was already routed, is written afresh.
            if (message == WM_MOUSEMOVE && last != nullptr &&
                ((last->routing == kRouteAwaiting && last->message == WM_MOUSEMOVE) ||
                 (last->routing == kRouteDone &&
                  (last->message == WM_MOUSEMOVE || last->message == WM_NCMOUSEMOVE))))
                replace = last;
        }
    }
    if (replace == nullptr) {
        if (g_ninput >= kQueueSlots) return nullptr;
        replace = &g_input[g_ninput++];
    }
    *replace = fresh_entry(hwnd, message, wparam, lparam);
    replace->routing = routing;
    return replace;
}

// The key-state array follows the messages as the game removes them.
void update_key_states(const QueueEntry &e, uint16_t message) {
    if (e.routing == kRouteDone && message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK)
        message = static_cast<uint16_t>(message + kWmNonClientDelta);
    int press = -1, release = -1;
    switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            press = e.wparam & 0xFF;
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            press = VK_LBUTTON;
            break;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            press = VK_RBUTTON;
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            release = e.wparam & 0xFF;
            break;
        case WM_LBUTTONUP:
            release = VK_LBUTTON;
            break;
        case WM_RBUTTONUP:
            release = VK_RBUTTON;
            break;
        default:
            break;
    }
    if (press >= 0) {
        if (!(g_keys[press] & 0x80)) g_keys[press] ^= 1;
        g_keys[press] |= 0x80;
    }
    if (release >= 0) g_keys[release] &= 0x7F;
}

// Routes the raw mouse entry at index i through the route hook. Window
// procedures run meanwhile and may call PeekMessage: the entry stays in the
// queue marked as being routed, under its own routing level, and is found
// again by that mark afterwards.
void route_entry(int i) {
    const QueueEntry copy_before = g_input[i];
    QueueEntry copy = copy_before;
    const uint16_t level = ++g_route_level;
    g_input[i].routing = kRouteBusy;
    g_input[i].hit = static_cast<int16_t>(level);
    const int routed = g_route(&copy);
    int at = -1;
    for (int k = 0; k < g_ninput; ++k) {
        if (g_input[k].routing == kRouteBusy && g_input[k].hit == static_cast<int16_t>(level)) {
            at = k;
            break;
        }
    }
    --g_route_level;
    if (at < 0) vm_fault(FaultKind::NotEmulated, copy.hwnd, kTextRouteLost);
    if (routed) {
        copy.routing = kRouteDone;
        g_input[at] = copy;
    } else {
        remove_at(at);
    }
}

// Whether a PeekMessage range asks for a raw mouse message in any of the
// forms routing can give it.
bool range_wants_mouse(const Filter &f, uint16_t m) {
    if (f.holds(m) || f.holds(static_cast<uint16_t>(m - kWmNonClientDelta))) return true;
    return is_button_down(m) &&
           (f.holds(static_cast<uint16_t>(m + kWmDblClkDelta)) ||
            f.holds(static_cast<uint16_t>(m + kWmDblClkDelta - kWmNonClientDelta)));
}

// Step of the paint throttle: a window that gets WM_PAINT again in the same
// emulated microsecond without having been validated moves the clock and
// lets the host run, so a game that never validates cannot spin.
[[gnu::noinline]] void paint_throttle(uint16_t hwnd, uint64_t entry_us, bool range) {
    const uint32_t valid = w16_wnd_validations();
    if (hwnd == g_paint_hwnd && valid == g_paint_valid && entry_us == g_paint_us) {
        w16_clock_advance(kIdleStepUs);
        w16_host_sync(range ? kSyncWaiting | kSyncNoInput : kSyncWaiting);
    }
    g_paint_hwnd = hwnd;
    g_paint_valid = w16_wnd_validations();
    g_paint_us = w16_clock_us();
}

// Whether nothing at all waits for the game after a poll that found nothing
// for its filter: no entry, quit, due timer, or (when the poll was filtered)
// window to paint. Only then may the host sleep past the poll's step.
bool queue_idle(const Filter &f) {
    if (g_ninput != 0 || g_quit || g_timers_due != 0) return false;
    uint16_t window = 0;
    return !(f.range || f.hwnd != 0) || !g_next_paint(1, 0, &window);
}

// The scan of the queue: 1 with the MSG written when an entry passes the
// filter, 0 when none does. Routing and consumed messages call out to window
// procedures, which may change the queue: the scan then starts again.
// Kept out of line, as are the other answers, so that an idle poll sets up
// no frame for them.
[[gnu::noinline]] int take_queued(uint32_t lpmsg, Filter f, bool remove) {
scan:
    for (int i = 0; i < g_ninput; ++i) {
        const QueueEntry &e = g_input[i];
        if (e.routing == kRouteBusy) continue;
        if (e.routing == kRouteAwaiting && g_route != nullptr) {
            // The window filter is not consulted before routing.
            if (!range_wants_mouse(f, e.message)) continue;
            route_entry(i);
            goto scan;
        }
        uint16_t window = e.hwnd;
        uint16_t message = e.message;
        if (window == 0 && is_keyboard(message)) {
            window = w16_wnd_focus();
            if (window == 0) {
                // Without a focus, keys go to the active window as system keys.
                window = w16_wnd_active();
                if (message == WM_KEYDOWN || message == WM_KEYUP)
                    message = static_cast<uint16_t>(message + 4);
            }
        }
        if (f.hwnd != 0 && !g_match(f.hwnd, window)) continue;
        if (f.range && !f.holds(e.message)) continue;
        const W16Msg msg{window, message, e.wparam, e.lparam, e.time, e.x, e.y};
        if (!remove) {
            w16_msg_write(lpmsg, msg);
            return 1;
        }
        QueueEntry taken = e;
        taken.hwnd = window;
        taken.message = message;
        remove_at(i);
        if (taken.routing == kRouteDone && g_taken != nullptr && g_taken(&taken)) goto scan;
        update_key_states(taken, message);
        if (is_key_down(message)) {
            g_xl_hwnd = window;
            g_xl_message = message;
            g_xl_wparam = taken.wparam;
            g_xl = taken.character;
        }
        w16_msg_write(lpmsg, msg);
        return 1;
    }
    return 0;
}

W16Msg now_msg(uint16_t hwnd, uint16_t message, uint16_t wparam, uint32_t lparam) {
    return W16Msg{hwnd, message, wparam, lparam, w16_clock_tick_count(), g_cur_x, g_cur_y};
}

// Writes a message made now (WM_QUIT, WM_PAINT, WM_TIMER) and gives 1.
[[gnu::noinline]] int16_t answer_now(uint32_t lpmsg, uint16_t hwnd, uint16_t message,
                                     uint16_t wparam, uint32_t lparam) {
    w16_msg_write(lpmsg, now_msg(hwnd, message, wparam, lparam));
    return 1;
}

}  // namespace

void w16_msg_read(uint32_t address, W16Msg *out) {
    out->hwnd = mem_rd16(address);
    out->message = mem_rd16(fp_add(address, 2));
    out->wparam = mem_rd16(fp_add(address, 4));
    out->lparam = mem_rd16(fp_add(address, 6)) | static_cast<uint32_t>(mem_rd16(fp_add(address, 8)))
                                                     << 16;
    out->time = mem_rd16(fp_add(address, 10)) | static_cast<uint32_t>(mem_rd16(fp_add(address, 12)))
                                                    << 16;
    out->x = static_cast<int16_t>(mem_rd16(fp_add(address, 14)));
    out->y = static_cast<int16_t>(mem_rd16(fp_add(address, 16)));
}

void w16_msg_write(uint32_t address, const W16Msg &msg) {
    mem_wr16(address, msg.hwnd);
    mem_wr16(fp_add(address, 2), msg.message);
    mem_wr16(fp_add(address, 4), msg.wparam);
    mem_wr16(fp_add(address, 6), msg.lparam & 0xFFFF);
    mem_wr16(fp_add(address, 8), msg.lparam >> 16);
    mem_wr16(fp_add(address, 10), msg.time & 0xFFFF);
    mem_wr16(fp_add(address, 12), msg.time >> 16);
    mem_wr16(fp_add(address, 14), static_cast<uint16_t>(msg.x));
    mem_wr16(fp_add(address, 16), static_cast<uint16_t>(msg.y));
}

void w16_queue_reset() {
    g_ninput = 0;
    for (QueueEntry &entry : g_input) entry = QueueEntry{};
    std::memset(g_keys, 0, sizeof g_keys);
    g_async = 0;
    g_alt = 0;
    g_quit = 0;
    g_quit_code = 0;
    g_cur_x = g_cur_y = 0;
    g_xl_hwnd = g_xl_message = g_xl_wparam = g_xl = 0;
    g_route_level = 0;
    g_paint_hwnd = 0;
    g_paint_valid = 0;
    g_paint_us = 0;
}

void w16_queue_set_hooks(QueueMatchHook match, QueueNextPaintHook next_paint,
                         QueueCallHook call_wndproc) {
    g_match = match != nullptr ? match : match_equal;
    g_next_paint = next_paint != nullptr ? next_paint : no_paint;
    g_call_wndproc = call_wndproc;
}

void w16_queue_set_mouse_hooks(QueueRouteHook route, QueueTakenHook taken) {
    g_route = route;
    g_taken = taken;
}

int w16_queue_post_input(uint16_t hwnd, uint16_t message, uint16_t wparam, uint32_t lparam,
                         int16_t x, int16_t y) {
    return enter_input(hwnd, message, wparam, lparam, x, y) != nullptr ? 0 : -1;
}

int w16_queue_post_key(uint16_t hwnd, uint16_t message, uint16_t wparam, uint32_t lparam,
                       uint16_t character) {
    QueueEntry *e = enter_input(hwnd, message, wparam, lparam, 0, 0);
    if (e == nullptr) return -1;
    if (is_key_down(e->message)) e->character = static_cast<uint16_t>(0x8000 | (character & 0xFF));
    return 0;
}

int w16_queue_post(uint16_t hwnd, uint16_t message, uint16_t wparam, uint32_t lparam) {
    if (g_ninput >= kQueueSlots) return -1;
    int at = 0;
    while (at < g_ninput && g_input[at].posted) ++at;
    std::memmove(&g_input[at + 1], &g_input[at], sizeof(QueueEntry) * (g_ninput - at));
    ++g_ninput;
    g_input[at] = fresh_entry(hwnd, message, wparam, lparam);
    g_input[at].posted = 1;
    return 0;
}

int w16_queue_input_count() {
    return g_ninput;
}
uint16_t w16_queue_buttons() {
    return g_async;
}
int w16_queue_quit_pending() {
    return g_quit;
}
void w16_queue_cursor(int16_t *x, int16_t *y) {
    if (x != nullptr) *x = g_cur_x;
    if (y != nullptr) *y = g_cur_y;
}
uint8_t w16_queue_key(uint8_t virtual_key) {
    return g_keys[virtual_key];
}

int16_t w16_PeekMessage(uint32_t lpmsg, uint16_t hwnd, uint16_t filter_min, uint16_t filter_max,
                        uint16_t remove_flags) {
    const uint64_t entry_us = w16_clock_us();
    const Filter f{hwnd, filter_min, filter_max, (filter_min | filter_max) != 0};
    const bool remove = (remove_flags & PM_REMOVE) != 0;
    // Input is taken once per call: here when a range is asked for, at the
    // idle step when none is.
    w16_host_sync((f.range ? kSyncRunning : kSyncNoInput) | kSyncPoll);
    if (!f.range) w16_screen_follow();
    w16_present(0);
    w16_obs_tick();

    // The quit message stands ahead of everything queued.
    if (hwnd == 0 && g_quit && f.holds(WM_QUIT)) {
        answer_now(lpmsg, 0, WM_QUIT, g_quit_code, 0);
        if (remove) g_quit = 0;
        return 1;
    }

    if (g_ninput > 0 && take_queued(lpmsg, f, remove)) return 1;
    if (f.holds(WM_PAINT)) {
        uint16_t window = 0;
        if (g_next_paint(hwnd == 0 ? 1 : 0, hwnd, &window)) {
            if (remove) paint_throttle(window, entry_us, f.range);
            return answer_now(lpmsg, window, WM_PAINT, 0, 0);
        }
    }
    // Timer messages only when the queue is completely empty (and some timer is due).
    if (g_ninput == 0 && g_timers_due != 0 && f.holds(WM_TIMER)) {
        W16TimerHit hit;
        if (w16_timer_take(hwnd == 0 ? 1 : 0, hwnd, g_match, &hit, remove ? 1 : 0))
            return answer_now(lpmsg, hit.hwnd, WM_TIMER, hit.id, hit.proc);
    }
    w16_clock_advance(kIdleStepUs);
    w16_host_sync((f.range ? kSyncWaiting | kSyncNoInput : kSyncWaiting) |
                  (host_idle_waits() && queue_idle(f) ? kSyncIdle : 0));
    return 0;
}

void w16_PostQuitMessage(int16_t exit_code) {
    g_quit = 1;
    g_quit_code = static_cast<uint16_t>(exit_code);
}

int16_t w16_TranslateMessage(uint32_t lpmsg) {
    W16Msg m;
    w16_msg_read(lpmsg, &m);
    if (g_xl != 0 && m.message == g_xl_message && m.hwnd == g_xl_hwnd && m.wparam == g_xl_wparam) {
        const uint16_t character = g_xl & 0xFF;
        g_xl = 0;
        // With a full queue the character is lost.
        if (g_ninput < kQueueSlots)
            w16_queue_post(g_xl_hwnd, m.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, character,
                           m.lparam);
    }
    return is_key_down(m.message) || is_key_up(m.message) ? 1 : 0;
}

int32_t w16_DispatchMessage(uint32_t lpmsg) {
    W16Msg m;
    w16_msg_read(lpmsg, &m);
    if (m.message == WM_TIMER && m.lparam != 0) {
        const uint16_t sp = cpu.sp;
        const uint32_t now = w16_clock_tick_count();
        stk_push16(m.hwnd);
        stk_push16(WM_TIMER);
        stk_push16(m.wparam);
        stk_push32(now);
        const int16_t r =
            disp_call_TIMERPROC(m.lparam, kTimerReturn, m.hwnd, WM_TIMER, m.wparam, now);
        if (cpu.sp != sp) vm_fault(FaultKind::NotPopped, m.lparam, kTextTimerPop);
        return r;
    }
    if (m.hwnd == 0) return 0;
    if (g_call_wndproc == nullptr) vm_fault(FaultKind::NotEmulated, m.hwnd, kTextNoWindowManager);
    return static_cast<int32_t>(g_call_wndproc(&m));
}

void w16_GetKeyboardState(uint32_t key_state) {
    w16_host_sync(kSyncRunning);
    mem_write_bytes(key_state, g_keys, sizeof g_keys);
    w16_clock_advance(kStateQueryStepUs);
}

void w16_SetKeyboardState(uint32_t key_state) {
    mem_read_bytes(key_state, g_keys, sizeof g_keys);
}

void w16_GetCursorPos(uint32_t lppoint) {
    w16_host_sync(kSyncRunning);
    mem_wr16(lppoint, static_cast<uint16_t>(g_cur_x));
    mem_wr16(fp_add(lppoint, 2), static_cast<uint16_t>(g_cur_y));
    w16_clock_advance(kStateQueryStepUs);
}

size_t w16_queue_serialize(uint8_t *dst, size_t capacity) {
    uint8_t state[kQueueHeaderBytes + 256 + kQueueEntryBytes * kQueueSlots] = {};
    state[0] = g_quit;
    state[1] = static_cast<uint8_t>(g_async);
    store16le(state + 2, g_quit_code);
    store16le(state + 4, static_cast<uint16_t>(g_cur_x));
    store16le(state + 6, static_cast<uint16_t>(g_cur_y));
    store16le(state + 8, static_cast<uint16_t>(g_ninput));
    store16le(state + 10, g_xl_hwnd);
    store16le(state + 12, g_xl_wparam);
    state[14] = static_cast<uint8_t>(g_xl);
    state[15] = static_cast<uint8_t>((g_xl != 0 ? 0x80 : 0) | (g_alt ? 0x40 : 0) |
                                     (g_xl_message == WM_SYSKEYDOWN ? 0x04 : 0));
    std::memcpy(state + kQueueHeaderBytes, g_keys, 256);
    uint8_t *p = state + kQueueHeaderBytes + 256;
    for (int i = 0; i < g_ninput; ++i, p += kQueueEntryBytes) {
        const QueueEntry &e = g_input[i];
        store16le(p, e.hwnd);
        store16le(p + 2, e.message);
        store16le(p + 4, e.wparam);
        store32le(p + 6, e.lparam);
        store32le(p + 10, e.time);
        store16le(p + 14, static_cast<uint16_t>(e.x));
        store16le(p + 16, static_cast<uint16_t>(e.y));
        p[18] = static_cast<uint8_t>(e.routing == kRouteDone ? e.hit : e.character);
        p[19] = static_cast<uint8_t>((e.character != 0 ? 0x80 : 0) |
                                     (e.routing == kRouteBusy ? 0x08 : 0) |
                                     (e.routing == kRouteDone ? 0x04 : 0) |
                                     (e.routing == kRouteAwaiting ? 0x02 : 0) | (e.posted ? 1 : 0));
    }
    const size_t total = static_cast<size_t>(p - state);
    const size_t n = capacity < total ? capacity : total;
    if (dst != nullptr && n > 0) std::memcpy(dst, state, n);
    return dst == nullptr ? 0 : n;
}
