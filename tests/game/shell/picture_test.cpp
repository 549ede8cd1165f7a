// ZnPc pictures: every generated picture decodes to the generator's canvas
// and colours, a stream that ImageMagick encoded decodes to ImageMagick's
// own pixels, the colour table's placement, and the decoder's ends: the end
// code, strings past the pixel block, bad codes and the data the game read
// past (code sizes above 10, a table past 4,095 codes, data ending before
// the end code), and a string across 64 KiB of output.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/kernel/kernel_global.h"
#include "tests/fixtures/resource_content.h"
#include "tests/fixtures/rsc_writer.h"
#include "tests/fixtures/znpc_writer.h"
#include "tests/game/gif_oracle.h"
#include "tests/game/lzw_reference.h"
#include "tests/game/resource_kit.h"
#include "tests/support/oracle.h"

namespace picture_test_cpp {

using namespace gv;

constexpr int kFirstPixel = 10;  // literal code 0 at first colour 0

class PictureTest : public ResourceTest {
  protected:
    // Decoded picture: handle, rectangle, count and the 1 KB table (pre-set
    // to 0xEE so that the cells it does not write show).
    struct Loaded {
        uint16_t handle = 0;
        int16_t rect[4] = {};
        int16_t count = 0;
        std::vector<uint8_t> table;
        std::vector<uint8_t> pixels;
    };
    Loaded load(uint16_t id, uint8_t first) {
        Loaded l;
        const uint32_t rect = block_with(std::vector<uint8_t>(8, 0x77));
        const uint32_t count = block_with({0x77, 0x77});
        const uint32_t table = block_with(std::vector<uint8_t>(1024, 0xEE));
        l.handle = call_c(kSite, LoadGifPicture, int16_t(id), rect, int16_t{first}, count, table);
        for (int i = 0; i < 4; ++i) l.rect[i] = static_cast<int16_t>(mem_rd16(fp_add(rect, 2 * i)));
        l.count = static_cast<int16_t>(mem_rd16(count));
        for (int i = 0; i < 1024; ++i) l.table.push_back(mem_rd8(fp_add(table, i)));
        if (l.handle != 0) {
            const uint32_t w = mem_rd16(fp_add(rect, 4));
            const uint32_t h = mem_rd16(fp_add(rect, 6));
            l.pixels = block_bytes(l.handle, w * h + 5);
        }
        return l;
    }
    // A resource file of pictures by id, indexed.
    void index_pictures(const std::vector<std::pair<uint16_t, std::vector<uint8_t>>> &pictures) {
        std::vector<RscResource> r;
        for (const auto &[id, bytes] : pictures) r.push_back({kPictureType, id, "", bytes});
        put_file("Pics.rsc", rsc_file(r));
        ASSERT_EQ(open_files({"Pics.rsc"}), std::vector<int16_t>{0});
    }
    // PicDecompress on coded data in a block of their own, into a pixel block
    // of width x height + 5 pre-set to 0xEE past the pixels: the result and
    // the bytes of the pixel block.
    int16_t decompress(const std::vector<uint8_t> &coded, int16_t code_size, uint16_t w, uint16_t h,
                       std::vector<uint8_t> *pixels, int16_t first = 0) {
        const uint32_t codes = block_with(coded);
        const uint16_t block =
            call_pascal(kSite, API_GlobalAlloc, uint16_t{0x42}, uint32_t{w} * h + 5);
        const uint32_t p = call_pascal(kSite, API_GlobalLock, block);
        const int16_t r = call_c(kSite, PicDecompress, codes, first, code_size, int16_t(w),
                                 int16_t(w), int16_t(h), p);
        pixels->clear();
        for (uint32_t i = 0; i < uint32_t{w} * h + 5; ++i)
            pixels->push_back(hp_rd8(p, static_cast<int32_t>(i)));
        return r;
    }
};

TEST_F(PictureTest, EveryGeneratedPictureDecodesToItsCanvasAtEachFirstColour) {
    ASSERT_EQ(open_game_files(), std::vector<int16_t>(5, 0));
    for (const GamePictureSpec &p : game_picture_catalogue()) {
        // At first colour 0, at the highest one the game reads it at, and at
        // 168 where all its colours fit there.
        std::vector<uint8_t> firsts = {0, p.first_colour};
        if (p.colors + 168u <= 236u) firsts.push_back(168);
        for (uint8_t first : firsts) {
            SCOPED_TRACE(std::to_string(p.id) + " at first colour " + std::to_string(first));
            const Loaded l = load(p.id, first);
            ASSERT_NE(l.handle, 0);
            EXPECT_EQ(std::vector<int16_t>(l.rect, l.rect + 4),
                      (std::vector<int16_t>{0, 0, int16_t(p.width), int16_t(p.height)}));
            EXPECT_EQ(l.count, p.colors);
            ASSERT_EQ(l.pixels.size(), size_t{p.width} * p.height + 5);
            size_t wrong = 0;
            for (uint32_t y = 0; y < p.height; ++y) {
                for (uint32_t x = 0; x < p.width; ++x) {
                    const uint8_t want =
                        static_cast<uint8_t>(first + kFirstPixel + picture_code(p, x, y));
                    wrong += l.pixels[size_t{y} * p.width + x] != want;
                }
            }
            EXPECT_EQ(wrong, 0u);
            EXPECT_EQ(std::vector<uint8_t>(l.pixels.end() - 5, l.pixels.end()),
                      std::vector<uint8_t>(5, 0));
            // The whole catalogue does not fit the emulated memory at once.
            w16_GlobalFree(l.handle);
            // The pixel shows the colour its literal names: cell (pixel - 10).
            for (uint32_t k = 0; k < p.colors; ++k) {
                const auto c = picture_color(p, k);
                EXPECT_EQ(std::vector<uint8_t>(l.table.begin() + 4 * (first + k),
                                               l.table.begin() + 4 * (first + k) + 3),
                          std::vector<uint8_t>(c.begin(), c.end()));
            }
        }
    }
}

TEST_F(PictureTest, AStreamImageMagickEncodedDecodesToImageMagicksPixels) {
    ZAN_REQUIRE_PROGRAM("convert", "imagemagick");
    // An odd-sized picture of 12 colours in runs and noise.
    constexpr uint16_t kW = 97;
    constexpr uint16_t kH = 61;
    std::vector<uint8_t> rgb;
    for (uint32_t y = 0; y < kH; ++y) {
        for (uint32_t x = 0; x < kW; ++x) {
            const uint32_t k = ((x / 5 + y / 3) * 7 + (x * y) % 3) % 12;
            rgb.insert(rgb.end(), {uint8_t(20 * k), uint8_t(255 - 15 * k), uint8_t(k * k)});
        }
    }
    TempDir dir;
    std::string error;
    ASSERT_TRUE(magick_encode_gif(kW, kH, rgb, dir.at("in.ppm"), dir.at("in.gif"), &error))
        << error;
    GifImage gif;
    ASSERT_TRUE(gif_first_image(dir.read("in.gif"), &gif));
    std::vector<uint8_t> magick;
    ASSERT_TRUE(magick_rgb(dir.at("in.gif"), &magick, &error)) << error;
    index_pictures({{42, znpc_wrap(gif.width, gif.height, gif.code_size, gif.colors, gif.coded)}});
    const Loaded l = load(42, 0);
    ASSERT_NE(l.handle, 0);
    ASSERT_EQ(magick.size(), size_t{kW} * kH * 3);
    size_t wrong = 0;
    for (size_t i = 0; i < size_t{kW} * kH; ++i) {
        const size_t cell = l.pixels[i] - kFirstPixel;
        wrong += !std::equal(l.table.begin() + 4 * cell, l.table.begin() + 4 * cell + 3,
                             magick.begin() + 3 * i);
    }
    EXPECT_EQ(wrong, 0u);
}

std::vector<std::array<uint8_t, 3>> gray(uint32_t n) {
    std::vector<std::array<uint8_t, 3>> v;
    for (uint32_t k = 0; k < n; ++k) v.push_back({uint8_t(k), uint8_t(k + 1), uint8_t(k + 2)});
    return v;
}

TEST_F(PictureTest, TheColourTableTakesTheColoursThatFitAfterTheFirstColour) {
    // 240 colours: only 236 are placed at first colour 0, and the coded
    // data still begin after all 240; 16 colours placed at first colour 16.
    ZnPcImage many{16, 2, gray(240), {}};
    ZnPcImage few{4, 4, gray(16), {}};
    for (uint32_t i = 0; i < 32; ++i) many.pixels.push_back(static_cast<uint8_t>(i * 7 % 240));
    for (uint32_t i = 0; i < 16; ++i) few.pixels.push_back(static_cast<uint8_t>(15 - i));
    index_pictures({{1, znpc_picture(many)}, {2, znpc_picture(few)}});

    const Loaded m = load(1, 0);
    EXPECT_EQ(m.count, 236);
    for (uint32_t i = 0; i < 32; ++i)
        EXPECT_EQ(m.pixels[i], uint8_t(kFirstPixel + many.pixels[i])) << i;
    for (int palette_device : {0, 1}) {
        SCOPED_TRACE(palette_device ? "no palette device" : "palette device");
        g_noPaletteDevice = static_cast<int16_t>(palette_device);
        const uint8_t flags = palette_device ? 0 : 1;
        const Loaded l = load(2, 16);
        EXPECT_EQ(l.count, 16);
        for (int j = 0; j < 256; ++j) {
            std::vector<uint8_t> want = {0, 0, 0, flags};
            if (j >= 16 && j < 32)
                want = {uint8_t(j - 16), uint8_t(j - 15), uint8_t(j - 14), flags};
            if (j >= 236) want = {0xEE, 0xEE, 0xEE, 0xEE};
            EXPECT_EQ(std::vector<uint8_t>(l.table.begin() + 4 * j, l.table.begin() + 4 * j + 4),
                      want)
                << j;
        }
        EXPECT_EQ(l.pixels[0], 16 + kFirstPixel + 15);
    }
}

TEST_F(PictureTest, APictureShorterThanItsColoursStopsWhereItsBlockEnds) {
    // Kept as the game has it: the colours the header counts are read
    // wherever they lie; past the resource's block the access stops the
    // program (the generator never writes such a picture).
    index_pictures({{3, {0, 2, 0, 2, 2, 199, 1, 2, 3}}});
    const uint32_t rect = block_with(std::vector<uint8_t>(8, 0));
    const uint32_t count = block_with({0, 0});
    const uint32_t table = block_with(std::vector<uint8_t>(1024, 0));
    EXPECT_FAULT(call_c(kSite, LoadGifPicture, int16_t{3}, rect, int16_t{0}, count, table), 1);
}

TEST_F(PictureTest, WithoutMemoryThePictureShowsItsNoteAsTheBlockThatFailed) {
    // Pictures in one colour: 80,000 pixels (a block of two selectors) and
    // 20,000 (one selector).
    const auto flat = [](uint16_t w, uint16_t h) {
        return znpc_picture({w, h, gray(4), std::vector<uint8_t>(size_t{w} * h, 3)});
    };
    index_pictures({{9, flat(400, 200)}, {10, flat(200, 100)}});
    struct Case {
        const char *what;
        int16_t picture;
        uint16_t w, h;
        bool every_other;  // every other selector free, else only two
        uint16_t note;
        uint32_t further;  // the note's unread argument
    };
    const Case cases[] = {
        {"no room for the pixel block: nothing written, no block", 9, 400, 200, true, 0x2390, 9},
        {"no room for the decoder table: the pixels stay zero", 10, 200, 100, false, 0x23EB, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t rect = block_with(std::vector<uint8_t>(8, 0x77));
        const uint32_t count = block_with({0x77, 0x77});
        const uint32_t table = block_with(std::vector<uint8_t>(1024, 0xEE));
        // The global heap cut into blocks of one selector, then either every
        // other one free again (small blocks fit, two selectors in a row
        // never) or only two of them (the resource's data, the pixel block).
        std::vector<uint16_t> blocks = fill_global_heap();
        ASSERT_GT(blocks.size(), 4u);
        const size_t step = c.every_other ? 2 : blocks.size() / 2 + 1;
        for (size_t i = 0; i < blocks.size(); i += step) {
            call_pascal(kSite, API_GlobalFree, blocks[i]);
            blocks[i] = 0;
        }
        const size_t before = calls().size();
        const uint16_t h = call_c(kSite, LoadGifPicture, c.picture, rect, int16_t{0}, count, table);
        std::vector<GameCall> shown;
        std::copy_if(calls().begin() + static_cast<long>(before), calls().end(),
                     std::back_inserter(shown),
                     [](const GameCall &g) { return g.name == "ShowErrorMessage"; });
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].args.at(0), vm_addr(kSelDgroup, c.note));
        EXPECT_EQ(shown[0].args.at(1), c.further);
        if (c.every_other) {
            EXPECT_EQ(h, 0);
            EXPECT_EQ(mem_rd16(count), 0x7777);
            EXPECT_EQ(mem_rd16(fp_add(rect, 4)), 0x7777);
            EXPECT_EQ(mem_rd8(table), 0xEE);
        } else {
            ASSERT_NE(h, 0);
            EXPECT_EQ(block_bytes(h, uint32_t{c.w} * c.h + 5),
                      std::vector<uint8_t>(size_t{c.w} * c.h + 5, 0));
            EXPECT_EQ(mem_rd16(count), 4);
            EXPECT_EQ(mem_rd16(fp_add(rect, 4)), c.w);
            EXPECT_EQ(mem_rd16(fp_add(rect, 6)), c.h);
            call_pascal(kSite, API_GlobalFree, h);
        }
        for (uint16_t b : blocks)
            if (b != 0) call_pascal(kSite, API_GlobalFree, b);
    }
}

