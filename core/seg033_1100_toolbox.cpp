// The game's toolbox-style routines: thin functions over Windows named after
// the classic Macintosh calls they stand for (memory pointers and handles,
// the current drawing port, rectangles, length-prefixed strings, dialog items,
// ticks, random draws and indexed strings). A few do nothing but enter and
// leave their frame.
//
// The current draw port is the far pointer g_graf: a WindowPort or the draw
// port embedded in a GrPort, of which these routines read the window (first
// word) and the device context (second word).
#include "core/gen/seg/seg002_1008.h"
#include "core/gen/seg/seg020_1098.h"
#include "core/gen/seg/seg033_1100.h"
#include "core/gen/seg/seg043_1150.h"
#include "core/gen/seg/seg051_1190.h"
#include "core/gen/seg/seg062_11E8.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_mem.h"
#include "rt/rt_rand.h"
#include "rt/rt_string.h"

using namespace gv;

namespace {

// The game's codes of HandToHand: an empty source block, no memory.
constexpr int16_t kHandEmptySource = -109;
constexpr int16_t kHandNoMemory = -108;
// The names the trace routine receives, and the string-list type code "STR#".
constexpr uint32_t kTraceHandToHand = ds(0x2D4E);
constexpr uint32_t kTraceNewPtr = ds(0x2D65);
constexpr uint32_t kTraceDisposPtr = ds(0x2D78);
constexpr uint32_t kStringListType = ds(0x2DA8);
// The text alignment that draws at and moves the current position (TA_UPDATECP).
constexpr uint16_t kAlignUpdateCp = 1;
// The edit control's select message (EM_SETSEL).
constexpr uint16_t kEditSetSel = 0x401;
// GetIText's buffer size: at most 254 characters and the terminator.
constexpr int16_t kITextBytes = 255;
// The mouse messages Button removes (WM_MOUSEFIRST..WM_MOUSELAST) and the
// left button's press among them; PM_REMOVE.
constexpr uint16_t kMouseFirst = 0x200;
constexpr uint16_t kMouseLast = 0x209;
constexpr uint16_t kLeftButtonDown = 0x201;
constexpr uint16_t kPeekRemove = 1;

// SizeWindow's local rectangle: its only local, the first below the saved DS.
constexpr int16_t kSizeWindowRect = -10;

uint16_t current_dc() {
    return WindowPort{g_graf.get()}.dc();
}
uint16_t current_window() {
    return WindowPort{g_graf.get()}.window();
}

}  // namespace

// 1100:F200 NewPtr: a new zero-filled block, locked; null when none can be had.
uint32_t NewPtr(uint32_t site, uint32_t size) {
    FrameGuard f(FR_NewPtr, site);
    stmt(st(FR_NewPtr, 1));
    call_c(after(st(FR_NewPtr, 1), FR_DebugTraceFunction), DebugTraceFunction, kTraceNewPtr);
    stmt(st(FR_NewPtr, 2));
    const uint16_t h =
        call_pascal(after(st(FR_NewPtr, 2)), API_GlobalAlloc, kGmemMoveableZeroInit, size);
    stmt(st(FR_NewPtr, 3));
    return dxax(call_pascal(after(st(FR_NewPtr, 3)), API_GlobalLock, h));
}

// 1100:F0C0 DisposPtr: unlocks and frees the block a pointer of NewPtr lies in.
void DisposPtr(uint32_t site, uint32_t pointer) {
    FrameGuard f(FR_DisposPtr, site);
    stmt(st(FR_DisposPtr, 1));
    call_c(after(st(FR_DisposPtr, 1), FR_DebugTraceFunction), DebugTraceFunction, kTraceDisposPtr);
    stmt(st(FR_DisposPtr, 2));
    if (pointer == 0) return;
    stmt(st(FR_DisposPtr, 3));
    const uint16_t h =
        lo16(call_pascal(after(st(FR_DisposPtr, 3)), API_GlobalHandle, vm_sel(pointer)));
    stmt(st(FR_DisposPtr, 4));
    if (h == 0) return;
    stmt(st(FR_DisposPtr, 5));
    call_pascal(after(st(FR_DisposPtr, 5)), API_GlobalUnlock, h);
    stmt(st(FR_DisposPtr, 6));
    call_pascal(after(st(FR_DisposPtr, 6)), API_GlobalFree, h);
}

