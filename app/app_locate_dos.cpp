/*
 * Locates the two optional parts, the DOS edition and the alternative sounds, and supplies the
 * sounds later when they play. Both halves take an explicit option first, then look beside the
 * program, then try the remembered path and finally ask through the shared ask_loop, unless the
 * settings say "never". DOS paths go back through use_path, which relies on dos_files_ok for the
 * pinned files. Sounds go through ams_path and ams_load, which record in the GameLocation where
 * each valid slot can be read; ams_read fetches the bytes from there on demand, so ams_load must
 * have run first.
 */
#include "app/app_locate_dos.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app_files.h"
#include "app/app_install.h"
#include "platform/host/host.h"
#include "platform/host/host_dialogs.h"
#include "platform/host/host_files.h"
#include "platform/host/host_paths.h"
#include "platform/host/host_sound.h"
#include "platform/host/host_wav.h"
#include "present/dos/dos_assets.h"
#include "res/load_le.h"

const char kDosQuestion[] =
    "Zanovia for DOS was not found.\n\nIt is optional: zan64 uses its files only for the DOS "
    "graphics profile. zan64 looks beside the zan64 program for ZanDos.zip, Zan-Dos.zip or "
    "Zan_Dos.zip, or a ZanDos folder.\n\nLocate it now?";
const char kSoundQuestion[] =
    "Alternative music and sound effects were not found.\n\nThey are optional: zan64 plays them "
    "instead of the game's own music and sound effects of the same names. zan64 looks beside "
    "the zan64 program for MusicSfx.zip or a MusicSfx folder.\n\nLocate them now?";
const char kAskAgain[] = "Ask again the next time zan64 starts?";
const char kDosPrompt[] = "Zanovia for DOS: choose its folder, ZAN.EXE or a ZIP file";
const char kSoundPrompt[] =
    "Alternative music/soundfx: choose their folder, a WAV file in it, or a ZIP file";

