// Random numbers, the clamp, the map distances and the nearest searches:
// each RandomBelow is one draw of the run-time generator; distances wrap
// across the map's 80 columns but not its rows; the searches skip free slots
// and give ties to the lowest slot.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/gen/seg/shell/seg058_11C8.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"
#include "platform/w16/kernel/w16_clock.h"
#include "rt/rt_rand.h"
#include "tests/game/shell_kit.h"

namespace random_test_cpp {

using namespace gv;

// The run-time generator's rule, written out: the state times 22695477 plus
// 1, the result bits 16 to 30 of the new state.
struct Generator {
    uint32_t state;
    int16_t next() {
        state = state * 22695477u + 1u;
        return static_cast<int16_t>((state >> 16) & 0x7FFF);
    }
};

class RandomTest : public ShellTest {
  protected:
    // Every city and every unit slot free: the zeroed tables would be cities
    // and units at (0, 0).
    static void clear_tables() {
        for (int c = 0; c < 128; ++c) g_cities[c].status() = 0xFF;
        for (int n = 0; n < 8; ++n)
            for (int u = 0; u < 128; ++u) g_units[n][u].type() = 0xFF;
    }
    static void put_city(int slot, int x, int y, int owner = 0) {
        g_cities[slot].status() = 0;
        g_cities[slot].x() = static_cast<uint8_t>(x);
        g_cities[slot].y() = static_cast<uint8_t>(y);
        g_cities[slot].owner() = static_cast<int8_t>(owner);
    }
    static void put_unit(int nation, int slot, int x, int y) {
        g_units[nation][slot].type() = 0;
        g_units[nation][slot].x() = static_cast<uint8_t>(x);
        g_units[nation][slot].y() = static_cast<uint8_t>(y);
    }
};

TEST_F(RandomTest, RandomBelowScalesOneDrawOfTheGeneratorPerCall) {
    const std::vector<int16_t> ns = {100, 32767, 1, 0, -5, 7, 32767, -32768, 2};
    for (uint16_t seed : {uint16_t{1}, uint16_t{0}, uint16_t{0xBEEF}}) {
        SCOPED_TRACE(seed);
        call_c(kSite, rt_srand, seed);
        Generator g{seed};
        for (int16_t n : ns) {
            const int16_t r = g.next();
            const int16_t want = static_cast<int16_t>((int32_t{n} * r) >> 15);
            EXPECT_EQ(call_c(kSite, RandomBelow, n), want) << "n " << n;
            EXPECT_EQ(cpu.ax, static_cast<uint16_t>(want));
            EXPECT_EQ(g_randSeed.get(), g.state) << "one draw per call";
            if (n > 0) {
                EXPECT_GE(want, 0);
                EXPECT_LT(want, n);
            } else {
                EXPECT_LE(want, 0);
                EXPECT_GE(want, n);
            }
        }
    }
    // The first draw after seed 1 is 346.
    call_c(kSite, rt_srand, 1);
    EXPECT_EQ(call_c(kSite, RandomBelow, 100), 1);
    call_c(kSite, rt_srand, 1);
    EXPECT_EQ(call_c(kSite, RandomBelow, 32767), 345);
}

TEST_F(RandomTest, SeedRandomFromClockTakesFifteenBitsOfTheTickCountAndNeverZero) {
    struct Case {
        uint32_t clock_ms;  // what GetTickCount gives
        int16_t seed;
    };
    // Ticks are sixtieths: 1000 ms is 60; 546134 ms is 32768 ticks, whose
    // low 15 bits are 0; 600000 ms is 36000 ticks, 3232 in 15 bits.
    const std::vector<Case> cases = {{1000, 60}, {546134, 1}, {600000, 3232}, {0, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clock_ms);
        w16_clock_reset(c.clock_ms);
        g_randSeed = 0xFFFF'FFFFu;
        call_c(kSite, SeedRandomFromClock);
        EXPECT_EQ(g_randomSeed.get(), c.seed);
        EXPECT_EQ(g_randSeed.get(), static_cast<uint32_t>(c.seed)) << "srand of the world seed";
    }
}

TEST_F(RandomTest, ClampAndDistances) {
    struct Case3 {
        int16_t a, b, c, want;
    };
    for (const Case3 &k : std::vector<Case3>{
             {5, 0, 10, 5}, {-3, 0, 10, 0}, {12, 0, 10, 10}, {10, 0, 10, 10}, {4, 9, 7, 7}}) {
        EXPECT_EQ(call_c(kSite, ClampInt, k.a, k.b, k.c), k.want)
            << k.a << " " << k.b << " " << k.c;
    }
    struct Case2 {
        int16_t dx, dy, want;
    };
    for (const Case2 &k :
         std::vector<Case2>{{3, -4, 5}, {4, 4, 6}, {-7, 0, 7}, {0, -9, 9}, {1, 1, 1}, {-6, 3, 7}}) {
        EXPECT_EQ(call_c(kSite, ApproxDistance, k.dx, k.dy), k.want) << k.dx << " " << k.dy;
    }
    struct Case4 {
        int16_t x1, x2, y1, y2, want;
    };
    for (const Case4 &k : std::vector<Case4>{{0, 79, 10, 10, 1},
                                             {0, 40, 0, 0, 40},
                                             {0, 41, 0, 0, 39},
                                             {79, 0, 0, 3, 3},
                                             {5, 5, 0, 49, 49},  // rows do not wrap
                                             {70, 2, 20, 26, 15}}) {
        EXPECT_EQ(call_c(kSite, MapDistance, k.x1, k.x2, k.y1, k.y2), k.want)
            << k.x1 << " " << k.x2 << " " << k.y1 << " " << k.y2;
    }
    // Twice the approximate distance without its truncation.
    for (const Case2 &k : std::vector<Case2>{
             {78, 1, 5}, {-78, 1, 5}, {3, -4, 11}, {4, 4, 12}, {41, 0, 78}, {40, 0, 80}}) {
        EXPECT_EQ(call_c(kSite, DoubledWrappedDistance, k.dx, k.dy), k.want) << k.dx << " " << k.dy;
    }
}

TEST_F(RandomTest, FindNearestCityWrapsSkipsFreeSlotsAndPrefersTheLowestSlot) {
    clear_tables();
    g_nearestDistance = 0;
    EXPECT_EQ(call_c(kSite, FindNearestCity, 10, 10), -1);
    EXPECT_EQ(g_nearestDistance.get(), 999);

    put_city(5, 78, 10, 3);  // 3 columns away across the wrap
    put_city(9, 14, 10, 1);  // 4 away
    put_city(20, 4, 10, 2);  // 3 away too, a higher slot than 5
    put_city(30, 1, 10, 0);  // 0 away but freed below
    g_cities[30].status() = 0xFF;
    EXPECT_EQ(call_c(kSite, FindNearestCity, 1, 10), 5);
    EXPECT_EQ(g_nearestDistance.get(), 3);
    // A city in slot 0 is a city like any other (the zeroed table is full of them).
    put_city(0, 4, 9, 7);
    EXPECT_EQ(call_c(kSite, FindNearestCity, 1, 10), 0);
    EXPECT_EQ(g_nearestDistance.get(), 3);
}

TEST_F(RandomTest, FindNearestUnitOfZanLooksAtOneNationAndSkipsOneUnit) {
    clear_tables();
    put_unit(2, 0, 30, 30);  // the unit looking
    put_unit(2, 4, 33, 30);  // 3 away
    put_unit(2, 6, 30, 33);  // 3 away, a higher slot
    put_unit(3, 1, 31, 30);  // 1 away, another nation
    EXPECT_EQ(call_c(kSite, FindNearestUnitOfZan, 2, 0, 30, 30), 4);
    EXPECT_EQ(g_nearestDistance.get(), 3);
    EXPECT_EQ(call_c(kSite, FindNearestUnitOfZan, 2, 4, 30, 30), 0);
    EXPECT_EQ(g_nearestDistance.get(), 0);
    EXPECT_EQ(call_c(kSite, FindNearestUnitOfZan, 5, 0, 30, 30), -1);
    EXPECT_EQ(g_nearestDistance.get(), 999);
}

TEST_F(RandomTest, FindCityAtFindsAnyOwnerButNoFreedSlot) {
    clear_tables();
    put_city(12, 40, 20, 6);
    put_city(3, 41, 20, 0);
    g_cities[3].status() = 0xFF;  // freed, its place still written
    put_city(60, 41, 20, 1);
    EXPECT_EQ(call_c(kSite, FindCityAt, 40, 20), 12);
    EXPECT_EQ(call_c(kSite, FindCityAt, 41, 20), 60);
    EXPECT_EQ(call_c(kSite, FindCityAt, 42, 20), -1);
    EXPECT_EQ(cpu.ax, 0xFFFF);
}

}  // namespace random_test_cpp
