// The reports on the nations: the percentages of the attitude survey, the
// intelligence report with its rows, relations and buttons, the choice of a
// nation's dossier from it (and the report going on afterwards), and the
// dossier's lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "tests/game/reports/report_screen_kit.h"

namespace nation_reports_test_cpp {

using namespace gv;

constexpr int16_t kGovernmentList = 141;
constexpr int16_t kAdvanceList = 130;

class NationReportsTest : public ReportScreenKit {
  protected:
    void SetUp() override {
        ReportScreenKit::SetUp();
        prepare();
        g_government[kHuman] = 2;
        g_difficultyLevel = 1;
    }
    static std::string turn_text(uint16_t offset) { return read_text(0x1420'0000u | offset); }
    // The left button held on the innermost dialog's window (the report's)
    // at the pixel that is the logical point (x, y) there, as the window's
    // procedure records a press; let go when the poll has reported it.
    static void press_on_dialog(int16_t x, int16_t y) {
        constexpr int kPixels = 16, kUnits = 10;
        g_mouseHwnd = WindowPort{g_currentDialogPort.get()}.window();
        g_mouseX = int16_t((x * kPixels + kUnits - 1) / kUnits);
        g_mouseY = int16_t((y * kPixels + kUnits - 1) / kUnits);
        g_mouseButtonDown = 1;
    }
    static void let_go() { g_mouseButtonDown = 0; }
};

// The share in whole percent, from a tenth of the whole for a large part;
// a whole below 10 then counts as a tenth of 1. Products keep 16 bits.
TEST_F(NationReportsTest, APercentageIsAppendedToTheMessage) {
    struct Case {
        int16_t part, whole;
        const char *shown;
    };
    const Case cases[] = {
        {300, 1000, "30"}, {1, 3, "33"},     {0, 1, "0"},         {299, 300, "99"},
        {2, 2, "100"},     {400, 5, "4000"}, {3500, 4000, "-76"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.part) + " of " + std::to_string(c.whole));
        set_message("Happy ");
        call_c(kSite, AppendPercent, c.part, c.whole);
        EXPECT_EQ(message(), std::string("Happy ") + c.shown);
    }
}

// A row per living nation: the known ones with their leader, government,
// treasury, units (at the easy levels) and relations, a button for each but
// the player's own; the others only say there is no embassy. A click on a
// button opens the nation's dossier above the report, which then goes on;
// a click left of the buttons ends it.
TEST_F(NationReportsTest, TheIntelligenceReportOpensADossierFromItsButton) {
    g_aliveZansMask = (1 << 0) | (1 << 1) | (1 << kHuman) | (1 << 5) | (1 << 6);
    g_diplomacyStatus[kHuman][1] = 0x40;
    g_diplomacyStatus[kHuman][6] = 0x40;
    g_diplomacyStatus[1][kHuman] = 0x02 | 0x04 | 0x01;  // allied peace
    g_diplomacyStatus[1][5] = 0x01;                     // war
    g_diplomacyStatus[6][2] = 0x02 | 0x01;              // plain peace
    g_government[1] = 4;
    g_treasury[1] = 250;
    g_zanUnitCount[1] = 17;
    g_government[6] = 1;
    g_treasury[6] = 40;
    g_zanUnitCount[6] = 3;
    g_treasury[kHuman] = 75;
    g_zanUnitCount[kHuman] = 9;
    std::vector<std::vector<uint32_t>> buttons;
    // The buttons; each writes its text centred in the box, in its colour's
    // other brightness.
    follow("DrawBeveledLabelBox", FR_DrawBeveledLabelBox, {2, 2, 2, 2, 4, 2},
           [&](const uint32_t *a) {
               buttons.push_back({a[0], a[1], a[2], a[3], a[5]});
           });
    // The player's clicks: the fourth row's button (nation 6), then beside
    // the buttons.
    const int16_t clicks[][2] = {{300, 28 + 24 * 3 + 10}, {100, 60}};
    size_t click = 0;
    std::vector<int16_t> dossiers;
    watch(FR_DrawZanDossier, {2},
          [&](const uint32_t *a, int) { dossiers.push_back(static_cast<int16_t>(a[0])); });
    // The report's page each time it is shown for a choice, then the click.
    std::vector<IndexedPicture> shown;
    watch(
        FR_PollMouseClick, {},
        [&](const uint32_t *, int) {
            if (click == shown.size()) {
                const uint16_t w = WindowPort{g_reportWindow.get()}.window();
                shown.push_back(screen_part(screen_copy(), client_rect_screen(w)));
            }
            if (click < std::size(clicks)) {
                press_on_dialog(clicks[click][0], clicks[click][1]);
                ++click;
            }
        },
        let_go);
    call_c(kSite, ShowIntelligenceAdvisor);
    EXPECT_EQ(dossiers, std::vector<int16_t>{6});
    EXPECT_EQ(click, 2u);

    auto leader_line = [&](int16_t n) {
        return read_text(g_zanPluralNames[n].addr) + facts().str("reports.intel_plural_after") +
               read_text(g_leaderNames[n].addr);
    };
    auto figures = [&](int16_t n) {
        return list_entry(kGovernmentList, g_government[n]) +
               facts().str("reports.intel_government_after") + std::to_string(g_treasury[n]) +
               facts().str("reports.intel_gold_after") + facts().str("reports.intel_units_before") +
               std::to_string(g_zanUnitCount[n]) + facts().str("reports.intel_units_after");
    };
    const std::string button = facts().str("reports.intel_button");
    const std::vector<Drawn> rows(texts.begin() + 3, texts.begin() + 3 + 10);
    EXPECT_EQ(rows, (std::vector<Drawn>{
                        {leader_line(1), 8, 32, 15},
                        {figures(1), 160, 32, 17},
                        {read_text(g_zanPluralNames[kHuman].addr), 16, 40, 7},
                        {read_text(g_zanPluralNames[5].addr), 112, 40, 7},
                        {button + "1", (281 + 317) / 2 + 1, (44 + 53) / 2 - 2, 17 ^ 8},
                        {leader_line(kHuman), 8, 56, 15},
                        {figures(kHuman), 160, 56, 19},
                        {facts().str("reports.intel_no_embassy"), 96, 80, 21},
                        {leader_line(6), 8, 104, 15},
                        {figures(6), 160, 104, 22},
                    }));
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[1][1], 24u * 3 + 44);
    EXPECT_EQ(buttons[1][3], 24u * 3 + 53);
    // The dossier waited for the player once, the report once at its end;
    // the report was shown for two choices, the same page both times.
    EXPECT_EQ(pages.size(), 2u);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].pixels, shown[1].pixels);
    dump_test_picture("intelligence_report", shown[0]);
    EXPECT_TRUE(matches_golden(shown[0], golden("intelligence_report")));
    ASSERT_FALSE(pages.empty());
    dump_test_picture("dossier", pages[0]);
    EXPECT_TRUE(matches_golden(pages[0], golden("dossier")));
}

