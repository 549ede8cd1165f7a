// Statement marks and the calls that take their sites from them: each short
// form gives the address or site that the spelled-out form (st, after),
// which the compiler evaluates on its own, gives for the same statement.
#include <cstdint>

#include "core/xlat.h"
#include "tests/support/machine_test.h"
#include "tests/vm/test_frames.h"
#include "tests/vm/xlat_samples.h"

namespace xlat_marks_test_cpp {

uint32_t g_marks_seen_site = 0;

// The callees: one in the caller's segment (FF40), one in another (FF48).
int16_t MarksNear(uint32_t site, int16_t v) {
    FrameGuard f(FR_MarksNear, site);
    g_marks_seen_site = site;
    return ax(v);
}
int16_t MarksFar(uint32_t site, int16_t v) {
    FrameGuard f(FR_MarksFar, site);
    g_marks_seen_site = site;
    return ax(i16(v + 1));
}

}  // namespace xlat_marks_test_cpp

// Their records, as the generated headers give the game's functions theirs.
template <>
inline constexpr const FrameRecord *kRecordOf<&xlat_marks_test_cpp::MarksNear> = &FR_MarksNear;
template <>
inline constexpr const FrameRecord *kRecordOf<&xlat_marks_test_cpp::MarksFar> = &FR_MarksFar;

namespace xlat_marks_test_cpp {

// Callers that open their frame with their marks; they note the BP they see
// through the frame and in the machine.
uint16_t g_framed_bp = 0;
uint16_t g_framed_cpu_bp = 0;

int16_t MarksFramed(uint32_t site, int16_t v) {
    auto [f, S] = open_frame<FR_MarksCaller>(site);
    g_framed_bp = f.bp();
    g_framed_cpu_bp = cpu.bp;
    S(3);
    return ax(call<MarksNear>(v));
}

constexpr int kFramedShare = 0x100 * 3;
using FramedShareMarks = Marks<FR_MarksCaller, kFramedShare>;

int16_t MarksFramedShare(uint32_t site, int16_t v) {
    auto [f, S] = open_frame<FramedShareMarks>(site);
    S(2);
    return ax(call<MarksFar>(v));
}

int16_t MarksFramedFirst(uint32_t site, int16_t v) {
    auto [f, S] = open_frame<FR_MarksCaller, kFramedShare>(site);
    S(4);
    return ax(call<MarksNear>(v));
}

class MarksTest : public VmTest {
  protected:
    void SetUp() override {
        VmTest::SetUp();
        cpu.sp = 0xD000;
        g_marks_seen_site = 0;
    }
};

TEST_F(MarksTest, AMarkSetsItsStatementAndCountsOneStep) {
    constexpr Marks<FR_MarksCaller> S{};
    const uint64_t steps = vm_steps;
    S(1);
    EXPECT_EQ(vm_site, st(FR_MarksCaller, 1));
    S(7);
    EXPECT_EQ(vm_site, st(FR_MarksCaller, 7));
    EXPECT_EQ(vm_steps, steps + 2);
}

TEST_F(MarksTest, AShareCountsFromItsFirstOrdinal) {
    constexpr Marks<FR_MarksCaller, 0x100 * 2> S{};
    S(3);
    EXPECT_EQ(vm_site, st(FR_MarksCaller, 0x203));
}

TEST_F(MarksTest, AHelperTakesTheOrdinalItsCallerNames) {
    constexpr Marks<FR_MarksCaller> S{};
    const auto helper = [&](Marks<FR_MarksCaller>::Ordinal at) { S(at); };
    helper(5);
    EXPECT_EQ(vm_site, st(FR_MarksCaller, 5));
}

TEST_F(MarksTest, CallsTakeTheSiteOfTheMarkedStatement) {
    constexpr Marks<FR_MarksCaller> S{};
    S(4);
    EXPECT_EQ(call<MarksNear>(3), 3);
    EXPECT_EQ(g_marks_seen_site, after(st(FR_MarksCaller, 4), FR_MarksNear));  // near: + 3
    EXPECT_EQ(call<MarksFar>(3), 4);
    EXPECT_EQ(g_marks_seen_site, after(st(FR_MarksCaller, 4), FR_MarksFar));  // far: + 5
    EXPECT_EQ(here(FR_MarksNear), after(st(FR_MarksCaller, 4), FR_MarksNear));
    EXPECT_EQ(here(), after(st(FR_MarksCaller, 4)));
    // A bridge is always called far.
    pascal<API_TestBridge>(0x1234, 0xDEADBEEFu);
    EXPECT_EQ(g_bridge_seen.ret, after(st(FR_MarksCaller, 4)));
    EXPECT_EQ(cpu.sp, 0xD000);
    // A later statement moves the sites with it.
    S(9);
    call<MarksNear>(1);
    EXPECT_EQ(g_marks_seen_site, after(st(FR_MarksCaller, 9), FR_MarksNear));
}

TEST_F(MarksTest, ACallInsideAnotherKeepsTheStatementForTheOuterOne) {
    constexpr Marks<FR_MarksCaller> S{};
    S(6);
    // The inner call's frame closes before the outer call is made; the
    // statement is the caller's again and both sites follow from it.
    EXPECT_EQ(call<MarksFar>(call<MarksNear>(5)), 6);
    EXPECT_EQ(g_marks_seen_site, after(st(FR_MarksCaller, 6), FR_MarksFar));
    EXPECT_EQ(vm_site, st(FR_MarksCaller, 6));
}

TEST_F(MarksTest, FurtherArgumentsLieAboveTheDeclaredOnesAndGoWithThem) {
    constexpr Marks<FR_MarksCaller> S{};
    S(2);
    EXPECT_EQ(call<MarksFar>(extra(int16_t{0x55}), 7), 8);
    EXPECT_EQ(g_marks_seen_site, after(st(FR_MarksCaller, 2), FR_MarksFar));
    EXPECT_EQ(cpu.sp, 0xD000);
}

TEST_F(MarksTest, AFrameOpenedWithItsMarksIsTheGuardAndTheMarksOfItsRecord) {
    cpu.bp = 0x4444;
    vm_site = 0x10400010;
    const uint64_t steps = vm_steps;
    EXPECT_EQ(call_c(0x10400015, MarksFramed, 7), 7);
    // The mark: statement 3 of the record, one step, and the call's site.
    EXPECT_EQ(g_marks_seen_site, after(st(FR_MarksCaller, 3), FR_MarksNear));
    EXPECT_EQ(vm_steps, steps + 1);
    // The guard: the frame's BP inside, everything as before once it closed.
    EXPECT_EQ(g_framed_bp, g_framed_cpu_bp);
    EXPECT_NE(g_framed_bp, 0x4444);
    EXPECT_EQ(cpu.bp, 0x4444);
    EXPECT_EQ(cpu.sp, 0xD000);
    EXPECT_EQ(vm_site, 0x10400010u);  // the caller's statement again
}

TEST_F(MarksTest, AFrameOpenedWithAShareOfMarksCountsFromItsFirstOrdinal) {
    EXPECT_EQ(call_c(0x10400015, MarksFramedShare, 7), 8);
    EXPECT_EQ(g_marks_seen_site, after(st(FR_MarksCaller, kFramedShare + 2), FR_MarksFar));
    EXPECT_EQ(call_c(0x10400015, MarksFramedFirst, 7), 7);
    EXPECT_EQ(g_marks_seen_site, after(st(FR_MarksCaller, kFramedShare + 4), FR_MarksNear));
    EXPECT_EQ(cpu.sp, 0xD000);
}

}  // namespace xlat_marks_test_cpp
