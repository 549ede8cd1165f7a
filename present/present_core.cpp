/*
 * Turns the emulated program's frames into the picture in the host's view. A frame comes from the
 * visible profile, is scaled by core_scale into the view or into a clean copy, gets the map
 * overlay in layer, and goes through the optional CRT pass in show to the host. The buffers, the
 * layout, the cursor and the menu rectangles are shared in g_core, the options in g_opt. Drawing
 * needs a layout made by relayout for the current frame size, so the frame road checks
 * relayout_due first. The other functions change options and redraw, map pointer positions, or
 * work out the size of the emulated screen.
 */
#include "present/present_core.h"

#include <algorithm>
#include <cstring>

#include "platform/host/host.h"
#include "platform/host/host_cursor.h"
#include "platform/host/host_present.h"
#include "platform/host/host_time.h"
#include "platform/w16/obs/w16_obs.h"
#include "present/bs/pbs_view.h"
#include "present/map/pmap.h"
#include "present/present_core_state.h"
#include "present/present_input.h"
#include "present/wl/pwl.h"

// present_reset replaces this state but leaves g_opt alone, so the options outlive a reset.
CoreState g_core;
CoreOptions g_opt;

namespace {

constexpr int32_t kMenuMax = 64;
// In microseconds: rate-limited menu reads are at least 8 ms apart.
constexpr uint64_t kMenuReadUs = 8000;

// Division rounded up: 1920 by 800 gives (1920 + 799) / 800 = 3. A divisor of 0 or less gives 1.
int32_t ceil_div(int32_t a, int32_t b) {
    return b > 0 ? (a + b - 1) / b : 1;
}

// The layout of a source in a view with the policy (2: the factor rule of
// one-to-one with the current largest screen) and aspect bits.
void layout_with(ViewLayout *out, int32_t vw, int32_t vh, int32_t sw, int32_t sh, int32_t policy,
                 int32_t bits) {
    if (policy == kPolicyOneToOne) {
        // The smallest whole factor at which the largest emulated screen covers the view both
        // ways. A view of 1920x1080 with maxima of 1024x768 needs 2 across and 2 down, so k is 2.
        // The aspect bits play no part on this road.
        const int32_t k =
            std::max({ceil_div(vw, g_core.one_maxw), ceil_div(vh, g_core.one_maxh), 1});
        present_layout_compute_k(out, vw, vh, sw, sh, g_opt.filter, k);
    } else {
        present_layout_compute(out, vw, vh, sw, sh, policy, g_opt.filter, bits);
    }
}

const PresentProfile *visible() {
    return present_visible_profile();
}

// A host copy of cursor resource bytes (none for none).
uint8_t *copy_bytes(const uint8_t *bytes, int32_t length) {
    // The caller owns the copy and frees it with host_free.
    if (bytes == nullptr || length <= 0) return nullptr;
    auto *copy = static_cast<uint8_t *>(host_alloc(static_cast<uint64_t>(length)));
    std::memcpy(copy, bytes, static_cast<size_t>(length));
    return copy;
}

// The old copy is freed before the new bytes are read, so the bytes must not be the held copy
// itself. Null or empty bytes leave none, and present_menu_cursor then answers 0.
void set_torch(const uint8_t *bytes, int32_t length) {
    host_free(const_cast<uint8_t *>(g_core.torch_res));
    g_core.torch_res = copy_bytes(bytes, length);
    g_core.torch_len = g_core.torch_res != nullptr ? length : 0;
}

void free_clean() {
    host_free(g_core.clean);
    g_core.clean = nullptr;
    g_core.clean_n = 0;
    // Without a buffer nothing is up to date; the next one has to be filled by a whole scale.
    g_core.clean_stale = 1;
}

void alloc_clean() {
    free_clean();
    // Widened before multiplying, so that the product is formed in 64 bits. The count is in pixels
    // of 4 bytes: 640x480 gives 307200 pixels and 1228800 bytes.
    g_core.clean_n = static_cast<uint64_t>(g_core.cw) * static_cast<uint64_t>(g_core.ch);
    g_core.clean = static_cast<uint32_t *>(host_alloc(g_core.clean_n * 4));
    g_core.clean_stale = 1;
}

// The CRT base rule: scan lines and the picture rows they are spread over,
// as the picture would have them full screen.
void crt_base(int32_t rows_in, int32_t *lines, int32_t *rows) {
    // Another profile in play counts as 320x200, and a Windows source larger than 640x480 counts
    // as 640x480, so the number of scan lines does not grow with an enlarged emulated screen. All
    // other sources use their own rows.
    const PresentProfile *p = (g_visible == 0 || g_visible == 1) ? g_prof[g_visible] : nullptr;
    const ViewLayout &cur = g_core.scaler.layout;
    int32_t base_w = 0, base_h = 0, bits = 0;
    if (p != nullptr && p != &present_profile_windows && p->in_play != nullptr && p->in_play()) {
        base_w = 320, base_h = 200, bits = g_opt.aspect & kAspect320x200;
    } else if ((p == nullptr || p == &present_profile_windows) &&
               (cur.src_w > 640 || cur.src_h > 480)) {
        base_w = 640, base_h = 480, bits = 0;
    }
    // While the screen size is unknown (0x0), the view stands in for it.
    const bool screen = g_core.mon_w > 0 && g_core.mon_h > 0;
    if (base_w > 0) {
        ViewLayout l;
        layout_with(&l, screen ? g_core.mon_w : g_core.cw, screen ? g_core.mon_h : g_core.ch,
                    base_w, base_h, present_layout_policy(), bits);
        *lines = present_crt_scanlines(base_h);
        *rows = l.pic_h;
        return;
    }
    *lines = present_crt_scanlines(rows_in);
    *rows = cur.pic_h;
    // Laid out on the whole screen instead of the view, so that the spread of the lines does not
    // change with the size of the window.
    if (screen && g_core.layout_ready) {
        ViewLayout l;
        layout_with(&l, g_core.mon_w, g_core.mon_h, cur.src_w, cur.src_h, present_layout_policy(),
                    g_core.lay_aspect);
        *rows = l.pic_h;
    }
}

// The source rows the CRT base rule starts from: halved in the play screen's
// input frame.
int32_t crt_divisor() {
    return present_input_frame() == 2 ? 2 : 1;
}

void add_menu_rect(int32_t (*list)[4], int32_t *n, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // The rectangles exclude their right and bottom edges. Empty ones and those past kMenuMax are
    // dropped without notice.
    if (x0 >= x1 || y0 >= y1 || *n >= kMenuMax) return;
    list[*n][0] = x0, list[*n][1] = y0, list[*n][2] = x1, list[*n][3] = y1;
    ++*n;
}

// The generation moves only when the list really differs, so a reader that compares
// present_menu_gen is not woken by each read.
void replace_menu(int32_t (*list)[4], int32_t n) {
    const bool same =
        n == g_core.menu_n &&
        std::memcmp(list, g_core.menu, sizeof(int32_t) * 4 * static_cast<size_t>(n)) == 0;
    if (same) return;
    std::memcpy(g_core.menu, list, sizeof(int32_t) * 4 * static_cast<size_t>(n));
    g_core.menu_n = n;
    ++g_core.menu_gen;
}

}  // namespace

