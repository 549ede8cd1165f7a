// Windowless mode: the switch, arranging a scene into the composed frame,
// taking a scene (how much of the composed frame must be redrawn), and the
// answers about the arrangement that the core and the map presentation ask.
#include <algorithm>
#include <cstring>

#include "present/wl/pwl_state.h"

// The switch (enabled) stands outside run, so pwl_reset can replace run as a whole without turning
// the mode off.
PwlState g_pwl;

namespace pwl_arrange_cpp {
namespace {

// The status window is stretched only from this client height on, and then
// cut this many rows above its bottom.
constexpr int32_t kStretchMinRows = 88;
constexpr int32_t kSplitAboveBottom = 12;
// The split line moves away from floats in steps of this many rows, never
// above the status window's middle plus one band.
constexpr int32_t kSplitStep = 2;

int32_t width_of(const DirtyRect &r) {
    return r.x1 - r.x0;
}
int32_t height_of(const DirtyRect &r) {
    return r.y1 - r.y0;
}

// The centre of r lies in o, compared in doubled coordinates.
bool centre_in(const DirtyRect &r, const DirtyRect &o) {
    // Doubling avoids halves: a span from 10 to 15 has the sum 25, and against 0 to 12 the test 25
    // < 24 fails, as the centre 12.5 lies outside. The right and bottom edges do not belong to o.
    const int32_t cx = r.x0 + r.x1, cy = r.y0 + r.y1;
    return 2 * o.x0 <= cx && cx < 2 * o.x1 && 2 * o.y0 <= cy && cy < 2 * o.y1;
}

// The floats' rectangles are untranslated, so the band must be in screen coordinates too.
bool any_float_in(const WindowlessArrangement &a, const DirtyRect &band) {
    for (int32_t i = 0; i < a.float_count; ++i) {
        if (!pwl_empty(pwl_and(a.floats[i].rect, band))) return true;
    }
    return false;
}

// Steps 8 and 10: the status window stretched to the bottom of the frame.
void stretch_status(WindowlessArrangement *a, const int32_t *column, int32_t column_n) {
    ArrangedPart &st = a->parts[kPwlPartStatus];
    // Set before the early returns: without a stretch the cut lies at the window's bottom and the
    // gap stays 0.
    a->status_split = st.src.y1;
    // Only the lowest window of the column can grow downwards without covering another one.
    if (!st.on || column_n == 0 || column[column_n - 1] != kPwlPartStatus) return;
    // The gap is measured in the composed frame. With rows 50 to 250, dy -30 and a frame height of
    // 400, the window ends at 220, so the gap is 180 and the split is screen row 238.
    const int32_t gap = a->height - (st.src.y1 + st.dy);
    if (gap <= 0 || height_of(st.src) < kStretchMinRows) return;
    a->status_gap = gap;
    a->status_split = st.src.y1 - kSplitAboveBottom;
}

// Looks for a split whose band of repeated rows just above it is free of floats. It needs the
// floats already arranged, and it changes their dy, so it must run before fit_floats.
void move_split_from_floats(WindowlessArrangement *a) {
    const ArrangedPart &st = a->parts[kPwlPartStatus];
    // For a window of rows 50 to 250 this is 50 + 100 + 32 = 182: from 238 the line may climb to
    // 182, and below that value the search gives up and keeps the original split.
    const int32_t lo = st.src.y0 + height_of(st.src) / 2 + kPwlBandRows;
    int32_t line = a->status_split;
    while (any_float_in(*a, DirtyRect{st.src.x0, line - kPwlBandRows, st.src.x1, line})) {
        line -= kSplitStep;
        if (line < lo) {
            line = a->status_split;
            break;
        }
    }
    a->status_split = line;
    for (int32_t i = 0; i < a->float_count; ++i) {
        ArrangedFloat &f = a->floats[i];
        // A float starting at or below the cut goes down with the lower part of the window; one
        // that starts above it stays, even if it reaches across.
        if (f.owner == kPwlPartStatus && f.rect.y0 >= a->status_split) f.dy += a->status_gap;
    }
}

void arrange_floats(const WindowlessScene &s, WindowlessArrangement *a) {
    const DirtyRect screen = pwl_size_rect(s.screen_w, s.screen_h);
    for (int32_t i = 0; i < s.float_count && a->float_count < kPwlFloatMax; ++i) {
        const DirtyRect r = pwl_and(s.floats[i], screen);
        // Skipped floats leave no hole, so an index here can differ from the scene's: when scene
        // float 0 is off the screen, scene float 1 becomes float 0. The drawing order is kept.
        if (pwl_empty(r)) continue;
        // The map window owns what no side window claims. The world map window is asked before the
        // status window, so it wins where the two overlap.
        int32_t owner = kPwlPartMap;
        for (const int32_t side : {kPwlPartWorld, kPwlPartStatus}) {
            if (a->parts[side].on && centre_in(s.float_owner_rects[i], s.windows[side].outer)) {
                owner = side;
                break;
            }
        }
        // Comes after the search so that a menu popup follows the bar whatever window its centre
        // lies over.
        if (s.float_popup[i] && a->parts[kPwlPartBar].on) owner = kPwlPartBar;
        ArrangedFloat &f = a->floats[a->float_count++];
        f.rect = r;
        f.owner = owner;
        f.dx = a->parts[owner].dx;
        f.dy = a->parts[owner].dy;
        f.dropped = s.float_dropped[i];
        if (s.windows_look && s.float_popup[i]) f.popup_rect = s.popup_rects[i];
    }
}

// Step 11: a float that does not fit pauses the mode; each is kept inside
// the frame, its left and top edges winning.
void fit_floats(WindowlessArrangement *a) {
    // The right and bottom edges are corrected first, so the later left and top tests have the
    // last word. With x 100 to 300, dx 50 and a frame width of 320, the right edge would be at
    // 350; dx becomes 20 and the float covers 120 to 320.
    for (int32_t i = 0; i < a->float_count; ++i) {
        ArrangedFloat &f = a->floats[i];
        if (width_of(f.rect) > a->width || height_of(f.rect) > a->height) a->paused = 1;
        if (f.rect.x1 + f.dx > a->width) f.dx = a->width - f.rect.x1;
        if (f.rect.x0 + f.dx < 0) f.dx = -f.rect.x0;
        if (f.rect.y1 + f.dy > a->height) f.dy = a->height - f.rect.y1;
        if (f.rect.y0 + f.dy < 0) f.dy = -f.rect.y0;
    }
}

bool same_part(const ArrangedPart &a, const ArrangedPart &b) {
    return a.on == b.on && pwl_same(a.src, b.src) && a.dx == b.dx && a.dy == b.dy;
}

// Any difference here makes pwl_take ask for a full redraw, since moved parts leave no area that
// can be kept.
bool same_layout(const WindowlessArrangement &a, const WindowlessArrangement &b) {
    if (a.active != b.active || a.paused != b.paused || a.side_left != b.side_left ||
        a.width != b.width || a.height != b.height || a.status_split != b.status_split ||
        a.status_gap != b.status_gap)
        return false;
    for (int32_t p = 0; p < kPwlParts; ++p) {
        if (!same_part(a.parts[p], b.parts[p])) return false;
    }
    return true;
}

// Floats compare by place and translation, and by what decides how they
// are drawn (a dropped box's cut-outs, a popup's re-skinned area).
bool same_floats(const WindowlessArrangement &a, const WindowlessArrangement &b) {
    if (a.float_count != b.float_count) return false;
    for (int32_t i = 0; i < a.float_count; ++i) {
        const ArrangedFloat &f = a.floats[i], &g = b.floats[i];
        // The owner is not compared: a change of owner that leaves the translation alone counts as
        // no change.
        if (!pwl_same(f.rect, g.rect) || f.dx != g.dx || f.dy != g.dy || f.dropped != g.dropped ||
            !pwl_same(pwl_norm(f.popup_rect), pwl_norm(g.popup_rect)))
            return false;
    }
    return true;
}

bool same_look(const WindowlessScene &a, const WindowlessScene &b) {
    // The pixel comparison stands last because its length is valid for both scenes only once their
    // sizes are known to be equal.
    return a.windows_look == b.windows_look && a.dos_look == b.dos_look &&
           a.skin_colour == b.skin_colour && a.skin_w == b.skin_w && a.skin_h == b.skin_h &&
           std::memcmp(a.skin_pixels, b.skin_pixels,
                       sizeof(uint32_t) * static_cast<size_t>(a.skin_w * a.skin_h)) == 0;
}

// The order counts: the same rectangles listed differently are reported as a change, which costs a
// redraw but loses nothing.
bool same_pieces(int32_t n, const DirtyRect *p, int32_t m, const DirtyRect *q) {
    if (n != m) return false;
    for (int32_t i = 0; i < n; ++i) {
        if (!pwl_same(p[i], q[i])) return false;
    }
    return true;
}

// A float's own place plus what the screen under it shows through the parts.
void add_footprint(const WindowlessArrangement &a, const ArrangedFloat &f) {
    present_rect_union(&g_pwl.run.damage, pwl_move(f.rect, f.dx, f.dy));
    for (int32_t p = 0; p < kPwlParts; ++p) pwl_damage_through(a, p, f.rect, &g_pwl.run.damage);
}

}  // namespace
}  // namespace pwl_arrange_cpp

