// Map presentation hooks and in-view capture: on every core frame the map
// window is found and the pixels of its client area copied into the capture
// buffer (the game's off-screen map picture, overwritten by the screen where
// the window is visible); probes of the game's routines take snapshots,
// capture the game's view of the world and keep the zoomed picture on the
// active unit; bitmap events note drawing into the off-screen map picture.
// Also the screen exclusions: the rectangles over the map window that are
// not the map's (open menus, a move or size outline, DOS popups).
#include <algorithm>
#include <cstring>

#include "present/dos/dos_standins.h"
#include "present/map/pmap.h"
#include "present/map/pmap_check.h"
#include "present/map/pmap_game.h"
#include "present/map/pmap_snap.h"
#include "present/map/pmap_standins.h"
#include "present/map/pmap_state.h"
#include "present/map/pmap_world.h"

namespace {

// Stored in lower case because class_is_map lowers only the letters of the name it is given.
constexpr char kMapClass[] = "zan";
constexpr int32_t kClassLen = 3;
constexpr int32_t kMenuRectsMax = 7;
constexpr int32_t kOutlineStrips = 4;

Rgn g_rgn;  // scratch region of the visible-region queries

// Compares without regard to ASCII case and requires the name to end after three characters: "ZAN"
// matches, "zanx" does not. A shorter name fails at its own terminator, so nothing beyond it is
// read.
bool class_is_map(const char *name) {
    for (int32_t i = 0; i < kClassLen; ++i) {
        const char c = name[i];
        const char l = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (l != kMapClass[i]) return false;
    }
    return name[kClassLen] == 0;
}

DirtyRect of(const W16Rect &r) {
    return DirtyRect{r.left, r.top, r.right, r.bottom};
}

// Stores up to 64 rectangles of the region; -1 for more.
int32_t keep_rgn(const Rgn &r, DirtyRect *out) {
    // The minimum is taken on unsigned values before the cast, so a huge count cannot turn
    // negative and skip the copy. With -1 returned, the first kPmapVisMax entries of out are still
    // filled, and fill_m and the point queries rely on that.
    const int32_t n = static_cast<int32_t>(std::min<uint32_t>(r.count, kPmapVisMax));
    for (int32_t i = 0; i < n; ++i) out[i] = of(r.rects[i]);
    return r.count > static_cast<uint32_t>(kPmapVisMax) ? -1 : static_cast<int32_t>(r.count);
}

void capture_window() {
    PmapCapture &c = pmap_g.cap;
    // Starts from a default capture so that an early return leaves nothing of the previous frame's
    // window behind.
    c = PmapCapture{};
    int ok = 0;
    const uint16_t h = w16q_rd16(kPgMapWindowPort, &ok);
    if (!pmap_read_ok(ok) || h == 0) return;
    WndInfo wi;
    // The handle comes from the game's memory, so it counts as the map window only if the window
    // query knows it and its class matches.
    if (!w16q_wnd(h, &wi) || !class_is_map(wi.class_name)) return;
    c.window = h;
    c.shown = wi.shown;
    c.minimised = (wi.style & kPmapMinimised) ? 1 : 0;
    c.x = wi.client.left;
    c.y = wi.client.top;
    c.width = wi.client.right - wi.client.left;
    c.height = wi.client.bottom - wi.client.top;
    int32_t ox = 0, oy = 0;
    // Both visibility queries write to the shared g_rgn, so keep_rgn has to copy the rectangles
    // out before the next query replaces them.
    if (w16q_wnd_client_vis(h, &ox, &oy, &g_rgn) == 0) c.vis_count = keep_rgn(g_rgn, c.vis);
    uint16_t hidden[kPmapHiddenMax];
    // A second visible list, computed with the windows reported here passed as ones to skip.
    // a_valid is set only if that query succeeds; otherwise pmap_a_vis falls back to the ordinary
    // list.
    const int32_t nh = pdos_reskin_hidden_wnds(hidden, kPmapHiddenMax);
    if (w16q_wnd_client_vis_skip(h, hidden, nh, &ox, &oy, &g_rgn) == 0) {
        c.a_count = keep_rgn(g_rgn, c.a_vis);
        c.a_valid = 1;
    }
    W16Rect t;
    int32_t tw = 0;
    if (w16q_sys_track(&t, &tw)) {
        c.track_shown = 1;
        c.track = of(t);
        c.track_width = tw;
    }
    pmap_g.map_bitmap = w16q_rd16(kPgMapOffscreenBitmap, &ok);
    pmap_read_ok(ok);
}

// Rectangles that do not meet give an inverted result (x0 >= x1 or y0 >= y1), which the caller has
// to test for before using it.
DirtyRect intersect(DirtyRect a, DirtyRect b) {
    return DirtyRect{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
                     std::min(a.y1, b.y1)};
}

// The capture buffer's fill over an area (client coordinates).
void fill_m(DirtyRect area, const uint8_t *screen, int32_t sw, int32_t sh, const uint8_t *bm,
            int32_t bw, int32_t bh) {
    // Two passes whose order matters: the off-screen bitmap goes in first, then the screen
    // overwrites it where the window is visible. The area must already lie inside the buffer,
    // because it is not checked here: capture clips it and pmap_test_fill rejects anything
    // outside.
    PmapState &g = pmap_g;
    const PmapCapture &c = g.cap;
    uint8_t *m = g.m_px.get();
    if (bm != nullptr && bw > 0 && bh > 0) {
        if (bw != c.width || bh != c.height) ++g.n.port_size;
        // Limits the copy to what the bitmap holds. With an area of columns 0 to 500 and a bitmap
        // 480 wide, 480 bytes a row are copied and the remaining columns keep their earlier
        // pixels.
        const int32_t x1 = std::min(area.x1, bw);
        for (int32_t y = area.y0; y < std::min(area.y1, bh); ++y)
            if (x1 > area.x0)
                std::memcpy(m + static_cast<int64_t>(y) * g.m_w + area.x0,
                            bm + static_cast<int64_t>(y) * bw + area.x0,
                            static_cast<size_t>(x1 - area.x0));
    } else {
        ++g.n.port_size;
    }
    if (screen == nullptr) return;
    // A count of -1 means the region had more rectangles than fit; the stored kPmapVisMax are
    // used, and the parts they miss keep the bitmap's pixels.
    const int32_t n = std::max(0, c.vis_count < 0 ? kPmapVisMax : c.vis_count);
    // The screen's bounds in client coordinates. A window at c.x = -10 on a screen 640 wide gives
    // 10 to 650, so client columns 0 to 9, which hang off the left edge, are not read from the
    // screen.
    const DirtyRect on_screen{-c.x, -c.y, sw - c.x, sh - c.y};
    for (int32_t i = 0; i < n; ++i) {
        DirtyRect v{c.vis[i].x0 - c.x, c.vis[i].y0 - c.y, c.vis[i].x1 - c.x, c.vis[i].y1 - c.y};
        v = intersect(intersect(v, area), on_screen);
        if (v.x0 >= v.x1 || v.y0 >= v.y1) continue;
        for (int32_t y = v.y0; y < v.y1; ++y) {
            const int32_t sy = c.y + y;
            // Offset by c.x so that source and target share the client column as index. For a
            // window partly off the left edge this points before the row's start, and only the
            // clip to on_screen makes from + v.x0 a valid address.
            const uint8_t *from = screen + static_cast<int64_t>(sy) * sw + c.x;
            uint8_t *to = m + static_cast<int64_t>(y) * g.m_w;
            if (!c.track_shown) {
                std::memcpy(to + v.x0, from + v.x0, static_cast<size_t>(v.x1 - v.x0));
                continue;
            }
            // Pixels on the outline's border are left as the bitmap's, since on the screen they
            // show the outline and not the map. In a middle row with x from 100 to 200 and a width
            // of 4, columns 100 to 103 and 196 to 199 are skipped and the interior is copied.
            const DirtyRect &t = c.track;
            const int32_t tw = c.track_width;
            for (int32_t x = v.x0; x < v.x1; ++x) {
                const int32_t sx = c.x + x;
                bool skip = false;
                if (sy >= t.y0 && sy < t.y1 && sx >= t.x0 && sx < t.x1) {
                    if (sy < t.y0 + tw || sy >= t.y1 - tw) {
                        skip = true;
                    } else {
                        skip = sx < t.x0 + tw || sx >= t.x1 - tw;
                    }
                }
                if (!skip) to[x] = from[x];
            }
        }
    }
}

// The capture of one core frame.
void capture(const uint8_t *pixels, int32_t width, int32_t height, DirtyRect damage) {
    PmapState &g = pmap_g;
    const PmapCapture &c = g.cap;
    // A new buffer has no picture yet, so the whole of it is marked damaged and filled below,
    // whatever the screen damage was.
    if (g.m_w != c.width || g.m_h != c.height || !g.m_px) {
        g.m_px = host_new_array<uint8_t>(static_cast<uint64_t>(c.width) * c.height);
        g.m_w = c.width;
        g.m_h = c.height;
        g.m_damage = DirtyRect{0, 0, c.width, c.height};
    }
    DirtyRect area{damage.x0 - c.x, damage.y0 - c.y, damage.x1 - c.x, damage.y1 - c.y};
    present_rect_clip(&area, c.width, c.height);
    present_rect_union(&area, g.m_damage);
    // Clipped again because m_damage may reach past the buffer: pmap_on_event can set it to the
    // kPmapAll rectangle.
    present_rect_clip(&area, c.width, c.height);
    g.m_damage = DirtyRect{};
    if (present_rect_empty(area)) return;
    BitmapInfo bi;
    const uint8_t *bm = nullptr;
    int32_t bw = 0, bh = 0;
    // Only bitmaps of 8 bits a pixel are taken, as fill_m copies one byte for each pixel.
    if (g.map_bitmap != 0 && w16q_bitmap(g.map_bitmap, &bi) && bi.pixels != nullptr &&
        bi.bits_per_pixel == 8) {
        bm = bi.pixels;
        bw = bi.width;
        bh = bi.height;
    }
    fill_m(area, pixels, width, height, bm, bw, bh);
    // Passes the refreshed area to the layer in world coordinates: a view origin of 320 and a
    // client column of 16 give world column 336. Generation 0 means no view has been taken yet,
    // and profile 1 does not sample this buffer.
    if (g.view.generation != 0 && g.drawn_profile == 0)
        pmap_layer_damage_world(g.view.x + area.x0, g.view.y + area.y0, g.view.x + area.x1,
                                g.view.y + area.y1);
}

// The game redrew its map window: its view of the world.
void take_view() {
    PmapState &g = pmap_g;
    PmapWords rd;
    const int16_t locked = rd(kPgMapWindowLocked), city = rd(kPgCityScreenMapMode);
    // With the map locked or in the city screen's mode the last view stays as it is, and a waiting
    // centre request is dropped so that a later redraw does not act on it.
    if (rd.all && (locked != 0 || city != 0)) {
        if (g.centre_request == 1) g.centre_request = 0;
        return;
    }
    const int16_t left = rd(kPgMapViewLeft), sx = rd(kPgMapScrollX), top = rd(kPgMapViewTop);
    const int16_t sy = rd(kPgMapScrollY), cols = rd(kPgMapViewCols), rows = rd(kPgMapViewRows);
    const uint16_t window = static_cast<uint16_t>(rd(kPgMapWindowPort));
    const int16_t pl = rd(kPgMapPortLeft), pt = rd(kPgMapPortTop);
    const int16_t pr = rd(kPgMapPortRight), pb = rd(kPgMapPortBottom);
    // rd.all covers all the reads above, so the view is replaced as a whole or not at all.
    if (!rd.all) {
        ++g.n.bad_read;
        return;
    }
    PmapView &v = g.view;
    v.x = left * kPmapSquare + sx;
    v.y = top * kPmapSquare + sy;
    v.width = pr - pl;
    v.height = pb - pt;
    v.columns = cols;
    v.rows = rows;
    v.window = window;
    v.zero = 0;
    // Also marks the view as usable: capture and pmap_layer_update treat generation 0 as no view.
    ++v.generation;
    // The request moves from 0 (none) to 1 (asked for in centre_request) to 2 (the view has been
    // redrawn since). pmap_layer_update acts on 2 and sets it back to 0.
    if (g.centre_request == 1) g.centre_request = 2;
    if (g.level != 0) g.update = 1;
}

// pmap_layer_update returns early from its main work unless update is set, and clears the flag
// when it runs. This forces one pass and then puts the caller's flag back, so an update that was
// already pending stays pending.
void run_update() {
    const int32_t before = pmap_g.update;
    pmap_g.update = 1;
    pmap_layer_update();
    pmap_g.update = before;
}

void centre_request(const ObsProbe *p) {
    PmapState &g = pmap_g;
    g.centre_request = 0;
    if (g.level <= 0) return;
    PmapWords rd;
    const int16_t cols = rd(kPgMapViewCols), rows = rd(kPgMapViewRows);
    const int16_t locked = rd(kPgMapWindowLocked), city = rd(kPgCityScreenMapMode);
    if (!rd.all) {
        ++g.n.bad_read;
        return;
    }
    if (locked != 0 || city != 0) return;
    // Turns the requested top left square into the middle one by adding half the view: column 10
    // with 15 columns shown gives 10 + 7 = 17. The 16-bit casts keep negative arguments negative.
    g.centre_sx = static_cast<int16_t>(w16q_arg16(p, 1)) + static_cast<int32_t>(pmap_fdiv(cols, 2));
    g.centre_sy = static_cast<int16_t>(w16q_arg16(p, 2)) + static_cast<int32_t>(pmap_fdiv(rows, 2));
    g.centre_request = 1;
}

void unit_probe(const ObsProbe *p) {
    PmapState &g = pmap_g;
    // Reading the arguments as unsigned turns negative numbers into large ones, so one upper bound
    // each is enough to check them.
    const uint32_t nation = static_cast<uint16_t>(w16q_arg16(p, 0));
    const uint32_t unit = static_cast<uint16_t>(w16q_arg16(p, 1));
    const bool valid = unit < kPgUnitsPerNation && nation < kPgNations;
    const bool blink = p->channel == kPchBlinkActiveUnit;
    // Kept because a blink overwrites active_unit below; the comparison further down then centres
    // only when the active unit changes, not on each blink of the same one.
    int32_t old_key = g.active_unit;
    if (blink) {
        pmap_dos_blink_begin(static_cast<int32_t>(nation), static_cast<int32_t>(unit));
        pmap_snap_take(kSnapBlink);
        g.active_unit = valid ? static_cast<int32_t>(nation * kPgUnitsPerNation + unit) : -1;
        if (g.centre_request == 1) g.centre_request = 0;
    }
    if (g.level <= 0 || !valid) return;
    int ok = 0;
    // The picture follows only units of the human player's nation; other units' moves and blinks
    // leave it where it is.
    const int16_t human = static_cast<int16_t>(w16q_rd16(kPgHumanPlayer, &ok));
    if (!ok || static_cast<uint32_t>(human) != nation) return;
    const uint32_t rec = kPgUnits + (nation * kPgUnitsPerNation + unit) * kPgUnitSize;
    int okx = 0, oky = 0;
    const int32_t x = w16q_rd8(rec + kPgUnitX, &okx), y = w16q_rd8(rec + kPgUnitY, &oky);
    if (!okx || !oky) {
        ++g.n.bad_read;
        return;
    }
    // Brings the layer's geometry up to date with the current view before it is moved to follow
    // the unit.
    run_update();
    if (!blink) {
        const uint32_t d = static_cast<uint16_t>(w16q_arg16(p, 2));
        // Directions 0 to 8 index the two offset tables; a negative one reads as a large unsigned
        // number and is skipped. The destination square is followed first and the unit's present
        // square last.
        if (d <= 8) {
            int a = 0, b = 0;
            const int16_t dx = static_cast<int16_t>(w16q_rd16(kPgDirDx + 2 * d, &a));
            const int16_t dy = static_cast<int16_t>(w16q_rd16(kPgDirDy + 2 * d, &b));
            if (a && b) pmap_follow_square(x + dx, y + dy);
        }
    } else if (g.active_unit != old_key) {
        pmap_centre_unit(x, y);
    }
    pmap_follow_square(x, y);
}

}  // namespace

