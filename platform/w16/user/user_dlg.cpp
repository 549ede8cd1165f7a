// The dialog manager: CreateDialog from DIALOG resources, DefDlgProc with the
// dialog procedure and the default dialog behaviour, IsDialogMessage's
// keyboard navigation and the per-dialog focus bookkeeping.
#include "platform/w16/user/user_dlg.h"

#include <cstdio>
#include <cstring>

#include "core/gen/zan_dispatch.h"
#include "platform/host/host.h"
#include "platform/vm/ne_loader.h"
#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_fault.h"
#include "platform/vm/vm_frame.h"
#include "platform/vm/vm_mem.h"
#include "platform/vm/vm_scratch.h"
#include "platform/w16/gdi/gdi_draw.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/kernel/entry_marks.h"
#include "platform/w16/obs/w16_obs.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/queue_calls.h"
#include "platform/w16/user/user_ctl.h"
#include "platform/w16/user/user_wnd.h"

DialogState g_dlg[kDialogStates];
namespace {
// The entries handed out since the last reset (by state, the only way to
// them): the reset clears only these.
EntryMarks<kDialogStates> g_dlg_used;
}  // namespace

namespace user_dlg {
namespace {

constexpr uint16_t kRtDialog = 5;
constexpr uint32_t kDialogReturn = 0xFFF00002;
constexpr int kMaxTabChildren = kDialogChildrenMax;
constexpr const char *kTextMenu = "CreateDialog: dialog templates with menus are not implemented";
constexpr const char *kTextNotPopped = "dialog procedure did not pop its 10 argument bytes";
// The predefined control classes of an item's class byte 0x80 to 0x85.
constexpr const char *g_predef[6] = {"BUTTON",  "EDIT",      "STATIC",
                                     "LISTBOX", "SCROLLBAR", "COMBOBOX"};

// The state of a window handle, or null for a handle outside the windows.
DialogState *state(uint16_t hwnd) {
    if (hwnd < 0x2000 || hwnd > 0x2FFF) return nullptr;
    const uint32_t i = (hwnd >> 1) & 0x7FF;
    g_dlg_used.mark(i);
    return &g_dlg[i];
}

bool has_style(uint16_t hwnd, uint32_t bits) {
    return (w16_wnd_style(hwnd) & bits) != 0;
}

// Walking from hwnd up through the parents of WS_CHILD windows reaches the dialog.
bool inside(uint16_t dialog, uint16_t hwnd) {
    for (int depth = 0; hwnd != 0 && w16_wnd_exists(hwnd) && depth < 64; ++depth) {
        if (hwnd == dialog) return true;
        if (!has_style(hwnd, WS_CHILD)) return false;
        hwnd = w16_GetParent(hwnd);
    }
    return false;
}

// The dialog's direct child that holds hwnd, 0 when none (or hwnd is the dialog).
uint16_t direct_child(uint16_t dialog, uint16_t hwnd) {
    for (int depth = 0; hwnd != 0 && w16_wnd_exists(hwnd) && depth < 64; ++depth) {
        if (!has_style(hwnd, WS_CHILD)) return 0;
        const uint16_t parent = w16_GetParent(hwnd);
        if (parent == dialog) return hwnd;
        hwnd = parent;
    }
    return 0;
}

// The dialog's first 64 children in z-order; the count.
int list_children(uint16_t dialog, uint16_t *out) {
    int n = 0;
    for (uint16_t h = w16_wnd_first_child(dialog); h != 0 && n < kMaxTabChildren;
         h = w16_wnd_next(h)) {
        out[n++] = h;
    }
    return n;
}

bool usable(uint16_t hwnd) {
    return w16_wnd_visible(hwnd) && !has_style(hwnd, WS_DISABLED);
}

// The first string of a template at the cursor (see tstr).
struct TemplateCursor {
    uint32_t base = 0;  // emulated address of the copy
    uint32_t length = 0;
    uint32_t pos = 0;
    bool error = false;
};

uint8_t t8(TemplateCursor &c) {
    if (c.pos >= c.length) {
        c.error = true;
        return 0;
    }
    return mem_rd8(fp_add(c.base, static_cast<int32_t>(c.pos++)));
}

uint16_t t16(TemplateCursor &c) {
    const uint16_t lo = t8(c);
    return static_cast<uint16_t>(lo | t8(c) << 8);
}

uint32_t t32(TemplateCursor &c) {
    const uint32_t lo = t16(c);
    return lo | static_cast<uint32_t>(t16(c)) << 16;
}

}  // namespace

// The tab stop after (or before) current among the dialog's first 64
// children, wrapping round so that current is the last candidate: one with
// WS_TABSTOP, visible and enabled; 0 when none.
uint16_t next_tab(uint16_t dialog, uint16_t current, bool backward) {
    uint16_t list[kMaxTabChildren];
    const int n = list_children(dialog, list);
    int at = -1;
    for (int i = 0; i < n && current != 0; ++i) {
        if (list[i] == current) at = i;
    }
    for (int k = 0; k < n; ++k) {
        int i;
        if (at < 0) {
            i = backward ? n - 1 - k : k;
        } else {
            i = backward ? (at - 1 - k + 2 * n) % n : (at + 1 + k) % n;
        }
        const uint16_t h = list[i];
        if (has_style(h, WS_TABSTOP) && usable(h)) return h;
    }
    return 0;
}

// The saved focus when it still lies inside the dialog, else the first tab
// stop, gets the focus. A saved control disabled since is passed over: the
// focus that EnableWindow moved to the dialog must not come back to it.
void restore_focus(uint16_t dialog) {
    const DialogState *s = state(dialog);
    const uint16_t saved = s != nullptr ? s->saved_focus : 0;
    if (saved != 0 && inside(dialog, saved) && !has_style(saved, WS_DISABLED)) {
        w16_SetFocus(saved);
        return;
    }
    const uint16_t first = next_tab(dialog, 0, false);
    if (first != 0) w16_SetFocus(first);
}

// A visible dialog gives the control the focus; a hidden one keeps it as the
// control to focus when it is shown and activated.
void dlg_set_focus(uint16_t dialog, uint16_t control) {
    if (w16_wnd_visible(dialog)) {
        w16_SetFocus(control);
    } else if (DialogState *s = state(dialog)) {
        s->saved_focus = control;
    }
}

// Reads one template string: a NUL-terminated text (cut to capacity - 1
// characters, all of it consumed), or 0xFF and a 16-bit ordinal (an empty
// text; the ordinal written, else -1). Gives the string's emulated address.
uint32_t tstr(TemplateCursor &c, char *buffer, uint32_t capacity, int32_t *ordinal) {
    const uint32_t at = fp_add(c.base, static_cast<int32_t>(c.pos));
    if (ordinal != nullptr) *ordinal = -1;
    if (capacity > 0) buffer[0] = 0;
    if (c.pos < c.length && mem_rd8(at) == 0xFF) {
        ++c.pos;
        const uint16_t v = t16(c);
        if (ordinal != nullptr) *ordinal = v;
        return at;
    }
    uint32_t n = 0;
    for (;;) {
        const char ch = static_cast<char>(t8(c));
        if (ch == 0) break;  // the NUL, or past the end (the error flag is set)
        if (n + 1 < capacity) buffer[n++] = ch;
    }
    if (capacity > 0) buffer[n] = 0;
    return at;
}

// A native string copied into the scratch memory: its address, 0 when there
// is no room.
uint32_t scratch_str(const char *text) {
    const uint32_t n = static_cast<uint32_t>(std::strlen(text)) + 1;
    const uint32_t at = w16_scratch_alloc(n);
    if (at != 0) mem_write_bytes(at, text, n);
    return at;
}

namespace {

// The DIALOG resource the template argument names, or null.
const NeResource *find_template(const NeModule *m, uint32_t name, uint16_t *id) {
    *id = 0;
    if (name <= 0xFFFF) {
        *id = static_cast<uint16_t>(name);
        return ne_find_resource(m, kRtDialog, *id);
    }
    char text[16];
    read_str(name, text, sizeof text);
    if (text[0] == '#') {
        uint16_t v = 0;
        for (const char *p = text + 1; *p >= '0' && *p <= '9'; ++p) {
            v = static_cast<uint16_t>(v * 10 + (*p - '0'));
        }
        *id = v;
        return ne_find_resource(m, kRtDialog, v);
    }
    for (int i = 0; i < m->resource_count; ++i) {
        const NeResource &r = m->resources[i];
        if (r.type_id == kRtDialog && r.name_id == 0 && name_eq(r.name, text)) return &r;
    }
    return nullptr;
}

// A font for DS_SETFONT: lfHeight from the point size at 96 dots an inch,
// bold, the face name; 0 without scratch room.
uint16_t template_font(uint16_t points, const char *face) {
    const uint32_t mark = w16_scratch_mark();
    const uint32_t lf = w16_scratch_alloc(50);
    uint16_t font = 0;
    if (lf != 0) {
        const int32_t height = (int32_t{points} * 96 + 36) / 72;
        mem_wr16(lf, static_cast<uint16_t>(-height));
        mem_wr16(fp_add(lf, 8), 700);
        mem_write_bytes(fp_add(lf, 18), face, static_cast<uint32_t>(std::strlen(face)));
        font = w16_CreateFontIndirect(lf);
    }
    w16_scratch_release(mark);
    return font;
}

// One item record: the control is made as a child of the dialog. 0 when the
// record is damaged or the control cannot be made.
uint16_t create_item(TemplateCursor &c, uint16_t dialog, uint16_t instance, uint16_t font) {
    const int16_t x = static_cast<int16_t>(t16(c));
    const int16_t y = static_cast<int16_t>(t16(c));
    const int16_t cx = static_cast<int16_t>(t16(c));
    const int16_t cy = static_cast<int16_t>(t16(c));
    const uint16_t id = t16(c);
    const uint32_t style = t32(c);
    char cls[40];
    uint32_t cls_at = 0;
    const uint8_t first =
        c.pos < c.length ? mem_rd8(fp_add(c.base, static_cast<int32_t>(c.pos))) : 0;
    if ((first & 0x80) != 0) {
        ++c.pos;
        if (first > 0x85) return 0;
        std::strcpy(cls, g_predef[first - 0x80]);
        cls_at = scratch_str(cls);
    } else {
        cls_at = tstr(c, cls, sizeof cls, nullptr);
    }
    char ignored[2];
    const uint32_t text_at = tstr(c, ignored, sizeof ignored, nullptr);
    const uint8_t extra = t8(c);
    uint32_t param = 0;
    if (extra > 0) {
        param = fp_add(c.base, static_cast<int32_t>(c.pos));
        c.pos += extra;
    }
    if (c.error || c.pos > c.length) return 0;
    const uint16_t control =
        w16_create_window(0, cls, cls_at, text_at, style | WS_CHILD, static_cast<int16_t>(2 * x),
                          static_cast<int16_t>(2 * y), static_cast<int16_t>(2 * cx),
                          static_cast<int16_t>(2 * cy), dialog, id, instance, param);
    if (control == 0) return 0;
    DialogState *s = state(dialog);
    if (s != nullptr && s->default_id == 0 && name_eq(cls, "BUTTON") &&
        (style & 0xF) == BS_DEFPUSHBUTTON) {
        s->default_id = id;
    }
    if (font != 0) w16_send(control, WM_SETFONT, font, 0);
    return control;
}

// The steps of CreateDialog after the scratch mark (released by the caller).
uint16_t create_dialog(const NeModule *m, const NeResource *r, uint16_t res_id, uint16_t instance,
                       uint32_t template_name, uint16_t parent, uint32_t dialog_proc) {
    // 3. The copy.
    if (r->length < 13 || uint64_t{r->file_offset} + r->length > m->image_length) return 0;
    TemplateCursor c;
    c.base = w16_scratch_alloc(r->length);
    if (c.base == 0) return 0;
    c.length = r->length;
    mem_write_bytes(c.base, m->image + r->file_offset, r->length);
    // 4-6. The header, the class, the font.
    const uint32_t style = t32(c);
    const uint8_t items = t8(c);
    const int16_t x = static_cast<int16_t>(t16(c));
    const int16_t y = static_cast<int16_t>(t16(c));
    int16_t cx = static_cast<int16_t>(t16(c));
    int16_t cy = static_cast<int16_t>(t16(c));
    char menu[40];
    int32_t menu_ordinal = -1;
    tstr(c, menu, sizeof menu, &menu_ordinal);
    if (menu[0] != 0 || menu_ordinal > 0) vm_fault(FaultKind::NotEmulated, 0, kTextMenu);
    char cls[40];
    int32_t cls_ordinal = -1;
    uint32_t cls_at = tstr(c, cls, sizeof cls, &cls_ordinal);
    if (cls_ordinal >= 0) cls[0] = 0;
    if (cls[0] == 0) {
        std::strcpy(cls, "#32770");
        cls_at = scratch_str(cls);
    }
    char ignored[2];
    const uint32_t caption_at = tstr(c, ignored, sizeof ignored, nullptr);
    uint16_t font = 0;
    if ((style & DS_SETFONT) != 0) {
        const uint16_t points = t16(c);
        char face[32];
        tstr(c, face, sizeof face, nullptr);
        font = template_font(points, face);
    }
    // 7. A truncated header.
    if (c.error) {
        if (font != 0) w16_DeleteObject(font);
        return 0;
    }
    // 8. The game's main dialog shrunk to fit the layout it was drawn for.
    const W16GameFacts *facts = w16_game_facts();
    if (w16_fit_layout && facts != nullptr && res_id == facts->main_dialog && items == 0 &&
        cx == facts->main_dialog_cx && cy == facts->main_dialog_cy &&
        std::strcmp(cls, facts->main_dialog_class) == 0) {
        cx = facts->fitted_dialog_cx;
        cy = facts->fitted_dialog_cy;
    }
    // 9. The log line.
    char line[96];
    std::snprintf(line, sizeof line, "w16: CreateDialog %u %s %02u", res_id, cls, items % 100);
    host_trace(line);
    // 10. The window rectangle.
    W16Rect rect{static_cast<int16_t>(2 * x), static_cast<int16_t>(2 * y),
                 static_cast<int16_t>(2 * (x + cx)), static_cast<int16_t>(2 * (y + cy))};
    const uint32_t create_style = style & ~WS_VISIBLE;
    const uint32_t ex_style = (style & DS_MODALFRAME) != 0 ? WS_EX_DLGMODALFRAME : 0;
    w16_wnd_adjust_rect(&rect, create_style, ex_style, 0);
    if ((style & WS_CHILD) == 0 && parent != 0 && w16_wnd_exists(parent) &&
        (style & DS_ABSALIGN) == 0) {
        int32_t ox = 0;
        int32_t oy = 0;
        w16_wnd_client_origin(parent, &ox, &oy);
        rect =
            W16Rect{static_cast<int16_t>(rect.left + ox), static_cast<int16_t>(rect.top + oy),
                    static_cast<int16_t>(rect.right + ox), static_cast<int16_t>(rect.bottom + oy)};
    }
    // 11. The dialog window.
    const uint16_t dialog =
        w16_create_window(ex_style, cls, cls_at, caption_at, create_style, rect.left, rect.top,
                          static_cast<int16_t>(rect.right - rect.left),
                          static_cast<int16_t>(rect.bottom - rect.top), parent, 0, instance, 0);
    if (dialog == 0) {
        if (font != 0) w16_DeleteObject(font);
        return 0;
    }
    // 12. The procedure, the state, the font.
    w16_SetWindowLong(dialog, DWL_DLGPROC, static_cast<int32_t>(dialog_proc));
    if (DialogState *s = state(dialog)) {
        *s = DialogState{};
        s->in_use = 1;
        if (font != 0) {
            s->owns_font = 1;
            s->font = font;
        }
    }
    if (font != 0) w16_send(dialog, WM_SETFONT, font, 0);
    // 13. The items.
    for (int i = 0; i < items && w16_wnd_exists(dialog); ++i) {
        if (create_item(c, dialog, instance, font) == 0) {
            if (w16_wnd_exists(dialog)) w16_DestroyWindow(dialog);
            return 0;
        }
    }
    // 14. Recorded.
    if (!w16_wnd_exists(dialog)) return 0;
    w16_obs_create(OBS_DLG_CREATE, dialog, w16_wnd_style(dialog), ex_style, parent, 0, res_id,
                   template_name);
    // 15. WM_INITDIALOG and the first focus.
    const uint16_t focus = next_tab(dialog, 0, false);
    const uint32_t answer = w16_send(dialog, WM_INITDIALOG, focus, 0);
    if (focus != 0 && answer != 0 && w16_wnd_exists(focus)) dlg_set_focus(dialog, focus);
    // 16. Shown when the template asks.
    if (w16_wnd_exists(dialog) && (style & WS_VISIBLE) != 0) w16_ShowWindow(dialog, SW_SHOWNORMAL);
    return w16_wnd_exists(dialog) ? dialog : 0;
}

// Calls the dialog procedure kept at DWL_DLGPROC: 1 with the message's
// result when it handled the message, 0 when the default processing is
// wanted.
bool call_dialog_proc(uint16_t hdlg, uint16_t message, uint16_t wparam, int32_t lparam,
                      int32_t *result) {
    const uint32_t proc = static_cast<uint32_t>(w16_wnd_get_long(hdlg, DWL_DLGPROC));
    if (proc == 0) return false;
    const uint16_t sp = cpu.sp;
    stk_push16(hdlg);
    stk_push16(message);
    stk_push16(wparam);
    stk_push32(static_cast<uint32_t>(lparam));
    const uint32_t got = disp_call_DLGPROC(proc, kDialogReturn, hdlg, message, wparam,
                                           static_cast<uint32_t>(lparam));
    if (cpu.sp != sp) vm_fault(FaultKind::NotPopped, proc, kTextNotPopped);
    *result = 0;
    if (!w16_wnd_exists(hdlg)) return true;
    const uint16_t low = static_cast<uint16_t>(got);
    if (low == 0) return false;
    switch (message) {
        case WM_CTLCOLOR:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_QUERYDRAGICON:
        case WM_COMPAREITEM:
        case WM_INITDIALOG:
            *result = low;
            break;
        default:
            *result = w16_wnd_get_long(hdlg, DWL_MSGRESULT);
    }
    return true;
}

// The focus window becomes the saved focus when it lies inside the dialog.
void save_focus(uint16_t hdlg) {
    const uint16_t focus = w16_wnd_focus();
    DialogState *s = state(hdlg);
    if (s != nullptr && focus != 0 && inside(hdlg, focus)) s->saved_focus = focus;
}

// WM_ERASEBKGND: the client area filled with the brush the dialog answers
// WM_CTLCOLOR with; 1 when filled.
int32_t erase_background(uint16_t hdlg, uint16_t hdc) {
    const uint16_t brush = static_cast<uint16_t>(
        w16_send(hdlg, WM_CTLCOLOR, hdc, (uint32_t{CTLCOLOR_DLG} << 16) | hdlg));
    if (brush == 0 || !w16_wnd_exists(hdlg)) return 0;
    const uint32_t mark = w16_scratch_mark();
    const uint32_t rect = w16_scratch_alloc(8);
    int32_t filled = 0;
    if (rect != 0) {
        w16_GetClientRect(hdlg, rect);
        w16_FillRect(hdc, rect, brush);
        filled = 1;
    }
    w16_scratch_release(mark);
    return filled;
}

// The Enter key: the focused push button's id, else the default id, else
// IDOK, as WM_COMMAND unless that control is disabled.
void press_enter(uint16_t hdlg, uint16_t child, uint32_t code) {
    uint16_t id = IDOK;
    if (child != 0 && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0) {
        id = static_cast<uint16_t>(w16_GetDlgCtrlID(child));
    } else {
        const uint32_t def = w16_send(hdlg, DM_GETDEFID, 0, 0);
        if ((def >> 16) == DC_HASDEFID) id = static_cast<uint16_t>(def);
    }
    const uint16_t control = w16_GetDlgItem(hdlg, static_cast<int16_t>(id));
    if (control != 0 && has_style(control, WS_DISABLED)) return;
    w16_send(hdlg, WM_COMMAND, id, control);
}

// An arrow key: the next visible, enabled control of w's group, cyclically.
void arrow_in_group(uint16_t hdlg, uint16_t w, bool backward) {
    uint16_t group[kMaxTabChildren];
    int at = 0;
    const int size = w16_dlg_group(hdlg, w, group, &at);
    for (int k = 1; k <= size; ++k) {
        const int i = backward ? (at - k + k * size) % size : (at + k) % size;
        const uint16_t h = group[i];
        if (!usable(h)) continue;
        if (h != w) w16_SetFocus(h);
        return;
    }
}

void translate_dispatch(uint32_t msg) {
    w16_TranslateMessage(msg);
    w16_DispatchMessage(msg);
}

}  // namespace
}  // namespace user_dlg

