// The numbered map sprites drawn on the logical screen.
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"

using namespace gv;

// 11C8:008A DrawMapSprite: sprite n of the map's shape table at the logical
// position x, y of the screen port, copied to its window at once.
void DrawMapSprite(uint32_t site, int16_t n, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_DrawMapSprite>(site);
    S(1);
    call<DrawShapeAndFlush>(g_pScreenPort.get(), x, y, g_mapSprites[n].get());
}
