// The PNG reader: pictures written by libpng and by ImageMagick decode to the
// pixels libpng itself reads; hand-made files for every refusal.
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "res/png.h"
#include "tests/fixtures/png_libpng.h"
#include "tests/fixtures/png_writer.h"
#include "tests/support/oracle.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zan_test.h"

namespace {

// Decodes PNG files held in memory and compares the pixels, or the refusal's exact message, with
// what is expected. Pictures come from libpng, from ImageMagick's convert, or from chunks put
// together by hand. Apart from one direct call at the end, they pass through a helper that calls
// png_decode, copies the result and checks what the decoder leaves in its image. For generated
// pictures, libpng's own reading of the same bytes is the reference, so both readers must agree on
// the packed 32-bit pixels.
class PngTest : public ZanTest {};

// The pointer borrows the string's bytes, so the string must live until the call that reads them
// has returned.
const uint8_t *u8(const std::string &s) {
    return reinterpret_cast<const uint8_t *>(s.data());
}

// The start value -1 is not success, so a result counts as decoded only once png_decode has
// returned 0.
struct Decoded {
    int r = -1;
    std::string message;
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// Runs one decode and checks what it leaves behind on both paths. The message buffer starts as
// "untouched", so a refusal that writes no text shows up as that word in the comparison.
Decoded ours(const std::string &bytes, int32_t limit = 4096) {
    PngImage img{};
    char message[600] = "untouched";
    Decoded d;
    d.r = png_decode(u8(bytes), bytes.size(), limit, &img, message, sizeof message);
    if (d.r == 0) {
        d.width = img.width;
        d.height = img.height;
        // The pixels must be copied before png_free, which has to release them and set the pointer
        // to null. The cast makes the product a size_t rather than a 32-bit int.
        d.pixels.assign(img.pixels, img.pixels + size_t(img.width) * img.height);
        png_free(&img);
        EXPECT_EQ(img.pixels, nullptr);
    } else {
        d.message = message;
        // After a refusal the image must own nothing: there is no png_free on this path.
        EXPECT_EQ(img.pixels, nullptr);
        EXPECT_EQ(img.width, 0);
    }
    return d;
}

// An accepted file gives the empty string, so tests write acceptance as a comparison with "".
std::string refusal(const std::string &bytes, int32_t limit = 4096) {
    Decoded d = ours(bytes, limit);
    return d.r == 0 ? "" : d.message;
}

// ---- libpng as the oracle ----

std::vector<uint32_t> libpng_pixels(const std::string &bytes) {
    // The leading :: picks the fixture's two-argument function. Without it, name lookup stops at
    // this one-argument function and the call does not compile.
    return ::libpng_pixels(u8(bytes), bytes.size());
}

// libpng hands over the file in pieces, so each is appended to the string that png_set_write_fn
// registered as the I/O pointer.
void write_to(png_structp p, png_bytep data, png_size_t n) {
    static_cast<std::string *>(png_get_io_ptr(p))->append(reinterpret_cast<char *>(data), n);
}
void flush_none(png_structp) {}

// A picture written by libpng: smooth gradients with noise, so that every
// filter has work to do.
std::string libpng_picture(uint32_t w, uint32_t h, int depth, int colour, int filters,
                           int interlace = PNG_INTERLACE_NONE, uint32_t seed = 1) {
    std::string out;
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    // libpng reports an error by jumping back to this point, where setjmp then returns non-zero.
    // The structures are released and the empty string tells the caller that no picture was made.
    if (setjmp(png_jmpbuf(p))) {
        png_destroy_write_struct(&p, &info);
        return "";
    }
    png_set_write_fn(p, &out, write_to, flush_none);
    png_set_IHDR(p, info, w, h, depth, colour, interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(p, PNG_FILTER_TYPE_BASE, filters);
    // A palette has one entry for each index the depth can express, 4 for depth 2 and 256 for
    // depth 8, so random row bytes cannot name a colour outside it. Depth 16 is capped at 8
    // because the table is used for palette pictures only.
    const int entries = 1 << (depth > 8 ? 8 : depth);
    std::vector<png_color> palette(entries);
    for (int i = 0; i < entries; ++i)
        palette[i] = png_color{uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * i)};
    // The palette has to be set before png_write_info, which writes the chunks that precede the
    // image data.
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(p, info, palette.data(), entries);
    png_write_info(p, info);
    int channels = colour == PNG_COLOR_TYPE_RGB          ? 3
                   : colour == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                   : colour == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                         : 1;
    // Rounds up to whole bytes, as each PNG row starts on a byte. A row of 37 one-bit pixels takes
    // (37 + 7) / 8 = 5 bytes, and one of 37 RGB pixels at depth 8 takes 111.
    const size_t row_bytes = (size_t(w) * channels * depth + 7) / 8;
    std::vector<std::vector<uint8_t>> rows(h, std::vector<uint8_t>(row_bytes));
    std::mt19937 rng(seed);
    // From depth 8 up, values rise by 3 per byte and 5 per row with noise of 0 to 6, so
    // neighbouring bytes predict each other. Below that a byte packs several pixels and is random
    // throughout.
    for (uint32_t y = 0; y < h; ++y)
        for (size_t i = 0; i < row_bytes; ++i)
            rows[y][i] = depth < 8 ? uint8_t(rng()) : uint8_t(i * 3 + y * 5 + rng() % 7);
    // These pointers refer into rows, which must not be resized until libpng has written the
    // image.
    std::vector<png_bytep> pointers;
    for (auto &r : rows) pointers.push_back(r.data());
    png_write_image(p, pointers.data());
    png_write_end(p, info);
    png_destroy_write_struct(&p, &info);
    return out;
}

struct Form {
    int colour, depth;
};
// Each pair is colour type, then depth. Types 0, 2, 3, 4 and 6 are PNG's grey, RGB, palette, grey
// with alpha and RGBA. A form added here must also be one the decoder accepts.
const Form kAccepted[] = {{0, 8}, {2, 8}, {3, 1}, {3, 2}, {3, 4}, {3, 8}, {4, 8}, {6, 8}};

TEST_F(PngTest, LibpngPicturesDecodeToLibpngsPixels) {
    const int filters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB,   PNG_FILTER_UP,
                           PNG_FILTER_AVG,  PNG_FILTER_PAETH, PNG_ALL_FILTERS};
    // A 1 x 1 picture has no neighbour to the left or above for a filter to use. Widths 37 and 301
    // are odd, so at depths 1, 2 and 4 the last byte of a row is only partly used.
    const std::pair<uint32_t, uint32_t> sizes[] = {{1, 1}, {37, 23}, {301, 7}};
    for (const Form &f : kAccepted)
        for (int filter : filters)
            for (auto [w, h] : sizes) {
                const std::string file = libpng_picture(w, h, f.depth, f.colour, filter);
                ASSERT_FALSE(file.empty());
                const Decoded d = ours(file);
                ASSERT_EQ(d.r, 0) << d.message << " colour " << f.colour << " depth " << f.depth;
                EXPECT_EQ(d.width, int32_t(w));
                EXPECT_EQ(d.height, int32_t(h));
                // Comparing inside ASSERT_TRUE makes a failure print the form, filter and size
                // instead of the pixels.
                ASSERT_TRUE(d.pixels == libpng_pixels(file))
                    << "colour " << f.colour << " depth " << f.depth << " filter " << filter << " "
                    << w << "x" << h;
            }
}

TEST_F(PngTest, LibpngPicturesOfOtherFormsAreRefused) {
    EXPECT_EQ(refusal(libpng_picture(9, 9, 16, PNG_COLOR_TYPE_RGB, PNG_ALL_FILTERS)),
              "The PNG image's colour type or bit depth is not supported.");
    EXPECT_EQ(refusal(libpng_picture(9, 9, 4, PNG_COLOR_TYPE_GRAY, PNG_ALL_FILTERS)),
              "The PNG image's colour type or bit depth is not supported.");
    // RGB at depth 8 is an accepted form, so interlacing alone causes this refusal.
    EXPECT_EQ(
        refusal(libpng_picture(9, 9, 8, PNG_COLOR_TYPE_RGB, PNG_ALL_FILTERS, PNG_INTERLACE_ADAM7)),
        "The PNG image is interlaced (not supported).");
}

TEST_F(PngTest, ImageMagickPicturesDecodeToLibpngsPixels) {
    ZAN_REQUIRE_PROGRAM("convert", "imagemagick");
    TempDir dir;
    // The options go through the shell unquoted. The # in the gradient colours is harmless there,
    // because it stands inside a word and so starts no comment.
    const std::vector<std::pair<const char *, const char *>> made = {
        {"rgb", "-size 97x61 plasma:fractal -depth 8 -define png:color-type=2"},
        {"rgba", "-size 97x61 gradient:#ff000080-#0000ffff -depth 8 -define png:color-type=6"},
        {"grey", "-size 97x61 plasma:fractal -colorspace Gray -depth 8 -define png:color-type=0"},
        {"grey-alpha",
         "-size 97x61 gradient:#00000010-#ffffffff -colorspace Gray -depth 8 -define "
         "png:color-type=4"},
        {"palette8", "-size 97x61 plasma:fractal -colors 200 PNG8:"},
        {"palette4", "-size 97x61 plasma:fractal -colors 16 -define png:bit-depth=4 PNG8:"},
        {"palette2", "-size 97x61 plasma:fractal -colors 4 -define png:bit-depth=2 PNG8:"},
        {"palette1", "-size 97x61 plasma:fractal -colors 2 -define png:bit-depth=1 PNG8:"},
    };
    for (const auto &[name, options] : made) {
        std::string opts = options;
        std::string target = dir.at(std::string(name) + ".png");
        std::string command = "convert " + opts;
        // PNG8: is a format marker that must touch the file name: PNG8:'x.png' reaches convert as
        // one argument, while a space would make it two. The size test comes first because size()
        // - 5 would wrap round for a shorter string.
        if (opts.size() >= 5 && opts.compare(opts.size() - 5, 5, "PNG8:") == 0)
            command += "'" + target + "'";
        else
            command += " '" + target + "'";
        ASSERT_EQ(std::system((command + " 2>/dev/null").c_str()), 0) << command;
        const std::string file = dir.read(std::string(name) + ".png");
        const Decoded d = ours(file);
        ASSERT_EQ(d.r, 0) << name << ": " << d.message;
        EXPECT_EQ(d.width, 97);
        EXPECT_EQ(d.height, 61);
        EXPECT_TRUE(d.pixels == libpng_pixels(file)) << name;
    }
}

// ---- hand-made files ----

std::string rows_of(uint32_t h, const std::string &row) {
    // The row is repeated as it stands, so it must begin with its own filter byte.
    std::string s;
    for (uint32_t y = 0; y < h; ++y) s += row;
    return s;
}

// Builds a 2 x 2 RGB file of depth 8, with optional chunks on either side of its one IDAT. Each
// row is 7 bytes, filter 0 and two pixels of three bytes. The explicit length 7 is needed because
// the literal begins with a zero byte, where a plain C string would end.
std::string rgb_file(const std::vector<std::string> &between_header_and_data = {},
                     const std::vector<std::string> &after_data = {}) {
    std::vector<std::string> chunks{png_ihdr(2, 2, 8, 2)};
    for (const auto &c : between_header_and_data) chunks.push_back(c);
    chunks.push_back(
        png_chunk("IDAT", png_zlib(rows_of(2, std::string("\0\x10\x20\x30\x40\x50\x60", 7)))));
    for (const auto &c : after_data) chunks.push_back(c);
    chunks.push_back(png_chunk("IEND", ""));
    return png_file(chunks);
}

TEST_F(PngTest, RefusesEachMalformedForm) {
    const std::string good = rgb_file();
    // The unchanged file must be accepted first, or the refusals below would not show that the
    // altered part caused them.
    ASSERT_EQ(refusal(good), "");
    const std::string idat_data =
        png_zlib(rows_of(2, std::string("\0\x10\x20\x30\x40\x50\x60", 7)));
    // The data stay those of the 2 x 2 RGB picture whatever the header says, so these cases expect
    // the header's refusal, not one about data that do not fit.
    auto with_header = [&](const std::string &ihdr) {
        return png_file({ihdr, png_chunk("IDAT", idat_data), png_chunk("IEND", "")});
    };
    // A zlib stream is two header bytes, the DEFLATE data and a four-byte Adler-32. The header
    // read as a big-endian number must be a multiple of 31: 0x789c is 31 * 996, 0x789d is not.
    // 0x78bb is 31 * 997, so it passes that check and only its dictionary flag is left to refuse.
    // In 0x79 and 0x89 the low four bits are 9, not the 8 of DEFLATE.
    auto with_data = [&](const std::string &stream) {
        return png_file({png_ihdr(2, 2, 8, 2), png_chunk("IDAT", stream), png_chunk("IEND", "")});
    };
    std::string bad_crc = good;
    // The signature takes 8 bytes, length and type 8 more, and the header data 13, so index 29 is
    // the first CRC byte.
    bad_crc[8 + 8 + 13] ^= 1;  // the IHDR CRC
    std::string bad_adler = idat_data;
    bad_adler.back() ^= 1;
    std::string bad_filter = rows_of(2, std::string("\0\x10\x20\x30\x40\x50\x60", 7));
    // Index 7 is the second row's filter byte, and 5 is the first value past PNG's filters 0 to 4.
    bad_filter[7] = 5;
    std::string huge_length = good;
    // The signature and the 25-byte IHDR chunk end at 33. Lengths are big-endian, so setting this
    // byte to 0x80 gives a length of at least 2^31.
    huge_length[33] = char(0x80);  // the top bit of the IDAT length

    // The cuts follow the chunk sizes. 32 bytes is one short of signature plus IHDR. Another 11
    // after those 33 cannot hold even an empty chunk, which takes 12. Dropping 12 removes exactly
    // IEND, while dropping 13 also takes the last CRC byte of IDAT. A palette is limited to 256 *
    // 3 = 768 bytes, so 771 is a multiple of three but one entry too long.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {good.substr(0, 32), "The file is not a PNG image (no PNG signature)."},
        {"GIF89a" + good.substr(6), "The file is not a PNG image (no PNG signature)."},
        {good.substr(0, 33 + 11), "The PNG image ends before its IEND chunk."},
        {good.substr(0, good.size() - 12), "The PNG image ends before its IEND chunk."},
        {good.substr(0, good.size() - 13), "A PNG chunk leaves the file."},
        {huge_length, "A PNG chunk leaves the file."},
        {bad_crc, "A PNG chunk's CRC is wrong (the file is damaged)."},
        {png_file({png_chunk("gAMA", std::string(4, '\0')), png_ihdr(2, 2, 8, 2),
                   png_chunk("IEND", "")}),
         "The PNG image does not start with its IHDR chunk."},
        {png_file({png_chunk("IHDR", std::string(14, '\0')), png_chunk("IEND", "")}),
         "The PNG image does not start with its IHDR chunk."},
        {with_header(png_ihdr(2, 2, 8, 2, 0, 1, 0)),
         "The PNG image uses an unknown compression or filter method."},
        {with_header(png_ihdr(2, 2, 8, 2, 0, 0, 1)),
         "The PNG image uses an unknown compression or filter method."},
        {with_header(png_ihdr(2, 2, 8, 2, 1)), "The PNG image is interlaced (not supported)."},
        {with_header(png_ihdr(2, 2, 16, 2)),
         "The PNG image's colour type or bit depth is not supported."},
        {with_header(png_ihdr(2, 2, 4, 0)),
         "The PNG image's colour type or bit depth is not supported."},
        {with_header(png_ihdr(2, 2, 8, 5)),
         "The PNG image's colour type or bit depth is not supported."},
        {with_header(png_ihdr(0, 2, 8, 2)), "The PNG image's size is not accepted."},
        {with_header(png_ihdr(2, 0, 8, 2)), "The PNG image's size is not accepted."},
        {with_header(png_ihdr(0x80000002u, 2, 8, 2)), "The PNG image's size is not accepted."},
        {rgb_file({png_ihdr(2, 2, 8, 2)}), "The PNG image has a second IHDR chunk."},
        {rgb_file({png_chunk("PLTE", "ab")}), "The PNG image's palette is not valid."},
        {rgb_file({png_chunk("PLTE", std::string(771, 'p'))}),
         "The PNG image's palette is not valid."},
        {rgb_file({png_chunk("PLTE", "abcd")}), "The PNG image's palette is not valid."},
        {rgb_file({}, {png_chunk("PLTE", "abc")}), "The PNG image's palette is not valid."},
        {rgb_file({}, {png_chunk("tEXt", "a"), png_chunk("IDAT", "")}),
         "The PNG image's IDAT chunks are not consecutive."},
        {rgb_file({png_chunk("ABCD", "")}), "The PNG image has an unknown critical chunk."},
        {rgb_file({png_chunk("0abc", "")}), "The PNG image has an unknown critical chunk."},
        {png_file({png_ihdr(2, 2, 8, 2), png_chunk("IEND", "")}),
         "The PNG image has no image data."},
        {with_data(idat_data.substr(0, 5)), "The PNG image has no image data."},
        {png_file({png_ihdr(2, 2, 8, 3), png_chunk("IDAT", idat_data), png_chunk("IEND", "")}),
         "The PNG image has no palette."},
        {with_data("\x79" + idat_data.substr(1)), "The PNG image's data stream has a bad header."},
        {with_data("\x89" + idat_data.substr(1)), "The PNG image's data stream has a bad header."},
        {with_data(idat_data.substr(0, 1) + "\x9d" + idat_data.substr(2)),
         "The PNG image's data stream has a bad header."},
        {with_data(std::string("\x78\xbb") + idat_data.substr(2)),  // a preset dictionary
         "The PNG image's data stream has a bad header."},
        {with_data(bad_adler), "The PNG image's data do not inflate to its rows."},
        {with_data(idat_data.substr(0, idat_data.size() - 1)),
         "The PNG image's data do not inflate to its rows."},
        {with_data(png_zlib(rows_of(2, std::string("\0\x10\x20\x30\x40\x50\x60", 7)) + "x")),
         "The PNG image's data do not inflate to its rows."},
        {with_data(png_zlib(bad_filter)), "The PNG image has an unknown row filter."},
    };
    for (const auto &[bytes, message] : cases) EXPECT_EQ(refusal(bytes), message) << message;
}

