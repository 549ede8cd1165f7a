// Registers, the emulated stack, frames with their shadow checks, and probes.
#include <cstring>
#include <utility>
#include <vector>

#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_xlat.h"
#include "tests/support/machine_test.h"
#include "tests/vm/test_frames.h"
#include "tests/vm/xlat_samples.h"

namespace vm_frame_test_cpp {

using FrameTest = VmTest;

// Builds a record for a frame shape under test. At most four saves may be given, since the record
// has room for four codes and the copy below does not check. The default address serves tests that
// do not look functions up by address.
FrameRecord record(FrameKind kind, bool far, bool ds, std::vector<uint8_t> saves, uint16_t locals,
                   uint16_t args = 0, uint16_t popped = 0, bool cx = false,
                   uint32_t address = 0x10100100) {
    FrameRecord r{address,
                  "Sample",
                  args,
                  popped,
                  kind,
                  static_cast<uint8_t>(far),
                  static_cast<uint8_t>(ds),
                  static_cast<uint8_t>(saves.size()),
                  {0, 0, 0, 0},
                  locals,
                  static_cast<uint8_t>(cx)};
    for (size_t i = 0; i < saves.size(); ++i) r.saves[i] = saves[i];
    return r;
}

TEST_F(FrameTest, StartValues) {
    EXPECT_EQ(cpu.sp, 0xD8BE);
    EXPECT_EQ(cpu.lowest_sp, 0xD8BE);
    EXPECT_EQ(cpu.ds, 0x1420);
    // The OR is 0 just when each of these registers is 0.
    EXPECT_EQ(cpu.ax | cpu.bx | cpu.cx | cpu.dx | cpu.si | cpu.di | cpu.bp | cpu.es, 0);
    EXPECT_EQ(vm_site, 0u);
    EXPECT_EQ(vm_steps, 0u);
    EXPECT_EQ(g_site_depth, 0u);
}

// Filled by observe_step, which is a free function and so cannot reach a test's local.
std::vector<std::pair<uint32_t, uint32_t>> g_steps;
void observe_step(uint32_t site, uint32_t detail) {
    g_steps.emplace_back(site, detail);
}

TEST_F(FrameTest, StepSetsTheStatementAndCounts) {
    g_steps.clear();
    vm_step(0x10080010);
    vm_step(0);  // counted, statement kept
    EXPECT_EQ(vm_site, 0x10080010u);
    EXPECT_EQ(vm_steps, 2u);
    // The observer is installed around the third step alone. All four steps are counted, but
    // g_steps must hold one entry, with the site and the detail 7 passed on.
    vm_set_step_fn(observe_step);
    vm_step(0x10080020, 7);
    vm_set_step_fn(nullptr);
    vm_step(0x10080030);
    ASSERT_EQ(g_steps.size(), 1u);
    EXPECT_EQ(g_steps[0], std::make_pair(0x10080020u, 7u));
    EXPECT_EQ(vm_steps, 4u);
}

TEST_F(FrameTest, PushPopAndTheLowWaterMark) {
    // The high word is pushed first, so the low word 5678 ends at the lower address D8BA and the
    // value lies in memory as a little-endian 32-bit number.
    stk_push32(0x12345678);
    EXPECT_EQ(cpu.sp, 0xD8BA);
    EXPECT_EQ(stack_word(0xD8BA), 0x5678);
    EXPECT_EQ(stack_word(0xD8BC), 0x1234);
    // Reserving 6 bytes takes SP from D8BA to D8B4. The mark must stay there after the drop and
    // the pops, because it records the deepest SP reached, not the current one.
    stk_reserve(6);
    EXPECT_EQ(cpu.lowest_sp, 0xD8B4);
    stk_drop(6);
    EXPECT_EQ(stk_pop16(), 0x5678);
    EXPECT_EQ(stk_pop16(), 0x1234);
    EXPECT_EQ(cpu.sp, 0xD8BE);
    EXPECT_EQ(cpu.lowest_sp, 0xD8B4);
}

// The exact words of each frame kind, entered with SP = D000 and BP = 1234,
// from the new SP upward to D000, and what fr_leave gives back; through the
// general functions and through the inline path of translated functions.
uint16_t enter_general(const FrameRecord &r, uint32_t ret) {
    return fr_enter(r, ret);
}
uint16_t leave_general(const FrameRecord &r, uint16_t bp) {
    return fr_leave(r, bp);
}
uint16_t enter_inline(const FrameRecord &r, uint32_t ret) {
    return fr_enter_inline(r, ret);
}
uint16_t leave_inline(const FrameRecord &r, uint16_t bp) {
    return fr_leave_inline(r, bp);
}
// Gives both ways into a frame the same shape, so that one test body can run over either.
struct Path {
    const char *name;
    uint16_t (*enter)(const FrameRecord &, uint32_t);
    uint16_t (*leave)(const FrameRecord &, uint16_t);
};
const Path kPaths[] = {{"general", enter_general, leave_general},
                       {"inline", enter_inline, leave_inline}};

// The first case in full: from SP D000 the return address 1008:1234 goes to CFFE and CFFC, BP + 1
// = 1235 to CFFA, which becomes the new BP, and DS to CFF8. Four local bytes follow, then SI at
// CFF2 and DI at CFF0. Leaving drops all this and 10 argument bytes, so SP ends at D00A. Kinds 2
// and 3 push no DS unless the record asks for it, and kind 3 saves BP without adding 1.
TEST_F(FrameTest, FrameLayoutsByKind) {
    struct Case {
        const char *what;
        FrameRecord r;
        uint16_t bp;                  // BP after fr_enter
        std::vector<uint16_t> words;  // from the new SP up to CFFE; 0xEEEE: a local
        uint16_t sp_after;            // SP after fr_leave
    } cases[] = {
        {"far kind 1, DS, 4 locals, SI DI, pops 10",
         record(FrameKind::WinFar, true, true, {kSaveSI, kSaveDI}, 4, 10, 10),
         0xCFFA,
         {0xD1D1, 0x5151, 0xEEEE, 0xEEEE, 0x1420, 0x1235, 0x1234, 0x1008},
         0xD00A},
        {"far kind 2, 2 locals, SI",
         record(FrameKind::IncBp, true, false, {kSaveSI}, 2),
         0xCFFA,
         {0x5151, 0xEEEE, 0x1235, 0x1234, 0x1008},
         0xD000},
        {"near kind 3, DS, saves DS, CX reload",
         record(FrameKind::PlainBp, false, true, {kSaveDS}, 0, 4, 0, true),
         0xCFFC,
         {0x1420, 0x1420, 0x1234, 0x1234},
         0xD000},
        {"near kind 3, 2 locals, DI SI, pops 6",
         record(FrameKind::PlainBp, false, false, {kSaveDI, kSaveSI}, 2, 6, 6),
         0xCFFC,
         {0x5151, 0xD1D1, 0xEEEE, 0x1234, 0x1234},
         0xD006},
        {"near kind 0, SI",
         record(FrameKind::NoBp, false, false, {kSaveSI}, 0, 4, 0),
         0x1234,
         {0x5151, 0x1234},
         0xD000},
        {"far kind 0, pops 4",
         record(FrameKind::NoBp, true, false, {}, 0, 4, 4),
         0x1234,
         {0x1234, 0x1008},
         0xD004},
    };
    for (const Path &p : kPaths)
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(p.name);
            // The leave before has moved SP, and the body has changed the registers, so every run
            // sets its own start.
            g_site_depth = 0;
            cpu.sp = 0xD000;
            cpu.lowest_sp = 0xD000;
            cpu.bp = 0x1234;
            cpu.si = 0x5151;
            cpu.di = 0xD1D1;
            cpu.ds = 0x1420;
            vm_site = 0x10080100;
            // A near frame must push just the offset 1234 of this return address.
            const uint16_t bp = p.enter(c.r, 0x10081234);
            EXPECT_EQ(bp, c.bp);
            EXPECT_EQ(cpu.bp, c.bp);
            EXPECT_EQ(cpu.sp, 0xD000 - 2 * c.words.size());
            for (size_t i = 0; i < c.words.size(); ++i) {
                // Local space is reserved without being written, so its content is not compared.
                if (c.words[i] != 0xEEEE) {
                    EXPECT_EQ(stack_word(cpu.sp + 2 * i), c.words[i]) << i;
                }
            }
            EXPECT_EQ(g_site_depth, 1u);
            // The shadow keeps what was pushed: the whole address for a far frame, the offset
            // alone for a near one.
            EXPECT_EQ(g_ctl_stack[0].ret, c.r.far ? 0x10081234u : 0x1234u);
            EXPECT_EQ(g_ctl_stack[0].ds, 0x1420);
            EXPECT_EQ(g_site_stack[0], 0x10080100u);
            EXPECT_EQ(cpu.lowest_sp, cpu.sp);
            // The body changes everything the epilogue restores.
            cpu.si = cpu.di = 1;
            cpu.ds = 2;
            cpu.bp = 3;
            // Stands for the statements of the body; the leave must bring back the caller's
            // statement from g_site_stack.
            vm_site = 0x10089999;
            EXPECT_EQ(p.leave(c.r, bp), c.sp_after);
            EXPECT_EQ(cpu.sp, c.sp_after);
            EXPECT_EQ(vm_site, 0x10080100u);
            EXPECT_EQ(g_site_depth, 0u);
            const bool saves_si =
                c.r.nsaves > 0 && (c.r.saves[0] == kSaveSI || c.r.saves[1] == kSaveSI);
            const bool saves_di =
                c.r.nsaves > 0 && (c.r.saves[0] == kSaveDI || c.r.saves[1] == kSaveDI);
            // A register that the record does not save is not restored, so its value is not
            // compared.
            if (saves_si) {
                EXPECT_EQ(cpu.si, 0x5151);
            }
            if (saves_di) {
                EXPECT_EQ(cpu.di, 0xD1D1);
            }
            // DS comes back whether the prologue pushed it or it stands among the saved registers.
            if (c.r.pushes_ds || c.r.saves[0] == kSaveDS) {
                EXPECT_EQ(cpu.ds, 0x1420);
            }
            // A kind 0 frame has no BP word, so the 3 set by the body is not expected to be
            // undone.
            if (c.r.kind != FrameKind::NoBp) {
                EXPECT_EQ(cpu.bp, 0x1234);
            }
            if (c.r.cx_reload) {
                EXPECT_EQ(cpu.cx, 0x1420);
            }
        }
}

