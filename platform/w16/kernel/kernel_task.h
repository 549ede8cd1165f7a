// The task: its environment strings, the start that Windows' InitTask did
// (program segment prefix, environment block, DGROUP instance data and the
// registers the run-time start-up reads), and GetDOSEnvironment.
#pragma once

#include <cstdint>

inline constexpr uint32_t kTaskEnvMax = 0x8000;  // the environment buffer
inline constexpr uint32_t kTaskEnvLengthMax = 0x7F00;
inline constexpr uint32_t kTaskEnvLengthMin = 3;
// The default environment: three strings, each ended by a NUL, and a final NUL.
inline constexpr uint32_t kDefaultEnvBytes = 58;
extern const char k_default_env[kDefaultEnvBytes];

// The task's environment as given at start-up (length 0: none, the default
// is used) and the selector of the environment block built by the task start.
extern uint8_t g_task_env[kTaskEnvMax];
extern uint32_t g_task_env_length;
extern uint16_t g_task_env_sel;

// The registers as InitTask leaves them.
struct TaskRegs {
    uint16_t ax = 0;
    uint16_t bx = 0;
    uint16_t cx = 0;
    uint16_t dx = 0;
    uint16_t di = 0;
    uint16_t si = 0;
    uint16_t es = 0;
};

// With no strings: no environment given (the default is used). Else the
// length must lie in 3 to 0x7F00, the first byte must not be NUL and the last
// two must both be NUL; otherwise -1 and nothing changes. The strings are copied.
int w16_task_set_environment(const uint8_t *strings, uint32_t length);
// Builds the program segment prefix and the environment block, sets up the
// DGROUP instance data and fills the registers: 0, or -1 when a block cannot be had.
int w16_task_start(TaskRegs *out);
// Far pointer to the environment block (selector:0000).
uint32_t w16_GetDOSEnvironment();
// Forgets the environment and the block (start-up state).
void w16_task_reset();
