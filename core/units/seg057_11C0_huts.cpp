// A tribal village found by a unit: a new city, an advance, 50 gold, a band
// of barbarians or a unit of its own, decided by one draw, the distance to
// the nearest city, the square's site value, the year and the finder's
// number of cities. The movement step marks the village as used afterwards.
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/units/unit_rules.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;
using namespace unit_rules;

namespace seg057_11C0_huts_cpp {

// The village's texts.
constexpr uint16_t kTextCity = 0x41F1;
constexpr uint16_t kTextAdvance = 0x4218;
constexpr uint16_t kTextGold = 0x4248;
constexpr uint16_t kTextBarbarians = 0x427F;
constexpr uint16_t kTextUnit = 0x42AA;
// Where the message box stands.
constexpr int16_t kDialogX = 100;
constexpr int16_t kDialogY = 80;
// The outcomes of the first draw.
constexpr int16_t kOutcomes = 4;
constexpr int16_t kCityOrGold = 0;
constexpr int16_t kAdvanceOrGold = 1;
constexpr int16_t kGold = 2;
// A village this near a city gives neither a city nor barbarians.
constexpr int16_t kNearCity = 4;
// The distance when no city stands anywhere: as far as a failed search.
constexpr int16_t kNoCityDistance = 999;
// The site value's low bits that give a city rather than gold.
constexpr int16_t kSiteBits = 7;
constexpr int16_t kCitySite = 5;
constexpr int16_t kSiteColumns = 80;
// A city of one; the unused word FoundCity takes.
constexpr int16_t kNewCitySize = 1;
constexpr int16_t kUnusedDirection = 0;
// Advances come only in the first years, never on the first turn.
constexpr int16_t kLastAdvanceYear = 1000;
constexpr int16_t kAdvances = 72;
constexpr int16_t kAdvanceTries = 999;
constexpr int16_t kNoPrerequisite = -1;
constexpr int16_t kGiftSource = 0;
constexpr int16_t kGoldGift = 50;
// The barbarian band: one unit every step-th neighbour.
constexpr int16_t kBandBase = 4;
constexpr int16_t kBandStepMin = 1;
constexpr int16_t kBandStepMax = 4;
constexpr int16_t kBandEnd = 9;
// The units: type 6 on easy ground, type 3 elsewhere and on half the draws.
constexpr int16_t kLightType = 6;
constexpr int16_t kHeavyType = 3;
constexpr int16_t kEasyGround = 3;
constexpr int16_t kUnitDraw = 2;

}  // namespace seg057_11C0_huts_cpp

// 11C0:F140 ResolveTribalHut: what the village on the unit's square gives
// its finder. Nothing for the barbarians or an air unit.
void ResolveTribalHut(uint32_t site, int16_t nation, int16_t slot) {
    auto [f, S] = open_frame<FR_ResolveTribalHut>(site);
    using namespace seg057_11C0_huts_cpp;
    const UnitRecord me = g_units[nation][slot];
    const int16_t x = me.x();
    const int16_t y = me.y();
    const bool human = nation == g_humanPlayer;

    // The text goes to the message buffer and is shown to the human only.
    auto announce = [&](Marks<FR_ResolveTribalHut>::Ordinal at, uint16_t text) {
        S(at);
        call<rt_strcpy>(g_messageText.addr, ds(text));
        if (human) call<ShowTextDialog>(g_messageText.addr, kDialogX, kDialogY);
    };
    auto unit = [&]() {
        announce(20, kTextUnit);
        S(21);
        const int16_t type = call<RandomBelow>(kUnitDraw) != 0 ? kHeavyType : kLightType;
        S(22);
        call<CreateUnit>(nation, type, x, y);
        S(23);
        if (human) call<RedrawMapSquare>(x, y);
    };
    auto gold = [&]() {
        announce(24, kTextGold);
        S(25);
        g_treasury[nation] = i16(g_treasury[nation] + kGoldGift);
    };

    S(1);
    if (nation == kBarbarians || g_unitTypes[me.type()].domain() == kAir) return;
    S(2);
    const int16_t c = call<FindNearestCity>(x, y);
    // With no city anywhere there is no square to measure from: the village
    // counts as far from every city.
    int16_t dist = kNoCityDistance;
    S(3);
    if (c != kNone) {
        const CityRecord city = g_cities[c];
        dist = call<MapDistance>(x, int16_t{city.x()}, y, int16_t{city.y()});
    }
    S(4);
    const int16_t r = call<RandomBelow>(kOutcomes);
    S(5);
    if (r == kCityOrGold) {
        S(6);
        const int16_t s = call<GetScreenBufferPixel>(i16(x + kSiteColumns), y);
        S(7);
        if (dist < kNearCity) {
            unit();
        } else if ((s & kSiteBits) >= kCitySite) {
            announce(8, kTextCity);
            S(9);
            call<FoundCity>(nation, kUnusedDirection, x, y, kNewCitySize);
            S(10);
            if (human) call<RedrawMapSquare>(x, y);
        } else {
            gold();
        }
        return;
    }
    if (r == kAdvanceOrGold) {
        S(11);
        if (g_gameTurn == 0 || g_gameYear > kLastAdvanceYear) {
            gold();
            return;
        }
        announce(12, kTextAdvance);
        S(13);
        int16_t a = call<RandomBelow>(kAdvances);
        for (int16_t n = 0; n < kAdvanceTries; ++n) {
            S(14);
            // A prerequisite byte of -1 (none) counts as known.
            const int16_t first = g_advancePrerequisites[a][0];
            const int16_t second = g_advancePrerequisites[a][1];
            if (call<PlayerKnowsAdvance>(nation, a) == 0 &&
                call<PlayerKnowsAdvance>(nation, first) != 0 &&
                call<PlayerKnowsAdvance>(nation, second) != 0) {
                S(15);
                call<GiveAdvance>(nation, a, kGiftSource);
                break;
            }
            S(16);
            a = i16((a + 1) % kAdvances);
        }
        return;
    }
    if (r == kGold) {
        gold();
        return;
    }
    S(17);
    if (dist < kNearCity || g_zanCityCount[nation] == 0) {
        unit();
        return;
    }
    announce(18, kTextBarbarians);
    S(19);
    const int16_t step =
        call<ClampInt>(i16(kBandBase - g_zanCityCount[nation]), kBandStepMin, kBandStepMax);
    for (int16_t d = kDirFirstNeighbour; d < kBandEnd; d = i16(d + step)) {
        // The neighbour's column is wrapped across the seam: a village on
        // land that crosses it sends its band to the other side.
        S(26);
        const int16_t nx = call<WrapMapX>(i16(x + g_dirDX[d]));
        const int16_t ny = i16(y + g_dirDY[d]);
        S(27);
        if (call<GetTileUnitZan>(nx, ny) != kNone) continue;
        S(28);
        if ((call<GetTileImprovements>(nx, ny) & kSquareCity) != 0) continue;
        S(29);
        const int16_t terrain = call<GetTerrainType>(nx, ny);
        if (terrain == kOcean) continue;
        S(30);
        const int16_t type =
            g_terrainTypes[terrain].moveCost() < kEasyGround ? kLightType : kHeavyType;
        S(31);
        const int16_t u = call<CreateUnit>(int16_t{kBarbarians}, type, nx, ny);
        S(32);
        if (u != kNone) {
            const UnitRecord band = g_units[kBarbarians][u];
            band.seenBy() = u8(band.seenBy() | nation_bit(nation));
        }
        S(33);
        if (human) call<RedrawMapSquare>(nx, ny);
    }
}
