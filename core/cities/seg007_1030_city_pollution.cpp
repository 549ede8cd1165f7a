// ProcessCity's pollution: the population's factor and the divisor of the
// shields, which the city screen and a report show in every mode, and in the
// human's turn the draw that may pollute one of the city's squares and the
// meltdown of a nuclear plant in disorder. Computer cities never pollute.
#include "core/cities/city_rules.h"
#include "core/cities/seg007_1030_city_run.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;
using namespace city_rules;

namespace {

constexpr int kPollutionShare = 0x100 * 6;
using PollutionMarks = Marks<FR_ProcessCity, kPollutionShare>;

// Pollution value: shields / divisor + size x factor / 4 - 20; the draw is
// below 256 less half the difficulty times the advances, and pollutes below
// twice the value.
constexpr int16_t kFactorQuarter = 4;
constexpr int16_t kCleanShields = 20;
constexpr int16_t kDrawRange = 256;
constexpr int16_t kPollutedSquares = 20;  // the squares around the city, not the city's own
constexpr int16_t kMeltdownChances = 3;
constexpr int16_t kDivisorPlant = 2;
constexpr int16_t kDivisorRecycling = 3;

// Messages.
constexpr uint16_t kPollution = 0x061C;
constexpr uint16_t kPollutionEnd = 0x062C;
constexpr uint16_t kMeltdown = 0x062E;
constexpr uint16_t kMeltdownEnd = 0x0646;
constexpr int16_t kPollutionPicture = 6;
constexpr int16_t kPollutionX = 80;
constexpr int16_t kPollutionY = 64;

}  // namespace

void city_pollution_factor(FrameGuard &, CityRun &s) {
    constexpr PollutionMarks S{};
    const CityRecord c = s.record();
    S(1);
    g_cityPopPollutionFactor = 0;
    S(2);
    if (has_improvement(c, kImpTransit)) return;
    for (const int16_t advance : kAdvPopulationPollution) {
        S(3);
        if (call<PlayerKnowsAdvance>(s.owner, advance) != 0)
            g_cityPopPollutionFactor = i16(g_cityPopPollutionFactor + 1);
    }
}

void city_pollution_divisor(FrameGuard &, CityRun &s) {
    constexpr PollutionMarks S{};
    const CityRecord c = s.record();
    S(4);
    g_cityShieldPollutionDivisor = 1;
    S(5);
    if (has_improvement(c, kImpHydroPlant)) g_cityShieldPollutionDivisor = kDivisorPlant;
    S(6);
    if (has_improvement(c, kImpNuclearPlant)) g_cityShieldPollutionDivisor = kDivisorPlant;
    S(7);
    if (call<ZanHasActiveWonder>(s.owner, int16_t{kWonderPowerBody}) != 0) {
        S(8);
        const int16_t here = call<GetBodyId>(int16_t{c.x()}, int16_t{c.y()});
        const CityRecord holder = g_cities[g_wonderCities[kWonderPowerBody]];
        S(9);
        if (here == call<GetBodyId>(int16_t{holder.x()}, int16_t{holder.y()}))
            g_cityShieldPollutionDivisor = kDivisorPlant;
    }
    S(10);
    if (has_improvement(c, kImpRecycling)) g_cityShieldPollutionDivisor = kDivisorRecycling;
}

void city_pollution(FrameGuard &, CityRun &s) {
    constexpr PollutionMarks S{};
    const CityRecord c = s.record();
    S(11);
    const int16_t value =
        i16(div16(g_cityShieldTotal, g_cityShieldPollutionDivisor) +
            div16(i16(c.size() * g_cityPopPollutionFactor), kFactorQuarter) - kCleanShields);
    S(12);
    const int16_t draw = call<RandomBelow>(
        i16(kDrawRange - div16(i16(g_difficultyLevel * g_zanTechCount[s.owner]), 2)));
    S(13);
    if (draw >= i16(2 * value)) return;
    S(14);
    const int16_t m = call<RandomBelow>(kPollutedSquares);
    const int16_t x = i16(c.x() + g_cityRadiusDX[m]);
    const int16_t y = i16(c.y() + g_cityRadiusDY[m]);
    // The game polluted a square off the map (a city near the edge) where
    // the map's accessors read and wrote other squares; here such a square,
    // like a polluted, ocean or city square, is left alone.
    S(15);
    if (!on_map(x, y)) return;
    S(16);
    if ((call<GetTileImprovements>(x, y) & kSquarePollution) != 0) return;
    S(17);
    if (call<GetTerrainType>(x, y) == kTerrainOcean) return;
    S(18);
    if ((call<GetTileImprovements>(x, y) & kSquareCity) != 0) return;
    S(19);
    call<AddPollutionToSquare>(x, y);
    S(20);
    call<CenterMapViewOn>(g_humanPlayer.get(), x, y);
    S(21);
    call<RedrawMapSquare>(x, y);
    S(22);
    g_messagePicture = kPollutionPicture;
    call<rt_strcpy>(g_messageText.addr, ds(kPollution));
    S(23);
    call<AppendCityName>(s.city);
    S(24);
    call<rt_strcat>(g_messageText.addr, ds(kPollutionEnd));
    S(25);
    call<ShowTextDialog>(g_messageText.addr, kPollutionX, kPollutionY);
}

void city_meltdown(FrameGuard &, CityRun &s) {
    constexpr PollutionMarks S{};
    const CityRecord c = s.record();
    S(26);
    if ((c.status() & kCityDisorder) == 0 || !has_improvement(c, kImpNuclearPlant)) return;
    S(27);
    if (call<RandomBelow>(kMeltdownChances) != 0) return;
    S(28);
    if (call<PlayerKnowsAdvance>(s.owner, kAdvSafeReactors) != 0) return;
    const int16_t x = c.x();
    const int16_t y = c.y();
    S(29);
    call<CenterMapViewOn>(g_humanPlayer.get(), x, y);
    S(30);
    call<AnimateNuclearExplosion>(x, y);
    S(31);
    call<ApplyNuclearBlast>(x, y);
    S(32);
    c.improvements() &= ~(1u << (kImpNuclearPlant - 1));
    S(33);
    call<PlaySoundEffect>(kSoundAlarm, kSoundSecondArg);
    S(34);
    call<rt_strcpy>(g_messageText.addr, ds(kMeltdown));
    S(35);
    call<AppendCityName>(s.city);
    S(36);
    call<rt_strcat>(g_messageText.addr, ds(kMeltdownEnd));
    S(37);
    call<ShowNewspaper>(s.city);
    S(38);
    call<PlaySoundEffect>(kSoundStop, kSoundSecondArg);
}
