// What the city routine builds its numbers on: the food, shields and trade of
// one map square, a worked square added to the city's yields (and drawn on
// the city screen), the wonder tests, the kinds of specialists, the clamping
// of the happy and unhappy counts and the pollution of a square.
//
// They work on the city work variables the city routine keeps (the current
// city, its owner, its yields and moods), so they mean something only while
// or after the routine has set them for a city.
#include "core/cities/city_rules.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"

using namespace gv;
using namespace city_rules;

namespace {

// Icons of a worked square on the city screen: the first of the three yield
// shapes, the shape of a square that yields nothing, the place of the radius
// map's centre square in the overlay port, its squares' size, and the icon
// layout: a new row of icons once cx passes 10, 11 pixels lower, starting
// again at 1.
constexpr int16_t kYieldIconFirstShape = 3;
constexpr int16_t kNothingIconShape = 8;
constexpr int16_t kRadiusMapLeft = 262;
constexpr int16_t kRadiusMapTop = 92;
constexpr int16_t kRadiusSquarePixels = 24;
constexpr int16_t kIconStart = 1;
constexpr int16_t kIconRowEnd = 10;
constexpr int16_t kIconRowStep = 11;
// The spacing of the icons by the square's total yield.
constexpr int16_t kFewIcons = 5;   // below: 12 pixels apart
constexpr int16_t kSomeIcons = 7;  // below: 6 pixels apart; from here 4
constexpr int16_t kWideSpacing = 12;
constexpr int16_t kMiddleSpacing = 6;
constexpr int16_t kNarrowSpacing = 4;
// The city screen's mode of AddWorkedSquareYields.
constexpr int16_t kScreenMode = 1;
// A yield above this is cut by one under anarchy and despotism; the stats
// of the computer's government choice count what that costs.
constexpr int16_t kDespotYieldLimit = 2;
constexpr int16_t kStayScorePerCut = 2;
// The highest count of happy and unhappy citizens the specialists leave.
constexpr int16_t kMoodRoomMax = 99;
// The two bits of a specialist's kind.
constexpr uint16_t kSpecialistBits = 3;

// The square of radius index i of the city, without wrapping.
int16_t radius_x(const CityRecord &c, int16_t i) {
    return i16(c.x() + g_cityRadiusDX[i]);
}
int16_t radius_y(const CityRecord &c, int16_t i) {
    return i16(c.y() + g_cityRadiusDY[i]);
}

// The city the work variables describe.
CityRecord current_city() {
    return g_cities[g_currentCity];
}

}  // namespace

// 1030:7C28 GetSquareYield: the food, shields or trade of a square for the
// current city's owner, 0 or more; 0 off the map.
int16_t GetSquareYield(uint32_t site, int16_t x, int16_t y, int16_t kind) {
    auto [f, S] = open_frame<FR_GetSquareYield>(site);
    S(1);
    if (!on_map(x, y)) return ax(int16_t{0});
    S(2);
    const int16_t t = call<GetTerrainType>(x, y);
    S(3);
    const int16_t record = call<HasSpecialResource>(t, x, y) != 0 ? i16(t + kSpecialRecords) : t;
    S(4);
    // Food, shields and trade are the record's signed bytes 2, 3 and 4.
    int16_t yield = Mem<int8_t>{fp_add(g_terrainTypes[record].food().addr, kind)}.get();
    // The improvements the square has, or those a square of its terrain is
    // assumed to have when the rule of own improvements is off.
    S(5);
    int16_t bits;
    if ((g_gameRuleFlags & kRuleOwnImprovements) != 0) {
        bits = call<GetTileImprovements>(x, y);
    } else {
        S(6);
        bits = t < kTerrainFirstMined ? kSquareIrrigation : kSquareMine;
        S(7);
        if (t != kTerrainMeadow) bits = i16(bits | kSquareRoad);
    }
    S(8);
    if (t != kTerrainOcean) {
        const TerrainImprovementRule rule = g_terrainImprovementRules[t];
        S(9);
        // A rule's result -n-1 adds n: the yield grows by its complement.
        if (kind == kFood && (bits & kSquareIrrigation) != 0)
            yield = i16(yield + i16(~rule.irrigationResult()));
        S(10);
        if (kind == kShields && (bits & kSquareMine) != 0)
            yield = i16(yield + i16(~rule.mineResult()));
        S(11);
        if (kind == kTrade && (bits & kSquareRoad) != 0 && t < kTerrainFirstMined)
            yield = i16(yield + 1);
    }
    S(12);
    // Half the lowland and river squares, in a fixed pattern, give no shields.
    if (kind == kShields && (t == kTerrainLowland || t == kTerrainRiver) &&
        (i16(-(x + y)) & 2) != 0)
        yield = 0;
    S(13);
    if (kind == kTrade && yield != 0 && call<GetActiveWonderCity>(kWonderTrade) == g_currentCity)
        yield = i16(yield + 1);
    S(14);
    if ((bits & kSquareRailroad) != 0) yield = i16(yield + div16(yield, 2));
    S(15);
    if (yield > kDespotYieldLimit && (current_city().status() & kCityCelebrating) == 0) {
        S(16);
        if (g_government[g_cityOwner] <= kGovDespotism) yield = i16(yield - 1);
        S(17);
        if (g_squareYieldStatsEnabled != 0)
            g_aiGovStayScore = i16(g_aiGovStayScore - kStayScorePerCut);
    }
    S(18);
    if (kind == kTrade && yield != 0) {
        S(19);
        if (g_squareYieldStatsEnabled != 0) g_aiRepublicScore = i16(g_aiRepublicScore + 1);
        S(20);
        const int16_t government = g_government[g_cityOwner];
        const bool celebrating = (current_city().status() & kCityCelebrating) != 0;
        if (government >= kGovRepublic || (government >= kGovMonarchy && celebrating))
            yield = i16(yield + 1);
    }
    S(21);
    if ((bits & kSquarePollution) != 0) yield = div16(i16(yield + 1), 2);
    S(22);
    return ax(yield < 0 ? int16_t{0} : yield);
}

