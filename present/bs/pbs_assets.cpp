// The Birth replica's asset store (pbs_assets.h): resource lookup, the ZnPc
// decoder, colour tables, captions and the opening of the five files.
#include "present/bs/pbs_assets.h"

#include <cstdio>
#include <cstring>

#include "platform/host/host_gamefiles.h"
#include "res/load_le.h"

namespace {

// ---- Resource files ----------------------------------------------------------------

// Only this many bytes at the front of a file hold the map, the names and the
// length words; the data bytes may lie anywhere.
constexpr uint32_t kRscIndexedBytes = 1'500'000;
constexpr uint32_t kRscHeaderMin = 16;
constexpr uint32_t kRscMapOffsetAt = 4;
constexpr uint32_t kRscMapBytes = 30;          // up to the first type entry
constexpr uint32_t kRscTypeListOffsetAt = 24;  // in the map
constexpr uint32_t kRscTypeCountAt = 28;       // in the map: types - 1
constexpr uint32_t kRscTypeEntryBytes = 8;
constexpr uint32_t kRscRefBytes = 12;
// Counts in the map are stored as one less than the number of entries, so 0xFFFF stands for none.
constexpr uint16_t kRscNone = 0xFFFF;

// ---- Pictures ----------------------------------------------------------------------

constexpr uint32_t kZnPcHeaderBytes = 6;
constexpr uint8_t kZnPcMaxCodeSize = 10;
constexpr uint64_t kZnPcMaxPixels = 16'777'216;
constexpr uint32_t kLzwTableEntries = 4096;
constexpr int32_t kLzwMaxWidth = 12;
constexpr uint32_t kNoPrefix = 0xFFFF;
constexpr uint32_t kPageMask = 0xFFFF0000u;
constexpr uint32_t kLowMask = 0x0000FFFFu;
// Picture colour k is game colour number base + k + 10.
constexpr uint32_t kStaticColoursBelow = 10;
// The god palette's entries in a colour table; 236..255 stay zero.
constexpr int32_t kGodEntries = 236;

// The decoder's working state: the string table and where output stands.
struct Lzw {
    // Entry c is a string stored from its end: pixel[c] is its last pixel, prefix[c] the code of
    // all before it, length[c] its pixel count.
    uint16_t prefix[kLzwTableEntries];
    uint16_t length[kLzwTableEntries];
    uint8_t pixel[kLzwTableEntries];
};

// rd and wr stay inside the output. An index beyond it sets marked, which is not cleared again,
// and decode returns kBirthDecodeRange before it reads another code.
struct Decoder {
    const uint8_t *data;
    uint32_t size;
    uint32_t read;        // next byte of the resource
    uint32_t block_left;  // data bytes left in the current sub-block
    uint8_t *out;
    uint32_t out_bytes;  // width x height + 5
    // Strings must end by limit, but rd and wr also reach the spare bytes: the row step may read
    // the pixel at out when out equals limit.
    uint32_t limit;      // width x height
    bool marked = false;
    bool overflow = false;

