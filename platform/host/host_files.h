// The data folder as the emulated drive: the game's relative DOS paths are
// resolved in the player's data folder, each component matched without regard
// to case, and open files live in 64 host slots. Every operation answers a
// small status and never shows a message or stops the program; the emulated
// DOS layer turns failures into DOS errors. A file written over from its
// start that cannot be written whole (a full disk) is, at closing, the file it
// was before (or no file, when the open made it), and standard error says so.
// One thread; plain arrays.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kHostFileSlots = 64;
inline constexpr int kHostPathMax = 1024;      // host path buffers, terminator included
inline constexpr int kHostDataDirMax = 1007;   // longest data folder accepted
inline constexpr int kHostDosPathMax = 127;    // longest DOS path accepted
inline constexpr int kHostDirEntryBytes = 13;  // upper-case 8.3 name and its zero

// The data folder (no trailing '/' except the root "/"); empty while not set,
// and then every path operation fails.
extern char g_datadir[kHostPathMax];
// Host file descriptors of the slots, -1 when free.
extern int32_t g_files[kHostFileSlots];
// Whether the slots have been set to -1 (by hm_set_datadir or the first open).
extern bool g_files_init;

// One entry of host_dir_list: an upper-case 8.3 name of at most 12 characters.
struct HostDirEntry {
    char name[kHostDirEntryBytes];
};

// Sets the data folder: 0, or -1 for a null path or a length of 0 or above
// 1007 bytes. Trailing '/' are removed (a lone "/" stays). Sets up the slots.
int32_t hm_set_datadir(const char *path);
// 1 when the host path may not serve as data folder (it is 1024 bytes or
// longer, or it ends in the folder "original/zanwin" in any case and with
// either separator), else 0.
int32_t hm_refused_dir(const char *path);
// Looks the name up in the folder without regard to ASCII case; want_folder 1
// takes only folders, 0 only entries that are not folders. Of names differing
// only in case the byte-wise smallest wins. 1 with out = folder + "/" + the
// name as stored on disk; 0 when not found, the folder cannot be read or out
// (size bytes) is too small.
int32_t hm_find_name(const char *folder, const char *name, int32_t want_folder, char *out,
                     int32_t size);
// The lookups by name (hm_find_name, the emulated drive's paths) read a
// folder's index, made by one listing and kept until the folder changes:
// the listings made so far, and for tests the indexes forgotten (the count
// back to 0).
uint64_t hm_folder_listings();
void hm_folder_index_reset();

// Opens a DOS path (access 0 read, 1 write, other read and write; create and
// truncate flags): the lowest free slot 0..63, or -1. Only a regular file
// opens; the open never waits (a named pipe in a file's place is refused).
int32_t host_file_open(const char *dos_path, int32_t access, int32_t create, int32_t truncate);
// Bytes read (0 at the end), -1 for a bad or free slot or an error.
int32_t host_file_read(int32_t slot, void *buffer, uint32_t count);
// Bytes written, -1 for a bad or free slot or an error.
int32_t host_file_write(int32_t slot, const void *data, uint32_t count);
// Moves the position (origin 1 current, 2 end, other start): the new position,
// or -1 on error or when it would be negative or 2^31 or more (the position
// then stays where it was).
int32_t host_file_seek(int32_t slot, int32_t offset, int32_t origin);
// The file's size, or -1 on error or when it is above 2^31 - 1.
int32_t host_file_size(int32_t slot);
// Cuts the file at its current position: 0, else -1.
int32_t host_file_truncate(int32_t slot);
// Closes the slot's file and frees the slot: 0, or -1 for a bad or free slot.
int32_t host_file_close(int32_t slot);
// 1 when the DOS path resolves to a regular file, else 0.
int32_t host_file_exists(const char *dos_path);
// Removes the file: 0, or -1 for a refused path or a failed removal.
int32_t host_file_delete(const char *dos_path);
// Lists the regular files with 8.3 names of the subfolder (null or empty: the
// data folder) that match the pattern (null, empty, "*" or "*.*": all; else a
// case-insensitive whole-name match with '*' and '?'), upper-cased and sorted
// in byte order, at most max of them. Answers the number stored.
int32_t host_dir_list(const char *subfolder, const char *pattern, HostDirEntry *out, int32_t max);

// How the reading of an outside file ended.
enum class HostRead : int32_t {
    Ok = 0,
    Missing,     // no such file (or a folder of its path is missing)
    NotRegular,  // a folder, a named pipe, a device, a socket, or a link where none is followed
    TooLarge,    // larger than the limit its reader gives
    Unreadable,  // it exists but cannot be opened or read (errno tells why)
};
// Opens an outside file for reading, relative to a folder descriptor
// (AT_FDCWD for a plain path), not through a symbolic link when `nofollow`
// is set. The open never blocks, so a named pipe or a device put in a
// file's place cannot hold the program up; only a regular file is taken.
// The descriptor (blocking again, close-on-exec) with the file's size, or
// -1 with the reason.
int host_open_regular(int dirfd, const char *name, bool nofollow, uint64_t *size, HostRead *why);
// Reads a whole regular file of at most `limit` bytes into a new block of
// size + 1 bytes (std::free; the extra byte is 0): Ok with the block and
// the size, else the reason and no block. A larger file is refused before
// anything of it is read.
HostRead host_read_whole(int dirfd, const char *name, bool nofollow, uint64_t limit, uint8_t **out,
                         size_t *out_size);
// The reason as the end of a sentence that begins with the file's name:
// "does not exist", "is not a regular file", "is too large", "cannot be read".
const char *host_read_why(HostRead why);

// Whole transfers on a host descriptor, retrying after signals and short
// counts: true when all n bytes moved, false when the file ended or failed first.
bool host_read_exact(int fd, void *to, uint64_t n);
bool host_write_exact(int fd, const void *from, uint64_t n);

// Writes the bytes as the whole file (created with mode 0644, or truncated),
// relative to a folder descriptor, never through a symbolic link, and
// flushes them to disk. With `exclusive` the name must not exist yet. True
// when complete.
bool write_whole_at(int dirfd, const char *name, const void *bytes, size_t size, bool exclusive);
// Writes "<path>.tmp", flushes it and moves it over path with `move` (null:
// rename(2)), then flushes the folder; the temporary file is removed on any
// failure, which leaves the old file as it was (errno tells why). True when
// complete.
using MoveFn = int (*)(const char *from, const char *to);
bool write_atomically(const char *path, const void *bytes, size_t size, MoveFn move);
// Flushes a folder's entries (a rename or a new name in it) to disk.
void sync_folder(const char *folder);
// Closes every open data-folder file and frees its slot (nothing before the
// slots are set up). Every exit path calls it.
void close_files();
// For tests: closes the files, forgets the data folder and the slot set-up.
void host_files_reset();
