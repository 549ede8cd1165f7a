// Blocks of bytes: copies, fills and moves in emulated memory. Each routine
// moves bytes in the same order and with the same word accesses as the 16-bit
// library, because overlapping blocks show the order in the result.
#include "rt/rt_mem.h"

#include "core/gen/zan_frames.h"
#include "platform/vm/vm_xlat.h"

namespace {

// One word from src to dest: both bytes are read before either is written.
inline void move_word(uint32_t src, uint32_t dest) {
    mem_wr16(dest, mem_rd16(src));
}

// Call sites of the calls between these routines: the calling statement's
// ordinal after the entry, plus 5 for a far call.
constexpr uint32_t kSiteMemsetSetmem = 0x1000'29F0;
constexpr uint32_t kSiteFmemsetFsetmem = 0x1000'40FC;
constexpr uint32_t kSiteMemmoveMovmem = 0x1000'2A8F;

// setmem and _fsetmem: an odd first byte alone, then words of the value byte
// twice, then the last odd byte.
void set_words_then_byte(uint32_t dest, uint16_t n, uint8_t value) {
    if (vm_off(dest) & 1) {
        if (n == 0) return;
        mem_wr8(dest, value);
        dest = fp_add(dest, 1);
        --n;
    }
    const uint16_t word = static_cast<uint16_t>(value << 8 | value);
    for (uint16_t i = n / 2; i != 0; --i) {
        mem_wr16(dest, word);
        dest = fp_add(dest, 2);
    }
    if (n & 1) mem_wr8(dest, value);
}

}  // namespace

void rt_copy_words_then_byte(uint32_t src, uint32_t dest, uint16_t n) {
    for (uint16_t i = n / 2; i != 0; --i) {
        move_word(src, dest);
        src = fp_add(src, 2);
        dest = fp_add(dest, 2);
    }
    if (n & 1) mem_wr8(dest, mem_rd8(src));
}

// 1000:299E memcpy
uint32_t rt_memcpy(uint32_t site, uint32_t /*dest*/, uint32_t /*src*/, uint16_t /*n*/) {
    FrameGuard f(FR_rt_memcpy, site);
    const uint32_t dest = f.arg32(0);
    rt_copy_words_then_byte(f.arg32(4), dest, f.arg16(8));
    return dxax(dest);
}

// 1000:40AA _fmemcpy
uint32_t rt__fmemcpy(uint32_t site, uint32_t /*dest*/, uint32_t /*src*/, uint16_t /*n*/) {
    FrameGuard f(FR_rt__fmemcpy, site);
    const uint32_t dest = f.arg32(0);
    rt_copy_words_then_byte(f.arg32(4), dest, f.arg16(8));
    return dxax(dest);
}

// 1000:29C4 setmem
void rt_setmem(uint32_t site, uint32_t /*dest*/, uint16_t /*n*/, uint16_t /*value*/) {
    FrameGuard f(FR_rt_setmem, site);
    set_words_then_byte(f.arg32(0), f.arg16(4), static_cast<uint8_t>(f.arg16(6)));
}

// 1000:40D0 _fsetmem
void rt__fsetmem(uint32_t site, uint32_t /*dest*/, uint16_t /*n*/, uint16_t /*value*/) {
    FrameGuard f(FR_rt__fsetmem, site);
    set_words_then_byte(f.arg32(0), f.arg16(4), static_cast<uint8_t>(f.arg16(6)));
}

// 1000:29EA memset: setmem with the low byte of c (the high byte is ignored).
uint32_t rt_memset(uint32_t site, uint32_t /*dest*/, int16_t /*c*/, uint16_t /*n*/) {
    FrameGuard f(FR_rt_memset, site);
    const uint32_t dest = f.arg32(0);
    call_c(kSiteMemsetSetmem, rt_setmem, dest, f.arg16(6), u16(f.arg16(4) & 0xFF));
    return dxax(dest);
}

// 1000:40F6 _fmemset
uint32_t rt__fmemset(uint32_t site, uint32_t /*dest*/, int16_t /*c*/, uint16_t /*n*/) {
    FrameGuard f(FR_rt__fmemset, site);
    const uint32_t dest = f.arg32(0);
    call_c(kSiteFmemsetFsetmem, rt__fsetmem, dest, f.arg16(6), u16(f.arg16(4) & 0xFF));
    return dxax(dest);
}

// 1000:2A0C movedata
void rt_movedata(uint32_t site, uint16_t /*srcseg*/, uint16_t /*srcoff*/, uint16_t /*destseg*/,
                 uint16_t /*destoff*/, uint16_t /*n*/) {
    FrameGuard f(FR_rt_movedata, site);
    rt_copy_words_then_byte(vm_addr(f.arg16(0), f.arg16(2)), vm_addr(f.arg16(4), f.arg16(6)),
                            f.arg16(8));
}

// 1000:2A30 movmem: the direction comes from the two far pointers compared
// as 32-bit values, so overlapping blocks in one segment always move
// correctly.
void rt_movmem(uint32_t site, uint32_t /*src*/, uint32_t /*dest*/, uint16_t /*n*/) {
    FrameGuard f(FR_rt_movmem, site);
    uint32_t src = f.arg32(0);
    uint32_t dest = f.arg32(4);
    uint16_t n = f.arg16(8);
    if (src >= dest) {
        // Upwards: an odd destination first moves one byte alone.
        if (vm_off(dest) & 1) {
            if (n == 0) return;
            mem_wr8(dest, mem_rd8(src));
            src = fp_add(src, 1);
            dest = fp_add(dest, 1);
            --n;
        }
        rt_copy_words_then_byte(src, dest, n);
        return;
    }
    // Downwards from the last byte: when the last destination byte lies at an
    // odd offset it moves alone, then words downwards, then the first byte.
    if (n == 0) return;
    uint32_t s = fp_add(src, n - 1);
    uint32_t d = fp_add(dest, n - 1);
    if (vm_off(d) & 1) {
        mem_wr8(d, mem_rd8(s));
        s = fp_add(s, -1);
        d = fp_add(d, -1);
        --n;
    }
    for (uint16_t i = n / 2; i != 0; --i) {
        move_word(fp_add(s, -1), fp_add(d, -1));
        s = fp_add(s, -2);
        d = fp_add(d, -2);
    }
    if (n & 1) mem_wr8(d, mem_rd8(s));
}

// 1000:2A89 memmove: movmem with the two pointers in its order.
uint32_t rt_memmove(uint32_t site, uint32_t /*dest*/, uint32_t /*src*/, uint16_t /*n*/) {
    FrameGuard f(FR_rt_memmove, site);
    const uint32_t dest = f.arg32(0);
    call_c(kSiteMemmoveMovmem, rt_movmem, f.arg32(4), dest, f.arg16(8));
    return dxax(dest);
}
