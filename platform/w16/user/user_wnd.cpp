// Window classes, calling window procedures, sending and broadcasting
// messages, the default window procedure, the client-rectangle rule and the
// visible region of a window.
#include <cstring>

#include "core/gen/zan_dispatch.h"
#include "platform/host/host.h"
#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_fault.h"
#include "platform/vm/vm_mem.h"
#include "platform/vm/vm_scratch.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_draw.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/obs/w16_obs.h"
#include "platform/w16/user/user_calls.h"
#include "platform/w16/user/user_wnd_int.h"

// Delivers messages to window procedures and supplies the default answers. w16_send looks up the
// window and hands its procedure to w16_call_proc, which runs a built-in one directly or pushes
// the arguments on the emulated stack and calls the native function found for the pointer.
// Messages that reach w16_DefWindowProc may send more messages in turn, so code here looks a
// window record up again before using it after such a call. Classes, the desktop handle and the
// overlays live in g_wm. calc_client derives the client rectangle from the window rectangle, and
// vis_region builds the visible region from both and the sibling order, kept per window until
// g_vis_gen or the screen size changes.
WindowManager g_wm;

namespace {

constexpr const char *kTextUnknownBuiltin = "unknown built-in procedure";
constexpr const char *kTextNotCode = "window procedure is not a known code pointer";
constexpr const char *kTextNotPopped = "window procedure did not pop its 10 argument bytes";
// The longest window text, without its terminator; longer strings are cut when read.
constexpr int kMaxText = 255;

// Reads the string at a far pointer (empty for 0) into a native buffer of
// kMaxText + 1 bytes.
void read_text(uint32_t address, char *buffer) {
    buffer[0] = 0;
    if (address != 0) read_str(address, buffer, kMaxText + 1);
}

// The scratch rectangle (0, 0, client width, client height).
uint32_t client_rect_scratch(const WindowRecord *w) {
    // The caller takes a scratch mark before and releases it after; 0 means there was no room.
    const uint32_t at = w16_scratch_alloc(8);
    if (at != 0) w16_rect_write(at, W16Rect{0, 0, rw(w->cr), rh(w->cr)});
    return at;
}

int32_t def_erase(WindowRecord *w, uint16_t hdc) {
    uint16_t brush = g_wm.classes[w->cls].brush;
    if (brush == 0) return 0;
    // Values this small are a system colour index plus one, not a brush handle;
    // w16_wnd_msgbox_class stores COLOR_WINDOW + 1, for example. Just 2 and 16 become light gray,
    // the others white.
    if (brush >= 1 && brush <= 21) {
        brush = w16_GetStockObject(brush == 2 || brush == 16 ? kLtGrayBrush : kWhiteBrush);
    }
    const uint32_t mark = w16_scratch_mark();
    const uint32_t at = client_rect_scratch(w);
    if (at != 0) w16_FillRect(hdc, at, brush);
    w16_scratch_release(mark);
    return 1;
}

int32_t def_paint(uint16_t hwnd) {
    const uint32_t mark = w16_scratch_mark();
    const uint32_t ps = w16_scratch_alloc(32);
    if (ps != 0) {
        // Nothing is drawn, but the begin and end pair marks the window as painted, without which
        // WM_PAINT would keep coming.
        w16_BeginPaint(hwnd, ps);
        w16_EndPaint(hwnd, ps);
    }
    w16_scratch_release(mark);
    return 0;
}

int32_t def_setcursor(WindowRecord *w, uint16_t wparam, int32_t lparam) {
    const uint16_t hwnd = w->handle;
    if (is_child(w)) {
        // A child lets its parent decide first: a nonzero answer means the cursor is settled.
        if (w16_send(w->parent, WM_SETCURSOR, wparam, static_cast<uint32_t>(lparam)) != 0) {
            return 1;
        }
        // The parent's procedure may have destroyed this window, so the record is fetched again by
        // the saved handle.
        w = window_record(hwnd);
        if (w == nullptr) return 0;
    }
    // The cast to signed matters: HTERROR is negative and arrives as a large unsigned word.
    const int16_t hit = static_cast<int16_t>(lparam & 0xFFFF);
    const uint16_t mouse = static_cast<uint16_t>(static_cast<uint32_t>(lparam) >> 16);
    if (hit == HTCLIENT && g_wm.classes[w->cls].cursor != 0) {
        w16_SetCursor(g_wm.classes[w->cls].cursor);
        return 1;
    }
    if (hit == HTERROR &&
        (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_MBUTTONDOWN)) {
        w16_MessageBeep(0);
    }
    return 0;
}

// WM_NCLBUTTONDOWN's system command of a hit code, 0 none.
uint16_t nc_down_command(int16_t hit) {
    // Hit codes outside the cases are tested as sizing edges after the switch. HTBOTTOMRIGHT is 17
    // and HTLEFT 10, so the command is SC_SIZE + 8, which movesize turns into the right and bottom
    // edges.
    switch (hit) {
        // A command started by the mouse carries the hit code in its low bits.
        case HTCAPTION:
            return SC_MOVE | HTCAPTION;
        case HTSYSMENU:
            return SC_MOUSEMENU | HTSYSMENU;
        case HTMENU:
            return SC_MOUSEMENU;
        case HTHSCROLL:
            return SC_HSCROLL | HTHSCROLL;
        case HTVSCROLL:
            return SC_VSCROLL | HTVSCROLL;
        default:
            break;
    }
    // The sizing edge, 1 (left) to 8 (bottom right), in the low bits.
    if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT)
        return static_cast<uint16_t>(SC_SIZE + (hit - HTLEFT + 1));
    return 0;
}

