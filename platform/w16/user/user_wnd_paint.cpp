// Update regions and the painting protocol: InvalidateRect, ValidateRect,
// UpdateWindow, BeginPaint and EndPaint, the exposure of screen areas that a
// hidden, moved or raised window uncovers with the immediate erasing of what
// was exposed, the marking of frames a parent painted over, and the search
// for the next window that needs WM_PAINT. The screen has no backing store:
// whatever a window covered is repainted by its owner through these regions.
#include "platform/host/host.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/user/user_wnd_int.h"

namespace {

// The window's own DC or a new window DC; 0 when none can be had.
uint16_t paint_dc(WindowRecord *w) {
    return w->own_dc != 0 ? w->own_dc : w16_dc_new_window(w->handle, 0);
}

// Copies the window's update region into the DC, so that BeginPaint can empty the window's own
// region right afterwards while drawing stays limited to what was invalid. The DC's region is
// allocated only when the record has none yet.
void set_paint_clip(uint16_t hdc, const WindowRecord *w) {
    DcRecord *d = w16_dc(hdc);
    if (d == nullptr) return;
    if (d->paint_rgn == nullptr) d->paint_rgn = static_cast<Rgn *>(host_alloc(sizeof(Rgn)));
    if (w->update != nullptr) {
        rgn_copy(*d->paint_rgn, *w->update);
    } else {
        // A window without an update region gets an empty clip with paint_clip set, not an
        // unclipped DC.
        rgn_clear(*d->paint_rgn);
    }
    d->paint_clip = 1;
}

// Ends a paint DC: the clip is dropped and a DC that is not the window's own
// is freed.
void end_paint_dc(uint16_t hdc, uint16_t own) {
    DcRecord *d = w16_dc(hdc);
    if (d == nullptr) return;
    // The caller passes own as read before its message went out, because the window record may be
    // gone by now.
    d->paint_clip = 0;
    if (hdc != own) w16_dc_free(hdc);
}

// No region and an empty region mean the same: validate_all empties the region but keeps its
// storage.
int update_empty(const WindowRecord *w) {
    return w->update == nullptr || rgn_empty(*w->update);
}

// The client part of a rectangle added with erase, unless the window shows
// its icon.
void add_client_part(WindowRecord *w, const W16Rect &rect, int erase) {
    if (min_with_icon(w)) return;
    W16Rect part;
    // A rectangle that misses the client area leaves the erase flag as it was.
    if (!w16_rect_intersect(&part, rect, w->cr)) return;
    add_update(w, part);
    if (erase) w->erase_pending = 1;
}

}  // namespace

// Takes screen coordinates; the callers here clip to the client area first and set erase_pending
// themselves. The region is created on first use, and the counter moves for each non-empty
// rectangle, even one already covered.
void add_update(WindowRecord *w, const W16Rect &rect) {
    if (w16_rect_empty(rect)) return;
    if (w->update == nullptr) w->update = host_new<Rgn>();
    rgn_or_rect(*w->update, rect);
    ++g_wm.invalidations;
}

void validate_all(WindowRecord *w) {
    if (w->update != nullptr) rgn_clear(*w->update);
    w->erase_pending = 0;
    w->app_erases = 0;
    ++g_wm.validations;
}

// ---- InvalidateRect, ValidateRect, UpdateWindow ------------------------------------------

void invalidate_children(WindowRecord *w, const W16Rect &rect, int erase) {
    // The rectangle is in screen coordinates and goes down unclipped; add_client_part cuts it to
    // each child's own client area. A hidden child keeps its whole subtree out.
    for (WindowRecord *c = window_record(w->first_child); c != nullptr;
         c = window_record(c->next)) {
        if (!c->visible) continue;
        add_client_part(c, rect, erase);
        invalidate_children(c, rect, erase);
    }
}

