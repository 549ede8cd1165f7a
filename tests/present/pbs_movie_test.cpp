// The Birth replica's interpreter on small invented scripts: positions and
// half steps, fades level by level, texts drawn and wiped, the start's
// refusals and the script's validation, tall windows, and failures that stop
// the movie for good.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host_files.h"
#include "present/bs/pbs_movie.h"
#include "tests/fixtures/rsc_writer.h"
#include "tests/fixtures/znpc_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zan_test.h"

namespace pbs_movie_test_cpp {

using Bytes = std::vector<uint8_t>;

constexpr int32_t kW = 64;
constexpr int32_t kH = 40;
constexpr int32_t kF = kBirthStartFrame;
constexpr uint32_t kPaletteBytes = 4 + 236 * 4;  // the game's palette copy: 237 cells
constexpr int kGlyphWidth = 3;
constexpr int kGlyphHeight = 5;

// Picture 128 + i: 16 x 8 pixels of colours 0..3 in a pattern of its own.
ZnPcImage picture(int i) {
    ZnPcImage img{16, 8, {}, {}};
    for (int k = 0; k < 4; ++k)
        img.colors.push_back({uint8_t(40 * k + i), uint8_t(200 - 30 * k), uint8_t(9 * i + k)});
    for (int p = 0; p < 16 * 8; ++p) img.pixels.push_back(uint8_t((p + i) % 4));
    return img;
}

BirthItem item(uint16_t type, int32_t first, int32_t last, int16_t p1 = 0, int16_t p2 = 0,
               int16_t p3 = 0, int16_t p4 = 0) {
    BirthItem it;
    it.type = type;
    it.first = first;
    it.last = last;
    it.p1 = p1;
    it.p2 = p2;
    it.p3 = p3;
    it.p4 = p4;
    return it;
}
BirthItem in_rect(BirthItem it, int16_t l, int16_t t, int16_t r, int16_t b) {
    it.left = l;
    it.top = t;
    it.right = r;
    it.bottom = b;
    return it;
}

// The text functions: a text is a box of 3 x 5 pixels a character, drawn in
// the colour index, which is the colour's red value.
struct Drawn {
    int32_t x, y, length, index;
};
struct TextSpy {
    std::vector<Drawn> drawn;
};
int32_t measure(void *, uint16_t, const uint8_t *, int32_t length, int32_t *w, int32_t *h) {
    *w = kGlyphWidth * length;
    *h = kGlyphHeight;
    return 0;
}
int32_t colour(void *, uint32_t rgb) {
    return static_cast<int32_t>(rgb & 0xFF);
}
int32_t draw(void *context, uint8_t *pixels, int32_t w, int32_t h, uint16_t, int32_t x, int32_t y,
             const uint8_t *, int32_t length, int32_t index) {
    static_cast<TextSpy *>(context)->drawn.push_back({x, y, length, index});
    for (int32_t j = y; j < y + kGlyphHeight; ++j)
        for (int32_t i = x; i < x + kGlyphWidth * length; ++i)
            if (i >= 0 && j >= 0 && i < w && j < h) pixels[j * w + i] = uint8_t(index);
    return 0;
}

class PbsMovieTest : public ZanTest {
  protected:
    TempDir dir;
    TextSpy spy;
    Bytes palette = Bytes(kPaletteBytes, 0);
    Bytes god_log = Bytes(236 * 4, 0);
    Bytes god_entries = Bytes(236 * 4, 0);
    Bytes mapping = Bytes(236, 0);
    Bytes sys = Bytes(768, 0);
    Bytes client;
    Bytes statics = Bytes(80, 0);
    Bytes clut129 = Bytes(256, 0);
    BirthStartInputs in;
    BirthMovie *movie = nullptr;