    uint8_t rd(uint32_t i) {
        if (i < out_bytes) return out[i];
        marked = true;
        return 0;
    }
    void wr(uint32_t i, uint8_t v) {
        if (i < out_bytes)
            out[i] = v;
        else
            marked = true;
    }
    // The next data byte, skipping sub-block lengths; false past the end.
    bool next_byte(uint8_t *b) {
        // block_left starts at 0, so the first byte taken is a length. Empty sub-blocks are passed
        // over; a zero length does not end the data.
        while (block_left == 0) {
            if (read >= size) return false;
            block_left = data[read++];
        }
        if (read >= size) return false;
        *b = data[read++];
        --block_left;
        return true;
    }
};

// Reads codes of w bits, low bits first, up to the end code, and builds the string table from the
// strings it writes. A picture may end short of limit; the remaining pixels keep the zeros set by
// the caller.
int32_t decode(Decoder &d, uint8_t base, uint8_t m, uint32_t width, Lzw &t) {
    const uint32_t clear = 1u << m;
    const uint32_t end_code = clear + 1;
    // With m = 8 this fills 516 entries, so the first free slots also have a length before a
    // string is added. Pixel values wrap at 256: base 0 and k = 250 give 4.
    for (uint32_t k = 0; k < 2 * clear + 4 && k < kLzwTableEntries; ++k) {
        t.prefix[k] = kNoPrefix;
        t.length[k] = 1;
        t.pixel[k] = static_cast<uint8_t>(base + k + kStaticColoursBelow);
    }
    // One bit more than m makes room for the clear and end codes: m = 8 starts with 9-bit codes,
    // clear 256, end 257, first free 258.
    int32_t w = m + 1;
    uint32_t next_free = clear + 2;
    uint32_t previous = clear;  // the data may start without a clear code
    uint32_t bits = 0;
    int32_t held = 0;
    uint32_t out = 0;     // P: pixels written so far
    uint32_t lowest = 0;  // S: the lowest pixel of the most recent string
    uint32_t row = 0;

    // Writes code c's string of n pixels backwards from out + n - 1.
    auto write_string = [&](uint32_t c, uint32_t n) {
        for (uint32_t i = n; i > 0; --i) {
            if (c >= kLzwTableEntries) {
                d.marked = true;
                return;
            }
            d.wr(out + i - 1, t.pixel[c]);
            c = t.prefix[c];
        }
    };
    for (;;) {
        if (d.marked) return kBirthDecodeRange;
        // The game's row arithmetic: where a string crossed a 64 KiB page of
        // the output, the pixels past the row's end land at the same offsets
        // of the page the string began in.
        if (row >= width) {
            // Takes off one row per pass, so a string spanning several rows is settled over
            // several codes. With lowest 65530, out 65540 and row 3 after the subtraction, offsets
            // 4, 3 and 2 are copied from the second page to the first. Within one page each byte
            // is copied onto itself.
            row -= width;
            for (uint32_t i = 0; i < row; ++i) {
                const uint32_t low = (out - i) & kLowMask;
                const uint8_t v = d.rd((out & kPageMask) | low);
                d.wr((lowest & kPageMask) | low, v);
            }
            if (d.marked) return kBirthDecodeRange;
        }
        // At most 11 bits are held before a byte is added, so bits needs no more than 19. With w =
        // 9, bytes 0x00 and 0x01 give code 256 and leave 7 bits over.
        while (held < w) {
            uint8_t b = 0;
            if (!d.next_byte(&b)) return kBirthDecodeTruncated;
            bits |= uint32_t{b} << held;
            held += 8;
        }
        const uint32_t code = bits & ((1u << w) - 1);
        bits >>= w;
        held -= w;
        // A code equal to next_free is allowed: it names the string this step is about to add.
        if (code > next_free) return kBirthDecodeCode;
        if (code == end_code) return kBirthDecodeOk;
        if (code == clear) {
            w = m + 1;
            next_free = clear + 2;
            previous = clear;
            continue;
        }
        // The first code after a clear has no earlier string to extend, so it adds no table entry.
        if (previous == clear) {
            const uint32_t n = t.length[code];
            if (out + n > d.limit) return kBirthDecodePastEnd;
            write_string(code, n);
            lowest = out;
            out += n;
            row += n;
            previous = code;
            continue;
        }
        // Clear and end codes were handled above, so a full table is an error only when another
        // string follows: after entry 4095 the next code must be one of those two.
        if (next_free >= kLzwTableEntries) {
            d.overflow = true;
            return kBirthDecodeTable;
        }
        uint32_t n = 0;
        if (code < next_free) {
            n = t.length[code];
            if (out + n > d.limit) return kBirthDecodePastEnd;
            write_string(code, n);
        } else {
            // The code names the entry not made yet: the previous string plus its own first pixel,
            // so after A B it means A B A. The string is written first because the added pixel is
            // read back from out.
            const uint32_t np = t.length[previous];
            if (out + np + 1 > d.limit) return kBirthDecodePastEnd;
            write_string(previous, np);
            d.wr(out + np, d.rd(out));
            n = np + 1;
        }
        // The new entry is the previous string plus the first pixel of the one just written. In
        // both branches that pixel stands at out, so out must not move before this.
        t.prefix[next_free] = static_cast<uint16_t>(previous);
        t.length[next_free] = static_cast<uint16_t>(t.length[previous] + 1);
        t.pixel[next_free] = d.rd(out);
        lowest = out;
        out += n;
        row += n;
        ++next_free;
        // Widens once the next free code no longer fits: with w = 9, making entry 511 moves
        // next_free to 512 and the next code has 10 bits. Twelve bits cover the whole table.
        if (next_free > (1u << w) - 1 && w < kLzwMaxWidth) ++w;
        previous = code;
    }
}

// ---- Strings -----------------------------------------------------------------------

constexpr int32_t kStringMax = 255;

// ---- The store ---------------------------------------------------------------------

constexpr int32_t kResFiles = 5;
constexpr const char *kResFileNames[kResFiles] = {"ZanData0.rsc", "ZanData1.rsc", "ZanData2.rsc",
                                                  "ZanData3.rsc", "ZanData4.rsc"};
constexpr char kAllFiles[] = "ZanData0..4.rsc";
constexpr char kPictureType[4] = {'Z', 'n', 'P', 'c'};
constexpr char kStringListType[4] = {'S', 'T', 'R', '#'};
constexpr char kFailurePrefix[] = "The Windows Birth pictures cannot be used: ";

BirthStore g_store;

// Appends text to the message, cut so that it stays within its limit.
void append(const char *text) {
    const size_t used = std::strlen(g_store.message);
    const size_t room = kBirthMessageChars - used;
    std::strncat(g_store.message, text, room);
}

int32_t fail(int32_t status, const char *file, const char *what, int32_t number,
             const char *reason) {
    pbs_assets_close();
    g_store.status = status;
    g_store.message[0] = '\0';
    append(kFailurePrefix);
    append(file);
    append(" ");
    append(what);
    if (number != 0) {
        char digits[16];
        std::snprintf(digits, sizeof digits, " %d", number);
        append(digits);
    }
    append(" (");
    append(reason);
    append(").");
    return status;
}

}  // namespace

