// The city view: a picture of the city from above at an angle. Its layout is
// laid out on a grid of 19 x 12 cells (rows of odd y shifted right by half a
// cell) by a random walk of houses, two roads along and two across, the
// wonders and the improvements placed where there is room, and the few
// improvements drawn at fixed places; the random generator is reseeded from
// the city's name first, so a city always looks the same. Then the cells are
// drawn from the far rows to the near ones over the background picture, with
// the citizens and a caption, and the view waits for the player (or, before
// an animation, stays open for it).
#include "core/cities/city_view.h"
#include "core/draw_port.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "rt/rt_rand.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg055_11B0_city_view_cpp {

using namespace city_view;

// The layout grid: 19 columns of 12 cells, column-major.
constexpr int16_t kColumns = 19;
constexpr int16_t kRows = 12;
constexpr int16_t kLastColumn = kColumns - 1;
constexpr int16_t kLastRow = kRows - 1;

// Cell values.
constexpr uint8_t kEmpty = 255;
constexpr uint8_t kRoad = 254;
constexpr uint8_t kCovered = 15;         // part of a building or wonder drawn from another cell
constexpr uint8_t kBuildingAnchor = 15;  // improvement bit n anchors at n + 15
constexpr uint8_t kWonderAnchor = 64;    // wonder w anchors at 64 + w
constexpr uint8_t kHouseOrBuilding = 128;
constexpr int16_t kLargestHouse = 9;
constexpr int16_t kFirstDrawn = 16;  // cells 16..127 name a sprite: value - 16
constexpr int16_t kLastDrawn = 127;
constexpr int16_t kFirstSizedHouse = 2;
constexpr uint8_t kClearableBits = 7;  // a cell whose low three bits are 0 may be cleared

// The transparent colour of the view's sprites.
constexpr int16_t k16ColourClear = 26;
constexpr int16_t kPaletteClear = 161;

// The wonder rectangles hold right and bottom edges until this first view
// turns them into widths and heights.
constexpr int16_t kEdgesNotSizes = 300;

// The random walk of the houses starts at (9, 11), measures from (9, 10)
// and gives up counting revisits after 999.
constexpr int16_t kWalkX = 9;
constexpr int16_t kWalkY = 11;
constexpr int16_t kCentreY = 10;
constexpr int16_t kCellsPerSize = 8;
constexpr int16_t kRevisitLimit = 999;
constexpr int16_t kDirections = 8;

// The roads: two rows across, two diagonals down.
constexpr int16_t kFirstRoadRow = 4;
constexpr int16_t kSecondRoadRow = 8;
constexpr int16_t kRoadFrom = 2;
constexpr int16_t kRoadTo = 16;
constexpr int16_t kDiagonalDraw = 4;
constexpr int16_t kFirstDiagonal = 8;
constexpr int16_t kSecondDiagonal = 13;

// Wonders and improvements drawn at fixed places.
constexpr int16_t kWonderFirstFixed = 1;
constexpr int16_t kWonderSecondFixed = 3;
constexpr int16_t kWonderCorner = 7;  // takes the top left corner
constexpr int16_t kWonderLowFixed = 15;
constexpr int16_t kFixedWonderLoop = 7;
constexpr int16_t kBitWalls = 7;      // improvement 8
constexpr int16_t kBitAqueduct = 8;   // improvement 9, at the second road's left end
constexpr int16_t kBitTransit = 12;   // improvement 13
constexpr int16_t kBitPowerRow = 18;  // improvement 19
constexpr int16_t kBitHarbour = 19;   // improvement 20, at the right
constexpr int16_t kLastPlacedBit = 23;
constexpr int16_t kPlaceAttempts = 500;
constexpr int16_t kWonderNearHouses = 401;    // attempts that want a house beside
constexpr int16_t kBuildingNearHouses = 351;  // the same for buildings
constexpr int16_t kWonderX = 15, kWonderY = 10;
constexpr int16_t kBuildingX = 16, kBuildingY = 10;
constexpr int16_t kClearBelowRows = 6;  // the cell two rows below is cleared up to this row

// The sprites drawn at fixed places (entries of the building tiles), with
// their rows.
constexpr int16_t kPowerSprite = 17;
constexpr int16_t kPowerY = 3;
constexpr int16_t kPowerXs[] = {0, 72, 144, 216, 288, 360, 432};
constexpr int16_t kWallSprite = 22;
constexpr int16_t kGateSprite = 6;
constexpr int16_t kWallY = 172;
constexpr int16_t kWallXs[] = {0, 68, 137, 206, 305, 374, 443};
constexpr int16_t kGateX = 227;
constexpr int16_t kShoreSprite = 21;
constexpr int16_t kTransitSprite = 11;
constexpr int16_t kShoreY = 184;
constexpr int16_t kShoreXs[] = {0, 73, 147, 220, 294, 368, 441};
constexpr int16_t kTransitX = 0;
constexpr int16_t kHarbourX = 17, kHarbourY = 7;
constexpr int16_t kAqueductRow = 7;