// ---- The presentation core's calls -------------------------------------------------------------

void pmap_on_core_present(const uint8_t *pixels, int32_t width, int32_t height,
                          const uint8_t *palette, DirtyRect damage) {
    PmapState &g = pmap_g;
    if (!g.ready) return;
    if (!g.test_mode) {
        pmap_world_update();
        // Has to run before capture below, which takes the window's place, size and visible
        // rectangles from g.cap.
        capture_window();
        pmap_check_present(pixels, width, height, damage);
        pmap_dos_blink_apply();
        pmap_dos_present();
        pmap_dos_inview_present();
    }
    // Colours are packed as 0xRRGGBB, so the bytes 255, 128, 0 become 0xFF8000. An unfiltered
    // image stores colour indexes, so a new palette needs only a fresh conversion into the view,
    // not a new rendering.
    if (palette != nullptr && std::memcmp(palette, g.palette, sizeof g.palette) != 0) {
        std::memcpy(g.palette, palette, sizeof g.palette);
        for (int32_t i = 0; i < 256; ++i)
            g.colours[i] = static_cast<uint32_t>(palette[3 * i]) << 16 |
                           static_cast<uint32_t>(palette[3 * i + 1]) << 8 | palette[3 * i + 2];
        if (g.drawn_profile == 0) pmap_layer_damage_all(1);
    }
    if (g.level != 0) g.update = 1;
    pmap_smrect_present(damage);
    if (g.cap.window != 0 && g.cap.width > 0 && g.cap.height > 0 && !g.test_mode)
        capture(pixels, width, height, damage);
    // Comes after capture because pmap_layer_update gives up the layer while the buffer's size
    // differs from the window's.
    if (!g.test_mode && (g.active || g.level != 0)) run_update();
}

