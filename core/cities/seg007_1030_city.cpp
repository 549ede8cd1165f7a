// ProcessCity, the city routine: one routine that evaluates a city (mode -1,
// and any mode other than 0 and 1), runs its turn (mode 0) or shows the city
// screen (mode 1), and returns its happy citizens minus its unhappy ones.
// This file holds its body, which fixes the order of the steps, and the
// city screen's share; the other shares hold the steps of each concern
// (seg007_1030_city_run.h).
//
// The order of the steps is part of the rules: later steps read what earlier
// ones left in the work variables and the record, and the draws some callees
// make from the game's one random generator come in this order.
#include "core/cities/city_rules.h"
#include "core/cities/seg007_1030_city_run.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_dispatch.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"

using namespace gv;
using namespace city_rules;

namespace {

// The distance within which another city's worked squares can reach this
// city's squares.
constexpr int16_t kTakenCityReach = 5;
// The distance of a city from its owner's palace when the owner has none.
constexpr int16_t kNoCapitalDistance = 32;
// The font the screen-text routines select after a city.
constexpr int16_t kCityEndFont = 1;
// The nation IsAdjacentToForeignUnit compares with: none is 0, so every
// unit next to the city counts, the owner's own included.
constexpr int16_t kAnyNation = 0;

}  // namespace

// 1030:0000 ProcessCity: the city's turn (mode 0), its evaluation (-1 or any
// mode other than 0 and 1) or its city screen (1); the work variables
// describe the city afterwards. Returns happy minus unhappy citizens, 0 for
// a free slot or a city the routine removed.
int16_t ProcessCity(uint32_t site, int16_t city, int16_t mode) {
    FrameGuard f(FR_ProcessCity, site);
    constexpr Marks<FR_ProcessCity> S{};
    CityRun s{};
    s.city = city;
    s.mode = mode;

    S(1);
    const CityRecord c = s.record();
    if (c.status() == kFreeSlot) return ax(int16_t{0});
    // An owner outside 0..7 (only a corrupt or foreign saved game has one)
    // would index every nation's table past its end; the game read on, here
    // such a city is left alone like a free slot.
    if (c.owner() < 0 || c.owner() >= kNations) return ax(int16_t{0});
    S(2);
    if (s.onScreen()) {
        const int16_t failed = city_screen_open(f, s);
        if (failed != 0) return ax(failed);
    }
    S(3);
    g_cityInfoPanelMode = 0;
    for (int16_t &word : s.taken) word = 0;
    S(4);
    g_currentCity = city;
    g_cityDistanceToCapital = has_improvement(c, kImpPalace) ? int16_t{0} : kNoCapitalDistance;
    S(5);
    if (c.shieldStock() > 999 || c.shieldStock() < 0) c.shieldStock() = 0;
    // Every other city in use, in slot order: the nearest palace of the owner
    // and the squares the cities within reach work.
    for (int16_t other = 0; other < kCitySlots; ++other) {
        S(6);
        if (other == city || g_cities[other].status() == kFreeSlot) continue;
        S(7);
        const CityRecord o = g_cities[other];
        const int16_t d =
            call<MapDistance>(int16_t{c.x()}, int16_t{o.x()}, int16_t{c.y()}, int16_t{o.y()});
        city_capital_distance(f, s, other, d);
        S(8);
        if (d <= kTakenCityReach) city_mark_taken_squares(f, s, other);
    }
    S(9);
    s.owner = c.owner();
    g_cityOwner = s.owner;
    g_cityRadiusSquareCount = kRadiusSquares;
    s.viewLeft = g_mapViewLeft;
    s.viewTop = g_mapViewTop;
    s.government = g_government[s.owner];
    city_pollution_factor(f, s);
    city_read_specialists(f, s);
    city_food_box(f, s);
    S(10);
    if (s.turn()) city_computer_squares(f, s);

    // From here the city screen runs the steps again after the player acted.
    ScreenNext next = ScreenNext::FromRadiusMap;
    while (next != ScreenNext::Close) {
        if (next == ScreenNext::FromRadiusMap) {
            S(11);
            if (s.onScreen()) city_screen_radius_map(f, s);
            S(12);
            if (s.turn()) {
                c.status() &= u8(~kCityImprovementSold);
                if (city_famine_and_growth(f, s) == CityGo::Removed) return ax(int16_t{0});
            }
            city_first_support(f, s);
            city_square_availability(f, s);
            city_work_squares(f, s);
            S(13);
            if (s.onScreen()) city_screen_taken_frames(f, s);
        } else {
            // The totals as they were before the multipliers and trade routes.
            S(14);
            g_cityShieldTotal = s.shieldsBefore;
            g_cityTrade = s.tradeBefore;
        }
        // The city screen comes back here after a change of production.
        S(15);
        if (s.onScreen()) city_screen_production_item(f, s);
        city_specialist_kinds(f, s);
        S(16);
        s.shieldsBefore = g_cityShieldTotal;
        s.tradeBefore = g_cityTrade;
        city_shield_bonus(f, s);
        city_pollution_divisor(f, s);
        S(17);
        if (s.turn()) {
            city_food_stock(f, s);
            if (city_production(f, s) == CityGo::Removed) return ax(int16_t{0});
        }
        city_trade(f, s);
        city_happiness(f, s);
        city_second_support(f, s);
        S(18);
        next = s.onScreen() ? city_screen_run(f, s) : ScreenNext::Close;
    }

    S(19);
    if (s.turn()) {
        city_government_scores(f, s);
        S(20);
        if (s.owner != 0) {
            city_disorder(f, s);
            city_celebration(f, s);
        }
        city_research(f, s);
        S(21);
        g_zanScore[s.owner] =
            i16(g_zanScore[s.owner] + g_cityHappyCount + c.size() - g_cityUnhappyCount);
        S(22);
        if (s.owner == g_humanPlayer) {
            city_pollution(f, s);
            city_meltdown(f, s);
            city_upkeep(f, s);
        }
    }

    // The end, in every mode: the fortified units folded back into the
    // record unless a unit stands next to the city.
    S(23);
    if ((c.status() & kCityUnitsRestored) != 0 &&
        call<IsAdjacentToForeignUnit>(kAnyNation, int16_t{c.x()}, int16_t{c.y()}) == 0) {
        S(24);
        call<StoreCityFortifiedUnits>(city);
    }
    S(25);
    screen_font() = kCityEndFont;
    S(26);
    if (s.onScreen()) city_screen_close(f, s);
    S(27);
    return ax(i16(g_cityHappyCount - g_cityUnhappyCount));
}

