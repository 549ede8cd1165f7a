// The game turn: every living nation in slot order (its cities, government
// and diplomacy, the computer's analysis and objectives, its units), then the
// world's events, the power ranking, the low-funds warning, the year step,
// the events of every fiftieth turn, the historian, the score, the palace,
// the arrival of a spaceship and, when the game ends, its last pages and the
// question whether to play on.
#include "core/gen/seg/ai/seg016_1078.h"
#include "core/gen/seg/cities/seg009_1040.h"
#include "core/gen/seg/cities/seg047_1170.h"
#include "core/gen/seg/diplomacy/seg044_1158.h"
#include "core/gen/seg/diplomacy/seg046_1168.h"
#include "core/gen/seg/reports/seg049_1180.h"
#include "core/gen/seg/reports/seg050_1188.h"
#include "core/gen/seg/reports/seg060_11D8.h"
#include "core/gen/seg/saves/seg052_1198.h"
#include "core/gen/seg/shell/seg040_1138.h"
#include "core/gen/seg/shell/seg043_1150.h"
#include "core/gen/seg/shell/seg058_11C8.h"
#include "core/gen/seg/shell/seg059_11D0.h"
#include "core/gen/seg/shell/seg062_11E8.h"
#include "core/gen/seg/shell/seg069_1220.h"
#include "core/gen/seg/turn/seg018_1088.h"
#include "core/gen/seg/units/seg057_11C0.h"
#include "core/gen/seg/units/seg063_11F0.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/turn/turn_rules.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;
using namespace turn;

namespace seg018_1088_turn_cpp {

constexpr int16_t kTreasuryCap = 30000;
constexpr int16_t kQuitDestroyed = -1;
constexpr int16_t kQuitEnd = 1;

// City disasters: from turn 51, a drawn city of size 5 or more of a nation
// with two cities or more.
constexpr int16_t kDisasterFirstTurn = 50;
constexpr int16_t kDisasterSize = 5;
constexpr int16_t kDisasterCities = 2;

// The low-funds warning.
constexpr int16_t kFundsCities = 2;
constexpr int16_t kFundsLow = 99;
constexpr int16_t kFundsTrendTurns = 10;
constexpr int16_t kPictureFunds = 4;
constexpr int16_t kDialogX = 80;
constexpr int16_t kDialogY = 80;

// The years: 20 a turn up to 999, then 10, 5, 2 and 1; 1 a turn as soon as a
// spaceship is launched (bits 1..7 of the spaceship flags). There is no year
// 0 and no year 21: -20 is followed by 1, then 20.
constexpr int16_t kStepEra1End = 999;
constexpr int16_t kStepEra2End = 1499;
constexpr int16_t kStepEra3End = 1749;
constexpr int16_t kStepEra4End = 1849;
constexpr int16_t kStepEra1 = 20;
constexpr int16_t kStepEra2 = 10;
constexpr int16_t kStepEra3 = 5;
constexpr int16_t kStepEra4 = 2;
constexpr int16_t kStepLate = 1;
constexpr uint16_t kLaunchedBits = 0x00FE;
constexpr int16_t kFirstYear = 1;
constexpr int16_t kSkippedYear = 21;
constexpr int16_t kYearAfterOne = 20;
// The last year: 2100 less 20 a difficulty level; a warning 20 years before.
constexpr int16_t kLastYearBase = 2100;
constexpr int16_t kLastYearPerLevel = 20;
constexpr int16_t kWarningYears = 20;

// The events of every fiftieth turn.
constexpr int16_t kEventTurns = 50;
constexpr uint16_t kOptionAutosave = 0x02;
constexpr int16_t kLeaderBonusTurns = 9;
constexpr int16_t kLeaderBonusMax = 6;
constexpr int16_t kReplayPopulation = 11;
constexpr int16_t kReplayPopulationBytes = 3;
constexpr int16_t kReplayRanks = 12;
constexpr int16_t kReplayRanksBytes = 4;
constexpr int16_t kRankWords = 4;
constexpr int16_t kHighNibble = 16;
constexpr int16_t kByte = 256;
constexpr int16_t kLowByte = 0xFF;

// The historian: 20 to 59 turns after the last report.
constexpr int16_t kHistorianSpread = 40;
constexpr int16_t kHistorianGap = 20;

// Score: 25 a wonder, 10 less a polluted square; a saved game's first turn
// end skips the pollution.
constexpr int16_t kWonderScore = 25;
constexpr int16_t kPollutionPenalty = 10;
constexpr int16_t kPostLoadFirst = -3;
constexpr int16_t kPostLoadSecond = -2;

// The palace: improvement 1 of a city; 37 improvements at most.
constexpr uint32_t kPalaceBit = 0x01;
constexpr uint16_t kOptionPalace = 0x80;
constexpr int16_t kPalaceImprovementsMax = 37;

// Sound effects that stop the sound playing.
constexpr int16_t kSoundStop = 1;
constexpr int16_t kSoundOnce = 1;
constexpr int16_t kSoundEndReign = 3;

constexpr uint16_t kLabelLowFunds = 0x15C8;
constexpr uint16_t kTxtWarningAfterTitle = 0x15CE;
constexpr uint16_t kTxtWarningEnd = 0x15D0;
constexpr uint16_t kTxtConquest = 0x1601;
constexpr uint16_t kTxtArrival = 0x1634;
constexpr uint16_t kTxtLastYear = 0x165A;
constexpr uint16_t kLabelPlayOn = 0x1688;

bool alive(int16_t n) {
    return (g_aliveZansMask & (1 << n)) != 0;
}

int16_t year_step(int16_t year) {
    if (year <= kStepEra1End) return kStepEra1;
    if (year <= kStepEra2End) return kStepEra2;
    if (year <= kStepEra3End) return kStepEra3;
    if (year <= kStepEra4End) return kStepEra4;
    return kStepLate;
}

}  // namespace seg018_1088_turn_cpp

