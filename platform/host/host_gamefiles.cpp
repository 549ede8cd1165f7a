/*
 * Reads the player's game files from two kinds of place: a DOS source, which is either a folder or
 * an open ZIP archive, and the data folder. hm_set_dos_source fixes the DOS source in the g_dos_*
 * globals, and host_dos_read answers 1 until that has succeeded. The read functions accept plain
 * 8.3 names only, so a name can carry no folder part, and they look it up in the folder or under
 * the ZIP prefix. Sizes are checked before any byte goes into a caller's buffer. The system font
 * is looked up on first use, and its block stays owned by g_system_font.
 */
#include "platform/host/host_gamefiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/host.h"
#include "platform/host/host_paths.h"
#include "platform/host/host_text.h"

int32_t g_dos_has_zip = 0;
ZipArchive g_dos_zip{};
char g_dos_dir[kHostPathMax] = "";
char g_dos_prefix[256] = "";
char g_dos_where[kHostPathMax] = "";
HostSystemFont g_system_font;

namespace {

constexpr uint64_t kSizeLimit = 0x80000000ull;  // 2^31

// The ranges are spelled out, so the locale has no say and bytes above 0x7F fail. The terminating
// NUL fails too, which is what ends the counting loops in host_plain_83.
bool gf_char_83(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           c == '-';
}

// 0 with the descriptor and size of a regular file; else -1 (a named pipe
// or a device in its place is never waited on).
int gf_open_sized(const char *path, int *fd, uint64_t *size) {
    HostRead why = HostRead::Ok;
    *fd = host_open_regular(AT_FDCWD, path, false, size, &why);
    return *fd < 0 ? -1 : 0;
}

uint8_t *gf_font_from(const char *folder, uint32_t *len) {
    char path[kHostPathMax];
    if (!folder[0] || hm_find_name(folder, "vgasys.fon", 0, path, sizeof path) != 1) return nullptr;
    return read_alloc(path, len);
}

}  // namespace

// "ZAN.EXE" counts base 3 and ext 3 and passes. "a.b.c" stops at the second dot and fails, and "."
// and ".." fail with a base of 0.
bool host_plain_83(const char *name) {
    if (!name) return false;
    size_t base = 0;
    while (gf_char_83(name[base])) ++base;
    if (base < 1 || base > 8) return false;
    if (name[base] == 0) return true;
    if (name[base] != '.') return false;
    size_t ext = 0;
    while (gf_char_83(name[base + 1 + ext])) ++ext;
    return ext >= 1 && ext <= 3 && name[base + 1 + ext] == 0;
}

int32_t hm_set_dos_source(const char *path, const uint8_t *zip, uint32_t size) {
    // The old source goes first, so after any failure below no source is set at all, rather than
    // the previous one.
    if (g_dos_has_zip) zip_close(&g_dos_zip);
    g_dos_has_zip = 0;
    g_dos_dir[0] = g_dos_prefix[0] = g_dos_where[0] = 0;
    if (!path || !path[0]) return 0;
    const size_t plen = strnlen(path, kHostPathMax);
    if (plen >= kHostPathMax) return -1;
    if (zip) {
        if (zip_open(&g_dos_zip, zip, size, nullptr, 0) != 0) return -1;
        int32_t prefix = 0;
        int32_t idx = zip_find_base(&g_dos_zip, "zan.exe", &prefix);
        // Only -1 leads to the second name; any other negative answer for "zan.exe" ends in
        // failure. A prefix of 255 bytes just fits g_dos_prefix with its NUL.
        if (idx == -1) idx = zip_find_base(&g_dos_zip, "zan_unp.exe", &prefix);
        if (idx < 0 || prefix > 255) {
            zip_close(&g_dos_zip);
            return -1;
        }
        std::memcpy(g_dos_prefix, g_dos_zip.entries[idx].name, static_cast<size_t>(prefix));
        g_dos_prefix[prefix] = 0;
        g_dos_has_zip = 1;
    } else {
        std::memcpy(g_dos_dir, path, plen + 1);
    }
    const std::string where = host_utf8_to_cp1252_lossy(path, plen);
    std::snprintf(g_dos_where, sizeof g_dos_where, "%s", where.c_str());
    return 0;
}

int32_t host_dos_read(const char *name, void *buffer, uint32_t expected) {
    if (!g_dos_has_zip && !g_dos_dir[0]) return 1;
    if (!host_plain_83(name)) return 2;
    if (g_dos_has_zip) {
        // The longest case is a prefix of 255 bytes, a name of 12 (8 + '.' + 3) and the NUL: 268
        // bytes.
        char full[271];
        if (std::snprintf(full, sizeof full, "%s%s", g_dos_prefix, name) >=
            static_cast<int>(sizeof full))
            return 2;
        const int32_t idx = zip_find(&g_dos_zip, full);
        if (idx < 0 || g_dos_zip.entries[idx].is_dir) return 2;
        // Checked before extraction, so on a mismatch the buffer is left untouched, unlike a short
        // file in the folder branch.
        if (g_dos_zip.entries[idx].size != expected) return 3;
        return zip_extract(&g_dos_zip, idx, static_cast<uint8_t *>(buffer), nullptr, 0) == 0 ? 0
                                                                                             : 4;
    }
    char path[kHostPathMax];
    if (hm_find_name(g_dos_dir, name, 0, path, sizeof path) != 1) return 2;
    int fd = -1;
    uint64_t size = 0;
    if (gf_open_sized(path, &fd, &size) != 0) return 4;
    int32_t rc = 0;
    if (size >= kSizeLimit) {
        rc = 4;
    } else {
        // With expected 100, a file of 60 bytes is read and answers 3, while one of 140 is not
        // read, as it would overrun the buffer, and also answers 3. An empty file skips the read.
        if (size != 0 && size <= expected &&
            !host_read_exact(fd, static_cast<uint8_t *>(buffer), size))
            rc = 4;
        else
            rc = size == expected ? 0 : 3;
    }
    close(fd);
    return rc;
}

