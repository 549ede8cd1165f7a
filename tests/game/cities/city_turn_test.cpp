// The city routine in a city's turn: famine and growth, the completion of a
// unit, an improvement and a wonder, disorder and its second turn, and the
// start of a celebration.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_cpu.h"
#include "rt/rt_rand.h"
#include "tests/game/cities/city_kit.h"
#include "tests/game/map/side_windows_env.h"

namespace city_turn_test_cpp {

using namespace gv;

constexpr int kHuman = 1;
constexpr int kComputer = 3;
constexpr int kTurn = 0;
constexpr int kSlot = 9;
constexpr int kX = 30, kY = 20;
constexpr uint8_t kDisorder = 0x01;
constexpr uint8_t kCelebrating = 0x40;
constexpr int16_t kHappinessRule = 0x02;
constexpr int16_t kSizeLimitRule = 0x04;
constexpr int kFoodStore = 3;  // keeps food at growth
constexpr int kAqueduct = 9;   // growth above 10
constexpr int kLibrary = 6;

// The unit table's word of a type: 4 attack, 6 cost.
int unit_word(int type, int word) {
    return static_cast<int>(CityKit::fact_nums("rules.unit_types")[type * 11 + word]);
}
constexpr int kAttackWord = 4, kCostWord = 6;

class CityTurnTest : public CityKit {
  protected:
    void SetUp() override {
        CityKit::SetUp();
        // The map window and its side windows are there, hidden: a
        // re-centring on a city draws nothing.
        open_hidden_map_windows();
        if (game_is_standin("DrawMiniPalace")) add_double("DrawMiniPalace");
        g_humanPlayer = kHuman;
        g_humanZansMask = 1 << kHuman;
        g_gameYear = -1000;
        // Meadow with roads around the city: food for its people.
        for (int x = kX - 3; x <= kX + 3; ++x)
            for (int y = kY - 3; y <= kY + 3; ++y) square(x, y) = {1, 0x0A, false, 1};
        // The moods left out unless a test asks: no disorder, no celebration.
        g_gameRuleFlags = 0;
        // No pictures: messages come as texts.
        g_gameOptions = 0;
        for (int n = 0; n < city_kit::kNations; ++n) {
            g_government[n] = 2;
            g_taxRate[n] = 5;
            g_scienceRate[n] = 5;
            g_zanCityCount[n] = 1;
            g_treasury[n] = 500;
        }
    }
    CityRecord rec() const { return g_cities[kSlot]; }
    // This turn's food surplus, from the work variables the run left.
    int surplus() const { return g_cityYields[0] - 2 * rec().size(); }
};

TEST_F(CityTurnTest, AFullBoxGrowsTheCity) {
    struct Case {
        const char *what;
        int owner, size, difficulty;
        int16_t stock;
        bool store, aqueduct;
        int16_t rules;
        int grownSize, keptFood;  // kept: the stock after growth, before this turn's food
        bool message;
    };
    const Case cases[] = {
        {"the human's box holds 10 a citizen", kHuman, 3, 2, 40, false, false, 0, 4, 0, false},
        {"its food store keeps 5 a citizen and 5", kHuman, 3, 2, 40, true, false, 0, 4, 25, false},
        {"one short of full", kHuman, 3, 2, 39, false, false, 0, 3, 39, false},
        {"a computer's box at difficulty 2", kComputer, 3, 2, 48, false, false, 0, 4, 0, false},
        {"one short of it", kComputer, 3, 2, 47, false, false, 0, 3, 47, false},
        {"size 10 without an aqueduct", kHuman, 10, 2, 110, false, false, kSizeLimitRule, 10, 0,
         true},
        {"the same with a food store", kHuman, 10, 2, 110, true, false, kSizeLimitRule, 10, 60,
         true},
        {"with an aqueduct", kHuman, 10, 2, 110, false, true, kSizeLimitRule, 11, 0, false},
        {"without the limit's rule", kHuman, 10, 2, 110, false, false, 0, 11, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        shown.clear();
        city(kSlot, c.owner, kX, kY, c.size);
        rec().foodStock() = c.stock;
        rec().production() = static_cast<int8_t>(-kLibrary);
        if (c.store) rec().improvements() |= 1u << (kFoodStore - 1);
        if (c.aqueduct) rec().improvements() |= 1u << (kAqueduct - 1);
        g_difficultyLevel = static_cast<int16_t>(c.difficulty);
        g_gameRuleFlags = c.rules;
        process(kSlot, kTurn);
        EXPECT_EQ(rec().size(), c.grownSize);
        EXPECT_EQ(rec().foodStock(), c.keptFood + surplus());
        const bool told = !shown.empty() && shown[0].text == city_name(kSlot) + text(0x03CF);
        EXPECT_EQ(told, c.message);
    }
}

TEST_F(CityTurnTest, FamineTakesASettlerOrACitizen) {
    // With a settler of its own the settler goes and the city keeps its size.
    city(kSlot, kHuman, kX, kY, 1);
    const int settler = unit(kHuman, 0, kX + 1, kY, kSlot);
    rec().foodStock() = -3;
    rec().production() = static_cast<int8_t>(-kLibrary);
    process(kSlot, kTurn);
    EXPECT_EQ(rec().size(), 1);
    EXPECT_EQ(args_of("DeleteUnit"),
              (std::vector<std::vector<uint32_t>>{{kHuman, uint32_t(settler)}}));
    EXPECT_EQ(rec().foodStock(), surplus());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], (city_kit::Shown{"news", text(0x0391) + city_name(kSlot) + text(0x03AC)}));

    // Without one a citizen starves; the last one ends the city, and the
    // routine returns at once.
    shown.clear();
    city(kSlot, kHuman, kX, kY, 1);
    rec().foodStock() = -1;
    EXPECT_EQ(process(kSlot, kTurn), 0);
    EXPECT_EQ(args_of("DestroyCity").size(), 1u);
    EXPECT_EQ(args_of("DestroyCity")[0], (std::vector<uint32_t>{kSlot, kX, kY}));
    ASSERT_EQ(args_of("CheckZanoviaDestroyed").size(), 1u);
    EXPECT_EQ(args_of("CheckZanoviaDestroyed")[0], (std::vector<uint32_t>{kHuman, 0}));
    EXPECT_EQ(events().back(), "CheckZanoviaDestroyed");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], (city_kit::Shown{"news", text(0x0391) + city_name(kSlot) + text(0x03BE)}));

    // A bigger city shrinks.
    city(kSlot, kComputer, kX, kY, 4);
    rec().foodStock() = -1;
    process(kSlot, kTurn);
    EXPECT_EQ(rec().size(), 3);
    EXPECT_EQ(args_of("DestroyCity").size(), 1u);
}

TEST_F(CityTurnTest, ProductionCompletesAUnitAnImprovementAndAWonder) {
    // A full stock: the human's unit is made on the city square.
    const int type = 2;
    city(kSlot, kHuman, kX, kY, 4);
    rec().production() = type;
    rec().shieldStock() = 999;
    process(kSlot, kTurn);
    ASSERT_EQ(args_of("CreateUnit").size(), 1u);
    EXPECT_EQ(args_of("CreateUnit")[0], (std::vector<uint32_t>{kHuman, type, kX, kY}));
    EXPECT_EQ(rec().shieldStock(), 0);

    // An improvement: its bit, the city screen asked for, the news told.
    shown.clear();
    city(kSlot, kHuman, kX, kY, 4);
    rec().production() = static_cast<int8_t>(-kLibrary);
    rec().shieldStock() = 999;
    g_requestCityScreen = 0;
    process(kSlot, kTurn);
    EXPECT_NE(rec().improvements() & 1u << (kLibrary - 1), 0u);
    EXPECT_EQ(rec().shieldStock(), 0);
    EXPECT_EQ(g_requestCityScreen, 1);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].how, "news");
    EXPECT_EQ(shown[0].text,
              city_name(kSlot) + text(0x044F) + list_entry(131, kLibrary) + text(0x0458));
    // Built again it is impossible: nothing happens and the stock keeps
    // growing.
    shown.clear();
    rec().production() = static_cast<int8_t>(-kLibrary);
    rec().shieldStock() = 999;
    process(kSlot, kTurn);
    EXPECT_EQ(rec().shieldStock(), 999 + g_cityShieldTotal - g_cityShieldSupport);
    EXPECT_TRUE(shown.empty());

    // A wonder: its city recorded and the replay told.
    const int w = 4;
    g_wonderCities[w] = -1;
    city(kSlot, kHuman, kX, kY, 4);
    rec().production() = static_cast<int8_t>(-(24 + w));
    rec().shieldStock() = 999;
    process(kSlot, kTurn);
    EXPECT_EQ(g_wonderCities[w], kSlot);
    bool replayed = false;
    for (const auto &a : args_of("AddReplayEvent"))
        replayed |= a == std::vector<uint32_t>{10, 2, kHuman, uint32_t(w), 0, 0};
    EXPECT_TRUE(replayed);
    EXPECT_EQ(rec().shieldStock(), 0);
}