using user_dlg::next_tab;
using user_dlg::state;

uint16_t w16_CreateDialog(uint16_t instance, uint32_t template_name, uint16_t parent,
                          uint32_t dialog_proc) {
    // 1-2. The module and the resource.
    const NeModule *m = ne_loaded();
    if (m == nullptr) return 0;
    uint16_t res_id = 0;
    const NeResource *r = user_dlg::find_template(m, template_name, &res_id);
    if (r == nullptr) return 0;
    if (template_name > 0xFFFF && r->name_id == 0) res_id = 0;  // found by its name
    // 3-16, the scratch memory given back on every return.
    const uint32_t mark = w16_scratch_mark();
    const uint16_t dialog =
        user_dlg::create_dialog(m, r, res_id, instance, template_name, parent, dialog_proc);
    w16_scratch_release(mark);
    return dialog;
}

int32_t w16_DefDlgProc(uint16_t hdlg, uint16_t message, uint16_t wparam, int32_t lparam) {
    if (!w16_wnd_exists(hdlg)) return 0;
    int32_t result = 0;
    if (user_dlg::call_dialog_proc(hdlg, message, wparam, lparam, &result)) return result;
    DialogState *s = state(hdlg);
    switch (message) {
        case WM_ACTIVATE:
            if (wparam == 0) {
                user_dlg::save_focus(hdlg);
            } else {
                user_dlg::restore_focus(hdlg);
            }
            return 0;
        case WM_SETFOCUS:
            user_dlg::restore_focus(hdlg);
            return 0;
        case WM_CLOSE: {
            const uint16_t cancel = w16_GetDlgItem(hdlg, IDCANCEL);
            if (cancel != 0 && user_dlg::has_style(cancel, WS_DISABLED)) return 0;
            w16_send(hdlg, WM_COMMAND, IDCANCEL, cancel);
            return 0;
        }
        case WM_ERASEBKGND:
            return user_dlg::erase_background(hdlg, wparam);
        case WM_SHOWWINDOW:
            if (wparam == 0) user_dlg::save_focus(hdlg);
            return w16_DefWindowProc(hdlg, message, wparam, lparam);
        case WM_NEXTDLGCTL: {
            uint16_t control = wparam;
            if ((lparam & 0xFFFF) == 0) {
                const uint16_t holder = user_dlg::direct_child(hdlg, w16_wnd_focus());
                control = next_tab(hdlg, holder, wparam != 0);
            }
            if (control != 0) w16_SetFocus(control);
            return 0;
        }
        case DM_GETDEFID:
            if (s == nullptr || s->default_id == 0) return 0;
            return static_cast<int32_t>((uint32_t{DC_HASDEFID} << 16) | s->default_id);
        case DM_SETDEFID:
            if (s != nullptr) s->default_id = wparam;
            return 1;
        default:
            return w16_DefWindowProc(hdlg, message, wparam, lparam);
    }
}

