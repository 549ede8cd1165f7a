// Window attributes: window words and longs with subclassing, the parent,
// child and dialog-item queries, enabling, the menu handle, the window
// scroll-bar ranges and positions, the window text, and the native accessors
// through which the other USER modules, the guarded queries and the host read
// the window records.
#include <cstring>

#include "platform/vm/vm_fault.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/obs/w16_obs.h"
#include "platform/w16/user/user_calls.h"
#include "platform/w16/user/user_wnd_int.h"

namespace {

// Each function finds the record behind a handle with window_record and reads or changes it in
// place; a handle without a record gives 0 or an empty result. Changes that the window's procedure
// must hear of or answer, enabling and the text calls of the game, go through w16_send, while the
// native accessors touch the record directly. Edits that can alter the visible regions call
// vis_changed, so that no kept region outlives them. Scroll-bar calls check the bar number before
// they look at the window.
constexpr const char *kTextSbCtl = "scroll bars: SB_CTL is not implemented";

// 1 when n bytes at the offset lie within the extra bytes.
bool extra_fits(const WindowRecord *w, int16_t index, int n) {
    // The sum is computed as int, so a large index cannot wrap. With the dialog class's 30 extra
    // bytes, a word fits at 28 (28 + 2 = 30) but not at 29, and the last long starts at 26.
    return index >= 0 && index + n <= w->extra_count;
}

// Builds the value from the highest byte down, giving little-endian order whatever the host: bytes
// 34 12 (hex) read as 0x1234. The range is not tested here, so callers must ask extra_fits first.
uint32_t extra_get(const WindowRecord *w, int16_t index, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | w->extra[index + i];
    return v;
}

// The mirror of extra_get, lowest byte first, with the same need for a prior extra_fits.
void extra_put(WindowRecord *w, int16_t index, int n, uint32_t v) {
    for (int i = 0; i < n; ++i) w->extra[index + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Faults on 2 and above only. A negative bar passes, which is why each caller tests bar < 0 itself
// before indexing the scroll arrays.
void check_bar(int16_t bar) {
    if (bar >= 2) vm_fault(FaultKind::NotEmulated, static_cast<uint32_t>(bar), kTextSbCtl);
}

uint32_t bar_style(int16_t bar) {
    return bar == 0 ? WS_HSCROLL : WS_VSCROLL;
}

// The upper limit is applied first and the lower one last, so the minimum wins when the range is
// inverted. In 0 to 100, 150 becomes 100 and -5 becomes 0; with minimum 10 and maximum 5, 7
// becomes 5 and then 10.
int16_t clamp_pos(const WindowRecord *w, int bar, int32_t pos) {
    int32_t v = pos < w->scroll_max[bar] ? pos : w->scroll_max[bar];
    if (v < w->scroll_min[bar]) v = w->scroll_min[bar];
    return static_cast<int16_t>(v);
}

}  // namespace

uint16_t w16_GetWindowWord(uint16_t hwnd, int16_t index) {
    const WindowRecord *w = window_record(hwnd);
    if (w == nullptr) return 0;
    if (index == -12) return w->id;
    // One index serves two relations: a child window answers with its parent, any other window
    // with its owner, as w16_GetParent does.
    if (index == -8) return is_child(w) ? w->parent : w->owner;
    if (index == -6) return w->instance;
    if (index < 0 || !extra_fits(w, index, 2)) return 0;
    return static_cast<uint16_t>(extra_get(w, index, 2));
}

// Gives the previous word. An index that is neither handled by name nor within the extra bytes
// changes nothing and gives 0.
uint16_t w16_SetWindowWord(uint16_t hwnd, int16_t index, uint16_t value) {
    WindowRecord *w = window_record(hwnd);
    if (w == nullptr) return 0;
    uint16_t old = 0;
    if (index == -6) {
        old = w->instance;
        w->instance = value;
    } else if (index == -12) {
        old = w->id;
        w->id = value;
    } else if (index >= 0 && extra_fits(w, index, 2)) {
        old = static_cast<uint16_t>(extra_get(w, index, 2));
        extra_put(w, index, 2, value);
    }
    return old;
}

int32_t w16_wnd_get_long(uint16_t hwnd, int16_t index) {
    const WindowRecord *w = window_record(hwnd);
    if (w == nullptr) return 0;
    if (index == -20) return static_cast<int32_t>(w->ex_style);
    if (index == -16) return static_cast<int32_t>(w->style);
    if (index == -4) return static_cast<int32_t>(w->proc);
    if (index < 0 || !extra_fits(w, index, 4)) return 0;
    return static_cast<int32_t>(extra_get(w, index, 4));
}

int32_t w16_SetWindowLong(uint16_t hwnd, int16_t index, int32_t value) {
    WindowRecord *w = window_record(hwnd);
    if (w == nullptr) return 0;
    const uint32_t v = static_cast<uint32_t>(value);
    // The three named longs share one path through a pointer to the field; null means the index
    // must refer to the extra bytes.
    uint32_t *field = index == -20   ? &w->ex_style
                      : index == -16 ? &w->style
                      : index == -4  ? &w->proc
                                     : nullptr;
    if (field != nullptr) {
        const uint32_t old = *field;
        *field = v;
        // A new style can change what the window covers or clips, so the kept visible regions must
        // be rebuilt. The call is made for all three fields, a new procedure included.
        vis_changed();
        return static_cast<int32_t>(old);
    }
    if (index < 0 || !extra_fits(w, index, 4)) return 0;
    const uint32_t old = extra_get(w, index, 4);
    extra_put(w, index, 4, v);
    return static_cast<int32_t>(old);
}

uint16_t w16_GetParent(uint16_t hwnd) {
    const WindowRecord *w = window_record(hwnd);
    if (w == nullptr) return 0;
    return is_child(w) ? w->parent : w->owner;
}

// Climbs the parent links from hwnd. The comparison begins with its parent, so a window is not its
// own child, and the climb ends at the first window that is not a child, so owner links are never
// followed.
int16_t w16_IsChild(uint16_t parent, uint16_t hwnd) {
    for (const WindowRecord *w = window_record(hwnd); w != nullptr && is_child(w);
         w = window_record(w->parent)) {
        if (w->parent == parent) return 1;
    }
    return 0;
}

uint16_t w16_GetDesktopWindow() {
    return g_wm.desktop;
}

int16_t w16_EnableWindow(uint16_t hwnd, int16_t enable) {
    WindowRecord *w = window_record(hwnd);
    if (w == nullptr) return 0;
    // Copied before the change, because it is the result: nonzero when the window was disabled
    // before.
    const int16_t was = w->disabled;
    const uint8_t now = enable == 0 ? 1 : 0;
    // No change of state means no message, no observer record and no move of the focus.
    if (now == w->disabled) return was;
    w->disabled = now;
    if (now) {
        w->style |= WS_DISABLED;
    } else {
        w->style &= ~WS_DISABLED;
    }
    w16_obs_wnd(OBS_WND_ENABLE, hwnd, static_cast<uint16_t>(now ? 0 : 1));
    // A disabled window must not keep the focus. The flag and style are already updated here, so
    // code that runs during the move sees the window as disabled.
    if (now && g_wm.focus == hwnd) set_focus_raw(w16_dlg_focus_successor(hwnd));
    // Sent last, with the new state in place. The procedure may destroy the window, so the record
    // is not used after this call.
    w16_send(hwnd, WM_ENABLE, static_cast<uint16_t>(now ? 0 : 1), 0);
    return was;
}

int16_t w16_IsWindowEnabled(uint16_t hwnd) {
    const WindowRecord *w = window_record(hwnd);
    return w != nullptr && !w->disabled ? 1 : 0;
}

int16_t w16_GetDlgCtrlID(uint16_t hwnd) {
    const WindowRecord *w = window_record(hwnd);
    return w != nullptr ? static_cast<int16_t>(w->id) : 0;
}

// Searches direct children only, in sibling order, so the first of several equal ids wins. The id
// is compared as 16 unsigned bits: -1 finds 0xFFFF.
uint16_t w16_GetDlgItem(uint16_t hwnd, int16_t id) {
    const WindowRecord *w = window_record(hwnd);
    if (w == nullptr) return 0;
    for (const WindowRecord *c = window_record(w->first_child); c != nullptr;
         c = window_record(c->next)) {
        if (c->id == static_cast<uint16_t>(id)) return c->handle;
    }
    return 0;
}

uint16_t w16_GetMenu(uint16_t hwnd) {
    const WindowRecord *w = window_record(hwnd);
    // For a child window the answer is 0 whatever its record holds.
    return w != nullptr && !is_child(w) ? w->menu : 0;
}

void w16_SetScrollRange(uint16_t hwnd, int16_t bar, int16_t minimum, int16_t maximum,
                        int16_t redraw) {
    check_bar(bar);
    WindowRecord *w = window_record(hwnd);
    if (w == nullptr || bar < 0) return;
    w->scroll_min[bar] = minimum;
    w->scroll_max[bar] = maximum;
    // Must follow the two new limits, since clamp_pos reads them from the record.
    w->scroll_pos[bar] = clamp_pos(w, bar, w->scroll_pos[bar]);
    // An empty range, minimum equal to maximum, is the request to remove the bar; 0 to 0 hides it
    // and 0 to 10 brings it back.
    const bool show = minimum != maximum;
    const bool has = (w->style & bar_style(bar)) != 0;
    if (show != has) {
        if (show) {
            w->style |= bar_style(bar);
            vis_changed();
        } else {
            w->style &= ~bar_style(bar);
            vis_changed();
        }
        // The window keeps its rectangle, but a bar that came or went changes the room left for
        // the client area, so this runs whatever redraw says.
        set_rect(hwnd, w->wr, (w->style & WS_MAXIMIZE) != 0 ? 2 : 0, 0, 2, 0);
    } else if (redraw != 0 && show) {
        nc_paint_bar(hwnd, bar);
    }
}

int16_t w16_SetScrollPos(uint16_t hwnd, int16_t bar, int16_t position, int16_t redraw) {
    check_bar(bar);
    WindowRecord *w = window_record(hwnd);
    // A window without this bar's style keeps its stored position and gives 0.
    if (w == nullptr || bar < 0 || (w->style & bar_style(bar)) == 0) return 0;
    const int16_t old = w->scroll_pos[bar];
    w->scroll_pos[bar] = clamp_pos(w, bar, position);
    if (redraw != 0) nc_paint_bar(hwnd, bar);
    return old;
}

void w16_GetScrollRange(uint16_t hwnd, int16_t bar, uint32_t minimum, uint32_t maximum) {
    check_bar(bar);
    const WindowRecord *w = window_record(hwnd);
    int16_t mn = 0;
    int16_t mx = 0;
    if (w != nullptr && bar >= 0 && (w->style & bar_style(bar)) != 0) {
        mn = w->scroll_min[bar];
        mx = w->scroll_max[bar];
    }
    // Either address may be 0 to skip that value. Otherwise it is written even for a dead handle
    // or an absent bar, as 0.
    if (minimum != 0) mem_wr16(minimum, static_cast<uint16_t>(mn));
    if (maximum != 0) mem_wr16(maximum, static_cast<uint16_t>(mx));
}

int32_t w16_SetWindowText(uint16_t hwnd, uint32_t text) {
    // Goes through the window's procedure, so a subclass can act on the text; w16_wnd_set_text
    // bypasses it.
    return w16_send(hwnd, WM_SETTEXT, 0, text);
}

int16_t w16_GetWindowText(uint16_t hwnd, uint32_t text, int16_t maximum) {
    // Must precede the cast below, which would turn -1 into a buffer size of 65535.
    if (maximum <= 0) return 0;
    return static_cast<int16_t>(w16_send(hwnd, WM_GETTEXT, static_cast<uint16_t>(maximum), text));
}

// ---- Native accessors ---------------------------------------------------------------------

uint16_t w16_wnd_first_child(uint16_t hwnd) {
    const WindowRecord *w = window_record(hwnd);
    return w != nullptr ? w->first_child : 0;
}

uint16_t w16_wnd_next(uint16_t hwnd) {
    const WindowRecord *w = window_record(hwnd);
    return w != nullptr ? w->next : 0;
}

uint32_t w16_wnd_style(uint16_t hwnd) {
    const WindowRecord *w = window_record(hwnd);
    return w != nullptr ? w->style : 0;
}

uint16_t w16_wnd_focus() {
    return g_wm.focus;
}

uint16_t w16_wnd_active() {
    return g_wm.active;
}

const char *w16_wnd_text(uint16_t hwnd) {
    const WindowRecord *w = window_record(hwnd);
    // The string belongs to the record, so callers should not hold the pointer across a text
    // change or the window's destruction.
    return w != nullptr ? w->text.get() : "";
}

void w16_wnd_set_text(uint16_t hwnd, const char *text) {
    WindowRecord *w = window_record(hwnd);
    if (w == nullptr) return;
    set_text(w, text);
    w16_obs_wnd(OBS_WND_TEXT, hwnd, 0);
}

uint16_t w16_wnd_font(uint16_t hwnd) {
    const WindowRecord *w = window_record(hwnd);
    return w != nullptr ? w->font : 0;
}

void w16_wnd_client_size(uint16_t hwnd, int32_t *width, int32_t *height) {
    const WindowRecord *w = window_record(hwnd);
    *width = w != nullptr ? rw(w->cr) : 0;
    *height = w != nullptr ? rh(w->cr) : 0;
}

void w16_wnd_client_origin(uint16_t hwnd, int32_t *x, int32_t *y) {
    const WindowRecord *w = window_record(hwnd);
    *x = w != nullptr ? w->cr.left : 0;
    *y = w != nullptr ? w->cr.top : 0;
}

int w16_wnd_visible(uint16_t hwnd) {
    const WindowRecord *w = window_record(hwnd);
    // The window's own flag alone; a hidden ancestor does not alter the answer.
    return w != nullptr ? w->visible : 0;
}

int w16_wnd_class_is(uint16_t hwnd, const char *name) {
    const WindowRecord *w = window_record(hwnd);
    return w != nullptr && name_eq(g_wm.classes[w->cls].name, name) ? 1 : 0;
}
