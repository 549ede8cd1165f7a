// Pictures of the emulated 8-bit screen for tests: written and read as
// palette PNG files through libpng, so that a failing drawing test can be
// looked at and a few whole-screen pictures can serve as golden files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// An 8-bit picture with its palette of 256 red, green, blue triples.
struct IndexedPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;   // width x height, row after row
    std::vector<uint8_t> palette;  // 768 bytes
};

// Copies width x height pixels (rows stride bytes apart) and the palette.
IndexedPicture indexed_picture(const uint8_t *pixels, int32_t width, int32_t height, int32_t stride,
                               const uint8_t *palette);
// Writes the picture as an 8-bit palette PNG; false when the file cannot be written.
bool write_indexed_png(const std::string &path, const IndexedPicture &picture);
// Reads an 8-bit palette PNG (its palette padded to 256 entries with black);
// false when the file is missing or not such a picture.
bool read_indexed_png(const std::string &path, IndexedPicture *out);

// When ZAN_TEST_PICTURES names a folder, writes the picture there as
// <name>.png and gives the path; else gives "".
std::string dump_test_picture(const std::string &name, const IndexedPicture &picture);

// Compares the picture with a golden one: success when the sizes, palettes
// and pixels are the same. With ZAN_UPDATE_GOLDEN=1 the golden file is
// rewritten from the picture instead (look at it before committing it).
testing::AssertionResult matches_golden(const IndexedPicture &picture, const std::string &path);
