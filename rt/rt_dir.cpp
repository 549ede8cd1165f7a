// Directories and drives over the emulated DOS services: change and read the
// current directory, select and read the drive, the free space of a drive.
#include "rt/rt_dir.h"

#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"
#include "rt/rt_heap.h"
#include "rt/rt_io.h"
#include "rt/rt_io_site.h"

using namespace gv;

namespace {

// Each routine loads the emulated CPU's registers, issues INT 21h through rt_int21 and takes the
// answer back out of the registers. Arguments are read from the emulated frame by byte offset, not
// from the C++ parameters, which are left unnamed. Failures go through rt___IOerror or set errno_.
// The routines disagree on drive numbers: some count A: as 0 and others as 1. rt__chdrive and
// rt_getcwd are built from the simpler routines and call them through call_c.
constexpr int16_t kErrInvalidDrive = 19;
constexpr int16_t kErrNoMemory = 8;
constexpr int16_t kErrRange = 34;
constexpr int16_t kCwdLocal = -66;  // getcwd's 66-byte text buffer
constexpr uint16_t kCwdBytes = 66;

}  // namespace

// chdir (entry not known; placeholder)
int16_t rt_chdir(uint32_t site, uint32_t) {
    FrameGuard f(FR_rt_chdir, site);
    const uint32_t path = f.arg32(0);
    // DOS function 3Bh takes the path in DS:DX, so the path's selector goes to rt_int21 as the
    // data segment. When that call gives nonzero, AX holds the DOS error code.
    cpu.ax = 0x3B00;
    cpu.dx = vm_off(path);
    if (rt_int21(vm_sel(path)))
        return call_pascal(rt_near_site(FR_rt_chdir.address, 1), rt___IOerror,
                           static_cast<int16_t>(cpu.ax));
    return ax(int16_t{0});
}

// _dos_setdrive (entry not known; placeholder)
void rt__dos_setdrive(uint32_t site, uint16_t, uint32_t) {
    FrameGuard f(FR_rt__dos_setdrive, site);
    const uint16_t drive = f.arg16(0);
    const uint32_t count = f.arg32(2);
    cpu.ax = 0x0E00;
    // DOS counts drives from 0 and the caller from 1: drive 3, C:, becomes 2 in DL.
    cpu.dx = u16(drive - 1) & 0xFF;
    rt_int21(cpu.ds);
    // DOS returns the number of logical drives in AL; the mask drops what AH holds.
    mem_wr16(count, cpu.ax & 0xFF);
}

// _dos_getdrive (entry not known; placeholder)
void rt__dos_getdrive(uint32_t site, uint32_t) {
    FrameGuard f(FR_rt__dos_getdrive, site);
    const uint32_t drive = f.arg32(0);
    cpu.ax = 0x1900;
    rt_int21(cpu.ds);
    // Function 19h gives 0 for A:, so 1 is added to match the numbering of rt__dos_setdrive.
    mem_wr16(drive, u16((cpu.ax & 0xFF) + 1));
}

// _chdrive (entry not known; placeholder)
int16_t rt__chdrive(uint32_t site, int16_t) {
    FrameGuard f(FR_rt__chdrive, site);
    const int16_t drive = static_cast<int16_t>(f.arg16(0));
    const uint32_t entry = FR_rt__chdrive.address;
    Mem<uint16_t> drives = f.local<uint16_t>(-2);
    Mem<uint16_t> current = f.local<uint16_t>(-4);
    // Setting the drive reports no error, so the current drive is read back and compared; a drive
    // that DOS did not select gives -1. The drive count is stored in a local and not used.
    call_c(rt_far_site(entry, 1), rt__dos_setdrive, static_cast<uint16_t>(drive), drives.addr);
    call_c(rt_far_site(entry, 2), rt__dos_getdrive, current.addr);
    return ax(current == static_cast<uint16_t>(drive) ? int16_t{0} : int16_t{-1});
}

// _getdrive (entry not known; placeholder)
int16_t rt__getdrive(uint32_t site) {
    FrameGuard f(FR_rt__getdrive, site);
    cpu.ax = 0x1900;
    rt_int21(cpu.ds);
    return ax(i16((cpu.ax & 0xFF) + 1));
}

