// Picture reading around the decoder and the 16-colour path that stays idle
// on this display: the progress bar, the master-palette search, the files of
// converted pictures (read and written; their length from outside checked)
// and the start-up conversion's early returns.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "rt/rt_dir.h"
#include "tests/fixtures/game_data.h"
#include "tests/fixtures/resource_content.h"
#include "tests/fixtures/rsc_writer.h"
#include "tests/fixtures/znpc_writer.h"
#include "tests/game/dialog_kit.h"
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
    watch(FR_RLLDecode, {4, 4, 4});
    struct Case {
        const char *what;
        std::vector<uint8_t> file;
        bool read;
    };
    const Case cases[] = {
        // Coded: two 7s, then 8 and 9 as they are.
        {"a whole file", {0x40, 0x01, 0xC8, 0x00, 5, 0, 0, 0, 0x02, 7, 0x82, 8, 9}, true},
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
            EXPECT_EQ(block_bytes(h, 6), (std::vector<uint8_t>{7, 7, 8, 9, 0, 0}));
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
    watch(FR_RLLEncode, {4, 4});
    const uint32_t p = block_with({5, 5, 5, 5, 6, 7});
    const uint16_t h = static_cast<uint16_t>(call_pascal(kSite, API_GlobalHandle, vm_sel(p)));
    const std::vector<uint8_t> pixels = block_bytes(h);
    call_c(kSite, WriteConvertedPictureFile, int16_t{320}, int16_t{320}, int16_t{200}, h);
    EXPECT_EQ(call_names().back(), "RLLEncode");
    std::ifstream f(data_dir + "/P320.ZC", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                                     std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4),
              (std::vector<uint8_t>{0x40, 0x01, 0xC8, 0x00}));
    const uint32_t coded = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | uint32_t(bytes[7]) << 24;
    EXPECT_EQ(coded, bytes.size() - 8) << "the coded length, then the coded bytes";
    EXPECT_LT(coded, pixels.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 11),
              (std::vector<uint8_t>{0x04, 5, 0x82}))
        << "four 5s, then a literal";
    // Decoded again, the file gives the block's bytes.
    const uint32_t again = block_with(std::vector<uint8_t>(bytes.begin() + 8, bytes.end()));
    const uint32_t length = block_with({0, 0, 0, 0});
    mem_wr32(length, static_cast<uint32_t>(pixels.size()));
    ASSERT_EQ(call_c(kSite, RLLDecode, again, static_cast<int32_t>(coded), length), 0);
    EXPECT_EQ(mem_rd32(length), pixels.size());
    std::vector<uint8_t> decoded(pixels.size());
    mem_read_bytes(again, decoded.data(), static_cast<uint32_t>(decoded.size()));
    EXPECT_EQ(decoded, pixels);
    EXPECT_EQ(g_artConversionDiskFull.get(), 0);
}

// The colour table of a dithered or converted picture, from the generator's
// data: the 16 standard colours, the key colour in cell 16, picture 200's two
// colours in cells 17 and 18, the fill colour in every further cell.
std::vector<uint8_t> converted_table(int16_t picture) {
    std::vector<uint8_t> standard;
    std::vector<uint8_t> fill_key_200;
    for (const ResourceDatum &d : resource_data_items()) {
        if (d.name == "g_standard16Colors") standard = d.bytes;
        if (d.selector == kGameDataDgroup && d.offset == 0x1F44) fill_key_200 = d.bytes;
    }
    EXPECT_EQ(standard.size(), 64u);
    EXPECT_EQ(fill_key_200.size(), 16u);
    const auto cell = [&](int k) {
        return std::vector<uint8_t>(fill_key_200.begin() + 4 * k, fill_key_200.begin() + 4 * k + 4);
    };
    std::vector<uint8_t> t = standard;
    for (int k = 16; k < 256; ++k) {
        std::vector<uint8_t> c = cell(0);
        if (k == 16) c = cell(1);
        if (picture == 200 && (k == 17 || k == 18)) c = cell(k - 15);
        t.insert(t.end(), c.begin(), c.end());
    }
    return t;
}

