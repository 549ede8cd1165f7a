// Drives the emulated memory with arbitrary programs: segments and blocks come
// and go, and reads, writes, host spans, byte ranges, copies and huge-pointer
// steps hit arbitrary selector:offset addresses. The only outcomes allowed are
// values or the access check's faults, each of the kind that the selector
// table gives for the address (checked against an independent reading of the
// table); nothing may crash or leak.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_untraced.h"
#include "platform/headless/headless.h"
#include "platform/host/host.h"
#include "platform/host/host_backend.h"
#include "platform/vm/vm_block.h"
#include "platform/vm/vm_fault.h"
#include "platform/vm/vm_mem.h"
#include "platform/vm/vm_scratch.h"

namespace {

struct Fault {
    int32_t kind;
    uint32_t value;
};

// Thrown by the fault observer, before the report: the target catches it.
void throw_fault(int32_t kind, uint32_t value, uint32_t, const char *) {
    throw Fault{kind, value};
}
// A broken expectation names its line, then aborts the run.
// The fault kind an access of n bytes at the address must give, or 0.
FUZZ_UNTRACED int32_t expected_kind(uint32_t a, uint32_t n) {
    const uint32_t sel = a >> 16;
    if (a <= 0xFFFF) return 2;
    if (sel & 0x8007u) return 3;
    const SelectorEntry &e = vm_segs[sel >> 3];
    if (e.kind == SelKind::Free || e.kind == SelKind::FreedTile) return 3;
    if (e.kind == SelKind::Code) return 4;
    return (a & 0xFFFFu) + n - 1 > e.limit ? 1 : 0;
}

class Input {
  public:
    Input(const uint8_t *d, size_t n) : d_(d), n_(n) {}
    bool more() const { return i_ < n_; }
    uint32_t u8() { return i_ < n_ ? d_[i_++] : 0; }
    uint32_t u16() { return u8() | u8() << 8; }
    uint32_t u32() { return u16() | u16() << 16; }
    // Addresses mostly near the selectors in use, sometimes anything.
    uint32_t address() {
        const uint32_t pick = u8();
        if (pick < 32) return u32();
        static const uint16_t sels[] = {0x0000, 0x1000, 0x1008, 0x1420, 0x1428,
                                        0x1430, 0x1438, 0x7FF8, 0x1421, 0x8000};
        return static_cast<uint32_t>(sels[pick % 10]) << 16 | u16();
    }

