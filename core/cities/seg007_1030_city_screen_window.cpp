// The city screen's window: its procedure, which only records keys, mouse
// buttons and the clicks of its three buttons for the polling code; the pump
// that fetches one message at a time and turns a click into a button id; the
// three owner-drawn buttons (two arrows that scroll the improvement list and
// the exit button), their creation, destruction and drawing; and the copy of
// the finished picture to the window.
#include "core/draw_port.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"

using namespace gv;

namespace seg007_1030_city_screen_window_cpp {

// Messages and flags the screen's window meets beyond the shared ones.
constexpr uint16_t kWmDrawItem = 0x002B;
constexpr uint32_t kBsOwnerDraw = 0x0000000B;
constexpr int16_t kBlackPen = 7;
constexpr uint16_t kDtCentre = 0x0001;
constexpr uint16_t kDtVCentre = 0x0004;
constexpr uint16_t kOdaDrawEntire = 0x0001;
constexpr uint16_t kOdaSelect = 0x0002;
constexpr uint16_t kOdsSelected = 0x0001;

// The DRAWITEMSTRUCT the button's parent receives: the fields read.
constexpr uint16_t kItemCtlId = 2;
constexpr uint16_t kItemAction = 6;
constexpr uint16_t kItemState = 8;
constexpr uint16_t kItemDc = 12;
constexpr uint16_t kItemRect = 14;

// The three buttons and what a click on each leaves in g_dialogResult.
constexpr int16_t kExitButton = 150;
constexpr int16_t kUpButton = 151;
constexpr int16_t kDownButton = 152;
constexpr int16_t kResultNone = 0;
constexpr int16_t kResultExit = 1;
constexpr int16_t kResultUp = 2;
constexpr int16_t kResultDown = 3;
constexpr int16_t kButtonOfResult[] = {0, kExitButton, kUpButton, kDownButton};

// The arrows: 1 points up, 2 down.
constexpr int16_t kArrowUp = 1;
constexpr int16_t kArrowDown = 2;
constexpr int16_t kArrowMargin = 7;

// The buttons' places in the window.
struct ButtonPlace {
    int16_t left, top, right, bottom;
};
constexpr ButtonPlace kDownPlace{340, 149, 425, 164};
constexpr ButtonPlace kUpPlace{426, 149, 510, 164};
constexpr ButtonPlace kExitPlace{211, 166, 246, 185};

// Keys that work as the exit button; the cursor over the window.
constexpr uint16_t kKeyReturn = 13;
constexpr uint16_t kKeySpace = 32;
constexpr int16_t kCursorArrow = 129;

// Colours (COLORREF).
constexpr uint32_t kRgbGrey = 0x808080;

// The exit button's font and text, the buttons' class.
constexpr int16_t kExitFont = 15;
constexpr uint16_t kExitText = 0x06E4;
constexpr int16_t kExitTextChars = 4;
constexpr uint16_t kButtonClass = 0x06DD;

// The whole screen.
constexpr int16_t kScreenWidth = 512;
constexpr int16_t kScreenHeight = 320;

// Frame locals: one rectangle in the first words below the saved DS.
constexpr int16_t kLocalRect = -4 - int16_t{RectRecord::kSize - 2};

// Client pixels to logical units: x 10 in 16 bits, shifted right without
// sign by 4.
int16_t to_logical(uint16_t v) {
    return i16(u16(v * 10) >> 4);
}

// A pen made, selected, used by lines(), and put back and deleted.
template <const FrameRecord &R, int N, typename Lines>
void with_pen(uint16_t dc, uint32_t colour, Lines lines) {
    constexpr Marks<R> S{};
    S(N);
    const uint16_t pen = pascal<API_CreatePen>(kPenSolid, 1, colour);
    S(N + 1);
    const uint16_t old = pascal<API_SelectObject>(dc, pen);
    lines();
    S(N + 2);
    pascal<API_SelectObject>(dc, old);
    S(N + 3);
    pascal<API_DeleteObject>(pen);
}

// The button's face: light grey inside a black frame, with its bevel.
template <const FrameRecord &R>
void button_face(uint16_t dc, uint32_t rect, int16_t pressed) {
    constexpr Marks<R> S{};
    S(1);
    pascal<API_FillRect>(dc, rect, pascal<API_GetStockObject>(win16::LTGRAY_BRUSH));
    S(2);
    pascal<API_FrameRect>(dc, rect, pascal<API_GetStockObject>(win16::BLACK_BRUSH));
    S(3);
    call<DrawButtonBevel>(dc, ByVal<8>{rect}, pressed);
}

}  // namespace seg007_1030_city_screen_window_cpp