void pmap_tick() {
    if (!pmap_g.ready || pmap_g.test_mode) return;
    if (pmap_dos_blink_apply()) pmap_dos_inview_present();
    pmap_world_update();
    if (pmap_g.active || pmap_g.level != 0) run_update();
}

void pmap_on_probe(const ObsProbe *p) {
    if (!pmap_g.ready) return;
    pmap_check_probe(p);
    pmap_model_probe(p);
    // Probes fire on entry and again afterwards. Cases that need the routine's result, such as a
    // redrawn map, wait for the later phase; those that need the state before it use the entry.
    const bool entry = p->phase == kProbeEntry;
    switch (p->channel) {
        case kPchProcessGameTurn:
            if (entry) pmap_snap_take(kSnapTurn);
            break;
        case kPchSetMapViewAndRedraw:
            if (entry) centre_request(p);
            break;
        case kPchUpdateUnitSight:
            if (!entry) pmap_snap_take(kSnapSight);
            break;
        case kPchBlinkActiveUnit:
        case kPchAnimateUnitMove:
            if (entry) unit_probe(p);
            break;
        case kPchDeleteUnit:
            if (!entry) pmap_snap_take(kSnapDelete);
            break;
        case kPchRedrawMapRect:
            if (entry) break;
            pmap_dos_blink_stale();
            if (w16q_argptr(p, 0) == kPgMapWindowPort) {
                pmap_snap_take(kSnapRedraw);
                take_view();
            }
            break;
        case kPchDrawTilesToPort: {
            if (entry) break;
            pmap_dos_blink_stale();
            // Only drawing into the map's off-screen port changes the view. The city mode is
            // tested here as well as in take_view, so that no redraw snapshot is taken in that
            // mode.
            if (w16q_argptr(p, 3) != kPgMapOffscreenPort) break;
            int ok = 0;
            const uint16_t city = w16q_rd16(kPgCityScreenMapMode, &ok);
            if (pmap_read_ok(ok) && city == 0) {
                pmap_snap_take(kSnapRedraw);
                take_view();
            }
            break;
        }
        default:
            break;
    }
}

