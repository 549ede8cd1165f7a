// Global warming: the newspaper first, then the terrain changes of random
// maps held against the plain model for every count; coastal squares by the
// count's limit, the inland pattern, the types that never change, the
// squares the human has seen redrawn and no others, and no number drawn
// after the newspaper.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/win16_defs.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/user/queue.h"
#include "tests/game/map/map_kit.h"

namespace warming_test_cpp {

using namespace gv;

class WarmingTest : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        free_all_slots();
        // The newspaper is shown in a dialog of the game's class on the
        // master palette, and ends at a key.
        make_master_palette();
        register_dialog_class();
        const uint16_t font = w16_GetStockObject(13);  // the system font
        for (int i = 0; i < 30; ++i) g_zanFonts[i] = font;
        call_c(kSite, LoadAdvisors);
        // The square's redraw runs and is recorded in order. No map window:
        // it draws nothing; in the world map report's mode it does not look
        // for units either (a look clears unit marks the model keeps).
        watch(FR_RedrawMapSquare, {2, 2});
        g_mapDrawMode = 2;
        watch(FR_FlushInputEvents, {}, {}, [] { w16_queue_post(0, win16::WM_CHAR, ' ', 0); });
        watch(
            FR_ShowNewspaper, {2},
            [this](const uint32_t *, int) { news_text = read_text(g_messageText.addr); },
            [this] { seed_after_news = g_randSeed.get(); });
    }

    // ApplyGlobalWarming on the map as it is, and the model on a copy.
    void warm_both(int count, int human) {
        WorldModel m(rules(), 0);
        m.buffer = layers();
        m.visibility = visibility();
        g_humanPlayer = static_cast<int16_t>(human);
        const size_t before = calls().size();
        call_c(kSite, ApplyGlobalWarming, static_cast<int16_t>(count));
        std::vector<std::pair<int, int>> redrawn;
        m.warm(count, human, &redrawn);
        EXPECT_TRUE(layers() == m.buffer);
        EXPECT_EQ(visibility(), m.visibility);
        std::vector<std::pair<int, int>> got;
        std::vector<std::string> order;
        for (size_t i = before; i < calls().size(); ++i) {
            const GameCall &c = calls()[i];
            if (c.name == "RedrawMapSquare")
                got.push_back({static_cast<int16_t>(c.args[0]), static_cast<int16_t>(c.args[1])});
            if (c.name == "ShowNewspaper" || c.name == "RedrawMapSquare") order.push_back(c.name);
            // The newspaper of no city.
            if (c.name == "ShowNewspaper") {
                EXPECT_EQ(static_cast<int16_t>(c.args.at(0)), -1);
            }
        }
        EXPECT_EQ(got, redrawn);
        ASSERT_FALSE(order.empty());
        EXPECT_EQ(order.front(), "ShowNewspaper") << "the news comes first";
        EXPECT_EQ(news_text, facts().str("map.text_0354"));
        EXPECT_EQ(g_randSeed.get(), seed_after_news) << "a number drawn after the news";
    }

    std::string news_text;
    uint32_t seed_after_news = 0;
};

// Random maps of all codes, improvements and sightings, every count from the
// first warming to past the eighth, and several humans.
TEST_F(WarmingTest, RandomMapsWarmAsThePlainModelWarmsThem) {
    std::mt19937 rng(0x6A2);
    for (int count = 0; count <= 9; count += 3) {
        SCOPED_TRACE(count);
        std::vector<uint8_t> all(64000);
        for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(rng() % 16);
        // Water in blobs so that coasts of every kind occur.
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 80; ++x)
                if ((x / 3 + y / 2 + static_cast<int>(rng() % 3)) % 4 == 0)
                    all[static_cast<size_t>(320 * y + x)] = code_of(10);
        set_layers(all);
        std::array<uint8_t, 4000> seen{};
        for (uint8_t &s : seen) s = static_cast<uint8_t>(rng());
        set_visibility(seen);
        warm_both(count, static_cast<int>(rng() % 8));
    }
}

