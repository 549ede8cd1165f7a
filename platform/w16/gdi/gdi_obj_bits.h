// Bitmap bits in emulated memory: the device-dependent layout of
// SetBitmapBits, GetBitmapBits and CreateBitmap, and byte runs through huge
// pointers, which may cross the 64 KiB tiles of a global block.
#pragma once

#include <cstdint>

struct GdiObject;

// Bytes of one device-dependent row: monochrome rows are whole 16-bit words
// of bits (most significant first), 8-bit rows an even number of bytes.
uint32_t gdi_bits_row_bytes(const GdiObject &bitmap);
// Reads at most count bytes (cut to height x row bytes) in the
// device-dependent layout into the bitmap; gives the bytes read.
uint32_t gdi_bits_read(GdiObject &bitmap, uint32_t bits, uint32_t count);
// Writes min(count, height x row bytes) bytes of the bitmap in that layout
// (filler and bits beyond the width 0); gives the bytes written.
uint32_t gdi_bits_write(const GdiObject &bitmap, uint32_t bits, uint32_t count);

// n bytes from or to the huge pointer, stepping across tiles as huge-pointer
// arithmetic does; an access beyond a selector's storage faults at that byte.
void gdi_huge_read(uint32_t from, uint8_t *to, uint32_t n);
void gdi_huge_write(uint32_t to, const uint8_t *from, uint32_t n);
