/*
 * Tests the state shared by the effects: counters kept under short names, and the palette fade
 * shown on a return. For a fade, an exit mode is set first, pdos_fx_return consumes it and starts
 * the fade at a given time, and pdos_fx_return_run then rewrites the palette in place according to
 * the clock. The fade ends on its thirtieth frame or when abandoned, and either way the target
 * palette is left in place. The fixture resets this state before each test and gathers log records
 * in g_log for checking.
 */
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "present/dos/dos_diag.h"
#include "present/dos/dos_effects.h"
#include "present/dos/dos_palette.h"
#include "present/dos/dos_random.h"
#include "present/dos/dos_timing.h"
#include "tests/support/zan_test.h"

namespace dos_effects_test_cpp {

struct Logged {
    std::string name;
    int32_t program;
    uint64_t time_us;
    int32_t value;
};
std::vector<Logged> g_log;

// The context must come back as the pointer registered in SetUp. The name is copied into a string,
// so an entry does not depend on the record after the callback returns.
void keep(void *context, const DosLogRecord *r) {
    EXPECT_EQ(context, &g_log);
    EXPECT_STREQ(r->site, "-");
    g_log.push_back(Logged{r->name, r->program, r->time_us, r->value});
}

class DosEffects : public ZanTest {
  protected:
    void SetUp() override {
        ZanTest::SetUp();
        pdos_diag_reset();
        pdos_fx_set_log(keep, &g_log);
        pdos_fx_reset();
        // Cleared after the reset, so a record logged by the reset itself would not shift the
        // indexes the tests use.
        g_log.clear();
        // A gradient within the DAC's range of 0 to 63: colour 70 becomes 6, 57, 40.
        for (int32_t i = 0; i < kDosColours; ++i)
            pdos_dac_set(&play_, i, i & 63, 63 - (i & 63), 40);
    }
    void TearDown() override {
        pdos_fx_set_log(nullptr, nullptr);
        ZanTest::TearDown();
    }
    DosDac play_;
};

TEST_F(DosEffects, NamedCountersCutLongNamesAndShareASpareEntry) {
    EXPECT_EQ(pdos_fx_count("fade"), 0u);
    // A start returns how many starts came before it, while pdos_fx_count gives the total so far.
    EXPECT_EQ(pdos_fx_start("fade"), 0u);
    EXPECT_EQ(pdos_fx_start("fade"), 1u);
    EXPECT_EQ(pdos_fx_count("fade"), 2u);
    // Names are told apart by their first 23 characters.
    EXPECT_EQ(pdos_fx_start("abcdefghijklmnopqrstuvwXYZ"), 0u);
    EXPECT_EQ(pdos_fx_start("abcdefghijklmnopqrstuvw"), 1u);
    EXPECT_EQ(pdos_fx_count("abcdefghijklmnopqrstuvw-other"), 2u);
    EXPECT_EQ(pdos_fx_count("abcdefghijklmnopqrstuv"), 0u);
    // With "fade" and the 23-letter name these six fill eight entries. The names that were only
    // queried took none, or "seq" would already have counted.
    for (int32_t i = 0; i < 6; ++i) pdos_fx_start(("n" + std::to_string(i)).c_str());
    EXPECT_EQ(pdos_diag_count(kDosDiagSeq), 0u);
    // A 9th and 10th name share the spare entry and count "seq".
    EXPECT_EQ(pdos_fx_start("ninth"), 0u);
    EXPECT_EQ(pdos_fx_start("tenth"), 1u);
    EXPECT_EQ(pdos_diag_count(kDosDiagSeq), 2u);
    // A name in the spare entry has no count of its own, although its start was made.
    EXPECT_EQ(pdos_fx_count("ninth"), 0u);
    EXPECT_EQ(pdos_fx_start("fade"), 2u);

    uint32_t a = 0;
    uint32_t b = 0;
    pdos_fx_rand(&a, "sparks", 3);
    pdos_fx_rand(&b, "sparks", 3);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, pdos_effect_seed("sparks", 3));
    // The number is part of the seed as well as the name, so 4 gives b a different state from 3.
    pdos_fx_rand(&b, "sparks", 4);
    EXPECT_NE(a, b);
    pdos_fx_reset();
    EXPECT_EQ(pdos_fx_count("fade"), 0u);
}

