/*
 * Passes the emulation's events and probe hits to a small table of listeners and counts both on
 * the way. obs_init empties the tables, lets the profiles register and then connects the observer
 * and the probes. From each listener, obs_listen derives the mask and the draw filters by which
 * the emulation learns what is read. After that obs_event and obs_probe walk the table in order of
 * registration, and obs_reset disconnects it again.
 */
#include "present/obs_hub.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "present/present_core.h"
#include "present/present_filter.h"
#include "present/present_profile.h"
#include "present/present_tick.h"

namespace {

ObsListener g_listen[kObsMaxListeners];
int32_t g_nlisten = 0;
uint32_t g_heard = 0;               // the kinds some listener's event function reads
// Whether some listener reads the draws of every window, and the filters of
// those that read the draws of some windows only.
int32_t g_draw_all = 0;
// Each listener adds at most one filter, so kObsMaxListeners entries cannot overflow.
int32_t (*g_draw_filters[kObsMaxListeners])(uint16_t window);
int32_t g_ndraw_filters = 0;
uint64_t g_hits[kObsProbeRows][2];  // entries, exits
uint64_t g_events[kObsKinds];

void core_frame_entry(const uint8_t *pixels, int32_t width, int32_t height, const uint8_t *palette,
                      DirtyRect damage) {
    present_core_frame(pixels, width, height, palette, &damage);
}

// The presentation's entry points in the Windows emulation, with the game's
// cursor.
W16Observer make_observer() {
    W16Observer o;
    o.obs_event = obs_event;
    // Both pointers lead to the live variables, so a listener registered later changes the mask
    // without the observer being installed again.
    o.obs_counts = g_events;
    o.obs_heard = &g_heard;
    o.obs_draw_heard = obs_draw_heard;
    o.obs_probe = obs_probe;
    o.obs_tick = present_tick;  // what obs_tick calls, without the step between
    o.obs_quiet = present_tick_quiet;
    o.present_input_filter = present_input_filter;
    o.present_input_release = present_input_release;
    o.present_input_release_ready = &g_release_ready;
    o.present_core_frame = core_frame_entry;
    o.present_cursor = present_cursor;
    return o;
}

void clear_counts() {
    g_nlisten = 0;
    g_heard = 0;
    g_draw_all = 0;
    g_ndraw_filters = 0;
    std::fill(std::begin(g_listen), std::end(g_listen), ObsListener{});
    std::memset(g_hits, 0, sizeof g_hits);
    std::memset(g_events, 0, sizeof g_events);
}

}  // namespace

int32_t obs_init() {
    clear_counts();
    // Static, so the arrays outlive this call. The row number becomes the channel under which
    // obs_probe counts.
    static uint32_t addresses[kObsProbeRows];
    static uint8_t phases[kObsProbeRows];
    for (int i = 0; i < kObsProbeRows; ++i) {
        addresses[i] = OBS_PROBES[i].address;
        phases[i] = OBS_PROBES[i].phases;
    }
    // Has to follow clear_counts, which would drop the listeners registered here, and comes before
    // the observer is set, so the first event finds the table filled.
    if (present_profiles_init() != 0) return -1;
    // Built once. A later obs_init can reuse it because clear_counts resets the variables it
    // points to in place.
    static const W16Observer observer = make_observer();
    w16_set_observer(&observer);
    return w16q_obs_start(addresses, phases, kObsProbeRows) == 0 ? 0 : -1;
}

int32_t obs_listen(const ObsListener &listener) {
    if (g_nlisten >= kObsMaxListeners) return -1;
    g_listen[g_nlisten++] = listener;
    // Only listeners with an event function count: one that takes probes alone keeps the default
    // of all kinds and must not make the emulation build records.
    if (listener.on_event != nullptr) g_heard |= listener.kinds;
    if (listener.on_event != nullptr && (listener.kinds & (1u << OBS_DRAW)) != 0) {
        if (listener.draw_heard == nullptr) {
            g_draw_all = 1;
        } else {
            g_draw_filters[g_ndraw_filters++] = listener.draw_heard;
        }
    }
    return 0;
}

