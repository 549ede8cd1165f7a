// The game's sprites and colour tables: the map, unit, city and panel
// shapes cut once from the sprite sheet (picture 200, read into
// g_picturePort), the key, nation and panel colours read from the sheet's
// last pixel row, and the interface colour tables matched to the sheet's
// colours, with every nation's unit shapes painted in its colours.
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"

using namespace gv;

namespace seg030_10E8_sprites_cpp {

// The rectangle of a cut, the one local of the frame.
constexpr int16_t kRectAt = -10;

// The report strips (picture 202), read at the first colour 72.
constexpr int16_t kReportPicture = 202;
constexpr int16_t kReportFirstColor = 72;

// The legend of the sheet's last pixel row: x of each colour.
constexpr int16_t kLegendTransparent = 0;
constexpr int16_t kLegendLightKey = 1;
constexpr int16_t kLegendDarkKey = 2;
constexpr int16_t kLegendNations = 3;  // light at 3 + 2n, dark at 4 + 2n
constexpr int16_t kLegendPanelFill = 19;
constexpr int16_t kLegendPanelBorder = 20;
// The colours a monochrome display uses instead.
constexpr uint8_t kMonoTransparent = 1;
constexpr uint8_t kMonoPanelFill = 0;
constexpr uint8_t kMonoPanelBorder = 255;

constexpr int16_t kNations = 8;
constexpr int16_t kUnitTypes = 28;
constexpr int16_t kUnitsPerNation = 32;
constexpr int16_t kFirstUnitSprite = 64;

// The terrain pieces and coasts are cut from x 640 on.
constexpr int16_t kTerrainBase = 640;

// The colour search: the sheet's 64 colours from table entry 1 (byte 4 of
// the block), matched to the palette index 11 + k.
constexpr int16_t kSearchColors = 64;
constexpr uint16_t kTableFirstEntry = 4;
constexpr uint16_t kTableEntryBytes = 4;
constexpr int16_t kFirstMatchedIndex = 11;
constexpr int32_t kFarDistance = 1'000'000;
constexpr uint16_t kRgbEntryBytes = 4;    // a four-byte colour of the executable's tables
constexpr int16_t kStaticColorsHigh = 4;  // colours 8 to 15 take static colours 12 to 19

// EGA colour number to system palette index.
constexpr uint8_t kEgaToSystem[16] = {0,   4,   2,   6,   1,   5,   3,   7,
                                      248, 252, 250, 254, 249, 253, 251, 255};
// The interface colours of a 16-colour display, as EGA colour numbers.
constexpr uint8_t kUiColorsEga16[15] = {15, 14, 12, 4, 5, 1, 9, 3, 10, 2, 6, 14, 7, 8, 8};
constexpr int16_t kUiColors = 16;

// The statement ordinals of ExtractGameSpriteShapes: each row of the cut
// table has its own, from kRowOrdinal on, and the heartbeat after it the
// next one.
constexpr int kRowOrdinal = 10;

// One cut of the sheet at half size (ExtractPictureTile2x).
template <int Row>
uint16_t cut_2x(int16_t base, int16_t x, int16_t y, int16_t w, int16_t h) {
    constexpr Marks<FR_ExtractGameSpriteShapes> S{};
    S(kRowOrdinal + 2 * (Row - 1));
    return call<ExtractPictureTile2x>(base, x, y, w, h);
}

// One cut of the sheet's pixel rectangle (TileExtract) through the rectangle
// kept in the frame.
template <int Row>
uint16_t cut_rect(RectRecord r, int16_t left, int16_t top, int16_t w, int16_t h) {
    constexpr Marks<FR_ExtractGameSpriteShapes> S{};
    S(kRowOrdinal + 2 * (Row - 1));
    r.left() = left;
    r.top() = top;
    r.right() = i16(left + w);
    r.bottom() = i16(top + h);
    return call<TileExtract>(g_picturePort.addr, r.addr);
}

// The heartbeat between two rows of the table, so that a movie shown
// meanwhile keeps running.
template <int Row>
void heartbeat() {
    constexpr Marks<FR_ExtractGameSpriteShapes> S{};
    S(kRowOrdinal + 2 * Row - 1);
    call<UpdateActiveAnimation>();
}

// The palette index matched to the colour at `target`: 11 + the first
// table entry of the smallest distance.
template <int Ordinal>
int16_t nearest_index(uint32_t table, uint32_t target) {
    constexpr Marks<FR_InitGameColorTables> S{};
    int32_t best = kFarDistance;
    int16_t found = 0;
    for (int16_t k = 0; k < kSearchColors; ++k) {
        S(Ordinal);
        const int32_t d =
            call<RgbDistanceSquared>(fp_add(table, kTableFirstEntry + kTableEntryBytes * k), target);
        if (d < best) {
            best = d;
            found = k;
        }
    }
    return i16(kFirstMatchedIndex + found);
}

}  // namespace seg030_10E8_sprites_cpp