// Places the map first, then the menu bar and the side column around it, and derives each
// translation as the place in the frame minus the place on the screen. Without a shown map window
// of some size the result stays inactive, whatever else is open.
void pwl_arrange(const WindowlessScene *scene, WindowlessArrangement *out) {
    using namespace pwl_arrange_cpp;
    const WindowlessScene &s = *scene;
    WindowlessArrangement &a = *out;
    a = WindowlessArrangement{};
    const SceneWindow &map = s.windows[kPwlPartMap];
    if (!map.shown || pwl_empty(map.client) || s.screen_w < 1 || s.screen_h < 1) return;
    const DirtyRect screen = pwl_size_rect(s.screen_w, s.screen_h);
    a.active = 1;
    ArrangedPart &mp = a.parts[kPwlPartMap];
    mp.on = 1;
    mp.src = pwl_norm(pwl_and(map.client, screen));

    int32_t bar_h = 0;
    ArrangedPart &bar = a.parts[kPwlPartBar];
    const DirtyRect &mb = s.menu_bar;
    // The bar is taken only when it lies wholly above the map's client area and spans its left
    // edge.
    if (!pwl_empty(mb) && mb.y1 <= map.client.y0 && mb.x0 <= map.client.x0 &&
        map.client.x0 < mb.x1) {
        bar.on = 1;
        bar.src = pwl_norm(pwl_and(mb, screen));
        bar_h = height_of(bar.src);
    }

    int32_t column[2] = {};
    int32_t column_n = 0, side_w = 0;
    for (const int32_t side : {kPwlPartWorld, kPwlPartStatus}) {
        const DirtyRect src = pwl_and(s.windows[side].client, screen);
        if (!s.windows[side].shown || pwl_empty(src)) continue;
        a.parts[side].on = 1;
        a.parts[side].src = src;
        column[column_n++] = side;
        side_w = std::max(side_w, width_of(src));
    }
    a.side_left = 1;
    if (column_n > 0) {
        int32_t centres = 0;
        for (int32_t k = 0; k < column_n; ++k)
            centres += s.windows[column[k]].outer.x0 + s.windows[column[k]].outer.x1;
        // Compares the average centre of the column with the map's centre without dividing. With a
        // map from 200 to 800 (sum 1000) and side windows from 0 to 200 and 0 to 180, 380 < 1000 *
        // 2 puts the column on the left. A tie puts it on the right.
        a.side_left = centres < (map.outer.x0 + map.outer.x1) * column_n ? 1 : 0;
        // The column follows the windows' order on the screen, the world map window on top when
        // they are level. The order also decides whether the status window is last and may be
        // stretched.
        if (column_n == 2 && s.windows[kPwlPartStatus].outer.y0 < s.windows[kPwlPartWorld].outer.y0)
            std::swap(column[0], column[1]);
    }

    const int32_t map_x = column_n > 0 && a.side_left ? side_w : 0;
    // With the map's client at x 210 and a left column 190 wide, dx is 190 - 210 = -20.
    mp.dx = map_x - mp.src.x0;
    mp.dy = bar_h - mp.src.y0;
    const int32_t column_x = a.side_left ? 0 : width_of(mp.src);
    int32_t y = bar_h;
    for (int32_t k = 0; k < column_n; ++k) {
        ArrangedPart &p = a.parts[column[k]];
        p.dx = column_x - p.src.x0;
        p.dy = y - p.src.y0;
        y += height_of(p.src);
    }
    if (bar.on) {
        bar.dx = -bar.src.x0;
        bar.dy = -bar.src.y0;
    }

    a.width = (column_n > 0 ? side_w : 0) + width_of(mp.src);
    if (bar.on) a.width = std::max(a.width, width_of(bar.src));
    // The taller of map and column decides: a bar of 20 rows, a map of 400 and a column ending at
    // row 320 give 20 + max(400, 300) = 420.
    a.height = bar_h + std::max(height_of(mp.src), y - bar_h);
    if (a.width < 1 || a.height < 1) {
        a = WindowlessArrangement{};
        return;
    }
    // The order matters: the stretch sets the gap and a first split, the floats take their owners'
    // translations, the split then avoids them, and the fit corrects the final positions.
    stretch_status(&a, column, column_n);
    arrange_floats(s, &a);
    if (a.status_gap > 0) move_split_from_floats(&a);
    fit_floats(&a);
}

