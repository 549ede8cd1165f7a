// Zoom levels and map geometry: the level table, the rounding rules, the
// geometry of the zoomed picture, following and centring, the refusal of
// levels that would show too little, zoom requests, the reset of the whole
// map presentation and its diagnostics line.
#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "present/map/pmap.h"
#include "present/map/pmap_standins.h"
#include "present/map/pmap_state.h"
#include "present/map/pmap_world.h"
#include "present/present_core.h"

// The state shared by the map presentation. pmap_reset replaces it as a whole, so a field whose
// idle value is not zero has to be set again there.
PmapState pmap_g;

namespace {

// Scale zp / zq of each level, at index level + 2.
constexpr int32_t kZp[5] = {1, 3, 1, 3, 2};
// Divided pairwise, the two tables give scales of 1/2, 3/4, 1, 3/2 and 2 for levels -2 to 2.
constexpr int32_t kZq[5] = {2, 4, 1, 2, 1};
constexpr int32_t kDiagBytes = 2048;
constexpr int32_t kWorldHalf = kPmapWorldW / 2;

const char *const kNoSuchLevel = "there is no such zoom level";
const char *const kNoZoomOut = "no zoom out beyond normal in 1:1 mode";
const char *const kTooSmall = "map window too small";

// Expects a <= b; the callers build their upper bound with max, or compare the bounds first, to
// keep to that.
int32_t clampv(int64_t v, int64_t a, int64_t b) {
    return static_cast<int32_t>(v < a ? a : (v > b ? b : v));
}
int32_t half(int32_t v) {
    return v / 2;
}

// The value congruent to v modulo the world's width in r - 1,280 .. r + 1,279.
int32_t representative(int32_t v, int32_t r) {
    // With v = 10 and r = 2000, lo is 720, the wrapped distance is 1850 and the result 2570, the
    // copy of pixel 10 one world to the east.
    const int64_t lo = static_cast<int64_t>(r) - kWorldHalf;
    return static_cast<int32_t>(lo + ((v - lo) % kPmapWorldW + kPmapWorldW) % kPmapWorldW);
}

// floor(size x n / (2 d)): half the world extent of an output size.
int32_t half_world(int32_t size, int64_t n, int64_t d) {
    return static_cast<int32_t>(pmap_fdiv(static_cast<int64_t>(size) * n, 2 * d));
}

// Refusal of a zoom-in level.
int32_t refused_at(int32_t level) {
    const PmapCapture &c = pmap_g.cap;
    // With no map window captured there is nothing to measure, so the level is let through.
    if (c.window == 0 || c.width <= 0 || c.height <= 0) return 0;
    const DirtyRect w{c.x, c.y, c.x + c.width, c.y + c.height};
    const ViewLayout *layout = pmap_core_layout();
    if (layout != nullptr) {
        PmapGeometry g;
        // Prefers the size the layer would really have under the current layout. If there is no
        // layout or no usable frame, the test below works from the window's size alone.
        if (pmap_geo_frame(&g, level, layout, w))
            return g.sw < kPmapMinShown || g.sh < kPmapMinShown ? 1 : 0;
    }
    const int32_t zp = kZp[level + 2], zq = kZq[level + 2];
    // Both sides are multiplied out to avoid rounding: at scale 3/2 a window 300 wide shows 200
    // world pixels, and 300 x 2 is compared with the minimum x 3.
    return c.width * zq < kPmapMinShown * zp || c.height * zq < kPmapMinShown * zp ? 1 : 0;
}

// Appends to the diagnostics line.
struct Line {
    // Must point to at least kDiagBytes bytes, the size that put assumes.
    char *buf;
    int32_t at = 0;
    void put(const char *fmt, ...) __attribute__((format(printf, 2, 3))) {
        if (at >= kDiagBytes - 1) return;
        va_list ap;
        va_start(ap, fmt);
        const int n = std::vsnprintf(buf + at, static_cast<size_t>(kDiagBytes - at), fmt, ap);
        va_end(ap);
        // vsnprintf returns the length it wanted, which may exceed the room left. Capping it keeps
        // the position on the terminator, and later calls then add nothing.
        if (n > 0) at = std::min(kDiagBytes - 1, at + n);
    }
    void u(const char *name, uint64_t v) { put(" %s %" PRIu64, name, v); }
    void quad(const char *name, int32_t a, int32_t b, int32_t c, int32_t d) {
        put(" %s %d %d %d %d", name, a, b, c, d);
    }
};

}  // namespace

