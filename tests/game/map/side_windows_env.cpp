/*
 * Builds by hand the data blocks that stand for the map, world map and status windows. Each block
 * is allocated, locked, given its kind and the address of its port, and unlocked, and its handle
 * is then stored in a global. The status window also gets a memory device context, its rectangles
 * and an opened back port.
 */
#include "tests/game/map/side_windows_env.h"

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/kernel/kernel_global.h"
#include "tests/game/game_test.h"

namespace side_windows_env_cpp {

// Movable and zero-filled: a field not written afterwards reads 0, the visible byte among them,
// which keeps the windows hidden.
constexpr uint16_t kHiddenSideWindowBlockFlags = 0x42;
// Room for the words at offsets 46 and 48, the second of which ends at byte 50.
constexpr uint32_t kWorldMapBlockBytes = 50;
constexpr int16_t kStatusW = 160;
constexpr int16_t kStatusH = 329;

void set_rect(const RectRecord &r, int16_t right, int16_t bottom) {
    r.left() = 0;
    r.top() = 0;
    r.right() = right;
    r.bottom() = bottom;
}

}  // namespace side_windows_env_cpp

void open_hidden_side_windows() {
    using namespace side_windows_env_cpp;
    using namespace gv;
    const uint16_t world = w16_GlobalAlloc(kHiddenSideWindowBlockFlags, kWorldMapBlockBytes);
    const WindowData w{w16_GlobalLock(world)};
    w.kind() = 2;
    w.port() = g_worldMapWindowPort.addr;
    w16_GlobalUnlock(world);
    g_hWorldMapWindowData = world;

    const uint16_t status = w16_GlobalAlloc(kHiddenSideWindowBlockFlags, WindowData::kSize);
    const WindowData s{w16_GlobalLock(status)};
    s.kind() = 3;
    s.port() = g_statusWindowPort.addr;
    set_rect(s.client(), kStatusW, kStatusH);
    w16_GlobalUnlock(status);
    g_hStatusWindowData = status;
    g_statusWindowPort.dc() = w16_CreateCompatibleDC(0);
    set_rect(g_statusWindowPort.rect(), kStatusW, kStatusH);
    // GR_PortOpen takes the rectangle by its address in emulated memory, so it gets a block there.
    const uint32_t r =
        w16_GlobalLock(w16_GlobalAlloc(kHiddenSideWindowBlockFlags, RectRecord::kSize));
    set_rect(RectRecord{r}, kStatusW, kStatusH);
    call_c(GameTest::kSite, GR_PortOpen, g_statusBackPort.addr, r, g_hGodPalette.get(), 0u);
    g_disablePopulationNews = 1;
}

void open_hidden_map_windows() {
    using namespace side_windows_env_cpp;
    using namespace gv;
    const uint16_t map = w16_GlobalAlloc(kHiddenSideWindowBlockFlags, WindowData::kSize);
    const WindowData m{w16_GlobalLock(map)};
    m.kind() = 1;
    m.port() = g_mapWindowPort.addr;
    w16_GlobalUnlock(map);
    g_hMapWindowData = map;
    open_hidden_side_windows();
}
