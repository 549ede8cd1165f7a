// The advisors' reports on the nations and their cities: the intelligence
// report with a button per known nation that opens its dossier, the dossier
// itself (also shown from inside another report), the attitude survey of
// the cities' citizens with its percentages, and the city status report.
#include "core/draw_port.h"
#include "core/game_rules.h"
#include "core/gen/seg/cities/seg007_1030.h"
#include "core/gen/seg/cities/seg008_1038.h"
#include "core/gen/seg/cities/seg047_1170.h"
#include "core/gen/seg/map/seg034_1108.h"
#include "core/gen/seg/reports/seg004_1018.h"
#include "core/gen/seg/shell/seg002_1008.h"
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg027_10D0.h"
#include "core/gen/seg/shell/seg028_10D8.h"
#include "core/gen/seg/shell/seg054_11A8.h"
#include "core/gen/seg/shell/seg058_11C8.h"
#include "core/gen/seg/shell/seg059_11D0.h"
#include "core/gen/seg/shell/seg062_11E8.h"
#include "core/gen/seg/shell/seg064_11F8.h"
#include "core/gen/seg/units/seg063_11F0.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/reports/report_frame.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg004_1018_nation_reports_cpp {

using game_rules::kAdvances;
using game_rules::kCitySlots;
using game_rules::kFreeSlot;
using game_rules::kNations;

// These are list numbers passed to GetIndCString. The kTitle values below are entries in the title
// list, while the advance, improvement, unit and government lists are indexed directly by the
// game's own numbers for those things.
constexpr int16_t kTitleList = 138;
constexpr int16_t kAdvanceList = 130;
constexpr int16_t kImprovementList = 131;
constexpr int16_t kUnitList = 132;
constexpr int16_t kGovernmentList = 141;
constexpr int16_t kTitleCityStatus = 0;
constexpr int16_t kTitleIntelligence = 2;
constexpr int16_t kTitleAttitude = 3;

constexpr int16_t kBlack = 0;
constexpr int16_t kLightGrey = 7;
constexpr int16_t kDarkGrey = 8;
constexpr int16_t kLightBlue = 9;
constexpr int16_t kLightCyan = 11;
constexpr int16_t kLightRed = 12;
constexpr int16_t kWhite = 15;
// A nation's text colour is this base plus its number, so nation 3 is drawn in colour 19.
constexpr int16_t kNationColours = 16;
constexpr int16_t kRadix = 10;

// Bits of one g_diplomacyStatus entry. War has no bit of its own: the reports take it as contact
// without peace, so 0x01 alone reads as war and 0x03 as peace. kPeaceKind matters only beside
// kPeace, where it picks between two wordings.
constexpr uint16_t kContact = 0x01;
constexpr uint16_t kPeace = 0x02;
constexpr uint16_t kPeaceKind = 0x04;
constexpr uint16_t kEmbassy = 0x40;
// Bit 0 of a city's improvements word. Improvement k sits in bit k - 1, the same numbering the
// attitude survey uses for its icons.
constexpr uint32_t kPalaceBit = 0x01;

// The intelligence report.
constexpr int16_t kIntelTop = 32;
// One row holds three text lines of kIntelLineStep: the name and figures, then two lines of
// relations. A change here must also reach the buttons and the click test, which are both computed
// from this step.
constexpr int16_t kIntelRowStep = 24;
constexpr int16_t kIntelRuleLeft = 4;
constexpr int16_t kIntelRuleRight = 316;
constexpr int16_t kIntelNameX = 8;
constexpr int16_t kIntelFiguresX = 160;
constexpr int16_t kIntelNoEmbassyX = 96;
constexpr int16_t kIntelLineStep = 8;
constexpr int16_t kRelationLeft = 16;
constexpr int16_t kRelationWidest = 240;
// With this step and kRelationWidest, relations stand at x 16, 112 and 208. The next would be at
// 304, which is past 240 and so wraps to a new line.
constexpr int16_t kRelationStep = 96;
constexpr int16_t kButtonLeft = 281;
constexpr int16_t kButtonRight = 318;
constexpr int16_t kButtonTop = 44;
constexpr int16_t kButtonBottom = 53;
constexpr int16_t kClickRowsFrom = 282;  // a click left of the buttons ends the report
// Lies four pixels above the first row's text at 32, so row r takes clicks from 28 + 24r to 51 +
// 24r.
constexpr int16_t kClickRowsTop = 28;
// The highest difficulty level at which unit counts are shown, both here and in the dossier:
// levels 0 and 1 show them, 2 and above do not.
constexpr int16_t kDifficultyShowsUnits = 1;
constexpr int16_t kCursorArrow = 129;
constexpr uint16_t kTxtNoEmbassy = 0x01F0;
constexpr uint16_t kTxtPluralAfter = 0x0208;
constexpr uint16_t kTxtGovernmentAfter = 0x020B;
constexpr uint16_t kTxtGoldAfter = 0x020E;
constexpr uint16_t kTxtUnitsBefore = 0x0210;
constexpr uint16_t kTxtUnitsAfter = 0x0213;
constexpr uint16_t kTxtPeaceAllied = 0x021B;
constexpr uint16_t kTxtPeacePlain = 0x0224;
constexpr uint16_t kTxtWar = 0x022C;
constexpr uint16_t kTxtButton = 0x0232;