// ---- Rounding ---------------------------------------------------------------------------------

int64_t pmap_fdiv(int64_t a, int64_t b) {
    // Division rounds toward zero, so a negative inexact quotient is one too high: -7 / 2 gives -3
    // and is lowered to -4. The divisor must not be 0.
    int64_t q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0))) --q;
    return q;
}
// Rounds up by negating twice: for 7 and 2, floor(-7 / 2) is -4, so the result is 4.
int64_t pmap_cdiv(int64_t a, int64_t b) {
    return -pmap_fdiv(-a, b);
}

int32_t pmap_level() {
    return pmap_g.level;
}

// ---- Geometry -----------------------------------------------------------------------------------

int32_t pmap_geo_frame(PmapGeometry *g, int32_t level, const ViewLayout *layout, DirtyRect w) {
    // Works out where the map window lies in the output and how much of the world fits there. It
    // returns 0 for level 0, an unknown level or an empty area; level, layout and window are
    // overwritten even then, while the output area and scale are not. The origin is left to the
    // functions below.
    g->level = level;
    g->layout = *layout;
    g->window = w;
    const ViewLayout &l = *layout;
    DirtyRect o;
    if (l.fitted) {
        // Maps a frame edge into the fitted picture. The left and top edges round up; the right
        // and bottom ones round up too, except in a sharp layout, where they round down and leave
        // out a partly covered pixel. Edge 101 scaled from 1000 to 1500 lies at 151.5, so it
        // becomes 152 or 151.
        auto edge = [&](int32_t v, int32_t pic, int32_t src, int32_t off, bool up) {
            const int64_t p = static_cast<int64_t>(v) * pic;
            return off + static_cast<int32_t>(up ? pmap_cdiv(p, src) : pmap_fdiv(p, src));
        };
        o.x0 = edge(w.x0, l.pic_w, l.src_w, l.pic_x, true);
        o.y0 = edge(w.y0, l.pic_h, l.src_h, l.pic_y, true);
        o.x1 = edge(w.x1, l.pic_w, l.src_w, l.pic_x, !l.sharp);
        o.y1 = edge(w.y1, l.pic_h, l.src_h, l.pic_y, !l.sharp);
    } else {
        o.x0 = l.pic_x + w.x0 * l.kx;
        o.x1 = l.pic_x + w.x1 * l.kx;
        o.y0 = l.pic_y + w.y0 * l.ky;
        o.y1 = l.pic_y + w.y1 * l.ky;
    }
    if (o.x1 <= o.x0 || level < kPmapLevelMin || level > kPmapLevelMax || level == 0 ||
        o.y1 <= o.y0)
        return 0;
    g->out = o;
    const int32_t zp = kZp[level + 2], zq = kZq[level + 2];
    // xn / xd is the number of world pixels per output pixel, kept as a fraction so that later
    // steps round just once. At scale 1/2 in a picture twice the source's width it is 2 / 2 = 1.
    g->xn = static_cast<int64_t>(zq) * l.src_w;
    g->xd = static_cast<int64_t>(zp) * l.pic_w;
    g->yn = static_cast<int64_t>(zq) * l.src_h;
    g->yd = static_cast<int64_t>(zp) * l.pic_h;
    // Rounded up, so a world pixel that is partly shown counts as shown.
    g->sw = static_cast<int32_t>(pmap_cdiv((o.x1 - o.x0) * g->xn, g->xd));
    g->sh = static_cast<int32_t>(pmap_cdiv((o.y1 - o.y0) * g->yn, g->yd));
    g->filter = l.fitted == 1 && l.sharp == 1 ? 1 : 0;
    return 1;
}

