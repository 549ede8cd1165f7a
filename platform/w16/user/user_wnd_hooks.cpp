// The five hooks through which the message queue learns about windows: the
// window filter, the next window to paint, the call of a window procedure
// (with the validation of an unanswered WM_PAINT), the routing of raw mouse
// input (hit testing, double clicks, client or non-client form) and the
// activation and cursor messages when a routed mouse message is removed.
#include "platform/host/host.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_wnd_int.h"

int16_t g_dbl_hit = 0;
uint16_t g_dbl_msg = 0;
uint16_t g_dbl_hwnd = 0;
uint32_t g_dbl_time = 0;
int16_t g_dbl_x = 0;
int16_t g_dbl_y = 0;

namespace {

constexpr uint32_t kDoubleClickMs = 500;

int live(const WindowRecord *w) {
    return w != nullptr && !w->destroying ? 1 : 0;
}

int holds(const W16Rect &r, int16_t x, int16_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom ? 1 : 0;
}

// The top-level window above a window (following parents to the desktop).
WindowRecord *top_of(WindowRecord *w) {
    while (w != nullptr && w->parent != 0 && w->parent != g_desktop) {
        WindowRecord *p = W(w->parent);
        if (p == nullptr) break;
        w = p;
    }
    return w;
}

bool is_press(uint16_t m) {
    return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN;
}

bool is_press_or_double(uint16_t m) {
    return is_press(m) || m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK;
}

}  // namespace

int hook_match(uint16_t filter, uint16_t hwnd) {
    if (hwnd == filter) return 1;
    for (const WindowRecord *w = W(hwnd); w != nullptr && is_child(w); w = W(w->parent)) {
        if (w->parent == filter) return 1;
    }
    return 0;
}

int hook_next_paint(int all, uint16_t filter, uint16_t *out) {
    const WindowRecord *d = W(g_desktop);
    if (d == nullptr) return 0;
    for (const WindowRecord *t = W(d->first_child); t != nullptr; t = W(t->next)) {
        if (paint_walk(t->handle, all, filter, out)) return 1;
    }
    return 0;
}

uint32_t hook_call(const W16Msg *msg) {
    WindowRecord *w = W(msg->hwnd);
    if (w == nullptr) return 0;
    const bool paint = msg->message == WM_PAINT;
    if (paint) w->painted = 0;
    const uint32_t r =
        w16_call_proc(w->proc, kPlatformReturn, msg->hwnd, msg->message, msg->wparam, msg->lparam);
    if (paint && (w = W(msg->hwnd)) != nullptr && !w->painted && w->update != nullptr &&
        !rgn_empty(*w->update)) {
        host_log("w16: WM_PAINT left its update region; validated (choice)");
        validate_all(w);
    }
    return r;
}

int hook_route(QueueEntry *e) {
    const int16_t x = e->x;
    const int16_t y = e->y;
    uint16_t target = 0;
    int16_t hit = HTCLIENT;
    if (live(W(g_capture))) {
        target = g_capture;
    } else {
        const WindowRecord *d = W(g_desktop);
        WindowRecord *found = nullptr;
        for (WindowRecord *t = d != nullptr ? W(d->first_child) : nullptr; t != nullptr;
             t = W(t->next)) {
            if (t->visible && !t->destroying && holds(t->wr, x, y)) {
                found = t;
                break;
            }
        }
        if (found == nullptr) return 0;
        for (;;) {
            if (!holds(found->cr, x, y) || is_min(found) || found->first_child == 0) break;
            WindowRecord *next = nullptr;
            for (WindowRecord *c = W(found->first_child); c != nullptr; c = W(c->next)) {
                if (c->visible && !c->destroying && !c->disabled && holds(c->wr, x, y)) {
                    next = c;
                    break;
                }
            }
            if (next == nullptr) break;
            found = next;
        }
        WindowRecord *top = top_of(found);
        if (top != nullptr && top->disabled) {
            target = top->handle;
            hit = HTERROR;
        } else {
            target = found->handle;
            hit = static_cast<int16_t>(w16_send(target, WM_NCHITTEST, 0, make_long(x, y)) & 0xFFFF);
        }
    }
    const WindowRecord *w = W(target);
    if (!live(w)) return 0;
    e->hwnd = target;
    e->hit = hit;
    if (is_press(e->message) && hit != HTERROR) {
        const int32_t dx = x - g_dbl_x;
        const int32_t dy = y - g_dbl_y;
        if (e->message == g_dbl_msg && target == g_dbl_hwnd && hit == g_dbl_hit &&
            static_cast<uint32_t>(e->time - g_dbl_time) <= kDoubleClickMs && dx >= -2 && dx <= 1 &&
            dy >= -2 && dy <= 1) {
            g_dbl_msg = 0;
            if (hit != HTCLIENT || (g_cls[w->cls].style & CS_DBLCLKS) != 0) e->message += 2;
        } else {
            g_dbl_msg = e->message;
            g_dbl_hwnd = target;
            g_dbl_hit = hit;
            g_dbl_time = e->time;
            g_dbl_x = x;
            g_dbl_y = y;
        }
    }
    if (hit == HTCLIENT) {
        e->lparam = make_long(x - w->cr.left, y - w->cr.top);
    } else {
        e->message = static_cast<uint16_t>(e->message - kWmNonClientDelta);
        e->wparam = static_cast<uint16_t>(hit);
        e->lparam = make_long(x, y);
    }
    return 1;
}

int hook_mouse_taken(const QueueEntry *e) {
    const uint16_t hwnd = e->hwnd;
    if (!live(W(hwnd))) return 1;
    uint16_t m = e->message;
    if (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK)
        m = static_cast<uint16_t>(m + kWmNonClientDelta);
    const uint32_t l = make_long(e->hit, m);
    if (e->hit == HTERROR) {
        w16_send(hwnd, WM_SETCURSOR, hwnd, l);
        return 1;
    }
    if (g_capture != 0) return 0;
    bool eat = false;
    if (is_press_or_double(m)) {
        const WindowRecord *top = top_of(W(hwnd));
        const uint16_t t = top != nullptr ? top->handle : 0;
        if (t != g_active) {
            const uint32_t r = w16_send(hwnd, WM_MOUSEACTIVATE, t, l);
            if ((r == 1 || r == 2) && live(W(t))) {
                raise_top(t);
                if (live(W(t))) activate(t);
            }
            eat = r == 2 || r == 4;
        }
    }
    if (g_capture == 0 && live(W(hwnd))) w16_send(hwnd, WM_SETCURSOR, hwnd, l);
    if (eat) return 1;
    return W(hwnd) != nullptr ? 0 : 1;
}
