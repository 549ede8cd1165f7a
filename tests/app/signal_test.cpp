// A log-out, `kill` or Ctrl+C while a start-up dialog of the real program is
// on screen (an X server without a window manager, the GTK backend): the
// dialog closes as if cancelled, the program ends at once with the exit
// request's status, and the settings file is left as it was.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/app_test_util.h"
#include "tests/support/oracle.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zan_test.h"

namespace signal_test_cpp {

using Clock = std::chrono::steady_clock;

// The program started as a user would start it, on the test's display.
struct Running {
    pid_t pid = -1;
    // What it writes goes to the file `log` (its standard error says, for
    // one, when it could not open the display and runs without a window).
    Running(const std::string &program, std::vector<std::string> args, std::vector<std::string> env,
            const std::string &log) {
        args.insert(args.begin(), program);
        std::vector<char *> argv, envp;
        for (std::string &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string &e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid = fork();
        if (pid == 0) {
            const int null = open("/dev/null", O_RDWR);
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(null, 0);
            dup2(out, 1);
            dup2(out, 2);
            execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
    }
    ~Running() {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // The exit status once it ended within the time, else -1 (-2: no normal exit).
    int wait_for(std::chrono::milliseconds limit) {
        const auto give_up = Clock::now() + limit;
        int status = 0;
        while (Clock::now() < give_up) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    // The X window it shows now (its dialog), other than `not`; "" after 30 s
    // (a first start on a loaded machine is slow).
    std::string shown(const std::string &not_this = "") const {
        const auto give_up = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < give_up) {
            std::string out;
            if (zan_command_output(
                    "xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null",
                    &out)) {
                // Any of its visible windows but `not_this`: the dialog
                // answered may still be listed, before or after the new one.
                size_t at = 0;
                while (at < out.size()) {
                    const size_t end = std::min(out.find('\n', at), out.size());
                    const std::string id = out.substr(at, end - at);
                    if (!id.empty() && id != not_this) return id;
                    at = end + 1;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "";
    }
};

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
        std::vector<std::string> env = {"ZAN64_SETTINGS_DIR=" + dir.at("settings"),
                                        "HOME=" + dir.at("home"),
                                        "XDG_CONFIG_HOME=" + dir.at("config"),
                                        "XDG_DATA_HOME=" + dir.at("data"),
                                        "PATH=/usr/bin:/bin",
                                        "LC_ALL=C",
                                        std::string("DISPLAY=") + std::getenv("DISPLAY"),
                                        "GDK_BACKEND=x11",
                                        "NO_AT_BRIDGE=1"};
        // The sanitizer build's settings (GTK's own allocations live until the end).
        if (const char *asan = std::getenv("ASAN_OPTIONS"))
            env.push_back(std::string("ASAN_OPTIONS=") + asan);
        if (const char *auth = std::getenv("XAUTHORITY"))
            env.push_back(std::string("XAUTHORITY=") + auth);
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
