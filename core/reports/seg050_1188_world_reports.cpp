// The world reports: the map of every square the player has seen at six
// pixels a square, the wonders of the world with their cities, the nations'
// power over the turns, and the historians' ranking of the living nations
// (which awards the historians' points).
#include "core/draw_port.h"
#include "core/game_rules.h"
#include "core/gen/seg/cities/seg007_1030.h"
#include "core/gen/seg/cities/seg008_1038.h"
#include "core/gen/seg/cities/seg047_1170.h"
#include "core/gen/seg/map/seg035_1110.h"
#include "core/gen/seg/reports/seg004_1018.h"
#include "core/gen/seg/reports/seg049_1180.h"
#include "core/gen/seg/reports/seg050_1188.h"
#include "core/gen/seg/shell/seg019_1090.h"
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg027_10D0.h"
#include "core/gen/seg/shell/seg028_10D8.h"
#include "core/gen/seg/shell/seg054_11A8.h"
#include "core/gen/seg/shell/seg058_11C8.h"
#include "core/gen/seg/shell/seg059_11D0.h"
#include "core/gen/seg/shell/seg062_11E8.h"
#include "core/gen/seg/shell/seg064_11F8.h"
#include "core/gen/seg/shell/seg069_1220.h"
#include "core/gen/seg/turn/seg018_1088.h"
#include "core/gen/seg/units/seg038_1128.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/logical_screen.h"
#include "core/reports/report_frame.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg050_1188_world_reports_cpp {

using game_rules::kAdvances;
using game_rules::kCitySlots;
using game_rules::kFreeSlot;
using game_rules::kMapHeight;
using game_rules::kMapWidth;
using game_rules::kNations;
using game_rules::kUnitSlots;

constexpr int16_t kRadix = 10;
constexpr int16_t kBlack = 0;
constexpr int16_t kCyan = 3;
constexpr int16_t kDarkGrey = 8;
constexpr int16_t kWhite = 15;
constexpr int16_t kNationColours = 16;
constexpr int16_t kCentreX = 160;
constexpr uint16_t kEmbassy = 0x40;
constexpr int16_t kNoOwner = -1;

// The world map: squares of six pixels inside a frame, the window filled
// band by band.
constexpr int16_t kMapScaleNum = 6;
// Passed with kMapScaleNum as the ratio 6 to 32 while the map is drawn; the ratio is put back to 1
// to 1 afterwards.
constexpr int16_t kMapScaleDen = 32;
constexpr uint16_t kMapDrawReport = 2;
constexpr int16_t kSquare = 6;
constexpr int16_t kMapLeft = 14;
constexpr int16_t kMapTop = 8;
constexpr int16_t kMapRight = 498;
constexpr int16_t kMapBottom = 312;
constexpr int16_t kFrameGrow = 2;
constexpr int16_t kSquaresLeft = 16;
constexpr int16_t kSquaresTop = 10;
constexpr int16_t kBandHeight = 30;
// Five rows of six pixels make the 30 pixels of kBandHeight; change one and the other must follow.
constexpr int16_t kRowsPerBand = 5;
// Column 40 starts at 16 + 6 * 40 = 256, halfway between kMapLeft and kMapRight.
constexpr int16_t kMiddleColumn = 40;
constexpr int16_t kMiddleRow = 24;
// Start value for the lowest row found, above the map's rows so that the first unit or city
// replaces it.
constexpr int16_t kNoRowYet = 999;
constexpr uint8_t kCityBit = 0x01;

