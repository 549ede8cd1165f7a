// The pieces of the city screen's picture: a whole screen of a generated
// city drawn with the real sprites, fonts and panel colours (golden), the
// people rows' steps and places, the improvement list's rows, entries and
// marks, the icons of improvements and wonders, the small world map, the
// panels' edges, the radius search and the overlay laid over the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/kernel/kernel_global.h"
#include "tests/game/box_log.h"
#include "tests/game/cities/screen_kit.h"

namespace screen_draw_test_cpp {

using namespace gv;

constexpr int kHuman = 1;
constexpr int kCity = 5;
constexpr int kPartner = 9;
constexpr int kCityX = 20, kCityY = 12;
constexpr uint8_t kClear = 245;
// A specialist's kind in its two bits: 1 taxman, 2 scientist, 3 entertainer.
constexpr uint16_t kTaxman = 1, kScientist = 2, kEntertainer = 3;

// A tile drawn, and where.
struct Drawn {
    uint16_t tile;
    int16_t x, y;
    bool operator==(const Drawn &) const = default;
};

class ScreenDrawTest : public ScreenKit {
  protected:
    void SetUp() override {
        ScreenKit::SetUp();
        g_humanPlayer = kHuman;
        g_capitalX[kHuman] = kCityX;
        city(kCity, kHuman, kCityX, kCityY, 8);
        g_currentCity = kCity;
        g_cityOwner = kHuman;
        // The tiles DrawTile is given, and where.
        call_c(kSite, SetGrPort, g_cityScreenPort.addr);
        watch(FR_DrawTile, {2, 4, 2, 2, 2}, [this](const uint32_t *a, int) {
            tiles.push_back({uint16_t(a[0]), int16_t(a[2]), int16_t(a[3])});
        });
    }
    std::vector<Drawn> tiles;
    uint16_t shape(int i) const { return g_citizenShapes[i]; }
    void moods(int happy, int unhappy) {
        g_cityHappyCount = int16_t(happy);
        g_cityUnhappyCount = int16_t(unhappy);
    }
};

void PrintTo(const Drawn &d, std::ostream *os) {
    *os << "tile " << d.tile << " at " << d.x << "," << d.y;
}

// The whole screen of a city as its routines paint it: the title with the
// name, population and citizens, the improvement list with wonders first
// and the sell marks, the small world map with sea, land, the city's units,
// its trade partner and the city, a solid panel, and citizens drawn in the
// overlay laid over it all.
TEST_F(ScreenDrawTest, AGeneratedCitysScreen) {
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 50; ++y)
            square(x, y).terrain = (x + 2 * y) % 23 < 9 || x < 6 || x > 70 ? 10 : 1;
    sync_world();
    // The human has seen the western half only.
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 50; ++y) g_tileVisibility[x][y] = x < 45 ? 0xFF : 0x01;
    const CityRecord c = g_cities[kCity];
    c.improvements() = (1u << 0) | (1u << 3) | (1u << 5) | (1u << 11) | (1u << 14);
    c.specialistKinds() = uint16_t(kTaxman | kScientist << 2 | kEntertainer << 4);
    g_wonderCities[3] = kCity;
    g_wonderCities[17] = kCity;
    city(kPartner, 2, 40, 30, 3);
    c.tradePartners()[1] = kPartner;
    unit(kHuman, 2, 22, 14, kCity);
    unit(kHuman, 3, 30, 5, kCity);
    unit(kHuman, 3, 33, 7, -1);
    moods(2, 1);

    EXPECT_EQ(call_c(kSite, DrawCityScreenTitle, int16_t{kCity}, int16_t{3}), 14);
    const uint32_t first = words(1), count = words(1), rows = words(46);
    call_c(kSite, DrawCityImprovementList, int16_t{kCity}, first, count, rows);
    call_c(kSite, DrawCityWorldMapPanel);
    call_c(kSite, DrawCitySolidPanelBox, g_cityScreenPort.addr, int16_t{3}, int16_t{48},
           int16_t{200}, int16_t{160});
    call_c(kSite, DrawCityPanelBox, g_cityScreenPort.addr, int16_t{3}, int16_t{170}, int16_t{240},
           int16_t{310});
    EXPECT_EQ(call_c(kSite, DrawCityPeopleRowToOverlay, int16_t{kCity}, int16_t{10}, int16_t{180},
                     int16_t{3}, int16_t{60}),
              60 / 8);
    call_c(kSite, Superimpose, g_cityOverlayPort.addr, g_cityScreenPort.addr,
           put_rect({0, 0, kW, kH}));
    EXPECT_TRUE(golden("city_screen_pieces", picture(screen_pixels(), kW, kH)));
    EXPECT_EQ(mem_rd16(count), 7);
}