// The frame has DS at BP-2, the caller's BP at BP+0 and the return address at BP+2 and BP+4; a
// change to any of these words must fault. BP-4 and BP-6 are the 4 local bytes and BP+6 lies above
// the frame, where a function may write.
TEST_F(FrameTest, OverwrittenSavedWordsFaultButLocalsDoNot) {
    const FrameRecord r = record(FrameKind::WinFar, true, true, {kSaveSI}, 4);
    struct Case {
        int16_t offset;  // from BP
        bool faults;
    } cases[] = {{-2, true}, {0, true}, {2, true}, {4, true}, {-4, false}, {-6, false}, {6, false}};
    for (const Path &p : kPaths)
        for (const Case &c : cases) {
            SCOPED_TRACE(c.offset);
            SCOPED_TRACE(p.name);
            // A faulting case before this one left by exception, so the depth and SP are set anew.
            g_site_depth = 0;
            cpu.sp = 0xD000;
            vm_site = 0x10080010;
            const uint16_t bp = p.enter(r, 0x10080015);
            const uint32_t at = vm_addr(kSelDgroup, static_cast<uint16_t>(bp + c.offset));
            // Flipping a bit changes the word whatever it held, which writing a fixed value would
            // not ensure.
            mem_wr16(at, mem_rd16(at) ^ 0x0100);
            if (c.faults) {
                const HostStopped s = EXPECT_FAULT(p.leave(r, bp), 9);
                EXPECT_EQ(s.text, "return through an overwritten saved DS, BP or return address");
                EXPECT_EQ(s.value, r.address);
                EXPECT_EQ(s.site, 0x10080010u);  // the caller's statement, restored first
            } else {
                EXPECT_EQ(p.leave(r, bp), 0xD000);
            }
        }
}