TEST_F(CityTurnTest, DisorderIsToldAndASecondTurnOfItUnderDemocracyBringsAnarchy) {
    // A big city with no luxury at the hardest level: more unhappy than happy.
    g_gameRuleFlags = kHappinessRule;
    g_difficultyLevel = 4;
    g_government[kHuman] = 5;
    g_taxRate[kHuman] = 5;
    g_scienceRate[kHuman] = 5;
    g_zanCityCount[kHuman] = 20;
    city(kSlot, kHuman, kX, kY, 8);
    rec().production() = static_cast<int8_t>(-kLibrary);
    g_requestCityScreen = 0;
    process(kSlot, kTurn);
    ASSERT_LT(g_cityHappyCount, g_cityUnhappyCount);
    EXPECT_EQ(rec().status() & kDisorder, kDisorder);
    EXPECT_EQ(g_requestCityScreen, 1);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0],
              (city_kit::Shown{"dialog", text(0x054A) + city_name(kSlot) + text(0x055D)}));
    EXPECT_TRUE(args_of("SetGovernment").empty());

    shown.clear();
    process(kSlot, kTurn);
    EXPECT_EQ(args_of("SetGovernment"), (std::vector<std::vector<uint32_t>>{{kHuman, 0}}));
    bool told = false;
    for (const city_kit::Shown &s : shown)
        told |= s == city_kit::Shown{"news", text(0x057E) + city_name(kSlot) + text(0x0598)};
    EXPECT_TRUE(told);
}

TEST_F(CityTurnTest, ACalmCityWithHappyHalfStartsToCelebrate) {
    // A computer city of size 3 (no unhappy citizens) whose trade all goes
    // to luxury: ocean all round under a republic.
    g_gameRuleFlags = kHappinessRule;
    for (int x = kX - 3; x <= kX + 3; ++x)
        for (int y = kY - 3; y <= kY + 3; ++y) square(x, y) = {10, 0, true, 1};
    g_government[kComputer] = 4;
    g_taxRate[kComputer] = 0;
    g_scienceRate[kComputer] = 0;
    city(kSlot, kComputer, kX, kY, 3);
    rec().production() = static_cast<int8_t>(-kLibrary);
    process(kSlot, kTurn);
    ASSERT_EQ(g_cityUnhappyCount, 0);
    ASSERT_GE(g_cityHappyCount, 2);
    EXPECT_EQ(rec().status() & kCelebrating, kCelebrating);
    EXPECT_TRUE(shown.empty());  // nobody is told of a computer's celebration

    // Under a rule without moods the same city never celebrates.
    g_gameRuleFlags = 0;
    city(kSlot, kComputer, kX, kY, 3);
    rec().production() = static_cast<int8_t>(-kLibrary);
    process(kSlot, kTurn);
    EXPECT_EQ(rec().status() & kCelebrating, 0);
}

// Support above the city's size that only stored units make, while the only
// unit of its own is a caravan: nothing can be disbanded, and the count ends
// (a loop for ever would time the test out). With a unit of its own that can
// be disbanded, that one goes.
TEST_F(CityTurnTest, LackOfShieldsDisbandsOnlyWhatCanBeDisbanded) {
    // Steppe without improvements gives no shields.
    g_gameRuleFlags = kHappinessRule;
    for (int x = kX - 3; x <= kX + 3; ++x)
        for (int y = kY - 3; y <= kY + 3; ++y) square(x, y) = {6, 0, false, 1};
    g_government[kHuman] = 1;
    const int caravan = 27, footman = 2;
    for (const int own : {caravan, footman}) {
        SCOPED_TRACE(own);
        for (int u = 0; u < city_kit::kSlots; ++u) g_units[kHuman][u].type() = 0xFF;
        const size_t deleted = args_of("DeleteUnit").size();
        city(kSlot, kHuman, kX, kY, 1);
        rec().production() = static_cast<int8_t>(-kLibrary);
        rec().storedUnits()[0] = 2;
        rec().storedUnits()[1] = 3;
        const int u = unit(kHuman, own, kX + 2, kY, kSlot);
        process(kSlot, kTurn);
        ASSERT_EQ(g_cityShieldTotal, 0);
        std::vector<std::vector<uint32_t>> gone = args_of("DeleteUnit");
        gone.erase(gone.begin(), gone.begin() + static_cast<long>(deleted));
        if (own == caravan)
            EXPECT_TRUE(gone.empty());
        else
            EXPECT_EQ(gone, (std::vector<std::vector<uint32_t>>{{kHuman, uint32_t(u)}}));
        // The human hears which unit went.
        const city_kit::Shown told{
            "dialog", city_name(kSlot) + text(0x0489) + list_entry(132, footman) + text(0x0499)};
        EXPECT_EQ(std::count(shown.begin(), shown.end(), told), own == caravan ? 0 : 1);
        shown.clear();
    }
}

// A computer's caravan with no city to trade with stays a unit; with one it
// goes to the biggest city of a third nation.
TEST_F(CityTurnTest, AComputersCaravanTradesOnlyWithACityThatQualifies) {
    const int caravan = 27;
    city(kSlot, kComputer, kX, kY, 4);
    rec().production() = caravan;
    rec().shieldStock() = 999;
    city(20, kHuman, 60, 10, 9);  // the human's cities never qualify
    process(kSlot, kTurn);
    ASSERT_EQ(args_of("CreateUnit").size(), 1u);
    EXPECT_TRUE(args_of("EstablishTradeRoute").empty());
    EXPECT_EQ(args_of("ReselectCityProduction"), (std::vector<std::vector<uint32_t>>{{kSlot}}));
    EXPECT_TRUE(args_of("DeleteUnit").empty());

    city(21, 5, 70, 40, 3);
    city(22, 6, 10, 40, 6);
    city(23, 6, 12, 44, 6);
    city(kSlot, kComputer, kX, kY, 4);
    rec().production() = caravan;
    rec().shieldStock() = 999;
    process(kSlot, kTurn);
    ASSERT_EQ(args_of("EstablishTradeRoute").size(), 1u);
    EXPECT_EQ(args_of("EstablishTradeRoute")[0][0], uint32_t{kComputer});
    EXPECT_EQ(args_of("EstablishTradeRoute")[0][2], 22u);
}

// A computer nation completing a diplomat makes nothing and loses the
// shields (kept: the computer never builds one on purpose).
TEST_F(CityTurnTest, AComputersDiplomatIsLost) {
    const int diplomat = 26;
    city(kSlot, kComputer, kX, kY, 4);
    rec().production() = diplomat;
    rec().shieldStock() = 999;
    process(kSlot, kTurn);
    EXPECT_TRUE(args_of("CreateUnit").empty());
    EXPECT_EQ(rec().shieldStock(), 0);
}

// At the easiest level the human's science counts twice while the advance
// researched was found by some nation; with no target the word before the
// table is read (kept: in a new game it holds the last two names' sites,
// FF FF, so the bonus holds until a target is chosen).
TEST_F(CityTurnTest, TheEasiestLevelsResearchBonusReadsTheWordBeforeItsTable) {
    g_difficultyLevel = 0;
    for (int x = kX - 3; x <= kX + 3; ++x)
        for (int y = kY - 3; y <= kY + 3; ++y) square(x, y) = {10, 0, false, 1};
    g_zanTechCount[kHuman] = 60;  // far from completing anything
    g_researchTarget = -1;
    struct Case {
        uint8_t site254, site255;
        int times;
    };
    for (const Case c : {Case{0xFF, 0xFF, 2}, Case{0x08, 0x00, 1}, Case{0x01, 0x00, 2}}) {
        g_cityNameSiteX[254] = c.site254;
        g_cityNameSiteX[255] = c.site255;
        g_zanResearchProgress[kHuman] = 0;
        g_requestCityScreen = 0;
        city(kSlot, kHuman, kX, kY, 4);
        rec().improvements() = 1;  // the palace: no corruption
        rec().production() = static_cast<int8_t>(-kLibrary);
        process(kSlot, kTurn);
        ASSERT_GT(g_cityScience, 0);
        EXPECT_EQ(g_zanResearchProgress[kHuman], c.times * g_cityScience) << int{c.site254};
    }
}

// Under anarchy corruption can pass the trade and the tax word goes below
// 0 (kept); nothing is paid.
TEST_F(CityTurnTest, AnarchysCorruptionCanPassTheTrade) {
    g_government[kComputer] = 0;
    for (int x = kX - 3; x <= kX + 3; ++x)
        for (int y = kY - 3; y <= kY + 3; ++y) square(x, y) = {10, 0, false, 1};
    city(kSlot, kComputer, kX, kY, 6);
    rec().production() = static_cast<int8_t>(-kLibrary);
    g_taxRate[kComputer] = 10;
    g_scienceRate[kComputer] = 0;
    g_treasury[kComputer] = 300;
    process(kSlot, kTurn);
    ASSERT_GT(g_cityTrade, 0);
    EXPECT_GT(g_cityCorruption, g_cityTrade);
    EXPECT_LT(g_cityTax, 0);
    EXPECT_EQ(g_treasury[kComputer], 300);
}

// A partner's net trade of 128 or more reads as negative in a route's
// income (kept).
TEST_F(CityTurnTest, APartnersBigNetTradeCountsAsNegative) {
    city(kSlot, kHuman, kX, kY, 4);
    rec().improvements() = 1;  // the palace: distance 0, no corruption
    city(30, kHuman, 60, 10, 4);
    process(kSlot, -1);
    const int alone = g_cityTrade;
    rec().tradePartners()[0] = 30;
    for (const uint8_t net : {uint8_t{20}, uint8_t{200}}) {
        g_cities[30].netTrade() = net;
        process(kSlot, -1);
        EXPECT_EQ(g_cityTrade, alone + (static_cast<int8_t>(net) + alone + 4) / 16) << int{net};
    }
}

