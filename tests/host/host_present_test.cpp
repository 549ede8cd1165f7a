// Showing frames, the frame dumps and the snapshot: dump names and numbers,
// the folder rules, BMP files read back by ImageMagick (row padding of odd
// widths included), tick dumps, and the PNG snapshot read back by libpng.
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/host/host_present.h"
#include "platform/host/host_time.h"
#include "platform/host/host_window.h"
#include "tests/support/oracle.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zan_test.h"

namespace host_present_test {

// A presentation that shows a fixed 2 x 2 frame and may or may not show core frames.
struct Fake {
    // Answer of visible_shows_core. Nonzero allows presented dumps; zero allows tick dumps
    // instead.
    int32_t shows_core = 1;
    // Answer of show_reason. In these tests 2 and 3 lead to a tick dump and 1, the show of a
    // present, does not.
    int32_t reason = 0;
    // While false, shown_indexed declines and a tick dump takes the 32-bit frame given to
    // host_show.
    bool indexed = false;
    uint32_t frame[4] = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
    uint8_t index_pixels[6] = {0, 1, 2, 2, 1, 0};  // 3 x 2
} g_fake;

// Fixture that puts g_fake behind the presentation hooks and supplies a temporary folder, a 640 x
// 480 screen of index 7 and a palette. Tests choose the fake's answers, show frames and inspect
// the files.
class Present : public ZanTest {
  protected:
    TempDir dir;
    HostPresentHooks hooks;
    std::vector<uint8_t> screen = std::vector<uint8_t>(640 * 480, 7);
    uint8_t palette[768] = {};

