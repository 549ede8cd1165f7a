// The game's own dialog controls: a radio drawn as a bevelled diamond
// (RandomRadio), a static text with an optional shadow (RandomStatic), an
// invisible placeholder (RandomUser) and an invisible clickable region
// (Region); their classes, brushes and pens, and checking one radio of a
// group. The window procedures are reached through the dispatch table.
#include "core/gen/seg/shell/seg012_1058.h"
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
constexpr int16_t kProcPaintStruct = -2 - int16_t{PaintStructRecord::kSize};
constexpr int16_t kRegisterWndClass = -2 - int16_t{WndClassRecord::kSize};
constexpr int16_t kRadioClient = -10;
constexpr int16_t kRadioTextRect = -18;
constexpr int16_t kRadioText = -18 - kRadioTextRoom;
constexpr int16_t kRadioCorners = 5;  // the diamond, closed
constexpr uint16_t kRadioPointBytes = kRadioCorners * PointRecord::kSize;
constexpr int16_t kRadioPoints = kRadioText - kRadioPointBytes;
constexpr uint16_t kRadioLocalBytes = 2 * RectRecord::kSize + kRadioTextRoom + kRadioPointBytes;
constexpr int16_t kStaticClient = -10;
constexpr int16_t kStaticTextRect = -18;
constexpr int16_t kStaticText = -18 - kStaticTextRoom;

static_assert(kRadioPoints == -2 - static_cast<int16_t>(kRadioLocalBytes));

// WM_CREATE of every control: window words 0, 4, 6 and 2 from style bits
// 0, 1, 2 and 3 of the CREATESTRUCT the lParam points to.
template <const FrameRecord &R>
void ctl_words_from_style(uint16_t hwnd, uint32_t create) {
    constexpr Marks<R> S{};
    S(1);
    const uint32_t style = CreateStructRecord{create}.style();
    S(2);
    pascal<API_SetWindowWord>(hwnd, kCtlWordChecked, u16(style & 1));
    S(3);
    pascal<API_SetWindowWord>(hwnd, kCtlWordFill, u16(style >> 1 & 1));
    S(4);
    pascal<API_SetWindowWord>(hwnd, kCtlWordOpaque, u16(style >> 2 & 1));
    S(5);
    pascal<API_SetWindowWord>(hwnd, kCtlWordShadow, u16(style >> 3 & 1));
}

// The release of the left button on a radio or static: it becomes the last
// clicked control and tells its parent its id, with itself in lParam.
template <const FrameRecord &R>
void ctl_clicked(uint16_t hwnd) {
    constexpr Marks<R> S{};
    S(6);
    g_lastClickedControl = hwnd;
    S(7);
    const uint16_t parent = pascal<API_GetParent>(hwnd);
    const uint16_t id = pascal<API_GetWindowWord>(hwnd, win16::GWW_ID);
    pascal<API_SendMessage>(parent, win16::WM_COMMAND, id, int32_t{hwnd});
}

// WM_PAINT of every control: the paint routine between BeginPaint and
// EndPaint; paint(hdc) makes the call in the statement given.
template <const FrameRecord &R, typename Paint>
void ctl_paint(const FrameGuard &f, uint16_t hwnd, Paint paint) {
    constexpr Marks<R> S{};
    const uint32_t ps = f.local_record<PaintStructRecord>(kProcPaintStruct).addr;
    S(8);
    const uint16_t hdc = pascal<API_BeginPaint>(hwnd, ps);
    paint(hdc);
    S(10);
    pascal<API_EndPaint>(hwnd, ps);
}

template <const FrameRecord &R>
uint32_t ctl_default(uint16_t hwnd, uint16_t message, uint16_t wparam, uint32_t lparam) {
    constexpr Marks<R> S{};
    S(11);
    return dxax(static_cast<uint32_t>(pascal<API_DefWindowProc>(hwnd, message, wparam, static_cast<int32_t>(lparam))));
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
    constexpr Marks<R> S{};
    S(1);
    SavedDcLook s{};
    s.mode = pascal<API_GetBkMode>(hdc);
    s.bk = pascal<API_GetBkColor>(hdc);
    s.text = pascal<API_GetTextColor>(hdc);
    return s;
}

