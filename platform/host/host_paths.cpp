#include "platform/host/host_paths.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host_files.h"

char g_datadir[kHostPathMax] = "";

namespace {

unsigned char ascii_upper(unsigned char c) {
    return c >= 'a' && c <= 'z' ? c - 0x20 : c;
}

// Windows-1252 letters folded to upper case: ASCII, the Latin-1 range (not the
// multiplication and division signs, not sharp s) and the four letters that
// Windows-1252 keeps in 0x80..0x9F.
unsigned char cp1252_upper(unsigned char c) {
    if (c >= 'a' && c <= 'z') return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    switch (c) {
        case 0x9A:
            return 0x8A;  // s caron
        case 0x9C:
            return 0x8C;  // oe
        case 0x9E:
            return 0x8E;  // z caron
        case 0xFF:
            return 0x9F;  // y diaeresis
        default:
            return c;
    }
}

bool is_sep(char c) {
    return c == '/' || c == '\\';
}

}  // namespace

int ascii_casecmp(const char *a, const char *b) {
    const auto *x = reinterpret_cast<const unsigned char *>(a);
    const auto *y = reinterpret_cast<const unsigned char *>(b);
    for (;; ++x, ++y) {
        int d = ascii_upper(*x) - ascii_upper(*y);
        if (d != 0 || *x == 0) return d;
    }
}

bool is_device_name(const char *component, size_t len) {
    if (len == 0 || component[0] == '.') return false;
    size_t n = 0;
    while (n < len && component[n] != '.') ++n;
    while (n > 0 && component[n - 1] == ' ') --n;
    char u[4];
    if (n != 3 && n != 4) return false;
    for (size_t i = 0; i < n; ++i) u[i] = static_cast<char>(ascii_upper(component[i]));
    if (n == 3) {
        static constexpr const char *kNames[] = {"CON", "PRN", "AUX", "NUL"};
        for (const char *d : kNames)
            if (std::memcmp(u, d, 3) == 0) return true;
        return false;
    }
    return (std::memcmp(u, "COM", 3) == 0 || std::memcmp(u, "LPT", 3) == 0) && u[3] >= '1' &&
           u[3] <= '9';
}

bool is_83_listing_name(const char *name) {
    size_t len = std::strlen(name);
    if (len == 0 || len > 12) return false;
    for (size_t i = 0; i < len; ++i) {
        auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x21 || c > 0x7E) return false;
    }
    const char *dot = std::strchr(name, '.');
    if (!dot) return len <= 8;
    size_t base = static_cast<size_t>(dot - name);
    return base <= 8 && len - base - 1 <= 3 && !std::strchr(dot + 1, '.');
}

