// The selector table, its reset, single segments and the access check's faults.
#include "platform/vm/vm_mem.h"

#include <bit>

#include <sanitizer/asan_interface.h>

#include "platform/host/host.h"
#include "platform/vm/vm_block.h"
#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_fault.h"
#include "platform/vm/vm_frame.h"
#include "platform/vm/vm_oob.h"
#include "platform/vm/vm_scratch.h"

SelectorEntry vm_segs[kVmSelectors];
uint64_t vm_used[kVmSelectors / 64];
uint16_t g_next_dyn_sel = kSelFirstBlock;
uint32_t g_next_alloc_id = 1;
uint32_t g_free_seq = 0;
uint8_t *g_dgroup_host = nullptr;
uint32_t g_dgroup_end = 0;

namespace {

// The host storage of single segments (data and scratch) that a machine reset
// freed, kept for the next definition of the same size. A test or a fuzz
// input resets the machine and defines the same segments again: a block kept
// is cleared while its pages are still mapped and warm, where a new one
// would be fresh pages from the system (and, under the address sanitizer,
// new memory at every reset, the freed blocks waiting in its quarantine).
// Under the sanitizer a kept block is poisoned until it is given out again,
// so a stale pointer into it still faults.
constexpr int kKeptBlocks = 16;
struct KeptBlock {
    uint8_t *host = nullptr;
    uint32_t bytes = 0;
};
KeptBlock g_kept[kKeptBlocks];
int g_kept_count = 0;

void keep_block(uint8_t *host, uint32_t bytes) {
    if (g_kept_count == kKeptBlocks) {
        host_free(host);
        return;
    }
    ASAN_POISON_MEMORY_REGION(host, bytes);
    g_kept[g_kept_count++] = KeptBlock{host, bytes};
}

// A zeroed block of the size: a kept one (the latest kept first), else a new one.
uint8_t *take_block(uint32_t bytes) {
    for (int i = g_kept_count - 1; i >= 0; --i) {
        if (g_kept[i].bytes != bytes) continue;
        uint8_t *host = g_kept[i].host;
        g_kept[i] = g_kept[--g_kept_count];
        g_kept[g_kept_count] = KeptBlock{};
        ASAN_UNPOISON_MEMORY_REGION(host, bytes);
        std::memset(host, 0, bytes);
        return host;
    }
    return static_cast<uint8_t *>(host_alloc(bytes));
}

}  // namespace

void vm_shutdown() {
    // Only the entries used since the last reset can hold anything.
    for (uint32_t word = 0; word < kVmSelectors / 64; ++word) {
        for (uint64_t bits = vm_used[word]; bits != 0; bits &= bits - 1) {
            SelectorEntry &e = vm_segs[word * 64 + static_cast<uint32_t>(std::countr_zero(bits))];
            switch (e.kind) {
                case SelKind::NeData:
                case SelKind::Scratch:
                    keep_block(e.host, e.limit + 1);
                    break;
                case SelKind::Tile:  // a block's storage belongs to its first tile
                    if (&e == &vm_segs[e.base >> 3]) host_free(e.host);
                    break;
                default:
                    break;
            }
            e = SelectorEntry{};
        }
        vm_used[word] = 0;
    }
    vm_block_reset();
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

SelectorEntry *vm_seg(uint16_t selector) {
    if ((selector & 0x8007u) != 0) return nullptr;
    return &vm_segs[selector >> 3];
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
    const uint64_t rounded = (static_cast<uint64_t>(n) + 31) & ~uint64_t{31};
    return rounded >= 0x10000 ? 0xFFFFu : static_cast<uint32_t>(rounded - 1);
}

int vm_define_segment(uint16_t selector, SelKind kind, const uint8_t *source, uint32_t source_len,
                      uint32_t size) {
    SelectorEntry *e = vm_seg(selector);
    // The null selector is never defined: the access check relies on it.
    if (e == nullptr || selector == 0 || e->kind != SelKind::Free) return -1;
    vm_mark_used(selector >> 3);
    e->kind = kind;
    e->base = selector;
    e->tiles = 1;
    e->size = size;
    e->limit = vm_round_limit(size);
    if (kind != SelKind::Code) {
        const uint32_t bytes = e->limit + 1;
        e->host = take_block(bytes);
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
