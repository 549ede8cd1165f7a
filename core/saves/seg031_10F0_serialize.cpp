// The saved-game image's walk: every block of the game state, in one fixed
// order, copied between its global and the image at g_saveCursor in the
// direction g_saveIsLoading gives, so that writer and reader cannot disagree
// on the order. The version word and the map part are the caller's.
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"

using namespace gv;

namespace seg031_10F0_serialize_cpp {

// Name slots lie 32 bytes apart; the oldest layout kept fewer of their
// bytes.
constexpr uint16_t kSlotBytes = 32;
// These widths are part of the old file format: changing one shifts every block behind it when an
// old game is read.
constexpr int16_t kOldLeaderBytes = 14;
constexpr int16_t kOldPluralBytes = 12;
constexpr int16_t kOldAdjectiveBytes = 11;
constexpr int16_t kOldCityNameBytes = 13;
constexpr int16_t kNations = 8;
constexpr int16_t kCityNameSlots = 256;
// A unit type's entry in the image: 12 bytes no one reads or writes, then
// the record's 11 words.
constexpr uint16_t kUnitTypeReserved = 12;
// The record is moved as whole words, 22 bytes as 11.
constexpr int16_t kUnitTypeWords = UnitTypeRecord::kSize / 2;
constexpr int16_t kUnitTypes = 28;

// The byte at the cursor and the game's byte, in the walk's direction.
void move_byte(uint32_t data) {
    // Any value but zero counts as loading here and in SerializeWords; SerializeGameData's version
    // test asks for exactly 1, so a loader has to set 1.
    if (g_saveIsLoading != 0)
        mem_wr8(data, mem_rd8(g_saveCursor.get()));
    else
        mem_wr8(g_saveCursor.get(), mem_rd8(data));
    // The cursor moves on in both directions alike, which keeps reader and writer at the same
    // offset.
    g_saveCursor = fp_add(g_saveCursor.get(), 1);
}

}  // namespace seg031_10F0_serialize_cpp

// 10F0:F440 SerializeWords
void SerializeWords(uint32_t site, int16_t /*unused*/, uint32_t data, int16_t count) {
    auto [f, S] = open_frame<FR_SerializeWords>(site);
    // The count is in words, so the cursor moves twice as many bytes; a count of zero or less
    // moves nothing.
    for (int16_t i = 0; i < count; ++i) {
        S(1);
        const uint32_t game = fp_add(data, 2 * i);
        if (g_saveIsLoading != 0)
            mem_wr16(game, mem_rd16(g_saveCursor.get()));
        else
            mem_wr16(g_saveCursor.get(), mem_rd16(game));
        S(2);
        g_saveCursor = fp_add(g_saveCursor.get(), 2);
    }
}

// 10F0:F340 SerializeBytes
void SerializeBytes(uint32_t site, int16_t /*unused*/, uint32_t data, int16_t count) {
    using namespace seg031_10F0_serialize_cpp;
    auto [f, S] = open_frame<FR_SerializeBytes>(site);
    // Taken as unsigned, unlike the counts of the other walkers: a negative count would move a
    // large block, not none.
    const uint16_t n = u16(count);
    for (uint16_t i = 0; i < n; ++i) {
        S(1);
        move_byte(fp_add(data, i));
    }
}

// 10F0:F3C0 SerializeStringArray
void SerializeStringArray(uint32_t site, int16_t /*unused*/, uint32_t data, int16_t count,
                          int16_t length) {
    using namespace seg031_10F0_serialize_cpp;
    auto [f, S] = open_frame<FR_SerializeStringArray>(site);
    for (int16_t i = 0; i < count; ++i) {
        S(1);
        // Slots lie 32 bytes apart in the game but are packed in the image: with a length of 13,
        // slot 2 is at byte 64 of the data and byte 26 of the image. On loading, the rest of each
        // slot keeps what it held. A length above 32 would reach into the next slot.
        const uint32_t slot = fp_add(data, kSlotBytes * i);
        for (int16_t j = 0; j < length; ++j) {
            S(2);
            move_byte(fp_add(slot, j));
        }
    }
}

