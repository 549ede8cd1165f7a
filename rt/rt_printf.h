// The run-time library's formatted output: sprintf over the general formatter
// __vprinter, which walks the format text, converts the arguments that follow
// it on the emulated stack and hands its output in chunks of up to 80
// characters to the putter __strputn. What a format character means comes
// from the class table in the automatic data segment (g_printfCharClass).
//
// Each routine reads its arguments from its emulated frame, as the 16-bit
// code did; the native parameters only give the call helpers the types to
// push. sprintf is far and leaves its arguments to the caller; the near
// routines __vprinter and __strputn pop their own (call_pascal: the first
// native parameter lies highest on the stack).
#pragma once

#include <cstdint>

#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_xlat.h"

// 1000:35F6 sprintf(dest, format, ...): AX = characters written (the
// terminator not counted), or -1. The values lie above format on the stack;
// callers push them first (call_sprintf does).
int16_t rt_sprintf(uint32_t site, uint32_t dest, uint32_t format);

// sprintf called as the 16-bit code did: the values pushed last first, then
// dest and format, the call, and the caller removes all of them.
template <typename... V>
int16_t call_sprintf(uint32_t site, uint32_t dest, uint32_t format, V... values) {
    push_args<Conv::C>(values...);
    const int16_t r = call_c(site, rt_sprintf, dest, format);
    stk_drop(arg_bytes<V...>);
    return r;
}

// 1000:19D8 __vprinter, near, pops 12: the argument pointer (1420:argp) at the
// lowest offset, then the format, the output parameter (far pointer to the
// destination pointer) and the putter's near entry. AX = total or -1.
int16_t rt___vprinter(uint32_t site, uint16_t putter, uint32_t out, uint32_t format, uint16_t argp);
// 1000:35B6 __strputn, near, pops 10: appends n bytes of src at the far
// pointer stored at out, advances it and writes a terminator. AX = n.
int16_t rt___strputn(uint32_t site, uint32_t src, int16_t n, uint32_t out);

// The formatter's register routines. Each opens its own frame and runs the
// native body that the formatter itself calls directly.
// 1000:19C0 VprinterPutHexWord: DX as four upper-case digits at ES:DI, DI advanced.
void rt_VprinterPutHexWord(uint32_t site);
// 1000:19C7 VprinterPutHexByte: AL as two digits at ES:DI, DI advanced.
void rt_VprinterPutHexByte(uint32_t site);
// 1000:19D0 VprinterPutHexDigit: AL (0 to 15) as one digit at ES:DI; a value
// above 15 stops the program (fault 8).
void rt_VprinterPutHexDigit(uint32_t site);
// 1000:19F2 VprinterStrlen: CX = length of the text at ES:DI.
void rt_VprinterStrlen(uint32_t site);
// 1000:19FF VprinterPutChar and 1000:1A08 VprinterFlushChunk work on the state
// of a running __vprinter; outside one they stop the program (fault 8).
void rt_VprinterPutChar(uint32_t site);
void rt_VprinterFlushChunk(uint32_t site);

// The native bodies.
void vp_hexword(uint16_t value);      // at ES:DI, DI advanced by 4
void vp_hexbyte_body(uint8_t value);  // at ES:DI, DI advanced by 2
uint16_t vp_strlen(uint32_t text);    // the length; also in CX
