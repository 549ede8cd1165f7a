/*
 * Finds the player's Windows game files and decides whether they are acceptable, then lets the DOS
 * and sound halves of app_locate_dos add their parts to the same GameLocation. mac_locate runs the
 * three steps in order, stops at the first failure and then releases the buffers gathered so far.
 * A path that was remembered or picked in a panel goes through use_path, which sorts it into
 * folder, executable or ZIP archive and relies on check_dir for the first two. check_dir in turn
 * uses exe_ok to compare the executable with its pin. Both refuse with -1 and a text in the
 * caller's message buffer.
 */
#include "app/app_locate.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app_files.h"
#include "app/app_install.h"
#include "app/app_locate_dos.h"
#include "app/app_pins.h"
#include "platform/host/host.h"
#include "platform/host/host_dialogs.h"
#include "platform/host/host_files.h"
#include "platform/host/host_gamefiles.h"
#include "platform/host/host_paths.h"
#include "res/sha256.h"

ProgramPlaces g_where;
GameLocation g_found;

namespace {

// The names looked for beside the program, each in any letter case.
constexpr const char *kWinZipNames[] = {"zanwin.zip", "zan-win.zip", "zan_win.zip"};

// Copies whole or not at all: a 1,023-byte path fits with its terminator, while one of 1,024 bytes
// is refused and leaves the target untouched.
bool loc_copy(char (&to)[kPlaceMax], const char *from) {
    const size_t n = strnlen(from, kPlaceMax);
    if (n >= kPlaceMax) return false;
    std::memcpy(to, from, n + 1);
    return true;
}

// The real path of a file or folder when it resolves and is under 1,024 bytes.
bool loc_real(const char *path, char (&out)[kPlaceMax]) {
    // realpath may write up to PATH_MAX bytes, so it gets a buffer of that size before the smaller
    // kPlaceMax limit is applied.
    char resolved[PATH_MAX];
    if (!realpath(path, resolved)) return false;
    return loc_copy(out, resolved);
}

// Whether the last path component is the name, ignoring ASCII case.
bool loc_base_is(const char *path, const char *name) {
    const char *slash = std::strrchr(path, '/');
    return ascii_casecmp(slash ? slash + 1 : path, name) == 0;
}

bool loc_ends_with_zip(const char *path) {
    // The length test comes first because the pointer arithmetic would otherwise start before the
    // string for names under four bytes.
    const size_t n = std::strlen(path);
    return n >= 4 && ascii_casecmp(path + n - 4, ".zip") == 0;
}

}  // namespace

int exe_ok(const uint8_t *bytes, size_t size, int dos) {
    // The size is compared before anything is hashed, so input of the wrong length costs no
    // SHA-256 run.
    if (size != (dos ? kDosExeBytes : kWinExeBytes)) return 0;
    const char *pin = dos ? g_pin_dos_exe_sha256 : g_pin_win_exe_sha256;
    if (!pin[0]) {
        // One flag for each edition, so the notice appears at most once for Windows and once for
        // DOS however often files are checked.
        static bool said[2] = {false, false};
        if (!said[dos ? 1 : 0]) {
            said[dos ? 1 : 0] = true;
            host_log(dos ? "zan64: this build pins no SHA-256 of the DOS ZAN.EXE; only its size "
                           "(305,030 bytes) is checked."
                         : "zan64: this build pins no SHA-256 of zan.exe; only its size "
                           "(832,512 bytes) is checked.");
        }
        return 1;
    }
    // 64 hexadecimal digits and the terminator. The comparison is case-sensitive, so a pin must
    // use the letter case that sha256_hex writes.
    char hex[65];
    sha256_hex(bytes, size, hex);
    return std::strcmp(hex, pin) == 0 ? 1 : 0;
}

int read_file(const char *path, uint64_t limit, uint8_t **out, size_t *out_size) {
    return read_file_at(AT_FDCWD, path, false, limit, out, out_size);
}

int mac_exe_dir(char *out) {
    return host_exe_dir(out, kPlaceMax);
}

// The location must have been zeroed or filled before, since its pointers go to free. Each pointer
// is nulled afterwards, so a second call does no harm.
void mac_found_free(GameLocation *loc) {
    ams_forget(loc);
    std::free(loc->dos_zip);
    loc->dos_zip = nullptr;
    loc->dos_zip_size = 0;
}

