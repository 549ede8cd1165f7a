// The production choice: the turns a line shows, the dialog's window
// procedure, the computer's choice in a few cities, the human's dialog; and
// the disasters, each with the generator's draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_wnd.h"
#include "rt/rt_rand.h"
#include "tests/game/cities/city_kit.h"
#include "tests/game/dialog_kit.h"
#include "tests/game/map/side_windows_env.h"

namespace production_choice_test_cpp {

using namespace gv;

constexpr int kHuman = 1;
constexpr int kComputer = 3;
constexpr int kSlot = 4;
constexpr int kX = 30, kY = 20;
constexpr uint8_t kFree = 0xFF;
constexpr uint16_t kWmChar = 0x0102;
constexpr uint16_t kWmCommand = 0x0111;

class ChoiceTest : public CityKit {
  protected:
    void SetUp() override {
        CityKit::SetUp();
        g_humanPlayer = kHuman;
        g_humanZansMask = 1 << kHuman;
        g_gameOptions = 0;
        g_gameRuleFlags = 0;
        for (int n = 0; n < city_kit::kNations; ++n) {
            g_playerZanId[n] = static_cast<int16_t>(n + 1);
            g_government[n] = 2;
            for (int m = 0; m < city_kit::kNations; ++m) g_diplomacyStatus[n][m] = 0;
        }
        for (int x = kX - 3; x <= kX + 3; ++x)
            for (int y = kY - 3; y <= kY + 3; ++y) square(x, y) = {1, 0x0A, false, 1};
        watch(FR_RandomBelow, {2});
        if (game_is_standin("ShowZanloreEntry")) add_double("ShowZanloreEntry");
        close_lore_pages();
    }
    int16_t choose(int nation, int city) {
        sync_world();
        return static_cast<int16_t>(call_c(
            kSite, ChooseCityProduction, static_cast<int16_t>(nation), static_cast<int16_t>(city)));
    }
};

// Turns: the cost in tens of shields less the stock, at the net shields
// (1..99 a turn), one at least and 999 at most.
TEST_F(ChoiceTest, TheTurnsToCompleteFollowTheNetShields) {
    struct Case {
        int16_t total, support, stock, cost;
        int turns;
    };
    const Case cases[] = {
        {7, 2, 0, 3, 6},     // (30 - 1) / 5 + 1
        {7, 2, 100, 3, 1},   // already above: 1
        {2, 5, 9, 2, 11},    // no net shields: 1 a turn
        {250, 0, 0, 50, 6},  // at most 99 a turn: 499 / 99 + 1
        {1, 0, 0, 99, 990},
    };
    city(kSlot, kComputer, kX, kY, 3);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.turns);
        g_cityShieldTotal = k.total;
        g_cityShieldSupport = k.support;
        g_cities[kSlot].shieldStock() = k.stock;
        mem_write_bytes(g_messageText.addr, "x", 2);
        call_c(kSite, AppendTurnsToComplete, int16_t{kSlot}, k.cost);
        EXPECT_EQ(memory_text(g_messageText.addr), "x" + text(0x3633) + std::to_string(k.turns) +
                                                       text(k.turns == 1 ? 0x363D : 0x3636));
    }
}

