#include "platform/host/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/host_paths.h"

int32_t g_files[kHostFileSlots];
bool g_files_init = false;

namespace {

constexpr int64_t kPosLimit = int64_t{1} << 31;

void files_init() {
    if (g_files_init) return;
    for (int32_t &fd : g_files) fd = -1;
    g_files_init = true;
}

// The descriptor of an open slot, or -1 for a bad or free one.
int slot_fd(int32_t slot) {
    if (!g_files_init || slot < 0 || slot >= kHostFileSlots) return -1;
    return g_files[slot];
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
}

// A file that is written over from its start (created over, or cut at 0) is
// not emptied in place: the old file moves aside under a hidden name and a new
// one takes its name, so that while the handle is open everything behaves as
// on DOS. At closing the old file is dropped, unless a write came short (a
// full disk): then it comes back in place of the incomplete one, and a file
// the open made is removed. A failed save thus never destroys the save it was
// replacing. An old file that cannot be moved aside (a folder that takes no
// new name) refuses the emptying instead.
struct Replacing {
    bool writable = false;  // opened for writing
    bool created = false;   // the open made the file
    bool aside = false;     // the old file lies under `old`
    bool failed = false;    // a write or cut came short
    int why = 0;            // errno of the first failure
    std::string path;       // the file's host path
    std::string old;        // where the old file lies
};
Replacing g_replacing[kHostFileSlots];

// The hidden name the old file moves to: a leading '.' keeps it out of the
// game's listings, which take 8.3 names only.
std::string aside_path_of(const std::string &path) {
    const size_t slash = path.rfind('/');
    return path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".zan64-old";
}

void fail(Replacing &r, int why) {
    if (!r.failed) r.why = why;
    r.failed = true;
}

// Moves the old file of the path aside and opens a new empty one in its place
// with the flags: its descriptor, or -1 with the old file back in place.
int replace_file(Replacing &r, int flags) {
    r.old = aside_path_of(r.path);
    if (::rename(r.path.c_str(), r.old.c_str()) != 0) return -1;
    const int fd =
        open(r.path.c_str(), (flags & O_ACCMODE) | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        const int why = errno;
        ::rename(r.old.c_str(), r.path.c_str());
        errno = why;
        return -1;
    }
    r.aside = true;
    return fd;
}

// At closing: the old file dropped, or after a failure put back (or the file
// the open made removed); a failure is told on standard error, the game
// having no words for it.
void end_replacing(int32_t slot) {
    Replacing &r = g_replacing[slot];
    close(g_files[slot]);
    g_files[slot] = -1;
    if (r.failed && (r.aside || r.created)) {
        const bool back = r.aside && ::rename(r.old.c_str(), r.path.c_str()) == 0;
        if (!r.aside) unlink(r.path.c_str());
        std::fprintf(stderr, "zan64: %s could not be written whole (%s); %s\n", r.path.c_str(),
                     std::strerror(r.why),
                     back      ? "the file is kept as it was"
                     : r.aside ? "the file as it was lies beside it, hidden"
                               : "no file was made");
    } else if (r.aside) {
        unlink(r.old.c_str());
    }
    r = Replacing{};
}

}  // namespace

int32_t hm_set_datadir(const char *path) {
    if (!path) return -1;
    size_t len = strnlen(path, kHostDataDirMax + 1);
    if (len == 0 || len > kHostDataDirMax) return -1;
    while (len > 1 && path[len - 1] == '/') --len;
    std::memcpy(g_datadir, path, len);
    g_datadir[len] = 0;
    files_init();
    return 0;
}

int32_t host_file_open(const char *dos_path, int32_t access, int32_t create, int32_t truncate) {
    files_init();
    char path[kHostPathMax];
    if (!path_of(dos_path, path, sizeof path)) return -1;
    int32_t slot = 0;
    while (slot < kHostFileSlots && g_files[slot] >= 0) ++slot;
    if (slot == kHostFileSlots) return -1;
    int flags = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
    if (create) flags |= O_CREAT;
    if (truncate) flags |= O_TRUNC;
    Replacing &r = g_replacing[slot];
    r = Replacing{};
    r.writable = access != 0;
    r.path = path;
    struct stat before;
    const bool existed = lstat(path, &before) == 0;
    r.created = r.writable && create && !existed;
    // Opened without blocking so that a named pipe in the folder cannot hang
    // the game, and no folder, pipe or socket is taken (a device such as a
    // full disk's stand-in answers each read and write at once, as a file
    // does); blocking is restored at once for the plain reads and writes.
    int fd = r.writable && truncate && existed && S_ISREG(before.st_mode) && before.st_size > 0
                 ? replace_file(r, flags)
                 : open(path, flags | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        r = Replacing{};
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode) ||
        S_ISSOCK(st.st_mode)) {
        close(fd);
        if (r.aside) ::rename(r.old.c_str(), r.path.c_str());
        r = Replacing{};
        return -1;
    }
    int fl = fcntl(fd, F_GETFL);
    if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    g_files[slot] = fd;
    return slot;
}

