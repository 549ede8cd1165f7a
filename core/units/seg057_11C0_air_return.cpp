// The way home of an air unit: the base nearest to it (one of its nation's
// cities, or one of its carriers when strictly nearer), then the neighbouring
// square that brings it closest to that base.
#include "core/gen/seg/map/seg035_1110.h"
#include "core/gen/seg/shell/seg058_11C8.h"
#include "core/gen/seg/units/seg038_1128.h"
#include "core/gen/seg/units/seg057_11C0.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/units/unit_rules.h"
#include "core/xlat.h"

using namespace gv;
using namespace unit_rules;

namespace seg057_11C0_air_return_cpp {

// The distance of a search that has found no base yet.
constexpr int16_t kFar = 999;
// A column difference above this is shorter the other way round the map.
constexpr int16_t kHalfWidth = 40;
constexpr int16_t kNoStep = 0;

int16_t abs16(int16_t v) {
    return v < 0 ? i16(-v) : v;
}

// The distance that chooses the base: the larger of the wrapped column
// difference and the row difference.
int16_t base_distance(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    int16_t dx = abs16(i16(x1 - x2));
    if (dx > kHalfWidth) dx = i16(kMapWidth - dx);
    const int16_t dy = abs16(i16(y1 - y2));
    return dx > dy ? dx : dy;
}

}  // namespace seg057_11C0_air_return_cpp

// 11C0:F000 GetAirUnitReturnDirection: the direction 1..8 of the step toward
// the nearest base, or 0 when no step gets closer.
int16_t GetAirUnitReturnDirection(uint32_t site, int16_t nation, int16_t unit) {
    auto [f, S] = open_frame<FR_GetAirUnitReturnDirection>(site);
    using namespace seg057_11C0_air_return_cpp;
    const UnitRecord me = g_units[nation][unit];
    const int16_t ux = me.x();
    const int16_t uy = me.y();
    S(1);
    int16_t best = kFar;
    int16_t tx = 0;
    int16_t ty = 0;
    for (int16_t c = 0; c < kCitySlots; ++c) {
        const CityRecord r = g_cities[c];
        S(2);
        if (r.status() == kFreeSlot || r.owner() != nation) continue;
        S(3);
        const int16_t d = base_distance(ux, uy, r.x(), r.y());
        if (d < best) {
            S(4);
            best = d;
            tx = r.x();
            ty = r.y();
        }
    }
    for (int16_t s = 0; s < kUnitSlots; ++s) {
        const UnitRecord r = g_units[nation][s];
        S(5);
        if (r.type() != kTypeCarrier) continue;
        S(6);
        const int16_t d = base_distance(ux, uy, r.x(), r.y());
        if (d < best) {
            S(7);
            best = d;
            tx = r.x();
            ty = r.y();
        }
    }
    // The game went on with no base at all and aimed at whatever its locals
    // held; with nowhere to fly there is no step.
    S(8);
    if (best == kFar) return ax(kNoStep);
    S(9);
    int16_t current = call<DoubledWrappedDistance>(i16(ux - tx), i16(uy - ty));
    S(10);
    int16_t direction = kNoStep;
    for (int16_t d = kDirFirstNeighbour; d <= kDirLastNeighbour; ++d) {
        S(11);
        const int16_t nx = call<WrapMapX>(i16(ux + g_dirDX[d]));
        const int16_t ny = i16(uy + g_dirDY[d]);
        S(12);
        if (call<IsOnMap>(nx, ny) == 0) continue;
        S(13);
        const int16_t z = call<GetTileUnitZan>(nx, ny);
        if (z != kNone && z != nation) continue;
        S(14);
        if ((call<GetTileImprovements>(nx, ny) & kSquareCity) != 0 &&
            call<GetTileOwner>(nx, ny) != nation)
            continue;
        S(15);
        const int16_t dd = call<DoubledWrappedDistance>(i16(nx - tx), i16(ny - ty));
        S(16);
        if (dd < current) {
            S(17);
            current = dd;
            direction = d;
        }
    }
    S(18);
    return ax(direction);
}
