// List boxes. Each list box has a record in host memory from WM_NCCREATE to
// WM_NCDESTROY holding copies of its item texts, the selection and the top
// item. The geometry (item height, rows, column width and columns) is worked
// out anew on every use from the window's font and client size; every change
// of the items, the font, the size or the column width goes through layout,
// which shows the list box's own window scroll bar exactly when not all items
// fit and keeps the top item in range.
//
// Any call that reaches a window procedure (WM_CTLCOLOR while painting, the
// notifications, SetFocus, the scroll-bar calls that resize the window) may
// destroy the list box or replace its record, so the record is looked up
// again, by handle and serial number, after each of them.
#include "platform/w16/user/user_listbox.h"

#include <algorithm>
#include <cstring>

#include "platform/host/host.h"
#include "platform/vm/vm_fault.h"
#include "platform/vm/vm_mem.h"
#include "platform/vm/vm_scratch.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_draw.h"
#include "platform/w16/gdi/gdi_font.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_text.h"
#include "platform/w16/obs/w16_obs.h"
#include "platform/w16/user/user_ctl_int.h"
#include "platform/w16/user/user_wnd.h"

namespace w16lb {

namespace {

constexpr const char *kTextListMessage = "list box message not implemented (phase 4)";
constexpr uint32_t kUnsupportedStyle = 0xFCB8;
// Item buffers add one byte for the NUL. paint copies a whole text into a scratch buffer of this
// size, so no stored item may be longer.
constexpr int32_t kMaxItemText = 255;
// The item array starts with 16 places and doubles when full: 16, 32, 64.
constexpr int32_t kFirstCapacity = 16;
constexpr uint16_t kItemFormat = 0x820;  // DT_SINGLELINE | DT_NOPREFIX

// OBS_LISTBOX changes.
constexpr uint16_t kLbInserted = 1;
constexpr uint16_t kLbDeleted = 2;
constexpr uint16_t kLbEmptied = 3;
constexpr uint16_t kLbSelected = 4;
constexpr uint16_t kLbTopMoved = 5;

// WM_NCCREATE sets the selection, the two bar flags, in_order and the serial number. The other
// fields are used as host_alloc returns them and must start as zero.
struct ListBoxState {
    int32_t count;
    int32_t capacity;
    char **items;  // host copies, NUL-terminated, at most 255 characters
    // Index of the selected item, or -1 for none. Insertions and deletions shift it so that it
    // stays on the same item.
    int32_t selection;
    // Index of the first item shown. With several columns clamp_top keeps it a multiple of the
    // rows, so that a column starts at the top edge.
    int32_t top;
    // Set by LB_SETCOLUMNWIDTH. Zero or less means the default of 15 times the width of "x".
    int32_t column_width;
    uint8_t focus;
    // Set by a button press and cleared by the release. In between, mouse moves change the
    // selection while the list box still has the capture.
    uint8_t tracking;
    // Guards against layout being entered again: its scroll-bar calls can resize the window, and
    // the resulting WM_SIZE leads back to layout.
    uint8_t layout_running;
    // Kept apart from the window style, because layout reads WS_VSCROLL and WS_HSCROLL there as
    // "the bar is shown now" and would otherwise forget that a hidden bar may come back.
    uint8_t vertical_bar;    // created with WS_VSCROLL
    uint8_t horizontal_bar;  // created with WS_HSCROLL
    // The items stand in sorted order, so a sorted insertion may search by
    // halves and find the place the search from the first item would find.
    uint8_t in_order;
    uint32_t serial;  // tells a record from a later one at the same address
};

ListBoxState *g_lb[w16ctl::kCtlSlots];
// Goes up with every record created and is not set back by the reset, so a serial number held
// across a call does not match a record made later for the same handle.
uint32_t g_lb_serial = 0;
uint32_t g_lb_live = 0;  // records in g_lb: the reset looks at the slots only while some are

// Null for a handle outside the window range as well as for a window without a record, so callers
// need just the one test.
ListBoxState *record(uint16_t hwnd) {
    return w16ctl::is_window_handle(hwnd) ? g_lb[w16ctl::slot_of(hwnd)] : nullptr;
}

// The record, when it is still the one with that serial number.
ListBoxState *live(uint16_t hwnd, uint32_t serial) {
    ListBoxState *s = record(hwnd);
    return s != nullptr && s->serial == serial ? s : nullptr;
}

// The slot is emptied before the memory goes, and an empty slot is accepted, so a second call for
// the same window does nothing. The handle must already be known to be in range, since the slot
// index is not checked here.
void free_record(uint16_t hwnd) {
    ListBoxState *&slot = g_lb[w16ctl::slot_of(hwnd)];
    ListBoxState *s = slot;
    if (s == nullptr) return;
    slot = nullptr;
    --g_lb_live;
    for (int32_t i = 0; i < s->count; ++i) host_free(s->items[i]);
    host_free(static_cast<void *>(s->items));
    host_free(s);
}

// ---- Geometry ----------------------------------------------------------------------

struct Geometry {
    int32_t cw = 0;  // client size
    int32_t ch = 0;
    int32_t ih = 1;  // item height
    int32_t rows = 1;
    int32_t colw = 1;
    int32_t columns = 1;
    bool multi = false;
};

// For a of zero or more and b above zero: 20 items in columns of 6 give (20 + 5) / 6 = 4 columns.
int32_t ceil_div(int32_t a, int32_t b) {
    return (a + b - 1) / b;
}

Geometry geometry(uint16_t hwnd, const ListBoxState &s) {
    Geometry g;
    const int32_t face = w16ctl::face_of(hwnd);
    w16_wnd_client_size(hwnd, &g.cw, &g.ch);
    g.ih = std::max(1, w16_font_height(face));
    // Counts whole rows: a client height of 100 with items 16 high gives 6 rows, and the 4 pixels
    // left over show no item. Columns are counted in the same way.
    g.rows = std::max(1, g.ch / g.ih);
    g.multi = (w16_wnd_style(hwnd) & LBS_MULTICOLUMN) != 0;
    if (g.multi) {
        g.colw = s.column_width > 0 ? s.column_width : 15 * w16_font_width(face, "x", 1);
        g.colw = std::max(1, g.colw);
        g.columns = std::max(1, g.cw / g.colw);
    }
    return g;
}

// The largest top item that still fills the view. With 20 items and 6 rows, one column gives 20 -
// 6 = 14. With 2 columns in view the items need 4 columns, so the view may start at column 2,
// which is item 12.
int32_t max_top(const Geometry &g, const ListBoxState &s) {
    if (!g.multi) return std::max(0, s.count - g.rows);
    return g.rows * std::max(0, ceil_div(s.count, g.rows) - g.columns);
}

void clamp_top(const Geometry &g, ListBoxState &s) {
    // Rounds down to the start of a column, so with 6 rows a top of 14 becomes 12. The limit from
    // max_top is itself a multiple of the rows and keeps this true. A negative top is left to the
    // last test.
    if (g.multi && s.top > 0) s.top -= s.top % g.rows;
    s.top = std::min(s.top, max_top(g, s));
    if (s.top < 0) s.top = 0;
}

// Rectangles hold 16-bit coordinates, and an item far from the top can lie beyond them: 5000 items
// down at 16 pixels each is 80000. Pinning it to 32767 keeps it off screen, where a plain cast
// would wrap it to a wrong place.
int16_t sat16(int32_t v) {
    return static_cast<int16_t>(std::clamp(v, -32768, 32767));
}

W16Rect item_rect(const Geometry &g, const ListBoxState &s, int32_t i) {
    if (!g.multi) {
        const int32_t y = (i - s.top) * g.ih;
        return W16Rect{0, sat16(y), sat16(g.cw), sat16(y + g.ih)};
    }
    // Items run down one column and then down the next. With 6 rows, a top of 6, columns 50 wide
    // and items 16 high, item 14 is in column 2 - 1 = 1 and row 2, so its rectangle starts at x
    // 50, y 32.
    const int32_t x = (i / g.rows - s.top / g.rows) * g.colw;
    const int32_t y = (i % g.rows) * g.ih;
    return W16Rect{sat16(x), sat16(y), sat16(x + g.colw), sat16(y + g.ih)};
}

bool visible(const Geometry &g, const ListBoxState &s, int32_t i) {
    if (!g.multi) return i >= s.top && i < s.top + g.rows;
    // Counts whole columns, so an item in the cut-off column at the right edge is not visible here
    // although paint draws it. Selecting such an item therefore scrolls it fully into view.
    return i >= s.top && i < s.top + g.rows * g.columns;
}

void ensure_visible(const Geometry &g, ListBoxState &s, int32_t index) {
    // An index of -1, used to clear the selection, ends here and leaves the top item alone.
    if (index < 0 || index >= s.count || visible(g, s, index)) return;
    if (!g.multi) {
        // Scrolls no further than needed: an item above becomes the first row, an item below the
        // last. With 6 rows, item 8 gives a top of 3, which shows items 3 to 8.
        s.top = index < s.top ? index : index + 1 - g.rows;
    } else if (index < s.top) {
        s.top = g.rows * (index / g.rows);
    } else {
        // Makes the item's column the last whole one. With 6 rows and 2 columns, item 20 is in
        // column 3, so the top becomes 6 * (3 + 1 - 2) = 12.
        s.top = g.rows * (index / g.rows + 1 - g.columns);
    }
    clamp_top(g, s);
}

// The item under a client point, -1 for none; clamped, a point outside the
// items gives the nearest row and column, or the last item.
int32_t item_at(const Geometry &g, const ListBoxState &s, int32_t x, int32_t y, bool clamped) {
    // The strip below the last whole row belongs to no item, although it lies inside the client
    // area.
    if (!clamped && (x < 0 || y < 0 || x >= g.cw || y >= g.rows * g.ih)) return -1;
    const int32_t row = std::min(y < 0 ? 0 : y / g.ih, g.rows - 1);
    int32_t i = s.top + row;
    if (g.multi) {
        // Rounding up lets the cut-off column at the right be hit: 120 pixels with columns of 50
        // give columns 0 to 2. A client width of 0 would give -1 here, which the next line raises
        // to 0.
        const int32_t column = std::min(x < 0 ? 0 : x / g.colw, ceil_div(g.cw, g.colw) - 1);
        i = g.rows * std::max(column, 0) + s.top + row;
    }
    if (i < s.count) return i;
    return clamped && s.count > 0 ? s.count - 1 : -1;
}

// The list box's own scroll bar follows the top item.
void sync_bar(uint16_t hwnd, const Geometry &g, const ListBoxState &s) {
    const uint32_t style = w16_wnd_style(hwnd);
    // Goes by the current style, so a bar that layout has hidden is left alone. With several
    // columns the bar counts columns: a top of 12 with 6 rows is position 2, and scroll multiplies
    // by the rows again.
    if (g.multi && (style & WS_HSCROLL) != 0) {
        w16_SetScrollPos(hwnd, SB_HORZ, static_cast<int16_t>(s.top / g.rows), 1);
    } else if (!g.multi && (style & WS_VSCROLL) != 0) {
        w16_SetScrollPos(hwnd, SB_VERT, static_cast<int16_t>(s.top), 1);
    }
}

// Shows the scroll bar exactly when not all items fit (a change of the bar
// changes the client size, hence up to three passes) and keeps the top in
// range. 1 when the list box still exists, else 0; 1 at once when a layout
// is already running.
int layout(uint16_t hwnd, ListBoxState *s) {
    // A nested call can leave the work to the outer one, which measures the window again after
    // each change.
    if (s->layout_running) return 1;
    const uint32_t serial = s->serial;
    const int32_t old_top = s->top;
    s->layout_running = 1;
    for (int pass = 0; pass < 3; ++pass) {
        if ((s = live(hwnd, serial)) == nullptr) break;
        const Geometry g = geometry(hwnd, *s);
        clamp_top(g, *s);
        const int16_t bar = g.multi ? SB_HORZ : SB_VERT;
        // A list box created without the bar gets its top item clamped and nothing more.
        if (!(g.multi ? s->horizontal_bar : s->vertical_bar)) break;
        const bool shown = (w16_wnd_style(hwnd) & (g.multi ? WS_HSCROLL : WS_VSCROLL)) != 0;
        const int32_t beyond = g.multi ? ceil_div(s->count, g.rows) - g.columns : s->count - g.rows;
        if (beyond <= 0) {
            if (!shown) break;
            // An empty range takes the bar away. The client area may have grown, so the next pass
            // measures again.
            w16_SetScrollRange(hwnd, bar, 0, 0, 1);
            continue;
        }
        // When the bar was hidden, this call shows it and shrinks the client area. The range was
        // worked out for the old size, so another pass must set it again from the new number of
        // rows or columns.
        w16_SetScrollRange(hwnd, bar, 0, static_cast<int16_t>(beyond), shown ? 1 : 0);
        if ((s = live(hwnd, serial)) == nullptr) return 0;
        w16_SetScrollPos(hwnd, bar, static_cast<int16_t>(g.multi ? s->top / g.rows : s->top), 1);
        if (shown) break;
    }
    // The last scroll-bar call may have destroyed the window or changed its size, so the record is
    // looked up and the top clamped once more. When the record is gone there is no running flag
    // left to clear.
    if ((s = live(hwnd, serial)) == nullptr) return 0;
    clamp_top(geometry(hwnd, *s), *s);
    s->layout_running = 0;
    if (s->top != old_top) w16_obs_lb(hwnd, kLbTopMoved, static_cast<int16_t>(s->top));
    return 1;
}

// ---- Painting --------------------------------------------------------------------

void focus_rect(uint16_t hdc, const W16Rect &r, uint32_t colour) {
    // Sets every second pixel to make a dotted frame. Right and bottom lie just outside the
    // rectangle, hence the - 1. The counters are 32 bits wide so that stepping past 32767 ends the
    // loop.
    for (int32_t x = r.left; x < r.right; x += 2) {
        w16_SetPixel(hdc, static_cast<int16_t>(x), r.top, colour);
        w16_SetPixel(hdc, static_cast<int16_t>(x), static_cast<int16_t>(r.bottom - 1), colour);
    }
    for (int32_t y = r.top; y < r.bottom; y += 2) {
        w16_SetPixel(hdc, r.left, static_cast<int16_t>(y), colour);
        w16_SetPixel(hdc, static_cast<int16_t>(r.right - 1), static_cast<int16_t>(y), colour);
    }
}

void paint(uint16_t hwnd, uint16_t hdc) {
    ListBoxState *s = record(hwnd);
    if (s == nullptr) return;
    const uint32_t serial = s->serial;
    int32_t cw = 0;
    int32_t ch = 0;
    w16_wnd_client_size(hwnd, &cw, &ch);
    if (cw < 1 || ch < 1) return;
    const w16ctl::WindowFont selected(hwnd, hdc);
    uint16_t brush = 0;
    if (w16ctl::parent_of(hwnd) != 0) {
        // The parent chooses the brush and colours through WM_CTLCOLOR and may destroy the list
        // box while doing so. After this check the function goes on using the record without
        // another lookup.
        brush = w16ctl::ctl_brush(hwnd, hdc, CTLCOLOR_LISTBOX);
        if (!w16_wnd_is_window(hwnd) || (s = live(hwnd, serial)) == nullptr) return;
    }
    // The rectangle and the text are passed to the drawing calls by emulated address, so both are
    // built in scratch memory. The early returns stand before this mark; everything after it must
    // reach the release at the end.
    const uint32_t mark = w16_scratch_mark();
    const uint32_t rect = w16_scratch_alloc(8);
    const uint32_t buffer = rect != 0 ? w16_scratch_alloc(kMaxItemText + 1) : 0;
    if (buffer != 0) {
        w16_rect_write(rect, gdi_rect(0, 0, cw, ch));
        w16_FillRect(hdc, rect, brush != 0 ? brush : w16_GetStockObject(kWhiteBrush));
        // Set after the parent was asked, so that grey replaces whatever text colour it chose.
        if (!w16_IsWindowEnabled(hwnd)) w16_SetTextColor(hdc, w16ctl::kDarkGrey);
        const Geometry g = geometry(hwnd, *s);
        // With several columns one more than the whole ones is drawn, to fill the cut-off column
        // at the right. With 120 pixels and columns of 50 the third column starts at x 100 and is
        // drawn; a column starting at or past the client width ends the loop.
        const int32_t shown = g.multi ? g.rows * g.columns + g.rows : g.rows;
        for (int32_t i = s->top; i < s->count && i < s->top + shown; ++i) {
            const W16Rect r = item_rect(g, *s, i);
            if (r.left >= cw) break;
            const bool selected = i == s->selection;
            uint32_t old_colour = 0;
            int16_t old_mode = 0;
            if (selected) {
                const uint16_t blue = w16_CreateSolidBrush(w16ctl::kDarkBlue);
                w16_rect_write(rect, r);
                w16_FillRect(hdc, rect, blue);
                w16_DeleteObject(blue);
                // The old colour and mode are put back after the text, since the next items are
                // drawn with what the parent or the disabled state set.
                old_colour = w16_SetTextColor(hdc, w16ctl::kWhite);
                old_mode = w16_SetBkMode(hdc, kTransparent);
            }
            const char *text = s->items[i];
            const uint32_t length = static_cast<uint32_t>(std::strlen(text));
            mem_write_bytes(buffer, text, length + 1);
            w16_rect_write(rect,
                           W16Rect{static_cast<int16_t>(r.left + 2), r.top, r.right, r.bottom});
            w16_DrawText(hdc, buffer, static_cast<int16_t>(length), rect, kItemFormat);
            if (selected) {
                w16_SetTextColor(hdc, old_colour);
                w16_SetBkMode(hdc, old_mode);
            }
        }
        // Without a selection the focus frame goes around the top item, in black because that item
        // has no dark bar. An empty list fails f < count and gets no frame.
        const int32_t f = s->selection >= 0 ? s->selection : s->top;
        if (s->focus && f < s->count && visible(g, *s, f)) {
            focus_rect(hdc, item_rect(g, *s, f),
                       f == s->selection ? w16ctl::kWhite : w16ctl::kBlack);
        }
    }
    w16_scratch_release(mark);
}

void repaint(uint16_t hwnd) {
    // Draws at once, with the same function WM_PAINT uses. Painting can call the parent, so a
    // caller must look the record up again before using it afterwards.
    w16ctl::with_dc(hwnd, paint);
}

// layout, and a repaint when the list box is still there.
void relayout(uint16_t hwnd, ListBoxState *s) {
    if (layout(hwnd, s) == 1) repaint(hwnd);
}

// ---- Items ---------------------------------------------------------------------------

// The order of sorted list boxes: 1 when the item goes after the text, that
// is when, compared character by character with ASCII letters in upper case,
// the item's character where the two first differ is the greater (an item
// that ends first never goes after). Equal texts keep their order.
bool goes_after(const char *item, const char *text) {
    // Compares bytes as unsigned, so characters from 0x80 up sort after the ASCII ones whatever
    // the sign of char.
    auto upper = [](char c) -> uint8_t {
        const uint8_t u = static_cast<uint8_t>(c);
        return u >= 'a' && u <= 'z' ? static_cast<uint8_t>(u - 'a' + 'A') : u;
    };
    size_t i = 0;
    while (item[i] != 0 && upper(item[i]) == upper(text[i])) ++i;
    return upper(item[i]) > upper(text[i]);
}

// Where LB_ADDSTRING puts a text in a sorted list box: before the first item
// that goes after it, or at the end. While the items are in order that item
// is found by halving.
int32_t sorted_position(const ListBoxState &s, const char *text) {
    if (s.in_order) {
        // The first item that goes after the text also follows every equal one: adding "B" to "a",
        // "b", "c" gives index 2.
        return static_cast<int32_t>(
            std::upper_bound(s.items, s.items + s.count, text,
                             [](const char *t, const char *item) { return goes_after(item, t); }) -
            s.items);
    }
    // Items placed by LB_INSERTSTRING can break the order, and halving could then miss the first
    // match. In "c", "a" the text "b" goes to index 0, before "c".
    for (int32_t i = 0; i < s.count; ++i) {
        if (goes_after(s.items[i], text)) return i;
    }
    return s.count;
}

int32_t insert(uint16_t hwnd, ListBoxState *s, int32_t index, const char *text) {
    // Tested before anything changes, so a full list box stays as it was.
    if (s->count >= kListBoxMaxItems) return LB_ERRSPACE;
    if (s->count == s->capacity) {
        const int32_t capacity = s->capacity == 0 ? kFirstCapacity : s->capacity * 2;
        char **items = static_cast<char **>(host_alloc(sizeof(char *) * capacity));
        if (s->count > 0)
            std::memcpy(static_cast<void *>(items), s->items, sizeof(char *) * s->count);
        host_free(static_cast<void *>(s->items));
        s->items = items;
        s->capacity = capacity;
    }
    // -1 and anything past the end append. The corrected index is what the caller gets back.
    if (index < 0 || index >= s->count) index = s->count;
    const size_t length = std::strlen(text);
    char *copy = static_cast<char *>(host_alloc(length + 1));
    std::memcpy(copy, text, length + 1);
    // If the items were in order, comparing the new one with its two neighbours is enough to know
    // whether they still are. This must come before the move below, while items[index] is still
    // the one that will follow. Once cleared, the flag stays clear until LB_RESETCONTENT.
    s->in_order = s->in_order && (index == 0 || !goes_after(s->items[index - 1], copy)) &&
                  (index == s->count || !goes_after(copy, s->items[index]));
    std::memmove(static_cast<void *>(s->items + index + 1), s->items + index,
                 sizeof(char *) * (s->count - index));
    s->items[index] = copy;
    ++s->count;
    // An item inserted at or before the selected one pushes it down: selection 2 becomes 3 after
    // an insertion at 2. No selection, -1, is below every index and stays.
    if (s->selection >= index) ++s->selection;
    w16_obs_lb(hwnd, kLbInserted, static_cast<int16_t>(index));
    // May free the record, so just the local index is used after it.
    relayout(hwnd, s);
    return index;
}

// Leaves in_order alone, since taking an item out cannot disturb the order. The top item may now
// be out of range, and the caller has to run layout to correct it.
void remove_at(ListBoxState &s, int32_t index) {
    host_free(s.items[index]);
    std::memmove(static_cast<void *>(s.items + index), s.items + index + 1,
                 sizeof(char *) * (s.count - index - 1));
    --s.count;
    if (s.selection == index) {
        s.selection = -1;
    } else if (s.selection > index) {
        --s.selection;
    }
}

// An item text from emulated memory: up to 255 characters, empty for a null
// pointer.
void read_item(uint32_t address, char *out) {
    out[0] = 0;
    if (address != 0) read_str(address, out, kMaxItemText + 1);
}

// ---- Selection and notification -----------------------------------------------------------

void notify(uint16_t hwnd, uint16_t code, bool needs_notify) {
    // Focus notifications pass false and go out in any case; selection changes and double-clicks
    // need LBS_NOTIFY.
    if (needs_notify && (w16_wnd_style(hwnd) & LBS_NOTIFY) == 0) return;
    w16ctl::command(hwnd, code);
}

// The top item moved: told, the scroll bar follows.
void top_moved(uint16_t hwnd, const Geometry &g, const ListBoxState &s) {
    w16_obs_lb(hwnd, kLbTopMoved, static_cast<int16_t>(s.top));
    sync_bar(hwnd, g, s);
}

// Selects the item (-1: none), scrolled into view, told and repainted.
void set_selection(uint16_t hwnd, ListBoxState *s, int32_t index) {
    // Sends no notification itself, so LB_SETCURSEL changes the selection silently while
    // user_select adds LBN_SELCHANGE.
    s->selection = index;
    const int32_t old_top = s->top;
    const Geometry g = geometry(hwnd, *s);
    ensure_visible(g, *s, index);
    w16_obs_lb(hwnd, kLbSelected, static_cast<int16_t>(index));
    if (s->top != old_top) top_moved(hwnd, g, *s);
    repaint(hwnd);
}

// A selection by the user, told to the parent when it changed.
void user_select(uint16_t hwnd, ListBoxState *s, int32_t index) {
    if (index < 0 || index >= s->count) return;
    // Must be worked out before set_selection overwrites the old value. Choosing the selected item
    // again still scrolls it into view, but the parent is not told.
    const bool changed = s->selection != index;
    set_selection(hwnd, s, index);
    if (changed && w16_wnd_is_window(hwnd)) notify(hwnd, LBN_SELCHANGE, true);
}

void keydown(uint16_t hwnd, ListBoxState *s, uint16_t key) {
    if (s->count == 0) return;
    const Geometry g = geometry(hwnd, *s);
    const int32_t page = g.multi ? g.rows * g.columns : g.rows;
    const int32_t step = g.multi ? g.rows : 1;
    const int32_t sel = s->selection;
    int32_t to = 0;
    if (sel < 0) {
        // With nothing selected, any key from Page Up to the Down arrow, whose codes are
        // consecutive, selects item 0.
        if (key < VK_PRIOR || key > VK_DOWN) return;
    } else {
        switch (key) {
            case VK_PRIOR:
                // In a single column a page step is one item short, so one item of the old page
                // stays in view: with 6 rows, Page Down goes from 10 to 15. With several columns
                // it is the full page, and with a page of one item it is still one item.
                to = page >= 2 ? sel - (g.multi ? page : page - 1) : sel - 1;
                break;
            case VK_NEXT:
                to = page >= 2 ? sel + (g.multi ? page : page - 1) : sel + 1;
                break;
            case VK_END:
                to = s->count - 1;
                break;
            case VK_HOME:
                to = 0;
                break;
            case VK_LEFT:
                // Moves to the same row of the previous column. In a single column the step is 1,
                // so Left and Right act like Up and Down.
                to = sel - step;
                break;
            case VK_UP:
                to = sel - 1;
                break;
            case VK_RIGHT:
                to = sel + step;
                break;
            case VK_DOWN:
                to = sel + 1;
                break;
            default:
                return;
        }
    }
    // A move past either end stops at the first or last item: with 20 items, 18 + 5 gives 19.
    user_select(hwnd, s, std::clamp(to, 0, s->count - 1));
}

// Type-ahead: the next item after the selection, wrapping, whose first
// character is the one typed (ASCII letters in either case).
void type_ahead(uint16_t hwnd, ListBoxState *s, uint16_t c) {
    if (c < 0x20 || c > 0xFF || c == 0x7F || s->count == 0) return;
    auto upper = [](uint32_t ch) { return ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch; };
    const uint32_t want = upper(c);
    // The search begins after the selection and reaches the selected item last. With 5 items and
    // item 3 selected it tries 4, 0, 1, 2, 3, so typing the same letter again steps through the
    // matches.
    const int32_t start = s->selection + 1;
    for (int32_t k = 0; k < s->count; ++k) {
        const int32_t i = (start + k) % s->count;
        const uint8_t first = static_cast<uint8_t>(s->items[i][0]);
        if (first != 0 && upper(first) == want) {
            user_select(hwnd, s, i);
            return;
        }
    }
}

void scroll(uint16_t hwnd, ListBoxState *s, bool vertical, uint16_t code, int32_t lparam) {
    const Geometry g = geometry(hwnd, *s);
    // Only the bar along the scrolling direction counts: horizontal for several columns, vertical
    // for one.
    if (g.multi == vertical) return;
    const int32_t step = g.multi ? g.rows : 1;
    const int32_t page = g.multi ? g.rows * g.columns : g.rows;
    int32_t top = s->top;
    switch (code) {
        case SB_LINEUP:
            top -= step;
            break;
        case SB_LINEDOWN:
            top += step;
            break;
        case SB_PAGEUP:
            top -= page;
            break;
        case SB_PAGEDOWN:
            top += page;
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            // The thumb position is in the units sync_bar sets, so with several columns it is
            // multiplied by the rows: position 2 with 6 rows is item 12.
            top = step * static_cast<int16_t>(lparam & 0xFFFF);
            break;
        case SB_TOP:
            top = 0;
            break;
        case SB_BOTTOM:
            top = max_top(g, *s);
            break;
        default:
            return;
    }
    const int32_t old_top = s->top;
    s->top = top;
    clamp_top(g, *s);
    // At either end the clamped top equals the old one, and nothing is reported or drawn.
    if (s->top == old_top) return;
    top_moved(hwnd, g, *s);
    repaint(hwnd);
}

void mouse_press(uint16_t hwnd, ListBoxState *s, uint16_t message, int32_t lparam) {
    const int16_t x = static_cast<int16_t>(lparam & 0xFFFF);
    const int16_t y = static_cast<int16_t>(static_cast<uint32_t>(lparam) >> 16);
    const uint32_t serial = s->serial;
    // The item is found before SetFocus, which can run other window procedures that scroll or
    // change the list. If the index is out of range by then, user_select ignores it.
    const int32_t i = item_at(geometry(hwnd, *s), *s, x, y, false);
    if (w16_wnd_focus() != hwnd) {
        w16_SetFocus(hwnd);
        if ((s = live(hwnd, serial)) == nullptr) return;
    }
    if (i >= 0) user_select(hwnd, s, i);
    if ((s = live(hwnd, serial)) == nullptr) return;
    // Only a plain press starts a drag. A double-click reports LBN_DBLCLK instead, after any
    // selection change and only when it hit an item.
    if (message == WM_LBUTTONDOWN) {
        w16_SetCapture(hwnd);
        s->tracking = 1;
    } else if (i >= 0) {
        notify(hwnd, LBN_DBLCLK, true);
    }
}

int32_t listbox_proc(uint16_t hwnd, uint16_t message, uint16_t wparam, int32_t lparam) {
    if (message == WM_NCCREATE) {
        // Frees any record still in the slot, which would otherwise be lost when the new one is
        // stored.
        free_record(hwnd);
        auto *s = static_cast<ListBoxState *>(host_alloc(sizeof(ListBoxState)));
        const uint32_t style = w16_wnd_style(hwnd);
        s->selection = -1;
        s->vertical_bar = (style & WS_VSCROLL) != 0 ? 1 : 0;
        s->horizontal_bar = (style & WS_HSCROLL) != 0 ? 1 : 0;
        s->in_order = 1;
        s->serial = ++g_lb_serial;
        g_lb[w16ctl::slot_of(hwnd)] = s;
        ++g_lb_live;
        return w16_DefWindowProc(hwnd, message, wparam, lparam);
    }
    ListBoxState *s = record(hwnd);
    if (s == nullptr) return w16_DefWindowProc(hwnd, message, wparam, lparam);
    const uint32_t address = static_cast<uint32_t>(lparam);
    switch (message) {
        case WM_SIZE:
            relayout(hwnd, s);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // Set before the repaint, which draws the focus frame according to it.
            s->focus = message == WM_SETFOCUS ? 1 : 0;
            repaint(hwnd);
            notify(hwnd, message == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS, false);
            return 0;
        case WM_ENABLE:
            repaint(hwnd);
            return 0;
        case WM_PAINT:
            w16ctl::wm_paint(hwnd, paint);
            return 0;
        case WM_ERASEBKGND:
            // Reports the background as erased, since paint fills the whole client area itself.
            return 1;
        case WM_SETFONT: {
            const uint32_t serial = s->serial;
            // Comes before layout because the item height is measured with the window's font. The
            // low word of lparam says whether to repaint.
            const int32_t r = w16_DefWindowProc(hwnd, message, wparam, lparam);
            if ((s = live(hwnd, serial)) != nullptr && layout(hwnd, s) == 1 &&
                (lparam & 0xFFFF) != 0) {
                repaint(hwnd);
            }
            return r;
        }
        case WM_NCDESTROY:
            free_record(hwnd);
            return w16_DefWindowProc(hwnd, message, wparam, lparam);
        case WM_GETDLGCODE:
            // Asks the dialog manager to leave the arrow keys and characters to the list box,
            // where keydown and type_ahead use them.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_KEYDOWN:
            keydown(hwnd, s, wparam);
            return 0;
        case WM_CHAR:
            type_ahead(hwnd, s, wparam);
            return 0;
        case WM_HSCROLL:
        case WM_VSCROLL:
            scroll(hwnd, s, message == WM_VSCROLL, wparam, lparam);
            return 0;
        case WM_MOUSEMOVE:
            // The capture can be lost without a button release, so the flag alone is not enough.
            // Clamping keeps a drag outside the list on the nearest row shown, so dragging does
            // not scroll.
            if (s->tracking && w16_wnd_capture() == hwnd) {
                const int32_t i =
                    item_at(geometry(hwnd, *s), *s, static_cast<int16_t>(lparam & 0xFFFF),
                            static_cast<int16_t>(address >> 16), true);
                if (i >= 0 && i != s->selection) user_select(hwnd, s, i);
            }
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            mouse_press(hwnd, s, message, lparam);
            return 0;
        case WM_LBUTTONUP:
            if (s->tracking) {
                s->tracking = 0;
                if (w16_wnd_capture() == hwnd) w16_ReleaseCapture();
            }
            return 0;
        case LB_ADDSTRING: {
            char text[kMaxItemText + 1];
            read_item(address, text);
            const int32_t at =
                (w16_wnd_style(hwnd) & LBS_SORT) != 0 ? sorted_position(*s, text) : s->count;
            return insert(hwnd, s, at, text);
        }
        case LB_INSERTSTRING: {
            // Read as signed, so 0xFFFF is -1 and appends. The place asked for is used even with
            // LBS_SORT.
            const int32_t index = static_cast<int16_t>(wparam);
            if (index < -1 || index > s->count) return LB_ERR;
            char text[kMaxItemText + 1];
            read_item(address, text);
            return insert(hwnd, s, index, text);
        }
        case LB_DELETESTRING: {
            const int32_t index = static_cast<int16_t>(wparam);
            if (index < 0 || index >= s->count) return LB_ERR;
            remove_at(*s, index);
            // Read before relayout, which may free the record.
            const int32_t left = s->count;
            w16_obs_lb(hwnd, kLbDeleted, static_cast<int16_t>(index));
            relayout(hwnd, s);
            return left;
        }
        // Removing from the end moves no other items, and the selection becomes -1 when its item
        // goes. The array keeps its capacity for the next fill.
        case LB_RESETCONTENT:
            while (s->count > 0) remove_at(*s, s->count - 1);
            s->top = 0;
            s->in_order = 1;
            w16_obs_lb(hwnd, kLbEmptied, -1);
            relayout(hwnd, s);
            return 0;
        case LB_SETCURSEL: {
            const int32_t index = static_cast<int16_t>(wparam);
            if (index < -1 || index >= s->count) return LB_ERR;
            set_selection(hwnd, s, index);
            return index;
        }
        case LB_GETCURSEL:
            return s->selection;
        case LB_GETTEXT:
        case LB_GETTEXTLEN: {
            const int32_t index = static_cast<int16_t>(wparam);
            if (index < 0 || index >= s->count) return LB_ERR;
            const uint32_t length = static_cast<uint32_t>(std::strlen(s->items[index]));
            // The buffer must hold the text and its NUL, while the result counts the text alone. A
            // null address just gets the length.
            if (message == LB_GETTEXT && address != 0) {
                mem_write_bytes(address, s->items[index], length + 1);
            }
            return static_cast<int32_t>(length);
        }
        case LB_GETCOUNT:
            return s->count;
        case LB_GETTOPINDEX:
            return s->top;
        case LB_SETCOLUMNWIDTH:
            s->column_width = static_cast<int16_t>(wparam);
            relayout(hwnd, s);
            return 0;
        case LB_SETTOPINDEX: {
            const int32_t index = static_cast<int16_t>(wparam);
            if (index < 0 || index >= s->count) return LB_ERR;
            // The clamp can pull this back: with 20 items in one column and 6 rows, asking for
            // item 18 gives a top of 14.
            s->top = index;
            const Geometry g = geometry(hwnd, *s);
            clamp_top(g, *s);
            top_moved(hwnd, g, *s);
            repaint(hwnd);
            return 0;
        }
        case LB_GETITEMRECT: {
            const int32_t index = static_cast<int16_t>(wparam);
            if (index < 0 || address == 0 || index >= s->count) return LB_ERR;
            // Items scrolled out of view are answered too, with coordinates outside the client
            // area.
            w16_rect_write(address, item_rect(geometry(hwnd, *s), *s, index));
            return 1;
        }
        default:
            // A list box message without a case above raises a fault instead of being passed over
            // silently.
            if (message >= kLbFirst && message <= kLbLast) {
                vm_fault(FaultKind::NotEmulated, message, kTextListMessage);
            }
            return w16_DefWindowProc(hwnd, message, wparam, lparam);
    }
}

}  // namespace

}  // namespace w16lb

