// malloc, calloc and free and the routines behind them that set the
// allocation flags for one request: g_winAllocFlag is the GlobalAlloc flags
// word the sub-heap allocator reads, replaced for the call and restored.
#include "rt/rt_heap.h"

#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"
#include "rt/rt_int.h"
#include "rt/rt_mem.h"

namespace {

// Call sites: the calling statement's ordinal after the entry, plus 3 for a
// near call or 5 for a far one.
constexpr uint32_t kSiteMallocHeapAlloc = 0x1000'41EA;
constexpr uint32_t kSiteCallocHeapCalloc = 0x1000'4222;
constexpr uint32_t kSiteFreeHeapFree = 0x1000'423F;
constexpr uint32_t kSiteHeapAllocSub = 0x1000'4993;
constexpr uint32_t kSiteHeapCallocMul = 0x1000'49D9;
constexpr uint32_t kSiteHeapCallocSub = 0x1000'49DC;
constexpr uint32_t kSiteHeapCallocSet = 0x1000'49DD;
constexpr uint32_t kSiteHeapFreeSub = 0x1000'4A59;

}  // namespace

// 1000:41E4 malloc
uint32_t rt_malloc(uint32_t site, uint16_t /*size*/) {
    FrameGuard f(FR_rt_malloc, site);
    const uint32_t size = f.arg16(0);
    return dxax(call_c(kSiteMallocHeapAlloc, rt___HeapAlloc, size, gv::g_winAllocFlag.get()));
}

// 1000:421C calloc
uint32_t rt_calloc(uint32_t site, uint16_t /*count*/, uint16_t /*size*/) {
    FrameGuard f(FR_rt_calloc, site);
    const uint32_t count = f.arg16(0);
    const uint32_t size = f.arg16(2);
    return dxax(
        call_c(kSiteCallocHeapCalloc, rt___HeapCalloc, count, size, gv::g_winAllocFlag.get()));
}

// 1000:4239 free
void rt_free(uint32_t site, uint32_t /*pointer*/) {
    FrameGuard f(FR_rt_free, site);
    call_c(kSiteFreeHeapFree, rt___HeapFree, f.arg32(0), gv::g_winAllocFlag.get());
}

// 1000:498C __HeapAlloc
uint32_t rt___HeapAlloc(uint32_t site, uint32_t /*size*/, uint16_t /*flags*/) {
    FrameGuard f(FR_rt___HeapAlloc, site);
    const uint32_t size = f.arg32(0);
    if (size == 0) return dxax(uint32_t{0});
    const uint16_t saved = gv::g_winAllocFlag;
    gv::g_winAllocFlag = f.arg16(4);
    stk_push16(cpu.si);
    cpu.ax = lo16(size);
    cpu.dx = hi16(size);
    const uint32_t p = rt___SubHeapAlloc(kSiteHeapAllocSub, size);
    cpu.si = stk_pop16();
    gv::g_winAllocFlag = saved;
    return dxax(p);
}

// 1000:49D5 __HeapCalloc: no check for a zero product, which still gets a
// 4-byte block. Sub-heap blocks are cleared here; direct blocks come zeroed
// from GlobalAlloc because of GMEM_ZEROINIT.
uint32_t rt___HeapCalloc(uint32_t site, uint32_t /*count*/, uint32_t /*size*/, uint16_t /*flags*/) {
    FrameGuard f(FR_rt___HeapCalloc, site);
    const uint32_t count = f.arg32(0);
    const uint32_t size = f.arg32(4);
    cpu.ax = lo16(count);
    cpu.dx = hi16(count);
    cpu.bx = lo16(size);
    cpu.cx = hi16(size);
    const uint32_t bytes = rt_N_LXMUL(kSiteHeapCallocMul, count, size);
    const uint16_t saved = gv::g_winAllocFlag;
    gv::g_winAllocFlag = u16(f.arg16(8) | kGmemZeroInit);
    const uint32_t p = rt___SubHeapAlloc(kSiteHeapCallocSub, bytes);
    gv::g_winAllocFlag = saved;
    if (hi16(bytes) == 0 && lo16(bytes) != 0xFFFF && p != 0)
        call_c(kSiteHeapCallocSet, rt__fmemset, p, int16_t{0}, lo16(bytes));
    return dxax(p);
}

// 1000:4A52 __HeapFree
void rt___HeapFree(uint32_t site, uint32_t /*pointer*/, uint16_t /*flags*/) {
    FrameGuard f(FR_rt___HeapFree, site);
    const uint32_t p = f.arg32(0);
    if (p == 0) return;
    const uint16_t saved = gv::g_winAllocFlag;
    gv::g_winAllocFlag = f.arg16(4);
    stk_push16(cpu.si);
    cpu.es = vm_sel(p);
    cpu.di = vm_off(p);
    rt___SubHeapFree(kSiteHeapFreeSub, p);
    cpu.si = stk_pop16();
    gv::g_winAllocFlag = saved;
}
