// The five hooks through which the message queue learns about windows: the
// window filter, the next window to paint, the call of a window procedure
// (with the validation of an unanswered WM_PAINT), the routing of raw mouse
// input (hit testing, double clicks, client or non-client form) and the
// activation and cursor messages when a routed mouse message is removed.
#include "platform/host/host.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_wnd_int.h"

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
    while (w != nullptr && w->parent != 0 && w->parent != g_wm.desktop) {
        WindowRecord *p = window_record(w->parent);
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
    for (const WindowRecord *w = window_record(hwnd); w != nullptr && is_child(w);
         w = window_record(w->parent)) {
        if (w->parent == filter) return 1;
    }
    return 0;
}

namespace {

// The search itself, out of line: the poll that finds nothing to paint sets
// up no frame for it.
[[gnu::noinline]] int next_paint_walk(int all, uint16_t filter, uint16_t *out) {
    const WindowRecord *d = window_record(g_wm.desktop);
    if (d == nullptr) return 0;
    for (const WindowRecord *t = window_record(d->first_child); t != nullptr;
         t = window_record(t->next)) {
        if (paint_walk(t->handle, all, filter, out)) return 1;
    }
    if (all) {
        g_wm.paint_none_vis = g_vis_gen;
        g_wm.paint_none_inval = g_wm.invalidations;
    }
    return 0;
}

}  // namespace

int hook_next_paint(int all, uint16_t filter, uint16_t *out) {
    // What the search reads only changes with the window tree (g_vis_gen) or
    // a growing update region: a game that polls while nothing needs
    // painting is answered without a walk. A search for one window's
    // family looks at fewer windows than one for all, so it finds none too.
    if (g_wm.paint_none_vis == g_vis_gen && g_wm.paint_none_inval == g_wm.invalidations) return 0;
    return next_paint_walk(all, filter, out);
}

uint32_t hook_call(const W16Msg *msg) {
    WindowRecord *w = window_record(msg->hwnd);
    if (w == nullptr) return 0;
    const bool paint = msg->message == WM_PAINT;
    if (paint) w->painted = 0;
    const uint32_t r =
        w16_call_proc(w->proc, kPlatformReturn, msg->hwnd, msg->message, msg->wparam, msg->lparam);
    if (paint && (w = window_record(msg->hwnd)) != nullptr && !w->painted && w->update != nullptr &&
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
    if (live(window_record(g_wm.capture))) {
        target = g_wm.capture;
    } else {
        const WindowRecord *d = window_record(g_wm.desktop);
        WindowRecord *found = nullptr;
        for (WindowRecord *t = d != nullptr ? window_record(d->first_child) : nullptr; t != nullptr;
             t = window_record(t->next)) {
            if (t->visible && !t->destroying && holds(t->wr, x, y)) {
                found = t;
                break;
            }
        }
        if (found == nullptr) return 0;
        for (;;) {
            if (!holds(found->cr, x, y) || is_min(found) || found->first_child == 0) break;
            WindowRecord *next = nullptr;
            for (WindowRecord *c = window_record(found->first_child); c != nullptr;
                 c = window_record(c->next)) {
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
    const WindowRecord *w = window_record(target);
    if (!live(w)) return 0;
    e->hwnd = target;
    e->hit = hit;
    if (is_press(e->message) && hit != HTERROR) {
        const int32_t dx = x - g_wm.dbl_x;
        const int32_t dy = y - g_wm.dbl_y;
        if (e->message == g_wm.dbl_msg && target == g_wm.dbl_hwnd && hit == g_wm.dbl_hit &&
            static_cast<uint32_t>(e->time - g_wm.dbl_time) <= kDoubleClickMs && dx >= -2 &&
            dx <= 1 && dy >= -2 && dy <= 1) {
            g_wm.dbl_msg = 0;
            if (hit != HTCLIENT || (g_wm.classes[w->cls].style & CS_DBLCLKS) != 0) e->message += 2;
        } else {
            g_wm.dbl_msg = e->message;
            g_wm.dbl_hwnd = target;
            g_wm.dbl_hit = hit;
            g_wm.dbl_time = e->time;
            g_wm.dbl_x = x;
            g_wm.dbl_y = y;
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
    if (!live(window_record(hwnd))) return 1;
    uint16_t m = e->message;
    if (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK)
        m = static_cast<uint16_t>(m + kWmNonClientDelta);
    const uint32_t l = make_long(e->hit, m);
    if (e->hit == HTERROR) {
        w16_send(hwnd, WM_SETCURSOR, hwnd, l);
        return 1;
    }
    if (g_wm.capture != 0) return 0;
    bool eat = false;
    if (is_press_or_double(m)) {
        const WindowRecord *top = top_of(window_record(hwnd));
        const uint16_t t = top != nullptr ? top->handle : 0;
        if (t != g_wm.active) {
            const uint32_t r = w16_send(hwnd, WM_MOUSEACTIVATE, t, l);
            if ((r == 1 || r == 2) && live(window_record(t))) {
                raise_top(t);
                if (live(window_record(t))) activate(t);
            }
            eat = r == 2 || r == 4;
        }
    }
    if (g_wm.capture == 0 && live(window_record(hwnd))) w16_send(hwnd, WM_SETCURSOR, hwnd, l);
    if (eat) return 1;
    return window_record(hwnd) != nullptr ? 0 : 1;
}
