// The game played by the program on the generated folder, headless and
// scripted as a player: a new game from the title, the settlers found a city
// whose screen opens and closes, the turns go by while the computer nations
// play, the game is saved through its own menu and the scripted file dialog,
// and a fresh run loads it from the title and plays on. What a run leaves in
// its saved games is read back here by the game's own loader, on a machine
// booted as the other game tests boot it.
//
// ZAN64_PLAY_ROUNDS sets the length of the long run (default 30 rounds of
// input, saved at half way); scripts/soak runs it with 600. ZAN64_PLAY_BOOT
// starts the program's scripted clock elsewhere (its ZAN64_BOOT_UNITS), which
// makes another world: the soak plays a second world this way.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/game_rules.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/units/unit_rules.h"
#include "tests/fixtures/fame_file.h"
#include "tests/fixtures/game_data.h"
#include "tests/game/program_run.h"
#include "tests/game/saves/saves_kit.h"

namespace play_run_test_cpp {

using namespace gv;

constexpr char kKeyFoundCity[] = "key:56:b";
constexpr char kKeyEscape[] = "key:9:esc";
constexpr char kKeySentry[] = "key:39:s";
constexpr char kKeyDown[] = "key:116";
using game_rules::kCitySlots;
using game_rules::kDiplomacyContact;
using game_rules::kDiplomacyPeace;
using game_rules::kMapWidth;
using game_rules::kNations;
using game_rules::kUnitSlots;
// A free slot of the city and unit tables (status, type).
constexpr uint8_t kNoCity = game_rules::kFreeSlot;
constexpr uint8_t kNoUnit = game_rules::kFreeSlot;
constexpr int kAdvanceWords = 5;
constexpr int kDefaultRounds = 30;
constexpr int kFirstYear = -4000;
constexpr int kYearsPerEarlyTurn = 20;
// One round of the long run: sentry for the active unit, then Return for
// whatever the game asks or waits for, this far apart.
constexpr int kRoundGapMs = 1000;

// A player's script: timed entries, each some milliseconds after the last.
class Script {
  public:
    explicit Script(int start_ms) : t_(start_ms) {}
    Script &after(int ms, const std::string &entry) {
        t_ += ms;
        if (!text_.empty()) text_ += ";";
        text_ += std::to_string(t_) + ":" + entry;
        return *this;
    }
    const std::string &text() const { return text_; }

  private:
    int t_;
    std::string text_;
};

// New game from the title with every question of the set-up answered with
// its default, as the title run plays it, up to the first turn.
Script new_game() {
    constexpr int kAnswers = 9;
    constexpr int kAnswerGapMs = 3000;
    Script s(kMenuUpMs - kAnswerGapMs);
    for (int i = 0; i <= kAnswers; ++i) s.after(kAnswerGapMs, kKeyReturn);
    return s;
}

// The settlers found the first city: its name confirmed, the note about the
// royal hall closed, the city screen shown (snapshot `city`) and closed
// again (snapshot `map`).
void found_city(Script &s, const std::string &city_snap, const std::string &map_snap) {
    constexpr int kFirstTurnMs = 13000;  // the map and the first unit are up
    s.after(kFirstTurnMs, kKeyFoundCity);
    s.after(3000, kKeyReturn);
    s.after(5000, kKeyReturn);
    s.after(4000, "snap:" + city_snap);
    s.after(1000, kKeyEscape);
    s.after(3000, "snap:" + map_snap);
}

// Rounds of input that keep the human's units at their posts and give every
// question and pause of the game its default.
void keep_busy(Script &s, int rounds) {
    for (int i = 0; i < rounds; ++i) {
        s.after(kRoundGapMs, kKeySentry);
        s.after(kRoundGapMs, kKeyReturn);
    }
}

// Save Game from the game's menu, the scripted file dialog answering name.
void save_as(Script &s, const std::string &name) {
    s.after(1000, "file:" + name);
    s.after(500, "menu:Game/Save");
    s.after(3000, kKeyReturn);
}

// Some figures of a game, from its saved file.
struct Figures {
    int turn = 0;
    int year = 0;
    int human = 0;
    int cities[kNations] = {};
    int units[kNations] = {};
    int advances[kNations] = {};
    int wars = 0;
    std::string line() const {
        std::string out = "turn " + std::to_string(turn) + " year " + std::to_string(year) +
                          " human " + std::to_string(human);
        for (int n = 0; n < kNations; ++n)
            out += " | nation " + std::to_string(n) + ": " + std::to_string(cities[n]) +
                   " cities " + std::to_string(units[n]) + " units " + std::to_string(advances[n]) +
                   " advances";
        return out + " | wars " + std::to_string(wars);
    }
};

// The processor time (user and system) the finished programs of this
// process took so far, in seconds, and the largest resident set any of them
// had, in MiB.
double children_cpu_s() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
double children_peak_mib() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

class PlayRunTest : public SavesTest {
  protected:
    ProgramRunner program;

