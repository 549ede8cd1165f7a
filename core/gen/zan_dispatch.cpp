/*
 * Turns a 16-bit far code address into a native function and calls it. Each disp_call_ function
 * hands its address and class to disp_resolve, which searches the installed table, then the test
 * registrations, and stops the program unless the entry has that class and a function. The native
 * then gets the return address and arguments unchanged, and its result, if any, goes straight
 * back. The table pointer, its count and the test array are shared state, so a table has to be
 * installed before its addresses can be found.
 */
#include "core/gen/zan_dispatch.h"

#include <cstdio>

#include "platform/vm/vm_fault.h"

namespace {

constexpr const char *kTextNotCode = "call through a value that is not a code pointer";
constexpr const char *kTextWrongClass = "call with a signature class the target does not have";
constexpr const char *kTextNotPorted = "call of a function that is not ported yet";

// Addresses tests may register: above every selector of the game and below
// the platform's own values (return addresses FFF0:000n, built-in procedures
// FFF4:000n).
constexpr uint32_t kTestFirst = 0xFF000000;
constexpr uint32_t kTestLast = 0xFFEFFFFF;

// The installed table (none until disp_set_table).
const DispEntry *g_disp_rows = nullptr;
int g_disp_row_count = 0;

// Halving search of the sorted table: the lower half is taken when the middle
// entry's address is at least the searched one.
const DispEntry *table_find(uint32_t address) {
    // With addresses 10, 20, 30 and 20 searched, mid 1 sets hi to 1, mid 0 sets lo to 1, and the
    // loop ends on entry 1. An empty table skips the loop and gives null.
    int lo = 0;
    int hi = g_disp_row_count;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (g_disp_rows[mid].address >= address) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    if (lo < g_disp_row_count && g_disp_rows[lo].address == address) return &g_disp_rows[lo];
    return nullptr;
}

// Registrations lie in the order they were made, not by address, so they are compared one by one.
const DispEntry *test_find(uint32_t address) {
    for (int i = 0; i < disp_test_count; ++i) {
        if (disp_test[i].address == address) return &disp_test[i];
    }
    return nullptr;
}

// Whether the entry carries a function: the member of its own class.
bool has_native(const DispEntry &e) {
    // Only the member of the entry's own class is read, as all members share one storage. A class
    // outside the list ends in false.
    switch (e.cls) {
        case DispClass::VOIDFN:
            return e.native.voidfn != nullptr;
        case DispClass::TIMERPROC:
            return e.native.timerproc != nullptr;
        case DispClass::FONTENUMPROC:
            return e.native.fontenumproc != nullptr;
        case DispClass::MOVIECALLBACK:
            return e.native.moviecallback != nullptr;
        case DispClass::WNDPROC:
            return e.native.wndproc != nullptr;
        case DispClass::LISTSELECT:
            return e.native.listselect != nullptr;
        case DispClass::DLGPROC:
            return e.native.dlgproc != nullptr;
        case DispClass::QSORTCMP:
            return e.native.qsortcmp != nullptr;
        case DispClass::UNITCALLBACK:
            return e.native.unitcallback != nullptr;
    }
    return false;
}

}  // namespace

DispEntry disp_test[kDispTestMax];
int disp_test_count = 0;

uint16_t disp_class_bytes(DispClass cls) {
    switch (cls) {
        case DispClass::VOIDFN:
            return 0;
        case DispClass::TIMERPROC:
            return 10;
        case DispClass::FONTENUMPROC:
            return 14;
        case DispClass::MOVIECALLBACK:
            return 12;
        case DispClass::WNDPROC:
            return 10;
        case DispClass::LISTSELECT:
            return 10;
        case DispClass::DLGPROC:
            return 10;
        case DispClass::QSORTCMP:
            return 8;
        case DispClass::UNITCALLBACK:
            return 4;
    }
    return 0;
}

// Keeps the pointer, not a copy: the rows must stay alive while calls are dispatched. A count of
// zero or less takes the table away.
void disp_set_table(const DispEntry *rows, int count) {
    g_disp_rows = count > 0 ? rows : nullptr;
    g_disp_row_count = count > 0 ? count : 0;
}

const DispEntry *disp_find(uint32_t address) {
    const DispEntry *e = table_find(address);
    return e != nullptr ? e : test_find(address);
}

