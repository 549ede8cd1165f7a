// The window manager's records and state, shared by its sources
// (user_wnd*.cpp) and by the tests that set the state up; nothing else.
#pragma once

#include <cstdint>

#include "platform/host/host_ptr.h"
#include "platform/w16/gdi/rgn.h"
#include "platform/w16/kernel/kernel_pool.h"
#include "platform/w16/user/user_msg.h"
#include "platform/w16/user/user_wnd.h"

struct WindowRecord {
    uint16_t handle = 0;
    int32_t cls = 0;  // entry of g_cls
    uint32_t style = 0;
    uint32_t ex_style = 0;
    uint16_t parent = 0;  // the desktop for top-level windows, 0 for the desktop
    uint16_t owner = 0;   // top-level windows only
    uint16_t id = 0;      // WS_CHILD windows only
    uint16_t menu = 0;    // top-level windows only
    uint32_t proc = 0;
    uint16_t instance = 0;
    W16Rect wr;  // window rectangle, screen coordinates
    W16Rect cr;  // client rectangle, screen coordinates
    uint8_t visible = 0;
    uint8_t disabled = 0;
    uint8_t destroying = 0;
    uint8_t painted = 0;  // BeginPaint ran since the last WM_PAINT was sent
    uint8_t active_caption = 0;
    uint8_t erase_pending = 0;
    uint8_t app_erases = 0;  // fErase of the next PAINTSTRUCT
    uint8_t frame_pending = 0;
    uint16_t extra_count = 0;
    HostPtr<uint8_t[]> extra;  // extra_count + 1 bytes
    HostPtr<char[]> text;      // never null after creation
    HostPtr<Rgn> update;       // made on the first invalidation
    uint16_t own_dc = 0;
    uint16_t first_child = 0;
    uint16_t next = 0;
    uint16_t font = 0;
    int16_t scroll_min[2] = {0, 0};
    int16_t scroll_max[2] = {100, 100};
    int16_t scroll_pos[2] = {0, 0};
    W16Rect restore;
    W16Rect icon;
    uint8_t icon_valid = 0;
    uint8_t restore_max = 0;
    uint8_t hidden_with_owner = 0;
    // The client area's visible region as last built, good while vis_gen is
    // g_vis_gen and the screen had the size it was built for.
    HostPtr<Rgn> vis_cache;
    uint64_t vis_gen = 0;
    int16_t vis_screen_w = 0;
    int16_t vis_screen_h = 0;
};

// Bumped by every change a visible region depends on: any window's
// rectangles, visibility, style, parent or place in its siblings' order, the
// windows made and freed, and the overlays. Starts at 1, so that a record's
// 0 never matches, and being 64 bits wide it never comes round again. The
// screen size is kept with each cached region as well (its changes move the
// number too, for the DCs' kept views).
extern uint64_t g_vis_gen;
inline void vis_changed() {
    ++g_vis_gen;
}

// What a class's windows are, which decides how the window manager treats them.
enum class ClassKind : uint8_t {
    Game = 0,  // registered by the game
    Dialog = 2,
    Desktop = 3,
    Control = 4,
    MessageBox = 5,
};

struct WindowClass {
    uint32_t used = 0;
    char name[kClassNameMax] = {};
    uint16_t style = 0;
    uint32_t proc = 0;
    uint16_t cls_extra = 0;
    int16_t wnd_extra = 0;
    uint16_t instance = 0;
    uint16_t icon = 0;
    uint16_t cursor = 0;
    uint16_t brush = 0;
    uint32_t menu_name = 0;
    ClassKind kind = ClassKind::Game;

    friend bool operator==(const WindowClass &, const WindowClass &) = default;
};

// ---- The state ---------------------------------------------------------------------

inline constexpr int kMaxOverlays = 12;

