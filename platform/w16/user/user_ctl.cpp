// The built-in controls' window procedure, the table of the control styles
// the system carries, the per-control state and the helpers the buttons,
// statics, edit controls and list boxes share.
#include <algorithm>

#include "platform/vm/vm_scratch.h"
#include "platform/w16/gdi/gdi_draw.h"
#include "platform/w16/gdi/gdi_font.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/obs/w16_obs.h"
#include "platform/w16/user/user_calls.h"
#include "platform/w16/user/user_ctl_int.h"
#include "platform/w16/user/user_listbox.h"
#include "platform/w16/user/user_wnd.h"

namespace w16ctl {

// Per-control state. An entry goes back to a default ControlState when its window goes or on
// w16_ctl_reset, which visits just the slots marked in g_btn_used.
ControlState g_btn[kCtlSlots];
EntryMarks<kCtlSlots> g_btn_used;

// A negative result for the window's font falls back to the system face, so callers need no check
// of their own.
int32_t face_of(uint16_t hwnd) {
    const int32_t face = w16_font_face_of(w16_wnd_font(hwnd));
    return face >= 0 ? face : w16_font_system_face();
}

uint16_t parent_of(uint16_t hwnd) {
    return w16_GetParent(hwnd);
}

// Notifies the parent with the code in the high word of lParam and the control in the low word:
// code 1 from hwnd 0x0234 gives 0x00010234. Without a parent nothing is sent.
void command(uint16_t hwnd, uint16_t code) {
    const uint16_t parent = parent_of(hwnd);
    if (parent == 0) return;
    const uint16_t id = static_cast<uint16_t>(w16_GetDlgCtrlID(hwnd));
    w16_send(parent, WM_COMMAND, id, (static_cast<uint32_t>(code) << 16) | hwnd);
}

uint16_t ctl_brush(uint16_t hwnd, uint16_t hdc, uint16_t type) {
    const uint16_t parent = parent_of(hwnd);
    if (parent == 0) return 0;
    return static_cast<uint16_t>(
        w16_send(parent, WM_CTLCOLOR, hdc, (static_cast<uint32_t>(type) << 16) | hwnd));
}

// w16_FillRect takes an address in emulated memory, so the rectangle is written to 8 scratch bytes
// first. If the allocation fails, nothing is filled.
void fill_client(uint16_t hdc, uint16_t brush, int32_t width, int32_t height) {
    const uint32_t mark = w16_scratch_mark();
    const uint32_t rect = w16_scratch_alloc(8);
    if (rect != 0) {
        w16_rect_write(rect, gdi_rect(0, 0, width, height));
        w16_FillRect(hdc, rect, brush);
    }
    w16_scratch_release(mark);
}

// Gives 1 when painting may go on and 0 when the window is gone. A control without a parent gets
// no fill.
int fill_background(uint16_t hwnd, uint16_t hdc, uint16_t type, int32_t width, int32_t height) {
    if (parent_of(hwnd) == 0) return w16_wnd_is_window(hwnd);
    const uint16_t brush = ctl_brush(hwnd, hdc, type);
    // The parent's WM_CTLCOLOR handler runs inside ctl_brush and may destroy the control, so the
    // window is tested again before hdc is used.
    if (!w16_wnd_is_window(hwnd)) return 0;
    if (brush != 0) fill_client(hdc, brush, width, height);
    return 1;
}

WindowFont::WindowFont(uint16_t hwnd, uint16_t hdc)
    : hwnd_(hwnd), hdc_(hdc), font_(w16_wnd_font(hwnd)) {
    if (font_ != 0) old_font_ = w16_SelectObject(hdc, font_);
}

WindowFont::~WindowFont() {
    // The old font goes back only if one was selected and the window still exists, since painting
    // can send messages that end it.
    if (font_ != 0 && w16_wnd_is_window(hwnd_)) w16_SelectObject(hdc_, old_font_);
}

void wm_paint(uint16_t hwnd, void (*paint)(uint16_t hwnd, uint16_t hdc)) {
    const uint32_t mark = w16_scratch_mark();
    const uint32_t ps = w16_scratch_alloc(32);
    if (ps != 0) {
        const uint16_t hdc = w16_BeginPaint(hwnd, ps);
        paint(hwnd, hdc);
        w16_EndPaint(hwnd, ps);
    }
    w16_scratch_release(mark);
}

// Paints at once, outside WM_PAINT; a hidden or destroyed window is left alone.
void with_dc(uint16_t hwnd, void (*paint)(uint16_t hwnd, uint16_t hdc)) {
    if (!w16_wnd_is_window(hwnd) || !w16_wnd_visible(hwnd)) return;
    const uint16_t hdc = w16_GetDC(hwnd);
    if (hdc == 0) return;
    paint(hwnd, hdc);
    w16_ReleaseDC(hwnd, hdc);
}

// Grows damage to the bounding box of both: (0,0,10,10) with (20,5,30,15) gives (0,0,30,15). An
// empty damage is replaced, not merged, or its zero corner would stretch the box to the origin.
void add_damage(W16Rect &damage, const W16Rect &r) {
    if (w16_rect_empty(r)) return;
    if (w16_rect_empty(damage)) {
        damage = r;
        return;
    }
    damage = gdi_rect(std::min(damage.left, r.left), std::min(damage.top, r.top),
                      std::max(damage.right, r.right), std::max(damage.bottom, r.bottom));
}

void fill(const DrawTarget &t, int32_t left, int32_t top, int32_t right, int32_t bottom,
          uint8_t colour, W16Rect &damage) {
    const PaintBrush solid{1, colour, {}};
    W16Rect written;
    if (w16_rast_fill(t, solid, left, top, right, bottom, &written)) add_damage(damage, written);
}

// Flips pixels by XOR, so a second call over the same area restores them. A pixel covered by two
// clip rectangles would flip back, so the clip rectangles must not overlap.
void invert(const DrawTarget &t, int32_t left, int32_t top, int32_t right, int32_t bottom,
            W16Rect &damage) {
    const uint8_t mask = t.mono ? 1 : 0xFF;
    // Moves the box to target pixels: left 3 with origin_x 10 becomes 13. The cut to the target's
    // size then keeps the writes inside the pixel buffer.
    W16Rect box =
        gdi_rect(left + t.origin_x, top + t.origin_y, right + t.origin_x, bottom + t.origin_y);
    if (!w16_rect_intersect(&box, box, gdi_rect(0, 0, t.width, t.height))) return;
    const Rgn &clip = t.clip_rgn();
    for (uint32_t i = 0; i < clip.count; ++i) {
        W16Rect piece;
        if (!w16_rect_intersect(&piece, box, clip.rects[i])) continue;
        for (int32_t y = piece.top; y < piece.bottom; ++y) {
            uint8_t *row = t.pixels + static_cast<int64_t>(y) * t.stride;
            for (int32_t x = piece.left; x < piece.right; ++x) row[x] ^= mask;
        }
        add_damage(damage, piece);
    }
}

// Called after drawing, with the damage gathered by fill and invert. Empty damage is passed on as
// null bounds, while op.rect still records the whole control.
void paint_done(uint16_t hwnd, uint16_t hdc, const DrawTarget &t, const W16Rect &damage,
                int32_t width, int32_t height) {
    const W16Rect *bounds = w16_rect_empty(damage) ? nullptr : &damage;
    w16_target_done(&t, bounds);
    DrawOp op;
    w16_obs_draw_init(&op, kDrawOpControl, hdc, &t, bounds);
    op.rect = gdi_rect(0, 0, width, height);
    w16_obs_draw_wnd(&op, hwnd);
}

}  // namespace w16ctl

