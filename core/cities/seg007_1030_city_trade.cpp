// ProcessCity's trade: the distance to the owner's nearest palace, corruption
// (which grows with it and falls with the government), the trade routes, the
// split into luxury, tax and science by the owner's rates with the
// specialists' and improvements' shares, and, in the turn, the tax paid into
// the treasury and the science added to the research.
#include "core/cities/city_rules.h"
#include "core/cities/seg007_1030_city_run.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;
using namespace city_rules;

namespace {

constexpr int kTradeShare = 0x100 * 4;
using TradeMarks = Marks<FR_ProcessCity, kTradeShare>;

// Corruption: trade x distance x 3 / (20 x government + 80); under the
// commune every city lies at distance 10.
constexpr int16_t kCorruptionFactor = 3;
constexpr int16_t kCorruptionPerGovernment = 20;
constexpr int16_t kCorruptionBase = 80;
constexpr int16_t kCommuneDistance = 10;
// A trade route brings (both cities' trade + 4) / 8, / 16 within a nation.
constexpr int16_t kRouteRounding = 4;
constexpr int16_t kRouteForeign = 8;
constexpr int16_t kRouteDomestic = 16;
// Rates are in tenths, rounded.
constexpr int16_t kTenths = 10;
constexpr int16_t kTenthsRounding = 5;
constexpr int16_t kPerSpecialist = 2;
// Research: the cost factor of the human (2 x difficulty + 6, at least 11 -
// advances) and of the others (14 - difficulty).
constexpr int16_t kHumanCostBase = 6;
constexpr int16_t kHumanCostFloor = 11;
constexpr int16_t kComputerCostBase = 14;
constexpr int16_t kDiscoveredBits = 7;  // the nations that discovered an advance

// The corruption of the city's trade at its distance under the government.
int16_t corruption(const CityRun &s) {
    return div16(i16(g_cityTrade * g_cityDistanceToCapital * kCorruptionFactor),
                 i16(kCorruptionPerGovernment * s.government + kCorruptionBase));
}

}  // namespace

void city_capital_distance(FrameGuard &, CityRun &s, int16_t other, int16_t distance) {
    constexpr TradeMarks S{};
    const CityRecord o = g_cities[other];
    S(1);
    if (o.owner() == s.record().owner() && has_improvement(o, kImpPalace) &&
        distance < g_cityDistanceToCapital)
        g_cityDistanceToCapital = distance;
}

void city_trade(FrameGuard &, CityRun &s) {
    constexpr TradeMarks S{};
    const CityRecord c = s.record();
    S(2);
    g_cityCorruption = 0;
    S(3);
    if (s.government == kGovCommune) g_cityDistanceToCapital = kCommuneDistance;
    S(4);
    g_cityCorruption = corruption(s);
    S(5);
    if (has_improvement(c, kImpCourt) || has_improvement(c, kImpPalace))
        g_cityCorruption = div16(g_cityCorruption, 2);
    S(6);
    if (s.government == kGovDemocracy) g_cityCorruption = 0;
    S(7);
    c.netTrade() = u8(g_cityTrade - g_cityCorruption);
    for (int16_t i = 0; i < kTradePartners; ++i) {
        S(8);
        const uint8_t partner = c.tradePartners()[i];
        // A partner byte beyond the city table (a corrupt saved game) names
        // no city; the game read past the table.
        if (partner == kNoUnit || partner >= kCitySlots) continue;
        S(9);
        const CityRecord p = g_cities[partner];
        const int16_t sum = i16(i8(p.netTrade()) + g_cityTrade + kRouteRounding);
        g_cityTrade =
            i16(g_cityTrade + div16(sum, p.owner() == c.owner() ? kRouteDomestic : kRouteForeign));
    }
    // The corruption kept: the palace no longer halves it.
    S(10);
    g_cityCorruption = corruption(s);
    S(11);
    if (s.government == kGovDemocracy) g_cityCorruption = 0;
    S(12);
    if (has_improvement(c, kImpCourt)) g_cityCorruption = div16(g_cityCorruption, 2);

    S(13);
    const int16_t net = i16(g_cityTrade - g_cityCorruption);
    const int16_t tax_rate = g_taxRate[s.owner];
    const int16_t science_rate = g_scienceRate[s.owner];
    S(14);
    g_cityLuxury = call<ClampInt>(
        div16(i16((kTenths - tax_rate - science_rate) * net + kTenthsRounding), kTenths),
        int16_t{0}, int16_t{g_cityTrade});
    S(15);
    // Under anarchy corruption can pass the trade and leave a negative tax
    // (kept: nothing is collected under anarchy).
    g_cityTax = call<ClampInt>(div16(i16(net * tax_rate + kTenthsRounding), kTenths), int16_t{0},
                               i16(g_cityTrade - g_cityLuxury - g_cityCorruption));
    S(16);
    g_cityScience = i16(g_cityTrade - g_cityLuxury - g_cityTax - g_cityCorruption);
    S(17);
    g_cityTax = i16(g_cityTax +
                    kPerSpecialist * call<CountCitySpecialistsOfType>(int16_t{kSpecialistTaxman}));
    S(18);
    g_cityScience = i16(g_cityScience + kPerSpecialist * call<CountCitySpecialistsOfType>(
                                                             int16_t{kSpecialistScientist}));
    S(19);
    g_cityLuxury = i16(g_cityLuxury + kPerSpecialist * call<CountCitySpecialistsOfType>(
                                                           int16_t{kSpecialistEntertainer}));
    for (const int16_t k : {kImpMarket, kImpBank}) {
        S(20);
        if (!has_improvement(c, k)) continue;
        S(21);
        g_cityLuxury = i16(g_cityLuxury + div16(g_cityLuxury, 2));
        g_cityTax = i16(g_cityTax + div16(g_cityTax, 2));
    }
    // The halves and thirds are of the science before them all.
    S(22);
    const int16_t science = g_cityScience;
    int16_t sum = science;
    for (const int16_t k : {kImpLibrary, kImpUniversity}) {
        S(23);
        if (!has_improvement(c, k)) continue;
        S(24);
        sum = i16(sum + div16(science, 2));
        S(25);
        if (call<ZanHasActiveWonder>(s.owner, int16_t{kWonderLearning}) != 0)
            sum = i16(sum + div16(science, 3));
    }
    S(26);
    if (call<GetActiveWonderCity>(int16_t{kWonderScienceCity}) == s.city) sum = i16(sum * 2);
    S(27);
    g_cityScience = sum;
}

