/*
 * Builds known game states, saves and loads them through the game, and gives an independent model
 * of what the file should hold. blocks() is the shared map: fill_state, state_bytes and
 * image_of_state all walk it, so its addresses, counts and offsets decide what is filled and
 * compared. A test fills the state from a seed, saves it, then checks either the decoded file
 * against image_of_state or a reloaded state against state_bytes. The map bytes lie outside that
 * table, behind g_lpScreenBuffer, so SetUp must have allocated that buffer before any of the three
 * runs.
 */
#include "tests/game/saves/saves_kit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "platform/w16/user/queue.h"

namespace saves_kit {

using namespace gv;

// Greedy run-length coder: a run of three or more equal bytes becomes a count and the byte, and
// what lies between such runs is copied behind a header of 128 plus its length. For example 5 5 5
// 5 1 2 becomes 4 5, then 130 1 2. Empty input gives empty output.
std::vector<uint8_t> model_encode(const std::vector<uint8_t> &in) {
    std::vector<uint8_t> out;
    const size_t e = in.size();
    size_t p = 0;
    // The bound is tested first, so the two bytes after x are read only when they exist; the last
    // two positions can therefore start no triple.
    const auto triple = [&](size_t x) {
        return x + 2 < e && in[x] == in[x + 1] && in[x] == in[x + 2];
    };
    while (p < e) {
        size_t q = p;
        while (q < e && in[q] == in[p]) ++q;
        // A run of one or two bytes leaves p at its start, so the literal stretch below takes
        // those bytes in as well.
        if (q - p >= 3) {
            size_t l = q - p;
            // A count has seven bits, so long runs are split: 300 equal bytes give counts 127, 127
            // and 46. The loop stops at 127 or less, which fits a single record.
            for (; l >= 128; l -= 127) out.insert(out.end(), {127, in[p]});
            if (l > 0) out.insert(out.end(), {uint8_t(l), in[p]});
            p = q;
        }
        // The search may start at q even after a short run: in[q] differs from the byte before it,
        // so no triple can begin inside that run. If another long run starts right here, x stays
        // at q and no literal is written.
        size_t x = q;
        while (x < e && !triple(x)) ++x;
        size_t k = x - p;
        // Literals split the same way, with 255 being 128 + 127. A stretch of 130 bytes gives 255
        // with 127 bytes, then 131 with the last 3.
        for (; k >= 128; k -= 127, p += 127) {
            out.push_back(255);
            out.insert(out.end(), in.begin() + long(p), in.begin() + long(p) + 127);
        }
        if (k > 0) {
            out.push_back(uint8_t(128 + k));
            out.insert(out.end(), in.begin() + long(p), in.begin() + long(p + k));
        }
        // The next round starts at a triple or at the end of the input, so each round consumes at
        // least one byte.
        p = x;
    }
    return out;
}

// Reverses model_encode, but also accepts damaged input: it stops at the first record that is cut
// short or would pass the capacity, and returns what was decoded up to there. No record is applied
// in part.
std::vector<uint8_t> model_decode(const std::vector<uint8_t> &in, size_t capacity) {
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < in.size()) {
        const uint8_t h = in[i];
        // The low seven bits are the length for both kinds of record; the top bit alone tells them
        // apart. A length of 0 adds nothing but still moves i forward, so the loop ends on any
        // input.
        const size_t n = h & 127u;
        if (out.size() + n > capacity) break;
        if (h < 128) {
            if (i + 1 >= in.size()) break;
            out.insert(out.end(), n, in[i + 1]);
            i += 2;
        } else {
            // The header and its n bytes must all lie within the input; without this test the copy
            // would read past its end.
            if (i + 1 + n > in.size()) break;
            out.insert(out.end(), in.begin() + long(i + 1), in.begin() + long(i + 1 + n));
            i += 1 + n;
        }
    }
    return out;
}

// Size of the block in game memory, where a name takes 32 bytes and a unit type 22. fill_state and
// the snapshots size their buffers with it.
uint32_t Block::game_bytes() const {
    switch (kind) {
        case Kind::Words:
            return 2 * count;
        case Kind::Bytes:
            return count;
        case Kind::Names:
            return 32 * count;
        case Kind::UnitTypes:
            return 22 * count;
    }
    return 0;
}

