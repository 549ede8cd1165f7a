/*
 * Checks the timing and random-number functions with fixed inputs and worked results. Frame counts
 * turn into microseconds and back, and the waits, fades, colour cycles, dissolves and blinks are
 * counted in those frames. The generator keeps its state in a variable of the caller, while the
 * unit blink and the call counter live outside the tests, so one is reset first and the other
 * compared by difference. The unit blink steps build on each other and must stay in order.
 */
#include <cstdint>

#include "present/dos/dos_random.h"
#include "present/dos/dos_timing.h"
#include "tests/support/zan_test.h"

namespace dos_timing_test_cpp {

using DosTiming = ZanTest;

TEST_F(DosTiming, FramesAndMicrosecondsConvertByThePitClock) {
    const struct {
        // From kDosFrameCap upwards the time stays the same, and kDosNever gives that time too, so
        // a huge count cannot overflow.
        uint32_t frames;
        uint64_t us;
    } to_us[] = {{0, 0},
                 {1, 14268},
                 {70, 998742},
                 {kDosFrameCap, 7659929825345ull},
                 {kDosFrameCap + 5, 7659929825345ull},
                 {kDosNever, 7659929825345ull}};
    for (const auto &c : to_us) EXPECT_EQ(pdos_frames_us(c.frames), c.us) << c.frames;
    const struct {
        // A frame counts once its full time has passed: 14267 us after the start is still 0
        // frames, 14268 us is 1. A clock before the start gives 0 instead of wrapping, and very
        // long spans stop at 77062822.
        uint64_t start, now;
        uint32_t frames;
    } since[] = {{0, 1000000, 70},
                 {500, 500 + 14267, 0},
                 {500, 500 + 14268, 1},
                 {9000, 10, 0},
                 {0, uint64_t{1} << 40, 77062822},
                 {0, ~uint64_t{0}, 77062822}};
    for (const auto &c : since) EXPECT_EQ(pdos_frames_since(c.start, c.now), c.frames) << c.now;
    // A frame count converted to time and back is the same count.
    for (uint32_t f = 0; f < 5000; f += 7)
        EXPECT_EQ(pdos_frames_since(100, 100 + pdos_frames_us(f)), f);
}

TEST_F(DosTiming, WaitsEndWhereTheDosProgramWouldHaveStoppedWaiting) {
    EXPECT_EQ(pdos_wait_end(40, 0), 40u);
    EXPECT_EQ(pdos_wait_end(40, -3), 40u);
    EXPECT_EQ(pdos_wait_end(40, 10), 50u);
    EXPECT_EQ(pdos_wait_end(kDosFrameCap - 2, 10), kDosFrameCap);
    EXPECT_EQ(pdos_wait_end(kDosNever, 10), kDosNever);
    EXPECT_EQ(pdos_tick_wait_end(40, kDosNever, 5), kDosNever);  // no tick base: never
    // The wait ends at the tick base plus the ticks turned into frames, but not before the current
    // frame: base 30 with 0 ticks would be 30, so frame 40 is the answer.
    EXPECT_EQ(pdos_tick_wait_end(40, 30, 0), 40u);
    EXPECT_EQ(pdos_tick_wait_end(40, 30, 6), 40u);  // ended before now
    EXPECT_EQ(pdos_tick_wait_end(10, 30, 7), 38u);  // 7 ticks: 8 frames
    EXPECT_EQ(pdos_tick_wait_end(10, kDosFrameCap - 1, 7), kDosFrameCap);
    const struct {
        uint32_t ticks, frames;
    } ticks[] = {{0, 0}, {1, 1}, {6, 6}, {7, 8}, {12, 13}, {13, 15}};
    for (const auto &c : ticks) EXPECT_EQ(pdos_tick_frame(c.ticks), c.frames) << c.ticks;
    // This is the inverse of pdos_tick_frame: tick 7 falls on frame 8, so at frame 7 only 6 ticks
    // have passed.
    EXPECT_EQ(pdos_ticks_after(7), 6u);
    EXPECT_EQ(pdos_ticks_after(14), 12u);
    EXPECT_EQ(pdos_ticks_after(6), 6u);
}

TEST_F(DosTiming, FadesCyclesAndDissolvesHaveTheirPace) {
    EXPECT_EQ(pdos_fade_frames(5), 30u);
    // The low byte alone counts: 256 + 2 is taken as 2, and 2 x 6 frames is 12.
    EXPECT_EQ(pdos_fade_frames(256 + 2), 12u);
    EXPECT_EQ(pdos_fade_duration(5, 0), 30u);
    EXPECT_EQ(pdos_fade_duration(5, 1), 31u);
    const struct {
        // The weight does not rise in a straight line: 29 of 30 gives 65511, where a line would
        // give about 63350. Zero steps, or a step past the last, give the full 65535.
        uint32_t step, steps;
        uint16_t weight;
    } weights[] = {{0, 30, 0},    {30, 30, 65535}, {29, 30, 65511}, {31, 30, 65535},
                   {1, 1, 65535}, {1, 0, 65535},   {1, 2, 65535},   {1, 3, 32768}};
    for (const auto &c : weights)
        EXPECT_EQ(pdos_fade_weight(c.step, c.steps), c.weight) << c.step << "/" << c.steps;
    EXPECT_EQ(pdos_cycle_rate(0x1FF), 0xFFu);
    EXPECT_EQ(pdos_cycle_steps(10, 40, 5, 100), 6u);
    // The limit cuts the span short: (20 - 10) / 5 is 2 steps, where frame 40 would give 6.
    EXPECT_EQ(pdos_cycle_steps(10, 40, 5, 20), 2u);
    EXPECT_EQ(pdos_cycle_steps(10, 40, 0, 100), 0u);
    EXPECT_EQ(pdos_cycle_steps(50, 40, 5, 100), 0u);
    const struct {
        // The pixels per frame are 8800 / rate, at least 1, and the 64000 pixels of the screen are
        // divided by that, rounded up: rate 100 gives 88 a frame and 728 frames. Rate 0 does it at
        // once.
        uint16_t rate;
        int32_t per_frame;
        uint32_t frames;
    } dissolves[] = {
        {0, 64000, 0}, {1, 8800, 8}, {100, 88, 728}, {8800, 1, 64000}, {9000, 1, 64000}};
    for (const auto &c : dissolves) {
        EXPECT_EQ(pdos_dissolve_rate(c.rate), c.per_frame) << c.rate;
        EXPECT_EQ(pdos_dissolve_frames(c.rate), c.frames) << c.rate;
    }
}

TEST_F(DosTiming, TheGeneratorIsTheDosCLibrarys) {
    uint32_t state = 0;
    const uint64_t calls = pdos_rand_calls();
    pdos_srand(&state, 1);
    const int32_t want[] = {41, 18467, 6334, 26500,
                            19169};  // the C library's first values for seed 1
    for (int32_t w : want) EXPECT_EQ(pdos_rand(&state), w);
    pdos_srand(&state, 0);
    EXPECT_EQ(pdos_random(&state, 10), 0);  // from 2531011: 38 x 10 / 32768
    EXPECT_EQ(state, 2531011u);
    // Two seedings, five pdos_rand and one pdos_random make 8, so seeding counts as a call.
    EXPECT_EQ(pdos_rand_calls() - calls, 8u);
    pdos_srand(&state, 1);
    EXPECT_EQ(pdos_random(&state, 32767), static_cast<int16_t>(41 * 32767 / 32768));
    pdos_srand(&state, 7);
    for (int32_t i = 0; i < 1000; ++i) {
        const int16_t r = pdos_random(&state, 6);
        ASSERT_TRUE(r >= 0 && r < 6);
    }
}

TEST_F(DosTiming, EffectSeedsAreFnv1aOverTheNameAndTheValue) {
    // FNV-1a of "foobar" is 0xbf9cf968: the name "fo" with the value "obar".
    const uint32_t obar = 'o' | 'b' << 8 | 'a' << 16 | 'r' << 24;
    // The 32-bit hash is folded to 16 bits by XOR of its halves: 0xf968 ^ 0xbf9c is 0x46f4. The
    // value's bytes go in lowest first.
    EXPECT_EQ(pdos_effect_seed("fo", obar), (0xbf9cf968u ^ 0xbf9cu) & 0xFFFF);
    // No name: the four bytes alone; FNV-1a of "abcd" is 0xce3479bd.
    const uint32_t abcd = 'a' | 'b' << 8 | 'c' << 16 | 'd' << 24;
    EXPECT_EQ(pdos_effect_seed(nullptr, abcd), (0xce3479bdu ^ 0xce34u) & 0xFFFF);
    EXPECT_EQ(pdos_effect_seed("", abcd), pdos_effect_seed(nullptr, abcd));
}

TEST_F(DosTiming, BlinkIsOnForTenFramesOfEveryTwenty) {
    DosBlink b;
    EXPECT_EQ(pdos_blink_on(&b, 0), 0);
    EXPECT_EQ(pdos_blink_next(&b, 0), kDosNever);
    const uint64_t start = 1000000;
    pdos_blink_restart(&b, start);
    EXPECT_EQ(pdos_blink_on(&b, start - 1), 0);
    EXPECT_EQ(pdos_blink_next(&b, start - 1), start);
    EXPECT_EQ(pdos_blink_on(&b, start), 1);
    EXPECT_EQ(pdos_blink_on(&b, start + pdos_frames_us(10) - 1), 1);
    EXPECT_EQ(pdos_blink_on(&b, start + pdos_frames_us(10)), 0);
    EXPECT_EQ(pdos_blink_on(&b, start + pdos_frames_us(20)), 1);
    EXPECT_EQ(pdos_blink_next(&b, start + 5), start + pdos_frames_us(10));
    // On the very moment of a change, the next change is the one after it.
    EXPECT_EQ(pdos_blink_next(&b, start + pdos_frames_us(10)), start + pdos_frames_us(20));
}

TEST_F(DosTiming, UnitBlinkHoldsAndRestartsWhenReleased) {
    pdos_ub_reset();
    uint32_t gen = pdos_ub()->generation;
    EXPECT_EQ(pdos_ub_update(0, 0), 0);
    pdos_ub_stop();  // not active: nothing
    EXPECT_EQ(pdos_ub()->generation, gen);
    const uint64_t t0 = 5000000;
    pdos_ub_start(3, 17, 40, 22, t0);
    EXPECT_EQ(pdos_ub()->generation, ++gen);
    EXPECT_EQ(pdos_ub()->phase, 1);
    EXPECT_EQ(pdos_ub()->unit, 17);
    EXPECT_EQ(pdos_ub_update(t0 + pdos_frames_us(9), 0), 0);
    EXPECT_EQ(pdos_ub_next(t0), t0 + pdos_frames_us(10));
    EXPECT_EQ(pdos_ub_update(t0 + pdos_frames_us(10), 0), 1);
    EXPECT_EQ(pdos_ub()->phase, 2);
    EXPECT_EQ(pdos_ub()->generation, ++gen);
    // Held: phase 2 whatever the time, no change reported.
    const uint64_t t1 = t0 + pdos_frames_us(25);
    // Without the hold, 25 frames would fall in the third span of ten and give phase 1.
    EXPECT_EQ(pdos_ub_update(t1, 1), 0);
    EXPECT_EQ(pdos_ub()->held, 1);
    EXPECT_EQ(pdos_ub_phase_at(t1), 2);
    EXPECT_EQ(pdos_ub_next(t1), kDosNever);
    // Released: phase 1 for ten frames from the release.
    const uint64_t t2 = t1 + 777777;
    // The release counts as a change and moves start_us to now, so the new phase 1 lasts its full
    // ten frames.
    EXPECT_EQ(pdos_ub_update(t2, 0), 1);
    EXPECT_EQ(pdos_ub()->phase, 1);
    EXPECT_EQ(pdos_ub()->start_us, t2);
    EXPECT_EQ(pdos_ub_update(t2 + pdos_frames_us(10) - 1, 0), 0);
    EXPECT_EQ(pdos_ub_update(t2 + pdos_frames_us(10), 0), 1);
    pdos_ub_stop();
    EXPECT_EQ(pdos_ub()->active, 0);
    EXPECT_EQ(pdos_ub()->phase, 0);
    EXPECT_EQ(pdos_ub_phase_at(t2), 0);
}

}  // namespace dos_timing_test_cpp
