// Window geometry: the rectangle queries, MoveWindow with WM_GETMINMAXINFO,
// the common routine that gives a window a new rectangle, the maximized
// rectangle, the size of the emulated screen with the desktop and the titles
// of minimized windows on it, the follow mode in which the screen follows
// the host window, and the fitting of the game's saved window layout.
#include <cstring>

#include "platform/host/host.h"
#include "platform/host/host_present.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_calls.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/obs/w16_obs.h"
#include "platform/w16/user/user_calls.h"
#include "platform/w16/user/user_wnd_int.h"

// Works out and changes window rectangles, which are kept in screen coordinates, and fits windows
// to the size of the screen. New rectangles go through set_rect, which stores them, shifts the
// children, repaints and then sends WM_SIZE and WM_MOVE; handlers run there, so callers look the
// record up again before using it. When the screen follows the host window, the surface and the
// desktop are resized first and the top-level windows are moved afterwards. The saved layout lives
// in the game's own memory and is touched only once the game facts are set and the record is
// readable.
int w16_fit_layout = 0;
// The screen size that belongs to the saved layout. Zero means not known, and fit_layout then
// assumes 640 by 480.
int32_t w16_layout_screen_w = 0;
int32_t w16_layout_screen_h = 0;
// Optional; called after the two sizes above have been updated.
void (*w16_layout_saved)(int32_t width, int32_t height) = nullptr;