// Size of the block in the image. It differs from game_bytes only for unit types, which take 34
// bytes there: 28 of them fill 952 bytes, just the step from 9442 to 10394 in the table.
uint32_t Block::image_bytes() const {
    switch (kind) {
        case Kind::Names:
            return 32 * count;
        case Kind::UnitTypes:
            return 34 * count;
        default:
            return game_bytes();
    }
}

// The table is built on the first call and shared by reference afterwards. Its order is also the
// order of state_bytes and of the random draws in fill_state, so moving a row changes the state a
// seed gives.
const std::vector<Block> &blocks() {
    using K = Kind;
    // After the kind come two offsets and a name width. The first offsets start at 2, behind the
    // image's two leading bytes, and give names 32 bytes; the second start at 0 and pack names to
    // the width in the last column. For g_leaderNames, 8 names of 32 lead from 18 to 274, and 8 of
    // 14 lead from 16 to 128. Resizing a block means moving the offsets of all later rows in both
    // columns.
    static const std::vector<Block> table = {
        {"g_gameTurn", g_gameTurn.addr, 1, K::Words, 2, 0, 0},
        {"g_humanPlayer", g_humanPlayer.addr, 1, K::Words, 4, 2, 0},
        {"g_humanZansMask", g_humanZansMask.addr, 1, K::Words, 6, 4, 0},
        {"g_randomSeed", g_randomSeed.addr, 1, K::Words, 8, 6, 0},
        {"g_gameYear", g_gameYear.addr, 1, K::Words, 10, 8, 0},
        {"g_difficultyLevel", g_difficultyLevel.addr, 1, K::Words, 12, 10, 0},
        {"g_aliveZansMask", g_aliveZansMask.addr, 1, K::Words, 14, 12, 0},
        {"g_researchTarget", g_researchTarget.addr, 1, K::Words, 16, 14, 0},
        {"g_leaderNames", g_leaderNames.addr, 8, K::Names, 18, 16, 14},
        {"g_zanPluralNames", g_zanPluralNames.addr, 8, K::Names, 274, 128, 12},
        {"g_zanAdjectives", g_zanAdjectives.addr, 8, K::Names, 530, 224, 11},
        {"g_treasury", g_treasury.addr, 8, K::Words, 786, 312, 0},
        {"g_zanResearchProgress", g_zanResearchProgress.addr, 8, K::Words, 802, 328, 0},
        {"g_activeUnits", g_activeUnits.addr, 224, K::Words, 818, 344, 0},
        {"g_unitsInProduction", g_unitsInProduction.addr, 224, K::Words, 1266, 792, 0},
        {"g_zanTechCount", g_zanTechCount.addr, 8, K::Words, 1714, 1240, 0},
        {"g_zanKnownAdvances", g_zanKnownAdvances.addr, 40, K::Words, 1730, 1256, 0},
        {"g_government", g_government.addr, 8, K::Words, 1810, 1336, 0},
        {"g_aiContinentPolicy", g_aiContinentPolicy.addr, 128, K::Words, 1826, 1352, 0},
        {"g_diplomacyStatus", g_diplomacyStatus.addr, 64, K::Words, 2082, 1608, 0},
        {"g_zanCityCount", g_zanCityCount.addr, 8, K::Words, 2210, 1736, 0},
        {"g_zanUnitCount", g_zanUnitCount.addr, 8, K::Words, 2226, 1752, 0},
        {"g_zanRegionCount", g_zanRegionCount.addr, 8, K::Words, 2242, 1768, 0},
        {"g_zanSettlersCount", g_zanSettlersCount.addr, 8, K::Words, 2258, 1784, 0},
        {"g_zanTotalCitySize", g_zanTotalCitySize.addr, 8, K::Words, 2274, 1800, 0},
        {"g_zanMilitaryPower", g_zanMilitaryPower.addr, 8, K::Words, 2290, 1816, 0},
        {"g_zanRank", g_zanRank.addr, 8, K::Words, 2306, 1832, 0},
        {"g_taxRate", g_taxRate.addr, 8, K::Words, 2322, 1848, 0},
        {"g_zanScore", g_zanScore.addr, 8, K::Words, 2338, 1864, 0},
        {"g_zanContactTurn", g_zanContactTurn.addr, 8, K::Words, 2354, 1880, 0},
        {"g_capitalX", g_capitalX.addr, 8, K::Words, 2370, 1896, 0},
        {"g_playerZanId", g_playerZanId.addr, 8, K::Words, 2386, 1912, 0},
        {"g_zanDefensePerContinent", g_zanDefensePerContinent.addr, 128, K::Words, 2402, 1928, 0},
        {"g_zanAttackPerContinent", g_zanAttackPerContinent.addr, 128, K::Words, 2658, 2184, 0},
        {"g_zanCitiesPerContinent", g_zanCitiesPerContinent.addr, 128, K::Words, 2914, 2440, 0},
        {"g_bodySizes", g_bodySizes.addr, 128, K::Words, 3170, 2696, 0},
        {"g_bodyCitySiteCounts", g_bodyCitySiteCounts.addr, 16, K::Words, 3426, 2952, 0},
        {"g_powerHistory", g_powerHistory.addr, 1200, K::Bytes, 3458, 2984, 0},
        {"g_warStatusHistory", g_warStatusHistory.addr, 1200, K::Bytes, 4658, 4184, 0},
        {"g_cities", g_cities.addr, 3584, K::Bytes, 5858, 5384, 0},
        {"g_unitTypes", g_unitTypes.addr, 28, K::UnitTypes, 9442, 8968, 0},
        {"g_units", g_units.addr, 12288, K::Bytes, 10394, 9920, 0},
        {"g_tileVisibility", g_tileVisibility.addr, 4000, K::Bytes, 22682, 22208, 0},
        {"g_aiGoalRole", g_aiGoalRole.addr, 128, K::Bytes, 26682, 26208, 0},
        {"g_aiGoalPriority", g_aiGoalPriority.addr, 128, K::Bytes, 26810, 26336, 0},
        {"g_aiGoalX", g_aiGoalX.addr, 128, K::Bytes, 26938, 26464, 0},
        {"g_aiGoalY", g_aiGoalY.addr, 128, K::Bytes, 27066, 26592, 0},
        {"g_advanceFirstDiscoverer", g_advanceFirstDiscoverer.addr, 72, K::Words, 27194, 26720, 0},
        {"g_unitsDestroyedBy", g_unitsDestroyedBy.addr, 64, K::Words, 27338, 26864, 0},
        {"g_cityNames", g_cityNames.addr, 256, K::Names, 27466, 26992, 13},
        {"g_replayLogLength", g_replayLogLength.addr, 1, K::Words, 35658, 30320, 0},
        {"g_replayLog", g_replayLog.addr, 4096, K::Bytes, 35660, 30322, 0},
        {"g_wonderCities", g_wonderCities.addr, 22, K::Words, 39756, 34418, 0},
        {"g_unitsLost", g_unitsLost.addr, 224, K::Words, 39800, 34462, 0},
        {"g_advanceSource", g_advanceSource.addr, 576, K::Bytes, 40248, 34910, 0},
        {"g_pollutedTileCount", g_pollutedTileCount.addr, 1, K::Words, 40824, 35486, 0},
        {"g_globalWarmingLevel", g_globalWarmingLevel.addr, 1, K::Words, 40826, 35488, 0},
        {"g_globalWarmingCount", g_globalWarmingCount.addr, 1, K::Words, 40828, 35490, 0},
        {"g_gameOptions", g_gameOptions.addr, 1, K::Words, 40830, 35492, 0},
        {"g_landZoneLinks", g_landZoneLinks.addr, 260, K::Bytes, 40832, 35494, 0},
        {"g_maxZanTechCount", g_maxZanTechCount.addr, 1, K::Words, 41092, 35754, 0},
        {"g_futureTechCount", g_futureTechCount.addr, 1, K::Words, 41094, 35756, 0},
        {"g_gameRuleFlags", g_gameRuleFlags.addr, 1, K::Words, 41096, 35758, 0},
        {"g_scienceRate", g_scienceRate.addr, 8, K::Words, 41098, 35760, 0},
        {"g_nextHistorianTurn", g_nextHistorianTurn.addr, 1, K::Words, 41114, 35776, 0},
        {"g_historianPoints", g_historianPoints.addr, 8, K::Words, 41116, 35778, 0},
        {"g_spaceshipGrid", g_spaceshipGrid.addr, 1440, K::Bytes, 41132, 35794, 0},
        {"g_spaceshipFlags", g_spaceshipFlags.addr, 1, K::Words, 42572, 37234, 0},
        {"g_humanSpaceshipSuccessPct", g_humanSpaceshipSuccessPct.addr, 1, K::Words, 42574, 37236,
         0},
        {"g_spaceshipSuccessPct", g_spaceshipSuccessPct.addr, 1, K::Words, 42576, 37238, 0},
        {"g_spaceshipArrivalYear", g_spaceshipArrivalYear.addr, 8, K::Words, 42578, 37240, 0},
        {"g_palaceSectionLevel", g_palaceSectionLevel.addr, 12, K::Words, 42594, 37256, 0},
        {"g_palaceSectionVariant", g_palaceSectionVariant.addr, 12, K::Words, 42618, 37280, 0},
        {"g_cityNameSiteX", g_cityNameSiteX.addr, 256, K::Bytes, 42642, 37304, 0},
        {"g_cityNameSiteY", g_cityNameSiteY.addr, 256, K::Bytes, 42898, 37560, 0},
        {"g_palaceImprovementCount", g_palaceImprovementCount.addr, 1, K::Words, 43154, 37816, 0},
        {"g_peaceTurns", g_peaceTurns.addr, 1, K::Words, 43156, 37818, 0},
        {"g_numAiOpponents", g_numAiOpponents.addr, 1, K::Words, 43158, 37820, 0},
        {"g_spaceshipHabitation", g_spaceshipHabitation.addr, 8, K::Words, 43160, 37822, 0},
        {"g_spaceshipLaunchYear", g_spaceshipLaunchYear.addr, 8, K::Words, 43176, 37838, 0},
        {"g_altZanSetMask", g_altZanSetMask.addr, 1, K::Words, 43192, 37854, 0},
    };
    return table;
}

}  // namespace saves_kit