    // The file the program's game folder holds under name, or empty.
    std::vector<uint8_t> saved(const std::string &name) {
        const std::string path = program.dir.at("game") + "/" + name;
        if (!std::filesystem::exists(path)) return {};
        const std::string bytes = ProgramRunner::whole(path);
        return {bytes.begin(), bytes.end()};
    }
    // The figures of the game the program saved under name, read by the
    // game's loader.
    Figures figures(const std::string &name) {
        const std::vector<uint8_t> bytes = saved(name);
        EXPECT_FALSE(bytes.empty()) << name;
        write_file(name, bytes);
        EXPECT_EQ(load(name), 1) << name;
        Figures f;
        f.turn = g_gameTurn;
        f.year = g_gameYear;
        f.human = g_humanPlayer;
        for (int c = 0; c < kCitySlots; ++c) {
            const CityRecord city = g_cities[c];
            if (city.status() == kNoCity) continue;
            const int owner = city.owner();
            if (owner >= 0 && owner < kNations) ++f.cities[owner];
        }
        for (int n = 0; n < kNations; ++n) {
            for (int u = 0; u < kUnitSlots; ++u)
                if (UnitRecord(g_units[n][u]).type() != kNoUnit) ++f.units[n];
            for (int w = 0; w < kAdvanceWords; ++w)
                f.advances[n] += std::popcount(static_cast<uint16_t>(g_zanKnownAdvances[n][w]));
            for (int m = n + 1; m < kNations; ++m)
                if ((g_diplomacyStatus[n][m] & (kDiplomacyContact | kDiplomacyPeace)) ==
                    kDiplomacyContact)
                    ++f.wars;
        }
        return f;
    }
    // The blocks of the saved-game image in which two saved files differ
    // (the map part as "map", the units by nation as "g_units[n]").
    static std::vector<std::string> differing_blocks(const std::vector<uint8_t> &a,
                                                     const std::vector<uint8_t> &b) {
        using namespace saves_kit;
        const std::vector<uint8_t> x = model_decode(a, kImageBytes);
        const std::vector<uint8_t> y = model_decode(b, kImageBytes);
        if (x.size() != y.size()) return {"the sizes"};
        std::vector<std::string> out;
        const auto differs = [&](size_t from, size_t bytes) {
            for (size_t i = from; i < from + bytes && i < x.size(); ++i)
                if (x[i] != y[i]) return true;
            return false;
        };
        for (const Block &blk : blocks()) {
            const size_t at = static_cast<size_t>(blk.offset);
            if (std::string(blk.name) == "g_units") {
                const size_t per_nation = blk.image_bytes() / kNations;
                for (int n = 0; n < kNations; ++n)
                    if (differs(at + per_nation * n, per_nation))
                        out.push_back("g_units[" + std::to_string(n) + "]");
            } else if (differs(at, blk.image_bytes())) {
                out.emplace_back(blk.name);
            }
        }
        if (differs(kMapAt, kMapBytes)) out.emplace_back("map");
        return out;
    }
    // Whether a run ended with the scene of the human's destroyed nation.
    static bool destroyed(const ProgramOutcome &run) {
        return ProgramRunner::probe_hits(run.err).count("ShowZanoviaDestroyed") != 0;
    }

    // With ZAN_TEST_PICTURES naming a folder, the run's pictures are copied
    // there under the prefix, for a person to look at.
    void keep_pictures(const std::string &prefix, std::initializer_list<const char *> names) {
        const char *keep = std::getenv("ZAN_TEST_PICTURES");
        if (keep == nullptr) return;
        for (const char *name : names)
            if (program.dir.exists(name))
                std::filesystem::copy_file(program.dir.at(name),
                                           std::string(keep) + "/" + prefix + name,
                                           std::filesystem::copy_options::overwrite_existing);
    }