// The dossier.
constexpr int16_t kDossierTop = 32;
constexpr int16_t kLabelX = 16;
constexpr int16_t kLineX = 24;
constexpr int16_t kDossierLineStep = 8;
constexpr int16_t kDossierTitleStep = 12;
constexpr int16_t kDossierGap = 4;
constexpr int16_t kDossierFoot = 191;
constexpr int16_t kTraits = 3;
constexpr uint16_t kTxtDossierTitle = 0x0237;
constexpr uint16_t kTxtLeader = 0x0245;
constexpr uint16_t kTxtTitleName = 0x024E;
// Indexed by the same trait number as disposition() and kept parallel to kTxtTraitMinus, so entry
// w of both arrays must describe the two sides of one trait.
constexpr uint16_t kTxtTraitPlus[kTraits] = {0x0250, 0x0264, 0x0281};
constexpr uint16_t kTxtTraitMinus[kTraits] = {0x025B, 0x0273, 0x028B};
constexpr uint16_t kTxtCapital = 0x0298;
constexpr uint16_t kTxtGovernment = 0x02A2;
constexpr uint16_t kTxtTreasury = 0x02AF;
constexpr uint16_t kTxtGold = 0x02BA;
constexpr uint16_t kTxtMilitary = 0x02BC;
constexpr uint16_t kTxtUnits = 0x02C7;
constexpr uint16_t kTxtRelations = 0x02CF;
constexpr uint16_t kTxtRelationOpen = 0x02E0;
constexpr uint16_t kTxtRelationPeace = 0x02E4;
constexpr uint16_t kTxtRelationWar = 0x02EA;
constexpr uint16_t kTxtRelationWith = 0x02EE;
constexpr uint16_t kTxtRelationClose = 0x02F9;
constexpr uint16_t kTxtAdvances = 0x02FB;

// The attitude survey.
constexpr int16_t kAttitudeColour = 9;
constexpr int16_t kAttitudeTop = 32;
constexpr int16_t kAttitudeLastRow = 190;
constexpr int16_t kAttitudeRowStep = 10;
constexpr int16_t kAttitudeNameX = 10;
constexpr int16_t kPeopleX = 100;
// Toggled by exclusive or, so it must stay a single bit pattern that alternates with 0: successive
// cities' people rows start at x 100, 104, 100 and so on.
constexpr int16_t kPeopleShift = 4;
constexpr int16_t kPeopleWidth = 198;
constexpr int16_t kWorksBoxX = 214;
constexpr int16_t kWorksBoxWidth = 120;
constexpr int16_t kWorksBoxHeight = 10;
constexpr int16_t kWorksIconX = 218;
constexpr int16_t kWorksIconStep = 19;
// Improvement numbers counted from 1, tested as bit k - 1: number 4 is bit 3, mask 0x08. Their
// order here is the order of the icons from left to right.
constexpr int16_t kWorksShown[] = {4, 5, 10, 11, 14};
constexpr int16_t kTotalBelow = 8;
constexpr int16_t kScaleNum = 3;
constexpr int16_t kScaleDen = 4;
constexpr uint16_t kTxtCityAfter = 0x0309;
constexpr uint16_t kTxtTotal = 0x030B;
constexpr uint16_t kTxtHappy = 0x0318;
constexpr uint16_t kTxtContent = 0x0321;
constexpr uint16_t kTxtUnhappy = 0x032D;
constexpr uint16_t kTxtClose = 0x0339;

// The city status report.
constexpr int16_t kStatusColour = 8;
constexpr int16_t kStatusTop = 32;
constexpr int16_t kStatusLastRow = 192;
constexpr int16_t kStatusRowStep = 8;
constexpr int16_t kStatusNameX = 8;
constexpr int16_t kStatusFiguresX = 80;
constexpr int16_t kProductionX = 172;
constexpr int16_t kProductionWidth = 96;
// Splits a city's production value: negative is an improvement, 0 to 63 is a unit type, and from
// 64 up the status report leaves the production column blank.
constexpr int16_t kUnitProductions = 64;
// Costs in the type tables are in tens of shields, so a table cost of 8 is shown as 80 beside the
// city's shield stock.
constexpr int16_t kCostUnit = 10;
constexpr uint16_t kTxtSizeAfter = 0x033B;
constexpr uint16_t kTxtFoodAfter = 0x033D;
constexpr uint16_t kTxtShieldsAfter = 0x0340;
constexpr uint16_t kTxtTradeAfter = 0x0343;
constexpr uint16_t kTxtUnitOpen = 0x0345;
constexpr uint16_t kTxtUnitOf = 0x0348;
constexpr uint16_t kTxtUnitClose = 0x034A;
constexpr uint16_t kTxtWorksOpen = 0x034C;
constexpr uint16_t kTxtWorksOf = 0x034F;
constexpr uint16_t kTxtWorksClose = 0x0351;

