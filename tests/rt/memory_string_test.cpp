// Texts: exact comparison results (byte differences), copies, padding,
// searches, with glibc as the oracle where the two libraries agree.
#include <gtest/gtest.h>

#include <strings.h>
#include <cstring>
#include <string>

#include "platform/vm/vm_xlat.h"
#include "rt/rt_string.h"
#include "tests/rt/rt_fixture.h"

namespace memory_string_test_cpp {

// Runs the string routines on texts in emulated memory and checks exact results, bytes written and
// registers left behind. Source texts go through s1 and s2 to fixed places, the call helper adds
// the register and stack checks shared by the tests, and bytes_at reads destinations back. Because
// s1 and s2 reuse the same places, a pointer from an earlier use sees the new text, so checks on
// the old text must come first.
constexpr uint32_t kStatement = 0x1048'0200;
constexpr uint32_t kSite = 0x1048'0205;
constexpr uint32_t kNowhere = 0x3000'0010;  // a selector that names nothing

class StringTest : public RtTest {
  protected:
    void SetUp() override {
        RtTest::SetUp();
        vm_site = kStatement;
    }
    // Two texts at fixed places of segment 1008 (s1 at an even, s2 at an odd offset).
    static uint32_t s1(const std::string &s) { return text(s, 0x100); }
    // s1 texts start at 0x100 and s2 texts at 0x301, and the copy tests write from 0x500 on. A
    // text must stay within about 500 bytes with its terminator, or it runs into the next area.
    static uint32_t s2(const std::string &s) { return text(s, 0x301); }
    // P is deduced from the routine's signature and A from the arguments passed, so the two packs
    // need not hold the same types.
    template <typename R, typename... P, typename... A>
    static R call(R (*fn)(uint32_t, P...), A... args) {
        const uint16_t sp = cpu.sp;
        const R r = call_c(kSite, fn, args...);
        // In the C convention the caller removes the arguments, so after the complete call SP must
        // be where it was. vm_site must also still name the calling statement.
        EXPECT_EQ(cpu.sp, sp);
        EXPECT_EQ(vm_site, kStatement);
        // Four-byte results, such as far pointers, are expected in DX:AX. Any other size is
        // compared with AX alone, so this helper suits 16-bit and 32-bit results only.
        if constexpr (sizeof(R) == 4) {
            EXPECT_EQ(mk32(cpu.dx, cpu.ax), static_cast<uint32_t>(r));
        } else {
            EXPECT_EQ(cpu.ax, static_cast<uint16_t>(r));
        }
        return r;
    }
};

TEST_F(StringTest, Strlen) {
    EXPECT_EQ(call(rt_strlen, uint32_t{0}), 0);  // null: nothing is read
    EXPECT_EQ(call(rt_strlen, s1("")), 0);
    EXPECT_EQ(call(rt_strlen, s2("Zanovia")), 7);
}

// The result is the difference of the bytes where the comparison stops, as
// unsigned bytes.
TEST_F(StringTest, StrcmpGivesTheByteDifference) {
    struct Case {
        const char *a;
        const char *b;
        int16_t want;
    };
    const Case cases[] = {
        {"abc", "abd", -1}, {"b", "a", 1},      {"a", "", 97},         {"", "a", -97},
        {"abc", "abc", 0},  {"", "", 0},        {"\xff", "a", 158},    {"ab", "abc", -99},
        {"abc", "ab", 99},  {"Rome", "Ur", -3}, {"a\x80", "a\x7f", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const int16_t got = call(rt_strcmp, s1(c.a), s2(c.b));
        EXPECT_EQ(got, c.want);
        const int oracle = std::strcmp(c.a, c.b);
        // The C standard fixes only the sign of strcmp's result, so both sides are reduced to -1,
        // 0 or 1 before they are compared.
        EXPECT_EQ((got > 0) - (got < 0), (oracle > 0) - (oracle < 0));
    }
}

// With "abcd" and "ab" the third bytes are still compared, 'c' against the terminator, which gives
// 99. A maxlen of 2 stops before the differing third byte of "abX" and "abY" and gives 0.
TEST_F(StringTest, StrncmpComparesUpToTheEndOfTheSecondTextOrMaxlen) {
    struct Case {
        const char *a;
        const char *b;
        uint16_t maxlen;
        int16_t want;
    };
    const Case cases[] = {
        {"abX", "abY", 2, 0},   {"abX", "abY", 3, -1}, {"abc", "abd", 2, 0},
        {"abcd", "ab", 10, 99}, {"ab", "abc", 5, -99}, {"same", "same", 100, 0},
        {"x", "y", 1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(call(rt_strncmp, s1(c.a), s2(c.b), c.maxlen), c.want);
    }
    // maxlen 0 answers at once: pointers that name nothing are never read.
    EXPECT_EQ(call(rt_strncmp, kNowhere, kNowhere, uint16_t{0}), 0);
}

// The two ends are not treated alike. When s2 ends first, s1's byte is folded, so "x" against ""
// is 'X' = 88. When s1 ends first, s2's byte is taken as it stands, so "Zanovia" against
// "zANOVIAx" is -120, the code of 'x'.
TEST_F(StringTest, StricmpFoldsAsciiLettersToUpperCaseOnly) {
    struct Case {
        const char *a;
        const char *b;
        int16_t want;
    };
    const Case cases[] = {
        {"ABC", "abc", 0},
        {"", "a", -97},
        {"", "A", -65},  // s1's end: s2's byte unfolded
        {"a[", "A{", -32},
        {"abc", "ABD", -1},
        {"b", "A", 1},
        {"_", "a", 30},  // '_' against 'A': upper-case folding, unlike glibc's
        {"Zanovia", "zANOVIAx", -120},
        {"x", "", 88},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(call(rt_stricmp, s1(c.a), s2(c.b)), c.want);
    }
    // On letters and digits the sign agrees with glibc's strcasecmp.
    const char *words[] = {"Rome", "rome", "ROMAN", "Babylon", "b4", "B5", "", "zulu", "Zu"};
    for (const char *a : words) {
        for (const char *b : words) {
            const int16_t got = call(rt_stricmp, s1(a), s2(b));
            const int oracle = strcasecmp(a, b);
            EXPECT_EQ((got > 0) - (got < 0), (oracle > 0) - (oracle < 0)) << a << " / " << b;
        }
    }
}

TEST_F(StringTest, StrcpyStrcatAndStpcpy) {
    const uint32_t dest = vm_addr(kTextSel, 0x500);
    // The filler shows where writing stopped: the byte after each terminator has to be 0xEE still.
    mem_fill(dest, 0xEE, 32);
    EXPECT_EQ(call(rt_strcpy, dest, s2("Zan")), dest);
    // The explicit length is needed because the expected bytes contain a zero, at which a plain C
    // string would end.
    EXPECT_EQ(bytes_at(dest, 5), std::string("Zan\0\xEE", 5));
    // strcat from an odd (s2) and an even (s1) source offset, odd and even lengths.
    EXPECT_EQ(call(rt_strcat, dest, s2("ov")), dest);
    EXPECT_EQ(call(rt_strcat, dest, s1("ia")), dest);
    EXPECT_EQ(call(rt_strcat, dest, s2("!")), dest);
    EXPECT_EQ(call(rt_strcat, dest, s1("")), dest);
    EXPECT_EQ(call(rt_strcat, dest, s1(" 64bit")), dest);
    EXPECT_EQ(bytes_at(dest, 17), std::string("Zanovia! 64bit\0\xEE\xEE", 17));
    // stpcpy gives the new terminator.
    const uint32_t end = call(rt_stpcpy, dest, s1("abcde"));
    EXPECT_EQ(end, dest + 5);
    EXPECT_EQ(call(rt_stpcpy, end, s2("fg")), dest + 7);
    EXPECT_EQ(bytes_at(dest, 8), std::string("abcdefg\0", 8));
}

// Exactly maxlen bytes are written in every case. A shorter source is filled up with zeros, while
// one of maxlen bytes or more leaves no terminator: "abc" with 3 is followed directly by filler.
TEST_F(StringTest, StrncpyPadsWithZerosAndMayLeaveNoTerminator) {
    struct Case {
        const char *src;
        uint16_t maxlen;
        std::string want;  // the first 6 bytes of dest (0xEE untouched)
    };
    const Case cases[] = {
        {"ab", 5, std::string("ab\0\0\0\xEE", 6)},
        {"abc", 2, std::string("ab\xEE\xEE\xEE\xEE", 6)},
        {"abc", 3, std::string("abc\xEE\xEE\xEE", 6)},
        {"", 4, std::string("\0\0\0\0\xEE\xEE", 6)},
        {"abc", 0, std::string("\xEE\xEE\xEE\xEE\xEE\xEE", 6)},
    };
    const uint32_t dest = vm_addr(kTextSel, 0x501);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.src);
        // Refilled for each case, since zeros or letters left by the previous one would hide a
        // byte that was wrongly written or skipped.
        mem_fill(dest, 0xEE, 8);
        EXPECT_EQ(call(rt_strncpy, dest, s2(c.src), c.maxlen), dest);
        EXPECT_EQ(bytes_at(dest, 6), c.want);
    }
}

TEST_F(StringTest, StrrchrFindsTheLastByteFromTheEnd) {
    const uint32_t s = s1("abca");
    EXPECT_EQ(call(rt_strrchr, s, int16_t{'a'}), s + 3);
    EXPECT_EQ(call(rt_strrchr, s, int16_t{0}), s + 4);  // the terminator
    EXPECT_EQ(call(rt_strrchr, s, int16_t{'z'}), 0u);
    EXPECT_EQ(call(rt_strrchr, s, int16_t{0x0162}), s + 1);  // only the low byte counts
    // Must stay the last check: s1 writes the empty text to the place s points at, so "abca" is
    // gone from here on.
    EXPECT_EQ(call(rt_strrchr, s1(""), int16_t{'a'}), 0u);
}

// After a partial match the search has to resume one byte after the previous start, not where the
// match broke off. "aab" in "aaab" fails at 0 and is found at 1; "issip" in "mississippi" fails at
// 1 and is found at 4, inside the bytes already compared.
TEST_F(StringTest, StrstrFindsTheFirstOccurrence) {
    struct Case {
        const char *hay;
        const char *needle;
        int found;  // offset in hay, -1 for none
    };
    const Case cases[] = {
        {"aaab", "aab", 1},
        {"abc", "", 0},
        {"", "", 0},
        {"xa", "ab", -1},
        {"ab", "ab", 0},
        {"ababc", "abc", 2},
        {"abc", "abcd", -1},
        {"", "a", -1},
        {"hello world", "o w", 4},
        {"mississippi", "issip", 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.hay) + " / " + c.needle);
        const uint32_t hay = s1(c.hay);
        const uint32_t got = call(rt_strstr, hay, s2(c.needle));
        // found is an offset, so the expected far pointer is hay plus that offset, and a miss is a
        // null pointer.
        EXPECT_EQ(got, c.found < 0 ? 0u : hay + c.found);
        const char *oracle = std::strstr(c.hay, c.needle);
        // Tests the table itself against the host's strstr, so a wrong expected offset shows up
        // separately from a wrong routine.
        EXPECT_EQ(oracle ? static_cast<int>(oracle - c.hay) : -1, c.found);
    }
}

TEST_F(StringTest, AFaultInsideReportsTheCallingStatement) {
    // The destination is selector 0 with offset 0x10. call_c is used directly because a faulting
    // call gives no result for the call helper's register checks. The fault must report the
    // statement in vm_site, not the return address kSite.
    const HostStopped stop = EXPECT_FAULT(call_c(kSite, rt_strcpy, uint32_t{0x10}, s1("x")), 2);
    EXPECT_EQ(stop.site, kStatement);
}

}  // namespace memory_string_test_cpp