// 1030:900D PaintCityScreenWindow: the city screen's picture copied to the
// port's window, then its buttons.
void PaintCityScreenWindow(uint32_t site, uint32_t port) {
    auto [f, S] = open_frame<FR_PaintCityScreenWindow>(site);
    using namespace seg007_1030_city_screen_window_cpp;
    const RectRecord r = f.local_record<RectRecord>(kLocalRect);
    S(1);
    rect_set(r, 0, 0, kScreenWidth, kScreenHeight);
    S(2);
    call<CopyPortToWindow>(g_cityScreenPort.addr, port, r.addr, r.addr);
    S(3);
    call<DrawCityScreenButtons>(port);
}

// 1030:9203 RefreshCityScreenWindow: the same for the open city screen.
void RefreshCityScreenWindow(uint32_t site) {
    auto [f, S] = open_frame<FR_RefreshCityScreenWindow>(site);
    using namespace seg007_1030_city_screen_window_cpp;
    const RectRecord r = f.local_record<RectRecord>(kLocalRect);
    S(1);
    rect_set(r, 0, 0, kScreenWidth, kScreenHeight);
    S(2);
    call<CopyPortToWindow>(g_cityScreenPort.addr, g_cityScreenWindow.get(), r.addr, r.addr);
    S(3);
    call<DrawCityScreenButtons>(g_cityScreenWindow.get());
}

// 1030:944C CreateOwnerDrawButton: a visible owner-drawn child button of the
// parent's window at the rectangle, with the id; its window. The five words
// after the id are not read.
uint16_t CreateOwnerDrawButton(uint32_t site, uint32_t parent, uint32_t rect, uint32_t text,
                               int16_t id, int16_t, int16_t, int16_t, int16_t, int16_t) {
    auto [f, S] = open_frame<FR_CreateOwnerDrawButton>(site);
    using namespace seg007_1030_city_screen_window_cpp;
    const RectRecord r{rect};
    S(1);
    const uint16_t button = pascal<API_CreateWindow>(
        ds(kButtonClass), text, win16::WS_CHILD | win16::WS_VISIBLE | kBsOwnerDraw, r.left(),
        r.top(), i16(r.right() - r.left()), i16(r.bottom() - r.top()), WindowPort{parent}.window(),
        u16(id), g_hInstance.get(), 0u);
    return ax(button);
}

// 1030:94BA DestroyButtonWindow
void DestroyButtonWindow(uint32_t site, uint16_t button) {
    auto [f, S] = open_frame<FR_DestroyButtonWindow>(site);
    S(1);
    pascal<API_DestroyWindow>(button);
}

// 1030:94D2 DrawCityScreenButtons: the three buttons, not pressed, straight
// onto the window's device context.
void DrawCityScreenButtons(uint32_t site, uint32_t port) {
    auto [f, S] = open_frame<FR_DrawCityScreenButtons>(site);
    using namespace seg007_1030_city_screen_window_cpp;
    const RectRecord r = f.local_record<RectRecord>(kLocalRect);
    S(1);
    const uint16_t dc = WindowPort{port}.dc();
    S(2);
    rect_set(r, kDownPlace.left, kDownPlace.top, kDownPlace.right, kDownPlace.bottom);
    S(3);
    call<DrawArrowButton>(dc, ByVal<8>{r.addr}, kArrowDown, 0);
    S(4);
    rect_set(r, kUpPlace.left, kUpPlace.top, kUpPlace.right, kUpPlace.bottom);
    S(5);
    call<DrawArrowButton>(dc, ByVal<8>{r.addr}, kArrowUp, 0);
    S(6);
    rect_set(r, kExitPlace.left, kExitPlace.top, kExitPlace.right, kExitPlace.bottom);
    S(7);
    call<DrawExitButton>(dc, ByVal<8>{r.addr}, 0);
}

