// The PIC and PAL reader on fuzzer input. An input whose first byte is odd is
// a file as it stands: a decoded picture stays within its limits and a
// refused one is left cleared. An even first byte makes a canvas of the
// input's bytes (size, 4-bit flag and code width from the next bytes) that
// our own encoder writes: it must decode to the same pixels.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_untraced.h"
#include "present/dos/dos_pic.h"
#include "tests/fixtures/dos_art.h"

namespace {

std::vector<uint8_t> g_scratch(kDosPicScratch);

FUZZ_UNTRACED bool all_four_bit(const uint8_t *pixels, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (pixels[i] > 15) return false;
    return true;
}

// The canvas's pixels: the input's bytes from the sixth on, repeated.
FUZZ_UNTRACED void fill_canvas(std::vector<uint8_t> &pixels, const uint8_t *data, size_t size,
                               uint8_t mask) {
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = size > 5 ? data[5 + i % (size - 5)] & mask : 0;
}

void check_file(const uint8_t *data, size_t size) {
    DosPicture p;
    const DosDecodeStatus st = pdos_pic_decode(data, uint32_t(size), &p, g_scratch.data());
    if (st != kDosDecoded) {
        if (p.width != 0 || p.height != 0 || p.pixels != nullptr || p.has_palette != 0)
            std::abort();
        return;
    }
    if (p.width > kDosPicMaxW || p.height > kDosPicMaxH) std::abort();
    if ((p.width == 0) != (p.pixels == nullptr) || (p.width == 0) != (p.height == 0)) std::abort();
    if (p.has_palette && p.last < p.first) std::abort();
    if (p.four_bit && !all_four_bit(p.pixels, size_t(p.width) * p.height)) std::abort();
}

void check_round_trip(const uint8_t *data, size_t size) {
    if (size < 5) return;
    DosEdCanvas c;
    c.width = uint16_t(1 + (data[1] | data[2] << 8) % kDosPicMaxW);
    c.height = uint16_t(1 + data[3] % kDosPicMaxH);
    c.four_bit = (data[4] & 1) != 0;
    c.max_code_width = uint8_t(9 + (data[4] >> 1) % 4);
    const size_t n = size_t(c.width) * c.height;
    const uint8_t mask = c.four_bit ? 0x0F : 0xFF;
    c.pixels.resize(n);
    fill_canvas(c.pixels, data, size, mask);
    const std::vector<uint8_t> file = dos_pic_write(c, 0);
    DosPicture p;
    if (pdos_pic_decode(file.data(), uint32_t(file.size()), &p, g_scratch.data()) != kDosDecoded)
        std::abort();
    if (p.width != c.width || p.height != c.height ||
        std::memcmp(p.pixels, c.pixels.data(), n) != 0)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > (1u << 17)) return 0;
    if (data[0] & 1)
        check_file(data + 1, size - 1);
    else
        check_round_trip(data, size);
    return 0;
}
