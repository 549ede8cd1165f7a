// The DOS effects that are not timelines: named effect counters with their
// random seeds, the effect log, and the return fade (the fade back into the
// play screen after a whole DOS screen closes).
#pragma once

#include <cstdint>

#include "present/dos/dos_surface.h"

// One record of the effect and timeline log.
struct DosLogRecord {
    const char *name = "";  // the event
    const char *site = "-";
    int32_t program = 0;  // the program id (kDosReturnProgram for the return fade)
    uint32_t step = 0;
    uint64_t time_us = 0;
    int32_t value = 0;
};
using DosLogFn = void (*)(void *context, const DosLogRecord *record);
inline constexpr int32_t kDosReturnProgram = 3;

// Named effect counters: 8 names of at most 23 characters (longer names are
// cut), and one spare entry that further names share.
inline constexpr int32_t kDosFxNames = 8;
inline constexpr int32_t kDosFxNameMax = 23;
// The return fade: 5 fade steps of 6 frames.
inline constexpr int32_t kDosReturnSteps = 5;

// Exit modes a closing screen asks for.
enum class DosExitMode : int32_t { plain = 0, from_black = 1, from_palette = 2 };

struct ReturnFade {
    int32_t pending = 0;  // 0 none, else the exit mode plus one
    uint8_t active = 0;
    uint64_t start_us = 0;
    uint32_t length_frames = 0;
    uint32_t frames_done = 0;
    DosDac from;
    DosDac target;
};

// The return counters.
enum DosReturnDiag : int32_t {
    kDosReturnPlain = 0,
    kDosReturnBlack = 1,
    kDosReturnPalette = 2,
    kDosReturnCompleted = 3,
    kDosReturnAbandoned = 4,
    kDosReturnDiagCount = 5,
};

void pdos_fx_reset();
void pdos_fx_set_log(DosLogFn fn, void *context);
// The name's count before this start.
uint32_t pdos_fx_start(const char *name);
uint32_t pdos_fx_count(const char *name);
void pdos_fx_rand(uint32_t *state, const char *name, uint32_t value);

void pdos_fx_exit_set(int32_t mode);
// The pending exit mode, -1 when none.
int32_t pdos_fx_exit_pending();
// Starts the pending return: the exit mode used, -1 when none was pending.
int32_t pdos_fx_return(DosDac *play, const DosDac *from, uint64_t now_us);
// 1 while the fade still runs.
int32_t pdos_fx_return_run(DosDac *play, uint64_t now_us);
void pdos_fx_return_abandon(DosDac *play, uint64_t now_us);
int32_t pdos_fx_return_active();
uint64_t pdos_fx_return_end_us();
const uint32_t *pdos_fx_return_diag();
