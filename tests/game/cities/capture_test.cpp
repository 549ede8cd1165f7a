// Capturing a city (conquest, razing, revolt), the plunder, the end of a
// spaceship, the theft of an advance and the one-time revenue of a trade
// route with the partner its home city keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_mem.h"
#include "rt/rt_rand.h"
#include "tests/game/cities/city_kit.h"
#include "tests/game/map/side_windows_env.h"

namespace capture_test_cpp {

using namespace gv;

constexpr int kHuman = 1;
constexpr int kWinner = 3;
constexpr int kLoser = 5;
constexpr int kSlot = 6;
constexpr int kX = 30, kY = 20;
constexpr uint8_t kFree = 0xFF;
constexpr int kSiteX = 80;
constexpr int16_t kConquest = 0, kRevolt = 1;

using Args = std::vector<std::vector<uint32_t>>;

class CaptureTest : public CityKit {
  protected:
    void SetUp() override {
        CityKit::SetUp();
        g_humanPlayer = kHuman;
        g_humanZansMask = 1 << kHuman;
        g_gameOptions = 0;
        g_audienceResponse = -1;
        for (int n = 0; n < city_kit::kNations; ++n) {
            g_playerZanId[n] = static_cast<int16_t>(n + 1);
            g_government[n] = 2;
            g_treasury[n] = 0;
            g_zanCityCount[n] = 2;
            g_zanTotalCitySize[n] = 20;
            g_zanRank[n] = 0;
            for (int m = 0; m < city_kit::kNations; ++m) g_diplomacyStatus[n][m] = 0;
        }
        for (const char *name :
             {"RemoveAiStrategicGoalsNear", "ShowCityView", "PlayCityCaptureAnimation",
              "ClearAiStrategicGoals", "DrawMiniPalace"})
            if (game_is_standin(name)) add_double(name);
        watch(FR_RandomBelow, {2});
        watch(FR_GiveAdvance, {2, 2, 2});
        watch(FR_ResetSpaceship, {2});
        open_map_window();
        open_hidden_side_windows();
        // Another city of the loser's far away: its nation lives on.
        city(0, kLoser, 70, 45, 2);
    }
    CityRecord rec() const { return g_cities[kSlot]; }
    void capture(int winner, int flag) {
        sync_world();
        call_c(kSite, CaptureCity, static_cast<int16_t>(winner), int16_t{kSlot},
               static_cast<int16_t>(flag));
        read_world();
    }
    // The first unit type whose attack is below 3 (or at least 3).
    static int type_with_attack(bool weak) {
        for (int t = 0; t < 26; ++t)
            if (g_unitTypes[t].domain() == 0 && (g_unitTypes[t].attack() < 3) == weak) return t;
        return -1;
    }
    // The next draw of RandomBelow(n) from the generator's state, which is
    // put back.
    static int16_t next_draw(uint16_t seed, int n) {
        call_c(kSite, rt_srand, seed);
        const int16_t r = static_cast<int16_t>((int32_t{n} * call_c(kSite, rt_rand)) >> 15);
        call_c(kSite, rt_srand, seed);
        return r;
    }
};

// The plunder in 16 bits: the product first while it stays below 32000,
// the share per citizen first otherwise.
TEST_F(CaptureTest, ThePlunderIsTheLosersGoldPerCitizen) {
    struct Case {
        int16_t treasury, size, total, plunder;
    };
    const Case cases[] = {
        {500, 4, 20, 95},      // 500 x 4 / 21
        {30000, 4, 20, 5712},  // 30000 / 21 x 4
        {8000, 4, 20, 1520},   // 8000 is not below 32000 / 4: 380 x 4
        {0, 3, 0, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.treasury);
        city(kSlot, kLoser, kX, kY, k.size);
        g_treasury[kLoser] = k.treasury;
        g_zanTotalCitySize[kLoser] = k.total;
        EXPECT_EQ(call_c(kSite, GetCityPlunderGold, int16_t{kSlot}), k.plunder);
    }
}

// A conquest: the plunder moves, the city loses its shields, its palace,
// shrine, court and arena, every improvement from 17 and half of the rest
// (the odd or the even ones by one draw) and a citizen; the winner claims
// its squares; the loser's units it supported go, but for those standing
// in it; the winner's choice of production is counted.
TEST_F(CaptureTest, AConquestTakesGoldBuildingsACitizenAndTheSupportedUnits) {
    city(kSlot, kLoser, kX, kY, 4);
    rec().improvements() = 0x1FFFFE;  // 2..21, no palace
    rec().status() = 0x01 | 0x04 | 0x10 | 0x20 | 0x40;
    rec().shieldStock() = 50;
    rec().production() = 2;
    g_unitsInProduction[kLoser][2] = 1;
    g_treasury[kLoser] = 500;
    g_treasury[kWinner] = 10;
    const int away = unit(kLoser, 2, 40, 40, kSlot);
    const int inside = unit(kLoser, 2, kX, kY, kSlot);
    const int other = unit(kLoser, 2, 41, 40, 1);
    for (int x = kX - 3; x <= kX + 3; ++x)
        for (int y = kY - 3; y <= kY + 3; ++y) square(x, y) = {1, 0x0A, false, 1};
    constexpr uint16_t kSeed = 77;
    const int16_t r = next_draw(kSeed, 2);
    capture(kWinner, kConquest);

    const uint32_t lost = 1u << 0 | 1u << 3 | 1u << 6 | 1u << 10;
    EXPECT_EQ(rec().improvements(), (0x1FFFFEu & ~lost) & (0xAAAAu >> r));
    EXPECT_EQ(rec().size(), 3);
    EXPECT_EQ(rec().shieldStock(), 0);
    EXPECT_EQ(rec().status() & 0x75, 0);
    EXPECT_EQ(rec().owner(), kWinner);
    EXPECT_EQ(g_treasury[kLoser], 500 - 95);
    EXPECT_EQ(g_treasury[kWinner], 10 + 95);
    EXPECT_EQ(args_of("RandomBelow").front(), std::vector<uint32_t>{2});
    EXPECT_EQ(args_of("AddReplayEvent"), (Args{{9, 4, kWinner, kSlot, kX, kY}}));
    EXPECT_EQ((claims[{kX + kSiteX, kY}]), kWinner);
    EXPECT_EQ((claims[{kX + 2 + kSiteX, kY}]), kWinner);
    EXPECT_EQ(args_of("DeleteUnit"), (Args{{kLoser, uint32_t(away)}}));
    EXPECT_NE(g_units[kLoser][inside].type(), kFree);
    EXPECT_NE(g_units[kLoser][other].type(), kFree);
    EXPECT_EQ(g_unitsInProduction[kLoser][2], 0);
    EXPECT_EQ(args_of("ChooseCityProduction"), (Args{{kWinner, kSlot}}));
    if (rec().production() >= 0) {
        EXPECT_EQ(g_unitsInProduction[kWinner][rec().production()], 1);
    }
    EXPECT_EQ(args_of("CheckZanoviaDestroyed"), (Args{{kLoser, kWinner}}));
    EXPECT_TRUE(shown.empty()) << "neither nation is the human's, and no embassy";
}

// Barbarians whose unit on the square has an attack below 3 raze the city:
// the loser pays all the same, the barbarians keep nothing, every unit the
// city supported goes; a stronger unit takes the city.
TEST_F(CaptureTest, WeakBarbariansRazeTheCityStrongOnesTakeIt) {
    for (const bool weak : {true, false}) {
        SCOPED_TRACE(weak);
        for (int n : {0, kLoser})
            for (int u = 0; u < city_kit::kSlots; ++u) g_units[n][u].type() = kFree;
        city(kSlot, kLoser, kX, kY, 3);
        g_treasury[kLoser] = 500;
        g_treasury[0] = 0;
        g_cityDefectionInProgress = 0;
        const int type = type_with_attack(weak);
        ASSERT_GE(type, 0);
        unit(0, type, kX, kY, -1);
        const int inside = unit(kLoser, 2, kX, kY, kSlot);
        const size_t deleted = args_of("DeleteUnit").size();
        const size_t destroyed = args_of("DestroyCity").size();
        capture(0, kConquest);
        EXPECT_EQ(args_of("DestroyCity").size() - destroyed, weak ? 1u : 0u);
        EXPECT_EQ(rec().size(), weak ? 0 : 2);
        EXPECT_EQ(rec().owner(), 0);
        EXPECT_EQ(g_treasury[kLoser], 500 - 500 * 3 / 21);
        EXPECT_EQ(g_treasury[0], 0);
        EXPECT_EQ(args_of("DeleteUnit").size() - deleted, weak ? 1u : 0u);
        EXPECT_EQ(g_units[kLoser][inside].type() == kFree, weak);
    }
}

// A revolt draws no number, keeps every even and odd building alike and
// never ends the city.
TEST_F(CaptureTest, ARevoltDrawsNothingAndNeverEndsTheCity) {
    struct Case {
        int size, after;
    };
    for (const Case k : {Case{1, 1}, Case{3, 2}}) {
        SCOPED_TRACE(k.size);
        city(kSlot, kLoser, kX, kY, k.size);
        rec().improvements() = 0x3E;  // 2..6
        const size_t draws = args_of("RandomBelow").size();
        capture(kWinner, kRevolt);
        EXPECT_EQ(args_of("RandomBelow").size(), draws);
        EXPECT_EQ(rec().size(), k.after);
        EXPECT_EQ(rec().improvements(), 0x3Eu & ~(1u << 3));
        EXPECT_EQ(rec().status(), 0);
    }
}

// The human is told of a capture of theirs in the newspaper; a capture
// between others is told only where the human has an embassy.
TEST_F(CaptureTest, TheHumanIsToldOfTheCapture) {
    // The human takes a city of one: it ends, the plunder is told.
    city(kSlot, kLoser, kX, kY, 1);
    g_treasury[kLoser] = 500;
    capture(kHuman, kConquest);
    ASSERT_EQ(shown.size(), 1u);
    const std::string plural = memory_text(g_zanPluralNames[kHuman].addr);
    EXPECT_EQ(shown[0], (city_kit::Shown{"news", plural + text(0x06EA) + city_name(kSlot) +
                                                     text(0x06F4) + "23" + text(0x06F7)}));
    EXPECT_EQ(g_zanContactTurn[kLoser], -2);

    // Between two others, with an embassy with the winner.
    shown.clear();
    g_diplomacyStatus[kHuman][kWinner] = 0x40;
    city(kSlot, kLoser, kX, kY, 3);
    capture(kWinner, kRevolt);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, text(0x070F) + memory_text(g_zanPluralNames[kWinner].addr) +
                                 text(0x071E) + memory_text(g_zanAdjectives[kLoser].addr) +
                                 text(0x073A) + city_name(kSlot) + text(0x0744));
    EXPECT_EQ(g_messagePicture, 0);

