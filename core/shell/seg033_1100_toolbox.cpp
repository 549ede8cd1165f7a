// The game's toolbox-style routines: thin functions over Windows named after
// the classic Macintosh calls they stand for (memory pointers and handles,
// the current drawing port, rectangles, length-prefixed strings, dialog items,
// ticks, random draws and indexed strings). A few do nothing but enter and
// leave their frame.
//
// The current draw port is the far pointer g_graf: a WindowPort or the draw
// port embedded in a GrPort, of which these routines read the window (first
// word) and the device context (second word).
#include "core/gen/seg/shell/seg002_1008.h"
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/seg/shell/seg043_1150.h"
#include "core/gen/seg/shell/seg051_1190.h"
#include "core/gen/seg/shell/seg062_11E8.h"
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
    auto [f, S] = open_frame<FR_NewPtr>(site);
    S(1);
    call<DebugTraceFunction>(kTraceNewPtr);
    S(2);
    const uint16_t h =
        pascal<API_GlobalAlloc>(kGmemMoveableZeroInit, size);
    S(3);
    return dxax(pascal<API_GlobalLock>(h));
}

// 1100:F0C0 DisposPtr: unlocks and frees the block a pointer of NewPtr lies in.
void DisposPtr(uint32_t site, uint32_t pointer) {
    auto [f, S] = open_frame<FR_DisposPtr>(site);
    S(1);
    call<DebugTraceFunction>(kTraceDisposPtr);
    S(2);
    if (pointer == 0) return;
    S(3);
    const uint16_t h =
        lo16(pascal<API_GlobalHandle>(vm_sel(pointer)));
    S(4);
    if (h == 0) return;
    S(5);
    pascal<API_GlobalUnlock>(h);
    S(6);
    pascal<API_GlobalFree>(h);
}

// 1100:F180 GetHandleSize
uint32_t GetHandleSize(uint32_t site, uint16_t handle) {
    auto [f, S] = open_frame<FR_GetHandleSize>(site);
    S(1);
    return dxax(pascal<API_GlobalSize>(handle));
}

// 1100:030F HandToHand: replaces the handle at the pointer by a handle of a
// copy of its block; the old block stays allocated. Only the low 16 bits of
// the size are copied, as the game did (it copies palettes below 64 KiB): the
// rest of a larger new block stays zero.
int16_t HandToHand(uint32_t site, uint32_t handle) {
    auto [f, S] = open_frame<FR_HandToHand>(site);
    const Mem<uint16_t> slot{handle};
    S(1);
    call<DebugTraceFunction>(kTraceHandToHand);
    S(2);
    const uint16_t old = slot;
    const uint32_t size = pascal<API_GlobalSize>(old);
    S(3);
    if (size == 0) return ax(kHandEmptySource);
    S(4);
    const uint16_t copy =
        pascal<API_GlobalAlloc>(kGmemMoveableZeroInit, size);
    S(5);
    if (copy == 0) return ax(kHandNoMemory);
    S(6);
    const uint32_t to = pascal<API_GlobalLock>(copy);
    S(7);
    const uint32_t from = pascal<API_GlobalLock>(old);
    S(8);
    call<rt_memmove>(to, from, lo16(size));
    S(9);
    pascal<API_GlobalUnlock>(copy);
    S(10);
    pascal<API_GlobalUnlock>(old);
    S(11);
    slot = copy;
    return ax(int16_t{0});
}

// 1100:F000 BlockMove: count bytes from source to destination, across tiles.
void BlockMove(uint32_t site, uint32_t source, uint32_t destination, int32_t count) {
    auto [f, S] = open_frame<FR_BlockMove>(site);
    S(1);
    pascal<API_hmemcpy>(destination, source, count);
}

// 1100:09A9 SetPort: the draw port becomes current. The game's code leaves
// DGROUP's selector in AX, which no caller reads; it is kept.
void SetPort(uint32_t site, uint32_t port) {
    auto [f, S] = open_frame<FR_SetPort>(site);
    S(1);
    g_graf = port;
    cpu.ax = kSelDgroup;
}

// 1100:09C6 GetPort: stores the current draw port through the pointer.
void GetPort(uint32_t site, uint32_t port) {
    auto [f, S] = open_frame<FR_GetPort>(site);
    S(1);
    Mem<uint32_t>{port} = g_graf.get();
}

