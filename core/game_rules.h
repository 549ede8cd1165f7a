// The sizes and marks of the game's tables that every area of the game
// names: the nation slots, the unit and city tables, the advances and
// wonders, the map. The areas' own rule headers take them from here with
// using-declarations, so that one name is one entity wherever a source or a
// unity batch sees several of those headers.
#pragma once

#include <cstdint>

namespace game_rules {

// Nation slots: 0 the barbarians, 1..7 the nations of the game.
inline constexpr int16_t kNations = 8;
inline constexpr int16_t kBarbarians = 0;
inline constexpr int16_t kFirstNation = 1;
// No unit, no city, no nation: the searches' answer when they find nothing.
inline constexpr int16_t kNone = -1;
inline constexpr int16_t kNoCity = -1;

// Units: 128 slots a nation, 28 types; cities: 128 records. A free unit
// slot's type byte and a free city's status are FF.
inline constexpr int16_t kUnitSlots = 128;
inline constexpr int16_t kUnitTypes = 28;
inline constexpr int16_t kCitySlots = 128;
inline constexpr uint8_t kFreeSlot = 0xFF;

// Advances 0..71, wonders 1..21.
inline constexpr int16_t kAdvances = 72;
inline constexpr int16_t kWonders = 21;

// The map: 80 columns that wrap and 50 rows; the terrain types of the ocean
// and the river.
inline constexpr int16_t kMapWidth = 80;
inline constexpr int16_t kMapHeight = 50;
inline constexpr int16_t kOcean = 10;
inline constexpr int16_t kRiver = 11;

// The squares of a city's radius: the city's own and the twenty around it.
inline constexpr int16_t kRadiusSquares = 21;

// The bits of g_diplomacyStatus[a][b], nation a's standing toward nation b
// (0x0004 of the entry [n][0] is nation n's own government-change mark).
inline constexpr uint16_t kDiplomacyContact = 0x0001;
inline constexpr uint16_t kDiplomacyPeace = 0x0002;
inline constexpr uint16_t kDiplomacyGovernmentChange = 0x0004;
inline constexpr uint16_t kDiplomacyTreatyMark = 0x0004;
inline constexpr uint16_t kDiplomacyGrievance = 0x0008;
inline constexpr uint16_t kDiplomacyRecentContact = 0x0010;
inline constexpr uint16_t kDiplomacyFought = 0x0020;
inline constexpr uint16_t kDiplomacyEmbassy = 0x0040;
inline constexpr uint16_t kDiplomacyNuclearThreat = 0x0080;
inline constexpr uint16_t kDiplomacyCancelPending = 0x0100;
inline constexpr uint16_t kDiplomacyTreatyBroken = 0x0200;

// The picture of the embassy's announcements.
inline constexpr int16_t kPictureEmbassy = 5;

}  // namespace game_rules
