/*
 * Holds the registers, the statement counters and the word operations on the emulated stack.
 * Pushes and reservations go through one checked routine that faults before SP changes, while pops
 * raise SP without a check. vm_cpu_reset has to run before the first push, because SP starts as 0
 * and would fail that check.
 */
#include "platform/vm/vm_cpu.h"

#include "platform/vm/vm_fault.h"
#include "platform/vm/vm_mem.h"

Cpu cpu;
uint32_t vm_site = 0;
uint64_t vm_steps = 0;
uint32_t vm_stop_entry = 0;

namespace {
VmStepFn g_step_fn = nullptr;

// Lowers SP by n bytes. The stack may not grow below its top: the run-time's
// data lies there and nothing else would notice it being overwritten.
inline void lower_sp(uint16_t n) {
    // Signed 32-bit arithmetic keeps an underflow visible: SP 0 less 2 gives -2, not 0xFFFE, which
    // would pass the test.
    const int32_t sp = static_cast<int32_t>(cpu.sp) - n;
    if (sp < kStackTop) {
        vm_fault(FaultKind::NotEmulated, vm_addr(kSelDgroup, static_cast<uint16_t>(sp)),
                 kTextStackOverflow);
    }
    cpu.sp = static_cast<uint16_t>(sp);
    if (cpu.sp < cpu.lowest_sp) cpu.lowest_sp = cpu.sp;
}
}  // namespace

void vm_cpu_reset() {
    cpu = Cpu{};
    cpu.sp = kStackStart;
    cpu.lowest_sp = kStackStart;
    cpu.ds = kSelDgroup;
    vm_site = 0;
    vm_steps = 0;
    vm_stop_entry = 0;
}

void stk_push16(uint32_t value) {
    lower_sp(2);
    mem_wr16(vm_addr(kSelDgroup, cpu.sp), value);
}

void stk_push32(uint32_t value) {
    stk_push16(value >> 16);
    stk_push16(value & 0xFFFFu);
}

uint16_t stk_pop16() {
    const uint16_t v = mem_rd16(vm_addr(kSelDgroup, cpu.sp));
    cpu.sp = static_cast<uint16_t>(cpu.sp + 2);
    return v;
}

void stk_reserve(uint16_t n) {
    lower_sp(n);
}

void vm_set_step_fn(VmStepFn fn) {
    g_step_fn = fn;
}

void vm_step(uint32_t site, uint32_t detail) {
    if (site != 0) vm_site = site;
    ++vm_steps;
    if (g_step_fn != nullptr) g_step_fn(site, detail);
}
