// The Birth replica's own reader and decoder against the game's: every birth
// picture of the generated files, a picture whose strings cross 64 KiB of
// output, and a file whose picture bytes lie beyond the first 1,500,000
// bytes decode to the same pixels and colour tables byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "present/bs/pbs_assets.h"
#include "tests/fixtures/resource_content.h"
#include "tests/fixtures/rsc_writer.h"
#include "tests/fixtures/znpc_writer.h"
#include "tests/game/lzw_reference.h"
#include "tests/game/resource_kit.h"

namespace birth_decode_test_cpp {

using namespace gv;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kTableBytes = 1024;

class BirthDecodeTest : public ResourceTest {
  protected:
    struct Game {
        uint16_t handle = 0;
        uint16_t width = 0, height = 0;
        Bytes pixels;
        Bytes table;
    };
    // The game's LoadGifPicture at first colour 0, with its colour table.
    Game game_load(uint16_t id) {
        Game g;
        const uint32_t rect = block_with(Bytes(8, 0));
        const uint32_t count = block_with({0, 0});
        const uint32_t table = block_with(Bytes(kTableBytes, 0));
        g.handle = call_c(kSite, LoadGifPicture, int16_t(id), rect, int16_t{0}, count, table);
        g.width = mem_rd16(fp_add(rect, 4));
        g.height = mem_rd16(fp_add(rect, 6));
        for (uint32_t i = 0; i < kTableBytes; ++i) g.table.push_back(mem_rd8(fp_add(table, i)));
        if (g.handle != 0) g.pixels = block_bytes(g.handle, uint32_t{g.width} * g.height + 5);
        return g;
    }
    // Ours, from the file's bytes.
    static BirthPicture ours(const Bytes &file, uint16_t id) {
        uint32_t at = 0, length = 0;
        BirthPicture p;
        EXPECT_EQ(
            pbs_rsc_find(file.data(), static_cast<uint32_t>(file.size()), "ZnPc", id, &at, &length),
            1)
            << id;
        EXPECT_EQ(pbs_znpc_decode(file.data() + at, length, 0, &p), kBirthDecodeOk) << id;
        return p;
    }
    void expect_same(const Game &g, const BirthPicture &p, uint16_t id) {
        ASSERT_NE(g.handle, 0) << id;
        ASSERT_EQ(p.width, g.width) << id;
        ASSERT_EQ(p.height, g.height) << id;
        ASSERT_EQ(p.pixel_bytes, g.pixels.size()) << id;
        const auto diff = std::mismatch(g.pixels.begin(), g.pixels.end(), p.pixels.get());
        EXPECT_EQ(diff.first, g.pixels.end())
            << id << " first difference at " << (diff.first - g.pixels.begin());
        uint8_t table[kTableBytes];
        pbs_pic_color_table(&p, g_noPaletteDevice == 0 ? 1 : 0, table);
        EXPECT_EQ(Bytes(table, table + kTableBytes), g.table) << id;
    }
};

TEST_F(BirthDecodeTest, EveryBirthPictureDecodesAsTheGameDecodesIt) {
    ASSERT_EQ(open_game_files(), std::vector<int16_t>(5, 0));
    const std::vector<std::vector<uint8_t>> files = game_resource_files();
    for (const GamePictureSpec &entry : game_picture_catalogue()) {
        if (entry.id < kBirthFirstPicture || entry.id >= kBirthFirstPicture + kBirthPictures)
            continue;
        const BirthPicture p = ours(files[size_t(entry.file)], entry.id);
        expect_same(game_load(entry.id), p, entry.id);
    }
}

TEST_F(BirthDecodeTest, AStringAcross64KiBAndBytesPast1500000DecodeAsTheGameDecodesThem) {
    // Rows of 1,024 pixels, row 0 in colour 2 and the rest in colour 1: with
    // strings allowed to cross, one crosses pixel 65,536 and the game's row
    // arithmetic copies the pixels past that row's end into the first page.
    constexpr uint16_t kW = 1024;
    constexpr uint16_t kH = 65;
    ZnPcImage img{kW, kH, {{0, 0, 0}, {90, 90, 90}, {200, 10, 10}, {5, 5, 250}}, {}};
    img.pixels.assign(size_t{kW} * kH, 1);
    std::fill(img.pixels.begin(), img.pixels.begin() + kW, 2);
    const Bytes crossing = znpc_picture(img, {true, 255});
    const Decoded ref = reference_decode(lzw_encode(img.pixels, 2, {true, 255}), 2);
    ASSERT_TRUE(std::any_of(ref.spans.begin(), ref.spans.end(), crosses_64k));
    // A small picture whose bytes run past 1,500,000 behind a large first
    // resource, its length word just below.
    ZnPcImage small{9, 9, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {}};
    for (int i = 0; i < 81; ++i) small.pixels.push_back(uint8_t(i % 3));
    const Bytes file =
        rsc_file({{"Junk", 1, "", Bytes(1'499'900, 0x5A)}, {"ZnPc", 200, "", znpc_picture(small)}});
    const Bytes cross_file = rsc_file({{"ZnPc", 201, "", crossing}});
    uint32_t at = 0, length = 0;
    ASSERT_EQ(
        pbs_rsc_find(file.data(), static_cast<uint32_t>(file.size()), "ZnPc", 200, &at, &length),
        1);
    ASSERT_LT(at, 1'500'000u);
    ASSERT_GT(at + length, 1'500'000u);
    put_file("Pics.rsc", file);
    put_file("Cross.rsc", cross_file);
    ASSERT_EQ(open_files({"Pics.rsc", "Cross.rsc"}), (std::vector<int16_t>{0, 0}));
    expect_same(game_load(200), ours(file, 200), 200);
    expect_same(game_load(201), ours(cross_file, 201), 201);
    // The crossing changed the first page: the rule is at work, not idle.
    const BirthPicture p = ours(cross_file, 201);
    EXPECT_NE(p.pixels[1], 10 + 2);
}

}  // namespace birth_decode_test_cpp
