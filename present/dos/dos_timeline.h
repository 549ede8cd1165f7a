// Timelines: the DOS edition's animated screens were straight-line code that
// drew, waited for retraces, timer ticks or keys, faded and cycled the palette
// and dissolved between pages. Here each becomes a resumable program bound to
// a DosTimeline, which runs it against virtual time counted in DOS frames
// since its start: the program's waits end, and its fades, palette cycles and
// dissolves step, at the same DOS frames whatever the pace at which the owner
// feeds the timeline time. A late call replays every due step in order.
//
// The program's own operations (waits, effects, keys, ticks) take no timeline
// argument: they act on the timeline whose program is running, and are valid
// only while it runs. Called at any other time they count "seq" and do
// nothing. pdos_tl_step names its timeline, whose program must be running.
#pragma once

#include <cstdint>

#include "present/dos/dos_draw.h"
#include "present/dos/dos_effects.h"
#include "present/dos/dos_palette.h"
#include "present/dos/dos_surface.h"
#include "present/dos/dos_timing.h"

// Keys queued on one timeline, palette cycle slots (numbered 1..8 by the
// program), and the 32-bit program variables.
inline constexpr int32_t kDosTlKeys = 8;
inline constexpr int32_t kDosTlCycles = 8;
inline constexpr int32_t kDosTlVars = 32;
// Due waits replayed in one call, and tails completed by one finish.
inline constexpr uint32_t kDosTlMaxResumes = 65536;
// "No key" in the first-key copy; its time is then kDosTlNoTime.
inline constexpr uint16_t kDosTlNoKey = 0xFFFF;
inline constexpr uint64_t kDosTlNoTime = UINT64_MAX;

// Wait flags.
inline constexpr uint8_t kDosTlTail = 0x01;      // finish may complete the wait at once
inline constexpr uint8_t kDosTlWakeable = 0x02;  // pdos_tl_wake may end it
inline constexpr uint8_t kDosTlKeyBefore =
    0x80;  // a key was queued when a stepped key wait was set

enum class DosTlRun : uint8_t {
    idle = 0,
    running = 1,  // waiting for its wait to end
    holding = 2,
    ended = 3,  // the program returned 0
    abandoned = 4,
};

// Why the program is resumed.
enum class DosTlReason : uint8_t {
    start = 0,
    time = 1,   // the wait's time came
    key = 2,    // a key ended the wait
    woken = 3,  // pdos_tl_wake
    tail = 4,   // completed by pdos_tl_finish
};

enum class DosTlWait : uint8_t {
    none = 0,
    frames = 1,        // pdos_tl_wait_frames, pdos_tl_wait_until_frame
    tick = 2,          // pdos_tl_wait_tick
    tick_or_key = 3,   // pdos_tl_wait_tick_or_key
    key_step = 4,      // pdos_tl_wait_key_step
    due = 5,           // pdos_tl_wait_due
    dissolve = 6,      // pdos_tl_dissolve
    fade = 7,          // pdos_tl_fade
    key = 8,           // pdos_tl_wait_key
    hold = 9,          // pdos_tl_hold
    frame_or_key = 10  // pdos_tl_wait_frame_or_key
};

// The palettes of the current fade, shared by the timelines of one scene.
struct TimelineSession {
    uint8_t faded = 0;  // a fade has been set up before: the next starts without the extra frame
    DosDac from;
    DosDac target;
};

struct DosTimeline;
// A program returns 0 when it has ended, anything else to go on (after
// setting a wait).
using DosTlProgram = int32_t (*)(DosTimeline *tl);

// A palette cycle driven by the timeline.
struct DosTlCycle {
    DosCycle cycle;
    uint8_t rate = 0;  // frames a step
    uint8_t active = 0;
    int8_t direction = 1;  // +1 or -1
    uint32_t base = 0;     // the frame its steps count from
};

struct DosTlFade {
    uint8_t active = 0;
    uint32_t start = 0;   // the frame of its first step
    uint32_t frames = 0;  // its length in frames
};

struct DosTlDissolve {
    DosDissolve state;
    uint8_t active = 0;
    uint32_t start = 0;  // frames
    uint32_t end = 0;
};

