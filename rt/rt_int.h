// The run-time library's 32-bit helpers that 16-bit code calls for long
// arithmetic. They take their operands in registers: the native functions
// take them as arguments (after the call site) and also leave the result in
// cpu DX:AX. Translated game code calls them through lx_mul and lx_shl, which
// load the registers first, as the 16-bit call sequence did.
#pragma once

#include <cstdint>

#include "platform/vm/vm_cpu.h"

// 1000:1368 __LongMul, far: DX:AX x CX:BX modulo 2^32 (signed or unsigned); BX kept.
uint32_t rt___LongMul(uint32_t site, uint32_t a, uint32_t b);
// 1000:16FE N_LXMUL, near: the same product.
uint32_t rt_N_LXMUL(uint32_t site, uint32_t a, uint32_t b);
// 1000:14D4 F_LXLSH, far: DX:AX shifted left by CL.
uint32_t rt_F_LXLSH(uint32_t site, uint32_t value, uint8_t count);

// a x b through __LongMul, called from the statement whose call site is site.
inline uint32_t lx_mul(uint32_t site, uint32_t a, uint32_t b) {
    cpu.ax = static_cast<uint16_t>(a);
    cpu.dx = static_cast<uint16_t>(a >> 16);
    cpu.bx = static_cast<uint16_t>(b);
    cpu.cx = static_cast<uint16_t>(b >> 16);
    return rt___LongMul(site, a, b);
}
// value << count through F_LXLSH.
inline uint32_t lx_shl(uint32_t site, uint32_t value, uint8_t count) {
    cpu.ax = static_cast<uint16_t>(value);
    cpu.dx = static_cast<uint16_t>(value >> 16);
    cpu.cx = static_cast<uint16_t>((cpu.cx & 0xFF00u) | count);
    return rt_F_LXLSH(site, value, count);
}