void pmap_on_event(const ObsEvent *e) {
    PmapState &g = pmap_g;
    if (!g.ready) return;
    pmap_model_event(e);
    pmap_smrect_event(e);
    if (g.test_mode || e->kind != OBS_BITMAP) return;
    int ok = 0;
    const uint16_t bm = w16q_rd16(kPgMapOffscreenBitmap, &ok);
    if (!pmap_read_ok(ok) || bm == 0 || e->p.bitmap.bitmap != bm) return;
    const DirtyRect all{0, 0, kPmapAll, kPmapAll};
    // Damage gathers here until the next capture uses and clears it. Change 4 adds its own
    // rectangle, or the whole picture if that rectangle is empty; the other changes damage the
    // whole picture.
    if (e->p.bitmap.change == 4) {
        const DirtyRect r = of(e->p.bitmap.rect);
        present_rect_union(&g.m_damage, present_rect_empty(r) ? all : r);
    } else if (e->p.bitmap.change == 2) {
        present_rect_union(&g.m_damage, all);
    } else {
        g.m_damage = all;
    }
}

// ---- In-view queries ------------------------------------------------------------------------

const PmapView *pmap_view_current() {
    return &pmap_g.view;
}

// Also requires the buffer to have the view's size. After a resize the two can differ until the
// game redraws, and pmap_m_px would then index with the wrong row length.
int32_t pmap_in_view(int32_t wx, int32_t wy) {
    const PmapView &v = pmap_g.view;
    return wx >= v.x && wx < v.x + v.width && wy >= v.y && wy < v.y + v.height && pmap_g.m_px &&
                   pmap_g.m_w == v.width && pmap_g.m_h == v.height
               ? 1
               : 0;
}

