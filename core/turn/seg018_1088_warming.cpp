// Global warming, which follows the polluted squares and strikes the map
// when its level passes the limit, and the wonders the computer nations
// complete at once: a few random tries each turn, more at higher
// difficulties.
#include "core/gen/seg/cities/seg008_1038.h"
#include "core/gen/seg/cities/seg047_1170.h"
#include "core/gen/seg/map/seg006_1028.h"
#include "core/gen/seg/map/seg035_1110.h"
#include "core/gen/seg/reports/seg005_1020.h"
#include "core/gen/seg/shell/seg040_1138.h"
#include "core/gen/seg/shell/seg043_1150.h"
#include "core/gen/seg/shell/seg058_11C8.h"
#include "core/gen/seg/shell/seg064_11F8.h"
#include "core/gen/seg/shell/seg069_1220.h"
#include "core/gen/seg/turn/seg018_1088.h"
#include "core/gen/seg/units/seg057_11C0.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/turn/turn_rules.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;
using namespace turn;

namespace {

// The level moves one step a turn toward twice the polluted squares less
// four for every earlier event; a warning at 12, the event from 17 on.
constexpr int16_t kPollutionWeight = 2;
constexpr int16_t kEventWeight = 4;
constexpr int16_t kLevelMax = 99;
constexpr int16_t kWarningLevel = 12;
constexpr int16_t kWarningPollution = 7;
constexpr int16_t kEventLevel = 17;

// The computer's wonders.
constexpr int16_t kEasyDifficulty = 1;  // up to here, the human's wonder in work is spared
constexpr int16_t kSubstituteWonder = 17;
constexpr int16_t kSubstituteAdvance = 46;
constexpr int16_t kSizePerTenCost = 10;
constexpr int16_t kCostToGold = 10;
constexpr int16_t kTreasuryShare = 3;
constexpr int16_t kDoubleAdvanceWonder = 14;
constexpr int16_t kReplayWonder = 10;
constexpr int16_t kReplayWonderBytes = 2;
constexpr int16_t kPictureNews = 2;
constexpr int16_t kWonderTextX = 100;
constexpr int16_t kWonderTextY = 80;
constexpr int16_t kPediaImprovements = 1;

constexpr uint16_t kTxtWarming = 0x1744;
constexpr uint16_t kTxtWonderAfterCity = 0x1786;
constexpr uint16_t kTxtWonderAfterNation = 0x1789;
constexpr uint16_t kTxtWonderEnd = 0x1793;

// The production byte of a city building wonder w.
int8_t wonder_production(int16_t w) {
    return static_cast<int8_t>(-(kWonderImprovementBase + w));
}

// True when the city is in use, the human's and building wonder w.
bool human_builds(int16_t c, int16_t w) {
    const CityRecord city = g_cities[c];
    return city.status() != kFreeCity && city.owner() == g_humanPlayer &&
           city.production() == wonder_production(w);
}

}  // namespace