struct DosTimeline {
    uint8_t entry = 0;  // the program's entry, given to pdos_tl_start
    DosTlRun run = DosTlRun::idle;
    DosTlReason reason = DosTlReason::start;
    uint8_t finishing = 0;       // 1 while pdos_tl_finish runs the tails
    uint8_t inside = 0;          // 1 while the program runs
    uint16_t program_state = 0;  // the program's place between resumes
    uint64_t start_us = 0;
    uint64_t now_us = 0;
    uint32_t frame = 0;  // frames since start up to which the effects have advanced
    uint32_t tick_base = kDosNever;
    uint32_t tune = 0;  // the value last given to pdos_tl_tune
    DosTlWait wait = DosTlWait::none;
    uint8_t wait_flags = 0;
    uint32_t wait_end = kDosNever;  // frame
    uint32_t wait_start = 0;        // frame
    uint64_t wait_floor_us = 0;     // when the wait was set: nothing ends it earlier
    uint32_t step_period = 0;       // stepped key wait, frames
    uint32_t step_count = 0;
    uint64_t first_key_us = kDosTlNoTime;  // a copy of the head of the key queue
    uint16_t first_key = kDosTlNoKey;
    uint8_t key_count = 0;
    uint64_t key_us[kDosTlKeys] = {};  // oldest first
    uint16_t keys[kDosTlKeys] = {};
    DosTlCycle cycles[kDosTlCycles];
    DosTlFade fade;
    DosTlDissolve dissolve;
    DosTlProgram program = nullptr;
    DosMachine *machine = nullptr;  // whose DAC and pages the effects change
    TimelineSession *session = nullptr;
    void *user = nullptr;
    DosLogFn log = nullptr;
    void *log_context = nullptr;
    uint32_t events = 0;  // operations logged since the last start
    int32_t vars[kDosTlVars] = {};
};

// ---- Control, by the owner (times in emulated microseconds) ------------------------------
void pdos_tl_session_init(TimelineSession *session);
// A null session binds the one shared default session.
void pdos_tl_bind(DosTimeline *tl, DosTlProgram program, DosMachine *machine,
                  TimelineSession *session, void *user);
void pdos_tl_set_log(DosTimeline *tl, DosLogFn fn, void *context);
void pdos_tl_start(DosTimeline *tl, uint8_t entry, uint64_t t_us);
void pdos_tl_run(DosTimeline *tl, uint64_t t_us);
void pdos_tl_key(DosTimeline *tl, uint64_t t_us, uint16_t key);
void pdos_tl_wake(DosTimeline *tl, uint64_t t_us);
void pdos_tl_abandon(DosTimeline *tl, uint64_t t_us);
void pdos_tl_finish(DosTimeline *tl, uint64_t t_us);
int32_t pdos_tl_running(const DosTimeline *tl);
uint32_t pdos_tl_frame_at(const DosTimeline *tl, uint64_t t_us);

// ---- Inside the program only ------------------------------------------------------------
// Waits: a second wait in one resume replaces the first (and counts "seq").
void pdos_tl_wait_frames(int32_t n);
void pdos_tl_wait_until_frame(uint32_t frame);
void pdos_tl_wait_tick(int32_t ticks);
void pdos_tl_wait_tick_or_key(int32_t ticks);
void pdos_tl_wait_key_step(uint32_t period, uint32_t count);
void pdos_tl_wait_due(int32_t ticks);
void pdos_tl_dissolve(int32_t page, uint16_t rate);
// Fades the DAC to target (not null) in steps of 6 frames.
void pdos_tl_fade(const DosDac *target, int32_t steps);
void pdos_tl_wait_key();
void pdos_tl_hold();
// frame kDosNever: no end frame, only a key ends it.
void pdos_tl_wait_frame_or_key(uint32_t frame);
void pdos_tl_tail();
void pdos_tl_wakeable();
// Slot n of 1..8 from the machine's DAC colours first..last; 1 when set up.
int32_t pdos_tl_cycle_setup(int32_t n, int32_t rate, int32_t first, int32_t last);
// +n turns slot n forward, -n backward.
void pdos_tl_cycle_start(int32_t n);
void pdos_tl_cycle_stop(int32_t n);
void pdos_tl_tune(uint32_t value);
uint32_t pdos_tl_tick();
int32_t pdos_tl_kbhit();
// The oldest key, removed; -1 when none.
int32_t pdos_tl_getkey();
void pdos_tl_flush();
void pdos_tl_step(DosTimeline *tl, const char *name, const char *site, int32_t value);