void SavesTest::SetUp() {
    using namespace saves_kit;
    using namespace gv;
    DialogKit::SetUp();
    prepare_dialogs();
    ASSERT_EQ(open_game_files(), std::vector<int16_t>(5, 0));
    if (game_is_standin("GetCourtStyle")) add_double("GetCourtStyle");
    // fill_state, state_bytes and image_of_state each move kMapBytes through this pointer, so the
    // buffer must be at least that large.
    g_lpScreenBuffer = block(kMapBytes);
    watch(
        FR_ShowTextDialog, {4, 2, 2},
        [this](const uint32_t *a, int) {
            shown.push_back(read_text(a[0]));
            note_open_ = true;
        },
        [this] { note_open_ = false; });
    // The note's box is closed by the player once it waits for input.
    watch(FR_FlushInputEvents, {}, {}, [this] {
        // Enter is posted only while a note is open. A flush at any other time would otherwise
        // leave a stray key in the queue for the next dialog to take.
        if (note_open_) w16_queue_post(0, win16::WM_CHAR, '\r', 0);
    });
}

// Makes a fresh file record for the name on each call. The check is an EXPECT because an ASSERT
// cannot be used in a function that returns a value, so the record is handed back even when the
// check fails.
uint32_t SavesTest::file_ref(const std::string &name) {
    using namespace saves_kit;
    using namespace gv;
    const uint32_t s = block(FileSpec::kSize);
    EXPECT_EQ(call_c(kSite, MakeFileSpec, text(name), s), 0);
    return s;
}

