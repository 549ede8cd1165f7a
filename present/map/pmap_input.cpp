// Map input: a point of the presented view on the zoomed picture becomes
// something the game understands: over the game's own view, the point of the
// emulated screen where the game shows the same world pixel; over the world
// outside it, a square, which travels through the input ring as a record of
// input frame 4 and which the ring filter turns into a click on the game's
// small overview map at that square. Also the reading of the small map.
#include <algorithm>

#include "present/map/pmap.h"
#include "present/map/pmap_game.h"
#include "present/map/pmap_state.h"
#include "present/present_core.h"
#include "present/present_layout.h"
#include "present/wl/pwl.h"

namespace {

// Only the left and right buttons are tracked, as index 0 and 1 of the arrays below.
constexpr int32_t kButtons = 2;
constexpr int32_t kRingWrap = 80;
constexpr int32_t kRingHalf = 40;
// Whole turns of the 80-column world, tried in this order, so that the copy of a square nearest
// the frame's centre wins over more distant copies.
constexpr int32_t kRingTries[] = {0, -80, 80, -160, 160};
constexpr uint16_t kLeftBit = 1;
enum RingState : uint8_t { kRingIdle = 0, kRingPassed = 1, kRingRefused = 2 };

// Remembers, for each button, what became of its last press and the screen point that press was
// sent to, because the release must follow the same route. It also holds a fixed reading that
// replaces the live one while fixed_on is set.
struct InputModule {
    uint8_t state[kButtons] = {};
    int16_t sx[kButtons] = {}, sy[kButtons] = {};
    int32_t fixed_on = 0;
    SmMapRead fixed;
};
InputModule g_input;
Rgn g_input_rgn;

// Kind -1 tells the caller that the presentation is not active; otherwise pmap_layer_point
// decides.
void layer_callback(int32_t vx, int32_t vy, LayerPoint *out) {
    *out = LayerPoint{};
    if (!pmap_active()) {
        out->kind = -1;
        return;
    }
    pmap_layer_point(vx, vy, out);
}

// The live reading of the small map.
int32_t read_smmap(SmMapRead *out) {
    *out = SmMapRead{};
    int ok = 0;
    const uint16_t h = w16q_rd16(kPgWorldMapWindowPort, &ok);
    // No window handle is a plain 0 and is not counted as a bad read, unlike the incomplete
    // readings further down.
    if (!ok || h == 0) return 0;
    WndInfo wi;
    if (!w16q_wnd(h, &wi)) return 0;
    const bool minimised = (wi.style & kPmapMinimised) != 0;
    const uint16_t capture = w16q_capture();
    // Capture held by another window makes the small map unusable for clicks, though it may still
    // be visible.
    out->usable = wi.shown && wi.enabled && !minimised && (capture == 0 || capture == h) ? 1 : 0;
    out->window = h;
    out->visible = wi.shown && !minimised ? 1 : 0;
    int complete = 1;
    const uint16_t data = w16q_rd16(kPgWorldMapWindowData, &ok);
    if (!ok) complete = 0;
    uint32_t base = 0, size = 0;
    uint8_t shown = 0;
    // The length is tested first so that the flag at offset 44 lies inside the block. Without a
    // usable block, shown stays 0 and the map counts as hidden.
    if (ok && data != 0 && w16q_block(data, &base, &size) &&
        size >= static_cast<uint32_t>(kPgWorldMapDataMin)) {
        int ok44 = 0;
        shown = w16q_rd8(base + kPgWorldMapDataShown, &ok44);
        if (!ok44) complete = 0;
    }
    if (shown == 0) out->usable = out->visible = 0;
    out->x = wi.client.left;
    out->y = wi.client.top;
    out->width = wi.client.right - wi.client.left;
    out->height = wi.client.bottom - wi.client.top;
    int32_t ox = 0, oy = 0;
    if (w16q_wnd_client_vis(h, &ox, &oy, &g_input_rgn) == 0) {
        // Cut to the size of the vis array. If the query fails the count stays 0, and the ring
        // filter then refuses every press.
        out->vis_count = static_cast<int32_t>(std::min<uint32_t>(g_input_rgn.count, kPmapVisMax));
        for (int32_t i = 0; i < out->vis_count; ++i) {
            const W16Rect &r = g_input_rgn.rects[i];
            out->vis[i] = DirtyRect{r.left, r.top, r.right, r.bottom};
        }
    }
    PmapWords word;
    out->frame_l = word(kPgSmMapViewFrame);
    out->frame_t = word(kPgSmMapViewFrame + 2);
    out->frame_r = word(kPgSmMapViewFrame + 4);
    out->frame_b = word(kPgSmMapViewFrame + 6);
    out->scale = word(kPgSmMapScale);
    out->view_left = word(kPgMapViewLeft);
    out->view_top = word(kPgMapViewTop);
    out->view_cols = word(kPgMapViewCols);
    out->view_rows = word(kPgMapViewRows);
    // One failed word spoils the whole reading: out stays filled, but the result 0 says not to
    // rely on it.
    if (!word.all) complete = 0;
    if (!complete) ++pmap_g.n.bad_read;
    return complete;
}

}  // namespace