// Squares of each type 0..5, each with 0 to 8 water neighbours in a block
// of its own: with the limit 7 - count a square turns coastal from that many
// water neighbours on; off the coast only the squares of the pattern
// (5y + 3x mod 8 equal to the type) change, and types from 4 on never do.
TEST_F(WarmingTest, CoastsByTheLimitAndThePatternInland) {
    const uint8_t water = code_of(10);
    const uint8_t steady = code_of(5);  // a land type warming leaves alone
    for (const int count : {0, 3, 7}) {
        for (int16_t t = 0; t <= 5; ++t) {
            SCOPED_TRACE(::testing::Message() << "count " << count << ", type " << t);
            fill_terrain(steady);
            struct Centre {
                int x, y, n;
            };
            std::vector<Centre> centres;
            for (int a = 0; a < 25; ++a) {
                for (int b = 0; b < 15; ++b) {
                    const Centre c{3 + 3 * a, 3 + 3 * b, (a + b) % 9};
                    set_layer(c.x, c.y, code_of(t));
                    for (int d = 1; d <= c.n; ++d)
                        set_layer(c.x + rules().dir_dx[static_cast<size_t>(d)],
                                  c.y + rules().dir_dy[static_cast<size_t>(d)], water);
                    centres.push_back(c);
                }
            }
            std::array<uint8_t, 4000> none{};
            set_visibility(none);
            warm_both(count, 0);
            int inland_changes = 0;
            for (const Centre &c : centres) {
                const bool coast = t < 4 && c.n >= 7 - count;
                const bool inland = t < 4 && !coast && (5 * c.y + 3 * c.x) % 8 == t;
                inland_changes += inland;
                const uint8_t want = coast    ? (t == 3 ? 11 : 3)
                                     : inland ? (t < 2 ? 14 : 6)
                                              : code_of(t);
                EXPECT_EQ(layer(c.x, c.y), want)
                    << c.x << ", " << c.y << " with " << c.n << " water";
                EXPECT_EQ(g_tileVisibility[c.x][c.y].get(), coast || inland ? 1 : 0);
            }
            if (t < 4 && count < 7) {
                EXPECT_GT(inland_changes, 0);
            }
        }
    }
}

// The neighbours are read unwrapped, as the game read them: west of column
// 0 lies no water (column -1 reads as code 0) however wet column 79 is, and
// east of column 79 lies the site layer of column 0, its bytes read as
// terrain codes.
TEST_F(WarmingTest, NeighboursAcrossTheSeamAreReadUnwrapped) {
    const uint8_t water = code_of(10);
    fill_terrain(code_of(5));
    // (0, 20): water north, south and in the three squares east; the three
    // in column 79 west of it water as well.
    set_layer(0, 20, code_of(1));
    for (const int y : {19, 20, 21}) {
        set_layer(1, y, water);
        set_layer(79, y, water);
    }
    set_layer(0, 19, water);
    set_layer(0, 21, water);
    // (79, 30): land all round on the map, but the site bytes of column 0
    // east of it hold the water code.
    set_layer(79, 30, code_of(1));
    for (const int y : {29, 30, 31}) set_layer(80, y, water);
    std::array<uint8_t, 4000> none{};
    set_visibility(none);
    warm_both(4, 0);  // the limit 3
    // Five water neighbours count at (0, 20): coastal at the limit 3 ...
    EXPECT_EQ(layer(0, 20), 3);
    // ... and three at (79, 30), all of them site bytes.
    EXPECT_EQ(layer(79, 30), 3);
    fill_terrain(code_of(5));
    set_layer(0, 20, code_of(1));
    for (const int y : {19, 20, 21}) set_layer(79, y, water);
    set_visibility(none);
    warm_both(4, 0);
    EXPECT_NE(layer(0, 20), 3) << "the wrapped neighbours counted";
}

// A coastal square loses its irrigation and mine, and the human's copy of
// them stays; a changed square is redrawn only where the human has seen it.
TEST_F(WarmingTest, CoastsLoseIrrigationAndMinesAndOnlySeenSquaresAreRedrawn) {
    fill_terrain(code_of(10));
    set_layer(20, 20, code_of(1));
    set_layer(30, 20, code_of(1));
    for (const int x : {20, 30}) {
        set_layer(x, 120, 0x0F);
        set_layer(x, 170, 0x0F);
        set_layer(x + 80, 120, 0x0F);
    }
    std::array<uint8_t, 4000> seen{};
    seen[50 * 20 + 20] = 1 << 5;
    seen[50 * 30 + 20] = 1 << 4;
    set_visibility(seen);
    warm_both(0, 5);
    EXPECT_EQ(layer(20, 20), 3);
    EXPECT_EQ(layer(20, 120), 0x09);
    EXPECT_EQ(layer(20, 170), 0x0F);
    EXPECT_EQ(layer(100, 120), 0x0F);
    std::vector<GameCall> redraws;
    for (const GameCall &c : calls())
        if (c.name == "RedrawMapSquare") redraws.push_back(c);
    EXPECT_EQ(redraws, (std::vector<GameCall>{{"RedrawMapSquare", {20, 20}}}));
    EXPECT_EQ(g_tileVisibility[20][20].get(), (1 << 5) | 1);
    EXPECT_EQ(g_tileVisibility[30][20].get(), (1 << 4) | 1);
}

}  // namespace warming_test_cpp
