// Drawing one square of the map window: the picture through the cache at its
// place and nothing else, the dark edges toward unseen squares, a known city
// bit without a city, the view position, and which unit a redraw adds.
#include <gtest/gtest.h>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "tests/game/map/picture_kit.h"
#include "tests/game/tile_kit.h"

namespace square_draw_test_cpp {

constexpr uint8_t kClearColour = 250;
constexpr int kPlainTerrain = 1;
constexpr int kHuman = 1;
constexpr int kPortSide = 96;
constexpr uint16_t kSomeWindow = 0x1234;  // the map window exists

// The terrain picture of the same-terrain set s: a pattern of its own.
Pixels terrain_picture(int s) {
    return make_pixels(32, 32, [s](int x, int y) { return (x * 3 + y * 5 + s * 7) % 120 + 1; });
}

class SquareDrawTest : public PictureTest {
  protected:
    void SetUp() override {
        PictureTest::SetUp();
        world.fill_terrain(kPlainTerrain);
        gv::g_shapeTransparentColor = kClearColour;
        for (int s = 0; s < 16; ++s)
            gv::g_terrainShapes[kPlainTerrain][s] = new_tile(terrain_picture(s));
        for (int e = 0; e < 4; ++e)
            gv::g_unexploredEdgeShapes[e] = new_tile(
                make_pixels(32, 32, [e](int x, int) { return x < 2 ? 200 + e : kClearColour; }));
        gv::g_humanPlayer = kHuman;
        see_all(true);
        port = new_port(make_pixels(kPortSide, kPortSide, [](int, int) { return kBack; }), false,
                        true);
        gv::g_currentGrPort = port.addr();
        gv::g_mapWindowPort.window() = kSomeWindow;
        gv::g_autoFlushToWindow = 0;  // into the port only
    }
    static void see_all(bool seen) {
        for (int x = 0; x < 80; ++x)
            for (int y = 0; y < 50; ++y) gv::g_tileVisibility[x][y] = seen ? 1 << kHuman : 0;
    }
    int draw(int x, int y, int px, int py) {
        return call_c(kSite, DrawMapTile, int16_t(x), int16_t(y), int16_t(px), int16_t(py));
    }
    // The port's pixels with the picture at (px, py) where the square lies.
    static Pixels expected(const Pixels &picture, int px, int py) {
        return make_pixels(kPortSide, kPortSide, [&](int x, int y) {
            const bool in = x >= px && x < px + 32 && y >= py && y < py + 32;
            return in ? picture.at(x - px, y - py) : kBack;
        });
    }
    std::vector<GameCall> named(const std::string &name) const {
        std::vector<GameCall> out;
        for (const GameCall &c : calls())
            if (c.name == name) out.push_back(c);
        return out;
    }
    TestPort port;
};

TEST_F(SquareDrawTest, RowsOffTheMapAndAMissingWindowDrawNothing) {
    const Pixels before = port_bitmap(port);
    EXPECT_EQ(draw(5, -1, 32, 32), 0);
    EXPECT_EQ(draw(5, 50, 32, 32), 0);
    gv::g_mapWindowPort.window() = 0;
    EXPECT_EQ(draw(5, 10, 32, 32), 0);
    EXPECT_EQ(port_bitmap(port), before);
    EXPECT_TRUE(calls().empty());
}

TEST_F(SquareDrawTest, ASquareDrawsItsPictureAndLeavesEveryOtherPixel) {
    // Plain all round: the picture of the full same-terrain set.
    EXPECT_EQ(draw(10, 10, 40, 24), 1);
    EXPECT_EQ(port_bitmap(port), expected(terrain_picture(15), 40, 24));
    EXPECT_EQ(gv::g_tileCacheMisses, 1);
    EXPECT_EQ(gv::g_tileCacheCount, 1);
    // Again from the cache, at another place over the first.
    EXPECT_EQ(draw(10, 10, 0, 0), 1);
    EXPECT_EQ(gv::g_tileCacheHits, 1);
    Pixels want = expected(terrain_picture(15), 40, 24);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) want.at(x, y) = terrain_picture(15).at(x, y);
    EXPECT_EQ(port_bitmap(port), want);
}

TEST_F(SquareDrawTest, AKnownCityBitWithoutACityDrawsTheTerrainOnly) {
    // The city was destroyed where the human did not see it: his known bits
    // still show it. The game drew a box from bytes that are no city.
    world.set_known(10, 10, 0x01);
    EXPECT_EQ(draw(10, 10, 32, 32), 1);
    EXPECT_EQ(port_bitmap(port), expected(terrain_picture(15), 32, 32));
}