TEST_F(PngTest, EdgeCases) {
    // A 1 x 1 RGBA pixel with alpha 0 keeps its colour.
    {
        // The row is a filter byte and then red, green, blue and alpha. Red lands in bits 16 to 23
        // of the pixel.
        const Decoded d = ours(png_simple(1, 1, 8, 6, std::string("\0\x12\x34\x56\x00", 5)));
        ASSERT_EQ(d.r, 0) << d.message;
        EXPECT_EQ(d.pixels, std::vector<uint32_t>{0x123456});
    }
    // Depth 2 with three palette entries: index 3 has no colour.
    {
        const std::string palette = "\x01\x02\x03\x04\x05\x06\x07\x08\x09";
        const Decoded ok = ours(png_simple(4, 1, 2, 3, std::string("\0\x24", 2), palette));
        ASSERT_EQ(ok.r, 0) << ok.message;  // indexes 0, 2, 1, 0
        EXPECT_EQ(ok.pixels, (std::vector<uint32_t>{0x010203, 0x070809, 0x040506, 0x010203}));
        // 0x03 is 00 00 00 11 in two-bit pixels, so only the last one asks for index 3, one past
        // the end.
        EXPECT_EQ(refusal(png_simple(4, 1, 2, 3, std::string("\0\x03", 2), palette)),
                  "The PNG image uses a colour its palette does not have.");
    }
    // Ancillary chunks are skipped, before and after the image data.
    EXPECT_EQ(refusal(rgb_file({png_chunk("gAMA", std::string(4, 'g')), png_chunk("tRNS", "ab")},
                               {png_chunk("tEXt", "Comment\0hello")})),
              "");
    // The limit, and the cap of 4,096 above it.
    const std::string row11 = rows_of(1, std::string(1, '\0') + std::string(11, '\x7f'));
    // The limit is inclusive: width 11 fails at 10 and passes at 11. Zero and negative limits
    // admit no picture.
    EXPECT_EQ(refusal(png_simple(11, 1, 8, 0, row11), 10), "The PNG image's size is not accepted.");
    EXPECT_EQ(refusal(png_simple(11, 1, 8, 0, row11), 11), "");
    EXPECT_EQ(refusal(png_simple(11, 1, 8, 0, row11), 0), "The PNG image's size is not accepted.");
    EXPECT_EQ(refusal(png_simple(11, 1, 8, 0, row11), -5), "The PNG image's size is not accepted.");
    const std::string row4097 = std::string(1, '\0') + std::string(4097, '\x7f');
    EXPECT_EQ(refusal(png_simple(4097, 1, 8, 0, row4097), 5000),
              "The PNG image's size is not accepted.");
    // The first 4097 bytes are the filter byte and 4096 pixels, exactly the widest row allowed.
    EXPECT_EQ(refusal(png_simple(4096, 1, 8, 0, row4097.substr(0, 4097)), 5000), "");
    // Image data split over consecutive chunks form one stream.
    {
        const std::string raw = rows_of(3, std::string("\x01\x05\x06\x07\x08\x09\x0a", 7));
        const std::string z = png_zlib(raw);
        std::vector<std::string> chunks{png_ihdr(2, 3, 8, 2)};
        // Cutting every three bytes ignores row borders, so the decoder must join the chunks
        // before it inflates. The last substr may be shorter than three.
        for (size_t at = 0; at < z.size(); at += 3)
            chunks.push_back(png_chunk("IDAT", z.substr(at, 3)));
        chunks.push_back(png_chunk("IEND", ""));
        const std::string split = png_file(chunks);
        const Decoded d = ours(split);
        ASSERT_EQ(d.r, 0) << d.message;
        EXPECT_TRUE(d.pixels == libpng_pixels(split));
        EXPECT_EQ(d.pixels[1], 0x0d0f11u);  // Sub: 08+05, 09+06, 0a+07
    }
    // No message buffer: the refusal still zeroes the image.
    PngImage img{7, 7, nullptr};
    // The image starts with non-zero sizes so that the reset is visible, and a null buffer of size
    // 0 must not be written to.
    EXPECT_EQ(png_decode(u8(std::string("short")), 5, 100, &img, nullptr, 0), -1);
    EXPECT_EQ(img.width, 0);
}

}  // namespace
