// Push buttons (plain, default and owner-drawn) and automatic radio buttons.
// A button follows the mouse while the left button is held on it and the
// space bar while it has the focus, tells its parent BN_CLICKED when released
// while pressed, and draws itself in the flat Windows 3.x look straight into
// the target of its device context (an owner-drawn one asks its parent with
// WM_DRAWITEM). A click on an automatic radio button checks it and unchecks
// the other automatic radio buttons of its group before the parent is told;
// as in Windows 3.1, an unchecked radio button that gets the focus other than
// by the mouse (Tab, the arrows of its group, SetFocus) is clicked.
#include <cstring>

#include "platform/vm/vm_mem.h"
#include "platform/vm/vm_scratch.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_font.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/gdi/gdi_text.h"
#include "platform/w16/obs/w16_obs.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_ctl_int.h"
#include "platform/w16/user/user_dlg.h"
#include "platform/w16/user/user_wnd.h"

namespace w16ctl {

namespace {

// The radio button's mark: a circle kRadioMark pixels across, the text
// kRadioGap pixels beside it, the check a dot kRadioDot pixels across.
constexpr int32_t kRadioMark = 12;
constexpr int32_t kRadioGap = 4;
constexpr int32_t kRadioDot = 4;

uint32_t button_kind(uint16_t hwnd) {
    return w16_wnd_style(hwnd) & 0xF;
}

bool is_radio(uint16_t hwnd) {
    return button_kind(hwnd) == BS_AUTORADIOBUTTON;
}

// Sends the parent WM_DRAWITEM with a DRAWITEMSTRUCT in the scratch memory.
void draw_item(uint16_t hwnd, uint16_t hdc, uint16_t action) {
    const uint16_t parent = parent_of(hwnd);
    if (parent == 0) return;
    ctl_brush(hwnd, hdc, CTLCOLOR_BTN);
    const ControlState &s = state_of(hwnd);
    uint16_t item_state = s.pressed ? ODS_SELECTED : 0;
    if (!w16_IsWindowEnabled(hwnd)) item_state |= ODS_DISABLED;
    if (s.focus) item_state |= ODS_FOCUS;
    int32_t width = 0;
    int32_t height = 0;
    w16_wnd_client_size(hwnd, &width, &height);
    const uint32_t mark = w16_scratch_mark();
    const uint32_t dis = w16_scratch_alloc(kDrawItemBytes);
    if (dis != 0) {
        mem_wr16(fp_add(dis, kDisCtlType), ODT_BUTTON);
        mem_wr16(fp_add(dis, kDisCtlId), static_cast<uint16_t>(w16_GetDlgCtrlID(hwnd)));
        mem_wr16(fp_add(dis, kDisItemId), 0);
        mem_wr16(fp_add(dis, kDisItemAction), action);
        mem_wr16(fp_add(dis, kDisItemState), item_state);
        mem_wr16(fp_add(dis, kDisHwndItem), hwnd);
        mem_wr16(fp_add(dis, kDisHdc), hdc);
        w16_rect_write(fp_add(dis, kDisRcItem), gdi_rect(0, 0, width, height));
        mem_wr32(fp_add(dis, kDisItemData), 0);
        w16_send(parent, WM_DRAWITEM, 0, dis);
    }
    w16_scratch_release(mark);
}

// The dotted frame one pixel outside the text of the focused button.
void focus_dots(const DrawTarget &t, int32_t x, int32_t y, int32_t tw, int32_t fh, uint8_t black,
                W16Rect &damage) {
    for (int32_t j = x - 1; j < x + tw + 1; j += 2) {
        fill(t, j, y - 1, j + 1, y, black, damage);
        fill(t, j, y + fh, j + 1, y + fh + 1, black, damage);
    }
    for (int32_t i = y - 1; i <= y + fh; i += 2) {
        fill(t, x - 1, i, x, i + 1, black, damage);
        fill(t, x + tw, i, x + tw + 1, i + 1, black, damage);
    }
}

// Whether a pixel of the mark's cell lies within `radius` of its centre
// (distances in half pixels, so that the centre falls between pixels).
bool in_circle(int32_t x, int32_t y, int32_t radius) {
    const int32_t dx = 2 * x + 1 - kRadioMark;
    const int32_t dy = 2 * y + 1 - kRadioMark;
    return dx * dx + dy * dy < 4 * radius * radius;
}

// Draws the radio button: the parent's brush behind, the circle (its ring
// doubled while pressed) white inside with the dot when checked, and the
// text beside it (grey when disabled, dotted when focused). BS_LEFTTEXT puts
// the text on the left.
void paint_radio(uint16_t hwnd, uint16_t hdc) {
    int32_t w = 0;
    int32_t h = 0;
    w16_wnd_client_size(hwnd, &w, &h);
    if (w < 1 || h < 1) return;
    if (!fill_background(hwnd, hdc, CTLCOLOR_BTN, w, h)) return;
    DrawTarget t;
    if (w16_dc_target(hdc, &t) != 0) return;
    const uint8_t black = w16_color_phys(t.dc, kBlack);
    const uint8_t white = w16_color_phys(t.dc, kWhite);
    const uint8_t dark = w16_color_phys(t.dc, kDarkGrey);
    const ControlState &s = state_of(hwnd);
    const bool left_text = (w16_wnd_style(hwnd) & BS_LEFTTEXT) != 0;
    W16Rect damage;
    const int32_t mx = left_text ? w - kRadioMark : 0;
    const int32_t my = (h - kRadioMark) / 2;
    const int32_t ring = s.pressed ? 2 : 1;
    for (int32_t y = 0; y < kRadioMark; ++y) {
        for (int32_t x = 0; x < kRadioMark; ++x) {
            if (!in_circle(x, y, kRadioMark / 2)) continue;
            uint8_t colour = white;
            if (!in_circle(x, y, kRadioMark / 2 - ring)) colour = black;
            if (s.checked && in_circle(x, y, kRadioDot / 2)) colour = black;
            fill(t, mx + x, my + y, mx + x + 1, my + y + 1, colour, damage);
        }
    }
    const char *text = w16_wnd_text(hwnd);
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    if (length > 0) {
        const int32_t face = face_of(hwnd);
        const int32_t tw = w16_font_width(face, text, length);
        const int32_t fh = w16_font_height(face);
        const int32_t x = left_text ? w - kRadioMark - kRadioGap - tw : kRadioMark + kRadioGap;
        const int32_t y = (h - fh) / 2;
        const uint8_t ink = w16_IsWindowEnabled(hwnd) ? black : dark;
        W16Rect cells;
        w16_font_text(&t, face, x, y, text, length, 0, ink, 0, &cells);
        add_damage(damage, cells);
        if (s.focus) focus_dots(t, x, y, tw, fh, black, damage);
    }
    paint_done(hwnd, hdc, t, damage, w, h);
}

// Draws the push button.
void paint(uint16_t hwnd, uint16_t hdc) {
    if (button_kind(hwnd) == BS_OWNERDRAW) {
        draw_item(hwnd, hdc, ODA_DRAWENTIRE);
        return;
    }
    if (is_radio(hwnd)) {
        paint_radio(hwnd, hdc);
        return;
    }
    int32_t w = 0;
    int32_t h = 0;
    w16_wnd_client_size(hwnd, &w, &h);
    if (w < 1 || h < 1) return;
    if (!fill_background(hwnd, hdc, CTLCOLOR_BTN, w, h)) return;
    DrawTarget t;
    if (w16_dc_target(hdc, &t) != 0) return;
    const uint8_t black = w16_color_phys(t.dc, kBlack);
    const uint8_t white = w16_color_phys(t.dc, kWhite);
    const uint8_t light = w16_color_phys(t.dc, kLightGrey);
    const uint8_t dark = w16_color_phys(t.dc, kDarkGrey);
    const ControlState &s = state_of(hwnd);
    W16Rect damage;
    // The black frame with open corners, doubled for the default button.
    fill(t, 1, 0, w - 1, 1, black, damage);
    fill(t, 1, h - 1, w - 1, h, black, damage);
    fill(t, 0, 1, 1, h - 1, black, damage);
    fill(t, w - 1, 1, w, h - 1, black, damage);
    int32_t d = 1;
    if (button_kind(hwnd) == BS_DEFPUSHBUTTON && w >= 5 && h >= 5) {
        fill(t, 1, 1, w - 1, 2, black, damage);
        fill(t, 1, h - 2, w - 1, h - 1, black, damage);
        fill(t, 1, 1, 2, h - 1, black, damage);
        fill(t, w - 2, 1, w - 1, h - 1, black, damage);
        d = 2;
    }
    // The face with its relief.
    fill(t, d, d, w - d, h - d, light, damage);
    if (s.pressed) {
        fill(t, d, d, w - d, d + 1, dark, damage);
        fill(t, d, d, d + 1, h - d, dark, damage);
    } else {
        fill(t, d, d, w - d - 1, d + 2, white, damage);
        fill(t, d, d, d + 2, h - d - 1, white, damage);
        fill(t, d, h - d - 2, w - d, h - d, dark, damage);
        fill(t, w - d - 2, d, w - d, h - d, dark, damage);
    }
    // The text, centred, one pixel down and right while pressed.
    const char *text = w16_wnd_text(hwnd);
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    if (length > 0) {
        const int32_t face = face_of(hwnd);
        const int32_t tw = w16_font_width(face, text, length);
        const int32_t fh = w16_font_height(face);
        const int32_t p = s.pressed ? 1 : 0;
        const int32_t x = (w - tw) / 2 + p;
        const int32_t y = (h - fh) / 2 + p;
        const uint8_t ink = w16_IsWindowEnabled(hwnd) ? black : dark;
        W16Rect cells;
        w16_font_text(&t, face, x, y, text, length, 0, ink, 0, &cells);
        add_damage(damage, cells);
        if (s.focus) focus_dots(t, x, y, tw, fh, black, damage);
    }
    paint_done(hwnd, hdc, t, damage, w, h);
}

void repaint_as(uint16_t hwnd, uint16_t action) {
    if (!w16_wnd_is_window(hwnd) || !w16_wnd_visible(hwnd)) return;
    const uint16_t hdc = w16_GetDC(hwnd);
    if (hdc == 0) return;
    if (button_kind(hwnd) == BS_OWNERDRAW) {
        draw_item(hwnd, hdc, action);
    } else {
        paint(hwnd, hdc);
    }
    w16_ReleaseDC(hwnd, hdc);
}

void set_pressed(uint16_t hwnd, ControlState &s, int on) {
    const uint8_t value = on ? 1 : 0;
    if (s.pressed == value) return;
    s.pressed = value;
    w16_obs_ctl(OBS_BUTTON, hwnd, value);
    repaint_as(hwnd, ODA_SELECT);
}

void set_checked(uint16_t hwnd, ControlState &s, int on) {
    const uint8_t value = on ? 1 : 0;
    if (s.checked == value) return;
    s.checked = value;
    repaint_as(hwnd, ODA_DRAWENTIRE);
}

// The radio button checked, the other automatic radio buttons of its group
// (enabled or not, shown or not) unchecked through BM_SETCHECK.
void check_in_group(uint16_t hwnd) {
    set_checked(hwnd, state_of(hwnd), 1);
    const uint16_t parent = parent_of(hwnd);
    if (parent == 0 || (w16_wnd_style(hwnd) & WS_CHILD) == 0) return;
    uint16_t group[kDialogChildrenMax];
    int at = 0;
    const int n = w16_dlg_group(parent, hwnd, group, &at);
    for (int i = 0; i < n; ++i) {
        const uint16_t other = group[i];
        if (other == hwnd || !w16_wnd_is_window(other)) continue;
        if (w16_wnd_class_is(other, "BUTTON") && is_radio(other))
            w16_send(other, BM_SETCHECK, 0, 0);
    }
}

void click(uint16_t hwnd) {
    if (is_radio(hwnd)) {
        check_in_group(hwnd);
        if (!w16_wnd_is_window(hwnd)) return;
    }
    command(hwnd, BN_CLICKED);
}

}  // namespace

int32_t button_proc(uint16_t hwnd, uint16_t message, uint16_t wparam, int32_t lparam) {
    ControlState &s = state_of(hwnd);
    switch (message) {
        case WM_SETFOCUS:
            s.focus = 1;
            repaint_as(hwnd, ODA_FOCUS);
            if (is_radio(hwnd) && !s.checked && w16_wnd_capture() != hwnd &&
                w16_wnd_is_window(hwnd)) {
                click(hwnd);
            }
            return 0;
        case WM_KILLFOCUS:
            s.focus = 0;
            if (s.space_down) {
                s.space_down = 0;
                if (s.pressed) {
                    s.pressed = 0;
                    w16_obs_ctl(OBS_BUTTON, hwnd, 0);
                }
            }
            repaint_as(hwnd, ODA_FOCUS);
            return 0;
        case WM_ENABLE:
            repaint_as(hwnd, ODA_DRAWENTIRE);
            return 0;
        case WM_SETTEXT: {
            const int32_t r = w16_DefWindowProc(hwnd, message, wparam, lparam);
            repaint_as(hwnd, ODA_DRAWENTIRE);
            return r;
        }
        case WM_PAINT:
            wm_paint(hwnd, paint);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_SETFONT: {
            const int32_t r = w16_DefWindowProc(hwnd, message, wparam, lparam);
            if ((lparam & 0xFFFF) != 0) repaint_as(hwnd, ODA_DRAWENTIRE);
            return r;
        }
        case WM_GETDLGCODE:
            if (is_radio(hwnd)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
            return DLGC_BUTTON | (button_kind(hwnd) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON
                                                                        : DLGC_UNDEFPUSHBUTTON);
        case WM_KEYDOWN:
            if (wparam == VK_SPACE && !s.tracking) {
                s.space_down = 1;
                set_pressed(hwnd, s, 1);
            }
            return 0;
        case WM_KEYUP:
            if (wparam == VK_SPACE && s.space_down) {
                s.space_down = 0;
                set_pressed(hwnd, s, 0);
                click(hwnd);
            }
            return 0;
        case WM_MOUSEMOVE:
            if (s.tracking) {
                const int16_t x = static_cast<int16_t>(lparam & 0xFFFF);
                const int16_t y = static_cast<int16_t>(static_cast<uint32_t>(lparam) >> 16);
                int32_t w = 0;
                int32_t h = 0;
                w16_wnd_client_size(hwnd, &w, &h);
                set_pressed(hwnd, s, x >= 0 && y >= 0 && x < w && y < h);
            }
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            w16_SetCapture(hwnd);
            s.tracking = 1;
            if (w16_wnd_focus() != hwnd) w16_SetFocus(hwnd);
            // The focus change may have let some procedure destroy the button:
            // its state slot is already clean for the next control.
            if (!w16_wnd_is_window(hwnd)) return 0;
            set_pressed(hwnd, s, 1);
            return 0;
        case WM_LBUTTONUP:
            if (s.tracking) {
                s.tracking = 0;
                const bool was_pressed = s.pressed != 0;
                w16_ReleaseCapture();
                set_pressed(hwnd, s, 0);
                if (was_pressed) click(hwnd);
            }
            return 0;
        case BM_GETCHECK:
            return is_radio(hwnd) ? s.checked : 0;
        case BM_SETCHECK:
            if (is_radio(hwnd)) set_checked(hwnd, s, wparam != 0);
            return 0;
        case BM_GETSTATE:
            return (is_radio(hwnd) ? s.checked : 0) + (s.pressed ? 4 : 0) + (s.focus ? 8 : 0);
        case BM_SETSTATE:
            set_pressed(hwnd, s, wparam != 0);
            return 0;
        case BM_SETSTYLE: {
            const uint32_t style = (w16_wnd_style(hwnd) & ~0xFu) | (wparam & 0xFu);
            w16_SetWindowLong(hwnd, -16, static_cast<int32_t>(style));
            if (lparam != 0) repaint_as(hwnd, ODA_DRAWENTIRE);
            return 0;
        }
        default:
            return w16_DefWindowProc(hwnd, message, wparam, lparam);
    }
}

}  // namespace w16ctl

int w16_btn_info(uint16_t hwnd, ButtonInfo *out) {
    *out = ButtonInfo{};
    if (!w16ctl::is_live_control(hwnd, "BUTTON")) return 0;
    const w16ctl::ControlState &s = w16ctl::state_of(hwnd);
    out->style = w16_wnd_style(hwnd);
    out->checked = s.checked;
    out->pressed = s.pressed;
    out->focus = s.focus;
    out->tracking = s.tracking;
    return 1;
}
