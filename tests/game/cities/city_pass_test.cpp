// Destroying a city, and a nation's pass over its cities with the computer's
// tax and science rates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_mem.h"
#include "tests/game/cities/city_kit.h"
#include "tests/game/map/side_windows_env.h"

namespace city_pass_test_cpp {

using namespace gv;

constexpr int kHuman = 1;
constexpr int kComputer = 3;
constexpr int kOther = 5;
constexpr int kX = 30, kY = 20;
constexpr uint8_t kFree = 0xFF;
constexpr int kSiteX = 80;
constexpr int kSiteCopyRow = 50;
constexpr int kSlot = 5;
constexpr int16_t kSizeLimitRule = 0x04;

using Args = std::vector<std::vector<uint32_t>>;

class DestroyTest : public CityKit {
  protected:
    void SetUp() override {
        CityKit::SetUp();
        g_humanPlayer = kHuman;
        g_humanZansMask = 1 << kHuman;
        // A map view far from the city unless a test moves it.
        g_mapViewLeft = 0;
        g_mapViewTop = 0;
        g_mapViewCols = 10;
        g_mapViewRows = 10;
    }
    void destroy(int slot) {
        const CityRecord c = g_cities[slot];
        call_c(kSite, DestroyCity, static_cast<int16_t>(slot), static_cast<int16_t>(c.x()),
               static_cast<int16_t>(c.y()));
        read_world();
    }
};

// Everything that names the city lets go of it: the slot, the square, the
// count of the production, the nation's count, trade partners (free slots
// too), wonders, and the units it supported; the replay records it.
TEST_F(DestroyTest, EverythingThatNamesTheCityLetsGo) {
    city(kSlot, kComputer, kX, kY, 3);
    const CityRecord c = g_cities[kSlot];
    c.production() = 2;
    g_unitsInProduction[kComputer][2] = 4;
    g_zanCityCount[kComputer] = 3;
    square(kX, kY).improvements = 0x01 | 0x08 | 0x40;
    city(1, kOther, 50, 30, 2);
    g_cities[1].tradePartners()[1] = kSlot;
    g_cities[2].tradePartners()[0] = kSlot;  // a free slot
    g_cities[2].tradePartners()[2] = 7;
    g_wonderCities[3] = kSlot;
    g_wonderCities[7] = kSlot;
    g_wonderCities[8] = 1;
    const int a = unit(kComputer, 2, 40, 40, kSlot);
    const int b = unit(kComputer, 3, 41, 40, 1);
    const int d = unit(kComputer, 4, 42, 40, kSlot);
    unit(kOther, 2, 50, 31, kSlot);  // another nation's home byte
    sync_world();
    destroy(kSlot);

    EXPECT_EQ(c.status(), kFree);
    EXPECT_EQ(c.owner(), kComputer);
    EXPECT_EQ(square(kX, kY).improvements, 0);
    EXPECT_EQ(g_unitsInProduction[kComputer][2], 3);
    EXPECT_EQ(g_zanCityCount[kComputer], 2);
    EXPECT_EQ(g_cities[1].tradePartners()[1], kFree);
    EXPECT_EQ(g_cities[2].tradePartners()[0], kFree);
    EXPECT_EQ(g_cities[2].tradePartners()[2], 7);
    EXPECT_EQ(g_wonderCities[3], 128);
    EXPECT_EQ(g_wonderCities[7], 128);
    EXPECT_EQ(g_wonderCities[8], 1);
    EXPECT_EQ(args_of("DeleteUnit"), (Args{{kComputer, uint32_t(a)}, {kComputer, uint32_t(d)}}));
    EXPECT_NE(g_units[kComputer][b].type(), kFree);
    EXPECT_EQ(args_of("AddReplayEvent"), (Args{{1, 4, 0xFF, kSlot, kX, kY}}));
    EXPECT_EQ(args_of("SyncKnownTileImprovements"), (Args{{kX, kY}}));
}

// The ships and aircraft of the owner on the square go with the city, its
// land units stay; a conqueror's stack on the square is not the owner's and
// nothing of it is deleted.
TEST_F(DestroyTest, TheOwnersShipsOnTheSquareGoAConquerorsStackStays) {
    int sea = -1, air = -1, land = -1;
    for (int t = 0; t < 28; ++t) {
        const int domain = g_unitTypes[t].domain();
        if (domain == 2 && sea < 0) sea = t;
        if (domain == 1 && air < 0) air = t;
        if (domain == 0 && land < 0) land = t;
    }
    ASSERT_GE(sea, 0);
    ASSERT_GE(air, 0);
    city(kSlot, kComputer, kX, kY, 3);
    const int ship = unit(kComputer, sea, kX, kY, -1);
    const int soldier = unit(kComputer, land, kX, kY, -1);
    const int plane = unit(kComputer, air, kX, kY, -1);
    sync_world();
    destroy(kSlot);
    EXPECT_EQ(g_units[kComputer][ship].type(), kFree);
    EXPECT_EQ(g_units[kComputer][plane].type(), kFree);
    EXPECT_EQ(g_units[kComputer][soldier].type(), land);

    // The conqueror's soldier stands on the square; the owner's ship in the
    // conqueror's slot number elsewhere must stay.
    for (int u = 0; u < city_kit::kSlots; ++u) {
        g_units[kComputer][u].type() = kFree;
        g_units[kOther][u].type() = kFree;
    }
    city(kSlot, kComputer, kX, kY, 1);
    const int conqueror = unit(kOther, land, kX, kY, -1);
    const int far_ship = unit(kComputer, sea, 60, 40, -1);
    ASSERT_EQ(conqueror, far_ship);
    sync_world();
    destroy(kSlot);
    EXPECT_EQ(g_units[kComputer][far_ship].type(), sea);
    EXPECT_EQ(g_units[kOther][conqueror].type(), land);
}

// The 21 squares get their saved site values back; the outer rings only
// where no other city lies within 3.
TEST_F(DestroyTest, TheSquaresGetTheirSiteValuesBack) {
    city(kSlot, kComputer, kX, kY, 3);
    city(1, kOther, kX + 6, kY, 3);  // near the east side's outer ring
    sync_world();
    for (int k = 0; k <= 44; ++k) {
        const int x = kX + g_dirDX[k], y = kY + g_dirDY[k];
        set_layer(x + kSiteX, y, kComputer);
        set_layer(x + kSiteX, y + kSiteCopyRow, static_cast<uint8_t>(20 + k));
    }
    destroy(kSlot);
    for (int k = 0; k <= 44; ++k) {
        const int x = kX + g_dirDX[k], y = kY + g_dirDY[k];
        SCOPED_TRACE(k);
        call_c(kSite, FindNearestCity, static_cast<int16_t>(x), static_cast<int16_t>(y));
        const bool kept = k > 20 && g_nearestDistance < 4;
        EXPECT_EQ(layer(x + kSiteX, y), kept ? kComputer : 20 + k);
    }
    // The east side's ring lies near the other city: some squares keep
    // their claim.
    EXPECT_EQ(layer(kX + 3 + kSiteX, kY), kComputer);
}

// The human's map is redrawn when the view shows the square: its leftmost
// column and top row excluded, the row below its last included; a view
// across the map's seam counts the columns on both sides.
TEST_F(DestroyTest, TheMapIsRedrawnWhenTheViewShowsTheCity) {
    struct Case {
        const char *what;
        int16_t left, cols, top, rows;
        int x, y;
        bool redraw;
    };
    open_map_window();
    open_hidden_side_windows();
    if (game_is_standin("DrawMiniPalace")) add_double("DrawMiniPalace");
    const Case cases[] = {
        {"inside", 20, 15, 10, 12, kX, kY, true},
        {"the leftmost column", kX, 15, 10, 12, kX, kY, false},
        {"the next column", kX - 1, 15, 10, 12, kX, kY, true},
        {"the last column", 16, 15, 10, 12, kX, kY, true},
        {"right of it", 15, 15, 10, 12, kX, kY, false},
        {"the top row", 20, 15, kY, 12, kX, kY, false},
        {"the row below the last", 20, 15, 10, 10, kX, kY, true},
        {"below that", 20, 15, 10, 9, kX, kY, false},
        {"across the seam, east", 70, 15, 10, 12, 2, kY, true},
        {"across the seam, too far", 70, 15, 10, 12, 5, kY, false},
        {"across the seam, west", 70, 15, 10, 12, 75, kY, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        city(kSlot, kComputer, k.x, k.y, 3);
        g_mapViewLeft = k.left;
        g_mapViewCols = k.cols;
        g_mapViewTop = k.top;
        g_mapViewRows = k.rows;
        const size_t before = args_of("SetMapViewAndRedraw").size();
        destroy(kSlot);
        EXPECT_EQ(args_of("SetMapViewAndRedraw").size() - before, k.redraw ? 1u : 0u);
    }
}

class CityPassTest : public CityKit {
  protected:
    void SetUp() override {
        CityKit::SetUp();
        g_humanPlayer = kHuman;
        g_humanZansMask = 1 << kHuman;
        g_gameRuleFlags = kSizeLimitRule;
        g_gameOptions = 0;
        for (int n = 0; n < city_kit::kNations; ++n) {
            g_playerZanId[n] = static_cast<int16_t>(n + 1);
            g_government[n] = 2;
        }
    }
    static int tribe_word(int nation) {
        return g_zanAttributes[g_playerZanId[nation]].disposition()[2];
    }
    void pass(int nation) {
        sync_world();
        call_c(kSite, ProcessZanCitiesAndAiRates, static_cast<int16_t>(nation));
        read_world();
    }
};

// Every city of the nation runs its turn, in slot order; others' cities and
// free slots do not.
TEST_F(CityPassTest, EveryCityOfTheNationRunsItsTurn) {
    for (int x = kX - 10; x <= kX + 10; ++x)
        for (int y = kY - 3; y <= kY + 3; ++y) square(x, y) = {1, 0x0A, false, 1};
    city(2, kComputer, kX, kY, 2);
    city(4, kOther, kX + 5, kY, 2);
    city(7, kComputer, kX + 10, kY, 2);
    city(9, kComputer, kX - 10, kY, 2);
    g_cities[9].status() = kFree;
    watch(FR_ProcessCity, {2, 2});
    pass(kComputer);
    EXPECT_EQ(args_of("ProcessCity"), (Args{{2, 0}, {7, 0}}));
    EXPECT_EQ(g_requestCityScreen, 0);
}

// A computer nation's rates: the luxury share left by tax and science (one
// less every fourth turn when nothing was noted and the rates are low),
// within 0..4; science from the tribe's word and half the rest, one more
// with a rich treasury, none with advance 63; tax the remainder.
TEST_F(CityPassTest, AComputerNationsRatesFollowFromThePass) {
    struct Case {
        const char *what;
        int nation;
        int16_t science, tax, turn, treasury;
        bool no_science;
        int16_t rules;
        int luxury;  // -1: rates untouched
        int extra;   // science beyond the tribe's word and half the rest
    };
    const Case cases[] = {
        {"full rates, a fourth turn", kComputer, 5, 5, 4, 0, false, kSizeLimitRule, 0, 0},
        {"low rates, a fourth turn", kComputer, 3, 3, 4, 0, false, kSizeLimitRule, 3, 0},
        {"low rates, another turn", kComputer, 3, 3, 5, 0, false, kSizeLimitRule, 4, 0},
        {"very low rates: at most 4", kComputer, 1, 1, 5, 0, false, kSizeLimitRule, 4, 0},
        {"rates above the whole: at least 0", kComputer, 6, 6, 5, 0, false, kSizeLimitRule, 0, 0},
        {"a rich treasury", kComputer, 5, 5, 5, 106, false, kSizeLimitRule, 0, 1},
        {"the treasury at turn + 100", kComputer, 5, 5, 5, 105, false, kSizeLimitRule, 0, 0},
        {"advance 63: no science", kComputer, 5, 5, 5, 0, true, kSizeLimitRule, 0, -100},
        {"the human's rates", kHuman, 3, 3, 4, 0, false, kSizeLimitRule, -1, 0},
        {"without the rule", kComputer, 3, 3, 4, 0, false, 0, -1, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        g_scienceRate[k.nation] = k.science;
        g_taxRate[k.nation] = k.tax;
        g_gameTurn = k.turn;
        g_treasury[k.nation] = k.treasury;
        g_gameRuleFlags = k.rules;
        known[k.nation].reset();
        known[k.nation][63] = k.no_science;
        pass(k.nation);
        if (k.luxury < 0) {
            EXPECT_EQ(g_scienceRate[k.nation], k.science);
            EXPECT_EQ(g_taxRate[k.nation], k.tax);
            continue;
        }
        const int science = k.no_science ? 0 : tribe_word(k.nation) + (10 - k.luxury) / 2 + k.extra;
        EXPECT_EQ(g_scienceRate[k.nation], science);
        EXPECT_EQ(g_taxRate[k.nation], 10 - k.luxury - science);
    }
}

// A city's screen asked for in its turn opens after it; a screen that asks
// for 2 runs the city's turn once more (and may open again), any other
// request goes on with the next city; the request is reset either way.
TEST_F(CityPassTest, ARequestedScreenOpensAndTwoRunsTheTurnAgain) {
    for (int x = kX - 10; x <= kX + 10; ++x)
        for (int y = kY - 3; y <= kY + 3; ++y) square(x, y) = {1, 0x0A, false, 1};
    struct Case {
        const char *what;
        std::vector<int16_t> requests;  // set as each run of the first city ends
        Args runs;
    };
    const Case cases[] = {
        {"no request", {0}, {{2, 0}, {7, 0}}},
        {"a screen", {1, 1}, {{2, 0}, {2, 1}, {7, 0}}},
        {"a screen asking again", {1, 2, 0}, {{2, 0}, {2, 1}, {2, 0}, {7, 0}}},
        {"twice again", {1, 2, 1, 2, 0}, {{2, 0}, {2, 1}, {2, 0}, {2, 1}, {2, 0}, {7, 0}}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        city(2, kComputer, kX, kY, 2);
        city(7, kComputer, kX + 10, kY, 2);
        // The screen itself is the city screen's concern: each outermost run
        // of the first city leaves the request the case gives next.
        std::vector<std::pair<int, int>> open;  // (city, mode) of the runs entered
        size_t next = 0;
        watch(
            FR_ProcessCity, {2, 2},
            [&](const uint32_t *a, int) {
                open.push_back({static_cast<int16_t>(a[0]), static_cast<int16_t>(a[1])});
            },
            [&] {
                const auto [slot, mode] = open.back();
                open.pop_back();
                if (!open.empty() || mode < 0) return;
                g_requestCityScreen =
                    slot == 2 && next < k.requests.size() ? k.requests[next++] : int16_t{0};
            });
        const size_t from = calls().size();
        pass(kComputer);
        Args runs;
        for (size_t i = from; i < calls().size(); ++i)
            if (calls()[i].name == "ProcessCity" && static_cast<int16_t>(calls()[i].args[1]) >= 0)
                runs.push_back(calls()[i].args);
        EXPECT_EQ(runs, k.runs);
        EXPECT_EQ(g_requestCityScreen, 0);
    }
}

// A city in disorder in its turn lets tax and science fill eleven tenths
// when they take seven or more (else ten), and keeps the fourth turn's
// step toward more luxury from being taken.
TEST_F(CityPassTest, ACityInDisorderChangesTheLuxuryShare) {
    struct Case {
        const char *what;
        int16_t science, tax, turn;
        bool disorder;
        int luxury;
    };
    const Case cases[] = {
        {"disorder, high rates", 4, 4, 5, true, 3},
        {"disorder, high rates, a fourth turn", 4, 4, 8, true, 3},
        {"disorder, rates at 7", 4, 3, 5, true, 4},
        {"disorder, low rates", 3, 3, 8, true, 4},
        {"calm, high rates", 4, 4, 5, false, 2},
        {"calm, high rates, a fourth turn", 4, 3, 8, false, 2},
    };
    for (int x = kX - 3; x <= kX + 3; ++x)
        for (int y = kY - 3; y <= kY + 3; ++y) square(x, y) = {1, 0x0A, false, 1};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        city(2, kComputer, kX, kY, 2);
        // The disorder the city's turn ends with.
        watch(FR_ProcessCity, {2, 2}, {}, [&] {
            const CityRecord c = g_cities[2];
            c.status() = static_cast<uint8_t>(k.disorder ? c.status() | 0x01 : c.status() & ~0x01);
        });
        g_scienceRate[kComputer] = k.science;
        g_taxRate[kComputer] = k.tax;
        g_gameTurn = k.turn;
        g_treasury[kComputer] = 0;
        pass(kComputer);
        const int science = tribe_word(kComputer) + (10 - k.luxury) / 2;
        EXPECT_EQ(g_scienceRate[kComputer], science);
        EXPECT_EQ(g_taxRate[kComputer], 10 - k.luxury - science);
    }
}

// A large city that was calm in its turn is noted: the fourth turn's step
// toward more luxury is not taken.
TEST_F(CityPassTest, ALargeCalmCityKeepsTheLuxury) {
    for (int x = kX - 3; x <= kX + 3; ++x)
        for (int y = kY - 3; y <= kY + 3; ++y) square(x, y) = {1, 0x0A, false, 1};
    city(2, kComputer, kX, kY, 6);
    g_cities[2].foodStock() = 10;
    g_scienceRate[kComputer] = 3;
    g_taxRate[kComputer] = 3;
    g_gameTurn = 8;
    g_treasury[kComputer] = 0;
    pass(kComputer);
    ASSERT_EQ(g_cityHappyCount, g_cityUnhappyCount) << "the city was not calm";
    ASSERT_GE(g_cities[2].size(), 6);
    ASSERT_EQ(g_cities[2].status() & 0x01, 0);
    const int science = tribe_word(kComputer) + (10 - 4) / 2;
    EXPECT_EQ(g_scienceRate[kComputer], science);
    EXPECT_EQ(g_taxRate[kComputer], 10 - 4 - science);
}

}  // namespace city_pass_test_cpp
