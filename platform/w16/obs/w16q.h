// The guarded queries: the only way in which the presentation reads the
// running game and the emulated windows. Nothing behind them faults, stops
// the program or changes emulated state. A memory read the machine would
// refuse gives zeros, a handle that is not of the asked kind gives the
// failure result, and the four bytes of the game's random-number seed
// (1420:4EE0 to 4EE3) are never handed out; each such failure is counted in
// the boundary's counters (ObsDiag, w16_obs.h) with a ring entry naming the
// address or handle and the probe being delivered.
//
// Queries that give a pointer into the emulation's storage (the screen, the
// system palette, the counters, the pointers inside the records) give
// storage that stays valid until the emulation changes it: read it at once.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_font.h"
#include "platform/w16/gdi/rgn.h"
#include "platform/w16/kernel/w16_clock.h"
#include "platform/w16/user/user_rect.h"

struct ObsDiag;
struct ObsProbe;
struct ButtonInfo;
struct EditInfo;
struct MsgBoxInfo;

// ---- Records ------------------------------------------------------------------

// A window as the presentation reads it (cleared before it is filled).
struct WndInfo {
    uint16_t window = 0;
    char class_name[40] = {};
    uint32_t style = 0;
    uint32_t ex_style = 0;
    uint16_t id = 0;
    uint16_t parent = 0;
    uint16_t owner = 0;
    uint16_t menu = 0;  // 0 for child windows
    W16Rect rect;       // window rectangle, screen coordinates
    W16Rect client;     // client rectangle, screen coordinates
    uint8_t visible = 0;
    uint8_t shown = 0;  // it and its ancestors visible, no ancestor minimized
    uint8_t enabled = 0;
    char text[128] = {};
};
// One level of menu tracking: the menu bar (level 0) or an open popup.
struct MenuTrackLevel {
    uint16_t menu = 0;
    uint8_t system = 0;  // belongs to the system menu
    uint16_t items = 0;
    int16_t selected = 0;  // -1 none; a level that is not open stays all zero
    W16Rect rect;          // the bar's rectangle for level 0, else the popup's
    W16Rect item;          // the selected item's rectangle, zero when none
};
struct MenuTrackInfo {
    uint16_t window = 0;
    uint16_t popups = 0;  // open popups
    W16Rect bar;
    MenuTrackLevel level[4];  // the menu bar, then popups 1 to 3
    uint8_t mouse = 0;        // tracking driven by the mouse
};
// One menu item.
struct MenuItemInfo {
    uint16_t flags = 0;
    uint16_t id = 0;  // the command, or a popup's menu
    char text[64] = {};
    char display[64] = {};  // without "&" markers, cut at a tab
    int16_t mnemonic = -1;  // position in the display text, -1 none
    uint8_t on_screen = 0;
    W16Rect rect;  // screen coordinates, zero when not on screen
};
struct DcInfo {
    uint8_t kind = 0;  // 1 memory, 2 window, 3 screen
    uint8_t paint_clip = 0;
    uint16_t window = 0;
    uint16_t pen = 0;
    uint16_t brush = 0;
    uint16_t font = 0;
    uint16_t bitmap = 0;
    uint16_t palette = 0;
    uint32_t text_colour = 0;
    uint32_t bk_colour = 0;
    uint16_t bk_mode = 0;
    uint16_t poly_fill_mode = 0;
    uint16_t text_align = 0;
    int16_t cur_x = 0;
    int16_t cur_y = 0;
};
struct BitmapInfo {
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t bits_per_pixel = 0;
    const uint8_t *pixels = nullptr;  // one byte a pixel, row after row
    uint16_t owner = 0;               // the memory DC it is selected into, 0 none
};
struct FontInfo {
    int32_t face = 0;
    W16LogFont logfont;  // zero for stock fonts
    uint16_t height = 0;
    uint16_t ascent = 0;
    uint16_t res_id = 0;
};
struct PaletteInfo {
    uint16_t count = 0;
    const uint8_t *entries = nullptr;  // red, green, blue, flags per entry
    uint8_t realized = 0;
    const uint8_t *slots = nullptr;  // the system palette slot of each entry
};
struct CursorInfo {
    uint16_t cursor = 0;
    uint16_t instance = 0;  // 0 for a stock cursor
    uint16_t resource_id = 0;
};