// Does no checks of its own: call it only for a point for which pmap_in_view has returned 1.
uint8_t pmap_m_px(int32_t wx, int32_t wy) {
    const PmapView &v = pmap_g.view;
    return pmap_g.m_px[static_cast<int64_t>(wy - v.y) * pmap_g.m_w + (wx - v.x)];
}

// Takes screen coordinates, like the stored rectangles; right and bottom edges are outside.
int32_t pmap_point_visible(int32_t fx, int32_t fy) {
    const PmapCapture &c = pmap_g.cap;
    const int32_t n = c.vis_count < 0 ? kPmapVisMax : c.vis_count;
    for (int32_t i = 0; i < n; ++i) {
        const DirtyRect &r = c.vis[i];
        if (fx >= r.x0 && fx < r.x1 && fy >= r.y0 && fy < r.y1) return 1;
    }
    return 0;
}

// Clamps the point into each non-empty rectangle and keeps the closest result, the earlier one on
// a tie. For x from 100 to 200, a point at 250 in a visible row moves to 199, at a squared
// distance of 51 * 51 = 2601. With no usable rectangle it returns 0 and leaves the point
// unchanged.
int32_t pmap_nearest_visible(int32_t *fx, int32_t *fy) {
    const PmapCapture &c = pmap_g.cap;
    const int32_t n = c.vis_count < 0 ? kPmapVisMax : c.vis_count;
    int64_t best = -1;
    int32_t bx = *fx, by = *fy;
    for (int32_t i = 0; i < n; ++i) {
        const DirtyRect &r = c.vis[i];
        if (r.x0 >= r.x1 || r.y0 >= r.y1) continue;
        const int32_t x = std::clamp(*fx, r.x0, r.x1 - 1), y = std::clamp(*fy, r.y0, r.y1 - 1);
        const int64_t d =
            static_cast<int64_t>(x - *fx) * (x - *fx) + static_cast<int64_t>(y - *fy) * (y - *fy);
        if (best < 0 || d < best) {
            best = d;
            bx = x;
            by = y;
        }
    }
    if (best < 0) return 0;
    *fx = bx;
    *fy = by;
    return 1;
}

