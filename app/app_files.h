// The file operations of the start-up: whole files read into a buffer,
// written whole and flushed, replaced atomically, and folders created with
// their parents. Nothing here follows a symbolic link where it writes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/host/host_files.h"  // write_whole_at, write_atomically, sync_folder

// Writes a message into a caller's buffer (nothing without one), cut to fit.
void say_into(char *message, size_t size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

// Reads a whole regular file into a new buffer of size + 1 bytes (std::free;
// the extra byte is 0), the name relative to a folder descriptor (AT_FDCWD
// for a plain path), not through a symbolic link when `nofollow` is set,
// never waiting on a named pipe (host_read_whole): 0; -1 when it is missing
// or cannot be opened or read whole; -2 when it is larger than limit; -3
// when it is not a regular file.
inline constexpr int kReadTooLarge = -2;
inline constexpr int kReadNotRegular = -3;
int read_file_at(int dirfd, const char *name, bool nofollow, uint64_t limit, uint8_t **out,
                 size_t *out_size);
// read_file_at's refusal as the end of a sentence that begins with the
// file's name: "is too large", "is not a regular file", "cannot be read".
const char *read_file_why(int result);
// Creates the folder and any missing parents (mode 0755; existing ones are
// fine): 0 when it exists afterwards, else -1.
int make_folder(const char *folder);