int32_t def_nc_down(WindowRecord *w, uint16_t wparam, int32_t lparam) {
    const int16_t hit = static_cast<int16_t>(wparam);
    // A child answers only for its scroll bars; presses on its caption or edges do nothing by
    // default.
    if (is_child(w) && hit != HTHSCROLL && hit != HTVSCROLL) return 0;
    if (hit == HTREDUCE || hit == HTZOOM) {
        // Runs the whole press in its own loop and returns after it has ended, by which time the
        // window may be gone, so w is not used again.
        w16_syscmd_box(w->handle, hit == HTREDUCE ? 1 : 2, static_cast<uint32_t>(lparam));
        return 0;
    }
    const uint16_t command = nc_down_command(hit);
    // Goes through the window's own procedure, which can change or swallow the command before the
    // default handling sees it.
    if (command != 0) w16_send(w->handle, WM_SYSCOMMAND, command, static_cast<uint32_t>(lparam));
    return 0;
}

int32_t def_nc_dblclk(WindowRecord *w, uint16_t wparam, int32_t lparam) {
    const int16_t hit = static_cast<int16_t>(wparam);
    // The second press of a quick pair on a scroll bar counts as an ordinary press, so fast
    // clicking keeps scrolling.
    if (hit == HTHSCROLL || hit == HTVSCROLL) return def_nc_down(w, wparam, lparam);
    if (is_child(w)) return 0;
    uint16_t command = 0;
    if (hit == HTCAPTION) {
        // A minimized or maximized window is restored; any other is maximized if it has the box
        // for it. Without that box the command stays 0 and nothing is sent.
        if ((w->style & (WS_MINIMIZE | WS_MAXIMIZE)) != 0) {
            command = SC_RESTORE;
        } else if ((w->style & WS_MAXIMIZEBOX) != 0) {
            command = SC_MAXIMIZE;
        }
    } else if (hit == HTSYSMENU) {
        command = SC_CLOSE;
    }
    if (command != 0) w16_send(w->handle, WM_SYSCOMMAND, command, static_cast<uint32_t>(lparam));
    return 0;
}

}  // namespace

// ---- Shared helpers -------------------------------------------------------------