// 10F0:F400 SerializeUnitTypeTable
void SerializeUnitTypeTable(uint32_t site, int16_t unused, uint32_t data, int16_t count) {
    using namespace seg031_10F0_serialize_cpp;
    auto [f, S] = open_frame<FR_SerializeUnitTypeTable>(site);
    for (int16_t i = 0; i < count; ++i) {
        S(1);
        // The gap is stepped over when saving too, so those bytes keep whatever the image block
        // held. An entry takes 12 + 22 = 34 bytes, the 28 entries 952.
        g_saveCursor = fp_add(g_saveCursor.get(), kUnitTypeReserved);
        S(2);
        call<SerializeWords>(unused, fp_add(data, UnitTypeRecord::kSize * i), kUnitTypeWords);
    }
}

// 10F0:F180 EmptyStub_10F8_1025
void EmptyStub_10F8_1025(uint32_t site) {
    auto [f, S] = open_frame<FR_EmptyStub_10F8_1025>(site);
    S(1);
}

// 10F0:F380 SerializeGameData
void SerializeGameData(uint32_t site, int16_t ref) {
    using namespace seg031_10F0_serialize_cpp;
    auto [f, S] = open_frame<FR_SerializeGameData>(site);
    S(1);
    // When saving, ZanSaveGame has already written the version word, so the turn lands at byte 2.
    // When loading, this reads the image's first word, which is the turn in the oldest layout and
    // the version in a newer one; the sign tells them apart. A turn is therefore never expected to
    // be negative.
    call<SerializeWords>(ref, g_gameTurn.addr, 1);
    S(2);
    if (g_saveIsLoading == 1) {
        S(3);
        if (g_gameTurn < 0) {
            // The version word of a newer layout: the turn follows it.
            S(4);
            // The version has to be saved before the next call overwrites g_gameTurn with the real
            // turn. A first word of 0x8001, for instance, reads as -32767 and is taken as a
            // version.
            g_saveFormatVersion = g_gameTurn.get();
            S(5);
            call<SerializeWords>(ref, g_gameTurn.addr, 1);
        } else {
            S(6);
            // Zero has the top bit clear, which selects the short names below.
            g_saveFormatVersion = 0;
        }
    }
    S(7);
    call<SerializeWords>(ref, g_humanPlayer.addr, 1);
    S(8);
    call<SerializeWords>(ref, g_humanZansMask.addr, 1);
    S(9);
    call<SerializeWords>(ref, g_randomSeed.addr, 1);
    S(10);
    call<SerializeWords>(ref, g_gameYear.addr, 1);
    S(11);
    call<SerializeWords>(ref, g_difficultyLevel.addr, 1);
    S(12);
    call<SerializeWords>(ref, g_aliveZansMask.addr, 1);
    S(13);
    call<SerializeWords>(ref, g_researchTarget.addr, 1);
    S(14);
    // Only the top bit decides the widths, and it decides them for saving as well, so
    // g_saveFormatVersion must be set before a save enters this walk. The names begin at byte 18
    // with a version word, at byte 16 without.
    const bool full_names = (u16(g_saveFormatVersion.get()) & 0x8000u) != 0;
    if (full_names) {
        S(15);
        call<SerializeStringArray>(ref, g_leaderNames.addr, kNations, i16(kSlotBytes));
        S(16);
        call<SerializeStringArray>(ref, g_zanPluralNames.addr, kNations, i16(kSlotBytes));
        S(17);
        call<SerializeStringArray>(ref, g_zanAdjectives.addr, kNations, i16(kSlotBytes));
    } else {
        // The short form takes 8 * (14 + 12 + 11) = 296 bytes where the full one takes 768. Every
        // block from the treasury on therefore lies at a different offset in the two layouts.
        S(18);
        call<SerializeStringArray>(ref, g_leaderNames.addr, kNations, kOldLeaderBytes);
        S(19);
        call<SerializeStringArray>(ref, g_zanPluralNames.addr, kNations, kOldPluralBytes);
        S(20);
        call<SerializeStringArray>(ref, g_zanAdjectives.addr, kNations, kOldAdjectiveBytes);
    }
    S(21);
    // The counts from here on are the file format itself. They are words or bytes according to the
    // method called, so exchanging the two methods without adapting the count would shift all that
    // follows.
    call<SerializeWords>(ref, g_treasury.addr, 8);
    S(22);
    call<SerializeWords>(ref, g_zanResearchProgress.addr, 8);
    S(23);
    call<SerializeWords>(ref, g_activeUnits.addr, 224);
    S(24);
    call<SerializeWords>(ref, g_unitsInProduction.addr, 224);
    S(25);
    call<SerializeWords>(ref, g_zanTechCount.addr, 8);
    S(26);
    call<SerializeWords>(ref, g_zanKnownAdvances.addr, 40);
    S(27);
    call<SerializeWords>(ref, g_government.addr, 8);
    S(28);
    call<SerializeWords>(ref, g_aiContinentPolicy.addr, 128);
    S(29);
    call<SerializeWords>(ref, g_diplomacyStatus.addr, 64);
    S(30);
    call<SerializeWords>(ref, g_zanCityCount.addr, 8);
    S(31);
    call<SerializeWords>(ref, g_zanUnitCount.addr, 8);
    S(32);
    call<SerializeWords>(ref, g_zanRegionCount.addr, 8);
    S(33);
    call<SerializeWords>(ref, g_zanSettlersCount.addr, 8);
    S(34);
    call<SerializeWords>(ref, g_zanTotalCitySize.addr, 8);
    S(35);
    call<SerializeWords>(ref, g_zanMilitaryPower.addr, 8);
    S(36);
    call<SerializeWords>(ref, g_zanRank.addr, 8);
    S(37);
    call<SerializeWords>(ref, g_taxRate.addr, 8);
    S(38);
    call<SerializeWords>(ref, g_zanScore.addr, 8);
    S(39);
    call<SerializeWords>(ref, g_zanContactTurn.addr, 8);
    S(40);
    call<SerializeWords>(ref, g_capitalX.addr, 8);
    S(41);
    call<SerializeWords>(ref, g_playerZanId.addr, 8);
    S(42);
    call<SerializeWords>(ref, g_zanDefensePerContinent.addr, 128);
    S(43);
    call<SerializeWords>(ref, g_zanAttackPerContinent.addr, 128);
    S(44);
    call<SerializeWords>(ref, g_zanCitiesPerContinent.addr, 128);
    S(45);
    call<SerializeWords>(ref, g_bodySizes.addr, 128);
    S(46);
    call<SerializeWords>(ref, g_bodyCitySiteCounts.addr, 16);
    S(47);
    call<SerializeBytes>(ref, g_powerHistory.addr, 1200);
    S(48);
    call<SerializeBytes>(ref, g_warStatusHistory.addr, 1200);
    S(49);
    // City records go over as raw bytes: a field moved or resized in the record changes the
    // format. They include the name index that PromptCityName uses, so they belong together with
    // the name slots saved further down.
    call<SerializeBytes>(ref, g_cities.addr, 3584);
    S(50);
    call<SerializeUnitTypeTable>(ref, g_unitTypes.addr, kUnitTypes);
    S(51);
    call<SerializeBytes>(ref, g_units.addr, 12288);
    S(52);
    call<SerializeBytes>(ref, g_tileVisibility.addr, 4000);
    S(53);
    call<SerializeBytes>(ref, g_aiGoalRole.addr, 128);
    S(54);
    call<SerializeBytes>(ref, g_aiGoalPriority.addr, 128);
    S(55);
    call<SerializeBytes>(ref, g_aiGoalX.addr, 128);
    S(56);
    call<SerializeBytes>(ref, g_aiGoalY.addr, 128);
    S(57);
    call<SerializeWords>(ref, g_advanceFirstDiscoverer.addr, 72);
    S(58);
    call<SerializeWords>(ref, g_unitsDestroyedBy.addr, 64);
    S(59);
    // The largest difference between the layouts: 256 * 32 = 8192 bytes against 256 * 13 = 3328.
    // With the other names and the version word, the full layout is 5338 bytes longer.
    call<SerializeStringArray>(ref, g_cityNames.addr, kCityNameSlots,
                               full_names ? i16(kSlotBytes) : kOldCityNameBytes);
    S(60);
    call<SerializeWords>(ref, g_replayLogLength.addr, 1);
    S(61);
    // The log's whole 4096 bytes are moved whatever its length word says, which keeps the blocks
    // behind it at fixed offsets.
    call<SerializeBytes>(ref, g_replayLog.addr, 4096);
    S(62);
    call<SerializeWords>(ref, g_wonderCities.addr, 22);
    S(63);
    call<SerializeWords>(ref, g_unitsLost.addr, 224);
    S(64);
    call<SerializeBytes>(ref, g_advanceSource.addr, 576);
    S(65);
    call<SerializeWords>(ref, g_pollutedTileCount.addr, 1);
    S(66);
    call<SerializeWords>(ref, g_globalWarmingLevel.addr, 1);
    S(67);
    call<SerializeWords>(ref, g_globalWarmingCount.addr, 1);
    S(68);
    call<SerializeWords>(ref, g_gameOptions.addr, 1);
    S(69);
    call<SerializeBytes>(ref, g_landZoneLinks.addr, 260);
    S(70);
    call<SerializeWords>(ref, g_maxZanTechCount.addr, 1);
    S(71);
    call<SerializeWords>(ref, g_futureTechCount.addr, 1);
    S(72);
    call<SerializeWords>(ref, g_gameRuleFlags.addr, 1);
    S(73);
    call<SerializeWords>(ref, g_scienceRate.addr, 8);
    S(74);
    call<SerializeWords>(ref, g_nextHistorianTurn.addr, 1);
    S(75);
    call<SerializeWords>(ref, g_historianPoints.addr, 8);
    S(76);
    call<SerializeBytes>(ref, g_spaceshipGrid.addr, 1440);
    S(77);
    call<SerializeWords>(ref, g_spaceshipFlags.addr, 1);
    S(78);
    call<SerializeWords>(ref, g_humanSpaceshipSuccessPct.addr, 1);
    S(79);
    call<SerializeWords>(ref, g_spaceshipSuccessPct.addr, 1);
    S(80);
    call<SerializeWords>(ref, g_spaceshipArrivalYear.addr, 8);
    S(81);
    call<SerializeWords>(ref, g_palaceSectionLevel.addr, 12);
    S(82);
    call<SerializeWords>(ref, g_palaceSectionVariant.addr, 12);
    S(83);
    call<SerializeBytes>(ref, g_cityNameSiteX.addr, 256);
    S(84);
    call<SerializeBytes>(ref, g_cityNameSiteY.addr, 256);
    S(85);
    call<SerializeWords>(ref, g_palaceImprovementCount.addr, 1);
    S(86);
    call<SerializeWords>(ref, g_peaceTurns.addr, 1);
    S(87);
    call<SerializeWords>(ref, g_numAiOpponents.addr, 1);
    S(88);
    call<SerializeWords>(ref, g_spaceshipHabitation.addr, 8);
    S(89);
    call<SerializeWords>(ref, g_spaceshipLaunchYear.addr, 8);
    S(90);
    // The walk ends here. ZanSaveGame then copies the map part to the fixed offset kStateBytes,
    // not to the cursor, so a block added to this walk must not run past that offset or the map
    // would overwrite it.
    call<SerializeWords>(ref, g_altZanSetMask.addr, 1);
}
