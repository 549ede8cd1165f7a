// The pictures of the map's squares: composing one from the shapes its
// appearance key names, and the cache of 250 finished pictures (device
// bitmaps) keyed by the appearance key and the terrain type, which replaces
// its least recently used entry once it is full. The map presentation reads
// the cache records in game memory; their layout is TileCacheEntry's.
#include "core/gen/seg/map/seg035_1110.h"
#include "core/gen/seg/shell/seg027_10D0.h"
#include "core/gen/seg/shell/seg054_11A8.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/map/map_view.h"
#include "core/xlat.h"

using namespace gv;

namespace {

constexpr int16_t kCacheEntries = 250;
constexpr int32_t kCacheClockMax = 0x7FFFFFFF;
constexpr uint16_t kTerrainByteMask = 0xFF;

// The key's fields, by bit.
constexpr uint32_t key_bit(uint32_t key, int bit) {
    return (key >> bit) & 1u;
}
constexpr uint32_t key_bits(uint32_t key, int low, int count) {
    return (key >> low) & ((1u << count) - 1u);
}
constexpr int kKeyBitFortress = 0, kKeyBitVillage = 1, kKeyBitSpecial = 2, kKeyBitMine = 3;
constexpr int kKeyBitRail = 20, kKeyBitRoad = 21, kKeyBitPollution = 22, kKeyBitShield = 23;
constexpr int kKeyRiverFirst = 23, kKeyRiverBits = 5;
constexpr int kKeySameFirst = 24, kKeySameBits = 4;
constexpr int kKeyMouthFirst = 26;  // bits 26..23: river mouths north, east, south, west
constexpr int kKeyCoastFirst = 27, kKeyCoastBits = 3;
constexpr int kKeyBitRiver = 28, kKeyBitIrrigation = 29, kKeyBitOcean = 30;
constexpr int kKeyPatternFirst = 4;  // the coast pattern's quarters: three bits each, two apart

// The shapes of g_mapSprites the composer lays over the base.
constexpr int16_t kShapeIrrigation = 4;
constexpr int16_t kShapeMine = 5;
constexpr int16_t kShapePollution = 6;
constexpr int16_t kShapeSpecials = 16;  // + the terrain type
constexpr int16_t kShapeFortress = 30;
constexpr int16_t kShapeVillage = 31;
// g_wholeTileShapes: the river's base; g_coastShapes: the river mouths;
// g_roadRailShapes: the railroads after the roads.
constexpr int16_t kWholeRiver = 8;
constexpr int16_t kCoastMouths = 32;
constexpr int16_t kCoastQuarters = 4;
constexpr int16_t kRailShapes = 16;
constexpr int16_t kTerrainShapesPerType = 16;
// The quarters of a coast picture: where each lies in the square.
struct CoastQuarter {
    int16_t x, y;
};
constexpr CoastQuarter kCoastQuarterAt[kCoastQuarters] = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
constexpr int16_t kShieldAt = 8;
constexpr int16_t kShieldTransparent = 0;  // the shield's own first pixel
// A road or railroad without connections: a 4 x 4 dot in the middle.
constexpr int16_t kDotFrom = 14, kDotTo = 18;
constexpr int16_t kDotRailColour = 0, kDotRoadColour = 6;
constexpr int16_t kNeighbourCount = 8;
// Cached bitmaps: one plane of 8 bits, made through a device-independent
// bitmap where the display wants one.
constexpr int16_t kBitmapUseDib = 1, kBitmapPlanes = 1, kBitmapBits = 8;
constexpr uint16_t kTileHeaderBytes = 4;

// The use clock: every hit and every insert stamps its entry and moves it on
// (32 bits, wrapping).
int32_t stamp_cache_clock() {
    const int32_t now = g_tileCacheClock;
    g_tileCacheClock = static_cast<int32_t>(static_cast<uint32_t>(now) + 1u);
    return now;
}

}  // namespace

