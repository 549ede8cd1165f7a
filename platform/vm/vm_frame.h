// Function frames on the emulated stack, their shadow stacks and the function
// probes.
//
// Every translated function opens its frame exactly as the 16-bit prologue
// did and closes it as the epilogue did, so that procedures called back by
// the Windows emulation, probes and the run-time's stack-reading routines see
// the original layout. From high to low addresses a frame holds: arguments,
// [return selector], return offset, saved BP (+1 for kinds 1 and 2) at BP,
// [saved DS at BP - 2], locals, saved registers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_mem.h"

// Frame kinds of FrameRecord.
enum class FrameKind : uint8_t {
    NoBp = 0,      // no BP frame; no locals, no DS
    WinFar = 1,    // Windows far prologue: saved BP + 1, then DS
    IncBp = 2,     // saved BP + 1 without DS
    PlainBp = 3,   // plain BP frame (saved BP unchanged)
    TailStub = 4,  // tail-jump stub, never entered
};

// Save codes: registers pushed after the locals, in push order.
inline constexpr uint8_t kSaveSI = 1;
inline constexpr uint8_t kSaveDI = 2;
inline constexpr uint8_t kSaveDS = 3;

// The constant record of one translated function, named FR_ and the
// function's name. 32 bytes.
struct FrameRecord {
    uint32_t address;    // 16-bit entry address selector:offset
    const char *name;    // the function's name in the game
    uint16_t arg_bytes;  // bytes of arguments it takes
    uint16_t popped;     // bytes of arguments it removes itself at return
    FrameKind kind;
    uint8_t far;           // 1: reached by a far call (4-byte return address)
    uint8_t pushes_ds;     // 1: the prologue pushes DS right below the saved BP
    uint8_t nsaves;        // entries used in saves (0 to 3)
    uint8_t saves[4];      // kSaveSI, kSaveDI, kSaveDS in push order
    uint16_t local_bytes;  // bytes reserved for locals
    uint8_t cx_reload;     // 1: the epilogue reloads CX from the first word below BP (and DS)
};
static_assert(sizeof(void *) != 8 || sizeof(FrameRecord) == 32);

// Shadow stacks, indexed by the frame depth.
inline constexpr int kShadowDepth = 4096;
// A far frame's DS, saved BP and return address lie on the stack in this
// order, so the shadow of such a frame is compared as one 8-byte word.
struct CtlEntry {
    uint16_t ds;        // DS at entry
    uint16_t saved_bp;  // the saved BP word as pushed (0 for kind 0)
    uint32_t ret;       // expected return address (offset only for near frames)
};
static_assert(offsetof(CtlEntry, saved_bp) == 2 && offsetof(CtlEntry, ret) == 4);
static_assert(sizeof(CtlEntry) == 8);
// Both shadow stacks in one object, so that the inline frame path reaches
// the two entries of a depth from one base address.
struct FrameShadows {
    CtlEntry ctl[kShadowDepth];
    uint32_t site[kShadowDepth];
};
extern FrameShadows g_frame_shadows;
// The caller's vm_site at each entry, and what each open frame's saved words
// must still hold at its exit.
inline constexpr uint32_t (&g_site_stack)[kShadowDepth] = g_frame_shadows.site;
inline constexpr CtlEntry (&g_ctl_stack)[kShadowDepth] = g_frame_shadows.ctl;
extern uint32_t g_site_depth;  // open frames; deeper than 4,096 have no shadow and no check

// Opens the frame of the record for a call whose 16-bit return address is ret
// (selector << 16 | offset); returns the new BP (for kind 0 the caller's BP).
uint16_t fr_enter(const FrameRecord &r, uint32_t ret);
// Closes the frame opened with that BP: checks the saved return address, BP
// and DS against the shadow (fault 9), restores the registers, pops the
// record's popped bytes; returns the new SP (also in cpu).
uint16_t fr_leave(const FrameRecord &r, uint16_t bp);
// Frame depth and shadows back to empty (part of vm_init).
void fr_reset();
// Stops with fault 9 for the record (the frame check failed).
[[noreturn]] void fr_overwritten(const FrameRecord &r);

