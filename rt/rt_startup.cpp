// The program start of the run-time library: the task start, the
// uninitialised data, the BIOS tick count and DOS version, the Windows flags,
// the start-up table, then WinMain and exit with its result.
#include "rt/rt_startup.h"

#include "core/gen/zan_api.h"
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"
#include "platform/w16/kernel/dos_services.h"
#include "platform/w16/kernel/kernel_task.h"
#include "rt/rt_exit.h"
#include "rt/rt_io.h"

using namespace gv;

RtWinMainFn rt_winmain = nullptr;

namespace {

constexpr uint16_t kBssStart = 0x5146;  // the uninitialised data, up to the stack top
constexpr uint16_t kBssBytes = 0x6378;
constexpr uint16_t kStartupTable = 0x511C;
constexpr uint16_t kStartupTableEnd = 0x5140;
constexpr int16_t kTaskFailedStatus = 255;

// The stack effect of a call whose callee exists only as that effect: its
// arguments and return address are pushed and removed again.
void stack_effect(uint32_t ret, std::initializer_list<uint16_t> words) {
    const uint16_t sp = cpu.sp;
    for (uint16_t w : words) stk_push16(w);
    stk_push32(ret);
    cpu.sp = sp;
}

// Calls WinMain with the five words pushed for it (hInstance, hPrevInstance,
// the command line as _psp:_pszCmdline, nCmdShow); WinMain removes them.
int16_t call_winmain(uint32_t ret) {
    if (rt_winmain == nullptr) vm_fault(FaultKind::BadCall, ret, "rt_winmain holds no WinMain");
    const uint16_t sp0 = cpu.sp;
    stk_push16(_hInstance);
    stk_push16(_hPrev);
    stk_push16(_psp);
    stk_push16(_pszCmdline);
    stk_push16(static_cast<uint16_t>(_cmdShow.get()));
    const uint32_t top = vm_addr(kSelDgroup, cpu.sp);
    const uint16_t instance = mem_rd16(fp_add(top, 8));
    const uint16_t prev = mem_rd16(fp_add(top, 6));
    const uint32_t cmd_line = mk32(mem_rd16(fp_add(top, 4)), mem_rd16(fp_add(top, 2)));
    const int16_t cmd_show = static_cast<int16_t>(mem_rd16(top));
    const int16_t status = rt_winmain(ret, instance, prev, cmd_line, cmd_show);
    if (cpu.sp != sp0) vm_fault(FaultKind::NotPopped, ret, kTextNotPopped);
    return status;
}

}  // namespace

// rt_WinStartupEntry (entry not known; placeholder)
void rt_WinStartupEntry(uint32_t site) {
    FrameGuard f(FR_rt_WinStartupEntry, site);
    int16_t status = kTaskFailedStatus;
    uint32_t exit_site = 0x1000'00D7;

    // InitTask: the task's program segment prefix, environment and registers.
    TaskRegs regs;
    const uint16_t sp = cpu.sp;
    stk_push32(0x1000'0005);
    const int failed = w16_task_start(&regs);
    cpu.sp = sp;
    if (failed == 0 && regs.ax != 0) {
        cpu.ax = regs.ax;
        cpu.bx = regs.bx;
        cpu.cx = regs.cx;
        cpu.dx = regs.dx;
        cpu.si = regs.si;
        cpu.di = regs.di;
        cpu.es = regs.es;
        _psp = regs.es;
        _pszCmdline = regs.bx;
        _hPrev = regs.si;
        _hInstance = regs.di;
        _cmdShow = static_cast<int16_t>(regs.dx);

        mem_fill(vm_addr(kSelDgroup, kBssStart), 0, kBssBytes);
        cpu.es = cpu.ds;

        // WaitEvent(0) and InitApp(hInstance): their stack effect only.
        stack_effect(0x1000'0037, {0});
        cpu.ax = 0;
        stack_effect(0x1000'0040, {_hInstance});
        cpu.ax = 1;

        DosRegs clock;
        clock.ax = 0x0000;
        dos_int1a(&clock);
        cpu.ax = clock.ax;
        cpu.cx = clock.cx;
        cpu.dx = clock.dx;
        g_startupBiosTicks = mk32(clock.cx, clock.dx);
        if ((clock.ax & 0xFF) != 0)
            vm_fault(FaultKind::NotEmulated, 0x1000'0057,
                     "INT 1Ah reported a passed midnight (never emulated)");

        cpu.ax = 0x3000;
        rt_int21(cpu.ds);
        g_dosVersion = cpu.ax;

        const uint32_t flags = call_pascal(0x1000'006F, API_GetWinFlags);
        if (lo16(flags) & 0x0001) g_protectedModeFlag = 8;
        if (hi16(flags) & 0x0004) g_winFlagsHighBit2 = 1;

        cpu.ax = cpu.ds;
        cpu.es = cpu.ds;
        cpu.si = kStartupTable;
        cpu.di = kStartupTableEnd;
        call_c(0x1000'0093, rt_RunPragmaStartupTable);

        status = call_winmain(0x1000'00AC);
        cpu.ax = static_cast<uint16_t>(status);
        exit_site = 0x1000'00B2;
    }
    cpu.ax = static_cast<uint16_t>(status);
    call_c(exit_site, rt_exit, status);
    vm_fault(FaultKind::NotEmulated, exit_site, "exit returned");
}
