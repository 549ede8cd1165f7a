// The status window's palace and information panels: the human's mini
// palace with the peace bar, the population, the year, the research and
// warming signs, the treasury and the rates; and the population news when
// the human's people pass a new step.
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg018_1088_status_panels_cpp {

constexpr int16_t kStatusFont = 1;
constexpr int16_t kRadix = 10;
constexpr int16_t kPalaceColour = 6;
constexpr int16_t kInfoColour = 13;
constexpr int16_t kTextColour = 0;  // EGA black
constexpr int16_t kMargin = 4;
constexpr int16_t kLineTop = 2;

// The peace bar: from two peaceful turns on, 3 pixels a turn.
constexpr int16_t kPeaceBarFrom = 2;
constexpr int16_t kPeaceBarStep = 3;
constexpr int16_t kPalaceLeft = 5;

// The signs: research by the share of the next advance's cost reached,
// warming by the level's quarters.
constexpr int16_t kResearchBase = 6;
constexpr int16_t kResearchAt = 40;
// Both signs stand on the year's line, measured from the panel's right edge, research 20 pixels
// left of warming.
constexpr int16_t kWarmingAt = 20;
constexpr int16_t kLastStage = 3;
// The icon table holds the four research shapes at 0..3 and the four warming shapes from 4 on.
constexpr int16_t kWarmingShapes = 4;

// The population news: tens below 100, hundreds from 100 on.
constexpr int16_t kHundreds = 100;
// The milestone is one running scale: 1..9 stand for 10..90, 10 for 100, 11 for 200 and so on.
constexpr int16_t kTensSteps = 9;
constexpr int16_t kNewsPicture = 4;
constexpr int16_t kNewsShownAfter = -2;
constexpr int16_t kNewsX = 100;
constexpr int16_t kNewsY = 80;

// The texts of the lines and of the news.
constexpr uint16_t kAfterPopulation = 0x16E9;
constexpr uint16_t kAfterGold1 = 0x16EB;
constexpr uint16_t kAfterGold2 = 0x16ED;
constexpr uint16_t kAfterLuxury = 0x16F0;
constexpr uint16_t kAfterTax = 0x16F2;
constexpr uint16_t kNewsStart = 0x16F4;
constexpr uint16_t kNewsPeople = 0x1713;
constexpr uint16_t kNewsHundreds = 0x1728;
constexpr uint16_t kNewsEnd = 0x172B;

// The frame: the remembered port, the two panels and the peace bar.
constexpr int16_t kSavedPort = -6;
// A rectangle is four words, 8 bytes, so the locals lie end to end downwards: this one fills
// -14..-7, right below the port at -6.
constexpr int16_t kPalaceRect = -14;
constexpr int16_t kInfoRect = -22;
constexpr int16_t kBarRect = -30;

}  // namespace seg018_1088_status_panels_cpp

