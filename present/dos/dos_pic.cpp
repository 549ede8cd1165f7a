#include "present/dos/dos_pic.h"

#include <algorithm>
#include <cstring>

#include "res/load_le.h"

namespace {

constexpr uint32_t kChunkMax = 6144;    // a non-picture chunk's largest length
constexpr uint32_t kPaletteMax = 770;   // first, last and 256 triples
constexpr uint32_t kEvenMask = 0x1FFE;  // a chunk's data length: the length, even
constexpr uint32_t kCodeWordAt = 8;     // from the X chunk's tag

// The two stages of the picture data: LZW codes, least significant bit first
// from the bytes starting at the code word's high byte, each spelling a
// string; the strings' bytes feed the run-length stage, whose state runs on
// across rows. The state lives in the struct between calls and in locals
// within one.
//
// The strings are spelled one after another into one buffer, so that an
// entry of the dictionary is where its string was spelled first: the string
// of the code read before, followed by the first byte of the string after
// it. Spelling a code copies its bytes from there.
constexpr int32_t kCopyStep = 16;  // a string is copied 16 bytes at a time
// Strings are spelled ahead of the run-length stage by at least this many
// bytes (and one string).
constexpr uint32_t kAhead = 256;
// The run-length stage takes at most two bytes for every pixel byte (an
// escape and its count), and the strings spelled ahead reach beyond: the
// strings of a whole picture fit. One picture is decoded at a time (the
// program decodes on its one thread), so the buffer is kept between them.
constexpr uint32_t kSpelledMax = 2 * kDosPicScratch + kAhead + kDosLzwEntries + kCopyStep;
uint8_t g_spelled[kSpelledMax];

struct Unpacker {
    // The LZW stage.
    const uint8_t *bytes = nullptr;
    uint32_t length = 0;  // bytes of the stream
    uint32_t taken = 0;
    uint64_t buffer = 0;  // bits read ahead, the next code in the lowest
    int32_t buffered = 0;
    int32_t max_width = kDosLzwMaxWidth;
    int32_t width = kDosLzwFirstWidth;
    int32_t next = kDosLzwFirstFree;
    bool first = true;
    bool locked256 = false;  // entry 256 unusable
    int32_t previous = 0;
    uint32_t previous_at = 0;  // where the previous code's string was spelled
    uint32_t at = 0, end = 0;  // the bytes spelled and not yet taken
    // The run-length stage.
    uint8_t last = 0;
    uint8_t repeat = 0;
    bool want_count = false;  // a 0x90 was read: the next byte is its count
    DosDecodeStatus pending = kDosDecoded;  // the failure met by spelling ahead
    // The dictionary above the single bytes: where each entry's string lies
    // in the spelled bytes, and its length.
    uint32_t where[kDosLzwEntries];
    uint16_t size[kDosLzwEntries];
    uint8_t *spelled = g_spelled;

    int32_t size_of(int32_t code) const { return code < kDosLzwFirstFree ? 1 : size[code]; }

    // Copies n bytes from an earlier place of the spelled bytes to `to`, a
    // step at a time: the bytes past n that a step writes are spelled over
    // later, and a step reads no byte a step before it wrote below n.
    void copy(uint32_t to, uint32_t from, int32_t n) {
        for (int32_t i = 0; i < n; i += kCopyStep) {
            // A step may read bytes it writes: through a copy of its own.
            uint8_t step[kCopyStep];
            std::memcpy(step, spelled + from + i, kCopyStep);
            std::memcpy(spelled + to + i, step, kCopyStep);
        }
    }

