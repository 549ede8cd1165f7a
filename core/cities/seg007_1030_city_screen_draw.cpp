// The pieces of the city screen's picture: the framed panels, the title with
// the city's name, population and citizens, the rows of citizen figures, the
// list of improvements and wonders, the small world map, the squares of the
// city's map, the improvement icons, the overlay of figures laid over the
// screen, the search of a radius square and the message about specialists.
// They draw what their arguments and the city work variables say; the city
// screen decides when. Panels, tiles and list text are in pixels of the
// 512 x 320 screen port; screen text and lines are logical (320 x 200).
#include "core/cities/city_rules.h"
#include "core/draw_port.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg007_1030_city_screen_draw_cpp {

using city_rules::kCityImprovementSold;
using city_rules::kTerrainOcean;
using city_rules::kWonderBase;
using city_rules::kWonders;
using city_rules::screen_font;

// The overlay's transparent colour: where it holds 245 the screen shows.
constexpr uint8_t kOverlayClear = 245;
// The font of the city screen's texts.
constexpr int16_t kCityFont = 2;
// Improvements 22..24 (the spaceship's parts) have no icon; the wonders'
// icons follow the 21 improvements'.
constexpr int16_t kFirstWithoutIcon = 22;
constexpr int16_t kLastWithoutIcon = 24;
constexpr int16_t kLastImprovementIcon = 21;
constexpr int16_t kWonderIconShift = 4;
constexpr int16_t kImprovementNameList = 131;
constexpr int16_t kImprovementBits = 24;

// Citizen figures: the happy pair, the content pair, the unhappy pair; a
// specialist of kind k is shape 5 + k.
constexpr int16_t kHappyShape = 0;
constexpr int16_t kContentShape = 2;
constexpr int16_t kUnhappyShape = 4;
constexpr int16_t kSpecialistShapeBase = 5;
constexpr int16_t kFigureStep = 14;
constexpr int16_t kGroupGap = 4;
constexpr int16_t kUnhappyGap = 8;

// The sell mark of the improvement list.
constexpr int16_t kSellMarkSprite = 11;

// A panel's right edge stays inside the screen on a palette display.
constexpr int16_t kPanelRightLimit = 510;

// The title panel and its text.
constexpr int16_t kTitleRight = 335;
constexpr int16_t kTitleBottom = 41;
constexpr uint16_t kPopulationOpen = 0x06B9;
constexpr uint16_t kPopulationClose = 0x06C0;
constexpr int16_t kTitleTextX = 105;
constexpr int16_t kTitleTextY = 1;
constexpr int16_t kTitleRowX = 5;
constexpr int16_t kTitleRowY = 10;
constexpr int16_t kTitleRowWidth = 315;

// The improvement list: its panel, rows of 12 pixels, 12 rows shown.
constexpr int16_t kListLeft = 338;
constexpr int16_t kListRight = 511;
constexpr int16_t kListBottom = 165;
constexpr int16_t kRowHeight = 12;
constexpr int16_t kLastShownRow = 11;
constexpr int16_t kRowTextX = 369;
constexpr int16_t kRowTextDrop = 3;
constexpr int16_t kRowIconX = 344;
constexpr int16_t kRowIconDrop = 4;
constexpr int16_t kSellMarkX = 495;
constexpr int16_t kWonderNameWidth = 87;
constexpr int16_t kImprovementNameWidth = 97;
constexpr int16_t kNoImprovementRow = -1;

// The world-map panel and the colours of what it shows (EGA numbers).
constexpr int16_t kWorldLeft = 247;
constexpr int16_t kWorldTop = 167;
constexpr int16_t kWorldRight = 511;
constexpr int16_t kWorldBottom = 319;
constexpr int16_t kWorldInnerLeft = 250;
constexpr int16_t kWorldInnerTop = 170;
constexpr int16_t kWorldInnerRight = 509;
constexpr int16_t kWorldInnerBottom = 317;
constexpr int16_t kEgaOcean = 1;
constexpr int16_t kEgaLand = 2;
constexpr int16_t kEgaUnit = 7;
constexpr int16_t kEgaPartner = 10;
constexpr int16_t kEgaCity = 15;
constexpr uint8_t kNoType = 0xFF;
constexpr uint8_t kNoPartner = 0xFF;
constexpr int16_t kCityTradePartners = 3;
// The human's capital stands in this column of the small map.
constexpr int16_t kCapitalColumn = 40;
constexpr int16_t kWorldColumn0 = 260;
constexpr int16_t kWorldRow0 = 170;
constexpr int16_t kWorldRowBase = 168;
constexpr int16_t kWorldLastRowTop = 315;
constexpr int16_t kWorldCell = 3;
constexpr int16_t kWorldLastRow = 49;
constexpr int16_t kWorldLastRowHeight = 2;

