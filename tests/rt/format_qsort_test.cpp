// qsort: the exact comparisons and final orders of small arrays with equal
// keys (the game's rankings depend on them), element exchange of every width,
// random arrays of several widths, and the near long division it counts with.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/gen/zan_dispatch.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"
#include "rt/rt_qsort.h"
#include "tests/rt/rt_fixture.h"

namespace format_qsort_test_cpp {

constexpr uint32_t kStatement = 0x1050'0300;
constexpr uint32_t kSite = 0x1050'0305;
constexpr uint32_t kCompareByKey = 0xFF00'0010;  // a registered test comparator
constexpr uint32_t kArray = 0x1008'3000;

// The comparisons seen, as "a:b" of the tag bytes (offset 1 of each element).
std::vector<std::string> g_calls;
// Each comparison overwrites this, so after a sort it holds the return address of the last one.
uint32_t g_calls_ret = 0;

// Orders by the unsigned key byte alone and logs the tags, which shows how elements with equal
// keys were told apart. The results 7 and -3 instead of 1 and -1 make sure that the sort relies
// only on the sign.
int16_t compare_by_key(uint32_t ret, uint32_t a, uint32_t b) {
    g_calls_ret = ret;
    // With elements of width 1 the byte at offset 1 belongs to the neighbour, so the log means
    // something only for the two-byte elements of put_keys.
    g_calls.push_back(std::string{static_cast<char>(mem_rd8(fp_add(a, 1))), ':',
                                  static_cast<char>(mem_rd8(fp_add(b, 1)))});
    // The arguments lie on the stack as the 16-bit call pushed them.
    EXPECT_EQ(mem_rd32(vm_addr(kSelDgroup, cpu.sp)), a);
    // The second argument is pushed first, so it lies above the first, four bytes higher.
    EXPECT_EQ(mem_rd32(vm_addr(kSelDgroup, static_cast<uint16_t>(cpu.sp + 4))), b);
    const int d = static_cast<int>(mem_rd8(a)) - static_cast<int>(mem_rd8(b));
    return ax(static_cast<int16_t>(d > 0 ? 7 : d < 0 ? -3 : 0));
}

class QsortTest : public RtTest {
  protected:
    void SetUp() override {
        RtTest::SetUp();
        vm_site = kStatement;
        // The log is global and would otherwise still hold the comparisons of the previous test.
        g_calls.clear();
        // The sort reaches its comparator through the dispatch table, so the address must be
        // registered before any sort and is cleared again in TearDown.
        ASSERT_EQ(disp_register_test(kCompareByKey, DispClass::QSORTCMP, 8, "compare_by_key",
                                     DispNative{.qsortcmp = compare_by_key}),
                  0);
    }
    void TearDown() override {
        disp_clear_test();
        RtTest::TearDown();
    }
    // Elements of width 2: key byte, tag byte (tags a, b, c ...).
    static void put_keys(const std::vector<int> &keys) {
        // Keys {3, 1, 2} become the elements 3a, 1b and 2c, so the tags read back after a sort
        // tell where each element started.
        for (size_t i = 0; i < keys.size(); ++i) {
            mem_wr8(fp_add(kArray, static_cast<int32_t>(2 * i)), static_cast<uint8_t>(keys[i]));
            mem_wr8(fp_add(kArray, static_cast<int32_t>(2 * i + 1)), static_cast<uint8_t>('a' + i));
        }
    }
    static std::string tags(size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i)
            s += static_cast<char>(mem_rd8(fp_add(kArray, static_cast<int32_t>(2 * i + 1))));
        return s;
    }
    // Besides sorting, this pins the registers left behind: the stack pointer is unchanged and AX
    // holds the width, also when the width is 0.
    static void sort(uint16_t n, uint16_t width) {
        const uint16_t sp = cpu.sp;
        call_c(kSite, rt_qsort, kArray, n, width, kCompareByKey);
        EXPECT_EQ(cpu.sp, sp);
        EXPECT_EQ(cpu.ax, width);
    }
};

TEST_F(QsortTest, ExactComparisonsAndOrdersOfEqualKeys) {
    // The sort is not stable, and these rows fix how it treats ties. {2, 3, 2, 1} ends as 1d 2c 2a
    // 3b with the two 2s reversed, while four equal keys keep their order. The counts would reveal
    // a different algorithm even if it gave the same order.
    const struct {
        std::vector<int> keys;
        std::string order;
        size_t comparisons;
    } cases[] = {
        {{2, 3, 2, 1}, "dcab", 9},
        {{1, 1, 0, 1, 0}, "ecdba", 13},
        {{5, 5, 5, 5}, "abcd", 7},
        {{5, 5, 5, 5, 5, 5, 5, 5, 5}, "abcdefghi", 12},
        {{4, 4}, "ab", 1},
        {{4, 3}, "ba", 1},
        {{9}, "a", 0},
    };
    for (const auto &k : cases) {
        g_calls.clear();
        put_keys(k.keys);
        sort(static_cast<uint16_t>(k.keys.size()), 2);
        EXPECT_EQ(tags(k.keys.size()), k.order);
        EXPECT_EQ(g_calls.size(), k.comparisons) << k.order;
    }
}