// The computer's launch also looks at the treasury word at the index of the
// alive nations' mask when the human has parts (kept: the word lies in the
// nations' segment, far past the treasuries for a full mask).
TEST_F(CityTurnTest, TheLaunchTestReadsTheTreasuryAtTheAliveMask) {
    const int structure = 22;
    g_humanIsRunawayLeader = 0;
    known[kHuman][40] = true;
    // The computer's ship (the game data's slot list): its first section
    // but the first structure slot, which the completed part fills, and one
    // drive, whose lack slows the ship to a chance between the two marks of
    // the launch (above 40%, at most 75%).
    const std::vector<int64_t> &slots = facts().nums("space.slots");
    const int64_t first_section = facts().num("space.first_section_slots");
    for (int n = 0; n < 8; ++n) call_c(kSite, ResetSpaceship, static_cast<int16_t>(n));
    bool drive_left_out = false;
    for (int64_t i = 1; i < first_section; ++i) {
        const int64_t column = slots[size_t(3 * i)], row = slots[size_t(3 * i + 1)];
        const int64_t code = slots[size_t(3 * i + 2)];
        if (code == 3 && !drive_left_out) {
            drive_left_out = true;
            continue;
        }
        g_spaceshipGrid[kComputer][int32_t(column * 12 + row)] = static_cast<uint8_t>(code);
    }
    g_zanRank[kHuman] = 2;
    g_zanRank[kComputer] = 2;
    g_spaceshipFlags = static_cast<int16_t>(1 << (kHuman + 8));  // the human has parts
    g_aliveZansMask = 0xFF;
    part_not_placed = 0;
    for (const int16_t word : {int16_t{1001}, int16_t{1000}}) {
        g_treasury[0xFF] = word;
        const size_t launches = args_of("LaunchSpaceship").size();
        city(kSlot, kComputer, kX, kY, 4);
        rec().production() = static_cast<int8_t>(-structure);
        rec().shieldStock() = 999;
        process(kSlot, kTurn);
        ASSERT_FALSE(args_of("AiPlaceSpaceshipPart").empty());
        ASSERT_GE(g_spaceshipSuccessPct, 40);
        ASSERT_LE(g_spaceshipSuccessPct, 75);
        EXPECT_EQ(args_of("LaunchSpaceship").size() - launches, word > 1000 ? 1u : 0u) << word;
    }
}

// After the second count of support the computer's government choice scores
// the city: units beyond the shields and units up to the size count for
// staying, each unit away against a republic (less with a market, less
// again by the tribe's temper). The squares' own counts are the same in an
// evaluation, which scores nothing else.
TEST_F(CityTurnTest, TheGovernmentScoresCountTheUnits) {
    g_gameRuleFlags = kHappinessRule;
    for (int x = kX - 3; x <= kX + 3; ++x)
        for (int y = kY - 3; y <= kY + 3; ++y) square(x, y) = {4, 0x04, false, 1};
    const std::vector<int64_t> tribes = fact_nums("rules.tribes");
    int attacker = -1;
    for (int t = 1; t < 25 && attacker < 0; ++t)
        if (unit_word(t, kAttackWord) != 0 && unit_word(t, 1) == 0) attacker = t;
    ASSERT_GE(attacker, 0);
    for (const bool market : {false, true})
        for (const int away : {0, 2, 3}) {
            SCOPED_TRACE(testing::Message() << market << " " << away);
            for (int u = 0; u < city_kit::kSlots; ++u) g_units[kHuman][u].type() = 0xFF;
            g_government[kHuman] = 1;
            g_playerZanId[kHuman] = 4;
            city(kSlot, kHuman, kX, kY, 4);
            rec().improvements() = 1u | 1u << (kLibrary - 1) | (market ? 1u << 4 : 0u);
            rec().production() = static_cast<int8_t>(-kLibrary);
            // The city square and four around it, kept as the player chose.
            rec().workedSquares() = 0x10000Fu | 1u << 26;
            for (int n = 0; n < away; ++n) unit(kHuman, attacker, kX + 6, kY + n, kSlot);
            unit(kHuman, attacker, kX, kY, kSlot);
            int16_t stay = g_aiGovStayScore, republic = g_aiRepublicScore;
            process(kSlot, -1);
            const int squares_stay = g_aiGovStayScore - stay;
            const int squares_republic = g_aiRepublicScore - republic;
            stay = g_aiGovStayScore;
            republic = g_aiRepublicScore;
            process(kSlot, kTurn);
            const int count = g_citySupportedUnitCount, shields = g_cityShieldTotal;
            ASSERT_EQ(count, away + 1);
            ASSERT_EQ(g_cityMilitaryUnitsAway, away);
            const int size = rec().size();
            const int want_stay = (shields < count ? 5 * count - 5 * shields : 0) +
                                  std::min(std::max(count, 0), size);
            const int temper = static_cast<int>(tribes[4 * 5 + 2]);
            EXPECT_EQ(g_aiGovStayScore - stay, squares_stay + want_stay);
            EXPECT_EQ(g_aiRepublicScore - republic,
                      squares_republic - away * ((market ? 5 : 7) - temper));
        }
}

// A computer city in disorder under a republic or democracy disbands its
// farthest land unit on the turns its slot comes up, unless the human leads
// the race and the nation trails in advances: then the republic is struck
// from its choice instead.
TEST_F(CityTurnTest, AComputerCityInDisorderDisbandsItsFarthestUnit) {
    g_gameRuleFlags = kHappinessRule;
    for (int x = kX - 3; x <= kX + 3; ++x)
        for (int y = kY - 3; y <= kY + 3; ++y) square(x, y) = {4, 0x04, false, 1};
    int walker = -1;
    for (int t = 1; t < 25 && walker < 0; ++t)
        if (unit_word(t, 1) == 0) walker = t;
    ASSERT_GE(walker, 0);
    g_government[kComputer] = 4;
    g_gameTurn = 16;  // (turn + slot) has its three low bits clear for slot 0
    g_zanTechCount[kHuman] = 20;
    g_zanTechCount[kComputer] = 10;
    // Under a government below 4 a city in disorder keeps its units.
    for (const auto &[government, runaway] : {std::pair{4, 0}, std::pair{4, 1}, std::pair{2, 0}}) {
        SCOPED_TRACE(testing::Message() << "government " << government << " runaway " << runaway);
        g_government[kComputer] = static_cast<int16_t>(government);
        for (int u = 0; u < city_kit::kSlots; ++u) g_units[kComputer][u].type() = 0xFF;
        g_humanIsRunawayLeader = static_cast<int16_t>(runaway);
        city(kSlot, kComputer, kX, kY, 6);
        rec().improvements() = 1u << (kLibrary - 1);
        rec().production() = static_cast<int8_t>(-kLibrary);
        rec().status() = kDisorder;
        const int far = unit(kComputer, walker, kX + 3, kY, kSlot);
        unit(kComputer, walker, kX + 1, kY, kSlot);
        ASSERT_EQ(far, 0);
        const size_t deleted = args_of("DeleteUnit").size();
        process(kSlot, kTurn);
        if (government < 4) {
            EXPECT_EQ(args_of("DeleteUnit").size(), deleted);
        } else if (runaway == 0) {
            ASSERT_EQ(args_of("DeleteUnit").size(), deleted + 1);
            EXPECT_EQ(args_of("DeleteUnit").back(), (std::vector<uint32_t>{kComputer, 0}));
        } else {
            EXPECT_EQ(args_of("DeleteUnit").size(), deleted);
            EXPECT_LE(g_aiRepublicScore, -999);
        }
    }
}

// A spaceship part the human completes is placed by the human, unless the
// ship has been launched; no city keeps a part among its improvements.
TEST_F(CityTurnTest, TheHumansSpaceshipPartIsPlacedByTheHuman) {
    for (const bool launched : {false, true}) {
        SCOPED_TRACE(launched);
        for (const int part : {22, 23, 24}) {
            const size_t placed = args_of("HumanPlaceSpaceshipPart").size();
            g_spaceshipFlags = static_cast<int16_t>(launched ? 1 << kHuman : 0);
            city(kSlot, kHuman, kX, kY, 4);
            rec().production() = static_cast<int8_t>(-part);
            rec().shieldStock() = 999;
            process(kSlot, kTurn);
            EXPECT_EQ(rec().improvements(), 0u);
            EXPECT_EQ(rec().shieldStock(), 0);
            if (launched) {
                EXPECT_EQ(args_of("HumanPlaceSpaceshipPart").size(), placed);
            } else {
                ASSERT_EQ(args_of("HumanPlaceSpaceshipPart").size(), placed + 1);
                EXPECT_EQ(args_of("HumanPlaceSpaceshipPart").back(),
                          (std::vector<uint32_t>{kHuman, uint32_t(part - 22)}));
            }
        }
    }
}

