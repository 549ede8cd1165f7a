/*
 * Runs scripted programs against a clock supplied by the caller, counted in frames from a start
 * time. A program is a function that is resumed, performs its operations, sets one wait and
 * returns nonzero to go on. The run loop finds when that wait ends, brings fades, colour cycles
 * and dissolves up to that moment, and only then resumes the program. Operations find their
 * timeline through a shared current pointer, so they work only while a program is being called.
 * Fade palettes and the first-fade flag live in a session that several timelines can share.
 */
#include "present/dos/dos_timeline.h"

#include <algorithm>
#include <cstring>

#include "present/dos/dos_diag.h"
#include "present/dos/dos_timing.h"

namespace {

// The timeline whose program runs; the program's operations act on it.
DosTimeline *g_tl_current = nullptr;
// The session of timelines bound without one.
TimelineSession g_tl_default_session;

constexpr int32_t kTlFirstSlot = 1;

// Frame sums are formed in 64 bits and clamped here, so a long wait or effect cannot wrap round to
// an early frame.
uint32_t tl_cap(uint64_t frame) {
    return static_cast<uint32_t>(std::min<uint64_t>(frame, kDosFrameCap));
}

// An ended timeline is not live, yet pdos_tl_run still advances its effects; only idle and
// abandoned ones stand still.
bool tl_live(const DosTimeline *tl) {
    return tl->run == DosTlRun::running || tl->run == DosTlRun::holding;
}

// Events are counted even without a log. The record lives on the stack, so a log function must
// copy what it wants to keep.
void tl_log(DosTimeline *tl, const char *name, const char *site, int32_t value) {
    ++tl->events;
    if (tl->log == nullptr) return;
    DosLogRecord r;
    r.name = name;
    r.site = site != nullptr ? site : "-";
    r.program = tl->entry;
    r.step = tl->frame;
    r.time_us = tl->now_us;
    r.value = value;
    tl->log(tl->log_context, &r);
}

// The running program's timeline, or null after counting "seq".
DosTimeline *tl_inside() {
    DosTimeline *tl = g_tl_current;
    if (tl == nullptr || tl->inside == 0) {
        pdos_diag_note(kDosDiagSeq);
        return nullptr;
    }
    return tl;
}

void tl_clear_wait(DosTimeline *tl) {
    tl->wait = DosTlWait::none;
    tl->wait_flags = 0;
    tl->wait_end = kDosNever;
    tl->step_period = 0;
    tl->step_count = 0;
}

// Mirrors the head of the key queue for tl_wait_due, so it has to run after every change to the
// queue.
void tl_refresh_first_key(DosTimeline *tl) {
    if (tl->key_count == 0) {
        tl->first_key_us = kDosTlNoTime;
        tl->first_key = kDosTlNoKey;
        return;
    }
    tl->first_key_us = tl->key_us[0];
    tl->first_key = tl->keys[0];
}

// n must not exceed key_count, or the number left goes negative.
void tl_drop_keys(DosTimeline *tl, int32_t n) {
    const int32_t left = tl->key_count - n;
    std::memmove(tl->key_us, tl->key_us + n, sizeof tl->key_us[0] * left);
    std::memmove(tl->keys, tl->keys + n, sizeof tl->keys[0] * left);
    tl->key_count = static_cast<uint8_t>(left);
    tl_refresh_first_key(tl);
}

// Stop: every effect inactive, no wait, no keys, abandoned.
void tl_stop(DosTimeline *tl) {
    for (DosTlCycle &c : tl->cycles) c.active = 0;
    tl->fade.active = 0;
    tl->dissolve.active = 0;
    tl_clear_wait(tl);
    tl->key_count = 0;
    tl_refresh_first_key(tl);
    tl->run = DosTlRun::abandoned;
}

uint64_t tl_frame_time(const DosTimeline *tl, uint32_t frame) {
    return tl->start_us + pdos_frames_us(frame);
}

// When the current wait ends and why; false when nothing ends it.
bool tl_wait_due(const DosTimeline *tl, uint64_t *when_us, DosTlReason *why) {
    const bool keys = tl->key_count > 0;
    const uint64_t key_us = std::max(tl->first_key_us, tl->wait_floor_us);
    uint32_t end = tl->wait_end;
    DosTlReason reason = DosTlReason::time;
    switch (tl->wait) {
        case DosTlWait::frames:
        case DosTlWait::tick:
        case DosTlWait::due:
        case DosTlWait::dissolve:
        case DosTlWait::fade:
            break;
        case DosTlWait::tick_or_key:
        case DosTlWait::frame_or_key:
            // A key counts only when strictly earlier than the end frame; at the same instant the
            // wait ends by time.
            if (keys && (end == kDosNever || key_us < tl_frame_time(tl, end))) {
                *when_us = key_us;
                *why = DosTlReason::key;
                return true;
            }
            break;
        case DosTlWait::key_step:
            // A key was already queued when the wait was set, so there is no step boundary to look
            // for.
            if ((tl->wait_flags & kDosTlKeyBefore) != 0) {
                *when_us = tl->wait_floor_us;
                *why = DosTlReason::key;
                return true;
            }
            if (keys && tl->step_period != 0) {
                // The step boundary after the first key, unless that is the end.
                const uint32_t p = tl->step_period;
                const uint32_t key_frame = pdos_frames_since(tl->start_us, tl->first_key_us);
                // With start 100, period 4 and count 10, a key in frame 109 gives n = 3 and ends
                // the wait at frame 112. A key on boundary 108 also gives 112. A key in frame 137
                // gives n = 10, so the normal end at 140 stands, with time as the reason.
                const uint64_t n =
                    key_frame < tl->wait_start ? 1 : (uint64_t{key_frame} - tl->wait_start) / p + 1;
                if (n < tl->step_count) {
                    end = tl_cap(tl->wait_start + n * p);
                    reason = DosTlReason::key;
                }
            }
            break;
        case DosTlWait::key:
            if (!keys) return false;
            *when_us = key_us;
            *why = DosTlReason::key;
            return true;
        case DosTlWait::hold:
        case DosTlWait::none:
            return false;
    }
    // A frame-or-key wait set with kDosNever gets here when no key is queued, and stays open.
    if (end == kDosNever) return false;
    *when_us = std::max(tl_frame_time(tl, end), tl->wait_floor_us);
    *why = reason;
    return true;
}

// An effect step due between two frames.
struct TlEvent {
    uint32_t frame = 0;
    int32_t slot = 0;  // -1 the fade, else the cycle slot
    uint32_t steps = 0;
    uint16_t weight = 0;
};

// Advances the fade, the cycles and the dissolve from the current frame to b,
// each effect once at the last frame on which it stepped.
void tl_advance(DosTimeline *tl, uint32_t b) {
    const uint32_t a = tl->frame;
    if (b <= a) return;
    TlEvent events[1 + kDosTlCycles];
    int32_t count = 0;
    DosTlFade &fade = tl->fade;
    if (fade.active != 0 && b >= fade.start) {
        // e is the fade's last frame. For a start of 11 and 4 frames it is 14: advancing from 10
        // to 12 applies step 2 of 4, and going on to 20 applies step 4 and ends the fade.
        const uint32_t e = tl_cap(uint64_t{fade.start} + fade.frames - 1);
        const uint32_t last = std::min(b, e);
        if (last > a) {
            events[count++] =
                TlEvent{last, -1, 0, pdos_fade_weight(last - fade.start + 1, fade.frames)};
        }
        if (b >= e) fade.active = 0;
    }
    for (int32_t i = 0; i < kDosTlCycles; ++i) {
        const DosTlCycle &c = tl->cycles[i];
        if (c.active == 0 || c.rate == 0) continue;
        // Steps are counted from the cycle's base, not from the last call, so splitting an advance
        // into smaller ones loses none. With base 100, rate 5 and 3 steps by b, the event falls on
        // frame 115.
        const uint32_t by_a = pdos_cycle_steps(c.base, a, c.rate, kDosNever);
        const uint32_t by_b = pdos_cycle_steps(c.base, b, c.rate, kDosNever);
        if (by_b > by_a) events[count++] = TlEvent{c.base + c.rate * by_b, i, by_b - by_a, 0};
    }
    // By frame; at equal frames the fade, then the slots in order (as listed).
    std::stable_sort(events, events + count,
                     [](const TlEvent &x, const TlEvent &y) { return x.frame < y.frame; });
    DosDac *dac = &tl->machine->dac;
    for (int32_t k = 0; k < count; ++k) {
        const TlEvent &ev = events[k];
        if (ev.slot < 0) {
            pdos_fade_step(dac, &tl->session->from, &tl->session->target, ev.weight);
        } else {
            DosTlCycle &c = tl->cycles[ev.slot];
            pdos_cycle_advance(&c.cycle, dac, c.direction, ev.steps);
        }
    }
    DosTlDissolve &d = tl->dissolve;
    if (d.active != 0) {
        const uint32_t from = std::max(a, d.start);
        const uint32_t to = std::min(b, d.end);
        // Unlike the palette effects, a dissolve runs each of its frames: from 100 to 103 it
        // performs 100, 101 and 102. The end frame itself is not performed.
        for (uint32_t f = from; f < to; ++f) pdos_dissolve_frame(&d.state, tl->machine);
        if (b >= d.end) d.active = 0;
    }
    tl->frame = b;
}

void tl_advance_to(DosTimeline *tl, uint64_t t_us) {
    tl_advance(tl, pdos_frames_since(tl->start_us, t_us));
}

// Resumes the program with a reason; it sets its next wait or ends.
void tl_resume(DosTimeline *tl, DosTlReason reason) {
    tl->reason = reason;
    tl_clear_wait(tl);
    tl->run = DosTlRun::running;
    if (tl->program == nullptr) {
        tl->run = DosTlRun::ended;
        tl_log(tl, "end", nullptr, 0);
        return;
    }
    // The outer timeline is put back afterwards, so a program may itself run another timeline.
    DosTimeline *const outer = g_tl_current;
    g_tl_current = tl;
    tl->inside = 1;
    const int32_t more = tl->program(tl);
    tl->inside = 0;
    g_tl_current = outer;
    if (more == 0) {
        tl->run = DosTlRun::ended;
        tl_log(tl, "end", nullptr, 0);
    } else if (tl->wait == DosTlWait::hold) {
        tl->run = DosTlRun::holding;
    } else if (tl->wait == DosTlWait::none) {
        // A program that goes on must say what it waits for.
        pdos_diag_note(kDosDiagSeq);
        tl->run = DosTlRun::ended;
        tl_log(tl, "end", nullptr, -1);
    }
}

void tl_abandon_now(DosTimeline *tl) {
    tl_stop(tl);
    tl_log(tl, "abandon", nullptr, 0);
}

// Sets the current wait of the running program: nullptr when none runs.
DosTimeline *tl_set_wait(DosTlWait kind, const char *name, int32_t value) {
    DosTimeline *tl = tl_inside();
    if (tl == nullptr) return nullptr;
    if (tl->wait != DosTlWait::none) pdos_diag_note(kDosDiagSeq);
    tl_clear_wait(tl);
    tl->wait = kind;
    tl->wait_start = tl->frame;
    tl->wait_floor_us = tl->now_us;
    tl_log(tl, name, nullptr, value);
    return tl;
}

// Slots are numbered from 1 to kDosTlCycles; other numbers give null, and the callers then do
// nothing more.
DosTlCycle *tl_slot(DosTimeline *tl, int32_t n) {
    if (n < kTlFirstSlot || n > kDosTlCycles) return nullptr;
    return &tl->cycles[n - kTlFirstSlot];
}

}  // namespace

