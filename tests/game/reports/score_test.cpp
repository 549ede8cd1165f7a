// The score: its parts for prepared states, the report's layout (citizen
// figures, wonders, one line per term) and the notice once the game has
// ended.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "tests/game/reports/report_kit.h"

using namespace gv;

namespace score_test_cpp {

constexpr int16_t kHuman = 1;
constexpr int16_t kScored = 2;
constexpr int16_t kOther = 4;

class ScoreTest : public ReportKit {
  protected:
    void SetUp() override {
        ReportKit::SetUp();
        g_humanPlayer = kHuman;
        g_gameYear = 1200;
        g_gameTurn = 150;
        g_pollutedTileCount = 0;
        g_peaceTurns = 0;
        g_futureTechCount = 0;
        g_conquestVictory = 0;
        g_spaceshipFlags = 0;
        g_spaceshipHabitation[kHuman] = 0;
        g_humanSpaceshipSuccessPct = 0;
        for (int16_t n = 0; n < 8; ++n) {
            g_taxRate[n] = 4;
            g_scienceRate[n] = 3;
        }
        // What the city routine gave each city of the scored nation, and the
        // tax rate it ran at.
        watch(
            FR_ProcessCity, {2, 2},
            [this](const uint32_t *, int) { taxes.push_back(g_taxRate[kScored]); },
            [this] {
                citizens = static_cast<int16_t>(citizens + g_cityHappyCount - g_cityUnhappyCount);
            });
    }
    int16_t score(int16_t show) {
        citizens = 0;
        for (int c = 0; c < 128; ++c)
            if (g_cities[c].status() != 0xFF && g_cities[c].owner() == kScored)
                citizens = static_cast<int16_t>(citizens + g_cities[c].size());
        return call_c(kSite, ShowZanoviaScore, kScored, show);
    }
    // size + happy - unhappy over the scored nation's cities, as the city
    // routine gave them.
    int16_t citizens = 0;
    std::vector<int16_t> taxes;
};

struct ScoreCase {
    const char *name;
    int16_t polluted, peace, future, year;
    bool conquest;
    int16_t opponents, turn;
    int16_t habitation, success, arrival;
    // Wonder w -> city slot (slot 0 is the scored nation's city, slot 1
    // another nation's), or 128 (not counted).
    std::vector<std::pair<int, int>> wonders;
    int16_t rest;        // the total's terms other than the citizens
    bool rest_is_total;  // the total is rest whatever the citizens
};

TEST_F(ScoreTest, TheScoreAddsItsPartsForPreparedStates) {
    const ScoreCase cases[] = {
        {"nothing but the citizens", 0, 0, 0, 1200, false, 0, 150, 0, 0, 0, {}, 0, false},
        {"ten polluted squares, no cities", 10, 0, 0, 1200, false, 0, 150, 0, 0, 0, {}, 0, true},
        {"peace after the epoch, capped", 0, 40, 0, 1200, false, 0, 150, 0, 0, 0, {}, 100, false},
        {"peace of 7 turns", 0, 7, 0, 1200, false, 0, 150, 0, 0, 0, {}, 21, false},
        {"peace before the epoch", 0, 40, 0, -500, false, 0, 150, 0, 0, 0, {}, 0, false},
        {"future advances and pollution", 2, 0, 5, 1200, false, 0, 150, 0, 0, 0, {}, 5, false},
        {"conquest in turn 200 with 3 opponents",
         0,
         0,
         0,
         1200,
         true,
         3,
         200,
         0,
         0,
         0,
         {},
         1400,
         true},
        {"a conquest below the ordinary total",
         0,
         0,
         300,
         1200,
         true,
         3,
         200,
         0,
         0,
         0,
         {},
         1500,
         false},
        {"wonders of the nation and of another",
         0,
         0,
         0,
         1200,
         false,
         0,
         150,
         0,
         0,
         0,
         {{3, 0}, {9, 0}, {12, 1}},
         40,
         false},
        {"a wonder marked not counted",
         0,
         0,
         0,
         1200,
         false,
         0,
         150,
         0,
         0,
         0,
         {{5, 128}},
         0,
         false},
        {"the human's ship arrives this year",
         0,
         0,
         0,
         1200,
         false,
         0,
         150,
         4,
         50,
         1200,
         {},
         100,
         false},
        {"the human's ship arrives later", 0, 0, 0, 1200, false, 0, 150, 4, 50, 1230, {}, 0, false},
    };
    for (const ScoreCase &c : cases) {
        SCOPED_TRACE(c.name);
        for (int s = 0; s < 128; ++s) g_cities[s].status() = 0xFF;
        for (int w = 0; w <= 21; ++w) g_wonderCities[w] = -1;
        const bool with_cities = !c.rest_is_total || c.conquest;
        if (with_cities && std::string(c.name) != "a conquest below the ordinary total") {
            city(0, kScored, 20, 20, 6);
            city(1, kOther, 40, 30, 5);
            city(2, kScored, 25, 24, 3);
        }
        for (const auto &[w, slot] : c.wonders) g_wonderCities[w] = static_cast<int16_t>(slot);
        g_pollutedTileCount = c.polluted;
        g_peaceTurns = c.peace;
        g_futureTechCount = c.future;
        g_gameYear = c.year;
        g_conquestVictory = c.conquest ? 1 : 0;
        g_numAiOpponents = c.opponents;
        g_gameTurn = c.turn;
        g_spaceshipHabitation[kHuman] = c.habitation;
        g_humanSpaceshipSuccessPct = c.success;
        g_spaceshipArrivalYear[kHuman] = c.arrival;
        taxes.clear();
        sync_world();
        const int16_t total = score(0);
        const int16_t expected =
            c.rest_is_total ? c.rest : static_cast<int16_t>(std::max(0, citizens + c.rest));
        EXPECT_EQ(total, expected);
        EXPECT_EQ(g_lastZanScore, expected);
        EXPECT_EQ(g_scoreCitizenPoints, citizens);
        int16_t wonder_points = 0;
        for (const auto &[w, slot] : c.wonders)
            if (slot == 0) wonder_points = static_cast<int16_t>(wonder_points + 20);
        EXPECT_EQ(g_scoreWonderPoints, wonder_points);
        // The cities are evaluated at 40% luxury (tax 6 - science), and the
        // rate is put back.
        for (int16_t t : taxes) EXPECT_EQ(t, 6 - 3);
        EXPECT_EQ(g_taxRate[kScored], 4);
    }
}

TEST_F(ScoreTest, TheReportPlacesFiguresWondersAndLines) {
    city(0, kScored, 20, 20, 4);
    g_wonderCities[9] = 0;
    g_pollutedTileCount = 3;
    sync_world();
    const int16_t total = score(1);
    const std::string adjective = c_text(g_zanAdjectives[kScored].addr);
    const int16_t wonder_points = 20;
    const int16_t expected = static_cast<int16_t>(std::max(0, citizens + wonder_points - 30));
    EXPECT_EQ(total, expected);
    // The rows: spacing 12; the first figure starts a row at 26 + 12; the
    // wonders 18 below it, their first row one step (12 + 2) lower.
    const std::string wonder_name = list_entry(131, 9 + 24);
    const std::vector<Drawn> lines = {
        {"shadowed",
         adjective + fact_text("score.citizens_before") + std::to_string(g_scoreCitizenPoints) +
             fact_text("score.citizens_after"),
         16, 26, 15},
        {"plain", wonder_name, 40, 70, 14},
        {"shadowed",
         adjective + fact_text("score.wonders_before") + "20" + fact_text("score.wonders_after"),
         16, 56, 15},
        {"shadowed",
         fact_text("score.pollution_before") + "-30" + fact_text("score.pollution_after"), 16, 82,
         15},
        {"shadowed", fact_text("score.total_before") + std::to_string(expected), 16, 92, 15},
    };
    EXPECT_EQ(drawn, lines);
    // One figure per citizen, along the first row from x 16.
    std::vector<std::pair<int, int>> figures;
    for (const GameCall &g : calls())
        if (g.name == "DrawShapeAndFlush")
            figures.emplace_back(static_cast<int16_t>(g.args[1]), static_cast<int16_t>(g.args[2]));
    std::vector<std::pair<int, int>> row;
    for (int i = 0; i < 4; ++i) row.emplace_back(16 + 8 * i, 38);
    EXPECT_EQ(figures, row);
    std::vector<std::string> frame;
    for (const GameCall &g : calls())
        if (g.name == "OpenReportScreenWithHeader" || g.name == "CloseReportScreen" ||
            g.name == "DrawImprovementIconLogical")
            frame.push_back(g.name);
    EXPECT_EQ(frame, (std::vector<std::string>{"OpenReportScreenWithHeader",
                                               "DrawImprovementIconLogical", "CloseReportScreen"}));
}

TEST_F(ScoreTest, ACrowdedLayoutIsTriedWithCloserRowsUntilItFits) {
    // 16 cities of 20 (ten rows of figures) and all 21 wonders (eleven rows).
    for (int s = 0; s < 16; ++s) city(s, kScored, 4 + 4 * (s % 8), 10 + 12 * (s / 8), 20);
    for (int w = 1; w <= 21; ++w) g_wonderCities[w] = static_cast<int16_t>(w % 16);
    sync_world();
    // Unshown, the layout starts from the spacing it was left at and is
    // tried again one row closer each time; the figures, not drawn, take no
    // rows: at 9 the last line stands at 26 + 18 + 11 x 11 + 12 = 177, the
    // first below 186.
    g_scoreRowSpacing = 13;
    const int16_t unshown = score(0);
    EXPECT_EQ(g_scoreRowSpacing, 9);
    EXPECT_EQ(unshown, citizens + 21 * 20);
    // Shown, the estimate first lowers it to 3 (the estimate keeps 10 more
    // for lines) and one pass fits: the title is not drawn again.
    EXPECT_EQ(score(1), unshown);
    EXPECT_EQ(g_scoreRowSpacing, 3);
    for (const GameCall &g : calls()) EXPECT_NE(g.name, "DrawReportHeader");
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().y, 26 + 10 * 3 + 18 + 11 * 8 + 12);
}

