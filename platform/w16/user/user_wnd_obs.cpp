// The window routines behind the guarded queries: a window's description,
// its visible regions (also as if some windows did not exist), whether any
// visible window in a rectangle still has something to paint, and the
// desktop. They read the records only.
#include <cstring>

#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/obs/w16q.h"
#include "platform/w16/user/user_wnd_int.h"

namespace user_wnd_obs {
namespace {

bool listed(uint16_t hwnd, const uint16_t *skipped, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        if (skipped[i] == hwnd) return true;
    }
    return false;
}

}  // namespace

// The visible region of a rectangle of a window, as if the listed windows
// did not exist: clipped by the screen and the ancestors' client areas,
// empty when the window or an ancestor is hidden or an ancestor minimized,
// minus the visible siblings above the window and above each ancestor that
// is top-level or clips its siblings, and minus the visible children when
// clip_children is set.
void obs_vis_skip(const WindowRecord *w, const W16Rect &rect, bool clip_children,
                  const uint16_t *skipped, int32_t count, Rgn &out) {
    rgn_set(out, rect);
    rgn_and_rect(out, W16Rect{0, 0, w16_screen_w, w16_screen_h});
    if (!shown(w)) {
        rgn_clear(out);
        return;
    }
    for (const WindowRecord *p = W(w->parent); p != nullptr && p->parent != 0; p = W(p->parent)) {
        rgn_and_rect(out, p->cr);
    }
    for (const WindowRecord *p = w; p != nullptr && p->parent != 0; p = W(p->parent)) {
        const WindowRecord *parent = W(p->parent);
        if (parent == nullptr) break;
        if (parent->parent != 0 && (p->style & WS_CLIPSIBLINGS) == 0) continue;
        for (uint16_t s = parent->first_child; s != 0 && s != p->handle;) {
            const WindowRecord *sib = W(s);
            if (sib == nullptr) break;
            if (sib->visible && !listed(s, skipped, count)) rgn_sub_rect(out, sib->wr);
            s = sib->next;
        }
    }
    if (!clip_children) return;
    for (uint16_t c = w->first_child; c != 0;) {
        const WindowRecord *child = W(c);
        if (child == nullptr) break;
        if (child->visible && !listed(c, skipped, count)) rgn_sub_rect(out, child->wr);
        c = child->next;
    }
}

// Depth first from hwnd's first child down to 33 levels: a visible window
// not being destroyed, with something in its update region, whose window
// rectangle meets the rectangle. Hidden and minimized windows keep their
// children out of the search.
bool obs_upd_walk(uint16_t first, const W16Rect &rect, int depth) {
    if (depth >= 33) return false;
    for (uint16_t h = first; h != 0;) {
        const WindowRecord *w = W(h);
        if (w == nullptr) break;
        if (w->visible && !w->destroying) {
            const W16Rect &r = w->wr;
            const bool meets = r.left < rect.right && rect.left < r.right && r.top < rect.bottom &&
                               rect.top < r.bottom;
            if (meets && w->update != nullptr && !rgn_empty(*w->update)) return true;
            if (!is_min(w) && obs_upd_walk(w->first_child, rect, depth + 1)) return true;
        }
        h = w->next;
    }
    return false;
}

}  // namespace user_wnd_obs

int w16_wnd_info(uint16_t hwnd, WndInfo *out) {
    *out = WndInfo{};
    const WindowRecord *w = W(hwnd);
    if (w == nullptr) return 0;
    out->window = hwnd;
    std::memcpy(out->class_name, g_cls[w->cls].name, sizeof out->class_name - 1);
    out->style = w->style;
    out->ex_style = w->ex_style;
    out->id = w->id;
    out->parent = w->parent;
    out->owner = w->owner;
    out->menu = is_child(w) ? 0 : w->menu;
    out->rect = w->wr;
    out->client = w->cr;
    out->visible = w->visible;
    out->shown = static_cast<uint8_t>(shown(w));
    out->enabled = w->disabled ? 0 : 1;
    std::strncpy(out->text, w->text, sizeof out->text - 1);
    return 1;
}

int w16_wnd_vis_skip(uint16_t hwnd, const uint16_t *skipped, int32_t count, int client, int32_t *x,
                     int32_t *y, Rgn *out) {
    const WindowRecord *w = W(hwnd);
    rgn_clear(*out);
    if (w == nullptr) return -1;
    const W16Rect &rect = client ? w->cr : w->wr;
    if (x != nullptr) *x = rect.left;
    if (y != nullptr) *y = rect.top;
    if (w->destroying) return 0;
    const bool clip_children = client && (w->style & WS_CLIPCHILDREN) != 0;
    const int32_t listed = skipped != nullptr && count > 0 ? count : 0;
    user_wnd_obs::obs_vis_skip(w, rect, clip_children, skipped, listed, *out);
    return 0;
}

int w16_wnd_vis(uint16_t hwnd, Rgn *out) {
    return w16_wnd_vis_skip(hwnd, nullptr, 0, 0, nullptr, nullptr, out);
}

int w16_wnd_client_vis_obs(uint16_t hwnd, int32_t *x, int32_t *y, Rgn *out) {
    return w16_wnd_vis_skip(hwnd, nullptr, 0, 1, x, y, out);
}

int w16_wnd_upd_pending(const W16Rect &rect) {
    // An empty or inverted rectangle holds no point, so it meets no window.
    if (w16_rect_empty(rect)) return 0;
    const WindowRecord *d = W(g_desktop);
    return d != nullptr && user_wnd_obs::obs_upd_walk(d->first_child, rect, 0) ? 1 : 0;
}

uint16_t w16_wnd_desktop() {
    return g_desktop;
}
