// The path rules of the emulated DOS file system: drive C:, whose root holds
// exactly one directory, the game directory ZAN (the host's data folder).
// Paths may be relative or absolute with "." and ".." components; each name
// is upper-cased to 8.3 form. The result is the name of a file inside the game
// directory, one of the two directories, or a DOS error code. Nothing above or
// beside the game directory can be named as a file.
#pragma once

#include <cstddef>
#include <cstdint>

// DOS error codes the emulated services answer with.
enum class DosError : uint16_t {
    None = 0,
    InvalidFunction = 1,
    FileNotFound = 2,
    PathNotFound = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    InvalidHandle = 6,
    InvalidAccess = 12,
    InvalidDrive = 15,
};

// The two directories of drive C:.
enum class DosDir : uint8_t { Root = 0, Game = 1 };

// Longest path text read, and the longest converted file name (8.3).
inline constexpr size_t kDosPathMax = 128;
inline constexpr size_t kDosNameMax = 12;

struct DosResolved {
    DosError error = DosError::None;  // None when the path resolved
    bool is_dir = false;              // it names a directory, not a file
    DosDir dir = DosDir::Game;        // which directory, when is_dir
};

// Resolves len bytes of path text (cut at a NUL) against the current
// directory. A file's converted name goes to out (at most capacity - 1
// characters and a NUL); a name that does not fit gives PathNotFound.
DosResolved dos_resolve_text(const uint8_t *text, size_t len, DosDir current, char *out,
                             size_t capacity);
// The same for a NUL-ended text in emulated memory: at most 128 bytes are read,
// offsets wrapping inside the selector, each through the access check.
DosResolved dos_resolve(uint32_t path, DosDir current, char *out, size_t capacity);
