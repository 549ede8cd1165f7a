#include "app/app_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app_files.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_text.h"
#include "platform/host/host_window.h"

int g_si_fd = -1;

namespace {

// The longest owner line kept (fgets of 1,024 bytes kept 1,023).
constexpr size_t kOwnerLineMax = 1023;

int g_raise_fd = -1;
HostHook g_raise_hook = nullptr;

std::string si_path(const char *dir, const char *name) {
    return std::string(dir) + "/" + name;
}

// Nothing happens when the file cannot be written: the lock stays held all the same.
void si_write_owner(const char *dir, const std::string &text) {
    write_whole_at(AT_FDCWD, si_path(dir, kOwnerName).c_str(), text.data(), text.size(), false);
}

// The socket address of the settings folder's raise socket. A folder too long
// for the address is reached through its descriptor (dirfd stays open for the
// caller to close after bind or connect).
bool si_address(const char *dir, sockaddr_un *addr, int *dirfd) {
    *dirfd = -1;
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    std::string path = si_path(dir, kRaiseName);
    if (path.size() >= sizeof addr->sun_path) {
        *dirfd = open(dir, O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (*dirfd < 0) return false;
        path = "/proc/self/fd/" + std::to_string(*dirfd) + "/" + kRaiseName;
        if (path.size() >= sizeof addr->sun_path) return false;
    }
    std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Listens for raise requests; only the lock holder gets here, so a socket
// left by a copy that ended can be replaced safely.
void si_listen(const char *dir) {
    sockaddr_un addr;
    int dirfd = -1;
    if (si_address(dir, &addr, &dirfd)) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        unlink(si_path(dir, kRaiseName).c_str());
        const mode_t old = umask(077);
        const bool ok = fd >= 0 &&
                        bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
                        listen(fd, 4) == 0;
        umask(old);
        if (ok)
            g_raise_fd = fd;
        else if (fd >= 0)
            close(fd);
    }
    if (dirfd >= 0) close(dirfd);
}

// Up to four lines of at most 1,023 bytes each, cut at their line feed. An
// owner file that is not a regular file (a named pipe) or is larger than
// four such lines reads as empty.
void si_read_owner(const char *dir, std::string (&lines)[4]) {
    constexpr uint64_t kOwnerMax = 4 * 1024;
    uint8_t *text = nullptr;
    size_t size = 0;
    if (read_file_at(AT_FDCWD, si_path(dir, kOwnerName).c_str(), false, kOwnerMax, &text, &size) !=
        0)
        return;
    const char *at = reinterpret_cast<const char *>(text);
    const char *end = at + size;
    for (std::string &line : lines) {
        if (at >= end) break;
        const char *lf = static_cast<const char *>(std::memchr(at, '\n', end - at));
        const char *stop = lf ? lf : end;
        line.assign(at, std::min<size_t>(stop - at, kOwnerLineMax));
        at = lf ? lf + 1 : end;
    }
    std::free(text);
}

}  // namespace

int si_take_lock(const char *dir, const char *app_path) {
    if (!dir || !dir[0]) return 0;
    make_folder(dir);  // an error shows when the lock file cannot be opened
    // Never waits on a named pipe in the lock's place; only a regular file locks.
    const int fd =
        open(si_path(dir, kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    struct stat st;
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        return 0;
    }
    if (fd < 0) return 0;  // runs without single-instance protection
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        return held ? 1 : 0;
    }
    g_si_fd = fd;
    si_write_owner(dir, std::to_string(static_cast<long>(getpid())) + "\n" + app_path + "\n\n\n");
    si_listen(dir);
    return 0;
}

void si_second_start(const char *dir, const char *app_path) {
    std::string lines[4];
    si_read_owner(dir, lines);
    if (!lines[1].empty() && lines[1] != app_path) {
        const std::string text = "zan64 is already running from another folder:\n\n" + lines[1] +
                                 "\n\nClose that zan64 before starting this copy. After OK, the "
                                 "running zan64 comes to the front.";
        hm_message_box(text.c_str(), "Zanovia 64bit", 0x40);
    } else if (!lines[2].empty()) {
        // The game's own texts are Windows-1252.
        hm_message_box(from_cp1252(lines[2].c_str()).c_str(), from_cp1252(lines[3].c_str()).c_str(),
                       0x10);
    }
    if (std::atol(lines[0].c_str()) > 0) si_ask_raise(dir);
}

void si_owner_complete(const char *dir, const char *app_path, const char *message,
                       const char *caption) {
    if (g_si_fd < 0 || !dir || !dir[0]) return;
    si_write_owner(dir, std::to_string(static_cast<long>(getpid())) + "\n" + app_path + "\n" +
                            message + "\n" + caption + "\n");
}

int si_raise_fd() {
    return g_raise_fd;
}

int si_serve() {
    int served = 0;
    while (g_raise_fd >= 0) {
        const int c = accept4(g_raise_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) {
            if (errno == EINTR) continue;
            break;
        }
        ucred who{};
        socklen_t len = sizeof who;
        const bool same_user =
            getsockopt(c, SOL_SOCKET, SO_PEERCRED, &who, &len) == 0 && who.uid == geteuid();
        close(c);
        if (!same_user) continue;
        ++served;
        if (g_raise_hook) g_raise_hook();
    }
    return served;
}

void si_set_raise_hook(HostHook hook) {
    g_raise_hook = hook;
}

void si_watch() {
    si_set_raise_hook(+[] { host_backend().activate(); });
    host_watch_fd(
        g_raise_fd, +[] { si_serve(); });
}

int si_ask_raise(const char *dir) {
    sockaddr_un addr;
    int dirfd = -1;
    int rc = -1;
    if (si_address(dir, &addr, &dirfd)) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0) rc = 0;
        if (fd >= 0) close(fd);
    }
    if (dirfd >= 0) close(dirfd);
    return rc;
}

void si_release() {
    if (g_raise_fd >= 0) close(g_raise_fd);
    g_raise_fd = -1;
    if (g_si_fd >= 0) close(g_si_fd);
    g_si_fd = -1;
}
