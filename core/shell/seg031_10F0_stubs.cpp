// An empty hook of the game's shut-down.
#include "core/gen/seg/saves/seg031_10F0.h"
#include "core/xlat.h"

// 10F0:F100 DebugShutdownStub: does nothing.
void DebugShutdownStub(uint32_t site) {
    FrameGuard f(FR_DebugShutdownStub, site);
}
