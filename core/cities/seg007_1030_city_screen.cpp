// ProcessCity's city screen (mode 1), its picture and its input loop: the
// radius map and the frames of the squares other cities take, the change-
// production menu item, the moods page, the support panel and the units
// page drawn while the routine counts, then the lower half (improvement
// list, production, food, resources, title, trade routes and pollution),
// the picture copied to the window and the player's commands. Each command
// runs the routine's steps again from the radius map or from the change of
// production, or closes the screen. Opening, closing and the dialogs whose
// return addresses the game fixes live in seg007_1030_city.cpp.
//
// Panels, sprites and the city map are in pixels of the 512 x 320 ports;
// screen text, lines, icons and unit pictures drawn with DrawUnitAt are
// logical (320 x 200, a pixel is 16/10 of a unit).
#include "core/cities/city_rules.h"
#include "core/cities/seg007_1030_city_run.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg007_1030_city_screen_cpp {

using namespace city_rules;

// The marks used in this file run from S(1) to S(178), so they stay inside the 0x100 ordinals the
// share owns. A new step must take a number still unused here and below 0x100.
constexpr int kPictureShare = 0x100 * 8;
using PictureMarks = Marks<FR_ProcessCity, kPictureShare>;

// The ports and the overlay's clear colour.
constexpr int16_t kScreenWidth = 512;
constexpr int16_t kScreenHeight = 320;
// The overlay is filled with this colour at the start of a full pass, which wipes the sprites
// drawn by the pass before.
constexpr int16_t kOverlayClear = 245;

// Sprites (g_mapSprites), the city icons and the pollution shape.
constexpr int16_t kSpriteFood = 8;
constexpr int16_t kSpriteShield = 9;
constexpr int16_t kSpriteTrade = 10;
constexpr int16_t kSpriteTax = 11;
constexpr int16_t kSpriteScience = 12;
constexpr int16_t kSpriteUnhappyUnit = 13;
constexpr int16_t kSpriteLuxury = 14;
// The pictures lie in blocks of 32, one block for a nation, starting at 64: type 3 of nation 2 is
// sprite 64 + 64 + 3 = 131.
constexpr int16_t kUnitSpriteBase = 64;
constexpr int16_t kUnitSpritesPerNation = 32;
constexpr int16_t kIconFoodShort = 0;
constexpr int16_t kIconShieldShort = 1;
constexpr int16_t kIconCorruption = 2;
constexpr int16_t kPollutionShape = 32;

// Logical coordinates from pixels and back.
constexpr int16_t kLogicalNum = 10;
constexpr int16_t kPixelNum = 16;

// The radius map: its panel, the 5 x 5 squares of 24 pixels from (214, 44),
// the scratch square the map routines draw into, the frame of a taken
// square.
constexpr int16_t kRadiusPanel[] = {213, 43, 335, 165};
constexpr int16_t kRadiusReach = 2;
constexpr int16_t kScratchSide = 160;
constexpr int16_t kMapSquare = 24;
constexpr int16_t kMapLeft = 214;
constexpr int16_t kMapTop = 44;
// One pixel more than the 24 of a square, so that the frame also covers the first column and row
// of the next square and two neighbouring frames share an edge.
constexpr int16_t kFrameSide = 25;
constexpr int16_t kEgaTakenFrame = 4;
constexpr int16_t kForeignUnitSquare = 1;
constexpr int16_t kSquareAlone = 0;

// The change-production menu item and its texts (string list 136).
constexpr int16_t kMenuChangeProduction = 703;
constexpr int16_t kMenuAutoBuild = 701;
constexpr int16_t kMenuBuy = 2;
constexpr int16_t kProductionKinds = 136;
constexpr int16_t kChangeWonder = 9;
constexpr int16_t kChangeImprovement = 8;
constexpr int16_t kChangeUnit = 10;
constexpr uint16_t kChangeTail = 0x0413;
constexpr uint16_t kMenuString = 0x0000;  // MF_STRING

// The right-hand panel and its pages.
constexpr int16_t kPageUnits = 0;
constexpr int16_t kPageMoods = 1;
constexpr int16_t kPageWorld = 2;
constexpr int16_t kRightPanel[] = {247, 167, 511, 319};
constexpr int16_t kMoodRowX = 246;
constexpr int16_t kMoodRowTop = 168;
constexpr int16_t kMoodRowStep = 30;
constexpr int16_t kMoodRowWidth = 257;
constexpr int16_t kLuxuryX = 493;
constexpr int16_t kSpriteDrop = 8;
constexpr int16_t kMoodIconStart = 471;
constexpr int16_t kMoodIconStep = 40;
constexpr int16_t kMoodIconNum = 5;
constexpr int16_t kMoodIconDen = 8;
constexpr int16_t kMoodIconDrop = 80;
constexpr int16_t kMoodIcons[] = {kImpCathedral, kImpArena, kImpShrine};
constexpr int16_t kUnhappyUnitX = 492;
constexpr int16_t kMartialUnitX = 478;
constexpr int16_t kMartialUnitRise = 2;
constexpr int16_t kUnitMarkStep = 4;
constexpr uint16_t kWondersLabel = 0x0481;
constexpr int16_t kWondersLabelX = 290;
constexpr int16_t kWondersLabelDrop = 100;

// The support panel: units of 32 pixels across, rows of 36.
constexpr int16_t kSupportPanel[] = {0, 109, 210, 184};
constexpr int16_t kSupportLeft = 2;
constexpr int16_t kSupportTop = 111;
constexpr int16_t kSupportStep = 32;
constexpr int16_t kSupportLastX = 185;
constexpr int16_t kSupportRow = 36;
// With rows from 111, the second row is at 147, still below this limit. A third would be at 183,
// so the place moves back up by 12 instead, and the following rows go to 135, 123 and 111, each
// over the gaps of the earlier ones, then to 147 again.
constexpr int16_t kSupportRowsEnd = 148;
constexpr int16_t kSupportRowBack = 12;
constexpr int16_t kSupportMarkDrop = 24;
constexpr int16_t kSupportShieldX = 16;
constexpr int16_t kSupportSecondMark = 4;

// The units page: six units a row, 36 pixels apart, rows 44 apart; a click
// takes rows 32 apart, as the game did.
constexpr int16_t kUnitsLeft = 250;
constexpr int16_t kUnitsTop = 170;
constexpr int16_t kUnitsPerRow = 6;
constexpr int16_t kUnitsStepX = 36;
constexpr int16_t kUnitsStepY = 44;
constexpr int16_t kUnitsClickRow = 32;
constexpr int16_t kUnitsLabelDrop = 300;
constexpr int16_t kHomeLetters = 3;
constexpr uint8_t kFullStop = '.';
constexpr uint8_t kUnitSentried = 0x01;
constexpr uint8_t kUnitFortified = 0x08;
constexpr uint8_t kUnitKeptFlags = 0x30;
constexpr uint8_t kNoGoto = 0xFF;
constexpr int16_t kMovesPerPoint = 3;

// The lower half: the improvement list and its scroll buttons.
constexpr int16_t kButtonUp = 151;
constexpr int16_t kButtonDown = 152;
constexpr int16_t kButtonExit = 150;
constexpr int16_t kListLinesShown = 12;
constexpr int16_t kListCopy[] = {340, 0, 512, 148};
constexpr int16_t kProductionPanel[] = {123, 186, 244, 319};
constexpr int16_t kProductionTextX = 114;
constexpr int16_t kProductionTextY = 117;
constexpr int16_t kProductionNameWidth = 121;
constexpr int16_t kEgaWhite = 15;
constexpr int16_t kEgaRed = 12;
constexpr int16_t kEgaBlack = 0;
constexpr uint16_t kCannotBuild = 0x04AB;
constexpr uint16_t kChooseProduction = 0x04D1;
constexpr int16_t kUnitPictureX = 167;
constexpr int16_t kUnitPictureY = 188;
constexpr int16_t kMostUnits = 127;
constexpr int16_t kImprovementNames = 131;

// The production box.
constexpr int16_t kBoxTop = 200;
constexpr int16_t kBoxTopBelowUnit = 221;
constexpr int16_t kBoxBottom = 320;
constexpr int16_t kBoxRow = 14;
constexpr int16_t kBoxLeft = 123;
constexpr int16_t kBoxRoom = 120;
constexpr int16_t kBoxShieldsAcross = 115;
constexpr int16_t kMostPerRow = 99;
constexpr int16_t kStockPerRowUnit = 100;
constexpr int16_t kBoxExtra = 15;