template <const FrameRecord &R, int N>
void ctl_restore_look(uint16_t hdc, const SavedDcLook &s) {
    constexpr Marks<R> S{};
    S(N);
    pascal<API_SetTextColor>(hdc, s.text);
    pascal<API_SetBkColor>(hdc, s.bk);
    pascal<API_SetBkMode>(hdc, s.mode);
}

// Selects the control's font: its own when set, else the current game font
// when one is chosen, else the device context keeps its font.
template <const FrameRecord &R, int N>
void ctl_select_font(uint16_t hdc, uint16_t own) {
    constexpr Marks<R> S{};
    S(N);
    if (own != 0) {
        pascal<API_SelectObject>(hdc, own);
        return;
    }
    S(N + 1);
    const int16_t index = g_currentFontIndex;
    if (index != 0)
        pascal<API_SelectObject>(hdc, g_zanFonts[index].get());
}

// The text drawn once, one pixel right and down, in the shadow colour when
// word 2 is set, then at its place in the text colour.
template <const FrameRecord &R, int N>
void ctl_draw_text(uint16_t hwnd, uint16_t hdc, uint32_t text, uint32_t rect, uint32_t shadow,
                   uint32_t colour) {
    constexpr Marks<R> S{};
    const RectRecord r{rect};
    S(N);
    if (pascal<API_GetWindowWord>(hwnd, kCtlWordShadow) != 0) {
        S(N + 1);
        r.left() += 1;
        r.top() += 1;
        r.right() += 1;
        r.bottom() += 1;
        S(N + 2);
        pascal<API_SetTextColor>(hdc, shadow);
        pascal<API_DrawText>(hdc, text, -1, rect, win16::DT_SINGLELINE);
        S(N + 3);
        r.left() -= 1;
        r.top() -= 1;
        r.right() -= 1;
        r.bottom() -= 1;
    }
    S(N + 4);
    pascal<API_SetTextColor>(hdc, colour);
    pascal<API_DrawText>(hdc, text, -1, rect, win16::DT_SINGLELINE);
}

// Background mode and colour from word 6; the client area filled with the
// brush when word 4 is set.
template <const FrameRecord &R, int N>
void ctl_background(uint16_t hwnd, uint16_t hdc, uint32_t client, uint32_t colour, uint16_t brush) {
    constexpr Marks<R> S{};
    S(N);
    const bool opaque = pascal<API_GetWindowWord>(hwnd, kCtlWordOpaque) != 0;
    pascal<API_SetBkMode>(hdc, opaque ? win16::OPAQUE : win16::TRANSPARENT);
    S(N + 1);
    pascal<API_SetBkColor>(hdc, colour);
    S(N + 2);
    if (pascal<API_GetWindowWord>(hwnd, kCtlWordFill) != 0)
        pascal<API_FillRect>(hdc, client, brush);
}

// The notification before a paint: the parent may change the current look.
template <const FrameRecord &R, int N>
void ctl_before_paint(uint16_t hwnd, uint16_t hdc, uint16_t tag) {
    constexpr Marks<R> S{};
    S(N);
    const uint16_t parent = pascal<API_GetParent>(hwnd);
    const uint16_t id = u16(pascal<API_GetDlgCtrlID>(hwnd));
    pascal<API_SendMessage>(parent, kCtlMsgBeforePaint, hdc, static_cast<int32_t>(mk32(tag, id)));
}

}  // namespace