    static int rounds() {
        const char *v = std::getenv("ZAN64_PLAY_ROUNDS");
        const int n = v ? std::atoi(v) : 0;
        return n > 0 ? n : kDefaultRounds;
    }
};

// The title's other ways into a game: Earth (the third choice) and a
// customised world (the fourth), every question answered with its default,
// reach the first turn with the human's first unit waiting for orders.
TEST_F(PlayRunTest, EarthAndACustomisedWorldReachTheFirstTurn) {
    struct Case {
        const char *name;
        int downs;    // Down presses from the first choice (3: customise)
        int answers;  // Returns after the choice
    };
    const Case cases[] = {{"Earth", 2, 9}, {"customised world", 3, 12}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Script s(kMenuUpMs - 500);
        for (int i = 0; i < c.downs; ++i) s.after(500, kKeyDown);
        s.after(500, kKeyReturn);
        for (int i = 0; i < c.answers; ++i) s.after(3000, kKeyReturn);
        s.after(12000, "quit");
        const ProgramOutcome r = program.run(s.text(), "");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("not ported"), std::string::npos) << r.err;
        const auto hits = ProgramRunner::probe_hits(r.err);
        for (const char *name : {"ProcessGameTurn", "BlinkActiveUnitUntilInput"})
            EXPECT_NE(hits.find(name), hits.end()) << name << "\n" << r.err;
        // Only the customised world asks for its world first.
        EXPECT_EQ(hits.count("CustomizeWorldDialog"), c.downs == 3 ? 1u : 0u);
    }
}

// The first settlers moved a square east (through a tribal village on the
// generated world, whose message is closed), the turn ended; at the next
// turn sentried, the turn ended again: saved before and after, the unit
// stands one square east with its sentry order, at least two turns later.
TEST_F(PlayRunTest, TheFirstSettlersMoveAreSentriedAndTheTurnsEnd) {
    constexpr char kKeyRight[] = "key:114";
    Script s = new_game();
    s.after(12000, "file:START.SVE");
    s.after(500, "menu:Game/Save");
    s.after(2000, kKeyRight);
    s.after(3000, kKeyReturn);  // the village's message
    s.after(3000, kKeySentry);
    s.after(3000, kKeyReturn);  // the end of the turn
    s.after(3000, "file:END.SVE");
    s.after(500, "menu:Game/Save");
    s.after(2000, "quit");
    const ProgramOutcome r = program.run(s.text(), "");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto units_of = [&](const std::string &name) {
        const Figures f = figures(name);
        std::vector<std::pair<int, UnitRecord>> out;
        for (int u = 0; u < kUnitSlots; ++u)
            if (UnitRecord(g_units[f.human][u]).type() != kNoUnit)
                out.emplace_back(u, UnitRecord(g_units[f.human][u]));
        return std::make_pair(f, out);
    };
    const auto [start, start_units] = units_of("START.SVE");
    ASSERT_EQ(start_units.size(), 1u) << start.line();
    const int slot = start_units[0].first;
    const int x0 = start_units[0].second.x(), y0 = start_units[0].second.y();
    const auto [end, end_units] = units_of("END.SVE");
    // At least the two turns the script ended (a turn in which no unit
    // waits for orders ends by itself).
    EXPECT_GE(end.year, start.year + 2 * kYearsPerEarlyTurn) << start.line() << "\n" << end.line();
    ASSERT_EQ(end_units.size(), 1u) << end.line();
    EXPECT_EQ(end_units[0].first, slot);
    const UnitRecord settler = end_units[0].second;
    EXPECT_EQ(settler.x(), (x0 + 1) % kMapWidth);
    EXPECT_EQ(settler.y(), y0);
    EXPECT_NE(settler.flags() & unit_rules::kSentry, 0);
}

