// The API bridges: the table against the documented list, the stack and
// register effects of the bridges over the emulation's functions, and that
// none of them is a stand-in any more.
#include <array>
#include <map>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "core/gen/w16_api.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_dispatch.h"
#include "platform/host/host_files.h"
#include "platform/vm/vm_scratch.h"
#include "platform/vm/vm_xlat.h"
#include "platform/w16/kernel/dos_services.h"
#include "platform/w16/kernel/kernel_calls.h"
#include "platform/w16/kernel/kernel_task.h"
#include "platform/w16/kernel/w16_clock.h"
#include "platform/w16/user/user_wnd.h"
#include "tests/disp/api_invoke.h"
#include "tests/support/machine_test.h"

namespace api_test_cpp {

constexpr uint32_t kSite = 0x10480456;  // an invented call site of a translated caller

// The documented bridges by result, each with the argument bytes it pops.
const char kNoResult[] =
    "AnimatePalette 10, FreeProcInstance 4, hmemcpy 12, DrawMenuBar 2, EndPaint 6, GetClientRect "
    "6, GetCursorPos 4, GetKeyboardState 4, GetScrollRange 12, GetWindowRect 6, InflateRect 8, "
    "InvalidateRect 8, MessageBeep 2, OffsetRect 8, PostQuitMessage 2, ReleaseCapture 0, "
    "ScreenToClient 6, SetKeyboardState 4, SetRect 12, SetScrollRange 10, SetWindowText 6, "
    "UpdateWindow 2, ValidateRect 6";
// Results that are signed words in AX, so failure can be a negative number: _lopen gives -1
// natively and 0xFFFF in AX. Its 6 bytes are a far pointer (4) and a word (2).
const char kAxSigned[] =
    "GetOpenFileName 4, GetSaveFileName 4, AddFontResource 4, BitBlt 20, DeleteDC 2, DeleteObject "
    "2, EnumFontFamilies 14, GetBkMode 2, GetDeviceCaps 4, GetTextMetrics 6, LineTo 6, Polygon 8, "
    "Polyline 8, RemoveFontResource 4, SetBkMode 4, SetPolyFillMode 4, TextOut 12, _lclose 2, "
    "_lcreat 6, _lopen 6, GetModuleFileName 8, GlobalUnlock 2, lstrlen 4, sndPlaySound 6, "
    "CheckMenuItem 6, DestroyWindow 2, DrawText 14, EnableMenuItem 6, EnableWindow 4, FillRect 8, "
    "FrameRect 8, GetDlgCtrlID 2, GetSystemMetrics 2, GetWindowText 8, IsChild 4, "
    "IsDialogMessage 6, IsWindowEnabled 2, KillTimer 4, MessageBox 12, ModifyMenu 12, MoveWindow "
    "12, PeekMessage 12, PtInRect 8, ReleaseDC 4, SetScrollPos 8, ShowWindow 4, "
    "TranslateAccelerator 8, TranslateMessage 4, WinHelp 12";
// Results that are unsigned words in AX, mainly handles and ids. A value such as 0x8002 must not
// turn negative when the caller widens it.
const char kAxUnsigned[] =
    "CreateBitmap 12, CreateCompatibleDC 2, CreateDIBitmap 20, CreateFontIndirect 4, "
    "CreatePalette 4, CreatePatternBrush 2, CreatePen 8, CreateSolidBrush 4, GetStockObject 2, "
    "SelectObject 4, SetTextAlign 4, _lread 8, _lwrite 8, GlobalAlloc 6, GlobalFree 2, BeginPaint "
    "6, CreateDialog 12, CreateWindow 30, GetDC 2, GetDesktopWindow 0, GetDlgItem 4, "
    "GetFreeSystemResources 2, GetMenu 2, GetParent 2, GetWindowWord 4, LoadAccelerators 6, "
    "LoadCursor 6, LoadIcon 6, RealizePalette 2, RegisterClass 4, SelectPalette 6, SetCapture 2, "
    "SetCursor 2, SetFocus 2, SetTimer 10, SetWindowWord 6";
// Results of 32 bits, high word in DX and low word in AX. For a far pointer, as from GlobalLock,
// that puts the selector in DX and the offset in AX.
const char kDxAx[] =
    "CommDlgExtendedError 0, GetBitmapBits 10, GetBitmapDimension 2, GetBkColor 2, GetPixel 6, "
    "GetTextColor 2, GetTextExtent 8, MoveTo 6, SetBitmapBits 10, SetBitmapDimension 6, "
    "SetBkColor 6, SetPixel 10, SetTextColor 6, _hread 10, _hwrite 10, _llseek 8, "
    "GetDOSEnvironment 0, GetFreeSpace 2, GetWinFlags 0, GlobalCompact 4, GlobalHandle 2, "
    "GlobalLock 2, GlobalSize 2, lstrcpy 8, MakeProcInstance 6, DefDlgProc 10, DefWindowProc 10, "
    "DispatchMessage 4, GetDialogBaseUnits 0, GetTickCount 0, SendDlgItemMessage 12, SendMessage "
    "10, SetWindowLong 8";

std::map<std::string, int> parse_list(const char *list) {
    std::map<std::string, int> m;
    std::istringstream in(list);
    std::string name;
    int bytes = 0;
    char comma = 0;
    // Reading the number stops at the comma, which the body then takes off as a single character:
    // "EndPaint 6, " gives the name EndPaint and 6 bytes. After the last entry there is no comma,
    // so that read fails and the loop ends.
    while (in >> name >> bytes) {
        // A name listed twice keeps one entry, so a repeated name shows up as a list size that is
        // too small.
        m[name] = bytes;
        in >> comma;
    }
    return m;
}

// Compares names by content, and gives nullptr for a name without an invoker; the table test turns
// that into a failure carrying the bridge's name.
const ApiInvoke *invoker(const std::string &name) {
    for (int i = 0; i < api_invoke_count; ++i) {
        if (name == api_invokes[i].name) return &api_invokes[i];
    }
    return nullptr;
}

// What the stand-in answer saw, and what it answers.
struct Answer {
    std::string name;
    // -1 tells "never called" from a call with no arguments.
    int nargs = -1;
    uint32_t args[12] = {};
    uint16_t sp = 0;            // SP inside the callee
    uint32_t ret_on_stack = 0;  // the dword at 1420:SP inside the callee
    uint32_t result = 0;
    int unbalance_words = 0;  // words the callee leaves on the stack
    uint32_t wndproc = 0;     // a window procedure that w16_SendMessage calls, or 0
    // Stays 0 as long as nothing reaches the hook, which lets a test show that a bridge ran a real
    // function.
    int calls = 0;
};
// The hook's parameters carry no context of the test, so the hook and the test bodies share this
// one object.
Answer g_answer;

int answer(const char *name, const uint32_t *args, int nargs, uint32_t *result) {
    ++g_answer.calls;
    g_answer.name = name;
    g_answer.nargs = nargs;
    // Arguments past the twelfth are not stored, but nargs still holds the full count.
    for (int i = 0; i < nargs && i < 12; ++i) g_answer.args[i] = args[i];
    g_answer.sp = cpu.sp;
    // Reads the stack without popping, so the callee's view of SP stays as recorded above.
    g_answer.ret_on_stack = mem_rd32(vm_addr(kSelDgroup, cpu.sp));
    *result = g_answer.result;
    if (g_answer.wndproc != 0 && g_answer.name == "w16_SendMessage") {
        // As the window manager calls a game window procedure.
        const uint16_t before = cpu.sp;
        // Pushed first argument first: three words and a dword, 10 bytes, which the window
        // procedure has to pop itself. The SP comparison after the call fails if it pops any other
        // number.
        stk_push16(args[0]);
        stk_push16(args[1]);
        stk_push16(args[2]);
        stk_push32(args[3]);
        *result = disp_call_WNDPROC(g_answer.wndproc, 0xFFF00001, static_cast<uint16_t>(args[0]),
                                    static_cast<uint16_t>(args[1]), static_cast<uint16_t>(args[2]),
                                    args[3]);
        EXPECT_EQ(cpu.sp, before);
    }
    for (int i = 0; i < g_answer.unbalance_words; ++i) stk_push16(0xDEAD);
    return 1;
}

class ApiTest : public MachineTest {
  protected:
    void SetUp() override {
        // The base set-up runs first, so the hook and the window state set below are still in
        // place when the test body starts.
        MachineTest::SetUp();
        g_answer = Answer{};
        g_w16_standin_hook = answer;
        w16_scratch_reset();
        w16_user_reset();  // the desktop is 0x2000
    }
    void TearDown() override {
        // Window state is dropped while the base fixture is still up.
        w16_user_reset();
        MachineTest::TearDown();
    }
};

TEST_F(ApiTest, TableHasTheDocumentedBridgesBytesAndResults) {
    const std::map<ApiResult, std::map<std::string, int>> want = {
        {ApiResult::None, parse_list(kNoResult)},
        {ApiResult::AxSigned, parse_list(kAxSigned)},
        {ApiResult::AxUnsigned, parse_list(kAxUnsigned)},
        {ApiResult::DxAx, parse_list(kDxAx)},
    };
    // The sizes are checked before the table is looked at, so a typing slip that ends the parsing
    // early is reported as a bad list. They add up to the table's count: 23 + 49 + 36 + 33 = 141.
    ASSERT_EQ(want.at(ApiResult::None).size(), 23u);
    ASSERT_EQ(want.at(ApiResult::AxSigned).size(), 49u);
    ASSERT_EQ(want.at(ApiResult::AxUnsigned).size(), 36u);
    ASSERT_EQ(want.at(ApiResult::DxAx).size(), 33u);
    std::map<ApiResult, std::map<std::string, int>> got;
    for (int i = 0; i < api_bridge_count; ++i) {
        const ApiBridgeInfo &b = api_bridges[i];
        // Grouped by result kind, so a bridge with the wrong kind lands in the wrong inner map and
        // the comparison fails even if its bytes are right.
        got[b.result][b.name] = b.arg_bytes;
        EXPECT_NE(invoker(b.name), nullptr) << b.name;
    }
    // A bridge that stood twice in the table under one kind would collapse in the map. The count
    // catches that, since the wanted maps hold 141 different entries.
    EXPECT_EQ(api_bridge_count, 141);
    EXPECT_EQ(got, want);
}

// Every Windows function the game calls is the emulation's own now: no
// bridge ends in a stand-in.
TEST_F(ApiTest, NoBridgeCallsAStandIn) {
    // Names are gathered into one string, so a failure shows every offending bridge at once.
    std::string standins;
    for (int i = 0; i < api_bridge_count; ++i) {
        if (api_bridges[i].standin) standins += std::string(" ") + api_bridges[i].name;
    }
    EXPECT_EQ(standins, "");
}

// What a stand-in would do, should a row of the table ever name one again:
// answer through the test hook, else stop with fault 8 naming its function.
TEST_F(ApiTest, TheStandInCallAnswersThroughTheHookOrStopsWithKindEight) {
    const uint32_t args[] = {0x2000, 0xFFFE};
    // Both halves have their top bit set, so a result cut to 16 bits or sign-extended from them
    // would not compare equal.
    g_answer.result = 0x89AB8001;
    EXPECT_EQ(w16_standin_call("w16_Invented", args, 2), 0x89AB8001u);
    EXPECT_EQ(g_answer.name, "w16_Invented");
    ASSERT_EQ(g_answer.nargs, 2);
    EXPECT_EQ(g_answer.args[1], 0xFFFEu);
    // Without a hook the same call has nobody to answer it and must stop, with the function's name
    // in the text.
    g_w16_standin_hook = nullptr;
    const HostStopped s = EXPECT_FAULT(w16_standin_call("w16_Invented", args, 2), 8);
    EXPECT_EQ(s.text, "call of a function that is not ported yet: w16_Invented");
}

// The messages a recording window procedure got: message, wParam, lParam.
std::vector<std::array<uint32_t, 3>> g_got;
uint32_t RecordingWndProc(uint32_t, uint16_t, uint16_t message, uint16_t wparam, uint32_t lparam) {
    // The words widen without sign, so a wParam of 0xFFFF is stored as 0x0000FFFF.
    g_got.push_back({message, wparam, lparam});
    // The procedure has no frame to clean up for it, so it drops its own arguments: three words
    // and a dword.
    stk_drop(10);
    return dxax(uint32_t{1});
}

TEST_F(ApiTest, BridgesHandTheArgumentsAtTheirWindowsTypes) {
    ASSERT_EQ(disp_register_test(0xFF500000, DispClass::WNDPROC, 10, "RecordingWndProc",
                                 DispNative{.wndproc = RecordingWndProc}),
              0);
    const uint32_t wc = vm_addr(kTextSel, 0x400);
    // In the 16-bit window class record the far pointer to the window procedure is at offset 2 and
    // the one to the class name at offset 22.
    mem_wr32(fp_add(wc, 2), 0xFF500000);
    mem_wr32(fp_add(wc, 22), text("ApiCtl", 0x440));
    ASSERT_NE(w16_RegisterClass(wc), 0);
    const uint16_t parent =
        w16_CreateWindow(text("ApiCtl", 0x440), 0, WS_POPUP, 0, 0, 10, 10, 0, 0, 0, 0);
    // A child whose control id is -2 as a signed int.
    const uint16_t child =
        w16_CreateWindow(text("ApiCtl", 0x440), 0, WS_CHILD, 0, 0, 5, 5, parent, 0xFFFE, 0, 0);
    ASSERT_NE(child, 0);
    // Forgets whatever creating the windows sent, so the count below covers the one message under
    // test.
    g_got.clear();
    // The id -2 has to find the child made with 0xFFFE, the same 16 bits. The wParam must arrive
    // as 0xFFFF, while the lParam of -1 fills all 32 bits.
    const int32_t r = call_pascal(kSite, API_SendDlgItemMessage, parent, int16_t{-2},
                                  uint16_t{0x0401}, uint16_t{0xFFFF}, int32_t{-1});
    EXPECT_EQ(r, 1);
    ASSERT_EQ(g_got.size(), 1u);
    EXPECT_EQ(g_got[0], (std::array<uint32_t, 3>{0x0401, 0xFFFF, 0xFFFFFFFF}));
}

// A game window procedure without frame: pops its 10 argument bytes and
// leaves a result in DX:AX.
uint32_t PoppingWndProc(uint32_t, uint16_t hwnd, uint16_t message, uint16_t, uint32_t lparam) {
    stk_drop(10);
    // Mixes handle, message and lParam into the result, so a swapped or lost argument changes the
    // value the test compares.
    return dxax(lparam ^ (uint32_t{hwnd} << 16 | message));
}

TEST_F(ApiTest, SendMessageGivesTheProcedureDxAxAndLeavesSpAtEntryPlusTen) {
    ASSERT_EQ(disp_register_test(0xFF400000, DispClass::WNDPROC, 10, "PoppingWndProc",
                                 DispNative{.wndproc = PoppingWndProc}),
              0);
    // A window of a class with that procedure (0x2002, the first after the desktop).
    const uint32_t wc = vm_addr(kTextSel, 0x400);
    mem_wr32(fp_add(wc, 2), 0xFF400000);
    mem_wr32(fp_add(wc, 22), text("ApiWnd", 0x440));
    ASSERT_NE(w16_RegisterClass(wc), 0);
    ASSERT_EQ(w16_CreateWindow(text("ApiWnd", 0x440), 0, WS_POPUP, 0, 0, 10, 10, 0, 0, 0, 0),
              0x2002);
    cpu.sp = 0xC800;
    // Cleared so that the high word found afterwards must come from this call.
    cpu.dx = 0;
    // call_pascal pushes the 10 bytes and stops with fault 7 unless SP is back.
    const int32_t r = call_pascal(kSite, API_SendMessage, uint16_t{0x2002}, uint16_t{0x0102},
                                  uint16_t{0x41}, int32_t{0x12345678});
    EXPECT_EQ(cpu.sp, 0xC800);
    // 0x12345678 ^ 0x20020102 is 0x3236577A, so DX must hold 0x3236 and AX 0x577A.
    const uint32_t want = 0x12345678u ^ 0x20020102u;
    EXPECT_EQ(static_cast<uint32_t>(r), want);
    EXPECT_EQ(cpu.ax, static_cast<uint16_t>(want));
    EXPECT_EQ(cpu.dx, static_cast<uint16_t>(want >> 16));
}

TEST_F(ApiTest, InvalidateRectLeavesAxAndDx) {
    // Marker values: a bridge without a result must leave both registers as the caller had them.
    cpu.ax = 0x4321;
    cpu.dx = 0x8765;
    call_pascal(kSite, API_InvalidateRect, uint16_t{0x2000}, 0u, int16_t{1});
    EXPECT_EQ(cpu.ax, 0x4321);
    EXPECT_EQ(cpu.dx, 0x8765);
}

TEST_F(ApiTest, SetWindowTextDropsTheMessagesResultLeavingAxAndDx) {
    // The same markers as for InvalidateRect, but here a message's result has to be thrown away on
    // the way back instead of staying in DX:AX.
    cpu.ax = 0x4321;
    cpu.dx = 0x8765;
    cpu.sp = 0xC400;
    call_pascal(kSite, API_SetWindowText, uint16_t{0x2000}, vm_addr(kTextSel, 0x480));
    EXPECT_EQ(cpu.sp, 0xC400);
    EXPECT_EQ(cpu.ax, 0x4321);
    EXPECT_EQ(cpu.dx, 0x8765);
}

TEST_F(ApiTest, BridgesWithoutArgumentsPopNothing) {
    cpu.sp = 0xC400;
    // Called directly, as there is nothing to push; SP must be the same afterwards.
    EXPECT_EQ(API_GetDesktopWindow(kSite), 0x2000);
    EXPECT_EQ(cpu.sp, 0xC400);
    EXPECT_EQ(cpu.ax, 0x2000);

    // One hour of emulated time: 65,543 ticks of 54.925 ms, read as 3,599,949 ms.
    w16_clock_advance(3'600'000'000);
    // The count moves in whole ticks, so it stands 51 ms short of the hour; tick 65,544 would
    // already lie past it, at about 3,600,004 ms.
    EXPECT_EQ(API_GetTickCount(kSite), 3'599'949u);
    EXPECT_EQ(cpu.sp, 0xC400);
    // 3,599,949 is 0x0036EE4D, split into DX and AX.
    EXPECT_EQ(cpu.dx, 0x0036);
    EXPECT_EQ(cpu.ax, 0xEE4D);
}

TEST_F(ApiTest, BitBltFailureSetsAxToZero) {
    g_answer.result = 0;
    // AX starts non-zero, so the 0 must really be written. DX keeps its marker, because a result
    // of one word does not touch it.
    cpu.ax = 0xFFFF;
    cpu.dx = 0x1234;
    const int16_t r =
        call_pascal(kSite, API_BitBlt, uint16_t{0x3000}, int16_t{0}, int16_t{0}, int16_t{8},
                    int16_t{8}, uint16_t{0x3002}, int16_t{0}, int16_t{0}, 0x00CC0020u);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(cpu.ax, 0);
    EXPECT_EQ(cpu.dx, 0x1234);
}

TEST_F(ApiTest, LopenFailureIsMinusOneNativelyAndFfffInAx) {
    const uint32_t path = text("NOSUCH.DAT");
    const auto r = call_pascal(kSite, API__lopen, path, int16_t{0});
    // The native type must stay signed, or -1 would reach the caller as 65535. The const comes
    // from the declaration of r.
    static_assert(std::is_same_v<decltype(r), const int16_t>);
    EXPECT_EQ(int32_t{r}, -1);
    EXPECT_EQ(cpu.ax, 0xFFFF);
    EXPECT_EQ(g_answer.calls, 0);  // a real KERNEL function, not a stand-in

    // Stored in upper case and opened in lower case: the lookup must ignore case, as DOS does.
    root.write("data/SAVE.DAT", "abc");
    const int16_t h = call_pascal(kSite, API__lopen, text("save.dat"), int16_t{0});
    // DOS keeps handles 0 to 4 for the standard devices, so the first file opened gets 5 or more.
    EXPECT_GE(h, 5);
    EXPECT_EQ(cpu.ax, static_cast<uint16_t>(h));
    EXPECT_EQ(call_pascal(kSite, API__lclose, h), 0);
}

TEST_F(ApiTest, SetTimerIdAboveSignedRangeStaysUnsigned) {
    // Forces the next id above 0x7FFF. Read as a signed word, 0x8002 would be -32766 instead of
    // 32770.
    g_next_id = 0x8002;
    const auto id = call_pascal(kSite, API_SetTimer, uint16_t{0}, uint16_t{0}, uint16_t{16}, 0u);
    static_assert(std::is_unsigned_v<std::remove_const_t<decltype(id)>>);
    EXPECT_EQ(int32_t{id}, 0x8002);
    EXPECT_EQ(cpu.ax, 0x8002);
    // The same id must also find its timer again on the way in.
    EXPECT_EQ(call_pascal(kSite, API_KillTimer, uint16_t{0}, uint16_t{0x8002}), 1);
}

TEST_F(ApiTest, FarPointerResultsGoToDxAx) {
    const uint16_t h = call_pascal(kSite, API_GlobalAlloc, uint16_t{0x42}, 100u);
    ASSERT_NE(h, 0);
    // Cleared so that the selector below must have been written by GlobalLock.
    cpu.dx = 0;
    const uint32_t p = call_pascal(kSite, API_GlobalLock, h);
    // The block's selector is its handle less 2, at offset 0: a handle of 0x1236 would give
    // 0x12340000.
    EXPECT_EQ(p, uint32_t{static_cast<uint16_t>(h - 2)} << 16);
    EXPECT_EQ(cpu.dx, static_cast<uint16_t>(h - 2));
    EXPECT_EQ(cpu.ax, 0);
}

}  // namespace api_test_cpp