// What the window manager keeps beside its handles and records: its classes,
// the special windows, counters and the state of its tracking; w16_user_reset
// puts it back to these defaults.
struct WindowManagerState {
    WindowClass classes[kClassCount];
    uint16_t desktop = 0;
    uint16_t focus = 0;
    uint16_t active = 0;
    uint16_t capture = 0;
    uint32_t validations = 0;  // counts validations; never goes back
    // Counts the invalidations that added to an update region; never goes back.
    uint64_t invalidations = 1;
    // The numbers (g_vis_gen, invalidations) at the last search of every
    // window for one to paint that found none; until either moves, none is
    // found again.
    uint64_t paint_none_vis = 0;
    uint64_t paint_none_inval = 0;
    uint8_t app_active = 0;
    // Flags of the screen size and layout.
    uint8_t game_screen_asked = 0;
    uint8_t game_began = 0;
    uint8_t layout_followed = 0;
    // Highlights of the non-client area, set by the tracking loops.
    uint16_t hilite_hwnd = 0;
    int32_t hilite = -1;
    uint16_t box_hwnd = 0;
    int32_t box = 0;
    uint16_t sys_hwnd = 0;
    uint16_t sb_hwnd = 0;
    int32_t sb_bar = 0;
    int32_t sb_pressed = 0;
    int32_t sb_at = -1;
    W16Rect overlay[kMaxOverlays];
    int32_t noverlay = 0;
    // The double-click memory of the mouse routing.
    uint16_t dbl_msg = 0;
    uint16_t dbl_hwnd = 0;
    int16_t dbl_hit = 0;
    uint32_t dbl_time = 0;
    int16_t dbl_x = 0;
    int16_t dbl_y = 0;

    friend bool operator==(const WindowManagerState &, const WindowManagerState &) = default;
};

// Everything the window manager keeps; w16_user_reset starts it afresh.
struct WindowManager : WindowManagerState {
    HandlePool pool;
    HostPtr<WindowRecord> records[kUserHandles];  // by (handle - kUserPoolBase) / 2
};
extern WindowManager g_wm;

// ---- Shared helpers ----------------------------------------------------------------

// The record of a window handle, or null.
[[nodiscard]] inline WindowRecord *window_record(uint16_t hwnd) {
    const uint32_t rel = static_cast<uint32_t>(hwnd - kUserPoolBase);
    if (hwnd < kUserPoolBase || (rel & 1) != 0 || rel / 2 >= kUserHandles) return nullptr;
    WindowRecord *w = g_wm.records[rel / 2].get();
    return (w != nullptr && hpool_live(&g_wm.pool, hwnd)) ? w : nullptr;
}
inline int is_child(const WindowRecord *w) {
    return (w->style & WS_CHILD) != 0 ? 1 : 0;
}
inline int is_min(const WindowRecord *w) {
    return (w->style & WS_MINIMIZE) != 0 ? 1 : 0;
}
inline int16_t rw(const W16Rect &r) {
    return static_cast<int16_t>(r.right - r.left);
}
inline int16_t rh(const W16Rect &r) {
    return static_cast<int16_t>(r.bottom - r.top);
}
inline uint32_t make_long(int32_t low, int32_t high) {
    return (static_cast<uint32_t>(high) << 16) | (static_cast<uint32_t>(low) & 0xFFFF);
}
// The frame width of a style: 4 dialog frame, 3 thick, 1 border, 0 none.
int32_t frame_width(uint32_t style, uint32_t ex_style);
int has_dialog_frame(uint32_t style, uint32_t ex_style);
// The client-rectangle rule applied to the record.
void calc_client(WindowRecord *w);
// Shown: it and its ancestors visible, no ancestor minimized.
int shown(const WindowRecord *w);
// The visible region of a rectangle of a window.
void vis_region(const WindowRecord *w, const W16Rect &rect, int clip_children, Rgn &out);
void set_text(WindowRecord *w, const char *text);
// The class with that name, or -1.
[[nodiscard]] int32_t find_class(const char *name);
// Fills the first free class entry afresh with the name (cut to fit), the
// style, the procedure and the kind, the rest zero: the entry, or -1 when the
// table is full.
[[nodiscard]] int32_t new_class(const char *name, uint16_t style, uint32_t proc, ClassKind kind);
// The class icon of a window (0 none); 1 when it is minimized with an icon.
uint16_t class_icon(const WindowRecord *w);
int min_with_icon(const WindowRecord *w);
// The top-level windows in z-order (at most max); the count.
int list_top(uint16_t *out, int max);
// The parent's client origin for a WS_CHILD window, else (0, 0).
void parent_origin(const WindowRecord *w, int16_t *px, int16_t *py);
// The icon title rectangle below a minimized window's rectangle.
W16Rect icon_title_rect(const WindowRecord *w, const W16Rect &wr);
// The system font's face, height and ascent.
int32_t sys_face();
int32_t sys_font_height();

