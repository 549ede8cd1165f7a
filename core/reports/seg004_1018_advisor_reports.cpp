// The military, science and trade advisors' reports of one nation: units in
// service and in production with a second page of casualties, the research
// bar with the known advances, and each city's trade with the nation's
// income, research pace and upkeep of works.
#include "core/draw_port.h"
#include "core/game_rules.h"
#include "core/gen/seg/cities/seg007_1030.h"
#include "core/gen/seg/cities/seg008_1038.h"
#include "core/gen/seg/cities/seg047_1170.h"
#include "core/gen/seg/reports/seg004_1018.h"
#include "core/gen/seg/shell/seg027_10D0.h"
#include "core/gen/seg/shell/seg028_10D8.h"
#include "core/gen/seg/shell/seg054_11A8.h"
#include "core/gen/seg/shell/seg058_11C8.h"
#include "core/gen/seg/shell/seg059_11D0.h"
#include "core/gen/seg/shell/seg062_11E8.h"
#include "core/gen/seg/shell/seg064_11F8.h"
#include "core/gen/seg/shell/seg069_1220.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/reports/report_frame.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg004_1018_advisor_reports_cpp {

using game_rules::kAdvances;
using game_rules::kCitySlots;
using game_rules::kFreeSlot;
using game_rules::kNations;
using game_rules::kUnitTypes;

// String lists: the report titles, advance, improvement and unit names.
constexpr int16_t kTitleList = 138;
// GetIndCString gets the loop index itself for advances and units, both from 0, but for
// improvements the works number k, which starts at 1. Keep each list's own base when changing a
// loop.
constexpr int16_t kAdvanceList = 130;
constexpr int16_t kImprovementList = 131;
constexpr int16_t kUnitList = 132;
constexpr int16_t kTitleMilitary = 1;
constexpr int16_t kTitleTrade = 4;
constexpr int16_t kTitleScience = 5;
constexpr int16_t kTitleCasualties = 6;

// EGA colour numbers, and the light colours of the nations from 16.
constexpr int16_t kBlue = 1;
constexpr int16_t kGreen = 2;
constexpr int16_t kRed = 4;
constexpr int16_t kDarkGrey = 8;
// The nation columns of the casualties page take kNationColours + n, so nation 3 is drawn in
// colour 19. Colours below 16 never stand for a nation here.
constexpr int16_t kLightBlue = 9;
constexpr int16_t kLightGreen = 10;
constexpr int16_t kLightCyan = 11;
constexpr int16_t kLightRed = 12;
constexpr int16_t kYellow = 14;
constexpr int16_t kWhite = 15;
constexpr int16_t kNationColours = 16;

// The advisors' portraits, at port pixels.
constexpr int16_t kAdvisorMilitary = 0;
constexpr int16_t kAdvisorTrade = 1;
constexpr int16_t kAdvisorScience = 3;
// These are port pixels, whereas text, lines and bars take logical coordinates. The port is 512
// pixels wide for 320 logical units, so x 454 is about logical 283, and the 53-pixel box ends at
// 507, inside the port.
constexpr int16_t kPortraitX = 454;
constexpr int16_t kPortraitY = 5;

constexpr int16_t kRadix = 10;
constexpr int16_t kScaleNum = 3;
constexpr int16_t kScaleDen = 4;
// Sprite number = 64 + 32 * nation + unit type: type 5 of nation 2 is 64 + 64 + 5 = 133.
constexpr int16_t kNationSprites = 64;
constexpr int16_t kSpritesPerNation = 32;

