// Founding a city: the first free slot, a name from the nation's tribe, the
// square and its surroundings marked on the map, the record set up, the
// palace for a nation's only city, the coast, and the city shown to the human
// or its first production chosen by the computer.
#include "core/cities/city_rules.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"

using namespace gv;
using namespace city_rules;

namespace seg009_1040_found_cpp {

// The computer's goals of this role near the new city are dropped.
constexpr int16_t kGoalRole = 0;
constexpr int16_t kGoalDistance = 4;

// No free slot: the leader's message.
constexpr int16_t kNoSlotPicture = 4;
constexpr uint16_t kNoSlotText = 0x07EB;
constexpr int16_t kNoSlotX = 64;
constexpr int16_t kNoSlotY = 80;
// The advice to the human on the first city.
constexpr uint16_t kPalaceAdvice = 0x07DE;

// City names: 16 for each tribe row, then the spare ones 224..255, then every
// name from 0.
constexpr int16_t kNamesPerTribe = 16;
constexpr int16_t kSpareNames = 224;
constexpr int16_t kNameCount = 256;
constexpr int16_t kNoTribeStart = 999;
constexpr int16_t kTribeRowsBeforeGap = 7;  // tribe numbers from 9 skip a row
constexpr uint8_t kNameUnused = 0xFF;
constexpr int16_t kNameLastByte = 31;
constexpr uint8_t kSpace = 0x20;

// The replay's record of a founding.
constexpr int16_t kReplayCity = 1;
constexpr int16_t kReplayPayload = 4;

// The square: mine and fortress go, city and road come; irrigation where the
// terrain's irrigation result is below -1 (it needs none to be irrigated).
constexpr int16_t kSquareCleared = 0x24;
constexpr int16_t kSquareFounded = kSquareCity | kSquareRoad;
constexpr int16_t kIrrigatedByItself = -1;

// The first production: 1, then 4 and 5 with the advances that bring them.
constexpr int8_t kFirstProduction = 1;
constexpr int16_t kAdvSecondProduction = 34;
constexpr int8_t kSecondProduction = 4;
constexpr int16_t kAdvThirdProduction = 64;
constexpr int8_t kThirdProduction = 5;

// The neighbours: ocean of a large body makes the city coastal; these two
// terrains open improvement 20.
constexpr uint8_t kCityCoastal = 0x02;
constexpr uint8_t kCityTerrain5Or11 = 0x08;
constexpr int16_t kSmallBody = 256;
constexpr int16_t kTerrainFive = 5;
constexpr int16_t kFirstNeighbour = 1;
constexpr int16_t kLastNeighbour = 8;

// The surroundings: the 21 squares claimed, the next ring's site values
// lowered to 8; within the first 25 a human city makes the new one known.
constexpr int16_t kLastClaimed = 20;
constexpr int16_t kLastSurrounding = 44;
constexpr int16_t kLastSeenFrom = 24;
constexpr int16_t kLowestSite = 8;

// The wonder that shows every city to its owner's rivals.
constexpr int16_t kWonderSeeAll = 19;

// The first free slot, or -1.
int16_t free_slot() {
    for (int16_t c = 0; c < kCitySlots; ++c)
        if (g_cities[c].status() == kFreeSlot) return c;
    return kNone;
}

}  // namespace seg009_1040_found_cpp

