// The game's dialogs: each opened from its template as a window port that
// carries the game's fonts and master palette, kept on a stack of open
// dialogs; their item texts, the error box, the save-as dialog, and the two
// procedures every game dialog runs on.
#include "core/gen/seg/map/seg066_1208.h"
#include "core/gen/seg/saves/seg031_10F0.h"
#include "core/gen/seg/shell/seg019_1090.h"
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/palette_layout.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

namespace {

// Templates whose client area is fixed, and its size.
constexpr int16_t kCustomizeTemplate = 143;
constexpr int16_t kGenericTemplate = 148;
constexpr int16_t kFixedClientWidth = 512;
constexpr int16_t kFixedClientHeight = 320;
// Items moved to their template numbers taken as pixels and given font 16;
// the customise dialog's further items, moved alike without a font.
constexpr int16_t kFirstCommonItem = 101;
constexpr int16_t kLastCommonItem = 110;
constexpr int16_t kCommonItemFont = 16;
constexpr int16_t kFirstCustomizeItem = 803;
constexpr int16_t kLastCustomizeItem = 818;
// GR_DialogOpen's flags.
constexpr int16_t kOpenCentred = 0x01;
constexpr int16_t kOpenShown = 0x40;

constexpr int16_t kNormalCursor = 129;
constexpr int16_t kDialogStackSlots = 10;

// The dialog items' buttons and keys.
constexpr uint16_t kIdOk = 101;
constexpr uint16_t kIdCancel = 102;
constexpr uint16_t kKeyReturn = 13;
constexpr int16_t kResultOk = 1;
constexpr int16_t kResultCancel = -1;

// Windows messages and values the procedures use.
constexpr int16_t kOpaque = 2;
constexpr uint32_t kDialogTextColour = 0x202020;
constexpr uint32_t kDialogBackColour = 0xC0C0C0;

// The error box: its first character picks the icon.
constexpr uint16_t kErrorCaptionBytes = 64;

// Dialog base units convert pixels back to dialog units: 4 per base unit
// across, 8 down.
constexpr int16_t kDluPerBaseX = 4;
constexpr int16_t kDluPerBaseY = 8;

constexpr uint16_t kTextBufferBytes = 256;

}  // namespace

