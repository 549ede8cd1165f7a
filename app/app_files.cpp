/*
 * Thin helpers over the host layer and POSIX calls: they format a message, turn the outcome of a
 * whole-file read into an int code, word that code, and create folders. They keep no state;
 * read_file_why expects a failure value that read_file_at returned.
 */
#include "app/app_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/host/host_files.h"

void say_into(char *message, size_t size, const char *format, ...) {
    if (!message || size == 0) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, size, format, args);
    va_end(args);
}

int read_file_at(int dirfd, const char *name, bool nofollow, uint64_t limit, uint8_t **out,
                 size_t *out_size) {
    switch (host_read_whole(dirfd, name, nofollow, limit, out, out_size)) {
        case HostRead::Ok:
            return 0;
        case HostRead::TooLarge:
            return kReadTooLarge;
        case HostRead::NotRegular:
            return kReadNotRegular;
        case HostRead::Missing:
        case HostRead::Unreadable:
            break;
    }
    return -1;
}

const char *read_file_why(int result) {
    if (result == kReadTooLarge) return host_read_why(HostRead::TooLarge);
    if (result == kReadNotRegular) return host_read_why(HostRead::NotRegular);
    return host_read_why(HostRead::Unreadable);
}

int make_folder(const char *folder) {
    const std::string p(folder ? folder : "");
    if (p.empty()) return -1;
    // Runs one step past the last character, so the whole path is made after its parents: "a/b"
    // makes "a", then "a/b". Starting at 1 skips the empty prefix of an absolute path.
    for (size_t i = 1; i <= p.size(); ++i) {
        if (i < p.size() && p[i] != '/') continue;
        if (mkdir(p.substr(0, i).c_str(), 0755) != 0 && errno != EEXIST) return -1;
    }
    // mkdir reports EEXIST for a plain file too, so only this shows that a folder is there.
    struct stat st;
    return stat(folder, &st) == 0 && S_ISDIR(st.st_mode) ? 0 : -1;
}