// 1110:F140 RenderTileFromKey: composes the square's picture in the tile, in
// a fixed order of layers: the base, pollution, roads, mine, special
// resource, village, fortress. The key is read from its argument slot (the
// pushed value is the one that counts).
int16_t RenderTileFromKey(uint32_t site, uint16_t tile, int32_t /*key*/, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_RenderTileFromKey>(site);
    const uint32_t key = f.arg32(2);
    auto overlay = [&](uint16_t shape, int16_t at_x, int16_t at_y, int16_t transparent) {
        call<OverlayTile>(shape, tile, at_x, at_y, transparent);
    };
    const int16_t clear = g_shapeTransparentColor.get();

    S(1);
    const int16_t t = call<GetTerrainType>(x, y);
    // The base.
    if (key_bit(key, kKeyBitOcean) != 0) {
        S(2);
        const uint32_t c = key_bits(key, kKeyCoastFirst, kKeyCoastBits);
        if (c != 0) {
            S(3);
            call<CopyTile>(g_wholeTileShapes[static_cast<int32_t>(c)].get(), tile);
        } else {
            // Four quarters laid over what the tile holds, each from the
            // three land flags of its corner (lowest bit first).
            for (int16_t q = 0; q < kCoastQuarters; ++q) {
                S(4);
                const int32_t p = static_cast<int32_t>(key_bits(key, kKeyPatternFirst + 2 * q, 3));
                overlay(g_coastShapes[kCoastQuarters * p + q].get(), kCoastQuarterAt[q].x,
                        kCoastQuarterAt[q].y, clear);
            }
        }
        for (int16_t m = 0; m < 4; ++m) {
            S(5);
            if (key_bit(key, kKeyMouthFirst - m) != 0) {
                S(6);
                overlay(g_coastShapes[kCoastMouths + m].get(), 0, 0, clear);
            }
        }
    } else if (key_bit(key, kKeyBitRiver) != 0) {
        S(7);
        call<CopyTile>(g_wholeTileShapes[kWholeRiver].get(), tile);
        S(8);
        if (key_bit(key, kKeyBitIrrigation) != 0)
            overlay(g_mapSprites[kShapeIrrigation], 0, 0, clear);
        S(9);
        const int32_t r = static_cast<int32_t>(key_bits(key, kKeyRiverFirst, kKeyRiverBits));
        overlay(g_riverShapes[r].get(), 0, 0, clear);
    } else {
        S(10);
        const int32_t s = static_cast<int32_t>(key_bits(key, kKeySameFirst, kKeySameBits));
        call<CopyTile>(g_terrainShapes[t][s].get(), tile);
        S(11);
        if (key_bit(key, kKeyBitIrrigation) != 0)
            overlay(g_mapSprites[kShapeIrrigation], 0, 0, clear);
        S(12);
        if (key_bit(key, kKeyBitShield) != 0)
            overlay(g_grasslandShieldShape.get(), kShieldAt, kShieldAt, kShieldTransparent);
    }
    S(13);
    if (key_bit(key, kKeyBitPollution) != 0) overlay(g_mapSprites[kShapePollution], 0, 0, clear);
    S(14);
    if (key_bit(key, kKeyBitRoad) != 0) {
        bool connected = false;
        for (int16_t d = 1; d <= kNeighbourCount; ++d) {
            S(15);
            if (key_bit(key, kKeyBitRoad - 2 * d) == 0) continue;
            connected = true;
            S(16);
            const int16_t shape =
                key_bit(key, kKeyBitRail - 2 * d) != 0 ? kRailShapes + d - 1 : d - 1;
            overlay(g_roadRailShapes[shape], 0, 0, clear);
        }
        S(17);
        if (!connected) {
            S(18);
            const int16_t colour = key_bit(key, kKeyBitRail) != 0 ? kDotRailColour : kDotRoadColour;
            call<FillTileRect>(tile, kDotFrom, kDotFrom, kDotTo, kDotTo, colour);
        }
    }
    S(19);
    if (key_bit(key, kKeyBitMine) != 0) overlay(g_mapSprites[kShapeMine], 0, 0, clear);
    S(20);
    if (key_bit(key, kKeyBitSpecial) != 0) {
        // A terrain without a resource picture draws nothing for it.
        const uint16_t special = g_mapSprites[kShapeSpecials + t];
        S(21);
        if (special != 0) overlay(special, 0, 0, clear);
    }
    S(22);
    if (key_bit(key, kKeyBitVillage) != 0) overlay(g_mapSprites[kShapeVillage], 0, 0, clear);
    S(23);
    if (key_bit(key, kKeyBitFortress) != 0) overlay(g_mapSprites[kShapeFortress], 0, 0, clear);
    return ax(int16_t{1});
}