void w16_InvalidateRect(uint16_t hwnd, uint32_t rect, int16_t erase) {
    if (hwnd == 0) {
        // A zero handle stands for the whole screen. This path ignores the erase argument: expose
        // marks every client part it meets for erasing and sends the erase messages at once.
        expose(W16Rect{0, 0, w16_screen_w, w16_screen_h}, 0);
        return;
    }
    WindowRecord *w = window_record(hwnd);
    if (w == nullptr) return;
    W16Rect r = w->cr;
    if (rect != 0) {
        w16_rect_read(rect, &r);
        // The caller's rectangle is in client coordinates, the update region in screen
        // coordinates. With a client origin of 100,50 the rectangle 10,10,30,20 becomes
        // 110,60,130,70.
        r = W16Rect{
            static_cast<int16_t>(r.left + w->cr.left), static_cast<int16_t>(r.top + w->cr.top),
            static_cast<int16_t>(r.right + w->cr.left), static_cast<int16_t>(r.bottom + w->cr.top)};
    }
    if (!min_with_icon(w)) {
        W16Rect part;
        if (w16_rect_intersect(&part, r, w->cr)) {
            add_update(w, part);
            if (erase) w->erase_pending = 1;
        }
    }
    if ((w->style & WS_CLIPCHILDREN) == 0) invalidate_children(w, r, erase);
}

void w16_ValidateRect(uint16_t hwnd, uint32_t rect) {
    WindowRecord *w = window_record(hwnd);
    if (w == nullptr || w->update == nullptr) return;
    if (rect != 0) {
        W16Rect r;
        w16_rect_read(rect, &r);
        rgn_sub_rect(*w->update, W16Rect{static_cast<int16_t>(r.left + w->cr.left),
                                         static_cast<int16_t>(r.top + w->cr.top),
                                         static_cast<int16_t>(r.right + w->cr.left),
                                         static_cast<int16_t>(r.bottom + w->cr.top)});
        // The pending erase is dropped only when nothing is left to paint; after a partial
        // validation the rest still needs its background.
        if (rgn_empty(*w->update)) w->erase_pending = 0;
        ++g_wm.validations;
    } else {
        validate_all(w);
    }
}

void w16_UpdateWindow(uint16_t hwnd) {
    WindowRecord *w = window_record(hwnd);
    if (w == nullptr || update_empty(w) || !shown(w)) return;
    // BeginPaint sets painted again. If the window procedure returns without having called it, the
    // region would stay and the window would be found again as needing paint, so it is validated
    // below. After a real BeginPaint, whatever became invalid meanwhile is kept.
    w->painted = 0;
    w16_send(hwnd, WM_PAINT, 0, 0);
    if ((w = window_record(hwnd)) != nullptr && !w->painted && !update_empty(w)) validate_all(w);
}

// ---- BeginPaint and EndPaint ---------------------------------------------------------------

uint16_t w16_BeginPaint(uint16_t hwnd, uint32_t ps) {
    WindowRecord *w = window_record(hwnd);
    if (w == nullptr) return 0;
    if (w->frame_pending) {
        // Cleared before the message, so that a mark set while the frame is being painted is not
        // lost.
        w->frame_pending = 0;
        w16_send(hwnd, WM_NCPAINT, 1, 0);
        if ((w = window_record(hwnd)) == nullptr) {
            // The window was destroyed while painting its frame. All 32 bytes of the paint
            // structure are zeroed, so its DC field holds 0.
            for (int i = 0; i < 32; i += 2) mem_wr16(fp_add(ps, i), 0);
            return 0;
        }
    }
    const uint16_t hdc = paint_dc(w);
    if (hdc == 0) return 0;
    // The order matters here: the clip and both erase flags are saved first, because validate_all
    // clears them in the window. Validating before WM_ERASEBKGND lets anything invalidated from
    // then on collect for the next WM_PAINT.
    set_paint_clip(hdc, w);
    const uint8_t erase = w->erase_pending;
    const uint8_t app = w->app_erases;
    validate_all(w);
    w->painted = 1;
    // The erase field tells the application to erase the background itself. Without a pending
    // erase it repeats what sync_erase noted; with one, it is 1 when WM_ERASEBKGND returns 0, and
    // 0 otherwise.
    uint16_t f_erase = app;
    if (erase) {
        f_erase = 1;
        if (window_record(hwnd) != nullptr)
            f_erase = w16_send(hwnd, WM_ERASEBKGND, hdc, 0) == 0 ? 1 : 0;
    }
    W16Rect paint{};
    const DcRecord *d = w16_dc(hdc);
    if (d != nullptr && d->paint_rgn != nullptr && !rgn_empty(*d->paint_rgn) &&
        (w = window_record(hwnd)) != nullptr) {
        // The paint rectangle is the bounding box of the saved clip, since the window's region is
        // already empty, moved back to client coordinates: with a client left edge of 100, bounds
        // of 110 to 130 give 10 to 30. It stays all zero when the clip is empty or the window is
        // gone.
        rgn_bounds(*d->paint_rgn, paint);
        paint = W16Rect{static_cast<int16_t>(paint.left - w->cr.left),
                        static_cast<int16_t>(paint.top - w->cr.top),
                        static_cast<int16_t>(paint.right - w->cr.left),
                        static_cast<int16_t>(paint.bottom - w->cr.top)};
    }
    for (int i = 0; i < 32; i += 2) mem_wr16(fp_add(ps, i), 0);
    mem_wr16(ps, hdc);
    mem_wr16(fp_add(ps, 2), f_erase);
    w16_rect_write(fp_add(ps, 4), paint);
    return hdc;
}