int32_t w16_listbox_proc(uint16_t hwnd, uint16_t message, uint16_t wparam, int32_t lparam) {
    // The slot index is taken from the handle without a check further in, so other handles must be
    // turned away here.
    if (!w16ctl::is_window_handle(hwnd)) return w16_DefWindowProc(hwnd, message, wparam, lparam);
    return w16lb::listbox_proc(hwnd, message, wparam, lparam);
}

int w16_listbox_style_supported(uint32_t style) {
    return (style & w16lb::kUnsupportedStyle) == 0 ? 1 : 0;
}

// Does nothing when WM_NCDESTROY has already freed the record.
void w16_listbox_window_gone(uint16_t hwnd) {
    if (w16ctl::is_window_handle(hwnd)) w16lb::free_record(hwnd);
}

void w16_listbox_reset() {
    // Slot i belongs to handle 0x2000 + 2 * i. The loop ends as soon as no record is left, so a
    // reset without list boxes looks at no slot.
    for (uint32_t i = 0; i < w16ctl::kCtlSlots && w16lb::g_lb_live != 0; ++i) {
        w16lb::free_record(static_cast<uint16_t>(0x2000 + 2 * i));
    }
}

int w16_lb_info(uint16_t hwnd, int32_t *count, int32_t *selection, int32_t *top) {
    const w16lb::ListBoxState *s = w16lb::record(hwnd);
    // On failure the outputs still get the values of an empty list box, so a caller may read them
    // without testing the result.
    if (s == nullptr || !w16_wnd_is_window(hwnd) || !w16_wnd_class_is(hwnd, "LISTBOX")) {
        *count = 0;
        *selection = -1;
        *top = 0;
        return 0;
    }
    *count = s->count;
    *selection = s->selection;
    *top = s->top;
    return 1;
}

// The text returned belongs to the record: it must not be freed, and it is valid only until the
// item is removed or the list box goes.
const char *w16_lb_text(uint16_t hwnd, int32_t index) {
    const w16lb::ListBoxState *s = w16lb::record(hwnd);
    if (s == nullptr || !w16_wnd_is_window(hwnd) || !w16_wnd_class_is(hwnd, "LISTBOX")) {
        return nullptr;
    }
    return index >= 0 && index < s->count ? s->items[index] : nullptr;
}
