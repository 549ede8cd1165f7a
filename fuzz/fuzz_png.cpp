// PNG files from the fuzzer, decoded with a small size limit.
#include <cstdlib>
#include <cstring>

#include "res/png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    PngImage img{};
    char message[600];
    if (png_decode(data, size, 512, &img, message, sizeof message) == 0) {
        if (!img.pixels || img.width < 1 || img.height < 1 || img.width > 512 || img.height > 512)
            std::abort();
        uint32_t sum = 0;
        for (int32_t i = 0; i < img.width * img.height; ++i) sum |= img.pixels[i];
        if (sum >> 24) std::abort();  // the top byte stays 0
        png_free(&img);
    } else if (img.pixels || std::strlen(message) == 0) {
        std::abort();
    }
    return 0;
}