// The presentation's own 8-bit surface to draw on: the leading fields of a
// DrawTarget (gdi_dc.h).
struct DrawSurface {
    uint8_t *pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    int32_t mono = 0;  // must be 0
};
// One drawing of w16q_draw_on.
inline constexpr int32_t kReplayFill = 1;
inline constexpr int32_t kReplayFrame = 2;
inline constexpr int32_t kReplayLine = 3;
inline constexpr int32_t kReplayTextOut = 4;
inline constexpr int32_t kReplayDrawText = 5;
inline constexpr int32_t kReplayColour = 6;
struct DrawReplay {
    int32_t op = 0;
    int32_t origin_x = 0;  // added to every coordinate; must fit in 16 bits
    int32_t origin_y = 0;
    W16Rect clip;    // surface coordinates; empty: no clip
    W16Rect rect;    // ops 1, 2 and 5
    int32_t x1 = 0;  // line ends (op 3), text origin (x1, y1, op 4)
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
    uint8_t colour = 0;  // system palette index: line, solid fill, text
    uint8_t bk_colour = 0;
    uint8_t opaque = 0;
    int32_t line_width = 0;
    uint16_t brush = 0;    // 0: the solid colour
    uint16_t palette = 0;  // the context a brush is realized or a colour looked up in
    uint32_t text_colorref = 0;
    uint32_t bk_colorref = 0;
    uint16_t font = 0;    // 0: the system font
    uint32_t lookup = 0;  // op 6: the COLORREF to match
    uint16_t text_align = 0;
    uint16_t dt_format = 0;
    const char *text = nullptr;
    int32_t length = 0;  // only the first 512 characters are drawn
    // Results.
    int32_t result = 0;  // op 6 the palette index; ops 4 and 5 the text call's result
    int32_t dt_out = 0;  // op 5: the widest line
    W16Rect touched;     // cleared when nothing was drawn
};

// ---- Memory and probes ------------------------------------------------------------

// Emulated microseconds.
inline uint64_t w16q_now_us() {
    return w16_clock_us();
}
// The little-endian value at the address, or 0 when the machine would refuse
// the read (a selector that is not a data segment, block tile or the scratch
// selector, no storage, a byte beyond the limit) or when it covers the seed;
// ok (may be null) receives 1 or 0.
uint8_t w16q_rd8(uint32_t address, int *ok);
uint16_t w16q_rd16(uint32_t address, int *ok);
uint32_t w16q_rd32(uint32_t address, int *ok);
// A word read again and again, as a game variable asked on every drawing
// call: w16q_rd16 of the address, where the word lies in host memory looked
// up again only when the selector table may have changed. A refused read is
// refused (and counted) each time.
struct W16qKeptWord {
    uint32_t address;
    uint64_t epoch = 0;
    const uint8_t *host = nullptr;  // null: not looked up in this epoch, or refused
};
uint16_t w16q_rd16_lookup(W16qKeptWord *word, int *ok);
inline uint16_t w16q_rd16_kept(W16qKeptWord *word, int *ok) {
    if (word->host != nullptr && word->epoch == vm_seg_epoch) [[likely]] {
        *ok = 1;
        uint16_t v;
        std::memcpy(&v, word->host, sizeof v);
        return v;
    }
    return w16q_rd16_lookup(word, ok);
}
// Copies up to n bytes; a copy that reaches the end of a full tile of a
// global block goes on in the block's next tile. Seed bytes are copied as 0.
// Gives the number copied.
int32_t w16q_read(uint32_t address, void *buffer, int32_t n);
// Copies a NUL-terminated text (at most capacity - 1 characters, stopping at
// an unreadable or seed byte; the offset wraps within the selector); always
// NUL-terminated when capacity > 0. Gives the length.
int32_t w16q_strn(uint32_t address, char *buffer, int32_t capacity);
// The probe's argument pointer; its word i sign-extended, dword i, far
// pointer i (0 when unreadable).
uint32_t w16q_arg_base(const ObsProbe *probe);
int32_t w16q_arg16(const ObsProbe *probe, int32_t i);
uint32_t w16q_arg32(const ObsProbe *probe, int32_t i);
uint32_t w16q_argptr(const ObsProbe *probe, int32_t i);
// The emulated AX, and DX:AX (a probed routine's result at its exit probe).
uint16_t w16q_ret_ax();
uint32_t w16q_ret_dxax();
// 1 with a global memory block's base address and the size asked for, else 0.
int w16q_block(uint16_t handle, uint32_t *base, uint32_t *size);
// The boundary's counters.
const ObsDiag *w16q_diag();