// 1088:13D5 DrawStatusZanPanels
void DrawStatusZanPanels(uint32_t site) {
    // Everything is drawn into the back port and reaches the window in one copy near the end. The
    // caller's port, the font and the text alignment are remembered first and put back on the way
    // out, so an early return would leave them changed.
    auto [f, S] = open_frame<FR_DrawStatusZanPanels>(site);
    using namespace seg018_1088_status_panels_cpp;
    const uint32_t saved = f.local_block(kSavedPort, 4).addr;
    const RectRecord p = f.local_record<RectRecord>(kPalaceRect);
    const RectRecord in = f.local_record<RectRecord>(kInfoRect);
    const RectRecord bar = f.local_record<RectRecord>(kBarRect);
    const int16_t human = g_humanPlayer;
    const uint32_t msg = g_messageText.addr;
    const uint32_t num = g_numberTextBuffer.addr;

    S(1);
    call<GetPort>(saved);
    S(2);
    call<SetGrPort>(g_statusBackPort.addr);
    S(3);
    call<SetZanFont>(kStatusFont);
    const uint16_t dc = g_statusBackPort.dc();
    S(4);
    const uint16_t old_font = pascal<API_SelectObject>(dc, g_zanFonts[g_currentFontIndex].get());
    S(5);
    pascal<API_SetBkMode>(dc, win16::TRANSPARENT);
    S(6);
    const uint16_t old_align = pascal<API_SetTextAlign>(dc, win16::TA_TOPLEFT);
    S(7);
    // The line height spaces the three text lines: with h = 16 they start 2, 18 and 34 pixels
    // below the panel's top.
    const int16_t h = call<GetPortTextHeight>();

    // The palace panel and its peace bar.
    S(8);
    call<GetStatusPalaceRect>(p.addr);
    S(9);
    call<DrawSunkenPanel>(p.addr, int16_t{g_uiColors[kPalaceColour].get()});
    S(10);
    if (g_peaceTurns >= kPeaceBarFrom) {
        S(11);
        // The limit leaves 3 pixels free at each side. Two turns give 6 pixels; in a panel 60 wide
        // the bar stops growing at 54, reached after 18 turns.
        const int16_t len = call<ClampInt>(i16(kPeaceBarStep * g_peaceTurns), int16_t{0},
                                           i16(p.right() - p.left() - 6));
        bar.left() = i16(p.left() + 3);
        bar.top() = i16(p.top() + 1);
        bar.right() = i16(p.left() + 3 + len);
        // FillRect leaves out the right and bottom edges, so the bar is 3 pixels high, rows top +
        // 1 to top + 3.
        bar.bottom() = i16(p.top() + 4);
        S(12);
        pascal<API_FillRect>(dc, bar.addr, pascal<API_GetStockObject>(win16::WHITE_BRUSH));
    }
    S(13);
    call<DrawMiniPalace>(human, g_palaceImprovementCount.get(), i16(p.left() + kPalaceLeft),
                         p.top().get());

    // The information panel.
    S(14);
    call<GetStatusInfoRect>(in.addr);
    S(15);
    call<DrawSunkenPanel>(in.addr, int16_t{g_uiColors[kInfoColour].get()});
    S(16);
    call<SetForeColor>(int16_t{g_egaToSystemColor[kTextColour].get()});
    const int16_t x = i16(in.left() + kMargin);

    S(17);
    // The message must be empty before the count: the printed line is what ComputeZanPopulation
    // leaves there, with the suffix added after it.
    g_messageText[0] = 0;
    S(18);
    const int16_t people = call<ComputeZanPopulation>(human);
    S(19);
    call<rt_strcat>(msg, ds(kAfterPopulation));
    S(20);
    // With no people the first line stays blank; the others keep their places because each has its
    // own fixed offset.
    if (people != 0) {
        S(21);
        pascal<API_TextOut>(dc, x, i16(in.top() + kLineTop), msg, i16(call<rt_strlen>(msg)));
    }

    S(22);
    g_messageText[0] = 0;
    S(23);
    call<AppendGameYearText>();
    S(24);
    pascal<API_TextOut>(dc, x, i16(in.top() + h + kLineTop), msg, i16(call<rt_strlen>(msg)));

    S(25);
    // Example: 5 advances, bonus 0 and difficulty 2 give 5 * 10 = 50, doubled to 100 from year 0
    // on, then 101. The added 1 keeps the divisor below from being zero while the human has no
    // advance.
    int16_t cost = i16(g_zanTechCount[human] *
                       (g_researchCostLeaderBonus + 2 * g_difficultyLevel + kResearchBase));
    if (g_gameYear >= 0) cost = i16(cost * 2);
    cost = i16(cost + 1);
    S(26);
    // Whole quarters of the cost: progress 60 of 101 gives 240 / 101 = 2. A full cost would give
    // 4, which the clamp holds at the last shape, 3.
    const int16_t stage = div16(i16(4 * g_zanResearchProgress[human]), cost);
    S(27);
    const int16_t research = call<ClampInt>(stage, int16_t{0}, kLastStage);
    S(28);
    call<DrawTile>(g_statusIconShapes[research].get(), g_statusBackPort.addr,
                   i16(in.right() - kResearchAt), i16(in.top() + h + kLineTop),
                   int16_t{g_shapeTransparentColor.get()});
    S(29);
    if (g_globalWarmingLevel != 0) {
        S(30);
        // Levels 1..3 show the first warming shape, 4..7 the second, and 12 or more the last.
        const int16_t warming =
            call<ClampInt>(div16(g_globalWarmingLevel.get(), int16_t{4}), int16_t{0}, kLastStage);
        S(31);
        call<DrawTile>(g_statusIconShapes[kWarmingShapes + warming].get(), g_statusBackPort.addr,
                       i16(in.right() - kWarmingAt), i16(in.top() + h + kLineTop),
                       int16_t{g_shapeTransparentColor.get()});
    }

    // Gold and the luxury, tax and science rates.
    S(32);
    // All the numbers share one conversion buffer, so each must be copied into the message before
    // the next is converted.
    call<rt_strcpy>(msg, call<rt_itoa>(g_treasury[human].get(), num, kRadix));
    S(33);
    call<rt_strcat>(msg, ds(kAfterGold1));
    S(34);
    call<rt_strcat>(msg, ds(kAfterGold2));
    S(35);
    // Luxury is not read from a rate of its own but is what science and tax leave of ten: science
    // 6 and tax 3 give 1.
    call<rt_strcat>(msg,
                    call<rt_itoa>(i16(10 - g_scienceRate[human] - g_taxRate[human]), num, kRadix));
    S(36);
    call<rt_strcat>(msg, ds(kAfterLuxury));
    S(37);
    call<rt_strcat>(msg, call<rt_itoa>(g_taxRate[human].get(), num, kRadix));
    S(38);
    call<rt_strcat>(msg, ds(kAfterTax));
    S(39);
    call<rt_strcat>(msg, call<rt_itoa>(g_scienceRate[human].get(), num, kRadix));
    S(40);
    pascal<API_TextOut>(dc, x, i16(in.top() + 2 * h + kLineTop), msg, i16(call<rt_strlen>(msg)));

    // The population news.
    S(41);
    if (g_disablePopulationNews == 0) {
        S(42);
        // The old step is kept because the tests below can pass without a new step being reached.
        const int16_t old = g_populationMilestone;
        S(43);
        call<rt_strcpy>(msg, ds(kNewsStart));
        S(44);
        call<rt_strcat>(msg, g_zanAdjectives[human].addr);
        S(45);
        call<rt_strcat>(msg, ds(kNewsPeople));
        S(46);
        if (people < kHundreds) {
            S(47);
            // At milestone 5, 57 people pass this test (50 < 57) but set 5 again, so no news
            // follows; 60 people set 6.
            if (i16(g_populationMilestone * 10) < people) {
                S(48);
                call<rt_strcat>(msg, call<rt_itoa>(div16(people, int16_t{10}), num, kRadix));
                S(49);
                g_populationMilestone = div16(people, int16_t{10});
            }
        } else {
            S(50);
            // At milestone 10, 250 people pass (100 < 250) and set 2 + 9 = 11. Neither branch
            // lowers the milestone, so a people that shrinks and grows back is not announced
            // twice.
            if (i16((g_populationMilestone - kTensSteps) * kHundreds) < people) {
                S(51);
                call<rt_strcat>(msg, call<rt_itoa>(div16(people, kHundreds), num, kRadix));
                S(52);
                call<rt_strcat>(msg, ds(kNewsHundreds));
                S(53);
                g_populationMilestone = i16(div16(people, kHundreds) + kTensSteps);
            }
        }
        S(54);
        // The milestone is already stored here, so a step reached while the turn state is -2 or
        // less passes silently and is not announced later.
        if (old < g_populationMilestone && g_postLoadTurnState > kNewsShownAfter) {
            S(55);
            call<rt_strcat>(msg, ds(kNewsEnd));
            S(56);
            g_messagePicture = kNewsPicture;
            S(57);
            call_c(at(0x1088'1A00, FR_ShowTextDialog), ShowTextDialog, msg, kNewsX, kNewsY);
        }
    }

    S(58);
    // The back port is made current again, since the dialog may have come in between.
    call<SetGrPort>(g_statusBackPort.addr);
    S(59);
    pascal<API_SetTextAlign>(dc, old_align);
    S(60);
    call<CopyPortToWindow>(g_statusBackPort.addr, g_statusWindowPort.addr,
                           g_statusWindowPort.rect().addr, g_statusWindowPort.rect().addr);
    S(61);
    // The old font goes back into the device context before the port is forgotten, while dc is
    // still known to belong to it.
    pascal<API_SelectObject>(dc, old_font);
    S(62);
    call<ForgetGrPort>(g_statusBackPort.addr);
    S(63);
    // The caller's port comes last, after the remaining work on the back port.
    call<SetCurrentPort>(mem_rd32(saved));
}
