// The game's sprites and colour tables, on the generator's sprite sheet
// (picture 200) read by the real picture reader: every tile holds the
// sheet's pixels of its rectangle, the legend row gives the key, nation and
// panel colours (not on a monochrome display), the colour search takes the
// nearest of the sheet's colours (the lower one on a tie) and paints every
// nation's units in its own colours.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_xlat.h"
#include "platform/w16/kernel/kernel_global.h"
#include "tests/fixtures/game_folder.h"
#include "tests/fixtures/resource_content.h"
#include "tests/game/game_test.h"
#include "tests/game/tile_kit.h"

namespace sprites_test_cpp {

using namespace gv;

constexpr uint32_t kSite = 0xFF00'0105;
constexpr uint16_t kSheet = 200;
// The picture reader puts literal code c of a picture read at first colour 0
// at colour index 10 + c (the ten static colours below).
constexpr int kCodeToIndex = 10;

// The sheet's canvas as the port holds it.
const GamePictureSpec &sheet() {
    for (const GamePictureSpec &p : game_picture_catalogue())
        if (p.id == kSheet) return p;
    throw std::logic_error("no sprite sheet");
}
uint8_t sheet_index(int x, int y) {
    return static_cast<uint8_t>(kCodeToIndex + picture_code(sheet(), uint32_t(x), uint32_t(y)));
}

// One cut of the table, in the sheet's pixels: the handle's far address and
// the rectangle.
struct Cut {
    std::string what;
    uint32_t handle;
    int x, y, w, h;
};

uint32_t slot(uint32_t table, int i) {
    return fp_add(table, 2 * i);
}

// The cut table, written from the sheet's layout in pixels.
std::vector<Cut> cut_table() {
    std::vector<Cut> v;
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 16; ++c)
            v.push_back(
                {"terrain", slot(g_terrainShapes.addr, 16 * r + c), 640 + 32 * c, 32 * r, 32, 32});
    for (int a = 0; a < 8; ++a) {
        v.push_back({"coast", slot(g_coastShapes.addr, 4 * a), 640 + 32 * a, 352, 16, 16});
        v.push_back({"coast", slot(g_coastShapes.addr, 4 * a + 1), 656 + 32 * a, 352, 16, 16});
        v.push_back({"coast", slot(g_coastShapes.addr, 4 * a + 2), 656 + 32 * a, 368, 16, 16});
        v.push_back({"coast", slot(g_coastShapes.addr, 4 * a + 3), 640 + 32 * a, 368, 16, 16});
    }
    for (int a = 0; a < 4; ++a)
        v.push_back({"coast", slot(g_coastShapes.addr, 32 + a), 896 + 32 * a, 352, 32, 32});
    for (int a = 0; a < 8; ++a) {
        v.push_back({"road", slot(g_roadRailShapes.addr, a), 32 * a, 96, 32, 32});
        v.push_back({"rail", slot(g_roadRailShapes.addr, 16 + a), 256 + 32 * a, 192, 32, 32});
    }
    v.push_back({"road 32", slot(g_roadRailShapes.addr, 32), 96, 64, 32, 32});
    for (int a = 1; a < 16; ++a) {
        v.push_back({"river", slot(g_riverShapes.addr, a), 32 * a, 128, 32, 32});
        v.push_back({"river", slot(g_riverShapes.addr, 16 + a), 32 * a, 160, 32, 32});
    }
    for (int a = 0; a < 20; ++a)
        for (int p = 0; p < 3; ++p)
            v.push_back({"palace", slot(g_miniPalaceShapes.addr, 20 * p + a), 320 + 14 * a, 32 * p,
                         14, 32});
    for (int a = 0; a < 4; ++a)
        v.push_back(
            {"unexplored", slot(g_unexploredEdgeShapes.addr, a), 160 + 32 * a, 256, 32, 32});
    for (int a = 4; a <= 6; ++a)
        v.push_back({"map", slot(g_mapSprites.addr, a), 32 * a, 64, 32, 32});
    for (int a = 0; a < 8; ++a)
        v.push_back(
            {"map", slot(g_mapSprites.addr, 8 + a), 258 + 16 * (a & 3), 66 + 16 * (a / 4), 14, 14});
    for (int a = 0; a < 3; ++a)
        v.push_back({"city", slot(g_cityIconShapes.addr, a), 258 + 16 * a, 50, 14, 14});
    for (int a = 0; a < 8; ++a)
        v.push_back({"city 1x", slot(g_cityIconShapes.addr, 3 + a), 256 + 12 * (a & 3),
                     25 + 12 * (a / 4), 12, 12});
    for (int a = 0; a < 9; ++a)
        v.push_back({"citizen", slot(g_citizenShapes.addr, a), 16 * a, 256, 16, 32});
    for (int a = 0; a < 16; ++a)
        v.push_back({"map", slot(g_mapSprites.addr, 16 + a), 2 + 32 * a, 226, 30, 30});
    for (int a = 0; a < 8; ++a)
        v.push_back({"map", slot(g_mapSprites.addr, 32 + a), 2 + 32 * a, 194, 30, 30});
    v.push_back({"shield", g_grasslandShieldShape.addr, 306, 82, 14, 14});
    for (int n = 0; n < 8; ++n)
        for (int t = 0; t < 28; ++t)
            v.push_back({"unit", slot(g_mapSprites.addr, 64 + 32 * n + t), 32 * (t % 20),
                         322 + 32 * (t / 20), 30, 30});
    for (int k = 0; k < 8; ++k)
        for (int r = 0; r < 5; ++r)
            v.push_back({"improvement", slot(g_improvementIcons.addr, 5 * k + r), 1154 + 38 * k,
                         20 * r, 36, 20});
    v.push_back({"improvement", slot(g_improvementIcons.addr, 40), 1154, 100, 36, 20});
    v.push_back({"improvement", slot(g_improvementIcons.addr, 41), 1192, 100, 36, 20});
    for (int a = 0; a < 4; ++a) {
        v.push_back({"status", slot(g_statusIconShapes.addr, a), 1152 + 16 * a, 140, 16, 16});
        v.push_back({"status", slot(g_statusIconShapes.addr, 4 + a), 1152 + 16 * a, 156, 16, 16});
    }
    for (int a = 0; a < 7; ++a)
        v.push_back({"whole", slot(g_wholeTileShapes.addr, a), 1248 + 32 * a, 100, 32, 32});
    for (int a = 0; a < 4; ++a)
        v.push_back({"whole", slot(g_wholeTileShapes.addr, 7 + a), 1344 + 32 * a, 140, 32, 32});
    for (int p = 0; p < 2; ++p)
        for (int a = 0; a < 4; ++a) {
            v.push_back({"frame", slot(g_windowFrameShapes.addr, 8 * p + a), 1216 + 64 * p + 16 * a,
                         140, 16, 16});
            v.push_back({"frame", slot(g_windowFrameShapes.addr, 8 * p + 4 + a),
                         1216 + 64 * p + 16 * a, 156, 16, 16});
        }
    return v;
}

