// The run-time library's way out: exit and _exit with the atexit functions,
// the #pragma exit table and the stream library's exit hooks, the terminate
// call into DOS (INT 21h 4Ch ends the process through host_exit), and the
// error exits that show a message box first.
#pragma once

#include <cstdint>

// _atexittbl holds at most this many far routines.
inline constexpr int16_t kAtexitMax = 32;

// exit(status), far: full exit; never returns.
[[noreturn]] void rt_exit(uint32_t site, int16_t status);
// _exit(status), far: no atexit functions, exit table or stream hooks.
[[noreturn]] void rt__exit(uint32_t site, int16_t status);
// __exit(status, quick, return flag), near, pops 6 (call_pascal: status
// pushed first): the common sequence; returns only with a return flag that
// is not 0.
void rt___exit(uint32_t site, int16_t status, int16_t quick, int16_t return_flag);
// _terminate(status), near: INT 21h 4Ch with AL = the status's low byte.
[[noreturn]] void rt__terminate(uint32_t site, int16_t status);
// _cleanup, near: runs the exit table 1420:5140..5146 (SI and DI kept).
void rt__cleanup(uint32_t site);
// Runs the entries from SI to DI (ES the table's selector) highest priority
// first, each once (near, registers only).
void rt_RunPragmaExitTable(uint32_t site);
// Empty routines (frame only); 1000:127E NullExitHook is far.
void rt__checknull(uint32_t site);
void rt__restorezero(uint32_t site);
void rt_NullExitHook(uint32_t site);

// 1000:4124 _ErrorMessage(message), far: a system-modal stop box captioned
// with the program's file name.
void rt__ErrorMessage(uint32_t site, uint32_t message);
// _ErrorExit(message, status), far: the box, then _exit(status).
[[noreturn]] void rt__ErrorExit(uint32_t site, uint32_t message, int16_t status);
