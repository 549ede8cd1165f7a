// Small helpers of translated code: the structure copy, the structure push
// for a by-value argument, the stack segment, and the argument check.
#include "core/gen/zan_frames.h"
#include "platform/vm/vm_xlat.h"
#include "rt/rt_mem.h"
#include "rt/rt_startup.h"

// __StructCopy (entry not known; placeholder)
void rt___StructCopy(uint32_t site, uint32_t /*dest*/, uint32_t /*src*/) {
    FrameGuard f(FR_rt___StructCopy, site);
    const uint32_t src = f.arg32(0);
    const uint32_t dest = f.arg32(4);
    rt_copy_words_then_byte(src, dest, cpu.cx);
    cpu.es = vm_sel(dest);
    cpu.cx = 0;
}

// F_SPUSH (entry not known; placeholder): the return address moves down by
// count bytes and the structure fills the room above it, so that after the
// return SP is count bytes lower and points at the copy.
void rt_F_SPUSH(uint32_t site, uint32_t src, uint16_t count) {
    FrameGuard f(FR_rt_F_SPUSH, site);
    const uint16_t ret_at = cpu.sp;
    const uint32_t ret = mem_rd32(vm_addr(kSelDgroup, ret_at));
    stk_reserve(count);
    mem_wr32(vm_addr(kSelDgroup, cpu.sp), ret);
    const uint16_t copy_at = u16(ret_at + 4 - count);
    rt_copy_words_then_byte(src, vm_addr(kSelDgroup, copy_at), count);
    cpu.ax = u16(vm_off(src) + count);
    cpu.dx = vm_sel(src);
    cpu.cx = 0;
    cpu.bx = kSelDgroup;
    cpu.es = kSelDgroup;
}

// __GetSS (entry not known; placeholder)
uint16_t rt___GetSS(uint32_t site) {
    FrameGuard f(FR_rt___GetSS, site);
    return ax(kSelDgroup);
}

void rt_check_arg(uint16_t offset, int16_t displacement, uint32_t expected, int width_code,
                  const char *text) {
    const uint32_t at = vm_addr(kSelDgroup, u16(offset + displacement));
    uint32_t value = 0;
    if (width_code == 1) {
        value = mem_rd8(at);
        expected &= 0xFF;
    } else if (width_code == 2) {
        value = mem_rd16(at);
        expected &= 0xFFFF;
    } else {
        value = mem_rd32(at);
    }
    if (value != expected) vm_fault(FaultKind::NotEmulated, at, text);
}