// ---- Inner steps ------------------------------------------------------------------

uint32_t *core_target() {
    // With the CRT pass on, scaler and overlay draw into the clean copy, and show derives the view
    // from it. Without the pass they draw straight into the view.
    return g_opt.crt_on && g_core.clean != nullptr ? g_core.clean : g_core.view;
}

namespace {

// The CRT pass is on with a clean copy, a view and a layout.
bool crt_road() {
    return g_opt.crt_on && g_core.clean != nullptr && g_core.view != nullptr && g_core.layout_ready;
}

// The frame the scaler draws from: the one given, else the shown one; none
// when it is not the size the layout was made for.
const XrgbFrame *scaler_source(const XrgbFrame *frame) {
    const XrgbFrame *f = frame != nullptr ? frame : shown_frame_peek();
    const ViewLayout &l = g_core.scaler.layout;
    return f != nullptr && f->width == l.src_w && f->height == l.src_h ? f : nullptr;
}

// Brings the clean copy up to date when the fused road left it behind: the
// whole frame scaled into it (the view already shows it). Stays behind
// without a frame to scale.
void clean_sync(const XrgbFrame *frame) {
    if (!crt_road() || !g_core.clean_stale) return;
    const XrgbFrame *f = scaler_source(frame);
    if (f == nullptr) return;
    present_scale(&g_core.scaler, f->pixels, g_core.clean, nullptr, nullptr);
    g_core.clean_stale = 0;
}

}  // namespace

// On the fused road core_scale only works out the affected area, and show scales and applies the
// pattern in one step. The clean copy falls behind meanwhile. The map level can change between two
// frames, so clean_stale records that debt for the frame that leaves the road.
int32_t core_fused() {
    return crt_road() && pmap_level() == 0 ? 1 : 0;
}

void core_scale(const XrgbFrame *frame, const DirtyRect *damage, DirtyRect *view_rect) {
    if (core_fused()) {
        const ViewLayout &l = g_core.scaler.layout;
        // Without damage the whole view is reported, margins included, not just the picture.
        if (present_scale_area(&g_core.scaler, damage, view_rect) && damage == nullptr)
            *view_rect = DirtyRect{0, 0, l.view_w, l.view_h};
        g_core.clean_stale = 1;
        return;
    }
    present_scale(&g_core.scaler, frame->pixels, core_target(), damage, view_rect);
    // Only a scale of the whole frame makes the clean copy complete. After a partial one the rest
    // may still be old, so the mark stays as it was.
    if (damage == nullptr && crt_road() && !present_rect_empty(*view_rect)) g_core.clean_stale = 0;
}

XrgbFrame *shown_frame_take(DirtyRect *damage) {
    const PresentProfile *p = visible();
    DirtyRect d{};
    XrgbFrame *f = p->frame != nullptr ? p->frame(&d) : nullptr;
    // pwl_frame comes last and can replace the profile's frame and change the damage, so callers
    // must use what is returned here and not ask the profile directly. shown_frame_peek goes the
    // same way without damage.
    f = pwl_frame(f, &d);
    *damage = d;
    return f;
}