// 1030:95C2 OnCityButtonDrawItem: a button drawn as Windows asks, pressed
// while selected; a change of focus alone draws nothing.
void OnCityButtonDrawItem(uint32_t site, uint32_t item) {
    auto [f, S] = open_frame<FR_OnCityButtonDrawItem>(site);
    using namespace seg007_1030_city_screen_window_cpp;
    S(1);
    const int16_t id = Mem<int16_t>{fp_add(item, kItemCtlId)};
    const uint16_t action = Mem<uint16_t>{fp_add(item, kItemAction)};
    const uint16_t state = Mem<uint16_t>{fp_add(item, kItemState)};
    const uint16_t dc = Mem<uint16_t>{fp_add(item, kItemDc)};
    const uint32_t rect = fp_add(item, kItemRect);
    S(2);
    if ((action & (kOdaDrawEntire | kOdaSelect)) == 0) return;
    const int16_t pressed = (state & kOdsSelected) != 0 ? 1 : 0;
    S(3);
    if (id == kDownButton) {
        S(4);
        call<DrawArrowButton>(dc, ByVal<8>{rect}, kArrowDown, pressed);
    } else if (id == kUpButton) {
        S(5);
        call<DrawArrowButton>(dc, ByVal<8>{rect}, kArrowUp, pressed);
    } else if (id == kExitButton) {
        S(6);
        call<DrawExitButton>(dc, ByVal<8>{rect}, pressed);
    }
}

// 1030:96AD DrawArrowButton: the button's face and a triangle of lines,
// pointing up (kind 1) or down (2), grey while its scroll is disabled (and
// for any other kind); pressed, it sits a pixel lower and further right.
void DrawArrowButton(uint32_t site, uint16_t dc, ByVal<8> rect, int16_t kind, int16_t pressed) {
    auto [f, S] = open_frame<FR_DrawArrowButton>(site);
    using namespace seg007_1030_city_screen_window_cpp;
    const RectRecord r{rect.addr};
    button_face<FR_DrawArrowButton>(dc, rect.addr, pressed);
    S(4);
    const bool grey = (kind == kArrowUp && g_cityScrollUpDisabled != 0) ||
                      (kind == kArrowDown && g_cityScrollDownDisabled != 0) ||
                      (kind != kArrowUp && kind != kArrowDown);
    S(5);
    const uint16_t pen = grey ? pascal<API_CreatePen>(kPenSolid, 1, kRgbGrey)
                              : pascal<API_GetStockObject>(kBlackPen);
    S(6);
    const uint16_t old = pascal<API_SelectObject>(dc, pen);
    S(7);
    const int16_t p = pressed != 0 ? 1 : 0;
    const int16_t n = i16(r.bottom() - r.top() - kArrowMargin);
    const int16_t h = div16(i16(n + 1), 2);
    const int16_t cx = i16(div16(i16(r.left() + r.right()), 2) + p);
    const int16_t cy = i16(div16(i16(r.top() + r.bottom()), 2) + p);
    int16_t row = kind == kArrowUp ? i16(cy - h) : i16(cy + h);
    for (int16_t i = 0; i < n; ++i) {
        S(8);
        pascal<API_MoveTo>(dc, i16(cx - i), row);
        S(9);
        pascal<API_LineTo>(dc, i16(cx + i), row);
        S(10);
        row = kind == kArrowUp ? i16(row + 1) : i16(row - 1);
    }
    S(11);
    pascal<API_SelectObject>(dc, old);
    if (grey) {
        S(12);
        pascal<API_DeleteObject>(pen);
    }
}

