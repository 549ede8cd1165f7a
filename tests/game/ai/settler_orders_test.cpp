// The computer's settlers: founding near the human, work on their cities'
// squares, pollution, roads, wandering into empty regions, joining a city.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"
#include "tests/game/ai/orders_kit.h"

namespace settler_orders_test_cpp {

using namespace gv;

constexpr int kSettlers = 0;
// Terrain numbers as passed to fill_terrain(); the tests reason about the work a terrain allows,
// so a changed number changes the expected order too.
constexpr int kMeadow = 1;
constexpr int kUplands = 4;
constexpr int kWoods = 3;
constexpr uint8_t kCityRoad = 0x09;

// Adds nothing to OrdersTest; it gives these tests a suite name of their own.
class SettlerOrdersTest : public OrdersTest {};

// The key 'b' stands for joining when the settler is on its city's square. Sizes 9 and 10 pin the
// limit from both sides, and the later steps check the way back to the city and the count of
// cities that allows it.
TEST_F(SettlerOrdersTest, ASettlerJoinsItsCityWhileTheCityIsSmallEnough) {
    g_gameRuleFlags = 0;
    g_bodyCitySiteCounts[kLandBody] = 8;  // one eighth: 1
    // Two cities are more than the eighth (8 / 8 = 1), so joining is open. With one city, set
    // further down, 1 is not above 1 and the settler is no longer sent back.
    g_zanCitiesPerContinent[kAi][kLandBody] = 2;
    struct Case {
        int size;
        bool joins;
    };
    for (const Case c : {Case{9, true}, Case{10, false}}) {
        remove_all_units();
        put_city(0, kAi, 30, 20, c.size);
        set_improvements(30, 20, kCityRoad);
        const int16_t u = place(kAi, kSettlers, 30, 20);
        EXPECT_EQ(order(u) == 'b', c.joins) << "size " << c.size;
    }
    // Outside the city it goes back to it.
    remove_all_units();
    // The loop left the city at size 10, which takes no settler; 9 opens it again.
    g_cities[0].size() = 9;
    set_improvements(33, 20, 0x08);
    const int16_t u = place(kAi, kSettlers, 33, 20);
    EXPECT_EQ(order(u), 0);
    EXPECT_EQ(goto_of(u), std::make_pair(30, 20));
    // With as few cities as an eighth of the sites it looks further.
    g_zanCitiesPerContinent[kAi][kLandBody] = 1;
    // The order before wrote column 30. Without this reset the old goto would still stand and the
    // next check could not tell whether a new one was given.
    g_units[kAi][u].gotoX() = 0xFF;
    order(u);
    EXPECT_EQ(goto_of(u).first, 0xFF);
}

// With the rule flags at 0 the settler still answers with a road or pollution key, but must get
// there without asking ChooseSettlerWorkForSquare, which is why that function is watched and its
// call list expected empty.
TEST_F(SettlerOrdersTest, WithoutSettlerWorkSettlersStillBuildRoadsAndCleanPollution) {
    g_gameRuleFlags = 0;
    put_city(0, kAi, 30, 20, 5);
    fill_terrain(25, 15, 35, 25, kMeadow);
    struct Case {
        const char *what;
        uint8_t improvements;
        int16_t key;
    };
    // The pollution case is 0x40 with the road bit 0x08, so no road is left to build there and 'p'
    // is the one work expected.
    const Case cases[] = {
        {"open land two from the city", 0x00, 'r'},
        {"pollution", 0x48, 'p'},
        {"irrigated, without a road", 0x02, 'r'},
    };
    watch(FR_ChooseSettlerWorkForSquare, {2, 2});
    for (const Case &c : cases) {
        remove_all_units();
        set_improvements(32, 20, c.improvements);
        const int16_t u = place(kAi, kSettlers, 32, 20);
        EXPECT_EQ(order(u), c.key) << c.what;
        EXPECT_TRUE(calls_of({"ChooseSettlerWorkForSquare"}).empty()) << c.what;
    }
}

// The settler stands at (31, 20), next to its city at (30, 20). It starts with a goto to column
// 40, and the case also checks that local work makes it drop that goto.
TEST_F(SettlerOrdersTest, BesideItsCityASettlerMinesIrrigatesOrBuildsARoad) {
    put_city(0, kAi, 30, 20, 5);
    struct Case {
        const char *what;
        int terrain;
        bool water;
        uint8_t improvements;
        int16_t key;
    };
    const Case cases[] = {
        {"dunes, a mine adds", 0, false, 0x00, 'm'},
        {"meadow beside the ocean", kMeadow, true, 0x00, 'i'},
        {"irrigated meadow without a road", kMeadow, false, 0x02, 'r'},
    };
    for (const Case &c : cases) {
        remove_all_units();
        fill_terrain(28, 18, 33, 23, c.terrain);
        // Columns 32 and 33 touch the settler's square, which gives the meadow its water for
        // irrigation.
        if (c.water) fill_ocean(32, 18, 33, 23);
        set_improvements(31, 20, c.improvements);
        const int16_t u = place(kAi, kSettlers, 31, 20);
        g_units[kAi][u].gotoX() = 40;
        EXPECT_EQ(order(u), c.key) << c.what;
        EXPECT_EQ(goto_of(u).first, 0xFF) << c.what << ": the goto is given up";
        // The cases share one map. The ocean's columns go back to the land body here, as
        // fill_terrain() in the next pass is given a terrain and no body.
        for (int x = 32; x <= 33; ++x)
            for (int y = 18; y <= 23; ++y) set_body(x, y, kLandBody);
    }
}

// Two squares from the city counts as far. The request names the settler's own square, not the
// city's.
TEST_F(SettlerOrdersTest, AFarSettlerAsksForAnEscort) {
    put_city(0, kAi, 30, 20, 5);
    const int16_t u = place(kAi, kSettlers, 32, 20);
    place(kAi, kSettlers, 50, 40);
    order(u);
    const std::vector<GameCall> asked = calls_of({"AddAiObjective"});
    // Stops the test here when nothing was asked, as front() of an empty vector is undefined.
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), (GameCall{"AddAiObjective", {kAi, 32, 20, 2, 2}}));
}

