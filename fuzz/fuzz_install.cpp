// Drives the install layer and the optional sources with arbitrary archives
// and files, inside a temporary folder made once. The first byte picks the
// reader, the rest is the file:
//   0: a ZIP archive of the Windows edition installed into an empty install
//      folder, installed again over that install (reused), and once more
//      after its manifest was made that of an older archive (updated); the
//      install folder and the manifest are removed after, and nothing else
//      may be left in the per-user folder;
//   1: a ZIP archive of the DOS edition: opened as the locating does, and
//      its required files checked;
//   2: a ZIP archive of alternative sounds, loaded, and every slot read back
//      as it is when it plays;
//   3: a single WAV file named as an alternative sound, given as the
//      player's path (its folder holds the sounds).
// Each gives 0 or -1 with a message; nothing is written outside the
// temporary folder; a stop of the program aborts the run.
#include <dirent.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_install.h"
#include "app/app_locate.h"
#include "app/app_locate_dos.h"
#include "app/app_pins.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_temp.h"
#include "platform/headless/headless.h"
#include "platform/host/host.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_sound.h"
#include "res/zip.h"

// The fuzzer checks no executable: it pins nothing.
extern const char g_pin_win_exe_sha256[] = "";
extern const char g_pin_dos_exe_sha256[] = "";

namespace {

constexpr size_t kMaxInput = 1u << 18;
constexpr size_t kMessage = 1024;

enum Reader : uint8_t { kWinZip, kDosZip, kSoundZip, kSoundFile, kReaders };

// The temporary folder: "in" holds the input file, "sounds" a single
// sound, "user" is the per-user folder the install writes into.
const std::string &folder() {
    static const std::string dir = [] {
        const std::string &d = fuzz_temp_folder("fuzz_install");
        const std::string root(d);
        for (const char *sub : {"/in", "/sounds", "/user"})
            fuzz_check(mkdir((root + sub).c_str(), 0755) == 0);
        return root;
    }();
    return dir;
}

std::string put(const std::string &path, const uint8_t *data, size_t size) {
    fuzz_put_file(path, data, size);
    return path;
}

bool empty_folder(const std::string &path) {
    DIR *d = opendir(path.c_str());
    if (d == nullptr) return false;
    bool empty = true;
    while (const dirent *e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) empty = false;
    closedir(d);
    return empty;
}

void said(int r, const char *message) {
    fuzz_check(r == 0 || r == -1);
    if (r == -1) fuzz_check(message[0] != 0 && std::strlen(message) < kMessage);
}

void run_win_zip(const std::string &archive) {
    ProgramPlaces places{};
    std::snprintf(places.exe_dir, sizeof places.exe_dir, "%s/in", folder().c_str());
    std::snprintf(places.settings_dir, sizeof places.settings_dir, "%s/user", folder().c_str());
    std::snprintf(places.install_dir, sizeof places.install_dir, "%s/user", folder().c_str());
    const std::string manifest = folder() + "/user/" + kManifestName;
    for (int round = 0; round < 3; ++round) {
        GameLocation loc{};
        char message[kMessage] = "";
        const int r = win_zip(archive.c_str(), &places, &loc, message, sizeof message);
        said(r, message);
        if (r != 0) break;
        const std::string install = folder() + "/user/" + kInstallName;
        fuzz_check(std::strncmp(loc.data_dir, install.c_str(), install.size()) == 0);
        if (round == 1) {
            // The manifest of an older archive: the next round updates the
            // install file by file.
            InstallManifest m{};
            fuzz_check(manifest_read(manifest.c_str(), &m) == 0);
            std::vector<InstallFile> files(static_cast<size_t>(m.count));
            for (int32_t i = 0; i < m.count; ++i) {
                std::memcpy(files[i].name, m.files[i].name, sizeof files[i].name);
                std::memcpy(files[i].sha, m.files[i].sha, sizeof files[i].sha);
            }
            const std::string older(64, '0');
            fuzz_check(manifest_write(manifest.c_str(), older.c_str(), files.data(), m.count) == 0);
            manifest_free(&m);
        }
    }
    remove_tree((folder() + "/user/" + kInstallName).c_str());
    std::remove((folder() + "/user/" + kManifestName).c_str());
    // Nothing else is left behind: a failed install removes its temporary
    // folder and the manifest's temporary file.
    fuzz_check(empty_folder(folder() + "/user"));
}

void run_dos_zip(const std::string &archive) {
    uint8_t *bytes = nullptr;
    uint32_t size = 0;
    ZipArchive zip;
    int32_t exe = -1, prefix = 0;
    char message[kMessage] = "";
    const int r =
        open_zip(archive.c_str(), 1, &bytes, &size, &zip, &exe, &prefix, message, sizeof message);
    said(r, message);
    if (r != 0) {
        fuzz_check(bytes == nullptr);
        return;
    }
    fuzz_check(exe >= 0 && exe < zip.count && prefix >= 0);
    const char *name = zip.entries[exe].name;
    message[0] = 0;
    said(dos_files_ok(folder().c_str(), &zip, name, prefix, "the archive", message, sizeof message),
         message);
    zip_close(&zip);
    std::free(bytes);
}

void read_slots(GameLocation *loc) {
    int32_t filled = 0;
    for (int32_t slot = 0; slot < kAltSoundSlots; ++slot) {
        if (loc->sound_sizes[slot] == 0) continue;
        ++filled;
        uint8_t *wav = nullptr;
        uint32_t size = 0;
        if (ams_read(loc, slot, &wav, &size) == 0) {
            fuzz_check(wav != nullptr && size == loc->sound_sizes[slot] && mac_wav_ok(wav, size));
            std::free(wav);
        }
    }
    fuzz_check(filled == loc->sounds_found);
    ams_forget(loc);
    fuzz_check(loc->sounds_found == 0);
}

void run_sounds(const std::string &path) {
    GameLocation loc{};
    char message[kMessage] = "";
    const int r = ams_path(path.c_str(), &loc, message, sizeof message);
    said(r, message);
    fuzz_check((r == 0) == (loc.sounds_found > 0));
    read_slots(&loc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_host_init();
    if (size < 1 || size > kMaxInput) return 0;
    const uint8_t *rest = data + 1;
    const size_t length = size - 1;
    headless_reset();
    switch (data[0] % kReaders) {
        case kWinZip:
            run_win_zip(put(folder() + "/in/game.zip", rest, length));
            break;
        case kDosZip:
            run_dos_zip(put(folder() + "/in/dos.zip", rest, length));
            break;
        case kSoundZip:
            run_sounds(put(folder() + "/in/MusicSfx.zip", rest, length));
            break;
        default: {
            const char *name = hm_alt_sound_name(length % kAltSoundCount);
            const std::string file = put(folder() + "/sounds/" + name, rest, length);
            run_sounds(file);
            std::remove(file.c_str());
            break;
        }
    }
    return 0;
}