// The wonders.
constexpr int16_t kFirstWonder = 1;
constexpr int16_t kLastWonder = 21;
constexpr int16_t kAncientLast = 7;
constexpr int16_t kWonderWorks = 24;  // wonder w is works 24 + w
constexpr int16_t kWonderNoCity = 128;
constexpr int16_t kImprovementList = 131;
// Stands for "no page begun". Being above kPageFull, it also makes the first wonder found start a
// page.
constexpr int16_t kNoPage = 999;
// Rows stand at 32, 56 and so on to 176; the next would be 200, which is past 180 and turns the
// page after seven.
constexpr int16_t kPageFull = 180;
constexpr int16_t kRowsTop = 32;
constexpr int16_t kRowStep = 24;
constexpr int16_t kFrameX = 8;
constexpr int16_t kFrameWidth = 303;
constexpr int16_t kWonderFrameHeight = 19;
constexpr int16_t kIconX = 16;
constexpr int16_t kLineX = 40;
constexpr int16_t kLineWidth = 270;
constexpr int16_t kPageTitleY = 12;
constexpr int16_t kNoneMoreY = 30;
constexpr uint16_t kTxtWondersTitle = 0x3A60;
constexpr uint16_t kTxtAncient = 0x3A79;
constexpr uint16_t kTxtAtAncient = 0x3A7E;
constexpr uint16_t kTxtAt = 0x3A83;
constexpr uint16_t kTxtOwnerOpen = 0x3A88;
constexpr uint16_t kTxtOwnerClose = 0x3A8C;
constexpr uint16_t kTxtLost = 0x3A8E;
constexpr uint16_t kTxtNone = 0x3A9B;
constexpr uint16_t kTxtNoneMore = 0x3AB4;

// The power graph: half a logical unit per turn, a row of the history for
// every four turns.
constexpr int16_t kGraphLeft = 4;
constexpr int16_t kGraphTop = 9;
constexpr int16_t kGraphWidth = 311;
constexpr int16_t kGraphHeight = 183;
constexpr int16_t kGraphBottom = 191;
constexpr int16_t kGridStep = 50;
constexpr int16_t kYearStep = 100;
// 600 turns are the 150 history rows at four turns each, so the grid ends where the curves do.
constexpr int16_t kLastGridTurn = 600;
constexpr int16_t kYearLabelY = 194;
constexpr int16_t kGraphFont = 2;
constexpr int16_t kPlainFont = 1;
constexpr int16_t kTurnsPerRow = 4;
constexpr int16_t kHistoryRows = 150;
// The graph's top is at least this, so small powers are not stretched to full height and the
// division by it cannot meet zero.
constexpr int16_t kLeastTop = 50;
constexpr int16_t kCurveHeight = 180;
constexpr int16_t kNameX = 8;
constexpr uint16_t kTxtYearBefore = 0x3A42;
constexpr uint16_t kTxtYearAfter = 0x3A45;
constexpr uint16_t kTxtGraphTitle = 0x3A48;
constexpr int16_t kGraphTitleY = 2;

// The historians.
constexpr int16_t kCategories = 5;
constexpr int16_t kHistorians = 4;
constexpr int16_t kRichest = 0;
constexpr int16_t kMightiest = 1;
constexpr int16_t kWisest = 2;
constexpr int16_t kHappiest = 3;
constexpr int16_t kLargest = 4;
constexpr int16_t kHistorianLine1Y = 4;
constexpr int16_t kHistorianLine2Y = 12;
constexpr int16_t kPalaceX = 352;
constexpr int16_t kHistorianFrameHeight = 17;
// Points of the first rank; each further rank gets one less, so the third gets 5.
constexpr int16_t kMostPoints = 7;
constexpr uint16_t kTxtHistorianAfter = 0x3B54;
constexpr uint16_t kTxtCategoryBefore = 0x3B71;
constexpr uint16_t kTxtCategoryAfter = 0x3B77;
constexpr uint16_t kTxtRankAfter = 0x3B94;
constexpr uint16_t kTxtAdjectiveAfter = 0x3B9B;
constexpr uint16_t kTxtLineClose = 0x3BB1;

// The whole page P and the world map's band, in port pixels.
constexpr int16_t kRectAt = -10;
constexpr int16_t kBandAt = -18;

