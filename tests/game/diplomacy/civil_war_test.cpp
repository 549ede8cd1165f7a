// Civil war: a nation split into a free slot by bodies or by distance, its
// gold, knowledge and units shared, and both palaces placed.
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "tests/game/diplomacy/diplomacy_kit.h"

namespace civil_war_test_cpp {

using namespace gv;

constexpr int16_t kOld = 2;
constexpr int16_t kNew = 3;  // slot 1 is taken by a unit

class CivilWarTest : public DiplomacyKit {
  protected:
    void SetUp() override {
        DiplomacyKit::SetUp();
        name_nations();
        g_gameTurn = 100;
        g_numAiOpponents = 5;
        g_aliveZansMask = (1 << 1) | (1 << kOld) | (1 << kHuman);
        for (int16_t n = 0; n < 8; ++n) {
            g_zanUnitCount[n] = 0;
            g_zanCityCount[n] = 0;
            g_zanTotalCitySize[n] = 0;
        }
        g_zanUnitCount[1] = 1;
        g_zanUnitCount[kHuman] = 1;
        watch(FR_TransferCityToZan, {2, 2, 2});
        forget_calls();
    }
    // A city of the old nation on a body; its slot is its name index.
    void city(int16_t slot, int x, int y, int size, int body, bool palace = false) {
        put_city(slot, kOld, x, y, size, palace ? 0x01 : 0x00);
        g_cities[slot].nameIndex() = static_cast<uint8_t>(slot);
        set_layer(x, y + 50, static_cast<uint8_t>(body));
        g_zanCityCount[kOld] += 1;
        g_zanTotalCitySize[kOld] += static_cast<int16_t>(size);
    }
    std::vector<int32_t> transferred() const {
        std::vector<int32_t> out;
        for (const auto &a : args_of("TransferCityToZan")) {
            EXPECT_EQ(a[1], kOld);
            EXPECT_EQ(a[2], kNew);
            out.push_back(a[0]);
        }
        return out;
    }
};

TEST_F(CivilWarTest, NoFreeSlotNoSplit) {
    city(0, 30, 20, 8, 1, true);
    for (int16_t n = 1; n < 8; ++n)
        if (n != kOld) g_zanCityCount[n] = 1;
    g_treasury[kOld] = 100;
    EXPECT_EQ(call_c(kSite, StartCivilWar, kOld), 0);
    EXPECT_EQ(g_treasury[kOld], 100);
    EXPECT_EQ(g_aliveZansMask, (1 << 1) | (1 << kOld) | (1 << kHuman));
    EXPECT_TRUE(recent().empty());
}

TEST_F(CivilWarTest, NoPalaceNoSplit) {
    city(0, 30, 20, 8, 1);
    EXPECT_EQ(call_c(kSite, StartCivilWar, kOld), 0);
    EXPECT_EQ(g_aliveZansMask & (1 << kNew), 0);
    EXPECT_TRUE(transferred().empty());
}

TEST_F(CivilWarTest, BodiesAreHandedOutAgainstTheCapitalsShare) {
    city(0, 30, 20, 8, 1, true);  // the capital
    city(1, 32, 20, 2, 1);
    city(2, 50, 20, 3, 2);
    city(3, 60, 30, 4, 3);
    g_capitalX[kOld] = 30;
    g_treasury[kOld] = 15;
    g_zanMilitaryPower[kOld] = 9;
    g_zanResearchProgress[kOld] = 77;
    g_zanTechCount[kOld] = 12;
    g_government[kOld] = 3;
    for (int16_t w = 0; w < 5; ++w)
        g_zanKnownAdvances[kOld][w] = static_cast<int16_t>(0x1111 * (w + 1));
    g_playerZanId[kNew] = 2;  // even: the other set's tribe, without a draw

    EXPECT_EQ(call_c(kSite, StartCivilWar, kOld), 1);
    EXPECT_EQ(transferred(), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(g_cities[2].owner(), kNew);
    EXPECT_EQ(g_cities[3].owner(), kNew);
    EXPECT_EQ(g_cities[1].owner(), kOld);
    EXPECT_EQ(g_zanTotalCitySize[kNew], 7);
    EXPECT_EQ(g_zanTotalCitySize[kOld], 10);
    EXPECT_NE(g_aliveZansMask & (1 << kNew), 0);
    // The tribe and its names.
    EXPECT_EQ(g_playerZanId[kNew], 10);
    EXPECT_EQ(args_of("RandomBelow"), std::vector<std::vector<int32_t>>{});
    EXPECT_EQ(g_altZanSetMask, 0);
    EXPECT_EQ(turn_text(g_leaderNames[kNew].addr), entry(140, 10));
    EXPECT_EQ(adjective(kNew), entry(148, 10));
    EXPECT_EQ(plural(kNew), entry(149, 10));
    // The announcement.
    ASSERT_EQ(dialogs_.size(), 1u);
    EXPECT_EQ(dialogs_[0].picture, 5);
    EXPECT_EQ(dialogs_[0].x, 80);
    EXPECT_EQ(dialogs_[0].y, 80);
    EXPECT_EQ(turn_text(g_textSubstParams[0].addr), adjective(kOld));
    EXPECT_EQ(turn_text(g_textSubstParams[1].addr), adjective(kNew));
    // Shares: 15 gold leaves 8 and gives 7.
    EXPECT_EQ(g_treasury[kNew], 7);
    EXPECT_EQ(g_treasury[kOld], 8);
    EXPECT_EQ(g_zanMilitaryPower[kNew], 4);
    EXPECT_EQ(g_zanMilitaryPower[kOld], 9);
    EXPECT_EQ(g_zanResearchProgress[kNew], 77);
    EXPECT_EQ(g_zanTechCount[kNew], 12);
    EXPECT_EQ(g_government[kNew], 3);
    for (int16_t w = 0; w < 5; ++w)
        EXPECT_EQ(g_zanKnownAdvances[kNew][w], g_zanKnownAdvances[kOld][w]);
    EXPECT_EQ(g_zanContactTurn[kNew], 92);
    EXPECT_EQ(g_diplomacyStatus[kOld][kNew], 0x01);
    EXPECT_EQ(g_diplomacyStatus[kNew][kOld], 0x09);
    // Palaces: the new nation's first most central city (a tie); the old
    // nation's remaining city; the falling capital keeps its owner.
    EXPECT_EQ(g_cities[2].improvements() & 1, 1u);
    EXPECT_EQ(g_cities[3].improvements() & 1, 0u);
    EXPECT_EQ(g_capitalX[kNew], 50);
    EXPECT_EQ(g_cities[1].improvements() & 1, 1u);
    EXPECT_EQ(g_capitalX[kOld], 32);
    EXPECT_EQ(g_cities[0].owner(), kOld);
}

TEST_F(CivilWarTest, TheTribeIsDrawnForAnOddTribe) {
    for (int16_t draw : {1, 0}) {
        SCOPED_TRACE(draw);
        restart();
        name_nations();
        g_gameTurn = 100;
        g_numAiOpponents = 5;
        g_aliveZansMask = (1 << 1) | (1 << kOld);
        for (int16_t n = 0; n < 8; ++n) g_zanUnitCount[n] = g_zanCityCount[n] = 0;
        g_zanUnitCount[1] = 1;
        g_altZanSetMask = 0;
        city(0, 30, 20, 8, 1, true);
        g_playerZanId[kNew] = 5;
        g_randSeed = seed_for({{2, draw}});
        watch(FR_RandomBelow, {2});
        forget_calls();
        EXPECT_EQ(call_c(kSite, StartCivilWar, kOld), 1);
        EXPECT_EQ(args_of("RandomBelow"), (std::vector<std::vector<int32_t>>{{2}}));
        EXPECT_EQ(g_playerZanId[kNew], draw == 1 ? kNew : kNew + 8);
        EXPECT_EQ(g_altZanSetMask, draw == 1 ? 0 : 1 << kNew);
    }
}

TEST_F(CivilWarTest, OnOneBodyTheFarthestCitiesGo) {
    ASSERT_EQ(g_unknownSetting42EE, 0);
    city(0, 30, 20, 6, 1, true);
    city(1, 31, 20, 2, 1);  // next to the capital: never
    city(2, 36, 20, 3, 1);
    city(3, 40, 20, 3, 1);
    g_capitalX[kOld] = 30;
    EXPECT_EQ(call_c(kSite, StartCivilWar, kOld), 1);
    // 3 x moved reaches the old total of 14 after two cities (3 x 6 = 18).
    EXPECT_EQ(transferred(), (std::vector<int32_t>{3, 2}));
    EXPECT_EQ(g_zanTotalCitySize[kNew], 6);
    EXPECT_EQ(g_zanTotalCitySize[kOld], 8);
}

TEST_F(CivilWarTest, WithNoCityFarEnoughNothingMovesAndNoPalaceIsMisplaced) {
    city(0, 30, 20, 6, 1, true);
    city(1, 31, 20, 2, 1);
    g_capitalX[kOld] = 30;
    g_capitalX[kNew] = 77;
    EXPECT_EQ(call_c(kSite, StartCivilWar, kOld), 1);
    EXPECT_TRUE(transferred().empty());
    EXPECT_EQ(g_capitalX[kNew], 77);
    EXPECT_EQ(g_cities[1].improvements() & 1, 1u);
    EXPECT_EQ(g_capitalX[kOld], 31);
}

TEST_F(CivilWarTest, UnitsFollowTheirHomesAndTheCitiesTheyStandIn) {
    // Only the units placed here: not the turn kit's settler of each nation.
    remove_all_units();
    city(0, 30, 20, 8, 1, true);
    city(2, 50, 20, 3, 2);
    city(3, 60, 30, 4, 3);
    g_capitalX[kOld] = 30;
    auto unit = [this](int x, int y, int home, uint8_t flags, int type = 1) {
        const int16_t u = place(kOld, type, x, y, flags);
        g_units[kOld][u].homeCity() = static_cast<uint8_t>(home);
        return u;
    };
    unit(50, 20, 2, 0x09);     // home and city go over: flags kept but sentry
    unit(50, 20, 0, 0x08, 2);  // its home stays: joins the city's owner fresh
    const int16_t stays = unit(30, 20, 0, 0x01);
    unit(55, 25, 3, 0x03, 3);  // a stack whose first unit's home goes over
    unit(55, 25, 0, 0x00, 4);
    unit(35, 35, 0, 0x00, 5);  // a stack that stays: homes made one
    const int16_t stranger = unit(35, 35, 3, 0x00, 6);
    (void)stranger;
    watch(FR_CreateUnit, {2, 2, 2, 2});
    forget_calls();
    EXPECT_EQ(call_c(kSite, StartCivilWar, kOld), 1);
    struct Made {
        int16_t type, x, y;
        uint8_t flags, home;
        bool operator==(const Made &) const = default;
    };
    std::vector<Made> made;
    for (int16_t u = 0; u < 128; ++u) {
        const UnitRecord r = g_units[kNew][u];
        if (r.type() == 0xFF) continue;
        made.push_back({r.type(), r.x(), r.y(), r.flags(), r.homeCity()});
    }
    ASSERT_EQ(made.size(), 4u);
    EXPECT_EQ(made[0], (Made{1, 50, 20, 0x08, made[0].home}));
    EXPECT_EQ(made[1].type, 2);
    EXPECT_EQ(made[1].flags, 0x00);
    EXPECT_EQ(made[2], (Made{3, 55, 25, 0x02, 3}));
    EXPECT_EQ(made[3], (Made{4, 55, 25, 0x02, 3}));
    // The unit in the old capital stays; the stack that stays has one home.
    EXPECT_EQ(g_units[kOld][stays].type(), 1);
    int remaining = 0;
    for (int16_t u = 0; u < 128; ++u) {
        const UnitRecord r = g_units[kOld][u];
        if (r.type() == 0xFF) continue;
        ++remaining;
        if (r.x() == 35) {
            EXPECT_EQ(r.homeCity(), 0) << "type " << int(r.type());
        }
    }
    EXPECT_EQ(remaining, 3);
}

// A unit without a home city belongs to no nation: in a city that went over
// it joins the city's new owner afresh, outside a city it stays.
TEST_F(CivilWarTest, AUnitWithoutAHomeJoinsTheCityItStandsIn) {
    city(0, 30, 20, 8, 1, true);
    city(2, 50, 20, 3, 2);
    city(3, 60, 30, 4, 3);
    g_capitalX[kOld] = 30;
    const int16_t inside = place(kOld, 1, 50, 20, 0x08);
    g_units[kOld][inside].homeCity() = 0xFF;
    const int16_t outside = place(kOld, 2, 40, 40, 0x08);
    g_units[kOld][outside].homeCity() = 0xFF;
    EXPECT_EQ(call_c(kSite, StartCivilWar, kOld), 1);
    EXPECT_EQ(transferred(), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(g_units[kOld][inside].type(), 0xFF);
    int joined = 0;
    for (int16_t u = 0; u < 128; ++u) {
        const UnitRecord r = g_units[kNew][u];
        if (r.type() == 0xFF) continue;
        ++joined;
        EXPECT_EQ(r.type(), 1);
        EXPECT_EQ(r.x(), 50);
        EXPECT_EQ(r.y(), 20);
        EXPECT_EQ(r.flags(), 0x00);
    }
    EXPECT_EQ(joined, 1);
    EXPECT_EQ(g_units[kOld][outside].type(), 2);
    EXPECT_EQ(g_units[kOld][outside].x(), 40);
    EXPECT_EQ(g_units[kOld][outside].homeCity(), 0xFF);
}

}  // namespace civil_war_test_cpp
