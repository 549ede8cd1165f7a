// The Zanlore entry page: the entry's picture grown out of the middle of
// its rectangle, its name and category, its descriptive text and, for
// terrain, its figures; then a second page with what the entry costs, needs
// and leads to.
#include "core/draw_port.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/reports/report_text.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg014_1068_zanlore_page_cpp {

constexpr uint8_t kZoomTransparent = 0;

// The kinds of entry.
constexpr int16_t kKindAdvance = 1;
constexpr int16_t kKindImprovement = 2;
constexpr int16_t kKindUnit = 3;
constexpr int16_t kKindTerrain = 4;
constexpr int16_t kKindConcept = 5;
// The category strings (list 147, from 1).
constexpr int16_t kCategoryNone = 0;
constexpr int16_t kCategoryAdvance = 1;
constexpr int16_t kCategoryImprovement = 2;
constexpr int16_t kCategoryWonder = 3;
constexpr int16_t kCategoryUnit = 4;
constexpr int16_t kCategoryTerrain = 5;
constexpr int16_t kCategoryConcept = 6;
// Works are numbered from 1 here, so entry index 24 is work 25 and the first to get the wonder
// category. The list of works on an advance's second page applies the same limit.
constexpr int16_t kFirstWonder = 25;

// The page's port and its colours: master entries 233 to 235 are the
// colour indexes 243 (the name), 244 (text) and 245 (background).
constexpr int16_t kPortWidth = 512;
constexpr int16_t kPortHeight = 320;
constexpr int16_t kPageColours = 3;
constexpr int16_t kFirstPageEntry = 233;
constexpr int16_t kNameColour = 243;
constexpr int16_t kTextColour = 244;
constexpr int16_t kPageBackground = 245;
constexpr int16_t kCursorWait = 132;
constexpr int16_t kCursorArrow = 129;

// The pictures and their cells.
constexpr int16_t kPictureOption = 72;
constexpr int16_t kPictureFirstColour = 72;
constexpr int16_t kPictureColours = 160;
constexpr int16_t kZoomSteps = 5;
// This limit affects the third terrain cell of a row: it starts at 286 and would end at 286 + 143
// = 429, so it is cut to 427.
constexpr int16_t kCellRightLimit = 427;
constexpr int16_t kCellBottomLimit = 320;
constexpr int16_t kAdvancePictures = 1100;
constexpr int16_t kAdvancePictureWidth = 178;
constexpr int16_t kAdvancePictureHeight = 132;
constexpr int16_t kAdvanceCellWidth = 148;
constexpr int16_t kAdvanceCellHeight = 110;
constexpr int16_t kWorksPicture = 3335;
constexpr int16_t kWorksPictureLater = 3336;  // once the human knows kWorksLaterAdvance
constexpr int16_t kWorksLaterAdvance = 37;
// Works 2 to 21 fill 20 cells of 80 by 80, running down four to a column and then right over five
// columns. A work outside this range has no picture.
constexpr int16_t kFirstPicturedWork = 2;
constexpr int16_t kLastPicturedWork = 21;
constexpr int16_t kWorksCell = 80;
constexpr int16_t kWorksPerColumn = 4;
constexpr int16_t kUnitPictures = 1200;
constexpr int16_t kUnitCellWidth = 213;
constexpr int16_t kUnitCellHeight = 98;
constexpr int16_t kTerrainPictures = 1013;
constexpr int16_t kTerrainCellsPerPicture = 6;
constexpr int16_t kTerrainCellsPerRow = 3;
constexpr int16_t kTerrainCellWidth = 143;
constexpr int16_t kTerrainCellHeight = 139;
constexpr int16_t kNoTerrainCell = -1;
// The picture's place: centred in the unit picture's width, pictures of
// advances and works 20 further left.
constexpr int16_t kPictureMargin = 3;
constexpr int16_t kPictureRoom = kUnitCellWidth;
constexpr int16_t kPictureShiftLeft = 20;

// The name and the category beside the picture, the text below.
constexpr int16_t kNameFont = 4;
constexpr int16_t kCategoryFont = 3;
constexpr int16_t kTextFont = 7;
constexpr int16_t kPlainScreenFont = 1;
constexpr int16_t kNameTop = 10;
constexpr int16_t kNameBottom = 38;
constexpr int16_t kCategoryDrop = 28;
constexpr int16_t kUnitSpriteDrop = 27;
constexpr int16_t kSourceDrop = 18;
constexpr int16_t kNameAlign = 17;
constexpr int16_t kCategoryAlign = 1;
constexpr int16_t kCategoryList = 147;
constexpr int16_t kTextGap = 5;
// The text never starts higher than this, even for an entry without a picture, whose cell height
// of 0 would otherwise put the text close to the top of the page.
constexpr int16_t kTextTopAtLeast = 100;
constexpr int16_t kUnitTextDrop = 12;
constexpr uint16_t kOptionText = 0x40;
// Sprite rows are reckoned as kFirstNationSpriteRow plus the nation, so nation 1 is row 3. This
// value has to move together with kFirstNationSpriteRow.
constexpr int16_t kNationOneSpriteRow = 3;
constexpr int16_t kSpritesPerRow = 32;
constexpr int16_t kFirstNationSpriteRow = 2;

// The modal wait's answers.
constexpr int16_t kPageOk = 101;

// The lists of names.
constexpr int16_t kListAdvances = 130;
constexpr int16_t kListWorks = 131;
constexpr int16_t kListUnits = 132;
constexpr int16_t kListTerrain = 133;

// Logical colours of the figures.
constexpr int16_t kBlack = 0;
constexpr int16_t kBlue = 1;
constexpr int16_t kGreen = 2;
constexpr int16_t kLightBlue = 9;
constexpr int16_t kLightRed = 12;

// The terrain figures (logical coordinates).
constexpr int16_t kSpecialTerrains = 12;
// The pass for the special resource is left out when its food equals this value.
constexpr int16_t kPlainFood = 2;
constexpr int16_t kRichYield = 3;
constexpr int16_t kIrrigatedRich = 2;
// It is compared with mine - shields. Since the mined total is shields - mine - 1, a difference of
// -4 or less is the same as a total of at least 3, which is kRichYield.
constexpr int16_t kMinedRichBelow = -4;
constexpr int16_t kNoWorkResult = -1;  // below it, -n-1 adds n
constexpr int16_t kRoadTradeTerrainsUpTo = 2;
constexpr int16_t kSomeShieldsA = 2;
constexpr int16_t kSomeShieldsB = 11;
constexpr int16_t kNotedTerrain = 7;
constexpr int16_t kFiguresDrop = 50;
constexpr int16_t kFigureX = 150;
constexpr int16_t kLine = 8;
constexpr int16_t kMoveFiguresTop = 110;
constexpr int16_t kHeadingX = 32;
constexpr int16_t kFigureColumnX = 100;
constexpr int16_t kDefencePercent = 50;
constexpr int16_t kDefenceBase = 100;

