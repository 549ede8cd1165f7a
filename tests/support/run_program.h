// Runs a program of the build as a subprocess, as a user would start it: its
// arguments and its whole environment given, standard input on /dev/null,
// standard output and standard error captured.
#pragma once

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

struct ProgramOutcome {
    int status = -1;  // the exit status; -1 when it did not exit normally
    std::string err;  // everything it wrote to standard error
    std::string out;  // everything it wrote to standard output
};

// The argument and environment arrays of an exec over the strings given,
// each ended by a null pointer; the strings must outlive them.
struct ExecArrays {
    std::vector<char *> argv, envp;
    ExecArrays(std::vector<std::string> &args, std::vector<std::string> &env) {
        for (std::string &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string &e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
    }
};

// The environment of a run whose settings, configuration, data and home
// folders are its own, under `dir`, in the C locale; a caller adds what its
// run needs.
inline std::vector<std::string> private_env(const TempDir &dir) {
    return {"ZAN64_SETTINGS_DIR=" + dir.at("settings"),
            "XDG_CONFIG_HOME=" + dir.at("config"),
            "XDG_DATA_HOME=" + dir.at("data"),
            "HOME=" + dir.at("home"),
            "PATH=/usr/bin:/bin",
            "LC_ALL=C"};
}

ProgramOutcome run_program(const std::string &program, std::vector<std::string> args,
                           std::vector<std::string> env);