void w16_EndPaint(uint16_t, uint32_t ps) {
    // The window argument is unused; the DC that BeginPaint stored in the first word of the
    // structure decides what is ended.
    const uint16_t hdc = mem_rd16(ps);
    DcRecord *d = w16_dc(hdc);
    if (d == nullptr) return;
    const WindowRecord *w = d->kind == kDcWindow ? window_record(d->window) : nullptr;
    if (w != nullptr && d->paint_clip && d->paint_rgn != nullptr &&
        (w->style & WS_CLIPCHILDREN) == 0 && shown(w)) {
        // Without WS_CLIPCHILDREN the painting may have run over the children's frames. This must
        // come before the DC is freed, because it reads the DC's paint region.
        mark_frames(w, *d->paint_rgn);
    }
    d->paint_clip = 0;
    // When the window is gone, the DC's own flag decides whether the DC is kept.
    const uint16_t own = w != nullptr ? w->own_dc : (d->own ? hdc : 0);
    if (hdc != own) w16_dc_free(hdc);
}

void mark_frames(const WindowRecord *w, const Rgn &region) {
    if (is_min(w)) return;
    for (WindowRecord *c = window_record(w->first_child); c != nullptr;
         c = window_record(c->next)) {
        if (!c->visible) continue;
        for (uint32_t i = 0; i < region.count; ++i) {
            W16Rect part;
            if (!w16_rect_intersect(&part, region.rects[i], c->wr)) continue;
            // Only a painted part that reaches outside the client area touches the frame. For a
            // child with window left edge 10 and client left edge 14, a painted strip from 0 to 12
            // leaves a part starting at 10, which marks it; one hit is enough. BeginPaint later
            // turns the mark into WM_NCPAINT.
            if (part.left < c->cr.left || part.top < c->cr.top || part.right > c->cr.right ||
                part.bottom > c->cr.bottom) {
                c->frame_pending = 1;
                break;
            }
        }
        mark_frames(c, region);
    }
}

// ---- Exposure -----------------------------------------------------------------------------

void sync_erase(uint16_t hwnd) {
    // Erases at once but does not validate: the update region stays, so WM_PAINT still follows.
    WindowRecord *w = window_record(hwnd);
    if (w == nullptr || !w->erase_pending || update_empty(w) || !shown(w)) return;
    const uint16_t hdc = paint_dc(w);
    if (hdc == 0) return;
    const uint16_t own = w->own_dc;
    set_paint_clip(hdc, w);
    // Cleared before the message, so that an erase requested by the handler survives.
    w->erase_pending = 0;
    const uint32_t erased = w16_send(hwnd, WM_ERASEBKGND, hdc, 0);
    end_paint_dc(hdc, own);
    if ((w = window_record(hwnd)) != nullptr && !update_empty(w))
        w->app_erases = erased == 0 ? 1 : 0;
}

