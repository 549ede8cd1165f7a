// Showing and hiding windows (with minimizing, maximizing and restoring),
// activation between top-level windows, the keyboard focus, the mouse
// capture and raising a top-level window with its owned pop-ups.
#include <cstdio>
#include <cstring>

#include "platform/host/host.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/obs/w16_obs.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_calls.h"
#include "platform/w16/user/user_wnd_int.h"

namespace {

enum State { kNormal = 0, kMinimized = 1, kMaximized = 2 };

int state_of(const WindowRecord *w) {
    // The minimized state wins when both style bits are set.
    if (is_min(w)) return kMinimized;
    if ((w->style & WS_MAXIMIZE) != 0) return kMaximized;
    return kNormal;
}

// The first icon slot that no other visible minimized top-level window
// covers; the last one when all are taken.
W16Rect icon_slot(uint16_t hwnd) {
    const int32_t slots = w16_screen_w / 64;
    uint16_t tops[kUserHandles];
    const int n = list_top(tops, static_cast<int>(kUserHandles));
    W16Rect r;
    for (int32_t i = 0; i < slots; ++i) {
        // Each slot is a 32 by 32 square in a 64 pixel column. On a 640 by 480 screen there are 10
        // slots, and slot 1 spans 80 to 112 across and 420 to 452 down. The window's own present
        // rectangle does not count as taking a slot.
        r = W16Rect{static_cast<int16_t>(64 * i + 16), static_cast<int16_t>(w16_screen_h - 60),
                    static_cast<int16_t>(64 * i + 48), static_cast<int16_t>(w16_screen_h - 28)};
        bool taken = false;
        for (int k = 0; k < n && !taken; ++k) {
            const WindowRecord *o = window_record(tops[k]);
            W16Rect overlap;
            taken = o != nullptr && o->handle != hwnd && o->visible && is_min(o) &&
                    w16_rect_intersect(&overlap, o->wr, r);
        }
        if (!taken) return r;
    }
    return r;
}

// 1 when the focus is hwnd or lies below it through WS_CHILD windows.
int focus_within(uint16_t hwnd) {
    for (const WindowRecord *f = window_record(g_wm.focus); f != nullptr;
         f = window_record(f->parent)) {
        if (f->handle == hwnd) return 1;
        // The walk ends at the first window that is not a child, so a focus in another top-level
        // window does not count as inside hwnd.
        if (!is_child(f)) break;
    }
    return 0;
}

void activate_log(uint16_t hwnd, uint16_t old) {
    char line[160];
    int n = std::snprintf(line, sizeof line, "w16: activate %04X (was %04X)", hwnd, old);
    if (const WindowRecord *w = window_record(hwnd)) {
        std::snprintf(line + n, sizeof line - static_cast<size_t>(n), " %d,%d,%d,%d  %s",
                      w->wr.left, w->wr.top, w->wr.right, w->wr.bottom, w->text.get());
    }
    // The window text can be long; the traced line is cut to 95 characters.
    line[95] = 0;
    host_trace(line);
}

void activate_app(int on) {
    g_wm.app_active = static_cast<uint8_t>(on);
    uint16_t tops[kUserHandles];
    const int n = list_top(tops, static_cast<int>(kUserHandles));
    for (int i = 0; i < n; ++i) {
        // The list is a snapshot, and an earlier WM_ACTIVATEAPP handler may have destroyed a
        // window still on it.
        if (window_record(tops[i]) != nullptr) {
            w16_send(tops[i], WM_ACTIVATEAPP, static_cast<uint16_t>(on), kGameInstance);
        }
    }
}

// Puts a top-level window first among the desktop's children.
void to_top(uint16_t hwnd) {
    WindowRecord *d = window_record(g_wm.desktop);
    WindowRecord *w = window_record(hwnd);
    if (d == nullptr || w == nullptr) return;
    // The window must leave the chain before it is put in front; otherwise its new next link would
    // close the sibling list into a loop.
    unlink_child(d, hwnd);
    w->next = d->first_child;
    d->first_child = hwnd;
    vis_changed();
    w16_obs_zorder(hwnd, 0);
}

// Whether top is owned by hwnd directly or through a chain of owners.
int owned_by(const WindowRecord *top, uint16_t hwnd) {
    uint16_t o = top->owner;
    // The bound ends the walk even if the owner links form a circle.
    for (int k = 0; k < 2047 && o != 0; ++k) {
        if (o == hwnd) return 1;
        const WindowRecord *ow = window_record(o);
        if (ow == nullptr) return 0;
        o = ow->owner;
    }
    return 0;
}

}  // namespace