// 1030:79CE AddWorkedSquareYields: radius square i of the city added to the
// yields; outside the city screen it is claimed for the city's owner and
// the computer's government stats count it, on the city screen its icons
// are drawn.
void AddWorkedSquareYields(uint32_t site, int16_t city, int16_t i, int16_t mode) {
    auto [f, S] = open_frame<FR_AddWorkedSquareYields>(site);
    const CityRecord c = g_cities[city];
    S(1);
    const int16_t x = radius_x(c, i);
    const int16_t y = radius_y(c, i);
    S(2);
    if (mode != kScreenMode) {
        S(3);
        g_squareYieldStatsEnabled = 1;
        S(4);
        if (on_map(x, y))
            call<SetScreenBufferPixel>(i16(x + kSiteLayerColumn), y, int16_t{c.owner()});
        for (int16_t kind = kFood; kind < kYieldKinds; ++kind) {
            S(5);
            g_cityYields[kind] = i16(g_cityYields[kind] + call<GetSquareYield>(x, y, kind));
        }
    } else {
        S(6);
        g_mapViewLeft = i16(c.x() - 2);
        g_mapViewTop = i16(c.y() - 2);
        S(7);
        call<DrawCityMapTile>(x, y, int16_t{0});
        int16_t yields[kYieldKinds];
        for (int16_t kind = kFood; kind < kYieldKinds; ++kind) {
            S(8);
            yields[kind] = call<GetSquareYield>(x, y, kind);
        }
        S(9);
        const int16_t sum = i16(yields[kFood] + yields[kShields] + yields[kTrade]);
        const int16_t spacing = sum < kFewIcons    ? kWideSpacing
                                : sum < kSomeIcons ? kMiddleSpacing
                                                   : kNarrowSpacing;
        const int16_t left = i16(kRadiusSquarePixels * g_cityRadiusDX[i] + kRadiusMapLeft);
        const int16_t top = i16(kRadiusSquarePixels * g_cityRadiusDY[i] + kRadiusMapTop);
        int16_t cx = kIconStart;
        int16_t cy = kIconStart;
        for (int16_t kind = kFood; kind < kYieldKinds; ++kind) {
            S(10);
            g_cityYields[kind] = i16(g_cityYields[kind] + yields[kind]);
            for (int16_t n = 0; n < yields[kind]; ++n) {
                S(11);
                call<DrawTileToPortPixels>(g_cityIconShapes[kYieldIconFirstShape + kind].get(),
                                           g_cityOverlayPort.addr, i16(left + cx), i16(top + cy),
                                           int16_t{g_shapeTransparentColor});
                S(12);
                if (cx > kIconRowEnd) {
                    cy = i16(cy + kIconRowStep);
                    cx = kIconStart;
                } else {
                    cx = i16(cx + spacing);
                }
            }
        }
        S(13);
        if (sum == 0)
            call<DrawTileToPortPixels>(g_cityIconShapes[kNothingIconShape].get(),
                                       g_cityOverlayPort.addr, left, top,
                                       int16_t{g_shapeTransparentColor});
    }
    S(14);
    g_squareYieldStatsEnabled = 0;
}

namespace {

// Whether a nation 1..7 knows the advance that ends the wonder: asked of
// each in order, the first that knows it ends the search.
template <const FrameRecord &F>
bool wonder_ended(int16_t w) {
    constexpr Marks<F> S{};
    for (int16_t n = 1; n < kNations; ++n) {
        S(1);
        if (call<PlayerKnowsAdvance>(n, int16_t{g_wonderObsoleteAdvance[w]}) != 0) return true;
    }
    return false;
}

}  // namespace

// 1030:7E57 ZanHasActiveWonder: 1 when the nation's city holds the wonder and
// no nation knows the advance that ends it.
int16_t ZanHasActiveWonder(uint32_t site, int16_t nation, int16_t w) {
    auto [f, S] = open_frame<FR_ZanHasActiveWonder>(site);
    if (wonder_ended<FR_ZanHasActiveWonder>(w)) return ax(int16_t{0});
    S(2);
    const int16_t holder = g_wonderCities[w];
    S(3);
    if (holder >= 0 && holder < kCitySlots && g_cities[holder].owner() == nation)
        return ax(int16_t{1});
    return ax(int16_t{0});
}