// 1098:124F GR_DialogOpen
int16_t GR_DialogOpen(uint32_t site, int16_t templateId, int16_t flags, uint32_t out) {
    auto [f, S] = open_frame<FR_GR_DialogOpen>(site);
    // The window and client rectangles at BP-10 and BP-18; GetDItem's item
    // handle at BP-20 and rectangle at BP-28.
    const RectRecord window = f.local_record<RectRecord>(-10);
    const RectRecord client = f.local_record<RectRecord>(-18);
    const uint32_t item = f.local_block(-20, 2).addr;
    const uint32_t item_rect = f.local_block(-28, RectRecord::kSize).addr;

    S(1);
    call<SetGameCursor>(kNormalCursor);
    S(2);
    const uint16_t parent = g_currentDialogPort != 0
                                ? WindowPort{g_currentDialogPort}.window().get()
                                : g_mapWindowPort.window().get();
    S(3);
    const uint32_t instance = pascal<API_MakeProcInstance>(FR_DlgProc.address, g_hInstance.get());
    S(4);
    const uint16_t hwnd =
        pascal<API_CreateDialog>(g_hInstance.get(), uint32_t{u16(templateId)}, parent, instance);
    S(5);
    if (hwnd == 0) {
        S(6);
        pascal<API_FreeProcInstance>(instance);
        return ax(int16_t{1});
    }
    S(7);
    if (templateId == kCustomizeTemplate || templateId == kGenericTemplate) {
        S(8);
        g_dialogFixedSizeRequest = 1;
        g_dialogFixedWidth = kFixedClientWidth;
        g_dialogFixedHeight = kFixedClientHeight;
    }
    S(9);
    if (g_dialogFixedSizeRequest != 0) {
        S(10);
        pascal<API_GetWindowRect>(hwnd, window.addr);
        S(11);
        pascal<API_GetClientRect>(hwnd, client.addr);
        S(12);
        // The frame's share of the window around a client of the fixed size
        // (the client rectangle's left and top, 0, come in with it).
        const int16_t width = i16(g_dialogFixedWidth + (window.right() - window.left()) -
                                  (client.right() - client.left()));
        const int16_t height = i16(g_dialogFixedHeight + (window.bottom() - window.top()) -
                                   (client.bottom() - client.top()));
        pascal<API_MoveWindow>(hwnd, window.left().get(), window.top().get(), width, height, 0);
        S(13);
        g_dialogFixedSizeRequest = 0;
    } else {
        // The template's numbers are pixels: the window rectangle converted
        // back to dialog units is where the dialog goes.
        S(14);
        pascal<API_GetWindowRect>(hwnd, window.addr);
        S(15);
        call<PixelsToDialogUnits>(window.addr, window.addr);
        S(16);
        pascal<API_MoveWindow>(hwnd, window.left().get(), window.top().get(), i16(window.right() - window.left()), i16(window.bottom() - window.top()), 0);
    }
    S(17);
    const uint32_t port =
        call<NewPtr>(uint32_t{WindowPort::kSize});
    // The game wrote the new port through a null pointer when the block
    // could not be had; this stops with the limit named instead.
    if (port == 0) {
        vm_fault(FaultKind::NotEmulated, out, "no memory for a dialog's 24-byte window port");
    }
    const WindowPort p{port};
    S(18);
    mem_wr32(out, port);
    S(19);
    p.dialogProc() = instance;
    S(20);
    p.window() = hwnd;
    S(21);
    p.dc() = pascal<API_GetDC>(hwnd);
    for (int16_t id = kFirstCommonItem; id <= kLastCommonItem; ++id) {
        S(22);
        const uint16_t control =
            pascal<API_GetDlgItem>(hwnd, id);
        if (control == 0) continue;
        S(23);
        call<GetDItem>(port, id, 0u, item, item_rect, 1);
        S(24);
        pascal<API_SendMessage>(control, win16::WM_SETFONT, g_zanFonts[kCommonItemFont].get(), 0);
    }
    S(25);
    if (templateId == kCustomizeTemplate) {
        for (int16_t id = kFirstCustomizeItem; id <= kLastCustomizeItem; ++id) {
            S(26);
            if (pascal<API_GetDlgItem>(hwnd, id) == 0)
                continue;
            S(27);
            call<GetDItem>(port, id, 0u, item, item_rect, 1);
        }
    }
    S(28);
    if ((flags & kOpenCentred) != 0) {
        S(29);
        call<CenterWindowPortOnScreen>(port);
    }
    S(30);
    call<SetCurrentPort>(port);
    S(31);
    if ((flags & kOpenShown) != 0) {
        S(32);
        pascal<API_ShowWindow>(hwnd, win16::SW_SHOW);
    }
    S(33);
    pascal<API_GetWindowRect>(hwnd, p.rect().addr);
    S(34);
    call<InitPortPalette>(port);
    S(35);
    p.palette() = g_hGodPalette;
    S(36);
    p.paletteTable() = pascal<API_GlobalAlloc>(kGmemMoveableZeroInit, kPaletteCopyBytes);
    // The master palette and the new table are locked and unlocked again;
    // nothing is copied, so the table starts all black with flags 0.
    S(37);
    pascal<API_GlobalLock>(g_hGodLogPalette.get());
    S(38);
    pascal<API_GlobalLock>(p.paletteTable().get());
    S(39);
    pascal<API_GlobalUnlock>(g_hGodLogPalette.get());
    S(40);
    pascal<API_GlobalUnlock>(p.paletteTable().get());
    S(41);
    pascal<API_SelectPalette>(p.dc().get(), g_hGodPalette.get(), 0);
    S(42);
    pascal<API_RealizePalette>(p.dc().get());
    S(43);
    g_currentDialogPort = port;
    // The game wrote an eleventh port over the depth counter that follows the
    // ten entries; this stops with the limit named instead.
    if (g_dialogDepth >= kDialogStackSlots) {
        vm_fault(FaultKind::NotEmulated, g_dialogDepth.addr,
                 "dialog stack full: ten dialogs are open already");
    }
    S(44);
    g_dialogPortStack[g_dialogDepth] = port;
    S(45);
    ++g_dialogDepth;
    S(46);
    mem_wr32(out, port);
    return ax(int16_t{0});
}

