// The power ranking: each nation's power, its rank (a tie to the lower
// slot, the dead last), the history of power and war every four turns up to
// turn 599, and the runaway leader against whom the rivals turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "tests/game/turn/turn_kit.h"

namespace ranking_test_cpp {

using namespace gv;

// The tests write the nations' state straight into the game globals, call rank() and read the
// results back from the same globals, so all inputs must be in place before that call.
class RankingTest : public TurnKit {
  protected:
    void rank() { call_c(kSite, UpdateZanPowerRanking); }
    static int16_t cost(int t) { return g_unitTypes[t].cost(); }
    // Picks a type by its cost in the loaded table, so that no test depends on a fixed type
    // number. Type 25 is passed over because holding one affects the runaway check, as the last
    // case of the last test shows. The result is -1 if no type costs more than c, so check it
    // before using it as an index.
    static int first_type_of_cost_above(int16_t c) {
        for (int t = 0; t < 28; ++t)
            if (cost(t) > c && t != 25) return t;
        return -1;
    }
};

// The power as the ranking counts it, written from its rule.
int32_t model_power(int n) {
    int32_t p = g_zanTechCount[n] + 8 * g_zanTotalCitySize[n] + g_treasury[n] / 32;
    for (int t = 0; t < 28; ++t) p += g_activeUnits[n][t] * g_unitTypes[t].cost();
    // A slot whose bit is clear in the alive mask counts 0 whatever it owns, so the mask must be
    // set before this is called.
    return (g_aliveZansMask & (1 << n)) != 0 ? p : 0;
}

TEST_F(RankingTest, PowerRanksAndHistoriesFollowThePlainRule) {
    // The fixed seed gives the same rounds on every run, so the round number in a failure's trace
    // is enough to find it again.
    std::mt19937 rng(68);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        g_gameTurn = static_cast<int16_t>(rng() % 700);
        g_aliveZansMask = static_cast<int16_t>(rng() & 0xFF);
        std::array<int32_t, 8> power{};
        for (int n = 1; n < 8; ++n) {
            g_zanTechCount[n] = static_cast<int16_t>(rng() % 4 == 0 ? 5 : rng() % 80);
            g_zanTotalCitySize[n] = static_cast<int16_t>(rng() % 4 == 0 ? 2 : rng() % 200);
            g_treasury[n] = static_cast<int16_t>(rng() % 30000);
            for (int t = 0; t < 28; ++t)
                g_activeUnits[n][t] = static_cast<int16_t>(rng() % 3 == 0 ? rng() % 12 : 0);
            // The mask leaves bits above the low two set at random, to show that they do not
            // affect the war test below: 0x101 counts as war, 0x102 does not.
            for (int j = 0; j < 8; ++j)
                g_diplomacyStatus[n][j] = static_cast<int16_t>(rng() & 0x1C3);
            power[n] = model_power(n);
        }
        // Ties happen: two slots made equal in some rounds.
        if (round % 3 == 0) {
            for (int t = 0; t < 28; ++t) g_activeUnits[6][t] = g_activeUnits[2][t];
            g_zanTechCount[6] = g_zanTechCount[2];
            g_zanTotalCitySize[6] = g_zanTotalCitySize[2];
            g_treasury[6] = g_treasury[2];
            // Worked out again after the copy, since slot 6 may be dead while slot 2 lives; then
            // the two do not tie.
            power[6] = model_power(6);
        }
        // Four turns share a record: turns 8 to 11 give 2, and turn 599 gives 149. From turn 600
        // on the record is 150 or more, and only the ranks are checked.
        const int16_t record = static_cast<int16_t>(g_gameTurn / 4);
        std::array<uint8_t, 8> power_before{}, war_before{};
        for (int n = 0; n < 8 && record < 150; ++n) {
            // Marker values show which entries rank() writes; slot 0 must still hold its marker
            // afterwards.
            g_powerHistory[record][n] = 0xAB;
            g_warStatusHistory[record][n] = 0xCD;
            power_before[n] = 0xAB;
            war_before[n] = 0xCD;
        }
        rank();

        // Ranks: the largest power first, a tie to the lower slot.
        std::array<int, 7> order{1, 2, 3, 4, 5, 6, 7};
        // The stable sort keeps equal powers in slot order: if 2 and 6 tie for the lead, 2 gets
        // rank 7 and 6 gets rank 6.
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return power[a] > power[b]; });
        for (int i = 0; i < 7; ++i) EXPECT_EQ(g_zanRank[order[i]], 7 - i) << "nation " << order[i];

        if (record >= 150) continue;
        for (int n = 1; n < 8; ++n) {
            if (g_gameTurn <= 599) {
                // An entry is one byte, so a power of 2040 or more is stored as 255.
                EXPECT_EQ(g_powerHistory[record][n], std::clamp<int32_t>(power[n] / 8, 0, 255))
                    << n;
                uint8_t war = 0;
                // Built from the statuses as they stand after rank(), because the ranking itself
                // can change them.
                for (int j = 0; j < 8; ++j)
                    if ((g_diplomacyStatus[n][j] & 3) == 1)
                        war = static_cast<uint8_t>(war | (1 << j));
                EXPECT_EQ(g_warStatusHistory[record][n], war) << n;
            } else {
                EXPECT_EQ(g_powerHistory[record][n], power_before[n]);
                EXPECT_EQ(g_warStatusHistory[record][n], war_before[n]);
            }
        }
        EXPECT_EQ(g_powerHistory[record][0], power_before[0]) << "the barbarians have no history";
    }
}

