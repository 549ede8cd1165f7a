// fr_enter and fr_leave: the 16-bit prologue and epilogue on the emulated
// stack, with the shadow stacks that catch an overwritten return frame, and
// the function probes.
//
// These carry every case word by word through the checked stack operations,
// so anything unusual faults exactly where the 16-bit push or read would
// have. Translated functions reach them only for those cases: their common
// case runs in the inline path of vm_frame.h.
#include "platform/vm/vm_frame.h"

#include <cstring>
#include <exception>

#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_fault.h"
#include "platform/vm/vm_mem.h"

FrameShadows g_frame_shadows;
// Counts the open frames, including those deeper than kShadowDepth, which have no shadow entry.
uint32_t g_site_depth = 0;

namespace {

using vm_frame_detail::has_bp;
using vm_frame_detail::save_valid;
using vm_frame_detail::save_value;

inline uint16_t stack_rd16(uint16_t off) {
    return mem_rd16(vm_addr(kSelDgroup, off));
}

// The stack pushes of the prologue, word by word through the checked stack
// operations, so a frame that does not fit faults exactly where a push would.
uint16_t enter_slow(const FrameRecord &r, uint32_t ret) {
    // The high word goes first, so the offset lies at the lower address, as after a 16-bit far
    // call.
    if (r.far) stk_push16(ret >> 16);
    stk_push16(ret & 0xFFFFu);
    if (r.kind == FrameKind::WinFar || r.kind == FrameKind::IncBp) {
        // Windows far frames store BP + 1, the odd value marking a far frame: BP 0xD800 is saved
        // as 0xD801. fr_leave takes the 1 off again.
        stk_push16(static_cast<uint16_t>(cpu.bp + 1));
        cpu.bp = cpu.sp;
    } else if (r.kind == FrameKind::PlainBp) {
        stk_push16(cpu.bp);
        cpu.bp = cpu.sp;
    }
    if (r.pushes_ds) stk_push16(cpu.ds);
    stk_reserve(r.local_bytes);
    // Registers are saved after the locals are reserved, so they lie below them; fr_leave walks
    // downward in the same order.
    for (int i = 0; i < r.nsaves; ++i) {
        if (save_valid(r.saves[i])) stk_push16(save_value(r.saves[i]));
    }
    return cpu.bp;
}

// Probe lookup: home slot by multiplicative hash, linear probing upward.
const ProbeSlot *find_probe(uint32_t address) {
    uint32_t i = probe_home(address);
    for (int n = 0; n < kProbeSlots; ++n) {
        const ProbeSlot &s = g_probe[i];
        if (s.address == address) return &s;
        // An empty slot ends the search, because probes are only cleared all together and never
        // leave a gap in a chain.
        if (s.address == 0) return nullptr;
        // The mask wraps the index to slot 0, which needs kProbeSlots to be a power of two.
        i = (i + 1) & (kProbeSlots - 1);
    }
    return nullptr;
}

// No probe: every slot and filter byte empty, no count, no callback.
void clear_probes() {
    std::memset(g_probe, 0, sizeof g_probe);
    std::memset(g_probe_filter, 0, sizeof g_probe_filter);
    g_nprobes = 0;
    g_probe_fn = nullptr;
}

// The default guards let every callback run. They also replace null arguments in
// vm_set_probe_guard, so the guard pointers can be called without a test.
int admit_all() {
    return 1;
}
void release_none() {}
ProbeGuardBegin g_guard_begin = admit_all;
ProbeGuardEnd g_guard_end = release_none;

}  // namespace

void fr_probe(const FrameRecord &r, int phase, uint32_t ret, uint16_t bp) {
    const ProbeSlot *s = find_probe(r.address);
    const uint8_t bit = phase == 1 ? kProbeAtEntry : kProbeAtExit;
    if (s == nullptr || (s->flags & bit) == 0 || g_probe_fn == nullptr) return;
    // When the begin guard refuses, the callback is skipped and the end guard is not called.
    if (!g_guard_begin()) return;
    g_probe_fn(s->channel, phase, &r, ret, bp, cpu.sp);
    g_guard_end();
}

