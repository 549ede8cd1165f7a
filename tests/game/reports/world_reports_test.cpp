// The world reports: the historians' ranking in each of their categories
// with the points it awards, the wonders of the world and their pages, the
// power graph and its scale past the end of the history, and the
// demographics' ranks.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "rt/rt_rand.h"
#include "tests/game/reports/report_screen_kit.h"

namespace world_reports_test_cpp {

using namespace gv;

constexpr int16_t kImprovementList = 131;
constexpr uint32_t kLayerBytes = 64000;

class WorldReportsTest : public ReportScreenKit {
  protected:
    void SetUp() override {
        ReportScreenKit::SetUp();
        prepare();
        g_government[kHuman] = 2;
        for (int c = 0; c < 128; ++c) g_cities[c].nameIndex() = static_cast<uint8_t>(c);
    }
    static void learn(int16_t n, int16_t a) {
        g_zanKnownAdvances[n][a / 16] =
            static_cast<int16_t>(g_zanKnownAdvances[n][a / 16] | (1 << (a % 16)));
    }
    // A city of the player at row y, in slot 0.
    static void city(int16_t x, int16_t y) {
        g_cities[0].status() = 0;
        g_cities[0].owner() = static_cast<int8_t>(kHuman);
        g_cities[0].x() = static_cast<uint8_t>(x);
        g_cities[0].y() = static_cast<uint8_t>(y);
    }
    static std::string name_of(int16_t c) {
        set_message("");
        call_c(kSite, AppendCityName, c);
        return message();
    }
};

// Each category ranks the living nations by its figure, the higher slot
// first on a tie; a nation is shown only with an embassy, as the player's
// own or at the easiest level, but every ranked nation earns 7 points less
// one per rank, and the reports are counted.
TEST_F(WorldReportsTest, TheHistorianRanksTheLivingNationsAndAwardsPoints) {
    g_aliveZansMask = (1 << 0) | (1 << 2) | (1 << kHuman) | (1 << 5) | (1 << 6);
    g_difficultyLevel = 2;
    g_diplomacyStatus[kHuman][5] = 0x40;
    // Gold, might and advances differ; the cities' categories find no city
    // and tie every nation at 0.
    const int16_t gold[8] = {900, 0, 40, 300, 0, 120, 300, 0};
    const int16_t might[8] = {0, 0, 7, 2, 0, 9, 1, 0};
    for (int16_t n = 0; n < 8; ++n) {
        g_treasury[n] = gold[n];
        g_zanMilitaryPower[n] = might[n];
        g_zanScore[n] = static_cast<int16_t>(100 * n);
    }
    for (int16_t a = 0; a < 5; ++a) learn(2, a);
    for (int16_t a = 0; a < 3; ++a) learn(kHuman, a);
    for (int16_t a = 0; a < 9; ++a) learn(6, a);
    const std::vector<std::vector<int16_t>> order = {
        {6, 3, 5, 2}, {5, 2, 3, 6}, {6, 2, 3, 5}, {6, 5, 3, 2}, {6, 5, 3, 2}};
    std::vector<int16_t> draws;
    watch(FR_RandomBelow, {2}, {}, [&] { draws.push_back(static_cast<int16_t>(cpu.ax)); });
    std::vector<std::vector<uint32_t>> palaces;
    // Each nation's small palace at the size its score buys.
    std::vector<uint32_t> sizes;
    for (int16_t n = 0; n < 8; ++n)
        sizes.push_back(
            static_cast<uint16_t>(call_c(kSite, GetPalaceSizeFromScore, g_zanScore[n].get())));
    watch(FR_DrawMiniPalace, {2, 2, 2, 2}, [&](const uint32_t *a, int) {
        palaces.push_back({a[0], a[1], a[2], a[3]});
    });
    std::set<int16_t> categories;
    const std::vector<std::string> adjectives = facts().strs("reports.rank_adjectives");
    // Seeds far apart: the first draw after a seed grows with it.
    size_t shown = 0;
    for (uint16_t k = 0; k < 60 && categories.size() < 5; ++k) {
        call_c(kSite, rt_srand, static_cast<uint16_t>(1 + 1117 * k));
        ++shown;
        for (int16_t n = 0; n < 8; ++n) g_historianPoints[n] = static_cast<int16_t>(10 * n);
        draws.clear();
        texts.clear();
        palaces.clear();
        call_c(kSite, ShowHistorianReport);
        ASSERT_EQ(draws.size(), 2u);
        const int16_t c = draws[0];
        const int16_t h = draws[1];
        SCOPED_TRACE(c);
        categories.insert(c);
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts[0], (Drawn{facts().strs("reports.historians")[size_t(h)] +
                                       facts().str("reports.historian_after"),
                                   160, 4, 15}));
        EXPECT_EQ(texts[1], (Drawn{facts().str("reports.historian_category_before") +
                                       facts().strs("reports.categories")[size_t(c)] +
                                       facts().str("reports.historian_category_after"),
                                   160, 12, 15}));
        std::vector<Drawn> want;
        std::vector<std::vector<uint32_t>> want_palaces;
        int16_t y = 32;
        for (size_t r = 0; r < order[size_t(c)].size(); ++r) {
            const int16_t j = order[size_t(c)][r];
            EXPECT_EQ(g_historianPoints[j], 10 * j + 7 - static_cast<int>(r)) << j;
            if (j != kHuman && j != 5) continue;
            want.push_back({std::to_string(r + 1) + facts().str("reports.historian_rank_after") +
                                adjectives[r] + facts().str("reports.historian_adjective_after") +
                                read_text(g_zanPluralNames[j].addr) +
                                facts().str("reports.historian_line_close"),
                            40, static_cast<int16_t>(y + 5), 15});
            want_palaces.push_back(
                {uint32_t(j), sizes[size_t(j)], 352, uint32_t((16 * y - 64) / 10)});
            y = static_cast<int16_t>(y + 24);
        }
        EXPECT_EQ(std::vector<Drawn>(texts.begin() + 2, texts.end()), want);
        EXPECT_EQ(palaces, want_palaces);
        EXPECT_EQ(g_historianPoints[0], 1) << "the reports shown";
        EXPECT_EQ(g_historianPoints[1], 10) << "not living";
        EXPECT_EQ(pages.size(), shown);
    }
    EXPECT_EQ(categories.size(), 5u);
}

