/*
 * Turns raw 8-bit screen pixels and their palette into a self-contained picture, moves such
 * pictures to and from PNG files, and judges a picture against a golden file. indexed_picture
 * makes the in-memory copy that the writer and the comparison take. matches_golden either writes
 * the golden file or reads it back and compares, depending on ZAN_UPDATE_GOLDEN, so writer and
 * reader must agree on 8-bit palette images without interlacing. A libpng error jumps back to the
 * setjmp point of the function at work, which releases its handles and file and gives false.
 */
#include "tests/support/screen_png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

IndexedPicture indexed_picture(const uint8_t *pixels, int32_t width, int32_t height, int32_t stride,
                               const uint8_t *palette) {
    IndexedPicture p;
    p.width = width;
    p.height = height;
    // The cast comes first so that the product is formed in size_t rather than in 32 bits.
    p.pixels.resize(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y) {
        // Rows are packed as they are copied: with width 320 and stride 512, row 2 is read at byte
        // 1024 and stored at byte 640.
        std::memcpy(&p.pixels[static_cast<size_t>(y) * width],
                    pixels + static_cast<size_t>(y) * stride, width);
    }
    p.palette.assign(palette, palette + 768);
    return p;
}

bool write_indexed_png(const std::string &path, const IndexedPicture &picture) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // No error handlers were given above, so a libpng error returns here with a non-zero value.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    // Reads bytes 0 to 767, so the picture must bring a full palette of 768 bytes.
    for (int i = 0; i < 256; ++i) {
        colours[i] = png_color{picture.palette[3 * i], picture.palette[3 * i + 1],
                               picture.palette[3 * i + 2]};
    }
    png_set_PLTE(png, info, colours, 256);
    png_write_info(png, info);
    for (int32_t y = 0; y < picture.height; ++y) {
        png_write_row(png, picture.pixels.data() + static_cast<size_t>(y) * picture.width);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk as late as here, so a failed close counts as a failed
    // write.
    return std::fclose(f) == 0;
}

bool read_indexed_png(const std::string &path, IndexedPicture *out) {
    FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Stands before setjmp so that a jump back from libpng does not cross its construction.
    IndexedPicture p;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    // The loop below reads one byte per pixel in a single pass. A lower depth packs several pixels
    // into a byte, true colour takes several bytes per pixel, and interlacing takes several
    // passes.
    bool ok = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE &&
              png_get_bit_depth(png, info) == 8 &&
              png_get_interlace_type(png, info) == PNG_INTERLACE_NONE;
    if (ok) {
        p.width = static_cast<int32_t>(png_get_image_width(png, info));
        p.height = static_cast<int32_t>(png_get_image_height(png, info));
        png_colorp colours = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &colours, &count);
        // A file with 16 colours fills bytes 0 to 47; bytes 48 to 767 stay 0.
        p.palette.assign(768, 0);
        for (int i = 0; i < count && i < 256; ++i) {
            p.palette[3 * i] = colours[i].red;
            p.palette[3 * i + 1] = colours[i].green;
            p.palette[3 * i + 2] = colours[i].blue;
        }
        p.pixels.resize(static_cast<size_t>(p.width) * p.height);
        for (int32_t y = 0; y < p.height; ++y) {
            png_read_row(png, p.pixels.data() + static_cast<size_t>(y) * p.width, nullptr);
        }
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    // Handed over on success alone, so *out keeps its old content when false is returned.
    if (ok) *out = std::move(p);
    return ok;
}

std::string dump_test_picture(const std::string &name, const IndexedPicture &picture) {
    const char *dir = std::getenv("ZAN_TEST_PICTURES");
    // Unset and empty both mean no dump. The folder must exist already, since fopen does not
    // create it; a failed write gives an empty string as well.
    if (dir == nullptr || *dir == '\0') return "";
    const std::string path = std::string(dir) + "/" + name + ".png";
    return write_indexed_png(path, picture) ? path : "";
}

testing::AssertionResult matches_golden(const IndexedPicture &got, const std::string &path) {
    if (const char *update = std::getenv("ZAN_UPDATE_GOLDEN");
        update != nullptr && *update == '1') {
        if (!write_indexed_png(path, got))
            return testing::AssertionFailure() << "cannot write " << path;
        std::fprintf(stderr, "wrote %s\n", path.c_str());
        return testing::AssertionSuccess();
    }
    IndexedPicture want;
    if (!read_indexed_png(path, &want))
        return testing::AssertionFailure() << "cannot read " << path;
    // Indices are compared, not the colours they show: two indices with the same colour still
    // count as different pixels.
    if (got.width != want.width || got.height != want.height || got.palette != want.palette ||
        got.pixels != want.pixels) {
        return testing::AssertionFailure()
               << path << " differs; set ZAN_UPDATE_GOLDEN=1 to rewrite it, then look at it";
    }
    return testing::AssertionSuccess();
}
