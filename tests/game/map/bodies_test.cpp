// The finishing of a world: bodies numbered by size (with more bodies than
// the game's table held), zone links, site values and the polar rows,
// held against the plain model on random maps and on the shapes the rules
// single out; the buffer rectangles.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_mem.h"
#include "tests/game/map/map_kit.h"

namespace bodies_test_cpp {

using namespace gv;

class BodiesTest : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        watch(FR_RandomBelow, {2});
        water = code_of(10);
        land = code_of(2);
    }
    // LabelBodiesAndFinalizeMap on the buffer as it is, and the model on a
    // copy of it, compared.
    WorldModel finish_both(uint16_t srand_seed, int16_t world_seed) {
        WorldModel m = seed_world(srand_seed, world_seed, {0, 0, 0, 0});
        m.buffer = layers();
        const size_t from = calls().size();
        call_c(kSite, LabelBodiesAndFinalizeMap);
        m.finish();
        EXPECT_TRUE(layers() == m.buffer) << "the layer buffer";
        EXPECT_EQ(body_sizes(), m.body_sizes);
        EXPECT_EQ(site_counts(), m.site_counts);
        EXPECT_EQ(land_links(), m.land_links);
        EXPECT_EQ(sea_links(), m.sea_links);
        EXPECT_EQ(visibility(), m.visibility);
        EXPECT_EQ(draws_asked(from), m.draws.asked);
        return m;
    }
    static int body(int x, int y) { return layer(x, y + 50); }
    // The words after g_bodySizes (the game state that follows the table).
    static std::vector<uint16_t> after_sizes() {
        std::vector<uint16_t> w;
        for (int i = 0; i < 16; ++i) w.push_back(mem_rd16(fp_add(g_bodySizes.addr, 256 + 2 * i)));
        return w;
    }
    uint8_t water = 0;
    uint8_t land = 0;
};

// Random maps of every share of water: the game and the model agree in the
// body numbers, sizes, labels, zone links, site values and polar rows.
TEST_F(BodiesTest, RandomMapsAreFinishedAsThePlainModelFinishesThem) {
    std::mt19937 rng(0xB0D1E5);
    const std::vector<uint8_t> codes = {1, 2, 3, 6, 7, 9, 10, 11, 12, 13, 14, 15};
    for (const int water_percent : {5, 35, 60, 90}) {
        SCOPED_TRACE(water_percent);
        // Blobs: a coarse random grid blurred by a random square's choice.
        for (int y = 0; y < 50; ++y) {
            for (int x = 0; x < 80; ++x) {
                const uint32_t coarse = (static_cast<uint32_t>(x / 5) * 7919u +
                                         static_cast<uint32_t>(y / 4) * 104729u + rng() % 3) %
                                        100u;
                const bool wet = static_cast<int>(coarse) < water_percent || rng() % 100 < 4;
                set_layer(x, y, wet ? water : codes[1 + rng() % (codes.size() - 1)]);
            }
        }
        for (int i = 0; i < 128; ++i) g_bodySizes[i] = static_cast<int16_t>(rng());
        finish_both(static_cast<uint16_t>(rng()), static_cast<int16_t>(rng() & 0x7FFF));
    }
}

// A hundred single-square lakes (more than the 63 labels the game ranked):
// each lake gets its own label, the first 14 in the scan the numbers 1..14
// and the rest 15; the table holds their sizes and nothing past it changes.
// The table need not start at zero.
TEST_F(BodiesTest, AHundredLakesAreNumberedWithoutWritingPastTheTable) {
    fill_terrain(land);
    std::vector<std::pair<int, int>> lakes;
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i) lakes.push_back({3 + 7 * i, 2 + 5 * j});
    for (const auto &[x, y] : lakes) set_layer(x, y, water);
    for (int i = 0; i < 128; ++i) g_bodySizes[i] = 0x1234;
    const std::vector<uint16_t> after = after_sizes();

    finish_both(0x0100, 0x0200);

    EXPECT_EQ(after_sizes(), after);
    // Lakes in the order of the scan, row by row.
    for (size_t k = 0; k < lakes.size(); ++k) {
        const auto [x, y] = lakes[k];
        EXPECT_EQ(body(x, y), k < 14 ? static_cast<int>(k) + 1 : 15) << "lake " << k;
        EXPECT_EQ(g_tileVisibility[x][y].get(), k + 1) << "the label of lake " << k;
    }
    EXPECT_EQ(body(0, 10), 1);
    EXPECT_EQ(g_bodySizes[0], 0);
    EXPECT_EQ(g_bodySizes[1], 4000 - 100);
    for (int k = 2; k <= 14; ++k) {
        EXPECT_EQ(g_bodySizes[k], 0) << k;
    }
    EXPECT_EQ(g_bodySizes[15], 1);
    EXPECT_EQ(g_bodySizes[64], 0);
    for (int k = 65; k <= 79; ++k) {
        EXPECT_EQ(g_bodySizes[k], 1) << k;
    }
    // The raw counts of labels 16..63: one lake each.
    for (int k = 80; k < 128; ++k) {
        EXPECT_EQ(g_bodySizes[k], 1) << k;
    }
}