Pixels sheet_pixels(const Cut &c) {
    return make_pixels(int16_t(c.w), int16_t(c.h),
                       [&](int x, int y) { return sheet_index(c.x + x, c.y + y); });
}

class SpritesTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_EQ(open_game_files(), std::vector<int16_t>(5, 0));
        // A master palette of grey steps for the pictures' bitmaps.
        g_hGodLogPalette = new_grey_master_palette();
        watch(FR_DebugBreakHook, {});
    }
    // The sheet read and cut as the title screen does.
    void load_sheet() { call_c(kSite, LoadGameSpriteSheet); }
};

TEST_F(SpritesTest, EveryTileHoldsTheSheetsPixelsOfItsRectangle) {
    watch(FR_UpdateActiveAnimation, {});
    load_sheet();
    // The heartbeat between each two of the table's 21 groups.
    EXPECT_EQ(call_names(), std::vector<std::string>(20, "UpdateActiveAnimation"));
    // The sheet is read into the picture port and closed again; the game
    // keeps its own copy of the colour table.
    EXPECT_EQ(g_picturePort.pixels().get(), 0);
    EXPECT_NE(g_hColorTable.get(), 0);
    std::vector<uint16_t> seen;
    for (const Cut &c : cut_table()) {
        SCOPED_TRACE(c.what + " at " + std::to_string(c.x) + ", " + std::to_string(c.y));
        const uint16_t tile = mem_rd16(c.handle);
        ASSERT_NE(tile, 0);
        EXPECT_EQ(tile_pixels(tile), sheet_pixels(c));
        seen.push_back(tile);
    }
    // A tile of its own for each: no handle given twice.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    // The report strips are read at their first colour into their port.
    EXPECT_EQ(g_reportPicturesPort.width().get(), 243);
    EXPECT_NE(g_reportPicturesPort.bitmap().get(), 0);
}