// At the easiest level every ranked nation is shown; the page is looked at.
TEST_F(WorldReportsTest, TheHistoriansPage) {
    g_aliveZansMask = (1 << 1) | (1 << kHuman) | (1 << 4);
    g_difficultyLevel = 0;
    for (int16_t n = 0; n < 8; ++n) {
        g_treasury[n] = static_cast<int16_t>(50 * n);
        g_zanMilitaryPower[n] = static_cast<int16_t>(8 - n);
    }
    call_c(kSite, rt_srand, uint16_t{3});
    call_c(kSite, ShowHistorianReport);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(texts.size(), 5u);
    dump_test_picture("historian", pages[0]);
    EXPECT_TRUE(matches_golden(pages[0], golden("historian")));
}

// The built wonders, seven rows to a page, the first seven of the ancient
// kind; one that stands without a city; no wonder at all gives the two
// texts alone.
TEST_F(WorldReportsTest, TheWondersOfTheWorldFillPagesOfSeven) {
    std::vector<std::vector<uint32_t>> icons;
    follow("DrawImprovementIconLogical", FR_DrawImprovementIconLogical, {2, 2, 2},
           [&](const uint32_t *a) {
               icons.push_back({a[0], a[1], a[2]});
           });
    call_c(kSite, ShowWondersOfTheWorld);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(texts, (std::vector<Drawn>{{facts().str("reports.wonders_none"), 160, 12, 15},
                                         {facts().str("reports.wonders_none_more"), 160, 30, 15}}));
    pages.clear();
    texts.clear();

    const int16_t built[] = {1, 3, 4, 6, 7, 8, 10, 12, 20};
    for (int16_t w : built) {
        const int16_t city = static_cast<int16_t>(w + 30);
        g_wonderCities[w] = city;
        g_cities[city].status() = 0;
        g_cities[city].owner() = static_cast<int8_t>(w % 7 + 1);
    }
    g_wonderCities[12] = 128;
    call_c(kSite, ShowWondersOfTheWorld);
    ASSERT_EQ(pages.size(), 2u);
    std::vector<Drawn> want;
    std::vector<std::vector<uint32_t>> want_icons;
    int16_t y = 0;
    for (size_t i = 0; i < std::size(built); ++i) {
        const int16_t w = built[i];
        if (i % 7 == 0) {
            want.push_back({facts().str("reports.wonders_title"), 160, 12, 15});
            y = 32;
        }
        std::string line = w <= 7 ? facts().str("reports.wonders_ancient") : "";
        line += list_entry(kImprovementList, static_cast<int16_t>(24 + w));
        if (w == 12) {
            line += facts().str("reports.wonders_lost");
        } else {
            const int16_t city = static_cast<int16_t>(w + 30);
            line += facts().str(w <= 7 ? "reports.wonders_at_ancient" : "reports.wonders_at") +
                    name_of(city) + facts().str("reports.wonders_owner_open") +
                    read_text(g_zanAdjectives[g_cities[city].owner()].addr) +
                    facts().str("reports.wonders_owner_close");
        }
        want.push_back({line, 40, static_cast<int16_t>(y + 5), 15});
        want_icons.push_back({uint32_t(24 + w), 16, uint32_t(y + 1)});
        y = static_cast<int16_t>(y + 24);
    }
    ASSERT_EQ(texts.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        // The line is cut to the row's width: what is shown begins it.
        EXPECT_EQ(want[i].text.substr(0, texts[i].text.size()), texts[i].text);
        EXPECT_EQ(texts[i].x, want[i].x);
        EXPECT_EQ(texts[i].y, want[i].y);
    }
    EXPECT_EQ(icons, want_icons);
    dump_test_picture("wonders", pages[0]);
    EXPECT_TRUE(matches_golden(pages[0], golden("wonders")));
}

