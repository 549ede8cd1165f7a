// Registers, the emulated stack, frames with their shadow checks, and probes.
#include <utility>
#include <vector>

#include "platform/w16/vm_cpu.h"
#include "tests/vm/test_frames.h"
#include "tests/support/machine_test.h"
#include "tests/vm/xlat_samples.h"

namespace {

using FrameTest = VmTest;

uint16_t stack_word(uint16_t offset) {
    return mem_rd16(vm_addr(kSelDgroup, offset));
}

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
    EXPECT_EQ(cpu.ax | cpu.bx | cpu.cx | cpu.dx | cpu.si | cpu.di | cpu.bp | cpu.es, 0);
    EXPECT_EQ(vm_site, 0u);
    EXPECT_EQ(vm_steps, 0u);
    EXPECT_EQ(g_site_depth, 0u);
}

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
    vm_set_step_fn(observe_step);
    vm_step(0x10080020, 7);
    vm_set_step_fn(nullptr);
    vm_step(0x10080030);
    ASSERT_EQ(g_steps.size(), 1u);
    EXPECT_EQ(g_steps[0], std::make_pair(0x10080020u, 7u));
    EXPECT_EQ(vm_steps, 4u);
}

TEST_F(FrameTest, PushPopAndTheLowWaterMark) {
    stk_push32(0x12345678);
    EXPECT_EQ(cpu.sp, 0xD8BA);
    EXPECT_EQ(stack_word(0xD8BA), 0x5678);
    EXPECT_EQ(stack_word(0xD8BC), 0x1234);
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
struct Path {
    const char *name;
    uint16_t (*enter)(const FrameRecord &, uint32_t);
    uint16_t (*leave)(const FrameRecord &, uint16_t);
};
const Path kPaths[] = {{"general", enter_general, leave_general},
                       {"inline", enter_inline, leave_inline}};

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
            g_site_depth = 0;
            cpu.sp = 0xD000;
            cpu.lowest_sp = 0xD000;
            cpu.bp = 0x1234;
            cpu.si = 0x5151;
            cpu.di = 0xD1D1;
            cpu.ds = 0x1420;
            vm_site = 0x10080100;
            const uint16_t bp = p.enter(c.r, 0x10081234);
            EXPECT_EQ(bp, c.bp);
            EXPECT_EQ(cpu.bp, c.bp);
            EXPECT_EQ(cpu.sp, 0xD000 - 2 * c.words.size());
            for (size_t i = 0; i < c.words.size(); ++i) {
                if (c.words[i] != 0xEEEE) {
                    EXPECT_EQ(stack_word(cpu.sp + 2 * i), c.words[i]) << i;
                }
            }
            EXPECT_EQ(g_site_depth, 1u);
            EXPECT_EQ(g_ctl_stack[0].ret, c.r.far ? 0x10081234u : 0x1234u);
            EXPECT_EQ(g_ctl_stack[0].ds, 0x1420);
            EXPECT_EQ(g_site_stack[0], 0x10080100u);
            EXPECT_EQ(cpu.lowest_sp, cpu.sp);
            // The body changes everything the epilogue restores.
            cpu.si = cpu.di = 1;
            cpu.ds = 2;
            cpu.bp = 3;
            vm_site = 0x10089999;
            EXPECT_EQ(p.leave(c.r, bp), c.sp_after);
            EXPECT_EQ(cpu.sp, c.sp_after);
            EXPECT_EQ(vm_site, 0x10080100u);
            EXPECT_EQ(g_site_depth, 0u);
            const bool saves_si =
                c.r.nsaves > 0 && (c.r.saves[0] == kSaveSI || c.r.saves[1] == kSaveSI);
            const bool saves_di =
                c.r.nsaves > 0 && (c.r.saves[0] == kSaveDI || c.r.saves[1] == kSaveDI);
            if (saves_si) {
                EXPECT_EQ(cpu.si, 0x5151);
            }
            if (saves_di) {
                EXPECT_EQ(cpu.di, 0xD1D1);
            }
            if (c.r.pushes_ds || c.r.saves[0] == kSaveDS) {
                EXPECT_EQ(cpu.ds, 0x1420);
            }
            if (c.r.kind != FrameKind::NoBp) {
                EXPECT_EQ(cpu.bp, 0x1234);
            }
            if (c.r.cx_reload) {
                EXPECT_EQ(cpu.cx, 0x1420);
            }
        }
}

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
            g_site_depth = 0;
            cpu.sp = 0xD000;
            vm_site = 0x10080010;
            const uint16_t bp = p.enter(r, 0x10080015);
            const uint32_t at = vm_addr(kSelDgroup, static_cast<uint16_t>(bp + c.offset));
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

TEST_F(FrameTest, ReturnAddressOverwrittenInsideACalleeFaults) {
    vm_site = 0x10200044;
    const HostStopped s = EXPECT_FAULT(SmashReturn(0x10200049), 9);
    EXPECT_EQ(s.value, FR_SmashReturn.address);
    EXPECT_EQ(s.site, 0x10200044u);
}

TEST_F(FrameTest, NearKindZeroEndsAtItsEntrySpPlusPopped) {
    const FrameRecord r = record(FrameKind::NoBp, false, false, {}, 0, 6, 6);
    cpu.sp = 0xD100;
    fr_enter(r, 0x10080020);
    EXPECT_EQ(fr_leave(r, cpu.bp), 0xD106);
}