// More lakes than a label byte holds: each lake still has a label of its
// own (the byte keeps its low eight bits), the first 14 are numbered 1..14
// and the rest 15, and nothing past the table is written.
TEST_F(BodiesTest, MoreLakesThanALabelByteHoldsAreNumberedAlike) {
    fill_terrain(land);
    std::vector<std::pair<int, int>> lakes;
    for (int j = 0; j < 12; ++j)
        for (int i = 0; i < 26; ++i) lakes.push_back({1 + 3 * i, 2 + 4 * j});
    for (const auto &[x, y] : lakes) set_layer(x, y, water);
    ASSERT_GT(lakes.size(), 255u);
    const std::vector<uint16_t> after = after_sizes();
    finish_both(0x0101, 0x0202);
    EXPECT_EQ(after_sizes(), after);
    for (size_t k = 0; k < lakes.size(); ++k) {
        const auto [x, y] = lakes[k];
        EXPECT_EQ(body(x, y), k < 14 ? static_cast<int>(k) + 1 : 15) << "lake " << k;
        EXPECT_EQ(g_tileVisibility[x][y].get(), static_cast<uint8_t>(k + 1)) << "lake " << k;
    }
    for (int k = 65; k < 128; ++k) {
        EXPECT_EQ(g_bodySizes[k], 1) << k;
    }
}

TEST_F(BodiesTest, TheShapesOfIslands) {
    struct Case {
        const char *what;
        std::vector<std::string> rows;
        int x0, y0;
        // Squares and the body number each must get; the size of body 1.
        std::vector<std::array<int, 3>> want;
        int size1;
        bool across_seam = false;  // the rows drawn at column 78 too
    };
    const std::vector<Case> cases = {
        {"a U whose arms meet below is one island",
         {"#.....#", "#.....#", "#.....#", "#######"},
         20,
         20,
         {{20, 20, 1}, {26, 20, 1}, {23, 23, 1}},
         13},
        {"of two islands of one size the first in the scan gets the lower number",
         {"......###", ".........", ".........", "###......"},
         30,
         10,
         {{36, 10, 1}, {30, 13, 2}},
         3},
        {"an island across the seam without another bridge is two",
         {"##"},
         0,
         25,
         {{0, 25, 1}, {1, 25, 1}, {78, 25, 2}, {79, 25, 2}},
         2,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fill_terrain(water);
        draw_terrain(c.rows, c.x0, c.y0, {{'#', land}, {'.', water}});
        if (c.across_seam) draw_terrain(c.rows, 78, c.y0, {{'#', land}});
        finish_both(0x0303, 0x0404);
        for (const auto &[x, y, b] : c.want) {
            EXPECT_EQ(body(x, y), b) << x << ", " << y;
        }
        EXPECT_EQ(g_bodySizes[1], c.size1);
    }
}

// Twenty islands of 1 to 20 squares: the 14 largest are numbered 1..14 by
// size, the six smallest share 15, whose size is 1.
TEST_F(BodiesTest, SmallIslandsShareTheLastNumber) {
    fill_terrain(water);
    for (int k = 1; k <= 20; ++k) {
        // Island k: k squares in a row, rows apart.
        const int y = 2 + 2 * ((k - 1) % 23);
        const int x0 = k <= 23 ? 2 : 40;
        for (int i = 0; i < k; ++i) set_layer(x0 + i, y, land);
    }
    finish_both(0x0505, 0x0606);
    for (int k = 1; k <= 20; ++k) {
        const int y = 2 + 2 * ((k - 1) % 23);
        const int number = k >= 7 ? 21 - k : 15;
        EXPECT_EQ(body(2, y), number) << "island of " << k;
        if (k >= 7) {
            EXPECT_EQ(g_bodySizes[number], k);
        }
    }
    EXPECT_EQ(g_bodySizes[15], 1);
}

TEST_F(BodiesTest, ZoneLinksAtTheirLimits) {
    // Land all over but for the four anchor squares of zone (5, 5): that zone
    // gets no land link though land fills the rest of it.
    fill_terrain(land);
    for (const int x : {21, 22})
        for (const int y : {21, 22}) set_layer(x, y, water);
    finish_both(0x0707, 0x0808);
    EXPECT_EQ(land_links()[13 * 5 + 5], 0);
    EXPECT_NE(land_links()[13 * 4 + 5], 0);
    // The seam's sea links stand on land too.
    const std::array<uint8_t, 260> sea = sea_links();
    EXPECT_EQ(sea[5], 0xE0);
    EXPECT_EQ(sea[13 * 19 + 5], 0x0E);
    EXPECT_EQ(sea[0], 0x60);
    EXPECT_EQ(sea[11], 0xC0);
    EXPECT_EQ(sea[13 * 19], 0x0C);
    EXPECT_EQ(sea[13 * 19 + 11], 0x06);
    EXPECT_EQ(sea[13 * 7 + 4], 0);

    // Water all over: the sea zones of row 12 get no link, neither their
    // own nor one back from row 11.
    fill_terrain(water);
    finish_both(0x0909, 0x0A0A);
    for (int zx = 0; zx < 20; ++zx) {
        EXPECT_EQ(sea_links()[13 * zx + 12], 0) << zx;
    }
    EXPECT_EQ(sea_links()[13 * 7 + 4], 0xFF);
}

// The site values of the squares at the map's edge are not written; a
// valued square counts for its land body.
TEST_F(BodiesTest, SiteValuesLeaveTheEdgeAndCountByBody) {
    fill_terrain(land);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 80; ++x) {
            set_layer(x + 80, y, 0x77);
            set_layer(x + 80, y + 50, 0x66);
        }
    finish_both(0x0B0B, 0x0C0C);
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 80; ++x) {
            const bool edge = x < 2 || x > 77 || y < 2 || y > 47;
            if (edge) {
                EXPECT_EQ(layer(x + 80, y), 0x77) << x << ", " << y;
                EXPECT_EQ(layer(x + 80, y + 50), 0x66) << x << ", " << y;
            } else {
                EXPECT_GE(layer(x + 80, y), 8);
                EXPECT_EQ(layer(x + 80, y + 50), layer(x + 80, y));
            }
        }
    }
    EXPECT_EQ(g_bodyCitySiteCounts[1], 76 * 46);
}

