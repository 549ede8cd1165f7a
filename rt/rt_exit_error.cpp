// The error exits: a system-modal stop box captioned with the program's file
// name, then the quick exit with the status.
#include "core/gen/zan_api.h"
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"
#include "rt/rt_exit.h"
#include "rt/rt_string.h"

using namespace gv;

namespace {

constexpr uint16_t kStopBoxStyle = 0x1010;  // MB_ICONHAND | MB_SYSTEMMODAL

}  // namespace

// 1000:4124 _ErrorMessage
void rt__ErrorMessage(uint32_t site, uint32_t) {
    FrameGuard f(FR_rt__ErrorMessage, site);
    const uint32_t message = f.arg32(0);
    const uint32_t path = _argv0;
    // Without a program path (its allocation is what failed) the box has no
    // caption of its own rather than reading through a null pointer.
    uint32_t caption = 0;
    if (path != 0) {
        const uint32_t slash = call_c(0x1000'413C, rt_strrchr, path, int16_t{'\\'});
        caption = slash != 0 ? fp_add(slash, 1) : path;
    }
    const uint16_t desktop = call_pascal(0x1000'4161, API_GetDesktopWindow);
    call_pascal(0x1000'4177, API_MessageBox, desktop, message, caption, kStopBoxStyle);
}

// _ErrorExit (entry not known; placeholder)
void rt__ErrorExit(uint32_t site, uint32_t, int16_t) {
    FrameGuard f(FR_rt__ErrorExit, site);
    const uint32_t message = f.arg32(0);
    const int16_t status = static_cast<int16_t>(f.arg16(4));
    call_c(0x1000'418A, rt__ErrorMessage, message);
    call_c(0x1000'4194, rt__exit, status);
    vm_fault(FaultKind::NotEmulated, 0x1000'4194, "_ErrorExit: _exit returned");
}
