// The program on the generated game folder, headless and scripted as a
// player, each run in the same temporary folders: its arguments, its
// settings, its frame dumps and what it tells at its end. The test binary
// names the program in ZAN64_RUN_BIN.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/fixtures/game_folder.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

// X key codes of the keys the scripts press.
inline constexpr char kKeyUp[] = "key:111";
inline constexpr char kKeyReturn[] = "key:36:cr";
// The title menu is up well before this (milliseconds of the headless
// backend's clock, which moves only while the program waits).
inline constexpr int kMenuUpMs = 40000;

// The runs and their folders, for a fixture of any kind (ProgramRun below,
// or a game fixture that also reads what a run left).
class ProgramRunner {
  public:
    ProgramRunner() { write_game_folder(dir.at("game")); }

    // One run with the script, its 8-bit frames dumped into the folder
    // `frames` (none when empty), and the DOS edition of the folder `dos` ("none" without).
    ProgramOutcome run(const std::string &events, const std::string &frames,
                       std::vector<std::string> more = {}, const std::string &dos = "none") {
        std::vector<std::string> args = {"--data", dir.at("game"), "--dos-data",
                                         dos,      "--music-sfx",  "none"};
        if (!frames.empty()) {
            std::filesystem::create_directories(dir.at(frames));
            args.insert(args.end(), {"--dump-frames", dir.at(frames)});
        }
        args.insert(args.end(), more.begin(), more.end());
        std::vector<std::string> env = private_env(dir);
        env.insert(env.end(), {"ZAN64_BACKEND=headless", "ZAN64_EVENTS=" + events});
        // Another start of the scripted clock, and so another world for a new
        // game (scripts/soak plays a second one this way).
        if (const char *boot = std::getenv("ZAN64_PLAY_BOOT"))
            env.push_back(std::string("ZAN64_BOOT_UNITS=") + boot);
        return run_program(ZAN64_RUN_BIN, args, env);
    }
    // The observation hub's entries and exits of each watched routine the
    // run went through, from the lines the program writes at its end (a
    // program built to tell them).
    static std::map<std::string, std::pair<int, int>> probe_hits(const std::string &err) {
        std::map<std::string, std::pair<int, int>> out;
        std::istringstream lines(err);
        std::string word, name;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            int entries = 0, exits = 0;
            if (fields >> word >> name >> entries >> exits && word == "probe-hits")
                out[name] = {entries, exits};
        }
        return out;
    }
    // Every dumped frame, by name.
    std::map<std::string, std::string> dumps(const std::string &frames) {
        std::map<std::string, std::string> out;
        for (const auto &e : std::filesystem::directory_iterator(dir.at(frames)))
            out[e.path().filename().string()] = whole(e.path());
        return out;
    }
    static std::string at(int ms, const std::string &entry) {
        return std::to_string(ms) + ":" + entry;
    }
    std::string snap(int ms, const std::string &name) { return at(ms, "snap:" + dir.at(name)); }
    std::string file(const std::string &name) { return whole(dir.at(name)); }
    // A file's bytes in one read (the dumps are many and large).
    static std::string whole(const std::filesystem::path &path) {
        std::ifstream in(path, std::ios::binary);
        std::string bytes(static_cast<size_t>(std::filesystem::file_size(path)), '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return bytes;
    }

    TempDir dir;
};

class ProgramRun : public ::testing::Test, public ProgramRunner {};
