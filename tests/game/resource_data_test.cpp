// The resource files' share of the synthetic game data, re-read without the
// generator's structures: the files' maps walked from their bytes, the string
// lists, and every picture's code decoded by a plain reference decoder and by
// ImageMagick, both compared with the generator's canvas. Our LZW encoder is
// held to ImageMagick as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "tests/fixtures/game_data.h"
#include "tests/fixtures/resource_content.h"
#include "tests/fixtures/rsc_writer.h"
#include "tests/fixtures/znpc_writer.h"
#include "tests/game/gif_oracle.h"
#include "tests/game/lzw_reference.h"
#include "tests/support/oracle.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zan_test.h"

namespace resource_data_test_cpp {

// A deterministic pseudo-random picture of n colours, with runs so that
// strings grow.
std::vector<uint8_t> noisy_pixels(size_t count, uint32_t colors, uint32_t seed) {
    std::vector<uint8_t> v(count);
    uint32_t s = seed;
    for (size_t i = 0; i < count; ++i) {
        s = s * 1103515245u + 12345u;
        v[i] = (s >> 24) % 4 == 0 ? static_cast<uint8_t>((s >> 8) % colors) : (i ? v[i - 1] : 0);
    }
    return v;
}

std::vector<Rgb> palette(uint32_t n) {
    std::vector<Rgb> p;
    for (uint32_t k = 0; k < n; ++k)
        p.push_back({static_cast<uint8_t>(k * 7 + 3), static_cast<uint8_t>(k * 13),
                     static_cast<uint8_t>(255 - k)});
    return p;
}

// The RGB bytes of pixels under colours.
std::vector<uint8_t> rgb_of(const std::vector<uint8_t> &pixels, const std::vector<Rgb> &colors) {
    std::vector<uint8_t> v;
    v.reserve(pixels.size() * 3);
    for (uint8_t p : pixels) v.insert(v.end(), colors[p].begin(), colors[p].end());
    return v;
}

class ResourceDataTest : public ZanTest {
  protected:
    TempDir dir;

