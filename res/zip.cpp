// The ZIP reader: the end of central directory record, the central directory
// file headers and the local file headers of the ZIP application note, all
// little-endian. Every offset is checked in zip_open before it is used, so the
// lookups and zip_extract never read outside the archive's bytes.
#include "res/zip.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/host/host.h"
#include "res/crc32.h"
#include "res/inflate.h"
#include "res/load_le.h"

namespace {

// Parses an archive that the caller holds in memory into a table of entries, then finds and
// unpacks entries by table index. zip_open works in one pass over the central directory: it copies
// each record into the table, tests it against its local header, and enters its name in a hash
// table to catch duplicates; a second pass looks for overlaps. The archive record is filled only
// after both passes succeed. The lookups and both extractors do no bounds checks on offsets of
// their own, so they depend on what zip_open stored and on the caller's bytes staying unchanged
// until zip_close.
constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr uint32_t kCentralSignature = 0x02014B50;
constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr uint32_t kEndBytes = 22;
constexpr uint32_t kCentralBytes = 46;
constexpr uint32_t kLocalBytes = 30;
constexpr uint32_t kMaxCommentBytes = 65535;

// Writes the reason "a" + name + "b", cut to the buffer.
void say(char *reason, size_t reason_size, const char *a, const char *name = "",
         const char *b = "") {
    // The buffer is optional, and snprintf cuts the text and still ends it with a NUL, so long
    // entry names need no check by the callers.
    if (!reason || reason_size == 0) return;
    std::snprintf(reason, reason_size, "%s%s%s", a, name, b);
}

// Folds ASCII letters only, whatever the locale; bytes of 0x80 and above stay as they are, so
// accented letters that differ in case count as different.
char fold(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
// Stored names already have "/" everywhere; this matters for names that a caller passes to the
// lookups with "\".
char fold_slash(char c) {
    return c == '\\' ? '/' : fold(c);
}

bool same_name(const char *a, const char *b, size_t n_a, size_t n_b) {
    if (n_a != n_b) return false;
    for (size_t i = 0; i < n_a; ++i)
        if (fold_slash(a[i]) != fold_slash(b[i])) return false;
    return true;
}

// Only the first text is folded, so the word must be given in lowercase. The length is compared
// too, so "cons" does not match "con".
bool ieq(const char *a, size_t n, const char *word) {
    size_t w = std::strlen(word);
    if (n != w) return false;
    for (size_t i = 0; i < n; ++i)
        if (fold(a[i]) != word[i]) return false;
    return true;
}

// A component whose part before its first "." is a Windows device name.
bool device_name(const char *c, size_t n) {
    size_t stem = 0;
    while (stem < n && c[stem] != '.') ++stem;
    if (ieq(c, stem, "con") || ieq(c, stem, "prn") || ieq(c, stem, "aux") || ieq(c, stem, "nul"))
        return true;
    // The port digit runs from 1 to 9: "COM1.txt" has the stem "COM1" and is refused, while "com0"
    // and "com10" pass.
    return stem == 4 && (ieq(c, 3, "com") || ieq(c, 3, "lpt")) && c[3] >= '1' && c[3] <= '9';
}

// The safe-name rules, on the name after "\" became "/".
bool safe_name(const char *name, size_t len) {
    // A leading "/" would make the path absolute. The length test comes first because name[0] is
    // read next.
    if (len == 0 || name[0] == '/') return false;
    for (size_t i = 0; i < len; ++i) {
        // Without the unsigned type, bytes of 0x80 and above could be negative where char is
        // signed and would fail the control character test; as it is, they are allowed.
        unsigned char c = static_cast<unsigned char>(name[i]);
        // The colon also rules out drive prefixes such as "C:". A zero byte would match the end of
        // the strchr text, but the first test has already caught it.
        if (c < 0x20 || c == 0x7F || std::strchr("\"*:<>?\\|", c)) return false;
    }
    size_t start = 0;
    while (start < len) {
        size_t end = start;
        while (end < len && name[end] != '/') ++end;
        size_t n = end - start;
        const char *c = name + start;
        if (n == 0) return false;  // "//" somewhere; a single trailing "/" never gets here
        // Windows drops trailing spaces and dots, so "a." and "a" would name the same file there
        // although the duplicate check sees two names.
        if (c[n - 1] == ' ' || c[n - 1] == '.') return false;  // also "." and ".."
        if (device_name(c, n)) return false;
        // Steps over the "/". For "maps/" the start becomes 5, equal to the length, and the loop
        // ends without seeing an empty component; for "maps//" a component of length 0 is left and
        // the name is refused.
        start = end + 1;
    }
    return true;
}

// FNV-1a over the folded bytes. It must treat as equal whatever same_name treats as equal, or
// duplicates would land in unrelated slots; slashes need no folding here because zip_open has
// already converted them. The cast to uint8_t keeps high bytes from being sign-extended.
uint32_t name_hash(const char *name) {
    uint32_t h = 2166136261u;
    for (; *name; ++name) h = (h ^ uint8_t(fold(*name))) * 16777619u;
    return h;
}

// The common way out once the table is allocated: it releases both arrays and gives -1 for the
// caller to return. Messages that quote a name from the table must be written before this call,
// since the name is freed here. The order array is still null until the overlap pass.
int fail(ZipArchive *archive, ZipEntry *table, uint32_t *order) {
    host_free(order);
    host_free(table);
    *archive = ZipArchive{};
    return -1;
}

}  // namespace

int zip_open(ZipArchive *archive, const uint8_t *bytes, uint32_t size, char *reason,
             size_t reason_size) {
    *archive = ZipArchive{};
    if (size < kEndBytes) {
        say(reason, reason_size, "The file is not a ZIP archive (too short).");
        return -1;
    }

    // The end record: its comment must reach exactly to the end of the file.
    int64_t end_at = -1;
    // Walks back from the last place the record could start; steps is the comment length that this
    // place implies. In a 100-byte file with a 10-byte comment the match comes at steps 10, offset
    // 68, where the length field must also read 10. The subtraction cannot wrap because shorter
    // files were refused above.
    for (uint32_t steps = 0; steps <= kMaxCommentBytes && steps <= size - kEndBytes; ++steps) {
        const uint8_t *p = bytes + (size - kEndBytes - steps);
        if (load32le(p) == kEndSignature && load16le(p + 20) == steps) {
            end_at = size - kEndBytes - steps;
            break;
        }
    }
    if (end_at < 0) {
        say(reason, reason_size, "The file is not a ZIP archive (no end of central directory).");
        return -1;
    }
    const uint32_t end_pos = uint32_t(end_at);
    const uint8_t *end = bytes + end_pos;
    // The ZIP64 locator is 20 bytes long and sits directly before the end record, hence the fixed
    // step back and the test that there is room for it.
    if (end_pos >= 20 && load32le(end - 20) == kZip64LocatorSignature) {
        say(reason, reason_size, "The ZIP archive uses ZIP64 records, which zan64 does not read.");
        return -1;
    }
    uint16_t disk = load16le(end + 4), cd_disk = load16le(end + 6);
    uint16_t disk_count = load16le(end + 8), total = load16le(end + 10);
    uint32_t cd_size = load32le(end + 12), cd_offset = load32le(end + 16);
    if (disk != 0 || cd_disk != 0 || disk_count != total) {
        say(reason, reason_size, "The ZIP archive spans several disks, which zan64 does not read.");
        return -1;
    }
    // All bits set means that the real value is in a ZIP64 record. This comes before the entry
    // limit so that the message names the true cause.
    if (total == 0xFFFF || cd_size == 0xFFFFFFFF || cd_offset == 0xFFFFFFFF) {
        say(reason, reason_size, "The ZIP archive uses ZIP64 records, which zan64 does not read.");
        return -1;
    }
    // Written as a subtraction so that a huge size cannot wrap the sum; the first test keeps the
    // subtraction itself from wrapping. With the end record at 1000 and the directory at 900, a
    // size of 100 passes and 101 does not.
    if (cd_offset > end_pos || cd_size > end_pos - cd_offset) {
        say(reason, reason_size, "The ZIP archive's central directory is damaged.");
        return -1;
    }
    if (total > kZipMaxEntries) {
        say(reason, reason_size, "The ZIP archive has too many entries.");
        return -1;
    }

    // Room for at least one entry, so an empty archive does not ask for zero bytes.
    ZipEntry *table = static_cast<ZipEntry *>(host_alloc(sizeof(ZipEntry) * (total ? total : 1)));
    uint32_t *order = nullptr;
    // Names seen so far, by a hash of their case-folded bytes: index + 1, 0 free.
    constexpr uint32_t kSlots = 2 * kZipMaxEntries;
    // The probe below wraps with a mask, which needs a power of two. With twice as many slots as
    // the entry limit, at least half stay free, so each probe ends. A raised limit must also keep
    // index + 1 within int16_t.
    static_assert((kSlots & (kSlots - 1)) == 0);
    int16_t slots[kSlots] = {};

    const uint64_t cd_end = uint64_t(cd_offset) + cd_size;
    uint64_t pos = cd_offset;
    uint64_t total_bytes = 0;
    for (uint32_t i = 0; i < total; ++i) {
        ZipEntry &e = table[i];
        const uint8_t *c = bytes + pos;
        // The order of the tests matters: the fixed part must fit before the signature and the
        // three lengths are read, and then the variable part must fit as well. This also keeps pos
        // at or below cd_end, so the subtraction cannot wrap on the next round.
        if (cd_end - pos < kCentralBytes || load32le(c) != kCentralSignature ||
            cd_end - pos - kCentralBytes <
                uint64_t(load16le(c + 28)) + load16le(c + 30) + load16le(c + 32)) {
            say(reason, reason_size, "The ZIP archive's central directory is damaged.");
            return fail(archive, table, order);
        }
        const uint16_t made_by = load16le(c + 4), flags = load16le(c + 8),
                       method = load16le(c + 10);
        const uint32_t crc = load32le(c + 16), comp = load32le(c + 20), usize = load32le(c + 24);
        const uint16_t name_len = load16le(c + 28), extra_len = load16le(c + 30),
                       comment_len = load16le(c + 32);
        const uint16_t start_disk = load16le(c + 34);
        const uint32_t external = load32le(c + 38), local = load32le(c + 42);
        const uint8_t *raw_name = c + kCentralBytes;

        // At most 255 bytes, so the name and its NUL fit the 256-byte field.
        if (name_len < 1 || name_len > 255) {
            say(reason, reason_size, "A name in the ZIP archive is empty or too long.");
            return fail(archive, table, order);
        }
        for (uint32_t k = 0; k < name_len; ++k) {
            // With no NUL inside, strlen of the stored name equals name_len, which the duplicate
            // check and the lookups rely on.
            if (raw_name[k] == 0) {
                say(reason, reason_size, "A name in the ZIP archive holds a NUL byte.");
                return fail(archive, table, order);
            }
            e.name[k] = raw_name[k] == '\\' ? '/' : char(raw_name[k]);
        }
        // From here on the name is complete and can be quoted in the messages that follow.
        e.name[name_len] = 0;
        const char *name = e.name;
        e.crc32 = crc;
        e.compressed_size = comp;
        e.size = usize;
        e.local_offset = local;
        e.method = method;
        e.flags = flags;
        e.is_dir = e.name[name_len - 1] == '/';

        if (comp == 0xFFFFFFFF || usize == 0xFFFFFFFF || local == 0xFFFFFFFF) {
            say(reason, reason_size, "The ZIP archive uses ZIP64 sizes (", name, ").");
            return fail(archive, table, order);
        }
        if (start_disk != 0) {
            say(reason, reason_size, "The ZIP archive spans several disks (", name, ").");
            return fail(archive, table, order);
        }
        // Bit 0 marks an encrypted entry, bit 6 strong encryption.
        if (flags & 0x41) {
            say(reason, reason_size, "The ZIP archive's entry ", name, " is encrypted.");
            return fail(archive, table, order);
        }
        if (method != 0 && method != 8) {
            char tail[96];
            std::snprintf(tail, sizeof tail,
                          " uses compression method %u; zan64 reads only stored (0) and deflated "
                          "(8) entries.",
                          unsigned(method));
            say(reason, reason_size, "The ZIP archive's entry ", name, tail);
            return fail(archive, table, order);
        }
        // The high byte 3 means that the entry was made on Unix, where the top 16 bits of the
        // external attributes hold the file mode. A link with mode 0xA1FF gives 0xA1FF0000, and
        // its top four bits are 0xA.
        if ((made_by >> 8) == 3 && (external >> 28) == 0xA) {
            say(reason, reason_size, "The ZIP archive's entry ", name, " is a symbolic link.");
            return fail(archive, table, order);
        }
        if (!safe_name(name, name_len)) {
            say(reason, reason_size, "The ZIP archive's entry name ", name,
                " is not a safe relative path.");
            return fail(archive, table, order);
        }
        // zip_extract copies a stored entry by its uncompressed size, while the bounds check below
        // uses the compressed size; the two must agree for that check to cover the copy.
        if ((method == 0 && comp != usize) || (e.is_dir && usize != 0)) {
            say(reason, reason_size, "The ZIP archive's entry ", name, " has inconsistent sizes.");
            return fail(archive, table, order);
        }
        // Limits what the entries claim to unpack to, singly and together. The running total has
        // 64 bits, so the sum cannot wrap.
        if (usize > kZipMaxEntryBytes || total_bytes + usize > kZipMaxTotalBytes) {
            say(reason, reason_size, "The ZIP archive's entry ", name, " is too large.");
            return fail(archive, table, order);
        }
        total_bytes += usize;

        const uint8_t *l = bytes + local;
        // The header must end before the central directory starts. The range is tested first
        // because the signature read depends on it.
        if (uint64_t(local) + kLocalBytes > cd_offset || load32le(l) != kLocalSignature) {
            say(reason, reason_size, "The ZIP archive's local header of ", name, " is damaged.");
            return fail(archive, table, order);
        }
        // The local extra field may differ in length from the central one, so the start of the
        // data has to be worked out from the local lengths.
        const uint16_t local_name_len = load16le(l + 26), local_extra_len = load16le(l + 28);
        const uint64_t data_offset =
            uint64_t(local) + kLocalBytes + local_name_len + local_extra_len;
        // The length and range tests protect the memcmp after them. The raw bytes are compared,
        // before any "\" was turned into "/".
        if (local_name_len != name_len || data_offset > cd_offset ||
            std::memcmp(l + kLocalBytes, raw_name, name_len) != 0 || load16le(l + 8) != method) {
            say(reason, reason_size, "The ZIP archive's local header of ", name,
                " disagrees with its central directory.");
            return fail(archive, table, order);
        }
        e.data_offset = uint32_t(data_offset);
        // Summed in 64 bits, so a large compressed size cannot wrap. Data may end exactly where
        // the central directory begins.
        if (data_offset + comp > cd_offset) {
            say(reason, reason_size, "The ZIP archive's entry ", name, " leaves the archive.");
            return fail(archive, table, order);
        }

        // Linear probing: a taken slot with a different name moves on to the next one, and the
        // first free slot proves the name new. "Data/A.TXT" and "data/a.txt" hash alike, so the
        // second one meets the first.
        for (uint32_t h = name_hash(name) & (kSlots - 1);; h = (h + 1) & (kSlots - 1)) {
            if (slots[h] == 0) {
                slots[h] = int16_t(i + 1);
                break;
            }
            const ZipEntry &other = table[slots[h] - 1];
            if (same_name(other.name, name, std::strlen(other.name), name_len)) {
                say(reason, reason_size, "The ZIP archive holds the name ", name,
                    " twice (ignoring case).");
                return fail(archive, table, order);
            }
        }
        pos += kCentralBytes + uint64_t(name_len) + extra_len + comment_len;
    }

    // No entry may reach into the next one: order by local header offset (a
    // stable insertion sort; archives come mostly in this order already).
    order = static_cast<uint32_t *>(host_alloc(sizeof(uint32_t) * (total ? total : 1)));
    for (uint32_t i = 0; i < total; ++i) {
        uint32_t k = i;
        // The strict comparison keeps entries with equal offsets in directory order.
        while (k > 0 && table[order[k - 1]].local_offset > table[i].local_offset) {
            order[k] = order[k - 1];
            --k;
        }
        order[k] = i;
    }
    for (uint32_t k = 1; k < total; ++k) {
        const ZipEntry &before = table[order[k - 1]];
        const ZipEntry &later = table[order[k]];
        // In sorted order it is enough to compare neighbours. A header at 0 with a 5-byte name, no
        // extra field and 10 bytes of data ends at 45, so the next may start at 45 or later; gaps
        // are allowed. Two records that share one local header are always refused here.
        if (later.local_offset < uint64_t(before.data_offset) + before.compressed_size) {
            say(reason, reason_size, "The ZIP archive's entries overlap (", later.name, ").");
            return fail(archive, table, order);
        }
    }
    host_free(order);

    archive->bytes = bytes;
    archive->size = size;
    // Ownership of the table passes to the archive; zip_close frees it.
    archive->entries = table;
    archive->count = int32_t(total);
    return 0;
}

void zip_close(ZipArchive *archive) {
    if (!archive) return;
    host_free(archive->entries);
    *archive = ZipArchive{};
}

int32_t zip_find(const ZipArchive *archive, const char *name) {
    if (!archive || !name) return -1;
    size_t n = std::strlen(name);
    for (int32_t i = 0; i < archive->count; ++i) {
        const char *entry_name = archive->entries[i].name;
        // Both lengths are given because the caller's name was never normalised; same_name folds
        // its case and slashes during the comparison.
        if (same_name(entry_name, name, std::strlen(entry_name), n)) return i;
    }
    return -1;
}

int32_t zip_find_base(const ZipArchive *archive, const char *base_name, int32_t *prefix_len) {
    // Set first, so that the -1 and -2 results also leave 0 there.
    if (prefix_len) *prefix_len = 0;
    if (!archive || !base_name) return -1;
    size_t n = std::strlen(base_name);
    int32_t found = -1;
    size_t found_prefix = 0;
    for (int32_t i = 0; i < archive->count; ++i) {
        const ZipEntry &e = archive->entries[i];
        if (e.is_dir) continue;
        const char *slash = std::strrchr(e.name, '/');
        // For "data/maps/X.DAT" the last slash is at 9, so the prefix is 10 and "X.DAT" is
        // compared. The compared part holds no slash, so a base name with a folder in it matches
        // nothing.
        size_t prefix = slash ? size_t(slash - e.name) + 1 : 0;
        if (!same_name(e.name + prefix, base_name, std::strlen(e.name + prefix), n)) continue;
        // A second match makes the name ambiguous, and the scan ends without choosing either.
        if (found >= 0) return -2;
        found = i;
        found_prefix = prefix;
    }
    if (found >= 0 && prefix_len) *prefix_len = int32_t(found_prefix);
    return found;
}

int zip_extract(const ZipArchive *archive, int32_t index, uint8_t *dest, char *reason,
                size_t reason_size) {
    if (!archive || index < 0 || index >= archive->count) {
        say(reason, reason_size, "No such entry in the ZIP archive.");
        return -1;
    }
    const ZipEntry &e = archive->entries[index];
    const uint8_t *data = archive->bytes + e.data_offset;
    if (e.method == 0) {
        // An empty entry skips the copy, since memcpy must not be given a null pointer even for
        // zero bytes.
        if (e.size) std::memcpy(dest, data, e.size);
    } else if (zip_inflate(data, e.compressed_size, dest, e.size, nullptr) != 0) {
        say(reason, reason_size, "The ZIP archive's entry ", e.name,
            " is damaged (its data do not inflate).");
        return -1;
    }
    // The check runs after the bytes are written, so on a mismatch the destination already holds
    // the bad data and must be thrown away.
    if (zip_crc32(0, dest, e.size) != e.crc32) {
        say(reason, reason_size, "The ZIP archive's entry ", e.name,
            " is damaged (CRC-32 mismatch).");
        return -1;
    }
    return 0;
}

namespace {

// The CRC-32 of what passes to the caller's sink.
struct CrcSink {
    ZipSink sink;
    void *context;
    // Running value, carried from one piece to the next.
    uint32_t crc;
};
// Has the sink's own signature, so the inflater and the stored path can both call it. The caller's
// refusal is handed back unchanged, which is what stops the decoding.
bool crc_and_pass(void *c, const uint8_t *bytes, size_t n) {
    auto *s = static_cast<CrcSink *>(c);
    s->crc = zip_crc32(s->crc, bytes, n);
    return s->sink(s->context, bytes, n);
}

}  // namespace

int zip_extract_to(const ZipArchive *archive, int32_t index, ZipSink sink, void *context,
                   char *reason, size_t reason_size) {
    if (!archive || index < 0 || index >= archive->count) {
        say(reason, reason_size, "No such entry in the ZIP archive.");
        return -1;
    }
    const ZipEntry &e = archive->entries[index];
    const uint8_t *data = archive->bytes + e.data_offset;
    // The CRC starts at 0 and stays there if no piece is passed on, so an empty stored entry must
    // have 0 recorded.
    CrcSink pass{sink, context, 0};
    if (e.method == 0) {
        // Stored data go on in pieces of the inflater's window.
        for (uint32_t at = 0; at < e.size;) {
            // The last piece is whatever remains, so the sink must accept pieces of differing
            // length.
            const uint32_t n = std::min<uint32_t>(e.size - at, kInflateWindowBytes);
            if (!crc_and_pass(&pass, data + at, n)) {
                say(reason, reason_size, "The ZIP archive's entry ", e.name,
                    " could not be written out.");
                return -1;
            }
            at += n;
        }
    } else if (const int r =
                   zip_inflate_to(data, e.compressed_size, e.size, crc_and_pass, &pass, nullptr);
               r != 0) {
        // The inflater reports a refusing sink with its own code, so a failed write is not
        // described as a damaged archive.
        say(reason, reason_size, "The ZIP archive's entry ", e.name,
            r == kInflateSinkRefused ? " could not be written out."
                                     : " is damaged (its data do not inflate).");
        return -1;
    }
    if (pass.crc != e.crc32) {
        say(reason, reason_size, "The ZIP archive's entry ", e.name,
            " is damaged (CRC-32 mismatch).");
        return -1;
    }
    return 0;
}
