// The run-time heap: block and segment layout in emulated memory after
// sequences of malloc, calloc and free, the direct global blocks, and the
// release of emptied segments.
#include <gtest/gtest.h>

#include <string>

#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"
#include "platform/w16/kernel/kernel_global.h"
#include "rt/rt_heap.h"
#include "tests/rt/rt_fixture.h"

namespace memory_heap_test_cpp {

constexpr uint32_t kStatement = 0x1048'0100;  // the calling game statement
constexpr uint32_t kSite = 0x1048'0105;       // its call's return address

class HeapTest : public RtTest {
  protected:
    void SetUp() override {
        RtTest::SetUp();
        vm_site = kStatement;
    }
    static uint32_t malloc_(uint16_t n) {
        const uint16_t sp = cpu.sp;
        const uint32_t p = call_c(kSite, rt_malloc, n);
        EXPECT_EQ(cpu.sp, sp);
        EXPECT_EQ(mk32(cpu.dx, cpu.ax), p);
        EXPECT_EQ(vm_site, kStatement);
        return p;
    }
    static void free_(uint32_t p) { call_c(kSite, rt_free, p); }
    static uint32_t first_segment() { return mem_rd32(gv::g_subHeap.addr); }
    static uint16_t segment_count() { return mem_rd16(gv::g_subHeap.addr + 4); }
    // A word of the segment or block behind a far pointer's selector.
    static uint16_t word(uint32_t p, uint16_t offset) {
        return mem_rd16(vm_addr(vm_sel(p), offset));
    }
    static uint32_t dword(uint32_t p, uint16_t offset) {
        return mem_rd32(vm_addr(vm_sel(p), offset));
    }
    static bool block_alive(uint16_t selector) { return w16_GlobalHandle(selector) != 0; }
};

TEST_F(HeapTest, FirstSmallRequestCutsFromTheTopOfANewSegment) {
    const uint32_t p = malloc_(10);
    ASSERT_NE(p, 0u);
    EXPECT_EQ(segment_count(), 1);
    EXPECT_EQ(first_segment(), vm_addr(vm_sel(p), 0));
    EXPECT_EQ(vm_off(p), 4082);
    EXPECT_EQ(dword(p, 0), 0u);    // next
    EXPECT_EQ(dword(p, 4), 0u);    // previous
    EXPECT_EQ(word(p, 8), 4096);   // size
    EXPECT_EQ(word(p, 10), 14);    // first free block
    EXPECT_EQ(word(p, 12), 4064);  // free bytes
    EXPECT_EQ(word(p, 14), 4065);  // the free block keeps its place, now 4,064 bytes
    EXPECT_EQ(word(p, 16), 0);     // its link
    EXPECT_EQ(word(p, 4078), 16);  // the used block of Z = 16
    EXPECT_EQ(word(p, 4080), 0);   // the segment header's offset
    EXPECT_EQ(word(p, 4094), 0);   // end marker
    EXPECT_EQ(gv::g_winAllocFlag, 0);
    EXPECT_EQ(w16_GlobalSize(static_cast<uint16_t>(vm_sel(p) + 2)), 4096u);
}

// Requests around the segment sizes: (n, segment size or 0 for a direct
// block, offset of the caller's bytes, free bytes left in the segment).
TEST_F(HeapTest, SegmentSizeFollowsTheRequestUpToDirectBlocks) {
    struct Case {
        uint16_t n;
        uint16_t segment;
        uint16_t offset;
        uint16_t free;
    };
    const Case cases[] = {
        {4076, 4096, 18, 0},     // Z = 4,080: the whole free block
        {4077, 4352, 270, 252},  // Z = 4,084: 4,100 raised to 4,352; cut from the top
        {65260, 65280, 18, 0},   // Z = 65,264: the largest sub-heap segment, exact fit
        {65261, 0, 0, 0},        // Z = 65,268: a global block of its own
        {65535, 0, 0, 0},        // Z needs 17 bits
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        rt_kit_memory();  // an empty heap for each case (earlier blocks stay allocated)
        const uint32_t p = malloc_(c.n);
        ASSERT_NE(p, 0u);
        EXPECT_EQ(vm_off(p), c.offset);
        if (c.segment == 0) {
            EXPECT_EQ(segment_count(), 0);
            EXPECT_GE(w16_GlobalSize(static_cast<uint16_t>(vm_sel(p) + 2)), c.n);
            continue;
        }
        EXPECT_EQ(segment_count(), 1);
        EXPECT_EQ(word(p, 8), c.segment);
        EXPECT_EQ(word(p, 12), c.free);
    }
}

TEST_F(HeapTest, ZeroBytesGiveNullAndFreeingNullDoesNothing) {
    EXPECT_EQ(malloc_(0), 0u);
    EXPECT_EQ(segment_count(), 0);
    free_(0);
    EXPECT_EQ(segment_count(), 0);
}

TEST_F(HeapTest, FreedBlocksJoinTheFreeListInAddressOrderUnmerged) {
    const uint32_t p1 = malloc_(10);  // block 4078
    const uint32_t p2 = malloc_(10);  // block 4062
    const uint32_t p3 = malloc_(10);  // block 4046
    EXPECT_EQ(vm_off(p2), 4066);
    EXPECT_EQ(vm_off(p3), 4050);
    free_(p1);
    free_(p2);
    // 14 -> 4062 -> 4078, both small blocks free (odd) and separate.
    EXPECT_EQ(word(p1, 10), 14);
    EXPECT_EQ(word(p1, 16), 4062);
    EXPECT_EQ(word(p1, 4062), 17);
    EXPECT_EQ(word(p1, 4064), 4078);
    EXPECT_EQ(word(p1, 4078), 17);
    EXPECT_EQ(word(p1, 4080), 0);
    EXPECT_EQ(word(p1, 12), 4032 + 32);
    EXPECT_EQ(segment_count(), 1);
}

TEST_F(HeapTest, FreeingTheOnlyBlockKeepsTheOnlySegment) {
    const uint32_t p = malloc_(100);
    free_(p);
    EXPECT_EQ(segment_count(), 1);
    EXPECT_TRUE(block_alive(vm_sel(p)));
    EXPECT_EQ(word(p, 12), 4096 - 16);
}

TEST_F(HeapTest, AnAllocationThatDoesNotFitMergesTheFreeBlocksAfterIt) {
    const uint32_t p1 = malloc_(10);      // block 4078
    const uint32_t p2 = malloc_(10);      // block 4062
    const uint32_t rest = malloc_(4044);  // Z = 4,048: the rest at 14, exactly
    EXPECT_EQ(vm_off(rest), 18);
    EXPECT_EQ(word(p1, 10), 0);  // no free block left
    EXPECT_EQ(word(p1, 12), 0);
    free_(p2);
    free_(p1);
    EXPECT_EQ(word(p1, 10), 4062);
    EXPECT_EQ(word(p1, 4062), 17);  // still two blocks
    EXPECT_EQ(word(p1, 4078), 17);
    const uint32_t p = malloc_(20);  // Z = 24: 16 is too small, 16 + 16 fits
    EXPECT_EQ(vm_sel(p), vm_sel(p1));
    EXPECT_EQ(vm_off(p), 4074);    // cut from the top of the merged 32 bytes
    EXPECT_EQ(word(p1, 4062), 9);  // 8 bytes left, free
    EXPECT_EQ(word(p1, 4064), 0);  // the merged block took the follower's link
    EXPECT_EQ(word(p1, 4070), 24);
    EXPECT_EQ(word(p1, 12), 8);
}

// The segment list: a new segment goes first. Releasing the last segment of
// the list must not write a previous pointer through its null next pointer
// (the 16-bit library did); releasing the first one moves the list head.
TEST_F(HeapTest, EmptiedLastSegmentIsReleasedWithoutWritingThroughNull) {
    const uint32_t a = malloc_(4076);  // fills segment A
    const uint32_t b = malloc_(10);    // segment B, put before A
    ASSERT_NE(vm_sel(a), vm_sel(b));
    EXPECT_EQ(segment_count(), 2);
    EXPECT_EQ(first_segment(), vm_addr(vm_sel(b), 0));
    EXPECT_EQ(dword(b, 0), vm_addr(vm_sel(a), 0));
    EXPECT_EQ(dword(a, 4), vm_addr(vm_sel(b), 0));
    free_(a);  // A is the last segment: next is null
    EXPECT_EQ(segment_count(), 1);
    EXPECT_FALSE(block_alive(vm_sel(a)));
    EXPECT_EQ(first_segment(), vm_addr(vm_sel(b), 0));
    EXPECT_EQ(dword(b, 0), 0u);
    EXPECT_EQ(dword(b, 4), 0u);
}

TEST_F(HeapTest, EmptiedFirstSegmentIsReleasedAndTheHeadMoves) {
    const uint32_t a = malloc_(4076);
    const uint32_t b = malloc_(10);
    testing::internal::CaptureStderr();
    free_(b);  // B is first
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(segment_count(), 1);
    EXPECT_FALSE(block_alive(vm_sel(b)));
    EXPECT_EQ(first_segment(), vm_addr(vm_sel(a), 0));
    EXPECT_EQ(dword(a, 4), 0u);
    EXPECT_NE(log.find("heap segment"), std::string::npos);
    // The last segment stays even when it is empty.
    free_(a);
    EXPECT_EQ(segment_count(), 1);
    EXPECT_TRUE(block_alive(vm_sel(a)));
    EXPECT_EQ(word(a, 12), 4080);
}

TEST_F(HeapTest, SpecialAllocationFlagsGiveDirectBlocksThatFreeGivesBack) {
    gv::g_winAllocFlag = 0x2000;  // GMEM_DDESHARE: not plain memory
    const uint32_t p = malloc_(10);
    ASSERT_NE(p, 0u);
    EXPECT_EQ(vm_off(p), 0);
    EXPECT_EQ(segment_count(), 0);
    EXPECT_EQ(vm_segs[vm_sel(p) >> 3].flags, 0x2002);  // GMEM_MOVEABLE added
    EXPECT_EQ(gv::g_winAllocFlag, 0x2000);
    free_(p);
    EXPECT_FALSE(block_alive(vm_sel(p)));
}

TEST_F(HeapTest, ExhaustedGlobalMemoryGivesNull) {
    EXPECT_EQ(call_c(kSite, rt___HeapAlloc, 0x0100'0000u, uint16_t{0}), 0u);
    EXPECT_EQ(cpu.ax, 0);
    EXPECT_EQ(cpu.dx, 0);
}

TEST_F(HeapTest, CallocClearsReusedBlocksAndAllocatesForAZeroProduct) {
    const uint32_t p = malloc_(12);
    malloc_(4060);  // the rest of the segment, so that p's block is the first fit
    mem_fill(p, 0xAA, 12);
    free_(p);
    const uint32_t q = call_c(kSite, rt_calloc, uint16_t{3}, uint16_t{4});
    EXPECT_EQ(q, p);  // the same 16-byte block
    EXPECT_EQ(bytes_at(q, 12), std::string(12, '\0'));
    EXPECT_EQ(gv::g_winAllocFlag, 0);
    const uint32_t z = call_c(kSite, rt_calloc, uint16_t{0}, uint16_t{5});
    ASSERT_NE(z, 0u);
    EXPECT_EQ(mem_rd16(fp_add(z, -4)), 4);  // a block of just its header
    // A product beyond 16 bits is a direct, zeroed global block.
    const uint32_t big = call_c(kSite, rt_calloc, uint16_t{3}, uint16_t{40000});
    ASSERT_NE(big, 0u);
    EXPECT_EQ(vm_off(big), 0);
    EXPECT_EQ(vm_segs[vm_sel(big) >> 3].flags, 0x42);
}

TEST_F(HeapTest, AFaultInsideReportsTheCallingStatement) {
    const HostStopped stop = EXPECT_FAULT(free_(vm_addr(0x3000, 0x0010)), 3);
    EXPECT_EQ(stop.site, kStatement);
}

}  // namespace memory_heap_test_cpp
