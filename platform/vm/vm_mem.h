// The emulated segmented memory: the selector table, the host storage behind
// each selector, the access check every read and write of game data passes,
// the accessors, byte ranges and host spans, and the machine reset.
//
// An emulated address is selector << 16 | offset (SSSS:OOOO). A selector is
// index x 8 below 0x8000; its low three bits are always 0.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "emulated memory is read with host loads; the host must be little-endian");

// What a selector stands for.
enum class SelKind : uint16_t {
    Free = 0,       // never used since vm_init
    Code = 1,       // code segment of the executable (no storage)
    NeData = 2,     // data segment of the executable
    Tile = 3,       // a 64 KiB tile of a global block
    FreedTile = 4,  // a tile of a freed global block
    Scratch = 5,    // the platform scratch selector
};

// One entry of the selector table.
struct SelectorEntry {
    uint8_t *host = nullptr;  // host bytes behind offset 0; null for code, free and freed entries
    uint32_t limit = 0;       // last valid offset (0 to 0xFFFF)
    SelKind kind = SelKind::Free;
    uint16_t handle = 0;      // block tiles: the block's handle (base + 2); else 0
    uint16_t base = 0;        // first selector of the block (the selector itself otherwise)
    uint16_t tiles = 0;       // 64 KiB tiles of the block (1 for single segments)
    uint32_t size = 0;        // requested size in bytes (0 is stored as 1 for blocks)
    uint32_t alloc_id = 0;    // number of the block since vm_init; kept when freed
    uint16_t lock_count = 0;  // the block's lock count (the base tile's counts); saturates
    uint16_t flags = 0;       // GlobalAlloc flags of the request, stored only
    uint32_t free_seq = 0;    // g_free_seq when the tile was freed (freed tiles only)
};

inline constexpr int kVmSelectors = 4096;
inline constexpr uint16_t kSelFirstNe = 0x1000;     // segment n of the executable: 0x1000 + 8(n-1)
inline constexpr uint16_t kSelDgroup = 0x1420;      // automatic data segment; the stack lies in it
inline constexpr uint16_t kSelFirstBlock = 0x1428;  // global blocks from here upward
inline constexpr uint16_t kSelLastBlock = 0x7FF0;
inline constexpr uint16_t kSelScratch = 0x7FF8;  // the platform scratch selector

// The selector table, entry i for selector i x 8.
extern SelectorEntry vm_segs[kVmSelectors];
// Moves whenever an entry's kind, storage or limit may change (a segment
// defined, a block made or freed, the reset): what a reader learned of an
// entry holds while this stays.
extern uint64_t vm_seg_epoch;

// Bit i set when entry i was given a segment or a block's tile since the last
// reset (kept by vm_define_segment and the block allocator): the reset
// visits only these entries, every other being free already.
extern uint64_t vm_used[kVmSelectors / 64];
inline void vm_mark_used(uint32_t index) {
    vm_used[index >> 6] |= uint64_t{1} << (index & 63);
}

// DGROUP's storage and limit + 1 while it is a data segment, else null and
// 0: the frame code's quick view of the stack's segment, kept by
// vm_define_segment, vm_init and vm_shutdown (DGROUP is never freed).
extern uint8_t *g_dgroup_host;
extern uint32_t g_dgroup_end;

// Machine counters (set by vm_init).
extern uint16_t g_next_dyn_sel;   // next never-used selector for blocks (0x1428)
extern uint32_t g_next_alloc_id;  // 1
extern uint32_t g_free_seq;       // 0