// The military report's rows.
constexpr int16_t kUnitsTop = 32;
constexpr int16_t kUnitRowStep = 9;
constexpr int16_t kRuleLeft = 44;
constexpr int16_t kUnitRuleRight = 282;
// Successive rows take these two x positions in turn, which staggers the sprites although the rows
// are only 9 or 7 units apart.
constexpr int16_t kSpriteX[2] = {2, 24};
constexpr int16_t kSpriteRaise = 5;
constexpr int16_t kStatsX = 120;
constexpr int16_t kActiveX = 168;
constexpr int16_t kBuildingX = 220;
// Offsets in the data segment, made into addresses by ds(). The figures are appended between them,
// so the order of the calls sets the layout of the printed line.
constexpr uint16_t kTxtStatsOpen = 0x0165;
constexpr uint16_t kTxtAttackAfter = 0x0167;
constexpr uint16_t kTxtDefenceAfter = 0x0169;
constexpr uint16_t kTxtStatsClose = 0x016B;
constexpr uint16_t kTxtActive = 0x016D;
constexpr uint16_t kTxtBuilding = 0x0175;

// The casualties page.
constexpr int16_t kLostTop = 28;
constexpr int16_t kLostRowStep = 7;
constexpr int16_t kLostRuleRight = 319;
constexpr int16_t kLostTypes = kUnitTypes - 1;  // the last type is never listed
// The reporting nation's losses stand in a fixed column at 104, inside the frame that runs from
// 100 to 118. The other nations follow from 132, 28 apart.
constexpr int16_t kOwnLossX = 104;
constexpr int16_t kOtherLossX = 132;
constexpr int16_t kLossColumnStep = 28;
constexpr int16_t kOwnFrameX = 100;
constexpr int16_t kOwnFrameTop = 25;
constexpr int16_t kOwnFrameWidth = 18;

// The science report.
constexpr int16_t kCostBase = 6;
constexpr int16_t kCostFloor = 11;
// The span is 304 logical units counted in eighths (304 * 8 = 2432), the same 304 that limits the
// bar's width.
constexpr int16_t kSpacingSpan = 2432;
constexpr int16_t kSpacingMax = 64;
constexpr int16_t kBarMin = 8;
constexpr int16_t kBarMax = 304;
constexpr int16_t kBarPortraitBelow = 240;
constexpr int16_t kBarTop = 27;
constexpr int16_t kBarHeight = 18;
constexpr int16_t kCentreX = 160;
constexpr int16_t kMarkSprite = 12;
constexpr int16_t kMarkY = 36;
constexpr int16_t kMarkRightmost = 295;
constexpr int16_t kTargetY = 29;
constexpr uint16_t kTxtTarget = 0x0158;
constexpr int16_t kAdvancesTop = 48;
constexpr int16_t kAdvanceColumns = 3;
constexpr int16_t kAdvanceColumnStep = 100;
constexpr int16_t kAdvanceLeft = 8;
constexpr int16_t kAdvanceRowStep = 7;
constexpr int16_t kAdvancesBottom = 192;
// Only the low three bits of an advance's discoverer entry are compared with the nation number.
constexpr int16_t kDiscovererBits = 7;