// ---- The city screen (mode 1) ----------------------------------------------
//
// Not translated yet: its share stops the program where the screen would
// open, as the stand-in of a function that is not ported does (fault 8,
// value ProcessCity's entry address), before it changes anything. Its steps
// hook in at the calls above; its calls whose return addresses the game fixes
// (the dialog at 1030:00F8, the ports, buying, renaming and selling) are made
// here when it is.

namespace {

[[noreturn]] void city_screen_not_ported() {
    disp_not_ported(FR_ProcessCity.address, "ProcessCity (the city screen)");
}

}  // namespace

int16_t city_screen_open(FrameGuard &, CityRun &) {
    city_screen_not_ported();
}
void city_screen_radius_map(FrameGuard &, CityRun &) {
    city_screen_not_ported();
}
void city_screen_taken_frames(FrameGuard &, CityRun &) {
    city_screen_not_ported();
}
void city_screen_production_item(FrameGuard &, CityRun &) {
    city_screen_not_ported();
}
void city_screen_mood_row(FrameGuard &, CityRun &, MoodRow) {
    city_screen_not_ported();
}
void city_screen_support_panel(FrameGuard &, CityRun &) {
    city_screen_not_ported();
}
void city_screen_unit(FrameGuard &, CityRun &, int16_t) {
    city_screen_not_ported();
}
ScreenNext city_screen_run(FrameGuard &, CityRun &) {
    city_screen_not_ported();
}
void city_screen_close(FrameGuard &, CityRun &) {
    city_screen_not_ported();
}