void pdos_tl_session_init(TimelineSession *session) {
    *session = TimelineSession{};
}

// Resets the whole timeline, its log included, so pdos_tl_set_log has to come after this.
// Timelines bound without a session share the default one, and with it the fade palettes and the
// first-fade flag.
void pdos_tl_bind(DosTimeline *tl, DosTlProgram program, DosMachine *machine,
                  TimelineSession *session, void *user) {
    *tl = DosTimeline{};
    tl->program = program;
    tl->machine = machine;
    tl->session = session != nullptr ? session : &g_tl_default_session;
    tl->user = user;
}

void pdos_tl_set_log(DosTimeline *tl, DosLogFn fn, void *context) {
    tl->log = fn;
    tl->log_context = context;
}

// Keeps the binding and the log and resets all else, so a timeline can be started again at any
// point. Without a machine it is abandoned before the program is called.
void pdos_tl_start(DosTimeline *tl, uint8_t entry, uint64_t t_us) {
    const DosTimeline kept = *tl;
    *tl = DosTimeline{};
    tl->program = kept.program;
    tl->machine = kept.machine;
    tl->session = kept.session != nullptr ? kept.session : &g_tl_default_session;
    tl->user = kept.user;
    tl->log = kept.log;
    tl->log_context = kept.log_context;
    tl->entry = entry;
    tl->start_us = t_us;
    tl->now_us = t_us;
    tl->run = DosTlRun::running;
    tl_log(tl, "start", nullptr, entry);
    if (tl->machine == nullptr) {
        pdos_diag_note(kDosDiagSeq);
        tl_abandon_now(tl);
        return;
    }
    tl_resume(tl, DosTlReason::start);
    // Waits of zero length set by the first call end at this same time.
    pdos_tl_run(tl, t_us);
}

