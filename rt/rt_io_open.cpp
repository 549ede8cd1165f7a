// Opening, creating, closing and deleting files, and file attributes.
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"
#include "rt/rt_io.h"
#include "rt/rt_io_site.h"

using namespace gv;

namespace {

constexpr uint32_t kOpen = 0x1000'2AD9;
constexpr uint32_t kOpenTruncateSite = 0x1000'2BE8;  // the call of __DOStruncate

int16_t io_error(uint32_t site, int16_t code) {
    return call_pascal(site, rt___IOerror, code);
}

}  // namespace

// 1000:2AD9 open
int16_t rt_open(uint32_t site, uint32_t /*path*/, uint16_t /*oflag*/, uint16_t /*pmode*/) {
    FrameGuard f(FR_rt_open, site);
    const uint32_t path = f.arg32(0);
    uint16_t oflag = f.arg16(4);
    uint16_t pmode = f.arg16(6);

    // Up to 0x3FFF neither the text nor the binary bit is set, so the default mode in _fmode
    // supplies it.
    if (oflag <= 0x3FFF) oflag |= _fmode & (kO_TEXT | kO_BINARY);
    // Func 0 reads the attributes; -1 means the query failed and _doserrno holds the reason, which
    // the create branch examines.
    int16_t attr = call_c(rt_far_site(kOpen, 2), rt__chmod, path, int16_t{0}, uint16_t{0});
    int16_t handle = -1;
    bool created = false;

    if (oflag & kO_CREAT) {
        pmode &= _notUmask;
        // This does not return, but it sets _doserrno to 1. A missing file is then refused by the
        // test for 2 below, while an existing one can still be opened.
        if ((pmode & (kS_IWRITE | kS_IREAD)) == 0) io_error(rt_near_site(kOpen, 4), 1);
        if (attr == -1) {
            // Only DOS error 2, file not found, leads to a create; another code is reported again
            // and ends the call.
            if (_doserrno != 2) return ax(io_error(rt_near_site(kOpen, 5), _doserrno));
            // Without write permission the new file gets attribute 1, read-only.
            attr = (pmode & kS_IWRITE) ? 0 : 1;
            if ((oflag & kO_SHARE) == 0) {
                handle = call_pascal(rt_near_site(kOpen, 6), rt___DOScreate, path,
                                     static_cast<uint16_t>(attr));
                if (handle < 0) return ax(int16_t{-1});
                created = true;
            } else {
                // Created without sharing first, then opened below with the
                // sharing mode. A failed create ends here with its own error
                // (closing its -1 would only replace errno with EBADF).
                const int16_t h =
                    call_pascal(rt_near_site(kOpen, 7), rt___DOScreate, path, uint16_t{0});
                if (h < 0) return ax(int16_t{-1});
                // The file was made with attribute 0 so that the open below can still get write
                // access; a read-only attribute waits in attr until that open has succeeded.
                call_c(rt_far_site(kOpen, 8), rt__close, h);
            }
        } else if (oflag & kO_EXCL) {
            // Reached when the attribute query found the path: an exclusive create fails with code
            // 80, file exists.
            return ax(io_error(rt_near_site(kOpen, 9), 80));
        }
    }

    if (!created) {
        // _open stores its own _openfd entry, marked binary; the flags computed at the end of this
        // routine replace it.
        handle = call_c(rt_far_site(kOpen, 10), rt__open, path, oflag);
        if (handle < 0) return ax(handle);
        const uint16_t dev = static_cast<uint16_t>(
            call_c(rt_far_site(kOpen, 11), rt_ioctl, handle, int16_t{0}, uint32_t{0}, uint16_t{0}));
        // Bit 7 of the device word marks a character device, which is never truncated.
        if (dev & 0x80) {
            oflag |= kO_DEVICE;
            if (oflag & kO_BINARY) {  // raw mode for a binary device
                call_c(rt_far_site(kOpen, 12), rt_ioctl, handle, int16_t{1},
                       uint32_t{static_cast<uint16_t>((dev & 0xFF) | 0x20)}, uint16_t{0});
            }
        } else if (oflag & kO_TRUNC) {
            // The position is still 0 just after the open, so the write of 0 bytes empties the
            // file.
            call_pascal(kOpenTruncateSite, rt___DOStruncate, handle);
        }
        // The read-only attribute is set after the open, because DOS would refuse write access to
        // a file that already had it.
        if ((attr & 1) && (oflag & kO_CREAT) && (oflag & kO_SHARE)) {
            call_c(rt_far_site(kOpen, 13), rt__chmod, path, int16_t{1}, uint16_t{1});
        }
    }

    // Bits 8 to 10 are dropped because _openfd gives two of them other meanings: a leftover
    // kO_TRUNC would read as kO_EOF and make read return 0. For a writable file, oflag 0x4304
    // becomes 0x4004, then 0x5004 with kO_CHANGED and 0x5104 with kO_CREAT.
    uint16_t flags = static_cast<uint16_t>(oflag & 0xF8FF);
    if (oflag & (kO_CREAT | kO_TRUNC)) flags |= kO_CHANGED;
    if ((attr & 1) == 0) flags |= kO_CREAT;  // no read-only attribute
    rt_set_openfd(handle, flags);
    return ax(handle);
}

