// The game's own dialog controls: a radio drawn as a bevelled diamond
// (RandomRadio), a static text with an optional shadow (RandomStatic), an
// invisible placeholder (RandomUser) and an invisible clickable region
// (Region); their classes, brushes and pens, and checking one radio of a
// group. The window procedures are reached through the dispatch table.
#include "core/gen/seg/seg012_1058.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/win16_defs.h"
#include "core/xlat.h"

using namespace gv;

namespace {

// The window words of every control (the 20 extra bytes), set from the
// style bits at creation.
constexpr int16_t kCtlWordChecked = 0;  // style bit 0
constexpr int16_t kCtlWordShadow = 2;   // style bit 3
constexpr int16_t kCtlWordFill = 4;     // style bit 1
constexpr int16_t kCtlWordOpaque = 6;   // style bit 2
constexpr uint16_t kCtlWindowExtraBytes = 20;

// What a control tells its parent.
constexpr uint16_t kCtlMsgRegionHover = win16::WM_USER + 1;
constexpr uint16_t kCtlMsgBeforePaint = win16::WM_USER + 4;
constexpr uint16_t kCtlPaintRadioTag = 0x100;  // high word of the before-paint lParam
constexpr uint16_t kCtlPaintStaticTag = 0x300;
constexpr uint16_t kCtlIdOk = 101;  // the command a double click on a radio sends after its own

// Colours (COLORREF, red in the low byte).
constexpr uint32_t kCtlGray = 0xC0C0C0;
constexpr uint32_t kCtlWhite = 0xFFFFFF;
constexpr uint32_t kCtlBlack = 0x000000;
constexpr uint32_t kCtlRed = 0x0000E0;
constexpr uint32_t kCtlBlue = 0xE00000;
constexpr uint32_t kCtlShadow = 0x404040;
constexpr uint32_t kCtlEnabledText = 0x000000;
constexpr uint32_t kCtlDisabledText = 0x808080;

// Handles DeleteRandomControlObjects frees before the others; nothing
// creates them.
constexpr uint16_t kCtlSpareObjectA = 0x179C;
constexpr uint16_t kCtlSpareObjectB = 0x179A;

// The radio's layout: the mark square and the text's indent.
constexpr int16_t kRadioMarkSize = 12;
constexpr int16_t kRadioTextIndent = 16;
constexpr int16_t kRadioTextRoom = 40;
constexpr int16_t kStaticTextRoom = 256;

// Frame locals (below the saved DS at BP - 2).
constexpr int16_t kProcPaintStruct = -2 - win16::kPaintStructBytes;
constexpr int16_t kRegisterWndClass = -2 - win16::kWndClassBytes;
constexpr int16_t kRadioClient = -10;
constexpr int16_t kRadioTextRect = -18;
constexpr int16_t kRadioText = -18 - kRadioTextRoom;
constexpr int16_t kRadioPoints = kRadioText - 20;  // five POINTs
constexpr uint16_t kRadioLocalBytes = 2 * 8 + kRadioTextRoom + 20;
constexpr int16_t kStaticClient = -10;
constexpr int16_t kStaticTextRect = -18;
constexpr int16_t kStaticText = -18 - kStaticTextRoom;

static_assert(kRadioPoints == -2 - static_cast<int16_t>(kRadioLocalBytes));

// WM_CREATE of every control: window words 0, 4, 6 and 2 from style bits
// 0, 1, 2 and 3 of the CREATESTRUCT the lParam points to.
template <const FrameRecord &R>
void ctl_words_from_style(uint16_t hwnd, uint32_t create) {
    stmt(st(R, 1));
    const uint32_t style = mem_rd32(fp_add(create, win16::kCreateStructStyle));
    stmt(st(R, 2));
    call_pascal(after(st(R, 2)), API_SetWindowWord, hwnd, kCtlWordChecked, u16(style & 1));
    stmt(st(R, 3));
    call_pascal(after(st(R, 3)), API_SetWindowWord, hwnd, kCtlWordFill, u16(style >> 1 & 1));
    stmt(st(R, 4));
    call_pascal(after(st(R, 4)), API_SetWindowWord, hwnd, kCtlWordOpaque, u16(style >> 2 & 1));
    stmt(st(R, 5));
    call_pascal(after(st(R, 5)), API_SetWindowWord, hwnd, kCtlWordShadow, u16(style >> 3 & 1));
}

// The release of the left button on a radio or static: it becomes the last
// clicked control and tells its parent its id, with itself in lParam.
template <const FrameRecord &R>
void ctl_clicked(uint16_t hwnd) {
    stmt(st(R, 6));
    g_lastClickedControl = hwnd;
    stmt(st(R, 7));
    const uint16_t parent = call_pascal(after(st(R, 7)), API_GetParent, hwnd);
    const uint16_t id = call_pascal(after(st(R, 7)), API_GetWindowWord, hwnd, win16::GWW_ID);
    call_pascal(after(st(R, 7)), API_SendMessage, parent, win16::WM_COMMAND, id, int32_t{hwnd});
}

// WM_PAINT of every control: the paint routine between BeginPaint and
// EndPaint; paint(hdc) makes the call in the statement given.
template <const FrameRecord &R, typename Paint>
void ctl_paint(const FrameGuard &f, uint16_t hwnd, Paint paint) {
    const uint32_t ps = f.local_block(kProcPaintStruct, win16::kPaintStructBytes).addr;
    stmt(st(R, 8));
    const uint16_t hdc = call_pascal(after(st(R, 8)), API_BeginPaint, hwnd, ps);
    paint(hdc);
    stmt(st(R, 10));
    call_pascal(after(st(R, 10)), API_EndPaint, hwnd, ps);
}

template <const FrameRecord &R>
uint32_t ctl_default(uint16_t hwnd, uint16_t message, uint16_t wparam, uint32_t lparam) {
    stmt(st(R, 11));
    return dxax(static_cast<uint32_t>(call_pascal(after(st(R, 11)), API_DefWindowProc, hwnd,
                                                  message, wparam, static_cast<int32_t>(lparam))));
}

uint32_t ctl_handled() {
    return dxax(uint32_t{0});
}

// The procedure of every control: WM_CREATE sets the words, WM_PAINT paints
// with paint(hdc); the class's own messages go to own(message), which says
// whether it handled them (answer 0); the rest to DefWindowProc.
template <const FrameRecord &R, typename Paint, typename Own>
uint32_t ctl_proc(const FrameGuard &f, uint16_t hwnd, uint16_t message, uint16_t wparam,
                  uint32_t lparam, Paint paint, Own own) {
    if (message == win16::WM_CREATE) {
        ctl_words_from_style<R>(hwnd, lparam);
        return ctl_handled();
    }
    if (message == win16::WM_PAINT) {
        ctl_paint<R>(f, hwnd, paint);
        return ctl_handled();
    }
    if (own(message)) return ctl_handled();
    return ctl_default<R>(hwnd, message, wparam, lparam);
}

// The colours and mode a paint routine restores.
struct SavedDcLook {
    int16_t mode;
    uint32_t bk;
    uint32_t text;
};

template <const FrameRecord &R>
SavedDcLook ctl_save_look(uint16_t hdc) {
    stmt(st(R, 1));
    SavedDcLook s{};
    s.mode = call_pascal(after(st(R, 1)), API_GetBkMode, hdc);
    s.bk = call_pascal(after(st(R, 1)), API_GetBkColor, hdc);
    s.text = call_pascal(after(st(R, 1)), API_GetTextColor, hdc);
    return s;
}

template <const FrameRecord &R, int N>
void ctl_restore_look(uint16_t hdc, const SavedDcLook &s) {
    stmt(st(R, N));
    call_pascal(after(st(R, N)), API_SetTextColor, hdc, s.text);
    call_pascal(after(st(R, N)), API_SetBkColor, hdc, s.bk);
    call_pascal(after(st(R, N)), API_SetBkMode, hdc, s.mode);
}

// Selects the control's font: its own when set, else the current game font
// when one is chosen, else the device context keeps its font.
template <const FrameRecord &R, int N>
void ctl_select_font(uint16_t hdc, uint16_t own) {
    stmt(st(R, N));
    if (own != 0) {
        call_pascal(after(st(R, N)), API_SelectObject, hdc, own);
        return;
    }
    stmt(st(R, N + 1));
    const int16_t index = g_currentFontIndex;
    if (index != 0)
        call_pascal(after(st(R, N + 1)), API_SelectObject, hdc, g_zanFonts[index].get());
}

// The text drawn once, one pixel right and down, in the shadow colour when
// word 2 is set, then at its place in the text colour.
template <const FrameRecord &R, int N>
void ctl_draw_text(uint16_t hwnd, uint16_t hdc, uint32_t text, uint32_t rect, uint32_t shadow,
                   uint32_t colour) {
    const RectRecord r{rect};
    stmt(st(R, N));
    if (call_pascal(after(st(R, N)), API_GetWindowWord, hwnd, kCtlWordShadow) != 0) {
        stmt(st(R, N + 1));
        r.left() += 1;
        r.top() += 1;
        r.right() += 1;
        r.bottom() += 1;
        stmt(st(R, N + 2));
        call_pascal(after(st(R, N + 2)), API_SetTextColor, hdc, shadow);
        call_pascal(after(st(R, N + 2)), API_DrawText, hdc, text, -1, rect, win16::DT_SINGLELINE);
        stmt(st(R, N + 3));
        r.left() -= 1;
        r.top() -= 1;
        r.right() -= 1;
        r.bottom() -= 1;
    }
    stmt(st(R, N + 4));
    call_pascal(after(st(R, N + 4)), API_SetTextColor, hdc, colour);
    call_pascal(after(st(R, N + 4)), API_DrawText, hdc, text, -1, rect, win16::DT_SINGLELINE);
}

// Background mode and colour from word 6; the client area filled with the
// brush when word 4 is set.
template <const FrameRecord &R, int N>
void ctl_background(uint16_t hwnd, uint16_t hdc, uint32_t client, uint32_t colour, uint16_t brush) {
    stmt(st(R, N));
    const bool opaque = call_pascal(after(st(R, N)), API_GetWindowWord, hwnd, kCtlWordOpaque) != 0;
    call_pascal(after(st(R, N)), API_SetBkMode, hdc, opaque ? win16::OPAQUE : win16::TRANSPARENT);
    stmt(st(R, N + 1));
    call_pascal(after(st(R, N + 1)), API_SetBkColor, hdc, colour);
    stmt(st(R, N + 2));
    if (call_pascal(after(st(R, N + 2)), API_GetWindowWord, hwnd, kCtlWordFill) != 0)
        call_pascal(after(st(R, N + 2)), API_FillRect, hdc, client, brush);
}

// The notification before a paint: the parent may change the current look.
template <const FrameRecord &R, int N>
void ctl_before_paint(uint16_t hwnd, uint16_t hdc, uint16_t tag) {
    stmt(st(R, N));
    const uint16_t parent = call_pascal(after(st(R, N)), API_GetParent, hwnd);
    const uint16_t id = u16(call_pascal(after(st(R, N)), API_GetDlgCtrlID, hwnd));
    call_pascal(after(st(R, N)), API_SendMessage, parent, kCtlMsgBeforePaint, hdc,
                static_cast<int32_t>(mk32(tag, id)));
}

}  // namespace

