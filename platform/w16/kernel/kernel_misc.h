// KERNEL string and memory functions on far pointers, procedure instances,
// the module file name and the Windows flags.
#pragma once

#include <cstdint>

// The module file name the game sees: "C:\ZAN\ZAN.EXE".
inline constexpr char kModuleFileName[] = "C:\\ZAN\\ZAN.EXE";

// 0 when either pointer has selector 0; else copies up to and including the
// NUL (offsets wrapping inside each selector) and gives the destination.
uint32_t w16_lstrcpy(uint32_t destination, uint32_t source);
// 0 for selector 0; else the bytes before the NUL.
int16_t w16_lstrlen(uint32_t string);
// Copies count bytes forward in pieces that cross no 64 KiB boundary of either
// pointer; both advance by huge-pointer addition. Nothing for count <= 0.
void w16_hmemcpy(uint32_t destination, uint32_t source, int32_t count);
// The procedure's far address unchanged: calls through it go through the
// far-pointer dispatch.
uint32_t w16_MakeProcInstance(uint32_t procedure, uint16_t instance);
void w16_FreeProcInstance(uint32_t procedure);
// n = min(size - 1, 14) bytes of the module file name and a NUL at buffer + n;
// gives n, or 0 for a size of 0 or below. The module handle is not looked at.
int16_t w16_GetModuleFileName(uint16_t module, uint32_t buffer, int16_t size);
// 0x0429: protected mode, 486, enhanced mode, coprocessor.
uint32_t w16_GetWinFlags();
// KERNEL's debugging output, where OutputDebugString writes, for the native
// code below the game (the run-time library's notes): one line of the host log.
void w16_debug_note(const char *text);
