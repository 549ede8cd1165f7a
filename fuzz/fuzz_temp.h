// The one temporary folder of a fuzz target's process: made at the first
// call under /tmp, removed with everything in it when the process ends
// normally (a crash leaves it for the post-mortem); and the writing of a
// file into it.
#pragma once

#include <ftw.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

inline const std::string &fuzz_temp_folder(const char *target) {
    static const std::string dir = [target] {
        std::string tmpl = std::string("/tmp/") + target + ".XXXXXX";
        if (mkdtemp(tmpl.data()) == nullptr) {
            std::perror("fuzz: no temporary folder");
            std::abort();
        }
        std::atexit([] {
            // Depth first, links not followed.
            nftw(
                fuzz_temp_folder(nullptr).c_str(),
                [](const char *path, const struct stat *, int, FTW *) { return std::remove(path); },
                16, FTW_DEPTH | FTW_PHYS);
        });
        return tmpl;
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