XrgbFrame *shown_frame_peek() {
    const PresentProfile *p = visible();
    return pwl_peek(p->peek != nullptr ? p->peek() : nullptr);
}

// Makes the layout for the frame now shown. Returns 0 and marks the layout as missing when there
// is no view or no frame; the functions that draw or map points test that mark.
int32_t relayout() {
    const XrgbFrame *frame = shown_frame_peek();
    if (g_core.view == nullptr || frame == nullptr) {
        g_core.layout_ready = 0;
        return 0;
    }
    ViewLayout l;
    present_layout_frame(&l, g_core.cw, g_core.ch, frame->width, frame->height);
    present_scaler_set(&g_core.scaler, &l);
    g_core.layout_ready = 1;
    // What the layout was made from. relayout_due compares these values with the present ones, so
    // a new input of the layout has to be both recorded here and checked there.
    g_core.lay_w = frame->width;
    g_core.lay_h = frame->height;
    g_core.lay_aspect = present_layout_aspect(frame->width, frame->height);
    g_core.lay_wl = pwl_showing();
    g_core.lay_one = present_one_to_one_active();
    // Sent only while the map level is negative; layouts made at level 0 or above send none.
    if (g_core.lay_one && pmap_level() < 0) pmap_request_zoom(0, 0, 0, 0, nullptr);
    return 1;
}

// Tells whether the frame needs a new layout and a full redraw. It can lay out by itself: see the
// last case.
int32_t relayout_due(const XrgbFrame *frame) {
    if (!g_core.layout_ready || frame == nullptr) return 1;
    if (frame->width != g_core.lay_w || frame->height != g_core.lay_h) return 1;
    if (pwl_showing() != g_core.lay_wl) return 1;
    if (present_one_to_one_active() != g_core.lay_one) return 1;
    const int32_t bits = present_layout_aspect(frame->width, frame->height);
    if (bits == g_core.lay_aspect) return 0;
    ViewLayout l;
    layout_with(&l, g_core.cw, g_core.ch, frame->width, frame->height, present_layout_policy(),
                bits);
    const ViewLayout &cur = g_core.scaler.layout;
    // Other aspect bits that give the same picture rectangle need no redraw. The layout is renewed
    // on the spot, which also records the new bits, and the caller goes on with the damage alone.
    if (l.pic_w == cur.pic_w && l.pic_h == cur.pic_h && l.pic_x == cur.pic_x &&
        l.pic_y == cur.pic_y) {
        relayout();
        return 0;
    }
    return 1;
}

// Draws what lies over the frame and widens view_rect by what it touched. The order matters: the
// source area handed back by pmap_restore is scaled again first, then the overlay is drawn, since
// scaling afterwards would wipe it out.
void layer(const XrgbFrame *frame, DirtyRect *view_rect) {
    if (g_core.view == nullptr || !g_core.layout_ready) return;
    DirtyRect r;
    if (frame != nullptr && pmap_restore(&r)) {
        present_rect_clip(&r, frame->width, frame->height);
        if (!present_rect_empty(r)) {
            DirtyRect v;
            core_scale(frame, &r, &v);
            present_rect_union(view_rect, v);
        }
    }
    // The clean copy has to be complete before the overlay goes on; a sync after it would scale
    // the bare frame over the overlay.
    if (!core_fused()) clean_sync(frame);
    pmap_overlay(core_target(), g_core.cw, g_core.ch, view_rect);
}

// Applies the CRT pass, if on, to the changed area and hands that area to the host. The frame may
// be null; the host then gets no pixels and a size of 0x0.
void show(int32_t reason, DirtyRect view_rect, const XrgbFrame *frame) {
    DirtyRect r = view_rect;
    if (g_opt.crt_on && g_core.clean != nullptr && g_core.view != nullptr && g_core.layout_ready) {
        const ViewLayout &cur = g_core.scaler.layout;
        const int32_t div = crt_divisor();
        const int32_t width = std::max(1, cur.src_w / div);
        const int32_t rows_in = std::max(1, cur.src_h / div);
        int32_t lines = 0, rows = 0;
        crt_base(rows_in, &lines, &rows);
        CrtPattern &c = g_core.crt;
        // A pattern made for another layout, width or line spread changes pixels outside the
        // damage too, so a rebuild repaints the whole view.
        if (!c.on || !present_layout_equal(&c.layout, &cur) || c.period != width ||
            c.lines != lines || c.rows != rows) {
            present_crt_set_period(&c, &cur, width, lines, rows);
            r = DirtyRect{0, 0, g_core.cw, g_core.ch};
        }
        // The pass can touch more than the damaged area. The widened rectangle is therefore both
        // the one painted and the one reported to the host.
        DirtyRect e;
        present_crt_expand(&c, r, &e);
        if (core_fused()) {
            if (const XrgbFrame *f = scaler_source(frame))
                present_crt_apply_scaled(&c, &g_core.scaler, f->pixels, g_core.view, e);
        } else {
            clean_sync(frame);
            // Reads the clean copy and writes the view, so an area painted repeatedly does not get
            // the pattern twice.
            present_crt_apply(&c, g_core.clean, g_core.view, e);
        }
        r = e;
    }
    // The reason stands in g_core just for the length of the host_show call and is 0 otherwise.
    g_core.reason = reason;
    ++g_core.shows;
    host_show(r.x0, r.y0, r.x1, r.y1, frame != nullptr ? frame->pixels : nullptr,
              frame != nullptr ? frame->width : 0, frame != nullptr ? frame->height : 0);
    g_core.reason = 0;
}

