// The map presentation: the game's map window shown zoomed. The game keeps
// drawing its map at its own scale; the presentation lays over the presented
// view a picture of the world at one of five zoom levels (-2 half size .. 2
// double size, 0 the game's own picture), made from the game's pixels inside
// the game's view and, at the negative levels, from a canvas of the whole
// world drawn square by square outside it. It follows the active unit, turns
// presses on the zoomed picture back into presses the game understands and
// moves the view rectangle on the game's small overview map.
//
// This header holds what the presentation core, input arrival, the host and
// main call; the parts' own operations are in the other headers of this
// folder. Nothing here writes game memory: the game is read only through the
// guarded queries (w16q_), and a failed read is counted ("bad_read").
#pragma once

#include <cstdint>

#include "platform/host/host_event.h"
#include "platform/w16/obs/w16_obs.h"
#include "present/present_frame.h"
#include "present/present_input.h"

// ---- Zoom levels ------------------------------------------------------------------------

inline constexpr int32_t kPmapLevelMin = -2;
inline constexpr int32_t kPmapLevelMax = 2;
// Zoom commands (the host's actions): in, out, back to normal.
inline constexpr int32_t kPmapZoomIn = 3;
inline constexpr int32_t kPmapZoomOut = 4;
inline constexpr int32_t kPmapZoomNormal = 5;

// Resets the whole map presentation: level 0, no geometry, no view, no layer.
void pmap_reset();
// The current level.
int32_t pmap_level();
// Sets the level: 0, or -1 with the reason ("there is no such zoom level",
// "no zoom out beyond normal in 1:1 mode", "map window too small"); with
// keep set the world pixel under the view point (x, y) stays under it.
int32_t pmap_request_zoom(int32_t level, int32_t keep, int32_t x, int32_t y, const char **reason);
// Zoom in (3) or out (4) by steps (below 2 count as 1), or back to normal
// (5): 1 when the level would not change, else pmap_request_zoom's result.
int32_t pmap_zoom_command(int32_t kind, int32_t steps, int32_t keep, int32_t x, int32_t y,
                          const char **reason);
// 1 when one more step in would be refused.
int32_t pmap_in_refused();
// The diagnostics line ("pmap level_plus2 ..."), in a buffer the next call
// overwrites.
const char *pmap_diag();

// ---- The presentation core's calls ------------------------------------------------------

// The event kinds whose records pmap_on_event reads (bits as in ObsListener):
// drawing (the small map) and bitmaps (the off-screen map picture).
inline constexpr uint32_t kPmapEventKinds = (1u << OBS_DRAW) | (1u << OBS_BITMAP);
void pmap_on_event(const ObsEvent *event);
// 1 when pmap_on_event reads the OBS_DRAW records of drawing into the window:
// the world map window's, while the map presentation is ready.
int32_t pmap_draw_heard(uint16_t window);
void pmap_on_probe(const ObsProbe *probe);
// Every core frame: the emulated 8-bit screen, its 768-byte palette and the
// rectangle that changed.
void pmap_on_core_present(const uint8_t *pixels, int32_t width, int32_t height,
                          const uint8_t *palette, DirtyRect damage);
// Every presentation tick.
void pmap_tick();
// 1 when a new presented frame is needed for the map presentation.
int32_t pmap_pending();
// 1 with the core-frame rectangle the layer stopped covering (to scale into
// the view again), else 0.
int32_t pmap_restore(DirtyRect *out);
// Lays the layer over the view (width pixels a row) and widens the rectangle
// by what it changed.
void pmap_overlay(uint32_t *view, int32_t width, int32_t height, DirtyRect *rect);

// ---- Input ------------------------------------------------------------------------------

// 1 when the view point lies over the map (the wheel zooms only there).
int32_t pmap_hit(int32_t x, int32_t y);
// The input filter of records of input frame 4 (a press on the world outside
// the game's view, x and y the square): 0 to 2 records out.
int32_t pmap_filter_ring(const HostEvent *record, HostEvent *out, int32_t capacity);
// 1 when the point is on the zoomed picture (kinds 1 to 4), else 0.
int32_t pmap_layer_point(int32_t view_x, int32_t view_y, LayerPoint *out);
// 1 while the map presentation is ready and the layer is active.
int32_t pmap_active();