// The step between the figures: 14 while the row fits the width, else the
// width shared out.
TEST_F(ScreenDrawTest, TheStepShrinksOnlyWhenTheRowWouldNotFit) {
    struct Case {
        int size, width, step;
    };
    for (const Case k :
         {Case{22, 315, 14}, Case{23, 315, 13}, Case{1, 14, 14}, Case{5, 60, 12}, Case{4, 0, 0}}) {
        SCOPED_TRACE(std::to_string(k.size) + " in " + std::to_string(k.width));
        g_cities[kCity].size() = int8_t(k.size);
        moods(0, 0);
        tiles.clear();
        EXPECT_EQ(call_c(kSite, DrawCityPeopleRow, int16_t{kCity}, int16_t{0}, int16_t{0},
                         int16_t{0}, int16_t(k.width)),
                  k.step);
        ASSERT_EQ(tiles.size(), size_t(k.size));
        EXPECT_EQ(tiles.back().x, (k.size - 1) * k.step);
    }
}

// Each group in its shapes, the pairs alternating, the gaps after the
// groups, the specialists by kind; without happy or content citizens the
// unhappy ones start at x.
TEST_F(ScreenDrawTest, ThePeopleRowsGroupsAndGaps) {
    g_cities[kCity].size() = 7;
    g_cities[kCity].specialistKinds() = uint16_t(kEntertainer | kScientist << 2);
    moods(2, 2);
    call_c(kSite, DrawCityPeopleRow, int16_t{kCity}, int16_t{5}, int16_t{9}, int16_t{2},
           int16_t{315});
    EXPECT_EQ(tiles, (std::vector<Drawn>{{shape(0), 5, 9},
                                         {shape(1), 19, 9},
                                         {shape(2), 37, 9},
                                         {shape(4), 55, 9},
                                         {shape(5), 69, 9},
                                         {shape(8), 91, 9},
                                         {shape(7), 105, 9}}));
    tiles.clear();
    g_cities[kCity].size() = 4;
    g_cities[kCity].specialistKinds() = uint16_t(kTaxman);
    moods(0, 3);
    call_c(kSite, DrawCityPeopleRow, int16_t{kCity}, int16_t{5}, int16_t{9}, int16_t{1},
           int16_t{315});
    EXPECT_EQ(tiles,
              (std::vector<Drawn>{
                  {shape(4), 5, 9}, {shape(5), 19, 9}, {shape(4), 33, 9}, {shape(6), 55, 9}}));
}

// The overlay's row writes the same figures into the overlay's pixels, and
// nothing into the screen.
TEST_F(ScreenDrawTest, TheOverlaysRowGoesIntoItsPixels) {
    g_cities[kCity].size() = 2;
    moods(1, 1);
    const std::vector<uint8_t> screen = screen_pixels();
    std::vector<std::vector<uint32_t>> drawn;
    watch(FR_DrawTileToPortPixels, {2, 4, 2, 2, 2}, [&](const uint32_t *a, int) {
        drawn.push_back({a[0], a[1], a[2], a[3], a[4]});
    });
    EXPECT_EQ(call_c(kSite, DrawCityPeopleRowToOverlay, int16_t{kCity}, int16_t{100}, int16_t{50},
                     int16_t{0}, int16_t{315}),
              14);
    const uint32_t overlay = g_cityOverlayPort.addr, clear = g_shapeTransparentColor;
    EXPECT_EQ(drawn, (std::vector<std::vector<uint32_t>>{{shape(0), overlay, 100, 50, clear},
                                                         {shape(4), overlay, 118, 50, clear}}));
    EXPECT_TRUE(tiles.empty());
    EXPECT_EQ(screen_pixels(), screen);
    const std::vector<uint8_t> o = overlay_pixels();
    EXPECT_NE(std::count_if(o.begin(), o.end(), [](uint8_t p) { return p != 0; }), 0);
}

