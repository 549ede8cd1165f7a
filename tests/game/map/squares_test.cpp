// The square accessors of the map layer buffer: thousands of random reads
// and writes held against a plain copy of the buffer (the places of the
// layers, both edges of the map, places off the map and off the buffer);
// the cases the rules single out; the special-resource pattern; the unit
// and city found on a square.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "tests/game/map/map_kit.h"

namespace squares_test_cpp {

using namespace gv;

// The buffer as plain bytes, with the accessors' rule for places outside it.
struct LayerCopy {
    std::vector<uint8_t> b;
    bool inside(int x, int y) const { return x >= 0 && x < 320 && y >= 0 && y < 200; }
    uint8_t get(int x, int y) const {
        return inside(x, y) ? b[static_cast<size_t>(y * 320 + x)] : 0;
    }
    void put(int x, int y, int v) {
        if (inside(x, y)) b[static_cast<size_t>(y * 320 + x)] = static_cast<uint8_t>(v);
    }
};

class SquaresTest : public MapTest {};

// A run of random calls of every accessor on random squares (the two edges
// of the map and the squares just past them often among them), each result
// and finally the whole buffer compared with the plain copy.
TEST_F(SquaresTest, TheAccessorsAgreeWithAPlainCopyOfTheLayers) {
    std::mt19937 rng(0x1A7E5);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Terrain codes and improvement halves of 0..15 everywhere, so that any
    // byte an accessor reads as a code names a terrain type of the table.
    LayerCopy m{std::vector<uint8_t>(64000)};
    for (uint8_t &v : m.b) v = static_cast<uint8_t>(pick(0, 15));
    set_layers(m.b);
    std::array<int16_t, 128> sizes{};
    for (int i = 0; i < 128; ++i) {
        sizes[static_cast<size_t>(i)] = static_cast<int16_t>(pick(-5, 4000));
        g_bodySizes[i] = sizes[static_cast<size_t>(i)];
    }
    const auto &type = rules().type_of_code;
    auto column = [&] {
        static const int kEdges[] = {-2, -1, 0, 1, 78, 79, 80, 81};
        return pick(0, 2) == 0 ? kEdges[pick(0, 7)] : pick(0, 79);
    };
    auto row = [&] {
        static const int kEdges[] = {-1, 0, 1, 48, 49, 50};
        return pick(0, 2) == 0 ? kEdges[pick(0, 5)] : pick(0, 49);
    };
    auto bits = [&]() -> int16_t {
        static const int16_t kBits[] = {0,    1,    2,    4,    6,    8,     9,  15,    16,
                                        0x18, 0x20, 0x40, 0x80, 0xF0, 0x100, -1, 0x7FFF};
        return pick(0, 1) == 0 ? kBits[pick(0, 16)] : static_cast<int16_t>(pick(-32768, 32767));
    };
    for (int step = 0; step < 6000; ++step) {
        const int16_t x = static_cast<int16_t>(column());
        const int16_t y = static_cast<int16_t>(row());
        const int op = pick(0, 15);
        SCOPED_TRACE(::testing::Message()
                     << "step " << step << " op " << op << " at " << x << ", " << y);
        switch (op) {
            case 0:
                ASSERT_EQ(call_c(kSite, GetTerrainType, x, y), type[m.get(x, y)]);
                break;
            case 1:
                ASSERT_EQ(call_c(kSite, GetBodyId, x, y), m.get(x, y + 50));
                break;
            case 2:
                ASSERT_EQ(call_c(kSite, GetTileImprovements, x, y),
                          16 * m.get(x, y + 150) + m.get(x, y + 100));
                break;
            case 3:
                ASSERT_EQ(call_c(kSite, TileHasRoad, x, y), m.get(x, y + 100) & 8);
                break;
            case 4: {
                const int16_t v = bits();
                const bool human_moves = pick(0, 1) == 1;
                g_humanPlayer = 3;
                g_activeZan = human_moves ? 3 : 4;
                call_c(kSite, SetTileImprovementBits, v, x, y);
                if (v == 0) {
                    m.put(x, y + 100, 0);
                    m.put(x, y + 150, 0);
                } else if (v > 15) {
                    m.put(x, y + 150, m.get(x, y + 150) | (v >> 4));
                } else {
                    m.put(x, y + 100, m.get(x, y + 100) | v);
                }
                if (human_moves) {
                    m.put(x + 80, y + 100, m.get(x, y + 100));
                    m.put(x + 80, y + 150, m.get(x, y + 150));
                }
                break;
            }
            case 5: {
                const int16_t v = bits();
                call_c(kSite, ClearTileImprovementBits, v, x, y);
                if ((v & 0x0F) != 0) m.put(x, y + 100, m.get(x, y + 100) & ~v);
                if ((v & 0xF0) != 0) m.put(x, y + 150, m.get(x, y + 150) & ~(v >> 4));
                break;
            }
            case 6:
                call_c(kSite, SyncKnownTileImprovements, x, y);
                m.put(x + 80, y + 100, m.get(x, y + 100));
                m.put(x + 80, y + 150, m.get(x, y + 150));
                break;
            case 7: {
                const int16_t nation = static_cast<int16_t>(pick(0, 7));
                call_c(kSite, SetTileOwner, nation, x, y);
                m.put(x + 160, y, nation + (m.get(x + 160, y) & 8));
                break;
            }
            case 8:
                call_c(kSite, MarkTileOccupied, x, y);
                m.put(x + 160, y, (m.get(x + 160, y) & 7) + 8);
                break;
            case 9: {
                const uint8_t o = m.get(x + 160, y);
                ASSERT_EQ(call_c(kSite, GetTileUnitZan, x, y), (o & 8) != 0 ? o & 7 : -1);
                break;
            }
            case 10:
                ASSERT_EQ(call_c(kSite, IsOnMap, x, y),
                          x >= 0 && x < 80 && y >= 0 && y < 50 ? 1 : 0);
                break;
            case 11: {
                const int16_t px = static_cast<int16_t>(pick(-6, 326));
                const int16_t py = static_cast<int16_t>(pick(-6, 206));
                ASSERT_EQ(call_c(kSite, GetScreenBufferPixel, px, py), m.get(px, py));
                break;
            }
            case 12: {
                const int16_t px = static_cast<int16_t>(pick(-6, 326));
                const int16_t py = static_cast<int16_t>(pick(-6, 206));
                // A word whose low byte stays a terrain code.
                const int16_t v = static_cast<int16_t>((pick(0, 255) << 8) | pick(0, 15));
                call_c(kSite, SetScreenBufferPixel, px, py, v);
                m.put(px, py, v & 0xFF);
                break;
            }
            case 13: {
                const int body = m.get(x, y + 50);
                const int water = type[m.get(x, y)] == 10 ? 64 : 0;
                const int16_t size = call_c(kSite, GetBodySize, x, y);
                // (A byte the improvements wrote may name an entry past the table.)
                if (body + water < 128) {
                    ASSERT_EQ(size, sizes[static_cast<size_t>(body + water)]);
                }
                break;
            }
            case 14: {
                const int16_t c = static_cast<int16_t>(pick(-200, 200));
                ASSERT_EQ(call_c(kSite, WrapMapX, c), c < 0 ? c + 80 : c >= 80 ? c - 80 : c);
                break;
            }
            default: {
                const int16_t v = static_cast<int16_t>(pick(-32768, 32767));
                ASSERT_EQ(call_c(kSite, Sign, v), v > 0 ? 1 : v == 0 ? 0 : -1);
                break;
            }
        }
    }
    EXPECT_EQ(layers(), m.b);
}

TEST_F(SquaresTest, PlacesOutsideTheBufferReadZeroAndAreNeverWritten) {
    std::vector<uint8_t> all(64000);
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(i * 7 + 1);
    set_layers(all);
    struct Place {
        int16_t x, y;
    };
    for (const Place p : {Place{-1, 5}, Place{320, 0}, Place{0, 200}, Place{-32768, 0},
                          Place{0, -1}, Place{319, -1}, Place{32767, 32767}}) {
        SCOPED_TRACE(::testing::Message() << p.x << ", " << p.y);
        EXPECT_EQ(call_c(kSite, GetScreenBufferPixel, p.x, p.y), 0);
        call_c(kSite, SetScreenBufferPixel, p.x, p.y, int16_t{0x55});
        // The accessors of squares take the same rule: a column of -1 is no
        // byte of the previous row.
        EXPECT_EQ(call_c(kSite, GetBodyId, p.x, static_cast<int16_t>(p.y - 50)), 0);
    }
    EXPECT_EQ(layers(), all);
    // The corners of the buffer are inside.
    call_c(kSite, SetScreenBufferPixel, int16_t{319}, int16_t{199}, int16_t{0x1234});
    EXPECT_EQ(call_c(kSite, GetScreenBufferPixel, int16_t{319}, int16_t{199}), 0x34);
    EXPECT_EQ(call_c(kSite, GetScreenBufferPixel, int16_t{0}, int16_t{0}), all[0]);
}

// Column 80 is no square of column 0: its terrain is the site byte of square
// (0, y) read as a terrain code.
TEST_F(SquaresTest, TheTerrainOfColumn80IsTheSiteByteOfColumn0ReadAsACode) {
    const uint8_t ocean = code_of(10);
    const uint8_t land = code_of(2);
    set_layer(0, 7, ocean);
    set_layer(80, 7, land);
    EXPECT_EQ(call_c(kSite, GetTerrainType, int16_t{80}, int16_t{7}), 2);
    EXPECT_EQ(call_c(kSite, GetTerrainType, int16_t{0}, int16_t{7}), 10);
}

TEST_F(SquaresTest, WrapMapXWrapsOneStepOnly) {
    const std::pair<int16_t, int16_t> cases[] = {
        {-1, 79}, {80, 0},  {-81, -1}, {160, 80},        {0, 0},
        {79, 79}, {-80, 0}, {159, 79}, {-32768, -32688}, {32767, 32687}};
    for (const auto &[x, want] : cases) {
        EXPECT_EQ(call_c(kSite, WrapMapX, x), want) << x;
    }
}

// The improvement bits as they are set and cleared, and the human's copy:
// it follows a change while the human's units move, and only then.
TEST_F(SquaresTest, ImprovementBitsGoToTheirHalvesAndTheHumansCopyFollowsOnlyHisMoves) {
    struct Case {
        const char *what;
        int16_t start;  // the bits before, as GetTileImprovements gives them
        int16_t set;
        int16_t want;
    };
    const Case cases[] = {
        {"0x18 sets only the railroad", 0x00, 0x18, 0x10},
        {"9 sets city and road", 0x00, 9, 0x09},
        {"0 clears all eight", 0xFF, 0, 0x00},
        {"bits add to those there", 0x42, 0x04, 0x46},
        {"a value above 15 keeps the low half", 0x06, 0x40, 0x46},
    };
    const int16_t x = 33, y = 21;
    for (const bool human_moves : {true, false}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what << (human_moves ? ", human" : ", other"));
            set_layer(x, y + 100, static_cast<uint8_t>(c.start & 0x0F));
            set_layer(x, y + 150, static_cast<uint8_t>(c.start >> 4));
            set_layer(x + 80, y + 100, 0x0A);
            set_layer(x + 80, y + 150, 0x05);
            g_humanPlayer = 2;
            g_activeZan = human_moves ? 2 : 6;
            call_c(kSite, SetTileImprovementBits, c.set, x, y);
            EXPECT_EQ(call_c(kSite, GetTileImprovements, x, y), c.want);
            const int known = 16 * layer(x + 80, y + 150) + layer(x + 80, y + 100);
            EXPECT_EQ(known, human_moves ? c.want : 0x5A);
        }
    }
    // Clearing irrigation and mine leaves the rest and the human's copy.
    set_layer(x, y + 100, 0x0F);
    set_layer(x, y + 150, 0x0F);
    set_layer(x + 80, y + 100, 0x0F);
    call_c(kSite, ClearTileImprovementBits, int16_t{6}, x, y);
    EXPECT_EQ(call_c(kSite, GetTileImprovements, x, y), 0xF9);
    EXPECT_EQ(layer(x + 80, y + 100), 0x0F);
    call_c(kSite, ClearTileImprovementBits, int16_t{0x90}, x, y);
    EXPECT_EQ(call_c(kSite, GetTileImprovements, x, y), 0x69);
    EXPECT_EQ(call_c(kSite, TileHasRoad, x, y), 8);
}