TEST_F(PictureReadTest, OnASixteenColourDisplayAPictureIsDitheredSavedAndReadBackFromItsFile) {
    in_game_folder();
    ASSERT_EQ(open_game_files(), std::vector<int16_t>(5, 0));
    // Picture 137 (never dithered) in a file of its own.
    const ZnPcImage plain{3, 2, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {0, 1, 2, 2, 1, 0}};
    put_file("Pics.rsc", rsc_file({{kPictureType, 137, "", znpc_picture(plain)}}));
    ASSERT_EQ(open_files({"Pics.rsc"}), std::vector<int16_t>{0});
    g_is16ColorDisplay = 1;
    // The dithering runs; a cancel comes from its progress pump (the
    // progress dialog reported one).
    bool cancel = false;
    uint16_t dithered_pixels = 0;
    uint16_t dithered_table = 0;
    watch(FR_DitherPictureTo16Colors, {4, 4, 2, 2, 2}, [&](const uint32_t *a, int) {
        dithered_pixels = vm_sel_to_handle(vm_sel(a[0]));
        dithered_table = vm_sel_to_handle(vm_sel(a[1]));
        g_artConversionDialogActive = cancel ? 1 : 0;
        g_dialogResult = cancel ? -1 : 0;
    });
    const auto spec_of = [](uint16_t id) {
        return *std::find_if(game_picture_catalogue().begin(), game_picture_catalogue().end(),
                             [&](const GamePictureSpec &s) { return s.id == id; });
    };
    constexpr int16_t kOption = 16;
    struct Read {
        int16_t result;
        GrPort port;
        std::vector<uint8_t> table;
        std::vector<uint8_t> pixels;
    };
    const auto read = [&](int16_t picture) {
        const uint32_t port = block_with(std::vector<uint8_t>(GrPort::kSize, 0));
        Read r{call_c(kSite, GR_PicRead, picture, kOption, port), GrPort{port}, {}, {}};
        if (r.port.colorTable() != 0) r.table = block_bytes(r.port.colorTable(), 1024);
        if (r.port.pixels() != 0) r.pixels = block_bytes(r.port.pixels());
        return r;
    };
    const auto file_exists = [&](int16_t picture) {
        return std::ifstream(data_dir + "/P" + std::to_string(picture) + ".ZC").good();
    };

    // A cancel inside the dithering: 1, the picture's blocks freed, no file.
    cancel = true;
    const Read cancelled = read(200);
    EXPECT_EQ(cancelled.result, 1);
    EXPECT_EQ(cancelled.port.pixels().get(), 0);
    EXPECT_EQ(vm_handle_to_sel(dithered_pixels), 0) << "the pixel block is freed";
    EXPECT_EQ(vm_handle_to_sel(dithered_table), 0) << "the colour table is freed";
    EXPECT_FALSE(file_exists(200));
    cancel = false;
    g_artConversionCancelled = 0;

    // Dithered: the converted colour table, and the pixels saved to a file.
    for (int16_t id : {int16_t{200}, int16_t{202}}) {
        SCOPED_TRACE(id);
        const GamePictureSpec pic = spec_of(static_cast<uint16_t>(id));
        const size_t dithers = calls_of("DitherPictureTo16Colors").size();
        const Read r = read(id);
        EXPECT_EQ(r.result, 0);
        ASSERT_EQ(calls_of("DitherPictureTo16Colors").size(), dithers + 1);
        const GameCall d = calls_of("DitherPictureTo16Colors").back();
        EXPECT_EQ(std::vector<uint32_t>(d.args.begin() + 2, d.args.begin() + 5),
                  (std::vector<uint32_t>{pic.width, pic.height, uint32_t(id)}));
        EXPECT_EQ(r.table, converted_table(id));
        ASSERT_GE(r.pixels.size(), size_t{pic.width} * pic.height);
        // Every pixel holds one of the 16 display colours, the key colour
        // or picture 200's two more, as colour indexes (+ 10).
        for (size_t i = 0; i < size_t{pic.width} * pic.height; ++i)
            ASSERT_TRUE(r.pixels[i] >= 10 && r.pixels[i] <= 28) << i;
        ASSERT_TRUE(file_exists(id));
        // Read again: from the file, with no decoding and no dithering.
        const Read again = read(id);
        EXPECT_EQ(again.result, 0);
        EXPECT_EQ(calls_of("DitherPictureTo16Colors").size(), dithers + 1);
        EXPECT_EQ(again.port.width().get(), pic.width);
        EXPECT_EQ(again.port.height().get(), pic.height);
        EXPECT_EQ(again.table, converted_table(id));
        ASSERT_GE(again.pixels.size(), r.pixels.size());
        EXPECT_TRUE(std::equal(r.pixels.begin(), r.pixels.end(), again.pixels.begin()));
    }

    // Picture 137 keeps its own colours and is neither dithered nor saved.
    const size_t dithers = calls_of("DitherPictureTo16Colors").size();
    const Read p137 = read(137);
    EXPECT_EQ(p137.result, 0);
    EXPECT_EQ(calls_of("DitherPictureTo16Colors").size(), dithers);
    EXPECT_FALSE(file_exists(137));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(
            std::vector<uint8_t>(p137.table.begin() + 4 * (kOption + k),
                                 p137.table.begin() + 4 * (kOption + k) + 3),
            std::vector<uint8_t>(plain.colors[size_t(k)].begin(), plain.colors[size_t(k)].end()));
    ASSERT_GE(p137.pixels.size(), 6u);
    EXPECT_EQ(p137.pixels[2], kOption + 10 + 2);
}