// getdisk (entry not known; placeholder)
int16_t rt_getdisk(uint32_t site) {
    FrameGuard f(FR_rt_getdisk, site);
    cpu.ax = 0x1900;
    rt_int21(cpu.ds);
    // Counted from 0, unlike rt__getdrive; rt_getcwd relies on this when it adds the number to
    // 'A'.
    return ax(i16(cpu.ax & 0xFF));
}

// _dos_getdiskfree (entry not known; placeholder)
uint16_t rt__dos_getdiskfree(uint32_t site, uint16_t, uint32_t) {
    FrameGuard f(FR_rt__dos_getdiskfree, site);
    const uint16_t drive = f.arg16(0);
    const uint32_t record = f.arg32(2);
    cpu.ax = 0x3600;
    // Here 0 means the current drive and 1 means A:.
    cpu.dx = drive & 0xFF;
    rt_int21(cpu.ds);
    // DOS signals an invalid drive with 0xFFFF in AX; the record is then left unwritten.
    if (cpu.ax == 0xFFFF) {
        errno_ = kErrInvalidDrive;
        return ax(static_cast<uint16_t>(kErrInvalidDrive));
    }
    // The order is total clusters, free clusters, sectors per cluster, bytes per sector. With 1000
    // free clusters, 4 sectors each and 512 bytes per sector, 2048000 bytes are free.
    mem_wr16(record, cpu.dx);
    mem_wr16(fp_add(record, 2), cpu.bx);
    mem_wr16(fp_add(record, 4), cpu.ax);
    mem_wr16(fp_add(record, 6), cpu.cx);
    return ax(uint16_t{0});
}

// getcurdir (entry not known; placeholder)
int16_t rt_getcurdir(uint32_t site, int16_t, uint32_t) {
    FrameGuard f(FR_rt_getcurdir, site);
    const uint16_t drive = f.arg16(0);
    const uint32_t buffer = f.arg32(2);
    cpu.ax = 0x4700;
    cpu.dx = drive & 0xFF;
    // Function 47h writes to DS:SI and leaves out the drive letter and the leading backslash,
    // which is why rt_getcwd puts them in itself.
    cpu.si = vm_off(buffer);
    if (rt_int21(vm_sel(buffer)))
        return call_pascal(rt_near_site(FR_rt_getcurdir.address, 1), rt___IOerror,
                           static_cast<int16_t>(cpu.ax));
    return ax(int16_t{0});
}

// getcwd (entry not known; placeholder)
uint32_t rt_getcwd(uint32_t site, uint32_t, int16_t) {
    FrameGuard f(FR_rt_getcwd, site);
    uint32_t buffer = f.arg32(0);
    const int16_t size = static_cast<int16_t>(f.arg16(4));
    const uint32_t entry = FR_rt_getcwd.address;
    const uint32_t text = f.addr(kCwdLocal);

    const int16_t disk = call_c(rt_far_site(entry, 1), rt_getdisk);
    // Drive 2 gives 'C', so the text starts as "C:\" and rt_getcurdir appends the path at offset
    // 3. Its drive argument 0 means the current drive.
    mem_wr8(text, u8('A' + disk));
    mem_wr8(fp_add(text, 1), ':');
    mem_wr8(fp_add(text, 2), '\\');
    if (call_c(rt_far_site(entry, 2), rt_getcurdir, int16_t{0}, fp_add(text, 3)) == -1)
        return dxax(uint32_t{0});

    uint16_t length = 0;
    while (length < kCwdBytes && mem_rd8(fp_add(text, length)) != 0) ++length;
    // The length leaves out the NUL, so the size must be larger: "C:\GAMES" has 8 characters and
    // needs 9. The comparison is signed, so a negative size is refused as well. It comes before
    // the allocation, so this failure has nothing to free.
    if (static_cast<int32_t>(length) >= size) {
        errno_ = kErrRange;
        return dxax(uint32_t{0});
    }
    if (buffer == 0) {
        // Without a caller's buffer, the full requested size is allocated, not just the length of
        // the text, and the block then belongs to the caller.
        buffer = call_c(rt_far_site(entry, 3), rt_malloc, static_cast<uint16_t>(size));
        if (buffer == 0) {
            errno_ = kErrNoMemory;
            return dxax(uint32_t{0});
        }
    }
    // The extra byte copies the NUL.
    mem_copy(buffer, text, length + 1u);
    return dxax(buffer);
}