TEST_F(QsortTest, MedianOfThreeCallsInOrder) {
    put_keys({3, 1, 2});
    sort(3, 2);
    // The elements are 3a, 1b and 2c. The middle is below the last (1:2) and below the first
    // (1:3), and the first is above the last (3:2), which settles the order 1b 2c 3a without a
    // fourth comparison.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b:c", "b:a", "a:c"}));
    EXPECT_EQ(tags(3), "bca");
    EXPECT_EQ(g_calls_ret, 0x1000'31E2u);  // the last comparison's call site
}

TEST_F(QsortTest, WidthZeroSortsNothingAndKeepsTheComparator) {
    // A planted value shows that the global comparator is not replaced when the width is 0,
    // although the width itself is stored.
    gv::g_qsortCompare = 0x1234'5678u;
    put_keys({3, 2, 1});
    sort(3, 0);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(tags(3), "abc");
    EXPECT_EQ(gv::g_qsortCompare, 0x1234'5678u);
    EXPECT_EQ(gv::g_qsortWidth, 0);
}

TEST_F(QsortTest, RandomArraysOfEveryWidthEndSortedAndWhole) {
    // The fixed seed gives the same arrays on each run.
    std::mt19937 rng(12345);
    for (uint16_t width : {1, 2, 3, 5, 6}) {
        for (uint16_t n : {0, 1, 2, 3, 4, 7, 16, 41, 100}) {
            std::vector<uint8_t> bytes(static_cast<size_t>(n) * width);
            // Only seven byte values occur, so the longer arrays are full of equal keys.
            for (auto &b : bytes) b = static_cast<uint8_t>(rng() % 7);
            mem_write_bytes(kArray, bytes.data(), static_cast<uint32_t>(bytes.size()));
            sort(n, width);
            std::vector<std::string> before, after;
            for (uint16_t i = 0; i < n; ++i) {
                before.emplace_back(bytes.begin() + i * width, bytes.begin() + (i + 1) * width);
                after.push_back(bytes_at(fp_add(kArray, i * width), width));
            }
            // Only the first byte is checked for order because the comparator looks at nothing
            // else. The casts avoid comparing char values as signed.
            for (size_t i = 1; i < after.size(); ++i)
                EXPECT_LE(static_cast<uint8_t>(after[i - 1][0]), static_cast<uint8_t>(after[i][0]));
            // Sorting both lists removes the order, so equality means that each element survived
            // whole, with none lost, doubled or mixed with another.
            std::sort(before.begin(), before.end());
            std::sort(after.begin(), after.end());
            EXPECT_EQ(before, after) << "width " << width << " n " << n;
        }
    }
}

TEST_F(QsortTest, ExchangeSwapsTheOddByteThenWords) {
    const uint32_t a = 0x1008'4000;
    const uint32_t b = 0x1008'4100;
    // Width 1 has only the odd byte, width 2 only a word, and 3 and 7 have both. The bytes past
    // the width must stay: for 3, a ends as "abcDEFGH".
    for (uint16_t width : {1, 2, 3, 7}) {
        mem_write_bytes(a, "ABCDEFGH", 8);
        mem_write_bytes(b, "abcdefgh", 8);
        // The exchange takes only the two addresses and reads the width from this global, which a
        // sort would otherwise have set.
        gv::g_qsortWidth = static_cast<int16_t>(width);
        call_pascal(kSite, rt__qsortExchange, a, b);
        EXPECT_EQ(bytes_at(a, 8),
                  std::string("abcdefgh", width) + std::string("ABCDEFGH").substr(width));
        EXPECT_EQ(bytes_at(b, 8),
                  std::string("ABCDEFGH", width) + std::string("abcdefgh").substr(width));
    }
}

TEST_F(QsortTest, ComparatorOutsideTheDispatchTableIsABadCall) {
    // Two elements are needed, since a single one is never compared and the bad address would go
    // unnoticed.
    put_keys({2, 1});
    EXPECT_FAULT(call_c(kSite, rt_qsort, kArray, uint16_t{2}, uint16_t{2}, 0xFF00'0020u),
                 static_cast<int32_t>(FaultKind::BadCall));
}

TEST_F(QsortTest, NearLongDivision) {
    // Quotients are truncated toward zero, so -100 / 7 is -14. INT32_MIN / -1 does not fit and
    // comes back as INT32_MIN without a fault.
    const struct {
        int32_t dividend, divisor, quotient;
    } cases[] = {
        {100, 7, 14},
        {-100, 7, -14},
        {100, -7, -14},
        {-100, -7, 14},
        {0x12345678, 0x10000, 0x1234},
        {65535, 2, 32767},
        {INT32_MIN, 1, INT32_MIN},
        {INT32_MIN, -1, INT32_MIN},
        {0x7FFFFFFF, 0x10001, 0x7FFF},
    };
    for (const auto &k : cases) {
        // A nonzero start value shows that the routine itself leaves CX at 0.
        cpu.cx = 0x5555;
        EXPECT_EQ(call_pascal(kSite, rt___NearLongDiv, k.divisor, k.dividend), k.quotient)
            << k.dividend << " / " << k.divisor;
        EXPECT_EQ(static_cast<int32_t>(mk32(cpu.dx, cpu.ax)), k.quotient);
        EXPECT_EQ(cpu.cx, 0);
    }
    // One dividend fits in the low word and the other needs the high word; both must end in the
    // same fault.
    for (int32_t dividend : {7, 0x10000}) {
        const HostStopped stop =
            EXPECT_FAULT(call_pascal(kSite, rt___NearLongDiv, int32_t{0}, dividend),
                         static_cast<int32_t>(FaultKind::Divide));
        EXPECT_EQ(stop.value, 0x1000'14C4u);
        EXPECT_EQ(stop.text, "long division by zero");
        EXPECT_EQ(stop.site, kStatement);
    }
}

}  // namespace format_qsort_test_cpp