TEST_F(PictureReadTest, TheStartUpConversionPreconvertsThePicturesInOrderUntilItIsStopped) {
    in_game_folder();
    ASSERT_EQ(open_game_files(), std::vector<int16_t>(5, 0));
    // The progress dialog needs what the start-up has made by then.
    g_hInstance = kSelDgroup;
    DialogKit::make_master_palette();
    DialogKit::register_dialog_class();
    g_is16ColorDisplay = 1;
    bool stop_at_first = false;
    watch(FR_DitherPictureTo16Colors, {4, 4, 2, 2, 2}, [&](const uint32_t *, int) {
        if (stop_at_first) g_artConversionDiskFull = 1;
    });
    watch(FR_PreconvertPicture, {2});
    watch(FR_DrawConversionProgressBar, {4, 4, 2, 2, 2});
    watch(FR_GR_DialogOpen, {2, 2, 4});
    // The pictures, in the order they are converted.
    const std::pair<int, int> runs[] = {{200, 202},   {1100, 1300}, {128, 144},   {500, 513},
                                        {400, 406},   {1013, 1015}, {5555, 5591}, {3333, 3347},
                                        {4444, 4469}, {5000, 5006}, {5600, 5600}};
    std::vector<uint32_t> order;
    for (const auto &[first, last] : runs)
        for (int n = first; n <= last; ++n) order.push_back(uint32_t(n));
    ASSERT_EQ(order.size(), 331u);
    // Argument k of the calls of one function since call number from.
    const auto args_of = [&](const char *name, size_t k, size_t from = 0) {
        std::vector<uint32_t> v;
        for (size_t i = from; i < calls().size(); ++i)
            if (calls()[i].name == name) v.push_back(calls()[i].args.at(k));
        return v;
    };

    // No: nothing is converted.
    log->answer = 7;
    call_c(kSite, ConvertArtworkFor16ColorDisplay);
    EXPECT_TRUE(calls_of("GR_DialogOpen").empty());
    ASSERT_EQ(log->boxes.size(), 1u);

    // Yes: every picture, the bar after each.
    log->answer = 6;
    call_c(kSite, ConvertArtworkFor16ColorDisplay);
    ASSERT_EQ(calls_of("GR_DialogOpen").size(), 1u);
    const GameCall open = calls_of("GR_DialogOpen")[0];
    EXPECT_EQ(std::vector<uint32_t>(open.args.begin(), open.args.begin() + 2),
              (std::vector<uint32_t>{666, 65}));
    EXPECT_EQ(args_of("PreconvertPicture", 0), order);
    std::vector<uint32_t> done;
    for (uint32_t k = 1; k <= 331; ++k) done.push_back(k);
    EXPECT_EQ(args_of("DrawConversionProgressBar", 3), done);
    EXPECT_EQ(args_of("DrawConversionProgressBar", 2), std::vector<uint32_t>(331, 330));
    EXPECT_EQ(g_artConversionDialog.get(), 0u);
    EXPECT_EQ(g_artConversionDialogActive.get(), 0);

    // Stopped by a full disk during the first picture: that one only.
    const size_t mark = calls().size();
    remove_file("P200.ZC");
    stop_at_first = true;
    call_c(kSite, ConvertArtworkFor16ColorDisplay);
    EXPECT_EQ(args_of("PreconvertPicture", 0, mark), std::vector<uint32_t>{200});
    EXPECT_TRUE(args_of("DrawConversionProgressBar", 0, mark).empty());
    EXPECT_EQ(g_artConversionDialog.get(), 0u);
}

}  // namespace picture_read_test_cpp
