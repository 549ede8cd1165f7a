// The PNG snapshot of the window's picture: the view buffer as the view shows
// it (stretched to the view's device pixels without smoothing, which is
// pixel for pixel while the buffer has the view's size), encoded by libpng
// into memory and written atomically.
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/host/host_backend.h"
#include "platform/host/host_files.h"
#include "platform/host/host_present.h"
#include "platform/host/host_window.h"

namespace {

void append(png_structp png, png_bytep data, png_size_t size) {
    auto *out = static_cast<std::vector<uint8_t> *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

void no_flush(png_structp) {}

// The PNG of a view of width x height device pixels showing the buffer;
// false when libpng fails.
bool encode(int32_t width, int32_t height, std::vector<uint8_t> *out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    auto *row = static_cast<png_bytep>(std::malloc(static_cast<size_t>(width) * 4));
    if (!info || !row || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::free(row);
        return false;
    }
    png_set_write_fn(png, out, append, no_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t *src =
            g_bits + static_cast<size_t>(static_cast<int64_t>(y) * g_vh / height) * g_vw;
        png_bytep d = row;
        for (int32_t x = 0; x < width; ++x, d += 4) {
            const uint32_t p = width == g_vw ? src[x] : src[static_cast<int64_t>(x) * g_vw / width];
            d[0] = static_cast<png_byte>(p >> 16);
            d[1] = static_cast<png_byte>(p >> 8);
            d[2] = static_cast<png_byte>(p);
            d[3] = 0xFF;
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::free(row);
    return true;
}

}  // namespace

void snapshot_to(const char *path) {
    const HostBackend &be = host_backend();
    int32_t width = 0, height = 0;
    if (!path || !*path || !g_bits || !be.has_window() || !be.view_pixels ||
        !be.view_pixels(&width, &height) || width <= 0 || height <= 0)
        return;
    std::vector<uint8_t> png;
    if (encode(width, height, &png)) write_atomically(path, png.data(), png.size(), nullptr);
}