void pmap_geo_clamp(PmapGeometry *g) {
    const PmapView &v = pmap_g.view;
    if (g->level > 0) {
        // Zoomed in, the picture must stay inside the game's view. If it is larger than the view,
        // max leaves a single allowed position, the view's own corner.
        g->ox = clampv(g->ox, v.x, std::max(v.x, v.x + v.width - g->sw));
        g->oy = clampv(g->oy, v.y, std::max(v.y, v.y + v.height - g->sh));
    } else {
        // Zoomed out, the reverse holds: the picture must contain the game's view, so its origin
        // lies between these lower bounds and the view's corner.
        const int32_t lo_x = std::min(v.x + v.width - g->sw, v.x);
        const int32_t lo_y = std::min(v.y + v.height - g->sh, v.y);
        int32_t x = clampv(g->ox, lo_x, v.x);
        int32_t cand;
        if (g->sh > kPmapWorldH) {
            // A picture taller than the world is centred on it: at a height of 1,800 the origin is
            // -100, with equal strips above and below.
            cand = -static_cast<int32_t>(pmap_cdiv(g->sh - kPmapWorldH, 2));
        } else {
            // Tries to stay within the world's rows and still contain the view. If a > b both
            // cannot hold, and the origin goes to the end of the range nearest the world.
            const int32_t a = std::max(0, lo_y), b = std::min(kPmapWorldH - g->sh, v.y);
            cand = a > b ? (v.y < 0 ? v.y : lo_y) : clampv(g->oy, a, b);
        }
        int32_t y = clampv(cand, lo_y, v.y);
        // Makes the origin even by stepping down, or up when it is at its lower bound: 101 becomes
        // 100, but 102 if 101 is the bound. The row steps up just when there is room below the
        // view's top.
        if (x & 1) x = x <= lo_x ? x + 1 : x - 1;
        if (y & 1) y = y <= lo_y && y < v.y ? y + 1 : y - 1;
        g->ox = x;
        g->oy = y;
    }
    // Records the view's origin that this clamping was based on.
    g->vx = v.x;
    g->vy = v.y;
}

// Puts the middle of the game's view in the middle of the output, as far as the clamp allows.
void pmap_geo_centre(PmapGeometry *g) {
    const PmapView &v = pmap_g.view;
    g->ox = v.x + half(v.width) - half_world(g->out.x1 - g->out.x0, g->xn, g->xd);
    g->oy = v.y + half(v.height) - half_world(g->out.y1 - g->out.y0, g->yn, g->yd);
    pmap_geo_clamp(g);
}

// Chooses the origin after a zoom or layout change. Anchor 2 holds a world point under a given
// output point, anchor 1 centres on the view, and otherwise the middle of the old picture is kept.
// Without a valid old geometry the last case centres as well.
void pmap_geo_origin(PmapGeometry *g, const PmapGeometry *old) {
    if (pmap_g.anchor == 2) {
        // At scale 2 in an unscaled layout, an anchor 300 output pixels from the left edge places
        // the origin 150 world pixels left of the anchored point. The clamp at the end may still
        // shift it.
        g->ox = static_cast<int32_t>(
            pmap_g.anchor_wx -
            pmap_fdiv(static_cast<int64_t>(pmap_g.anchor_vx - g->out.x0) * g->xn, g->xd));
        g->oy = static_cast<int32_t>(
            pmap_g.anchor_wy -
            pmap_fdiv(static_cast<int64_t>(pmap_g.anchor_vy - g->out.y0) * g->yn, g->yd));
    } else if (pmap_g.anchor == 1 || old == nullptr || !old->valid) {
        pmap_geo_centre(g);
        return;
    } else {
        const int32_t cx = old->ox + half_world(old->out.x1 - old->out.x0, old->xn, old->xd);
        const int32_t cy = old->oy + half_world(old->out.y1 - old->out.y0, old->yn, old->yd);
        g->ox = cx - half_world(g->out.x1 - g->out.x0, g->xn, g->xd);
        g->oy = cy - half_world(g->out.y1 - g->out.y0, g->yn, g->yd);
    }
    pmap_geo_clamp(g);
}

