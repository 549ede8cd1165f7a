/*
 * Checks how starting a task turns a given or default environment block into emulated memory, a
 * PSP and initial registers. A block set beforehand is kept in shared state, and w16_task_start
 * places it in memory, so the order is set, start, read back. The tests then follow the returned
 * selectors to the bytes behind them.
 */
#include <cstring>
#include <string>

#include "platform/w16/kernel/kernel_global.h"
#include "platform/w16/kernel/kernel_task.h"
#include "tests/support/machine_test.h"

namespace kernel_task_test_cpp {

using TaskTest = MachineTest;

const uint8_t *bytes(const char *s) {
    return reinterpret_cast<const uint8_t *>(s);
}

TEST_F(TaskTest, EnvironmentMustEndInADoubleNul) {
    // The length of 4 covers one NUL only; the terminator the compiler adds is not counted.
    EXPECT_EQ(w16_task_set_environment(bytes("A=B\0"), 4), -1);
    EXPECT_EQ(g_task_env_length, 0u);
    EXPECT_EQ(w16_task_set_environment(bytes("\0\0\0"), 3), -1);  // first byte NUL
    EXPECT_EQ(w16_task_set_environment(bytes("A\0"), 2), -1);     // too short
    static uint8_t big[0x7F02];
    std::memset(big, 'x', sizeof big);
    // With both final NULs in place, only the length can cause the refusal.
    big[0x7F00] = 0;
    big[0x7F01] = 0;
    EXPECT_EQ(w16_task_set_environment(big, 0x7F02), -1);  // too long
    // Moves the double NUL to the end of the first 0x7F00 bytes, a length that is still accepted.
    big[0x7EFE] = 0;
    big[0x7EFF] = 0;
    EXPECT_EQ(w16_task_set_environment(big, 0x7F00), 0);
    EXPECT_EQ(w16_task_set_environment(bytes("A=B\0\0"), 5), 0);
    EXPECT_EQ(g_task_env_length, 5u);
    EXPECT_EQ(w16_task_set_environment(nullptr, 0), 0);
    EXPECT_EQ(g_task_env_length, 0u);
}

TEST_F(TaskTest, StartWithAGivenEnvironment) {
    ASSERT_EQ(w16_task_set_environment(bytes("A=B\0\0"), 5), 0);
    TaskRegs regs;
    ASSERT_EQ(w16_task_start(&regs), 0);
    uint32_t env = w16_GetDOSEnvironment();
    EXPECT_EQ(vm_off(env), 0);
    // The 17 extra bytes are the word 1, the 14-character program path and its NUL.
    EXPECT_EQ(bytes_at(env, 5 + 17), std::string("A=B\0\0\x01\0C:\\ZAN\\ZAN.EXE\0", 22));
    EXPECT_EQ(w16_GlobalSize(static_cast<uint16_t>(vm_sel(env) + 2)), 32u);  // 22 bytes
}

TEST_F(TaskTest, StartBuildsPspEnvironmentInstanceDataAndRegisters) {
    // A nonzero fill proves that the zero words checked at the end were written by the start.
    mem_fill(vm_addr(kSelDgroup, 0), 0x77, 16);
    TaskRegs regs;
    ASSERT_EQ(w16_task_start(&regs), 0);
    EXPECT_EQ(regs.ax, 1);
    EXPECT_EQ(regs.bx, 0x0081);
    EXPECT_EQ(regs.cx, 0x2400);
    EXPECT_EQ(regs.dx, 1);
    EXPECT_EQ(regs.di, 0x1422);
    EXPECT_EQ(regs.si, 0);
    uint16_t psp = regs.es;
    ASSERT_NE(psp, 0);
    EXPECT_EQ(w16_GlobalSize(static_cast<uint16_t>(psp + 2)), 256u);
    EXPECT_EQ(mem_rd8(vm_addr(psp, 0)), 0xCD);
    EXPECT_EQ(mem_rd8(vm_addr(psp, 1)), 0x20);
    EXPECT_EQ(mem_rd8(vm_addr(psp, 0x80)), 0);
    EXPECT_EQ(mem_rd8(vm_addr(psp, 0x81)), 0x0D);
    uint16_t env = mem_rd16(vm_addr(psp, 0x2C));
    EXPECT_EQ(w16_GetDOSEnvironment(), vm_addr(env, 0));
    std::string want(k_default_env, kDefaultEnvBytes);
    want += std::string("\x01\0C:\\ZAN\\ZAN.EXE\0", 17);
    // 58 environment bytes plus 17 make 75.
    EXPECT_EQ(bytes_at(vm_addr(env, 0), 75), want);
    EXPECT_EQ(bytes_at(vm_addr(env, 0), 23), std::string("COMSPEC=C:\\COMMAND.COM\0", 23));
    const uint16_t dgroup[] = {0, 0, 0, 0, 0, 0xB4BE, 0xD8BE, 0xD8BE};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(mem_rd16(vm_addr(kSelDgroup, static_cast<uint16_t>(2 * i))), dgroup[i]) << i;
    }
}

TEST_F(TaskTest, DefaultEnvironmentHoldsThreeStrings) {
    std::string env(k_default_env, kDefaultEnvBytes);
    EXPECT_EQ(env,
              std::string("COMSPEC=C:\\COMMAND.COM\0PATH=C:\\WINDOWS\0windir=C:\\WINDOWS\0\0", 58));
}

}  // namespace kernel_task_test_cpp
