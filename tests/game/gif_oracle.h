// ImageMagick as the peer of the pictures' LZW code: our coded data wrapped
// as a GIF file for it to decode, and the LZW stream of a GIF it encoded
// taken out of the file, with its colours, for our decoder.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using Rgb = std::array<uint8_t, 3>;

// A GIF89a file of one image around coded data (sub-blocks and their empty
// end); the global colour table is the colours padded to a power of two.
std::string gif_file(uint16_t width, uint16_t height, const std::vector<Rgb> &colors, int code_size,
                     const std::vector<uint8_t> &coded);

// ImageMagick's decoding of a GIF file: 3 bytes per pixel, rows in order.
// False (with the reason in *error) when convert fails.
bool magick_rgb(const std::string &gif_path, std::vector<uint8_t> *rgb, std::string *error);

// ImageMagick's decoding of many GIF files in one run: each file's 3 bytes a
// pixel of its w x h pixels, in the order given.
bool magick_rgb_many(const std::vector<std::string> &gif_paths,
                     const std::vector<std::pair<uint16_t, uint16_t>> &sizes,
                     std::vector<std::vector<uint8_t>> *rgbs, std::string *error);

// The first image of a GIF file: its size, its colours (the local table, or
// the global one), the LZW minimum code size and the coded sub-blocks.
struct GifImage {
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<Rgb> colors;
    int code_size = 0;
    std::vector<uint8_t> coded;
};
// False when the bytes are not a GIF this reader understands.
bool gif_first_image(const std::string &bytes, GifImage *out);

// Has ImageMagick encode the RGB pixels (a binary PPM written to ppm_path) as
// the GIF file gif_path; false with the reason when convert fails.
bool magick_encode_gif(uint16_t width, uint16_t height, const std::vector<uint8_t> &rgb,
                       const std::string &ppm_path, const std::string &gif_path,
                       std::string *error);