TEST_F(DosEffects, AReturnFadeFromBlackReachesThePlayPaletteOnItsThirtiethFrame) {
    // Copied first, because starting the fade overwrites play_ with black.
    const DosDac target = play_;
    EXPECT_EQ(pdos_fx_exit_pending(), -1);
    // With no exit mode pending, nothing starts and -1 is returned.
    EXPECT_EQ(pdos_fx_return(&play_, nullptr, 0), -1);
    pdos_fx_exit_set(1);
    EXPECT_EQ(pdos_fx_exit_pending(), 1);
    const uint64_t t0 = 2000000;
    EXPECT_EQ(pdos_fx_return(&play_, nullptr, t0), 1);
    EXPECT_EQ(pdos_fx_exit_pending(), -1);
    EXPECT_EQ(pdos_fx_return_active(), 1);
    EXPECT_EQ(pdos_fx_return_end_us(), t0 + pdos_frames_us(30));
    for (int32_t i = 0; i < kDosDacBytes; ++i) ASSERT_EQ(play_.colours[i], 0);
    const DosDac black{};
    for (uint32_t f = 1; f <= 30; ++f) {
        const int32_t running = pdos_fx_return_run(&play_, t0 + pdos_frames_us(f));
        DosDac want;
        // Each expected frame is mixed from black and the target directly, not from the frame
        // before, so rounding cannot build up over the fade.
        pdos_fade_step(&want, &black, &target, pdos_fade_weight(f, 30));
        ASSERT_EQ(std::memcmp(play_.colours, want.colours, kDosDacBytes), 0) << f;
        EXPECT_EQ(running, f < 30 ? 1 : 0) << f;
    }
    EXPECT_EQ(std::memcmp(play_.colours, target.colours, kDosDacBytes), 0);
    EXPECT_EQ(pdos_fx_return_active(), 0);
    EXPECT_EQ(pdos_fx_return_end_us(), 0u);
    // A late run finds no fade; the log size checked below shows that it records no second end.
    EXPECT_EQ(pdos_fx_return_run(&play_, t0 + pdos_frames_us(40)), 0);
    const uint32_t *d = pdos_fx_return_diag();
    EXPECT_EQ(d[kDosReturnBlack], 1u);
    EXPECT_EQ(d[kDosReturnCompleted], 1u);
    ASSERT_EQ(g_log.size(), 2u);
    EXPECT_EQ(g_log[0].name, "return");
    EXPECT_EQ(g_log[0].value, 1);
    EXPECT_EQ(g_log[0].program, kDosReturnProgram);
    EXPECT_EQ(g_log[1].name, "return_fade_end");
    EXPECT_EQ(g_log[1].time_us, t0 + pdos_frames_us(30));
    EXPECT_EQ(g_log[1].value, 30);
}

TEST_F(DosEffects, ASecondReturnFinishesTheFirstAtItsTarget) {
    const DosDac target = play_;
    pdos_fx_exit_set(1);
    pdos_fx_return(&play_, nullptr, 0);
    pdos_fx_return_run(&play_, pdos_frames_us(12));
    // From a given palette: the new fade starts there, towards the first's target.
    DosDac from;
    pdos_dac_fill(&from, 10, 20, 30);
    pdos_fx_exit_set(2);
    // play_ stands at frame 12 of the first fade here. The target must be restored before the new
    // fade adopts it, or the half-dark palette would become the final one.
    EXPECT_EQ(pdos_fx_return(&play_, &from, pdos_frames_us(13)), 2);
    EXPECT_EQ(std::memcmp(play_.colours, from.colours, kDosDacBytes), 0);
    pdos_fx_return_run(&play_, pdos_frames_us(13 + 30));
    EXPECT_EQ(std::memcmp(play_.colours, target.colours, kDosDacBytes), 0);
    const uint32_t *d = pdos_fx_return_diag();
    EXPECT_EQ(d[kDosReturnAbandoned], 1u);
    EXPECT_EQ(d[kDosReturnPalette], 1u);
    EXPECT_EQ(g_log[1].name, "return_fade_abandon");
    // The value is the last frame that was run, 12, not the frame 13 at which the second return
    // came.
    EXPECT_EQ(g_log[1].value, 12);
}

TEST_F(DosEffects, ModesThatShowNoChange) {
    const DosDac target = play_;
    // Any other mode is plain: the play palette stays as it is.
    pdos_fx_exit_set(7);
    EXPECT_EQ(pdos_fx_exit_pending(), 0);
    EXPECT_EQ(pdos_fx_return(&play_, nullptr, 5), 0);
    EXPECT_EQ(pdos_fx_return_active(), 0);
    // From a given palette with none given: from the play palette itself.
    pdos_fx_exit_set(2);
    // Start and target are the same palette, so every step of this fade must reproduce it exactly.
    EXPECT_EQ(pdos_fx_return(&play_, nullptr, 10), 2);
    for (uint32_t f = 0; f <= 30; f += 3) {
        pdos_fx_return_run(&play_, 10 + pdos_frames_us(f));
        ASSERT_EQ(std::memcmp(play_.colours, target.colours, kDosDacBytes), 0) << f;
    }
    // Only the mode 7 return counts as plain; mode 2 without a palette is still a fade.
    EXPECT_EQ(pdos_fx_return_diag()[kDosReturnPlain], 1u);
}

TEST_F(DosEffects, AbandonRestoresTheTargetOnlyWhileAFadeRuns) {
    const DosDac target = play_;
    // With no fade running this must not count as an abandonment.
    pdos_fx_return_abandon(&play_, 0);
    EXPECT_EQ(pdos_fx_return_diag()[kDosReturnAbandoned], 0u);
    pdos_fx_exit_set(1);
    pdos_fx_return(&play_, nullptr, 0);
    pdos_fx_return_run(&play_, pdos_frames_us(4));
    pdos_fx_return_abandon(&play_, pdos_frames_us(5));
    EXPECT_EQ(std::memcmp(play_.colours, target.colours, kDosDacBytes), 0);
    EXPECT_EQ(pdos_fx_return_active(), 0);
    EXPECT_EQ(pdos_fx_return_diag()[kDosReturnAbandoned], 1u);
    EXPECT_EQ(g_log.back().name, "return_fade_abandon");
    EXPECT_EQ(g_log.back().value, 4);
}

}  // namespace dos_effects_test_cpp
