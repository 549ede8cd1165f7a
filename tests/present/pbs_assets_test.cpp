// The Birth replica's asset store: it opens on the generated game folder
// with every picture equal to its canvas and the captions as written; the
// precedence of the five files; each failure named with its message; the
// decoder's refusals; the resource lookup past 1.5 MB; the string rule and
// the colour table.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/host_files.h"
#include "platform/host/host_gamefiles.h"
#include "present/bs/pbs_assets.h"
#include "tests/fixtures/resource_content.h"
#include "tests/fixtures/rsc_writer.h"
#include "tests/fixtures/znpc_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zan_test.h"

namespace pbs_assets_test_cpp {

using Bytes = std::vector<uint8_t>;
using Files = std::vector<Bytes>;

// The index is the file number: put() takes it to pick a name, and pbs_assets_file_of() is
// expected to report it.
constexpr const char *kNames[5] = {"ZanData0.rsc", "ZanData1.rsc", "ZanData2.rsc", "ZanData3.rsc",
                                   "ZanData4.rsc"};
// A decoded pixel is its stored colour index plus 10 plus the decoder's base: index 3 becomes 13
// at base 0 and 33 at base 20.
constexpr int kFirstColourNumber = 10;
// One byte more than the largest int32_t value. The file is made sparse, so the test does not
// write 2 GiB.
constexpr uint64_t kTooLargeBytes = uint64_t{1} << 31;

// A small invented picture of n colours whose pixels run through them.
ZnPcImage stripes(uint16_t w, uint16_t h, size_t colours, uint8_t seed) {
    ZnPcImage img{w, h, {}, {}};
    // The casts wrap at 256, so a large palette still fits its bytes: with k = 199 the third
    // component is 1393 and is stored as 113.
    for (size_t k = 0; k < colours; ++k)
        img.colors.push_back({uint8_t(seed + 3 * k), uint8_t(seed + 5 * k), uint8_t(7 * k)});
    // Each index lasts three pixels before the next one. With seed 1 and 6 colours, pixels 0 to 2
    // hold 1 and pixels 3 to 5 hold 2; the modulo keeps every index inside the palette.
    for (uint32_t i = 0; i < uint32_t{w} * h; ++i)
        img.pixels.push_back(static_cast<uint8_t>((i / 3 + seed) % colours));
    return img;
}

// Every birth picture and the captions in file 0.
std::vector<RscResource> birth_resources() {
    std::vector<RscResource> r;
    // The order matters to callers that edit the list: element k is picture 128 + k and the
    // captions come last. Sizes are equal, but the colour count is 4 + i, so picture 130 has 6
    // colours and can be told from its neighbours.
    for (int i = 0; i < kBirthPictures; ++i)
        r.push_back({"ZnPc", uint16_t(kBirthFirstPicture + i), "",
                     znpc_picture(stripes(12, 5, 4 + i, uint8_t(i)))});
    r.push_back({"STR#", kBirthCaptionList, "", rsc_string_list({"First", "Second", "Third"})});
    return r;
}

std::string bytes_text(const Bytes &b) {
    // Built from the range rather than from a C string, so zero bytes inside the resource data are
    // kept.
    return std::string(b.begin(), b.end());
}

// Gives each test its own data folder. The store is reached through free functions without a
// handle, so whatever a test opened would stay open for the next one if TearDown did not close it.
class PbsAssetsTest : public ZanTest {
  protected:
    TempDir dir;
    void SetUp() override {
        ZanTest::SetUp();
        ASSERT_EQ(hm_set_datadir(dir.path().c_str()), 0);
    }
    void TearDown() override {
        pbs_assets_close();
        ZanTest::TearDown();
    }
    // Writes file n (no bytes: leaves it absent).
    void put(int n, const Bytes &bytes) { dir.write(kNames[n], bytes_text(bytes)); }
};

TEST_F(PbsAssetsTest, TheGeneratedFolderOpensWithEveryPictureItsCanvasAndTheCaptions) {
    const Files files = game_resource_files();
    for (int n = 0; n < 5; ++n) put(n, files[n]);
    ASSERT_EQ(pbs_assets_open(), kBirthStoreOk) << pbs_assets_message();
    EXPECT_STREQ(pbs_assets_message(), "");
    for (const GamePictureSpec &entry : game_picture_catalogue()) {
        // The catalogue may also list pictures outside the eight of the store, 128 to 135; those
        // are skipped.
        if (entry.id < kBirthFirstPicture || entry.id >= kBirthFirstPicture + kBirthPictures)
            continue;
        const BirthPicture *p = pbs_pic(entry.id);
        ASSERT_NE(p, nullptr) << entry.id;
        EXPECT_EQ(p->id, entry.id);
        EXPECT_EQ(pbs_assets_file_of(entry.id), entry.file);
        // The sizes are asserted, not just expected, because the loops below index the pixels by
        // the catalogue's width and height.
        ASSERT_EQ(p->width, entry.width);
        ASSERT_EQ(p->height, entry.height);
        EXPECT_EQ(p->colour_count, entry.colors);
        // The buffer is longer than the canvas by kBirthPixelSpare bytes, which must be zero, as
        // the second loop below checks.
        EXPECT_EQ(p->pixel_bytes, uint32_t{entry.width} * entry.height + kBirthPixelSpare);
        const ZnPcImage canvas = game_picture(entry.id);
        for (uint32_t i = 0; i < uint32_t{entry.width} * entry.height; ++i)
            ASSERT_EQ(p->pixels[i], kFirstColourNumber + canvas.pixels[i]) << entry.id << " " << i;
        for (uint32_t i = 0; i < kBirthPixelSpare; ++i)
            EXPECT_EQ(p->pixels[uint32_t{entry.width} * entry.height + i], 0);
        for (uint32_t k = 0; k < entry.colors; ++k)
            EXPECT_EQ(std::memcmp(p->palette[k], canvas.colors[k].data(), 3), 0);
    }
    const std::vector<std::string> captions = game_string_list(kBirthCaptionList);
    ASSERT_EQ(pbs_text_count(), static_cast<int32_t>(captions.size()));
    // Captions are numbered from 1, hence captions[n - 1].
    for (size_t n = 1; n <= captions.size(); ++n) {
        const uint8_t *text = nullptr;
        int32_t length = -1;
        ASSERT_EQ(pbs_text(static_cast<int32_t>(n), &text, &length), 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(text), length), captions[n - 1]);
    }
    // With the store open, a number outside 1 to the count succeeds with length 0. The result -1
    // is kept for a closed store, as the end of this test shows.
    for (int32_t n : {0, -1, static_cast<int32_t>(captions.size()) + 1}) {
        const uint8_t *text = nullptr;
        int32_t length = -1;
        EXPECT_EQ(pbs_text(n, &text, &length), 0) << n;
        EXPECT_EQ(length, 0) << n;
    }
    // 127 and 136 lie just outside the range on either side, and 140 just past the caption list's
    // 139.
    EXPECT_EQ(pbs_pic(127), nullptr);
    EXPECT_EQ(pbs_pic(136), nullptr);
    EXPECT_EQ(pbs_assets_file_of(140), -1);
    pbs_assets_close();
    EXPECT_EQ(pbs_assets_status(), kBirthStoreNone);
    EXPECT_EQ(pbs_pic(128), nullptr);
    EXPECT_EQ(pbs_assets_file_of(128), -1);
    const uint8_t *text = nullptr;
    int32_t length = 0;
    EXPECT_EQ(pbs_text(1, &text, &length), -1);
}