// 1058:F100 RegisterRandomControlClasses: the four classes in order (their
// results are not looked at), then the brushes, the pens and the defaults of
// the paint style; gives 1.
int16_t RegisterRandomControlClasses(uint32_t site, uint16_t /*hInstance*/) {
    FrameGuard f(FR_RegisterRandomControlClasses, site);
    const uint32_t wc = f.local_block(kRegisterWndClass, win16::kWndClassBytes).addr;
    struct ClassRow {
        uint32_t name;
        uint16_t style;
        uint32_t proc;
    };
    constexpr uint16_t kRedraw = win16::CS_VREDRAW | win16::CS_HREDRAW;
    const ClassRow classes[] = {
        {g_szRandomRadioClass.addr, kRedraw | win16::CS_DBLCLKS, FR_RandomRadioProc.address},
        {g_szRandomStaticClass.addr, kRedraw, FR_RandomStaticProc.address},
        {g_szRandomUserClass.addr, kRedraw, FR_RandomUserProc.address},
        {g_szRegionClass.addr, kRedraw, FR_RegionProc.address},
    };
    for (const ClassRow &c : classes) {
        // WNDCLASS: style, procedure, class and window extra bytes, instance,
        // icon, cursor, background brush, menu name, class name.
        stmt(st(FR_RegisterRandomControlClasses, 1));
        mem_wr16(wc, c.style);
        mem_wr32(fp_add(wc, 2), c.proc);
        mem_wr16(fp_add(wc, 6), 0);
        mem_wr16(fp_add(wc, 8), kCtlWindowExtraBytes);
        mem_wr16(fp_add(wc, 10), g_hInstance);
        mem_wr16(fp_add(wc, 12), 0);
        mem_wr16(fp_add(wc, 14), 0);
        mem_wr16(fp_add(wc, 16), 0);
        mem_wr32(fp_add(wc, 18), 0);
        mem_wr32(fp_add(wc, 22), c.name);
        stmt(st(FR_RegisterRandomControlClasses, 2));
        call_pascal(after(st(FR_RegisterRandomControlClasses, 2)), API_RegisterClass, wc);
    }
    stmt(st(FR_RegisterRandomControlClasses, 3));
    g_ctlGrayBrush =
        call_pascal(after(st(FR_RegisterRandomControlClasses, 3)), API_CreateSolidBrush, kCtlGray);
    stmt(st(FR_RegisterRandomControlClasses, 4));
    g_ctlWhiteBrush =
        call_pascal(after(st(FR_RegisterRandomControlClasses, 4)), API_CreateSolidBrush, kCtlWhite);
    stmt(st(FR_RegisterRandomControlClasses, 5));
    g_ctlBlackBrush =
        call_pascal(after(st(FR_RegisterRandomControlClasses, 5)), API_CreateSolidBrush, kCtlBlack);
    stmt(st(FR_RegisterRandomControlClasses, 6));
    g_ctlRedBrush =
        call_pascal(after(st(FR_RegisterRandomControlClasses, 6)), API_CreateSolidBrush, kCtlRed);
    stmt(st(FR_RegisterRandomControlClasses, 7));
    g_ctlBlueBrush =
        call_pascal(after(st(FR_RegisterRandomControlClasses, 7)), API_CreateSolidBrush, kCtlBlue);
    stmt(st(FR_RegisterRandomControlClasses, 8));
    g_ctlGrayPen = call_pascal(after(st(FR_RegisterRandomControlClasses, 8)), API_CreatePen,
                               win16::PS_SOLID, 1, kCtlGray);
    stmt(st(FR_RegisterRandomControlClasses, 9));
    g_ctlBlackPen = call_pascal(after(st(FR_RegisterRandomControlClasses, 9)), API_CreatePen,
                                win16::PS_SOLID, 1, kCtlBlack);
    stmt(st(FR_RegisterRandomControlClasses, 10));
    g_ctlWhitePen = call_pascal(after(st(FR_RegisterRandomControlClasses, 10)), API_CreatePen,
                                win16::PS_SOLID, 1, kCtlWhite);
    // The defaults of the paint style; the fonts keep the data segment's.
    stmt(st(FR_RegisterRandomControlClasses, 11));
    g_radioTextColorDefault = kCtlBlack;
    g_radioShadowColorDefault = kCtlShadow;
    g_radioBkColorDefault = kCtlGray;
    g_radioDotColorDefault = kCtlBlack;
    g_radioBkBrushDefault = g_ctlGrayBrush;
    g_radioFaceBrushDefault = g_ctlGrayBrush;
    g_radioDarkPenDefault = g_ctlBlackPen;
    g_radioLightPenDefault = g_ctlWhitePen;
    g_staticTextColorDefault = kCtlBlack;
    g_staticBkColorDefault = kCtlGray;
    g_staticShadowColorDefault = kCtlShadow;
    g_staticBkBrushDefault = g_ctlGrayBrush;
    stmt(st(FR_RegisterRandomControlClasses, 12));
    return ax(int16_t{1});
}

