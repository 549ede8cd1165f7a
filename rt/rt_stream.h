// The run-time library's buffered streams: the table of 20 stream records
// _streams at DS:4CBC (the first five the standard streams), opening with a
// mode text, buffering through setvbuf, reading characters with refills,
// flushing, positioning and closing, and the exit-time flush and close.
//
// Each routine reads its arguments from its emulated frame, as the 16-bit
// code did. Public routines are far and leave their arguments to the caller
// (call_c); the near routines marked "pops" remove their own (call_pascal,
// the first parameter pushed first).
#pragma once

#include <cstdint>

// RtStream, the 20-byte stream record: field offsets.
inline constexpr uint16_t kStreamLevel =
    0;  // i16: reading: bytes left; writing: -(size + 1) when empty
inline constexpr uint16_t kStreamFlags = 2;    // u16
inline constexpr uint16_t kStreamFd = 4;       // signed byte; -1 marks a free record
inline constexpr uint16_t kStreamHold = 5;     // the byte buffer of an unbuffered stream
inline constexpr uint16_t kStreamBsize = 6;    // i16
inline constexpr uint16_t kStreamBuffer = 8;   // far pointer
inline constexpr uint16_t kStreamCurp = 12;    // far pointer
inline constexpr uint16_t kStreamIstemp = 16;  // u16: temporary file number (0 none)
inline constexpr uint16_t kStreamToken = 18;   // u16: the record's own offset while valid
inline constexpr uint16_t kStreamBytes = 20;

inline constexpr uint16_t kStreamsOffset = 0x4CBC;  // _streams in DGROUP
inline constexpr int kStreamCount = 20;
inline constexpr int kStdStreams = 5;

// Stream flags.
inline constexpr uint16_t kF_READ = 0x0001;
inline constexpr uint16_t kF_WRITE = 0x0002;
inline constexpr uint16_t kF_BUF = 0x0004;   // the buffer came from malloc
inline constexpr uint16_t kF_LBUF = 0x0008;  // line buffered
inline constexpr uint16_t kF_ERR = 0x0010;
inline constexpr uint16_t kF_EOF = 0x0020;
inline constexpr uint16_t kF_BIN = 0x0040;
inline constexpr uint16_t kF_IN = 0x0080;   // last operation was input
inline constexpr uint16_t kF_OUT = 0x0100;  // last operation was output
inline constexpr uint16_t kF_TERM = 0x0200;

// setvbuf types.
inline constexpr int16_t kIOFBF = 0;
inline constexpr int16_t kIOLBF = 1;
inline constexpr int16_t kIONBF = 2;

// The far pointer of stream record i (0 to 19).
inline constexpr uint32_t rt_stream_at(int i) {
    return 0x1420'0000u | static_cast<uint16_t>(kStreamsOffset + i * kStreamBytes);
}

// 1000:243D fopen(path, mode): DX:AX = the stream, or null.
uint32_t rt_fopen(uint32_t site, uint32_t path, uint32_t mode);
// 1000:23F3 __getfp, near: DX:AX = a free stream record, or null.
uint32_t rt___getfp(uint32_t site);
// 1000:2322 __openfp, near, pops 14: DX:AX = the stream, or null.
uint32_t rt___openfp(uint32_t site, uint32_t stream, uint32_t path, uint32_t mode, uint16_t share);
// 1000:2266 __getOpenMode, near, pops 12: the stream flags, or 0 for a bad mode.
uint16_t rt___getOpenMode(uint32_t site, uint32_t mode, uint32_t oflag_out, uint32_t pmode_out);
// 1000:3496 setvbuf(stream, buf, type, size): 0 or -1.
int16_t rt_setvbuf(uint32_t site, uint32_t stream, uint32_t buf, int16_t type, uint16_t size);
// 1000:2098 fclose(stream): 0 or -1.
int16_t rt_fclose(uint32_t site, uint32_t stream);
// 1000:1FC6 fcloseall(): the number closed, or -1.
int16_t rt_fcloseall(uint32_t site);
// 1000:2152 fflush(stream; null: all): 0 or -1.
int16_t rt_fflush(uint32_t site, uint32_t stream);
// 1000:2222 flushall(): the number of open streams flushed.
int16_t rt_flushall(uint32_t site);
// 1000:272A fgetc(stream): 0 to 255, or -1.
int16_t rt_fgetc(uint32_t site, uint32_t stream);
// 1000:2698 _ffill, near, pops 4: refills a buffered stream; 0 or -1.
int16_t rt__ffill(uint32_t site, uint32_t stream);
// 1000:24F6 fseek(stream, offset, whence): 0 or -1.
int16_t rt_fseek(uint32_t site, uint32_t stream, int32_t offset, int16_t whence);
// 1000:2578 ftell(stream): DX:AX = the position or -1.
int32_t rt_ftell(uint32_t site, uint32_t stream);
// 1000:1316 fgetpos(stream, pos): 0 or -1.
int16_t rt_fgetpos(uint32_t site, uint32_t stream, uint32_t pos);
// 1000:1346 fsetpos(stream, pos): 0 or -1.
int16_t rt_fsetpos(uint32_t site, uint32_t stream, uint32_t pos);
// 1000:2474 __bufferedByteCount, near, pops 4: the file bytes the buffer stands for.
int16_t rt___bufferedByteCount(uint32_t site, uint32_t stream);
// 1000:265A __flushTermOutputs, near: flushes every terminal stream last written.
void rt___flushTermOutputs(uint32_t site);
// 1000:1648 __mkname, near, pops 10: DX:AX = buf holding the temporary name.
uint32_t rt___mkname(uint32_t site, uint32_t buf, uint32_t prefix, uint16_t number);
// 1000:17D8 _setupio, near: the stream table at start-up.
void rt__setupio(uint32_t site);
// 1000:4070 _xfflush: flushes the first four streams (exit, through _exitbuf).
void rt__xfflush(uint32_t site);
// 1000:4030 _xfclose: closes every open stream (exit, through _exitfopen).
void rt__xfclose(uint32_t site);

// Native pieces of fgetc on the stream at ES:BX.
// AX = the stream's fd byte, sign-extended.
int16_t ax_fd();
// ANDs the stream's flags word with mask.
void and_esbx(uint16_t mask);
