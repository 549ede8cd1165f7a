// Creating and destroying windows, the handles menus borrow from the window
// pool, and the reset of the whole USER side with its built-in classes and
// the desktop window.
#include <cstdio>
#include <cstring>
#include <new>
#include <span>

#include "platform/host/host.h"
#include "platform/host/host_present.h"
#include "platform/vm/vm_fault.h"
#include "platform/vm/vm_mem.h"
#include "platform/vm/vm_scratch.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/kernel/w16_clock.h"
#include "platform/w16/obs/w16_obs.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_calls.h"
#include "platform/w16/user/user_wnd_int.h"

namespace {

// Builds and tears down window records held in one global table, where a handle gives the index.
// Creation takes a handle from the pool, fills a record, links it into its parent's child list and
// then sends the creation messages; destruction notifies the whole tree first, then unlinks and
// frees it. A message handler may destroy the very window being worked on, so code that goes on
// after a send looks the record up again by its handle. The reset has to run before the first
// creation, because it sets up the pool, the built-in classes and the desktop under which
// top-level windows are linked.
constexpr const char *kTextControl = "standard control not implemented yet (phase 4): ";

// Registers a built-in class into the first free entry.
void builtin_class(const char *name, uint16_t style, uint32_t proc, int16_t extra, ClassKind kind) {
    // A negative index means that no class was entered, and the extra byte count is then dropped.
    const int32_t i = new_class(name, style, proc, kind);
    if (i >= 0) g_wm.classes[i].wnd_extra = extra;
}

// A zero-filled record with its scroll maxima, entered in the table.
WindowRecord *new_record(uint16_t hwnd) {
    // Handles advance in steps of two from the pool base, so base + 6 lands on index 3.
    HostPtr<WindowRecord> &slot = g_wm.records[(hwnd - kUserPoolBase) / 2];
    slot = host_new<WindowRecord>();
    slot->handle = hwnd;
    vis_changed();
    return slot.get();
}

// Deletes the record that w points to, so callers must copy the fields they still need before the
// call.
void free_record(WindowRecord *w) {
    g_wm.records[(w->handle - kUserPoolBase) / 2].reset();
    vis_changed();
}

// Appends a child at the bottom of its parent's list, or puts a top-level
// window first; records the sibling now above it.
void link_window(WindowRecord *w) {
    // The parent field must be set by now. For a top-level window it names the desktop, so both
    // kinds go into the same sort of list.
    WindowRecord *p = window_record(w->parent);
    if (p == nullptr) return;
    uint16_t above = 0;
    if (is_child(w)) {
        if (p->first_child == 0) {
            p->first_child = w->handle;
        } else {
            uint16_t h = p->first_child;
            // Walks to the tail. With children A, B and a new C, above ends as B and B's next
            // becomes C; the fresh record's own next is zero and closes the list.
            for (WindowRecord *s = window_record(h); s != nullptr; s = window_record(s->next)) {
                above = s->handle;
                if (s->next == 0) {
                    s->next = w->handle;
                    break;
                }
            }
        }
    } else {
        // A new top-level window has nothing above it, which is why above stays 0 on this path.
        w->next = p->first_child;
        p->first_child = w->handle;
    }
    vis_changed();
    w16_obs_zorder(w->handle, above);
}

// The MINMAXINFO defaults in scratch memory: its address, or 0.
uint32_t minmax_scratch() {
    // The structure is five points of two words each; the first is reserved and stays unwritten,
    // so the words start at offset 4.
    const uint32_t at = w16_scratch_alloc(20);
    if (at == 0) return 0;
    const int16_t mw = static_cast<int16_t>(w16_screen_w + 6);
    const int16_t mh = static_cast<int16_t>(w16_screen_h + 6);
    // Pairs in order: maximized size, maximized position, smallest and largest tracking size. On a
    // 640 pixel wide screen the width is 646 at -3, so the frame hangs 3 pixels over either side.
    const int16_t v[8] = {mw, mh, -3, -3, 100, 28, mw, mh};
    for (int i = 0; i < 8; ++i) mem_wr16(fp_add(at, 4 + 2 * i), static_cast<uint16_t>(v[i]));
    return at;
}

// Builds the defaults, sends WM_GETMINMAXINFO and reads back the eight words
// (the defaults without scratch memory); 1 when the window still exists. The
// MINMAXINFO stays taken until the caller gives the scratch back.
int minmax_send(uint16_t hwnd, int16_t out[8]) {
    const int16_t mw = static_cast<int16_t>(w16_screen_w + 6);
    const int16_t mh = static_cast<int16_t>(w16_screen_h + 6);
    const int16_t defaults[8] = {mw, mh, -3, -3, 100, 28, mw, mh};
    // Filled in first so that the caller has usable limits even when scratch memory runs out, in
    // which case no message is sent.
    std::memcpy(out, defaults, sizeof defaults);
    const uint32_t at = minmax_scratch();
    if (at != 0) {
        w16_send(hwnd, WM_GETMINMAXINFO, 0, at);
        // The words can be read even if the handler destroyed the window, since the memory belongs
        // to the scratch bracket and not to the window.
        for (int i = 0; i < 8; ++i) out[i] = static_cast<int16_t>(mem_rd16(fp_add(at, 4 + 2 * i)));
    }
    return window_record(hwnd) != nullptr ? 1 : 0;
}

}  // namespace

