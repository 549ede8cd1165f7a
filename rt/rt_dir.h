// The run-time library's directory, drive and environment functions: thin
// layers over the emulated DOS services (the only drive is C:, the directory
// the game directory or the root) and the lookup in the environment copy the
// start-up made. All far; the caller removes the arguments (call_c).
#pragma once

#include <cstdint>

// chdir(path): 0, or -1 through __IOerror.
int16_t rt_chdir(uint32_t site, uint32_t path);
// _dos_setdrive(drive, count pointer): drive 1 is A:; stores the number of drives.
void rt__dos_setdrive(uint32_t site, uint16_t drive, uint32_t count);
// _dos_getdrive(drive pointer): stores the current drive, 1-based.
void rt__dos_getdrive(uint32_t site, uint32_t drive);
// _chdrive(drive): 0 when drive is current afterwards, else -1.
int16_t rt__chdrive(uint32_t site, int16_t drive);
// _getdrive(): the current drive, 1-based.
int16_t rt__getdrive(uint32_t site);
// getdisk(): the current drive, 0-based.
int16_t rt_getdisk(uint32_t site);
// _dos_getdiskfree(drive, record): 0 with the record filled (total clusters,
// available clusters, sectors per cluster, bytes per sector), or 19 with
// errno 19 for a drive DOS refuses.
uint16_t rt__dos_getdiskfree(uint32_t site, uint16_t drive, uint32_t record);
// getcurdir(drive, buffer): the directory without drive and leading
// backslash; 0, or -1 through __IOerror.
int16_t rt_getcurdir(uint32_t site, int16_t drive, uint32_t buffer);
// getcwd(buffer, size): "C:\..." in the buffer (a null buffer: a new block
// of size bytes); null with errno 8 or 34 when it cannot.
uint32_t rt_getcwd(uint32_t site, uint32_t buffer, int16_t size);
// getenv(name): the far pointer after "name=" in environ, or null.
uint32_t rt_getenv(uint32_t site, uint32_t name);
