// The game's dialogs: each opened from its template as a window port that
// carries the game's fonts and master palette, kept on a stack of open
// dialogs; their item texts, the error box, the save-as dialog, and the two
// procedures every game dialog runs on.
#include "core/gen/seg/seg019_1090.h"
#include "core/gen/seg/seg020_1098.h"
#include "core/gen/seg/seg031_10F0.h"
#include "core/gen/seg/seg033_1100.h"
#include "core/gen/seg/seg066_1208.h"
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
// The range is inclusive, ten ids in all, and takes in the OK and Cancel buttons, 101 and 102.
constexpr int16_t kLastCommonItem = 110;
constexpr int16_t kCommonItemFont = 16;
constexpr int16_t kFirstCustomizeItem = 803;
constexpr int16_t kLastCustomizeItem = 818;
// GR_DialogOpen's flags.
constexpr int16_t kOpenCentred = 0x01;
// The flags are separate bits and combine: 0x41 opens a dialog both centred and shown.
constexpr int16_t kOpenShown = 0x40;

constexpr int16_t kNormalCursor = 129;
// Slots 0 to 9 are valid, and the depth counter may reach 10 when the stack is full.
constexpr int16_t kDialogStackSlots = 10;

// The dialog items' buttons and keys.
constexpr uint16_t kIdOk = 101;
constexpr uint16_t kIdCancel = 102;
constexpr uint16_t kKeyReturn = 13;
constexpr int16_t kResultOk = 1;
constexpr int16_t kResultCancel = -1;

// Windows messages and values the procedures use.
constexpr uint16_t kWmSetFont = 0x0030;
constexpr uint16_t kWmCtlColor = 0x0019;
constexpr uint16_t kWmInitDialog = 0x0110;
constexpr uint16_t kWmCommand = 0x0111;
constexpr uint16_t kWmChar = 0x0102;
constexpr uint16_t kWmLButtonDown = 0x0201;
constexpr uint16_t kWmLButtonUp = 0x0202;
constexpr int16_t kSwShow = 5;
constexpr int16_t kOpaque = 2;
// All three colour bytes are equal here and in the background colour, so both are greys and the
// byte order does not matter.
constexpr uint32_t kDialogTextColour = 0x202020;
constexpr uint32_t kDialogBackColour = 0xC0C0C0;

// The error box: its first character picks the icon.
constexpr uint16_t kMbIconHand = 0x10;
constexpr uint16_t kMbIconQuestion = 0x20;
constexpr uint16_t kMbIconExclamation = 0x30;
// The caption has room for 63 characters and the closing zero.
constexpr uint16_t kErrorCaptionBytes = 64;

// Dialog base units convert pixels back to dialog units: 4 per base unit
// across, 8 down.
constexpr int16_t kDluPerBaseX = 4;
constexpr int16_t kDluPerBaseY = 8;

// As a length-prefixed string this is one length byte and up to 255 characters; as a C string, 255
// characters and the closing zero.
constexpr uint16_t kTextBufferBytes = 256;

}  // namespace

