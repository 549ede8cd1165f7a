// Faults of the emulated machine: every access, call or return that a 16-bit
// processor or Windows would have trapped on, and every path this system does
// not carry, stops the program here with a kind, a value and a text. Nothing
// returns from a fault; the report (box, diagnostics, exit status 3) is the
// host's.
#pragma once

#include <cstdint>

// The fault kinds and the value each one reports.
enum class FaultKind : int32_t {
    Limit = 1,            // offset beyond the selector limit; value = the accessed address
    NullSelector = 2,     // access through selector 0; value = the accessed address
    InvalidSelector = 3,  // bad selector bits, free or freed selector; value = the address
    CodeSelector = 4,     // data access through a code selector; value = the address
    Divide = 5,           // zero divisor or quotient overflow; value = 0 or the routine's statement
    BadCall = 6,          // a far pointer that names no routine or the wrong calling shape
    NotPopped = 7,        // a called game procedure did not pop its argument bytes
    NotEmulated = 8,      // not emulated, or an internal limit reached
    FrameOverwritten = 9,  // return through an overwritten saved DS, BP or return address
};

// The texts of the machine's own faults.
inline constexpr const char *kTextLimit = "offset beyond the selector limit";
inline constexpr const char *kTextNullSelector = "null selector";
inline constexpr const char *kTextInvalidSelector = "invalid selector";
inline constexpr const char *kTextCodeSelector = "data access through a code selector";
inline constexpr const char *kTextDivide = "divide error";
inline constexpr const char *kTextSelectorInUse = "never-used selector already in use";
inline constexpr const char *kTextHostSpan = "mem_host span larger than a tile";
inline constexpr const char *kTextStopEntry = "stop at function entry (vm_stop_entry)";
inline constexpr const char *kTextTailStub = "fr_enter of a tail-jump stub";
inline constexpr const char *kTextFrameOverwritten =
    "return through an overwritten saved DS, BP or return address";
inline constexpr const char *kTextStackOverflow =
    "emulated stack overflow below the stack top 1420:B4BE";

// The optional fault observer, called with (kind, value, statement, text)
// before the report. Nothing installs one in the program; tools may.
using VmFaultHandler = void (*)(int32_t kind, uint32_t value, uint32_t site, const char *text);
extern VmFaultHandler g_fault_handler;

// Calls the observer when one is installed, then host_fault(kind, value,
// vm_site, text). Never returns.
[[noreturn]] void vm_fault(FaultKind kind, uint32_t value, const char *text);
// Stores the observer (null removes it).
void vm_set_fault_handler(VmFaultHandler handler);