// The food box and the improvements label.
constexpr int16_t kImprovementsPanel[] = {0, 186, 120, 319};
constexpr uint16_t kImprovementsLabel = 0x04BD;
constexpr int16_t kImprovementsLabelX = 37;
constexpr int16_t kImprovementsLabelY = 116;
constexpr int16_t kFoodAcross = 104;
constexpr int16_t kMostFoodStep = 16;
constexpr int16_t kFoodRows = 110;
constexpr int16_t kFoodRoom = 102;
constexpr int16_t kFoodTop = 198;
constexpr int16_t kFoodBottom = 319;
constexpr int16_t kFoodPanelExtra = 18;
constexpr int16_t kFoodInset = 3;
constexpr int16_t kFoodFirstRow = 199;
constexpr int16_t kStoreLineRow = 40;
constexpr int16_t kStoreLineBase = 2160;
constexpr int16_t kStoreLineLeft = 30;
constexpr int16_t kStoreLineRight = 170;

// The resources panel: rows of icons at y 46, 62, 77 and 93.
constexpr int16_t kResourcesPanel[] = {0, 43, 210, 107};
constexpr int16_t kFoodRowY = 46;
constexpr int16_t kShieldRowY = 62;
constexpr int16_t kTradeRowY = 77;
constexpr int16_t kSplitRowY = 93;
constexpr int16_t kRowStart = 4;
constexpr int16_t kRowRoom = 189;
constexpr int16_t kRowRoomSlack = 2;
constexpr int16_t kMostRowStep = 16;
constexpr int16_t kRowGap = 8;
constexpr int16_t kCorruptionGap = 4;
constexpr int16_t kShortageStart = 16;
// Counted in half pixels, as are the slack, the largest step, the start and the gap that follow,
// so a gap of 16 is 8 pixels on the screen.
constexpr int16_t kSplitRoom = 362;
constexpr int16_t kSplitSlack = 4;
constexpr int16_t kMostSplitStep = 32;
constexpr int16_t kSplitStart = 4;
constexpr int16_t kSplitGap = 16;

// Page 0's trade routes and pollution.
constexpr uint16_t kRouteMiddle = 0x04CA;
constexpr uint16_t kRouteEnd = 0x04CE;
constexpr int16_t kRouteX = 157;
constexpr int16_t kRouteY = 179;
constexpr int16_t kRouteLine = 6;
constexpr int16_t kRouteRounding = 4;
constexpr int16_t kRouteForeign = 8;
constexpr int16_t kRouteDomestic = 16;
constexpr int16_t kPollutionBase = 20;
constexpr int16_t kPopulationShare = 4;
constexpr int16_t kPollutionX = 252;
constexpr int16_t kPollutionY = 253;
constexpr int16_t kPollutionRoom = 100;
constexpr int16_t kMostPollution = 99;
constexpr int16_t kDecimal = 10;

// Cursors.
constexpr int16_t kCursorArrow = 129;
constexpr int16_t kCursorBusy = 132;

// The input loop: the blink of the impossible production, the click on the
// production text, the places of the clicks (logical).
constexpr uint32_t kBlinkTicks = 31;
constexpr int16_t kHighestLowered = 254;
constexpr int16_t kProductionClick[] = {75, 115, 152, 137};
constexpr int16_t kProductionClickBlinking = 125;
constexpr int16_t kListClick[] = {215, 0, 318, 89};
constexpr int16_t kListLineNum = 2;
constexpr int16_t kListLineDen = 15;
constexpr int16_t kUnitsClick[] = {155, 105, 290};
constexpr int16_t kRadiusClick[] = {133, 27, 208, 101};
constexpr int16_t kRadiusClickSquare = 15;
constexpr int16_t kLastWorkable = 19;
constexpr int16_t kCitizensClick[] = {207, 24};
constexpr int16_t kCitizensFirstX = 19;
constexpr int16_t kSizeForKinds = 5;
constexpr int16_t kEnter = 13;
constexpr int16_t kEscape = 27;
constexpr int16_t kNoKey = -1;
constexpr int16_t kNoMouse = 999;
constexpr int16_t kViewFont = 1;
constexpr int16_t kViewWhole = -1;
constexpr int16_t kNoChoice = 99;

// The three yields of a square taken off the city's.
constexpr int16_t kYields = 3;

// Going to logical units and back loses the remainder: pixel 250 gives 2500 / 16 = 156, and
// pixels(156) gives 2496 / 10 = 249. Code that compares a click with a drawn place must allow for
// that one pixel.
int16_t logical(int16_t pixels) {
    return div16(i16(pixels * kLogicalNum), kPixelNum);
}
int16_t pixels(int16_t logical_value) {
    return div16(i16(logical_value * kPixelNum), kLogicalNum);
}
int16_t lowest(int16_t a, int16_t b) {
    return a < b ? a : b;
}
int16_t highest(int16_t a, int16_t b) {
    return a > b ? a : b;
}

// There is one rectangle in the frame and all the drawing steps here share it. Each step sets it
// afresh before use, and a value put into it does not outlast the next step that sets it.
RectRecord rect_of(const FrameGuard &f) {
    return f.local_record<RectRecord>(kScreenRectAt);
}
Mem<uint32_t> window_of(const FrameGuard &f) {
    return f.local<uint32_t>(kScreenWindowAt);
}
// This gives the cell in the frame and not a copy: draw_list hands its address on, scroll_list
// writes it, and click_command reads it to find the line clicked.
Mem<int16_t> first_line(const FrameGuard &f) {
    return f.local<int16_t>(kScreenFirstAt);
}
Mem<int16_t> line_count(const FrameGuard &f) {
    return f.local<int16_t>(kScreenCountAt);
}
Mem<int16_t> button_id(const FrameGuard &f) {
    return f.local<int16_t>(kScreenButtonAt);
}
// The address of the first entry. Entry i is the 16-bit word 2 * i bytes further on, and only
// entries below line_count hold a line.
uint32_t list_buffer(const FrameGuard &f) {
    return f.addr(kScreenListAt);
}

// A sprite into the overlay, transparent where the game's shapes are.
void sprite(uint16_t tile, int16_t x, int16_t y) {
    // Sprites go to the overlay, while panel() paints the screen port. The two meet in compose, so
    // a panel painted after a sprite does not cover it.
    call<DrawTileToPortPixels>(tile, g_cityOverlayPort.addr, x, y,
                               int16_t{g_shapeTransparentColor});
}
uint16_t unit_sprite(int16_t nation, int16_t type) {
    return g_mapSprites[i16(kUnitSpriteBase + kUnitSpritesPerNation * nation + type)];
}

void panel(const int16_t (&r)[4]) {
    call<DrawCityPanelBox>(g_cityScreenPort.addr, r[0], r[1], r[2], r[3]);
}

// The radius square m of the city, unwrapped.
int16_t radius_x(const CityRecord &c, int16_t m) {
    // The sum may lie outside the map for a city near an edge. Callers test it with on_map,
    // directly or through square_shown, before they use it to index a table of squares.
    return i16(c.x() + g_cityRadiusDX[m]);
}
int16_t radius_y(const CityRecord &c, int16_t m) {
    return i16(c.y() + g_cityRadiusDY[m]);
}

// Whether the screen shows radius square (x, y): a square off the map
// counts as never seen and nothing is read for it (the game read the
// visibility table and the units before and after the map); otherwise any
// square of another owner's city, and the squares the human has seen.
bool square_shown(const CityRun &s, int16_t x, int16_t y) {
    if (!on_map(x, y)) return false;
    return s.owner != g_humanPlayer || (g_tileVisibility[x][y] >> s.owner & 1) != 0;
}

// The words of the taken-squares grid for the radius offset (dx, dy).
int16_t taken_at(const CityRun &s, int16_t dx, int16_t dy) {
    // Both offsets must be in -2..2. For example (-2, -2) gives 12 - 10 - 2 = 0, the first word,
    // and (1, -1) gives 12 + 5 - 1 = 16.
    return s.taken[kTakenGridCentre + kTakenGridRow * dx + dy];
}

// The sign tells the kinds apart: 0 or more is a unit type, and improvement or wonder k is held as
// -k. The cost and the test for an impossible production both rest on this.
bool production_is_unit(int16_t production) {
    return production >= 0;
}
// The production's cost in tens of shields.
int16_t production_cost(int16_t production) {
    // The code indexes a table directly, so the caller must have checked it with known_production
    // first, as draw_production does.
    return production_is_unit(production) ? g_unitTypes[production].cost().get()
                                          : g_improvementTypes[i16(-production)].cost().get();
}