uint32_t msg() {
    return g_messageText.addr;
}
// Appends to the shared message text, which must already hold a terminated string: callers first
// copy a string in or write a zero byte at its start. The append itself checks no length.
void text(uint32_t at) {
    call<rt_strcat>(msg(), at);
}
// The digits go through the shared number buffer, which the next call overwrites, so they are
// appended to the message at once.
void number(int16_t n) {
    call<rt_itoa>(n, g_numberTextBuffer.addr, kRadix);
    call<rt_strcat>(msg(), g_numberTextBuffer.addr);
}
bool lives(int16_t n) {
    // Bit n stands for nation n: a mask of 0x06 means that nations 1 and 2 live.
    return (g_aliveZansMask & (1 << n)) != 0;
}
bool seen(int16_t x, int16_t y) {
    return (g_tileVisibility[x][y] & (1 << g_humanPlayer)) != 0;
}
// Writes the font straight into the current screen port's record. It stays in force for later
// text, so a caller that wants it for a few labels has to set the former one again.
void set_screen_font(int16_t font) {
    mem_wr16(fp_add(g_pScreenPort.get(), kScreenPortFont), u16(font));
}
void transparent() {
    pascal<API_SetBkMode>(g_reportPort.dc().get(), win16::TRANSPARENT);
}
// Fills the rectangle of the report port with the game colour index.
void fill(const RectRecord &r, uint8_t index) {
    // A new brush for each call, deleted after use; the map calls this for many squares, and
    // undeleted brushes would pile up in GDI.
    const uint16_t brush = call<CreateBrushForColorIndex>(int16_t{index});
    pascal<API_FillRect>(g_reportPort.dc().get(), r.addr, brush);
    pascal<API_DeleteObject>(brush);
}
// The page so far to the window and the player's key or click, while the
// report window is open.
void show_page(const RectRecord &rect) {
    const report_frame::Opened o = report_frame::opened();
    // The caller's rectangle is used as scratch and comes back holding the whole page.
    rect_set(rect, 0, 0, report_frame::kWidth, report_frame::kHeight);
    if (o.dialog && o.port)
        call<CopyPortToWindow>(g_reportPort.addr, g_reportWindow.get(), rect.addr, rect.addr);
    // Without a window there is nothing to wait for and the call returns at once. With a window
    // but no port it still waits, though nothing is copied.
    if (o.dialog) call<WaitForKeyOrClick>();
}

}  // namespace seg050_1188_world_reports_cpp

