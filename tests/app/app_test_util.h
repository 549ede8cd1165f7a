// Helpers of the start-up tests: environment variables for one test, the
// synthetic game folder written where a test wants it, file identities
// (inode and modification time) to show that nothing was rewritten, and
// the shared objects the dynamic loader opened in a run.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/fixtures/game_folder.h"
#include "tests/support/temp_dir.h"

// Sets (or, for null, removes) an environment variable until the end of the scope.
class EnvVar {
  public:
    EnvVar(const char *name, const char *value) : name_(name) {
        if (const char *old = std::getenv(name)) old_ = old, had_ = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvVar() {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    EnvVar(const EnvVar &) = delete;
    EnvVar &operator=(const EnvVar &) = delete;

  private:
    std::string name_, old_;
    bool had_ = false;
};

// The synthetic folder's files (built once per test program).
inline const std::vector<GameFile> &game_files_once() {
    static const std::vector<GameFile> files = game_files();
    return files;
}

// Writes the synthetic game folder at rel inside the temporary folder.
inline void put_game(const TempDir &dir, const std::string &rel) {
    for (const GameFile &f : game_files_once()) dir.write(rel + "/" + f.name, f.bytes);
}

// zan.exe of the synthetic folder.
inline const std::string &game_exe_bytes() {
    return game_files_once().front().bytes;
}

struct FileId {
    ino_t inode = 0;
    int64_t mtime_ns = -1;
    bool operator==(const FileId &o) const { return inode == o.inode && mtime_ns == o.mtime_ns; }
};

inline FileId file_id(const std::string &path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return {};
    return {st.st_ino, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// The environment that has the dynamic loader log every shared object it
// opens (LD_DEBUG=files) into files ld.PID of the folder `ld` in `dir`.
inline std::vector<std::string> loader_log_env(const TempDir &dir) {
    dir.mkdir("ld");
    return {"LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + dir.at("ld/ld")};
}

// The objects that the loader opened, one line each in the loader's words:
// "NAME needed by OBJECT" (a dependency of OBJECT) or "NAME dynamically
// loaded by OBJECT" (opened with dlopen), from every log of the folder.
inline std::vector<std::string> loader_opened(const TempDir &dir) {
    static const std::regex said(R"(file=(\S+) \[\d+\];\s+((needed|dynamically loaded) by \S+))");
    std::vector<std::string> opened;
    for (const auto &entry : std::filesystem::directory_iterator(dir.at("ld"))) {
        std::ifstream in(entry.path());
        std::smatch m;
        for (std::string line; std::getline(in, line);)
            if (std::regex_search(line, m, said)) opened.push_back(m[1].str() + " " + m[2].str());
    }
    return opened;
}

// The lines of loader_opened whose object's name contains `part`.
inline std::vector<std::string> loader_opened_named(const TempDir &dir, const std::string &part) {
    std::vector<std::string> found;
    for (const std::string &line : loader_opened(dir))
        if (line.substr(0, line.find(' ')).find(part) != std::string::npos) found.push_back(line);
    return found;
}
