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

#include <cstdint>

// Frame kinds of FrameRecord.
enum class FrameKind : uint8_t {
    NoBp = 0,     // no BP frame; no locals, no DS
    WinFar = 1,   // Windows far prologue: saved BP + 1, then DS
    IncBp = 2,    // saved BP + 1 without DS
    PlainBp = 3,  // plain BP frame (saved BP unchanged)
    TailStub = 4, // tail-jump stub, never entered
};

// Save codes: registers pushed after the locals, in push order.
inline constexpr uint8_t kSaveSI = 1;
inline constexpr uint8_t kSaveDI = 2;
inline constexpr uint8_t kSaveDS = 3;

// The constant record of one translated function, named FR_ and the
// function's name. 32 bytes.
struct FrameRecord {
    uint32_t address;      // 16-bit entry address selector:offset
    const char *name;      // the function's name in the game
    uint16_t arg_bytes;    // bytes of arguments it takes
    uint16_t popped;       // bytes of arguments it removes itself at return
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
    uint16_t saved_bp;  // the saved BP word as pushed (0 for kind 0)
    uint16_t ds;        // DS at entry
};
extern uint32_t g_site_stack[kShadowDepth];  // the caller's vm_site at each entry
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
