/*
 * Checks a pool that hands out handles as base + 2 * index and reuses freed ones, longest freed
 * first, once no fresh index is left. A pool needs hpool_init with a base and a capacity before
 * use; an allocation of 0 means exhausted and a free of -1 means refused. Beyond the handles
 * themselves, the tests compare whole pools, so state left over from earlier use shows up.
 */
#include <algorithm>
#include <memory>

#include "platform/w16/kernel/kernel_pool.h"
#include "tests/support/zan_test.h"

namespace pool_test_cpp {

class PoolTest : public ZanTest {
  protected:
    // GoogleTest builds a new fixture for each test, so no handle carries over from one test to
    // the next.
    std::unique_ptr<HandlePool> pool = std::make_unique<HandlePool>();
};

TEST_F(PoolTest, FreshIndexesFirstThenTheLongestFreed) {
    ASSERT_EQ(hpool_init(pool.get(), 0x2000, 3), 3);
    EXPECT_EQ(hpool_alloc(pool.get()), 0x2000);
    EXPECT_EQ(hpool_alloc(pool.get()), 0x2002);
    EXPECT_EQ(hpool_free(pool.get(), 0x2000), 0);
    EXPECT_EQ(hpool_alloc(pool.get()), 0x2004);  // fresh before freed
    EXPECT_EQ(hpool_alloc(pool.get()), 0x2000);
    EXPECT_EQ(hpool_alloc(pool.get()), 0);  // exhausted
}

TEST_F(PoolTest, FreedHandlesComeBackInTheOrderOfFreeing) {
    ASSERT_EQ(hpool_init(pool.get(), 0x3000, 4), 4);
    for (int i = 0; i < 4; ++i) ASSERT_NE(hpool_alloc(pool.get()), 0);
    EXPECT_EQ(hpool_free(pool.get(), 0x3004), 0);
    EXPECT_EQ(hpool_free(pool.get(), 0x3000), 0);
    EXPECT_EQ(hpool_free(pool.get(), 0x3006), 0);
    EXPECT_EQ(hpool_alloc(pool.get()), 0x3004);
    // Freed while 0x3000 and 0x3006 still wait, so it queues behind both.
    EXPECT_EQ(hpool_free(pool.get(), 0x3002), 0);
    EXPECT_EQ(hpool_alloc(pool.get()), 0x3000);
    EXPECT_EQ(hpool_alloc(pool.get()), 0x3006);
    EXPECT_EQ(hpool_alloc(pool.get()), 0x3002);
    EXPECT_EQ(hpool_alloc(pool.get()), 0);
    // Counts the four successful frees; the allocations that took those handles back did not lower
    // it.
    EXPECT_EQ(pool->frees, 4u);
}

TEST_F(PoolTest, FreeRefusesWhatIsNotLive) {
    ASSERT_EQ(hpool_init(pool.get(), 0x4000, 2), 2);
    uint16_t a = hpool_alloc(pool.get());
    // Base 0x4000 with capacity 2 covers only 0x4000 and 0x4002, so 0x3FFE lies below the range
    // and 0x4001 is odd.
    const uint16_t refused[] = {0x3FFE, 0x4001, 0x4002 /* never handed out */, 0x4004 /* beyond */};
    for (uint16_t h : refused) EXPECT_EQ(hpool_free(pool.get(), h), -1) << std::hex << h;
    EXPECT_EQ(hpool_live(pool.get(), a), 1);
    EXPECT_EQ(hpool_free(pool.get(), a), 0);
    EXPECT_EQ(hpool_free(pool.get(), a), -1);  // already freed
    EXPECT_EQ(hpool_live(pool.get(), a), 0);
    EXPECT_EQ(hpool_live(pool.get(), 0x4001), 0);
}

TEST_F(PoolTest, CapacityIsCappedAndTheRingWraps) {
    EXPECT_EQ(hpool_init(pool.get(), 0x4000, 100000), kHandlePoolMax);
    for (int i = 0; i < kHandlePoolMax; ++i) ASSERT_EQ(hpool_alloc(pool.get()), 0x4000 + 2 * i);
    EXPECT_EQ(hpool_alloc(pool.get()), 0);
    // Free and take back many more times than the ring has entries.
    for (int round = 0; round < 3 * kHandlePoolMax; ++round) {
        // All other handles are live here, so the one just freed is the only one the next
        // allocation can return.
        uint16_t h = static_cast<uint16_t>(0x4000 + 2 * (round % kHandlePoolMax));
        ASSERT_EQ(hpool_free(pool.get(), h), 0);
        ASSERT_EQ(hpool_alloc(pool.get()), h);
    }
    EXPECT_EQ(hpool_init(pool.get(), 0x2000, 2048), 2048);
    EXPECT_EQ(hpool_alloc(pool.get()), 0x2000);  // init cleared the pool
}

// A pool cleared after any use is the pool a fresh one becomes: every state
// and ring entry the use wrote is cleared, whatever the capacity before.
TEST_F(PoolTest, InitAfterUseEqualsInitOfAFreshPool) {
    struct Use {
        const char *what;
        uint32_t capacity;
        int allocs;
        int frees;   // of the first handles, oldest first
        int cycles;  // then free and take back the first handle this often
    };
    // In the wrapped case, 2 frees and 40 cycles put 42 entries through a pool of capacity 6.
    const Use uses[] = {
        {"none", 16, 0, 0, 0},
        {"allocations only", 16, 9, 0, 0},
        {"some freed", 16, 9, 4, 0},
        {"the ring wrapped", 6, 6, 2, 40},
        {"the largest pool, wrapped", 100000, kHandlePoolMax, kHandlePoolMax / 2,
         2 * kHandlePoolMax},
    };
    for (const Use &u : uses) {
        SCOPED_TRACE(u.what);
        ASSERT_NE(hpool_init(pool.get(), 0x3000, u.capacity), 0);
        for (int i = 0; i < u.allocs; ++i) ASSERT_NE(hpool_alloc(pool.get()), 0);
        for (int i = 0; i < u.frees; ++i)
            ASSERT_EQ(hpool_free(pool.get(), static_cast<uint16_t>(0x3000 + 2 * i)), 0);
        // Each cycle takes the longest-freed handle and puts it at the back, so the number of live
        // handles ends unchanged.
        for (int i = 0; i < u.cycles; ++i) {
            const uint16_t h = hpool_alloc(pool.get());
            ASSERT_NE(h, 0);
            ASSERT_EQ(hpool_free(pool.get(), h), 0);
        }
        // Covers the capacity just used, a small one and the largest, so clearing is checked when
        // the pool shrinks and when it grows.
        for (uint32_t capacity : {u.capacity, uint32_t{5}, uint32_t{kHandlePoolMax}}) {
            const std::unique_ptr<HandlePool> fresh = std::make_unique<HandlePool>();
            hpool_init(fresh.get(), 0x2000, capacity);
            hpool_init(pool.get(), 0x2000, capacity);
            EXPECT_TRUE(*pool == *fresh) << capacity;
            hpool_clear(pool.get());
            EXPECT_TRUE(*pool == HandlePool{}) << capacity;
            // Use it again before the next capacity, so each clear follows use.
            ASSERT_EQ(hpool_init(pool.get(), 0x2000, capacity),
                      std::min(capacity, uint32_t{kHandlePoolMax}));
            // Three allocations fit even the capacity of 5; freeing the middle one leaves live,
            // freed and fresh indexes together.
            for (int i = 0; i < 3; ++i) ASSERT_NE(hpool_alloc(pool.get()), 0);
            ASSERT_EQ(hpool_free(pool.get(), 0x2002), 0);
        }
    }
}

}  // namespace pool_test_cpp