// 1030:982F DrawExitButton: the button's face and its four characters,
// centred a quarter of its height lower, in the exit font.
void DrawExitButton(uint32_t site, uint16_t dc, ByVal<8> rect, int16_t pressed) {
    auto [f, S] = open_frame<FR_DrawExitButton>(site);
    using namespace seg007_1030_city_screen_window_cpp;
    const RectRecord r{rect.addr};
    button_face<FR_DrawExitButton>(dc, rect.addr, pressed);
    S(4);
    pascal<API_InflateRect>(rect.addr, 1, 1);
    S(5);
    const int16_t p = pressed != 0 ? 1 : 0;
    pascal<API_OffsetRect>(rect.addr, p, p);
    S(6);
    pascal<API_OffsetRect>(rect.addr, 0, div16(i16(r.bottom() - r.top()), 4));
    S(7);
    const uint16_t old = pascal<API_SelectObject>(dc, g_zanFonts[kExitFont].get());
    S(8);
    pascal<API_DrawText>(dc, ds(kExitText), kExitTextChars, rect.addr, kDtCentre | kDtVCentre);
    S(9);
    pascal<API_SelectObject>(dc, old);
}

// 1030:9915 SetCityScrollButtonDisabled: the flag of the up (151) or down
// (152) button; shown at the next paint.
void SetCityScrollButtonDisabled(uint32_t site, int16_t id, int16_t flag) {
    auto [f, S] = open_frame<FR_SetCityScrollButtonDisabled>(site);
    using namespace seg007_1030_city_screen_window_cpp;
    S(1);
    if (id == kUpButton) {
        S(2);
        g_cityScrollUpDisabled = flag;
    } else if (id == kDownButton) {
        S(3);
        g_cityScrollDownDisabled = flag;
    }
}

// 1030:994B DrawButtonBevel: a pressed button's shadow on its top and left;
// a raised one's two white lines there and two grey ones on its bottom and
// right.
void DrawButtonBevel(uint32_t site, uint16_t dc, ByVal<8> rect, int16_t pressed) {
    auto [f, S] = open_frame<FR_DrawButtonBevel>(site);
    using namespace seg007_1030_city_screen_window_cpp;
    const RectRecord r{rect.addr};
    // A line from (x0, y0) through (x1, y1) to (x2, y2).
    auto corner = [&](Marks<FR_DrawButtonBevel>::Ordinal at, int16_t x0, int16_t y0, int16_t x1,
                      int16_t y1, int16_t x2, int16_t y2) {
        S(at);
        pascal<API_MoveTo>(dc, x0, y0);
        pascal<API_LineTo>(dc, x1, y1);
        pascal<API_LineTo>(dc, x2, y2);
    };
    const int16_t left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
    S(1);
    if (pressed != 0) {
        with_pen<FR_DrawButtonBevel, 2>(dc, kRgbGrey, [&] {
            corner(6, i16(right - 2), i16(top + 1), i16(left + 1), i16(top + 1), i16(left + 1),
                   i16(bottom - 2));
        });
        return;
    }
    with_pen<FR_DrawButtonBevel, 7>(dc, kRgbWhite, [&] {
        corner(11, i16(right - 2), i16(top + 1), i16(left + 1), i16(top + 1), i16(left + 1),
               i16(bottom - 2));
        corner(12, i16(right - 3), i16(top + 2), i16(left + 2), i16(top + 2), i16(left + 2),
               i16(bottom - 3));
    });
    with_pen<FR_DrawButtonBevel, 13>(dc, kRgbGrey, [&] {
        corner(17, i16(right - 2), i16(top + 1), i16(right - 2), i16(bottom - 2), i16(left + 1),
               i16(bottom - 2));
        corner(18, i16(right - 3), i16(top + 2), i16(right - 3), i16(bottom - 3), i16(left + 2),
               i16(bottom - 3));
    });
}