// Run 2: the settlers found a city, its screen opens and closes, the turn
// ends and the next one comes: the city has food in its box, the year has
// stepped. Two runs see the same frames.
TEST_F(PlayRunTest, ACityIsFoundedItsScreenOpensAndClosesAndTheNextTurnComes) {
    const auto script = [&](const std::string &tag) {
        Script s = new_game();
        found_city(s, program.dir.at(tag + "_city.png"), program.dir.at(tag + "_map.png"));
        s.after(1000, kKeyReturn);  // the end of the first turn
        s.after(6000, kKeyReturn);  // the end of the second
        save_as(s, tag + ".SVE");   // the file dialog gives names in capitals
        s.after(2000, "quit");
        return s.text();
    };
    const ProgramOutcome first = program.run(script("ONE"), "frames_one");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err.find("not ported"), std::string::npos) << first.err;
    const std::map<std::string, std::pair<int, int>> hits = ProgramRunner::probe_hits(first.err);
    for (const char *name : {"PromptCityName", "RunTextEntryDialog", "ShowTextNoteDialog"}) {
        const auto it = hits.find(name);
        ASSERT_NE(it, hits.end()) << name << "\n" << first.err;
        EXPECT_EQ(it->second.first, it->second.second) << name << " left as often as entered";
    }
    EXPECT_EQ(hits.at("PromptCityName").first, 1);
    // The city screen is a window of its own while it is open.
    ASSERT_NE(hits.find("CityScreenWndProc"), hits.end()) << first.err;
    EXPECT_GE(hits.at("ProcessGameTurn").first, 3) << "three turns begun";
    const std::string city = program.file("ONE_city.png"), map = program.file("ONE_map.png");
    ASSERT_FALSE(city.empty());
    ASSERT_FALSE(map.empty());
    EXPECT_NE(city, map);
    keep_pictures("play_run_", {"ONE_city.png", "ONE_map.png"});

    ASSERT_FALSE(saved("ONE.SVE").empty()) << first.err;
    const Figures f = figures("ONE.SVE");
    EXPECT_GE(f.turn, 2) << f.line();
    EXPECT_EQ(f.year, kFirstYear + kYearsPerEarlyTurn * f.turn) << f.line();
    EXPECT_EQ(f.cities[g_humanPlayer], 1) << f.line();
    int human_city = -1;
    for (int c = 0; c < kCitySlots; ++c)
        if (CityRecord(g_cities[c]).status() != kNoCity &&
            CityRecord(g_cities[c]).owner() == g_humanPlayer)
            human_city = c;
    ASSERT_GE(human_city, 0);
    EXPECT_GT(CityRecord(g_cities[human_city]).foodStock(), 0) << "the food box has grown";

    const ProgramOutcome second = program.run(script("TWO"), "frames_two");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(saved("ONE.SVE"), saved("TWO.SVE"));
    EXPECT_TRUE(program.dumps("frames_one") == program.dumps("frames_two"));
}

// Retiring from the game's menu, confirmed: the game ends as a game ends,
// with the power graph, the score and the hall of fame, which now holds the
// player's entry in its file, and the program ends by itself (status 0)
// before the script's last entries.
TEST_F(PlayRunTest, RetiringEndsTheGameWithTheScoreAndTheHallOfFame) {
    Script s = new_game();
    found_city(s, program.dir.at("city.png"), program.dir.at("map.png"));
    s.after(2000, "menu:Game/Retire");
    s.after(1000, kKeyDown);  // the second answer: leave the game
    s.after(500, kKeyReturn);
    for (int i = 0; i < 4; ++i) s.after(3000, kKeyReturn);  // graph, score, rating, hall
    s.after(30000, "snap:" + program.dir.at("still_running.png"));
    s.after(1000, "quit");
    const ProgramOutcome r = program.run(s.text(), "");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(program.dir.exists("still_running.png")) << "the program ended with the game";
    const auto hits = ProgramRunner::probe_hits(r.err);
    for (const char *name : {"ShowPowerGraph", "ShowZanoviaScore", "ShowHallOfFame"}) {
        const auto it = hits.find(name);
        ASSERT_NE(it, hits.end()) << name << "\n" << r.err;
        EXPECT_EQ(it->second, std::make_pair(1, 1)) << name;
    }
    const std::string fame = program.file("game/" + game_data().facts.str("score.fame_file"));
    const std::vector<FameEntry> entries =
        read_fame_file(std::vector<uint8_t>(fame.begin(), fame.end()));
    ASSERT_EQ(entries.size(), static_cast<size_t>(kFameEntries));
    EXPECT_NE(entries[0].score, kFameEmptyScore);
    EXPECT_FALSE(entries[0].leader.empty());
    EXPECT_EQ(entries[1].score, kFameEmptyScore);
}

