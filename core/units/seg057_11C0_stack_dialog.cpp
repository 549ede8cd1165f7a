// The unit stack dialog: one row per unit of a stack of the human's units
// (picture, type name, veteran mark, home city). A click on a row wakes that
// unit and makes it the answer; the button or Return closes the dialog. With
// no row picked the answer is the stack's best defender. The rows are drawn
// into an off-screen port and copied to the dialog after every pick; a
// window procedure put in front of the dialog's own turns the clicks, the
// button and Return into the modal loop's answer.
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/units/unit_rules.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg057_11C0_stack_dialog_cpp {

using unit_rules::kNoLink;
using unit_rules::kUnitSlots;

// The dialog's template and its button, the loop's answer for the button; a
// row k answers k + 2.
constexpr int16_t kTemplate = 141;
constexpr int16_t kOpenFlags = 0;
constexpr int16_t kButton = 101;
constexpr int16_t kRowAnswerBase = 2;
constexpr uint16_t kReturnKey = 13;

// A row in the dialog is 33 pixels high and the list starts 5 pixels below
// the client area's top (the client is 33 n + 10 high); the list area ends 4
// pixels left of the button.
constexpr int16_t kRowPixels = 33;
constexpr int16_t kListMargins = 10;
constexpr int16_t kListGap = 4;
// The rows are drawn in logical coordinates: row k at 3 + 20 k, which the
// screen scale puts at pixel 4 + 32 k. A click picks the row drawn under it.
constexpr int16_t kDrawnRowTop = 4;
constexpr int16_t kDrawnRowPixels = 32;
// The logical places of a row's picture and texts.
constexpr int16_t kRowLogicalTop = 3;
constexpr int16_t kRowLogicalStep = 20;
constexpr int16_t kPictureX = 3;
constexpr int16_t kTextX = 25;
constexpr int16_t kNameDown = 1;
constexpr int16_t kHomeDown = 10;
constexpr int16_t kNameColour = 15;
constexpr int16_t kHomeColour = 14;
constexpr int16_t kUnitNames = 132;
constexpr uint16_t kVeteranMark = 0x42E7;

// The dialog's background: EGA colour 3, or the first interface colour in
// monochrome mode.
constexpr int kEgaBackground = 3;

// No row: DrawUnitStackList only draws.
constexpr int16_t kNoRow = -1;

// ShowUnitStackDialog's frame: the dialog's port pointer, the window, client
// and button rectangles, the button's item handle, the loop's answer and the
// off-screen port of the list.
constexpr int16_t kSdPort = -6;
constexpr int16_t kSdWindow = kSdPort - 8;
constexpr int16_t kSdClient = kSdWindow - 8;
constexpr int16_t kSdButton = kSdClient - 8;
constexpr int16_t kSdItem = kSdButton - 2;
constexpr int16_t kSdAnswer = kSdItem - 2;
constexpr int16_t kSdList = kSdAnswer - static_cast<int16_t>(GrPort::kSize);
constexpr uint16_t kSdLocalBytes = static_cast<uint16_t>(-2 - kSdList);
static_assert(kSdLocalBytes == 94);

// UnitStackDialogSubclassProc's frame: the list area and the button's
// rectangle and item handle.
constexpr int16_t kSpArea = -10;
constexpr int16_t kSpButton = kSpArea - 8;
constexpr int16_t kSpItem = kSpButton - 2;
constexpr uint16_t kSpLocalBytes = static_cast<uint16_t>(-2 - kSpItem);
static_assert(kSpLocalBytes == 18);

// The stack's list: the unit, then its next-in-stack links until the link
// ends, comes back to the unit or the dialog's rows are full. A link beyond
// the nation's slots (a damaged list) also ends it: the game read and, on a
// pick, wrote the bytes past the nation's records as a unit.
struct StackList {
    int16_t units[kUnitSlots];
    int16_t n;
};

StackList stack_list(int16_t nation, int16_t unit) {
    StackList list{};
    const int16_t rows = g_unitStackDlgMaxRows;
    const int16_t room = rows < kUnitSlots ? rows : kUnitSlots;
    int16_t u = unit;
    while (list.n < room) {
        list.units[list.n] = u;
        ++list.n;
        const uint8_t next = g_units[nation][u].nextInStack();
        if (next == kNoLink || next == unit || next >= kUnitSlots) break;
        u = next;
    }
    return list;
}

int16_t background_colour() {
    return g_monochromeMode != 0 ? int16_t{g_uiColors[0]}
                                 : int16_t{g_egaToSystemColor[kEgaBackground]};
}

}  // namespace seg057_11C0_stack_dialog_cpp