int32_t pmap_smmap_read(SmMapRead *out) {
    if (g_input.fixed_on) {
        *out = g_input.fixed;
        return 1;
    }
    return read_smmap(out);
}

uint16_t pmap_smmap_hwnd() {
    if (g_input.fixed_on) return g_input.fixed.window;
    // Asked for every tile drawn into any window.
    static W16qKeptWord handle{kPgWorldMapWindowPort};
    int ok = 0;
    const uint16_t h = w16q_rd16_kept(&handle, &ok);
    return ok ? h : 0;
}

// Beside the read of the handle, so that the read is inlined.
int32_t pmap_draw_heard(uint16_t window) {
    // The test for 0 is needed because pmap_smmap_hwnd answers 0 when it has no handle, which
    // would otherwise match.
    return pmap_g.ready && window != 0 && window == pmap_smmap_hwnd() ? 1 : 0;
}

// Null goes back to the live reading.
void pmap_smmap_test(const SmMapRead *fixed) {
    g_input.fixed_on = fixed != nullptr ? 1 : 0;
    if (fixed != nullptr) g_input.fixed = *fixed;
}

// Forgets held presses and drops any fixed reading as well, then registers the callback again.
void pmap_input_reset() {
    g_input = InputModule{};
    pi_set_layer(layer_callback);
}

// Turns a view point into a world pixel, then into a kind: 0 outside the clip, 1 directly on a
// visible point of the game's view, 2 moved to the nearest visible point, 3 a square outside the
// view, 4 above or below the world. The result is 1 only for a point inside the clip.
int32_t pmap_layer_point(int32_t vx, int32_t vy, LayerPoint *out) {
    *out = LayerPoint{};
    const PmapState &g = pmap_g;
    if (!g.ready || !g.active || !g.geo.valid) return 0;
    const PmapView &v = g.view;
    const PmapCapture &c = g.cap;
    int32_t wx = pmap_geo_x(&g.geo, vx), wy = pmap_geo_y(&g.geo, vy);
    int32_t kind;
    const bool inside = pmap_in_view(wx, wy) != 0;
    int32_t fx, fy;
    if (inside) {
        fx = wx - v.x + c.x;
        fy = wy - v.y + c.y;
        kind = 1;
        if (!pmap_point_visible(fx, fy)) {
            pmap_nearest_visible(&fx, &fy);
            kind = 2;
        }
    } else {
        // Even outside the view, in_x and in_y get the closest point of it, and they are set
        // before the clip test, so they are filled for kinds 0, 3 and 4 too.
        const int32_t cx = std::clamp(wx, v.x, v.x + v.width - 1);
        const int32_t cy = std::clamp(wy, v.y, v.y + v.height - 1);
        fx = cx - v.x + c.x;
        fy = cy - v.y + c.y;
        pmap_nearest_visible(&fx, &fy);
        kind = 2;
    }
    out->in_x = fx;
    out->in_y = fy;
    bool in_clip = false;
    for (int32_t i = 0; i < g.clip_count && !in_clip; ++i) {
        const DirtyRect &r = g.clip[i];
        in_clip = vx >= r.x0 && vx < r.x1 && vy >= r.y0 && vy < r.y1;
    }
    if (!in_clip) {
        out->kind = 0;
        return 0;
    }
    if (!inside) {
        if (wy >= 0 && wy < kPmapWorldH) {
            // The world wraps sideways but not up and down. The remainder keeps the sign in C++,
            // so wx = -1 gives -1, and adding the width makes it the last pixel column.
            int32_t m = wx % kPmapWorldW;
            if (m < 0) m += kPmapWorldW;
            kind = 3;
            out->ring_x = static_cast<int16_t>(m / kPmapSquare);
            out->ring_y = static_cast<int16_t>(wy / kPmapSquare);
        } else {
            kind = 4;
        }
    }
    out->kind = kind;
    return 1;
}

