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
// A copy of the game takes a few megabytes (zan.exe of 832,512 bytes, five
// resource files, a font file and 23 short sounds): an archive whose game
// files add up to more than several times that is no copy of the game (a
// few hundred kilobytes of such an archive could otherwise fill memory and
// disk), and no archive is read that is larger still.
inline constexpr uint64_t kInstallTotalMax = 64u << 20;
inline constexpr uint64_t kZipFileMax = kInstallTotalMax;  // largest archive read
inline constexpr uint64_t kManifestMax = 4194304;          // largest manifest read
inline constexpr int kJoinMax = 1023;                      // joined paths are shorter than this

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

// One file taken from the archive: its entry is extracted as it is written,
// never held whole in memory.
struct InstallFile {
    char name[256];  // relative to the install folder, "/" separators, 1 to 255 bytes
    int32_t entry;   // its entry in the archive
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
// Extracts the archive's entry into the file (relative to a folder
// descriptor, AT_FDCWD for a path) as it decodes it, and flushes it to
// disk; a symbolic link or a named pipe in its place is not written
// through. With `exclusive` the name must not exist yet. 0, or -1 (the
// file may then hold part of the entry).
int extract_file_at(int dirfd, const char *name, const ZipArchive *zip, int32_t entry,
                    bool exclusive);
// Removes a folder and everything below it without following symbolic links;
// failures are ignored.
void remove_tree(const char *path);