// ---- Resource lookup ------------------------------------------------------------------

int32_t pbs_rsc_find(const uint8_t *file, uint32_t file_size, const char type[4], int32_t id,
                     uint32_t *offset, uint32_t *length) {
    // Positions are 64-bit sums of numbers taken from the file, so they cannot wrap before they
    // are compared with the end.
    if (file == nullptr || file_size < kRscHeaderMin) return -1;
    const uint64_t end = file_size < kRscIndexedBytes ? file_size : kRscIndexedBytes;
    const uint64_t data_area = load32be(file);
    const uint64_t map = load32be(file + kRscMapOffsetAt);
    if (map + kRscMapBytes > end) return -1;
    const uint64_t type_list = map + load16be(file + map + kRscTypeListOffsetAt);
    const uint32_t count_word = load16be(file + map + kRscTypeCountAt);
    if (count_word == kRscNone) return 0;
    int32_t result = 0;
    for (uint32_t t = 0; t <= count_word; ++t) {
        const uint64_t entry = map + kRscMapBytes + uint64_t{t} * kRscTypeEntryBytes;
        if (entry + kRscTypeEntryBytes > end) return -1;
        const uint32_t refs_word = load16be(file + entry + 4);
        if (refs_word == kRscNone) continue;
        const uint64_t refs = type_list + load16be(file + entry + 6);
        const bool same_type = std::memcmp(file + entry, type, 4) == 0;
        for (uint32_t r = 0; r <= refs_word; ++r) {
            const uint64_t ref = refs + uint64_t{r} * kRscRefBytes;
            // References of other types are checked too, so a list running past the end makes the
            // file malformed even when the wanted resource is intact.
            if (ref + kRscRefBytes > end) return -1;
            if (!same_type || static_cast<int16_t>(load16be(file + ref)) != id) continue;
            const uint64_t at = data_area + load24be(file + ref + 5);
            if (at + 4 > end) return -1;
            const uint64_t n = load32be(file + at);
            if (at + 4 + n > file_size) return -1;
            *offset = static_cast<uint32_t>(at + 4);
            *length = static_cast<uint32_t>(n);
            // The scan goes on after a match: the last of several equal entries wins, and damage
            // found later still returns -1, with offset and length already written.
            result = 1;
        }
    }
    return result;
}

// ---- Pictures ------------------------------------------------------------------------