namespace {

constexpr const char kTitle[] = "Zanovia 64bit";
constexpr uint64_t kWavMax = 67108864;        // one sound, 64 MiB
// This is 768 MiB. It lies below 4 GiB, so an accepted archive's size fits the uint32_t fields it
// is cast to.
constexpr uint64_t kSoundZipMax = 805306368;  // a ZIP archive of sounds
constexpr size_t kComposedMax = 270;          // prefix and name in an archive
constexpr int kStyleQuestion = 0x24, kStyleWarning = 0x30, kStyleInfo = 0x40;
constexpr const char *kDosZipNames[] = {"zandos.zip", "zan-dos.zip", "zan_dos.zip"};

bool ends_with(const char *path, const char *tail) {
    const size_t n = std::strlen(path), k = std::strlen(tail);
    return n >= k && ascii_casecmp(path + n - k, tail) == 0;
}

bool is_dir(const char *path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}
bool is_file(const char *path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// The notice is logged once, and only for a file whose size already matches. The verdict itself is
// left to pdos_pin_matches in either case.
bool digest_ok(const PinnedFile &row, const uint8_t *bytes, size_t size) {
    if (size == row.size && !row.digest[0]) {
        static bool said = false;
        if (!said) {
            said = true;
            host_log(
                "zan64: this build pins no SHA-256 of the DOS edition's files; only their "
                "sizes are checked.");
        }
    }
    return pdos_pin_matches(&row, bytes, size) != 0;
}

// The question loop shared by both halves: the box, the panel, the check of
// the chosen path; an accepted path is stored under the key.
enum class Asked { Accepted, Declined };
// The accept callback judges the path and fills its context, returning 0 or a reason to show. The
// optional accepted callback runs after the key is set and before the save, so its changes to the
// settings are written together with the path.
Asked ask_loop(const char *question, const char *prompt, const char *key, const char *ask_key,
               SettingsFile *cfg, int (*accept)(const char *, void *, char *, size_t),
               void *context, void (*accepted)(SettingsFile *)) {
    for (;;) {
        char path[kPlaceMax];
        // Answering anything but Yes is folded into the same negative value as a failed panel, so
        // one branch below handles every way of not choosing.
        int picked = 0;
        if (hm_message_box(question, kTitle, kStyleQuestion) == kIdYes)
            picked = hm_pick(prompt, 0, path, sizeof path);
        else
            picked = -1;
        if (picked <= 0) {  // No, the panel cancelled, or no panel to answer Yes with
            // Any answer except Yes stores "never", which the locate halves read before they ask.
            // With Yes nothing is stored, and the question returns at the next start.
            if (hm_message_box(kAskAgain, kTitle, kStyleQuestion) != kIdYes) {
                mac_cfg_set(cfg, ask_key, "never");
                mac_cfg_save(cfg);
            }
            return Asked::Declined;
        }
        char why[kHostPathMax * 2];
        // After a refusal the loop starts again at the question and not at the panel, which gives
        // the player a way to decline.
        if (accept(path, context, why, sizeof why) != 0) {
            hm_message_box(why, kTitle, kStyleWarning);
            continue;
        }
        mac_cfg_set(cfg, key, path);
        if (accepted) accepted(cfg);
        mac_cfg_save(cfg);
        return Asked::Accepted;
    }
}

// ask_loop hands its callback a single pointer, while use_path needs two. The pointers are
// borrowed, so both objects must outlive the loop.
struct DosContext {
    const ProgramPlaces *places;
    GameLocation *loc;
};

int accept_dos(const char *path, void *c, char *why, size_t size) {
    auto *ctx = static_cast<DosContext *>(c);
    return use_path(path, 1, ctx->places, ctx->loc, why, size);
}

// Here the context is the GameLocation itself and not a DosContext. The cast cannot check this, so
// callback and context must be passed to ask_loop as a matching pair.
int accept_sounds(const char *path, void *c, char *why, size_t size) {
    return ams_path(path, static_cast<GameLocation *>(c), why, size);
}

void sounds_accepted(SettingsFile *cfg) {
    mac_cfg_unset(cfg, "alt_sounds");  // newly located sounds start switched on
}

}  // namespace

// The parsed sound and the reason are dropped here. ams_load calls host_wav_check directly because
// it reports the reason.
int mac_wav_ok(const uint8_t *bytes, size_t size) {
    WavSound sound;
    return host_wav_check(bytes, size, &sound, nullptr, 0) ? 1 : 0;
}

// Checks the pinned rows in an archive when one is given, else in the folder, and stops at the
// first file that fails. The display text appears in messages only; prefix is the path inside the
// archive that leads to the game's files.
int dos_files_ok(const char *folder, const ZipArchive *archive, const char *prefix,
                 int32_t prefix_len, const char *display, char *message, size_t size) {
    int32_t count = 0;
    const PinnedFile *rows = pdos_pins_rows(&count);
    for (int32_t i = 0; i < count; ++i) {
        const PinnedFile &row = rows[i];
        if (row.need != 1) continue;
        enum { Ok, Missing, Unreadable, NotRegular, Differs } state = Ok;
        uint8_t *bytes = nullptr;
        size_t n = 0;
        if (archive) {
            char composed[kComposedMax + 1];
            // printf treats a negative precision as if none were given and would print the whole
            // prefix, hence the clamp to 0. With the prefix "ZANDOS/" and length 7, a row "A.DAT"
            // is looked up as "ZANDOS/A.DAT".
            const int32_t p = prefix_len < 0 ? 0 : prefix_len;
            std::snprintf(composed, sizeof composed, "%.*s%s", p, prefix ? prefix : "", row.name);
            const int32_t idx = zip_find(archive, composed);
            if (idx < 0 || archive->entries[idx].is_dir) {
                state = Missing;
            } else if (archive->entries[idx].size != row.size) {
                // Comparing sizes before unpacking means that the buffer allocated below has
                // exactly the pinned size, whatever the archive claims for the entry.
                state = Differs;
            } else {
                n = archive->entries[idx].size;
                // malloc(0) may return null, which the next line would take for a failure, so an
                // empty file still asks for one byte.
                bytes = static_cast<uint8_t *>(std::malloc(n ? n : 1));
                if (!bytes || zip_extract(archive, idx, bytes, nullptr, 0) != 0) state = Unreadable;
            }
        } else {
            char path[kHostPathMax];
            if (hm_find_name(folder, row.name, 0, path, sizeof path) != 1) {
                state = Missing;
            } else {
                // Read up to the pinned size: a larger file differs.
                const int rd = read_file(path, row.size, &bytes, &n);
                if (rd == kReadTooLarge)
                    state = Differs;
                else if (rd == kReadNotRegular)
                    state = NotRegular;
                else if (rd != 0)
                    state = Unreadable;
            }
        }
        // Only a completely read file is compared; in the other states bytes may be null or
        // incomplete.
        if (state == Ok && !digest_ok(row, bytes, n)) state = Differs;
        std::free(bytes);
        if (state == Ok) continue;
        const bool zip = archive != nullptr;
        // Ok has already left through the continue above, so default stands for Differs.
        // NotRegular can arise only in a folder and therefore has no ZIP wording.
        switch (state) {
            case Missing:
                say_into(message, size,
                         zip ? "The ZIP file %s holds no %s next to ZAN.EXE. zan64 needs every "
                               "file of Zanovia for DOS 475.05 for the DOS graphics."
                             : "The folder %s holds no %s. zan64 needs every file of Zanovia for "
                               "DOS 475.05 for the DOS graphics.",
                         display, row.name);
                break;
            case Unreadable:
                say_into(message, size,
                         zip ? "In the ZIP file %s, %s cannot be read."
                             : "In the folder %s, %s cannot be read.",
                         display, row.name);
                break;
            case NotRegular:
                say_into(message, size, "In the folder %s, %s is not a regular file.", display,
                         row.name);
                break;
            default:
                say_into(message, size,
                         zip ? "In the ZIP file %s, %s is not the file of Zanovia for DOS zan64 "
                               "knows (its size or SHA-256 differs). The DOS graphics need the "
                               "unchanged files of version 475.05."
                             : "In the folder %s, %s is not the file of Zanovia for DOS zan64 "
                               "knows (its size or SHA-256 differs). The DOS graphics need the "
                               "unchanged files of version 475.05.",
                         display, row.name);
                break;
        }
        return -1;
    }
    return 0;
}

int mac_dos_dir_ok(const char *dos_dir, const char *data_dir, char *message, size_t size) {
    char a[PATH_MAX], b[PATH_MAX];
    // A path that cannot be resolved gives 0, because this test refuses nothing but a proven
    // match. Whether the folder exists is for check_dir to decide.
    if (!realpath(dos_dir, a) || !realpath(data_dir, b)) return 0;
    if (std::strlen(a) >= kPlaceMax || std::strlen(b) >= kPlaceMax) return 0;
    // Both sides are real paths, so a symbolic link to the data folder is recognised too. Case is
    // ignored: "/Games/Zan" and "/games/zan" count as the same folder.
    if (ascii_casecmp(a, b) != 0) return 0;
    say_into(message, size,
             "The DOS folder %s is the game's data directory; keep Zanovia for DOS in its own "
             "folder.",
             dos_dir);
    return -1;
}

// The location must be zeroed before its first use, since these pointers are freed unseen. Entry 0
// is also a valid archive index, so it is the size of 0 that marks a slot as empty.
void ams_forget(GameLocation *loc) {
    for (int i = 0; i < kAltSoundSlots; ++i) {
        std::free(loc->sound_files[i]);
        loc->sound_files[i] = nullptr;
        loc->sound_entries[i] = 0;
        loc->sound_sizes[i] = 0;
    }
    std::free(loc->sound_zip);
    loc->sound_zip = nullptr;
    loc->sound_zip_size = 0;
    loc->sounds_found = 0;
}

namespace {

// The slot's WAV from the folder or the archive, whole: 0 with the block,
// else read_file's refusal (kReadTooLarge for a sound larger than one may be).
int ams_bytes(const GameLocation *loc, int32_t slot, uint8_t **wav, size_t *n) {
    *wav = nullptr;
    *n = 0;
    // A slot with its own file is read from disk; the archive is consulted only when there is
    // none. ams_load fills one kind or the other, never both, since it forgets the old set first.
    if (loc->sound_files[slot]) return read_file(loc->sound_files[slot], kWavMax, wav, n);
    if (!loc->sound_zip) return -1;
    ZipArchive zip{};
    // The archive is opened anew for each sound, because the location keeps just its compressed
    // bytes and no opened directory between reads.
    if (zip_open(&zip, loc->sound_zip, loc->sound_zip_size, nullptr, 0) != 0) return -1;
    const int32_t idx = loc->sound_entries[slot];
    int result = -1;
    // Too large gets its own result so that ams_load can name the limit. An index out of range, a
    // failed allocation and a failed extraction all stay at -1.
    if (idx >= 0 && idx < zip.count && zip.entries[idx].size > kWavMax) result = kReadTooLarge;
    if (idx >= 0 && idx < zip.count && zip.entries[idx].size <= kWavMax) {
        const uint32_t len = zip.entries[idx].size;
        auto *bytes = static_cast<uint8_t *>(std::malloc(len ? len : 1));
        if (bytes && zip_extract(&zip, idx, bytes, nullptr, 0) == 0) {
            *wav = bytes;
            *n = len;
            result = 0;
        } else {
            std::free(bytes);
        }
    }
    zip_close(&zip);
    return result;
}

}  // namespace

int ams_read(const GameLocation *loc, int32_t slot, uint8_t **wav, uint32_t *size) {
    *wav = nullptr;
    *size = 0;
    if (slot < 0 || slot >= kAltSoundSlots || loc->sound_sizes[slot] == 0) return -1;
    uint8_t *bytes = nullptr;
    size_t n = 0;
    // The WAV was checked when it was loaded, but a file in a folder can have changed on disk
    // since then, so it is checked again before the caller gets it. On success the caller owns the
    // block.
    if (ams_bytes(loc, slot, &bytes, &n) != 0 || n == 0 || !mac_wav_ok(bytes, n)) {
        std::free(bytes);
        return -1;
    }
    *wav = bytes;
    *size = static_cast<uint32_t>(n);
    return 0;
}

int ams_load(const char *path, GameLocation *loc, char *message, size_t size) {
    // The old set goes before the new path is examined, so a refused path leaves no alternative
    // sounds behind, not even those that worked before.
    ams_forget(loc);
    // A slot is kept when its sound is a valid WAV now; its bytes are let go
    // and read again when it plays.
    // A sound that is there but is no WAV a game sound can be is said on
    // standard error, with what is wrong; the game's own sound plays instead.
    const auto keep = [loc, path](int slot) {
        uint8_t *bytes = nullptr;
        size_t n = 0;
        WavSound sound;
        char why[160];
        const int read = ams_bytes(loc, slot, &bytes, &n);
        if (read == kReadTooLarge)
            std::snprintf(why, sizeof why,
                          "is larger than an alternative sound may be (%llu bytes)",
                          static_cast<unsigned long long>(kWavMax));
        else
            std::snprintf(why, sizeof why, "%s", read_file_why(read));
        // When the read succeeded, the text in why is provisional; host_wav_check receives the
        // buffer to put its own reason there.
        if (read == 0 && host_wav_check(bytes, n, &sound, why, sizeof why)) {
            loc->sound_sizes[slot] = static_cast<uint32_t>(n);
            ++loc->sounds_found;
        } else {
            char line[kHostPathMax + 256];
            // A folder's sound is named by its full file path, an archive's by both parts, for
            // example "MusicSfx.zip: opening.wav".
            std::snprintf(line, sizeof line,
                          "zan64: the alternative sound %s%s%s %s; the game's own sound plays "
                          "instead.",
                          loc->sound_files[slot] ? loc->sound_files[slot] : path,
                          loc->sound_files[slot] ? "" : ": ",
                          loc->sound_files[slot] ? "" : hm_alt_sound_name(slot), why);
            host_log(line);
            // Dropping the path, together with the size still at 0, leaves the slot empty. For an
            // archive the pointer is already null and free ignores it.
            std::free(loc->sound_files[slot]);
            loc->sound_files[slot] = nullptr;
        }
        std::free(bytes);
    };
    if (is_dir(path)) {
        for (int i = 0; i < kAltSoundSlots; ++i) {
            char file[kHostPathMax];
            // A missing name is skipped without a message, since a set need not cover every slot.
            if (hm_find_name(path, hm_alt_sound_name(i), 0, file, sizeof file) != 1) continue;
            loc->sound_files[i] = strdup(file);
            if (loc->sound_files[i]) keep(i);
        }
    } else if (is_file(path) && ends_with(path, ".zip")) {
        uint8_t *data = nullptr;
        size_t n = 0;
        const int rd = read_file(path, kSoundZipMax, &data, &n);
        if (rd != 0) {
            say_into(message, size, "The ZIP file %s %s.", path, read_file_why(rd));
            return -1;
        }
        ZipArchive zip{};
        char reason[600];
        if (zip_open(&zip, data, static_cast<uint32_t>(n), reason, sizeof reason) != 0) {
            say_into(message, size, "The ZIP file %s cannot be used. %s", path, reason);
            // The location does not own the bytes yet, so ams_forget could not release them later.
            std::free(data);
            return -1;
        }
        // This has to come before the loop: keep reads through ams_bytes, which finds the archive
        // only in the location. The entry of each slot is likewise stored before keep is called.
        loc->sound_zip = data;
        loc->sound_zip_size = static_cast<uint32_t>(n);
        for (int i = 0; i < kAltSoundSlots; ++i) {
            int32_t prefix = 0;
            loc->sound_entries[i] = zip_find_base(&zip, hm_alt_sound_name(i), &prefix);
            if (loc->sound_entries[i] >= 0) keep(i);
        }
        zip_close(&zip);
        // An archive without one valid sound would occupy up to 768 MiB for nothing, so it is
        // released. This follows zip_close, because the opened directory refers to these bytes.
        if (loc->sounds_found == 0) {
            std::free(loc->sound_zip);
            loc->sound_zip = nullptr;
            loc->sound_zip_size = 0;
        }
    } else {
        say_into(message, size,
                 "%s is not a folder, a WAV file or a ZIP file of music and sound effects.", path);
        return -1;
    }
    // One valid sound is enough for success; slots that stayed empty leave the game's own sounds
    // in place.
    if (loc->sounds_found > 0) return 0;
    say_into(message, size,
             "%s has none of the game's 24 sound files (such as opening.wav) as a valid WAV file.",
             path);
    return -1;
}

// A chosen WAV file stands for its whole folder: "/music/opening.wav" loads all the matching
// sounds in "/music", not just that one.
int ams_path(const char *path, GameLocation *loc, char *message, size_t size) {
    if (is_file(path) && ends_with(path, ".wav")) {
        char real[PATH_MAX];
        if (!realpath(path, real) || std::strlen(real) >= kPlaceMax) {
            say_into(message, size, "%s cannot be used.", path);
            return -1;
        }
        char *slash = std::strrchr(real, '/');
        // A file directly in the root keeps the slash, so that the folder is "/" and not an empty
        // string.
        if (slash == real)
            slash[1] = 0;
        else
            *slash = 0;
        return ams_load(real, loc, message, size);
    }
    return ams_load(path, loc, message, size);
}

// A refused option or a refused find beside the program returns -1 and ends the search. A
// remembered path that fails, or a player who declines, does not.
int locate_dos_half(const char *dos_option, const ProgramPlaces *places, SettingsFile *cfg,
                    GameLocation *loc, char *message, size_t size) {
    if (dos_option && dos_option[0]) {
        if (std::strcmp(dos_option, "none") == 0) return 0;
        return use_path(dos_option, 1, places, loc, message, size);
    }
    const char *exe_dir = places->exe_dir;
    char found[kHostPathMax];
    for (const char *name : kDosZipNames)
        if (exe_dir[0] && hm_find_name(exe_dir, name, 0, found, sizeof found) == 1)
            return use_path(found, 1, places, loc, message, size);
    if (exe_dir[0] && hm_find_name(exe_dir, "zandos", 1, found, sizeof found) == 1)
        return use_path(found, 1, places, loc, message, size);  // checks the folder
    const char *remembered = mac_cfg_get(cfg, "dos_data");
    if (remembered && remembered[0]) {
        char scratch[kHostPathMax * 2];  // a refusal here is not shown
        if (use_path(remembered, 1, places, loc, scratch, sizeof scratch) == 0) return 0;
    }
    const char *ask = mac_cfg_get(cfg, "dos_ask");
    if (ask && std::strcmp(ask, "never") == 0) return 0;
    DosContext ctx{places, loc};
    // The result is not needed: an accepted choice has already filled loc through ctx, and
    // declining is a success without the DOS edition.
    ask_loop(kDosQuestion, kDosPrompt, "dos_data", "dos_ask", cfg, accept_dos, &ctx, nullptr);
    return 0;
}

int locate_sound_half(const ProgramPlaces *places, SettingsFile *cfg, GameLocation *loc,
                      char *message, size_t size) {
    const char *option = places->music_sfx;
    if (option && option[0]) {
        if (std::strcmp(option, "none") == 0) return 0;
        return ams_path(option, loc, message, size);
    }
    const char *exe_dir = places->exe_dir;
    char found[kHostPathMax];
    char scratch[kHostPathMax * 2];  // refusals beside the program are not shown
    // Unlike the DOS half, a refused find here is passed over and the next place is tried. Each
    // attempt starts clean, because ams_load forgets the previous one.
    if (exe_dir[0] && hm_find_name(exe_dir, "musicsfx.zip", 0, found, sizeof found) == 1 &&
        ams_load(found, loc, scratch, sizeof scratch) == 0)
        return 0;
    if (exe_dir[0] && hm_find_name(exe_dir, "musicsfx", 1, found, sizeof found) == 1 &&
        ams_load(found, loc, scratch, sizeof scratch) == 0)
        return 0;
    const char *remembered = mac_cfg_get(cfg, "music_data");
    if (remembered && remembered[0] && ams_path(remembered, loc, scratch, sizeof scratch) == 0)
        return 0;
    const char *ask = mac_cfg_get(cfg, "music_ask");
    if (ask && std::strcmp(ask, "never") == 0) return 0;
    ask_loop(kSoundQuestion, kSoundPrompt, "music_data", "music_ask", cfg, accept_sounds, loc,
             sounds_accepted);
    return 0;
}

int mac_locate_dos_choose(const ProgramPlaces *places, SettingsFile *cfg) {
    for (;;) {
        char path[kPlaceMax];
        if (hm_pick(kDosPrompt, 0, path, sizeof path) != 1) return 0;
        // The choice is tested on a scratch location, so the files in use by the running program
        // stay as they are. It must start zeroed, because use_path and mac_found_free free its
        // pointers.
        GameLocation *scratch = static_cast<GameLocation *>(std::calloc(1, sizeof(GameLocation)));
        if (!scratch) return 0;
        char why[kHostPathMax * 2];
        const int rc = use_path(path, 1, places, scratch, why, sizeof why);
        mac_found_free(scratch);
        std::free(scratch);
        if (rc != 0) {
            hm_message_box(why, kTitle, kStyleWarning);
            continue;
        }
        mac_cfg_set(cfg, "dos_data", path);
        const char *ask = mac_cfg_get(cfg, "dos_ask");
        // A "never" from earlier is withdrawn, so that the question can come back if the recorded
        // files are missing at a later start.
        if (ask && std::strcmp(ask, "never") == 0) mac_cfg_unset(cfg, "dos_ask");
        mac_cfg_save(cfg);
        hm_message_box(
            "The DOS files are recorded. The DOS graphics become available the next "
            "time zan64 starts.",
            kTitle, kStyleInfo);
        return 1;
    }
}