// Calls with a time before now_us are ignored, so callers may repeat a time but not go back.
void pdos_tl_run(DosTimeline *tl, uint64_t t_us) {
    if (tl->run == DosTlRun::idle || tl->run == DosTlRun::abandoned || t_us < tl->now_us) return;
    for (uint32_t due = 0; tl_live(tl); ++due) {
        uint64_t when_us = 0;
        DosTlReason why = DosTlReason::time;
        if (!tl_wait_due(tl, &when_us, &why) || when_us > t_us) break;
        // Stops a program whose waits keep ending without the clock getting past t_us, which would
        // otherwise loop forever.
        if (due == kDosTlMaxResumes) {
            pdos_diag_note(kDosDiagSeq);
            tl_abandon_now(tl);
            return;
        }
        // Effects come first, so the program sees the palette and pages as they stand in the frame
        // it resumes in.
        tl_advance_to(tl, when_us);
        tl->now_us = when_us;
        tl_resume(tl, why);
    }
    // Effects also move on between two waits, and after the program has ended.
    tl_advance_to(tl, t_us);
    tl->now_us = t_us;
}

// A key dated before now_us is taken as arriving now.
void pdos_tl_key(DosTimeline *tl, uint64_t t_us, uint16_t key) {
    if (!tl_live(tl)) return;
    const uint64_t at_us = std::max(t_us, tl->now_us);
    // Waits due by this time end first, by time, before the key can count. The second run lets the
    // key end the wait that is then current. Keys beyond kDosTlKeys are dropped.
    pdos_tl_run(tl, at_us);
    if (tl_live(tl) && tl->key_count < kDosTlKeys) {
        tl->key_us[tl->key_count] = at_us;
        tl->keys[tl->key_count] = key;
        ++tl->key_count;
        tl_refresh_first_key(tl);
    }
    pdos_tl_run(tl, at_us);
}