// 10E8:231F ExtractGameSpriteShapes
void ExtractGameSpriteShapes(uint32_t site) {
    auto [f, S] = open_frame<FR_ExtractGameSpriteShapes>(site);
    using namespace seg030_10E8_sprites_cpp;
    const RectRecord rect = f.local_record<RectRecord>(kRectAt);

    S(1);
    call<LoadPictureToPortBitmap>(kReportPicture, kReportFirstColor, g_reportPicturesPort.addr);
    S(2);
    call<SetGrPort>(g_picturePort.addr);

    // The colours of the legend row.
    S(3);
    if (g_monochromeMode == 0) {
        S(4);
        const uint32_t pixels = pascal<API_GlobalLock>(g_picturePort.pixels().get());
        const uint32_t legend =
            hp_add(pixels, int32_t{i16(g_picturePort.height() - 1)} * g_picturePort.rowBytes());
        S(5);
        g_shapeTransparentColor = hp_rd8(legend, kLegendTransparent);
        g_zanLightKeyColor = hp_rd8(legend, kLegendLightKey);
        g_zanDarkKeyColor = hp_rd8(legend, kLegendDarkKey);
        for (int16_t n = 0; n < kNations; ++n) {
            S(6);
            g_zanLightColor[n] = hp_rd8(legend, kLegendNations + 2 * n);
            g_zanDarkColor[n] = hp_rd8(legend, kLegendNations + 2 * n + 1);
        }
        S(7);
        g_panelFillColor = hp_rd8(legend, kLegendPanelFill);
        g_panelBorderColor = hp_rd8(legend, kLegendPanelBorder);
        S(8);
        pascal<API_GlobalUnlock>(g_picturePort.pixels().get());
    } else {
        S(9);
        g_shapeTransparentColor = kMonoTransparent;
        g_panelFillColor = kMonoPanelFill;
        g_panelBorderColor = kMonoPanelBorder;
    }

    // 1: the terrain pieces, 10 rows of 16 (32 x 32 from x 640).
    for (int16_t r = 0; r < 10; ++r)
        for (int16_t c = 0; c < 16; ++c)
            g_terrainShapes[r][c] = cut_2x<1>(kTerrainBase, i16(16 * c), i16(16 * r), 16, 16);
    heartbeat<1>();
    // 2: the coast quarters (16 x 16), four of each of 8 pieces.
    for (int16_t a = 0; a < 8; ++a) {
        const int16_t x = i16(16 * a);
        g_coastShapes[4 * a] = cut_2x<2>(kTerrainBase, x, 176, 8, 8);
        g_coastShapes[4 * a + 1] = cut_2x<2>(kTerrainBase, i16(x + 8), 176, 8, 8);
        g_coastShapes[4 * a + 2] = cut_2x<2>(kTerrainBase, i16(x + 8), 184, 8, 8);
        g_coastShapes[4 * a + 3] = cut_2x<2>(kTerrainBase, x, 184, 8, 8);
    }
    heartbeat<2>();
    // 3: the four whole coast pieces.
    for (int16_t a = 0; a < 4; ++a)
        g_coastShapes[32 + a] = cut_2x<3>(kTerrainBase, i16(128 + 16 * a), 176, 16, 16);
    heartbeat<3>();
    // 4: roads and railways.
    for (int16_t a = 0; a < 8; ++a) {
        g_roadRailShapes[a] = cut_2x<4>(0, i16(16 * a), 48, 16, 16);
        g_roadRailShapes[16 + a] = cut_2x<4>(0, i16(128 + 16 * a), 96, 16, 16);
    }
    heartbeat<4>();
    // 5: the road of a city square.
    g_roadRailShapes[32] = cut_2x<5>(0, 48, 32, 16, 16);
    heartbeat<5>();
    // 6: rivers and river mouths.
    for (int16_t a = 1; a < 16; ++a) {
        g_riverShapes[a] = cut_2x<6>(0, i16(16 * a), 64, 16, 16);
        g_riverShapes[16 + a] = cut_2x<6>(0, i16(16 * a), 80, 16, 16);
    }
    heartbeat<6>();
    // 7: the palace pieces, three rows of 20 (14 x 32).
    for (int16_t a = 0; a < 20; ++a) {
        g_miniPalaceShapes[0][a] = cut_2x<7>(0, i16(160 + 7 * a), 0, 7, 16);
        g_miniPalaceShapes[1][a] = cut_2x<7>(0, i16(160 + 7 * a), 16, 7, 16);
        g_miniPalaceShapes[2][a] = cut_2x<7>(0, i16(160 + 7 * a), 32, 7, 16);
    }
    heartbeat<7>();
    // 8: the edges of unexplored land.
    for (int16_t a = 0; a < 4; ++a)
        g_unexploredEdgeShapes[a] = cut_2x<8>(0, i16(80 + 16 * a), 128, 16, 16);
    heartbeat<8>();
    // 9: map sprites 4 to 6.
    for (int16_t a = 4; a <= 6; ++a) g_mapSprites[a] = cut_2x<9>(0, i16(16 * a), 32, 16, 16);
    heartbeat<9>();
    // 10: map sprites 8 to 15 (14 x 14), two rows of four.
    for (int16_t a = 0; a < 8; ++a)
        g_mapSprites[8 + a] = cut_2x<10>(0, i16(129 + 8 * (a & 3)), i16(33 + 8 * (a / 4)), 7, 7);
    heartbeat<10>();
    // 11: the first three city icons.
    for (int16_t a = 0; a < 3; ++a) g_cityIconShapes[a] = cut_2x<11>(0, i16(129 + 8 * a), 25, 7, 7);
    heartbeat<11>();
    // 12: eight city icons of 12 x 12, cut at single size.
    for (int16_t a = 0; a < 8; ++a) {
        S(kRowOrdinal + 2 * 11);
        g_cityIconShapes[3 + a] = call<ExtractPictureTile1x>(
            int16_t{0}, i16(256 + 12 * (a & 3)), i16(25 + 12 * (a / 4)), 12, 12);
    }
    heartbeat<12>();
    // 13: the citizens (16 x 32).
    for (int16_t a = 0; a < 9; ++a) g_citizenShapes[a] = cut_2x<13>(0, i16(8 * a), 128, 8, 16);
    heartbeat<13>();
    // 14 and 15: map sprites 16 to 31 and 32 to 39 (30 x 30).
    for (int16_t a = 0; a < 16; ++a)
        g_mapSprites[16 + a] = cut_2x<14>(0, i16(1 + 16 * a), 113, 15, 15);
    heartbeat<14>();
    for (int16_t a = 0; a < 8; ++a)
        g_mapSprites[32 + a] = cut_2x<15>(0, i16(1 + 16 * a), 97, 15, 15);
    heartbeat<15>();
    // 16: the grassland's shield.
    g_grasslandShieldShape = cut_2x<16>(0, 153, 41, 7, 7);
    heartbeat<16>();
    // 17: the units, one tile of the same picture for every nation.
    for (int16_t n = 0; n < kNations; ++n)
        for (int16_t t = 0; t < kUnitTypes; ++t)
            g_mapSprites[kFirstUnitSprite + kUnitsPerNation * n + t] =
                cut_2x<17>(0, i16(16 * (t % 20)), i16(161 + 16 * (t / 20)), 15, 15);
    heartbeat<17>();
    // 18: the improvement icons (36 x 20), eight columns of five, then two.
    for (int16_t k = 0; k < 8; ++k)
        for (int16_t r = 0; r < 5; ++r)
            g_improvementIcons[5 * k + r] =
                cut_rect<18>(rect, i16(1154 + 38 * k), i16(20 * r), 36, 20);
    g_improvementIcons[40] = cut_rect<18>(rect, 1154, 100, 36, 20);
    g_improvementIcons[41] = cut_rect<18>(rect, 1192, 100, 36, 20);
    heartbeat<18>();
    // 19: the status icons, two rows of four.
    for (int16_t a = 0; a < 4; ++a) {
        g_statusIconShapes[a] = cut_rect<19>(rect, i16(1152 + 16 * a), 140, 16, 16);
        g_statusIconShapes[4 + a] = cut_rect<19>(rect, i16(1152 + 16 * a), 156, 16, 16);
    }
    heartbeat<19>();
    // 20: the whole-square shapes.
    for (int16_t a = 0; a < 7; ++a)
        g_wholeTileShapes[a] = cut_rect<20>(rect, i16(1248 + 32 * a), 100, 32, 32);
    for (int16_t a = 0; a < 4; ++a)
        g_wholeTileShapes[7 + a] = cut_rect<20>(rect, i16(1344 + 32 * a), 140, 32, 32);
    heartbeat<20>();
    // 21: the window frames, two styles of eight pieces.
    for (int16_t p = 0; p < 2; ++p)
        for (int16_t a = 0; a < 4; ++a) {
            const int16_t x = i16(1216 + 64 * p + 16 * a);
            g_windowFrameShapes[8 * p + a] = cut_rect<21>(rect, x, 140, 16, 16);
            g_windowFrameShapes[8 * p + 4 + a] = cut_rect<21>(rect, x, 156, 16, 16);
        }

    S(kRowOrdinal + 2 * 21);
    call<ForgetGrPort>(g_picturePort.addr);
}

