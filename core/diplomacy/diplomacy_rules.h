// The numbers the diplomacy room shares: the diplomacy bits (from
// core/game_rules.h), the replay events a treaty or a government writes, the
// string lists of names, and the city and unit marks its functions test.
#pragma once

#include <cstdint>

#include "core/game_rules.h"

namespace diplomacy_rules {

using game_rules::kAdvances;
using game_rules::kBarbarians;
using game_rules::kCitySlots;
using game_rules::kDiplomacyCancelPending;
using game_rules::kDiplomacyContact;
using game_rules::kDiplomacyEmbassy;
using game_rules::kDiplomacyFought;
using game_rules::kDiplomacyGovernmentChange;
using game_rules::kDiplomacyGrievance;
using game_rules::kDiplomacyNuclearThreat;
using game_rules::kDiplomacyPeace;
using game_rules::kDiplomacyRecentContact;
using game_rules::kDiplomacyTreatyBroken;
using game_rules::kDiplomacyTreatyMark;
using game_rules::kFreeSlot;
using game_rules::kMapHeight;
using game_rules::kMapWidth;
using game_rules::kNations;
using game_rules::kNone;
using game_rules::kUnitSlots;

// War between a and b: contact without peace in a's word toward b.
inline constexpr uint16_t kDipWarMask = kDiplomacyContact | kDiplomacyPeace;
inline constexpr uint16_t kDipAtWar = kDiplomacyContact;
inline bool dip_at_war(int16_t word) {
    return (static_cast<uint16_t>(word) & kDipWarMask) == kDipAtWar;
}

// The replay events of treaties and governments.
inline constexpr int16_t kReplayPeaceEnded = 2;
inline constexpr int16_t kReplayPeaceMade = 3;
inline constexpr int16_t kReplayGovernment = 8;

// String lists of names (entries counted from 0).
inline constexpr int16_t kDipListAdvances = 130;
inline constexpr int16_t kDipListImprovements = 131;
inline constexpr int16_t kDipListUnitTypes = 132;
inline constexpr int16_t kDipListLeaderNames = 140;
inline constexpr int16_t kDipListGovernments = 141;
inline constexpr int16_t kDipListAdjectives = 148;
inline constexpr int16_t kDipListPlurals = 149;

// Governments: 0 anarchy, 1..5 the others.
inline constexpr int16_t kGovernmentAnarchy = 0;
inline constexpr int16_t kGovernmentFirst = 1;
inline constexpr int16_t kGovernmentCount = 5;

// The wonder that offers every government and ends anarchy at once, and
// the one that keeps computer nations from declaring war on its owner.
inline constexpr int16_t kWonderAllGovernments = 1;
inline constexpr int16_t kWonderNoWarOnOwner = 7;

// City records: bit 0 of the improvements is the palace; status bits.
inline constexpr uint32_t kDipPalaceBit = 0x01;
inline constexpr uint8_t kDipCityDisorder = 0x01;
inline constexpr uint8_t kDipCityAdvanceStolen = 0x20;
// Square improvements: a city stands there.
inline constexpr int16_t kDipSquareCity = 0x01;
// Unit records: no link, no home city, the goto order ended, the sentry bit.
inline constexpr uint8_t kDipNoLink = 0xFF;
inline constexpr uint8_t kDipNoHome = 0xFF;
inline constexpr uint8_t kDipNoGoto = 0xFF;
inline constexpr uint8_t kDipNotSentried = 0xFE;

// The farthest a capital is ever counted.
inline constexpr int16_t kDipFarthestCapital = 16;

}  // namespace diplomacy_rules
