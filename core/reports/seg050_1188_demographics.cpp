// The demographics report: thirteen statistics of the reporting nation,
// each with its rank among the living nations and, where the player has an
// embassy with the leader, the leader's figure; everything computed afresh
// from the map, the cities and the nations' tables.
#include "core/game_rules.h"
#include "core/gen/seg/cities/seg007_1030.h"
#include "core/gen/seg/cities/seg047_1170.h"
#include "core/gen/seg/map/seg035_1110.h"
#include "core/gen/seg/reports/seg004_1018.h"
#include "core/gen/seg/reports/seg050_1188.h"
#include "core/gen/seg/shell/seg028_10D8.h"
#include "core/gen/seg/shell/seg058_11C8.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg050_1188_demographics_cpp {

using game_rules::kCitySlots;
using game_rules::kFreeSlot;
using game_rules::kNations;
using game_rules::kOcean;

constexpr int16_t kRadix = 10;
constexpr int16_t kWhite = 15;
constexpr int16_t kLightBlue = 9;
constexpr int16_t kNationColours = 16;
constexpr uint16_t kEmbassy = 0x40;
constexpr int16_t kNoOwner = -1;

// The page.
constexpr int16_t kTitleY = 4;
constexpr int16_t kCentreX = 160;
constexpr int16_t kLabelX = 8;
constexpr int16_t kOwnX = 104;
constexpr int16_t kRankX = 192;
constexpr int16_t kRuleLeft = 4;
constexpr int16_t kRuleRight = 316;
constexpr int16_t kRuleAbove = 3;
constexpr int16_t kBestRight = 318;
// A leader must exceed this, so any living nation with a value above -9999 replaces the starting
// choice, also in the rows whose values are turned negative.
constexpr int16_t kWorst = -9999;

// The squares counted as a nation's area.
constexpr int16_t kAreaFirstRow = 2;
constexpr int16_t kAreaLastRow = 47;

// The works and advances the figures look at.
constexpr int16_t kHealthWorksA = 3;
constexpr int16_t kHealthWorksB = 9;
constexpr int16_t kLearningWorksA = 6;
constexpr int16_t kLearningWorksB = 12;
constexpr int16_t kLiteracyAdvances[] = {0, 22, 30, 13};
constexpr int16_t kLiteracyMost = 100;
constexpr int16_t kDiseaseAdvance = 10;
constexpr int16_t kLifeSpan = 1500;
constexpr int16_t kLifeShortest = 20;
constexpr int16_t kLifeLongest = 99;
constexpr int16_t kPollutionFloor = 20;
constexpr int16_t kIncomeSpan = 30000;

// Texts of the data segment.
constexpr uint16_t kTxtTitle = 0x3BB3;
// The base lies one step of 3 before the first text: rank 1 reads 0x3CED, rank 2 0x3CF0 and rank 3
// 0x3CF3.
constexpr uint16_t kTxtRankFirst = 0x3CEA;  // + 3 x rank for ranks 1 to 3
constexpr uint16_t kTxtRankOther = 0x3CF6;
constexpr int16_t kRanksNamed = 3;
constexpr uint16_t kTxtBestOpen = 0x3CF9;
constexpr uint16_t kTxtBestColon = 0x3CFB;
constexpr uint16_t kTxtBestClose = 0x3CFE;