// Compares the new scene and its arrangement with the ones held and records either a full redraw
// or just the damaged areas. Damage is added to what is already waiting, so several reads between
// two compositions lose nothing.
void pwl_take(const WindowlessScene &scene) {
    using namespace pwl_arrange_cpp;
    PwlRun &run = g_pwl.run;
    static WindowlessArrangement next;
    pwl_arrange(&scene, &next);
    const WindowlessScene &cur = run.scene;
    const WindowlessArrangement &now = run.arr;
    if (!same_look(scene, cur)) run.full = 1;
    if (!same_layout(next, now)) {
        run.full = 1;
    } else if (next.active) {
        if (!same_floats(next, now)) {
            // Both footprints are needed: the old one to uncover what the floats hid, the new one
            // to draw them in their new places.
            for (int32_t i = 0; i < now.float_count; ++i) add_footprint(now, now.floats[i]);
            for (int32_t i = 0; i < next.float_count; ++i) add_footprint(next, next.floats[i]);
        }
        for (int32_t p = 0; p < kPwlWindows; ++p) {
            const SceneWindow &w = scene.windows[p], &v = cur.windows[p];
            // A change in a window's visible region redraws its whole place, not just the pieces
            // that differ.
            if (next.parts[p].on && !same_pieces(w.piece_count, w.pieces, v.piece_count, v.pieces))
                present_rect_union(&run.damage, pwl_part_place(next, p));
        }
        if (next.parts[kPwlPartBar].on &&
            !same_pieces(scene.menu_count, scene.menu_pieces, cur.menu_count, cur.menu_pieces))
            present_rect_union(&run.damage, pwl_part_place(next, kPwlPartBar));
    }
    // Stored only after the comparisons, because cur and now refer to these very fields.
    run.scene = scene;
    run.arr = next;
    run.taken = 1;
}