    // Without one, nothing.
    shown.clear();
    g_diplomacyStatus[kHuman][kWinner] = 0;
    city(kSlot, kLoser, kX, kY, 3);
    capture(kWinner, kRevolt);
    EXPECT_TRUE(shown.empty());
}

// A computer taker takes the advance it weighs most (the highest-numbered
// on equal weights) and tells a human loser; the human taker chooses, and
// a question that cannot be asked takes the first listed.
TEST_F(CaptureTest, TheTakerTakesOneAdvanceTheLoserKnows) {
    const std::vector<int> loser_knows = {3, 9, 20, 41};
    for (int a : loser_knows) known[kHuman][a] = true;
    known[kWinner][9] = true;
    sync_known();
    int best = -1, best_weight = -1;
    for (int a = 71; a >= 0; --a) {
        if (!known[kHuman][a] || known[kWinner][a]) continue;
        const int w = static_cast<int16_t>(
            call_c(kSite, GetAIAdvanceWeight, int16_t{kWinner}, static_cast<int16_t>(a)));
        if (w > best_weight) best_weight = w, best = a;
    }
    call_c(kSite, TakeAdvanceFromZan, int16_t{kWinner}, int16_t{kHuman});
    EXPECT_EQ(args_of("GiveAdvance"), (Args{{kWinner, uint32_t(best), kHuman}}));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, memory_text(g_zanPluralNames[kWinner].addr) + text(0x078C) +
                                 list_entry(130, best) + text(0x0793));
    if (game_is_standin("AIReconsiderCityProduction")) {
        EXPECT_EQ(args_of("AIReconsiderCityProduction"), (Args{{kWinner, 0xFFFF}}));
    }

    // The human takes from a computer loser: the list, and the first entry.
    shown.clear();
    for (int a : {7, 30}) known[kLoser][a] = true;
    sync_known();
    call_c(kSite, TakeAdvanceFromZan, int16_t{kHuman}, int16_t{kLoser});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, text(0x077C) + text(0x078A) + list_entry(130, 30) + text(0x078A) +
                                 list_entry(130, 7));
    EXPECT_EQ(args_of("GiveAdvance").back(), (std::vector<uint32_t>{kHuman, 30, kLoser}));

    // With the barbarians nothing happens.
    const size_t given = args_of("GiveAdvance").size();
    call_c(kSite, TakeAdvanceFromZan, int16_t{0}, int16_t{kLoser});
    call_c(kSite, TakeAdvanceFromZan, int16_t{kWinner}, int16_t{0});
    EXPECT_EQ(args_of("GiveAdvance").size(), given);
}

