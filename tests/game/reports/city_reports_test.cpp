// The reports over a nation's cities, each city evaluated by the city
// routine: the trade report's rows, totals and upkeep of works, the
// attitude survey's citizens and shares, the city status report's figures
// and production. The figures shown are those the city routine left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "tests/game/reports/report_screen_kit.h"

namespace city_reports_test_cpp {

using namespace gv;

constexpr uint32_t kLayerBytes = 64000;
constexpr int16_t kImprovementList = 131;
constexpr int16_t kUnitList = 132;

// What the city routine left for each city it evaluated.
struct Evaluated {
    // SetUp fills these by position from the game's globals, so the order here must match the
    // push_back there. Food is g_cityYields[0], and shields is the total, not a yield entry.
    int16_t city, luxury, tax, science, happy, unhappy, specialists, food, shields, trade;
};

// Places cities straight into the game's records, calls a report and compares the captured texts
// with lines built from the figures in `evaluated`. Those figures come from the game's own run, so
// the tests check how a report shows and sums them, not how a city is worked out.
class CityReportsTest : public ReportScreenKit {
  protected:
    void SetUp() override {
        ReportScreenKit::SetUp();
        prepare();
        g_government[kHuman] = 2;
        g_lpScreenBuffer = call_c(kSite, NewPtr, kLayerBytes);
        // A fatal failure in SetUp keeps the test body from running, so no report is called
        // without this buffer.
        ASSERT_NE(g_lpScreenBuffer.get(), 0u);
        // The first callback sees the arguments and the second gets none, so the city number is
        // kept in `evaluating` until the results can be read. The globals hold one city at a time
        // and must be copied before the next city overwrites them.
        watch(
            FR_ProcessCity, {2, 2}, [this](const uint32_t *a, int) { evaluating = int16_t(a[0]); },
            [this] {
                evaluated.push_back({evaluating, g_cityLuxury, g_cityTax, g_cityScience,
                                     g_cityHappyCount, g_cityUnhappyCount, g_citySpecialistCount,
                                     g_cityYields[0], g_cityShieldTotal, g_cityTrade});
            });
    }
    // Writes the record directly and clears the status, so a test that wants a status bit must set
    // it after this call. The name index is the city's own number, which gives the cities
    // different name indices. Production and shield stock are left as they were.
    static void city(int16_t c, int16_t owner, int16_t x, int16_t y, int16_t size, uint32_t works) {
        const CityRecord r = g_cities[c];
        r.status() = 0;
        r.owner() = static_cast<int8_t>(owner);
        r.x() = static_cast<uint8_t>(x);
        r.y() = static_cast<uint8_t>(y);
        r.size() = static_cast<int8_t>(size);
        r.improvements() = works;
        r.nameIndex() = static_cast<uint8_t>(c);
        r.workedSquares() = 0;
    }
    // Works k occupy bit k - 1: {3, 7} gives 4 + 64 = 68. Numbers must lie in 1 to 32, since 0
    // would shift by a negative count.
    static uint32_t works(std::initializer_list<int> ks) {
        uint32_t bits = 0;
        for (int k : ks) bits |= 1u << (k - 1);
        return bits;
    }
    // The message is emptied first because the routine appends to it. Whatever the message held is
    // lost, so a caller must read its own message before asking for a name.
    static std::string name_of(int16_t c) {
        set_message("");
        call_c(kSite, AppendCityName, c);
        return message();
    }
    static int16_t upkeep(int k) { return g_improvementTypes[k].upkeep(); }
    int16_t evaluating = -1;
    std::vector<Evaluated> evaluated;
};

// Each city of the nation with its luxury, tax and science (or its
// disorder), the totals, the research pace; then the upkeep of each kind of
// works with their number. Cities in disorder add no tax or science but
// their works are paid for.
TEST_F(CityReportsTest, TheTradeReportSumsTheCitiesAndTheirWorks) {
    g_difficultyLevel = 3;
    g_gameYear = 1200;
    g_zanTechCount[kHuman] = 9;
    // Advance 34 is bit 2 of word 2. The assignment replaces the whole word, so the other advances
    // in it become unknown.
    g_zanKnownAdvances[kHuman][34 / 16] = int16_t(1 << (34 % 16));  // u2 = 3 / 2 + 1 = 2
    city(2, kHuman, 10, 10, 4, works({1, 2, 3}));
    city(5, kHuman, 20, 12, 6, works({3, 7}));
    city(9, kHuman, 30, 14, 3, works({2, 7}));
    // Another nation's city: it must be neither evaluated nor counted, or works 3 would show three
    // instead of two.
    city(11, 6, 40, 16, 8, works({3}));
    // This has to follow city(), which sets the status to 0.
    g_cities[5].status() = 0x01;  // in disorder
    call_c(kSite, ShowTradeReport, kHuman);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(evaluated.size(), 3u);

    std::vector<Drawn> want = {{facts().str("reports.trade_cities"), 8, 32, 15}};
    // Three cities take the rows 40, 48 and 56 and leave y at 64, so the income line falls at 68
    // and the pace line at 76.
    int16_t y = 40, tax = 0, science = 0;
    // The rows are expected in the order in which the cities were evaluated.
    for (const Evaluated &e : evaluated) {
        want.push_back({name_of(e.city), 16, y, 15});
        if (e.city == 5) {
            want.push_back({facts().str("reports.trade_disorder"), 80, y, 4});
        } else {
            want.push_back({std::to_string(e.luxury) + facts().str("reports.trade_luxury_after") +
                                std::to_string(e.tax) + facts().str("reports.trade_tax_after") +
                                std::to_string(e.science) +
                                facts().str("reports.trade_science_after"),
                            80, y, 10});
            tax = int16_t(tax + e.tax);
            science = int16_t(science + e.science);
        }
        y = int16_t(y + 8);
    }
    want.push_back({facts().str("reports.trade_income_before") + std::to_string(tax) +
                        facts().str("reports.trade_income_after"),
                    8, int16_t(y + 4), 10});
    // No science means no pace line, which also keeps the division below from a zero divisor. The
    // cost is 9 advances x (2 x 3 + 6) x 2 = 216, so a science of 5 would give a pace of 43.
    if (science != 0)
        want.push_back({facts().str("reports.trade_pace_before") +
                            std::to_string(2 * 9 * (2 * 3 + 6) / science) +
                            facts().str("reports.trade_pace_after"),
                        8, int16_t(y + 12), 10});
    want.push_back({facts().str("reports.trade_upkeep"), 160, 32, 15});
    // Works 2 cost their table upkeep plus 2 in each of two cities.
    struct Row {
        int k, count, cost;
    };
    // The count for works 2 is taken from the cost, not from the number of cities: with a table
    // upkeep of 0 the cost is 2 x 2 = 4 and the count 4 / 2 = 2. Works 1, which city 2 also has,
    // get no row.
    const Row rows[] = {{2, (2 * (upkeep(2) + 2)) / 2, 2 * (upkeep(2) + 2)},
                        {3, 2, 2 * upkeep(3)},
                        {7, 2, 2 * upkeep(7)}};
    // The three rows end with ry at 64, so the total stands at 68, level with the income line of
    // the left column.
    int16_t ry = 40, total = 0;
    for (const Row &r : rows) {
        want.push_back({std::to_string(r.count) + facts().str("reports.trade_count_after") +
                            list_entry(kImprovementList, int16_t(r.k)) +
                            facts().str("reports.trade_name_after") + std::to_string(r.cost) +
                            facts().str("reports.trade_cost_after"),
                        160, ry, 14});
        ry = int16_t(ry + 8);
        total = int16_t(total + r.cost);
    }
    want.push_back({facts().str("reports.trade_total_before") + std::to_string(total) +
                        facts().str("reports.trade_total_after"),
                    160, int16_t(ry + 4), 14});
    // Skips the three lines of the header. The equal sizes asserted next make it valid to index
    // both lists with the same i.
    const std::vector<Drawn> body(texts.begin() + 3, texts.end());
    ASSERT_EQ(body.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        // A city's name is cut to its column: what is shown begins it.
        EXPECT_EQ(want[i].text.substr(0, body[i].text.size()), body[i].text);
        // Place and colour must match exactly even where the text is cut.
        EXPECT_EQ((std::vector<int16_t>{body[i].x, body[i].y, body[i].colour}),
                  (std::vector<int16_t>{want[i].x, want[i].y, want[i].colour}));
    }
    dump_test_picture("trade_report", pages[0]);
    EXPECT_TRUE(matches_golden(pages[0], golden("trade_report")));
}

// The attitude survey: a row per city with its citizens and shown works,
// then the nation's shares; a nation without cities shows the total line
// alone, over a whole of 1.
TEST_F(CityReportsTest, TheAttitudeSurveySharesTheCitizens) {
    // The recorders keep references to these local vectors, so both must outlive the report calls
    // below.
    std::vector<std::vector<uint32_t>> rows;
    follow("DrawCityPeopleRow", FR_DrawCityPeopleRow, {2, 2, 2, 2, 2}, [&](const uint32_t *a) {
        rows.push_back({a[0], a[1], a[2], a[3], a[4]});
    });
    std::vector<std::vector<uint32_t>> icons;
    follow("DrawImprovementIconLogical", FR_DrawImprovementIconLogical, {2, 2, 2},
           [&](const uint32_t *a) {
               icons.push_back({a[0], a[1], a[2]});
           });
    call_c(kSite, ShowAttitudeAdvisor, kHuman);
    // Three header lines and the total. With no citizens the content share is (1 - 0 - 0) x 100 /
    // 1 = 100, and the line stands at 40, where the first city would otherwise push it down by 10.
    ASSERT_EQ(texts.size(), 4u);
    set_message("");
    call_c(kSite, ComputeZanPopulation, kHuman);
    const std::string none =
        facts().str("reports.attitude_total") + message() + facts().str("reports.attitude_happy") +
        "0" + facts().str("reports.attitude_content") + "100" +
        facts().str("reports.attitude_unhappy") + "0" + facts().str("reports.attitude_close");
    EXPECT_EQ(texts[3], (Drawn{none, 10, 40, 15}));

    // Only the texts and pages are cleared. The first run had no city to evaluate, and the count
    // of two asserted below confirms that it added nothing to `evaluated`.
    texts.clear();
    pages.clear();
    // Works 6 are owned but must not appear among the icons expected below.
    city(3, kHuman, 10, 10, 5, works({4, 10, 14, 6}));
    city(7, kHuman, 20, 20, 2, works({5, 11}));
    call_c(kSite, ShowAttitudeAdvisor, kHuman);
    ASSERT_EQ(evaluated.size(), 2u);
    // The third argument is a whole-number division: 448 / 10 = 44 for the row at 32 and 608 / 10
    // = 60 for the row at 42.
    EXPECT_EQ(rows, (std::vector<std::vector<uint32_t>>{
                        {3, 100, (16 * 32 - 64) / 10, uint32_t(evaluated[0].specialists), 198},
                        {7, 104, (16 * 42 - 64) / 10, uint32_t(evaluated[1].specialists), 198}}));
    // Icons start at x 218 in each row and step by 19, one pixel above the row's text.
    EXPECT_EQ(icons, (std::vector<std::vector<uint32_t>>{
                         {4, 218, 31}, {10, 237, 31}, {14, 256, 31}, {5, 218, 41}, {11, 237, 41}}));
    // The sizes 5 and 2 together. Each share is multiplied by 100 before it is divided and then
    // rounded down, so the three need not add up to 100: 1 happy and 2 unhappy would give 14, 57
    // and 28.
    const int whole = 7;
    const int happy = evaluated[0].happy + evaluated[1].happy;
    const int unhappy = evaluated[0].unhappy + evaluated[1].unhappy;
    set_message("");
    call_c(kSite, ComputeZanPopulation, kHuman);
    const std::string total =
        facts().str("reports.attitude_total") + message() + facts().str("reports.attitude_happy") +
        std::to_string(happy * 100 / whole) + facts().str("reports.attitude_content") +
        std::to_string((whole - unhappy - happy) * 100 / whole) +
        facts().str("reports.attitude_unhappy") + std::to_string(unhappy * 100 / whole) +
        facts().str("reports.attitude_close");
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), (Drawn{total, 10, 60, 15}));
    EXPECT_EQ(texts[3],
              (Drawn{name_of(3) + facts().str("reports.attitude_city_after"), 10, 32, 15}));
}