TEST_F(PbsAssetsTest, AHigherFileWinsAndLowerFilesAreOnlySearchedForWhatIsMissing) {
    // Differs from file 0's picture 130 in both width (7 against 12) and colour count (9 against
    // 6), so the checks show whose bytes were decoded and not only which file number was reported.
    const Bytes override_130 = znpc_picture(stripes(7, 3, 9, 40));
    put(0, rsc_file(birth_resources()));
    put(3, rsc_file({{"ZnPc", 130, "", override_130}}));
    // File 2 is absent: no failure.
    ASSERT_EQ(pbs_assets_open(), kBirthStoreOk) << pbs_assets_message();
    EXPECT_EQ(pbs_assets_file_of(130), 3);
    EXPECT_EQ(pbs_pic(130)->width, 7);
    EXPECT_EQ(pbs_pic(130)->colour_count, 9);
    EXPECT_EQ(pbs_assets_file_of(131), 0);
    EXPECT_EQ(pbs_assets_file_of(kBirthCaptionList), 0);

    // Everything in file 4: a malformed map in file 1 is never searched.
    put(4, rsc_file(birth_resources()));
    put(1, Bytes(40, 0xFF));
    // Opened again without a close in between: the second open replaces the first one's result,
    // and picture 130 moves from file 3 to file 4.
    ASSERT_EQ(pbs_assets_open(), kBirthStoreOk) << pbs_assets_message();
    EXPECT_EQ(pbs_assets_file_of(130), 4);
}

