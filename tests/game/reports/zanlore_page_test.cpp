// The Zanlore entry page: each kind of entry as the player sees it (golden
// pictures of both pages), the way from the first page to the second, the
// picture each kind reads and where the name then starts, what an advance
// leads to, and the list's choice opening the right kind and index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/user/queue.h"
#include "tests/game/reports/report_screen_kit.h"

namespace zanlore_page_test_cpp {

using namespace gv;

constexpr uint16_t kTextOption = 0x40;
constexpr int16_t kOk = 101;
constexpr int16_t kCancel = 102;
constexpr uint32_t kStartupGrey = 0xC0C0C0;

class PediaPageTest : public ReportScreenKit {
  protected:
    void SetUp() override {
        ReportScreenKit::SetUp();
        prepare();
        g_gameOptions = 0;
        // The grey the start-up makes for the dialogs and the page's text.
        g_hGrayBrush = w16_CreateSolidBrush(kStartupGrey);
        // Each wait of a page: the page as the window shows it, then the
        // next answer (OK when none is left).
        watch(FR_RunPediaModalLoop, {4, 4}, [this](const uint32_t *a, int) {
            const uint16_t w = WindowPort{a[0]}.window();
            shown.push_back(screen_part(screen_copy(), client_rect_screen(w)));
            const int16_t answer = answers.empty() ? kOk : answers.front();
            if (!answers.empty()) answers.erase(answers.begin());
            w16_queue_post(w, win16::WM_COMMAND, static_cast<uint16_t>(answer), 0);
        });
        watch(FR_GR_PicRead, {2, 2, 4},
              [this](const uint32_t *a, int) { pictures.push_back(static_cast<int16_t>(a[0])); });
        watch(FR_ShowTextByName, {4, 4, 4},
              [this](const uint32_t *a, int) { named.push_back(read_text(a[0])); });
        watch(FR_DrawTextInRect, {4, 4, 2, 2}, [this](const uint32_t *a, int) {
            const RectRecord r{a[1]};
            in_rect.push_back({read_text(a[0]), r.left(), r.top(), static_cast<int16_t>(a[3])});
        });
    }
    static void learn(int16_t n, int16_t a) {
        g_zanKnownAdvances[n][a / 16] =
            static_cast<int16_t>(g_zanKnownAdvances[n][a / 16] | (1 << (a % 16)));
    }
    // An advance that needs two others and allows at least one unit type
    // and one work.
    static int16_t busy_advance() {
        for (int16_t a = 0; a < 72; ++a) {
            if (g_advancePrerequisites[a][0] < 0 || g_advancePrerequisites[a][1] < 0) continue;
            bool unit = false, work = false;
            for (int t = 0; t < 28; ++t) unit = unit || g_unitTypes[t].requiredAdvance() == a;
            for (int k = 1; k <= 45; ++k)
                work = work || g_improvementTypes[k].requiredAdvance() == a;
            if (unit && work) return a;
        }
        return -1;
    }
    std::vector<int16_t> answers;
    std::vector<IndexedPicture> shown;
    std::vector<int16_t> pictures;
    std::vector<std::string> named;
    struct InRect {
        std::string text;
        int16_t left, top, colour;
    };
    std::vector<InRect> in_rect;
};

// Every kind of entry with its descriptive text on: the first page (picture,
// name, category, text; a terrain's figures) and the second (the figures
// and what the entry leads to). Terrain has one page.
TEST_F(PediaPageTest, EachKindOfEntryShowsItsPagesAsTheGoldenPictures) {
    g_gameOptions = kTextOption;
    const int16_t advance = busy_advance();
    ASSERT_GE(advance, 0) << "the generated rules give no advance that allows units and works";
    g_advanceSource[kHuman][advance] = 5;
    struct Case {
        const char *name;
        int16_t index, section;
        size_t pages;
    };
    const Case cases[] = {
        {"pedia_advance", advance, 0, 2}, {"pedia_improvement", 5, 1, 2}, {"pedia_unit", 2, 2, 2},
        {"pedia_terrain", 2, 3, 1},       {"pedia_concept", 1, 4, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        call_c(kSite, ShowZanloreEntry, c.index, c.section);
        ASSERT_EQ(shown.size(), c.pages);
        for (size_t p = 0; p < shown.size(); ++p) {
            const std::string name = std::string(c.name) + "_" + std::to_string(p + 1);
            dump_test_picture(name, shown[p]);
            EXPECT_TRUE(matches_golden(shown[p], golden(name))) << name;
        }
    }
}

// Without the text option a page that is not terrain goes straight to its
// second page; with it the first waits, and cancelling it ends the entry.
// Terrain never has a second page.
TEST_F(PediaPageTest, TheFirstPageWaitsOnlyWithTheTextOptionAndCancelEndsTheEntry) {
    const std::string suffix = facts().str("pedia.second_page_suffix");
    struct Case {
        const char *what;
        uint16_t options;
        int16_t index, section;
        std::vector<int16_t> answers;
        size_t waits;
        bool second_page;
    };
    const Case cases[] = {
        {"no text: straight to the second page", 0, 3, 0, {kOk}, 1, true},
        {"text: both pages", kTextOption, 3, 0, {kOk, kOk}, 2, true},
        {"text: cancel on the first", kTextOption, 3, 0, {kCancel}, 1, false},
        {"terrain without text", 0, 4, 3, {kOk}, 1, false},
        {"terrain with text", kTextOption, 4, 3, {kOk}, 1, false},
        {"concept without text", 0, 2, 4, {kOk}, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_gameOptions = c.options;
        answers = c.answers;
        shown.clear();
        named.clear();
        call_c(kSite, ShowZanloreEntry, c.index, c.section);
        EXPECT_EQ(shown.size(), c.waits);
        bool second = false;
        for (const std::string &n : named)
            second = second || (n.size() > suffix.size() &&
                                n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0);
        EXPECT_EQ(second, c.second_page);
        // The page's port is closed again and the paint handler told so.
        EXPECT_EQ(g_pediaPortOpen, 0);
    }
}

// The picture each kind reads, and the name beside it: a work from 22 on
// (the spaceship's parts), a wonder and a terrain no cell shows have none,
// and the name then starts at the rectangle's left.
TEST_F(PediaPageTest, EachKindReadsItsPictureAndTheNameStartsBesideIt) {
    // The dialog's entry rectangle (16, 16, 496, 274) less 1 on each side;
    // the name's rectangle is moved once more by its corner.
    constexpr int16_t kLeft = 17 + 3 + 17;
    const std::vector<int64_t> order = facts().nums("pedia.terrain_pic_order");
    auto slot_of = [&](int t) {
        for (size_t s = 0; s < order.size(); ++s)
            if (order[s] == t) return static_cast<int16_t>(s);
        return int16_t{-1};
    };
    struct Case {
        const char *what;
        int16_t index, section;
        bool knows_37;
        int16_t picture;  // 0: none
        int16_t beside;   // how far right of kLeft the name starts
    };
    const Case cases[] = {
        {"advance", 3, 0, false, 1103, (213 - 148) / 2 - 20 + 148},
        {"work", 5, 1, false, 3335, (213 - 80) / 2 - 20 + 80},
        {"work, later look", 5, 1, true, 3336, (213 - 80) / 2 - 20 + 80},
        {"spaceship part", 23, 1, false, 0, 0},
        {"wonder", 30, 1, false, 0, 0},
        {"unit", 2, 2, false, 1202, 213},
        {"terrain", 4, 3, false, static_cast<int16_t>(1013 + slot_of(4) / 6),
         (213 - 143) / 2 + 143},
        {"concept", 1, 4, false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (int w = 0; w < 5; ++w) g_zanKnownAdvances[kHuman][w] = 0;
        if (c.knows_37) learn(kHuman, 37);
        pictures.clear();
        in_rect.clear();
        call_c(kSite, ShowZanloreEntry, c.index, c.section);
        EXPECT_EQ(pictures, c.picture ? std::vector<int16_t>{c.picture} : std::vector<int16_t>{});
        ASSERT_FALSE(in_rect.empty());
        EXPECT_EQ(in_rect[0].left, kLeft + c.beside);
        EXPECT_EQ(in_rect[0].colour, 243);
    }
    // A terrain no picture cell shows (a table without it) has no picture
    // rather than a cell cut from outside the picture.
    const int16_t terrain = 4;
    g_pediaTerrainPicOrder[slot_of(terrain)] = 0xFF;
    pictures.clear();
    in_rect.clear();
    call_c(kSite, ShowZanloreEntry, terrain, int16_t{3});
    EXPECT_TRUE(pictures.empty());
    ASSERT_FALSE(in_rect.empty());
    EXPECT_EQ(in_rect[0].left, kLeft);
}

// An advance's second page: what it requires, each advance it leads to
// (with the other prerequisite), the heading only when something is listed,
// and where the human has it from.
TEST_F(PediaPageTest, AnAdvancesSecondPageListsWhatItNeedsAndLeadsTo) {
    auto name = [](int16_t a) { return list_entry(130, a); };
    for (int16_t a = 0; a < 72; ++a) {
        const int16_t p1 = g_advancePrerequisites[a][0];
        const int16_t p2 = g_advancePrerequisites[a][1];
        texts.clear();
        in_rect.clear();
        g_advanceSource[kHuman][a] = static_cast<uint8_t>(a % 3 == 0 ? 0 : a % 3 == 1 ? 254 : 4);
        call_c(kSite, ShowZanloreEntry, a, int16_t{0});
        SCOPED_TRACE(name(a));
        std::vector<std::string> want;
        if (p1 >= 0) {
            std::string line = facts().str("pedia.requires") + name(p1);
            if (p2 >= 0) line += facts().str("pedia.requires_and") + name(p2);
            want.push_back(line);
        }
        bool leads = false;
        for (int16_t j = 0; j < 72; ++j) {
            const int16_t j1 = g_advancePrerequisites[j][0];
            const int16_t j2 = g_advancePrerequisites[j][1];
            if (j1 == a) {
                want.push_back(name(j) + (j2 >= 0
                                              ? facts().str("pedia.leads_with_open") + name(j2) +
                                                    facts().str("pedia.leads_with_close")
                                              : ""));
                leads = true;
            }
            if (j2 == a) {
                want.push_back(name(j) + (j1 >= 0
                                              ? facts().str("pedia.leads_also_open") + name(j1) +
                                                    facts().str("pedia.leads_also_close")
                                              : ""));
                leads = true;
            }
        }
        std::vector<std::string> got;
        bool heading = false;
        for (const Drawn &d : texts) {
            if (d.text == facts().str("pedia.leads_to")) {
                heading = true;
                continue;
            }
            if (got.size() < want.size()) got.push_back(d.text);
        }
        EXPECT_EQ(got, want);
        // The heading stands when anything was listed below it: always when
        // the advance leads somewhere, never when nothing at all names it.
        bool allows = false;
        for (int t = 0; t < 28; ++t) allows = allows || g_unitTypes[t].requiredAdvance() == a;
        for (int k = 1; k <= 45; ++k)
            allows = allows || g_improvementTypes[k].requiredAdvance() == a;
        if (leads) {
            EXPECT_TRUE(heading);
        } else if (!allows) {
            EXPECT_FALSE(heading);
        }
        const std::string source = a % 3 == 0   ? facts().str("pedia.source_own")
                                   : a % 3 == 1 ? facts().str("pedia.source_ruins")
                                                : facts().str("pedia.source_from") +
                                                      read_text(g_zanPluralNames[4].addr) +
                                                      facts().str("pedia.source_from_after");
        ASSERT_FALSE(in_rect.empty());
        EXPECT_EQ(in_rect.back().text, source);
        if (HasFailure()) break;
    }
}

// A choice in the list opens the entry of the section the name lies in,
// counted from that section's first name; a name found in two sections
// opens the first; a name not listed opens nothing.
TEST_F(PediaPageTest, AListChoiceOpensTheRightKindAndIndex) {
    std::vector<std::vector<uint32_t>> opened;
    watch(FR_ShowPediaEntry, {4, 4, 2, 2, 4}, [&](const uint32_t *a, int) {
        opened.push_back({a[2], a[3]});
    });
    const uint32_t port = block(4);
    ASSERT_EQ(call_c(kSite, GR_DialogOpen, int16_t{130}, int16_t{97}, port), 0);
    // Five sections as the whole list loads them: two advances, two works,
    // one unit type, two terrains, one concept; "Twin" in two of them.
    const std::vector<std::string> names = {list_entry(130, 0), list_entry(130, 1),
                                            list_entry(131, 1), "Twin",
                                            list_entry(132, 0), "Twin",
                                            list_entry(133, 1), list_entry(134, 0)};
    const uint32_t items = block(4 * static_cast<uint32_t>(names.size()));
    std::vector<uint32_t> at;
    for (size_t i = 0; i < names.size(); ++i) {
        const uint32_t s = block(static_cast<uint32_t>(names[i].size() + 1));
        mem_write_bytes(s, names[i].c_str(), static_cast<uint32_t>(names[i].size() + 1));
        mem_wr32(items + 4 * static_cast<uint32_t>(i), s);
        at.push_back(s);
    }
    const int16_t ends[5] = {2, 4, 5, 7, 8};
    for (int16_t s = 0; s < 5; ++s) {
        g_pediaSectionIds[s] = static_cast<int16_t>(s + 1);
        g_pediaSectionEnds[s] = ends[s];
    }
    g_pediaEntryCount = static_cast<int16_t>(names.size());
    g_pediaItemsCopy = items;
    struct Case {
        const char *what;
        std::string name;
        std::vector<std::vector<uint32_t>> want;
    };
    const std::string absent = "Nowhere";
    const uint32_t absent_at = block(static_cast<uint32_t>(absent.size() + 1));
    mem_write_bytes(absent_at, absent.c_str(), static_cast<uint32_t>(absent.size() + 1));
    const Case cases[] = {
        {"the second advance", names[1], {{1, 1}}},
        {"the first work: the page counts it as work 1", names[2], {{2, 0}}},
        {"a name in two sections: the first", "Twin", {{2, 1}}},
        {"the unit", names[4], {{3, 0}}},
        {"the second terrain", names[6], {{4, 1}}},
        {"the concept", names[7], {{5, 0}}},
        {"a name not listed", absent, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        opened.clear();
        // The chosen name is compared, not the pointer: a copy of it.
        const uint32_t chosen = block(static_cast<uint32_t>(c.name.size() + 1));
        mem_write_bytes(chosen, c.name.c_str(), static_cast<uint32_t>(c.name.size() + 1));
        call_c(kSite, OnZanloreListSelect, mem_rd32(port), int16_t{0}, chosen);
        EXPECT_EQ(opened, c.want);
    }
    // One section loaded: its kind, whatever the other slots hold.
    g_pediaSectionIds[0] = 3;
    g_pediaSectionEnds[0] = 2;
    g_pediaEntryCount = 2;
    opened.clear();
    call_c(kSite, OnZanloreListSelect, mem_rd32(port), int16_t{0}, at[1]);
    EXPECT_EQ(opened, (std::vector<std::vector<uint32_t>>{{3, 1}}));
    call_c(kSite, GR_DialogClose, mem_rd32(port));
}

}  // namespace zanlore_page_test_cpp

namespace zanlore_page_test_cpp {

// One entry opened from elsewhere: the section's kind, the name from the
// section's list (an improvement's number counted from 1 by the list, from
// 0 by the page), in a dialog of its own that is closed again.
TEST_F(PediaPageTest, AnEntryOpenedFromElsewhereShowsItsNameAndKind) {
    struct Shown {
        uint32_t kind, index;
        std::string name;
        bool operator==(const Shown &) const = default;
    };
    std::vector<Shown> opened;
    watch(FR_ShowPediaEntry, {4, 4, 2, 2, 4}, [&](const uint32_t *a, int) {
        opened.push_back({a[2], a[3], read_text(a[4])});
    });
    int closed = 0;
    watch(FR_GR_DialogClose, {4}, [&](const uint32_t *, int) { ++closed; });
    struct Case {
        int16_t index, section;
        uint32_t kind, page_index;
        int16_t list;
    };
    const Case cases[] = {
        {3, 0, 1, 3, 130}, {5, 1, 2, 4, 131}, {2, 2, 3, 2, 132},
        {7, 3, 4, 7, 133}, {1, 4, 5, 1, 134},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.section);
        opened.clear();
        const std::string name = list_entry(c.list, c.index);
        call_c(kSite, ShowZanloreEntry, c.index, c.section);
        EXPECT_EQ(opened, (std::vector<Shown>{{c.kind, c.page_index, name}}));
    }
    EXPECT_EQ(closed, 5);
}

}  // namespace zanlore_page_test_cpp

namespace zanlore_page_test_cpp {

// A terrain's figures: its name and then, unless its food is 2, its special
// resource's name, each above its own figures; the move cost and defence
// bonus of the terrain last, in red.
TEST_F(PediaPageTest, ATerrainShowsItsSpecialResourceUnlessItsFoodIsTwo) {
    bool some_skipped = false, some_shown = false;
    for (int16_t t = 0; t < 12; ++t) {
        SCOPED_TRACE(t);
        texts.clear();
        call_c(kSite, ShowZanloreEntry, t, int16_t{3});
        const std::string base = list_entry(133, t);
        const std::string special = list_entry(133, static_cast<int16_t>(t + 12));
        const bool special_shown = g_terrainTypes[t + 12].food() != 2;
        (special_shown ? some_shown : some_skipped) = true;
        std::vector<std::string> names;
        for (const Drawn &d : texts)
            if (d.colour == 1 && d.x == 150) names.push_back(d.text);
        std::vector<std::string> want = {base};
        if (special_shown) want.push_back(special);
        EXPECT_EQ(names, want);
        ASSERT_GE(texts.size(), 2u);
        const Drawn &cost = texts[texts.size() - 2];
        const Drawn &defence = texts.back();
        EXPECT_EQ(cost.text, facts().str("pedia.move_cost") +
                                 std::to_string(g_terrainTypes[t].moveCost()) +
                                 facts().str("pedia.move_cost_after"));
        EXPECT_EQ(defence.text, facts().str("pedia.defence_bonus") +
                                    std::to_string(g_terrainTypes[t].defenceFactor() * 50 - 100) +
                                    facts().str("pedia.defence_bonus_after"));
        EXPECT_EQ(cost.colour, 12);
        EXPECT_EQ(defence.y, cost.y + 8);
        EXPECT_GE(cost.y, 110);
    }
    // The generated terrains show both outcomes.
    EXPECT_TRUE(some_shown);
    EXPECT_TRUE(some_skipped);
}

}  // namespace zanlore_page_test_cpp

namespace zanlore_page_test_cpp {

// A terrain's yield lines, for the terrain and then its special resource:
// food with what irrigating adds, production with what a mine adds (terrains
// 2 and 11 with their "some" mark), trade with what a road adds on the
// first three terrains, and terrain 7's note; irrigation, mine and road are
// the plain terrain's for both.
TEST_F(PediaPageTest, ATerrainsYieldLinesShowWhatWorkingItAdds) {
    auto f = [](const char *key) { return facts().str(std::string("pedia.") + key); };
    auto n = [](int v) { return std::to_string(v); };
    int irrigated = 0, mined = 0, rich_mine = 0, roads = 0;
    for (int16_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const int irrigation = g_terrainImprovementRules[i].irrigationResult();
        const int mine = g_terrainImprovementRules[i].mineResult();
        std::vector<std::string> want;
        for (const int t : {i + 0, i + 12}) {
            const TerrainTypeRecord tt = g_terrainTypes[t];
            const int food = tt.food(), shields = tt.shields(), trade = tt.trade();
            if (t != i && food == 2) continue;
            if (food != 0 || irrigation < -1) {
                std::string line = f("food") + n(food) + (food >= 3 ? f("food_rich") : "");
                if (irrigation < -1) {
                    line += f("food_irrigated_open") + n(food - irrigation - 1) +
                            (food >= 2 ? f("food_irrigated_rich") : "") + f("food_irrigated_close");
                    ++irrigated;
                }
                want.push_back(line + f("food_end"));
            }
            if (shields != 0 || mine < -1) {
                std::string line =
                    f("shields") + (t == 2 || t == 11 ? f("shields_some") : "") + n(shields);
                if (mine < -1) {
                    const bool rich = mine - shields <= -4;
                    line += f("shields_mined_open") + n(shields - mine - 1) +
                            (rich ? f("shields_mined_rich") : "") + f("shields_mined_close");
                    ++mined;
                    rich_mine += rich;
                }
                want.push_back(line + f("shields_end"));
            }
            if (trade != 0 || i <= 2) {
                std::string line = f("trade") + n(trade) + (trade != 0 ? f("trade_some") : "") +
                                   (trade >= 3 ? f("trade_rich") : "");
                if (i <= 2) {
                    line += f("trade_road_open") + n(trade + 1) + f("trade_road_close");
                    ++roads;
                }
                want.push_back(line);
            }
            if (t == 7) want.push_back(f("terrain_7_note"));
        }
        texts.clear();
        call_c(kSite, ShowZanloreEntry, i, int16_t{3});
        std::vector<std::string> got;
        for (const Drawn &d : texts)
            if (d.x == 150 && d.colour == 9) got.push_back(d.text);
        EXPECT_EQ(got, want);
    }
    // The generated rules show each addition.
    EXPECT_GT(irrigated, 0);
    EXPECT_GT(mined, 0);
    EXPECT_GT(rich_mine, 0);
    EXPECT_GT(roads, 0);
}

// A source byte that names no nation (only a damaged saved game holds one)
// shows no source rather than a name read past the nations' names.
TEST_F(PediaPageTest, AnAdvanceFromNoNationShowsNoSource) {
    for (const uint8_t source : {uint8_t{7}, uint8_t{8}, uint8_t{200}}) {
        SCOPED_TRACE(int{source});
        g_advanceSource[kHuman][3] = source;
        in_rect.clear();
        call_c(kSite, ShowZanloreEntry, int16_t{3}, int16_t{0});
        ASSERT_FALSE(in_rect.empty());
        EXPECT_EQ(in_rect.back().text, source == 7 ? facts().str("pedia.source_from") +
                                                         read_text(g_zanPluralNames[7].addr) +
                                                         facts().str("pedia.source_from_after")
                                                   : "");
    }
}

}  // namespace zanlore_page_test_cpp

namespace zanlore_page_test_cpp {

// The works an advance allows stand in columns 120 apart once a row would
// pass 36 above the bottom of the text's rectangle; laying the second page's
// text out fits that bottom to the text, so each work after the first
// starts a column of its own at the column's top.
TEST_F(PediaPageTest, AnAdvancesWorksAfterTheFirstStartNewColumns) {
    struct Icon {
        int16_t k, x, y;
        bool operator==(const Icon &) const = default;
    };
    std::vector<Icon> icons;
    watch(FR_DrawImprovementIconLogical, {2, 2, 2}, [&](const uint32_t *a, int) {
        icons.push_back(
            {static_cast<int16_t>(a[0]), static_cast<int16_t>(a[1]), static_cast<int16_t>(a[2])});
    });
    int several = 0;
    for (int16_t a = 0; a < 72; ++a) {
        SCOPED_TRACE(a);
        std::vector<int16_t> works;
        for (int16_t k = 1; k <= 45; ++k)
            if (g_improvementTypes[k].requiredAdvance() == a) works.push_back(k);
        icons.clear();
        texts.clear();
        call_c(kSite, ShowZanloreEntry, a, int16_t{0});
        ASSERT_EQ(icons.size(), works.size());
        if (works.empty()) continue;
        // The column's top: the first unit's row, else the first work's.
        int16_t top = icons[0].y;
        for (const Drawn &d : texts)
            if (d.x == 88 && d.colour == 12) {
                top = d.y;
                break;
            }
        std::vector<Icon> want;
        for (size_t n = 0; n < works.size(); ++n)
            want.push_back(
                {works[n], static_cast<int16_t>(58 + 120 * n), n == 0 ? icons[0].y : top});
        EXPECT_EQ(icons, want);
        several += works.size() > 1;
    }
    EXPECT_GT(several, 0) << "the generated rules give no advance that allows two works";
}

}  // namespace zanlore_page_test_cpp
