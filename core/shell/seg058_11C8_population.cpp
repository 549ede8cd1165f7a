// A nation's population figure, and its text appended to the message.
#include "core/gen/seg/shell/seg058_11C8.h"
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_string.h"

using namespace gv;

namespace {

constexpr uint8_t kPopFreeCity = 0xFF;
constexpr int16_t kPopCities = 128;
constexpr int16_t kPopHundreds = 100;
constexpr int16_t kPopLastWithZero = 9;  // a remainder this small gets a leading zero
constexpr int16_t kPopRadix = 10;

}  // namespace

// 11C8:0334 ComputeZanPopulation: 1 + 2 + ... + size over the nation's
// cities; the figure's text is appended to the message.
int16_t ComputeZanPopulation(uint32_t site, int16_t nation) {
    auto [f, S] = open_frame<FR_ComputeZanPopulation>(site);
    S(1);
    int16_t sum = 0;
    for (int16_t c = 0; c < kPopCities; ++c) {
        S(2);
        const CityRecord city = g_cities[c];
        if (city.owner() != nation || city.status() == kPopFreeCity) continue;
        const int8_t size = city.size();
        for (int16_t k = 1; k <= size; ++k) {
            S(3);
            sum = i16(sum + k);
        }
    }
    S(4);
    call<AppendPopulationText>(sum);
    S(5);
    return ax(sum);
}

// 11C8:03AC AppendPopulationText: hundreds, the comma and a two-digit rest,
// then the thousands text ("7" and "12,05" with it).
void AppendPopulationText(uint32_t site, int16_t figure) {
    auto [f, S] = open_frame<FR_AppendPopulationText>(site);
    const uint32_t message = g_messageText.addr;
    const uint32_t number = g_numberTextBuffer.addr;
    S(1);
    if (figure >= kPopHundreds) {
        S(2);
        call<rt_itoa>(div16(figure, kPopHundreds), number, kPopRadix);
        S(3);
        call<rt_strcat>(message, number);
        S(4);
        call<rt_strcat>(message, g_strComma.addr);
        S(5);
        if (mod16(figure, kPopHundreds) <= kPopLastWithZero)
            call<rt_strcat>(message, g_strZero.addr);
    }
    S(6);
    call<rt_itoa>(mod16(figure, kPopHundreds), number, kPopRadix);
    S(7);
    call<rt_strcat>(message, number);
    S(8);
    call<rt_strcat>(message, g_strZeroThousands.addr);
}
