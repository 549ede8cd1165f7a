#include "present/dos/dos_pic.h"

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
    int32_t at = 0, end = 0;  // the bytes of the current string not yet taken
    // The run-length stage.
    uint8_t last = 0;
    uint8_t repeat = 0;
    bool want_count = false;  // a 0x90 was read: the next byte is its count
    // The dictionary above the single bytes, and the current string.
    uint16_t prefix[kDosLzwEntries];
    uint8_t last_byte[kDosLzwEntries];
    uint16_t size[kDosLzwEntries];
    uint8_t text[kDosLzwEntries];

    int32_t size_of(int32_t code) const { return code < kDosLzwFirstFree ? 1 : size[code]; }

    // Writes the string of `code` at text[0..n): false when its chain
    // reaches the unusable entry or does not match its length.
    bool spell(int32_t code, int32_t n) {
        int32_t i = n - 1;
        int32_t w = code;
        while (w >= kDosLzwFirstFree) {
            if (i <= 0 || (w == kDosLzwFirstFree && locked256)) return false;
            text[i--] = last_byte[w];
            w = prefix[w];
        }
        if (i != 0) return false;
        text[0] = uint8_t(w);
        return true;
    }

    // Reads and spells the next code, and enters the new string.
    DosDecodeStatus step() {
        if (buffered < width) {
            if (length - taken >= 8) {
                // Whole bytes up to 56 bits in one load.
                buffer |= load64le(bytes + taken) << buffered;
                taken += uint32_t(63 - buffered) >> 3;
                buffered |= 56;
            } else {
                while (buffered <= 56 && taken < length) {
                    buffer |= uint64_t(bytes[taken++]) << buffered;
                    buffered += 8;
                }
            }
            if (buffered == 0) return kDosTruncated;
            if (buffered < width) return kDosBadLzw;
        }
        const auto c = int32_t(buffer & ((1u << width) - 1));
        buffer >>= width;
        buffered -= width;
        int32_t n = 1;
        if (c >= next) {
            // Not entered yet: the previous string and its own first byte.
            if (first) return kDosBadLzw;
            n = size_of(previous) + 1;
            if (n > kDosLzwEntries || !spell(previous, n - 1)) return kDosBadLzw;
            text[n - 1] = text[0];
        } else if (c < kDosLzwFirstFree) {
            text[0] = uint8_t(c);
        } else {
            n = size[c];
            if (n > kDosLzwEntries || !spell(c, n)) return kDosBadLzw;
        }
        at = 0;
        end = n;
        if (next >= kDosLzwEntries) return kDosBadLzw;
        prefix[next] = uint16_t(first ? 0 : previous);
        last_byte[next] = text[0];
        size[next] = uint16_t((first ? 1 : size_of(previous)) + 1);
        if (first && next == kDosLzwFirstFree) locked256 = true;
        const int32_t added = next++;
        if (added >= (1 << width) - 1) ++width;
        if (width > max_width) {
            width = kDosLzwFirstWidth;
            next = kDosLzwFirstFree;
            locked256 = false;
            first = true;
        } else {
            first = false;
        }
        previous = c;
        return kDosDecoded;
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
                const DosDecodeStatus st = step();
                if (st != kDosDecoded) return st;
            }
            // The string's bytes until it ends, the output is full or a run starts.
            int32_t i = at;
            const int32_t stop = end;
            uint8_t held = last;
            bool counting = want_count;
            while (i < stop && made < count) {
                const uint8_t b = text[i++];
                if (counting) {
                    counting = false;
                    if (b != 0) {
                        out[made++] = held;
                        repeat = uint8_t(b - 2);
                        break;
                    }
                    held = kDosPicRun;
                    out[made++] = held;
                } else if (b == kDosPicRun) {
                    counting = true;
                } else {
                    held = b;
                    out[made++] = b;
                }
            }
            at = i;
            last = held;
            want_count = counting;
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
        out->four_bit = four ? 1 : 0;
        return kDosDecoded;
    }
    if (width < 1 || width > kDosPicMaxW || height < 1 || height > kDosPicMaxH)
        return kDosBadPicSize;
    if (uint64_t(a) + kCodeWordAt + 2 > length) return kDosTruncated;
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