namespace {

// Goes through the children of hwnd in z-order, noting the next one before
// each call; stops when the parent or the next child is gone or moved.
template <typename F>
void each_child(uint16_t hwnd, F f) {
    const WindowRecord *w = window_record(hwnd);
    if (w == nullptr) return;
    uint16_t c = w->first_child;
    while (c != 0) {
        const WindowRecord *cw = window_record(c);
        if (cw == nullptr || cw->parent != hwnd) return;
        // Read before the call, because f may destroy c and its link with it.
        const uint16_t next = cw->next;
        f(c);
        if (window_record(hwnd) == nullptr || next == 0) return;
        const WindowRecord *nw = window_record(next);
        if (nw == nullptr || nw->parent != hwnd) return;
        c = next;
    }
}

}  // namespace

void invalidate_tree(uint16_t hwnd) {
    WindowRecord *w = window_record(hwnd);
    if (w == nullptr || !w->visible) return;
    if (!min_with_icon(w) && !w16_rect_empty(w->cr)) {
        add_update(w, w->cr);
        w->erase_pending = 1;
    }
    // Frame and background are sent for the parent before its children are visited, so the
    // children are drawn over it. Each message may destroy the window, hence the new lookup before
    // going down.
    w16_send(hwnd, WM_NCPAINT, 1, 0);
    sync_erase(hwnd);
    if ((w = window_record(hwnd)) == nullptr || is_min(w)) return;
    each_child(hwnd, [](uint16_t c) { invalidate_tree(c); });
}

void expose_tree_rgn(uint16_t hwnd, const Rgn &region, uint16_t skip) {
    WindowRecord *w = window_record(hwnd);
    if (w == nullptr || hwnd == skip || !w->visible || rgn_empty(region)) return;
    bool met = false;
    bool touched = false;
    for (uint32_t i = 0; i < region.count; ++i) {
        W16Rect in_window;
        if (!w16_rect_intersect(&in_window, region.rects[i], w->wr)) continue;
        met = true;
        W16Rect part;
        const bool client = w16_rect_intersect(&part, region.rects[i], w->cr) != 0;
        if (!min_with_icon(w) && client) {
            add_update(w, part);
            w->erase_pending = 1;
        }
        // The frame is spared only where the exposed client part equals the whole window
        // rectangle, as for a frameless window lying fully inside the region. Any smaller piece
        // requests WM_NCPAINT, even one within the client area.
        if (min_with_icon(w) || !client || !(part == w->wr)) touched = true;
    }
    if (!met) return;
    if (touched) w16_send(hwnd, WM_NCPAINT, 1, 0);
    sync_erase(hwnd);
    if ((w = window_record(hwnd)) == nullptr || is_min(w)) return;
    each_child(hwnd, [&region, skip](uint16_t c) { expose_tree_rgn(c, region, skip); });
}

void expose(const W16Rect &rect, uint16_t skip) {
    desktop_expose(rect);
    const HostPtr<Rgn> region = host_new<Rgn>();
    rgn_set(*region, rect);
    // Every top-level window gets the same region, not reduced by the windows above it; skip
    // leaves out one window with its children.
    each_child(g_wm.desktop, [&region, skip](uint16_t t) { expose_tree_rgn(t, *region, skip); });
}

void w16_wnd_expose(const W16Rect &rect) {
    expose(rect, 0);
}

// ---- The window to paint ------------------------------------------------------------------

int paint_walk(uint16_t hwnd, int all, uint16_t filter, uint16_t *out) {
    const WindowRecord *w = window_record(hwnd);
    if (w == nullptr || !w->visible) return 0;
    // A window that fails the filter does not end the search; its children are still tried. A
    // parent is found before its children, and out is written only on success.
    if (!update_empty(w) && (all || hook_match(filter, hwnd))) {
        *out = hwnd;
        return 1;
    }
    if (is_min(w)) return 0;
    for (const WindowRecord *c = window_record(w->first_child); c != nullptr;
         c = window_record(c->next)) {
        if (paint_walk(c->handle, all, filter, out)) return 1;
    }
    return 0;
}
