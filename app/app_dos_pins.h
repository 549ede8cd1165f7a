// The pinned file set of the DOS edition (version 475.05): every file the DOS
// graphics read, with its exact size and SHA-256. The rows are the DOS
// presentation's table; the digests are the distributor's to pin at build
// time (ZAN_DOS_PINS: a sha256sum list of the files), empty by default, and
// then only the sizes are checked.
#pragma once

#include <cstdint>

struct PinnedFile {
    char name[16];    // 8.3, upper case
    uint32_t size;    // exact size in bytes
    uint8_t need;     // 1 required, 2 alternative (read in place of a missing required file)
    uint8_t kind;     // 1 executable ... 7 section text
    char digest[65];  // lower-case SHA-256 hex, or empty when the build pins none
};

inline constexpr int32_t kDosPinRows = 159;
extern const PinnedFile pdos_pins[kDosPinRows];

// The rows the DOS check reads: pdos_pins unless a test gave its own (null
// restores pdos_pins).
void dos_pins_use(const PinnedFile *rows, int32_t count);
const PinnedFile *dos_pins(int32_t *count);
