// Positioning, end-of-file and device queries on a handle.
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_mem.h"
#include "platform/vm/vm_xlat.h"
#include "rt/rt_io.h"
#include "rt/rt_io_site.h"

using namespace gv;

namespace {

// Reports the DOS error code still in cpu.ax and returns -1, so it must run right after the failed
// service, before another call overwrites AX.
int16_t io_error_ax(uint32_t site) {
    return call_pascal(site, rt___IOerror, static_cast<int16_t>(cpu.ax));
}

// Service 42h: the new position, or false after a carry.
bool seek_service(int16_t handle, uint8_t whence, int32_t offset, uint32_t *pos) {
    // On a carry *pos stays unwritten and AX keeps the error code for io_error_ax.
    cpu.ax = static_cast<uint16_t>(0x4200 | whence);
    cpu.bx = static_cast<uint16_t>(handle);
    cpu.cx = hi16(static_cast<uint32_t>(offset));
    cpu.dx = lo16(static_cast<uint32_t>(offset));
    if (rt_int21(cpu.ds)) return false;
    *pos = mk32(cpu.dx, cpu.ax);
    return true;
}

// One bit per func: a set bit leaves DS:DX as the caller had them, a clear one loads them from
// argdx. For func 1, 0xC7C1 >> 1 is even, so argdx is used.
constexpr uint16_t kIoctlKeepsDs = 0xC7C1;  // funcs 0, 6, 7, 8, 9, 10, 14, 15

}  // namespace

// 1000:161C lseek
int32_t rt_lseek(uint32_t site, int16_t /*handle*/, int32_t /*offset*/, int16_t /*whence*/) {
    FrameGuard f(FR_rt_lseek, site);
    const int16_t handle = static_cast<int16_t>(f.arg16(0));
    const int32_t offset = static_cast<int32_t>(f.arg32(2));
    const uint16_t whence = f.arg16(6);
    // read returns 0 while this flag is set, so a seek clears it, even one that then fails. For
    // the same reason read sets the flag only after its own seek back to a Ctrl-Z.
    rt_set_openfd(handle, rt_openfd(handle) & ~kO_EOF);
    uint32_t pos = 0;
    if (!seek_service(handle, static_cast<uint8_t>(whence), offset, &pos)) {
        io_error_ax(rt_near_site(0x1000'161C, 2));
        return dxax(int32_t{-1});
    }
    return dxax(static_cast<int32_t>(pos));
}

// 1000:201E eof
int16_t rt_eof(uint32_t site, int16_t /*handle*/) {
    FrameGuard f(FR_rt_eof, site);
    constexpr uint32_t kEof = 0x1000'201E;
    const int16_t handle = static_cast<int16_t>(f.arg16(0));
    if (rt_bad_handle(handle)) {
        return ax(call_pascal(rt_near_site(kEof, 1), rt___IOerror, int16_t{6}));
    }
    // After a Ctrl-Z the position may lie before the physical end, so the flag decides before
    // positions are compared.
    if (rt_openfd(handle) & kO_EOF) return ax(int16_t{1});
    cpu.ax = 0x4400;
    cpu.bx = static_cast<uint16_t>(handle);
    if (rt_int21(cpu.ds)) return ax(io_error_ax(rt_near_site(kEof, 3)));
    if (cpu.dx & 0x80) return ax(int16_t{0});  // a device never ends
    uint32_t here = 0;
    uint32_t end = 0;
    uint32_t back = 0;
    // Finding the end moves the file position, so it is noted first and restored last. At 100 in a
    // file of 250 bytes, here is 100, end is 250 and the result is 0.
    if (!seek_service(handle, 1, 0, &here)) return ax(io_error_ax(rt_near_site(kEof, 5)));
    if (!seek_service(handle, 2, 0, &end)) return ax(io_error_ax(rt_near_site(kEof, 6)));
    if (!seek_service(handle, 0, static_cast<int32_t>(here), &back)) {
        return ax(io_error_ax(rt_near_site(kEof, 7)));
    }
    // An empty file (0 >= 0) and a position past the end both give 1.
    return ax(static_cast<int16_t>(static_cast<int32_t>(here) >= static_cast<int32_t>(end)));
}

// 1000:1566 isatty
int16_t rt_isatty(uint32_t site, int16_t /*handle*/) {
    FrameGuard f(FR_rt_isatty, site);
    cpu.ax = 0x4400;
    cpu.bx = f.arg16(0);
    rt_int21(cpu.ds);  // no carry check: DX as the service left it
    return ax(static_cast<int16_t>(cpu.dx & 0x80));
}

// 1000:4252 ioctl
int16_t rt_ioctl(uint32_t site, int16_t /*handle*/, int16_t /*func*/, uint32_t /*argdx*/,
                 uint16_t /*argcx*/) {
    FrameGuard f(FR_rt_ioctl, site);
    const uint16_t handle = f.arg16(0);
    const uint16_t func = f.arg16(2);
    const uint32_t argdx = f.arg32(4);
    const uint16_t argcx = f.arg16(8);
    uint16_t ds = cpu.ds;
    uint16_t dx = cpu.dx;
    // The range test comes first, so the shift count stays within 0 to 15.
    if (func > 15 || ((kIoctlKeepsDs >> func) & 1) == 0) {
        ds = vm_sel(argdx);
        dx = vm_off(argdx);
        if (g_protectedModeFlag != 0 && !vm_verr(ds)) {
            return ax(call_pascal(rt_near_site(0x1000'4252, 2), rt___IOerror, int16_t{19}));
        }
    }
    cpu.ax = static_cast<uint16_t>(0x4400 | (func & 0xFF));
    cpu.bx = handle;
    cpu.cx = argcx;
    cpu.dx = dx;
    rt_int21(ds);  // the carry is not looked at
    // rt_open tests bit 7 of this word to recognise a device.
    if (func == 0) return ax(static_cast<int16_t>(cpu.dx));
    return ax(static_cast<int16_t>(cpu.ax));
}
