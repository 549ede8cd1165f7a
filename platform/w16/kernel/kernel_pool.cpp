#include "platform/w16/kernel/kernel_pool.h"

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

uint16_t hpool_init(HandlePool *pool, uint16_t base, uint32_t capacity) {
    *pool = HandlePool{};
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
    pool->ring[(pool->ring_head + pool->ring_count) % pool->capacity] = static_cast<uint16_t>(i);
    ++pool->ring_count;
    ++pool->frees;
    return 0;
}