// 1100:F180 GetHandleSize
uint32_t GetHandleSize(uint32_t site, uint16_t handle) {
    FrameGuard f(FR_GetHandleSize, site);
    stmt(st(FR_GetHandleSize, 1));
    return dxax(call_pascal(after(st(FR_GetHandleSize, 1)), API_GlobalSize, handle));
}

// 1100:030F HandToHand: replaces the handle at the pointer by a handle of a
// copy of its block; the old block stays allocated. Only the low 16 bits of
// the size are copied, as the game did (it copies palettes below 64 KiB): the
// rest of a larger new block stays zero.
int16_t HandToHand(uint32_t site, uint32_t handle) {
    FrameGuard f(FR_HandToHand, site);
    const Mem<uint16_t> slot{handle};
    stmt(st(FR_HandToHand, 1));
    call_c(after(st(FR_HandToHand, 1), FR_DebugTraceFunction), DebugTraceFunction,
           kTraceHandToHand);
    stmt(st(FR_HandToHand, 2));
    const uint16_t old = slot;
    const uint32_t size = call_pascal(after(st(FR_HandToHand, 2)), API_GlobalSize, old);
    stmt(st(FR_HandToHand, 3));
    if (size == 0) return ax(kHandEmptySource);
    stmt(st(FR_HandToHand, 4));
    const uint16_t copy =
        call_pascal(after(st(FR_HandToHand, 4)), API_GlobalAlloc, kGmemMoveableZeroInit, size);
    stmt(st(FR_HandToHand, 5));
    if (copy == 0) return ax(kHandNoMemory);
    stmt(st(FR_HandToHand, 6));
    const uint32_t to = call_pascal(after(st(FR_HandToHand, 6)), API_GlobalLock, copy);
    stmt(st(FR_HandToHand, 7));
    const uint32_t from = call_pascal(after(st(FR_HandToHand, 7)), API_GlobalLock, old);
    stmt(st(FR_HandToHand, 8));
    call_c(after(st(FR_HandToHand, 8)), rt_memmove, to, from, lo16(size));
    stmt(st(FR_HandToHand, 9));
    call_pascal(after(st(FR_HandToHand, 9)), API_GlobalUnlock, copy);
    stmt(st(FR_HandToHand, 10));
    call_pascal(after(st(FR_HandToHand, 10)), API_GlobalUnlock, old);
    stmt(st(FR_HandToHand, 11));
    slot = copy;
    return ax(int16_t{0});
}

// 1100:F000 BlockMove: count bytes from source to destination, across tiles.
void BlockMove(uint32_t site, uint32_t source, uint32_t destination, int32_t count) {
    FrameGuard f(FR_BlockMove, site);
    stmt(st(FR_BlockMove, 1));
    call_pascal(after(st(FR_BlockMove, 1)), API_hmemcpy, destination, source, count);
}

// 1100:09A9 SetPort: the draw port becomes current. The game's code leaves
// DGROUP's selector in AX, which no caller reads; it is kept.
void SetPort(uint32_t site, uint32_t port) {
    FrameGuard f(FR_SetPort, site);
    stmt(st(FR_SetPort, 1));
    g_graf = port;
    cpu.ax = kSelDgroup;
}

// 1100:09C6 GetPort: stores the current draw port through the pointer.
void GetPort(uint32_t site, uint32_t port) {
    FrameGuard f(FR_GetPort, site);
    stmt(st(FR_GetPort, 1));
    Mem<uint32_t>{port} = g_graf.get();
}