// A human city's celebration is announced when it starts and when it ends;
// a celebrating city under a republic grows while it has food to spare. The
// end of disorder is told too.
TEST_F(CityTurnTest, TheHumanHearsOfCelebrationAndOfOrderRestored) {
    g_gameRuleFlags = kHappinessRule;
    g_difficultyLevel = 0;
    // Irrigated lowland with roads: food to spare, and trade for luxuries.
    for (int x = kX - 3; x <= kX + 3; ++x)
        for (int y = kY - 3; y <= kY + 3; ++y) square(x, y) = {2, 0x0A, false, 1};
    const int government = 4;
    g_government[kHuman] = government;
    g_taxRate[kHuman] = 0;
    g_scienceRate[kHuman] = 0;
    const std::string title = list_entry(146, government);
    city(kSlot, kHuman, kX, kY, 3);
    rec().improvements() = 1u | 1u << (kLibrary - 1);
    rec().production() = static_cast<int8_t>(-kLibrary);
    process(kSlot, kTurn);
    ASSERT_EQ(rec().status() & kCelebrating, kCelebrating);
    const city_kit::Shown starts{
        "news", text(0x05CC) + title + text(0x05DA) + city_name(kSlot) + text(0x05EF)};
    EXPECT_EQ(std::count(shown.begin(), shown.end(), starts), 1);

    // Celebrating again: one more citizen when the food allows.
    shown.clear();
    const int size = rec().size();
    process(kSlot, kTurn);
    ASSERT_GT(g_cityYields[0], 2 * size);
    EXPECT_EQ(rec().size(), size + 1);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), starts), 0);

    // All to tax: the celebration ends.
    shown.clear();
    g_taxRate[kHuman] = 10;
    process(kSlot, kTurn);
    EXPECT_EQ(rec().status() & kCelebrating, 0);
    const city_kit::Shown ends{
        "news", text(0x05F1) + title + text(0x05FF) + city_name(kSlot) + text(0x061A)};
    EXPECT_EQ(std::count(shown.begin(), shown.end(), ends), 1);

    // A city in disorder last turn and calm now.
    shown.clear();
    g_taxRate[kHuman] = 0;
    city(kSlot, kHuman, kX, kY, 3);
    rec().improvements() = 1u | 1u << (kLibrary - 1);
    rec().production() = static_cast<int8_t>(-kLibrary);
    rec().status() = kDisorder;
    process(kSlot, kTurn);
    EXPECT_EQ(rec().status() & kDisorder, 0);
    const city_kit::Shown calm{"dialog", text(0x05B7) + city_name(kSlot) + text(0x05CA)};
    EXPECT_EQ(std::count(shown.begin(), shown.end(), calm), 1);
}

// The pollution of a human city in its turn: one draw below 256 less half
// the difficulty times the advances; below twice the pollution value a
// second draw picks one of the 20 squares around the city, polluted unless
// it is polluted already, ocean or a city's. Computer cities never draw.
TEST_F(CityTurnTest, PollutionDrawsAndPollutesOneSquareAroundAHumanCity) {
    const std::vector<int64_t> rdx = fact_nums("directions.city_radius_dx");
    const std::vector<int64_t> rdy = fact_nums("directions.city_radius_dy");
    struct Draw {
        uint32_t below = 0;
        int16_t got = 0;
    };
    std::vector<Draw> draws;
    watch(
        FR_RandomBelow, {2},
        [&draws](const uint32_t *a, int) {
            draws.push_back({a[0], 0});
        },
        [&draws] { draws.back().got = static_cast<int16_t>(cpu.ax); });
    g_gameRuleFlags = kHappinessRule;
    g_taxRate[kHuman] = 10;  // no luxury: no celebration
    g_scienceRate[kHuman] = 0;
    std::mt19937 rng(6109);
    int polluted = 0, spared = 0, clean = 0;
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        const int owner = i % 5 == 0 ? kComputer : kHuman;
        for (int x = kX - 3; x <= kX + 3; ++x)
            for (int y = kY - 3; y <= kY + 3; ++y) {
                const int16_t t =
                    rng() % 6 == 0 ? int16_t{10} : static_cast<int16_t>(3 + rng() % 3);
                uint8_t bits =
                    static_cast<uint8_t>(0x04 | (rng() % 6 == 0 ? 0x40 : 0) |
                                         (rng() % 10 == 0 ? 0x01 : 0) | (rng() % 2 ? 0x10 : 0));
                square(x, y) = {t, bits, rng() % 3 == 0, 1};
            }
        city(kSlot, owner, kX, kY, 6 + static_cast<int>(rng() % 12));
        rec().improvements() = 1u << (kLibrary - 1);
        for (const int k : {13, 15, 16, 18, 19, 20})
            if (rng() % 3 == 0) rec().improvements() |= 1u << (k - 1);
        rec().production() = static_cast<int8_t>(-kLibrary);  // had already: nothing completes
        g_difficultyLevel = static_cast<int16_t>(rng() % 5);
        g_zanTechCount[owner] = static_cast<int16_t>(rng() % 70);
        for (auto &n : known) n.reset();
        for (const int a : {35, 58, 41, 60}) known[owner][a] = rng() % 2 != 0;
        std::map<std::pair<int, int>, city_kit::KitSquare> before;
        for (int m = 0; m < 20; ++m) {
            const int x = kX + static_cast<int>(rdx[m]), y = kY + static_cast<int>(rdy[m]);
            before[{x, y}] = square(x, y);
        }
        draws.clear();
        shown.clear();
        // (The upkeep at the end of the turn may sell one.)
        const uint32_t imp = rec().improvements();
        process(kSlot, kTurn);
        if (owner != kHuman) {
            EXPECT_TRUE(draws.empty());
            continue;
        }
        ASSERT_FALSE(draws.empty());
        EXPECT_EQ(draws[0].below, uint32_t(256 - g_difficultyLevel * g_zanTechCount[owner] / 2));
        const int value = g_cityShieldTotal / g_cityShieldPollutionDivisor +
                          rec().size() * g_cityPopPollutionFactor / 4 - 20;
        // What the two factors are.
        int factor = 0;
        if ((imp & 1u << 12) == 0)
            for (const int a : {35, 58, 41, 60}) factor += known[owner][a];
        EXPECT_EQ(g_cityPopPollutionFactor, factor);
        const int divisor = imp & 1u << 17 ? 3 : imp & (1u << 19 | 1u << 20) ? 2 : 1;
        EXPECT_EQ(g_cityShieldPollutionDivisor, divisor);
        if (draws[0].got >= 2 * value) {
            EXPECT_EQ(draws.size(), 1u);
            for (const auto &[at, sq] : before)
                EXPECT_EQ(square(at.first, at.second).improvements, sq.improvements);
            ++clean;
            continue;
        }
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[1].below, 20u);
        const int m = draws[1].got;
        const int x = kX + static_cast<int>(rdx[m]), y = kY + static_cast<int>(rdy[m]);
        const city_kit::KitSquare was = before[{x, y}];
        const bool pollutes = (was.improvements & 0x41) == 0 && was.terrain != 10;
        for (const auto &[at, sq] : before) {
            const bool here = at == std::pair{x, y};
            EXPECT_EQ(square(at.first, at.second).improvements,
                      here && pollutes ? sq.improvements | 0x40 : sq.improvements);
        }
        const city_kit::Shown told{"dialog", text(0x061C) + city_name(kSlot) + text(0x062C)};
        EXPECT_EQ(std::count(shown.begin(), shown.end(), told), pollutes ? 1 : 0);
        (pollutes ? polluted : spared)++;
    }
    // The cases were all met.
    EXPECT_GT(polluted, 0);
    EXPECT_GT(spared, 0);
    EXPECT_GT(clean, 0);
}

// A nuclear plant in a human city in disorder melts down on a draw of 0 of
// 3 unless its owner knows the safe reactors; the draw is made anyway.
TEST_F(CityTurnTest, ANuclearPlantMeltsDownInDisorder) {
    std::vector<uint32_t> below;
    std::vector<int16_t> got;
    watch(
        FR_RandomBelow, {2}, [&below](const uint32_t *a, int) { below.push_back(a[0]); },
        [&got] { got.push_back(static_cast<int16_t>(cpu.ax)); });
    g_gameRuleFlags = kHappinessRule;
    g_difficultyLevel = 4;
    g_zanCityCount[kHuman] = 20;
    open_map_window();
    int melted = 0, held = 0;
    for (uint16_t seed = 1; seed <= 40; ++seed) {
        const bool safe = seed % 4 == 0;
        for (auto &n : known) n.reset();
        known[kHuman][66] = safe;
        call_c(kSite, rt_srand, seed);
        city(kSlot, kHuman, kX, kY, 10);
        rec().improvements() = 1u << 20 | 1u << (kLibrary - 1);
        rec().production() = static_cast<int8_t>(-kLibrary);
        rec().status() = kDisorder;  // a second turn: no animation
        below.clear();
        got.clear();
        const size_t blasts = args_of("ApplyNuclearBlast").size();
        process(kSlot, kTurn);
        ASSERT_EQ(rec().status() & kDisorder, kDisorder);
        // The meltdown's draw is the turn's first of 3 (the blast and the
        // map's dissolve around a meltdown draw after it).
        const auto first3 = std::find(below.begin(), below.end(), 3u);
        ASSERT_NE(first3, below.end());
        const bool melts = got[size_t(first3 - below.begin())] == 0 && !safe;
        EXPECT_EQ(args_of("ApplyNuclearBlast").size() - blasts, melts ? 1u : 0u) << seed;
        EXPECT_EQ((rec().improvements() & 1u << 20) == 0, melts) << seed;
        const city_kit::Shown news{"news", text(0x062E) + city_name(kSlot) + text(0x0646)};
        EXPECT_EQ(std::count(shown.begin(), shown.end(), news), melts ? 1 : 0) << seed;
        shown.clear();
        (melts ? melted : held)++;
    }
    EXPECT_GT(melted, 0);
    EXPECT_GT(held, 0);
}