TEST_F(BodiesTest, ThePolarRowsDrawTheirEightyNumbersLast) {
    fill_terrain(water);
    const size_t from = calls().size();
    finish_both(0x0D0D, 0x0E0E);
    EXPECT_EQ(draws_asked(from), std::vector<int16_t>(80, 80));
    for (int x = 0; x < 80; ++x) {
        for (const int y : {0, 49}) {
            EXPECT_TRUE(layer(x, y) == 15 || layer(x, y) == 7);
        }
        for (const int y : {1, 48}) {
            EXPECT_TRUE(layer(x, y) == water || layer(x, y) == 7);
        }
    }
}

class BufferRectTest : public MapTest {};

TEST_F(BufferRectTest, FillsCopiesAndOutlines) {
    std::vector<uint8_t> all(64000);
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(i * 13 + 5);
    auto at = [&all](int x, int y) -> uint8_t & { return all[static_cast<size_t>(320 * y + x)]; };

    set_layers(all);
    call_c(kSite, FillScreenBufferRect, int16_t{10}, int16_t{3}, int16_t{7}, int16_t{0},
           int16_t{0x1FF});
    EXPECT_EQ(layers(), all) << "no rows";
    call_c(kSite, FillScreenBufferRect, int16_t{10}, int16_t{3}, int16_t{7}, int16_t{2},
           int16_t{0x1FF});
    call_c(kSite, FillScreenBufferRect, int16_t{100}, int16_t{150}, int16_t{8}, int16_t{3},
           int16_t{-2});
    for (int y = 3; y < 5; ++y)
        for (int x = 10; x < 17; ++x) at(x, y) = 0xFF;
    for (int y = 150; y < 153; ++y)
        for (int x = 100; x < 108; ++x) at(x, y) = 0xFE;
    EXPECT_EQ(layers(), all);

    // A width of 6 copies one group of four bytes a row.
    call_c(kSite, CopyScreenBufferRect, int16_t{0}, int16_t{0}, int16_t{6}, int16_t{2},
           int16_t{200}, int16_t{10});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) at(200 + x, 10 + y) = at(x, y);
    EXPECT_EQ(layers(), all);
    // Overlapping to the right: each group is read after the one before
    // was written.
    call_c(kSite, CopyScreenBufferRect, int16_t{40}, int16_t{60}, int16_t{8}, int16_t{1},
           int16_t{42}, int16_t{60});
    for (int g = 0; g < 2; ++g) {
        std::array<uint8_t, 4> group{};
        for (int i = 0; i < 4; ++i) group[static_cast<size_t>(i)] = at(40 + 4 * g + i, 60);
        for (int i = 0; i < 4; ++i) at(42 + 4 * g + i, 60) = group[static_cast<size_t>(i)];
    }
    EXPECT_EQ(layers(), all);

    // The outline leaves the far corner.
    call_c(kSite, DrawScreenBufferRectOutline, int16_t{0}, int16_t{0}, int16_t{79}, int16_t{49},
           int16_t{0});
    for (int x = 0; x < 79; ++x) at(x, 0) = at(x, 49) = 0;
    for (int y = 0; y < 49; ++y) at(0, y) = at(79, y) = 0;
    EXPECT_EQ(layers(), all);
    EXPECT_NE(layer(79, 49), 0);
}

}  // namespace bodies_test_cpp