// The order of the tests matters: the entry must exist before its class is read, and a wrong class
// is reported as such even when the function is absent too. vm_fault does not return, so the
// result is never null.
const DispEntry *disp_resolve(uint32_t address, DispClass cls) {
    const DispEntry *e = disp_find(address);
    if (e == nullptr) vm_fault(FaultKind::BadCall, address, kTextNotCode);
    if (e->cls != cls) vm_fault(FaultKind::BadCall, address, kTextWrongClass);
    if (!has_native(*e)) vm_fault(FaultKind::NotEmulated, address, kTextNotPorted);
    return e;
}

void disp_call_VOIDFN(uint32_t address, uint32_t ret) {
    disp_resolve(address, DispClass::VOIDFN)->native.voidfn(ret);
}

int16_t disp_call_TIMERPROC(uint32_t address, uint32_t ret, uint16_t hwnd, uint16_t message,
                            uint16_t id, uint32_t time) {
    return disp_resolve(address, DispClass::TIMERPROC)
        ->native.timerproc(ret, hwnd, message, id, time);
}

int16_t disp_call_FONTENUMPROC(uint32_t address, uint32_t ret, uint32_t logfont,
                               uint32_t textmetric, int16_t font_type, uint32_t data) {
    return disp_resolve(address, DispClass::FONTENUMPROC)
        ->native.fontenumproc(ret, logfont, textmetric, font_type, data);
}

void disp_call_MOVIECALLBACK(uint32_t address, uint32_t ret, uint32_t player, int32_t tick,
                             uint32_t entry) {
    disp_resolve(address, DispClass::MOVIECALLBACK)->native.moviecallback(ret, player, tick, entry);
}

uint32_t disp_call_WNDPROC(uint32_t address, uint32_t ret, uint16_t hwnd, uint16_t message,
                           uint16_t wparam, uint32_t lparam) {
    return disp_resolve(address, DispClass::WNDPROC)
        ->native.wndproc(ret, hwnd, message, wparam, lparam);
}

void disp_call_LISTSELECT(uint32_t address, uint32_t ret, uint32_t a, int16_t b, uint32_t c) {
    disp_resolve(address, DispClass::LISTSELECT)->native.listselect(ret, a, b, c);
}

// Same signature as WNDPROC, yet a separate class: an address entered as WNDPROC stops with fault
// 6 here.
uint32_t disp_call_DLGPROC(uint32_t address, uint32_t ret, uint16_t hwnd, uint16_t message,
                           uint16_t wparam, uint32_t lparam) {
    return disp_resolve(address, DispClass::DLGPROC)
        ->native.dlgproc(ret, hwnd, message, wparam, lparam);
}

int16_t disp_call_QSORTCMP(uint32_t address, uint32_t ret, uint32_t first, uint32_t second) {
    return disp_resolve(address, DispClass::QSORTCMP)->native.qsortcmp(ret, first, second);
}

void disp_call_UNITCALLBACK(uint32_t address, uint32_t ret, int16_t nation, int16_t unit) {
    disp_resolve(address, DispClass::UNITCALLBACK)->native.unitcallback(ret, nation, unit);
}

// arg_bytes is stored as given, and a null function is accepted; calling such an entry with its
// own class ends in fault 8.
int disp_register_test(uint32_t address, DispClass cls, uint16_t arg_bytes, const char *name,
                       DispNative native) {
    if (address < kTestFirst || address > kTestLast) return -1;
    if (disp_test_count >= kDispTestMax) return -1;
    // Duplicates are looked for in the table installed at this moment; a table installed later is
    // not compared, and its entry would be found first.
    if (table_find(address) != nullptr || test_find(address) != nullptr) return -1;
    disp_test[disp_test_count++] = DispEntry{address, cls, arg_bytes, name, native};
    return 0;
}

// Resets all slots, used or not, so no name or function pointer stays behind.
void disp_clear_test() {
    for (DispEntry &e : disp_test) e = DispEntry{};
    disp_test_count = 0;
}

[[noreturn]] void disp_not_ported(uint32_t value, const char *name) {
    // The fault report copies the text at once, so one buffer serves.
    static char text[160];
    // A long name is cut to fit: at most 159 characters and the closing zero.
    std::snprintf(text, sizeof text, "%s: %s", kTextNotPorted, name != nullptr ? name : "?");
    vm_fault(FaultKind::NotEmulated, value, text);
}