// The tests run from the outside in (folder, listing, executable, then the other DOS files) and
// the first one that fails writes the message. The folder is resolved first, so the later tests
// and their messages use the real path.
int check_dir(const char *folder, int dos, char *message, size_t size) {
    char real[kPlaceMax];
    struct stat st;
    errno = 0;
    int error = 0;
    if (!loc_real(folder, real))
        error = errno != 0 ? errno : ENAMETOOLONG;
    else if (stat(real, &st) != 0)
        error = errno;
    else if (!S_ISDIR(st.st_mode))
        error = ENOTDIR;
    if (error != 0) {
        // What is true of it: missing (or a file), or out of reach.
        if (error == ENOENT || error == ENOTDIR)
            say_into(message, size, "The folder %s does not exist.", folder);
        else
            say_into(message, size, "The folder %s cannot be opened (%s).", folder,
                     std::strerror(error));
        return -1;
    }
    // stat succeeds on a folder whose contents may not be listed, so opening it is the actual test
    // of read permission.
    if (DIR *listing = opendir(real)) {
        closedir(listing);
    } else {
        say_into(message, size, "The folder %s cannot be read (%s).", real, std::strerror(errno));
        return -1;
    }
    if (!dos && hm_refused_dir(real)) {
        say_into(message, size,
                 "The folder %s is refused: zan64 never runs in the original game directory "
                 "(original/ZANWIN).",
                 real);
        return -1;
    }
    char exe[kHostPathMax];
    if (hm_find_name(real, "zan.exe", 0, exe, sizeof exe) != 1) {
        say_into(message, size,
                 dos ? "The folder %s holds no ZAN.EXE of Zanovia for DOS."
                     : "The folder %s holds no zan.exe of Zanovia for Windows.",
                 real);
        return -1;
    }
    uint8_t *bytes = nullptr;
    size_t n = 0;
    // Read up to the pinned size: a larger file is not the pinned one.
    const int rd = read_file(exe, dos ? kDosExeBytes : kWinExeBytes, &bytes, &n);
    // A file that is too large passes this test on purpose: it was readable, so it is reported
    // below as a different version and not as a read error.
    if (rd == kReadNotRegular || (rd != 0 && rd != kReadTooLarge)) {
        say_into(message, size,
                 rd == kReadNotRegular ? "%s is not a regular file." : "%s cannot be read.", exe);
        return -1;
    }
    // exe_ok runs only after a complete read, because after a refused one there is no whole file
    // to hash.
    const int ok = rd == 0 && exe_ok(bytes, n, dos);
    std::free(bytes);
    if (!ok) {
        say_into(message, size,
                 dos ? "%s is not the DOS version zan64 knows (its size or SHA-256 differs). "
                       "Version 475.05 is required."
                     : "%s is not the pinned version (its size or SHA-256 differs).",
                 exe);
        return -1;
    }
    // The null archive makes dos_files_ok look in the folder, and the real path serves both as the
    // place to search and as the name in messages.
    if (dos) return dos_files_ok(real, nullptr, nullptr, 0, real, message, size);
    return 0;
}

int use_path(const char *path, int dos, const ProgramPlaces *places, GameLocation *loc,
             char *message, size_t size) {
    struct stat st;
    // stat follows symbolic links, so a link to a folder or file is accepted like its target. A
    // path that does not exist falls through to the last branch and its message.
    const bool exists = stat(path, &st) == 0;
    char folder[kPlaceMax];
    if (exists && S_ISDIR(st.st_mode)) {
        if (check_dir(path, dos, message, size) != 0) return -1;
        if (!loc_real(path, folder)) {
            say_into(message, size, "The folder %s cannot be used.", path);
            return -1;
        }
    } else if (exists && S_ISREG(st.st_mode) && loc_base_is(path, "zan.exe")) {
        char real[kPlaceMax];
        if (!loc_real(path, real)) {
            say_into(message, size, "%s cannot be used.", path);
            return -1;
        }
        char *slash = std::strrchr(real, '/');
        // Cuts the file name off: "/games/zan/zan.exe" becomes "/games/zan". For "/zan.exe" the
        // only slash is the root itself and has to stay, or the folder would be an empty string.
        if (slash == real)
            slash[1] = 0;
        else
            *slash = 0;
        if (check_dir(real, dos, message, size) != 0) return -1;
        std::memcpy(folder, real, sizeof folder);
    } else if (exists && S_ISREG(st.st_mode) && loc_ends_with_zip(path)) {
        if (!dos) return win_zip(path, places, loc, message, size);
        uint8_t *bytes = nullptr;
        uint32_t n = 0;
        ZipArchive archive{};
        int32_t exe = 0, prefix = 0;
        if (open_zip(path, 1, &bytes, &n, &archive, &exe, &prefix, message, size) != 0) return -1;
        // Closing gives up the opened directory but not the bytes, whose ownership passes to loc
        // until mac_found_free. An archive kept from an earlier choice is freed first.
        zip_close(&archive);
        std::free(loc->dos_zip);
        loc->dos_zip = bytes;
        loc->dos_zip_size = n;
        loc->dos_found = 1;
        loc_copy(loc->dos_dir, path);
        return 0;
    } else {
        say_into(message, size,
                 dos ? "%s is not a folder, ZAN.EXE or a ZIP file of Zanovia for DOS."
                     : "%s is not a folder, zan.exe or a ZIP file of Zanovia for Windows.",
                 path);
        return -1;
    }
    // A folder replaces any archive held before. dos_zip must become null here, since it tells
    // whether dos_dir names a folder or an archive.
    if (dos) {
        std::free(loc->dos_zip);
        loc->dos_zip = nullptr;
        loc->dos_zip_size = 0;
        loc->dos_found = 1;
        std::memcpy(loc->dos_dir, folder, sizeof folder);
    } else {
        std::memcpy(loc->data_dir, folder, sizeof folder);
    }
    return 0;
}