TEST_F(PictureTest, AMissingPictureGivesZeroAndWritesNothing) {
    ASSERT_EQ(open_game_files(), std::vector<int16_t>(5, 0));
    const Loaded l = load(4321, 0);
    EXPECT_EQ(l.handle, 0);
    EXPECT_EQ(l.count, 0x7777);
    EXPECT_EQ(l.rect[0], 0x7777);
    EXPECT_EQ(l.table, std::vector<uint8_t>(1024, 0xEE));
}

// Codes written by hand: LSB first, in sub-blocks.
class Codes {
  public:
    explicit Codes(int width) : width_(width) {}
    Codes &put(uint32_t code, int width = 0) {
        const int w = width ? width : width_;
        for (int k = 0; k < w; ++k, ++bit_) {
            if (bit_ % 8 == 0) bytes_.push_back(0);
            bytes_.back() |= static_cast<uint8_t>(((code >> k) & 1u) << (bit_ % 8));
        }
        return *this;
    }
    std::vector<uint8_t> blocks(bool terminator = true) const {
        std::vector<uint8_t> out;
        for (size_t i = 0; i < bytes_.size(); i += 255) {
            const size_t n = std::min<size_t>(255, bytes_.size() - i);
            out.push_back(static_cast<uint8_t>(n));
            out.insert(out.end(), bytes_.begin() + static_cast<long>(i),
                       bytes_.begin() + static_cast<long>(i + n));
        }
        if (terminator) out.push_back(0);
        return out;
    }