void city_collect_tax(FrameGuard &, CityRun &s) {
    constexpr TradeMarks S{};
    S(28);
    if (g_government[s.owner] != kGovAnarchy)
        g_treasury[s.owner] = i16(g_treasury[s.owner] + g_cityTax);
}

void city_research(FrameGuard &, CityRun &s) {
    constexpr TradeMarks S{};
    const int16_t human = g_humanPlayer;
    const bool is_human = s.owner == human;
    S(29);
    if (is_human) {
        S(30);
        const int16_t target = g_researchTarget;
        if ((target != kNone && call<PlayerKnowsAdvance>(s.owner, target) != 0) ||
            (target == kNone && g_zanResearchProgress[s.owner] != 0)) {
            S(31);
            g_researchTarget = kNone;
            S(32);
            if ((g_gameRuleFlags & kRuleResearch) != 0) call<CompleteResearch>(s.owner, int16_t{0});
            S(33);
            g_zanResearchProgress[s.owner] = 0;
        }
    }
    S(34);
    const int16_t added =
        g_government[s.owner] != kGovAnarchy ? int16_t{g_cityScience} : int16_t{0};
    g_zanResearchProgress[s.owner] = i16(g_zanResearchProgress[s.owner] + added);
    S(35);
    // At the easiest difficulty the human's research of an advance some
    // nation has found counts twice. With no target the word before the
    // table is read (kept: it is the first name's site in a new game, which
    // gives the bonus until a target is chosen).
    if (is_human && g_difficultyLevel == 0 &&
        (g_advanceFirstDiscoverer[g_researchTarget] & kDiscoveredBits) != 0)
        g_zanResearchProgress[s.owner] = i16(g_zanResearchProgress[s.owner] + added);
    S(36);
    if (call<ZanHasActiveWonder>(s.owner, int16_t{kWonderResearch}) != 0)
        g_zanResearchProgress[s.owner] = i16(g_zanResearchProgress[s.owner] + div16(added, 2));
    S(37);
    int16_t factor = is_human ? i16(2 * g_difficultyLevel + kHumanCostBase)
                              : i16(kComputerCostBase - g_difficultyLevel);
    factor = i16(factor + g_researchCostLeaderBonus);
    S(38);
    if (is_human && factor < i16(kHumanCostFloor - g_zanTechCount[s.owner]))
        factor = i16(kHumanCostFloor - g_zanTechCount[s.owner]);
    S(39);
    if (is_human && g_requestCityScreen != 0) return;
    S(40);
    int16_t progress = g_zanResearchProgress[s.owner];
    if (g_gameYear >= 0) progress = div16(progress, 2);
    S(41);
    if (i16(factor * g_zanTechCount[s.owner]) < progress) {
        S(42);
        g_zanResearchProgress[s.owner] = 0;
        S(43);
        if ((g_gameRuleFlags & kRuleResearch) != 0) call<CompleteResearch>(s.owner, int16_t{0});
    }
}