// Scrolls a zoomed-in picture by the least amount that shows the square with a margin of one
// square on each side.
void pmap_follow_square(int32_t sx, int32_t sy) {
    PmapGeometry &g = pmap_g.geo;
    if (pmap_g.level <= 0 || !g.valid || !pmap_g.image_valid) return;
    const int32_t ox = g.ox, oy = g.oy;
    const int32_t h = representative(sx * kPmapSquare, pmap_g.view.x);
    if (h - kPmapSquare < g.ox) {
        g.ox = h - kPmapSquare;
    } else if (g.ox + g.sw < h + 2 * kPmapSquare) {
        // With g.sw = 320, an origin of 0 and h = 288, the right margin ends at 352, so the origin
        // moves to 32.
        g.ox = h + 2 * kPmapSquare - g.sw;
    }
    const int32_t top = sy * kPmapSquare;
    if (top - kPmapSquare < g.oy) {
        g.oy = top - kPmapSquare;
    } else if (g.oy + g.sh < top + 2 * kPmapSquare) {
        g.oy = top + 2 * kPmapSquare - g.sh;
    }
    pmap_geo_clamp(&g);
    // Compared after the clamp, which may have undone the move; a picture that stays put is not
    // redrawn.
    if (g.ox != ox || g.oy != oy) {
        ++pmap_g.n.follow;
        pmap_layer_damage_all(0);
    }
}

// Returns 1 if the origin moved. It marks no damage itself, so the caller has to, as
// pmap_centre_unit does.
int32_t pmap_centre_square(int32_t sx, int32_t sy) {
    PmapGeometry &g = pmap_g.geo;
    if (pmap_g.level <= 0 || !g.valid) return 0;
    const int32_t ox = g.ox, oy = g.oy;
    const PmapView &v = pmap_g.view;
    // The world repeats from east to west, so the copy of the square nearest the middle of the
    // view is used. Rows do not repeat and are taken as they are.
    const int32_t c = representative(sx * kPmapSquare + kPmapSquare / 2, v.x + half(v.width));
    g.ox = c - half_world(g.out.x1 - g.out.x0, g.xn, g.xd);
    g.oy = sy * kPmapSquare + kPmapSquare / 2 - half_world(g.out.y1 - g.out.y0, g.yn, g.yd);
    pmap_geo_clamp(&g);
    return g.ox != ox || g.oy != oy ? 1 : 0;
}

int32_t pmap_centre_unit(int32_t sx, int32_t sy) {
    const PmapGeometry &g = pmap_g.geo;
    if (pmap_g.level <= 0 || !g.valid || !pmap_g.image_valid) return 0;
    const int32_t h = representative(sx * kPmapSquare, pmap_g.view.x);
    const int32_t top = sy * kPmapSquare;
    // A unit whose square is already shown with a one-square margin moves nothing, so the picture
    // does not jump with each step.
    if (h - kPmapSquare >= g.ox && h + 2 * kPmapSquare <= g.ox + g.sw &&
        top - kPmapSquare >= g.oy && top + 2 * kPmapSquare <= g.oy + g.sh)
        return 0;
    if (!pmap_centre_square(sx, sy)) return 0;
    ++pmap_g.n.centre_unit;
    pmap_layer_damage_all(0);
    return 1;
}

// ---- Zoom requests ------------------------------------------------------------------------------

int32_t pmap_in_refused() {
    if (pmap_g.level >= kPmapLevelMax) return 1;
    // From a negative level the next step in leads to level 0 at most, which has no size limit.
    if (pmap_g.level < 0) return 0;
    return refused_at(pmap_g.level + 1);
}

