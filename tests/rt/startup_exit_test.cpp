// The way out of the program: exit and _exit with the atexit functions, the
// exit table and the stream hooks in their order, the status's low byte,
// raise and abort with their default actions, the floating-point error exit
// and the stop box of the error exits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/gen/w16_api.h"
#include "core/gen/zan_dispatch.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_scratch.h"
#include "platform/vm/vm_xlat.h"
#include "platform/w16/obs/w16_obs.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_msgbox.h"
#include "platform/w16/user/user_wnd.h"
#include "platform/w16/w16_reset.h"
#include "rt/rt_exit.h"
#include "rt/rt_signal.h"
#include "rt/rt_startup.h"
#include "tests/rt/rt_fixture.h"

namespace startup_exit_test_cpp {

constexpr uint32_t kStmt = 0x1050'0200;  // the calling game statement
constexpr uint32_t kSite = 0x1050'0205;  // its far call's return address

std::vector<int> g_calls;  // the test routines in the order they ran

template <int N>
void routine(uint32_t) {
    g_calls.push_back(N);
}
uint32_t routine_at(int n) {
    return 0xFF10'0000u + static_cast<uint32_t>(n) * 0x10;
}

// The stop boxes shown, as the emulation's message box shows them: the text,
// the caption, the icon, and whether the game's window was disabled under
// the box (the box is system modal over the desktop). Each is answered with
// Enter.
struct Box {
    std::string text;
    std::string caption;
    uint16_t icon;
    bool game_disabled;
};
std::vector<Box> g_boxes;
uint16_t g_game_window = 0;

void box_shown(const ObsEvent *e) {
    MsgBoxInfo info;
    if (e->kind != OBS_WND_SHOW || w16_msgbox_info(e->window, &info) != 1) return;
    std::string text;
    for (int i = 0; i < info.line_count; ++i)
        text += (i > 0 ? "\n" : "") + std::string(info.lines[i]);
    g_boxes.push_back(
        {text, w16_wnd_text(e->window), info.icon, w16_IsWindowEnabled(g_game_window) == 0});
    w16_queue_post_key(0, WM_KEYDOWN, VK_RETURN, 1, 0);
}

const W16Observer kBoxObserver = [] {
    W16Observer o;
    o.obs_event = box_shown;
    return o;
}();

class ExitTest : public RtTest {
  protected:
    void SetUp() override {
        RtTest::SetUp();
        g_calls.clear();
        g_boxes.clear();
        // The windows side the stop box needs, and a visible game window.
        ASSERT_EQ(vm_define_segment(0x12D0, SelKind::NeData, nullptr, 0, 0x200), 0);
        w16_reset();
        g_game_window = w16_create_window(0, "#32770", 0, 0, WS_POPUP | WS_VISIBLE, 10, 10, 100,
                                          100, 0, 0, 0x1422, 0);
        ASSERT_NE(g_game_window, 0);
        w16_set_observer(&kBoxObserver);
        register_routine<0>();
        register_routine<1>();
        register_routine<2>();
        register_routine<3>();
        register_routine<4>();
        register_routine<5>();
        gv::_argv0 = text("C:\\ZAN\\ZAN.EXE", 0x300);
        vm_site = kStmt;
    }
    template <int N>
    static void register_routine() {
        DispNative native{};
        native.voidfn = routine<N>;
        ASSERT_EQ(disp_register_test(routine_at(N), DispClass::VOIDFN, 0, "routine", native), 0);
    }
    // Runs the statement, which must end the program; gives the status.
    template <typename F>
    static int exit_status(F f) {
        try {
            f();
        } catch (const HostStopped &stop) {
            EXPECT_EQ(stop.kind, HostStopKind::Exit);
            return stop.status;
        }
        ADD_FAILURE() << "the program did not end";
        return -1;
    }
};

TEST_F(ExitTest, ExitRunsAtexitLastFirstThenTheExitTableThenTheStreamHooks) {
    gv::_atexittbl[0] = routine_at(0);  // registered first (A)
    gv::_atexittbl[1] = routine_at(1);  // then B
    gv::_atexitcnt = 2;
    mem_wr8(vm_addr(kSelDgroup, 0x5140), kPragmaFar);
    mem_wr8(vm_addr(kSelDgroup, 0x5141), 10);
    mem_wr32(vm_addr(kSelDgroup, 0x5142), routine_at(2));
    gv::_exitbuf = routine_at(3);
    gv::_exitfopen = routine_at(4);
    gv::_exitopen = routine_at(5);

    EXPECT_EQ(exit_status([] { call_c(kSite, rt_exit, int16_t{0}); }), 0);
    EXPECT_EQ(g_calls, (std::vector<int>{1, 0, 2, 3, 4, 5}));
    EXPECT_EQ(mem_rd16(gv::_atexitcnt.addr), 0);
    EXPECT_EQ(mem_rd8(vm_addr(kSelDgroup, 0x5140)), kPragmaDone);
}

TEST_F(ExitTest, QuickExitCallsNoAtexitFunctionTableEntryOrStreamHook) {
    gv::_atexittbl[0] = routine_at(0);
    gv::_atexitcnt = 1;
    mem_wr8(vm_addr(kSelDgroup, 0x5140), kPragmaFar);
    mem_wr32(vm_addr(kSelDgroup, 0x5142), routine_at(2));
    gv::_exitbuf = routine_at(3);
    gv::_exitfopen = routine_at(4);
    gv::_exitopen = routine_at(5);

    EXPECT_EQ(exit_status([] { call_c(kSite, rt__exit, int16_t{7}); }), 7);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(ExitTest, TheStatusReachesTheHostAsItsLowByte) {
    const struct {
        int16_t status;
        int code;
    } cases[] = {{300, 44}, {255, 255}, {256, 0}, {-1, 255}, {1, 1}};
    for (const auto &c : cases) {
        EXPECT_EQ(exit_status([&] { call_c(kSite, rt_exit, c.status); }), c.code) << c.status;
        rt_kit_startup();
    }
}

TEST_F(ExitTest, CommonSequenceWithReturnFlagReturnsBeforeTheStreamHooks) {
    gv::_atexittbl[0] = routine_at(0);
    gv::_atexitcnt = 1;
    gv::_exitbuf = routine_at(3);
    gv::_exitfopen = routine_at(4);
    gv::_exitopen = routine_at(5);
    const uint16_t sp = cpu.sp;
    call_pascal(kSite, rt___exit, int16_t{5}, int16_t{0}, int16_t{1});
    EXPECT_EQ(cpu.sp, sp);  // its 6 argument bytes are gone with it
    EXPECT_EQ(g_calls, (std::vector<int>{0, 3}));
}

TEST_F(ExitTest, RaiseOfASignalOutsideTheListGivesOne) {
    EXPECT_EQ(call_c(kSite, rt_raise, int16_t{99}), 1);
    EXPECT_EQ(cpu.ax, 1);
    EXPECT_EQ(call_c(kSite, rt__SignalIndex, int16_t{22}), 5);
    EXPECT_EQ(call_c(kSite, rt__SignalIndex, int16_t{3}), -1);
}

TEST_F(ExitTest, DefaultActionsShowTheirTextCaptionedWithTheProgramNameAndEnd) {
    const struct {
        int16_t signal;
        const char *text;
        int status;
    } cases[] = {
        {kSigAbrt, "Program aborted", 3},
        {kSigIll, "Illegal instruction", 1},
        {kSigSegv, "Segment violation", 1},
        {kSigTerm, "Termination asked", 1},
        {kSigFpe, "Floating point: Exception raised", 3},
    };
    for (const auto &c : cases) {
        g_boxes.clear();
        EXPECT_EQ(exit_status([&] { call_c(kSite, rt_raise, c.signal); }), c.status) << c.signal;
        ASSERT_EQ(g_boxes.size(), 1u) << c.signal;
        EXPECT_EQ(g_boxes[0].text, c.text);
        EXPECT_EQ(g_boxes[0].caption, "ZAN.EXE");
        EXPECT_EQ(g_boxes[0].icon, MB_ICONHAND);
        EXPECT_TRUE(g_boxes[0].game_disabled);
        rt_kit_startup();
    }
}

TEST_F(ExitTest, AbortEndsWithTheAbnormalTerminationText) {
    EXPECT_EQ(exit_status([] { call_c(kSite, rt_abort); }), 3);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].text, "Program aborted");
}