// The same in a scratch bracket of its own, for geometry.
int minmax_exchange(uint16_t hwnd, int16_t out[8]) {
    // minmax_send leaves its structure allocated, so the mark taken here is what gives it back.
    const uint32_t mark = w16_scratch_mark();
    const int alive = minmax_send(hwnd, out);
    w16_scratch_release(mark);
    return alive;
}

// Climbs the parent chain until the next step would be the desktop or nothing. An unknown handle
// gives 0, and a chain whose parent has no record stops at the last window found.
uint16_t w16_wnd_top_level(uint16_t hwnd) {
    const WindowRecord *w = window_record(hwnd);
    if (w == nullptr) return 0;
    while (w->parent != 0 && w->parent != g_wm.desktop) {
        const WindowRecord *p = window_record(w->parent);
        if (p == nullptr) break;
        w = p;
    }
    return w->handle;
}

// Takes a handle without creating a window record for it; 0 means that the pool had none to give.
uint16_t w16_user_handle_new() {
    return hpool_alloc(&g_wm.pool);
}

void w16_user_handle_free(uint16_t handle) {
    hpool_free(&g_wm.pool, handle);
}

uint16_t w16_CreateWindow(uint32_t class_name, uint32_t window_name, uint32_t style, int16_t x,
                          int16_t y, int16_t cx, int16_t cy, uint16_t parent, uint16_t menu,
                          uint16_t instance, uint32_t param) {
    // A far pointer with a zero selector, for example an atom such as 0x0000C001, is not looked up
    // and the call fails.
    if (class_name < 0x10000) return 0;
    char name[40];
    read_str(class_name, name, sizeof name);
    if ((style & WS_CHILD) == 0) {
        const W16GameFacts *facts = w16_game_facts();
        // Runs once, for the first top-level window of the game's main class. The screen size must
        // be settled before creation goes on, since default sizes, the WM_GETMINMAXINFO defaults
        // and fit_layout all read it.
        if (!g_wm.game_screen_asked && facts != nullptr && name_eq(name, facts->main_class)) {
            g_wm.game_screen_asked = 1;
            g_wm.game_began = 1;
            int32_t width = 0;
            int32_t height = 0;
            if (host_game_screen(&width, &height) != 0) w16_set_screen_size(width, height);
        }
        if (w16_fit_layout && is_layout_class(name)) fit_layout();
    }
    return w16_create_window(0, name, class_name, window_name, style, x, y, cx, cy, parent, menu,
                             instance, param);
}

