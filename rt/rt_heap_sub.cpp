// The sub-heap allocator behind malloc and free: segments of at least 4,096
// bytes from locked global blocks, first fit with merging of free neighbours
// during the search, blocks cut from the top of a free block, and direct
// global blocks for large or special requests. Everything lives in emulated
// memory in the layout rt_heap.h describes, so the offsets a program sees
// are those of the 16-bit library.
#include "core/gen/zan_api.h"
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"
#include "platform/w16/kernel/kernel_misc.h"
#include "rt/rt_heap.h"

uint8_t g_seg_cf = 0;

namespace {

// Segment header fields.
constexpr uint16_t kSegNext = 0;
constexpr uint16_t kSegPrev = 4;
constexpr uint16_t kSegSize = 8;
constexpr uint16_t kSegFirstFree = 10;
constexpr uint16_t kSegFreeBytes = 12;
constexpr uint16_t kSegFirstBlock = 14;
constexpr uint16_t kSegOverhead = 16;  // header and end marker
// Block header fields and the segment header's offset kept in a used block.
constexpr uint16_t kBlockLink = 2;
constexpr uint16_t kBlockHeader = 4;
constexpr uint16_t kHeaderOffset = 0;
// List head fields.
constexpr uint16_t kHeadCount = 4;

constexpr uint16_t kMoveable = 2;  // GMEM_MOVEABLE
constexpr uint16_t kSmallSegment = 4096;

// Call sites. Known: the header loads and the KERNEL calls. The others: the
// calling statement's ordinal after the entry, plus 3 (near) or 5 (far).
constexpr uint32_t kSiteLoadHeaderGet = 0x1000'4693;
constexpr uint32_t kSiteAllocLoadHeader = 0x1000'471A;
constexpr uint32_t kSiteFreeLoadHeader = 0x1000'4880;
constexpr uint32_t kSiteGlobalAlloc = 0x1000'494B;
constexpr uint32_t kSiteGlobalLock = 0x1000'4955;
constexpr uint32_t kSiteGlobalHandle = 0x1000'4967;
constexpr uint32_t kSiteGlobalUnlock = 0x1000'4972;
constexpr uint32_t kSiteGlobalFree = 0x1000'4977;
constexpr uint32_t kSiteAllocSegBlock = 0x1000'46F7;
constexpr uint32_t kSiteAllocNewSegment = 0x1000'46FA;
constexpr uint32_t kSiteAllocDirect = 0x1000'46FB;
constexpr uint32_t kSiteAllocGiveBack = 0x1000'46FC;
constexpr uint32_t kSiteFreeDirect = 0x1000'4876;
constexpr uint32_t kSiteFreeSegment = 0x1000'4878;

uint16_t rd16(uint32_t base, uint16_t offset) {
    return mem_rd16(fp_add(base, offset));
}
uint32_t rd32(uint32_t base, uint16_t offset) {
    return mem_rd32(fp_add(base, offset));
}
void wr16(uint32_t base, uint16_t offset, uint16_t v) {
    mem_wr16(fp_add(base, offset), v);
}
void wr32(uint32_t base, uint16_t offset, uint32_t v) {
    mem_wr32(fp_add(base, offset), v);
}

void set_esdi(uint32_t p) {
    cpu.es = vm_sel(p);
    cpu.di = vm_off(p);
}

uint32_t load_header() {
    return rt___LoadSubHeapHeaderESDI(kSiteAllocLoadHeader);
}

// A fresh segment of size bytes at segment:0000, put first in the list.
void init_segment(uint32_t head, uint32_t segment, uint16_t size) {
    const uint32_t old_first = rd32(head, 0);
    wr32(segment, kSegNext, old_first);
    if (old_first != 0) wr32(old_first, kSegPrev, segment);
    wr32(segment, kSegPrev, 0);
    wr32(head, 0, segment);
    wr16(head, kHeadCount, u16(rd16(head, kHeadCount) + 1));
    wr16(segment, u16(size - 2), 0);  // end marker: a used block of size 0
    wr16(segment, kSegSize, size);
    wr16(segment, kSegFreeBytes, u16(size - kSegOverhead));
    wr16(segment, kSegFirstFree, kSegFirstBlock);
    wr16(segment, kSegFirstBlock, u16(size - kSegOverhead + 1));
    wr16(segment, kSegFirstBlock + kBlockLink, 0);
}

// A global block of its own, returned as selector:0000.
uint32_t alloc_direct(uint32_t size) {
    cpu.ax = lo16(size);
    cpu.dx = hi16(size);
    const uint32_t p = rt___GlobalAllocLock(kSiteAllocDirect, size);
    if (p == 0) return 0;
    if (vm_off(p) != 0) {
        cpu.es = vm_sel(p);
        rt___GlobalUnlockFreeES(kSiteAllocGiveBack, vm_sel(p));
        return 0;
    }
    return p;
}

}  // namespace