int32_t pbs_znpc_decode(const uint8_t *resource, uint32_t resource_size, uint8_t base,
                        BirthPicture *picture) {
    pbs_pic_free(picture);
    if (resource == nullptr || resource_size < kZnPcHeaderBytes) return kBirthDecodeHeader;
    // The byte holds the count less one, so 255 means 256 colours. With 16 colours the coded data
    // begin at 6 + 48 = 54.
    const uint32_t colours = uint32_t{resource[5]} + 1;
    const uint32_t coded_at = kZnPcHeaderBytes + 3 * colours;
    const uint8_t m = resource[4];
    if (resource_size < coded_at || m > kZnPcMaxCodeSize) return kBirthDecodeHeader;
    const uint32_t width = load16be(resource);
    const uint32_t height = load16be(resource + 2);
    if (width == 0 || height == 0 || uint64_t{width} * height > kZnPcMaxPixels)
        return kBirthDecodeSize;

    const uint32_t pixel_bytes = width * height + kBirthPixelSpare;
    HostPtr<uint8_t[]> pixels = host_new_array<uint8_t>(pixel_bytes);
    std::memset(pixels.get(), 0, pixel_bytes);
    HostPtr<Lzw> table = host_new<Lzw>();
    Decoder d{resource, resource_size, coded_at, 0, pixels.get(), pixel_bytes, width * height};
    int32_t result = decode(d, base, m, width, *table);
    if (d.overflow)
        result = kBirthDecodeTable;
    else if (d.marked)
        result = kBirthDecodeRange;
    if (result != kBirthDecodeOk) return result;

    picture->width = static_cast<uint16_t>(width);
    picture->height = static_cast<uint16_t>(height);
    picture->colour_count = static_cast<uint16_t>(colours);
    picture->code_size = m;
    picture->base = base;
    std::memcpy(picture->palette, resource + kZnPcHeaderBytes, 3 * colours);
    picture->pixels = std::move(pixels);
    picture->pixel_bytes = pixel_bytes;
    return kBirthDecodeOk;
}

void pbs_pic_free(BirthPicture *picture) {
    if (picture != nullptr) *picture = BirthPicture{};
}

void pbs_pic_color_table(const BirthPicture *picture, int32_t flag,
                         uint8_t out[kBirthColourTableBytes]) {
    std::memset(out, 0, kBirthColourTableBytes);
    const uint8_t f = flag != 0 ? 1 : 0;
    const int32_t base = picture->base;
    int32_t n = picture->colour_count;
    // Entry e serves pixel value e + 10, so palette colour k goes to entry base + k. Base 200 with
    // 100 colours copies 36; a base above 236 makes n negative and nothing is copied.
    if (base + n > kGodEntries) n = kGodEntries - base;
    for (int32_t e = 0; e < kGodEntries; ++e) {
        uint8_t *cell = out + 4 * e;
        if (e >= base && e < base + n) std::memcpy(cell, picture->palette[e - base], 3);
        cell[3] = f;
    }
}

const char *pbs_status_name(int32_t status) {
    static constexpr const char *kNames[] = {"ok", "none", "read", "format", "missing", "decode"};
    return status >= 0 && status <= kBirthStoreDecode ? kNames[status] : "?";
}

const char *pbs_decode_name(int32_t result) {
    static constexpr const char *kNames[] = {"ok",   "header",   "size",  "truncated",
                                             "code", "past_end", "table", "range"};
    return result >= 0 && result <= kBirthDecodeRange ? kNames[result] : "?";
}

// ---- Strings --------------------------------------------------------------------------

int32_t pbs_str_get(const uint8_t *list, uint32_t list_bytes, int32_t n, uint8_t *destination,
                    int32_t *length) {
    *length = 0;
    if (list == nullptr || list_bytes < 2) return -1;
    const int32_t count = static_cast<int32_t>(load16be(list));
    if (n <= 0 || n > count) return 0;
    uint32_t at = 2;
    // Strings have no index, so those before n are stepped over by their length bytes. In 00 02 02
    // 48 69 01 21, string 2 starts at 2 + 1 + 2 = 5. Strings after n are not checked.
    for (int32_t i = 1;; ++i) {
        if (at >= list_bytes) return -1;
        const uint32_t len = list[at];
        if (at + 1 + len > list_bytes) return -1;
        if (i == n) {
            // A length byte cannot exceed 255, so a 255-byte buffer is enough. No terminator is
            // written; callers must use length.
            const int32_t copied = len > kStringMax ? kStringMax : static_cast<int32_t>(len);
            std::memcpy(destination, list + at + 1, copied);
            *length = copied;
            return 0;
        }
        at += 1 + len;
    }
}

int32_t pbs_text(int32_t n, const uint8_t **text, int32_t *length) {
    *length = 0;
    *text = nullptr;
    if (g_store.status != kBirthStoreOk) return -1;
    const int32_t r = pbs_str_get(g_store.captions.get(), g_store.caption_bytes, n,
                                  g_store.caption_buffer, length);
    // Also reached for n outside the list: text is then set with length 0, and the buffer may
    // still hold an earlier caption.
    if (r == 0) *text = g_store.caption_buffer;
    return r;
}

int32_t pbs_text_count() {
    if (g_store.status != kBirthStoreOk || g_store.caption_bytes < 2) return 0;
    return static_cast<int32_t>(load16be(g_store.captions.get()));
}

// ---- The store ------------------------------------------------------------------------