// 1098:124F GR_DialogOpen
int16_t GR_DialogOpen(uint32_t site, int16_t templateId, int16_t flags, uint32_t out) {
    // Returns 0 when the dialog is open and 1 when its window could not be created. In the second
    // case out is not written and the dialog stack is unchanged, so the caller must check the
    // result before using the port.
    FrameGuard f(FR_GR_DialogOpen, site);
    // The window and client rectangles at BP-10 and BP-18; GetDItem's item
    // handle at BP-20 and rectangle at BP-28.
    const RectRecord window{f.local_block(-10, RectRecord::kSize).addr};
    const RectRecord client{f.local_block(-18, RectRecord::kSize).addr};
    const uint32_t item = f.local_block(-20, 2).addr;
    const uint32_t item_rect = f.local_block(-28, RectRecord::kSize).addr;

    stmt(st(FR_GR_DialogOpen, 1));
    call_c(after(st(FR_GR_DialogOpen, 1), FR_SetGameCursor), SetGameCursor, kNormalCursor);
    stmt(st(FR_GR_DialogOpen, 2));
    // A dialog opened from another dialog gets that one as parent; the first gets the map window.
    // This must be read before g_currentDialogPort is set to the new port further down.
    const uint16_t parent = g_currentDialogPort != 0
                                ? WindowPort{g_currentDialogPort}.window().get()
                                : g_mapWindowPort.window().get();
    stmt(st(FR_GR_DialogOpen, 3));
    // The procedure instance has to live as long as the window, so it is stored in the port and
    // GR_DialogClose frees it.
    const uint32_t instance = call_pascal(after(st(FR_GR_DialogOpen, 3)), API_MakeProcInstance,
                                          FR_DlgProc.address, g_hInstance.get());
    stmt(st(FR_GR_DialogOpen, 4));
    // A template name with a zero high word is taken by Windows as a resource number, which is why
    // the id is widened from an unsigned 16-bit value: 143 becomes 0x0000008F.
    const uint16_t hwnd =
        call_pascal(after(st(FR_GR_DialogOpen, 4)), API_CreateDialog, g_hInstance.get(),
                    uint32_t{u16(templateId)}, parent, instance);
    stmt(st(FR_GR_DialogOpen, 5));
    if (hwnd == 0) {
        stmt(st(FR_GR_DialogOpen, 6));
        // No port exists yet to carry the instance to GR_DialogClose, so it is freed here.
        call_pascal(after(st(FR_GR_DialogOpen, 6)), API_FreeProcInstance, instance);
        return ax(int16_t{1});
    }
    stmt(st(FR_GR_DialogOpen, 7));
    if (templateId == kCustomizeTemplate || templateId == kGenericTemplate) {
        stmt(st(FR_GR_DialogOpen, 8));
        // The size goes through globals with a request flag. A request already set on entry is
        // honoured for other templates too, but for these two its width and height are replaced.
        g_dialogFixedSizeRequest = 1;
        g_dialogFixedWidth = kFixedClientWidth;
        g_dialogFixedHeight = kFixedClientHeight;
    }
    stmt(st(FR_GR_DialogOpen, 9));
    if (g_dialogFixedSizeRequest != 0) {
        stmt(st(FR_GR_DialogOpen, 10));
        call_pascal(after(st(FR_GR_DialogOpen, 10)), API_GetWindowRect, hwnd, window.addr);
        stmt(st(FR_GR_DialogOpen, 11));
        call_pascal(after(st(FR_GR_DialogOpen, 11)), API_GetClientRect, hwnd, client.addr);
        stmt(st(FR_GR_DialogOpen, 12));
        // The frame's share of the window around a client of the fixed size
        // (the client rectangle's left and top, 0, come in with it).
        const int16_t width = i16(g_dialogFixedWidth + (window.right() - window.left()) -
                                  (client.right() - client.left()));
        // Window size minus client size is the frame's share. For a window 350 high with a client
        // of 322 the frame takes 28, and a client of 320 needs a window of 320 + 28 = 348.
        const int16_t height = i16(g_dialogFixedHeight + (window.bottom() - window.top()) -
                                   (client.bottom() - client.top()));
        // The top left corner stays where Windows put it; only the size changes. The last argument
        // 0 asks for no repaint.
        call_pascal(after(st(FR_GR_DialogOpen, 12)), API_MoveWindow, hwnd, window.left().get(),
                    window.top().get(), width, height, 0);
        stmt(st(FR_GR_DialogOpen, 13));
        // The request serves one dialog. Left set, it would force the same size on the next one.
        g_dialogFixedSizeRequest = 0;
    } else {
        // The template's numbers are pixels: the window rectangle converted
        // back to dialog units is where the dialog goes.
        stmt(st(FR_GR_DialogOpen, 14));
        call_pascal(after(st(FR_GR_DialogOpen, 14)), API_GetWindowRect, hwnd, window.addr);
        stmt(st(FR_GR_DialogOpen, 15));
        // Source and destination are the same rectangle, which works because PixelsToDialogUnits
        // converts in a copy of its own.
        call_c(after(st(FR_GR_DialogOpen, 15), FR_PixelsToDialogUnits), PixelsToDialogUnits,
               window.addr, window.addr);
        stmt(st(FR_GR_DialogOpen, 16));
        // With base units of 8 x 16, a window from left 200 to right 600 was converted to 100 and
        // 300, so it is moved to x 100 and made 200 wide.
        call_pascal(after(st(FR_GR_DialogOpen, 16)), API_MoveWindow, hwnd, window.left().get(),
                    window.top().get(), i16(window.right() - window.left()),
                    i16(window.bottom() - window.top()), 0);
    }
    stmt(st(FR_GR_DialogOpen, 17));
    const uint32_t port =
        call_c(after(st(FR_GR_DialogOpen, 17), FR_NewPtr), NewPtr, uint32_t{WindowPort::kSize});
    // The game wrote the new port through a null pointer when the block
    // could not be had; this stops with the limit named instead.
    if (port == 0) {
        vm_fault(FaultKind::NotEmulated, out, "no memory for a dialog's 24-byte window port");
    }
    const WindowPort p{port};
    stmt(st(FR_GR_DialogOpen, 18));
    mem_wr32(out, port);
    stmt(st(FR_GR_DialogOpen, 19));
    // Kept for GR_DialogClose, which frees it once the window is gone.
    p.dialogProc() = instance;
    stmt(st(FR_GR_DialogOpen, 20));
    p.window() = hwnd;
    stmt(st(FR_GR_DialogOpen, 21));
    p.dc() = call_pascal(after(st(FR_GR_DialogOpen, 21)), API_GetDC, hwnd);
    for (int16_t id = kFirstCommonItem; id <= kLastCommonItem; ++id) {
        stmt(st(FR_GR_DialogOpen, 22));
        const uint16_t control =
            call_pascal(after(st(FR_GR_DialogOpen, 22)), API_GetDlgItem, hwnd, id);
        // A template need not have every id of the range; a missing item is passed over.
        if (control == 0) continue;
        stmt(st(FR_GR_DialogOpen, 23));
        // The handle and rectangle written to item and item_rect are not read here, so the call is
        // made for its effect on the item. The last argument is 1, where the item text functions
        // pass 0.
        call_c(after(st(FR_GR_DialogOpen, 23), FR_GetDItem), GetDItem, port, id, 0u, item,
               item_rect, 1);
        stmt(st(FR_GR_DialogOpen, 24));
        // The control only uses the font and does not own it; g_zanFonts keeps it for other
        // dialogs. The final 0 asks for no immediate redraw.
        call_pascal(after(st(FR_GR_DialogOpen, 24)), API_SendMessage, control, kWmSetFont,
                    g_zanFonts[kCommonItemFont].get(), 0);
    }
    stmt(st(FR_GR_DialogOpen, 25));
    if (templateId == kCustomizeTemplate) {
        // Ids 803 to 818 are tried, sixteen in all, and missing ones are passed over as above.
        for (int16_t id = kFirstCustomizeItem; id <= kLastCustomizeItem; ++id) {
            stmt(st(FR_GR_DialogOpen, 26));
            if (call_pascal(after(st(FR_GR_DialogOpen, 26)), API_GetDlgItem, hwnd, id) == 0)
                continue;
            stmt(st(FR_GR_DialogOpen, 27));
            call_c(after(st(FR_GR_DialogOpen, 27), FR_GetDItem), GetDItem, port, id, 0u, item,
                   item_rect, 1);
        }
    }
    stmt(st(FR_GR_DialogOpen, 28));
    // Centring comes after the window has its final size; done earlier, the resize would leave it
    // off centre.
    if ((flags & kOpenCentred) != 0) {
        stmt(st(FR_GR_DialogOpen, 29));
        call_c(after(st(FR_GR_DialogOpen, 29), FR_CenterWindowPortOnScreen),
               CenterWindowPortOnScreen, port);
    }
    stmt(st(FR_GR_DialogOpen, 30));
    call_c(after(st(FR_GR_DialogOpen, 30), FR_SetCurrentPort), SetCurrentPort, port);
    stmt(st(FR_GR_DialogOpen, 31));
    // Without this flag no ShowWindow call is made here, so a caller can finish filling in the
    // items first.
    if ((flags & kOpenShown) != 0) {
        stmt(st(FR_GR_DialogOpen, 32));
        call_pascal(after(st(FR_GR_DialogOpen, 32)), API_ShowWindow, hwnd, kSwShow);
    }
    stmt(st(FR_GR_DialogOpen, 33));
    // The rectangle is taken after the moves, so the port records where the dialog ended up, in
    // screen coordinates.
    call_pascal(after(st(FR_GR_DialogOpen, 33)), API_GetWindowRect, hwnd, p.rect().addr);
    stmt(st(FR_GR_DialogOpen, 34));
    // This zeroes the port's palette field, so it has to run before the handle is stored below.
    call_c(after(st(FR_GR_DialogOpen, 34), FR_InitPortPalette), InitPortPalette, port);
    stmt(st(FR_GR_DialogOpen, 35));
    // The palette is shared by the dialogs and not owned by the port, which is why GR_DialogClose
    // does not delete it.
    p.palette() = g_hGodPalette;
    stmt(st(FR_GR_DialogOpen, 36));
    // Unlike the palette, this table belongs to the port alone, and GR_DialogClose frees it.
    p.paletteTable() = call_pascal(after(st(FR_GR_DialogOpen, 36)), API_GlobalAlloc,
                                   kGmemMoveableZeroInit, kPaletteCopyBytes);
    // The master palette and the new table are locked and unlocked again;
    // nothing is copied, so the table starts all black with flags 0.
    stmt(st(FR_GR_DialogOpen, 37));
    call_pascal(after(st(FR_GR_DialogOpen, 37)), API_GlobalLock, g_hGodLogPalette.get());
    stmt(st(FR_GR_DialogOpen, 38));
    call_pascal(after(st(FR_GR_DialogOpen, 38)), API_GlobalLock, p.paletteTable().get());
    stmt(st(FR_GR_DialogOpen, 39));
    call_pascal(after(st(FR_GR_DialogOpen, 39)), API_GlobalUnlock, g_hGodLogPalette.get());
    stmt(st(FR_GR_DialogOpen, 40));
    call_pascal(after(st(FR_GR_DialogOpen, 40)), API_GlobalUnlock, p.paletteTable().get());
    stmt(st(FR_GR_DialogOpen, 41));
    // The final 0 selects the palette as a foreground one and not forced into the background.
    // Realizing acts on the palette selected in the context, so the selection must come first.
    call_pascal(after(st(FR_GR_DialogOpen, 41)), API_SelectPalette, p.dc().get(),
                g_hGodPalette.get(), 0);
    stmt(st(FR_GR_DialogOpen, 42));
    call_pascal(after(st(FR_GR_DialogOpen, 42)), API_RealizePalette, p.dc().get());
    stmt(st(FR_GR_DialogOpen, 43));
    g_currentDialogPort = port;
    // The game wrote an eleventh port over the depth counter that follows the
    // ten entries; this stops with the limit named instead.
    if (g_dialogDepth >= kDialogStackSlots) {
        vm_fault(FaultKind::NotEmulated, g_dialogDepth.addr,
                 "dialog stack full: ten dialogs are open already");
    }
    stmt(st(FR_GR_DialogOpen, 44));
    // The depth is the index of the next free slot. With two dialogs open the new port goes into
    // slot 2 and the depth becomes 3, so the top dialog is at depth - 1 and equals
    // g_currentDialogPort.
    g_dialogPortStack[g_dialogDepth] = port;
    stmt(st(FR_GR_DialogOpen, 45));
    ++g_dialogDepth;
    stmt(st(FR_GR_DialogOpen, 46));
    mem_wr32(out, port);
    return ax(int16_t{0});
}