// 1058:F040 DeleteRandomControlObjects: each handle that is set is deleted
// and cleared, in this order.
void DeleteRandomControlObjects(uint32_t site) {
    FrameGuard f(FR_DeleteRandomControlObjects, site);
    const Mem<uint16_t> handles[] = {
        Mem<uint16_t>{ds(kCtlSpareObjectA)},
        Mem<uint16_t>{ds(kCtlSpareObjectB)},
        g_ctlGrayBrush,
        g_ctlBlackBrush,
        g_ctlWhiteBrush,
        g_ctlRedBrush,
        g_ctlBlueBrush,
        g_ctlGrayPen,
        g_ctlWhitePen,
        g_ctlBlackPen,
    };
    for (const Mem<uint16_t> &h : handles) {
        stmt(st(FR_DeleteRandomControlObjects, 1));
        if (h == 0) continue;
        stmt(st(FR_DeleteRandomControlObjects, 2));
        call_pascal(after(st(FR_DeleteRandomControlObjects, 2)), API_DeleteObject, h.get());
        stmt(st(FR_DeleteRandomControlObjects, 3));
        h = 0;
    }
}

// 1058:F000 CheckRandomRadioButton: every radio of the ids first..last that
// exists is unchecked, checkId's checked, and each invalidated without erase.
// Nothing is sent to the dialog.
void CheckRandomRadioButton(uint32_t site, uint16_t hDlg, int16_t firstId, int16_t lastId,
                            int16_t checkId) {
    FrameGuard f(FR_CheckRandomRadioButton, site);
    for (int16_t id = firstId;; id = i16(id + 1)) {
        stmt(st(FR_CheckRandomRadioButton, 1));
        if (id > lastId) break;
        stmt(st(FR_CheckRandomRadioButton, 2));
        const uint16_t w =
            call_pascal(after(st(FR_CheckRandomRadioButton, 2)), API_GetDlgItem, hDlg, id);
        if (w == 0) continue;
        stmt(st(FR_CheckRandomRadioButton, 3));
        call_pascal(after(st(FR_CheckRandomRadioButton, 3)), API_SetWindowWord, w, kCtlWordChecked,
                    0);
        stmt(st(FR_CheckRandomRadioButton, 4));
        if (id == checkId)
            call_pascal(after(st(FR_CheckRandomRadioButton, 4)), API_SetWindowWord, w,
                        kCtlWordChecked, 1);
        stmt(st(FR_CheckRandomRadioButton, 5));
        call_pascal(after(st(FR_CheckRandomRadioButton, 5)), API_InvalidateRect, w, 0u, 0);
    }
}

