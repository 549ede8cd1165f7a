// The map presentation's one state record (pmap_g), the geometry of the
// zoomed picture and the operations its parts share. Every entry point does
// nothing until pmap_reset has made the record ready; every counter lives
// here and appears in the one diagnostics line (pmap_diag).
//
// The world is measured in world pixels: the game's 80 x 50 squares of 32 x
// 32 pixels make 2,560 x 1,600; x wraps modulo 2,560, y does not.
#pragma once

#include <cstdint>

#include "platform/host/host_ptr.h"
#include "platform/w16/obs/w16_obs.h"
#include "platform/w16/obs/w16q.h"
#include "present/present_frame.h"
#include "present/present_layout.h"
#include "present/present_scale.h"

inline constexpr int32_t kPmapSquare = 32;  // world pixels a square
inline constexpr int32_t kPmapColumns = 80;
inline constexpr int32_t kPmapRows = 50;
inline constexpr int32_t kPmapSquares = kPmapColumns * kPmapRows;
inline constexpr int32_t kPmapWorldW = kPmapColumns * kPmapSquare;  // 2,560
inline constexpr int32_t kPmapWorldH = kPmapRows * kPmapSquare;     // 1,600
inline constexpr int32_t kPmapVisMax = 64;                          // visible rectangles kept
inline constexpr int32_t kPmapClipMax = 512;                        // rectangles of the clip list
inline constexpr int32_t kPmapMinShown = 96;   // least world pixels a zoom-in shows
inline constexpr int32_t kPmapHiddenMax = 12;  // windows the DOS covers hide
inline constexpr int32_t kPmapTrackWidth = 3;
inline constexpr uint32_t kPmapMinimised = 0x2000'0000;  // WS_MINIMIZE
inline constexpr int32_t kPmapAll = 32767;               // a capture damage of "all"

// The game's current view of the world.
struct PmapView {
    int32_t x = 0;  // world x of the left edge
    int32_t y = 0;
    int32_t width = 0;  // the map window port's size
    int32_t height = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    uint16_t window = 0;
    uint16_t zero = 0;
    int32_t generation = 0;  // 0 until captured
};

// The geometry of one zoomed picture. A view pixel (vx, vy) shows world pixel
// (ox + floor((vx - out.x0) xn / xd), oy + floor((vy - out.y0) yn / yd)).
struct PmapGeometry {
    int32_t valid = 0;
    int32_t level = 0;
    ViewLayout layout;
    DirtyRect window;  // the map window's client area, core-frame pixels
    DirtyRect out;     // where the picture goes, view pixels
    int64_t xn = 0, xd = 0, yn = 0, yd = 0;
    int32_t ox = 0, oy = 0;     // world pixel at the output's left and top edge
    int32_t sw = 0, sh = 0;     // world pixels shown across and down
    int32_t vx = 0, vy = 0;     // the view's x and y at the last clamp
    HostPtr<int32_t[]> xt, yt;  // per output pixel, the world offset (filter off)
    // Filter off: the output columns in runs that show one world column: run
    // i covers columns xr[i] .. xr[i + 1] - 1 (from the output's left edge),
    // and xri gives each column's run.
    HostPtr<int32_t[]> xr, xri;
    int32_t long_runs = 0;  // runs of three columns or more on average: drawn run by run
    // Filter off: the column table repeats, every `period` view columns from
    // the output's left edge showing the next `period_world` world columns.
    int32_t period = 0, period_world = 0;
    int32_t filter = 0;
    AxisTaps xtaps, ytaps;  // filter on
};