    void SetUp() override {
        ZanTest::SetUp();
        // The fake is a global, because hooks without captures can reach nothing else, so it is
        // put back to its defaults for each test.
        g_fake = Fake{};
        // The unary plus turns the lambda into a plain function pointer.
        hooks.visible_shows_core = +[] { return g_fake.shows_core; };
        hooks.shown_frame = +[](const uint32_t **px, int32_t *w, int32_t *h) -> int32_t {
            *px = g_fake.frame;
            *w = *h = 2;
            return 1;
        };
        hooks.show_reason = +[] { return g_fake.reason; };
        hooks.shown_indexed =
            +[](const uint8_t **px, int32_t *w, int32_t *h, uint8_t *rgb) -> int32_t {
            if (!g_fake.indexed) return 0;
            *px = g_fake.index_pixels;
            *w = 3;
            *h = 2;
            // The cast wraps at 256, so the three 256-byte parts of the table repeat the values 0
            // to 255.
            for (int i = 0; i < 768; ++i) rgb[i] = static_cast<uint8_t>(i);
            return 1;
        };
        host_set_present_hooks(&hooks);
        // Falling values make the channels of an entry differ: entry 0 is 255, 254, 253. A swap of
        // red and blue would therefore show up.
        for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(255 - i % 256);
    }
    void TearDown() override {
        // The environment belongs to the whole process, so a snapshot path left set would reach
        // the tests that run later.
        unsetenv("ZAN64_SNAPSHOT");
        unsetenv("ZAN64_SNAPSHOT_AT");
        ZanTest::TearDown();
    }
    void present() { host_present(screen.data(), 640, 480, palette, 0, 0, 640, 480); }
};

// ImageMagick's reading of a picture: "<width> <height> <depth> <type>" and
// its pixels as "x,y: #RRGGBB" lines.
struct Seen {
    std::string format;
    std::vector<std::string> pixels;
};
Seen imagemagick(const std::string &path) {
    Seen seen;
    EXPECT_TRUE(
        zan_command_output("identify -format '%w %h %z %r' 'bmp:" + path + "'", &seen.format))
        << path;
    std::string txt;
    EXPECT_TRUE(zan_command_output("convert bmp:- txt:- < '" + path + "'", &txt)) << path;
    // Starting at the first line break skips the header line that ImageMagick writes before the
    // pixels.
    for (size_t at = txt.find('\n'); at != std::string::npos;) {
        // On a last line without a line break, end is npos. The substr below then takes the rest,
        // and the loop stops after it.
        const size_t end = txt.find('\n', at + 1);
        const std::string line = txt.substr(at + 1, end - at - 1);
        // A line has the form "0,0: (...)  #RRGGBB  ...". Joining the part before the colon to the
        // seven characters from the hash gives "0,0 #RRGGBB".
        const size_t colon = line.find(':'), hash = line.find('#');
        if (colon != std::string::npos && hash != std::string::npos)
            seen.pixels.push_back(line.substr(0, colon) + " " + line.substr(hash, 7));
        at = end;
    }
    return seen;
}

std::string hex(uint32_t rgb) {
    // Eight bytes are exactly the hash, six digits and the terminator. The mask below keeps a set
    // top byte from needing more digits.
    char s[8];
    std::snprintf(s, sizeof s, "#%06X", rgb & 0xFFFFFF);
    return s;
}

// ImageMagick saw width x height pixels, each the colour 0xRRGGBB of its index.
void expect_pixels(const Seen &seen, int32_t width, int32_t height,
                   const std::function<uint32_t(size_t)> &colour) {
    // A failed ASSERT leaves just this helper, not the calling test, but it does keep the loop
    // from reading past the pixels seen.
    ASSERT_EQ(seen.pixels.size(), static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            ASSERT_EQ(seen.pixels[i],
                      std::to_string(x) + "," + std::to_string(y) + " " + hex(colour(i)));
        }
}

uint32_t le32(const std::string &s, size_t at) {
    // Going through uint8_t stops a signed char from spreading its sign bit over the higher bytes,
    // and the top byte is widened so that the shift by 24 is unsigned. Bytes 36 04 00 00 give
    // 0x436 = 1078.
    return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8 |
           static_cast<uint8_t>(s[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}

TEST_F(Present, FrameDumpsAreNumberedFromOneAndTheNumberWidens) {
    ASSERT_EQ(hm_set_dump_dir(dir.path().c_str()), 0);
    present();
    present();
    EXPECT_TRUE(dir.exists("frame-00001.bmp"));
    EXPECT_TRUE(dir.exists("frame-00002.bmp"));
    // Moves the counter so that the next present is number 100,000. Five digits are the least
    // width, not a limit, so the name grows to six.
    g_frames = 99'999;
    present();
    EXPECT_TRUE(dir.exists("frame-100000.bmp"));
    // No presented folder is set, so a core frame on show writes nothing under that name.
    EXPECT_FALSE(dir.exists("presented-00001.bmp"));
    // Turned off: the count goes on, nothing is written.
    ASSERT_EQ(hm_set_dump_dir(""), 0);
    present();
    // 100,000 came from the last written dump and one more from the present with dumping off.
    EXPECT_EQ(g_frames, 100'001u);
    EXPECT_FALSE(dir.exists("frame-100001.bmp"));
}

TEST_F(Present, APresentedDumpCarriesTheNumberOfItsFrame) {
    ASSERT_EQ(hm_set_dump_dir(dir.path().c_str()), 0);
    dir.mkdir("shown");
    ASSERT_EQ(hm_set_presented_dir(dir.at("shown").c_str()), 0);
    for (int n = 1; n <= 7; ++n) {
        // Frame 3 is presented while the core frame is not on show. The gap must stay a gap: frame
        // 7 is still called 00007, not 00006.
        g_fake.shows_core = n == 3 ? 0 : 1;
        present();
    }
    for (int n = 1; n <= 7; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "shown/presented-%05d.bmp", n);
        EXPECT_EQ(dir.exists(name), n != 3) << name;
    }
    EXPECT_TRUE(dir.exists("frame-00007.bmp"));
    const std::string bmp = dir.read("shown/presented-00007.bmp");
    // Two pixels take 6 bytes at 24 bits and are padded to 8, so two rows make 16 bytes after the
    // 54 header bytes.
    EXPECT_EQ(bmp.size(), 54u + 8 * 2);
}

TEST_F(Present, DumpFoldersMustExistAndFit) {
    // An ordinary file at the path must be refused just like a path that does not exist.
    dir.write("file", "x");
    ASSERT_EQ(hm_set_dump_dir(dir.path().c_str()), 0);
    EXPECT_EQ(hm_set_dump_dir(dir.at("file").c_str()), -1);
    EXPECT_EQ(hm_set_dump_dir(dir.at("missing").c_str()), -1);
    EXPECT_STREQ(g_dumpdir, dir.path().c_str()) << "a refused folder keeps the previous one";
    // The longest paths: 1,003 bytes for frames, 999 for presented frames.
    std::string deep = dir.path();
    while (deep.size() < 990) {
        // Each part stays at 200 characters or fewer, since file systems commonly limit a single
        // name to 255. The last part is shortened so that the path ends at exactly 990 bytes.
        deep += "/" + std::string(std::min<size_t>(200, 990 - deep.size() - 1), 'd');
        mkdir(deep.c_str(), 0755);
    }
    // With 990 bytes so far, a slash and eight letters reach 999. The longer paths below are
    // neighbours of this folder, not folders inside it.
    std::string at999 = deep + "/" + std::string(999 - deep.size() - 1, 'e');
    std::string at1000 = at999 + "f";
    std::string at1003 = at999 + "fghi";
    // All four folders are created, so a refusal can come from the length alone and not from a
    // missing folder.
    for (const std::string &p : {at999, at1000, at1003, at1003 + "j"}) mkdir(p.c_str(), 0755);
    EXPECT_EQ(hm_set_presented_dir(at999.c_str()), 0);
    // The limit is four bytes lower than for frame dumps, which matches "presented-" being four
    // characters longer than "frame-".
    EXPECT_EQ(hm_set_presented_dir(at1000.c_str()), -1);
    EXPECT_EQ(hm_set_dump_dir(at1003.c_str()), 0);
    EXPECT_EQ(hm_set_dump_dir((at1003 + "j").c_str()), -1);
    // Null turns the dumps off in the same way as an empty path and clears the stored folder.
    EXPECT_EQ(hm_set_dump_dir(nullptr), 0);
    EXPECT_STREQ(g_dumpdir, "");
}

TEST_F(Present, EightBitDumpsReadBackWithTheirPaletteAndPaddedRows) {
    ZAN_REQUIRE_PROGRAM("convert", "imagemagick");
    ZAN_REQUIRE_PROGRAM("identify", "imagemagick");
    // Widths 639 and 3 need one byte of padding in each row, while 640 is already a multiple of
    // four and needs none.
    for (int32_t width : {639, 3, 640}) {
        SCOPED_TRACE(width);
        const int32_t height = 3;
        std::vector<uint8_t> px(static_cast<size_t>(width) * height);
        // The factor 37 is odd, so any 256 pixels in a row use all 256 indices before the pattern
        // repeats.
        for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 37 + 11);
        const std::string path = dir.at("p8-" + std::to_string(width) + ".bmp");
        write_bmp8(path.c_str(), px.data(), width, height, palette);
        const std::string bytes = dir.read("p8-" + std::to_string(width) + ".bmp");
        // Rounds up to a multiple of four: 639 gives 642 / 4 * 4 = 640.
        const uint32_t row = (static_cast<uint32_t>(width) + 3) / 4 * 4;
        // The pixels start after 14 + 40 header bytes and 256 colour entries of 4 bytes, 54 + 1024
        // = 1078.
        ASSERT_EQ(bytes.size(), 1078u + row * height);
        EXPECT_EQ(le32(bytes, 2), bytes.size());
        EXPECT_EQ(le32(bytes, 10), 1078u);
        EXPECT_EQ(le32(bytes, 46), 256u);
        // The bottom row comes first; the bytes after each row's pixels are zero.
        for (int32_t y = 0; y < height; ++y)
            for (uint32_t x = width; x < row; ++x) EXPECT_EQ(bytes[1078 + y * row + x], 0) << x;
        // Rows are stored from the bottom up, so the first pixel byte in the file is the leftmost
        // pixel of the last row.
        EXPECT_EQ(static_cast<uint8_t>(bytes[1078]), px[static_cast<size_t>(height - 1) * width]);

        const Seen seen = imagemagick(path);
        EXPECT_EQ(seen.format,
                  std::to_string(width) + " " + std::to_string(height) + " 8 PseudoClass sRGB ");
        // The expected colour goes through the palette, so this checks the indices, the colour
        // table and the row order together.
        expect_pixels(seen, width, height, [&](size_t i) {
            const uint8_t *rgb = palette + 3 * px[i];
            return static_cast<uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
        });
    }
}

TEST_F(Present, TwentyFourBitDumpsReadBackWithPaddedRows) {
    ZAN_REQUIRE_PROGRAM("convert", "imagemagick");
    ZAN_REQUIRE_PROGRAM("identify", "imagemagick");
    // Width 3 uses 9 bytes and is padded to 12, 639 uses 1917 and is padded to 1920, and 4 uses 12
    // with no padding.
    for (int32_t width : {3, 639, 4}) {
        SCOPED_TRACE(width);
        const int32_t height = 2;
        std::vector<uint32_t> px(static_cast<size_t>(width) * height);
        // At larger indices the values go beyond 24 bits. The file holds the low three bytes, and
        // hex() masks the expected value in the same way.
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = static_cast<uint32_t>(i * 0x01F3A7 + 0x0A0B0C);
        const std::string name = "p24-" + std::to_string(width) + ".bmp";
        ASSERT_EQ(write_bmp24(dir.at(name).c_str(), px.data(), width, height), 0);
        const std::string bytes = dir.read(name);
        const uint32_t row = (3 * static_cast<uint32_t>(width) + 3) / 4 * 4;
        ASSERT_EQ(bytes.size(), 54u + row * height);
        if (width == 3) {
            EXPECT_EQ(row, 12u);
        }
        for (int32_t y = 0; y < height; ++y)
            for (uint32_t x = 3 * width; x < row; ++x) EXPECT_EQ(bytes[54 + y * row + x], 0);

        const Seen seen = imagemagick(dir.at(name));
        // Cuts at the second space, so "3 2 8 ..." becomes "3 2". Depth and type are not compared
        // here.
        EXPECT_EQ(seen.format.substr(0, seen.format.find(' ', seen.format.find(' ') + 1)),
                  std::to_string(width) + " " + std::to_string(height));
        expect_pixels(seen, width, height, [&](size_t i) { return px[i]; });
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                ASSERT_EQ(seen.pixels[static_cast<size_t>(y) * width + x],
                          std::to_string(x) + "," + std::to_string(y) + " " +
                              hex(px[static_cast<size_t>(y) * width + x]));
    }
}

uint32_t le16(const std::string &s, size_t at) {
    return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8;
}

TEST_F(Present, EveryHeaderFieldOfBothDumpKinds) {
    // 5 x 3 pictures: 8 bytes a row at 8 bits, 16 (15 used) at 24 bits.
    const std::vector<uint8_t> px8(15, 9);
    // Red, green and blue are 1, 2 and 3, so the stored order of the bytes can be read off
    // directly.
    const std::vector<uint32_t> px24(15, 0x010203);
    write_bmp8(dir.at("h8.bmp").c_str(), px8.data(), 5, 3, palette);
    ASSERT_EQ(write_bmp24(dir.at("h24.bmp").c_str(), px24.data(), 5, 3), 0);
    const std::string b8 = dir.read("h8.bmp"), b24 = dir.read("h24.bmp");
    ASSERT_EQ(b8.size(), 1078u + 8 * 3);
    ASSERT_EQ(b24.size(), 54u + 16 * 3);
    EXPECT_EQ(b8.substr(0, 2), "BM");
    EXPECT_EQ(b24.substr(0, 2), "BM");
    // One row for each header field: its offset, its width in bytes and the value expected in the
    // 8-bit and in the 24-bit file.
    struct Field {
        size_t at, size;
        uint32_t want8, want24;
    } fields[] = {
        {2, 4, 1078 + 24, 54 + 48},  // file size
        {6, 4, 0, 0},
        {10, 4, 1078, 54},  // offset of the pixels
        {14, 4, 40, 40},
        {18, 4, 5, 5},
        {22, 4, 3, 3},  // positive: bottom row first
        {26, 2, 1, 1},
        {28, 2, 8, 24},
        {30, 4, 0, 0},
        {34, 4, 24, 48},  // image bytes
        {38, 4, 2835, 2835},
        {42, 4, 2835, 2835},
        {46, 4, 256, 0},  // colours used
        {50, 4, 0, 0},
    };
    for (const Field &f : fields) {
        SCOPED_TRACE(f.at);
        // Two-byte fields need the short read, because a four-byte one would take in the
        // neighbouring field as well.
        EXPECT_EQ(f.size == 2 ? le16(b8, f.at) : le32(b8, f.at), f.want8);
        EXPECT_EQ(f.size == 2 ? le16(b24, f.at) : le32(b24, f.at), f.want24);
    }
    // The colour table: blue, green, red, 0 from the red, green, blue triples.
    for (int i : {0, 1, 128, 255}) {
        SCOPED_TRACE(i);
        // Entry 1 comes from palette bytes 252, 251, 250 and is stored at offset 58 as 250, 251,
        // 252, 0.
        EXPECT_EQ(static_cast<uint8_t>(b8[54 + 4 * i]), palette[3 * i + 2]);
        EXPECT_EQ(static_cast<uint8_t>(b8[54 + 4 * i + 1]), palette[3 * i + 1]);
        EXPECT_EQ(static_cast<uint8_t>(b8[54 + 4 * i + 2]), palette[3 * i]);
        EXPECT_EQ(b8[54 + 4 * i + 3], 0);
    }
    // Pixel bytes blue, green, red.
    EXPECT_EQ(b24.substr(54, 3), std::string("\x03\x02\x01", 3));
}

TEST_F(Present, ADumpThatCannotBeWrittenStillTakesItsNumber) {
    dir.mkdir("frames");
    dir.mkdir("shown");
    ASSERT_EQ(hm_set_dump_dir(dir.at("frames").c_str()), 0);
    ASSERT_EQ(hm_set_presented_dir(dir.at("shown").c_str()), 0);
    // The folders are removed after they were accepted, so setting them succeeds and the later
    // writes fail.
    ASSERT_EQ(rmdir(dir.at("frames").c_str()), 0);
    ASSERT_EQ(rmdir(dir.at("shown").c_str()), 0);
    present();
    present();
    EXPECT_EQ(g_frames, 2u);
    dir.mkdir("frames");
    dir.mkdir("shown");
    present();
    // The two failed presents used up numbers 1 and 2, so the first file that can be written is
    // number 3.
    EXPECT_TRUE(dir.exists("frames/frame-00003.bmp"));
    EXPECT_TRUE(dir.exists("shown/presented-00003.bmp"));
    EXPECT_FALSE(dir.exists("frames/frame-00001.bmp"));
    // A tick dump too: its number is used up by the failed file.
    g_fake.shows_core = 0;
    g_fake.reason = 2;
    const uint32_t frame[1] = {0x445566};
    // rmdir works on empty folders only, so the dump inside has to go first.
    ASSERT_EQ(unlink(dir.at("shown/presented-00003.bmp").c_str()), 0);
    ASSERT_EQ(rmdir(dir.at("shown").c_str()), 0);
    // This show fails to write tick 1 because the folder is gone; the next one, with the folder
    // back, writes tick 2.
    host_show(0, 0, 1, 1, frame, 1, 1);
    dir.mkdir("shown");
    host_show(0, 0, 1, 1, frame, 1, 1);
    EXPECT_EQ(g_ticks_dumped, 2u);
    EXPECT_FALSE(dir.exists("shown/tick-00001.bmp"));
    EXPECT_TRUE(dir.exists("shown/tick-00002.bmp"));
}

TEST_F(Present, ATwentyFourBitDumpNeedsAPictureAndAFile) {
    const uint32_t px[1] = {0};
    EXPECT_EQ(write_bmp24(dir.at("w0.bmp").c_str(), px, 0, 5), -1);
    // A picture without columns is refused before any file is created, so not even an empty one is
    // left.
    EXPECT_FALSE(dir.exists("w0.bmp"));
    EXPECT_EQ(write_bmp24(dir.at("h0.bmp").c_str(), px, 1, -1), -1);
    EXPECT_EQ(write_bmp24(dir.at("null.bmp").c_str(), nullptr, 1, 1), -1);
    EXPECT_FALSE(dir.exists("null.bmp"));
    // Here the picture is valid and opening the file fails, which is reported with the same -1.
    EXPECT_EQ(write_bmp24(dir.at("no/such/folder.bmp").c_str(), px, 1, 1), -1);
    write_bmp8(dir.at("e.bmp").c_str(), nullptr, 1, 1, palette);
    // For the 8-bit writer the test goes by the absent file and does not look at a result.
    EXPECT_FALSE(dir.exists("e.bmp"));
}

TEST_F(Present, TickDumpsOfProfilesThatComposeTheirOwnFrames) {
    ZAN_REQUIRE_PROGRAM("identify", "imagemagick");
    ASSERT_EQ(hm_set_presented_dir(dir.path().c_str()), 0);
    const uint32_t frame[2] = {0xFF0000, 0x00FF00};
    struct Step {
        int32_t shows_core, reason;
        bool indexed;
    } steps[] = {
        {0, 2, false},  // tick-00001: the given frame, 24-bit
        {0, 3, true},   // tick-00002: the profile's indexed picture, 8-bit
        {0, 1, false},  // a present's show: none
        {1, 2, false},  // the core frame is shown: none
    };
    for (const Step &s : steps) {
        g_fake.shows_core = s.shows_core;
        g_fake.reason = s.reason;
        g_fake.indexed = s.indexed;
        // The changed rectangle is empty, yet the first two steps still dump. A tick dump depends
        // on the reason and the profile, not on what changed.
        host_show(0, 0, 0, 0, frame, 2, 1);
    }
    EXPECT_EQ(g_ticks_dumped, 2u);
    std::string format;
    ASSERT_TRUE(
        zan_command_output("identify -format '%w %h %z %r' " + dir.at("tick-00001.bmp"), &format));
    // The 8 is the depth of one channel; DirectClass means that the pixels hold colours and not
    // palette indices.
    EXPECT_EQ(format, "2 1 8 DirectClass sRGB ");
    ASSERT_TRUE(
        zan_command_output("identify -format '%w %h %z %r' " + dir.at("tick-00002.bmp"), &format));
    // The size is 3 x 2, that of the fake's indexed picture, and not the 2 x 1 of the frame passed
    // to host_show.
    EXPECT_EQ(format, "3 2 8 PseudoClass sRGB ");
    EXPECT_FALSE(dir.exists("tick-00003.bmp"));
    // A new presented folder counts from 1 again.
    dir.mkdir("again");
    ASSERT_EQ(hm_set_presented_dir(dir.at("again").c_str()), 0);
    EXPECT_EQ(g_ticks_dumped, 0u);
}

// libpng's reading of a PNG as 8-bit RGBA.
std::vector<uint32_t> libpng_rgba(const std::string &path, uint32_t *w, uint32_t *h) {
    png_image image{};
    // libpng's simplified interface needs a zeroed structure with the version filled in before any
    // other call.
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint32_t> px;
    // On this failure the result is empty and the sizes are not written, so callers give them a
    // start value.
    if (!png_image_begin_read_from_file(&image, path.c_str())) return px;
    image.format = PNG_FORMAT_RGBA;
    px.resize(static_cast<size_t>(image.width) * image.height);
    // A row stride of 0 means rows packed without gaps, which matches a buffer of exactly width
    // times height pixels.
    if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) px.clear();
    *w = image.width;
    *h = image.height;
    return px;
}

// Adds a real window over the headless platform, with its view filled with known colours, so that
// a snapshot can be compared pixel by pixel.
class Snapshot : public Present {
  protected:
    void SetUp() override {
        Present::SetUp();
        // The screen is set up before the window that is placed on it.
        headless_set_screen(1920, 1080, 1, 60);
        ASSERT_EQ(hm_create_window(0, 641, 483, 0), 0);
        // The factor is odd, so the low 24 bits differ for each of the 641 x 483 pixels and a
        // shifted or swapped pixel cannot go unseen. The u suffix makes the product unsigned, so
        // it wraps instead of overflowing.
        for (int32_t i = 0; i < g_vw * g_vh; ++i)
            g_bits[i] = static_cast<uint32_t>(i * 0x0305A1u) & 0xFFFFFF;
    }
    // n shows whose changed rectangle is not empty, each after an empty one.
    void shows(int n) {
        for (int i = 0; i < n; ++i) {
            // Left and right are both 3, so the rectangle has no columns. Such a show must not
            // count towards the snapshot.
            host_show(3, 3, 3, 9, nullptr, 0, 0);
            host_show(0, 0, 1, 1, nullptr, 0, 0);
        }
    }
};

TEST_F(Snapshot, ThePictureIsTakenAtTheTwoHundredthShowAndIsTheViewPixelForPixel) {
    const std::string path = dir.at("snap.png");
    setenv("ZAN64_SNAPSHOT", path.c_str(), 1);
    shows(199);
    EXPECT_FALSE(dir.exists("snap.png"));
    EXPECT_EQ(headless_view_shows(), 199);
    shows(1);
    ASSERT_TRUE(dir.exists("snap.png"));
    // No temporary file may be left beside the finished picture.
    EXPECT_FALSE(dir.exists("snap.png.tmp"));
    uint32_t w = 0, h = 0;
    const std::vector<uint32_t> rgba = libpng_rgba(path, &w, &h);
    ASSERT_EQ(w, 641u);
    ASSERT_EQ(h, 483u);
    ASSERT_EQ(rgba.size(), 641u * 483u);
    for (size_t i = 0; i < rgba.size(); ++i) {
        const uint32_t p = g_bits[i];
        // Read as a little-endian number, bytes R, G, B, A put red lowest. Pixel 1 is 0x0305A1 in
        // the view and is expected as 0xFFA10503, with full opacity added.
        const uint32_t want = (p >> 16 & 0xFF) | (p & 0xFF00) | (p & 0xFF) << 16 | 0xFF000000u;
        ASSERT_EQ(rgba[i], want) << i;  // bytes R, G, B, A
    }
    // Once per run.
    dir.write("snap.png", "old");
    // Enough further shows for a second picture if the count started over; the replaced text would
    // then be lost.
    shows(300);
    EXPECT_EQ(dir.read("snap.png"), "old");
}

TEST_F(Snapshot, TheShowNumberComesFromTheEnvironment) {
    struct Case {
        const char *at;
        int shows;
        bool taken;
    } cases[] = {
        {"3", 3, true}, {"3", 2, false}, {"0", 50, false}, {"many", 50, false}, {"-1", 50, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.at);
        // Forgets the show count and the picture already taken, so each case starts like a new
        // run.
        host_present_reset();
        const std::string path =
            dir.at(std::string("s-") + c.at + "-" + std::to_string(c.shows) + ".png");
        setenv("ZAN64_SNAPSHOT", path.c_str(), 1);
        setenv("ZAN64_SNAPSHOT_AT", c.at, 1);
        shows(c.shows);
        struct stat st;
        // With "3", three shows produce the picture and two are one short. Zero, a negative number
        // and plain text give none within 50 shows.
        EXPECT_EQ(stat(path.c_str(), &st) == 0, c.taken);
    }
    // Not set, or empty: no snapshot, and the shows are not counted.
    host_present_reset();
    unsetenv("ZAN64_SNAPSHOT_AT");
    setenv("ZAN64_SNAPSHOT", "", 1);
    shows(250);
    const std::string late = dir.at("late.png");
    setenv("ZAN64_SNAPSHOT", late.c_str(), 1);
    // The 250 shows made with an empty path must not count. If they did, the picture would not
    // wait for the 200th show from here.
    shows(199);
    EXPECT_FALSE(dir.exists("late.png"));
    shows(1);
    EXPECT_TRUE(dir.exists("late.png"));
}

TEST_F(Snapshot, NothingIsWrittenWithoutAViewOrAPath) {
    snapshot_to(nullptr);
    snapshot_to("");
    snapshot_to(dir.at("no/folder/x.png").c_str());
    // A missing folder makes the snapshot fail; it is not created on the way.
    EXPECT_FALSE(dir.exists("no"));
    // Both the host window and the headless platform are reset, so no view is left to take a
    // picture of.
    host_window_reset();
    headless_reset();
    snapshot_to(dir.at("x.png").c_str());
    EXPECT_FALSE(dir.exists("x.png"));
}

TEST_F(Present, TheGameScreenMarksTheGameRunningAndAsksThePresentation) {
    // Set after the table was registered and still used by the call below, so the host reads the
    // hook at the time of the call. It hands back the largest size it is offered.
    hooks.game_screen = +[](int32_t mw, int32_t mh, int32_t *w, int32_t *h) -> int32_t {
        *w = mw;
        *h = mh;
        return 1;
    };
    int32_t w = 0, h = 0;
    EXPECT_EQ(host_game_screen_follow(&w, &h), 0) << "no follow hook";
    // Asking to follow the screen does not mark the game as running; the plain request below does.
    EXPECT_EQ(g_in_game, 0);
    EXPECT_EQ(host_game_screen(&w, &h), 1);
    EXPECT_EQ(g_in_game, 1);
    // The hook copied its limits, so these two numbers are the largest width and height that the
    // host offered.
    EXPECT_EQ(w, 2726);
    EXPECT_EQ(h, 1600);
}

}  // namespace host_present_test