int name_eq(const char *a, const char *b) {
    for (;; ++a, ++b) {
        char x = *a;
        char y = *b;
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return 0;
        if (x == 0) return 1;
    }
}

int has_dialog_frame(uint32_t style, uint32_t ex_style) {
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME; the comparison asks for the
    // second without the first.
    return ((style & WS_CAPTION) == WS_DLGFRAME || (ex_style & WS_EX_DLGMODALFRAME) != 0) ? 1 : 0;
}

// The first match wins, in the order dialog, thick, thin. A captioned window has the border bit
// too, so a thick frame must be tested before it.
int32_t frame_width(uint32_t style, uint32_t ex_style) {
    if (has_dialog_frame(style, ex_style)) return kDialogFrameWidth;
    if ((style & WS_THICKFRAME) != 0) return kThickFrameWidth;
    if ((style & WS_BORDER) != 0) return kBorderWidth;
    return 0;
}

namespace {

// The margins of the client-rectangle rule: left, top, right, bottom.
void client_margins(uint32_t style, uint32_t ex_style, int has_menu, int32_t m[4]) {
    const int32_t b = frame_width(style, ex_style);
    m[0] = b;
    m[1] = b;
    // Both bits must be set: a lone border or dialog frame has no caption bar.
    if ((style & WS_CAPTION) == WS_CAPTION) m[1] += kCaptionHeight;
    // A child gets no menu bar, even when its menu field is nonzero.
    if ((style & WS_CHILD) == 0 && has_menu) m[1] += kMenuBarHeight;
    m[2] = b + ((style & WS_VSCROLL) != 0 ? kScrollBarSide : 0);
    m[3] = b + ((style & WS_HSCROLL) != 0 ? kScrollBarSide : 0);
}

}  // namespace

void calc_client(WindowRecord *w) {
    // Called before either way out, as kept visible regions depend on the client rectangle set
    // here.
    vis_changed();
    if (is_min(w)) {
        // A minimized window has no frame margins: its client area is the whole window.
        w->cr = w->wr;
        return;
    }
    int32_t m[4];
    client_margins(w->style, w->ex_style, w->menu != 0, m);
    W16Rect c;
    c.left = static_cast<int16_t>(w->wr.left + m[0]);
    c.top = static_cast<int16_t>(w->wr.top + m[1]);
    c.right = static_cast<int16_t>(w->wr.right - m[2]);
    c.bottom = static_cast<int16_t>(w->wr.bottom - m[3]);
    // A window smaller than its margins gets an empty client area, not a negative one. With edges
    // 100 and 110 and margins of 8, the sides come out as 108 and 102, and the right one is raised
    // to 108.
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    w->cr = c;
}

// The reverse of calc_client: grows a wanted client rectangle to the window rectangle by the same
// margins, so the two must keep sharing client_margins.
void w16_wnd_adjust_rect(W16Rect *rect, uint32_t style, uint32_t ex_style, int has_menu) {
    int32_t m[4];
    client_margins(style, ex_style, has_menu, m);
    rect->left = static_cast<int16_t>(rect->left - m[0]);
    rect->top = static_cast<int16_t>(rect->top - m[1]);
    rect->right = static_cast<int16_t>(rect->right + m[2]);
    rect->bottom = static_cast<int16_t>(rect->bottom + m[3]);
}

int shown(const WindowRecord *w) {
    for (const WindowRecord *p = w; p != nullptr; p = window_record(p->parent)) {
        if (!p->visible) return 0;
        // A minimized ancestor hides what is inside it, but a window that is itself minimized
        // still counts as shown.
        if (p != w && is_min(p)) return 0;
        if (p->parent == 0) break;
    }
    return 1;
}

void set_text(WindowRecord *w, const char *text) {
    const size_t n = std::strlen(text);
    // The copy is complete before the old text is let go, so text may point into the window's
    // present text.
    HostPtr<char[]> copy = host_new_array<char>(n + 1);
    std::memcpy(copy.get(), text, n + 1);
    w->text = std::move(copy);
}

