// MessageBox: the box's text broken into lines, its layout in pixels, the
// modality over the owner, the modal loop with the box's keyboard, the
// stack of open boxes and the box window's procedure.
#include "platform/w16/user/user_msgbox.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/host/host.h"
#include "platform/vm/vm_mem.h"
#include "platform/vm/vm_scratch.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_draw.h"
#include "platform/w16/gdi/gdi_font.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/gdi/gdi_text.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_ctl.h"
#include "platform/w16/user/user_dlg.h"
#include "platform/w16/user/user_misc.h"
#include "platform/w16/user/user_modal.h"
#include "platform/w16/user/user_wnd.h"

// Runs message boxes as nested modal loops that meet their window procedure in a shared record.
// w16_MessageBox fills a record, breaks the text into lines, computes the layout, disables the
// windows behind, creates the box and its buttons, and stays in run_loop until the record's result
// is set, the box is gone or a quit arrives. The result is written by the loop's own key handling
// or by w16_msgbox_proc, which reaches the record through the list headed here. The record is
// linked only after the box window is created and unlinked before it is destroyed, so messages
// outside that span get default handling.
MsgBoxRecord *g_mb = nullptr;

namespace user_msgbox {
namespace {

constexpr int32_t kMaxLineW = 401;  // a line this wide or wider is broken
// Size of the list of windows to enable again; the scan stops when it is full, so no window is
// disabled without being remembered.
constexpr int kMaxDisabled = 32;
constexpr uint16_t kGwwInstance = static_cast<uint16_t>(-6);

// The buttons of each type, left to right.
constexpr int32_t kButtonSets[6][3] = {
    {IDOK, 0, 0},     {IDOK, IDCANCEL, 0},    {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
    {IDYES, IDNO, 0}, {IDRETRY, IDCANCEL, 0},
};
// Bounds the reading of a kButtonSets row, whose trailing zeros are padding and not ids.
constexpr int32_t kButtonCounts[6] = {1, 2, 3, 3, 2, 2};
// Labels and mnemonic letters by id (0 unused).
constexpr const char *g_label[8] = {"", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
// OK and Cancel have no letter; Enter and Escape reach them through box_key.
constexpr char g_mnemonic[8] = {0, 0, 0, 'A', 'R', 'I', 'Y', 'N'};

// The icons: glyph, square colour, glyph colour.
struct IconLook {
    char glyph;
    // Colours have red in the low byte: 0x0000FF is red, 0x00FFFF yellow, 0xFF0000 blue.
    uint32_t square;
    uint32_t ink;
};
IconLook icon_look(int32_t icon) {
    switch (icon) {
        case MB_ICONHAND:
            return {'X', 0x0000FF, 0xFFFFFF};
        case MB_ICONQUESTION:
            return {'?', 0xFFFFFF, 0x000000};
        case MB_ICONEXCLAMATION:
            return {'!', 0x00FFFF, 0x000000};
        // Only MB_ICONASTERISK gets here, since paint_box skips the icon when it is 0 and
        // w16_MessageBox keeps just the four known values.
        default:
            return {'i', 0xFFFFFF, 0xFF0000};
    }
}

int32_t sys_face() {
    return w16_font_system_face();
}

int32_t text_width(const char *text, int32_t n) {
    return w16_font_width(sys_face(), text, n);
}

MsgBoxRecord *find_box(uint16_t hwnd) {
    for (MsgBoxRecord *r = g_mb; r != nullptr; r = r->next) {
        // The test against 0 matters because a record whose window could not be created is linked
        // with box 0.
        if (r->box == hwnd && hwnd != 0) return r;
    }
    return nullptr;
}

bool has_button(const MsgBoxRecord *r, int32_t id) {
    for (int i = 0; i < r->button_count; ++i) {
        if (r->ids[i] == id) return true;
    }
    return false;
}

// What Escape and closing choose: Cancel when the box has it, OK when OK is
// its only button, else nothing (0).
int32_t cancel_answer(const MsgBoxRecord *r) {
    if (has_button(r, IDCANCEL)) return IDCANCEL;
    if (r->button_count == 1 && r->ids[0] == IDOK) return IDOK;
    // Abort/Retry/Ignore and Yes/No end here: result stays 0 and the box stays open.
    return 0;
}

// Breaks one piece of text (no line feeds) into lines no wider than 400
// pixels, at the last blank that fits or else mid-word; stores at most 24
// lines and widens maxw by every line, also those not stored.
void break_piece(MsgBoxRecord *r, const char *piece, int32_t length, int32_t *maxw) {
    int32_t start = 0;
    for (;;) {
        const char *rest = piece + start;
        // An empty piece gives i = 0 and is stored as an empty line, so blank lines in the text
        // keep their height.
        int32_t i = length - start;
        // Each pass cuts back to the next blank on the left, or by one character when there is
        // none. With "aaaa bbbb" too wide, the blank at 4 makes i = 4. Stopping at one character
        // guarantees progress even if that character alone is too wide.
        while (i > 1 && text_width(rest, i) >= kMaxLineW) {
            int32_t blank = -1;
            // Stops at 1: a blank at 0 would give an empty line and start would not advance.
            for (int32_t p = i - 1; p >= 1; --p) {
                if (rest[p] == ' ') {
                    blank = p;
                    break;
                }
            }
            i = blank >= 1 ? blank : i - 1;
        }
        *maxw = std::max(*maxw, text_width(rest, i));
        if (r->line_count < kMsgBoxLines) {
            // At most 159 bytes are copied, which leaves room for the terminator in the 160-byte
            // row.
            const int32_t n = std::min(i, kMsgBoxLineBytes - 1);
            std::memcpy(r->lines[r->line_count], rest, static_cast<size_t>(n));
            r->lines[r->line_count][n] = 0;
            ++r->line_count;
        }
        start += i;
        while (start < length && piece[start] == ' ') ++start;
        // Checked after the blanks are skipped, so blanks at the end of a broken piece do not make
        // another line.
        if (start >= length) return;
    }
}

// The text taken in pieces at line feeds, a carriage return ending a piece
// dropped; gives the widest line.
int32_t break_lines(MsgBoxRecord *r, const char *text) {
    int32_t maxw = 0;
    const char *p = text;
    for (;;) {
        const char *end = std::strchr(p, '\n');
        int32_t n =
            end != nullptr ? static_cast<int32_t>(end - p) : static_cast<int32_t>(std::strlen(p));
        if (n > 0 && p[n - 1] == '\r') --n;
        break_piece(r, p, n, &maxw);
        // Text ending in a line feed still passes an empty last piece: "Hi\r\n" gives "Hi" and "",
        // two lines. Empty text gives one empty line, so line_count is at least 1.
        if (end == nullptr) return maxw;
        p = end + 1;
    }
}

// A native text copied into the scratch memory (0 without room).
uint32_t scratch_text(const char *text) {
    // Counts the terminator too. The block is not freed here; the caller releases it with its
    // scratch mark.
    const uint32_t n = static_cast<uint32_t>(std::strlen(text)) + 1;
    const uint32_t at = w16_scratch_alloc(n);
    if (at != 0) mem_write_bytes(at, text, n);
    return at;
}

// A RECT in the scratch memory (0 without room).
uint32_t scratch_rect(int32_t l, int32_t t, int32_t r, int32_t b) {
    const uint32_t at = w16_scratch_alloc(8);
    if (at == 0) return 0;
    mem_wr16(at, static_cast<uint16_t>(l));
    mem_wr16(fp_add(at, 2), static_cast<uint16_t>(t));
    mem_wr16(fp_add(at, 4), static_cast<uint16_t>(r));
    mem_wr16(fp_add(at, 6), static_cast<uint16_t>(b));
    return at;
}

// The index of the button holding the focus, -1 when none.
int focused_button(const MsgBoxRecord *r) {
    const uint16_t focus = w16_wnd_focus();
    for (int i = 0; i < r->button_count; ++i) {
        // Without the test for 0, a missing focus would match a button slot that was never filled.
        if (focus != 0 && r->buttons[i] == focus) return i;
    }
    return -1;
}

// A key-down for the box or one of its buttons; true when it was the box's.
bool box_key(MsgBoxRecord *r, uint16_t vk) {
    const int p = focused_button(r);
    // With the focus on none of the buttons, Enter chooses the default button and the arrows step
    // from it.
    const int from = p >= 0 ? p : r->default_button;
    int step = 0;
    switch (vk) {
        case VK_TAB:
            step = (w16_queue_key(VK_SHIFT) & 0x80) != 0 ? -1 : 1;
            break;
        case VK_LEFT:
        case VK_UP:
            step = -1;
            break;
        case VK_RIGHT:
        case VK_DOWN:
            step = 1;
            break;
        case VK_RETURN:
            r->result = r->ids[from];
            return true;
        case VK_ESCAPE:
            // The key is consumed even when the answer is 0, so Escape does nothing in a Yes/No
            // box.
            r->result = cancel_answer(r);
            return true;
        default:
            // Other keys go on to be translated, which is how letters come back as WM_CHAR for
            // box_char.
            return false;
    }
    const int n = r->button_count;
    // Adding n keeps the index from going negative: from the first of three buttons a step back
    // gives (0 - 1 + 3) % 3 = 2, the last.
    w16_SetFocus(r->buttons[(from + step + n) % n]);
    return true;
}

// A character typed in the box: a button whose mnemonic it is (A to Z folded
// from a to z) is chosen, the last one that matches. The whole character
// counts: one with a high byte matches no letter.
void box_char(MsgBoxRecord *r, uint16_t character) {
    uint16_t c = character;
    if (c >= 'a' && c <= 'z') c = static_cast<uint16_t>(c - 32);
    for (int i = 0; i < r->button_count; ++i) {
        // The ids come from kButtonSets and lie between 1 and 7, so they index the eight-entry
        // table directly.
        const char m = g_mnemonic[r->ids[i]];
        if (m != 0 && c == static_cast<uint16_t>(m)) r->result = r->ids[i];
    }
}

void run_loop(MsgBoxRecord *r) {
    const uint32_t msg_at = w16_scratch_alloc(kModalMsgBytes);
    // Without room the loop never starts, result stays 0 and the caller answers IDCANCEL. The
    // block itself is released by the caller's mark.
    if (msg_at == 0) return;
    W16Msg m;
    // Both tests are repeated after each message, since a dispatched one may set the result
    // through w16_msgbox_proc or destroy the box.
    while (r->result == 0 && w16_wnd_exists(r->box)) {
        const ModalTake took = modal_take(msg_at, &m);
        if (took == ModalTake::None) continue;
        if (took == ModalTake::Quit) break;
        // Messages for other windows skip the box's keyboard but are still dispatched below, so
        // those windows keep working while the box is open.
        const bool mine = m.hwnd != 0 && (m.hwnd == r->box || w16_IsChild(r->box, m.hwnd));
        if (mine && m.message == WM_KEYDOWN && box_key(r, m.wparam)) continue;
        // A space is left to the window it was sent to; any other character stops here, whether or
        // not it matches a button.
        if (mine && m.message == WM_CHAR && m.wparam != ' ') {
            box_char(r, m.wparam);
            continue;
        }
        w16_TranslateMessage(msg_at);
        w16_DispatchMessage(msg_at);
    }
}

void paint_box(MsgBoxRecord *r, uint16_t hwnd) {
    const uint32_t mark = w16_scratch_mark();
    const uint32_t ps = w16_scratch_alloc(32);
    if (ps == 0) {
        // The default procedure validates the window; returning without that would leave the paint
        // request pending and bring WM_PAINT again and again.
        w16_DefWindowProc(hwnd, WM_PAINT, 0, 0);
        return;
    }
    const uint16_t hdc = w16_BeginPaint(hwnd, ps);
    const int32_t fh = w16_font_height(sys_face());
    // Keeps the text output from filling its background over the icon's square.
    w16_SetBkMode(hdc, 1);  // TRANSPARENT
    if (r->icon != 0) {
        const IconLook look = icon_look(r->icon);
        const uint32_t square = scratch_rect(16, 16, 48, 48);
        if (square != 0) {
            const uint16_t brush = w16_CreateSolidBrush(look.square);
            w16_FillRect(hdc, square, brush);
            // The created brush belongs to this code and is deleted once used; the stock brush for
            // the frame is not.
            w16_DeleteObject(brush);
            w16_FrameRect(hdc, square, w16_GetStockObject(kBlackBrush));
        }
        const char glyph[2] = {look.glyph, 0};
        const uint32_t at = scratch_text(glyph);
        if (at != 0) {
            w16_SetTextColor(hdc, look.ink);
            // Centres the glyph in the 32-pixel square that starts at 16: a glyph 8 wide in a font
            // 16 high is drawn at x = 28, y = 24.
            w16_TextOut(hdc, static_cast<int16_t>((32 - text_width(glyph, 1)) / 2 + 16),
                        static_cast<int16_t>((32 - fh) / 2 + 16), at, 1);
        }
    }
    // Back to black, since the glyph may have left its own ink colour in the device context.
    w16_SetTextColor(hdc, 0);
    for (int i = 0; i < r->line_count; ++i) {
        // Released after each line, so 24 lines need no more scratch room than the longest one.
        const uint32_t line_mark = w16_scratch_mark();
        const uint32_t at = scratch_text(r->lines[i]);
        if (at != 0) {
            w16_TextOut(hdc, static_cast<int16_t>(r->text_x),
                        static_cast<int16_t>(r->text_y + i * fh), at,
                        static_cast<int16_t>(std::strlen(r->lines[i])));
        }
        w16_scratch_release(line_mark);
    }
    w16_EndPaint(hwnd, ps);
    w16_scratch_release(mark);
}

}  // namespace
}  // namespace user_msgbox

int16_t w16_MessageBox(uint16_t owner_arg, uint32_t text_ptr, uint32_t caption_ptr,
                       uint16_t style) {
    using namespace user_msgbox;
    // 1-2. Base units, font height, owner, what had the focus.
    // Buttons of 40 x 14 dialog units, 8 pixels apart.
    const uint32_t units = w16_GetDialogBaseUnits();
    // The low word is the horizontal base unit, the high word the vertical one. With units of 8
    // and 16 a button is 40 * 8 / 4 = 80 wide and 14 * 16 / 8 = 28 high, and the pitch is 88.
    const int32_t button_w = 40 * static_cast<int32_t>(units & 0xFFFF) / 4;
    const int32_t button_h = 14 * static_cast<int32_t>(units >> 16) / 8;
    const int32_t pitch = button_w + 8;
    const int32_t fh = w16_font_height(sys_face());
    // A dead handle or the desktop counts as no owner, so the desktop is never disabled as the
    // owner's top-level window.
    const uint16_t owner =
        owner_arg != 0 && w16_wnd_exists(owner_arg) && owner_arg != w16_GetDesktopWindow()
            ? owner_arg
            : 0;
    // Taken before windows are disabled or created, because those steps can move the focus and the
    // activation.
    const uint16_t old_focus = w16_wnd_focus();
    const uint16_t old_active = w16_wnd_active();
    // 3-5. The record, text, caption, buttons, icon.
    MsgBoxRecord *r = new (host_alloc(sizeof(MsgBoxRecord))) MsgBoxRecord{};
    r->next = g_mb;
    // One buffer shared by nested calls. It must be used up by break_lines before the window calls
    // below, which can run program code that opens another box.
    static char text[1024];
    text[0] = 0;
    if (text_ptr != 0) read_str(text_ptr, text, sizeof text);
    char caption[128] = "Error";
    if (caption_ptr != 0) read_str(caption_ptr, caption, sizeof caption);
    // Types above 5 have no button set and become a plain OK box.
    const int type = (style & 0xF) <= 5 ? (style & 0xF) : 0;
    r->button_count = kButtonCounts[type];
    for (int i = 0; i < r->button_count; ++i) r->ids[i] = kButtonSets[type][i];
    const int32_t def = (style >> 8) & 3;
    // A default beyond the last button falls back to the first: MB_DEFBUTTON3 gives 2, which a
    // two-button box does not have.
    r->default_button = def < r->button_count ? def : 0;
    const int32_t icon = style & 0xF0;
    r->icon = icon >= MB_ICONHAND && icon <= MB_ICONASTERISK ? icon : 0;
    // 2. The lines.
    const int32_t maxw = break_lines(r, text);
    // 3. The layout.
    r->text_x = r->icon != 0 ? 64 : 16;
    r->text_y = 16;
    // Only stored lines count for the height, although maxw also covers lines that were dropped.
    const int32_t th = r->line_count * fh;
    int32_t content_h = th + 32;
    if (r->icon != 0 && th <= 31) {
        r->text_y = (32 - th) / 2 + 16;
        content_h = 64;
    }
    // The wider of text and button row. Three buttons at pitch 88 need 3 * 88 + 24 = 288: 256 for
    // the row without its last gap and 16 on either side.
    const int32_t width = std::max(r->text_x + maxw + 16, r->button_count * pitch + 24);
    const int32_t height = content_h + button_h + 16;
    W16Rect rect{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)};
    w16_wnd_adjust_rect(&rect, WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, 0);
    // Taken as differences, because the adjustment moves the left and top edges as well as the
    // right and bottom.
    const int32_t ww = rect.right - rect.left;
    const int32_t wh = rect.bottom - rect.top;
    const int32_t x = (w16_screen_w - ww) / 2;
    const int32_t y = (w16_screen_h - wh) / 2;
    // 4. Modality.
    uint16_t instance = 0;
    uint16_t level = 0;
    bool level_disabled = false;
    if (owner != 0) {
        instance = w16_GetWindowWord(owner, static_cast<int16_t>(kGwwInstance));
        level = w16_wnd_top_level(owner);
        // Only a window that was enabled is noted for enabling again; one disabled beforehand must
        // stay so after the box.
        if (level != 0 && w16_IsWindowEnabled(level)) {
            w16_EnableWindow(level, 0);
            level_disabled = true;
        }
    }
    uint16_t disabled[kMaxDisabled];
    int ndisabled = 0;
    if ((style & (MB_SYSTEMMODAL | MB_TASKMODAL)) != 0) {
        // Windows are first collected and disabled afterwards, since disabling sends messages
        // whose handlers could change the sibling chain during the walk.
        for (uint16_t h = w16_wnd_first_child(w16_GetDesktopWindow());
             h != 0 && ndisabled < kMaxDisabled; h = w16_wnd_next(h)) {
            if (h == level || !w16_wnd_visible(h) || !w16_IsWindowEnabled(h)) continue;
            disabled[ndisabled++] = h;
        }
        for (int i = 0; i < ndisabled; ++i) w16_EnableWindow(disabled[i], 0);
    }
    // A window still holding the mouse capture would keep the mouse input from the box.
    w16_ReleaseCapture();
    // 5. The box, its buttons, showing, the focus, the beep.
    const uint32_t mark = w16_scratch_mark();
    w16_wnd_msgbox_class();
    const uint32_t cls_at = scratch_text("#MsgBox");
    const uint32_t caption_at = scratch_text(caption);
    // Created without WS_VISIBLE and shown once the buttons exist. The size passed is the whole
    // window, while the buttons are placed in client coordinates.
    r->box = w16_create_window(WS_EX_DLGMODALFRAME, "#MsgBox", cls_at, caption_at,
                               WS_POPUP | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU,
                               static_cast<int16_t>(x), static_cast<int16_t>(y),
                               static_cast<int16_t>(ww), static_cast<int16_t>(wh), level, 0,
                               instance, 0);
    g_mb = r;
    if (r->box != 0) {
        // The box is tested on each turn because creating a button can run code that destroys it.
        for (int i = 0; i < r->button_count && w16_wnd_exists(r->box); ++i) {
            const uint32_t label_mark = w16_scratch_mark();
            uint32_t btn_style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
            if (i == r->default_button) btn_style |= BS_DEFPUSHBUTTON;
            // Centres the row: two buttons at pitch 88 in a width of 200 start at (200 - 168) / 2
            // = 16 and 104.
            const int32_t bx = (width - (pitch * r->button_count - 8)) / 2 + pitch * i;
            // The button's id is also its answer, so WM_COMMAND brings the result in wparam
            // without a lookup.
            r->buttons[i] = w16_create_window(
                0, "BUTTON", scratch_text("BUTTON"), scratch_text(g_label[r->ids[i]]), btn_style,
                static_cast<int16_t>(bx), static_cast<int16_t>(content_h),
                static_cast<int16_t>(button_w), static_cast<int16_t>(button_h), r->box,
                static_cast<uint16_t>(r->ids[i]), instance, 0);
            w16_scratch_release(label_mark);
        }
        if (w16_wnd_exists(r->box)) w16_ShowWindow(r->box, SW_SHOWNORMAL);
        if (w16_wnd_exists(r->buttons[r->default_button])) {
            w16_SetFocus(r->buttons[r->default_button]);
        }
        w16_MessageBeep(static_cast<uint16_t>(r->icon));
        // 6. The modal loop.
        run_loop(r);
    }
    w16_scratch_release(mark);
    // 7. The end.
    const int32_t result = r->result != 0 ? r->result : IDCANCEL;
    // Walks the links and not just the head; if w16_msgbox_reset has emptied the list, nothing is
    // found and the record is still freed below.
    for (MsgBoxRecord **p = &g_mb; *p != nullptr; p = &(*p)->next) {
        if (*p == r) {
            *p = r->next;
            break;
        }
    }
    // Enabled before the box is destroyed, so that the activation can return to this window and
    // not pass to another one.
    if (level_disabled && w16_wnd_exists(level)) w16_EnableWindow(level, 1);
    for (int i = 0; i < ndisabled; ++i) {
        if (w16_wnd_exists(disabled[i])) w16_EnableWindow(disabled[i], 1);
    }
    if (r->box != 0 && w16_wnd_exists(r->box)) w16_DestroyWindow(r->box);
    // The former focus comes first; the former active window is the fallback, unless minimized.
    if (old_focus != 0 && w16_wnd_exists(old_focus)) {
        w16_SetFocus(old_focus);
    } else if (old_active != 0 && w16_wnd_exists(old_active) &&
               (w16_wnd_style(old_active) & WS_MINIMIZE) == 0) {
        w16_SetFocus(old_active);
    }
    r->~MsgBoxRecord();
    host_free(r);
    return static_cast<int16_t>(result);
}

int32_t w16_msgbox_proc(uint16_t hwnd, uint16_t message, uint16_t wparam, int32_t lparam) {
    using namespace user_msgbox;
    MsgBoxRecord *r = find_box(hwnd);
    if (r == nullptr) return w16_DefWindowProc(hwnd, message, wparam, lparam);
    switch (message) {
        case WM_COMMAND:
            // A nonzero high word is a notification other than a click. Once a result is set,
            // later clicks do not replace it.
            if ((static_cast<uint32_t>(lparam) >> 16) != 0 || r->result != 0) return 0;
            // Commands with ids the box does not show are ignored.
            if (has_button(r, wparam)) r->result = wparam;
            return 0;
        case WM_CLOSE:
            if (r->result == 0) r->result = cancel_answer(r);
            // The window is not destroyed here: the result ends the loop and w16_MessageBox does
            // the cleanup.
            return 0;
        case WM_PAINT:
            paint_box(r, hwnd);
            return 0;
        default:
            return w16_DefWindowProc(hwnd, message, wparam, lparam);
    }
}

int w16_msgbox_info(uint16_t hwnd, MsgBoxInfo *out) {
    *out = MsgBoxInfo{};
    const MsgBoxRecord *r = user_msgbox::find_box(hwnd);
    if (r == nullptr || !w16_wnd_exists(hwnd) || !w16_wnd_visible(hwnd)) return 0;
    out->box = r->box;
    out->line_count = static_cast<uint16_t>(std::min(r->line_count, kMsgBoxLines));
    for (int i = 0; i < out->line_count; ++i) {
        std::memcpy(out->lines[i], r->lines[i], kMsgBoxLineBytes - 1);
        out->lines[i][kMsgBoxLineBytes - 1] = 0;
    }
    out->text_x = static_cast<uint16_t>(r->text_x);
    out->text_y = static_cast<uint16_t>(r->text_y);
    out->icon = static_cast<uint16_t>(r->icon);
    out->button_count = static_cast<uint16_t>(std::min(r->button_count, 3));
    out->default_button = static_cast<uint16_t>(r->default_button);
    for (int i = 0; i < out->button_count; ++i) {
        out->buttons[i].id = static_cast<uint16_t>(r->ids[i]);
        out->buttons[i].window = r->buttons[i];
        // The record was zeroed and one byte is left out of the copy, so the label stays
        // terminated; the longest, of six letters, fits in the eight bytes.
        std::strncpy(out->buttons[i].label, user_msgbox::g_label[r->ids[i]],
                     sizeof out->buttons[i].label - 1);
    }
    return 1;
}

void w16_msgbox_reset() {
    // Only forgets the records. Each belongs to a w16_MessageBox call still running, which frees
    // it when its loop ends.
    g_mb = nullptr;
}
