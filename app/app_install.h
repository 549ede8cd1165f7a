// Installing the Windows edition from a ZIP archive: its game files are
// extracted once into the per-user folder "ZanWin" and reused on later starts.
// The manifest "ZanWin.manifest" beside it records the archive's SHA-256 and
// that of every installed file, so that a newer archive updates the folder
// without overwriting a file the player changed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/app_locate.h"
#include "res/zip.h"

inline constexpr char kInstallName[] = "ZanWin";
inline constexpr char kManifestName[] = "ZanWin.manifest";
inline constexpr uint64_t kZipFileMax = 805306368;   // largest archive read
inline constexpr uint64_t kManifestMax = 4194304;    // largest manifest read
inline constexpr uint64_t kInstalledMax = 67108864;  // largest installed file read back
inline constexpr int kJoinMax = 1023;                // joined paths are shorter than this

// One installed file as the manifest records it.
struct ManifestEntry {
    char sha[65];
    char name[256];  // relative to the install folder, "/" separators
};

struct InstallManifest {
    char zip_sha[65];      // the archive's digest; empty when none is recorded
    ManifestEntry *files;  // std::free
    int32_t count;
};

// One file taken from the archive.
struct InstallFile {
    char name[256];  // relative to the install folder, "/" separators, 1 to 255 bytes
    uint8_t *bytes;  // std::free
    uint32_t size;
    char sha[65];
};

// Installs the archive's game files (or reuses or updates an earlier
// install) and sets the location's data folder to the install folder: 0, or
// -1 with a message.
int win_zip(const char *archive, const ProgramPlaces *places, GameLocation *loc, char *message,
            size_t size);
// Reads the archive whole, opens it, finds the edition's executable and
// checks it. 0 leaves the archive open and its bytes allocated (the caller
// closes and frees them), with the executable's index and the length of its
// folder part; -1 frees both and writes a message.
int open_zip(const char *path, int dos, uint8_t **bytes, uint32_t *size, ZipArchive *archive,
             int32_t *exe_index, int32_t *prefix_len, char *message, size_t msize);

// Reads the manifest (an unreadable or missing one reads as empty): 0, or -1
// when its list cannot be allocated (it is then empty).
int manifest_read(const char *path, InstallManifest *m);
// The same from the manifest's text.
int manifest_parse(const char *text, size_t len, InstallManifest *m);
void manifest_free(InstallManifest *m);
// Writes the manifest through "<path>.tmp", flushed and renamed over it: 0 or -1.
int manifest_write(const char *path, const char *zip_sha, const InstallFile *files, int32_t count);
// The recorded digest of the file's name (compared without ASCII case), or null.
const char *manifest_sha(const InstallManifest *m, const InstallFile *file);

// out (kJoinMax + 1 bytes) = folder without its trailing "/" (a lone "/"
// stays), "/" and name: 0, or -1 when that would be 1,023 bytes or longer.
int join(char *out, const char *folder, const char *name);
// Creates every folder of the name's leading components under base (mode
// 0755, existing ones are fine): 0, or -1 on a failure or a path of 1,023
// bytes or longer.
int make_dirs(const char *base, const char *relative);
// Writes the file whole and flushes it to disk; a symbolic link in its place
// is not followed. 0, or -1.
int write_file(const char *path, const uint8_t *bytes, size_t size);
// Removes a folder and everything below it without following symbolic links;
// failures are ignored.
void remove_tree(const char *path);
