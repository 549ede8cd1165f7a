// The map view's origin within its limits: columns wrap once; rows stay in
// -25..75, or, once the human knows the advance that shows the whole map's
// height, within the vertical scroll range, the thumb following.
#include "core/gen/seg/cities/seg047_1170.h"
#include "core/gen/seg/map/seg066_1208.h"
#include "core/gen/seg/shell/seg002_1008.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/map/map_view.h"
#include "core/win16_defs.h"
#include "core/xlat.h"

using namespace gv;

namespace {

// The scroll range's ends, among the locals.
constexpr int16_t kRangeMin = -4;
constexpr int16_t kRangeMax = -6;
constexpr int16_t kWholeMapAdvance = 8;
// Without it the view may show half a map's height of black above and below.
constexpr int16_t kViewTopLeast = -25;
constexpr int16_t kViewTopMost = 75;
constexpr int16_t kThumbRedraw = 1;

}  // namespace

// 1208:213B SetMapViewOrigin
void SetMapViewOrigin(uint32_t site, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_SetMapViewOrigin>(site);
    const Mem<int16_t> lo = f.local<int16_t>(kRangeMin);
    const Mem<int16_t> hi = f.local<int16_t>(kRangeMax);
    S(1);
    const uint16_t data = call<GetWindowDataHandle>(g_mapWindowPort.addr);
    S(2);
    pascal<API_GlobalLock>(data);
    S(3);
    if (call<PlayerKnowsAdvance>(g_humanPlayer.get(), kWholeMapAdvance) != 0) {
        const uint16_t hwnd = g_mapWindowPort.window();
        S(4);
        pascal<API_GetScrollRange>(hwnd, win16::SB_VERT, lo.addr, hi.addr);
        S(5);
        if (y < 0) y = 0;
        S(6);
        if (hi < i16(kSquarePx * y + g_mapScrollY)) {
            y = div16(hi, kSquarePx);
            g_mapScrollY = i16(hi - kSquarePx * y);
        }
        S(7);
        pascal<API_SetScrollPos>(hwnd, win16::SB_VERT, i16(kSquarePx * y + g_mapScrollY),
                                 kThumbRedraw);
    } else {
        S(8);
        if (y < kViewTopLeast) y = kViewTopLeast;
        if (y > kViewTopMost) y = kViewTopMost;
    }
    S(9);
    if (x < 0)
        x = i16(x + kWorldColumns);
    else if (x >= kWorldColumns)
        x = i16(x - kWorldColumns);
    S(10);
    g_mapViewLeft = x;
    g_mapViewTop = y;
    S(11);
    pascal<API_GlobalUnlock>(data);
}