// The second page (logical coordinates).
constexpr int16_t kPageTwoDrop = 2;
constexpr int16_t kRequiresGap = 16;
constexpr int16_t kListedGap = 6;
constexpr int16_t kNoAdvance = -1;
constexpr int16_t kAdvances = 72;
constexpr int16_t kUnitTypes = 28;
constexpr int16_t kLastWork = 45;
// The one unit index whose requirement line gets an additional text on the second page.
constexpr int16_t kGreatProjectUnit = 25;
constexpr int16_t kColumnX = 58;
constexpr int16_t kColumnTextGap = 30;
constexpr int16_t kColumnStep = 120;
constexpr int16_t kRowStep = 17;
constexpr int16_t kUnitNameX = 88;
constexpr int16_t kSpriteBand = 32;
constexpr int16_t kSpriteBandRise = 4;
// Pixels kept free above the bottom of the text rectangle. A row of works starting below that
// limit goes to the next column instead.
constexpr int16_t kColumnBottomRoom = 36;
// In a source byte 0, 254 and 255 have meanings of their own, and 1 to kLastNation are nations
// whose plural name is shown.
constexpr uint8_t kSourceOwn = 0;
constexpr uint8_t kSourceRuins = 254;
constexpr uint8_t kSourceNone = 255;
constexpr uint8_t kLastNation = 7;

// Texts of the data segment.
constexpr uint16_t kTxtFood = 0x1023;
constexpr uint16_t kTxtFoodRich = 0x102A;
constexpr uint16_t kTxtIrrigatedOpen = 0x102C;
constexpr uint16_t kTxtIrrigatedRich = 0x102F;
constexpr uint16_t kTxtIrrigatedClose = 0x1031;
constexpr uint16_t kTxtFoodEnd = 0x1043;
constexpr uint16_t kTxtShields = 0x104B;
constexpr uint16_t kTxtShieldsSome = 0x1058;
constexpr uint16_t kTxtMinedOpen = 0x105B;
constexpr uint16_t kTxtMinedRich = 0x105E;
constexpr uint16_t kTxtMinedClose = 0x1060;
constexpr uint16_t kTxtShieldsEnd = 0x106E;
constexpr uint16_t kTxtTrade = 0x1076;
constexpr uint16_t kTxtTradeSome = 0x107E;
constexpr uint16_t kTxtTradeRich = 0x1080;
constexpr uint16_t kTxtRoadOpen = 0x1082;
constexpr uint16_t kTxtRoadClose = 0x1085;
constexpr uint16_t kTxtTerrainNote = 0x1093;
constexpr uint16_t kTxtMoveHeading = 0x109B;
constexpr uint16_t kTxtMoveHeadingMore = 0x10C5;
constexpr uint16_t kTxtMoveCost = 0x10F4;
constexpr uint16_t kTxtMoveCostAfter = 0x1104;
constexpr uint16_t kTxtDefence = 0x1108;
constexpr uint16_t kTxtDefenceAfter = 0x1119;
constexpr uint16_t kTxtPageTwo = 0x111B;
constexpr uint16_t kTxtRequires = 0x111D;
constexpr uint16_t kTxtRequiresAnd = 0x1127;
constexpr uint16_t kTxtLeadsWithOpen = 0x112D;
constexpr uint16_t kTxtLeadsWithClose = 0x1135;
constexpr uint16_t kTxtLeadsAlsoOpen = 0x1137;
constexpr uint16_t kTxtLeadsAlsoClose = 0x113F;
constexpr uint16_t kTxtUnitAfter = 0x1141;
constexpr uint16_t kTxtWorksAfter = 0x1147;
constexpr uint16_t kTxtWonderAfter = 0x1154;
constexpr uint16_t kTxtLeadsTo = 0x115C;
constexpr uint16_t kTxtSourceRuins = 0x1165;
constexpr uint16_t kTxtSourceOwn = 0x117A;
constexpr uint16_t kTxtSourceFrom = 0x1187;
constexpr uint16_t kTxtSourceFromAfter = 0x1194;
constexpr uint16_t kTxtWorksRequires = 0x1196;
constexpr uint16_t kTxtWorksCost = 0x11A0;
constexpr uint16_t kTxtWorksCostAfter = 0x11A7;
constexpr uint16_t kTxtWorksUpkeep = 0x11B1;
constexpr uint16_t kTxtUnitRequires = 0x11C0;
constexpr uint16_t kTxtUnitProject = 0x11CA;
constexpr uint16_t kTxtUnitCost = 0x11DF;
constexpr uint16_t kTxtUnitCostAfter = 0x11E6;
constexpr uint16_t kTxtUnitAttack = 0x11F2;
constexpr uint16_t kTxtUnitDefence = 0x1204;
constexpr uint16_t kTxtUnitMoves = 0x1217;
// The tables hold costs in tenths of the figure shown: a stored cost of 4 reads 40.
constexpr int16_t kCostFactor = 10;

// Pixels of the page and logical units of the screen text: 16 to 10.
constexpr int16_t kPixels = 16;
constexpr int16_t kLogical = 10;

// The closing: the window's default font and size.
constexpr int16_t kDefaultFont = 0;
constexpr int16_t kDefaultSize = 12;

// ShowPediaEntry's frame: the modal wait's answer, the text's end, the
// port's rectangle, the picture's cell and place, the name, the text and a
// sprite's opaque bounds, and the picture's port.
constexpr int16_t kPeResult = -4;
// Each local is placed directly below the one before it, so changing the order or the size of one
// moves all that follow. The assertion at the end holds the total at 114 bytes below offset -2 and
// stops the build if it changes.
constexpr int16_t kPeTextEnd = kPeResult - 2;
constexpr int16_t kPeWhole = kPeTextEnd - int16_t{RectRecord::kSize};
constexpr int16_t kPeCell = kPeWhole - int16_t{RectRecord::kSize};
constexpr int16_t kPePlace = kPeCell - int16_t{RectRecord::kSize};
constexpr int16_t kPeName = kPePlace - int16_t{RectRecord::kSize};
constexpr int16_t kPeText = kPeName - int16_t{RectRecord::kSize};
constexpr int16_t kPeBounds = kPeText - int16_t{RectRecord::kSize};
constexpr int16_t kPePicture = kPeBounds - int16_t{GrPort::kSize};
static_assert(-2 - kPePicture == 114);