// Takes the first free slot and returns its index, or -1 when the table is full. It does not look
// for duplicates; callers ask find_class first.
int32_t new_class(const char *name, uint16_t style, uint32_t proc, ClassKind kind) {
    for (int i = 0; i < kClassCount; ++i) {
        WindowClass &c = g_wm.classes[i];
        if (c.used) continue;
        // Clears what an earlier class left in the slot, and the last byte of the name with it, so
        // the shortened strncpy below always ends in a terminator.
        c = WindowClass{};
        c.used = 1;
        std::strncpy(c.name, name, sizeof c.name - 1);
        c.style = style;
        c.proc = proc;
        c.kind = kind;
        return i;
    }
    return -1;
}

int32_t find_class(const char *name) {
    for (int i = 0; i < kClassCount; ++i) {
        if (g_wm.classes[i].used && name_eq(g_wm.classes[i].name, name)) return i;
    }
    return -1;
}

uint16_t class_icon(const WindowRecord *w) {
    return g_wm.classes[w->cls].icon;
}

int min_with_icon(const WindowRecord *w) {
    return is_min(w) && class_icon(w) != 0 ? 1 : 0;
}

// Writes the handles from the top of the z-order down, at most max of them, and returns the count.
// Handles and not records are given, so a caller can check each one again after running handlers.
int list_top(uint16_t *out, int max) {
    int n = 0;
    const WindowRecord *d = window_record(g_wm.desktop);
    if (d == nullptr) return 0;
    for (uint16_t h = d->first_child; h != 0 && n < max;) {
        const WindowRecord *w = window_record(h);
        if (w == nullptr) break;
        out[n++] = h;
        h = w->next;
    }
    return n;
}

// Gives (0, 0) for a window that is not a child, or whose parent cannot be found.
void parent_origin(const WindowRecord *w, int16_t *px, int16_t *py) {
    *px = 0;
    *py = 0;
    if (!is_child(w)) return;
    if (const WindowRecord *p = window_record(w->parent)) {
        *px = p->cr.left;
        *py = p->cr.top;
    }
}

void read_str(uint32_t address, char *buffer, uint32_t size) {
    uint32_t i = 0;
    // Leaves room for the terminator: with size 4, "hello" becomes "hel". Reading stops at the
    // first zero byte, so memory behind a short string is not touched.
    for (; i + 1 < size; ++i) {
        const char c = static_cast<char>(mem_rd8(fp_add(address, static_cast<int32_t>(i))));
        if (c == 0) break;
        buffer[i] = c;
    }
    if (size > 0) buffer[i] = 0;
}

// ---- Queries ------------------------------------------------------------------------

int w16_wnd_is_window(uint16_t hwnd) {
    // False as soon as destruction has begun, while w16_wnd_exists stays true until the record is
    // gone. Loops that run handlers use this one to stop early.
    const WindowRecord *w = window_record(hwnd);
    return (w != nullptr && !w->destroying) ? 1 : 0;
}

int w16_wnd_exists(uint16_t hwnd) {
    return window_record(hwnd) != nullptr ? 1 : 0;
}

uint16_t w16_wnd_class_style(uint16_t hwnd) {
    const WindowRecord *w = window_record(hwnd);
    return w != nullptr ? g_wm.classes[w->cls].style : 0;
}

uint16_t w16_wnd_class_brush(uint16_t hwnd) {
    const WindowRecord *w = window_record(hwnd);
    return w != nullptr ? g_wm.classes[w->cls].brush : 0;
}

uint16_t w16_wnd_own_dc(uint16_t hwnd) {
    const WindowRecord *w = window_record(hwnd);
    return w != nullptr ? w->own_dc : 0;
}

uint32_t w16_wnd_validations() {
    return g_wm.validations;
}

// ---- Procedures and messages ------------------------------------------------------------

