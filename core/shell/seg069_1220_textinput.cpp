// The one-line text entry in an open game dialog: an optional label above an
// edit field that starts with the caller's text, fully selected; Return or
// the first button accepts the text (at most 63 characters), the second
// button abandons it. It shares the menu box's control words and end flag.
#include "core/gen/seg/shell/seg002_1008.h"
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/seg/shell/seg069_1220.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

namespace {

constexpr int16_t kEntryIdOk = 101;
constexpr int16_t kEntryIdCancel = 102;
constexpr int16_t kEntryIdLabel = 400;
constexpr int16_t kEntryIdEdit = 450;
constexpr uint32_t kEntryLabelStyle = win16::WS_CHILD | win16::WS_VISIBLE;
constexpr uint32_t kEntryEditStyle =
    win16::WS_CHILD | win16::WS_VISIBLE | win16::WS_BORDER | win16::WS_TABSTOP;
constexpr int16_t kEntryMenuWords = 24;
constexpr int16_t kEntrySelectionEnd = 999;  // beyond any text: the whole text
constexpr int16_t kEntryFont = 17;
constexpr int16_t kEntryBufferBytes = 64;
constexpr uint16_t kEntryReturn = 13;
constexpr int16_t kEntryAccepted = 1;
constexpr int16_t kEntryAbandoned = -1;

// The classes of the two controls: texts of the data segment.
constexpr uint16_t kEntryLabelClass = 0x4A7B;
constexpr uint16_t kEntryEditClass = 0x4A88;

constexpr uint32_t kEntryTextColour = 0x202020;
constexpr uint32_t kEntryPaintBk = 0x000000;
constexpr uint32_t kEntryControlBk = 0xC0C0C0;

// The subclass's frame: the paint structure.
constexpr int16_t kTsPaint = -2 - int16_t{PaintStructRecord::kSize};
constexpr uint16_t kTsLocalBytes = static_cast<uint16_t>(-2 - kTsPaint);
static_assert(kTsLocalBytes == 32);
constexpr uint16_t kPaintRect = 4;  // the paint rectangle in the paint structure

// Destroys the edit control and the label when it exists, clearing their
// words (a repeated command finds them gone).
void destroy_entry_controls() {
    constexpr Marks<FR_TextInputSubclassWndProc> S{};
    S(10);
    pascal<API_DestroyWindow>(g_menuItemWindows[0].get());
    g_menuItemWindows[0] = 0;
    S(11);
    if (g_dialogTitleStatic != 0) {
        pascal<API_DestroyWindow>(g_dialogTitleStatic.get());
        g_dialogTitleStatic = 0;
    }
}

}  // namespace

// 1220:16FD RunTextInputDialog: gives 1 when the text was accepted (copied
// into the caller's buffer), -1 when it was abandoned.
int16_t RunTextInputDialog(uint32_t site, uint32_t port, uint32_t label, uint32_t text,
                           ByVal<8> labelRect, ByVal<8> editRect, uint32_t backdrop) {
    auto [f, S] = open_frame<FR_RunTextInputDialog>(site);
    const WindowPort wp{port};
    const RectRecord lr{labelRect.addr};
    const RectRecord er{editRect.addr};

    S(1);
    g_dialogBackdropPort = backdrop;
    S(2);
    const uint32_t instance = pascal<API_MakeProcInstance>(FR_TextInputSubclassWndProc.address, g_hInstance.get());
    S(3);
    const int32_t old_proc = pascal<API_SetWindowLong>(wp.window().get(), win16::GWL_WNDPROC, static_cast<int32_t>(instance));
    S(4);
    for (int16_t n = 0; n < kEntryMenuWords; ++n) g_menuItemWindows[n] = 0;
    g_dialogTitleStatic = 0;
    S(5);
    if (label != 0) {
        S(6);
        g_dialogTitleStatic =
            pascal<API_CreateWindow>(ds(kEntryLabelClass), label, kEntryLabelStyle, lr.left().get(), lr.top().get(), i16(lr.right() - lr.left()), i16(lr.bottom() - lr.top()), wp.window().get(), u16(kEntryIdLabel), g_hInstance.get(), 0u);
    }
    S(7);
    call<DebugBreakHook>();
    S(8);
    const uint16_t edit = pascal<API_CreateWindow>(ds(kEntryEditClass), text, kEntryEditStyle, er.left().get(), er.top().get(), i16(er.right() - er.left()), i16(er.bottom() - er.top()), wp.window().get(), u16(kEntryIdEdit), g_hInstance.get(), 0u);
    g_menuItemWindows[0] = edit;
    S(9);
    pascal<API_SetFocus>(edit);
    S(10);
    call<SelIText>(port, kEntryIdEdit, 0, kEntrySelectionEnd);
    S(11);
    pascal<API_SendMessage>(g_menuItemWindows[0].get(), win16::WM_SETFONT, g_zanFonts[kEntryFont].get(), 0);
    S(12);
    pascal<API_InvalidateRect>(wp.window().get(), 0u, 1);
    S(13);
    g_menuDialogResult = 0;

    // The loop ends at the first message read after the end flag was set.
    // Return is looked for in the message last read even on turns when none
    // came, so the first button's command may be sent more than once; the
    // repeats find the controls gone and change nothing.
    for (;;) {
        S(14);
        if (pascal<API_PeekMessage>(g_msg.addr, 0, 0, 0, win16::PM_REMOVE) !=
            0) {
            S(15);
            if (g_menuDialogResult != 0) break;
            S(16);
            pascal<API_TranslateMessage>(g_msg.addr);
            S(17);
            pascal<API_DispatchMessage>(g_msg.addr);
        }
        S(18);
        if (g_msg.message() == win16::WM_CHAR && g_msg.wParam() == kEntryReturn)
            pascal<API_SendMessage>(wp.window().get(), win16::WM_COMMAND, u16(kEntryIdOk), 0);
    }

    S(19);
    pascal<API_SetWindowLong>(wp.window().get(), win16::GWL_WNDPROC, old_proc);
    S(20);
    pascal<API_FreeProcInstance>(instance);
    S(21);
    if (g_menuDialogResult == kEntryAccepted)
        call<rt_strcpy>(text, g_textInputBuffer.addr);
    S(22);
    return ax(g_menuDialogResult.get());
}