    // Reads and spells codes, entering the new strings, until kAhead bytes
    // lie spelled and not taken or a code fails. A failure is kept in
    // `pending` and told only when the bytes before it are all taken: codes
    // past the picture's last are read ahead and never told.
    void spell_ahead() {
        // The state in locals: the stores of spelled bytes may not reload it.
        uint8_t *const to = spelled;
        uint64_t bits = buffer;
        int32_t have = buffered, w = width, nx = next, prev = previous;
        uint32_t got = taken, prev_at = previous_at, e = end;
        bool fst = first, locked = locked256;
        // The previous string's length and the largest code of the width.
        int32_t prev_n = size_of(prev);
        uint32_t top = (1u << w) - 1;
        DosDecodeStatus st = kDosDecoded;
        const uint32_t goal = at + kAhead;
        while (e < goal) {
            if (have < w) {
                if (length - got >= 8) {
                    // Whole bytes up to 56 bits in one load.
                    bits |= load64le(bytes + got) << have;
                    got += uint32_t(63 - have) >> 3;
                    have |= 56;
                } else {
                    while (have <= 56 && got < length) {
                        bits |= uint64_t(bytes[got++]) << have;
                        have += 8;
                    }
                }
                if (have == 0) {
                    st = kDosTruncated;
                    break;
                }
                if (have < w) {
                    st = kDosBadLzw;
                    break;
                }
            }
            auto c = int32_t(bits & top);
            bits >>= w;
            have -= w;
            int32_t n = 1;
            if (c >= nx) {
                // Not entered yet: the entry about to be made, the previous
                // string and its own first byte. The code stands for that entry
                // from here on, so the next entry's prefix is a string the
                // dictionary holds.
                n = prev_n + 1;
                if (fst || n > kDosLzwEntries || (prev == kDosLzwFirstFree && locked) ||
                    e + n > kSpelledMax - kCopyStep) {
                    st = kDosBadLzw;
                    break;
                }
                c = nx;
                copy(e, prev_at, n - 1);
                to[e + n - 1] = to[prev_at];
            } else if (c < kDosLzwFirstFree) {
                to[e] = uint8_t(c);
            } else {
                n = size[c];
                if (n > kDosLzwEntries || (c == kDosLzwFirstFree && locked) ||
                    e + n > kSpelledMax - kCopyStep) {
                    st = kDosBadLzw;
                    break;
                }
                copy(e, where[c], n);
            }
            if (nx >= kDosLzwEntries) {
                st = kDosBadLzw;
                break;
            }
            // The previous string and this one's first byte, spelled in a row.
            where[nx] = prev_at;
            size[nx] = uint16_t((fst ? 1 : prev_n) + 1);
            if (fst) [[unlikely]]
                locked = locked || nx == kDosLzwFirstFree;
            const int32_t added = nx++;
            if (uint32_t(added) >= top) [[unlikely]] {
                ++w;
                top = (1u << w) - 1;
            }
            if (w > max_width) [[unlikely]] {
                w = kDosLzwFirstWidth;
                top = (1u << w) - 1;
                nx = kDosLzwFirstFree;
                locked = false;
                fst = true;
            } else {
                fst = false;
            }
            prev = c;
            prev_n = n;
            prev_at = e;
            e += uint32_t(n);
        }
        buffer = bits;
        buffered = have;
        width = w;
        next = nx;
        previous = prev;
        taken = got;
        previous_at = prev_at;
        end = e;
        first = fst;
        locked256 = locked;
        pending = st;
    }

