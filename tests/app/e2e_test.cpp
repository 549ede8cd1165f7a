// The real program, run as a subprocess in headless mode with its settings
// and install folders in a temporary folder: its exit status and what it
// says for each fatal failure, a run that gets past every check, the ZIP
// beside the program, and a second start while a first copy holds the lock.
// zan64 pins no digest by default; zan64_synthetic is the same program with
// the synthetic zan.exe's digest pinned.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/app_gamecheck.h"
#include "app/app_instance.h"
#include "app/app_options.h"
#include "app/app_startup.h"
#include "tests/app/app_test_util.h"
#include "tests/fixtures/dos_edition.h"
#include "tests/fixtures/resource_content.h"
#include "tests/fixtures/rsc_writer.h"
#include "tests/support/oracle.h"
#include "tests/support/run_program.h"
#include "tests/support/wav.h"
#include "tests/support/zan_test.h"

namespace e2e_test_cpp {

struct Outcome {
    int status = -1;
    std::string err;
};

int g_raises = 0;
void note_raise() {
    ++g_raises;
}

// The player's input of every run that gets past the checks: at the title
// menu (up well before 40 s of the headless clock) the hall of fame's letter,
// then Return.
constexpr char kToTheBoundary[] = "40000:key:43:h;40500:key:36:cr;44000:quit";

class Program : public ZanTest {
  protected:
    TempDir dir;
    void SetUp() override {
        ZanTest::SetUp();
        g_raises = 0;
    }
    void TearDown() override {
        si_release();
        si_set_raise_hook(nullptr);
        ZanTest::TearDown();
    }
    std::string settings() const { return dir.at("settings"); }