// 1220:1936 TextInputSubclassWndProc: the dialog's procedure while the entry
// runs: its paint over the backdrop, the controls' colours and the two
// buttons.
uint32_t TextInputSubclassWndProc(uint32_t site, uint16_t hwnd, uint16_t message, uint16_t wparam,
                                  uint32_t lparam) {
    auto [f, S] = open_frame<FR_TextInputSubclassWndProc>(site);
    const uint32_t ps = f.local_record<PaintStructRecord>(kTsPaint).addr;

    switch (message) {
        case win16::WM_PAINT: {
            S(1);
            const uint16_t hdc = pascal<API_BeginPaint>(hwnd, ps);
            S(2);
            pascal<API_SetBkMode>(hdc, win16::TRANSPARENT);
            pascal<API_SetTextColor>(hdc, kEntryTextColour);
            pascal<API_SetBkColor>(hdc, kEntryPaintBk);
            S(3);
            const uint32_t backdrop = g_dialogBackdropPort;
            if (backdrop != 0) {
                const GrPort g{backdrop};
                pascal<API_BitBlt>(hdc, 0, 0, g.width().get(), g.height().get(), g.dc().get(), 0, 0, win16::SRCCOPY);
            } else {
                S(4);
                const uint16_t grey =
                    pascal<API_GetStockObject>(win16::LTGRAY_BRUSH);
                pascal<API_FillRect>(hdc, fp_add(ps, kPaintRect), grey);
            }
            S(5);
            pascal<API_EndPaint>(hwnd, ps);
            return dxax(uint32_t{0});
        }
        case win16::WM_ERASEBKGND:
            return dxax(uint32_t{0});
        case win16::WM_CTLCOLOR:
            S(6);
            pascal<API_SetBkMode>(wparam, win16::TRANSPARENT);
            pascal<API_SetTextColor>(wparam, kEntryTextColour);
            pascal<API_SetBkColor>(wparam, kEntryControlBk);
            return dxax(uint32_t{g_hGrayBrush});
        case win16::WM_COMMAND:
            if (i16(wparam) == kEntryIdOk) {
                S(7);
                pascal<API_GetWindowText>(g_menuItemWindows[0].get(), g_textInputBuffer.addr, kEntryBufferBytes);
                destroy_entry_controls();
                S(8);
                g_menuDialogResult = kEntryAccepted;
                return dxax(uint32_t{1});
            }
            if (i16(wparam) == kEntryIdCancel) {
                destroy_entry_controls();
                S(9);
                g_menuDialogResult = kEntryAbandoned;
                return dxax(uint32_t{1});
            }
            break;
        default:
            break;
    }
    S(12);
    return dxax(static_cast<uint32_t>(pascal<API_DefDlgProc>(hwnd, message, wparam, static_cast<int32_t>(lparam))));
}
