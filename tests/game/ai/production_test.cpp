// The computer's production and transports: cities choosing their
// production again (all of a nation's, or those on one body) with the count
// of units in production kept in step, the sea square a transport unloads
// from, and loaded transports sent toward a human city left empty.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "tests/game/ai/strategy_kit.h"

namespace production_test_cpp {

using namespace gv;

constexpr int16_t kN = 3;
constexpr int16_t kOther = 5;
using Args = std::vector<std::vector<int16_t>>;

class ProductionTest : public StrategyTest {
  protected:
    void SetUp() override {
        StrategyTest::SetUp();
        land_body(0, 0, 39, 49, 1, 2000, 60);
        land_body(40, 0, 79, 49, 2, 2000, 60);
        for (int16_t n = 0; n < 8; ++n)
            for (int16_t t = 0; t < 28; ++t) g_unitsInProduction[n][t] = 0;
    }
    static void city_building(int16_t slot, int16_t owner, int x, int y, int16_t production) {
        put_city(slot, owner, x, y);
        g_cities[slot].production() = static_cast<int8_t>(production);
    }
};

TEST_F(ProductionTest, EveryCityOfTheNationOrOfOneBodyChoosesAgain) {
    city_building(2, kN, 10, 10, 1);
    city_building(4, kOther, 12, 10, 1);
    city_building(6, kN, 50, 10, 1);
    city_building(9, kN, 30, 30, 1);
    // A free slot keeps the nation's owner byte: it is passed over.
    city_building(11, kN, 31, 30, 1);
    g_cities[11].status() = 0xFF;
    struct Case {
        int16_t body;
        Args want;
    };
    const Case cases[] = {{-1, {{2}, {6}, {9}}}, {1, {{2}, {9}}}, {2, {{6}}}, {3, {}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        forget_calls();
        call_c(kSite, AIReconsiderCityProduction, kN, c.body);
        EXPECT_EQ(args_of("ReselectCityProduction"), c.want);
    }
}

// Whatever the city chooses, the count of units in production leaves the
// type it built and follows the type it builds now; an improvement or
// wonder is in no count, nor a code beyond the unit table (only a corrupt
// saved game holds one).
TEST_F(ProductionTest, TheUnitsInProductionFollowTheNewChoice) {
    constexpr int16_t kStart = 5;
    struct Case {
        const char *what;
        int16_t before;
    };
    const Case cases[] = {
        {"a unit", 2},
        {"an improvement", -4},
        {"a wonder", -30},
        {"a code beyond the unit table", 40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        city_building(7, kN, 10, 10, c.before);
        for (int16_t n = 0; n < 8; ++n)
            for (int16_t t = 0; t < 28; ++t) g_unitsInProduction[n][t] = kStart;
        forget_calls();
        call_c(kSite, ReselectCityProduction, int16_t{7});
        EXPECT_EQ(args_of("ChooseCityProduction"), (Args{{kN, 7}}));
        const int16_t after = g_cities[7].production();
        for (int16_t n = 0; n < 8; ++n)
            for (int16_t t = 0; t < 28; ++t) {
                int16_t want = kStart;
                if (n == kN && t == c.before) --want;
                if (n == kN && t == after) ++want;
                EXPECT_EQ(g_unitsInProduction[n][t], want) << "nation " << n << ", type " << t;
            }
    }
}

TEST_F(ProductionTest, ACityOfNoNationChoosesNothing) {
    // An owner outside the nations (a corrupt saved game): nothing is
    // chosen and no count changes.
    city_building(8, 9, 12, 10, 1);
    g_unitsInProduction[kN][1] = 2;
    forget_calls();
    call_c(kSite, ReselectCityProduction, int16_t{8});
    EXPECT_TRUE(args_of("ChooseCityProduction").empty());
    EXPECT_EQ(g_cities[8].production(), 1);
    EXPECT_EQ(g_unitsInProduction[kN][1], 2);
}

// The transport at (20, 20) in a sea; land around, units here and there.
class UnloadingTest : public ProductionTest {
  protected:
    int16_t unloading(int16_t x = 20, int16_t y = 20) {
        return call_c(kSite, FindBestUnloadingDirection, kN, x, y);
    }
};

TEST_F(UnloadingTest, ATransportFarFromLandStaysWhereItIs) {
    fill_terrain(0, 0, 79, 49, kOcean);
    EXPECT_EQ(unloading(), 0);
    // Land two squares north: the squares north of the transport see it,
    // north (1) first.
    set_terrain(20, 18, plain_land());
    EXPECT_EQ(unloading(), 1);
    // Land at (21, 21): the own square, east and south see it once each;
    // the own square wins the tie.
    fill_terrain(0, 0, 79, 49, kOcean);
    set_terrain(21, 21, plain_land());
    EXPECT_EQ(unloading(), 0);
}

TEST_F(UnloadingTest, TheSquareWithMostFreeLandAroundIsChosen) {
    fill_terrain(0, 0, 79, 49, kOcean);
    // A coast from column 22 on: north-east, east and south-east of the
    // transport each see three land squares; north-east (2) comes first.
    fill_terrain(22, 0, 79, 49, plain_land());
    EXPECT_EQ(unloading(), 2);
    // A ship on (21, 19) makes it no place to go: east (3).
    place(kOther, 16, 21, 19);
    EXPECT_EQ(unloading(), 3);
    // A unit on the land (22, 20) takes a square from east and south-east
    // alike: east stays first.
    place(kOther, 2, 22, 20);
    EXPECT_EQ(unloading(), 3);
    // One on (22, 22) as well: south-east has 1 left, east 2.
    place(kOther, 2, 22, 22);
    EXPECT_EQ(unloading(), 3);
    // The transport's own square is taken even with units on it.
    place(kN, 16, 21, 20);
    EXPECT_EQ(unloading(21, 20), 0);
}

TEST_F(UnloadingTest, NoOceanSquareGivesMinusOne) {
    EXPECT_EQ(unloading(), -1);
}

TEST_F(UnloadingTest, TheHumansClaimedSquaresDoNotCountInPeace) {
    fill_terrain(0, 0, 79, 49, kOcean);
    // Land west of the transport (column 18) and east (column 22).
    fill_terrain(18, 0, 18, 49, plain_land());
    fill_terrain(22, 0, 22, 49, plain_land());
    // The eastern coast belongs to the human's city sites.
    for (int y = 0; y < 50; ++y) set_site(22, y, kHuman);
    // Without peace both coasts count alike: north-east (2) first.
    EXPECT_EQ(unloading(), 2);
    // In peace the human's coast counts nothing: south-west (6) is the
    // first square of the other coast.
    set_peace(kN, kHuman);
    EXPECT_EQ(unloading(), 6);
    // The human's sites on the west coast instead: north-east again.
    for (int y = 0; y < 50; ++y) {
        set_site(22, y, 0);
        set_site(18, y, kHuman);
    }
    EXPECT_EQ(unloading(), 2);
}

// At the map's east and west edges the squares across the edge are those
// of the other edge (the columns wrap), and a row off the map is neither a
// sea square nor land. Read unwrapped, the squares past the edges held
// phantom land (terrain code 0 outside the buffer, the site layer's bytes
// east of column 79), and the transport's own square won with three of them.
TEST_F(UnloadingTest, AtTheMapEdgeColumnsWrapAndRowsOffTheMapCountForNothing) {
    struct Case {
        const char *what;
        int land_x, land_y;  // the only land square
        int16_t x, y;        // the transport
        int16_t want;
    };
    const Case cases[] = {
        // Column 1's squares north-east, east and south-east see it.
        {"land two east of column 0", 2, 20, 0, 20, 2},
        // Across the west edge: column 79's squares south-west, west and
        // north-west see it.
        {"land across the west edge", 78, 20, 0, 20, 6},
        // Across the east edge: column 0's squares north-east first.
        {"land across the east edge", 1, 20, 79, 20, 2},
        {"the east edge, land west of it", 77, 20, 79, 20, 6},
        // In row 0 the row above is no land: the squares of row 1 that see
        // the land, south-east first.
        {"row 0, land two rows south", 20, 2, 20, 0, 4},
        {"row 49, land two rows north", 20, 47, 20, 49, 1},
        // No land anywhere near an edge: the own square, count 0.
        {"no land near row 0", 60, 30, 20, 0, 0},
        {"no land near column 0", 60, 30, 0, 25, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fill_terrain(0, 0, 79, 49, kOcean);
        set_terrain(c.land_x, c.land_y, plain_land());
        EXPECT_EQ(unloading(c.x, c.y), c.want);
    }
    // A unit across the edge takes that square as it takes any other: with
    // a ship on (79, 21) south-west is no place to go, west comes next.
    fill_terrain(0, 0, 79, 49, kOcean);
    set_terrain(78, 20, plain_land());
    place(kOther, 16, 79, 21);
    EXPECT_EQ(unloading(0, 20), 7);
    // The human's claims across the edge are read there too: two claimed
    // land squares west of the edge outweigh one east of the transport,
    // unless the nation is at peace with the human.
    remove_all_units();
    fill_terrain(0, 0, 79, 49, kOcean);
    fill_terrain(78, 19, 78, 20, plain_land());
    set_site(78, 19, kHuman);
    set_site(78, 20, kHuman);
    set_terrain(2, 20, plain_land());
    EXPECT_EQ(unloading(0, 20), 7);
    set_peace(kN, kHuman);
    EXPECT_EQ(unloading(0, 20), 2);
}

class TransportsTest : public ProductionTest {
  protected:
    void SetUp() override {
        ProductionTest::SetUp();
        sea_body(20, 0, 39, 49, 3);
        boat = first_type([](int t) {
            return unit_value(t, UnitField::kDomain) == 2 &&
                   unit_value(t, UnitField::kCapacity) > 0;
        });
        warship = first_type([](int t) {
            return unit_value(t, UnitField::kDomain) == 2 &&
                   unit_value(t, UnitField::kCapacity) == 0;
        });
        ASSERT_GE(boat, 0);
        ASSERT_GE(warship, 0);
        put_city(12, kHuman, 40, 20);
    }
    int boat = -1;
    int warship = -1;
};

TEST_F(TransportsTest, LoadedTransportsAtSeaWithinReachAreSent) {
    const int16_t moves = unit_value(boat, UnitField::kMoves);
    const int16_t reach = static_cast<int16_t>(3 * moves);
    struct Case {
        const char *what;
        int16_t nation;
        int type;
        int x, y;
        bool loaded, peace;
        bool sent;
    };
    const std::vector<Case> cases = {
        {"loaded, within reach", kN, boat, 39, 20, true, false, true},
        {"just out of reach", kN, boat, 40 - reach, 20, true, false, false},
        {"just within reach", kN, boat, 41 - reach, 20, true, false, true},
        {"empty", kN, boat, 39, 20, false, false, false},
        {"a nation at peace with the human", kN, boat, 39, 20, true, true, false},
        {"on land", kN, boat, 41, 20, true, false, false},
        {"a warship", kN, warship, 39, 20, true, false, false},
        {"the human's own", kHuman, boat, 39, 20, true, false, false},
        {"the barbarians'", 0, boat, 39, 20, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        g_diplomacyStatus[kN][kHuman] = c.peace ? 0x03 : 0x01;
        const int16_t u = place(c.nation, c.type, c.x, c.y, 0x01);
        if (c.loaded) place(c.nation, 2, c.x, c.y);
        call_c(kSite, SendAITransportsToEmptyCity, int16_t{12});
        EXPECT_EQ(goto_of(c.nation, u).first, c.sent ? 40 : 0xFF);
        if (c.sent) {
            EXPECT_EQ(goto_of(c.nation, u).second, 20);
        }
        // Its orders stay.
        EXPECT_EQ(g_units[c.nation][u].flags(), 0x01);
    }
}

}  // namespace production_test_cpp
