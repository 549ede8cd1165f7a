// Far-pointer dispatch: calls through the 16-bit far code pointers that the
// game keeps in its data (window, dialog, timer and font-enumeration
// procedures, movie and list callbacks, sort comparisons, per-unit callbacks,
// the run-time's start-up and exit routines) reach the native translated
// function that stands for the address.
//
// The dispatcher neither pushes nor pops on the emulated stack. The caller
// pushes the routine's arguments in the routine's convention, calls the
// class's disp_call_ function with the return address the routine's frame
// will push, and afterwards restores SP as the convention requires: routines
// of TIMERPROC, FONTENUMPROC, WNDPROC and DLGPROC pop their own arguments; for
// the other classes the caller removes them.
#pragma once

#include <cstdint>

// The calling shapes. Every native call begins with the call-site return
// address; the argument bytes are those the 16-bit routine takes.
enum class DispClass : uint16_t {
    VOIDFN = 1,         //  0 bytes: (ret)
    TIMERPROC = 2,      // 10 bytes: (ret, hwnd, message, timer id, time) -> AX
    FONTENUMPROC = 3,   // 14 bytes: (ret, LOGFONT far, TEXTMETRIC far, font type, data) -> AX
    MOVIECALLBACK = 4,  // 12 bytes: (ret, player far, signed 32-bit tick, entry far)
    WNDPROC = 5,        // 10 bytes: (ret, hwnd, message, wParam, lParam) -> DX:AX
    LISTSELECT = 6,     // 10 bytes: (ret, 32-bit, signed 16-bit, 32-bit)
    DLGPROC = 7,        // 10 bytes: (ret, hwnd, message, wParam, lParam) -> DX:AX
    QSORTCMP = 8,       //  8 bytes: (ret, first element far, second far) -> signed AX
    UNITCALLBACK = 9,   //  4 bytes: (ret, nation, unit)
};

// The argument bytes the routines of a class take (0 for an unknown class).
uint16_t disp_class_bytes(DispClass cls);

// The native signature of each class. Timer and font-enumeration procedures
// give the 16-bit result they leave in AX (the timer dispatch and the font
// enumeration use it); window and dialog procedures their 32-bit DX:AX.
using DispVoidFn = void (*)(uint32_t ret);
using DispTimerProc = int16_t (*)(uint32_t ret, uint16_t hwnd, uint16_t message, uint16_t id,
                                  uint32_t time);
using DispFontEnumProc = int16_t (*)(uint32_t ret, uint32_t logfont, uint32_t textmetric,
                                     int16_t font_type, uint32_t data);
using DispMovieCallback = void (*)(uint32_t ret, uint32_t player, int32_t tick, uint32_t entry);
using DispWndProc = uint32_t (*)(uint32_t ret, uint16_t hwnd, uint16_t message, uint16_t wparam,
                                 uint32_t lparam);
using DispListSelect = void (*)(uint32_t ret, uint32_t a, int16_t b, uint32_t c);
using DispDlgProc = uint32_t (*)(uint32_t ret, uint16_t hwnd, uint16_t message, uint16_t wparam,
                                 uint32_t lparam);
using DispQsortCmp = int16_t (*)(uint32_t ret, uint32_t first, uint32_t second);
using DispUnitCallback = void (*)(uint32_t ret, int16_t nation, int16_t unit);

// The native function of an entry; the member that counts is the one of the
// entry's class, so a table row that names a function of another shape does
// not compile.
union DispNative {
    DispVoidFn voidfn;
    DispTimerProc timerproc;
    DispFontEnumProc fontenumproc;
    DispMovieCallback moviecallback;
    DispWndProc wndproc;
    DispListSelect listselect;
    DispDlgProc dlgproc;
    DispQsortCmp qsortcmp;
    DispUnitCallback unitcallback;
};

// One routine the game can call through a far pointer.
struct DispEntry {
    uint32_t address;    // selector:offset, the sort key
    DispClass cls;       // signature class
    uint16_t arg_bytes;  // the class's argument bytes
    const char *name;    // the routine's name ("WdwMapProc", "tzset")
    DispNative native;   // the translated function (rt_ prefix for run-time routines)
};

// The table the dispatcher searches, ascending by address. The dispatcher
// does not know the game's table (it names run-time and game functions, which
// lie above it): the program and the tests that call them install it
// (disp_install_game_table, zan_dispatch_table.h). Without one, only the test
// registrations are found.
void disp_set_table(const DispEntry *rows, int count);

// Entries that tests register at addresses FF00:0000 to FFEF:FFFF; empty in
// normal runs.
inline constexpr int kDispTestMax = 8;
extern DispEntry disp_test[kDispTestMax];
extern int disp_test_count;

// The entry of the address: halving search of the table, then the test
// registrations in order; null when none. Never faults.
const DispEntry *disp_find(uint32_t address);
// As disp_find, then stops the program: fault 6 when nothing is there or the
// entry has another class, fault 8 when the entry has no native function.
const DispEntry *disp_resolve(uint32_t address, DispClass cls);

// Resolve with the function's own class, call the native with the return
// address and the arguments, give its result.
void disp_call_VOIDFN(uint32_t address, uint32_t ret);
int16_t disp_call_TIMERPROC(uint32_t address, uint32_t ret, uint16_t hwnd, uint16_t message,
                            uint16_t id, uint32_t time);
int16_t disp_call_FONTENUMPROC(uint32_t address, uint32_t ret, uint32_t logfont,
                               uint32_t textmetric, int16_t font_type, uint32_t data);
void disp_call_MOVIECALLBACK(uint32_t address, uint32_t ret, uint32_t player, int32_t tick,
                             uint32_t entry);
uint32_t disp_call_WNDPROC(uint32_t address, uint32_t ret, uint16_t hwnd, uint16_t message,
                           uint16_t wparam, uint32_t lparam);
void disp_call_LISTSELECT(uint32_t address, uint32_t ret, uint32_t a, int16_t b, uint32_t c);
uint32_t disp_call_DLGPROC(uint32_t address, uint32_t ret, uint16_t hwnd, uint16_t message,
                           uint16_t wparam, uint32_t lparam);
int16_t disp_call_QSORTCMP(uint32_t address, uint32_t ret, uint32_t first, uint32_t second);
void disp_call_UNITCALLBACK(uint32_t address, uint32_t ret, int16_t nation, int16_t unit);

// Registers a test entry: 0, or -1 when the address lies outside FF00:0000 to
// FFEF:FFFF, 8 registrations exist, the address is in the installed table, or it
// is already registered. The name is kept as a pointer.
int disp_register_test(uint32_t address, DispClass cls, uint16_t arg_bytes, const char *name,
                       DispNative native);
// Removes all test registrations.
void disp_clear_test();

// The stop of a function that is not ported yet: fault 8 "call of a function
// that is not ported yet: " and the name, with the value given (the routine's
// far address, or 0 for a Windows emulation function). The stand-ins of the
// dispatch table and of the Windows emulation end here.
[[noreturn]] void disp_not_ported(uint32_t value, const char *name);