void pdos_tl_wake(DosTimeline *tl, uint64_t t_us) {
    if (!tl_live(tl)) return;
    const uint64_t at_us = std::max(t_us, tl->now_us);
    pdos_tl_run(tl, at_us);
    // A wake that meets any other wait is lost; it is not remembered for a later hold.
    if (tl_live(tl) && (tl->wait == DosTlWait::hold || (tl->wait_flags & kDosTlWakeable) != 0)) {
        tl_resume(tl, DosTlReason::woken);
        pdos_tl_run(tl, at_us);
    }
}

// Work due up to t_us is still done; a time before now_us skips that but still stops the timeline.
void pdos_tl_abandon(DosTimeline *tl, uint64_t t_us) {
    if (tl->run == DosTlRun::idle || tl->run == DosTlRun::abandoned) return;
    pdos_tl_run(tl, t_us);
    tl_abandon_now(tl);
}

// Runs to t_us, then plays out waits marked as tail without moving the clock: the effect waited
// for jumps to its end and the program goes straight on. The first wait without the mark ends
// this, and everything is stopped.
void pdos_tl_finish(DosTimeline *tl, uint64_t t_us) {
    if (tl->run == DosTlRun::idle || tl->run == DosTlRun::abandoned) return;
    pdos_tl_run(tl, t_us);
    tl->finishing = 1;
    for (uint32_t tails = 0; tl_live(tl) && (tl->wait_flags & kDosTlTail) != 0; ++tails) {
        if (tails == kDosTlMaxResumes) {
            pdos_diag_note(kDosDiagSeq);
            break;
        }
        if (tl->wait == DosTlWait::fade && tl->fade.active != 0) {
            // The step equals the frame count, so this is the same weight the fade would have on
            // its last frame.
            pdos_fade_step(&tl->machine->dac, &tl->session->from, &tl->session->target,
                           pdos_fade_weight(tl->fade.frames, tl->fade.frames));
            tl->fade.active = 0;
        }
        if (tl->wait == DosTlWait::dissolve && tl->dissolve.active != 0) {
            pdos_dissolve_finish(&tl->dissolve.state, tl->machine);
            tl->dissolve.active = 0;
        }
        tl_log(tl, "tail", nullptr, static_cast<int32_t>(tl->wait));
        tl_resume(tl, DosTlReason::tail);
    }
    tl->finishing = 0;
    tl_stop(tl);
    tl_log(tl, "finish", nullptr, 0);
}

