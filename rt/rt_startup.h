// The run-time library's Windows start-up: the task start, the start-up table
// of #pragma startup routines, the command line, the module path and the
// environment copy, the maths-coprocessor emulator's set-up and take-down,
// and the small stack and structure helpers translated code calls
// everywhere. The start-up hands over to the game's WinMain through the hook
// rt_winmain and ends through exit; it never returns.
#pragma once

#include <cstdint>

// The native WinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow): it
// removes its 10 argument bytes itself (call_pascal) and gives the exit status.
using RtWinMainFn = int16_t (*)(uint32_t site, uint16_t instance, uint16_t prev_instance,
                                uint32_t cmd_line, int16_t cmd_show);
// Set before rt_WinStartupEntry runs.
extern RtWinMainFn rt_winmain;

// One #pragma startup or exit entry, 6 bytes: kind, priority, address.
inline constexpr uint8_t kPragmaNear = 0;
inline constexpr uint8_t kPragmaFar = 1;
inline constexpr uint8_t kPragmaDone = 255;
inline constexpr uint16_t kPragmaEntryBytes = 6;
// The near routines an entry may name (offsets in segment 1000).
inline constexpr uint16_t kNearWin87emInit = 0x41B0;
inline constexpr uint16_t kNearWin87emTerminate = 0x41A7;
inline constexpr uint16_t kNearSetupio = 0x17D8;

// The program start: task start, start-up table, WinMain, exit. Never returns.
[[noreturn]] void rt_WinStartupEntry(uint32_t site);
// Runs the entries from SI to DI (ES the table's selector) lowest priority
// first, each once (near, registers only).
void rt_RunPragmaStartupTable(uint32_t site);
// 1000:42D8 _setargv0, 1000:4316 _ScanDosEnvironment, 1000:4366 _setenvp:
// far routines of the start-up table, called through the dispatch table.
void rt__setargv0(uint32_t site);
void rt__ScanDosEnvironment(uint32_t site);
void rt__setenvp(uint32_t site);
// 1000:41B0 _Win87emInit, 1000:41A7 _Win87emTerminate (near) and the far
// exception callback 1000:4198 the emulator is given.
void rt__Win87emInit(uint32_t site);
void rt__Win87emTerminate(uint32_t site);
void rt__Win87emExceptionCallback(uint32_t site);

// The real-number conversion through its vector: a tail jump into __realcvt,
// so no frame of its own. The caller pushes __realcvt's 14 argument bytes
// (push_args<Conv::C>), calls this natively with its call site, and removes
// them afterwards (stk_drop).
void rt___CallRealCvtVector(uint32_t site);

// __StructCopy (far, pops 8): CX bytes from src to dest, words then the odd
// byte, offsets wrapping in each selector; dest is pushed first
// (call_pascal(site, rt___StructCopy, dest, src) with cpu.cx = count).
// Leaves ES = dest's selector, CX = 0.
void rt___StructCopy(uint32_t site, uint32_t dest, uint32_t src);
// F_SPUSH (far, registers; called natively, not through call_c, since it
// moves SP): pushes count bytes from src for the caller's next call: SP drops
// by count, the bytes lie at 1420:SP. AX = src offset past the bytes, DX =
// src selector, CX = 0, BX = ES = 0x1420.
void rt_F_SPUSH(uint32_t site, uint32_t src, uint16_t count);
// __GetSS (far): AX = 0x1420.
uint16_t rt___GetSS(uint32_t site);

// Checks the byte (width code 1), word (2) or dword (other codes) at
// 1420:(offset + displacement) against the expected value; a difference stops
// the program with fault 8, the text and that address. No frame.
void rt_check_arg(uint16_t offset, int16_t displacement, uint32_t expected, int width_code,
                  const char *text);