uint32_t w16_call_proc(uint32_t procedure, uint32_t ret, uint16_t hwnd, uint16_t message,
                       uint16_t wparam, uint32_t lparam) {
    // This selector marks a built-in procedure, and the low word then picks which one; no emulated
    // stack is used for these.
    if ((procedure >> 16) == kBuiltinProcSel) {
        const int32_t lp = static_cast<int32_t>(lparam);
        switch (procedure & 0xFFFF) {
            case 1:
            case 3:
                return static_cast<uint32_t>(w16_DefWindowProc(hwnd, message, wparam, lp));
            case 2:
                return static_cast<uint32_t>(w16_dialog_proc(hwnd, message, wparam, lp));
            case 4:
                return static_cast<uint32_t>(w16_control_proc(hwnd, message, wparam, lp));
            case 5:
                return static_cast<uint32_t>(w16_msgbox_proc(hwnd, message, wparam, lp));
            default:
                vm_fault(FaultKind::NotEmulated, procedure, kTextUnknownBuiltin);
        }
    }
    const DispEntry *e = disp_find(procedure);
    if (e == nullptr) vm_fault(FaultKind::BadCall, procedure, kTextNotCode);
    // Noted before the pushes so that the check after the call can tell whether the procedure
    // removed its arguments.
    const uint16_t sp = cpu.sp;
    // Pushed from left to right, as a Win16 procedure expects: three words and a double word, 10
    // bytes in all.
    stk_push16(hwnd);
    stk_push16(message);
    stk_push16(wparam);
    stk_push32(lparam);
    // The entry found is called at once; any other shape, or an entry
    // without its native function, goes through the dispatch's call, which
    // stops the program as it does for every far pointer.
    uint32_t r;
    if (e->cls == DispClass::WNDPROC && e->native.wndproc != nullptr) {
        r = e->native.wndproc(ret, hwnd, message, wparam, lparam);
    } else if (e->cls == DispClass::DLGPROC) {
        const uint32_t got = e->native.dlgproc != nullptr
                                 ? e->native.dlgproc(ret, hwnd, message, wparam, lparam)
                                 : disp_call_DLGPROC(procedure, ret, hwnd, message, wparam, lparam);
        // The low word of the result comes from the call and the high word from the emulated dx,
        // which must be read before anything else changes it.
        r = (got & 0xFFFF) | (static_cast<uint32_t>(cpu.dx) << 16);
    } else {
        r = disp_call_WNDPROC(procedure, ret, hwnd, message, wparam, lparam);
    }
    // The called procedure pops its own arguments, so the stack pointer must be back at its value
    // from before the pushes.
    if (cpu.sp != sp) vm_fault(FaultKind::NotPopped, procedure, kTextNotPopped);
    return r;
}

// Calls the procedure at once, without a queue, and returns its result; an unknown window gives 0.
// Anything may have happened to the window by the time it returns.
uint32_t w16_send(uint16_t hwnd, uint16_t message, uint16_t wparam, uint32_t lparam) {
    const WindowRecord *w = window_record(hwnd);
    if (w == nullptr) return 0;
    return w16_call_proc(w->proc, kPlatformReturn, hwnd, message, wparam, lparam);
}

namespace {

// Sends a message to every top-level window that was listed when the
// broadcast began and still exists, from the top of the z-order down. A
// window that destroys itself while handling the message does not keep the
// windows below it from getting theirs.
void broadcast(uint16_t message, uint16_t wparam, uint32_t lparam) {
    // The list is copied first, because handlers can reorder or destroy windows while the messages
    // go out.
    const HostPtr<uint16_t[]> mine = host_new_array<uint16_t>(kUserHandles);
    const int n = list_top(mine.get(), static_cast<int>(kUserHandles));
    for (int i = 0; i < n; ++i) {
        if (window_record(mine[i]) != nullptr) w16_send(mine[i], message, wparam, lparam);
    }
}

}  // namespace

