// The PNG reader: the chunk walk with its checks, the zlib wrapper (RFC 1950)
// around the DEFLATE data, the row filters of the PNG standard and the
// conversion to 0x00RRGGBB.
#include "res/png.h"

#include <cstdio>
#include <cstring>

#include "platform/host/host.h"
#include "res/crc32.h"
#include "res/inflate.h"

namespace {

// png_decode walks the chunks once, checking each CRC, taking in the header and the palette and
// noting where the IDAT run starts; no buffer is allocated until that walk has reached IEND. It
// then joins the IDAT payloads if there are several, inflates them into rows that each begin with
// a filter byte, undoes the filters from top to bottom in place and converts each row to pixels. A
// Buffers object owns the work memory and frees it on every return; the pixels leave it only on
// success and are later given back through png_free.
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t rd32be(const uint8_t *p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Chunk types in the file have no terminator, so exactly four bytes are compared.
bool is_type(const uint8_t *type, const char *name) {
    return std::memcmp(type, name, 4) == 0;
}

// The text goes through "%s" so that it is not read as a format; snprintf cuts it to the buffer
// and still terminates it.
void png_say(char *message, size_t message_size, const char *text) {
    if (message && message_size) std::snprintf(message, message_size, "%s", text);
}

// Adler-32 (RFC 1950), summed in blocks short enough that the 32-bit sums
// cannot overflow before they are reduced.
uint32_t adler32(const uint8_t *p, size_t n) {
    constexpr uint32_t kBase = 65521;
    // The largest count that fits: starting from sums of 65520 and adding 5552 bytes of 255, b
    // reaches 4,294,690,200, just below 2^32. One byte more could overflow.
    constexpr size_t kBlock = 5552;
    // a starts at 1, so empty input gives 1; the single byte 0x61 gives a = b = 98, that is
    // 0x00620062.
    uint32_t a = 1, b = 0;
    while (n) {
        size_t k = n < kBlock ? n : kBlock;
        n -= k;
        for (; k >= 8; k -= 8, p += 8) {
            a += p[0];
            b += a;
            a += p[1];
            b += a;
            a += p[2];
            b += a;
            a += p[3];
            b += a;
            a += p[4];
            b += a;
            a += p[5];
            b += a;
            a += p[6];
            b += a;
            a += p[7];
            b += a;
        }
        // 5552 is a multiple of 8, so this loop finds work only in the last, shorter block.
        for (; k; --k) {
            a += *p++;
            b += a;
        }
        // The bound behind kBlock assumes that both sums enter a block below kBase; the reduction
        // also makes them fit the two 16-bit halves of the result.
        a %= kBase;
        b %= kBase;
    }
    return b << 16 | a;
}

// Picks whichever of left (a), above (b) and upper-left (c) lies nearest to a + b - c. The
// distances are simplified so that the estimate itself is not computed: with a = 10, b = 20, c =
// 12 they are 8, 2 and 6, so b is returned.
inline uint8_t paeth(int a, int b, int c) {
    int pa = b - c, pb = a - c, pc = a + b - 2 * c;
    pa = pa < 0 ? -pa : pa;
    pb = pb < 0 ? -pb : pb;
    pc = pc < 0 ? -pc : pc;
    int best = a, best_d = pa;
    if (pb < best_d) {
        best = b;
        best_d = pb;
    }
    // The comparison must stay strict: with a = 10, b = 13, c = 12 both pa and pc are 1 and a has
    // to win. Taking c would give 12 and spoil the later bytes that build on this one.
    if (pc < best_d) best = c;
    return uint8_t(best);
}

// Undoes one row's filter in place; `prev` is the row above (zeros for the first).
template <size_t kDist>
void unfilter_row(uint8_t type, uint8_t *cur, const uint8_t *prev, size_t n, size_t dist_runtime) {
    // A nonzero kDist makes the distance a compile-time constant for the loops below; 0 means that
    // the argument holds it.
    const size_t dist = kDist ? kDist : dist_runtime;
    switch (type) {
        case 1:
            // Must run upwards, because cur[i - dist] has to be restored already. The first pixel
            // has no left neighbour and stays as it is; sums wrap modulo 256, so 200 + 100 gives
            // 44.
            for (size_t i = dist; i < n; ++i) cur[i] = uint8_t(cur[i] + cur[i - dist]);
            break;
        case 2:
            for (size_t i = 0; i < n; ++i) cur[i] = uint8_t(cur[i] + prev[i]);
            break;
        case 3:
            // The missing left neighbour of the first pixel counts as zero, which leaves half of
            // the byte above.
            for (size_t i = 0; i < dist && i < n; ++i) cur[i] = uint8_t(cur[i] + (prev[i] >> 1));
            // The sum is formed as an int, so its ninth bit survives until the shift: 255 and 255
            // average to 255.
            for (size_t i = dist; i < n; ++i)
                cur[i] = uint8_t(cur[i] + ((cur[i - dist] + prev[i]) >> 1));
            break;
        case 4:
            // With left and upper-left both zero the Paeth choice is the byte above, so a plain
            // addition does for the first pixel.
            for (size_t i = 0; i < dist && i < n; ++i) cur[i] = uint8_t(cur[i] + prev[i]);
            for (size_t i = dist; i < n; ++i)
                cur[i] = uint8_t(cur[i] + paeth(cur[i - dist], prev[i], prev[i - dist]));
            break;
        // Type 0 rows are stored unfiltered. Types above 4 would also land here unchanged, which
        // is why png_decode refuses them beforehand.
        default:
            break;
    }
}

// Sub, Average and Paeth of 3- and 4-byte pixels, one pixel per step with
// the left and upper-left neighbours kept in registers rather than read back
// from the row just written.
template <size_t kBpp>
bool unfilter_pixels(uint8_t type, uint8_t *cur, const uint8_t *prev, size_t n) {
    const size_t pixels = n / kBpp;
    // Zeros stand for the pixel before the row's start, so the first pixel needs no loop of its
    // own.
    uint8_t a[kBpp] = {}, c[kBpp] = {};
    switch (type) {
        case 1:
            for (size_t i = 0; i < pixels; ++i, cur += kBpp)
#pragma GCC unroll 4
                for (size_t k = 0; k < kBpp; ++k) cur[k] = a[k] = uint8_t(cur[k] + a[k]);
            return true;
        case 3:
            for (size_t i = 0; i < pixels; ++i, cur += kBpp, prev += kBpp)
#pragma GCC unroll 4
                for (size_t k = 0; k < kBpp; ++k)
                    cur[k] = a[k] = uint8_t(cur[k] + ((a[k] + prev[k]) >> 1));
            return true;
        case 4:
            for (size_t i = 0; i < pixels; ++i, cur += kBpp, prev += kBpp)
#pragma GCC unroll 4
                for (size_t k = 0; k < kBpp; ++k) {
                    // The byte above becomes the upper-left neighbour of the next pixel, so c[k]
                    // may change only after paeth has used its old value.
                    uint8_t b = prev[k];
                    cur[k] = a[k] = uint8_t(cur[k] + paeth(a[k], b, c[k]));
                    c[k] = b;
                }
            return true;
        default:
            // Types 0 and 2 need no left neighbour. Nothing has been changed at this point, so the
            // caller can still pass the row to unfilter_row.
            return false;
    }
}

// Turns the run-time distance into a template argument. For 3 and 4 bytes the pixel loops go
// first, and unfilter_row handles the types they decline.
void unfilter(uint8_t type, uint8_t *cur, const uint8_t *prev, size_t n, size_t dist) {
    switch (dist) {
        case 1:
            unfilter_row<1>(type, cur, prev, n, dist);
            break;
        case 2:
            unfilter_row<2>(type, cur, prev, n, dist);
            break;
        case 3:
            if (unfilter_pixels<3>(type, cur, prev, n)) break;
            unfilter_row<3>(type, cur, prev, n, dist);
            break;
        case 4:
            if (unfilter_pixels<4>(type, cur, prev, n)) break;
            unfilter_row<4>(type, cur, prev, n, dist);
            break;
        default:
            unfilter_row<0>(type, cur, prev, n, dist);
            break;
    }
}

// Filled from IHDR and checked there, so later code may rely on nonzero sides within the cap and
// on a depth of 1, 2, 4 or 8.
struct Header {
    uint32_t width = 0, height = 0;
    uint8_t depth = 0, colour = 0;
};

// The accepted forms: depth 8 of every colour type, and palette images of depth 1, 2 or 4.
bool form_accepted(uint8_t colour, uint8_t depth) {
    // Colour types: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGB with alpha. Depth 16 is
    // turned away here.
    bool known = colour == 0 || colour == 2 || colour == 3 || colour == 4 || colour == 6;
    return known && (depth == 8 || (colour == 3 && (depth == 1 || depth == 2 || depth == 4)));
}

// Samples per pixel, alpha included; the default serves grey and palette images.
unsigned channels_of(uint8_t colour) {
    switch (colour) {
        case 2:
            return 3;
        case 4:
            return 2;
        case 6:
            return 4;
        default:
            return 1;
    }
}

// Converts one unfiltered row; false when a palette index has no colour.
bool convert_row(const Header &h, const uint8_t *row, uint32_t *out, const uint32_t *palette,
                 unsigned palette_count) {
    const uint32_t w = h.width;
    switch (h.colour) {
        case 0:
            // The multiplication copies the grey level into all three colour bytes: 0x80 becomes
            // 0x808080.
            for (uint32_t x = 0; x < w; ++x) out[x] = uint32_t(row[x]) * 0x010101u;
            return true;
        case 4:
            for (uint32_t x = 0; x < w; ++x) out[x] = uint32_t(row[2 * x]) * 0x010101u;
            return true;
        case 2:
            for (uint32_t x = 0; x < w; ++x, row += 3)
                out[x] = uint32_t(row[0]) << 16 | uint32_t(row[1]) << 8 | row[2];
            return true;
        case 6:
            for (uint32_t x = 0; x < w; ++x, row += 4)
                out[x] = uint32_t(row[0]) << 16 | uint32_t(row[1]) << 8 | row[2];
            return true;
        default: {
            // Indexes from the most significant bits of each byte.
            const unsigned depth = h.depth;
            const unsigned per_byte = 8 / depth;
            const unsigned mask = (1u << depth) - 1;
            bool ok = true;
            for (uint32_t x = 0; x < w; ++x) {
                // For depth 2 and x = 5 there are four pixels per byte, so the index sits in byte
                // 1 with shift 8 - 2 * 2 = 4.
                unsigned shift = 8 - depth * (x % per_byte + 1);
                unsigned index = (row[x / per_byte] >> shift) & mask;
                // An index is at most 255 and the caller's table has 256 entries, so the lookup
                // below stays inside it even for a bad index; the failure is gathered and reported
                // once per row.
                ok &= index < palette_count;
                out[x] = palette[index];
            }
            return ok;
        }
    }
}

// Sole owner of the decoder's allocations. The destructor passes all four pointers to host_free,
// including those still null, so an early return needs no cleanup code.
struct Buffers {
    uint8_t *joined = nullptr;
    uint8_t *rows = nullptr;
    uint8_t *zero_row = nullptr;
    uint32_t *pixels = nullptr;
    ~Buffers() {
        host_free(joined);
        host_free(rows);
        host_free(zero_row);
        host_free(pixels);
    }
};

// Returns -1 itself so that each check can fail in a single return statement.
int refuse(PngImage *image, char *message, size_t message_size, const char *text) {
    *image = PngImage{};
    png_say(message, message_size, text);
    return -1;
}

}  // namespace

// image must not be null, as it is cleared before any check. The message buffer is written only on
// failure.
int png_decode(const uint8_t *bytes, size_t size, int32_t limit, PngImage *image, char *message,
               size_t message_size) {
    *image = PngImage{};
    // 33 bytes are the 8 of the signature plus a whole IHDR chunk: 4 length, 4 type, 13 data, 4
    // CRC.
    if (size < 33 || std::memcmp(bytes, kSignature, 8) != 0)
        return refuse(image, message, message_size,
                      "The file is not a PNG image (no PNG signature).");

    Header h;
    bool have_header = false;
    uint32_t palette[256] = {};
    unsigned palette_count = 0;
    // Moves only forward: None before the first IDAT, Running during the run, Ended once another
    // chunk follows it.
    enum class Idat { None, Running, Ended } idat = Idat::None;
    size_t first_idat = 0;
    uint32_t idat_chunks = 0;
    uint64_t idat_bytes = 0;

    size_t pos = 8;
    for (;;) {
        // A chunk takes 12 bytes besides its data. pos never passes size, so the subtraction
        // cannot wrap.
        if (size - pos < 12)
            return refuse(image, message, message_size,
                          "The PNG image ends before its IEND chunk.");
        const uint32_t len = rd32be(bytes + pos);
        // Comparing with what remains, instead of adding len to pos, avoids overflow. PNG keeps
        // lengths below 2^31, hence the test of the top bit.
        if ((len & 0x80000000u) || len > size - pos - 12)
            return refuse(image, message, message_size, "A PNG chunk leaves the file.");
        const uint8_t *type = bytes + pos + 4;
        const uint8_t *data = type + 4;
        // The CRC covers the type and the data but not the length field, hence len + 4 bytes from
        // type on.
        if (zip_crc32(0, type, size_t(len) + 4) != rd32be(data + len))
            return refuse(image, message, message_size,
                          "A PNG chunk's CRC is wrong (the file is damaged).");

        if (!have_header) {
            if (!is_type(type, "IHDR") || len != 13)
                return refuse(image, message, message_size,
                              "The PNG image does not start with its IHDR chunk.");
            h.width = rd32be(data);
            h.height = rd32be(data + 4);
            h.depth = data[8];
            h.colour = data[9];
            if (data[10] != 0 || data[11] != 0)
                return refuse(image, message, message_size,
                              "The PNG image uses an unknown compression or filter method.");
            if (data[12] != 0)
                return refuse(image, message, message_size,
                              "The PNG image is interlaced (not supported).");
            if (!form_accepted(h.colour, h.depth))
                return refuse(image, message, message_size,
                              "The PNG image's colour type or bit depth is not supported.");
            // A negative limit turns into a huge cap here, so the limit <= 0 test in the next
            // condition is needed as well.
            const uint32_t cap = limit > kPngMaxSide ? uint32_t(kPngMaxSide) : uint32_t(limit);
            if (limit <= 0 || h.width == 0 || h.height == 0 || h.width > cap || h.height > cap)
                return refuse(image, message, message_size,
                              "The PNG image's size is not accepted.");
            have_header = true;
        } else {
            if (idat == Idat::Running && !is_type(type, "IDAT")) idat = Idat::Ended;
            if (is_type(type, "IHDR")) {
                return refuse(image, message, message_size,
                              "The PNG image has a second IHDR chunk.");
            } else if (is_type(type, "PLTE")) {
                // At most 256 entries of three bytes make 768, and the palette has to come before
                // the image data.
                if (idat != Idat::None || len < 3 || len > 768 || len % 3 != 0)
                    return refuse(image, message, message_size,
                                  "The PNG image's palette is not valid.");
                palette_count = len / 3;
                for (unsigned i = 0; i < palette_count; ++i)
                    palette[i] = uint32_t(data[3 * i]) << 16 | uint32_t(data[3 * i + 1]) << 8 |
                                 data[3 * i + 2];
            } else if (is_type(type, "IDAT")) {
                if (idat == Idat::Ended)
                    return refuse(image, message, message_size,
                                  "The PNG image's IDAT chunks are not consecutive.");
                // Only the first position is kept; as the run has no gaps, the joining loop finds
                // the others by stepping from chunk to chunk.
                if (idat == Idat::None) first_idat = pos;
                idat = Idat::Running;
                ++idat_chunks;
                idat_bytes += len;
            } else if (is_type(type, "IEND")) {
                // Leaves the chunk loop; bytes after IEND are not examined.
                break;
            } else if (!(type[0] >= 'a' && type[0] <= 'z')) {
                // A capital first letter marks a chunk that a decoder must understand. Those with
                // a small one, such as tEXt, are skipped.
                return refuse(image, message, message_size,
                              "The PNG image has an unknown critical chunk.");
            }
        }
        pos += size_t(len) + 12;
    }
    // The zlib header takes 2 bytes and the Adler-32 takes 4, so fewer than 6 cannot be a stream;
    // the reads and the subtraction of 2 below depend on this.
    if (idat_chunks == 0 || idat_bytes <= 5)
        return refuse(image, message, message_size, "The PNG image has no image data.");
    if (h.colour == 3 && palette_count == 0)
        return refuse(image, message, message_size, "The PNG image has no palette.");

    // Geometry.
    const size_t bits_per_pixel = size_t(channels_of(h.colour)) * h.depth;
    // Filters work on whole bytes, so pixels smaller than a byte use the byte before.
    const size_t dist = bits_per_pixel >= 8 ? bits_per_pixel / 8 : 1;
    // Rounded up to whole bytes: 10 pixels of 1 bit take 2 bytes. The stride adds the filter byte.
    const size_t row_bytes = (bits_per_pixel * h.width + 7) / 8;
    const size_t stride = row_bytes + 1;
    // At most 4096 * (4 * 4096 + 1) = 67,112,960 bytes, which fits even a 32-bit size_t.
    const size_t inflated = size_t(h.height) * stride;

    // The image data: one stream across the consecutive IDAT chunks.
    Buffers b;
    const uint8_t *stream;
    if (idat_chunks == 1) {
        // A single chunk is read in place, past its length and type, without a copy.
        stream = bytes + first_idat + 8;
    } else {
        b.joined = static_cast<uint8_t *>(host_alloc(idat_bytes));
        size_t at = first_idat, filled = 0;
        // The lengths are read again without checks because the chunk walk has already validated
        // them; they add up to idat_bytes.
        for (uint32_t i = 0; i < idat_chunks; ++i) {
            uint32_t len = rd32be(bytes + at);
            std::memcpy(b.joined + filled, bytes + at + 8, len);
            filled += len;
            at += size_t(len) + 12;
        }
        stream = b.joined;
    }
    const uint8_t cmf = stream[0], flg = stream[1];
    // Requires method 8 (DEFLATE), a window of at most 32 KiB, no preset dictionary and a header
    // divisible by 31, as 0x789C = 31 * 996 is.
    if ((cmf & 15) != 8 || (cmf >> 4) > 7 || (flg & 0x20) || (uint32_t(cmf) << 8 | flg) % 31 != 0)
        return refuse(image, message, message_size,
                      "The PNG image's data stream has a bad header.");

    b.rows = static_cast<uint8_t *>(host_alloc(inflated));
    size_t used = 0;
    const size_t deflate_bytes = size_t(idat_bytes) - 2;
    // The order matters: used locates the Adler-32 only after a successful inflation, and four
    // bytes must remain before it is read. Bytes after it are ignored.
    if (zip_inflate(stream + 2, deflate_bytes, b.rows, inflated, &used) != 0 ||
        deflate_bytes - used < 4 || rd32be(stream + 2 + used) != adler32(b.rows, inflated))
        return refuse(image, message, message_size,
                      "The PNG image's data do not inflate to its rows.");

    // Checked for all rows before any is changed, since unfilter itself reports no unknown type.
    for (uint32_t y = 0; y < h.height; ++y)
        if (b.rows[y * stride] > 4)
            return refuse(image, message, message_size, "The PNG image has an unknown row filter.");

    // Serves as the row above the first one, so its bytes must be zero; nothing here clears it, so
    // the code counts on host_alloc for that.
    b.zero_row = static_cast<uint8_t *>(host_alloc(row_bytes));
    b.pixels = static_cast<uint32_t *>(host_alloc(uint64_t(h.width) * h.height * 4));
    const uint8_t *prev = b.zero_row;
    for (uint32_t y = 0; y < h.height; ++y) {
        uint8_t *row = b.rows + y * stride;
        unfilter(row[0], row + 1, prev, row_bytes, dist);
        if (!convert_row(h, row + 1, b.pixels + size_t(y) * h.width, palette, palette_count))
            return refuse(image, message, message_size,
                          "The PNG image uses a colour its palette does not have.");
        // The next row's filters need this row's restored bytes, without its filter byte.
        prev = row + 1;
    }

    image->width = int32_t(h.width);
    image->height = int32_t(h.height);
    image->pixels = b.pixels;
    // Ownership has passed to the image; without this the destructor would free the pixels being
    // returned.
    b.pixels = nullptr;
    return 0;
}

void png_free(PngImage *image) {
    if (!image) return;
    host_free(image->pixels);
    *image = PngImage{};
}
