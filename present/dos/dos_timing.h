// DOS time: the DOS edition paced its screens by the display's vertical
// retrace (a DOS frame, about 70 a second) and by a timer of about 60 ticks
// a second; the dos profile replays them against the emulated clock. The
// conversions every timeline, effect and blink uses, the generic 20-frame
// blink and the blink of the active unit on the play screen.
#pragma once

#include <cstdint>

// A DOS frame lasts 17024 periods of the 1,193,182 Hz timer clock.
inline constexpr uint64_t kDosPitHz = 1193182;
inline constexpr uint64_t kDosFramePits = 17024;
inline constexpr uint64_t kDosUsPerSecond = 1000000;
// Frame counts are capped; "never" is its own value.
inline constexpr uint32_t kDosFrameCap = (1u << 29) - 1;
inline constexpr uint32_t kDosNever = 0xFFFFFFFFu;
// Times before this far past a start are converted; later ones count as it.
inline constexpr uint64_t kDosUsLimit = uint64_t{1} << 40;
// The return fade's length in fade steps of 6 frames, and a blink's period.
inline constexpr int32_t kDosFadeStepFrames = 6;
inline constexpr uint32_t kDosBlinkPeriodFrames = 20;

// Whole frames from start_us to now_us (0 when now is before the start).
uint32_t pdos_frames_since(uint64_t start_us, uint64_t now_us);
// Microseconds of f frames (rounded up; f capped).
uint64_t pdos_frames_us(uint32_t frames);
// Ticks to frames and frames to ticks.
uint32_t pdos_tick_frame(uint32_t ticks);
uint32_t pdos_ticks_after(uint32_t frames);
// The end frame of a wait of n frames from the frame now.
uint32_t pdos_wait_end(uint32_t now, int32_t n);
// The end frame of a wait of ticks counted from the tick base frame.
uint32_t pdos_tick_wait_end(uint32_t now, uint32_t tick_base, int32_t ticks);
uint32_t pdos_fade_frames(int32_t steps);
uint16_t pdos_fade_weight(uint32_t step, uint32_t steps);
uint32_t pdos_fade_duration(int32_t steps, int32_t flag);
uint32_t pdos_cycle_rate(int32_t rate);
uint32_t pdos_cycle_steps(uint32_t base, uint32_t now, uint32_t rate, uint32_t limit);
// Pixels a dissolve copies a frame at a rate, and the frames it takes.
int32_t pdos_dissolve_rate(uint16_t rate);
uint32_t pdos_dissolve_frames(uint16_t rate);

// A blink of 10 frames on, 10 off from its start.
struct DosBlink {
    uint64_t start_us = 0;
    uint8_t active = 0;
};
void pdos_blink_restart(DosBlink *blink, uint64_t now_us);
int32_t pdos_blink_on(const DosBlink *blink, uint64_t now_us);
// The time of the next change; kDosNever when inactive.
uint64_t pdos_blink_next(const DosBlink *blink, uint64_t now_us);

// The blink of the active unit on the play screen.
struct UnitBlink {
    uint8_t active = 0;
    uint8_t held = 0;
    uint8_t phase = 0;  // 0 none, 1 first half of the period, 2 second half or held
    int16_t nation = 0;
    int16_t unit = 0;
    int16_t x = 0;  // map square
    int16_t y = 0;
    uint64_t start_us = 0;
    uint32_t generation = 0;  // raised by every change
};
void pdos_ub_reset();
void pdos_ub_start(int32_t nation, int32_t unit, int32_t x, int32_t y, uint64_t now_us);
void pdos_ub_stop();
// Holds phase 2 while hold is set, restarting the clock when it ends: 1 when
// the phase changed.
int32_t pdos_ub_update(uint64_t now_us, int32_t hold);
const UnitBlink *pdos_ub();
// The phase the blink has at a time, and the time of its next change.
int32_t pdos_ub_phase_at(uint64_t now_us);
uint64_t pdos_ub_next(uint64_t now_us);
