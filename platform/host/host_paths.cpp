#include "platform/host/host_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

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

namespace {

// One scan of the folder for the name without regard to ASCII case: the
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
    DIR *d = opendir(path);
    if (!d) return false;
    path[flen] = '/';
    while (const dirent *e = readdir(d)) {
        if (ascii_casecmp(e->d_name, name) != 0) continue;
        size_t nlen = std::strlen(e->d_name);
        if (flen + 1 + nlen > kHostPathMax - 1) continue;
        std::memcpy(path + flen + 1, e->d_name, nlen + 1);
        struct stat st;
        if (stat(path, &st) != 0) continue;
        char *best = S_ISDIR(st.st_mode) ? best_dir : best_file;
        if (best[0] == 0 || std::strcmp(e->d_name, best) < 0)
            std::memcpy(best, e->d_name, nlen + 1);
    }
    closedir(d);
    path[flen] = 0;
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

int32_t hm_find_name(const char *folder, const char *name, int32_t want_folder, char *out,
                     int32_t size) {
    if (!folder || !name || !out || size <= 0) return 0;
    char path[kHostPathMax], best_file[256], best_dir[256];
    size_t flen = 0;
    if (!scan_name(folder, name, path, flen, best_file, best_dir)) return 0;
    const char *best = want_folder == 1 ? best_dir : best_file;
    if (best[0] == 0) return 0;
    return join(path, flen, best, out, static_cast<size_t>(size)) ? 1 : 0;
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
            bool hit = scan_name(cur, comp, folder, flen, best_file, best_dir) &&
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
