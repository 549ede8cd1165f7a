// A GIF-style LZW decoder written from the format alone, as the tests' own
// reading of coded pictures: the pixels, and for each code the first and
// last pixel index of its string.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

struct Decoded {
    bool ok = false;
    std::vector<uint8_t> pixels;
    std::vector<std::pair<uint32_t, uint32_t>> spans;
};
Decoded reference_decode(const std::vector<uint8_t> &coded, int code_size);

// Whether a string's span crosses a 64 KiB boundary of the output.
inline bool crosses_64k(const std::pair<uint32_t, uint32_t> &span) {
    return span.first >> 16 != span.second >> 16;
}
