// The small text entry dialog through which the player names a city: a
// prompt from the game's string list over an edit field that starts with
// the proposed text, fully selected; Enter or OK keeps a text that is not
// empty, Escape or cancel gives it up.
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg031_10F0_names_cpp {

constexpr int16_t kNameTemplate = 137;
constexpr int16_t kNameDialogFlags = 97;
// OK and cancel double as the two values of g_nameDlgCommandId that the loop in RunTextEntryDialog
// acts on.
constexpr int16_t kNameIdOk = 101;
constexpr int16_t kNameIdCancel = 102;
constexpr int16_t kNameIdEdit = 103;
constexpr int16_t kNameIdPrompt = 104;
constexpr int16_t kNamePromptList = 151;
constexpr int16_t kNameFont = 17;
constexpr int16_t kNameSelectionEnd = 999;  // beyond any text: the whole text
constexpr uint16_t kNameEnter = 13;
constexpr uint16_t kNameEscape = 27;
// The city names' slots and the longest name a slot keeps.
constexpr uint16_t kNameSlotBytes = 32;
// 31 characters and the terminating zero fill a slot exactly; a higher limit would let the copy in
// PromptCityName run into the next slot.
constexpr int16_t kCityNameLength = 31;

// Windows colour values, blue, green and red from the high byte down; equal parts give a grey or
// black.
constexpr uint32_t kNameTextColour = 0x202020;
constexpr uint32_t kNameControlBk = 0xC0C0C0;
constexpr uint32_t kNamePaintBk = 0x000000;

// RunTextEntryDialog's local that receives the dialog's WindowPort.
constexpr int16_t kNamePortAt = -6;
// NameDialogWndProc's paint structure.
constexpr int16_t kNamePaintAt = -2 - int16_t{PaintStructRecord::kSize};
// Behind the device context and the erase flag, two bytes each.
constexpr uint16_t kPaintRect = 4;  // the paint rectangle in the paint structure

}  // namespace seg031_10F0_names_cpp

// 10F0:0000 PromptCityName
int16_t PromptCityName(uint32_t site, int16_t city) {
    using namespace seg031_10F0_names_cpp;
    auto [f, S] = open_frame<FR_PromptCityName>(site);
    S(1);
    // g_messageText carries the text both ways: what it holds when the dialog opens is proposed in
    // the edit field, and the text kept comes back in it.
    g_messageText[0] = 0;
    S(2);
    call<AppendCityName>(city);
    S(3);
    const int16_t r = call<RunTextEntryDialog>(1, kCityNameLength);
    S(4);
    // Given up: the city's slot keeps its old name.
    if (r == 0) return ax(int16_t{0});
    S(5);
    // The city record holds only the number of its name slot; number 5, for example, puts the text
    // 160 bytes into g_cityNames.
    const uint8_t name = g_cities[city].nameIndex();
    call<rt_strcpy>(fp_add(g_cityNames.addr, kNameSlotBytes * name), g_messageText.addr);
    return ax(r);
}