// 1030:9AED PumpCityScreenMessage: one message fetched; it is handled when
// it belongs to the city screen, its children, the map window or no window,
// and dropped otherwise; a paint of the screen repaints it; the result word
// gets the id of the button used (0 for none); a menu command is carried
// out. Gives 1.
int16_t PumpCityScreenMessage(uint32_t site, uint32_t port, uint32_t result) {
    auto [f, S] = open_frame<FR_PumpCityScreenMessage>(site);
    using namespace seg007_1030_city_screen_window_cpp;
    const uint16_t city_window = WindowPort{port}.window();
    S(1);
    g_dialogResult = kResultNone;
    S(2);
    const bool got = pascal<API_PeekMessage>(g_msg.addr, 0, 0, 0, win16::PM_REMOVE) != 0;
    S(3);
    if (got) {
        const uint16_t w = g_msg.hwnd();
        S(4);
        if (w == 0 || w == city_window || pascal<API_IsChild>(city_window, w) != 0 ||
            w == g_mapWindowPort.window()) {
            S(5);
            pascal<API_TranslateMessage>(g_msg.addr);
            S(6);
            pascal<API_DispatchMessage>(g_msg.addr);
        }
    }
    S(7);
    if (got && g_msgMessage == win16::WM_PAINT && g_msg.hwnd() == city_window) {
        S(8);
        call<PaintCityScreenWindow>(port);
    }
    S(9);
    const uint16_t r = u16(g_dialogResult.get());
    if (r <= kResultDown) Mem<int16_t>{result} = kButtonOfResult[r];
    S(10);
    if (got && g_msgMessage == win16::WM_COMMAND) {
        S(11);
        call<HandleMenuCommand>(i16(g_msgWParam.get()), int32_t{0});
    }
    return ax(int16_t{1});
}

// 1030:9C17 CityScreenWndProc: keys to the key queue (Return and space
// press the exit button), the buttons' clicks to g_dialogResult, the left
// button's presses and releases to the mouse globals in logical units.
uint32_t CityScreenWndProc(uint32_t site, uint16_t hwnd, uint16_t message, uint16_t wparam,
                           uint32_t lparam) {
    auto [f, S] = open_frame<FR_CityScreenWndProc>(site);
    using namespace seg007_1030_city_screen_window_cpp;
    auto mouse = [&](Marks<FR_CityScreenWndProc>::Ordinal at, int16_t down) {
        S(at);
        g_mouseX = to_logical(u16(lparam));
        g_mouseY = to_logical(u16(lparam >> 16));
        g_mouseHwnd = hwnd;
        g_mouseAnyButtonDown = down;
        g_mouseButtonDown = down;
    };
    switch (message) {
        case kWmDrawItem:
            S(1);
            call<OnCityButtonDrawItem>(lparam);
            return dxax(uint32_t{0});
        case win16::WM_CHAR:
            S(2);
            if (wparam == kKeyReturn || wparam == kKeySpace) {
                S(3);
                pascal<API_SendMessage>(hwnd, win16::WM_COMMAND, u16(kExitButton), 0);
            } else {
                S(4);
                call<EnqueueKey>(i16(wparam));
            }
            return dxax(uint32_t{0});
        case win16::WM_COMMAND:
            S(5);
            if (wparam == kExitButton) {
                S(6);
                g_dialogResult = kResultExit;
                return dxax(uint32_t{1});
            }
            if (wparam == kUpButton) {
                S(7);
                g_dialogResult = kResultUp;
                return dxax(uint32_t{1});
            }
            if (wparam == kDownButton) {
                S(8);
                g_dialogResult = kResultDown;
                return dxax(uint32_t{1});
            }
            break;
        case win16::WM_MOUSEMOVE:
            S(9);
            call<SetGameCursor>(kCursorArrow);
            return dxax(uint32_t{0});
        case win16::WM_LBUTTONDOWN:
            mouse(10, 1);
            return dxax(uint32_t{0});
        case win16::WM_LBUTTONUP:
            mouse(11, 0);
            return dxax(uint32_t{0});
        default:
            break;
    }
    S(12);
    return dxax(static_cast<uint32_t>(
        pascal<API_DefDlgProc>(hwnd, message, wparam, static_cast<int32_t>(lparam))));
}
