// The score of a nation: its citizens at 40% luxury, its wonders, the human's
// arriving spaceship, peace, future advances and pollution, at least the
// conquest score after a conquest; and the report screen that shows it, its
// citizens drawn as small figures, its wonders with their names, one line
// per term and a bar. The screen's layout is tried with ever closer rows
// until it fits.
#include "core/game_rules.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg009_1040_score_cpp {

using game_rules::kCitySlots;
using game_rules::kFreeSlot;
using game_rules::kWonders;

constexpr int16_t kRadix = 10;

// These are offsets into the data segment; ds() turns each into the address that the string calls
// take.
constexpr uint16_t kTxtTitle = 0x08D3;
constexpr uint16_t kTxtGameOver = 0x08E6;
constexpr uint16_t kTxtCitizensBefore = 0x08F8;
constexpr uint16_t kTxtCitizensAfter = 0x0904;
constexpr uint16_t kTxtWondersBefore = 0x0906;
constexpr uint16_t kTxtWondersAfter = 0x0916;
constexpr uint16_t kTxtShipBefore = 0x0918;
constexpr uint16_t kTxtShipPending = 0x0925;
constexpr uint16_t kTxtShipAfter = 0x092F;
constexpr uint16_t kTxtPollutionBefore = 0x0931;
constexpr uint16_t kTxtPollutionAfter = 0x093E;
constexpr uint16_t kTxtPeaceBefore = 0x0941;
constexpr uint16_t kTxtPeaceAfter = 0x094B;
constexpr uint16_t kTxtFutureBefore = 0x094E;
constexpr uint16_t kTxtFutureAfter = 0x095E;
constexpr uint16_t kTxtTotalBefore = 0x0960;
constexpr uint16_t kTxtConquestBefore = 0x096E;
constexpr uint16_t kTxtTitleAgain = 0x097C;

constexpr int16_t kShown = 1;
constexpr int16_t kWhite = 15;
constexpr int16_t kYellow = 14;
constexpr int16_t kGrey = 8;
constexpr int16_t kBarColour = 11;
constexpr uint16_t kEndSequenceDone = 0x100;
// This value and -1 are both tested in wonder_of before the entry is used as a city index.
constexpr int16_t kWonderNotCounted = 128;
// Wonder w uses entry w + 24 both for its icon and for its name in list 131, so wonder 1 is entry
// 25 in each.
constexpr int16_t kWonderIconBase = 24;
constexpr int16_t kListWonderNames = 131;

// The sizing loop subtracts 1 before it measures, so the first spacing tried is 12.
constexpr int16_t kFirstSpacing = 13;
constexpr int16_t kTallestLayout = 185;
constexpr int16_t kLineX = 16;
constexpr int16_t kFirstRowY = 26;
constexpr int16_t kIconsRight = 292;
constexpr int16_t kLowestIconY = 160;
constexpr int16_t kLowestWonderY = 179;
constexpr int16_t kColumnsRight = 300;
constexpr int16_t kColumnStep = 152;
// The last line must start above this y. The other limits are tuned to it: whatever they leave out
// pushes y to 186 or more, which forces another pass. A figure dropped at 161 gives 161 + 18 + 12
// = 191, and a line dropped at 184 gives 194.
constexpr int16_t kFitsBelow = 186;
constexpr int16_t kShipLineBelow = 184;
constexpr int16_t kSharedLineAtMost = 183;
constexpr int16_t kBarX = 35;
constexpr int16_t kBarY = 192;
constexpr int16_t kBarWidth = 250;
constexpr int16_t kBarHeight = 7;

// Citizen figure kinds.
constexpr int16_t kFigureContent = 2;
constexpr int16_t kFigureUnhappy = 4;
constexpr int16_t kFigureSpecialist = 5;

