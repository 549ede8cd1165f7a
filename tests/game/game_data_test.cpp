// The address map of the synthetic zan.exe and its facts: the generator's map
// keeps its rules, the checker finds each kind of broken rule, the facts file
// reads back as written, and an independent reading of the written zan.exe
// (its own walk of the MZ and NE headers, not the generator's structures nor
// the program's loader) finds the values the facts name at their places.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/gen/zan_gtable.h"
#include "tests/fixtures/game_data.h"
#include "tests/fixtures/game_data/earth_map.h"
#include "tests/fixtures/game_data/rsc_labels.h"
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
    // The bytes of resource (type, id), by the NE resource table; empty when
    // there is none.
    std::string resource(uint16_t type, uint16_t id) const {
        uint32_t at = ne_ + u16(ne_ + 0x24);
        const uint32_t shift = u16(at);
        for (at += 2; u16(at) != 0;) {
            const uint32_t kind = u16(at), count = u16(at + 2);
            at += 8;
            for (uint32_t i = 0; i < count; ++i, at += 12)
                if (kind == (0x8000u | type) && u16(at + 6) == (0x8000u | id))
                    return b_.substr(static_cast<size_t>(u16(at)) << shift,
                                     static_cast<size_t>(u16(at + 2)) << shift);
        }
        return "";
    }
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
        if (kind == 0) {
            EXPECT_TRUE(w(0x1420, e + 2) == 0x41B0 || w(0x1420, e + 2) == 0x41A7 ||
                        w(0x1420, e + 2) == 0x17D8);
        }
        if (kind == 1) {
            EXPECT_EQ(dw(0x1420, e + 2) >> 16, 0x1000u);
        }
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