    void SetUp() override {
        ZanTest::SetUp();
        std::vector<RscResource> r;
        for (int i = 0; i < kBirthPictures; ++i)
            r.push_back({"ZnPc", uint16_t(128 + i), "", znpc_picture(picture(i))});
        r.push_back({"STR#", 139, "", rsc_string_list({"Dawn", "Rivers", "Kings"})});
        const Bytes file = rsc_file(r);
        dir.write("ZanData0.rsc", std::string(file.begin(), file.end()));
        ASSERT_EQ(hm_set_datadir(dir.path().c_str()), 0);
        ASSERT_EQ(pbs_assets_open(), 0) << pbs_assets_message();
        // An invented start: palette cell k is (k, 255 - k, 100, 1); the god
        // palette realized with entry k at system index k + 10; the client
        // area grey (7).
        for (int k = 0; k < 237; ++k) {
            palette[4 * k] = uint8_t(k);
            palette[4 * k + 1] = uint8_t(255 - k);
            palette[4 * k + 2] = 100;
            palette[4 * k + 3] = 1;
        }
        for (int k = 0; k < 236; ++k) {
            god_entries[4 * k + 3] = 1;
            mapping[k] = uint8_t(k + 10);
        }
        for (int c = 0; c < 5; ++c) {
            clut129[4 * c] = uint8_t(200 + c);
            clut129[4 * c + 3] = 1;
        }
        statics[0] = 1;         // colour number 0 (a black shadow): index 1
        statics[19 * 4] = 254;  // colour number 255
        client.assign(size_t(kW) * kH, 7);
        in.client_right = kW;
        in.client_bottom = kH;
        in.start_frame = kF;
        in.movie_palette = palette.data();
        in.movie_palette_bytes = kPaletteBytes;
        in.god_log = god_log.data();
        in.god_entries = god_entries.data();
        in.god_count = 236;
        in.realized = 1;
        in.mapping = mapping.data();
        in.system_palette = sys.data();
        in.client_pixels = client.data();
        in.static_colours = statics.data();
        in.clut[0] = clut129.data();
        in.clut_bytes[0] = 256;
        in.fonts[17] = 0x5A5A;
        in.text = {measure, colour, draw, &spy};
    }
    void TearDown() override {
        pbs_movie_free(movie);
        pbs_assets_close();
        ZanTest::TearDown();
    }
    // Starts the movie on the items (the client as in.client_pixels says).
    void start(const std::vector<BirthItem> &items) {
        in.items = items.data();
        in.item_count = static_cast<int32_t>(items.size());
        ASSERT_EQ(pbs_movie_init(&movie, &in), 0) << pbs_movie_init_message();
    }
    int32_t run(int32_t frame, int16_t i = 0, uint8_t phase = 0) {
        return pbs_movie_run_to(movie, BirthPosition{frame, i, phase});
    }
    uint8_t pixel(int32_t x, int32_t y) {
        int32_t w = 0, h = 0;
        return pbs_movie_client(movie, &w, &h)[y * w + x];
    }
    // The system colour of god entry k (its red value).
    uint8_t sys_red(int k) { return pbs_movie_sys(movie)[3 * (k + 10)]; }
    // The picture's pixel (x, y) as a colour number.
    static uint8_t pic_pixel(int i, int32_t x, int32_t y) {
        return uint8_t(10 + picture(i).pixels[y * 16 + x]);
    }
};

TEST_F(PbsMovieTest, PositionsMoveOnlyForwardAndAHalfStepAppliesOnlyThePalette) {
    start({item(kBirthLoadPicture, kF, kF, 128), item(kBirthSwapAndShow, kF + 1, kF + 1, 0, 4, 1),
           item(kBirthLoadPicture, kF + 2, kF + 2, 129)});
    EXPECT_EQ(run(kF), 0);
    EXPECT_EQ(run(kF - 1), 1);
    ASSERT_EQ(run(kF + 1), 0);
    EXPECT_EQ(pixel(0, 0), 7);
    // The swap's palette half: colours 0..3 of picture 128 reach the god
    // palette and the system palette; the client keeps its pixels.
    const uint32_t version = pbs_movie_client_version(movie);
    ASSERT_EQ(run(kF + 1, 1, 1), 0);
    EXPECT_EQ(pbs_movie_ops(movie), 1u);
    EXPECT_EQ(pbs_movie_palette_version(movie), 1u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(sys_red(k), picture(0).colors[k][0]) << k;
    EXPECT_EQ(pbs_movie_client_version(movie), version);
    EXPECT_EQ(pixel(0, 0), 7);
    EXPECT_EQ(pbs_movie_front_pic(movie), 128);
    // The rest of it draws the picture (its p3, 1, is the show offset's x).
    ASSERT_EQ(run(kF + 1, 2), 0);
    EXPECT_EQ(pixel(0, 0), pic_pixel(0, 1, 0));
    EXPECT_EQ(pixel(14, 7), pic_pixel(0, 15, 7));
    EXPECT_EQ(pixel(15, 7), 7);  // past the picture's right edge
    EXPECT_EQ(pixel(0, 8), 7);
    // A half step an item does not have fails the movie for good.
    EXPECT_EQ(run(kF + 2, 2, 1), -1);
    EXPECT_EQ(std::string(pbs_movie_message(movie)),
              "a position after an op the item does not do (6, 0) at frame 1002 item 2");
    EXPECT_EQ(run(kF + 5), -1);
    EXPECT_EQ(pbs_movie_failed(movie), 1);
}

TEST_F(PbsMovieTest, AFadeStepsItsLevelsAndAFadeOutEndsBlack) {
    // Eight steps over 64 frames on entries 0..9; then a fade out the same.
    start({item(kBirthFadeIn, kF, kF + 64, 8, 0, 10),
           item(kBirthFadeOut, kF + 70, kF + 134, 8, 0, 10)});
    ASSERT_EQ(run(kF + 1), 0);
    EXPECT_EQ(pbs_movie_ops(movie), 0u);  // the first frame only snapshots
    for (int32_t f = kF + 1; f <= kF + 64; ++f) {
        ASSERT_EQ(run(f + 1), 0) << f;
        const int level = (f - kF) / 8;
        EXPECT_EQ(pbs_movie_ops(movie), uint32_t(f - kF)) << f;
        // Entry 9 is (9, 246, 100): its red and green at the level.
        EXPECT_EQ(sys_red(9), 9 * level / 8) << f;
        EXPECT_EQ(pbs_movie_sys(movie)[3 * 19 + 1], 246 * level / 8) << f;
        int32_t item = 0, lv = 0;
        pbs_movie_last_fade(movie, &item, &lv);
        EXPECT_EQ(item, 0);
        EXPECT_EQ(lv, level);
    }
    // Level changes only every 8 frames: the system palette changed 8 times.
    EXPECT_EQ(pbs_movie_palette_version(movie), 8u);
    ASSERT_EQ(run(kF + 135), 0);
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(sys_red(k), 0) << k;
        EXPECT_EQ(pbs_movie_sys(movie)[3 * (k + 10) + 1], 0) << k;
        EXPECT_EQ(pbs_movie_god(movie)[4 * k + 3], 1) << k;
    }
    EXPECT_EQ(sys_red(10), 0);  // never touched
}

TEST_F(PbsMovieTest, AFadeOfManyStepsKeepsItsColoursWhole) {
    // 200 steps: a component times the level passes 32,767 from level 129
    // on (255 x 150 = 38,250); the level's colour is still component x
    // level / steps, as the game's fade has it.
    start({item(kBirthFadeIn, kF, kF + 200, 200, 0, 1)});
    ASSERT_EQ(run(kF + 151), 0);
    EXPECT_EQ(pbs_movie_sys(movie)[3 * 10 + 1], 255 * 150 / 200);
    EXPECT_EQ(pbs_movie_sys(movie)[3 * 10 + 2], 100 * 150 / 200);
}

TEST_F(PbsMovieTest, ATextIsDrawnAtItsFirstFrameAndWipedAtItsLastOrDrawnEveryFrame) {
    // A centred text with a shadow in colour 230 + 10 over picture 130,
    // which is shown 20 rows down.
    const BirthItem text =
        in_rect(item(kBirthText, kF + 3, kF + 6, 139, 1, 0x111, 230), 0, 20, 16, 28);
    start({item(kBirthSetFont, kF, kF, 8), item(kBirthLoadClut, kF, kF, 129, 230, 5),
           item(kBirthLoadPicture, kF, kF, 130),
           item(kBirthSwapAndShow, kF + 1, kF + 1, 0, 4, 0, -20), text,
           in_rect(item(kBirthText, kF + 8, kF + 9, 139, 3, 0x402, 231), 4, 0, kW, 10)});
    ASSERT_EQ(run(kF + 3), 0);
    EXPECT_TRUE(spy.drawn.empty());
    EXPECT_EQ(pixel(5, 23), pic_pixel(2, 5, 3));
    ASSERT_EQ(run(kF + 3, 4, 1), 0);  // the text's palette half: entries 230, 231
    EXPECT_EQ(sys_red(230), 200);
    EXPECT_EQ(sys_red(231), 201);
    EXPECT_TRUE(spy.drawn.empty());
    ASSERT_EQ(run(kF + 4), 0);
    // "Dawn": 12 x 5, centred: x = (16 - 12) / 2, y = 20 + (28 - 5 - 20) / 2;
    // its shadow (colour 241, index 201) first, one pixel right and down:
    // the port word of SetFont (18) draws only that one.
    ASSERT_EQ(spy.drawn.size(), 2u);
    EXPECT_EQ(spy.drawn[0].x, 3);
    EXPECT_EQ(spy.drawn[0].y, 22);
    EXPECT_EQ(spy.drawn[0].index, 201);
    EXPECT_EQ(spy.drawn[1].x, 2);
    EXPECT_EQ(spy.drawn[1].y, 21);
    EXPECT_EQ(spy.drawn[1].index, 200);
    EXPECT_EQ(spy.drawn[1].length, 4);
    EXPECT_EQ(pbs_movie_text_shown(movie), 1);
    EXPECT_EQ(pixel(5, 23), 200);
    ASSERT_EQ(run(kF + 6), 0);
    EXPECT_EQ(spy.drawn.size(), 2u);
    // Wiped at the last frame from the picture at the show offset.
    ASSERT_EQ(run(kF + 7), 0);
    EXPECT_EQ(pbs_movie_text_shown(movie), 0);
    EXPECT_EQ(pixel(5, 23), pic_pixel(2, 5, 3));
    EXPECT_EQ(pixel(14, 26), pic_pixel(2, 14, 6));
    // A left-aligned text of every frame without a shadow: once a frame.
    ASSERT_EQ(run(kF + 10), 0);
    ASSERT_EQ(spy.drawn.size(), 4u);
    EXPECT_EQ(spy.drawn[2].x, 4);
    EXPECT_EQ(spy.drawn[3].x, 4);
    EXPECT_EQ(spy.drawn[3].index, 201);
    EXPECT_EQ(pbs_movie_text_shown(movie), 3);
}

TEST_F(PbsMovieTest, TheStartRefusesWhatItCannotPlay) {
    struct Case {
        const char *what;
        std::vector<BirthItem> items;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"font 4",
         {item(kBirthLoadClut, kF, kF, 129), item(kBirthSetFont, kF, kF, 4)},
         "the script: SetFont of a font id other than 3 or 8 (1, 4) at frame 1000 item 0"},
        {"table 131",
         {item(kBirthLoadClut, kF, kF, 131)},
         "the script: LoadClut of an unknown table (0, 131) at frame 1000 item 0"},
        {"a fade of 0 ticks a step",
         {item(kBirthFadeIn, kF, kF + 3, 8, 0, 10)},
         "the script: a fade the replica does not hold (0, 0) at frame 1000 item 0"},
        {"picture 136",
         {item(kBirthLoadPicture, kF, kF, 136)},
         "the script: a picture the store does not hold (0, 136) at frame 1000 item 0"},
        {"picture at another base",
         {item(kBirthLoadPicture, kF, kF, 128, 0, 5)},
         "the script: a picture the store does not hold (0, 128) at frame 1000 item 0"},
        {"the version text",
         {item(kBirthText, kF, kF, 139, 9191, 1, 5)},
         "the script: a text the replica does not hold (0, 9191) at frame 1000 item 0"},
        {"a text into the back port",
         {item(kBirthText, kF, kF, 139, 1, 0x801, 5)},
         "the script: a text the replica does not hold (0, 2049) at frame 1000 item 0"},
        {"another list",
         {item(kBirthText, kF, kF, 137, 1, 1, 5)},
         "the script: a text the replica does not hold (0, 137) at frame 1000 item 0"},
        {"swap of entries from 237",
         {item(kBirthSwapAndShow, kF, kF, 237)},
         "the script: SwapAndShow's entries (0, 237) at frame 1000 item 0"},
        {"a dissolve",
         {item(12, kF, kF)},
         "the script: an item type the replica does not hold (0, 12) at frame 1000 item 0"},
    };
    for (const Case &c : cases) {
        in.items = c.items.data();
        in.item_count = static_cast<int32_t>(c.items.size());
        BirthMovie *m = nullptr;
        EXPECT_EQ(pbs_movie_init(&m, &in), -1) << c.what;
        EXPECT_EQ(m, nullptr) << c.what;
        EXPECT_EQ(std::string(pbs_movie_init_message()), c.message) << c.what;
    }
    const std::vector<BirthItem> one = {item(kBirthSetFont, kF, kF, 3)};
    in.items = one.data();
    in.item_count = 1;
    auto refused = [&](const char *what, auto change) {
        BirthStartInputs saved = in;
        change(in);
        BirthMovie *m = nullptr;
        EXPECT_EQ(pbs_movie_init(&m, &in), -1) << what;
        EXPECT_STREQ(pbs_movie_init_message(), "the start's inputs are refused") << what;
        in = saved;
    };
    refused("no items", [](BirthStartInputs &i) { i.item_count = 0; });
    refused("129 items", [](BirthStartInputs &i) { i.item_count = 129; });
    refused("left not 0", [](BirthStartInputs &i) { i.client_left = 1; });
    refused("empty client", [](BirthStartInputs &i) { i.client_bottom = 0; });
    refused("a short palette", [](BirthStartInputs &i) { i.movie_palette_bytes = 943; });
    refused("no god log", [](BirthStartInputs &i) { i.god_log = nullptr; });
    refused("257 god entries", [](BirthStartInputs &i) { i.god_count = 257; });
    refused("realized without mapping", [](BirthStartInputs &i) { i.mapping = nullptr; });
    refused("no draw function", [](BirthStartInputs &i) { i.text.draw = nullptr; });
    pbs_assets_close();
    refused("a closed store", [](BirthStartInputs &) {});
}