// 1058:06AB RandomRadioProc: a radio never checks itself; its dialog answers
// the WM_COMMAND it sends (a double click sends the dialog's OK after it).
uint32_t RandomRadioProc(uint32_t site, uint16_t hwnd, uint16_t message, uint16_t wparam,
                         uint32_t lparam) {
    FrameGuard f(FR_RandomRadioProc, site);
    constexpr const FrameRecord &R = FR_RandomRadioProc;
    const auto paint = [&](uint16_t hdc) {
        stmt(st(R, 9));
        const bool enabled = call_pascal(after(st(R, 9)), API_IsWindowEnabled, hwnd) != 0;
        call_c(after(st(R, 9), FR_PaintRandomRadio), PaintRandomRadio, hwnd, hdc,
               enabled ? kCtlEnabledText : kCtlDisabledText);
    };
    const auto own = [&](uint16_t m) {
        if (m == win16::WM_LBUTTONUP) {
            ctl_clicked<R>(hwnd);
            return true;
        }
        if (m != win16::WM_LBUTTONDBLCLK) return false;
        ctl_clicked<R>(hwnd);
        stmt(st(R, 12));
        const uint16_t parent = call_pascal(after(st(R, 12)), API_GetParent, hwnd);
        call_pascal(after(st(R, 12)), API_SendMessage, parent, win16::WM_COMMAND, kCtlIdOk, 0);
        return true;
    };
    return ctl_proc<R>(f, hwnd, message, wparam, lparam, paint, own);
}