// The labels the named texts of the resource files are named by, the
// production advisor's prefixes and the layout resources' types lie at their
// places (the face layouts' type at both of its).
TEST_F(GameExeReading, TheLabelsOfTheNamedTextsAndTheLayoutTypesAreAtTheirPlaces) {
    std::map<LabelKind, std::vector<std::string>> read;
    for (int i = 0; i < kTextLabelCount; ++i)
        read[kTextLabels[i].kind].push_back(seg(0x1420).c_str() + kTextLabels[i].at);
    EXPECT_EQ(read[LabelKind::Leader], facts.strs("rsc_labels.leader"));
    EXPECT_EQ(read[LabelKind::Advice], facts.strs("rsc_labels.advice"));
    EXPECT_EQ(read[LabelKind::Error], facts.strs("rsc_labels.error"));
    EXPECT_EQ(read[LabelKind::Help], facts.strs("rsc_labels.help"));
    EXPECT_EQ((std::vector<std::string>{seg(0x1420).c_str() + kAdvisorUnitPrefixAt,
                                        seg(0x1420).c_str() + kAdvisorBuildPrefixAt}),
              facts.strs("rsc_labels.advisor_prefixes"));
    EXPECT_EQ((std::vector<std::string>{seg(0x1420).c_str() + kCourtLayoutTypeAt,
                                        seg(0x1420).c_str() + kFaceLayoutTypeAt}),
              facts.strs("rsc_labels.layout_types"));
    EXPECT_STREQ(seg(0x1420).c_str() + kFaceLayoutType2At, seg(0x1420).c_str() + kFaceLayoutTypeAt);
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

// ---- Saved games, score, replay, reports, Zanlore, space race, endings -------

// A sample of the texts of each of these concerns, from the first to the last
// of its places, with those whose room is one or two bytes.
TEST_F(GameExeReading, TheLateGameTextsAreWhereTheGameReadsThem) {
    const struct {
        uint16_t at;
        const char *fact;
    } places[] = {
        {0x2C55, "saves.load_no_memory"},
        {0x2D27, "saves.pack_no_memory"},
        {0x2F78, "saves.open_title"},
        {0x3876, "replay.export_extension"},
        {0x389E, "replay.mode_menu"},
        {0x3992, "replay.nation_destroyed"},
        {0x08D3, "score.title"},
        {0x097C, "score.title_again"},
        {0x1502, "score.fame_empty"},
        {0x15C3, "score.top_city_after"},
        {0x0132, "reports.state_0"},
        {0x0155, "reports.year_before"},
        {0x01F0, "reports.intel_no_embassy"},
        {0x0351, "reports.status_works_close"},
        {0x3A48, "reports.graph_title"},
        {0x3BB1, "reports.historian_line_close"},
        {0x3CA1, "reports.demo_family_best_unit"},
        {0x3CEC, "reports.demo_output_best_unit"},
        {0x3CF6, "reports.demo_rank_other"},
        {0x3CFE, "reports.demo_best_close"},
        {0x0FFA, "pedia.list_no_memory"},
        {0x111B, "pedia.second_page_suffix"},
        {0x1217, "pedia.unit_moves"},
        {0x130E, "space.title_middle"},
        {0x13D2, "space.launch_choices"},
        {0x147B, "space.choice_separator"},
        {0x14A7, "space.arrival_after"},
        {0x39AE, "endings.conquest_line"},
        {0x39F3, "endings.trophy_nation_after"},
        {0x4334, "endings.title_name"},
        {0x4336, "endings.no_advance"},
    };
    for (const auto &p : places) EXPECT_EQ(seg(0x1420).c_str() + p.at, facts.str(p.fact)) << p.fact;
    // The launch button is a control the system knows by its class name.
    EXPECT_STRCASEEQ(seg(0x1420).c_str() + 0x13A8, "BUTTON");
    EXPECT_NE(seg(0x1420)[0x13AF], '\0');
    // The ship's title replaces the character 7 places before the end of
    // adjective and middle: inside the middle, whatever the adjective.
    EXPECT_GE(std::strlen(seg(0x1420).c_str() + 0x130E), 7u);
    // The nation choice joins the adjectives into a menu.
    EXPECT_STREQ(seg(0x1420).c_str() + 0x147B, "_");
}

// A DOS name: 1 to 8 letters or digits, then at most a dot and 3 more.
bool is_dos_name(const std::string &name) {
    const size_t dot = name.find('.');
    const std::string stem = name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    auto plain = [](const std::string &s) {
        return std::all_of(s.begin(), s.end(),
                           [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
    };
    return !stem.empty() && stem.size() <= 8 && ext.size() <= 3 && plain(stem) && plain(ext);
}

// The file dialogs' filters are pairs of texts in 46 bytes with their final
// empty text, each with the pattern of the dialog's default extension; the
// names the game proposes for a saved game, a history and the hall of fame
// are DOS names; the dialogs' buffer starts empty.
TEST_F(GameExeReading, TheFileDialogsDataMakesDosNames) {
    const std::string &dg = seg(0x1420);
    const struct {
        uint16_t filter, extension;
        const char *fact;
    } dialogs[] = {{0x2EEA, 0x2F86, "saves.open_filter"}, {0x2F4A, 0x2F8E, "saves.save_filter"}};
    for (const auto &f : dialogs) {
        SCOPED_TRACE(f.fact);
        const std::string bytes = dg.substr(f.filter, 46);
        std::vector<std::string> parts;
        size_t at = 0;
        while (at < bytes.size() && bytes[at] != '\0') {
            parts.emplace_back(bytes.c_str() + at);
            at += parts.back().size() + 1;
        }
        ASSERT_LT(at, bytes.size()) << "no final empty text inside 46 bytes";
        EXPECT_EQ(parts, facts.strs(f.fact));
        ASSERT_EQ(parts.size() % 2, 0u);
        EXPECT_EQ(parts.at(1), std::string("*.") + (dg.c_str() + f.extension));
    }
    // Three letters of the leader, four digits of the year and the era mark.
    for (const uint16_t mark : {0x3EFE, 0x3F00}) {
        EXPECT_EQ(std::strlen(dg.c_str() + mark), 1u) << mark;
        EXPECT_TRUE(is_dos_name(std::string("Abc4000") + (dg.c_str() + mark) + "." +
                                (dg.c_str() + 0x2F8E)));
    }
    EXPECT_TRUE(is_dos_name(std::string("Abcdefgh") + (dg.c_str() + 0x3876)));
    EXPECT_STREQ(dg.c_str() + 0x14E8, dg.c_str() + 0x14F5);
    EXPECT_TRUE(is_dos_name(dg.c_str() + 0x14E8));
    EXPECT_EQ(dg.c_str() + 0x14E8, facts.str("score.fame_file"));
    EXPECT_EQ(seg(0x1340).substr(0, 128), std::string(128, '\0'));
}

// What these Parts read before they ever write it: the score's first row
// spacing, the closed encyclopedia page, a one-column list, no fixed-size
// dialog, no replay, an empty log with room for the whole log in memory,
// no leader bonus to research, the setting the hall of fame stores, the gap
// factor of the terrain figures.
TEST_F(GameExeReading, TheLateGameStartValuesAreInPlace) {
    EXPECT_EQ(sw(0x1420, 0x07DC), facts.num("score.row_spacing"));
    EXPECT_EQ(facts.num("score.row_spacing"), 13);
    const struct {
        uint16_t sel, off;
    } zeros[] = {{0x1420, 0x0FF6}, {0x1420, 0x17A4}, {0x12D8, 0x0026}, {0x1390, 0x0098},
                 {0x1390, 0x009C}, {0x1388, 0x0000}, {0x12A8, 0x0020}, {0x12D8, 0x42EE}};
    for (const auto &z : zeros) EXPECT_EQ(w(z.sel, z.off), 0u) << z.sel << ":" << z.off;
    EXPECT_GE(seg(0x1390).size(), 0x03AFu + facts.num("replay.log_bytes"));
    EXPECT_EQ(facts.num("replay.log_bytes"), 4160);
    EXPECT_EQ(dw(0x1420, 0x10F0), facts.num("pedia.gap_line_factor_bits"));
    float gap = 0;
    const uint32_t bits = dw(0x1420, 0x10F0);
    std::memcpy(&gap, &bits, 4);
    EXPECT_GT(gap, 0.0f);
}

// The tables: the historians' three far-pointer tables, the rating's titles
// and headings (25 bytes each, rank j at entry 19 - j), the terrain of each
// encyclopedia picture cell (every terrain once), the page colours, the
// cells of the leader heads (distinct, inside the 3 x 5 sheet) and the
// tribes' portraits (inside the 14 portraits).
TEST_F(GameExeReading, TheReportAndEndingTablesReadBack) {
    EXPECT_EQ(texts(0x1420, 0x3A02, 4), facts.strs("reports.historians"));
    EXPECT_EQ(texts(0x1420, 0x3A12, 7), facts.strs("reports.rank_adjectives"));
    EXPECT_EQ(texts(0x1420, 0x3A2E, 5), facts.strs("reports.categories"));
    const std::string &fame = seg(0x12A0);
    const std::vector<std::string> &titles = facts.strs("score.rank_titles");
    ASSERT_EQ(titles.size(), 20u);
    for (int j = 0; j < 20; ++j) {
        const std::string field = fame.substr(25 * (19 - j), 25);
        EXPECT_NE(field.find('\0'), std::string::npos) << j;
        EXPECT_EQ(field.c_str(), titles[j]) << j;
    }
    for (int h = 0; h < 4; ++h)
        EXPECT_EQ(fame.c_str() + 0x01F4 + 25 * h, facts.strs("score.fame_headings").at(h)) << h;

    auto bytes_at = [this](uint16_t sel, uint16_t off, int n) {
        std::vector<int64_t> v;
        for (int b = 0; b < n; ++b) v.push_back(static_cast<uint8_t>(seg(sel).at(off + b)));
        return v;
    };
    const std::vector<int64_t> order = bytes_at(0x1240, 0x0000, 12);
    EXPECT_EQ(order, facts.nums("pedia.terrain_pic_order"));
    std::vector<int64_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(bytes_at(0x12B0, 0x004E, 12), facts.nums("pedia.colors"));

    std::vector<int64_t> cells;
    for (int p = 0; p < 14; ++p) cells.push_back(sw(0x1390, static_cast<uint16_t>(2 * p)));
    EXPECT_EQ(cells, facts.nums("endings.head_sheet_cells"));
    std::vector<int64_t> distinct = cells;
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_GE(distinct.front(), 0);
    EXPECT_LE(distinct.back(), 14);
    for (int tribe = 0; tribe < 16; ++tribe)
        EXPECT_LE(static_cast<uint8_t>(seg(0x1360)[0x0008 + tribe]), 13) << tribe;
    // The face layouts of the conquest scene are those of the leader screens.
    const std::string face = seg(0x1420).c_str() + 0x39D5;
    EXPECT_EQ(face, facts.str("endings.face_layout_type"));
    EXPECT_EQ(face.size(), 4u);
    const std::string leader_face = seg(0x1420).c_str() + 0x34B4;
    if (!leader_face.empty()) {
        EXPECT_EQ(face, leader_face);
    }
}

// The ship's slot list: 34 to 67 slots of codes 0 to 9 before the end
// record, every part's cells inside the 15 x 12 grid and apart from the
// others; on a complete ship every part is linked to the structure (the
// game's rule: structure, or a cell of the part next to a structure cell),
// and its mass gives a positive flight time; each part's picture is a
// rectangle of its cells' size.
TEST_F(GameExeReading, TheSpaceshipLayoutBuildsALinkedShip) {
    const std::string &layout = seg(0x1290);
    struct Slot {
        int column, row, code;
    };
    std::vector<Slot> slots;
    std::vector<int64_t> as_read;
    for (int at = 0; static_cast<uint8_t>(layout.at(at)) != 255; at += 3) {
        ASSERT_LT(at + 3, 204) << "no end record inside 204 bytes";
        slots.push_back({static_cast<int8_t>(layout[at]), static_cast<int8_t>(layout[at + 1]),
                         static_cast<int8_t>(layout[at + 2])});
        as_read.insert(as_read.end(), {slots.back().column, slots.back().row, slots.back().code});
    }
    EXPECT_EQ(as_read, facts.nums("space.slots"));
    EXPECT_GE(slots.size(), 34u);
    EXPECT_LE(slots.size(), 67u);

    int grid[15][12];
    for (auto &column : grid) std::fill(std::begin(column), std::end(column), 255);
    auto span = [](int code) {
        return std::pair{code == 3 || code >= 6 ? 2 : 1, code >= 6 ? 2 : 1};
    };
    std::vector<std::vector<bool>> covered(15, std::vector<bool>(12, false));
    for (size_t i = 0; i < slots.size(); ++i) {
        const Slot &s = slots[i];
        ASSERT_GE(s.code, 0) << i;
        ASSERT_LE(s.code, 9) << i;
        const auto [wide, high] = span(s.code);
        for (int c = s.column; c < s.column + wide; ++c) {
            for (int r = s.row; r < s.row + high; ++r) {
                ASSERT_TRUE(c >= 0 && c < 15 && r >= 0 && r < 12) << i;
                EXPECT_FALSE(covered[c][r]) << "slot " << i << " shares a cell";
                covered[c][r] = true;
            }
        }
        grid[s.column][s.row] = s.code;
    }
    auto structure = [&grid](int c, int r) {
        return c >= 0 && c < 15 && r >= 0 && r < 12 && grid[c][r] < 3;
    };
    int32_t mass = 0;
    for (size_t i = 0; i < slots.size(); ++i) {
        const Slot &s = slots[i];
        mass += sw(0x1420, static_cast<uint16_t>(0x12AA + 10 * s.code));
        const auto [wide, high] = span(s.code);
        bool linked = s.code < 3;
        for (int c = s.column; c < s.column + wide; ++c)
            for (int r = s.row; r < s.row + high; ++r)
                linked = linked || structure(c + 1, r) || structure(c - 1, r) ||
                         structure(c, r + 1) || structure(c, r - 1);
        EXPECT_TRUE(linked) << "slot " << i;
    }
    EXPECT_LT(mass * 50, 32768);
    std::vector<int64_t> sprites;
    for (int k = 0; k < 50; ++k)
        sprites.push_back(sw(0x1420, static_cast<uint16_t>(0x12AA + 2 * k)));
    EXPECT_EQ(sprites, facts.nums("space.part_sprites"));
    for (int code = 0; code < 10; ++code) {
        const auto [wide, high] = span(code);
        EXPECT_EQ(sprites[5 * code + 3] - sprites[5 * code + 1], 24 * wide) << code;
        EXPECT_EQ(sprites[5 * code + 4], 24 * high) << code;
    }
}

// The rule tables as the written zan.exe holds them keep what the game's code
// takes for granted without checking it.
TEST_F(GameExeReading, TheRuleTablesKeepWhatTheGamesCodeAssumes) {
    constexpr uint16_t kDg = 0x1420;
    auto sb = [&](uint16_t sel, uint32_t off) { return static_cast<int8_t>(seg(sel).at(off)); };
    auto swa = [&](uint16_t sel, uint32_t off) { return sw(sel, static_cast<uint16_t>(off)); };
    // Terrain codes: each a type 0..11; ocean (10) only for code 1, river
    // (11) only for code 9; code 0 is land.
    for (int c = 0; c < 17; ++c) {
        SCOPED_TRACE(c);
        const int16_t t = swa(0x12D8, 2 * c);
        EXPECT_GE(t, 0);
        EXPECT_LE(t, 11);
        EXPECT_EQ(t == 10, c == 1);
        EXPECT_EQ(t == 11, c == 9);
    }
    // Terrain records move and defend; irrigation and mining give a code of
    // the map or a negative rule, and take time.
    for (int t = 0; t < 24; ++t) {
        EXPECT_GE(sb(kDg, 0x17D4 + 8 * t), 1) << t;
        EXPECT_GE(sb(kDg, 0x17D4 + 8 * t + 1), 1) << t;
    }
    for (int t = 0; t < 12; ++t) {
        SCOPED_TRACE(t);
        EXPECT_LT(swa(0x12B8, 12 * t), 17);
        EXPECT_LT(swa(0x12B8, 12 * t + 4), 17);
        EXPECT_GE(swa(0x12B8, 12 * t + 2), 1);
        EXPECT_GE(swa(0x12B8, 12 * t + 6), 1);
    }
    // Advances: learning whatever is eligible, round after round, from
    // nothing known reaches every advance 0..70, then the future advance.
    std::vector<bool> known(72, false);
    auto knows = [&](int8_t p) { return p == -1 || (p >= 0 && p < 71 && known[p]); };
    for (bool more = true; more;) {
        more = false;
        for (int a = 0; a < 71; ++a)
            if (!known[a] && knows(sb(kDg, 0x1894 + 2 * a)) && knows(sb(kDg, 0x1895 + 2 * a)))
                known[a] = more = true;
    }
    for (int a = 0; a < 71; ++a) EXPECT_TRUE(known[a]) << "advance " << a;
    EXPECT_TRUE(knows(sb(kDg, 0x1894 + 2 * 71)) && knows(sb(kDg, 0x1895 + 2 * 71)));
    for (int a = 0; a < 72; ++a)
        for (int disposition = -1; disposition <= 1; ++disposition)
            EXPECT_GE(sb(0x12B8, 0x90 + 2 * a) + sb(0x12B8, 0x91 + 2 * a) * disposition, 1) << a;
    // Improvements and wonders cost 1..99 tens; improvement 2 has no upkeep;
    // a wonder ends never (127) or with a real advance.
    for (int i = 1; i < 46; ++i) {
        EXPECT_GE(swa(kDg, 0x1924 + 6 * i), 1) << i;
        EXPECT_LE(swa(kDg, 0x1924 + 6 * i), 99) << i;
    }
    EXPECT_EQ(swa(kDg, 0x1924 + 6 * 2 + 2), 0);
    for (int w = 1; w <= 21; ++w) {
        const int16_t o = swa(0x12C0, 2 * w);
        EXPECT_TRUE(o == 127 || (o >= 0 && o < 71)) << w;
    }
    // Unit types: costs 1..18; no zero divisor; no land type carries units;
    // transports carry some; the types the code names keep their domains.
    auto unit = [&](int t, int word) { return swa(kDg, 0x1A38 + 22 * t + 2 * word); };
    for (int t = 0; t < 28; ++t) {
        SCOPED_TRACE(t);
        EXPECT_GE(unit(t, 6), 1);
        EXPECT_LE(unit(t, 6), 18);
        EXPECT_NE((unit(t, 4) + unit(t, 5)) * (unit(t, 2) + 1), 0);
        if (unit(t, 1) == 0) {
            EXPECT_EQ(unit(t, 8), 0);
        }
        if (unit(t, 9) == 5) {
            EXPECT_GT(unit(t, 8), 0);
        }
        if (unit(t, 1) == 1) {
            EXPECT_GE(unit(t, 3), 1);
        }
        EXPECT_TRUE(unit(t, 7) == 1 || unit(t, 7) == 2);
    }
    for (const int t : {0, 1, 3, 6, 26, 27}) EXPECT_EQ(unit(t, 1), 0) << t;
    for (const int t : {14, 15, 25}) EXPECT_EQ(unit(t, 1), 1) << t;
    for (const int t : {16, 22, 23}) EXPECT_EQ(unit(t, 1), 2) << t;
    EXPECT_GT(unit(23, 8), 0);
    EXPECT_GT(unit(25, 4), 0);
    // Tribes: the third disposition in -1..1.
    for (int t = 0; t < 16; ++t) {
        EXPECT_GE(swa(kDg, 0x1CA0 + 10 * t + 4), -1) << t;
        EXPECT_LE(swa(kDg, 0x1CA0 + 10 * t + 4), 1) << t;
    }
    // A sample of each table is the facts' value.
    EXPECT_EQ(swa(0x12D8, 2 * 6), facts.nums("rules.terrain_of_code").at(6));
    EXPECT_EQ(sb(kDg, 0x17D4 + 8 * 13 + 3), facts.nums("rules.terrain").at(8 * 13 + 3));
    EXPECT_EQ(unit(15, 4), facts.nums("rules.unit_types").at(11 * 15 + 4));
    EXPECT_EQ(swa(kDg, 0x1924 + 6 * 30), facts.nums("rules.improvements").at(3 * 30));
    EXPECT_EQ(sb(kDg, 0x1894 + 2 * 40 + 1), facts.nums("rules.advance_prerequisites").at(81));
    EXPECT_EQ(swa(kDg, 0x1CA0 + 10 * 9 + 8), facts.nums("rules.tribes").at(5 * 9 + 4));
}

// The direction tables run in rings around the square, the first ring
// clockwise from north; the city radius holds the same 21 squares as
// directions 0..20, the city square last, in the order the facts give.
TEST_F(GameExeReading, TheDirectionRingsAndTheCityRadiusAreInPlace) {
    const std::vector<std::pair<int, int>> ring1 = {{0, -1}, {1, -1}, {1, 0},  {1, 1},
                                                    {0, 1},  {-1, 1}, {-1, 0}, {-1, -1}};
    std::vector<std::pair<int, int>> dirs;
    for (int k = 0; k < 49; ++k) dirs.push_back({sw(0x12C8, 2 * k), sw(0x12D0, 2 * k)});
    EXPECT_EQ(dirs[0], std::make_pair(0, 0));
    const std::vector<std::pair<int, int>> first(dirs.begin() + 1, dirs.begin() + 9);
    EXPECT_EQ(first, ring1);
    for (int k = 9; k < 49; ++k) {
        SCOPED_TRACE(k);
        const int ring = std::max(std::abs(dirs[k].first), std::abs(dirs[k].second));
        const bool corner = std::abs(dirs[k].first) == std::abs(dirs[k].second);
        EXPECT_EQ(ring, k < 25 ? 2 : 3);
        EXPECT_EQ(corner, (k >= 21 && k <= 24) || k >= 45);
        EXPECT_EQ(std::count(dirs.begin(), dirs.end(), dirs[k]), 1);
    }
    std::vector<int64_t> rdx, rdy;
    for (int k = 0; k < 21; ++k) {
        rdx.push_back(sw(0x1258, 2 * k));
        rdy.push_back(sw(0x1260, 2 * k));
        EXPECT_NE(std::find(dirs.begin(), dirs.begin() + 21,
                            std::make_pair<int, int>(rdx.back(), rdy.back())),
                  dirs.begin() + 21)
            << k;
    }
    EXPECT_EQ(rdx[20], 0);
    EXPECT_EQ(rdy[20], 0);
    EXPECT_EQ(rdx, facts.nums("directions.city_radius_dx"));
    EXPECT_EQ(rdy, facts.nums("directions.city_radius_dy"));
}

// The layer buffer the Earth picture carries: the terrain codes in the
// terrain layer, a river course mark under each river square and nowhere
// else, every other byte 0 (bodies, sites and the rest are computed by world
// generation from the terrain).
TEST(GameDataTest, TheEarthLayerBufferHoldsOnlyTerrainAndRiverMarks) {
    const std::vector<uint8_t> layers = earth_layer_buffer();
    ASSERT_EQ(layers.size(), static_cast<size_t>(kEarthLayerWidth * kEarthLayerHeight));
    size_t rivers = 0;
    for (int y = 0; y < kEarthLayerHeight; ++y) {
        for (int x = 0; x < kEarthLayerWidth; ++x) {
            const uint8_t b = layers[static_cast<size_t>(y * kEarthLayerWidth + x)];
            uint8_t want = 0;
            if (x < kEarthColumns && y < kEarthRows) want = earth_code_at(x, y);
            if (x < kEarthColumns && y >= kEarthHighImprovementRow &&
                y < kEarthHighImprovementRow + kEarthRows &&
                earth_code_at(x, y - kEarthHighImprovementRow) == 9)
                want = kEarthRiverMarkHighBits;
            ASSERT_EQ(b, want) << x << ", " << y;
            rivers += want == kEarthRiverMarkHighBits;
        }
    }
    EXPECT_GT(rivers, 0u);
}

// The Earth start squares name land a city may stand on in the Earth map
// that the picture is made from, each tribe its own square.
TEST_F(GameExeReading, TheEarthStartSquaresLieOnLand) {
    const std::vector<int64_t> &starts = facts.nums("earth_map.starts");
    ASSERT_EQ(starts.size(), 32u);
    for (int t = 0; t < 16; ++t) {
        SCOPED_TRACE(t);
        const int8_t x = static_cast<int8_t>(seg(0x1308).at(2 * t));
        const int8_t y = static_cast<int8_t>(seg(0x1308).at(2 * t + 1));
        EXPECT_EQ(x, starts[2 * t]);
        EXPECT_EQ(y, starts[2 * t + 1]);
        ASSERT_TRUE(x >= 0 && x < kEarthColumns && y > 1 && y < kEarthRows - 2);
        const int16_t type = sw(0x12D8, static_cast<uint16_t>(2 * earth_code_at(x, y)));
        EXPECT_TRUE(type == 1 || type == 2 || type == 11) << "type " << type;
        for (int u = 0; u < t; ++u)
            EXPECT_FALSE(starts[2 * u] == x && starts[2 * u + 1] == y) << "shared with " << u;
    }
}

// The message texts the map, unit, city, turn and leader code cites lie at
// their places, each ending before the next; the shapes the code counts on
// hold as read: three empty button texts, a button class of six characters
// and an exit text of four, and window classes that match the registered ones.
TEST_F(GameExeReading, TheGamesMessageTextsAreAtTheirPlaces) {
    const std::string &dg = seg(0x1420);
    size_t seen = 0;
    for (const auto &[key, value] : facts.all()) {
        const size_t dot = key.find(".text_");
        if (dot == std::string::npos || key.size() != dot + 10) continue;
        const std::string concern = key.substr(0, dot);
        if (concern != "map" && concern != "units" && concern != "cities" && concern != "turn" &&
            concern != "leaders")
            continue;
        const uint16_t at = static_cast<uint16_t>(std::stoul(key.substr(dot + 6), nullptr, 16));
        EXPECT_EQ(dg.c_str() + at, facts.str(key)) << key;
        ++seen;
    }
    EXPECT_GT(seen, 300u);
    for (const uint16_t empty : {0x038E, 0x038F, 0x0390}) EXPECT_EQ(dg.at(empty), '\0') << empty;
    EXPECT_EQ(std::string(dg.c_str() + 0x06DD).size(), 6u);
    EXPECT_EQ(std::string(dg.c_str() + 0x06E4).size(), 4u);
    EXPECT_EQ(std::string(dg.c_str() + 0x491A), std::string(dg.c_str() + 0x1ED3));
    EXPECT_EQ(std::string(dg.c_str() + 0x4984), std::string(dg.c_str() + 0x1EDC));
}

// Values the map, units, turn and leaders read before anything writes them,
// and the sizes of the segments whose ends they read.
TEST_F(GameExeReading, TheFirstValuesOfMapTurnAndLeadersAreInPlace) {
    EXPECT_EQ(sw(0x13F0, 0x0000), -1);  // no unit in the panel
    EXPECT_EQ(sw(0x12B0, 0x009A), 1);   // squares flushed to the window
    EXPECT_EQ(sw(0x1420, 0x485C), -1);  // no move click pending
    EXPECT_EQ(sw(0x1420, 0x485E), -1);
    EXPECT_TRUE(sw(0x1410, 0x0000) == 1 || sw(0x1410, 0x0000) == 2);
    EXPECT_EQ(sw(0x1410, 0x0002), 0);
    EXPECT_EQ(sw(0x1358, 0x0008), -1);  // no audience running
    EXPECT_EQ(sw(0x1358, 0x000A), -1);
    EXPECT_EQ(sw(0x12D8, 0x42EE) + 3, 3);  // the civil war's divisor
    EXPECT_EQ(sw(0x12A8, 0x0006), facts.num("turn.next_historian_turn"));
    EXPECT_GT(sw(0x12A8, 0x0006), 0);
    EXPECT_EQ(sw(0x12D0, 0x0064), facts.num("turn.game_options"));
    EXPECT_EQ(sw(0x12D8, 0x3B9A), 6);
    for (const uint16_t zero : {0x0000, 0x0020, 0x0022, 0x000C, 0x000E})
        EXPECT_EQ(sw(0x12A8, zero), 0) << zero;
    EXPECT_GE(seg(0x12D8).size(), 0x4644u);
    EXPECT_GE(seg(0x13E8).size(), 0x0FABu);
    EXPECT_GE(seg(0x1338).size(), 0x0208u);
    EXPECT_GE(seg(0x1248).size(), 0x020Cu);
}

// The leader's animation script keeps to its 18 positions from wherever it
// steps, rests at 0, 6 and 14, and names face frames that exist; tribes have
// portraits 0..13; wonder 1's view rectangle makes the view turn edges into
// sizes; advisors' portraits lie inside the court picture's left part.
TEST_F(GameExeReading, TheLayoutTablesKeepTheirRanges) {
    for (int p = 0; p < 18; ++p) {
        SCOPED_TRACE(p);
        const uint8_t s = static_cast<uint8_t>(seg(0x1378).at(p));
        const int next = s == 253              ? 14
                         : s == 254            ? 6
                         : s == 255            ? 0
                         : (s >= 1 && s < 128) ? p + 1
                                               : p;
        EXPECT_LT(next, 18);
        for (const uint16_t table : {0x1368, 0x1370}) {
            const int8_t frame = static_cast<int8_t>(seg(table).at(p));
            EXPECT_GE(frame, -1);
            EXPECT_LT(frame, 14);
        }
    }
    for (const int rest : {0, 6, 14}) EXPECT_EQ(seg(0x1378).at(rest), 0) << rest;
    for (int t = 0; t < 16; ++t) {
        const int8_t portrait = static_cast<int8_t>(seg(0x1360).at(0x0008 + t));
        EXPECT_GE(portrait, 0);
        EXPECT_LT(portrait, 14);
    }
    EXPECT_GT(sw(0x13B0, 8 + 4), 300);
    // The city view's wonder places and sheet cells, and the offsets of the
    // processions' figures, as the facts give them.
    for (const auto &[sel, key] :
         {std::pair<uint16_t, const char *>{0x13B0, "cities.wonder_view_rects"},
          {0x13A8, "cities.wonder_sheet_rects"}}) {
        const std::vector<int64_t> &want = facts.nums(key);
        for (size_t k = 4; k < want.size(); ++k)
            EXPECT_EQ(sw(sel, static_cast<uint16_t>(2 * k)), want[k]) << key << " word " << k;
    }
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(sw(0x1420, static_cast<uint16_t>(0x3FE6 + 2 * k)),
                  facts.nums("cities.anim_figure_x")[static_cast<size_t>(k)]);
        EXPECT_EQ(sw(0x1420, static_cast<uint16_t>(0x3FEE + 2 * k)),
                  facts.nums("cities.anim_figure_y")[static_cast<size_t>(k)]);
    }
    for (int k = 0; k < 4; ++k) EXPECT_LE(sw(0x1420, 0x2A52 + 2 * k) + 53, 512) << k;
    EXPECT_EQ(std::vector<int64_t>(
                  {sw(0x1420, 0x2A52), sw(0x1420, 0x2A54), sw(0x1420, 0x2A56), sw(0x1420, 0x2A58)}),
              facts.nums("leaders.advisor_x"));
}

// A dialog template's items as the file holds them: id, style and class byte
// (0 for a class given by name).
struct TemplateItem {
    uint16_t id;
    uint32_t style;
    uint8_t cls;
};
std::map<uint16_t, TemplateItem> template_items(const std::string &t) {
    size_t at = 0;
    auto u8 = [&] { return static_cast<uint8_t>(t.at(at++)); };
    auto u16 = [&] { return static_cast<uint16_t>(u8() | u8() << 8); };
    auto skip_text = [&] {
        if (static_cast<uint8_t>(t.at(at)) == 0xFF) {
            at += 3;
            return;
        }
        while (t.at(at++) != '\0') {
        }
    };
    const uint32_t style = u16() | static_cast<uint32_t>(u16()) << 16;
    const int count = u8();
    at += 8;
    skip_text();  // menu
    skip_text();  // class
    skip_text();  // caption
    if ((style & 0x40) != 0) {
        at += 2;
        skip_text();
    }
    std::map<uint16_t, TemplateItem> items;
    for (int i = 0; i < count; ++i) {
        at += 8;
        TemplateItem it{};
        it.id = u16();
        it.style = u16() | static_cast<uint32_t>(u16()) << 16;
        if (static_cast<uint8_t>(t.at(at)) >= 0x80) {
            it.cls = u8();
        } else {
            skip_text();
        }
        skip_text();
        at += u8();
        items[it.id] = it;
    }
    return items;
}

// The command ids of a menu's items, popups walked into.
void menu_ids(const std::string &m, size_t &at, std::vector<uint16_t> &ids) {
    for (;;) {
        const uint16_t flags = static_cast<uint8_t>(m.at(at)) | static_cast<uint8_t>(m.at(at + 1))
                                                                    << 8;
        at += 2;
        if ((flags & 0x10) == 0) {
            ids.push_back(static_cast<uint8_t>(m.at(at)) | static_cast<uint8_t>(m.at(at + 1)) << 8);
            at += 2;
        }
        while (m.at(at++) != '\0') {
        }
        if ((flags & 0x10) != 0) menu_ids(m, at, ids);
        if ((flags & 0x80) != 0) return;
    }
}

// The dialog templates and the menu that the map, unit, city, turn and
// leader code opens hold the items it addresses: the production dialog's
// list (in the order given, telling double clicks), its title and its
// default button; the world dialog's default Accept, its twelve choices in
// four radio groups and the four areas between them; the discovery's text and
// picture areas; the full-screen menus' four items; the Orders items 301 to
// 318, 317 among them.
TEST_F(GameExeReading, TheDialogsAndMenuHoldTheItemsTheGameAddresses) {
    constexpr uint16_t kDialog = 5, kMenu = 4;
    constexpr uint32_t kKind = 0xF;
    constexpr uint8_t kButton = 0x80, kStatic = 0x82, kListBox = 0x83;
    const auto production = template_items(exe->resource(kDialog, 140));
    ASSERT_TRUE(production.count(101) && production.count(102) && production.count(103) &&
                production.count(104) && production.count(106));
    EXPECT_EQ(production.at(101).style & kKind, 1u);  // the default push button
    EXPECT_EQ(production.at(104).cls, kListBox);
    EXPECT_EQ(production.at(104).style & 0x3, 0x1u);  // notifies, does not sort
    EXPECT_EQ(production.at(106).cls, kStatic);

    const auto world = template_items(exe->resource(kDialog, 143));
    ASSERT_TRUE(world.count(101) && world.count(102));
    EXPECT_EQ(world.at(101).style & kKind, 1u);
    for (uint16_t id = 803; id <= 818; ++id) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(world.count(id));
        EXPECT_EQ(world.at(id).cls, kButton);
        const int v = (id - 803) % 4;
        if (v == 3) {
            EXPECT_NE(world.at(id).style & kKind, 9u);
        } else {
            EXPECT_EQ(world.at(id).style & kKind, 9u);  // an auto radio button
            EXPECT_EQ((world.at(id).style & 0x00020000u) != 0, v == 0);
            // One tab stop a group: its first button.
            EXPECT_EQ((world.at(id).style & 0x00010000u) != 0, v == 0);
        }
    }
    for (const uint16_t id : {146, 147}) {
        const auto discovery = template_items(exe->resource(kDialog, id));
        EXPECT_TRUE(discovery.count(101) && discovery.count(102)) << id;
    }
    for (const uint16_t id : {136, 142, 144, 145}) {
        const auto menu = template_items(exe->resource(kDialog, id));
        for (uint16_t item = 101; item <= 104; ++item)
            EXPECT_TRUE(menu.count(item)) << id << " " << item;
    }
    for (const uint16_t id : {130, 131, 135, 137, 139, 141, 148, 151, 666})
        EXPECT_FALSE(exe->resource(kDialog, id).empty()) << id;
    // The opening screen is opened without a size request: its template
    // gives the whole 512 x 320 (the width and height words after the
    // style, the item count and the position).
    const std::string opening = exe->resource(kDialog, 151);
    ASSERT_GE(opening.size(), 13u);
    auto word_at = [&opening](size_t i) {
        return uint16_t(uint8_t(opening[i]) | uint8_t(opening[i + 1]) << 8);
    };
    EXPECT_EQ(word_at(9), 512);
    EXPECT_EQ(word_at(11), 320);

    const std::string menu = exe->resource(kMenu, 128);
    ASSERT_FALSE(menu.empty());
    size_t at = 4;
    std::vector<uint16_t> ids;
    menu_ids(menu, at, ids);
    for (uint16_t id = 301; id <= 318; ++id)
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
    for (const uint16_t id : {101, 115, 207, 208, 401, 506, 601, 701, 709, 803})
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
}

}  // namespace game_data_test_cpp