// Enter, Escape, the three buttons and a double click in the list end the
// dialog with their items.
TEST_F(ChoiceTest, TheDialogsProcedureTakesTheEndingKeysAndButtons) {
    struct Case {
        uint16_t message, wparam;
        uint32_t lparam;
        int16_t result;
    };
    const Case cases[] = {
        {kWmChar, 13, 0, 101},     {kWmChar, 27, 0, 102},     {kWmChar, 'e', 0, 101},
        {kWmCommand, 103, 0, 103}, {kWmCommand, 102, 0, 102}, {kWmCommand, 104, 0x0002'0000, 101},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.wparam);
        g_dialogResult = 0;
        const uint32_t r =
            call_pascal(kSite, ModalDialogSubclassProc, uint16_t{0}, k.message, k.wparam, k.lparam);
        EXPECT_EQ(g_dialogResult, k.result);
        EXPECT_EQ(r & 0xFFFF, 1u);
    }
}

// Keys pressed in the production dialog go through the dialog manager:
// Return presses the default button, Build (101), which ends the loop;
// Escape becomes the dialog's cancel command (2), which is none of the
// dialog's items and leaves it open.
TEST_F(ChoiceTest, InTheDialogReturnBuildsAndEscapeIsInert) {
    constexpr uint16_t kVkReturn = 0x0D, kVkEscape = 0x1B, kWmKeyUp = 0x0101;
    g_hInstance = kSelDgroup;
    call_c(kSite, CreateZanFonts);
    DialogKit::make_master_palette();
    DialogKit::register_dialog_class();
    const uint32_t port = DialogKit::block(4);
    const uint32_t result = DialogKit::block(2);
    ASSERT_EQ(call_c(kSite, GR_DialogOpen, int16_t{140}, int16_t{1}, port), 0);
    // Shown with the list focused, as the choice leaves it.
    const uint16_t dialog = WindowPort{mem_rd32(port)}.window();
    w16_ShowWindow(dialog, 5);
    w16_SetFocus(w16_GetDlgItem(dialog, 104));
    for (const uint16_t key : {kVkEscape, kVkReturn}) {
        ASSERT_EQ(w16_queue_post_key(0, win16::WM_KEYDOWN, key, 0, key), 0);
        ASSERT_EQ(w16_queue_post_key(0, kWmKeyUp, key, 0, 0), 0);
    }
    EXPECT_EQ(call_c(kSite, RunModalDialogLoop, mem_rd32(port), result), 0);
    EXPECT_EQ(static_cast<int16_t>(mem_rd16(result)), 101);
    call_c(kSite, GR_DialogClose, mem_rd32(port));
}

// The computer's choice in a few cities: a nation without units under
// despotism builds type 1 at once, the barbarians 3 or 7 by advance 56, a
// city building the palace keeps it, and a city without a defender of its
// own builds a defender type; the unit count used as the counter comes back.
TEST_F(ChoiceTest, TheComputersChoiceInAFewCities) {
    city(kSlot, kComputer, kX, kY, 4);
    g_government[kComputer] = 1;
    g_zanUnitCount[kComputer] = 42;
    EXPECT_EQ(choose(kComputer, kSlot), 1);
    EXPECT_EQ(g_zanUnitCount[kComputer], 0) << "the recount stays";

    city(kSlot, 0, kX, kY, 4);
    unit(0, 2, 50, 40, -1);
    g_advanceFirstDiscoverer[56] = 0;
    EXPECT_EQ(choose(0, kSlot), 3);
    g_advanceFirstDiscoverer[56] = 0x0102;
    EXPECT_EQ(choose(0, kSlot), 7);

    // A unit elsewhere: the scoring runs.
    city(kSlot, kComputer, kX, kY, 4);
    unit(kComputer, 2, 50, 40, -1);
    g_zanUnitCount[kComputer] = 42;
    g_cities[kSlot].production() = -1;
    EXPECT_EQ(choose(kComputer, kSlot), -1);
    EXPECT_EQ(g_zanUnitCount[kComputer], 42);

    g_cities[kSlot].production() = 3;
    const int16_t chosen = choose(kComputer, kSlot);
    ASSERT_GE(chosen, 0) << "no defender chosen";
    ASSERT_LT(chosen, 28);
    EXPECT_EQ(g_unitTypes[chosen].role(), 2);
    EXPECT_EQ(g_zanUnitCount[kComputer], 42);
}

// A diplomat listed draws one number from five per choice when the nation
// is not at peace with the human and builds none; at peace, no draw.
TEST_F(ChoiceTest, ADiplomatCandidateDrawsOnce) {
    const int req = g_unitTypes[26].requiredAdvance();
    if (req >= 0) known[kComputer][req] = true;
    city(kSlot, kComputer, kX, kY, 4);
    unit(kComputer, 2, 50, 40, -1);
    g_unitsInProduction[kComputer][26] = 0;
    const size_t before = args_of("RandomBelow").size();
    choose(kComputer, kSlot);
    const std::vector<std::vector<uint32_t>> all = args_of("RandomBelow");
    const std::vector<std::vector<uint32_t>> draws(all.begin() + static_cast<long>(before),
                                                   all.end());
    EXPECT_EQ(draws, (std::vector<std::vector<uint32_t>>{{5}}));
    g_diplomacyStatus[kComputer][kHuman] = 0x03;
    const size_t again = args_of("RandomBelow").size();
    choose(kComputer, kSlot);
    EXPECT_EQ(args_of("RandomBelow").size(), again);
}

// A human city on automatic building takes, without a dialog, the
// improvement-like candidate of the least score when it is below 501, else
// 99. Scores from the text, with the city's figures as its evaluation
// leaves them (given here) and no continent policy (L false): improvement 2
// 5 (flagged: x 20), 3 8 under 3 shields else 4, 6 10 - trade / 3, 7
// 12 - 2 x corruption, 12 10 - trade / 4, 4 99 out of disorder (others x 10);
// all then x 3 / (tribe word + 3), which keeps their order.
TEST_F(ChoiceTest, AnAutomaticHumanCityTakesTheBestRecommendation) {
    g_gameRuleFlags = 0x04;
    struct Case {
        const char *what;
        std::vector<int> improvements;  // whose advances the human knows
        bool has2;                      // the city has improvement 2 (not offered)
        int16_t shields, trade, corruption;
        int16_t choice;
    };
    const Case cases[] = {
        // 2: 100; 3: 80.
        {"few shields: 3 before 2", {3}, false, 2, 0, 0, -3},
        // 2: 100; 3: 80; 6: (10 - 3) x 10 = 70.
        {"few shields: 6 before 3", {3, 6}, false, 2, 9, 0, -6},
        // 3: 40; 6: 70.
        {"more shields: 3 before 6", {3, 6}, false, 5, 9, 0, -3},
        // 2: 100; 12: 10 x 10 = 100: the first listed.
        {"equal scores: the first listed", {12}, false, 5, 0, 0, -2},
        // 12: (10 - 2) x 10 = 80.
        {"12 before 2", {12}, false, 5, 8, 0, -12},
        // 7: (12 - 10) x 10 = 20.
        {"a corrupt city: 7", {3, 7}, false, 5, 0, 5, -7},
        // 4: 990, at least 742 after the tribe's word.
        {"nothing below 501: 99", {4}, true, 5, 0, 0, 99},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        known[kHuman].reset();
        for (const int i : k.improvements) {
            const int a = g_improvementTypes[i].requiredAdvance();
            ASSERT_GE(a, 0);
            known[kHuman][static_cast<size_t>(a)] = true;
        }
        city(kSlot, kHuman, kX, kY, 4);
        g_cities[kSlot].status() = 0x10;
        g_cities[kSlot].improvements() = k.has2 ? 0x02u : 0u;
        g_aiContinentPolicy[kHuman][1] = 0;
        g_humanIsRunawayLeader = 0;
        watch(FR_ProcessCity, {2, 2}, {}, [&] {
            g_cityShieldTotal = k.shields;
            g_cityTrade = k.trade;
            g_cityCorruption = k.corruption;
        });
        EXPECT_EQ(choose(kHuman, kSlot), k.choice);
    }
}

// No candidate at all (no table the game data holds does this: every unit
// type here needs an advance nobody knows): the computer goes on with what
// the city builds.
TEST_F(ChoiceTest, WithoutACandidateTheComputerKeepsItsProduction) {
    for (int t = 0; t < 28; ++t) g_unitTypes[t].requiredAdvance() = 70;
    city(kSlot, kComputer, kX, kY, 4);
    unit(kComputer, 2, 50, 40, -1);
    g_cities[kSlot].production() = 5;
    EXPECT_EQ(choose(kComputer, kSlot), 5);
    g_cities[kSlot].production() = -7;
    EXPECT_EQ(choose(kComputer, kSlot), -7);
}

class DisasterTest : public ChoiceTest {
  protected:
    void SetUp() override {
        ChoiceTest::SetUp();
        for (int n = 0; n < city_kit::kNations; ++n) g_zanCityCount[n] = 5;
        // The map re-centred on another nation's disaster redraws the map
        // and the status panels: both windows are there, hidden.
        if (game_is_standin("CenterMapViewOn")) {
            add_double("CenterMapViewOn");
        } else {
            open_hidden_map_windows();
            watch(FR_CenterMapViewOn, {2, 2, 2});
            if (game_is_standin("DrawMiniPalace")) add_double("DrawMiniPalace");
        }
    }
    // A seed whose first draw of RandomBelow(10) is r; the generator is
    // seeded with it.
    static uint16_t seed_for(int r) {
        for (uint16_t seed = 1;; ++seed) {
            call_c(kSite, rt_srand, seed);
            if ((10 * static_cast<int32_t>(call_c(kSite, rt_rand))) >> 15 == r) {
                call_c(kSite, rt_srand, seed);
                return seed;
            }
        }
    }
    // The improvement struck after the first draw of the seed: draws of 24
    // until one names an improvement 2..16 the city has.
    static int struck(uint16_t seed, uint32_t improvements) {
        call_c(kSite, rt_srand, seed);
        call_c(kSite, rt_rand);
        for (;;) {
            const int k = (24 * static_cast<int32_t>(call_c(kSite, rt_rand))) >> 15;
            if (k != 0 && k < 16 && (improvements >> k & 1u) != 0) {
                call_c(kSite, rt_srand, seed);
                return k + 1;
            }
        }
    }
    void can_build(int nation, int improvement) {
        const int a = g_improvementTypes[improvement].requiredAdvance();
        if (a >= 0) known[nation][a] = true;
    }
    void disaster() {
        sync_world();
        call_c(kSite, ProcessCityDisaster, int16_t{kSlot});
        read_world();
    }
};

// The disasters that cut the city's size or its stores, each where its
// terrain, buildings and advances allow.
TEST_F(DisasterTest, EachDisasterStrikesWhereItsConditionsHold) {
    struct Case {
        const char *what;
        int r;
        int terrain;  // a neighbour's terrain, 0 none
        int size;
        int lacking;  // the improvement the owner can build and the city lacks
        bool plague_cure;
        int size_after;
        bool stores_lost, food_lost, told;
    };
    const Case cases[] = {
        {"plague", 1, 0, 8, 9, false, 6, false, false, true},
        {"plague, cured by advance 10", 1, 0, 8, 9, true, 8, false, false, false},
        {"flood by a river", 2, 11, 4, 8, false, 3, false, false, true},
        {"flood without a river", 2, 0, 4, 8, false, 4, false, false, false},
        {"volcano, size 3", 3, 5, 3, 4, false, 2, false, false, true},
        {"volcano, size 1: no loss, still told", 3, 5, 1, 4, false, 1, false, false, true},
        {"famine, size 1", 4, 0, 1, 3, false, 1, false, true, true},
        {"famine, size 6", 4, 0, 6, 3, false, 4, false, true, true},
        {"pirates by the ocean", 6, 10, 5, 0, false, 5, true, true, true},
        {"no pirates inland", 6, 0, 5, 0, false, 5, false, false, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        shown.clear();
        for (auto &row : known) row.reset();
        city(kSlot, kHuman, kX, kY, k.size);
        g_cities[kSlot].foodStock() = 20;
        g_cities[kSlot].shieldStock() = 30;
        if (k.lacking != 0) can_build(kHuman, k.lacking);
        known[kHuman][10] = k.plague_cure;
        square(kX + 1, kY) = {static_cast<int16_t>(k.terrain == 0 ? 1 : k.terrain), 0, false, 1};
        seed_for(k.r);
        disaster();
        EXPECT_EQ(g_cities[kSlot].size(), k.size_after);
        EXPECT_EQ(g_cities[kSlot].foodStock(), k.food_lost ? 0 : 20);
        EXPECT_EQ(g_cities[kSlot].shieldStock(), k.stores_lost ? 0 : 30);
        EXPECT_EQ(!shown.empty(), k.told);
        if (k.told) {
            EXPECT_EQ(g_messagePicture, 4);
        }
        square(kX + 1, kY) = {1, 0x0A, false, 1};
    }
}

// An earthquake by the hills and a fire strike one improvement 2..16 the
// city has, drawn until the draw names one; the earthquake says which.
TEST_F(DisasterTest, AnEarthquakeOrAFireStrikesOneImprovement) {
    const uint32_t improvements = 1u << 0 | 1u << 2 | 1u << 5 | 1u << 17;  // 1, 3, 6, 18
    city(kSlot, kHuman, kX, kY, 5);
    g_cities[kSlot].improvements() = improvements;
    square(kX, kY + 1) = {4, 0, false, 1};
    const uint16_t quake = seed_for(0);
    const int hit = struck(quake, improvements);
    disaster();
    EXPECT_EQ(g_cities[kSlot].improvements(), improvements & ~(1u << (hit - 1)));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text,
              text(0x07F0) + city_name(kSlot) + text(0x07FF) + list_entry(131, hit) + text(0x0802));

    g_cities[kSlot].improvements() = improvements;
    can_build(kHuman, 9);
    const uint16_t fire = seed_for(5);
    const int burnt = struck(fire, improvements);
    disaster();
    EXPECT_EQ(g_cities[kSlot].improvements(), improvements & ~(1u << (burnt - 1)));
    EXPECT_EQ(memory_text(g_textSubstParams[0].addr), list_entry(131, burnt));
    EXPECT_EQ(memory_text(g_textSubstParams[3].addr), city_name(kSlot));
}

// Another nation's disaster on a square the human has seen is told by its
// first line; one the human has not seen is not told.
TEST_F(DisasterTest, OthersDisastersAreToldByTheirFirstLine) {
    for (const bool seen : {true, false}) {
        SCOPED_TRACE(seen);
        shown.clear();
        const size_t centred = args_of("CenterMapViewOn").size();
        city(kSlot, kComputer, kX, kY, 3);
        g_cities[kSlot].foodStock() = 20;
        g_tileVisibility[kX][kY] = seen ? 0xFF : 0;
        can_build(kComputer, 3);
        seed_for(4);
        disaster();
        EXPECT_EQ(g_cities[kSlot].foodStock(), 0);
        if (!seen) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        ASSERT_EQ(args_of("CenterMapViewOn").size(), centred + 1);
        EXPECT_EQ(args_of("CenterMapViewOn").back(), (std::vector<uint32_t>{kHuman, kX, kY}));
        const size_t cr = shown[0].text.find('\r');
        EXPECT_TRUE(cr == std::string::npos || cr + 1 == shown[0].text.size());
        EXPECT_EQ(g_messagePicture, 2);
    }
}

// Civil unrest in a capital, or in a nation of three cities, takes the
// stores and never the city.
TEST_F(DisasterTest, UnrestInACapitalTakesTheStoresNotTheCity) {
    g_gameRuleFlags = 0x02;
    for (const int cities : {3, 5}) {
        SCOPED_TRACE(cities);
        g_zanCityCount[kComputer] = static_cast<int16_t>(cities);
        city(0, 5, kX - 10, kY, 2);
        city(kSlot, kComputer, kX, kY, 12);
        if (cities == 5) g_cities[kSlot].improvements() = 1;
        g_cities[kSlot].foodStock() = 20;
        g_cities[kSlot].shieldStock() = 30;
        g_government[kComputer] = 0;
        seed_for(8);
        disaster();
        if (g_cityHappyCount >= g_cityUnhappyCount) GTEST_SKIP() << "the city was not unhappy";
        EXPECT_EQ(g_cities[kSlot].foodStock(), 0);
        EXPECT_EQ(g_cities[kSlot].shieldStock(), 0);
        EXPECT_EQ(g_cities[kSlot].owner(), kComputer);
    }
}

// An unhappy city that may be lost goes over to the nation of the city
// that draws it most: among the cities before it and before the first free
// slot, the greatest (happy - unhappy) x 32 / distance above 4, the first on
// equal scores; none when that city is the owner's own. The mood of each
// city is what its evaluation leaves, given here as each evaluation ends.
TEST_F(DisasterTest, AnUnhappyCityGoesOverToTheCityThatDrawsItMost) {
    struct Other {
        int slot, owner, dx, mood;  // mood: happy - unhappy
    };
    struct Case {
        const char *what;
        std::vector<Other> others;
        int new_owner;  // -1: stays
    };
    constexpr int kA = 5, kB = 6;
    const Case cases[] = {
        {"the nearer of two", {{0, kA, 4, 1}, {1, kB, 2, 1}}, kB},
        {"equal scores: the first", {{0, kA, 2, 1}, {1, kB, 4, 2}}, kA},
        {"the owner's own city draws most", {{0, kA, 4, 1}, {1, kComputer, 1, 3}}, -1},
        {"a score of 4 is not enough", {{0, kA, 8, 1}}, -1},
        {"a free slot first ends the search", {{1, kA, 1, 5}}, -1},
        {"cities after it do not count", {{0, kA, 8, 1}, {kSlot + 1, kB, 1, 5}}, -1},
    };
    std::map<int, int> mood;
    std::vector<int> evaluated;
    watch(
        FR_ProcessCity, {2, 2},
        [&](const uint32_t *a, int) {
            if (static_cast<int16_t>(a[1]) == -1) evaluated.push_back(static_cast<int16_t>(a[0]));
        },
        [&] {
            if (evaluated.empty()) return;
            const int slot = evaluated.back();
            g_cityHappyCount = static_cast<int16_t>(std::max(mood[slot], 0));
            g_cityUnhappyCount = static_cast<int16_t>(std::max(-mood[slot], 0));
        });
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        shown.clear();
        for (int c = 0; c < city_kit::kSlots; ++c) g_cities[c].status() = kFree;
        mood.clear();
        mood[kSlot] = -3;
        for (int s = 0; s < kSlot; ++s)
            if (s != 0 && s != 1) city(s, kComputer, 5 + s, 5, 1);  // far, calm
        for (const Other &o : k.others) {
            city(o.slot, o.owner, kX + o.dx, kY, 3);
            mood[o.slot] = o.mood;
        }
        city(kSlot, kComputer, kX, kY, 6);
        g_zanCityCount[kComputer] = 5;
        seed_for(7);
        disaster();
        evaluated.clear();
        const int expected = k.new_owner < 0 ? kComputer : k.new_owner;
        EXPECT_EQ(g_cities[kSlot].owner(), expected);
        EXPECT_EQ(g_cities[kSlot].foodStock(), 0);
        if (k.new_owner >= 0) {
            int master = -1;
            for (const Other &o : k.others)
                if (o.owner == k.new_owner) master = o.slot;
            bool told = false;
            for (const city_kit::Shown &s : shown)
                told = told || s.text == text(0x08A8) + city_name(kSlot) + text(0x08B6) +
                                             city_name(master) + text(0x08D1);
            EXPECT_TRUE(told);
        }
    }
}

}  // namespace production_choice_test_cpp