TEST_F(PbsAssetsTest, EachFailureClosesTheStoreAndNamesItself) {
    const std::string prefix = "The Windows Birth pictures cannot be used: ";
    std::vector<RscResource> without_133 = birth_resources();
    // Element 5 of the list is picture 133; the captions are the last element, so pop_back below
    // removes just them.
    without_133.erase(without_133.begin() + 5);
    std::vector<RscResource> without_captions = birth_resources();
    without_captions.pop_back();
    std::vector<RscResource> bad_131 = birth_resources();
    // Element 3 is picture 131, and byte 4 of a picture is its code size.
    bad_131[3].data[4] = 11;  // code size 11
    Bytes truncated_map = rsc_file(birth_resources());
    truncated_map.resize(40);
    struct Case {
        const char *what;
        std::vector<std::pair<int, Bytes>> files;
        bool unreadable_2;
        int32_t status;
        std::string message;
    };
    // A higher file is searched before a lower one, so a malformed file 1 or 2 fails the open
    // although file 0 holds everything. An empty file counts as malformed, whereas an absent one
    // is passed over. An unreadable file fails the open even when file 4 has already supplied
    // every resource. With no files at all, the first picture, 128, is the one named.
    const std::vector<Case> cases = {
        {"picture 133 nowhere",
         {{0, rsc_file(without_133)}},
         false,
         kBirthStoreMissing,
         prefix + "ZanData0..4.rsc picture ZnPc 133 (not found)."},
        {"no captions",
         {{0, rsc_file(without_captions)}},
         false,
         kBirthStoreMissing,
         prefix + "ZanData0..4.rsc caption list STR# 139 (not found)."},
        {"malformed map searched",
         {{0, rsc_file(birth_resources())}, {2, truncated_map}},
         false,
         kBirthStoreFormat,
         prefix + "ZanData2.rsc resource map (malformed)."},
        {"empty file searched",
         {{0, rsc_file(birth_resources())}, {1, Bytes{}}},
         false,
         kBirthStoreFormat,
         prefix + "ZanData1.rsc resource map (malformed)."},
        {"undecodable picture",
         {{0, rsc_file(bad_131)}},
         false,
         kBirthStoreDecode,
         prefix + "ZanData0.rsc picture ZnPc 131 (header)."},
        {"unreadable file after all was found",
         {{4, rsc_file(birth_resources())}},
         true,
         kBirthStoreRead,
         prefix + "ZanData2.rsc file (unreadable)."},
        {"nothing at all",
         {},
         false,
         kBirthStoreMissing,
         prefix + "ZanData0..4.rsc picture ZnPc 128 (not found)."},
    };
    for (const Case &c : cases) {
        // A fresh folder for each case, so no file of an earlier case can supply a resource that
        // should be missing.
        TempDir folder;
        ASSERT_EQ(hm_set_datadir(folder.path().c_str()), 0);
        for (const auto &[n, bytes] : c.files) folder.write(kNames[n], bytes_text(bytes));
        // A sparse file of 2 GiB is more than the file access reads.
        if (c.unreadable_2) {
            folder.write(kNames[2], "");
            std::filesystem::resize_file(folder.at(kNames[2]), kTooLargeBytes);
        }
        EXPECT_EQ(pbs_assets_open(), c.status) << c.what;
        EXPECT_EQ(pbs_assets_status(), c.status) << c.what;
        EXPECT_EQ(std::string(pbs_assets_message()), c.message) << c.what;
        // A failed open leaves nothing half usable: pictures, file numbers and captions are all
        // gone, even those that were present in the files.
        EXPECT_EQ(pbs_pic(128), nullptr) << c.what;
        EXPECT_EQ(pbs_assets_file_of(139), -1) << c.what;
        EXPECT_EQ(pbs_text_count(), 0) << c.what;
    }
}

