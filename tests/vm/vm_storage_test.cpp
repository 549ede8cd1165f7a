// The host storage kept for reuse behind segments and blocks: what the game
// reads from a block on reused storage, the sizes it is handed out for, the
// bound on what is kept, and the sanitizer's view of kept storage.
#include <algorithm>
#include <cstring>
#include <vector>

#include <sanitizer/asan_interface.h>

#include "platform/host/host.h"
#include "platform/vm/vm_block.h"
#include "platform/vm/vm_scratch.h"
#include "platform/vm/vm_storage.h"
#include "tests/support/machine_test.h"

namespace vm_storage_test_cpp {

using StorageTest = VmTest;

// Whether the n bytes from p are all zero.
bool zeroed(const uint8_t *p, uint64_t n) {
    return std::all_of(p, p + n, [](uint8_t b) { return b == 0; });
}

// Every byte of the block (all its tiles up to the last limit).
bool block_zeroed(uint16_t base) {
    const SelectorEntry &first = vm_segs[base >> 3];
    return zeroed(first.host, vm_block_bytes(base));
}

void dirty_block(uint16_t base) {
    std::memset(vm_segs[base >> 3].host, 0xA5, vm_block_bytes(base));
}

// A block written over and freed, then a block of the same size (on fresh
// selectors, and on the same selectors once the fresh ones are used up),
// reads as zero everywhere, as one on new storage does; so do the segments
// and blocks of a machine reset after everything was written over.
TEST_F(StorageTest, ReusedStorageReadsAsFresh) {
    const uint32_t sizes[] = {1, 32, 33, 0x10000, 0x10001, 0x2FFFF};
    for (const uint32_t size : sizes) {
        vm_init();
        vm_storage_release();  // nothing else kept of that size
        const uint16_t a = vm_block_alloc(size, 0, nullptr);
        ASSERT_NE(a, 0) << size;
        const uint8_t *storage = vm_segs[a >> 3].host;
        dirty_block(a);
        ASSERT_EQ(vm_block_free(a), 0);
        const uint16_t b = vm_block_alloc(size, 0, nullptr);
        ASSERT_NE(b, a);
        EXPECT_EQ(vm_segs[b >> 3].host, storage) << size;  // the same storage, kept
        EXPECT_TRUE(block_zeroed(b)) << size;
        dirty_block(b);
        ASSERT_EQ(vm_block_free(b), 0);
        while (uint32_t{g_next_dyn_sel} + 8 <= kSelScratch) {
            ASSERT_NE(vm_block_alloc(1, 0, nullptr), 0);
        }
        ASSERT_EQ(vm_block_alloc(size, 0, nullptr), a);
        EXPECT_TRUE(block_zeroed(a)) << size;
    }

    vm_init();
    const uint8_t image[4] = {1, 2, 3, 4};
    ASSERT_EQ(vm_define_segment(kSelDgroup, SelKind::NeData, image, 4, 0x10000), 0);
    const uint16_t block = vm_block_alloc(0x18000, 0, nullptr);
    w16_scratch_reset();
    for (const uint16_t sel : {kSelDgroup, kSelScratch})
        std::memset(vm_segs[sel >> 3].host, 0xA5, 0x10000);
    dirty_block(block);
    vm_init();
    ASSERT_EQ(vm_define_segment(kSelDgroup, SelKind::NeData, image, 4, 0x10000), 0);
    EXPECT_EQ(mem_rd32(vm_addr(kSelDgroup, 0)), 0x04030201u);
    EXPECT_TRUE(zeroed(vm_segs[kSelDgroup >> 3].host + 4, 0x10000 - 4));
    EXPECT_TRUE(block_zeroed(vm_block_alloc(0x18000, 0, nullptr)));
    w16_scratch_reset();
    EXPECT_TRUE(zeroed(vm_segs[kSelScratch >> 3].host, 0x10000));
}

// Kept storage goes only to a request of its own size, oldest first, and no
// more than kStorageKeptBytes is kept: the rest goes back to the host.
TEST_F(StorageTest, KeptBySizeAndBounded) {
    vm_storage_release();
    uint8_t *small = vm_storage_take(64);
    uint8_t *other = vm_storage_take(64);
    uint8_t *large = vm_storage_take(96);
    vm_storage_give(small, 64);
    vm_storage_give(other, 64);
    vm_storage_give(large, 96);
    EXPECT_EQ(vm_storage_kept_bytes(), 224u);
    uint8_t *fresh = vm_storage_take(32);  // no storage of 32 bytes was kept
    EXPECT_TRUE(fresh != small && fresh != other && fresh != large);
    EXPECT_EQ(vm_storage_take(64), small);
    EXPECT_EQ(vm_storage_take(96), large);
    EXPECT_EQ(vm_storage_take(64), other);
    EXPECT_EQ(vm_storage_kept_bytes(), 0u);
    for (uint8_t *p : {fresh, small, large, other}) host_free(p);

    // Beyond either bound the storage kept longest goes first.
    const uint64_t big = kStorageKeptBytes / 2 + 1;
    std::vector<uint8_t *> bigs = {vm_storage_take(big), vm_storage_take(big)};
    for (uint8_t *p : bigs) vm_storage_give(p, big);
    EXPECT_EQ(vm_storage_kept_bytes(), big);
    EXPECT_EQ(vm_storage_take(big), bigs[1]);
    host_free(bigs[1]);
    std::vector<uint8_t *> pieces;
    for (uint32_t i = 0; i <= kStorageKeptPieces; ++i) pieces.push_back(vm_storage_take(32));
    for (uint8_t *p : pieces) vm_storage_give(p, 32);
    EXPECT_EQ(vm_storage_kept_bytes(), uint64_t{32} * kStorageKeptPieces);
    EXPECT_EQ(vm_storage_take(32), pieces[1]);
    host_free(pieces[1]);
    vm_storage_release();
    EXPECT_EQ(vm_storage_kept_bytes(), 0u);
    // Storage larger than the bound is never kept, and keeps nothing out.
    uint8_t *kept = vm_storage_take(64);
    vm_storage_give(kept, 64);
    const uint64_t huge = kStorageKeptBytes + 32;
    vm_storage_give(vm_storage_take(huge), huge);
    EXPECT_EQ(vm_storage_kept_bytes(), 64u);
    EXPECT_EQ(vm_storage_take(64), kept);
    host_free(kept);
}

// Storage kept for reuse is poisoned until it is handed out again: a host
// pointer still held into a freed block is caught when used.
TEST_F(StorageTest, KeptStorageIsPoisoned) {
#if defined(__SANITIZE_ADDRESS__) || (defined(__has_feature) && __has_feature(address_sanitizer))
    vm_storage_release();
    const uint16_t a = vm_block_alloc(0x10010, 0, nullptr);
    uint8_t *first = mem_host(vm_addr(a, 0), 1);
    uint8_t *last = mem_host(vm_addr(static_cast<uint16_t>(a + 8), 0x1F), 1);
    EXPECT_FALSE(__asan_address_is_poisoned(first));
    ASSERT_EQ(vm_block_free(a), 0);
    EXPECT_TRUE(__asan_address_is_poisoned(first));
    EXPECT_TRUE(__asan_address_is_poisoned(last));
    EXPECT_DEATH(*last = 1, "use-after-poison");
    const uint16_t b = vm_block_alloc(0x10010, 0, nullptr);
    EXPECT_EQ(mem_host(vm_addr(b, 0), 1), first);
    EXPECT_FALSE(__asan_address_is_poisoned(first));
    EXPECT_FALSE(__asan_address_is_poisoned(last));
#else
    GTEST_SKIP() << "needs the address sanitizer (the asan preset runs it)";
#endif
}

}  // namespace vm_storage_test_cpp
