// The random-number generator. The order of its calls decides every random
// outcome of a game, so its state lives only in g_randSeed and each call
// changes it exactly once.
#include "rt/rt_rand.h"

#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"
#include "rt/rt_int.h"

namespace {
constexpr uint32_t kRandMultiplier = 22695477;  // 0x015A4E35
constexpr uint32_t kSiteRandMul = 0x1000'173A;  // rand's near call of N_LXMUL
}  // namespace

// 1000:1716 srand
void rt_srand(uint32_t site, uint16_t /*seed*/) {
    FrameGuard f(FR_rt_srand, site);
    const uint16_t seed = f.arg16(0);
    gv::g_randSeed = uint32_t{seed};
    cpu.ax = seed;
}

// 1000:1729 rand: state x 22695477 through the run-time's own multiply, + 1.
int16_t rt_rand(uint32_t site) {
    FrameGuard f(FR_rt_rand, site);
    const uint32_t state = gv::g_randSeed;
    cpu.ax = lo16(state);
    cpu.dx = hi16(state);
    cpu.bx = lo16(kRandMultiplier);
    cpu.cx = hi16(kRandMultiplier);
    const uint32_t next = rt_N_LXMUL(kSiteRandMul, state, kRandMultiplier) + 1;
    gv::g_randSeed = next;
    return ax(static_cast<int16_t>(hi16(next) & 0x7FFF));
}
