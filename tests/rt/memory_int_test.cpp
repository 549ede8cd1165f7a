// Long multiply and shift, case conversion, itoa and atol at their limits,
// and the random-number sequence, with glibc's printf and strtol as oracles
// where the two libraries agree.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"
#include "rt/rt_int.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_rand.h"
#include "tests/rt/rt_fixture.h"

namespace memory_int_test_cpp {

// Checks the 16-bit run-time's arithmetic, conversions and random numbers against tables of
// expected values, and in places against the host's own printf and strtol. Many checks are made
// twice, once on the native return value and once on the emulated registers, since translated
// callers may read either. The fixture's helpers put texts into emulated memory, make the call and
// hand a plain value back to the tables. State carries over between calls in g_randSeed and
// _ctype, so within a test the order of seeding, table changes and calls matters.
constexpr uint32_t kStatement = 0x1048'0400;
// Five bytes past kStatement, the length of a far call instruction, so it serves as the return
// address of a call made at that statement.
constexpr uint32_t kSite = 0x1048'0405;

class IntTest : public RtTest {
  protected:
    void SetUp() override {
        // The base set-up comes first, so that nothing it does can replace the vm_site value
        // stored after it.
        RtTest::SetUp();
        vm_site = kStatement;
    }
    // A 32-bit result of 16-bit code comes back in two registers, high word in DX and low word in
    // AX.
    static uint32_t dxax_now() { return mk32(cpu.dx, cpu.ax); }
    static std::string itoa_(int16_t value, int16_t radix) {
        const uint32_t dest = vm_addr(kTextSel, 0x700);
        // The 0xEE filler wipes out the text of the previous case. A refused radix must give "",
        // which now passes only if itoa itself stores a zero at dest.
        mem_fill(dest, 0xEE, 40);
        EXPECT_EQ(call_c(kSite, rt_itoa, value, dest, radix), dest);
        EXPECT_EQ(dxax_now(), dest);
        EXPECT_EQ(cpu.cx, 0);
        return read_text(dest);
    }
    // Reads up to the first zero byte without any length bound, so the text must be terminated.
    // Bytes behind the terminator go unseen.
    static std::string read_text(uint32_t p) {
        std::string s;
        for (uint8_t b; (b = mem_rd8(p)) != 0; p = fp_add(p, 1)) s += static_cast<char>(b);
        return s;
    }
    static int32_t atol_(const std::string &s) {
        const int32_t v = call_c(kSite, rt_atol, text(s));
        EXPECT_EQ(static_cast<int32_t>(dxax_now()), v);
        return v;
    }
};

// Follows the state as well as the results. Seed 1 becomes 0x015A4E36, whose high word 0x015A is
// the 346 returned. Seed 0 becomes 1, whose high word gives 0. The values 130 and 10982 depend on
// the two calls before them, so no other rand call may come between.
TEST_F(IntTest, RandFromSeedOne) {
    call_c(kSite, rt_srand, uint16_t{1});
    EXPECT_EQ(cpu.ax, 1);
    EXPECT_EQ(gv::g_randSeed, 1u);
    EXPECT_EQ(call_c(kSite, rt_rand), 346);
    EXPECT_EQ(gv::g_randSeed, 0x015A4E36u);
    EXPECT_EQ(call_c(kSite, rt_rand), 130);
    EXPECT_EQ(call_c(kSite, rt_rand), 10982);
    EXPECT_EQ(cpu.ax, 10982);
    call_c(kSite, rt_srand, uint16_t{0});
    EXPECT_EQ(call_c(kSite, rt_rand), 0);
    EXPECT_EQ(gv::g_randSeed, 1u);
    // srand keeps only the word: the high word of the state becomes 0.
    gv::g_randSeed = 0xFFFF'FFFFu;
    call_c(kSite, rt_srand, uint16_t{0xBEEF});
    EXPECT_EQ(gv::g_randSeed, 0x0000'BEEFu);
}

// rand multiplies through the run-time's own N_LXMUL, whose frame a probe
// sees with rand's near call site.
TEST_F(IntTest, RandEntersTheMultiplyFrame) {
    // The probe lambda captures nothing and can reach these two only because they are static.
    // Statics outlive the test body, hence the explicit reset before each run.
    static uint32_t seen_ret;
    static int entries;
    seen_ret = 0;
    entries = 0;
    const uint32_t address = FR_rt_N_LXMUL.address;
    const uint8_t flags = kProbeAtEntry;
    ASSERT_EQ(
        vm_probe_install(&address, &flags, 1,
                         [](uint16_t, int, const FrameRecord *, uint32_t ret, uint16_t, uint16_t) {
                             seen_ret = ret;
                             ++entries;
                         }),
        0);
    call_c(kSite, rt_rand);
    // Takes the probe out again before the checks, so that no later multiply calls into this
    // test's lambda.
    vm_probe_install(nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(seen_ret, 0x173Au);
}

// The low 32 bits of a product are the same for signed and unsigned operands, so one unsigned
// multiplication gives the expected value for both: 0xFFFFFFFD * 7 is -3 * 7 = -21, or 0xFFFFFFEB.
TEST_F(IntTest, LongMultiplyKeepsTheLow32BitsAndBx) {
    const uint32_t cases[][2] = {
        {0x0001'2345, 0x0001'0000}, {0xFFFF'FFFD, 7},
        {0xFFFF'FFFF, 0xFFFF'FFFF}, {123456, 789},
        {0, 0xDEAD'BEEF},           {0x8000'0000, 2},
        {3600, 0xFFFF'FFF9},        {0x1234'5678, 0x9ABC'DEF0},
    };
    for (const auto &c : cases) {
        const uint32_t want = c[0] * c[1];
        EXPECT_EQ(lx_mul(kSite, c[0], c[1]), want);
        EXPECT_EQ(dxax_now(), want);
        EXPECT_EQ(cpu.bx, lo16(c[1]));
        // rt_N_LXMUL is called here without the lx_mul wrapper, so the test loads the operands
        // into the registers itself: the first in DX:AX, the second in CX:BX.
        cpu.ax = lo16(c[0]);
        cpu.dx = hi16(c[0]);
        cpu.bx = lo16(c[1]);
        cpu.cx = hi16(c[1]);
        EXPECT_EQ(rt_N_LXMUL(kSite, c[0], c[1]), want);
        EXPECT_EQ(dxax_now(), want);
    }
}

// From a count of 16 on, the low word moves into the high word, shifted by count - 16, and the low
// word becomes 0. For count 20, 0x2345 shifted by 4 keeps 0x3450, giving 0x34500000. Below 16,
// bits cross from the low word into the high one: 0x80018001 shifted by 1 is 0x00030002.
TEST_F(IntTest, LongShiftLeft) {
    struct Case {
        uint32_t value;
        uint8_t count;
        uint32_t want;
    };
    const Case cases[] = {
        {0x0001'2345, 4, 0x0012'3450},  {0x0001'2345, 16, 0x2345'0000},
        {0x0001'2345, 0, 0x0001'2345},  {0x8001'8001, 1, 0x0003'0002},
        {0x0001'2345, 15, 0x91A2'8000}, {0x0001'2345, 20, 0x3450'0000},
        {0x0001'2345, 31, 0x8000'0000}, {0x0001'2345, 32, 0x0000'0000},  // 16-bit shift by 16
        {0x0001'2345, 48, 0x2345'0000},  // count - 16 = 32: taken modulo 32, no shift
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.count));
        EXPECT_EQ(lx_shl(kSite, c.value, c.count), c.want);
        EXPECT_EQ(dxax_now(), c.want);
    }
}

// Only -1 passes through whole. Other arguments are cut to their low byte, so 0x0161 counts as 'a'
// and -2 comes back as 0xFE, not as a negative number.
TEST_F(IntTest, CaseConversionByTheClassTable) {
    struct Case {
        int16_t c;
        int16_t lower;
        int16_t upper;
    };
    const Case cases[] = {
        {-1, -1, -1},
        {'a', 'a', 'A'},
        {'Z', 'z', 'Z'},
        {'5', '5', '5'},
        {0x0161, 'a', 'A'},
        {0x7F41, 'a', 'A'},
        {-2, 0xFE, 0xFE},
        {'[', '[', '['},
        {static_cast<int16_t>(0xE9), 0xE9, 0xE9},  // no class beyond ASCII
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.c);
        EXPECT_EQ(call_c(kSite, rt_tolower, c.c), c.lower);
        EXPECT_EQ(cpu.ax, static_cast<uint16_t>(c.lower));
        EXPECT_EQ(call_c(kSite, rt_toupper, c.c), c.upper);
    }
    // The table decides, not the character's code.
    gv::_ctype['q' + 1] = 4;
    EXPECT_EQ(call_c(kSite, rt_tolower, int16_t{'q'}), 'q' + 32);
    EXPECT_EQ(call_c(kSite, rt_toupper, int16_t{'q'}), 'q');
}

// A minus sign appears in radix 10 only. Other radixes read the word as unsigned, so -5 in radix 8
// is 0xFFFB, "177773". A radix outside 2 to 36 gives an empty text.
TEST_F(IntTest, ItoaAtTheLimits) {
    struct Case {
        int16_t value;
        int16_t radix;
        const char *want;
    };
    const Case cases[] = {
        {-32768, 10, "-32768"},
        {-1, 16, "ffff"},
        {255, 2, "11111111"},
        {0, 10, "0"},
        {5, 1, ""},
        {5, 37, ""},
        {5, -10, ""},
        {32767, 10, "32767"},
        {-1, 10, "-1"},
        {-5, 8, "177773"},
        {35, 36, "z"},
        {12345, 36, "9ix"},
        {-32768, 2, "1000000000000000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " radix " << c.radix);
        EXPECT_EQ(itoa_(c.value, c.radix), c.want);
    }
    // glibc's printf in radix 10, 16 and 8 (the last two of the word as unsigned).
    char buf[32];
    // The step of 997 samples 66 values, from -32768 to 32037. The upper limit 32767 is not among
    // them and is covered by the table above.
    for (int v = -32768; v <= 32767; v += 997) {
        const int16_t w = static_cast<int16_t>(v);
        std::snprintf(buf, sizeof buf, "%d", v);
        EXPECT_EQ(itoa_(w, 10), buf);
        // The cast to uint16_t must come before the one to unsigned. Otherwise a negative word
        // would be sign-extended and print as eight hex digits, not four.
        std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(static_cast<uint16_t>(w)));
        EXPECT_EQ(itoa_(w, 16), buf);
        std::snprintf(buf, sizeof buf, "%o", static_cast<unsigned>(static_cast<uint16_t>(w)));
        EXPECT_EQ(itoa_(w, 8), buf);
    }
}

// These routines use the pascal convention, in which the callee removes the arguments, so SP has
// to be back at its old value after the call. The letter argument sets the case of digits above 9:
// -1 in radix 16 is "FFFFFFFF" with 'A'.
TEST_F(IntTest, LongtoaAndUtoaPopTheirArguments) {
    const uint32_t dest = vm_addr(kTextSel, 0x800);
    struct Case {
        int32_t value;
        uint16_t radix;
        uint16_t signed_flag;
        uint16_t letter;
        const char *want;
    };
    const Case cases[] = {
        {-1, 16, 0, 'A', "FFFFFFFF"},
        {INT32_MIN, 10, 1, 'a', "-2147483648"},
        {INT32_MIN, 10, 0x0100, 'a', "2147483648"},  // only the flag's low byte counts
        {-1, 2, 0, 'a', "11111111111111111111111111111111"},
        {0x0012'D687, 10, 1, 'a', "1234567"},
        {0x7FFF'FFFF, 36, 1, 'A', "ZIK0ZJ"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.want);
        const uint16_t sp = cpu.sp;
        EXPECT_EQ(call_pascal(kSite, rt___longtoa, c.value, dest, c.radix, c.signed_flag, c.letter),
                  dest);
        EXPECT_EQ(cpu.sp, sp);
        EXPECT_EQ(read_text(dest), c.want);
    }
    EXPECT_EQ(call_pascal(kSite, rt___utoa, uint16_t{65535}, dest), dest);
    EXPECT_EQ(read_text(dest), "65535");
}

// atol: white space by the class table, one sign, digits wrapping modulo
// 2^32, no error report.
TEST_F(IntTest, AtolWrapsSilently) {
    struct Case {
        const char *s;
        int32_t want;
    };
    const Case cases[] = {
        {" \t\n-12abc", -12},
        {"- 5", 0},
        {"4294967297", 1},
        {"2147483648", INT32_MIN},
        {"99999999999", static_cast<int32_t>(99999999999LL & 0xFFFFFFFF)},
        {"+7", 7},
        {"+-3", 0},
        {"", 0},
        {"abc", 0},
        {"\v\f\r 0042x", 42},
        {"-0", 0},
    };
    // Cleared first so that the check after the loop can tell whether any of the overflowing cases
    // set it.
    gv::errno_ = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.s);
        EXPECT_EQ(atol_(c.s), c.want);
    }
    EXPECT_EQ(gv::errno_, 0);
    // Plain numbers agree with glibc's strtol.
    for (const char *s : {"0", "123", "-456", "  789", "+2147483647", "-2147483648", "65536"})
        EXPECT_EQ(atol_(s), std::strtol(s, nullptr, 10)) << s;
    // White space is what the table says it is.
    gv::_ctype['x' + 1] = 1;
    EXPECT_EQ(atol_("xx5"), 5);
}

}  // namespace memory_int_test_cpp