// The spaceship ends with its capital: the nation's bits go and its ship is
// cleared; a nation with parts is told whether it had launched.
TEST_F(CaptureTest, TheSpaceshipEndsWithTheCapital) {
    struct Case {
        int16_t flags;
        int16_t ending;  // the text appended, 0 none shown
    };
    const int launched = 1 << kLoser, parts = 1 << (kLoser + 8);
    const Case cases[] = {
        {int16_t(launched | parts | 0x0102), 0x0752}, {int16_t(parts), 0x0764}, {0, 0}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.flags);
        shown.clear();
        g_spaceshipFlags = k.flags;
        call_c(kSite, CancelSpaceship, int16_t{kLoser});
        EXPECT_EQ(g_spaceshipFlags, k.flags & ~(launched | parts));
        EXPECT_EQ(args_of("ResetSpaceship").back(), std::vector<uint32_t>{kLoser});
        if (k.ending == 0) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text,
                      memory_text(g_zanAdjectives[kLoser].addr) + text(0x0746) + text(k.ending));
        }
    }
}

class TradeRouteTest : public CaptureTest {
  protected:
    static constexpr int kHome = 2, kDest = 9;
    int caravan = -1;
    // The home city of the caravan's nation and the destination 20 columns
    // east; their net trades; the destination's body and owner.
    void cities(int nation, int home_trade, int dest_trade, int dest_owner, bool same_body) {
        for (int u = 0; u < city_kit::kSlots; ++u) g_units[nation][u].type() = kFree;
        city(kHome, nation, 10, 10, 5);
        city(kDest, dest_owner, 30, 10, 5);
        g_cities[kHome].netTrade() = static_cast<uint8_t>(home_trade);
        g_cities[kDest].netTrade() = static_cast<uint8_t>(dest_trade);
        square(10, 10).body = 1;
        square(30, 10).body = same_body ? 1 : 2;
        caravan = unit(nation, 27, 30, 10, kHome);
        sync_world();
    }
    int16_t route(int nation, int dest = kDest) {
        return static_cast<int16_t>(call_c(kSite, EstablishTradeRoute, static_cast<int16_t>(nation),
                                           static_cast<int16_t>(caravan),
                                           static_cast<int16_t>(dest)));
    }
};