// With the map window open, the world map and the status window stand
// beside it and follow it: a click on the world map centres the map window
// there (the map drawn again, the world map with it), and the frames show
// each step.
TEST_F(PlayRunTest, AClickOnTheWorldMapMovesTheMapAndTheWorldMapFollows) {
    // Points of the world map window's client in the 640 x 480 screen of
    // the headless runs: its upper left part, then its lower right.
    constexpr char kWorldMapUpperLeft[] = "click:480,30";
    constexpr char kWorldMapLowerRight[] = "click:590,100";
    const auto script = [&](bool clicks) {
        Script s = new_game();
        s.after(13000, "snap:" + program.dir.at(clicks ? "before.png" : "still.png"));
        if (clicks) {
            s.after(1000, kWorldMapUpperLeft);
            s.after(3000, "snap:" + program.dir.at("first.png"));
            s.after(1000, kWorldMapLowerRight);
            s.after(3000, "snap:" + program.dir.at("second.png"));
        }
        s.after(1000, "quit");
        return s.text();
    };
    const ProgramOutcome still = program.run(script(false), "");
    ASSERT_EQ(still.status, 0) << still.err;
    const ProgramOutcome moved = program.run(script(true), "frames");
    ASSERT_EQ(moved.status, 0) << moved.err;
    const auto hits_still = ProgramRunner::probe_hits(still.err);
    const auto hits_moved = ProgramRunner::probe_hits(moved.err);
    // Each click sets the map's view and draws the world map again.
    for (const char *name : {"SetMapViewAndRedraw", "DrawSmTiles"}) {
        ASSERT_NE(hits_still.find(name), hits_still.end()) << name << "\n" << still.err;
        ASSERT_NE(hits_moved.find(name), hits_moved.end()) << name << "\n" << moved.err;
        EXPECT_EQ(hits_moved.at(name).first, hits_still.at(name).first + 2) << name;
    }
    EXPECT_EQ(program.file("before.png"), program.file("still.png"));
    EXPECT_NE(program.file("first.png"), program.file("before.png"));
    EXPECT_NE(program.file("second.png"), program.file("first.png"));
    EXPECT_GT(program.dumps("frames").size(), 0u);
    keep_pictures("play_run_world_", {"before.png", "first.png", "second.png"});
}

// The zoomed map in a running game: the first turn's map window seen at
// the normal zoom, at +2 and -2 from the command line, and at +2 reached
// through Zoom In twice in the native menu, which shows what --zoom +2 shows.
TEST_F(PlayRunTest, MapZoomChangesTheMapWindowsPictureInARunningGame) {
    const auto zoomed = [&](const std::string &name, const std::string &zoom, bool by_menu) {
        Script s = new_game();
        if (by_menu) {
            s.after(12000, "menu:Map Zoom/Zoom In");
            s.after(500, "menu:Map Zoom/Zoom In");
            s.after(500, "snap:" + program.dir.at(name));
        } else {
            s.after(13000, "snap:" + program.dir.at(name));
        }
        s.after(1000, "quit");
        const ProgramOutcome r = program.run(s.text(), "", {"--zoom", zoom});
        EXPECT_EQ(r.status, 0) << r.err;
        return program.dir.read(name);
    };
    const std::string normal = zoomed("normal.png", "0", false);
    const std::string in = zoomed("in.png", "+2", false);
    const std::string out = zoomed("out.png", "-2", false);
    const std::string menu = zoomed("menu.png", "0", true);
    ASSERT_FALSE(normal.empty());
    EXPECT_NE(in, normal);
    EXPECT_NE(out, normal);
    EXPECT_NE(in, out);
    EXPECT_EQ(menu, in);
    keep_pictures("play_run_zoom_", {"normal.png", "in.png", "out.png"});
}