    // Produces `count` bytes of the run-length stage.
    DosDecodeStatus produce(uint8_t *out, uint32_t count) {
        uint32_t made = 0;
        while (made < count) {
            if (repeat != 0) {
                const uint32_t n = repeat < count - made ? repeat : count - made;
                std::memset(out + made, last, n);
                made += n;
                repeat = uint8_t(repeat - n);
                continue;
            }
            if (at == end) {
                if (pending != kDosDecoded) return pending;
                spell_ahead();
                if (at == end) return pending;
            }
            if (want_count) {
                // The count after an escape: 0 for the escape's byte itself,
                // else the last byte and n - 2 more.
                const uint8_t b = spelled[at++];
                want_count = false;
                if (b == 0) last = kDosPicRun;
                out[made++] = last;
                if (b != 0) repeat = uint8_t(b - 2);
                continue;
            }
            // The bytes up to the next escape, as many as the output takes.
            const uint8_t *from = spelled + at;
            const uint32_t avail = std::min(end - at, count - made);
            const auto *escape = static_cast<const uint8_t *>(std::memchr(from, kDosPicRun, avail));
            const uint32_t run = escape != nullptr ? uint32_t(escape - from) : avail;
            if (run != 0) {
                std::memcpy(out + made, from, run);
                made += run;
                last = from[run - 1];
            }
            at += run;
            if (escape != nullptr) {
                ++at;
                want_count = true;
            }
        }
        return kDosDecoded;
    }
};

// Decodes the X chunk at `a`.
DosDecodeStatus picture(const uint8_t *file, uint32_t length, uint32_t a, DosPicture *out,
                        uint8_t *scratch) {
    if (uint64_t(a) + kCodeWordAt > length) return kDosTruncated;
    const uint16_t width = load16le(file + a + 4);
    const uint16_t height = load16le(file + a + 6);
    const bool four = file[a + 1] == '1';
    if (width == 0 && height == 0) {
        // An empty picture (a palette file's) ends without a code word.
        out->four_bit = four ? 1 : 0;
        return kDosDecoded;
    }
    if (uint64_t(a) + kCodeWordAt + 2 > length) return kDosTruncated;
    if (width < 1 || width > kDosPicMaxW || height < 1 || height > kDosPicMaxH)
        return kDosBadPicSize;
    Unpacker run;
    const int32_t max_width = file[a + kCodeWordAt];
    run.max_width = max_width > kDosLzwMaxWidth ? kDosLzwMaxWidth : max_width;
    run.bytes = file + a + kCodeWordAt + 1;
    run.length = length - (a + kCodeWordAt + 1);
    if (!four) {
        const DosDecodeStatus st = run.produce(scratch, uint32_t(width) * height);
        if (st != kDosDecoded) return st;
    } else {
        const uint32_t row_bytes = (uint32_t(width) + 1) / 2;
        uint8_t packed[kDosPicMaxW / 2];
        for (uint32_t y = 0; y < height; ++y) {
            const DosDecodeStatus st = run.produce(packed, row_bytes);
            if (st != kDosDecoded) return st;
            uint8_t *row = scratch + y * width;
            for (uint32_t x = 0; x < width; ++x)
                row[x] = (x & 1) ? uint8_t(packed[x / 2] >> 4) : uint8_t(packed[x / 2] & 0x0F);
        }
    }
    out->four_bit = four ? 1 : 0;
    out->width = width;
    out->height = height;
    out->pixels = scratch;
    return kDosDecoded;
}

DosDecodeStatus palette(const uint8_t *data, uint32_t length, uint32_t even, DosPicture *out) {
    if (even == 0 || length > kPaletteMax || out->has_palette) return kDosBadPicChunk;
    const uint8_t first = data[0], last = data[1];
    if (last < first || even < 3u * (last - first) + 5) return kDosBadPicChunk;
    std::memcpy(out->palette, data + 2, even - 2);
    out->has_palette = 1;
    out->first = first;
    out->last = last;
    return kDosDecoded;
}

DosDecodeStatus walk(const uint8_t *file, uint32_t length, DosPicture *out, uint8_t *scratch) {
    if (length < 2) return kDosTruncated;
    uint32_t at = 0;
    while (length - at >= 2) {
        const uint8_t letter = file[at];
        const uint8_t digit = file[at + 1];
        if (letter == 'X' && (digit == '0' || digit == '1'))
            return picture(file, length, at, out, scratch);
        if (length - at < 4) return kDosTruncated;
        const uint32_t chunk = load16le(file + at + 2);
        if (chunk > kChunkMax) return kDosBadPicChunk;
        const uint32_t even = chunk & kEvenMask;
        if (even > length - at - 4) return kDosTruncated;
        const uint8_t *data = file + at + 4;
        if (letter == 'E' && digit == '0') {
            out->e0 = 1;
        } else if (letter == 'M' && digit == '0') {
            const DosDecodeStatus st = palette(data, chunk, even, out);
            if (st != kDosDecoded) return st;
        }
        at += 4 + even;
    }
    return kDosTruncated;
}

}  // namespace

DosDecodeStatus pdos_pic_decode(const uint8_t *file, uint32_t length, DosPicture *out,
                                uint8_t *scratch) {
    *out = DosPicture{};
    const DosDecodeStatus st = file == nullptr ? kDosTruncated : walk(file, length, out, scratch);
    if (st != kDosDecoded) *out = DosPicture{};
    return st;
}

void pdos_pal_dac(const DosPicture *picture, DosDac *dac) {
    pdos_dac_load_m0(dac, picture);
}