// The same fault through a complete function: the value names the function whose frame was
// damaged, the site names the statement that called it.
TEST_F(FrameTest, ReturnAddressOverwrittenInsideACalleeFaults) {
    vm_site = 0x10200044;
    const HostStopped s = EXPECT_FAULT(SmashReturn(0x10200049), 9);
    EXPECT_EQ(s.value, FR_SmashReturn.address);
    EXPECT_EQ(s.site, 0x10200044u);
}

TEST_F(FrameTest, NearKindZeroEndsAtItsEntrySpPlusPopped) {
    const FrameRecord r = record(FrameKind::NoBp, false, false, {}, 0, 6, 6);
    cpu.sp = 0xD100;
    // The return word goes to D0FE. Leaving drops it and the 6 argument bytes: D100 + 6 = D106.
    fr_enter(r, 0x10080020);
    EXPECT_EQ(fr_leave(r, cpu.bp), 0xD106);
}

TEST_F(FrameTest, FramesBeyondTheShadowDepthAreCountedButNotChecked) {
    const FrameRecord r = record(FrameKind::NoBp, false, false, {}, 0);
    // Frame i is entered with vm_site i + 1. There are 4096 shadow entries, so frames 0 to 4095
    // have one and the last four do not. Each frame takes 2 bytes, 8200 in all, which still fits
    // above the stack top.
    for (uint32_t i = 0; i < 4100; ++i) {
        vm_site = i + 1;
        fr_enter(r, 0x10080000 + i);
    }
    EXPECT_EQ(g_site_depth, 4100u);
    mem_wr16(vm_addr(kSelDgroup, cpu.sp), 0xBAD0);  // innermost return address: unchecked
    vm_site = 0xAAAA;
    for (int i = 0; i < 4; ++i) fr_leave(r, cpu.bp);
    EXPECT_EQ(vm_site, 0xAAAAu);  // not restored by the four frames without shadow
    // The fifth leave closes frame 4095, the deepest with a shadow, so vm_site becomes 4096 again.
    fr_leave(r, cpu.bp);
    EXPECT_EQ(vm_site, 4096u);
    mem_wr16(vm_addr(kSelDgroup, cpu.sp), 0xBAD0);  // now a checked frame
    EXPECT_FAULT(fr_leave(r, cpu.bp), 9);
}

TEST_F(FrameTest, StopEntryAndTailStubsFault) {
    // While this names a function, entering the function faults before its body runs; 0 turns the
    // stop off, and LeafNear then doubles its argument as usual.
    vm_stop_entry = FR_LeafNear.address;
    HostStopped s = EXPECT_FAULT(LeafNear(0x10080003, 1), 8);
    EXPECT_EQ(s.text, "stop at function entry (vm_stop_entry)");
    EXPECT_EQ(s.value, FR_LeafNear.address);
    vm_stop_entry = 0;
    EXPECT_EQ(LeafNear(0x10080003, 21), 42);
    // A record of this kind has no frame of its own to build, so entering it is refused outright.
    const FrameRecord stub = record(FrameKind::TailStub, true, false, {}, 0);
    s = EXPECT_FAULT(fr_enter(stub, 0x10080003), 8);
    EXPECT_EQ(s.text, "fr_enter of a tail-jump stub");
    EXPECT_EQ(s.value, stub.address);
}