// ---- The switch and the answers ----------------------------------------------------------

int32_t pwl_set(int32_t on) {
    const int32_t v = on != 0 ? 1 : 0;
    // Only the change from off to on asks for a read and a redraw; switching on again while on
    // does nothing more.
    if (v && !g_pwl.enabled) {
        g_pwl.run.read_due = 1;
        g_pwl.run.full = 1;
    }
    if (!v) g_pwl.run.showing = 0;
    g_pwl.enabled = v;
    return 1;
}

int32_t pwl_get() {
    return g_pwl.enabled;
}

void pwl_reset() {
    // The frame is freed before run is replaced, as the new run no longer knows of it.
    present_frame_free(&g_pwl.run.composed);
    g_pwl.run = PwlRun{};
    g_pwl.run.read_due = g_pwl.enabled;
}

void pwl_read(int32_t look) {
    if (!g_pwl.enabled) return;
    g_pwl.run.read_due = 0;
    // Static because the scene is large: its tile pixels alone take 64 * 64 * 4 = 16384 bytes.
    static WindowlessScene scene;
    pwl_read_scene(look, &scene);
    pwl_take(scene);
}

int32_t pwl_pending() {
    const PwlRun &r = g_pwl.run;
    if (!g_pwl.enabled) return 0;
    if (r.read_due) return 1;
    // A paused or inactive arrangement still counts as work while the composed frame is showing,
    // so that the ordinary screen gets its turn to replace it.
    if (r.arr.active)
        return r.full || !present_rect_empty(r.damage) || (r.arr.paused && r.showing) ? 1 : 0;
    return r.showing ? 1 : 0;
}

