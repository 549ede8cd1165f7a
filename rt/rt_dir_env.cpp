// getenv: the lookup of a variable in the environ array the start-up built.
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"
#include "rt/rt_dir.h"

using namespace gv;

// getenv (entry not known; placeholder)
uint32_t rt_getenv(uint32_t site, uint32_t) {
    FrameGuard f(FR_rt_getenv, site);
    const uint32_t name = f.arg32(0);
    if (name == 0 || mem_rd8(name) == 0) return dxax(uint32_t{0});
    uint16_t length = 0;
    while (mem_rd8(fp_add(name, length)) != 0) ++length;

    const uint32_t slots = environ;
    for (int32_t i = 0;; ++i) {
        const uint32_t entry = mem_rd32(fp_add(slots, 4 * i));
        if (entry == 0 || mem_rd8(entry) == 0) return dxax(uint32_t{0});
        uint16_t k = 0;
        while (k < length && mem_rd8(fp_add(entry, k)) == mem_rd8(fp_add(name, k))) ++k;
        if (k == length && mem_rd8(fp_add(entry, length)) == '=')
            return dxax(fp_add(entry, length + 1));
    }
}