// The city map: 24-pixel squares from (214, 44); the map routines draw each
// at (32 dx, 32 dy) of the screen port at the scale 3/4.
constexpr int16_t kCityMapLeft = 214;
constexpr int16_t kCityMapTop = 44;
constexpr int16_t kCityMapSquare = 24;
constexpr int16_t kMapSquare = 32;
constexpr int16_t kCityMapCentre = 2;
constexpr int16_t kDrawWithUnits = 1;
constexpr int16_t kDrawSquareOnly = 0;

// The radius squares searched.
constexpr int16_t kRadiusEntries = 21;

// Texts.
constexpr uint16_t kNoPixels = 0x06C2;
constexpr uint16_t kSpecialistSize = 0x0671;
constexpr int16_t kSpecialistSizeX = 32;
constexpr int16_t kSpecialistSizeY = 32;

// The bevelled label: EGA colours of its light and dark edges.
constexpr int16_t kEgaBright = 8;
constexpr int16_t kEgaLightGrey = 7;
constexpr int16_t kEgaDarkGrey = 8;

// Frame locals: one rectangle in the first words below the saved DS.
constexpr int16_t kLocalRect = -4 - int16_t{RectRecord::kSize - 2};

// The figure of a citizen in a pair: even positions take the first.
int16_t pair_shape(int16_t first, int16_t i) {
    return i16(first + (i & 1));
}

// Improvement k's icon, or -1 for one without.
int16_t icon_index(int16_t k) {
    return k <= kLastImprovementIcon ? i16(k - 1) : i16(k - kWonderIconShift);
}

// The people row's steps, shared by the two ways of drawing a figure:
// figure(stmt, shape, x) draws one figure in the statement given (which
// fixes the call's return address).
enum class FigureCall { Happy, Content, Unhappy, Specialist };

template <const FrameRecord &R, typename Figure>
int16_t people_row(int16_t city, int16_t x, int16_t y, int16_t specialists, int16_t width,
                   Figure figure) {
    constexpr Marks<R> S{};
    S(1);
    int16_t step = kFigureStep;
    const int16_t size = g_cities[city].size();
    S(2);
    if (width < i16(kFigureStep * size)) step = div16(width, size);
    S(3);
    const int16_t happy = g_cityHappyCount;
    for (int16_t i = 0; i < happy; ++i) {
        S(4);
        figure(FigureCall::Happy, g_citizenShapes[pair_shape(kHappyShape, i)].get(), x, y);
        x = i16(x + step);
    }
    S(5);
    if (happy > 0) x = i16(x + kGroupGap);
    S(6);
    const int16_t content =
        i16(g_cities[city].size() - specialists - g_cityUnhappyCount - g_cityHappyCount);
    for (int16_t i = 0; i < content; ++i) {
        S(7);
        figure(FigureCall::Content, g_citizenShapes[pair_shape(kContentShape, i)].get(), x, y);
        x = i16(x + step);
    }
    S(8);
    if (content > 0) x = i16(x + kGroupGap);
    S(9);
    const int16_t unhappy = g_cityUnhappyCount;
    for (int16_t i = 0; i < unhappy; ++i) {
        S(10);
        figure(FigureCall::Unhappy, g_citizenShapes[pair_shape(kUnhappyShape, i)].get(), x, y);
        x = i16(x + step);
    }
    S(11);
    x = i16(x + kUnhappyGap);
    for (int16_t i = 0; i < specialists; ++i) {
        S(12);
        const int16_t kind = call<GetCitySpecialistType>(i);
        S(13);
        figure(FigureCall::Specialist, g_citizenShapes[i16(kSpecialistShapeBase + kind)].get(), x,
               y);
        x = i16(x + step);
    }
    S(14);
    return step;
}

