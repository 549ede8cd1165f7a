// ProcessCity, the city routine, in shares: the body (seg007_1030_city.cpp)
// opens the one frame and runs the steps in their order; each concern's
// steps are a share of their own that takes the frame and the state of the
// call below and opens no frame. Each share counts its statement ordinals
// from its own first ordinal, 0x100 x k:
//
//   k  share                                          file
//   0  the body: the order of the steps, the end      seg007_1030_city.cpp
//   1  worked squares and specialists                 seg007_1030_city_squares.cpp
//   2  food, growth and famine                        seg007_1030_city_food.cpp
//   3  production, support and completion             seg007_1030_city_production.cpp
//   4  trade, corruption, taxes and science           seg007_1030_city_trade.cpp
//   5  happiness, disorder and celebration            seg007_1030_city_happiness.cpp
//   6  pollution                                      seg007_1030_city_pollution.cpp
//   7  the city screen (mode 1): opening, closing,    seg007_1030_city.cpp
//      buying, selling, renaming
//   8  the city screen (mode 1): its picture and      seg007_1030_city_screen.cpp
//      the input loop
//
// The city screen's calls whose return addresses the game fixes belong to
// ProcessCity's own file, so its share lives there, beside the body.
#pragma once

#include <cstdint>

#include "core/cities/city_rules.h"
#include "platform/vm/vm_xlat.h"

// The modes of ProcessCity: a mode other than the turn and the city screen
// evaluates only.
inline constexpr int16_t kCityTurn = 0;
inline constexpr int16_t kCityScreen = 1;

// The taken-squares grid: one word for each square dx, dy = -2..2 around
// the city, index 12 + 5 dx + dy.
inline constexpr int16_t kTakenGridCentre = 12;
inline constexpr int16_t kTakenGridRow = 5;
inline constexpr int16_t kTakenGridWords = 25;
inline constexpr int16_t kTakenReach = 2;

// The city screen's locals that lie in the emulated frame, since their
// addresses are handed on: the window port GR_DialogOpen writes, the id of
// the button pressed that the pump writes, the improvement list's first line
// shown and count of lines, its buffer of the lines' entries (21 wonders, 24
// improvement bits and the -1 after the last line), and a rectangle.
inline constexpr int16_t kScreenWindowAt = -6;
inline constexpr int16_t kScreenButtonAt = -8;
inline constexpr int16_t kScreenFirstAt = -10;
inline constexpr int16_t kScreenCountAt = -12;
inline constexpr int16_t kScreenListWords = 46;
inline constexpr int16_t kScreenListAt = kScreenCountAt - 2 * kScreenListWords;
inline constexpr int16_t kScreenRectAt = kScreenListAt - 8;

// The buttons of the city screen: the list scrolled down and up, and the exit.
inline constexpr int16_t kScreenButtons = 3;
// The units page shows at most 18 units of the city's square.
inline constexpr int16_t kScreenUnitsShown = 18;
// The martial-law units drawn on the moods page: three at most.
inline constexpr int16_t kMartialLawShown = 3;

// What the city screen keeps while it is open.
struct CityScreenState {
    uint16_t brush;                    // of the panels' fill colour
    int32_t oldProc;                   // the dialog's own window procedure
    uint32_t procInstance;             // CityScreenWndProc's instance
    uint16_t buttons[kScreenButtons];  // 152, 151, 150
    int16_t scrollX;                   // the map scroll at opening
    int16_t scrollY;
    int16_t units[kScreenUnitsShown];  // the slots of the units shown on page 0
    int16_t unitCount;
    int16_t key;  // the key last read, and the one before
    int16_t keyBefore;
    bool blink;  // the production text blinks (impossible)
    int16_t blinkColour;
    int16_t spacing;   // of the citizens in the title
    bool unitPicture;  // the production's unit picture drawn
    // The moods page: the y of the next row, and happy minus unhappy before
    // the wonders.
    int16_t moodY;
    int16_t moodBeforeWonders;
    // The martial-law units counted (nation, type), and whether a wonder
    // spares the people the units away.
    int16_t martialCount;
    int16_t martialNation[kMartialLawShown];
    int16_t martialType[kMartialLawShown];
    bool warWoeEased;
    // The support panel's next place.
    int16_t supportX;
    int16_t supportY;
};

// The state of one ProcessCity call, kept in its frame and lost at return.
struct CityRun {
    int16_t city;
    int16_t mode;
    int16_t owner;       // the record's owner byte, sign-extended
    int16_t government;  // the owner's government, read once
    int16_t foodBox;     // the food box factor, also the cost multiplier
    int16_t taken[kTakenGridWords];
    int16_t available[city_rules::kRadiusSquares];
    uint32_t newMask;   // the worked squares chosen in this call
    int16_t remaining;  // the workers still without a square: the specialists
    int16_t viewLeft;   // the map view's origin at entry
    int16_t viewTop;
    // The shield stock's growth this turn, and what the computer's purchases
    // weigh: -1 after an impossible improvement or wonder, the improvement
    // completed, else the growth.
    int16_t surplus;
    int16_t purchaseBasis;
    bool impossible;  // the production is an improvement or wonder that cannot be had
    // The shield and trade totals before the multipliers and trade routes,
    // which the city screen puts back before it runs the steps again from
    // the change of production.
    int16_t shieldsBefore;
    int16_t tradeBefore;
    CityScreenState screen;

    CityRecord record() const { return gv::g_cities[city]; }
    bool turn() const { return mode == kCityTurn; }
    bool onScreen() const { return mode == kCityScreen; }
    // The shift of the settlers' food: each eats 1, or 2 under a government
    // of 2 or more.
    int16_t settler_shift() const { return government >= city_rules::kGovMonarchy ? 1 : 0; }
};