int16_t clamp16(int16_t v, int16_t lo, int16_t hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

uint32_t msg() {
    return g_messageText.addr;
}
void copy_ds(uint16_t offset) {
    call<rt_strcpy>(msg(), ds(offset));
}
void cat_ds(uint16_t offset) {
    call<rt_strcat>(msg(), ds(offset));
}
void cat(uint32_t text) {
    call<rt_strcat>(msg(), text);
}
// Goes through the shared g_numberTextBuffer, so each number has to be appended before the next is
// converted. A negative number brings its own minus sign.
void cat_number(int16_t n) {
    call<rt_itoa>(n, g_numberTextBuffer.addr, kRadix);
    call<rt_strcat>(msg(), g_numberTextBuffer.addr);
}

// Whether wonder w is built, counted and stands in a city of the nation.
bool wonder_of(int16_t w, int16_t nation) {
    // The order of the tests matters: g_cities is indexed only once both marker values are ruled
    // out.
    const int16_t city = g_wonderCities[w];
    return city != -1 && city != kWonderNotCounted && g_cities[city].owner() == nation;
}

// Whether the human's ship carries people who may arrive.
bool ship_counts() {
    // Used by the height estimate and by the scoring pass alike. Both must get the same answer, or
    // the 10 pixels reserved for the ship line will not match what is drawn.
    return g_spaceshipHabitation[g_humanPlayer] > 0 && g_humanSpaceshipSuccessPct > 0;
}

}  // namespace seg009_1040_score_cpp