// Appends a number to g_messageText.
void append_number(int16_t n) {
    // The number is written over the terminator that rt_strlen finds, so the buffer must already
    // hold a terminated string.
    const uint32_t end = fp_add(g_messageText.addr, call<rt_strlen>(g_messageText.addr));
    call<rt_itoa>(n, end, kDecimal);
}

// A row of sprites from x at y: count of them, step apart; after the
// gap_after-th one (when not 0) gap pixels more. Gives the x reached.
int16_t sprite_row(uint16_t tile, int16_t x, int16_t y, int16_t count, int16_t step,
                   int16_t gap_after, int16_t gap) {
    // With x = 4, count 6, step 16, gap_after 4 and gap 8, the sprites stand at 4, 20, 36, 52, 76
    // and 92, and 108 is returned. If gap_after is larger than count, no gap is made; a count of 0
    // draws nothing and returns x.
    constexpr PictureMarks S{};
    for (int16_t i = 0; i < count; ++i) {
        S(1);
        sprite(tile, x, y);
        x = i16(x + step);
        if (gap_after != 0 && i16(i + 1) == gap_after) x = i16(x + gap);
    }
    return x;
}

int16_t row_step(int16_t count) {
    // The icons move closer together as the count grows: 5 icons give 189 / 7 = 27, cut to 16, and
    // 20 icons give 189 / 22 = 8. The slack of 2 also keeps the divisor above zero for an empty
    // row, and the lower limit of 1 keeps very long rows moving.
    return call<ClampInt>(div16(kRowRoom, i16(count + kRowRoomSlack)), int16_t{1}, kMostRowStep);
}

}  // namespace seg007_1030_city_screen_cpp

void city_screen_radius_map(FrameGuard &f, CityRun &s) {
    using namespace seg007_1030_city_screen_cpp;
    constexpr PictureMarks S{};
    const CityRecord c = s.record();
    const RectRecord rect = rect_of(f);
    S(2);
    call<RestoreCityStoredUnits>(s.city);
    S(3);
    pascal<API_SetRect>(rect.addr, 0, 0, kScreenWidth, kScreenHeight);
    S(4);
    // This must come before anything else is drawn in the pass, since sprites, mood rows and unit
    // pictures gather in the overlay until compose lays it over the screen.
    call<RawPortFillColor>(g_cityOverlayPort.addr, rect.addr, kOverlayClear);
    S(5);
    panel(kRadiusPanel);
    S(6);
    // The map view is moved so that the city is the middle of the 5 x 5 squares: for a city at x =
    // 10 the left edge is 8, and the city's square starts at pixel 214 + 2 * 24 = 262.
    // city_screen_taken_frames counts from this origin, and input_loop puts the view saved in
    // viewLeft and viewTop back. Near the map's edge the origin can be negative.
    g_mapViewLeft = i16(c.x() - kRadiusReach);
    g_mapViewTop = i16(c.y() - kRadiusReach);
    S(7);
    pascal<API_SetRect>(rect.addr, 0, 0, kScratchSide, kScratchSide);
    S(8);
    pascal<API_FillRect>(WindowPort{g_graf.get()}.dc().get(), rect.addr, s.screen.brush);
    S(9);
    call<DrawCityMapTile>(int16_t{c.x()}, int16_t{c.y()}, kSquareAlone);
    S(10);
    // The mode is on just for the squares of this loop. The city's own square above is drawn with
    // it off, and it is set to 0 again below because toggle_square later calls the same drawing
    // routine.
    g_cityTileDrawMode = 1;
    for (int16_t m = 0; m < kRadiusSquares; ++m) {
        S(11);
        const int16_t x = radius_x(c, m);
        const int16_t y = radius_y(c, m);
        // A square that is skipped keeps the brush's fill painted above.
        if (!square_shown(s, x, y)) continue;
        S(12);
        const int16_t there = call<GetTileUnitZan>(x, y);
        S(13);
        call<DrawCityMapTile>(
            x, y, there != kNone && there != s.owner ? kForeignUnitSquare : kSquareAlone);
    }
    S(14);
    g_cityTileDrawMode = 0;
}

void city_screen_taken_frames(FrameGuard &f, CityRun &s) {
    using namespace seg007_1030_city_screen_cpp;
    constexpr PictureMarks S{};
    const CityRecord c = s.record();
    const RectRecord rect = rect_of(f);
    for (int16_t m = 0; m < kRadiusSquares; ++m) {
        S(15);
        const int16_t x = radius_x(c, m);
        const int16_t y = radius_y(c, m);
        if (!square_shown(s, x, y)) continue;
        S(16);
        const int16_t there = call<GetTileUnitZan>(x, y);
        // A square gets a frame only when its word in the taken grid is non-zero. One that holds
        // another nation's unit gets none, even if it is taken; it was already drawn as a foreign
        // unit's square in the radius map.
        if ((there != kNone && there != s.owner) ||
            taken_at(s, g_cityRadiusDX[m], g_cityRadiusDY[m]) == 0)
            continue;
        S(17);
        call<SetForeColor>(int16_t{g_monochromeMode != 0
                                       ? g_monoDrawColor.get()
                                       : g_egaToSystemColor[kEgaTakenFrame].get()});
        S(18);
        // This relies on the view origin set in city_screen_radius_map. A square two to the left
        // of the city starts at pixel 214, one two to the right at 214 + 4 * 24 = 310.
        const int16_t left = i16((x - g_mapViewLeft) * kMapSquare + kMapLeft);
        const int16_t top = i16((y - g_mapViewTop) * kMapSquare + kMapTop);
        pascal<API_SetRect>(rect.addr, left, top, i16(left + kFrameSide), i16(top + kFrameSide));
        S(19);
        pascal<API_FrameRect>(WindowPort{g_graf.get()}.dc().get(), rect.addr,
                              g_hCurrentBrush.get());
        S(20);
        // Growing the rectangle by one pixel on each side and framing it again makes the line two
        // pixels thick.
        pascal<API_InflateRect>(rect.addr, 1, 1);
        S(21);
        pascal<API_FrameRect>(WindowPort{g_graf.get()}.dc().get(), rect.addr,
                              g_hCurrentBrush.get());
    }
}

void city_screen_production_item(FrameGuard &, CityRun &s) {
    using namespace seg007_1030_city_screen_cpp;
    constexpr PictureMarks S{};
    const CityRecord c = s.record();
    S(22);
    const int16_t production = c.production();
    // Wonders have to be tested first, since their codes are negative too and would otherwise be
    // taken for improvements. They lie below the code of kWonderBase because codes run downwards
    // as the index rises.
    const int16_t kind = production < improvement_code(kWonderBase) ? kChangeWonder
                         : production < 0                           ? kChangeImprovement
                                                                    : kChangeUnit;
    call<rt_strcpy>(g_messageText.addr, call<GetIndCString>(kProductionKinds, kind));
    S(23);
    call<rt_strcat>(g_messageText.addr, ds(kChangeTail));
    S(24);
    // The item is found by its command number and given the same number again, so only its text
    // changes and the command it sends stays the same.
    pascal<API_ModifyMenu>(pascal<API_GetMenu>(g_mapWindowPort.window().get()),
                           u16(kMenuChangeProduction), u16(win16::MF_BYCOMMAND | kMenuString),
                           u16(kMenuChangeProduction), g_messageText.addr);
}