TEST_F(PbsMovieTest, FailuresWhileRunningAreFinalAndNamed) {
    // Colour number 10 (p4 0) cannot be drawn; a swap of an empty port.
    struct Case {
        const char *what;
        std::vector<BirthItem> items;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"text colour 10",
         {item(kBirthSetFont, kF, kF, 3), item(kBirthText, kF + 2, kF + 4, 139, 1, 1, 0)},
         "GetColorIndexRGB of colour 10"},
        {"a swap of a port without a picture",
         {item(kBirthSwapAndShow, kF + 1, kF + 1, 0, 4)},
         "SwapAndShow of a port without a picture (0, 0) at frame 1001 item 0"},
        {"a LoadClut past the palette copy",
         {item(kBirthLoadClut, kF, kF, 129, 235, 5)},
         "LoadClut outside its blocks (2, 237) at frame 1000 item 0"},
        {"a text before any font",
         {item(kBirthText, kF, kF + 4, 139, 1, 1, 5)},
         "the current font index (99, 0) at frame 1000 item 0"},
    };
    for (const Case &c : cases) {
        in.font_index = 99;
        BirthMovie *m = nullptr;
        in.items = c.items.data();
        in.item_count = static_cast<int32_t>(c.items.size());
        ASSERT_EQ(pbs_movie_init(&m, &in), 0) << c.what << pbs_movie_init_message();
        EXPECT_EQ(pbs_movie_run_to(m, pbs_pos_frame(kF + 5)), -1) << c.what;
        EXPECT_EQ(std::string(pbs_movie_message(m)).rfind(c.message, 0), 0u)
            << c.what << ": " << pbs_movie_message(m);
        EXPECT_EQ(pbs_movie_run_to(m, pbs_pos_frame(kF + 6)), -1) << c.what;
        pbs_movie_free(m);
    }
}

