// Helpers of the start-up tests: environment variables for one test, the
// synthetic game folder written where a test wants it, and file identities
// (inode and modification time) to show that nothing was rewritten.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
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
