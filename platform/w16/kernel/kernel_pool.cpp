#include "platform/w16/kernel/kernel_pool.h"

#include <algorithm>

namespace {

// The index a handle names, or -1 when it names none of the pool.
int32_t index_of(const HandlePool *pool, uint16_t handle) {
    if (handle < pool->base) return -1;
    uint32_t rel = static_cast<uint32_t>(handle - pool->base);
    if (rel & 1u) return -1;
    uint32_t i = rel / 2;
    if (i >= pool->capacity) return -1;
    return static_cast<int32_t>(i);
}

}  // namespace

void hpool_clear(HandlePool *pool) {
    // Clearing the whole pool would write 24 KiB, at every reset of every
    // pool, where a test or an input uses a few dozen handles.
    std::fill_n(pool->state, pool->next_fresh, HandleState::Never);
    std::fill_n(pool->ring, pool->ring_written, uint16_t{0});
    pool->base = 0;
    pool->capacity = 0;
    pool->next_fresh = 0;
    pool->ring_head = 0;
    pool->ring_count = 0;
    pool->ring_written = 0;
    pool->frees = 0;
}

uint16_t hpool_init(HandlePool *pool, uint16_t base, uint32_t capacity) {
    hpool_clear(pool);
    pool->base = base;
    pool->capacity = static_cast<uint16_t>(capacity < kHandlePoolMax ? capacity : kHandlePoolMax);
    return pool->capacity;
}

uint16_t hpool_alloc(HandlePool *pool) {
    uint16_t i = 0;
    if (pool->next_fresh < pool->capacity) {
        i = pool->next_fresh++;
    } else {
        if (pool->ring_count == 0) return 0;
        i = pool->ring[pool->ring_head];
        pool->ring_head = static_cast<uint16_t>((pool->ring_head + 1) % pool->capacity);
        --pool->ring_count;
    }
    pool->state[i] = HandleState::Live;
    return static_cast<uint16_t>(pool->base + 2 * i);
}

int hpool_free(HandlePool *pool, uint16_t handle) {
    int32_t i = index_of(pool, handle);
    if (i < 0 || pool->state[i] != HandleState::Live) return -1;
    pool->state[i] = HandleState::Freed;
    const uint16_t at =
        static_cast<uint16_t>((pool->ring_head + pool->ring_count) % pool->capacity);
    pool->ring[at] = static_cast<uint16_t>(i);
    if (at >= pool->ring_written) pool->ring_written = static_cast<uint16_t>(at + 1);
    ++pool->ring_count;
    ++pool->frees;
    return 0;
}
