// Named pipes in place of the player's files: a test makes one where a file
// is expected and checks that the code under test returns without waiting
// on it. Should the code wait (open a pipe that has no writer for reading,
// or one without a reader for writing), the probe opens the other end
// itself after a while, which lets the waiting call go on, and reports the
// wait: the test fails instead of hanging until its time limit.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

// Makes a named pipe at the path (mode 0600): true when it was made.
inline bool make_fifo(const std::string &path) {
    return mkfifo(path.c_str(), 0600) == 0;
}

// Runs the call on another thread: true when it returned within `seconds`
// without the probe's help; false when it waited on the pipe at `fifo`
// (then released) and returned after all.
inline bool returns_without_waiting(const std::string &fifo, const std::function<void()> &call,
                                    int seconds = 5) {
    auto done = std::async(std::launch::async, call);
    if (done.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready) {
        done.get();
        return true;
    }
    // Whichever end the call waits on, opening both ends without blocking
    // lets it go on: a reader sees the end of the file, a writer a reader
    // (whose going away must not end the test's process).
    signal(SIGPIPE, SIG_IGN);
    for (int round = 0; round < 100; ++round) {
        const int w = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        const int r = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (done.wait_for(std::chrono::milliseconds(50)) == std::future_status::ready) {
            if (w >= 0) close(w);
            if (r >= 0) close(r);
            break;
        }
        if (w >= 0) close(w);
        if (r >= 0) close(r);
    }
    done.get();
    return false;
}