// 1058:081A RandomStaticProc
uint32_t RandomStaticProc(uint32_t site, uint16_t hwnd, uint16_t message, uint16_t wparam,
                          uint32_t lparam) {
    FrameGuard f(FR_RandomStaticProc, site);
    constexpr const FrameRecord &R = FR_RandomStaticProc;
    const auto paint = [&](uint16_t hdc) {
        stmt(st(R, 9));
        call_c(after(st(R, 9), FR_PaintRandomStatic), PaintRandomStatic, hwnd, hdc);
    };
    const auto own = [&](uint16_t m) {
        if (m != win16::WM_LBUTTONUP) return false;
        ctl_clicked<R>(hwnd);
        return true;
    };
    return ctl_proc<R>(f, hwnd, message, wparam, lparam, paint, own);
}

// 1058:0921 RandomUserProc
uint32_t RandomUserProc(uint32_t site, uint16_t hwnd, uint16_t message, uint16_t wparam,
                        uint32_t lparam) {
    FrameGuard f(FR_RandomUserProc, site);
    constexpr const FrameRecord &R = FR_RandomUserProc;
    const auto paint = [&](uint16_t hdc) {
        stmt(st(R, 9));
        call_c(after(st(R, 9), FR_PaintRandomUser), PaintRandomUser, hwnd, hdc);
    };
    return ctl_proc<R>(f, hwnd, message, wparam, lparam, paint, [](uint16_t) { return false; });
}