// Checks a level and records it; the picture itself is not changed here. Returns -1 with a reason
// on refusal and 0 otherwise, even when the level is already set. The order matters: a level must
// be known to exist before refused_at uses it as a table index.
int32_t pmap_request_zoom(int32_t level, int32_t keep, int32_t x, int32_t y, const char **reason) {
    auto refuse = [&](const char *why) {
        if (reason != nullptr) *reason = why;
        return -1;
    };
    if (level < kPmapLevelMin || level > kPmapLevelMax) return refuse(kNoSuchLevel);
    if (level < 0 && present_one_to_one_active()) return refuse(kNoZoomOut);
    if (level > 0 && refused_at(level)) {
        ++pmap_g.n.too_small;
        return refuse(kTooSmall);
    }
    if (level == pmap_g.level) return 0;
    // Falls back to centring when no point is to be kept or the given point is not on the map.
    int32_t anchor = 1;
    if (level != 0 && keep) {
        const PmapGeometry &g = pmap_g.geo;
        const DirtyRect &o = g.out;
        const PmapCapture &c = pmap_g.cap;
        // The point lies on the live zoomed picture, so the current geometry gives its world
        // position.
        if (pmap_g.image_valid && g.valid && x >= o.x0 && x < o.x1 && y >= o.y0 && y < o.y1) {
            pmap_g.anchor_wx = pmap_geo_x(&g, x);
            pmap_g.anchor_wy = pmap_geo_y(&g, y);
            anchor = 2;
        } else if (const ViewScaler *vs = present_view_layout();
                   vs != nullptr && pmap_g.view.generation != 0 && c.window != 0) {
            int32_t fx = 0, fy = 0;
            const int32_t ok = present_windowless_showing()
                                   ? present_view_point(x, y, &fx, &fy)
                                   : present_map_point(&vs->layout, x, y, &fx, &fy);
            // Without a zoomed picture under the point, as at level 0, it is traced back through
            // the frame into the map window. With fx = 150, c.x = 50 and a view at 640, the world
            // column is 740.
            if (ok && fx >= c.x && fx < c.x + c.width && fy >= c.y && fy < c.y + c.height) {
                pmap_g.anchor_wx = fx - c.x + pmap_g.view.x;
                pmap_g.anchor_wy = fy - c.y + pmap_g.view.y;
                anchor = 2;
            }
        }
        if (anchor == 2) {
            // pmap_geo_origin later needs both halves of the pair: the world point saved above and
            // the output point where it must reappear.
            pmap_g.anchor_vx = x;
            pmap_g.anchor_vy = y;
        }
    }
    pmap_g.anchor = anchor;
    pmap_g.level = level;
    pmap_g.update = 1;
    return 0;
}

// Turns a command into a target level. Returns 1 if there is nothing to do, else the result of
// pmap_request_zoom.
int32_t pmap_zoom_command(int32_t kind, int32_t steps, int32_t keep, int32_t x, int32_t y,
                          const char **reason) {
    int32_t target = 0;
    if (kind == kPmapZoomNormal) {
        if (pmap_g.level == 0) return 1;
    } else if (kind == kPmapZoomIn || kind == kPmapZoomOut) {
        const int32_t n = steps < 2 ? 1 : steps;
        const int32_t raw = kind == kPmapZoomIn ? pmap_g.level + n : pmap_g.level - n;
        target = std::clamp(raw, kPmapLevelMin, kPmapLevelMax);
        // In 1:1 mode zooming out stops at normal instead of being refused: three steps out from
        // level 1 give -2, which becomes 0.
        if (raw < 0 && present_one_to_one_active()) target = 0;
        if (target == pmap_g.level) return 1;
    } else {
        return 1;
    }
    return pmap_request_zoom(target, keep, x, y, reason);
}

// ---- Reset and diagnostics
// ------------------------------------------------------------------------