// The page P, in port pixels.
constexpr int16_t kRectAt = -10;

// All report lines are built in this one shared buffer. Each line must start with rt_strcpy or by
// writing a zero byte at its start, because text() and number() only append and would otherwise
// carry on from the previous line.
uint32_t msg() {
    return g_messageText.addr;
}
void text(uint32_t at) {
    call<rt_strcat>(msg(), at);
}
void number(int16_t n) {
    // The digits pass through a second shared buffer, so whatever it held before is lost. They are
    // then appended to the message like any other text.
    call<rt_itoa>(n, g_numberTextBuffer.addr, kRadix);
    call<rt_strcat>(msg(), g_numberTextBuffer.addr);
}
uint32_t title(int16_t n) {
    return call<GetIndCString>(kTitleList, n);
}
bool lives(int16_t n) {
    // Bit n of the mask stands for nation n, so nation 3 is tested with 0x08.
    return (g_aliveZansMask & (1 << n)) != 0;
}
bool has_embassy(int16_t with) {
    // Reads the human player's own row of the table, so it tells what the human may see of the
    // other nation and not the reverse.
    return (g_diplomacyStatus[g_humanPlayer][with] & kEmbassy) != 0;
}

// The page so far to the window, while the report window and port are open.
void copy_page(const RectRecord &rect) {
    // The flags are read afresh on each call, since a nested dossier changes and then restores
    // them. Without both an open dialog and an open port nothing is copied, though the rectangle
    // is still set.
    const report_frame::Opened o = report_frame::opened();
    rect_set(rect, 0, 0, report_frame::kWidth, report_frame::kHeight);
    if (o.dialog && o.port)
        call<CopyPortToWindow>(g_reportPort.addr, g_reportWindow.get(), rect.addr, rect.addr);
}
// The page so far to the window and the player's key or click, while the
// report window is open.
void show_page(const RectRecord &rect) {
    // The copy has to come before the wait, or the player would be asked for a key while the
    // finished page is still only in the port.
    copy_page(rect);
    if (report_frame::opened().dialog) call<WaitForKeyOrClick>();
}

}  // namespace seg004_1018_nation_reports_cpp

