// The run-time library's handle-level file routines: open, read, write,
// close, seek and the device queries, over the emulated DOS services
// (INT 21h). They keep the open-mode flags of each DOS handle in _openfd,
// translate text mode (CR-LF pairs, Ctrl-Z as the end of a file) and report
// failures as -1 with errno and _doserrno set through __IOerror.
//
// Each routine reads its arguments from its emulated frame, as the 16-bit
// code did; the native parameters only give call_c / call_pascal the types to
// push. Public routines are far and leave their arguments to the caller
// (call_c); the near routines marked "pops" remove their own (call_pascal).
#pragma once

#include <cstdint>

// Open flags: the argument of open and the _openfd entries share the bits.
inline constexpr uint16_t kO_RDONLY = 0x0001;  // _openfd: _write refuses
inline constexpr uint16_t kO_WRONLY = 0x0002;  // _openfd: _read refuses
inline constexpr uint16_t kO_RDWR = 0x0004;
inline constexpr uint16_t kO_SHARE = 0x00F0;  // DOS sharing mode bits
inline constexpr uint16_t kO_CREAT = 0x0100;  // _openfd: no read-only attribute
inline constexpr uint16_t kO_TRUNC = 0x0200;  // _openfd: Ctrl-Z end of file seen
inline constexpr uint16_t kO_EOF = 0x0200;
inline constexpr uint16_t kO_EXCL = 0x0400;
inline constexpr uint16_t kO_APPEND = 0x0800;
inline constexpr uint16_t kO_CHANGED = 0x1000;  // written, created or truncated
inline constexpr uint16_t kO_DEVICE = 0x2000;   // character device
inline constexpr uint16_t kO_TEXT = 0x4000;
inline constexpr uint16_t kO_BINARY = 0x8000;

// Permission bits of open's third argument.
inline constexpr uint16_t kS_IWRITE = 0x0080;
inline constexpr uint16_t kS_IREAD = 0x0100;

// One INT 21h call with the current cpu AX, BX, CX, DX, SI, DI, ES and the
// given DS: AX to DX, SI, DI and ES come back into cpu; the result is 1 when
// the service set the carry, else 0. No frame.
int rt_int21(uint16_t ds);

// 1000:151A __IOerror, near, pops 2: errno and _doserrno from a DOS error
// code (or a negated errno value); AX = -1.
int16_t rt___IOerror(uint32_t site, int16_t code);

// 1000:2AD9 open(path, oflag, pmode): handle or -1.
int16_t rt_open(uint32_t site, uint32_t path, uint16_t oflag, uint16_t pmode);
// 1000:2C4A _open(path, oflag): handle or -1.
int16_t rt__open(uint32_t site, uint32_t path, uint16_t oflag);
// 1000:2AAC __DOScreate, near, pops 6 (attribute at the lowest offset).
int16_t rt___DOScreate(uint32_t site, uint32_t path, uint16_t attr);
// 1000:2AC7 __DOStruncate, near, pops 2: a write of 0 bytes; AX of the service.
int16_t rt___DOStruncate(uint32_t site, int16_t handle);
// 1000:1F7C close(handle): 0 or -1.
int16_t rt_close(uint32_t site, int16_t handle);
// 1000:1FA6 _close(handle): 0 or -1.
int16_t rt__close(uint32_t site, int16_t handle);

// 1000:33C0 read(handle, buf, n): bytes stored (text mode translated) or -1.
int16_t rt_read(uint32_t site, int16_t handle, uint32_t buf, uint16_t n);
// 1000:3493 _readEntry: the second entry of read.
int16_t rt__readEntry(uint32_t site, int16_t handle, uint32_t buf, uint16_t n);
// 1000:1750 _read(handle, buf, n): bytes read or -1, no translation.
int16_t rt__read(uint32_t site, int16_t handle, uint32_t buf, uint16_t n);

// 1000:3E70 __write(handle, buf, n): n (text mode translated) or -1.
int16_t rt___write(uint32_t site, int16_t handle, uint32_t buf, uint16_t n);
// 1000:402D write: forwards to __write.
int16_t rt_write(uint32_t site, int16_t handle, uint32_t buf, uint16_t n);
// 1000:3FC4 _write(handle, buf, n): bytes written or -1, no translation.
int16_t rt__write(uint32_t site, int16_t handle, uint32_t buf, uint16_t n);

// 1000:161C lseek(handle, offset, whence): DX:AX = the new position or -1.
int32_t rt_lseek(uint32_t site, int16_t handle, int32_t offset, int16_t whence);
// 1000:201E eof(handle): 1, 0 or -1.
int16_t rt_eof(uint32_t site, int16_t handle);
// 1000:1566 isatty(handle): 0x80 for a character device, else 0.
int16_t rt_isatty(uint32_t site, int16_t handle);
// 1000:4252 ioctl(handle, func, argdx, argcx): AX of the service (func 0: DX).
int16_t rt_ioctl(uint32_t site, int16_t handle, int16_t func, uint32_t argdx, uint16_t argcx);
// 1000:19A6 unlink(path): 0 or -1.
int16_t rt_unlink(uint32_t site, uint32_t path);
// 1000:1F5C _chmod(path, func, attr): the attributes or -1.
int16_t rt__chmod(uint32_t site, uint32_t path, int16_t func, uint16_t attr);
