// The way home of an air unit: the nearest of its nation's cities and
// carriers (cities first on a tie), then the neighbouring square closest to
// it that holds no foreign unit or city; across the seam where shorter.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"
#include "tests/game/units/units_kit.h"

namespace air_return_test_cpp {

using namespace gv;

constexpr int kNation = 2;
constexpr int kCarrier = 23;

class AirReturnTest : public UnitsTest {
  protected:
    void SetUp() override {
        UnitsTest::SetUp();
        plane = first_type([](int t) { return unit_value(t, UnitField::kDomain) == 1; });
        walker = first_type([](int t) { return t > 0 && unit_value(t, UnitField::kDomain) == 0; });
    }
    // The direction whose offsets are (dx, dy).
    static int16_t direction(int dx, int dy) {
        for (int16_t d = 1; d <= 8; ++d)
            if (g_dirDX[d] == dx && g_dirDY[d] == dy) return d;
        ADD_FAILURE() << "no direction (" << dx << ", " << dy << ")";
        return 0;
    }
    int16_t way_home(int16_t unit) {
        return call_c(kSite, GetAirUnitReturnDirection, int16_t{kNation}, unit);
    }
    int plane = 0;
    int walker = 0;
};

TEST_F(AirReturnTest, TheWayHomeCrossesTheSeamWhereShorter) {
    put_city(0, kNation, 2, 20);
    const int16_t u = place(kNation, plane, 78, 20);
    EXPECT_EQ(way_home(u), direction(1, 0));
    put_city(0, kNation, 74, 23);
    EXPECT_EQ(way_home(u), direction(-1, 1));
    // The base too is chosen across the seam: 5 columns east beat 6 west.
    put_city(0, kNation, 72, 20);
    put_city(1, kNation, 3, 20);
    EXPECT_EQ(way_home(u), direction(1, 0));
}

TEST_F(AirReturnTest, ItsOwnCityNextToItIsAStepHome) {
    put_city(0, kNation, 20, 20);
    put_city(1, kNation, 22, 20);
    const int16_t u = place(kNation, plane, 23, 20);
    EXPECT_EQ(way_home(u), direction(-1, 0));
}

TEST_F(AirReturnTest, ACityBeforeACarrierAtTheSameDistanceAndTheNearerFirst) {
    fill_terrain(40, 10, 49, 29, kOcean);
    put_city(3, kNation, 30, 20);      // 5 to the west
    place(kNation, kCarrier, 40, 20);  // 5 to the east
    const int16_t u = place(kNation, plane, 35, 20);
    EXPECT_EQ(way_home(u), direction(-1, 0));
    const int16_t near = place(kNation, kCarrier, 39, 20);
    EXPECT_EQ(way_home(u), direction(1, 0));
    // Another nation's city nearer still is not a base.
    put_city(4, 5, 34, 19);
    EXPECT_EQ(way_home(u), direction(1, 0));
    (void)near;
}

TEST_F(AirReturnTest, BlockedSquaresAreNeverChosen) {
    put_city(0, kNation, 20, 20);
    const int16_t u = place(kNation, plane, 23, 20);
    // A foreign unit west, a foreign city north-west: south-west is left.
    place(5, walker, 22, 20);
    put_city(1, 5, 22, 19);
    EXPECT_EQ(way_home(u), direction(-1, 1));
    place(6, walker, 22, 21);
    EXPECT_EQ(way_home(u), 0) << "no step gets closer";
    // Its own units do not block.
    remove_all_units();
    const int16_t v = place(kNation, plane, 23, 20);
    place(kNation, walker, 22, 20);
    EXPECT_EQ(way_home(v), direction(-1, 0));
}

TEST_F(AirReturnTest, NoStepOnTheBaseOrWithoutAnyBase) {
    const int16_t u = place(kNation, plane, 50, 30);
    // No city, no carrier: the game aimed at whatever its locals held.
    EXPECT_EQ(way_home(u), 0);
    EXPECT_EQ(cpu.ax, 0);
    put_city(9, kNation, 50, 30);
    EXPECT_EQ(way_home(u), 0);
}

}  // namespace air_return_test_cpp