// The city status: size, food, shields and trade, then what the city
// builds with its shields so far and the cost; a long works name is cut.
TEST_F(CityReportsTest, TheCityStatusShowsEachCitysProduction) {
    city(1, kHuman, 10, 10, 5, 0);
    city(4, kHuman, 20, 20, 2, 0);
    // A city of nation 2, which must get no row.
    city(6, 2, 30, 30, 2, 0);
    // The sign selects the list: -7 is works 7 and 3 is unit type 3, as the expected names below
    // show.
    g_cities[1].production() = -7;
    g_cities[1].shieldStock() = 23;
    g_cities[4].production() = 3;
    g_cities[4].shieldStock() = 5;
    std::vector<std::string> at_pen;
    // These texts carry no position and do not appear in `texts`, so they are recorded apart, each
    // joined to the call's second argument.
    watch(FR_DrawTextAtPen, {4, 2}, [&](const uint32_t *a, int) {
        at_pen.push_back(read_text(a[0]) + "@" + std::to_string(int16_t(a[1])));
    });
    call_c(kSite, ShowCityStatus, kHuman);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(evaluated.size(), 2u);
    // The size is passed in because Evaluated does not hold it.
    auto figures = [&](const Evaluated &e, int size) {
        return std::to_string(size) + facts().str("reports.status_size_after") +
               std::to_string(e.food) + facts().str("reports.status_food_after") +
               std::to_string(e.shields) + facts().str("reports.status_shields_after") +
               std::to_string(e.trade) + facts().str("reports.status_trade_after");
    };
    const std::vector<Drawn> body(texts.begin() + 3, texts.end());
    // Three texts for each of the two cities: name, figures and what is built.
    ASSERT_EQ(body.size(), 6u);
    EXPECT_EQ(body[0], (Drawn{name_of(1), 8, 32, 15}));
    EXPECT_EQ(body[1], (Drawn{figures(evaluated[0], 5), 80, 32, 15}));
    const std::string works = list_entry(kImprovementList, 7);
    EXPECT_EQ(works.substr(0, body[2].text.size()), body[2].text);
    EXPECT_EQ((std::vector<int16_t>{body[2].x, body[2].y}), (std::vector<int16_t>{172, 32}));
    EXPECT_EQ(body[3], (Drawn{name_of(4), 8, 40, 15}));
    EXPECT_EQ(body[4], (Drawn{figures(evaluated[1], 2), 80, 40, 15}));
    EXPECT_EQ(body[5], (Drawn{list_entry(kUnitList, 3), 172, 40, 15}));
    // The first number is the stock set above. The second is the table cost times ten, so a table
    // cost of 4 would show as 40.
    EXPECT_EQ(at_pen,
              (std::vector<std::string>{facts().str("reports.status_works_open") + "23" +
                                            facts().str("reports.status_works_of") +
                                            std::to_string(g_improvementTypes[7].cost() * 10) +
                                            facts().str("reports.status_works_close") + "@7",
                                        facts().str("reports.status_unit_open") + "5" +
                                            facts().str("reports.status_unit_of") +
                                            std::to_string(g_unitTypes[3].cost() * 10) +
                                            facts().str("reports.status_unit_close") + "@7"}));
    dump_test_picture("city_status", pages[0]);
    EXPECT_TRUE(matches_golden(pages[0], golden("city_status")));
}

}  // namespace city_reports_test_cpp