// 10E8:33B9 ExtractPictureTile1x: the rectangle (base + x, y) of width x
// height cut from the picture port.
uint16_t ExtractPictureTile1x(uint32_t site, int16_t baseX, int16_t x, int16_t y, int16_t width,
                              int16_t height) {
    auto [f, S] = open_frame<FR_ExtractPictureTile1x>(site);
    using namespace seg030_10E8_sprites_cpp;
    const RectRecord r = f.local_record<RectRecord>(kRectAt);
    S(1);
    r.left() = i16(baseX + x);
    r.top() = y;
    r.right() = i16(baseX + x + width);
    r.bottom() = i16(y + height);
    S(2);
    return ax(call<TileExtract>(g_picturePort.addr, r.addr));
}

// 10E8:2CC1 RgbDistanceSquared: the squared distance of two colours (their
// first three bytes), in 32 bits.
int32_t RgbDistanceSquared(uint32_t site, uint32_t a, uint32_t b) {
    auto [f, S] = open_frame<FR_RgbDistanceSquared>(site);
    int32_t sum = 0;
    for (uint16_t i = 0; i < 3; ++i) {
        S(1);
        const int32_t d = int32_t{mem_rd8(fp_add(a, i))} - int32_t{mem_rd8(fp_add(b, i))};
        sum += d * d;
    }
    return dxax(sum);
}