// Returns the new handle, or 0 if creation was refused or the window did not survive its own
// messages. The pointer w is good only up to the next send; hwnd is what carries through the whole
// routine.
uint16_t w16_create_window(uint32_t ex_style, const char *class_name, uint32_t class_name_ptr,
                           uint32_t window_name_ptr, uint32_t style, int16_t x, int16_t y,
                           int16_t cx, int16_t cy, uint16_t parent, uint16_t menu,
                           uint16_t instance, uint32_t param) {
    // 1-3. The class, a control's style, a child's parent.
    const int32_t ci = find_class(class_name);
    if (ci < 0) return 0;
    const WindowClass &cls = g_wm.classes[ci];
    if (cls.kind == ClassKind::Control && !w16_ctl_class_supported(class_name, style)) {
        char text[128];
        std::snprintf(text, sizeof text, "%s%.47s", kTextControl, class_name);
        vm_fault(FaultKind::NotEmulated, 0, text);
    }
    const bool child = (style & WS_CHILD) != 0;
    // A child cannot exist without a live parent, whereas a top-level window uses the argument
    // merely to find its owner.
    if (child && window_record(parent) == nullptr) return 0;
    // 4-5. A handle and its record.
    const uint16_t hwnd = hpool_alloc(&g_wm.pool);
    // Nothing has been allocated or linked yet, so there is nothing to undo.
    if (hwnd == 0) return 0;
    WindowRecord *w = new_record(hwnd);
    w->cls = ci;
    w->style = style;
    w->ex_style = ex_style;
    w->proc = cls.proc;
    w->instance = instance;
    // 6-9. Family, disabled flag, extra bytes, text.
    if (child) {
        // For a child the menu argument carries its control id, so the record's menu field stays
        // empty.
        w->parent = parent;
        w->id = menu;
    } else {
        w->parent = g_wm.desktop;
        w->menu = menu;
        if (parent != 0) {
            // Ownership belongs to the top-level ancestor: a dialog created with a button as
            // parent is owned by the window that holds the button. A handle without a window is
            // kept as given.
            const uint16_t top = w16_wnd_top_level(parent);
            w->owner = top != 0 ? top : parent;
        }
    }
    w->disabled = (style & WS_DISABLED) != 0 ? 1 : 0;
    // A negative count in the class is taken as none.
    w->extra_count = static_cast<uint16_t>(cls.wnd_extra > 0 ? cls.wnd_extra : 0);
    // One byte more than extra_count, so the array is never of length zero; the count itself does
    // not include it.
    w->extra = host_new_array<uint8_t>(w->extra_count + 1u);
    {
        char text[256] = {};
        if (window_name_ptr != 0) read_str(window_name_ptr, text, sizeof text);
        set_text(w, text);
    }
    // 10-11. CW_USEDEFAULT and the window rectangle.
    if (x == CW_USEDEFAULT && !child) {
        x = 0;
        y = 0;
        if (cx == CW_USEDEFAULT) {
            cx = w16_screen_w;
            cy = w16_screen_h;
        }
    }
    int16_t px = 0;
    int16_t py = 0;
    // Records hold screen coordinates while x and y are relative to the parent: with an origin at
    // 100, an x of 10 gives a left edge of 110.
    parent_origin(w, &px, &py);
    w->wr.left = static_cast<int16_t>(px + x);
    w->wr.top = static_cast<int16_t>(py + y);
    w->wr.right = static_cast<int16_t>(px + x + cx);
    w->wr.bottom = static_cast<int16_t>(py + y + cy);
    // 12-16. Class menu, client rectangle, own DC, creation record, z-order.
    if (menu == 0 && !child && cls.menu_name != 0) w16_menu_attach(hwnd, cls.menu_name, &w->menu);
    calc_client(w);
    if ((cls.style & CS_OWNDC) != 0) w->own_dc = w16_dc_new_window(hwnd, 1);
    w16_obs_create(OBS_WND_CREATE, hwnd, style, ex_style, w->parent, w->id, 0, 0);
    // Linked before the first message goes out, so that handlers already find the window among its
    // siblings.
    link_window(w);
    // 17. WM_GETMINMAXINFO; its structure and the CREATESTRUCT after it
    // share one scratch bracket.
    const uint32_t mark = w16_scratch_mark();
    // Plain overlapped windows receive the message too, but only a thick frame has its size
    // corrected by the answer.
    if ((style & (WS_CHILD | WS_POPUP)) == 0 || (style & WS_THICKFRAME) != 0) {
        int16_t mm[8];
        // The handler destroyed the window, so only the scratch memory is left to give back.
        if (!minmax_send(hwnd, mm)) {
            w16_scratch_release(mark);
            return 0;
        }
        w = window_record(hwnd);
        if ((style & WS_THICKFRAME) != 0) {
            const W16Rect old = w->wr;
            int16_t width = rw(w->wr);
            int16_t height = rh(w->wr);
            // The minimum is applied first, so the maximum wins if the two contradict. With the
            // default limits a window of 50 by 10 grows to 100 by 28, its top left corner staying
            // in place.
            if (width < mm[4]) width = mm[4];
            if (width > mm[6]) width = mm[6];
            if (height < mm[5]) height = mm[5];
            if (height > mm[7]) height = mm[7];
            w->wr.right = static_cast<int16_t>(w->wr.left + width);
            w->wr.bottom = static_cast<int16_t>(w->wr.top + height);
            calc_client(w);
            if (!(old == w->wr)) w16_obs_rect(hwnd, old, w->wr);
        }
    }
    // 18-21. CREATESTRUCT, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE.
    const uint32_t cs = w16_scratch_alloc(34);
    // Without scratch memory cs stays 0 and the creation messages go out with a zero lParam. The
    // size stored is the one requested, not the one the tracking limits produced.
    if (cs != 0) {
        mem_wr32(cs, param);
        mem_wr16(fp_add(cs, 4), instance);
        mem_wr16(fp_add(cs, 6), menu);
        mem_wr16(fp_add(cs, 8), parent);
        mem_wr16(fp_add(cs, 10), static_cast<uint16_t>(cy));
        mem_wr16(fp_add(cs, 12), static_cast<uint16_t>(cx));
        mem_wr16(fp_add(cs, 14), static_cast<uint16_t>(y));
        mem_wr16(fp_add(cs, 16), static_cast<uint16_t>(x));
        mem_wr32(fp_add(cs, 18), style);
        mem_wr32(fp_add(cs, 22), window_name_ptr);
        mem_wr32(fp_add(cs, 26), class_name_ptr);
        mem_wr32(fp_add(cs, 30), ex_style);
    }
    // A zero answer refuses the window. It is then taken down by the normal route, unless the
    // handler has already destroyed it.
    if (w16_send(hwnd, WM_NCCREATE, 0, cs) == 0 || window_record(hwnd) == nullptr) {
        w16_scratch_release(mark);
        if (window_record(hwnd) != nullptr) w16_DestroyWindow(hwnd);
        return 0;
    }
    w16_send(hwnd, WM_NCCALCSIZE, 0, 0);
    // If WM_NCCALCSIZE ended the window, WM_CREATE is skipped and 0 stands in for its answer, so
    // the failure branch is not entered and the later lookups end the call.
    const uint32_t created = window_record(hwnd) != nullptr ? w16_send(hwnd, WM_CREATE, 0, cs) : 0;
    // The CREATESTRUCT has to stay allocated until WM_CREATE has returned, because its handler
    // reads it.
    w16_scratch_release(mark);
    // An answer of -1 cancels the creation.
    if (created == 0xFFFFFFFFu) {
        w16_DestroyWindow(hwnd);
        return 0;
    }
    // 22-23. WM_SIZE, WM_MOVE, WM_PARENTNOTIFY.
    if ((w = window_record(hwnd)) != nullptr) {
        w16_send(hwnd, WM_SIZE, 0, make_long(rw(w->cr), rh(w->cr)));
        if ((w = window_record(hwnd)) != nullptr) {
            // The origin is fetched again, because the WM_SIZE handler may have moved the window
            // or its parent.
            parent_origin(w, &px, &py);
            w16_send(hwnd, WM_MOVE, 0, make_long(w->cr.left - px, w->cr.top - py));
        }
    }
    if (child && (ex_style & WS_EX_NOPARENTNOTIFY) == 0 && (w = window_record(hwnd)) != nullptr) {
        w16_send(w->parent, WM_PARENTNOTIFY, WM_CREATE, make_long(hwnd, w->id));
    }
    // 24-25. The show sequence of a visible window.
    if ((style & WS_VISIBLE) != 0 && window_record(hwnd) != nullptr)
        show_sequence(hwnd, SW_SHOWNORMAL);
    // Showing the window runs handlers too, so the handle is handed out only if its record is
    // still there.
    return window_record(hwnd) != nullptr ? hwnd : 0;
}