// Creation and destruction.
void destroy_tree(uint16_t hwnd);
void free_tree(uint16_t hwnd);
void unlink_child(WindowRecord *parent, uint16_t hwnd);

// Showing and activation.
void show_sequence(uint16_t hwnd, int16_t command);
void hide_sequence(uint16_t hwnd);
void activate(uint16_t hwnd);
void activate_next(uint16_t hwnd);
// activate_next for a window that may be gone, with the owner it had.
void activate_after(uint16_t hwnd, uint16_t owner);
void set_focus_raw(uint16_t hwnd);
void owned_popups(uint16_t hwnd, int show);
void raise_top(uint16_t hwnd);

// Geometry.
// Sends WM_GETMINMAXINFO with the defaults and reads back ptMaxSize,
// ptMaxPosition, ptMinTrackSize and ptMaxTrackSize (the defaults without
// scratch memory); 1 when the window still exists.
int minmax_exchange(uint16_t hwnd, int16_t out[8]);
void set_rect(uint16_t hwnd, const W16Rect &rect, uint16_t size_type, int always_size, int repaint,
              int old_icon_title);
int send_minmax(uint16_t hwnd, int32_t *min_w, int32_t *min_h, int32_t *max_w, int32_t *max_h);
int max_rect(uint16_t hwnd, W16Rect *out);
void move_children(WindowRecord *w, int16_t dx, int16_t dy);
void keep_inside(W16Rect &r, int may_shrink);
// The screen follows the host window to a new size, the game's windows along.
void follow_screen(int32_t width, int32_t height);
void desktop_expose(const W16Rect &rect);
// Fits the game's saved layout to the screen before one of its windows is made.
void fit_layout();
// 1 when windows of the class keep their rectangles in the game's saved layout.
int is_layout_class(const char *name);

// Painting.
void expose(const W16Rect &rect, uint16_t skip);
void expose_tree_rgn(uint16_t hwnd, const Rgn &region, uint16_t skip);
void invalidate_tree(uint16_t hwnd);
void invalidate_children(WindowRecord *w, const W16Rect &rect, int erase);
void sync_erase(uint16_t hwnd);
void mark_frames(const WindowRecord *w, const Rgn &region);
int paint_walk(uint16_t hwnd, int all, uint16_t filter, uint16_t *out);
// Empties the update region and clears both erase flags (counted).
void validate_all(WindowRecord *w);
// Adds a screen rectangle to the update region.
void add_update(WindowRecord *w, const W16Rect &rect);

// Non-client area.
struct NcParts {
    W16Rect interior;
    W16Rect caption;
    W16Rect sysbox;
    W16Rect maxbox;
    W16Rect minbox;
    W16Rect menubar;
    W16Rect vscroll;
    W16Rect hscroll;
    W16Rect sizebox;
};
struct BarParts {
    W16Rect bar;
    W16Rect first;
    W16Rect second;
    W16Rect shaft;
    W16Rect thumb;
    int vertical = 0;
};
void nc_parts(const WindowRecord *w, NcParts &p);
void bar_parts(const WindowRecord *w, const NcParts &p, int bar, BarParts &out);
void nc_paint(uint16_t hwnd);
void nc_paint_bar(uint16_t hwnd, int bar);
void title_expose(const WindowRecord *w, const W16Rect &wr);
int16_t nc_hit_test(const WindowRecord *w, int16_t x, int16_t y);
void nc_fill(const Rgn &region, const W16Rect &rect, uint8_t index);
void nc_text(const Rgn &region, const W16Rect &rect, int32_t x, int32_t y, const char *text,
             int32_t length, uint8_t index);

// The five queue hooks.
int hook_match(uint16_t filter, uint16_t hwnd);
struct W16Msg;
struct QueueEntry;
int hook_next_paint(int all, uint16_t filter, uint16_t *out);
uint32_t hook_call(const W16Msg *msg);
int hook_route(QueueEntry *entry);
int hook_mouse_taken(const QueueEntry *entry);
