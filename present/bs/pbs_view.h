// The Birth view: while the DOS presentation plays its world-history
// sequence alongside the game's own birth movie, the "windows" profile shows
// the game's movie at the DOS sequence's pace. The game's movie keeps running
// untouched; the view starts an interpreter on a snapshot of the game's
// movie player, moves it to the movie frame that matches the DOS sequence's
// phase (the warp) and composes a frame in which the movie window's visible
// client area shows the interpreter's picture in the interpreter's colours.
#pragma once

#include <cstdint>

#include "platform/w16/obs/w16_obs.h"
#include "present/bs/pbs_core.h"
#include "present/present_frame.h"

inline constexpr int32_t kBirthScenes = 8;
inline constexpr int32_t kBirthCaptions = 44;

// The DOS sequence's report of where it stands (the DOS presentation's
// pdos_bsync fills it).
enum BirthSyncPhase : int32_t {
    kBsyncNone = 0,
    kBsyncPre = 1,
    kBsyncFadeOut = 2,
    kBsyncFadeIn = 3,
    kBsyncPic = 4,
    kBsyncText = 5,
    kBsyncClear = 6,
    kBsyncBuilding = 7,
    kBsyncPostFade = 8,
    kBsyncSetup = 9,
    kBsyncAbandoned = 10,
};
struct BirthSync {
    int32_t phase = 0;
    int32_t k = 0;             // the scene or caption number of the phase
    uint32_t phase_start = 0;  // DOS frame at which the phase began
    uint32_t length = 0;       // the phase's length in DOS frames, 0 open-ended
    uint32_t frame = 0;        // the current DOS frame
    uint64_t start_us = 0;     // when the DOS sequence's timeline started
};
static_assert(sizeof(BirthSync) == 32, "BirthSync is a 32-byte record");

// One fade of the warp table: first and last frame, steps, ticks a step.
struct BirthWarpFade {
    int32_t first = 0, last = 0, steps = 0, ticks = 0;
};
// The warp table, built from the script at the start (1-based arrays).
struct BirthWarp {
    int32_t sw[kBirthScenes + 1] = {};
    BirthWarpFade fade_in[kBirthScenes + 1] = {};
    BirthWarpFade fade_out[kBirthScenes + 1] = {};
    int32_t ts[kBirthCaptions + 1] = {};
    int32_t te[kBirthCaptions + 1] = {};
    int32_t end = 0;
};

// View states.
enum BirthViewState : int32_t {
    kBsOff = 0,
    kBsStart = 1,
    kBsOn = 2,
    kBsHold = 3,
    kBsDone = 4,
};

// The observation hub's probes.
void pbs_view_on_probe(const ObsProbe *probe);
// Once per presentation tick, whatever profile is visible (now: the tick's
// time, for the log only).
void pbs_view_advance(uint64_t now_us);
// Each core frame's damage, while the view runs.
void pbs_view_core_damage(DirtyRect damage);
// 1 once after shown changed.
int32_t pbs_view_take_switch();
int32_t pbs_view_shown();
// While shown and a frame exists: the frame, its damage handed out and
// cleared; else none and an empty damage.
XrgbFrame *pbs_view_frame(DirtyRect *damage);
XrgbFrame *pbs_view_peek();
// 1 in the states start, on and hold.
int32_t pbs_view_active();
// 1 while the view is off and has no change of shown to report: a tick's
// advance and switch steps then have nothing to do.
int32_t pbs_view_idle();
// Frees the core, the frame and the buffer and clears the view, keeping the
// enabled flag and the log receiver.
void pbs_view_reset();
int32_t pbs_view_enabled();
void pbs_view_set_enabled(int32_t on);
// The receiver of the view's log lines (none by default: they are dropped).
void pbs_view_set_log(void (*log)(void *context, const char *line), void *context);
// The diagnostics line.
const char *pbs_view_diag();
// The warp table of a script: 0, or -1 with the reason.
int32_t pbs_warp_table(const BirthItem *items, int32_t count, BirthWarp *warp,
                       const char **message);
// The movie frame for the DOS sequence's report, never before f.
int32_t pbs_warp_frame(const BirthWarp *warp, const BirthSync *sync, int32_t f);
