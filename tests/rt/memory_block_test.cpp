// Blocks of bytes: the order of overlapping copies, fills at odd and even
// offsets, moves in both directions, with glibc's memmove and memset as
// oracles where the results coincide.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/vm/vm_xlat.h"
#include "rt/rt_mem.h"
#include "tests/rt/rt_fixture.h"

namespace memory_block_test_cpp {

constexpr uint32_t kStatement = 0x1048'0300;
constexpr uint32_t kSite = 0x1048'0305;
constexpr uint16_t kBuf = 0x600;  // a 32-byte work area in segment 1008
constexpr int kBufBytes = 32;

class BlockTest : public RtTest {
  protected:
    void SetUp() override {
        RtTest::SetUp();
        vm_site = kStatement;
    }
    static uint32_t at(int offset) {
        return vm_addr(kTextSel, static_cast<uint16_t>(kBuf + offset));
    }
    // Fills the work area with A, B, C ... and gives the same bytes natively.
    static std::string pattern() {
        std::string s;
        for (int i = 0; i < kBufBytes; ++i) s += static_cast<char>('A' + i);
        mem_write_bytes(at(0), s.data(), kBufBytes);
        return s;
    }
    static std::string area() { return bytes_at(at(0), kBufBytes); }
};

TEST_F(BlockTest, MemcpyCopiesWordsUpwardsThenTheOddByte) {
    mem_write_bytes(at(0), "abcd", 4);
    EXPECT_EQ(call_c(kSite, rt_memcpy, at(1), at(0), uint16_t{3}), at(1));
    EXPECT_EQ(mk32(cpu.dx, cpu.ax), at(1));
    EXPECT_EQ(bytes_at(at(0), 4), "aabb");  // the word "ab", then the odd byte, by then 'b'
    mem_write_bytes(at(0), "abcd", 4);
    call_c(kSite, rt__fmemcpy, at(1), at(0), uint16_t{3});
    EXPECT_EQ(bytes_at(at(0), 4), "aabb");
    mem_write_bytes(at(0), "abcd", 4);
    EXPECT_EQ(call_c(kSite, rt_memmove, at(1), at(0), uint16_t{3}), at(1));
    EXPECT_EQ(bytes_at(at(0), 4), "aabc");
    // Higher by one, six bytes: pairs repeat.
    mem_write_bytes(at(0), "abcdefg", 7);
    call_c(kSite, rt_memcpy, at(1), at(0), uint16_t{6});
    EXPECT_EQ(bytes_at(at(0), 7), "aabbddf");
}

// memmove and movmem always move correctly: glibc's memmove is the oracle
// for every placement, direction and length in the work area. memcpy agrees
// with it where the blocks do not overlap or the destination lies lower.
TEST_F(BlockTest, MovesAgreeWithGlibcMemmove) {
    for (int src = 0; src < 8; ++src) {
        for (int dst = 0; dst < 8; ++dst) {
            for (int n = 0; n <= 9; ++n) {
                SCOPED_TRACE(testing::Message() << src << " -> " << dst << " n " << n);
                std::string want = pattern();
                std::memmove(want.data() + dst, want.data() + src, n);
                call_c(kSite, rt_memmove, at(dst), at(src), static_cast<uint16_t>(n));
                EXPECT_EQ(area(), want);
                pattern();
                call_c(kSite, rt_movmem, at(src), at(dst), static_cast<uint16_t>(n));
                EXPECT_EQ(area(), want);
                if (dst <= src || dst >= src + n) {
                    pattern();
                    call_c(kSite, rt_memcpy, at(dst), at(src), static_cast<uint16_t>(n));
                    EXPECT_EQ(area(), want);
                }
            }
        }
    }
}

TEST_F(BlockTest, MovedataCopiesBetweenSegments) {
    const std::string src = pattern();
    const uint32_t dest = vm_addr(kSelDgroup, 0x2001);
    call_c(kSite, rt_movedata, kTextSel, static_cast<uint16_t>(kBuf + 3), kSelDgroup,
           uint16_t{0x2001}, uint16_t{7});
    EXPECT_EQ(bytes_at(dest, 7), src.substr(3, 7));
}

// Fills at odd and even offsets and every small count: exactly the n bytes
// change (glibc's memset as the oracle); the high byte of memset's c is ignored.
TEST_F(BlockTest, FillsTouchExactlyTheirBytes) {
    for (int off = 0; off < 4; ++off) {
        for (int n = 0; n <= 7; ++n) {
            SCOPED_TRACE(testing::Message() << "offset " << off << " n " << n);
            std::string want = pattern();
            std::memset(want.data() + off, 'x', n);
            EXPECT_EQ(call_c(kSite, rt_memset, at(off), int16_t{0x1278}, static_cast<uint16_t>(n)),
                      at(off));
            EXPECT_EQ(area(), want);
            pattern();
            call_c(kSite, rt__fmemset, at(off), int16_t{0x78}, static_cast<uint16_t>(n));
            EXPECT_EQ(area(), want);
            pattern();
            call_c(kSite, rt_setmem, at(off), static_cast<uint16_t>(n), uint16_t{0x5578});
            EXPECT_EQ(area(), want);
            pattern();
            call_c(kSite, rt__fsetmem, at(off), static_cast<uint16_t>(n), uint16_t{'x'});
            EXPECT_EQ(area(), want);
        }
    }
}

TEST_F(BlockTest, ACopyBeyondTheSegmentLimitFaultsAtTheCallingStatement) {
    ASSERT_EQ(vm_define_segment(0x2000, SelKind::NeData, nullptr, 0, 32), 0);
    const uint32_t last = vm_addr(0x2000, 30);
    const HostStopped stop = EXPECT_FAULT(call_c(kSite, rt_memcpy, last, at(0), uint16_t{4}), 1);
    EXPECT_EQ(stop.site, kStatement);
}

}  // namespace memory_block_test_cpp
