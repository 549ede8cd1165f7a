// The program on the generated game folder, headless, scripted as a player:
// the intro plays, the title menu appears, and Quit (Up from the first
// choice wraps to the last, then Return) ends the program with status 0;
// a key during the intro reaches the same title menu; the hall of fame shows
// its entries and a key brings the title menu back. Two runs of one script
// dump the same frames. The program under test tells at its end which
// watched game routines it entered and left (the observation hub's counts).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "tests/fixtures/fame_file.h"
#include "tests/fixtures/game_data.h"
#include "tests/game/program_run.h"

namespace title_run_test_cpp {

constexpr int kFaultStatus = 3;

using TitleRunTest = ProgramRun;

TEST_F(TitleRunTest, TheTitleMenuAppearsAndQuitEndsTheProgramTheSameEveryTime) {
    const std::string quit = snap(kMenuUpMs, "menu.png") + ";" + at(kMenuUpMs + 500, kKeyUp) + ";" +
                             at(kMenuUpMs + 1000, kKeyReturn);
    const ProgramOutcome first = run(quit, "frames1");
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err.find("box ("), std::string::npos) << first.err;
    EXPECT_FALSE(file("menu.png").empty());
    // The intro and title routine was entered once and never left (Quit ends
    // the program inside it); the sprite sheet was loaded and the menu shown
    // once each.
    const std::map<std::string, std::pair<int, int>> hits = probe_hits(first.err);
    const std::pair<const char *, std::pair<int, int>> expected[] = {
        {"RunIntroAndTitleMenu", {1, 0}},
        {"LoadGameSpriteSheet", {1, 1}},
        {"MenuZ", {1, 1}},
    };
    for (const auto &[name, counts] : expected) {
        const auto it = hits.find(name);
        ASSERT_NE(it, hits.end()) << name << "\n" << first.err;
        EXPECT_EQ(it->second, counts) << name;
    }
    const ProgramOutcome second = run(quit, "frames2");
    EXPECT_EQ(second.status, 0) << second.err;
    const std::map<std::string, std::string> one = dumps("frames1");
    EXPECT_GT(one.size(), 10u);
    EXPECT_TRUE(one == dumps("frames2"));
}

TEST_F(TitleRunTest, AKeyDuringTheIntroReachesTheSameTitleMenu) {
    const ProgramOutcome whole =
        run(snap(kMenuUpMs, "whole.png") + ";" + at(kMenuUpMs + 500, "quit"), "f1");
    ASSERT_EQ(whole.status, 0) << whole.err;
    const ProgramOutcome skipped = run(at(1000, "key:38:a") + ";" + snap(kMenuUpMs, "skip.png") +
                                           ";" + at(kMenuUpMs + 500, "quit"),
                                       "f2");
    ASSERT_EQ(skipped.status, 0) << skipped.err;
    EXPECT_FALSE(file("whole.png").empty());
    EXPECT_TRUE(file("whole.png") == file("skip.png"));
    // The skipped intro showed fewer frames before the menu.
    EXPECT_LT(dumps("f2").size(), dumps("f1").size());
}

// At the title no play window exists yet, so windowless mode has nothing to
// arrange: what is presented is the same as without it.
TEST_F(TitleRunTest, WindowlessModePresentsTheTitleAsTheWindowedModeDoes) {
    const std::string quit = at(kMenuUpMs, kKeyUp) + ";" + at(kMenuUpMs + 500, kKeyReturn);
    std::filesystem::create_directories(dir.at("shown0"));
    std::filesystem::create_directories(dir.at("shown1"));
    const ProgramOutcome windowed = run(
        quit, "f0", {"--windowless", "0", "--scale", "1", "--dump-presented", dir.at("shown0")});
    ASSERT_EQ(windowed.status, 0) << windowed.err;
    const ProgramOutcome windowless = run(
        quit, "f1", {"--windowless", "1", "--scale", "1", "--dump-presented", dir.at("shown1")});
    ASSERT_EQ(windowless.status, 0) << windowless.err;
    const std::map<std::string, std::string> shown = dumps("shown0");
    EXPECT_GT(shown.size(), 10u);
    EXPECT_TRUE(shown == dumps("shown1"));
}