// Redraws everything from the current frame. The damage is taken and then ignored, because the
// whole frame is scaled anyway.
void show_all() {
    DirtyRect d;
    XrgbFrame *frame = shown_frame_take(&d);
    // Laid out first: without a frame the layout of an old view is dropped.
    if (!relayout() || frame == nullptr) return;
    DirtyRect v;
    core_scale(frame, nullptr, &v);
    layer(frame, &v);
    show(3, v, frame);
}

// Picks the cursor by rank: the profile's own pixels, then the cursor last given to
// present_cursor, then the arrow. The arrow is set only to replace pixels set here earlier;
// otherwise the host's cursor is left as it is.
void cursor_issue() {
    const PresentProfile *p = visible();
    PresentCursor c;
    int32_t changed = 0;
    const int32_t drawn = p->cursor != nullptr ? p->cursor(&c, &changed) : 0;
    if (drawn == 1) {
        host_set_cursor_pixels(c.pixels, c.width, c.height, c.hot_x, c.hot_y);
    } else if (g_core.cur_set) {
        host_set_cursor(g_core.cur_res, g_core.cur_len, g_core.cur_idc);
    } else if (g_core.cur_pixels) {
        host_set_cursor(nullptr, 0, kIdcArrow);
    }
    g_core.cur_pixels = drawn == 1 ? 1 : 0;
}

// Nothing is read before present_menu_at has asked for the first time, nor after present_menu_test
// has fixed the list. With the limit, a read at 100000 us makes the next one due at 108000 us.
int32_t menu_read_due(int32_t rate_limited, uint64_t *now_out) {
    if (!g_core.menu_want || g_core.menu_tested) return 0;
    const uint64_t now = host_now_us();
    if (now_out != nullptr) *now_out = now;
    return g_core.menu_read_us == 0 || !rate_limited || now >= g_core.menu_read_us + kMenuReadUs
               ? 1
               : 0;
}

void menu_read(int32_t rate_limited) {
    uint64_t now = 0;
    if (!menu_read_due(rate_limited, &now)) return;
    // 0 means that nothing was read yet, so a clock that stands at 0 is stored as 1.
    g_core.menu_read_us = now != 0 ? now : 1;
    int32_t list[kMenuMax][4];
    int32_t n = 0;
    if (visible() == &present_profile_windows) {
        MenuTrackInfo mt;
        if (w16q_menu_state(&mt) == 1 && mt.popups > 0) {
            // Both ends of the loop count: two popups give the rectangles of levels 0, 1 and 2.
            // The cap keeps the index at 3 or below.
            const int32_t levels = std::min<int32_t>(mt.popups, 3);
            for (int32_t i = 0; i <= levels; ++i) {
                const W16Rect &r = mt.level[i].rect;
                add_menu_rect(list, &n, r.left, r.top, r.right, r.bottom);
            }
        }
        static Rgn vis;
        W16Rect items[48];
        // Ends the walk after 4096 windows even if the chain of handles should not end.
        int32_t guard = 0;
        for (uint16_t h = w16q_wnd_first(w16q_desktop()); h != 0 && guard < 4096;
             h = w16q_wnd_next(h), ++guard) {
            WndInfo wi;
            if (w16q_wnd(h, &wi) != 1 || !wi.visible || wi.menu == 0) continue;
            uint16_t menu = 0;
            W16Rect bar;
            if (w16q_menu_bar(h, &menu, &bar, items, 48) <= 0) continue;
            if (bar.left >= bar.right || bar.top >= bar.bottom) continue;
            if (w16q_wnd_vis(h, &vis) != 0) continue;
            for (uint32_t i = 0; i < vis.count; ++i) {
                // Only the uncovered part of a bar counts. A bar from (0,20) to (640,40) with a
                // visible rectangle from (100,0) to (300,30) leaves (100,20) to (300,30); an empty
                // overlap is dropped by add_menu_rect.
                const W16Rect &v = vis.rects[i];
                add_menu_rect(list, &n, std::max(v.left, bar.left), std::max(v.top, bar.top),
                              std::min(v.right, bar.right), std::min(v.bottom, bar.bottom));
            }
        }
    }
    // Reached for other profiles too, where the empty list removes the rectangles left from
    // before.
    replace_menu(list, n);
}

// ---- The frame road ---------------------------------------------------------------