TEST_F(SquaresTest, TheBodySizeOfASquareIsOfItsKind) {
    for (int i = 0; i < 128; ++i) g_bodySizes[i] = static_cast<int16_t>(1000 + i);
    set_layer(5, 5, code_of(10));
    set_layer(5, 55, 3);
    set_layer(6, 5, code_of(1));
    set_layer(6, 55, 3);
    EXPECT_EQ(call_c(kSite, GetBodySize, int16_t{5}, int16_t{5}), 1067);
    EXPECT_EQ(call_c(kSite, GetBodySize, int16_t{6}, int16_t{5}), 1003);
}

// One special resource in every 4 x 4 block of rows 4..47 (and none on the
// rows 0, 1, 48 and 49), its place moved by 3 from a block to the next
// eastward and by 5 southward, chosen by the world seed; the terrain given
// plays no part.
TEST_F(SquaresTest, SpecialResourcesFollowTheSeedsBlockPattern) {
    for (const int16_t seed :
         {int16_t{0}, int16_t{1}, int16_t{0x3039}, int16_t{-1}, int16_t{32767}}) {
        SCOPED_TRACE(seed);
        g_randomSeed = seed;
        std::array<std::array<int, 20>, 13> place{};
        for (int by = 0; by < 13; ++by) {
            for (int bx = 0; bx < 20; ++bx) {
                int found = 0;
                place[static_cast<size_t>(by)][static_cast<size_t>(bx)] = -1;
                for (int dx = 0; dx < 4; ++dx) {
                    for (int dy = 0; dy < 4; ++dy) {
                        const int16_t x = static_cast<int16_t>(4 * bx + dx);
                        const int16_t y = static_cast<int16_t>(4 * by + dy);
                        if (y >= 50) continue;
                        const int16_t r = call_c(kSite, HasSpecialResource, int16_t(dx + dy), x, y);
                        EXPECT_EQ(call_c(kSite, HasSpecialResource, int16_t{-7}, x, y), r);
                        if (r == 0) continue;
                        EXPECT_EQ(r, 1);
                        EXPECT_TRUE(y >= 2 && y <= 47) << "a resource on row " << y;
                        ++found;
                        place[static_cast<size_t>(by)][static_cast<size_t>(bx)] = 4 * dx + dy;
                    }
                }
                if (by >= 1 && by <= 11) {
                    EXPECT_EQ(found, 1) << "block " << bx << ", " << by;
                }
            }
        }
        for (int by = 1; by <= 11; ++by) {
            for (int bx = 0; bx < 20; ++bx) {
                const int p = place[static_cast<size_t>(by)][static_cast<size_t>(bx)];
                if (bx > 0) {
                    EXPECT_EQ(
                        p, (place[static_cast<size_t>(by)][static_cast<size_t>(bx - 1)] - 3) & 15);
                }
                if (by > 1) {
                    EXPECT_EQ(
                        p, (place[static_cast<size_t>(by - 1)][static_cast<size_t>(bx)] - 5) & 15);
                }
            }
        }
    }
}

