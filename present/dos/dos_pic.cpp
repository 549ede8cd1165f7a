#include "present/dos/dos_pic.h"

#include <cstring>

#include "res/load_le.h"

namespace {

constexpr uint32_t kChunkMax = 6144;    // a non-picture chunk's largest length
constexpr uint32_t kPaletteMax = 770;   // first, last and 256 triples
constexpr uint32_t kEvenMask = 0x1FFE;  // a chunk's data length: the length, even
constexpr uint32_t kCodeWordAt = 8;     // from the X chunk's tag

// The LZW stage: codes least significant bit first from the bytes starting
// at the code word's high byte; each code's string goes to a stack read
// backwards.
struct Lzw {
    const uint8_t *bytes;
    uint32_t length;    // bytes of the stream
    uint64_t at = 0;    // bits consumed
    uint64_t bits = 0;  // bits of the stream
    int32_t max_width;
    int32_t width = kDosLzwFirstWidth;
    int32_t next = kDosLzwFirstFree;
    bool first = true;
    bool locked256 = false;  // entry 256 unusable
    int32_t previous = 0;
    uint16_t prefix[kDosLzwEntries];
    uint8_t last_byte[kDosLzwEntries];
    uint8_t stack[kDosLzwEntries + 1];
    int32_t depth = 0;  // bytes of the current string left on the stack

    DosDecodeStatus read_code(int32_t *code) {
        if (at >= bits) return kDosTruncated;
        if (at + uint64_t(width) > bits) return kDosBadLzw;
        const uint32_t byte = uint32_t(at >> 3);
        uint32_t window = 0;
        for (uint32_t k = 0; k < 3 && byte + k < length; ++k)
            window |= uint32_t(bytes[byte + k]) << (8 * k);
        *code = int32_t((window >> (at & 7)) & ((1u << width) - 1));
        at += uint64_t(width);
        return kDosDecoded;
    }

    // Decodes the next code onto the stack.
    DosDecodeStatus step() {
        int32_t c = 0;
        const DosDecodeStatus st = read_code(&c);
        if (st != kDosDecoded) return st;
        int32_t n = 0;
        int32_t walk = c;
        uint8_t tail = 0;  // the string's last byte for a code not yet entered
        bool pending = false;
        if (c >= next) {
            if (first) return kDosBadLzw;
            walk = previous;
            pending = true;
        } else if (c == kDosLzwFirstFree && locked256) {
            return kDosBadLzw;
        }
        if (pending) ++n;  // room for the tail, filled below
        for (int32_t steps = 0; walk > 255; ++steps) {
            if (steps >= kDosLzwEntries || n >= kDosLzwEntries) return kDosBadLzw;
            if (walk == kDosLzwFirstFree && locked256) return kDosBadLzw;
            stack[n++] = last_byte[walk];
            walk = prefix[walk];
        }
        if (n >= kDosLzwEntries) return kDosBadLzw;
        stack[n++] = uint8_t(walk);
        const uint8_t head = uint8_t(walk);
        if (pending) {
            tail = head;
            stack[0] = tail;
        }
        depth = n;
        if (next >= kDosLzwEntries) return kDosBadLzw;
        prefix[next] = uint16_t(first ? 0 : previous);
        last_byte[next] = head;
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
};

// The run-length stage over the LZW stage, producing `count` bytes.
struct Unrun {
    Lzw *lzw;
    uint8_t last = 0;
    uint8_t repeat = 0;
    bool want_count = false;  // a 0x90 was read: the next byte is its count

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
            if (lzw->depth == 0) {
                const DosDecodeStatus st = lzw->step();
                if (st != kDosDecoded) return st;
            }
            const uint8_t b = lzw->stack[--lzw->depth];
            if (want_count) {
                want_count = false;
                if (b != 0) {
                    out[made++] = last;
                    repeat = uint8_t(b - 2);
                    continue;
                }
                last = kDosPicRun;
                out[made++] = last;
            } else if (b == kDosPicRun) {
                want_count = true;
            } else {
                last = b;
                out[made++] = b;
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
        out->four_bit = four ? 1 : 0;
        return kDosDecoded;
    }
    if (width < 1 || width > kDosPicMaxW || height < 1 || height > kDosPicMaxH)
        return kDosBadPicSize;
    if (uint64_t(a) + kCodeWordAt + 2 > length) return kDosTruncated;
    static thread_local Lzw lzw;
    lzw = Lzw{};
    const int32_t max_width = file[a + kCodeWordAt];
    lzw.max_width = max_width > kDosLzwMaxWidth ? kDosLzwMaxWidth : max_width;
    lzw.bytes = file + a + kCodeWordAt + 1;
    lzw.length = length - (a + kCodeWordAt + 1);
    lzw.bits = uint64_t(lzw.length) * 8;
    Unrun run{&lzw};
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
