// Directories, drives and the environment lookup over the emulated DOS
// services: the only drive is C:, the directory the game's or the root.
#include <gtest/gtest.h>

#include <string>

#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"
#include "platform/w16/kernel/kernel_task.h"
#include "rt/rt_dir.h"
#include "rt/rt_startup.h"
#include "tests/rt/rt_fixture.h"

namespace startup_dir_test_cpp {

// Calls the run-time routines through call_c and checks each result against the registers, the
// error variables or the memory the routine wrote. The tests share one scratch buffer, and where
// an error variable is checked it is cleared just before the failing call, so an old value cannot
// pass. Only the environment lookup depends on start-up work, which its test runs first.
constexpr uint32_t kStmt = 0x1060'0300;
// Five bytes past kStmt, the length of a direct far call in 16-bit code: 0x0300 + 5 = 0x0305.
constexpr uint32_t kSite = 0x1060'0305;

class DirTest : public RtTest {
  protected:
    void SetUp() override {
        RtTest::SetUp();
        vm_site = kStmt;
    }
    // The same address each time, so a result must be read before the next call writes over it.
    static uint32_t buffer() { return vm_addr(kTextSel, 0x2000); }
    // A null buf asks the routine for a new buffer. The far pointer must also be in DX:AX,
    // selector in DX and offset in AX.
    static uint32_t getcwd(uint32_t buf, int16_t size) {
        const uint32_t p = call_c(kSite, rt_getcwd, buf, size);
        EXPECT_EQ(mk32(cpu.dx, cpu.ax), p);
        return p;
    }
    // environ as the start-up builds it from the task's environment.
    static void build_environment() {
        // The order matters: the task start comes first, the scan then measures its environment,
        // and rt__setenvp builds the pointers from that.
        TaskRegs regs;
        ASSERT_EQ(w16_task_start(&regs), 0);
        call_c(kSite, rt__ScanDosEnvironment);
        call_c(kSite, rt__setenvp);
    }
};

TEST_F(DirTest, GetcwdGivesTheGameDirectoryInANewBufferOrTheCallers) {
    const uint32_t p = getcwd(0, 10);
    ASSERT_NE(p, 0u);
    EXPECT_NE(vm_sel(p), kSelDgroup);  // a heap block, not the routine's own buffer
    EXPECT_EQ(c_string(p), "C:\\ZAN");

    // Six characters and the NUL fill the 7 bytes exactly, so this is the smallest size that
    // works.
    EXPECT_EQ(getcwd(buffer(), 7), buffer());
    EXPECT_EQ(c_string(buffer()), "C:\\ZAN");

    gv::errno_ = 0;
    EXPECT_EQ(getcwd(buffer(), 6), 0u);  // length 6 is not below 6
    EXPECT_EQ(gv::errno_, 34);
}

TEST_F(DirTest, ChdirToTheRootAndBack) {
    EXPECT_EQ(call_c(kSite, rt_chdir, text("\\")), 0);
    EXPECT_EQ(c_string(getcwd(buffer(), 20)), "C:\\");
    // A relative name, which resolves only because the call before moved to the root.
    EXPECT_EQ(call_c(kSite, rt_chdir, text("ZAN")), 0);
    EXPECT_EQ(c_string(getcwd(buffer(), 20)), "C:\\ZAN");
}

TEST_F(DirTest, ChdirToAFileFailsWithPathNotFound) {
    // The name must exist, so that the failure comes from its being a file and not from its
    // absence.
    put_file("PREFS.DAT", "x");
    gv::_doserrno = 0;
    EXPECT_EQ(call_c(kSite, rt_chdir, text("PREFS.DAT")), -1);
    EXPECT_EQ(cpu.ax, 0xFFFF);
    EXPECT_EQ(gv::_doserrno, 3);
    EXPECT_EQ(c_string(getcwd(buffer(), 20)), "C:\\ZAN");
}

TEST_F(DirTest, GetcurdirLeavesOutDriveAndBackslash) {
    EXPECT_EQ(call_c(kSite, rt_getcurdir, int16_t{0}, buffer()), 0);
    EXPECT_EQ(c_string(buffer()), "ZAN");
}

TEST_F(DirTest, OnlyDriveCIsEverCurrent) {
    EXPECT_EQ(call_c(kSite, rt__chdrive, int16_t{1}), -1);
    // The two queries count differently: C: is 3 when A: is 1, but 2 when A: is 0.
    EXPECT_EQ(call_c(kSite, rt__getdrive), 3);
    EXPECT_EQ(call_c(kSite, rt_getdisk), 2);
    EXPECT_EQ(call_c(kSite, rt__chdrive, int16_t{3}), 0);

    const uint32_t word = buffer();
    call_c(kSite, rt__dos_setdrive, uint16_t{1}, word);
    EXPECT_EQ(mem_rd16(word), 5);  // the number of drives
    call_c(kSite, rt__dos_getdrive, word);
    EXPECT_EQ(mem_rd16(word), 3);
}

TEST_F(DirTest, DiskFreeOfDriveCAndOfOthers) {
    for (uint16_t drive : {0, 3}) {
        // The filler makes a word the call left unwritten show up as 0xAAAA.
        mem_fill(buffer(), 0xAA, 8);
        EXPECT_EQ(call_c(kSite, rt__dos_getdiskfree, drive, buffer()), 0) << drive;
        // Total clusters, free clusters, sectors per cluster, bytes per sector: the free space is
        // 32767 * 8 * 512 = 134213632 bytes.
        EXPECT_EQ(mem_rd16(buffer()), 0xFFF0);
        EXPECT_EQ(mem_rd16(fp_add(buffer(), 2)), 0x7FFF);
        EXPECT_EQ(mem_rd16(fp_add(buffer(), 4)), 8);
        EXPECT_EQ(mem_rd16(fp_add(buffer(), 6)), 512);
    }
    gv::errno_ = 0;
    EXPECT_EQ(call_c(kSite, rt__dos_getdiskfree, uint16_t{1}, buffer()), 19);
    EXPECT_EQ(gv::errno_, 19);
}

TEST_F(DirTest, GetenvMatchesWholeNamesCaseSensitively) {
    build_environment();
    const struct {
        const char *name;
        const char *value;  // null: no match
    } cases[] = {
        {"PATH", "C:\\WINDOWS"},
        {"path", nullptr},
        {"", nullptr},
        {"PAT", nullptr},
        {"PATH=", nullptr},
        {"windir", "C:\\WINDOWS"},
        {"COMSPEC", "C:\\COMMAND.COM"},
    };
    for (const auto &c : cases) {
        const uint32_t p = call_c(kSite, rt_getenv, text(c.name));
        EXPECT_EQ(mk32(cpu.dx, cpu.ax), p);
        // No match is tested as a null pointer, and c_string is called only when p is not null.
        if (c.value == nullptr)
            EXPECT_EQ(p, 0u) << c.name;
        else
            EXPECT_EQ(p == 0 ? "(null)" : c_string(p), c.value) << c.name;
    }
    EXPECT_EQ(call_c(kSite, rt_getenv, uint32_t{0}), 0u);
}

}  // namespace startup_dir_test_cpp