// Below the stack top lies the run-time's data; the stack stops there.
TEST_F(FrameTest, StackOverflowStopsAtTheStackTop) {
    // A marker in the first word below the stack top; if it changes, a refused push has written
    // all the same.
    mem_wr16(vm_addr(kSelDgroup, 0xB4BC), 0x7E7E);
    // Leaves room for exactly one word: the first push ends on the stack top, the second would go
    // to B4BC.
    cpu.sp = kStackTop + 2;
    stk_push16(1);
    EXPECT_EQ(cpu.sp, kStackTop);
    HostStopped s = EXPECT_FAULT(stk_push16(2), 8);
    EXPECT_EQ(s.text, "emulated stack overflow below the stack top 1420:B4BE");
    EXPECT_EQ(s.value, 0x1420B4BCu);
    EXPECT_EQ(stack_word(0xB4BC), 0x7E7E);
    // A refused push must leave SP where it was.
    EXPECT_EQ(cpu.sp, kStackTop);

    // Reserving 6 bytes from B4C2 would end at B4BC, below the top, although 4 of the bytes would
    // fit.
    cpu.sp = kStackTop + 4;
    s = EXPECT_FAULT(stk_reserve(6), 8);
    EXPECT_EQ(s.value, 0x1420B4BCu);

    // A frame that does not fit faults at its first word below the top,
    // after the words above it were pushed as the prologue would have.
    const FrameRecord r = record(FrameKind::WinFar, true, true, {kSaveSI, kSaveDI}, 8);
    // From B4C4 the return address goes to B4C2 and B4C0 and BP to B4BE; DS at B4BC is the first
    // word that does not fit.
    cpu.sp = kStackTop + 6;
    s = EXPECT_FAULT(fr_enter(r, 0x10080004), 8);
    EXPECT_EQ(s.value, 0x1420B4BCu);
    EXPECT_EQ(stack_word(kStackTop + 4), 0x1008);
    EXPECT_EQ(stack_word(0xB4BC), 0x7E7E);

    // Deep recursion ends in the same fault instead of overwriting the data.
    cpu.sp = kStackStart;
    // The frame that faulted above was left half built, so the recursion starts from depth 0.
    g_site_depth = 0;
    // 2000 nested calls need more stack than lies between kStackStart and kStackTop.
    s = EXPECT_FAULT(CountDown(0x10080005, 2000), 8);
    EXPECT_EQ(s.text, "emulated stack overflow below the stack top 1420:B4BE");
    EXPECT_EQ(stack_word(0xB4BC), 0x7E7E);
}

TEST_F(FrameTest, StackOutsideTheSegmentLimitFaultsWithKindOne) {
    // The fixture has defined 1420 with 64 KiB, so the machine is started again to give it a
    // smaller size. SP is still far above the stack top, which is why the limit fault comes and
    // not the overflow.
    vm_init();
    ASSERT_EQ(vm_define_segment(kSelDgroup, SelKind::NeData, nullptr, 0, 0xC000), 0);
    const HostStopped s = EXPECT_FAULT(stk_push16(1), 1);  // SP D8BC is beyond BFFF
    EXPECT_EQ(s.value, 0x1420D8BCu);
}

// The arguments of one probe call; the phase is 1 at entry and 2 at exit.
struct ProbeCall {
    uint16_t channel;
    int phase;
    const FrameRecord *record;
    uint32_t ret;
    uint16_t bp, sp;
};
std::vector<ProbeCall> g_calls;
void record_probe(uint16_t channel, int phase, const FrameRecord *r, uint32_t ret, uint16_t bp,
                  uint16_t sp) {
    g_calls.push_back({channel, phase, r, ret, bp, sp});
}

// The channel a probe reports is its index in the address list: 0 for StoreDouble, 1 for
// SumScaled. StoreDouble is called by SumScaled and asked for at exit only, so the calls come in
// the order SumScaled entry, StoreDouble exit, SumScaled exit.
TEST_F(FrameTest, ProbesAtEntryAndExit) {
    g_calls.clear();
    const uint32_t addresses[] = {FR_StoreDouble.address, FR_SumScaled.address};
    const uint8_t flags[] = {kProbeAtExit, kProbeAtEntry | kProbeAtExit};
    ASSERT_EQ(vm_probe_install(addresses, flags, 2, record_probe), 0);
    EXPECT_EQ(vm_probe_count(), 2);
    cpu.sp = 0xD000;
    EXPECT_EQ(SumScaled(0x10300050, 5, 3), 5);
    ASSERT_EQ(g_calls.size(), 3u);
    // SumScaled enters: frame of 4 (return) + 2 (BP) + 2 (DS) + 4 locals.
    EXPECT_EQ(g_calls[0].channel, 1);
    EXPECT_EQ(g_calls[0].phase, 1);
    EXPECT_EQ(g_calls[0].record, &FR_SumScaled);
    EXPECT_EQ(g_calls[0].ret, 0x10300050u);
    EXPECT_EQ(g_calls[0].bp, 0xCFFA);
    EXPECT_EQ(g_calls[0].sp, 0xCFF4);
    // StoreDouble leaves (entry not asked): its args below SumScaled's frame.
    EXPECT_EQ(g_calls[1].channel, 0);
    EXPECT_EQ(g_calls[1].phase, 2);
    EXPECT_EQ(g_calls[1].ret, 0xFF000021u);
    // From SumScaled's SP CFF4, 6 argument bytes lead to CFEE, the far return address to CFEA and
    // the saved BP to CFE8.
    EXPECT_EQ(g_calls[1].bp, 0xCFE8);  // below SumScaled's frame and the 6 argument bytes
    EXPECT_EQ(g_calls[2].phase, 2);
    EXPECT_EQ(g_calls[2].ret, 0x10300050u);
    EXPECT_EQ(g_calls[2].bp, 0xCFFA);
    EXPECT_EQ(cpu.sp, 0xD000);
}