TEST_F(ScoreTest, AfterTheEndOfTheGameTheReportShowsOnlyTheNotice) {
    city(0, kScored, 20, 20, 4);
    sync_world();
    g_lastZanScore = 77;
    g_spaceshipFlags = 0x100;
    EXPECT_EQ(score(1), 0);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(), (Drawn{"centred", fact_text("score.game_over_notice"), 160, 100, 15}));
    for (const Drawn &d : drawn) EXPECT_EQ(d.text, fact_text("score.game_over_notice"));
    EXPECT_EQ(g_lastZanScore, 77);
    // Computed without showing, the total is still there.
    EXPECT_EQ(score(0), citizens);
}

struct IconCase {
    int16_t x, y, spacing;
    int16_t new_x, new_y;
    bool drawn;
};

TEST_F(ScoreTest, CitizenFiguresRunAlongRowsAndStopBelow160) {
    const IconCase cases[] = {
        {100, 26, 12, 108, 26, true},  {292, 26, 12, 16, 38, true},  {290, 30, 12, 20, 42, true},
        {999, 155, 6, 16, 161, false}, {999, 150, 6, 20, 156, true}, {20, 160, 12, 28, 160, true},
        {999, 26, 5, 20, 31, true},    {999, 26, 6, 16, 32, true},
    };
    for (const IconCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const size_t before = calls().size();
        g_scoreIconX = c.x;
        g_scoreIconY = c.y;
        g_scoreRowSpacing = c.spacing;
        call_c(kSite, DrawScoreCitizenIcon, int16_t{4});
        EXPECT_EQ(g_scoreIconX, c.new_x);
        EXPECT_EQ(g_scoreIconY, c.new_y);
        const bool drew = calls().size() > before && calls().back().name == "DrawShapeAndFlush";
        EXPECT_EQ(drew, c.drawn);
        if (drew) {
            EXPECT_EQ(calls().back().args[3], g_citizenShapes[4].get());
        }
    }
}

}  // namespace score_test_cpp