// The citizens' row under the picture.
constexpr int16_t kCitizensX = 38;
constexpr int16_t kCitizensY = 214;
constexpr int16_t kCitizensWidth = 409;
constexpr int16_t kCitizensMode = -1;
constexpr int16_t kAnimationMode = -2;

// The sound of a completed improvement.
constexpr int16_t kCompletedSound = 44;
constexpr int16_t kSoundOnce = 1;

// The caption: a saved text of up to 119 characters at y 15, or the name at
// y 2 and the year at y 17.
constexpr int16_t kCaptionBytes = 120;
constexpr int16_t kCaptionY = 15;
constexpr int16_t kNameY = 2;
constexpr int16_t kYearY = 17;

// ShowCityView's frame: the whole picture's rectangle, the layout grid where
// the presentation reads it and the saved caption below it.
constexpr int16_t kWholeAt = -12;
constexpr int16_t kCaptionAt = LB_ShowCityView_layoutGrid.offset - kCaptionBytes;

// The sprite loaders' frame: the sheet's port and the cut's rectangle.
constexpr int16_t kSheetAt = static_cast<int16_t>(-2 - static_cast<int32_t>(GrPort::kSize));
constexpr int16_t kCutAt = kSheetAt - static_cast<int16_t>(RectRecord::kSize);

// The sheets' cells.
constexpr int16_t kHouseLevels = 5;
constexpr int16_t kHouseKinds = 4;
constexpr int16_t kRoadPieces = 16;
constexpr int16_t kRoadColumns = 8;
constexpr int32_t kRoadEdgeScale = 2516736;  // 38.4 pixels in 16.16
constexpr int16_t kRoadHeight = 13;
constexpr int16_t kPavedRows = 26;
constexpr int16_t kBuildingSprites = 23;
constexpr int16_t kBuildingCell = 80;
constexpr int16_t kBuildingRows = 4;
constexpr int16_t kAlwaysLoadedFirst = 21;  // the shore and the wall stretches
constexpr int16_t kAdvPavedRoads = 58;
constexpr int16_t kAdvModernBuildings = 37;

// The citizens' sheet: nine figures 57 wide, 56 apart; the modern ones on
// top.
constexpr int16_t kFigures = 9;
constexpr int16_t kFigureStep = 56;
constexpr int16_t kFigureWidth = 57;
constexpr int16_t kModernTop = 0, kModernBottom = 97;
constexpr int16_t kOldTop = 102, kOldBottom = 199;
constexpr int16_t kAdvModernCitizens = 35;
constexpr int16_t kCitizenStep = 19;
constexpr int16_t kGroupGap = 12;
constexpr int16_t kUnhappyGap = 19;
constexpr int16_t kHappyFigure = 0, kContentFigure = 2, kUnhappyFigure = 4;
constexpr int16_t kSpecialistFigureBase = 5;
constexpr int16_t kMostWorkers = 99;

// The layout grid in the frame.
struct Grid {
    uint32_t at;
    static int32_t index(int16_t x, int16_t y) { return int32_t{kRows} * x + y; }
    uint8_t operator()(int16_t x, int16_t y) const { return mem_rd8(fp_add(at, index(x, y))); }
    void set(int16_t x, int16_t y, uint8_t v) const { mem_wr8(fp_add(at, index(x, y)), v); }
    int8_t signed_at(int16_t x, int16_t y) const { return static_cast<int8_t>((*this)(x, y)); }
    // The neighbour in direction k (1..8) with the stagger of odd rows.
    uint8_t neighbour(int16_t x, int16_t y, int16_t k) const {
        const int16_t dy = g_dirDY[k];
        int16_t c = 0;
        if ((y & 1) != 0 && dy < 0) c = 1;
        if ((y & 1) == 0 && dy > 0) c = -1;
        return (*this)(i16(x + g_dirDX[k] + c), i16(y + dy));
    }
};

bool holds_wonder(int16_t city, int16_t w) {
    return g_wonderCities[w] == city;
}
bool has_bit(uint32_t improvements, int16_t bit) {
    return (improvements >> bit & 1u) != 0;
}

// One of the pieces of a sprite sheet: its tile, cut from the sheet's port.
uint16_t cut(const GrPort &sheet, const RectRecord &r, int16_t left, int16_t top, int16_t right,
             int16_t bottom) {
    rect_set(r, left, top, right, bottom);
    return call<TileExtract>(sheet.addr, r.addr);
}

// Whether the building tile entry i is loaded for the city's improvements.
bool building_loaded(uint32_t improvements, int16_t i) {
    return has_bit(improvements, i16(i + 1)) || i >= kAlwaysLoadedFirst;
}

// A sprite into the view's picture.
void draw_view_sprite(uint16_t tile, int16_t x, int16_t y) {
    call<DrawTileToPortPixels>(tile, g_cityViewPort.addr, x, y, g_cityViewTransparentColor.get());
}

}  // namespace seg055_11B0_city_view_cpp

