/*
 * Runs a program to its end with empty standard input and collects its standard output, standard
 * error and exit status. The child gets the write ends of two pipes; the parent reads both until
 * they close and only then waits for the child.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

ProgramOutcome run_program(const std::string &program, std::vector<std::string> args,
                           std::vector<std::string> env) {
    // By convention argv[0] is the program itself.
    args.insert(args.begin(), program);
    ExecArrays arrays(args, env);
    int err_pipe[2], out_pipe[2];
    // Close-on-exec drops the original descriptors in the new program; the copies dup2 makes on 1
    // and 2 stay open.
    if (pipe2(err_pipe, O_CLOEXEC) != 0) return {};
    if (pipe2(out_pipe, O_CLOEXEC) != 0) {
        close(err_pipe[0]);
        close(err_pipe[1]);
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(err_pipe[1], 2);
        dup2(out_pipe[1], 1);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        execve(program.c_str(), arrays.argv.data(), arrays.envp.data());
        // Reached only when execve fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    // While the parent held a write end, its own read would never see the end of the file.
    close(err_pipe[1]);
    close(out_pipe[1]);
    ProgramOutcome r;
    // Both pipes at once: a program that fills one while the other is read
    // would wait for ever.
    struct pollfd fds[2] = {{err_pipe[0], POLLIN, 0}, {out_pipe[0], POLLIN, 0}};
    std::string *text[2] = {&r.err, &r.out};
    int open_pipes = 2;
    char buf[4096];
    while (open_pipes > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int k = 0; k < 2; ++k) {
            // A hang-up without data also sets revents; read then gives 0 and the pipe is closed
            // below.
            if (fds[k].fd < 0 || fds[k].revents == 0) continue;
            const ssize_t n = read(fds[k].fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                text[k]->append(buf, static_cast<size_t>(n));
                continue;
            }
            close(fds[k].fd);
            // poll ignores negative descriptors, so the other pipe can go on alone.
            fds[k].fd = -1;
            --open_pipes;
        }
    }
    for (const struct pollfd &f : fds) {
        if (f.fd >= 0) close(f.fd);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program ended by a signal has no exit status and gives -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