// A row: its place, label, own unit text (0 none) and the leader's unit;
// a negative place ranks the smaller value first.
struct Row {
    int16_t y;
    uint16_t label;
    uint16_t unit;
    uint16_t best_unit;
};
constexpr Row kApproval{24, 0x3BC1, 0x3BD2, 0x3BD4};
// No own unit here: this row's own text is left in the message buffer by ComputeZanPopulation and
// drawn as it stands.
constexpr Row kPopulation{36, 0x3BD6, 0, 0x3BE2};
constexpr Row kWealth{48, 0x3BE7, 0x3BEC, 0x3BF7};
constexpr Row kProduction{60, 0x3BFA, 0x3C06, 0x3C0D};
constexpr Row kArea{72, 0x3C14, 0x3C1F, 0x3C2D};
constexpr Row kLiteracy{84, 0x3C32, 0x3C3C, 0x3C3E};
constexpr Row kDisease{-96, 0x3C40, 0x3C49, 0x3C4B};
constexpr Row kPollution{-108, 0x3C4D, 0x3C58, 0x3C64};
constexpr Row kLife{120, 0x3C6B, 0x3C7C, 0x3C83};
constexpr Row kFamily{132, 0x3C88, 0x3C97, 0x3CA1};
constexpr uint16_t kTxtDecimalPoint = 0x3C95;
constexpr Row kMilitary{144, 0x3CA2, 0x3CB4, 0x3CBB};
constexpr Row kIncome{156, 0x3CC0, 0x3CCF, 0x3CDC};
constexpr Row kOutput{168, 0x3CDE, 0, 0x3CEC};

// The row values V, indexed by nation, handed to the rank by far pointer.
constexpr int16_t kValuesAt = -18;

uint32_t msg() {
    return g_messageText.addr;
}
// Appends to whatever the message buffer holds, so each new text must first clear or overwrite the
// buffer.
void text(uint32_t at) {
    call<rt_strcat>(msg(), at);
}
void number(int16_t n) {
    call<rt_itoa>(n, g_numberTextBuffer.addr, kRadix);
    call<rt_strcat>(msg(), g_numberTextBuffer.addr);
}
bool lives(int16_t n) {
    return (g_aliveZansMask & (1 << n)) != 0;
}
// Works are numbered from 1 and their bits from 0, so works 3 tests bit 2, mask 4.
bool has_works(const CityRecord &c, int16_t k) {
    return (c.improvements() & (uint32_t{1} << (k - 1))) != 0;
}
int16_t clamp(int16_t v, int16_t lo, int16_t hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// The accumulators of the nations, 0 to 7.
struct Figures {
    // Has no initialiser, unlike the other tables: the report sets it to 1 per nation before any
    // city is added.
    int16_t people[kNations];
    int16_t content[kNations] = {};
    int16_t treasure[kNations] = {};
    int16_t food[kNations] = {};
    int16_t yields[kNations] = {};
    int16_t shields[kNations] = {};
    int16_t pollution[kNations] = {};
    int16_t health[kNations] = {};
    int16_t learning[kNations] = {};
    int16_t area[kNations] = {};
    int16_t life[kNations] = {};
};

}  // namespace seg050_1188_demographics_cpp