// The trade report.
constexpr int16_t kUpkeepDiscount = 2;  // the works whose upkeep the report figures itself
constexpr int16_t kDiscountAdvanceA = 34;
constexpr int16_t kDiscountAdvanceB = 37;
constexpr int16_t kLastWorks = 24;
constexpr int16_t kTradeTop = 40;
constexpr int16_t kTradeHeadingY = 32;
// A city due below this y starts a new page. Rows run from 40 in steps of 8, so the last is at 152
// and a page holds 15 cities, which leaves room for the income and pace lines under them.
constexpr int16_t kTradeLastRow = 159;
constexpr int16_t kTradeDrawnTo = 179;
constexpr int16_t kTradeRowStep = 8;
constexpr int16_t kCityNameX = 16;
// A name starting at 16 and cut to 62 units ends by 78, just short of the trade figures at 80.
constexpr int16_t kCityNameWidth = 62;
constexpr int16_t kCityTradeX = 80;
constexpr int16_t kLeftColumnX = 8;
constexpr int16_t kRightColumnX = 160;
constexpr int16_t kIncomeBelow = 4;
constexpr int16_t kPaceBelow = 12;
constexpr int16_t kPaceWonder = 20;
constexpr int16_t kPaceYearMiddle = 0;
constexpr int16_t kPaceYearLate = 1750;
constexpr uint8_t kDisorder = 0x01;
constexpr uint16_t kTxtCities = 0x0184;
constexpr uint16_t kTxtDisorder = 0x018F;
constexpr uint16_t kTxtLuxuryAfter = 0x019A;
constexpr uint16_t kTxtTaxAfter = 0x019D;
constexpr uint16_t kTxtScienceAfter = 0x01A0;
constexpr uint16_t kTxtIncomeBefore = 0x01A2;
constexpr uint16_t kTxtIncomeAfter = 0x01B1;
constexpr uint16_t kTxtPaceBefore = 0x01B3;
constexpr uint16_t kTxtPaceAfter = 0x01C1;
constexpr uint16_t kTxtUpkeep = 0x01C8;
constexpr uint16_t kTxtCountAfter = 0x01DA;
constexpr uint16_t kTxtNameAfter = 0x01DC;
constexpr uint16_t kTxtCostAfter = 0x01DF;
constexpr uint16_t kTxtTotalBefore = 0x01E1;
constexpr uint16_t kTxtTotalAfter = 0x01EE;

// The whole page P, in port pixels.
constexpr int16_t kRectAt = -10;

uint32_t msg() {
    return g_messageText.addr;
}
// Appends only. The message must first be emptied with a zero byte or begun with rt_strcpy, or the
// line before it is printed again in front.
void text(uint32_t at) {
    call<rt_strcat>(msg(), at);
}
// The digits go to a buffer of their own first because rt_itoa writes from the start of its target
// and would overwrite the text already composed in the message.
void number(int16_t n) {
    call<rt_itoa>(n, g_numberTextBuffer.addr, kRadix);
    call<rt_strcat>(msg(), g_numberTextBuffer.addr);
}
uint32_t title(int16_t n) {
    return call<GetIndCString>(kTitleList, n);
}
// Works are numbered from 1 and works k is bit k - 1, so k = 2 tests mask 2 and k = 24 tests bit
// 23. k must lie in 1 to 32, as any other value makes the shift undefined.
bool has_works(const CityRecord &c, int16_t k) {
    return (c.improvements() & (uint32_t{1} << (k - 1))) != 0;
}
// The lower limit is tested first, so with lo above hi a value under lo still gives lo.
int16_t clamp(int16_t v, int16_t lo, int16_t hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// An advisor's portrait on the report's port, while that port is open: the
// portrait takes its colours into the port's own colour table.
void draw_portrait(int16_t advisor) {
    if (report_frame::opened().port)
        call<DrawAdvisorPortrait>(g_reportPort.addr, advisor, kPortraitX, kPortraitY);
}

// The page so far to the window and the player's key or click, while the
// report window is open.
void show_page(const RectRecord &rect) {
    // The two flags are tested apart: with the window open but no port, nothing is copied, yet the
    // player is still waited for.
    const report_frame::Opened o = report_frame::opened();
    rect_set(rect, 0, 0, report_frame::kWidth, report_frame::kHeight);
    if (o.dialog && o.port)
        call<CopyPortToWindow>(g_reportPort.addr, g_reportWindow.get(), rect.addr, rect.addr);
    if (o.dialog) call<WaitForKeyOrClick>();
}

}  // namespace seg004_1018_advisor_reports_cpp

