// The far-pointer dispatch: the table, lookups, the faults of a bad call
// target, test registrations, and calls of each signature class passing the
// arguments through without touching the emulated stack.
#include <cstring>
#include <string>

#include "core/gen/w16_api.h"
#include "core/gen/zan_dispatch_natives.h"
#include "core/gen/zan_dispatch_table.h"
#include "platform/host/host_files.h"
#include "platform/vm/vm_xlat.h"
#include "platform/w16/kernel/dos_services.h"
#include "platform/w16/kernel/kernel_calls.h"
#include "platform/w16/kernel/kernel_task.h"
#include "platform/w16/kernel/w16_clock.h"
#include "tests/support/machine_test.h"

namespace disp_test_cpp {

// Tests how a 32-bit code address is turned into a call of a native function. An address is looked
// up in the installed game table or among the test registrations, its signature class is compared
// with the caller's, and the native then gets the arguments as C++ parameters. A bad address or
// class stops with fault 6, and an entry without a ported function with fault 8. The natives
// registered here write what they saw into g_seen or g_stack_seen, which the fixture clears before
// each test. The dispatcher pushes nothing, so a test whose procedure reads the stack must push
// the arguments first.
constexpr uint32_t kRet = 0xFFF00001;  // the platform return address of a window procedure

// What a registered test native saw.
struct Seen {
    // Counted, so that a native called twice or not at all is noticed.
    int calls = 0;
    uint32_t ret = 0;
    uint32_t v[4] = {};  // arguments; signed ones sign-extended
    uint16_t sp = 0;     // SP at its entry
};
Seen g_seen;

// Arguments a class does not have default to 0. SP is taken here, inside the native, to show
// whether the dispatcher moved it before the call.
void saw(uint32_t ret, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0) {
    ++g_seen.calls;
    g_seen.ret = ret;
    g_seen.v[0] = a;
    g_seen.v[1] = b;
    g_seen.v[2] = c;
    g_seen.v[3] = d;
    g_seen.sp = cpu.sp;
}

// Widens with the sign before going unsigned, so -3 becomes 0xFFFFFFFD and can be compared in the
// unsigned slots of Seen.
uint32_t sx(int16_t v) {
    return static_cast<uint32_t>(int32_t{v});
}

// Calls the entry's class with all arguments 0.
void call_with_zeros(const DispEntry &e) {
    // Each class has its own caller with its own parameter list, so the class of the entry picks
    // the call; using the entry's own class keeps the class check from stopping it first. Nothing
    // is pushed, which suits targets that stop before they read an argument.
    switch (e.cls) {
        case DispClass::VOIDFN:
            disp_call_VOIDFN(e.address, kRet);
            break;
        case DispClass::TIMERPROC:
            disp_call_TIMERPROC(e.address, kRet, 0, 0, 0, 0);
            break;
        case DispClass::FONTENUMPROC:
            disp_call_FONTENUMPROC(e.address, kRet, 0, 0, 0, 0);
            break;
        case DispClass::MOVIECALLBACK:
            disp_call_MOVIECALLBACK(e.address, kRet, 0, 0, 0);
            break;
        case DispClass::WNDPROC:
            disp_call_WNDPROC(e.address, kRet, 0, 0, 0, 0);
            break;
        case DispClass::LISTSELECT:
            disp_call_LISTSELECT(e.address, kRet, 0, 0, 0);
            break;
        case DispClass::DLGPROC:
            disp_call_DLGPROC(e.address, kRet, 0, 0, 0, 0);
            break;
        case DispClass::QSORTCMP:
            disp_call_QSORTCMP(e.address, kRet, 0, 0);
            break;
        case DispClass::UNITCALLBACK:
            disp_call_UNITCALLBACK(e.address, kRet, 0, 0);
            break;
    }
}

// A window procedure written as translated code: a far Windows frame that
// pops its 10 argument bytes, reading its arguments from the stack as the
// 16-bit code did.
const FrameRecord FR_TestWndProc = {0xFF080000, "TestWndProc", 10, 10, FrameKind::WinFar, 1, 1,
                                    0,          {0, 0, 0, 0},  2,  0};
// Filled from emulated memory alone, not from the C++ parameters, so it shows what translated code
// would find on the stack.
struct StackSeen {
    uint32_t ret;
    uint16_t hwnd, message, wparam;
    uint32_t lparam;
} g_stack_seen;

uint32_t TestWndProc(uint32_t site, uint16_t hwnd, uint16_t message, uint16_t wparam,
                     uint32_t lparam) {
    // The body has no pop of its own: the guard sets up the frame and, when it goes out of scope,
    // takes the 10 argument bytes off the stack.
    FrameGuard f(FR_TestWndProc, site);
    stmt(0xFF08'0006);
    // The far return address lies just above the saved BP, at offset 2 of the frame.
    g_stack_seen.ret = mem_rd32(f.addr(2));
    // Offsets count from the argument pushed last. The dword lParam is therefore at 0, wParam at
    // 4, message at 6, and hwnd, pushed first, at 8.
    g_stack_seen.lparam = f.arg32(0);
    g_stack_seen.wparam = f.arg16(4);
    g_stack_seen.message = f.arg16(6);
    g_stack_seen.hwnd = f.arg16(8);
    stmt(0xFF08'000B);
    // The sum takes in each argument, so the result depends on all four.
    return dxax(lparam + message + hwnd + wparam);
}

class DispatchTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        // Installed after the base set-up, so each test starts with the game's addresses known; a
        // test that needs an empty dispatcher takes the table away itself.
        disp_install_game_table();
        g_seen = Seen{};
        g_stack_seen = StackSeen{};
    }
};

TEST_F(DispatchTest, WithoutAnInstalledTableOnlyTestRegistrationsAreFound) {
    // With no table even a real game address is unknown, and a call to it stops as a bad target
    // rather than as an unported function.
    disp_set_table(nullptr, 0);
    EXPECT_EQ(disp_find(0x1000127E), nullptr);
    EXPECT_FAULT(disp_call_VOIDFN(0x1000127E, kRet), 6);
    // Registrations are kept apart from the table, so they work without one.
    ASSERT_EQ(disp_register_test(0xFF010000, DispClass::VOIDFN, 0, "alone", DispNative{}), 0);
    EXPECT_STREQ(disp_find(0xFF010000)->name, "alone");
    disp_install_game_table();
    EXPECT_STREQ(disp_find(0x1000127E)->name, "NullExitHook");
}

TEST_F(DispatchTest, TableAscendsWithTheBytesOfEachClassAndANativeInEveryEntry) {
    ASSERT_EQ(disp_count, 50);
    for (int i = 0; i < disp_count; ++i) {
        const DispEntry &e = disp_table[i];
        SCOPED_TRACE(e.name);
        if (i > 0) {
            // Strictly ascending, so no address can appear twice.
            EXPECT_LT(disp_table[i - 1].address, e.address);
        }
        // The bytes an entry pops must follow from its class, or SP would be off after a call
        // through it.
        EXPECT_EQ(e.arg_bytes, disp_class_bytes(e.cls));
        // Every entry carries a function: the member of its class is set.
        const void *fn = nullptr;
        // Copies the leading pointer-sized bytes, so the check need not name the member that
        // belongs to each class.
        std::memcpy(&fn, &e.native, sizeof fn);
        EXPECT_NE(fn, nullptr);
    }
}

TEST_F(DispatchTest, FindsEveryEntryAndNothingBetweenThem) {
    for (int i = 0; i < disp_count; ++i) {
        const uint32_t a = disp_table[i].address;
        // Compares pointers: the lookup gives the table's own entry, not a copy.
        EXPECT_EQ(disp_find(a), &disp_table[i]) << disp_table[i].name;
        // Only an exact address counts. One byte to either side of an entry must find nothing.
        EXPECT_EQ(disp_find(a + 1), nullptr) << disp_table[i].name;
        EXPECT_EQ(disp_find(a - 1), nullptr) << disp_table[i].name;
    }
    EXPECT_STREQ(disp_find(0x1000127E)->name, "NullExitHook");              // lowest
    EXPECT_STREQ(disp_find(0x12201936)->name, "TextInputSubclassWndProc");  // highest
    // The two extreme values lie outside the table, so the search must also end cleanly below its
    // first entry and above its last.
    EXPECT_EQ(disp_find(0), nullptr);
    EXPECT_EQ(disp_find(0xFFFFFFFF), nullptr);
}

TEST_F(DispatchTest, StatusWindowAddressReachesWdwStatusProc) {
    const DispEntry *e = disp_find(0x12180000);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->cls, DispClass::WNDPROC);
    EXPECT_EQ(e->native.wndproc, &WdwStatusProc);
    bool standin = false;
    for (int i = 0; i < disp_standin_count; ++i) {
        // Made into a string so that the text is compared and not the pointers.
        standin = standin || std::string(disp_standins[i]) == "WdwStatusProc";
    }
    if (standin) {
        const HostStopped s = EXPECT_FAULT(disp_call_WNDPROC(0x12180000, kRet, 0, 0, 0, 0), 8);
        EXPECT_EQ(s.text, "call of a function that is not ported yet: WdwStatusProc");
        EXPECT_EQ(s.value, 0x12180000u);
    }
}

