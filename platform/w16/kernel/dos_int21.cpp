/*
 * Answers the emulated program's INT 21h and INT 1Ah calls. Inputs are read from a register block
 * and results written back into it; AH picks the service. File services hand their work to the
 * handle functions, whose DosError finish turns into the carry flag and an error code in AX. The
 * current directory in g_dos_cwd is shared with those functions. A service that is not handled
 * ends in vm_fault.
 */
#include <cstring>

#include "platform/host/host.h"
#include "platform/host/host_files.h"
#include "platform/vm/vm_fault.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/kernel/dos_services.h"
#include "platform/w16/kernel/kernel_calls.h"

namespace {

constexpr uint8_t kDriveC = 2;  // drive numbers count from A: = 0

uint8_t hi(uint16_t v) {
    return static_cast<uint8_t>(v >> 8);
}
uint8_t lo(uint16_t v) {
    return static_cast<uint8_t>(v);
}
uint16_t word(uint8_t h, uint8_t l) {
    return static_cast<uint16_t>(h << 8 | l);
}
void set_al(DosRegs *r, uint8_t al) {
    r->ax = word(hi(r->ax), al);
}

void ok(DosRegs *r) {
    r->carry = 0;
}
// Overwrites the whole of AX, so a service must read its AH and AL inputs before it fails.
void fail(DosRegs *r, DosError e) {
    r->ax = static_cast<uint16_t>(e);
    r->carry = 1;
}
// On success AX is left alone; a service that returns a value there stores it itself.
void finish(DosRegs *r, DosError e) {
    if (e == DosError::None) {
        ok(r);
    } else {
        fail(r, e);
    }
}

uint32_t ds_dx(const DosRegs *r) {
    return vm_addr(r->ds, r->dx);
}

// A drive given in DL as 0 (the current one) or 3 (C:).
bool names_drive_c(uint8_t dl) {
    return dl == 0 || dl == kDriveC + 1;
}

void change_directory(DosRegs *r) {
    // Only the directory is wanted, so no room is given for a name. g_dos_cwd changes only when
    // the path resolves to a directory.
    DosResolved p = dos_resolve(ds_dx(r), g_dos_cwd, nullptr, 0);
    if (p.error != DosError::None || !p.is_dir) {
        // A file, and a missing file, are both "path not found" here.
        fail(r, DosError::PathNotFound);
        return;
    }
    g_dos_cwd = p.dir;
    ok(r);
}

void open_or_create(DosRegs *r, uint8_t access, bool create) {
    uint16_t handle = 0;
    DosError e = dos_open_file(ds_dx(r), access, create, &handle);
    if (e == DosError::None) r->ax = handle;
    finish(r, e);
}

void delete_file(DosRegs *r) {
    char name[kDosNameMax + 1];
    DosResolved p = dos_resolve(ds_dx(r), g_dos_cwd, name, sizeof name);
    if (p.error != DosError::None) return fail(r, p.error);
    if (p.is_dir) return fail(r, DosError::AccessDenied);
    if (host_file_delete(name) == 0) return ok(r);
    // The existence is asked only after the delete failed, to choose between the two error codes.
    fail(r, host_file_exists(name) ? DosError::AccessDenied : DosError::FileNotFound);
}

void file_attributes(DosRegs *r) {
    char name[kDosNameMax + 1];
    DosResolved p = dos_resolve(ds_dx(r), g_dos_cwd, name, sizeof name);
    if (p.error != DosError::None) return fail(r, p.error);
    if (!p.is_dir && !host_file_exists(name)) return fail(r, DosError::FileNotFound);
    // Only AL 0 reads the attributes into CX; other values of AL just have the path checked.
    if (lo(r->ax) == 0) r->cx = p.is_dir ? 0x10 : 0x20;  // directory or archive bit
    ok(r);
}

void ioctl(DosRegs *r) {
    uint8_t al = lo(r->ax);
    if (al > 1) return fail(r, DosError::InvalidFunction);
    if (r->bx >= kDosHandles || !g_dos_handles[r->bx].in_use) {
        return fail(r, DosError::InvalidHandle);
    }
    if (al == 0) {
        const DosHandle &h = g_dos_handles[r->bx];
        uint16_t info = 0;
        if (h.device) {
            info = r->bx <= 2 ? 0x80D3 : 0x80C0;
        } else {
            // dos_write sets the mark, also when it only truncates, so a file just created still
            // reports 0x0042.
            info = h.written ? 0x0002 : 0x0042;  // bit 6: not written; drive C:
        }
        r->ax = info;
        r->dx = info;
    }
    ok(r);
}

void current_directory(DosRegs *r) {
    if (!names_drive_c(lo(r->dx))) return fail(r, DosError::InvalidDrive);
    const char *text = g_dos_cwd == DosDir::Game ? "ZAN" : "";
    // The length includes the terminating zero: "ZAN" puts four bytes at DS:SI. The text carries
    // no drive and no leading backslash.
    mem_write_bytes(vm_addr(r->ds, r->si), text, static_cast<uint32_t>(std::strlen(text) + 1));
    r->ax = 0x0100;
    ok(r);
}

void read_or_write(DosRegs *r, bool write) {
    uint16_t done = 0;
    DosError e =
        write ? dos_write(r->bx, ds_dx(r), r->cx, &done) : dos_read(r->bx, ds_dx(r), r->cx, &done);
    if (e == DosError::None) r->ax = done;
    finish(r, e);
}

void seek(DosRegs *r) {
    uint32_t pos = 0;
    // CX:DX is one signed 32-bit offset: CX 0xFFFF with DX 0xFFF6 moves by -10. The new position
    // goes back in DX:AX, high word in DX.
    int32_t offset = static_cast<int32_t>(static_cast<uint32_t>(r->cx) << 16 | r->dx);
    DosError e = dos_seek(r->bx, lo(r->ax), offset, &pos);
    if (e == DosError::None) {
        r->dx = static_cast<uint16_t>(pos >> 16);
        r->ax = static_cast<uint16_t>(pos);
    }
    finish(r, e);
}

}  // namespace