// While active, the clip rectangles decide. Otherwise the captured visible rectangles are shifted
// by the map offset and scaled to the view, and the point is tested against those.
int32_t pmap_hit(int32_t x, int32_t y) {
    const PmapState &g = pmap_g;
    if (!g.ready) return 0;
    if (g.active) {
        for (int32_t i = 0; i < g.clip_count; ++i) {
            const DirtyRect &r = g.clip[i];
            if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) return 1;
        }
        return 0;
    }
    const ViewScaler *vs = present_view_layout();
    const PmapCapture &c = g.cap;
    if (vs == nullptr || c.window == 0 || !c.shown || c.minimised) return 0;
    int32_t ox = 0, oy = 0;
    pwl_map_offset(&ox, &oy);
    // A negative count is taken as a full array.
    const int32_t n = c.vis_count < 0 ? kPmapVisMax : c.vis_count;
    for (int32_t i = 0; i < n; ++i) {
        const DirtyRect r{c.vis[i].x0 + ox, c.vis[i].y0 + oy, c.vis[i].x1 + ox, c.vis[i].y1 + oy};
        DirtyRect v;
        present_host_rect_inner(&vs->layout, r, &v);
        if (x >= v.x0 && x < v.x1 && y >= v.y0 && y < v.y1) return 1;
    }
    return 0;
}

// Returns how many records it wrote to out. A left press becomes two, its release one; refused
// presses and other events give 0.
int32_t pmap_filter_ring(const HostEvent *record, HostEvent *out, int32_t capacity) {
    const auto type = static_cast<HostEventType>(record->type);
    const bool press = type == HostEventType::LeftDown || type == HostEventType::RightDown;
    const bool release = type == HostEventType::LeftUp || type == HostEventType::RightUp;
    if (!press && !release) return 0;
    const int32_t b = type == HostEventType::LeftDown || type == HostEventType::LeftUp ? 0 : 1;
    if (release) {
        // The state is cleared before any exit, so one press can let through at most one release.
        // The release reuses the press's point, wherever the pointer has moved since.
        const uint8_t was = g_input.state[b];
        g_input.state[b] = kRingIdle;
        if (capacity < 1 || was != kRingPassed) return 0;
        out[0] = *record;
        out[0].x = g_input.sx[b];
        out[0].y = g_input.sy[b];
        out[0].frame = static_cast<uint8_t>(HostInputFrame::Screen);
        return 1;
    }
    // Set before the tests, so that every early exit also makes the matching release be dropped.
    g_input.state[b] = kRingRefused;
    SmMapRead s;
    if (b == 1 || capacity < 2 || !pmap_smmap_read(&s) || !s.usable || s.scale <= 0) {
        ++pmap_g.n.ring_refused;
        return 0;
    }
    const int32_t sqx = record->x, sqy = record->y;
    // The frame's middle stands for the view's middle row. With a frame from 20 to 44, view_top
    // 10, 12 rows and scale 2, square row 18 is 2 below the middle, so y = 32 + 4 = 36.
    const int32_t y = (s.frame_t + s.frame_b) / 2 + (sqy - s.view_top - s.view_rows / 2) * s.scale;
    // Shortest signed distance around the world, from -40 to 39. With view_left 70, 16 columns and
    // square column 3, 70 + 8 - 3 + 40 = 115 leaves 35, so d = -5: the square lies 5 columns right
    // of the centre, across the seam.
    int32_t d = (s.view_left + s.view_cols / 2 - sqx + kRingHalf) % kRingWrap;
    if (d < 0) d += kRingWrap;
    d -= kRingHalf;
    for (const int32_t r : kRingTries) {
        const int32_t x = (s.frame_l + s.frame_r) / 2 - (r + d) * s.scale;
        if (x < 0 || x >= s.width || y < 0 || y >= s.height || s.vis_count <= 0) continue;
        // x and y are relative to the client area, while the visible rectangles are in screen
        // coordinates.
        const int32_t px = s.x + x, py = s.y + y;
        for (int32_t i = 0; i < s.vis_count; ++i) {
            const DirtyRect &v = s.vis[i];
            if (px < v.x0 || px >= v.x1 || py < v.y0 || py >= v.y1) continue;
            ++pmap_g.n.ring_press;
            g_input.state[b] = kRingPassed;
            g_input.sx[b] = static_cast<int16_t>(px);
            g_input.sy[b] = static_cast<int16_t>(py);
            out[0] = *record;
            // A move with the left bit cleared goes first, so the pointer is already at the point
            // when the press arrives.
            out[0].type = static_cast<uint16_t>(HostEventType::MouseMove);
            out[0].buttons = static_cast<uint16_t>(record->buttons & ~kLeftBit);
            out[0].x = static_cast<int16_t>(px);
            out[0].y = static_cast<int16_t>(py);
            out[0].frame = static_cast<uint8_t>(HostInputFrame::Screen);
            out[1] = *record;
            out[1].x = static_cast<int16_t>(px);
            out[1].y = static_cast<int16_t>(py);
            out[1].frame = static_cast<uint8_t>(HostInputFrame::Screen);
            return 2;
        }
    }
    ++pmap_g.n.ring_refused;
    return 0;
}