// 1058:09F6 RegionProc: tells its parent of the mouse over it, and of a click
// whose press and release both fell on it.
uint32_t RegionProc(uint32_t site, uint16_t hwnd, uint16_t message, uint16_t wparam,
                    uint32_t lparam) {
    FrameGuard f(FR_RegionProc, site);
    constexpr const FrameRecord &R = FR_RegionProc;
    const auto paint = [&](uint16_t hdc) {
        stmt(st(R, 9));
        call_c(after(st(R, 9), FR_PaintRegion), PaintRegion, hwnd, hdc);
    };
    const auto own = [&](uint16_t m) {
        switch (m) {
            case win16::WM_MOUSEMOVE: {
                stmt(st(R, 12));
                const uint16_t parent = call_pascal(after(st(R, 12)), API_GetParent, hwnd);
                const uint16_t id = u16(call_pascal(after(st(R, 12)), API_GetDlgCtrlID, hwnd));
                call_pascal(after(st(R, 12)), API_SendMessage, parent, kCtlMsgRegionHover, id, 0);
                return true;
            }
            case win16::WM_LBUTTONDOWN:
                stmt(st(R, 13));
                g_regionPressed = 1;
                g_regionPressedHwnd = hwnd;
                return true;
            case win16::WM_LBUTTONUP:
                stmt(st(R, 14));
                if (g_regionPressed != 0 && g_regionPressedHwnd == hwnd) {
                    stmt(st(R, 15));
                    const uint16_t parent = call_pascal(after(st(R, 15)), API_GetParent, hwnd);
                    const uint16_t id = u16(call_pascal(after(st(R, 15)), API_GetDlgCtrlID, hwnd));
                    call_pascal(after(st(R, 15)), API_SendMessage, parent, win16::WM_COMMAND, id,
                                0);
                }
                stmt(st(R, 16));
                g_regionPressed = 0;
                g_regionPressedHwnd = 0;
                return true;
            default:
                return false;
        }
    };
    return ctl_proc<R>(f, hwnd, message, wparam, lparam, paint, own);
}

