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

#include "platform/w16/vm_cpu.h"
#include "platform/w16/vm_mem.h"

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
struct CtlEntry {
    uint32_t ret;       // expected return address (offset only for near frames)
    uint16_t ds;        // DS at entry
    uint16_t saved_bp;  // the saved BP word as pushed (0 for kind 0)
};
extern uint32_t g_site_stack[kShadowDepth];  // the caller's vm_site at each entry
static_assert(offsetof(CtlEntry, saved_bp) == offsetof(CtlEntry, ds) + 2,
              "DS and the saved BP lie in the shadow as they lie on the stack");
extern CtlEntry g_ctl_stack[kShadowDepth];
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
// stop address, shadow depth left, the whole frame inside the stack) is a
// handful of moves; with probes installed, the record's constant home slot
// tells at once whether it may be watched. Anything else goes to fr_enter or
// fr_leave before a single word has changed, so both paths give the same
// result.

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
inline void put16(uint8_t *m, uint32_t off, uint16_t v) {
    std::memcpy(m + off, &v, 2);
}
inline uint16_t get16(const uint8_t *m, uint32_t off) {
    uint16_t v;
    std::memcpy(&v, m + off, 2);
    return v;
}
inline uint32_t get32(const uint8_t *m, uint32_t off) {
    uint32_t v;
    std::memcpy(&v, m + off, 4);
    return v;
}
inline uint16_t save_value(uint8_t code) {
    return code == kSaveSI ? cpu.si : code == kSaveDI ? cpu.di : cpu.ds;
}
// True when a probe may watch the address (its home slot is taken).
inline bool maybe_probed(uint32_t address) {
    return g_nprobes != 0 && g_probe[probe_home(address)].address != 0;
}

}  // namespace vm_frame_detail

[[gnu::always_inline]] inline uint16_t fr_enter_inline(const FrameRecord &r, uint32_t ret) {
    using namespace vm_frame_detail;
    const uint32_t d = g_site_depth;
    const uint32_t sp0 = cpu.sp;
    if (vm_stop_entry != 0 || r.kind == FrameKind::TailStub || d >= kShadowDepth ||
        sp0 < kStackTop + frame_bytes(r) || sp0 > g_dgroup_end) [[unlikely]] {
        return fr_enter(r, ret);
    }
    // p walks down from 1420:SP as the pushes do; the frame lies in
    // [top, SP) and so in DGROUP's storage.
    uint8_t *p = g_dgroup_host + sp0;
    const uint16_t ds = cpu.ds;
    uint16_t bp = cpu.bp;
    uint16_t saved_bp = 0;
    if (r.far) put16(p -= 2, 0, static_cast<uint16_t>(ret >> 16));
    put16(p -= 2, 0, static_cast<uint16_t>(ret));
    if (has_bp(r.kind)) {
        saved_bp = r.kind == FrameKind::PlainBp ? bp : static_cast<uint16_t>(bp + 1);
        put16(p -= 2, 0, saved_bp);
        bp = static_cast<uint16_t>(sp0 - 2u * r.far - 4u);
    }
    if (r.pushes_ds) put16(p -= 2, 0, ds);
    p -= r.local_bytes;
    for (int i = 0; i < r.nsaves && i < 4; ++i) {
        if (save_valid(r.saves[i])) put16(p -= 2, 0, save_value(r.saves[i]));
    }
    const uint32_t sp = sp0 - frame_bytes(r);
    const uint32_t kept = r.far ? ret : (ret & 0xFFFFu);
    g_site_stack[d] = vm_site;
    g_ctl_stack[d] = CtlEntry{kept, ds, saved_bp};
    g_site_depth = d + 1;
    cpu.sp = static_cast<uint16_t>(sp);
    cpu.bp = bp;
    if (sp < cpu.lowest_sp) cpu.lowest_sp = static_cast<uint16_t>(sp);
    if (maybe_probed(r.address)) [[unlikely]]
        fr_probe(r, 1, kept, bp);
    return bp;
}

// Closes a frame for the frame guard (kGuard) or for any other caller. While a
// stop unwinds the native stack (only in tests, where a stop is an exception)
// the guard's epilogue must not stop again: its unusual cases (probes, the
// general path, a failed check) then leave the frame as it is.
template <bool kGuard>
[[gnu::always_inline]] inline uint16_t fr_leave_impl(const FrameRecord &r, uint16_t bp) {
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
    if (d - 1 >= static_cast<uint32_t>(kShadowDepth) || base < below || base + above > g_dgroup_end)
        [[unlikely]] {
        if (kGuard && fr_unwinding()) return cpu.sp;
        return fr_leave(r, bp);
    }
    if (maybe_probed(r.address)) [[unlikely]] {
        if (kGuard && fr_unwinding()) return cpu.sp;
        fr_probe(r, 2, g_ctl_stack[d - 1].ret, bp);
    }
    const uint8_t *b = g_dgroup_host + base;  // 1420:base; the reads lie around it
    g_site_depth = d - 1;
    vm_site = g_site_stack[d - 1];
    const CtlEntry &s = g_ctl_stack[d - 1];
    const uint32_t slot = bp_frame ? 2u : 2u * r.nsaves + r.local_bytes;
    uint32_t differ = (r.far ? get32(b, slot) : get16(b, slot)) ^ s.ret;
    if (bp_frame && r.pushes_ds) {
        // DS at BP - 2 and the saved BP at BP lie as the shadow keeps them.
        uint32_t kept;
        std::memcpy(&kept, reinterpret_cast<const unsigned char *>(&s) + offsetof(CtlEntry, ds), 4);
        differ |= get32(b - 2, 0) ^ kept;
    } else if (bp_frame) {
        differ |= get16(b, 0) ^ s.saved_bp;
    }
    if (differ != 0) [[unlikely]] {
        if (kGuard && fr_unwinding()) return cpu.sp;
        fr_overwritten(r);
    }
    const uint8_t *at = bp_frame ? b - 2 - r.local_bytes - 2 * r.pushes_ds : b + 2 * r.nsaves - 2;
    for (int i = 0; i < r.nsaves && i < 4; ++i, at -= 2) {
        const uint8_t code = r.saves[i];
        if (code == kSaveSI)
            cpu.si = get16(at, 0);
        else if (code == kSaveDI)
            cpu.di = get16(at, 0);
        else if (code == kSaveDS)
            cpu.ds = get16(at, 0);
    }
    if (bp_frame) {
        if (r.cx_reload) cpu.cx = get16(b - (r.pushes_ds ? 4 : 2), 0);
        if (r.pushes_ds) cpu.ds = get16(b - 2, 0);
        const uint16_t saved = get16(b, 0);
        cpu.bp = r.kind == FrameKind::PlainBp ? saved : static_cast<uint16_t>(saved - 1);
        cpu.sp = static_cast<uint16_t>(base + 2 + ret_bytes + r.popped);
    } else {
        cpu.sp = static_cast<uint16_t>(base + 2 * r.nsaves + r.local_bytes + ret_bytes + r.popped);
    }
    return cpu.sp;
}

[[gnu::always_inline]] inline uint16_t fr_leave_inline(const FrameRecord &r, uint16_t bp) {
    return fr_leave_impl<false>(r, bp);
}