TEST_F(SpritesTest, TheLegendRowGivesTheKeyNationAndPanelColoursExceptInMonochrome) {
    const int last = sheet().height - 1;
    constexpr uint8_t kUntouched = 0xEE;
    for (int mono : {0, 1}) {
        SCOPED_TRACE(mono);
        g_monochromeMode = int16_t(mono);
        for (int n = 0; n < 8; ++n) g_zanLightColor[n] = g_zanDarkColor[n] = kUntouched;
        load_sheet();
        if (mono == 0) {
            EXPECT_EQ(g_shapeTransparentColor.get(), sheet_index(0, last));
            EXPECT_EQ(g_zanLightKeyColor.get(), sheet_index(1, last));
            EXPECT_EQ(g_zanDarkKeyColor.get(), sheet_index(2, last));
            for (int n = 0; n < 8; ++n) {
                EXPECT_EQ(g_zanLightColor[n].get(), sheet_index(3 + 2 * n, last)) << n;
                EXPECT_EQ(g_zanDarkColor[n].get(), sheet_index(4 + 2 * n, last)) << n;
            }
            EXPECT_EQ(g_panelFillColor.get(), sheet_index(19, last));
            EXPECT_EQ(g_panelBorderColor.get(), sheet_index(20, last));
        } else {
            EXPECT_EQ(g_shapeTransparentColor.get(), 1);
            EXPECT_EQ(g_panelFillColor.get(), 0);
            EXPECT_EQ(g_panelBorderColor.get(), 255);
            for (int n = 0; n < 8; ++n) {
                EXPECT_EQ(g_zanLightColor[n].get(), kUntouched);
                EXPECT_EQ(g_zanDarkColor[n].get(), kUntouched);
            }
        }
    }
}

TEST_F(SpritesTest, RgbDistanceSquaredIsTheSumOfSquaresInThirtyTwoBits) {
    struct Case {
        std::array<uint8_t, 3> a, b;
        int32_t want;
    };
    const Case cases[] = {
        {{0, 0, 0}, {255, 255, 255}, 3 * 255 * 255},  // beyond 16 bits
        {{255, 255, 255}, {0, 0, 0}, 3 * 255 * 255},
        {{200, 0, 0}, {0, 0, 0}, 40000},  // one square above 32,767
        {{1, 2, 3}, {4, 6, 3}, 25},
        {{7, 7, 7}, {7, 7, 7}, 0},
    };
    const uint32_t a = new_block(4);
    const uint32_t b = new_block(4);
    for (const Case &c : cases) {
        for (int i = 0; i < 3; ++i) {
            mem_wr8(fp_add(a, i), c.a[size_t(i)]);
            mem_wr8(fp_add(b, i), c.b[size_t(i)]);
        }
        mem_wr8(fp_add(a, 3), 0xFF);  // the fourth byte is not a colour
        EXPECT_EQ(call_c(kSite, RgbDistanceSquared, a, b), c.want);
        EXPECT_EQ(uint32_t(cpu.dx) << 16 | cpu.ax, uint32_t(c.want));
    }
}

// The colour tables from the sheet's colours: each target takes 11 + k for
// the table's entry k + 1 nearest to it (the lowest k on a tie).
class ColorTablesTest : public SpritesTest {
  protected:
    // The sheet's table as the game keeps it: entry j is the picture's colour
    // j, black past its colours.
    static std::array<uint8_t, 3> entry(int j) {
        if (j < sheet().colors) return picture_color(sheet(), uint32_t(j));
        return {0, 0, 0};
    }
    static uint8_t nearest(std::array<int, 3> c) {
        int best = 1'000'000, found = 0;
        for (int k = 0; k < 64; ++k) {
            const auto e = entry(k + 1);
            int d = 0;
            for (int i = 0; i < 3; ++i)
                d += (e[size_t(i)] - c[size_t(i)]) * (e[size_t(i)] - c[size_t(i)]);
            if (d < best) best = d, found = k;
        }
        return uint8_t(11 + found);
    }
    static std::array<int, 3> static_colour(int i) {
        return {kGameStaticColours[i][0], kGameStaticColours[i][1], kGameStaticColours[i][2]};
    }
};