ProbeSlot g_probe[kProbeSlots];
uint8_t g_probe_filter[kProbeFilterBytes];
int g_nprobes = 0;
ProbeFn g_probe_fn = nullptr;

// Records the call site and the expected return frame, then builds the real frame on the emulated
// stack. Returns BP, which is unchanged for kinds without a BP frame.
uint16_t fr_enter(const FrameRecord &r, uint32_t ret) {
    if (vm_stop_entry == r.address && vm_stop_entry != 0) [[unlikely]] {
        vm_fault(FaultKind::NotEmulated, r.address, kTextStopEntry);
    }
    if (r.kind == FrameKind::TailStub) [[unlikely]] {
        vm_fault(FaultKind::NotEmulated, r.address, kTextTailStub);
    }
    // A near call pushes just the offset, so only that part is kept: 0x10081234 becomes 0x1234,
    // matching the word fr_leave reads back.
    const uint32_t kept = r.far ? ret : (ret & 0xFFFFu);
    const uint32_t d = g_site_depth;
    CtlEntry *shadow = nullptr;
    // Deeper frames are counted but not shadowed; their leaves stay paired, without the overwrite
    // check.
    if (d < kShadowDepth) [[likely]] {
        g_site_stack[d] = vm_site;
        shadow = &g_ctl_stack[d];
        *shadow = CtlEntry{cpu.ds, 0, kept};
    }
    g_site_depth = d + 1;

    enter_slow(r, ret);
    // Reads the pushed word back instead of using the old BP, since some kinds store BP + 1 and
    // fr_leave compares the raw word.
    if (has_bp(r.kind) && shadow != nullptr) shadow->saved_bp = stack_rd16(cpu.bp);
    if (g_nprobes != 0) [[unlikely]]
        fr_probe(r, 1, kept, cpu.bp);
    return cpu.bp;
}

// Checks the frame against its shadow before restoring any register, then moves SP past the return
// address and the popped arguments. A BP frame is located from the bp argument; other kinds from
// SP, which must be back where the prologue left it.
uint16_t fr_leave(const FrameRecord &r, uint16_t bp) {
    const uint32_t d = g_site_depth;
    // The exit probe runs while the frame is still intact; it gets return address 0 when the frame
    // has no shadow.
    if (g_nprobes != 0) [[unlikely]] {
        fr_probe(r, 2, d > 0 && d <= kShadowDepth ? g_ctl_stack[d - 1].ret : 0, bp);
    }
    const CtlEntry *shadow = nullptr;
    if (d > 0) [[likely]] {
        g_site_depth = d - 1;
        if (d <= kShadowDepth) [[likely]] {
            // Restored before the check, so an overwritten frame is reported at the statement
            // recorded on entry.
            vm_site = g_site_stack[d - 1];
            shadow = &g_ctl_stack[d - 1];
        }
    }
    const bool bp_frame = has_bp(r.kind);
    const uint16_t sp = cpu.sp;
    if (shadow != nullptr) {
        // The return address lies above the saved BP or, without one, above the saves and locals:
        // two saves and 6 local bytes put it at SP + 10.
        const uint16_t slot = bp_frame ? static_cast<uint16_t>(bp + 2)
                                       : static_cast<uint16_t>(sp + 2 * r.nsaves + r.local_bytes);
        const uint32_t got = r.far ? mem_rd32(vm_addr(kSelDgroup, slot)) : stack_rd16(slot);
        bool same = got == shadow->ret;
        if (bp_frame) {
            same = same && stack_rd16(bp) == shadow->saved_bp;
            if (r.pushes_ds) same = same && stack_rd16(static_cast<uint16_t>(bp - 2)) == shadow->ds;
        }
        if (!same) [[unlikely]]
            fr_overwritten(r);
    }
    // Saved registers, first pushed first: right below the locals (and DS).
    uint16_t at = bp_frame ? static_cast<uint16_t>(bp - 2 - r.local_bytes - 2 * r.pushes_ds)
                           : static_cast<uint16_t>(sp + 2 * r.nsaves - 2);
    // With DS pushed and 4 local bytes, DS is at BP - 2, the locals fill BP - 6 to BP - 3, and the
    // first save is at BP - 8.
    for (int i = 0; i < r.nsaves; ++i, at = static_cast<uint16_t>(at - 2)) {
        const uint8_t code = r.saves[i];
        if (code == kSaveSI)
            cpu.si = stack_rd16(at);
        else if (code == kSaveDI)
            cpu.di = stack_rd16(at);
        else if (code == kSaveDS)
            cpu.ds = stack_rd16(at);
    }
    if (bp_frame) {
        // CX is loaded from the word just below the saved DS, or just below the saved BP when DS
        // was not pushed.
        if (r.cx_reload) cpu.cx = stack_rd16(static_cast<uint16_t>(bp - (r.pushes_ds ? 4 : 2)));
        if (r.pushes_ds) cpu.ds = stack_rd16(static_cast<uint16_t>(bp - 2));
        const uint16_t saved = stack_rd16(bp);
        cpu.bp = r.kind == FrameKind::PlainBp ? saved : static_cast<uint16_t>(saved - 1);
        // Skips the saved BP, the return address and the arguments: a far routine popping 6 bytes
        // ends at BP + 4 + 2 + 6 = BP + 12.
        cpu.sp = static_cast<uint16_t>(bp + 4 + 2 * r.far + r.popped);
    } else {
        cpu.sp =
            static_cast<uint16_t>(sp + 2 * r.nsaves + r.local_bytes + 2 + 2 * r.far + r.popped);
    }
    return cpu.sp;
}

