// A nation's population figure, and its text appended to the message.
#include "core/gen/seg/seg058_11C8.h"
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
    FrameGuard f(FR_ComputeZanPopulation, site);
    constexpr const FrameRecord &R = FR_ComputeZanPopulation;
    stmt(st(R, 1));
    int16_t sum = 0;
    for (int16_t c = 0; c < kPopCities; ++c) {
        stmt(st(R, 2));
        const CityRecord city = g_cities[c];
        if (city.owner() != nation || city.status() == kPopFreeCity) continue;
        const int8_t size = city.size();
        for (int16_t k = 1; k <= size; ++k) {
            stmt(st(R, 3));
            sum = i16(sum + k);
        }
    }
    stmt(st(R, 4));
    call_c(after(st(R, 4), FR_AppendPopulationText), AppendPopulationText, sum);
    stmt(st(R, 5));
    return ax(sum);
}

// 11C8:03AC AppendPopulationText: hundreds, the comma and a two-digit rest,
// then the thousands text ("7" and "12,05" with it).
void AppendPopulationText(uint32_t site, int16_t figure) {
    FrameGuard f(FR_AppendPopulationText, site);
    constexpr const FrameRecord &R = FR_AppendPopulationText;
    const uint32_t message = g_messageText.addr;
    const uint32_t number = g_numberTextBuffer.addr;
    stmt(st(R, 1));
    if (figure >= kPopHundreds) {
        stmt(st(R, 2));
        call_c(after(st(R, 2), FR_rt_itoa), rt_itoa, div16(figure, kPopHundreds), number,
               kPopRadix);
        stmt(st(R, 3));
        call_c(after(st(R, 3), FR_rt_strcat), rt_strcat, message, number);
        stmt(st(R, 4));
        call_c(after(st(R, 4), FR_rt_strcat), rt_strcat, message, g_strComma.addr);
        stmt(st(R, 5));
        if (mod16(figure, kPopHundreds) <= kPopLastWithZero)
            call_c(after(st(R, 5), FR_rt_strcat), rt_strcat, message, g_strZero.addr);
    }
    stmt(st(R, 6));
    call_c(after(st(R, 6), FR_rt_itoa), rt_itoa, mod16(figure, kPopHundreds), number, kPopRadix);
    stmt(st(R, 7));
    call_c(after(st(R, 7), FR_rt_strcat), rt_strcat, message, number);
    stmt(st(R, 8));
    call_c(after(st(R, 8), FR_rt_strcat), rt_strcat, message, g_strZeroThousands.addr);
}
