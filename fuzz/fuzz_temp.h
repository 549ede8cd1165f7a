// The one temporary folder of a fuzz target's process: made at the first
// call as <base>/<target>.<process id>, removed with everything in it when the
// process ends through exit. libFuzzer ends its runs without exit, so the
// folders of the target's processes that no longer run are removed when a new
// one is made (a crash's folder stays until then, for the post-mortem). The
// base is the memory-backed /dev/shm where the machine has one, else /tmp:
// the targets write, replace and list files at every input, and a disk file
// system's write-back of each replaced file cost more than the readers under
// test. Also the writing of a whole file into the folder.
#pragma once

#include <dirent.h>
#include <ftw.h>
#include <signal.h>
#include <unistd.h>

#include <sys/stat.h>
#include <cerrno>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

inline int fuzz_remove_tree(const char *path) {
    // Depth first, links not followed.
    return nftw(
        path, [](const char *p, const struct stat *, int, FTW *) { return std::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

// The folder the temporary folders are made in.
inline const char *fuzz_temp_base() {
    static const char *const base = [] {
        struct stat st;
        const char *shm = "/dev/shm";
        return stat(shm, &st) == 0 && S_ISDIR(st.st_mode) && access(shm, W_OK | X_OK) == 0 ? shm
                                                                                           : "/tmp";
    }();
    return base;
}

inline const std::string &fuzz_temp_folder(const char *target) {
    static const std::string dir = [target] {
        const std::string base = fuzz_temp_base();
        const std::string prefix = std::string(target) + ".";
        if (DIR *tmp = opendir(base.c_str())) {
            while (const dirent *e = readdir(tmp)) {
                const std::string name = e->d_name;
                if (name.compare(0, prefix.size(), prefix) != 0) continue;
                char *end = nullptr;
                const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
                if (pid <= 0 || *end != 0 ||
                    (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH))
                    continue;
                fuzz_remove_tree((base + "/" + name).c_str());
            }
            closedir(tmp);
        }
        const std::string path = base + "/" + prefix + std::to_string(static_cast<long>(getpid()));
        fuzz_remove_tree(path.c_str());
        if (mkdir(path.c_str(), 0700) != 0) {
            std::perror("fuzz: no temporary folder");
            std::abort();
        }
        std::atexit([] { fuzz_remove_tree(fuzz_temp_folder(nullptr).c_str()); });
        return path;
    }();
    return dir;
}

// Writes the file whole; a failure stops the target (it is the machine's, not
// the input's).
inline void fuzz_put_file(const std::string &path, const void *data, size_t size) {
    FILE *f = std::fopen(path.c_str(), "wb");
    const bool ok = f != nullptr && std::fwrite(data, 1, size, f) == size;
    if (f != nullptr && std::fclose(f) != 0 && ok) std::abort();
    if (!ok) {
        std::perror(path.c_str());
        std::abort();
    }
}
