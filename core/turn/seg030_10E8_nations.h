// What the nation files of the new game share: the nation slots, the tribes
// and their name lists, the unit and advance tables' sizes.
#pragma once

#include <cstdint>

#include "core/game_rules.h"

namespace turn_nations {

// Eight nation slots, 0 the barbarians; a slot plays tribe n or n + 8.
using game_rules::kBarbarians;
using game_rules::kFirstNation;
using game_rules::kNations;
using game_rules::kNoCity;
using game_rules::kPictureEmbassy;
inline constexpr int16_t kOtherTribe = 8;  // the slot's other tribe: tribe ^ 8
inline constexpr int16_t kTribes = 16;
// The string lists of a tribe's names, entries by tribe number.
inline constexpr int16_t kLeaderNameList = 140;
inline constexpr int16_t kAdjectiveList = 148;
inline constexpr int16_t kPluralNameList = 149;
// A name field of 32 bytes: 31 characters and the terminator.
inline constexpr uint16_t kNameBytes = 32;
inline constexpr uint16_t kNameChars = kNameBytes - 1;

// Units: 128 slots a nation, 28 types; a free slot has type FF. Type 0 is
// the settlers.
using game_rules::kFreeSlot;
using game_rules::kUnitSlots;
using game_rules::kUnitTypes;
inline constexpr int16_t kSettlers = 0;

// Cities: 128 records; a free one has status FF.
using game_rules::kCitySlots;

// Advances: 72, five words of known bits a nation; the low three bits of an
// advance's first-discoverer word name the nation.
using game_rules::kAdvances;
inline constexpr int16_t kKnownAdvanceWords = 5;
inline constexpr int16_t kDiscovererMask = 7;

// The map: 80 x 50 squares; the city-site layer lies right of the terrain.
using game_rules::kMapHeight;
using game_rules::kMapWidth;
inline constexpr int16_t kSiteLayerColumn = 80;
inline constexpr int16_t kBodies = 16;  // land bodies are numbered 0 to 15
using game_rules::kOcean;               // terrain types
using game_rules::kRiver;

// The bit of slot n in a nation mask.
constexpr int16_t slot_bit(int16_t n) {
    return static_cast<int16_t>(1 << n);
}

}  // namespace turn_nations