// Support: under anarchy and despotism the units beyond the size cost a
// shield each, from monarchy on (with the moods' rule) every unit does.
TEST_F(CityTurnTest, UnitsCostShieldsByTheGovernment) {
    struct Case {
        int government;
        int16_t rules;
        int support;
    };
    for (const Case c : {Case{1, kHappinessRule, 1}, Case{4, kHappinessRule, 5}, Case{4, 0, 1},
                         Case{0, kHappinessRule, 1}}) {
        for (int u = 0; u < city_kit::kSlots; ++u) g_units[kHuman][u].type() = 0xFF;
        city(kSlot, kHuman, kX, kY, 4);
        for (int n = 0; n < 5; ++n) unit(kHuman, 2, kX, kY, kSlot);
        g_government[kHuman] = static_cast<int16_t>(c.government);
        g_gameRuleFlags = c.rules;
        process(kSlot, -1);
        EXPECT_EQ(g_citySupportedUnitCount, 5);
        EXPECT_EQ(g_cityShieldSupport, c.support) << c.government << " " << c.rules;
        EXPECT_EQ(g_cityMilitaryUnitsAway, 0);
    }
    // Stored units count too, and those away with an attack count as away.
    city(kSlot, kHuman, kX, kY, 4);
    rec().storedUnits()[0] = 1;
    g_government[kHuman] = 1;
    int attackers = 0;
    for (int u = 0; u < city_kit::kSlots; ++u) g_units[kHuman][u].type() = 0xFF;
    for (const int type : {1, 3, 26, 0}) {
        unit(kHuman, type, kX + 5, kY, kSlot);
        attackers += type <= 25 && unit_word(type, kAttackWord) != 0;
    }
    process(kSlot, -1);
    EXPECT_EQ(g_citySupportedUnitCount, 4);  // the stored one and three of types 0..25
    EXPECT_EQ(g_cityMilitaryUnitsAway, attackers);
    EXPECT_EQ(g_citySupportedSettlers, 1);
}

