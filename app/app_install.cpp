/*
 * Turns a ZIP archive of the Windows edition into a folder of plain files and hands that folder
 * back as the data folder. win_zip drives it: open_zip loads and checks the archive, inst_collect
 * lists and digests the files beside the executable, and then the folder is reused, brought up to
 * date by inst_update or built by inst_fresh. The list of InstallFile records carries names,
 * entries and digests from the collecting step to the writing steps and into the manifest. The
 * manifest is written last, after the files succeeded, because the next update trusts it to tell
 * installed files from edited ones.
 */
#include "app/app_install.h"
#include "res/sha256.h"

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

#include "app/app_files.h"
#include "app/app_locate_dos.h"
#include "platform/host/host_files.h"
#include "platform/host/host_paths.h"

namespace {

// What lies at a relative name inside the install folder, seen without
// following any symbolic link on the way.
enum class InstSpot { Missing, Regular, Other, Linked };

// Opens the folder that holds the relative name's last component, walking
// from the install folder one component at a time without following links;
// missing folders are created when `create` is set. The descriptor (or -1)
// and, through `why`, whether a link or non-folder stood in the way.
int inst_open_parent(int rootfd, const char *rel, bool create, const char **leaf, InstSpot *why) {
    *why = InstSpot::Missing;
    // The walk closes each descriptor as it steps down, so it starts on a duplicate and leaves
    // rootfd open for the caller's next file.
    int fd = fcntl(rootfd, F_DUPFD_CLOEXEC, 0);
    const char *start = rel;
    // For "a/b/c.txt" the loop opens "a", then "b" inside it, and stops with `start` at "c.txt". A
    // name without "/" skips the loop and yields the install folder itself.
    for (const char *slash; fd >= 0 && (slash = std::strchr(start, '/')) != nullptr;
         start = slash + 1) {
        // There is no length check here: the names come from inst_collect, which refuses more than
        // 255 bytes, so a component and its zero fit.
        char comp[256];
        const size_t n = static_cast<size_t>(slash - start);
        std::memcpy(comp, start, n);
        comp[n] = 0;
        // EEXIST also covers a link or a plain file of that name; the openat below refuses both.
        if (create && mkdirat(fd, comp, 0755) != 0 && errno != EEXIST) {
            close(fd);
            return -1;
        }
        const int next = openat(fd, comp, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            struct stat st;
            // Looked up only after the open failed, to tell the caller whether to skip the file (a
            // link) or to report it. When nothing is there, `why` stays Missing.
            if (fstatat(fd, comp, &st, AT_SYMLINK_NOFOLLOW) == 0)
                *why = S_ISLNK(st.st_mode) ? InstSpot::Linked : InstSpot::Other;
        }
        close(fd);
        fd = next;
    }
    *leaf = start;
    // The caller closes the descriptor. `leaf` points into `rel` and lives only as long as that
    // string.
    return fd;
}

InstSpot inst_spot_at(int dirfd, const char *leaf) {
    struct stat st;
    // Any failure counts as Missing, not just absence; the write that follows then meets the real
    // error and reports it.
    if (fstatat(dirfd, leaf, &st, AT_SYMLINK_NOFOLLOW) != 0) return InstSpot::Missing;
    if (S_ISLNK(st.st_mode)) return InstSpot::Linked;
    return S_ISREG(st.st_mode) ? InstSpot::Regular : InstSpot::Other;
}

// Extracts the entry beside the leaf as "<leaf>.zan64-new" and renames that
// over the leaf, so the old file is replaced whole or not at all.
bool inst_replace_at(int dirfd, const char *leaf, const ZipArchive *zip, const InstallFile &f) {
    char tmp[300];
    if (std::snprintf(tmp, sizeof tmp, "%s.zan64-new", leaf) >= static_cast<int>(sizeof tmp))
        return false;
    // A leftover from an interrupted run would make the exclusive create below fail.
    unlinkat(dirfd, tmp, 0);
    // extract_file_at flushes the data before the rename, so the final name does not come to stand
    // for a half-written file. If a folder holds the leaf's name, renameat fails and the new file
    // is removed again.
    if (extract_file_at(dirfd, tmp, zip, f.entry, true) != 0 ||
        renameat(dirfd, tmp, dirfd, leaf) != 0) {
        unlinkat(dirfd, tmp, 0);
        return false;
    }
    return true;
}

// The records hold no pointers of their own, so one free releases the list; null is fine.
void inst_free_files(InstallFile *files, int32_t) {
    std::free(files);
}

// The digest of what passes through the sink.
bool inst_digest(void *context, const uint8_t *bytes, size_t n) {
    sha256_update(static_cast<Sha256Context *>(context), bytes, n);
    // Hashing has no failure to report, so each piece counts as accepted.
    return true;
}

void inst_hex(Sha256Context *ctx, char (&hex)[65]) {
    uint8_t digest[32];
    sha256_final(ctx, digest);
    // Each call writes two digits and a zero that the next call overwrites; the last zero lands in
    // hex[64]. The digits are lowercase because digests are compared with strcmp and inst_hex64
    // accepts no capitals.
    for (int i = 0; i < 32; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
}

// The digest of a regular file relative to the folder, read a piece at a
// time and not through a symbolic link: true with it.
bool inst_file_sha_at(int dirfd, const char *leaf, char (&hex)[65]) {
    uint64_t size = 0;
    HostRead why = HostRead::Ok;
    const int fd = host_open_regular(dirfd, leaf, true, &size, &why);
    if (fd < 0) return false;
    Sha256Context ctx;
    sha256_init(&ctx);
    // The buffer is static and therefore shared between calls: two threads must not run this
    // function at once.
    static uint8_t piece[64 * 1024];
    bool ok = true;
    // A file of 150,000 bytes is read as 65,536, 65,536 and 18,928. An empty file skips the loop
    // and gets the digest of no data.
    for (uint64_t left = size; left > 0 && ok;) {
        const size_t n = left < sizeof piece ? static_cast<size_t>(left) : sizeof piece;
        ok = host_read_exact(fd, piece, n);
        if (ok) sha256_update(&ctx, piece, n);
        left -= n;
    }
    close(fd);
    if (ok) inst_hex(&ctx, hex);
    return ok;
}

// The update pass over an existing install folder: every archive file is
// written where it is missing, replaced where it is still the file an earlier
// install wrote, and left alone where the player changed it. Nothing is
// written through a symbolic link: a name that is a link, or leads through
// one, counts as the player's own and is left alone.
int inst_update(const char *install, const InstallManifest *m, const ZipArchive *zip,
                const InstallFile *files, int32_t count, char *message, size_t size) {
    // Links are refused only below this point; the install folder itself may be one, as the stat
    // in win_zip also follows it.
    const int rootfd = open(install, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootfd < 0) {
        say_into(message, size, "%s cannot be read.", install);
        return -1;
    }
    int rc = 0;
    // The first failure ends the pass. Files replaced before it stay replaced, and since win_zip
    // then writes no manifest, the next start runs the pass again.
    for (int32_t i = 0; i < count && rc == 0; ++i) {
        const InstallFile &f = files[i];
        char path[kJoinMax + 1];
        // Used only in messages. It cannot be too long, because inst_collect already joined the
        // same folder and name.
        join(path, install, f.name);
        const char *leaf = nullptr;
        InstSpot why;
        // The first walk creates nothing and skips the file if a link is in the way; the second
        // creates the missing folders. Something else in a folder's place, such as a plain file,
        // makes the second walk fail too and ends the update.
        int dirfd = inst_open_parent(rootfd, f.name, false, &leaf, &why);
        if (dirfd < 0 && why == InstSpot::Linked) continue;
        if (dirfd < 0) dirfd = inst_open_parent(rootfd, f.name, true, &leaf, &why);
        if (dirfd < 0) {
            if (why == InstSpot::Linked) continue;
            say_into(message, size, "%s cannot be written.", path);
            rc = -1;
            break;
        }
        switch (inst_spot_at(dirfd, leaf)) {
            case InstSpot::Linked:
                break;
            case InstSpot::Missing:
            // A file the player deleted is Missing as well, so an update brings it back whatever
            // the manifest says.
            case InstSpot::Other:
                if (!inst_replace_at(dirfd, leaf, zip, f)) {
                    say_into(message, size, "%s cannot be written.", path);
                    rc = -1;
                }
                break;
            case InstSpot::Regular: {
                char now[65];
                if (!inst_file_sha_at(dirfd, leaf, now)) {
                    say_into(message, size, "%s cannot be read.", path);
                    rc = -1;
                    break;
                }
                // Already the archive's version, which is also how a repeated pass gets past files
                // that an interrupted one had replaced.
                if (std::strcmp(now, f.sha) == 0) break;
                // Say the manifest records digest A and the archive holds B: a file with A is
                // replaced, one with B was passed over above, and one with C is kept. Without a
                // record nothing shows that an install wrote the file, so it is kept too.
                const char *recorded = manifest_sha(m, &f);
                if (!recorded || std::strcmp(recorded, now) != 0) break;  // the player's edit
                if (!inst_replace_at(dirfd, leaf, zip, f)) {
                    say_into(message, size, "%s cannot be replaced.", path);
                    rc = -1;
                }
                break;
            }
        }
        close(dirfd);
    }
    close(rootfd);
    return rc;
}

// Builds the install folder under a temporary name and moves it into place.
int inst_fresh(const char *root, const char *tmp, const char *install, const ZipArchive *zip,
               const InstallFile *files, int32_t count, const char *archive, char *message,
               size_t size) {
    // The name holds the process id, which can come round again, and a folder left under it would
    // make mkdir fail.
    remove_tree(tmp);
    if (mkdir(tmp, 0755) != 0) {
        say_into(message, size, "The folder %s cannot be created.", tmp);
        return -1;
    }
    for (int32_t i = 0; i < count; ++i) {
        char path[kJoinMax + 1];
        // The order matters: make_dirs must create the folders before the file can be opened in
        // them. The files are not opened exclusively, so a name met twice is overwritten by its
        // later entry.
        if (join(path, tmp, files[i].name) != 0 || make_dirs(tmp, files[i].name) != 0 ||
            extract_file_at(AT_FDCWD, path, zip, files[i].entry, false) != 0) {
            remove_tree(tmp);
            say_into(message, size, "The files of %s cannot be written.", archive);
            return -1;
        }
    }
    // Until this rename the install name does not exist, so an interrupted build is not mistaken
    // for an install. A plain file holding that name makes the rename fail.
    if (rename(tmp, install) != 0) {
        remove_tree(tmp);
        say_into(message, size, "The folder %s cannot be created.", install);
        return -1;
    }
    sync_folder(root);
    return 0;
}

// Every file of the archive under the executable's folder, extracted and
// digested, in archive order: 0 with the list, or -1 with a message. Each
// name must fit below `folder`, the install folder (a fresh install that
// cannot build it under its longer temporary name fails as a write).
// True when a component of the relative name (components split at "/") is
// "..": only such a name leaves the install folder. Dots inside a component
// ("readme..txt", "..a", "a..") are ordinary names.
bool inst_climbs(const char *rel) {
    // In "a/../b" the second component matches. An empty component, as in "a//b", has length 0 and
    // is passed over.
    for (const char *c = rel; *c;) {
        const char *end = std::strchr(c, '/');
        const size_t n = end ? static_cast<size_t>(end - c) : std::strlen(c);
        if (n == 2 && c[0] == '.' && c[1] == '.') return true;
        if (!end) break;
        c = end + 1;
    }
    return false;
}

// Works in two passes and writes nothing to disk. The first adds up the sizes the archive states,
// so an oversized one is refused before anything is decoded; the second checks each name and
// decodes each entry for its digest. On success the caller owns the list.
int inst_collect(const ZipArchive *zip, int32_t exe, int32_t prefix_len, const char *folder,
                 const char *archive, InstallFile **out, int32_t *count, char *message,
                 size_t size) {
    *out = nullptr;
    *count = 0;
    // One slot for each entry, folders included, so `n` cannot outrun the list. The minimum of 1
    // avoids a request for zero bytes, whose null result would look like a lack of memory.
    InstallFile *files = static_cast<InstallFile *>(
        std::calloc(static_cast<size_t>(zip->count > 0 ? zip->count : 1), sizeof(InstallFile)));
    if (!files) {
        say_into(message, size, "Out of memory reading %s.", archive);
        return -1;
    }
    const size_t plen = static_cast<size_t>(prefix_len);
    const char *prefix = zip->entries[exe].name;
    // What the game files unpack to, before anything is taken out.
    uint64_t total = 0;
    for (int32_t i = 0; i < zip->count; ++i) {
        const ZipEntry &e = zip->entries[i];
        if (!e.is_dir && std::strlen(e.name) > plen && std::memcmp(e.name, prefix, plen) == 0)
            total += e.size;
    }
    // Exactly 67,108,864 bytes still pass; one more is refused.
    if (total > kInstallTotalMax) {
        std::free(files);
        say_into(message, size,
                 "The ZIP file %s unpacks to %llu bytes, more than a copy of Zanovia for Windows "
                 "takes (at most %llu).",
                 archive, static_cast<unsigned long long>(total),
                 static_cast<unsigned long long>(kInstallTotalMax));
        return -1;
    }
    int32_t n = 0;
    for (int32_t i = 0; i < zip->count; ++i) {
        const ZipEntry &e = zip->entries[i];
        const size_t len = std::strlen(e.name);
        // The length test comes before memcmp, which would otherwise read past a name shorter than
        // the prefix. With a prefix of "x/" (length 2), "x/a.dat" is taken as "a.dat" and
        // "y/b.dat" is left out.
        if (e.is_dir || len <= plen || std::memcmp(e.name, prefix, plen) != 0) continue;
        const char *rel = e.name + plen;  // backslashes are "/" already
        const size_t rlen = len - plen;
        char path[kJoinMax + 1];
        // 255 bytes is what InstallFile::name holds beside its zero, and inst_open_parent relies
        // on the same limit.
        if (rlen > 255 || rel[0] == '/' || rel[0] == '\\' || inst_climbs(rel)) {
            say_into(message, size, "The ZIP file %s holds a name that cannot be extracted (%s).",
                     archive, e.name);
        } else if (join(path, folder, rel) != 0) {
            say_into(message, size, "The ZIP file %s holds a name too long to extract (%s).",
                     archive, e.name);
        } else {
            InstallFile &f = files[n++];
            std::memcpy(f.name, rel, rlen + 1);
            f.entry = i;
            f.size = e.size;
            // The digest as the entry is decoded, which also checks its data.
            Sha256Context ctx;
            sha256_init(&ctx);
            char reason[600];
            // Decoding every entry now means a damaged archive is refused before any installed
            // file is touched. The data is decoded a second time when it is written.
            if (zip_extract_to(zip, i, inst_digest, &ctx, reason, sizeof reason) != 0) {
                say_into(message, size, "The ZIP file %s cannot be used. %s", archive, reason);
            } else {
                inst_hex(&ctx, f.sha);
                continue;
            }
        }
        // Reached only from the refusals above, since a good entry continues the loop: one bad
        // name or entry rejects the whole archive.
        inst_free_files(files, n);
        return -1;
    }
    *out = files;
    *count = n;
    return 0;
}

// Reads 64 bytes without looking for an end, so the caller checks the line's length first.
bool inst_hex64(const char *s) {
    for (int i = 0; i < 64; ++i)
        if (!((s[i] >= '0' && s[i] <= '9') || (s[i] >= 'a' && s[i] <= 'f'))) return false;
    return true;
}

// The manifest's lines: "zip <digest>" (the last one wins) and
// "file <digest> <name>"; other lines are ignored. 0, or -1 when the list
// cannot be allocated.
int inst_parse_manifest(const char *text, size_t len, InstallManifest *m) {
    // Line feeds plus one is an upper bound on the entries, so the list needs no growing and
    // `count` stays inside it. Empty text still allocates one slot.
    int32_t lines = 1;
    for (size_t i = 0; i < len; ++i) lines += text[i] == '\n' ? 1 : 0;
    m->files = static_cast<ManifestEntry *>(
        std::calloc(static_cast<size_t>(lines), sizeof(ManifestEntry)));
    if (!m->files) return -1;
    for (size_t at = 0; at < len;) {
        const char *lf = static_cast<const char *>(std::memchr(text + at, '\n', len - at));
        const size_t end = lf ? static_cast<size_t>(lf - text) : len;
        size_t n = end - at;
        const char *line = text + at;
        // Lets a manifest with CR LF line ends read the same as one with plain line feeds.
        if (n > 0 && line[n - 1] == '\r') --n;
        // 68 is "zip " and 64 digits. In a file line the digest starts at 5, the space is at 69
        // and the name starts at 70, so a valid name has 1 to 255 bytes.
        if (n == 68 && std::memcmp(line, "zip ", 4) == 0 && inst_hex64(line + 4)) {
            std::memcpy(m->zip_sha, line + 4, 64);
            m->zip_sha[64] = 0;
        } else if (n > 70 && n - 70 <= 255 && std::memcmp(line, "file ", 5) == 0 &&
                   line[69] == ' ' && inst_hex64(line + 5) && !std::memchr(line, 0, n)) {
            ManifestEntry &e = m->files[m->count++];
            std::memcpy(e.sha, line + 5, 64);
            e.sha[64] = 0;
            // The name is the rest of the line, so spaces in it survive.
            std::memcpy(e.name, line + 70, n - 70);
            e.name[n - 70] = 0;
        }
        // Without a final line feed this lands one past `len`, which ends the loop.
        at = end + 1;
    }
    return 0;
}

}  // namespace

int join(char *out, const char *folder, const char *name) {
    size_t flen = std::strlen(folder);
    while (flen > 1 && folder[flen - 1] == '/') --flen;
    const size_t nlen = std::strlen(name);
    const bool root = flen == 1 && folder[0] == '/';
    const size_t total = flen + (root ? 0 : 1) + nlen;
    // `total` leaves out the closing zero, so at most 1,022 bytes pass. On failure `out` is
    // untouched.
    if (total >= static_cast<size_t>(kJoinMax)) return -1;
    std::memcpy(out, folder, flen);
    size_t at = flen;
    if (!root) out[at++] = '/';
    std::memcpy(out + at, name, nlen + 1);
    return 0;
}

int make_dirs(const char *base, const char *relative) {
    char path[kJoinMax + 1];
    if (join(path, base, relative) != 0) return -1;
    // The offset where `relative` begins, so only folders below `base` are created and `base` must
    // exist. For "/d" and "a/b/c.txt" the loop makes "/d/a" and "/d/a/b"; no "/" follows "c.txt",
    // so it is left to the caller.
    const size_t blen = std::strlen(path) - std::strlen(relative);
    for (char *p = path + blen; *p; ++p) {
        if (*p != '/') continue;
        *p = 0;
        // A plain file in a folder's place also gives EEXIST; the next mkdir or the opening of the
        // file then fails.
        const bool ok = mkdir(path, 0755) == 0 || errno == EEXIST;
        *p = '/';
        if (!ok) return -1;
    }
    return 0;
}

namespace {

bool inst_write_piece(void *context, const uint8_t *bytes, size_t n) {
    return host_write_exact(*static_cast<int *>(context), bytes, n);
}

}  // namespace

int extract_file_at(int dirfd, const char *name, const ZipArchive *zip, int32_t entry,
                    bool exclusive) {
    // O_NONBLOCK keeps the open from waiting on a named pipe without a reader. One that has a
    // reader does open, and the S_ISREG test below turns it away before a byte is written.
    int fd = openat(
        dirfd, name,
        O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (exclusive ? O_EXCL : O_TRUNC),
        0644);
    if (fd < 0) return -1;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              zip_extract_to(zip, entry, inst_write_piece, &fd, nullptr, 0) == 0 && fsync(fd) == 0;
    // close comes first in the expression so that it runs even after a failure; its own error
    // counts as well.
    ok = close(fd) == 0 && ok;
    return ok ? 0 : -1;
}

// Works from the bottom up, because rmdir removes only empty folders. A child whose path is too
// long to join is skipped, and its parents then stay.
void remove_tree(const char *path) {
    DIR *d = opendir(path);
    if (d) {
        while (const dirent *e = readdir(d)) {
            if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
            char child[kJoinMax + 1];
            if (join(child, path, e->d_name) != 0) continue;
            struct stat st;
            // lstat describes a link itself, so a link to a folder is unlinked and its target is
            // not entered.
            if (lstat(child, &st) == 0 && S_ISDIR(st.st_mode))
                remove_tree(child);
            else
                unlink(child);
        }
        closedir(d);
    }
    rmdir(path);
}

// With an empty manifest no installed file has a record, so inst_update adds what is missing and
// leaves regular files as they are.
int manifest_read(const char *path, InstallManifest *m) {
    uint8_t *text = nullptr;
    size_t size = 0;
    read_file(path, kManifestMax, &text, &size);  // unreadable or missing: empty
    const int rc = manifest_parse(reinterpret_cast<const char *>(text), size, m);
    std::free(text);
    return rc;
}

// Overwrites `m` without freeing it, so it must not still own a list.
int manifest_parse(const char *text, size_t len, InstallManifest *m) {
    *m = InstallManifest{};
    if (inst_parse_manifest(text, len, m) == 0) return 0;
    manifest_free(m);
    return -1;
}

void manifest_free(InstallManifest *m) {
    std::free(m->files);
    *m = InstallManifest{};
}

// Where a name is recorded twice the first line wins. The result points into `m` and is valid
// until manifest_free.
const char *manifest_sha(const InstallManifest *m, const InstallFile *file) {
    for (int32_t i = 0; i < m->count; ++i)
        if (ascii_casecmp(m->files[i].name, file->name) == 0) return m->files[i].sha;
    return nullptr;
}

int manifest_write(const char *path, const char *zip_sha, const InstallFile *files, int32_t count) {
    // The layout must match inst_parse_manifest exactly, which silently ignores lines that differ.
    std::string text = "zip ";
    text += zip_sha;
    text += '\n';
    for (int32_t i = 0; i < count; ++i) {
        text += "file ";
        text += files[i].sha;
        text += ' ';
        text += files[i].name;
        text += '\n';
    }
    return write_atomically(path, text.data(), text.size(), nullptr) ? 0 : -1;
}

int open_zip(const char *path, int dos, uint8_t **bytes, uint32_t *size, ZipArchive *archive,
             int32_t *exe_index, int32_t *prefix_len, char *message, size_t msize) {
    *bytes = nullptr;
    *size = 0;
    *archive = ZipArchive{};
    uint8_t *data = nullptr;
    size_t n = 0;
    const int rd = read_file(path, kZipFileMax, &data, &n);
    if (rd != 0) {
        say_into(message, msize, "The ZIP file %s %s.", path, read_file_why(rd));
        return -1;
    }
    char reason[600];
    if (zip_open(archive, data, static_cast<uint32_t>(n), reason, sizeof reason) != 0) {
        say_into(message, msize, "The ZIP file %s cannot be used. %s", path, reason);
        std::free(data);
        return -1;
    }
    int32_t prefix = 0;
    // -2 stands for several candidates and other negative values for none.
    const int32_t exe = zip_find_base(archive, "zan.exe", &prefix);
    bool ok = exe >= 0;
    if (exe == -2) {
        say_into(message, msize, "The ZIP file %s holds more than one zan.exe.", path);
    } else if (exe < 0) {
        say_into(message, msize,
                 dos ? "The ZIP file %s holds no ZAN.EXE of Zanovia for DOS."
                     : "The ZIP file %s holds no zan.exe of Zanovia for Windows.",
                 path);
    } else {
        const ZipEntry &e = archive->entries[exe];
        // The stated size is compared first, so a wrong one is neither allocated nor decoded;
        // exe_bytes stays null and the check fails.
        uint8_t *exe_bytes = e.size == (dos ? kDosExeBytes : kWinExeBytes)
                                 ? static_cast<uint8_t *>(std::malloc(e.size))
                                 : nullptr;
        ok = exe_bytes && zip_extract(archive, exe, exe_bytes, nullptr, 0) == 0 &&
             exe_ok(exe_bytes, e.size, dos);
        std::free(exe_bytes);
        if (!ok)
            say_into(message, msize,
                     dos ? "The ZIP file %s does not hold the DOS version zan64 knows (ZAN.EXE "
                           "differs). Version 475.05 is required."
                         : "The ZIP file %s does not hold the pinned zan.exe (its size or SHA-256 "
                           "differs).",
                     path);
    }
    // Runs only once the executable has passed, and writes its own message on failure.
    if (ok && dos)
        ok = dos_files_ok(nullptr, archive, archive->entries[exe].name, prefix, path, message,
                          msize) == 0;
    if (!ok) {
        // The archive was opened over these bytes, so it is closed before they are freed.
        zip_close(archive);
        std::free(data);
        return -1;
    }
    *bytes = data;
    *size = static_cast<uint32_t>(n);
    *exe_index = exe;
    *prefix_len = prefix;
    return 0;
}

int win_zip(const char *archive, const ProgramPlaces *places, GameLocation *loc, char *message,
            size_t size) {
    // The install folder must be a data folder the start-up accepts: its path
    // no longer than the start-up's limit, the manifest's within a joined path's.
    char root[kPlaceMax];
    size_t rlen = strnlen(places->install_dir, kPlaceMax);
    if (rlen < kPlaceMax) std::memcpy(root, places->install_dir, rlen + 1);
    while (rlen > 1 && root[rlen - 1] == '/') root[--rlen] = 0;
    const size_t kInstallLen = sizeof kInstallName - 1, kManifestLen = sizeof kManifestName - 1;
    // The name lengths are 6 and 15 without their zeros. Passing this test is what lets the joins
    // of `install` and `manifest_path` below go unchecked.
    if (rlen == 0 || rlen >= kPlaceMax || rlen + 1 + kInstallLen > kHostDataDirMax ||
        rlen + 1 + kManifestLen >= kJoinMax) {
        say_into(message, size, "The per-user folder for the files of %s cannot be found.",
                 archive);
        return -1;
    }
    uint8_t *bytes = nullptr;
    uint32_t nbytes = 0;
    ZipArchive zip{};
    int32_t exe = 0, prefix = 0;
    // open_zip cleans up after itself on failure, so returning is fine here. From now on failures
    // set `rc` instead and run on to the shared release at the end.
    if (open_zip(archive, 0, &bytes, &nbytes, &zip, &exe, &prefix, message, size) != 0) return -1;
    char zip_sha[65];
    // The digest covers the archive file, not its contents: the same files packed anew take the
    // update pass, which finds them already current.
    sha256_hex(bytes, nbytes, zip_sha);

    char install[kJoinMax + 1], manifest_path[kJoinMax + 1], tmp[kJoinMax + 1], tmp_name[64];
    join(install, root, kInstallName);
    join(manifest_path, root, kManifestName);
    std::snprintf(tmp_name, sizeof tmp_name, "%s.tmp-%ld", kInstallName,
                  static_cast<long>(getpid()));
    InstallFile *files = nullptr;
    int32_t count = 0;
    InstallManifest m{};
    int rc = 0;
    // Needs its own check: with process id 12345 the name is "ZanWin.tmp-12345", 16 bytes and so
    // longer than the manifest's 15.
    if (join(tmp, root, tmp_name) != 0) {
        say_into(message, size, "The folder %s cannot be created.", root);
        rc = -1;
    }
    // Comes before make_folder, so a refused archive leaves no new folder behind.
    if (rc == 0)
        rc = inst_collect(&zip, exe, prefix, install, archive, &files, &count, message, size);
    if (rc == 0 && make_folder(root) != 0) {
        say_into(message, size, "The folder %s cannot be created.", root);
        rc = -1;
    }
    if (rc == 0) {
        // The folder now exists: its real path is what the start-up will see.
        char real[PATH_MAX];
        // Links on the way can make the real path longer than the one measured above, and realpath
        // needs the folder to exist.
        if (!realpath(root, real) || std::strlen(real) + 1 + kInstallLen > kHostDataDirMax) {
            say_into(message, size, "The per-user folder for the files of %s cannot be found.",
                     archive);
            rc = -1;
        }
    }
    // A failed allocation leaves the manifest empty, which is handled like a missing one.
    if (rc == 0) manifest_read(manifest_path, &m);
    struct stat st;
    const bool exists = rc == 0 && stat(install, &st) == 0 && S_ISDIR(st.st_mode);
    // An empty record does not count as a match. Files are not examined one by one here, so one
    // the player deleted stays away while the same archive is used.
    if (rc == 0 && exists && m.zip_sha[0] && std::strcmp(m.zip_sha, zip_sha) == 0) {
        // The same archive as last time: reused, nothing written.
    } else if (rc == 0) {
        rc = exists ? inst_update(install, &m, &zip, files, count, message, size)
                    : inst_fresh(root, tmp, install, &zip, files, count, archive, message, size);
        // Records the archive's digests even for files that were left alone. An edited file
        // therefore still differs from its record at the next update and is kept again.
        if (rc == 0 && manifest_write(manifest_path, zip_sha, files, count) != 0) {
            say_into(message, size, "%s cannot be written.", manifest_path);
            rc = -1;
        }
        if (rc == 0) sync_folder(root);
    }
    // Set only on success; after a failure the location is left as it was.
    if (rc == 0) std::snprintf(loc->data_dir, sizeof loc->data_dir, "%s", install);
    // Every path after open_zip ends here. The list and the manifest may still be empty, which
    // both calls accept.
    inst_free_files(files, count);
    manifest_free(&m);
    zip_close(&zip);
    std::free(bytes);
    return rc;
}