void city_screen_mood_row(FrameGuard &, CityRun &s, MoodRow row) {
    using namespace seg007_1030_city_screen_cpp;
    constexpr PictureMarks S{};
    CityScreenState &v = s.screen;
    const CityRecord c = s.record();
    // The rows of the moods page are drawn while the routine is still counting, so each shows the
    // counts as they stand at that point. A row that does not apply returns before the advance of
    // moodY at the end, and the next row drawn takes its place without a gap.
    const int16_t page = g_cityInfoPanelMode;
    const int16_t mood = i16(g_cityHappyCount - g_cityUnhappyCount);
    if (row == MoodRow::Base) {
        S(25);
        // The world page is left out because its picture is drawn once, by the 'm' command, and
        // painting the panel here would cover it on the next pass.
        if (page == kPageUnits || page == kPageMoods) panel(kRightPanel);
        v.moodY = kMoodRowTop;
    }
    // The difference must be saved here, before the page test and before the wonders are counted.
    // The wonders' row compares with it: 3 happy and 2 unhappy give 1, and if a wonder makes that
    // 2 the row is drawn, while an unchanged difference leaves it out.
    if (row == MoodRow::Military) v.moodBeforeWonders = mood;
    S(26);
    if (page != kPageMoods) return;
    switch (row) {
        case MoodRow::Base:
            break;
        case MoodRow::Luxury:
            S(27);
            if (g_cityHappyCount == 0) return;
            break;
        case MoodRow::Improvements:
            S(28);
            if (!has_improvement(c, kImpShrine) && !has_improvement(c, kImpArena) &&
                !has_improvement(c, kImpCathedral))
                return;
            break;
        case MoodRow::Military:
            break;
        case MoodRow::Wonders:
            S(29);
            if (mood == v.moodBeforeWonders) return;
            break;
    }
    const int16_t y = v.moodY;
    S(30);
    call<DrawCityPeopleRowToOverlay>(s.city, kMoodRowX, y, s.remaining, kMoodRowWidth);
    switch (row) {
        case MoodRow::Base:
            break;
        case MoodRow::Luxury:
            S(31);
            sprite(g_mapSprites[kSpriteLuxury], kLuxuryX, i16(y + kSpriteDrop));
            break;
        case MoodRow::Improvements: {
            int16_t across = kMoodIconStart;
            // This turns the row's pixel y into a logical one, 8 pixels further down: for the
            // first row (1680 + 80) / 16 = 110.
            const int16_t h = div16(i16(y * kLogicalNum + kMoodIconDrop), kPixelNum);
            // The icons run from right to left at pixels 471, 431 and 391, which are 294, 269 and
            // 244 in logical units. The place moves only when an icon is drawn, so a missing
            // building leaves no hole.
            for (const int16_t k : kMoodIcons) {
                S(32);
                if (!has_improvement(c, k)) continue;
                if (k == kImpArena) {
                    S(33);
                    // The arena's icon also needs the owner to know the advance kAdvArena; having
                    // the building is not enough.
                    if (call<PlayerKnowsAdvance>(s.owner, kAdvArena) == 0) continue;
                }
                S(34);
                call<DrawImprovementIconLogical>(k, div16(i16(across * kMoodIconNum), kMoodIconDen),
                                                 h);
                across = i16(across - kMoodIconStep);
            }
            break;
        }
        case MoodRow::Military:
            // Governments above kGovCommune show units that are away, and the others show
            // martial-law units. The marks overlap, each 4 pixels to the left of the one before.
            if (s.government > kGovCommune) {
                // The units away that anger the people: none under a republic
                // with the wonder that spares them.
                const int16_t marks = s.government != kGovDemocracy && v.warWoeEased
                                          ? int16_t{0}
                                          : int16_t{g_cityMilitaryUnitsAway};
                for (int16_t i = 0; i < marks; ++i) {
                    S(35);
                    sprite(g_mapSprites[kSpriteUnhappyUnit], i16(kUnhappyUnitX - kUnitMarkStep * i),
                           i16(y + kSpriteDrop));
                }
            } else {
                // martialCount can be higher than the places in the two arrays, so the loop is
                // held to kMartialLawShown.
                const int16_t shown = lowest(v.martialCount, kMartialLawShown);
                for (int16_t i = 0; i < shown; ++i) {
                    S(36);
                    sprite(unit_sprite(v.martialNation[i], v.martialType[i]),
                           i16(kMartialUnitX - kUnitMarkStep * i), i16(y - kMartialUnitRise));
                }
            }
            break;
        case MoodRow::Wonders:
            S(37);
            call<DrawScreenText>(ds(kWondersLabel), kWondersLabelX,
                                 div16(i16(y * kLogicalNum + kWondersLabelDrop), kPixelNum),
                                 kEgaBlack);
            break;
    }
    S(38);
    v.moodY = i16(y + kMoodRowStep);
}

void city_screen_support_panel(FrameGuard &, CityRun &s) {
    using namespace seg007_1030_city_screen_cpp;
    constexpr PictureMarks S{};
    CityScreenState &v = s.screen;
    S(39);
    panel(kSupportPanel);
    // This must run before the first city_screen_unit of a pass. Besides the panel's first place
    // it empties the list of units on the square, which click_command reads after the pass.
    v.supportX = kSupportLeft;
    v.supportY = kSupportTop;
    v.unitCount = 0;
}

void city_screen_unit(FrameGuard &, CityRun &s, int16_t u) {
    using namespace seg007_1030_city_screen_cpp;
    constexpr PictureMarks S{};
    CityScreenState &v = s.screen;
    const CityRecord c = s.record();
    // A unit goes through two separate tests: whether this city supports it, for the support
    // panel, and whether it stands on the city's square, for the units page. It can appear in
    // both, in one, or in neither.
    const UnitRecord unit = g_units[s.owner][u];
    const int16_t type = unit.type();
    S(40);
    if (unit.homeCity() == s.city && type <= kUnitLastSupported) {
        const int16_t p = v.supportX;
        const int16_t q = v.supportY;
        const int16_t marks_y = i16(q + kSupportMarkDrop);
        S(41);
        if (g_cityShieldSupport != 0)
            sprite(g_mapSprites[kSpriteShield], i16(p + kSupportShieldX), marks_y);
        S(42);
        if (type == kUnitSettlers) {
            sprite(g_mapSprites[kSpriteFood], p, marks_y);
            S(43);
            // Settlers show one food, and a second one 4 pixels to the right when the government
            // is above despotism.
            if (s.government > kGovDespotism)
                sprite(g_mapSprites[kSpriteFood], i16(p + kSupportSecondMark), marks_y);
        } else {
            S(44);
            // An air unit counts as away even when it stands in the city; other units do so only
            // when their square differs from the city's.
            const bool away =
                g_unitTypes[type].domain() == kDomainAir || unit.x() != c.x() || unit.y() != c.y();
            if (s.government > kGovCommune && g_unitTypes[type].attack() != 0 && away) {
                S(45);
                sprite(g_mapSprites[kSpriteUnhappyUnit], p, marks_y);
                S(46);
                // The first mark stands for a unit that angers the people under any government
                // above kGovCommune. Under kGovDemocracy there is a second, unless the owner has
                // the wonder kWonderNoWarWoe active.
                if (s.government == kGovDemocracy &&
                    call<ZanHasActiveWonder>(s.owner, int16_t{kWonderNoWarWoe}) == 0) {
                    S(47);
                    sprite(g_mapSprites[kSpriteUnhappyUnit], i16(p + kSupportSecondMark), marks_y);
                }
            }
        }
        S(48);
        sprite(unit_sprite(s.owner, type), p, q);
        v.supportX = i16(p + kSupportStep);
        // Units stand at x = 2, 34, 66, 98, 130 and 162. The next place would be 194, past the
        // limit of 185, so a row holds six.
        if (v.supportX > kSupportLastX) {
            v.supportX = kSupportLeft;
            v.supportY = i16(q + kSupportRow) < kSupportRowsEnd ? i16(q + kSupportRow)
                                                                : i16(q - kSupportRowBack);
        }
    }
    S(49);
    // The limit of kScreenUnitsShown also guards the units array, which has just that many places
    // and is written below.
    if (g_cityInfoPanelMode != kPageUnits || v.unitCount >= kScreenUnitsShown ||
        unit.x() != c.x() || unit.y() != c.y())
        return;
    const int16_t j = v.unitCount;
    // Unit 7 stands in column 1 of row 1, so at 250 + 36 = 286 across and 170 + 44 = 214 down.
    const int16_t l = i16(kUnitsLeft + kUnitsStepX * mod16(j, kUnitsPerRow));
    const int16_t t = i16(kUnitsTop + kUnitsStepY * div16(j, kUnitsPerRow));
    S(50);
    call<DrawUnitAt>(s.owner, u, logical(l), logical(t));
    S(51);
    // AppendCityName adds to what the buffer holds, so the buffer is emptied first.
    g_messageText[0] = 0;
    // A unit without a home shows the name of city -1.
    call<AppendCityName>(int16_t{static_cast<int8_t>(unit.homeCity().get())});
    S(52);
    // The name is cut to three letters and a full stop, so Rome becomes "Rom.". A name of two
    // letters still ends at its own terminator, ahead of the full stop, and shows unchanged.
    g_messageText[kHomeLetters] = kFullStop;
    g_messageText[kHomeLetters + 1] = 0;
    S(53);
    call<DrawScreenText>(g_messageText.addr, logical(l),
                         div16(i16(t * kLogicalNum + kUnitsLabelDrop), kPixelNum), kEgaBlack);
    // The slot is kept in the order of drawing, so that click_command can turn a place on the page
    // back into a unit.
    v.units[j] = u;
    v.unitCount = i16(j + 1);
}