// 1188:123A ShowDemographicsReport
void ShowDemographicsReport(uint32_t site, int16_t nation) {
    auto [f, S] = open_frame<FR_ShowDemographicsReport>(site);
    using namespace seg050_1188_demographics_cpp;
    // The values live in the frame rather than in a local array because DrawDemographicsRank takes
    // them by address and may change them there.
    const MemArray<int16_t> v{f.addr(kValuesAt), kNations};

    S(1);
    call<OpenBlankReportScreen>(int16_t{0});
    S(2);
    pascal<API_SetBkMode>(g_reportPort.dc().get(), int16_t{1});
    S(3);
    call<rt_strcpy>(msg(), g_zanAdjectives[nation].addr);
    text(ds(kTxtTitle));
    S(4);
    call<DrawCenteredScreenText>(msg(), kCentreX, kTitleY, kWhite);

    // The map: each nation's land squares.
    Figures a;
    // Starting at 1 keeps the divisions by people defined for a nation without cities. It also
    // shifts the ratios a little: cities of total size 9 divide by 10.
    for (int16_t n = 0; n < kNations; ++n) a.people[n] = 1;
    for (int16_t y = kAreaFirstRow; y <= kAreaLastRow; ++y) {
        for (int16_t x = 0; x < game_rules::kMapWidth; ++x) {
            S(5);
            if (call<GetTerrainType>(x, y) == kOcean) continue;
            S(6);
            const int16_t owner = call<GetTileOwner>(x, y);
            if (owner >= 0 && owner < kNations) a.area[owner] = i16(a.area[owner] + 1);
        }
    }

    // The cities. An owner beyond the nations' tables is left out.
    for (int16_t c = 0; c < kCitySlots; ++c) {
        S(7);
        const CityRecord city = g_cities[c];
        const int16_t owner = city.owner();
        if (city.status() == kFreeSlot || owner == kNoOwner) continue;
        if (owner < 0 || owner >= kNations) continue;
        S(8);
        // Leaves this city's results in the g_city globals, so they have to be added up below
        // before the next city is processed.
        call_c(at(0x1188'13BA, FR_ProcessCity), ProcessCity, c, int16_t{-1});
        S(9);
        const int16_t size = city.size();
        const int16_t food = g_cityYields[0];
        const int16_t shields = g_cityShieldTotal;
        a.people[owner] = i16(a.people[owner] + size);
        // Size plus happy minus unhappy: a city of size 9 with 2 happy and 1 unhappy adds 10.
        a.content[owner] = i16(a.content[owner] + size + g_cityHappyCount - g_cityUnhappyCount);
        a.treasure[owner] = i16(a.treasure[owner] + g_cityTax + 2 * g_cityLuxury);
        // Only the food beyond two per size point counts, and a shortage lowers the sum: size 5
        // with 13 food adds 3. The family row is built on this.
        a.food[owner] = i16(a.food[owner] + food - 2 * size);
        a.yields[owner] = i16(a.yields[owner] + food + shields + g_cityTrade);
        a.shields[owner] = i16(a.shields[owner] + shields);
        // A pollution divisor of 0 gives no shield term.
        const int16_t divisor = g_cityShieldPollutionDivisor;
        // With 40 shields, divisor 1, size 8 and factor 2 this gives 40 - 20 + 16 / 4 = 24.
        const int16_t q = i16((divisor == 0 ? int16_t{0} : div16(shields, divisor)) -
                              kPollutionFloor + div16(i16(size * g_cityPopPollutionFactor), 4));
        // A city below the floor adds nothing, so it can't offset the pollution of another city.
        if (q > 0) a.pollution[owner] = i16(a.pollution[owner] + q);
        S(10);
        // Each of the two works adds the full city size, so a city with both counts twice. The
        // learning sums below work the same way.
        if (has_works(city, kHealthWorksA)) a.health[owner] = i16(a.health[owner] + size);
        if (has_works(city, kHealthWorksB)) a.health[owner] = i16(a.health[owner] + size);
        if (has_works(city, kLearningWorksA)) a.learning[owner] = i16(a.learning[owner] + size);
        if (has_works(city, kLearningWorksB)) a.learning[owner] = i16(a.learning[owner] + size);
    }

    // Each row: its label, the nation's own figure, the rank.
    auto label = [&](const Row &r) {
        S(11);
        call<DrawShadowedScreenText>(ds(r.label), kLabelX, r.y < 0 ? i16(-r.y) : r.y, kWhite);
    };
    // Expects the finished own figure in the message buffer. The rank call then reuses that buffer
    // and, for a negative place, flips the signs in v, so v must be refilled before the next row.
    auto own = [&](const Row &r) {
        S(12);
        call<DrawScreenText>(msg(), kOwnX, r.y < 0 ? i16(-r.y) : r.y, kWhite);
        S(13);
        call<DrawDemographicsRank>(v.addr, r.y, ds(r.best_unit));
    };
    auto plain = [&](const Row &r) {
        mem_wr8(msg(), 0);
        number(v[nation]);
        if (r.unit != 0) text(ds(r.unit));
        own(r);
    };
    const int16_t *p = a.people;

    label(kApproval);
    // With content 10 and people 10 the approval is 500 / 10 = 50.
    for (int16_t n = 1; n < kNations; ++n) v[n] = div16(i16(a.content[n] * 50), p[n]);
    plain(kApproval);

    label(kPopulation);
    // The buffer is cleared before each call because the call writes its text there as well as
    // returning the value to rank.
    for (int16_t n = 1; n < kNations; ++n) {
        S(14);
        mem_wr8(msg(), 0);
        v[n] = call<ComputeZanPopulation>(n);
    }
    S(15);
    mem_wr8(msg(), 0);
    // Repeated for the reporting nation only for its text, since the loop left the buffer with
    // that of the last nation.
    call<ComputeZanPopulation>(nation);
    own(kPopulation);

    label(kWealth);
    for (int16_t n = 1; n < kNations; ++n) v[n] = a.treasure[n];
    plain(kWealth);

    label(kProduction);
    for (int16_t n = 1; n < kNations; ++n) v[n] = a.shields[n];
    plain(kProduction);

    label(kArea);
    for (int16_t n = 1; n < kNations; ++n) v[n] = a.area[n];
    plain(kArea);

    label(kLiteracy);
    for (int16_t n = 1; n < kNations; ++n) {
        // The base is 4, raised by the learning works, and each known advance doubles it. People
        // 10 and learning 9 give 58 / 10 = 5, or 80 with all four advances; learning 18 gives 7,
        // then 112, which is cut to 100.
        int16_t value = div16(i16(2 * a.learning[n] + 4 * p[n]), p[n]);
        for (const int16_t adv : kLiteracyAdvances) {
            S(16);
            if (call<PlayerKnowsAdvance>(n, adv) != 0) value = i16(value * 2);
        }
        v[n] = clamp(value, 0, kLiteracyMost);
    }
    plain(kLiteracy);

    // Disease, and from it the life expectancy (a divisor of 0 counts as 1).
    label(kDisease);
    for (int16_t n = 1; n < kNations; ++n) {
        // Without health works this is 50. People 10 and health 9 give 500 / 19 = 26, and the
        // advance halves that to 13.
        int16_t value = div16(i16(p[n] * 50), i16(p[n] + a.health[n]));
        S(17);
        if (call<PlayerKnowsAdvance>(n, kDiseaseAdvance) != 0) value = div16(value, 2);
        v[n] = value;
        const int16_t span = i16(value + kLifeShortest);
        // Kept apart from v, which the disease row is about to negate. Disease 50 gives 1500 / 70
        // = 21 years, disease 13 gives 1500 / 33 = 45.
        a.life[n] = div16(kLifeSpan, span == 0 ? int16_t{1} : span);
    }
    plain(kDisease);

    label(kPollution);
    for (int16_t n = 1; n < kNations; ++n) {
        v[n] = a.pollution[n];
        // Pollution shortens life by ten times its amount per head: pollution 24 with people 60
        // takes off 4 years. The limits of 20 and 99 are applied only when the life row is filled.
        a.life[n] = i16(a.life[n] - div16(i16(a.pollution[n] * 10), p[n]));
    }
    plain(kPollution);

    label(kLife);
    for (int16_t n = 1; n < kNations; ++n) v[n] = clamp(a.life[n], kLifeShortest, kLifeLongest);
    plain(kLife);

    // The family size in tenths, shown with its decimal point and ranked in
    // whole children.
    label(kFamily);
    // A food surplus of 3 with people 10 gives 120 / 10 + 20 = 32, shown as 3.2.
    for (int16_t n = 1; n < kNations; ++n) v[n] = i16(div16(i16(a.food[n] * 40), p[n]) + 20);
    S(18);
    mem_wr8(msg(), 0);
    number(div16(v[nation], 10));
    text(ds(kTxtDecimalPoint));
    number(mod16(v[nation], 10));
    text(ds(kFamily.unit));
    // Must follow the own text, which needs the tenths. Afterwards 3.2 and 3.8 both rank as 3, and
    // the leader's figure is shown whole too.
    for (int16_t n = 1; n < kNations; ++n) v[n] = div16(v[n], 10);
    own(kFamily);

    label(kMilitary);
    // Units per ten people: 6 units with people 20 give 60 / 20 = 3.
    for (int16_t n = 1; n < kNations; ++n) v[n] = div16(i16(g_zanUnitCount[n] * 10), p[n]);
    plain(kMilitary);

    label(kIncome);
    for (int16_t n = 1; n < kNations; ++n) {
        const int16_t k = g_zanTechCount[n];
        const int16_t t = a.treasure[n];
        // Multiplying first keeps precision while the product stays below 30000; larger sums
        // divide first to stay within 16 bits. With k 20 the limit is 30000 / 21 = 1428: t 105 and
        // people 10 give 2100 / 10 = 210, t 2000 gives 200 * 20 = 4000. The k + 1 avoids dividing
        // by zero for a nation without advances.
        v[n] =
            t < div16(kIncomeSpan, i16(k + 1)) ? div16(i16(t * k), p[n]) : i16(div16(t, p[n]) * k);
    }
    plain(kIncome);

    label(kOutput);
    for (int16_t n = 1; n < kNations; ++n) v[n] = div16(i16(a.yields[n] * 10), p[n]);
    plain(kOutput);

    S(19);
    call<CloseReportScreen>();
}

// 1188:F000 DrawDemographicsRank: the row's rule, the reporting player's
// rank among the living nations and the leader's figure when the player has
// an embassy with it.
void DrawDemographicsRank(uint32_t site, uint32_t values, int16_t y, uint32_t unit) {
    auto [f, S] = open_frame<FR_DrawDemographicsRank>(site);
    using namespace seg050_1188_demographics_cpp;
    const MemArray<int16_t> v{values, kNations};
    const int16_t row = y < 0 ? i16(-y) : y;

    S(1);
    // Negating lets the same greater-than tests below find the smallest value: 5 and 12 become -5
    // and -12, and -5 wins.
    if (y < 0) {
        for (int16_t n = 1; n < kNations; ++n)
            if (lives(n)) v[n] = i16(-v[n]);
    }
    S(2);
    const int16_t human = g_humanPlayer;
    int16_t best = human;
    int16_t best_value = kWorst;
    int16_t rank = 1;
    for (int16_t n = 1; n < kNations; ++n) {
        S(3);
        if (!lives(n)) continue;
        // The strict comparison leaves a tie with the lowest-numbered nation.
        if (v[n] > best_value) {
            best = n;
            best_value = v[n];
        }
        // Rank is one more than the number of living nations strictly ahead, so equals share it:
        // 50, 50 and 40 rank 1, 1 and 3. A player tied for first can still see another nation
        // named as leader.
        if (v[n] > v[human]) ++rank;
    }
    S(4);
    mem_wr8(msg(), 0);
    number(rank);
    text(ds(rank <= kRanksNamed ? u16(kTxtRankFirst + 3 * rank) : kTxtRankOther));
    S(5);
    call<DrawScreenLine>(kRuleLeft, i16(row - kRuleAbove), kRuleRight, i16(row - kRuleAbove),
                         kLightBlue);
    S(6);
    call<DrawShadowedScreenText>(msg(), kRankX, row, kWhite);
    S(7);
    // Without the embassy bit the row ends with the rank; it also ends here when the player leads.
    if (best == human || (g_diplomacyStatus[human][best] & kEmbassy) == 0) return;
    S(8);
    call<rt_strcpy>(msg(), ds(kTxtBestOpen));
    text(g_zanPluralNames[best].addr);
    text(ds(kTxtBestColon));
    // Undoes the negation made for the rows that rank the smaller value first, so -5 is printed as
    // 5.
    number(best_value < 0 ? i16(-best_value) : best_value);
    text(unit);
    text(ds(kTxtBestClose));
    S(9);
    // Measured only once the text is complete, since the leader's figure is aligned to the right
    // edge: a width of 100 starts it at 218.
    const int16_t width = call<GetScreenTextWidth>(msg());
    call_c(at(0x1188'245A, FR_DrawScreenText), DrawScreenText, msg(), i16(kBestRight - width), row,
           i16(kNationColours + best));
}