// The panel's rectangle filled in the screen port (in the fill colour and
// framed in the border colour; a solid panel in the border colour, without
// that frame) and cleared in the overlay; then framed in black one pixel
// outside.
template <const FrameRecord &R>
void panel_box(const FrameGuard &f, int16_t left, int16_t top, int16_t right, int16_t bottom,
               bool solid) {
    constexpr Marks<R> S{};
    const RectRecord r = f.local_record<RectRecord>(kLocalRect);
    S(2);
    call<SetGrPort>(g_cityScreenPort.addr);
    S(3);
    rect_set(r, left, top, i16(right + 1), i16(bottom + 1));
    S(4);
    const uint16_t fill =
        call<CreateBrushForColorIndex>(solid ? g_panelBorderColor.get() : g_panelFillColor.get());
    S(5);
    pascal<API_FillRect>(g_cityScreenPort.dc().get(), r.addr, fill);
    S(6);
    pascal<API_DeleteObject>(fill);
    S(7);
    call<RawPortFillColor>(g_cityOverlayPort.addr, r.addr, kOverlayClear);
    if (!solid) {
        S(8);
        const uint16_t border = call<CreateBrushForColorIndex>(g_panelBorderColor.get());
        S(9);
        pascal<API_FrameRect>(g_cityScreenPort.dc().get(), r.addr, border);
        S(10);
        pascal<API_DeleteObject>(border);
    }
    S(11);
    pascal<API_InflateRect>(r.addr, 1, 1);
    S(12);
    pascal<API_FrameRect>(g_cityScreenPort.dc().get(), r.addr,
                          pascal<API_GetStockObject>(win16::BLACK_BRUSH));
}

// Whether row count of the improvement list is among the 12 shown from first.
bool row_shown(int16_t count, int16_t first) {
    return count >= first && i16(count - first) <= kLastShownRow;
}

}  // namespace seg007_1030_city_screen_draw_cpp

// 1030:817E DrawCityPeopleRowToOverlay: the city's citizens as figures in
// the overlay port (written into its pixels); gives the step between them.
int16_t DrawCityPeopleRowToOverlay(uint32_t site, int16_t city, int16_t x, int16_t y,
                                   int16_t specialists, int16_t width) {
    auto [f, S] = open_frame<FR_DrawCityPeopleRowToOverlay>(site);
    using namespace seg007_1030_city_screen_draw_cpp;
    const int16_t step = people_row<FR_DrawCityPeopleRowToOverlay>(
        city, x, y, specialists, width, [&](FigureCall, uint16_t shape, int16_t px, int16_t py) {
            call<DrawTileToPortPixels>(shape, g_cityOverlayPort.addr, px, py,
                                       int16_t{g_shapeTransparentColor});
        });
    S(15);
    return ax(step);
}

