// Stand-ins for the map presentation (pmap_*), which does not exist yet,
// each under its own name and giving the answer that is true for a build
// without it, so the start-up and the profiles run end to end: a map that is
// never zoomed, no layer, nothing under the wheel, no ring records. They go
// when the map presentation lands. The DOS look's stand-ins are in
// present/dos/dos_standins.h.
#pragma once

#include <cstdint>

#include "platform/host/host_event.h"
#include "platform/w16/obs/w16_obs.h"
#include "present/present_frame.h"

// ---- Map presentation ----------------------------------------------------------
void pmap_reset();
void pmap_on_event(const ObsEvent *event);
// The event kinds whose records pmap_on_event reads (bits as in ObsListener):
// none, while it stands in for the map presentation.
inline constexpr uint32_t kPmapEventKinds = 0;
void pmap_on_probe(const ObsProbe *probe);
void pmap_on_core_present(const uint8_t *pixels, int32_t width, int32_t height,
                          const uint8_t *palette, DirtyRect damage);
// 1 with the frame rectangle the zoomed layer covered before.
int32_t pmap_restore(DirtyRect *out);
// Lays the zoomed layer over the view and widens the rectangle.
void pmap_overlay(uint32_t *view, int32_t width, int32_t height, DirtyRect *rect);
// The zoom level: g_standin_map_level, 0 unless a test sets it (the core
// keeps its clean copy for the map's layer at other levels).
int32_t pmap_level();
extern int32_t g_standin_map_level;
int32_t pmap_request_zoom(int32_t level, int32_t keep, int32_t x, int32_t y, const char **reason);
void pmap_tick();
int32_t pmap_pending();
const char *pmap_diag();
// 1 when the view point is over the zoomed layer or the map window (the
// stand-in answers g_standin_map_hit, 0 unless a test sets it).
int32_t pmap_hit(int32_t x, int32_t y);
extern int32_t g_standin_map_hit;
// Zoom in (3) or out (4) by steps, or back to normal (5), keeping the point
// (x, y) in place when asked: 1 when the level would not change, 0 when it
// changed, -1 refused (with the reason).
int32_t pmap_zoom_command(int32_t op, int32_t steps, int32_t at_point, int32_t x, int32_t y,
                          const char **reason);
// 1 when one more step in would be refused (always: the level stays 0).
int32_t pmap_in_refused();
// Turns a record of the map's ring (input frame 4) into records of the
// game's world map: the count.
int32_t pmap_filter_ring(const HostEvent *record, HostEvent *out, int32_t room);