// The power graph: a grid line every 50 turns, the year every 100, the
// curves of the shown nations scaled to their largest power. Past turn 600
// the scale stays within the history's 150 rows.
TEST_F(WorldReportsTest, ThePowerGraphScalesToTheHistoryItHas) {
    g_aliveZansMask = (1 << 1) | (1 << kHuman) | (1 << 4);
    g_numAiOpponents = 2;
    for (int k = 0; k < 150; ++k)
        for (int n = 1; n < 8; ++n)
            g_powerHistory[k][n] = static_cast<uint8_t>((k * (n + 1)) % 90 + 10);
    std::vector<int16_t> years;
    follow(
        "TurnToYear", FR_TurnToYear, {2},
        [&](const uint32_t *a) { years.push_back(static_cast<int16_t>(a[0])); },
        uint32_t(uint16_t(-4000)));
    std::vector<std::vector<int16_t>> lines;
    watch(FR_DrawScreenLine, {2, 2, 2, 2, 2}, [&](const uint32_t *a, int) {
        lines.push_back(
            {int16_t(a[0]), int16_t(a[1]), int16_t(a[2]), int16_t(a[3]), int16_t(a[4])});
    });
    // The bytes beyond the table are what the scale must not read.
    const uint32_t beyond = g_powerHistory[149].addr + 8;
    for (int i = 0; i < 64; ++i) mem_wr8(beyond + uint32_t(i), 250);
    g_gameTurn = 700;
    call_c(kSite, ShowPowerGraph);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(years, (std::vector<int16_t>{0, 100, 200, 300, 400, 500, 600}));
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], (std::vector<int16_t>{4, 9, 4, 191, 8}));
    EXPECT_EQ(lines[12], (std::vector<int16_t>{304, 9, 304, 191, 8}));
    // Nations 1 to 3 (the opponents' count) and 4 (living) are named.
    std::vector<Drawn> names;
    for (const Drawn &d : texts)
        if (d.x == 8) names.push_back(d);
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[3], (Drawn{read_text(g_zanAdjectives[4].addr), 8, 36, 20}));
    EXPECT_EQ(texts[0], (Drawn{"4000BC", 0, 194, 15}));
    dump_test_picture("power_graph", pages[0]);
    EXPECT_TRUE(matches_golden(pages[0], golden("power_graph")));
    // The top of nation 4's curve: its largest byte is 95 and the largest of
    // the shown nations' history 98 (bytes 10 + (k x (n + 1)) mod 90), so it
    // peaks at 180 x 95 / 98 = 174, port row 24; scaled to the bytes beyond
    // the table it would stay below row 190.
    const IndexedPicture &p = pages[0];
    // The curve's colour: the one its nation's name is written in.
    const uint8_t back = at(p, 200, 200);
    int curve = -1;
    for (int y = 62; y < 72 && curve < 0; ++y)
        for (int x = 12; x < 100 && curve < 0; ++x)
            if (at(p, x, y) != back) curve = at(p, x, y);
    ASSERT_GE(curve, 0);
    int top = 320;
    for (int y = 0; y < 300; ++y)
        for (int x = 150; x < 490; ++x)
            if (at(p, x, y) == curve && y < top) top = y;
    EXPECT_EQ(top, 24);
}

