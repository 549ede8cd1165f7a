// A caravan reaching a city opens a trade route: its nation is paid gold and
// research at once, the caravan is used up, and its home city keeps the
// destination among its three trade partners when the route is worth more
// than one it has.
#include "core/cities/city_rules.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_string.h"

using namespace gv;
using namespace city_rules;

namespace seg008_1038_trade_route_cpp {

constexpr int16_t kDecimal = 10;
constexpr int16_t kDistanceBase = 10;
constexpr int16_t kRevenueDivisor = 24;
constexpr int16_t kAdvFirstCut = 49;  // each takes a third off the revenue
constexpr int16_t kAdvSecondCut = 38;
constexpr int16_t kThird = 3;
constexpr int16_t kHalf = 2;
constexpr int16_t kForeignFactor = 2;  // a foreign partner's trade counts double
constexpr int16_t kEmptyWorth = -1;

constexpr int16_t kOpenings = 142;  // the message's first words, by the unit's slot
constexpr int16_t kOpeningMask = 7;
constexpr uint16_t kFrom = 0x079A;
constexpr uint16_t kTo = 0x07A9;
constexpr uint16_t kRevenue = 0x07B6;
constexpr uint16_t kRevenueEnd = 0x07DA;
constexpr int16_t kRouteX = 80;
constexpr int16_t kRouteY = 80;
constexpr int16_t kDone = 1;

void cat(uint32_t text) {
    call<rt_strcat>(g_messageText.addr, text);
}
bool city_in_use(int16_t city) {
    return city >= 0 && city < kCitySlots && g_cities[city].status() != kFreeSlot;
}
// A partner's worth to the nation: its net trade, doubled when foreign.
int16_t trade_worth(const CityRecord &p, int16_t nation) {
    const int16_t trade = i8(p.netTrade());
    return p.owner() != nation ? i16(trade * kForeignFactor) : trade;
}

}  // namespace seg008_1038_trade_route_cpp

// 1038:0D09 EstablishTradeRoute: always 1, the caravan is gone.
int16_t EstablishTradeRoute(uint32_t site, int16_t nation, int16_t unit, int16_t destination) {
    using namespace seg008_1038_trade_route_cpp;
    auto [f, S] = open_frame<FR_EstablishTradeRoute>(site);

    S(1);
    const int16_t home = i8(g_units[nation][unit].homeCity());
    // A caravan without a home, or no destination city: nothing to pay and
    // no partner to keep; the caravan is used up all the same.
    if (!city_in_use(home) || !city_in_use(destination)) {
        S(2);
        call<DeleteUnit>(nation, unit);
        return ax(kDone);
    }
    const CityRecord h = g_cities[home];
    const CityRecord d = g_cities[destination];

    S(3);
    int16_t revenue =
        i16(call<MapDistance>(int16_t{d.x()}, int16_t{h.x()}, int16_t{d.y()}, int16_t{h.y()}) +
            kDistanceBase);
    S(4);
    revenue = div16(i16(revenue * (i8(d.netTrade()) + i8(h.netTrade()))), kRevenueDivisor);
    S(5);
    if (call<GetBodyId>(int16_t{d.x()}, int16_t{d.y()}) ==
        call<GetBodyId>(int16_t{h.x()}, int16_t{h.y()}))
        revenue = div16(revenue, kHalf);
    S(6);
    if (d.owner() == nation) revenue = div16(revenue, kHalf);
    S(7);
    if (call<PlayerKnowsAdvance>(int16_t{d.owner()}, kAdvFirstCut) != 0)
        revenue = i16(revenue - div16(revenue, kThird));
    S(8);
    if (call<PlayerKnowsAdvance>(int16_t{d.owner()}, kAdvSecondCut) != 0)
        revenue = i16(revenue - div16(revenue, kThird));
    S(9);
    g_treasury[nation] = i16(g_treasury[nation] + revenue);
    g_zanResearchProgress[nation] = i16(g_zanResearchProgress[nation] + revenue);

    S(10);
    if (nation == g_humanPlayer) {
        S(11);
        call<rt_strcpy>(g_messageText.addr,
                        call<GetIndCString>(kOpenings, i16(unit & kOpeningMask)));
        S(12);
        cat(ds(kFrom));
        S(13);
        call<AppendCityName>(home);
        S(14);
        cat(ds(kTo));
        S(15);
        call<AppendCityName>(destination);
        S(16);
        cat(ds(kRevenue));
        S(17);
        call<rt_itoa>(revenue, g_numberTextBuffer.addr, kDecimal);
        cat(g_numberTextBuffer.addr);
        S(18);
        cat(ds(kRevenueEnd));
        S(19);
        call<ShowTextDialog>(g_messageText.addr, kRouteX, kRouteY);
        S(20);
        call<DrawStatusZanPanels>();
    }
    S(21);
    call<DeleteUnit>(nation, unit);

    // The home city keeps the route in place of its least worth partner
    // below the new route's worth (the first on equal worth).
    S(22);
    const int16_t value = trade_worth(d, nation);
    int16_t replaced = kNone;
    int16_t lowest = value;
    for (int16_t p = 0; p < kTradePartners; ++p) {
        S(23);
        const uint8_t partner = h.tradePartners()[p];
        if (partner == destination) return ax(kDone);
        // An empty slot, or one naming no slot of the table (a corrupt
        // saved game), is worth the least.
        const int16_t worth = partner == kNoUnit || partner >= kCitySlots
                                  ? kEmptyWorth
                                  : trade_worth(g_cities[partner], nation);
        if (worth < lowest) {
            lowest = worth;
            replaced = p;
        }
    }
    S(24);
    if (replaced != kNone) h.tradePartners()[replaced] = u8(destination);
    return ax(kDone);
}
