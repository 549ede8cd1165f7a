// Little-endian loads from byte buffers, for the readers' inner loops.
#pragma once

#include <cstdint>

// The eight bytes at p as a little-endian value; the compiler turns this into
// one load on little-endian processors.
inline uint64_t load64le(const uint8_t *p) {
    return uint64_t(p[0]) | uint64_t(p[1]) << 8 | uint64_t(p[2]) << 16 | uint64_t(p[3]) << 24 |
           uint64_t(p[4]) << 32 | uint64_t(p[5]) << 40 | uint64_t(p[6]) << 48 |
           uint64_t(p[7]) << 56;
}