const char *host_dos_where() {
    return g_dos_where;
}

int32_t host_data_read(const char *name, void *buffer, uint32_t capacity, uint32_t *out_size) {
    if (out_size) *out_size = 0;
    if (!name || !g_datadir[0] || !host_plain_83(name)) return 1;
    char path[kHostPathMax];
    if (hm_find_name(g_datadir, name, 0, path, sizeof path) != 1) return 1;
    int fd = -1;
    uint64_t size = 0;
    if (gf_open_sized(path, &fd, &size) != 0) return 3;
    if (size >= kSizeLimit) {
        close(fd);
        return 3;
    }
    // Set before the buffer is looked at, so a caller can pass a null buffer, get 2 and learn how
    // much to allocate.
    if (out_size) *out_size = static_cast<uint32_t>(size);
    int32_t rc = 0;
    if (!buffer || capacity < size)
        rc = 2;
    else if (size != 0 && !host_read_exact(fd, static_cast<uint8_t *>(buffer), size))
        rc = 3;
    close(fd);
    return rc;
}

int32_t host_data_list(const char *ext, HostDataEntry *out, int32_t max) {
    if (max <= 0 || !out || !g_datadir[0] || !ext) return 0;
    const size_t elen = std::strlen(ext);
    if (elen < 1 || elen > 3) return 0;
    DIR *d = opendir(g_datadir);
    if (!d) return 0;
    const size_t flen = std::strlen(g_datadir);
    int32_t n = 0;
    while (n < max) {
        const dirent *e = readdir(d);
        if (!e) break;
        const size_t nlen = std::strlen(e->d_name);
        // At most 12 characters leave room for the NUL in the 16-byte name field.
        if (nlen > 12 || !host_plain_83(e->d_name)) continue;
        const char *dot = std::strrchr(e->d_name, '.');
        if (!dot || ascii_casecmp(dot + 1, ext) != 0) continue;
        // A path that would be cut short is skipped, since stat would then look at a different
        // name.
        if (flen + 1 + nlen > kHostPathMax - 1) continue;
        char path[kHostPathMax];
        std::snprintf(path, sizeof path, "%s/%s", g_datadir, e->d_name);
        struct stat st;
        // stat follows symbolic links, so a link to a regular file is listed too.
        if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) continue;
        HostDataEntry &o = out[n++];
        std::memset(o.name, 0, sizeof o.name);
        std::memcpy(o.name, e->d_name, nlen);
        // From seconds and nanoseconds since 1970 to 100-nanosecond units since 1601: 1 s and 500
        // ns give 10000000 + 5 + 116444736000000000.
        o.mtime = static_cast<uint64_t>(st.st_mtim.tv_sec) * 10000000ull +
                  static_cast<uint64_t>(st.st_mtim.tv_nsec) / 100 + 116444736000000000ull;
    }
    closedir(d);
    return n;
}

const uint8_t *host_system_font(uint32_t *out_len) {
    if (!g_system_font.tried) {
        // Set before the search, so a failed lookup is remembered as well and the disk is not
        // searched again.
        g_system_font.tried = true;
        uint32_t len = 0;
        uint8_t *data = gf_font_from(g_datadir, &len);
        if (!data) {
            char dir[kHostPathMax];
            if (host_exe_dir(dir, sizeof dir) == 0) data = gf_font_from(dir, &len);
        }
        g_system_font.data = data;
        g_system_font.len = data ? len : 0;
    }
    if (out_len) *out_len = g_system_font.len;
    return g_system_font.data;
}

uint8_t *read_alloc(const char *path, uint32_t *len) {
    if (len) *len = 0;
    uint8_t *block = nullptr;
    size_t size = 0;
    if (host_read_whole(AT_FDCWD, path, false, kFontFileBytesMax, &block, &size) != HostRead::Ok)
        return nullptr;
    if (size == 0) {
        std::free(block);
        return nullptr;
    }
    if (len) *len = static_cast<uint32_t>(size);
    return block;
}

int host_exe_path(char *out, size_t size) {
    if (!out || size == 0) return -1;
    out[0] = 0;
    char resolved[PATH_MAX];
    if (!realpath("/proc/self/exe", resolved)) return -1;
    const size_t n = std::strlen(resolved);
    if (n + 1 > size) return -1;
    std::memcpy(out, resolved, n + 1);
    return 0;
}

// "/usr/bin/zan" gives "/usr/bin", and "/zan" gives "/", because cutting at the slash itself would
// leave an empty path.
int host_exe_dir(char *out, size_t size) {
    if (host_exe_path(out, size) != 0) return -1;
    char *slash = std::strrchr(out, '/');
    if (!slash) {
        out[0] = 0;
        return -1;
    }
    if (slash == out)
        slash[1] = 0;  // the root
    else
        *slash = 0;
    return 0;
}

void host_gamefiles_reset() {
    hm_set_dos_source(nullptr, nullptr, 0);
    // Pointers handed out by host_system_font end here; clearing `tried` lets the next call search
    // again.
    std::free(g_system_font.data);
    g_system_font = HostSystemFont{};
}
