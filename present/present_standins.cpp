/*
 * Answers the pmap_* calls with fixed results or from two globals that nothing here writes, so no
 * call, a zoom request included, can change what pmap_level and pmap_hit report.
 */
#include "present/present_standins.h"

#include <iterator>

// ---- Map presentation: never zoomed, no layer, nothing pending. ----------------

void pmap_reset() {}
void pmap_on_event(const ObsEvent *) {}
void pmap_on_probe(const ObsProbe *) {}
void pmap_on_core_present(const uint8_t *, int32_t, int32_t, const uint8_t *, DirtyRect) {}
int32_t pmap_restore(DirtyRect *out) {
    *out = DirtyRect{};
    return 0;
}
void pmap_overlay(uint32_t *, int32_t, int32_t, DirtyRect *) {}
int32_t g_standin_map_level = 0;
int32_t pmap_level() {
    return g_standin_map_level;
}
// Level 0 is granted with 0 and leaves the reason alone; every other level answers -1.
int32_t pmap_request_zoom(int32_t level, int32_t, int32_t, int32_t, const char **reason) {
    if (level == 0) return 0;
    if (reason != nullptr) *reason = "there is no such zoom level";
    return -1;
}
void pmap_tick() {}
int32_t pmap_pending() {
    return 0;
}
const char *pmap_diag() {
    return "pmap none";
}
int32_t g_standin_map_hit = 0;
int32_t pmap_hit(int32_t, int32_t) {
    return g_standin_map_hit;
}
// The level stays 0: back to normal changes nothing, any other step is refused.
int32_t pmap_zoom_command(int32_t op, int32_t, int32_t, int32_t x, int32_t y, const char **reason) {
    // Steps in and out are passed on as levels 1 and -1, both nonzero and so refused; any other op
    // answers 1.
    if (op != 3 && op != 4) return 1;
    return pmap_request_zoom(op == 3 ? 1 : -1, 1, x, y, reason);
}
int32_t pmap_in_refused() {
    return 1;
}
int32_t pmap_filter_ring(const HostEvent *, HostEvent *, int32_t) {
    return 0;
}