// Icons: improvement k is icon k - 1, wonder w (improvement 24 + w) icon
// 20 + w; the spaceship's parts have none. The logical variant scales the
// point by 160/100.
TEST_F(ScreenDrawTest, IconsOfImprovementsAndWonders) {
    g_currentGrPort = g_cityScreenPort.addr;
    struct Case {
        int improvement, icon;
    };
    for (const Case k : {Case{1, 0}, Case{21, 20}, Case{22, -1}, Case{23, -1}, Case{24, -1},
                         Case{25, 21}, Case{45, 41}}) {
        SCOPED_TRACE(k.improvement);
        tiles.clear();
        call_c(kSite, DrawImprovementIcon, int16_t(k.improvement), int16_t{30}, int16_t{40});
        call_c(kSite, DrawImprovementIconLogical, int16_t(k.improvement), int16_t{30}, int16_t{40});
        if (k.icon < 0) {
            EXPECT_TRUE(tiles.empty());
            continue;
        }
        const uint16_t icon = g_improvementIcons[k.icon];
        EXPECT_EQ(tiles, (std::vector<Drawn>{{icon, 30, 40}, {icon, 48, 64}}));
    }
}

// Fifteen rows from the first row 3: rows 3..14 shown, all fifteen counted
// and recorded with -1 after them; wonders first as -1, improvements by
// their bit.
TEST_F(ScreenDrawTest, TheListShowsTwelveRowsAndRecordsThemAll) {
    const CityRecord c = g_cities[kCity];
    for (int w : {2, 5, 9}) g_wonderCities[w] = kCity;
    uint32_t bits = 0;
    for (int j : {0, 1, 2, 4, 6, 7, 8, 9, 12, 15, 19, 20}) bits |= 1u << j;
    c.improvements() = bits;
    const uint32_t first = words(1), count = words(1), rows = words(46);
    mem_wr16(first, 3);
    for (int i = 0; i < 46; ++i) mem_wr16(fp_add(rows, 2 * i), 0x5555);
    std::vector<std::string> texts;
    std::vector<int> ys;
    watch(FR_DrawTextAtPortXY, {4, 2, 2, 2}, [&](const uint32_t *a, int) {
        std::string s;
        for (uint32_t at = a[0]; mem_rd8(at) != 0; at = fp_add(at, 1)) s += char(mem_rd8(at));
        texts.push_back(s);
        ys.push_back(int16_t(a[2]));
        EXPECT_EQ(int16_t(a[1]), 369);
    });
    call_c(kSite, DrawCityImprovementList, int16_t{kCity}, first, count, rows);
    EXPECT_EQ(mem_rd16(count), 15);
    EXPECT_EQ(read_words(rows, 17), (std::vector<int16_t>{-1, -1, -1, 0, 1, 2, 4, 6, 7, 8, 9, 12,
                                                          15, 19, 20, -1, 0x5555}));
    ASSERT_EQ(texts.size(), 12u);
    for (int r = 0; r < 12; ++r) EXPECT_EQ(ys[r], 3 + 12 * r);
    auto upper = [](std::string s) {
        for (char &ch : s) ch = char(toupper(static_cast<unsigned char>(ch)));
        return s;
    };
    // Row 3 is improvement 1; the names are upper-case and cut to the room.
    EXPECT_EQ(upper(list_entry(131, 1)).rfind(texts[0], 0), 0u);
    EXPECT_FALSE(texts[0].empty());
    EXPECT_EQ(upper(list_entry(131, 21)).rfind(texts[11], 0), 0u);
}

// The sell mark stands on every improvement row unless one was sold this
// turn; wonder rows never have one. Icons are left out in monochrome mode.
TEST_F(ScreenDrawTest, SellMarksAndIcons) {
    const CityRecord c = g_cities[kCity];
    g_wonderCities[4] = kCity;
    c.improvements() = (1u << 2) | (1u << 6);
    const uint32_t first = words(1), count = words(1), rows = words(46);
    const uint16_t mark = g_mapSprites[11];
    struct Case {
        uint8_t status;
        int16_t mono;
        std::vector<Drawn> want;
    };
    const std::vector<Case> cases = {
        {0,
         0,
         {{g_improvementIcons[24], 344, 4},
          {mark, 495, 15},
          {g_improvementIcons[2], 344, 16},
          {mark, 495, 27},
          {g_improvementIcons[6], 344, 28}}},
        {0x80,
         0,
         {{g_improvementIcons[24], 344, 4},
          {g_improvementIcons[2], 344, 16},
          {g_improvementIcons[6], 344, 28}}},
        {0, 1, {{mark, 495, 15}, {mark, 495, 27}}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::to_string(k.status) + " mono " + std::to_string(k.mono));
        c.status() = k.status;
        g_monochromeMode = k.mono;
        tiles.clear();
        call_c(kSite, DrawCityImprovementList, int16_t{kCity}, first, count, rows);
        EXPECT_EQ(tiles, k.want);
        EXPECT_EQ(g_tileScaleNum, 1);
        EXPECT_EQ(g_tileScaleDen, 1);
    }
}