// 1018:1221 ShowIntelligenceAdvisor: a row per living nation; a known
// nation's button (or its number key) opens its dossier above the report,
// any other input ends it.
void ShowIntelligenceAdvisor(uint32_t site) {
    // Works in two stages. The first loop draws every living nation into the report port and notes
    // in row_nation which nation each row holds; the second shows the page and turns keys or
    // clicks back into nations through that array. The rows therefore have to be counted the same
    // way for drawing, button numbers and input.
    auto [f, S] = open_frame<FR_ShowIntelligenceAdvisor>(site);
    using namespace seg004_1018_nation_reports_cpp;
    const RectRecord rect = f.local_record<RectRecord>(kRectAt);
    const int16_t human = g_humanPlayer;

    S(1);
    call<OpenReportScreenWithHeader>(title(kTitleIntelligence), kBlack);
    int16_t rows = 0;
    int16_t row_nation[kNations] = {};
    for (int16_t j = 1; j < kNations; ++j) {
        S(2);
        if (!lives(j)) continue;
        // Dead nations take no row, so the position depends on the rows drawn so far and not on
        // the nation number: if nation 1 is dead, nation 2 stands in row 0 at y 32, and the next
        // living one at y 56.
        int16_t y = i16(kIntelTop + kIntelRowStep * rows);
        S(3);
        call<DrawScreenLine>(kIntelRuleLeft, i16(y - 2), kIntelRuleRight, i16(y - 2), kLightBlue);
        S(4);
        // The human's own nation always gets the full row. Any other needs an embassy, and without
        // one it gets a single line but still uses up a row and its number.
        if (j == human || has_embassy(j)) {
            S(5);
            call<rt_strcpy>(msg(), g_zanPluralNames[j].addr);
            text(ds(kTxtPluralAfter));
            text(g_leaderNames[j].addr);
            S(6);
            call<DrawShadowedScreenText>(msg(), kIntelNameX, y, kWhite);
            S(7);
            call<rt_strcpy>(msg(), call<GetIndCString>(kGovernmentList, g_government[j].get()));
            text(ds(kTxtGovernmentAfter));
            number(g_treasury[j]);
            text(ds(kTxtGoldAfter));
            if (g_difficultyLevel <= kDifficultyShowsUnits) {
                S(8);
                text(ds(kTxtUnitsBefore));
                number(g_zanUnitCount[j]);
                text(ds(kTxtUnitsAfter));
            }
            S(9);
            call_c(at(0x1018'12F3, FR_DrawScreenText), DrawScreenText, msg(), kIntelFiguresX, y,
                   i16(kNationColours + j));
            S(10);
            y = i16(y + kIntelLineStep);
            int16_t x = kRelationLeft;
            for (int16_t k = 1; k < kNations; ++k) {
                S(11);
                // The wrap is tested before drawing and not after, so a line that is exactly full
                // does not open an empty one when no further relation follows.
                if (x > kRelationWidest) {
                    y = i16(y + kIntelLineStep);
                    x = kRelationLeft;
                }
                // Taken from row j, so the relations listed are those of the nation being
                // described, not the human's.
                const uint16_t status = u16(g_diplomacyStatus[j][k].get());
                S(12);
                if ((status & kPeace) != 0) {
                    S(13);
                    call_c(at(0x1018'147F, FR_DrawScreenText), DrawScreenText,
                           g_zanPluralNames[k].addr, x, y, kLightGrey);
                    S(14);
                    call<DrawTextAtPen>(
                        ds((status & kPeaceKind) != 0 ? kTxtPeaceAllied : kTxtPeacePlain), kWhite);
                    x = i16(x + kRelationStep);
                }
                S(15);
                // Cannot hold together with the peace test above, which needs the bit this one
                // requires to be clear. Each nation k thus adds at most one entry and moves x at
                // most once.
                if ((status & (kContact | kPeace)) == kContact) {
                    S(16);
                    call_c(at(0x1018'14EF, FR_DrawScreenText), DrawScreenText,
                           g_zanPluralNames[k].addr, x, y, kLightGrey);
                    S(17);
                    call<DrawTextAtPen>(ds(kTxtWar), kLightRed);
                    x = i16(x + kRelationStep);
                }
            }
            S(18);
            call<SetGameCursor>(kCursorArrow);
            if (j != human) {
                S(19);
                call<rt_strcpy>(msg(), ds(kTxtButton));
                // Shows the row counted from 1, which is the key that picks it. Rows without a
                // button are counted too, so the numbers on the buttons can have gaps.
                number(i16(rows + 1));
                S(20);
                // The button sits 12 pixels below the top of its row's text: in row 2 the text is
                // at y 80 and the button runs from 92 to 101.
                call<DrawBeveledLabelBox>(kButtonLeft, i16(kIntelRowStep * rows + kButtonTop),
                                          kButtonRight, i16(kIntelRowStep * rows + kButtonBottom),
                                          msg(), i16(kNationColours + j));
            }
        } else {
            S(21);
            call_c(at(0x1018'1555, FR_DrawScreenText), DrawScreenText, ds(kTxtNoEmbassy),
                   kIntelNoEmbassyX, y, i16(kNationColours + j));
        }
        S(22);
        // Done for every living nation, with or without an embassy, so that row_nation[row]
        // matches what is on the screen. Only entries below rows are filled in, which is why the
        // choice is checked against rows before it is used.
        row_nation[rows] = j;
        ++rows;
    }

    // The choice: a number key or a click on a button opens that nation's
    // dossier; anything else ends the report.
    for (;;) {
        S(23);
        // Repeated on each pass, so the report is put back in its window after a dossier has been
        // shown over it.
        copy_page(rect);
        for (;;) {
            S(24);
            call_c(at(0x1018'1646, FR_PollMouseClick), PollMouseClick);
            S(25);
            if (g_mouseClickButton != 0) break;
            S(26);
            // The loop ends on either kind of input without taking the key from the queue. The key
            // is fetched below, where it goes before a click.
            if (call<IsKeyPending>() != 0) break;
        }
        S(27);
        int16_t row = -1;
        bool by_key = false;
        if (call<IsKeyPending>() != 0) {
            S(28);
            const int16_t key = call<GetQueuedKey>();
            if (key >= '1' && key <= '7') {
                // Key '3' gives row 2, the row whose button shows 3.
                row = i16(key - '1');
                by_key = true;
            }
        }
        S(29);
        if (!by_key) {
            if (g_clickX < kClickRowsFrom) break;
            // Truncated toward zero: a click just above the first button is
            // on its row.
            row = div16(i16(g_clickY - kClickRowsTop), kIntelRowStep);
        }
        S(30);
        if (row < 0 || row >= rows) break;
        const int16_t chosen = row_nation[row];
        // The human's row and rows without an embassy have no button, so picking one by its number
        // or by a click in that column ends the report like any other input.
        if (chosen == human || !has_embassy(chosen)) break;
        S(31);
        call<ShowNestedZanDossier>(chosen);
        S(32);
        // Drops input left over from the dossier before the loop polls again, so that it is not
        // taken as the next choice in this report.
        call<FlushInputEvents>();
    }
    S(33);
    call<FlushInputEvents>();
    S(34);
    call<CloseReportScreen>();
}

// 1018:1739 ShowZanDossier
void ShowZanDossier(uint32_t site, int16_t nation) {
    auto [f, S] = open_frame<FR_ShowZanDossier>(site);
    using namespace seg004_1018_nation_reports_cpp;
    S(1);
    // DrawZanDossier neither opens nor closes anything and draws only into the report that is
    // open, so it must be called between these two calls.
    call<OpenReportScreenWithHeader>(title(kTitleIntelligence), kBlack);
    S(2);
    call<DrawZanDossier>(nation);
    S(3);
    call<CloseReportScreen>();
}

// 1018:F080 ShowNestedZanDossier: the dossier from inside an open report,
// whose window and port are kept and given back afterwards.
void ShowNestedZanDossier(uint32_t site, int16_t nation) {
    auto [f, S] = open_frame<FR_ShowNestedZanDossier>(site);
    // Room in this function's frame for a full copy of the port record. The copy has to be by
    // bytes, as the nested report uses the same global record and keeping its address would save
    // nothing.
    const uint32_t port = f.local_block(i16(-2 - int16_t{GrPort::kSize}), GrPort::kSize).addr;

    S(1);
    const uint32_t window = g_reportWindow;
    // Held by value, so the nested report can change the global flags without touching this copy.
    const report_frame::Opened outer = report_frame::opened();
    mem_copy(port, g_reportPort.addr, GrPort::kSize);
    S(2);
    call<ShowZanDossier>(nation);
    S(3);
    // Window, port and flags belong together and are put back only after the nested report has
    // closed. The caller's next copy_page reads all three: the flags decide whether it copies, and
    // the other two are its target and source.
    g_reportWindow = window;
    mem_copy(g_reportPort.addr, port, GrPort::kSize);
    report_frame::opened() = outer;
}

// 1018:17DB DrawZanDossier: labels in light blue, each followed by its
// value at the pen.
void DrawZanDossier(uint32_t site, int16_t nation) {
    // Draws from top to bottom with y as the only layout state, so each line that is left out
    // moves the rest up. Labels are placed by coordinates and values follow at the pen, so nothing
    // else may be drawn between a label and its value.
    auto [f, S] = open_frame<FR_DrawZanDossier>(site);
    using namespace seg004_1018_nation_reports_cpp;

    S(1);
    int16_t y = kDossierTop;
    call<rt_strcpy>(msg(), ds(kTxtDossierTitle));
    text(g_zanPluralNames[nation].addr);
    S(2);
    call<DrawShadowedScreenText>(msg(), kLabelX, y, kWhite);
    y = i16(y + kDossierTitleStep);

    S(3);
    call_c(at(0x1018'1852, FR_DrawScreenText), DrawScreenText, ds(kTxtLeader), kLabelX, y,
           kLightBlue);
    S(4);
    call<rt_strcpy>(msg(), g_leaderTitles[g_government[nation].get()].addr);
    text(ds(kTxtTitleName));
    text(g_leaderNames[nation].addr);
    S(5);
    call<DrawTextAtPen>(msg(), kWhite);
    y = i16(y + kDossierLineStep);

    // The tribe's character.
    const TribeRecord tribe = g_zanAttributes[g_playerZanId[nation].get()];
    for (int16_t w = 0; w < kTraits; ++w) {
        S(6);
        const int16_t v = tribe.disposition()[w];
        // Only 1 and -1 have a text. Any other value, such as a neutral 0, draws nothing and takes
        // no line.
        if (v != 1 && v != -1) continue;
        S(7);
        call<DrawScreenText>(ds(v == 1 ? kTxtTraitPlus[w] : kTxtTraitMinus[w]), kLineX, y,
                             kLightGrey);
        y = i16(y + kDossierLineStep);
    }

    // The capital: the last city of the nation with the palace.
    S(8);
    y = i16(y + kDossierGap);
    // The loop does not stop at the first match, so if several cities carry the palace bit the one
    // in the highest slot wins.
    int16_t capital = -1;
    for (int16_t c = 0; c < kCitySlots; ++c) {
        S(9);
        const CityRecord city = g_cities[c];
        if (city.status() != kFreeSlot && city.owner() == nation &&
            (city.improvements() & kPalaceBit) != 0)
            capital = c;
    }
    S(10);
    call_c(at(0x1018'1A63, FR_DrawScreenText), DrawScreenText, ds(kTxtCapital), kLabelX, y,
           kLightBlue);
    S(11);
    // AppendCityName adds to the message, so the leader's line still in the buffer has to be
    // cleared first.
    mem_wr8(msg(), 0);
    call<AppendCityName>(capital);
    S(12);
    call<DrawTextAtPen>(msg(), kWhite);
    y = i16(y + kDossierLineStep);

    S(13);
    call_c(at(0x1018'1AAF, FR_DrawScreenText), DrawScreenText, ds(kTxtGovernment), kLabelX, y,
           kLightBlue);
    S(14);
    call<DrawTextAtPen>(call<GetIndCString>(kGovernmentList, g_government[nation].get()), kWhite);
    y = i16(y + kDossierLineStep);

    S(15);
    call_c(at(0x1018'1B11, FR_DrawScreenText), DrawScreenText, ds(kTxtTreasury), kLabelX, y,
           kLightBlue);
    S(16);
    mem_wr8(msg(), 0);
    number(g_treasury[nation]);
    text(ds(kTxtGold));
    S(17);
    call<DrawTextAtPen>(msg(), kWhite);
    y = i16(y + kDossierLineStep);

    S(18);
    // When the count is hidden its line is left out altogether, label included, and the relations
    // start directly below the treasury.
    if (g_difficultyLevel <= kDifficultyShowsUnits) {
        S(19);
        call_c(at(0x1018'1BA5, FR_DrawScreenText), DrawScreenText, ds(kTxtMilitary), kLabelX, y,
               kLightBlue);
        y = i16(y + kDossierTitleStep);
        S(20);
        mem_wr8(msg(), 0);
        number(g_zanUnitCount[nation]);
        text(ds(kTxtUnits));
        S(21);
        call<DrawTextAtPen>(msg(), kWhite);
    }

    // Foreign affairs: the nations in contact, at peace or at war.
    S(22);
    call_c(at(0x1018'1C4C, FR_DrawScreenText), DrawScreenText, ds(kTxtRelations), kLabelX, y,
           kLightBlue);
    y = i16(y + kDossierLineStep);
    for (int16_t k = 1; k < kNations; ++k) {
        S(23);
        const uint16_t status = u16(g_diplomacyStatus[nation][k].get());
        // Stricter than the intelligence report, which lists peace even without the contact bit:
        // here a nation without contact is skipped whatever its other bits say.
        if ((status & kContact) == 0) continue;
        S(24);
        call<DrawScreenText>(ds(kTxtRelationOpen), kLineX, y, kLightGrey);
        S(25);
        if ((status & kPeace) != 0) call<DrawTextAtPen>(ds(kTxtRelationPeace), kWhite);
        S(26);
        // Contact is already certain here, so exactly one of the two words is drawn: a status of
        // 0x03 gives the peace text and 0x01 the war text.
        if ((status & (kContact | kPeace)) == kContact)
            call<DrawTextAtPen>(ds(kTxtRelationWar), kLightRed);
        S(27);
        call<rt_strcpy>(msg(), ds(kTxtRelationWith));
        text(g_zanPluralNames[k].addr);
        text(ds(kTxtRelationClose));
        S(28);
        call<DrawTextAtPen>(msg(), kLightGrey);
        y = i16(y + kDossierLineStep);
    }

    // The known advances, newest first, to the foot of the page.
    S(29);
    y = i16(y + kDossierGap);
    call<DrawScreenText>(ds(kTxtAdvances), kLabelX, y, kLightBlue);
    y = i16(y + kDossierLineStep);
    for (int16_t a = kAdvances - 1; a >= 0; --a) {
        S(30);
        if (call<PlayerKnowsAdvance>(nation, a) == 0) continue;
        S(31);
        call<DrawScreenText>(call<GetIndCString>(kAdvanceList, a), kLineX, y, kLightGrey);
        y = i16(y + kDossierLineStep);
        // Tested after a line is drawn, so at least one known advance appears however long the
        // dossier already is, and a line may still start at y 191 itself. Older advances that do
        // not fit are dropped without a second page.
        if (y > kDossierFoot) break;
    }
}

// 1018:1D5B ShowAttitudeAdvisor: each city's citizens and shown works, then
// the nation's shares of happy, content (specialists among them) and
// unhappy citizens.
void ShowAttitudeAdvisor(uint32_t site, int16_t nation) {
    // Goes through all city slots once, drawing a row and adding to the nation's totals for each
    // city it owns. The totals run on across pages, while y starts again on each. The tile scale
    // set at the start affects drawing beyond this report, so it is put back to 1 to 1 before the
    // end.
    auto [f, S] = open_frame<FR_ShowAttitudeAdvisor>(site);
    using namespace seg004_1018_nation_reports_cpp;
    const RectRecord rect = f.local_record<RectRecord>(kRectAt);

    S(1);
    call<SetTileScale>(kScaleNum, kScaleDen);
    S(2);
    call<OpenReportScreenWithHeader>(title(kTitleAttitude), kAttitudeColour);
    int16_t y = kAttitudeTop;
    int16_t alternate = 0;
    int16_t citizens = 0;
    int16_t happy = 0;
    int16_t unhappy = 0;
    for (int16_t c = 0; c < kCitySlots; ++c) {
        S(3);
        const CityRecord city = g_cities[c];
        if (city.status() == kFreeSlot || city.owner() != nation) continue;
        S(4);
        // Checked before a city is drawn and not after, so a new page is opened only when there is
        // another city for it. Rows run from y 32 to 182, sixteen to a page; the next would be at
        // 192.
        if (y > kAttitudeLastRow) {
            show_page(rect);
            S(5);
            call<DrawReportHeader>(title(kTitleAttitude), kAttitudeColour);
            y = kAttitudeTop;
        }
        S(6);
        // Has to run before the row is drawn and counted: the happy, unhappy and specialist counts
        // read below are single globals, not kept per city, and are taken as the figures of the
        // city just processed.
        call_c(at(0x1018'1E35, FR_ProcessCity), ProcessCity, c, int16_t{-1});
        S(7);
        mem_wr8(msg(), 0);
        call<AppendCityName>(c);
        text(ds(kTxtCityAfter));
        S(8);
        call_c(at(0x1018'1E6C, FR_DrawScreenText), DrawScreenText, msg(), kAttitudeNameX, y,
               kWhite);
        S(9);
        // The y handed over is in other units than the text's: each step of 10 in y becomes 16.
        // Row y 32 gives 448 / 10 = 44, and y 42 gives 608 / 10 = 60.
        call<DrawCityPeopleRow>(c, i16(kPeopleX + alternate), div16(i16(16 * y - 64), 10),
                                g_citySpecialistCount.get(), kPeopleWidth);
        S(10);
        call_c(at(0x1018'1EC9, FR_FillRectLogical), FillRectLogical, g_pScreenPort.get(),
               kWorksBoxX, i16(y - 1), kWorksBoxWidth, kWorksBoxHeight, kLightCyan);
        int16_t x = kWorksIconX;
        for (const int16_t k : kWorksShown) {
            S(11);
            // A missing work leaves no gap, since x moves on only after an icon is drawn. The box
            // behind the icons is filled even when the city has none of them.
            if ((city.improvements() & (uint32_t{1} << (k - 1))) == 0) continue;
            S(12);
            call_c(at(0x1018'1F10, FR_DrawImprovementIconLogical), DrawImprovementIconLogical, k, x,
                   i16(y - 1));
            x = i16(x + kWorksIconStep);
        }
        S(13);
        citizens = i16(citizens + city.size());
        happy = i16(happy + g_cityHappyCount);
        unhappy = i16(unhappy + g_cityUnhappyCount);
        y = i16(y + kAttitudeRowStep);
        alternate ^= kPeopleShift;
    }
    S(14);
    // Keeps the divisor at 1 or more. A nation without cities then has a whole of 1 with nobody
    // happy or unhappy, and is reported as 100 percent content.
    const int16_t whole = citizens < 2 ? int16_t{1} : citizens;
    call<rt_strcpy>(msg(), ds(kTxtTotal));
    S(15);
    call<ComputeZanPopulation>(nation);
    S(16);
    text(ds(kTxtHappy));
    call<AppendPercent>(happy, whole);
    S(17);
    text(ds(kTxtContent));
    // Content is whatever is neither happy nor unhappy, which is how specialists come to be in it.
    // Of 40 citizens with 10 happy and 6 unhappy, 24 remain, giving 25, 60 and 15 percent. Each
    // share is cut down on its own, so the three can add up to less than 100: one of each kind
    // gives 33 three times.
    call<AppendPercent>(i16(whole - unhappy - happy), whole);
    S(18);
    text(ds(kTxtUnhappy));
    call<AppendPercent>(unhappy, whole);
    S(19);
    text(ds(kTxtClose));
    call_c(at(0x1018'200E, FR_DrawScreenText), DrawScreenText, msg(), kAttitudeNameX,
           i16(y + kTotalBelow), kWhite);
    S(20);
    call<SetTileScale>(1, 1);
    S(21);
    call<CloseReportScreen>();
}

// 1018:F000 AppendPercent: part of whole in whole percent, appended to the
// message; a large part is divided by a tenth of the whole instead, which
// counts as 1 when the whole is below 10.
void AppendPercent(uint32_t site, int16_t part, int16_t whole) {
    // The two ways of dividing keep the product within 16 bits: 299 * 100 is 29900, but 328 * 100
    // would already pass 32767. The whole must not be 0, since only the second branch guards its
    // divisor; the attitude survey passes at least 1.
    auto [f, S] = open_frame<FR_AppendPercent>(site);
    using namespace seg004_1018_nation_reports_cpp;
    S(1);
    int16_t value = 0;
    if (part <= 299) {
        value = div16(i16(part * 100), whole);
    } else {
        const int16_t tenth = div16(whole, 10);
        // Less exact, as the whole is rounded down to tens first: 450 of 905 gives 4500 / 90 = 50,
        // where the true share is just under 50. The product fits for parts up to 3276.
        value = div16(i16(part * 10), tenth == 0 ? int16_t{1} : tenth);
    }
    S(2);
    number(value);
}

// 1018:208F ShowCityStatus: each city's size, food, shields and trade, and
// what it builds with its progress.
void ShowCityStatus(uint32_t site, int16_t nation) {
    // Pages like the attitude survey but keeps no totals, so each row stands alone and nothing is
    // drawn after the last city.
    auto [f, S] = open_frame<FR_ShowCityStatus>(site);
    using namespace seg004_1018_nation_reports_cpp;
    const RectRecord rect = f.local_record<RectRecord>(kRectAt);

    S(1);
    call<OpenReportScreenWithHeader>(title(kTitleCityStatus), kStatusColour);
    int16_t y = kStatusTop;
    for (int16_t c = 0; c < kCitySlots; ++c) {
        S(2);
        const CityRecord city = g_cities[c];
        if (city.status() == kFreeSlot || city.owner() != nation) continue;
        S(3);
        // Rows run from y 32 to 184, twenty to a page. The page is shown only once another city
        // needs room, so a full last page is not followed by an empty one.
        if (y >= kStatusLastRow) {
            show_page(rect);
            S(4);
            call<DrawReportHeader>(title(kTitleCityStatus), kStatusColour);
            y = kStatusTop;
        }
        S(5);
        // Must come before the figures are put together, because food, shields and trade are read
        // from globals that hold one city at a time.
        call_c(at(0x1018'214D, FR_ProcessCity), ProcessCity, c, int16_t{-1});
        S(6);
        mem_wr8(msg(), 0);
        call<AppendCityName>(c);
        S(7);
        call_c(at(0x1018'2287, FR_DrawScreenText), DrawScreenText, msg(), kStatusNameX, y, kWhite);
        S(8);
        mem_wr8(msg(), 0);
        number(city.size());
        text(ds(kTxtSizeAfter));
        number(g_cityYields[0]);
        text(ds(kTxtFoodAfter));
        number(g_cityShieldTotal);
        text(ds(kTxtShieldsAfter));
        number(g_cityTrade);
        text(ds(kTxtTradeAfter));
        S(9);
        call_c(at(0x1018'22F1, FR_DrawScreenText), DrawScreenText, msg(), kStatusFiguresX, y,
               kWhite);
        S(10);
        const int16_t p = city.production();
        // The sign tells the kind of production, and the improvement number is the value negated:
        // -3 stands for improvement 3, in the name list and the cost table alike.
        if (p < 0) {
            S(11);
            call<rt_strcpy>(msg(), call<GetIndCString>(kImprovementList, i16(-p)));
            S(12);
            // The progress is drawn at the pen right after the name, so a long name is cut to 96
            // units first to leave room for it on the line.
            call_c(at(0x1018'23DA, FR_TruncateStringToLogicalWidth), TruncateStringToLogicalWidth,
                   msg(), kProductionWidth);
            S(13);
            call_c(at(0x1018'23EE, FR_DrawScreenText), DrawScreenText, msg(), kProductionX, y,
                   kWhite);
            S(14);
            call<rt_strcpy>(msg(), ds(kTxtWorksOpen));
            number(city.shieldStock());
            text(ds(kTxtWorksOf));
            number(i16(g_improvementTypes[i16(-p)].cost() * kCostUnit));
            text(ds(kTxtWorksClose));
            S(15);
            call<DrawTextAtPen>(msg(), kLightGrey);
        } else if (p < kUnitProductions) {
            S(16);
            call<DrawScreenText>(call<GetIndCString>(kUnitList, p), kProductionX, y, kWhite);
            S(17);
            // The type's record as the table's stride finds it.
            const UnitTypeRecord type{fp_add(g_unitTypes.addr, u16(p * UnitTypeRecord::kSize))};
            call<rt_strcpy>(msg(), ds(kTxtUnitOpen));
            number(city.shieldStock());
            text(ds(kTxtUnitOf));
            number(i16(type.cost() * kCostUnit));
            text(ds(kTxtUnitClose));
            S(18);
            call<DrawTextAtPen>(msg(), kLightGrey);
        }
        S(19);
        // Reached for every city drawn, also when the production column stayed blank, so that each
        // city keeps a line of its own.
        y = i16(y + kStatusRowStep);
    }
    S(20);
    call<CloseReportScreen>();
}