int32_t pdos_tl_running(const DosTimeline *tl) {
    return tl_live(tl) ? 1 : 0;
}

// Only reads the clock: the answer can be ahead of tl->frame, as nothing is advanced. Idle and
// abandoned timelines report the frame they stopped at.
uint32_t pdos_tl_frame_at(const DosTimeline *tl, uint64_t t_us) {
    if (tl->run == DosTlRun::idle || tl->run == DosTlRun::abandoned) return tl->frame;
    return pdos_frames_since(tl->start_us, t_us);
}

// ---- The program's operations ----------------------------------------------------------------

void pdos_tl_wait_frames(int32_t n) {
    DosTimeline *tl = tl_set_wait(DosTlWait::frames, "wait", n);
    if (tl != nullptr) tl->wait_end = pdos_wait_end(tl->frame, n);
}

void pdos_tl_wait_until_frame(uint32_t frame) {
    DosTimeline *tl = tl_set_wait(DosTlWait::frames, "wait_until", static_cast<int32_t>(frame));
    // A frame already past ends the wait at the current frame.
    if (tl != nullptr) tl->wait_end = std::max(tl->frame, frame);
}

void pdos_tl_wait_tick(int32_t ticks) {
    DosTimeline *tl = tl_set_wait(DosTlWait::tick, "wait_tick", ticks);
    // Ticks are counted from tick_base, which pdos_tl_tune sets, not from the start of the wait.
    if (tl != nullptr) tl->wait_end = pdos_tick_wait_end(tl->frame, tl->tick_base, ticks);
}

void pdos_tl_wait_tick_or_key(int32_t ticks) {
    DosTimeline *tl = tl_set_wait(DosTlWait::tick_or_key, "wait_tick_key", ticks);
    if (tl != nullptr) tl->wait_end = pdos_tick_wait_end(tl->frame, tl->tick_base, ticks);
}

