// A reader of PNG pictures: the common non-interlaced 8-bit forms and the
// low-depth palette forms, every chunk's CRC and the data stream's Adler-32
// checked, the result as 0x00RRGGBB pixels with alpha dropped.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int32_t kPngMaxSide = 4096;

struct PngImage {
    int32_t width;
    int32_t height;
    uint32_t *pixels;  // width x height 0x00RRGGBB, top row first (host allocator)
};

// Decodes the bytes. Both sides must lie in 1..limit, the limit itself capped
// at 4,096. Returns 0 with the image filled, or -1 with the image zeroed and a
// message (cut to the buffer; none without a buffer).
int png_decode(const uint8_t *bytes, size_t size, int32_t limit, PngImage *image, char *message,
               size_t message_size);
// Frees the pixels and zeroes the image.
void png_free(PngImage *image);
