// Founding a city (its slot, its name, the square and its surroundings, the
// record, the palace and the coast), destroying one (the references to it,
// its units, the site values, the map view) and a nation's pass over its
// cities with the computer's rates.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/user/queue.h"
#include "tests/game/cities/city_kit.h"
#include "tests/game/dialog_kit.h"

namespace founding_test_cpp {

using namespace gv;

constexpr int kHuman = 1;
constexpr int kComputer = 3;
constexpr int kX = 30, kY = 20;
constexpr uint8_t kFree = 0xFF;
constexpr uint8_t kCoastal = 0x02;
constexpr uint8_t kTerrain5Or11 = 0x08;
constexpr int kOcean = 10;
constexpr int kRiver = 11;
constexpr int kSiteX = 80;
constexpr int kOccupancyX = 160;
constexpr int16_t kUnread = 0x1234;  // FoundCity's second word

class FoundingTest : public CityKit {
  protected:
    void SetUp() override {
        CityKit::SetUp();
        g_humanPlayer = kHuman;
        g_humanZansMask = 1 << kHuman;
        g_gameOptions = 0;
        for (int i = 0; i < 256; ++i) g_cityNameSiteX[i] = kFree;
        for (int n = 0; n < city_kit::kNations; ++n) {
            g_playerZanId[n] = static_cast<int16_t>(n + 1);
            g_zanCityCount[n] = 0;
        }
        // No free slot remembers an owner unless a test says so.
        for (int c = 0; c < city_kit::kSlots; ++c) g_cities[c].owner() = 0;
        if (game_is_standin("RemoveAiStrategicGoalsNear")) add_double("RemoveAiStrategicGoalsNear");
        if (game_is_standin("ShowCityFoundedAnimation")) add_double("ShowCityFoundedAnimation");
    }
    // FoundCity on the kit's world; before() runs after the world is written.
    template <class Before>
    int16_t found(int nation, int x, int y, int size, Before before) {
        sync_world();
        before();
        const int16_t r =
            call_c(kSite, FoundCity, static_cast<int16_t>(nation), kUnread, static_cast<int16_t>(x),
                   static_cast<int16_t>(y), static_cast<int16_t>(size));
        read_world();
        return r;
    }
    int16_t found(int nation, int x, int y, int size) {
        return found(nation, x, y, size, [] {});
    }
    static void free_all() {
        for (int c = 0; c < city_kit::kSlots; ++c) g_cities[c].status() = kFree;
    }
};

// A computer nation's first city: the first free slot, its tribe's first
// name, the square made a city with a road (mine and fortress gone, the
// pollution kept), the 21 squares claimed, the next ring's high site values
// lowered to 8, the palace, and the production the computer chooses.
TEST_F(FoundingTest, AComputerCityTakesTheFirstSlotItsTribesNameAndThePalace) {
    city(0, 5, 10, 10, 3);
    production_choice = 7;
    square(kX, kY).improvements = 0x24 | 0x40;
    const int16_t terrain = static_cast<int16_t>(square(kX, kY).terrain);
    const int16_t r = found(kComputer, kX, kY, 3, [] {
        set_layer(kX + 3 + kSiteX, kY, 12);  // a ring square with a high value
        set_layer(kX - 3 + kSiteX, kY, 5);   // and one another nation claimed
    });
    ASSERT_EQ(r, 1);
    const CityRecord c = g_cities[1];
    const int name = 16 * (kComputer + 1 - 1);
    EXPECT_EQ(c.nameIndex(), name);
    EXPECT_EQ(g_cityNameSiteX[name], kX);
    EXPECT_EQ(g_cityNameSiteY[name], kY);
    EXPECT_EQ(c.status(), 0);
    EXPECT_EQ(c.x(), kX);
    EXPECT_EQ(c.y(), kY);
    EXPECT_EQ(c.size(), 3);
    EXPECT_EQ(c.owner(), kComputer);
    EXPECT_EQ(c.improvements(), 1u);
    EXPECT_EQ(c.knownSize(), 0);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(c.tradePartners()[p], kFree);
    for (int s = 0; s < 2; ++s) EXPECT_EQ(c.storedUnits()[s], kFree);
    const bool self_irrigated = g_terrainImprovementRules[terrain].irrigationResult() < -1;
    EXPECT_EQ(square(kX, kY).improvements, 0x40 | 0x09 | (self_irrigated ? 0x02 : 0));
    int claimed = 0;
    for (int k = 0; k <= 20; ++k)
        if (claims[{kX + g_dirDX[k] + kSiteX, kY + g_dirDY[k]}] == kComputer) ++claimed;
    EXPECT_EQ(claimed, 21);
    EXPECT_EQ(layer(kX + 3 + kSiteX, kY), 8);
    EXPECT_EQ(layer(kX - 3 + kSiteX, kY), 5);
    EXPECT_EQ(args_of("AddReplayEvent"),
              (std::vector<std::vector<uint32_t>>{{1, 4, kComputer, uint32_t(name), kX, kY}}));
    if (game_is_standin("RemoveAiStrategicGoalsNear")) {
        EXPECT_EQ(args_of("RemoveAiStrategicGoalsNear"),
                  (std::vector<std::vector<uint32_t>>{{kComputer, 0, kX, kY, 4}}));
    }
    EXPECT_EQ(args_of("ChooseCityProduction"),
              (std::vector<std::vector<uint32_t>>{{kComputer, 1}}));
    if (game_is_standin("ChooseCityProduction")) {
        EXPECT_EQ(c.production(), 7);
    }
}

// The name search: the tribe's 16 names (tribe numbers from 9 skip a row),
// then the 32 spare names, then the first unused from 0, and name 0 when all
// are used.
TEST_F(FoundingTest, TheNameComesFromTheTribeThenTheSpareNamesThenAnyUnused) {
    struct Case {
        const char *what;
        int tribe;
        std::vector<std::pair<int, int>> used;  // ranges [from, to)
        int name;
    };
    const Case cases[] = {
        {"tribe 9 starts at row 7", 9, {}, 112},
        {"tribe 7 at row 6", 7, {}, 96},
        {"tribe 2's third name", 2, {{16, 18}}, 18},
        {"the tribe's names used: the spare ones", 2, {{16, 32}}, 224},
        {"the spare ones too: the first unused from 0", 2, {{16, 32}, {224, 256}}, 0},
        {"from 0 past the used ones", 1, {{0, 20}, {224, 256}}, 20},
        {"all used: name 0", 3, {{0, 256}}, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        free_all();
        for (int i = 0; i < 256; ++i) g_cityNameSiteX[i] = kFree;
        for (const auto &[from, to] : k.used)
            for (int i = from; i < to; ++i) g_cityNameSiteX[i] = 1;
        g_playerZanId[kComputer] = static_cast<int16_t>(k.tribe);
        ASSERT_EQ(found(kComputer, kX, kY, 1), 0);
        EXPECT_EQ(g_cities[0].nameIndex(), k.name);
        EXPECT_EQ(g_cityNameSiteX[k.name], kX);
    }
}

// Trailing spaces are cut down from the last byte; a name whose last byte is
// not a space keeps its spaces.
TEST_F(FoundingTest, TrailingSpacesUpToTheLastByteAreCut) {
    struct Case {
        std::string stored, kept;
    };
    const Case cases[] = {
        {"Ardel" + std::string(27, ' '), "Ardel"},
        {"Ardel" + std::string(26, ' ') + "x", "Ardel" + std::string(26, ' ') + "x"},
        {"Ardel  ", "Ardel  "},  // ended before the last byte: nothing cut
    };
    const int name = 16 * kComputer;  // tribe kComputer + 1's first
    for (const Case &k : cases) {
        SCOPED_TRACE(k.stored);
        free_all();
        g_cityNameSiteX[name] = kFree;
        std::vector<uint8_t> bytes(32, 0);
        std::copy(k.stored.begin(), k.stored.end(), bytes.begin());
        mem_write_bytes(g_cityNames[name].addr, bytes.data(), 32);
        ASSERT_EQ(found(kComputer, kX, kY, 1), 0);
        std::string got(k.kept.size(), '\0');
        mem_read_bytes(g_cityNames[name].addr, got.data(), static_cast<uint32_t>(got.size()));
        EXPECT_EQ(got, k.kept);
        if (k.kept.size() < 32) {
            EXPECT_EQ(mem_rd8(fp_add(g_cityNames[name].addr, static_cast<uint32_t>(k.kept.size()))),
                      0);
        }
    }
}

// A slot that once held the nation's city, even a free one, keeps the palace
// from the new city.
TEST_F(FoundingTest, ANationThatHadACityGetsNoPalace) {
    g_cities[60].owner() = kComputer;  // free, its last city the nation's
    ASSERT_EQ(found(kComputer, kX, kY, 1), 0);
    EXPECT_EQ(g_cities[0].improvements(), 0u);
}

// The neighbours: ocean of a body larger than 256 squares makes a coast, a
// small lake only for the human; terrain 11 or 5 marks the city.
TEST_F(FoundingTest, OceanOfALargeBodyOrTheHumansCityMakesACoast) {
    struct Case {
        const char *what;
        int nation;
        int terrain;
        int16_t body_size;
        uint8_t status;
    };
    const Case cases[] = {
        {"a computer city by a lake", kComputer, kOcean, 256, 0},
        {"a computer city by the sea", kComputer, kOcean, 257, kCoastal},
        {"the human's city by a lake", kHuman, kOcean, 10, kCoastal},
        {"a river", kComputer, kRiver, 0, kTerrain5Or11},
        {"terrain 5", kComputer, 5, 0, kTerrain5Or11},
    };
    constexpr int kLakeBody = 6;
    constexpr int kWaterBodies = 64;  // water bodies' sizes follow the land's
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        free_all();
        for (int c = 0; c < city_kit::kSlots; ++c)
            g_cities[c].owner() = static_cast<int8_t>(k.nation);
        // The human-controlled nations are none: the human's own city is
        // told apart by g_humanPlayer alone, without the name prompt.
        g_humanZansMask = 0;
        square(kX + 1, kY + 1) = {static_cast<int16_t>(k.terrain), 0, false, kLakeBody};
        g_bodySizes[kWaterBodies + kLakeBody] = k.body_size;
        ASSERT_EQ(found(k.nation, kX, kY, 1), 0);
        EXPECT_EQ(g_cities[0].status(), k.status);
        square(kX + 1, kY + 1) = {};
    }
}

// A computer city near a city of the human is known to the human at once, as
// is every computer city while the human holds wonder 19.
TEST_F(FoundingTest, AComputerCityNearTheHumansOrUnderTheirWonderIsKnown) {
    // The human's city two squares away (a direction entry below 25).
    city(0, kHuman, kX + 2, kY, 4);
    square(kX + 2, kY).improvements = 0x01;
    g_cities[50].owner() = kComputer;  // no palace
    ASSERT_EQ(found(kComputer, kX, kY, 1, [] { set_layer(kX + 2 + kOccupancyX, kY, kHuman); }), 1);
    EXPECT_EQ(g_cities[1].knownSize(), 1);
    EXPECT_EQ(args_of("SyncKnownTileImprovements"), (std::vector<std::vector<uint32_t>>{{kX, kY}}));

    // Far from the human, with the wonder of the human's city: the square
    // is seen by the human.
    g_tileVisibility[kX + 10][kY] = 0;
    g_wonderCities[19] = 0;
    g_wonderObsoleteAdvance[19] = 127;
    ASSERT_EQ(found(kComputer, kX + 10, kY, 1), 2);
    EXPECT_EQ(g_cities[2].knownSize(), 1);
    EXPECT_EQ(g_tileVisibility[kX + 10][kY], 1 << kHuman);
}

// The human's city: the name is asked for (the dialog cannot open here,
// which keeps the proposed name); the first city's palace brings the
// advice; the founding is shown with pictures; the city's screen follows.
// The first production follows the advances 34 and 64, the later one
// winning.
TEST_F(FoundingTest, TheHumansCityIsNamedAdvisedShownAndOpened) {
    std::vector<uint32_t> prompt_sites;
    watch(FR_PromptCityName, {2}, [&](const uint32_t *, int) {
        prompt_sites.push_back(mem_rd32(vm_addr(kSelDgroup, static_cast<uint16_t>(cpu.bp + 2))));
    });
    watch(FR_ShowInstantAdvice, {4});
    watch(FR_ShowCityFoundedAnimation, {2});
    watch(FR_ShowCityScreen, {2, 2});
    struct Case {
        const char *what;
        bool knows34, knows64;
        int16_t options;
        int8_t production;
    };
    const Case cases[] = {
        {"no advance, no pictures", false, false, 0, 1},
        {"advance 34, pictures", true, false, 0x08, 4},
        {"advance 64", false, true, 0, 5},
        {"both", true, true, 0x08, 5},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        free_all();
        for (int c = 0; c < city_kit::kSlots; ++c) g_cities[c].owner() = 0;
        prompt_sites.clear();
        known[kHuman].reset();
        known[kHuman][34] = k.knows34;
        known[kHuman][64] = k.knows64;
        g_gameOptions = k.options;
        const size_t from = calls().size();
        ASSERT_EQ(found(kHuman, kX, kY, 1), 0);
        EXPECT_EQ(prompt_sites, std::vector<uint32_t>{0x1040'0104});
        EXPECT_EQ(g_cities[0].production(), k.production);
        EXPECT_EQ(g_cities[0].improvements(), 1u);
        std::vector<GameCall> seen;
        for (size_t i = from; i < calls().size(); ++i)
            for (const char *name :
                 {"ShowInstantAdvice", "ShowCityFoundedAnimation", "ShowCityScreen"})
                if (calls()[i].name == name) seen.push_back(calls()[i]);
        std::vector<GameCall> want = {{"ShowInstantAdvice", {vm_addr(kSelDgroup, 0x07DE)}}};
        if (k.options != 0) want.push_back({"ShowCityFoundedAnimation", {0}});
        want.push_back({"ShowCityScreen", {kHuman, 0}});
        EXPECT_EQ(seen, want);
        EXPECT_TRUE(args_of("ChooseCityProduction").empty());
    }
}

// A cancelled name prompt founds nothing: the slot stays free, but the name
// is used up and the goals near the square were already dropped.
TEST_F(FoundingTest, ACancelledNameFoundsNothingButUsesTheName) {
    g_hInstance = kSelDgroup;
    call_c(kSite, CreateZanFonts);
    DialogKit::make_master_palette();
    DialogKit::register_dialog_class();
    watch(FR_RemoveAiStrategicGoalsNear, {2, 2, 2, 2, 2});
    ASSERT_EQ(w16_queue_post_key(0, 0x0102, 27, 0, 0), 0);  // Escape
    ASSERT_EQ(found(kHuman, kX, kY, 1), -1);
    const int name = 16 * kHuman;  // tribe kHuman + 1's first
    EXPECT_EQ(g_cities[0].status(), kFree);
    EXPECT_EQ(g_cityNameSiteX[name], kX);
    EXPECT_EQ(g_cityNameSiteY[name], kY);
    EXPECT_EQ(args_of("RemoveAiStrategicGoalsNear"),
              (std::vector<std::vector<uint32_t>>{{kHuman, 0, kX, kY, 4}}));
    EXPECT_TRUE(args_of("AddReplayEvent").empty());
    EXPECT_EQ(square(kX, kY).improvements & 0x01, 0);
}

// No free slot: the human is told, the computer not; nothing changes.
TEST_F(FoundingTest, WithoutAFreeSlotNothingIsFounded) {
    for (int c = 0; c < city_kit::kSlots; ++c) city(c, 5, 1 + c % 60, 1 + c / 60, 1);
    EXPECT_EQ(found(kComputer, kX, kY, 1), -1);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(g_cityNameSiteX[16 * kComputer], kFree);
    EXPECT_EQ(found(kHuman, kX, kY, 1), -1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].how, "dialog");
    EXPECT_EQ(g_messagePicture, 4);
    EXPECT_TRUE(args_of("AddReplayEvent").empty());
}

}  // namespace founding_test_cpp