// 10F0:0066 RunTextEntryDialog
int16_t RunTextEntryDialog(uint32_t site, int16_t promptIndex, int16_t maxLength) {
    using namespace seg031_10F0_names_cpp;
    auto [f, S] = open_frame<FR_RunTextEntryDialog>(site);
    const Mem<uint32_t> port = f.local<uint32_t>(kNamePortAt);
    S(1);
    const int16_t opened = call_c(at(0x10F0'0083, FR_GR_DialogOpen), GR_DialogOpen, kNameTemplate,
                                  kNameDialogFlags, port.addr);
    S(2);
    if (opened != 0) return ax(opened);
    const WindowPort wp{port.get()};
    S(3);
    call<SetDialogItemText>(wp.addr, kNameIdPrompt, kNamePromptList, promptIndex, uint32_t{0});
    S(4);
    call<SetDialogItemText>(wp.addr, kNameIdEdit, int16_t{0}, int16_t{0}, g_messageText.addr);
    S(5);
    const uint16_t edit = pascal<API_GetDlgItem>(wp.window().get(), kNameIdEdit);
    pascal<API_SetFocus>(edit);
    S(6);
    pascal<API_SendMessage>(edit, win16::WM_SETFONT, g_zanFonts[kNameFont].get(), 0);
    S(7);
    call<SelIText>(wp.addr, kNameIdEdit, 0, kNameSelectionEnd);
    S(8);
    // The procedure instance binds the callback to this program's data segment. It has to live as
    // long as the window may call it.
    const uint32_t instance =
        pascal<API_MakeProcInstance>(FR_NameDialogWndProc.address, g_hInstance.get());
    S(9);
    // From here the dialog's messages reach NameDialogWndProc, which leaves the command's id in
    // g_nameDlgCommandId for the loop below. The former procedure is kept to be put back at the
    // end.
    const int32_t old_proc = pascal<API_SetWindowLong>(wp.window().get(), win16::GWL_WNDPROC,
                                                       static_cast<int32_t>(instance));
    for (;;) {
        S(10);
        if (pascal<API_PeekMessage>(g_msg.addr, 0, 0, 0, win16::PM_REMOVE) == 0) continue;
        S(11);
        pascal<API_IsDialogMessage>(wp.window().get(), g_msg.addr);
        S(12);
        if (g_msg.message() == win16::WM_CHAR && g_msg.wParam() == kNameEnter) {
            // SendMessage returns only after NameDialogWndProc has stored the id, so Enter takes
            // the same path as the OK button; the id is tested on a later pass.
            pascal<API_SendMessage>(wp.window().get(), win16::WM_COMMAND, u16(kNameIdOk), 0);
            continue;
        }
        S(13);
        if (g_msg.message() == win16::WM_CHAR && g_msg.wParam() == kNameEscape) {
            pascal<API_SendMessage>(wp.window().get(), win16::WM_COMMAND, u16(kNameIdCancel), 0);
            continue;
        }
        S(14);
        if (g_nameDlgCommandId == kNameIdOk) {
            S(15);
            call<GetDialogItemText>(wp.addr, kNameIdEdit, g_messageText.addr);
            S(16);
            // A negative maxLength means no limit. With 31, a text of 40 characters keeps indices
            // 0 to 30 and gets its zero at 31.
            if (maxLength >= 0 && call<rt_strlen>(g_messageText.addr) > u16(maxLength))
                g_messageText[u16(maxLength)] = 0;
            S(17);
            if (g_messageText[0] != 0) break;
            S(18);
            pascal<API_MessageBeep>(u16(-1));
            // Without this reset the refused OK would be found again, with another beep, at each
            // further message.
            g_nameDlgCommandId = 0;
        } else if (g_nameDlgCommandId == kNameIdCancel) {
            stmt(st(FR_RunTextEntryDialog, 19));
            // The caller finds an empty text after a cancel, not the proposal.
            g_messageText[0] = 0;
            break;
        }
    }
    S(20);
    // The window must stop using the instance before it is freed, and both come before the dialog
    // is closed.
    pascal<API_SetWindowLong>(wp.window().get(), win16::GWL_WNDPROC, old_proc);
    stmt(st(FR_RunTextEntryDialog, 21));
    call_pascal(after(st(FR_RunTextEntryDialog, 21)), API_FreeProcInstance, instance);
    S(22);
    call<GR_DialogClose>(wp.addr);
    S(23);
    const int16_t result = g_nameDlgCommandId == kNameIdOk ? int16_t{1} : int16_t{0};
    // Cleared only after the result is taken from it; left set, it would answer the next dialog at
    // its first message.
    g_nameDlgCommandId = 0;
    return ax(result);
}

// 10F0:0266 NameDialogWndProc
uint32_t NameDialogWndProc(uint32_t site, uint16_t hwnd, uint16_t message, uint16_t wparam,
                           uint32_t lparam) {
    using namespace seg031_10F0_names_cpp;
    auto [f, S] = open_frame<FR_NameDialogWndProc>(site);
    switch (message) {
        case win16::WM_COMMAND:
            S(1);
            // The wparam is the control's id; the notification code in lparam is not looked at.
            // Notifications of the edit field thus store 103, which the loop passes over.
            g_nameDlgCommandId = i16(wparam);
            return dxax(uint32_t{0});
        case win16::WM_CTLCOLOR:
            S(2);
            pascal<API_SetBkMode>(wparam, win16::TRANSPARENT);
            pascal<API_SetTextColor>(wparam, kNameTextColour);
            pascal<API_SetBkColor>(wparam, kNameControlBk);
            // Windows paints the control's background with the brush returned, so it must match
            // the one WM_PAINT fills the dialog with.
            return dxax(uint32_t{g_hGrayBrush});
        case win16::WM_PAINT: {
            const uint32_t ps = f.local_record<PaintStructRecord>(kNamePaintAt).addr;
            S(3);
            const uint16_t hdc = pascal<API_BeginPaint>(hwnd, ps);
            S(4);
            pascal<API_SetBkMode>(hdc, win16::TRANSPARENT);
            pascal<API_SetTextColor>(hdc, kNameTextColour);
            pascal<API_SetBkColor>(hdc, kNamePaintBk);
            S(5);
            pascal<API_FillRect>(hdc, fp_add(ps, kPaintRect), g_hGrayBrush.get());
            S(6);
            // Pairs with BeginPaint, which marks the area as painted; without the pair Windows
            // would keep sending WM_PAINT.
            pascal<API_EndPaint>(hwnd, ps);
            return dxax(uint32_t{0});
        }
        default:
            break;
    }
    S(7);
    return dxax(static_cast<uint32_t>(
        pascal<API_DefDlgProc>(hwnd, message, wparam, static_cast<int32_t>(lparam))));
}