TEST_F(SquareDrawTest, DarkEdgesFaceUnseenSquaresOnly) {
    watch(FR_DrawTile, {2, 4, 2, 2, 2});
    gv::g_tileVisibility[10][9] = 0;     // north
    gv::g_tileVisibility[9][10] = 0xFD;  // west: seen by all but the human
    gv::g_tileVisibility[11][9] = 0;     // north-east: no edge for corners
    EXPECT_EQ(draw(10, 10, 32, 32), 1);
    auto edge = [&](int e) {
        return GameCall{"DrawTile",
                        {gv::g_unexploredEdgeShapes[e], port.addr(), 32, 32, kClearColour}};
    };
    EXPECT_EQ(named("DrawTile"), (std::vector<GameCall>{edge(0), edge(3)}));

    // Neither in the world map report's drawing nor while the city screen
    // draws its map.
    struct Case {
        uint16_t mode;
        int16_t city_screen;
    };
    for (Case c : {Case{2, 0}, Case{0, 1}}) {
        gv::g_mapDrawMode = c.mode;
        gv::g_cityScreenMapMode = c.city_screen;
        const size_t before = named("DrawTile").size();
        EXPECT_EQ(draw(10, 10, 32, 32), 1);
        EXPECT_EQ(named("DrawTile").size(), before);
    }
}

TEST_F(SquareDrawTest, RowZeroLooksNorthIntoThePreviousColumnsLastRow) {
    // The row is not tested: the north of (5, 0) is the byte of (4, 49).
    watch(FR_DrawTile, {2, 4, 2, 2, 2});
    gv::g_tileVisibility[4][49] = 0;
    EXPECT_EQ(draw(5, 0, 32, 32), 1);
    EXPECT_EQ(
        named("DrawTile"),
        (std::vector<GameCall>{
            {"DrawTile", {gv::g_unexploredEdgeShapes[0], port.addr(), 32, 32, kClearColour}}}));
    // And the south of (4, 49) is the byte of (5, 0).
    see_all(true);
    gv::g_tileVisibility[5][0] = 0;
    EXPECT_EQ(draw(4, 49, 32, 32), 1);
    EXPECT_EQ(
        named("DrawTile").back(),
        (GameCall{"DrawTile", {gv::g_unexploredEdgeShapes[2], port.addr(), 32, 32, kClearColour}}));
    EXPECT_EQ(named("DrawTile").size(), 2u);
}

TEST_F(SquareDrawTest, RestoreBlockPlacesTheSquareInTheView) {
    watch(FR_DrawMapTile, {2, 2, 2, 2});
    gv::g_mapViewLeft = 75;
    gv::g_mapViewTop = 5;
    gv::g_mapScrollX = 3;
    gv::g_mapScrollY = -2;
    struct Case {
        int x, y, px, py;
    };
    // Column 1 lies six columns right of 75 across the wrap.
    for (Case c : {Case{75, 5, -3, 2}, Case{1, 7, 189, 66}, Case{77, 4, 61, -30}}) {
        EXPECT_EQ(call_c(kSite, RestoreBlockXY, int16_t(c.x), int16_t(c.y)), 1);
        EXPECT_EQ(named("DrawMapTile").back(),
                  (GameCall{"DrawMapTile",
                            {uint32_t(c.x), uint32_t(c.y), uint16_t(c.px), uint16_t(c.py)}}));
    }
}

TEST_F(SquareDrawTest, ARedrawAddsTheUnitTheHumanSees) {
    struct Case {
        const char *what;
        int nation;
        uint8_t seen_by;
        int real;
        uint16_t mode;
        bool drawn;
    };
    const Case cases[] = {
        {"the human's own unit", kHuman, 0, 0, 0, true},
        {"a foreign unit he has seen", 3, 1 << kHuman, 0, 0, true},
        {"a foreign unit he has not seen", 3, 0xFF & ~(1 << kHuman), 0, 0, false},
        {"a unit on a city square: the box shows it", kHuman, 0, 0x01, 0, false},
        {"the terrain-only view", kHuman, 0, 0, 1, false},
    };
    constexpr int kUnit = 17;
    watch(FR_DrawUnitStack, {2, 2});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const UnitRecord u = gv::g_units[c.nation][kUnit];
        u.type() = 1;
        u.x() = 12;
        u.y() = 12;
        u.nextInStack() = 0xFF;
        u.seenBy() = c.seen_by;
        world.mark_units(12, 12, c.nation);
        world.set_real(12, 12, c.real);
        gv::g_mapDrawMode = c.mode;
        const size_t before = named("DrawUnitStack").size();
        call_c(kSite, RedrawMapSquare, int16_t{12}, int16_t{12});
        const std::vector<GameCall> stack = named("DrawUnitStack");
        ASSERT_EQ(stack.size(), before + (c.drawn ? 1 : 0));
        if (c.drawn) {
            EXPECT_EQ(stack.back(), (GameCall{"DrawUnitStack", {uint32_t(c.nation), kUnit}}));
        }
        world.set_real(12, 12, 0);
        u.type() = 0xFF;
    }
}

}  // namespace square_draw_test_cpp