// Function probes: called at the entry and/or exit of watched functions.
inline constexpr int kProbeSlots = 2048;
inline constexpr int kMaxProbes = 256;
inline constexpr uint8_t kProbeAtEntry = 1;
inline constexpr uint8_t kProbeAtExit = 2;
struct ProbeSlot {
    uint32_t address;  // 0: empty
    uint16_t channel;  // the index of the address in the installed list
    uint8_t flags;     // kProbeAtEntry | kProbeAtExit
};
// (channel, phase 1 entry or 2 exit, record, return address as kept in the
// control stack, BP, SP).
using ProbeFn = void (*)(uint16_t channel, int phase, const FrameRecord *record, uint32_t ret,
                         uint16_t bp, uint16_t sp);
extern ProbeSlot g_probe[kProbeSlots];
extern int g_nprobes;
extern ProbeFn g_probe_fn;
// A filter over the installed addresses for the inline frame path: the byte
// of every installed address is 1, and all bytes are 0 while no probe is
// installed, so one load and test clears a function that no probe watches
// (with 200 probes about 1 function in 80 is sent to the general path).
inline constexpr int kProbeFilterBytes = 16384;
extern uint8_t g_probe_filter[kProbeFilterBytes];
constexpr uint32_t probe_filter_index(uint32_t address) {
    return (address * 0x9E3779B1u) >> 18;
}

// Installs count probes (0 to 256; 0 uninstalls all): 0, or -1 (and no probe
// installed) for too many, a missing callback, a zero or duplicate address.
int vm_probe_install(const uint32_t *addresses, const uint8_t *flags, int count, ProbeFn callback);
int vm_probe_count();

// The observation guard around every probe call: begin gives 1 and holds the
// guard when it is free, 0 when it is held; end frees it. The observation
// installs its own guard; without one every probe call is admitted.
using ProbeGuardBegin = int (*)();
using ProbeGuardEnd = void (*)();
void vm_set_probe_guard(ProbeGuardBegin begin, ProbeGuardEnd end);

// Calls the probe of the record for the phase (1 entry, 2 exit) when one is
// installed with that phase, inside the observation guard.
void fr_probe(const FrameRecord &r, int phase, uint32_t ret, uint16_t bp);
// True while a stop unwinds the native stack (tests turn stops into
// exceptions; in the program a stop ends the process).
bool fr_unwinding();
// Home slot of an address in g_probe.
constexpr uint32_t probe_home(uint32_t address) {
    return (address * 0x9E3779B1u) >> 21;
}

// ---- The inline frame path of translated functions ----------------------
//
// fr_enter and fr_leave above carry every case. Translated functions open and
// close their frames through the two inline functions below instead (the
// frame guard of vm_xlat.h does): with the function's constant record the
// compiler folds every decision the record makes, so the common case (no
// stop address, no probe that may watch the function, shadow depth left, the
// whole frame inside the stack) is a few checks, one host pointer to the
// frame and plain little-endian stores and loads around it, adjacent words
// moved together. Each word the exit reads was written by one store of the
// entry (a read across two stores would wait for both to retire). Anything
// else goes to fr_enter or fr_leave before a single word has changed, so both
// paths give the same result.

