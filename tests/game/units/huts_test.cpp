// Tribal villages: each outcome with fixed draws (a city, an advance, 50
// gold, a band of barbarians, a unit), the distance to the nearest city and
// the site value that decide between them, the year that withholds
// advances, the band's size by the finder's cities, its places (only empty
// land, across the seam too), and who finds nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"
#include "rt/rt_rand.h"
#include "tests/game/map/world_model.h"
#include "tests/game/units/units_kit.h"

namespace huts_test_cpp {

using namespace gv;

constexpr int kComputer = 3;
constexpr int kAdvances = 72;
constexpr int16_t kHeavy = 3;
constexpr int16_t kLight = 6;

class HutsTest : public UnitsTest {
  protected:
    void SetUp() override {
        UnitsTest::SetUp();
        if (game_is_standin("FoundCity"))
            add_double("FoundCity", [](const uint32_t *, int) { return 0u; });
        else
            watch(FR_FoundCity, {2, 2, 2, 2, 2});
        for (const char *name : {"RemoveAiStrategicGoalsNear", "ShowCityFoundedAnimation"})
            if (game_is_standin(name)) add_double(name);
        // A computer's new advance may open a leader's audience: none here.
        if (game_is_standin("RequestLeaderAudience"))
            add_double("RequestLeaderAudience", [](const uint32_t *, int) { return 0xFFFFu; });
        // What a new advance sets going elsewhere: the replay, the lore.
        for (const char *name : {"AddReplayEvent", "ShowZanloreEntry"})
            if (game_is_standin(name)) add_double(name);
        close_lore_pages();
        walker = first_type([](int t) { return t > 0 && unit_value(t, UnitField::kDomain) == 0; });
        plane = first_type([](int t) { return unit_value(t, UnitField::kDomain) == 1; });
        g_gameYear = -2000;
        g_gameTurn = 5;
        for (int n = 0; n < 8; ++n) {
            g_zanCityCount[n] = 1;
            g_treasury[n] = 100;
        }
    }
    // Restarts the run-time generator so that its draws below the given
    // bounds come out as wanted, in order.
    void fix_draws(const std::vector<std::pair<int16_t, int16_t>> &wanted) {
        for (uint32_t seed = 0; seed < 0x10000; ++seed) {
            ModelDraws m;
            m.state = seed;
            bool all = true;
            for (const auto &[below, value] : wanted) all = all && m.below(below) == value;
            if (!all) continue;
            call_c(kSite, rt_srand, static_cast<uint16_t>(seed));
            return;
        }
        FAIL() << "no seed gives these draws";
    }
    void set_site(int x, int y, uint8_t value) { set_layer(x + 80, y, value); }
    void hut(int nation, int16_t unit) {
        forget_calls();
        dialogs_.clear();
        call_c(kSite, ResolveTribalHut, static_cast<int16_t>(nation), unit);
    }
    std::string text(const char *at) const { return facts().str(std::string("units.text_") + at); }
    // The barbarians' units: their squares in slot order.
    static std::vector<std::pair<int, int>> barbarians() {
        std::vector<std::pair<int, int>> v;
        for (int s = 0; s < 128; ++s) {
            const UnitRecord u = g_units[0][s];
            if (u.type() != 0xFF) v.push_back({u.x(), u.y()});
        }
        return v;
    }
    int walker = 0;
    int plane = 0;
};

// Each outcome by its draw, distance and site value, with its message (to
// the human only) and its effect.
TEST_F(HutsTest, EachOutcomeWithFixedDraws) {
    struct Case {
        const char *what;
        int16_t draw;
        bool near_city;
        uint8_t site;
        const char *message;
    };
    const Case cases[] = {
        {"0, far, site 5: a city", 0, false, 0x25, "41F1"},
        {"0, far, site 7: a city", 0, false, 0x07, "41F1"},
        {"0, far, site 4: gold", 0, false, 0x0C, "4248"},
        {"0, near: a unit", 0, true, 0x07, "42AA"},
        {"2: gold", 2, false, 0x07, "4248"},
        {"2, near: gold", 2, true, 0x07, "4248"},
        {"3, far: barbarians", 3, false, 0, "427F"},
        {"3, near: a unit", 3, true, 0, "42AA"},
    };
    for (const int nation : {kHuman, kComputer}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", nation " << nation);
            remove_all_units();
            for (int i = 0; i < 128; ++i) g_cities[i].status() = 0xFF;
            g_treasury[nation] = 100;
            // A city 3 squares away (near) or 4 (far), of another nation.
            put_city(5, 6, c.near_city ? 33 : 34, 20);
            const int16_t u = place(nation, walker, 30, 20);
            set_site(30, 20, c.site);
            fix_draws({{4, c.draw}, {2, 1}});
            hut(nation, u);
            const bool human = nation == kHuman;
            if (human) {
                ASSERT_EQ(dialogs_.size(), 1u);
                EXPECT_EQ(dialogs_[0].text, text(c.message));
                EXPECT_EQ(dialogs_[0].x, 100);
                EXPECT_EQ(dialogs_[0].y, 80);
            } else {
                EXPECT_TRUE(dialogs_.empty());
            }
            // A new city of a nation the computer plays chooses its
            // production, whose lines are composed in the message text
            // after the hut's message.
            const bool chosen = (g_humanZansMask >> nation & 1) == 0 &&
                                std::string(c.message) == "41F1" && !game_is_standin("FoundCity");
            if (!chosen) {
                EXPECT_EQ(memory_text(g_messageText.addr), text(c.message));
            }
            const std::string m = c.message;
            EXPECT_EQ(g_treasury[nation], m == "4248" ? 150 : 100);
            std::vector<GameCall> founded;
            if (m == "41F1")
                founded.push_back({"FoundCity", {static_cast<uint32_t>(nation), 0, 30, 20, 1}});
            EXPECT_EQ(calls_of({"FoundCity"}), founded);
            // A unit of its own: a heavy one on the second draw's 1.
            int own = 0;
            for (int s = 0; s < 128; ++s) {
                const UnitRecord r = g_units[nation][s];
                if (s != u && r.type() != 0xFF) {
                    ++own;
                    EXPECT_EQ(r.type(), kHeavy);
                    EXPECT_EQ(r.x(), 30);
                    EXPECT_EQ(r.y(), 20);
                }
            }
            EXPECT_EQ(own, m == "42AA" ? 1 : 0);
            EXPECT_EQ(barbarians().empty(), m != "427F");
            // The draws: the outcome's, then the unit's after its message.
            const std::vector<int32_t> drawn =
                m == "42AA" ? std::vector<int32_t>{4, 2} : std::vector<int32_t>{4};
            EXPECT_EQ(draws(), drawn);
        }
    }
}

