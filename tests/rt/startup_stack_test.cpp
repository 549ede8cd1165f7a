// The structure copy, the structure push of a by-value argument, the stack
// segment, the argument check and the real-number conversion's vector.
#include <gtest/gtest.h>

#include <string>

#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"
#include "rt/rt_startup.h"
#include "tests/rt/rt_fixture.h"

namespace startup_stack_test_cpp {

// Checks helpers that take or leave values in the emulated registers and on the emulated stack, so
// the tests load registers by hand and compare registers, SP and memory after the call. Refusals
// are caught with EXPECT_FAULT, whose stop carries a value and a site. That site must be kStmt,
// which the fixture stores in vm_site before each test.
constexpr uint32_t kStmt = 0x1070'0400;
constexpr uint32_t kSite = 0x1070'0405;

class StackHelpersTest : public RtTest {
  protected:
    void SetUp() override {
        RtTest::SetUp();
        vm_site = kStmt;
    }
};

TEST_F(StackHelpersTest, StructCopyMovesWordsAndTheOddByteAndPopsItsArguments) {
    const uint32_t src = text("ABCDEFG", 0x100);
    const uint32_t dest = vm_addr(kTextSel, 0x200);
    // Nine dots for a seven-byte copy: the two left at the end show that nothing was written past
    // the structure.
    mem_fill(dest, '.', 9);
    // The byte count travels in CX, not on the stack; 7 makes three words and one odd byte, and CX
    // ends at 0.
    cpu.cx = 7;
    const uint16_t sp = cpu.sp;
    call_pascal(kSite, rt___StructCopy, dest, src);
    EXPECT_EQ(cpu.sp, sp);
    EXPECT_EQ(bytes_at(dest, 9), "ABCDEFG..");
    EXPECT_EQ(cpu.es, kTextSel);
    EXPECT_EQ(cpu.cx, 0);
}

TEST_F(StackHelpersTest, StructCopyWrapsInsideTheSelector) {
    // The source starts four bytes before the end of the selector, so bytes five and six come from
    // offsets 0 and 1, not from the next selector.
    mem_write_bytes(vm_addr(kTextSel, 0xFFFC), "wxyz", 4);
    mem_write_bytes(vm_addr(kTextSel, 0x0000), "12", 2);
    const uint32_t dest = vm_addr(kTextSel, 0x300);
    cpu.cx = 6;
    call_pascal(kSite, rt___StructCopy, dest, vm_addr(kTextSel, 0xFFFC));
    EXPECT_EQ(bytes_at(dest, 6), "wxyz12");
}

TEST_F(StackHelpersTest, SpushLeavesTheStructureAtTheNewStackPointer) {
    // Whole words only, words with an odd byte, and the odd byte alone. SP drops by exactly the
    // count, with no rounding to even for 5 or 1.
    for (uint16_t count : {8, 5, 1}) {
        const uint32_t src = text("colour!!", 0x400);
        const uint16_t sp = cpu.sp;
        // Marker values in DS and DI, which must come back unchanged although the routine leaves
        // new values in other registers.
        cpu.ds = 0x1234;
        cpu.di = 0x5678;
        rt_F_SPUSH(kSite, src, count);
        EXPECT_EQ(cpu.sp, static_cast<uint16_t>(sp - count)) << count;
        EXPECT_EQ(bytes_at(vm_addr(kSelDgroup, cpu.sp), count), std::string("colour!!", count));
        // AX ends just past the source: 0x405 for a count of 5.
        EXPECT_EQ(cpu.ax, 0x400 + count);
        EXPECT_EQ(cpu.dx, kTextSel);
        EXPECT_EQ(cpu.cx, 0);
        EXPECT_EQ(cpu.bx, kSelDgroup);
        EXPECT_EQ(cpu.es, kSelDgroup);
        EXPECT_EQ(cpu.ds, 0x1234);
        EXPECT_EQ(cpu.di, 0x5678);
        stk_drop(count);  // the caller removes the copy with its call's arguments
        cpu.ds = kSelDgroup;
    }
}

TEST_F(StackHelpersTest, GetssIsDgroup) {
    EXPECT_EQ(call_c(kSite, rt___GetSS), kSelDgroup);
    EXPECT_EQ(cpu.ax, kSelDgroup);
}

TEST_F(StackHelpersTest, CheckArgComparesTheWidthGiven) {
    // The low byte lies first in memory, so at one address width 1 reads 0x44, width 2 reads
    // 0x3344 and width 4 the whole value.
    mem_wr32(vm_addr(kSelDgroup, 0x6010), 0x11223344);
    rt_check_arg(0x6000, 0x10, 0x44, 1, "byte");
    rt_check_arg(0x6000, 0x10, 0x3344, 2, "word");
    rt_check_arg(0x6000, 0x10, 0x11223344, 4, "dword");
    const struct {
        int width;
        uint32_t expected;
    } wrong[] = {{1, 0x45}, {2, 0x2233}, {4, 0x11223345}};
    // 0x2233 does occur inside the stored value, but one byte further on, so it must not match as
    // the word at the address.
    for (const auto &w : wrong) {
        const HostStopped stop =
            EXPECT_FAULT(rt_check_arg(0x6000, 0x10, w.expected, w.width, "argument differs"), 8);
        // The stop's value is the argument's far address, with offset 0x6000 + 0x10.
        EXPECT_EQ(stop.value, 0x1420'6010u);
        EXPECT_EQ(stop.site, kStmt);
        EXPECT_NE(stop.text.find("argument differs"), std::string::npos);
    }
}

TEST_F(StackHelpersTest, RealConversionVectorMustHoldTheRuntimesRoutine) {
    // The vector is a near offset; the stop reports it with selector 0x1000 in front.
    gv::g_realcvtVector = 0x0300;
    const HostStopped stop = EXPECT_FAULT(rt___CallRealCvtVector(kSite), 6);
    EXPECT_EQ(stop.value, 0x1000'0300u);
    EXPECT_EQ(stop.site, kStmt);
}

TEST_F(StackHelpersTest, RealConversionVectorReachesTheConversion) {
    // printf's e, f and g push the conversion's arguments and go through the
    // vector; the conversion itself is not carried and stops there.
    push_args<Conv::C>(uint16_t{0x6000}, int16_t{6}, vm_addr(kTextSel, 0x500), int16_t{'f'},
                       int16_t{0}, int16_t{6});
    // Here the vector keeps what the fixture installed, so the fault kind is 8 instead of the 6
    // given for a foreign offset.
    const HostStopped stop = EXPECT_FAULT(rt___CallRealCvtVector(kSite), 8);
    EXPECT_NE(stop.text.find("__realcvt"), std::string::npos);
    EXPECT_EQ(stop.site, kStmt);
}

}  // namespace startup_stack_test_cpp