// 1088:0000 ProcessGameTurn: one turn of the game; WinMain calls it for as
// long as nobody has asked to quit.
void ProcessGameTurn(uint32_t site) {
    using namespace seg018_1088_turn_cpp;
    auto [f, S] = open_frame<FR_ProcessGameTurn>(site);
    using namespace seg018_1088_turn_cpp;
    S(1);
    const int16_t gold_before = g_treasury[g_humanPlayer];
    S(2);
    g_unitLimitWarned = 0;
    g_disorderAnimShownThisTurn = 0;
    g_maxZanTechCount = 0;
    g_aliveZanCount = 0;
    for (int16_t n = 0; n < kNations; ++n) {
        S(3);
        if (!alive(n)) continue;
        S(4);
        g_aliveZanCount = i16(g_aliveZanCount + 1);
        if (g_zanTechCount[n] > g_maxZanTechCount) g_maxZanTechCount = g_zanTechCount[n];
    }

    // Every nation in slot order. After a load the turn starts at the
    // human's slot, without that slot's city pass.
    for (int16_t n = 0; n < kNations; ++n) {
        S(5);
        g_zanScore[n] = 0;
        S(6);
        if (!alive(n) || (g_resumeAfterLoad != 0 && n < g_humanPlayer)) continue;
        S(7);
        if (g_resumeAfterLoad == 0) call<ProcessZanCitiesAndAiRates>(n);
        S(8);
        if (g_treasury[n] > kTreasuryCap) g_treasury[n] = kTreasuryCap;
        S(9);
        call<ProcessZanGovernmentAndDiplomacy>(n);
        S(10);
        call<AIAnalyzeZanStrategy>(n);
        S(11);
        call<RebuildAiObjectives>(n);
        S(12);
        if (n == g_humanPlayer) {
            S(13);
            call<DrawStatusZanPanels>();
            S(14);
            if (g_zanCityCount[n] == 0 && g_zanSettlersCount[n] == 0) {
                S(15);
                call_c(at(0x1088'018E, FR_ShowZanoviaDestroyed), ShowZanoviaDestroyed);
                S(16);
                g_quitRequested = kQuitDestroyed;
            }
            S(17);
            if (g_gameYear > 0) g_peaceTurns = i16(g_peaceTurns + 1);
        }
        S(18);
        call<CheckLowResourcesWarning>();
        S(19);
        // The key that leaves the unit turn at once leaves the turn too.
        if (g_quitRequested == 0 && call<MoveZanUnits>(n) != 0) return;
        S(20);
        g_resumeAfterLoad = 0;
        S(21);
        if (g_quitRequested != 0 && g_conquestVictory == 0) {
            S(22);
            if (g_quitRequested == kQuitRetire)
                call<RunEndGameSequence>(int16_t{g_spaceshipArrivedZan});
            return;
        }
    }

    S(23);
    call<ProcessBarbarianUprisings>();
    S(24);
    call<ProcessGlobalWarmingAndAiWonders>();

    // A city disaster: the draw is made again as long as it gives slot 0.
    S(25);
    if (g_gameTurn > kDisasterFirstTurn) {
        int16_t c = 0;
        do {
            S(26);
            c = call<RandomBelow>(kCitySlots);
            S(27);
            const CityRecord city = g_cities[c];
            if (city.status() == kFreeCity || !is_nation(city.owner())) continue;
            S(28);
            if (g_zanCityCount[city.owner()] >= kDisasterCities && city.size() >= kDisasterSize)
                call<ProcessCityDisaster>(c);
        } while (c == 0);
    }

    S(29);
    call<UpdateZanPowerRanking>();

    // Gold running out: little left and falling so fast that ten more turns
    // like this one would leave none.
    S(30);
    const int16_t gold = g_treasury[g_humanPlayer];
    const int16_t trend = i16((gold - gold_before) * kFundsTrendTurns);
    if (g_quitRequested == 0 && g_zanCityCount[g_humanPlayer] >= kFundsCities &&
        gold <= kFundsLow && i16(gold + trend) < 0 &&
        (g_humanZansMask & (1 << g_humanPlayer)) != 0) {
        S(31);
        g_messageText[0] = 0;
        S(32);
        call<LoadKingText>(ds(kLabelLowFunds));
        S(33);
        g_messagePicture = kPictureFunds;
        S(34);
        call<ShowTextDialog>(g_messageText.addr, kDialogX, kDialogY);
    }

    S(35);
    g_gameTurn = i16(g_gameTurn + 1);
    S(36);
    const int16_t step =
        (g_spaceshipFlags & kLaunchedBits) != 0 ? kStepLate : year_step(g_gameYear);
    g_gameYear = i16(g_gameYear + step);
    S(37);
    if (g_gameYear == 0) {
        for (int16_t n = 0; n < kNations; ++n) {
            S(38);
            g_zanResearchProgress[n] = i16(g_zanResearchProgress[n] * 2);
        }
        S(39);
        g_gameYear = kFirstYear;
    }
    S(40);
    if (g_gameYear == kSkippedYear) g_gameYear = kYearAfterOne;

    const int16_t last_year = i16(kLastYearBase - kLastYearPerLevel * g_difficultyLevel);
    S(41);
    if (mod16(g_gameTurn, kEventTurns) == 0 && g_humanPlayer != kNone) {
        S(42);
        if ((g_gameOptions & kOptionAutosave) != 0 && g_gameYear != last_year) {
            S(43);
            call<SaveGameAsDialog>();
            S(44);
            call<RepaintMainWindows>();
        }
        S(45);
        g_maxZanTechCount = 0;
        for (int16_t n = kFirstNation; n < kNations; ++n) {
            S(46);
            if (g_zanTechCount[n] > g_maxZanTechCount) g_maxZanTechCount = g_zanTechCount[n];
        }
        S(47);
        g_researchCostLeaderBonus = 0;
        S(48);
        if (g_gameYear >= 0)
            g_researchCostLeaderBonus = call<ClampInt>(
                i16(g_maxZanTechCount - div16(g_gameTurn, kLeaderBonusTurns)), 0, kLeaderBonusMax);
        S(49);
        const int16_t people = call<ComputeZanPopulation>(g_humanPlayer);
        S(50);
        call<AddReplayEvent>(kReplayPopulation, kReplayPopulationBytes,
                             int16_t{g_zanCityCount[g_humanPlayer]}, div16(people, kByte),
                             i16(people & kLowByte), 0);
        // Two nations a byte, the odd rank in the high nibble, the highest
        // ranks first. A rank that names no place is left out.
        int16_t ranks[kRankWords] = {};
        for (int16_t n = kFirstNation; n < kNations; ++n) {
            S(51);
            if (!alive(n)) continue;
            const int16_t r = g_zanRank[n];
            if (!is_nation(r)) continue;
            S(52);
            const int16_t at_word = div16(r, 2);
            ranks[at_word] = i16(ranks[at_word] | ((r & 1) != 0 ? kHighNibble * n : n));
        }
        S(53);
        call<AddReplayEvent>(kReplayRanks, kReplayRanksBytes, ranks[3], ranks[2], ranks[1],
                             ranks[0]);
    }

    S(54);
    if (g_gameTurn >= g_nextHistorianTurn) {
        S(55);
        const int16_t r = call<RandomBelow>(kHistorianSpread);
        g_nextHistorianTurn = i16(g_gameTurn + r + kHistorianGap);
        S(56);
        call<ShowHistorianReport>();
    }

    for (int16_t w = 1; w <= kWonders; ++w) {
        S(57);
        const int16_t c = g_wonderCities[w];
        if (!is_city(c)) continue;
        S(58);
        const int16_t owner = g_cities[c].owner();
        if (is_nation(owner)) g_zanScore[owner] = i16(g_zanScore[owner] + kWonderScore);
    }

    S(59);
    if (g_postLoadTurnState == kPostLoadFirst) {
        S(60);
        g_postLoadTurnState = kPostLoadSecond;
    } else {
        S(61);
        g_zanScore[g_humanPlayer] =
            i16(g_zanScore[g_humanPlayer] - kPollutionPenalty * g_pollutedTileCount);
        S(62);
        if (g_postLoadTurnState == kPostLoadSecond) g_postLoadTurnState = 0;
    }

    // The palace grows with the human's score while the game has not ended.
    bool palace = false;
    for (int16_t c = 0; c < kCitySlots; ++c) {
        S(63);
        const CityRecord city = g_cities[c];
        if (city.status() != kFreeCity && city.owner() == g_humanPlayer &&
            (city.improvements() & kPalaceBit) != 0)
            palace = true;
    }
    S(64);
    if (palace && (g_gameOptions & kOptionPalace) != 0 &&
        (g_spaceshipFlags & kEndSequenceDone) == 0) {
        S(65);
        const int16_t score = call<ShowZanoviaScore>(g_humanPlayer, 0);
        S(66);
        if (score >= call<GetPalaceImprovementThreshold>(i16(g_palaceImprovementCount + 1))) {
            S(67);
            g_palaceImprovementCount = i16(g_palaceImprovementCount + 1);
            S(68);
            if (g_palaceImprovementCount <= kPalaceImprovementsMax)
                call<RunPalaceImprovement>(int16_t{g_palaceImprovementCount});
        }
    }
    S(69);
    call<DrawStatusZanPanels>();

    S(70);
    g_spaceshipArrivedZan = kNone;
    for (int16_t n = kFirstNation; n < kNations; ++n) {
        S(71);
        if ((g_spaceshipFlags & (1 << n)) != 0 && g_spaceshipArrivalYear[n] == g_gameYear)
            g_spaceshipArrivedZan = n;
    }

    S(72);
    if (g_gameYear == i16(last_year - kWarningYears)) {
        S(73);
        call<rt_strcpy>(g_messageText.addr, g_leaderTitles[g_government[g_humanPlayer]].addr);
        S(74);
        call<rt_strcat>(g_messageText.addr, ds(kTxtWarningAfterTitle));
        S(75);
        call<rt_strcat>(g_messageText.addr, g_leaderNames[g_humanPlayer].addr);
        S(76);
        call<rt_strcat>(g_messageText.addr, ds(kTxtWarningEnd));
        S(77);
        call<ShowNewspaper>(kNoCity);
    }

    S(78);
    if (g_spaceshipArrivedZan == kNone && g_conquestVictory == 0 && g_gameYear != last_year) return;

    // The end of the game.
    S(79);
    if (g_conquestVictory != 0) {
        S(80);
        call<rt_strcpy>(g_messageText.addr, ds(kTxtConquest));
        S(81);
        g_spaceshipArrivedZan = kNone;
        S(82);
        call<ShowNewspaper>(kNoCity);
        S(83);
        call<ShowConquerorEnding>();
    }
    S(84);
    const int16_t arrived = g_spaceshipArrivedZan;
    if (arrived != kNone) {
        S(85);
        call<ShowSpaceshipArrival>(arrived);
        S(86);
        call<rt_strcpy>(g_messageText.addr, g_zanAdjectives[arrived].addr);
        S(87);
        call<rt_strcat>(g_messageText.addr, ds(kTxtArrival));
        S(88);
        call<ShowNewspaper>(kNoCity);
    }
    S(89);
    if (g_gameYear == last_year) {
        S(90);
        call<rt_strcpy>(g_messageText.addr, g_leaderNames[g_humanPlayer].addr);
        S(91);
        call<rt_strcat>(g_messageText.addr, ds(kTxtLastYear));
        S(92);
        call<PlaySoundEffect>(int16_t{g_zanAttributes[g_playerZanId[g_humanPlayer]].tribeSound()},
                              kSoundEndReign);
        S(93);
        call<ShowNewspaper>(kNoCity);
        S(94);
        call<PlaySoundEffect>(kSoundStop, kSoundOnce);
    }
    S(95);
    if ((g_spaceshipFlags & kEndSequenceDone) == 0)
        call<RunEndGameSequence>(int16_t{g_spaceshipArrivedZan});
    S(96);
    g_spaceshipFlags = u16(g_spaceshipFlags | kEndSequenceDone);
    S(97);
    if (g_conquestVictory != 0) {
        g_quitRequested = kQuitEnd;
        return;
    }
    // The question: the first choice ends the game, the second plays on. A
    // dialog that cannot open answers -1, which gives 2, the retire request:
    // that ends the game as 1 does, and is kept so.
    S(98);
    g_messageText[0] = 0;
    S(99);
    call<LoadKingText>(ds(kLabelPlayOn));
    S(100);
    const int16_t k = call<ShowTextDialog>(g_messageText.addr, kDialogX, kDialogY);
    S(101);
    g_quitRequested = i16(kQuitEnd - k);
}
