// The real program on an X display (no window manager), as a user who
// started it from a terminal meets it: a bad command line shows its box
// (GTK's, from the window's module the program opened) and says on standard
// error what is wrong and the usage (status 2); the DOS
// look asked for without its files shows its box, and the game goes on in
// the Windows look without a word on standard error; what a run writes there
// is its own lines ("zan64: ..."), the emulation's course and the
// presentation's counters only when ZAN64_TRACE asks for them. F11 asks for
// full screen; the settings saved at the end record it only when a window
// manager carried it out. A first start without the game's files asks for
// them once: the file chooser cancelled ends the question, and the toolkit
// adds nothing of its own on standard error (here, without a session bus).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app_options.h"
#include "tests/app/app_test_util.h"
#include "tests/app/on_display.h"
#include "tests/support/oracle.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zan_test.h"

namespace display_test_cpp {

using on_display::Clock;
using on_display::display_env;
using on_display::Running;

// Presses the key in the window; true when xdotool did.
bool press(const std::string &window, const char *key) {
    return std::system(("xdotool windowfocus --sync " + window + " key " + key).c_str()) == 0;
}

// The lines of a text that do not begin with the prefix.
std::vector<std::string> lines_without(const std::string &text, const std::string &prefix) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) != 0) out.push_back(line);
    return out;
}

TEST(OnADisplay, ABadCommandLineShowsItsBoxAndAnswersOnStandardError) {
    ZAN_REQUIRE_PROGRAM("xdotool", "xdotool");
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the test runs under xvfb-run";
    const std::string usage = std::string(kUsageText) + "\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"--scale", "9"}, "zan64: --scale takes auto or a whole number from 1 to 8.\n" + usage},
        {{"--bogus"}, "zan64: unknown option, or an option without its value: --bogus\n" + usage},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0]);
        TempDir dir;
        std::vector<std::string> env = display_env(dir);
        for (std::string &e : loader_log_env(dir)) env.push_back(e);
        Running run(ZAN64_SYNTHETIC_BIN, c.args, env, dir.at("err"), dir.at("out"));
        ASSERT_GT(run.pid, 0);
        const std::string box = run.shown();
        ASSERT_NE(box, "") << "no box was shown; the program wrote:\n" << dir.read("err");
        ASSERT_TRUE(press(box, "Return"));
        EXPECT_EQ(run.wait_for(std::chrono::seconds(10)), 2);
        EXPECT_EQ(dir.read("err"), c.err);
        EXPECT_EQ(dir.read("out"), "");
        // GTK below the module, which the program opened; no sound, no SDL.
        char program[PATH_MAX];
        ASSERT_NE(realpath(ZAN64_SYNTHETIC_BIN, program), nullptr);
        const std::vector<std::string> module = loader_opened_named(dir, "zan64-gtk.so");
        const std::string folder = std::filesystem::path(program).parent_path().string();
        EXPECT_EQ(module, std::vector<std::string>{folder + "/zan64-gtk.so dynamically loaded by " +
                                                   ZAN64_SYNTHETIC_BIN});
        const std::vector<std::string> gtk = loader_opened_named(dir, "libgtk-3");
        ASSERT_EQ(gtk.size(), 1u);
        EXPECT_NE(gtk[0].find("needed by"), std::string::npos) << gtk[0];
        EXPECT_EQ(gtk[0].find(program), std::string::npos) << gtk[0];
        EXPECT_EQ(loader_opened_named(dir, "SDL"), std::vector<std::string>{});
    }
}

TEST(OnADisplay, TheDosLookWithoutItsFilesShowsItsBoxAndTheGameGoesOnQuietly) {
    ZAN_REQUIRE_PROGRAM("xdotool", "xdotool");
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the test runs under xvfb-run";
    // First traced, which shows how long the game takes to make its first
    // window here; the quiet run then plays at least as long.
    auto played = std::chrono::milliseconds(0);
    for (const bool traced : {true, false}) {
        SCOPED_TRACE(traced ? "ZAN64_TRACE=1" : "quiet");
        TempDir dir;
        put_game(dir, "game");
        std::vector<std::string> env = display_env(dir);
        if (traced) env.emplace_back("ZAN64_TRACE=1");
        Running run(ZAN64_SYNTHETIC_BIN,
                    {"--data", dir.at("game"), "--dos-data", "none", "--music-sfx", "none",
                     "--graphics", "dos"},
                    env, dir.at("err"));
        ASSERT_GT(run.pid, 0);
        const std::string box = run.shown();
        ASSERT_NE(box, "") << "no box was shown; the program wrote:\n" << dir.read("err");
        ASSERT_TRUE(press(box, "Return"));
        // The game goes on in its window.
        ASSERT_NE(run.shown(box), "") << "no window after the box:\n" << dir.read("err");
        const auto start = Clock::now();
        if (traced) {
            while (dir.read("err").find("w16: activate ") == std::string::npos &&
                   Clock::now() - start < std::chrono::seconds(30))
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            played = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        } else {
            std::this_thread::sleep_for(std::max(2 * played, std::chrono::milliseconds(2000)));
        }
        ASSERT_EQ(kill(run.pid, SIGTERM), 0);
        EXPECT_EQ(run.wait_for(std::chrono::seconds(10)), 0);
        const std::string err = dir.read("err");
        EXPECT_EQ(err.find("Zanovia for DOS"), std::string::npos) << err;
        if (traced) {
            EXPECT_NE(err.find("\nw16: activate "), std::string::npos) << err;
            EXPECT_NE(err.find("\npresentation-diag "), std::string::npos) << err;
        } else {
            // Nothing but the program's own lines (a missing sound device's
            // one among them, not the sound libraries' own).
            EXPECT_EQ(lines_without(err, "zan64: "), std::vector<std::string>{}) << err;
        }
    }
}