// The opening function of a guard refuses by returning 0 and allows by returning another value;
// the closing one is meant to follow an allowed opening.
int g_guard_open = 0;
int g_guard_refusals = 0;
int deny_guard() {
    ++g_guard_refusals;
    return 0;
}
int count_guard() {
    return ++g_guard_open;
}
void close_guard() {
    --g_guard_open;
}

// The guard is asked at entry and again at exit, hence two refusals for one call. g_guard_open
// must end at 0: each allowed opening was closed, and the refused ones were not, since a close
// after a refusal would have taken it below 0.
TEST_F(FrameTest, ProbesRunOnlyInsideTheObservationGuard) {
    g_calls.clear();
    const uint32_t addresses[] = {FR_LeafNear.address};
    const uint8_t flags[] = {kProbeAtEntry | kProbeAtExit};
    ASSERT_EQ(vm_probe_install(addresses, flags, 1, record_probe), 0);
    vm_set_probe_guard(deny_guard, close_guard);
    LeafNear(0x10080001, 1);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(g_guard_refusals, 2);
    vm_set_probe_guard(count_guard, close_guard);
    LeafNear(0x10080001, 1);
    EXPECT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_guard_open, 0);
}

// An install is refused for an address given twice, an address of 0, more than 256 probes or a
// missing probe function. After a refusal the table must be empty, not half filled; 256 probes are
// still accepted.
TEST_F(FrameTest, ProbeInstallRefusalsLeaveNoProbe) {
    const uint8_t flags[300] = {};
    uint32_t many[300];
    // Spaced 16 apart from 0x10000000, so the addresses are distinct and not 0, and the refusal of
    // 257 can come from the count alone.
    for (int i = 0; i < 300; ++i) many[i] = 0x10000000u + 16 * i;
    const uint32_t dup[] = {0x10080000, 0x10100000, 0x10080000};
    const uint32_t zero[] = {0x10080000, 0};
    EXPECT_EQ(vm_probe_install(dup, flags, 3, record_probe), -1);
    EXPECT_EQ(vm_probe_count(), 0);
    EXPECT_EQ(vm_probe_install(zero, flags, 2, record_probe), -1);
    EXPECT_EQ(vm_probe_install(many, flags, 257, record_probe), -1);
    EXPECT_EQ(vm_probe_install(many, flags, 2, nullptr), -1);
    EXPECT_EQ(vm_probe_count(), 0);
    // A slot without a probe reads address 0, the same value that an install refuses.
    for (const ProbeSlot &s : g_probe) ASSERT_EQ(s.address, 0u);
    EXPECT_EQ(vm_probe_install(many, flags, 256, record_probe), 0);
    EXPECT_EQ(vm_probe_install(nullptr, nullptr, 0, nullptr), 0);  // uninstalls
    EXPECT_EQ(vm_probe_count(), 0);
}

TEST_F(FrameTest, EveryInstalledProbeIsFoundDespiteCollisions) {
    // 256 addresses 2 KiB apart share few home slots, so probing walks on.
    uint32_t addresses[256];
    uint8_t flags[256];
    for (int i = 0; i < 256; ++i) {
        addresses[i] = 0x10080000u + (static_cast<uint32_t>(i) << 11);
        flags[i] = kProbeAtEntry;
    }
    ASSERT_EQ(vm_probe_install(addresses, flags, 256, record_probe), 0);
    g_calls.clear();
    for (int i = 0; i < 256; ++i) {
        // Each record borrows one installed address, so entering it must reach the probe with that
        // index as its channel. Entry alone is flagged, so the leave adds no call.
        const FrameRecord r =
            record(FrameKind::NoBp, false, false, {}, 0, 0, 0, false, addresses[i]);
        fr_enter(r, 0x10080000);
        fr_leave(r, cpu.bp);
    }
    ASSERT_EQ(g_calls.size(), 256u);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(g_calls[i].channel, i);
    // An address that was not installed must not be taken for one of its neighbours in the full
    // table.
    const FrameRecord other = record(FrameKind::NoBp, false, false, {}, 0, 0, 0, false, 0x10080010);
    fr_enter(other, 0x10080000);
    EXPECT_EQ(g_calls.size(), 256u);
}

