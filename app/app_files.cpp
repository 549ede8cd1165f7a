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
    *out = nullptr;
    *out_size = 0;
    const int fd = openat(dirfd, name, O_RDONLY | O_CLOEXEC | (nofollow ? O_NOFOLLOW : 0));
    if (fd < 0) return -1;
    struct stat st;
    int rc = -1;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const uint64_t size = static_cast<uint64_t>(st.st_size);
        uint8_t *buf = size > limit ? nullptr : static_cast<uint8_t *>(std::malloc(size + 1));
        if (size > limit) {
            rc = -2;
        } else if (buf && host_read_exact(fd, buf, size)) {
            buf[size] = 0;
            *out = buf;
            *out_size = static_cast<size_t>(size);
            rc = 0;
        } else {
            std::free(buf);
        }
    }
    close(fd);
    return rc;
}

bool write_whole_at(int dirfd, const char *name, const void *bytes, size_t size, bool exclusive) {
    const int fd =
        openat(dirfd, name,
               O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC), 0644);
    if (fd < 0) return false;
    bool ok = host_write_exact(fd, bytes, size) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    return ok;
}

bool write_atomically(const char *path, const void *bytes, size_t size, MoveFn move) {
    const std::string tmp = std::string(path) + ".tmp";
    if (!write_whole_at(AT_FDCWD, tmp.c_str(), bytes, size, false) ||
        (move ? move : ::rename)(tmp.c_str(), path) != 0) {
        unlink(tmp.c_str());
        return false;
    }
    // The rename itself reaches the disk with its folder.
    const std::string p(path);
    const size_t slash = p.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : p.substr(0, slash);
    sync_folder(folder.c_str());
    return true;
}

void sync_folder(const char *folder) {
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

int make_folder(const char *folder) {
    const std::string p(folder ? folder : "");
    if (p.empty()) return -1;
    for (size_t i = 1; i <= p.size(); ++i) {
        if (i < p.size() && p[i] != '/') continue;
        if (mkdir(p.substr(0, i).c_str(), 0755) != 0 && errno != EEXIST) return -1;
    }
    struct stat st;
    return stat(folder, &st) == 0 && S_ISDIR(st.st_mode) ? 0 : -1;
}
