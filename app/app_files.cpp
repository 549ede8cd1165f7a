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
