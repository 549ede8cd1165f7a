// The advisors: the four portraits cut from the court picture of the
// human's court style, the earlier ones and their colours given back on the
// next load; the newspaper page of a new government, none for anarchy.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/w16/kernel/kernel_global.h"
#include "tests/fixtures/resource_content.h"
#include "tests/game/dialog_kit.h"
#include "tests/game/newgame_kit.h"

namespace advisors_test_cpp {

using namespace gv;

constexpr int kAdvisors = 4;

std::string text_at(uint32_t at) {
    std::string s;
    for (uint8_t c; (c = mem_rd8(at + uint32_t(s.size()))) != 0;) s += char(c);
    return s;
}

class AdvisorsTest : public DialogKit {
  protected:
    void SetUp() override {
        DialogKit::SetUp();
        prepare_dialogs();
        ASSERT_EQ(call_c(kSite, RegisterRandomControlClasses, g_hInstance.get()), 1);
        ASSERT_EQ(open_game_files(), std::vector<int16_t>(5, 0));
        g_humanPlayer = 2;
    }
    // The human's court: half his government, four more once he knows the
    // advance of the later courts; a despot (government 3) keeps style 3.
    static void court(int16_t government, bool later) {
        g_government[2] = government;
        g_zanKnownAdvances[2][1] = later ? 0x0010 : 0;
    }
};

TEST_F(AdvisorsTest, TheCourtsPortraitsAreCutAndTheEarlierOnesGiven) {
    watch(FR_GR_PicRead, {2, 2, 4});
    watch(FR_TileDispose, {2});
    std::vector<std::vector<int16_t>> cuts;
    watch(FR_TileExtract, {4, 4}, [&](const uint32_t *a, int) {
        const RectRecord r{a[1]};
        cuts.push_back({r.left(), r.top(), r.right(), r.bottom()});
    });
    court(2, true);  // style 5
    call_c(kSite, LoadAdvisors);
    std::vector<int16_t> first;
    for (int k = 0; k < kAdvisors; ++k) first.push_back(g_advisorShapes[k]);
    const uint16_t first_colours = uint16_t(g_hAdvisorColorTable.get());
    ASSERT_NE(first_colours, 0);
    std::vector<std::vector<int16_t>> want;
    for (int k = 0; k < kAdvisors; ++k) {
        EXPECT_NE(first[size_t(k)], 0) << k;
        const int16_t x = g_advisorPortraitX[k];
        want.push_back({x, 161, int16_t(x + 53), 257});
    }
    EXPECT_EQ(cuts, want);

    court(3, false);  // style 3
    call_c(kSite, LoadAdvisors);
    std::vector<uint32_t> pictures, disposed;
    for (const GameCall &c : calls()) {
        if (c.name == "GR_PicRead") {
            pictures.push_back(c.args[0]);
            EXPECT_EQ(c.args[1], 72u);
        }
        if (c.name == "TileDispose") disposed.push_back(c.args[0]);
    }
    EXPECT_EQ(pictures, (std::vector<uint32_t>{405, 403}));
    // The first set of portraits is given back as the second is cut.
    std::vector<uint32_t> first_handles;
    for (int16_t h : first) first_handles.push_back(uint16_t(h));
    EXPECT_EQ(disposed, first_handles);
    EXPECT_NE(g_hAdvisorColorTable.get(), 0);
    // So is the first copy of the court's colours (its handle free, unless
    // the second copy took it again).
    if (g_hAdvisorColorTable.get() != first_colours) {
        EXPECT_EQ(w16_GlobalSize(first_colours), 0u);
    }
}

TEST_F(AdvisorsTest, ANewGovernmentButAnarchyIsOnTheNewspaper) {
    // The newspaper's portraits, on the advisors as the start-up loads them.
    call_c(kSite, LoadAdvisors);
    const std::string adjective = "Kelvish";
    for (size_t i = 0; i <= adjective.size(); ++i)
        mem_wr8(g_zanAdjectives[2].addr + uint32_t(i),
                i < adjective.size() ? uint8_t(adjective[i]) : 0);
    std::string shown;
    // The page as it opens; the reader ends it with a key.
    watch(FR_ShowNewspaper, {2}, [&](const uint32_t *a, int) {
        EXPECT_EQ(int16_t(a[0]), -2);
        shown = text_at(g_messageText.addr);
    });
    watch(FR_FlushInputEvents, {}, {}, [] { post_any_key(); });
    watch(FR_ProcessKeyboardMessage, {4}, [](const uint32_t *, int) {
        if (g_keyQueueCount == 0) {
            g_keyQueue[0] = '\r';
            g_keyQueueCount = 1;
        }
    });
    const std::vector<std::string> governments = game_string_list(141);
    for (int16_t g : {0, 1, 4}) {
        SCOPED_TRACE(g);
        shown.clear();
        g_government[2] = g;
        call_c(kSite, AnnounceGovernmentChange);
        if (g == 0) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        EXPECT_EQ(shown, adjective + facts().str("turn.text_2C21") + governments[size_t(g)] +
                             facts().str("turn.text_2C39"));
    }
}

}  // namespace advisors_test_cpp