// ---- Test hooks ---------------------------------------------------------------------------------

void pmap_test_inview(const PmapCapture *cap, const PmapView *view, int32_t value) {
    PmapState &g = pmap_g;
    g.cap = *cap;
    if (view != nullptr) {
        g.view = *view;
        if (g.view.generation < 1) g.view.generation = 1;
    }
    g.m_px = host_new_array<uint8_t>(static_cast<uint64_t>(std::max(1, cap->width)) *
                                     std::max(1, cap->height));
    g.m_w = cap->width;
    g.m_h = cap->height;
    // A negative value fills each row with the low byte of its column number, so column 300 holds
    // 44; otherwise all pixels get the value.
    for (int32_t y = 0; y < g.m_h; ++y)
        for (int32_t x = 0; x < g.m_w; ++x)
            g.m_px[static_cast<int64_t>(y) * g.m_w + x] =
                static_cast<uint8_t>(value < 0 ? x : value);
    // Stops pmap_on_core_present, pmap_tick and pmap_on_event from replacing the state set here
    // with the game's.
    g.test_mode = 1;
    g.update = 1;
}

int32_t pmap_test_fill(DirtyRect area, const uint8_t *screen, int32_t sw, int32_t sh,
                       const uint8_t *bitmap, int32_t bw, int32_t bh) {
    PmapState &g = pmap_g;
    if (!g.m_px || area.x0 < 0 || area.y0 < 0 || area.x1 > g.m_w || area.y1 > g.m_h ||
        present_rect_empty(area))
        return 0;
    fill_m(area, screen, sw, sh, bitmap, bw, bh);
    return 1;
}