// 1058:0000 PaintRandomRadio: the diamond mark, bevelled as checked or not,
// the dot of a checked radio, and the text 16 pixels right of the mark in
// the colour the window procedure passes (grey for a disabled radio).
void PaintRandomRadio(uint32_t site, uint16_t hwnd, uint16_t hdc, uint32_t colour) {
    FrameGuard f(FR_PaintRandomRadio, site);
    constexpr const FrameRecord &R = FR_PaintRandomRadio;
    const RectRecord client{f.local_block(kRadioClient, RectRecord::kSize).addr};
    const RectRecord text_rect{f.local_block(kRadioTextRect, RectRecord::kSize).addr};
    const uint32_t text = f.local_block(kRadioText, kRadioTextRoom).addr;
    const uint32_t points = f.local_block(kRadioPoints, 20).addr;

    const SavedDcLook saved = ctl_save_look<R>(hdc);
    stmt(st(R, 2));
    g_radioFont = g_radioFontDefault;
    g_radioTextColor = g_radioTextColorDefault;
    g_radioShadowColor = g_radioShadowColorDefault;
    g_radioBkColor = g_radioBkColorDefault;
    g_radioDotColor = g_radioDotColorDefault;
    g_radioBkBrush = g_radioBkBrushDefault;
    g_radioFaceBrush = g_radioFaceBrushDefault;
    g_radioDarkPen = g_radioDarkPenDefault;

    stmt(st(R, 3));
    const bool enabled = call_pascal(after(st(R, 3)), API_IsWindowEnabled, hwnd) != 0;
    if (enabled) {
        stmt(st(R, 4));
        g_radioLightPen = g_radioLightPenDefault;
        g_radioDarkPen = g_radioDarkPenDefault;
    } else {
        stmt(st(R, 5));
        g_radioLightPen = call_pascal(after(st(R, 5)), API_CreatePen, win16::PS_SOLID, 1, colour);
        stmt(st(R, 6));
        g_radioDarkPen = call_pascal(after(st(R, 6)), API_CreatePen, win16::PS_SOLID, 1, colour);
    }
    ctl_before_paint<R, 7>(hwnd, hdc, kCtlPaintRadioTag);

    stmt(st(R, 8));
    call_pascal(after(st(R, 8)), API_GetClientRect, hwnd, client.addr);
    stmt(st(R, 9));
    call_pascal(after(st(R, 9)), API_GetWindowText, hwnd, text, kRadioTextRoom);
    stmt(st(R, 10));
    mem_copy(text_rect.addr, client.addr, RectRecord::kSize);
    text_rect.left() += kRadioTextIndent;
    const int16_t left = client.left();
    const int16_t top = client.top();
    const int16_t right = i16(left + kRadioMarkSize);
    const int16_t bottom = i16(top + kRadioMarkSize);

    ctl_background<R, 11>(hwnd, hdc, client.addr, g_radioBkColor, g_radioBkBrush);

    stmt(st(R, 14));
    const uint16_t old_brush =
        call_pascal(after(st(R, 14)), API_SelectObject, hdc, g_radioFaceBrush.get());
    stmt(st(R, 15));
    call_pascal(after(st(R, 15)), API_SetPolyFillMode, hdc, win16::WINDING);
    stmt(st(R, 16));
    const int16_t mid_x = i16(left + div16(i16(right - left), 2));
    const int16_t mid_y = i16(top + div16(i16(bottom - top), 2));
    const int16_t corners[5][2] = {
        {mid_x, bottom}, {left, mid_y}, {mid_x, top}, {right, mid_y}, {mid_x, bottom}};
    for (int i = 0; i < 5; ++i) {
        mem_wr16(fp_add(points, 4 * i), u16(corners[i][0]));
        mem_wr16(fp_add(points, 4 * i + 2), u16(corners[i][1]));
    }
    stmt(st(R, 17));
    call_pascal(after(st(R, 17)), API_Polygon, hdc, points, 5);

    // The bevel: dark above and light below when checked, the other way
    // round when not.
    stmt(st(R, 18));
    const bool checked =
        call_pascal(after(st(R, 18)), API_GetWindowWord, hwnd, kCtlWordChecked) != 0;
    const uint16_t first_pen = checked ? g_radioDarkPen.get() : g_radioLightPen.get();
    const uint16_t last_pen = checked ? g_radioLightPen.get() : g_radioDarkPen.get();
    stmt(st(R, 19));
    const uint16_t old_pen = call_pascal(after(st(R, 19)), API_SelectObject, hdc, first_pen);
    stmt(st(R, 20));
    call_pascal(after(st(R, 20)), API_Polyline, hdc, points, 3);
    stmt(st(R, 21));
    call_pascal(after(st(R, 21)), API_SelectObject, hdc, last_pen);
    stmt(st(R, 22));
    call_pascal(after(st(R, 22)), API_Polyline, hdc, fp_add(points, 8), 3);
    stmt(st(R, 23));
    call_pascal(after(st(R, 23)), API_SelectObject, hdc, old_pen);

    // The dot: 3, 5, 5, 5 and 3 pixels on the rows midY - 2 .. midY + 2.
    if (checked) {
        for (int16_t dy = -2; dy <= 2; ++dy) {
            const int16_t half = dy == -2 || dy == 2 ? 1 : 2;
            for (int16_t dx = i16(-half); dx <= half; ++dx) {
                stmt(st(R, 24));
                call_pascal(after(st(R, 24)), API_SetPixel, hdc, i16(mid_x + dx), i16(mid_y + dy),
                            g_radioDotColor.get());
            }
        }
    }

    ctl_select_font<R, 25>(hdc, g_radioFont);
    ctl_draw_text<R, 27>(hwnd, hdc, text, text_rect.addr, colour, colour);

    if (!enabled) {
        stmt(st(R, 32));
        call_pascal(after(st(R, 32)), API_DeleteObject, g_radioLightPen.get());
        stmt(st(R, 33));
        call_pascal(after(st(R, 33)), API_DeleteObject, g_radioDarkPen.get());
        stmt(st(R, 34));
        g_radioLightPen = g_radioLightPenDefault;
        g_radioDarkPen = g_radioDarkPenDefault;
    }
    stmt(st(R, 35));
    call_pascal(after(st(R, 35)), API_SelectObject, hdc, old_brush);
    ctl_restore_look<R, 36>(hdc, saved);
}