// Each settler the city supports eats one food of the turn's surplus, two
// under a government of 2 or more.
TEST_F(CityTurnTest, SettlersEatOneOrTwoByTheGovernment) {
    struct Case {
        int government, settlers, eaten;
    };
    for (const Case c :
         {Case{0, 2, 2}, Case{1, 2, 2}, Case{2, 2, 4}, Case{5, 1, 2}, Case{3, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "government " << c.government);
        for (int u = 0; u < city_kit::kSlots; ++u) g_units[kHuman][u].type() = 0xFF;
        city(kSlot, kHuman, kX, kY, 4);
        for (int n = 0; n < c.settlers; ++n) unit(kHuman, 0, kX + 5, kY, kSlot);
        g_government[kHuman] = static_cast<int16_t>(c.government);
        rec().production() = static_cast<int8_t>(-kLibrary);
        rec().foodStock() = 7;
        process(kSlot, kTurn);
        ASSERT_EQ(g_citySupportedSettlers, c.settlers);
        EXPECT_EQ(rec().foodStock(), 7 + surplus() - c.eaten);
    }
}

// A city celebrating again under a government of 4 or more grows with food
// to spare, without an aqueduct up to size 10 but not beyond; under a lower
// one it does not grow.
TEST_F(CityTurnTest, CelebrationGrowsTheCityUpToTen) {
    constexpr int kPalace = 1, kCathedral = 14, kArena = 11, kArenaAdvance = 29;
    // Irrigated river all round: food to spare and trade, all of it luxury
    // in the palace city; the cathedral and the arena calm the rest.
    g_gameRuleFlags = kHappinessRule;
    for (int x = kX - 3; x <= kX + 3; ++x)
        for (int y = kY - 3; y <= kY + 3; ++y) square(x, y) = {11, 0x02, false, 1};
    g_taxRate[kComputer] = 0;
    g_scienceRate[kComputer] = 0;
    known[kComputer][kArenaAdvance] = true;
    struct Case {
        int government, size;
        bool aqueduct;
        int after;
    };
    for (const Case c : {Case{4, 9, false, 10}, Case{4, 10, false, 10}, Case{5, 10, true, 11},
                         Case{3, 9, false, 9}}) {
        SCOPED_TRACE(testing::Message() << "government " << c.government << " size " << c.size
                                        << " aqueduct " << c.aqueduct);
        g_government[kComputer] = static_cast<int16_t>(c.government);
        city(kSlot, kComputer, kX, kY, c.size);
        rec().production() = static_cast<int8_t>(-kLibrary);
        rec().improvements() = 1u << (kPalace - 1) | 1u << (kCathedral - 1) | 1u << (kArena - 1) |
                               (c.aqueduct ? 1u << (kAqueduct - 1) : 0u);
        rec().status() = kCelebrating;
        process(kSlot, kTurn);
        ASSERT_EQ(g_cityUnhappyCount, 0);
        ASSERT_GE(g_cityHappyCount, (c.size + 1) / 2);
        ASSERT_GT(g_cityYields[0], 2 * c.size);
        EXPECT_EQ(rec().size(), c.after);
        EXPECT_EQ(rec().status() & kCelebrating, kCelebrating);
    }
}

// Settlers of a city of size 1: never at the easiest level; otherwise they
// end the city unless it is the nation's only one.
TEST_F(CityTurnTest, SettlersOfACityOfSizeOne) {
    struct Case {
        const char *what;
        int difficulty, cities;
        int made;  // settlers made
        bool destroyed;
        int size;
    };
    const Case cases[] = {
        {"the easiest level", 0, 2, 0, false, 1},
        {"a nation of two cities", 1, 2, 2, true, 0},
        {"the nation's only city", 1, 1, 1, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const size_t made = args_of("CreateUnit").size();
        const size_t destroyed = args_of("DestroyCity").size();
        city(kSlot, kHuman, kX, kY, 1);
        rec().production() = 0;
        rec().shieldStock() = 999;
        g_difficultyLevel = static_cast<int16_t>(c.difficulty);
        g_zanCityCount[kHuman] = static_cast<int16_t>(c.cities);
        const int16_t result = process(kSlot, kTurn);
        EXPECT_EQ(args_of("CreateUnit").size() - made, static_cast<size_t>(c.made));
        for (size_t n = made; n < args_of("CreateUnit").size(); ++n)
            EXPECT_EQ(args_of("CreateUnit")[n], (std::vector<uint32_t>{kHuman, 0, kX, kY}));
        EXPECT_EQ(args_of("DestroyCity").size() - destroyed, c.destroyed ? 1u : 0u);
        if (c.destroyed) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(events().back(), "CheckZanoviaDestroyed");
        } else {
            EXPECT_EQ(rec().size(), c.size);
        }
    }
}

// A computer nation with 3,000 gold whose city, empty of units, builds a
// unit of cost 4 at f = 12 with 10 shields buys the 38 missing and 3,000 /
// 512 more: 43 shields for 86 gold.
TEST_F(CityTurnTest, AComputerBuysTheRestOfAUnit) {
    int type = -1;
    for (int t = 1; t < 25 && type < 0; ++t)
        if (unit_word(t, kCostWord) == 4) type = t;
    ASSERT_GE(type, 0) << "no unit of cost 4";
    // Steppe without improvements: no shields of its own.
    g_gameRuleFlags = 0x02;
    for (int x = kX - 3; x <= kX + 3; ++x)
        for (int y = kY - 3; y <= kY + 3; ++y) square(x, y) = {6, 0, false, 1};
    g_difficultyLevel = 2;  // f = 16 - 4 before year 0
    g_gameYear = -500;
    g_treasury[kComputer] = 3000;
    g_taxRate[kComputer] = 0;
    g_scienceRate[kComputer] = 10;
    for (int b = 0; b < 16; ++b) g_aiContinentPolicy[kComputer][b] = 0;
    city(kSlot, kComputer, kX, kY, 3);
    rec().production() = static_cast<int8_t>(type);
    rec().shieldStock() = 10;
    rec().status() = 0x10;
    // The city's request chooses its production again: the same unit.
    production_choice = static_cast<int16_t>(type);
    process(kSlot, kTurn);
    ASSERT_EQ(g_cityShieldTotal - g_cityShieldSupport, 0);
    EXPECT_EQ(rec().shieldStock(), 53);
    EXPECT_EQ(g_treasury[kComputer], 3000 - 86 + g_cityTax);
    EXPECT_EQ(rec().status() & 0x10, 0);
}

// What a computer nation buys toward its production: a share of the
// treasury for a unit of the continent's policy, the rest of a unit when no
// unit guards the city or the city asked, of the palace, of the first
// nuclear unit, and a little more from a rich treasury.
TEST_F(CityTurnTest, AComputersPurchasesFollowItsRules) {
    constexpr int kRoleWord = 9;
    int type = -1;
    for (int t = 1; t < 25 && type < 0; ++t) {
        const int role = unit_word(t, kRoleWord);
        if ((role == 1 || role == 2 || role == 5) && unit_word(t, kCostWord) >= 4) type = t;
    }
    ASSERT_GE(type, 0) << "no unit of a policy's role";
    const int role = unit_word(type, kRoleWord);
    const int nuclear = 25;
    const std::vector<int64_t> imp = fact_nums("rules.improvements");
    // Mined uplands: some shields a turn; f = 12 (difficulty 2 before year 0).
    g_gameRuleFlags = 0x02;
    for (int x = kX - 3; x <= kX + 3; ++x)
        for (int y = kY - 3; y <= kY + 3; ++y) square(x, y) = {4, 0x04, false, 1};
    g_difficultyLevel = 2;
    g_gameYear = -500;
    const int f = 12;
    hold_reselected_production();
    struct Case {
        const char *what;
        int production;
        int policy;
        bool guarded;  // a unit stands in the city
        bool asked;    // the city's automatic-building bit
        int active25;  // nuclear units in play
        int16_t treasury;
    };
    const Case cases[] = {
        {"a unit of the continent's policy", type, role, true, false, 0, 1000},
        {"a unit of another policy", type, 0, true, false, 0, 1000},
        {"an unguarded city's unit", type, 0, false, false, 0, 1000},
        {"a unit the city asked for", type, role, true, true, 0, 1000},
        {"a rich treasury", type, 0, true, false, 0, 3000},
        {"a treasury of 2000 is not rich", type, 0, true, false, 0, 2000},
        {"the palace", -1, 0, true, false, 0, 1000},
        {"the first nuclear unit", nuclear, 0, true, false, 0, 1000},
        {"a later nuclear unit", nuclear, 0, true, false, 1, 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (int u = 0; u < city_kit::kSlots; ++u) g_units[kComputer][u].type() = 0xFF;
        city(kSlot, kComputer, kX, kY, 3);
        if (c.guarded) unit(kComputer, 1, kX, kY, -1);
        rec().production() = static_cast<int8_t>(c.production);
        rec().shieldStock() = 5;
        rec().status() = c.asked ? 0x10 : 0;
        // A city that asked chooses its production again: the same.
        production_choice = static_cast<int16_t>(c.production);
        g_treasury[kComputer] = c.treasury;
        g_activeUnits[kComputer][nuclear] = static_cast<int16_t>(c.active25);
        for (int b = 0; b < 16; ++b) g_aiContinentPolicy[kComputer][b] = 0;
        g_aiContinentPolicy[kComputer][1] = static_cast<int16_t>(c.policy);
        const size_t reselected = args_of("ReselectCityProduction").size();
        process(kSlot, kTurn);
        const int surplus = g_cityShieldTotal - g_cityShieldSupport;
        ASSERT_GT(surplus, 0);
        const int stock = 5 + surplus;
        const int t = c.treasury;
        const int cost = c.production >= 0 ? unit_word(c.production, kCostWord)
                                           : static_cast<int>(imp[-c.production * 3]);
        ASSERT_LT(stock, f * cost) << "it would complete";
        auto clamp = [](int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; };
        int z = 0;
        if ((c.policy == 1 || c.policy == 2 || c.policy == 5) && c.production >= 0 &&
            unit_word(c.production, kRoleWord) == c.policy)
            z = t / 64;
        if ((!c.guarded || c.asked) && c.production >= 0) z = clamp(f * cost - stock, 0, t / 3);
        if (c.production == -1) z = clamp(f * cost - stock, 0, t / 3);
        if (c.production == nuclear && c.active25 == 0) z = clamp(f * cost - stock, 0, t / 4);
        if (t > 2000) z += t / 512;
        EXPECT_EQ(rec().shieldStock(), stock + z);
        EXPECT_EQ(g_treasury[kComputer], t - 2 * z + g_cityTax);
        EXPECT_EQ(rec().status() & 0x10, 0);
        EXPECT_EQ(args_of("ReselectCityProduction").size() - reselected, c.asked ? 1u : 0u);
    }
}

// The veterans' improvement costs one more at a difficulty above 1, one more
// above 3, and one more for each of two advances its owner knows.
TEST_F(CityTurnTest, TheVeteransUpkeepGrowsWithDifficultyAndAdvances) {
    constexpr int kVeterans = 2, kFirstAdvance = 34, kSecondAdvance = 37;
    const int upkeep = static_cast<int>(fact_nums("rules.improvements")[kVeterans * 3 + 1]);
    g_taxRate[kHuman] = 0;
    g_scienceRate[kHuman] = 10;
    struct Case {
        int difficulty;
        bool first, second;
        int extra;
    };
    for (const Case c :
         {Case{1, false, false, 0}, Case{2, false, false, 1}, Case{3, false, false, 1},
          Case{4, false, false, 2}, Case{0, true, false, 1}, Case{0, false, true, 1},
          Case{4, true, true, 4}}) {
        SCOPED_TRACE(testing::Message()
                     << "difficulty " << c.difficulty << " " << c.first << " " << c.second);
        for (auto &n : known) n.reset();
        known[kHuman][kFirstAdvance] = c.first;
        known[kHuman][kSecondAdvance] = c.second;
        g_difficultyLevel = static_cast<int16_t>(c.difficulty);
        g_treasury[kHuman] = 200;
        city(kSlot, kHuman, kX, kY, 3);
        rec().improvements() = 1u << (kVeterans - 1);
        rec().production() = static_cast<int8_t>(-kVeterans);  // had already
        process(kSlot, kTurn);
        ASSERT_EQ(g_cityTax, 0);
        EXPECT_EQ(g_treasury[kHuman], 200 - upkeep - c.extra);
    }
}

// The human's improvements cost their upkeep each turn; an improvement the
// treasury cannot pay is sold for ten times its cost. Under anarchy nothing
// is paid.
TEST_F(CityTurnTest, UpkeepIsPaidOrTheImprovementSold) {
    const std::vector<int64_t> imp = fact_nums("rules.improvements");
    const int shrine = 4, upkeep_shrine = static_cast<int>(imp[shrine * 3 + 1]);
    const int upkeep_library = static_cast<int>(imp[kLibrary * 3 + 1]);
    const int cost_library = static_cast<int>(imp[kLibrary * 3]);
    ASSERT_GT(upkeep_library, 0);
    g_taxRate[kHuman] = 0;
    g_scienceRate[kHuman] = 10;
    for (const int government : {2, 0}) {
        SCOPED_TRACE(government);
        shown.clear();
        g_government[kHuman] = static_cast<int16_t>(government);
        const int16_t start = static_cast<int16_t>(upkeep_shrine + upkeep_library - 1);
        g_treasury[kHuman] = start;
        city(kSlot, kHuman, kX, kY, 3);
        rec().improvements() = 1u << (shrine - 1) | 1u << (kLibrary - 1);
        rec().production() = static_cast<int8_t>(-shrine);  // had already
        process(kSlot, kTurn);
        ASSERT_EQ(g_cityTax, 0);
        if (government == 0) {
            EXPECT_EQ(g_treasury[kHuman], start);
            EXPECT_NE(rec().improvements() & 1u << (kLibrary - 1), 0u);
            continue;
        }
        EXPECT_EQ(g_treasury[kHuman], 10 * cost_library);
        EXPECT_EQ(rec().improvements() & 1u << (kLibrary - 1), 0u);
        EXPECT_NE(rec().improvements() & 1u << (shrine - 1), 0u);
        const city_kit::Shown told{
            "dialog", city_name(kSlot) + text(0x065E) + list_entry(131, kLibrary) + text(0x066F)};
        EXPECT_EQ(std::count(shown.begin(), shown.end(), told), 1);
    }
}

// The end of every call: the fortified units are folded back into the record
// unless a unit stands next to the city.
TEST_F(CityTurnTest, FortifiedUnitsAreFoldedBackUnlessAUnitIsNear) {
    for (const int near : {0, 1}) {
        for (const int mode : {-1, kTurn}) {
            const size_t folded = args_of("StoreCityFortifiedUnits").size();
            city(kSlot, kHuman, kX, kY, 3);
            rec().production() = static_cast<int8_t>(-kLibrary);
            rec().status() = 0x04;
            for (int u = 0; u < city_kit::kSlots; ++u) g_units[2][u].type() = 0xFF;
            if (near) unit(2, 2, kX + 1, kY, -1);
            process(kSlot, mode);
            EXPECT_EQ(args_of("IsAdjacentToForeignUnit").back(),
                      (std::vector<uint32_t>{0, kX, kY}));
            EXPECT_EQ(args_of("StoreCityFortifiedUnits").size() - folded, near ? 0u : 1u);
            if (!near) {
                EXPECT_EQ(args_of("StoreCityFortifiedUnits").back(),
                          (std::vector<uint32_t>{kSlot}));
            }
        }
    }
    // Without the restored bit nothing is asked.
    const size_t asked = args_of("IsAdjacentToForeignUnit").size();
    city(kSlot, kHuman, kX, kY, 3);
    process(kSlot, -1);
    EXPECT_EQ(args_of("IsAdjacentToForeignUnit").size(), asked);
}

// Values no game the program saved holds: an owner beyond the nations is
// left alone like a free slot; a production beyond the tables completes
// nothing.
TEST_F(CityTurnTest, ValuesOutsideTheTablesIndexNothing) {
    city(kSlot, 9, kX, kY, 3);
    g_currentCity = 77;
    EXPECT_EQ(process(kSlot, kTurn), 0);
    EXPECT_EQ(g_currentCity, 77);
    EXPECT_TRUE(calls().empty());

    city(kSlot, kHuman, kX, kY, 3);
    rec().production() = 60;
    rec().shieldStock() = 999;
    process(kSlot, kTurn);
    EXPECT_TRUE(args_of("CreateUnit").empty());
    EXPECT_EQ(rec().size(), 3);

    // A trade partner beyond the city table brings nothing.
    city(kSlot, kHuman, kX, kY, 3);
    rec().improvements() = 1;
    process(kSlot, -1);
    const int16_t alone = g_cityTrade;
    rec().tradePartners()[1] = 200;
    process(kSlot, -1);
    EXPECT_EQ(g_cityTrade, alone);
}

// A polluting city at the map's edge: a square picked beyond the edge stays
// as it is (nothing off the map is read or written).
TEST_F(CityTurnTest, PollutionOffTheMapChangesNothing) {
    const std::vector<int64_t> rdx = fact_nums("directions.city_radius_dx");
    const std::vector<int64_t> rdy = fact_nums("directions.city_radius_dy");
    std::vector<int16_t> got;
    watch(FR_RandomBelow, {2}, {}, [&got] { got.push_back(static_cast<int16_t>(cpu.ax)); });
    g_gameRuleFlags = 0x02;
    int off = 0;
    for (uint16_t seed = 1; seed <= 60; ++seed) {
        // Mined uplands with railroads and factories: much pollution.
        for (int x = 0; x < 3; ++x)
            for (int y = kY - 3; y <= kY + 3; ++y) square(x, y) = {4, 0x14, false, 1};
        g_pollutedTileCount = 0;
        call_c(kSite, rt_srand, seed);
        city(kSlot, kHuman, 0, kY, 20);
        rec().improvements() = 1u << (kLibrary - 1) | 1u << 14 | 1u << 15;
        rec().production() = static_cast<int8_t>(-kLibrary);
        rec().workedSquares() = 0x1FFFFF;
        got.clear();
        process(kSlot, kTurn);
        if (got.size() < 2) continue;
        const int m = got[1];
        if (static_cast<int>(rdx[m]) >= 0) continue;
        ++off;
        EXPECT_EQ(g_pollutedTileCount, 0) << seed;
    }
    EXPECT_GT(off, 0);
}

// The human's research: the factor m is 2 x difficulty + 6 and the leader's
// bonus, at least 11 less the advances; research completes when m times
// the advances is below the progress, halved from year 0 on.
TEST_F(CityTurnTest, TheHumansResearchCompletesAtItsCost) {
    g_gameRuleFlags = 0x08;
    g_researchTarget = 5;
    g_advanceFirstDiscoverer[5] = 0;
    struct Case {
        int difficulty, techs, bonus, year;
        int16_t progress;  // before this city's science
        bool completes;
    };
    // m = 13 with 10 advances: 130 to beat, 262 halved from year 0.
    const Case cases[] = {
        {2, 10, 3, 1, 262, true},   {2, 10, 3, 1, 260, false}, {2, 10, 3, -1, 131, true},
        {2, 10, 3, -1, 130, false}, {0, 1, 0, -1, 11, true},   {0, 1, 0, -1, 10, false},
        {2, 10, 3, 0, 262, true},   {2, 10, 3, 0, 260, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.difficulty << " " << c.techs << " " << c.progress << " year " << c.year);
        g_difficultyLevel = static_cast<int16_t>(c.difficulty);
        g_zanTechCount[kHuman] = static_cast<int16_t>(c.techs);
        g_researchCostLeaderBonus = static_cast<int16_t>(c.bonus);
        g_gameYear = static_cast<int16_t>(c.year);
        g_government[kHuman] = 0;  // anarchy: no science added
        g_zanResearchProgress[kHuman] = c.progress;
        g_requestCityScreen = 0;
        const size_t done = args_of("CompleteResearch").size();
        city(kSlot, kHuman, kX, kY, 3);
        rec().improvements() = 1u << (kLibrary - 1);
        rec().production() = static_cast<int8_t>(-kLibrary);
        process(kSlot, kTurn);
        EXPECT_EQ(args_of("CompleteResearch").size() - done, c.completes ? 1u : 0u);
        EXPECT_EQ(g_zanResearchProgress[kHuman], c.completes ? 0 : c.progress);
        // Not while the city screen is asked for.
        if (c.completes) {
            g_zanResearchProgress[kHuman] = c.progress;
            g_requestCityScreen = 1;
            process(kSlot, kTurn);
            EXPECT_EQ(g_zanResearchProgress[kHuman], c.progress);
        }
    }
    // A target already known ends the research first.
    known[kHuman][5] = true;
    g_zanResearchProgress[kHuman] = 40;
    g_zanTechCount[kHuman] = 60;
    g_requestCityScreen = 0;
    const size_t done = args_of("CompleteResearch").size();
    process(kSlot, kTurn);
    EXPECT_EQ(g_researchTarget, -1);
    EXPECT_EQ(args_of("CompleteResearch").size() - done, 1u);
    EXPECT_EQ(g_zanResearchProgress[kHuman], 0);
}

// A human city that builds automatically gets its next production chosen
// when the stock is empty or the production impossible; nothing recommended
// ends the automatic building.
TEST_F(CityTurnTest, AutomaticBuildingChoosesTheNextProduction) {
    const int spearmen = 2;
    for (const int16_t choice : {int16_t{spearmen}, int16_t{99}}) {
        SCOPED_TRACE(choice);
        city(kSlot, kHuman, kX, kY, 3);
        rec().improvements() = 1u << (kLibrary - 1);
        rec().production() = static_cast<int8_t>(-kLibrary);
        rec().shieldStock() = 999;  // impossible once the stock is full
        rec().status() = 0x10;
        production_choice = choice;
        // The choice's answer: the double's, or the real one's as it returns.
        int16_t chosen = choice;
        if (!game_is_standin("ChooseCityProduction"))
            watch(FR_ChooseCityProduction, {2, 2}, {},
                  [&chosen] { chosen = static_cast<int16_t>(cpu.ax); });
        g_unitsInProduction[kHuman][spearmen] = 4;
        g_requestCityScreen = 1;
        process(kSlot, kTurn);
        ASSERT_FALSE(args_of("ChooseCityProduction").empty());
        EXPECT_EQ(args_of("ChooseCityProduction").back(), (std::vector<uint32_t>{kHuman, kSlot}));
        if (chosen == 99) {
            EXPECT_EQ(rec().status() & 0x10, 0);
            EXPECT_EQ(rec().production(), -kLibrary);
        } else {
            EXPECT_EQ(rec().status() & 0x10, 0x10);
            EXPECT_EQ(rec().production(), chosen);
            if (chosen == spearmen) {
                EXPECT_EQ(g_unitsInProduction[kHuman][spearmen], 5);
            }
            EXPECT_EQ(g_requestCityScreen, 0);
        }
    }
}

// The palace moves to the city that builds it; the wonder of the world's
// news is announced to all.
TEST_F(CityTurnTest, ThePalaceMovesAndTheAnnouncedWonderIsTold) {
    city(2, kHuman, 10, 10, 5);
    g_cities[2].improvements() = 1;
    city(kSlot, kHuman, kX, kY, 4);
    rec().production() = -1;
    rec().shieldStock() = 999;
    process(kSlot, kTurn);
    EXPECT_EQ(g_cities[2].improvements() & 1u, 0u);
    EXPECT_EQ(rec().improvements() & 1u, 1u);
    EXPECT_EQ(g_capitalX[kHuman], kX);
    const city_kit::Shown moved{
        "dialog", list_entry(143, kHuman) + text(0x046C) + city_name(kSlot) + text(0x047F)};
    EXPECT_EQ(std::count(shown.begin(), shown.end(), moved), 1);

    shown.clear();
    const int announced = 17;
    g_wonderCities[announced] = -1;
    city(kSlot, kHuman, kX, kY, 4);
    rec().production() = static_cast<int8_t>(-(24 + announced));
    rec().shieldStock() = 999;
    process(kSlot, kTurn);
    EXPECT_EQ(g_wonderCities[announced], kSlot);
    const city_kit::Shown news{"news", text(0x0421) + city_name(kSlot) + text(0x044D)};
    EXPECT_EQ(std::count(shown.begin(), shown.end(), news), 1);
}

// A human city whose stored squares outnumber its workers (its size fell)
// has all its squares chosen anew; only in its turn is the player told, and
// asked to look at the city.
TEST_F(CityTurnTest, MoreSquaresThanWorkersAreToldOnlyInTheTurn) {
    const city_kit::Shown told{"dialog", text(0x03F9) + city_name(kSlot) + text(0x0411)};
    for (const int mode : {-1, kTurn}) {
        SCOPED_TRACE(mode);
        shown.clear();
        g_requestCityScreen = 0;
        city(kSlot, kHuman, kX, kY, 2);
        rec().production() = static_cast<int8_t>(-kLibrary);
        rec().workedSquares() = 0x3Fu | 1u << 20;  // seven squares for three workers
        process(kSlot, mode);
        const uint32_t worked = rec().workedSquares();
        EXPECT_EQ(std::popcount(worked & 0x1FFFFFu) + static_cast<int>(worked >> 26), 3);
        EXPECT_NE(worked, 0x3Fu | 1u << 20);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), told), mode == kTurn ? 1 : 0);
        EXPECT_EQ(g_requestCityScreen, mode == kTurn ? 1 : 0);
    }
}