// 1058:F100 RegisterRandomControlClasses: the four classes in order (their
// results are not looked at), then the brushes, the pens and the defaults of
// the paint style; gives 1.
int16_t RegisterRandomControlClasses(uint32_t site, uint16_t /*hInstance*/) {
    auto [f, S] = open_frame<FR_RegisterRandomControlClasses>(site);
    const WndClassRecord wc = f.local_record<WndClassRecord>(kRegisterWndClass);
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
        S(1);
        wc.style() = c.style;
        wc.lpfnWndProc() = c.proc;
        wc.cbClsExtra() = 0;
        wc.cbWndExtra() = kCtlWindowExtraBytes;
        wc.hInstance() = g_hInstance;
        wc.hIcon() = 0;
        wc.hCursor() = 0;
        wc.hbrBackground() = 0;
        wc.lpszMenuName() = 0;
        wc.lpszClassName() = c.name;
        S(2);
        pascal<API_RegisterClass>(wc.addr);
    }
    S(3);
    g_ctlGrayBrush =
        pascal<API_CreateSolidBrush>(kCtlGray);
    S(4);
    g_ctlWhiteBrush =
        pascal<API_CreateSolidBrush>(kCtlWhite);
    S(5);
    g_ctlBlackBrush =
        pascal<API_CreateSolidBrush>(kCtlBlack);
    S(6);
    g_ctlRedBrush =
        pascal<API_CreateSolidBrush>(kCtlRed);
    S(7);
    g_ctlBlueBrush =
        pascal<API_CreateSolidBrush>(kCtlBlue);
    S(8);
    g_ctlGrayPen = pascal<API_CreatePen>(win16::PS_SOLID, 1, kCtlGray);
    S(9);
    g_ctlBlackPen = pascal<API_CreatePen>(win16::PS_SOLID, 1, kCtlBlack);
    S(10);
    g_ctlWhitePen = pascal<API_CreatePen>(win16::PS_SOLID, 1, kCtlWhite);
    // The defaults of the paint style; the fonts keep the data segment's.
    S(11);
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
    S(12);
    return ax(int16_t{1});
}

// 1058:F040 DeleteRandomControlObjects: each handle that is set is deleted
// and cleared, in this order.
void DeleteRandomControlObjects(uint32_t site) {
    auto [f, S] = open_frame<FR_DeleteRandomControlObjects>(site);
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
        S(1);
        if (h == 0) continue;
        S(2);
        pascal<API_DeleteObject>(h.get());
        S(3);
        h = 0;
    }
}

// 1058:F000 CheckRandomRadioButton: every radio of the ids first..last that
// exists is unchecked, checkId's checked, and each invalidated without erase.
// Nothing is sent to the dialog.
void CheckRandomRadioButton(uint32_t site, uint16_t hDlg, int16_t firstId, int16_t lastId,
                            int16_t checkId) {
    auto [f, S] = open_frame<FR_CheckRandomRadioButton>(site);
    for (int16_t id = firstId;; id = i16(id + 1)) {
        S(1);
        if (id > lastId) break;
        S(2);
        const uint16_t w =
            pascal<API_GetDlgItem>(hDlg, id);
        if (w == 0) continue;
        S(3);
        pascal<API_SetWindowWord>(w, kCtlWordChecked, 0);
        S(4);
        if (id == checkId)
            pascal<API_SetWindowWord>(w, kCtlWordChecked, 1);
        S(5);
        pascal<API_InvalidateRect>(w, 0u, 0);
    }
}

// 1058:06AB RandomRadioProc: a radio never checks itself; its dialog answers
// the WM_COMMAND it sends (a double click sends the dialog's OK after it).
uint32_t RandomRadioProc(uint32_t site, uint16_t hwnd, uint16_t message, uint16_t wparam,
                         uint32_t lparam) {
    auto [f, S] = open_frame<FR_RandomRadioProc>(site);
    constexpr const FrameRecord &R = FR_RandomRadioProc;
    const auto paint = [&](uint16_t hdc) {
        S(9);
        const bool enabled = pascal<API_IsWindowEnabled>(hwnd) != 0;
        call<PaintRandomRadio>(hwnd, hdc, enabled ? kCtlEnabledText : kCtlDisabledText);
    };
    const auto own = [&](uint16_t m) {
        if (m == win16::WM_LBUTTONUP) {
            ctl_clicked<R>(hwnd);
            return true;
        }
        if (m != win16::WM_LBUTTONDBLCLK) return false;
        ctl_clicked<R>(hwnd);
        S(12);
        const uint16_t parent = pascal<API_GetParent>(hwnd);
        pascal<API_SendMessage>(parent, win16::WM_COMMAND, kCtlIdOk, 0);
        return true;
    };
    return ctl_proc<R>(f, hwnd, message, wparam, lparam, paint, own);
}