void pmap_reset() {
    // The parts are released before pmap_g is replaced, and the input and model are set up again
    // afterwards, on the fresh state.
    pmap_smrect_reset();
    pmap_layer_free();
    pmap_world_free();
    pmap_dos_inview_free();
    pmap_snap_reset();
    pmap_g.m_px.reset();
    pmap_g = PmapState{};
    pmap_g.ready = 1;
    // Zero is a real profile, the Windows style, so the cleared state would not do as an idle
    // value here.
    pmap_g.profile_override = -1;
    pmap_g.active_unit = -1;
    pmap_input_reset();
    pmap_model_register(0);
}

const char *pmap_diag() {
    // The returned text stays as it is until the next call writes over it.
    static char buf[kDiagBytes];
    Line l{buf};
    const PmapState &s = pmap_g;
    const PmapCounters &n = s.n;
    l.put("pmap level_plus2 %d active %d", s.level + 2, s.active);
    l.u("rgn_overflow", n.rgn_overflow);
    l.u("size_wait", n.size_wait);
    l.u("no_view", n.no_view);
    l.u("port_size", n.port_size);
    l.u("bad_read", n.bad_read);
    l.u("too_small", n.too_small);
    l.u("renders", n.renders);
    l.u("render_px", n.render_px);
    l.u("follow", n.follow);
    l.u("ring_press", n.ring_press);
    l.u("ring_refused", n.ring_refused);
    l.u("map_no_memory", n.map_no_memory);
    l.u("snaps", n.snaps);
    l.u("snap_us", n.snap_us);
    l.u("turns", n.turns);
    l.u("sight_turn_max", n.sight_turn_max);
    l.u("snap_turn_max", n.snap_turn_max);
    l.u("snap_turn_max_us", n.snap_turn_max_us);
    l.u("world_updates", n.world_updates);
    l.u("world_squares", n.world_squares);
    l.u("world_res", n.world_res);
    l.u("world_us", n.world_us);
    l.u("world_max_us", n.world_max_us);
    l.quad("map", s.cap.x, s.cap.y, s.cap.width, s.cap.height);
    l.quad("view", s.view.x, s.view.y, s.view.width, s.view.height);
    const PmapGeometry &g = s.geo;
    if (g.valid) {
        l.quad("layer", g.out.x0, g.out.y0, g.out.x1, g.out.y1);
        l.put(" origin %d %d", g.ox, g.oy);
    } else {
        // Prints zeros when there is no geometry, so the line keeps the same fields in the same
        // order.
        l.quad("layer", 0, 0, 0, 0);
        l.put(" origin 0 0");
    }
    l.put(" live %d drawn_dos %d", s.image_valid, s.active && s.drawn_profile == 1 ? 1 : 0);
    l.u("dos_frame", n.dos_frame);
    l.u("dos_wait", n.dos_wait);
    l.u("layout_wait", n.layout_wait);
    l.u("dos_port_size", n.dos_port_size);
    l.u("dos_fills", n.dos_fills);
    l.u("dos_reconverts", n.dos_reconverts);
    l.u("world_dos_updates", n.world_dos_updates);
    l.u("world_dos_squares", n.world_dos_squares);
    l.u("world_dos_us", n.world_dos_us);
    const PmapSmrectDiag &d = *pmap_smrect_diag();
    l.quad("smrect", d.rect[0], d.rect[1], d.rect[2], d.rect[3]);
    l.u("smrect_patches", d.patches);
    l.u("smrect_frames", d.frames);
    l.u("smrect_unknown", d.unknown);
    l.u("smrect_no_screen", d.no_screen);
    l.u("smrect_ink", d.ink);
    l.u("smrect_hidden", d.hidden);
    l.quad("smframe", d.frame[0], d.frame[1], d.frame[2], d.frame[3]);
    l.put(" smimage %d %d %d", d.image[0], d.image[1], d.image[2]);
    l.u("centre_view", n.centre_view);
    l.u("centre_unit", n.centre_unit);
    return buf;
}