// Whether the routine goes on after a share, or returns 0 at once (the city
// was removed).
enum class CityGo { On, Removed };

// What the city screen's input loop asks for once the player acted: close,
// run the steps again from the redraw of the radius map, or from the change
// of production with the saved totals put back.
enum class ScreenNext { Close, FromRadiusMap, FromProduction };

// The points of the counting of moods after which the city screen draws a
// row of citizens.
enum class MoodRow { Base, Luxury, Improvements, Military, Wonders };

// ---- Worked squares and specialists (share 1) -----------------------------
// Step 6, for each other city in use within distance 5: the squares it works
// marked taken.
void city_mark_taken_squares(FrameGuard &f, CityRun &s, int16_t other);
// Step 9: the stored specialists.
void city_read_specialists(FrameGuard &f, CityRun &s);
// Step 10: a computer city's squares in its turn.
void city_computer_squares(FrameGuard &f, CityRun &s);
// Step 14: which radius squares may be worked.
void city_square_availability(FrameGuard &f, CityRun &s);
// Step 15: the worked squares kept or chosen, their yields added, the record
// written.
void city_work_squares(FrameGuard &f, CityRun &s);
// Step 16: the kinds of the specialists.
void city_specialist_kinds(FrameGuard &f, CityRun &s);

// ---- Food, growth and famine (share 2) -------------------------------------
// Step 10: the food box factor.
void city_food_box(FrameGuard &f, CityRun &s);
// Step 12: famine, then growth.
CityGo city_famine_and_growth(FrameGuard &f, CityRun &s);
// Step 18: this turn's food into the stock.
void city_food_stock(FrameGuard &f, CityRun &s);
// A city celebrating again grows under a high government.
void city_celebration_growth(FrameGuard &f, CityRun &s);

// ---- Production, support and completion (share 3) --------------------------
// Step 13: the first count of the units the city supports.
void city_first_support(FrameGuard &f, CityRun &s);
// Step 17: the factories' and plants' shields.
void city_shield_bonus(FrameGuard &f, CityRun &s);
// Step 18: the shield stock, completion, the next production and the
// computer's purchases.
CityGo city_production(FrameGuard &f, CityRun &s);
// Step 21: the second count, with disbanding in the turn.
void city_second_support(FrameGuard &f, CityRun &s);
// Step 23: the scores of the computer's choice of government.
void city_government_scores(FrameGuard &f, CityRun &s);
// Step 23: the upkeep of the human's improvements.
void city_upkeep(FrameGuard &f, CityRun &s);

// ---- Trade, corruption, taxes and science (share 4) ------------------------
// Step 6, for each other city in use: the distance to the nearest palace.
void city_capital_distance(FrameGuard &f, CityRun &s, int16_t other, int16_t distance);
// Step 19: corruption, trade routes, luxury, tax and science.
void city_trade(FrameGuard &f, CityRun &s);
// Step 23: the tax paid into the treasury.
void city_collect_tax(FrameGuard &f, CityRun &s);
// Step 23: the science added to the research.
void city_research(FrameGuard &f, CityRun &s);

// ---- Happiness, disorder and celebration (share 5) -------------------------
// Step 20: happy and unhappy citizens.
void city_happiness(FrameGuard &f, CityRun &s);
// Step 23: disorder (and the tax, paid only in order), then celebration.
void city_disorder(FrameGuard &f, CityRun &s);
void city_celebration(FrameGuard &f, CityRun &s);

// ---- Pollution (share 6) ---------------------------------------------------
// Step 8: the population's share of pollution.
void city_pollution_factor(FrameGuard &f, CityRun &s);
// Step 17: the divisor of the shields' share.
void city_pollution_divisor(FrameGuard &f, CityRun &s);
// Step 23: a polluted square, and a meltdown.
void city_pollution(FrameGuard &f, CityRun &s);
void city_meltdown(FrameGuard &f, CityRun &s);

// ---- The city screen (share 7, mode 1) -------------------------------------
// Opening (step 2): 0, or the non-zero result with which ProcessCity returns
// when its dialog cannot be opened.
int16_t city_screen_open(FrameGuard &f, CityRun &s);
// Each full pass (step 11): the stored units restored, the radius map drawn.
void city_screen_radius_map(FrameGuard &f, CityRun &s);
// After the worked squares (step 15): the frames of the squares others take.
void city_screen_taken_frames(FrameGuard &f, CityRun &s);
// Step 16: the text of the change-production menu item.
void city_screen_production_item(FrameGuard &f, CityRun &s);
// During the counting of moods (step 20): the mood panel and its rows.
void city_screen_mood_row(FrameGuard &f, CityRun &s, MoodRow row);
// During the second support count (step 21): the support panel's start, and
// each unit of the owner (supported units and the units in the city).
void city_screen_support_panel(FrameGuard &f, CityRun &s);
void city_screen_unit(FrameGuard &f, CityRun &s, int16_t unit);
// Step 22: the rest of the screen and the input loop, until the player acts.
ScreenNext city_screen_run(FrameGuard &f, CityRun &s);
// Step 24: closing.
void city_screen_close(FrameGuard &f, CityRun &s);
// The commands whose dialogs the game's presentation knows by their return
// addresses: buying the production, selling improvement k (1..21),
// renaming the city.
void city_screen_buy(FrameGuard &f, CityRun &s);
void city_screen_sell(FrameGuard &f, CityRun &s, int16_t k);
void city_screen_rename(FrameGuard &f, CityRun &s);
