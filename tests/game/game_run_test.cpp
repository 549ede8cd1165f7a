// The program on the generated game folder, headless, as an automated run
// starts it: every start-up step passes, the run-time's start-up runs on the
// loaded zan.exe and calls WinMain, which runs its start-up until the first
// function not ported yet, whose stand-in stops the program with fault 8
// naming it (exit status 3); a scripted run says exactly the same on every
// run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fixtures/game_folder.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace game_run_test_cpp {

constexpr int kFaultStatus = 3;

TEST(GameRunTest, AHeadlessRunGoesThroughWinMainsStartUpAndStopsTheSameEveryTime) {
    TempDir dir;
    write_game_folder(dir.at("game"));
    auto run = [&dir](const std::string &events) {
        return run_program(
            ZAN64_SYNTHETIC_BIN,
            {"--data", dir.at("game"), "--dos-data", "none", "--music-sfx", "none"},
            {"ZAN64_SETTINGS_DIR=" + dir.at("settings"), "XDG_CONFIG_HOME=" + dir.at("config"),
             "XDG_DATA_HOME=" + dir.at("data"), "HOME=" + dir.at("home"), "PATH=/usr/bin:/bin",
             "LC_ALL=C", "ZAN64_BACKEND=headless", "ZAN64_EVENTS=" + events});
    };
    const ProgramOutcome first = run("");
    EXPECT_EQ(first.status, kFaultStatus);
    EXPECT_EQ(first.err.find("box (warning) \"Zanovia 64bit\": General protection fault (kind 8) "
                             "at 11E0:0000"),
              0u)
        << first.err;
    EXPECT_NE(first.err.find(": call of a function that is not ported yet: RunIntroAndTitleMenu\n"),
              std::string::npos)
        << first.err;
    const ProgramOutcome second = run("");
    EXPECT_EQ(second.status, kFaultStatus);
    EXPECT_EQ(second.err, first.err);
    // A script with an entry changes nothing before the game's first statement.
    const ProgramOutcome scripted = run("500:key:38:a");
    EXPECT_EQ(scripted.status, kFaultStatus);
    EXPECT_EQ(scripted.err, first.err);
}

}  // namespace game_run_test_cpp
