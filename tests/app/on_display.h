// The real program started on the test's X display (xvfb-run, no window
// manager) as a user would start it, its output going to files, and the
// environment such a run gets: its own settings, config and data folders,
// the display and what the sanitizer build needs.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/oracle.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace on_display {

using Clock = std::chrono::steady_clock;

// The environment of a run whose folders are in `dir`.
inline std::vector<std::string> display_env(const TempDir &dir) {
    std::vector<std::string> env = private_env(dir);
    env.insert(env.end(), {std::string("DISPLAY=") + std::getenv("DISPLAY"), "GDK_BACKEND=x11",
                           "NO_AT_BRIDGE=1"});
    // The sanitizer build's settings (GTK's own allocations live until the end).
    if (const char *asan = std::getenv("ASAN_OPTIONS"))
        env.push_back(std::string("ASAN_OPTIONS=") + asan);
    if (const char *auth = std::getenv("XAUTHORITY"))
        env.push_back(std::string("XAUTHORITY=") + auth);
    return env;
}

// The program started as a user would start it, on the test's display.
struct Running {
    pid_t pid = -1;
    // Its standard error goes to the file `log`, its standard output to
    // `out` (the same file when none is given).
    Running(const std::string &program, std::vector<std::string> args, std::vector<std::string> env,
            const std::string &log, const std::string &out = "") {
        args.insert(args.begin(), program);
        ExecArrays arrays(args, env);
        pid = fork();
        if (pid == 0) {
            const int null = open("/dev/null", O_RDWR);
            const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int put =
                out.empty() ? err : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(null, 0);
            dup2(put, 1);
            dup2(err, 2);
            execve(program.c_str(), arrays.argv.data(), arrays.envp.data());
            _exit(127);
        }
    }
    ~Running() {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;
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
    // The X window it shows now (its dialog), other than `not_this`; "" after
    // 30 s (a first start on a loaded machine is slow).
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

}  // namespace on_display
