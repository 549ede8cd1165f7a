// Bounded little-endian reads of an NE file image, shared by the parser and
// the loader: a value that would lie beyond the image reads as 0, and a text
// is cut where the image ends.
#pragma once

#include <cstdint>

#include "platform/vm/ne_loader.h"

namespace ne_image {

inline uint8_t rd8(const NeModule *m, uint64_t at) {
    return at < m->image_length ? m->image[at] : 0;
}
inline uint16_t rd16(const NeModule *m, uint64_t at) {
    if (at + 2 > m->image_length) return 0;
    return static_cast<uint16_t>(m->image[at] | m->image[at + 1] << 8);
}
inline uint32_t rd32(const NeModule *m, uint64_t at) {
    if (at + 4 > m->image_length) return 0;
    return static_cast<uint32_t>(m->image[at] | m->image[at + 1] << 8 | m->image[at + 2] << 16) |
           static_cast<uint32_t>(m->image[at + 3]) << 24;
}

// The length-prefixed text at the place, at most max_chars characters, cut at
// the image end; always NUL-terminated (capacity at least 1).
inline void pstr(const NeModule *m, uint64_t at, char *text, uint32_t max_chars) {
    uint32_t n = 0;
    if (at < m->image_length) {
        uint32_t len = m->image[at];
        if (len > max_chars) len = max_chars;
        for (; n < len && at + 1 + n < m->image_length; ++n)
            text[n] = static_cast<char>(m->image[at + 1 + n]);
    }
    text[n] = '\0';
}

}  // namespace ne_image
