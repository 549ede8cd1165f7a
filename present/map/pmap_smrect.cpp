// The small-map view rectangle: the game marks the part of the world its map
// window shows with a one-pixel frame on its small overview map; while the
// zoom level is not 0 the player sees another part. Learned from the game's
// own drawing on the small map (which pixels are its frame and what lies
// under them), the presented copy of the small map is patched to show the
// zoomed picture's rectangle instead. Game memory and windows stay as they are.
#include <algorithm>
#include <cstring>

#include "present/dos/dos_compose.h"
#include "present/dos/dos_standins.h"
#include "present/map/pmap_state.h"
#include "present/present_profile.h"

namespace {

// With both sides held to 4096, a plane has at most 16777216 bytes, so an int32 index y * w + x
// cannot overflow.
constexpr int32_t kSideMax = 4096;
constexpr int32_t kDamageMax = 1048576;
constexpr int32_t kExclusions = 12;
constexpr int32_t kShifts = 3;
// Bits of the flags plane: the first says that under holds the pixel below the frame, the second
// that the game's frame covers the pixel.
constexpr uint8_t kUnderKnown = 1, kGameFrame = 2;

struct SmrectModule {
    int32_t w = 0, h = 0;
    // Four planes of w * h bytes in client pixels, indexed y * w + x. kept is the latest screen
    // content, under the content from draws other than frames, outline the mask of the zoom
    // rectangle.
    HostPtr<uint8_t[]> under, flags, outline, kept;
    int32_t kept_w = 0, kept_h = 0;  // the screen's size at the last copy
    uint8_t ink = 0;
    int32_t ink_known = 0;
    int32_t read_ok = 0;
    SmMapRead read;
    // Set while the presented copy carries the zoom rectangle, so that one more patch runs to take
    // it off once there is none to show.
    int32_t applied = 0;
    int32_t has_rect = 0;
    DirtyRect rect;
    int32_t origin_x = 0, origin_y = 0, level = 0;
    PmapSmrectDiag diag;
    const uint8_t *test_px = nullptr;
    int32_t test_w = 0, test_h = 0;
};
SmrectModule g_sm;

// A new size replaces all four planes, and what was learned goes with them; the same size keeps
// it. Callers must check the result before indexing.
bool fit(int32_t w, int32_t h) {
    if (w < 1 || w > kSideMax || h < 1 || h > kSideMax) return false;
    if (w == g_sm.w && h == g_sm.h && g_sm.under) return true;
    const uint64_t n = static_cast<uint64_t>(w) * h;
    g_sm.under = host_new_array<uint8_t>(n);
    g_sm.flags = host_new_array<uint8_t>(n);
    g_sm.outline = host_new_array<uint8_t>(n);
    g_sm.kept = host_new_array<uint8_t>(n);
    g_sm.w = w;
    g_sm.h = h;
    return true;
}

const uint8_t *screen(int32_t *w, int32_t *h) {
    if (g_sm.test_px != nullptr) {
        *w = g_sm.test_w;
        *h = g_sm.test_h;
        return g_sm.test_px;
    }
    return w16q_screen(w, h);
}

// Reads the small map, noting what the diagnostics show.
bool read() {
    // The reading stays in g_sm, because pmap_smrect_update and the queries work from it without
    // reading again.
    g_sm.read_ok = pmap_smmap_read(&g_sm.read);
    const SmMapRead &r = g_sm.read;
    PmapSmrectDiag &d = g_sm.diag;
    d.frame[0] = r.frame_l;
    d.frame[1] = r.frame_t;
    d.frame[2] = r.frame_r;
    d.frame[3] = r.frame_b;
    const int32_t s = r.scale == 2 ? 1 : 0;
    // Steps back from the frame to the map image's left edge. With frame_l 50, view_left 20 and
    // scale 2, that is 50 - 40 = 10.
    d.image[0] = r.frame_l - (r.view_left << s);
    d.image[1] = r.frame_t - (r.view_top << s);
    d.image[2] = r.scale;
    return g_sm.read_ok != 0;
}

// The zoomed picture's rectangle on the small map, client pixels.
bool zoom_rect(DirtyRect *out) {
    const SmMapRead &r = g_sm.read;
    const PmapGeometry &g = pmap_g.geo;
    if ((r.scale != 1 && r.scale != 2) || !g.valid || !pmap_g.image_valid || pmap_g.level == 0)
        return false;
    const int32_t s = r.scale == 2 ? 1 : 0;
    const int32_t mx = r.frame_l - (r.view_left << s), my = r.frame_t - (r.view_top << s);
    // The shift comes before the division, so at scale 2 the edges can fall on half squares.
    // Widening to 64 bits first leaves room for it.
    const int64_t a = pmap_fdiv(static_cast<int64_t>(g.ox) << s, kPmapSquare);
    const int64_t b = pmap_cdiv(static_cast<int64_t>(g.ox + g.sw) << s, kPmapSquare);
    const int32_t world = kPmapColumns << s;
    int32_t x0, x1;
    // A picture wider than the world marks the full map width. Otherwise x is left unclamped, as
    // the map wraps sideways and evaluate_patch draws the shifted copies.
    if (b - a > world) {
        x0 = mx;
        x1 = mx + world;
    } else {
        x0 = mx + static_cast<int32_t>(a);
        x1 = mx + static_cast<int32_t>(b);
    }
    if (x0 >= x1) return false;
    // Rows do not wrap, so top and bottom are cut to the map, unlike the columns.
    const int32_t y0 = my + static_cast<int32_t>(std::max<int64_t>(
                                0, pmap_fdiv(static_cast<int64_t>(g.oy) << s, kPmapSquare)));
    const int32_t y1 =
        my + static_cast<int32_t>(std::min<int64_t>(
                 pmap_cdiv(static_cast<int64_t>(g.oy + g.sh) << s, kPmapSquare), kPmapRows << s));
    // Emptiness is tested before the far edges grow by 2. Edges 10 and 14 become 10 to 16 with x1
    // exclusive, so the outline's columns are 10 and 15.
    if (y0 >= y1) return false;
    *out = DirtyRect{x0, y0, x1 + 2, y1 + 2};
    return true;
}

bool same(const DirtyRect &a, const DirtyRect &b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// Takes the palette entry with the smallest squared distance to 255, 255, 255; on a tie the lowest
// index wins. It stands in until a game frame has shown its colour.
uint8_t nearest_white() {
    int32_t best = -1;
    uint8_t at = 0;
    for (int32_t i = 0; i < 256; ++i) {
        const int32_t r = 255 - pmap_g.palette[3 * i], g = 255 - pmap_g.palette[3 * i + 1],
                      b = 255 - pmap_g.palette[3 * i + 2];
        const int32_t d = r * r + g * g + b * b;
        if (best < 0 || d < best) {
            best = d;
            at = static_cast<uint8_t>(i);
        }
    }
    return at;
}

// Marks the one-pixel edge of a half-open rectangle, moved sideways by shift. Points outside the
// client area are dropped one by one, so a copy may lie partly or wholly outside.
void outline_at(const DirtyRect &r, int32_t shift) {
    auto set = [&](int32_t x, int32_t y) {
        x += shift;
        if (x >= 0 && x < g_sm.w && y >= 0 && y < g_sm.h) g_sm.outline[y * g_sm.w + x] = 1;
    };
    for (int32_t y = r.y0; y < r.y1; ++y) {
        set(r.x0, y);
        set(r.x1 - 1, y);
    }
    for (int32_t x = r.x0; x < r.x1; ++x) {
        set(x, r.y0);
        set(x, r.y1 - 1);
    }
}

// Redraws the small map in the presented frame from the planes, with the zoom rectangle or, when
// there is none, as the game drew it. forced skips the unchanged test, for when new damage may
// have overwritten the patch.
void evaluate_patch(bool forced) {
    SmrectModule &m = g_sm;
    const SmMapRead &r = m.read;
    DirtyRect R{};
    const bool has_r = m.read_ok && r.usable && zoom_rect(&R);
    // Passed on before the early returns, so the area is current even when no pixel needs
    // redrawing. The 2 added by zoom_rect is taken off again.
    if (has_r) {
        pdos_aplay_set_zoom_area(1, R.x0, R.y0, R.x1 - 2, R.y1 - 2);
    } else {
        pdos_aplay_set_zoom_area(0, 0, 0, 0, 0);
    }
    // At level 0 there is work only if an earlier patch must be undone.
    if (!m.read_ok || (!m.applied && pmap_g.level == 0)) return;
    if (r.width <= 0 || r.height <= 0 || !fit(r.width, r.height)) return;
    if (!has_r && !m.applied) return;
    if (!forced && m.applied && has_r && m.level == pmap_g.level && m.origin_x == r.x &&
        m.origin_y == r.y && m.has_rect && same(R, m.rect))
        return;
    XrgbFrame *f = pwin_frame();
    // kept is only usable with a frame of the size it was copied from; before the first copy
    // kept_w is 0, so no frame matches.
    if (f == nullptr || f->pixels == nullptr || f->width != m.kept_w || f->height != m.kept_h) {
        ++m.diag.no_screen;
    } else {
        DirtyRect ex[kExclusions];
        const int32_t ne = pmap_screen_exclusions(&pmap_g.cap, ex, kExclusions);
        const uint8_t ink = m.ink_known ? m.ink : nearest_white();
        m.diag.ink = 0;
        m.diag.hidden = 0;
        if (has_r) {
            // The mask is rebuilt only when there is a rectangle. After a removal the old one
            // remains, which is why pmap_smrect_owns tests applied first.
            std::memset(m.outline.get(), 0, static_cast<size_t>(m.w) * m.h);
            const int32_t world = kPmapColumns << (r.scale == 2 ? 1 : 0);
            // Draws copies one world to the left, in place and one to the right. With a world 200
            // wide and the map at 0, a rectangle from 190 to 212 also appears from -10 to 12,
            // which shows its wrapped part.
            for (int32_t k = -1; k < kShifts - 1; ++k) outline_at(R, k * world);
        }
        const DirtyRect client{r.x, r.y, r.x + r.width, r.y + r.height};
        // Writing only inside the visible parts keeps whatever covers the small map intact.
        for (int32_t i = 0; i < std::min(r.vis_count, kPmapVisMax); ++i) {
            DirtyRect v = r.vis[i];
            v = DirtyRect{std::max(v.x0, client.x0), std::max(v.y0, client.y0),
                          std::min(v.x1, client.x1), std::min(v.y1, client.y1)};
            present_rect_clip(&v, f->width, f->height);
            for (int32_t y = v.y0; y < v.y1; ++y)
                for (int32_t x = v.x0; x < v.x1; ++x) {
                    // Screen to plane index: with r at 100, 50 and w 200, screen pixel 105, 53
                    // gives 3 * 200 + 5 = 605.
                    const int32_t at = (y - r.y) * m.w + (x - r.x);
                    // The game's own pixel is the default, so excluded pixels and a patch without
                    // a rectangle bring back its picture, frame included.
                    uint8_t c = m.kept[at];
                    bool excluded = false;
                    for (int32_t e = 0; e < ne && !excluded; ++e)
                        excluded = x >= ex[e].x0 && x < ex[e].x1 && y >= ex[e].y0 && y < ex[e].y1;
                    if (has_r && !excluded) {
                        const uint8_t fl = m.flags[at];
                        // The outline goes first, so it stays whole where it crosses the game's
                        // frame. A frame pixel is hidden only if what lies under it is known.
                        if (m.outline[at]) {
                            c = ink;
                            ++m.diag.ink;
                        } else if ((fl & (kUnderKnown | kGameFrame)) ==
                                   (kUnderKnown | kGameFrame)) {
                            c = m.under[at];
                            ++m.diag.hidden;
                        } else if (fl & kGameFrame) {
                            // Nothing is known to put in its place, so the game's frame pixel
                            // stays and is only counted.
                            ++m.diag.unknown;
                        }
                    }
                    f->pixels[static_cast<int64_t>(y) * f->width + x] = pmap_g.colours[c];
                }
        }
        DirtyRect d = client;
        present_rect_clip(&d, f->width, f->height);
        if (!present_rect_empty(d)) {
            present_frame_damage(f, d);
            pdos_compose_core_present(d);
            // A pending restore area is widened instead of replaced, so the earlier part is not
            // lost.
            if (pmap_g.restore_on) {
                present_rect_union(&pmap_g.restore, d);
            } else {
                pmap_g.restore = d;
                pmap_g.restore_on = 1;
            }
        }
        m.applied = has_r ? 1 : 0;
        ++m.diag.patches;
    }
    m.has_rect = has_r ? 1 : 0;
    if (has_r) m.rect = R;
    m.origin_x = r.x;
    m.origin_y = r.y;
    m.level = pmap_g.level;
    if (has_r) {
        m.diag.rect[0] = R.x0;
        m.diag.rect[1] = R.y0;
        m.diag.rect[2] = R.x1;
        m.diag.rect[3] = R.y1;
    }
}

}  // namespace

// Learns from each screen draw into the small map: a frame draw marks frame pixels and their
// colour, any other draw refreshes what lies under them.
void pmap_smrect_event(const ObsEvent *e) {
    if (e->kind != OBS_DRAW || e->p.draw == nullptr) return;
    const DrawOp &op = *e->p.draw;
    if (!op.screen) return;
    // The zero test keeps an event without a window from matching a small map handle that is also
    // 0.
    if (e->window == 0 || e->window != pmap_smmap_hwnd()) return;
    if (!read()) return;
    SmrectModule &m = g_sm;
    const SmMapRead &r = m.read;
    if (!fit(r.width, r.height)) return;
    int32_t sw = 0, sh = 0;
    const uint8_t *px = screen(&sw, &sh);
    if (px == nullptr) return;
    DirtyRect b{op.bounds.left - r.x, op.bounds.top - r.y, op.bounds.right - r.x,
                op.bounds.bottom - r.y};
    present_rect_clip(&b, r.width, r.height);
    // Cuts to the screen as well, since the window may hang over its edge. With r.x at -5, client
    // column 5 is screen column 0, so b.x0 must be at least 5.
    b = DirtyRect{b.x0, b.y0, std::min(b.x1, sw - r.x), std::min(b.y1, sh - r.y)};
    b.x0 = std::max(b.x0, -r.x);
    b.y0 = std::max(b.y0, -r.y);
    if (present_rect_empty(b)) return;
    for (int32_t y = b.y0; y < b.y1; ++y)
        std::memcpy(m.kept.get() + y * m.w + b.x0,
                    px + static_cast<int64_t>(r.y + y) * sw + r.x + b.x0,
                    static_cast<size_t>(b.x1 - b.x0));
    m.kept_w = sw;
    m.kept_h = sh;
    // Such a draw has painted over any frame there, so the memset also clears kGameFrame. Were
    // frame draws let in here, under would hold the frame itself.
    if (op.op != kDrawOpFrameRect) {
        for (int32_t y = b.y0; y < b.y1; ++y) {
            std::memcpy(m.under.get() + y * m.w + b.x0, m.kept.get() + y * m.w + b.x0,
                        static_cast<size_t>(b.x1 - b.x0));
            std::memset(m.flags.get() + y * m.w + b.x0, kUnderKnown,
                        static_cast<size_t>(b.x1 - b.x0));
        }
        return;
    }
    // Taken as client coordinates, unlike op.bounds, which had the window origin subtracted above.
    const DirtyRect fr{op.rect.left, op.rect.top, op.rect.right, op.rect.bottom};
    uint32_t count[256] = {};
    // Visits the frame's edge pixels that lie inside b, which keeps the plane indices valid and
    // leaves out parts this draw did not reach.
    auto perimeter = [&](auto visit) {
        for (int32_t y = fr.y0; y < fr.y1; ++y)
            for (int32_t x = fr.x0; x < fr.x1; ++x) {
                if (y != fr.y0 && y != fr.y1 - 1 && x != fr.x0 && x != fr.x1 - 1) continue;
                if (x < b.x0 || x >= b.x1 || y < b.y0 || y >= b.y1) continue;
                visit(x, y);
            }
    };
    bool any = false;
    perimeter([&](int32_t x, int32_t y) {
        ++count[m.kept[y * m.w + x]];
        any = true;
    });
    if (!any) return;
    // The commonest colour on the edge counts as the frame's. With 90 pixels of colour 15 and 6 of
    // colour 0, best is 15 and those 6 stay unmarked. A tie goes to the lower index.
    int32_t best = 0;
    for (int32_t i = 1; i < 256; ++i)
        if (count[i] > count[best]) best = i;
    // The bit is added with an or, because kUnderKnown from an earlier draw must survive for the
    // frame to be hidden.
    perimeter([&](int32_t x, int32_t y) {
        if (m.kept[y * m.w + x] == best) m.flags[y * m.w + x] |= kGameFrame;
    });
    m.ink = static_cast<uint8_t>(best);
    m.ink_known = 1;
    ++m.diag.frames;
}

// Refreshes kept from the whole visible client area, then patches. under and flags are left alone,
// as a finished screen does not tell frame from map.
void pmap_smrect_present(DirtyRect damage) {
    if (!read()) return;
    SmrectModule &m = g_sm;
    const SmMapRead &r = m.read;
    int32_t sw = 0, sh = 0;
    const uint8_t *px = screen(&sw, &sh);
    // Copies only into planes that already have this size; they are allocated in evaluate_patch or
    // by a draw event.
    if (px != nullptr && r.width == m.w && r.height == m.h && m.kept) {
        DirtyRect c{0, 0, r.width, r.height};
        c = DirtyRect{std::max(c.x0, -r.x), std::max(c.y0, -r.y), std::min(c.x1, sw - r.x),
                      std::min(c.y1, sh - r.y)};
        for (int32_t y = c.y0; y < c.y1; ++y)
            if (c.x0 < c.x1)
                std::memcpy(m.kept.get() + y * m.w + c.x0,
                            px + static_cast<int64_t>(r.y + y) * sw + r.x + c.x0,
                            static_cast<size_t>(c.x1 - c.x0));
        m.kept_w = sw;
        m.kept_h = sh;
    }
    DirtyRect d = damage;
    present_rect_clip(&d, kDamageMax, kDamageMax);
    // Damage touching the small map forces the patch, even if rectangle, level and origin are
    // unchanged.
    const bool overlaps = !present_rect_empty(d) && d.x0 < r.x + r.width && d.x1 > r.x &&
                          d.y0 < r.y + r.height && d.y1 > r.y;
    evaluate_patch(overlaps);
}

// With the reading of the last core frame or drawing event.
void pmap_smrect_update() {
    evaluate_patch(false);
}

void pmap_smrect_reset() {
    const uint8_t *tp = g_sm.test_px;
    const int32_t tw = g_sm.test_w, th = g_sm.test_h;
    // Drops the planes, the learned colour and the counters; only the test screen is carried over.
    g_sm = SmrectModule{};
    g_sm.test_px = tp;
    g_sm.test_w = tw;
    g_sm.test_h = th;
}

const PmapSmrectDiag *pmap_smrect_diag() {
    return &g_sm.diag;
}

int32_t pmap_smrect_rect(DirtyRect *out) {
    *out = DirtyRect{};
    if (!g_sm.read_ok) return 0;
    return zoom_rect(out) ? 1 : 0;
}

// Takes screen coordinates and answers 1 where the patch differs by rule from the game's picture:
// on the outline or on a hidden frame pixel.
int32_t pmap_smrect_owns(int32_t x, int32_t y) {
    const SmrectModule &m = g_sm;
    const int32_t cx = x - m.read.x, cy = y - m.read.y;
    if (!m.applied || cx < 0 || cy < 0 || cx >= m.w || cy >= m.h) return 0;
    const int32_t at = cy * m.w + cx;
    return m.outline[at] || (m.flags[at] & (kUnderKnown | kGameFrame)) == (kUnderKnown | kGameFrame)
               ? 1
               : 0;
}

// The pixels are not copied, so they must outlive their use here. A null pointer switches back to
// the real screen.
void pmap_smrect_test_screen(const uint8_t *pixels, int32_t width, int32_t height) {
    g_sm.test_px = pixels;
    g_sm.test_w = width;
    g_sm.test_h = height;
}