// Before turn 4 there is no curve, only the first grid line and its year.
TEST_F(WorldReportsTest, AnEarlyPowerGraphHasOnlyItsFirstLine) {
    g_aliveZansMask = (1 << kHuman);
    follow("TurnToYear", FR_TurnToYear, {2}, {}, uint32_t(uint16_t(-4000)));
    std::vector<int16_t> lines;
    watch(FR_DrawScreenLine, {2, 2, 2, 2, 2},
          [&](const uint32_t *a, int) { lines.push_back(int16_t(a[0])); });
    g_gameTurn = 3;
    call_c(kSite, ShowPowerGraph);
    EXPECT_EQ(lines, std::vector<int16_t>{4});
    ASSERT_EQ(pages.size(), 1u);
    // Nothing in the nation's colour right of its name.
    const IndexedPicture &p = pages[0];
    for (int y = 20; y < 300; ++y)
        for (int x = 150; x < 490; ++x)
            ASSERT_NE(at(p, x, y), g_zanLightColor[kHuman]) << x << ", " << y;
}

// A nation as strong as the history holds (bytes up to 255) tops its curve
// at the graph's top, 180 above its foot: port row (3024 - 16 x 180) / 10.
TEST_F(WorldReportsTest, AStrongNationsCurveStaysInTheGraph) {
    g_aliveZansMask = (1 << kHuman);
    follow("TurnToYear", FR_TurnToYear, {2}, {}, uint32_t(uint16_t(-4000)));
    for (int k = 0; k < 150; ++k) g_powerHistory[k][kHuman] = 250;
    g_gameTurn = 200;
    call_c(kSite, ShowPowerGraph);
    ASSERT_EQ(pages.size(), 1u);
    dump_test_picture("power_graph_strong", pages[0]);
    const IndexedPicture &p = pages[0];
    // The curve's colour: the one the nation's name is written in.
    const uint8_t back = at(p, 200, 200);
    int curve = -1;
    for (int y = 46; y < 54 && curve < 0; ++y)
        for (int x = 12; x < 100 && curve < 0; ++x)
            if (at(p, x, y) != back) curve = at(p, x, y);
    ASSERT_GE(curve, 0);
    int top = 320, bottom = -1;
    for (int y = 0; y < 320; ++y)
        for (int x = 110; x < 160; ++x)  // right of the nation's name
            if (at(p, x, y) == curve) {
                if (y < top) top = y;
                if (y > bottom) bottom = y;
            }
    EXPECT_EQ(top, 14);
    EXPECT_EQ(bottom, 14);
}

}  // namespace world_reports_test_cpp