// The small map: every square the human has seen, in sea or land colour,
// then the city's own units (not those without a home or of another city),
// its trade partners and the city, each where the capital's column is 40.
TEST_F(ScreenDrawTest, TheWorldMapPlotsWhatTheHumanKnows) {
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 50; ++y) {
            square(x, y).terrain = x == 3 ? 10 : 1;
            g_tileVisibility[x][y] = (x == 3 || x == 4) && y < 2 ? 0x02 : 0x01;
        }
    sync_world();
    city(kPartner, 3, 60, 40, 2);
    city(kPartner + 1, kHuman, 61, 41, 2);
    g_cities[kCity].tradePartners()[2] = kPartner;
    unit(kHuman, 1, 10, 10, kCity);
    unit(kHuman, 1, 11, 11, -1);
    unit(kHuman, 1, 12, 12, kPartner + 1);
    unit(2, 1, 13, 13, kCity);
    std::vector<std::vector<int>> plotted;
    watch(FR_PlotCityWorldMapSquare, {2, 2, 2}, [&](const uint32_t *a, int) {
        plotted.push_back({int16_t(a[0]), int16_t(a[1]), int16_t(a[2])});
    });
    call_c(kSite, DrawCityWorldMapPanel);
    const int sea = g_egaToSystemColor[1], land = g_egaToSystemColor[2];
    EXPECT_EQ(plotted, (std::vector<std::vector<int>>{{3, 0, sea},
                                                      {4, 0, land},
                                                      {3, 1, sea},
                                                      {4, 1, land},
                                                      {10, 10, g_egaToSystemColor[7]},
                                                      {60, 40, g_egaToSystemColor[10]},
                                                      {kCityX, kCityY, g_egaToSystemColor[15]}}));
}

// A square of the small map: 3 pixels wide, the column shifted so that the
// capital stands in column 40 (wrapped), rows 3 high except the first (1)
// and the last (2).
TEST_F(ScreenDrawTest, TheSquaresOfTheSmallMap) {
    call_c(kSite, SetGrPort, g_cityScreenPort.addr);
    g_capitalX[kHuman] = 70;
    const uint8_t colour = g_egaToSystemColor[14];
    struct Case {
        int x, y, left, top, height;
    };
    for (const Case k : {Case{70, 0, 380, 170, 1}, Case{71, 1, 383, 171, 3},
                         Case{29, 48, 260 + 3 * 79, 312, 3}, Case{0, 49, 260 + 3 * 50, 315, 2}}) {
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y));
        call_c(kSite, RawPortFillColor, g_cityOverlayPort.addr, put_rect({0, 0, kW, kH}),
               int16_t{0});
        const std::vector<uint8_t> before = screen_pixels();
        call_c(kSite, PlotCityWorldMapSquare, int16_t(k.x), int16_t(k.y), int16_t{colour});
        const std::vector<uint8_t> after = screen_pixels();
        int changed = 0, left = kW, top = kH, right = -1, bottom = -1;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (after[y * kW + x] != before[y * kW + x]) {
                    ++changed;
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        EXPECT_EQ(left, k.left);
        EXPECT_EQ(top, k.top);
        EXPECT_EQ(right, k.left + 2);
        EXPECT_EQ(bottom, k.top + k.height - 1);
        EXPECT_EQ(changed, 3 * k.height);
    }
}