// 1058:081A RandomStaticProc
uint32_t RandomStaticProc(uint32_t site, uint16_t hwnd, uint16_t message, uint16_t wparam,
                          uint32_t lparam) {
    auto [f, S] = open_frame<FR_RandomStaticProc>(site);
    constexpr const FrameRecord &R = FR_RandomStaticProc;
    const auto paint = [&](uint16_t hdc) {
        S(9);
        call<PaintRandomStatic>(hwnd, hdc);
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
    auto [f, S] = open_frame<FR_RandomUserProc>(site);
    constexpr const FrameRecord &R = FR_RandomUserProc;
    const auto paint = [&](uint16_t hdc) {
        S(9);
        call<PaintRandomUser>(hwnd, hdc);
    };
    return ctl_proc<R>(f, hwnd, message, wparam, lparam, paint, [](uint16_t) { return false; });
}

// 1058:09F6 RegionProc: tells its parent of the mouse over it, and of a click
// whose press and release both fell on it.
uint32_t RegionProc(uint32_t site, uint16_t hwnd, uint16_t message, uint16_t wparam,
                    uint32_t lparam) {
    auto [f, S] = open_frame<FR_RegionProc>(site);
    constexpr const FrameRecord &R = FR_RegionProc;
    const auto paint = [&](uint16_t hdc) {
        S(9);
        call<PaintRegion>(hwnd, hdc);
    };
    const auto own = [&](uint16_t m) {
        switch (m) {
            case win16::WM_MOUSEMOVE: {
                S(12);
                const uint16_t parent = pascal<API_GetParent>(hwnd);
                const uint16_t id = u16(pascal<API_GetDlgCtrlID>(hwnd));
                pascal<API_SendMessage>(parent, kCtlMsgRegionHover, id, 0);
                return true;
            }
            case win16::WM_LBUTTONDOWN:
                S(13);
                g_regionPressed = 1;
                g_regionPressedHwnd = hwnd;
                return true;
            case win16::WM_LBUTTONUP:
                S(14);
                if (g_regionPressed != 0 && g_regionPressedHwnd == hwnd) {
                    S(15);
                    const uint16_t parent = pascal<API_GetParent>(hwnd);
                    const uint16_t id = u16(pascal<API_GetDlgCtrlID>(hwnd));
                    pascal<API_SendMessage>(parent, win16::WM_COMMAND, id, 0);
                }
                S(16);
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
    auto [f, S] = open_frame<FR_PaintRandomRadio>(site);
    constexpr const FrameRecord &R = FR_PaintRandomRadio;
    const RectRecord client = f.local_record<RectRecord>(kRadioClient);
    const RectRecord text_rect = f.local_record<RectRecord>(kRadioTextRect);
    const uint32_t text = f.local_block(kRadioText, kRadioTextRoom).addr;
    const uint32_t points = f.local_block(kRadioPoints, kRadioPointBytes).addr;

    const SavedDcLook saved = ctl_save_look<R>(hdc);
    S(2);
    g_radioFont = g_radioFontDefault;
    g_radioTextColor = g_radioTextColorDefault;
    g_radioShadowColor = g_radioShadowColorDefault;
    g_radioBkColor = g_radioBkColorDefault;
    g_radioDotColor = g_radioDotColorDefault;
    g_radioBkBrush = g_radioBkBrushDefault;
    g_radioFaceBrush = g_radioFaceBrushDefault;
    g_radioDarkPen = g_radioDarkPenDefault;

    S(3);
    const bool enabled = pascal<API_IsWindowEnabled>(hwnd) != 0;
    if (enabled) {
        S(4);
        g_radioLightPen = g_radioLightPenDefault;
        g_radioDarkPen = g_radioDarkPenDefault;
    } else {
        S(5);
        g_radioLightPen = pascal<API_CreatePen>(win16::PS_SOLID, 1, colour);
        S(6);
        g_radioDarkPen = pascal<API_CreatePen>(win16::PS_SOLID, 1, colour);
    }
    ctl_before_paint<R, 7>(hwnd, hdc, kCtlPaintRadioTag);

    S(8);
    pascal<API_GetClientRect>(hwnd, client.addr);
    S(9);
    pascal<API_GetWindowText>(hwnd, text, kRadioTextRoom);
    S(10);
    mem_copy(text_rect.addr, client.addr, RectRecord::kSize);
    text_rect.left() += kRadioTextIndent;
    const int16_t left = client.left();
    const int16_t top = client.top();
    const int16_t right = i16(left + kRadioMarkSize);
    const int16_t bottom = i16(top + kRadioMarkSize);

    ctl_background<R, 11>(hwnd, hdc, client.addr, g_radioBkColor, g_radioBkBrush);

    S(14);
    const uint16_t old_brush =
        pascal<API_SelectObject>(hdc, g_radioFaceBrush.get());
    S(15);
    pascal<API_SetPolyFillMode>(hdc, win16::WINDING);
    S(16);
    const int16_t mid_x = i16(left + div16(i16(right - left), 2));
    const int16_t mid_y = i16(top + div16(i16(bottom - top), 2));
    const int16_t corners[kRadioCorners][2] = {
        {mid_x, bottom}, {left, mid_y}, {mid_x, top}, {right, mid_y}, {mid_x, bottom}};
    for (int i = 0; i < kRadioCorners; ++i) {
        const PointRecord point{fp_add(points, PointRecord::kSize * i)};
        point.x() = corners[i][0];
        point.y() = corners[i][1];
    }
    S(17);
    pascal<API_Polygon>(hdc, points, kRadioCorners);

    // The bevel: dark above and light below when checked, the other way
    // round when not.
    S(18);
    const bool checked =
        pascal<API_GetWindowWord>(hwnd, kCtlWordChecked) != 0;
    const uint16_t first_pen = checked ? g_radioDarkPen.get() : g_radioLightPen.get();
    const uint16_t last_pen = checked ? g_radioLightPen.get() : g_radioDarkPen.get();
    S(19);
    const uint16_t old_pen = pascal<API_SelectObject>(hdc, first_pen);
    S(20);
    pascal<API_Polyline>(hdc, points, 3);
    S(21);
    pascal<API_SelectObject>(hdc, last_pen);
    S(22);
    pascal<API_Polyline>(hdc, fp_add(points, 8), 3);
    S(23);
    pascal<API_SelectObject>(hdc, old_pen);

    // The dot: 3, 5, 5, 5 and 3 pixels on the rows midY - 2 .. midY + 2.
    if (checked) {
        for (int16_t dy = -2; dy <= 2; ++dy) {
            const int16_t half = dy == -2 || dy == 2 ? 1 : 2;
            for (int16_t dx = i16(-half); dx <= half; ++dx) {
                S(24);
                pascal<API_SetPixel>(hdc, i16(mid_x + dx), i16(mid_y + dy), g_radioDotColor.get());
            }
        }
    }

    ctl_select_font<R, 25>(hdc, g_radioFont);
    ctl_draw_text<R, 27>(hwnd, hdc, text, text_rect.addr, colour, colour);

    if (!enabled) {
        S(32);
        pascal<API_DeleteObject>(g_radioLightPen.get());
        S(33);
        pascal<API_DeleteObject>(g_radioDarkPen.get());
        S(34);
        g_radioLightPen = g_radioLightPenDefault;
        g_radioDarkPen = g_radioDarkPenDefault;
    }
    S(35);
    pascal<API_SelectObject>(hdc, old_brush);
    ctl_restore_look<R, 36>(hdc, saved);
}

// 1058:04F6 PaintRandomStatic: the text over the whole client area, with its
// shadow when word 2 is set; nothing depends on the enabled state.
void PaintRandomStatic(uint32_t site, uint16_t hwnd, uint16_t hdc) {
    auto [f, S] = open_frame<FR_PaintRandomStatic>(site);
    constexpr const FrameRecord &R = FR_PaintRandomStatic;
    const RectRecord client = f.local_record<RectRecord>(kStaticClient);
    const RectRecord text_rect = f.local_record<RectRecord>(kStaticTextRect);
    const uint32_t text = f.local_block(kStaticText, kStaticTextRoom).addr;

    const SavedDcLook saved = ctl_save_look<R>(hdc);
    S(2);
    g_staticFont = g_staticFontDefault;
    g_staticTextColor = g_staticTextColorDefault;
    g_staticBkColor = g_staticBkColorDefault;
    g_staticShadowColor = g_staticShadowColorDefault;
    g_staticBkBrush = g_staticBkBrushDefault;
    ctl_before_paint<R, 3>(hwnd, hdc, kCtlPaintStaticTag);
    S(4);
    pascal<API_GetClientRect>(hwnd, client.addr);
    S(5);
    pascal<API_GetWindowText>(hwnd, text, kStaticTextRoom);
    S(6);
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