int32_t w16_SendMessage(uint16_t hwnd, uint16_t message, uint16_t wparam, int32_t lparam) {
    // This handle means all top-level windows; there is no single result then, so 0 is returned.
    if (hwnd == 0xFFFF) {
        broadcast(message, wparam, static_cast<uint32_t>(lparam));
        return 0;
    }
    return static_cast<int32_t>(w16_send(hwnd, message, wparam, static_cast<uint32_t>(lparam)));
}

void w16_user_palette_changed(uint16_t hwnd) {
    // The window that changed the palette gets the message too, and can know itself by its handle
    // in wparam.
    broadcast(WM_PALETTECHANGED, hwnd, 0);
}

// ---- The default window procedure ---------------------------------------------------------

int32_t w16_DefWindowProc(uint16_t hwnd, uint16_t message, uint16_t wparam, int32_t lparam) {
    // The record holds good only until a handler runs. The cases below either finish with such a
    // call or look the window up again.
    WindowRecord *w = window_record(hwnd);
    if (w == nullptr) return 0;
    switch (message) {
        case WM_SETTEXT: {
            char text[kMaxText + 1];
            read_text(static_cast<uint32_t>(lparam), text);
            set_text(w, text);
            w16_obs_wnd(OBS_WND_TEXT, hwnd, 0);
            if (w->visible && (w->style & WS_CAPTION) == WS_CAPTION) nc_paint(hwnd);
            return 1;
        }
        case WM_GETTEXT: {
            // The size in wparam includes the terminator, so 0 leaves no room even for that and
            // nothing is written.
            if (wparam == 0) return 0;
            const int32_t len = static_cast<int32_t>(std::strlen(w->text.get()));
            // With the text "Hello" and a size of 4, three characters and a zero are written and 3
            // is returned.
            const int32_t n = len < wparam - 1 ? len : wparam - 1;
            const uint32_t at = static_cast<uint32_t>(lparam);
            mem_write_bytes(at, w->text.get(), static_cast<uint32_t>(n));
            mem_wr8(fp_add(at, n), 0);
            return n;
        }
        case WM_GETTEXTLENGTH:
            return static_cast<int32_t>(std::strlen(w->text.get()));
        case WM_PAINT:
            return def_paint(hwnd);
        case WM_CLOSE:
            w16_DestroyWindow(hwnd);
            return 0;
        case WM_QUERYENDSESSION:
        case WM_QUERYOPEN:
            return 1;
        case WM_ERASEBKGND:
            return def_erase(w, wparam);
        case WM_SHOWWINDOW:
            // Only popups with an owner follow it: hidden when lparam is 1, shown again without
            // activation when it is 3. The visibility tests skip a window already in the wanted
            // state.
            if ((w->style & WS_POPUP) != 0 && w->owner != 0) {
                if (lparam == 1 && wparam == 0 && w->visible) {
                    w16_ShowWindow(hwnd, SW_HIDE);
                } else if (lparam == 3 && wparam != 0 && !w->visible) {
                    w16_ShowWindow(hwnd, SW_SHOWNOACTIVATE);
                }
            }
            return 0;
        case WM_CTLCOLOR:
            w16_SetBkColor(wparam, 0xFFFFFF);
            w16_SetTextColor(wparam, 0);
            return w16_GetStockObject(kWhiteBrush);
        case WM_SETCURSOR:
            return def_setcursor(w, wparam, lparam);
        case WM_MOUSEACTIVATE:
            if (is_child(w)) {
                // The parent may answer for its child; only an answer of 0 leaves the default,
                // which activates the window.
                const int32_t r = static_cast<int32_t>(
                    w16_send(w->parent, WM_MOUSEACTIVATE, wparam, static_cast<uint32_t>(lparam)));
                if (r != 0) return r;
            }
            return 1;
        case WM_SETFONT:
            w->font = wparam;
            return 0;
        case WM_GETFONT:
            return w->font;
        case WM_NCCREATE:
            if (lparam != 0) {
                char text[kMaxText + 1];
                // lparam points to the creation structure, whose window name is the far pointer at
                // offset 22. Returning 1 lets the creation go on.
                read_text(mem_rd32(fp_add(static_cast<uint32_t>(lparam), 22)), text);
                set_text(w, text);
                w16_obs_wnd(OBS_WND_TEXT, hwnd, 0);
            }
            return 1;
        case WM_NCCALCSIZE:
            calc_client(w);
            return 0;
        case WM_NCHITTEST:
            return nc_hit_test(w, static_cast<int16_t>(lparam & 0xFFFF),
                               static_cast<int16_t>(static_cast<uint32_t>(lparam) >> 16));
        case WM_NCPAINT:
            nc_paint(hwnd);
            return 0;
        case WM_NCACTIVATE:
            // Set before the paint, which draws the caption in its new state.
            w->active_caption = wparam != 0 ? 1 : 0;
            nc_paint(hwnd);
            // Fetched again after the paint, as the record may no longer be there for the title of
            // a minimized window.
            w = window_record(hwnd);
            if (w != nullptr && is_min(w) && shown(w)) title_expose(w, w->wr);
            return 1;
        case WM_NCLBUTTONDOWN:
            return def_nc_down(w, wparam, lparam);
        case WM_NCLBUTTONDBLCLK:
            return def_nc_dblclk(w, wparam, lparam);
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_SYSCHAR:
            return w16_menu_sys_key(hwnd, message, wparam, lparam);
        case WM_SYSCOMMAND:
            return w16_menu_syscommand(hwnd, wparam, lparam);
        default:
            return 0;
    }
}