// ---- The inline path and the guard against the general functions ---------
//
// The inline path takes the general functions for every unusual state; in
// every state the two, and the frame guard, must leave exactly the same
// machine: stack bytes, registers, depth, shadows, vm_site, probe calls and
// faults.

// A far Windows-prologue frame with DS, locals and SI, DI (the common far
// frame); the same popping 10 argument bytes; a near frame without BP.
constexpr FrameRecord kDiffFar{
    0x10300200, "DiffFar", 6, 0, FrameKind::WinFar, 1, 1, 2, {kSaveSI, kSaveDI, 0, 0}, 8, 0};
constexpr FrameRecord kDiffPops{
    0x10300240, "DiffPops", 10, 10, FrameKind::WinFar, 1, 1, 2, {kSaveDI, kSaveSI, 0, 0}, 2, 1};
constexpr FrameRecord kDiffNear{0x10300280, "DiffNear",         4, 0, FrameKind::NoBp, 0, 0,
                                1,          {kSaveSI, 0, 0, 0}, 0, 0};

// What happens between entry and exit. Plain changes registers and vm_site as a normal body would;
// the others also take away or damage something that the exit works with.
enum class Body { Plain, ShutDown, DepthReset, Overwrite };

// One starting state; the defaults are the common case. The list in diff_all_states fills the
// fields by position, so a new field belongs at the end or the list must change with it.
struct DiffState {
    const char *what;
    uint32_t dgroup_bytes = 0x10000;
    uint16_t sp = 0xD000;
    uint32_t depth = 0;
    bool stop_here = false;  // vm_stop_entry names the function
    int probe = 0;           // 0 none, 1 on the function, 2 on another that shares its filter byte
    Body body = Body::Plain;
};

// What one run left behind, for comparison. diff_body fills the entry half and diff_capture the
// rest; when the entry itself faults, entered stays false and the entry half keeps its defaults in
// each way of running.
struct DiffOutcome {
    bool entered = false;
    HostStopped stop{HostStop{}};
    bool stopped = false;
    uint16_t bp = 0;
    Cpu cpu_in, cpu_out;
    uint32_t depth_in = 0, depth_out = 0, site_out = 0;
    CtlEntry shadow{};
    uint32_t shadow_site = 0;
    std::vector<uint8_t> stack;
    std::vector<ProbeCall> probes;
};

// An address other than the record's whose probe filter byte is the record's.
uint32_t filter_neighbour(uint32_t address) {
    // The loop ends just by finding a match; it relies on the filter index repeating among the
    // addresses.
    for (uint32_t a = 0x10000000;; a += 2) {
        if (a != address && probe_filter_index(a) == probe_filter_index(address)) return a;
    }
}

// Puts the machine into the same state before each run. vm_init comes before the registers and the
// segment are set, since it would reset them. The function returns nothing because a failing
// ASSERT leaves it with a plain return.
void diff_setup(const FrameRecord &r, const DiffState &st) {
    vm_probe_install(nullptr, nullptr, 0, nullptr);
    vm_init();
    ASSERT_EQ(vm_define_segment(kSelDgroup, SelKind::NeData, nullptr, 0, st.dgroup_bytes), 0);
    // Recognisable bytes everywhere the frame may go.
    const uint32_t n = st.dgroup_bytes < 0x10000 ? st.dgroup_bytes : 0x10000;
    // Each byte is i * 7 modulo 256, so neighbours differ (byte 36 holds 252, byte 37 holds 3) and
    // a misplaced or missing write shows up in the comparison.
    for (uint32_t i = 0; i < n; ++i) mem_wr8(vm_addr(kSelDgroup, static_cast<uint16_t>(i)), i * 7);
    cpu.sp = st.sp;
    // Set 0x10 above SP, so that in the common case an entry that forgets to lower the mark is
    // noticed.
    cpu.lowest_sp = static_cast<uint16_t>(st.sp + 0x10);
    cpu.bp = 0x4321;
    cpu.si = 0x5151;
    cpu.di = 0xD1D1;
    cpu.ds = 0x1420;
    cpu.cx = 0x0C0C;
    g_site_depth = st.depth;
    vm_site = 0x10080100;
    vm_stop_entry = st.stop_here ? r.address : 0;
    if (st.probe != 0) {
        // Choice 2 makes the filter byte of the function non-zero although no probe is set on it:
        // the quick check says "perhaps", and the full lookup must then find nothing.
        const uint32_t addresses[] = {st.probe == 1 ? r.address : filter_neighbour(r.address)};
        const uint8_t flags[] = {kProbeAtEntry | kProbeAtExit};
        ASSERT_EQ(vm_probe_install(addresses, flags, 1, record_probe), 0);
    }
    g_calls.clear();
}

