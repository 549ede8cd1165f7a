/*
 * Turns elapsed microseconds into whole frames and back in integer arithmetic, and works out from
 * frame counts when waits, fades, palette cycles and dissolves end. These conversions keep no
 * state. Both blinks derive their phase from a start time through the same two helpers. The active
 * unit's blink lives in one shared record, whose stored phase moves on only when pdos_ub_update is
 * called; pdos_ub_phase_at and pdos_ub_next just read it.
 */
#include "present/dos/dos_timing.h"

#include <algorithm>

namespace {

constexpr uint64_t kFrameNumerator = kDosFramePits * kDosUsPerSecond;  // us x PIT Hz per frame
constexpr uint32_t kTicksPerGroup = 6;                                 // 6 ticks take 7 frames
constexpr uint32_t kFramesPerGroup = 7;
constexpr uint32_t kFadeStepsMask = 0xFF;
constexpr uint32_t kCycleRateMask = 0xFF;
constexpr int32_t kDissolveAtOnce = 64000;  // every pixel of a page
constexpr int32_t kDissolveSpeed = 8800;    // pixels a frame at rate 1
constexpr uint32_t kHalfPeriod = kDosBlinkPeriodFrames / 2;

UnitBlink g_dos_ub;

uint32_t frame_cap(uint64_t frames) {
    return static_cast<uint32_t>(std::min<uint64_t>(frames, kDosFrameCap));
}

// The phase in a running (not held) period.
uint8_t period_phase(uint64_t start_us, uint64_t now_us) {
    return pdos_frames_since(start_us, now_us) % kDosBlinkPeriodFrames < kHalfPeriod ? 1 : 2;
}

// The time of the next half-period boundary after now.
uint64_t next_half(uint64_t start_us, uint64_t now_us) {
    if (now_us < start_us) return start_us;
    const uint32_t f = pdos_frames_since(start_us, now_us);
    // Goes one half past the current one, so a boundary reached now is not returned again: frame
    // 10 gives frame 20.
    return start_us + pdos_frames_us((f / kHalfPeriod + 1) * kHalfPeriod);
}

}  // namespace

uint32_t pdos_frames_since(uint64_t start_us, uint64_t now_us) {
    if (now_us <= start_us) return 0;
    // The limit keeps the product below within 64 bits: 2^40 x 1193182 is about 1.3e18.
    const uint64_t t = std::min(now_us - start_us, kDosUsLimit);
    return static_cast<uint32_t>(t * kDosPitHz / kFrameNumerator);
}

uint64_t pdos_frames_us(uint32_t frames) {
    const uint64_t f = std::min(frames, kDosFrameCap);
    // Rounding up gives the first microsecond at which pdos_frames_since counts the frame: one
    // frame is about 14267.73 us, so 14268 counts as 1 and 14267 still as 0.
    return (f * kFrameNumerator + kDosPitHz - 1) / kDosPitHz;
}

uint32_t pdos_tick_frame(uint32_t ticks) {
    if (ticks == 0) return 0;
    // Every seventh frame brings no tick: tick 6 falls on frame 6, tick 7 on frame 8.
    return ticks + (ticks - 1) / kTicksPerGroup;
}

uint32_t pdos_ticks_after(uint32_t frames) {
    return frames - frames / kFramesPerGroup;
}

uint32_t pdos_wait_end(uint32_t now, int32_t n) {
    if (now == kDosNever) return kDosNever;
    if (n <= 0) return now;
    // Added in 64 bits so the sum cannot wrap, then capped so a long wait is not mistaken for
    // kDosNever.
    return frame_cap(uint64_t{now} + static_cast<uint32_t>(n));
}

uint32_t pdos_tick_wait_end(uint32_t now, uint32_t tick_base, int32_t ticks) {
    if (ticks <= 0) return now;
    if (tick_base == kDosNever) return kDosNever;
    const auto t = static_cast<uint32_t>(ticks);
    const uint64_t end = uint64_t{tick_base} + t + (t - 1) / kTicksPerGroup;
    // Ticks count from the base, so a wait set late ends at once: base 100 and 7 ticks give frame
    // 108, but 110 if now is 110.
    return std::max(now, frame_cap(end));
}

uint32_t pdos_fade_frames(int32_t steps) {
    return (static_cast<uint32_t>(steps) & kFadeStepsMask) * kDosFadeStepFrames;
}