// ---- Classes -----------------------------------------------------------------------------------

uint16_t w16_RegisterClass(uint32_t wc) {
    const uint32_t name_ptr = mem_rd32(fp_add(wc, 22));
    // A pointer without a selector is no string address, so the class is refused.
    if (name_ptr < 0x10000) return 0;
    char name[40];
    read_str(name_ptr, name, sizeof name);
    // The name must be new, whatever its case; 0 tells the caller that nothing was registered.
    if (find_class(name) >= 0) return 0;
    const int32_t i =
        new_class(name, mem_rd16(fp_add(wc, 0)), mem_rd32(fp_add(wc, 2)), ClassKind::Game);
    if (i < 0) return 0;
    WindowClass &c = g_wm.classes[i];
    // The offsets follow the packed Win16 WNDCLASS, read field by field from emulated memory, so
    // no native structure layout is involved.
    c.cls_extra = mem_rd16(fp_add(wc, 6));
    c.wnd_extra = static_cast<int16_t>(mem_rd16(fp_add(wc, 8)));
    c.instance = mem_rd16(fp_add(wc, 10));
    c.icon = mem_rd16(fp_add(wc, 12));
    c.cursor = mem_rd16(fp_add(wc, 14));
    c.brush = mem_rd16(fp_add(wc, 16));
    c.menu_name = mem_rd32(fp_add(wc, 18));
    return static_cast<uint16_t>(kClassAtomBase + i);
}

void w16_wnd_msgbox_class() {
    // Lets the function be called any number of times; the class is made once.
    if (find_class("#MsgBox") >= 0) return;
    const int32_t i = new_class("#MsgBox", CS_DBLCLKS, kProcMsgBox, ClassKind::MessageBox);
    if (i >= 0) g_wm.classes[i].brush = COLOR_WINDOW + 1;
}

// ---- The visible region -----------------------------------------------------------------------

uint64_t g_vis_gen = 1;