int32_t host_file_read(int32_t slot, void *buffer, uint32_t count) {
    int fd = slot_fd(slot);
    if (fd < 0 || (!buffer && count)) return -1;
    // The result is signed 32-bit: one call moves at most 2^31 - 1 bytes.
    ssize_t n = read(fd, buffer, std::min<uint32_t>(count, INT32_MAX));
    return n < 0 ? -1 : static_cast<int32_t>(n);
}

int32_t host_file_write(int32_t slot, const void *data, uint32_t count) {
    int fd = slot_fd(slot);
    if (fd < 0 || (!data && count)) return -1;
    const uint32_t want = std::min<uint32_t>(count, INT32_MAX);
    ssize_t n = write(fd, data, want);
    if (n < 0 || static_cast<uint32_t>(n) < want) fail(g_replacing[slot], n < 0 ? errno : ENOSPC);
    return n < 0 ? -1 : static_cast<int32_t>(n);
}

int32_t host_file_seek(int32_t slot, int32_t offset, int32_t origin) {
    int fd = slot_fd(slot);
    if (fd < 0) return -1;
    // The target is worked out first, so a refused seek leaves the position
    // where it was instead of moving it beyond what the game can address.
    int64_t base = 0;
    if (origin == 1) {
        off_t cur = lseek(fd, 0, SEEK_CUR);
        if (cur < 0) return -1;
        base = cur;
    } else if (origin == 2) {
        struct stat st;
        if (fstat(fd, &st) != 0) return -1;
        base = st.st_size;
    }
    int64_t target = base + offset;
    if (target < 0 || target >= kPosLimit) return -1;
    off_t pos = lseek(fd, static_cast<off_t>(target), SEEK_SET);
    return pos < 0 ? -1 : static_cast<int32_t>(pos);
}

int32_t host_file_size(int32_t slot) {
    int fd = slot_fd(slot);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size >= kPosLimit) return -1;
    return static_cast<int32_t>(st.st_size);
}

int32_t host_file_truncate(int32_t slot) {
    int fd = slot_fd(slot);
    if (fd < 0) return -1;
    off_t pos = lseek(fd, 0, SEEK_CUR);
    if (pos < 0) return -1;
    Replacing &r = g_replacing[slot];
    struct stat st;
    if (pos == 0 && r.writable && !r.aside && !r.created && fstat(fd, &st) == 0 && st.st_size > 0) {
        // Emptied from its start: written over as a new file (see Replacing).
        const int fresh = replace_file(r, fcntl(fd, F_GETFL));
        if (fresh < 0) return -1;
        int fl = fcntl(fresh, F_GETFL);
        if (fl >= 0) fcntl(fresh, F_SETFL, fl & ~O_NONBLOCK);
        close(fd);
        g_files[slot] = fresh;
        return 0;
    }
    if (ftruncate(fd, pos) != 0) {
        fail(r, errno);
        return -1;
    }
    return 0;
}

int32_t host_file_close(int32_t slot) {
    if (slot_fd(slot) < 0) return -1;
    end_replacing(slot);
    return 0;
}

int32_t host_file_exists(const char *dos_path) {
    char path[kHostPathMax];
    struct stat st;
    if (!path_of(dos_path, path, sizeof path) || stat(path, &st) != 0) return 0;
    return S_ISREG(st.st_mode) ? 1 : 0;
}

int32_t host_file_delete(const char *dos_path) {
    char path[kHostPathMax];
    if (!path_of(dos_path, path, sizeof path)) return -1;
    return unlink(path) == 0 ? 0 : -1;
}

int32_t host_dir_list(const char *subfolder, const char *pattern, HostDirEntry *out, int32_t max) {
    if (!out || max <= 0 || g_datadir[0] == 0) return 0;
    char folder[kHostPathMax];
    if (!subfolder || !subfolder[0]) {
        std::memcpy(folder, g_datadir, std::strlen(g_datadir) + 1);
    } else if (!path_of(subfolder, folder, sizeof folder)) {
        return 0;
    }
    if (!pattern || !pattern[0]) pattern = "*.*";
    if (std::strpbrk(pattern, "/\\")) return 0;
    bool all = std::strcmp(pattern, "*.*") == 0 || std::strcmp(pattern, "*") == 0;
    DIR *d = opendir(folder);
    if (!d) return 0;
    size_t flen = std::strlen(folder);
    char path[kHostPathMax];
    std::memcpy(path, folder, flen);
    path[flen] = '/';
    int32_t count = 0;
    while (count < max) {
        const dirent *e = readdir(d);
        if (!e) break;
        size_t nlen = std::strlen(e->d_name);
        if (flen + 1 + nlen > kHostPathMax - 1) continue;
        std::memcpy(path + flen + 1, e->d_name, nlen + 1);
        struct stat st;
        if (stat(path, &st) != 0 || S_ISDIR(st.st_mode)) continue;
        if (!is_83_listing_name(e->d_name)) continue;
        if (!all && !host_wild_match(pattern, e->d_name)) continue;
        HostDirEntry &entry = out[count++];
        for (size_t i = 0; i <= nlen; ++i) entry.name[i] = upper(e->d_name[i]);
    }
    closedir(d);
    std::sort(out, out + count, [](const HostDirEntry &a, const HostDirEntry &b) {
        return std::strcmp(a.name, b.name) < 0;
    });
    return count;
}