// The list has no back links, so the predecessor is found by walking from the first child:
// removing B from A, B, C makes A's next C.
void unlink_child(WindowRecord *parent, uint16_t hwnd) {
    if (parent == nullptr) return;
    WindowRecord *w = window_record(hwnd);
    const uint16_t next = w != nullptr ? w->next : 0;
    if (parent->first_child == hwnd) {
        parent->first_child = next;
    } else {
        for (WindowRecord *s = window_record(parent->first_child); s != nullptr;
             s = window_record(s->next)) {
            if (s->next == hwnd) {
                s->next = next;
                break;
            }
        }
    }
    if (w != nullptr) w->next = 0;
    vis_changed();
}

// Sends the messages and frees nothing. For P with children A and B the order is WM_DESTROY to P,
// both messages to A, both to B, and WM_NCDESTROY to P last.
void destroy_tree(uint16_t hwnd) {
    WindowRecord *w = window_record(hwnd);
    if (w == nullptr) return;
    // Set before the first message, so that a handler calling w16_DestroyWindow on the same window
    // gets 0 and does not start a second teardown.
    w->destroying = 1;
    w16_send(hwnd, WM_DESTROY, 0, 0);
    for (;;) {
        w = window_record(hwnd);
        if (w == nullptr) return;
        uint16_t pick = 0;
        // The scan restarts at the first child each time, because handlers may have changed the
        // list. The destroying flag keeps a finished child from being picked again, which ends the
        // loop.
        for (const WindowRecord *c = window_record(w->first_child); c != nullptr;
             c = window_record(c->next)) {
            if (!c->destroying) {
                pick = c->handle;
                break;
            }
        }
        if (pick == 0) break;
        destroy_tree(pick);
    }
    w16_send(hwnd, WM_NCDESTROY, 0, 0);
}