// The human hears of a completed unit only for settlers, diplomats and
// caravans; the stock starts again at 0 in every case.
TEST_F(CityTurnTest, TheHumanHearsOfSettlersDiplomatsAndCaravans) {
    for (const int type : {0, 2, 26, 27}) {
        SCOPED_TRACE(type);
        const bool tells = type == 0 || type >= 26;
        for (int u = 0; u < city_kit::kSlots; ++u) g_units[kHuman][u].type() = 0xFF;
        shown.clear();
        g_requestCityScreen = 0;
        g_messagePicture = 0;
        const size_t made = args_of("CreateUnit").size();
        city(kSlot, kHuman, kX, kY, 3);
        rec().production() = static_cast<int8_t>(type);
        rec().shieldStock() = 999;
        process(kSlot, kTurn);
        ASSERT_EQ(args_of("CreateUnit").size() - made, 1u);
        EXPECT_EQ(rec().shieldStock(), 0);
        const city_kit::Shown told{
            "dialog", city_name(kSlot) + text(0x0416) + list_entry(132, type) + text(0x041F)};
        EXPECT_EQ(std::count(shown.begin(), shown.end(), told), tells ? 1 : 0);
        EXPECT_EQ(g_requestCityScreen, tells ? 1 : 0);
        if (tells) {
            EXPECT_EQ(g_messagePicture, 3);
        }
    }
}