// 1000:441E __GetSubHeapHeader
uint32_t rt___GetSubHeapHeader(uint32_t site) {
    FrameGuard f(FR_rt___GetSubHeapHeader, site);
    return dxax(vm_addr(cpu.ds, vm_off(gv::g_subHeap.addr)));
}

// 1000:468C __LoadSubHeapHeaderESDI: DX and AX are kept on the stack around
// the call.
uint32_t rt___LoadSubHeapHeaderESDI(uint32_t site) {
    FrameGuard f(FR_rt___LoadSubHeapHeaderESDI, site);
    stk_push16(cpu.dx);
    stk_push16(cpu.ax);
    const uint32_t head = rt___GetSubHeapHeader(kSiteLoadHeaderGet);
    set_esdi(head);
    cpu.ax = stk_pop16();
    cpu.dx = stk_pop16();
    return head;
}

// 1000:4931 __GlobalAllocLock
uint32_t rt___GlobalAllocLock(uint32_t site, uint32_t size) {
    FrameGuard f(FR_rt___GlobalAllocLock, site);
    const uint16_t flags = u16(gv::g_winAllocFlag | kMoveable);
    const uint16_t handle = call_pascal(kSiteGlobalAlloc, API_GlobalAlloc, flags, size);
    if (handle == 0) return dxax(uint32_t{0});
    uint32_t p = call_pascal(kSiteGlobalLock, API_GlobalLock, handle);
    if (vm_off(p) != 0) p = vm_off(p);  // DX cleared
    return dxax(p);
}

// 1000:4961 __GlobalUnlockFreeES: the handle is pushed for both calls before
// the first; each call pops its own.
void rt___GlobalUnlockFreeES(uint32_t site, uint16_t selector) {
    FrameGuard f(FR_rt___GlobalUnlockFreeES, site);
    const uint16_t handle = lo16(call_pascal(kSiteGlobalHandle, API_GlobalHandle, selector));
    if (handle == 0) return;
    stk_push16(handle);  // GlobalFree's argument, already in place
    call_pascal(kSiteGlobalUnlock, API_GlobalUnlock, handle);
    stk_drop(2);
    call_pascal(kSiteGlobalFree, API_GlobalFree, handle);
}

// 1000:46F1 __SubHeapAlloc
uint32_t rt___SubHeapAlloc(uint32_t site, uint32_t size) {
    FrameGuard f(FR_rt___SubHeapAlloc, site);
    uint32_t p = 0;
    // Only plain (or zeroed) memory comes from the sub-heap; a block size that
    // needs 17 bits gets a global block of its own.
    const uint32_t rounded = size + 7;
    if ((gv::g_winAllocFlag & ~kGmemZeroInit) == 0 && hi16(rounded) == 0) {
        const uint16_t z = u16(rounded & 0xFFFC);
        for (;;) {
            const uint32_t head = load_header();
            for (uint32_t seg = rd32(head, 0); seg != 0; seg = rd32(seg, kSegNext)) {
                if (rd16(seg, kSegFreeBytes) < z) continue;
                set_esdi(seg);
                cpu.ax = z;
                p = rt___SubHeapSegAllocBlock(kSiteAllocSegBlock, seg, z);
                if (g_seg_cf) {
                    set_esdi(p);
                    return p;
                }
            }
            // No segment can serve: a new one of 4,096 bytes, or Z + 16
            // raised to a multiple of 256 up to 65,280.
            if (z > 65264) break;
            const uint16_t seg_size =
                z <= kSmallSegment - kSegOverhead ? kSmallSegment : u16((z + 271) & 0xFF00);
            cpu.ax = seg_size;
            cpu.dx = 0;
            const uint32_t seg = rt___GlobalAllocLock(kSiteAllocNewSegment, seg_size);
            if (vm_sel(seg) == 0) {
                set_esdi(0);
                return 0;
            }
            init_segment(head, seg, seg_size);
        }
    }
    p = alloc_direct(size);
    set_esdi(p);
    return p;
}

