// The program start: a generated executable whose automatic data segment
// holds the run-time kit's tables is loaded, the start-up runs its table,
// hands the task's values to a test WinMain and ends through exit with the
// status WinMain returns. Also the start-up table's order, the program path
// and the environment copy.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/gen/zan_dispatch.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/ne_loader.h"
#include "platform/vm/vm_xlat.h"
#include "platform/w16/kernel/kernel_task.h"
#include "rt/rt_exit.h"
#include "rt/rt_startup.h"
#include "tests/fixtures/ne_writer.h"
#include "tests/rt/rt_fixture.h"
#include "win64/zan64_run_game.h"

namespace startup_entry_test_cpp {

constexpr uint32_t kStmt = 0x1008'0040;
constexpr uint32_t kSite = 0x1008'0045;
constexpr uint16_t kKitBytes = 0x5200;  // DGROUP up to the end of the run-time's tables

// What the test WinMain saw.
struct Seen {
    bool called = false;
    uint16_t instance = 0;
    uint16_t prev = 0;
    uint32_t cmd_line = 0;
    int16_t cmd_show = 0;
    uint16_t stacked[5] = {};  // the five argument words as they lie on the stack
    std::string argv0;
    int16_t env_size = 0;
};
Seen g_seen;
int16_t g_status = 0;

constexpr FrameRecord kFrTestWinMain{0xFF00'0000, "TestWinMain", 10, 10, FrameKind::WinFar, 1, 1,
                                     0,           {0, 0, 0, 0},  0,  0};

int16_t TestWinMain(uint32_t site, uint16_t instance, uint16_t prev, uint32_t cmd_line,
                    int16_t cmd_show) {
    FrameGuard f(kFrTestWinMain, site);
    g_seen.called = true;
    g_seen.instance = instance;
    g_seen.prev = prev;
    g_seen.cmd_line = cmd_line;
    g_seen.cmd_show = cmd_show;
    for (uint16_t i = 0; i < 5; ++i) g_seen.stacked[i] = f.arg16(static_cast<uint16_t>(2 * i));
    g_seen.argv0 = c_string(gv::_argv0);
    g_seen.env_size = gv::_envSize;
    return ax(g_status);
}

// A WinMain that leaves its arguments on the stack (a caller-pops routine).
constexpr FrameRecord kFrBadWinMain{0xFF00'0100, "BadWinMain", 10, 0, FrameKind::WinFar, 1, 1,
                                    0,           {0, 0, 0, 0}, 0,  0};
int16_t BadWinMain(uint32_t site, uint16_t, uint16_t, uint32_t, int16_t) {
    FrameGuard f(kFrBadWinMain, site);
    return ax(int16_t{0});
}

std::vector<int> g_calls;
template <int N>
void routine(uint32_t) {
    g_calls.push_back(N);
}
uint32_t routine_at(int n) {
    return 0xFF20'0000u + static_cast<uint32_t>(n) * 0x10;
}

class StartupTest : public RtTest {
  protected:
    void SetUp() override {
        RtTest::SetUp();
        g_seen = Seen{};
        g_status = 0;
        g_calls.clear();
        vm_site = kStmt;
    }

    // The game's executable as the loader sees it: 132 code segments and the
    // automatic data segment 133 with the kit's values at their places.
    void load_game() {
        std::vector<uint8_t> dgroup(kKitBytes);
        mem_read_bytes(vm_addr(kSelDgroup, 0), dgroup.data(), kKitBytes);
        NeBuilder b;
        for (uint16_t n = 1; n < NeBuilder::kGameSegments; ++n)
            b.add_code_segment(std::vector<uint8_t>(16, 0x90));
        const uint16_t data = b.add_data_segment(dgroup, kNeSegMoveable, 0x10000);
        b.set_auto_data(data);
        image_ = b.build();
        module_ = std::make_unique<NeModule>();
        reset_vm();
        ASSERT_EQ(ne_parse(module_.get(), image_.data(), static_cast<uint32_t>(image_.size())), 0);
        ASSERT_EQ(ne_load(module_.get()), 0);
    }

    // Runs the start-up with the WinMain; gives the stop that ended it.
    static HostStopped run(RtWinMainFn winmain) {
        try {
            zan64_run_winmain(winmain);
        } catch (const HostStopped &stop) {
            return stop;
        }
        ADD_FAILURE() << "the start-up returned";
        return HostStopped(HostStop{});
    }