// 10E8:2D46 InitGameColorTables
void InitGameColorTables(uint32_t site) {
    auto [f, S] = open_frame<FR_InitGameColorTables>(site);
    using namespace seg030_10E8_sprites_cpp;

    S(1);
    const uint32_t table =
        pascal<API_GlobalLock>(g_hColorTable.get());
    // The EGA colours' nearest game colours: the low eight from static colours
    // 0 to 7, the high eight from static colours 12 to 19.
    for (int16_t i = 0; i < 8; ++i) {
        const int16_t m = nearest_index<2>(table, g_staticSystemColors[i].addr);
        S(3);
        g_egaNearestColors[g_rgbOrderToEgaIndex[i]] = u8(m);
    }
    for (int16_t i = 8; i < 16; ++i) {
        const int16_t m = nearest_index<4>(table, g_staticSystemColors[i + kStaticColorsHigh].addr);
        S(5);
        g_egaNearestColors[8 + g_rgbOrderToEgaIndex[i]] = u8(m);
    }
    for (int16_t e = 0; e < 16; ++e) {
        S(6);
        g_egaToSystemColor[e] = kEgaToSystem[e];
    }
    S(7);
    if (g_is16ColorDisplay != 0) {
        for (int16_t i = 0; i < 15; ++i) {
            S(8);
            g_uiColors[i] = g_egaToSystemColor[kUiColorsEga16[i]];
        }
        S(9);
        g_monoDrawColor = g_egaToSystemColor[0];
    } else {
        for (int16_t i = 0; i < kUiColors; ++i) {
            const int16_t m =
                nearest_index<10>(table, fp_add(g_uiColorRgbTargets.addr, kRgbEntryBytes * i));
            S(11);
            g_uiColors[i] = u8(m);
        }
    }
    S(12);
    pascal<API_GlobalUnlock>(g_hColorTable.get());

    // Every nation's units in its colours: dark key, then light key.
    for (int16_t n = 0; n < kNations; ++n) {
        S(13);
        call<UpdateActiveAnimation>();
        for (int16_t t = 0; t < kUnitTypes; ++t) {
            const uint16_t tile = g_mapSprites[kFirstUnitSprite + kUnitsPerNation * n + t];
            S(14);
            call<ReplaceTileColor>(tile, int16_t{g_zanDarkKeyColor.get()}, int16_t{g_zanDarkColor[n].get()});
            S(15);
            call<ReplaceTileColor>(tile, int16_t{g_zanLightKeyColor.get()}, int16_t{g_zanLightColor[n].get()});
        }
    }
}
