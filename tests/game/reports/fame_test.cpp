// The hall of fame: its file read (missing, short, damaged) and written,
// entries inserted at each rank, its three lines per entry; the rating among
// twenty titles; the five greatest cities.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_wnd.h"
#include "tests/fixtures/fame_file.h"
#include "tests/game/dialog_kit.h"
#include "tests/game/reports/report_kit.h"
#include "tests/support/screen_png.h"

using namespace gv;

namespace fame_test_cpp {

// Checks the game's score screens by running its own routines on emulated memory and comparing the
// results with values worked out here. Hall of fame tests move one byte table between a simulated
// file, the global table and decoded entries, so loading, inserting and saving can be checked
// separately. Screen tests run the real drawing code while the fixture records each call and text,
// then rebuild the expected texts with positions and colours. The call log and the drawn list grow
// through a test, so tests that act more than once remember a starting index or clear the list.
constexpr int16_t kHuman = 1;

// The simulated files, the set of files that refuse to open, the call log and the drawn texts come
// from the base fixture. This class adds raw access to the hall's table, so a test can set it up
// without the loader or inspect it without the saver.
class FameTest : public ReportKit {
  protected:
    void SetUp() override {
        ReportKit::SetUp();
        g_humanPlayer = kHuman;
        name = fact_text("score.fame_file");
    }
    // The table in memory as the file's entries.
    static std::vector<uint8_t> table() {
        // The size covers the whole table, including the sixth entry that the hall does not
        // display, so a result can be compared directly with a file's bytes.
        std::vector<uint8_t> b(size_t{kFameEntries} * kFameEntryBytes);
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = mem_rd8(fp_add(g_hallOfFame.addr, static_cast<int32_t>(i)));
        return b;
    }
    // Writes from the start of the table without a bounds check, so the caller must pass no more
    // bytes than the table holds.
    static void put_table(const std::vector<uint8_t> &b) {
        for (size_t i = 0; i < b.size(); ++i)
            mem_wr8(fp_add(g_hallOfFame.addr, static_cast<int32_t>(i)), b[i]);
    }
    // The game's dialogs can open, and every wait for the player ends with a
    // key.
    void allow_dialogs() {
        DialogKit::make_master_palette();
        DialogKit::register_dialog_class();
        // The key is posted after the flush returns; posted any earlier, it would be thrown away
        // with the old input and the wait would find nothing to end it.
        watch(FR_FlushInputEvents, {}, {}, [] { w16_queue_post(0, win16::WM_CHAR, ' ', 0); });
    }
    // Names are kept in call order, repeats included, over the whole test so far.
    std::vector<std::string> names_called() const {
        std::vector<std::string> v;
        for (const GameCall &g : calls()) v.push_back(g.name);
        return v;
    }
    // The hall's file name as the game data gives it, used as the key into the simulated files.
    std::string name;
};

TEST_F(FameTest, AMissingFileLeavesSixEmptyEntries) {
    // The table starts full of valid entries, so the -1 scores can only come from the loader, and
    // a surviving leader name shows that the rest was left alone.
    put_table(fame_file(sample_fame_entries()));
    call_c(kSite, LoadHallOfFame);
    const std::vector<FameEntry> read = read_fame_file(table());
    for (int i = 0; i < kFameEntries; ++i) EXPECT_EQ(read[i].score, -1) << i;
    // Only the scores are cleared.
    EXPECT_EQ(read[0].leader, sample_fame_entries()[0].leader);
}

TEST_F(FameTest, AShortFileFillsOnlyWhatItHolds) {
    const std::vector<uint8_t> whole = fame_file(sample_fame_entries());
    // The first entry has 14 bytes of numbers and 64 bytes of names, 78 in all, so a cut at 100
    // keeps it whole and ends among the data of the next.
    files[name] = std::vector<uint8_t>(whole.begin(), whole.begin() + 100);
    call_c(kSite, LoadHallOfFame);
    const std::vector<uint8_t> t = table();
    EXPECT_TRUE(std::equal(t.begin(), t.begin() + 100, whole.begin()));
    const std::vector<FameEntry> read = read_fame_file(t);
    EXPECT_EQ(read[0].leader, sample_fame_entries()[0].leader);
    // The check starts at index 2 because entry 1 is partly covered by the file and its score can
    // come from there.
    for (int i = 2; i < kFameEntries; ++i) EXPECT_EQ(read[i].score, -1) << i;
}

TEST_F(FameTest, NamesOfADamagedFileEndInsideTheirFields) {
    std::vector<uint8_t> bytes = fame_file(sample_fame_entries());
    // The names start 14 bytes into an entry and fill two fields of 32 bytes. Writing 64 letters
    // leaves neither field a terminator, so the loader has to end each one itself, which leaves 31
    // letters.
    for (int i = 0; i < kFameEntries; ++i)
        std::fill_n(bytes.begin() + i * kFameEntryBytes + 14, 64, uint8_t{'W'});
    files[name] = bytes;
    call_c(kSite, LoadHallOfFame);
    const std::vector<FameEntry> read = read_fame_file(table());
    for (const FameEntry &e : read) {
        EXPECT_EQ(e.leader, std::string(31, 'W'));
        EXPECT_EQ(e.plural, std::string(31, 'W'));
    }
}

// One finished game and the index where it must land. The slots fit a key of score times
// (difficulty + 2) in a signed 16-bit number: 250 at difficulty 2 gives 1000, between 1260 and
// 945, hence slot 1.
struct InsertCase {
    const char *name;
    int16_t score, difficulty;
    int slot;
};

// An equal key goes after the entry already there: 189 * 5 = 945 ties with the second entry and
// lands in slot 2. With 5462 * 6 = 32772 the key wraps to -32764, and the game still takes the
// last slot, 5.
TEST_F(FameTest, AGameGoesBeforeTheFirstLowerKeyAndTheFileHoldsTheTable) {
    // The sample's keys: 1260, 945, 720, 400, 126, and an empty entry.
    const InsertCase cases[] = {
        {"above all", 700, 0, 0},
        {"between the first two", 250, 2, 1},
        {"equal to the second", 189, 3, 2},
        {"fourth", 100, 3, 3},
        {"fifth", 50, 2, 4},
        {"below the five shown", 10, 0, 5},
        {"a wrapped key sinks", 5462, 4, 5},
    };
    for (const InsertCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reloads the sample file, since the insertion before it has changed both the
        // table and the file.
        files.clear();
        files[name] = fame_file(sample_fame_entries());
        call_c(kSite, LoadHallOfFame);
        g_lastZanScore = c.score;
        g_difficultyLevel = c.difficulty;
        g_unknownSetting42EE = 3;
        g_scoreWonderPoints = 60;
        g_scoreCitizenPoints = 77;
        g_gameYear = -40;
        // The call log also holds the earlier cases, so the search for the opened dialog starts
        // from here.
        const size_t before = calls().size();
        EXPECT_EQ(call_c(kSite, InsertHallOfFameEntry, int16_t{9}), c.slot);
        // The hall is shown with the entry's index.
        bool shown = false;
        for (size_t i = before; i < calls().size(); ++i)
            if (calls()[i].name == "GR_DialogOpen") shown = true;
        EXPECT_TRUE(shown);
        call_c(kSite, SaveHallOfFame);

        // The expected table is built independently: pad the sample to full size, insert the new
        // entry at its slot, then cut back to size, which drops the entry pushed off the end.
        std::vector<FameEntry> expected = sample_fame_entries();
        expected.resize(kFameEntries);
        FameEntry e{c.score,
                    static_cast<uint16_t>(c.difficulty),
                    3,
                    -40,
                    60,
                    77,
                    0,
                    c_text(g_leaderNames[kHuman].addr),
                    c_text(g_zanPluralNames[kHuman].addr)};
        expected.insert(expected.begin() + c.slot, e);
        expected.resize(kFameEntries);
        // Comparing whole files also proves that the entries below the slot moved down intact.
        EXPECT_EQ(files.at(name), fame_file(expected));
    }
}

TEST_F(FameTest, TheSaverMakesAMissingFileAndSaysNothingWhenItCannot) {
    files.erase(name);
    put_table(fame_file(sample_fame_entries()));
    call_c(kSite, SaveHallOfFame);
    ASSERT_EQ(files.count(name), 1u);
    EXPECT_EQ(files.at(name), fame_file(sample_fame_entries()));
    std::vector<uint32_t> flags;
    for (const GameCall &g : calls())
        if (g.name == "OpenFileSpec") flags.push_back(g.args[1]);
    // Two opens in this order: the first fails because the file is missing, and the second, with
    // other flags, makes it.
    EXPECT_EQ(flags, (std::vector<uint32_t>{0x8004, 0x8102}));

    files.clear();
    // With every open of this name failing, the saver has no file to work on, so it must neither
    // write nor close one.
    unopenable.insert(name);
    const size_t before = calls().size();
    call_c(kSite, SaveHallOfFame);
    for (size_t i = before; i < calls().size(); ++i) {
        EXPECT_NE(calls()[i].name, "WriteFileSpec");
        EXPECT_NE(calls()[i].name, "CloseFileSpec");
    }
}

TEST_F(FameTest, TheHallShowsThreeLinesAnEntryAndTheEmptyText) {
    allow_dialogs();
    std::vector<FameEntry> entries = sample_fame_entries();
    entries[1].difficulty = 9;                 // a damaged file: no title, no difficulty
    entries[2].leader = std::string(31, 'M');  // too wide for the year
    entries[4].score = 0;                      // shown as empty
    put_table(fame_file(entries));
    EXPECT_EQ(call_c(kSite, ShowHallOfFame, int16_t{-1}), 0);

    std::vector<Drawn> expected;
    // Five entries are drawn although the table holds six; the last one only takes part in the
    // ranking.
    for (int i = 0; i < 5; ++i) {
        const FameEntry &e = entries[static_cast<size_t>(i)];
        // Entries stand 40 apart, with their lines at 0, 12 and 24 below the top; the third entry
        // starts at 145 and its rating stands at 169.
        const int top = 65 + 40 * i;
        // A score of 0 counts as empty just like the loader's -1, and such an entry gets a single
        // line.
        if (e.score < 1) {
            expected.push_back({"rect", fact_text("score.fame_empty"), 90, top, g_uiColors[15]});
            continue;
        }
        // Difficulty is unsigned here, so one upper bound is enough. Difficulties 0 to 4 pick
        // leader titles 8 to 12; a larger value from a damaged file must not be used as an index.
        const bool known = e.difficulty <= 4;
        std::string line1 = std::to_string(i + 1) + fact_text("score.fame_number_after") +
                            e.leader + fact_text("score.fame_leader_after") +
                            (known ? c_text(g_leaderTitles[8 + e.difficulty].addr) : "") +
                            fact_text("score.fame_title_after") + e.plural;
        // Only the entry with the 31 wide letters loses its year; the others have room for it.
        if (i != 2)
            line1 += fact_text("score.fame_year_before") + std::to_string(std::abs(e.year)) +
                     fact_text(e.year < 0 ? "score.fame_era_before" : "score.fame_era_after");
        expected.push_back({"rect", line1, 90, top, g_uiColors[15]});
        std::string line2 = fact_text("score.fame_population_before");
        // The population routine appends to the shared message buffer, so the buffer is emptied
        // first to keep earlier text out of the expected line.
        mem_wr8(g_messageText.addr, 0);
        call_c(kSite, AppendPopulationText, static_cast<int16_t>(e.population));
        line2 += c_text(g_messageText.addr) + fact_text("score.fame_score_before") +
                 std::to_string(e.score) +
                 (known ? fact_text("score.fame_difficulty_" + std::to_string(e.difficulty)) : "");
        expected.push_back({"rect", line2, 90, top + 12, g_uiColors[13]});
        // The product is cut to 16 bits before the division, as in the game. The factor here is
        // difficulty + 1, not the + 2 that fits the ranking key, and an unknown difficulty still
        // counts in it.
        const int rating = static_cast<int16_t>(e.score * (e.difficulty + 1)) / 50;
        expected.push_back({"rect",
                            fact_text("score.fame_rating_before") + std::to_string(rating) +
                                fact_text("score.fame_rating_after"),
                            90, top + 24, g_uiColors[3]});
    }
    EXPECT_EQ(drawn, expected);
}

// The hall as the player sees it while it waits: the hall's picture, the
// entries' three lines each, the empty entry's text.
TEST_F(FameTest, TheHallOfFameAsThePlayerSeesIt) {
    allow_dialogs();
    std::vector<FameEntry> entries = sample_fame_entries();
    entries[4].score = 0;
    put_table(fame_file(entries));
    uint32_t dialog_out = 0;
    // Before the call only the address that will receive the window is known, so the address is
    // kept and read later, during the wait.
    watch(FR_GR_DialogOpen, {2, 2, 4},
          [&dialog_out](const uint32_t *a, int) { dialog_out = a[2]; });
    IndexedPicture seen;
    // The picture has to be taken while the hall waits, before it closes. A failed assertion in
    // here leaves only this callback, which is why the test later checks that a picture exists.
    watch(FR_WaitForKeyOrClick, {}, [&](const uint32_t *, int) {
        ASSERT_NE(dialog_out, 0u);
        const uint16_t window = WindowPort{mem_rd32(dialog_out)}.window();
        const uint32_t r = put_rect({});
        w16_GetWindowRect(window, r);
        const RectRecord rect{r};
        // The window may reach past the screen's edges; clipping keeps the copy inside the
        // screen's pixels.
        const int32_t left = std::max<int32_t>(rect.left(), 0);
        const int32_t top = std::max<int32_t>(rect.top(), 0);
        const int32_t right = std::min<int32_t>(rect.right(), w16_screen_w);
        const int32_t bottom = std::min<int32_t>(rect.bottom(), w16_screen_h);
        ASSERT_LT(left, right);
        ASSERT_LT(top, bottom);
        // The copy starts at the window's first visible pixel and steps by the full screen width
        // from row to row.
        seen = indexed_picture(w16_screen() + top * w16_screen_w + left, right - left, bottom - top,
                               w16_screen_w, w16_system_rgb());
    });
    EXPECT_EQ(call_c(kSite, ShowHallOfFame, int16_t{-1}), 0);
    ASSERT_FALSE(seen.pixels.empty()) << "the hall was not shown";
    dump_test_picture("hall_of_fame", seen);
    EXPECT_TRUE(matches_golden(seen, std::string(ZAN_REPORTS_GOLDEN_DIR) + "/hall_of_fame.png"));
}

// One call of the rating screen. With a score, the rating is the 16-bit product of score and
// difficulty + 1, divided by 50: 700 * 5 / 50 = 70. Without one, if_no_score is itself the rank,
// capped at 19.
struct RatingCase {
    const char *name;
    int16_t if_no_score, score, difficulty;
    int rank;  // -1: nothing shown
    int16_t rating;
};

// The edge cases: 49 / 50 gives rating 0 and shows nothing, and 6554 * 5 = 32770 wraps to a
// negative number and shows nothing either. Ratings 133 and 134 fall on the two sides of the step
// from rank 18 to 19.
TEST_F(FameTest, TheRatingListsTheTitlesUpToTheRankReached) {
    allow_dialogs();
    const RatingCase cases[] = {
        {"700 at difficulty 4", 0, 700, 4, 13, 70},
        {"a rating of 1", 0, 50, 0, 0, 1},
        {"a rating of 0 shows nothing", 0, 49, 0, -1, 0},
        {"the palace's rank without a score", 3, 0, 2, 3, 0},
        {"the palace's rank capped", 25, 0, 2, 19, 0},
        {"a negative palace rank shows nothing", -1, 0, 2, -1, 0},
        {"a wrapped product shows nothing", 0, 6554, 4, -1, 0},
        {"just over the top", 0, 6700, 0, 19, 134},
        {"the top but one", 0, 6650, 0, 18, 133},
    };
    const std::vector<std::string> titles = facts().strs("score.rank_titles");
    const std::vector<std::string> headings = facts().strs("score.fame_headings");
    for (const RatingCase &c : cases) {
        SCOPED_TRACE(c.name);
        drawn.clear();
        g_difficultyLevel = c.difficulty;
        const size_t before = calls().size();
        call_c(kSite, ShowZanoviaRatingRanking, c.if_no_score, c.score);
        bool opened = false;
        for (size_t i = before; i < calls().size(); ++i)
            if (calls()[i].name == "GR_DialogOpen") opened = true;
        // Without a rank, the screen must return before opening its dialog, not merely draw
        // nothing in it.
        if (c.rank < 0) {
            EXPECT_FALSE(opened);
            EXPECT_TRUE(drawn.empty());
            continue;
        }
        // The headings come in pairs: entries 2 and 3 introduce a rating in points, 0 and 1 serve
        // the call without a score.
        std::vector<Drawn> expected = {
            {"centred", headings[c.score != 0 ? 2 : 0], 160, 10, 15},
            {"centred",
             c.score != 0
                 ? headings[3] + std::to_string(c.rating) + fact_text("score.rating_points_after")
                 : headings[1],
             160, 18, 15},
            {"centred", titles[static_cast<size_t>(c.rank)] + fact_text("score.rating_title_after"),
             160, 26, 15},
        };
        // The list grows upward from y 170 in steps of 8, so rank 13 stands at 66. The rank
        // reached is drawn in colour 0 and those below it in 7.
        for (int i = 0; i <= c.rank; ++i)
            expected.push_back(
                {"centred", titles[static_cast<size_t>(i)], 160, 170 - 8 * i, i == c.rank ? 0 : 7});
        std::vector<Drawn> centred;
        for (const Drawn &d : drawn)
            if (d.how == "centred") centred.push_back(d);
        EXPECT_EQ(centred, expected);
    }
}

TEST_F(FameTest, TheFiveGreatestCitiesComeInOrderOfTheirKeys) {
    // Keys: size + happy - unhappy + 10 per wonder; equal keys keep the
    // lower city first.
    city(3, 2, 10, 10, 5);
    city(7, 3, 30, 10, 5);
    city(9, 4, 50, 10, 8);
    city(12, 5, 10, 30, 2);
    city(20, 6, 30, 30, 2);
    city(31, 2, 50, 30, 1);
    // Both wonders go to city 12, which adds 20 to its key and gives the icon check below two
    // icons to find.
    g_wonderCities[4] = 12;
    g_wonderCities[11] = 12;
    sync_world();
    std::vector<std::pair<int, int>> keys;  // (key, city) in city order
    // The happy and unhappy counts are globals that hold one city at a time, so they are read
    // right after each city is processed. Only the first six results are kept, one per city in
    // index order; later processing must not add to them.
    watch(FR_ProcessCity, {2, 2}, {}, [&keys] {
        if (keys.size() < 6) keys.emplace_back(g_cityHappyCount - g_cityUnhappyCount, 0);
    });
    call_c(kSite, ShowTopFiveCities);
    const int order_cities[] = {3, 7, 9, 12, 20, 31};
    std::vector<std::pair<int, int>> ranked;
    for (size_t i = 0; i < 6; ++i) {
        const int c = order_cities[i];
        int key = g_cities[c].size() + keys[i].first;
        // Wonders are numbered from 1 to 21, and each one standing in the city adds 10.
        for (int w = 1; w <= 21; ++w)
            if (g_wonderCities[w] == c) key += 10;
        ranked.emplace_back(key, c);
    }
    // The stable sort keeps cities with equal keys in index order, which is the tie rule being
    // tested; a plain sort could swap them.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    ranked.resize(5);
    std::vector<std::string> lines;
    // The title is recorded as centred shadowed, so this filter leaves just the city lines; the
    // title is checked on its own below.
    for (const Drawn &d : drawn)
        if (d.how == "centred") lines.push_back(d.text);
    std::vector<std::string> expected;
    for (size_t i = 0; i < 5; ++i) {
        const int c = ranked[i].second;
        expected.push_back(std::to_string(i + 1) + fact_text("score.top_city_number_after") +
                           city_name(c) + fact_text("score.top_city_name_after") +
                           c_text(g_zanAdjectives[g_cities[c].owner()].addr) +
                           fact_text("score.top_city_after"));
    }
    EXPECT_EQ(lines, expected);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(),
              (Drawn{"centred shadowed", fact_text("score.top_cities_title"), 160, 12, 15}));
    // The city of two wonders shows their icons from x 281 leftward.
    std::vector<std::vector<uint32_t>> icons;
    for (const GameCall &g : calls())
        if (g.name == "DrawImprovementIconLogical") icons.push_back(g.args);
    ASSERT_EQ(icons.size(), 2u);
    // An icon's number is the wonder's plus 24, so wonders 4 and 11 give 28 and 35, and the second
    // icon stands 24 to the left of the first.
    EXPECT_EQ(icons[0][0], 4u + 24);
    EXPECT_EQ(icons[0][1], 281u);
    EXPECT_EQ(icons[1][0], 11u + 24);
    EXPECT_EQ(icons[1][1], 257u);
}

}  // namespace fame_test_cpp