// A panel: filled and framed in its colours inside a black edge, the
// overlay cleared over it; on a palette display a panel that reaches past
// x 510 stops there unless it starts at 0.
TEST_F(ScreenDrawTest, PanelsAndTheirEdges) {
    struct Case {
        int left, right, no_palette, drawn_right;
        bool solid;
    };
    for (const Case k : {Case{10, 511, 0, 510, false}, Case{0, 511, 0, 511, false},
                         Case{10, 511, 1, 511, false}, Case{10, 511, 0, 511, true}}) {
        SCOPED_TRACE(std::to_string(k.left) + ".." + std::to_string(k.right) +
                     (k.solid ? " solid" : "") + (k.no_palette != 0 ? " no palette" : ""));
        g_noPaletteDevice = int16_t(k.no_palette);
        call_c(kSite, RawPortFillColor, g_cityOverlayPort.addr, put_rect({0, 0, kW, kH}),
               int16_t{0});
        if (k.solid)
            call_c(kSite, DrawCitySolidPanelBox, g_cityScreenPort.addr, int16_t(k.left),
                   int16_t{20}, int16_t(k.right), int16_t{60});
        else
            call_c(kSite, DrawCityPanelBox, g_cityScreenPort.addr, int16_t(k.left), int16_t{20},
                   int16_t(k.right), int16_t{60});
        const std::vector<uint8_t> s = screen_pixels();
        const std::vector<uint8_t> o = overlay_pixels();
        auto at = [&](int x, int y) { return s[size_t(y * kW + x)]; };
        // The overlay is cleared over the filled rectangle only.
        EXPECT_EQ(o[size_t(40 * kW + k.left)], kClear);
        EXPECT_EQ(o[size_t(40 * kW + k.drawn_right)], kClear);
        if (k.drawn_right + 1 < kW) {
            EXPECT_EQ(o[size_t(40 * kW + k.drawn_right + 1)], 0);
        }
        EXPECT_EQ(o[size_t(19 * kW + k.left + 5)], 0);
        // Black one pixel outside, the border colour on the rectangle's edge
        // (the fill's colour on a solid panel), the fill inside.
        const uint8_t edge = at(k.left + 5, 20), inside = at(k.left + 5, 40);
        // Without a palette the colours are the screen's nearest static ones,
        // which are all black here: the overlay shows the extent.
        if (k.no_palette != 0) continue;
        if (k.left > 0) {
            EXPECT_EQ(at(k.left - 1, 40), at(k.left + 5, 19));
        }
        EXPECT_EQ(at(k.left + 5, 19), at(k.left + 5, 61));
        EXPECT_NE(at(k.left + 5, 19), edge);
        if (k.solid) {
            EXPECT_EQ(edge, inside);
        } else {
            EXPECT_NE(edge, inside);
        }
        EXPECT_EQ(at(k.drawn_right, 40), edge);
    }
}

// The first radius entry at the offset, -1 for none; the city's own
// square is the last entry.
TEST_F(ScreenDrawTest, TheRadiusIndexOfAnOffset) {
    const std::vector<int64_t> dx = fact_nums("directions.city_radius_dx");
    const std::vector<int64_t> dy = fact_nums("directions.city_radius_dy");
    ASSERT_EQ(dx.size(), 21u);
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(call_c(kSite, FindCityRadiusIndex, int16_t(dx[i]), int16_t(dy[i])), i);
    EXPECT_EQ(call_c(kSite, FindCityRadiusIndex, int16_t{0}, int16_t{0}), 20);
    for (auto [x, y] : {std::pair{2, 2}, std::pair{-2, -2}, std::pair{3, 0}, std::pair{0, -3}})
        EXPECT_EQ(call_c(kSite, FindCityRadiusIndex, int16_t(x), int16_t(y)), -1);
}

// The title's text: the name, the population (1 + 2 + ... + size thousand)
// between the two texts; the screen font becomes 2.
TEST_F(ScreenDrawTest, TheTitleNamesTheCityAndItsPopulation) {
    g_cities[kCity].size() = 4;
    std::string drawn;
    watch(FR_DrawCenteredScreenText, {4, 2, 2, 2}, [&](const uint32_t *a, int) {
        for (uint32_t at = a[0]; mem_rd8(at) != 0; at = fp_add(at, 1)) drawn += char(mem_rd8(at));
        EXPECT_EQ(int16_t(a[1]), 105);
        EXPECT_EQ(int16_t(a[2]), 1);
    });
    std::vector<int> figures;
    watch(FR_AppendPopulationText, {2},
          [&](const uint32_t *a, int) { figures.push_back(int16_t(a[0])); });
    call_c(kSite, DrawCityScreenTitle, int16_t{kCity}, int16_t{0});
    EXPECT_EQ(figures, std::vector<int>{10});
    EXPECT_EQ(drawn.rfind(city_name(kCity) + text(0x06B9), 0), 0u) << drawn;
    EXPECT_EQ(drawn.substr(drawn.size() - text(0x06C0).size()), text(0x06C0));
    EXPECT_EQ(mem_rd16(fp_add(g_pScreenPort, 16)), 2);
}