// With no city anywhere the village counts as far from cities: a site
// value of 5 gives a city, not a unit. The village stands on the square the
// bytes before the first city record name, where a search that found no
// city would measure from.
TEST_F(HutsTest, WithNoCityAnywhereTheVillageIsFarFromCities) {
    const int x = mem_rd8(g_cities.addr - 24) % 80;
    const int y = mem_rd8(g_cities.addr - 23) % 50;
    const int16_t u = place(kHuman, walker, x, y);
    set_site(x, y, 5);
    fix_draws({{4, 0}});
    hut(kHuman, u);
    EXPECT_EQ(calls_of({"FoundCity"}).size(), 1u);
}

// An advance on the first draw's 1, except on turn 0 and after the year
// 1000 (gold then); the search takes the first advance from the draw on
// that the nation lacks and whose prerequisites it knows, wrapping from 71
// to 0. (Advance 71 never counts as known: it is given whenever its
// prerequisites are known.)
TEST_F(HutsTest, AnAdvanceOnlyInTheEarlyYears) {
    const std::vector<int64_t> &pre = facts().nums("rules.advance_prerequisites");
    // The nation lacks only a prerequisite of advance 71: the search from
    // 71 passes it by and comes round to that prerequisite.
    const int lacking = static_cast<int>(pre[2 * 71]);
    ASSERT_GE(lacking, 0);
    ASSERT_LT(lacking, 71);
    ASSERT_NE(pre[static_cast<size_t>(2 * lacking)], 71);
    ASSERT_NE(pre[static_cast<size_t>(2 * lacking + 1)], 71);
    struct Case {
        int16_t turn, year;
        bool advance;
    };
    for (const Case c : {Case{5, -2000, true}, Case{0, -4000, false}, Case{300, 1000, true},
                         Case{310, 1010, false}}) {
        SCOPED_TRACE(testing::Message() << c.turn << " " << c.year);
        remove_all_units();
        g_gameTurn = c.turn;
        g_gameYear = c.year;
        g_treasury[kComputer] = 100;
        for (int w = 0; w < 5; ++w) g_zanKnownAdvances[kComputer][w] = static_cast<int16_t>(-1);
        g_zanKnownAdvances[kComputer][lacking / 16] =
            static_cast<int16_t>(~(1 << (lacking % 16)) & 0xFFFF);
        const int16_t u = place(kComputer, walker, 30, 20);
        fix_draws({{4, 1}, {72, 71}});
        watch(FR_GiveAdvance, {2, 2, 2});
        hut(kComputer, u);
        const std::vector<GameCall> given = calls_of({"GiveAdvance"});
        if (c.advance) {
            EXPECT_EQ(memory_text(g_messageText.addr), text("4218"));
            ASSERT_EQ(given.size(), 1u);
            EXPECT_EQ(given[0].args,
                      (std::vector<uint32_t>{kComputer, static_cast<uint32_t>(lacking), 0}));
            const std::vector<int32_t> drawn = draws();
            ASSERT_GE(drawn.size(), 2u);
            EXPECT_EQ(drawn[0], 4);
            EXPECT_EQ(drawn[1], 72);
            EXPECT_EQ(g_treasury[kComputer], 100);
        } else {
            EXPECT_EQ(memory_text(g_messageText.addr), text("4248"));
            EXPECT_TRUE(given.empty());
            EXPECT_EQ(g_treasury[kComputer], 150);
        }
    }
}