TEST_F(TitleRunTest, TheHallOfFameShowsItsEntriesAndAKeyBringsTheTitleBack) {
    // The hall of fame chosen, a key once it shows, then the script ends the
    // run (Up from the choice the menu comes back on, as the first run does
    // from the first choice, would not reach Quit reliably).
    const auto hall_script = [&](const std::string &snap_entry) {
        return at(kMenuUpMs, "key:43:h") + ";" + at(kMenuUpMs + 500, kKeyReturn) + ";" +
               snap_entry + ";" + at(kMenuUpMs + 4000, "key:38:a") + ";" +
               at(kMenuUpMs + 8000, "quit");
    };
    const ProgramOutcome empty = run(hall_script(snap(kMenuUpMs + 3000, "empty.png")), "frames0");
    EXPECT_EQ(empty.status, 0) << empty.err;
    // The same with five games in the hall.
    const std::vector<uint8_t> fame = fame_file(sample_fame_entries());
    {
        std::ofstream out(dir.at("game") + "/" + game_data().facts.str("score.fame_file"),
                          std::ios::binary);
        out.write(reinterpret_cast<const char *>(fame.data()),
                  static_cast<std::streamsize>(fame.size()));
    }
    const ProgramOutcome hall = run(hall_script(snap(kMenuUpMs + 3000, "hall.png")), "frames");
    EXPECT_EQ(hall.status, 0) << hall.err;
    EXPECT_EQ(hall.err.find("not ported"), std::string::npos) << hall.err;
    const std::map<std::string, std::pair<int, int>> hits = probe_hits(hall.err);
    const auto shown = hits.find("ShowHallOfFame");
    ASSERT_NE(shown, hits.end()) << hall.err;
    EXPECT_EQ(shown->second, std::make_pair(1, 1)) << "shown once, and left";
    const auto title = hits.find("MenuZ");
    ASSERT_NE(title, hits.end()) << hall.err;
    EXPECT_EQ(title->second.first, 2) << "the title menu again after the hall";
    // The entries are drawn: the hall differs from the empty one.
    ASSERT_FALSE(file("hall.png").empty());
    EXPECT_NE(file("hall.png"), file("empty.png"));
    if (const char *keep = std::getenv("ZAN_TEST_PICTURES"))
        std::filesystem::copy_file(dir.at("hall.png"), std::string(keep) + "/title_run_hall.png",
                                   std::filesystem::copy_options::overwrite_existing);
}

// New game from the title: every question of the set-up answered with its
// default (Return), the world made, the opening screen and the first advice
// dismissed, and the first turn is under way: the map window with the
// human's settlers on it, the world map and the status window (4000 BC).
// Two runs of the script see the same frames.
TEST_F(TitleRunTest, ANewGameReachesTheMapAndItsFirstTurnTheSameEveryTime) {
    std::string script = at(kMenuUpMs, kKeyReturn);
    constexpr int kAnswers = 9;
    constexpr int kAnswerGapMs = 3000;
    for (int i = 1; i <= kAnswers; ++i)
        script += ";" + at(kMenuUpMs + i * kAnswerGapMs, kKeyReturn);
    const int shown = kMenuUpMs + (kAnswers + 4) * kAnswerGapMs;
    const auto run_to_map = [&](const std::string &tag) {
        return run(script + ";" + snap(shown, tag + ".png") + ";" + at(shown + 1000, "quit"),
                   "frames_" + tag);
    };
    const ProgramOutcome first = run_to_map("first");
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err.find("not ported"), std::string::npos) << first.err;
    const std::map<std::string, std::pair<int, int>> hits = probe_hits(first.err);
    const std::pair<const char *, int> entered[] = {
        {"RunNewGameSetup", 1}, {"GenerateWorldMap", 1}, {"ProcessGameTurn", 1}};
    for (const auto &[name, times] : entered) {
        const auto it = hits.find(name);
        ASSERT_NE(it, hits.end()) << name << "\n" << first.err;
        EXPECT_EQ(it->second.first, times) << name;
    }
    ASSERT_FALSE(file("first.png").empty());
    if (const char *keep = std::getenv("ZAN_TEST_PICTURES"))
        std::filesystem::copy_file(dir.at("first.png"), std::string(keep) + "/title_run_map.png",
                                   std::filesystem::copy_options::overwrite_existing);
    const ProgramOutcome second = run_to_map("second");
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(file("first.png"), file("second.png"));
    EXPECT_TRUE(dumps("frames_first") == dumps("frames_second"));
}

}  // namespace title_run_test_cpp