// Scales the time of day from 8640000 hundredths to 1573040 ticks a day, rounding down: noon is
// 4320000 hundredths and gives 786520, and the last hundredth of the day gives 1573039. The
// product needs 64 bits, as it passes 32 bits within the first minute.
uint32_t dos_ticks_since_midnight(const HostDateTime &t) {
    uint64_t hundredths =
        ((static_cast<uint64_t>(t.hour) * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
    return static_cast<uint32_t>(hundredths * 1573040 / 8640000);
}

void dos_int21(DosRegs *r) {
    switch (hi(r->ax)) {
        case 0x0E:  // select disk: only C: exists; any drive is accepted
            set_al(r, 5);
            return ok(r);
        case 0x19:  // current disk
            set_al(r, kDriveC);
            return ok(r);
        case 0x2A: {  // get date
            HostDateTime t;
            host_local_datetime(&t);
            r->cx = t.year;
            r->dx = word(t.month, t.day);
            set_al(r, t.weekday);
            return ok(r);
        }
        case 0x2C: {  // get time
            // Both calls come before the clock is read, so the time returned includes what they
            // took.
            w16_present(0);
            w16_obs_tick();
            HostDateTime t;
            host_local_datetime(&t);
            r->cx = word(t.hour, t.minute);
            r->dx = word(t.second, t.hundredths);
            return ok(r);
        }
        case 0x30:  // DOS version 5.0
            r->ax = 0x0005;
            r->bx = 0xFF00;
            r->cx = 0;
            return ok(r);
        case 0x36:  // disk free space
            if (names_drive_c(lo(r->dx))) {
                // Sectors per cluster, free clusters, bytes per sector and total clusters. A
                // cluster is 8 * 512 = 4096 bytes, so 0x7FFF free ones make 134213632 bytes, which
                // still fits a signed 32-bit number.
                r->ax = 8;
                r->bx = 0x7FFF;
                r->cx = 512;
                r->dx = 0xFFF0;
            } else {
                // This service reports a bad drive by AX alone, so carry is cleared here too.
                r->ax = 0xFFFF;
            }
            return ok(r);
        case 0x3B:
            return change_directory(r);
        case 0x3C:
            return open_or_create(r, static_cast<uint8_t>(DosAccess::ReadWrite), true);
        case 0x3D:
            // The low three bits of AL are the access mode, the others sharing and inheritance:
            // 0x42 opens with access 2. Modes 3 to 7 are refused by dos_open_file.
            return open_or_create(r, static_cast<uint8_t>(lo(r->ax) & 7), false);
        case 0x3E:
            return finish(r, dos_close(r->bx));
        case 0x3F:
            return read_or_write(r, false);
        case 0x40:
            return read_or_write(r, true);
        case 0x41:
            return delete_file(r);
        case 0x42:
            return seek(r);
        case 0x43:
            return file_attributes(r);
        case 0x44:
            return ioctl(r);
        case 0x47:
            return current_directory(r);
        case 0x4C:
            // No break follows: the case relies on host_exit not returning, or control would run
            // on into the fault below.
            host_exit(lo(r->ax));
        default:
            vm_fault(FaultKind::NotEmulated, r->ax, "INT 21h function not emulated");
    }
}

void dos_int1a(DosRegs *r) {
    if (hi(r->ax) != 0) vm_fault(FaultKind::NotEmulated, r->ax, "INT 1Ah service not emulated");
    HostDateTime t;
    host_local_datetime(&t);
    uint32_t ticks = dos_ticks_since_midnight(t);
    // The count is split high word first: at noon 786520 is 0x000C0058, so CX is 0x000C and DX
    // 0x0058.
    r->cx = static_cast<uint16_t>(ticks >> 16);
    r->dx = static_cast<uint16_t>(ticks);
    set_al(r, 0);  // no midnight passed
    r->carry = 0;
}