// With guard set, a leave during C++ exception unwinding touches neither registers nor shadows, so
// it cannot raise a fault of its own.
uint16_t vm_frame_detail::leave_general(const FrameRecord &r, uint16_t bp, bool guard) {
    if (guard && fr_unwinding()) return cpu.sp;
    return fr_leave(r, bp);
}

uint16_t vm_frame_detail::leave_overwritten(const FrameRecord &r, bool guard) {
    if (guard && fr_unwinding()) return cpu.sp;
    // No return follows, because the fault does not come back.
    fr_overwritten(r);
}

void fr_reset() {
    // Old shadow entries can stay: fr_enter writes an entry before fr_leave can reach it.
    g_site_depth = 0;
}

bool fr_unwinding() {
    return std::uncaught_exceptions() > 0;
}

void fr_overwritten(const FrameRecord &r) {
    vm_fault(FaultKind::FrameOverwritten, r.address, kTextFrameOverwritten);
}

// Replaces the whole probe set. Any refusal returns -1 with no probes installed, and a count of 0
// simply removes them all.
int vm_probe_install(const uint32_t *addresses, const uint8_t *flags, int count, ProbeFn callback) {
    clear_probes();
    if (count > kMaxProbes || (count > 0 && callback == nullptr) || count < 0) return -1;
    for (int i = 0; i < count; ++i) {
        const uint32_t a = addresses[i];
        // Address 0 marks an empty slot, and a duplicate could never be found behind the first
        // one, so both are refused.
        if (a == 0 || find_probe(a) != nullptr) {
            clear_probes();
            return -1;
        }
        uint32_t s = probe_home(a);
        while (g_probe[s].address != 0) s = (s + 1) & (kProbeSlots - 1);
        g_probe[s] = ProbeSlot{a, static_cast<uint16_t>(i), flags[i]};
        g_probe_filter[probe_filter_index(a)] = 1;
    }
    // The callback and count are set last; fr_enter and fr_leave test the count, so a half-built
    // table is not used.
    g_probe_fn = callback;
    g_nprobes = count;
    return 0;
}

int vm_probe_count() {
    return g_nprobes;
}

void vm_set_probe_guard(ProbeGuardBegin begin, ProbeGuardEnd end) {
    g_guard_begin = begin != nullptr ? begin : admit_all;
    g_guard_end = end != nullptr ? end : release_none;
}