void pdos_tl_wait_key_step(uint32_t period, uint32_t count) {
    DosTimeline *tl =
        tl_set_wait(DosTlWait::key_step, "wait_key_step", static_cast<int32_t>(period));
    if (tl == nullptr) return;
    tl->step_period = period;
    tl->step_count = count;
    // A zero period or count makes a wait that ends at once, by time.
    const uint64_t length = period == 0 || count == 0 ? 0 : uint64_t{period} * count;
    tl->wait_end = tl_cap(tl->frame + length);
    if (tl->key_count > 0 && count != 0) tl->wait_flags |= kDosTlKeyBefore;
}

void pdos_tl_wait_due(int32_t ticks) {
    DosTimeline *tl = tl_set_wait(DosTlWait::due, "wait_due", ticks);
    if (tl != nullptr) tl->wait_end = pdos_tick_wait_end(tl->frame, tl->tick_base, ticks);
}

void pdos_tl_dissolve(int32_t page, uint16_t rate) {
    DosTimeline *tl = tl_set_wait(DosTlWait::dissolve, "dissolve", page);
    if (tl == nullptr) return;
    DosTlDissolve &d = tl->dissolve;
    pdos_dissolve_start(&d.state, page, rate);
    const uint32_t frames = pdos_dissolve_frames(rate);
    // From frame 100 with 50 frames, the steps fall on 100 to 149 and the wait ends at 150. Page
    // 0, a page out of range or a zero frame count completes the dissolve immediately, and the
    // wait ends in the current frame.
    if (page >= 1 && page < kDosPages && frames > 0) {
        d.active = 1;
        d.start = tl->frame;
        d.end = tl_cap(uint64_t{tl->frame} + frames);
    } else {
        pdos_dissolve_finish(&d.state, tl->machine);
        d.active = 0;
        d.start = tl->frame;
        d.end = tl->frame;
    }
    tl->wait_end = d.end;
}

void pdos_tl_fade(const DosDac *target, int32_t steps) {
    DosTimeline *tl = tl_set_wait(DosTlWait::fade, "fade", steps);
    if (tl == nullptr) return;
    TimelineSession *s = tl->session;
    // Both palettes are copied, so the caller may change target afterwards. A fade on another
    // timeline of the same session overwrites them.
    std::memcpy(s->from.colours, tl->machine->dac.colours, sizeof s->from.colours);
    std::memcpy(s->target.colours, target->colours, sizeof s->target.colours);
    const uint32_t frames = pdos_fade_frames(steps);
    // The first fade of a session starts one frame later.
    const uint64_t c = uint64_t{tl->frame} + (s->faded != 0 ? 0 : 1);
    s->faded = 1;
    tl->fade.active = frames > 0 ? 1 : 0;
    // For 4 frames set in frame 10, a later fade steps on 11 to 14 and the first of a session on
    // 12 to 15. The wait ends on the last step's frame, so the program resumes with that step
    // applied.
    tl->fade.start = tl_cap(c + 1);
    tl->fade.frames = frames;
    tl->wait_end = tl_cap(c + frames);
}

// Ending the wait leaves the key queued. Unless the program takes or flushes it, the next key wait
// ends at once.
void pdos_tl_wait_key() {
    tl_set_wait(DosTlWait::key, "wait_key", 0);
}

void pdos_tl_hold() {
    DosTimeline *tl = tl_set_wait(DosTlWait::hold, "hold", 0);
    if (tl != nullptr) tl->wait_flags |= kDosTlWakeable;
}

void pdos_tl_wait_frame_or_key(uint32_t frame) {
    DosTimeline *tl =
        tl_set_wait(DosTlWait::frame_or_key, "wait_frame_key", static_cast<int32_t>(frame));
    if (tl != nullptr && frame != kDosNever) tl->wait_end = std::max(tl->frame, frame);
}