// 1000:2C4A _open
int16_t rt__open(uint32_t site, uint32_t /*path*/, uint16_t /*oflag*/) {
    FrameGuard f(FR_rt__open, site);
    const uint32_t path = f.arg32(0);
    const uint16_t oflag = f.arg16(4);
    // kO_WRONLY wins over kO_RDWR, and neither means read access. An oflag of 0x0042 gives AX
    // 0x3D41: write access with sharing bits 0x40.
    const uint16_t access = (oflag & kO_WRONLY) ? 1 : (oflag & kO_RDWR) ? 2 : 0;
    cpu.ax = static_cast<uint16_t>(0x3D00 | access | (oflag & kO_SHARE));
    cpu.dx = vm_off(path);
    if (rt_int21(vm_sel(path))) {
        return ax(
            call_pascal(rt_near_site(0x1000'2C4A, 1), rt___IOerror, static_cast<int16_t>(cpu.ax)));
    }
    const int16_t handle = static_cast<int16_t>(cpu.ax);
    // The mask keeps access, sharing, append, changed and device bits. The text bit is dropped, so
    // a handle opened directly through here is not translated.
    rt_set_openfd(handle, static_cast<uint16_t>((oflag & 0x38FF) | kO_BINARY));
    return ax(handle);
}

// 1000:2AAC __DOScreate
int16_t rt___DOScreate(uint32_t site, uint32_t /*path*/, uint16_t /*attr*/) {
    FrameGuard f(FR_rt___DOScreate, site);
    const uint16_t attr = f.arg16(0);
    const uint32_t path = f.arg32(2);
    // Service 3Ch also empties an existing file, so open calls this only after the attribute query
    // reported the file missing. The _openfd entry is left to the caller.
    cpu.ax = 0x3C00;
    cpu.cx = attr;
    cpu.dx = vm_off(path);
    if (rt_int21(vm_sel(path))) {
        return ax(
            call_pascal(rt_near_site(0x1000'2AAC, 1), rt___IOerror, static_cast<int16_t>(cpu.ax)));
    }
    return ax(static_cast<int16_t>(cpu.ax));
}

// 1000:2AC7 __DOStruncate
int16_t rt___DOStruncate(uint32_t site, int16_t /*handle*/) {
    FrameGuard f(FR_rt___DOStruncate, site);
    cpu.bx = f.arg16(0);
    cpu.cx = 0;  // a write of 0 bytes cuts the file at the current position
    // AH alone selects the service; AL keeps its earlier value.
    cpu.ax = static_cast<uint16_t>(0x4000 | (cpu.ax & 0xFF));
    rt_int21(cpu.ds);  // no error check
    return ax(static_cast<int16_t>(cpu.ax));
}

// 1000:1F7C close
int16_t rt_close(uint32_t site, int16_t /*handle*/) {
    FrameGuard f(FR_rt_close, site);
    const int16_t handle = static_cast<int16_t>(f.arg16(0));
    if (rt_bad_handle(handle)) {
        return ax(call_pascal(rt_near_site(0x1000'1F7C, 1), rt___IOerror, int16_t{6}));
    }
    // The flags are cleared before the DOS call, so they are gone even when closing fails; _close
    // by itself clears them only on success.
    rt_set_openfd(handle, 0);
    return ax(call_c(rt_far_site(0x1000'1F7C, 3), rt__close, handle));
}

// 1000:1FA6 _close
int16_t rt__close(uint32_t site, int16_t /*handle*/) {
    FrameGuard f(FR_rt__close, site);
    const int16_t handle = static_cast<int16_t>(f.arg16(0));
    cpu.bx = static_cast<uint16_t>(handle);
    cpu.ax = 0x3E00;
    if (rt_int21(cpu.ds)) {
        return ax(
            call_pascal(rt_near_site(0x1000'1FA6, 1), rt___IOerror, static_cast<int16_t>(cpu.ax)));
    }
    rt_set_openfd(handle, 0);
    return ax(int16_t{0});
}

// 1000:19A6 unlink
int16_t rt_unlink(uint32_t site, uint32_t /*path*/) {
    FrameGuard f(FR_rt_unlink, site);
    const uint32_t path = f.arg32(0);
    cpu.ax = 0x4100;
    cpu.dx = vm_off(path);
    if (rt_int21(vm_sel(path))) {
        return ax(
            call_pascal(rt_near_site(0x1000'19A6, 1), rt___IOerror, static_cast<int16_t>(cpu.ax)));
    }
    return ax(int16_t{0});
}

// 1000:1F5C _chmod
int16_t rt__chmod(uint32_t site, uint32_t /*path*/, int16_t /*func*/, uint16_t /*attr*/) {
    FrameGuard f(FR_rt__chmod, site);
    const uint32_t path = f.arg32(0);
    cpu.ax = static_cast<uint16_t>(0x4300 | (f.arg16(4) & 0xFF));
    cpu.cx = f.arg16(6);
    cpu.dx = vm_off(path);
    if (rt_int21(vm_sel(path))) {
        return ax(
            call_pascal(rt_near_site(0x1000'1F5C, 1), rt___IOerror, static_cast<int16_t>(cpu.ax)));
    }
    // For func 0 CX holds the file's attributes; open tests bit 0, read-only.
    return ax(static_cast<int16_t>(cpu.cx));
}
