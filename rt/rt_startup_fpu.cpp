// The maths-coprocessor emulator's set-up and take-down, which exist here only
// as their stack effects (no coprocessor exceptions are ever raised), its
// exception callback, and the vector through which printf reaches the
// real-number conversion.
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"
#include "rt/rt_io_site.h"
#include "rt/rt_math.h"
#include "rt/rt_signal.h"
#include "rt/rt_startup.h"

using namespace gv;

namespace {

constexpr uint32_t kFpMathEntry = 0xFFF8'0001;
constexpr uint16_t kRealcvtOffset = 0x0221;
constexpr uint16_t kLibraryName = 0x4F92;

// One call of the emulator's service entry: services 0 (set-up), 2
// (take-down) and 3 (exception callback) are accepted and do nothing.
void fp_math(uint16_t service, uint32_t ret) {
    const uint16_t sp = cpu.sp;
    stk_push32(ret);
    if (service == 1 || service > 3)
        vm_fault(FaultKind::NotEmulated, service, "WIN87EM __fpMath service not emulated");
    cpu.sp = sp;
}

}  // namespace

// 1000:41B0 _Win87emInit
void rt__Win87emInit(uint32_t site) {
    FrameGuard f(FR_rt__Win87emInit, site);
    if (g_win87emLoadFlag != 0) {
        // The emulator library's load: its stack effect only.
        const uint16_t sp = cpu.sp;
        stk_push16(cpu.ds);
        stk_push16(kLibraryName);
        stk_push32(0x1000'41C1);
        cpu.sp = sp;
        cpu.ax = 0xFFF8;
    }
    g_fpMathEntry = kFpMathEntry;
    cpu.bx = 0;
    fp_math(0, 0x1000'41D4);
    cpu.dx = 0x1000;
    cpu.ax = 0x4198;
    cpu.bx = 3;
    fp_math(3, 0x1000'41E2);
}

// 1000:41A7 _Win87emTerminate
void rt__Win87emTerminate(uint32_t site) {
    FrameGuard f(FR_rt__Win87emTerminate, site);
    cpu.bx = 2;
    fp_math(2, 0x1000'41AF);
}

// 1000:4198 _Win87emExceptionCallback: the exception code is the word the
// emulator left on the stack.
void rt__Win87emExceptionCallback(uint32_t site) {
    FrameGuard f(FR_rt__Win87emExceptionCallback, site);
    cpu.ds = kSelDgroup;
    const int16_t code = static_cast<int16_t>(f.arg16(0));
    call_c(rt_near_site(FR_rt__Win87emExceptionCallback.address, 1), rt__FpeSignalDispatch, code);
}

// __CallRealCvtVector (entry not known; placeholder): a tail jump, so no frame
// of its own; the arguments lie on the stack as the caller pushed them.
void rt___CallRealCvtVector(uint32_t site) {
    const uint16_t vector = g_realcvtVector;
    if (vector != kRealcvtOffset)
        vm_fault(FaultKind::BadCall, vm_addr(0x1000, vector),
                 "g_realcvtVector does not hold a segment-1000 routine of rt's table");
    const uint32_t top = vm_addr(kSelDgroup, cpu.sp);
    rt___realcvt(site, mem_rd16(top), static_cast<int16_t>(mem_rd16(fp_add(top, 2))),
                 mem_rd32(fp_add(top, 4)), static_cast<int16_t>(mem_rd16(fp_add(top, 8))),
                 static_cast<int16_t>(mem_rd16(fp_add(top, 10))),
                 static_cast<int16_t>(mem_rd16(fp_add(top, 12))));
}