// The choices that end the report at once: a row without an embassy, the
// player's own row, a row beyond the last, a click left of the buttons; a
// click just above the first button still counts as its row.
TEST_F(NationReportsTest, OnlyAKnownForeignRowOpensADossier) {
    g_aliveZansMask = (1 << 1) | (1 << 2) | (1 << kHuman);
    g_diplomacyStatus[kHuman][2] = 0x40;
    struct Case {
        const char *what;
        int16_t x, y;
        bool dossier;
    };
    const Case cases[] = {
        {"the first row, no embassy", 300, 40, false},
        {"the second row, with an embassy", 300, 60, true},
        {"the player's own row", 300, 90, false},
        {"below the last row", 300, 110, false},
        {"left of the buttons", 200, 60, false},
        {"just above the first button: row 0", 300, 6, false},
        {"above the second row's button", 282, 52, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int polled = 0;
        watch(
            FR_PollMouseClick, {},
            [&](const uint32_t *, int) {
                press_on_dialog(polled == 0 ? int16_t(c.x) : int16_t{0}, int16_t(c.y));
                ++polled;
            },
            let_go);
        follow("DrawBeveledLabelBox", FR_DrawBeveledLabelBox, {2, 2, 2, 2, 4, 2});
        int dossiers = 0;
        watch(FR_DrawZanDossier, {2}, [&](const uint32_t *, int) { ++dossiers; });
        call_c(kSite, ShowIntelligenceAdvisor);
        EXPECT_EQ(dossiers, c.dossier ? 1 : 0);
        EXPECT_EQ(polled, c.dossier ? 2 : 1);
    }
}

// The dossier: the leader, the tribe's character, the capital (the last
// city with the palace), government, treasury, units, relations and the
// advances newest first.
TEST_F(NationReportsTest, TheDossierListsTheNationsAffairs) {
    const int16_t n = 5;
    name_nation(n, 12);
    g_government[n] = 3;
    g_treasury[n] = 321;
    g_zanUnitCount[n] = 14;
    g_diplomacyStatus[n][1] = 0x03;
    g_diplomacyStatus[n][kHuman] = 0x01;
    g_diplomacyStatus[n][6] = 0x02;  // peace without contact is not listed
    for (int16_t c : {4, 9, 20}) {
        g_cities[c].status() = 0;
        g_cities[c].owner() = static_cast<int8_t>(c == 20 ? 2 : n);
        g_cities[c].improvements() = 1;
        g_cities[c].nameIndex() = static_cast<uint8_t>(c);
    }
    for (int16_t a : {1, 8, 33}) {
        g_zanKnownAdvances[n][a / 16] =
            static_cast<int16_t>(g_zanKnownAdvances[n][a / 16] | (1 << (a % 16)));
    }
    std::vector<std::string> at_pen;
    watch(FR_DrawTextAtPen, {4, 2}, [&](const uint32_t *a, int) {
        at_pen.push_back(read_text(a[0]) + "@" + std::to_string(static_cast<int16_t>(a[1])));
    });
    call_c(kSite, ShowZanDossier, n);
    ASSERT_EQ(pages.size(), 1u);

    const TribeRecord tribe = g_zanAttributes[12];
    std::vector<Drawn> want = {
        {facts().str("reports.dossier_title") + read_text(g_zanPluralNames[n].addr), 16, 32, 15},
        {facts().str("reports.dossier_leader"), 16, 44, 9}};
    int16_t y = 52;
    const char *plus[] = {"reports.dossier_trait_0_plus", "reports.dossier_trait_1_plus",
                          "reports.dossier_trait_2_plus"};
    const char *minus[] = {"reports.dossier_trait_0_minus", "reports.dossier_trait_1_minus",
                           "reports.dossier_trait_2_minus"};
    int traits = 0;
    for (int w = 0; w < 3; ++w) {
        const int16_t v = tribe.disposition()[w];
        if (v != 1 && v != -1) continue;
        want.push_back({facts().str(v == 1 ? plus[w] : minus[w]), 24, y, 7});
        y = static_cast<int16_t>(y + 8);
        ++traits;
    }
    y = static_cast<int16_t>(y + 4);
    for (const char *label : {"reports.dossier_capital", "reports.dossier_government",
                              "reports.dossier_treasury", "reports.dossier_military"}) {
        want.push_back({facts().str(label), 16, y, 9});
        y = static_cast<int16_t>(y + 8);
    }
    y = static_cast<int16_t>(y + 4);  // the units' value sits 12 below its label
    want.push_back({facts().str("reports.dossier_relations"), 16, y, 9});
    want.push_back({facts().str("reports.dossier_relation_open"), 24, int16_t(y + 8), 7});
    want.push_back({facts().str("reports.dossier_relation_open"), 24, int16_t(y + 16), 7});
    want.push_back({facts().str("reports.dossier_advances"), 16, int16_t(y + 28), 9});
    int16_t ay = static_cast<int16_t>(y + 36);
    for (int16_t a : {33, 8, 1}) {
        want.push_back({list_entry(kAdvanceList, a), 24, ay, 7});
        ay = static_cast<int16_t>(ay + 8);
    }
    EXPECT_EQ(std::vector<Drawn>(texts.begin() + 3, texts.end()), want);
    EXPECT_GE(traits, 0);

    set_message("");
    call_c(kSite, AppendCityName, int16_t{9});
    const std::string capital = message();
    const std::string with = facts().str("reports.dossier_with");
    const std::string close = facts().str("reports.dossier_relation_close");
    EXPECT_EQ(at_pen,
              (std::vector<std::string>{
                  read_text(g_leaderTitles[3].addr) + facts().str("reports.dossier_title_name") +
                      read_text(g_leaderNames[n].addr) + "@15",
                  capital + "@15",
                  list_entry(kGovernmentList, 3) + "@15",
                  "321" + facts().str("reports.dossier_gold_after") + "@15",
                  "14" + facts().str("reports.dossier_units_after") + "@15",
                  facts().str("reports.dossier_peace") + "@15",
                  with + read_text(g_zanPluralNames[1].addr) + close + "@7",
                  facts().str("reports.dossier_war") + "@12",
                  with + read_text(g_zanPluralNames[kHuman].addr) + close + "@7",
              }));
}

}  // namespace nation_reports_test_cpp