// 1030:7ECE GetActiveWonderCity: the city holding the wonder (-1 or 128 when
// none), -1 once the wonder's end is known.
int16_t GetActiveWonderCity(uint32_t site, int16_t w) {
    auto [f, S] = open_frame<FR_GetActiveWonderCity>(site);
    if (wonder_ended<FR_GetActiveWonderCity>(w)) return ax(kNone);
    S(2);
    return ax(int16_t{g_wonderCities[w]});
}

// 1030:7F1E AddPollutionToSquare: a clean square polluted, the human's map
// told and the world's count raised; a polluted one stays as it is.
void AddPollutionToSquare(uint32_t site, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_AddPollutionToSquare>(site);
    S(1);
    if ((call<GetTileImprovements>(x, y) & kSquarePollution) != 0) return;
    S(2);
    call<SetTileImprovementBits>(kSquarePollution, x, y);
    S(3);
    call<SyncKnownTileImprovements>(x, y);
    S(4);
    g_pollutedTileCount = i16(g_pollutedTileCount + 1);
}

// 1030:7F65 SetCitySpecialistType: the kind of specialist k of the current
// city; specialists beyond the eighth have no field.
void SetCitySpecialistType(uint32_t site, int16_t k, int16_t kind) {
    auto [f, S] = open_frame<FR_SetCitySpecialistType>(site);
    S(1);
    // The game shifted by 2k for any k up to 7, a negative k (a corrupt
    // specialist count) included; such a k names no field and changes nothing.
    if (k < 0 || k >= kSpecialistFields) return;
    S(2);
    const Mem<uint16_t> kinds = current_city().specialistKinds();
    const int shift = 2 * k;
    kinds = u16((kinds & ~(kSpecialistBits << shift)) | (u16(kind) << shift));
}

// 1030:7FC1 GetCitySpecialistType: the kind of specialist k of the current
// city: 1 (a taxman) beyond the eighth.
int16_t GetCitySpecialistType(uint32_t site, int16_t k) {
    auto [f, S] = open_frame<FR_GetCitySpecialistType>(site);
    S(1);
    if (k >= kSpecialistFields) return ax(int16_t{kSpecialistTaxman});
    S(2);
    // A negative k (a corrupt count) names no field: no kind.
    if (k < 0) return ax(int16_t{kSpecialistUnset});
    S(3);
    return ax(i16(current_city().specialistKinds() >> (2 * k) & kSpecialistBits));
}

// 1030:7FFE CountCitySpecialistsOfType: how many of the eight fields of the
// current city hold the kind, whatever the count of specialists.
int16_t CountCitySpecialistsOfType(uint32_t site, int16_t kind) {
    auto [f, S] = open_frame<FR_CountCitySpecialistsOfType>(site);
    S(1);
    const uint16_t kinds = current_city().specialistKinds();
    int16_t n = 0;
    for (int16_t k = 0; k < kSpecialistFields; ++k) {
        S(2);
        if (i16(kinds >> (2 * k) & kSpecialistBits) == kind) n = i16(n + 1);
    }
    S(3);
    return ax(n);
}

// 1030:802C NormalizeCityHappiness: the happy and unhappy counts of the city
// brought into 0..size, the overflow of unhappy citizens moved in while it
// exceeds them, and both lowered until they fit the citizens the
// specialists leave.
void NormalizeCityHappiness(uint32_t site, int16_t city, int16_t specialists) {
    auto [f, S] = open_frame<FR_NormalizeCityHappiness>(site);
    S(1);
    const int16_t size = g_cities[city].size();
    S(2);
    g_cityHappyCount = call<ClampInt>(int16_t{g_cityHappyCount}, int16_t{0}, size);
    for (;;) {
        S(3);
        if (g_unhappyOverflow == 0 || g_unhappyOverflow <= g_cityUnhappyCount) break;
        S(4);
        g_unhappyOverflow = i16(g_unhappyOverflow - 1);
        g_cityUnhappyCount = i16(g_cityUnhappyCount + 1);
    }
    S(5);
    g_cityUnhappyCount = call<ClampInt>(int16_t{g_cityUnhappyCount}, int16_t{0}, size);
    for (;;) {
        S(6);
        const int16_t room = call<ClampInt>(i16(size - specialists), int16_t{0}, kMoodRoomMax);
        if (i16(g_cityHappyCount + g_cityUnhappyCount) <= room) break;
        S(7);
        if (g_unhappyOverflow != 0) {
            g_unhappyOverflow = i16(g_unhappyOverflow - 1);
        } else {
            S(8);
            g_cityHappyCount = i16(g_cityHappyCount - 1);
            g_cityHappyCount = call<ClampInt>(int16_t{g_cityHappyCount}, int16_t{0}, size);
        }
        S(9);
        g_cityUnhappyCount = i16(g_cityUnhappyCount - 1);
        g_cityUnhappyCount = call<ClampInt>(int16_t{g_cityUnhappyCount}, int16_t{0}, size);
    }
}