int32_t w16_dialog_proc(uint16_t hwnd, uint16_t message, uint16_t wparam, int32_t lparam) {
    return w16_DefDlgProc(hwnd, message, wparam, lparam);
}

int16_t w16_IsDialogMessage(uint16_t hdlg, uint32_t msg) {
    W16Msg m;
    w16_msg_read(msg, &m);
    if (!w16_wnd_exists(hdlg) || m.hwnd == 0) return 0;
    if (m.hwnd != hdlg && w16_IsChild(hdlg, m.hwnd) == 0) return 0;
    if (m.message != WM_KEYDOWN) {
        user_dlg::translate_dispatch(msg);
        return 1;
    }
    const uint32_t code = w16_send(m.hwnd, WM_GETDLGCODE, 0, msg);
    const uint16_t w = user_dlg::direct_child(hdlg, m.hwnd);
    const bool all = (code & DLGC_WANTALLKEYS) != 0;
    switch (m.wparam) {
        case VK_TAB:
            if ((code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) != 0) {
                user_dlg::translate_dispatch(msg);
            } else {
                const bool backward = (w16_queue_key(VK_SHIFT) & 0x80) != 0;
                const uint16_t next = next_tab(hdlg, w, backward);
                if (next != 0) w16_SetFocus(next);
            }
            break;
        case VK_RETURN:
            if (all) {
                user_dlg::translate_dispatch(msg);
            } else {
                user_dlg::press_enter(hdlg, w, code);
            }
            break;
        case VK_ESCAPE:
            if (all) {
                user_dlg::translate_dispatch(msg);
            } else {
                w16_send(hdlg, WM_COMMAND, IDCANCEL, w16_GetDlgItem(hdlg, IDCANCEL));
            }
            break;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            if ((code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) != 0) {
                user_dlg::translate_dispatch(msg);
            } else {
                user_dlg::arrow_in_group(hdlg, w, m.wparam == VK_LEFT || m.wparam == VK_UP);
            }
            break;
        default:
            user_dlg::translate_dispatch(msg);
    }
    return 1;
}

