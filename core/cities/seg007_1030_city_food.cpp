// ProcessCity's food: the food box and its factor (which also multiplies
// every production cost), famine and growth at the start of a turn from the
// stock as the last turn left it, this turn's surplus into the stock, and the
// growth of a celebrating city under a high government.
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

constexpr int kFoodShare = 0x100 * 2;
using FoodMarks = Marks<FR_ProcessCity, kFoodShare>;

// The food box factor: 10 for the human; for the others 16, or 14 from the
// year 0 on when the human ranks last and the difficulty is 2 or more, less
// twice the difficulty.
constexpr int16_t kHumanFoodBox = 10;
constexpr int16_t kComputerFoodBox = 16;
constexpr int16_t kComputerFoodBoxAgainstLast = 14;
constexpr int16_t kLastRank = 7;
constexpr int16_t kHardDifficulty = 2;
// What a food store keeps at growth: 5 a citizen and 5.
constexpr int16_t kKeptPerCitizen = 5;
// The size above which a city needs an aqueduct under the size rule.
constexpr int16_t kSizeLimit = 10;

// Messages.
constexpr uint16_t kFamine = 0x0391;
constexpr uint16_t kFamineSettlersLost = 0x03AC;
constexpr uint16_t kFamineShrinks = 0x03BE;
constexpr uint16_t kNeedsAqueduct = 0x03CF;
constexpr int16_t kAqueductPicture = 4;

}  // namespace

void city_food_box(FrameGuard &, CityRun &s) {
    constexpr FoodMarks S{};
    S(1);
    if (s.owner == g_humanPlayer) {
        s.foodBox = kHumanFoodBox;
        return;
    }
    S(2);
    const int16_t base = g_gameYear >= 0 && g_zanRank[g_humanPlayer] == kLastRank &&
                                 g_difficultyLevel >= kHardDifficulty
                             ? kComputerFoodBoxAgainstLast
                             : kComputerFoodBox;
    s.foodBox = i16(base - 2 * g_difficultyLevel);
}

CityGo city_famine_and_growth(FrameGuard &, CityRun &s) {
    constexpr FoodMarks S{};
    const CityRecord c = s.record();
    S(3);
    const int16_t x = c.x();
    const int16_t y = c.y();
    if (c.foodStock() < 0) {
        // A settler of the city starves in its place; without one the city
        // shrinks.
        int16_t settler = kNone;
        for (int16_t u = 0; u < kUnitSlots; ++u) {
            S(4);
            const UnitRecord unit = g_units[s.owner][u];
            if (unit.type() == kUnitSettlers && i8(unit.homeCity()) == s.city) {
                settler = u;
                break;
            }
        }
        S(5);
        if (s.owner == g_humanPlayer) {
            S(6);
            call<rt_strcpy>(g_messageText.addr, ds(kFamine));
            S(7);
            call<AppendCityName>(s.city);
            S(8);
            call<rt_strcat>(g_messageText.addr,
                            ds(settler != kNone ? kFamineSettlersLost : kFamineShrinks));
            S(9);
            call<PlaySoundEffect>(kSoundAlarm, kSoundSecondArg);
            S(10);
            call<ShowNewspaper>(s.city);
            S(11);
            call<PlaySoundEffect>(kSoundStop, kSoundSecondArg);
        }
        S(12);
        if (settler == kNone) {
            c.size() = i8(c.size() - 1);
            S(13);
            if (c.size() == 0) {
                S(14);
                call<DestroyCity>(s.city, x, y);
                S(15);
                call<CheckZanoviaDestroyed>(s.owner, int16_t{0});
                return CityGo::Removed;
            }
        } else {
            S(16);
            call<DeleteUnit>(s.owner, settler);
        }
        S(17);
        c.foodStock() = 0;
        S(18);
        call<RedrawMapSquareIfSeenByHuman>(x, y);
    }
    // Growth, with the size famine left.
    S(19);
    if (c.foodStock() >= i16(s.foodBox * (c.size() + 1))) {
        S(20);
        c.size() = i8(c.size() + 1);
        c.foodStock() = has_improvement(c, kImpFoodStore)
                            ? i16(kKeptPerCitizen * c.size() + kKeptPerCitizen)
                            : int16_t{0};
        S(21);
        if (c.size() > kSizeLimit && !has_improvement(c, kImpAqueduct) &&
            (g_gameRuleFlags & kRuleSizeLimit) != 0) {
            S(22);
            c.size() = i8(c.size() - 1);
            S(23);
            if (s.owner == g_humanPlayer) {
                S(24);
                g_messagePicture = kAqueductPicture;
                g_messageText[0] = 0;
                call<AppendCityName>(s.city);
                S(25);
                call<rt_strcat>(g_messageText.addr, ds(kNeedsAqueduct));
                S(26);
                call<ShowTextDialog>(g_messageText.addr, kMessageX, kMessageY);
            }
        }
        S(27);
        call<RedrawMapSquareIfSeenByHuman>(x, y);
    }
    return CityGo::On;
}

void city_food_stock(FrameGuard &, CityRun &s) {
    constexpr FoodMarks S{};
    const CityRecord c = s.record();
    S(28);
    c.foodStock() = i16(c.foodStock() + g_cityYields[kFood] -
                        (g_citySupportedSettlers << s.settler_shift()) - 2 * c.size());
}

void city_celebration_growth(FrameGuard &, CityRun &s) {
    constexpr FoodMarks S{};
    const CityRecord c = s.record();
    S(29);
    const int16_t government = g_government[s.owner];
    const int16_t shift = government >= kGovMonarchy ? 1 : 0;
    if (government < kGovRepublic ||
        g_cityYields[kFood] <= i16(2 * c.size() + (g_citySupportedSettlers << shift)))
        return;
    S(30);
    if (c.size() >= kSizeLimit && !has_improvement(c, kImpAqueduct)) return;
    S(31);
    c.size() = i8(c.size() + 1);
}
