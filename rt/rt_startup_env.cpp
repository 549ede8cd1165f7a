// The start-up routines of the command line and the environment: the
// program's path in _argv0, the size of the DOS environment block, and the
// environ array over a copy of that block.
#include "core/gen/zan_api.h"
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"
#include "rt/rt_exit.h"
#include "rt/rt_heap.h"
#include "rt/rt_io_site.h"
#include "rt/rt_mem.h"
#include "rt/rt_signal.h"
#include "rt/rt_startup.h"

using namespace gv;

namespace {

// Three start-up steps hand their results on through globals. The program path goes into a malloc
// block kept in _argv0. The environment scan measures the DOS block and leaves its length,
// selector and table size, from which the last step copies the block and builds environ, so the
// scan has to run first.
constexpr uint16_t kArgv0Bytes = 81;
constexpr uint32_t kArgv0NoMemory = 0x1420'4F9E;  // the message of a failed allocation
constexpr uint16_t kAllocForEnvironment = 0x2000;
constexpr int16_t kSpareEnvSlots = 4;

}  // namespace

// 1000:42D8 _setargv0
void rt__setargv0(uint32_t site) {
    FrameGuard f(FR_rt__setargv0, site);
    const uint32_t entry = FR_rt__setargv0.address;
    const uint32_t path = call_c(rt_far_site(entry, 1), rt_malloc, kArgv0Bytes);
    _argv0 = path;
    if (path == 0) call_c(rt_far_site(entry, 2), rt__ErrorExit, kArgv0NoMemory, int16_t{3});
    // The length passed is 80, one less than the block, which leaves a byte spare.
    call_pascal(rt_far_site(entry, 3), API_GetModuleFileName, _hInstance.get(), _argv0.get(),
                int16_t{kArgv0Bytes - 1});
}

// 1000:4316 _ScanDosEnvironment
void rt__ScanDosEnvironment(uint32_t site) {
    FrameGuard f(FR_rt__ScanDosEnvironment, site);
    const uint32_t env =
        call_pascal(rt_far_site(FR_rt__ScanDosEnvironment.address, 1), API_GetDOSEnvironment);
    uint16_t off = 0;
    int16_t count = 0;
    // The block is a run of zero-terminated strings closed by an empty one. For A=1 and B=2 the
    // scan stops at off 8 with count 2, giving _envSize 8 and _envLng 9, the closing zero
    // included.
    while (mem_rd8(fp_add(env, off)) != 0) {
        while (mem_rd8(fp_add(env, off)) != 0) off = u16(off + 1);
        off = u16(off + 1);
        count = i16(count + 1);
    }
    _envSize = i16(4 * count);
    _envLng = u16(off + 1);
    // Only the selector is kept; _setenvp copies from offset 0, so the block has to begin there.
    _envseg = vm_sel(env);
}

// 1000:4366 _setenvp
void rt__setenvp(uint32_t site) {
    FrameGuard f(FR_rt__setenvp, site);
    const uint32_t entry = FR_rt__setenvp.address;
    const uint16_t kept_flags = g_winAllocFlag;
    // The extra bit stays set across both allocations, and the saved flags come back at the end.
    g_winAllocFlag = u16(kept_flags | kAllocForEnvironment);

    const uint32_t copy = call_c(rt_far_site(entry, 1), rt_malloc, _envLng.get());
    if (copy == 0) call_c(rt_far_site(entry, 2), rt_abort);
    call_c(rt_far_site(entry, 3), rt_movedata, _envseg.get(), uint16_t{0}, vm_sel(copy),
           vm_off(copy), _envLng.get());

    // _envSize counts bytes of 4-byte pointers, so 8 means two strings.
    const int16_t strings = i16(_envSize / 4);
    // calloc zeroes the slots, so the first spare one ends the list with a null pointer.
    const uint32_t slots =
        call_c(rt_far_site(entry, 4), rt_calloc, u16(strings + kSpareEnvSlots), uint16_t{4});
    environ = slots;
    if (slots == 0) call_c(rt_far_site(entry, 5), rt_abort);

    uint32_t at = copy;
    for (int16_t i = 0; i < strings; ++i) {
        mem_wr32(fp_add(slots, 4 * i), at);
        while (mem_rd8(at) != 0) at = fp_add(at, 1);
        at = fp_add(at, 1);
    }
    // The size now covers the spare slots too: 8 becomes 24.
    _envSize = i16(_envSize + 4 * kSpareEnvSlots);
    g_winAllocFlag = kept_flags;
}
