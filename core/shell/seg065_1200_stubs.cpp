// The cursor chosen together with the mark that a routine chose it, and the
// routines the city turn and some screens enter and leave for nothing.
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg065_1200.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"

using namespace gv;

// 1200:F100 SetCursorAndMarkChanged
void SetCursorAndMarkChanged(uint32_t site, int16_t id) {
    auto [f, S] = open_frame<FR_SetCursorAndMarkChanged>(site);
    S(1);
    call<SetGameCursor>(id);
    S(2);
    g_cursorSetFlag = 1;
}

// 1200:0000 SetUnusedFarPtr_B398
void SetUnusedFarPtr_B398(uint32_t site, uint32_t value) {
    auto [f, S] = open_frame<FR_SetUnusedFarPtr_B398>(site);
    S(1);
    g_unusedFarPtrB398 = value;
}

// 1200:F040 EmptyStub_11E8_0296
void EmptyStub_11E8_0296(uint32_t site) {
    FrameGuard f(FR_EmptyStub_11E8_0296, site);
}

// 1200:014E EmptyPortStub_1200_014E
void EmptyPortStub_1200_014E(uint32_t site, uint32_t /*port*/) {
    FrameGuard f(FR_EmptyPortStub_1200_014E, site);
}