void present_core_frame(const uint8_t *pixels, int32_t width, int32_t height,
                        const uint8_t *palette, DirtyRect *damage) {
    // Comes first: the frame from pwin_frame, whose size is handed on below, is brought up to date
    // here, and the damage may be changed for all that follow.
    pwin_core(pixels, width, height, palette, damage);
    pbs_view_core_damage(*damage);
    const XrgbFrame *win = pwin_frame();
    // Profiles that are not visible get the frame as well, so they can keep up while another one
    // is shown.
    for (const PresentProfile *p : g_prof) {
        if (p != nullptr && p->on_core_present != nullptr)
            p->on_core_present(pixels, win->width, win->height, palette, *damage);
    }
    pmap_on_core_present(pixels, win->width, win->height, palette, *damage);
    pwl_read(g_visible);
    menu_read(0);

    const PresentProfile *p = visible();
    // The visible profile may draw from a source of its own; the bookkeeping above is done by
    // then, and nothing is shown from here.
    if (p->shows_core_frame == nullptr || !p->shows_core_frame()) return;
    DirtyRect d;
    XrgbFrame *frame = shown_frame_take(&d);
    if (g_core.view == nullptr || frame == nullptr) return;
    // Read before relayout, which overwrites it with the present state.
    const int32_t wl_before = g_core.lay_wl;
    DirtyRect v{};
    // relayout_due may lay out by itself and answer 0, in which case the damage road below goes on
    // with the renewed layout.
    if (relayout_due(frame) && relayout()) {
        core_scale(frame, nullptr, &v);
        layer(frame, &v);
        show(1, v, frame);
        // The cursor is issued again when the windowless picture was showing before this layout or
        // is showing now, which covers both entering and leaving it.
        if (wl_before || pwl_showing()) cursor_issue();
        return;
    }
    present_rect_clip(&d, frame->width, frame->height);
    if (!present_rect_empty(d)) core_scale(frame, &d, &v);
    // Runs without damage too, because the overlay can have changed while the frame did not.
    layer(frame, &v);
    show(1, v, frame);
}

void present_core(const uint8_t *pixels, int32_t width, int32_t height, const uint8_t *palette,
                  int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // A local copy passed by pointer: host_present gets the damage as present_core_frame left it,
    // not as it came in.
    DirtyRect d{x0, y0, x1, y1};
    present_core_frame(pixels, width, height, palette, &d);
    host_present(pixels, width, height, palette, d.x0, d.y0, d.x1, d.y1);
}

// ---- Layout under the options -----------------------------------------------------

int32_t present_one_to_one_active() {
    // The option alone is not enough. It takes effect once present_game_screen has set game_on, or
    // while the visible profile is in play.
    if (!g_opt.one) return 0;
    if (g_core.game_on) return 1;
    const PresentProfile *p = visible();
    return p->in_play != nullptr && p->in_play() ? 1 : 0;
}

int32_t present_layout_policy() {
    return present_one_to_one_active() ? kPolicyOneToOne : g_opt.policy;
}

int32_t present_layout_aspect(int32_t src_w, int32_t src_h) {
    // The order decides: one-to-one never corrects the aspect, a profile in play takes the chosen
    // bits, and otherwise only a 320x200 source is corrected, unless its profile wants square
    // pixels.
    if (present_one_to_one_active()) return 0;
    const PresentProfile *p = visible();
    if (p->in_play != nullptr && p->in_play()) return g_opt.aspect & kAspectAny;
    if (src_w == 320 && src_h == 200 && (g_opt.aspect & kAspect320x200) &&
        (p->square_only == nullptr || !p->square_only()))
        return kAspect320x200;
    return 0;
}

void present_layout_frame(ViewLayout *out, int32_t view_w, int32_t view_h, int32_t src_w,
                          int32_t src_h) {
    layout_with(out, view_w, view_h, src_w, src_h, present_layout_policy(),
                present_layout_aspect(src_w, src_h));
}

// ---- State and options ---------------------------------------------------------------

void present_reset() {
    pwin_reset();
    present_scaler_free(&g_core.scaler);
    present_crt_free(&g_core.crt);
    free_clean();
    pi_reset();
    pbs_view_reset();
    pwl_reset();
    // The copies have to be freed before g_core is overwritten, which would lose the pointers to
    // them.
    host_free(const_cast<uint8_t *>(g_core.cur_res));
    host_free(const_cast<uint8_t *>(g_core.torch_res));
    // The generation goes on counting over the reset, say from 7 to 8, so a reader that remembers
    // 7 notices that the rectangles are gone.
    const uint32_t gen = g_core.menu_gen;
    g_core = CoreState{};
    g_core.menu_gen = gen + 1;
    present_profiles_reset();
}

// The pixels stay the caller's and are kept by pointer, so they must remain valid until another
// view is set. The clean copy has the size of the view and is made anew with each one.
void present_set_view(uint32_t *pixels, int32_t width, int32_t height) {
    g_core.cw = width;
    g_core.ch = height;
    if (width > 0 && height > 0 && pixels != nullptr) {
        g_core.view = pixels;
        if (g_opt.crt_on) {
            alloc_clean();
        } else {
            free_clean();
            present_crt_free(&g_core.crt);
        }
        show_all();
    } else {
        g_core.view = nullptr;
        g_core.cw = g_core.ch = 0;
        g_core.layout_ready = 0;
    }
}

