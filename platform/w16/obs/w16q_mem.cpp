// The guarded reads of emulated memory and of the probes' arguments, and the
// counting of the boundary's failures.
#include <algorithm>
#include <cstring>

#include "platform/vm/vm_block.h"
#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/kernel/w16_clock.h"
#include "platform/w16/obs/w16_obs.h"
#include "platform/w16/obs/w16q_int.h"

namespace w16q_mem {
namespace {

constexpr uint32_t kSeedFirst = 0x4EE0;
constexpr uint32_t kSeedLast = 0x4EE3;

// The count runs on and its remainder picks the slot, so a full ring overwrites its oldest entry.
void ring(uint32_t what) {
    g_diag.ring[g_diag.ring_count % kObsDiagRing] = ObsDiagEntry{what, g_cur_probe};
    ++g_diag.ring_count;
}

// The selector's entry when its kind may be read (data segment, block tile,
// scratch) and it has storage; else null.
const SelectorEntry *readable_seg(uint16_t sel) {
    const SelectorEntry *e = sel != 0 ? vm_seg(sel) : nullptr;
    const bool data = e != nullptr && (e->kind == SelKind::NeData || e->kind == SelKind::Tile ||
                                       e->kind == SelKind::Scratch);
    return data && e->host != nullptr ? e : nullptr;
}

// Both ranges include their ends, so n must be at least 1. Two bytes at 0x4EDF end at 0x4EE0 and
// touch the seed; one byte there does not.
bool touches_seed(uint16_t sel, uint32_t off, uint32_t n) {
    return sel == kSelDgroup && off <= kSeedLast && off + n - 1 >= kSeedFirst;
}

// The host bytes of n bytes at the address when the rule allows the read,
// else null (counted).
const uint8_t *readable(uint32_t address, uint32_t n) {
    const uint16_t sel = vm_sel(address);
    const uint32_t off = vm_off(address);
    const SelectorEntry *e = readable_seg(sel);
    // The limit is the last readable offset, and the sum is 32-bit, so a read near 0xFFFF cannot
    // wrap to the start. With limit 0x0FFF a word at 0x0FFE passes and one at 0x0FFF is refused.
    if (e == nullptr || off + n - 1 > e->limit) {
        w16q_fail_read(address, false);
        return nullptr;
    }
    if (touches_seed(sel, off, n)) {
        w16q_fail_read(address, true);
        return nullptr;
    }
    return e->host + off;
}

// The value at host bytes readable() gave (0 when it gave none).
template <typename T>
T value_at(const uint8_t *p, int *ok) {
    // A refused read gives 0, the same as a stored zero, so only ok or the failure counters tell
    // them apart.
    if (ok != nullptr) *ok = p != nullptr ? 1 : 0;
    T v = 0;
    if (p != nullptr) std::memcpy(&v, p, sizeof(T));
    return v;
}

template <typename T>
T read_value(uint32_t address, int *ok) {
    return value_at<T>(readable(address, sizeof(T)), ok);
}

// The address of a probe's argument word i (16-bit offset arithmetic).
uint32_t arg_at(const ObsProbe *probe, int32_t i) {
    return fp_add(probe->args, 2 * i);
}

}  // namespace
}  // namespace w16q_mem

// Each refusal raises just one counter, but both kinds go into the same ring, where the entry does
// not say which it was.
void w16q_fail_read(uint32_t address, bool seed) {
    if (seed) {
        ++g_diag.refused_seed;
    } else {
        ++g_diag.failed_reads;
    }
    w16q_mem::ring(address);
}

void w16q_fail_handle(uint32_t handle) {
    ++g_diag.failed_handles;
    w16q_mem::ring(handle);
}

const ObsDiag *w16q_diag() {
    return &g_diag;
}

uint8_t w16q_rd8(uint32_t address, int *ok) {
    return w16q_mem::read_value<uint8_t>(address, ok);
}
uint16_t w16q_rd16(uint32_t address, int *ok) {
    return w16q_mem::read_value<uint16_t>(address, ok);
}
uint32_t w16q_rd32(uint32_t address, int *ok) {
    return w16q_mem::read_value<uint32_t>(address, ok);
}

