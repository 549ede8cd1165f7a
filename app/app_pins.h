// The pinned SHA-256 digests of the game executables zan64 accepts, each 64
// lower-case hexadecimal digits compared as text, or empty when the build
// pins none (then only the size is checked). The release program takes them
// from the build settings ZAN_WIN_EXE_SHA256 and ZAN_DOS_EXE_SHA256; test
// builds link their own definitions instead.
#pragma once

extern const char g_pin_win_exe_sha256[];  // zan.exe of the Windows edition
extern const char g_pin_dos_exe_sha256[];  // ZAN.EXE of the DOS edition
