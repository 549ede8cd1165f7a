/*
 * Hands out zeroed pieces of one emulated selector by advancing a single top offset; releasing a
 * mark frees everything allocated since it was taken.
 */
#include "platform/vm/vm_scratch.h"

#include <cstring>

#include "platform/host/host.h"
#include "platform/vm/vm_mem.h"

uint32_t g_scratch_top = 0;

void w16_scratch_reset() {
    if (vm_segs[kSelScratch >> 3].kind == SelKind::Free) {
        vm_define_segment(kSelScratch, SelKind::Scratch, nullptr, 0, 0x10000);
    }
    g_scratch_top = 0;
}

uint32_t w16_scratch_alloc(uint32_t n) {
    // Widening first keeps n = 0xFFFFFFFF from wrapping to size 0; it becomes 0x100000000 and
    // fails the room test. An n of 3 takes 4 bytes.
    const uint64_t size = (uint64_t{n} + 1) & ~uint64_t{1};
    if (size == 0 || g_scratch_top + size > 0x10000) {
        host_log("w16: platform scratch selector exhausted");
        return 0;
    }
    const uint32_t at = g_scratch_top;
    std::memset(
        mem_host(vm_addr(kSelScratch, static_cast<uint16_t>(at)), static_cast<uint32_t>(size)), 0,
        size);
    g_scratch_top += static_cast<uint32_t>(size);
    return vm_addr(kSelScratch, static_cast<uint16_t>(at));
}

uint32_t w16_scratch_mark() {
    return g_scratch_top;
}

void w16_scratch_release(uint32_t mark) {
    if (mark <= g_scratch_top) g_scratch_top = mark;
}