// 1058:04F6 PaintRandomStatic: the text over the whole client area, with its
// shadow when word 2 is set; nothing depends on the enabled state.
void PaintRandomStatic(uint32_t site, uint16_t hwnd, uint16_t hdc) {
    FrameGuard f(FR_PaintRandomStatic, site);
    constexpr const FrameRecord &R = FR_PaintRandomStatic;
    const RectRecord client{f.local_block(kStaticClient, RectRecord::kSize).addr};
    const RectRecord text_rect{f.local_block(kStaticTextRect, RectRecord::kSize).addr};
    const uint32_t text = f.local_block(kStaticText, kStaticTextRoom).addr;

    const SavedDcLook saved = ctl_save_look<R>(hdc);
    stmt(st(R, 2));
    g_staticFont = g_staticFontDefault;
    g_staticTextColor = g_staticTextColorDefault;
    g_staticBkColor = g_staticBkColorDefault;
    g_staticShadowColor = g_staticShadowColorDefault;
    g_staticBkBrush = g_staticBkBrushDefault;
    ctl_before_paint<R, 3>(hwnd, hdc, kCtlPaintStaticTag);
    stmt(st(R, 4));
    call_pascal(after(st(R, 4)), API_GetClientRect, hwnd, client.addr);
    stmt(st(R, 5));
    call_pascal(after(st(R, 5)), API_GetWindowText, hwnd, text, kStaticTextRoom);
    stmt(st(R, 6));
    mem_copy(text_rect.addr, client.addr, RectRecord::kSize);
    ctl_background<R, 7>(hwnd, hdc, client.addr, g_staticBkColor, g_staticBkBrush);
    ctl_select_font<R, 10>(hdc, g_staticFont);
    ctl_draw_text<R, 12>(hwnd, hdc, text, text_rect.addr, g_staticShadowColor, g_staticTextColor);
    ctl_restore_look<R, 17>(hdc, saved);
}

// 1058:F080 PaintRandomUser: draws nothing; the device context's look is
// saved and put back.
void PaintRandomUser(uint32_t site, uint16_t /*hwnd*/, uint16_t hdc) {
    FrameGuard f(FR_PaintRandomUser, site);
    const SavedDcLook saved = ctl_save_look<FR_PaintRandomUser>(hdc);
    ctl_restore_look<FR_PaintRandomUser, 2>(hdc, saved);
}

// 1058:F0C0 PaintRegion: the same.
void PaintRegion(uint32_t site, uint16_t /*hwnd*/, uint16_t hdc) {
    FrameGuard f(FR_PaintRegion, site);
    const SavedDcLook saved = ctl_save_look<FR_PaintRegion>(hdc);
    ctl_restore_look<FR_PaintRegion, 2>(hdc, saved);
}