// The revenue: (distance + 10) x the two net trades / 24, halved on one
// body and halved again for an own destination, a third off for each of the
// two advances the destination's owner knows; paid in gold and research.
TEST_F(TradeRouteTest, TheRouteIsPaidOnceInGoldAndResearch) {
    struct Case {
        const char *what;
        bool same_body, own, advances;
        int revenue;
    };
    const Case cases[] = {
        {"foreign, another body", false, false, false, 30},
        {"foreign, the same body", true, false, false, 15},
        {"own, the same body", true, true, false, 7},
        {"both advances", false, false, true, 14},
    };
    ASSERT_EQ(call_c(kSite, MapDistance, int16_t{30}, int16_t{10}, int16_t{10}, int16_t{10}), 20);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const int owner = k.own ? kWinner : kLoser;
        known[owner].reset();
        known[owner][49] = known[owner][38] = k.advances;
        cities(kWinner, 10, 14, owner, k.same_body);
        g_treasury[kWinner] = 100;
        g_zanResearchProgress[kWinner] = 40;
        EXPECT_EQ(route(kWinner), 1);
        EXPECT_EQ(g_treasury[kWinner], 100 + k.revenue);
        EXPECT_EQ(g_zanResearchProgress[kWinner], 40 + k.revenue);
        EXPECT_EQ(g_units[kWinner][caravan].type(), kFree);
    }
}