namespace vm_frame_detail {

constexpr bool has_bp(FrameKind k) {
    return k == FrameKind::WinFar || k == FrameKind::IncBp || k == FrameKind::PlainBp;
}
constexpr bool save_valid(uint8_t code) {
    return code >= kSaveSI && code <= kSaveDS;
}
// Bytes the prologue pushes and reserves.
constexpr uint32_t frame_bytes(const FrameRecord &r) {
    uint32_t n = 2u + 2u * r.far + 2u * has_bp(r.kind) + 2u * r.pushes_ds + r.local_bytes;
    for (int i = 0; i < r.nsaves && i < 4; ++i) n += save_valid(r.saves[i]) ? 2 : 0;
    return n;
}
inline void put16(void *m, uint16_t v) {
    std::memcpy(m, &v, 2);
}
inline void put32(void *m, uint32_t v) {
    std::memcpy(m, &v, 4);
}
inline void put64(void *m, uint64_t v) {
    std::memcpy(m, &v, 8);
}
inline uint16_t get16(const void *m) {
    uint16_t v;
    std::memcpy(&v, m, 2);
    return v;
}
inline uint32_t get32(const void *m) {
    uint32_t v;
    std::memcpy(&v, m, 4);
    return v;
}
inline uint64_t get64(const void *m) {
    uint64_t v;
    std::memcpy(&v, m, 8);
    return v;
}
inline uint16_t save_value(uint8_t code) {
    return code == kSaveSI ? cpu.si : code == kSaveDI ? cpu.di : cpu.ds;
}
static_assert(offsetof(Cpu, sp) == 0 && offsetof(Cpu, bp) == 2);
// SI and DI as they lie in cpu: SI in the low half, DI in the high half.
static_assert(offsetof(Cpu, di) == offsetof(Cpu, si) + 2);
inline uint32_t si_di() {
    return get32(reinterpret_cast<const unsigned char *>(&cpu) + offsetof(Cpu, si));
}
inline void set_si_di(uint32_t v) {
    put32(reinterpret_cast<unsigned char *>(&cpu) + offsetof(Cpu, si), v);
}
constexpr uint32_t rotl16(uint32_t v) {
    return v << 16 | v >> 16;
}
// True when SI and DI are saved one right after the other from save i on.
constexpr bool si_di_pair(const FrameRecord &r, int i) {
    return i + 1 < r.nsaves && i + 1 < 4 &&
           ((r.saves[i] == kSaveSI && r.saves[i + 1] == kSaveDI) ||
            (r.saves[i] == kSaveDI && r.saves[i + 1] == kSaveSI));
}
// The unusual cases of the inline exit, out of line so that the common case
// keeps nothing across a call: the general fr_leave, and the failed check.
// For the guard, while a stop unwinds the native stack, both leave the frame
// as it is and give the current SP.
uint16_t leave_general(const FrameRecord &r, uint16_t bp, bool guard);
uint16_t leave_overwritten(const FrameRecord &r, bool guard);
// The one byte that tells whether the machine may stop at, or a probe may
// watch, the function: 0 for neither.
inline uint32_t entry_watch(uint32_t address) {
    return vm_stop_entry | g_probe_filter[probe_filter_index(address)];
}

}  // namespace vm_frame_detail

