// The emulated DOS services: the subset of INT 21h and INT 1Ah that the
// game's run-time library and the KERNEL file functions use, over a tiny DOS
// file system (drive C:, the game directory ZAN as the host's data folder).
// There are 20 DOS handles, 0 to 4 being the standard devices, so at most 15
// files are open at once. Failures come back as carry and a DOS error code in
// AX; anything outside the subset stops the program with fault kind 8.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/host/host_time.h"
#include "platform/w16/kernel/dos_path.h"

// The register block of one interrupt call, in and out. Far pointers are
// DS:DX (paths, buffers) and DS:SI (the current-directory buffer).
struct DosRegs {
    uint16_t ax = 0;
    uint16_t bx = 0;
    uint16_t cx = 0;
    uint16_t dx = 0;
    uint16_t si = 0;
    uint16_t di = 0;
    uint16_t ds = 0;
    uint16_t es = 0;
    uint8_t carry = 0;
};

inline constexpr int kDosHandles = 20;
inline constexpr int kDosDevices = 5;  // handles 0 to 4

// Access of a handle.
enum class DosAccess : uint8_t { Read = 0, Write = 1, ReadWrite = 2 };

struct DosHandle {
    uint8_t in_use = 0;
    uint8_t device = 0;
    DosAccess access = DosAccess::Read;
    uint8_t written = 0;  // set by a write or a truncation
    int32_t host = -1;    // host file slot; -1 for devices
};

extern DosHandle g_dos_handles[kDosHandles];
// The current directory of drive C: (the only drive).
extern DosDir g_dos_cwd;

// Closes the host files of open file handles, clears the table, presets
// handles 0 to 4 as devices and makes the game directory current.
void dos_init();
// Closes the host files of open file handles and clears the table (no devices).
void dos_shutdown();
// One INT 21h call.
void dos_int21(DosRegs *r);
// One INT 1Ah call.
void dos_int1a(DosRegs *r);
// The host file name of a DOS path in emulated memory: 0, or a DOS error
// code (5 when the path names a directory).
int dos_canonical(uint32_t path, char *out, size_t capacity);
// 1 when the handle is below 20, in use and not a device.
int dos_handle_is_file(uint16_t handle);

// PC timer ticks since midnight of a local time: hundredths of a second since
// midnight x 1,573,040 / 8,640,000, the remainder dropped.
uint32_t dos_ticks_since_midnight(const HostDateTime &t);

// The file services behind INT 21h, on the handle table; each gives a DOS
// error code (None on success) and its result through the out argument.
DosError dos_open_file(uint32_t path, uint8_t access, bool create, uint16_t *handle);
DosError dos_close(uint16_t handle);
DosError dos_read(uint16_t handle, uint32_t buffer, uint16_t count, uint16_t *done);
DosError dos_write(uint16_t handle, uint32_t buffer, uint16_t count, uint16_t *done);
DosError dos_seek(uint16_t handle, uint8_t origin, int32_t offset, uint32_t *position);
