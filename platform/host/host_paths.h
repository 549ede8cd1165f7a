// The path rules of the emulated drive: resolving a game's DOS path inside the
// data folder, DOS device names, 8.3 names and the wildcard match of listings.
// Used by the data-folder files and by the read-only game file access.
#pragma once

#include <cstddef>
#include <cstdint>

// Resolves a DOS path (1..127 bytes, relative, no drive, wildcard, control or
// non-ASCII byte, no "..", no device component) to a host path under the data
// folder: each component is looked up without regard to case, first as a
// file, then as a folder; a component not found is appended as written.
// False (out untouched or partly written) when the path is refused or the
// result does not fit in kHostPathMax bytes.
bool path_of(const char *dos_path, char *out, size_t size);
// True when one path component (len bytes) names a DOS device: CON, PRN, AUX,
// NUL, COM1..COM9 or LPT1..LPT9 in any case, before the first '.' and with
// trailing spaces dropped. A component starting with '.' is none.
bool is_device_name(const char *component, size_t len);
// True when the name has 8.3 form: at most 8 bytes, or at most 8, one '.' and
// at most 3; every byte printable ASCII without space.
bool is_83_listing_name(const char *name);
// Whole-name wildcard match without regard to case ('*' any run, also none;
// '?' one byte); pattern and name are Windows-1252.
bool host_wild_match(const char *pattern, const char *name);
// ASCII-only case-insensitive comparison (independent of the C locale).
int ascii_casecmp(const char *a, const char *b);