void pbs_assets_close() {
    // Assigning a fresh store releases pictures and captions. Pointers from pbs_pic then lead to
    // empty records, so callers must fetch them again after a close or an open.
    g_store = BirthStore{};
}

int32_t pbs_assets_status() {
    return g_store.status;
}

const char *pbs_assets_message() {
    return g_store.message;
}

const BirthPicture *pbs_pic(int32_t id) {
    if (g_store.status != kBirthStoreOk || id < kBirthFirstPicture ||
        id >= kBirthFirstPicture + kBirthPictures)
        return nullptr;
    return &g_store.pictures[id - kBirthFirstPicture];
}

int32_t pbs_assets_file_of(int32_t id) {
    if (g_store.status != kBirthStoreOk) return -1;
    if (id == kBirthCaptionList) return g_store.caption_file;
    if (id < kBirthFirstPicture || id >= kBirthFirstPicture + kBirthPictures) return -1;
    return g_store.picture_file[id - kBirthFirstPicture];
}

// Goes from file 4 down to 0 and keeps the first copy found: picture 130 present in files 4 and 1
// comes from 4. The status stays kBirthStoreNone until everything is loaded, so the getters give
// nothing before that. A failure other than an absent file drops everything.
int32_t pbs_assets_open() {
    pbs_assets_close();
    for (int32_t file = kResFiles - 1; file >= 0; --file) {
        const char *name = kResFileNames[file];
        uint32_t size = 0;
        const int32_t probe = host_data_read(name, nullptr, 0, &size);
        if (probe == 1) continue;  // an absent file is skipped
        if (probe == 3) return fail(kBirthStoreRead, name, "file", 0, "unreadable");
        // No resource file of the game is larger: nothing more is read.
        if (size > kResourceFileBytesMax)
            return fail(kBirthStoreRead, name, "file", 0, "too large");
        HostPtr<uint8_t[]> bytes = host_new_array<uint8_t>(size);
        uint32_t got = 0;
        if (host_data_read(name, bytes.get(), size, &got) != 0 || got < size)
            return fail(kBirthStoreRead, name, "file", 0, "unreadable");
        // An empty file becomes a null pointer, which pbs_rsc_find reports as malformed. That
        // fails the open only while something is still to be found; afterwards the maps of lower
        // files are not examined.
        const uint8_t *data = size == 0 ? nullptr : bytes.get();
        for (int32_t i = 0; i < kBirthPictures; ++i) {
            if (g_store.picture_file[i] >= 0) continue;
            const int32_t id = kBirthFirstPicture + i;
            uint32_t at = 0, length = 0;
            const int32_t found = pbs_rsc_find(data, size, kPictureType, id, &at, &length);
            if (found < 0) return fail(kBirthStoreFormat, name, "resource map", 0, "malformed");
            if (found == 0) continue;
            BirthPicture &p = g_store.pictures[i];
            // Base 0 puts colour k at pixel value k + 10. A picture that fails to decode ends the
            // open; a copy in a lower file is not tried.
            const int32_t r = pbs_znpc_decode(data + at, length, 0, &p);
            if (r != kBirthDecodeOk)
                return fail(kBirthStoreDecode, name, "picture ZnPc", id, pbs_decode_name(r));
            p.id = static_cast<int16_t>(id);
            g_store.picture_file[i] = static_cast<int8_t>(file);
        }
        if (g_store.caption_file < 0) {
            uint32_t at = 0, length = 0;
            const int32_t found =
                pbs_rsc_find(data, size, kStringListType, kBirthCaptionList, &at, &length);
            if (found < 0) return fail(kBirthStoreFormat, name, "resource map", 0, "malformed");
            if (found == 1) {
                // At least one byte, even for an empty list.
                g_store.captions = host_new_array<uint8_t>(length == 0 ? 1 : length);
                // Copied because bytes is freed at the end of each pass, while the captions stay
                // in use.
                if (length != 0) std::memcpy(g_store.captions.get(), data + at, length);
                g_store.caption_bytes = length;
                g_store.caption_file = static_cast<int8_t>(file);
            }
        }
    }
    for (int32_t i = 0; i < kBirthPictures; ++i) {
        if (g_store.picture_file[i] < 0)
            return fail(kBirthStoreMissing, kAllFiles, "picture ZnPc", kBirthFirstPicture + i,
                        "not found");
    }
    if (g_store.caption_file < 0)
        return fail(kBirthStoreMissing, kAllFiles, "caption list STR#", kBirthCaptionList,
                    "not found");
    g_store.status = kBirthStoreOk;
    g_store.message[0] = '\0';
    return kBirthStoreOk;
}