// 1110:030C TileCacheLookup: the cached picture of the key and terrain, or
// 0. A hit stamps its entry with the use clock; an entry whose bitmap could
// not be made is forgotten when it is found, so the key misses and is made
// again.
uint16_t TileCacheLookup(uint32_t site, int32_t key, int16_t terrain) {
    auto [f, S] = open_frame<FR_TileCacheLookup>(site);
    const uint8_t wanted = u8(terrain & kTerrainByteMask);
    for (int16_t i = 0; i < g_tileCacheCount; ++i) {
        const TileCacheEntry e = g_tileCache[i];
        S(1);
        if (static_cast<int32_t>(e.key().get()) != key || e.terrain() != wanted) continue;
        S(2);
        const uint16_t bitmap = e.bitmap();
        if (bitmap == 0) {
            S(3);
            e.lastUse() = 0;
            e.key() = 0;
            break;
        }
        S(4);
        e.lastUse() = stamp_cache_clock();
        g_tileCacheHits = i16(g_tileCacheHits + 1);
        return ax(bitmap);
    }
    S(5);
    g_tileCacheMisses = i16(g_tileCacheMisses + 1);
    return ax(uint16_t{0});
}

// 1110:01A3 TileCacheInsert: the tile's pixels become a bitmap in a free
// entry, or, once all 250 are in use, in the least recently used one (the
// lowest index among equal clocks). The tile stays the caller's.
uint16_t TileCacheInsert(uint32_t site, int32_t key, int16_t terrain, uint16_t tile) {
    auto [f, S] = open_frame<FR_TileCacheInsert>(site);
    int16_t slot = 0;
    S(1);
    if (g_tileCacheCount >= kCacheEntries) {
        // The clocks compare as signed 32-bit values: after 2^31 stamps the
        // order would invert, which no session reaches.
        int32_t oldest = kCacheClockMax;
        for (int16_t i = 0; i < g_tileCacheCount; ++i) {
            S(2);
            const int32_t used = g_tileCache[i].lastUse();
            if (used < oldest) {
                oldest = used;
                slot = i;
            }
        }
        const TileCacheEntry e = g_tileCache[slot];
        S(3);
        if (e.bitmap() != 0) {
            S(4);
            pascal<API_DeleteObject>(e.bitmap().get());
            e.bitmap() = 0;
        }
    } else {
        S(5);
        slot = g_tileCacheCount;
        g_tileCacheCount = i16(g_tileCacheCount + 1);
        g_tileCacheFilled = i16(g_tileCacheFilled + 1);
    }
    const TileCacheEntry e = g_tileCache[slot];
    S(6);
    const Tile t{pascal<API_GlobalLock>(tile)};
    S(7);
    e.key() = static_cast<uint32_t>(key);
    e.terrain() = u8(terrain);
    S(8);
    const int16_t w = i16(t.width());
    const int16_t h = i16(t.height());
    const uint16_t bitmap =
        call<CreatePortBitmap>(g_hColorTable.get(), kBitmapUseDib, i16(div16(i16(w + 1), 2) * 2), h,
                               kBitmapPlanes, kBitmapBits, fp_add(t.addr, kTileHeaderBytes));
    S(9);
    e.bitmap() = bitmap;
    S(10);
    pascal<API_SetBitmapDimension>(bitmap, w, h);
    S(11);
    e.lastUse() = stamp_cache_clock();
    S(12);
    if (tile != 0) {
        S(13);
        pascal<API_GlobalUnlock>(tile);
    }
    return ax(bitmap);
}