// The counters of the diagnostics line, in its order.
struct PmapCounters {
    uint32_t rgn_overflow = 0, size_wait = 0, no_view = 0, port_size = 0, bad_read = 0;
    uint32_t too_small = 0, renders = 0;
    uint64_t render_px = 0;
    uint32_t follow = 0, ring_press = 0, ring_refused = 0, map_no_memory = 0, snaps = 0;
    uint64_t snap_us = 0;
    uint32_t turns = 0, sight_turn_max = 0, snap_turn_max = 0;
    uint64_t snap_turn_max_us = 0;
    uint32_t world_updates = 0, world_squares = 0, world_res = 0;
    uint64_t world_us = 0, world_max_us = 0;
    // The running values of the turn.
    uint32_t turn_sight = 0, turn_snaps = 0;
    uint64_t turn_us = 0;
    uint32_t dos_frame = 0, dos_wait = 0, layout_wait = 0, dos_port_size = 0, dos_fills = 0;
    uint32_t dos_reconverts = 0, world_dos_updates = 0, world_dos_squares = 0;
    uint64_t world_dos_us = 0;
    uint32_t centre_view = 0, centre_unit = 0;
};

// What the last core frame found of the map window.
struct PmapCapture {
    uint16_t window = 0;
    uint8_t shown = 0;
    uint8_t minimised = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;  // client area, core-frame pixels
    int32_t vis_count = 0;                        // -1 above 64
    DirtyRect vis[kPmapVisMax];
    uint8_t track_shown = 0;  // a window move or size outline
    DirtyRect track;
    int32_t track_width = 0;
    uint8_t a_valid = 0;  // the region without the windows the DOS covers hide
    int32_t a_count = 0;
    DirtyRect a_vis[kPmapVisMax];
};

struct PmapState {
    int32_t ready = 0;
    int32_t level = 0;
    PmapCapture cap;
    int32_t test_mode = 0;
    PmapView view;
    uint16_t map_bitmap = 0;
    HostPtr<uint8_t[]> m_px;  // the map window's client area, 8-bit
    int32_t m_w = 0, m_h = 0;
    DirtyRect m_damage;  // of the off-screen bitmap since the last capture
    uint8_t palette[768] = {};
    uint32_t colours[256] = {};
    int32_t anchor = 0;  // 0 keep the centre, 1 centre on the view, 2 anchor point
    int64_t anchor_wx = 0, anchor_wy = 0;
    int32_t anchor_vx = 0, anchor_vy = 0;
    int32_t update = 0;
    PmapGeometry geo;
    // The layer.
    int32_t active = 0;
    int32_t clip_count = 0;
    DirtyRect clip[kPmapClipMax];
    DirtyRect image_rect;
    HostPtr<uint8_t[]> image8;
    HostPtr<uint32_t[]> image32;
    int32_t image_w = 0, image_h = 0;
    DirtyRect damage;
    int32_t damage_all = 0;
    DirtyRect restore;
    int32_t restore_on = 0;
    PmapCounters n;
    int32_t image_valid = 0;
    int32_t drawn_profile = 0;
    int32_t profile_override = -1;
    uint32_t dos_pal_gen = 0;
    int32_t centre_request = 0;
    int32_t centre_sx = 0, centre_sy = 0;
    int32_t active_unit = -1;
};
extern PmapState pmap_g;

// ---- Zoom levels and geometry -------------------------------------------------------------

int64_t pmap_fdiv(int64_t a, int64_t b);
int64_t pmap_cdiv(int64_t a, int64_t b);
int32_t pmap_geo_frame(PmapGeometry *g, int32_t level, const ViewLayout *layout, DirtyRect window);
void pmap_geo_clamp(PmapGeometry *g);
void pmap_geo_centre(PmapGeometry *g);
void pmap_geo_origin(PmapGeometry *g, const PmapGeometry *old);
void pmap_follow_square(int32_t sx, int32_t sy);
int32_t pmap_centre_square(int32_t sx, int32_t sy);
int32_t pmap_centre_unit(int32_t sx, int32_t sy);
// The world coordinate under a view coordinate.
int32_t pmap_geo_x(const PmapGeometry *g, int32_t view_x);
int32_t pmap_geo_y(const PmapGeometry *g, int32_t view_y);
// The geometry's tables (filter off) or taps (filter on); and their release.
void pmap_geo_tables(PmapGeometry *g);
void pmap_geo_free(PmapGeometry *g);
// dst takes src's geometry (its own tables freed first); src is left cleared.
void pmap_geo_take(PmapGeometry *dst, PmapGeometry *src);

// ---- Hooks and in-view capture -------------------------------------------------------------