TEST_F(SquaresTest, SignOfTheExtremes) {
    const std::pair<int16_t, int16_t> cases[] = {
        {-32768, -1}, {-1, -1}, {0, 0}, {1, 1}, {32767, 1}};
    for (const auto &[v, want] : cases) {
        EXPECT_EQ(call_c(kSite, Sign, v), want) << v;
    }
}

class UnitsOnSquaresTest : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        free_all_slots();
        // The stack links are the units' own: watched, not faked.
        watch(FR_LinkUnitIntoStack, {2, 2, 2});
        watch(FR_UnlinkUnitFromStack, {2, 2});
    }
    static void put_unit(int nation, int slot, int x, int y, uint8_t next = 0xFF) {
        const UnitRecord u = g_units[nation][slot];
        u.type() = 2;
        u.x() = static_cast<uint8_t>(x);
        u.y() = static_cast<uint8_t>(y);
        u.nextInStack() = next;
    }
    static uint8_t occupancy(int x, int y) { return layer(x + 160, y); }
};

TEST_F(UnitsOnSquaresTest, TheFirstSlotStandingThereIsFoundAndAStaleMarkIsCleared) {
    // A free slot that still holds the coordinates is passed over.
    put_unit(2, 3, 40, 20);
    g_units[2][3].type() = 0xFF;
    put_unit(2, 5, 40, 20);
    put_unit(2, 9, 40, 20);
    put_unit(1, 0, 40, 20);  // another nation's unit there counts for nothing
    set_layer(40 + 160, 20, 8 + 2);
    g_foundUnitZan = -7;
    EXPECT_EQ(call_c(kSite, FindUnitAtTile, int16_t{40}, int16_t{20}), 5);
    EXPECT_EQ(g_foundUnitZan, 2);
    EXPECT_EQ(g_foundUnitZan2, 2);
    EXPECT_EQ(occupancy(40, 20), 8 + 2);

    // Nation 2's units are marked where none of them stands: the whole
    // byte goes, owner bits too.
    set_layer(41 + 160, 20, 8 + 2);
    g_foundUnitZan = -7;
    EXPECT_EQ(call_c(kSite, FindUnitAtTile, int16_t{41}, int16_t{20}), -1);
    EXPECT_EQ(occupancy(41, 20), 0);
    EXPECT_EQ(g_foundUnitZan, -7);

    // No units mark: nothing is looked for, the owner stays.
    set_layer(40 + 160, 21, 5);
    put_unit(5, 0, 40, 21);
    EXPECT_EQ(call_c(kSite, FindUnitAtTile, int16_t{40}, int16_t{21}), -1);
    EXPECT_EQ(occupancy(40, 21), 5);
}