TEST_F(DispatchTest, BadTargetsStopWithKindSixAndTheAddress) {
    struct Case {
        uint32_t address;
        DispClass cls;
        const char *text;
    };
    // The first three addresses are not found: one byte past an entry, zero, and a test address
    // nobody registered. The other three exist but belong to another class, which gives the second
    // text.
    const Case cases[] = {
        {0x12180001, DispClass::WNDPROC, "call through a value that is not a code pointer"},
        {0x00000000, DispClass::VOIDFN, "call through a value that is not a code pointer"},
        {0xFF000000, DispClass::VOIDFN, "call through a value that is not a code pointer"},
        {0x12080054, DispClass::DLGPROC, "call with a signature class the target does not have"},
        {0x1000127E, DispClass::WNDPROC, "call with a signature class the target does not have"},
        {0x11C016A4, DispClass::QSORTCMP, "call with a signature class the target does not have"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        // Resolving alone must stop, before any native could run with arguments of the wrong
        // shape.
        const HostStopped s = EXPECT_FAULT(disp_resolve(c.address, c.cls), 6);
        EXPECT_EQ(s.text, c.text);
        EXPECT_EQ(s.value, c.address);
    }
    // The class callers resolve with their own class before calling anything.
    const HostStopped s = EXPECT_FAULT(disp_call_DLGPROC(0x12080054, kRet, 1, 2, 3, 4), 6);
    EXPECT_EQ(s.text, "call with a signature class the target does not have");
    const HostStopped t = EXPECT_FAULT(disp_call_WNDPROC(0x12180001, kRet, 1, 2, 3, 4), 6);
    EXPECT_EQ(t.text, "call through a value that is not a code pointer");
    EXPECT_EQ(t.value, 0x12180001u);
}

TEST_F(DispatchTest, RegistrationsTakeEightAddressesOfTheTestRangeOnce) {
    // Registering accepts a null function; it matters only when the entry is called.
    const DispNative none{.voidfn = nullptr};
    // The accepted range runs from 0xFF000000 to 0xFFEFFFFF. These two lie one above and one below
    // it, and the registrations of "first" and "last" use its exact ends.
    EXPECT_EQ(disp_register_test(0xFFF00000, DispClass::VOIDFN, 0, "x", none), -1);
    EXPECT_EQ(disp_register_test(0xFEFFFFFF, DispClass::VOIDFN, 0, "x", none), -1);
    // A game address is refused, so a test cannot replace an entry of the table.
    EXPECT_EQ(disp_register_test(0x12180000, DispClass::WNDPROC, 10, "x", none), -1);
    EXPECT_EQ(disp_register_test(0xFF000000, DispClass::VOIDFN, 0, "first", none), 0);
    EXPECT_EQ(disp_register_test(0xFFEFFFFF, DispClass::VOIDFN, 0, "last", none), 0);
    // An address can be taken once, even if the second attempt names another class.
    EXPECT_EQ(disp_register_test(0xFF000000, DispClass::WNDPROC, 10, "again", none), -1);
    for (uint32_t i = 1; i <= 6; ++i) {
        // Six more, at 0xFF000010 to 0xFF000060, fill the eight places together with "first" and
        // "last".
        EXPECT_EQ(disp_register_test(0xFF000000 + 0x10 * i, DispClass::VOIDFN, 0, "n", none), 0);
    }
    EXPECT_EQ(disp_test_count, 8);
    // This address is free and in range, so only the full list can be the reason for the refusal.
    // The same address is accepted after the list is cleared.
    EXPECT_EQ(disp_register_test(0xFF100000, DispClass::VOIDFN, 0, "ninth", none), -1);
    EXPECT_EQ(disp_test_count, 8);
    // The refused attempts must not have disturbed the entries already there.
    EXPECT_STREQ(disp_find(0xFFEFFFFF)->name, "last");

    disp_clear_test();
    EXPECT_EQ(disp_test_count, 0);
    EXPECT_EQ(disp_find(0xFF000000), nullptr);
    EXPECT_EQ(disp_register_test(0xFF100000, DispClass::VOIDFN, 0, "after", none), 0);
}

TEST_F(DispatchTest, RegisteredEntryWithoutNativeStopsWithKindEight) {
    // The address and class are valid here, so the call gets past both checks of fault 6 and stops
    // at the null function.
    ASSERT_EQ(disp_register_test(0xFF200000, DispClass::WNDPROC, 10, "Missing",
                                 DispNative{.wndproc = nullptr}),
              0);
    const HostStopped s = EXPECT_FAULT(disp_call_WNDPROC(0xFF200000, kRet, 1, 2, 3, 4), 8);
    EXPECT_EQ(s.text, "call of a function that is not ported yet");
    EXPECT_EQ(s.value, 0xFF200000u);
}

TEST_F(DispatchTest, EachClassPassesItsArgumentsAndResultAndLeavesTheStackAlone) {
    // One native per class at FF30:0n00.
    const DispNative natives[] = {
        {.voidfn = [](uint32_t r) { saw(r); }},
        {.timerproc = [](uint32_t r, uint16_t h, uint16_t m, uint16_t id, uint32_t t) -> int16_t {
            saw(r, h, m, id, t);
            // Negative, to show that a word result keeps its sign on the way back.
            return -5;
        }},
        {.fontenumproc = [](uint32_t r, uint32_t lf, uint32_t tm, int16_t ty,
                            uint32_t d) -> int16_t {
            saw(r, lf, tm, sx(ty), d);
            return 1;
        }},
        {.moviecallback =
             [](uint32_t r, uint32_t player, int32_t tick, uint32_t entry) {
                 saw(r, player, static_cast<uint32_t>(tick), entry);
             }},
        {.wndproc = [](uint32_t r, uint16_t h, uint16_t m, uint16_t w, uint32_t l) -> uint32_t {
            saw(r, h, m, w, l);
            // The top bit is set, to show that a 32-bit result comes back unsigned.
            return 0x80001234;
        }},
        {.listselect = [](uint32_t r, uint32_t a, int16_t b, uint32_t c) { saw(r, a, sx(b), c); }},
        {.dlgproc = [](uint32_t r, uint16_t h, uint16_t m, uint16_t w, uint32_t l) -> uint32_t {
            saw(r, h, m, w, l);
            return 1;
        }},
        {.qsortcmp = [](uint32_t r, uint32_t a, uint32_t b) -> int16_t {
            saw(r, a, b);
            return -1;
        }},
        {.unitcallback = [](uint32_t r, int16_t n, int16_t u) { saw(r, sx(n), sx(u)); }},
    };
    // Class k gets offset k * 0x100, so class 5 is at 0xFF300500.
    auto at = [](int k) { return 0xFF300000u + 0x100 * k; };
    auto enroll = [&](int k) {
        // Relies on the classes being numbered 1 to 9 in the order of the natives above.
        // Reordering either one alone would pair a class with the wrong function.
        const auto cls = static_cast<DispClass>(k);
        return disp_register_test(at(k), cls, disp_class_bytes(cls), "t", natives[k - 1]);
    };
    cpu.sp = 0xD000;
    const uint32_t ret = 0x10480123;
    // Eight registrations at a time: the class without arguments first.
    ASSERT_EQ(enroll(1), 0);
    disp_call_VOIDFN(at(1), ret);
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.ret, ret);
    EXPECT_EQ(g_seen.sp, 0xD000);
    // Reset so that the next check again expects exactly one call.
    g_seen = Seen{};
    disp_clear_test();
    for (int k = 2; k <= 9; ++k) ASSERT_EQ(enroll(k), 0);

    // Compare each call's arguments and result.
    auto check = [&](int64_t result, int64_t want, std::initializer_list<uint32_t> args) {
        // Compared in 64 bits, so -5 stays negative and 0x80001234 stays positive; a result of the
        // wrong signedness would not match.
        EXPECT_EQ(result, want);
        EXPECT_EQ(g_seen.calls, 1);
        EXPECT_EQ(g_seen.ret, ret);
        // SP is the same inside the native and after it: the dispatcher leaves pushing and popping
        // to others.
        EXPECT_EQ(g_seen.sp, 0xD000);
        EXPECT_EQ(cpu.sp, 0xD000);
        int i = 0;
        // The index has moved on by the time the message is built, so a failure counts arguments
        // from 1.
        for (uint32_t a : args) EXPECT_EQ(g_seen.v[i++], a) << "argument " << i;
        g_seen = Seen{};
    };
    check(disp_call_TIMERPROC(at(2), ret, 0x2002, 0x113, 7, 0x12345678), -5,
          {0x2002, 0x113, 7, 0x12345678});
    // The type -3 is a signed word and must arrive as 0xFFFFFFFD in the widened slot.
    check(disp_call_FONTENUMPROC(at(3), ret, 0x7FF80000, 0x7FF80032, -3, 0xCAFEBABE), 1,
          {0x7FF80000, 0x7FF80032, 0xFFFFFFFD, 0xCAFEBABE});
    // This class has no result, so it is called first and the check gets two zeros, comparing only
    // the arguments and SP.
    disp_call_MOVIECALLBACK(at(4), ret, 0x12300004, 90, 0);
    check(0, 0, {0x12300004, 90, 0});
    // The wParam is unsigned, so 0xFFFF must not become 0xFFFFFFFF, unlike the signed words of the
    // other classes.
    check(disp_call_WNDPROC(at(5), ret, 0x2004, 0x111, 0xFFFF, 0x00010002), 0x80001234,
          {0x2004, 0x111, 0xFFFF, 0x00010002});
    disp_call_LISTSELECT(at(6), ret, 0x11112222, -2, 0x33334444);
    check(0, 0, {0x11112222, 0xFFFFFFFE, 0x33334444});
    check(disp_call_DLGPROC(at(7), ret, 0x2006, 0x110, 0, 0), 1, {0x2006, 0x110, 0, 0});
    check(disp_call_QSORTCMP(at(8), ret, 0x14200010, 0x14200020), -1, {0x14200010, 0x14200020});
    disp_call_UNITCALLBACK(at(9), ret, 3, -1);
    check(0, 0, {3, 0xFFFFFFFF});
}