// Runs 3 and 4, short: the turns go by with the computer nations playing;
// the game is saved half way and at the end, the same bytes on two runs. A
// fresh run loads the half-way save from the title, saves it again at once
// (the same bytes: nothing is lost or changed on the way through the
// program) and plays on as long; two such runs save the same end.
TEST_F(PlayRunTest, TheTurnsGoByTheSameTwiceAndASavedGameLoadsAndPlaysOn) {
    const int half = rounds() / 2;
    const auto long_run = [&](const std::string &tag) {
        Script s = new_game();
        found_city(s, program.dir.at(tag + "_city.png"), program.dir.at(tag + "_map.png"));
        keep_busy(s, half);
        save_as(s, tag + "H.SVE");
        keep_busy(s, rounds() - half);
        save_as(s, tag + "E.SVE");
        s.after(1000, "snap:" + program.dir.at(tag + "_end.png"));
        s.after(1000, "quit");
        return program.run(s.text(), "");
    };
    const ProgramOutcome a = long_run("A");
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.err.find("not ported"), std::string::npos) << a.err;
    const ProgramOutcome b = long_run("B");
    ASSERT_EQ(b.status, 0) << b.err;
    ASSERT_FALSE(saved("AH.SVE").empty()) << a.err;
    EXPECT_EQ(saved("AH.SVE"), saved("BH.SVE"));
    EXPECT_EQ(saved("AE.SVE"), saved("BE.SVE"));
    EXPECT_EQ(program.dir.read("A_end.png"), program.dir.read("B_end.png"));
    const Figures mid = figures("AH.SVE");
    std::printf("half way: %s\n", mid.line().c_str());
    // The human's units only keep to their posts: over a long game the
    // computer nations may take the last city, and the game ends there.
    if (destroyed(a)) {
        std::printf("after %d rounds: the human's nation was destroyed\n", rounds());
    } else {
        ASSERT_FALSE(saved("AE.SVE").empty()) << a.err;
        const Figures end = figures("AE.SVE");
        std::printf("after %d rounds: %s\n", rounds(), end.line().c_str());
        int computer_cities = 0;
        for (int n = 0; n < kNations; ++n)
            if (n != end.human) computer_cities += end.cities[n];
        EXPECT_GT(computer_cities, 0) << end.line();
        EXPECT_LT(mid.turn, end.turn);
    }

    // Load from the title: Down to the second choice, the file dialog
    // answered with the half-way save.
    const auto load_run = [&](const std::string &tag) {
        std::filesystem::copy_file(program.dir.at("game") + "/AH.SVE",
                                   program.dir.at("game") + "/" + tag + "0.SVE",
                                   std::filesystem::copy_options::overwrite_existing);
        Script s(kMenuUpMs - 1000);
        s.after(0, "file:" + tag + "0.SVE");
        s.after(1000, kKeyDown);
        s.after(500, kKeyReturn);
        s.after(4000, "snap:" + program.dir.at(tag + "_loaded.png"));
        save_as(s, tag + "H.SVE");
        keep_busy(s, rounds() - half);
        save_as(s, tag + "E.SVE");
        s.after(1000, "snap:" + program.dir.at(tag + "_end.png"));
        s.after(1000, "quit");
        return program.run(s.text(), "");
    };
    const double cpu_before = children_cpu_s();
    const ProgramOutcome c = load_run("C");
    const double cpu_load_run = children_cpu_s() - cpu_before;
    ASSERT_EQ(c.status, 0) << c.err;
    EXPECT_EQ(c.err.find("not ported"), std::string::npos) << c.err;
    // Loaded and saved again, nothing changed but the scores and the
    // human's units: the game resumes a loaded game's turn at the human's
    // slot without the city passes, counting the scores again on the way,
    // and the human's units with standing orders go on before the first
    // command is read. After the year 0 the human's part of the turn also
    // counts one more turn of peace on the way.
    ASSERT_FALSE(saved("CH.SVE").empty()) << c.err;
    const std::string human_units = " g_units[" + std::to_string(mid.human) + "]";
    for (const std::string &block : differing_blocks(saved("CH.SVE"), saved("AH.SVE")))
        EXPECT_TRUE(block == "g_zanScore" || " " + block == human_units ||
                    (block == "g_peaceTurns" && mid.year > 0))
            << block;
    const ProgramOutcome d = load_run("D");
    ASSERT_EQ(d.status, 0) << d.err;
    EXPECT_EQ(saved("CE.SVE"), saved("DE.SVE"));
    if (destroyed(c)) {
        std::printf("loaded at turn %d, played on: the human's nation was destroyed\n", mid.turn);
        return;
    }
    ASSERT_FALSE(saved("CE.SVE").empty()) << c.err;
    const Figures on = figures("CE.SVE");
    std::printf("loaded at turn %d, played on: %s\n", mid.turn, on.line().c_str());
    EXPECT_GT(on.turn, mid.turn);
    // What the program costs (its start, the title and the load included),
    // for scripts/soak to record.
    if (on.turn > mid.turn)
        std::printf(
            "program: %.1f ms of processor time a turn over turns %d to %d; "
            "peak resident memory of the runs %.1f MiB\n",
            1000.0 * cpu_load_run / (on.turn - mid.turn), mid.turn, on.turn, children_peak_mib());
    keep_pictures("play_run_", {"A_end.png", "C_loaded.png", "C_end.png"});
}

}  // namespace play_run_test_cpp