void obs_event(const ObsEvent *event) {
    // Kinds past the table are not counted but still handed on. The listener's own mask is not
    // tested here, so its function also gets kinds that only another listener asked for and has to
    // check the kind itself.
    if (event->kind < kObsKinds) ++g_events[event->kind];
    for (int32_t i = 0; i < g_nlisten; ++i) {
        if (g_listen[i].on_event != nullptr) g_listen[i].on_event(g_listen[i].context, event);
    }
}

namespace {

// Kept out of line so that its loop adds nothing to obs_draw_heard's short path. Without a filter
// the answer is 0.
[[gnu::noinline]] int32_t draw_heard_by_some(uint16_t window) {
    for (int32_t i = 0; i < g_ndraw_filters; ++i) {
        if (g_draw_filters[i](window) != 0) return 1;
    }
    return 0;
}

}  // namespace

int32_t obs_draw_heard(uint16_t window) {
    if (g_draw_all != 0) return 1;
    // One filter, the map presentation's, mostly: it answers alone (asked
    // for every tile drawn, so without a frame of its own).
    if (g_ndraw_filters == 1) return g_draw_filters[0](window);
    return draw_heard_by_some(window);
}

void obs_probe(ObsProbe *probe) {
    // Set before the loop, so that listeners can read the site; -1 stands for a call from a place
    // not in the table.
    probe->site = static_cast<int16_t>(obs_callsite(probe->routine, probe->ret));
    // Phase 2 counts as an exit, any other phase as an entry.
    if (probe->channel < kObsProbeRows) ++g_hits[probe->channel][probe->phase == 2 ? 1 : 0];
    for (int32_t i = 0; i < g_nlisten; ++i) {
        if (g_listen[i].on_probe != nullptr) g_listen[i].on_probe(g_listen[i].context, probe);
    }
}

int32_t obs_callsite_in(const ObsCallsiteRow *rows, int32_t count, uint32_t routine, uint32_t key) {
    const ObsCallsiteRow *end = rows + count;
    // The search needs the rows sorted by routine in ascending order. Rows of one routine lie
    // together, and the first that matches wins.
    const ObsCallsiteRow *at = std::lower_bound(
        rows, end, routine, [](const ObsCallsiteRow &r, uint32_t a) { return r.routine < a; });
    for (; at != end && at->routine == routine; ++at) {
        // An inexact row compares the low 16 bits only: a row key of 0x00120034 matches
        // 0x05670034, which an exact row would refuse.
        if (at->exact ? at->key == key : (at->key & 0xFFFF) == (key & 0xFFFF))
            return static_cast<int32_t>(at - rows);
    }
    return -1;
}

int32_t obs_callsite(uint32_t routine, uint32_t key) {
    return obs_callsite_in(OBS_CALLSITES, kObsCallsiteRows, routine, key);
}

uint8_t obs_probe_phases(uint32_t routine) {
    const ObsProbeRow *end = OBS_PROBES + kObsProbeRows;
    const ObsProbeRow *at = std::lower_bound(
        OBS_PROBES, end, routine, [](const ObsProbeRow &r, uint32_t a) { return r.address < a; });
    // The search stops at the first address not below the routine, which may belong to another
    // one, hence the test for equality.
    return at != end && at->address == routine ? at->phases : 0;
}

void obs_probe_hits(int32_t channel, uint64_t *entries, uint64_t *exits) {
    const bool ok = channel >= 0 && channel < kObsProbeRows;
    if (entries != nullptr) *entries = ok ? g_hits[channel][0] : 0;
    if (exits != nullptr) *exits = ok ? g_hits[channel][1] : 0;
}

uint64_t obs_event_count(int32_t kind) {
    return kind >= 0 && kind < kObsKinds ? g_events[kind] : 0;
}

void obs_tick() {
    present_tick();
}

void obs_reset() {
    clear_counts();
    w16_set_observer(nullptr);
}