  private:
    int width_;
    size_t bit_ = 0;
    std::vector<uint8_t> bytes_;
};

TEST_F(PictureTest, TheDecoderEndsAsItsResultsSay) {
    // Code size 2: clear 4, end 5, first free 6, codes of 3 bits.
    struct Case {
        const char *what;
        std::vector<uint8_t> coded;
        int16_t code_size;
        uint16_t w, h;
        int16_t result;
        std::vector<uint8_t> pixels;  // literal codes written (the rest stays 0)
    };
    // Clear, 1, 2, 6 and 1 fill exactly two bytes (the width grows to 4 bits
    // once code 7 is defined).
    const Codes two_bytes = Codes(3).put(4).put(1).put(2).put(6).put(1, 4);
    const Case cases[] = {
        {"the end code",
         Codes(3).put(4).put(1).put(2).put(6).put(5, 4).blocks(),
         2,
         4,
         1,
         2,
         {1, 2, 1, 2}},
        {"no clear code first",
         Codes(3).put(3).put(3).put(6).put(5, 4).blocks(),
         2,
         2,
         2,
         2,
         {3, 3, 3, 3}},
        {"a code equal to the next free code",
         Codes(3).put(4).put(1).put(6).put(5).blocks(),
         2,
         3,
         1,
         2,
         {1, 1, 1}},
        {"a code above the next free code",
         Codes(3).put(4).put(1).put(7).put(5).blocks(),
         2,
         4,
         1,
         1,
         {1}},
        {"a first string past the pixels",
         Codes(3).put(4).put(1).put(2).put(4).put(1).blocks(),
         2,
         2,
         1,
         3,
         {1, 2}},
        {"a known string past the pixels",
         Codes(3).put(4).put(1).put(2).put(6).put(5).blocks(),
         2,
         3,
         1,
         4,
         {1, 2}},
        {"a new string past the pixels",
         Codes(3).put(4).put(1).put(6).put(5).blocks(),
         2,
         2,
         1,
         5,
         {1}},
        {"a code size above 10", Codes(12).put(2048).put(1).put(2049).blocks(), 11, 4, 1, 1, {}},
        {"data ending at an empty sub-block", two_bytes.blocks(true), 2, 8, 1, 1, {1, 2, 1, 2, 1}},
        {"data ending with the resource", two_bytes.blocks(false), 2, 8, 1, 1, {1, 2, 1, 2, 1}},
        {"code size 8: clear 256, end 257, first new code 258 at 9 bits",
         Codes(9).put(256).put(200).put(201).put(258).put(257).blocks(),
         8,
         4,
         1,
         2,
         {200, 201, 200, 201}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> px;
        EXPECT_EQ(decompress(c.coded, c.code_size, c.w, c.h, &px), c.result);
        std::vector<uint8_t> want(size_t{c.w} * c.h + 5, 0);
        for (size_t i = 0; i < c.pixels.size(); ++i)
            want[i] = static_cast<uint8_t>(kFirstPixel + c.pixels[i]);
        EXPECT_EQ(px, want);
    }
}

TEST_F(PictureTest, DataRunningPastTheirBlockFailWithoutReadingBeyondIt) {
    // A sub-block that claims more bytes than its block holds, in a block of
    // exactly 32 bytes (no spare byte after it): code size 7 gives codes of
    // one byte each, a clear and 30 literals, then the block ends.
    constexpr uint32_t kBlock = 32;
    std::vector<uint8_t> coded = {255, 128};
    for (uint8_t i = 0; i < kBlock - 2; ++i) coded.push_back(static_cast<uint8_t>(i * 3 % 100));
    const uint16_t h = call_pascal(kSite, API_GlobalAlloc, uint16_t{0x42}, kBlock);
    ASSERT_EQ(call_pascal(kSite, API_GlobalSize, h), kBlock) << "no spare bytes after the data";
    const uint32_t codes = call_pascal(kSite, API_GlobalLock, h);
    for (uint32_t i = 0; i < kBlock; ++i) hp_wr8(codes, static_cast<int32_t>(i), coded[i]);
    constexpr uint16_t kW = 100;
    const uint32_t out = block_with(std::vector<uint8_t>(kW + 5, 0));
    EXPECT_EQ(call_c(kSite, PicDecompress, codes, int16_t{0}, int16_t{7}, int16_t{kW}, int16_t{kW},
                     int16_t{1}, out),
              1);
    // What was decoded before the block ended stays.
    for (uint32_t i = 0; i < kW; ++i) {
        const uint8_t want = i < kBlock - 2 ? static_cast<uint8_t>(kFirstPixel + coded[2 + i]) : 0;
        EXPECT_EQ(mem_rd8(fp_add(out, static_cast<int32_t>(i))), want) << i;
    }
}

TEST_F(PictureTest, CodesPastTheTableWithoutAClearFail) {
    // Code size 2, every code the literal 1: each code after the first
    // defines a new one; the width grows to 12 and stays there, and the
    // code that would define code 4096 ends the decoding.
    Codes codes(3);
    int width = 3;
    uint32_t next = 6;
    codes.put(4).put(1);
    const uint32_t sent = 4096 - 6 + 1;
    for (uint32_t i = 0; i < sent; ++i) {
        codes.put(1, width);
        ++next;
        if (next > (1u << width) - 1 && width < 12) ++width;
    }
    codes.put(5, width);
    EXPECT_EQ(width, 12);
    std::vector<uint8_t> px;
    EXPECT_EQ(decompress(codes.blocks(), 2, 100, 50, &px), 1);
    // Every code defined up to 4095 was written; the one past it was not.
    const size_t written = std::count(px.begin(), px.end(), kFirstPixel + 1);
    EXPECT_EQ(written, sent);
}

TEST_F(PictureTest, AStringAcross64KiBOfOutputFollowsTheGamesRowArithmetic) {
    // Rows of 1,024 pixels: row 0 in colour 2, the rest in colour 1, so that
    // colour 1's strings grow long and one crosses pixel 65,536 (a row
    // boundary). At the next code, the n pixels past that row's end are
    // copied to the same offsets of the first 64 KiB: pixels n - 1 .. 1 of
    // row 0 take colour 1 from 65,537 .. and pixel n takes the byte at the
    // output position, not written yet (0).
    constexpr uint16_t kW = 1024;
    constexpr uint16_t kH = 65;
    ZnPcImage img{kW, kH, gray(4), std::vector<uint8_t>(size_t{kW} * kH, 1)};
    std::fill(img.pixels.begin(), img.pixels.begin() + kW, 2);
    const std::vector<uint8_t> coded = lzw_encode(img.pixels, 2, {true, 255});
    // The string that crosses, from the codes themselves.
    const Decoded ref = reference_decode(coded, 2);
    ASSERT_TRUE(ref.ok);
    const auto crossing = std::find_if(ref.spans.begin(), ref.spans.end(), crosses_64k);
    ASSERT_NE(crossing, ref.spans.end());
    ASSERT_EQ(crossing->first >> 16, 0u);
    const size_t n = crossing->second + 1 - 0x10000;
    std::vector<uint8_t> px;
    ASSERT_EQ(decompress(coded, 2, kW, kH, &px), 2);
    std::vector<uint8_t> want(size_t{kW} * kH + 5, 0);
    for (size_t i = 0; i < size_t{kW} * kH; ++i)
        want[i] = static_cast<uint8_t>(kFirstPixel + img.pixels[i]);
    for (size_t i = 1; i < n; ++i) want[i] = kFirstPixel + 1;
    want[n] = 0;
    EXPECT_EQ(px, want);
    // The encoder's own rule keeps this picture plain.
    ASSERT_EQ(decompress(lzw_encode(img.pixels, 2), 2, kW, kH, &px), 2);
    for (size_t i = 0; i < size_t{kW} * kH; ++i) ASSERT_EQ(px[i], kFirstPixel + img.pixels[i]) << i;
}

}  // namespace picture_test_cpp