// Tries the eight squares around a city of size 2. Where the resource lies is asked of the game
// itself, so the test does not depend on fixed positions.
TEST_F(SettlerOrdersTest, UplandsOfASmallCityAreWorkedOnlyWithTheirResource) {
    put_city(0, kAi, 30, 20, 2);
    fill_terrain(25, 15, 35, 25, kUplands);
    auto resource = [](int x, int y) {
        return call_c(kSite, HasSpecialResource, int16_t{kUplands}, static_cast<int16_t>(x),
                      static_cast<int16_t>(y)) != 0;
    };
    std::vector<std::pair<int, int>> asked;
    // Records the squares asked about. The arguments arrive as unsigned 32-bit words, and the cast
    // to int16_t brings back a negative coordinate, such as 0xFFFF as -1.
    watch(FR_ChooseSettlerWorkForSquare, {2, 2}, [&asked](const uint32_t *a, int) {
        asked.emplace_back(static_cast<int16_t>(a[0]), static_cast<int16_t>(a[1]));
    });
    int plain = 0;
    for (int x = 29; x <= 31; ++x)
        for (int y = 19; y <= 21; ++y) {
            if (x == 30 && y == 20) continue;
            remove_all_units();
            asked.clear();
            set_improvements(x, y, 0x08);
            const int16_t u = place(kAi, kSettlers, x, y);
            order(u);
            const bool own_resource = resource(x, y);
            // Counts the squares where the negative check below really ran. If all eight had the
            // resource, the test would pass without checking anything, which the last expectation
            // rules out.
            plain += own_resource ? 0 : 1;
            const bool asked_here =
                std::find(asked.begin(), asked.end(), std::make_pair(x, y)) != asked.end();
            if (!own_resource) {
                EXPECT_FALSE(asked_here) << x << ", " << y;
            }
            const auto [gx, gy] = goto_of(u);
            // A settler may be sent to another square, but then that one must have the resource.
            if (gx != 0xFF) {
                EXPECT_TRUE(resource(gx, gy)) << "sent to " << gx << ", " << gy;
            }
        }
    EXPECT_GT(plain, 0) << "some squares without the resource were tried";
}

// The first case founds, and the other three change one value each: the copy value from 11 to 10,
// the computer's advances from 3 to 6, the difficulty from 1 to 0. Six against six is a tie, so
// the human must be strictly ahead.
TEST_F(SettlerOrdersTest, ASettlerFoundsNearAHumanWhoIsAhead) {
    g_difficultyLevel = 1;
    put_city(0, kHuman, 30, 20, 5);
    g_zanTechCount[kAi] = 3;
    g_zanTechCount[kHuman] = 6;
    struct Case {
        uint8_t copy;
        int16_t techs;
        int difficulty;
        bool founds;
    };
    // Three squares from the human's city: a copy value of 11 is enough.
    const Case cases[] = {
        {11, 3, 1, true},
        {10, 3, 1, false},
        {11, 6, 1, false},
        {11, 3, 0, false},
    };
    for (const Case &c : cases) {
        remove_all_units();
        set_site_copy(33, 20, c.copy);
        g_zanTechCount[kAi] = c.techs;
        g_difficultyLevel = static_cast<int16_t>(c.difficulty);
        set_improvements(33, 20, 0x08);
        const int16_t u = place(kAi, kSettlers, 33, 20);
        EXPECT_EQ(order(u) == 'b', c.founds)
            << "copy " << int{c.copy} << ", techs " << c.techs << ", difficulty " << c.difficulty;
    }
}

