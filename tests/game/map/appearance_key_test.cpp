// The appearance key of a map square and its two readers: a table of the
// neighbourhoods that tell the key's fields apart, the village pattern, and
// random worlds against a plain model of the key.
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "tests/game/map/picture_kit.h"

namespace appearance_key_test_cpp {

constexpr int kOcean = 10, kRiver = 11, kShield = 2, kPlain = 1, kHill = 3;
constexpr int kCity = 0x01, kIrr = 0x02, kMine = 0x04, kRoad = 0x08, kRail = 0x10, kFort = 0x20,
              kPoll = 0x40, kRiverMark = 0x80;

class AppearanceKeyTest : public PictureTest {
  protected:
    void SetUp() override {
        PictureTest::SetUp();
        // No villages unless a test asks for them.
        bar_villages(true);
    }
    // HasHut refuses a square whose visibility bit 0 is set, so filling all 80 x 50 squares with 1
    // keeps the village bit out of the expected keys.
    static void bar_villages(bool barred) {
        for (int x = 0; x < 80; ++x)
            for (int y = 0; y < 50; ++y) gv::g_tileVisibility[x][y] = barred ? 1 : 0;
    }
    uint32_t key(int x, int y) {
        return call_c(kSite, ComputeTileAppearanceKey, int16_t(x), int16_t(y));
    }
    // The key without its special-resource bit, which follows the accessors'
    // position pattern: checked here, then left out of the tables.
    uint32_t plain_key(int x, int y) {
        const uint32_t k = key(x, y);
        EXPECT_EQ((k >> 2) & 1u, uint32_t(special(world.terrain(x, y), x, y))) << x << "," << y;
        return k & ~4u;
    }
    // The neighbour of (x, y) in direction d, the column wrapped.
    static std::pair<int, int> step(int x, int y, int d) {
        // Adding 80 first keeps the remainder from going negative: column -1 becomes 79 and column
        // 80 becomes 0. The row is not wrapped, so a caller that writes to the result must pick a
        // neighbour on the map.
        return {(x + gv::g_dirDX[d] + 80) % 80, y + gv::g_dirDY[d]};
    }
    void terrain_toward(int x, int y, const std::vector<int> &dirs, int t) {
        for (int d : dirs) {
            auto [nx, ny] = step(x, y, d);
            world.set_terrain(nx, ny, t);
        }
    }
};

// Directions: 1 N, 2 NE, 3 E, 4 SE, 5 S, 6 SW, 7 W, 8 NW.
TEST_F(AppearanceKeyTest, NeighbourhoodsGiveTheirFields) {
    struct Case {
        const char *what;
        int terrain;
        std::vector<int> land;  // directions of kPlain neighbours (ocean squares)
        int x, y;
        uint32_t want;
    };
    // In the keys for ocean, bit 30 marks the sea, bits 27 to 29 hold the class and bits 4 to 12
    // the pattern, which is filled for class 0 alone. Land to the west gives the pattern 0x101,
    // since that direction is stored twice, hence 0x1010 in the key.
    const Case cases[] = {
        {"open sea", kOcean, {}, 10, 10, 0x40000000},
        {"ringed by land: class 0, all nine pattern bits",
         kOcean,
         {1, 2, 3, 4, 5, 6, 7, 8},
         10,
         10,
         0x40001FF0},
        {"land N NE E: class 3", kOcean, {1, 2, 3}, 10, 10, 0x58000000},
        {"land E SE S: class 1", kOcean, {3, 4, 5}, 10, 10, 0x48000000},
        {"land S SW W: class 4", kOcean, {5, 6, 7}, 10, 10, 0x60000000},
        {"land W NW N: class 2", kOcean, {7, 8, 1}, 10, 10, 0x50000000},
        {"land NW N NE E SE: class 5", kOcean, {8, 1, 2, 3, 4}, 10, 10, 0x68000000},
        {"land SE S SW W NW: class 6", kOcean, {4, 5, 6, 7, 8}, 10, 10, 0x70000000},
        {"land N only: class 0, pattern bit 6", kOcean, {1}, 10, 10, 0x40000040},
        {"land W only: pattern bits 4 and 12", kOcean, {7}, 10, 10, 0x40001010},
        // Row -1 and column 79 of the wrap: the northern neighbours read
        // outside the map and never count as land, whatever their type.
        {"top row, open sea", kOcean, {}, 0, 0, 0x40000000},
        {"bottom row, open sea", kOcean, {}, 79, 49, 0x40000000},
        {"column 0, land across the wrap to the west", kOcean, {7}, 0, 20, 0x40001010},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        world.fill_terrain(kOcean);
        world.set_terrain(c.x, c.y, c.terrain);
        terrain_toward(c.x, c.y, c.land, kPlain);
        EXPECT_EQ(plain_key(c.x, c.y), c.want);
        world.fill_terrain(kOcean);
    }
}

TEST_F(AppearanceKeyTest, RiverAndSameTerrainSides) {
    struct Case {
        const char *what;
        int terrain;  // of the square at (10, 10)
        int around;   // of all other squares
        int north;    // of the north neighbour
        int real;     // the square's real improvement bits
        uint32_t want;
    };
    // The north side lands in a different bit for each kind of square: 26 for ocean, 23 for a
    // river, 24 for other land. The ocean case also has 0x40, because a river counts as land in
    // the coast pattern.
    const Case cases[] = {
        {"ocean, river to the north: bit 26", kOcean, kOcean, kRiver, 0, 0x44000040},
        {"river, ocean to the north: bit 23", kRiver, kPlain, kOcean, 0, 0x10800000},
        {"river, river to the north: bit 23", kRiver, kPlain, kRiver, 0, 0x10800000},
        {"river with its course mark: bit 27", kRiver, kPlain, kPlain, kRiverMark, 0x18000000},
        {"land, same terrain to the north: bit 24", kPlain, kHill, kPlain, 0, 0x01000000},
        {"land, other terrain all round", kPlain, kHill, kHill, 0, 0x00000000},
        {"land, same terrain all round: bits 24..27", kPlain, kPlain, kPlain, 0, 0x0F000000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        world.fill_terrain(c.around);
        world.set_terrain(10, 10, c.terrain);
        world.set_terrain(10, 9, c.north);
        world.set_real(10, 10, c.real);
        EXPECT_EQ(plain_key(10, 10), c.want);
        world.set_real(10, 10, 0);
    }
}

TEST_F(AppearanceKeyTest, ShieldPatternFollowsThePosition) {
    world.fill_terrain(kHill);
    struct Case {
        int x, y;
        bool shield;
    };
    // The pattern holds where (x + y) % 4 is 0 or 3: 1,2 has the sum 3 and passes, 1,1 has the sum
    // 2 and does not.
    for (Case c : {Case{0, 0, true}, Case{1, 2, true}, Case{0, 1, false}, Case{1, 1, false},
                   Case{2, 2, true}, Case{3, 0, true}, Case{2, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        world.set_terrain(c.x, c.y, kShield);
        EXPECT_EQ(plain_key(c.x, c.y), c.shield ? 0x00800000u : 0u);
        // Back to hill, or the next shield square could touch this one and gain a same-terrain
        // bit, as 0,1 and 1,1 would.
        world.set_terrain(c.x, c.y, kHill);
    }
}

TEST_F(AppearanceKeyTest, KnownImprovementsByDrawMode) {
    world.fill_terrain(kHill);
    world.set_terrain(10, 10, kPlain);
    struct Case {
        const char *what;
        int known;
        uint16_t mode;
        uint32_t want;
    };
    // Plain among hills has no terrain bits, so the values show the improvements alone: irrigation
    // is bit 29, pollution bit 22, mine bit 3 and fort bit 0. The road kind in bits 20 and 21 is 2
    // for road and 3 for railroad.
    const Case cases[] = {
        {"irrigation", kIrr, 0, 0x20000000},
        {"irrigation under a city is not shown", kIrr | kCity, 0, 0},
        {"mine", kMine, 0, 0x8},
        {"mine under a city is shown", kMine | kCity, 0, 0x8},
        {"terrain-only view: no irrigation, no mine", kIrr | kMine | kFort | kPoll, 1, 0x400001},
        {"world map report: no irrigation, no mine", kIrr | kMine | kFort | kPoll, 2, 0x400001},
        {"railroad bit without road gives no road kind", kRail, 0, 0},
        {"road without connections", kRoad, 0, 0x00200000},
        {"railroad without connections", kRoad | kRail, 0, 0x00300000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        world.set_known(10, 10, c.known);
        gv::g_mapDrawMode = c.mode;
        EXPECT_EQ(plain_key(10, 10), c.want);
    }
}

TEST_F(AppearanceKeyTest, RoadConnections) {
    world.fill_terrain(kPlain);
    struct Case {
        const char *what;
        int x, own;
        int dir, neighbour_known, neighbour_real;
        uint32_t want;
    };
    // Direction d has its pair of bits at 20 - 2d: north at 18, south-west at 8, north-west at 4.
    // The pair is 2 when a road is read at the neighbour, and 3 when in addition both squares have
    // a railroad or a city; 3 << 8 gives the 0x300 of the south-west case.
    const Case cases[] = {
        {"road, road to the north: pair 2", 10, kRoad, 1, kRoad, 0, 0x00280000},
        {"railroad, city with road to the north: pair 3", 10, kRoad | kRail, 1, kRoad | kCity, 0,
         0x003C0000},
        {"road, railroad to the north: pair 2", 10, kRoad, 1, kRoad | kRail, 0, 0x00280000},
        {"city with road, railroad to the south-west: pair 3", 10, kRoad | kCity, 6, kRoad | kRail,
         0, 0x00200300},
        {"road, road to the north-west: pair 2 in bits 4..5", 10, kRoad, 8, kRoad, 0, 0x00200020},
        // Column 0: the western neighbour is read at column -1, which is the
        // real improvement layer's column 79: an unseen road shows.
        {"column 0, unseen real road in column 79", 0, kRoad, 7, 0, kRoad, 0x00200080},
        {"column 0, known road in column 79 that is gone", 0, kRoad, 7, kRoad, 0, 0x00200000},
        // Column 79: the eastern neighbour is read at column 80, beyond the
        // known layer: no connection eastward ever.
        {"column 79, road in column 0", 79, kRoad, 3, kRoad, kRoad, 0x00200000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        world.set_known(c.x, 10, c.own);
        // step wraps the column, so the edge cases put their neighbour at the far side of the map,
        // while the key's own reading of roads does not wrap.
        auto [nx, ny] = step(c.x, 10, c.dir);
        world.set_known(nx, ny, c.neighbour_known);
        world.set_real(nx, ny, c.neighbour_real);
        // The plain all round: the four same-terrain bits 24..27 as well.
        EXPECT_EQ(plain_key(c.x, 10), c.want | 0x0F000000u);
        // The world is filled once for all cases, so a road left here would connect to a later
        // case at the same square.
        world.set_known(c.x, 10, 0);
        world.set_known(nx, ny, 0);
        world.set_real(nx, ny, 0);
    }
}

// HasHut's five tests, in order: a square that passes the position pattern
// fails by each of the other tests.
class HasHutTest : public PictureTest {
  protected:
    void SetUp() override { PictureTest::SetUp(); }
    int hut(int t, int x, int y) {
        return call_c(kSite, HasHut, int16_t(t), int16_t(x), int16_t(y));
    }
    // The pattern's square of the 4 x 4 block at (bx, by), or none.
    static std::optional<std::pair<int, int>> pattern_square(int bx, int by, int seed) {
        // The sum is reduced to 0..31 and only the lower half names a square, two bits for the
        // column and two for the row. Block 1,1 with seed 3 gives 35 & 31 = 3, so column 4 + 0 and
        // row 4 + 3.
        const int want = (by * 11 + seed + bx * 13 + 8) & 31;
        if (want > 15) return std::nullopt;
        return std::pair<int, int>{bx * 4 + ((want >> 2) & 3), by * 4 + (want & 3)};
    }
};

TEST_F(HasHutTest, AtMostOneVillageInEachBlock) {
    for (int seed : {0, 7, 1234, -5}) {
        gv::g_randomSeed = int16_t(seed);
        int blocks_with = 0;
        // Block rows 1 to 11 are map rows 4 to 47, clear of the edge rows where a village is
        // refused whatever the pattern says. That makes 220 blocks a seed, with about 110 villages
        // expected.
        for (int bx = 0; bx < 20; ++bx)
            for (int by = 1; by < 12; ++by) {
                const auto sq = pattern_square(bx, by, seed);
                int found = 0;
                for (int x = bx * 4; x < bx * 4 + 4; ++x)
                    for (int y = by * 4; y < by * 4 + 4; ++y) found += hut(kPlain, x, y);
                EXPECT_EQ(found, sq ? 1 : 0) << "block " << bx << "," << by << " seed " << seed;
                blocks_with += found;
            }
        // About half the blocks carry one.
        EXPECT_GT(blocks_with, 60);
        EXPECT_LT(blocks_with, 160);
    }
}

TEST_F(HasHutTest, EachTestRefuses) {
    gv::g_randomSeed = 3;
    // Blocks whose pattern square lies on rows 4..7, in the map's middle.
    std::optional<std::pair<int, int>> sq;
    // Seed 3 gives no square in block 0 (22 is above 15) and 4,7 in block 1, where the search
    // stops.
    for (int bx = 0; bx < 20 && !sq; ++bx) sq = pattern_square(bx, 1, 3);
    ASSERT_TRUE(sq);
    const auto [x, y] = *sq;
    EXPECT_EQ(hut(kPlain, x, y), 1);
    EXPECT_EQ(hut(kOcean, x, y), 0);
    gv::g_tileVisibility[x][y] = 1;
    EXPECT_EQ(hut(kPlain, x, y), 0);
    // With bit 0 clear the square passes again, so that the refusal further down comes from the
    // city alone.
    gv::g_tileVisibility[x][y] = 0xFE;  // seen by every nation but the barbarians
    EXPECT_EQ(hut(kPlain, x, y), 1);
    world.set_real(x, y, kCity);
    EXPECT_EQ(hut(kPlain, x, y), 0);
    world.set_real(x, y, kRoad);
    EXPECT_EQ(hut(kPlain, x, y), 1);
}

TEST_F(HasHutTest, NoVillageOnTheTwoRowsAtEitherEdge) {
    // The seed counts modulo 32, so over these seeds each square matches the pattern exactly once
    // and only the row test can refuse it.
    for (int seed = 0; seed < 32; ++seed) {
        gv::g_randomSeed = int16_t(seed);
        for (int x = 0; x < 80; ++x)
            for (int y : {0, 1, 48, 49}) ASSERT_EQ(hut(kPlain, x, y), 0) << x << "," << y;
    }
}

// A plain model of the key, written from its description, against the
// translation on random worlds: every square of each, in every draw mode.
uint32_t model_key(const PictureWorld &w, int x, int y, int mode, int seed, bool special,
                   const uint8_t (&vis)[80][50]) {
    auto terrain = [&](int cx, int cy) { return w.terrain(cx, cy); };
    auto wrap = [](int c) { return c < 0 ? c + 80 : c >= 80 ? c - 80 : c; };
    auto on_map = [](int cy) { return cy >= 0 && cy < 50; };
    const int t = terrain(x, y);
    const int k = w.known(x, y);
    // f gathers the terrain part, which ends up from bit 23, and n the coast pattern, from bit 4.
    uint32_t f = 0, n = 0;
    const int irr = (k & kIrr) && mode == 0 && !(k & kCity) ? 64 : 0;
    if (t == kOcean) {
        // Bit d - 1 of m stands for land in direction d; the row test keeps squares beyond the top
        // and bottom from counting.
        int m = 0;
        for (int d = 1; d <= 8; ++d)
            if (terrain(wrap(x + gv::g_dirDX[d]), y + gv::g_dirDY[d]) != kOcean &&
                on_map(y + gv::g_dirDY[d]))
                m |= 1 << (d - 1);
        int v = 8;
        // Each mask is one exact set of land directions: 0xC1 is north, west and north-west. A set
        // that is not listed keeps 8.
        const std::pair<int, int> classes[] = {{0x07, 11}, {0x1C, 9},  {0x70, 12},
                                               {0xC1, 10}, {0x8F, 13}, {0xF8, 14}};
        for (auto [mask, value] : classes)
            if (m == mask) v = value;
        // Directions 1 to 7 go to bits 2 to 8, and directions 7 and 8 to bits 0 and 1, so west is
        // there twice: 0x40 gives 0x101.
        if (v == 8) n = uint32_t(((m & 0x7F) << 2) | (m >> 6));
        f = uint32_t(v);
        // Four doublings move the class up four bits and leave north in bit 3 and west in bit 0.
        for (int d : {1, 3, 5, 7})
            f = f * 2 + (terrain(wrap(x + gv::g_dirDX[d]), y + gv::g_dirDY[d]) == kRiver ? 1 : 0);
    } else if (t == kRiver) {
        int wbits = 0;
        for (int d : {1, 3, 5, 7}) {
            const int nt = terrain(x + gv::g_dirDX[d], y + gv::g_dirDY[d]);
            // Shifting down instead of up reverses the order: north enters as 8 and ends as 1
            // after three more turns.
            wbits = (wbits >> 1) + (nt == kOcean || nt == kRiver ? 8 : 0);
        }
        f = uint32_t(32 + ((w.real(x, y) & kRiverMark) ? 16 : 0) + irr + wbits);
    } else {
        int s = 0;
        for (int d : {1, 3, 5, 7}) {
            s >>= 1;
            if (terrain(wrap(x + gv::g_dirDX[d]), y + gv::g_dirDY[d]) == t &&
                on_map(y + gv::g_dirDY[d]))
                s += 8;
        }
        f = uint32_t(irr + 2 * s +
                     (t == kShield && ((x + y) % 4 == 0 || (x + y) % 4 == 3) ? 1 : 0));
    }
    // Pollution sits above the two bits of the road kind, which stay 0 on a square without a road.
    uint32_t o = f * 8 + ((k & kPoll) ? 4 : 0);
    if (k & kRoad) {
        o += (k & kRail) ? 3 : 2;
        for (int d = 1; d <= 8; ++d) {
            const int nk = w.known(x + gv::g_dirDX[d], y + gv::g_dirDY[d]);
            o *= 4;
            if (nk & kRoad) o += 2 + ((k & 0x11) && (nk & 0x11) ? 1 : 0);
        }
    } else {
        // The same 16 bits hold either the eight road pairs or the coast pattern, so a road on an
        // ocean square takes the pattern's place.
        o = o * 65536 + n;
    }
    o *= 16;
    if ((k & kMine) && mode == 0) o += 8;
    if (special) o += 4;
    // Unlike irrigation and mines, the village does not depend on the draw mode.
    const bool hut =
        t != kOcean && !(vis[x][y] & 1) && y >= 2 && y <= 47 &&
        ((y & 3) | ((x * 4) & 12)) == (((y >> 2) * 11 + seed + (x >> 2) * 13 + 8) & 31) &&
        !(w.real(x, y) & kCity);
    if (hut) o += 2;
    if (k & kFort) o += 1;
    return o;
}

TEST_F(AppearanceKeyTest, RandomWorldsMatchThePlainModel) {
    std::mt19937 rng(4110);
    static uint8_t vis[80][50];
    for (int round = 0; round < 3; ++round) {
        world.clear();
        // Terrain in lumps so that same-terrain and coast neighbours occur.
        for (int x = 0; x < 80; ++x)
            for (int y = 0; y < 50; ++y) {
                const int r = int(rng() % 16);
                world.set_terrain(x, y,
                                  r < 6    ? kOcean
                                  : r < 8  ? kRiver
                                  : r < 10 ? kShield
                                           : int(rng() % 12));
                // % 128 leaves the river mark out of the known layer, while % 256 below lets it
                // into the real one, where the key looks for it.
                world.set_known(x, y, int(rng() % 4 == 0 ? rng() % 128 : 0));
                world.set_real(x, y, int(rng() % 4 == 0 ? rng() % 256 : 0));
                vis[x][y] = uint8_t(rng() % 3 == 0 ? 1 : 0);
                gv::g_tileVisibility[x][y] = vis[x][y];
            }
        const int seed = int(rng() % 2000);
        gv::g_randomSeed = int16_t(seed);
        // The round number doubles as the draw mode, so the three worlds cover modes 0, 1 and 2
        // once each.
        const int mode = round;
        gv::g_mapDrawMode = uint16_t(mode);
        // Keys are taken only after the whole world is set, since they depend on neighbours. The
        // whole key is compared here, with the special and village bits that the tables leave out.
        for (int x = 0; x < 80; ++x)
            for (int y = 0; y < 50; ++y)
                ASSERT_EQ(key(x, y), model_key(world, x, y, mode, seed,
                                               special(world.terrain(x, y), x, y) != 0, vis))
                    << "square " << x << "," << y << " round " << round;
    }
}

}  // namespace appearance_key_test_cpp