// Machine reset: gives all host storage back (vm_storage.h), clears the
// table, sets the registers to their start values and clears the counters,
// vm_site, vm_steps, the frame depth and the bounds diagnostics.
void vm_init();
// Gives back the storage of every entry and clears it; registers and
// counters stay.
void vm_shutdown();
// The selector's entry, or null when the selector has a low bit or bit 15 set.
inline SelectorEntry *vm_seg(uint16_t selector) {
    if ((selector & 0x8007u) != 0) return nullptr;
    return &vm_segs[selector >> 3];
}
// 1 when the selector is valid and of kind code, data, tile or scratch; else 0.
int vm_verr(uint16_t selector);
// The limit of a segment of n bytes (0 counts as 1): n raised to a multiple of
// 32, minus 1; 0xFFFF when that reaches 65,536.
uint32_t vm_round_limit(uint32_t n);
// Defines a free selector: -1 when the selector is invalid or null or its
// entry not free, else 0. Code gets no storage; other kinds get limit + 1 zeroed bytes
// into which min(source_len, limit + 1) source bytes are copied.
int vm_define_segment(uint16_t selector, SelKind kind, const uint8_t *source, uint32_t source_len,
                      uint32_t size);

// Stops the program with the fault the access check gives for an access of n
// bytes at the address (null, invalid, code selector or beyond the limit).
[[noreturn]] void vm_access_fault(uint32_t address, uint32_t n);

// The access check of n (at least 1) bytes at the address: the host pointer to
// them, or a fault. A span never wraps to offset 0 or into the next tile.
inline uint8_t *vm_resolve(uint32_t address, uint32_t n) {
    const uint32_t sel = address >> 16;
    if ((sel & 0x8007u) == 0) [[likely]] {
        const SelectorEntry &e = vm_segs[sel >> 3];
        const uint32_t off = address & 0xFFFFu;
        // Only data, tile and scratch entries have storage, so a host pointer
        // and a span within the limit is the whole check.
        if (e.host != nullptr && off + n - 1 <= e.limit) [[likely]]
            return e.host + off;
    }
    vm_access_fault(address, n);
}

inline uint8_t mem_rd8(uint32_t address) {
    return *vm_resolve(address, 1);
}
inline uint16_t mem_rd16(uint32_t address) {
    uint16_t v;
    std::memcpy(&v, vm_resolve(address, 2), 2);
    return v;
}
inline uint32_t mem_rd32(uint32_t address) {
    uint32_t v;
    std::memcpy(&v, vm_resolve(address, 4), 4);
    return v;
}
inline void mem_wr8(uint32_t address, uint32_t value) {
    *vm_resolve(address, 1) = static_cast<uint8_t>(value);
}
inline void mem_wr16(uint32_t address, uint32_t value) {
    const uint16_t v = static_cast<uint16_t>(value);
    std::memcpy(vm_resolve(address, 2), &v, 2);
}
inline void mem_wr32(uint32_t address, uint32_t value) {
    std::memcpy(vm_resolve(address, 4), &value, 4);
}

// Host pointer to max(n, 1) bytes at the address after one access check; n
// above 65,536 faults (kind 8). The caller then works on host bytes directly.
uint8_t *mem_host(uint32_t address, uint32_t n);

// Byte ranges: byte i lies at the same selector and offset (offset + i) mod
// 65,536; each byte passes the access check, so a range that crosses the limit
// faults at the first byte beyond it after the bytes before it were moved.
void mem_fill(uint32_t address, uint8_t value, uint32_t n);
void mem_read_bytes(uint32_t address, void *buffer, uint32_t n);
void mem_write_bytes(uint32_t address, const void *bytes, uint32_t n);
// Copies n bytes inside emulated memory, each source byte read just before the
// matching destination byte is written, in increasing order.
void mem_copy(uint32_t destination, uint32_t source, uint32_t n);

// Address helpers.
inline constexpr uint32_t vm_addr(uint16_t selector, uint16_t offset) {
    return static_cast<uint32_t>(selector) << 16 | offset;
}
inline constexpr uint16_t vm_sel(uint32_t address) {
    return static_cast<uint16_t>(address >> 16);
}
inline constexpr uint16_t vm_off(uint32_t address) {
    return static_cast<uint16_t>(address);
}
// A far pointer moved by n bytes: only the offset moves, wrapping at 64 KiB
// (huge pointers that step across tiles use hp_add).
inline constexpr uint32_t fp_add(uint32_t pointer, int32_t n) {
    return (pointer & 0xFFFF0000u) | ((pointer + static_cast<uint32_t>(n)) & 0xFFFFu);
}