// What the function does between entry and exit.
void diff_body(const DiffState &st, DiffOutcome &o, uint16_t bp) {
    o.entered = true;
    o.bp = bp;
    // Taken before the registers are changed below, so it shows the machine exactly as the entry
    // left it.
    o.cpu_in = cpu;
    o.depth_in = g_site_depth;
    cpu.si = 0x1111;
    cpu.di = 0x2222;
    cpu.ds = 0x3333;
    cpu.cx = 0x4444;
    vm_site = 0x10089999;
    if (st.body == Body::ShutDown) vm_shutdown();
    if (st.body == Body::DepthReset) g_site_depth = 0;
    if (st.body == Body::Overwrite) {
        // In a frame with BP this is the return offset, 1234 becoming 1274, and the leave must
        // fault. The kind 0 record gets back the BP of its caller, 4321, so the write lands at
        // 4323, away from its frame, and it is just the result that must agree.
        const uint32_t at = vm_addr(kSelDgroup, static_cast<uint16_t>(bp + 2));
        mem_wr16(at, mem_rd16(at) ^ 0x0040);
    }
}

void diff_capture(DiffOutcome &o) {
    o.cpu_out = cpu;
    o.depth_out = g_site_depth;
    o.site_out = vm_site;
    // The frame's shadow is at depth_in - 1. A depth of 0 means that the entry did not complete,
    // and a depth above kShadowDepth that the frame has no shadow, so nothing is read in either
    // case.
    if (o.depth_in >= 1 && o.depth_in <= kShadowDepth) {
        o.shadow = g_ctl_stack[o.depth_in - 1];
        o.shadow_site = g_site_stack[o.depth_in - 1];
    }
    // Copies the segment as a whole, so a stray write outside the frame is caught too. After a
    // shutdown there is no memory to copy, and the vector stays empty in each way of running.
    if (g_dgroup_host != nullptr) o.stack.assign(g_dgroup_host, g_dgroup_host + g_dgroup_end);
    o.probes = g_calls;
}

enum class Way { General, Inline, Guard };

// The guard enters the frame when constructed and leaves it when this function ends. Being a
// function of its own, it makes the leave happen inside the try block of diff_run and before
// diff_capture looks at the machine.
template <const FrameRecord &R>
void guarded(const DiffState &st, DiffOutcome &o, uint32_t ret) {
    FrameGuard f(R, ret);
    diff_body(st, o, f.bp());
}

// Runs one record once through the chosen way and records the result. The record is a template
// argument, as FrameGuard and the inline path are to be tried with a record known at compile time.
template <const FrameRecord &R>
DiffOutcome diff_run(Way way, const DiffState &st) {
    DiffOutcome o;
    diff_setup(R, st);
    const uint32_t ret = R.far ? 0x10081234u : 0x1234u;
    try {
        if (way == Way::Guard) {
            guarded<R>(st, o, ret);
        } else {
            const uint16_t bp = way == Way::General ? fr_enter(R, ret) : fr_enter_inline(R, ret);
            diff_body(st, o, bp);
            if (way == Way::General) {
                fr_leave(R, bp);
            } else {
                fr_leave_inline(R, bp);
            }
        }
    } catch (const HostStopped &s) {
        o.stop = s;
        o.stopped = true;
    }
    // Also done after a fault, so the half-built or half-removed frames are compared as well.
    diff_capture(o);
    // The stop must not outlast this run, or a later entry of the same function would fault.
    vm_stop_entry = 0;
    return o;
}

// Compares the registers that entering or leaving a frame can touch; the others play no part in a
// frame.
void expect_same_cpu(const Cpu &a, const Cpu &b) {
    EXPECT_EQ(a.sp, b.sp);
    EXPECT_EQ(a.bp, b.bp);
    EXPECT_EQ(a.si, b.si);
    EXPECT_EQ(a.di, b.di);
    EXPECT_EQ(a.ds, b.ds);
    EXPECT_EQ(a.cx, b.cx);
    EXPECT_EQ(a.lowest_sp, b.lowest_sp);
}

void expect_same(const DiffOutcome &want, const DiffOutcome &got) {
    EXPECT_EQ(got.entered, want.entered);
    EXPECT_EQ(got.stopped, want.stopped);
    // If just one of the two stopped, the line above has reported it, and there is no second fault
    // to compare with.
    if (want.stopped && got.stopped) {
        EXPECT_EQ(got.stop.fault_kind, want.stop.fault_kind);
        EXPECT_EQ(got.stop.value, want.stop.value);
        EXPECT_EQ(got.stop.site, want.stop.site);
        EXPECT_EQ(got.stop.text, want.stop.text);
    }
    EXPECT_EQ(got.bp, want.bp);
    {
        SCOPED_TRACE("after entry");
        expect_same_cpu(want.cpu_in, got.cpu_in);
    }
    {
        SCOPED_TRACE("at the end");
        expect_same_cpu(want.cpu_out, got.cpu_out);
    }
    EXPECT_EQ(got.depth_in, want.depth_in);
    EXPECT_EQ(got.depth_out, want.depth_out);
    EXPECT_EQ(got.site_out, want.site_out);
    EXPECT_EQ(got.shadow.ret, want.shadow.ret);
    EXPECT_EQ(got.shadow.ds, want.shadow.ds);
    EXPECT_EQ(got.shadow.saved_bp, want.shadow.saved_bp);
    EXPECT_EQ(got.shadow_site, want.shadow_site);
    // Compared as a plain condition, so a difference gives one short message instead of a listing
    // of the bytes.
    EXPECT_TRUE(got.stack == want.stack) << "stack bytes differ";
    // Ends the function on a difference, because the loop indexes both lists by the length of one.
    ASSERT_EQ(got.probes.size(), want.probes.size());
    for (size_t i = 0; i < want.probes.size(); ++i) {
        EXPECT_EQ(got.probes[i].phase, want.probes[i].phase);
        EXPECT_EQ(got.probes[i].ret, want.probes[i].ret);
        EXPECT_EQ(got.probes[i].bp, want.probes[i].bp);
        EXPECT_EQ(got.probes[i].sp, want.probes[i].sp);
    }
}

