// Little-endian loads from and stores into byte buffers: the file formats'
// fields (NE, ZIP, FNT, BMP, icons, cursors) and the readers' inner loops;
// and the big-endian loads of the game's resource files.
#pragma once

#include <cstdint>

// The eight bytes at p as a little-endian value; the compiler turns this into
// one load on little-endian processors.
inline uint64_t load64le(const uint8_t *p) {
    return uint64_t(p[0]) | uint64_t(p[1]) << 8 | uint64_t(p[2]) << 16 | uint64_t(p[3]) << 24 |
           uint64_t(p[4]) << 32 | uint64_t(p[5]) << 40 | uint64_t(p[6]) << 48 |
           uint64_t(p[7]) << 56;
}

inline uint16_t load16le(const uint8_t *p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t load32le(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void store16le(uint8_t *p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void store32le(uint8_t *p, uint32_t v) {
    store16le(p, static_cast<uint16_t>(v));
    store16le(p + 2, static_cast<uint16_t>(v >> 16));
}

// Big-endian, as the game's resource files hold their fields.
inline uint32_t load16be(const uint8_t *p) {
    return uint32_t{p[0]} << 8 | p[1];
}
inline uint32_t load24be(const uint8_t *p) {
    return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}
inline uint32_t load32be(const uint8_t *p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