    // Runs the program with the arguments, headless as automated runs ask
    // for it (else without a display); its environment names only the
    // temporary folders (never the user's own settings), and `more`.
    Outcome run(const std::string &program, std::vector<std::string> args, bool headless = true,
                const std::vector<std::string> &more = {}) {
        std::vector<std::string> env = {"ZAN64_SETTINGS_DIR=" + settings(),
                                        "XDG_CONFIG_HOME=" + dir.at("config"),
                                        "XDG_DATA_HOME=" + dir.at("data"),
                                        "HOME=" + dir.at("home"),
                                        "PATH=/usr/bin:/bin",
                                        "LC_ALL=C",
                                        "ZAN64_EVENTS=" + std::string(kToTheBoundary)};
        if (headless) env.push_back("ZAN64_BACKEND=headless");
        env.insert(env.end(), more.begin(), more.end());
        const ProgramOutcome r = run_program(program, std::move(args), std::move(env));
        return {r.status, r.err};
    }
    // The warning box of a fatal start-up failure, as the headless backend writes it.
    static std::string fatal_box(const std::string &message) {
        return "box (warning) \"Zanovia 64bit\": " + message + " -> OK\n";
    }
};

const std::string kZan64 = ZAN64_BIN;
const std::string kPinned = ZAN64_SYNTHETIC_BIN;
const std::string kNotPinned =
    "zan64: this build pins no SHA-256 of zan.exe; only its size (832,512 bytes) is checked.\n";
// A run past every check hands over to the game: the intro plays, at the
// title menu the script chooses the hall of fame (its letter, then Return),
// and while the hall shows, the script ends the run (status 0). No function
// the run reaches may be one not ported yet.
const std::string kStops = "call of a function that is not ported yet";
constexpr int kQuitStatus = 0;
const std::string kNoDisplay =
    "zan64: no display can be opened; running headless, without a window\n";

std::string real(const std::string &path) {
    char out[4096];
    return realpath(path.c_str(), out) ? out : "";
}

TEST_F(Program, FatalFailuresEndWithStatus2AndTheirMessage) {
    put_game(dir, "game");
    dir.write("short/zan.exe", game_exe_bytes().substr(0, 832511));
    std::string other = game_exe_bytes();
    other[777] ^= 0x20;
    dir.write("other/zan.exe", other);
    // The right size, another layout: a module of five segments.
    std::string five = game_exe_bytes();
    const size_t ne = uint8_t(five[0x3C]) | uint8_t(five[0x3D]) << 8;
    five[ne + 0x1C] = 5;
    five[ne + 0x1D] = 0;
    dir.write("five/zan.exe", five);
    struct Case {
        std::string program;
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {kZan64,
         {"--data", dir.at("missing")},
         "The data directory " + dir.at("missing") + " does not exist."},
        {kZan64,
         {"--data", dir.at("short")},
         "zan.exe in " + real(dir.at("short")) +
             " is not the pinned version (its size is not 832,512 bytes)."},
        {kZan64,
         {"--data", dir.at("five")},
         "zan.exe in " + real(dir.at("five")) +
             " is not the pinned version (its segments or resources are not the supported "
             "layout)."},
        {kPinned,
         {"--data", dir.at("other")},
         "zan.exe in " + real(dir.at("other")) +
             " is not the pinned version (its SHA-256 differs)."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        const Outcome r = run(c.program, c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(fatal_box(c.message)), std::string::npos) << r.err;
    }
}

// A damaged game file ends the start with status 2 and a message naming the
// file and what is wrong, before the game's code runs (which stopped with a
// fault in its resource reader, status 3, or said nothing).
TEST_F(Program, DamagedGameFilesEndTheStartWithTheirName) {
    put_game(dir, "game");
    const std::string folder = real(dir.at("game"));
    const auto file = [](const std::vector<RscResource> &r) {
        const std::vector<uint8_t> b = rsc_file(r);
        return std::string(b.begin(), b.end());
    };
    std::vector<uint8_t> long_length = rsc_file({{"STR#", 150, "", rsc_string_list({"x"})}});
    const uint32_t data_area = uint32_t{long_length[0]} << 24 | long_length[1] << 16 |
                               long_length[2] << 8 | long_length[3];
    for (int i = 0; i < 4; ++i) long_length[data_area + i] = i == 0 ? 0x01 : 0;  // 16 MB
    const std::vector<uint8_t> huge_picture = {0x10, 0, 0x10, 0, 2, 0, 1, 2, 3, 1, 5, 0};
    // A picture the opening's movie loads (it faulted in the movie player).
    NeModule module;
    ASSERT_EQ(startup_load(reinterpret_cast<const uint8_t *>(game_exe_bytes().data()), &module), 0);
    GameFileNames names;
    startup_game_file_names(&names);
    ASSERT_FALSE(names.movie_pictures.empty());
    const uint16_t opening_picture = static_cast<uint16_t>(names.movie_pictures.front());
    constexpr uint16_t kNoSuchPicture = 30000;
    struct Case {
        const char *what;
        std::function<void()> damage;
        std::string message;
    };
    const Case cases[] = {
        {"an empty resource file", [&] { dir.write("game/ZanData0.rsc", ""); },
         "ZanData0.rsc in the data directory " + folder +
             " is damaged: it is shorter than the 16 bytes of its header."},
        {"a resource file that links to itself",
         [&] {
             std::filesystem::remove(dir.at("game/ZanData3.rsc"));
             std::filesystem::create_symlink("ZanData3.rsc", dir.at("game/ZanData3.rsc"));
         },
         "ZanData3.rsc in the data directory " + folder +
             " cannot be read (Too many levels of symbolic links)."},
        {"a name of 255 characters",
         [&] {
             dir.write("game/ZanData4.rsc",
                       file({{"STR#", 135, "", rsc_string_list({std::string(255, 'c')})}}));
         },
         "ZanData4.rsc in the data directory " + folder +
             " is damaged: string 1 of its name list 135 has 255 characters, more than the 31 "
             "the game keeps."},
        {"a length word of 16 MB",
         [&] {
             dir.write("game/ZanData4.rsc", std::string(long_length.begin(), long_length.end()));
         },
         "ZanData4.rsc in the data directory " + folder +
             " is damaged: its resource 'STR#' 150 of 16777216 bytes runs past the end of the "
             "file."},
        {"a picture of 4096 x 4096",
         [&] {
             dir.write("game/ZanData4.rsc", file({{"ZnPc", 5000, "", huge_picture}}));
         },
         "ZanData4.rsc in the data directory " + folder +
             " is damaged: its picture 5000 of 4096 x 4096 pixels is empty or larger than the "
             "largest screen (2726 x 1600)."},
        {"a cut font file",
         [&] {
             const std::vector<uint8_t> font = game_font_file();
             dir.write("game/ZANFONT.FON", std::string(font.begin(), font.end() - 1));
         },
         "ZANFONT.FON in the data directory " + folder +
             " is damaged: it holds 20 of the 21 faces the game draws its texts with."},
        {"a sound of 1 Hz",
         [&] { dir.write("game/OPENING.WAV", wav_file(1, 1, 8, std::string(300, '\x80'))); },
         "OPENING.WAV in the data directory " + folder +
             " is not a sound the game can play: it has a sample rate of 1 Hz, outside 4,000 to "
             "48,000 Hz."},
        {"a picture of the opening missing",
         [&] {
             const std::vector<std::vector<uint8_t>> files = game_resource_files();
             for (int i = 0; i < kGameResourceFiles; ++i) {
                 std::vector<uint8_t> f = files[i];
                 if (rsc_renumber(f, "ZnPc", opening_picture, kNoSuchPicture))
                     dir.write(std::string("game/") + kGameResFiles[i],
                               std::string(f.begin(), f.end()));
             }
         },
         "The resource files in the data directory " + folder + " hold no picture " +
             std::to_string(opening_picture) + ", which the game's movies show."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir.at("game"));
        put_game(dir, "game");
        c.damage();
        const Outcome r =
            run(kPinned, {"--data", dir.at("game"), "--dos-data", "none", "--music-sfx", "none"});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(fatal_box(c.message)), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("General protection"), std::string::npos) << r.err;
    }
}

// The DOS look asked for without the DOS edition: its box, and the game goes
// on in the Windows look (to the boundary of what is ported).
TEST_F(Program, TheDosLookWithoutItsFilesGoesOnInTheWindowsLook) {
    put_game(dir, "game");
    const Outcome r = run(kPinned, {"--data", dir.at("game"), "--graphics", "dos"});
    EXPECT_EQ(r.status, kQuitStatus);
    EXPECT_NE(r.err.find(fatal_box("Zanovia for DOS was not found (ZanDos.zip, Zan-Dos.zip, "
                                   "Zan_Dos.zip or a ZanDos folder beside the zan64 program, or "
                                   "--dos-data).")),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find(kStops), std::string::npos) << r.err;
}

// The command line talks on the terminal as Linux programs do: --help gives
// the usage on standard output and status 0 (before any display or lock);
// a bad option says what is wrong and gives the usage on standard error,
// status 2 (headless: no box besides).
TEST_F(Program, TheCommandLineAnswersOnTheTerminal) {
    const std::string usage = std::string(kUsageText) + "\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    };
    const Case cases[] = {
        {{"--help"}, 0, usage, ""},
        {{"--crt", "1", "-h"}, 0, usage, ""},
        {{"--scale", "9"},
         2,
         "",
         "zan64: --scale takes auto or a whole number from 1 to 8.\n" + usage},
        {{"--data", "x", "--bogus", "1"},
         2,
         "",
         "zan64: unknown option, or an option without its value: --bogus\n" + usage},
        {{"--data"},
         2,
         "",
         "zan64: unknown option, or an option without its value: --data\n" + usage},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        const ProgramOutcome r =
            run_program(kZan64, c.args,
                        {"ZAN64_SETTINGS_DIR=" + settings(), "HOME=" + dir.at("home"),
                         "PATH=/usr/bin:/bin", "LC_ALL=C", "ZAN64_BACKEND=headless"});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        // --help opens nothing: no lock was taken.
        if (c.status == 0) {
            EXPECT_FALSE(dir.exists("settings/zan64.lock"));
        }
    }
}

// The synthetic DOS edition given as --dos-data passes the start-up's DOS
// checks and opens as the DOS asset set, so that the DOS graphics asked
// for let the program run on to the game's code.
TEST_F(Program, TheSyntheticDosEditionOpensForTheDosGraphics) {
    put_game(dir, "game");
    write_files(dir.at("dos"), dos_edition_files());
    const Outcome r = run(kPinned, {"--data", dir.at("game"), "--dos-data", dir.at("dos"),
                                    "--graphics", "dos", "--music-sfx", "none"});
    EXPECT_EQ(r.status, kQuitStatus) << r.err;
    EXPECT_EQ(r.err.find(kStops), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Zanovia for DOS"), std::string::npos) << r.err;
}

TEST_F(Program, TheSyntheticFolderPassesEveryCheck) {
    put_game(dir, "game");
    // Without the optional sources, which would be asked for.
    const Outcome pinned =
        run(kPinned, {"--data", dir.at("game"), "--dos-data", "none", "--music-sfx", "none"});
    EXPECT_EQ(pinned.status, kQuitStatus);
    // The only box is the stop in the game's code.
    EXPECT_EQ(pinned.err.find("box ("), pinned.err.find("box (warning) \"Zanovia 64bit\": General"))
        << pinned.err;
    EXPECT_EQ(pinned.err.find("box (", pinned.err.find("box (") + 1), std::string::npos)
        << pinned.err;
    EXPECT_EQ(pinned.err.find(kNotPinned), std::string::npos);
    EXPECT_EQ(pinned.err.find(kStops), std::string::npos) << pinned.err;
    // The owner file got the game's own texts once zan.exe was loaded.
    const std::string owner = dir.read("settings/zan64.owner");
    EXPECT_NE(owner.find("\n" + real(kPinned) + "\n" + kGameSecondStartText + "\n" +
                         kGameSecondStartCaption + "\n"),
              std::string::npos)
        << owner;

    // Without a pinned digest only the size is checked, and it says so once.
    const Outcome unpinned =
        run(kZan64, {"--data", dir.at("game"), "--dos-data", "none", "--music-sfx", "none"});
    EXPECT_EQ(unpinned.status, kQuitStatus);
    EXPECT_EQ(unpinned.err.find(kNotPinned), 0u) << unpinned.err;
    EXPECT_EQ(unpinned.err.find(kNotPinned, 1), std::string::npos);
    EXPECT_EQ(unpinned.err.find(kStops), std::string::npos);
}

// Without a display (and without asking for headless) the program runs
// headless all the same and says so once, first.
TEST_F(Program, WithoutADisplayItRunsHeadlessAndSaysSo) {
    put_game(dir, "game");
    const Outcome r = run(kPinned, {"--data", dir.at("game")}, false);
    EXPECT_EQ(r.status, kQuitStatus);
    EXPECT_EQ(r.err.find(kNoDisplay), 0u) << r.err;
    EXPECT_EQ(r.err.find(kNoDisplay, 1), std::string::npos);
    EXPECT_EQ(r.err.find(kStops), std::string::npos) << r.err;
}

// The program itself needs neither GTK nor SDL: --help, a bad option and a
// headless run open no GTK at all, and SDL only through the sound module,
// opened by the program at the game's first sound, the opening tune, which
// plays (SDL's disk driver writes what the device gets to a file).
TEST_F(Program, TheWindowAndSoundLibrariesAreOpenedOnlyWhenWanted) {
    put_game(dir, "game");
    dir.write("game/OPENING.WAV", wav_file(1, 22050, 16, wav_pattern16(22050, 1)));
    const std::vector<std::string> game = {"--data", dir.at("game"), "--dos-data",
                                           "none",   "--music-sfx",  "none"};
    const std::vector<std::string> disk = {"SDL_AUDIODRIVER=disk",
                                           "SDL_DISKAUDIOFILE=" + dir.at("played.raw"),
                                           "SDL_DISKAUDIODELAY=1"};
    struct Case {
        std::vector<std::string> args;
        int status;
        bool sound;
    };
    const Case cases[] = {
        {{"--help"}, 0, false}, {{"--bogus"}, 2, false}, {game, kQuitStatus, true}};
    const std::string module = std::filesystem::path(real(kPinned)).parent_path().string() +
                               "/zan64-sdl.so dynamically loaded by " + kPinned;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0]);
        TempDir run_dir;
        std::vector<std::string> env = loader_log_env(run_dir);
        env.insert(env.end(), disk.begin(), disk.end());
        const Outcome r = run(kPinned, c.args, true, env);
        EXPECT_EQ(r.status, c.status) << r.err;
        const std::vector<std::string> all = loader_opened(run_dir);
        ASSERT_FALSE(all.empty()) << "the loader wrote no log";
        for (const std::string &line : all) {
            EXPECT_EQ(line.find("gtk"), std::string::npos) << line;
            if (line.find("SDL") < line.find(' '))
                EXPECT_EQ(line.find("needed by " + kPinned), std::string::npos) << line;
        }
        const std::vector<std::string> sdl = loader_opened_named(run_dir, "libSDL2-2");
        const std::vector<std::string> opened = loader_opened_named(run_dir, "zan64-sdl.so");
        if (c.sound) {
            EXPECT_EQ(opened, std::vector<std::string>{module});
            EXPECT_EQ(sdl.size(), 1u);
            const std::string played = dir.read("played.raw");
            EXPECT_NE(played.find_first_not_of('\0'), std::string::npos) << "no sound played";
        } else {
            EXPECT_EQ(opened, std::vector<std::string>{});
            EXPECT_EQ(sdl, std::vector<std::string>{});
        }
    }
}

