// The observation hub: the presentation learns what the game does from the
// Windows emulation's event records and from probes of watched game
// routines, and hands both to at most six listeners in the order they
// registered ("dos" profile, Birth view, map presentation). It keeps the
// watch lists (routines and call sites), counts what passes, tells each probe
// from which watched call site it came, and passes the emulation's tick on to
// the presentation's tick.
#pragma once

#include <cstdint>

#include "platform/w16/obs/w16_obs.h"  // ObsEvent, ObsProbe

// A watched routine: its 16-bit entry address (selector x 65536 + offset),
// its name, the phases watched (1 entry, 2 exit, 3 both; 0 for the one
// unused channel) and a byte that is always 1.
struct ObsProbeRow {
    uint32_t address;
    const char *name;
    uint8_t phases;
    uint8_t one;
};
// A watched call site: the routine called, the key (the call's return
// address), whether all 32 bits of the key are compared (1) or only its
// offset (0), and "<routine>@<call address>".
struct ObsCallsiteRow {
    uint32_t routine;
    uint32_t key;
    uint8_t exact;
    const char *name;
};

inline constexpr int kObsProbeRows = 203;
inline constexpr int kObsCallsiteRows = 101;
inline constexpr int kObsMaxListeners = 6;
// Generated from the project's function and call-site tables (obs_watch.cpp).
extern const ObsProbeRow OBS_PROBES[kObsProbeRows];
extern const ObsCallsiteRow OBS_CALLSITES[kObsCallsiteRows];

// A listener: event function or none, probe function or none, context, and
// the event kinds whose records its event function reads (bit k for kind k;
// kinds from 32 always reach it). A kind no listener reads is only counted:
// the Windows emulation then spares itself the record.
inline constexpr uint32_t kObsAllKinds = 0xFFFFFFFFu;
struct ObsListener {
    void (*on_event)(void *context, const ObsEvent *event) = nullptr;
    void (*on_probe)(void *context, const ObsProbe *probe) = nullptr;
    void *context = nullptr;
    uint32_t kinds = kObsAllKinds;
    // When set, whether the event function reads the OBS_DRAW record of
    // drawing into the window (1 yes, 0 no); null: the records of every window.
    int32_t (*draw_heard)(uint16_t window) = nullptr;
};

// Clears listeners and counts, registers the profiles' listeners and installs
// the probes of OBS_PROBES in the Windows emulation (row i gets channel i),
// together with the hub's entry points; 0, or -1 when a listener was refused
// or the probes could not be installed.
int32_t obs_init();
// Appends the listener: 0, or -1 when six are registered already.
int32_t obs_listen(const ObsListener &listener);
// 1 when some listener reads the OBS_DRAW record of drawing into the window.
int32_t obs_draw_heard(uint16_t window);
// Counts the event's kind (0 to 31) and hands it to every listener.
void obs_event(const ObsEvent *event);
// Sets the call-site index, counts the hit (channels below 203) and hands it
// to every listener.
void obs_probe(ObsProbe *probe);
// The OBS_CALLSITES row of the call site (routine, return address), or -1.
int32_t obs_callsite(uint32_t routine, uint32_t key);
// The same search in another table of that shape.
int32_t obs_callsite_in(const ObsCallsiteRow *rows, int32_t count, uint32_t routine, uint32_t key);
// The watched phases of the routine, 0 when it is not watched.
uint8_t obs_probe_phases(uint32_t routine);
// Entry and exit hits of a channel (0 and 0 from 203 on).
void obs_probe_hits(int32_t channel, uint64_t *entries, uint64_t *exits);
// Events of a kind passed so far (0 for kinds from 32).
uint64_t obs_event_count(int32_t kind);
// The presentation's tick.
void obs_tick();

// For tests: no listeners, no counts, the Windows emulation's observer back
// to none.
void obs_reset();