// Reads like w16q_rd16, but also keeps the host address together with the segment epoch it was
// found under. A refused read keeps null.
uint16_t w16q_rd16_lookup(W16qKeptWord *word, int *ok) {
    word->host = w16q_mem::readable(word->address, sizeof(uint16_t));
    word->epoch = vm_seg_epoch;
    return w16q_mem::value_at<uint16_t>(word->host, ok);
}

// Copies piece by piece, one selector at a time, and returns the number of bytes written. Unlike
// the fixed-size reads it does not refuse a range outright: one that runs past the limit is cut
// short, and one over the seed is delivered with the seed bytes zeroed and a failure counted.
int32_t w16q_read(uint32_t address, void *buffer, int32_t n) {
    uint8_t *out = static_cast<uint8_t *>(buffer);
    uint16_t sel = vm_sel(address);
    uint32_t off = vm_off(address);
    int32_t done = 0;
    while (done < n) {
        const SelectorEntry *e = w16q_mem::readable_seg(sel);
        if (e == nullptr || off > e->limit) {
            w16q_fail_read(vm_addr(sel, static_cast<uint16_t>(off)), false);
            return done;
        }
        // With 0x20 bytes wanted at offset 0xFFF0 of a full tile, this takes 0x10, and the next
        // round takes the other 0x10 from offset 0 of the next selector.
        const uint32_t chunk =
            std::min<uint32_t>(static_cast<uint32_t>(n - done), e->limit - off + 1);
        std::memcpy(out + done, e->host + off, chunk);
        if (w16q_mem::touches_seed(sel, off, chunk)) {
            for (uint32_t a = w16q_mem::kSeedFirst; a <= w16q_mem::kSeedLast; ++a) {
                if (a >= off && a < off + chunk) out[done + (a - off)] = 0;
            }
            w16q_fail_read(vm_addr(sel, static_cast<uint16_t>(off)), true);
        }
        done += static_cast<int32_t>(chunk);
        // A full tile of a global block goes on in the block's next tile.
        const uint32_t tile = static_cast<uint32_t>(sel - e->base) / 8;
        if (done >= n || e->kind != SelKind::Tile || e->limit != 0xFFFF || tile + 1 >= e->tiles) {
            break;
        }
        sel = static_cast<uint16_t>(sel + 8);
        off = 0;
    }
    return done;
}

int32_t w16q_strn(uint32_t address, char *buffer, int32_t capacity) {
    if (capacity <= 0) return 0;
    int32_t n = 0;
    while (n + 1 < capacity) {
        // Each character is checked on its own, so a string may end right at the limit without the
        // bytes behind its NUL causing a refusal.
        const uint8_t *p = w16q_mem::readable(fp_add(address, n), 1);
        if (p == nullptr || *p == 0) break;
        buffer[n++] = static_cast<char>(*p);
    }
    buffer[n] = 0;
    return n;
}

uint32_t w16q_arg_base(const ObsProbe *probe) {
    return probe->args;
}

int32_t w16q_arg16(const ObsProbe *probe, int32_t i) {
    // The cast keeps the sign: 0xFFFF gives -1.
    return static_cast<int16_t>(w16q_rd16(w16q_mem::arg_at(probe, i), nullptr));
}

uint32_t w16q_arg32(const ObsProbe *probe, int32_t i) {
    return w16q_rd32(w16q_mem::arg_at(probe, i), nullptr);
}

uint32_t w16q_argptr(const ObsProbe *probe, int32_t i) {
    return w16q_rd32(w16q_mem::arg_at(probe, i), nullptr);
}

uint16_t w16q_ret_ax() {
    return cpu.ax;
}

uint32_t w16q_ret_dxax() {
    // DX is widened before the shift, so its top bit does not land in the sign of an int.
    return uint32_t{cpu.dx} << 16 | cpu.ax;
}

int w16q_block(uint16_t handle, uint32_t *base, uint32_t *size) {
    const uint16_t sel = vm_handle_to_sel(handle);
    const SelectorEntry *e = sel != 0 ? vm_seg(sel) : nullptr;
    // Only block tiles pass; a data segment's handle counts as failed, and base and size then stay
    // unwritten.
    if (e == nullptr || e->kind != SelKind::Tile) {
        w16q_fail_handle(handle);
        return 0;
    }
    *base = vm_addr(sel, 0);
    *size = e->size;
    return 1;
}
