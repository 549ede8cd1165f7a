// Bounds diagnostics for diagnostic builds of translated code, and the
// optional trace hook of the Windows emulation. Nothing in the program calls
// acc_chk or acc_chk_index; a diagnostic build wraps accesses in them to
// collect out-of-bounds accesses per statement without stopping the game.
#pragma once

#include <cstdint>

inline constexpr int kOobRecords = 1024;
struct OobRecord {
    uint32_t site;        // vm_site at the access
    uint32_t address;     // the accessed address
    uint32_t key;         // the object's base (acc_chk) or the caller's key (acc_chk_index)
    uint32_t second_key;  // 0 for acc_chk
    uint32_t index;       // the index (acc_chk_index), else 0
    uint32_t hits;
};
extern OobRecord vm_oob_hits[kOobRecords];
extern uint32_t vm_oob_count;  // records used
extern uint32_t vm_oob_lost;   // accesses not recorded because the table was full

// Records an access of length bytes at address that leaves the object of size
// bytes at base; returns the address unchanged in every case.
uint32_t acc_chk(uint32_t address, uint32_t base, uint32_t size, uint32_t length);
// Records an index at or beyond its count.
void acc_chk_index(uint32_t address, uint32_t key, uint32_t index, uint32_t count,
                   uint32_t second_key);

// Optional trace hook (tag, two numbers, text) that parts of the Windows
// emulation call when it is set; nothing sets it in the program.
using W16TraceFn = void (*)(const char *tag, uint32_t a, uint32_t b, const char *text);
extern W16TraceFn w16_trace_fn;
