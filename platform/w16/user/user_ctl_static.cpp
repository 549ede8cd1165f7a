// Static text controls: left, centred or right aligned text laid out in
// lines that break at blanks to fit the control's width and at carriage
// returns and line feeds, each line drawn with DrawText so that "&" marks a
// mnemonic as it does there.
#include <cstring>

#include "platform/vm/vm_mem.h"
#include "platform/vm/vm_scratch.h"
#include "platform/w16/gdi/gdi_draw.h"
#include "platform/w16/gdi/gdi_font.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_text.h"
#include "platform/w16/user/user_ctl_int.h"
#include "platform/w16/user/user_wnd.h"

namespace w16ctl {

namespace {

constexpr int32_t kStaticMaxText = 255;

// The width of text[from..to) as DrawText shows it: "&" and the character
// after it count as that character ("&&" as one "&"); a "&" that ends the
// run counts nothing.
int32_t shown_width(int32_t face, const char *text, int32_t from, int32_t to) {
    int32_t width = 0;
    for (int32_t k = from; k < to; ++k) {
        if (text[k] == '&') {
            if (k + 1 >= to) break;
            ++k;
        }
        width += w16_font_width(face, text + k, 1);
    }
    return width;
}

// Where the line starting at c ends: at the end of the run up to a carriage
// return, line feed or the end of the text when it fits or cannot be broken,
// else at the last blank after c before which the text fits.
int32_t line_end(int32_t face, const char *text, int32_t n, int32_t c, int32_t width) {
    int32_t candidate = -1;
    int32_t i = c;
    for (; i < n && text[i] != '\r' && text[i] != '\n'; ++i) {
        if (text[i] == ' ' && i > c && shown_width(face, text, c, i) <= width) candidate = i;
    }
    if (candidate < 0 || shown_width(face, text, c, i) <= width) return i;
    return candidate;
}

void static_paint(uint16_t hwnd, uint16_t hdc) {
    const int32_t face = face_of(hwnd);
    const int32_t lh = w16_font_height(face);
    int32_t cw = 0;
    int32_t ch = 0;
    w16_wnd_client_size(hwnd, &cw, &ch);
    if (cw < 1 || ch < 1) return;
    const WindowFont selected(hwnd, hdc);
    uint16_t brush = 0;
    if (parent_of(hwnd) != 0) brush = ctl_brush(hwnd, hdc, CTLCOLOR_STATIC);
    if (!w16_wnd_is_window(hwnd)) return;
    const uint32_t mark = w16_scratch_mark();
    const uint32_t rect = w16_scratch_alloc(8);
    const uint32_t buffer = rect != 0 ? w16_scratch_alloc(kStaticMaxText + 1) : 0;
    if (buffer != 0) {
        if (brush != 0) {
            w16_rect_write(rect, gdi_rect(0, 0, cw, ch));
            w16_FillRect(hdc, rect, brush);
        }
        char text[kStaticMaxText + 1];
        std::strncpy(text, w16_wnd_text(hwnd), kStaticMaxText);
        text[kStaticMaxText] = 0;
        const int32_t n = static_cast<int32_t>(std::strlen(text));
        const uint16_t format = static_cast<uint16_t>(w16_wnd_style(hwnd) & 3);
        int32_t y = 0;
        int32_t c = 0;
        while (c < n && y < ch) {
            const int32_t end = line_end(face, text, n, c, cw);
            if (end > c) {
                mem_write_bytes(buffer, text + c, static_cast<uint32_t>(end - c));
                mem_wr8(fp_add(buffer, end - c), 0);
                w16_rect_write(rect, gdi_rect(0, y, cw, y + lh));
                w16_DrawText(hdc, buffer, static_cast<int16_t>(end - c), rect, format);
            }
            y += lh;
            // The next line: the blanks after the break skipped (blanks up to
            // the end end the text), then one carriage return and one line feed.
            c = end;
            while (c < n && text[c] == ' ') ++c;
            if (c < n && text[c] == '\r') ++c;
            if (c < n && text[c] == '\n') ++c;
        }
    }
    w16_scratch_release(mark);
}

}  // namespace

int32_t static_proc(uint16_t hwnd, uint16_t message, uint16_t wparam, int32_t lparam) {
    switch (message) {
        case WM_ENABLE:
        case WM_SETTEXT:
        case WM_SETFONT: {
            const int32_t r = w16_DefWindowProc(hwnd, message, wparam, lparam);
            if (message != WM_SETFONT || (lparam & 0xFFFF) != 0) with_dc(hwnd, static_paint);
            return r;
        }
        case WM_PAINT:
            wm_paint(hwnd, static_paint);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        default:
            return w16_DefWindowProc(hwnd, message, wparam, lparam);
    }
}

}  // namespace w16ctl