TEST_F(ExitTest, IgnoredSignalIsHandledWithoutABox) {
    gv::g_sigHandlers[5] = kSigIgn;
    EXPECT_EQ(call_c(kSite, rt_raise, kSigAbrt), 0);
    call_c(kSite, rt_abort);  // an ignored SIGABRT returns
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(ExitTest, ProgramHandlersAndSigintStopAtTheCallingStatement) {
    gv::g_sigHandlers[1] = 0x1048'0010;
    HostStopped stop = EXPECT_FAULT(call_c(kSite, rt_raise, kSigIll), 8);
    EXPECT_EQ(stop.value, 0x1048'0010u);
    EXPECT_EQ(stop.site, kStmt);

    stop = EXPECT_FAULT(call_c(kSite, rt_raise, kSigInt), 8);
    EXPECT_EQ(stop.value, 0x1000'4559u);
    EXPECT_EQ(stop.site, kStmt);
}

TEST_F(ExitTest, FloatingPointErrorTextsByCode) {
    const struct {
        int16_t code;
        const char *text;
    } cases[] = {
        {0x81, "Floating point: Invalid"},          {0x83, "Floating point: Divide by zero"},
        {0x87, "Floating point: Unemulated"},       {0x88, "Floating point: unknown"},
        {0x89, "Floating point: unknown"},          {0x8A, "Floating point: Stack overflow"},
        {0x8C, "Floating point: Exception raised"}, {0x80, "Floating point: unknown"},
    };
    for (const auto &c : cases) {
        g_boxes.clear();
        EXPECT_EQ(exit_status([&] { call_c(kSite, rt__FloatingPointErrorExit, c.code); }), 3);
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0].text, c.text) << std::hex << c.code;
        rt_kit_startup();
    }
}

TEST_F(ExitTest, CoprocessorExceptionGoesToTheSigfpeDispatch) {
    // The emulator hands the code on the stack to the callback it was given.
    stk_push16(0x83);
    EXPECT_EQ(exit_status([] { disp_call_VOIDFN(0x1000'4198, kSite); }), 3);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].text, "Floating point: Divide by zero");

    rt_kit_startup();
    g_boxes.clear();
    gv::g_sigHandlers[2] = kSigIgn;
    call_c(kSite, rt__FpeSignalDispatch, int16_t{0x83});
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(ExitTest, ErrorExitWithoutProgramPathShowsTheBoxWithoutCaption) {
    // A failed allocation of the program path itself ends through the error
    // exit; its box must not read through the null path.
    gv::_argv0 = 0;
    EXPECT_EQ(exit_status([] { call_c(kSite, rt__ErrorExit, uint32_t{0x1420'4F9E}, int16_t{3}); }),
              3);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].text, "Not enough memory");
    EXPECT_EQ(g_boxes[0].caption, "Error");  // the box's caption for none
}

TEST_F(ExitTest, ProgramPathWithoutBackslashIsTheWholeCaption) {
    gv::_argv0 = text("ZANTEST.EXE", 0x300);
    call_c(kSite, rt__ErrorMessage, uint32_t{0x1420'50A5});
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].caption, "ZANTEST.EXE");
}

}  // namespace startup_exit_test_cpp