    template <int N>
    static void register_routine() {
        DispNative native{};
        native.voidfn = routine<N>;
        ASSERT_EQ(disp_register_test(routine_at(N), DispClass::VOIDFN, 0, "routine", native), 0);
    }

    std::vector<uint8_t> image_;
    std::unique_ptr<NeModule> module_;
};

TEST_F(StartupTest, RunsWinMainOfTheLoadedGameAndExitsWithItsStatus) {
    load_game();
    g_status = 0x0123;
    const HostStopped stop = run(TestWinMain);
    EXPECT_EQ(stop.kind, HostStopKind::Exit);
    EXPECT_EQ(stop.status, 0x23);

    ASSERT_TRUE(g_seen.called);
    EXPECT_EQ(g_seen.prev, 0);
    EXPECT_EQ(g_seen.cmd_show, 1);
    EXPECT_EQ(g_seen.instance, gv::_hInstance);
    // The command line is _psp:_pszCmdline, the PSP's empty command tail.
    EXPECT_EQ(g_seen.cmd_line, mk32(gv::_psp, 0x81));
    EXPECT_EQ(mem_rd8(g_seen.cmd_line), 0x0D);
    // Pushed hInstance, hPrevInstance, _psp, _pszCmdline, nCmdShow: the last lowest.
    EXPECT_EQ(g_seen.stacked[0], 1);
    EXPECT_EQ(g_seen.stacked[1], 0x81);
    EXPECT_EQ(g_seen.stacked[2], gv::_psp);
    EXPECT_EQ(g_seen.stacked[3], 0);
    EXPECT_EQ(g_seen.stacked[4], g_seen.instance);
    // The kit's start-up table ran before WinMain.
    EXPECT_EQ(g_seen.argv0, "C:\\ZAN\\ZAN.EXE");
    EXPECT_EQ(g_seen.env_size, 3 * 4 + 16);
    EXPECT_EQ(gv::g_fpMathEntry, 0xFFF8'0001u);
    for (uint16_t e = 0x511C; e < 0x5140; e += 6) EXPECT_EQ(mem_rd8(vm_addr(kSelDgroup, e)), 255);
    // The exit table ran on the way out.
    EXPECT_EQ(mem_rd8(vm_addr(kSelDgroup, 0x5140)), 255);
    EXPECT_EQ(gv::g_protectedModeFlag, 8);  // the Windows flags: protected mode, bit 2 of DX clear
    EXPECT_EQ(gv::g_winFlagsHighBit2, 0);
    EXPECT_EQ(gv::g_dosVersion, 0x0005);
}

TEST_F(StartupTest, WinMainReturningZeroEndsWithStatusZero) {
    load_game();
    const HostStopped stop = run(TestWinMain);
    EXPECT_EQ(stop.kind, HostStopKind::Exit);
    EXPECT_EQ(stop.status, 0);
}

TEST_F(StartupTest, UninitialisedDataIsClearedBeforeTheTable) {
    load_game();
    mem_wr16(vm_addr(kSelDgroup, 0x5146), 0xBEEF);
    mem_wr16(vm_addr(kSelDgroup, 0x9000), 0xBEEF);
    mem_wr16(vm_addr(kSelDgroup, 0xB4BC), 0xBEEF);  // the last word, the heap list's count
    g_status = 7;
    EXPECT_EQ(run(TestWinMain).status, 7);
    EXPECT_EQ(mem_rd16(vm_addr(kSelDgroup, 0x5146)), 0);
    EXPECT_EQ(mem_rd16(vm_addr(kSelDgroup, 0x9000)), 0);
    EXPECT_EQ(mem_rd16(vm_addr(kSelDgroup, 0xB4BC)), 1);  // cleared, then one heap segment
}

TEST_F(StartupTest, WinMainThatLeavesItsArgumentsStops) {
    load_game();
    const HostStopped stop = run(BadWinMain);
    EXPECT_EQ(stop.kind, HostStopKind::Fault);
    EXPECT_EQ(stop.fault_kind, 7);
    EXPECT_EQ(stop.value, 0x1000'00ACu);
}

TEST_F(StartupTest, StartupTableRunsLowestPriorityFirstAndEachEntryOnce) {
    register_routine<0>();
    register_routine<1>();
    register_routine<2>();
    register_routine<3>();
    register_routine<4>();
    register_routine<5>();
    const uint8_t priorities[6] = {64, 16, 255, 16, 32, 0};
    for (int i = 0; i < 6; ++i) {
        const uint32_t at = vm_addr(kSelDgroup, static_cast<uint16_t>(0x511C + 6 * i));
        mem_wr8(at, i == 2 ? kPragmaDone : kPragmaFar);
        mem_wr8(fp_add(at, 1), priorities[i]);
        mem_wr32(fp_add(at, 2), routine_at(i));
    }
    cpu.es = kSelDgroup;
    cpu.si = 0x511C;
    cpu.di = 0x5140;
    call_c(kSite, rt_RunPragmaStartupTable);
    EXPECT_EQ(g_calls, (std::vector<int>{5, 1, 3, 4, 0}));
    EXPECT_EQ(cpu.es, kSelDgroup);

    // Run again, nothing is left; then the same priorities as an exit table
    // run the other way round, the last of equal priorities first.
    g_calls.clear();
    call_c(kSite, rt_RunPragmaStartupTable);
    EXPECT_TRUE(g_calls.empty());
    for (int i = 0; i < 6; ++i)
        mem_wr8(vm_addr(kSelDgroup, static_cast<uint16_t>(0x511C + 6 * i)),
                i == 2 ? kPragmaDone : kPragmaFar);
    cpu.si = 0x511C;
    cpu.di = 0x5140;
    call_c(kSite, rt_RunPragmaExitTable);
    EXPECT_EQ(g_calls, (std::vector<int>{0, 4, 3, 1, 5}));
}

TEST_F(StartupTest, NearEntryOutsideTheRuntimeTableStops) {
    const uint32_t at = vm_addr(kSelDgroup, 0x511C);
    mem_wr8(at, kPragmaNear);
    mem_wr8(fp_add(at, 1), 1);
    mem_wr16(fp_add(at, 2), 0x1234);
    cpu.es = kSelDgroup;
    cpu.si = 0x511C;
    cpu.di = 0x5122;
    const HostStopped stop = EXPECT_FAULT(call_c(kSite, rt_RunPragmaStartupTable), 6);
    EXPECT_EQ(stop.value, 0x1000'1234u);
    EXPECT_EQ(stop.site, kStmt);
}

TEST_F(StartupTest, EnvironmentOfTwoStringsGetsFourSpareSlots) {
    static const uint8_t env[] = "A=1\0BB=22\0";
    ASSERT_EQ(w16_task_set_environment(env, sizeof env), 0);
    TaskRegs regs;
    ASSERT_EQ(w16_task_start(&regs), 0);
    call_c(kSite, rt__ScanDosEnvironment);
    EXPECT_EQ(gv::_envSize, 8);
    EXPECT_EQ(gv::_envLng, 11);
    EXPECT_EQ(gv::_envseg, vm_sel(w16_GetDOSEnvironment()));

    gv::g_winAllocFlag = 0x0040;
    call_c(kSite, rt__setenvp);
    EXPECT_EQ(gv::_envSize, 24);
    EXPECT_EQ(gv::g_winAllocFlag, 0x0040);
    const uint32_t slots = gv::environ;
    ASSERT_NE(slots, 0u);
    EXPECT_EQ(c_string(mem_rd32(slots)), "A=1");
    EXPECT_EQ(c_string(mem_rd32(fp_add(slots, 4))), "BB=22");
    EXPECT_NE(vm_sel(mem_rd32(slots)), gv::_envseg);  // a copy, not the block itself
    for (int i = 2; i < 6; ++i) EXPECT_EQ(mem_rd32(fp_add(slots, 4 * i)), 0u) << i;
}

TEST_F(StartupTest, ProgramPathIsTheModuleFileName) {
    gv::_hInstance = 0x1422;
    call_c(kSite, rt__setargv0);
    ASSERT_NE(gv::_argv0, 0u);
    EXPECT_EQ(c_string(gv::_argv0), "C:\\ZAN\\ZAN.EXE");
}

TEST_F(StartupTest, CoprocessorSetUpLeavesTheStackAndStoresTheEntry) {
    const uint16_t sp = cpu.sp;
    gv::g_win87emLoadFlag = 1;
    call_c(kSite, rt__Win87emInit);
    EXPECT_EQ(cpu.sp, sp);
    EXPECT_EQ(gv::g_fpMathEntry, 0xFFF8'0001u);
    call_c(kSite, rt__Win87emTerminate);
    EXPECT_EQ(cpu.sp, sp);
}

}  // namespace startup_entry_test_cpp
