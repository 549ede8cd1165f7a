// Emptying the cache of tile bitmaps at shut-down.
#include "core/gen/seg/map/seg035_1110.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"

using namespace gv;

namespace {
constexpr int16_t kFlushTileCacheEntries = 250;
}  // namespace

// 1110:0127 FlushTileCache: every cached bitmap is deleted and every entry
// forgotten (the terrain bytes stay); the hit and miss counts stay too.
void FlushTileCache(uint32_t site) {
    auto [f, S] = open_frame<FR_FlushTileCache>(site);
    S(1);
    g_tileCacheFilled = 0;
    for (int16_t i = 0; i < kFlushTileCacheEntries; ++i) {
        const TileCacheEntry e = g_tileCache[i];
        S(2);
        if (e.bitmap() != 0) {
            S(3);
            pascal<API_DeleteObject>(e.bitmap().get());
        }
        S(4);
        e.bitmap() = 0;
        e.lastUse() = 0;
        e.key() = 0;
    }
    S(5);
    g_tileCacheClock = 0;
    g_tileCacheCount = 0;
}