// 1098:1612 GR_DialogClose
void GR_DialogClose(uint32_t site, uint32_t port) {
    auto [f, S] = open_frame<FR_GR_DialogClose>(site);
    const WindowPort p{port};
    S(1);
    pascal<API_DestroyWindow>(p.window().get());
    // The game counted down past an empty stack and wrote the next dialog
    // below it, over the cached palette; this stops with the limit named.
    if (g_dialogDepth <= 0) {
        vm_fault(FaultKind::NotEmulated, port, "dialog stack empty: no dialog is open to close");
    }
    S(2);
    --g_dialogDepth;
    S(3);
    g_currentDialogPort = g_dialogDepth > 0 ? g_dialogPortStack[g_dialogDepth - 1].get() : 0u;
    S(4);
    pascal<API_FreeProcInstance>(p.dialogProc().get());
    S(5);
    if (p.paletteTable() != 0) {
        S(6);
        pascal<API_GlobalFree>(p.paletteTable().get());
    }
    S(7);
    if (g_graf == port) {
        S(8);
        g_graf = 0;
    }
    S(9);
    call<DisposPtr>(port);
    // The map behind the closed dialog is redrawn.
    S(10);
    if (g_mapWindowPort.window() != 0) {
        S(11);
        call_c(at(0x1098'16DB, FR_RestoreMapAfterDialog), RestoreMapAfterDialog,
               g_mapWindowPort.addr);
    }
}

// 1098:F440 PixelsToDialogUnits
void PixelsToDialogUnits(uint32_t site, uint32_t source, uint32_t destination) {
    auto [f, S] = open_frame<FR_PixelsToDialogUnits>(site);
    const RectRecord r = f.local_record<RectRecord>(-10);
    S(1);
    const uint32_t base = pascal<API_GetDialogBaseUnits>();
    const int16_t bx = i16(lo16(base));
    const int16_t by = i16(hi16(base));
    S(2);
    mem_copy(r.addr, source, RectRecord::kSize);
    S(3);
    r.top() = div16(i16(r.top() * kDluPerBaseY), by);
    S(4);
    r.left() = div16(i16(r.left() * kDluPerBaseX), bx);
    S(5);
    r.right() = div16(i16(r.right() * kDluPerBaseX), bx);
    S(6);
    r.bottom() = div16(i16(r.bottom() * kDluPerBaseY), by);
    S(7);
    mem_copy(destination, r.addr, RectRecord::kSize);
}

// 1098:F2C0 GetDialogItemText
void GetDialogItemText(uint32_t site, uint32_t port, int16_t id, uint32_t destination) {
    auto [f, S] = open_frame<FR_GetDialogItemText>(site);
    // GetDItem's item handle at BP-4 and rectangle at BP-12; the text at BP-268.
    const uint32_t item = f.local_block(-4, 2).addr;
    const uint32_t rect = f.local_block(-12, RectRecord::kSize).addr;
    const uint32_t buffer = f.local_block(-268, kTextBufferBytes).addr;
    S(1);
    call<GetDItem>(port, id, 0u, item, rect, 0);
    S(2);
    call<GetIText>(Mem<uint16_t>{item}.get(), buffer);
    S(3);
    call<rt_strcpy>(destination, buffer);
}

// 1098:F4C0 SetDialogItemText
void SetDialogItemText(uint32_t site, uint32_t port, int16_t id, int16_t list, int16_t index,
                       uint32_t text) {
    auto [f, S] = open_frame<FR_SetDialogItemText>(site);
    // GetDItem's item handle at BP-4 and rectangle at BP-12; the
    // length-prefixed text at BP-268.
    const uint32_t item = f.local_block(-4, 2).addr;
    const uint32_t rect = f.local_block(-12, RectRecord::kSize).addr;
    const uint32_t buffer = f.local_block(-268, kTextBufferBytes).addr;
    S(1);
    if (index != 0) {
        S(2);
        call<GetIndString>(buffer, list, index);
    } else if (text != 0) {
        S(3);
        call<rt_strcpy>(buffer, text);
        S(4);
        call<CtoPstr>(buffer);
    } else {
        S(5);
        mem_wr8(buffer, 0);
    }
    S(6);
    call<GetDItem>(port, id, 0u, item, rect, 0);
    S(7);
    call<SetIText>(Mem<uint16_t>{item}.get(), buffer);
}

// 1098:28E4 ShowErrorMessage
int16_t ShowErrorMessage(uint32_t site, uint32_t text, uint32_t /*unused*/) {
    auto [f, S] = open_frame<FR_ShowErrorMessage>(site);
    const uint32_t caption = f.local_block(-2 - kErrorCaptionBytes, kErrorCaptionBytes).addr;
    uint16_t style = 0;
    S(1);
    switch (mem_rd8(text)) {
        case '?':
            style = win16::MB_ICONQUESTION;
            break;
        case '*':
            style = win16::MB_ICONHAND;
            break;
        case '!':
            style = win16::MB_ICONEXCLAMATION;
            break;
        default:
            break;
    }
    S(2);
    if (style != 0) text = fp_add(text, 1);
    S(3);
    call<rt_strcpy>(caption, g_szZanErrorCaption.addr);
    S(4);
    return ax(pascal<API_MessageBox>(g_mapWindowPort.window().get(), text, caption, style));
}

// 1098:26D4 ShowSaveFileDialog
int16_t ShowSaveFileDialog(uint32_t site, uint32_t fileSpec, uint32_t title, uint32_t defaultName) {
    auto [f, S] = open_frame<FR_ShowSaveFileDialog>(site);
    S(1);
    const int16_t chosen =
        call<ChooseFileToSave>(g_mapWindowPort.window().get(), fileSpec, title, defaultName);
    S(2);
    return ax(static_cast<int16_t>(chosen != 0 ? 0 : 1));
}

// 1098:16E2 DlgProc
uint32_t DlgProc(uint32_t site, uint16_t hwnd, uint16_t message, uint16_t wparam,
                 uint32_t /*lparam*/) {
    auto [f, S] = open_frame<FR_DlgProc>(site);
    S(1);
    switch (message) {
        case win16::WM_INITDIALOG:
            return dxax(uint32_t{1});
        case win16::WM_CTLCOLOR:
            S(2);
            pascal<API_SetBkMode>(wparam, kOpaque);
            S(3);
            pascal<API_SetTextColor>(wparam, kDialogTextColour);
            S(4);
            pascal<API_SetBkColor>(wparam, kDialogBackColour);
            return dxax(uint32_t{g_hGrayBrush});
        case win16::WM_COMMAND:
            S(5);
            if (wparam == kIdOk) {
                S(6);
                g_dialogResult = kResultOk;
                return dxax(uint32_t{1});
            }
            S(7);
            if (wparam == kIdCancel) {
                S(8);
                g_dialogResult = kResultCancel;
                return dxax(uint32_t{1});
            }
            // Any other command is taken as a character.
            [[fallthrough]];
        case win16::WM_CHAR:
            S(9);
            if (wparam == kKeyReturn) {
                S(10);
                pascal<API_SendMessage>(hwnd, win16::WM_COMMAND, kIdOk, 0);
            }
            return dxax(uint32_t{0});
        default:
            return dxax(uint32_t{0});
    }
}

// 1098:1838 ZanDialogProc
uint32_t ZanDialogProc(uint32_t site, uint16_t hwnd, uint16_t message, uint16_t wparam,
                       uint32_t lparam) {
    auto [f, S] = open_frame<FR_ZanDialogProc>(site);
    S(1);
    if (message == win16::WM_LBUTTONDOWN || message == win16::WM_LBUTTONUP) {
        const int16_t down = message == win16::WM_LBUTTONDOWN ? 1 : 0;
        S(2);
        g_mouseX = i16(lo16(lparam));
        S(3);
        g_mouseY = i16(hi16(lparam));
        S(4);
        g_mouseHwnd = hwnd;
        S(5);
        g_mouseAnyButtonDown = down;
        S(6);
        g_mouseButtonDown = down;
        return dxax(uint32_t{0});
    }
    S(7);
    return dxax(static_cast<uint32_t>(pascal<API_DefDlgProc>(hwnd, message, wparam, lparam)));
}