// Regions are blocks of four by four squares. The goto is the settler's own square moved by four
// times a step from the direction table, so a step of (1, -1) would give (44, 21).
TEST_F(SettlerOrdersTest, ASettlerWandersIntoAnEmptyRegionOfItsBody) {
    fill_presence(0);
    const int16_t u = place(kAi, kSettlers, 40, 25);
    EXPECT_EQ(order(u), 0);
    const auto [gx, gy] = goto_of(u);
    ASSERT_NE(gx, 0xFF);
    const int dx = gx - 40, dy = gy - 25;
    ASSERT_EQ(dx % 4, 0);
    ASSERT_EQ(dy % 4, 0);
    bool listed = false;
    // Entry 0 is left out: the draw of 20 has to land on one of the entries 1 to 20.
    for (int r = 1; r <= 20; ++r) listed |= g_dirDX[r] == dx / 4 && g_dirDY[r] == dy / 4;
    EXPECT_TRUE(listed) << dx << ", " << dy;
    EXPECT_EQ(draws(), std::vector<int32_t>{20});
}

// From (1, 1) a step to the left or up leaves the region table and is drawn again. The number of
// draws therefore varies, and the test fixes just their bound and that the goto does not fall
// below 1.
TEST_F(SettlerOrdersTest, InTheMapsCornerTheRegionStepIsDrawnUntilItStaysOnTheTable) {
    fill_presence(0);
    const int16_t u = place(kAi, kSettlers, 1, 1);
    order(u);
    const std::vector<int32_t> d = draws();
    ASSERT_FALSE(d.empty());
    for (int32_t v : d) EXPECT_EQ(v, 20);
    const auto [gx, gy] = goto_of(u);
    if (gx != 0xFF) {
        EXPECT_GE(gx, 1);
        EXPECT_GE(gy, 1);
    }
}

TEST_F(SettlerOrdersTest, ARegionOffTheTableIsNotEntered) {
    // Only blocks past the table's right edge are empty.
    const int16_t u = place(kAi, kSettlers, 78, 25);
    // The step is random, so several turns are played to give the steps past the edge a chance to
    // come up. Column 78 lies in block 78 / 4 = 19, the last of 20.
    for (int turn = 0; turn < 8; ++turn) {
        g_units[kAi][u].gotoX() = 0xFF;
        // 0x77 is a marker. A row written together with a column of 0xFF would go unnoticed if the
        // row were not compared as well.
        g_units[kAi][u].gotoY() = 0x77;
        g_units[kAi][u].x() = 78;
        g_units[kAi][u].y() = 25;
        order(u);
        EXPECT_EQ(goto_of(u), std::make_pair(0xFF, 0x77)) << "nothing written for such a block";
    }
}

TEST_F(SettlerOrdersTest, WorkBesideACityAtTheEdgeLeavesTheSiteLayerAlone) {
    // Nothing but the squares across the edge could be worth working.
    fill_terrain(0, 15, 5, 25, kWoods);
    put_city(0, kAi, 0, 20, 5);
    // In the layer sheet column 80 + 79 = 159 lies just before the layer that starts at 160, so an
    // unwrapped column -1 of that layer would fall on these squares. The value 12 shows whether
    // anything was written there.
    for (int y = 19; y <= 23; ++y) set_site(79, y, 12);
    set_improvements(0, 21, 0x08);
    const int16_t u = place(kAi, kSettlers, 0, 21);
    order(u);
    for (int y = 19; y <= 23; ++y) EXPECT_EQ(layer(80 + 79, y), 12) << "row " << y;
    const auto [gx, gy] = goto_of(u);
    if (gx != 0xFF) {
        EXPECT_LT(gx, 80);
    }
}

// Below row 49 the improvement layers hold other rows' bits: a settler in
// the last row sees no road there. Here row 0's bit 0x80 would read as a
// road south-east of it, opposite the real road north-west.
TEST_F(SettlerOrdersTest, ASettlerInTheLastRowSeesNoRoadBelowTheMap) {
    put_city(0, kAi, 30, 46, 5);
    fill_terrain(25, 40, 35, 49, kWoods);
    set_improvements(29, 48, 0x08);
    set_improvements(31, 0, 0x80);
    const int16_t u = place(kAi, kSettlers, 30, 49);
    EXPECT_NE(order(u), 'r');
    // With the road really on both sides it builds.
    set_improvements(31, 49, 0x08);
    // Takes the north-west road away, so that the pair west and east in row 49 alone accounts for
    // the road order.
    set_improvements(29, 48, 0x00);
    set_improvements(29, 49, 0x08);
    EXPECT_EQ(order(u), 'r');
}

}  // namespace settler_orders_test_cpp
