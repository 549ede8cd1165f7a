// A log-out, `kill` or Ctrl+C while a start-up dialog of the real program is
// on screen (an X server without a window manager, the GTK backend): the
// dialog closes as if cancelled, the program ends at once with the exit
// request's status, and the settings file is left as it was.
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/app_test_util.h"
#include "tests/app/on_display.h"
#include "tests/support/oracle.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zan_test.h"

namespace signal_test_cpp {

using on_display::display_env;
using on_display::Running;

TEST(Signals, ASignalDuringAStartUpDialogEndsTheProgramAtOnce) {
    ZAN_REQUIRE_PROGRAM("xdotool", "xdotool");
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the test runs under xvfb-run";
    struct Case {
        const char *what;
        std::vector<const char *> keys;  // answers that lead to the dialog
        int signal;
    };
    const Case cases[] = {
        {"the DOS question, SIGTERM", {}, SIGTERM},
        {"the DOS question, Ctrl+C", {}, SIGINT},
        {"the folder choice, SIGHUP", {"Return"}, SIGHUP},
        {"ask again, SIGTERM", {"Escape"}, SIGTERM},
    };
    const std::string mine = "# mine\nscale_mode=fit\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        put_game(dir, "game");
        dir.write("settings/zan64.cfg", mine);
        const std::vector<std::string> env = display_env(dir);
        Running run(ZAN64_SYNTHETIC_BIN, {"--data", dir.at("game"), "--music-sfx", "none"}, env,
                    dir.at("program.log"));
        ASSERT_GT(run.pid, 0);
        std::string window = run.shown();
        ASSERT_NE(window, "") << "no dialog was shown; the program wrote:\n"
                              << dir.read("program.log");
        for (const char *key : c.keys) {
            ASSERT_EQ(std::system(("xdotool windowfocus --sync " + window + " key " + key).c_str()),
                      0);
            window = run.shown(window);
            ASSERT_NE(window, "") << "no dialog after " << key;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_EQ(kill(run.pid, c.signal), 0);
        // At once: a program that waited for the dialog's answer would still
        // be there after this; the margin is for a loaded machine.
        EXPECT_EQ(run.wait_for(std::chrono::seconds(10)), 0);
        EXPECT_EQ(dir.read("settings/zan64.cfg"), mine);
    }
}

}  // namespace signal_test_cpp
