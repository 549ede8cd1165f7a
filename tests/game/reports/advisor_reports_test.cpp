// The military, science and trade advisors' reports: the research bar's
// figures for a table of nations, the list of known advances, the units of
// each type and the casualties page, each page looked at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "platform/w16/kernel/kernel_global.h"
#include "tests/game/reports/report_screen_kit.h"

namespace advisor_reports_test_cpp {

using namespace gv;

constexpr int16_t kAdvanceList = 130;
constexpr int16_t kUnitList = 132;
constexpr int16_t kTitleList = 138;

class AdvisorReportsTest : public ReportScreenKit {
  protected:
    void SetUp() override {
        ReportScreenKit::SetUp();
        prepare();
        g_government[kHuman] = 2;
        watch(FR_DrawAdvisorPortrait, {4, 2, 2, 2},
              [this](const uint32_t *a, int) { portraits.push_back(static_cast<int16_t>(a[1])); });
        watch(FR_FillRectLogical, {4, 2, 2, 2, 2, 2}, [this](const uint32_t *a, int) {
            fills.push_back({static_cast<int16_t>(a[1]), static_cast<int16_t>(a[2]),
                             static_cast<int16_t>(a[3]), static_cast<int16_t>(a[4]),
                             static_cast<int16_t>(a[5])});
        });
        watch(FR_FrameRectLogical, {2, 2, 2, 2, 2}, [this](const uint32_t *a, int) {
            frames.push_back({static_cast<int16_t>(a[0]), static_cast<int16_t>(a[1]),
                              static_cast<int16_t>(a[2]), static_cast<int16_t>(a[3]),
                              static_cast<int16_t>(a[4])});
        });
        watch(FR_DrawMapSprite, {2, 2, 2}, [this](const uint32_t *a, int) {
            sprites.push_back({static_cast<int16_t>(a[0]), static_cast<int16_t>(a[1]),
                               static_cast<int16_t>(a[2])});
        });
    }
    static void learn(int16_t n, int16_t a) {
        g_zanKnownAdvances[n][a / 16] =
            static_cast<int16_t>(g_zanKnownAdvances[n][a / 16] | (1 << (a % 16)));
    }
    // The texts drawn after the header's three lines.
    std::vector<Drawn> body() const {
        return texts.size() > 3 ? std::vector<Drawn>(texts.begin() + 3, texts.end())
                                : std::vector<Drawn>{};
    }
    struct Box {
        int16_t x, y, w, h, colour;
        bool operator==(const Box &) const = default;
    };
    struct Sprite {
        int16_t n, x, y;
        bool operator==(const Sprite &) const = default;
    };
    std::vector<int16_t> portraits;
    std::vector<Box> fills;
    std::vector<Box> frames;
    std::vector<Sprite> sprites;
};

// The research bar: the cost of the next advance gives the marks' spacing
// and the bar's width, centred on the page; the portrait only beside a bar
// narrower than 240. A cost of -1 (a hostile technology count) must not
// divide by zero.
TEST_F(AdvisorReportsTest, TheResearchBarFollowsTheCostOfTheNextAdvance) {
    struct Case {
        const char *what;
        int16_t techs, difficulty, bonus, year, progress;
        int16_t x0, width, marks, spacing;
        bool portrait;
    };
    const Case cases[] = {
        {"no advances: the floor cost 11 x 0", 0, 1, 0, -1250, 3, 156, 8, 0, 64, true},
        {"4 advances before year 0: 8 x 4", 4, 1, 0, -1250, 10, 28, 264, 10, 64, false},
        {"20 advances at level 4 after year 0: 14 x 20 x 2", 20, 4, 0, 100, 600, 16, 288, 560, 4,
         false},
        {"a leader bonus and 70 advances: 13 x 70 x 2", 70, 3, 1, 1800, 5, 43, 235, 5, 1, true},
        {"progress below 0 draws no mark", 4, 1, 0, -1250, -3, 28, 264, 0, 64, false},
        {"a cost of -1: spacing 64, the narrowest bar", 29127, 1, 1, -1250, 2, 156, 8, 0, 64, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_zanTechCount[kHuman] = c.techs;
        g_difficultyLevel = c.difficulty;
        g_researchCostLeaderBonus = c.bonus;
        g_gameYear = c.year;
        g_zanResearchProgress[kHuman] = c.progress;
        g_researchTarget = -1;
        portraits.clear();
        fills.clear();
        sprites.clear();
        call_c(kSite, ShowScienceReport, kHuman);
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(fills[0], (Box{c.x0, 27, c.width, 18, 9}));
        EXPECT_EQ(portraits, c.portrait ? std::vector<int16_t>{3} : std::vector<int16_t>{});
        ASSERT_EQ(sprites.size(), static_cast<size_t>(c.marks));
        for (int i = 0; i < c.marks; ++i) {
            const int x = std::min(c.x0 + i * c.spacing / 8, 295);
            EXPECT_EQ(sprites[size_t(i)], (Sprite{12, static_cast<int16_t>(x), 36})) << i;
        }
    }
}

// The known advances in three columns, seven units apart, the nation's own
// discoveries in white; the target above them on the bar. The page is
// looked at.
TEST_F(AdvisorReportsTest, TheScienceReportListsTheKnownAdvances) {
    const int16_t known[] = {0, 2, 3, 7, 11, 30, 41};
    for (int16_t a : known) learn(kHuman, a);
    for (int16_t a = 0; a < 72; ++a) g_advanceFirstDiscoverer[a] = 5;
    g_advanceFirstDiscoverer[3] = 8 + kHuman;  // the low three bits are the nation
    g_advanceFirstDiscoverer[30] = kHuman;
    g_zanTechCount[kHuman] = 7;
    g_difficultyLevel = 1;
    g_zanResearchProgress[kHuman] = 12;
    g_researchTarget = 9;
    call_c(kSite, ShowScienceReport, kHuman);
    ASSERT_EQ(pages.size(), 1u);
    std::vector<Drawn> want = {
        {facts().str("reports.science_target") + list_entry(kAdvanceList, 9), 160, 29, 15}};
    for (size_t j = 0; j < std::size(known); ++j) {
        const int16_t a = known[j];
        const int16_t colour = a == 3 || a == 30 ? 15 : 11;
        want.push_back({list_entry(kAdvanceList, a), static_cast<int16_t>(8 + 100 * (j % 3)),
                        static_cast<int16_t>(48 + 7 * (j / 3)), colour});
    }
    EXPECT_EQ(body(), want);
    EXPECT_EQ(texts[0].text, list_entry(kTitleList, 5));
    dump_test_picture("science_report", pages[0]);
    EXPECT_TRUE(matches_golden(pages[0], golden("science_report")));
}

// With every advance known the list stops after 63 names (21 rows).
TEST_F(AdvisorReportsTest, TheAdvanceListEndsAtTheFoot) {
    for (int16_t a = 0; a < 72; ++a) learn(kHuman, a);
    g_zanTechCount[kHuman] = 72;
    g_researchTarget = -1;
    call_c(kSite, ShowScienceReport, kHuman);
    const std::vector<Drawn> listed = body();
    ASSERT_EQ(listed.size(), 63u);
    EXPECT_EQ(listed.back(), (Drawn{list_entry(kAdvanceList, 62), 208, 188, 11}));
}

// The units of each type in service or being built, one row each with the
// type's figures; the portrait; then the casualties page with a column per
// nation, the reporting nation's framed. Both pages are looked at.
TEST_F(AdvisorReportsTest, TheMilitaryReportShowsUnitsThenCasualties) {
    g_activeUnits[kHuman][0] = 4;
    g_activeUnits[kHuman][5] = 2;
    g_unitsInProduction[kHuman][5] = 1;
    g_unitsInProduction[kHuman][9] = 3;
    g_activeUnits[kHuman][11] = -1;  // a negative count is not a row
    g_unitsLost[kHuman][1] = 6;
    g_unitsLost[0][2] = 5;  // barbarians: a row without a column
    g_unitsLost[5][1] = 2;
    g_unitsLost[1][4] = 9;
    g_unitsLost[7][27] = 3;  // the last type is never listed
    call_c(kSite, ShowMilitaryReport, kHuman);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(portraits, std::vector<int16_t>{0});

    auto stats = [](int16_t t) {
        const UnitTypeRecord r = g_unitTypes[t];
        return "(" + std::to_string(r.attack()) + "/" + std::to_string(r.defence()) + "/" +
               std::to_string(r.moves()) + ")";
    };
    ASSERT_EQ(facts().str("reports.military_stats_open"), "(");
    const std::string active = facts().str("reports.military_active");
    const std::string building = facts().str("reports.military_building");
    const std::vector<Drawn> first = {
        {list_entry(kUnitList, 0), 44, 32, 15},
        {stats(0), 120, 32, 11},
        {"4" + active, 168, 32, 15},
        {list_entry(kUnitList, 5), 44, 41, 15},
        {stats(5), 120, 41, 11},
        {"2" + active, 168, 41, 15},
        {"1" + building, 220, 41, 11},
        {list_entry(kUnitList, 9), 44, 50, 15},
        {stats(9), 120, 50, 11},
        {"3" + building, 220, 50, 11},
    };
    const std::vector<Drawn> all = body();
    ASSERT_GE(all.size(), first.size() + 3);
    EXPECT_EQ(std::vector<Drawn>(all.begin(), all.begin() + long(first.size())), first);
    // Sprites of the nation's units, alternately at x 2 and 24, in both pages.
    const int16_t base = 64 + 32 * kHuman;
    const std::vector<Sprite> rows = {{int16_t(base + 0), 2, 27},  {int16_t(base + 5), 24, 36},
                                      {int16_t(base + 9), 2, 45},  {int16_t(base + 1), 2, 23},
                                      {int16_t(base + 2), 24, 30}, {int16_t(base + 4), 2, 37}};
    EXPECT_EQ(sprites, rows);

    // The casualties page: its own header, then types 1, 2 and 4.
    const size_t second = first.size();
    EXPECT_EQ(all[second].text, list_entry(kTitleList, 6));
    const std::vector<Drawn> lost(all.begin() + long(second) + 3, all.end());
    EXPECT_EQ(lost, (std::vector<Drawn>{{list_entry(kUnitList, 1), 44, 28, 15},
                                        {"6", 104, 28, 12},
                                        {"2", 216, 28, 21},
                                        {list_entry(kUnitList, 2), 44, 35, 15},
                                        {list_entry(kUnitList, 4), 44, 42, 15},
                                        {"9", 132, 42, 17}}));
    EXPECT_EQ(frames, (std::vector<Box>{{100, 25, 18, 24, int16_t(16 + kHuman)}}));
    dump_test_picture("military_report", pages[0]);
    dump_test_picture("casualty_report", pages[1]);
    EXPECT_TRUE(matches_golden(pages[0], golden("military_report")));
    EXPECT_TRUE(matches_golden(pages[1], golden("casualty_report")));
}

// Without units and losses both pages are empty; the casualties' frame is
// then 3 high.
TEST_F(AdvisorReportsTest, ANationWithoutUnitsHasEmptyPages) {
    call_c(kSite, ShowMilitaryReport, kHuman);
    EXPECT_EQ(pages.size(), 2u);
    EXPECT_EQ(texts.size(), 6u);  // the two headers
    EXPECT_TRUE(sprites.empty());
    EXPECT_EQ(frames, (std::vector<Box>{{100, 25, 18, 3, int16_t(16 + kHuman)}}));
    g_monochromeMode = 1;
    frames.clear();
    call_c(kSite, ShowMilitaryReport, kHuman);
    EXPECT_EQ(frames, (std::vector<Box>{{100, 25, 18, 3, 15}}));
}

// A portrait brings the advisors' colours 72 to 151 into the port (the
// rest of its table untouched) and sits in a box of the panel colour with a
// sunken frame around it; the shape covers the box and is drawn opaque.
TEST_F(AdvisorReportsTest, APortraitBringsItsColoursAndSitsInASunkenBox) {
    constexpr int16_t kX = 100, kY = 60;
    call_c(kSite, OpenBlankReportScreen, int16_t{0});
    const uint32_t port_cells = w16_GlobalLock(g_reportPort.colorTable());
    const uint32_t advisor_cells = w16_GlobalLock(uint16_t(g_hAdvisorColorTable.get()));
    // Cells outside the advisors' range: they must keep what they hold.
    mem_wr32(fp_add(port_cells, 4 * 71), 0x00123456);
    mem_wr32(fp_add(port_cells, 4 * 152), 0x00654321);
    watch(FR_AnimatePaletteFromGrPort, {4, 4, 2, 2});
    watch(FR_DrawSunkenFrame3, {4}, [](const uint32_t *a, int) {
        const RectRecord r{a[0]};
        EXPECT_EQ((std::vector<int16_t>{r.left(), r.top(), r.right(), r.bottom()}),
                  (std::vector<int16_t>{kX, kY, int16_t(kX + 53), int16_t(kY + 96)}));
    });
    watch(FR_DrawTile, {2, 4, 2, 2, 2});
    const size_t before = calls().size();
    call_c(kSite, DrawAdvisorPortrait, g_reportPort.addr, int16_t{1}, kX, kY);
    const std::vector<GameCall> made(calls().begin() + long(before), calls().end());
    for (int k = 72; k < 152; ++k)
        EXPECT_EQ(mem_rd32(fp_add(port_cells, uint32_t(4 * k))),
                  mem_rd32(fp_add(advisor_cells, uint32_t(4 * k))))
            << k;
    EXPECT_EQ(mem_rd32(fp_add(port_cells, 4 * 71)), 0x00123456u);
    EXPECT_EQ(mem_rd32(fp_add(port_cells, 4 * 152)), 0x00654321u);
    ASSERT_EQ(made.size(), 4u);
    EXPECT_EQ(made[0].name, "DrawAdvisorPortrait");
    EXPECT_EQ(made[1].name, "AnimatePaletteFromGrPort");
    EXPECT_EQ(made[2].name, "DrawSunkenFrame3");
    EXPECT_EQ(made[3].name, "DrawTile");
    EXPECT_EQ(made[1].args,
              (std::vector<uint32_t>{g_currentDialogPort.get(), g_reportPort.addr, 72u, 80u}));
    EXPECT_EQ(made[3].args,
              (std::vector<uint32_t>{uint16_t(g_advisorShapes[1].get()), g_reportPort.addr,
                                     uint32_t(kX), uint32_t(kY), 255u}));
    call_c(kSite, CloseReportScreen);
    ASSERT_EQ(pages.size(), 1u);
    // The frame's three rings lie around the box, on the black page.
    const uint8_t black = at(pages[0], 2, 2);
    for (int ring = 1; ring <= 3; ++ring) {
        EXPECT_NE(at(pages[0], kX - ring, kY + 40), black) << ring;
        EXPECT_NE(at(pages[0], kX + 53 - 1 + ring, kY + 40), black) << ring;
    }
    EXPECT_EQ(at(pages[0], kX - 4, kY + 40), black);
    dump_test_picture("advisor_portrait", pages[0]);
    EXPECT_TRUE(matches_golden(pages[0], golden("advisor_portrait")));
}

// Reports whose window cannot open run to their end without a portrait:
// the report's port is not open, and a portrait would take its colours into
// a colour table that does not exist.
class AdvisorReportsWithoutWindowTest : public ReportScreenKit {};
TEST_F(AdvisorReportsWithoutWindowTest, RunToTheirEndWithoutAPortrait) {
    prepare(false);
    watch(FR_DrawAdvisorPortrait, {4, 2, 2, 2});
    g_activeUnits[kHuman][1] = 2;
    call_c(kSite, ShowMilitaryReport, kHuman);
    call_c(kSite, ShowScienceReport, kHuman);
    call_c(kSite, ShowTradeReport, kHuman);
    EXPECT_TRUE(pages.empty());
    for (const GameCall &c : calls()) EXPECT_NE(c.name, "DrawAdvisorPortrait");
}

}  // namespace advisor_reports_test_cpp
