// The wrap of a map column: one step across the seam between columns 79
// and 0. Callers wrap a column with it before they hand it to an accessor.
#include "core/gen/seg/units/seg038_1128.h"
#include "core/map/map_layers.h"
#include "core/xlat.h"

// 1128:177E WrapMapX: -80..-1 to 0..79, 80..159 to 0..79, one step only.
int16_t WrapMapX(uint32_t site, int16_t x) {
    auto [f, S] = open_frame<FR_WrapMapX>(site);
    S(1);
    if (x < 0) return ax(i16(x + kMapColumns));
    S(2);
    if (x >= kMapColumns) return ax(i16(x - kMapColumns));
    return ax(x);
}
