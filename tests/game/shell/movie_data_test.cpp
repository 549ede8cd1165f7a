// The movie data of the generated zan.exe, re-read from the loaded image: the
// four scripts (each within the player's rules and its room, the birth movie
// within its replica's, the intro within its skip window), LoadClut's tables,
// the version text behind its far pointer; and the rule checks refusing
// scripts that would stop or derail the player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_mem.h"
#include "tests/fixtures/game_data/movies.h"
#include "tests/game/game_test.h"

namespace movie_data_test_cpp {

using Op = MovieOpKind;

// The entries of a script in emulated memory up to its end entry (at most
// room - 1), read field by field.
std::vector<MovieEntry> read_script(uint32_t at, uint16_t room) {
    std::vector<MovieEntry> v;
    for (uint16_t i = 0; i < room; ++i) {
        const MovieScriptEntry r{fp_add(at, 30 * i)};
        if (r.operation() == 0) break;
        MovieEntry e;
        e.op = static_cast<Op>(r.operation().get());
        e.left = r.rect().left();
        e.top = r.rect().top();
        e.right = r.rect().right();
        e.bottom = r.rect().bottom();
        e.first = r.firstTick();
        e.last = r.lastTick();
        e.p1 = r.p1();
        e.p2 = r.p2();
        e.p3 = r.p3();
        e.p4 = r.p4();
        EXPECT_EQ(r.state(), 0u) << i;
        v.push_back(e);
    }
    return v;
}

class MovieDataTest : public GameTest {};

TEST_F(MovieDataTest, TheScriptsInTheImageKeepThePlayersRulesWithinTheirRoom) {
    struct Case {
        const char *name;
        uint32_t at;
        uint16_t room;
        size_t at_least;
    };
    const std::vector<Case> cases = {
        {"about", gv::g_aboutMovieScript.addr, 64, 10},
        {"intro", gv::g_introMovieScript.addr, 30, 10},
        {"birth", gv::g_birthMovieScript.addr, 79, 78},
        {"empty", gv::g_emptyMovieScript.addr, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MovieScript s{c.name, 0, 0, c.room, read_script(c.at, c.room)};
        EXPECT_EQ(static_cast<int64_t>(s.entries.size()),
                  facts().num(std::string("movie.") + c.name + ".entries"));
        EXPECT_GE(s.entries.size(), c.at_least);
        EXPECT_LT(s.entries.size(), c.room);  // the end entry is inside the room
        EXPECT_EQ(movie_rule_problems(s), std::vector<std::string>{});
        if (std::string(c.name) == "birth") {
            EXPECT_EQ(birth_rule_problems(s), std::vector<std::string>{});
        }
        if (std::string(c.name) == "intro") {
            EXPECT_EQ(intro_rule_problems(s), std::vector<std::string>{});
        }
    }
    EXPECT_EQ(gv::g_movieSkipRequested, 0);
}

TEST_F(MovieDataTest, TheColourTablesAndTheVersionTextAreWhereThePlayerReadsThem) {
    struct Table {
        const char *fact;
        uint32_t at;
    };
    const std::vector<Table> tables = {{"movie.clut.129", gv::g_clut129Colors.addr},
                                       {"movie.clut.133", gv::g_clut133Colors.addr},
                                       {"movie.clut.130", gv::g_clut130Colors.addr}};
    for (const Table &t : tables) {
        SCOPED_TRACE(t.fact);
        std::vector<int64_t> bytes;
        for (uint16_t i = 0; i < 20; ++i) bytes.push_back(mem_rd8(fp_add(t.at, i)));
        EXPECT_EQ(bytes, facts().nums(t.fact));
    }
    std::string version;
    for (uint32_t p = gv::g_versionString; mem_rd8(p) != 0; p = fp_add(p, 1))
        version += static_cast<char>(mem_rd8(p));
    EXPECT_EQ(version, facts().str("shell.version"));
}

TEST_F(MovieDataTest, TheRuleChecksRefuseWhatWouldStopOrDerailThePlayer) {
    auto one = [](const MovieEntry &e) { return MovieScript{"t", 0, 0, 4, {e}}; };
    auto make = [](Op op, int32_t first, int32_t last, int16_t p1, int16_t p2, int16_t p3,
                   int16_t bottom = 0) {
        MovieEntry e;
        e.op = op;
        e.first = first;
        e.last = last;
        e.p1 = p1;
        e.p2 = p2;
        e.p3 = p3;
        if (bottom != 0) {
            e.right = 16;
            e.bottom = bottom;
        }
        return e;
    };
    const std::vector<MovieEntry> refused = {
        make(Op::FadeIn, 0, 10, 0, 0, 10),             // no levels
        make(Op::FadeOut, 0, 3, 4, 0, 10),             // 0 ticks per level
        make(Op::ScrollIn, 0, 10, 0, 0, 0),            // no period
        make(Op::CycleColors, 0, 10, 230, 7, 1),       // stores cell 237
        make(Op::CycleColors, 0, 10, 2, 8, 0),         // no period
        make(Op::DissolveKeyed, 0, 10, 0, 0, 0, 481),  // too many rows
        make(Op::DissolveKeyed, 0, 481, 0, 0, 0, 8),   // too many ticks
        make(Op::DissolveFloor, 5, 5, 1, 2, 0, 8),     // no ticks over rows
        make(Op::DissolveFloor, 0, 8, 1, 2, 0),        // the whole window
        make(Op::LoadClut, 0, 0, 131, 0, 5),           // an unknown table
        make(Op::LoadClut, 0, 0, 129, 0, 6),           // six cells
        make(Op::ShowText, 0, 10, 139, 45, 1),         // no such caption
        make(Op::Cue, 10, 5, 0, 0, 0),                 // backwards
        make(static_cast<Op>(15), 0, 0, 0, 0, 0),      // unknown operation
    };
    for (const MovieEntry &e : refused) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(e.op) << " " << e.first << ".."
                                        << e.last << " " << e.p1 << " " << e.p2 << " " << e.p3);
        EXPECT_FALSE(movie_rule_problems(one(e)).empty());
    }
    // Too many entries for the room.
    EXPECT_FALSE(
        movie_rule_problems(MovieScript{"t", 0, 0, 1, {make(Op::Cue, 0, 0, 0, 0, 0)}}).empty());