void close_files() {
    if (!g_files_init) return;
    for (int32_t slot = 0; slot < kHostFileSlots; ++slot)
        if (g_files[slot] >= 0) end_replacing(slot);
}

void host_files_reset() {
    close_files();
    g_files_init = false;
    g_datadir[0] = 0;
}

bool host_read_exact(int fd, void *to, uint64_t n) {
    auto *p = static_cast<uint8_t *>(to);
    for (uint64_t got = 0; got < n;) {
        const ssize_t r = read(fd, p + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        got += static_cast<uint64_t>(r);
    }
    return true;
}

int host_open_regular(int dirfd, const char *name, bool nofollow, uint64_t *size, HostRead *why) {
    *size = 0;
    *why = HostRead::Unreadable;
    if (name == nullptr || name[0] == 0) {
        *why = HostRead::Missing;
        return -1;
    }
    const int fd =
        openat(dirfd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | (nofollow ? O_NOFOLLOW : 0));
    if (fd < 0) {
        const int e = errno;
        if (e == ENOENT || e == ENOTDIR) {
            *why = HostRead::Missing;
        } else if (nofollow && e == ELOOP) {
            *why = HostRead::NotRegular;  // the name itself is a link
        } else if (e == ENXIO || e == ENODEV) {
            *why = HostRead::NotRegular;  // a socket or a device without a driver
        }
        errno = e;
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        const int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    if (!S_ISREG(st.st_mode) || st.st_size < 0) {
        close(fd);
        *why = HostRead::NotRegular;
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    *size = static_cast<uint64_t>(st.st_size);
    *why = HostRead::Ok;
    return fd;
}

HostRead host_read_whole(int dirfd, const char *name, bool nofollow, uint64_t limit, uint8_t **out,
                         size_t *out_size) {
    *out = nullptr;
    *out_size = 0;
    uint64_t size = 0;
    HostRead why = HostRead::Unreadable;
    const int fd = host_open_regular(dirfd, name, nofollow, &size, &why);
    if (fd < 0) return why;
    if (size > limit || size >= SIZE_MAX) {
        close(fd);
        return HostRead::TooLarge;
    }
    // The size measured at the open is what is read: a file that grows
    // meanwhile costs no more.
    auto *bytes = static_cast<uint8_t *>(std::malloc(static_cast<size_t>(size) + 1));
    const bool whole = bytes != nullptr && host_read_exact(fd, bytes, size);
    close(fd);
    if (!whole) {
        std::free(bytes);
        return HostRead::Unreadable;
    }
    bytes[size] = 0;
    *out = bytes;
    *out_size = static_cast<size_t>(size);
    return HostRead::Ok;
}

const char *host_read_why(HostRead why) {
    switch (why) {
        case HostRead::Ok:
            return "was read";
        case HostRead::Missing:
            return "does not exist";
        case HostRead::NotRegular:
            return "is not a regular file";
        case HostRead::TooLarge:
            return "is too large";
        case HostRead::Unreadable:
            break;
    }
    return "cannot be read";
}

bool host_write_exact(int fd, const void *from, uint64_t n) {
    const auto *p = static_cast<const uint8_t *>(from);
    for (uint64_t done = 0; done < n;) {
        const ssize_t w = write(fd, p + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<uint64_t>(w);
    }
    return true;
}

bool write_whole_at(int dirfd, const char *name, const void *bytes, size_t size, bool exclusive) {
    // Without blocking: a named pipe in the name's place (no reader) is
    // refused at once, and only a regular file is written.
    const int fd = openat(
        dirfd, name,
        O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (exclusive ? O_EXCL : O_TRUNC),
        0644);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return false;
    }
    bool ok = host_write_exact(fd, bytes, size) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    return ok;
}

bool write_atomically(const char *path, const void *bytes, size_t size, MoveFn move) {
    const std::string tmp = std::string(path) + ".tmp";
    if (!write_whole_at(AT_FDCWD, tmp.c_str(), bytes, size, false) ||
        (move ? move : ::rename)(tmp.c_str(), path) != 0) {
        const int why = errno;  // the caller may report it
        unlink(tmp.c_str());
        errno = why;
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
