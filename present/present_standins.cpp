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
int32_t pmap_level() {
    return 0;
}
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
    if (op != 3 && op != 4) return 1;
    return pmap_request_zoom(op == 3 ? 1 : -1, 1, x, y, reason);
}
int32_t pmap_in_refused() {
    return 1;
}
int32_t pmap_filter_ring(const HostEvent *, HostEvent *, int32_t) {
    return 0;
}

// ---- The "dos" profile: no DOS data in this build. ------------------------------------------

namespace {

int32_t pdos_available(const char **reason) {
    if (reason != nullptr)
        *reason =
            "The DOS graphics are not available: no DOS data (this build of zan64 does not "
            "include the DOS presentation yet).";
    return 0;
}

}  // namespace

const PresentProfile pdos_profile = {
    "dos",   pdos_available, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr,        nullptr, nullptr, nullptr, nullptr, nullptr,
};

const char *pdos_reskin_diag() {
    return "reskin none";
}
const char *pdos_reskin_diag2() {
    return "reskin2 none";
}
int32_t pdos_slots_pending() {
    return 0;
}
int32_t pdos_slots_open() {
    return 0;
}
int32_t pdos_slots_live() {
    return 0;
}
int32_t pdos_slots_input(const SlotInput *, void *) {
    return 0;
}
void pdos_slots_close() {}
void pdos_seq_set_autocontinue(int32_t) {}

// No re-skin: nothing hidden, no boxes, no bar.
int32_t pdos_reskin_hidden_wnds(uint16_t *, int32_t) {
    return 0;
}
int32_t pdos_reskin_popup_hidden(int32_t) {
    return 0;
}
int32_t pdos_reskin_a_rects_drop(DirtyRect *, uint8_t *, int32_t) {
    return 0;
}
int32_t pdos_reskin_bar_ext(int32_t, int32_t, uint32_t *) {
    return 0;
}

// The DOS world-history sequence never runs: its report is g_standin_bsync,
// all zero (no phase) unless a test sets it.
BirthSync g_standin_bsync{};
int32_t pdos_bsync(BirthSync *out) {
    *out = g_standin_bsync;
    return out->phase;
}
const char *pdos_bsync_name(int32_t phase) {
    static constexpr const char *kNames[] = {"none",      "pre",   "fade_out", "fade_in",
                                             "pic",       "text",  "clear",    "building",
                                             "post_fade", "setup", "abandoned"};
    return phase >= kBsyncNone && phase <= kBsyncAbandoned ? kNames[phase] : "?";
}

// No DOS adaptation: nothing is noted, held back or delivered in a DOS frame's place.
int32_t g_standin_dos_filtered = 0;
int32_t g_standin_seq_presses = 0;
int32_t pdos_adapt_note(const HostEvent *) {
    return 0;
}
int32_t pdos_adapt_filter(const HostEvent *, HostEvent *, int32_t) {
    ++g_standin_dos_filtered;
    return 0;
}
int32_t pdos_pend_release(HostEvent *, int32_t, uint64_t) {
    return 0;
}
void pdos_seq_note_press() {
    ++g_standin_seq_presses;
}
int32_t g_standin_scene_wants_n = 0;
int32_t pdos_scene_wants_n() {
    return g_standin_scene_wants_n;
}