// A file that cannot be opened gives an empty vector, the same as an empty file; file_exists tells
// the two apart. Binary mode keeps the bytes from being translated as line ends.
std::vector<uint8_t> SavesTest::read_file(const std::string &name) const {
    using namespace saves_kit;
    using namespace gv;
    std::ifstream f(data_dir + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Replaces any earlier content. The stream closes as the function returns, so the game can open
// the file straight afterwards.
void SavesTest::write_file(const std::string &name, const std::vector<uint8_t> &bytes) const {
    using namespace saves_kit;
    using namespace gv;
    std::ofstream f(data_dir + "/" + name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

bool SavesTest::file_exists(const std::string &name) const {
    using namespace saves_kit;
    using namespace gv;
    return std::ifstream(data_dir + "/" + name).good();
}

// Fills every block and the map with random bytes first, then overwrites chosen fields with values
// in range. The order matters: the block pass would wipe out the ranged values if it came later.
// Bytes left random still count in the comparisons, so a block that fails to survive a save shows
// up.
void SavesTest::fill_state(uint32_t seed) {
    using namespace saves_kit;
    using namespace gv;
    std::mt19937 rng(seed);
    // Gives 0 to n - 1; n must be above zero.
    const auto r = [&](int n) { return int(rng() % uint32_t(n)); };
    for (const Block &b : blocks()) {
        std::vector<uint8_t> bytes(b.game_bytes());
        for (uint8_t &c : bytes) c = uint8_t(rng());
        mem_write_bytes(b.addr, bytes.data(), uint32_t(bytes.size()));
    }
    // The pattern repeats every 120 bytes: bytes 0 to 39 are noise, 40 to 119 are all 7, and noise
    // starts again at 120.
    std::vector<uint8_t> map(kMapBytes);
    // Runs and noise, so that the map part codes with both kinds of record.
    for (size_t i = 0; i < map.size(); ++i) map[i] = (i / 40) % 3 == 0 ? uint8_t(rng()) : 7;
    mem_write_bytes(g_lpScreenBuffer.get(), map.data(), kMapBytes);
    // The values a saved game may hold where the game uses them as indexes.
    g_gameTurn = int16_t(1 + r(600));
    g_humanPlayer = int16_t(1 + r(7));
    g_aliveZansMask = 0xFF;
    g_difficultyLevel = int16_t(r(5));
    for (int n = 0; n < 8; ++n) {
        g_government[n] = int16_t(r(8));
        g_zanRank[n] = int16_t(r(8));
        // Gives -1 to 15.
        g_playerZanId[n] = int16_t(r(17) - 1);
        g_taxRate[n] = int16_t(r(6));
        g_scienceRate[n] = int16_t(r(5));
        // Ends each 32-byte name within its own slot, so that reading it as text cannot run on
        // into the next one.
        g_leaderNames[n][31] = 0;
        g_zanPluralNames[n][31] = 0;
        g_zanAdjectives[n][31] = 0;
    }
    for (int c = 0; c < 256; ++c) g_cityNames[c][31] = 0;
    // One time in four gives 0xFF, otherwise an index below n. The callers pass at most 128, so a
    // real index cannot be mistaken for 0xFF.
    const auto or_none = [&](int n) { return r(4) == 0 ? uint8_t{0xFF} : uint8_t(r(n)); };
    for (int c = 0; c < 128; ++c) {
        const CityRecord city = g_cities[c];
        // About a third of the slots get status 0xFF and keep their other random bytes. The rest
        // draw from 0 to 254, so none of them takes that mark by chance.
        if (r(3) == 0) {
            city.status() = 0xFF;
            continue;
        }
        city.status() = uint8_t(r(255));
        city.x() = uint8_t(r(80));
        city.y() = uint8_t(r(50));
        city.size() = int8_t(r(128));
        // Gives -45 to 27, the top value being the last index of g_unitTypes.
        city.production() = int8_t(r(73) - 45);
        city.owner() = int8_t(r(8));
        for (int t = 0; t < 3; ++t) city.tradePartners()[t] = or_none(128);
        // A stored unit packs an index of 0 to 27 in the low bits and a value of 0 to 3 in the top
        // two. The largest is 27 + 192 = 219, which keeps 0xFF free as the empty mark.
        for (int s = 0; s < 2; ++s)
            city.storedUnits()[s] = r(4) == 0 ? uint8_t{0xFF} : uint8_t(r(28) | (r(4) << 6));
    }
    for (int t = 0; t < 28; ++t) {
        const UnitTypeRecord u = g_unitTypes[t];
        u.domain() = int16_t(r(3));
        u.moves() = int16_t(r(4));
        u.attack() = int16_t(1 + r(9));
        u.defence() = int16_t(r(9));
        u.cost() = int16_t(1 + r(60));
    }
    for (int n = 0; n < 8; ++n) {
        for (int k = 0; k < 128; ++k) {
            const UnitRecord u = g_units[n][k];
            // Half of the 128 slots of each player are marked 0xFF in the type and keep random
            // bytes elsewhere. A link in nextInStack may name any slot, a marked one included.
            if (r(2) == 0) {
                u.type() = 0xFF;
                continue;
            }
            u.type() = uint8_t(r(28));
            u.x() = uint8_t(r(80));
            u.y() = uint8_t(r(50));
            u.nextInStack() = or_none(128);
            u.gotoX() = or_none(80);
            u.homeCity() = or_none(128);
        }
    }
    // At most 4095, so the length stays within the 4096 bytes of g_replayLog.
    g_replayLogLength = int16_t(r(4096));
    for (int w = 0; w < 22; ++w) g_wonderCities[w] = int16_t(r(130) - 1);
    // Walks the 8 grids of 180 cells as one range: i = 400 is cell 40 of grid 2.
    for (int i = 0; i < 1440; ++i) g_spaceshipGrid[i / 180][i % 180] = or_none(10);
}

// Snapshot of all blocks in table order with the map at the end, in the game's own sizes. Two
// equal snapshots mean that nothing the table covers has changed, which is how a load that must
// leave the state alone is checked.
std::vector<uint8_t> SavesTest::state_bytes() const {
    using namespace saves_kit;
    using namespace gv;
    std::vector<uint8_t> all;
    for (const Block &b : blocks()) {
        std::vector<uint8_t> bytes(b.game_bytes());
        mem_read_bytes(b.addr, bytes.data(), uint32_t(bytes.size()));
        all.insert(all.end(), bytes.begin(), bytes.end());
    }
    std::vector<uint8_t> map(kMapBytes);
    mem_read_bytes(g_lpScreenBuffer.get(), map.data(), kMapBytes);
    all.insert(all.end(), map.begin(), map.end());
    return all;
}

// Lays the present state out as the decoded save file should look. Bytes that no block covers stay
// zero.
std::vector<uint8_t> SavesTest::image_of_state() const {
    using namespace saves_kit;
    using namespace gv;
    std::vector<uint8_t> image(kImageBytes, 0);
    image[0] = 0xFE;
    image[1] = 0xFF;
    for (const Block &b : blocks()) {
        std::vector<uint8_t> bytes(b.game_bytes());
        mem_read_bytes(b.addr, bytes.data(), uint32_t(bytes.size()));
        if (b.kind == Kind::UnitTypes) {
            // The 22 game bytes of a unit type go to the end of its 34-byte image record, and the
            // 12 before them stay zero. For t = 2, game bytes 44 to 65 land at 80 to 101 from the
            // block's offset.
            for (uint32_t t = 0; t < b.count; ++t)
                std::copy(bytes.begin() + 22 * t, bytes.begin() + 22 * (t + 1),
                          image.begin() + b.offset + 34 * t + 12);
        } else {
            std::copy(bytes.begin(), bytes.end(), image.begin() + b.offset);
        }
    }
    mem_read_bytes(g_lpScreenBuffer.get(), image.data() + kMapAt, kMapBytes);
    return image;
}

// Saves through the game's own routine and passes its result on; 1 means the save worked.
int16_t SavesTest::save(const std::string &name) {
    using namespace saves_kit;
    using namespace gv;
    return call_c(kSite, ZanSaveGame, file_ref(name));
}

// Gives the loader's result unchanged: 1 for a good save, -1 for a damaged file.
int16_t SavesTest::load(const std::string &name) {
    using namespace saves_kit;
    using namespace gv;
    return call_c(kSite, ZanLoadGame, file_ref(name));
}