TEST_F(RankingTest, APowerOfManyAdvancesCitiesGoldAndUnits) {
    const int t = first_type_of_cost_above(0);
    ASSERT_GE(t, 0);
    g_aliveZansMask = 0xFF;
    g_gameTurn = 8;
    g_zanTechCount[3] = 12;
    g_zanTotalCitySize[3] = 20;
    g_treasury[3] = 640;
    g_activeUnits[3][t] = 10;
    rank();
    // 8 * 20 cities' size gives 160 and 640 / 32 gold gives 20, so the power is 192 plus the
    // units' cost; turn 8 puts it in record 2.
    const int32_t p = 12 + 160 + 20 + 10 * cost(t);
    EXPECT_EQ(g_powerHistory[2][3], std::min<int32_t>(p / 8, 255));
    EXPECT_EQ(g_zanRank[3], 7);
    // The others are equal at 0: ranks 6 down to 1 in slot order.
    EXPECT_EQ(g_zanRank[1], 6);
    EXPECT_EQ(g_zanRank[7], 1);
}

TEST_F(RankingTest, TheRunawayLeaderFromTurn201) {
    struct Case {
        int16_t turn;
        int16_t cities;
        int16_t mass_units;
        bool runaway;
    };
    // Each refused case misses by one condition: turn 200 instead of 201, four cities instead of
    // five, or a single unit of type 25.
    const Case cases[] = {
        {200, 5, 0, false},
        {201, 5, 0, true},
        {201, 4, 0, false},
        {300, 9, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "turn " << c.turn << " cities " << c.cities);
        g_aliveZansMask = 0xFF;
        g_gameTurn = c.turn;
        for (int n = 1; n < 8; ++n) {
            g_zanTechCount[n] = static_cast<int16_t>(n);
            g_zanCityCount[n] = static_cast<int16_t>(n == 2 ? 1 : 3);
            // Cleared for each case, as the runaway case leaves changed statuses behind.
            for (int j = 0; j < 8; ++j) g_diplomacyStatus[n][j] = 0;
        }
        // Set after the loop, which gives every slot a small count; 90 advances put the human
        // first in each case.
        g_zanTechCount[kHuman] = 90;
        g_zanCityCount[kHuman] = c.cities;
        g_activeUnits[kHuman][25] = c.mass_units;
        g_diplomacyStatus[1][kHuman] = 0x02;  // at peace with the human
        g_diplomacyStatus[2][kHuman] = 0x02;
        // Neither 0 nor 1, so the check passes only if rank() writes the flag in both outcomes.
        g_humanIsRunawayLeader = 7;
        rank();
        EXPECT_EQ(g_zanRank[kHuman], 7);
        EXPECT_EQ(g_humanIsRunawayLeader, c.runaway ? 1 : 0);
        // A rival at peace cancels it, the others go to war; one of a
        // single city is left alone.
        EXPECT_EQ(g_diplomacyStatus[1][kHuman], c.runaway ? 0x102 : 0x02);
        EXPECT_EQ(g_diplomacyStatus[2][kHuman], 0x02);
        EXPECT_EQ(g_diplomacyStatus[5][kHuman], c.runaway ? 0x01 : 0x00);
        EXPECT_EQ(g_diplomacyStatus[kHuman][kHuman], 0);
    }
}

}  // namespace ranking_test_cpp