int32_t pwl_geo_active() {
    const PwlRun &r = g_pwl.run;
    return g_pwl.enabled && r.taken && r.arr.active && !r.arr.paused ? 1 : 0;
}

const WindowlessArrangement *pwl_arr() {
    return &g_pwl.run.arr;
}

const WindowlessScene *pwl_scene() {
    return &g_pwl.run.scene;
}

int32_t pwl_map_offset(int32_t *x, int32_t *y) {
    const bool on = pwl_geo_active() != 0;
    const ArrangedPart &m = g_pwl.run.arr.parts[kPwlPartMap];
    *x = on ? m.dx : 0;
    *y = on ? m.dy : 0;
    return on ? 1 : 0;
}

int32_t pwl_float_rects(DirtyRect *out, int32_t capacity) {
    if (!pwl_geo_active() || out == nullptr) return 0;
    const WindowlessArrangement &a = g_pwl.run.arr;
    // The inner max turns a negative capacity into 0, which std::clamp needs, as its upper bound
    // must not lie below the lower one.
    const int32_t n = std::clamp(a.float_count, 0, std::max(capacity, 0));
    for (int32_t i = 0; i < n; ++i)
        out[i] = pwl_move(a.floats[i].rect, a.floats[i].dx, a.floats[i].dy);
    return n;
}

int32_t pwl_screen_of(const WindowlessScene *scene, const WindowlessArrangement *arr,
                      int32_t view_w, int32_t view_h, int32_t *out_w, int32_t *out_h) {
    *out_w = view_w;
    *out_h = view_h;
    if (!arr->active || arr->width < 1 || arr->height < 1 || scene->screen_w < 1 ||
        scene->screen_h < 1)
        return 0;
    const SceneWindow &map = scene->windows[kPwlPartMap];
    const ArrangedPart &mp = arr->parts[kPwlPartMap];
    const ArrangedPart &bar = arr->parts[kPwlPartBar];
    // The width is adapted only when the map window reaches the screen's right edge and its client
    // is not cut off there. With a screen of 640, an arrangement of 600 and a view of 1000, the
    // answer is 1000 + 640 - 600 = 1040.
    if (map.outer.x1 >= scene->screen_w && mp.src.x1 == map.client.x1)
        *out_w = view_w + scene->screen_w - arr->width;
    const int32_t bar_h = bar.on ? bar.src.y1 - bar.src.y0 : 0;
    // The height needs one more condition: bar and map alone must make up the frame's height.
    // Where the side column is taller, the view's height is returned unchanged.
    if (map.outer.y1 >= scene->screen_h && mp.src.y1 == map.client.y1 &&
        arr->height == bar_h + (mp.src.y1 - mp.src.y0))
        *out_h = view_h + scene->screen_h - arr->height;
    return 1;
}

int32_t pwl_screen_for_view(int32_t view_w, int32_t view_h, int32_t *out_w, int32_t *out_h) {
    if (!g_pwl.enabled || !g_pwl.run.taken) {
        *out_w = view_w;
        *out_h = view_h;
        return 0;
    }
    return pwl_screen_of(&g_pwl.run.scene, &g_pwl.run.arr, view_w, view_h, out_w, out_h);
}
