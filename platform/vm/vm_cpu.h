// The emulated registers, the statement counters and the emulated stack.
//
// The stack is the words at 1420:SP upward. Pushes and reservations are
// checked against the stack's top: below 1420:B4BE lies the run-time's data
// (the sub-heap list, qsort and tzname buffers, the atexit table ...), so a
// stack that grows past it stops the program instead of corrupting that data.
#pragma once

#include <cstdint>

// The register block. Game code uses SP, BP, SI and DI (register variables)
// and AX, DX (results); bridges set SP, AX and DX; run-time routines also use
// BX, CX, DS and ES. lowest_sp is the low-water mark of SP.
struct Cpu {
    uint16_t sp = 0;
    uint16_t bp = 0;
    uint16_t si = 0;
    uint16_t di = 0;
    uint16_t ds = 0;
    uint16_t ax = 0;
    uint16_t bx = 0;
    uint16_t cx = 0;
    uint16_t dx = 0;
    uint16_t es = 0;
    uint16_t lowest_sp = 0;
};
extern Cpu cpu;

inline constexpr uint16_t kStackStart = 0xD8BE;  // SP after vm_init (the stack bottom)
inline constexpr uint16_t kStackTop = 0xB4BE;    // lowest offset the stack may use

// The statement being executed (selector:offset), the count of executed
// statements, and a function address at whose entry the machine stops (0 off).
extern uint32_t vm_site;
extern uint64_t vm_steps;
extern uint32_t vm_stop_entry;

// Resets the registers to their start values (SP = lowest SP = 0xD8BE,
// DS = 0x1420, all others 0) and vm_site, vm_steps to 0. Part of vm_init.
void vm_cpu_reset();

// Push a word: SP -= 2, lowest SP follows, the word goes to 1420:SP.
void stk_push16(uint32_t value);
// Push the high word, then the low word (a far pointer lies offset first).
void stk_push32(uint32_t value);
// Pop a word: read 1420:SP, SP += 2.
uint16_t stk_pop16();
// SP += n, no check (the caller removes arguments after a call).
inline void stk_drop(uint16_t n);
// SP -= n, lowest SP follows.
void stk_reserve(uint16_t n);

// Statement observer (none in the program): receives every vm_step.
using VmStepFn = void (*)(uint32_t site, uint32_t detail);
void vm_set_step_fn(VmStepFn fn);
// Sets vm_site when the address is not 0, adds 1 to vm_steps and passes the
// arguments to the statement observer when one is installed. Translated code
// does the first two steps inline (see stmt() in vm_xlat.h).
void vm_step(uint32_t site, uint32_t detail = 0);

inline void stk_drop(uint16_t n) {
    cpu.sp = static_cast<uint16_t>(cpu.sp + n);
}
