// Destroying a city: the slot freed, the square cleared, every reference to
// the city dropped, the units it supported and the ships and aircraft in its
// square deleted, the surrounding squares given back their site values and
// the human's map redrawn when it showed the city.
#include "core/cities/city_rules.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"

using namespace gv;
using namespace city_rules;

namespace seg047_1170_destroy_cpp {

// The replay's record of a city founded, with no nation: destroyed.
constexpr int16_t kReplayCity = 1;
constexpr int16_t kReplayPayload = 4;
constexpr int16_t kReplayNoNation = 0xFF;

// The squares whose site values come back: the 21 of the city always, the
// two rings beyond only where no other city lies within 3.
constexpr int16_t kLastClaimed = 20;
constexpr int16_t kLastSurrounding = 44;
constexpr int16_t kNearCity = 4;
constexpr int16_t kSiteCopyRow = 50;  // the saved site values lie 50 rows down
constexpr int16_t kMapColumns = 80;

}  // namespace seg047_1170_destroy_cpp

// 1170:0241 DestroyCity
void DestroyCity(uint32_t site, int16_t city, int16_t x, int16_t y) {
    using namespace seg047_1170_destroy_cpp;
    auto [f, S] = open_frame<FR_DestroyCity>(site);
    const CityRecord c = g_cities[city];

    S(1);
    const int16_t owner = c.owner();
    call<AddReplayEvent>(kReplayCity, kReplayPayload, kReplayNoNation, int16_t{c.nameIndex()}, x,
                         y);
    S(2);
    // A production the unit table lacks (a corrupt saved game) counts nowhere.
    if (c.production() >= 0 && known_unit_type(c.production()))
        g_unitsInProduction[owner][c.production()] =
            i16(g_unitsInProduction[owner][c.production()] - 1);
    S(3);
    g_zanCityCount[owner] = i16(g_zanCityCount[owner] - 1);
    S(4);
    c.status() = kFreeSlot;
    S(5);
    call<SetTileImprovementBits>(int16_t{0}, x, y);
    S(6);
    if ((g_tileVisibility[x][y] >> g_humanPlayer & 1) != 0) {
        S(7);
        call<SyncKnownTileImprovements>(x, y);
    }

    // References to the city: trade partners (in every slot) and wonders.
    for (int16_t o = 0; o < kCitySlots; ++o)
        for (int16_t p = 0; p < kTradePartners; ++p) {
            S(8);
            const Mem<uint8_t> partner = g_cities[o].tradePartners()[p];
            if (partner == city) partner = kNoUnit;
        }
    for (int16_t w = 1; w <= kWonders; ++w) {
        S(9);
        if (g_wonderCities[w] == city) g_wonderCities[w] = kWonderDestroyed;
    }

    // The units it supported.
    for (int16_t u = 0; u < kUnitSlots; ++u) {
        S(10);
        const UnitRecord unit = g_units[owner][u];
        if (unit.type() != kFreeSlot && i8(unit.homeCity()) == city) {
            S(11);
            call<DeleteUnit>(owner, u);
        }
    }
    // The ships and aircraft on the square, when they are the owner's: the
    // stack found may be the conqueror's, whose land units stay and whose
    // slots are not the owner's.
    S(12);
    const int16_t found = call<FindUnitAtTile>(x, y);
    if (found != kNone && g_foundUnitZan == owner) {
        S(13);
        call<ForEachUnitInStack>(owner, found, FR_DeleteNonLandUnitCallback.address);
    }

    // The site values come back.
    for (int16_t k = 0; k <= kLastSurrounding; ++k) {
        S(14);
        const int16_t sx = call<WrapMapX>(i16(x + g_dirDX[k]));
        const int16_t sy = i16(y + g_dirDY[k]);
        if (sy < 0 || sy >= kMapHeight) continue;
        S(15);
        call<FindNearestCity>(sx, sy);
        S(16);
        if (k > kLastClaimed && g_nearestDistance < kNearCity) continue;
        S(17);
        const int16_t saved =
            call<GetScreenBufferPixel>(i16(sx + kSiteLayerColumn), i16(sy + kSiteCopyRow));
        S(18);
        call<SetScreenBufferPixel>(i16(sx + kSiteLayerColumn), sy, saved);
    }

    // The human's map view, when it shows the square (its leftmost column
    // excluded, the row below its last included).
    S(19);
    const int16_t left = g_mapViewLeft, cols = g_mapViewCols, top = g_mapViewTop,
                  rows = g_mapViewRows;
    const bool across = left + cols <= kMapColumns ? left < x && x < left + cols
                                                   : x > left || x < left + cols - kMapColumns;
    if (across && top < y && y <= top + rows) {
        S(20);
        call<SetMapViewAndRedraw>(g_humanPlayer, g_mapViewLeft, g_mapViewTop);
    }
}
