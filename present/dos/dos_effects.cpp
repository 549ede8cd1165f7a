/*
 * Counts effect starts by name, passes log records to a callback and fades the play palette back
 * in, all from one global state. A closing screen leaves its exit mode with pdos_fx_exit_set;
 * pdos_fx_return takes it up and sets the starting colours, and pdos_fx_return_run then moves them
 * towards the saved target by elapsed time. The DAC itself is not remembered, so the caller passes
 * the same one to these calls until the fade ends or is abandoned.
 */
#include "present/dos/dos_effects.h"

#include <algorithm>
#include <cstring>

#include "present/dos/dos_diag.h"
#include "present/dos/dos_palette.h"
#include "present/dos/dos_random.h"
#include "present/dos/dos_timing.h"

namespace {

struct FxName {
    char name[kDosFxNameMax + 1] = {};
    uint32_t count = 0;
};

struct FxState {
    FxName names[kDosFxNames];
    int32_t used = 0;
    uint32_t spare = 0;  // the starts of names past the eighth
    ReturnFade fade;
    uint32_t diag[kDosReturnDiagCount] = {};
    DosLogFn log = nullptr;
    void *log_context = nullptr;
};

FxState g_dos_fx;

size_t cut_length(const char *name) {
    size_t n = 0;
    while (n < kDosFxNameMax && name[n] != '\0') ++n;
    return n;
}

// Compares only the cut length, then requires the stored name to end there, so "ab" does not find
// a stored "abc", while a 30-character name finds the entry made from its first 23.
FxName *fx_find(const char *name) {
    if (name == nullptr) name = "";
    const size_t n = cut_length(name);
    for (int32_t i = 0; i < g_dos_fx.used; ++i) {
        FxName &e = g_dos_fx.names[i];
        if (std::strncmp(e.name, name, n) == 0 && e.name[n] == '\0') return &e;
    }
    return nullptr;
}

void fx_log(const char *event, uint32_t step, uint64_t time_us, int32_t value) {
    if (g_dos_fx.log == nullptr) return;
    DosLogRecord r;
    r.name = event;
    r.program = kDosReturnProgram;
    r.step = step;
    r.time_us = time_us;
    r.value = value;
    g_dos_fx.log(g_dos_fx.log_context, &r);
}

// Jumps to the target colours so that no half-faded palette stays behind.
void finish_abandoned(DosDac *play, uint64_t now_us) {
    ReturnFade &f = g_dos_fx.fade;
    std::memcpy(play->colours, f.target.colours, sizeof play->colours);
    ++play->generation;
    f.active = 0;
    ++g_dos_fx.diag[kDosReturnAbandoned];
    fx_log("return_fade_abandon", f.frames_done, now_us, static_cast<int32_t>(f.frames_done));
}

}  // namespace

void pdos_fx_reset() {
    const DosLogFn fn = g_dos_fx.log;
    void *const context = g_dos_fx.log_context;
    g_dos_fx = FxState{};
    g_dos_fx.log = fn;
    g_dos_fx.log_context = context;
}

void pdos_fx_set_log(DosLogFn fn, void *context) {
    g_dos_fx.log = fn;
    g_dos_fx.log_context = context;
}

uint32_t pdos_fx_start(const char *name) {
    if (name == nullptr) name = "";
    FxName *e = fx_find(name);
    if (e == nullptr && g_dos_fx.used < kDosFxNames) {
        e = &g_dos_fx.names[g_dos_fx.used++];
        // The buffer starts zeroed and is one byte longer than the longest cut name, so this copy
        // needs no terminator of its own.
        std::memcpy(e->name, name, cut_length(name));
        e->count = 0;
    }
    // A ninth name gets no entry: it draws from the shared spare count, and pdos_fx_count keeps
    // answering 0 for it.
    if (e == nullptr) {
        pdos_diag_note(kDosDiagSeq);
        return g_dos_fx.spare++;
    }
    return e->count++;
}

uint32_t pdos_fx_count(const char *name) {
    const FxName *e = fx_find(name);
    return e != nullptr ? e->count : 0;
}

void pdos_fx_rand(uint32_t *state, const char *name, uint32_t value) {
    pdos_srand(state, pdos_effect_seed(name, value));
}

void pdos_fx_exit_set(int32_t mode) {
    const bool fades = mode == static_cast<int32_t>(DosExitMode::from_black) ||
                       mode == static_cast<int32_t>(DosExitMode::from_palette);
    // Stored plus one so that 0 can mean none: from_palette, 2, is kept as 3. An unknown mode
    // counts as plain.
    g_dos_fx.fade.pending = (fades ? mode : static_cast<int32_t>(DosExitMode::plain)) + 1;
}

int32_t pdos_fx_exit_pending() {
    return g_dos_fx.fade.pending - 1;
}

int32_t pdos_fx_return(DosDac *play, const DosDac *from, uint64_t now_us) {
    ReturnFade &f = g_dos_fx.fade;
    if (f.pending == 0) return -1;
    const int32_t mode = f.pending - 1;
    f.pending = 0;
    // An unfinished fade must end before play is saved as the new target, or its half-faded
    // colours would become the final ones.
    if (f.active != 0) finish_abandoned(play, now_us);
    ++g_dos_fx.diag[mode];
    fx_log("return", 0, now_us, mode);
    if (mode == static_cast<int32_t>(DosExitMode::plain)) return mode;
    f.target = *play;
    if (mode == static_cast<int32_t>(DosExitMode::from_black)) {
        f.from = DosDac{};
    } else {
        f.from = from != nullptr ? *from : *play;
    }
    f.start_us = now_us;
    f.length_frames = pdos_fade_frames(kDosReturnSteps);
    f.frames_done = 0;
    f.active = 1;
    std::memcpy(play->colours, f.from.colours, sizeof play->colours);
    ++play->generation;
    return mode;
}

int32_t pdos_fx_return_run(DosDac *play, uint64_t now_us) {
    ReturnFade &f = g_dos_fx.fade;
    if (f.active == 0) return 0;
    // Progress comes from the clock, so late calls skip frames: with 30 frames, a call at frame 12
    // followed by one at 40 goes straight to 30.
    const uint32_t frames = std::min(pdos_frames_since(f.start_us, now_us), f.length_frames);
    if (frames > f.frames_done) {
        pdos_fade_step(play, &f.from, &f.target, pdos_fade_weight(frames, f.length_frames));
        f.frames_done = frames;
    }
    if (f.frames_done < f.length_frames) return 1;
    ++g_dos_fx.diag[kDosReturnCompleted];
    f.active = 0;
    // Logs the planned end time rather than now_us, so a late call does not shift it.
    fx_log("return_fade_end", f.frames_done, f.start_us + pdos_frames_us(f.length_frames),
           static_cast<int32_t>(f.length_frames));
    return 0;
}

void pdos_fx_return_abandon(DosDac *play, uint64_t now_us) {
    if (g_dos_fx.fade.active == 0) return;
    finish_abandoned(play, now_us);
}

int32_t pdos_fx_return_active() {
    return g_dos_fx.fade.active;
}

uint64_t pdos_fx_return_end_us() {
    const ReturnFade &f = g_dos_fx.fade;
    return f.active != 0 ? f.start_us + pdos_frames_us(f.length_frames) : 0;
}

const uint32_t *pdos_fx_return_diag() {
    return g_dos_fx.diag;
}