// Returns the address of the string, not a copy. Callers pass it straight to a draw call or copy
// it into the message buffer.
uint32_t name_of(int16_t list, int16_t n) {
    return call<GetIndCString>(list, n);
}
// A page position in pixels as logical units, and back.
int16_t to_logical(int16_t pixels) {
    // 320 pixels give 200 logical units and 512 give 320. The product is cut to 16 bits before the
    // division, so pixel values above 3276 would wrap.
    return div16(i16(pixels * kLogical), kPixels);
}
int16_t to_pixels(int16_t logical) {
    // 200 logical units give 320 pixels. The product is cut to 16 bits first, so logical values
    // above 2047 would wrap. Going to logical units and back can lose a pixel, because both
    // directions divide integers.
    return div16(i16(logical * kPixels), kLogical);
}
// The yield a settler's work adds, from its result word (-n-1 adds n).
int16_t work_bonus(int16_t result) {
    // A result of -2 gives 1 and -4 gives 3. Callers test for a result below kNoWorkResult first,
    // so the bonus they add is at least 1.
    return i16(-result - 1);
}

}  // namespace seg014_1068_zanlore_page_cpp
// 1068:1C13 AnimateTileZoomInRect: the tile drawn at step k of steps at k /
// steps of its size, centred in the rectangle over what the port held
// there, each step shown in the window.
int16_t AnimateTileZoomInRect(uint32_t site, uint16_t tile, uint32_t window, uint32_t port,
                              uint32_t rect, int16_t steps) {
    using namespace seg014_1068_zanlore_page_cpp;
    // The function needs a tile handle that stays valid throughout, and it leaves disposing of it
    // to the caller. After the last step the port itself holds the full-size tile, so later copies
    // of the port to the window include the picture. With steps below 1 nothing is drawn or shown.
    auto [f, S] = open_frame<FR_AnimateTileZoomInRect>(site);
    const GrPort p{port};
    const RectRecord r{rect};
    const int16_t left = r.left();
    const int16_t top = r.top();
    const int16_t w = i16(r.right() - left);
    const int16_t h = i16(r.bottom() - top);

    // What the port holds under the rectangle, kept in a memory context.
    S(1);
    // The memory context and its bitmap hold the background for the whole animation. Both are
    // created here and released at the end of the function.
    const uint16_t saved_dc = pascal<API_CreateCompatibleDC>(p.dc().get());
    S(2);
    // The bitmap is made with the port's own planes and bits per pixel, so that the copies out of
    // the port and back need no colour conversion.
    const uint16_t planes = u16(pascal<API_GetDeviceCaps>(p.dc().get(), win16::PLANES));
    S(3);
    const uint16_t bits = u16(pascal<API_GetDeviceCaps>(p.dc().get(), win16::BITSPIXEL));
    S(4);
    const uint16_t saved = pascal<API_CreateBitmap>(w, h, planes, bits, 0u);
    S(5);
    // The bitmap the context came with is remembered, because it has to be selected again before
    // the new one can be deleted.
    const uint16_t old_bitmap = pascal<API_SelectObject>(saved_dc, saved);
    S(6);
    pascal<API_BitBlt>(saved_dc, 0, 0, w, h, p.dc().get(), left, top, win16::SRCCOPY);

    S(7);
    // The lock is held only while the size is read. The drawing below works from the handle, not
    // from this pointer.
    const Tile t{pascal<API_GlobalLock>(tile)};
    const int16_t tile_w = i16(t.width());
    const int16_t tile_h = i16(t.height());
    S(8);
    pascal<API_GlobalUnlock>(tile);
    // The steps count from 1, so the first frame already shows a picture and the last, with k
    // equal to steps, shows it at full size.
    for (int16_t k = 1; k <= steps; ++k) {
        S(9);
        call<SetGrPort>(port);
        S(10);
        // Each step starts from the saved background. Without this, the smaller picture of the
        // step before would show through the transparent pixels of the next one.
        pascal<API_BitBlt>(p.dc().get(), left, top, w, h, saved_dc, 0, 0, win16::SRCCOPY);
        S(11);
        // The scale is a setting shared with other tile drawing and must be set before DrawTile.
        // The position below uses the same fraction k / steps, so the two have to change together.
        call<SetTileScale>(k, steps);
        S(12);
        // The centre of the rectangle less half the scaled width. For a tile 148 wide in 5 steps,
        // step 1 starts 148 * 1 / 10 = 14 left of the centre and step 5 starts 74 left of it,
        // which is half the full width. The product is taken in 32 bits so that it cannot overflow
        // before the division.
        const int16_t x =
            i16(div16(i16(left + r.right()), int16_t{2}) - i16(int32_t{tile_w} * k / (2 * steps)));
        const int16_t y =
            i16(div16(i16(top + r.bottom()), int16_t{2}) - i16(int32_t{tile_h} * k / (2 * steps)));
        call<DrawTile>(tile, port, x, y, int16_t{kZoomTransparent});
        S(13);
        call<CopyPortToWindow>(port, window, rect, rect);
    }
    S(14);
    // Back to full size, since sprites drawn later would otherwise depend on whatever scale the
    // last step left.
    call<SetTileScale>(int16_t{1}, int16_t{1});
    S(15);
    // GDI does not delete a bitmap that is still selected into a context, so the old one goes back
    // first, then the bitmap is deleted, then the context.
    pascal<API_SelectObject>(saved_dc, old_bitmap);
    S(16);
    pascal<API_DeleteObject>(saved);
    S(17);
    pascal<API_DeleteDC>(saved_dc);
    return ax(int16_t{1});
}