// 1100:F480 TextFont
void TextFont(uint32_t site, int16_t font) {
    auto [f, S] = open_frame<FR_TextFont>(site);
    S(1);
    call_c(at(0x1100'0A45, FR_SetZanFont), SetZanFont, font);
}

// 1100:F4C0 TextSize: nothing but the empty hook.
void TextSize(uint32_t site, int16_t /*size*/) {
    auto [f, S] = open_frame<FR_TextSize>(site);
    S(1);
    call<DebugBreakHook>();
}

// 1100:F400 StringWidth: the width of a length-prefixed string in the font of
// the current DC. The length byte is signed: at most 127 characters.
int16_t StringWidth(uint32_t site, uint32_t text) {
    auto [f, S] = open_frame<FR_StringWidth>(site);
    S(1);
    const int16_t length = i8(mem_rd8(text));
    const uint32_t extent = pascal<API_GetTextExtent>(current_dc(), fp_add(text, 1), length);
    return ax(i16(lo16(extent)));
}

// 1100:F140 GetCStringWidth: the width of a C string in the current game font.
int16_t GetCStringWidth(uint32_t site, uint32_t text) {
    auto [f, S] = open_frame<FR_GetCStringWidth>(site);
    S(1);
    const uint16_t font = g_zanFonts[g_currentFontIndex];
    const uint16_t previous =
        pascal<API_SelectObject>(current_dc(), font);
    S(2);
    const uint16_t length = call<rt_strlen>(text);
    S(3);
    const uint32_t extent = pascal<API_GetTextExtent>(current_dc(), text, i16(length));
    S(4);
    pascal<API_SelectObject>(current_dc(), previous);
    S(5);
    return ax(i16(lo16(extent)));
}

// 1100:F100 DrawString: draws a length-prefixed string at the DC's current
// position, which moves on. The caller's string is left a C string.
void DrawString(uint32_t site, uint32_t text) {
    auto [f, S] = open_frame<FR_DrawString>(site);
    S(1);
    pascal<API_SetBkMode>(current_dc(), kBkModeTransparent);
    S(2);
    const uint16_t align =
        pascal<API_SetTextAlign>(current_dc(), kAlignUpdateCp);
    S(3);
    const uint8_t length = mem_rd8(text);
    call<PtoCstr>(text);
    S(4);
    pascal<API_TextOut>(current_dc(), 0, 0, text, int16_t{length});
    S(5);
    pascal<API_SetTextAlign>(current_dc(), align);
}

// 1100:F080 CtoPstr: a C string becomes a length-prefixed one in place; a
// string of more than 255 characters keeps the low byte of its length, and
// only that many characters move.
uint32_t CtoPstr(uint32_t site, uint32_t text) {
    auto [f, S] = open_frame<FR_CtoPstr>(site);
    S(1);
    const uint8_t length = u8(call<rt_strlen>(text));
    S(2);
    for (uint16_t i = length; i > 0; --i) mem_wr8(fp_add(text, i), mem_rd8(fp_add(text, i - 1)));
    S(3);
    mem_wr8(text, length);
    return dxax(text);
}

// 1100:0053 PtoCstr: a length-prefixed string becomes a C string in place.
uint32_t PtoCstr(uint32_t site, uint32_t text) {
    auto [f, S] = open_frame<FR_PtoCstr>(site);
    S(1);
    const uint8_t length = mem_rd8(text);
    S(2);
    for (uint16_t i = 0; i < length; ++i) mem_wr8(fp_add(text, i), mem_rd8(fp_add(text, i + 1)));
    S(3);
    mem_wr8(fp_add(text, length), 0);
    return dxax(text);
}

// 1100:F500 UppercaseStringInPlace
void UppercaseStringInPlace(uint32_t site, uint32_t text) {
    auto [f, S] = open_frame<FR_UppercaseStringInPlace>(site);
    S(1);
    const uint16_t length = call<rt_strlen>(text);
    for (uint16_t i = 0; i < length; ++i) {
        S(2);
        const uint32_t at = fp_add(text, i);
        mem_wr8(at, u8(call<rt_toupper>(int16_t{mem_rd8(at)})));
    }
}

// 1100:F440 SwapBytes16
uint16_t SwapBytes16(uint32_t site, uint16_t word) {
    auto [f, S] = open_frame<FR_SwapBytes16>(site);
    S(1);
    return ax(u16(word << 8 | word >> 8));
}

// 1100:02E1 TickCount: sixtieths of a second from the millisecond clock. The
// product is taken modulo 2^32 first, so the count starts again near 0 after
// about 19.9 hours.
uint32_t TickCount(uint32_t site) {
    auto [f, S] = open_frame<FR_TickCount>(site);
    S(1);
    const uint32_t ms = pascal<API_GetTickCount>();
    return dxax(divu32(ms * 60u, 1000u));
}

// 1100:F280 Random: one draw of the run-time generator.
int16_t Random(uint32_t site) {
    auto [f, S] = open_frame<FR_Random>(site);
    S(1);
    return ax(call<rt_rand>());
}

// 1100:F300 SectRect: the intersection of a and b into destination; an empty
// direction collapses to 0, 0. The result is in AL only.
uint8_t SectRect(uint32_t site, uint32_t a, uint32_t b, uint32_t destination) {
    auto [f, S] = open_frame<FR_SectRect>(site);
    const RectRecord ra{a};
    const RectRecord rb{b};
    const RectRecord d{destination};
    S(1);
    d.left() = ra.left();
    d.top() = ra.top();
    d.right() = ra.right();
    d.bottom() = ra.bottom();
    S(2);
    if (rb.top() > d.top()) d.top() = rb.top();
    S(3);
    if (rb.left() > d.left()) d.left() = rb.left();
    S(4);
    if (rb.bottom() < d.bottom()) d.bottom() = rb.bottom();
    S(5);
    if (rb.right() < d.right()) d.right() = rb.right();
    S(6);
    if (d.bottom() < d.top()) {
        d.top() = 0;
        d.bottom() = 0;
    }
    S(7);
    if (d.right() < d.left()) {
        d.left() = 0;
        d.right() = 0;
    }
    S(8);
    const bool tall = d.top() != 0 || d.bottom() != 0;
    const bool wide = d.left() != 0 || d.right() != 0;
    return al(uint8_t{tall && wide});
}

// 1100:0876 EraseRect: fills the rectangle (passed by value) with the erase brush.
void EraseRect(uint32_t site, ByVal<8> rect) {
    auto [f, S] = open_frame<FR_EraseRect>(site);
    S(1);
    pascal<API_FillRect>(current_dc(), rect.addr, g_hEraseBrush.get());
}

// 1100:09E7 ValidRect
void ValidRect(uint32_t site, uint32_t rect) {
    auto [f, S] = open_frame<FR_ValidRect>(site);
    S(1);
    pascal<API_ValidateRect>(current_window(), rect);
}

// 1100:F040 ClipRect: nothing but the empty hook.
void ClipRect(uint32_t site, uint32_t /*rect*/) {
    auto [f, S] = open_frame<FR_ClipRect>(site);
    S(1);
    call<DebugBreakHook>();
}

// 1100:F240 QdFrameRect: a one-pixel frame inside the rectangle with the
// current DC's pen.
void QdFrameRect(uint32_t site, uint32_t rect) {
    auto [f, S] = open_frame<FR_QdFrameRect>(site);
    const RectRecord r{rect};
    S(1);
    pascal<API_MoveTo>(current_dc(), r.left(), r.top());
    S(2);
    pascal<API_LineTo>(current_dc(), i16(r.right() - 1), r.top());
    S(3);
    pascal<API_LineTo>(current_dc(), i16(r.right() - 1), i16(r.bottom() - 1));
    S(4);
    pascal<API_LineTo>(current_dc(), r.left(), i16(r.bottom() - 1));
    S(5);
    pascal<API_LineTo>(current_dc(), r.left(), r.top());
}

// 1100:0996 SelectWindow: nothing but the empty hook.
void SelectWindow(uint32_t site, uint32_t /*window*/) {
    auto [f, S] = open_frame<FR_SelectWindow>(site);
    S(1);
    call<DebugBreakHook>();
}

// 1100:04E1 SizeWindow: resizes the port's window in place and stores its new
// window rectangle in the port.
void SizeWindow(uint32_t site, uint32_t port, int16_t width, int16_t height, int16_t repaint) {
    auto [f, S] = open_frame<FR_SizeWindow>(site);
    const WindowPort wp{port};
    const RectRecord r = f.local_record<RectRecord>(kSizeWindowRect);
    S(1);
    pascal<API_GetWindowRect>(wp.window().get(), r.addr);
    S(2);
    pascal<API_MoveWindow>(wp.window().get(), r.left().get(), r.top().get(), width, height, repaint);
    S(3);
    pascal<API_GetWindowRect>(wp.window().get(), wp.rect().addr);
}

// 1100:03FF GetDItem: a dialog item's window and its rectangle in the
// dialog's client coordinates; with flag set the rectangle is turned into
// dialog units and the item moved to it.
void GetDItem(uint32_t site, uint32_t port, int16_t id, uint32_t /*type*/, uint32_t item,
              uint32_t rect, int16_t flag) {
    auto [f, S] = open_frame<FR_GetDItem>(site);
    const uint16_t dialog = WindowPort{port}.window();
    const Mem<uint16_t> item_out{item};
    const RectRecord r{rect};
    S(1);
    item_out = pascal<API_GetDlgItem>(dialog, id);
    S(2);
    if (item_out != 0) {
        S(3);
        pascal<API_GetWindowRect>(item_out.get(), rect);
        S(4);
        pascal<API_ScreenToClient>(dialog, rect);
        S(5);
        pascal<API_ScreenToClient>(dialog, fp_add(rect, 4));
    }
    S(6);
    if (flag == 0) return;
    S(7);
    call<PixelsToDialogUnits>(rect, rect);
    S(8);
    pascal<API_MoveWindow>(item_out.get(), r.left().get(), r.top().get(), i16(r.right() - r.left()), i16(r.bottom() - r.top()), 0);
}

// 1100:F340 SelIText: selects characters start to end of an edit item.
void SelIText(uint32_t site, uint32_t port, int16_t id, int16_t start, int16_t end) {
    auto [f, S] = open_frame<FR_SelIText>(site);
    S(1);
    const int32_t range = int32_t{start} + int32_t{end} * 0x10000;
    pascal<API_SendDlgItemMessage>(WindowPort{port}.window().get(), id, kEditSetSel, 0, range);
}

// 1100:F380 SetIText: the window's text from a length-prefixed string, which
// is left a C string.
void SetIText(uint32_t site, uint16_t window, uint32_t text) {
    auto [f, S] = open_frame<FR_SetIText>(site);
    S(1);
    call<PtoCstr>(text);
    S(2);
    pascal<API_SetWindowText>(window, text);
}

// 1100:F1C0 GetIText: the window's text as a C string; its length.
int16_t GetIText(uint32_t site, uint16_t window, uint32_t buffer) {
    auto [f, S] = open_frame<FR_GetIText>(site);
    S(1);
    return ax(
        pascal<API_GetWindowText>(window, buffer, kITextBytes));
}

// 1100:F3C0 SetItem: an entry point that does nothing.
void SetItem(uint32_t site, uint32_t /*a*/, uint32_t /*b*/) {
    FrameGuard f(FR_SetItem, site);
}

// 1100:0A5D Button: removes every pending mouse message; 1 in AL when one of
// them was a press of the left button.
uint8_t Button(uint32_t site) {
    auto [f, S] = open_frame<FR_Button>(site);
    uint8_t pressed = 0;
    for (;;) {
        S(1);
        if (pascal<API_PeekMessage>(g_msg.addr, 0, kMouseFirst, kMouseLast, kPeekRemove) == 0)
            break;
        S(2);
        if (g_msg.message() == kLeftButtonDown) pressed = 1;
    }
    return al(pressed);
}

// 1100:F2C0 ResetMouseButtonState
void ResetMouseButtonState(uint32_t site) {
    auto [f, S] = open_frame<FR_ResetMouseButtonState>(site);
    S(1);
    g_mouseClickButton = 0;
    S(2);
    g_rightButtonDown = 0;
    S(3);
    g_mouseButtonDown = 0;
    S(4);
    g_mouseAnyButtonDown = 0;
}

// 1100:078A GetIndString: string number index (from 1) of the string list
// with that id, as a length-prefixed string; empty when the index is not
// above 0, the list is missing or holds fewer strings. The list is a count
// (high byte first) and length-prefixed strings one after the other.
void GetIndString(uint32_t site, uint32_t destination, int16_t list, int16_t index) {
    auto [f, S] = open_frame<FR_GetIndString>(site);
    S(1);
    if (index <= 0) {
        S(2);
        mem_wr8(destination, 0);
        return;
    }
    S(3);
    const uint16_t h =
        call<GetResource>(kStringListType, list);
    S(4);
    if (h == 0) {
        S(5);
        mem_wr8(destination, 0);
        return;
    }
    S(6);
    const uint32_t strings = pascal<API_GlobalLock>(h);
    S(7);
    const int16_t count = i16(mem_rd8(strings) << 8 | mem_rd8(fp_add(strings, 1)));
    S(8);
    if (count < index) {
        S(9);
        mem_wr8(destination, 0);
    } else {
        uint32_t at = fp_add(strings, 2);
        for (int16_t skip = 1; skip < index; ++skip) {
            S(10);
            at = fp_add(at, 1 + mem_rd8(at));
        }
        S(11);
        const uint8_t length = mem_rd8(at);
        mem_wr8(destination, length);
        S(12);
        call<rt_memcpy>(fp_add(destination, 1), fp_add(at, 1), uint16_t{length});
    }
    S(13);
    pascal<API_GlobalUnlock>(h);
    S(14);
    call<ReleaseResource>(h);
}