TEST_F(PbsMovieTest, ATallWindowPlaysFullHeightItemsInItsTop320Rows) {
    in.client_bottom = 400;
    client.assign(size_t(kW) * 400, 7);
    in.client_pixels = client.data();
    // A picture shown from y = -316: its rows 0..3 land at rows 316..319.
    start({item(kBirthLoadPicture, kF, kF, 131), item(kBirthSwapAndShow, kF, kF, 0, 0, 0, -316)});
    ASSERT_EQ(run(kF + 1), 0);
    EXPECT_EQ(pixel(0, 316), pic_pixel(3, 0, 0));
    EXPECT_EQ(pixel(3, 319), pic_pixel(3, 3, 3));
    EXPECT_EQ(pixel(3, 320), 7);
    EXPECT_EQ(pixel(3, 323), 7);
}

TEST_F(PbsMovieTest, FindingTheGamesStepsInTheScript) {
    start({item(kBirthFadeIn, kF, kF + 16, 8, 0, 10), item(kBirthSetFont, kF, kF, 3),
           item(kBirthText, kF, kF + 4, 139, 1, 0x101, 5), item(kBirthLoadPicture, kF, kF, 130),
           item(kBirthSwapAndShow, kF + 2, kF + 2, 0, 4, 1)});
    BirthPosition p;
    ASSERT_EQ(pbs_movie_find(movie, pbs_pos_frame(kF), kBirthFadeIn, -1, &p), 0);
    EXPECT_EQ(p.item, 0);
    ASSERT_EQ(pbs_movie_find(movie, pbs_pos_frame(kF), kBirthText, 0, &p), 0);
    EXPECT_EQ(p.item, 2);
    EXPECT_EQ(pbs_movie_find(movie, BirthPosition{kF, 2, 1}, kBirthText, 0, &p), -1);
    ASSERT_EQ(pbs_movie_find(movie, pbs_pos_frame(kF), kBirthLoadPicture, 130, &p), 0);
    EXPECT_EQ(p.item, 3);
    EXPECT_EQ(pbs_movie_find(movie, pbs_pos_frame(kF), kBirthLoadPicture, 131, &p), -1);
    EXPECT_EQ(pbs_movie_find(movie, pbs_pos_frame(kF + 1), kBirthFadeIn, -1, &p), -1);
    ASSERT_EQ(pbs_movie_find(movie, pbs_pos_frame(kF + 1), kBirthFadeIn, 0, &p), 0);
    // The palette steps: the text at its first frame; the fade from kF + 1;
    // the swap with p3 = 1.
    ASSERT_EQ(pbs_movie_next_op(movie, pbs_pos_frame(kF), &p), 0);
    EXPECT_EQ(pbs_pos_cmp(p, BirthPosition{kF, 2, 1}), 0);
    EXPECT_EQ(pbs_movie_next_op(movie, BirthPosition{kF, 2, 1}, &p), -1);
    ASSERT_EQ(pbs_movie_next_op(movie, pbs_pos_frame(kF + 2), &p), 0);
    EXPECT_EQ(pbs_pos_cmp(p, BirthPosition{kF + 2, 0, 1}), 0);
    ASSERT_EQ(pbs_movie_next_op(movie, BirthPosition{kF + 2, 0, 1}, &p), 0);
    EXPECT_EQ(pbs_pos_cmp(p, BirthPosition{kF + 2, 4, 1}), 0);
    EXPECT_EQ(pbs_movie_inert_rest(movie, BirthPosition{kF + 2, 4, 1}), 0);
    EXPECT_EQ(pbs_movie_inert_rest(movie, BirthPosition{kF + 3, 0, 1}), 1);
    EXPECT_EQ(pbs_movie_inert_rest(movie, BirthPosition{kF + 4, 1, 0}), 0);  // the text's wipe
    EXPECT_EQ(pbs_movie_inert_rest(movie, BirthPosition{kF + 20, 0, 0}), 1);
    EXPECT_EQ(pbs_movie_item_count(movie), 5);
    EXPECT_EQ(pbs_movie_item(movie, 5), nullptr);
    EXPECT_EQ(pbs_movie_item(movie, 4)->type, kBirthSwapAndShow);
}

}  // namespace pbs_movie_test_cpp