// 1030:830C DrawCityPeopleRow: the city's citizens as figures in the
// current GrPort: happy, content, unhappy, then the specialists by kind;
// gives the step between them (14, less when the width is too small).
int16_t DrawCityPeopleRow(uint32_t site, int16_t city, int16_t x, int16_t y, int16_t specialists,
                          int16_t width) {
    auto [f, S] = open_frame<FR_DrawCityPeopleRow>(site);
    using namespace seg007_1030_city_screen_draw_cpp;
    const int16_t step = people_row<FR_DrawCityPeopleRow>(
        city, x, y, specialists, width,
        [&](FigureCall which, uint16_t shape, int16_t px, int16_t py) {
            const int16_t clear = g_shapeTransparentColor;
            const uint32_t port = g_currentGrPort;
            // Each group's figures are drawn by a call of its own.
            switch (which) {
                case FigureCall::Happy:
                    call_c(at(0x1030'8391, FR_DrawTile), DrawTile, shape, port, px, py, clear);
                    break;
                case FigureCall::Content:
                    call_c(at(0x1030'83E4, FR_DrawTile), DrawTile, shape, port, px, py, clear);
                    break;
                case FigureCall::Unhappy:
                    call_c(at(0x1030'8455, FR_DrawTile), DrawTile, shape, port, px, py, clear);
                    break;
                case FigureCall::Specialist:
                    call_c(at(0x1030'84A5, FR_DrawTile), DrawTile, shape, port, px, py, clear);
                    break;
            }
        });
    S(15);
    return ax(step);
}

// 1030:84BE DrawImprovementIconLogical: improvement k's icon at a logical
// position of the current GrPort; the spaceship's parts have none.
void DrawImprovementIconLogical(uint32_t site, int16_t improvement, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_DrawImprovementIconLogical>(site);
    using namespace seg007_1030_city_screen_draw_cpp;
    S(1);
    if (improvement >= kFirstWithoutIcon && improvement <= kLastWithoutIcon) return;
    S(2);
    const int16_t icon = icon_index(improvement);
    S(3);
    const int16_t px = call<ScaleLogicalX>(x);
    S(4);
    const int16_t py = call<ScaleLogicalY>(y);
    S(5);
    call_c(at(0x1030'8521, FR_DrawTile), DrawTile, g_improvementIcons[icon].get(),
           g_currentGrPort.get(), px, py, int16_t{g_shapeTransparentColor});
}

// 1030:8529 DrawImprovementIcon: improvement k's icon at a pixel position of
// the current GrPort, at the tile scale in force.
void DrawImprovementIcon(uint32_t site, int16_t improvement, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_DrawImprovementIcon>(site);
    using namespace seg007_1030_city_screen_draw_cpp;
    S(1);
    if (improvement >= kFirstWithoutIcon && improvement <= kLastWithoutIcon) return;
    S(2);
    const int16_t icon = icon_index(improvement);
    S(3);
    call<DrawTile>(g_improvementIcons[icon].get(), g_currentGrPort.get(), x, y,
                   int16_t{g_shapeTransparentColor});
}

// 1030:8586 DrawCityWorldMapPanel: the world as the human has seen it, the
// current city's units, its trade partners and the city itself, with the
// human's capital in the middle column.
void DrawCityWorldMapPanel(uint32_t site) {
    auto [f, S] = open_frame<FR_DrawCityWorldMapPanel>(site);
    using namespace seg007_1030_city_screen_draw_cpp;
    const RectRecord inner = f.local_record<RectRecord>(kLocalRect);
    S(1);
    const int16_t c = g_currentCity;
    S(2);
    call<DrawCityPanelBox>(g_cityScreenPort.addr, kWorldLeft, kWorldTop, kWorldRight, kWorldBottom);
    S(3);
    call<SetGrPort>(g_cityScreenPort.addr);
    S(4);
    if (g_monochromeMode == 0) {
        S(5);
        rect_set(inner, kWorldInnerLeft, kWorldInnerTop, kWorldInnerRight, kWorldInnerBottom);
        S(6);
        call<RawPortFillColor>(g_cityOverlayPort.addr, inner.addr, kOverlayClear);
    }
    for (int16_t y = 0; y < city_rules::kMapHeight; ++y) {
        for (int16_t x = 0; x < city_rules::kMapWidth; ++x) {
            S(7);
            if ((g_tileVisibility[x][y] >> g_humanPlayer & 1) == 0) continue;
            S(8);
            const bool ocean = call<GetTerrainType>(x, y) == kTerrainOcean;
            S(9);
            int16_t colour = 0;
            if (g_monochromeMode != 0)
                colour = ocean ? g_egaToSystemColor[g_uiColors[0].get()].get()
                               : g_egaToSystemColor[g_monoDrawColor.get()].get();
            else
                colour = ocean ? g_egaToSystemColor[kEgaOcean].get()
                               : g_egaToSystemColor[kEgaLand].get();
            S(10);
            call<PlotCityWorldMapSquare>(x, y, colour);
        }
    }
    const int16_t owner = g_cityOwner;
    for (int16_t u = 0; u < city_rules::kUnitSlots; ++u) {
        S(11);
        const UnitRecord r = g_units[owner][u];
        if (r.type() == kNoType || int16_t{r.homeCity()} != c) continue;
        S(12);
        call<PlotCityWorldMapSquare>(int16_t{r.x()}, int16_t{r.y()},
                                     int16_t{g_egaToSystemColor[kEgaUnit]});
    }
    const CityRecord city = g_cities[c];
    for (int16_t k = 0; k < kCityTradePartners; ++k) {
        S(13);
        const uint8_t partner = city.tradePartners()[k];
        if (partner == kNoPartner) continue;
        S(14);
        const CityRecord p = g_cities[partner];
        call<PlotCityWorldMapSquare>(int16_t{p.x()}, int16_t{p.y()},
                                     int16_t{g_egaToSystemColor[kEgaPartner]});
    }
    S(15);
    call<PlotCityWorldMapSquare>(int16_t{city.x()}, int16_t{city.y()},
                                 int16_t{g_egaToSystemColor[kEgaCity]});
}

// 1030:8847 PlotCityWorldMapSquare: one square of the small world map, 3
// pixels wide and (except the first and last rows) 3 high, in the colour.
void PlotCityWorldMapSquare(uint32_t site, int16_t x, int16_t y, int16_t colour) {
    auto [f, S] = open_frame<FR_PlotCityWorldMapSquare>(site);
    using namespace seg007_1030_city_screen_draw_cpp;
    const RectRecord r = f.local_record<RectRecord>(kLocalRect);
    S(1);
    const int16_t column = call<WrapMapX>(i16(x + kCapitalColumn - g_capitalX[g_humanPlayer]));
    S(2);
    int16_t top = i16(kWorldRowBase + kWorldCell * y);
    int16_t height = kWorldCell;
    if (y == 0) {
        top = kWorldRow0;
        height = 1;
    } else if (y == kWorldLastRow) {
        top = kWorldLastRowTop;
        height = kWorldLastRowHeight;
    }
    S(3);
    const int16_t left = i16(kWorldColumn0 + kWorldCell * column);
    rect_set(r, left, top, i16(left + kWorldCell), i16(top + height));
    S(4);
    call<SetForeColor>(colour);
    S(5);
    pascal<API_FillRect>(graf_dc(), r.addr, g_hCurrentBrush.get());
}

// 1030:892A ShowSpecialistSizeMessage: tells that a small city's
// specialists are all entertainers.
void ShowSpecialistSizeMessage(uint32_t site) {
    auto [f, S] = open_frame<FR_ShowSpecialistSizeMessage>(site);
    using namespace seg007_1030_city_screen_draw_cpp;
    S(1);
    call<rt_strcpy>(g_messageText.addr, ds(kSpecialistSize));
    S(2);
    call<ShowTextDialog>(g_messageText.addr, kSpecialistSizeX, kSpecialistSizeY);
}

// 1030:895C DrawCityPanelBox: a panel of the city screen, filled and framed
// in the panel colours with a black edge outside; the overlay is cleared
// over it. The port argument is not read: the panel goes to the screen port.
void DrawCityPanelBox(uint32_t site, uint32_t /*port*/, int16_t left, int16_t top, int16_t right,
                      int16_t bottom) {
    auto [f, S] = open_frame<FR_DrawCityPanelBox>(site);
    using namespace seg007_1030_city_screen_draw_cpp;
    S(1);
    if (left > 0 && g_noPaletteDevice == 0 && right > kPanelRightLimit) right = kPanelRightLimit;
    panel_box<FR_DrawCityPanelBox>(f, left, top, right, bottom, false);
}

// 1030:8A60 DrawCitySolidPanelBox: a panel filled in the border colour with
// a black edge outside; the overlay is cleared over it.
void DrawCitySolidPanelBox(uint32_t site, uint32_t /*port*/, int16_t left, int16_t top,
                           int16_t right, int16_t bottom) {
    FrameGuard f(FR_DrawCitySolidPanelBox, site);
    using namespace seg007_1030_city_screen_draw_cpp;
    panel_box<FR_DrawCitySolidPanelBox>(f, left, top, right, bottom, true);
}

// 1030:8B39 DrawCityScreenTitle: the title panel with the city's name and
// population, and its citizens; gives the step between the figures.
int16_t DrawCityScreenTitle(uint32_t site, int16_t city, int16_t specialists) {
    auto [f, S] = open_frame<FR_DrawCityScreenTitle>(site);
    using namespace seg007_1030_city_screen_draw_cpp;
    S(1);
    call<DrawCityPanelBox>(g_cityScreenPort.addr, 0, 0, kTitleRight, kTitleBottom);
    S(2);
    screen_font() = kCityFont;
    S(3);
    int16_t population = 0;
    for (int16_t i = 1; i <= g_cities[city].size(); ++i) {
        S(4);
        population = i16(population + i);
    }
    S(5);
    g_messageText[0] = 0;
    S(6);
    call<AppendCityName>(city);
    S(7);
    call<rt_strcat>(g_messageText.addr, ds(kPopulationOpen));
    S(8);
    call<AppendPopulationText>(population);
    S(9);
    call<rt_strcat>(g_messageText.addr, ds(kPopulationClose));
    S(10);
    call<DrawCenteredScreenText>(g_messageText.addr, kTitleTextX, kTitleTextY, 0);
    S(11);
    const int16_t step =
        call<DrawCityPeopleRow>(city, kTitleRowX, kTitleRowY, specialists, kTitleRowWidth);
    return ax(step);
}

// 1030:8C11 DrawBeveledLabelBox: a box of an EGA colour with a light top
// and left edge and a dark bottom and right edge, its text centred, in
// logical coordinates of the screen port.
void DrawBeveledLabelBox(uint32_t site, int16_t left, int16_t top, int16_t right, int16_t bottom,
                         uint32_t text, int16_t colour) {
    auto [f, S] = open_frame<FR_DrawBeveledLabelBox>(site);
    using namespace seg007_1030_city_screen_draw_cpp;
    S(1);
    const int16_t fill = g_monochromeMode != 0 ? int16_t{g_uiColors[0]} : colour;
    call_c(at(0x1030'8C6E, FR_FillRectLogical), FillRectLogical, g_pScreenPort.get(), left, top,
           i16(right - left), i16(bottom - top), fill);
    S(2);
    const int16_t light = colour < kEgaBright ? i16(colour + kEgaBright) : kEgaLightGrey;
    S(3);
    call_c(at(0x1030'8C8E, FR_DrawScreenLine), DrawScreenLine, left, top, right, top, light);
    S(4);
    call_c(at(0x1030'8CAE, FR_DrawScreenLine), DrawScreenLine, left, top, left, bottom, light);
    S(5);
    const int16_t dark = colour < kEgaBright ? kEgaDarkGrey : i16(colour - kEgaBright);
    S(6);
    call_c(at(0x1030'8CD5, FR_DrawScreenLine), DrawScreenLine, i16(left + 1), bottom, right, bottom,
           dark);
    S(7);
    call_c(at(0x1030'8CF9, FR_DrawScreenLine), DrawScreenLine, right, top, right, bottom, dark);
    S(8);
    call_c(at(0x1030'8D28, FR_DrawCenteredScreenText), DrawCenteredScreenText, text,
           i16(div16(i16(left + right), 2) + 1), i16(div16(i16(top + bottom), 2) - 2),
           i16(colour ^ kEgaBright));
}

// 1030:8D33 DrawCityImprovementList: the city's wonders, then its
// improvements, one row each, the 12 from the first row shown; every row's
// entry written (-1 for a wonder, else the improvement's bit) with a -1
// after the last, and the number of rows.
void DrawCityImprovementList(uint32_t site, int16_t city, uint32_t firstRow, uint32_t rowCount,
                             uint32_t rows) {
    auto [f, S] = open_frame<FR_DrawCityImprovementList>(site);
    using namespace seg007_1030_city_screen_draw_cpp;
    const Mem<int16_t> first{firstRow};
    const Mem<int16_t> count{rowCount};
    auto entry = [rows](int16_t i) { return Mem<int16_t>{fp_add(rows, 2 * i16(i))}; };
    S(1);
    call<DrawCityPanelBox>(g_cityScreenPort.addr, kListLeft, 0, kListRight, kListBottom);
    S(2);
    screen_font() = kCityFont;
    S(3);
    int16_t y = 0;
    count = 0;
    S(4);
    call<SetTileScale>(1, 2);
    for (int16_t w = 1; w <= kWonders; ++w) {
        S(5);
        if (g_wonderCities[w] != city) continue;
        S(6);
        if (row_shown(count, first)) {
            S(7);
            call<rt_strcpy>(g_messageText.addr,
                            call<GetIndCString>(kImprovementNameList, i16(kWonderBase + w)));
            S(8);
            call<StrUpper>(g_messageText.addr);
            S(9);
            call<TruncateStringToLogicalWidth>(g_messageText.addr, kWonderNameWidth);
            S(10);
            call<SetZanFont>(screen_font().get());
            S(11);
            call<DrawTextAtPortXY>(g_messageText.addr, kRowTextX, i16(y + kRowTextDrop), 0);
            S(12);
            if (g_monochromeMode == 0)
                call<DrawImprovementIcon>(i16(kWonderBase + w), kRowIconX, i16(y + kRowIconDrop));
            S(13);
            y = i16(y + kRowHeight);
        }
        S(14);
        entry(count) = kNoImprovementRow;
        count = i16(count + 1);
    }
    const CityRecord c = g_cities[city];
    for (int16_t j = 0; j < kImprovementBits; ++j) {
        S(15);
        entry(count) = kNoImprovementRow;
        S(16);
        if ((c.improvements() >> j & 1) == 0) continue;
        S(17);
        if (row_shown(count, first)) {
            S(18);
            if ((c.status() & kCityImprovementSold) == 0) {
                S(19);
                call<SetTileScale>(1, 1);
                S(20);
                call<DrawTile>(g_mapSprites[kSellMarkSprite].get(), g_cityScreenPort.addr,
                               kSellMarkX, i16(y + kRowTextDrop), int16_t{g_shapeTransparentColor});
                S(21);
                call<SetTileScale>(1, 2);
            }
            S(22);
            call<rt_strcpy>(g_messageText.addr,
                            call<GetIndCString>(kImprovementNameList, i16(j + 1)));
            S(23);
            call<TruncateStringToLogicalWidth>(g_messageText.addr, kImprovementNameWidth);
            S(24);
            call<SetZanFont>(screen_font().get());
            S(25);
            call<StrUpper>(g_messageText.addr);
            S(26);
            call<DrawTextAtPortXY>(g_messageText.addr, kRowTextX, i16(y + kRowTextDrop), 0);
            S(27);
            if (g_monochromeMode == 0)
                call<DrawImprovementIcon>(i16(j + 1), kRowIconX, i16(y + kRowIconDrop));
            S(28);
            y = i16(y + kRowHeight);
        }
        S(29);
        entry(count) = j;
        count = i16(count + 1);
    }
    S(30);
    call<SetTileScale>(1, 1);
}

// 1030:9061 FindCityRadiusIndex: the first radius square at the offset, or
// -1.
int16_t FindCityRadiusIndex(uint32_t site, int16_t dx, int16_t dy) {
    auto [f, S] = open_frame<FR_FindCityRadiusIndex>(site);
    using namespace seg007_1030_city_screen_draw_cpp;
    for (int16_t i = 0; i < kRadiusEntries; ++i) {
        S(1);
        if (g_cityRadiusDX[i] == dx && g_cityRadiusDY[i] == dy) return ax(i);
    }
    S(2);
    return ax(int16_t{-1});
}

// 1030:90A8 DrawCityMapTile: one square of the city's 5 x 5 map; the map
// routines draw it at the scale 3/4 into the screen port's top left, from
// where it is copied to its place. Mode 1 with its units, 0 without, other
// modes copy what is there.
void DrawCityMapTile(uint32_t site, int16_t x, int16_t y, int16_t mode) {
    auto [f, S] = open_frame<FR_DrawCityMapTile>(site);
    using namespace seg007_1030_city_screen_draw_cpp;
    const RectRecord target = f.local_record<RectRecord>(kLocalRect);
    const RectRecord source = f.local_record<RectRecord>(i16(kLocalRect - RectRecord::kSize));
    S(1);
    call<SetGrPort>(g_cityScreenPort.addr);
    S(2);
    const int16_t dx = i16(x - g_mapViewLeft);
    const int16_t dy = i16(y - g_mapViewTop);
    S(3);
    const int16_t left = i16(kCityMapLeft + kCityMapSquare * dx);
    const int16_t top = i16(kCityMapTop + kCityMapSquare * dy);
    rect_set(target, left, top, i16(left + kCityMapSquare), i16(top + kCityMapSquare));
    S(4);
    if (g_monochromeMode != 0 && (dx != kCityMapCentre || dy != kCityMapCentre)) {
        // A monochrome display shows only the centre's square: the others
        // get the foreground colour and no fill, as the game had it.
        S(5);
        call<SetForeColor>(int16_t{g_uiColors[0]});
        return;
    }
    S(6);
    call<SetTileScale>(3, 4);
    S(7);
    if (mode == kDrawWithUnits) {
        S(8);
        call<RedrawMapSquare>(x, y);
    } else if (mode == kDrawSquareOnly) {
        S(9);
        call<RestoreBlockXY>(x, y);
    }
    S(10);
    rect_set(source, i16(kMapSquare * dx), i16(kMapSquare * dy),
             i16(kMapSquare * dx + kCityMapSquare), i16(kMapSquare * dy + kCityMapSquare));
    S(11);
    call<CopyPortBits>(g_cityScreenPort.addr, g_cityScreenPort.addr, source.addr, target.addr, 0u);
    S(12);
    call<SetTileScale>(1, 1);
}

// 1030:925B Superimpose: the source port's picture laid over the
// destination's device context at the rectangle, its pixels of colour 245
// left out; the pixels are read from the source's origin.
void Superimpose(uint32_t site, uint32_t source, uint32_t destination, uint32_t rect) {
    auto [f, S] = open_frame<FR_Superimpose>(site);
    using namespace seg007_1030_city_screen_draw_cpp;
    const GrPort src{source};
    const GrPort dst{destination};
    const RectRecord r{rect};
    S(1);
    if (src.pixels() == 0) {
        S(2);
        call<ShowErrorMessage>(ds(kNoPixels), 0u);
        return;
    }
    S(3);
    const int16_t width = i16(r.right() - r.left());
    const int16_t height = i16(r.bottom() - r.top());
    S(4);
    const uint16_t dc = dst.dc();
    S(5);
    const int16_t bits = pascal<API_GetDeviceCaps>(dc, kCapsBitsPixel);
    S(6);
    const int16_t planes = pascal<API_GetDeviceCaps>(dc, kCapsPlanes);
    S(7);
    const uint16_t block = src.pixels();
    const uint32_t pixels = pascal<API_GlobalLock>(block);
    S(8);
    const uint16_t bitmap = call<CreatePortBitmap>(0, 1, i16(div16(i16(width + 1), 2) * 2), height,
                                                   planes, bits, pixels);
    S(9);
    const uint16_t mask = call<CreateMaskBitmapFromPixels>(width, height, pixels, kOverlayClear);
    S(10);
    pascal<API_GlobalUnlock>(block);
    S(11);
    const uint16_t picture_dc = pascal<API_CreateCompatibleDC>(dc);
    S(12);
    const uint16_t mask_dc = pascal<API_CreateCompatibleDC>(dc);
    S(13);
    const uint16_t old_picture = pascal<API_SelectObject>(picture_dc, bitmap);
    S(14);
    const uint16_t old_mask = pascal<API_SelectObject>(mask_dc, mask);
    S(15);
    const uint32_t old_text = pascal<API_SetTextColor>(dc, kRgbBlack);
    S(16);
    const uint32_t old_back = pascal<API_SetBkColor>(dc, kRgbWhite);
    // The picture inverted in, the clear part cut out with the mask, the
    // picture inverted again: the destination stays where the mask is 1.
    S(17);
    pascal<API_BitBlt>(dc, r.left(), r.top(), width, height, picture_dc, 0, 0, kRopSrcInvert);
    S(18);
    pascal<API_BitBlt>(dc, r.left(), r.top(), width, height, mask_dc, 0, 0, kRopSrcAnd);
    S(19);
    pascal<API_BitBlt>(dc, r.left(), r.top(), width, height, picture_dc, 0, 0, kRopSrcInvert);
    S(20);
    pascal<API_SetTextColor>(dc, old_text);
    S(21);
    pascal<API_SetBkColor>(dc, old_back);
    S(22);
    pascal<API_SelectObject>(mask_dc, old_mask);
    S(23);
    pascal<API_SelectObject>(picture_dc, old_picture);
    S(24);
    pascal<API_DeleteObject>(mask);
    S(25);
    pascal<API_DeleteObject>(bitmap);
    S(26);
    pascal<API_DeleteDC>(mask_dc);
    S(27);
    pascal<API_DeleteDC>(picture_dc);
}