namespace {

const W16GameFacts *g_facts = nullptr;

int32_t clamp32(int32_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// 1 when the game's preferences record lies in readable memory.
int prefs_readable() {
    if (g_facts == nullptr) return 0;
    const SelectorEntry *e = vm_seg(static_cast<uint16_t>(g_facts->prefs >> 16));
    const uint32_t offset = g_facts->prefs & 0xFFFF;
    // The limit is the last valid offset, hence the minus one: 32 bytes at offset 0x100 need a
    // limit of at least 0x11F.
    return e != nullptr && e->host != nullptr && e->limit >= offset + g_facts->prefs_bytes - 1 ? 1
                                                                                               : 0;
}

// Reads through g_facts without a check, so prefs_readable must have succeeded first; the same
// goes for write_pref.
W16Rect read_pref(int row) {
    W16Rect r;
    w16_rect_read(g_facts->prefs + g_facts->layout[row].offset, &r);
    return r;
}

void write_pref(int row, const W16Rect &r) {
    w16_rect_write(g_facts->prefs + g_facts->layout[row].offset, r);
}

// Fills the pieces of a region within rect in the screen surface, marking
// them dirty and recording each as a drawing operation of the kind.
void fill_pieces(const Rgn &region, const W16Rect &rect, uint8_t index, uint16_t op) {
    uint8_t *screen = w16_screen();
    const W16Rect bounds{0, 0, w16_screen_w, w16_screen_h};
    for (uint32_t i = 0; i < region.count; ++i) {
        W16Rect piece;
        if (!w16_rect_intersect(&piece, region.rects[i], rect)) continue;
        // The second cut, against the screen, keeps the memset below inside the surface, which has
        // one byte per pixel and w16_screen_w bytes per row.
        if (!w16_rect_intersect(&piece, piece, bounds)) continue;
        const size_t width = static_cast<size_t>(piece.right - piece.left);
        for (int32_t y = piece.top; y < piece.bottom; ++y)
            std::memset(screen + static_cast<size_t>(y) * w16_screen_w + piece.left, index, width);
        w16_screen_dirty(piece);
        DrawOp d;
        w16_obs_draw_init(&d, op, 0, nullptr, &piece);
        // The recorded operation carries the full rectangle asked for, while the piece given to
        // the init call tells which part was drawn.
        d.rect = rect;
        w16_obs_draw(&d);
    }
}

}  // namespace

void nc_fill(const Rgn &region, const W16Rect &rect, uint8_t index) {
    fill_pieces(region, rect, index, kDrawOpUserFrame);
}

int32_t sys_face() {
    const int32_t face = w16_font_system_face();
    return face;
}

int32_t sys_font_height() {
    return w16_font_height(sys_face());
}

// Centres the title below the icon, 4 pixels wider than its text and at most 128. An icon from 100
// to 136 with a 60 pixel text gives 64 pixels, from 86 to 150. The window's text must not be null.
W16Rect icon_title_rect(const WindowRecord *w, const W16Rect &wr) {
    int32_t width = w16_font_width(sys_face(), w->text.get(),
                                   static_cast<int32_t>(std::strlen(w->text.get()))) +
                    4;
    if (width > 128) width = 128;
    W16Rect t;
    t.left = static_cast<int16_t>((wr.left + wr.right) / 2 - width / 2);
    t.right = static_cast<int16_t>(t.left + width);
    t.top = static_cast<int16_t>(wr.bottom + 2);
    t.bottom = static_cast<int16_t>(wr.bottom + sys_font_height() + 4);
    return t;
}

// ---- Queries -------------------------------------------------------------------------

void w16_GetWindowRect(uint16_t hwnd, uint32_t rect) {
    // An unknown handle leaves the caller's memory as it was.
    if (const WindowRecord *w = window_record(hwnd)) w16_rect_write(rect, w->wr);
}

void w16_GetClientRect(uint16_t hwnd, uint32_t rect) {
    if (const WindowRecord *w = window_record(hwnd))
        w16_rect_write(rect, W16Rect{0, 0, rw(w->cr), rh(w->cr)});
}

void w16_ScreenToClient(uint16_t hwnd, uint32_t point) {
    const WindowRecord *w = window_record(hwnd);
    if (w == nullptr) return;
    mem_wr16(point, static_cast<uint16_t>(static_cast<int16_t>(mem_rd16(point)) - w->cr.left));
    // The y word follows x in memory; both are rewritten in place.
    const uint32_t py = fp_add(point, 2);
    mem_wr16(py, static_cast<uint16_t>(static_cast<int16_t>(mem_rd16(py)) - w->cr.top));
}

// ---- A new window rectangle ------------------------------------------------------------

void move_children(WindowRecord *w, int16_t dx, int16_t dy) {
    for (WindowRecord *c = window_record(w->first_child); c != nullptr;
         c = window_record(c->next)) {
        c->wr = W16Rect{static_cast<int16_t>(c->wr.left + dx), static_cast<int16_t>(c->wr.top + dy),
                        static_cast<int16_t>(c->wr.right + dx),
                        static_cast<int16_t>(c->wr.bottom + dy)};
        c->cr = W16Rect{static_cast<int16_t>(c->cr.left + dx), static_cast<int16_t>(c->cr.top + dy),
                        static_cast<int16_t>(c->cr.right + dx),
                        static_cast<int16_t>(c->cr.bottom + dy)};
        if (c->update != nullptr) rgn_offset(*c->update, dx, dy);
        vis_changed();
        move_children(c, dx, dy);
    }
}

// Repaint 1 exposes the old area and invalidates the window, 2 only invalidates it, 0 does
// neither. The size type goes out with WM_SIZE, which always_size forces even when the client size
// is unchanged. The rectangle is taken as it is: limits are the caller's business.
void set_rect(uint16_t hwnd, const W16Rect &rect, uint16_t size_type, int always_size, int repaint,
              int old_icon_title) {
    WindowRecord *w = window_record(hwnd);
    if (w == nullptr) return;
    // Worked out before the rectangle changes, since the old title's place depends on the old
    // position.
    const W16Rect title = old_icon_title ? icon_title_rect(w, w->wr) : W16Rect{};
    const W16Rect old = w->wr;
    const W16Rect old_client = w->cr;
    w->wr = rect;
    calc_client(w);  // which marks the visible regions stale
    // Taken from the client corner, because that is what children and the update region are tied
    // to: a client left edge going from 13 to 33 shifts them by 20.
    const int16_t dx = static_cast<int16_t>(w->cr.left - old_client.left);
    const int16_t dy = static_cast<int16_t>(w->cr.top - old_client.top);
    const bool moved = dx != 0 || dy != 0;
    if (moved) {
        move_children(w, dx, dy);
        if (w->update != nullptr) rgn_offset(*w->update, dx, dy);
    }
    w16_obs_rect(hwnd, old, w->wr);
    if (shown(w)) {
        if (repaint == 1) expose(old, hwnd);
        if ((repaint == 1 || repaint == 2) && window_record(hwnd) != nullptr) invalidate_tree(hwnd);
    }
    if ((w = window_record(hwnd)) == nullptr) return;
    // The title lies outside the window's rectangle, so exposing the old area does not cover it
    // and the desktop is repainted there separately.
    if (shown(w) && old_icon_title) desktop_expose(title);
    if ((w = window_record(hwnd)) == nullptr) return;
    if (is_min(w) && shown(w)) desktop_expose(icon_title_rect(w, w->wr));
    if ((w = window_record(hwnd)) == nullptr) return;
    // A pure move leaves the client size equal, and WM_SIZE is then sent only on request.
    if (always_size || rw(w->cr) != rw(old_client) || rh(w->cr) != rh(old_client)) {
        w16_send(hwnd, WM_SIZE, size_type, make_long(rw(w->cr), rh(w->cr)));
    }
    // WM_MOVE gives the client corner relative to the parent's origin, read again because the
    // WM_SIZE handler may have moved things.
    if (moved && (w = window_record(hwnd)) != nullptr) {
        int16_t px = 0;
        int16_t py = 0;
        parent_origin(w, &px, &py);
        w16_send(hwnd, WM_MOVE, 0, make_long(w->cr.left - px, w->cr.top - py));
    }
}

// Passes on the last four of the eight words, the tracking limits, and returns 0 if the window
// died during the message. The limits are filled in either way.
int send_minmax(uint16_t hwnd, int32_t *min_w, int32_t *min_h, int32_t *max_w, int32_t *max_h) {
    int16_t mm[8];
    const int alive = minmax_exchange(hwnd, mm);
    *min_w = mm[4];
    *min_h = mm[5];
    *max_w = mm[6];
    *max_h = mm[7];
    return alive;
}

int w16_wnd_track_limits(uint16_t hwnd, int32_t *min_w, int32_t *min_h, int32_t *max_w,
                         int32_t *max_h) {
    if (window_record(hwnd) == nullptr) return 0;
    return send_minmax(hwnd, min_w, min_h, max_w, max_h);
}

// Places the maximized window by the first four words. With untouched defaults on a 640 by 480
// screen that is -3, -3 to 643, 483. When the window is gone it returns 0 and leaves out unset.
int max_rect(uint16_t hwnd, W16Rect *out) {
    int16_t mm[8];
    if (!minmax_exchange(hwnd, mm)) return 0;
    const WindowRecord *w = window_record(hwnd);
    int32_t width = mm[0];
    int32_t height = mm[1];
    if ((w->style & WS_THICKFRAME) != 0) {
        // A thick frame is also held to its tracking limits; here the minimum is tested first and
        // wins over a smaller maximum.
        width = width < mm[4] ? mm[4] : (width > mm[6] ? mm[6] : width);
        height = height < mm[5] ? mm[5] : (height > mm[7] ? mm[7] : height);
    }
    *out = W16Rect{mm[2], mm[3], static_cast<int16_t>(mm[2] + width),
                   static_cast<int16_t>(mm[3] + height)};
    return 1;
}

int16_t w16_MoveWindow(uint16_t hwnd, int16_t x, int16_t y, int16_t cx, int16_t cy,
                       int16_t repaint) {
    WindowRecord *w = window_record(hwnd);
    if (w == nullptr || hwnd == g_wm.desktop) return 0;
    // A minimized window is moved without asking for limits, since they describe its open size.
    if (!is_min(w) && ((w->style & (WS_CHILD | WS_POPUP)) == 0 || (w->style & WS_THICKFRAME))) {
        int32_t mnw, mnh, mxw, mxh;
        // The window disappeared while answering; the call still counts as done.
        if (!send_minmax(hwnd, &mnw, &mnh, &mxw, &mxh)) return 1;
        w = window_record(hwnd);
        if ((w->style & WS_THICKFRAME) != 0) {
            if (cx < mnw) cx = static_cast<int16_t>(mnw);
            if (cx > mxw) cx = static_cast<int16_t>(mxw);
            if (cy < mnh) cy = static_cast<int16_t>(mnh);
            if (cy > mxh) cy = static_cast<int16_t>(mxh);
        }
    }
    int16_t px = 0;
    int16_t py = 0;
    parent_origin(w, &px, &py);
    // The arguments are relative to the parent and the record is in screen coordinates, so the
    // origin is added here.
    W16Rect r{static_cast<int16_t>(px + x), static_cast<int16_t>(py + y),
              static_cast<int16_t>(px + x + cx), static_cast<int16_t>(py + y + cy)};
    const bool minimized = is_min(w) != 0;
    // Only a top-level window that would end up wholly off the screen is brought back; one that is
    // partly visible stays where it was asked to go.
    if (!is_child(w) && !minimized &&
        (r.right <= 0 || r.bottom <= 0 || r.left >= w16_screen_w || r.top >= w16_screen_h)) {
        // On a 640 pixel screen, x 700 with width 200 ends at 900, so left moves back by 260 to
        // 440. A window wider than the screen would get a negative left and starts at 0 instead.
        if (r.right > w16_screen_w)
            r.left = static_cast<int16_t>(r.left - (r.right - w16_screen_w));
        if (r.left < 0) r.left = 0;
        if (r.bottom > w16_screen_h)
            r.top = static_cast<int16_t>(r.top - (r.bottom - w16_screen_h));
        if (r.top < 0) r.top = 0;
        r.right = static_cast<int16_t>(r.left + cx);
        r.bottom = static_cast<int16_t>(r.top + cy);
    }
    // These are the WM_SIZE types: 1 minimized, 2 maximized, 0 otherwise.
    const uint16_t type = minimized ? 1 : ((w->style & WS_MAXIMIZE) != 0 ? 2 : 0);
    set_rect(hwnd, r, type, 0, repaint != 0 ? 1 : 0, minimized ? 1 : 0);
    if (minimized && (w = window_record(hwnd)) != nullptr) {
        // Remembers where the icon was put. This comes after set_rect, whose messages may have
        // ended the window, hence the fresh lookup.
        w->icon = r;
        w->icon_valid = 1;
    }
    return 1;
}

// Slides a rectangle back onto the screen. If it is too large to fit, it either loses the excess
// or, when it may not shrink, starts at 0 and runs past the far edge.
void keep_inside(W16Rect &r, int may_shrink) {
    auto axis = [may_shrink](int16_t &lo, int16_t &hi, int32_t size) {
        // With size 640, 500 to 700 becomes 440 to 640. A span from 100 to 800 shifts to -60, so
        // it starts at 0 and ends at 640 if it may shrink, or at 700 with its full width if not.
        const int32_t shifted = hi > size ? lo - (hi - size) : lo;
        const int32_t new_lo = shifted < 0 ? 0 : shifted;
        int32_t new_hi = hi < size ? hi : size;
        if (shifted < 0 && !may_shrink) new_hi += -shifted;
        lo = static_cast<int16_t>(new_lo);
        hi = static_cast<int16_t>(new_hi);
    };
    axis(r.left, r.right, w16_screen_w);
    axis(r.top, r.bottom, w16_screen_h);
}

// ---- The screen and the desktop ------------------------------------------------------------

void w16_set_screen_size(int32_t width, int32_t height) {
    WindowRecord *d = window_record(g_wm.desktop);
    if (d == nullptr) return;
    width = clamp32(width, kGameScreenMinWidth, kGameScreenMaxWidth);
    height = clamp32(height, kGameScreenMinHeight, kGameScreenMaxHeight);
    if (width == w16_screen_w && height == w16_screen_h) return;
    // The surface has to have its new size before the desktop is painted over the new rectangle
    // below.
    w16_screen_resize(width, height, w16_color_phys(nullptr, w16_desktop_rgb));
    d->wr = d->cr = W16Rect{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)};
    vis_changed();
    w16_obs_screen(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    desktop_expose(d->wr);
}

// Paints only what shows of the desktop: the rectangle minus the visible top-level windows and the
// overlays. The titles of minimized windows belong to the desktop and are redrawn after the
// background.
void desktop_expose(const W16Rect &rect) {
    const HostPtr<Rgn> region = host_new<Rgn>();
    rgn_set(*region, rect);
    uint16_t tops[kUserHandles];
    const int n = list_top(tops, static_cast<int>(kUserHandles));
    for (int i = 0; i < n; ++i) {
        const WindowRecord *t = window_record(tops[i]);
        if (t != nullptr && t->visible) rgn_sub_rect(*region, t->wr);
    }
    for (int i = 0; i < g_wm.noverlay; ++i) rgn_sub_rect(*region, g_wm.overlay[i]);
    fill_pieces(*region, rect, w16_color_phys(nullptr, w16_desktop_rgb), kDrawOpDesktop);
    for (int i = 0; i < n; ++i) {
        const WindowRecord *t = window_record(tops[i]);
        if (t == nullptr || !t->visible || !is_min(t)) continue;
        const W16Rect title = icon_title_rect(t, t->wr);
        W16Rect part;
        if (!w16_rect_intersect(&part, title, rect)) continue;
        const uint32_t back = t->active_caption ? 0x800000u : 0xFFFFFFu;
        // Drawn through the same reduced region, so a window lying over a title still hides it.
        nc_fill(*region, part, w16_color_phys(nullptr, back));
        nc_text(*region, part, title.left + 2, t->wr.bottom + 3, t->text.get(),
                static_cast<int32_t>(std::strlen(t->text.get())),
                w16_color_phys(nullptr, t->active_caption ? 0xFFFFFFu : 0));
    }
}

// ---- The follow mode --------------------------------------------------------------------------

void w16_screen_follow() {
    // Nothing is followed before the game's main window has been asked for, without a desktop, or
    // while the system loop is active.
    if (!g_wm.game_began || window_record(g_wm.desktop) == nullptr || w16_sys_loop_active()) return;
    int32_t width = w16_screen_w;
    int32_t height = w16_screen_h;
    if (host_game_screen_follow(&width, &height) == 0) return;
    follow_screen(width, height);
}

void follow_screen(int32_t width, int32_t height) {
    width = clamp32(width, kGameScreenMinWidth, kGameScreenMaxWidth);
    height = clamp32(height, kGameScreenMinHeight, kGameScreenMaxHeight);
    if (width == w16_screen_w && height == w16_screen_h) return;
    // The old size must be kept from before the resize, because windows are matched against the
    // old edges below.
    const int32_t ow = w16_screen_w;
    const int32_t oh = w16_screen_h;
    w16_set_screen_size(width, height);
    const int32_t dw = width - ow;
    const int32_t dh = height - oh;
    uint16_t tops[64];
    const int n = list_top(tops, 64);
    // Handles are collected up front instead of walking the list, since the moves run handlers
    // that may reorder or destroy windows.
    for (int i = 0; i < n; ++i) {
        const WindowRecord *w = window_record(tops[i]);
        if (w == nullptr || w->destroying || !w->visible) continue;
        W16Rect r = w->wr;
        if ((w->style & WS_MAXIMIZE) != 0) {
            W16Rect m;
            // A maximized window is asked again for its place, as its limits may depend on the new
            // screen. The lookup after max_rect cannot fail, because a result of 1 means the
            // window still exists.
            if (max_rect(tops[i], &m) && !(m == window_record(tops[i])->wr))
                set_rect(tops[i], m, 2, 0, 1, 0);
        } else if (is_min(w)) {
            // An icon whose top is 60 above the old bottom edge keeps that distance: from 480 to
            // 600 lines its top goes from 420 to 540.
            if (r.top == oh - 60) {
                r.top = static_cast<int16_t>(r.top + dh);
                r.bottom = static_cast<int16_t>(r.bottom + dh);
            }
            keep_inside(r, 0);
            if (!(r == w->wr)) {
                WindowRecord *m = window_record(tops[i]);
                // Stored before set_rect, whose messages could remove the window.
                m->icon = r;
                m->icon_valid = 1;
                set_rect(tops[i], r, 1, 0, 1, 1);
            }
        } else {
            // A window of this class is stretched to the new edge, while others slide along with
            // it. From 640 to 800, a window at 400 to 640 becomes 400 to 800 in the first case and
            // 560 to 800 in the second.
            const bool map = name_eq(g_wm.classes[w->cls].name, "ZAN") != 0;
            // Tested against the old size, so a window that already stuck out is not forced
            // inside.
            const bool inside = r.left >= 0 && r.top >= 0 && r.right <= ow && r.bottom <= oh;
            if (r.right == ow) {
                if (!map) r.left = static_cast<int16_t>(r.left + dw);
                r.right = static_cast<int16_t>(width);
            }
            if (r.bottom == oh) {
                if (!map) r.top = static_cast<int16_t>(r.top + dh);
                r.bottom = static_cast<int16_t>(height);
            }
            if (inside) keep_inside(r, (w->style & WS_THICKFRAME) != 0 ? 1 : 0);
            // Also entered with an unchanged rectangle that now lies wholly outside, because
            // w16_MoveWindow is what brings such a window back.
            if (!(r == w->wr) || r.right < 1 || r.bottom < 1 || r.left >= width ||
                r.top >= height) {
                int16_t px = 0;
                int16_t py = 0;
                parent_origin(w, &px, &py);
                w16_MoveWindow(tops[i], static_cast<int16_t>(r.left - px),
                               static_cast<int16_t>(r.top - py), rw(r), rh(r), 1);
            }
        }
    }
    // The strips gained on the right and at the bottom are exposed only after the windows have
    // taken their new places.
    if (width > ow) {
        expose(W16Rect{static_cast<int16_t>(ow), 0, static_cast<int16_t>(width),
                       static_cast<int16_t>(height)},
               0);
    }
    if (height > oh) {
        expose(W16Rect{0, static_cast<int16_t>(oh), static_cast<int16_t>(width),
                       static_cast<int16_t>(height)},
               0);
    }
}

// ---- The game's saved layout -------------------------------------------------------------------

void w16_set_game_facts(const W16GameFacts *facts) {
    g_facts = facts;
}

const W16GameFacts *w16_game_facts() {
    return g_facts;
}

int is_layout_class(const char *name) {
    if (g_facts == nullptr) return 0;
    for (const W16LayoutWindow &row : g_facts->layout) {
        if (name_eq(name, row.cls)) return 1;
    }
    return 0;
}

// Checks the saved rectangles against the present screen before the game reads them for a new
// window. The shift from the old screen size happens once, guarded by layout_followed; the check
// for fit runs on each call.
void fit_layout() {
    if (!prefs_readable()) return;
    const int32_t w = w16_screen_w;
    const int32_t h = w16_screen_h;
    W16Rect r[kLayoutWindows];
    for (int i = 0; i < kLayoutWindows; ++i) r[i] = read_pref(i);
    if (!g_wm.layout_followed) {
        g_wm.layout_followed = 1;
        const int32_t ow = w16_layout_screen_w != 0 ? w16_layout_screen_w : 640;
        const int32_t oh = w16_layout_screen_h != 0 ? w16_layout_screen_h : 480;
        if (ow != w || oh != h) {
            const int16_t dw = static_cast<int16_t>(w - ow);
            const int16_t dh = static_cast<int16_t>(h - oh);
            // The first row keeps its left and top and grows with the screen; the others below
            // slide. From 640 to 800, a first row ending at 640 ends at 800, and another at 500 to
            // 640 moves to 660 to 800.
            if (r[0].right == ow) r[0].right = static_cast<int16_t>(r[0].right + dw);
            if (r[0].bottom == oh) r[0].bottom = static_cast<int16_t>(r[0].bottom + dh);
            for (int i = 1; i < kLayoutWindows; ++i) {
                if (r[i].right == ow) {
                    r[i].left = static_cast<int16_t>(r[i].left + dw);
                    r[i].right = static_cast<int16_t>(r[i].right + dw);
                }
                if (r[i].bottom == oh) {
                    r[i].top = static_cast<int16_t>(r[i].top + dh);
                    r[i].bottom = static_cast<int16_t>(r[i].bottom + dh);
                }
            }
        }
    }
    bool ok = true;
    const W16LayoutWindow *layout = g_facts->layout;
    // The sizes in 32 bits: in 16 a record whose sides lie far apart the
    // wrong way round (damaged preferences) would wrap to a large size.
    for (int i = 0; i < kLayoutWindows; ++i) {
        // A single row that lies outside the screen or is below its minimum size makes ok false,
        // and then every row gets its default, so the windows still match each other.
        ok = ok && r[i].left >= 0 && r[i].top >= 0 && r[i].right <= w && r[i].bottom <= h &&
             int32_t{r[i].right} - r[i].left >= layout[i].min_w &&
             int32_t{r[i].bottom} - r[i].top >= layout[i].min_h;
    }
    for (int i = 0; i < kLayoutWindows; ++i) {
        if (!ok) {
            r[i] = layout[i].def;
            // A zero right or bottom in a default stands for the screen's edge.
            if (r[i].right == 0) r[i].right = static_cast<int16_t>(w);
            if (r[i].bottom == 0) r[i].bottom = static_cast<int16_t>(h);
        }
        // Written back even when all rows passed, since the shift above may have changed them.
        write_pref(i, r[i]);
    }
}

void w16_layout_on_write(uint32_t address, uint16_t count) {
    // Only a write of exactly the whole preferences record counts as saving the layout.
    if (!w16_fit_layout || !prefs_readable() || address != g_facts->prefs ||
        count != g_facts->prefs_bytes)
        return;
    uint16_t tops[kUserHandles];
    const int n = list_top(tops, static_cast<int>(kUserHandles));
    for (int row = 0; row < kLayoutWindows; ++row) {
        // The first live window of the row's class, in list order, supplies the rectangle. A row
        // without such a window keeps what the game wrote.
        for (int i = 0; i < n; ++i) {
            const WindowRecord *t = window_record(tops[i]);
            if (t == nullptr || t->destroying ||
                !name_eq(g_wm.classes[t->cls].name, g_facts->layout[row].cls)) {
                continue;
            }
            // A minimized or maximized window is saved with its restore rectangle, because its
            // current one is not the place it opens at.
            write_pref(row, (t->style & (WS_MINIMIZE | WS_MAXIMIZE)) != 0 ? t->restore : t->wr);
            break;
        }
    }
    // Stored along with the layout, so that fit_layout can later tell which edges the rectangles
    // were aligned to.
    w16_layout_screen_w = w16_screen_w;
    w16_layout_screen_h = w16_screen_h;
    if (w16_layout_saved != nullptr) w16_layout_saved(w16_screen_w, w16_screen_h);
}