const PmapView *pmap_view_current();
int32_t pmap_in_view(int32_t wx, int32_t wy);
uint8_t pmap_m_px(int32_t wx, int32_t wy);
int32_t pmap_point_visible(int32_t fx, int32_t fy);
int32_t pmap_nearest_visible(int32_t *fx, int32_t *fy);
// Test hooks nothing in the system calls: a synthetic map window capture
// (with an optional view, its generation raised to at least 1) and a capture
// buffer filled with one value, or with each pixel's column when the value
// is negative; test mode then suspends the live capture. And a refill of part
// of the buffer through the live fill.
void pmap_test_inview(const PmapCapture *cap, const PmapView *view, int32_t value);
int32_t pmap_test_fill(DirtyRect area, const uint8_t *screen, int32_t sw, int32_t sh,
                       const uint8_t *bitmap, int32_t bw, int32_t bh);

// ---- Screen exclusions -----------------------------------------------------------------------

int32_t pmap_screen_exclusions(const PmapCapture *cap, DirtyRect *out, int32_t capacity);
int32_t pmap_screen_exclusions_a(const PmapCapture *cap, DirtyRect *out, int32_t capacity);
const DirtyRect *pmap_a_vis(const PmapCapture *cap, int32_t *count);

// ---- The layer -----------------------------------------------------------------------------

const ViewLayout *pmap_core_layout();
int32_t pmap_layer_profile();
void pmap_layer_update();
void pmap_layer_damage_all(int32_t flag);
void pmap_layer_damage_world(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void pmap_layer_free();
// Accessors nothing in the system calls: the image while active (row bytes
// width, or width x 4 with the filter on), and the whole image rectangle
// rendered afresh as 0x00RRGGBB for a profile.
const uint8_t *pmap_layer_image(int32_t *row_bytes, int32_t *height);
const uint32_t *pmap_layer_sample(int32_t profile, int32_t *width, int32_t *height);

// ---- Reading the small map (input and the small-map rectangle) ---------------------------

struct SmMapRead {
    uint8_t usable = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t vis_count = 0;
    DirtyRect vis[kPmapVisMax];
    int32_t frame_l = 0, frame_t = 0, frame_r = 0, frame_b = 0;
    int32_t scale = 0;
    int32_t view_left = 0, view_top = 0, view_cols = 0, view_rows = 0;
    uint16_t window = 0;
    uint8_t visible = 0;
};
int32_t pmap_smmap_read(SmMapRead *out);
uint16_t pmap_smmap_hwnd();
void pmap_input_reset();
// A test hook nothing calls: a fixed reading in place of the live one (none:
// live again).
void pmap_smmap_test(const SmMapRead *fixed);

// ---- The small-map rectangle ---------------------------------------------------------------

struct PmapSmrectDiag {
    int32_t rect[4] = {};
    uint32_t patches = 0, frames = 0, unknown = 0, no_screen = 0, ink = 0, hidden = 0;
    int32_t frame[4] = {};
    int32_t image[3] = {};
};
void pmap_smrect_event(const ObsEvent *event);
void pmap_smrect_present(DirtyRect damage);
void pmap_smrect_update();
void pmap_smrect_reset();
const PmapSmrectDiag *pmap_smrect_diag();
int32_t pmap_smrect_rect(DirtyRect *out);
int32_t pmap_smrect_owns(int32_t x, int32_t y);
void pmap_smrect_test_screen(const uint8_t *pixels, int32_t width, int32_t height);

// ---- Timing ----------------------------------------------------------------------------------

uint64_t pmap_wall_us();

// Guarded reads of the game's words (signed), noting whether all succeeded.
struct PmapWords {
    int all = 1;
    int16_t operator()(uint32_t address) {
        int ok = 0;
        const int16_t v = static_cast<int16_t>(w16q_rd16(address, &ok));
        if (!ok) all = 0;
        return v;
    }
};

// Counts one failed read when ok is 0; gives ok.
inline int32_t pmap_read_ok(int ok) {
    if (!ok) ++pmap_g.n.bad_read;
    return ok;
}