// 11C0:3023 ShowUnitStackDialog: the dialog over the stack of the nation's
// unit; gives the unit picked last, or the stack's best defender.
int16_t ShowUnitStackDialog(uint32_t site, int16_t nation, int16_t unit) {
    using namespace seg057_11C0_stack_dialog_cpp;
    auto [f, S] = open_frame<FR_ShowUnitStackDialog>(site);
    const Mem<uint32_t> port = f.local<uint32_t>(kSdPort);
    const RectRecord w = f.local_record<RectRecord>(kSdWindow);
    const RectRecord c = f.local_record<RectRecord>(kSdClient);
    const RectRecord b = f.local_record<RectRecord>(kSdButton);
    const Mem<uint16_t> item = f.local<uint16_t>(kSdItem);
    const Mem<int16_t> answer = f.local<int16_t>(kSdAnswer);
    const uint32_t list = f.local_block(kSdList, GrPort::kSize).addr;

    S(1);
    call<GetDesktopRect>(c.addr);
    g_unitStackDlgMaxRows = i16(div16(i16(c.bottom() - c.top() - kListMargins), kRowPixels));
    S(2);
    const uint16_t brush =
        call<CreateBrushForColorIndex>(int16_t{g_egaToSystemColor[kEgaBackground]});
    S(3);
    const int16_t n = stack_list(nation, unit).n;
    S(4);
    call_c(at(0x11C0'30C0, FR_GR_DialogOpen), GR_DialogOpen, kTemplate, kOpenFlags, port.addr);
    const WindowPort wp{port.get()};
    S(5);
    pascal<API_GetWindowRect>(wp.window().get(), w.addr);
    S(6);
    pascal<API_GetClientRect>(wp.window().get(), c.addr);

    S(7);
    const int16_t h = i16(kRowPixels * n + kListMargins);
    const int16_t old_client = i16(c.bottom() - c.top());
    const int16_t delta = i16(h - old_client);
    S(8);
    c.bottom() = i16(c.bottom() + delta);
    S(9);
    mem_copy(wp.rect().addr, c.addr, RectRecord::kSize);
    S(10);
    call<SizeWindow>(port.get(), i16(w.right() - w.left()),
                     i16(h + (w.bottom() - w.top() - old_client)), int16_t{0});

    S(11);
    call<GetDItem>(port.get(), kButton, 0u, item.addr, b.addr, int16_t{0});
    S(12);
    pascal<API_MoveWindow>(item.get(), b.left().get(), i16(b.top() + delta),
                           i16(b.right() - b.left()), i16(b.bottom() - b.top()), 1);
    S(13);
    b.top() = i16(b.top() + delta);
    b.bottom() = i16(b.bottom() + delta);

    S(14);
    call<CenterWindowPortOnScreen>(port.get());
    S(15);
    pascal<API_ShowWindow>(wp.window().get(), win16::SW_SHOW);
    S(16);
    pascal<API_GetClientRect>(wp.window().get(), c.addr);
    S(17);
    call<SetCurrentPort>(port.get());

    S(18);
    const int16_t colour = background_colour();
    S(19);
    call<SetBackColorIndex>(colour);
    S(20);
    pascal<API_FillRect>(wp.dc().get(), c.addr, brush);
    S(21);
    c.right() = i16(b.left() - kListGap);

    S(22);
    const uint16_t colours = call<GetWindowPortColorTable>(port.get());
    call<GR_PortOpen>(list, c.addr, colours, 0u);
    S(23);
    call<SetGrPort>(list);
    S(24);
    call<SetBackColorIndex>(colour);
    S(25);
    pascal<API_FillRect>(GrPort{list}.dc().get(), c.addr, brush);

    S(26);
    int16_t result = call<DrawUnitStackList>(nation, unit, kNoRow);
    S(27);
    call<CopyPortToWindow>(list, port.get(), c.addr, c.addr);
    for (;;) {
        S(28);
        call<RunUnitStackDialogLoop>(port.get(), answer.addr);
        S(29);
        if (answer == kButton) break;
        S(30);
        call<SetGrPort>(list);
        S(31);
        call<SetBackColorIndex>(colour);
        S(32);
        result = call_c(at(0x11C0'334F, FR_DrawUnitStackList), DrawUnitStackList, nation, unit,
                        i16(answer - kRowAnswerBase));
        S(33);
        call<CopyPortToWindow>(list, port.get(), c.addr, c.addr);
    }

    S(34);
    pascal<API_DeleteObject>(brush);
    S(35);
    call<GR_PortClose>(list);
    S(36);
    call<GR_DialogClose>(port.get());
    S(37);
    call<SetGrPort>(g_mapOffscreenPort.addr);
    S(38);
    const UnitRecord u = g_units[nation][unit];
    call<RedrawMapSquare>(int16_t{u.x()}, int16_t{u.y()});
    S(39);
    call<FlushInputEvents>();
    return ax(result);
}

// 11C0:3407 DrawUnitStackList: the stack's rows drawn into the current port;
// a row 0..n-1 is picked first: its unit is woken and becomes the answer,
// which is otherwise the stack's best defender.
int16_t DrawUnitStackList(uint32_t site, int16_t nation, int16_t unit, int16_t row) {
    using namespace seg057_11C0_stack_dialog_cpp;
    auto [f, S] = open_frame<FR_DrawUnitStackList>(site);
    S(1);
    int16_t result = call<FindBestDefenderOnSquare>(nation, unit);
    S(2);
    const StackList list = stack_list(nation, unit);
    S(3);
    if (row >= 0 && row < list.n) {
        S(4);
        result = list.units[row];
        const UnitRecord u = g_units[nation][result];
        S(5);
        if ((u.flags() & unit_rules::kWorkOrder) != 0) {
            S(6);
            u.movesLeft() = i8(g_unitTypes[u.type()].moves() * unit_rules::kThirds);
        }
        S(7);
        u.flags() = u8(u.flags() & unit_rules::kKeptWhenWoken);
        S(8);
        u.gotoX() = unit_rules::kNoGoto;
    }
    for (int16_t k = 0; k < list.n; ++k) {
        const UnitRecord u = g_units[nation][list.units[k]];
        const int16_t y = i16(kRowLogicalTop + kRowLogicalStep * k);
        S(9);
        call<DrawUnitAt>(nation, list.units[k], kPictureX, y);
        S(10);
        call<rt_strcpy>(g_messageText.addr, call<GetIndCString>(kUnitNames, int16_t{u.type()}));
        S(11);
        if ((u.flags() & unit_rules::kVeteran) != 0) {
            S(12);
            call<rt_strcat>(g_messageText.addr, ds(kVeteranMark));
        }
        S(13);
        call<DrawScreenText>(g_messageText.addr, kTextX, i16(y + kNameDown), kNameColour);
        S(14);
        g_messageText[0] = 0;
        S(15);
        const uint8_t home = u.homeCity();
        call<AppendCityName>(home == unit_rules::kNoHome ? int16_t{-1} : int16_t{home});
        S(16);
        call<DrawScreenText>(g_messageText.addr, kTextX, i16(y + kHomeDown), kHomeColour);
    }
    return ax(result);
}

// 11C0:F180 RunUnitStackDialogLoop: the dialog's modal loop with the unit
// stack procedure in front of the dialog's own; the answer (101, or a row +
// 2) goes to resultAddress. Gives 1.
int16_t RunUnitStackDialogLoop(uint32_t site, uint32_t port, uint32_t resultAddress) {
    auto [f, S] = open_frame<FR_RunUnitStackDialogLoop>(site);
    const uint16_t window = WindowPort{port}.window();
    S(1);
    g_unitStackDlgPort = port;
    S(2);
    const uint32_t proc =
        pascal<API_MakeProcInstance>(FR_UnitStackDialogSubclassProc.address, g_hInstance.get());
    S(3);
    const int32_t previous =
        pascal<API_SetWindowLong>(window, win16::GWL_WNDPROC, static_cast<int32_t>(proc));
    S(4);
    g_modalInputResult = 0;
    for (;;) {
        S(5);
        if (g_modalInputResult != 0) break;
        S(6);
        if (pascal<API_PeekMessage>(g_msg.addr, 0, 0, 0, win16::PM_REMOVE) != 0) {
            S(7);
            pascal<API_IsDialogMessage>(window, g_msg.addr);
        }
    }
    S(8);
    mem_wr16(resultAddress, u16(g_modalInputResult.get()));
    S(9);
    pascal<API_SetWindowLong>(window, win16::GWL_WNDPROC, previous);
    S(10);
    pascal<API_FreeProcInstance>(proc);
    return ax(int16_t{1});
}

// 11C0:3702 UnitStackDialogSubclassProc: Return and the button close the
// dialog, a left click pressed and released in the list picks the row under
// the pointer; everything else goes to the dialog's own procedure.
uint32_t UnitStackDialogSubclassProc(uint32_t site, uint16_t hwnd, uint16_t message,
                                     uint16_t wparam, uint32_t lparam) {
    using namespace seg057_11C0_stack_dialog_cpp;
    auto [f, S] = open_frame<FR_UnitStackDialogSubclassProc>(site);
    const RectRecord area = f.local_record<RectRecord>(kSpArea);
    const uint32_t button = f.local_block(kSpButton, RectRecord::kSize).addr;
    const uint32_t item = f.local_block(kSpItem, 2).addr;

    // Is the pointer in the list area: the client rectangle up to 4 pixels
    // left of the button?
    auto in_list = [&](Marks<FR_UnitStackDialogSubclassProc>::Ordinal at) {
        S(at);
        pascal<API_GetClientRect>(hwnd, area.addr);
        call<GetDItem>(g_unitStackDlgPort.get(), kButton, 0u, item, button, int16_t{0});
        area.right() = i16(RectRecord{button}.left() - kListGap);
        return pascal<API_PtInRect>(area.addr, lparam) != 0;
    };

    switch (message) {
        case win16::WM_CHAR:
            S(1);
            if (wparam == kReturnKey) {
                S(2);
                pascal<API_SendMessage>(hwnd, win16::WM_COMMAND, u16(kButton), 0);
                return dxax(uint32_t{0});
            }
            break;
        case win16::WM_COMMAND:
            S(3);
            if (i16(wparam) == kButton) {
                S(4);
                g_modalInputResult = kButton;
                return dxax(uint32_t{1});
            }
            break;
        case win16::WM_LBUTTONDOWN:
            S(5);
            g_unitStackDlgClickPt[0] = i16(lo16(lparam));
            g_unitStackDlgClickPt[1] = i16(hi16(lparam));
            if (in_list(6)) {
                S(7);
                g_unitStackDlgMouseDown = 1;
            }
            return dxax(uint32_t{0});
        case win16::WM_LBUTTONUP:
            S(8);
            if (g_unitStackDlgMouseDown == 1) {
                S(9);
                g_unitStackDlgClickPt[0] = i16(lo16(lparam));
                g_unitStackDlgClickPt[1] = i16(hi16(lparam));
                if (in_list(10)) {
                    S(11);
                    const int16_t y = g_unitStackDlgClickPt[1];
                    g_modalInputResult =
                        i16(div16(i16(y - kDrawnRowTop), kDrawnRowPixels) + kRowAnswerBase);
                }
            }
            S(12);
            g_unitStackDlgMouseDown = 0;
            return dxax(uint32_t{0});
        default:
            break;
    }
    S(13);
    return dxax(static_cast<uint32_t>(
        pascal<API_DefDlgProc>(hwnd, message, wparam, static_cast<int32_t>(lparam))));
}