// The entry; the BP comes back zero-extended, as the exit takes it.
[[gnu::always_inline]] inline uint32_t fr_enter_impl(const FrameRecord &r, uint32_t ret) {
    using namespace vm_frame_detail;
    if (r.kind == FrameKind::TailStub || entry_watch(r.address) != 0) [[unlikely]]
        return fr_enter(r, ret);
    const uint32_t d = g_site_depth;
    if (d >= kShadowDepth) [[unlikely]]
        return fr_enter(r, ret);
    // SP in the low half, BP in the high half, as they lie in cpu.
    const uint32_t sp_bp = get32(&cpu);
    const uint32_t sp0 = sp_bp & 0xFFFFu;
    if (sp0 < kStackTop + frame_bytes(r) || sp0 > g_dgroup_end) [[unlikely]]
        return fr_enter(r, ret);
    const bool bp_frame = has_bp(r.kind);
    const uint32_t ret_bytes = r.far ? 4 : 2;
    const uint32_t ds = cpu.ds;
    // The saved BP word in the high half (0 for kind 0), DS in the low half:
    // the shadow's first four bytes, and the stack's when DS is pushed.
    const uint32_t ds_bp =
        ds | (bp_frame ? (sp_bp & 0xFFFF0000u) + (r.kind == FrameKind::PlainBp ? 0 : 0x10000u) : 0);
    const uint32_t bp = bp_frame ? sp0 - ret_bytes - 2 : sp_bp >> 16;
    const uint16_t sp = static_cast<uint16_t>(sp0 - frame_bytes(r));

    // The shadow first: everything it needs is at hand.
    CtlEntry &shadow = g_frame_shadows.ctl[d];
    g_frame_shadows.site[d] = vm_site;
    // A far frame with DS: the 8 bytes DS, saved BP, return address lie on
    // the stack as in the shadow; each goes with one store, so that the
    // exit's 8-byte compare reads what one store wrote.
    const bool one_word = bp_frame && r.pushes_ds && r.far;
    const uint64_t saved_words = ds_bp | static_cast<uint64_t>(ret) << 32;
    if (one_word) {
        put64(&shadow, saved_words);
    } else {
        put32(&shadow, ds_bp);
        shadow.ret = r.far ? ret : (ret & 0xFFFFu);
    }
    g_site_depth = d + 1;

    // The frame lies in [SP - frame bytes, SP) and so in DGROUP's storage;
    // top is 1420:SP and every word is stored at a constant distance below.
    // The registers are read before the first store (the compiler cannot
    // tell that the stores leave cpu alone).
    const uint32_t sidi = si_di();
    uint8_t *const top = g_dgroup_host + sp0;
    uint32_t below = ret_bytes;  // bytes pushed and reserved so far
    if (one_word) {
        put64(top - 8, saved_words);
        below += 4;
    } else {
        if (r.far) {
            put32(top - 4, ret);  // selector above offset, as two pushes leave them
        } else {
            put16(top - 2, static_cast<uint16_t>(ret));
        }
        if (bp_frame && r.pushes_ds) {
            put32(top - below - 4, ds_bp);  // DS right below the saved BP
            below += 4;
        } else if (bp_frame) {
            put16(top - below - 2, static_cast<uint16_t>(ds_bp >> 16));
            below += 2;
        } else if (r.pushes_ds) {
            put16(top - below - 2, static_cast<uint16_t>(ds));
            below += 2;
        }
    }
    below += r.local_bytes;
    for (int i = 0; i < r.nsaves && i < 4; ++i) {
        if (si_di_pair(r, i)) {
            // Pushed SI then DI, DI lies low: the words of cpu swapped.
            put32(top - below - 4, r.saves[i] == kSaveSI ? rotl16(sidi) : sidi);
            below += 4;
            ++i;
        } else if (save_valid(r.saves[i])) {
            const uint8_t code = r.saves[i];
            const uint32_t v = code == kSaveSI ? sidi : code == kSaveDI ? sidi >> 16 : ds;
            put16(top - below - 2, static_cast<uint16_t>(v));
            below += 2;
        }
    }
    cpu.sp = sp;
    if (bp_frame) cpu.bp = static_cast<uint16_t>(bp);
    if (sp < cpu.lowest_sp) cpu.lowest_sp = sp;
    return bp;
}