  private:
    const uint8_t *d_;
    size_t n_;
    size_t i_ = 0;
};

// Runs one access and checks its outcome against the table.
template <typename Fn>
void access(uint32_t a, uint32_t n, Fn fn) {
    const int32_t want = expected_kind(a, n);
    try {
        fn();
        fuzz_check(want == 0);
    } catch (const Fault &f) {
        fuzz_check(f.kind == want && f.value == a);
    }
}

// The block a request of `tiles` tiles gets once the fresh selectors are used
// up: of the runs of freed tiles, the one freed longest ago (the smallest of
// its tiles' latest free sequence), the lowest on a tie; 0 when there is none.
FUZZ_UNTRACED uint16_t expected_reuse(uint32_t tiles) {
    uint16_t best = 0;
    uint32_t best_newest = 0;
    for (uint32_t s = kSelFirstBlock; s + 8 * tiles <= kSelScratch; s += 8) {
        uint32_t newest = 0;
        uint32_t t = 0;
        while (t < tiles && vm_segs[(s >> 3) + t].kind == SelKind::FreedTile)
            newest = std::max(newest, vm_segs[(s >> 3) + t++].free_seq);
        if (t == tiles && (best == 0 || newest < best_newest)) {
            best = static_cast<uint16_t>(s);
            best_newest = newest;
        }
    }
    return best;
}

// Whether every byte of the block at base (all its tiles, the last up to its
// limit) is zero: a block on kept host storage must read as a new one.
FUZZ_UNTRACED bool block_zeroed(uint16_t base) {
    static const std::vector<uint8_t> zeros(3u * 65536u, 0);
    const uint64_t bytes = vm_block_bytes(base);
    return bytes <= zeros.size() && std::memcmp(vm_segs[base >> 3].host, zeros.data(), bytes) == 0;
}

// A byte range faults at its first byte beyond the limit, if any.
FUZZ_UNTRACED uint32_t first_bad_byte(uint32_t a, uint32_t n, int32_t *kind) {
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t b = (a & 0xFFFF0000u) | ((a + i) & 0xFFFFu);
        if ((*kind = expected_kind(b, 1)) != 0) return b;
    }
    *kind = 0;
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = [] {
        fuzz_host_init();
        vm_set_fault_handler(throw_fault);
        return true;
    }();
    (void)ready;
    vm_init();
    vm_define_segment(kSelDgroup, SelKind::NeData, nullptr, 0, 0x10000);
    Input in(data, size);
    std::vector<uint8_t> buf(600);
    for (int steps = 0; in.more() && steps < 400; ++steps) {
        const uint32_t op = in.u8() % 13;
        switch (op) {
            case 0: {  // define a segment
                const uint16_t sel = static_cast<uint16_t>(in.u16());
                const SelKind kind = in.u8() & 1 ? SelKind::Code : SelKind::NeData;
                const uint32_t length = in.u8();
                const int r =
                    vm_define_segment(sel, kind, data, length < size ? length : 0, in.u16() + 1);
                fuzz_check(r == 0 || r == -1);
                break;
            }
            case 1: {  // allocate a block of up to 3 tiles
                const uint32_t n = in.u32() % (3u * 65536u);
                uint16_t handle = 0;
                // A segment defined where fresh selectors are handed out is
                // found there: fault 8 with that selector.
                const uint32_t tiles = n == 0 ? 1 : (n + 0xFFFF) >> 16;
                uint32_t taken = 0;
                const bool fresh = g_next_dyn_sel + 8 * tiles <= kSelScratch;
                if (fresh) {
                    for (uint32_t t = 0; t < tiles && taken == 0; ++t) {
                        const uint32_t s = g_next_dyn_sel + 8 * t;
                        if (vm_segs[s >> 3].kind != SelKind::Free) taken = s;
                    }
                }
                const uint16_t reuse = fresh ? 0 : expected_reuse(tiles);
                try {
                    const uint16_t sel =
                        vm_block_alloc(n, static_cast<uint16_t>(in.u16()), &handle);
                    fuzz_check(taken == 0);
                    fuzz_check(fresh ? sel != 0 : sel == reuse);
                    fuzz_check(sel == 0 || (handle == sel + 2 && vm_handle_to_sel(handle) == sel));
                    // A block starts zeroed, on reused selectors and on kept
                    // host storage too.
                    if (sel != 0) fuzz_check(block_zeroed(sel));
                } catch (const Fault &f) {
                    fuzz_check(f.kind == 8 && f.value == taken << 16);
                }
                break;
            }
            case 2: {  // free a block by any tile
                const uint16_t sel = static_cast<uint16_t>(in.u16());
                const SelectorEntry *e = vm_seg(sel);
                const bool live = e != nullptr && e->kind == SelKind::Tile;
                fuzz_check(vm_block_free(sel) == (live ? 0 : -1));
                break;
            }
            case 3: {  // read
                const uint32_t a = in.address();
                const uint32_t w = 1u << (in.u8() % 3);
                access(a, w, [&] {
                    const uint32_t v = w == 1 ? mem_rd8(a) : w == 2 ? mem_rd16(a) : mem_rd32(a);
                    fuzz_check(w == 4 || v < (1u << (8 * w)));
                });
                break;
            }
            case 4: {  // write, then read back
                const uint32_t a = in.address();
                const uint32_t w = 1u << (in.u8() % 3);
                const uint32_t v = in.u32();
                access(a, w, [&] {
                    if (w == 1)
                        mem_wr8(a, v);
                    else if (w == 2)
                        mem_wr16(a, v);
                    else
                        mem_wr32(a, v);
                    const uint32_t mask = w == 4 ? 0xFFFFFFFFu : (1u << (8 * w)) - 1;
                    const uint32_t back = w == 1 ? mem_rd8(a) : w == 2 ? mem_rd16(a) : mem_rd32(a);
                    fuzz_check(back == (v & mask));
                });
                break;
            }
            case 5: {  // host span
                const uint32_t a = in.address();
                const uint32_t n = in.u16() % 0x11000;
                if (n > 0x10000) {
                    try {
                        mem_host(a, n);
                        fuzz_check(false);
                    } catch (const Fault &f) {
                        fuzz_check(f.kind == 8 && f.value == a);
                    }
                } else {
                    access(a, n == 0 ? 1 : n, [&] { mem_host(a, n)[0] ^= 0; });
                }
                break;
            }
            case 6:
            case 7: {  // byte ranges out of and into emulated memory
                const uint32_t a = in.address();
                const uint32_t n = in.u16() % buf.size();
                int32_t kind = 0;
                const uint32_t bad = first_bad_byte(a, n, &kind);
                try {
                    if (op == 6)
                        mem_read_bytes(a, buf.data(), n);
                    else
                        mem_write_bytes(a, buf.data(), n);
                    fuzz_check(kind == 0);
                } catch (const Fault &f) {
                    fuzz_check(f.kind == kind && f.value == bad);
                }
                break;
            }
            case 8: {  // copy inside emulated memory
                const uint32_t dst = in.address();
                const uint32_t src = in.address();
                const uint32_t n = in.u16() % 600;
                try {
                    mem_copy(dst, src, n);
                    int32_t k1 = 0;
                    int32_t k2 = 0;
                    first_bad_byte(src, n, &k1);
                    first_bad_byte(dst, n, &k2);
                    fuzz_check(k1 == 0 && k2 == 0);
                } catch (const Fault &f) {
                    fuzz_check(f.kind >= 1 && f.kind <= 4);
                }
                break;
            }
            case 9: {  // huge-pointer steps stay reversible
                const uint32_t p = in.address();
                const int32_t n = static_cast<int32_t>(in.u32());
                const uint32_t q = hp_add(p, n);
                // Reversible while the linear result keeps its selector in 16 bits.
                const uint32_t lin = ((p >> 19) << 16) + (p & 0xFFFFu) + static_cast<uint32_t>(n);
                if ((p >> 16 & 7) == 0 && lin < 0x20000000u && n != INT32_MIN) {
                    fuzz_check(hp_add(q, -n) == p && hp_sub(q, p) == n);
                }
                access(q, 1, [&] { mem_rd8(q); });
                break;
            }
            case 10: {  // fill
                const uint32_t a = in.address();
                const uint32_t n = in.u16() % 600;
                int32_t kind = 0;
                const uint32_t bad = first_bad_byte(a, n, &kind);
                try {
                    mem_fill(a, static_cast<uint8_t>(in.u8()), n);
                    fuzz_check(kind == 0);
                } catch (const Fault &f) {
                    fuzz_check(f.kind == kind && f.value == bad);
                }
                break;
            }
            case 12: {  // use up the fresh selectors, then free runs of blocks
                // Small blocks until no fresh selector is left (or one defined
                // as a segment stops the walk), so that later requests reuse
                // freed selectors; then every `every`-th run of `run` blocks
                // is freed, forwards or backwards, to give the runs
                // different ages.
                const uint32_t every = in.u8() % 6 + 2;
                const uint32_t run = in.u8() % 3 + 1;
                const bool backwards = in.u8() & 1;
                std::vector<uint16_t> made;
                while (uint32_t{g_next_dyn_sel} + 8 <= kSelScratch) {
                    const uint16_t at = g_next_dyn_sel;
                    try {
                        const uint16_t sel = vm_block_alloc(1 + made.size() % 97, 0, nullptr);
                        fuzz_check(sel == at);
                        made.push_back(sel);
                    } catch (const Fault &f) {
                        fuzz_check(f.kind == 8 && f.value == uint32_t{at} << 16);
                        break;
                    }
                }
                for (size_t k = 0; k < made.size(); ++k) {
                    const size_t i = backwards ? made.size() - 1 - k : k;
                    if ((i / run) % every == 0) fuzz_check(vm_block_free(made[i]) == 0);
                }
                break;
            }
            default: {  // scratch stack
                if (vm_segs[kSelScratch >> 3].kind == SelKind::Free) w16_scratch_reset();
                // Global blocks made before the scratch selector may have taken
                // it; the program's start-up defines it before any block exists.
                if (vm_segs[kSelScratch >> 3].kind != SelKind::Scratch) break;
                const uint32_t mark = w16_scratch_mark();
                const uint32_t p = w16_scratch_alloc(in.u16() % 0x3000);
                fuzz_check(p == 0 || (p >> 16) == kSelScratch);
                if (in.u8() & 1) w16_scratch_release(mark);
                fuzz_check(w16_scratch_mark() <= 0x10000);
                break;
            }
        }
    }
    vm_shutdown();
    return 0;
}