// 1188:013F ShowWorldMap: the callers' word is not read.
void ShowWorldMap(uint32_t site, int16_t /*mode*/) {
    auto [f, S] = open_frame<FR_ShowWorldMap>(site);
    using namespace seg050_1188_world_reports_cpp;
    const RectRecord rect = f.local_record<RectRecord>(kRectAt);
    const RectRecord band = f.local_record<RectRecord>(kBandAt);
    const int16_t human = g_humanPlayer;
    const bool mono = g_monochromeMode != 0;

    S(1);
    call<SetGameCursor>(report_frame::kCursorWait);
    // These four globals are shared with the rest of the drawing code. They are changed before the
    // first tile is drawn and set to their normal values after the last one; a return in between
    // would leave the report's settings behind.
    g_mapRedrawIdle = 0;
    g_mapDrawMode = kMapDrawReport;
    g_autoFlushToWindow = 0;
    g_tileDrawNoClip = 1;
    S(2);
    call<SetTileScale>(kMapScaleNum, kMapScaleDen);
    S(3);
    call<OpenBlankReportScreen>(kBlack);
    S(4);
    transparent();

    // The shift that puts the player's capital in the middle column and his
    // part of the world in the middle rows.
    S(5);
    int16_t dx = 0;
    int16_t dy = 0;
    // With everything revealed both shifts stay 0 and the map is drawn at its own coordinates.
    if (g_revealAll == 0) {
        int16_t lo = kNoRowYet;
        int16_t hi = 0;
        for (int16_t u = 0; u < kUnitSlots; ++u) {
            S(6);
            const UnitRecord unit = g_units[human][u];
            // The unit table has a fixed number of slots per nation, and free ones hold no usable
            // row.
            if (unit.type() == kFreeSlot) continue;
            const int16_t y = unit.y();
            if (y < lo) lo = y;
            if (y > hi) hi = y;
        }
        for (int16_t c = 0; c < kCitySlots; ++c) {
            S(7);
            const CityRecord city = g_cities[c];
            if (city.owner() != human) continue;
            const int16_t y = city.y();
            if (y < lo) lo = y;
            if (y > hi) hi = y;
        }
        for (int16_t x = 0; x < kMapWidth; ++x) {
            S(8);
            // A seen square in the first or last row widens the range to the full height, so the
            // map is centred on its own middle whatever rows the units and cities gave.
            if (seen(x, 0) || seen(x, kMapHeight - 1)) {
                lo = 0;
                hi = kMapHeight - 1;
            }
        }
        S(9);
        // A capital in column 10 gives dx = 30, which moves it to column 40.
        dx = i16(kMiddleColumn - g_capitalX[human]);
        // Rows 10 to 30 have the middle 20 and give dy = 4, which moves that middle to row 24.
        dy = i16(kMiddleRow - div16(i16(hi + lo), 2));
    }

    S(10);
    rect_set(rect, kMapLeft, kMapTop, kMapRight, kMapBottom);
    // Grows the rectangle by two pixels on each side, so the white frame lies outside the area
    // that the squares use.
    pascal<API_InflateRect>(rect.addr, kFrameGrow, kFrameGrow);
    S(11);
    pascal<API_FrameRect>(g_reportPort.dc().get(), rect.addr,
                          pascal<API_GetStockObject>(win16::WHITE_BRUSH));
    S(12);
    rect_set(band, kMapLeft, kMapTop, kMapRight, i16(kMapTop + kBandHeight));

    for (int16_t y = 0; y < kMapHeight; ++y) {
        for (int16_t x = 0; x < kMapWidth; ++x) {
            S(13);
            // r and c are the place on the page, while x and y stay the map square. The lookups
            // below must use x and y, the pixel positions r and c.
            const int16_t r = i16(y + dy);
            // Rows do not wrap: one shifted past the top or bottom is left out, whereas a shifted
            // column goes through WrapMapX.
            if (!seen(x, y) || r < 0 || r >= kMapHeight) continue;
            S(14);
            const int16_t c = call<WrapMapX>(i16(x + dx));
            const int16_t left = i16(kSquaresLeft + kSquare * c);
            const int16_t top = i16(kSquaresTop + kSquare * r);
            rect_set(rect, left, top, i16(left + kSquare), i16(top + kSquare));
            // In monochrome no terrain is drawn; only the frames of the cities appear on the page.
            if (!mono) {
                S(15);
                call_c(at(0x1188'047F, FR_DrawMapTile), DrawMapTile, x, y, left, top);
            }
            S(16);
            int16_t city = -1;
            // The city search runs only where the improvement bits report a city; elsewhere -1
            // stands for none.
            if ((call<GetTileImprovements>(x, y) & kCityBit) != 0) {
                S(17);
                city = call<FindCityAt>(x, y);
            }
            S(18);
            // A foreign city is marked only if the player has a known size for it. One that he
            // does not know falls through to the unit test below.
            if (city != -1 &&
                (g_cities[city].knownSize() != 0 || g_cities[city].owner() == human)) {
                S(19);
                if (mono) {
                    pascal<API_FrameRect>(g_reportPort.dc().get(), rect.addr,
                                          pascal<API_GetStockObject>(win16::WHITE_BRUSH));
                } else {
                    S(20);
                    // The colour follows the owner of the square and covers the whole tile just
                    // drawn.
                    const int16_t owner = call<GetTileOwner>(x, y);
                    fill(rect, g_zanLightColor[owner]);
                }
                // A city's square gets no unit marker on top, which would hide its colour.
                continue;
            }
            S(21);
            const int16_t n = call<GetTileUnitZan>(x, y);
            if (n == -1) continue;
            S(22);
            bool shown = n == human;
            if (!shown) {
                // A foreign unit counts only if its seen-by mask has the player's bit, so the
                // report does not give away units he has not seen. The one unit found on the
                // square decides for all there.
                const int16_t u = call<FindUnitAtTile>(x, y);
                S(23);
                shown = (g_units[n][u].seenBy() & (1 << human)) != 0;
            }
            if (!shown || mono) continue;
            S(24);
            // The marker is a black square of four pixels, one pixel in from the tile's corner.
            // Moved one pixel up and left, the nation's colour is painted over it, which leaves a
            // black edge at the right and bottom as a shadow.
            rect_set(rect, i16(left + 1), i16(top + 1), i16(left + kSquare - 1),
                     i16(top + kSquare - 1));
            fill(rect, g_egaToSystemColor[kBlack]);
            S(25);
            pascal<API_OffsetRect>(rect.addr, -1, -1);
            fill(rect, g_zanLightColor[n]);
        }
        S(26);
        // Copies a band after every fifth row so that the map appears while it is drawn. With dy =
        // 0, the band from 8 to 38 is copied after row 5, whose squares start at 40, so its own
        // rows are complete by then.
        if (y >= kRowsPerBand && y <= kMapHeight - kRowsPerBand && y % kRowsPerBand == 0) {
            if (report_frame::opened().dialog && report_frame::opened().port)
                call<CopyPortToWindow>(g_reportPort.addr, g_reportWindow.get(), band.addr,
                                       band.addr);
            S(27);
            // The band moves down even when nothing was copied, which keeps it in step with the
            // rows.
            pascal<API_OffsetRect>(band.addr, 0, kBandHeight);
        }
    }

    // Puts back the drawing state changed at the start, before other screens draw with it.
    S(28);
    g_mapDrawMode = 0;
    g_autoFlushToWindow = 1;
    g_tileDrawNoClip = 0;
    call<SetTileScale>(1, 1);
    S(29);
    call<SetGameCursor>(report_frame::kCursorArrow);
    g_mapRedrawIdle = 1;
    S(30);
    call<CloseReportScreen>();
}

// 1188:07AD ShowPowerGraph: each nation's power byte of every fourth turn
// as a curve over the turns, scaled to the largest of the shown nations.
void ShowPowerGraph(uint32_t site) {
    auto [f, S] = open_frame<FR_ShowPowerGraph>(site);
    using namespace seg050_1188_world_reports_cpp;
    const bool mono = g_monochromeMode != 0;
    const int16_t turn = g_gameTurn;

    S(1);
    // Monochrome uses a white page, so the title below turns black there to stay readable.
    call<OpenBlankReportScreen>(mono ? kWhite : kBlack);
    S(2);
    transparent();
    S(3);
    call_c(at(0x1188'0801, FR_FrameRectLogical), FrameRectLogical, kGraphLeft, kGraphTop,
           kGraphWidth, kGraphHeight, kBlack);

    // The grid: a line every 50 turns, the year every 100.
    S(4);
    set_screen_font(kGraphFont);
    for (int16_t t = 0; t <= turn && t <= kLastGridTurn; t = i16(t + kGridStep)) {
        S(5);
        // Half a unit per turn from the graph's left edge: turn 100 stands at 50 + 4 = 54.
        const int16_t x = i16(div16(t, 2) + kGraphLeft);
        call_c(at(0x1188'0844, FR_DrawScreenLine), DrawScreenLine, x, kGraphTop, x, kGraphBottom,
               kDarkGrey);
        S(6);
        if (mod16(t, kYearStep) != 0) continue;
        S(7);
        const int16_t year = call<TurnToYear>(t);
        S(8);
        mem_wr8(msg(), 0);
        // The sign is dropped from the number, and the text appended after it tells years before
        // from years after.
        number(year < 0 ? i16(-year) : year);
        text(ds(year < 0 ? kTxtYearBefore : kTxtYearAfter));
        S(9);
        call_c(at(0x1188'094E, FR_DrawScreenText), DrawScreenText, msg(), div16(t, 2), kYearLabelY,
               kWhite);
    }
    S(10);
    // The small labels are done; names and title use the plain font again.
    set_screen_font(kPlainFont);

    // The nations shown, their names, and the graph's top: the largest
    // power byte of the rows written so far (the table's 150 at most).
    auto shown = [](int16_t n) { return lives(n) || n <= g_numAiOpponents + 1; };
    const int16_t rows = div16(turn, kTurnsPerRow);
    // The table ends at 150 rows, so later turns add nothing to the scale. The curves stop at the
    // same row, which keeps each drawn value at or below the top.
    const int16_t top_rows = rows < kHistoryRows ? rows : kHistoryRows;
    int16_t most = kLeastTop;
    for (int16_t n = 1; n < kNations; ++n) {
        S(11);
        // Living nations count, and so do dead ones up to the number of opponents plus one: with
        // three opponents, nations 1 to 4 stay on the graph. The curve loop uses the same test, so
        // no curve is drawn that the scale left out.
        if (!shown(n)) continue;
        if (!mono) {
            S(12);
            // The nation's number fixes the line of its name, so a nation that is not shown leaves
            // a gap.
            call<DrawScreenText>(g_zanAdjectives[n].addr, kNameX, i16(8 * n + 4),
                                 i16(kNationColours + n));
        }
        for (int16_t k = 0; k < top_rows; ++k) {
            S(13);
            const int16_t power = g_powerHistory[k][n];
            if (power > most) most = power;
        }
    }
    S(14);
    call_c(at(0x1188'09C8, FR_DrawCenteredShadowedScreenText), DrawCenteredShadowedScreenText,
           ds(kTxtGraphTitle), kCentreX, kGraphTitleY, mono ? kBlack : kWhite);

    const uint16_t dc = g_reportPort.dc();
    for (int16_t n = 1; n < kNations; ++n) {
        S(15);
        if (!shown(n)) continue;
        S(16);
        call<SetForeColor>(int16_t{mono ? g_monoDrawColor.get() : g_zanLightColor[n].get()});
        S(17);
        const uint32_t rgb = call<GetColorIndexRGB>(int16_t{g_zanLightColor[n].get()});
        const uint16_t pen = pascal<API_CreatePen>(win16::PS_SOLID, 1, rgb);
        const uint16_t old = pascal<API_SelectObject>(dc, pen);
        S(18);
        // The first point also has x = 6, so each curve begins with an upright stroke from the
        // base.
        pascal<API_MoveTo>(dc, 6, 300);
        for (int16_t k = 0; k < rows && k < kHistoryRows; ++k) {
            S(19);
            // The product in full: a byte above 182 times 180 leaves 16 bits
            // and would throw the curve off the graph.
            const int16_t h = i16(div32(int32_t{g_powerHistory[k][n]} * kCurveHeight, most));
            // Curves are drawn in device pixels, 1.6 to a logical unit, and written in tenths to
            // stay with integers. A row is 3.2 pixels wide. Half the top power gives h = 90 and y
            // = (3024 - 1440) / 10 = 158; the full 180 gives 14, near the graph's upper edge.
            pascal<API_LineTo>(dc, div16(i16(32 * k + 64), 10), div16(i16(3024 - 16 * h), 10));
        }
        S(20);
        // The old pen goes back first, because GDI must not delete a pen that is still selected
        // into a device context.
        pascal<API_SelectObject>(dc, old);
        pascal<API_DeleteObject>(pen);
    }
    S(21);
    call<CloseReportScreen>();
}

// 1188:0B3E ShowWondersOfTheWorld: each built wonder with its city and
// nation, seven to a page.
void ShowWondersOfTheWorld(uint32_t site) {
    auto [f, S] = open_frame<FR_ShowWondersOfTheWorld>(site);
    using namespace seg050_1188_world_reports_cpp;
    const RectRecord rect = f.local_record<RectRecord>(kRectAt);

    S(1);
    call<OpenBlankReportScreen>(kCyan);
    S(2);
    transparent();
    int16_t y = kNoPage;
    for (int16_t w = kFirstWonder; w <= kLastWonder; ++w) {
        S(3);
        const int16_t city = g_wonderCities[w];
        // A wonder that is not built takes no row, so the list has no gaps.
        if (city == -1) continue;
        S(4);
        if (y > kPageFull) {
            // Only a page already filled is shown and waited for; for the first wonder there is
            // none yet.
            if (y != kNoPage) {
                show_page(rect);
                S(5);
                // Makes the report port current again after the copy and the wait, before the next
                // page is drawn.
                call<SetGrPort>(g_reportPort.addr);
            }
            S(6);
            call<FillRectLogical>(g_pScreenPort.get(), 0, 0, 320, 200, kCyan);
            S(7);
            call_c(at(0x1188'0C16, FR_DrawCenteredShadowedScreenText),
                   DrawCenteredShadowedScreenText, ds(kTxtWondersTitle), kCentreX, kPageTitleY,
                   kWhite);
            y = kRowsTop;
        }
        S(8);
        mem_wr8(msg(), 0);
        if (w <= kAncientLast) text(ds(kTxtAncient));
        text(call<GetIndCString>(kImprovementList, i16(kWonderWorks + w)));
        int16_t frame = kNationColours;
        // This value is no index into the city table, so it must be caught before the lookup of
        // the owner. Such a wonder keeps the plain frame colour 16.
        if (city == kWonderNoCity) {
            S(9);
            text(ds(kTxtLost));
        } else {
            S(10);
            text(ds(w <= kAncientLast ? kTxtAtAncient : kTxtAt));
            call<AppendCityName>(city);
            S(11);
            const int16_t owner = g_cities[city].owner();
            text(ds(kTxtOwnerOpen));
            text(g_zanAdjectives[owner].addr);
            text(ds(kTxtOwnerClose));
            // Nation colours follow 16 in order: nation 3 gets frame colour 19.
            frame = i16(kNationColours + owner);
        }
        S(12);
        call_c(at(0x1188'0D2D, FR_FrameRectLogical), FrameRectLogical, kFrameX, i16(y - 2),
               kFrameWidth, kWonderFrameHeight, frame);
        S(13);
        call_c(at(0x1188'0D46, FR_DrawImprovementIconLogical), DrawImprovementIconLogical,
               i16(kWonderWorks + w), kIconX, i16(y + 1));
        S(14);
        // Cut before drawing: a line from 40 with a width of 270 ends at 310, just inside the
        // frame's right edge at 311.
        call<TruncateStringToLogicalWidth>(msg(), kLineWidth);
        S(15);
        call<DrawScreenText>(msg(), kLineX, i16(y + 5), kWhite);
        y = i16(y + kRowStep);
    }
    S(16);
    // y still has its start value only if no wonder was found. The page is then just the cleared
    // screen with these two lines.
    if (y == kNoPage) {
        S(17);
        call<DrawCenteredShadowedScreenText>(ds(kTxtNone), kCentreX, kPageTitleY, kWhite);
        S(18);
        call<DrawCenteredScreenText>(ds(kTxtNoneMore), kCentreX, kNoneMoreY, kWhite);
    }
    S(19);
    call<CloseReportScreen>();
}

// 1188:0DB8 ShowHistorianReport: the living nations ranked in a random
// category; every ranked nation earns its points, shown or not.
void ShowHistorianReport(uint32_t site) {
    auto [f, S] = open_frame<FR_ShowHistorianReport>(site);
    using namespace seg050_1188_world_reports_cpp;
    const int16_t human = g_humanPlayer;

    S(1);
    call<OpenBlankReportScreen>(kCyan);
    S(2);
    transparent();
    S(3);
    // Drawn before the historian; swapping the two calls would change what the same random
    // sequence yields.
    const int16_t category = call<RandomBelow>(kCategories);
    S(4);
    call<FillRectLogical>(g_pScreenPort.get(), 0, 0, 320, 200, kCyan);
    S(5);
    const int16_t historian = call<RandomBelow>(kHistorians);

    S(6);
    call<rt_strcpy>(msg(), g_historianNames[historian].get());
    text(ds(kTxtHistorianAfter));
    S(7);
    call<DrawCenteredScreenText>(msg(), kCentreX, kHistorianLine1Y, kWhite);
    S(8);
    call<rt_strcpy>(msg(), ds(kTxtCategoryBefore));
    text(g_historyCategoryNames[category].get());
    text(ds(kTxtCategoryAfter));
    S(9);
    call<DrawCenteredScreenText>(msg(), kCentreX, kHistorianLine2Y, kWhite);

    // The category's figure of each nation. A city whose owner lies beyond
    // the nations' table is left out.
    int16_t value[kNations] = {};
    // Only these two categories need the cities. The others read per-nation figures below, so the
    // costly pass over the cities is skipped for them.
    if (category == kHappiest || category == kLargest) {
        for (int16_t c = 0; c < kCitySlots; ++c) {
            S(10);
            const CityRecord city = g_cities[c];
            const int16_t owner = city.owner();
            // Free slots and cities without an owner add to no nation.
            if (city.status() == kFreeSlot || owner == kNoOwner) continue;
            if (owner < 0 || owner >= kNations) continue;
            S(11);
            // Runs before the figures are read. The happy and unhappy counts are single globals,
            // not kept per city, so they have to be taken before the next city is processed.
            call_c(at(0x1188'0F0D, FR_ProcessCity), ProcessCity, c, int16_t{-1});
            S(12);
            // The largest nation is the one with the highest sum of city sizes. For the happiest,
            // a city of size 8 with 3 happy and 5 unhappy adds 8 + 3 - 5 = 6.
            value[owner] = i16(value[owner] + city.size());
            if (category == kHappiest)
                value[owner] = i16(value[owner] + g_cityHappyCount - g_cityUnhappyCount);
        }
    }
    for (int16_t n = 0; n < kNations; ++n) {
        S(13);
        if (category == kRichest) value[n] = g_treasury[n];
        if (category == kMightiest) value[n] = g_zanMilitaryPower[n];
        if (category == kWisest) {
            // Wisdom is the plain number of advances known; each counts as one.
            int16_t known = 0;
            for (int16_t a = 0; a < kAdvances; ++a) {
                S(14);
                if (call<PlayerKnowsAdvance>(n, a) != 0) ++known;
            }
            value[n] = known;
        }
    }

    // The ranking: as many passes as nations live, each taking the best
    // figure left (the higher nation on a tie).
    S(15);
    // Nation 0 is left out of the count and of the ranking, and gets its point separately at the
    // end.
    int16_t living = 0;
    for (int16_t n = 1; n < kNations; ++n)
        if (lives(n)) ++living;
    int16_t y = kRowsTop;
    int16_t rank = 0;
    for (int16_t pass = 0; pass < living; ++pass) {
        S(16);
        int16_t best = -1;
        for (int16_t j = 1; j < kNations; ++j) {
            // A figure below zero counts as already taken. This skips the nations ranked in
            // earlier passes, and also one whose own figure is negative, which gets neither a rank
            // nor points.
            if (!lives(j) || value[j] < 0) continue;
            if (best == -1 || value[j] >= value[best]) best = j;
        }
        // Happens when the remaining living nations have negative figures; the pass then uses up
        // no rank.
        if (best == -1) continue;
        S(17);
        mem_wr8(msg(), 0);
        // rank counts from 0 for the tables and the points, and is printed from 1.
        number(i16(rank + 1));
        text(ds(kTxtRankAfter));
        text(g_historyRankAdjectives[rank].get());
        text(ds(kTxtAdjectiveAfter));
        text(g_zanPluralNames[best].addr);
        text(ds(kTxtLineClose));
        S(18);
        // A line is shown for the player himself, for nations with which he has an embassy, and
        // for all at difficulty 0. Hidden nations still use up a rank, so the printed numbers may
        // skip.
        if ((g_diplomacyStatus[human][best] & kEmbassy) != 0 || best == human ||
            g_difficultyLevel == 0) {
            S(19);
            const int16_t level = call<GetPalaceSizeFromScore>(g_zanScore[best].get());
            S(20);
            // The palace is placed in device pixels at 1.6 to a logical unit, four units above the
            // row's y: y = 32 gives (512 - 64) / 10 = 44.
            call<DrawMiniPalace>(best, level, kPalaceX, div16(i16(16 * y - 64), 10));
            S(21);
            call_c(at(0x1188'11D3, FR_FrameRectLogical), FrameRectLogical, kFrameX, i16(y - 2),
                   kFrameWidth, kHistorianFrameHeight, i16(kNationColours + best));
            S(22);
            call<DrawScreenText>(msg(), kLineX, i16(y + 5), kWhite);
            // Moves on only for a shown nation, so the lines stay close together whatever was
            // hidden.
            y = i16(y + kRowStep);
        }
        S(23);
        // Outside the test above, so a hidden nation earns its points too. The rank must still be
        // the one just printed, which is why it is raised last.
        g_historianPoints[best] = i16(g_historianPoints[best] + kMostPoints - rank);
        // Takes the nation out of the later passes; without it the same one would win each time.
        value[best] = -1;
        ++rank;
    }
    S(24);
    // One point for each report held, whatever the category and the ranking.
    g_historianPoints[0] = i16(g_historianPoints[0] + 1);
    S(25);
    call<CloseReportScreen>();
}