// The band: every step-th neighbour from north, the step 3 for one city,
// 2 for two, 1 for three and more; only empty land without a city; each
// unit seen by the finder; across the seam for a village on column 0. A
// nation without cities gets a unit instead.
TEST_F(HutsTest, TheBandGrowsWithTheFindersCities) {
    struct Case {
        int16_t cities;
        std::vector<int16_t> directions;
    };
    const Case cases[] = {
        {1, {1, 4, 7}},
        {2, {1, 3, 5, 7}},
        {3, {1, 2, 3, 4, 5, 6, 7, 8}},
        {9, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cities);
        remove_all_units();
        g_zanCityCount[kComputer] = c.cities;
        const int16_t u = place(kComputer, walker, 30, 20);
        fix_draws({{4, 3}});
        hut(kComputer, u);
        std::vector<std::pair<int, int>> expected;
        for (const int16_t d : c.directions) expected.push_back({30 + g_dirDX[d], 20 + g_dirDY[d]});
        EXPECT_EQ(barbarians(), expected);
        for (int s = 0; s < static_cast<int>(expected.size()); ++s)
            EXPECT_NE(g_units[0][s].seenBy() & (1 << kComputer), 0);
    }
    // On a coast and by a foreign unit, fewer units; the type by the
    // ground's move cost. (A city beside the village would be near it: a
    // unit instead of the band.)
    remove_all_units();
    g_zanCityCount[kComputer] = 3;
    fill_terrain(29, 19, 31, 19, kOcean);  // north-west, north, north-east
    place(6, walker, 31, 20);              // east
    const std::vector<int64_t> &terrain = facts().nums("rules.terrain");
    const int16_t south_type =
        terrain[static_cast<size_t>(8 * g_terrainByMapColor[layer(30, 21)])] < 3 ? kLight : kHeavy;
    const int16_t u = place(kComputer, walker, 30, 20);
    fix_draws({{4, 3}});
    hut(kComputer, u);
    EXPECT_EQ(barbarians(),
              (std::vector<std::pair<int, int>>{{31, 21}, {30, 21}, {29, 21}, {29, 20}}));
    EXPECT_EQ(g_units[0][1].type(), south_type);
    // No cities: a unit.
    remove_all_units();
    fill_terrain(29, 19, 31, 19, plain_land());
    g_zanCityCount[kComputer] = 0;
    const int16_t v = place(kComputer, walker, 30, 20);
    fix_draws({{4, 3}, {2, 0}});
    hut(kComputer, v);
    EXPECT_TRUE(barbarians().empty());
    EXPECT_EQ(memory_text(g_messageText.addr), text("42AA"));
}

// A village on column 0 sends the band's western units to column 79 (not
// to a column -1 past the map's edge).
TEST_F(HutsTest, TheBandCrossesTheSeam) {
    g_zanCityCount[kComputer] = 3;
    const int16_t u = place(kComputer, walker, 0, 20);
    fix_draws({{4, 3}});
    hut(kComputer, u);
    const std::vector<std::pair<int, int>> b = barbarians();
    ASSERT_EQ(b.size(), 8u);
    for (const auto &[x, y] : b) {
        EXPECT_TRUE(x == 79 || x == 0 || x == 1) << x;
        EXPECT_EQ(occupancy(x, y) & 0x08, 0x08);
    }
    EXPECT_EQ(b[6], (std::pair<int, int>{79, 20}));
}

// The barbarians and air units find nothing, and draw nothing.
TEST_F(HutsTest, BarbariansAndAirUnitsFindNothing) {
    const int16_t b = place(0, walker, 30, 20);
    hut(0, b);
    const int16_t p = place(kHuman, plane, 31, 20);
    hut(kHuman, p);
    EXPECT_TRUE(draws().empty());
    EXPECT_TRUE(dialogs_.empty());
    EXPECT_EQ(g_treasury[kHuman], 100);
}

}  // namespace huts_test_cpp
