// The newspaper: a page after rt_srand(1) draws 67 random numbers (64 for
// the zigzag, then the masthead's, the corners' and the top line's) and is
// the same page twice; the city the masthead names; the government page
// with the advisors and its short masthead when no city has the palace.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/user/queue.h"
#include "rt/rt_rand.h"
#include "tests/game/dialog_kit.h"
#include "tests/game/shell_kit.h"

namespace newspaper_test_cpp {

using namespace gv;

constexpr int16_t kHuman = 3;

class NewspaperTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        for (int c = 0; c < 128; ++c) g_cities[c].status() = 0xFF;
        g_humanPlayer = kHuman;
        const uint16_t font = w16_GetStockObject(13);  // the system font
        for (int i = 0; i < 30; ++i) g_zanFonts[i] = font;
        add_double("DrawAdvisorPortrait");
        // The page is shown in a dialog of the game's class, opened and closed
        // for real on the master palette.
        g_hInstance = kSelDgroup;  // the instance, as the start-up has it
        DialogKit::make_master_palette();
        DialogKit::register_dialog_class();
        add_double("AppendCityName", [this](const uint32_t *a, int) {
            append("City" + std::to_string(static_cast<int16_t>(a[0])));
            return 0u;
        });
        add_double("AppendGameYearText", [this](const uint32_t *, int) {
            append("1000 BC");
            return 0u;
        });
        watch(FR_DrawTextInRect, {4, 4, 2, 2});
        // The page as it is shown: its pixels while the page waits.
        watch(FR_CopyPortToWindow, {4, 4, 4, 4});
        watch(FR_RandomBelow, {2});
        watch(FR_DrawCenteredScreenText, {4, 2, 2, 2});
        watch(FR_WaitForKeyOrClick, {}, [this](const uint32_t *, int) {
            for (const GameCall &c : calls()) {
                if (c.name != "CopyPortToWindow") continue;
                int32_t w = 0, h = 0;
                page = bitmap_pixels(GrPort{c.args[0]}.bitmap(), &w, &h);
                page_width = w;
            }
        });
        // The real wait ends at a key pressed once it has flushed the input.
        watch(FR_FlushInputEvents, {}, {}, [] { w16_queue_post(0, win16::WM_CHAR, ' ', 0); });
    }
    static void append(const std::string &s) {
        size_t n = 0;
        while (g_messageText[static_cast<int32_t>(n)] != 0) ++n;
        for (char ch : s) g_messageText[static_cast<int32_t>(n++)] = static_cast<uint8_t>(ch);
        g_messageText[static_cast<int32_t>(n)] = 0;
    }
    static void city(int slot, int owner, bool palace) {
        g_cities[slot].status() = 0;
        g_cities[slot].owner() = static_cast<int8_t>(owner);
        g_cities[slot].improvements() = palace ? 1u : 0u;
    }
    // The calls of one name since the last show(), and their arguments.
    std::vector<std::vector<uint32_t>> since(const std::string &name) const {
        std::vector<std::vector<uint32_t>> out;
        for (size_t n = mark; n < calls().size(); ++n)
            if (calls()[n].name == name) out.push_back(calls()[n].args);
        return out;
    }
    void show(int16_t city_arg, const std::string &news = "Granaries are full.") {
        mark = calls().size();
        page.clear();
        for (size_t i = 0; i <= news.size(); ++i)
            g_messageText[static_cast<int32_t>(i)] = i < news.size() ? news[i] : 0;
        call_c(kSite, ShowNewspaper, city_arg);
    }
    size_t mark = 0;
    uint16_t dialog = 0;
    std::vector<uint8_t> page;
    int32_t page_width = 0;
};

TEST_F(NewspaperTest, APageDrawsSixtySevenRandomNumbersAndRepeats) {
    city(4, kHuman, true);
    call_c(kSite, rt_srand, uint16_t{1});
    show(4);
    const std::vector<std::vector<uint32_t>> draws = since("RandomBelow");
    ASSERT_EQ(draws.size(), 67u);
    for (size_t i = 0; i < 64; ++i) EXPECT_EQ(draws[i][0], i % 2 == 0 ? 3u : 13u) << i;
    EXPECT_EQ(draws[64][0], 4u);
    EXPECT_EQ(draws[65][0], 2u);
    EXPECT_EQ(draws[66][0], 14u);
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(page_width, 512);
    const std::vector<uint8_t> first = page;
    // The rules are black across the page; the top is white.
    const uint8_t black = first[56 * 512 + 10];
    const uint8_t white = first[50 * 512 + 10];
    EXPECT_NE(black, white);
    EXPECT_EQ(first[165 * 512 + 500], black);
    call_c(kSite, rt_srand, uint16_t{1});
    show(4);
    EXPECT_EQ(page, first);
    // Another seed draws another zigzag.
    call_c(kSite, rt_srand, uint16_t{2});
    show(4);
    EXPECT_NE(page, first);
}

TEST_F(NewspaperTest, TheMastheadNamesTheChosenCity) {
    struct Case {
        const char *what;
        std::vector<std::array<int, 3>> cities;  // slot, owner, palace
        int16_t arg;
        int16_t named;  // -100: no name asked
    };
    const Case cases[] = {
        {"a given city, whatever its owner", {{5, 1, 0}}, 5, 5},
        {"the capital", {{2, kHuman, 0}, {9, kHuman, 1}, {12, kHuman, 0}}, -1, 9},
        {"no capital: the first city", {{2, kHuman, 0}, {12, kHuman, 0}, {1, 0, 1}}, -1, 2},
        {"no city at all", {}, -1, -1},
        {"government: the palace", {{2, kHuman, 0}, {9, kHuman, 1}}, -2, 9},
        {"government without a palace: no name", {{2, kHuman, 0}}, -2, -100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (int s = 0; s < 128; ++s) g_cities[s].status() = 0xFF;
        for (const auto &k : c.cities) city(k[0], k[1], k[2] != 0);
        show(c.arg);
        const std::vector<std::vector<uint32_t>> named = since("AppendCityName");
        if (c.named == -100) {
            EXPECT_TRUE(named.empty());
        } else {
            ASSERT_FALSE(named.empty());
            EXPECT_EQ(static_cast<int16_t>(named[0][0]), c.named);
        }
        // The government page has its title, its advisors and their captions.
        const size_t portraits = since("DrawAdvisorPortrait").size();
        EXPECT_EQ(portraits, c.arg == -2 ? 4u : 0u);
        EXPECT_EQ(since("DrawTextInRect").size(), portraits);
        EXPECT_EQ(since("RandomBelow").size(), c.arg == -2 ? 3u : 67u);
    }
}

}  // namespace newspaper_test_cpp