namespace world_reports_test_cpp {

// The demographics of nations without cities: every row still has a value
// (a nation's people count 1); the player's rank counts the living nations
// strictly ahead of him, the smaller value first in the disease row; the
// leader's figure shows only with an embassy, without its sign. The page is
// looked at.
TEST_F(WorldReportsTest, TheDemographicsRankThePlayerAmongTheLivingNations) {
    const uint32_t layer = call_c(kSite, NewPtr, kLayerBytes);
    ASSERT_NE(layer, 0u);
    g_lpScreenBuffer = layer;
    g_aliveZansMask = (1 << 0) | (1 << 1) | (1 << kHuman) | (1 << 4) | (1 << 6);
    g_diplomacyStatus[kHuman][6] = 0x40;
    learn(kHuman, 0);
    learn(kHuman, 10);
    for (int16_t a : {0, 22}) learn(4, a);
    for (int16_t a : {0, 22, 30, 13}) learn(6, a);
    g_zanUnitCount[1] = 5;
    g_zanUnitCount[kHuman] = 2;
    g_zanUnitCount[4] = 2;
    call_c(kSite, ShowDemographicsReport, kHuman);
    ASSERT_EQ(pages.size(), 1u);
    auto at_row = [&](int16_t x, int16_t y) {
        for (const Drawn &d : texts)
            if (d.x == x && d.y == y) return d.text;
        return std::string("(none)");
    };
    auto rank = [&](int r) {
        static const char *keys[] = {"", "reports.demo_rank_1", "reports.demo_rank_2",
                                     "reports.demo_rank_3"};
        return std::to_string(r) + facts().str(r <= 3 ? keys[r] : "reports.demo_rank_other");
    };
    struct Case {
        const char *what;
        int16_t y;
        std::string own;
        int rank;
    };
    const Case cases[] = {
        {"literacy: 4 doubled once", 84, "8" + facts().str("reports.demo_literacy_unit"), 3},
        {"disease: 50 halved, the least", 96, "25" + facts().str("reports.demo_disease_unit"), 1},
        {"life: 1500 / (25 + 20)", 120, "33" + facts().str("reports.demo_life_unit"), 1},
        {"family: 2.0, ranked as 2", 132,
         "2" + facts().str("reports.demo_decimal_point") + "0" +
             facts().str("reports.demo_family_unit"),
         1},
        {"military: 20, tied with nation 4", 144, "20" + facts().str("reports.demo_military_unit"),
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(at_row(104, c.y), c.own);
        EXPECT_EQ(at_row(192, c.y), rank(c.rank));
    }
    // The leader's figure: nation 6 leads the literacy (4 doubled four
    // times), right-aligned in its colour; nation 1 leads the military but
    // without an embassy; in the disease row the player leads.
    std::vector<Drawn> leaders;
    for (const Drawn &d : texts)
        if (d.x > 192 && d.x < 318) leaders.push_back(d);
    ASSERT_EQ(leaders.size(), 1u);
    const std::string literacy =
        facts().str("reports.demo_best_open") + read_text(g_zanPluralNames[6].addr) +
        facts().str("reports.demo_best_colon") + "64" +
        facts().str("reports.demo_literacy_best_unit") + facts().str("reports.demo_best_close");
    bool found = false;
    for (const Drawn &d : leaders)
        if (d.y == 84) {
            found = true;
            EXPECT_EQ(d.text, literacy);
            EXPECT_EQ(d.colour, 22);
        }
    EXPECT_TRUE(found);
    dump_test_picture("demographics", pages[0]);
    EXPECT_TRUE(matches_golden(pages[0], golden("demographics")));
}

}  // namespace world_reports_test_cpp

namespace world_reports_test_cpp {

// The world map draws each square the player has seen at six pixels a
// square: unshifted when everything is revealed; otherwise shifted so that
// his capital's column is the middle one and his units' and cities' rows
// are centred, unless he has seen the top or bottom row. Rows shifted off
// the map are not drawn; columns wrap. On a monochrome display no square's
// picture is drawn.
TEST_F(WorldReportsTest, TheWorldMapCentresThePlayersPartOfTheWorld) {
    g_lpScreenBuffer = call_c(kSite, NewPtr, kLayerBytes);
    for (int n = 0; n < 8; ++n)
        for (int u = 0; u < 128; ++u) g_units[n][u].type() = 0xFF;
    std::vector<std::vector<int16_t>> tiles;
    watch(FR_DrawMapTile, {2, 2, 2, 2}, [&](const uint32_t *a, int) {
        tiles.push_back({int16_t(a[0]), int16_t(a[1]), int16_t(a[2]), int16_t(a[3])});
    });
    auto see = [](int x, int y) { g_tileVisibility[x][y] = uint8_t(1 << kHuman); };
    see(3, 20);
    see(75, 40);
    see(12, 2);
    g_capitalX[kHuman] = 10;
    g_units[kHuman][4].type() = 2;
    g_units[kHuman][4].y() = 20;
    city(30, 30);
    struct Case {
        const char *what;
        bool reveal, top_seen, mono;
        std::vector<std::vector<int16_t>> drawn;
    };
    // Shift: dx = 40 - 10 = 30; rows 20 to 30 give dy = 24 - 25 = -1, a
    // seen top row dy = 24 - 24 = 0.
    const Case cases[] = {
        {"revealed",
         true,
         false,
         false,
         {{12, 2, 16 + 6 * 12, 10 + 6 * 2}, {3, 20, 16 + 18, 10 + 120}, {75, 40, 16 + 450, 250}}},
        {"shifted",
         false,
         false,
         false,
         {{12, 2, 16 + 6 * 42, 10 + 6 * 1},
          {3, 20, 16 + 6 * 33, 10 + 6 * 19},
          {75, 40, 16 + 6 * 25, 10 + 6 * 39}}},
        {"the top row seen",
         false,
         true,
         false,
         {{5, 0, 16 + 6 * 35, 10},
          {12, 2, 16 + 6 * 42, 22},
          {3, 20, 16 + 6 * 33, 130},
          {75, 40, 16 + 6 * 25, 250}}},
        {"monochrome", true, false, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_revealAll = c.reveal ? 1 : 0;
        g_tileVisibility[5][0] = c.top_seen ? uint8_t(1 << kHuman) : 0;
        g_monochromeMode = c.mono ? 1 : 0;
        tiles.clear();
        pages.clear();
        call_c(kSite, ShowWorldMap, int16_t{1});
        EXPECT_EQ(tiles, c.drawn);
        EXPECT_EQ(pages.size(), 1u);
        EXPECT_EQ(g_mapRedrawIdle, 1);
        EXPECT_EQ(g_mapDrawMode, 0);
        EXPECT_EQ(g_autoFlushToWindow, 1);
        EXPECT_EQ(g_tileDrawNoClip, 0);
    }
    g_revealAll = 1;
    g_monochromeMode = 0;
    pages.clear();
    call_c(kSite, ShowWorldMap, int16_t{1});
    ASSERT_EQ(pages.size(), 1u);
    dump_test_picture("world_map", pages[0]);
    EXPECT_TRUE(matches_golden(pages[0], golden("world_map")));
}

}  // namespace world_reports_test_cpp

namespace world_reports_test_cpp {

// A city whose owner byte lies beyond the nations (a damaged saved game)
// is left out of the demographics instead of being added past the end of
// the nations' figures.
TEST_F(WorldReportsTest, TheDemographicsLeaveOutCitiesOfNoNation) {
    g_lpScreenBuffer = call_c(kSite, NewPtr, kLayerBytes);
    g_aliveZansMask = (1 << kHuman);
    for (int16_t c : {3, 4, 8}) {
        g_cities[c].status() = 0;
        g_cities[c].size() = 4;
    }
    g_cities[3].owner() = 9;
    g_cities[4].owner() = static_cast<int8_t>(kHuman);
    g_cities[8].owner() = -1;
    std::vector<int16_t> processed;
    watch(FR_ProcessCity, {2, 2},
          [&](const uint32_t *a, int) { processed.push_back(static_cast<int16_t>(a[0])); });
    call_c(kSite, ShowDemographicsReport, kHuman);
    EXPECT_EQ(processed, std::vector<int16_t>{4});
    EXPECT_EQ(pages.size(), 1u);
}

// A realm so large that people x 50 leaves 16 bits can make the disease
// figure -20 (721 people, 753 of them in health works: -29486 / 1474); the
// life expectancy then divides by 0, which counts as 1 here.
TEST_F(WorldReportsTest, ADiseaseFigureOfMinusTwentyDoesNotStopTheReport) {
    g_lpScreenBuffer = call_c(kSite, NewPtr, kLayerBytes);
    g_aliveZansMask = (1 << kHuman);
    constexpr uint32_t kBothWorks = (1u << (3 - 1)) | (1u << (9 - 1));
    constexpr uint32_t kOneWorks = 1u << (3 - 1);
    const struct {
        int8_t size;
        uint32_t works;
    } cities[] = {{120, kBothWorks},
                  {120, kBothWorks},
                  {120, kBothWorks},
                  {33, kOneWorks},
                  {120, 0},
                  {120, 0},
                  {87, 0}};
    int16_t c = 0;
    for (const auto &k : cities) {
        g_cities[c].status() = 0;
        g_cities[c].owner() = static_cast<int8_t>(kHuman);
        g_cities[c].size() = k.size;
        g_cities[c].improvements() = k.works;
        g_cities[c].x() = static_cast<uint8_t>(10 + 8 * c);
        g_cities[c].y() = 20;
        ++c;
    }
    call_c(kSite, ShowDemographicsReport, kHuman);
    ASSERT_EQ(pages.size(), 1u);
    std::string disease;
    for (const Drawn &d : texts)
        if (d.x == 104 && d.y == 96) disease = d.text;
    EXPECT_EQ(disease, "-20" + facts().str("reports.demo_disease_unit"));
}

}  // namespace world_reports_test_cpp
