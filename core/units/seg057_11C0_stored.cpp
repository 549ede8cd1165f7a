// Units stored in a human city: up to two of its fortified home units folded
// into the city's record, where they cost no unit slots and no redraws while
// nothing threatens the city, and brought back as fortified units when
// something does. Computer cities never store units.
#include "core/gen/seg/units/seg057_11C0.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/units/unit_rules.h"
#include "core/xlat.h"

using namespace gv;
using namespace unit_rules;

namespace seg057_11C0_stored_cpp {

// A stored unit: its type in bits 0..5, 0x40 for a veteran; 0xFF empty.
constexpr uint8_t kStoredEmpty = 0xFF;
constexpr uint8_t kStoredType = 0x3F;
constexpr uint8_t kStoredVeteran = 0x40;
constexpr int kStoredSlots = 2;
// The city status bit: its stored units have been brought back.
constexpr uint8_t kStatusRestored = 0x04;

}  // namespace seg057_11C0_stored_cpp

// 11C0:0159 StoreCityFortifiedUnits: the human city keeps its lowest-numbered
// fortified home unit on its square and folds up to two more into its
// record, silently and without counting them as lost.
void StoreCityFortifiedUnits(uint32_t site, int16_t city) {
    auto [f, S] = open_frame<FR_StoreCityFortifiedUnits>(site);
    using namespace seg057_11C0_stored_cpp;
    const CityRecord c = g_cities[city];
    S(1);
    const int16_t owner = c.owner();
    S(2);
    if (owner != g_humanPlayer) return;
    S(3);
    const int16_t casualties = g_countCasualties;
    g_countCasualties = 0;
    S(4);
    g_silentUnitUpdates = 1;
    bool first_kept = false;
    for (int16_t u = 0; u < kUnitSlots; ++u) {
        const UnitRecord r = g_units[owner][u];
        S(5);
        if (r.type() == kFreeSlot || r.x() != c.x() || r.y() != c.y() || r.homeCity() != city ||
            (r.flags() & kFortified) == 0)
            continue;
        S(6);
        if (!first_kept) {
            first_kept = true;
            continue;
        }
        int slot = 0;
        while (slot < kStoredSlots && c.storedUnits()[slot] != kStoredEmpty) ++slot;
        S(7);
        if (slot == kStoredSlots) break;
        S(8);
        c.storedUnits()[slot] = u8(r.type() | ((r.flags() & kVeteran) != 0 ? kStoredVeteran : 0));
        S(9);
        call<DeleteUnit>(owner, u);
    }
    S(10);
    g_silentUnitUpdates = 0;
    S(11);
    g_countCasualties = casualties;
    S(12);
    c.status() &= u8(~kStatusRestored);
}

// 11C0:0000 RestoreCityStoredUnits: the human city's stored units come back
// as fortified units (veterans stay veterans) on its square, silently; a
// stored unit stays stored when the unit table is full.
void RestoreCityStoredUnits(uint32_t site, int16_t city) {
    auto [f, S] = open_frame<FR_RestoreCityStoredUnits>(site);
    using namespace seg057_11C0_stored_cpp;
    const CityRecord c = g_cities[city];
    S(1);
    const int16_t owner = c.owner();
    S(2);
    if (owner != g_humanPlayer) return;
    S(3);
    g_silentUnitUpdates = 1;
    for (int slot = 0; slot < kStoredSlots; ++slot) {
        const Mem<uint8_t> stored = c.storedUnits()[slot];
        S(4);
        const uint8_t b = stored;
        if (b == kStoredEmpty) continue;
        S(5);
        const int16_t u =
            call<CreateUnit>(owner, int16_t{u8(b & kStoredType)}, int16_t{c.x()}, int16_t{c.y()});
        S(6);
        if (u == kNone) continue;
        S(7);
        g_units[owner][u].flags() |= kFortified;
        S(8);
        if ((b & kStoredVeteran) != 0) g_units[owner][u].flags() |= kVeteran;
        S(9);
        stored = kStoredEmpty;
    }
    S(10);
    g_silentUnitUpdates = 0;
    S(11);
    c.status() |= kStatusRestored;
}