// A resource file larger than one of the game can be is not read at all
// (sparse here: the store would otherwise allocate and read all of it).
TEST_F(PbsAssetsTest, AFileLargerThanAResourceFileCanBeIsNotRead) {
    TempDir folder;
    ASSERT_EQ(hm_set_datadir(folder.path().c_str()), 0);
    // File 0 holds everything needed, so only the size of file 3 can cause the read failure.
    folder.write(kNames[0], bytes_text(rsc_file(birth_resources())));
    folder.write(kNames[3], bytes_text(rsc_file({})));
    std::filesystem::resize_file(folder.at(kNames[3]), uint64_t{kResourceFileBytesMax} + 1);
    EXPECT_EQ(pbs_assets_open(), kBirthStoreRead);
    EXPECT_EQ(std::string(pbs_assets_message()),
              "The Windows Birth pictures cannot be used: ZanData3.rsc file (too large).");
    // The limit is inclusive: at exactly kResourceFileBytesMax the file is read. Only the read
    // status is ruled out here; what the padded file leads to afterwards is not checked.
    std::filesystem::resize_file(folder.at(kNames[3]), kResourceFileBytesMax);
    EXPECT_NE(pbs_assets_open(), kBirthStoreRead) << "the largest is read";
}

TEST_F(PbsAssetsTest, TheDecoderRefusesBrokenPicturesAndLeavesTheRecordEmpty) {
    // The broken pictures below are mostly edits of this one. Bytes 0 and 1 are the width and 2
    // and 3 the height, high byte first; byte 4 is the code size and the palette starts at byte 6.
    const Bytes good = znpc_picture(stripes(10, 4, 6, 1));
    Bytes code_11 = good;
    code_11[4] = 11;
    Bytes width_0 = good;
    width_0[0] = width_0[1] = 0;
    Bytes huge = good;  // 4097 x 4097 pixels
    // 0x1001 is 4097, and 4097 x 4097 = 16,785,409 is just over the 16,777,216 pixels allowed.
    huge[0] = huge[2] = 0x10;
    huge[1] = huge[3] = 0x01;
    Bytes cut = good;
    cut.resize(good.size() - 4);  // the end code and the closing sub-block gone
    // Six header bytes and 6 colours of 3 bytes make 24; one byte less leaves the last colour
    // incomplete.
    Bytes short_palette(good.begin(), good.begin() + 6 + 3 * 6 - 1);
    // A code past the next free entry right after the first code: codes of 3
    // bits (code size 2): 0, then 7 (the next free entry is 6).
    Bytes bad_code = znpc_wrap(4, 1, 2, {{0, 0, 0}, {1, 1, 1}}, {1, 0x38, 0});
    // A string longer than the picture: 2 pixels asked, 1 pixel long.
    Bytes past_end = znpc_picture(ZnPcImage{2, 1, {{0, 0, 0}, {9, 9, 9}}, {1, 1}});
    // Only the low byte needs changing, since the width of 2 has a high byte of 0. The data still
    // codes two pixels.
    past_end[1] = 1;  // width 1
    struct Case {
        const char *what;
        Bytes bytes;
        int32_t result;
    };
    const std::vector<Case> cases = {
        {"good", good, kBirthDecodeOk},
        {"code size 11", code_11, kBirthDecodeHeader},
        {"five bytes", Bytes(good.begin(), good.begin() + 5), kBirthDecodeHeader},
        {"palette cut", short_palette, kBirthDecodeHeader},
        {"width 0", width_0, kBirthDecodeSize},
        {"more than 16 Mi pixels", huge, kBirthDecodeSize},
        {"cut before its end code", cut, kBirthDecodeTruncated},
        {"a code past the table", bad_code, kBirthDecodeCode},
        {"a string past the end", past_end, kBirthDecodePastEnd},
    };
    for (const Case &c : cases) {
        BirthPicture p;
        EXPECT_EQ(pbs_znpc_decode(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), 0, &p),
                  c.result)
            << c.what;
        if (c.result != kBirthDecodeOk) {
            EXPECT_EQ(p.pixels, nullptr) << c.what;
            EXPECT_EQ(p.width, 0) << c.what;
            EXPECT_EQ(p.colour_count, 0) << c.what;
        }
    }
    EXPECT_STREQ(pbs_decode_name(kBirthDecodeTruncated), "truncated");
    // A number without a name gives "?" rather than a null pointer, for decoder results and store
    // statuses alike.
    EXPECT_STREQ(pbs_decode_name(8), "?");
    EXPECT_STREQ(pbs_status_name(kBirthStoreMissing), "missing");
    EXPECT_STREQ(pbs_status_name(-1), "?");

    // A base moves every colour number.
    BirthPicture p;
    ASSERT_EQ(pbs_znpc_decode(good.data(), static_cast<uint32_t>(good.size()), 20, &p), 0);
    const ZnPcImage img = stripes(10, 4, 6, 1);
    // 30 is the first colour number, 10, plus the base of 20.
    for (size_t i = 0; i < img.pixels.size(); ++i) ASSERT_EQ(p.pixels[i], 30 + img.pixels[i]);
    EXPECT_EQ(p.base, 20);
    // Freeing also clears the pointer in the record.
    pbs_pic_free(&p);
    EXPECT_EQ(p.pixels, nullptr);
}