// 1040:0000 FoundCity
int16_t FoundCity(uint32_t site, int16_t nation, int16_t, int16_t x, int16_t y, int16_t size) {
    using namespace seg009_1040_found_cpp;
    auto [f, S] = open_frame<FR_FoundCity>(site);

    S(1);
    call<RemoveAiStrategicGoalsNear>(nation, kGoalRole, x, y, kGoalDistance);
    S(2);
    const int16_t city = free_slot();
    if (city == kNone) {
        S(3);
        if (nation == g_humanPlayer) {
            S(4);
            g_messagePicture = kNoSlotPicture;
            S(5);
            g_messageText[0] = 0;
            S(6);
            call<LoadKingText>(ds(kNoSlotText));
            S(7);
            call<ShowTextDialog>(g_messageText.addr, kNoSlotX, kNoSlotY);
        }
        return ax(kNone);
    }
    const CityRecord c = g_cities[city];

    // The name: the tribe's own, then the spare ones, then any from 0.
    S(8);
    const int16_t tribe = g_playerZanId[nation];
    int16_t row = i16(tribe - 1);
    if (row >= kTribeRowsBeforeGap) row = i16(tribe - 2);
    int16_t start = i16(kNamesPerTribe * row);
    int16_t name = start;
    bool wrapped = false;
    for (;;) {
        S(9);
        if (g_cityNameSiteX[name] == kNameUnused) break;
        name = i16(name + 1);
        if (name == start + kNamesPerTribe) name = kSpareNames;
        if (name == kNameCount) {
            name = 0;
            if (wrapped) break;
            wrapped = true;
            start = kNoTribeStart;
        }
    }
    S(10);
    c.nameIndex() = u8(name);
    g_cityNameSiteX[name] = u8(x);
    g_cityNameSiteY[name] = u8(y);

    S(11);
    if ((g_humanZansMask >> nation & 1) != 0) {
        S(12);
        if (call_c(at(0x1040'0104, FR_PromptCityName), PromptCityName, city) == 0) return ax(kNone);
    }
    // Trailing spaces cut, from the last byte down to the second.
    const MemArray<uint8_t> text = g_cityNames[c.nameIndex()];
    for (int16_t b = kNameLastByte; b >= 1; --b) {
        S(13);
        if (text[b] != kSpace) break;
        text[b] = 0;
    }
    S(14);
    call<AddReplayEvent>(kReplayCity, kReplayPayload, nation, int16_t{c.nameIndex()}, x, y);

    S(15);
    call<ClearTileImprovementBits>(kSquareCleared, x, y);
    S(16);
    call<SetTileImprovementBits>(kSquareFounded, x, y);
    S(17);
    if (g_terrainImprovementRules[call<GetTerrainType>(x, y)].irrigationResult() <
        kIrrigatedByItself) {
        S(18);
        call<SetTileImprovementBits>(kSquareIrrigation, x, y);
    }

    S(19);
    c.status() = 0;
    c.x() = u8(x);
    c.y() = u8(y);
    c.size() = i8(size);
    c.knownSize() = 0;
    c.workedSquares() = 0;
    c.netTrade() = 0;
    c.foodStock() = 0;
    c.shieldStock() = 0;
    c.improvements() = 0;
    c.production() = kFirstProduction;
    S(20);
    if (call<PlayerKnowsAdvance>(nation, kAdvSecondProduction) != 0)
        c.production() = kSecondProduction;
    S(21);
    if (call<PlayerKnowsAdvance>(nation, kAdvThirdProduction) != 0)
        c.production() = kThirdProduction;
    S(22);
    c.storedUnits()[0] = kNoUnit;
    c.storedUnits()[1] = kNoUnit;

    // The palace, unless another slot, free or not, has had this owner.
    bool palace = true;
    for (int16_t o = 0; o < kCitySlots; ++o) {
        S(23);
        if (o != city && g_cities[o].owner() == nation) palace = false;
    }
    S(24);
    if (palace) c.improvements() = 1u << (kImpPalace - 1);
    c.netTrade() = 0;
    c.owner() = i8(nation);
    for (int16_t p = 0; p < kTradePartners; ++p) c.tradePartners()[p] = kNoUnit;
    c.specialistKinds() = 0;

    // The neighbours: the coast and the two terrains.
    for (int16_t k = kFirstNeighbour; k <= kLastNeighbour; ++k) {
        S(25);
        const int16_t nx = i16(x + g_dirDX[k]);
        const int16_t ny = i16(y + g_dirDY[k]);
        const int16_t terrain = call<GetTerrainType>(nx, ny);
        if (terrain == kTerrainOcean) {
            S(26);
            if (call<GetBodySize>(nx, ny) > kSmallBody || nation == g_humanPlayer)
                c.status() = u8(c.status() | kCityCoastal);
        }
        S(27);
        if (terrain == kTerrainRiver || terrain == kTerrainFive)
            c.status() = u8(c.status() | kCityTerrain5Or11);
    }
    S(28);
    if (palace && nation == g_humanPlayer) {
        S(29);
        call<ShowInstantAdvice>(ds(kPalaceAdvice));
    }

    // The surroundings: claimed, the site values lowered, the human's cities
    // nearby make the new one known.
    for (int16_t k = 0; k <= kLastSurrounding; ++k) {
        S(30);
        const int16_t sx = call<WrapMapX>(i16(x + g_dirDX[k]));
        const int16_t sy = i16(y + g_dirDY[k]);
        if (sy < 0 || sy >= kMapHeight) continue;
        if (k <= kLastClaimed) {
            S(31);
            call<SetScreenBufferPixel>(i16(sx + kSiteLayerColumn), sy, nation);
        } else {
            S(32);
            if (call<GetScreenBufferPixel>(i16(sx + kSiteLayerColumn), sy) >= kLowestSite) {
                S(33);
                call<SetScreenBufferPixel>(i16(sx + kSiteLayerColumn), sy, kLowestSite);
            }
        }
        S(34);
        if (nation != g_humanPlayer && k <= kLastSeenFrom) {
            S(35);
            if ((call<GetTileImprovements>(sx, sy) & kSquareCity) != 0) {
                S(36);
                if (call<GetTileOwner>(sx, sy) == g_humanPlayer) {
                    S(37);
                    c.knownSize() = 1;
                    call<SyncKnownTileImprovements>(x, y);
                }
            }
        }
    }

    S(38);
    if ((g_humanZansMask >> nation & 1) != 0) {
        S(39);
        if ((g_gameOptions & kOptionPictures) != 0) call<ShowCityFoundedAnimation>(city);
        S(40);
        call<ShowCityScreen>(nation, city);
    } else {
        S(41);
        c.production() = i8(call<ChooseCityProduction>(nation, city));
        S(42);
        if (call<ZanHasActiveWonder>(g_humanPlayer, kWonderSeeAll) != 0) {
            S(43);
            const Mem<uint8_t> seen = g_tileVisibility[x][y];
            seen = u8(seen | 1 << g_humanPlayer);
            c.knownSize() = 1;
            S(44);
            call<SyncKnownTileImprovements>(x, y);
        }
    }
    S(45);
    return ax(city);
}