void present_set_screen(int32_t width, int32_t height) {
    // An invalid size becomes 0x0, which crt_base takes as unknown.
    if (width < 1 || height < 1) width = height = 0;
    const bool changed = width != g_core.mon_w || height != g_core.mon_h;
    g_core.mon_w = width;
    g_core.mon_h = height;
    // The screen size enters only the spread of the CRT lines, so without that pass there is
    // nothing to redraw.
    if (changed && g_opt.crt_on && g_core.clean != nullptr && g_core.view != nullptr &&
        g_core.layout_ready)
        show_all();
}

void present_set_options(int32_t policy, int32_t filter, int32_t aspect_bits) {
    // Values other than 1 fall back to whole factors and to the nearest pixel; of the aspect, only
    // the two low bits are kept.
    g_opt.policy = policy == 1 ? kPolicyFit : kPolicyInteger;
    g_opt.filter = filter == 1 ? kFilterSharp : kFilterNearest;
    g_opt.aspect = aspect_bits & 3;
    if (g_core.view != nullptr) show_all();
}

void present_get_options(int32_t *policy, int32_t *filter, int32_t *aspect_bits) {
    if (policy != nullptr) *policy = g_opt.policy;
    if (filter != nullptr) *filter = g_opt.filter;
    if (aspect_bits != nullptr) *aspect_bits = g_opt.aspect;
}

int32_t present_set_crt(int32_t on) {
    const int32_t v = on != 0 ? 1 : 0;
    if (v != g_opt.crt_on) {
        g_opt.crt_on = v;
        // Turned on without a view, the pass gets its clean copy later from present_set_view.
        if (v && g_core.view != nullptr) {
            alloc_clean();
        } else {
            free_clean();
            present_crt_free(&g_core.crt);
        }
        if (g_core.view != nullptr) show_all();
    }
    return g_opt.crt_on;
}

int32_t present_crt() {
    return g_opt.crt_on;
}

int32_t present_crt_rows() {
    return g_core.crt.on ? g_core.crt.lines : 0;
}

int32_t present_crt_period_rows() {
    if (!g_core.layout_ready) return g_core.scaler.layout.pic_h;
    // Worked out anew instead of read from g_core.crt, so the answer also holds while the pass is
    // off.
    const int32_t rows_in = std::max(1, g_core.scaler.layout.src_h / crt_divisor());
    int32_t lines = 0, rows = 0;
    crt_base(rows_in, &lines, &rows);
    return rows;
}

int32_t present_set_one_to_one(int32_t on) {
    const int32_t was_active = present_one_to_one_active();
    g_opt.one = on != 0 ? 1 : 0;
    // Only the change from inactive to active asks for the zoom. relayout sends its own request
    // too, but not without a view and a frame.
    if (!was_active && present_one_to_one_active() && pmap_level() < 0)
        pmap_request_zoom(0, 0, 0, 0, nullptr);
    if (g_core.view != nullptr) show_all();
    return g_opt.one;
}

int32_t present_one_to_one() {
    return g_opt.one;
}

int32_t present_set_windowless(int32_t on) {
    // A refused setting gives 0. Setting the current value again gives 1 without a redraw.
    const int32_t before = pwl_get();
    if (!pwl_set(on)) return 0;
    if (pwl_get() != before && g_core.view != nullptr) show_all();
    return 1;
}

int32_t present_windowless() {
    return pwl_get();
}

int32_t present_windowless_showing() {
    return pwl_showing();
}

int32_t present_set_menu_png(const uint8_t *png, int32_t length) {
    const int32_t r = pwl_menu_png(png, length);
    if (pwl_showing() && g_core.view != nullptr) show_all();
    return r;
}

// ---- Pointer and view ----------------------------------------------------------------

int32_t present_view_point_part(int32_t view_x, int32_t view_y, int32_t target, int32_t *x,
                                int32_t *y, int32_t *target_out) {
    // Maps a point of the view into the shown frame and, while the windowless picture shows, on
    // into one of its parts. The outputs may be null. Target -1 accepts the part under the point;
    // another value asks pwl_point for that part.
    const XrgbFrame *frame = shown_frame_peek();
    if (target_out != nullptr) *target_out = -1;
    int32_t fx = 0, fy = 0, inside = 0;
    if (!g_core.layout_ready && !relayout()) {
        if (frame == nullptr) {
            if (x != nullptr) *x = 0;
            if (y != nullptr) *y = 0;
            return 0;
        }
        // Without a view, positions count as frame pixels. In a frame 640 wide, 700 is clamped to
        // 639 and reported as outside.
        fx = std::clamp(view_x, 0, frame->width - 1);
        fy = std::clamp(view_y, 0, frame->height - 1);
        inside = view_x >= 0 && view_x < frame->width && view_y >= 0 && view_y < frame->height;
    } else {
        inside = present_map_point(&g_core.scaler.layout, view_x, view_y, &fx, &fy);
    }
    if (pwl_showing()) {
        int32_t id = -1;
        const int32_t r = pwl_point(fx, fy, target, x, y, &id);
        if (target_out != nullptr) *target_out = id;
        // A free point must hit both the picture and a part. With a given target the answer of
        // pwl_point stands even when the point is outside the picture.
        return target == -1 ? (inside && r ? 1 : 0) : r;
    }
    if (x != nullptr) *x = fx;
    if (y != nullptr) *y = fy;
    return inside ? 1 : 0;
}