TEST_F(PbsAssetsTest, TheMapLiesInTheFirst1500000BytesAndDataMayLieBeyond) {
    // A large first resource puts the picture's length word just below
    // 1,500,000 and its bytes beyond.
    const Bytes picture = znpc_picture(stripes(9, 9, 5, 3));
    const Bytes junk(1'499'900, 0x5A);
    const Bytes file = rsc_file({{"Junk", 1, "", junk}, {"ZnPc", 128, "", picture}});
    uint32_t at = 0, length = 0;
    ASSERT_EQ(
        pbs_rsc_find(file.data(), static_cast<uint32_t>(file.size()), "ZnPc", 128, &at, &length),
        1);
    // The picture's data straddles the limit: it starts below 1,500,000 and ends above. The offset
    // returned points past the length word at the first data byte, as the comparison with the
    // picture confirms.
    EXPECT_LT(at, 1'500'000u);
    EXPECT_GT(at + length, 1'500'000u);
    EXPECT_EQ(Bytes(file.begin() + at, file.begin() + at + length), picture);
    // The result 0 means a sound map without that resource; -1 means the file cannot be used.
    EXPECT_EQ(
        pbs_rsc_find(file.data(), static_cast<uint32_t>(file.size()), "ZnPc", 129, &at, &length),
        0);
    // A length word past 1,500,000 is outside the indexed part.
    const Bytes late =
        rsc_file({{"Junk", 1, "", Bytes(1'600'000, 0x5A)}, {"ZnPc", 128, "", picture}});
    EXPECT_EQ(
        pbs_rsc_find(late.data(), static_cast<uint32_t>(late.size()), "ZnPc", 128, &at, &length),
        -1);
    // A length word that runs past the file, a map cut short, too few bytes.
    Bytes cut = file;
    cut.resize(file.size() - 1);
    EXPECT_EQ(
        pbs_rsc_find(cut.data(), static_cast<uint32_t>(cut.size()), "ZnPc", 128, &at, &length), -1);
    EXPECT_EQ(pbs_rsc_find(file.data(), 15, "ZnPc", 128, &at, &length), -1);
    EXPECT_EQ(pbs_rsc_find(nullptr, 0, "ZnPc", 128, &at, &length), -1);
    // The last matching reference of the file is the one given.
    const Bytes twice = rsc_file({{"ZnPc", 128, "", {1, 2}}, {"ZnPc", 128, "", {3, 4, 5}}});
    ASSERT_EQ(
        pbs_rsc_find(twice.data(), static_cast<uint32_t>(twice.size()), "ZnPc", 128, &at, &length),
        1);
    // The two entries differ in length, 2 and 3 bytes, so the length alone tells which was given.
    EXPECT_EQ(length, 3u);
    // A type with no references is skipped; a file of no types finds nothing.
    RscOptions empty;
    empty.empty_types = {"ZnPc"};
    const Bytes no_refs = rsc_file({{"STR#", 139, "", {0, 0}}}, empty);
    EXPECT_EQ(pbs_rsc_find(no_refs.data(), static_cast<uint32_t>(no_refs.size()), "ZnPc", 128, &at,
                           &length),
              0);
    const Bytes none = rsc_file({});
    EXPECT_EQ(
        pbs_rsc_find(none.data(), static_cast<uint32_t>(none.size()), "ZnPc", 128, &at, &length),
        0);

    // The store reads picture 128 from the same file.
    std::vector<RscResource> rest = birth_resources();
    // Picture 128 is taken out of file 4, so the store has to go down to file 0 for it. Its width
    // of 9 and 5 colours, against 12 and 4 in birth_resources(), prove the source.
    rest.erase(rest.begin());
    put(4, rsc_file(rest));
    put(0, file);
    ASSERT_EQ(pbs_assets_open(), kBirthStoreOk) << pbs_assets_message();
    EXPECT_EQ(pbs_assets_file_of(128), 0);
    EXPECT_EQ(pbs_pic(128)->width, 9);
    EXPECT_EQ(pbs_pic(128)->colour_count, 5);
}