TEST(OnADisplay, AFirstStartWhoseChooserIsCancelledEndsWithOneLineOfItsOwn) {
    ZAN_REQUIRE_PROGRAM("xdotool", "xdotool");
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the test runs under xvfb-run";
    TempDir dir;
    dir.write("home/notes.txt", "x");  // a home folder the chooser can show
    Running run(ZAN64_SYNTHETIC_BIN, {"--dos-data", "none", "--music-sfx", "none"},
                display_env(dir), dir.at("err"));
    ASSERT_GT(run.pid, 0);
    // The question (Return: locate the files), the chooser (Escape), then the
    // box that ends the start (Return); a question asked again would keep
    // the program from ending.
    std::string window;
    for (const char *key : {"Return", "Escape", "Return"}) {
        window = run.shown(window);
        ASSERT_NE(window, "") << "no window for " << key << "; the program wrote:\n"
                              << dir.read("err");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_TRUE(press(window, key));
    }
    EXPECT_EQ(run.wait_for(std::chrono::seconds(10)), 2);
    EXPECT_EQ(dir.read("err"),
              "zan64: Zanovia for Windows was not found, and no location was chosen.\n");
}

// The window manager openbox on the test's server, until the end of the scope.
struct WindowManager {
    pid_t pid = -1;
    WindowManager() {
        pid = fork();
        if (pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);  // its notes about menu files
            execlp("openbox", "openbox", "--sm-disable", static_cast<char *>(nullptr));
            _exit(127);
        }
    }
    ~WindowManager() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;
    // True once it manages the screen.
    bool ready() const {
        const auto give_up = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < give_up) {
            std::string out;
            // The number of desktops is what a window manager tells.
            if (zan_command_output("xdotool get_num_desktops 2>/dev/null", &out)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
};

// F11 on a server without a window manager changes nothing, and the
// settings saved at the end say the window was not in full screen; with a
// window manager that carries it out, they say it was. (Last: the window
// manager would stay on the server for the tests after it.)
TEST(OnADisplay, TheSettingsRecordFullScreenOnlyWhenAWindowManagerCarriedItOut) {
    ZAN_REQUIRE_PROGRAM("xdotool", "xdotool");
    ZAN_REQUIRE_PROGRAM("openbox", "openbox");
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the test runs under xvfb-run";
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "openbox" : "no window manager");
        std::unique_ptr<WindowManager> wm;
        if (managed) {
            wm = std::make_unique<WindowManager>();
            ASSERT_TRUE(wm->ready()) << "openbox did not start";
        }
        TempDir dir;
        put_game(dir, "game");
        Running run(ZAN64_SYNTHETIC_BIN,
                    {"--data", dir.at("game"), "--dos-data", "none", "--music-sfx", "none"},
                    display_env(dir), dir.at("err"));
        ASSERT_GT(run.pid, 0);
        const std::string window = run.shown();
        ASSERT_NE(window, "") << "no window was shown; the program wrote:\n" << dir.read("err");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        ASSERT_TRUE(press(window, "F11"));
        // Time for the request to go round the server and the window manager.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        ASSERT_EQ(kill(run.pid, SIGTERM), 0);
        EXPECT_EQ(run.wait_for(std::chrono::seconds(10)), 0);
        const std::string saved = dir.read("settings/zan64.cfg");
        EXPECT_NE(saved.find(managed ? "\nfullscreen=1\n" : "\nfullscreen=0\n"), std::string::npos)
            << saved;
    }
}

}  // namespace display_test_cpp
