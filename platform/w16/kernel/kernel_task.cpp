/*
 * Prepares what a starting program finds: a PSP, an environment block, the stack fields at the
 * start of DGROUP and the initial registers. An environment set beforehand is used by
 * w16_task_start; otherwise the default one is. The start also records the selector that
 * w16_GetDOSEnvironment reports.
 */
#include "platform/w16/kernel/kernel_task.h"

#include <cstring>

#include "platform/vm/vm_block.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/kernel/kernel_global.h"
#include "platform/w16/kernel/kernel_misc.h"

// Each string has its own NUL, and the literal's closing NUL ends the list.
const char k_default_env[kDefaultEnvBytes] =
    "COMSPEC=C:\\COMMAND.COM\0PATH=C:\\WINDOWS\0windir=C:\\WINDOWS\0";

uint8_t g_task_env[kTaskEnvMax];
uint32_t g_task_env_length = 0;
uint16_t g_task_env_sel = 0;

namespace {

constexpr uint32_t kPspBytes = 256;
constexpr uint16_t kInstanceHandle = 0x1422;  // DGROUP's handle
// The three stack values belong together: 0xD8BE - 0xB4BE = 0x2400. The stack grows down from the
// bottom offset.
constexpr uint16_t kStackTopOffset = 0xB4BE;
constexpr uint16_t kStackBottomOffset = 0xD8BE;
constexpr uint16_t kStackBytes = 0x2400;

uint32_t dgroup(uint16_t offset) {
    return vm_addr(kSelDgroup, offset);
}

}  // namespace

static_assert(sizeof(k_default_env) == kDefaultEnvBytes);

void w16_task_reset() {
    // A length of 0 selects the default environment, so the old bytes can stay. No block is freed
    // here.
    g_task_env_length = 0;
    g_task_env_sel = 0;
}

int w16_task_set_environment(const uint8_t *strings, uint32_t length) {
    if (strings == nullptr) {
        g_task_env_length = 0;
        return 0;
    }
    // The length is checked first because the next test indexes back from the end. A refused
    // environment leaves the previous one in force.
    if (length < kTaskEnvLengthMin || length > kTaskEnvLengthMax) return -1;
    if (strings[0] == 0 || strings[length - 1] != 0 || strings[length - 2] != 0) return -1;
    std::memcpy(g_task_env, strings, length);
    g_task_env_length = length;
    return 0;
}

int w16_task_start(TaskRegs *out) {
    const uint8_t *env = g_task_env;
    uint32_t env_length = g_task_env_length;
    if (env_length == 0) {
        env = reinterpret_cast<const uint8_t *>(k_default_env);
        env_length = kDefaultEnvBytes;
    }
    uint16_t psp = vm_block_alloc(kPspBytes, 0, nullptr);
    if (psp == 0) return -1;
    const uint32_t path_bytes = sizeof kModuleFileName;  // with its NUL
    // Room for the strings, a count word and the 15 bytes of the program path.
    uint16_t env_sel = vm_block_alloc(env_length + 2 + path_bytes, 0, nullptr);
    if (env_sel == 0) {
        vm_block_free(psp);
        return -1;
    }

    mem_wr8(vm_addr(psp, 0), 0xCD);  // INT 20h
    mem_wr8(vm_addr(psp, 1), 0x20);
    mem_wr16(vm_addr(psp, 0x2C), env_sel);
    mem_wr8(vm_addr(psp, 0x80), 0);  // empty command tail
    mem_wr8(vm_addr(psp, 0x81), 0x0D);

    mem_write_bytes(vm_addr(env_sel, 0), env, env_length);
    // DOS puts a word after the environment's final NUL, here 1 for the one string that follows,
    // the program path.
    mem_wr16(vm_addr(env_sel, static_cast<uint16_t>(env_length)), 1);
    mem_write_bytes(vm_addr(env_sel, static_cast<uint16_t>(env_length + 2)), kModuleFileName,
                    path_bytes);
    g_task_env_sel = env_sel;

    // The fill must precede the stack words, which lie within these 16 bytes.
    mem_fill(dgroup(0), 0, 16);
    mem_wr16(dgroup(0x0A), kStackTopOffset);
    // The lowest stack mark starts equal to the bottom, as nothing has been pushed yet.
    mem_wr16(dgroup(0x0C), kStackBottomOffset);
    mem_wr16(dgroup(0x0E), kStackBottomOffset);

    *out = TaskRegs{};
    out->ax = 1;
    out->bx = 0x0081;  // the command line in the PSP
    out->cx = kStackBytes;
    out->dx = 1;  // SW_SHOWNORMAL
    out->di = kInstanceHandle;
    out->si = 0;  // no previous instance
    out->es = psp;
    return 0;
}

uint32_t w16_GetDOSEnvironment() {
    return vm_addr(g_task_env_sel, 0);
}