TEST_F(UnitsOnSquaresTest, AUnitJoinsTheStackThereAndLeavesItOrTheSquare) {
    // On an empty square the unit is alone: no stack to join.
    set_layer(10 + 160, 10, 4);
    call_c(kSite, AddUnitToTile, int16_t{3}, int16_t{7}, int16_t{10}, int16_t{10});
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(occupancy(10, 10), 8 + 3);

    // Onto the nation's stack: linked behind the unit found there.
    put_unit(3, 12, 11, 10);
    set_layer(11 + 160, 10, 8 + 3);
    call_c(kSite, AddUnitToTile, int16_t{3}, int16_t{7}, int16_t{11}, int16_t{10});
    EXPECT_EQ(calls(), (std::vector<GameCall>{{"LinkUnitIntoStack", {3, 7, 12}}}));
    EXPECT_EQ(occupancy(11, 10), 8 + 3);

    // The last unit leaves: the owner stays, only the units bit goes.
    put_unit(3, 7, 12, 10);
    set_layer(12 + 160, 10, 8 + 3);
    call_c(kSite, RemoveUnitFromTile, int16_t{3}, int16_t{7}, int16_t{12}, int16_t{10});
    EXPECT_EQ(occupancy(12, 10), 3);

    // A unit of a stack leaves the stack; the square keeps its units.
    put_unit(3, 8, 13, 10, 9);
    set_layer(13 + 160, 10, 8 + 3);
    call_c(kSite, RemoveUnitFromTile, int16_t{3}, int16_t{8}, int16_t{13}, int16_t{10});
    EXPECT_EQ(calls().back(), (GameCall{"UnlinkUnitFromStack", {3, 8}}));
    EXPECT_EQ(occupancy(13, 10), 8 + 3);
}

