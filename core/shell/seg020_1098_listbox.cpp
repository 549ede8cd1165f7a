// The list dialog: a modal dialog offering a list of names, either the
// template's single-column list closed by OK or Cancel, or a three-column
// list made on the fly that stays open while each chosen entry is shown
// through a selection callback. Also the two string-list routines that feed
// such lists and label pages.
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg027_10D0.h"
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

namespace {

constexpr int16_t kListOpenFlags = 97;  // centred and shown
constexpr int16_t kListNotOpened = 1;
constexpr int16_t kListChosen = 101;
constexpr int16_t kListNotChosen = 0;
constexpr int16_t kListIdOk = 101;
constexpr int16_t kListIdCancel = 102;
constexpr int16_t kListIdList = 103;
constexpr int16_t kListFont = 16;
constexpr int16_t kListColumns = 3;
constexpr int16_t kListEnded = 1;
constexpr int16_t kListCancelled = -1;
constexpr uint16_t kListEscape = 27;
constexpr uint16_t kListReturn = 13;
constexpr uint32_t kListStyle = win16::WS_CHILD | win16::WS_BORDER | win16::WS_HSCROLL |
                                win16::LBS_MULTICOLUMN | win16::LBS_SORT | win16::LBS_NOTIFY;
// The three-column list's place in the dialog.
constexpr int16_t kListLeft = 16;
constexpr int16_t kListTop = 16;
constexpr int16_t kListRight = 496;
constexpr int16_t kListBottom = 274;

constexpr uint32_t kListTextColour = 0x202020;
constexpr uint32_t kListBkColour = 0xC0C0C0;

// RunListBoxDialog's frame.
constexpr uint16_t kItemRoom = 64;  // an item copied before it is added
constexpr uint16_t kTextRoom = 32;  // the chosen item's text for the callback
constexpr int16_t kLbPort = -6;
constexpr int16_t kLbSavedPort = kLbPort - 4;
constexpr int16_t kLbRect = kLbSavedPort - 8;
constexpr int16_t kLbType = kLbRect - 4;
constexpr int16_t kLbItem = kLbType - 2;
constexpr int16_t kLbClient = kLbItem - 8;
constexpr int16_t kLbItemRect = kLbClient - 8;
constexpr int16_t kLbSnapshot = kLbItemRect - static_cast<int16_t>(GrPort::kSize);
constexpr int16_t kLbBuffer = kLbSnapshot - static_cast<int16_t>(kItemRoom);
constexpr int16_t kLbText = kLbBuffer - static_cast<int16_t>(kTextRoom);
constexpr uint16_t kLbLocalBytes = static_cast<uint16_t>(-2 - kLbText);
static_assert(kLbLocalBytes == 196);
// The argument words RunListBoxDialog writes back: the items pointer.
constexpr uint16_t kLbItemsArg = 6;

// ListDialogSubclassProc's frame: the paint structure.
constexpr int16_t kLsPaint = -2 - int16_t{PaintStructRecord::kSize};

// DrawIndStringInRect's frame: the string's buffer.
constexpr uint16_t kStringRoom = 256;
constexpr int16_t kDsBuffer = -2 - static_cast<int16_t>(kStringRoom);

}  // namespace

