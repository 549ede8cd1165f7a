// The address map of the synthetic zan.exe and its facts: the generator's map
// keeps its rules, the checker finds each kind of broken rule, the facts file
// reads back as written, and an independent reading of the written zan.exe
// (its own walk of the MZ and NE headers, not the generator's structures nor
// the program's loader) finds the values the facts name at their places.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/gen/zan_gtable.h"
#include "tests/fixtures/game_data.h"
#include "tests/fixtures/game_facts.h"
#include "tests/fixtures/game_folder.h"
#include "tests/support/temp_dir.h"

namespace game_data_test_cpp {

std::string joined(const std::vector<std::string> &lines) {
    std::string s;
    for (const std::string &l : lines) s += l + "\n";
    return s;
}

TEST(GameDataTest, TheGeneratorsMapKeepsItsRules) {
    EXPECT_EQ(joined(game_data().check()), "");
}

// Each broken rule, on a small map of its own, is reported naming the item.
TEST(GameDataTest, TheCheckerReportsEachBrokenRule) {
    struct Case {
        const char *what;
        std::function<void(GameData &)> build;
        const char *want;  // a piece of the report
    };
    const std::vector<Case> cases = {
        {"overlap",
         [](GameData &d) {
             d.words(0x1418, 0x0000, "a", {1, 2, 3});
             d.word(0x1418, 0x0004, "b", 4);
         },
         "1418:0000 a (t): overlaps b"},
        {"budget",
         [](GameData &d) { d.text(0x1418, 0x0100, 12, "p", "ZANPREFS", TextBudget::PrefsName); },
         "has 8 characters, above its budget of 7"},
        {"a room over another global",
         [](GameData &d) { d.text(0x1420, 0x4F92, 12, "w", "WIN87EM"); },
         "its room swallows 1420:4F9A _argv0"},
        {"a cited address without an item",
         [](GameData &d) {
             d.words(0x1418, 0x0000, "a", {1});
             d.cite(0x1418, 0x0002, "next");
         },
         "1418:0002 next: cited, but no item covers it"},
        {"the uninitialised data", [](GameData &d) { d.word(0x1420, 0x5146, "late", 1); },
         "lies in the uninitialised data"},
        {"past the segment",
         [](GameData &d) {
             d.bytes(0x1418, 0xFFFE, "wide", {1, 2, 3, 4});
         },
         "runs past the end of its segment"},
        {"a concern's rule",
         [](GameData &d) {
             d.rule("movies", [] { return std::vector<std::string>{"divisor 0"}; });
         },
         "movies: divisor 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GameData d;
        d.concern = "t";
        c.build(d);
        const std::string report = joined(d.check());
        EXPECT_NE(report.find(c.want), std::string::npos) << report;
    }
}

// The budgets of laid-out texts, names and scripts: the last value within
// each limit passes, the first beyond it is reported.
TEST(GameDataTest, TheBudgetsOfTextsNamesAndScriptsHoldAtTheirLimits) {
    auto lines = [](size_t n, size_t width) {
        std::string t;
        for (size_t i = 0; i < n; ++i) t += std::string(width, 'a') + (i + 1 < n ? "\r" : "");
        return t;
    };
    auto choices = [](size_t n, size_t width) {
        std::string t = "Title";
        for (size_t i = 0; i < n; ++i) t += "_" + std::string(width, 'c');
        return t;
    };
    struct Case {
        const char *what;
        std::vector<std::string> problems;
        bool fine;
    };
    const std::vector<Case> cases = {
        {"1023 characters in 4 lines", text_box_problems(lines(4, 255)), true},
        {"1024 characters", text_box_problems(lines(4, 256)), false},
        {"64 lines", text_box_problems(lines(64, 3)), true},
        {"65 lines", text_box_problems(lines(65, 3)), false},
        {"a line of 267", text_box_problems(lines(1, 267)), true},
        {"a line of 268", text_box_problems(lines(1, 268)), false},
        {"24 choices, the last of 63", menu_problems(choices(23, 10) + "_" + std::string(63, 'x')),
         true},
        {"24 choices", menu_problems(choices(24, 20)), true},
        {"25 choices", menu_problems(choices(25, 20)), false},
        {"a choice of 63", menu_problems(choices(2, 63)), true},
        {"a choice of 64", menu_problems(choices(2, 64)), false},
        {"names", resource_name_problems({"Amber", "Umber", std::string(31, 'n')}), true},
        {"names alike", resource_name_problems({"Amber", "AMBER"}), false},
        {"a name of 32", resource_name_problems({std::string(32, 'n')}), false},
        {"an empty name", resource_name_problems({""}), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.problems.empty(), c.fine) << joined(c.problems);
    }
}

// A movie script entry: operation, rectangle, first and last tick, p1 to p4.
std::vector<uint8_t> entry(int16_t op, std::vector<int16_t> rect, int32_t first, int32_t last,
                           std::vector<int16_t> p) {
    std::vector<uint8_t> b;
    auto w = [&b](int32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    w(op);
    for (int16_t v : rect) w(v);
    w(first);
    w(first >> 16);
    w(last);
    w(last >> 16);
    for (int16_t v : p) w(v);
    w(0);
    w(0);
    return b;
}

TEST(GameDataTest, MovieScriptsWithoutZeroDivisorsPassAndOthersAreReported) {
    const std::vector<uint8_t> end = entry(0, {0, 0, 0, 0}, 0, 0, {0, 0, 0, 0});
    struct Case {
        const char *what;
        std::vector<uint8_t> e;
        const char *want;  // "" when sound
    };
    const std::vector<Case> cases = {
        {"a fade", entry(3, {0, 0, 0, 0}, 0, 16, {4, 10, 20, 0}), ""},
        {"a fade of 0 levels", entry(4, {0, 0, 0, 0}, 0, 16, {0, 10, 20, 0}), "0 levels"},
        {"a fade too short", entry(3, {0, 0, 0, 0}, 10, 13, {4, 10, 20, 0}), "0 ticks a level"},
        {"a scroll", entry(11, {0, 0, 0, 0}, 0, 30, {2, 0, 0, 0}), ""},
        {"a scroll of period 0", entry(11, {0, 0, 0, 0}, 0, 30, {0, 0, 0, 0}), "period 0"},
        {"a cycle of period 0", entry(14, {0, 0, 0, 0}, 0, 30, {1, 5, 0, 0}), "period 0"},
        {"a dissolve", entry(12, {0, 0, 100, 480}, 0, 480, {0, 0, 0, 0}), ""},
        {"a dissolve of 0 ticks", entry(13, {0, 0, 100, 80}, 5, 5, {0, 0, 0, 0}), "0 ticks"},
        {"a dissolve of 481 rows", entry(12, {0, 0, 100, 481}, 0, 30, {0, 0, 0, 0}), "480 rows"},
        {"a dissolve of 481 ticks", entry(12, {0, 0, 100, 80}, 0, 481, {0, 0, 0, 0}), "480 ticks"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> script = c.e;
        script.insert(script.end(), end.begin(), end.end());
        const std::string report = joined(movie_script_problems(script));
        if (*c.want == 0) {
            EXPECT_EQ(report, "");
        } else {
            EXPECT_NE(report.find(c.want), std::string::npos) << report;
        }
    }
    EXPECT_NE(joined(movie_script_problems(entry(3, {0, 0, 0, 0}, 0, 16, {4, 0, 0, 0})))
                  .find("does not end"),
              std::string::npos);
}

TEST(GameDataTest, MisuseOfTheMapThrowsAtOnce) {
    const std::vector<std::function<void(GameData &)>> cases = {
        [](GameData &d) { d.text(0x1420, 0x0100, 4, "t", "four"); },  // no room for the NUL
        [](GameData &d) {
            d.word(0x1418, 0, "same", 1);
            d.word(0x1418, 2, "same", 1);
        },
        [](GameData &d) {
            d.file("ZanData0.rsc", "a");
            d.file("ZANDATA0.RSC", "b");
        },
        [](GameData &d) {
            d.facts.set("k", int64_t{1});
            d.facts.set("k", "again");
        },
        [](GameData &d) { d.place(0x1418, 4, "no free space there"); },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        GameData d;
        EXPECT_THROW(cases[i](d), std::logic_error);
    }
}

TEST(GameDataTest, FactsReadBackAsWrittenAndRefuseBrokenText) {
    const GameFacts &facts = game_data().facts;
    const GameFacts back = GameFacts::parse(facts.json());
    EXPECT_EQ(back.all(), facts.all());

    GameFacts odd;
    odd.set("text", std::string("quote \" back \\ tab \t high \xE9"));
    odd.set("none", std::vector<int64_t>{});
    odd.set("negative", int64_t{-32768});
    EXPECT_EQ(GameFacts::parse(odd.json()).all(), odd.all());

    for (const char *bad :
         {"", "{", "{\"a\" 1}", "{\"a\": 1,}", "{\"a\": [1, \"b\"]}", "{\"a\": \"\\u0100\"}",
          "{\"a\": 1} x", "{\"a\": 1, \"a\": 2}", "{\"a\": 1234567890123456789012}"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(GameFacts::parse(bad), std::runtime_error);
    }
    EXPECT_THROW(facts.num("no.such.fact"), std::out_of_range);
    EXPECT_THROW(facts.num("shell.version"), std::out_of_range);  // a text, not a number
}

// ---- The independent reading -------------------------------------------------

// zan.exe as the file holds it: the data of each segment, by the NE headers.
class RawExe {
  public:
    explicit RawExe(std::string bytes) : b_(std::move(bytes)) {
        ne_ = u32(0x3C);
        count_ = u16(ne_ + 0x1C);
        table_ = ne_ + u16(ne_ + 0x22);
        shift_ = u16(ne_ + 0x32) == 0 ? 9 : u16(ne_ + 0x32);
    }
    uint32_t segments() const { return count_; }
    // The bytes of segment n as the file holds them, zero-extended to its allocation.
    std::string segment(uint32_t n) const {
        const uint32_t e = table_ + 8 * (n - 1);
        const uint32_t sector = u16(e), length = u16(e + 2), alloc = u16(e + 6);
        std::string data;
        if (sector != 0)
            data = b_.substr(static_cast<size_t>(sector) << shift_, length == 0 ? 0x10000 : length);
        data.resize(std::max<size_t>(data.size(), alloc == 0 ? 0x10000 : alloc), '\0');
        return data;
    }

  private:
    uint32_t u16(uint32_t at) const {
        return static_cast<uint8_t>(b_.at(at)) | static_cast<uint8_t>(b_.at(at + 1)) << 8;
    }
    uint32_t u32(uint32_t at) const { return u16(at) | u16(at + 2) << 16; }
    std::string b_;
    uint32_t ne_ = 0, count_ = 0, table_ = 0, shift_ = 0;
};

class GameExeReading : public ::testing::Test {
  protected:
    void SetUp() override {
        write_game_folder(dir.at("game"));
        write_game_facts(game_facts_path(dir.at("game")));
        facts = GameFacts::parse(dir.read("facts.json"));
        exe = std::make_unique<RawExe>(dir.read("game/zan.exe"));
    }
    // The segment of a selector, read once.
    const std::string &seg(uint16_t sel) {
        auto it = segs.find(sel);
        if (it == segs.end()) it = segs.emplace(sel, exe->segment((sel - 0x1000u) / 8 + 1)).first;
        return it->second;
    }
    uint32_t w(uint16_t sel, uint16_t off) {
        const std::string &s = seg(sel);
        return static_cast<uint8_t>(s.at(off)) | static_cast<uint8_t>(s.at(off + 1u)) << 8;
    }
    int16_t sw(uint16_t sel, uint16_t off) { return static_cast<int16_t>(w(sel, off)); }
    uint32_t dw(uint16_t sel, uint16_t off) { return w(sel, off) | w(sel, off + 2) << 16; }
    std::string text(uint32_t far) { return seg(far >> 16).c_str() + (far & 0xFFFF); }
    std::vector<std::string> texts(uint16_t sel, uint16_t off, int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i)
            out.push_back(text(dw(sel, static_cast<uint16_t>(off + 4 * i))));
        return out;
    }

    TempDir dir;
    GameFacts facts;
    std::unique_ptr<RawExe> exe;
    std::map<uint16_t, std::string> segs;
};

TEST_F(GameExeReading, TheRunTimesTablesAreInTheDataSegment) {
    ASSERT_EQ(exe->segments(), 133u);
    EXPECT_EQ(w(0x1420, 0x5114), facts.num("rt.realcvt_vector"));
    // The start-up table: six 6-byte entries of kinds near (0), far (1) or
    // done (255), the near ones at the three routines a near entry may name,
    // none all zero; the exit table one near entry.
    for (uint16_t e = 0x511C; e < 0x5146; e += 6) {
        SCOPED_TRACE(e);
        const uint8_t kind = static_cast<uint8_t>(seg(0x1420)[e]);
        ASSERT_TRUE(kind == 0 || kind == 1 || kind == 255);
        if (kind == 0)
            EXPECT_TRUE(w(0x1420, e + 2) == 0x41B0 || w(0x1420, e + 2) == 0x41A7 ||
                        w(0x1420, e + 2) == 0x17D8);
        if (kind == 1) EXPECT_EQ(dw(0x1420, e + 2) >> 16, 0x1000u);
    }
    // The standard streams: their flags, handles 0 to 4, each token its own offset.
    const uint16_t streams = static_cast<uint16_t>(facts.num("rt.streams"));
    for (int i = 0; i < 5; ++i) {
        const uint16_t rec = static_cast<uint16_t>(streams + 20 * i);
        EXPECT_EQ(w(0x1420, rec + 2), facts.nums("rt.std_stream_flags")[i]);
        EXPECT_EQ(seg(0x1420)[rec + 4], i);
        EXPECT_EQ(w(0x1420, rec + 18), rec);
    }
    EXPECT_EQ(static_cast<int32_t>(dw(0x1420, 0x4F80)), facts.num("rt.timezone"));
}

TEST_F(GameExeReading, ValuesReadBeforeWrittenAreNotZero) {
    EXPECT_EQ(dw(0x1420, 0x3D00), 1u);
    EXPECT_EQ(dw(0x1420, 0x3D04), 256u);
    EXPECT_EQ(dw(0x1420, 0x3D08), 65536u);
    EXPECT_EQ(dw(0x1420, 0x3D0C), 16777216u);
    float f = 0;
    const uint32_t bits = dw(0x1420, 0x3D4A);
    std::memcpy(&f, &bits, 4);
    EXPECT_EQ(f, 256.0f);
    EXPECT_EQ(seg(0x1420).c_str() + 0x2DA8, facts.str("values.string_list_type"));
    EXPECT_EQ(seg(0x1420).c_str() + 0x236D, facts.str("values.picture_type"));
    EXPECT_EQ(sw(0x13A0, 0), 1);
    EXPECT_EQ(sw(0x13A0, 2), 1);
    std::vector<int64_t> menu;
    for (uint16_t off = 0; off < 16; off += 2) menu.push_back(sw(0x1418, off));
    EXPECT_EQ(menu, facts.nums("values.menu_box_rest"));
    EXPECT_EQ(sw(0x1358, 0x000A), facts.num("values.leader_mood"));
    // Far pointers that name real texts and records.
    EXPECT_EQ(text(dw(0x1420, 0x1D40)), facts.str("shell.main_class"));
    EXPECT_EQ(text(dw(0x1420, 0x1796)), facts.str("shell.version"));
    EXPECT_EQ(texts(0x1420, 0x42F6, 5), facts.strs("values.tokens"));
    EXPECT_EQ(texts(0x1420, 0x4996, 7), facts.strs("values.captions"));
    const uint32_t port = dw(0x1420, 0x2990);
    EXPECT_EQ(port, static_cast<uint32_t>(facts.num("shell.screen_port")));
    EXPECT_EQ(seg(port >> 16).substr(port & 0xFFFF, 62), std::string(62, '\0'));
    // The preferences: three rectangles inside a 640 x 480 screen, and the options.
    std::vector<int64_t> prefs;
    for (uint16_t off = 0x17B2; off < 0x17CC; off += 2) prefs.push_back(sw(0x1420, off));
    EXPECT_EQ(prefs, facts.nums("shell.preferences"));
    for (int r = 0; r < 3; ++r) {
        EXPECT_LT(prefs[4 * r], prefs[4 * r + 2]);
        EXPECT_LT(prefs[4 * r + 1], prefs[4 * r + 3]);
        EXPECT_GE(prefs[4 * r], 0);
        EXPECT_LE(prefs[4 * r + 2], 640);
        EXPECT_LE(prefs[4 * r + 3], 480);
    }
    EXPECT_EQ(seg(0x1420).c_str() + 0x010B, facts.str("shell.prefs_name"));
}

// The shell's texts: the warnings of the start-up and of play, the help
// file, the two window classes, the blank of the show/hide labels and the
// quit question; the Orders menu has a key letter for every item.
TEST_F(GameExeReading, TheShellsTextsAreAtTheirPlaces) {
    const struct {
        uint16_t at;
        const char *fact;
    } places[] = {
        {0x0089, "shell.no_timer_text"},  {0x00F2, "shell.help_file"},
        {0x09C8, "shell.help_file"},      {0x1ED3, "shell.smmap_class"},
        {0x1EDC, "shell.status_class"},   {0x0992, "shell.quit_question"},
        {0x43B8, "shell.low_start_text"}, {0x446B, "shell.low_start_caption"},
        {0x4473, "shell.low_warn_text"},  {0x44F7, "shell.low_warn_caption"},
        {0x44FF, "shell.low_final_text"}, {0x4578, "shell.low_final_caption"},
    };
    for (const auto &p : places) EXPECT_EQ(seg(0x1420).c_str() + p.at, facts.str(p.fact)) << p.fact;
    EXPECT_EQ(seg(0x1420).substr(0x0990, 2), std::string("\x01 "));
    EXPECT_GE(facts.strs("resources.list.152").at(18).size(), 18u);
}

// The tile routines' trace names and notes lie at their places; unclipped
// drawing into pixel blocks and the city screen's tile mode start off.
TEST_F(GameExeReading, TheTileNotesAreAtTheirPlaces) {
    struct Place {
        const char *fact;
        uint16_t at;
    };
    for (const Place p :
         {Place{"tiles.trace_new", 0x3F12}, Place{"tiles.trace_dispose", 0x3F28},
          Place{"tiles.trace_port_blit", 0x3F42}, Place{"tiles.note_cut_no_pixels", 0x3F5C},
          Place{"tiles.note_cut_no_lock", 0x3F7F}, Place{"tiles.note_draw_no_tile", 0x3FBC},
          Place{"tiles.note_draw_no_pixels", 0x3FCA}}) {
        EXPECT_EQ(seg(0x1420).c_str() + p.at, facts.str(p.fact)) << p.fact;
        EXPECT_FALSE(facts.str(p.fact).empty()) << p.fact;
    }
    EXPECT_EQ(w(0x1398, 0x0000), 0u);
    EXPECT_EQ(w(0x1260, 0x002C), 0u);
}

// Every global the game names in a data segment lies inside what the segment
// gives the program.
TEST_F(GameExeReading, EachDataSegmentHoldsItsGlobals) {
    for (int i = 0; i < zan_globals_count; ++i) {
        const GlobalRow &g = zan_globals[i];
        if (!g.offset_known || g.selector < 0x1228) continue;
        SCOPED_TRACE(g.name);
        EXPECT_LE(g.offset + std::max<uint32_t>(g.size, 1), seg(g.selector).size());
    }
}

// The sound-effect names lie at the places the sound table reads, one per
// number, and the port notes at theirs.
TEST_F(GameExeReading, TheSoundNamesAndPortNotesAreAtTheirPlaces) {
    struct Place {
        int number;
        uint16_t at;
    };
    const std::vector<Place> places = {
        {3, 0x3114},  {5, 0x30F4},  {6, 0x30EB},  {7, 0x30E2},  {8, 0x30D9},  {9, 0x30D0},
        {10, 0x30C7}, {11, 0x30BE}, {12, 0x30B5}, {13, 0x30AC}, {14, 0x30A3}, {15, 0x309B},
        {16, 0x3092}, {17, 0x3089}, {18, 0x3080}, {34, 0x3108}, {35, 0x30FD}, {37, 0x315A},
        {38, 0x314D}, {39, 0x3142}, {40, 0x3137}, {42, 0x312B}, {43, 0x3120},
    };
    const std::vector<int64_t> &numbers = facts.nums("sound.numbers");
    const std::vector<std::string> &names = facts.strs("sound.names");
    ASSERT_EQ(numbers.size(), places.size());
    for (const Place &p : places) {
        SCOPED_TRACE(p.number);
        const auto it = std::find(numbers.begin(), numbers.end(), p.number);
        ASSERT_NE(it, numbers.end());
        const std::string &name = names.at(static_cast<size_t>(it - numbers.begin()));
        EXPECT_EQ(seg(0x1420).c_str() + p.at, name);
        EXPECT_TRUE(dir.exists("game/" + name)) << "the file is in the folder";
    }
    EXPECT_EQ(seg(0x1420).c_str() + 0x288E, facts.str("ports.note.no_colour_table"));
    EXPECT_EQ(seg(0x1420).c_str() + 0x28DC, facts.str("ports.note.fill_without_pixels"));
    EXPECT_EQ(seg(0x1420).c_str() + 0x28FD, facts.str("ports.note.copy_without_source_pixels"));
    EXPECT_EQ(seg(0x1420).c_str() + 0x291B,
              facts.str("ports.note.copy_without_destination_pixels"));
}

// The shell's dialog data: the palette stack's messages, each beginning with
// a character that picks a box icon, the dialog class and the error caption.
TEST_F(GameExeReading, TheDialogTextsAreWhereTheShellReadsThem) {
    const std::string &dg = seg(0x1420);
    const struct {
        uint16_t at;
        const char *fact;
    } texts[] = {{0x1D97, "dialogs.palette_stack_full"},
                 {0x1DAE, "dialogs.palette_no_memory"},
                 {0x1DF3, "dialogs.palette_stack_empty"},
                 {0x1EE6, "dialogs.class"},
                 {0x1EF8, "dialogs.error_caption"}};
    for (const auto &t : texts) {
        SCOPED_TRACE(t.fact);
        EXPECT_EQ(dg.c_str() + t.at, facts.str(t.fact));
    }
    for (const char *fact :
         {"dialogs.palette_stack_full", "dialogs.palette_no_memory", "dialogs.palette_stack_empty"})
        EXPECT_NE(std::string("?*!").find(facts.str(fact).at(0)), std::string::npos) << fact;
    EXPECT_EQ(facts.num("dialogs.class_at"), 0x1EE6);
}

}  // namespace game_data_test_cpp