namespace seg007_1030_city_screen_cpp {

// Whether the production cannot be had: an improvement the city has, a
// spaceship part once the owner's ship is launched, a wonder already built,
// or a unit when the owner has too many.
bool production_impossible(const CityRun &s, const CityRecord &c) {
    // The production must be a known one, since its value indexes the wonder table. The tests on k
    // depend on their order: improvements the city keeps, then the spaceship parts up to kImpLast,
    // and whatever is above that counts as a wonder.
    const int16_t production = c.production();
    if (production_is_unit(production)) return g_zanUnitCount[s.owner] >= kMostUnits;
    const int16_t k = i16(-production);
    if (k <= kImpLastKept) return has_improvement(c, k);
    if (k <= kImpLast) return (g_spaceshipFlags >> s.owner & 1) != 0;
    return g_wonderCities[i16(k - kWonderBase)] != kNone;
}

// The improvement list, its scroll buttons' state.
void draw_list(const FrameGuard &f, const CityRun &s) {
    constexpr PictureMarks S{};
    S(54);
    // The routine gets the addresses of the first line, the count and the buffer. The buttons'
    // states below are worked out from the first line and the count, so they must follow this
    // call.
    call<DrawCityImprovementList>(s.city, first_line(f).addr, line_count(f).addr, list_buffer(f));
    S(55);
    call<SetCityScrollButtonDisabled>(kButtonUp, static_cast<int16_t>(first_line(f) == 0 ? 1 : 0));
    S(56);
    call<SetCityScrollButtonDisabled>(
        kButtonDown,
        static_cast<int16_t>(line_count(f) - first_line(f) < kListLinesShown + 1 ? 1 : 0));
}

void draw_production(CityRun &s) {
    constexpr PictureMarks S{};
    CityScreenState &v = s.screen;
    const CityRecord c = s.record();
    S(57);
    call<DrawCitySolidPanelBox>(g_cityScreenPort.addr, kProductionPanel[0], kProductionPanel[1],
                                kProductionPanel[2], kProductionPanel[3]);
    const int16_t production = c.production();
    // A production code outside the tables (a corrupt saved game) shows
    // nothing: the game read its name and cost past the tables.
    if (!known_production(production)) return;
    const uint16_t menu = pascal<API_GetMenu>(g_mapWindowPort.window().get());
    v.unitPicture = false;
    S(58);
    // The outcome decides three things together: whether the buy item of the menu is enabled, what
    // is shown for the production, and whether input_loop blinks the text.
    if (!production_impossible(s, c)) {
        v.blink = false;
        S(59);
        pascal<API_EnableMenuItem>(menu, u16(kMenuBuy), win16::MF_BYCOMMAND | win16::MF_ENABLED);
        if (!production_is_unit(production)) {
            S(60);
            call<rt_strcpy>(g_messageText.addr,
                            call<GetIndCString>(kImprovementNames, i16(-production)));
            S(61);
            call<TruncateStringToLogicalWidth>(g_messageText.addr, kProductionNameWidth);
            S(62);
            call<DrawCenteredScreenText>(g_messageText.addr, kProductionTextX, kProductionTextY,
                                         kEgaWhite);
        } else {
            S(63);
            sprite(unit_sprite(s.owner, production), kUnitPictureX, kUnitPictureY);
            v.unitPicture = true;
        }
    } else {
        S(64);
        pascal<API_EnableMenuItem>(menu, u16(kMenuBuy), win16::MF_BYCOMMAND | win16::MF_GRAYED);
        S(65);
        call<DrawCenteredScreenText>(ds(kCannotBuild), kProductionTextX, kProductionTextY, kEgaRed);
        v.blink = true;
        v.blinkColour = kEgaRed;
    }
    // The box of shields: a rows of the cost, a shields to a row unit.
    S(66);
    // A unit's picture takes the upper part of the panel, so the box starts at 221 and has room
    // for 99 / 14 = 7 rows instead of 8.
    const int16_t top = v.unitPicture ? kBoxTopBelowUnit : kBoxTop;
    const int16_t cost = production_cost(production);
    const int16_t rows = div16(i16(kBoxBottom - top), kBoxRow);
    const int16_t stock = c.shieldStock();
    // Here a is how many tens of cost share one row. A cost of 20 in 8 rows gives 19 / 8 + 1 = 3.
    // The stock sets the lower limit, so that a stock far above the cost also packs closer: 250
    // shields need at least 249 / 100 + 1 = 3.
    const int16_t a = call<ClampInt>(i16(div16(i16(cost - 1), rows) + 1),
                                     i16(div16(i16(stock - 1), kStockPerRowUnit) + 1), kMostPerRow);
    S(67);
    const int16_t step = div16(kBoxShieldsAcross, s.foodBox);
    // With a food box factor of 10 and a = 3, the step is 115 / 10 = 11 and the width 28 / 3 + 110
    // = 119. The centring offset is held at 0 or more, so a wide box starts at the panel's left
    // edge.
    const int16_t width = i16(div16(i16(kBoxRow * a - kBoxRow), a) + s.foodBox * step);
    const int16_t left = i16(kBoxLeft + highest(0, div16(i16(kBoxRoom - width), 2)));
    call<DrawCityPanelBox>(g_cityScreenPort.addr, left, top, i16(left + width + 1),
                           i16(top + div16(i16(cost - 1), a) * kBoxRow + kBoxExtra));
    const int16_t per_row = i16(s.foodBox * a);
    for (int16_t i = 0; i < stock; ++i) {
        S(68);
        // With 30 shields to a row and step 11, shield 29 stands 11 * 29 / 3 = 106 pixels from the
        // left, and shield 30 starts the second row, 14 pixels lower. Multiplying before dividing
        // by a keeps the spacing even.
        sprite(g_mapSprites[kSpriteShield], i16(left + div16(i16(step * mod16(i, per_row)), a)),
               i16(top + 1 + kBoxRow * div16(i, per_row)));
    }
}

void draw_food(const CityRun &s) {
    constexpr PictureMarks S{};
    const CityRecord c = s.record();
    S(69);
    call<DrawCitySolidPanelBox>(g_cityScreenPort.addr, kImprovementsPanel[0], kImprovementsPanel[1],
                                kImprovementsPanel[2], kImprovementsPanel[3]);
    S(70);
    call<DrawCenteredScreenText>(ds(kImprovementsLabel), kImprovementsLabelX, kImprovementsLabelY,
                                 kEgaWhite);
    const int16_t size = c.size();
    S(71);
    // The size is a divisor below, so an empty city ends here with only the panel and its label.
    if (size <= 0) return;
    const int16_t across = call<ClampInt>(div16(kFoodAcross, size), int16_t{1}, kMostFoodStep);
    S(72);
    // For size 5 and a food box factor of 10, the icons are 16 apart across (104 / 5 = 20, cut to
    // 16) and 110 / 10 + 1 = 12 apart down, and the box starts at (102 - 80) / 2 = 11.
    const int16_t down = i16(div16(kFoodRows, s.foodBox) + 1);
    const int16_t left = highest(0, div16(i16(kFoodRoom - across * size), 2));
    call<DrawCityPanelBox>(g_cityScreenPort.addr, left, kFoodTop,
                           i16(left + across * size + kFoodPanelExtra), kFoodBottom);
    S(73);
    // A row holds size + 1 food and there are as many rows as the food box factor, so size 5 with
    // factor 10 shows at most 60. A stock outside that range is held to it, which keeps the icons
    // inside the box.
    const int16_t shown =
        call<ClampInt>(int16_t{c.foodStock()}, int16_t{0}, i16(s.foodBox * (size + 1)));
    for (int16_t i = 0; i < shown; ++i) {
        S(74);
        sprite(g_mapSprites[kSpriteFood], i16(left + kFoodInset + across * mod16(i, i16(size + 1))),
               i16(kFoodFirstRow + down * div16(i, i16(size + 1))));
    }
    S(75);
    if (!has_improvement(c, kImpFoodStore)) return;
    // With factor 10 this is (11 * 40 + 2160) / 16 = 162 in logical units, about pixel 259. That
    // is where the sixth of the ten rows starts, so the line marks half of the box.
    const int16_t y =
        div16(i16(div16(kFoodRows, s.foodBox) * kStoreLineRow + kStoreLineBase), kPixelNum);
    const int16_t x0 = div16(i16(left * kLogicalNum + kStoreLineLeft), kPixelNum);
    const int16_t x1 =
        div16(i16((left + across * size) * kLogicalNum + kStoreLineRight), kPixelNum);
    const int16_t colour = g_monochromeMode != 0 ? kEgaWhite : kEgaBlack;
    S(76);
    call<DrawScreenLine>(x0, y, x1, y, colour);
    S(77);
    call<DrawScreenLine>(x0, i16(y + 1), x1, i16(y + 1), colour);
}

void draw_resources(const CityRun &s) {
    constexpr PictureMarks S{};
    const CityRecord c = s.record();
    S(78);
    panel(kResourcesPanel);
    const int16_t food = g_cityYields[kFood];
    // Each citizen eats 2, and each settlers unit 1 or 2 depending on the government. Size 4 with
    // two settlers under a government of 2 or more needs 8 + 4 = 12.
    const int16_t eaten = i16(2 * c.size() + (g_citySupportedSettlers << s.settler_shift()));
    S(79);
    // The step is worked out from the larger of the two numbers, so that the icons of a shortage
    // fit in the same row.
    const int16_t food_step = row_step(highest(food, eaten));
    S(80);
    // The gap comes after the food that is eaten, so what stands to the right of it is the
    // surplus. In a shortage the gap is not reached.
    sprite_row(g_mapSprites[kSpriteFood], kRowStart, kFoodRowY, food, food_step, eaten, kRowGap);
    const int16_t shields = g_cityShieldTotal;
    S(81);
    const int16_t shield_step = row_step(shields);
    S(82);
    sprite_row(g_mapSprites[kSpriteShield], kRowStart, kShieldRowY, shields, shield_step,
               g_cityShieldSupport, kRowGap);
    const int16_t trade = g_cityTrade;
    S(83);
    const int16_t trade_step = row_step(trade);
    int16_t x = kRowStart;
    // The last icons of the trade row show corruption. With trade 10 and corruption 3, icons 0 to
    // 6 are trade, and 7 to 9 follow after 4 more pixels with the other picture.
    const int16_t net = i16(trade - g_cityCorruption);
    for (int16_t i = 0; i < trade; ++i) {
        S(84);
        if (i == net) x = i16(x + kCorruptionGap);
        sprite(i < net ? g_mapSprites[kSpriteTrade].get() : g_cityIconShapes[kIconCorruption].get(),
               x, kTradeRowY);
        x = i16(x + trade_step);
    }
    // The split of the trade, in half pixels.
    S(85);
    // Half pixels allow steps such as 2.5 pixels: a total of 68 gives 362 / 72 = 5. The slack of 4
    // keeps the divisor above zero when there is no trade. Corruption counts towards the total
    // although this row does not draw it.
    const int16_t k = call<ClampInt>(
        div16(kSplitRoom,
              i16(g_cityTax + g_cityCorruption + g_cityLuxury + g_cityScience + kSplitSlack)),
        int16_t{1}, kMostSplitStep);
    int16_t half = kSplitStart;
    const struct {
        int16_t sprite;
        int16_t count;
    } parts[] = {
        {kSpriteLuxury, g_cityLuxury}, {kSpriteTax, g_cityTax}, {kSpriteScience, g_cityScience}};
    for (int p = 0; p < 3; ++p) {
        for (int16_t i = 0; i < parts[p].count; ++i) {
            S(86);
            sprite(g_mapSprites[parts[p].sprite], div16(half, 2), kSplitRowY);
            half = i16(half + k);
        }
        S(87);
        // The gap follows only a part that has icons, so an empty part leaves no double space; the
        // last part needs none.
        if (p < 2 && parts[p].count != 0) half = i16(half + kSplitGap);
    }
    // Shortages.
    S(88);
    if (food < eaten) {
        const int16_t short_step = row_step(eaten);
        S(89);
        // With 8 food and 12 eaten the step is 189 / 14 = 13, so the food ends before 8 * 13 + 16
        // = 120, and the four missing ones stand at 120, 133, 146 and 159.
        sprite_row(g_cityIconShapes[kIconFoodShort], i16(food_step * food + kShortageStart),
                   kFoodRowY, i16(eaten - food), short_step, 0, 0);
    }
    S(90);
    if (shields < g_cityShieldSupport) {
        const int16_t short_step = row_step(shields);
        S(91);
        sprite_row(g_cityIconShapes[kIconShieldShort], i16(shield_step * shields + kShortageStart),
                   kShieldRowY, i16(g_cityShieldSupport - shields), short_step, 0, 0);
    }
}

void draw_routes_and_pollution(const CityRun &s) {
    constexpr PictureMarks S{};
    const CityRecord c = s.record();
    for (int16_t i = 0; i < kTradePartners; ++i) {
        S(92);
        const uint8_t partner = c.tradePartners()[i];
        // A place in the list holding kNoUnit has no partner. It is skipped before the byte is
        // used as a city index, and its line on the page stays empty.
        if (partner == kNoUnit) continue;
        const CityRecord p = g_cities[partner];
        S(93);
        g_messageText[0] = 0;
        call<AppendCityName>(int16_t{partner});
        S(94);
        call<rt_strcat>(g_messageText.addr, ds(kRouteMiddle));
        S(95);
        // The route's value comes from the net trade of both cities, read as signed bytes. 20 and
        // 17 give 41 / 8 = 5 between two owners and 41 / 16 = 2 within one nation.
        append_number(div16(i16(i8(c.netTrade()) + i8(p.netTrade()) + kRouteRounding),
                            p.owner() == c.owner() ? kRouteDomestic : kRouteForeign));
        S(96);
        call<rt_strcat>(g_messageText.addr, ds(kRouteEnd));
        S(97);
        call<DrawScreenText>(g_messageText.addr, kRouteX, i16(kRouteY + kRouteLine * i), kEgaBlack);
    }
    S(98);
    // With 40 shields, a divisor of 1, size 12 and a population factor of 2, the result is 40 + 24
    // / 4 - 20 = 26 icons. At 0 or below there is no pollution to draw.
    const int16_t v =
        i16(div16(g_cityShieldTotal, g_cityShieldPollutionDivisor) +
            div16(i16(c.size() * g_cityPopPollutionFactor), kPopulationShare) - kPollutionBase);
    if (v <= 0) return;
    S(99);
    // For 26 icons the step is 100 / 26 = 3. The count is held to 99 for this division only, so
    // that the step stays at least 1; the loop still draws all v icons, each odd one a pixel
    // lower.
    const int16_t step =
        call<ClampInt>(div16(kPollutionRoom, call<ClampInt>(v, int16_t{1}, kMostPollution)),
                       int16_t{1}, kMostRowStep);
    for (int16_t i = 0; i < v; ++i) {
        S(100);
        sprite(g_roadRailShapes[kPollutionShape], i16(kPollutionX + i * step),
               i16(kPollutionY + mod16(i, 2)));
    }
}

// The overlay laid over the screen and the picture copied to the window.
void compose(const FrameGuard &f) {
    constexpr PictureMarks S{};
    const RectRecord rect = rect_of(f);
    const uint32_t window = window_of(f).get();
    S(101);
    pascal<API_SetRect>(rect.addr, 0, 0, kScreenWidth, kScreenHeight);
    S(102);
    // The overlay is laid over the screen port first and the finished picture then copied in one
    // go. The buttons are drawn in the window after that, because a copy of the whole 512 x 320
    // area would cover them.
    call<Superimpose>(g_cityOverlayPort.addr, g_cityScreenPort.addr, rect.addr);
    S(103);
    call<CopyPortToWindow>(g_cityScreenPort.addr, window, rect.addr, rect.addr);
    S(104);
    call<SetCurrentPort>(window);
    S(105);
    call<ValidRect>(rect.addr);
    S(106);
    call<DrawCityScreenButtons>(window);
    S(107);
    call<SetGameCursor>(kCursorArrow);
}

// The next kind of a specialist: 1, 2, 3, then 1 again (an unset one 1).
void cycle_specialist(int16_t n) {
    constexpr PictureMarks S{};
    S(108);
    const int16_t kind = call<GetCitySpecialistType>(n);
    S(109);
    call<SetCitySpecialistType>(n, i16(kind % kSpecialistEntertainer + 1));
}

// Radius square m worked or freed by the player.
void toggle_square(CityRun &s, int16_t m) {
    constexpr PictureMarks S{};
    const CityRecord c = s.record();
    S(110);
    // The caller has already made sure that m is a workable square, on the map, seen, and not
    // taken by another city. The bit is flipped first, so the test that follows sees the new
    // state: set means the square has just been worked.
    c.workedSquares() = c.workedSquares() ^ (1u << m);
    if ((c.workedSquares() >> m & 1u) != 0) {
        S(111);
        call<AddWorkedSquareYields>(s.city, m, s.mode);
        S(112);
        // A citizen sent to a square stops being a specialist; the count is not taken below 0.
        if (g_citySpecialistCount > 0) g_citySpecialistCount = i16(g_citySpecialistCount - 1);
    } else {
        const int16_t x = radius_x(c, m);
        const int16_t y = radius_y(c, m);
        for (int16_t kind = 0; kind < kYields; ++kind) {
            S(113);
            // The city's totals are corrected at once, the reverse of what AddWorkedSquareYields
            // does for a square newly worked.
            g_cityYields[kind] = i16(g_cityYields[kind] - call<GetSquareYield>(x, y, kind));
        }
        S(114);
        call<DrawCityMapTile>(x, y, kSquareAlone);
        S(115);
        g_citySpecialistCount = i16(g_citySpecialistCount + 1);
    }
    S(116);
    // The count of specialists lies in six bits of the same word as the worked squares. Only those
    // bits are replaced, the squares just changed are kept, and a count above 63 would lose its
    // upper bits.
    constexpr uint32_t kCountMask = 0x3Fu << kSpecialistShift;
    c.workedSquares() =
        (c.workedSquares() & ~kCountMask) |
        (static_cast<uint32_t>(u16(g_citySpecialistCount)) << kSpecialistShift & kCountMask);
}

// The production chosen: the nation's count of the unit types in
// production follows.
void set_production(const CityRun &s, int16_t chosen) {
    const CityRecord c = s.record();
    // The old production has to be read before it is overwritten, to take one off its count.
    // Improvements and wonders are negative and are not counted, and choosing the same unit type
    // again takes one off and adds it back.
    const int16_t old = c.production();
    if (old >= 0 && known_unit_type(old))
        g_unitsInProduction[s.owner][old] = i16(g_unitsInProduction[s.owner][old] - 1);
    c.production() = i8(chosen);
    if (chosen >= 0 && known_unit_type(chosen))
        g_unitsInProduction[s.owner][chosen] = i16(g_unitsInProduction[s.owner][chosen] + 1);
}

bool inside(int16_t x, int16_t y, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    // All four edges count as inside.
    return x >= left && x <= right && y >= top && y <= bottom;
}

// The list scrolled by one line (up or down), redrawn and copied.
void scroll_list(const FrameGuard &f, const CityRun &s, bool up) {
    constexpr PictureMarks S{};
    const RectRecord rect = rect_of(f);
    S(117);
    if (up) {
        if (first_line(f) > 0) first_line(f) = i16(first_line(f) - 1);
    } else if (line_count(f) - first_line(f) > kListLinesShown) {
        // The list moves down only while more than 12 lines remain from the first one shown, so
        // the last page stays full.
        first_line(f) = i16(first_line(f) + 1);
    }
    draw_list(f, s);
    S(118);
    call<DrawCityScreenButtons>(window_of(f).get());
    S(119);
    // Only the list's corner of the picture is copied, since nothing else has changed and the
    // routine's steps are not run again.
    pascal<API_SetRect>(rect.addr, kListCopy[0], kListCopy[1], kListCopy[2], kListCopy[3]);
    S(120);
    call<CopyPortToWindow>(g_cityScreenPort.addr, window_of(f).get(), rect.addr, rect.addr);
}

// What the loop does after a command: go on reading (L), or what the
// routine does next.
enum class After { Loop, Production, Full, Close };

After key_command(FrameGuard &f, CityRun &s, int16_t key) {
    constexpr PictureMarks S{};
    CityScreenState &v = s.screen;
    // The result tells input_loop how much must be done again: Production recounts from the change
    // of production, Full also redraws the radius map and the squares, and Loop just waits for the
    // next input.
    const CityRecord c = s.record();
    switch (key) {
        case 'a': {
            S(121);
            c.status() ^= kCityAutoBuild;
            // Switching the automatic building off leaves the production alone. Switching it on
            // chooses one at once, and if that gives 99 the flag stays on and the old production
            // is kept.
            if ((c.status() & kCityAutoBuild) == 0) return After::Production;
            S(122);
            const int16_t chosen = call<ChooseCityProduction>(s.owner, s.city);
            if (chosen == kNoChoice) return After::Full;
            S(123);
            g_requestCityScreen = 0;
            set_production(s, chosen);
            return After::Production;
        }
        case 'b':
            city_screen_buy(f, s);
            return After::Full;
        case 'c': {
            S(124);
            // Calling up the choice by hand ends the automatic building, and the flag is cleared
            // before the choice is made.
            c.status() &= u8(~kCityAutoBuild);
            S(125);
            const int16_t chosen = call<ChooseCityProduction>(s.owner, s.city);
            // 99 says that the dialog could not open: the game stored it as the
            // production, a unit type beyond the table that later turns index
            // with; the production stays as it was.
            if (chosen != kNoChoice) set_production(s, chosen);
            return After::Full;
        }
        case 'i':
            S(126);
            g_cityInfoPanelMode = kPageUnits;
            return After::Production;
        case 'h':
            S(127);
            g_cityInfoPanelMode = kPageMoods;
            return After::Production;
        case 'm':
            S(128);
            g_cityInfoPanelMode = kPageWorld;
            // Pressing 'm' twice in a row does not draw the world map again, because it is still
            // in the panel. Any other key or a click in between changes keyBefore, and the map is
            // then drawn anew.
            if (v.keyBefore != 'm') {
                S(129);
                call<DrawCityWorldMapPanel>();
            }
            return After::Production;
        case 'v':
            S(130);
            screen_font() = kViewFont;
            g_messageText[0] = 0;
            S(131);
            call<EnableMenuGroup>(kMenuAutoBuild, int16_t{0});
            S(132);
            // The city screen counts as inactive, with its menu group off, while the city view is
            // shown. Afterwards the port, the flag and the menu must all be put back before the
            // full pass draws the screen again.
            g_cityScreenActive = 0;
            S(133);
            call<ShowCityView>(s.city, kViewWhole);
            S(134);
            call<SetGrPort>(g_cityScreenPort.addr);
            S(135);
            g_cityScreenActive = 1;
            S(136);
            call<EnableMenuGroup>(kMenuAutoBuild, int16_t{1});
            S(137);
            call<EnableMenuGroup>(int16_t{601}, int16_t{1});
            S(138);
            g_cityInfoPanelMode = kPageUnits;
            return After::Full;
        case 'r':
            city_screen_rename(f, s);
            return After::Full;
        case '#':
            return After::Full;
        case 'e':
        case 'q':
        case kEscape:
        case kEnter:
            return After::Close;
        default:
            break;
    }
    if (key >= '1' && key <= '9') {
        const int16_t n = i16(key - '1');
        // A digit that names no specialist: 8 and 2 scroll the list.
        S(139);
        // Specialists come before scrolling: with three of them '2' changes the second one, while
        // '8' scrolls up. With eight or more, '8' changes the eighth.
        if (n < s.remaining) {
            S(140);
            if (c.size() >= kSizeForKinds) {
                cycle_specialist(n);
                return After::Production;
            }
            S(141);
            call<ShowSpecialistSizeMessage>();
            return After::Full;
        }
        if (key == '8' || key == '2') {
            scroll_list(f, s, key == '8');
            return After::Loop;
        }
        return After::Full;
    }
    return After::Loop;
}

After click_command(FrameGuard &f, CityRun &s, int16_t x, int16_t y) {
    constexpr PictureMarks S{};
    CityScreenState &v = s.screen;
    const CityRecord c = s.record();
    // The areas are tested in turn: the improvement list, the units, the radius map, then the
    // citizens in the title. The coordinates are logical, and a click outside all four changes
    // nothing.
    S(142);
    if (inside(x, y, kListClick[0], kListClick[1], kListClick[2], kListClick[3])) {
        const int16_t line = i16(div16(i16(y * kListLineNum), kListLineDen) + first_line(f));
        // A line at or past the last one was never written by the list (the
        // game read the sentinel there, or stale frame words past it, and
        // could offer to sell what such a word named).
        if (line >= line_count(f)) return After::Loop;
        S(143);
        const int16_t bit = Mem<int16_t>{fp_add(list_buffer(f), 2 * line)};
        // A negative entry is no improvement that can be sold, and testing it first also keeps the
        // shift count valid. A city that has already sold one is refused too. The list counts bits
        // from 0 and improvements count from 1, hence the bit + 1 in the sale.
        if (bit < 0 || (c.improvements() >> bit & 1u) == 0 ||
            (c.status() & kCityImprovementSold) != 0)
            return After::Loop;
        city_screen_sell(f, s, i16(bit + 1));
        return After::Full;
    }
    S(144);
    if (x > kUnitsClick[0] && x <= kUnitsClick[2] && y > kUnitsClick[1]) {
        // A click at (180, 130) is pixel (288, 208), so column 38 / 36 = 1 and row 38 / 32 = 1,
        // which is unit 7.
        const int16_t index = i16(div16(i16(pixels(x) - kUnitsLeft), kUnitsStepX) +
                                  kUnitsPerRow * div16(i16(pixels(y) - kUnitsTop), kUnitsClickRow));
        S(145);
        // This also covers the other pages: units are only listed on page 0 and the count is reset
        // in each pass, so on the moods and world pages it is 0 and the click wakes nothing.
        if (index >= 0 && index < v.unitCount) {
            const UnitRecord unit = g_units[s.owner][v.units[index]];
            S(146);
            // Only a sentried or fortified unit is woken. It gets its full moves, counted in
            // thirds, loses its flags except those of kUnitKeptFlags, and its goto is cancelled.
            if ((unit.flags() & (kUnitSentried | kUnitFortified)) != 0) {
                unit.movesLeft() = i8(g_unitTypes[unit.type()].moves() * kMovesPerPoint);
                unit.flags() &= kUnitKeptFlags;
                unit.gotoX() = kNoGoto;
            }
        }
        return After::Production;
    }
    S(147);
    if (inside(x, y, kRadiusClick[0], kRadiusClick[1], kRadiusClick[2], kRadiusClick[3])) {
        S(148);
        // A square is 15 logical units, or 24 pixels, wide. A click at x = 170 gives 37 / 15 - 2 =
        // 0, the city's own column.
        const int16_t m =
            call<FindCityRadiusIndex>(i16(div16(i16(x - kRadiusClick[0]), kRadiusClickSquare) - 2),
                                      i16(div16(i16(y - kRadiusClick[1]), kRadiusClickSquare) - 2));
        S(149);
        if (m < 0 || m > kLastWorkable) return After::Full;
        const int16_t sx = radius_x(c, m);
        const int16_t sy = radius_y(c, m);
        // The map test must come first, since the visibility table is indexed with the square.
        if (!on_map(sx, sy) || (g_tileVisibility[sx][sy] >> s.owner & 1) == 0) return After::Full;
        S(150);
        // Only taking a new square is refused when another city works it; a square this city
        // already works can be given up regardless.
        if ((c.workedSquares() >> m & 1u) == 0 &&
            taken_at(s, g_cityRadiusDX[m], g_cityRadiusDY[m]) != 0)
            return After::Production;
        toggle_square(s, m);
        return After::Full;
    }
    S(151);
    if (x <= kCitizensClick[0] && y <= kCitizensClick[1]) {
        S(152);
        if (c.size() < kSizeForKinds) {
            call<ShowSpecialistSizeMessage>();
            return After::Full;
        }
        // The specialists are the last citizens in the title. With size 10, 3 specialists and a
        // spacing of 16, a click at x = 100 is pixel 160, so citizen 141 / 16 = 8, and 3 - 10 + 8
        // = 1 is the second specialist. A negative result is a citizen at work, who cannot be
        // changed here.
        const int16_t n =
            i16(s.remaining - c.size() + div16(i16(pixels(x) - kCitizensFirstX), v.spacing));
        S(153);
        if (n >= 0 && n < s.remaining) {
            cycle_specialist(n);
            return After::Production;
        }
        return After::Full;
    }
    return After::Loop;
}

ScreenNext input_loop(FrameGuard &f, CityRun &s) {
    constexpr PictureMarks S{};
    CityScreenState &v = s.screen;
    const Mem<int16_t> button = button_id(f);
    for (;;) {
        S(154);
        call<SetGameCursor>(kCursorArrow);
        S(155);
        // The radius map has moved the view to the city, so the view from before the call is put
        // back each time the loop starts to wait.
        call<SetMapViewOrigin>(s.viewLeft, s.viewTop);
        S(156);
        button = 0;
        for (;;) {
            S(157);
            // The loop waits for the mouse button to be let go, so that one long press is not
            // taken as a second command.
            if (g_mouseButtonDown == 0) break;
            S(158);
            call<PumpCityScreenMessage>(g_cityScreenWindow.get(), button.addr);
        }
        S(159);
        g_mouseX = 0;
        g_mouseY = 0;
        for (;;) {
            S(160);
            // The wait ends on a mouse press, a key, or a screen button whose id the pump has
            // written through the address of button.
            if (g_mouseButtonDown != 0 || call<IsKeyPending>() != 0 || button != 0) break;
            S(161);
            call<PumpCityScreenMessage>(g_cityScreenWindow.get(), button.addr);
            S(162);
            if (v.blink && call<TickCount>() - g_changeProductionBlinkTick >= kBlinkTicks) {
                S(163);
                g_changeProductionBlinkTick = call<TickCount>();
                v.blinkColour = v.blinkColour == kEgaRed ? kEgaWhite : kEgaRed;
                S(164);
                call<DrawCenteredScreenText>(ds(kChooseProduction), kProductionTextX,
                                             kProductionTextY, v.blinkColour);
            }
        }
        S(165);
        call<SetGameCursor>(kCursorBusy);
        int16_t key = kNoKey;
        S(166);
        if (call<IsKeyPending>() != 0) {
            S(167);
            key = call<GetQueuedKey>();
            S(168);
            // Capital letters are made small, so 'B' and 'b' are the same command; codes above 254
            // pass unchanged.
            if (key <= kHighestLowered) key = call<rt_tolower>(key);
            g_mouseX = 0;
            g_mouseY = 0;
        }
        S(169);
        const int16_t x = g_mouseX;
        const int16_t y = g_mouseY;
        // A click on the production text is turned into the 'c' key and then follows the same
        // path. While the text blinks the area is lower by 12 units, ending at 125 instead of 137.
        if (g_mouseButtonDown != 0 && x > kProductionClick[0] && x <= kProductionClick[2] &&
            y > kProductionClick[1] &&
            y <= (v.blink ? kProductionClickBlinking : kProductionClick[3])) {
            S(170);
            g_mouseButtonDown = 0;
            S(171);
            call<GetNextEventShim>(int16_t{0}, 0u);
            key = 'c';
        }
        // The two keys must be moved on before the command runs, because 'm' looks at keyBefore. A
        // click is stored as -1, so it counts as something in between.
        v.keyBefore = v.key;
        v.key = key;
        After next = After::Loop;
        S(172);
        // A screen button goes before a key, and a key before a click, so one turn of the loop
        // carries out one command.
        if (button == kButtonUp || button == kButtonDown) {
            scroll_list(f, s, button == kButtonUp);
        } else if (button == kButtonExit) {
            S(173);
            v.key = kEnter;
            g_mouseX = kNoMouse;
            g_mouseY = kNoMouse;
            next = After::Close;
        } else if (key != kNoKey) {
            next = key_command(f, s, key);
        } else {
            next = click_command(f, s, x, y);
        }
        switch (next) {
            case After::Loop:
                // This goes back to the top of the outer loop, where the button id is cleared and
                // the release of the mouse awaited again.
                continue;
            case After::Production:
                return ScreenNext::FromProduction;
            case After::Full:
                return ScreenNext::FromRadiusMap;
            case After::Close:
                return ScreenNext::Close;
        }
    }
}

}  // namespace seg007_1030_city_screen_cpp

