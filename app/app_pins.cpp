#include "app/app_pins.h"

// ZAN_WIN_EXE_SHA256 and ZAN_DOS_EXE_SHA256 come from the build settings
// (CMake cache variables of the same names; empty unless the distributor sets them).
extern const char g_pin_win_exe_sha256[] = ZAN_WIN_EXE_SHA256;
extern const char g_pin_dos_exe_sha256[] = ZAN_DOS_EXE_SHA256;
