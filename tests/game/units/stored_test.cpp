// Units stored in cities: a human city folds all but the first of its
// fortified home units on its square into its two stored bytes, silently
// and without counting them as lost, and brings them back as fortified
// units (veterans again veterans); computer cities store nothing; a full
// unit table keeps them stored.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"
#include "tests/game/units/units_kit.h"

namespace stored_test_cpp {

using namespace gv;

constexpr uint8_t kFortified = 0x08;
constexpr uint8_t kVeteran = 0x20;
// The store call clears this status bit and the restore call sets it. The tests check both
// directions.
constexpr uint8_t kRestored = 0x04;
constexpr int kCity = 6;
constexpr int kCx = 25;
constexpr int kCy = 35;

class StoredTest : public UnitsTest {
  protected:
    void SetUp() override {
        UnitsTest::SetUp();
        walker = first_type([](int t) { return t > 0 && unit_value(t, UnitField::kDomain) == 0; });
        // The lambda reads walker through this, so walker must be found first. The search starts
        // above it, which makes the two types differ and lets a stored byte show which unit it
        // came from.
        other = first_type(
            [this](int t) { return t > walker && unit_value(t, UnitField::kDomain) == 0; });
    }
    int16_t home_unit(int nation, int type, uint8_t flags, int home = kCity) {
        const int16_t u = place(nation, type, kCx, kCy, flags);
        g_units[nation][u].homeCity() = static_cast<uint8_t>(home);
        return u;
    }
    int walker = 0;
    int other = 0;
};

// Of six units, a is the first fortified home unit and stays on the map. The stranger has another
// home and awake is not fortified, so both are passed over. Units b and c fill the two bytes, and
// d stays because no byte is left.
TEST_F(StoredTest, AHumanCityKeepsOneAndFoldsTwoOfItsFortifiedHomeUnits) {
    put_city(kCity, kHuman, kCx, kCy);
    g_cities[kCity].status() = kRestored;
    const int16_t a = home_unit(kHuman, walker, kFortified);
    const int16_t stranger = home_unit(kHuman, walker, kFortified, kCity + 1);
    const int16_t awake = home_unit(kHuman, walker, 0);
    const int16_t b = home_unit(kHuman, other, kFortified | kVeteran);
    const int16_t c = home_unit(kHuman, walker, kFortified);
    const int16_t d = home_unit(kHuman, walker, kFortified);
    // Set to 1 beforehand, so that a call which switches counting off and forgets to put the old
    // value back would show up.
    g_countCasualties = 1;
    call_c(kSite, StoreCityFortifiedUnits, int16_t{kCity});
    EXPECT_EQ(g_countCasualties, 1) << "restored afterwards";
    EXPECT_EQ(g_silentUnitUpdates, 0);
    for (int16_t kept : {a, stranger, awake, d}) EXPECT_NE(g_units[kHuman][kept].type(), 0xFF);
    EXPECT_EQ(g_units[kHuman][b].type(), 0xFF);
    EXPECT_EQ(g_units[kHuman][c].type(), 0xFF);
    // A stored byte holds the type, with 0x40 added for a veteran. That is not the unit's own
    // veteran flag, which is 0x20. An empty byte reads 0xFF.
    EXPECT_EQ(g_cities[kCity].storedUnits()[0], other | 0x40);
    EXPECT_EQ(g_cities[kCity].storedUnits()[1], walker);
    EXPECT_EQ(g_unitsLost[kHuman][walker], 0);
    EXPECT_EQ(g_unitsLost[kHuman][other], 0);
    // Five walkers were placed and c was folded away, which leaves 4. The single unit of the other
    // type is gone too, so its count is 0.
    EXPECT_EQ(g_activeUnits[kHuman][walker], 4);
    EXPECT_EQ(g_activeUnits[kHuman][other], 0);
    EXPECT_EQ(g_cities[kCity].status() & kRestored, 0);
    EXPECT_TRUE(calls_of({"RedrawMapSquare"}).empty());

    // Back out: a fortified veteran of its type, then a fortified unit.
    call_c(kSite, RestoreCityStoredUnits, int16_t{kCity});
    EXPECT_EQ(g_cities[kCity].storedUnits()[0], 0xFF);
    EXPECT_EQ(g_cities[kCity].storedUnits()[1], 0xFF);
    EXPECT_NE(g_cities[kCity].status() & kRestored, 0);
    EXPECT_EQ(g_units[kHuman][b].type(), other) << "the first free slot";
    EXPECT_EQ(g_units[kHuman][b].flags(), kFortified | kVeteran);
    EXPECT_EQ(g_units[kHuman][b].gotoX(), 0xFF);
    EXPECT_EQ(g_units[kHuman][c].type(), walker);
    EXPECT_EQ(g_units[kHuman][c].flags(), kFortified);
    EXPECT_EQ(g_activeUnits[kHuman][other], 1);
    EXPECT_EQ(g_silentUnitUpdates, 0);
    EXPECT_TRUE(calls_of({"RedrawMapSquare", "UpdateUnitSightAndContacts"}).empty());
}

TEST_F(StoredTest, ComputerCitiesStoreNothing) {
    put_city(kCity, 3, kCx, kCy);
    // The byte is planted by hand so that the restore call has something it could bring back. The
    // three fortified home units likewise give the store call two it could fold.
    g_cities[kCity].storedUnits()[0] = static_cast<uint8_t>(walker);
    for (int i = 0; i < 3; ++i) home_unit(3, walker, kFortified);
    call_c(kSite, StoreCityFortifiedUnits, int16_t{kCity});
    call_c(kSite, RestoreCityStoredUnits, int16_t{kCity});
    EXPECT_EQ(g_activeUnits[3][walker], 3);
    EXPECT_EQ(g_cities[kCity].storedUnits()[0], walker);
    EXPECT_EQ(g_cities[kCity].storedUnits()[1], 0xFF);
    EXPECT_EQ(g_cities[kCity].status(), 0);
}

TEST_F(StoredTest, AFullUnitTableKeepsThemStored) {
    put_city(kCity, kHuman, kCx, kCy);
    // The 127 units fill columns 1 to 60 from row 2 on. The last one, i = 126, lands on (7, 4), so
    // none stands on the city's square in row 35.
    for (int i = 0; i < 127; ++i) place(kHuman, walker, 1 + i % 60, 2 + i / 60);
    g_cities[kCity].storedUnits()[0] = static_cast<uint8_t>(walker | 0x40);
    g_cities[kCity].storedUnits()[1] = static_cast<uint8_t>(other);
    g_unitLimitWarned = 1;
    call_c(kSite, RestoreCityStoredUnits, int16_t{kCity});
    EXPECT_EQ(g_cities[kCity].storedUnits()[0], walker | 0x40);
    EXPECT_EQ(g_cities[kCity].storedUnits()[1], other);
    // The bit is set although both bytes are still full, so it does not prove that the city has
    // nothing stored.
    EXPECT_NE(g_cities[kCity].status() & kRestored, 0) << "set all the same";
    EXPECT_EQ(g_silentUnitUpdates, 0);
}

}  // namespace stored_test_cpp
