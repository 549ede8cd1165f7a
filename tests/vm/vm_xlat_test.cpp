// The translation vocabulary: calls in both conventions, results, locals in
// the frame, statements, typed globals and 16-bit arithmetic.
#include "platform/vm/vm_xlat.h"
#include "core/gen/zan_gvars.h"
#include "tests/support/machine_test.h"
#include "tests/vm/test_frames.h"
#include "tests/vm/xlat_samples.h"

namespace vm_xlat_test_cpp {

using XlatTest = VmTest;

TEST_F(XlatTest, CallerPopsArgumentsPushedLastFirst) {
    cpu.sp = 0xD000;
    cpu.bp = 0x4444;
    vm_site = 0x10400010;
    const uint64_t steps = vm_steps;
    EXPECT_EQ(SumScaled(0x10400015, 7, 3), 7);  // (7 + 14) / 3
    EXPECT_EQ(cpu.ax, 7);
    EXPECT_EQ(cpu.sp, 0xD000);  // SumScaled was called natively: nothing to remove
    EXPECT_EQ(cpu.bp, 0x4444);
    EXPECT_EQ(vm_site, 0x10400010u);  // the caller's statement again
    EXPECT_EQ(vm_steps, steps + 4);   // two statements each in SumScaled and StoreDouble
    // StoreDouble's arguments lay below SumScaled's frame (CFF4): the far
    // pointer to the local, then 7, pushed last first; its frame above them.
    EXPECT_EQ(stack_word(0xCFF2), 7);       // a, pushed first
    EXPECT_EQ(stack_word(0xCFEE), 0xCFF6);  // &scaled offset: BP - 4
    EXPECT_EQ(stack_word(0xCFF0), 0x1420);  // its selector
    EXPECT_EQ(stack_word(0xCFEA), 0x0021);  // StoreDouble's return offset
    EXPECT_EQ(stack_word(0xCFF6), 14);      // the local itself
}

TEST_F(XlatTest, CalleePopsArgumentsPushedFirstFirst) {
    cpu.sp = 0xD000;
    EXPECT_EQ(call_pascal(0x10480020, SampleWndProc, 0x2002, 0x0111, 0x0005, 0x00070008u),
              0x00070119u);
    EXPECT_EQ(cpu.sp, 0xD000);
    EXPECT_EQ(cpu.ax, 0x0119);
    EXPECT_EQ(cpu.dx, 0x0007);
    // First first: hwnd highest, lParam lowest (its high word above its low word).
    EXPECT_EQ(stack_word(0xCFFE), 0x2002);
    EXPECT_EQ(stack_word(0xCFFC), 0x0111);
    EXPECT_EQ(stack_word(0xCFFA), 0x0005);
    EXPECT_EQ(stack_word(0xCFF8), 0x0007);
    EXPECT_EQ(stack_word(0xCFF6), 0x0008);
    EXPECT_EQ(stack_word(0xCFF4), 0x1048);  // return selector, then offset
    EXPECT_EQ(stack_word(0xCFF2), 0x0020);
}

TEST_F(XlatTest, BridgesSeeTheFarReturnAndPopTheirArguments) {
    cpu.sp = 0xD000;
    EXPECT_EQ(CallsBridge(0x10480030), 0xDEADBEEFu + 0x1234u);
    EXPECT_EQ(g_bridge_seen.ret, 0xFF080110u);
    EXPECT_EQ(g_bridge_seen.a, 0x1234);
    EXPECT_EQ(g_bridge_seen.b, 0xDEADBEEFu);
    EXPECT_EQ(cpu.sp, 0xD000);
    EXPECT_EQ(cpu.dx, 0xDEAD);  // DEADBEEF + 1234 = DEADD123
}

TEST_F(XlatTest, RuntimeRoutinesReadTheirArgumentsFromTheFrame) {
    const char text[] = "Zanovia";
    mem_write_bytes(0x14200200, text, sizeof text);
    EXPECT_EQ(MeasureText(0x10480040, 0x14200200), 7);
    // Pascal order into a near routine that pops its own arguments and
    // reloads CX from its first local.
    cpu.sp = 0xD000;
    EXPECT_EQ(call_pascal(0x10480050, rt_sample_add, 40, 2), 42);
    EXPECT_EQ(cpu.cx, 40);
    EXPECT_EQ(cpu.sp, 0xD000);
}

// A fault inside a nested call reports the statement that was running: the
// callee's own statement for a game function, the calling game statement for
// a run-time routine, which keeps no statements of its own.
TEST_F(XlatTest, FaultsReportTheRightStatement) {
    vm_site = 0x10480060;
    HostStopped s = EXPECT_FAULT(SumScaled(0x10480065, 7, 0), 5);
    EXPECT_EQ(s.text, "divide error");
    EXPECT_EQ(s.site, 0xFF000024u);

    vm_site = 0x10480070;
    s = EXPECT_FAULT(call_c(0x10480075, StoreDouble, 0x00000010u, 1), 2);
    EXPECT_EQ(s.site, 0xFF00008Au);
    EXPECT_EQ(s.value, 0x00000010u);

    vm_site = 0x10480080;
    s = EXPECT_FAULT(MeasureText(0x10480085, 0x14280000), 3);  // no such block
    EXPECT_EQ(s.site, 0xFF080206u);  // MeasureText's statement, not inside rt_sample_strlen
}

// A function that breaks its own frame and then faults: the stop unwinds
// through its guard, whose epilogue must not stop a second time.
void SmashThenDivide(uint32_t site) {
    FrameGuard f(FR_SmashReturn, site);
    stmt(0xFF00'0146);
    mem_wr16(f.addr(2), 0xBAD0);
    stmt(0xFF00'014C);
    div16(1, 0);
}

TEST_F(XlatTest, AStopUnwindsThroughBrokenFramesQuietly) {
    const HostStopped s = EXPECT_FAULT(SmashThenDivide(0x10480099), 5);
    EXPECT_EQ(s.site, 0xFF00014Cu);
}

TEST_F(XlatTest, RegisterVariablesSurviveNestedCalls) {
    cpu.si = 0x5A5A;
    EXPECT_EQ(CountDown(0x10480090, 20), 20);
    EXPECT_EQ(cpu.si, 0x5A5A);
    EXPECT_EQ(cpu.sp, kStackStart);
    EXPECT_EQ(g_site_depth, 0u);
}

TEST_F(XlatTest, ArgumentWidthsFollowTheCalleesParameters) {
    EXPECT_EQ((arg_bytes<int16_t, uint32_t, uint8_t>), 8);
    EXPECT_EQ((arg_bytes<double, int32_t>), 12);
    cpu.sp = 0xD000;
    push_args<Conv::C>(int8_t{-2}, 1.5, uint32_t{0x11223344});
    EXPECT_EQ(cpu.sp, 0xD000 - 14);
    EXPECT_EQ(stack_word(0xCFF2), 0xFFFE);         // a byte goes as a word
    EXPECT_EQ(mem_rd32(0x1420CFF4), 0x00000000u);  // 1.5: low dword first
    EXPECT_EQ(mem_rd32(0x1420CFF8), 0x3FF80000u);
    EXPECT_EQ(mem_rd32(0x1420CFFC), 0x11223344u);
}

TEST_F(XlatTest, SixteenBitDivisionTruncatesAndFaults) {
    struct Case {
        int16_t a, b, q, r;
    } cases[] = {{7, 2, 3, 1},    {-7, 2, -3, -1},        {7, -2, -3, 1},
                 {-7, -2, 3, -1}, {-32768, 1, -32768, 0}, {-32768, 32767, -1, -1}};
    for (const Case &c : cases) {
        EXPECT_EQ(div16(c.a, c.b), c.q) << c.a << "/" << c.b;
        EXPECT_EQ(mod16(c.a, c.b), c.r) << c.a << "%" << c.b;
    }
    EXPECT_EQ(divu16(0xFFFF, 2), 0x7FFF);
    EXPECT_EQ(modu16(0xFFFF, 16), 15);
    EXPECT_FAULT(div16(5, 0), 5);
    EXPECT_FAULT(mod16(5, 0), 5);
    EXPECT_FAULT(div16(-32768, -1), 5);  // quotient 32768 does not fit
    EXPECT_FAULT(mod16(-32768, -1), 5);
    EXPECT_FAULT(divu16(5, 0), 5);
    EXPECT_FAULT(modu16(5, 0), 5);
    EXPECT_EQ(i16(0x18000), -32768);
    EXPECT_EQ(u16(-1), 0xFFFF);
    EXPECT_EQ(mk32(0x1420, 0x0010), 0x14200010u);
}

TEST_F(XlatTest, TypedGlobalsReadAndWriteTheirPlace) {
    using namespace gv;
    ASSERT_EQ(vm_define_segment(0x1250, SelKind::NeData, nullptr, 0, 0x100), 0);
    g_cityInfoPanelMode = 5;
    g_cityInfoPanelMode += 3;
    EXPECT_EQ(mem_rd16(0x12500002), 8);
    mem_wr16(0x12500002, 0xFFFF);
    EXPECT_EQ(g_cityInfoPanelMode, -1);  // a signed word
    // Far-pointer globals, arrays and C-library names.
    _argv0 = 0x14281234u;
    EXPECT_EQ(mem_rd32(0x14204F9A), 0x14281234u);
    g_sigHandlers[2] = 0x10000400u;
    EXPECT_EQ(mem_rd32(0x14204FCC + 8), 0x10000400u);
    errno_ = 9;
    EXPECT_EQ(mem_rd16(0x14200010), 9);
}

}  // namespace vm_xlat_test_cpp