// 1018:03F0 ShowScienceReport
void ShowScienceReport(uint32_t site, int16_t nation) {
    auto [f, S] = open_frame<FR_ShowScienceReport>(site);
    using namespace seg004_1018_advisor_reports_cpp;

    S(1);
    // The path from here to CloseReportScreen has no early return. An exit added between them
    // would have to close the report too.
    call<OpenReportScreenWithHeader>(title(kTitleScience), kBlue);

    // The cost of the next advance.
    S(2);
    const int16_t techs = g_zanTechCount[nation];
    // The factor per known advance is the larger of bonus + 2 * difficulty + 6 and 11 - techs, so
    // the second counts only while few advances are known. With bonus 0, difficulty 2 and 3
    // advances it is max(10, 8) = 10, the cost 30, and from year 0 on 60. With no advances the
    // cost is 0.
    int16_t k = i16(g_researchCostLeaderBonus + 2 * g_difficultyLevel + kCostBase);
    if (i16(kCostFloor - techs) > k) k = i16(kCostFloor - techs);
    int16_t cost = i16(k * techs);
    if (g_gameYear >= 0) cost = i16(cost * 2);

    // The bar: one step of s eighths for each point of the cost.
    S(3);
    // Cost 60 gives s = 2432 / 61 = 39, that is 4 7/8 units a point, and a width of 60 * 39 / 8 +
    // 8 = 300. The test for 0 guards the division, and the limit of 1 keeps a step for costs so
    // high that the quotient is 0.
    const int16_t steps = i16(cost + 1);
    int16_t s = steps == 0 ? kSpacingMax : div16(kSpacingSpan, steps);
    s = clamp(s, 1, kSpacingMax);
    const int16_t width = clamp(i16(div16(i16(cost * s), 8) + 8), kBarMin, kBarMax);
    const int16_t x0 = i16(kCentreX - div16(width, 2));
    S(4);
    // A wide bar would run into the portrait: one of 300 reaches logical 310, while the portrait
    // begins near 283. Cost 28 gives width 232 and shows the advisor, cost 29 gives 240 and does
    // not.
    if (width < kBarPortraitBelow) draw_portrait(kAdvisorScience);
    S(5);
    call_c(at(0x1018'051A, FR_FillRectLogical), FillRectLogical, g_pScreenPort.get(), x0, kBarTop,
           width, kBarHeight, kLightBlue);
    S(6);
    // Limiting the progress to the cost keeps the marks on the bar. At cost 0 none are drawn.
    const int16_t progress = clamp(g_zanResearchProgress[nation], 0, cost);
    for (int16_t i = 0; i < progress; ++i) {
        S(7);
        // Multiplying before dividing by 8 keeps the fraction from adding up as an error: at s =
        // 39 the marks lie 4, 9 and 14 units along. The right limit bites on wide bars, where at
        // cost 60 the last mark would fall at 10 + 287 = 297 and is moved to 295.
        int16_t x = i16(x0 + div16(i16(i * s), 8));
        if (x < x0) x = x0;
        if (x > kMarkRightmost) x = kMarkRightmost;
        call_c(at(0x1018'0548, FR_DrawMapSprite), DrawMapSprite, kMarkSprite, x, kMarkY);
    }
    S(8);
    // A target of -1 means none is chosen, and it must not reach the name lookup.
    if (g_researchTarget != -1) {
        S(9);
        call<rt_strcpy>(msg(), ds(kTxtTarget));
        S(10);
        text(call<GetIndCString>(kAdvanceList, g_researchTarget.get()));
        S(11);
        call_c(at(0x1018'05CD, FR_DrawCenteredShadowedScreenText), DrawCenteredShadowedScreenText,
               msg(), kCentreX, kTargetY, kWhite);
    }

    // The known advances in three columns, the nation's own discoveries
    // brighter.
    S(12);
    int16_t y = kAdvancesTop;
    int16_t listed = 0;
    for (int16_t a = 0; a < kAdvances; ++a) {
        S(13);
        if (call<PlayerKnowsAdvance>(nation, a) == 0) continue;
        S(14);
        const int16_t colour =
            (g_advanceFirstDiscoverer[a] & kDiscovererBits) == nation ? kWhite : kLightCyan;
        // The column comes from the count of names already listed, not from the advance's number,
        // so unknown advances leave no gaps. The columns start at 8, 108 and 208.
        const int16_t x = i16(kAdvanceLeft + kAdvanceColumnStep * mod16(listed, kAdvanceColumns));
        call_c(at(0x1018'0645, FR_DrawScreenText), DrawScreenText,
               call<GetIndCString>(kAdvanceList, a), x, y, colour);
        S(15);
        ++listed;
        // y moves on only after a full row of three. The last row that fits is at 188, so the list
        // stops after 21 rows, or 63 names.
        if (mod16(listed, kAdvanceColumns) == 0) y = i16(y + kAdvanceRowStep);
        if (y > kAdvancesBottom) break;
    }
    S(16);
    call<CloseReportScreen>();
}

// 1018:067B ShowMilitaryReport
void ShowMilitaryReport(uint32_t site, int16_t nation) {
    auto [f, S] = open_frame<FR_ShowMilitaryReport>(site);
    using namespace seg004_1018_advisor_reports_cpp;
    const RectRecord rect = f.local_record<RectRecord>(kRectAt);

    S(1);
    // The 3/4 scale serves the unit sprites of both pages. It is put back to 1/1 for the portrait
    // and again at the end, so that later drawing does not inherit it.
    call<SetTileScale>(kScaleNum, kScaleDen);
    S(2);
    call<OpenReportScreenWithHeader>(title(kTitleMilitary), kBlue);
    S(3);
    int16_t y = kUnitsTop;
    int16_t alternate = 0;
    for (int16_t t = 0; t < kUnitTypes; ++t) {
        S(4);
        const int16_t active = g_activeUnits[nation][t];
        const int16_t building = g_unitsInProduction[nation][t];
        // A type gets a row if it has units in service or in production. A count of zero then just
        // leaves its column blank.
        if (active <= 0 && building <= 0) continue;
        S(5);
        call_c(at(0x1018'0708, FR_DrawScreenLine), DrawScreenLine, kRuleLeft, i16(y - 2),
               kUnitRuleRight, i16(y - 2), kLightBlue);
        S(6);
        call_c(at(0x1018'0732, FR_DrawMapSprite), DrawMapSprite,
               i16(kNationSprites + kSpritesPerNation * nation + t), kSpriteX[alternate],
               i16(y - kSpriteRaise));
        S(7);
        call_c(at(0x1018'074D, FR_DrawScreenText), DrawScreenText,
               call<GetIndCString>(kUnitList, t), kRuleLeft, y, kWhite);
        S(8);
        const UnitTypeRecord type = g_unitTypes[t];
        call<rt_strcpy>(msg(), ds(kTxtStatsOpen));
        number(type.attack());
        text(ds(kTxtAttackAfter));
        number(type.defence());
        text(ds(kTxtDefenceAfter));
        number(type.moves());
        text(ds(kTxtStatsClose));
        S(9);
        call_c(at(0x1018'0835, FR_DrawScreenText), DrawScreenText, msg(), kStatsX, y, kLightCyan);
        S(10);
        if (active != 0) {
            S(11);
            // The message still holds the attack, defence and moves text, and number() appends, so
            // it is emptied first.
            mem_wr8(msg(), 0);
            number(active);
            text(ds(kTxtActive));
            S(12);
            call<DrawScreenText>(msg(), kActiveX, y, kWhite);
        }
        S(13);
        if (building != 0) {
            S(14);
            mem_wr8(msg(), 0);
            number(building);
            text(ds(kTxtBuilding));
            S(15);
            call_c(at(0x1018'0935, FR_DrawScreenText), DrawScreenText, msg(), kBuildingX, y,
                   kLightCyan);
        }
        S(16);
        y = i16(y + kUnitRowStep);
        alternate ^= 1;
    }
    S(17);
    call<SetTileScale>(1, 1);
    S(18);
    draw_portrait(kAdvisorMilitary);
    S(19);
    call<SetTileScale>(kScaleNum, kScaleDen);
    S(20);
    show_page(rect);
    // The first page must be shown and answered here, because DrawCasualtyReport draws the next
    // one into the same port. That second page has no show_page of its own: CloseReportScreen
    // shows it and waits.
    S(21);
    call<DrawCasualtyReport>(nation);
    S(22);
    call<CloseReportScreen>();
    S(23);
    call<SetTileScale>(1, 1);
}

// 1018:09CC DrawCasualtyReport: the units of each type lost by every
// nation, the reporting nation's column framed; barbarian losses show a
// row without a column.
void DrawCasualtyReport(uint32_t site, int16_t nation) {
    auto [f, S] = open_frame<FR_DrawCasualtyReport>(site);
    using namespace seg004_1018_advisor_reports_cpp;

    S(1);
    // Only the header is drawn anew. The window, the port and the 3/4 sprite scale are those
    // ShowMilitaryReport has set up, so this routine relies on being called between its opening
    // and closing.
    call<DrawReportHeader>(title(kTitleCasualties), kRed);
    S(2);
    int16_t y = kLostTop;
    int16_t alternate = 0;
    for (int16_t t = 0; t < kLostTypes; ++t) {
        S(3);
        // Nation 0 is counted here but not in the column loop below, which starts at 1. A type
        // lost only by nation 0 therefore has its rule, sprite and name but no figure.
        bool lost = false;
        for (int16_t n = 0; n < kNations; ++n)
            if (g_unitsLost[n][t] != 0) lost = true;
        if (!lost) continue;
        S(4);
        call_c(at(0x1018'0A4D, FR_DrawScreenLine), DrawScreenLine, kRuleLeft, i16(y - 1),
               kLostRuleRight, i16(y - 1), kDarkGrey);
        S(5);
        call_c(at(0x1018'0A78, FR_DrawMapSprite), DrawMapSprite,
               i16(kNationSprites + kSpritesPerNation * nation + t), kSpriteX[alternate],
               i16(y - kSpriteRaise));
        S(6);
        call_c(at(0x1018'0A95, FR_DrawScreenText), DrawScreenText,
               call<GetIndCString>(kUnitList, t), kRuleLeft, y, kWhite);
        S(7);
        if (g_unitsLost[nation][t] != 0) {
            S(8);
            // rt_itoa writes straight into the message, replacing the former text, so it needs no
            // clearing.
            call<rt_itoa>(g_unitsLost[nation][t].get(), msg(), kRadix);
            S(9);
            call<DrawScreenText>(msg(), kOwnLossX, y, kLightRed);
        }
        int16_t x = kOtherLossX;
        for (int16_t n = 1; n < kNations; ++n) {
            S(10);
            // The reporting nation is skipped without moving x, which closes the gap: for nation
            // 3, nations 1, 2 and 4 stand at 132, 160 and 188.
            if (n == nation) continue;
            S(11);
            if (g_unitsLost[n][t] != 0) {
                S(12);
                call<rt_itoa>(g_unitsLost[n][t].get(), msg(), kRadix);
                S(13);
                call_c(at(0x1018'0B8A, FR_DrawScreenText), DrawScreenText, msg(), x, y,
                       i16(kNationColours + n));
            }
            // x moves on even when the nation lost none of this type, so that each nation keeps
            // its column from row to row.
            x = i16(x + kLossColumnStep);
        }
        S(14);
        y = i16(y + kLostRowStep);
        alternate ^= 1;
    }
    S(15);
    // Drawn last because its height depends on where the rows ended: y is already one step past
    // the last row. The colour follows the human player, not the nation reported.
    const int16_t frame = g_monochromeMode != 0 ? kWhite : i16(kNationColours + g_humanPlayer);
    call_c(at(0x1018'0BD4, FR_FrameRectLogical), FrameRectLogical, kOwnFrameX, kOwnFrameTop,
           kOwnFrameWidth, i16(y - kOwnFrameTop), frame);
}

// 1018:0BE0 ShowTradeReport: the figures of the nation's cities; the
// wonder and the research pace are always the human's.
void ShowTradeReport(uint32_t site, int16_t nation) {
    auto [f, S] = open_frame<FR_ShowTradeReport>(site);
    using namespace seg004_1018_advisor_reports_cpp;
    const RectRecord rect = f.local_record<RectRecord>(kRectAt);

    S(1);
    // An extra upkeep for works 2, the same for every city: half the difficulty, rounded down,
    // plus the results of the two advance checks. At difficulty 3 with both checks returning 1 it
    // is 1 + 1 + 1 = 3.
    const int16_t u2 =
        i16(div16(g_difficultyLevel, 2) + call<PlayerKnowsAdvance>(nation, kDiscountAdvanceA) +
            call<PlayerKnowsAdvance>(nation, kDiscountAdvanceB));
    S(2);
    call<OpenReportScreenWithHeader>(title(kTitleTrade), kGreen);
    S(3);
    draw_portrait(kAdvisorTrade);
    S(4);
    call<DrawScreenText>(ds(kTxtCities), kLeftColumnX, kTradeHeadingY, kWhite);

    // Upkeep by works 2 to 24 (entry k - 1), taxes and science.
    S(5);
    // The sums gather over all the nation's cities and all pages, and are listed only after the
    // city loop. Entry 0 stays unused, as the works begin at 2.
    int16_t upkeep[kLastWorks] = {};
    int16_t taxes = 0;
    int16_t science = 0;
    int16_t y = kTradeTop;
    for (int16_t c = 0; c < kCitySlots; ++c) {
        S(6);
        const CityRecord city = g_cities[c];
        if (city.status() == kFreeSlot || city.owner() != nation) continue;
        S(7);
        // Tested before a city is drawn, not after, so a page is turned only when another city
        // follows. Exactly 15 cities stay on one page, with the totals below them.
        if (y > kTradeLastRow) {
            show_page(rect);
            S(8);
            call<DrawReportHeader>(title(kTitleTrade), kGreen);
            y = kTradeTop;
        }
        S(9);
        // Must come before the figures are read: the luxury, tax and science globals carry no city
        // index, so they stand for city c only once it has been processed.
        call_c(at(0x1018'0D25, FR_ProcessCity), ProcessCity, c, int16_t{-1});
        S(10);
        if (y <= kTradeDrawnTo) {
            S(11);
            mem_wr8(msg(), 0);
            call<AppendCityName>(c);
            S(12);
            call<TruncateStringToLogicalWidth>(msg(), kCityNameWidth);
            S(13);
            call<DrawShadowedScreenText>(msg(), kCityNameX, y, kWhite);
        }
        S(14);
        // A city in disorder adds nothing to the taxes or science, but its works are still counted
        // in the upkeep below.
        if ((city.status() & kDisorder) != 0) {
            S(15);
            if (y <= kTradeDrawnTo)
                call_c(at(0x1018'0DA8, FR_DrawScreenText), DrawScreenText, ds(kTxtDisorder),
                       kCityTradeX, y, kRed);
        } else {
            S(16);
            mem_wr8(msg(), 0);
            number(g_cityLuxury);
            text(ds(kTxtLuxuryAfter));
            number(g_cityTax);
            text(ds(kTxtTaxAfter));
            number(g_cityScience);
            text(ds(kTxtScienceAfter));
            S(17);
            if (y <= kTradeDrawnTo) call<DrawScreenText>(msg(), kCityTradeX, y, kLightGreen);
            S(18);
            // These sums feed the income and pace lines. Luxury is only printed.
            taxes = i16(taxes + g_cityTax);
            science = i16(science + g_cityScience);
        }
        S(19);
        y = i16(y + kTradeRowStep);
        S(20);
        if (has_works(city, kUpkeepDiscount))
            upkeep[1] = i16(upkeep[1] + g_improvementTypes[kUpkeepDiscount].upkeep() + u2);
        for (int16_t k = kUpkeepDiscount + 1; k <= kLastWorks; ++k) {
            S(21);
            if (has_works(city, k))
                upkeep[k - 1] = i16(upkeep[k - 1] + g_improvementTypes[k].upkeep());
        }
    }

    // The nation's income and research pace.
    S(22);
    // The income is the taxes alone. The upkeep is not subtracted but totalled in the right
    // column.
    call<rt_strcpy>(msg(), ds(kTxtIncomeBefore));
    number(taxes);
    text(ds(kTxtIncomeAfter));
    S(23);
    call<DrawScreenText>(msg(), kLeftColumnX, i16(y + kIncomeBelow), kLightGreen);
    S(24);
    const int16_t human = g_humanPlayer;
    if (call<ZanHasActiveWonder>(human, kPaceWonder) != 0)
        science = i16(science + div16(science, 2));
    S(25);
    // Zero science would divide by zero, so the pace line is then left out.
    if (science != 0 && y <= kTradeDrawnTo) {
        S(26);
        const int16_t era = g_gameYear < kPaceYearMiddle ? 1 : g_gameYear < kPaceYearLate ? 2 : 3;
        // In the year 1000 the era is 2: with 20 advances, difficulty 2 and science 40 the pace is
        // 2 * 20 * 10 / 40 = 10. The division drops any remainder.
        const int16_t pace = div16(
            i16(era * g_zanTechCount[human] * i16(2 * g_difficultyLevel + kCostBase)), science);
        call<rt_strcpy>(msg(), ds(kTxtPaceBefore));
        number(pace);
        text(ds(kTxtPaceAfter));
        S(27);
        call<DrawScreenText>(msg(), kLeftColumnX, i16(y + kPaceBelow), kLightGreen);
    }

    // The upkeep of the works.
    S(28);
    call<DrawScreenText>(ds(kTxtUpkeep), kRightColumnX, kTradeHeadingY, kWhite);
    S(29);
    // y is used again for the right column, so the income and pace lines, placed below the last
    // city, must be drawn before this.
    y = kTradeTop;
    int16_t total = 0;
    for (int16_t k = kUpkeepDiscount; k <= kLastWorks; ++k) {
        S(30);
        const int16_t cost = upkeep[k - 1];
        // Skipping a zero cost also guards the division below: for works other than 2 the cost is
        // the count times the table's upkeep, so a cost that is not zero means a divisor that is
        // not zero.
        if (cost == 0) continue;
        S(31);
        const int16_t table = g_improvementTypes[k].upkeep();
        // With no discount of its own (u2 0) the works' count is taken from
        // the table's upkeep, which then is all their cost.
        const int16_t each = k != kUpkeepDiscount ? table : u2 != 0 ? u2 : i16(table + u2);
        mem_wr8(msg(), 0);
        // The count of cities is won back from the cost: three cities with works of upkeep 2 add
        // up to 6, and 6 / 2 = 3.
        number(div16(cost, each));
        text(ds(kTxtCountAfter));
        text(call<GetIndCString>(kImprovementList, k));
        text(ds(kTxtNameAfter));
        number(cost);
        text(ds(kTxtCostAfter));
        S(32);
        // This list does not turn pages. Rows below 179 are not drawn, which leaves 18 from y 40
        // to 176, but their cost still goes into the total.
        if (y <= kTradeDrawnTo) call<DrawScreenText>(msg(), kRightColumnX, y, kYellow);
        S(33);
        y = i16(y + kTradeRowStep);
        total = i16(total + cost);
    }
    S(34);
    call<rt_strcpy>(msg(), ds(kTxtTotalBefore));
    number(total);
    text(ds(kTxtTotalAfter));
    S(35);
    call<DrawScreenText>(msg(), kRightColumnX, i16(y + kIncomeBelow), kYellow);
    S(36);
    // The closing shows the last page, with the totals, and waits for the player, so no show_page
    // comes before it.
    call<CloseReportScreen>();
}