int32_t w16_control_proc(uint16_t hwnd, uint16_t message, uint16_t wparam, int32_t lparam) {
    if (!w16ctl::is_window_handle(hwnd)) return 0;
    if (w16_wnd_class_is(hwnd, "EDIT")) return w16ctl::edit_proc(hwnd, message, wparam, lparam);
    if (w16_wnd_class_is(hwnd, "STATIC")) {
        return w16ctl::static_proc(hwnd, message, wparam, lparam);
    }
    if (w16_wnd_class_is(hwnd, "LISTBOX")) return w16_listbox_proc(hwnd, message, wparam, lparam);
    // Any class not matched above is handled as a button.
    return w16ctl::button_proc(hwnd, message, wparam, lparam);
}

namespace {

// ASCII letters compared without regard to case.
bool ctl_name_is(const char *a, const char *b) {
    // Strings of different length already differ at the shorter one's terminator, so neither is
    // read past its end.
    for (;; ++a, ++b) {
        char x = *a;
        char y = *b;
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
        if (x == 0) return true;
    }
}

}  // namespace

int w16_ctl_class_supported(const char *class_name, uint32_t style) {
    // Window styles sit in the high word and are ignored: 0x50010002 leaves 2, which is SS_RIGHT
    // for a STATIC but is refused for an EDIT. Buttons are judged by their lowest four bits alone.
    const uint32_t low = style & 0xFFFF;
    if (ctl_name_is(class_name, "BUTTON")) {
        const uint32_t kind = style & 0xF;
        return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || kind == BS_AUTORADIOBUTTON ||
                       kind == BS_OWNERDRAW
                   ? 1
                   : 0;
    }
    if (ctl_name_is(class_name, "EDIT")) return low == 0 ? 1 : 0;
    if (ctl_name_is(class_name, "STATIC")) {
        return low == SS_LEFT || low == SS_CENTER || low == SS_RIGHT ? 1 : 0;
    }
    if (ctl_name_is(class_name, "LISTBOX")) return w16_listbox_style_supported(style);
    return 0;
}

void w16_ctl_reset() {
    w16ctl::g_btn_used.clear_marked(
        [](uint32_t slot) { w16ctl::g_btn[slot] = w16ctl::ControlState{}; });
    w16_listbox_reset();
}

void w16_ctl_window_gone(uint16_t hwnd) {
    if (!w16ctl::is_window_handle(hwnd)) return;
    // Clears the state so that a later window using the same entry doesn't inherit it.
    w16ctl::state_of(hwnd) = w16ctl::ControlState{};
    w16_listbox_window_gone(hwnd);
}
