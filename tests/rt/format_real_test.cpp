// Reals in emulated memory against the host's own encodings (float and double
// bit copies, the x86-64 80-bit long double), __ftol, pow's exact cases and
// faults, matherr and the routines that are not carried.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "platform/vm/vm_real.h"
#include "platform/vm/vm_xlat.h"
#include "rt/rt_math.h"
#include "tests/rt/rt_fixture.h"

namespace format_real_test_cpp {

constexpr uint32_t kStatement = 0x1050'0400;
constexpr uint32_t kSite = 0x1050'0405;
constexpr uint32_t kAt = 0x1008'0500;

// The tests below compare raw long double bytes, so a host with another format must fail to build
// instead of giving wrong expectations.
static_assert(LDBL_MANT_DIG == 64, "the oracle is the x87 80-bit long double");

class RealTest : public RtTest {
  protected:
    void SetUp() override {
        RtTest::SetUp();
        vm_site = kStatement;
    }
    // Comparing bits tells 0.0 from -0.0, which the == operator treats as equal.
    static uint64_t bits_of(double x) {
        uint64_t b;
        std::memcpy(&b, &x, 8);
        return b;
    }
    // A long double takes 16 bytes on x86-64, but only the first ten carry the value. The rest is
    // padding and is neither written to emulated memory nor compared.
    static void put_long_double(uint32_t at, long double v) {
        unsigned char b[16] = {};
        std::memcpy(b, &v, 10);
        mem_write_bytes(at, b, 10);
    }
    static long double long_double_at(uint32_t at) {
        unsigned char b[16] = {};
        // Only ten bytes are read, and the zeroed remainder gives the padding a definite value.
        mem_read_bytes(at, b, 10);
        long double v;
        std::memcpy(&v, b, sizeof v);
        return v;
    }
    // NaNs need to agree only in being NaN and in sign, since their payload may change on the way.
    // All other values must match bit for bit.
    static void expect_same(double got, double want) {
        if (std::isnan(want)) {
            EXPECT_TRUE(std::isnan(got));
            EXPECT_EQ(std::signbit(got), std::signbit(want));
        } else {
            EXPECT_EQ(bits_of(got), bits_of(want)) << got << " vs " << want;
        }
    }
};

TEST_F(RealTest, SinglesReadAsTheHostsFloat) {
    // The patterns lie at the edges of the format: both zeros, the smallest and largest
    // subnormals, the smallest normal, the largest finite value, the infinities, and quiet and
    // signalling NaNs.
    const uint32_t patterns[] = {0x00000000, 0x80000000, 0x00000001, 0x807FFFFF, 0x00800000,
                                 0x3F800000, 0xC0490FDB, 0x7F7FFFFF, 0x7F800000, 0xFF800000,
                                 0x7FC00000, 0xFF800001, 0x7F800001};
    for (uint32_t p : patterns) {
        float f;
        std::memcpy(&f, &p, 4);
        mem_wr32(kAt, p);
        // Widening a float to double is exact, so the host's result leaves no room for rounding
        // differences.
        expect_same(mem_rd_f32(kAt), static_cast<double>(f));
    }
    EXPECT_EQ(rt_f32_from_bits(0x00000001), std::ldexp(1.0, -149));
    EXPECT_TRUE(std::isnan(rt_f32_from_bits(0xFF800001)) &&
                std::signbit(rt_f32_from_bits(0xFF800001)));
}

TEST_F(RealTest, DoublesRoundTripAsTheHostsBits) {
    std::mt19937_64 rng(7);
    std::vector<uint64_t> patterns = {0,
                                      0x8000000000000000u,
                                      1,
                                      0x000FFFFFFFFFFFFFu,
                                      0x0010000000000000u,
                                      0x3FF0000000000000u,
                                      0x7FEFFFFFFFFFFFFFu,
                                      0x7FF0000000000000u,
                                      0xFFF0000000000000u};
    for (int i = 0; i < 2000; ++i) {
        const uint64_t p = rng();
        // Patterns with all exponent bits set are infinities or NaNs. They are left out because a
        // NaN is written in one fixed form and would not give its own bits back; the two
        // infinities are in the list above.
        if (((p >> 52) & 0x7FF) != 0x7FF) patterns.push_back(p);
    }
    for (uint64_t p : patterns) {
        double d;
        std::memcpy(&d, &p, 8);
        mem_wr32(kAt, static_cast<uint32_t>(p));
        mem_wr32(kAt + 4, static_cast<uint32_t>(p >> 32));
        expect_same(mem_rd_f64(kAt), d);
        // Without the fill, the pattern stored for the read check would still be there and a write
        // that did nothing would pass.
        mem_fill(kAt, 0xEE, 8);
        mem_wr_f64(kAt, d);
        // The shift binds tighter than the or, so this joins the high dword at offset 4 with the
        // low dword at offset 0.
        EXPECT_EQ(mem_rd32(kAt) | uint64_t{mem_rd32(kAt + 4)} << 32, p);
    }
}

TEST_F(RealTest, DoubleEncodingsOfTheEdges) {
    // The start value 9 matches none of the expected halves, so an output that is not written
    // fails the check.
    uint32_t lo = 9, hi = 9;
    rt_f64_to_bits(1.0, &lo, &hi);
    EXPECT_EQ(lo, 0u);
    EXPECT_EQ(hi, 0x3FF00000u);
    rt_f64_to_bits(std::ldexp(1.0, -1074), &lo, &hi);
    EXPECT_EQ(lo, 1u);
    EXPECT_EQ(hi, 0u);
    // A NaN is encoded with only the top mantissa bit set and with its sign kept.
    rt_f64_to_bits(-std::numeric_limits<double>::quiet_NaN(), &lo, &hi);
    EXPECT_EQ(lo, 0u);
    EXPECT_EQ(hi, 0xFFF80000u);
    rt_f64_to_bits(-0.0, &lo, &hi);
    EXPECT_EQ(hi, 0x80000000u);
    expect_same(rt_f64_from_bits(0, 0x80000000u), -0.0);
    // A value straddling the offset wrap: the high dword lies at offset 0.
    mem_wr_f64(0x1008'FFFC, -2.5);
    // -2.5 is -1.25 times 2: the sign and the exponent 1024 give 0xC00, and the fraction 0.25
    // gives the 4 after it. The low dword is zero and stays at 0xFFFC.
    EXPECT_EQ(mem_rd32(0x1008'0000), 0xC0040000u);
    EXPECT_EQ(mem_rd_f64(0x1008'FFFC), -2.5);
}

TEST_F(RealTest, ExtendedReadsRoundLikeTheHostsConversion) {
    std::mt19937_64 rng(11);
    std::vector<long double> values = {0.0L,
                                       -0.0L,
                                       1.0L,
                                       -1.0L,
                                       0.1L,
                                       1.0L / 3,
                                       1e300L,
                                       -1e-300L,
                                       static_cast<long double>(DBL_MAX),
                                       static_cast<long double>(DBL_MIN)};
    // Mantissas with bits beyond a double's, around ties.
    for (uint64_t m : {0x8000000000000400u, 0x8000000000000C00u, 0x8000000000000401u,
                       0xFFFFFFFFFFFFFC00u, 0xFFFFFFFFFFFFFBFFu}) {
        // A double keeps 53 of the 64 mantissa bits, so the low 11 are rounded off and 0x400 is
        // exactly half. 0x...0400 goes down to the even neighbour, 0x...0C00 goes up to it, and
        // 0x...0401 goes up as more than half. 0xFFFFFFFFFFFFFC00 carries all the way to 2.0,
        // while 0xFFFFFFFFFFFFFBFF stays below it.
        unsigned char b[10];
        std::memcpy(b, &m, 8);
        // The exponent field 0x3FFF puts these values between 1 and 2.
        b[8] = 0xFF;
        b[9] = 0x3F;
        long double v;
        std::memset(&v, 0, sizeof v);
        std::memcpy(&v, b, 10);
        values.push_back(v);
        values.push_back(-v);
    }
    for (int i = 0; i < 2000; ++i) {
        // The format stores its leading mantissa bit explicitly, so it is forced on to make a
        // normal number.
        const uint64_t m = rng() | 0x8000000000000000u;
        // Exponents from -1000 to 999 stay inside the normal range of a double, so these values
        // test mantissa rounding without overflow or subnormal results.
        const int e = static_cast<int>(rng() % 2000) - 1000 + 16383;
        unsigned char b[10];
        std::memcpy(b, &m, 8);
        const uint16_t se = static_cast<uint16_t>(e | ((rng() & 1) << 15));
        std::memcpy(b + 8, &se, 2);
        long double v;
        std::memset(&v, 0, sizeof v);
        std::memcpy(&v, b, 10);
        values.push_back(v);
    }
    for (long double v : values) {
        put_long_double(kAt, v);
        // The host's own conversion is the reference; it rounds to nearest with ties to even by
        // default.
        expect_same(mem_rd_f80(kAt), static_cast<double>(v));
    }
    put_long_double(kAt, std::numeric_limits<long double>::infinity());
    EXPECT_EQ(mem_rd_f80(kAt), std::numeric_limits<double>::infinity());
    put_long_double(kAt, -std::numeric_limits<long double>::quiet_NaN());
    EXPECT_TRUE(std::isnan(mem_rd_f80(kAt)) && std::signbit(mem_rd_f80(kAt)));
    put_long_double(kAt, 1e4000L);  // beyond the double range
    EXPECT_EQ(mem_rd_f80(kAt), std::numeric_limits<double>::infinity());
}

TEST_F(RealTest, ExtendedWritesAreTheHostsLongDouble) {
    std::mt19937_64 rng(3);
    std::vector<double> values = {1.0,
                                  -1.0,
                                  0.5,
                                  3.0,
                                  std::ldexp(1.0, -1074),
                                  -DBL_MAX,
                                  DBL_MIN,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  0.0,
                                  -0.0};
    for (int i = 0; i < 2000; ++i) {
        const uint64_t p = rng();
        double d;
        std::memcpy(&d, &p, 8);
        // NaNs are skipped because their written form is fixed and checked separately below.
        // Random infinities and subnormals stay in.
        if (!std::isnan(d)) values.push_back(d);
    }
    for (double d : values) {
        // Twelve bytes are filled but only ten may change, so the last two show a write that is
        // too long.
        mem_fill(kAt, 0xEE, 12);
        mem_wr_f80(kAt, d);
        EXPECT_EQ(bytes_at(kAt + 10, 2), "\xEE\xEE");
        const long double want = d;
        // Every double fits exactly in the 80-bit format, so the bytes must be identical. The
        // comparison stops at ten because the padding of want is not part of the value.
        EXPECT_EQ(std::memcmp(bytes_at(kAt, 10).data(), &want, 10), 0) << d;
        expect_same(mem_rd_f80(kAt), d);
    }
    mem_wr_f80(kAt, 1.0);
    EXPECT_EQ(mem_rd32(kAt), 0u);
    // Unlike in a double, the leading 1 of the mantissa is stored, so 1.0 has its top bit set.
    EXPECT_EQ(mem_rd32(kAt + 4), 0x80000000u);
    EXPECT_EQ(mem_rd16(kAt + 8), 0x3FFF);
    mem_wr_f80(kAt, -std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(mem_rd32(kAt), 0u);
    EXPECT_EQ(mem_rd32(kAt + 4), 0xC0000000u);
    // The sign bit and the fifteen exponent bits are all ones.
    EXPECT_EQ(mem_rd16(kAt + 8), 0xFFFF);
    EXPECT_TRUE(std::isnan(long_double_at(kAt)));
}

TEST_F(RealTest, FtolTruncatesToTheLowLong) {
    // The value is truncated to a 64-bit integer and the low 32 bits are returned. 3e9 gives
    // 3000000000 - 2^32 = -1294967296, and 4294967301 = 2^32 + 5 gives 5. NaN, 1e30 and -9.3e18 do
    // not fit in 64 bits and give 0, the low half of the x87's invalid-integer result.
    const struct {
        double x;
        int32_t want;
    } cases[] = {
        {-1.5, -1},
        {1.99, 1},
        {3e9, -1294967296},
        {-0.5, 0},
        {2147483647.9, 2147483647},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {1e30, 0},
        {-9.3e18, 0},
        {4294967301.0, 5},
        {-4294967301.0, -5},
    };
    for (const auto &k : cases) {
        const uint16_t sp = cpu.sp;
        EXPECT_EQ(rt___ftol(kSite, k.x), k.want) << k.x;
        EXPECT_EQ(static_cast<int32_t>(mk32(cpu.dx, cpu.ax)), k.want);
        EXPECT_EQ(cpu.sp, sp);
    }
    // The control word stays in the frame as the routine restored it.
    EXPECT_EQ(mem_rd16(vm_addr(kSelDgroup, static_cast<uint16_t>(cpu.sp - 8))), 0x037F);
}

TEST_F(RealTest, PowOfExactCases) {
    // The results are exact and compared without tolerance. Apart from a y of 0 or 1e-310, which
    // give 1, each x here is a power of two with an optional sign, and y is an integer below 2^12
    // in size.
    const struct {
        double x, y, want;
    } cases[] = {
        {2, 10, 1024},
        {2, -2, 0.25},
        {-2, 3, -8},
        {5, 0, 1},
        {0.5, 3, 0.125},
        {4, 1, 4},
        {-0.25, -2, 16},
        {2, 511, std::ldexp(1.0, 511)},
        {2, -300, std::ldexp(1.0, -300)},
        {1, 4095, 1},
        {5, 1e-310, 1},
    };
    for (const auto &k : cases) {
        EXPECT_EQ(call_c(kSite, rt_pow, k.x, k.y), k.want) << k.x << " ^ " << k.y;
    }
}

TEST_F(RealTest, PowFaultsNameThePath) {
    // Several rows sit right at a boundary. 4096 is refused while 4095 is accepted above with x =
    // 1; 2^1024 is just beyond the largest double; 0.5^1023 is 2^-1023, just below the smallest
    // normal one. 3^2 stops although 9 is exact, because 3 is not a power of two.
    const struct {
        double x, y;
        uint32_t value;
        const char *text;
    } cases[] = {
        {0, 2, 0x1000'0F2B, "pow with x zero or subnormal"},
        {std::numeric_limits<double>::infinity(), 2, 0x1000'0EFE, "pow with x infinite or NaN"},
        {2, std::numeric_limits<double>::quiet_NaN(), 0x1000'0EF8, "pow with y infinite or NaN"},
        {2, 0.5, 0x1000'0F90, "pow with y not an integer"},
        {2, 1e19, 0x1000'0FE2, "pow with |y| >= 2^63"},
        {2, 4096, 0x1000'0FEB, "pow with |y| >= 2^12"},
        {2, 1024, 0x1000'0FEB, "pow fast-path guard failed"},
        {3, 2, 0x1000'101B,
         "pow square and multiply with an x that is not a power of two or a result out of range"},
        {0.5, 1023, 0x1000'101B,
         "pow square and multiply with an x that is not a power of two or a result out of range"},
    };
    for (const auto &k : cases) {
        const HostStopped stop = EXPECT_FAULT(call_c(kSite, rt_pow, k.x, k.y),
                                              static_cast<int32_t>(FaultKind::NotEmulated));
        EXPECT_EQ(stop.value, k.value) << k.text;
        // The text is checked along with the address because two different causes share
        // 0x1000:0FEB.
        EXPECT_EQ(stop.text, std::string("floating-point path not proven exact: ") + k.text);
        EXPECT_EQ(stop.site, kStatement);
    }
}

TEST_F(RealTest, MatherrDefaults) {
    // The record starts with a word for the type; the result is a double at offset 22, after the
    // type, a far name pointer and two double arguments (2 + 4 + 8 + 8).
    const uint32_t e = 0x1008'0600;
    for (uint16_t type : {1, 2, 3, 4, 5, 6}) {
        mem_wr16(e, type);
        mem_wr_f64(e + 22, 7.0);
        // Types 4 and 5 count as handled and return 1, but only type 4 also replaces the result,
        // with 0.0. The planted 7.0 shows that the other types leave it alone.
        EXPECT_EQ(call_c(kSite, rt_matherr, e), type == 4 || type == 5 ? 1 : 0);
        EXPECT_EQ(mem_rd_f64(e + 22), type == 4 ? 0.0 : 7.0);
    }
}

TEST_F(RealTest, RoutinesNotCarriedStopWithTheirNames) {
    // These routines take only the call site, so one function pointer type serves the whole table;
    // __pow10 has an argument and is called separately below.
    const struct {
        void (*fn)(uint32_t);
        uint32_t value;
        const char *text;
    } cases[] = {
        {rt___Pow10Core, 0x1000'0D56, "__Pow10Core"},
        {rt___TrimTrailingZerosAndPoint, 0x1000'01FE,
         "__TrimTrailingZerosAndPoint (only __realcvt calls it)"},
        {rt___xcvt, 0x1000'0754, "__xcvt"},
        {rt___StoreFourBCDDigits, 0x1000'096A, "__StoreFourBCDDigits (only __xcvt reaches it)"},
        {rt___StorePackedBCD, 0x1000'0988, "__StorePackedBCD"},
        {rt___LogCore, 0x1000'0C03, "__LogCore"},
        {rt___ExpCore, 0x1000'0C7D, "__ExpCore"},
        {rt___ExpForPow, 0x1000'0E5A, "__ExpForPow"},
        {rt__matherr, 0x1000'1056, "_matherr (pow's error paths)"},
    };
    for (const auto &k : cases) {
        const HostStopped stop =
            EXPECT_FAULT(k.fn(kSite), static_cast<int32_t>(FaultKind::NotEmulated));
        EXPECT_EQ(stop.value, k.value);
        EXPECT_EQ(stop.text, std::string("floating-point path not proven exact: ") + k.text);
    }
    const HostStopped stop = EXPECT_FAULT(call_c(kSite, rt___pow10, int16_t{3}),
                                          static_cast<int32_t>(FaultKind::NotEmulated));
    // The fault carries the address and name of __Pow10Core, the same as in the first row of the
    // table, and not those of __pow10.
    EXPECT_EQ(stop.value, 0x1000'0D56u);
    EXPECT_EQ(stop.text, "floating-point path not proven exact: __Pow10Core");
}

}  // namespace format_real_test_cpp