// 11B0:0000 ShowCityView
void ShowCityView(uint32_t site, int16_t city, int16_t mode) {
    auto [f, S] = open_frame<FR_ShowCityView>(site);
    using namespace seg055_11B0_city_view_cpp;
    const Grid grid{f.local_block(LB_ShowCityView_layoutGrid).addr};
    const uint32_t caption = f.local_block(kCaptionAt, kCaptionBytes).addr;
    const RectRecord whole = f.local_record<RectRecord>(kWholeAt);
    const CityRecord c = g_cities[city];

    S(1);
    g_cityViewTransparentColor = g_is16ColorDisplay == 1 ? k16ColourClear : kPaletteClear;
    S(2);
    call<SetGameCursor>(kCursorWait);
    S(3);
    const int16_t owner = c.owner();
    const int16_t tech = g_zanTechCount[owner];
    const int16_t size = c.size();

    // The wonders' places: right and bottom edges become sizes, once.
    S(4);
    if (g_wonderViewRects[1].right() > kEdgesNotSizes) {
        for (int16_t w = 1; w <= city_rules::kWonders; ++w) {
            S(5);
            const RectRecord r = g_wonderViewRects[w];
            r.right() = i16(r.right() - r.left() + 1);
            r.bottom() = i16(r.bottom() - r.top() + 1);
        }
    }

    // The caption: the message waiting, when it is short enough.
    S(6);
    if (call<rt_strlen>(g_messageText.addr) < kCaptionBytes) {
        S(7);
        call<rt_strcpy>(caption, g_messageText.addr);
    } else {
        S(8);
        mem_wr8(caption, 0);
    }

    // The generator reseeded from the name's characters, as signed bytes.
    S(9);
    mem_wr8(g_messageText.addr, 0);
    call<AppendCityName>(city);
    S(10);
    int16_t sum = 0;
    for (uint32_t p = g_messageText.addr; mem_rd8(p) != 0; p = fp_add(p, 1))
        sum = i16(sum + static_cast<int8_t>(mem_rd8(p)));
    S(11);
    call<rt_srand>(u16(sum));

    S(12);
    for (int16_t x = 0; x < kColumns; ++x)
        for (int16_t y = 0; y < kRows; ++y) grid.set(x, y, kEmpty);

    // Houses: a random walk from the bottom middle.
    S(13);
    if (size > 0) {
        const int16_t steps = i16(kCellsPerSize * size);
        int16_t x = kWalkX, y = kWalkY;
        int16_t counted = 0, revisits = 0;
        for (;;) {
            S(14);
            if (grid(x, y) == kEmpty) {
                S(15);
                const int16_t d = call<ApproxDistance>(i16(x - kWalkX), i16(y - kCentreY));
                S(16);
                const int16_t r = call<RandomBelow>(2);
                S(17);
                int16_t level = i16(div16(i16(div16(tech, 2) - d), 3) - r);
                level = call<ClampInt>(level, div16(tech, 12), i16(div16(size, 4) + 6));
                S(18);
                grid.set(x, y, static_cast<uint8_t>(level > kLargestHouse ? kLargestHouse : level));
                S(19);
                if (i16(kCellsPerSize * size) < i16(d * d)) {
                    x = kWalkX;
                    y = kWalkY;
                }
            } else {
                S(20);
                ++revisits;
                if (revisits < kRevisitLimit) --counted;
            }
            S(21);
            const int16_t k = call<RandomBelow>(kDirections);
            S(22);
            x = call<ClampInt>(i16(x + g_dirDX[k + 1]), 0, kLastColumn);
            S(23);
            y = call<ClampInt>(i16(y + g_dirDY[k + 1]), 0, kLastRow);
            S(24);
            ++counted;
            if (counted == steps) break;
        }
    }

    // Roads: two rows across (their ends left empty), two diagonals.
    S(25);
    const int16_t a = call<RandomBelow>(2);
    S(26);
    for (int16_t x = kRoadFrom; x <= kRoadTo; ++x) grid.set(x, i16(kFirstRoadRow + a), kRoad);
    grid.set(0, i16(kFirstRoadRow + a), kEmpty);
    grid.set(kLastColumn, i16(kFirstRoadRow + a), kEmpty);
    S(27);
    const int16_t b = call<RandomBelow>(2);
    S(28);
    for (int16_t x = kRoadFrom; x <= kRoadTo; ++x) grid.set(x, i16(kSecondRoadRow + b), kRoad);
    grid.set(0, i16(kSecondRoadRow + b), kEmpty);
    grid.set(kLastColumn, i16(kSecondRoadRow + b), kEmpty);
    // A diagonal from (start, 1) down to (start - 5, 11), one column left
    // every second row.
    auto diagonal = [&](int16_t start) {
        for (int16_t y = 1; y <= kLastRow; ++y) grid.set(i16(start - (y - 1) / 2), y, kRoad);
    };
    S(29);
    const int16_t cd = call<RandomBelow>(kDiagonalDraw);
    S(30);
    diagonal(i16(cd + kFirstDiagonal));
    S(31);
    const int16_t e = call<RandomBelow>(kDiagonalDraw);
    S(32);
    diagonal(i16(e + kSecondDiagonal));

    const bool corner = holds_wonder(city, kWonderCorner);
    S(33);
    if (corner) {
        grid.set(0, 0, kCovered);
        grid.set(1, 0, kCovered);
        grid.set(2, 0, kCovered);
        grid.set(0, 1, kCovered);
        grid.set(1, 1, kCovered);
        grid.set(0, 2, kCovered);
    }

    // The cell two rows below an anchor is cleared (y <= 6) when its low
    // three bits are 0.
    auto clear_below = [&](int16_t x, int16_t y) {
        if (y <= kClearBelowRows && (grid(i16(x + 1), i16(y + 2)) & kClearableBits) == 0)
            grid.set(i16(x + 1), i16(y + 2), kEmpty);
    };
    auto is_road = [&](int16_t x, int16_t y) { return grid(x, y) == kRoad; };
    auto taken = [&](int16_t x, int16_t y) { return grid.signed_at(x, y) >= int8_t{kCovered}; };
    auto built = [&](int16_t x, int16_t y) { return grid(x, y) < kHouseOrBuilding; };

    // Wonders, each where it finds room.
    for (int16_t w = 1; w <= city_rules::kWonders; ++w) {
        S(34);
        if (!holds_wonder(city, w) || w == kWonderFirstFixed || w == kWonderSecondFixed ||
            w == kWonderCorner || w == kWonderLowFixed)
            continue;
        for (int16_t k = 0; k < kPlaceAttempts; ++k) {
            S(35);
            const int16_t x = i16(1 + call<RandomBelow>(kWonderX));
            S(36);
            const int16_t y = i16(1 + call<RandomBelow>(kWonderY));
            S(37);
            if (is_road(i16(x + 1), i16(y + 1))) continue;
            S(38);
            if (taken(x, y) || taken(i16(x + 1), y) || taken(i16(x + 2), y) ||
                taken(i16(x - 1), i16(y + 1)) || taken(x, i16(y + 1)) ||
                taken(i16(x + 1), i16(y + 1)) || taken(i16(x + 2), i16(y + 1)))
                continue;
            S(39);
            if (is_road(x, y) || is_road(i16(x + 1), y) || is_road(i16(x - 1), i16(y + 1)) ||
                is_road(x, i16(y + 1)))
                continue;
            S(40);
            if (k < kWonderNearHouses && !built(x, y) && !built(i16(x + 1), y) &&
                !built(i16(x + 2), y) && !built(i16(x - 1), i16(y + 1)) && !built(x, i16(y + 1)) &&
                !built(i16(x + 1), i16(y + 1)))
                continue;
            S(41);
            grid.set(x, y, static_cast<uint8_t>(kWonderAnchor + w));
            for (const auto &[dx, dy] : {std::pair<int16_t, int16_t>{1, 0},
                                         {2, 0},
                                         {0, 1},
                                         {1, 1},
                                         {2, 1},
                                         {-1, 1},
                                         {1, -1},
                                         {2, -1},
                                         {3, -1}})
                grid.set(i16(x + dx), i16(y + dy), kCovered);
            S(42);
            clear_below(x, y);
            break;
        }
    }

    // Improvements, from the highest bit down, each where it finds room.
    const uint32_t improvements = c.improvements();
    for (int16_t n = kLastPlacedBit; n >= 1; --n) {
        S(43);
        if (!has_bit(improvements, n) || n == kBitWalls || n == kBitAqueduct || n == kBitTransit ||
            n == kBitPowerRow || n == kBitHarbour)
            continue;
        for (int16_t j = 0; j < kPlaceAttempts; ++j) {
            S(44);
            const int16_t x = i16(1 + call<RandomBelow>(kBuildingX));
            S(45);
            const int16_t y = i16(1 + call<RandomBelow>(kBuildingY));
            S(46);
            if (is_road(i16(x + 1), i16(y + 1))) continue;
            S(47);
            if (taken(i16(x + 1), i16(y + 1)) || taken(x, i16(y + 1)) ||
                taken(i16(x - 1), i16(y + 1)) || taken(i16(x + 1), y) || taken(x, y))
                continue;
            S(48);
            if (is_road(x, i16(y + 1)) || is_road(i16(x - 1), i16(y + 1)) ||
                is_road(i16(x + 1), y) || is_road(x, y))
                continue;
            S(49);
            if (j < kBuildingNearHouses && !built(x, i16(y + 1)) &&
                !built(i16(x + 1), i16(y + 1)) && !built(i16(x - 1), i16(y + 1)) &&
                !built(i16(x + 1), y) && !built(x, y))
                continue;
            S(50);
            grid.set(x, y, static_cast<uint8_t>(n + kBuildingAnchor));
            grid.set(i16(x + 1), y, kCovered);
            grid.set(x, i16(y + 1), kCovered);
            grid.set(i16(x + 1), i16(y + 1), kCovered);
            grid.set(i16(x - 1), i16(y + 1), kCovered);
            S(51);
            clear_below(x, y);
            break;
        }
    }

    // The harbour at the right, the aqueduct at the second road's left end,
    // over whatever the cells held.
    S(52);
    if (has_bit(improvements, kBitHarbour)) {
        grid.set(kHarbourX, kHarbourY, static_cast<uint8_t>(kBitHarbour + kBuildingAnchor));
        grid.set(kHarbourX, i16(kHarbourY + 1), kCovered);
        grid.set(i16(kHarbourX + 1), kHarbourY, kCovered);
        grid.set(i16(kHarbourX + 1), i16(kHarbourY + 1), kCovered);
    }
    S(53);
    if (has_bit(improvements, kBitAqueduct)) {
        const int16_t row = i16(kAqueductRow + b);
        grid.set(0, row, static_cast<uint8_t>(kBitAqueduct + kBuildingAnchor));
        grid.set(1, row, kCovered);
        grid.set(2, row, kCovered);
        grid.set(0, i16(row + 1), kCovered);
        grid.set(1, i16(row + 1), kCovered);
        grid.set(2, i16(row + 1), kCovered);
    }

    S(54);
    if (call_c(at(0x11B0'0A3B, FR_GR_DialogOpen), GR_DialogOpen, kTemplate, kOpenFlags,
               g_cityViewDialog.addr) != kDialogOpened) {
        // No view is open: an animation that follows finds none to play
        // over instead of an old dialog's pointer.
        g_cityViewDialog = 0u;
        return;
    }

    S(55);
    call<FillRectLogical>(g_pScreenPort.get(), int16_t{0}, int16_t{0}, kLogicalWidth,
                          kLogicalHeight, kBackdropColour);
    S(56);
    call<SetGameCursor>(kCursorWait);
    S(57);
    call<LoadCityViewSprites>(mode, owner, city);
    S(58);
    call<GR_PicRead>(kBackground, kViewFirstColour, g_cityViewPort.addr);
    S(59);
    call_c(at(0x11B0'0ACF, FR_AnimatePaletteFromGrPort), AnimatePaletteFromGrPort,
           g_cityViewDialog.get(), g_cityViewPort.addr, kViewFirstColour, kViewColours);
    S(60);
    call<SetGrPort>(g_cityViewPort.addr);

    // The wonders at fixed places: 1, 15, 3 and 7, in this order.
    for (int16_t j = 1; j <= kFixedWonderLoop; ++j) {
        S(61);
        const int16_t w = j == 2 ? kWonderLowFixed : j;
        if (w != kWonderFirstFixed && w != kWonderLowFixed && w != kWonderSecondFixed &&
            w != kWonderCorner)
            continue;
        if (!holds_wonder(city, w)) continue;
        S(62);
        const RectRecord r = g_wonderViewRects[w];
        const int16_t left = r.left();
        const int16_t s = left >= 10 ? 3 : 0;
        const int16_t y = w == kWonderLowFixed ? div16(i16(16 * r.top() - 96), 10) : int16_t{0};
        const int16_t x = w == kWonderSecondFixed ? div16(i16(16 * (left + s + 79)), 10)
                                                  : div16(i16(16 * (left + s - 1)), 10);
        S(63);
        draw_view_sprite(g_cityViewWonderTiles[w], x, y);
    }

    // The row of improvement 19 along the top, its first left out beside
    // the corner wonder.
    S(64);
    if (has_bit(improvements, kBitPowerRow)) {
        for (const int16_t x : kPowerXs) {
            S(65);
            if (x == 0 && corner) continue;
            S(66);
            draw_view_sprite(g_cityViewBuildingTiles[kPowerSprite], x, kPowerY);
        }
    }

    // Roads with no house, building or wonder beside them go.
    for (int16_t y = 0; y < kRows; ++y)
        for (int16_t x = 0; x < kColumns; ++x) {
            S(67);
            if (grid(x, y) != kRoad) continue;
            bool beside = false;
            for (int16_t k = 1; k <= kDirections; ++k)
                if (grid.neighbour(x, y, k) < kHouseOrBuilding) beside = true;
            if (!beside) grid.set(x, y, kEmpty);
        }

    // The cells, far rows first.
    for (int16_t y = 0; y < kRows; ++y)
        for (int16_t x = 0; x < kColumns; ++x) {
            S(68);
            const uint8_t v = grid(x, y);
            if (v == kEmpty) {
                S(69);
                if (x >= 3 && grid(i16(x - 1), y) != kEmpty && ((x + y) & 1) != 0) {
                    S(70);
                    call<DrawCityViewRoadTile>(x, y, int16_t{0});
                }
            } else if (v == kCovered) {
            } else if (v >= kFirstDrawn && v <= kLastDrawn) {
                S(71);
                call<DrawCityViewBuilding>(x, y, i16(v - kFirstDrawn));
            } else if (v == kRoad) {
                S(72);
                int16_t piece = 0;
                for (int16_t bit = 0; bit < 4; ++bit)
                    if (grid.neighbour(x, y, i16(1 + 2 * bit)) == kRoad)
                        piece = i16(piece | 1 << bit);
                S(73);
                call<DrawCityViewRoadTile>(x, y, piece);
            } else if (v >= kFirstSizedHouse && v <= kLargestHouse) {
                S(74);
                call<DrawCityViewHouse>(x, y, i16(((x + y) & 1) + 2 * (v & 1)), i16(v / 2));
            } else if (v < kFirstSizedHouse) {
                S(75);
                call<DrawCityViewHouse>(x, y, i16((city & 1) + 2 * (v & 1)), int16_t{0});
            }
        }

    // The walls along the bottom, the gate; the shore, the transit.
    S(76);
    if (has_bit(improvements, kBitWalls)) {
        for (const int16_t x : kWallXs) {
            S(77);
            draw_view_sprite(g_cityViewBuildingTiles[kWallSprite], x, kWallY);
        }
        S(78);
        draw_view_sprite(g_cityViewBuildingTiles[kGateSprite], kGateX, kWallY);
    }
    S(79);
    if (has_bit(improvements, kBitTransit)) {
        for (const int16_t x : kShoreXs) {
            S(80);
            draw_view_sprite(g_cityViewBuildingTiles[kShoreSprite], x, kShoreY);
        }
        S(81);
        draw_view_sprite(g_cityViewBuildingTiles[kTransitSprite], kTransitX, kShoreY);
    }

    S(82);
    if (mode >= 0) {
        S(83);
        call<PlaySoundEffect>(kCompletedSound, kSoundOnce);
    }
    S(84);
    if (g_monochromeMode != 0 || mode == kCitizensMode) {
        S(85);
        call<DrawCityViewCitizens>(city, kCitizensX, kCitizensY, kCitizensWidth);
    }
    S(86);
    call<GR_PortDataToBitmap>(g_cityViewPort.addr, int16_t{0});

    // The caption; or the name and the year.
    S(87);
    uint32_t text = caption;
    int16_t text_y = kCaptionY;
    if (mem_rd8(caption) != 0) {
        S(88);
        city_rules::screen_font() = kCaptionFont;
    } else {
        S(89);
        city_rules::screen_font() = kNameFont;
        S(90);
        call_c(at(0x11B0'1068, FR_DrawCenteredShadowedScreenText), DrawCenteredShadowedScreenText,
               g_messageText.addr, kCaptionX, kNameY, kCaptionColour);
        S(91);
        mem_wr8(g_messageText.addr, 0);
        call<AppendGameYearText>();
        text = g_messageText.addr;
        text_y = kYearY;
    }
    S(92);
    call_c(at(0x11B0'10AC, FR_DrawCenteredShadowedScreenText), DrawCenteredShadowedScreenText, text,
           kCaptionX, text_y, kCaptionColour);
    S(93);
    city_rules::screen_font() = kPlainFont;

    S(94);
    rect_set(whole, 0, 0, g_cityViewPort.width(), g_cityViewPort.height());
    call_c(at(0x11B0'10FE, FR_CopyPortToWindow), CopyPortToWindow, g_cityViewPort.addr,
           g_cityViewDialog.get(), whole.addr, whole.addr);
    S(95);
    call<FreeCityViewSprites>(mode, owner, city);
    S(96);
    if (mode == kAnimationMode) return;
    S(97);
    call<SetGameCursor>(kCursorArrow);
    S(98);
    call<WaitForKeyOrClick>();
    S(99);
    call<GR_PortClose>(g_cityViewPort.addr);
    S(100);
    call<GR_DialogClose>(g_cityViewDialog.get());
}

// 11B0:115C DrawCityViewRoadTile: road piece i at cell (x, y).
void DrawCityViewRoadTile(uint32_t site, int16_t x, int16_t y, int16_t piece) {
    auto [f, S] = open_frame<FR_DrawCityViewRoadTile>(site);
    using namespace seg055_11B0_city_view_cpp;
    S(1);
    const int16_t px = div16(i16(256 * x + 128 * (y & 1) - 80), 10);
    const int16_t py = div16(i16(128 * y + 800), 10);
    draw_view_sprite(g_cityViewRoadTiles[piece], px, py);
}

// 11B0:11BF DrawCityViewHouse: a house of the kind and level at cell (x, y).
void DrawCityViewHouse(uint32_t site, int16_t x, int16_t y, int16_t kind, int16_t level) {
    auto [f, S] = open_frame<FR_DrawCityViewHouse>(site);
    using namespace seg055_11B0_city_view_cpp;
    S(1);
    const int16_t px = div16(i16(256 * x + 128 * (y & 1)), 10);
    const int16_t py = div16(i16(128 * y + 416), 10);
    draw_view_sprite(g_cityViewHouseTiles[i16(kHouseKinds * level + kind)], px, py);
}

// 11B0:1227 DrawCityViewBuilding: the building of tile entry i (i < 48), or
// wonder w (i = 48 + w) standing on its height, anchored at cell (x, y).
void DrawCityViewBuilding(uint32_t site, int16_t x, int16_t y, int16_t index) {
    auto [f, S] = open_frame<FR_DrawCityViewBuilding>(site);
    using namespace seg055_11B0_city_view_cpp;
    constexpr int16_t kWonderIndex = 48;
    S(1);
    const int16_t c = call<ClampInt>(i16(16 * x + 8 * (y & 1) - 9), int16_t{0}, int16_t{999});
    S(2);
    const int16_t px = div16(i16(16 * c), 10);
    if (index < kWonderIndex) {
        S(3);
        draw_view_sprite(g_cityViewBuildingTiles[index], px, div16(i16(128 * y + 256), 10));
        return;
    }
    S(4);
    const int16_t w = i16(index - kWonderIndex);
    const int16_t height = g_wonderViewRects[w].bottom();
    const int16_t py = div16(i16(16 * (8 * y - height + 76) - 160), 10);
    S(5);
    draw_view_sprite(g_cityViewWonderTiles[w], px, py);
}

// 11B0:1316 DrawCityViewCitizens: the city's people under the picture:
// happy, content, unhappy, then the specialists by kind.
void DrawCityViewCitizens(uint32_t site, int16_t city, int16_t x, int16_t y, int16_t width) {
    auto [f, S] = open_frame<FR_DrawCityViewCitizens>(site);
    using namespace seg055_11B0_city_view_cpp;
    const GrPort sheet{f.local_block(kSheetAt, GrPort::kSize).addr};
    const RectRecord r = f.local_record<RectRecord>(kCutAt);
    uint16_t figures[kFigures] = {};

    S(1);
    call<GR_PicRead>(kCitizenSheet, kFigureFirstColour, sheet.addr);
    S(2);
    call_c(at(0x11B0'1352, FR_AnimatePaletteFromGrPort), AnimatePaletteFromGrPort,
           g_cityViewDialog.get(), sheet.addr, kFigureFirstColour, kFigureColours);
    S(3);
    call<CopyPaletteEntries>(sheet.colorTable().get(), kFigureFirstColour,
                             g_cityViewPort.colorTable().get(), kFigureFirstColour, kFigureColours);
    S(4);
    const bool modern = call<PlayerKnowsAdvance>(g_humanPlayer.get(), kAdvModernCitizens) != 0;
    const int16_t top = modern ? kModernTop : kOldTop;
    const int16_t bottom = modern ? kModernBottom : kOldBottom;
    for (int16_t j = 0; j < kFigures; ++j) {
        S(5);
        figures[j] =
            cut(sheet, r, i16(kFigureStep * j), top, i16(kFigureStep * j + kFigureWidth), bottom);
    }
    S(6);
    call<GR_PortClose>(sheet.addr);

    S(7);
    const int16_t size = g_cities[city].size();
    int16_t step = kCitizenStep;
    if (width < i16(kCitizenStep * size)) step = div16(width, size);
    S(8);
    int16_t happy = call<ClampInt>(g_cityHappyCount.get(), int16_t{0}, size);
    S(9);
    int16_t unhappy = call<ClampInt>(g_cityUnhappyCount.get(), int16_t{0}, size);
    for (;;) {
        S(10);
        if (call<ClampInt>(i16(size - g_citySpecialistCount), int16_t{0}, kMostWorkers) >=
            i16(happy + unhappy))
            break;
        S(11);
        happy = call<ClampInt>(i16(happy - 1), int16_t{0}, size);
        S(12);
        unhappy = call<ClampInt>(i16(unhappy - 1), int16_t{0}, size);
    }

    auto figure = [&](int16_t which) {
        call<UpdateActiveAnimation>();
        call<DrawTileToPortPixels>(figures[which], g_cityViewPort.addr, x, y, kFigureClear);
        x = i16(x + step);
    };
    for (int16_t i = 0; i < happy; ++i) {
        S(13);
        figure(i16(kHappyFigure + (i & 1)));
    }
    S(14);
    if (happy > 0) x = i16(x + kGroupGap);
    S(15);
    const int16_t content = i16(size - happy - unhappy - g_citySpecialistCount);
    for (int16_t i = 0; i < content; ++i) {
        S(16);
        figure(i16(kContentFigure + (i & 1)));
    }
    S(17);
    if (content > 0) x = i16(x + kGroupGap);
    for (int16_t i = 0; i < unhappy; ++i) {
        S(18);
        figure(i16(kUnhappyFigure + (i & 1)));
    }
    S(19);
    x = i16(x + kUnhappyGap);
    for (int16_t i = 0; i < g_citySpecialistCount; ++i) {
        S(20);
        const int16_t kind = call<GetCitySpecialistType>(i);
        S(21);
        figure(i16(kSpecialistFigureBase + kind));
    }
    for (int16_t j = 0; j < kFigures; ++j) {
        S(22);
        call<TileDispose>(figures[j]);
    }
}

// 11B0:1653 LoadCityViewSprites: the houses, roads (paved with advance 58),
// the city's buildings (of the new age with advance 37) and its wonders, cut
// from their sheets.
void LoadCityViewSprites(uint32_t site, int16_t /*mode*/, int16_t owner, int16_t city) {
    auto [f, S] = open_frame<FR_LoadCityViewSprites>(site);
    using namespace seg055_11B0_city_view_cpp;
    const GrPort sheet{f.local_block(kSheetAt, GrPort::kSize).addr};
    const RectRecord r = f.local_record<RectRecord>(kCutAt);

    // The houses: per level a column of kinds 0 and 2 and one of 1 and 3.
    S(1);
    call<GR_PicRead>(kHouseSheet, kViewFirstColour, sheet.addr);
    for (int16_t level = 0; level < kHouseLevels; ++level) {
        const int16_t left0 = div16(i16(1024 * level + 16), 10);
        const int16_t right0 = div16(i16(1024 * level + 512), 10);
        const int16_t left1 = div16(i16(1024 * level + 528), 10);
        const int16_t right1 = div16(i16(1024 * level + 1024), 10);
        const int16_t at = i16(kHouseKinds * level);
        S(2);
        call<UpdateActiveAnimation>();
        S(3);
        g_cityViewHouseTiles[at] = cut(sheet, r, left0, 1, right0, 51);
        S(4);
        g_cityViewHouseTiles[i16(at + 2)] = cut(sheet, r, left0, 52, right0, 102);
        S(5);
        call<UpdateActiveAnimation>();
        S(6);
        g_cityViewHouseTiles[i16(at + 1)] = cut(sheet, r, left1, 1, right1, 51);
        S(7);
        g_cityViewHouseTiles[i16(at + 3)] = cut(sheet, r, left1, 52, right1, 102);
    }
    S(8);
    call<GR_PortClose>(sheet.addr);

    // The roads: eight columns of two rows, paved ones further down.
    S(9);
    call<GR_PicRead>(kRoadSheet, kViewFirstColour, sheet.addr);
    S(10);
    const int16_t paved = call<PlayerKnowsAdvance>(owner, kAdvPavedRoads) != 0 ? kPavedRows : 0;
    for (int16_t i = 0; i < kRoadPieces; ++i) {
        const int16_t k = i16(i % kRoadColumns);
        const int16_t t = i16(kRoadHeight * (i / kRoadColumns) + paved);
        S(11);
        call<UpdateActiveAnimation>();
        S(12);
        g_cityViewRoadTiles[i] =
            cut(sheet, r, i16((int32_t{k} * kRoadEdgeScale) >> 16), t,
                i16((int32_t{k + 1} * kRoadEdgeScale) >> 16), i16(t + kRoadHeight));
    }
    S(13);
    call<GR_PortClose>(sheet.addr);

    // The buildings the city has, and the shore and wall stretches.
    S(14);
    const int16_t buildings =
        call<PlayerKnowsAdvance>(owner, kAdvModernBuildings) != 0 ? kBuildingsNew : kBuildingsOld;
    S(15);
    call<GR_PicRead>(buildings, kViewFirstColour, sheet.addr);
    const uint32_t improvements = g_cities[city].improvements();
    for (int16_t i = 0; i < kBuildingSprites; ++i) {
        S(16);
        if (!building_loaded(improvements, i)) {
            g_cityViewBuildingTiles[i] = 0;
            continue;
        }
        const int16_t left = i16(kBuildingCell * (i / kBuildingRows) + 1);
        const int16_t top = i16(kBuildingCell * (i % kBuildingRows) + 1);
        S(17);
        call<UpdateActiveAnimation>();
        S(18);
        g_cityViewBuildingTiles[i] =
            cut(sheet, r, left, top, i16(left + kBuildingCell - 1), i16(top + kBuildingCell - 1));
    }
    S(19);
    call<GR_PortClose>(sheet.addr);

    // The city's wonders.
    S(20);
    call<GR_PicRead>(kWonderSheet, kViewFirstColour, sheet.addr);
    for (int16_t w = 1; w <= city_rules::kWonders; ++w) {
        S(21);
        if (!holds_wonder(city, w)) {
            g_cityViewWonderTiles[w] = 0;
            continue;
        }
        const RectRecord s = g_wonderSheetRects[w];
        S(22);
        call<UpdateActiveAnimation>();
        S(23);
        g_cityViewWonderTiles[w] =
            cut(sheet, r, s.left(), s.top(), i16(s.right() + 1), i16(s.bottom() + 1));
    }
    S(24);
    call<GR_PortClose>(sheet.addr);
}

// 11B0:1A5F FreeCityViewSprites: the tiles LoadCityViewSprites cut.
void FreeCityViewSprites(uint32_t site, int16_t /*mode*/, int16_t /*owner*/, int16_t city) {
    auto [f, S] = open_frame<FR_FreeCityViewSprites>(site);
    using namespace seg055_11B0_city_view_cpp;
    for (int16_t i = 0; i < kHouseLevels * kHouseKinds; ++i) {
        S(1);
        call<TileDispose>(g_cityViewHouseTiles[i].get());
    }
    for (int16_t i = 0; i < kRoadPieces; ++i) {
        S(2);
        call<TileDispose>(g_cityViewRoadTiles[i].get());
    }
    const uint32_t improvements = g_cities[city].improvements();
    for (int16_t i = 0; i < kBuildingSprites; ++i) {
        S(3);
        if (!building_loaded(improvements, i)) continue;
        S(4);
        call<TileDispose>(g_cityViewBuildingTiles[i].get());
    }
    for (int16_t w = 1; w <= city_rules::kWonders; ++w) {
        S(5);
        if (!holds_wonder(city, w)) continue;
        S(6);
        call<TileDispose>(g_cityViewWonderTiles[w].get());
    }
}
