// A reader of ZIP archives held whole in memory. It accepts a narrow subset:
// one disk, no ZIP64, stored and deflated entries only, no encryption, no
// symbolic links, every name a safe relative path. The whole central directory
// is checked against the local headers when the archive is opened, so later
// lookups and extractions can trust the table. Every refusal writes one
// English sentence that names the cause and, where there is one, the entry.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int32_t kZipMaxEntries = 4096;
inline constexpr uint32_t kZipMaxEntryBytes = 67108864;   // 64 MiB uncompressed
inline constexpr uint64_t kZipMaxTotalBytes = 536870912;  // 512 MiB for all entries

// One central directory record, in central directory order.
struct ZipEntry {
    char name[256];  // 1 to 255 bytes, NUL-terminated, every "\" turned into "/"
    uint32_t crc32;
    uint32_t compressed_size;
    uint32_t size;
    uint32_t local_offset;  // of the local header
    uint32_t data_offset;   // local offset + 30 + local name length + local extra length
    uint16_t method;        // 0 stored, 8 deflated
    uint16_t flags;         // general-purpose bit flags
    bool is_dir;            // the name ends with "/"
};

struct ZipArchive {
    const uint8_t *bytes;  // not owned: the caller keeps them alive while the archive is open
    uint32_t size;
    ZipEntry *entries;  // owned (host allocator)
    int32_t count;
};

// Every function that can refuse takes an optional reason buffer (the callers
// pass 600 bytes); the reason is cut to fit and not written without a buffer.
// Results are 0 for success and -1 for failure unless said otherwise.

// Checks the archive and builds its entry table; on failure frees the table
// and zeroes the record.
int zip_open(ZipArchive *archive, const uint8_t *bytes, uint32_t size, char *reason,
             size_t reason_size);
// Frees the entry table and zeroes the record (the bytes stay the caller's).
void zip_close(ZipArchive *archive);
// Index of the first entry (directories included) whose whole name equals the
// name, letters compared without case and "\" equal to "/"; -1 when none.
int32_t zip_find(const ZipArchive *archive, const char *name);
// Among the entries that are not directories, the one whose last path
// component equals the base name in the same way: its index, -1 when none, -2
// when more than one. On success the length of its folder part (up to and
// including the last "/") goes to `prefix_len` when given; otherwise 0 does.
int32_t zip_find_base(const ZipArchive *archive, const char *base_name, int32_t *prefix_len);
// Writes exactly the entry's size in bytes into the destination (which must
// hold that many) and checks its CRC-32.
int zip_extract(const ZipArchive *archive, int32_t index, uint8_t *dest, char *reason,
                size_t reason_size);
// The same, the entry's bytes handed to the sink in pieces as they are
// decoded (never the whole entry in memory), in order; false from the sink
// stops it. The CRC-32 is compared at the end, so a sink that writes a file
// keeps it only once this gives 0.
using ZipSink = bool (*)(void *context, const uint8_t *bytes, size_t n);
int zip_extract_to(const ZipArchive *archive, int32_t index, ZipSink sink, void *context,
                   char *reason, size_t reason_size);
