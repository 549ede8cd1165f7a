// What a person sees, as ImageMagick reads it: a screenshot of an X window
// (import) or a picture file (convert) as 8-bit red, green and blue, and the
// comparison of its pixels with what a test expects of them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

struct RgbPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::string bytes;  // width x height red, green, blue triples, row after row

    // The pixel as 0xRRGGBB.
    uint32_t at(int32_t x, int32_t y) const;
};

// A screenshot of the X window by ImageMagick's import; fails unless it is
// width x height pixels.
testing::AssertionResult x_window_picture(unsigned long xid, int32_t width, int32_t height,
                                          RgbPicture *out);
// A picture read by ImageMagick's convert (a file name, with a format in
// front where the name does not tell it: "xwd:file"), after the options (a
// crop); fails unless it is width x height pixels.
testing::AssertionResult magick_picture(const std::string &image, const std::string &options,
                                        int32_t width, int32_t height, RgbPicture *out);

// A rectangle of a picture.
struct PictureArea {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The pixel a test expects at x, y of the area it looks at (0xRRGGBB).
using WantPixel = std::function<uint32_t(int32_t x, int32_t y)>;

// The pixels of another picture, from its corner (which must hold the area's).
WantPixel pixels_of(const RgbPicture &picture);

// Succeeds when every pixel of the area (which must lie in the picture) is
// want(x, y), x and y counted from the area's corner; else says how many are
// not and which is the first of them.
testing::AssertionResult pixels_are(const RgbPicture &picture, const PictureArea &area,
                                    const WantPixel &want);
// The same over the whole picture.
testing::AssertionResult pixels_are(const RgbPicture &picture, const WantPixel &want);
