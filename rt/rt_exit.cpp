// The exit sequence: the atexit functions (last registered first), the
// #pragma exit table, the stream library's exit hooks, and DOS function 4Ch,
// which ends the process with the status's low byte.
#include "rt/rt_exit.h"

#include "core/gen/zan_dispatch.h"
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"
#include "rt/rt_io.h"
#include "rt/rt_io_site.h"
#include "rt/rt_startup.h"

using namespace gv;

namespace {

constexpr uint16_t kExitTable = 0x5140;
constexpr uint16_t kExitTableEnd = 0x5146;

}  // namespace

// __exit (entry not known; placeholder)
void rt___exit(uint32_t site, int16_t, int16_t, int16_t) {
    FrameGuard f(FR_rt___exit, site);
    // Pushed in the order status, quick, return flag: the last lies lowest.
    const int16_t return_flag = static_cast<int16_t>(f.arg16(0));
    const int16_t quick = static_cast<int16_t>(f.arg16(2));
    const int16_t status = static_cast<int16_t>(f.arg16(4));

    if (quick == 0) {
        while (_atexitcnt != 0) {
            --_atexitcnt;
            disp_call_VOIDFN(_atexittbl[_atexitcnt], 0x1000'129C);
        }
        call_c(0x1000'12A8, rt__cleanup);
        disp_call_VOIDFN(_exitbuf, 0x1000'12AC);
    }
    call_c(0x1000'12B1, rt__restorezero);
    call_c(0x1000'12B6, rt__checknull);
    if (return_flag != 0) return;
    if (quick == 0) {
        disp_call_VOIDFN(_exitfopen, 0x1000'12C4);
        disp_call_VOIDFN(_exitopen, 0x1000'12C8);
    }
    call_c(0x1000'12D0, rt__terminate, status);
}

// exit (entry not known; placeholder)
void rt_exit(uint32_t site, int16_t) {
    FrameGuard f(FR_rt_exit, site);
    const int16_t status = static_cast<int16_t>(f.arg16(0));
    call_pascal(0x1000'12E4, rt___exit, status, int16_t{0}, int16_t{0});
    vm_fault(FaultKind::NotEmulated, 0x1000'12E4, "exit: __exit returned");
}

// _exit (entry not known; placeholder)
void rt__exit(uint32_t site, int16_t) {
    FrameGuard f(FR_rt__exit, site);
    const int16_t status = static_cast<int16_t>(f.arg16(0));
    call_pascal(0x1000'12F8, rt___exit, status, int16_t{1}, int16_t{0});
    vm_fault(FaultKind::NotEmulated, 0x1000'12F8, "_exit: __exit returned");
}

// _terminate (entry not known; placeholder)
void rt__terminate(uint32_t site, int16_t) {
    FrameGuard f(FR_rt__terminate, site);
    const uint16_t status = f.arg16(0);
    cpu.ax = u16(0x4C00 | (status & 0xFF));
    rt_int21(cpu.ds);
    vm_fault(FaultKind::NotEmulated, 0x1000'00CF, "_terminate: INT 21h 4Ch returned");
}

// _cleanup (entry not known; placeholder)
void rt__cleanup(uint32_t site) {
    FrameGuard f(FR_rt__cleanup, site);
    cpu.es = kSelDgroup;
    cpu.si = kExitTable;
    cpu.di = kExitTableEnd;
    call_c(rt_near_site(FR_rt__cleanup.address, 1), rt_RunPragmaExitTable);
}

// _checknull (entry not known; placeholder)
void rt__checknull(uint32_t site) {
    FrameGuard f(FR_rt__checknull, site);
}

// _restorezero (entry not known; placeholder)
void rt__restorezero(uint32_t site) {
    FrameGuard f(FR_rt__restorezero, site);
}

// 1000:127E NullExitHook
void rt_NullExitHook(uint32_t site) {
    FrameGuard f(FR_rt_NullExitHook, site);
}