// 1100:F480 TextFont
void TextFont(uint32_t site, int16_t font) {
    FrameGuard f(FR_TextFont, site);
    stmt(st(FR_TextFont, 1));
    call_c(at(0x1100'0A45, FR_SetZanFont), SetZanFont, font);
}

// 1100:F4C0 TextSize: nothing but the empty hook.
void TextSize(uint32_t site, int16_t /*size*/) {
    FrameGuard f(FR_TextSize, site);
    stmt(st(FR_TextSize, 1));
    call_c(after(st(FR_TextSize, 1), FR_DebugBreakHook), DebugBreakHook);
}

// 1100:F400 StringWidth: the width of a length-prefixed string in the font of
// the current DC. The length byte is signed: at most 127 characters.
int16_t StringWidth(uint32_t site, uint32_t text) {
    FrameGuard f(FR_StringWidth, site);
    stmt(st(FR_StringWidth, 1));
    const int16_t length = i8(mem_rd8(text));
    const uint32_t extent = call_pascal(after(st(FR_StringWidth, 1)), API_GetTextExtent,
                                        current_dc(), fp_add(text, 1), length);
    return ax(i16(lo16(extent)));
}

// 1100:F140 GetCStringWidth: the width of a C string in the current game font.
int16_t GetCStringWidth(uint32_t site, uint32_t text) {
    FrameGuard f(FR_GetCStringWidth, site);
    stmt(st(FR_GetCStringWidth, 1));
    const uint16_t font = g_zanFonts[g_currentFontIndex];
    const uint16_t previous =
        call_pascal(after(st(FR_GetCStringWidth, 1)), API_SelectObject, current_dc(), font);
    stmt(st(FR_GetCStringWidth, 2));
    const uint16_t length = call_c(after(st(FR_GetCStringWidth, 2)), rt_strlen, text);
    stmt(st(FR_GetCStringWidth, 3));
    const uint32_t extent = call_pascal(after(st(FR_GetCStringWidth, 3)), API_GetTextExtent,
                                        current_dc(), text, i16(length));
    stmt(st(FR_GetCStringWidth, 4));
    call_pascal(after(st(FR_GetCStringWidth, 4)), API_SelectObject, current_dc(), previous);
    stmt(st(FR_GetCStringWidth, 5));
    return ax(i16(lo16(extent)));
}

// 1100:F100 DrawString: draws a length-prefixed string at the DC's current
// position, which moves on. The caller's string is left a C string.
void DrawString(uint32_t site, uint32_t text) {
    FrameGuard f(FR_DrawString, site);
    stmt(st(FR_DrawString, 1));
    call_pascal(after(st(FR_DrawString, 1)), API_SetBkMode, current_dc(), kBkModeTransparent);
    stmt(st(FR_DrawString, 2));
    const uint16_t align =
        call_pascal(after(st(FR_DrawString, 2)), API_SetTextAlign, current_dc(), kAlignUpdateCp);
    stmt(st(FR_DrawString, 3));
    const uint8_t length = mem_rd8(text);
    call_c(after(st(FR_DrawString, 3), FR_PtoCstr), PtoCstr, text);
    stmt(st(FR_DrawString, 4));
    call_pascal(after(st(FR_DrawString, 4)), API_TextOut, current_dc(), 0, 0, text,
                int16_t{length});
    stmt(st(FR_DrawString, 5));
    call_pascal(after(st(FR_DrawString, 5)), API_SetTextAlign, current_dc(), align);
}

// 1100:F080 CtoPstr: a C string becomes a length-prefixed one in place; a
// string of more than 255 characters keeps the low byte of its length, and
// only that many characters move.
uint32_t CtoPstr(uint32_t site, uint32_t text) {
    FrameGuard f(FR_CtoPstr, site);
    stmt(st(FR_CtoPstr, 1));
    const uint8_t length = u8(call_c(after(st(FR_CtoPstr, 1)), rt_strlen, text));
    stmt(st(FR_CtoPstr, 2));
    for (uint16_t i = length; i > 0; --i) mem_wr8(fp_add(text, i), mem_rd8(fp_add(text, i - 1)));
    stmt(st(FR_CtoPstr, 3));
    mem_wr8(text, length);
    return dxax(text);
}

// 1100:0053 PtoCstr: a length-prefixed string becomes a C string in place.
uint32_t PtoCstr(uint32_t site, uint32_t text) {
    FrameGuard f(FR_PtoCstr, site);
    stmt(st(FR_PtoCstr, 1));
    const uint8_t length = mem_rd8(text);
    stmt(st(FR_PtoCstr, 2));
    for (uint16_t i = 0; i < length; ++i) mem_wr8(fp_add(text, i), mem_rd8(fp_add(text, i + 1)));
    stmt(st(FR_PtoCstr, 3));
    mem_wr8(fp_add(text, length), 0);
    return dxax(text);
}

// 1100:F500 UppercaseStringInPlace
void UppercaseStringInPlace(uint32_t site, uint32_t text) {
    FrameGuard f(FR_UppercaseStringInPlace, site);
    stmt(st(FR_UppercaseStringInPlace, 1));
    const uint16_t length = call_c(after(st(FR_UppercaseStringInPlace, 1)), rt_strlen, text);
    for (uint16_t i = 0; i < length; ++i) {
        stmt(st(FR_UppercaseStringInPlace, 2));
        const uint32_t at = fp_add(text, i);
        mem_wr8(at, u8(call_c(after(st(FR_UppercaseStringInPlace, 2)), rt_toupper,
                              int16_t{mem_rd8(at)})));
    }
}

// 1100:F440 SwapBytes16
uint16_t SwapBytes16(uint32_t site, uint16_t word) {
    FrameGuard f(FR_SwapBytes16, site);
    stmt(st(FR_SwapBytes16, 1));
    return ax(u16(word << 8 | word >> 8));
}

// 1100:02E1 TickCount: sixtieths of a second from the millisecond clock. The
// product is taken modulo 2^32 first, so the count starts again near 0 after
// about 19.9 hours.
uint32_t TickCount(uint32_t site) {
    FrameGuard f(FR_TickCount, site);
    stmt(st(FR_TickCount, 1));
    const uint32_t ms = call_pascal(after(st(FR_TickCount, 1)), API_GetTickCount);
    return dxax(divu32(ms * 60u, 1000u));
}

// 1100:F280 Random: one draw of the run-time generator.
int16_t Random(uint32_t site) {
    FrameGuard f(FR_Random, site);
    stmt(st(FR_Random, 1));
    return ax(call_c(after(st(FR_Random, 1)), rt_rand));
}

// 1100:F300 SectRect: the intersection of a and b into destination; an empty
// direction collapses to 0, 0. The result is in AL only.
uint8_t SectRect(uint32_t site, uint32_t a, uint32_t b, uint32_t destination) {
    FrameGuard f(FR_SectRect, site);
    const RectRecord ra{a};
    const RectRecord rb{b};
    const RectRecord d{destination};
    stmt(st(FR_SectRect, 1));
    d.left() = ra.left();
    d.top() = ra.top();
    d.right() = ra.right();
    d.bottom() = ra.bottom();
    stmt(st(FR_SectRect, 2));
    if (rb.top() > d.top()) d.top() = rb.top();
    stmt(st(FR_SectRect, 3));
    if (rb.left() > d.left()) d.left() = rb.left();
    stmt(st(FR_SectRect, 4));
    if (rb.bottom() < d.bottom()) d.bottom() = rb.bottom();
    stmt(st(FR_SectRect, 5));
    if (rb.right() < d.right()) d.right() = rb.right();
    stmt(st(FR_SectRect, 6));
    if (d.bottom() < d.top()) {
        d.top() = 0;
        d.bottom() = 0;
    }
    stmt(st(FR_SectRect, 7));
    if (d.right() < d.left()) {
        d.left() = 0;
        d.right() = 0;
    }
    stmt(st(FR_SectRect, 8));
    const bool tall = d.top() != 0 || d.bottom() != 0;
    const bool wide = d.left() != 0 || d.right() != 0;
    return al(uint8_t{tall && wide});
}

// 1100:0876 EraseRect: fills the rectangle (passed by value) with the erase brush.
void EraseRect(uint32_t site, ByVal<8> rect) {
    FrameGuard f(FR_EraseRect, site);
    stmt(st(FR_EraseRect, 1));
    call_pascal(after(st(FR_EraseRect, 1)), API_FillRect, current_dc(), rect.addr,
                g_hEraseBrush.get());
}

// 1100:09E7 ValidRect
void ValidRect(uint32_t site, uint32_t rect) {
    FrameGuard f(FR_ValidRect, site);
    stmt(st(FR_ValidRect, 1));
    call_pascal(after(st(FR_ValidRect, 1)), API_ValidateRect, current_window(), rect);
}

// 1100:F040 ClipRect: nothing but the empty hook.
void ClipRect(uint32_t site, uint32_t /*rect*/) {
    FrameGuard f(FR_ClipRect, site);
    stmt(st(FR_ClipRect, 1));
    call_c(after(st(FR_ClipRect, 1), FR_DebugBreakHook), DebugBreakHook);
}

// 1100:F240 QdFrameRect: a one-pixel frame inside the rectangle with the
// current DC's pen.
void QdFrameRect(uint32_t site, uint32_t rect) {
    FrameGuard f(FR_QdFrameRect, site);
    const RectRecord r{rect};
    stmt(st(FR_QdFrameRect, 1));
    call_pascal(after(st(FR_QdFrameRect, 1)), API_MoveTo, current_dc(), r.left(), r.top());
    stmt(st(FR_QdFrameRect, 2));
    call_pascal(after(st(FR_QdFrameRect, 2)), API_LineTo, current_dc(), i16(r.right() - 1),
                r.top());
    stmt(st(FR_QdFrameRect, 3));
    call_pascal(after(st(FR_QdFrameRect, 3)), API_LineTo, current_dc(), i16(r.right() - 1),
                i16(r.bottom() - 1));
    stmt(st(FR_QdFrameRect, 4));
    call_pascal(after(st(FR_QdFrameRect, 4)), API_LineTo, current_dc(), r.left(),
                i16(r.bottom() - 1));
    stmt(st(FR_QdFrameRect, 5));
    call_pascal(after(st(FR_QdFrameRect, 5)), API_LineTo, current_dc(), r.left(), r.top());
}

// 1100:0996 SelectWindow: nothing but the empty hook.
void SelectWindow(uint32_t site, uint32_t /*window*/) {
    FrameGuard f(FR_SelectWindow, site);
    stmt(st(FR_SelectWindow, 1));
    call_c(after(st(FR_SelectWindow, 1), FR_DebugBreakHook), DebugBreakHook);
}

// 1100:04E1 SizeWindow: resizes the port's window in place and stores its new
// window rectangle in the port.
void SizeWindow(uint32_t site, uint32_t port, int16_t width, int16_t height, int16_t repaint) {
    FrameGuard f(FR_SizeWindow, site);
    const WindowPort wp{port};
    const RectRecord r{f.local_block(kSizeWindowRect, RectRecord::kSize).addr};
    stmt(st(FR_SizeWindow, 1));
    call_pascal(after(st(FR_SizeWindow, 1)), API_GetWindowRect, wp.window().get(), r.addr);
    stmt(st(FR_SizeWindow, 2));
    call_pascal(after(st(FR_SizeWindow, 2)), API_MoveWindow, wp.window().get(), r.left().get(),
                r.top().get(), width, height, repaint);
    stmt(st(FR_SizeWindow, 3));
    call_pascal(after(st(FR_SizeWindow, 3)), API_GetWindowRect, wp.window().get(), wp.rect().addr);
}

// 1100:03FF GetDItem: a dialog item's window and its rectangle in the
// dialog's client coordinates; with flag set the rectangle is turned into
// dialog units and the item moved to it.
void GetDItem(uint32_t site, uint32_t port, int16_t id, uint32_t /*type*/, uint32_t item,
              uint32_t rect, int16_t flag) {
    FrameGuard f(FR_GetDItem, site);
    const uint16_t dialog = WindowPort{port}.window();
    const Mem<uint16_t> item_out{item};
    const RectRecord r{rect};
    stmt(st(FR_GetDItem, 1));
    item_out = call_pascal(after(st(FR_GetDItem, 1)), API_GetDlgItem, dialog, id);
    stmt(st(FR_GetDItem, 2));
    if (item_out != 0) {
        stmt(st(FR_GetDItem, 3));
        call_pascal(after(st(FR_GetDItem, 3)), API_GetWindowRect, item_out.get(), rect);
        stmt(st(FR_GetDItem, 4));
        call_pascal(after(st(FR_GetDItem, 4)), API_ScreenToClient, dialog, rect);
        stmt(st(FR_GetDItem, 5));
        call_pascal(after(st(FR_GetDItem, 5)), API_ScreenToClient, dialog, fp_add(rect, 4));
    }
    stmt(st(FR_GetDItem, 6));
    if (flag == 0) return;
    stmt(st(FR_GetDItem, 7));
    call_c(after(st(FR_GetDItem, 7), FR_PixelsToDialogUnits), PixelsToDialogUnits, rect, rect);
    stmt(st(FR_GetDItem, 8));
    call_pascal(after(st(FR_GetDItem, 8)), API_MoveWindow, item_out.get(), r.left().get(),
                r.top().get(), i16(r.right() - r.left()), i16(r.bottom() - r.top()), 0);
}

// 1100:F340 SelIText: selects characters start to end of an edit item.
void SelIText(uint32_t site, uint32_t port, int16_t id, int16_t start, int16_t end) {
    FrameGuard f(FR_SelIText, site);
    stmt(st(FR_SelIText, 1));
    const int32_t range = int32_t{start} + int32_t{end} * 0x10000;
    call_pascal(after(st(FR_SelIText, 1)), API_SendDlgItemMessage, WindowPort{port}.window().get(),
                id, kEditSetSel, 0, range);
}

// 1100:F380 SetIText: the window's text from a length-prefixed string, which
// is left a C string.
void SetIText(uint32_t site, uint16_t window, uint32_t text) {
    FrameGuard f(FR_SetIText, site);
    stmt(st(FR_SetIText, 1));
    call_c(after(st(FR_SetIText, 1), FR_PtoCstr), PtoCstr, text);
    stmt(st(FR_SetIText, 2));
    call_pascal(after(st(FR_SetIText, 2)), API_SetWindowText, window, text);
}

// 1100:F1C0 GetIText: the window's text as a C string; its length.
int16_t GetIText(uint32_t site, uint16_t window, uint32_t buffer) {
    FrameGuard f(FR_GetIText, site);
    stmt(st(FR_GetIText, 1));
    return ax(
        call_pascal(after(st(FR_GetIText, 1)), API_GetWindowText, window, buffer, kITextBytes));
}

// 1100:F3C0 SetItem: an entry point that does nothing.
void SetItem(uint32_t site, uint32_t /*a*/, uint32_t /*b*/) {
    FrameGuard f(FR_SetItem, site);
}

// 1100:0A5D Button: removes every pending mouse message; 1 in AL when one of
// them was a press of the left button.
uint8_t Button(uint32_t site) {
    FrameGuard f(FR_Button, site);
    uint8_t pressed = 0;
    for (;;) {
        stmt(st(FR_Button, 1));
        if (call_pascal(after(st(FR_Button, 1)), API_PeekMessage, g_msg.addr, 0, kMouseFirst,
                        kMouseLast, kPeekRemove) == 0)
            break;
        stmt(st(FR_Button, 2));
        if (g_msg.message() == kLeftButtonDown) pressed = 1;
    }
    return al(pressed);
}

// 1100:F2C0 ResetMouseButtonState
void ResetMouseButtonState(uint32_t site) {
    FrameGuard f(FR_ResetMouseButtonState, site);
    stmt(st(FR_ResetMouseButtonState, 1));
    g_mouseClickButton = 0;
    stmt(st(FR_ResetMouseButtonState, 2));
    g_rightButtonDown = 0;
    stmt(st(FR_ResetMouseButtonState, 3));
    g_mouseButtonDown = 0;
    stmt(st(FR_ResetMouseButtonState, 4));
    g_mouseAnyButtonDown = 0;
}

// 1100:078A GetIndString: string number index (from 1) of the string list
// with that id, as a length-prefixed string; empty when the index is not
// above 0, the list is missing or holds fewer strings. The list is a count
// (high byte first) and length-prefixed strings one after the other.
void GetIndString(uint32_t site, uint32_t destination, int16_t list, int16_t index) {
    FrameGuard f(FR_GetIndString, site);
    stmt(st(FR_GetIndString, 1));
    if (index <= 0) {
        stmt(st(FR_GetIndString, 2));
        mem_wr8(destination, 0);
        return;
    }
    stmt(st(FR_GetIndString, 3));
    const uint16_t h =
        call_c(after(st(FR_GetIndString, 3), FR_GetResource), GetResource, kStringListType, list);
    stmt(st(FR_GetIndString, 4));
    if (h == 0) {
        stmt(st(FR_GetIndString, 5));
        mem_wr8(destination, 0);
        return;
    }
    stmt(st(FR_GetIndString, 6));
    const uint32_t strings = call_pascal(after(st(FR_GetIndString, 6)), API_GlobalLock, h);
    stmt(st(FR_GetIndString, 7));
    const int16_t count = i16(mem_rd8(strings) << 8 | mem_rd8(fp_add(strings, 1)));
    stmt(st(FR_GetIndString, 8));
    if (count < index) {
        stmt(st(FR_GetIndString, 9));
        mem_wr8(destination, 0);
    } else {
        uint32_t at = fp_add(strings, 2);
        for (int16_t skip = 1; skip < index; ++skip) {
            stmt(st(FR_GetIndString, 10));
            at = fp_add(at, 1 + mem_rd8(at));
        }
        stmt(st(FR_GetIndString, 11));
        const uint8_t length = mem_rd8(at);
        mem_wr8(destination, length);
        stmt(st(FR_GetIndString, 12));
        call_c(after(st(FR_GetIndString, 12)), rt_memcpy, fp_add(destination, 1), fp_add(at, 1),
               uint16_t{length});
    }
    stmt(st(FR_GetIndString, 13));
    call_pascal(after(st(FR_GetIndString, 13)), API_GlobalUnlock, h);
    stmt(st(FR_GetIndString, 14));
    call_c(after(st(FR_GetIndString, 14), FR_ReleaseResource), ReleaseResource, h);
}