int w16_dlg_group(uint16_t parent, uint16_t child, uint16_t *out, int *at) {
    uint16_t list[kDialogChildrenMax];
    const int n = user_dlg::list_children(parent, list);
    int index = -1;
    for (int i = 0; i < n; ++i) {
        if (list[i] == child) index = i;
    }
    *at = 0;
    if (index < 0) return 0;
    int first = index;
    while (first > 0 && !user_dlg::has_style(list[first], WS_GROUP)) --first;
    int last = index;
    while (last + 1 < n && !user_dlg::has_style(list[last + 1], WS_GROUP)) ++last;
    for (int i = first; i <= last; ++i) out[i - first] = list[i];
    *at = index - first;
    return last - first + 1;
}

int32_t w16_SendDlgItemMessage(uint16_t hdlg, int16_t id, uint16_t message, uint16_t wparam,
                               int32_t lparam) {
    const uint16_t control = w16_GetDlgItem(hdlg, id);
    if (control == 0) return 0;
    return static_cast<int32_t>(w16_send(control, message, wparam, static_cast<uint32_t>(lparam)));
}

uint32_t w16_GetDialogBaseUnits() {
    return kDialogBaseUnits;
}

uint16_t w16_dlg_saved_focus(uint16_t hwnd) {
    const DialogState *s = state(hwnd);
    if (s == nullptr || s->saved_focus == 0) return 0;
    return user_dlg::inside(hwnd, s->saved_focus) ? s->saved_focus : 0;
}