ScreenNext city_screen_run(FrameGuard &f, CityRun &s) {
    using namespace seg007_1030_city_screen_cpp;
    constexpr PictureMarks S{};
    CityScreenState &v = s.screen;
    draw_list(f, s);
    draw_production(s);
    draw_food(s);
    draw_resources(s);
    S(174);
    // The spacing of the citizens comes from drawing the title, and click_command divides by it,
    // so the title must be drawn before input is read.
    v.spacing = call<DrawCityScreenTitle>(s.city, s.remaining);
    S(175);
    // Routes and pollution share the right-hand panel with the units, which were already drawn
    // during the count, so they belong to page 0 only.
    if (g_cityInfoPanelMode == kPageUnits) draw_routes_and_pollution(s);
    compose(f);
    S(176);
    // The city of another nation is only looked at: a key or click closes the screen and no
    // command can be given.
    if (s.owner != g_humanPlayer) {
        S(177);
        call<WaitForKeyOrClick>();
        return ScreenNext::Close;
    }
    S(178);
    // The check mark follows the city's flag on each pass, so after 'a' or 'c' the menu agrees
    // with the new state before the next input is read.
    pascal<API_CheckMenuItem>(pascal<API_GetMenu>(g_mapWindowPort.window().get()),
                              u16(kMenuAutoBuild),
                              u16((s.record().status() & kCityAutoBuild) != 0
                                      ? win16::MF_BYCOMMAND | win16::MF_CHECKED
                                      : win16::MF_BYCOMMAND | win16::MF_UNCHECKED));
    return input_loop(f, s);
}