// ---- ShowWindow ------------------------------------------------------------------

int16_t w16_ShowWindow(uint16_t hwnd, int16_t command) {
    WindowRecord *w = window_record(hwnd);
    if (w == nullptr) return 0;
    // The result is the visibility before the call, whatever the command does.
    const int16_t was = w->visible;
    if (command == SW_HIDE) {
        if (!was) return 0;
        hide_sequence(hwnd);
        return 1;
    }
    // Children keep their state here, and so does a top-level window with command 4, 5 or 8, where
    // target stays equal to cur.
    if (!is_child(w) && command >= 1 && command <= 9) {
        const int cur = state_of(w);
        int target = cur;
        if (command == 2 || command == 6 || command == 7) target = kMinimized;
        if (command == 3) target = kMaximized;
        if (command == 1 || command == 9) {
            // A window minimized while maximized goes back to maximized, as restore_max recorded.
            target = (cur == kMinimized && w->restore_max) ? kMaximized : kNormal;
        }
        if (target != cur) {
            const int was_min = cur == kMinimized;
            // Saved only when leaving the normal state, so going from maximized to minimized keeps
            // the earlier normal rectangle for a later restore.
            if (cur == kNormal) w->restore = w->wr;
            W16Rect rect;
            uint16_t type = 0;
            bool go = true;
            if (target == kMaximized) {
                if (!max_rect(hwnd, &rect)) {
                    go = false;
                } else {
                    w = window_record(hwnd);
                    w->style = (w->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | WS_MAXIMIZE;
                    vis_changed();
                    type = 2;
                }
            } else if (target == kNormal) {
                rect = w->restore;
                w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
                vis_changed();
            } else {
                w->restore_max = cur == kMaximized ? 1 : 0;
                // The owned pop-ups and the focus go first, while the window is not yet marked
                // minimized. Both steps send messages, so the record is looked up again after
                // each.
                owned_popups(hwnd, 0);
                if ((w = window_record(hwnd)) == nullptr) return was;
                if (g_wm.focus != 0 && (g_wm.focus == hwnd || w16_IsChild(hwnd, g_wm.focus))) {
                    set_focus_raw(0);
                    if ((w = window_record(hwnd)) == nullptr) return was;
                }
                rect = w->icon_valid ? w->icon : icon_slot(hwnd);
                // Nothing of the client area is left to paint once the window is an icon, so the
                // update region and both erase flags are dropped.
                if (w->update != nullptr) rgn_clear(*w->update);
                w->erase_pending = 0;
                w->app_erases = 0;
                ++g_wm.validations;
                w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
                vis_changed();
                // Remembered so that the next minimizing returns to the same place instead of
                // searching for a slot.
                w->icon = rect;
                w->icon_valid = 1;
                type = 1;
            }
            if (go) {
                // The style bits already describe the new state when the rectangle changes; type
                // is 1 for minimized, 2 for maximized and 0 for restored.
                set_rect(hwnd, rect, type, 1, 1, was_min);
                // Only a window leaving the minimized state gets its pop-ups
                // and the focus back; maximizing or restoring a normal or
                // maximized window leaves both as they are.
                if (was_min && window_record(hwnd) != nullptr) {
                    owned_popups(hwnd, 1);
                    if (g_wm.active == hwnd && g_wm.focus == 0 && window_record(hwnd) != nullptr)
                        set_focus_raw(hwnd);
                }
            } else if (window_record(hwnd) == nullptr) {
                return was;
            }
        }
    }
    if ((w = window_record(hwnd)) == nullptr) return was;
    // A hidden window is activated, if at all, by show_sequence. One already visible is activated
    // here, except for commands 4, 6, 7 and 8, which leave the activation alone.
    if (!w->visible) {
        show_sequence(hwnd, command);
    } else if (!is_child(w)) {
        if (command != 8 && command != 4 && command != 6 && command != 7) activate(hwnd);
    }
    // SW_MINIMIZE hands the activation to another window; command 7 minimizes too but leaves it
    // where it is.
    if (command == SW_MINIMIZE && g_wm.active == hwnd) activate_next(hwnd);
    return was;
}

void show_sequence(uint16_t hwnd, int16_t command) {
    // Sent while the window still counts as hidden; the handler may destroy it, hence the lookup
    // that follows.
    w16_send(hwnd, WM_SHOWWINDOW, 1, 0);
    WindowRecord *w = window_record(hwnd);
    if (w == nullptr) return;
    // The visible field and the WS_VISIBLE bit must change together, followed by vis_changed.
    w->visible = 1;
    w->style |= WS_VISIBLE;
    vis_changed();
    w16_obs_wnd(OBS_WND_SHOW, hwnd, 0);
    // A window below a hidden ancestor is marked visible but draws nothing yet.
    if (shown(w)) {
        invalidate_tree(hwnd);
        if ((w = window_record(hwnd)) != nullptr && is_min(w))
            desktop_expose(icon_title_rect(w, w->wr));
    }
    if ((w = window_record(hwnd)) == nullptr) return;
    if (!is_child(w) && command != 4 && command != 6 && command != 7 && command != 8) {
        activate(hwnd);
    }
}

void hide_sequence(uint16_t hwnd) {
    WindowRecord *w = window_record(hwnd);
    if (w == nullptr) return;
    // Taken before WM_SHOWWINDOW, whose handler may move the window or hide its ancestors; the
    // area to repaint is the one it covered until now.
    const int was_shown = shown(w);
    const W16Rect rect = w->wr;
    w16_send(hwnd, WM_SHOWWINDOW, 0, 0);
    if ((w = window_record(hwnd)) == nullptr) return;
    w->visible = 0;
    w->style &= ~WS_VISIBLE;
    vis_changed();
    w16_obs_wnd(OBS_WND_HIDE, hwnd, 0);
    if (was_shown) {
        // Both values are worked out before expose, which runs window procedures that may destroy
        // this window.
        const int minimized = is_min(w);
        const W16Rect title = icon_title_rect(w, rect);
        expose(rect, hwnd);
        if (minimized) desktop_expose(title);
    }
    if ((w = window_record(hwnd)) == nullptr) return;
    if (g_wm.focus != 0 && focus_within(hwnd)) {
        // A child passes the focus to its top-level window, while a top-level window gives it up.
        // This comes before activate_next, which may set a new focus itself.
        set_focus_raw(is_child(w) ? w16_wnd_top_level(hwnd) : 0);
    }
    if (g_wm.active == hwnd) activate_next(hwnd);
}

// ---- Activation and focus ------------------------------------------------------------

void activate(uint16_t hwnd) {
    const uint16_t old = g_wm.active;
    // A repeated activation sends nothing, which also ends the recursion when a handler activates
    // the same window again.
    if (hwnd == old) return;
    activate_log(hwnd, old);
    // A window being destroyed gets no deactivation messages. The record is checked again between
    // the two, since the first may destroy it.
    if (const WindowRecord *o = window_record(old); o != nullptr && !o->destroying) {
        w16_send(old, WM_NCACTIVATE, 0, 0);
        if (window_record(old) != nullptr) w16_send(old, WM_ACTIVATE, 0, hwnd);
    }
    if (hwnd != 0 && window_record(hwnd) == nullptr) {
        // The old window's procedure destroyed the one to activate: none is
        // active then, rather than a handle that names no window (whose
        // reuse by a new window would make its own activation a no-op).
        hwnd = 0;
        if (old == 0) return;
    }
    // Changed between the two halves: the old window hears of its deactivation while it is still
    // the active one, the new one when it already is.
    g_wm.active = hwnd;
    w16_obs_wnd(OBS_ACTIVE, hwnd, old);
    if (hwnd != 0) {
        // WM_ACTIVATEAPP goes out only when the application gains its first active window or,
        // below, loses its last; switching between its own windows sends none.
        if (!g_wm.app_active) activate_app(1);
        w16_send(hwnd, WM_QUERYNEWPALETTE, 0, 0);
        w16_send(hwnd, WM_NCACTIVATE, 1, 0);
        w16_send(hwnd, WM_ACTIVATE, 1, old);
        const WindowRecord *w = window_record(hwnd);
        // A handler may have activated another window or destroyed this one. The nested call has
        // then settled the focus, and going on would take it away again.
        if (g_wm.active != hwnd || w == nullptr) return;
        if (is_min(w)) {
            set_focus_raw(0);
            return;
        }
        // A focus already inside this window, perhaps set by its WM_ACTIVATE handler, is left
        // alone. Otherwise the control reported by w16_dlg_saved_focus is preferred to the window
        // itself.
        if (g_wm.focus != 0 && w16_wnd_top_level(g_wm.focus) == hwnd) return;
        const uint16_t saved = w16_dlg_saved_focus(hwnd);
        set_focus_raw(saved != 0 ? saved : hwnd);
    } else {
        if (g_wm.app_active) activate_app(0);
        set_focus_raw(0);
    }
}

namespace {

// Minimized windows qualify too; activate then leaves them without the focus.
int may_activate(const WindowRecord *w) {
    return w != nullptr && w->visible && !w->destroying ? 1 : 0;
}

}  // namespace

// The window to activate after hwnd, whose owner is given (hwnd may be gone).
void activate_after(uint16_t hwnd, uint16_t owner) {
    // The owner comes first, then the first suitable window in the list, and with none the
    // application becomes inactive through activate(0).
    if (owner != 0 && may_activate(window_record(owner))) {
        activate(owner);
        return;
    }
    uint16_t tops[kUserHandles];
    const int n = list_top(tops, static_cast<int>(kUserHandles));
    for (int i = 0; i < n; ++i) {
        if (tops[i] != hwnd && may_activate(window_record(tops[i]))) {
            activate(tops[i]);
            return;
        }
    }
    activate(0);
}

void activate_next(uint16_t hwnd) {
    const WindowRecord *w = window_record(hwnd);
    // A window already gone has no owner to offer, so the search goes straight to the list.
    activate_after(hwnd, w != nullptr ? w->owner : 0);
}

void set_focus_raw(uint16_t hwnd) {
    const uint16_t old = g_wm.focus;
    if (hwnd == old) return;
    // Set before any message, so that the WM_KILLFOCUS handler sees the new focus and a nested
    // call compares against it. Neither the handle nor the activation is checked here; that is
    // left to the callers.
    g_wm.focus = hwnd;
    w16_obs_wnd(OBS_FOCUS, hwnd, old);
    if (const WindowRecord *o = window_record(old); o != nullptr && !o->destroying) {
        w16_send(old, WM_KILLFOCUS, hwnd, 0);
    }
    // If the WM_KILLFOCUS handler moved the focus elsewhere or destroyed the window, WM_SETFOCUS
    // would be out of date and is not sent.
    if (hwnd != 0 && g_wm.focus == hwnd && window_record(hwnd) != nullptr)
        w16_send(hwnd, WM_SETFOCUS, old, 0);
}

uint16_t w16_SetFocus(uint16_t hwnd) {
    // Read before the activation, which may move the focus itself, so the result is the focus at
    // the time of the call.
    const uint16_t old = g_wm.focus;
    if (hwnd != 0) {
        const WindowRecord *w = window_record(hwnd);
        if (w == nullptr || w->destroying) return 0;
        const uint16_t top = w16_wnd_top_level(hwnd);
        if (top != g_wm.active) activate(top);
        // The activation ran window procedures: a window destroyed by them
        // must not become the focus, whose handle would then name nothing.
        if ((w = window_record(hwnd)) == nullptr || w->destroying) return old;
    }
    set_focus_raw(hwnd);
    return old;
}

// ---- Capture ---------------------------------------------------------------------------

uint16_t w16_SetCapture(uint16_t hwnd) {
    const uint16_t old = g_wm.capture;
    g_wm.capture = hwnd;
    return old;
}

void w16_ReleaseCapture() {
    g_wm.capture = 0;
}

uint16_t w16_wnd_capture() {
    return g_wm.capture;
}

int w16_wnd_track_lost(uint16_t hwnd, int check_button) {
    // Returns 1 when a mouse tracking loop must end: the capture is no longer with hwnd or, if
    // asked, the left button is up.
    if (g_wm.capture != hwnd) return 1;
    if (check_button) return (w16_queue_buttons() & MK_LBUTTON) == 0 ? 1 : 0;
    return 0;
}

// ---- Owned pop-ups and raising ------------------------------------------------------------

void owned_popups(uint16_t hwnd, int show) {
    uint16_t tops[kUserHandles];
    const int n = list_top(tops, static_cast<int>(kUserHandles));
    int k = 0;
    for (int i = 0; i < n; ++i) {
        const WindowRecord *t = window_record(tops[i]);
        if (t == nullptr || t->owner != hwnd || (t->style & WS_POPUP) == 0 || t->destroying) {
            continue;
        }
        // The chosen handles are packed into the front of the same array; k never passes i, so no
        // unread entry is overwritten. On showing, only pop-ups hidden together with their owner
        // qualify, and one hidden on its own stays hidden.
        if (show ? t->hidden_with_owner : t->visible) tops[k++] = tops[i];
    }
    for (int i = 0; i < k; ++i) {
        WindowRecord *t = window_record(tops[i]);
        if (t == nullptr) continue;
        if (show) {
            t->hidden_with_owner = 0;
            w16_send(tops[i], WM_SHOWWINDOW, 1, 3);
        } else {
            w16_send(tops[i], WM_SHOWWINDOW, 0, 1);
            // Visibility is left to the handling of the message; only a pop-up that really ended
            // up hidden is marked to come back with its owner.
            if ((t = window_record(tops[i])) != nullptr && !t->visible) t->hidden_with_owner = 1;
        }
    }
}

void raise_top(uint16_t hwnd) {
    if (window_record(hwnd) == nullptr) return;
    uint16_t tops[kUserHandles];
    const int n = list_top(tops, static_cast<int>(kUserHandles));
    uint16_t list[kUserHandles];
    int k = 0;
    list[k++] = hwnd;
    for (int i = 0; i < n; ++i) {
        const WindowRecord *t = window_record(tops[i]);
        if (t != nullptr && t->handle != hwnd && owned_by(t, hwnd)) list[k++] = tops[i];
    }
    const HostPtr<Rgn[]> old = host_new_array<Rgn>(static_cast<uint64_t>(k));
    for (int i = 0; i < k; ++i) {
        const WindowRecord *t = window_record(list[i]);
        // The visible regions must be measured before the order changes, as they are what the
        // repainting below is compared with.
        vis_region(t, t->wr, 0, old[i]);
    }
    to_top(hwnd);
    // Raised from last to first, so the pop-ups keep their order above the owner: a list of A, P,
    // Q ends as P, Q, A from the front.
    for (int i = k - 1; i >= 1; --i) to_top(list[i]);
    const HostPtr<Rgn> now = host_new<Rgn>();
    for (int i = 0; i < k; ++i) {
        const WindowRecord *t = window_record(list[i]);
        if (t == nullptr) continue;
        vis_region(t, t->wr, 0, *now);
        // Only what became visible through the raising is exposed. A window visible from 0 to 50
        // before and from 0 to 80 now repaints just 50 to 80. The lookup above is needed because
        // each exposure sends messages that may destroy a later window.
        for (uint32_t r = 0; r < old[i].count; ++r) rgn_sub_rect(*now, old[i].rects[r]);
        if (!rgn_empty(*now)) expose_tree_rgn(list[i], *now, 0);
    }
}