    // The birth movie's further rules, each broken once in a copy of the
    // generated script.
    MovieScript birth;
    for (const MovieScript &s : game_movie_scripts())
        if (s.name == "birth") birth = s;
    ASSERT_EQ(birth_rule_problems(birth), std::vector<std::string>{});
    struct Break {
        const char *what;
        void (*change)(MovieScript &);
    };
    const std::vector<Break> breaks = {
        {"a FillColor", [](MovieScript &s) { s.entries[0].op = Op::FillColor; }},
        {"SetFont 5", [](MovieScript &s) { s.entries[0].p1 = 5; }},
        {"a caption in colour 0",
         [](MovieScript &s) {
             for (MovieEntry &e : s.entries)
                 if (e.op == Op::ShowText) e.p4 = 0;
         }},
        {"captions swapped",
         [](MovieScript &s) {
             for (MovieEntry &e : s.entries)
                 if (e.op == Op::ShowText && e.p2 <= 2) e.p2 = static_cast<int16_t>(3 - e.p2);
         }},
        {"a scene less",
         [](MovieScript &s) {
             for (MovieEntry &e : s.entries)
                 if (e.op == Op::SwapAndShow) {
                     e.op = Op::LoadPicture;
                     break;
                 }
         }},
        {"a fade out less",
         [](MovieScript &s) {
             for (MovieEntry &e : s.entries)
                 if (e.op == Op::FadeOut) {
                     e.op = Op::LoadClut;
                     e.p1 = 129;
                     break;
                 }
         }},
    };
    for (const Break &b : breaks) {
        SCOPED_TRACE(b.what);
        MovieScript s = birth;
        b.change(s);
        EXPECT_FALSE(birth_rule_problems(s).empty());
    }
}

}  // namespace movie_data_test_cpp
