// The numbers of the cities' rules that several files of the room share: the
// city and unit tables, the bits of a city's status, the improvements,
// wonders, advances and governments the rules name, the specialists, the
// yield kinds and the map's size.
#pragma once

#include <cstdint>

#include "core/game_rules.h"
#include "core/logical_screen.h"

#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_xlat.h"

namespace city_rules {

// Where the city routine's messages stand on the screen.
inline constexpr int16_t kMessageX = 100;
inline constexpr int16_t kMessageY = 80;

// The tables.
using game_rules::kCitySlots;
using game_rules::kFreeSlot;  // a city's status, a unit's type
using game_rules::kNations;
using game_rules::kUnitSlots;
using game_rules::kUnitTypes;
inline constexpr uint8_t kNoUnit = 0xFF;    // a stored unit, a trade partner, a link
using game_rules::kNone;
inline constexpr int16_t kTradePartners = 3;
inline constexpr int16_t kStoredUnits = 2;
inline constexpr uint8_t kStoredTypeMask = 0x3F;

// Bits of a city's status.
inline constexpr uint8_t kCityDisorder = 0x01;
inline constexpr uint8_t kCityUnitsRestored = 0x04;
inline constexpr uint8_t kCityAutoBuild = 0x10;
inline constexpr uint8_t kCityCelebrating = 0x40;
inline constexpr uint8_t kCityImprovementSold = 0x80;

// A unit's flags.
inline constexpr uint8_t kUnitVeteran = 0x20;

// The map: columns 0..79, rows 0..49; the city-site layer lies 80 columns to
// the right of the terrain.
using game_rules::kMapHeight;
using game_rules::kMapWidth;
inline constexpr int16_t kSiteLayerColumn = 80;
inline constexpr uint8_t kSeenByAll = 0xFF;
inline constexpr bool on_map(int16_t x, int16_t y) {
    return x >= 0 && x < kMapWidth && y >= 0 && y < kMapHeight;
}

// Improvement bits of a map square.
inline constexpr int16_t kSquareCity = 0x01;
inline constexpr int16_t kSquareIrrigation = 0x02;
inline constexpr int16_t kSquareMine = 0x04;
inline constexpr int16_t kSquareRoad = 0x08;
inline constexpr int16_t kSquareRailroad = 0x10;
inline constexpr int16_t kSquarePollution = 0x40;

// Terrain types the rules name.
inline constexpr int16_t kTerrainFirstMined = 3;  // types below are irrigated, from here mined
inline constexpr int16_t kTerrainMeadow = 1;      // the one without an assumed road
inline constexpr int16_t kTerrainLowland = 2;     // half its squares give no shields
inline constexpr int16_t kTerrainOcean = 10;
inline constexpr int16_t kTerrainRiver = 11;    // half its squares give no shields
inline constexpr int16_t kSpecialRecords = 12;  // the record of a type with its resource

// What a square yields.
enum YieldKind : int16_t { kFood = 0, kShields = 1, kTrade = 2 };
inline constexpr int16_t kYieldKinds = 3;

// Improvements (1..24: bit k - 1 of the city's improvements for k <= 21; 22..24
// are the spaceship's parts, which no city keeps) and wonders (improvement
// 24 + w).
inline constexpr int16_t kImpPalace = 1;
inline constexpr int16_t kImpVeterans = 2;
inline constexpr int16_t kImpFoodStore = 3;
inline constexpr int16_t kImpShrine = 4;
inline constexpr int16_t kImpMarket = 5;
inline constexpr int16_t kImpLibrary = 6;
inline constexpr int16_t kImpCourt = 7;
inline constexpr int16_t kImpWalls = 8;
inline constexpr int16_t kImpAqueduct = 9;
inline constexpr int16_t kImpBank = 10;
inline constexpr int16_t kImpArena = 11;
inline constexpr int16_t kImpUniversity = 12;
inline constexpr int16_t kImpTransit = 13;
inline constexpr int16_t kImpCathedral = 14;
inline constexpr int16_t kImpFactory = 15;
inline constexpr int16_t kImpPlant = 16;
inline constexpr int16_t kImpRecycling = 18;
inline constexpr int16_t kImpPowerPlant = 19;
inline constexpr int16_t kImpHydroPlant = 20;
inline constexpr int16_t kImpNuclearPlant = 21;
inline constexpr int16_t kImpLastKept = 21;  // the last one with a bit of its own
inline constexpr int16_t kImpShipStructure = 22;
inline constexpr int16_t kImpShipModule = 24;
inline constexpr int16_t kImpLast = 24;
inline constexpr int16_t kWonderBase = 24;  // wonder w is improvement 24 + w
using game_rules::kWonders;

inline constexpr int16_t kWonderHappy = 2;         // one content citizen made happy
inline constexpr int16_t kWonderTrade = 3;         // trade + 1 on its city's squares
inline constexpr int16_t kWonderShrines = 6;       // shrines calm more
inline constexpr int16_t kWonderArenas = 9;        // arenas calm more
inline constexpr int16_t kWonderScienceCity = 10;  // its city's science doubled
inline constexpr int16_t kWonderNoUnhappy = 11;    // nobody unhappy in its city
inline constexpr int16_t kWonderLearning = 12;     // libraries and universities teach more
inline constexpr int16_t kWonderCalmBody = 13;     // two calmed on its continent
inline constexpr int16_t kWonderTwoAdvances = 14;  // two advances when built
inline constexpr int16_t kWonderPowerBody = 15;    // a power plant on its continent
inline constexpr int16_t kWonderNoWarWoe = 16;     // units away anger less
inline constexpr int16_t kWonderAnnounced = 17;    // the world hears of it
inline constexpr int16_t kWonderSeeCities = 19;    // every city shown to its owner
inline constexpr int16_t kWonderResearch = 20;     // half again of the research
inline constexpr int16_t kWonderHappyToo = 21;     // one content citizen made happy
inline constexpr int16_t kWonderDestroyed = 128;   // its city was destroyed

// Advances the rules ask about.
inline constexpr int16_t kAdvShrineLesser = 25;
inline constexpr int16_t kAdvShrineGreater = 26;
inline constexpr int16_t kAdvArena = 29;
inline constexpr int16_t kAdvUpkeepFirst = 34;
inline constexpr int16_t kAdvUpkeepSecond = 37;
inline constexpr int16_t kAdvSpaceLaunch = 40;
inline constexpr int16_t kAdvSafeReactors = 66;
inline constexpr int16_t kAdvPopulationPollution[] = {35, 58, 41, 60};

// Governments.
inline constexpr int16_t kGovAnarchy = 0;
inline constexpr int16_t kGovDespotism = 1;
inline constexpr int16_t kGovMonarchy = 2;   // from here a settler eats 2 and every unit costs
inline constexpr int16_t kGovCommune = 3;    // every city at the same distance from the palace
inline constexpr int16_t kGovRepublic = 4;   // from here units away anger the people
inline constexpr int16_t kGovDemocracy = 5;  // no corruption

// Bits of g_gameRuleFlags.
inline constexpr int16_t kRuleOwnImprovements =
    0x02;  // squares rated with their own improvements; happiness
inline constexpr int16_t kRuleSizeLimit = 0x04;  // size 10 needs an aqueduct
inline constexpr int16_t kRuleResearch = 0x08;   // research completes

// Bits of g_gameOptions.
inline constexpr uint16_t kOptionAdvice = 0x01;
inline constexpr uint16_t kOptionPictures = 0x08;

// Specialists: two bits of each of the first eight; later ones are taxmen.
enum SpecialistKind : int16_t {
    kSpecialistUnset = 0,
    kSpecialistTaxman = 1,
    kSpecialistScientist = 2,
    kSpecialistEntertainer = 3,
};
inline constexpr int16_t kSpecialistFields = 8;
inline constexpr int kSpecialistShift = 26;  // the count's place in the worked squares

// Unit types the rules name.
inline constexpr int16_t kUnitSettlers = 0;
inline constexpr int16_t kUnitLastSupported = 25;  // types above cost no support
inline constexpr int16_t kUnitNuclear = 25;
inline constexpr int16_t kUnitDiplomat = 26;
inline constexpr int16_t kUnitCaravan = 27;
inline constexpr int16_t kDomainLand = 0;
inline constexpr int16_t kDomainAir = 1;

// The 21 squares of a city: radius index 20 is the city square.
using game_rules::kRadiusSquares;
inline constexpr int16_t kCitySquare = 20;

// Sounds and pictures of the messages.
inline constexpr int16_t kSoundStop = 1;
inline constexpr int16_t kSoundSecondArg = 1;
inline constexpr int16_t kSoundCelebration = 34;
inline constexpr int16_t kSoundCelebrationEnds = 35;
inline constexpr int16_t kSoundAlarm = 36;

// A record of the city table, and whether the city has improvement k.
inline CityRecord city_at(int16_t c) {
    return gv::g_cities[c];
}
inline bool has_improvement(const CityRecord &c, int16_t k) {
    return (c.improvements() >> (k - 1) & 1u) != 0;
}
// The production code of improvement k (wonder w is improvement 24 + w).
inline constexpr int16_t improvement_code(int16_t k) {
    return static_cast<int16_t>(-k);
}
// A production code the tables have: a unit type 0..27, or improvement or
// wonder 1..45 as its negative (a corrupt saved game may hold another).
inline constexpr bool known_production(int16_t production) {
    return production < kUnitTypes && production >= improvement_code(kWonderBase + kWonders);
}
// Whether a unit type byte names a type of the table (a corrupt one does not).
inline constexpr bool known_unit_type(int type) {
    return type >= 0 && type < kUnitTypes;
}
// The word at offset kScreenPortFont of the port g_pScreenPort designates:
// the font the screen-text routines select.
inline Mem<int16_t> screen_font() {
    return Mem<int16_t>{fp_add(gv::g_pScreenPort.get(), kScreenPortFont)};
}

}  // namespace city_rules