// 1040:1137 ShowZanoviaScore: the nation's score; shown on the report screen
// when show is 1 (then 0 once the end-of-game sequence has run: only a
// notice is shown).
int16_t ShowZanoviaScore(uint32_t site, int16_t nation, int16_t show) {
    using namespace seg009_1040_score_cpp;
    auto [f, S] = open_frame<FR_ShowZanoviaScore>(site);
    // The same colour is used again when a pass is repeated, so the cleared port looks as it did
    // when opened.
    const int16_t header_colour = g_monochromeMode != 0 ? 0 : 3;

    S(1);
    if (show == kShown) {
        S(2);
        call<OpenReportScreenWithHeader>(ds(kTxtTitle), header_colour);
        S(3);
        pascal<API_SetBkMode>(WindowPort{g_pScreenPort.get()}.dc().get(), win16::TRANSPARENT);
        S(4);
        g_scoreRowSpacing = kFirstSpacing;
        int16_t citizens = 0;
        for (int16_t c = 0; c < kCitySlots; ++c) {
            S(5);
            const CityRecord city = g_cities[c];
            if (city.status() != kFreeSlot && city.owner() == nation)
                citizens = i16(citizens + city.size());
        }
        int16_t wonders = 0;
        for (int16_t w = 1; w <= kWonders; ++w) {
            S(6);
            if (wonder_of(w, nation)) wonders = i16(wonders + 1);
        }
        int16_t height = 0;
        do {
            S(7);
            g_scoreRowSpacing = i16(g_scoreRowSpacing - 1);
            const int16_t spacing = g_scoreRowSpacing;
            S(8);
            // Predicts the y of the total line. The 66 is the first row 26, plus 18 below the
            // figures, 12 below the wonders and 10 for the shared line. Figures fill rows of 35
            // and wonders rows of two, both rounded up. With 350 citizens and 10 wonders, spacing
            // 12 gives 14 * 5 + 10 * 12 + 66 = 256, and the first spacing that fits is 7, with 9 *
            // 5 + 10 * 7 + 66 = 181.
            height = i16(clamp16(i16(spacing + 2), 8, 99) * div16(i16(wonders + 1), 2) +
                         div16(i16(citizens + 34), 35) * spacing + 66);
            S(9);
            if (ship_counts()) height = i16(height + 10);
        } while (height > kTallestLayout);
    }

    // Each pass works out the whole score and lays it out at the current spacing. It returns only
    // when the last line fits; otherwise the spacing shrinks and everything is done again. The
    // totals must therefore be reset inside the loop, or a second pass would count them twice.
    for (;;) {
        S(10);
        g_zanScoreTotal = 0;
        S(11);
        // This exit leaves g_zanScoreTotal at 0 and does not touch g_lastZanScore, so the last
        // score stays as it was.
        if (show == kShown && (g_spaceshipFlags & kEndSequenceDone) != 0) {
            S(12);
            call<DrawCenteredScreenText>(ds(kTxtGameOver), 160, 100, kWhite);
            S(13);
            call<CloseReportScreen>();
            return ax(int16_t{0});
        }

        // The citizens, counted at 40% luxury.
        S(14);
        int16_t y = kFirstRowY;
        // An x far past the right edge makes the first figure start a new row, which keeps y 26
        // free for the citizens' heading.
        g_scoreIconX = 999;
        g_scoreIconY = kFirstRowY;
        S(15);
        // Rates are in tenths: tax and science together make 6, which leaves 4 for luxury. With
        // science at 4, tax becomes 2. The player's real rate is put back after the loop, so no
        // path may leave the loop before that.
        const int16_t old_tax = g_taxRate[nation];
        g_taxRate[nation] = i16(6 - g_scienceRate[nation]);
        int16_t points = 0;
        for (int16_t c = 0; c < kCitySlots; ++c) {
            S(16);
            const CityRecord city = g_cities[c];
            if (city.status() == kFreeSlot || city.owner() != nation) continue;
            S(17);
            call_c(at(0x1040'137B, FR_ProcessCity), ProcessCity, c, int16_t{-1});
            const int16_t size = city.size();
            // These counts are globals describing the city just processed, so they are copied
            // before anything else can process another city.
            const int16_t happy = g_cityHappyCount;
            const int16_t unhappy = g_cityUnhappyCount;
            const int16_t specialists = g_citySpecialistCount;
            S(18);
            if (show == kShown) {
                for (int16_t i = 0; i < happy; ++i) {
                    S(19);
                    call<DrawScoreCitizenIcon>(i16(i & 1));
                }
                // Whoever is neither happy, unhappy nor a specialist is content, so the four
                // groups together draw one figure per citizen.
                const int16_t content = i16(size - happy - unhappy - specialists);
                for (int16_t i = 0; i < content; ++i) {
                    S(20);
                    // The low bit alternates between two figures of a group, here 2 and 3. This
                    // works only while the group's base is even.
                    call<DrawScoreCitizenIcon>(i16((i & 1) | kFigureContent));
                }
                for (int16_t i = 0; i < unhappy; ++i) {
                    S(21);
                    call<DrawScoreCitizenIcon>(i16((i & 1) | kFigureUnhappy));
                }
                for (int16_t i = 0; i < specialists; ++i) {
                    S(22);
                    // The call takes no city, only the specialist's index, so it has to come while
                    // this city is still the processed one.
                    const int16_t kind = call<GetCitySpecialistType>(i);
                    S(23);
                    call<DrawScoreCitizenIcon>(i16(kFigureSpecialist + kind));
                }
            }
            S(24);
            // A happy citizen is worth 2, a content one or a specialist 1, an unhappy one 0. Size
            // 10 with 4 happy and 2 unhappy gives 10 + 4 - 2 = 12.
            points = i16(points + size + happy - unhappy);
        }
        S(25);
        g_taxRate[nation] = old_tax;
        g_scoreCitizenPoints = points;

        S(26);
        call<rt_strcpy>(msg(), g_zanAdjectives[nation].addr);
        cat_ds(kTxtCitizensBefore);
        cat_number(points);
        cat_ds(kTxtCitizensAfter);
        S(27);
        if (show == kShown) {
            S(28);
            call<DrawShadowedScreenText>(msg(), kLineX, kFirstRowY, kWhite);
        }

        // The wonders, two to a row, smaller when the rows are close.
        S(29);
        // g_scoreIconY is the row of the last figure, or still 26 when none was drawn. The
        // wonders' heading goes 18 below it and is drawn only after the loop has its points, hence
        // the saved y0.
        const int16_t y0 = i16(g_scoreIconY + 18);
        y = y0;
        g_scoreWonderPoints = 0;
        const int16_t spacing = g_scoreRowSpacing;
        int16_t offset = -2;
        S(30);
        // Spacing above 10 keeps full-size icons, 9 and 10 use three quarters, and 8 or less uses
        // half. The offset moves the smaller icons down to stay level with their names.
        if (spacing <= 10) {
            S(31);
            if (spacing > 8) {
                call<SetTileScale>(int16_t{3}, int16_t{4});
                offset = 0;
            } else {
                S(32);
                call<SetTileScale>(int16_t{1}, int16_t{2});
                offset = 1;
            }
        }
        // As with the figures, the large start value forces a new row at once. After that x runs
        // 16, 168, and 320 is past 300, so the third wonder starts the next row.
        int16_t x = 999;
        for (int16_t w = 1; w <= kWonders; ++w) {
            S(33);
            if (!wonder_of(w, nation)) continue;
            S(34);
            x = i16(x + kColumnStep);
            if (x > kColumnsRight) {
                y = i16(y + clamp16(i16(spacing + 2), 8, 99));
                x = kLineX;
            }
            S(35);
            // A wonder without room is not drawn but still moves y and still scores its 20 points,
            // so the overflow shows up in the fit test.
            if (show == kShown && y <= kLowestWonderY) {
                S(36);
                call_c(at(0x1040'15F6, FR_DrawImprovementIconLogical), DrawImprovementIconLogical,
                       i16(w + kWonderIconBase), x, i16(y + offset));
                S(37);
                const uint32_t name =
                    call<GetIndCString>(kListWonderNames, i16(w + kWonderIconBase));
                S(38);
                call_c(at(0x1040'161B, FR_DrawScreenText), DrawScreenText, name, i16(x + 24), y,
                       kYellow);
            }
            S(39);
            g_scoreWonderPoints = i16(g_scoreWonderPoints + 20);
        }
        S(40);
        // The scale outlasts this function, so it goes back to full size even when it was not
        // changed here.
        call<SetTileScale>(int16_t{1}, int16_t{1});

        S(41);
        call<rt_strcpy>(msg(), g_zanAdjectives[nation].addr);
        cat_ds(kTxtWondersBefore);
        cat_number(g_scoreWonderPoints);
        cat_ds(kTxtWondersAfter);
        S(42);
        if (show == kShown) {
            S(43);
            call_c(at(0x1040'16C9, FR_DrawShadowedScreenText), DrawShadowedScreenText, msg(),
                   kLineX, y0, kWhite);
        }
        S(44);
        g_zanScoreTotal = i16(g_scoreWonderPoints + g_scoreCitizenPoints);
        y = i16(y + 12);

        // The human's spaceship, counted in the year it arrives.
        S(45);
        if (ship_counts()) {
            S(46);
            // Half of habitation times success percentage: 3 * 80 / 2 = 120. The product is cut to
            // 16 bits before halving, and a result below zero counts as 0.
            int16_t bonus =
                div16(i16(g_spaceshipHabitation[g_humanPlayer] * g_humanSpaceshipSuccessPct), 2);
            if (bonus <= 0) bonus = 0;
            S(47);
            copy_ds(kTxtShipBefore);
            cat_number(bonus);
            S(48);
            // In any other year the line shows the bonus marked as pending, but the total does not
            // include it.
            if (g_spaceshipArrivalYear[g_humanPlayer] == g_gameYear) {
                S(49);
                g_zanScoreTotal = i16(g_zanScoreTotal + bonus);
            } else {
                S(50);
                cat_ds(kTxtShipPending);
            }
            S(51);
            cat_ds(kTxtShipAfter);
            S(52);
            if (show == kShown && y < kShipLineBelow) {
                S(53);
                call_c(at(0x1040'17E4, FR_DrawShadowedScreenText), DrawShadowedScreenText, msg(),
                       kLineX, y, kWhite);
            }
            // y moves on even when the line was not drawn, because the fit test relies on it.
            S(54);
            y = i16(y + 10);
        }

        // Pollution, peace and future advances share one line.
        S(55);
        // An empty message lets the peace and future parts append whether or not pollution wrote
        // anything. Pollution must stay first, since it copies over the message instead of
        // appending.
        mem_wr8(msg(), 0);
        S(56);
        if (g_pollutedTileCount != 0) {
            S(57);
            const int16_t minus = i16(-10 * g_pollutedTileCount);
            copy_ds(kTxtPollutionBefore);
            cat_number(minus);
            cat_ds(kTxtPollutionAfter);
            S(58);
            g_zanScoreTotal = i16(g_zanScoreTotal + minus);
        }
        S(59);
        if (g_gameYear > 0 && g_peaceTurns != 0) {
            S(60);
            // Three points per turn of peace, at most 100: 20 turns give 60, and 34 turns would
            // give 102 but count 100.
            const int16_t peace = clamp16(i16(3 * g_peaceTurns), 0, 100);
            cat_ds(kTxtPeaceBefore);
            cat_number(peace);
            cat_ds(kTxtPeaceAfter);
            S(61);
            g_zanScoreTotal = i16(g_zanScoreTotal + peace);
        }
        S(62);
        if (g_futureTechCount != 0) {
            S(63);
            const int16_t future = i16(5 * g_futureTechCount);
            cat_ds(kTxtFutureBefore);
            cat_number(future);
            cat_ds(kTxtFutureAfter);
            S(64);
            g_zanScoreTotal = i16(g_zanScoreTotal + future);
        }
        S(65);
        // A non-empty message means at least one of the three terms applied; otherwise the line
        // takes no room.
        if (mem_rd8(msg()) != 0) {
            S(66);
            if (show == kShown && y <= kSharedLineAtMost) {
                S(67);
                call_c(at(0x1040'1990, FR_DrawShadowedScreenText), DrawShadowedScreenText, msg(),
                       kLineX, y, kWhite);
            }
            S(68);
            y = i16(y + 10);
        }

        // A conquest scores at least its own figure.
        S(69);
        // Without a conquest, -1 lies below any total once negatives are raised to 0, so the
        // comparison below then picks the ordinary total.
        int16_t conquest = -1;
        if (g_conquestVictory != 0) {
            S(70);
            // Early conquests score more: 6 opponents beaten on turn 300 give 600 - 600 + 1500 =
            // 1500.
            conquest = i16(g_numAiOpponents * 100 - 2 * g_gameTurn + 1500);
        }
        S(71);
        if (g_zanScoreTotal < 0) g_zanScoreTotal = 0;
        S(72);
        if (g_zanScoreTotal > conquest) {
            S(73);
            copy_ds(kTxtTotalBefore);
            cat_number(g_zanScoreTotal);
        } else {
            S(74);
            copy_ds(kTxtConquestBefore);
            cat_number(conquest);
            S(75);
            g_zanScoreTotal = conquest;
        }
        S(76);
        if (show == kShown && y < kFitsBelow) {
            S(77);
            call_c(at(0x1040'1A8E, FR_DrawShadowedScreenText), DrawShadowedScreenText, msg(),
                   kLineX, y, kWhite);
        }

        S(78);
        // Only a pass that fits records g_lastZanScore and returns. This test applies without the
        // screen too, since y is tracked either way.
        if (y < kFitsBelow) {
            S(79);
            const int16_t total = g_zanScoreTotal;
            g_lastZanScore = total;
            S(80);
            if (show == kShown) {
                S(81);
                call<FillRectLogical>(g_pScreenPort.get(), kBarX, kBarY, kBarWidth, kBarHeight,
                                      kGrey);
                S(82);
                if (total > 0) {
                    S(83);
                    // One pixel for every 4 points over the grey bar: 600 points fill 150 pixels,
                    // and from 1000 points the bar is full.
                    call<FillRectLogical>(g_pScreenPort.get(), kBarX, kBarY,
                                          clamp16(div16(total, 4), 0, kBarWidth), kBarHeight,
                                          kBarColour);
                }
                S(84);
                // Shows the finished picture and blocks until the player presses a key or clicks,
                // so the score is returned only after that.
                call<CloseReportScreen>();
            }
            return ax(total);
        }
        S(85);
        g_scoreRowSpacing = i16(g_scoreRowSpacing - 1);
        S(86);
        if (show == kShown) {
            S(87);
            // Clears the port and redraws the header lines, so nothing of the failed pass remains
            // under the next one.
            call<DrawReportHeader>(ds(kTxtTitleAgain), header_colour);
        }
    }
}

// 1040:F000 DrawScoreCitizenIcon: the next citizen figure of the score, rows
// of figures alternately indented; figures below the screen's room are left
// out.
void DrawScoreCitizenIcon(uint32_t site, int16_t kind) {
    using namespace seg009_1040_score_cpp;
    auto [f, S] = open_frame<FR_DrawScoreCitizenIcon>(site);
    S(1);
    g_scoreIconX = i16(g_scoreIconX + 8);
    S(2);
    // x runs in steps of 8 from 16 to 288 or from 20 to 292, which is 35 figures a row either way.
    // The height estimate divides by the same 35, so change them together.
    if (g_scoreIconX > kIconsRight) {
        S(3);
        g_scoreIconY = i16(g_scoreIconY + g_scoreRowSpacing);
        S(4);
        // The indent follows bit 3 of y: a row at 38 starts at 16, and a row at 62 starts at 20.
        g_scoreIconX = (g_scoreIconY & 8) != 0 ? int16_t{20} : int16_t{16};
    }
    S(5);
    // The position has already advanced, so figures left out here still count towards the height
    // that the caller tests.
    if (g_scoreIconY <= kLowestIconY) {
        S(6);
        call<DrawShapeAndFlush>(g_pScreenPort.get(), g_scoreIconX.get(), g_scoreIconY.get(),
                                g_citizenShapes[kind].get());
    }
}