// 1068:06AF ShowPediaEntry: the entry's first page in the rectangle of the
// window (shrunk by 1 on every side), then for every kind but terrain the
// second page; returns when the player has closed the page.
void ShowPediaEntry(uint32_t site, uint32_t window, uint32_t rect, int16_t kind, int16_t index,
                    uint32_t name) {
    using namespace seg014_1068_zanlore_page_cpp;
    using namespace report_text;
    // Everything is composed in the off-screen port g_pediaPort and then copied to the window.
    // There is no early return: a page without a picture, a failed picture read and a refused
    // second page all run on to the closing steps, which undo the palette, the flag and the port
    // set up here.
    auto [f, S] = open_frame<FR_ShowPediaEntry>(site);
    const Mem<int16_t> result = f.local<int16_t>(kPeResult);
    const Mem<int16_t> text_end = f.local<int16_t>(kPeTextEnd);
    const RectRecord whole = f.local_record<RectRecord>(kPeWhole);
    const RectRecord cell = f.local_record<RectRecord>(kPeCell);
    const RectRecord place = f.local_record<RectRecord>(kPePlace);
    const RectRecord n_rect = f.local_record<RectRecord>(kPeName);
    const RectRecord t_rect = f.local_record<RectRecord>(kPeText);
    const RectRecord bounds = f.local_record<RectRecord>(kPeBounds);
    const GrPort picture{f.local_block(kPePicture, GrPort::kSize).addr};
    const RectRecord r{rect};
    const WindowPort wp{window};
    const int16_t human = g_humanPlayer;

    // The page's port over the window, in the page's colours.
    S(1);
    // Paired with PopPalette in the closing steps; the page's and the picture's colours are set in
    // between.
    call<PushPalette>();
    S(2);
    // This writes into the caller's own rectangle, and nothing here sets it back. Every later use
    // of rect, including the final grey fill, works with the smaller one.
    rect_set(r, i16(r.left() + 1), i16(r.top() + 1), i16(r.right() - 1), i16(r.bottom() - 1));
    S(3);
    rect_set(whole, 0, 0, kPortWidth, kPortHeight);
    const uint16_t colours = call<GetWindowPortColorTable>(window);
    S(4);
    call<GR_PortOpen>(g_pediaPort.addr, whole.addr, colours, 0u);
    S(5);
    // The flag is set after the port is opened and cleared before it is closed, so it is nonzero
    // only while the port can be used.
    g_pediaPortOpen = 1;
    S(6);
    call<SetGrPort>(g_pediaPort.addr);
    S(7);
    // The port starts as a copy of the window, and then only the entry's rectangle is filled. What
    // lies around that rectangle in the port therefore matches the screen.
    pascal<API_BitBlt>(g_pediaPort.dc().get(), 0, 0, kPortWidth, kPortHeight, wp.dc().get(), 0, 0,
                       win16::SRCCOPY);
    S(8);
    // Monochrome mode leaves the palette alone; the picture's colours are skipped in that mode as
    // well.
    if (g_monochromeMode == 0)
        call_c(at(0x1068'0768, FR_SetGodPaletteEntries), SetGodPaletteEntries, g_pediaColors.addr,
               int16_t{0}, kPageColours, kFirstPageEntry);
    S(9);
    call<SetBackColorIndex>(kPageBackground);
    S(10);
    pascal<API_FillRect>(g_pediaPort.dc().get(), rect,
                         pascal<API_GetStockObject>(win16::LTGRAY_BRUSH));

    // The picture's number and the cell it shows; the category.
    S(11);
    // A picture number of 0 stands for no picture. It stays 0 for concepts, for works outside the
    // pictured range, for terrain without a slot and for an unknown kind, and the cell size then
    // stays 0 too, which lets the text move up.
    int16_t pic = 0;
    int16_t category = kCategoryNone;
    int16_t cell_left = 0;
    int16_t cell_top = 0;
    int16_t cell_w = 0;
    int16_t cell_h = 0;
    switch (kind) {
        case kKindAdvance:
            S(12);
            category = kCategoryAdvance;
            pic = i16(kAdvancePictures + index);
            // The cell is the middle of the picture, without its border: (178 - 148) / 2 = 15 from
            // the left and (132 - 110) / 2 = 11 from the top.
            cell_left = div16(i16(kAdvancePictureWidth - kAdvanceCellWidth), 2);
            cell_top = div16(i16(kAdvancePictureHeight - kAdvanceCellHeight), 2);
            cell_w = kAdvanceCellWidth;
            cell_h = kAdvanceCellHeight;
            break;
        case kKindImprovement: {
            S(13);
            // Entries count from 0 but works from 1, so the index is raised by one here and again
            // where the second page reads g_improvementTypes.
            const int16_t k = i16(index + 1);
            category = k >= kFirstWonder ? kCategoryWonder : kCategoryImprovement;
            S(14);
            if (k >= kFirstPicturedWork && k <= kLastPicturedWork) {
                S(15);
                pic = call<PlayerKnowsAdvance>(human, kWorksLaterAdvance) != 0 ? kWorksPictureLater
                                                                               : kWorksPicture;
                // Work 7 gives c = 5, which is column 1 and row 1, so its cell starts at 80, 80.
                // Work 21 gives c = 19, column 4 and row 3, starting at 320, 240.
                const int16_t c = i16(k - kFirstPicturedWork);
                cell_left = i16(kWorksCell * div16(c, kWorksPerColumn));
                cell_top = i16(kWorksCell * i16(c % kWorksPerColumn));
                cell_w = kWorksCell;
                cell_h = kWorksCell;
            }
            break;
        }
        case kKindUnit:
            S(16);
            category = kCategoryUnit;
            pic = i16(kUnitPictures + index);
            cell_w = kUnitCellWidth;
            cell_h = kUnitCellHeight;
            break;
        case kKindTerrain: {
            S(17);
            category = kCategoryTerrain;
            const int16_t s = call<GetPediaTerrainPictureSlot>(index);
            // A terrain no cell shows has no picture, as a concept.
            S(18);
            if (s != kNoTerrainCell) {
                // Six cells share a picture, in two rows of three. Slot 10 is in picture 1013 + 1
                // = 1014 as cell 4, which is row 1, column 1, starting at 143, 139.
                pic = i16(kTerrainPictures + div16(s, kTerrainCellsPerPicture));
                const int16_t c = i16(s % kTerrainCellsPerPicture);
                cell_left = i16(kTerrainCellWidth * i16(c % kTerrainCellsPerRow));
                cell_top = i16(kTerrainCellHeight * div16(c, kTerrainCellsPerRow));
                cell_w = kTerrainCellWidth;
                cell_h = kTerrainCellHeight;
            }
            break;
        }
        case kKindConcept:
            S(19);
            category = kCategoryConcept;
            break;
        default:
            break;
    }
    // It stays 0 without a picture, so the name and category then use the whole width of the
    // rectangle.
    int16_t beside = 0;  // how far right of the rectangle the name starts
    S(20);
    if (pic != 0) {
        S(21);
        // The wait cursor stays up while the page is composed and the picture is read and
        // animated. The arrow comes back under the same test of pic, whether the read succeeds or
        // not.
        call<SetGameCursor>(kCursorWait);
        S(22);
        int16_t right = i16(cell_left + cell_w);
        // Only the source cell is cut here. The place on the page is still worked out from the
        // uncut cell_w, and the animation centres the narrower tile in it.
        if (right > kCellRightLimit) right = kCellRightLimit;
        int16_t bottom = i16(cell_top + cell_h);
        if (bottom > kCellBottomLimit) bottom = kCellBottomLimit;
        rect_set(cell, cell_left, cell_top, right, bottom);
        S(23);
        // An advance gets (213 - 148) / 2 = 32, less 20, so 12. Terrain gets (213 - 143) / 2 = 35,
        // and a unit, which fills the room, gets 0.
        int16_t offset = div16(i16(kPictureRoom - cell_w), 2);
        if (kind == kKindAdvance || kind == kKindImprovement)
            offset = i16(offset - kPictureShiftLeft);
        const int16_t x = i16(r.left() + kPictureMargin + offset);
        const int16_t y = i16(r.top() + kPictureMargin);
        rect_set(place, x, y, i16(x + cell_w), i16(y + cell_h));
        S(24);
        // The name starts right of the picture's far edge: for an advance at 12 + 148 = 160, to
        // which the margin is added below.
        beside = i16(offset + cell_w);
    }

    // The name and, below it, the category.
    S(25);
    rect_set(n_rect, i16(r.left() + beside + kPictureMargin), i16(r.top() + kNameTop),
             i16(r.right() - kPictureMargin), i16(r.top() + kNameBottom));
    S(26);
    pascal<API_OffsetRect>(n_rect.addr, r.left().get(), r.top().get());
    S(27);
    call_c(at(0x1068'0A0E, FR_SetZanFont), SetZanFont, kNameFont);
    S(28);
    call<DrawTextInRect>(name, n_rect.addr, kNameAlign, kNameColour);
    S(29);
    // The same rectangle is moved down step by step, and each later line depends on the moves
    // before it: the category now, then a unit's sprite, or an advance's source on the second
    // page. A further move in between would shift those too.
    pascal<API_OffsetRect>(n_rect.addr, 0, kCategoryDrop);
    S(30);
    call_c(at(0x1068'0A2E, FR_SetZanFont), SetZanFont, kCategoryFont);
    S(31);
    call<DrawIndStringInRect>(kCategoryList, category, n_rect.addr, kCategoryAlign, kTextColour);

    // The descriptive text below the picture.
    S(32);
    rect_set(t_rect, i16(r.left() + kPictureMargin), i16(r.top() + kPictureMargin),
             i16(r.right() - kPictureMargin), i16(r.bottom() - kPictureMargin));
    // For a unit this gives r.top + 3 + 98 + 5 = r.top + 106, and the extra drop for units then
    // makes it r.top + 118. The result is used again for the terrain figures and for the whole
    // second page.
    t_rect.top() = i16(t_rect.top() + cell_h + kTextGap);
    if (t_rect.top() < kTextTopAtLeast) t_rect.top() = kTextTopAtLeast;
    S(33);
    if (kind == kKindUnit) t_rect.top() = i16(t_rect.top() + kUnitTextDrop);
    S(34);
    call_c(at(0x1068'0A9B, FR_SetZanFont), SetZanFont, kTextFont);
    S(35);
    call<SetForeColor>(kTextColour);
    S(36);
    // This option governs the text of the first page only; the second page shows its own text
    // without asking.
    if ((g_gameOptions & kOptionText) != 0) {
        S(37);
        call<ShowTextByName>(name, t_rect.addr, text_end.addr);
    }
    S(38);
    // The figures below are drawn with DrawScreenText in logical coordinates, so the screen font
    // replaces the text font first.
    set_screen_font(kPlainScreenFont);

    // A unit's sprite (nation 1's) centred below the category.
    S(39);
    if (kind == kKindUnit) {
        const uint16_t sprite = g_mapSprites[kNationOneSpriteRow * kSpritesPerRow + index];
        S(40);
        // The opaque bounds are centred rather than the whole tile, so that transparent edges do
        // not count in the sprite's size.
        call<GetTileOpaqueBounds>(sprite, bounds.addr, int16_t{g_shapeTransparentColor});
        S(41);
        pascal<API_OffsetRect>(n_rect.addr, 0, kUnitSpriteDrop);
        S(42);
        call<CenterRectInRect>(n_rect.addr, bounds.addr);
        S(43);
        call<DrawTile>(sprite, g_pediaPort.addr, bounds.left().get(), bounds.top().get(),
                       int16_t{g_shapeTransparentColor});
    }

    // A terrain's figures, for the terrain and then for it with its special
    // resource, and what moving and defending there are worth.
    S(44);
    if (kind == kKindTerrain) {
        // The rule is read for the plain terrain only, and its irrigation and mining results serve
        // both passes of the loop.
        const TerrainImprovementRule rule = g_terrainImprovementRules[index];
        const int16_t irrigation = rule.irrigationResult();
        const int16_t mine = rule.mineResult();
        // The figures stand beside the picture, not below it: with the text's top at pixel 160
        // they start at logical 100 - 50 = 50.
        int16_t y = i16(to_logical(t_rect.top()) - kFiguresDrop);
        // At most two passes: the terrain itself and then the record 12 further on, which is the
        // same terrain with its special resource.
        for (int16_t t = index; t <= index + kSpecialTerrains; t = i16(t + kSpecialTerrains)) {
            const TerrainTypeRecord tt = g_terrainTypes[t];
            const int16_t food = tt.food();
            const int16_t shields = tt.shields();
            const int16_t trade = tt.trade();
            S(45);
            // The special terrain is passed over when its food is 2, and as this is the last pass,
            // the loop then ends.
            if (t != index && food == kPlainFood) continue;
            S(46);
            call<DrawScreenText>(name_of(kListTerrain, t), kFigureX, y, kBlue);
            y = i16(y + kLine);
            S(47);
            // The line also appears for a terrain without food if irrigation would bring some.
            if (food != 0 || irrigation < kNoWorkResult) {
                S(48);
                copy_ds(kTxtFood);
                cat_number(food);
                if (food >= kRichYield) cat_ds(kTxtFoodRich);
                S(49);
                if (irrigation < kNoWorkResult) {
                    S(50);
                    cat_ds(kTxtIrrigatedOpen);
                    // With food 1 and an irrigation result of -2 the figure is 1 + 1 = 2.
                    cat_number(i16(food + work_bonus(irrigation)));
                    // The bonus is at least 1 here, so food of 2 or more reaches at least 3 with
                    // irrigation, the same level at which plain food gets its mark.
                    if (food >= kIrrigatedRich) cat_ds(kTxtIrrigatedRich);
                    cat_ds(kTxtIrrigatedClose);
                }
                S(51);
                cat_ds(kTxtFoodEnd);
                call<DrawScreenText>(msg(), kFigureX, y, kLightBlue);
                y = i16(y + kLine);
            }
            S(52);
            // As with food, a terrain without shields still gets the line if a mine would add
            // some.
            if (shields != 0 || mine < kNoWorkResult) {
                S(53);
                copy_ds(kTxtShields);
                if (t == kSomeShieldsA || t == kSomeShieldsB) cat_ds(kTxtShieldsSome);
                cat_number(shields);
                S(54);
                if (mine < kNoWorkResult) {
                    S(55);
                    cat_ds(kTxtMinedOpen);
                    cat_number(i16(shields + work_bonus(mine)));
                    // With no shields and a mine result of -4 the difference is -4 and the total
                    // is 3, so the mark is added. With a result of -3 the total is 2 and it is
                    // not.
                    if (mine - shields <= kMinedRichBelow) cat_ds(kTxtMinedRich);
                    cat_ds(kTxtMinedClose);
                }
                S(56);
                cat_ds(kTxtShieldsEnd);
                call<DrawScreenText>(msg(), kFigureX, y, kLightBlue);
                y = i16(y + kLine);
            }
            S(57);
            // The test uses index and not t, so the version with the special resource gets the
            // road figure as well. The line appears even when the trade is 0, if a road would add
            // to it.
            if (trade != 0 || index <= kRoadTradeTerrainsUpTo) {
                S(58);
                copy_ds(kTxtTrade);
                cat_number(trade);
                if (trade != 0) cat_ds(kTxtTradeSome);
                if (trade >= kRichYield) cat_ds(kTxtTradeRich);
                S(59);
                if (index <= kRoadTradeTerrainsUpTo) {
                    cat_ds(kTxtRoadOpen);
                    cat_number(i16(trade + 1));
                    cat_ds(kTxtRoadClose);
                }
                S(60);
                call<DrawScreenText>(msg(), kFigureX, y, kLightBlue);
                y = i16(y + kLine);
            }
            S(61);
            if (t == kNotedTerrain) {
                S(62);
                call<DrawScreenText>(ds(kTxtTerrainNote), kFigureX, y, kLightBlue);
                y = i16(y + kLine);
            }
            y = i16(y + kLine);
        }
        S(63);
        // The movement figures start at a fixed height when the yields are short, and move down
        // only when the yields reach below that height.
        if (y < kMoveFiguresTop) y = kMoveFiguresTop;
        S(64);
        call<DrawScreenText>(ds(kTxtMoveHeading), kHeadingX, y, kLightBlue);
        S(65);
        call<DrawScreenText>(ds(kTxtMoveHeadingMore), kHeadingX, i16(y + kLine), kLightBlue);
        S(66);
        // The two heading lines take y and y + 8, so a factor of 2 puts the figures on the line
        // right after them and a larger one leaves a gap.
        y = i16(y + static_cast<int16_t>(kLine * g_pediaGapLineFactor.get()));
        const TerrainTypeRecord base = g_terrainTypes[index];
        S(67);
        copy_ds(kTxtMoveCost);
        cat_number(base.moveCost());
        cat_ds(kTxtMoveCostAfter);
        call<DrawScreenText>(msg(), kFigureColumnX, y, kLightRed);
        S(68);
        copy_ds(kTxtDefence);
        // A factor of 2 gives 0, 3 gives 50 and 4 gives 100: the bonus in percent over the normal
        // factor of 2.
        cat_number(i16(base.defenceFactor() * kDefencePercent - kDefenceBase));
        cat_ds(kTxtDefenceAfter);
        call<DrawScreenText>(msg(), kFigureColumnX, i16(y + kLine), kLightRed);
    }

    // The page shown; the picture grows into its place.
    S(69);
    // The finished text is shown before the picture is read, so the player sees the page during
    // the read, and still has it if the read fails.
    call<CopyPortToWindow>(g_pediaPort.addr, window, rect, rect);
    S(70);
    call<SetCurrentPort>(window);
    S(71);
    if (pic != 0) {
        S(72);
        // A result of 0 is success. On failure the page stays without its picture, and the
        // picture's port, which only a successful read leaves to be closed, is not touched.
        if (call<GR_PicRead>(pic, kPictureOption, picture.addr) == 0) {
            S(73);
            call<CopyPortToWindow>(g_pediaPort.addr, window, rect, rect);
            S(74);
            if (g_monochromeMode == 0) {
                S(75);
                // The picture's colours run from 72 to 231 (72 + 160 - 1), so they stop short of
                // the entries that the page uses for its name, text and background.
                call_c(at(0x1068'119E, FR_AnimatePaletteFromGrPort), AnimatePaletteFromGrPort,
                       window, picture.addr, kPictureFirstColour, kPictureColours);
                S(76);
                // The page's port gets the same colours as the window, so that the tile drawn into
                // the port and then copied out keeps the picture's colours.
                call<CopyPaletteEntries>(picture.colorTable().get(), kPictureFirstColour,
                                         g_pediaPort.colorTable().get(), kPictureFirstColour,
                                         kPictureColours);
            }
            S(77);
            // The tile is taken out of the picture's port and has to be disposed of here, once the
            // animation is over.
            const uint16_t tile = call<TileExtract>(picture.addr, cell.addr);
            S(78);
            call<AnimateTileZoomInRect>(tile, window, g_pediaPort.addr, place.addr, kZoomSteps);
            S(79);
            call<TileDispose>(tile);
            S(80);
            call<GR_PortClose>(picture.addr);
            S(81);
            // The picture's port has just been closed, so the page's port is made current before
            // anything more is drawn.
            call<SetGrPort>(g_pediaPort.addr);
        }
        S(82);
        call<SetGameCursor>(kCursorArrow);
    }

    // The first page waits for the player when it shows a text, and always
    // for terrain.
    S(83);
    // With the text option off, the other kinds skip the wait, and the answer is set as if the
    // player had confirmed, which leads straight to the second page.
    if (kind == kKindTerrain || (g_gameOptions & kOptionText) != 0) {
        S(84);
        call<RunPediaModalLoop>(window, result.addr);
    } else {
        S(85);
        result = kPageOk;
    }
    S(86);
    set_screen_font(kPlainScreenFont);

    S(87);
    // Any other answer to the first page goes directly to the closing steps.
    if (kind != kKindTerrain && result == kPageOk) {
        // The second page: its own text, then the figures of the kind.
        S(88);
        call<SetGrPort>(g_pediaPort.addr);
        S(89);
        call<SetBackColorIndex>(kPageBackground);
        S(90);
        // Only the text rectangle is cleared, so the picture, name and category drawn for the
        // first page stay in the port. graf_dc belongs to the current port, which is why the
        // page's port is selected just above.
        pascal<API_FillRect>(graf_dc(), t_rect.addr, g_hGrayBrush.get());
        S(91);
        // The end of the text starts at the top of the rectangle, so if the text call leaves it
        // unchanged the figures begin there.
        text_end = t_rect.top();
        S(92);
        call<SetForeColor>(kTextColour);
        S(93);
        call<rt_strcpy>(msg(), name);
        S(94);
        // The second page's text is looked up under the entry's name with this suffix, built in
        // the message buffer. The buffer can be reused for the figures once the text has been
        // shown.
        cat_ds(kTxtPageTwo);
        S(95);
        call<ShowTextByName>(msg(), t_rect.addr, text_end.addr);
        S(96);
        // ShowTextByName works in pixels and the figures in logical units, so the end of the text
        // is converted once, and y then counts in logical units to the end of the page.
        int16_t y = i16(to_logical(text_end) + kPageTwoDrop);

        S(97);
        if (kind == kKindImprovement) {
            const ImprovementTypeRecord work = g_improvementTypes[i16(index + 1)];
            S(98);
            copy_ds(kTxtWorksRequires);
            cat(name_of(kListAdvances, work.requiredAdvance()));
            call<DrawScreenText>(msg(), kFigureColumnX, y, kLightBlue);
            y = i16(y + kLine);
            S(99);
            copy_ds(kTxtWorksCost);
            cat_number(i16(work.cost() * kCostFactor));
            cat_ds(kTxtWorksCostAfter);
            call<DrawScreenText>(msg(), kFigureColumnX, y, kLightBlue);
            y = i16(y + kLine);
            S(100);
            copy_ds(kTxtWorksUpkeep);
            cat_number(work.upkeep());
            call<DrawScreenText>(msg(), kFigureColumnX, y, kLightRed);
            y = i16(y + kLine);
        }

        S(101);
        if (kind == kKindAdvance) {
            const int16_t first = g_advancePrerequisites[index][0];
            const int16_t second = g_advancePrerequisites[index][1];
            S(102);
            // Without a first prerequisite the whole line is left out, and the second one is only
            // looked at inside it.
            if (first != kNoAdvance) {
                S(103);
                copy_ds(kTxtRequires);
                cat(name_of(kListAdvances, first));
                S(104);
                if (second != kNoAdvance) {
                    cat_ds(kTxtRequiresAnd);
                    cat(name_of(kListAdvances, second));
                }
                S(105);
                call<DrawScreenText>(msg(), kHeadingX, y, kBlue);
                y = i16(y + kRequiresGap);
            }
            // The advances it leads to, alone or with another.
            const int16_t listed_from = y;
            // An advance is listed when this entry is one of its two prerequisites, and the other
            // prerequisite, if there is one, is named behind it. The heading for the list is drawn
            // later, at the height saved in listed_from.
            for (int16_t j = 0; j < kAdvances; ++j) {
                const int16_t j_first = g_advancePrerequisites[j][0];
                const int16_t j_second = g_advancePrerequisites[j][1];
                S(106);
                if (j_first == index) {
                    S(107);
                    call<rt_strcpy>(msg(), name_of(kListAdvances, j));
                    S(108);
                    if (j_second != kNoAdvance) {
                        cat_ds(kTxtLeadsWithOpen);
                        cat(name_of(kListAdvances, j_second));
                        cat_ds(kTxtLeadsWithClose);
                    }
                    S(109);
                    call<DrawScreenText>(msg(), kFigureColumnX, y, kLightBlue);
                    y = i16(y + kLine);
                }
                S(110);
                if (j_second == index) {
                    S(111);
                    call<rt_strcpy>(msg(), name_of(kListAdvances, j));
                    S(112);
                    if (j_first != kNoAdvance) {
                        cat_ds(kTxtLeadsAlsoOpen);
                        cat(name_of(kListAdvances, j_first));
                        cat_ds(kTxtLeadsAlsoClose);
                    }
                    S(113);
                    call<DrawScreenText>(msg(), kFigureColumnX, y, kLightBlue);
                    y = i16(y + kLine);
                }
            }
            // The units it allows, each with the human's sprite.
            S(114);
            y = i16(y + kListedGap);
            // Further columns of works start at this height, level with the first unit, although
            // the first column of works begins below the units.
            const int16_t column_top = y;
            for (int16_t u = 0; u < kUnitTypes; ++u) {
                S(115);
                if (g_unitTypes[u].requiredAdvance() != index) continue;
                // Unlike the first page, which shows nation 1's sprite, this uses the human's row:
                // nation 2 and unit 5 give (2 + 2) * 32 + 5 = 133.
                const uint16_t sprite =
                    g_mapSprites[(kFirstNationSpriteRow + human) * kSpritesPerRow + u];
                S(116);
                call<GetTileOpaqueBounds>(sprite, bounds.addr, int16_t{g_shapeTransparentColor});
                S(117);
                // The sprite is centred in a band of 32 pixels that starts 4 logical units above
                // the text line. At y = 104 the band starts at pixel 160; a sprite 20 pixels high
                // whose opaque part starts at row 6 is drawn at 160 + 6 - 6 = 160. The opaque top
                // is subtracted because DrawTile places the whole tile, not just its visible part.
                const int16_t band = to_pixels(i16(y - kSpriteBandRise));
                const int16_t high = i16(bounds.bottom() - bounds.top());
                const int16_t top = i16(band + div16(i16(kSpriteBand - high), 2) - bounds.top());
                call<DrawTile>(sprite, g_pediaPort.addr, to_pixels(kColumnX), top,
                               int16_t{g_shapeTransparentColor});
                S(118);
                call<rt_strcpy>(msg(), name_of(kListUnits, u));
                cat_ds(kTxtUnitAfter);
                call<DrawScreenText>(msg(), kUnitNameX, y, kLightRed);
                y = i16(y + kRowStep);
            }
            // The works it allows, in columns that fill the text's height.
            int16_t x = kColumnX;
            // The works carry on at the y where the units ended, and count from 1 as in
            // g_improvementTypes.
            for (int16_t k = 1; k <= kLastWork; ++k) {
                S(119);
                if (g_improvementTypes[k].requiredAdvance() != index) continue;
                S(120);
                call<DrawImprovementIconLogical>(k, x, y);
                S(121);
                call<rt_strcpy>(msg(), name_of(kListWorks, k));
                cat_ds(k >= kFirstWonder ? kTxtWonderAfter : kTxtWorksAfter);
                call<DrawScreenText>(msg(), i16(x + kColumnTextGap), y, kGreen);
                y = i16(y + kRowStep);
                S(122);
                // The check comes after the row is drawn and decides where the next one goes. With
                // the rectangle's bottom at 316 the limit is pixel 280: y = 175 gives 280 and
                // stays in the column, while 176 lies past it and starts the next column 120 units
                // to the right.
                if (t_rect.bottom() - kColumnBottomRoom < to_pixels(y)) {
                    y = column_top;
                    x = i16(x + kColumnStep);
                }
            }
            S(123);
            // The heading comes last because only now is it known whether there is something to
            // list. With no advance, unit or work listed, y is still listed_from plus the gap and
            // the heading is left out.
            if (y != listed_from + kListedGap)
                call<DrawScreenText>(ds(kTxtLeadsTo), kHeadingX, listed_from, kBlue);
            // Where the human has it from. A source byte that names no
            // nation (only a damaged saved game holds one) shows nothing.
            S(124);
            const uint8_t source = g_advanceSource[human][index];
            // The buffer still holds the last listed name, so it is emptied first. A source
            // without a text of its own then draws an empty string.
            mem_wr8(msg(), 0);
            if (source == kSourceOwn) {
                S(125);
                copy_ds(kTxtSourceOwn);
            } else if (source == kSourceRuins) {
                S(126);
                copy_ds(kTxtSourceRuins);
            } else if (source != kSourceNone && source <= kLastNation) {
                S(127);
                copy_ds(kTxtSourceFrom);
                cat(g_zanPluralNames[source].addr);
                cat_ds(kTxtSourceFromAfter);
            }
            S(128);
            // This moves the rectangle from the category's line to the line below it, so the
            // source is shown beside the picture and not in the list.
            pascal<API_OffsetRect>(n_rect.addr, 0, kSourceDrop);
            S(129);
            call<DrawTextInRect>(msg(), n_rect.addr, kCategoryAlign, kTextColour);
        }

        S(130);
        if (kind == kKindUnit) {
            const UnitTypeRecord unit = g_unitTypes[index];
            S(131);
            copy_ds(kTxtUnitRequires);
            cat(name_of(kListAdvances, unit.requiredAdvance()));
            // The addition is made before the line is drawn, so it follows the advance's name on
            // the same line.
            if (index == kGreatProjectUnit) cat_ds(kTxtUnitProject);
            call<DrawScreenText>(msg(), kFigureColumnX, y, kLightBlue);
            y = i16(y + kLine);
            S(132);
            copy_ds(kTxtUnitCost);
            cat_number(i16(unit.cost() * kCostFactor));
            cat_ds(kTxtUnitCostAfter);
            call<DrawScreenText>(msg(), kFigureColumnX, y, kLightBlue);
            y = i16(y + kLine);
            S(133);
            copy_ds(kTxtUnitAttack);
            cat_number(unit.attack());
            call<DrawScreenText>(msg(), kFigureColumnX, y, kLightRed);
            y = i16(y + kLine);
            S(134);
            copy_ds(kTxtUnitDefence);
            cat_number(unit.defence());
            call<DrawScreenText>(msg(), kFigureColumnX, y, kLightRed);
            y = i16(y + kLine);
            S(135);
            copy_ds(kTxtUnitMoves);
            cat_number(unit.moves());
            call<DrawScreenText>(msg(), kFigureColumnX, y, kBlack);
            y = i16(y + kLine);
        }

        S(136);
        // The second page is drawn completely in the port and copied in one go, so the window
        // keeps showing the first page until then.
        call_c(at(0x1068'1B4E, FR_CopyPortToWindow), CopyPortToWindow, g_pediaPort.addr, window,
               rect, rect);
        S(137);
        call<SetCurrentPort>(window);
        S(138);
        // This answer is not looked at; whatever it is, the page closes.
        call<RunPediaModalLoop>(window, result.addr);
    }

    // Closing: the window's own colours and font, the master palette as it
    // was, the rectangle grey again and the page's port closed.
    S(139);
    call<SetForeColor>(int16_t{g_monoDrawColor});
    S(140);
    call<SetBackColorIndex>(int16_t{g_uiColors[0]});
    S(141);
    call<TextFont>(kDefaultFont);
    S(142);
    call<TextSize>(kDefaultSize);
    S(143);
    // The window is made current before the page's port is closed, so that the closed port is not
    // left as the current one.
    call<SetCurrentPort>(window);
    S(144);
    call<SetBackColorIndex>(int16_t{g_uiColors[0]});
    S(145);
    // Takes back the PushPalette from the start, and with it the page's and the picture's colours.
    call<PopPalette>();
    S(146);
    // Fills the rectangle in the window itself, not in the port, and so wipes the page off the
    // screen.
    pascal<API_FillRect>(wp.dc().get(), rect, g_hGrayBrush.get());
    S(147);
    g_pediaPortOpen = 0;
    S(148);
    // Last, because the steps before it no longer need the port and the flag already says that it
    // is gone.
    call<GR_PortClose>(g_pediaPort.addr);
}
