/*
 * Checks the DOS timeline through programs that set one wait per resume, driven at chosen
 * microsecond times with their log rows and screen state compared. Each test binds a program to a
 * timeline, a machine and usually a session, starts it, then passes in time, keys and wakes. The
 * operations a program calls mostly name no timeline; they act on the one whose program is being
 * resumed, so the tests call them from inside a step unless misuse is the point. The last part
 * plays one long show at many call rates and demands identical results each time.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "present/dos/dos_diag.h"
#include "present/dos/dos_draw.h"
#include "present/dos/dos_palette.h"
#include "present/dos/dos_timeline.h"
#include "present/dos/dos_timing.h"
#include "tests/support/zan_test.h"

namespace dos_timeline_test_cpp {

// An invented start time, away from 0 so that times since start matter.
constexpr uint64_t kT0 = 7000003;

// Frames are not a whole number of microseconds: 70 of them last 998,742, while 70 times 14,268
// would be 998,760. Times are therefore taken from pdos_frames_us for the whole frame count, not
// by multiplying a rounded frame length. extra_us places an event inside a frame.
uint64_t at(uint32_t frame, int64_t extra_us = 0) {
    return kT0 + pdos_frames_us(frame) + extra_us;
}

// The rows own their strings, so they stay valid whatever becomes of the record they were made
// from. The defaulted comparison covers each field, including the microsecond time, so comparing
// two logs also compares when each thing happened.
struct LogRow {
    std::string name;
    std::string site;
    int32_t program;
    uint32_t frame;
    uint64_t time_us;
    int32_t value;
    bool operator==(const LogRow &) const = default;
};

// The log hook: context has to be the vector handed to pdos_tl_set_log, and that vector has to
// outlive the logging. The record's step goes into the row's frame.
void keep(void *context, const DosLogRecord *r) {
    static_cast<std::vector<LogRow> *>(context)->push_back(
        LogRow{r->name, r->site, r->program, r->step, r->time_us, r->value});
}

// FNV-1a, 64 bits: each byte is xored in before the multiplication, so the order of the bytes
// counts as well as their values. It lets a whole page or palette be compared as one number in a
// Resume.
uint64_t fnv(const uint8_t *p, size_t n) {
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// What a program saw when it was resumed.
struct Resume {
    DosTlReason reason;
    uint32_t frame;
    uint64_t now_us;
    uint64_t dac;    // digest of the DAC
    uint64_t page0;  // digest of page 0
    bool operator==(const Resume &) const = default;
};

// Reads the machine without checking it, so it may be called only for a timeline bound to one.
// Taken on entry to a program, before the program draws or sets anything, it shows what the
// timeline itself had done by that moment.
Resume seen(const DosTimeline *tl) {
    const DosMachine *m = tl->machine;
    return Resume{tl->reason, tl->frame, tl->now_us, fnv(m->dac.colours, kDosDacBytes),
                  fnv(m->pages[0].pixels.get(), kDosScreenBytes)};
}

// A program made of steps, one per resume, each run inside the program; it
// ends after the last.
struct Script {
    std::vector<std::function<int32_t()>> steps;
    std::vector<Resume> resumes;
};

// Records the resume first, so even the last one, which merely ends the program, appears in
// resumes: a script of one step that runs to its end leaves two entries. program_state is the
// index of the next step and moves on before that step runs. A step returns 1 to go on, having set
// a wait, or 0 to end.
int32_t scripted(DosTimeline *tl) {
    auto *s = static_cast<Script *>(tl->user);
    s->resumes.push_back(seen(tl));
    if (tl->program_state >= s->steps.size()) return 0;
    return s->steps[tl->program_state++]();
}

// Turns a bare wait into a step that goes on. It takes a plain function pointer, so only
// captureless lambdas or functions such as pdos_tl_hold can be passed; steps that need the test's
// locals are written out in full.
int32_t go(void (*wait)()) {
    wait();
    return 1;
}

// The masks keep each component in the 0 to 63 range of a VGA DAC. Two seeds that differ modulo 64
// give a different first component in every colour, so no entry of one test palette can pass for
// that of another.
void fill_dac(DosDac *d, uint32_t seed) {
    for (int32_t i = 0; i < kDosColours; ++i)
        pdos_dac_set(d, i, (i * 7 + seed) & 63, (i * 13 + seed * 3) & 63, (i + seed * 5) & 63);
}

class DosTimelineTest : public ZanTest {
  protected:
    void SetUp() override {
        ZanTest::SetUp();
        // The diagnostic counts belong to no timeline or machine, so counts from an earlier test
        // would otherwise show up here.
        pdos_diag_reset();
        pdos_mach_init(&m_);
        fill_dac(&m_.dac, 1);
        fill_dac(&target_, 40);
        uint8_t *page1 = m_.pages[1].pixels.get();
        // 31 is odd, so the bytes run through all 256 values before repeating. A cleared page 0
        // therefore cannot equal page 1 until a dissolve has copied it.
        for (int32_t i = 0; i < kDosScreenBytes; ++i) page1[i] = static_cast<uint8_t>(i * 31 + 7);
        pdos_tl_session_init(&session_);
    }
    void TearDown() override {
        pdos_mach_free(&m_);
        ZanTest::TearDown();
    }
    // The timeline's user pointer is the script itself, not a copy, so the script must live as
    // long as tl_ is driven. log_ is not emptied here: a test that binds in a loop and reads the
    // log has to clear it.
    void bind(Script *script) {
        pdos_tl_bind(&tl_, scripted, &m_, &session_, script);
        pdos_tl_set_log(&tl_, keep, &log_);
    }
    const uint8_t *dac() const { return m_.dac.colours; }
    bool page0_is_page1() const {
        return std::memcmp(m_.pages[0].pixels.get(), m_.pages[1].pixels.get(), kDosScreenBytes) ==
               0;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const LogRow &r : log_) out.push_back(r.name);
        return out;
    }

    DosMachine m_;
    DosDac target_;
    TimelineSession session_;
    DosTimeline tl_;
    std::vector<LogRow> log_;
};

TEST_F(DosTimelineTest, EveryWaitEndsAtItsFrameAndNotAMicrosecondEarlier) {
    // Static, so the captureless lambdas in the table can name it.
    static DosDac target;
    fill_dac(&target, 9);
    struct Case {
        const char *what;
        std::function<void()> wait;
        uint32_t end_frame;  // kDosNever: nothing but a key or a wake ends it
        const char *logged;  // the name the wait logs
        uint8_t faded = 0;   // the session has faded before
    };
    // Each case is one wait set at frame 0 by the first step. The cases share tl_, and three of
    // them tune before the one without a tick base runs, so that case also shows that a base does
    // not survive a new bind and start.
    const Case cases[] = {
        {"70 frames", [] { pdos_tl_wait_frames(70); }, 70, "wait"},
        {"0 frames", [] { pdos_tl_wait_frames(0); }, 0, "wait"},
        {"-3 frames", [] { pdos_tl_wait_frames(-3); }, 0, "wait"},
        {"until frame 70", [] { pdos_tl_wait_until_frame(70); }, 70, "wait_until"},
        {"60 ticks from a base at frame 0",
         [] {
             // n frames after the tune the count is n - n / 7 ticks. 60 is first reached at frame
             // 69 (69 - 9); frame 70 still gives 60 (70 - 10), which is why 61 ticks, in the next
             // case, take until frame 71.
             pdos_tl_tune(5);
             pdos_tl_wait_tick(60);
         },
         69, "wait_tick"},
        {"61 ticks or a key",
         [] {
             pdos_tl_tune(5);
             pdos_tl_wait_tick_or_key(61);
         },
         71, "wait_tick_key"},
        {"12 ticks due",
         [] {
             // 12 ticks stand at frame 13, since 13 - 1 = 12, while frame 12 gives 12 - 1 = 11.
             pdos_tl_tune(5);
             pdos_tl_wait_due(12);
         },
         13, "wait_due"},
        {"ticks with no base", [] { pdos_tl_wait_tick(5); }, kDosNever, "wait_tick"},
        {"7 steps of 10 frames or a key", [] { pdos_tl_wait_key_step(10, 7); }, 70,
         "wait_key_step"},
        {"0 steps", [] { pdos_tl_wait_key_step(10, 0); }, 0, "wait_key_step"},
        {"frame 70 or a key", [] { pdos_tl_wait_frame_or_key(70); }, 70, "wait_frame_key"},
        {"only a key", [] { pdos_tl_wait_frame_or_key(kDosNever); }, kDosNever, "wait_frame_key"},
        {"a key", [] { pdos_tl_wait_key(); }, kDosNever, "wait_key"},
        {"hold", [] { pdos_tl_hold(); }, kDosNever, "hold"},
        {"the first fade of a session", [] { pdos_tl_fade(&target, 5); }, 31, "fade"},
        {"a later fade", [] { pdos_tl_fade(&target, 5); }, 30, "fade", 1},
        {"a dissolve at rate 100", [] { pdos_tl_dissolve(1, 100); }, 728, "dissolve"},
        {"a dissolve at rate 0", [] { pdos_tl_dissolve(2, 0); }, 0, "dissolve"},
        {"a dissolve from page 0", [] { pdos_tl_dissolve(0, 100); }, 0, "dissolve"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The session remembers that a fade has happened, so it is made fresh for each case and
        // then marked by hand. Without this the 31-frame case and the 30-frame case would depend
        // on their order in the table.
        pdos_tl_session_init(&session_);
        session_.faded = c.faded;
        Script script;
        script.steps = {[&] {
            c.wait();
            return 1;
        }};
        log_.clear();
        bind(&script);
        pdos_tl_start(&tl_, 0, kT0);
        // The wait is logged under its own name, after the start and any tune.
        const std::vector<std::string> logged = names();
        const auto wait = std::find_if(logged.begin(), logged.end(), [](const std::string &n) {
            return n != "start" && n != "tune";
        });
        ASSERT_NE(wait, logged.end());
        EXPECT_EQ(*wait, c.logged);
        // A wait that is already due is played out inside pdos_tl_start: both resumes carry the
        // start time and the program has ended before any call to pdos_tl_run.
        if (c.end_frame == 0) {
            ASSERT_EQ(script.resumes.size(), 2u);
            EXPECT_EQ(script.resumes[1].now_us, kT0);
            EXPECT_EQ(tl_.run, DosTlRun::ended);
            continue;
        }
        if (c.end_frame == kDosNever) {
            pdos_tl_run(&tl_, at(100000));
            EXPECT_EQ(script.resumes.size(), 1u);
            EXPECT_EQ(pdos_tl_running(&tl_), 1);
            continue;
        }
        // One microsecond before the frame begins the timeline still stands on the frame before
        // and the program has not been resumed. The next call, exactly on the frame, has to resume
        // it, which pins the end of the wait from both sides.
        pdos_tl_run(&tl_, at(c.end_frame) - 1);
        EXPECT_EQ(script.resumes.size(), 1u);
        EXPECT_EQ(tl_.frame, c.end_frame - 1);
        pdos_tl_run(&tl_, at(c.end_frame));
        ASSERT_EQ(script.resumes.size(), 2u);
        EXPECT_EQ(script.resumes[1].reason, DosTlReason::time);
        EXPECT_EQ(script.resumes[1].frame, c.end_frame);
        EXPECT_EQ(script.resumes[1].now_us, at(c.end_frame));
        EXPECT_EQ(tl_.run, DosTlRun::ended);
    }
    // 70 frames after the start are 998,742 microseconds.
    EXPECT_EQ(at(70) - kT0, 998742u);
}

// The floor is the moment the wait was set. A key queued earlier can end the wait there but cannot
// move the resume back to its own time: a key at frame 3 for a wait set at frame 10 resumes the
// program at frame 10.
TEST_F(DosTimelineTest, KeysEndKeyWaitsButNeverBeforeTheFloorNorOnATie) {
    // The program waits 10 frames, then sets the wait under test at frame 10;
    // the key comes at the time given.
    struct Case {
        const char *what;
        std::function<void()> wait;
        uint64_t key_us;
        DosTlReason reason;
        uint64_t resumed_us;
    };
    // The tune runs in the step at frame 10, so ticks count from there: 12 ticks are 13 frames and
    // end at frame 23. The inner lambda copies wait and ticks because both are gone once tune_then
    // returns.
    const auto tune_then = [](void (*wait)(int32_t), int32_t ticks) {
        return [=] {
            pdos_tl_tune(0);
            wait(ticks);
        };
    };
    // Stepped waits count from the frame they were set on. Steps of 7 from frame 10 have
    // boundaries at 17, 24, 31 and so on to 80. A key at frame 25 ends the wait at 31; one exactly
    // at 17 belongs to the step that begins there and ends it at 24. The last step runs from 73 to
    // 80, so a key at 75 changes nothing and the reason is time.
    const Case cases[] = {
        // A key queued before the wait was set ends it at the floor.
        {"key wait, key before", [] { pdos_tl_wait_key(); }, at(3), DosTlReason::key, at(10)},
        {"ticks or key, key before", tune_then(pdos_tl_wait_tick_or_key, 100), at(3),
         DosTlReason::key, at(10)},
        {"frame or key, key before", [] { pdos_tl_wait_frame_or_key(50); }, at(3), DosTlReason::key,
         at(10)},
        {"stepped, key before", [] { pdos_tl_wait_key_step(5, 4); }, at(3), DosTlReason::key,
         at(10)},
        {"stepped with no steps, key before", [] { pdos_tl_wait_key_step(5, 0); }, at(3),
         DosTlReason::time, at(10)},
        {"frames, key before", [] { pdos_tl_wait_frames(20); }, at(3), DosTlReason::time, at(30)},
        // A key at the very moment the time runs out: the time wins.
        {"frame or key, tie", [] { pdos_tl_wait_frame_or_key(50); }, at(50), DosTlReason::time,
         at(50)},
        {"frame or key, a microsecond before", [] { pdos_tl_wait_frame_or_key(50); }, at(50) - 1,
         DosTlReason::key, at(50) - 1},
        {"frame or key, both due at the floor", [] { pdos_tl_wait_frame_or_key(10); }, at(3),
         DosTlReason::time, at(10)},
        {"ticks or key, none left, key before", tune_then(pdos_tl_wait_tick_or_key, 0), at(3),
         DosTlReason::time, at(10)},
        {"ticks or key, tie", tune_then(pdos_tl_wait_tick_or_key, 12), at(23), DosTlReason::time,
         at(23)},
        {"key wait, later key", [] { pdos_tl_wait_key(); }, at(40, 7), DosTlReason::key, at(40, 7)},
        // A stepped wait from frame 10 by 7 frames, 10 steps (to frame 80): a
        // key ends it at the next step boundary, but one in the last step runs
        // to the end.
        {"stepped, key in step 3", [] { pdos_tl_wait_key_step(7, 10); }, at(25, 100),
         DosTlReason::key, at(31)},
        {"stepped, key on a boundary", [] { pdos_tl_wait_key_step(7, 10); }, at(17),
         DosTlReason::key, at(24)},
        {"stepped, key in the last step", [] { pdos_tl_wait_key_step(7, 10); }, at(75),
         DosTlReason::time, at(80)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Three resumes are expected: the start, frame 10, and the end of the wait under test,
        // which is resumes[2]. The closing hold keeps the program from ending, so the test can
        // also see that the key still queued does not end a hold.
        Script script;
        script.steps = {[] { return go([] { pdos_tl_wait_frames(10); }); },
                        [&] {
                            c.wait();
                            return 1;
                        },
                        [] { return go(pdos_tl_hold); }};
        bind(&script);
        pdos_tl_start(&tl_, 0, kT0);
        // No pdos_tl_run comes before this, though the key may lie well past frame 10. pdos_tl_key
        // has to bring the timeline up to the key's own time first, so that the wait is already
        // set when the key arrives.
        pdos_tl_key(&tl_, c.key_us, 'k');
        pdos_tl_run(&tl_, at(200));
        ASSERT_EQ(script.resumes.size(), 3u);
        EXPECT_EQ(script.resumes[2].reason, c.reason);
        EXPECT_EQ(script.resumes[2].now_us, c.resumed_us);
        EXPECT_EQ(tl_.key_count, 1);  // nothing took the key, and no key ended the hold
        EXPECT_EQ(tl_.run, DosTlRun::holding);
        EXPECT_EQ(tl_.first_key, 'k');
    }
}

TEST_F(DosTimelineTest, TheFirstFadeOfASessionStartsOneFrameLater) {
    DosDac second;
    fill_dac(&second, 22);
    for (const int32_t faded : {0, 1}) {
        SCOPED_TRACE(faded);
        // The pass before left the palette at the end of the second fade, so the starting palette
        // is put back before it is copied as the reference.
        fill_dac(&m_.dac, 1);
        const DosDac from = m_.dac;
        pdos_tl_session_init(&session_);
        session_.faded = static_cast<uint8_t>(faded);
        Script script;
        script.steps = {[&] {
                            pdos_tl_fade(&target_, 1);
                            return 1;
                        },
                        [&] {
                            pdos_tl_fade(&second, 1);
                            return 1;
                        }};
        bind(&script);
        pdos_tl_start(&tl_, 0, kT0);
        // The first step of the first fade is frame 1, or 2 in a fresh session.
        const uint32_t first = faded != 0 ? 1 : 2;
        // A fade of rate 1 takes 6 steps, one a frame. In a session that has faded they fall on
        // frames 1 to 6, in a fresh one on frames 2 to 7.
        const uint32_t last = first + 5;
        for (uint32_t f = 1; f <= last; ++f) {
            pdos_tl_run(&tl_, at(f));
            // Each step is worked out from the starting palette and the target, not from the step
            // before, so rounding does not add up. In a fresh session frame 1 comes before the
            // first step and the palette must still equal the starting one.
            DosDac want = from;
            if (f >= first)
                pdos_fade_step(&want, &from, &target_, pdos_fade_weight(f - first + 1, 6));
            ASSERT_EQ(std::memcmp(dac(), want.colours, kDosDacBytes), 0) << "frame " << f;
        }
        EXPECT_EQ(std::memcmp(dac(), target_.colours, kDosDacBytes), 0);
        // The second fade of the same session starts on the frame after.
        ASSERT_EQ(script.resumes.size(), 2u);
        EXPECT_EQ(script.resumes[1].frame, last);
        // The program was resumed on the frame that finished the first fade and set the second one
        // there. Its first step therefore falls on the very next frame, with no pause between the
        // two and no extra frame.
        pdos_tl_run(&tl_, at(last + 1));
        DosDac want = target_;
        pdos_fade_step(&want, &target_, &second, pdos_fade_weight(1, 6));
        EXPECT_EQ(std::memcmp(dac(), want.colours, kDosDacBytes), 0);
        pdos_tl_run(&tl_, at(last + 6));
        EXPECT_EQ(std::memcmp(dac(), second.colours, kDosDacBytes), 0);
        EXPECT_EQ(script.resumes.size(), 3u);
    }
    // Timelines bound without a session share the default one: once one has
    // faded, the other's first fade has no extra frame.
    Script a;
    a.steps = {[&] {
        pdos_tl_fade(&target_, 1);
        return 1;
    }};
    // A copy, so each timeline records its resumes in its own script.
    Script b = a;
    DosTimeline other;
    pdos_tl_bind(&tl_, scripted, &m_, nullptr, &a);
    pdos_tl_bind(&other, scripted, &m_, nullptr, &b);
    EXPECT_EQ(tl_.session, other.session);
    // Starting tl_ first marks the default session as faded, whatever earlier tests left in it. No
    // time passes between the two starts, so the mark has to be made when the fade is set, not
    // when it finishes. The other timeline then ends its fade at frame 6 instead of 7.
    pdos_tl_start(&tl_, 0, kT0);
    pdos_tl_start(&other, 0, kT0);
    EXPECT_EQ(other.wait_end, 6u);
}

TEST_F(DosTimelineTest, OnAFrameWhereBothStepTheFadeGoesBeforeTheCycles) {
    const DosDac from = m_.dac;
    session_.faded = 1;
    Script script;
    script.steps = {[&] {
        pdos_tl_cycle_setup(2, 1, 16, 19);
        // The size of the argument names the slot and its sign the direction: 2 turns slot 2
        // forwards, and -1 in the next test turns slot 1 backwards.
        pdos_tl_cycle_start(2);
        pdos_tl_fade(&target_, 1);  // frames 1 to 6
        return 1;
    }};
    bind(&script);
    pdos_tl_start(&tl_, 0, kT0);
    pdos_tl_run(&tl_, at(3));
    // The expected palette is built in the order under test: step 3 of 6 of the fade, then three
    // advances of the cycle, one for each frame at rate 1. With the two swapped, the fade would
    // have the last word on colours 16 to 19.
    DosDac want = from;
    DosCycle c;
    pdos_cycle_setup(&c, &want, 16, 19);
    pdos_fade_step(&want, &from, &target_, pdos_fade_weight(3, 6));
    pdos_cycle_advance(&c, &want, 1, 3);
    EXPECT_EQ(std::memcmp(dac(), want.colours, kDosDacBytes), 0);
}

TEST_F(DosTimelineTest, CyclesKeepTurningAfterTheProgramEndsUntilStopped) {
    for (const bool finish : {false, true}) {
        SCOPED_TRACE(finish ? "finish" : "abandon");
        fill_dac(&m_.dac, 1);
        DosDac want = m_.dac;
        Script script;
        script.steps = {[] {
            // 258 modulo 256 leaves a rate of 2, so the cycle steps on frames 2, 4, 6, 8 and 10 by
            // frame 11, which makes the five advances below.
            EXPECT_EQ(pdos_tl_cycle_setup(1, 256 + 2, 16, 19), 1);  // rate mod 256
            EXPECT_EQ(pdos_tl_cycle_setup(2, 3, 40, 40), 0);        // one colour: no cycle
            EXPECT_EQ(pdos_tl_cycle_setup(9, 3, 40, 50), 0);        // no slot 9
            pdos_tl_cycle_start(-1);
            return 0;
        }};
        bind(&script);
        pdos_tl_start(&tl_, 0, kT0);
        EXPECT_EQ(tl_.run, DosTlRun::ended);
        pdos_tl_run(&tl_, at(11));
        DosCycle c;
        pdos_cycle_setup(&c, &want, 16, 19);
        pdos_cycle_advance(&c, &want, -1, 5);
        EXPECT_EQ(std::memcmp(dac(), want.colours, kDosDacBytes), 0);
        // Both calls first bring the timeline up to frame 13, so the cycle step of frame 12 still
        // happens. After that the timeline is abandoned and the run to frame 100 must leave the
        // palette alone.
        finish ? pdos_tl_finish(&tl_, at(13)) : pdos_tl_abandon(&tl_, at(13));
        pdos_cycle_advance(&c, &want, -1, 1);  // the step of frame 12
        pdos_tl_run(&tl_, at(100));
        EXPECT_EQ(std::memcmp(dac(), want.colours, kDosDacBytes), 0);
        EXPECT_EQ(tl_.run, DosTlRun::abandoned);
        EXPECT_EQ(log_.back().name, finish ? "finish" : "abandon");
        EXPECT_EQ(log_.back().frame, 13u);
        log_.clear();
    }
}

// A wait marked as a tail is completed at once by a finish and the program is resumed with reason
// tail, still at the frame of the finish. An unmarked wait is dropped where it stands and its
// program is not resumed again.
TEST_F(DosTimelineTest, FinishCompletesTailsAndAbandonsOtherWaitsWhereTheyAre) {
    struct Case {
        const char *what;
        bool dissolve;
        bool tail;
    };
    const Case cases[] = {
        {"tail fade", false, true},
        {"plain fade", false, false},
        {"tail dissolve", true, true},
        {"plain dissolve", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fill_dac(&m_.dac, 1);
        // A completed dissolve leaves page 0 equal to page 1, which would make the next case look
        // finished before it began.
        pdos_surf_clear(&m_.pages[0]);
        pdos_tl_session_init(&session_);
        log_.clear();
        Script script;
        script.steps = {[&] {
                            c.dissolve ? pdos_tl_dissolve(1, 100) : pdos_tl_fade(&target_, 5);
                            // The mark applies to the wait just set, so pdos_tl_tail has to follow
                            // it within the same step.
                            if (c.tail) pdos_tl_tail();
                            return 1;
                        },
                        // Finishing goes on through the tails the program sets.
                        [&] {
                            pdos_tl_wait_frames(500);
                            if (c.tail) pdos_tl_tail();
                            return 1;
                        }};
        bind(&script);
        pdos_tl_start(&tl_, 0, kT0);
        pdos_tl_run(&tl_, at(10));
        // Frame 10 is partway through both effects: the fade lasts 31 frames in this fresh session
        // and the dissolve 728. The copies are what a plain wait must leave behind, even after the
        // later run to frame 1000.
        const DosDac mid = m_.dac;
        std::vector<uint8_t> mid_page(m_.pages[0].pixels.get(),
                                      m_.pages[0].pixels.get() + kDosScreenBytes);
        pdos_tl_finish(&tl_, at(10));
        pdos_tl_run(&tl_, at(1000));
        EXPECT_EQ(tl_.run, DosTlRun::abandoned);
        EXPECT_EQ(tl_.finishing, 0);
        const bool palette_done = std::memcmp(dac(), target_.colours, kDosDacBytes) == 0;
        const bool page_done = page0_is_page1();
        if (c.tail) {
            EXPECT_EQ(c.dissolve ? page_done : palette_done, true);
            ASSERT_EQ(script.resumes.size(), 3u);
            EXPECT_EQ(script.resumes[1].reason, DosTlReason::tail);
            EXPECT_EQ(script.resumes[2].reason, DosTlReason::tail);
            EXPECT_EQ(script.resumes[1].frame, 10u);
            // The end of the log when both tails are completed: the first tail, the 500-frame wait
            // and its tail, the end of the program, then the finish. The value of the first tail
            // row tells the waits apart, 6 for the dissolve and 7 for the fade.
            const std::vector<std::string> tail_names = {"tail", "wait", "tail", "end", "finish"};
            const std::vector<std::string> all = names();
            EXPECT_EQ(std::vector<std::string>(all.end() - 5, all.end()), tail_names);
            EXPECT_EQ(log_[log_.size() - 5].value, c.dissolve ? 6 : 7);
        } else {
            EXPECT_FALSE(c.dissolve ? page_done : palette_done);
            EXPECT_EQ(std::memcmp(dac(), mid.colours, kDosDacBytes), 0);
            EXPECT_EQ(std::memcmp(m_.pages[0].pixels.get(), mid_page.data(), kDosScreenBytes), 0);
            EXPECT_EQ(script.resumes.size(), 1u);
            EXPECT_EQ(names().back(), "finish");
        }
    }
}

TEST_F(DosTimelineTest, OnlyAWakeEndsAHoldOrAWakeableWait) {
    struct Case {
        const char *what;
        std::function<void()> wait;
        DosTlReason reason;
        uint32_t resumed_frame;
    };
    // The key comes at frame 20 and the wake at frame 50. The wakeable key wait has therefore
    // ended by its key before the wake arrives, and the plain 100-frame wait lets both pass and
    // ends on time.
    const Case cases[] = {
        {"hold", [] { pdos_tl_hold(); }, DosTlReason::woken, 50},
        {"wakeable frames",
         [] {
             pdos_tl_wait_frames(1000);
             pdos_tl_wakeable();
         },
         DosTlReason::woken, 50},
        {"wakeable key wait",
         [] {
             pdos_tl_wait_key();
             pdos_tl_wakeable();
         },
         DosTlReason::key, 20},
        {"plain frames", [] { pdos_tl_wait_frames(100); }, DosTlReason::time, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Script script;
        script.steps = {[&] {
            c.wait();
            return 1;
        }};
        bind(&script);
        pdos_tl_start(&tl_, 0, kT0);
        pdos_tl_key(&tl_, at(20), 'q');  // a key does not end a hold
        pdos_tl_run(&tl_, at(45));
        pdos_tl_wake(&tl_, at(50));
        pdos_tl_run(&tl_, at(200));
        ASSERT_EQ(script.resumes.size(), 2u);
        EXPECT_EQ(script.resumes[1].reason, c.reason);
        EXPECT_EQ(script.resumes[1].frame, c.resumed_frame);
        EXPECT_EQ(tl_.run, DosTlRun::ended);
        // Nothing to wake any more.
        pdos_tl_wake(&tl_, at(300));
        EXPECT_EQ(script.resumes.size(), 2u);
    }
}

int32_t g_calls = 0;
// Sets a wait that is already due, so each resume leads straight to the next without time moving
// on. These two programs are bound with no user data, hence the global counter, which a test has
// to zero before each start.
int32_t forever_due(DosTimeline *) {
    ++g_calls;
    pdos_tl_wait_frames(0);
    return 1;
}
// Sets a long tail wait each time. Nothing happens until a finish, which then completes one tail
// after another without end unless it is limited.
int32_t forever_tail(DosTimeline *) {
    ++g_calls;
    pdos_tl_wait_frames(1000);
    pdos_tl_tail();
    return 1;
}

TEST_F(DosTimelineTest, RunawayProgramsAreStoppedAndCounted) {
    // 65536 due waits are replayed in one call; the next abandons.
    g_calls = 0;
    pdos_tl_bind(&tl_, forever_due, &m_, &session_, nullptr);
    pdos_tl_set_log(&tl_, keep, &log_);
    pdos_tl_start(&tl_, 0, kT0);
    // One call from the start itself plus 65536 replayed waits, all inside pdos_tl_start, since no
    // time has been passed in yet.
    EXPECT_EQ(g_calls, 1 + 65536);
    EXPECT_EQ(tl_.run, DosTlRun::abandoned);
    EXPECT_EQ(pdos_diag_count(kDosDiagSeq), 1u);
    EXPECT_EQ(names().back(), "abandon");

    // 65536 tails are completed in one finish; the finish then completes.
    g_calls = 0;
    log_.clear();
    pdos_tl_bind(&tl_, forever_tail, &m_, &session_, nullptr);
    pdos_tl_set_log(&tl_, keep, &log_);
    pdos_tl_start(&tl_, 0, kT0);
    pdos_tl_finish(&tl_, at(5));
    EXPECT_EQ(g_calls, 1 + 65536);
    EXPECT_EQ(tl_.run, DosTlRun::abandoned);
    // The diagnostics were not reset between the two halves, so this is the first half's count
    // plus one. The event count below, by contrast, matches only the rows of this second run, so
    // binding and starting again has to begin it anew.
    EXPECT_EQ(pdos_diag_count(kDosDiagSeq), 2u);
    EXPECT_EQ(names().back(), "finish");
    EXPECT_EQ(tl_.events, static_cast<uint32_t>(log_.size()));
}

TEST_F(DosTimelineTest, AtMostEightKeysAreQueued) {
    std::vector<int32_t> got;
    Script script;
    script.steps = {[] { return go([] { pdos_tl_wait_frames(100); }); },
                    [&] {
                        EXPECT_EQ(pdos_tl_kbhit(), 1);
                        // pdos_tl_getkey gives -1 on an empty queue, which ends the loop. The
                        // codes from 0xE000 up have the top bit of 16 set, so they must come back
                        // as positive numbers: sign extension would make the first one negative
                        // and stop the loop with nothing read.
                        for (int32_t k = pdos_tl_getkey(); k >= 0; k = pdos_tl_getkey())
                            got.push_back(k);
                        EXPECT_EQ(pdos_tl_kbhit(), 0);
                        return 0;
                    }};
    bind(&script);
    pdos_tl_start(&tl_, 0, kT0);
    // Nine keys for eight places: the ninth, 0xE008, is dropped, and the oldest stay. A full queue
    // is not misuse, so the sequence count remains 0.
    for (int32_t i = 0; i < 9; ++i) pdos_tl_key(&tl_, at(1 + i), static_cast<uint16_t>(0xE000 + i));
    EXPECT_EQ(tl_.first_key, 0xE000);
    EXPECT_EQ(tl_.first_key_us, at(1));
    pdos_tl_run(&tl_, at(100));
    const std::vector<int32_t> want = {0xE000, 0xE001, 0xE002, 0xE003,
                                       0xE004, 0xE005, 0xE006, 0xE007};
    EXPECT_EQ(got, want);
    EXPECT_EQ(tl_.first_key, kDosTlNoKey);
    EXPECT_EQ(pdos_diag_count(kDosDiagSeq), 0u);
}

TEST_F(DosTimelineTest, MisuseCountsSeqAndDoesNothing) {
    // The program's operations outside any program.
    const std::vector<std::function<void()>> outside = {
        [] { pdos_tl_wait_frames(3); },
        [] { pdos_tl_hold(); },
        [&] { pdos_tl_fade(&target_, 2); },
        [] { pdos_tl_dissolve(1, 0); },
        [] { pdos_tl_tail(); },
        [] { EXPECT_EQ(pdos_tl_cycle_setup(1, 2, 0, 5), 0); },
        [] { pdos_tl_cycle_start(1); },
        [] { pdos_tl_tune(3); },
        [] { EXPECT_EQ(pdos_tl_tick(), 0u); },
        [] { EXPECT_EQ(pdos_tl_kbhit(), 0); },
        [] { EXPECT_EQ(pdos_tl_getkey(), -1); },
        [] { pdos_tl_flush(); },
        [&] { pdos_tl_step(&tl_, "x", "y", 1); },
    };
    Script script;
    bind(&script);
    const DosDac before = m_.dac;
    for (size_t i = 0; i < outside.size(); ++i) {
        outside[i]();
        // The count must rise by exactly one per call, so an operation that reports twice, or not
        // at all, fails at its own place in the list.
        EXPECT_EQ(pdos_diag_count(kDosDiagSeq), i + 1);
    }
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(std::memcmp(dac(), before.colours, kDosDacBytes), 0);
    EXPECT_EQ(session_.faded, 0);

    // Inside a program: a second wait replaces the first; going on with no
    // wait ends the timeline.
    struct Case {
        const char *what;
        std::function<int32_t()> step;
        DosTlRun run;
        std::vector<std::string> log;
    };
    // With two waits the 3-frame one must be gone: at frame 50 the timeline is still waiting for a
    // key. A program that returns 1 without a wait ends with the value -1 in its end row, where a
    // normal end has 0.
    const Case cases[] = {
        {"two waits",
         [] {
             pdos_tl_wait_frames(3);
             pdos_tl_wait_key();
             return 1;
         },
         DosTlRun::running,
         {"start", "wait", "wait_key"}},
        {"no wait", [] { return 1; }, DosTlRun::ended, {"start", "end"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        pdos_diag_reset();
        log_.clear();
        script.steps = {c.step};
        // Started again without a new bind. pdos_tl_start has to set program_state back to 0, or
        // the second case would find its script used up and end without any misuse being counted.
        pdos_tl_start(&tl_, 0, kT0);
        pdos_tl_run(&tl_, at(50));
        EXPECT_EQ(pdos_diag_count(kDosDiagSeq), 1u);
        EXPECT_EQ(tl_.run, c.run);
        EXPECT_EQ(names(), c.log);
    }
    EXPECT_EQ(log_.back().value, -1);

    // A start with no machine abandons.
    pdos_diag_reset();
    log_.clear();
    pdos_tl_bind(&tl_, scripted, nullptr, &session_, &script);
    pdos_tl_set_log(&tl_, keep, &log_);
    // Earlier resumes are dropped so that an empty list proves the program was not called. Being
    // called would be fatal here, as scripted reads the machine, which is null.
    script.resumes.clear();
    pdos_tl_start(&tl_, 4, kT0);
    EXPECT_EQ(tl_.run, DosTlRun::abandoned);
    EXPECT_TRUE(script.resumes.empty());
    EXPECT_EQ(pdos_diag_count(kDosDiagSeq), 1u);
    EXPECT_EQ(names(), (std::vector<std::string>{"start", "abandon"}));
    EXPECT_EQ(log_[0].value, 4);
    EXPECT_EQ(log_[0].program, 4);
    // An idle or abandoned timeline takes no time, keys or wakes.
    pdos_tl_run(&tl_, at(10));
    pdos_tl_key(&tl_, at(10), 1);
    pdos_tl_wake(&tl_, at(10));
    pdos_tl_finish(&tl_, at(10));
    EXPECT_EQ(tl_.key_count, 0);
    EXPECT_EQ(log_.size(), 2u);
    EXPECT_EQ(pdos_tl_frame_at(&tl_, at(10)), 0u);

    // A start with a machine but no program ends at once: no misuse.
    pdos_diag_reset();
    log_.clear();
    pdos_tl_bind(&tl_, nullptr, &m_, &session_, nullptr);
    pdos_tl_set_log(&tl_, keep, &log_);
    pdos_tl_start(&tl_, 2, kT0);
    EXPECT_EQ(tl_.run, DosTlRun::ended);
    EXPECT_EQ(names(), (std::vector<std::string>{"start", "end"}));
    EXPECT_EQ(log_.back().value, 0);
    EXPECT_EQ(pdos_diag_count(kDosDiagSeq), 0u);
}

// ---- The same show at every pace ---------------------------------------------------------

// A program with waits of every kind, two fades, two palette cycles, a
// dissolve and keys. It records what it sees at each resume.
struct Show {
    std::vector<Resume> resumes;
    DosDac dark;
    DosDac bright;
};

// Each case sets the wait that leads to the next one. The state is logged before it is advanced,
// so a replay that skipped or repeated a resume would show in the log as well as in the list.
int32_t show_prog(DosTimeline *tl) {
    auto *show = static_cast<Show *>(tl->user);
    show->resumes.push_back(seen(tl));
    pdos_tl_step(tl, "at", "show", tl->program_state);
    DosPort *page1 = &tl->machine->ports[1];
    switch (tl->program_state++) {
        case 0:
            pdos_tl_tune(0);
            pdos_tl_cycle_setup(1, 3, 16, 23);
            pdos_tl_cycle_start(1);
            pdos_tl_cycle_setup(2, 5, 32, 60);
            pdos_tl_cycle_start(-2);
            pdos_tl_wait_frames(10);
            return 1;
        case 1:
            pdos_tl_wait_tick(20);  // frame 23
            return 1;
        case 2:
            pdos_tl_wait_tick_or_key(60);  // a key at frame 40
            return 1;
        case 3:
            pdos_tl_step(tl, "key", nullptr, pdos_tl_getkey());
            pdos_tl_fade(&show->dark, 4);  // frames 42 to 65
            return 1;
        case 4:
            // Painted with the frame number the program saw, 65, so resuming on a wrong frame also
            // changes the pixels that the dissolve brings to page 0.
            pdos_fill_rect(page1, 50, 60, 100, 40, static_cast<uint8_t>(tl->frame));
            pdos_tl_dissolve(1, 10);  // 73 frames, to 138
            pdos_tl_wakeable();       // woken at frame 100
            return 1;
        case 5:
            pdos_tl_wait_until_frame(138);  // the dissolve goes on meanwhile
            return 1;
        case 6:
            // Steps of 9 from frame 138 have boundaries at 147, 156 and 165, so a key during frame
            // 160 takes effect at 165.
            pdos_tl_wait_key_step(9, 12);  // a key at frame 160: frame 165
            return 1;
        case 7:
            pdos_tl_step(tl, "key", nullptr, pdos_tl_getkey());
            pdos_tl_tune(1);
            pdos_tl_wait_due(8);  // frame 174
            return 1;
        case 8:
            pdos_tl_wait_key();  // a key at frame 190
            return 1;
        case 9:
            pdos_tl_flush();
            pdos_tl_wait_until_frame(205);  // a key comes meanwhile
            return 1;
        // The flush has emptied the queue of the key that ended the last wait; the one that comes
        // 100 microseconds later stays queued, as this wait takes no notice of keys.
        case 10:
            pdos_tl_wait_frame_or_key(230);  // at once: the key came before
            return 1;
        case 11:
            pdos_tl_step(tl, "key", nullptr, pdos_tl_getkey());
            pdos_tl_cycle_stop(1);
            pdos_tl_wait_frame_or_key(240);  // a key at frame 220
            return 1;
        case 12:
            pdos_tl_step(tl, "tick", nullptr, static_cast<int32_t>(pdos_tl_tick()));
            pdos_tl_getkey();
            pdos_tl_wait_frames(2000);
            pdos_tl_wakeable();  // woken at frame 260
            return 1;
        case 13:
            pdos_tl_hold();  // a key at 280 does not end it; woken at 300
            return 1;
        case 14:
            pdos_tl_cycle_start(1);
            pdos_tl_fade(&show->bright, 3);  // frames 301 to 318
            // The fade is over by frame 318, long before the finish at 400, so it ends with reason
            // time and the tail is not needed.
            pdos_tl_tail();
            return 1;
        default:
            return 0;  // the cycles go on
    }
}

// What the owner gives the timeline at fixed times, whatever the pace.
struct Outside {
    uint64_t time_us;
    int32_t key;  // -1: a wake
};

struct Replay {
    std::vector<LogRow> log;
    std::vector<Resume> resumes;
    uint64_t dac = 0;
    uint64_t page0 = 0;
};

class DosTimelinePace : public DosTimelineTest {
  protected:
    static constexpr uint32_t kEndFrame = 400;

    // Runs the show, calling pdos_tl_run at the times next_time gives
    // between the outside calls, then finishes it at frame 400.
    Replay play(const std::function<uint64_t(uint64_t)> &next_time, std::mt19937 *backward) {
        Show show;
        fill_dac(&show.dark, 50);
        fill_dac(&show.bright, 60);
        fill_dac(&m_.dac, 1);
        // Page 1 is not reset between plays. That holds as long as the show paints the same
        // rectangle in the same colour before the dissolve uses it; a show that drew something
        // different on each play would need page 1 restored here.
        pdos_surf_clear(&m_.pages[0]);
        pdos_tl_session_init(&session_);
        Replay out;
        pdos_tl_bind(&tl_, show_prog, &m_, &session_, &show);
        pdos_tl_set_log(&tl_, keep, &out.log);
        const std::vector<Outside> outside = {
            {at(40, 3000), 'a'}, {at(100, 555), -1},  {at(160, 7000), 'b'},
            {at(190, 100), 'c'}, {at(190, 200), 'd'}, {at(220, 9000), 'e'},
            {at(260, 4321), -1}, {at(280, 11), 'f'},  {at(300, 9999), -1},
        };
        pdos_tl_start(&tl_, 0, kT0);
        uint64_t t = kT0;
        size_t next = 0;
        while (true) {
            const uint64_t want = next_time(t);
            const uint64_t limit = next < outside.size() ? outside[next].time_us : at(kEndFrame);
            // An outside call due at or before the wanted time goes first and without a
            // pdos_tl_run, so keys and wakes must catch the timeline up themselves.
            if (want < limit) {
                t = want;
                pdos_tl_run(&tl_, t);
                if (backward != nullptr && (*backward)() % 8 == 0) check_backward(t, &out);
                continue;
            }
            t = limit;
            if (next == outside.size()) break;
            const Outside &o = outside[next++];
            o.key < 0 ? pdos_tl_wake(&tl_, t) : pdos_tl_key(&tl_, t, static_cast<uint16_t>(o.key));
        }
        // The loop stops without a run at frame 400, so the finish has to play whatever is left.
        // When only the outside calls are made, that is everything after frame 300, the last fade
        // included.
        pdos_tl_finish(&tl_, at(kEndFrame));
        out.resumes = show.resumes;
        out.dac = fnv(dac(), kDosDacBytes);
        out.page0 = fnv(m_.pages[0].pixels.get(), kDosScreenBytes);
        return out;
    }

    // A call with an earlier time changes nothing.
    void check_backward(uint64_t t, Replay *out) {
        const uint32_t generation = m_.dac.generation;
        const uint32_t page0 = m_.pages[0].generation;
        const size_t logged = out->log.size();
        const uint32_t frame = tl_.frame;
        // Goes back 1 to 20000 microseconds, to just before the last multiple of 20000. Soon after
        // the start that can lie before the start itself: t = 7000010 gives 6999999.
        pdos_tl_run(&tl_, t - 1 - t % 20000);
        ASSERT_EQ(tl_.now_us, t);
        ASSERT_EQ(tl_.frame, frame);
        ASSERT_EQ(m_.dac.generation, generation);
        ASSERT_EQ(m_.pages[0].generation, page0);
        ASSERT_EQ(out->log.size(), logged);
    }
};

TEST_F(DosTimelinePace, WaitsFadesAndDissolvesReplayAtTheSameFramesWhateverThePace) {
    // The reference: one call per DOS frame.
    const Replay reference = play(
        [](uint64_t t) {
            // Starting from the frame that t lies in also works after an outside call in
            // mid-frame: the next run then falls on the next frame boundary.
            const uint32_t f = pdos_frames_since(kT0, t);
            return at(f + 1);
        },
        nullptr);
    // The show went the way it was written (else the paces prove little).
    const std::vector<std::pair<DosTlReason, uint32_t>> course = {
        {DosTlReason::start, 0},  {DosTlReason::time, 10},   {DosTlReason::time, 23},
        {DosTlReason::key, 40},   {DosTlReason::time, 65},   {DosTlReason::woken, 100},
        {DosTlReason::time, 138}, {DosTlReason::key, 165},   {DosTlReason::time, 174},
        {DosTlReason::key, 190},  {DosTlReason::time, 205},  {DosTlReason::key, 205},
        {DosTlReason::key, 220},  {DosTlReason::woken, 260}, {DosTlReason::woken, 300},
        {DosTlReason::time, 318},
    };
    ASSERT_EQ(reference.resumes.size(), course.size());
    for (size_t i = 0; i < course.size(); ++i) {
        EXPECT_EQ(reference.resumes[i].reason, course[i].first) << i;
        EXPECT_EQ(reference.resumes[i].frame, course[i].second) << i;
    }
    EXPECT_EQ(reference.log.back().name, "finish");
    // What the program read: the keys oldest first ('c' flushed, 'f' left in
    // the queue), and at frame 220, 55 frames after its tune, 55 - 55 / 7 ticks.
    std::vector<std::pair<std::string, int32_t>> reads;
    for (const LogRow &r : reference.log)
        if (r.name == "getkey" || r.name == "flush" || r.name == "tick")
            reads.emplace_back(r.name, r.value);
    const std::vector<std::pair<std::string, int32_t>> want_reads = {
        {"getkey", 'a'}, {"getkey", 'b'}, {"flush", 1},
        {"getkey", 'd'}, {"tick", 48},    {"getkey", 'e'},
    };
    EXPECT_EQ(reads, want_reads);

    // Other paces: nothing but the owner's own calls; a call every few
    // microseconds; random steps of many sizes, with calls back in time.
    struct Pace {
        const char *what;
        std::function<uint64_t(uint64_t)> next;
    };
    // The fixed seed makes the random paces the same on each run, so a failure can be repeated.
    // Adding or reordering paces changes the numbers the later ones draw.
    std::mt19937 rng(4701);
    std::vector<Pace> paces = {
        {"only the outside calls", [](uint64_t) { return UINT64_MAX; }},
        {"every few microseconds", [&](uint64_t t) { return t + 1 + rng() % 4; }},
    };
    // The steps range from at most 3 microseconds, through about one frame (14268), to more than
    // 200 frames. The smallest steps cost the most time: at about 2 microseconds each, the 5.7
    // seconds of the show take nearly three million calls.
    for (const uint32_t largest : {3u, 200u, 5000u, 14268u, 30000u, 400000u, 3000000u}) {
        for (int32_t k = 0; k < 4; ++k)
            paces.push_back(
                {"random steps", [&rng, largest](uint64_t t) { return t + 1 + rng() % largest; }});
    }
    // One step in four can jump up to half a second, about 35 frames, and the others stay within
    // 50 microseconds, so long catch-ups alternate with tiny moves.
    paces.push_back({"mixed steps", [&](uint64_t t) {
                         return t + 1 + (rng() % 4 == 0 ? rng() % 500000 : rng() % 50);
                     }});
    for (const Pace &p : paces) {
        SCOPED_TRACE(p.what);
        // A generator of its own, so that deciding when to call back in time does not use up
        // numbers from the one that makes the steps.
        std::mt19937 backward(rng());
        const Replay got = play(p.next, &backward);
        ASSERT_EQ(got.resumes.size(), reference.resumes.size());
        for (size_t i = 0; i < got.resumes.size(); ++i)
            EXPECT_EQ(got.resumes[i], reference.resumes[i]) << "resume " << i;
        // The rows hold microsecond times, so this also shows that a wait ends at its own DOS time
        // and not at the time of the call that noticed it: the 10-frame wait must resume at at(10)
        // even if the next call came seconds later.
        EXPECT_EQ(got.log, reference.log);
        EXPECT_EQ(got.dac, reference.dac);
        EXPECT_EQ(got.page0, reference.page0);
    }
}

}  // namespace dos_timeline_test_cpp