uint16_t pdos_fade_weight(uint32_t step, uint32_t steps) {
    constexpr uint32_t kFull = 65535;
    if (step == 0) return 0;
    if (steps < 2) return kFull;
    // Dividing by steps - 1 brings the weight to about full one step early: of 5 steps each adds
    // 16384, and step 4 reaches 65536, clipped to fit 16 bits.
    const uint64_t w = uint64_t{std::min(step, steps)} * (65536 / (steps - 1));
    return static_cast<uint16_t>(std::min<uint64_t>(w, kFull));
}

uint32_t pdos_fade_duration(int32_t steps, int32_t flag) {
    return static_cast<uint32_t>(kDosFadeStepFrames * steps + (flag != 0 ? 1 : 0));
}

uint32_t pdos_cycle_rate(int32_t rate) {
    return static_cast<uint32_t>(rate) & kCycleRateMask;
}

uint32_t pdos_cycle_steps(uint32_t base, uint32_t now, uint32_t rate, uint32_t limit) {
    const uint32_t m = std::min(limit, now);
    if (rate == 0 || m <= base) return 0;
    return (m - base) / rate;
}

int32_t pdos_dissolve_rate(uint16_t rate) {
    if (rate == 0) return kDissolveAtOnce;
    // Rates above 8800 divide to 0; the minimum of 1 also spares pdos_dissolve_frames a division
    // by zero.
    return std::max(1, kDissolveSpeed / rate);
}

uint32_t pdos_dissolve_frames(uint16_t rate) {
    if (rate == 0) return 0;
    const auto per_frame = static_cast<uint32_t>(pdos_dissolve_rate(rate));
    // A partly used last frame counts whole: rate 3 copies 2933 pixels a frame and takes 22
    // frames.
    return (kDissolveAtOnce + per_frame - 1) / per_frame;
}

void pdos_blink_restart(DosBlink *blink, uint64_t now_us) {
    blink->start_us = now_us;
    blink->active = 1;
}

int32_t pdos_blink_on(const DosBlink *blink, uint64_t now_us) {
    if (blink->active == 0 || now_us < blink->start_us) return 0;
    return period_phase(blink->start_us, now_us) == 1 ? 1 : 0;
}

uint64_t pdos_blink_next(const DosBlink *blink, uint64_t now_us) {
    if (blink->active == 0) return kDosNever;
    return next_half(blink->start_us, now_us);
}

void pdos_ub_reset() {
    // The count survives the reset and still rises, so a reader comparing generations sees the
    // change.
    const uint32_t generation = g_dos_ub.generation;
    g_dos_ub = UnitBlink{};
    g_dos_ub.generation = generation + 1;
}

void pdos_ub_start(int32_t nation, int32_t unit, int32_t x, int32_t y, uint64_t now_us) {
    g_dos_ub.active = 1;
    g_dos_ub.held = 0;
    g_dos_ub.phase = 1;
    g_dos_ub.nation = static_cast<int16_t>(nation);
    g_dos_ub.unit = static_cast<int16_t>(unit);
    g_dos_ub.x = static_cast<int16_t>(x);
    g_dos_ub.y = static_cast<int16_t>(y);
    g_dos_ub.start_us = now_us;
    ++g_dos_ub.generation;
}

void pdos_ub_stop() {
    if (g_dos_ub.active == 0) return;
    g_dos_ub.active = 0;
    g_dos_ub.phase = 0;
    ++g_dos_ub.generation;
}

int32_t pdos_ub_update(uint64_t now_us, int32_t hold) {
    if (g_dos_ub.active == 0) return 0;
    uint8_t phase = 2;
    if (hold != 0) {
        g_dos_ub.held = 1;
    } else {
        if (g_dos_ub.held != 0) {
            g_dos_ub.held = 0;
            // A released blink begins a fresh first half, so this call reports a change from the
            // held phase 2.
            g_dos_ub.start_us = now_us;
        }
        phase = period_phase(g_dos_ub.start_us, now_us);
    }
    if (phase == g_dos_ub.phase) return 0;
    g_dos_ub.phase = phase;
    ++g_dos_ub.generation;
    return 1;
}

const UnitBlink *pdos_ub() {
    return &g_dos_ub;
}

int32_t pdos_ub_phase_at(uint64_t now_us) {
    if (g_dos_ub.active == 0) return 0;
    if (g_dos_ub.held != 0) return 2;
    return period_phase(g_dos_ub.start_us, now_us);
}

uint64_t pdos_ub_next(uint64_t now_us) {
    if (g_dos_ub.active == 0 || g_dos_ub.held != 0) return kDosNever;
    return next_half(g_dos_ub.start_us, now_us);
}