TEST_F(ScreenDrawTest, TheSpecialistSizeMessage) {
    call_c(kSite, ShowSpecialistSizeMessage);
    EXPECT_EQ(shown, (std::vector<city_kit::Shown>{{"dialog", text(0x0671)}}));
}

// The overlay over the screen: its 245 pixels let the screen show; a
// source without pixels shows the error note and draws nothing.
TEST_F(ScreenDrawTest, TheOverlayIsLaidOverTheScreen) {
    call_c(kSite, DrawCitySolidPanelBox, g_cityScreenPort.addr, int16_t{0}, int16_t{0},
           int16_t{100}, int16_t{100});
    call_c(kSite, RawPortFillColor, g_cityOverlayPort.addr, put_rect({0, 0, kW, kH}),
           int16_t{kClear});
    call_c(kSite, RawPortFillColor, g_cityOverlayPort.addr, put_rect({20, 30, 24, 33}),
           int16_t{g_egaToSystemColor[12]});
    const std::vector<uint8_t> before = screen_pixels();
    std::vector<std::string> notes;
    watch(FR_ShowErrorMessage, {4, 4}, [&](const uint32_t *a, int) {
        std::string s;
        for (uint32_t at = a[0]; mem_rd8(at) != 0; at = fp_add(at, 1)) s += char(mem_rd8(at));
        notes.push_back(s);
    });
    BoxLog log;
    const uint16_t pixels = g_cityOverlayPort.pixels();
    g_cityOverlayPort.pixels() = 0;
    call_c(kSite, Superimpose, g_cityOverlayPort.addr, g_cityScreenPort.addr,
           put_rect({0, 0, kW, kH}));
    EXPECT_EQ(screen_pixels(), before);
    EXPECT_EQ(notes, std::vector<std::string>{text(0x06C2)});
    EXPECT_EQ(log.boxes.size(), 1u);
    g_cityOverlayPort.pixels() = pixels;
    call_c(kSite, Superimpose, g_cityOverlayPort.addr, g_cityScreenPort.addr,
           put_rect({0, 0, kW, kH}));
    const std::vector<uint8_t> after = screen_pixels();
    int changed = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (after[y * kW + x] != before[y * kW + x]) {
                ++changed;
                EXPECT_TRUE(x >= 20 && x < 24 && y >= 30 && y < 33) << x << "," << y;
            }
    EXPECT_EQ(changed, 12);
}

}  // namespace screen_draw_test_cpp

