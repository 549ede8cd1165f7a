// Random numbers, the clamp, the game's distances on the 80 x 50 map whose
// columns wrap, and the searches for the nearest city, the nearest unit of a
// nation and the city on a square.
//
// Every random number of the game comes from the run-time generator; the
// number and order of the draws is part of the game's behaviour (a world or
// a combat repeats only when the draws do), so each RandomBelow is exactly
// one rt_rand.
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/seg/shell/seg058_11C8.h"
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "rt/rt_rand.h"

using namespace gv;

namespace {

// The map's width; a column difference above half of it is shorter the other
// way round.
constexpr int16_t kMapWidth = 80;
constexpr int16_t kHalfMapWidth = 40;
// Slots of the city table and of each nation's unit table.
constexpr int16_t kCitySlots = 128;
constexpr int16_t kUnitSlots = 128;
// A free city slot (status) or unit slot (type).
constexpr uint8_t kFreeSlot = 0xFF;
// The distance of a search that found nothing.
constexpr int16_t kNoDistance = 999;
constexpr int16_t kNone = -1;
// The world seed is the clock's low 15 bits, never 0.
constexpr uint16_t kSeedMask = 0x7FFF;

// The absolute value of a word: 16 bits, so -32768 stays -32768.
int16_t abs16(int16_t v) {
    return v < 0 ? i16(-v) : v;
}

// A column difference the shorter way across the wrapping columns (40 stays).
int16_t wrap_dx(int16_t dx) {
    return dx > kHalfMapWidth ? i16(kMapWidth - dx) : dx;
}

}  // namespace

// 11C8:003D RandomBelow: 0 to n - 1 for 1 <= n <= 32767, 0 for 0, n to 0 for
// a negative n: bits 15 to 30 of n x one draw.
int16_t RandomBelow(uint32_t site, int16_t n) {
    auto [f, S] = open_frame<FR_RandomBelow>(site);
    S(1);
    const int16_t r = call<rt_rand>();
    S(2);
    return ax(i16((int32_t{n} * r) >> 15));
}

// 11C8:F040 SeedRandomFromClock: the world seed from the clock, and the
// run-time generator restarted with it.
void SeedRandomFromClock(uint32_t site) {
    auto [f, S] = open_frame<FR_SeedRandomFromClock>(site);
    S(1);
    const uint32_t ticks = call<TickCount>();
    g_randomSeed = i16(ticks & kSeedMask);
    S(2);
    if (g_randomSeed == 0) g_randomSeed = 1;
    S(3);
    call<rt_srand>(u16(g_randomSeed.get()));
}

// 11C8:0063 ClampInt: the larger of a and b, but no more than c.
int16_t ClampInt(uint32_t site, int16_t a, int16_t b, int16_t c) {
    auto [f, S] = open_frame<FR_ClampInt>(site);
    S(1);
    const int16_t m = b >= a ? b : a;
    S(2);
    return ax(m >= c ? c : m);
}

// 11C8:025D ApproxDistance: the larger absolute difference plus half the smaller.
int16_t ApproxDistance(uint32_t site, int16_t dx, int16_t dy) {
    auto [f, S] = open_frame<FR_ApproxDistance>(site);
    S(1);
    const int16_t a = abs16(dx);
    const int16_t b = abs16(dy);
    S(2);
    if (a > b) return ax(i16(a + div16(b, 2)));
    return ax(i16(b + div16(a, 2)));
}

// 11C8:02EC MapDistance: the distance of (x1, y1) and (x2, y2); columns wrap,
// rows do not.
int16_t MapDistance(uint32_t site, int16_t x1, int16_t x2, int16_t y1, int16_t y2) {
    auto [f, S] = open_frame<FR_MapDistance>(site);
    S(1);
    const int16_t dx = wrap_dx(abs16(i16(x1 - x2)));
    S(2);
    const int16_t dy = abs16(i16(y1 - y2));
    S(3);
    return ax(call<ApproxDistance>(dx, dy));
}

// 11C8:F000 DoubledWrappedDistance: twice ApproxDistance of the wrapped
// differences, without its truncation.
int16_t DoubledWrappedDistance(uint32_t site, int16_t dx, int16_t dy) {
    auto [f, S] = open_frame<FR_DoubledWrappedDistance>(site);
    S(1);
    const int16_t a = wrap_dx(abs16(dx));
    S(2);
    const int16_t b = abs16(dy);
    S(3);
    if (a > b) return ax(i16(b + 2 * a));
    return ax(i16(a + 2 * b));
}

// 11C8:0124 FindNearestCity: the nearest city of any owner (the lowest slot
// on a tie), or -1; its distance, or 999, in g_nearestDistance.
int16_t FindNearestCity(uint32_t site, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_FindNearestCity>(site);
    S(1);
    int16_t best = kNoDistance;
    int16_t found = kNone;
    for (int16_t i = 0; i < kCitySlots; ++i) {
        S(2);
        const CityRecord c = g_cities[i];
        if (c.status() == kFreeSlot) continue;
        S(3);
        const int16_t d = call<MapDistance>(x, int16_t{c.x()}, y, int16_t{c.y()});
        S(4);
        if (d < best) {
            best = d;
            found = i;
        }
    }
    S(5);
    g_nearestDistance = best;
    return ax(found);
}

// 11C8:01AB FindNearestUnitOfZan: the nation's nearest unit other than
// skipUnit (the lowest slot on a tie), or -1; its distance, or 999, in
// g_nearestDistance.
int16_t FindNearestUnitOfZan(uint32_t site, int16_t nation, int16_t skipUnit, int16_t x,
                             int16_t y) {
    auto [f, S] = open_frame<FR_FindNearestUnitOfZan>(site);
    S(1);
    int16_t best = kNoDistance;
    int16_t found = kNone;
    for (int16_t i = 0; i < kUnitSlots; ++i) {
        S(2);
        const UnitRecord u = g_units[nation][i];
        if (u.type() == kFreeSlot || i == skipUnit) continue;
        S(3);
        const int16_t d = call<MapDistance>(x, int16_t{u.x()}, y, int16_t{u.y()});
        S(4);
        if (d < best) {
            best = d;
            found = i;
        }
    }
    S(5);
    g_nearestDistance = best;
    return ax(found);
}

// 11C8:00C4 FindCityAt: the city standing on the square, whatever its owner, or -1.
int16_t FindCityAt(uint32_t site, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_FindCityAt>(site);
    for (int16_t i = 0; i < kCitySlots; ++i) {
        S(1);
        const CityRecord c = g_cities[i];
        if (c.status() != kFreeSlot && c.x() == x && c.y() == y) return ax(i);
    }
    S(2);
    return ax(kNone);
}