// Frees a subtree after its messages are done. The root must already be unlinked, since the list
// around it is not repaired here.
void free_tree(uint16_t hwnd) {
    WindowRecord *w = window_record(hwnd);
    if (w == nullptr) return;
    for (uint16_t c = w->first_child; c != 0;) {
        const WindowRecord *cw = window_record(c);
        if (cw == nullptr) break;
        // Read now, because the child's record is gone once free_tree returns.
        const uint16_t next = cw->next;
        free_tree(c);
        c = next;
    }
    if (g_wm.focus == hwnd) {
        g_wm.focus = 0;
        w16_obs_wnd(OBS_FOCUS, 0, hwnd);
    }
    if (g_wm.capture == hwnd) g_wm.capture = 0;
    w16_obs_wnd(OBS_WND_DESTROY, hwnd, 0);
    w16_timers_window_gone(hwnd);
    if (w->own_dc != 0) w16_dc_free(w->own_dc);
    // Both values are copied out here, as w points to freed memory after free_record.
    const bool top = !is_child(w);
    const uint16_t menu = w->menu;
    free_record(w);
    // Given back only after the record is gone, so a window that later gets the same handle starts
    // with an empty slot.
    hpool_free(&g_wm.pool, hwnd);
    ++g_wm.validations;
    if (top && menu != 0) w16_menu_window_gone(menu);
    w16_dlg_window_gone(hwnd);
    w16_ctl_window_gone(hwnd);
}