    // ImageMagick's pixels of the coded data as a GIF, as RGB bytes.
    void magick_decodes(uint16_t w, uint16_t h, const std::vector<Rgb> &colors, int code_size,
                        const std::vector<uint8_t> &coded, std::vector<uint8_t> *rgb) {
        dir.write("x.gif", gif_file(w, h, colors, code_size, coded));
        std::string error;
        ASSERT_TRUE(magick_rgb(dir.at("x.gif"), rgb, &error)) << error;
    }
};

// ---- Our encoder --------------------------------------------------------

TEST_F(ResourceDataTest, ImageMagickDecodesWhatOurEncoderWrites) {
    ZAN_REQUIRE_PROGRAM("convert", "imagemagick");
    struct Case {
        const char *what;
        uint16_t w, h;
        uint32_t colors;
        int code_size;
        LzwOptions options;
    };
    const Case cases[] = {
        {"two colours, the smallest code", 37, 11, 2, 2, {}},
        {"16 colours in sub-blocks of 7 bytes", 64, 40, 16, 4, {false, 7}},
        {"256 colours, the table filled and cleared many times", 300, 220, 256, 8, {}},
        {"more than 64 KiB of pixels, strings kept inside each 64 KiB", 400, 300, 64, 6, {}},
        {"more than 64 KiB of pixels, strings allowed across", 400, 300, 64, 6, {true, 255}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> pixels = noisy_pixels(size_t{c.w} * c.h, c.colors, c.w);
        const std::vector<Rgb> colors = palette(c.colors);
        std::vector<uint8_t> rgb;
        magick_decodes(c.w, c.h, colors, c.code_size, lzw_encode(pixels, c.code_size, c.options),
                       &rgb);
        EXPECT_EQ(rgb, rgb_of(pixels, colors));
    }
}

TEST_F(ResourceDataTest, OurEncoderKeepsStringsInsideEach64KiBUnlessAllowed) {
    // One colour: every string grows as long as it can, so without the rule
    // strings would cross every 64 KiB boundary.
    const std::vector<uint8_t> flat(300000, 1);
    const Decoded kept = reference_decode(lzw_encode(flat, 2), 2);
    ASSERT_TRUE(kept.ok);
    EXPECT_EQ(kept.pixels, flat);
    EXPECT_TRUE(std::none_of(kept.spans.begin(), kept.spans.end(), crosses_64k));
    const Decoded crossing = reference_decode(lzw_encode(flat, 2, {true, 255}), 2);
    ASSERT_TRUE(crossing.ok);
    EXPECT_EQ(crossing.pixels, flat);
    EXPECT_TRUE(std::any_of(crossing.spans.begin(), crossing.spans.end(), crosses_64k));
}

// ---- The generated files, re-read -------------------------------------------

struct Ref {
    std::string type;
    uint16_t id;
    std::string name;
    std::vector<uint8_t> data;
};

uint32_t be(const std::vector<uint8_t> &f, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | f.at(at + static_cast<size_t>(i));
    return v;
}

// Walks a file's map from its bytes; every place the game's image reader
// reads must lie inside its first 1,500,000 bytes.
std::vector<Ref> walk(const std::vector<uint8_t> &f) {
    constexpr uint32_t kImage = 1500000;
    std::vector<Ref> refs;
    const uint32_t data_at = be(f, 0, 4);
    const uint32_t map = be(f, 4, 4);
    EXPECT_EQ(be(f, map + 24, 2), 28u) << "the type list begins with the count word";
    const uint32_t names = map + be(f, map + 26, 2);
    const uint32_t types = be(f, map + 28, 2);
    EXPECT_LT(map + 30, kImage);
    for (uint32_t t = 0; types != 0xFFFF && t <= types; ++t) {
        const size_t e = map + 30 + 8 * t;
        const std::string code(f.begin() + static_cast<long>(e),
                               f.begin() + static_cast<long>(e + 4));
        const uint32_t n = be(f, e + 4, 2);
        const uint32_t list = map + 28 + be(f, e + 6, 2);
        for (uint32_t k = 0; n != 0xFFFF && k <= n; ++k) {
            const size_t r = list + 12 * k;
            EXPECT_LT(r + 12, kImage);
            Ref ref{code, static_cast<uint16_t>(be(f, r, 2)), "", {}};
            const int16_t name_at = static_cast<int16_t>(be(f, r + 2, 2));
            if (name_at != -1) {
                const size_t at = names + static_cast<uint16_t>(name_at);
                EXPECT_LT(at + 1 + f.at(at), kImage);
                ref.name.assign(f.begin() + static_cast<long>(at + 1),
                                f.begin() + static_cast<long>(at + 1 + f.at(at)));
            }
            const size_t d = data_at + be(f, r + 5, 3);
            EXPECT_LT(d + 4, kImage);
            const uint32_t len = be(f, d, 4);
            ref.data.assign(f.begin() + static_cast<long>(d + 4),
                            f.begin() + static_cast<long>(d + 4 + len));
            refs.push_back(ref);
        }
    }
    return refs;
}

std::vector<std::string> read_list(const std::vector<uint8_t> &d) {
    std::vector<std::string> v;
    size_t at = 2;
    for (uint32_t i = 0; i < be(d, 0, 2); ++i) {
        v.emplace_back(d.begin() + static_cast<long>(at + 1),
                       d.begin() + static_cast<long>(at + 1 + d.at(at)));
        at += 1 + d.at(at);
    }
    EXPECT_EQ(at, d.size());
    return v;
}

TEST_F(ResourceDataTest, TheFiveFilesHoldTheCatalogueAndTheListsWithOneLaterDuplicate) {
    const std::vector<std::vector<uint8_t>> files = game_resource_files();
    ASSERT_EQ(files.size(), 5u);
    // Which file holds each list and picture, the later file last.
    std::map<std::pair<std::string, uint16_t>, std::vector<int>> where;
    std::map<std::pair<std::string, uint16_t>, std::vector<uint8_t>> winner;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(be(files[static_cast<size_t>(i)], 4, 4), kRscHeaderBytes)
            << "the map comes first";
        for (const Ref &r : walk(files[static_cast<size_t>(i)])) {
            where[{r.type, r.id}].push_back(i);
            winner[{r.type, r.id}] = r.data;
        }
    }
    for (uint16_t id : game_string_list_ids()) {
        SCOPED_TRACE(id);
        ASSERT_EQ(winner.count(std::make_pair(std::string(kStrListType), id)), 1u);
        EXPECT_EQ(read_list(winner[std::make_pair(std::string(kStrListType), id)]),
                  game_string_list(id));
    }
    for (const auto &[key, in] : where) {
        if (key.second != kDuplicateListId || key.first != kStrListType) {
            EXPECT_EQ(in.size(), 1u) << key.first << " " << key.second;
        }
    }
    const std::vector<int> duplicate_in =
        where[std::make_pair(std::string(kStrListType), kDuplicateListId)];
    EXPECT_EQ(duplicate_in, (std::vector<int>{kDuplicateOlderFile, kDuplicateWinnerFile}));
    EXPECT_EQ(read_list(walk(files[kDuplicateOlderFile])[2].data), duplicate_list_older());
    for (const GamePictureSpec &p : game_picture_catalogue())
        EXPECT_EQ(where[std::make_pair(std::string(kPictureType), p.id)], std::vector<int>{p.file})
            << p.id;
}

TEST_F(ResourceDataTest, EveryPictureDecodesToItsCanvasByReferenceAndByImageMagick) {
    ZAN_REQUIRE_PROGRAM("convert", "imagemagick");
    const std::vector<std::vector<uint8_t>> files = game_resource_files();
    for (const GamePictureSpec &p : game_picture_catalogue()) {
        SCOPED_TRACE(p.id);
        const std::vector<Ref> refs = walk(files[static_cast<size_t>(p.file)]);
        const auto it = std::find_if(refs.begin(), refs.end(), [&](const Ref &r) {
            return r.type == kPictureType && r.id == p.id;
        });
        ASSERT_NE(it, refs.end());
        const std::vector<uint8_t> &d = it->data;
        ASSERT_GE(d.size(), 6u);
        EXPECT_EQ(be(d, 0, 2), p.width);
        EXPECT_EQ(be(d, 2, 2), p.height);
        const int code_size = d[4];
        EXPECT_LE(code_size, 8);
        const uint32_t colors = d[5] + 1u;
        EXPECT_EQ(colors, p.colors);
        EXPECT_LE(colors, 236u - 168u) << "fits the highest load offset the game uses";
        std::vector<Rgb> pal;
        for (uint32_t k = 0; k < colors; ++k) {
            pal.push_back({d[6 + 3 * k], d[7 + 3 * k], d[8 + 3 * k]});
            EXPECT_EQ(pal.back(), picture_color(p, k));
        }
        const std::vector<uint8_t> coded(d.begin() + 6 + 3 * colors, d.end());
        std::vector<uint8_t> canvas(size_t{p.width} * p.height);
        for (uint32_t y = 0; y < p.height; ++y)
            for (uint32_t x = 0; x < p.width; ++x)
                canvas[size_t{y} * p.width + x] = picture_code(p, x, y);
        const Decoded ref = reference_decode(coded, code_size);
        ASSERT_TRUE(ref.ok);
        EXPECT_EQ(ref.pixels, canvas);
        EXPECT_TRUE(std::none_of(ref.spans.begin(), ref.spans.end(), crosses_64k));
        std::vector<uint8_t> rgb;
        magick_decodes(p.width, p.height, pal, code_size, coded, &rgb);
        EXPECT_EQ(rgb, rgb_of(canvas, pal));
    }
}

TEST_F(ResourceDataTest, TheFuzzTargetsCopyOfTheGroundsValuesIsTheMapsOwn) {
    // The fuzz target builds its data segment without the map: its copy of
    // the type codes, multipliers and real base must be the map's bytes.
    const std::vector<uint8_t> image = game_data().segment_image(kGameDataDgroup);
    for (const ResourceDatum &v : reader_ground_values()) {
        SCOPED_TRACE(v.name);
        ASSERT_LE(v.offset + v.bytes.size(), image.size());
        EXPECT_EQ(
            std::vector<uint8_t>(image.begin() + v.offset,
                                 image.begin() + v.offset + static_cast<long>(v.bytes.size())),
            v.bytes);
    }
}

}  // namespace resource_data_test_cpp
