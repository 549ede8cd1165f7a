// Picture reading around the decoder and the 16-colour path that stays idle
// on this display: the progress bar, the master-palette search, the files of
// converted pictures (read and written; their length from outside checked)
// and the start-up conversion's early returns.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "rt/rt_dir.h"
#include "tests/fixtures/resource_content.h"
#include "tests/game/resource_kit.h"

namespace picture_read_test_cpp {

using namespace gv;

class PictureReadTest : public ResourceTest {
  protected:
    // The calls of one double or watched function, in order.
    std::vector<GameCall> calls_of(const std::string &name) const {
        std::vector<GameCall> v;
        std::copy_if(calls().begin(), calls().end(), std::back_inserter(v),
                     [&](const GameCall &c) { return c.name == name; });
        return v;
    }
    // The converted files' folder is the game folder, which is the current
    // directory of the current drive.
    void in_game_folder() {
        g_startupDrive = call_c(kSite, rt__getdrive);
        mem_write_bytes(g_startupDir.addr, ".", 2);
    }
};

TEST_F(PictureReadTest, TheProgressBarGrowsWithThePicturesDone) {
    const uint16_t screen = call_pascal(kSite, API_GetDC, uint16_t{0});
    const uint16_t dc = call_pascal(kSite, API_CreateCompatibleDC, screen);
    const uint16_t bitmap = call_pascal(kSite, API_CreateBitmap, int16_t{300}, int16_t{100},
                                        uint16_t{1}, uint16_t{8}, 0u);
    call_pascal(kSite, API_SelectObject, dc, bitmap);
    const uint32_t all = block_with(std::vector<uint8_t>(8, 0));
    call_pascal(kSite, API_SetRect, all, int16_t{0}, int16_t{0}, int16_t{300}, int16_t{100});
    call_pascal(kSite, API_FillRect, dc, all, call_pascal(kSite, API_GetStockObject, int16_t{0}));
    // A dialog port whose device context is the memory context.
    const uint32_t port = block_with(std::vector<uint8_t>(WindowPort::kSize, 0));
    WindowPort{port}.dc() = dc;
    const uint32_t bar = block_with(std::vector<uint8_t>(8, 0));
    call_pascal(kSite, API_SetRect, bar, int16_t{51}, int16_t{51}, int16_t{249}, int16_t{79});
    call_c(kSite, DrawConversionProgressBar, port, bar, int16_t{330}, int16_t{165},
           call_pascal(kSite, API_GetStockObject, int16_t{4}));
    // 51 + 198 x 165 / 330 = 150: pixels 51 to 149 are filled.
    EXPECT_EQ(call_pascal(kSite, API_GetPixel, dc, int16_t{51}, int16_t{60}), 0u);
    EXPECT_EQ(call_pascal(kSite, API_GetPixel, dc, int16_t{149}, int16_t{78}), 0u);
    EXPECT_EQ(call_pascal(kSite, API_GetPixel, dc, int16_t{150}, int16_t{60}), 0xFFFFFFu);
    EXPECT_EQ(call_pascal(kSite, API_GetPixel, dc, int16_t{100}, int16_t{79}), 0xFFFFFFu);
}

TEST_F(PictureReadTest, TheMasterPaletteSearchGivesTheFirstEntryOfTheColour) {
    // A master palette of the game's layout: a version, a count, 236 entries.
    std::vector<uint8_t> pal = {0x00, 0x03, 236, 0};
    for (int k = 0; k < 236; ++k)
        pal.insert(pal.end(), {uint8_t(k), uint8_t(k / 2), uint8_t(255 - k), 0});
    pal[4 + 4 * 9] = 5;  // entry 9 repeats entry 5's colour
    pal[4 + 4 * 9 + 1] = 2;
    pal[4 + 4 * 9 + 2] = 250;
    const uint32_t p = block_with(pal);
    const uint16_t h = static_cast<uint16_t>(call_pascal(kSite, API_GlobalHandle, vm_sel(p)));
    call_pascal(kSite, API_GlobalUnlock, h);
    g_hGodLogPalette = h;
    struct Case {
        uint32_t rgb;
        int16_t want;
    };
    const Case cases[] = {{0x00FF0000, 10}, {0x00FA0205, 15}, {0x00010203, 0}, {0x00F0070F, 25}};
    for (const Case &c : cases) {
        EXPECT_EQ(call_c(kSite, FindGodPaletteIndexForRGB, c.rgb), c.want) << std::hex << c.rgb;
        EXPECT_EQ(call_pascal(kSite, API_GlobalUnlock, h), 0) << "the block is left unlocked";
    }
}

TEST_F(PictureReadTest, OnThisDisplayNothingIsConvertedAndNoConvertedFileIsRead) {
    put_file("P200.ZC", {0x40, 0x01, 0xC8, 0x00, 1, 0, 0, 0, 7});
    watch(FR_GR_DialogOpen, {2, 2, 4});
    g_is16ColorDisplay = 0;
    call_c(kSite, ConvertArtworkFor16ColorDisplay);
    EXPECT_EQ(call_c(kSite, ReadConvertedPictureFile, int16_t{200},
                     block_with(std::vector<uint8_t>(8, 0))),
              0);
    EXPECT_TRUE(calls_of("GR_DialogOpen").empty());
    EXPECT_TRUE(calls_of("RLLDecode").empty());
    // On a 16-colour display the marker file ends the conversion at once.
    g_is16ColorDisplay = 1;
    put_file("ZAN16.OK", {});
    call_c(kSite, ConvertArtworkFor16ColorDisplay);
    EXPECT_TRUE(calls_of("GR_DialogOpen").empty());
    EXPECT_EQ(call_c(kSite, ShouldSaveConvertedPicture), 1);
}

TEST_F(PictureReadTest, AConvertedFileIsReadOnlyWithAWholeHeaderAndALengthThatFits) {
    in_game_folder();
    g_is16ColorDisplay = 1;
    // The run-length decoder (not ported: a double) doubles each byte.
    add_double("RLLDecode", [](const uint32_t *a, int) {
        const uint32_t buf = a[0];
        const int32_t n = static_cast<int32_t>(a[1]);
        for (int32_t i = n - 1; i >= 0; --i) {
            const uint8_t b = hp_rd8(buf, i);
            hp_wr8(buf, 2 * i, b);
            hp_wr8(buf, 2 * i + 1, b);
        }
        mem_wr32(a[2], static_cast<uint32_t>(2 * n));
        return 0u;
    });
    struct Case {
        const char *what;
        std::vector<uint8_t> file;
        bool read;
    };
    const Case cases[] = {
        {"a whole file", {0x40, 0x01, 0xC8, 0x00, 3, 0, 0, 0, 7, 8, 9}, true},
        {"an empty file", {}, false},
        {"a short header", {0x40, 0x01, 0xC8}, false},
        {"a length past the buffer", {0x40, 0x01, 0xC8, 0x00, 0xC1, 0x27, 0x09, 0x00, 1}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        put_file("P77.ZC", c.file);
        const uint32_t header = block_with(std::vector<uint8_t>(8, 0));
        const uint16_t h = call_c(kSite, ReadConvertedPictureFile, int16_t{77}, header);
        EXPECT_EQ(h != 0, c.read);
        if (c.read) {
            EXPECT_EQ(block_bytes(h, 9), (std::vector<uint8_t>{7, 7, 8, 8, 9, 9, 0, 0, 0}));
        }
        remove_file("P77.ZC");
    }
    EXPECT_EQ(calls_of("RLLDecode").size(), 1u);
    EXPECT_EQ(call_c(kSite, ReadConvertedPictureFile, int16_t{78},
                     block_with(std::vector<uint8_t>(8, 0))),
              0)
        << "no file";
}

TEST_F(PictureReadTest, AConvertedFileStartsWithTheSizeAndTheCodedLength) {
    in_game_folder();
    // The run-length coder (a double) keeps the first three bytes.
    add_double("RLLEncode", [](const uint32_t *a, int) {
        mem_wr32(a[1], 3);
        return 0u;
    });
    const uint32_t p = block_with({5, 6, 7, 8});
    const uint16_t h = static_cast<uint16_t>(call_pascal(kSite, API_GlobalHandle, vm_sel(p)));
    call_c(kSite, WriteConvertedPictureFile, int16_t{320}, int16_t{320}, int16_t{200}, h);
    EXPECT_EQ(call_names().back(), "RLLEncode");
    std::ifstream f(data_dir + "/P320.ZC", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                                     std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x40, 0x01, 0xC8, 0x00, 3, 0, 0, 0, 5, 6, 7}));
    EXPECT_EQ(g_artConversionDiskFull.get(), 0);
}

}  // namespace picture_read_test_cpp
