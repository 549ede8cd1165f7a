/*
 * Checks the emulated global heap and the small kernel services beside it: memory queries, string
 * functions, huge copies and the module's file name. A handle is the block's first selector plus
 * 2, and a block above 64 KiB covers further selectors 8 apart, called tiles. Locking turns the
 * handle into a far pointer at offset 0, from which hp_add reaches any byte of the block. Several
 * tests go around the calls and look at the segment record through vm_seg.
 */
#include <gtest/gtest.h>

#include "platform/vm/vm_block.h"
#include "platform/w16/kernel/kernel_global.h"
#include "platform/w16/kernel/kernel_misc.h"
#include "tests/support/machine_test.h"

namespace kernel_global_test_cpp {

using GlobalTest = MachineTest;

TEST_F(GlobalTest, SizesRoundWithinTheLastTile) {
    // Full tiles keep their size and the last one is rounded up to a multiple of 32: 65537 is
    // 65536 + 1, so 65536 + 32 = 65568. 200000 leaves 3392, already a multiple of 32, and a size
    // of 0 still gets 32 bytes.
    const struct {
        uint32_t size;
        uint32_t global_size;
    } rows[] = {{0, 32}, {1, 32}, {100, 128}, {65536, 65536}, {65537, 65568}, {200000, 200000}};
    for (const auto &row : rows) {
        uint16_t h = w16_GlobalAlloc(0x42, row.size);
        ASSERT_NE(h, 0) << row.size;
        EXPECT_EQ(h & 7, 2);
        EXPECT_EQ(w16_GlobalSize(h), row.global_size) << row.size;
        EXPECT_EQ(vm_seg(static_cast<uint16_t>(h - 2))->flags, 0x42);
    }
    // One byte more than 0xFF0000, which is 255 full tiles, gives the null handle.
    EXPECT_EQ(w16_GlobalAlloc(0, 0xFF0001), 0);
    EXPECT_EQ(w16_GlobalSize(0), 0u);
    EXPECT_EQ(w16_GlobalSize(0x1420), 0u);
}

TEST_F(GlobalTest, BlocksStartZeroFilled) {
    uint16_t h = w16_GlobalAlloc(0, 70000);
    uint32_t p = w16_GlobalLock(h);
    ASSERT_NE(p, 0u);
    EXPECT_EQ(vm_off(p), 0);
    EXPECT_EQ(mem_rd32(p), 0u);
    // The last four of the 70,000 bytes, in the second tile.
    EXPECT_EQ(mem_rd32(hp_add(p, 69996)), 0u);
}

TEST_F(GlobalTest, LockAndUnlockCount) {
    uint16_t h = w16_GlobalAlloc(2, 100);
    uint16_t sel = static_cast<uint16_t>(h - 2);
    // Unlocking at a count of zero leaves it at zero, so a surplus unlock cannot upset a later
    // lock.
    EXPECT_EQ(w16_GlobalUnlock(h), 0);  // not locked
    EXPECT_EQ(w16_GlobalLock(h), vm_addr(sel, 0));
    EXPECT_EQ(w16_GlobalUnlock(h), 0);
    EXPECT_EQ(w16_GlobalLock(h), vm_addr(sel, 0));
    EXPECT_EQ(w16_GlobalLock(h), vm_addr(sel, 0));
    // After two locks the first unlock returns the one that remains.
    EXPECT_EQ(w16_GlobalUnlock(h), 1);
    EXPECT_EQ(w16_GlobalUnlock(h), 0);
    EXPECT_EQ(w16_GlobalUnlock(h), 0);
    // The count is set by hand just below its limit: the first lock brings it to 0xFFFF and the
    // second must leave it there, since wrapping to 0 would make the block look unlocked.
    vm_seg(sel)->lock_count = 0xFFFE;
    w16_GlobalLock(h);
    w16_GlobalLock(h);
    EXPECT_EQ(vm_seg(sel)->lock_count, 0xFFFF);  // saturates
    // Zero, the bare selector without the 2, the number the next selector's handle would have, and
    // one that no allocation here returned.
    const uint16_t no_block[] = {0, sel, static_cast<uint16_t>(h + 8), 0x1422};
    for (uint16_t b : no_block) {
        EXPECT_EQ(w16_GlobalLock(b), 0u) << b;
        EXPECT_EQ(w16_GlobalUnlock(b), 0) << b;
    }
}

TEST_F(GlobalTest, FreeGivesTheHandleBackOnFailureAndFreesLockedBlocksWithANote) {
    uint16_t h = w16_GlobalAlloc(0, 100);
    w16_GlobalLock(h);
    testing::internal::CaptureStderr();
    EXPECT_EQ(w16_GlobalFree(h), 0);
    std::string err = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can only match at the very start, so this tests the
    // prefix.
    EXPECT_EQ(err.rfind("w16: ", 0), 0u) << err;
    // GlobalFree returns 0 for success and the handle itself for failure, so a second free gives
    // the same number back.
    EXPECT_EQ(w16_GlobalFree(h), h);  // already freed
    EXPECT_EQ(w16_GlobalSize(h), 0u);
    // The selector is gone along with the block, so a pointer kept from before the free faults.
    EXPECT_FAULT(mem_rd8(vm_addr(static_cast<uint16_t>(h - 2), 0)), 3);
    EXPECT_EQ(w16_GlobalFree(0x1234), 0x1234);
    uint16_t quiet = w16_GlobalAlloc(0, 100);
    testing::internal::CaptureStderr();
    EXPECT_EQ(w16_GlobalFree(quiet), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(GlobalTest, GlobalHandleOfAnyTile) {
    uint16_t h = w16_GlobalAlloc(0, 3 * 65536);
    uint16_t base = static_cast<uint16_t>(h - 2);
    EXPECT_EQ(w16_GlobalHandle(base), static_cast<uint32_t>(base) << 16 | h);
    // base + 16 is the third tile. The result is the same as for the first: the base selector in
    // the high word and the handle in the low word.
    EXPECT_EQ(w16_GlobalHandle(static_cast<uint16_t>(base + 16)),
              static_cast<uint32_t>(base) << 16 | h);
    // The data segment was not made by GlobalAlloc, so it has no handle, and base + 1 is not the
    // selector of a tile.
    EXPECT_EQ(w16_GlobalHandle(kSelDgroup), 0u);
    EXPECT_EQ(w16_GlobalHandle(0), 0u);
    EXPECT_EQ(w16_GlobalHandle(static_cast<uint16_t>(base + 1)), 0u);
}

TEST_F(GlobalTest, FreeSpaceQueries) {
    EXPECT_EQ(w16_GlobalCompact(0), 0xFF0000u);
    EXPECT_EQ(w16_GetFreeSpace(0), 16711680u);
    // Index 0 is the overall figure, the lower of 80 for GDI at index 1 and 75 for USER at index
    // 2. Other indexes give 0.
    const uint16_t want[] = {75, 80, 75, 0, 0};
    for (uint16_t k = 0; k < 5; ++k) EXPECT_EQ(w16_GetFreeSystemResources(k), want[k]) << k;
    EXPECT_EQ(w16_GetFreeSystemResources(0xFFFF), 0);
    // 0x0429 is 0x400 + 0x20 + 0x08 + 0x01: a coprocessor, enhanced mode, a 486 and protected
    // mode.
    EXPECT_EQ(w16_GetWinFlags(), 0x0429u);
    EXPECT_EQ(w16_MakeProcInstance(0x12080054, 0x1422), 0x12080054u);
}

TEST_F(GlobalTest, StringFunctions) {
    uint32_t src = text("Zanovia", 0x100);
    uint32_t dst = vm_addr(kTextSel, 0x200);
    EXPECT_EQ(w16_lstrlen(src), 7);
    EXPECT_EQ(w16_lstrcpy(dst, src), dst);
    EXPECT_EQ(bytes_at(dst, 8), std::string("Zanovia\0", 8));
    // A pointer with selector 0 counts as null even when its offset is not zero: the length is 0
    // and a copy returns 0 without a fault.
    EXPECT_EQ(w16_lstrlen(0x00000100), 0);
    EXPECT_EQ(w16_lstrcpy(0x00000200, src), 0u);
    EXPECT_EQ(w16_lstrcpy(dst, 0x00000100), 0u);
    // Offsets wrap inside the selector.
    mem_write_bytes(vm_addr(kTextSel, 0xFFFD), "abc", 3);
    mem_write_bytes(vm_addr(kTextSel, 0), "de", 3);
    EXPECT_EQ(w16_lstrlen(vm_addr(kTextSel, 0xFFFD)), 5);
    // Source and destination wrap at different characters, after "abc" and after "ab", so each
    // offset has to wrap on its own.
    uint32_t d2 = vm_addr(kSelDgroup, 0xFFFE);
    w16_lstrcpy(d2, vm_addr(kTextSel, 0xFFFD));
    EXPECT_EQ(bytes_at(vm_addr(kSelDgroup, 0xFFFE), 2), "ab");
    EXPECT_EQ(bytes_at(vm_addr(kSelDgroup, 0), 4), std::string("cde\0", 4));
}

TEST_F(GlobalTest, StringWalksEndWithinOneTurnOfTheSelector) {
    // With no NUL in the whole selector a walk that wraps would never end, so the length stops at
    // 0xFFFF and the copy at the last byte of the tile.
    mem_fill(vm_addr(kTextSel, 0), 'x', 0x10000);
    EXPECT_EQ(static_cast<uint16_t>(w16_lstrlen(vm_addr(kTextSel, 0))), 0xFFFF);  // no NUL anywhere
    uint16_t h = w16_GlobalAlloc(0, 0x10000);
    uint32_t dst = w16_GlobalLock(h);
    EXPECT_EQ(w16_lstrcpy(dst, vm_addr(kTextSel, 0)), dst);
    EXPECT_EQ(mem_rd8(hp_add(dst, 0xFFFF)), 'x');
}

TEST_F(GlobalTest, HmemcpyCrossesTileBoundariesOfBothPointers) {
    uint16_t hs = w16_GlobalAlloc(0, 3 * 65536);
    uint16_t hd = w16_GlobalAlloc(0, 3 * 65536);
    // The different start offsets make the pointers cross tiles at different moments: the source
    // after 32,768 bytes, the destination after 61,440.
    uint32_t s = hp_add(w16_GlobalLock(hs), 0x8000);
    uint32_t d = hp_add(w16_GlobalLock(hd), 0x1000);
    const int32_t n = 150000;
    // The marks run from 1 to 151, so they are all distinct and none can be mistaken for the zero
    // fill.
    for (int32_t i = 0; i < n; i += 997) mem_wr8(hp_add(s, i), static_cast<uint8_t>(i / 997 + 1));
    mem_wr8(hp_add(s, n - 1), 0xEE);
    w16_hmemcpy(d, s, n);
    for (int32_t i = 0; i < n; i += 997) {
        ASSERT_EQ(mem_rd8(hp_add(d, i)), static_cast<uint8_t>(i / 997 + 1)) << i;
    }
    EXPECT_EQ(mem_rd8(hp_add(d, n - 1)), 0xEE);
    EXPECT_EQ(mem_rd8(hp_add(d, n)), 0);  // nothing beyond the count
    EXPECT_EQ(mem_rd8(hp_add(d, -1)), 0);
    w16_hmemcpy(d, s, 0);
    w16_hmemcpy(d, s, -5);
    // A copy that runs past the end of the destination block faults.
    EXPECT_FAULT(w16_hmemcpy(hp_add(w16_GlobalLock(hd), 3 * 65536 - 10), s, 20), 3);
}

TEST_F(GlobalTest, ModuleFileName) {
    uint32_t buf = vm_addr(kTextSel, 0x500);
    // The path has 14 characters. The size counts the NUL but the result does not, so 4 stores
    // three characters, 15 is the smallest size that holds everything, and 1 stores just the NUL.
    const struct {
        int16_t size;
        int16_t n;
    } rows[] = {{-1, 0}, {0, 0}, {1, 0}, {4, 3}, {15, 14}, {40, 14}};
    for (const auto &row : rows) {
        mem_fill(buf, '#', 20);
        EXPECT_EQ(w16_GetModuleFileName(0x1422, buf, row.size), row.n) << row.size;
        std::string want = std::string("C:\\ZAN\\ZAN.EXE").substr(0, static_cast<size_t>(row.n));
        if (row.size > 0) want += '\0';
        // The remaining '#' marks show that nothing is written after the NUL, or at all when the
        // size is 0 or negative.
        want += std::string(20 - want.size(), '#');
        EXPECT_EQ(bytes_at(buf, 20), want) << row.size;
    }
}

}  // namespace kernel_global_test_cpp
