#include "platform/vm/vm_block.h"

#include "platform/host/host.h"
#include "platform/vm/vm_fault.h"
#include "platform/vm/vm_mem.h"

namespace {

// Fills the entries of a new block of the given tiles at base.
void fill_tiles(uint16_t base, uint32_t tiles, uint32_t size, uint16_t flags) {
    const uint32_t last_limit = vm_round_limit(size - 0x10000u * (tiles - 1));
    const uint64_t bytes = uint64_t{0x10000} * (tiles - 1) + last_limit + 1;
    uint8_t *storage = static_cast<uint8_t *>(host_alloc(bytes));
    for (uint32_t t = 0; t < tiles; ++t) {
        vm_mark_used((base >> 3) + t);
        SelectorEntry &e = vm_segs[(base >> 3) + t];
        e.host = storage + uint64_t{0x10000} * t;
        e.limit = t + 1 < tiles ? 0xFFFFu : last_limit;
        e.kind = SelKind::Tile;
        e.handle = static_cast<uint16_t>(base + 2);
        e.base = base;
        e.tiles = static_cast<uint16_t>(tiles);
        e.size = size;
        e.alloc_id = g_next_alloc_id;
        e.lock_count = 0;
        e.flags = flags;
        e.free_seq = 0;
    }
    ++g_next_alloc_id;
}

// The oldest run of `tiles` freed selectors (smallest largest free sequence,
// lowest start on a tie), or 0.
uint16_t find_reuse(uint32_t tiles) {
    uint16_t best = 0;
    uint32_t best_age = 0;
    for (uint32_t start = kSelFirstBlock; start + 8 * (tiles - 1) <= kSelLastBlock; start += 8) {
        uint32_t age = 0;
        bool ok = true;
        for (uint32_t t = 0; t < tiles && ok; ++t) {
            const SelectorEntry &e = vm_segs[(start >> 3) + t];
            ok = e.kind == SelKind::FreedTile;
            if (e.free_seq > age) age = e.free_seq;
        }
        if (ok && (best == 0 || age < best_age)) {
            best = static_cast<uint16_t>(start);
            best_age = age;
        }
    }
    return best;
}

}  // namespace

uint16_t vm_block_alloc(uint32_t size, uint16_t flags, uint16_t *out_handle) {
    if (size == 0) size = 1;
    const uint32_t tiles = static_cast<uint32_t>((uint64_t{size} + 0xFFFF) >> 16);
    if (tiles > kMaxBlockTiles) return 0;
    uint16_t base = 0;
    if (uint32_t{g_next_dyn_sel} + 8 * tiles <= kSelScratch) {
        base = g_next_dyn_sel;
        for (uint32_t t = 0; t < tiles; ++t) {
            const SelectorEntry &e = vm_segs[(base >> 3) + t];
            if (e.kind != SelKind::Free) {
                vm_fault(FaultKind::NotEmulated, static_cast<uint32_t>(base + 8 * t) << 16,
                         kTextSelectorInUse);
            }
        }
        g_next_dyn_sel = static_cast<uint16_t>(g_next_dyn_sel + 8 * tiles);
    } else {
        base = find_reuse(tiles);
        if (base == 0) return 0;
    }
    fill_tiles(base, tiles, size, flags);
    if (out_handle != nullptr) *out_handle = static_cast<uint16_t>(base + 2);
    return base;
}

int vm_block_free(uint16_t selector) {
    const SelectorEntry *named = vm_seg(selector);
    if (named == nullptr || named->kind != SelKind::Tile) return -1;
    const uint16_t base = named->base;
    SelectorEntry &first = vm_segs[base >> 3];
    const uint16_t tiles = first.tiles;
    host_free(first.host);
    ++g_free_seq;
    for (uint32_t t = 0; t < tiles; ++t) {
        SelectorEntry &e = vm_segs[(base >> 3) + t];
        const uint32_t id = e.alloc_id;
        e = SelectorEntry{};
        e.kind = SelKind::FreedTile;
        e.base = base;
        e.tiles = tiles;
        e.alloc_id = id;
        e.free_seq = g_free_seq;
    }
    return 0;
}

uint32_t vm_block_frees() {
    return g_free_seq;
}

uint16_t vm_handle_to_sel(uint16_t handle) {
    if ((handle & 7u) != 2) return 0;
    const uint16_t sel = static_cast<uint16_t>(handle - 2);
    if (sel >= 0x8000) return 0;
    const SelectorEntry &e = vm_segs[sel >> 3];
    return e.kind == SelKind::Tile && e.base == sel ? sel : 0;
}

uint16_t vm_sel_to_handle(uint16_t selector) {
    const SelectorEntry *e = vm_seg(selector);
    return e != nullptr && e->kind == SelKind::Tile ? e->handle : 0;
}

namespace {
inline uint32_t linear(uint32_t p) {
    return ((p >> 19) << 16) + (p & 0xFFFFu);
}
}  // namespace

uint32_t hp_add(uint32_t pointer, int32_t n) {
    const uint32_t lin = linear(pointer) + static_cast<uint32_t>(n);
    const uint16_t sel = static_cast<uint16_t>((lin >> 16) * 8);
    return vm_addr(sel, static_cast<uint16_t>(lin));
}

int32_t hp_sub(uint32_t a, uint32_t b) {
    return static_cast<int32_t>(linear(a) - linear(b));
}

int hp_cmp(uint32_t a, uint32_t b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}
