// The report screen's frame: the header's three lines for every government,
// the page as the player sees it, the monochrome background, the blank
// screen, and a report whose window cannot open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "tests/game/reports/report_screen_kit.h"

namespace report_frame_test_cpp {

using namespace gv;

constexpr int16_t kTitleList = 138;
constexpr int16_t kBlue = 1;
constexpr int16_t kCyan = 3;

class ReportFrameTest : public ReportScreenKit {
  protected:
    // The year as every header writes it.
    std::string year_text() {
        set_message("");
        call_c(kSite, AppendGameYearText);
        return message();
    }
    // A report that shows only its frame.
    void show(int16_t title, int16_t colour) {
        call_c(kSite, OpenReportScreenWithHeader, call_c(kSite, GetIndCString, kTitleList, title),
               colour);
        call_c(kSite, CloseReportScreen);
    }
};

TEST_F(ReportFrameTest, TheHeaderShowsTheRealmTheLeaderAndTheYear) {
    prepare();
    g_government[kHuman] = 2;
    show(1, kBlue);
    ASSERT_EQ(pages.size(), 1u);
    const std::string title = list_entry(kTitleList, 1);
    const std::string realm = facts().str("reports.state_1") + facts().str("reports.state_of") +
                              read_text(g_zanPluralNames[kHuman].addr);
    const std::string leader =
        read_text(g_leaderTitles[2].addr) + facts().str("reports.title_name") +
        read_text(g_leaderNames[kHuman].addr) + facts().str("reports.year_before") + year_text();
    // The title in the large font with its shadow, the two lines under it.
    EXPECT_EQ(texts, (std::vector<Drawn>{
                         {title, 160, 2, 15}, {realm, 160, 10, 15}, {leader, 160, 18, 15}}));
    const IndexedPicture &page = pages[0];
    EXPECT_EQ(page.width, 512);
    EXPECT_EQ(page.height, 320);
    EXPECT_EQ(at(page, 5, 300), g_egaToSystemColor[kBlue]);
    dump_test_picture("report_header", page);
    EXPECT_TRUE(matches_golden(page, golden("report_header")));
    // The window and the port are closed: the map is the current dialog again.
    EXPECT_EQ(g_reportPort.dc().get(), 0);
}

// Each pair of governments has its state word: anarchy and despotism the
// first, monarchy and communism the second, republic and democracy the
// third; the governments above have none.
TEST_F(ReportFrameTest, EachPairOfGovernmentsHasItsStateWord) {
    prepare();
    const std::string words[] = {facts().str("reports.state_0"), facts().str("reports.state_1"),
                                 facts().str("reports.state_2"), ""};
    for (int16_t g = 0; g < 8; ++g) {
        SCOPED_TRACE(g);
        g_government[kHuman] = g;
        texts.clear();
        show(5, kCyan);
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(texts[1].text, words[g / 2] + facts().str("reports.state_of") +
                                     read_text(g_zanPluralNames[kHuman].addr));
        EXPECT_EQ(texts[2].text.substr(0, read_text(g_leaderTitles[g].addr).size()),
                  read_text(g_leaderTitles[g].addr));
    }
}

// On a monochrome display the page is cleared with colour 0 while the
// window itself is first filled with the report's colour.
TEST_F(ReportFrameTest, AMonochromePageIsClearedWithColourZero) {
    prepare();
    g_monochromeMode = 1;
    std::vector<int16_t> fore;
    watch(FR_SetForeColor, {2},
          [&](const uint32_t *a, int) { fore.push_back(static_cast<int16_t>(a[0])); });
    show(1, kBlue);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_GE(fore.size(), 2u);
    EXPECT_EQ(fore[0], g_egaToSystemColor[kBlue]);
    EXPECT_EQ(fore[1], g_egaToSystemColor[0]);
    EXPECT_EQ(at(pages[0], 5, 300), g_egaToSystemColor[0]);
}

// The blank screen: the whole page in the report's colour, no header.
TEST_F(ReportFrameTest, TheBlankScreenIsThePageInItsColour) {
    prepare();
    call_c(kSite, OpenBlankReportScreen, kCyan);
    call_c(kSite, CloseReportScreen);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(texts.empty());
    const IndexedPicture &page = pages[0];
    for (int y = 0; y < page.height; y += 7)
        for (int x = 0; x < page.width; x += 11)
            ASSERT_EQ(at(page, x, y), g_egaToSystemColor[kCyan]) << x << ", " << y;
}

// A report whose window cannot open draws nothing of its frame, and its
// closing neither waits nor closes a window or a port it did not open.
TEST_F(ReportFrameTest, AReportWithoutItsWindowClosesNothing) {
    prepare(false);
    watch(FR_GR_PortOpen, {4, 4, 2, 4});
    watch(FR_CopyPortToWindow, {4, 4, 4, 4});
    watch(FR_GR_PortClose, {4});
    watch(FR_GR_DialogClose, {4});
    for (bool blank : {false, true}) {
        SCOPED_TRACE(blank);
        const size_t from = calls().size();
        if (blank)
            call_c(kSite, OpenBlankReportScreen, kCyan);
        else
            call_c(kSite, OpenReportScreenWithHeader, call_c(kSite, GetIndCString, kTitleList, 1),
                   kBlue);
        call_c(kSite, CloseReportScreen);
        EXPECT_TRUE(pages.empty());
        EXPECT_TRUE(texts.empty());
        for (size_t i = from; i < calls().size(); ++i) {
            const std::string &name = calls()[i].name;
            EXPECT_TRUE(name != "GR_PortOpen" && name != "CopyPortToWindow" &&
                        name != "GR_PortClose" && name != "GR_DialogClose" &&
                        name != "WaitForKeyOrClick")
                << name;
        }
    }
}

}  // namespace report_frame_test_cpp
