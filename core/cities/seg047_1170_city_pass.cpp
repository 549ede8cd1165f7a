// A nation's pass over its cities each turn: every city's turn, the city
// screen of a human city that asked for it, and a computer nation's tax and
// science rates set from what the pass showed. And the small entry that
// opens the city screen for one city.
#include "core/cities/city_rules.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"

using namespace gv;
using namespace city_rules;

namespace seg047_1170_city_pass_cpp {

// ProcessCity's modes.
constexpr int16_t kModeTurn = 0;
constexpr int16_t kModeScreen = 1;
// The city screen asks for the city's turn to run again.
constexpr int16_t kScreenRunAgain = 2;

// What the pass notes: a large city at peace, a city in disorder.
constexpr uint8_t kNoteLargeCalm = 0x01;
constexpr uint8_t kNoteDisorder = 0x02;
constexpr int16_t kLargeCity = 6;

// Rates in tenths: the whole, the share that leaves room for luxury when a
// city is in disorder, the greatest luxury share.
constexpr int16_t kWhole = 10;
constexpr int16_t kDisorderCap = 11;
constexpr int16_t kHighRates = 7;
constexpr int16_t kLowRates = 8;
constexpr int16_t kLuxuryMax = 4;
constexpr int16_t kRateTurns = 3;      // every fourth turn
constexpr int16_t kRichMargin = 100;   // a treasury above turn + 100
constexpr int16_t kAdvNoScience = 63;  // science stops
constexpr int kTribeScienceWord = 2;

}  // namespace seg047_1170_city_pass_cpp

// 1170:0000 ProcessZanCitiesAndAiRates
void ProcessZanCitiesAndAiRates(uint32_t site, int16_t nation) {
    using namespace seg047_1170_city_pass_cpp;
    auto [f, S] = open_frame<FR_ProcessZanCitiesAndAiRates>(site);

    S(1);
    g_aiRepublicScore = 0;
    g_aiGovStayScore = 0;
    uint8_t note = 0;
    for (int16_t city = 0; city < kCitySlots; ++city) {
        S(2);
        const CityRecord c = g_cities[city];
        if (c.status() == kFreeSlot || c.owner() != nation) continue;
        for (;;) {
            S(3);
            if (call<ProcessCity>(city, kModeTurn) == 0 && c.size() >= kLargeCity)
                note = u8(note | kNoteLargeCalm);
            S(4);
            if ((c.status() & kCityDisorder) != 0) note = u8(note | kNoteDisorder);
            S(5);
            if (g_requestCityScreen == 0) break;
            S(6);
            call<ProcessCity>(city, kModeScreen);
            S(7);
            const bool again = g_requestCityScreen == kScreenRunAgain;
            g_requestCityScreen = 0;
            if (!again) break;
        }
    }

    S(8);
    if (nation == g_humanPlayer || (g_gameRuleFlags & kRuleSizeLimit) == 0) return;
    S(9);
    const int16_t rates = i16(g_scienceRate[nation] + g_taxRate[nation]);
    int16_t cap = kWhole;
    if ((note & kNoteDisorder) != 0) cap = rates >= kHighRates ? kDisorderCap : kWhole;
    S(10);
    int16_t luxury = i16(cap - rates);
    S(11);
    if ((g_gameTurn & kRateTurns) == 0 && note == 0 && rates < kLowRates) luxury = i16(luxury - 1);
    S(12);
    if (luxury < 0) luxury = 0;
    if (luxury > kLuxuryMax) luxury = kLuxuryMax;
    S(13);
    g_scienceRate[nation] =
        i16(g_zanAttributes[g_playerZanId[nation]].disposition()[kTribeScienceWord] +
            div16(i16(kWhole - luxury), 2));
    S(14);
    if (g_treasury[nation] > g_gameTurn + kRichMargin)
        g_scienceRate[nation] = i16(g_scienceRate[nation] + 1);
    S(15);
    if (call<PlayerKnowsAdvance>(nation, kAdvNoScience) != 0) g_scienceRate[nation] = 0;
    S(16);
    g_taxRate[nation] = i16(kWhole - luxury - g_scienceRate[nation]);
}

// 1170:05AF ShowCityScreen: the city screen of the city; the first word is
// not read.
int16_t ShowCityScreen(uint32_t site, int16_t, int16_t city) {
    using namespace seg047_1170_city_pass_cpp;
    auto [f, S] = open_frame<FR_ShowCityScreen>(site);
    S(1);
    return ax(call<ProcessCity>(city, kModeScreen));
}
