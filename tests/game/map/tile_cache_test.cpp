// The pictures of map squares: composing one from the shapes its key names,
// in the order of the layers, and the cache of 250 finished pictures with
// its hits, misses and least-recently-used replacement.
#include <gtest/gtest.h>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/kernel/kernel_global.h"
#include "tests/game/map/picture_kit.h"
#include "tests/game/tile_kit.h"

namespace tile_cache_test_cpp {

constexpr int kCacheSize = 250;
constexpr uint8_t kClear = 250;  // the shapes' transparent colour in these tests

// A 32 x 32 tile of one colour.
uint16_t cache_test_tile(int colour) {
    return new_tile(make_pixels(32, 32, [&](int, int) { return colour; }));
}

class TileCacheTest : public PictureTest {
  protected:
    uint16_t lookup(uint32_t key, int terrain) {
        return call_c(kSite, TileCacheLookup, int32_t(key), int16_t(terrain));
    }
    uint16_t insert(uint32_t key, int terrain, uint16_t tile) {
        return call_c(kSite, TileCacheInsert, int32_t(key), int16_t(terrain), tile);
    }
    static TileCacheEntry entry(int i) { return gv::g_tileCache[i]; }
};

TEST_F(TileCacheTest, AMissIsCountedAndAnInsertedPictureIsFound) {
    const Pixels p = make_pixels(32, 32, [](int x, int y) { return pattern(x, y); });
    const uint16_t tile = new_tile(p);
    EXPECT_EQ(lookup(0x40001FF0, 10), 0);
    EXPECT_EQ(gv::g_tileCacheMisses, 1);

    const uint16_t bitmap = insert(0x40001FF0, 10, tile);
    ASSERT_NE(bitmap, 0);
    EXPECT_EQ(gv::g_tileCacheCount, 1);
    EXPECT_EQ(gv::g_tileCacheFilled, 1);
    EXPECT_EQ(gv::g_tileCacheClock, 1);
    EXPECT_EQ(entry(0).bitmap(), bitmap);
    EXPECT_EQ(entry(0).key(), 0x40001FF0u);
    EXPECT_EQ(entry(0).lastUse(), 0);
    EXPECT_EQ(entry(0).terrain(), 10);
    // The bitmap holds the tile's pixels and its size; the tile stays the
    // caller's, unlocked.
    std::vector<uint8_t> bits(32 * 32);
    const uint32_t buf = new_block(32 * 32);
    EXPECT_EQ(w16_GetBitmapBits(bitmap, 32 * 32, buf), 32 * 32);
    mem_read_bytes(buf, bits.data(), 32 * 32);
    EXPECT_EQ(bits, p.px);
    EXPECT_EQ(w16_GetBitmapDimension(bitmap), (32u << 16) | 32u);
    EXPECT_EQ(tile_pixels(tile), p);

    // Two hits in a row: the clock moves by two, the entry keeps the last.
    EXPECT_EQ(lookup(0x40001FF0, 10), bitmap);
    EXPECT_EQ(lookup(0x40001FF0, 10), bitmap);
    EXPECT_EQ(gv::g_tileCacheHits, 2);
    EXPECT_EQ(gv::g_tileCacheMisses, 1);
    EXPECT_EQ(gv::g_tileCacheClock, 3);
    EXPECT_EQ(entry(0).lastUse(), 2);
}

TEST_F(TileCacheTest, TheKeyAndTheTerrainsLowByteNameAPicture) {
    const uint16_t tile = cache_test_tile(1);
    const uint16_t a = insert(0x01000000, 1, tile);
    const uint16_t b = insert(0x01000000, 3, tile);
    EXPECT_NE(a, b);
    EXPECT_EQ(gv::g_tileCacheCount, 2);
    EXPECT_EQ(lookup(0x01000000, 3), b);
    EXPECT_EQ(lookup(0x01000000, 0x0101), a);  // only the low byte counts
    EXPECT_EQ(lookup(0x01000001, 1), 0);       // all 32 bits of the key count
    EXPECT_EQ(lookup(0x01000000, 2), 0);
}

TEST_F(TileCacheTest, AFullCacheReplacesTheLeastRecentlyUsed) {
    const uint16_t tile = cache_test_tile(2);
    std::vector<uint16_t> bitmaps;
    for (int k = 0; k < kCacheSize; ++k) bitmaps.push_back(insert(uint32_t(k), 1, tile));
    EXPECT_EQ(gv::g_tileCacheCount, kCacheSize);
    // Entries 0 and 1 used again: entry 2 is now the oldest.
    lookup(0, 1);
    lookup(1, 1);
    const uint16_t fresh = insert(1000, 1, tile);
    EXPECT_EQ(gv::g_tileCacheCount, kCacheSize);
    EXPECT_EQ(gv::g_tileCacheFilled, kCacheSize);
    EXPECT_EQ(entry(2).key(), 1000u);
    EXPECT_EQ(entry(2).bitmap(), fresh);
    EXPECT_EQ(lookup(2, 1), 0);
    // The replaced picture's bitmap is deleted.
    EXPECT_EQ(w16_GetBitmapDimension(bitmaps[2]), 0u);
    EXPECT_NE(w16_GetBitmapDimension(bitmaps[3]), 0u);
    // Then entry 3, the next oldest.
    insert(1001, 1, tile);
    EXPECT_EQ(entry(3).key(), 1001u);
}

TEST_F(TileCacheTest, AmongEqualClocksTheLowestIndexGoesAndClocksCompareSigned) {
    const uint16_t tile = cache_test_tile(3);
    for (int k = 0; k < kCacheSize; ++k) insert(uint32_t(k), 1, tile);
    for (int i = 0; i < kCacheSize; ++i) entry(i).lastUse() = 500;
    entry(7).lastUse() = 100;
    entry(9).lastUse() = 100;
    insert(2000, 1, tile);
    EXPECT_EQ(entry(7).key(), 2000u);
    // Kept as it is: a clock past 2^31 compares below all others (no session
    // stamps that many pictures).
    entry(200).lastUse() = int32_t(0x80000000u);
    insert(2001, 1, tile);
    EXPECT_EQ(entry(200).key(), 2001u);
}

TEST_F(TileCacheTest, AnEntryWithoutBitmapIsForgottenWhenFound) {
    const uint16_t tile = cache_test_tile(4);
    insert(77, 1, tile);
    insert(78, 1, tile);
    entry(0).bitmap() = 0;  // as when the bitmap could not be made
    EXPECT_EQ(lookup(77, 1), 0);
    EXPECT_EQ(entry(0).key(), 0u);
    EXPECT_EQ(entry(0).lastUse(), 0);
    EXPECT_EQ(gv::g_tileCacheMisses, 1);
    EXPECT_EQ(gv::g_tileCacheHits, 0);
    // The search stopped there: a second entry of the same key and terrain
    // after it is not looked at.
    EXPECT_NE(lookup(78, 1), 0);
}

TEST_F(TileCacheTest, AfterAFlushInsertsStartAgainAtEntryZero) {
    const uint16_t tile = cache_test_tile(5);
    for (int k = 0; k < 5; ++k) insert(uint32_t(k), 1, tile);
    lookup(3, 1);
    lookup(99, 1);
    call_c(kSite, FlushTileCache);
    EXPECT_EQ(gv::g_tileCacheHits, 1);
    EXPECT_EQ(gv::g_tileCacheMisses, 1);
    const uint16_t b = insert(42, 1, tile);
    EXPECT_EQ(entry(0).bitmap(), b);
    EXPECT_EQ(entry(0).lastUse(), 0);
    EXPECT_EQ(gv::g_tileCacheCount, 1);
    EXPECT_EQ(gv::g_tileCacheClock, 1);
}

// Composing: every shape table filled with tiles of their own, the calls of
// the tile routines recorded in order.
class RenderTileTest : public PictureTest {
  protected:
    void SetUp() override {
        PictureTest::SetUp();
        gv::g_shapeTransparentColor = kClear;
        int colour = 1;
        auto fill = [&](auto table, int n) {
            for (int i = 0; i < n; ++i) table[i] = cache_test_tile(colour++ % 200 + 1);
        };
        fill(gv::g_coastShapes, 36);
        fill(gv::g_wholeTileShapes, 11);
        fill(gv::g_riverShapes, 32);
        fill(gv::g_roadRailShapes, 33);
        for (int t : {1, 2}) fill(gv::g_terrainShapes[t], 16);
        for (int i : {4, 5, 6, 17, 18, 30, 31}) gv::g_mapSprites[i] = cache_test_tile(colour++);
        gv::g_grasslandShieldShape = cache_test_tile(colour++);
        // One tile for every composition (the bases replace or cover it).
        tile = call_c(kSite, TileNew, int16_t{32}, int16_t{32}, int16_t{0});
        watch(FR_CopyTile, {2, 2});
        watch(FR_OverlayTile, {2, 2, 2, 2, 2});
        watch(FR_FillTileRect, {2, 2, 2, 2, 2, 2});
    }
    // The tile routines' calls of composing the key into a fresh tile.
    std::vector<GameCall> render(uint32_t key, int terrain) {
        world.set_terrain(10, 10, terrain);
        const size_t before = calls().size();
        EXPECT_EQ(call_c(kSite, RenderTileFromKey, tile, int32_t(key), int16_t{10}, int16_t{10}),
                  1);
        std::vector<GameCall> out;
        for (size_t i = before; i < calls().size(); ++i)
            if (calls()[i].name != "GetTerrainType") out.push_back(calls()[i]);
        return out;
    }
    GameCall copy(uint16_t shape) const { return {"CopyTile", {shape, tile}}; }
    GameCall over(uint16_t shape, int x = 0, int y = 0, int clear = kClear) const {
        return {"OverlayTile", {shape, tile, uint32_t(x), uint32_t(y), uint32_t(clear)}};
    }
    uint16_t tile = 0;
};

TEST_F(RenderTileTest, OceanCoastsAndRiverMouths) {
    using gv::g_coastShapes;
    // Class 3 with river mouths to the north and west.
    EXPECT_EQ(render(0x40000000 | 3u << 27 | 1u << 26 | 1u << 23, 10),
              (std::vector<GameCall>{copy(gv::g_wholeTileShapes[3]), over(g_coastShapes[32]),
                                     over(g_coastShapes[35])}));
    // Class 0 with a zero pattern: the four quarters of entries 0..3.
    EXPECT_EQ(
        render(0x40000000, 10),
        (std::vector<GameCall>{over(g_coastShapes[0], 0, 0), over(g_coastShapes[1], 16, 0),
                               over(g_coastShapes[2], 16, 16), over(g_coastShapes[3], 0, 16)}));
    // Pattern bits 4 and 6 (west and north of the top-left quarter; north is
    // also the first flag of the top-right one); bit 12 the last of the
    // bottom-left; a mouth to the south.
    EXPECT_EQ(render(0x40000000 | 0x1050 | 1u << 24, 10),
              (std::vector<GameCall>{
                  over(g_coastShapes[4 * 5], 0, 0), over(g_coastShapes[4 * 1 + 1], 16, 0),
                  over(g_coastShapes[2], 16, 16), over(g_coastShapes[4 * 4 + 3], 0, 16),
                  over(g_coastShapes[34])}));
}

TEST_F(RenderTileTest, RiverAndLandBases) {
    EXPECT_EQ(render(1u << 28 | 1u << 29 | 0x16u << 23, 11),
              (std::vector<GameCall>{copy(gv::g_wholeTileShapes[8]), over(gv::g_mapSprites[4]),
                                     over(gv::g_riverShapes[0x16])}));
    EXPECT_EQ(render(1u << 28, 11),
              (std::vector<GameCall>{copy(gv::g_wholeTileShapes[8]), over(gv::g_riverShapes[0])}));
    // Same terrain to the north and south, irrigation, the shield.
    EXPECT_EQ(render(0x5u << 24 | 1u << 29 | 1u << 23, 2),
              (std::vector<GameCall>{copy(gv::g_terrainShapes[2][5]), over(gv::g_mapSprites[4]),
                                     over(gv::g_grasslandShieldShape, 8, 8, 0)}));
}

TEST_F(RenderTileTest, ImprovementLayersInTheirOrder) {
    // Pollution, a road north (pair 2) and a railroad east (pair 3), mine,
    // special resource, village, fortress.
    const uint32_t key = 1u << 22 | 1u << 21 | 2u << 18 | 3u << 14 | 0xF;
    const std::vector<GameCall> want{
        copy(gv::g_terrainShapes[1][0]), over(gv::g_mapSprites[6]),
        over(gv::g_roadRailShapes[0]),   over(gv::g_roadRailShapes[16 + 2]),
        over(gv::g_mapSprites[5]),       over(gv::g_mapSprites[17]),
        over(gv::g_mapSprites[31]),      over(gv::g_mapSprites[30])};
    EXPECT_EQ(render(key, 1), want);
    // Terrain 3 has no resource picture: nothing is drawn for it.
    EXPECT_EQ(render(0x4, 3), (std::vector<GameCall>{copy(gv::g_terrainShapes[3][0])}));
}

TEST_F(RenderTileTest, ARoadWithoutConnectionsIsADotInTheMiddle) {
    struct Case {
        uint32_t kind;
        int colour;
    };
    for (Case c : {Case{2, 6}, Case{3, 0}}) {
        SCOPED_TRACE(c.colour);
        const std::vector<GameCall> got = render(c.kind << 20, 1);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[1], (GameCall{"FillTileRect", {tile, 14, 14, 18, 18, uint32_t(c.colour)}}));
        const Pixels p = tile_pixels(tile);
        const uint8_t base = p.at(0, 0);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const bool dot = x >= 14 && x < 18 && y >= 14 && y < 18;
                ASSERT_EQ(p.at(x, y), dot ? c.colour : base) << x << "," << y;
            }
    }
    // One connection: no dot.
    const std::vector<GameCall> got = render(2u << 20 | 2u << 4, 1);
    EXPECT_EQ(got.back(), over(gv::g_roadRailShapes[7]));
}

}  // namespace tile_cache_test_cpp