// Starts from the part of rect on the screen and only takes away from it, so the order of the cuts
// does not change the result. The coordinates are those of the screen.
void vis_region(const WindowRecord *w, const W16Rect &rect, int clip_children, Rgn &out) {
    W16Rect on_screen;
    w16_rect_intersect(&on_screen, rect, W16Rect{0, 0, w16_screen_w, w16_screen_h});
    rgn_set(out, on_screen);
    for (const WindowRecord *p = w; p != nullptr; p = window_record(p->parent)) {
        // A hidden window, hidden ancestor or minimized ancestor leaves nothing visible; shown
        // uses the same rule.
        if (!p->visible || (p != w && is_min(p))) {
            rgn_clear(out);
            return;
        }
        if (p->parent == 0) break;
    }
    for (int i = 0; i < g_wm.noverlay; ++i) rgn_sub_rect(out, g_wm.overlay[i]);
    // Cuts to the client area of every ancestor below the desktop, which is the window without a
    // parent.
    for (const WindowRecord *p = window_record(w->parent); p != nullptr && p->parent != 0;
         p = window_record(p->parent)) {
        rgn_and_rect(out, p->cr);
    }
    for (const WindowRecord *p = w; p != nullptr && p->parent != 0; p = window_record(p->parent)) {
        const WindowRecord *parent = window_record(p->parent);
        if (parent == nullptr) break;
        // Top-level windows are always covered by those above them; children only when they carry
        // WS_CLIPSIBLINGS. The walk goes up the ancestors, since whatever covers a parent covers
        // its children too.
        if (parent->parent == 0 || (p->style & WS_CLIPSIBLINGS) != 0) {
            // The list runs from the top down, so the siblings before p are the ones above it. In
            // a list A, B, C, the window C loses A and B, while A loses nothing.
            for (uint16_t s = parent->first_child; s != 0 && s != p->handle;) {
                const WindowRecord *sib = window_record(s);
                if (sib == nullptr) break;
                if (sib->visible) rgn_sub_rect(out, sib->wr);
                s = sib->next;
            }
        }
    }
    // Asked for by the caller; the window rectangles of direct children are enough, as deeper ones
    // are clipped to them.
    if (clip_children) {
        for (uint16_t c = w->first_child; c != 0;) {
            const WindowRecord *child = window_record(c);
            if (child == nullptr) break;
            if (child->visible) rgn_sub_rect(out, child->wr);
            c = child->next;
        }
    }
}

// The returned region belongs to the window record and is rewritten in place by a later refresh,
// so callers must not change it or hold on to it.
const Rgn *w16_wnd_client_vis_kept(uint16_t hwnd, int32_t *x, int32_t *y) {
    WindowRecord *w = window_record(hwnd);
    if (w == nullptr) return nullptr;
    *x = w->cr.left;
    *y = w->cr.top;
    // Every draw into a window DC asks for this region: it is kept until a
    // change of the window tree, the overlays or the screen size.
    if (w->vis_cache == nullptr) w->vis_cache = host_new<Rgn>();
    if (w->vis_gen != g_vis_gen || w->vis_screen_w != w16_screen_w ||
        w->vis_screen_h != w16_screen_h) {
        w16_wnd_client_vis_fresh(hwnd, x, y, w->vis_cache.get());
        // Records what the region was computed for; all three values must match for it to be used
        // again.
        w->vis_gen = g_vis_gen;
        w->vis_screen_w = w16_screen_w;
        w->vis_screen_h = w16_screen_h;
    }
    return w->vis_cache.get();
}

// Gives the caller a copy of its own to change; -1 means there is no such window, and out is then
// left alone.
int w16_wnd_client_vis(uint16_t hwnd, int32_t *x, int32_t *y, Rgn *out) {
    const Rgn *kept = w16_wnd_client_vis_kept(hwnd, x, y);
    if (kept == nullptr) return -1;
    rgn_copy(*out, *kept);
    return 0;
}

// Computes the region without reading or writing the kept one, and leaves the children out of it
// when the window has WS_CLIPCHILDREN.
int w16_wnd_client_vis_fresh(uint16_t hwnd, int32_t *x, int32_t *y, Rgn *out) {
    const WindowRecord *w = window_record(hwnd);
    if (w == nullptr) return -1;
    *x = w->cr.left;
    *y = w->cr.top;
    vis_region(w, w->cr, (w->style & WS_CLIPCHILDREN) != 0 ? 1 : 0, *out);
    return 0;
}