namespace picture_test_cpp {

// A port's bitmap from its pixel block, and picture reading into a port,
// with the real port routines. A device without a palette takes the packed
// DIB whose colours are the master palette's: here each master entry is one
// of the static colours, so its pixels keep their colours exactly.
class PortBitmapTest : public PictureTest {
  protected:
    static constexpr int kMasterEntries = 236;
    static constexpr int kStaticHalf = 10;
    void SetUp() override {
        PictureTest::SetUp();
        std::vector<uint8_t> pal = {0x00, 0x03, uint8_t(kMasterEntries), 0};
        for (int k = 0; k < kMasterEntries; ++k) {
            const uint32_t rgb = master_rgb(k);
            pal.insert(pal.end(), {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 0});
        }
        const uint32_t at = block_with(pal);
        g_hGodLogPalette = static_cast<uint16_t>(call_pascal(kSite, API_GlobalHandle, vm_sel(at)));
        call_pascal(kSite, API_GlobalUnlock, g_hGodLogPalette.get());
    }
    // Master entry k: static colour k mod 20 (slots 0-9 and 246-255).
    static uint32_t master_rgb(int k) {
        const int s = k % (2 * kStaticHalf);
        return w16_phys_rgb(uint8_t(s < kStaticHalf ? s : 256 - 2 * kStaticHalf + s));
    }
    // The colour pixel p shows on a device without a palette: master entry
    // p - 10 for the entries the DIB carries, black for the others.
    static uint32_t shown_without_palette(uint8_t p) {
        return p >= kStaticHalf && p < kStaticHalf + kMasterEntries ? master_rgb(p - kStaticHalf)
                                                                    : 0u;
    }
    // A port of w x h pixels whose pixel block holds the pattern, with a
    // memory device context and an earlier bitmap selected into it.
    uint32_t port_with(uint16_t w, uint16_t h, std::vector<uint8_t> *pattern) {
        pattern->clear();
        for (uint32_t i = 0; i < uint32_t{w} * h; ++i)
            pattern->push_back(static_cast<uint8_t>(i * 7 + i / w));
        const uint32_t px = block_with(*pattern);
        const uint32_t port = block_with(std::vector<uint8_t>(GrPort::kSize, 0));
        const GrPort p{port};
        p.width() = static_cast<int16_t>(w);
        p.height() = static_cast<int16_t>(h);
        p.rowBytes() = static_cast<int16_t>(w);
        p.pixels() = static_cast<uint16_t>(call_pascal(kSite, API_GlobalHandle, vm_sel(px)));
        call_pascal(kSite, API_GlobalUnlock, p.pixels().get());
        const uint16_t screen = call_pascal(kSite, API_GetDC, uint16_t{0});
        p.dc() = call_pascal(kSite, API_CreateCompatibleDC, screen);
        const uint16_t old = call_pascal(kSite, API_CreateBitmap, int16_t{2}, int16_t{2},
                                         uint16_t{1}, uint16_t{8}, 0u);
        call_pascal(kSite, API_SelectObject, p.dc().get(), old);
        p.bitmap() = old;
        return port;
    }
    // The rows of a bitmap whose rows are row_bytes long, cut to w pixels.
    std::vector<uint8_t> bitmap_rows(uint16_t bm, uint16_t w, uint16_t h, uint16_t row_bytes) {
        const uint32_t buf = block_with(std::vector<uint8_t>(size_t{row_bytes} * h, 0));
        call_pascal(kSite, API_GetBitmapBits, bm, int32_t(row_bytes) * h, buf);
        std::vector<uint8_t> v;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                v.push_back(mem_rd8(fp_add(buf, int32_t(y * row_bytes + x))));
        return v;
    }
};

TEST_F(PortBitmapTest, ThePortsBitmapHoldsItsPixelsOnEveryPath) {
    struct Case {
        const char *what;
        uint16_t w;
        int16_t no_palette;
        int16_t free_pixels;
    };
    const Case cases[] = {
        {"even rows", 6, 0, 1},
        {"odd rows without a palette: an even-row copy", 7, 1, 0},
        {"odd rows with a palette: row by row", 5, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_noPaletteDevice = c.no_palette;
        std::vector<uint8_t> pattern;
        const uint32_t port = port_with(c.w, 3, &pattern);
        const GrPort p{port};
        const uint16_t old = p.bitmap();
        const uint16_t pixels = p.pixels();
        call_c(kSite, GR_PortDataToBitmap, port, c.free_pixels);
        ASSERT_NE(p.bitmap().get(), 0);
        EXPECT_NE(p.bitmap().get(), old);
        const uint16_t even = static_cast<uint16_t>(c.w + (c.w & 1));
        const std::vector<uint8_t> rows = bitmap_rows(p.bitmap(), c.w, 3, even);
        if (c.no_palette) {
            ASSERT_EQ(rows.size(), pattern.size());
            for (size_t i = 0; i < rows.size(); ++i)
                EXPECT_EQ(w16_phys_rgb(rows[i]), shown_without_palette(pattern[i])) << i;
        } else {
            EXPECT_EQ(rows, pattern);
        }
        EXPECT_EQ(p.pixels().get(), c.free_pixels ? 0 : pixels);
        EXPECT_EQ(vm_handle_to_sel(pixels) != 0, c.free_pixels == 0);
        EXPECT_EQ(std::vector<uint16_t>({mem_rd16(fp_add(port, 32)), mem_rd16(fp_add(port, 34)),
                                         mem_rd16(fp_add(port, 36)), mem_rd16(fp_add(port, 38))}),
                  (std::vector<uint16_t>{0, 0, c.w, 3}));
    }
}

TEST_F(PortBitmapTest, APictureReadIntoAPortShowsItsCanvasInThePortsBitmap) {
    ASSERT_EQ(open_game_files(), std::vector<int16_t>(5, 0));
    watch(FR_SetCurrentPort, {4});
    const uint32_t before = g_graf;
    const GamePictureSpec &pic = game_picture_catalogue().front();
    const uint32_t port = block_with(std::vector<uint8_t>(GrPort::kSize, 0));
    const GrPort p{port};
    EXPECT_EQ(call_c(kSite, LoadPictureToPortBitmap, int16_t(pic.id), int16_t{16}, port), 0);
    // The current port goes back to the one remembered before.
    std::vector<GameCall> current;
    for (const GameCall &c : calls())
        if (c.name == "SetCurrentPort") current.push_back(c);
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(current[0].args.at(0), before);
    EXPECT_EQ(g_graf, before);
    // The port: the picture's size, its colours from cell 16 in its table,
    // and in its bitmap the canvas, each literal k at colour index 26 + k.
    EXPECT_EQ(p.width().get(), pic.width);
    EXPECT_EQ(p.height().get(), pic.height);
    const uint32_t table = vm_addr(vm_handle_to_sel(p.colorTable()), 0);
    for (uint32_t k = 0; k < pic.colors; ++k) {
        const auto c = picture_color(pic, k);
        EXPECT_EQ(mem_rd8(fp_add(table, int32_t(4 * (16 + k)))), c[0]) << k;
    }
    std::vector<uint8_t> canvas;
    for (uint32_t y = 0; y < pic.height; ++y)
        for (uint32_t x = 0; x < pic.width; ++x)
            canvas.push_back(uint8_t(26 + picture_code(pic, x, y)));
    EXPECT_EQ(bitmap_rows(p.bitmap(), pic.width, pic.height, pic.width), canvas);
}

}  // namespace picture_test_cpp
