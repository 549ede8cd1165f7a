// The redraw of a map square after a change, made only when the human may
// see the square: he has seen it, or everything is revealed.
#include "core/gen/seg/map/seg035_1110.h"
#include "core/gen/seg/units/seg063_11F0.h"
#include "core/gen/zan_gvars.h"
#include "core/units/unit_rules.h"
#include "core/xlat.h"

using namespace gv;

// 11F0:447F RedrawMapSquareIfSeenByHuman
void RedrawMapSquareIfSeenByHuman(uint32_t site, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_RedrawMapSquareIfSeenByHuman>(site);
    S(1);
    if ((g_tileVisibility[x][y] & unit_rules::nation_bit(g_humanPlayer.get())) != 0 ||
        g_revealAll != 0) {
        S(2);
        call<RedrawMapSquare>(x, y);
    }
}