// Returns 0 for an unknown handle, for the desktop and for a window already being destroyed,
// otherwise 1.
int16_t w16_DestroyWindow(uint16_t hwnd) {
    WindowRecord *w = window_record(hwnd);
    if (w == nullptr || hwnd == g_wm.desktop || w->destroying) return 0;
    // 2. Owned top-level windows first.
    if (!is_child(w)) {
        // Every destruction can reorder the top-level list, so the search starts over after each:
        // two owned dialogs take three passes. The recursion also removes windows owned by those.
        for (bool again = true; again;) {
            again = false;
            const WindowRecord *d = window_record(g_wm.desktop);
            for (const WindowRecord *t = d != nullptr ? window_record(d->first_child) : nullptr;
                 t != nullptr; t = window_record(t->next)) {
                if (t->owner == hwnd && !t->destroying && t->handle != hwnd) {
                    w16_DestroyWindow(t->handle);
                    again = true;
                    break;
                }
            }
        }
    }
    // 3-4. Hide, tell the parent.
    if ((w = window_record(hwnd)) != nullptr && w->visible) hide_sequence(hwnd);
    if ((w = window_record(hwnd)) != nullptr && is_child(w) &&
        (w->ex_style & WS_EX_NOPARENTNOTIFY) == 0) {
        w16_send(w->parent, WM_PARENTNOTIFY, WM_DESTROY, make_long(hwnd, w->id));
    }
    // 5-7. Notify, unlink, free. The owner is kept for the hand-over of the
    // activation, which happens after the record is gone.
    const uint16_t owner = (w = window_record(hwnd)) != nullptr ? w->owner : 0;
    destroy_tree(hwnd);
    if ((w = window_record(hwnd)) != nullptr) unlink_child(window_record(w->parent), hwnd);
    free_tree(hwnd);
    // 8. The next window takes the activation.
    if (g_wm.active == hwnd) {
        // Cleared before the hand-over, so that the dead handle is not taken for the active
        // window.
        g_wm.active = 0;
        w16_obs_wnd(OBS_ACTIVE, 0, hwnd);
        activate_after(hwnd, owner);
    }
    return 1;
}

void w16_user_reset() {
    w16_syscmd_reset();
    // The window manager afresh, its records freed; the validation count goes
    // on. Records exist only at the indexes the pool handed out since the last
    // reset: the other 2,000-odd entries are left alone.
    for (HostPtr<WindowRecord> &r : std::span(g_wm.records, hpool_reach(&g_wm.pool))) r.reset();
    hpool_clear(&g_wm.pool);
    const uint32_t validations = g_wm.validations;
    // Puts the whole state back to its initial values, which is why the validation count was saved
    // just before and is written back after.
    static_cast<WindowManagerState &>(g_wm) = WindowManagerState{};
    g_wm.validations = validations + 1;
    w16_dlg_reset();
    w16_ctl_reset();
    w16_menu_reset();
    w16_user_misc_reset();
    w16_user_cursor_reset();
    hpool_init(&g_wm.pool, kUserPoolBase, kUserHandles);
    w16_menu_track_reset();
    w16_msgbox_reset();
    // The dialog class is the only one here with extra window bytes. The six controls share one
    // procedure and differ in name and style.
    builtin_class("#32770", CS_DBLCLKS, kProcDialog, DLGWINDOWEXTRA, ClassKind::Dialog);
    builtin_class("BUTTON", CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, kProcControl, 0,
                  ClassKind::Control);
    builtin_class("EDIT", CS_DBLCLKS, kProcControl, 0, ClassKind::Control);
    builtin_class("STATIC", 0, kProcControl, 0, ClassKind::Control);
    builtin_class("LISTBOX", CS_DBLCLKS, kProcControl, 0, ClassKind::Control);
    builtin_class("SCROLLBAR", CS_DBLCLKS, kProcControl, 0, ClassKind::Control);
    builtin_class("COMBOBOX", CS_DBLCLKS, kProcControl, 0, ClassKind::Control);
    // The desktop.
    g_wm.desktop = hpool_alloc(&g_wm.pool);
    WindowRecord *d = new_record(g_wm.desktop);
    builtin_class("#32769", 0, kProcDesktop, 0, ClassKind::Desktop);
    d->cls = find_class("#32769");
    d->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    d->proc = kProcDesktop;
    d->visible = 1;
    // Window and client rectangle are the same here, and w16_set_screen_size keeps them so.
    d->wr = d->cr = W16Rect{0, 0, w16_screen_w, w16_screen_h};
    d->extra = host_new_array<uint8_t>(1);
    set_text(d, "");
    w16_queue_set_hooks(hook_match, hook_next_paint, hook_call);
    w16_queue_set_mouse_hooks(hook_route, hook_mouse_taken);
}