// A computer nation's palace moves: the human hears of it only through an
// embassy, in the words for another nation.
TEST_F(CityTurnTest, AnotherNationsPalaceIsToldThroughAnEmbassy) {
    const city_kit::Shown moved{"dialog", text(0x045A) + list_entry(143, kComputer) + text(0x046C) +
                                              city_name(kSlot) + text(0x047F)};
    for (const bool embassy : {false, true}) {
        SCOPED_TRACE(embassy);
        shown.clear();
        g_diplomacyStatus[kHuman][kComputer] = static_cast<int16_t>(embassy ? 0x40 : 0);
        city(2, kComputer, 10, 10, 5);
        g_cities[2].improvements() = 1;
        city(kSlot, kComputer, kX, kY, 4);
        rec().production() = -1;
        rec().shieldStock() = 999;
        process(kSlot, kTurn);
        EXPECT_EQ(g_cities[2].improvements() & 1u, 0u);
        EXPECT_EQ(rec().improvements() & 1u, 1u);
        EXPECT_EQ(g_capitalX[kComputer], kX);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), moved), embassy ? 1 : 0);
    }
}

// The moods' figures the rules give for a few cities, worked by hand: the
// human's base by slot, difficulty and number of cities; the units away
// under a republic and a democracy, with and without the wonder that eases
// them; martial law, at most three and never more than the unhappy. No
// luxury, no improvement, no specialist: only the step looked at counts.
TEST_F(CityTurnTest, TheMoodsOfFixedCitiesByHand) {
    struct Case {
        const char *what;
        int owner, slot, size, government, difficulty, cities;
        int away, inCity;  // attacking units away from the city, and in it
        bool eased;        // the owner holds the wonder that eases the units away
        int unhappy;
    };
    const Case cases[] = {
        // D = (7 - 2) x (1 / 2 + 2) = 10: 5 + 2 - 6 + (9 + 12 - 10) / 10 = 2.
        {"the human's slot 9", kHuman, 9, 5, 1, 2, 12, 0, 0, false, 2},
        {"the human's slot 3", kHuman, 3, 5, 1, 2, 12, 0, 0, false, 1},
        // A computer city of size 6: 3 unhappy before its units.
        {"democracy, eased", kComputer, 9, 6, 5, 2, 1, 3, 0, true, 6},
        {"republic, eased", kComputer, 9, 6, 4, 2, 1, 3, 0, true, 3},
        {"democracy", kComputer, 9, 6, 5, 2, 1, 1, 0, false, 5},
        {"republic", kComputer, 9, 6, 4, 2, 1, 2, 0, false, 5},
        // Martial law under monarchy.
        {"five in the city", kComputer, 9, 7, 2, 2, 1, 0, 5, false, 1},
        {"two in the city", kComputer, 9, 7, 2, 2, 1, 0, 2, false, 2},
        {"more units than unhappy", kComputer, 9, 5, 2, 2, 1, 0, 5, false, 0},
    };
    const int footman = 2;
    ASSERT_NE(unit_word(footman, kAttackWord), 0);
    const int easing = 16;
    ASSERT_NE(fact_nums("rules.wonder_obsolete")[easing], -1);
    g_gameRuleFlags = kHappinessRule;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (int n = 0; n < city_kit::kNations; ++n)
            for (int u = 0; u < city_kit::kSlots; ++u) g_units[n][u].type() = 0xFF;
        for (int slot = 0; slot < city_kit::kSlots; ++slot) g_cities[slot].status() = 0xFF;
        city(c.slot, c.owner, kX, kY, c.size);
        g_government[c.owner] = static_cast<int16_t>(c.government);
        g_taxRate[c.owner] = 5;
        g_scienceRate[c.owner] = 5;
        g_difficultyLevel = static_cast<int16_t>(c.difficulty);
        g_zanCityCount[c.owner] = static_cast<int16_t>(c.cities);
        g_wonderCities[easing] = static_cast<int16_t>(c.eased ? c.slot : -1);
        for (int i = 0; i < c.away; ++i) unit(c.owner, footman, kX + 5, kY + i, c.slot);
        for (int i = 0; i < c.inCity; ++i) unit(c.owner, footman, kX, kY, -1);
        process(c.slot, -1);
        ASSERT_EQ(g_cities[c.slot].workedSquares() >> 26, 0u) << "no specialist";
        ASSERT_EQ(g_cityLuxury, 0);
        EXPECT_EQ(g_cityMilitaryUnitsAway, c.away);
        EXPECT_EQ(g_cityHappyCount, 0);
        EXPECT_EQ(g_cityUnhappyCount, c.unhappy);
    }
}

// The human's cities falling into disorder in one turn: with pictures on,
// the first is shown in the city view with the animation, the later ones
// are told in a dialog.
TEST_F(CityTurnTest, OnlyTheFirstDisorderOfATurnIsAnimated) {
    g_gameRuleFlags = kHappinessRule;
    g_gameOptions = 0x08;
    g_difficultyLevel = 4;
    g_zanCityCount[kHuman] = 20;
    g_disorderAnimShownThisTurn = 0;
    const int other = 10, otherX = kX + 10;
    for (int x = otherX - 3; x <= otherX + 3; ++x)
        for (int y = kY - 3; y <= kY + 3; ++y) square(x, y) = {1, 0x0A, false, 1};
    city(kSlot, kHuman, kX, kY, 8);
    city(other, kHuman, otherX, kY, 8);
    for (const int slot : {kSlot, other})
        g_cities[slot].production() = static_cast<int8_t>(-kLibrary);
    const auto told = [](int slot) {
        return city_kit::Shown{"dialog", text(0x054A) + city_name(slot) + text(0x055D)};
    };

    process(kSlot, kTurn);
    ASSERT_EQ(rec().status() & kDisorder, kDisorder);
    ASSERT_EQ(args_of("ShowCityView").size(), 1u);
    EXPECT_EQ(args_of("ShowCityView")[0][0], uint32_t(kSlot));
    EXPECT_EQ(static_cast<int16_t>(args_of("ShowCityView")[0][1]), -2);
    EXPECT_EQ(args_of("PlayCivilDisorderAnimation").size(), 1u);
    EXPECT_EQ(g_disorderAnimShownThisTurn, 1);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), told(kSlot)), 0);

    process(other, kTurn);
    ASSERT_EQ(g_cities[other].status() & kDisorder, kDisorder);
    EXPECT_EQ(args_of("ShowCityView").size(), 1u);
    EXPECT_EQ(args_of("PlayCivilDisorderAnimation").size(), 1u);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), told(other)), 1);
}

// A celebrating city that falls into disorder keeps its celebration bit and
// nobody hears of the end; calm again without meeting the rule, the end is
// told then and the bit goes.
TEST_F(CityTurnTest, ACelebrationOutlastsDisorderUntilTheCityIsCalm) {
    g_gameRuleFlags = kHappinessRule;
    g_difficultyLevel = 4;
    g_zanCityCount[kHuman] = 20;
    const int government = g_government[kHuman];
    const std::string title = list_entry(146, government);
    const city_kit::Shown ends{
        "news", text(0x05F1) + title + text(0x05FF) + city_name(kSlot) + text(0x061A)};
    city(kSlot, kHuman, kX, kY, 8);
    rec().production() = static_cast<int8_t>(-kLibrary);
    rec().status() = kCelebrating;
    process(kSlot, kTurn);
    ASSERT_LT(g_cityHappyCount, g_cityUnhappyCount);
    EXPECT_EQ(rec().status() & (kDisorder | kCelebrating), kDisorder | kCelebrating);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), ends), 0);

    // The easiest level, the palace and every coin to luxuries: calm, but
    // still with unhappy citizens.
    shown.clear();
    g_difficultyLevel = 0;
    g_zanCityCount[kHuman] = 1;
    g_taxRate[kHuman] = 0;
    g_scienceRate[kHuman] = 0;
    rec().improvements() = 1;
    process(kSlot, kTurn);
    ASSERT_GE(g_cityHappyCount, g_cityUnhappyCount);
    ASSERT_NE(g_cityUnhappyCount, 0);
    EXPECT_EQ(rec().status() & (kDisorder | kCelebrating), 0);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), ends), 1);
}

}  // namespace city_turn_test_cpp