bool host_wild_match(const char *pattern, const char *name) {
    const auto *p = reinterpret_cast<const unsigned char *>(pattern);
    const auto *n = reinterpret_cast<const unsigned char *>(name);
    const unsigned char *star = nullptr;       // pattern just after the last '*'
    const unsigned char *star_name = nullptr;  // name position that '*' covers up to
    while (*n) {
        if (*p == '*') {
            star = ++p;
            star_name = n;
        } else if (*p && (*p == '?' || cp1252_upper(*p) == cp1252_upper(*n))) {
            ++p;
            ++n;
        } else if (star) {
            // Let the last '*' take one more byte and try again from there.
            p = star;
            n = ++star_name;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    return *p == 0;
}

namespace host_paths_cpp {
namespace {

// ---- The folders' name index ------------------------------------------------------
//
// A lookup by name used to list the folder each time (158 listings to open
// the DOS edition, one for the system font at every reset of the Windows
// emulation). Each folder looked in now keeps an index of its entries by
// name folded to upper case, made by one listing and kept while the folder
// stays the same: an inotify watch set before the listing reports every
// entry made, removed or renamed in it (and the folder's own removal or
// move), and the folder path must still name the same folder (device and
// inode) at each lookup, so that a folder above it renamed or replaced is
// noticed too. Where the watch cannot be set (no inotify, its limits
// reached) the folder is listed at every lookup, as before.

constexpr size_t kIndexedFolders = 16;  // kept at once; the least recently used goes
constexpr uint32_t kWatchMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

// The entries of one folded name: the byte-wise smallest name that is not a
// folder and the smallest that is (either may be empty). An entry whose
// kind the listing does not give (a link, or a file system without kinds)
// is tested by stat at the listing, as the lookup did.
struct IndexEntry {
    std::string folded;
    std::string file;
    std::string dir;
};

struct FolderIndex {
    std::string path;  // trimmed, no trailing '/'
    dev_t dev = 0;
    ino_t ino = 0;
    int watch = -1;
    bool valid = false;
    uint64_t used = 0;                // lookup number of the last use
    std::vector<IndexEntry> entries;  // sorted by folded name
};

struct NameIndex {
    int fd = -2;  // the inotify descriptor; -2 not tried yet, -1 unavailable
    uint64_t lookups = 0;
    uint64_t listings = 0;
    std::vector<FolderIndex> folders;
};
NameIndex g_index;

std::string folded(const char *name) {
    std::string out(name);
    for (char &c : out) c = static_cast<char>(ascii_upper(static_cast<unsigned char>(c)));
    return out;
}

// Takes what the watches reported: every folder with a change is listed
// again at its next lookup.
void drain_changes() {
    if (g_index.fd < 0) return;
    alignas(inotify_event) char buf[4096];
    for (;;) {
        const ssize_t n = read(g_index.fd, buf, sizeof buf);
        if (n <= 0) return;
        for (ssize_t at = 0; at < n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(buf + at);
            for (FolderIndex &f : g_index.folders) {
                if (e->mask & IN_Q_OVERFLOW) {
                    f.valid = false;
                } else if (f.watch == e->wd) {
                    f.valid = false;
                    if (e->mask & IN_IGNORED) f.watch = -1;  // the watch is gone
                }
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
}

// Lists the folder into its index (path holds the folder and room for a
// name after it): false when it cannot be read.
bool list_folder(FolderIndex &f, char *path, size_t flen) {
    ++g_index.listings;
    f.valid = false;
    f.entries.clear();
    path[flen] = 0;
    DIR *d = opendir(path);
    if (!d) return false;
    path[flen] = '/';
    while (const dirent *e = readdir(d)) {
        const size_t nlen = std::strlen(e->d_name);
        if (flen + 1 + nlen > kHostPathMax - 1) continue;
        bool is_dir = e->d_type == DT_DIR;
        if (e->d_type != DT_DIR && e->d_type != DT_REG) {
            std::memcpy(path + flen + 1, e->d_name, nlen + 1);
            struct stat st;
            if (stat(path, &st) != 0) continue;
            is_dir = S_ISDIR(st.st_mode);
        }
        f.entries.push_back(
            IndexEntry{folded(e->d_name), is_dir ? "" : e->d_name, is_dir ? e->d_name : ""});
    }
    closedir(d);
    path[flen] = 0;
    // One entry a folded name, with the smallest of each kind.
    std::sort(f.entries.begin(), f.entries.end(),
              [](const IndexEntry &a, const IndexEntry &b) { return a.folded < b.folded; });
    size_t kept = 0;
    for (size_t i = 0; i < f.entries.size(); ++i) {
        IndexEntry &e = f.entries[i];
        if (kept > 0 && f.entries[kept - 1].folded == e.folded) {
            IndexEntry &k = f.entries[kept - 1];
            if (!e.file.empty() && (k.file.empty() || e.file < k.file)) k.file = std::move(e.file);
            if (!e.dir.empty() && (k.dir.empty() || e.dir < k.dir)) k.dir = std::move(e.dir);
            continue;
        }
        if (kept != i) f.entries[kept] = std::move(e);
        ++kept;
    }
    f.entries.resize(kept);
    f.valid = f.watch >= 0;
    return true;
}

// The index of the folder (path holds it trimmed, flen bytes), listed when
// it is new or changed, else null when it cannot be read.
const FolderIndex *folder_index(char *path, size_t flen) {
    if (g_index.fd == -2) g_index.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    drain_changes();
    ++g_index.lookups;
    path[flen] = 0;
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    FolderIndex *f = nullptr;
    for (FolderIndex &k : g_index.folders)
        if (k.path.size() == flen && std::memcmp(k.path.data(), path, flen) == 0) f = &k;
    if (f != nullptr && (f->dev != st.st_dev || f->ino != st.st_ino)) {
        // Another folder under the same path: watched afresh.
        if (f->watch >= 0) inotify_rm_watch(g_index.fd, f->watch);
        f->watch = -1;
        f->valid = false;
    }
    if (f == nullptr) {
        if (g_index.folders.size() >= kIndexedFolders) {
            auto oldest = std::min_element(
                g_index.folders.begin(), g_index.folders.end(),
                [](const FolderIndex &a, const FolderIndex &b) { return a.used < b.used; });
            if (oldest->watch >= 0) inotify_rm_watch(g_index.fd, oldest->watch);
            g_index.folders.erase(oldest);
        }
        g_index.folders.emplace_back();
        f = &g_index.folders.back();
        f->path.assign(path, flen);
    }
    f->used = g_index.lookups;
    f->dev = st.st_dev;
    f->ino = st.st_ino;
    if (f->valid) return f;
    if (f->watch < 0 && g_index.fd >= 0)
        f->watch = inotify_add_watch(g_index.fd, path, kWatchMask | IN_ONLYDIR);
    return list_folder(*f, path, flen) ? f : nullptr;
}

// The folder's entry for the name without regard to ASCII case: the
// byte-wise smallest matching entry that is not a folder, and the smallest
// that is a folder (either may be left empty). False when the folder cannot
// be read or is too long. `path` receives the trimmed folder, its length in
// `flen`.
bool scan_name(const char *folder, const char *name, char *path, size_t &flen,
               char (&best_file)[256], char (&best_dir)[256]) {
    best_file[0] = best_dir[0] = 0;
    flen = strnlen(folder, kHostPathMax);
    if (flen >= kHostPathMax) return false;
    std::memcpy(path, folder, flen);
    while (flen > 1 && path[flen - 1] == '/') --flen;
    path[flen] = 0;
    const FolderIndex *f = folder_index(path, flen);
    path[flen] = 0;
    if (f == nullptr) return false;
    const std::string key = folded(name);
    const auto at =
        std::lower_bound(f->entries.begin(), f->entries.end(), key,
                         [](const IndexEntry &e, const std::string &k) { return e.folded < k; });
    if (at == f->entries.end() || at->folded != key) return true;
    // Names longer than the answer's room cannot be joined to a path anyway.
    if (at->file.size() < sizeof best_file)
        std::memcpy(best_file, at->file.c_str(), at->file.size() + 1);
    if (at->dir.size() < sizeof best_dir)
        std::memcpy(best_dir, at->dir.c_str(), at->dir.size() + 1);
    return true;
}

// out = folder + "/" + entry when it fits in size bytes.
bool join(const char *folder, size_t flen, const char *entry, char *out, size_t size) {
    size_t elen = std::strlen(entry);
    if (flen + 1 + elen + 1 > size) return false;
    std::memcpy(out, folder, flen);
    out[flen] = '/';
    std::memcpy(out + flen + 1, entry, elen + 1);
    return true;
}

}  // namespace
}  // namespace host_paths_cpp

uint64_t hm_folder_listings() {
    return host_paths_cpp::g_index.listings;
}

void hm_folder_index_reset() {
    using host_paths_cpp::g_index;
    if (g_index.fd >= 0) close(g_index.fd);
    g_index = host_paths_cpp::NameIndex{};
}

int32_t hm_find_name(const char *folder, const char *name, int32_t want_folder, char *out,
                     int32_t size) {
    if (!folder || !name || !out || size <= 0) return 0;
    char path[kHostPathMax], best_file[256], best_dir[256];
    size_t flen = 0;
    if (!host_paths_cpp::scan_name(folder, name, path, flen, best_file, best_dir)) return 0;
    const char *best = want_folder == 1 ? best_dir : best_file;
    if (best[0] == 0) return 0;
    return host_paths_cpp::join(path, flen, best, out, static_cast<size_t>(size)) ? 1 : 0;
}

int32_t hm_refused_dir(const char *path) {
    if (!path) return 1;
    size_t len = strnlen(path, kHostPathMax);
    if (len >= kHostPathMax) return 1;
    char p[kHostPathMax];
    for (size_t i = 0; i < len; ++i) p[i] = path[i] == '\\' ? '/' : path[i];
    while (len > 0 && p[len - 1] == '/') --len;
    p[len] = 0;
    static constexpr char kRefused[] = "/original/zanwin";
    constexpr size_t kLen = sizeof kRefused - 1;
    return len >= kLen && ascii_casecmp(p + len - kLen, kRefused) == 0 ? 1 : 0;
}

bool path_of(const char *dos_path, char *out, size_t size) {
    if (!dos_path || g_datadir[0] == 0) return false;
    size_t len = strnlen(dos_path, kHostDosPathMax + 1);
    if (len == 0 || len > kHostDosPathMax) return false;
    if (is_sep(dos_path[0])) return false;
    for (size_t i = 0; i < len; ++i) {
        auto c = static_cast<unsigned char>(dos_path[i]);
        if (c < 0x20 || c >= 0x7F || std::strchr("\"*:<>?|", c)) return false;
    }
    if (std::strstr(dos_path, "..")) return false;
    for (size_t i = 0; i < len;) {
        size_t j = i;
        while (j < len && !is_sep(dos_path[j])) ++j;
        if (is_device_name(dos_path + i, j - i)) return false;
        i = j + 1;
    }

    char cur[kHostPathMax];
    size_t clen = std::strlen(g_datadir);
    if (clen >= kHostPathMax) return false;
    std::memcpy(cur, g_datadir, clen + 1);
    for (size_t i = 0; i < len;) {
        size_t j = i;
        while (j < len && !is_sep(dos_path[j])) ++j;
        if (j > i) {
            char comp[kHostDosPathMax + 1];
            std::memcpy(comp, dos_path + i, j - i);
            comp[j - i] = 0;
            // Looked up as a file first, then as a folder (one scan serves both).
            char folder[kHostPathMax], best_file[256], best_dir[256], found[kHostPathMax];
            size_t flen = 0;
            using host_paths_cpp::join;
            bool hit = host_paths_cpp::scan_name(cur, comp, folder, flen, best_file, best_dir) &&
                       ((best_file[0] && join(folder, flen, best_file, found, sizeof found)) ||
                        (best_dir[0] && join(folder, flen, best_dir, found, sizeof found)));
            if (hit) {
                clen = std::strlen(found);
                std::memcpy(cur, found, clen + 1);
            } else {
                // Not there (yet): the name as the game wrote it, so a new
                // file gets exactly that name.
                if (clen + 1 + (j - i) > kHostPathMax - 1) return false;
                cur[clen] = '/';
                std::memcpy(cur + clen + 1, comp, j - i + 1);
                clen += 1 + (j - i);
            }
        }
        i = j + 1;
    }
    if (clen + 1 > size) return false;
    std::memcpy(out, cur, clen + 1);
    return true;
}