TEST_F(PbsAssetsTest, StringsAreTakenByTheListRule) {
    const Bytes list = rsc_string_list({"one", "", "three"});
    // A string's length is a single byte, so 256 bytes hold the longest one.
    uint8_t out[256];
    int32_t length = -1;
    struct Case {
        Bytes list;
        int32_t n;
        int32_t result;
        std::string text;
    };
    Bytes overlong = list;
    // Two count bytes, then "one" with its length byte (4 bytes), then the empty string (1 byte)
    // put the third length at offset 7. Five bytes follow it, and 9 are asked for.
    overlong[2 + 4 + 1] = 9;  // the third string's length runs past the end
    Bytes more = list;
    more[1] = 4;  // a count of 4 over three strings
    // A number of 0 or above the count gives an empty string with result 0; a number within the
    // count whose string runs off the data gives -1. The strings ahead of a broken one can still
    // be read, as overlong with n = 2 shows.
    const std::vector<Case> cases = {
        {list, 1, 0, "one"},  {list, 2, 0, ""},  {list, 3, 0, "three"},
        {list, 4, 0, ""},     {list, 0, 0, ""},  {overlong, 3, -1, ""},
        {overlong, 2, 0, ""}, {more, 4, -1, ""}, {Bytes{0}, 1, -1, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(
            pbs_str_get(c.list.data(), static_cast<uint32_t>(c.list.size()), c.n, out, &length),
            c.result)
            << c.n;
        // The length must be 0 on a failure too: out and length are shared by all cases and would
        // otherwise still describe the string before.
        EXPECT_EQ(std::string(reinterpret_cast<char *>(out), length), c.text) << c.n;
    }
    EXPECT_EQ(pbs_str_get(nullptr, 0, 1, out, &length), -1);
}

TEST_F(PbsAssetsTest, TheColourTablePlacesThePaletteAtItsBaseWithinTheGodEntries) {
    ZnPcImage img = stripes(4, 4, 200, 9);
    const Bytes bytes = znpc_picture(img);
    struct Case {
        uint8_t base;
        int32_t flag;
    };
    // Base 0 fills entries 0 to 199 and base 30 entries 30 to 229. Base 100 would reach 299, so it
    // is cut at 235 and only the first 136 colours are placed.
    for (const Case c : {Case{0, 1}, Case{100, 7}, Case{30, 0}}) {
        BirthPicture p;
        ASSERT_EQ(pbs_znpc_decode(bytes.data(), static_cast<uint32_t>(bytes.size()), c.base, &p),
                  0);
        uint8_t table[kBirthColourTableBytes];
        pbs_pic_color_table(&p, c.flag, table);
        // Any flag other than 0 is stored as 1, which the 7 above checks.
        const uint8_t f = c.flag != 0 ? 1 : 0;
        for (int e = 0; e < 256; ++e) {
            const uint8_t *cell = table + 4 * e;
            const bool coloured = e >= c.base && e < c.base + 200 && e < 236;
            for (int b = 0; b < 3; ++b)
                ASSERT_EQ(cell[b], coloured ? img.colors[e - c.base][b] : 0) << e;
            // The flag byte goes to all of the first 236 entries, coloured or not; from 236 on,
            // all four bytes of a cell are 0.
            ASSERT_EQ(cell[3], e < 236 ? f : 0) << e;
        }
    }
}

}  // namespace pbs_assets_test_cpp