// 1000:47F2 __SubHeapSegAllocBlock: first fit along the address-ordered free
// list; a block that is too small first swallows the free blocks that follow
// it in memory.
uint32_t rt___SubHeapSegAllocBlock(uint32_t site, uint32_t segment, uint16_t z) {
    FrameGuard f(FR_rt___SubHeapSegAllocBlock, site);
    uint32_t link = fp_add(segment, kSegFirstFree);  // the word that points to the block
    for (uint16_t block = mem_rd16(link); block != 0; block = mem_rd16(link)) {
        const uint32_t b = vm_addr(vm_sel(segment), block);
        uint16_t bytes = u16(mem_rd16(b) - 1);
        for (;;) {
            if (z <= bytes) {
                wr16(segment, kSegFreeBytes, u16(rd16(segment, kSegFreeBytes) - z));
                uint32_t used = b;
                if (bytes == z) {
                    mem_wr16(b, z);
                    mem_wr16(link, rd16(b, kBlockLink));
                } else {
                    // Cut from the top; the free block keeps its place.
                    used = vm_addr(vm_sel(segment), u16(block + bytes - z));
                    mem_wr16(used, z);
                    mem_wr16(b, u16(bytes - z + 1));
                }
                wr16(used, kBlockLink, kHeaderOffset);
                const uint32_t p = fp_add(used, kBlockHeader);
                set_esdi(p);
                g_seg_cf = 1;
                return p;
            }
            const uint32_t next = vm_addr(vm_sel(segment), u16(block + bytes));
            const uint16_t next_word = mem_rd16(next);
            if ((next_word & 1) == 0) break;  // used: go on along the list
            // Merge the free follower, which is also the next block of the list.
            bytes = u16(bytes + next_word - 1);
            mem_wr16(b, u16(bytes + 1));
            wr16(b, kBlockLink, rd16(next, kBlockLink));
        }
        link = fp_add(b, kBlockLink);
    }
    g_seg_cf = 0;
    return 0;
}

// 1000:4870 __SubHeapFree
void rt___SubHeapFree(uint32_t site, uint32_t pointer) {
    FrameGuard f(FR_rt___SubHeapFree, site);
    const uint16_t sel = vm_sel(pointer);
    if (vm_off(pointer) == 0) {
        cpu.es = sel;
        rt___GlobalUnlockFreeES(kSiteFreeDirect, sel);
        return;
    }
    const uint32_t head = rt___LoadSubHeapHeaderESDI(kSiteFreeLoadHeader);
    const uint32_t b = fp_add(pointer, -kBlockHeader);
    const uint32_t segment = vm_addr(sel, rd16(b, kBlockLink));
    const uint16_t z = mem_rd16(b);
    const uint16_t free_bytes = u16(rd16(segment, kSegFreeBytes) + z);
    wr16(segment, kSegFreeBytes, free_bytes);
    const uint16_t count = rd16(head, kHeadCount);
    if (free_bytes == u16(rd16(segment, kSegSize) - kSegOverhead) && count >= 2) {
        // The whole segment is free and another one remains: give it back.
        const uint32_t next = rd32(segment, kSegNext);
        const uint32_t prev = rd32(segment, kSegPrev);
        // The 16-bit library wrote the previous pointer into the next segment
        // without looking: for the last segment of the list that was a write
        // through the null pointer. Only a real next segment is updated.
        if (next != 0) wr32(next, kSegPrev, prev);
        if (prev != 0) {
            wr32(prev, kSegNext, next);
        } else {
            wr32(head, 0, next);
            w16_debug_note("rt: the first heap segment was released");
        }
        cpu.es = sel;
        rt___GlobalUnlockFreeES(kSiteFreeSegment, sel);
        wr16(head, kHeadCount, u16(count - 1));
        return;
    }
    // Free, and into the address-ordered free list; neighbours are merged
    // only when an allocation needs them.
    mem_wr16(b, u16(z + 1));
    const uint16_t at = vm_off(b);
    uint32_t link = fp_add(segment, kSegFirstFree);
    uint16_t v = mem_rd16(link);
    while (u16(v - 1) < at) {
        link = vm_addr(sel, u16(v + kBlockLink));
        v = mem_rd16(link);
    }
    wr16(b, kBlockLink, v);
    mem_wr16(link, at);
}