// ---- Windows ------------------------------------------------------------------------

// The desktop; the first child and the next sibling in z-order (topmost
// first), 0 at the end; the active, focus and capture windows.
uint16_t w16q_desktop();
uint16_t w16q_wnd_first(uint16_t hwnd);
uint16_t w16q_wnd_next(uint16_t hwnd);
uint16_t w16q_active();
uint16_t w16q_focus();
uint16_t w16q_capture();
// 1 with the window's description, 0 (record cleared) for a dead one.
int w16q_wnd(uint16_t hwnd, WndInfo *out);
// 0 with the visible region of the window rectangle (screen coordinates;
// empty for a window being destroyed), -1 with it cleared for a dead one.
int w16q_wnd_vis(uint16_t hwnd, Rgn *out);
// The same for the client rectangle, with its origin on the screen.
int w16q_wnd_client_vis(uint16_t hwnd, int32_t *x, int32_t *y, Rgn *out);
// The same regions as if the listed windows did not exist.
int w16q_wnd_vis_skip(uint16_t hwnd, const uint16_t *skipped, int32_t count, Rgn *out);
int w16q_wnd_client_vis_skip(uint16_t hwnd, const uint16_t *skipped, int32_t count, int32_t *x,
                             int32_t *y, Rgn *out);
// 1 when a visible window meeting the rectangle still has something to
// paint; 0 for no rectangle.
int w16q_upd_pending(const W16Rect *rect);
// 1 with the record, 0 when the window is no live BUTTON, EDIT or shown
// message box.
int w16q_btn(uint16_t hwnd, ButtonInfo *out);
int w16q_edit(uint16_t hwnd, EditInfo *out);
int w16q_msgbox(uint16_t hwnd, MsgBoxInfo *out);
// A list box's item count, selection (-1 none) and top item; -1 for a
// window that is no list box.
int32_t w16q_lb_count(uint16_t hwnd);
int32_t w16q_lb_sel(uint16_t hwnd);
int32_t w16q_lb_top(uint16_t hwnd);
// Copies at most capacity - 1 characters of an item's text and gives their
// number; -1 (empty buffer) when the item does not exist or the capacity is
// not positive.
int32_t w16q_lb_item(uint16_t hwnd, int32_t index, char *buffer, int32_t capacity);

// ---- Menus --------------------------------------------------------------------------

// 1 while a menu is tracked, else 0 with the record cleared.
int w16q_menu_state(MenuTrackInfo *out);
// 1 with an item of a menu, where it is on the screen when it is shown.
int w16q_menu_item(uint16_t menu, int32_t index, MenuItemInfo *out);
// The number of menu bar items the window shows, with its menu, the bar's
// rectangle and up to capacity item rectangles (screen coordinates). The
// outputs start as 0, all capacity item rectangles included.
int w16q_menu_bar(uint16_t hwnd, uint16_t *menu, W16Rect *bar, W16Rect *items, int capacity);
// 1 with the rectangle and pixels (rectangle width bytes a row) the open
// popup of level 1 to 3 covers; else 0.
int w16q_menu_saved(int32_t level, W16Rect *rect, const uint8_t **pixels);

// ---- GDI and the screen -------------------------------------------------------------

// 1 with the record, 0 when the handle is no live object of that kind.
int w16q_dc(uint16_t hdc, DcInfo *out);
int w16q_bitmap(uint16_t hbitmap, BitmapInfo *out);
int w16q_font(uint16_t hfont, FontInfo *out);
int w16q_palette(uint16_t hpalette, PaletteInfo *out);
// The 8-bit screen (stride = width) and its size; the system palette (256
// red, green, blue triples).
const uint8_t *w16q_screen(int32_t *width, int32_t *height);
const uint8_t *w16q_system_rgb();
// 1 with the current cursor, 0 and a cleared record when none is set.
int w16q_cursor(CursorInfo *out);
// 1 with the move or size outline's rectangle and frame width while it is
// shown, else 0.
int w16q_sys_track(W16Rect *rect, int32_t *width);
// Draws one request on the presentation's surface (op 6 only looks a colour
// up): 1 drawn, 0 nothing drawn, -1 refused.
int w16q_draw_on(const DrawSurface *surface, DrawReplay *request);
