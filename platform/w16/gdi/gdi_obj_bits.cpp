/*
 * Copies bitmap bits between emulated memory and the one-byte-per-pixel host bitmaps, converting
 * each row from or to the packed, 2-byte-aligned device layout. gdi_bits_read and gdi_bits_write
 * go row by row through the shared buffer g_bits_row, and the huge copies beneath them split each
 * transfer wherever a selector's storage ends. Both return the byte count after cutting it to the
 * size of the bitmap.
 */
#include "platform/w16/gdi/gdi_obj_bits.h"

#include <algorithm>
#include <cstring>

#include "platform/vm/vm_block.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_obj.h"

namespace {

// One device-dependent row at a time: 8-bit rows of the widest bitmap.
uint8_t g_bits_row[32768];

// The host bytes from the huge pointer up to the end of its selector's
// storage or n bytes, whichever comes first; the first byte must be
// accessible (else the access faults there).
uint8_t *bits_span(uint32_t p, uint32_t n, uint32_t *got) {
    uint8_t *host = vm_resolve(p, 1);
    const uint32_t off = vm_off(p);
    // The limit is the last valid offset, hence the + 1: limit 0xFFFF and offset 0xFFF0 leave 16
    // bytes. As the first byte is accessible, the result is at least 1 for a nonzero n, so the
    // copy loops always advance.
    const uint32_t in_storage = vm_seg(vm_sel(p))->limit - off + 1;
    *got = std::min(n, in_storage);
    return host;
}

}  // namespace

void gdi_huge_read(uint32_t from, uint8_t *to, uint32_t n) {
    while (n > 0) {
        uint32_t got = 0;
        const uint8_t *src = bits_span(from, n, &got);
        std::memcpy(to, src, got);
        to += got;
        n -= got;
        // hp_add carries the pointer on into the next selector once this one's storage is used up.
        from = hp_add(from, static_cast<int32_t>(got));
    }
}

void gdi_huge_write(uint32_t to, const uint8_t *from, uint32_t n) {
    while (n > 0) {
        uint32_t got = 0;
        uint8_t *dst = bits_span(to, n, &got);
        std::memcpy(dst, from, got);
        from += got;
        n -= got;
        to = hp_add(to, static_cast<int32_t>(got));
    }
}

uint32_t gdi_bits_row_bytes(const GdiObject &b) {
    const uint32_t w = static_cast<uint32_t>(b.bitmap.width);
    // Both depths round up to whole 16-bit words: 17 monochrome pixels take 4 bytes, and 5 pixels
    // of 8 bits take 6.
    return b.bitmap.bits_per_pixel == 1 ? (w + 15) / 16 * 2 : (w + 1) & ~1u;
}

uint32_t gdi_bits_read(GdiObject &b, uint32_t bits, uint32_t count) {
    const uint32_t row_bytes = gdi_bits_row_bytes(b);
    const uint32_t w = static_cast<uint32_t>(b.bitmap.width);
    const uint32_t total = row_bytes * static_cast<uint32_t>(b.bitmap.height);
    const uint32_t n = std::min(count, total);
    for (uint32_t done = 0, y = 0; done < n; done += row_bytes, ++y) {
        // The last row may be partial; its pixels beyond the supplied bytes keep their old values.
        const uint32_t take = std::min(row_bytes, n - done);
        gdi_huge_read(hp_add(bits, static_cast<int32_t>(done)), g_bits_row, take);
        uint8_t *row = b.bitmap.pixels + static_cast<size_t>(y) * w;
        if (b.bitmap.bits_per_pixel == 1) {
            // Padding bits are left out, and so are pixels without data: at width 20 a full row of
            // 4 bytes gives 20 pixels, a single byte gives 8. The leftmost pixel is the highest
            // bit.
            const uint32_t pixels = std::min(w, take * 8);
            for (uint32_t x = 0; x < pixels; ++x)
                row[x] = (g_bits_row[x >> 3] >> (7 - (x & 7))) & 1;
        } else {
            std::memcpy(row, g_bits_row, std::min(w, take));
        }
    }
    return n;
}

uint32_t gdi_bits_write(const GdiObject &b, uint32_t bits, uint32_t count) {
    const uint32_t row_bytes = gdi_bits_row_bytes(b);
    const uint32_t w = static_cast<uint32_t>(b.bitmap.width);
    const uint32_t total = row_bytes * static_cast<uint32_t>(b.bitmap.height);
    const uint32_t n = std::min(count, total);
    for (uint32_t done = 0, y = 0; done < n; done += row_bytes, ++y) {
        const uint8_t *row = b.bitmap.pixels + static_cast<size_t>(y) * w;
        // Clears the previous row, because the monochrome branch only sets bits, and gives the
        // padding a defined value of 0.
        std::memset(g_bits_row, 0, row_bytes);
        if (b.bitmap.bits_per_pixel == 1) {
            for (uint32_t x = 0; x < w; ++x) {
                if (row[x] != 0) g_bits_row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
            }
        } else {
            std::memcpy(g_bits_row, row, w);
        }
        // The whole row is converted, but only the bytes still within the count are written out.
        gdi_huge_write(hp_add(bits, static_cast<int32_t>(done)), g_bits_row,
                       std::min(row_bytes, n - done));
    }
    return n;
}
