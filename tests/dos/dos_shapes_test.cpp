// The sprite store cut from the synthetic edition's four sheets: every slot
// as its build item says, the repeats, the alias of the torch, the empty
// slots, the nations' recolouring, the look-up misses and their counters,
// and the sheets that cannot be cut, alone and through the asset set.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host_gamefiles.h"
#include "present/dos/dos_pic.h"
#include "present/dos/dos_shapes.h"
#include "tests/dos/dos_kit.h"
#include "tests/fixtures/dos_art.h"
#include "tests/support/temp_dir.h"

// This program pins no digest of the Windows or DOS executable: dos_assets_test.cpp says so.

namespace {

const char *const kSheetNames[kDosShapeSheets] = {"SP299.PIC", "TER257.PIC", "SP257.PIC",
                                                  "TORCH.PIC"};

// The four sheets decoded from the edition's files.
struct Sheets {
    DosPicture pics[kDosShapeSheets];
    std::vector<uint8_t> pixels[kDosShapeSheets];
    const DosPicture *list[kDosShapeSheets];
    Sheets() {
        std::vector<uint8_t> scratch(kDosPicScratch);
        for (int32_t i = 0; i < kDosShapeSheets; ++i) {
            const std::vector<uint8_t> f = edition_file(kSheetNames[i]);
            EXPECT_EQ(pdos_pic_decode(f.data(), uint32_t(f.size()), &pics[i], scratch.data()),
                      kDosDecoded);
            pixels[i].assign(pics[i].pixels, pics[i].pixels + pics[i].width * pics[i].height);
            pics[i].pixels = pixels[i].data();
            list[i] = &pics[i];
        }
    }
};

// The canvas's rectangle at (x, y), as the generator drew it.
std::vector<uint8_t> rect(const DosEdCanvas &c, int32_t x, int32_t y, int32_t w, int32_t h) {
    std::vector<uint8_t> out;
    for (int32_t r = 0; r < h; ++r)
        for (int32_t k = 0; k < w; ++k) out.push_back(c.pixels[size_t(y + r) * c.width + x + k]);
    return out;
}
std::vector<uint8_t> pixels_of(const DosSprite *s) {
    return s == nullptr ? std::vector<uint8_t>{}
                        : std::vector<uint8_t>(s->pixels, s->pixels + s->width * s->height);
}

class DosShapes : public DosTest {
  protected:
    Sheets sheets;
    DosEdCanvas canvas[kDosShapeSheets];
    void SetUp() override {
        DosTest::SetUp();
        for (int32_t i = 0; i < kDosShapeSheets; ++i)
            canvas[i] = dos_edition_canvas(kSheetNames[i], 0);
    }
    void TearDown() override {
        pdos_shapes_close();
        DosTest::TearDown();
    }
    void open() {
        int32_t item = 7;
        ASSERT_EQ(pdos_shapes_open(sheets.list, kDosEdMainColours, kDosEdSecondColours, &item),
                  kDosDecoded);
        EXPECT_EQ(item, -1);
    }
};

TEST_F(DosShapes, EverySlotIsCutAsItsBuildItemSays) {
    open();
    int32_t total = 0;
    for (int32_t f = 0; f < kDosShapeFamilies; ++f) total += pdos_shape_count(f);
    EXPECT_EQ(total, kDosShapeSlots);
    // 644 slots less family 7's 0 and 16, family 10's 40..63 and the last 4 of each nation.
    EXPECT_EQ(pdos_shapes_store()->filled, kDosShapeSlots - 2 - 24 - 4 * kDosNations);

    // Family 0: the three portraits of SP299.PIC.
    for (int32_t k = 0; k < 3; ++k)
        EXPECT_EQ(pixels_of(pdos_shape(0, k)), rect(canvas[0], 160 + 42 * k, 142, 41, 58)) << k;
    // Family 1: 96 squares of TER257.PIC, then four repeated over 16 slots each.
    for (int32_t i = 0; i < 96; ++i)
        EXPECT_EQ(pixels_of(pdos_shape(1, i)),
                  rect(canvas[1], 16 * (i % 16), 16 * (i / 16), 16, 16))
            << i;
    for (int32_t j = 0; j < 4; ++j)
        for (int32_t i = 0; i < 16; ++i) {
            EXPECT_EQ(pdos_shape(1, 96 + 16 * j + i), pdos_shape(1, 96 + 16 * j)) << j << " " << i;
            EXPECT_EQ(pdos_shapes_store()->ids[3 + 96 + 16 * j + i], 3 + 96 + 16 * j);
        }
    EXPECT_EQ(pixels_of(pdos_shape(1, 112)), rect(canvas[1], 0, 112, 16, 16));
    // Family 2: quarters clockwise from the top left of the cell at (16j, 176).
    const int32_t qx[4] = {0, 8, 8, 0}, qy[4] = {0, 0, 8, 8};
    for (int32_t j = 0; j < 8; ++j)
        for (int32_t q = 0; q < 4; ++q)
            EXPECT_EQ(pixels_of(pdos_shape(2, 4 * j + q)),
                      rect(canvas[1], 16 * j + qx[q], 176 + qy[q], 8, 8))
                << j << " " << q;
    // Family 8: 60 narrow pictures of SP257.PIC in 3 rows of 20.
    for (int32_t k = 0; k < 60; ++k)
        EXPECT_EQ(pixels_of(pdos_shape(8, k)),
                  rect(canvas[2], 160 + 7 * (k % 20), 16 * (k / 20), 7, 15));
    // Family 10: the 7 x 7 grid at 8..15, the torch at 7.
    for (int32_t k = 0; k < 8; ++k)
        EXPECT_EQ(pixels_of(pdos_shape(10, 8 + k)),
                  rect(canvas[2], 129 + 8 * (k % 4), 33 + 8 * (k / 4), 7, 7));
    const DosSprite *torch = pdos_shape(10, 7);
    ASSERT_NE(torch, nullptr);
    EXPECT_EQ(torch, pdos_shape(14, 0));
    EXPECT_EQ(torch->width, 13);
    EXPECT_EQ(torch->height, 14);
    EXPECT_EQ(pixels_of(torch), canvas[3].pixels);
    EXPECT_EQ(pixels_of(pdos_shape(13, 0)), rect(canvas[2], 176, 128, 20, 9));
}

TEST_F(DosShapes, EachNationsUnitsAreTheKeyRowsInItsColours) {
    open();
    for (int32_t n = 0; n < kDosNations; ++n) {
        SCOPED_TRACE(n);
        const uint8_t main = uint8_t(kDosEdMainColours[n]),
                      second = uint8_t(kDosEdSecondColours[n]);
        for (int32_t k = 0; k < 28; ++k) {
            const DosSprite *s = pdos_shape(10, 64 + 32 * n + k);
            ASSERT_NE(s, nullptr) << k;
            // The cell's pixels in the key rows, 32 below where the cut is taken.
            const std::vector<uint8_t> key =
                rect(canvas[2], 1 + 16 * (k % 20), 129 + 32 + 16 * (k / 20), 15, 15);
            const std::vector<uint8_t> got = pixels_of(s);
            for (size_t i = 0; i < key.size(); ++i) {
                uint8_t want = key[i];
                if (want == 15 && main == 15)
                    want = 11;
                else if (want == 7 && main == 7)
                    want = 3;
                else if (want == 10)
                    want = main;
                else if (want == 2)
                    want = second;
                ASSERT_EQ(got[i], want) << k << " at " << i;
            }
        }
        pdos_diag_reset();
        EXPECT_EQ(pdos_shape(10, 64 + 32 * n + 28), nullptr);
        EXPECT_EQ(pdos_diag_count(kDosDiagShapeUncut), 1u);
    }
    // The nation whose main colour is 15 keeps no 15 where the sheet had it.
    ASSERT_EQ(kDosEdMainColours[6], 15);
    const std::vector<uint8_t> white = pixels_of(pdos_shape(10, 64 + 32 * 6 + 3));
    const std::vector<uint8_t> key = rect(canvas[2], 1 + 48, 161, 15, 15);
    int32_t keyed = 0;
    for (size_t i = 0; i < key.size(); ++i)
        if (key[i] == 15 || key[i] == 10) {
            EXPECT_EQ(white[i], key[i] == 15 ? 11 : 15);
            ++keyed;
        }
    EXPECT_GT(keyed, 0);
}

TEST_F(DosShapes, UnitRecolouringRunsItsPassesInOrderOnTheUnitRowsOnly) {
    // Each pass sees what the one before it made: a main colour of 2 sends
    // the key colour 10 on to the second colour.
    struct Case {
        uint16_t main, second;
        uint8_t in[6];  // the pixels 15, 7, 10, 2, 11 and 3 of the sheet
        uint8_t want[6];
    };
    const Case cases[] = {
        {12, 4, {15, 7, 10, 2, 11, 3}, {15, 7, 12, 4, 11, 3}},
        {2, 5, {15, 7, 10, 2, 11, 3}, {15, 7, 5, 5, 11, 3}},
        {15, 10, {15, 7, 10, 2, 11, 3}, {11, 7, 15, 10, 11, 3}},
        {7, 7, {15, 7, 10, 2, 11, 3}, {15, 3, 7, 7, 11, 3}},
        {0x10F, 0x102, {15, 7, 10, 2, 11, 3}, {15, 7, 15, 2, 11, 3}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.main);
        std::vector<uint8_t> page(kDosScreenBytes);
        for (size_t i = 0; i < page.size(); ++i) page[i] = k.in[i % 6];
        const std::vector<uint8_t> before = page;
        pdos_shapes_unit_recolour(page.data(), k.main, k.second);
        for (int32_t y = 0; y < kDosScreenH; ++y)
            for (int32_t x = 0; x < kDosScreenW; ++x) {
                const size_t i = size_t(y) * kDosScreenW + x;
                const uint8_t want = y >= 128 && y < 160 ? k.want[i % 6] : before[i];
                ASSERT_EQ(page[i], want) << x << "," << y;
            }
    }
}

TEST_F(DosShapes, LookupsMissWithTheirCounters) {
    EXPECT_EQ(pdos_shape(1, 0), nullptr);
    EXPECT_EQ(pdos_diag_count(kDosDiagClosed), 1u);
    EXPECT_EQ(pdos_shapes_store(), nullptr);
    open();
    struct Case {
        int32_t family, index, counter;
    };
    const Case cases[] = {
        {7, 0, kDosDiagShapeUncut},  {7, 16, kDosDiagShapeUncut},   {10, 40, kDosDiagShapeUncut},
        {7, 32, kDosDiagShapeRange}, {1, -1, kDosDiagShapeRange},   {15, 0, kDosDiagShapeRange},
        {-1, 0, kDosDiagShapeRange}, {10, 320, kDosDiagShapeRange},
    };
    for (const Case &k : cases) {
        pdos_diag_reset();
        EXPECT_EQ(pdos_shape(k.family, k.index), nullptr) << k.family << " " << k.index;
        EXPECT_EQ(pdos_diag_count(k.counter), 1u) << k.family << " " << k.index;
    }
    EXPECT_EQ(pdos_shape_count(15), 0);
    EXPECT_NE(pdos_shape(7, 1), nullptr);
    pdos_shapes_close();
    EXPECT_EQ(pdos_shapes_store(), nullptr);
}

TEST_F(DosShapes, SheetsThatCannotBeCutNameTheirItem) {
    struct Case {
        const char *what;
        int32_t sheet;
        void (*change)(DosPicture &);
        int32_t item;
    };
    const Case cases[] = {
        {"a torch of another size", 3, [](DosPicture &p) { p.width = 12; }, 0},
        {"SP299 without pixels", 0, [](DosPicture &p) { p.pixels = nullptr; }, 1},
        {"TER257 narrower", 1, [](DosPicture &p) { p.width = 319; }, 2},
        {"SP257 in 4-bit", 2, [](DosPicture &p) { p.four_bit = 1; }, 10},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Sheets s;
        k.change(s.pics[k.sheet]);
        int32_t item = -1;
        EXPECT_EQ(pdos_shapes_open(s.list, kDosEdMainColours, kDosEdSecondColours, &item),
                  kDosBadShapes);
        EXPECT_EQ(item, k.item);
        EXPECT_EQ(pdos_shapes_store(), nullptr);
    }
}

TEST_F(DosShapes, TheAssetSetReportsAPictureOrACutThatFails) {
    TempDir dir;
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        int32_t row;
        const char *reason;
    };
    // A torch one column narrower decodes but cannot be cut; a picture whose
    // second code is the unusable entry 256 does not decode.
    DosEdCanvas torch = dos_edition_canvas("TORCH.PIC", 839);
    DosEdCanvas narrow = torch;
    narrow.width = 12;
    narrow.pixels.clear();
    for (int32_t y = 0; y < 14; ++y)
        for (int32_t x = 0; x < 12; ++x) narrow.pixels.push_back(torch.pixels[y * 13 + x]);
    std::vector<uint8_t> cut = edition_file("SP257.PIC");
    // The sheet's palette chunk (2 + 2 + 2 + 768 bytes), then its picture
    // chunk, whose codes start at the code word's high byte.
    constexpr size_t kPictureAt = 774;
    EXPECT_EQ(cut[0], 'M');
    EXPECT_EQ(cut[kPictureAt], 'X');
    const uint8_t first_then_256[3] = {5, 0, 2};  // 5 and 256, 9 bits each
    std::copy(first_then_256, first_then_256 + 3, cut.begin() + kPictureAt + 9);
    const Case cases[] = {
        {"TORCH.PIC", dos_pic_write(narrow, 839), 106, "the shape cut"},
        {"SP257.PIC", cut, 101, "an LZW code"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<GameFile> files = edition();
        SyntheticPins loose = pins_;
        for (int32_t r = 0; r < kDosPinRows; ++r)
            if (files[r].name == k.name) {
                files[r].bytes.assign(k.bytes.begin(), k.bytes.end());
                loose.rows[r].digest[0] = 0;
            }
        write_files(dir.at("ZanDos"), files);
        hm_set_dos_source(dir.at("ZanDos").c_str(), nullptr, 0);
        loose.install();
        EXPECT_EQ(pdos_assets_open(), kAssetsUndecodable);
        EXPECT_EQ(pdos_assets_failed_file(), k.row);
        const std::string message = pdos_assets_message();
        EXPECT_NE(message.find(std::string(k.name) + " in "), std::string::npos) << message;
        EXPECT_NE(message.find(std::string("(") + k.reason + ")"), std::string::npos) << message;
        EXPECT_EQ(pdos_shapes_store(), nullptr);
    }
    // The edition itself opens with its store and fonts.
    write_files(dir.at("ZanDos"), edition());
    pins_.install();
    ASSERT_EQ(pdos_assets_open(), kAssetsOpen) << pdos_assets_message();
    EXPECT_NE(pdos_shapes_store(), nullptr);
    EXPECT_EQ(pdos_font_count(), int32_t(dos_edition_fonts().size()));
    EXPECT_EQ(pdos_pic(kDosSheetRows[3])->width, 13);
    pdos_assets_close();
    EXPECT_EQ(pdos_shapes_store(), nullptr);
}

}  // namespace