namespace {

// The Windows half of locating, first match wins.
int locate_windows(const char *data_option, const ProgramPlaces *places, SettingsFile *cfg,
                   GameLocation *loc, char *message, size_t size) {
    char found[kHostPathMax];
    const char *exe_dir = places->exe_dir;
    if (data_option && data_option[0]) {
        // Taken as typed; the start-up checks it.
        if (loc_copy(loc->data_dir, data_option)) return 0;
        say_into(message, size, "The --data directory name is empty or too long.");
        return -1;
    }
    // A candidate beside the program decides the outcome: if it is refused, the start fails with
    // its message and neither the remembered path nor the question is tried. A remembered path
    // that fails does lead on to the question.
    for (const char *name : kWinZipNames)
        if (exe_dir[0] && hm_find_name(exe_dir, name, 0, found, sizeof found) == 1)
            return win_zip(found, places, loc, message, size);
    if (exe_dir[0] && hm_find_name(exe_dir, "zanwin", 1, found, sizeof found) == 1)
        return check_dir(found, 0, message, size) == 0 && loc_copy(loc->data_dir, found) ? 0 : -1;
    if (exe_dir[0] && hm_find_name(exe_dir, "zan.exe", 0, found, sizeof found) == 1)
        return check_dir(exe_dir, 0, message, size) == 0 && loc_copy(loc->data_dir, exe_dir) ? 0
                                                                                             : -1;
    const char *remembered = mac_cfg_get(cfg, "windows_data");
    if (remembered && remembered[0]) {
        char scratch[kHostPathMax * 2];  // a refusal here is not shown
        if (use_path(remembered, 0, places, loc, scratch, sizeof scratch) == 0) return 0;
    }
    return ask_windows(places, cfg, loc, message, size);
}

}  // namespace

int ask_windows(const ProgramPlaces *places, SettingsFile *cfg, GameLocation *loc, char *message,
                size_t size) {
    // Each refused choice shows its reason and returns to the question, so the loop ends with an
    // accepted path, a cancelled box or panel, or no panel.
    for (;;) {
        if (hm_message_box("Zanovia for Windows was not found.\n\nzan64 looks beside the "
                           "zan64 program for ZanWin.zip, Zan-Win.zip or Zan_Win.zip, or a ZanWin "
                           "folder.\n\nChoose the game's folder, its zan.exe, or a ZIP file of the "
                           "game.",
                           "Zanovia 64bit", 0x41) != kIdOk)
            break;
        char path[kPlaceMax];
        const int picked = hm_pick("Zanovia for Windows: choose its folder, zan.exe or a ZIP file",
                                   0, path, sizeof path);
        if (picked <= 0) break;  // cancelled, as the question's Cancel, or no panel can be shown
        char why[kHostPathMax * 2];
        if (use_path(path, 0, places, loc, why, sizeof why) != 0) {
            hm_message_box(why, "Zanovia 64bit", 0x30);
            continue;
        }
        // Stored as picked, after it was accepted. It may therefore name a folder, zan.exe or a
        // ZIP file, and the next start passes it through use_path again.
        mac_cfg_set(cfg, "windows_data", path);
        mac_cfg_save(cfg);
        return 0;
    }
    say_into(message, size, "Zanovia for Windows was not found, and no location was chosen.");
    return -1;
}

int mac_locate(const char *data_option, const char *dos_option, const ProgramPlaces *places,
               SettingsFile *cfg, GameLocation *loc, char *message, size_t size) {
    *loc = GameLocation{};
    if (message && size) message[0] = 0;
    // The Windows files are required, so their failure skips the other halves. Those return 0 when
    // the player declines, which means that a nonzero value from them is a real refusal.
    int rc = locate_windows(data_option, places, cfg, loc, message, size);
    if (rc == 0) rc = locate_dos_half(dos_option, places, cfg, loc, message, size);
    if (rc == 0) rc = locate_sound_half(places, cfg, loc, message, size);
    if (rc != 0) mac_found_free(loc);
    return rc;
}