// 1098:1909 RunListBoxDialog: gives 101 when a single-column list was closed
// with OK (Return, a double click), 1 when the dialog could not be opened,
// else 0. *selection gets the item chosen last.
int16_t RunListBoxDialog(uint32_t site, int16_t templateId, int16_t frameStyle, int16_t count,
                         uint32_t /*items: read and advanced in its slot*/, int16_t /*unused*/,
                         uint32_t selection, uint32_t callback) {
    auto [f, S] = open_frame<FR_RunListBoxDialog>(site);
    const Mem<uint32_t> port = f.local<uint32_t>(kLbPort);
    const Mem<uint32_t> saved_port = f.local<uint32_t>(kLbSavedPort);
    const RectRecord rect = f.local_record<RectRecord>(kLbRect);
    const uint32_t item_type = f.local_block(kLbType, 4).addr;
    const Mem<uint16_t> item = f.local<uint16_t>(kLbItem);
    const RectRecord client = f.local_record<RectRecord>(kLbClient);
    const uint32_t item_rect = f.local_block(kLbItemRect, RectRecord::kSize).addr;
    const uint32_t snapshot = f.local_block(kLbSnapshot, GrPort::kSize).addr;
    const uint32_t buffer = f.local_block(kLbBuffer, kItemRoom).addr;
    const uint32_t text = f.local_block(kLbText, kTextRoom).addr;
    const Mem<uint32_t> items_arg = f.arg_ref<uint32_t>(kLbItemsArg);

    S(1);
    call<GetPort>(saved_port.addr);
    S(2);
    if (call_c(at(0x1098'1934, FR_GR_DialogOpen), GR_DialogOpen, templateId, kListOpenFlags,
               port.addr) != 0)
        return ax(kListNotOpened);
    const WindowPort wp{port.get()};
    const uint16_t hwnd = wp.window();
    S(3);
    if (frameStyle != 0)
        call<DrawWindowFrame>(port.get(), frameStyle);

    S(4);
    const bool multi = g_listDialogMultiColumn != 0;
    if (multi) {
        rect.left() = kListLeft;
        rect.top() = kListTop;
        rect.right() = kListRight;
        rect.bottom() = kListBottom;
    } else {
        S(5);
        call<GetDItem>(port.get(), kListIdList, item_type, item.addr, rect.addr, 0);
    }
    S(6);
    call<QdFrameRect>(rect.addr);

    // The snapshot of what the dialog shows now, frame included: the
    // subclass repaints the dialog from it.
    S(7);
    pascal<API_GetClientRect>(hwnd, client.addr);
    S(8);
    const uint16_t colours =
        call<GetWindowPortColorTable>(port.get());
    call<GR_PortOpen>(snapshot, client.addr, colours, 0u);
    S(9);
    g_listDialogSnapshotPort = snapshot;
    const GrPort snap{snapshot};
    S(10);
    pascal<API_BitBlt>(snap.dc().get(), 0, 0, snap.width().get(), snap.height().get(), wp.dc().get(), 0, 0, win16::SRCCOPY);
    S(11);
    g_listDialogSnapshotValid = 1;

    S(12);
    pascal<API_InflateRect>(rect.addr, -1, -1);
    S(13);
    const int16_t w = i16(rect.right() - rect.left());
    int16_t column = w;
    uint16_t list = 0;
    if (multi) {
        rect.right() = i16(rect.left() + div16(w, kListColumns) * kListColumns);
        S(14);
        list = pascal<API_CreateWindow>(g_szListboxClass.addr, 0u, kListStyle, rect.left().get(), rect.top().get(), i16(rect.right() - rect.left()), i16(rect.bottom() - rect.top()), hwnd, u16(kListIdList), g_hInstance.get(), 0u);
        column = div16(w, kListColumns);
    } else {
        list = item;
    }
    S(15);
    pascal<API_SendMessage>(list, win16::LB_SETCOLUMNWIDTH, u16(column), 0);
    S(16);
    pascal<API_SendMessage>(list, win16::WM_SETFONT, g_zanFonts[kListFont].get(), 0);
    S(17);
    pascal<API_SetFocus>(list);

    for (int16_t i = 0; i < count; ++i) {
        S(18);
        // The game copied each item whole into its 64-byte buffer, over the
        // frame for an item of 64 characters or more; such an item is cut
        // to 63 characters.
        const uint32_t item = mem_rd32(items_arg.get());
        uint16_t length = 0;
        while (length < kItemRoom && mem_rd8(fp_add(item, length)) != 0) ++length;
        if (length < kItemRoom) {
            call<rt_strcpy>(buffer, item);
        } else {
            mem_copy(buffer, item, kItemRoom - 1);
            mem_wr8(fp_add(buffer, kItemRoom - 1), 0);
        }
        S(19);
        if (mem_rd8(buffer) != 0)
            pascal<API_SendMessage>(list, win16::LB_ADDSTRING, 0, static_cast<int32_t>(buffer));
        S(20);
        items_arg = fp_add(items_arg.get(), 4);
    }
    S(21);
    pascal<API_SendMessage>(list, win16::LB_GETCOUNT, 0, 0);
    S(22);
    pascal<API_SendMessage>(list, win16::LB_GETITEMRECT, 0, static_cast<int32_t>(item_rect));
    S(23);
    pascal<API_SendMessage>(list, win16::LB_SETCURSEL, mem_rd16(selection), 0);

    S(24);
    const uint32_t instance = pascal<API_MakeProcInstance>(FR_ListDialogSubclassProc.address, g_hInstance.get());
    S(25);
    const int32_t old_proc = pascal<API_SetWindowLong>(hwnd, win16::GWL_WNDPROC, static_cast<int32_t>(instance));
    S(26);
    pascal<API_ShowWindow>(list, win16::SW_SHOW);

    int16_t result = kListNotChosen;
    for (;;) {
        S(27);
        g_dialogResult = 0;
        for (;;) {
            S(28);
            if (g_dialogResult != 0) break;
            S(29);
            if (pascal<API_PeekMessage>(g_msg.addr, 0, 0, 0, win16::PM_REMOVE) != 0) {
                S(30);
                pascal<API_IsDialogMessage>(hwnd, g_msg.addr);
            }
        }
        S(31);
        if (g_dialogResult == kListCancelled) break;
        if (callback != 0) {
            S(32);
            const int16_t index = i16(
                pascal<API_SendMessage>(list, win16::LB_GETCURSEL, 0, 0));
            // The game read the item's text straight into the 32-byte buffer,
            // over the frame for an item of more than 31 characters. Its
            // length is asked first; a longer text is read into the item
            // buffer (which every item passed through) and cut to 31.
            S(33);
            const int16_t length = i16(pascal<API_SendMessage>(list, win16::LB_GETTEXTLEN, u16(index), 0));
            if (length < static_cast<int16_t>(kTextRoom)) {
                S(34);
                pascal<API_SendMessage>(list, win16::LB_GETTEXT, u16(index), static_cast<int32_t>(text));
            } else if (length < static_cast<int16_t>(kItemRoom)) {
                S(40);
                pascal<API_SendMessage>(list, win16::LB_GETTEXT, u16(index), static_cast<int32_t>(buffer));
                mem_copy(text, buffer, kTextRoom - 1);
                mem_wr8(fp_add(text, kTextRoom - 1), 0);
            }
            S(41);
            mem_wr16(selection, u16(index));
            S(42);
            pascal<API_ShowWindow>(list, win16::SW_HIDE);
            S(43);
            call_far<DispClass::LISTSELECT>(callback, port.get(), index, text);
            S(44);
            pascal<API_ShowWindow>(list, win16::SW_SHOW);
        }
        S(45);
        if (g_dialogResult == kListEnded && !multi) {
            result = kListChosen;
            break;
        }
    }
    if (!multi) {
        S(46);
        mem_wr16(selection, u16(pascal<API_SendMessage>(list, win16::LB_GETCURSEL, 0, 0)));
    }

    S(47);
    pascal<API_SetWindowLong>(hwnd, win16::GWL_WNDPROC, old_proc);
    S(48);
    pascal<API_FreeProcInstance>(instance);
    S(49);
    g_listDialogSnapshotValid = 0;
    S(50);
    call<GR_PortClose>(snapshot);
    S(51);
    pascal<API_DestroyWindow>(list);
    S(52);
    call<GR_DialogClose>(port.get());
    S(53);
    call<SetCurrentPort>(saved_port.get());
    S(54);
    g_listDialogMultiColumn = 0;
    return ax(result);
}

// 1098:1D56 ListDialogSubclassProc: the list dialog's procedure while the
// list runs: its paint from the snapshot, Escape and Return, the buttons
// and a double click in the list, and the mouse state.
uint32_t ListDialogSubclassProc(uint32_t site, uint16_t hwnd, uint16_t message, uint16_t wparam,
                                uint32_t lparam) {
    auto [f, S] = open_frame<FR_ListDialogSubclassProc>(site);
    const uint32_t ps = f.local_record<PaintStructRecord>(kLsPaint).addr;

    switch (message) {
        case win16::WM_PAINT: {
            S(1);
            const uint16_t hdc = pascal<API_BeginPaint>(hwnd, ps);
            S(2);
            pascal<API_SetBkMode>(hdc, win16::OPAQUE);
            pascal<API_SetTextColor>(hdc, kListTextColour);
            pascal<API_SetBkColor>(hdc, kListBkColour);
            S(3);
            if (g_listDialogSnapshotValid != 0) {
                const GrPort snap{g_listDialogSnapshotPort};
                pascal<API_BitBlt>(hdc, 0, 0, snap.width().get(), snap.height().get(), snap.dc().get(), 0, 0, win16::SRCCOPY);
            }
            S(4);
            pascal<API_EndPaint>(hwnd, ps);
            return dxax(uint32_t{0});
        }
        case win16::WM_CHAR:
            S(5);
            if (wparam == kListEscape) {
                g_dialogResult = kListCancelled;
                return dxax(uint32_t{0});
            }
            if (wparam == kListReturn) {
                g_dialogResult = kListEnded;
                return dxax(uint32_t{0});
            }
            break;
        case win16::WM_COMMAND:
            S(6);
            if (i16(wparam) == kListIdOk ||
                (i16(wparam) == kListIdList && hi16(lparam) == win16::LBN_DBLCLK)) {
                g_dialogResult = kListEnded;
                return dxax(uint32_t{1});
            }
            if (i16(wparam) == kListIdCancel) {
                g_dialogResult = kListCancelled;
                return dxax(uint32_t{1});
            }
            break;
        case win16::WM_LBUTTONDOWN:
        case win16::WM_LBUTTONUP: {
            S(7);
            g_mouseX = i16(lo16(lparam));
            g_mouseY = i16(hi16(lparam));
            g_mouseHwnd = hwnd;
            const int16_t down = message == win16::WM_LBUTTONDOWN ? 1 : 0;
            g_mouseAnyButtonDown = down;
            g_mouseButtonDown = down;
            return dxax(uint32_t{0});
        }
        default:
            break;
    }
    S(8);
    return dxax(static_cast<uint32_t>(pascal<API_DefDlgProc>(hwnd, message, wparam, static_cast<int32_t>(lparam))));
}

// 1098:F400 LoadIndStringRange: strings first..last of the string list,
// packed one after the other at the text cursor as NUL-ended texts, their
// addresses at the pointer cursor; both cursors advance and *count grows by
// one per string. An empty string ends the range.
void LoadIndStringRange(uint32_t site, int16_t list, int16_t first, int16_t last, uint32_t pool,
                        uint32_t items, uint32_t count) {
    auto [f, S] = open_frame<FR_LoadIndStringRange>(site);
    for (int16_t index = first; index <= last; ++index) {
        S(1);
        const uint32_t at = mem_rd32(pool);
        call<GetIndString>(at, list, index);
        S(2);
        call<PtoCstr>(at);
        S(3);
        if (mem_rd8(at) == 0) break;
        S(4);
        const uint32_t slot = mem_rd32(items);
        mem_wr32(slot, at);
        mem_wr32(items, fp_add(slot, 4));
        S(5);
        int32_t length = 0;
        while (mem_rd8(fp_add(at, length)) != 0) ++length;
        mem_wr32(pool, fp_add(at, length + 1));
        S(6);
        mem_wr16(count, u16(mem_rd16(count) + 1));
    }
}

// 1098:20F4 DrawIndStringInRect: one string of the string list drawn in the
// rectangle.
void DrawIndStringInRect(uint32_t site, int16_t list, int16_t index, uint32_t rect, int16_t flags,
                         int16_t colour) {
    auto [f, S] = open_frame<FR_DrawIndStringInRect>(site);
    const uint32_t buffer = f.local_block(kDsBuffer, kStringRoom).addr;
    S(1);
    call<GetIndString>(buffer, list, index);
    S(2);
    call<PtoCstr>(buffer);
    S(3);
    call<DrawTextInRect>(buffer, rect, flags, colour);
}
