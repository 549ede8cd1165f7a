// 32-bit multiply and shift of the run-time library, the helpers that 16-bit
// code calls for long arithmetic. Operands arrive in DX:AX, CX:BX and CL.
#include "rt/rt_int.h"

#include "core/gen/zan_frames.h"
#include "platform/vm/vm_xlat.h"

namespace {

// AX x BX plus (DX x BX + AX x CX) shifted up 16: the low 32 bits of the
// product, the same for signed and unsigned operands.
uint32_t low_product(uint32_t a, uint32_t b) {
    const uint32_t al = lo16(a), ah = hi16(a), bl = lo16(b), bh = hi16(b);
    return al * bl + ((ah * bl + al * bh) << 16);
}

}  // namespace

// 1000:1368 __LongMul
uint32_t rt___LongMul(uint32_t site, uint32_t a, uint32_t b) {
    FrameGuard f(FR_rt___LongMul, site);
    return dxax(low_product(a, b));
}

// 1000:16FE N_LXMUL
uint32_t rt_N_LXMUL(uint32_t site, uint32_t a, uint32_t b) {
    FrameGuard f(FR_rt_N_LXMUL, site);
    return dxax(low_product(a, b));
}

// 1000:14D4 F_LXLSH: a count of 16 or more moves AX into DX by a 16-bit
// shift of count - 16, which the processor takes modulo 32 (a 16-bit shift by
// 16 to 31 leaves 0); AX becomes 0.
uint32_t rt_F_LXLSH(uint32_t site, uint32_t value, uint8_t count) {
    FrameGuard f(FR_rt_F_LXLSH, site);
    const uint16_t lo = lo16(value);
    const uint16_t hi = hi16(value);
    if (count < 16) {
        const uint16_t dx = count == 0 ? hi : u16(hi << count | lo >> (16 - count));
        return dxax(mk32(dx, u16(lo << count)));
    }
    const uint32_t n = (count - 16u) & 31u;
    return dxax(mk32(n >= 16 ? uint16_t{0} : u16(uint32_t{lo} << n), 0));
}
