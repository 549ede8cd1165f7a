// Handle pools: the numbering of the Windows emulation's windows and menus
// (0x2000), device contexts (0x3000) and GDI objects (0x4000). Handle of
// index i = base + 2 x i. Fresh indexes are handed out first; only once every
// index has been used does a freed one come back, the longest-freed first, so
// a stale handle keeps naming nothing for as long as possible.
#pragma once

#include <cstdint>

inline constexpr uint16_t kHandlePoolMax = 8192;

enum class HandleState : uint8_t { Never = 0, Live = 1, Freed = 2 };

struct HandlePool {
    uint16_t base = 0;
    uint16_t capacity = 0;
    uint16_t next_fresh = 0;
    uint16_t ring_head = 0;
    uint16_t ring_count = 0;
    // Ring entries written since the pool was cleared (they are written in
    // order from entry 0, wrapping at the capacity): entries from here on are 0.
    uint16_t ring_written = 0;
    uint32_t frees = 0;
    // Only the first next_fresh states can be other than Never.
    HandleState state[kHandlePoolMax] = {};
    uint16_t ring[kHandlePoolMax] = {};  // freed indexes, oldest at ring_head

    friend bool operator==(const HandlePool &, const HandlePool &) = default;
};

// Puts the pool back to a default-made one (no capacity): the same as
// assigning HandlePool{}, touching only the states and ring entries used.
void hpool_clear(HandlePool *pool);
// Clears the pool; gives the capacity used, min(capacity, 8192).
uint16_t hpool_init(HandlePool *pool, uint16_t base, uint32_t capacity);
// The number of indexes handed out since the pool was cleared: every index
// from here on has never been live, so a table kept beside the pool need
// only look at the entries below it.
inline uint32_t hpool_reach(const HandlePool *pool) {
    return pool->next_fresh;
}
// A handle, or 0 when exhausted.
uint16_t hpool_alloc(HandlePool *pool);
// 0, or -1 when the handle is below the base, odd relative to it, beyond the
// capacity or not live.
int hpool_free(HandlePool *pool, uint16_t handle);
// 1 when the handle names a live index, else 0 (every window, DC and object
// lookup asks: inline).
inline int hpool_live(const HandlePool *pool, uint16_t handle) {
    const uint32_t rel = static_cast<uint32_t>(handle - pool->base);
    if (handle < pool->base || (rel & 1u) != 0 || rel / 2 >= pool->capacity) return 0;
    return pool->state[rel / 2] == HandleState::Live ? 1 : 0;
}
