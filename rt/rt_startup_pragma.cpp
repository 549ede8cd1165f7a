// The #pragma startup and exit tables: 6-byte entries (kind, priority,
// address) run one at a time, the start-up table lowest priority first, the
// exit table highest first, each entry marked as run before it is called.
#include "core/gen/zan_dispatch.h"
#include "core/gen/zan_frames.h"
#include "platform/vm/vm_xlat.h"
#include "rt/rt_exit.h"
#include "rt/rt_startup.h"
#include "rt/rt_stream.h"

namespace {

enum class Order { LowestFirst, HighestFirst };

// The next entry to run between first and end (offsets in the selector), or
// -1 when every entry has run. Lowest first: the first of equal priorities;
// highest first: the last of them.
int32_t next_entry(uint16_t sel, uint16_t first, uint16_t end, Order order) {
    int32_t best = -1;
    uint8_t best_priority = 0;
    for (uint32_t e = first; e < end; e += kPragmaEntryBytes) {
        const uint32_t at = vm_addr(sel, static_cast<uint16_t>(e));
        if (mem_rd8(at) == kPragmaDone) continue;
        const uint8_t priority = mem_rd8(fp_add(at, 1));
        const bool better = best < 0 || (order == Order::LowestFirst ? priority < best_priority
                                                                     : priority >= best_priority);
        if (better) {
            best = static_cast<int32_t>(e);
            best_priority = priority;
        }
    }
    return best;
}

// Calls the entry of that kind: far routines through the dispatch table,
// near ones by their offset among the run-time's own.
void call_entry(uint32_t at, uint8_t kind, uint32_t far_ret, uint32_t near_ret) {
    if (kind != kPragmaNear) {
        disp_call_VOIDFN(mem_rd32(fp_add(at, 2)), far_ret);
        return;
    }
    const uint16_t offset = mem_rd16(fp_add(at, 2));
    switch (offset) {
        case kNearWin87emInit:
            call_c(near_ret, rt__Win87emInit);
            break;
        case kNearWin87emTerminate:
            call_c(near_ret, rt__Win87emTerminate);
            break;
        case kNearSetupio:
            call_c(near_ret, rt__setupio);
            break;
        default:
            vm_fault(FaultKind::BadCall, vm_addr(0x1000, offset),
                     "near #pragma entry that is not in rt's segment-1000 table");
    }
}

void run_table(Order order, uint32_t far_ret, uint32_t near_ret) {
    const uint16_t sel = cpu.es;
    const uint16_t first = cpu.si;
    const uint16_t end = cpu.di;
    for (;;) {
        const int32_t e = next_entry(sel, first, end, order);
        if (e < 0) return;
        const uint32_t at = vm_addr(sel, static_cast<uint16_t>(e));
        const uint8_t kind = mem_rd8(at);
        mem_wr8(at, kPragmaDone);
        stk_push16(cpu.es);
        call_entry(at, kind, far_ret, near_ret);
        cpu.es = stk_pop16();
    }
}

}  // namespace

// rt_RunPragmaStartupTable (entry not known; placeholder)
void rt_RunPragmaStartupTable(uint32_t site) {
    FrameGuard f(FR_rt_RunPragmaStartupTable, site);
    run_table(Order::LowestFirst, 0x1000'0117, 0x1000'011E);
}

// rt_RunPragmaExitTable (entry not known; placeholder)
void rt_RunPragmaExitTable(uint32_t site) {
    FrameGuard f(FR_rt_RunPragmaExitTable, site);
    run_table(Order::HighestFirst, 0x1000'0158, 0x1000'015F);
}
