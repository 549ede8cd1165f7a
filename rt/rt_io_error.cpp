// errno from DOS error codes, and the INT 21h gate of the run-time routines.
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"
#include "platform/w16/kernel/dos_services.h"
#include "rt/rt_io.h"

using namespace gv;

int rt_int21(uint16_t ds) {
    DosRegs r;
    r.ax = cpu.ax;
    r.bx = cpu.bx;
    r.cx = cpu.cx;
    r.dx = cpu.dx;
    r.si = cpu.si;
    r.di = cpu.di;
    r.ds = ds;
    r.es = cpu.es;
    dos_int21(&r);
    cpu.ax = r.ax;
    cpu.bx = r.bx;
    cpu.cx = r.cx;
    cpu.dx = r.dx;
    cpu.si = r.si;
    cpu.di = r.di;
    cpu.es = r.es;
    return r.carry ? 1 : 0;
}

// 1000:151A __IOerror
int16_t rt___IOerror(uint32_t site, int16_t /*code*/) {
    FrameGuard f(FR_rt___IOerror, site);
    int32_t code = static_cast<int16_t>(f.arg16(0));
    if (code < 0) {
        if (-code <= 48) {  // a negated errno value
            _doserrno = -1;
            errno_ = static_cast<int16_t>(-code);
            return ax(int16_t{-1});
        }
        code = 87;
    } else if (code > 88) {
        code = 87;
    }
    _doserrno = static_cast<int16_t>(code);
    errno_ = static_cast<int16_t>(_dosErrorToSV[code].get());  // a signed byte
    return ax(int16_t{-1});
}