void pdos_tl_tail() {
    DosTimeline *tl = tl_inside();
    if (tl != nullptr && tl->wait != DosTlWait::none) tl->wait_flags |= kDosTlTail;
}

void pdos_tl_wakeable() {
    DosTimeline *tl = tl_inside();
    if (tl != nullptr && tl->wait != DosTlWait::none) tl->wait_flags |= kDosTlWakeable;
}

// Leaves the slot stopped; pdos_tl_cycle_start has to follow. Returns 0 outside a program or for a
// bad slot.
int32_t pdos_tl_cycle_setup(int32_t n, int32_t rate, int32_t first, int32_t last) {
    DosTimeline *tl = tl_inside();
    if (tl == nullptr) return 0;
    tl_log(tl, "cycle_setup", nullptr, n);
    DosTlCycle *c = tl_slot(tl, n);
    if (c == nullptr) return 0;
    c->rate = static_cast<uint8_t>(pdos_cycle_rate(rate));
    c->active = 0;
    return pdos_cycle_setup(&c->cycle, &tl->machine->dac, first, last);
}

void pdos_tl_cycle_start(int32_t n) {
    DosTimeline *tl = tl_inside();
    if (tl == nullptr) return;
    tl_log(tl, "cycle_start", nullptr, n);
    // The sign gives the direction and the size gives the slot: -2 runs slot 2 backwards.
    // Restarting counts the steps from the current frame again, and a zero rate leaves the slot
    // inactive.
    DosTlCycle *c = tl_slot(tl, n < 0 ? -n : n);
    if (c == nullptr) return;
    c->direction = static_cast<int8_t>(n < 0 ? -1 : 1);
    c->base = tl->frame;
    c->active = c->rate != 0 ? 1 : 0;
}

void pdos_tl_cycle_stop(int32_t n) {
    DosTimeline *tl = tl_inside();
    if (tl == nullptr) return;
    tl_log(tl, "cycle_stop", nullptr, n);
    DosTlCycle *c = tl_slot(tl, n);
    if (c != nullptr) c->active = 0;
}

void pdos_tl_tune(uint32_t value) {
    DosTimeline *tl = tl_inside();
    if (tl == nullptr) return;
    // Makes the current frame tick 0 for later tick waits and pdos_tl_tick.
    tl->tick_base = tl->frame;
    tl->tune = value;
    tl_log(tl, "tune", nullptr, static_cast<int32_t>(value));
}

uint32_t pdos_tl_tick() {
    const DosTimeline *tl = tl_inside();
    if (tl == nullptr || tl->tick_base == kDosNever || tl->frame < tl->tick_base) return 0;
    return pdos_ticks_after(tl->frame - tl->tick_base);
}

int32_t pdos_tl_kbhit() {
    const DosTimeline *tl = tl_inside();
    return tl != nullptr && tl->key_count > 0 ? 1 : 0;
}

// Takes the oldest key. Keys are 16-bit values, so -1 can only mean that there is none.
int32_t pdos_tl_getkey() {
    DosTimeline *tl = tl_inside();
    if (tl == nullptr || tl->key_count == 0) return -1;
    const int32_t key = tl->keys[0];
    tl_drop_keys(tl, 1);
    tl_log(tl, "getkey", nullptr, key);
    return key;
}

void pdos_tl_flush() {
    DosTimeline *tl = tl_inside();
    if (tl == nullptr) return;
    const int32_t n = tl->key_count;
    tl_drop_keys(tl, n);
    tl_log(tl, "flush", nullptr, n);
}

// Takes its timeline as an argument instead of using the current one, but still requires that
// timeline's program to be in a call.
void pdos_tl_step(DosTimeline *tl, const char *name, const char *site, int32_t value) {
    if (tl == nullptr || tl->inside == 0) {
        pdos_diag_note(kDosDiagSeq);
        return;
    }
    tl_log(tl, name, site, value);
}
