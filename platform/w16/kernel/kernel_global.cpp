/*
 * Implements the global memory calls on top of the block allocator. Each handle is first turned
 * into the entry of the block's base tile, which holds the lock count and the number of tiles.
 * Locks are merely counted, and the free-space and resource queries answer with constants.
 */
#include "platform/w16/kernel/kernel_global.h"

#include <cstdio>

#include "platform/host/host.h"
#include "platform/vm/vm_block.h"
#include "platform/vm/vm_mem.h"

namespace {

// The base tile's entry of the block a handle names, or null.
SelectorEntry *block_of(uint16_t handle) {
    uint16_t base = vm_handle_to_sel(handle);
    return base == 0 ? nullptr : vm_seg(base);
}

}  // namespace

uint16_t w16_GlobalAlloc(uint16_t flags, uint32_t size) {
    if (size > kGlobalMaxBytes) return 0;
    uint16_t handle = 0;
    if (vm_block_alloc(size, flags, &handle) == 0) return 0;
    return handle;
}

uint32_t w16_GlobalLock(uint16_t handle) {
    SelectorEntry *e = block_of(handle);
    if (e == nullptr) return 0;
    // Stopping at 0xFFFF keeps the count from wrapping to 0, which would make a locked block look
    // unlocked.
    if (e->lock_count != 0xFFFF) ++e->lock_count;
    return vm_addr(e->base, 0);
}

int16_t w16_GlobalUnlock(uint16_t handle) {
    SelectorEntry *e = block_of(handle);
    if (e == nullptr || e->lock_count == 0) return 0;
    --e->lock_count;
    return e->lock_count > 0 ? 1 : 0;
}

uint16_t w16_GlobalFree(uint16_t handle) {
    SelectorEntry *e = block_of(handle);
    if (e == nullptr) return handle;
    // A lock does not prevent the free; it is just logged, and that has to happen while the entry
    // still describes the block.
    if (e->lock_count > 0) {
        char line[128];
        std::snprintf(line, sizeof line,
                      "w16: GlobalFree of locked block %04X (selector %04X, lock count %u)",
                      static_cast<unsigned>(handle), static_cast<unsigned>(e->base),
                      static_cast<unsigned>(e->lock_count));
        host_log(line);
    }
    vm_block_free(e->base);
    return 0;
}

uint32_t w16_GlobalHandle(uint16_t selector) {
    uint16_t handle = vm_sel_to_handle(selector);
    if (handle == 0) return 0;
    // The selector may be that of a later tile; its entry leads back to the base.
    return static_cast<uint32_t>(vm_seg(selector)->base) << 16 | handle;
}

uint32_t w16_GlobalSize(uint16_t handle) {
    SelectorEntry *e = block_of(handle);
    if (e == nullptr) return 0;
    // Tile selectors are 8 apart, and a limit is the offset of the last usable byte. With 3 tiles
    // and a last limit of 0x0FFF, the entry is at base + 16 and the size is 2 x 65,536 + 4,096 =
    // 135,168.
    const SelectorEntry *last = vm_seg(static_cast<uint16_t>(e->base + 8 * (e->tiles - 1)));
    return (static_cast<uint32_t>(e->tiles) - 1) * 65536 + last->limit + 1;
}

// Nothing is compacted, and the requested minimum does not affect the answer.
uint32_t w16_GlobalCompact(uint32_t) {
    return kGlobalMaxBytes;
}
uint32_t w16_GetFreeSpace(uint16_t) {
    return kGlobalMaxBytes;
}

uint16_t w16_GetFreeSystemResources(uint16_t kind) {
    switch (kind) {
        case 0:
            return 75;  // system
        case 1:
            return 80;  // GDI
        case 2:
            return 75;  // USER
        default:
            return 0;
    }
}