// ---- Screen exclusions
// ---------------------------------------------------------------------------

namespace {
int32_t add_outline(const PmapCapture *c, DirtyRect *out, int32_t n, int32_t capacity) {
    // Adds all four strips or none, so a list that is nearly full does not end with part of an
    // outline. The strips overlap at the corners.
    if (!c->track_shown || n + kOutlineStrips > capacity) return n;
    const DirtyRect &t = c->track;
    const int32_t w = c->track_width;
    out[n++] = DirtyRect{t.x0, t.y0, t.x1, t.y0 + w};
    out[n++] = DirtyRect{t.x0, t.y1 - w, t.x1, t.y1};
    out[n++] = DirtyRect{t.x0, t.y0, t.x0 + w, t.y1};
    out[n++] = DirtyRect{t.x1 - w, t.y0, t.x1, t.y1};
    return n;
}
}  // namespace

int32_t pmap_screen_exclusions(const PmapCapture *c, DirtyRect *out, int32_t capacity) {
    int32_t n = 0;
    MenuTrackInfo mt;
    if (w16q_menu_state(&mt) == 1) {
        const int32_t rects = std::min<int32_t>(mt.popups + 1, 4);
        for (int32_t i = 0; i < rects && n < std::min(capacity, kMenuRectsMax); ++i) {
            const W16Rect &r = mt.level[i].rect;
            if (r.left < r.right && r.top < r.bottom) out[n++] = of(r);
        }
    }
    return add_outline(c, out, n, capacity);
}

int32_t pmap_screen_exclusions_a(const PmapCapture *c, DirtyRect *out, int32_t capacity) {
    // A negative result counts as no popups, so the outline strips are appended from the start of
    // the list.
    const int32_t n = std::max(0, pdos_reskin_popups_shown(out, capacity));
    return add_outline(c, out, n, capacity);
}

// The count can be -1 for a region with too many rectangles; pmap_layer_update then takes the
// layer down instead of drawing from a partial list.
const DirtyRect *pmap_a_vis(const PmapCapture *c, int32_t *count) {
    if (c->a_valid) {
        *count = c->a_count;
        return c->a_vis;
    }
    *count = c->vis_count;
    return c->vis;
}
