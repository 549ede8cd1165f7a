// The newspaper: a page after rt_srand(1) draws 67 random numbers (64 for
// the zigzag, then the masthead's, the corners' and the top line's) and is
// the same page twice; the city the masthead names; the government page
// with the advisors and its short masthead when no city has the palace;
// the masthead's forms and its fallback when too wide; the top line.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "tests/fixtures/game_data/shell_data.h"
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
        // The page is shown in a dialog of the game's class, opened and closed
        // for real on the master palette.
        g_hInstance = kSelDgroup;  // the instance, as the start-up has it
        DialogKit::make_master_palette();
        DialogKit::register_dialog_class();
        // The advisors' portraits are the real ones, on the generated
        // pictures.
        ASSERT_EQ(open_game_files(), std::vector<int16_t>(5, 0));
        call_c(kSite, LoadAdvisors);
        watch(FR_DrawAdvisorPortrait, {4, 2, 2, 2});
        // City c is named "City<c>" (the real AppendCityName appends it).
        for (int c = 0; c < 128; ++c) {
            g_cities[c].nameIndex() = static_cast<uint8_t>(c);
            name_city(c, "City" + std::to_string(c));
        }
        watch(FR_AppendCityName, {2});
        // The date line's year, written by the game's own routine.
        g_gameYear = -1000;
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
    // Slot n of the city names, at most 31 characters.
    static void name_city(int n, const std::string &name) {
        for (size_t i = 0; i <= name.size(); ++i)
            g_cityNames[n][static_cast<int32_t>(i)] =
                i < name.size() ? static_cast<uint8_t>(name[i]) : 0;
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

// The masthead is one of the four forms around the city's name, or the
// name and the short form when it would be wider than 300 logical units;
// the top line is one of the fourteen named texts, left in g_messageText.
TEST_F(NewspaperTest, TheMastheadFitsOrFallsBackAndTheTopLineIsANamedText) {
    const std::vector<std::string> forms = facts().strs("newspaper.forms");
    const std::string short_form = facts().str("newspaper.short");
    const auto read = [](uint32_t at) {
        std::string t;
        for (uint8_t ch = mem_rd8(at); ch != 0; ch = mem_rd8(++at)) t += static_cast<char>(ch);
        return t;
    };
    // The centred texts as they are drawn (the masthead, then the top line)
    // and the named texts loaded (the top line's).
    std::vector<std::string> centred, loaded;
    watch(FR_DrawCenteredScreenText, {4, 2, 2, 2}, [&](const uint32_t *a, int) {
        centred.push_back(read(a[0]));
        EXPECT_EQ(a[1], 160u);
    });
    watch(FR_LoadTextResource, {4, 4}, [&](const uint32_t *a, int) {
        loaded.push_back(read(a[0]) + kTextSeparator + read(a[1]));
    });
    const std::vector<std::string> names = facts().strs("newspaper.top_names");
    city(4, kHuman, true);
    std::vector<bool> form_seen(4, false), line_seen(names.size(), false);
    for (uint16_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        centred.clear();
        loaded.clear();
        call_c(kSite, rt_srand, seed);
        show(4);
        ASSERT_EQ(centred.size(), 2u);
        bool known = false;
        for (size_t f = 0; f < 4; ++f) {
            if (centred[0] != forms[2 * f] + "City4" + forms[2 * f + 1]) continue;
            known = true;
            form_seen[f] = true;
        }
        EXPECT_TRUE(known) << centred[0];
        ASSERT_EQ(loaded.size(), 1u);
        const auto name = std::find(names.begin(), names.end(), loaded[0]);
        ASSERT_NE(name, names.end()) << loaded[0];
        line_seen[static_cast<size_t>(name - names.begin())] = true;
        // What was loaded is drawn and left in the message.
        EXPECT_EQ(centred[1], read(g_messageText.addr));
    }
    EXPECT_EQ(form_seen, std::vector<bool>(4, true));
    EXPECT_GE(std::count(line_seen.begin(), line_seen.end(), true), 8);
    // A name too wide for any form: the name and the short form.
    // (No 31 letters of the font are that wide: the name runs on through the
    // next slots of the table, which nothing else reads here.)
    const std::string wide(100, 'W');
    for (size_t i = 0; i <= wide.size(); ++i)
        mem_wr8(g_cityNames[4].addr + static_cast<uint32_t>(i), i < wide.size() ? 'W' : 0);
    call_c(kSite, rt_srand, uint16_t{1});
    centred.clear();
    show(4);
    ASSERT_FALSE(centred.empty());
    EXPECT_EQ(centred[0], wide + short_form);
}

}  // namespace newspaper_test_cpp
