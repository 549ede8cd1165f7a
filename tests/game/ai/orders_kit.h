// The fixture of the computer units' orders: the units' empty world (land
// of body 1 everywhere, no city sites, no treaties) with a computer nation
// that has settler work allowed, the presence map full (no region to wander
// into) and the computer's list operations, the barbarians' orders and the
// transports' unloading as recording doubles while they are not translated
// (spied on once they are).
#pragma once

#include <cstdint>

#include "tests/game/units/units_kit.h"

class OrdersTest : public UnitsTest {
  public:
    // The computer nation of these tests and another one.
    static constexpr int16_t kAi = 3;
    static constexpr int16_t kOther = 4;
    static constexpr int16_t kLandBody = 1;
    static constexpr int16_t kSeaBody = 2;

  protected:
    void SetUp() override;

    // The order of a unit of the computer nation.
    int16_t order(int16_t unit, int16_t nation = kAi);
    // Ocean of body 2 on the rectangle (inclusive).
    static void fill_ocean(int x0, int y0, int x1, int y1);
    // The body byte of a square.
    static void set_body(int x, int y, int body);
    // The city-site byte of a square and its copy.
    static void set_site(int x, int y, uint8_t v);
    static void set_site_copy(int x, int y, uint8_t v);
    // Every cell of the presence map.
    static void fill_presence(uint8_t v);
    // The direction whose offsets are (dx, dy).
    static int16_t direction(int dx, int dy);
    // The goto of a unit of the computer nation, (FF, y) when none.
    static std::pair<int, int> goto_of(int16_t unit, int16_t nation = kAi);
};