// A copy of the program without its modules: headless, the game runs
// silently and says so once; with a display named, the start-up ends with
// why the window's module cannot be opened (none there, a file that does
// not load, a module that is not this one), before any other work.
TEST_F(Program, WithoutItsModulesItRunsSilentAndRefusesTheDisplay) {
    put_game(dir, "game");
    dir.mkdir("prog");
    const std::string prog = real(dir.at("prog"));
    std::filesystem::copy_file(kPinned, prog + "/zan64");
    std::filesystem::permissions(prog + "/zan64", std::filesystem::perms::owner_all);
    const std::vector<std::string> game = {"--data", dir.at("game"), "--dos-data",
                                           "none",   "--music-sfx",  "none"};

    const Outcome silent = run(prog + "/zan64", game);
    EXPECT_EQ(silent.status, kQuitStatus) << silent.err;
    const std::string said =
        "zan64: the sound module cannot be opened (zan64-sdl.so is neither in " + prog +
        " nor in " + prog + "/";
    const size_t at = silent.err.find(said);
    ASSERT_NE(at, std::string::npos) << silent.err;
    const std::string line = silent.err.substr(at, silent.err.find('\n', at) - at);
    EXPECT_TRUE(line.ends_with("/zan64); the game runs without sound")) << line;
    EXPECT_EQ(silent.err.find("sound", at + line.size()), std::string::npos) << silent.err;
    EXPECT_EQ(silent.err.find(kStops), std::string::npos) << silent.err;

    const std::string other_module =
        std::filesystem::path(kPinned).parent_path().string() + "/zan64-sdl.so";
    struct Case {
        const char *what;
        std::function<void()> put;
        std::string why;
    };
    const Case cases[] = {
        {"none", [] {}, "zan64-gtk.so is neither in " + prog + " nor in " + prog + "/"},
        {"empty", [&] { dir.write("prog/zan64-gtk.so", ""); }, prog + "/zan64-gtk.so: "},
        {"another",
         [&] {
             std::filesystem::copy_file(other_module, prog + "/zan64-gtk.so",
                                        std::filesystem::copy_options::overwrite_existing);
         },
         prog + "/zan64-gtk.so is not a module of this build of zan64."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.put();
        // A display named that is not there: the module is looked for before
        // any connection.
        const Outcome r =
            run(prog + "/zan64", game, false,
                {"WAYLAND_DISPLAY=" + dir.at("no-compositor"), "GDK_BACKEND=wayland"});
        EXPECT_EQ(r.status, 2);
        const std::string box =
            "box (warning) \"Zanovia 64bit\": The window module cannot be opened: " + c.why;
        EXPECT_EQ(r.err.rfind(box, 0), 0u) << r.err;
        EXPECT_EQ(r.err.find(kNoDisplay), std::string::npos) << r.err;
    }
}

TEST_F(Program, AZipBesideTheProgramIsInstalledOnceAndReused) {
    ZAN_REQUIRE_PROGRAM("zip", "zip");
    // A copy of the program in a folder of its own, with the game's archive beside it.
    put_game(dir, "src/Zanovia");
    dir.mkdir("prog");
    std::filesystem::copy_file(kPinned, dir.at("prog/zan64"));
    std::filesystem::permissions(dir.at("prog/zan64"), std::filesystem::perms::owner_all);
    infozip_archive(dir.at("src"), dir.at("prog/ZanWin.zip"), {"-r", "."});
    const Outcome first = run(dir.at("prog/zan64"), {});
    EXPECT_EQ(first.status, kQuitStatus);
    EXPECT_EQ(first.err.find(kStops), std::string::npos) << first.err;
    const FileId exe = file_id(settings() + "/ZanWin/zan.exe");
    const FileId manifest = file_id(settings() + "/ZanWin.manifest");
    EXPECT_NE(exe.mtime_ns, -1);
    const Outcome second = run(dir.at("prog/zan64"), {});
    EXPECT_EQ(second.status, kQuitStatus);
    EXPECT_TRUE(file_id(settings() + "/ZanWin/zan.exe") == exe);
    EXPECT_TRUE(file_id(settings() + "/ZanWin.manifest") == manifest);
}

TEST_F(Program, NothingFoundSaysWhereItLooked) {
    const Outcome r = run(kZan64, {});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Zanovia for Windows was not found."), std::string::npos) << r.err;
}

// --multi-instance with valid options runs without the lock: no lock file,
// no owner file, not even once zan.exe is loaded. With a bad option the lock
// is taken all the same before the option's message ends the run.
TEST_F(Program, MultiInstanceSkipsTheLockOnlyWithValidOptions) {
    put_game(dir, "game");
    Outcome r = run(kPinned, {"--multi-instance", "--data", dir.at("game"), "--dos-data", "none",
                              "--music-sfx", "none"});
    EXPECT_EQ(r.status, kQuitStatus);
    EXPECT_EQ(r.err.find(kStops), std::string::npos) << r.err;
    EXPECT_FALSE(dir.exists("settings/zan64.lock"));
    EXPECT_FALSE(dir.exists("settings/zan64.owner"));

    r = run(kPinned, {"--multi-instance", "--crt", "2"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "zan64: --crt takes 0 or 1.\n" + std::string(kUsageText) + "\n");
    EXPECT_TRUE(dir.exists("settings/zan64.lock"));
    const std::string owner = dir.read("settings/zan64.owner");  // "<pid>\n<program>\n\n\n"
    EXPECT_GT(std::atol(owner.c_str()), 0) << owner;
    EXPECT_EQ(owner.substr(owner.find('\n')), "\n" + real(kPinned) + "\n\n\n");
}

TEST_F(Program, ASecondStartWhileTheFirstHoldsTheLock) {
    put_game(dir, "game");
    // This test process is the first copy: it holds the lock and listens.
    si_set_raise_hook(note_raise);
    ASSERT_EQ(si_take_lock(settings().c_str(), real(kZan64).c_str()), 0);
    si_owner_complete(settings().c_str(), real(kZan64).c_str(), "Zanovia is open already.",
                      "Zanovia (test)");

    // Same program: the game's own message, then the first copy is raised; status 0.
    Outcome r = run(kZan64, {"--data", dir.at("game")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "box (critical) \"Zanovia (test)\": Zanovia is open already. -> OK\n");
    EXPECT_EQ(si_serve(), 1);
    EXPECT_EQ(g_raises, 1);

    // A bad option is reported only after the lock was tried: still a second start.
    r = run(kZan64, {"--bogus"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(si_serve(), 1);

    // Another copy of the program: the "other folder" box.
    r = run(kPinned, {"--data", dir.at("game")});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("box (informational) \"Zanovia 64bit\": zan64 is already running from "
                         "another folder:\n\n" +
                         real(kZan64) + "\n\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(si_serve(), 1);

    // --multi-instance with valid options neither asks nor takes the lock.
    r = run(kPinned, {"--multi-instance", "--data", dir.at("game")});
    EXPECT_EQ(r.status, kQuitStatus);
    EXPECT_EQ(r.err.find(kStops), std::string::npos) << r.err;
    EXPECT_EQ(si_serve(), 0);
    EXPECT_NE(dir.read("settings/zan64.owner").find("Zanovia is open already."), std::string::npos);
}

}  // namespace e2e_test_cpp
