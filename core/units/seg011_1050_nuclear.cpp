// A nuclear strike: everything on the target square and its eight
// neighbours (columns wrapped, rows off the map left out) is destroyed,
// except the units of a city with the shield improvement; the cities there
// lose half their size and the land around may be polluted.
#include "core/gen/seg/cities/seg007_1030.h"
#include "core/gen/seg/cities/seg008_1038.h"
#include "core/gen/seg/diplomacy/seg056_11B8.h"
#include "core/gen/seg/map/seg035_1110.h"
#include "core/gen/seg/shell/seg027_10D0.h"
#include "core/gen/seg/shell/seg058_11C8.h"
#include "core/gen/seg/shell/seg069_1220.h"
#include "core/gen/seg/units/seg011_1050.h"
#include "core/gen/seg/units/seg038_1128.h"
#include "core/gen/seg/units/seg057_11C0.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/units/unit_rules.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;
using namespace unit_rules;

namespace seg011_1050_nuclear_cpp {

// A city with improvement 17 keeps the units on its square.
constexpr uint32_t kShieldImprovement = 0x10000;
// The victim's diplomacy toward the striker: attacked, and a grievance.
constexpr int16_t kStruckByNuclear = 0x88;
// A square without a city is polluted unless this draw gives 0.
constexpr int16_t kPollutionDraw = 3;
constexpr int16_t kStatMembers = 2;

// The messages: (picture, texts, the dialog's further words).
constexpr int16_t kPictureLaunch = 3;
constexpr uint16_t kTextLaunch = 0x0A95;
constexpr uint16_t kTextShieldSaves = 0x0AAB;
constexpr uint16_t kTextShieldEnd = 0x0AB9;
constexpr int16_t kLaunchX = 100;
constexpr int16_t kLaunchY = 80;
constexpr int16_t kShieldX = 80;
constexpr int16_t kShieldY = 100;

}  // namespace seg011_1050_nuclear_cpp

// 1050:F000 NuclearStrike: the strike of nation on (x, y): announced when
// the striker is not the human, the explosion shown, the stacks of the nine
// squares destroyed (the centre last), then the blast.
void NuclearStrike(uint32_t site, int16_t nation, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_NuclearStrike>(site);
    using namespace seg011_1050_nuclear_cpp;
    S(1);
    if (nation != g_humanPlayer) {
        S(2);
        g_messagePicture = kPictureLaunch;
        S(3);
        call<rt_strcpy>(g_messageText.addr, g_zanPluralNames[nation].addr);
        S(4);
        call<rt_strcat>(g_messageText.addr, ds(kTextLaunch));
        S(5);
        call<ShowTextDialog>(g_messageText.addr, kLaunchX, kLaunchY);
    }
    S(6);
    call<AnimateNuclearExplosion>(x, y);
    for (int k = kDirLastNeighbour; k >= kDirSelf; --k) {
        S(7);
        const int16_t sx = call<WrapMapX>(i16(x + g_dirDX[k]));
        const int16_t sy = i16(y + g_dirDY[k]);
        S(8);
        if (call<IsOnMap>(sx, sy) == 0) continue;
        S(9);
        const int16_t u = call<FindUnitAtTile>(sx, sy);
        const int16_t victim = g_foundUnitZan;
        S(10);
        const int16_t city = call<FindCityAt>(sx, sy);
        S(11);
        if (city != kNone && (g_cities[city].improvements() & kShieldImprovement) != 0) {
            S(12);
            call<rt_strcpy>(g_messageText.addr, ds(kTextShieldSaves));
            S(13);
            call<AppendCityName>(city);
            S(14);
            call<rt_strcat>(g_messageText.addr, ds(kTextShieldEnd));
            S(15);
            call<ShowTextDialog>(g_messageText.addr, kShieldX, kShieldY);
        } else if (u != kNone) {
            S(16);
            const int16_t n = call<SumStackStat>(victim, u, kStatMembers);
            S(17);
            g_unitsDestroyedBy[nation][victim] += n;
            S(18);
            call<ForEachUnitInStack>(victim, u, FR_DeleteUnit.address);
            S(19);
            if (victim != nation) g_diplomacyStatus[victim][nation] |= kStruckByNuclear;
        }
    }
    S(20);
    call<ApplyNuclearBlast>(x, y);
}

// 1050:158A ApplyNuclearBlast: on the nine squares in direction order, a
// city loses the integer half of its size; a square without one draws
// RandomBelow(3) and, on land, is polluted unless the draw is 0; each
// square is redrawn.
void ApplyNuclearBlast(uint32_t site, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_ApplyNuclearBlast>(site);
    using namespace seg011_1050_nuclear_cpp;
    S(1);
    call<SetGrPort>(g_mapOffscreenPort.addr);
    for (int k = kDirSelf; k <= kDirLastNeighbour; ++k) {
        S(2);
        const int16_t sx = call<WrapMapX>(i16(x + g_dirDX[k]));
        const int16_t sy = i16(y + g_dirDY[k]);
        S(3);
        if (call<IsOnMap>(sx, sy) == 0) continue;
        S(4);
        if ((call<GetTileImprovements>(sx, sy) & kSquareCity) != 0) {
            S(5);
            const int16_t city = call<FindCityAt>(sx, sy);
            // A city bit without a city record has no size to halve.
            S(6);
            if (city != kNone) {
                const Mem<int8_t> size = g_cities[city].size();
                size = static_cast<int8_t>(size - size / 2);
            }
        } else {
            S(7);
            const int16_t draw = call<RandomBelow>(kPollutionDraw);
            S(8);
            if (draw != 0 && call<GetTerrainType>(sx, sy) != kOcean) {
                S(9);
                call<AddPollutionToSquare>(sx, sy);
            }
        }
        S(10);
        call<RedrawMapSquare>(sx, sy);
    }
}