TEST_F(FrameTest, FramesBeyondTheShadowDepthAreCountedButNotChecked) {
    const FrameRecord r = record(FrameKind::NoBp, false, false, {}, 0);
    for (uint32_t i = 0; i < 4100; ++i) {
        vm_site = i + 1;
        fr_enter(r, 0x10080000 + i);
    }
    EXPECT_EQ(g_site_depth, 4100u);
    mem_wr16(vm_addr(kSelDgroup, cpu.sp), 0xBAD0);  // innermost return address: unchecked
    vm_site = 0xAAAA;
    for (int i = 0; i < 4; ++i) fr_leave(r, cpu.bp);
    EXPECT_EQ(vm_site, 0xAAAAu);  // not restored by the four frames without shadow
    fr_leave(r, cpu.bp);
    EXPECT_EQ(vm_site, 4096u);
    mem_wr16(vm_addr(kSelDgroup, cpu.sp), 0xBAD0);  // now a checked frame
    EXPECT_FAULT(fr_leave(r, cpu.bp), 9);
}

TEST_F(FrameTest, StopEntryAndTailStubsFault) {
    vm_stop_entry = FR_LeafNear.address;
    HostStopped s = EXPECT_FAULT(LeafNear(0x10080003, 1), 8);
    EXPECT_EQ(s.text, "stop at function entry (vm_stop_entry)");
    EXPECT_EQ(s.value, FR_LeafNear.address);
    vm_stop_entry = 0;
    EXPECT_EQ(LeafNear(0x10080003, 21), 42);
    const FrameRecord stub = record(FrameKind::TailStub, true, false, {}, 0);
    s = EXPECT_FAULT(fr_enter(stub, 0x10080003), 8);
    EXPECT_EQ(s.text, "fr_enter of a tail-jump stub");
    EXPECT_EQ(s.value, stub.address);
}

// Below the stack top lies the run-time's data; the stack stops there.
TEST_F(FrameTest, StackOverflowStopsAtTheStackTop) {
    mem_wr16(vm_addr(kSelDgroup, 0xB4BC), 0x7E7E);
    cpu.sp = kStackTop + 2;
    stk_push16(1);
    EXPECT_EQ(cpu.sp, kStackTop);
    HostStopped s = EXPECT_FAULT(stk_push16(2), 8);
    EXPECT_EQ(s.text, "emulated stack overflow below the stack top 1420:B4BE");
    EXPECT_EQ(s.value, 0x1420B4BCu);
    EXPECT_EQ(stack_word(0xB4BC), 0x7E7E);
    EXPECT_EQ(cpu.sp, kStackTop);

    cpu.sp = kStackTop + 4;
    s = EXPECT_FAULT(stk_reserve(6), 8);
    EXPECT_EQ(s.value, 0x1420B4BCu);

    // A frame that does not fit faults at its first word below the top,
    // after the words above it were pushed as the prologue would have.
    const FrameRecord r = record(FrameKind::WinFar, true, true, {kSaveSI, kSaveDI}, 8);
    cpu.sp = kStackTop + 6;
    s = EXPECT_FAULT(fr_enter(r, 0x10080004), 8);
    EXPECT_EQ(s.value, 0x1420B4BCu);
    EXPECT_EQ(stack_word(kStackTop + 4), 0x1008);
    EXPECT_EQ(stack_word(0xB4BC), 0x7E7E);

    // Deep recursion ends in the same fault instead of overwriting the data.
    cpu.sp = kStackStart;
    g_site_depth = 0;
    s = EXPECT_FAULT(CountDown(0x10080005, 2000), 8);
    EXPECT_EQ(s.text, "emulated stack overflow below the stack top 1420:B4BE");
    EXPECT_EQ(stack_word(0xB4BC), 0x7E7E);
}

TEST_F(FrameTest, StackOutsideTheSegmentLimitFaultsWithKindOne) {
    vm_init();
    ASSERT_EQ(vm_define_segment(kSelDgroup, SelKind::NeData, nullptr, 0, 0xC000), 0);
    const HostStopped s = EXPECT_FAULT(stk_push16(1), 1);  // SP D8BC is beyond BFFF
    EXPECT_EQ(s.value, 0x1420D8BCu);
}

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
    EXPECT_EQ(g_calls[1].bp, 0xCFE8);  // below SumScaled's frame and the 6 argument bytes
    EXPECT_EQ(g_calls[2].phase, 2);
    EXPECT_EQ(g_calls[2].ret, 0x10300050u);
    EXPECT_EQ(g_calls[2].bp, 0xCFFA);
    EXPECT_EQ(cpu.sp, 0xD000);
}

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

TEST_F(FrameTest, ProbeInstallRefusalsLeaveNoProbe) {
    const uint8_t flags[300] = {};
    uint32_t many[300];
    for (int i = 0; i < 300; ++i) many[i] = 0x10000000u + 16 * i;
    const uint32_t dup[] = {0x10080000, 0x10100000, 0x10080000};
    const uint32_t zero[] = {0x10080000, 0};
    EXPECT_EQ(vm_probe_install(dup, flags, 3, record_probe), -1);
    EXPECT_EQ(vm_probe_count(), 0);
    EXPECT_EQ(vm_probe_install(zero, flags, 2, record_probe), -1);
    EXPECT_EQ(vm_probe_install(many, flags, 257, record_probe), -1);
    EXPECT_EQ(vm_probe_install(many, flags, 2, nullptr), -1);
    EXPECT_EQ(vm_probe_count(), 0);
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
        const FrameRecord r =
            record(FrameKind::NoBp, false, false, {}, 0, 0, 0, false, addresses[i]);
        fr_enter(r, 0x10080000);
        fr_leave(r, cpu.bp);
    }
    ASSERT_EQ(g_calls.size(), 256u);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(g_calls[i].channel, i);
    const FrameRecord other = record(FrameKind::NoBp, false, false, {}, 0, 0, 0, false, 0x10080010);
    fr_enter(other, 0x10080000);
    EXPECT_EQ(g_calls.size(), 256u);
}

}  // namespace