template <const FrameRecord &R>
void diff_all_states() {
    // The lowest SP from which the frame ends on the stack top without crossing it. kDiffFar takes
    // 4 bytes of return address, 2 of BP, 2 of DS, 8 of locals and 4 of saves, 20 in all, so it
    // needs SP B4D2; 2 less and its last word falls below the top.
    const uint16_t fits = static_cast<uint16_t>(kStackTop + vm_frame_detail::frame_bytes(R));
    // Each state is one that a shortcut could get wrong. With SP 0 the first push wraps to FFFE.
    // With SP FFF8 a record that pops 10 bytes ends at 0002. The shadow depths lie just inside,
    // just past and well past the last entry, and the last three states have the body disturb what
    // the exit needs.
    const DiffState states[] = {
        {"common case"},
        {"deepest shadow entry", 0x10000, 0xD000, kShadowDepth - 1},
        {"no shadow entry left", 0x10000, 0xD000, kShadowDepth},
        {"far beyond the shadows", 0x10000, 0xD000, kShadowDepth + 7},
        {"frame just fits below the stack start", 0x10000, fits},
        {"frame overflows the stack top", 0x10000, static_cast<uint16_t>(fits - 2)},
        {"SP 0", 0x10000, 0},
        {"SP beyond a short DGROUP", 0xC000, 0xD000},
        {"frame at the very end of DGROUP", 0x10000, 0xFFFE},
        {"SP after the exit wraps", 0x10000, 0xFFF8},
        {"stop at this function", 0x10000, 0xD000, 0, true},
        {"probe on this function", 0x10000, 0xD000, 0, false, 1},
        {"probe on a function sharing its filter byte", 0x10000, 0xD000, 0, false, 2},
        {"DGROUP shut down in the body", 0x10000, 0xD000, 0, false, 0, Body::ShutDown},
        {"depth reset in the body", 0x10000, 0xD000, 3, false, 0, Body::DepthReset},
        {"saved word overwritten in the body", 0x10000, 0xD000, 0, false, 0, Body::Overwrite},
    };
    for (const DiffState &st : states) {
        SCOPED_TRACE(st.what);
        // The general functions run once for each state and set the result that the other two ways
        // must match.
        const DiffOutcome want = diff_run<R>(Way::General, st);
        {
            SCOPED_TRACE("inline");
            expect_same(want, diff_run<R>(Way::Inline, st));
        }
        {
            SCOPED_TRACE("guard");
            expect_same(want, diff_run<R>(Way::Guard, st));
        }
    }
}

// Three records cover the shapes that matter here: a far frame whose caller removes the arguments,
// one with the saves in the other order that pops them and reloads CX, and a near frame without
// BP.
TEST_F(FrameTest, InlinePathAndGuardMatchTheGeneralFunctionsInEveryState) {
    {
        SCOPED_TRACE("far kind 1, SI DI");
        diff_all_states<kDiffFar>();
    }
    {
        SCOPED_TRACE("far kind 1, DI SI, pops 10, CX reload");
        diff_all_states<kDiffPops>();
    }
    {
        SCOPED_TRACE("near kind 0, SI");
        diff_all_states<kDiffNear>();
    }
}

TEST_F(FrameTest, ProbeFilterFollowsTheInstalledProbes) {
    auto filter_empty = [] {
        for (uint8_t b : g_probe_filter)
            if (b != 0) return false;
        return true;
    };
    const uint32_t addresses[] = {0x10080000, 0x10100040, 0x10080000};
    const uint8_t flags[] = {kProbeAtEntry, kProbeAtExit, kProbeAtEntry};
    // A count of 2 leaves out the third address, which repeats the first; the same list with a
    // count of 3 is then the duplicate that must be refused.
    ASSERT_EQ(vm_probe_install(addresses, flags, 2, record_probe), 0);
    EXPECT_NE(g_probe_filter[probe_filter_index(0x10080000)], 0);
    EXPECT_NE(g_probe_filter[probe_filter_index(0x10100040)], 0);
    EXPECT_EQ(vm_probe_install(addresses, flags, 3, record_probe), -1);  // duplicate
    // The refused install has also removed the two probes set before it, so no filter byte may
    // stay set.
    EXPECT_TRUE(filter_empty());
    ASSERT_EQ(vm_probe_install(addresses, flags, 2, record_probe), 0);
    EXPECT_EQ(vm_probe_install(nullptr, nullptr, 0, nullptr), 0);
    EXPECT_TRUE(filter_empty());
}

}  // namespace vm_frame_test_cpp