class CityOnSquareTest : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        free_all_slots();
        // The owner bits of the square, as the map drawing reads them.
        watch(FR_GetTileOwner, {2, 2});
        watch(FR_ShowTextDialog, {4, 2, 2});
    }
    static void put_city(int slot, int x, int y) {
        g_cities[slot].status() = 0;
        g_cities[slot].x() = static_cast<uint8_t>(x);
        g_cities[slot].y() = static_cast<uint8_t>(y);
    }
};

TEST_F(CityOnSquareTest, TheCityThereIsFoundWithTheSquaresOwner) {
    put_city(4, 30, 30);
    g_cities[4].status() = 0xFF;  // a free slot keeps its coordinates
    put_city(9, 30, 30);
    put_city(10, 30, 30);
    set_layer(30 + 160, 30, 8 + 6);
    EXPECT_EQ(call_c(kSite, CityAt, int16_t{30}, int16_t{30}), 9);
    EXPECT_EQ(g_foundUnitZan, 6);
    EXPECT_EQ(g_foundUnitZan2, 6);
    EXPECT_EQ(call_names(), std::vector<std::string>{"GetTileOwner"});
}

TEST_F(CityOnSquareTest, NoCityShowsTheGamesErrorText) {
    put_city(0, 30, 31);
    g_foundUnitZan = 5;
    EXPECT_EQ(call_c(kSite, CityAt, int16_t{30}, int16_t{30}), -1);
    EXPECT_EQ(cpu.ax, 0xFFFF);
    EXPECT_EQ(g_foundUnitZan, 5);
    ASSERT_EQ(call_names(), (std::vector<std::string>{"GetTileOwner", "ShowTextDialog"}));
    EXPECT_EQ(calls()[1].args.at(0), g_strCityAtError.addr);
    EXPECT_EQ(read_text(g_strCityAtError.addr), facts().str("map.text_2E8C"));
}

}  // namespace squares_test_cpp