// Closes a frame for the frame guard (kGuard) or for any other caller. The
// guard passes the BP its own entry gave, which lies at least the frame's
// size above the stack top, so only the top of DGROUP needs checking. While a
// stop unwinds the native stack (only in tests, where a stop is an
// exception) the guard's epilogue must not stop again: its unusual cases
// (probes, the general path, a failed check) then leave the frame as it is.
template <bool kGuard>
[[gnu::always_inline]] inline uint16_t fr_leave_impl(const FrameRecord &r, uint32_t bp) {
    using namespace vm_frame_detail;
    const uint32_t d = g_site_depth;
    const bool bp_frame = has_bp(r.kind);
    const uint32_t ret_bytes = r.far ? 4 : 2;
    // The words the epilogue reads lie in [base - below, base + above).
    const uint32_t base = bp_frame ? bp : cpu.sp;
    uint32_t below = 0;
    uint32_t above = 0;
    if (bp_frame) {
        below = 2u * r.pushes_ds + r.local_bytes + 2u * r.nsaves;
        if (r.cx_reload && 2u + 2u * r.pushes_ds > below) below = 2u + 2u * r.pushes_ds;
        above = 2u + ret_bytes;
    } else {
        above = 2u * r.nsaves + r.local_bytes + ret_bytes;
    }
    // A BP frame's SP and BP go back with one store, so its SP after the
    // epilogue must not wrap (a frame at the top of a 64 KiB DGROUP takes
    // the general path).
    const uint32_t after = bp_frame ? above + r.popped + 1 : above;
    const bool lower_known = kGuard && bp_frame;
    if (d - 1 >= static_cast<uint32_t>(kShadowDepth) || (!lower_known && base < below) ||
        base + after > g_dgroup_end || g_probe_filter[probe_filter_index(r.address)] != 0)
        [[unlikely]] {
        return leave_general(r, bp, kGuard);
    }
    const uint8_t *const b = g_dgroup_host + base;  // 1420:base; the reads lie around it
    const CtlEntry &shadow = g_frame_shadows.ctl[d - 1];
    g_site_depth = d - 1;
    vm_site = g_frame_shadows.site[d - 1];
    // The saved words against the shadow. ds_bp: DS | saved BP << 16 as
    // they lie at BP - 2 when DS was pushed (else only the saved BP).
    uint32_t ds_bp = 0;
    bool same = true;
    if (bp_frame && r.pushes_ds && r.far) {
        // DS, saved BP and the far return address: 8 bytes as in the shadow.
        const uint64_t q = get64(b - 2);
        same = q == get64(&shadow);
        ds_bp = static_cast<uint32_t>(q);
    } else if (bp_frame && r.pushes_ds) {
        ds_bp = get32(b - 2);
        same = ds_bp == get32(&shadow) && get16(b + 2) == shadow.ret;
    } else if (bp_frame) {
        ds_bp = static_cast<uint32_t>(get16(b)) << 16;
        same = get16(b) == shadow.saved_bp && (r.far ? get32(b + 2) : get16(b + 2)) == shadow.ret;
    } else {
        const uint32_t slot = 2u * r.nsaves + r.local_bytes;
        same = (r.far ? get32(b + slot) : get16(b + slot)) == shadow.ret;
    }
    if (!same) [[unlikely]]
        return leave_overwritten(r, kGuard);
    // Saved registers, the first pushed highest.
    const uint8_t *at = bp_frame ? b - 2 - r.local_bytes - 2 * r.pushes_ds : b + 2 * r.nsaves - 2;
    for (int i = 0; i < r.nsaves && i < 4; ++i, at -= 2) {
        const uint8_t code = r.saves[i];
        if (si_di_pair(r, i)) {
            const uint32_t v = get32(at - 2);
            set_si_di(code == kSaveSI ? rotl16(v) : v);
            ++i;
            at -= 2;
        } else if (code == kSaveSI) {
            cpu.si = get16(at);
        } else if (code == kSaveDI) {
            cpu.di = get16(at);
        } else if (code == kSaveDS) {
            cpu.ds = get16(at);
        }
    }
    if (bp_frame) {
        if (r.cx_reload) cpu.cx = get16(b - (r.pushes_ds ? 4 : 2));
        if (r.pushes_ds) cpu.ds = static_cast<uint16_t>(ds_bp);
        // SP in the low half, BP (the saved word, less 1 for kinds 1 and 2)
        // in the high half, as they lie in cpu.
        const uint32_t bp_dec = r.kind == FrameKind::PlainBp ? 0 : 0x10000u;
        put32(&cpu, (ds_bp & 0xFFFF0000u) - bp_dec + base + 2 + ret_bytes + r.popped);
    } else {
        cpu.sp = static_cast<uint16_t>(base + 2 * r.nsaves + r.local_bytes + ret_bytes + r.popped);
    }
    return cpu.sp;
}

[[gnu::always_inline]] inline uint16_t fr_enter_inline(const FrameRecord &r, uint32_t ret) {
    return static_cast<uint16_t>(fr_enter_impl(r, ret));
}
[[gnu::always_inline]] inline uint16_t fr_leave_inline(const FrameRecord &r, uint16_t bp) {
    return fr_leave_impl<false>(r, bp);
}