uint16_t w16_dlg_focus_successor(uint16_t hwnd) {
    // 1. The dialog above hwnd.
    if (hwnd == 0) return 0;
    uint16_t dialog = 0;
    for (uint16_t h = hwnd; h != 0;) {
        if (!w16_wnd_exists(h) || !user_dlg::has_style(h, WS_CHILD)) return 0;
        h = w16_GetParent(h);
        const DialogState *s = state(h);
        if (s != nullptr && s->in_use && w16_wnd_exists(h)) {
            dialog = h;
            break;
        }
    }
    if (dialog == 0) return 0;
    // 2-4. A visible, enabled dialog: the default button, the first tab stop, itself.
    if (!w16_wnd_visible(dialog) || user_dlg::has_style(dialog, WS_DISABLED)) return 0;
    const uint16_t def = w16_GetDlgItem(dialog, static_cast<int16_t>(state(dialog)->default_id));
    if (state(dialog)->default_id != 0 && def != 0 && def != hwnd && user_dlg::usable(def)) {
        return def;
    }
    const uint16_t first = next_tab(dialog, 0, false);
    return first != 0 && first != hwnd ? first : dialog;
}

int w16_dlg_post_char(uint16_t hwnd, uint16_t character, uint32_t lparam) {
    const DialogState *s = state(hwnd);
    if (s == nullptr || !s->in_use || !w16_wnd_exists(hwnd)) return 1;
    const uint32_t style = w16_wnd_style(hwnd);
    if ((style & (WS_CHILD | WS_DISABLED)) != 0 || !w16_wnd_visible(hwnd)) return 1;
    if (w16_GetDlgItem(hwnd, IDCANCEL) != 0) return 1;
    return w16_queue_post_input(hwnd, WM_CHAR, character, lparam, 0, 0);
}

void w16_dlg_window_gone(uint16_t hwnd) {
    DialogState *s = state(hwnd);
    if (s == nullptr) return;
    if (s->owns_font && s->font != 0) w16_DeleteObject(s->font);
    *s = DialogState{};
}

void w16_dlg_reset() {
    g_dlg_used.clear_marked([](uint32_t i) { g_dlg[i] = DialogState{}; });
}