TEST_F(ColorTablesTest, TheEgaAndInterfaceColoursTakeTheNearestSheetColours) {
    load_sheet();
    call_c(kSite, InitGameColorTables);
    const std::vector<int64_t> order = facts().nums("intro.rgb_order_to_ega");
    const std::vector<int64_t> targets = facts().nums("intro.ui_colour_targets");
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(g_egaNearestColors[int(order[size_t(i)])].get(), nearest(static_colour(i))) << i;
    for (int i = 8; i < 16; ++i)
        EXPECT_EQ(g_egaNearestColors[8 + int(order[size_t(i)])].get(),
                  nearest(static_colour(i + 4)))
            << i;
    const std::vector<uint8_t> ega = {0,   4,   2,   6,   1,   5,   3,   7,
                                      248, 252, 250, 254, 249, 253, 251, 255};
    for (int e = 0; e < 16; ++e) EXPECT_EQ(g_egaToSystemColor[e].get(), ega[size_t(e)]) << e;
    for (int i = 0; i < 16; ++i) {
        const std::array<int, 3> t = {int(targets[size_t(4 * i)]), int(targets[size_t(4 * i + 1)]),
                                      int(targets[size_t(4 * i + 2)])};
        EXPECT_EQ(g_uiColors[i].get(), nearest(t)) << i;
    }
}

TEST_F(ColorTablesTest, OnA16ColourDisplayTheInterfaceColoursAreFixedEgaColours) {
    load_sheet();
    g_is16ColorDisplay = 1;
    call_c(kSite, InitGameColorTables);
    const int ega[15] = {15, 14, 12, 4, 5, 1, 9, 3, 10, 2, 6, 14, 7, 8, 8};
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(g_uiColors[i].get(), g_egaToSystemColor[ega[i]].get()) << i;
    EXPECT_EQ(g_monoDrawColor.get(), g_egaToSystemColor[0].get());
    EXPECT_EQ(g_monoDrawColor.get(), 0);
}

TEST_F(ColorTablesTest, OfTwoEntriesAtOneDistanceTheLowerIsTaken) {
    load_sheet();
    // A table far from black but for entries 6 and 10 (k = 5 and 9), both
    // at distance 100 from it; static colour 0 is black.
    ASSERT_EQ(static_colour(0), (std::array<int, 3>{0, 0, 0}));
    const uint32_t t = w16_GlobalLock(g_hColorTable);
    for (int j = 0; j < 256; ++j)
        for (int i = 0; i < 3; ++i) mem_wr8(fp_add(t, 4 * j + i), 255);
    mem_wr8(fp_add(t, 4 * 10), 10);
    mem_wr8(fp_add(t, 4 * 10 + 1), 0);
    mem_wr8(fp_add(t, 4 * 10 + 2), 0);
    mem_wr8(fp_add(t, 4 * 6), 0);
    mem_wr8(fp_add(t, 4 * 6 + 1), 0);
    mem_wr8(fp_add(t, 4 * 6 + 2), 10);
    w16_GlobalUnlock(g_hColorTable);
    call_c(kSite, InitGameColorTables);
    const int64_t first = facts().nums("intro.rgb_order_to_ega")[0];
    EXPECT_EQ(g_egaNearestColors[int(first)].get(), 11 + 5);
}

TEST_F(ColorTablesTest, EveryNationsUnitsAreDrawnInItsOwnColours) {
    load_sheet();
    const uint8_t light_key = g_zanLightKeyColor;
    const uint8_t dark_key = g_zanDarkKeyColor;
    std::vector<Pixels> before;
    for (int n = 0; n < 8; ++n)
        for (int t = 0; t < 28; ++t) before.push_back(tile_pixels(g_mapSprites[64 + 32 * n + t]));
    watch(FR_UpdateActiveAnimation, {});
    call_c(kSite, InitGameColorTables);
    // The heartbeat before each nation's units.
    EXPECT_EQ(call_names(), std::vector<std::string>(8, "UpdateActiveAnimation"));
    int keys = 0;
    for (int n = 0; n < 8; ++n)
        for (int t = 0; t < 28; ++t) {
            SCOPED_TRACE("nation " + std::to_string(n) + ", unit " + std::to_string(t));
            Pixels want = before[size_t(28 * n + t)];
            for (uint8_t &p : want.px) {
                keys += p == light_key || p == dark_key;
                if (p == dark_key)
                    p = g_zanDarkColor[n];
                else if (p == light_key)
                    p = g_zanLightColor[n];
            }
            EXPECT_EQ(tile_pixels(g_mapSprites[64 + 32 * n + t]), want);
        }
    EXPECT_GT(keys, 0);  // the sheet's units hold key colours to replace
}

}  // namespace sprites_test_cpp
