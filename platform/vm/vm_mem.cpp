// The selector table, its reset, single segments and the access check's faults.
#include "platform/vm/vm_mem.h"

#include <bit>

#include "platform/vm/vm_block.h"
#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_fault.h"
#include "platform/vm/vm_frame.h"
#include "platform/vm/vm_oob.h"
#include "platform/vm/vm_scratch.h"
#include "platform/vm/vm_storage.h"

// Owns the selector table and its lifecycle. Definition claims a free entry, attaches storage and
// marks its bit in the used map; shutdown walks that map to return storage and clear entries, and
// init runs shutdown before resetting registers and counters. Both definition and shutdown advance
// the epoch and maintain the cached DGROUP view that the inline frame path reads. When the inline
// access check refuses an address, the last function here works out which fault to raise.
SelectorEntry vm_segs[kVmSelectors];
uint64_t vm_seg_epoch = 0;
uint64_t vm_used[kVmSelectors / 64];
uint16_t g_next_dyn_sel = kSelFirstBlock;
uint32_t g_next_alloc_id = 1;
uint32_t g_free_seq = 0;
uint8_t *g_dgroup_host = nullptr;
uint32_t g_dgroup_end = 0;

void vm_shutdown() {
    // Only the entries used since the last reset can hold anything.
    for (uint32_t word = 0; word < kVmSelectors / 64; ++word) {
        // Clearing the lowest set bit each round visits set bits only; word 10, bit 4 is entry
        // 644, selector 0x1420.
        for (uint64_t bits = vm_used[word]; bits != 0; bits &= bits - 1) {
            SelectorEntry &e = vm_segs[word * 64 + static_cast<uint32_t>(std::countr_zero(bits))];
            switch (e.kind) {
                case SelKind::NeData:
                case SelKind::Scratch:
                    vm_storage_give(e.host, e.limit + 1u);
                    break;
                case SelKind::Tile:  // a block's storage belongs to its first tile
                    if (&e == &vm_segs[e.base >> 3])
                        vm_storage_give(e.host, vm_block_bytes(e.base));
                    break;
                default:
                    break;
            }
            // Cleared last, because the release above still reads the entry's host, limit and
            // base.
            e = SelectorEntry{};
        }
        vm_used[word] = 0;
    }
    vm_block_reset();
    // Advanced, not zeroed, so that facts cached before a reset cannot match afterwards.
    ++vm_seg_epoch;
    g_dgroup_host = nullptr;
    g_dgroup_end = 0;
}

void vm_init() {
    vm_shutdown();
    vm_cpu_reset();
    g_next_dyn_sel = kSelFirstBlock;
    g_next_alloc_id = 1;
    g_free_seq = 0;
    fr_reset();
    vm_oob_count = 0;
    vm_oob_lost = 0;
    g_scratch_top = 0;
}

int vm_verr(uint16_t selector) {
    const SelectorEntry *e = vm_seg(selector);
    if (e == nullptr) return 0;
    switch (e->kind) {
        case SelKind::Code:
        case SelKind::NeData:
        case SelKind::Tile:
        case SelKind::Scratch:
            return 1;
        default:
            return 0;
    }
}

uint32_t vm_round_limit(uint32_t n) {
    if (n == 0) n = 1;
    // The 64-bit sum cannot wrap for n near 2^32. For example, 100 gives 128 and limit 127, while
    // 65,505 gives 65,536 and limit 0xFFFF.
    const uint64_t rounded = (static_cast<uint64_t>(n) + 31) & ~uint64_t{31};
    return rounded >= 0x10000 ? 0xFFFFu : static_cast<uint32_t>(rounded - 1);
}

int vm_define_segment(uint16_t selector, SelKind kind, const uint8_t *source, uint32_t source_len,
                      uint32_t size) {
    SelectorEntry *e = vm_seg(selector);
    // The null selector is never defined: the access check relies on it.
    if (e == nullptr || selector == 0 || e->kind != SelKind::Free) return -1;
    vm_mark_used(selector >> 3);
    ++vm_seg_epoch;
    e->kind = kind;
    e->base = selector;
    e->tiles = 1;
    e->size = size;
    e->limit = vm_round_limit(size);
    if (kind != SelKind::Code) {
        // Storage covers the rounded size, so offsets past the requested size but within the limit
        // stay readable.
        const uint32_t bytes = e->limit + 1;
        e->host = vm_storage_take(bytes);
        if (source != nullptr && source_len != 0) {
            std::memcpy(e->host, source, source_len < bytes ? source_len : bytes);
        }
    }
    if (selector == kSelDgroup && e->host != nullptr) {
        g_dgroup_host = e->host;
        g_dgroup_end = e->limit + 1;
    }
    return 0;
}

void vm_access_fault(uint32_t address, uint32_t n) {
    const uint16_t sel = vm_sel(address);
    // Tested first: selector 0 has valid bits and a free entry, so later tests would report it as
    // invalid instead.
    if (address <= 0xFFFF) vm_fault(FaultKind::NullSelector, address, kTextNullSelector);
    if ((sel & 0x8007u) != 0) vm_fault(FaultKind::InvalidSelector, address, kTextInvalidSelector);
    const SelectorEntry &e = vm_segs[sel >> 3];
    switch (e.kind) {
        case SelKind::Free:
        case SelKind::FreedTile:
            vm_fault(FaultKind::InvalidSelector, address, kTextInvalidSelector);
        case SelKind::Code:
            vm_fault(FaultKind::CodeSelector, address, kTextCodeSelector);
        default:
            break;
    }
    // Data, tile or scratch: the span must lie within the limit, counted
    // without truncation to 16 bits.
    (void)n;
    vm_fault(FaultKind::Limit, address, kTextLimit);
}
