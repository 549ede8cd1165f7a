#include "platform/vm/vm_block.h"

#include <algorithm>
#include <iterator>

#include "platform/vm/vm_fault.h"
#include "platform/vm/vm_mem.h"
#include "platform/vm/vm_storage.h"

namespace {

// Fills the entries of a new block of the given tiles at base.
void fill_tiles(uint16_t base, uint32_t tiles, uint32_t size, uint16_t flags) {
    const uint32_t last_limit = vm_round_limit(size - 0x10000u * (tiles - 1));
    uint8_t *storage = vm_storage_take(uint64_t{0x10000} * (tiles - 1) + last_limit + 1);
    ++vm_seg_epoch;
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

// The freed tiles, kept so that a request that reuses them looks at few of
// them instead of scanning the table:
// - a list of every freed tile in the order (free sequence, selector), which
//   is the order of freeing since a block's tiles share one sequence number
//   and are appended lowest first: a freed tile is appended at the end and
//   leaves when it is reused (links by entry index; 0, a selector no block
//   uses, ends the list);
// - the number of maximal runs of consecutive freed tiles of each length,
//   and the longest length, so that a request longer than every run is
//   refused at once;
// - the bounds of each run at its ends: the first index at its last tile and
//   one past the last at its first tile, so that a freed block joins the
//   runs beside it without walking them (a heap freed block after block in
//   selector order made one run that each free walked again).
struct FreedTiles {
    uint16_t next[kVmSelectors];
    uint16_t prev[kVmSelectors];
    uint16_t run_first[kVmSelectors];
    uint16_t run_end[kVmSelectors];
    uint16_t head = 0;
    uint16_t tail = 0;
    uint16_t runs_of_length[kMaxBlockTiles + 1];
    uint32_t longest = 0;
};
FreedTiles g_freed;

bool freed(uint32_t index) {
    return vm_segs[index].kind == SelKind::FreedTile;
}

void count_run(uint32_t length, int delta) {
    if (length == 0) return;
    g_freed.runs_of_length[length] = static_cast<uint16_t>(g_freed.runs_of_length[length] + delta);
    if (delta > 0 && length > g_freed.longest) g_freed.longest = length;
    while (g_freed.longest > 0 && g_freed.runs_of_length[g_freed.longest] == 0) --g_freed.longest;
}

// The first and one past the last index of the run of freed tiles holding
// index, where `member` tells a tile of the run.
template <typename Member>
void run_around(uint32_t index, Member member, uint32_t *first, uint32_t *end) {
    uint32_t a = index;
    while (member(a - 1)) --a;
    uint32_t b = index + 1;
    while (member(b)) ++b;
    *first = a;
    *end = b;
}

void list_append(uint32_t index) {
    const auto i = static_cast<uint16_t>(index);
    g_freed.prev[i] = g_freed.tail;
    g_freed.next[i] = 0;
    if (g_freed.tail != 0)
        g_freed.next[g_freed.tail] = i;
    else
        g_freed.head = i;
    g_freed.tail = i;
}

void list_remove(uint32_t index) {
    const uint16_t p = g_freed.prev[index];
    const uint16_t n = g_freed.next[index];
    if (p != 0)
        g_freed.next[p] = n;
    else
        g_freed.head = n;
    if (n != 0)
        g_freed.prev[n] = p;
    else
        g_freed.tail = p;
}

// Records [first, end) as a maximal run of freed tiles.
void set_run(uint32_t first, uint32_t end) {
    if (first == end) return;
    g_freed.run_end[first] = static_cast<uint16_t>(end);
    g_freed.run_first[end - 1] = static_cast<uint16_t>(first);
}

// The freed tiles [first, first + tiles) join the runs beside them. The
// joined run is counted before the runs it absorbs are uncounted, so that
// the longest length never walks down past the lengths in between.
void note_freed(uint32_t first, uint32_t tiles) {
    for (uint32_t t = 0; t < tiles; ++t) list_append(first + t);
    const uint32_t a = freed(first - 1) ? g_freed.run_first[first - 1] : first;
    const uint32_t end = first + tiles;
    const uint32_t b = freed(end) ? g_freed.run_end[end] : end;
    count_run(b - a, +1);
    count_run(first - a, -1);
    count_run(b - end, -1);
    set_run(a, b);
}

// The freed tiles [first, first + tiles), about to be reused, leave their
// run (its parts counted first, as above).
void note_reused(uint32_t first, uint32_t tiles) {
    uint32_t a = 0, b = 0;
    run_around(first, freed, &a, &b);
    count_run(first - a, +1);
    count_run(b - (first + tiles), +1);
    count_run(b - a, -1);
    set_run(a, first);
    set_run(first + tiles, b);
    for (uint32_t t = 0; t < tiles; ++t) list_remove(first + t);
}

// The oldest run of `tiles` freed selectors (smallest largest free sequence,
// lowest start on a tie), or 0. The freed tiles are taken in the order of
// the list, one free sequence at a time: the first sequence after which some
// run of tiles freed no later holds `tiles` is the smallest age a window can
// have, and every window of that age lies in such a run, so the lowest start
// of those runs is the answer.
uint16_t find_reuse(uint32_t tiles) {
    if (tiles > g_freed.longest) return 0;
    if (tiles == 1) return static_cast<uint16_t>(g_freed.head << 3);
    uint32_t best = 0;
    for (uint32_t i = g_freed.head; i != 0 && best == 0;) {
        const uint32_t age = vm_segs[i].free_seq;
        const auto old_enough = [age](uint32_t j) {
            return freed(j) && vm_segs[j].free_seq <= age;
        };
        uint32_t covered_end = 0;  // the runs already measured for this sequence end here
        for (; i != 0 && vm_segs[i].free_seq == age; i = g_freed.next[i]) {
            if (i < covered_end) continue;
            uint32_t a = 0, b = 0;
            run_around(i, old_enough, &a, &b);
            covered_end = b;
            if (b - a >= tiles && (best == 0 || a < best)) best = a;
        }
    }
    return static_cast<uint16_t>(best << 3);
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
        note_reused(base >> 3, tiles);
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
    vm_storage_give(first.host, vm_block_bytes(base));
    ++g_free_seq;
    ++vm_seg_epoch;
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
    note_freed(base >> 3, tiles);
    return 0;
}

void vm_block_reset() {
    g_freed.head = g_freed.tail = 0;
    std::fill(std::begin(g_freed.runs_of_length), std::end(g_freed.runs_of_length), uint16_t{0});
    g_freed.longest = 0;
}

uint64_t vm_block_bytes(uint16_t base) {
    const SelectorEntry &first = vm_segs[base >> 3];
    return uint64_t{0x10000} * (first.tiles - 1u) + vm_segs[(base >> 3) + first.tiles - 1].limit +
           1;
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
