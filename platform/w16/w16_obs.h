// Observation of the Windows emulation by the presentation: the observation
// guard, the counters of the observation boundary, the recorders that hand
// ObsEvent records to the presentation, the function probes and the
// observer's tick.
//
// The presentation never calls into the emulation while it runs and never
// writes game memory; it learns what happens through these channels. Every
// call up into the presentation runs inside the one guard, so an observer
// that causes emulation activity cannot re-enter the observation: what it
// causes is counted and dropped, never queued.
#pragma once

#include <cstdint>

// The observation guard: 0 free, 1 held.
extern int w16_obs_depth;

// The counters of the observation boundary. Cleared when the observation
// starts, then growing for the rest of the run.
inline constexpr int kObsDiagRing = 16;
struct ObsDiagEntry {
    uint32_t what = 0;   // address (selector:offset) or handle
    int16_t probe = -1;  // channel of the probe being delivered, -1 none
};
struct ObsDiag {
    uint32_t failed_reads = 0;        // memory reads refused by the readability rules
    uint32_t failed_handles = 0;      // handles of the wrong kind or dead
    uint32_t refused_seed = 0;        // reads that touched the random-number seed
    uint32_t skipped_calls = 0;       // events, ticks and probes dropped by the guard
    uint32_t rgn_overflows = 0;       // regions replaced by their bounding box
    ObsDiagEntry ring[kObsDiagRing];  // the last failures; entry = ring_count mod 16
    uint32_t ring_count = 0;
};
extern ObsDiag g_diag;

// 1 and the guard held when it was free; 0 and one skipped call counted when
// it was held.
int w16_obs_begin();
void w16_obs_end();
// Counts a region replaced by its bounding box while the guard is held.
void w16_obs_rgn_overflow();