TEST_F(DispatchTest, WindowProcedureFindsItsArgumentsAndReturnAddressOnTheStack) {
    ASSERT_EQ(disp_register_test(0xFF080000, DispClass::WNDPROC, 10, "TestWndProc",
                                 DispNative{.wndproc = TestWndProc}),
              0);
    // As the window manager calls a window procedure: push the arguments
    // first argument first, call, and find SP back where it was.
    cpu.sp = 0xC000;
    const uint16_t sp0 = cpu.sp;
    // Three words and a dword take SP from 0xC000 down to 0xBFF6; the procedure's frame must bring
    // it back.
    stk_push16(0x2008);
    stk_push16(0x000F);
    stk_push16(0x0003);
    stk_push32(0x00400030);
    // The same values go in twice, as parameters and on the stack, because translated code may
    // read either.
    const uint32_t r = disp_call_WNDPROC(0xFF080000, kRet, 0x2008, 0x000F, 0x0003, 0x00400030);
    EXPECT_EQ(cpu.sp, sp0);
    // The sum is 0x0040204A, which leaves 0x204A in AX and 0x0040 in DX.
    EXPECT_EQ(r, 0x00400030u + 0x000F + 0x2008 + 0x0003);
    EXPECT_EQ(cpu.ax, static_cast<uint16_t>(r));
    EXPECT_EQ(cpu.dx, static_cast<uint16_t>(r >> 16));
    // The test did not push this address. It was handed over as the call's first argument, and the
    // procedure's frame put it on the stack.
    EXPECT_EQ(g_stack_seen.ret, kRet);
    EXPECT_EQ(g_stack_seen.hwnd, 0x2008);
    EXPECT_EQ(g_stack_seen.message, 0x000F);
    EXPECT_EQ(g_stack_seen.wparam, 0x0003);
    EXPECT_EQ(g_stack_seen.lparam, 0x00400030u);
}

TEST_F(DispatchTest, EveryStandInStopsWithKindEightNamingItsFunction) {
    for (int i = 0; i < disp_standin_count; ++i) {
        const std::string native = disp_standins[i];
        const DispEntry *e = nullptr;
        for (int j = 0; j < disp_count; ++j) {
            const std::string name = disp_table[j].name;
            if (native == name || native == "rt_" + name) e = &disp_table[j];
        }
        ASSERT_NE(e, nullptr) << native;
        SCOPED_TRACE(native);
        const HostStopped s = EXPECT_FAULT(call_with_zeros(*e), 8);
        EXPECT_EQ(s.text, "call of a function that is not ported yet: " + native);
        // The value is the address that was called, so a stop can be traced to its table entry as
        // well as to the name.
        EXPECT_EQ(s.value, e->address);
    }
}

}  // namespace disp_test_cpp