// 1088:1E32 ProcessGlobalWarmingAndAiWonders
void ProcessGlobalWarmingAndAiWonders(uint32_t site) {
    auto [f, S] = open_frame<FR_ProcessGlobalWarmingAndAiWonders>(site);

    S(1);
    const int16_t drift = i16(kPollutionWeight * g_pollutedTileCount - g_globalWarmingLevel -
                              kEventWeight * g_globalWarmingCount);
    S(2);
    const int16_t step = call<Sign>(drift);
    g_globalWarmingLevel = call<ClampInt>(i16(g_globalWarmingLevel + step), 0, kLevelMax);
    S(3);
    if (g_globalWarmingLevel == kWarningLevel && g_pollutedTileCount >= kWarningPollution) {
        S(4);
        call<rt_strcpy>(g_messageText.addr, ds(kTxtWarming));
        S(5);
        call<ShowNewspaper>(kNoCity);
    }
    S(6);
    if (g_globalWarmingLevel >= kEventLevel) {
        const int16_t earlier = g_globalWarmingCount;
        S(7);
        g_globalWarmingCount = i16(earlier + 1);
        S(8);
        call<ApplyGlobalWarming>(earlier);
        S(9);
        g_globalWarmingLevel = 0;
    }

    const int16_t human = g_humanPlayer;
    for (int16_t attempt = 0; attempt <= g_difficultyLevel; ++attempt) {
        S(10);
        int16_t w = i16(call<RandomBelow>(kWonders) + 1);
        // Beginners only see wonders whose improvement of the same number
        // they could build.
        S(11);
        if (g_difficultyLevel == 0 &&
            call<PlayerKnowsAdvance>(human, int16_t{g_improvementTypes[w].requiredAdvance()}) == 0)
            continue;
        S(12);
        if (g_difficultyLevel <= kEasyDifficulty) {
            for (int16_t z = 0; z < kCitySlots; ++z) {
                S(13);
                if (human_builds(z, w)) w = kSubstituteWonder;
            }
        }
        S(14);
        const int16_t c = call<RandomBelow>(kCitySlots);
        S(15);
        if (!city_in_use(c)) continue;
        S(16);
        const CityRecord city = g_cities[c];
        const int16_t owner = city.owner();
        // An owner that names no nation ends the try before any table is
        // read for it (the game tested it only after reading them).
        if (!is_nation(owner)) continue;
        S(17);
        if ((g_diplomacyStatus[owner][0] & kDiplomacyGovernmentChange) != 0) continue;
        S(18);
        if (w == kSubstituteWonder && call<PlayerKnowsAdvance>(owner, kSubstituteAdvance) == 0)
            continue;
        S(19);
        if (attempt == 0 && call<PlayerKnowsAdvance>(owner, kSubstituteAdvance) != 0 &&
            call<PlayerKnowsAdvance>(human, kSubstituteAdvance) == 0 &&
            g_wonderCities[kSubstituteWonder] == kNone)
            w = kSubstituteWonder;
        S(20);
        if (w == kSubstituteWonder && call<PlayerKnowsAdvance>(human, kSubstituteAdvance) != 0 &&
            g_zanMilitaryPower[owner] > g_zanMilitaryPower[human])
            continue;
        const ImprovementTypeRecord wonder = g_improvementTypes[i16(kWonderImprovementBase + w)];
        S(21);
        if (owner == human || g_wonderCities[w] != kNone ||
            div16(wonder.cost(), kSizePerTenCost) >= city.size() ||
            call<PlayerKnowsAdvance>(owner, int16_t{wonder.requiredAdvance()}) == 0)
            continue;

        // The wonder stands in the city at once.
        S(22);
        g_wonderCities[w] = c;
        city.shieldStock() = 0;
        S(23);
        call<AddReplayEvent>(kReplayWonder, kReplayWonderBytes, owner, w, 0, 0);
        S(24);
        g_messageText[0] = 0;
        call<AppendCityName>(c);
        S(25);
        call<rt_strcat>(g_messageText.addr, ds(kTxtWonderAfterCity));
        S(26);
        call<rt_strcat>(g_messageText.addr, g_zanAdjectives[owner].addr);
        S(27);
        call<rt_strcat>(g_messageText.addr, ds(kTxtWonderAfterNation));
        S(28);
        call<rt_strcat>(g_messageText.addr,
                        call<GetIndCString>(kListImprovements, i16(kWonderImprovementBase + w)));
        S(29);
        call<rt_strcat>(g_messageText.addr, ds(kTxtWonderEnd));
        // The nation pays a third of its gold, at most the wonder's cost in
        // gold less the shields in the city (none by now).
        S(30);
        const int16_t paid = call<ClampInt>(div16(g_treasury[owner], kTreasuryShare), 0,
                                            i16(kCostToGold * wonder.cost() - city.shieldStock()));
        g_treasury[owner] = i16(g_treasury[owner] - paid);
        S(31);
        call<PlaySoundEffect>(int16_t{g_zanAttributes[g_playerZanId[owner]].tribeSound()}, 1);
        S(32);
        g_messagePicture = (g_diplomacyStatus[human][owner] & kDiplomacyEmbassy) != 0
                               ? kPictureEmbassy
                               : kPictureNews;
        S(33);
        call<ShowTextDialog>(g_messageText.addr, kWonderTextX, kWonderTextY);
        S(34);
        call<ShowZanloreEntry>(i16(kWonderImprovementBase + w), kPediaImprovements);
        S(35);
        call<PlaySoundEffect>(1, 1);
        S(36);
        if (w == kDoubleAdvanceWonder) {
            S(37);
            call<CompleteResearch>(owner, 0);
            S(38);
            call<CompleteResearch>(owner, 0);
        }
        // The human's cities that were building it choose anew.
        for (int16_t z = 0; z < kCitySlots; ++z) {
            S(39);
            if (human_builds(z, w)) call<ShowCityScreen>(human, z);
        }
        return;
    }
}