int32_t present_view_point(int32_t view_x, int32_t view_y, int32_t *x, int32_t *y) {
    return present_view_point_part(view_x, view_y, -1, x, y, nullptr);
}

const ViewScaler *present_view_layout() {
    if (!g_core.layout_ready && !relayout()) return nullptr;
    return &g_core.scaler;
}

void present_pointer_factors(int32_t *fx, int32_t *fy) {
    if (!g_core.layout_ready && !relayout()) {
        *fx = *fy = 1;
        return;
    }
    // The measure is the windowless frame while it shows, otherwise the Windows screen, and
    // 640x480 when neither has a size.
    const XrgbFrame *frame = pwl_showing() ? shown_frame_peek() : pwin_frame();
    int32_t w = frame != nullptr ? frame->width : 0, h = frame != nullptr ? frame->height : 0;
    if (w < 1 || h < 1) w = 640, h = 480;
    ViewLayout screen;
    // Lays that screen out in the same view without installing the result; the factors come from
    // comparing the layout in use with this one.
    layout_with(&screen, g_core.cw, g_core.ch, w, h,
                present_one_to_one_active() ? kPolicyOneToOne : g_opt.policy,
                g_opt.aspect & kAspect320x200);
    present_pointer_factors_of(&g_core.scaler.layout, &screen, fx, fy);
}

const XrgbFrame *present_shown_frame() {
    return shown_frame_peek();
}

const XrgbFrame *present_core_xrgb() {
    return pwin_frame();
}

int32_t present_shown_indexed(const uint8_t **pixels, int32_t *width, int32_t *height,
                              uint8_t *rgb) {
    const PresentProfile *p = visible();
    const uint8_t *palette = nullptr;
    if (p->indexed == nullptr || !p->indexed(pixels, width, height, &palette)) return 0;
    // 256 colours of 3 bytes. Without a palette rgb stays untouched, although the call still
    // succeeds.
    if (rgb != nullptr && palette != nullptr) std::memcpy(rgb, palette, 768);
    return 1;
}

// ---- The emulated screen's size -----------------------------------------------------------

namespace {

// A maximum of 0 or less keeps the one known before.
void take_maxima(int32_t max_w, int32_t max_h) {
    if (max_w > 0) g_core.one_maxw = max_w;
    if (max_h > 0) g_core.one_maxh = max_h;
}

// w' bounded below by the classic screen and above by the largest size.
int32_t bound(int32_t v, int32_t least, int32_t largest) {
    // With limits of 640 and 1024, 500 becomes 640 and 1300 becomes 1024.
    return v < least ? least : std::min(v, largest);
}

}  // namespace

// Finds how large an emulated screen fills the view at the scale a 640x480 picture gets. In a view
// of 1920x1080 with a picture of 1280x960, the width is 1920 * 640 / 1280 = 960 and the height
// 1080 * 480 / 960 = 540, before the limits. On 0 the outputs are not written.
int32_t present_game_screen(int32_t max_w, int32_t max_h, int32_t *w, int32_t *h) {
    // Set even if the call fails below; with the option on, it makes one-to-one active from here.
    g_core.game_on = 1;
    take_maxima(max_w, max_h);
    if (g_core.view == nullptr) return 0;
    ViewLayout l;
    const int32_t policy = g_opt.one ? kPolicyOneToOne : g_opt.policy;
    layout_with(&l, g_core.cw, g_core.ch, 640, 480, policy, g_opt.aspect & kAspect320x200);
    if (l.pic_w < 1 || l.pic_h < 1) return 0;
    // Remembered as the scale that present_game_screen_follow tries to keep. One-to-one works out
    // its factor afresh and stores none.
    if (!present_one_to_one_active()) {
        g_core.game_sw = l.pic_w;
        g_core.game_sh = l.pic_h;
    }
    *w = bound(g_core.cw * 640 / l.pic_w, 640, g_core.one_maxw);
    *h = bound(g_core.ch * 480 / l.pic_h, 480, g_core.one_maxh);
    return 1;
}