namespace screen_draw_test_cpp {

// The bevelled label: the box in the colour (the monochrome colour on a
// monochrome display), the light edges on the top and left, the dark ones
// on the bottom and right, the text centred in the colour with its bright
// bit flipped.
TEST_F(ScreenDrawTest, TheBevelledLabelsEdgesAndText) {
    struct Case {
        int colour, mono, fill, light, dark, text;
    };
    const int mono_fill = g_uiColors[0];
    for (const Case k : {Case{3, 0, 3, 11, 8, 11}, Case{12, 0, 12, 7, 4, 4}, Case{8, 0, 8, 7, 0, 0},
                         Case{5, 1, mono_fill, 13, 8, 13}}) {
        SCOPED_TRACE(k.colour);
        g_monochromeMode = int16_t(k.mono);
        std::vector<std::vector<int>> seen;
        // The lines are filled rectangles too: only the box's own is kept.
        watch(FR_FillRectLogical, {4, 2, 2, 2, 2, 2}, [&](const uint32_t *a, int) {
            if (seen.empty())
                seen.push_back(
                    {0, int16_t(a[1]), int16_t(a[2]), int16_t(a[3]), int16_t(a[4]), int16_t(a[5])});
        });
        watch(FR_DrawScreenLine, {2, 2, 2, 2, 2}, [&](const uint32_t *a, int) {
            seen.push_back(
                {1, int16_t(a[0]), int16_t(a[1]), int16_t(a[2]), int16_t(a[3]), int16_t(a[4])});
        });
        watch(FR_DrawCenteredScreenText, {4, 2, 2, 2}, [&](const uint32_t *a, int) {
            seen.push_back({2, int16_t(a[1]), int16_t(a[2]), int16_t(a[3])});
        });
        call_c(kSite, DrawBeveledLabelBox, int16_t{10}, int16_t{20}, int16_t{61}, int16_t{33},
               put_text("Aa"), int16_t(k.colour));
        EXPECT_EQ(seen, (std::vector<std::vector<int>>{{0, 10, 20, 51, 13, k.fill},
                                                       {1, 10, 20, 61, 20, k.light},
                                                       {1, 10, 20, 10, 33, k.light},
                                                       {1, 11, 33, 61, 33, k.dark},
                                                       {1, 61, 20, 61, 33, k.dark},
                                                       {2, 36, 24, k.text}}));
    }
}

// The spaceship's parts, which a city does not normally keep, still get
// rows with their names and sell marks but no icons; a row for the last bit
// leaves the entry after it as it was (nothing reads past the count).
TEST_F(ScreenDrawTest, TheListsRowsOfTheLastBits) {
    const CityRecord c = g_cities[kCity];
    c.improvements() = (1u << 21) | (1u << 23);
    const uint32_t first = words(1), count = words(1), rows = words(46);
    for (int i = 0; i < 46; ++i) mem_wr16(fp_add(rows, 2 * i), 0x5555);
    std::vector<std::string> texts;
    watch(FR_DrawTextAtPortXY, {4, 2, 2, 2}, [&](const uint32_t *a, int) {
        std::string s;
        for (uint32_t at = a[0]; mem_rd8(at) != 0; at = fp_add(at, 1)) s += char(mem_rd8(at));
        texts.push_back(s);
    });
    call_c(kSite, DrawCityImprovementList, int16_t{kCity}, first, count, rows);
    const uint16_t mark = g_mapSprites[11];
    EXPECT_EQ(tiles, (std::vector<Drawn>{{mark, 495, 3}, {mark, 495, 15}}));
    ASSERT_EQ(texts.size(), 2u);
    std::string name = list_entry(131, 24);
    for (char &ch : name) ch = char(toupper(static_cast<unsigned char>(ch)));
    EXPECT_FALSE(texts[1].empty());
    EXPECT_EQ(name.rfind(texts[1], 0), 0u) << texts[1];
    EXPECT_EQ(mem_rd16(count), 2);
    EXPECT_EQ(read_words(rows, 3), (std::vector<int16_t>{21, 23, 0x5555}));
}

// A square of the city's map is copied from where the map routines drew it
// (32 dx, 32 dy) to its place (214 + 24 dx, 44 + 24 dy); a monochrome
// display shows only the centre's square.
TEST_F(ScreenDrawTest, TheCityMapsSquaresAreCopiedToTheirPlaces) {
    g_mapViewLeft = int16_t(kCityX - 2);
    g_mapViewTop = int16_t(kCityY - 2);
    std::vector<std::vector<KitRect>> copies;
    watch(FR_CopyPortBits, {4, 4, 4, 4, 4}, [&](const uint32_t *a, int) {
        copies.push_back({rect_at(a[2]), rect_at(a[3])});
    });
    struct Case {
        int dx, dy, mono;
        bool copied;
    };
    for (const Case k :
         {Case{0, 0, 0, true}, Case{4, 1, 0, true}, Case{2, 2, 1, true}, Case{1, 2, 1, false}}) {
        SCOPED_TRACE(std::to_string(k.dx) + "," + std::to_string(k.dy));
        g_monochromeMode = int16_t(k.mono);
        copies.clear();
        // Mode 2 draws nothing new: only the copy.
        call_c(kSite, DrawCityMapTile, int16_t(kCityX - 2 + k.dx), int16_t(kCityY - 2 + k.dy),
               int16_t{2});
        const int16_t sx = int16_t(32 * k.dx), sy = int16_t(32 * k.dy);
        const int16_t tx = int16_t(214 + 24 * k.dx), ty = int16_t(44 + 24 * k.dy);
        if (k.copied) {
            EXPECT_EQ(copies, (std::vector<std::vector<KitRect>>{
                                  {{sx, sy, int16_t(sx + 24), int16_t(sy + 24)},
                                   {tx, ty, int16_t(tx + 24), int16_t(ty + 24)}}}));
        } else {
            EXPECT_TRUE(copies.empty());
        }
        EXPECT_EQ(g_tileScaleNum, 1);
        EXPECT_EQ(g_tileScaleDen, 1);
    }
}

}  // namespace screen_draw_test_cpp
