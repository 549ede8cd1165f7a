// A city's name appended to the game's message, the way most messages about
// a city are built.
#include "core/gen/seg/cities/seg008_1038.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

namespace {

// City -1 is named by a text of its own.
constexpr int16_t kNoCity = -1;
constexpr uint16_t kNoCityName = 0x0795;

}  // namespace

// 1038:0BBA AppendCityName: the city's name (the text at 0795 for city -1)
// appended to g_messageText; gives the message's address, which no caller
// reads.
uint32_t AppendCityName(uint32_t site, int16_t city) {
    auto [f, S] = open_frame<FR_AppendCityName>(site);
    S(1);
    if (city == kNoCity) return dxax(call<rt_strcat>(g_messageText.addr, ds(kNoCityName)));
    S(2);
    return dxax(call<rt_strcat>(g_messageText.addr, g_cityNames[g_cities[city].nameIndex()].addr));
}