// 1098:1612 GR_DialogClose
void GR_DialogClose(uint32_t site, uint32_t port) {
    // The port must be the one on top of the stack. The code below takes the top entry off without
    // comparing it with port, so nested dialogs have to be closed in reverse order of opening.
    FrameGuard f(FR_GR_DialogClose, site);
    const WindowPort p{port};
    stmt(st(FR_GR_DialogClose, 1));
    call_pascal(after(st(FR_GR_DialogClose, 1)), API_DestroyWindow, p.window().get());
    // The game counted down past an empty stack and wrote the next dialog
    // below it, over the cached palette; this stops with the limit named.
    if (g_dialogDepth <= 0) {
        vm_fault(FaultKind::NotEmulated, port, "dialog stack empty: no dialog is open to close");
    }
    stmt(st(FR_GR_DialogClose, 2));
    --g_dialogDepth;
    stmt(st(FR_GR_DialogClose, 3));
    // The dialog underneath becomes current again. Going from depth 2 to 1 brings back slot 0;
    // going from 1 to 0 sets 0, and the next GR_DialogOpen then uses the map window as parent.
    g_currentDialogPort = g_dialogDepth > 0 ? g_dialogPortStack[g_dialogDepth - 1].get() : 0u;
    stmt(st(FR_GR_DialogClose, 4));
    // DestroyWindow still sends messages to the dialog procedure through this instance, so it can
    // be freed only after the window is destroyed.
    call_pascal(after(st(FR_GR_DialogClose, 4)), API_FreeProcInstance, p.dialogProc().get());
    stmt(st(FR_GR_DialogClose, 5));
    if (p.paletteTable() != 0) {
        stmt(st(FR_GR_DialogClose, 6));
        call_pascal(after(st(FR_GR_DialogClose, 6)), API_GlobalFree, p.paletteTable().get());
    }
    stmt(st(FR_GR_DialogClose, 7));
    // The port's memory is about to be freed, so g_graf must not go on pointing at it. If another
    // port is current, it is left alone.
    if (g_graf == port) {
        stmt(st(FR_GR_DialogClose, 8));
        g_graf = 0;
    }
    stmt(st(FR_GR_DialogClose, 9));
    // The window, instance and table handles were all read out of this block, so it is released
    // after them.
    call_c(after(st(FR_GR_DialogClose, 9), FR_DisposPtr), DisposPtr, port);
    // The map behind the closed dialog is redrawn.
    stmt(st(FR_GR_DialogClose, 10));
    // The redraw is skipped when there is no map window.
    if (g_mapWindowPort.window() != 0) {
        stmt(st(FR_GR_DialogClose, 11));
        call_c(at(0x1098'16DB, FR_RestoreMapAfterDialog), RestoreMapAfterDialog,
               g_mapWindowPort.addr);
    }
}

// 1098:F440 PixelsToDialogUnits
void PixelsToDialogUnits(uint32_t site, uint32_t source, uint32_t destination) {
    FrameGuard f(FR_PixelsToDialogUnits, site);
    const RectRecord r{f.local_block(-10, RectRecord::kSize).addr};
    stmt(st(FR_PixelsToDialogUnits, 1));
    // The low word is the average character width and the high word the height of the system font;
    // they divide the horizontal and vertical values.
    const uint32_t base = call_pascal(after(st(FR_PixelsToDialogUnits, 1)), API_GetDialogBaseUnits);
    const int16_t bx = i16(lo16(base));
    const int16_t by = i16(hi16(base));
    stmt(st(FR_PixelsToDialogUnits, 2));
    // Converting in a local copy lets the caller pass one rectangle as both source and
    // destination.
    mem_copy(r.addr, source, RectRecord::kSize);
    stmt(st(FR_PixelsToDialogUnits, 3));
    // With a base height of 16, 240 pixels become 240 * 8 / 16 = 120. The product is cut to 16
    // bits before the division, so y values must stay below 4096.
    r.top() = div16(i16(r.top() * kDluPerBaseY), by);
    stmt(st(FR_PixelsToDialogUnits, 4));
    // With a base width of 8, 200 pixels become 200 * 4 / 8 = 100. The factor is 4 here, so x
    // values must stay below 8192.
    r.left() = div16(i16(r.left() * kDluPerBaseX), bx);
    stmt(st(FR_PixelsToDialogUnits, 5));
    r.right() = div16(i16(r.right() * kDluPerBaseX), bx);
    stmt(st(FR_PixelsToDialogUnits, 6));
    r.bottom() = div16(i16(r.bottom() * kDluPerBaseY), by);
    stmt(st(FR_PixelsToDialogUnits, 7));
    mem_copy(destination, r.addr, RectRecord::kSize);
}

// 1098:F2C0 GetDialogItemText
void GetDialogItemText(uint32_t site, uint32_t port, int16_t id, uint32_t destination) {
    FrameGuard f(FR_GetDialogItemText, site);
    // GetDItem's item handle at BP-4 and rectangle at BP-12; the text at BP-268.
    const uint32_t item = f.local_block(-4, 2).addr;
    const uint32_t rect = f.local_block(-12, RectRecord::kSize).addr;
    const uint32_t buffer = f.local_block(-268, kTextBufferBytes).addr;
    stmt(st(FR_GetDialogItemText, 1));
    call_c(after(st(FR_GetDialogItemText, 1), FR_GetDItem), GetDItem, port, id, 0u, item, rect, 0);
    stmt(st(FR_GetDialogItemText, 2));
    // The item handle is read from the frame only now, since GetDItem has just written it there.
    call_c(after(st(FR_GetDialogItemText, 2), FR_GetIText), GetIText, Mem<uint16_t>{item}.get(),
           buffer);
    stmt(st(FR_GetDialogItemText, 3));
    // The copy runs up to the closing zero and no length is passed, so the destination must have
    // room for the whole text.
    call_c(after(st(FR_GetDialogItemText, 3)), rt_strcpy, destination, buffer);
}

// 1098:F4C0 SetDialogItemText
void SetDialogItemText(uint32_t site, uint32_t port, int16_t id, int16_t list, int16_t index,
                       uint32_t text) {
    FrameGuard f(FR_SetDialogItemText, site);
    // GetDItem's item handle at BP-4 and rectangle at BP-12; the
    // length-prefixed text at BP-268.
    const uint32_t item = f.local_block(-4, 2).addr;
    const uint32_t rect = f.local_block(-12, RectRecord::kSize).addr;
    const uint32_t buffer = f.local_block(-268, kTextBufferBytes).addr;
    stmt(st(FR_SetDialogItemText, 1));
    // A non-zero index wins: the string then comes from the list and text is ignored, even if it
    // is given. Text is used only with index 0, and list is then not read.
    if (index != 0) {
        stmt(st(FR_SetDialogItemText, 2));
        call_c(after(st(FR_SetDialogItemText, 2), FR_GetIndString), GetIndString, buffer, list,
               index);
    } else if (text != 0) {
        stmt(st(FR_SetDialogItemText, 3));
        // The text is copied first because CtoPstr changes its buffer in place, and the caller's
        // string must stay as it is. Up to 255 characters fit: "Map" becomes the length byte 3
        // followed by the three letters.
        call_c(after(st(FR_SetDialogItemText, 3)), rt_strcpy, buffer, text);
        stmt(st(FR_SetDialogItemText, 4));
        call_c(after(st(FR_SetDialogItemText, 4), FR_CtoPstr), CtoPstr, buffer);
    } else {
        stmt(st(FR_SetDialogItemText, 5));
        // A length byte of 0 is an empty string, so index 0 with a null text clears the item.
        mem_wr8(buffer, 0);
    }
    stmt(st(FR_SetDialogItemText, 6));
    call_c(after(st(FR_SetDialogItemText, 6), FR_GetDItem), GetDItem, port, id, 0u, item, rect, 0);
    stmt(st(FR_SetDialogItemText, 7));
    // SetIText is given the length-prefixed form, which the three branches above each leave in the
    // buffer.
    call_c(after(st(FR_SetDialogItemText, 7), FR_SetIText), SetIText, Mem<uint16_t>{item}.get(),
           buffer);
}

// 1098:28E4 ShowErrorMessage
int16_t ShowErrorMessage(uint32_t site, uint32_t text, uint32_t /*unused*/) {
    FrameGuard f(FR_ShowErrorMessage, site);
    const uint32_t caption = f.local_block(-2 - kErrorCaptionBytes, kErrorCaptionBytes).addr;
    uint16_t style = 0;
    stmt(st(FR_ShowErrorMessage, 1));
    // The text is read here at once, so it must not be null. An empty text reads as 0 and takes
    // the default branch.
    switch (mem_rd8(text)) {
        case '?':
            style = kMbIconQuestion;
            break;
        case '*':
            style = kMbIconHand;
            break;
        case '!':
            style = kMbIconExclamation;
            break;
        default:
            break;
    }
    stmt(st(FR_ShowErrorMessage, 2));
    // The first character is dropped only if it chose an icon: "!Disk full" shows "Disk full" with
    // the exclamation icon, while "Disk full" is shown whole with none.
    if (style != 0) text = fp_add(text, 1);
    stmt(st(FR_ShowErrorMessage, 3));
    call_c(after(st(FR_ShowErrorMessage, 3)), rt_strcpy, caption, g_szZanErrorCaption.addr);
    stmt(st(FR_ShowErrorMessage, 4));
    // Style 0 and the three icon values leave the button bits at 0, so the box has a single OK
    // button, and it is owned by the map window.
    return ax(call_pascal(after(st(FR_ShowErrorMessage, 4)), API_MessageBox,
                          g_mapWindowPort.window().get(), text, caption, style));
}

// 1098:26D4 ShowSaveFileDialog
int16_t ShowSaveFileDialog(uint32_t site, uint32_t fileSpec, uint32_t title, uint32_t defaultName) {
    FrameGuard f(FR_ShowSaveFileDialog, site);
    stmt(st(FR_ShowSaveFileDialog, 1));
    const int16_t chosen =
        call_c(after(st(FR_ShowSaveFileDialog, 1), FR_ChooseFileToSave), ChooseFileToSave,
               g_mapWindowPort.window().get(), fileSpec, title, defaultName);
    stmt(st(FR_ShowSaveFileDialog, 2));
    // The sense is turned round: a non-zero answer from ChooseFileToSave gives 0 and a zero answer
    // gives 1, so 0 means success as it does for GR_DialogOpen.
    return ax(static_cast<int16_t>(chosen != 0 ? 0 : 1));
}

// 1098:16E2 DlgProc
uint32_t DlgProc(uint32_t site, uint16_t hwnd, uint16_t message, uint16_t wparam,
                 uint32_t /*lparam*/) {
    FrameGuard f(FR_DlgProc, site);
    stmt(st(FR_DlgProc, 1));
    switch (message) {
        case kWmInitDialog:
            // A non-zero answer lets Windows give the focus to the default control itself.
            return dxax(uint32_t{1});
        case kWmCtlColor:
            stmt(st(FR_DlgProc, 2));
            // For this message wparam is the device context of the control about to be drawn.
            // Opaque mode makes the background colour set below fill the space behind the text.
            call_pascal(after(st(FR_DlgProc, 2)), API_SetBkMode, wparam, kOpaque);
            stmt(st(FR_DlgProc, 3));
            call_pascal(after(st(FR_DlgProc, 3)), API_SetTextColor, wparam, kDialogTextColour);
            stmt(st(FR_DlgProc, 4));
            call_pascal(after(st(FR_DlgProc, 4)), API_SetBkColor, wparam, kDialogBackColour);
            // Windows paints the control's background with the returned brush. It stays owned by
            // g_hGrayBrush and is reused for later controls.
            return dxax(uint32_t{g_hGrayBrush});
        case kWmCommand:
            stmt(st(FR_DlgProc, 5));
            if (wparam == kIdOk) {
                stmt(st(FR_DlgProc, 6));
                // Only the result is recorded and the window stays open; closing it is left to
                // GR_DialogClose.
                g_dialogResult = kResultOk;
                return dxax(uint32_t{1});
            }
            stmt(st(FR_DlgProc, 7));
            if (wparam == kIdCancel) {
                stmt(st(FR_DlgProc, 8));
                g_dialogResult = kResultCancel;
                return dxax(uint32_t{1});
            }
            // Any other command is taken as a character.
            [[fallthrough]];
        case kWmChar:
            stmt(st(FR_DlgProc, 9));
            // A command reaches this test by falling through, so a command whose id is 13 acts
            // like the Return key as well.
            if (wparam == kKeyReturn) {
                stmt(st(FR_DlgProc, 10));
                // SendMessage returns only after the command has been handled, so Return takes the
                // same path as the OK button and the result is already set when this case ends.
                call_pascal(after(st(FR_DlgProc, 10)), API_SendMessage, hwnd, kWmCommand, kIdOk, 0);
            }
            return dxax(uint32_t{0});
        default:
            // Zero tells the dialog manager that the message was not handled here, so its default
            // handling goes on.
            return dxax(uint32_t{0});
    }
}

// 1098:1838 ZanDialogProc
uint32_t ZanDialogProc(uint32_t site, uint16_t hwnd, uint16_t message, uint16_t wparam,
                       uint32_t lparam) {
    FrameGuard f(FR_ZanDialogProc, site);
    stmt(st(FR_ZanDialogProc, 1));
    if (message == kWmLButtonDown || message == kWmLButtonUp) {
        const int16_t down = message == kWmLButtonDown ? 1 : 0;
        stmt(st(FR_ZanDialogProc, 2));
        // The position is packed as x in the low word and y in the high word, both signed:
        // 0x00500064 is x 100, y 80, and a low word of 0xFFFF is -1.
        g_mouseX = i16(lo16(lparam));
        stmt(st(FR_ZanDialogProc, 3));
        g_mouseY = i16(hi16(lparam));
        stmt(st(FR_ZanDialogProc, 4));
        // The coordinates are relative to the client area of this window, so they mean something
        // only together with its handle.
        g_mouseHwnd = hwnd;
        stmt(st(FR_ZanDialogProc, 5));
        g_mouseAnyButtonDown = down;
        // Both button flags get the same value here, 1 on press and 0 on release.
        stmt(st(FR_ZanDialogProc, 6));
        g_mouseButtonDown = down;
        // Left button messages end here and are not handed to DefDlgProc.
        return dxax(uint32_t{0});
    }
    stmt(st(FR_ZanDialogProc, 7));
    // DefDlgProc calls the dialog's own procedure, which GR_DialogOpen sets to DlgProc, before it
    // applies its defaults. That is how messages not taken above reach DlgProc.
    return dxax(static_cast<uint32_t>(call_pascal(after(st(FR_ZanDialogProc, 7)), API_DefDlgProc,
                                                  hwnd, message, wparam, lparam)));
}
