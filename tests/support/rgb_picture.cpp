/*
 * Turns ImageMagick's output into a picture in memory and compares its pixels with expected ones.
 * Both ways of getting a picture build a shell command and share one helper, which runs it and
 * checks the byte count. The comparison asks a function for each expected pixel, so a test can
 * compute the values or take them from another picture.
 */
#include "tests/support/rgb_picture.h"

#include <cstdio>

#include "tests/support/oracle.h"

namespace {

// Six digits with leading zeros, so 0x00FF00 reads "00FF00"; the buffer holds them and the NUL.
std::string rgb_hex(uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", rgb);
    return text;
}

// Runs an ImageMagick command that writes the picture to standard output as
// 8-bit RGB, and checks its size.
testing::AssertionResult magick_rgb(const std::string &command, int32_t width, int32_t height,
                                    RgbPicture *out) {
    *out = RgbPicture{width, height, {}};
    // Raw rgb output has no header, so the byte count is all there is to check against the size
    // asked for: 640 x 480 must give 921600 bytes.
    if (!zan_command_output(command + " -depth 8 rgb:-", &out->bytes))
        return testing::AssertionFailure() << "failed: " << command;
    const size_t want = static_cast<size_t>(width) * height * 3;
    if (out->bytes.size() != want)
        return testing::AssertionFailure()
               << command << " gave " << out->bytes.size() << " bytes, not the " << want << " of "
               << width << " x " << height << " pixels";
    return testing::AssertionSuccess();
}

}  // namespace

uint32_t RgbPicture::at(int32_t x, int32_t y) const {
    // Three bytes a pixel, rows without padding: in a picture 10 wide, pixel 1,2 starts at (2 * 10
    // + 1) * 3 = 63. The bounds are not checked here.
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    // Where char is signed, a byte of 0x80 or more would spread its sign over the higher colours;
    // the casts to uint8_t prevent that.
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[i]) << 16 |
                                 static_cast<uint8_t>(bytes[i + 1]) << 8 |
                                 static_cast<uint8_t>(bytes[i + 2]));
}

testing::AssertionResult x_window_picture(unsigned long xid, int32_t width, int32_t height,
                                          RgbPicture *out) {
    return magick_rgb("import -window " + std::to_string(xid), width, height, out);
}

testing::AssertionResult magick_picture(const std::string &image, const std::string &options,
                                        int32_t width, int32_t height, RgbPicture *out) {
    // The quotes keep a file name with spaces in one piece, while the options stay bare for the
    // shell to split into arguments.
    return magick_rgb("convert '" + image + "' " + options, width, height, out);
}

// The function holds a reference, not a copy: the picture must outlive it, so do not pass a
// temporary and keep the result.
WantPixel pixels_of(const RgbPicture &picture) {
    return [&picture](int32_t x, int32_t y) { return picture.at(x, y); };
}

testing::AssertionResult pixels_are(const RgbPicture &picture, const PictureArea &area,
                                    const WantPixel &want) {
    // Checked before any pixel is read, since at() does not check. An area of zero width or height
    // passes and then succeeds with nothing compared.
    if (area.x < 0 || area.y < 0 || area.width < 0 || area.height < 0 ||
        area.x + area.width > picture.width || area.y + area.height > picture.height)
        return testing::AssertionFailure()
               << "the area " << area.width << " x " << area.height << " at " << area.x << ","
               << area.y << " is not inside the " << picture.width << " x " << picture.height
               << " picture";
    size_t bad = 0;
    std::string first;
    for (int32_t y = 0; y < area.height; ++y) {
        for (int32_t x = 0; x < area.width; ++x) {
            const uint32_t got = picture.at(area.x + x, area.y + y);
            const uint32_t wanted = want(x, y);
            if (got == wanted) continue;
            // Counts every difference but describes just the first, in row order: the topmost, and
            // the leftmost within that row.
            if (bad++ == 0)
                first = std::to_string(x) + "," + std::to_string(y) + " is " + rgb_hex(got) +
                        ", not " + rgb_hex(wanted);
        }
    }
    if (bad == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << bad << " of the " << area.width << " x " << area.height
                                       << " pixels differ; the first at " << first;
}

testing::AssertionResult pixels_are(const RgbPicture &picture, const WantPixel &want) {
    return pixels_are(picture, PictureArea{0, 0, picture.width, picture.height}, want);
}