// Adapts the emulated screen to a resized view. One-to-one takes its factor from the new view, a
// first call without a remembered picture goes through present_game_screen, and later calls keep
// the remembered scale as long as it fits.
int32_t present_game_screen_follow(int32_t max_w, int32_t max_h, int32_t *w, int32_t *h) {
    int32_t ww = 0, hh = 0;
    if (present_one_to_one_active()) {
        take_maxima(max_w, max_h);
        if (g_core.view == nullptr) return 0;
        ViewLayout l;
        layout_with(&l, g_core.cw, g_core.ch, 640, 480, kPolicyOneToOne, 0);
        ww = g_core.cw * 640 / l.pic_w;
        hh = g_core.ch * 480 / l.pic_h;
    } else if (g_core.game_sw < 1 || g_core.game_sh < 1) {
        if (!present_game_screen(max_w, max_h, w, h)) return 0;
        if (g_core.game_sw < 1 || g_core.game_sh < 1) {
            // Sizing the screen made one-to-one active: no scaled picture
            // is remembered, the screen is the one just worked out.
            ww = *w;
            hh = *h;
        } else {
            ww = g_core.cw * 640 / g_core.game_sw;
            hh = g_core.ch * 480 / g_core.game_sh;
        }
    } else {
        if (g_core.view == nullptr) return 0;
        ViewLayout l;
        layout_with(&l, g_core.cw, g_core.ch, 640, 480, present_layout_policy(),
                    g_opt.aspect & kAspect320x200);
        // Say 1280x960 is remembered. If a view of 2560x1440 now allows a picture of 1920x1440,
        // the old scale stays and the screen grows to 1280x720. If a view of 1200x900 allows only
        // 640x480, that smaller scale is used and gives 1200x900. The tests for sizes below 1 also
        // keep the divisions from a zero picture.
        const bool grew = g_core.game_sw <= l.pic_w || l.pic_w < 1 || l.pic_h < 1;
        ww = g_core.cw * 640 / (grew ? g_core.game_sw : l.pic_w);
        hh = g_core.ch * 480 / (grew ? g_core.game_sh : l.pic_h);
    }
    const int32_t largest_w = max_w > 0 ? max_w : g_core.one_maxw;
    const int32_t largest_h = max_h > 0 ? max_h : g_core.one_maxh;
    ww = bound(ww, 640, largest_w);
    hh = bound(hh, 480, largest_h);
    // Preset, so the sizes stand if pwl_screen_for_view leaves them alone. What it does change is
    // bounded again below.
    int32_t w2 = ww, h2 = hh;
    pwl_screen_for_view(ww, hh, &w2, &h2);
    *w = bound(w2, 640, largest_w);
    *h = bound(h2, 480, largest_h);
    return 1;
}

// ---- Cursor and menus ----------------------------------------------------------------

void present_cursor(const uint8_t *resource, int32_t length, uint16_t id) {
    host_free(const_cast<uint8_t *>(g_core.cur_res));
    g_core.cur_set = 1;
    g_core.cur_res = copy_bytes(resource, length);
    // The length follows the copy, so it is 0 whenever there are no bytes.
    g_core.cur_len = g_core.cur_res != nullptr ? length : 0;
    g_core.cur_idc = id;
    // The cursor with resource number 129 is kept apart for present_menu_cursor and stays there
    // when the program sets other cursors. After present_menu_test the one given there is not
    // replaced.
    if (resource != nullptr && length > 4 && !g_core.menu_tested) {
        CursorInfo ci;
        if (w16q_cursor(&ci) == 1 && ci.instance != 0 && ci.resource_id == 129)
            set_torch(resource, length);
    }
    cursor_issue();
}

int32_t present_menu_at(int32_t view_x, int32_t view_y) {
    // The first call switches the reading of menus on, so until the next menu_read it is answered
    // from the list as it stands.
    g_core.menu_want = 1;
    if (visible() != &present_profile_windows || g_prof[0] != &present_profile_windows ||
        pbs_view_active())
        return 0;
    int32_t x = 0, y = 0, id = -1;
    // The rectangles are in frame coordinates, so the point is mapped before it is compared.
    if (!present_view_point_part(view_x, view_y, -1, &x, &y, &id)) return 0;
    if (id == kPwlTargetBar) return 1;
    for (int32_t i = 0; i < g_core.menu_n; ++i) {
        const int32_t *r = g_core.menu[i];
        if (x >= r[0] && x < r[2] && y >= r[1] && y < r[3]) return 1;
    }
    return 0;
}

int32_t present_menu_cursor(const uint8_t **resource, int32_t *length) {
    // The pointer leads to the copy held in g_core and is valid until that copy is replaced or
    // present_reset frees it.
    if (g_core.torch_res == nullptr) return 0;
    *resource = g_core.torch_res;
    *length = g_core.torch_len;
    return 1;
}

uint32_t present_menu_gen() {
    return g_core.menu_gen;
}

// Puts a fixed list and cursor in place of those read. Each rectangle is four numbers: left, top,
// right, bottom. Empty ones and those past the limit are left out.
void present_menu_test(const int32_t *rects, int32_t count, const uint8_t *cursor, int32_t length) {
    g_core.menu_n = 0;
    for (int32_t i = 0; rects != nullptr && i < count; ++i) {
        const int32_t *r = rects + 4 * i;
        if (r[0] >= r[2] || r[1] >= r[3] || g_core.menu_n >= kMenuMax) continue;
        std::memcpy(g_core.menu[g_core.menu_n++], r, sizeof(int32_t) * 4);
    }
    // From here menu_read leaves the list alone until present_reset. A negative count empties the
    // list without fixing it.
    if (count >= 0) g_core.menu_tested = 1;
    set_torch(cursor, length);
    // Raised without comparing the lists, unlike in replace_menu, because the cursor may be new as
    // well.
    ++g_core.menu_gen;
}
