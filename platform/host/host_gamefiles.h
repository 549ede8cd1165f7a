// Read-only access to the player's game files for the presentation, beside
// the emulated drive: the DOS edition's files from a folder or a ZIP archive
// held in memory, whole files and listings of the data folder, and the
// system raster font. Nothing here writes, uses the 64 file slots, shows a
// message or stops the program; names are plain 8.3 names only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/host/host_files.h"
#include "res/zip.h"

// The largest files of the game's formats that a real game folder holds, by
// which every whole read of them is bounded. A font file (NE with raster
// faces): the 64 faces the font table takes at the largest sizes fit in
// 4 MiB. A resource file: its index lies in the first 1,500,000 bytes and
// each resource's data follow within reach of its 24-bit offset; 32 MiB is
// several times what the game's pictures, lists and texts take.
inline constexpr uint32_t kFontFileBytesMax = 4u << 20;
inline constexpr uint32_t kResourceFileBytesMax = 32u << 20;

// The DOS edition's source, set by main (hm_set_dos_source).
extern int32_t g_dos_has_zip;           // 1 when the source is a ZIP archive in memory
extern ZipArchive g_dos_zip;            // that archive (open while set)
extern char g_dos_dir[kHostPathMax];    // the DOS folder; empty for a ZIP or none
extern char g_dos_prefix[256];          // inside the ZIP: the executable's folder part
extern char g_dos_where[kHostPathMax];  // the source's path in Windows-1252, for display

// The system raster font "vgasys.fon", looked up once and kept for the run.
struct HostSystemFont {
    uint8_t *data = nullptr;
    uint32_t len = 0;
    bool tried = false;
};
extern HostSystemFont g_system_font;

// One file of host_data_list (24 bytes).
struct HostDataEntry {
    char name[16];   // as stored on disk, NUL-terminated
    uint64_t mtime;  // 100-nanosecond units since 1 January 1601
};
static_assert(sizeof(HostDataEntry) == 24, "HostDataEntry is 24 bytes");

// True for a plain 8.3 name: a base of 1 to 8 characters, optionally '.' and
// an extension of 1 to 3; every character a digit, an ASCII letter, '_' or '-'.
bool host_plain_83(const char *name);

// Sets the DOS source: a folder (no ZIP bytes) or a ZIP archive read in
// place from the bytes, which must stay valid while the source is set. A
// null or empty path sets none. 0; -1 for a path of 1024 bytes or more, or a
// ZIP that cannot be opened, does not hold exactly one "zan.exe" (else
// exactly one "zan_unp.exe") in any case, or holds it under a folder part
// longer than 255 bytes.
int32_t hm_set_dos_source(const char *path, const uint8_t *zip, uint32_t size);
// Reads a DOS file whole into the buffer: 0 read; 1 no DOS source; 2 bad name,
// no such file or a folder entry of the ZIP; 3 its size is not `expected`
// (a shorter file of the folder is read all the same); 4 an open, read or
// decompression error.
int32_t host_dos_read(const char *name, void *buffer, uint32_t expected);
// The DOS source's path for display (empty text when none).
const char *host_dos_where();

// Reads a data-folder file whole: 0 read; 1 bad name, no data folder or no
// such file; 2 larger than the capacity, or no buffer (the out size is still
// set); 3 an open or read error, or a size of 2^31 or more.
int32_t host_data_read(const char *name, void *buffer, uint32_t capacity, uint32_t *out_size);
// The data folder's regular files with plain 8.3 names whose extension (1 to
// 3 characters) matches `ext` ignoring case, in the folder's own order, at
// most `max`: the number stored.
int32_t host_data_list(const char *ext, HostDataEntry *out, int32_t max);
// The bytes of "vgasys.fon" from the data folder, else from the program's
// folder; null and 0 when neither has a usable one. Looked up once.
const uint8_t *host_system_font(uint32_t *out_len);
// A new block (std::free) holding the whole font file of 1 byte to
// kFontFileBytesMax, its length in *len; null when the file is missing, empty,
// larger, not a regular file or unreadable.
uint8_t *read_alloc(const char *path, uint32_t *len);

// The running program's own path and its folder (from /proc/self/exe,
// resolved): 0, or -1 when it cannot be had or does not fit in size bytes.
int host_exe_path(char *out, size_t size);
int host_exe_dir(char *out, size_t size);

// For tests: no DOS source, the system font forgotten (its bytes freed).
void host_gamefiles_reset();