// The home city keeps the destination in place of its least worth partner
// below the route's worth (a foreign city's trade counts double).
TEST_F(TradeRouteTest, TheHomeKeepsTheRouteInPlaceOfALesserPartner) {
    struct Case {
        const char *what;
        std::vector<int> partners;  // their net trades; -1 an empty slot, 9 the destination
        int dest_trade;
        std::vector<int> after;  // slots holding the destination
    };
    const Case cases[] = {
        {"worth 5, 3, 3 against 4: slot 1", {5, 3, 3}, 2, {1}},
        {"an empty slot first", {5, -1, 1}, 2, {1}},
        {"all worth more: none", {5, 6, 7}, 2, {}},
        {"already a partner: none", {1, kDest, 1}, 2, {1}},
    };
    constexpr int kPartnerSlots[] = {20, 21, 22};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        cities(kWinner, 10, k.dest_trade, kLoser, false);  // foreign: worth 2 x 2 = 4
        for (int p = 0; p < 3; ++p) {
            if (k.partners[p] == kDest) {
                g_cities[kHome].tradePartners()[p] = kDest;
            } else if (k.partners[p] < 0) {
                g_cities[kHome].tradePartners()[p] = kFree;
            } else {
                city(kPartnerSlots[p], kWinner, 50 + p, 30, 2);  // own: worth its trade
                g_cities[kPartnerSlots[p]].netTrade() = static_cast<uint8_t>(k.partners[p]);
                g_cities[kHome].tradePartners()[p] = static_cast<uint8_t>(kPartnerSlots[p]);
            }
        }
        sync_world();
        route(kWinner);
        std::vector<int> holding;
        for (int p = 0; p < 3; ++p)
            if (g_cities[kHome].tradePartners()[p] == kDest) holding.push_back(p);
        EXPECT_EQ(holding, k.after);
    }
}

// The human is told; a caravan without a home city is used up without pay.
TEST_F(TradeRouteTest, TheHumanIsToldAndAHomelessCaravanIsUsedUp) {
    cities(kHuman, 10, 14, kLoser, false);
    g_treasury[kHuman] = 0;
    route(kHuman);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, list_entry(142, caravan & 7) + text(0x079A) + city_name(kHome) +
                                 text(0x07A9) + city_name(kDest) + text(0x07B6) + "30" +
                                 text(0x07DA));

    shown.clear();
    cities(kHuman, 10, 14, kLoser, false);
    g_units[kHuman][caravan].homeCity() = kFree;
    g_treasury[kHuman] = 0;
    EXPECT_EQ(route(kHuman), 1);
    EXPECT_EQ(g_treasury[kHuman], 0);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(g_units[kHuman][caravan].type(), kFree);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(g_cities[kHome].tradePartners()[p], kFree);
}

}  // namespace capture_test_cpp
