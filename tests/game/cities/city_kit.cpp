/*
 * Sets up a game world for tests of ProcessCity and moves it between the fixture's own fields and
 * the game's memory. A test fills squares and known, while city() and unit() write straight into
 * the game's tables. process() copies the fields into the map layer buffer and the advance words,
 * runs the routine, then reads improvements and claims back into the fields. Calls made on the way
 * are recorded through doubles or watches, and shown messages are kept as text. The layer buffer
 * must be allocated before a square is synced or read.
 */
#include "tests/game/cities/city_kit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <set>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/kernel/kernel_global.h"
#include "platform/w16/user/queue.h"
#include "rt/rt_string.h"

namespace city_kit {

// Lives in the namespace of Shown because googletest finds PrintTo by the argument's type; a
// failed comparison of messages then prints readable text instead of raw bytes.
void PrintTo(const Shown &s, std::ostream *os) {
    *os << s.how << ": \"" << s.text << "\"";
}

}  // namespace city_kit

namespace {

using namespace gv;
using city_kit::kMapH;
using city_kit::kMapW;
using city_kit::kSlots;

// Marks a free city (status) or unit (type), and also stands for "none" in links such as
// nextInStack, gotoX, trade partners and stored units.
constexpr uint8_t kFree = 0xFF;
// GMEM_MOVEABLE (0x02) with GMEM_ZEROINIT (0x40), so the block starts out as zeros.
constexpr uint16_t kMoveableZeroed = 0x42;
constexpr uint32_t kScreenPortBytes = 64;
// The string lists of the names, and their slots.
constexpr int16_t kCityNamesList = 135;
constexpr int16_t kCityNameSlots = 256;
constexpr int16_t kLeaderTitlesList = 146;
constexpr int16_t kTitleSlots = 13;
constexpr int16_t kAdjectivesList = 143;
// The questions the kit answers, left out of events().
const std::set<std::string> kQuestions = {"PlayerKnowsAdvance", "IsAdjacentToForeignUnit"};
// The map layer buffer: 320 x 200 bytes; the rows of the bodies and of the
// two halves of the improvements, the columns of the site and occupancy
// layers.
constexpr uint32_t kLayerBytes = 64000;
constexpr int kLayerW = 320;
// The layers of 50 rows lie below one another: terrain in rows 0 to 49, bodies in 50 to 99, the
// low improvement bits in 100 to 149 and the high ones in 150 to 199.
constexpr int kBodyRow = 50;
constexpr int kImprovementsLow = 100;
constexpr int kImprovementsHigh = 150;
// Beside the terrain, in the same rows 0 to 49, columns 80 to 159 hold the site values and columns
// 160 to 239 the occupancy.
constexpr int kSiteX = 80;
constexpr int kOccupancyX = 160;
// Sits just above the three bits a nation number 0 to 7 takes, so both fit in one occupancy byte:
// nation 2 with units gives 10.
constexpr uint8_t kUnitsPresent = 0x08;
// A square's site value before any city claims it.
constexpr uint8_t kUnclaimed = 8;

// Copies bytes from game memory until a zero byte, which is left out; there is no length limit, so
// the address must hold a zero-ended text.
std::string read_c_string(uint32_t at) {
    std::string s;
    for (uint8_t ch; (ch = mem_rd8(at)) != 0; at = fp_add(at, 1))
        s.push_back(static_cast<char>(ch));
    return s;
}

// Recorded arguments are 32 bits wide; the cast keeps the low 16 and restores the sign, so 0xFFFF
// comes out as -1.
int16_t arg16(const uint32_t *a, int i) {
    return static_cast<int16_t>(a[i]);
}

bool on_map(int x, int y) {
    return x >= 0 && x < kMapW && y >= 0 && y < kMapH;
}

}  // namespace

// The order matters near the end: the special-resource bits and the layer buffer have to be there
// before sync_world, which copies the bits into squares and writes the buffer. A failed ASSERT
// leaves the set-up at once, before a null block could be used.
void CityKit::SetUp() {
    ShellTest::SetUp();
    // The city names, the nations' adjectives and the leader titles as the
    // start-up fills them from their string lists (slot n from the list's
    // string n).
    ASSERT_EQ(open_game_files(), std::vector<int16_t>(5, 0));
    for (int16_t n = 0; n < kCityNameSlots; ++n)
        call_c(kSite, rt_strcpy, g_cityNames[n].addr,
               call_c(kSite, GetIndCString, kCityNamesList, n));
    for (int16_t n = 0; n < city_kit::kNations; ++n)
        call_c(kSite, rt_strcpy, g_zanAdjectives[n].addr,
               call_c(kSite, GetIndCString, kAdjectivesList, n));
    for (int16_t n = 0; n < kTitleSlots; ++n)
        call_c(kSite, rt_strcpy, g_leaderTitles[n].addr,
               call_c(kSite, GetIndCString, kLeaderTitlesList, n));

    for (int c = 0; c < kSlots; ++c) g_cities[c].status() = kFree;
    for (int n = 0; n < city_kit::kNations; ++n)
        for (int u = 0; u < kSlots; ++u) g_units[n][u].type() = kFree;
    // The screen port whose font word the routine sets.
    const uint16_t h = w16_GlobalAlloc(kMoveableZeroed, kScreenPortBytes);
    ASSERT_NE(h, 0);
    // The block stays locked, so the address kept in g_pScreenPort remains good for the whole
    // test.
    g_pScreenPort = w16_GlobalLock(h);
    // Every square seen by every nation unless a test says otherwise.
    for (int x = 0; x < kMapW; ++x)
        for (int y = 0; y < kMapH; ++y) g_tileVisibility[x][y] = 0xFF;
    // The bound is inclusive, entries 0 to 21. The value -1 is no city slot, as those run from 0
    // to 127.
    for (int w = 0; w <= 21; ++w) g_wonderCities[w] = -1;

    // The map layer buffer the map's accessors read.
    const uint32_t block = call_c(kSite, NewPtr, kLayerBytes);
    ASSERT_NE(block, 0u);
    g_lpScreenBuffer = block;
    // The nation moving is none the tests make the human: a square's change
    // is not copied to the human's map by itself.
    g_activeZan = 7;
    g_silentUnitUpdates = 1;
    // The squares with a special resource: the map's pattern of the world
    // seed, which no test changes.
    for (int x = 0; x < kMapW; ++x)
        for (int y = 0; y < kMapH; ++y)
            special_[static_cast<size_t>(x * kMapH + y)] =
                call_c(kSite, HasSpecialResource, int16_t{0}, static_cast<int16_t>(x),
                       static_cast<int16_t>(y)) != 0;
    install_doubles();
    sync_world();
    watch(FR_ShowTextDialog, {4, 2, 2}, [this](const uint32_t *a, int) {
        shown.push_back({"dialog", read_c_string(a[0])});
    });
    // A wait for a key or a click (a computer's spaceship launching) gets
    // Return once it has flushed what came before.
    static bool waiting = false;
    // The flag is static so that the two handlers can share it without a capture; it therefore
    // outlives a test and has to be cleared for the next one.
    waiting = false;
    watch(FR_WaitForKeyOrClick, {}, [](const uint32_t *, int) { waiting = true; });
    // The key is posted in the handler that runs after the flush, since a key posted earlier would
    // be flushed away. Clearing the flag gives each wait a single Return, and a flush outside a
    // wait posts nothing.
    watch(FR_FlushInputEvents, {}, {}, [] {
        if (!waiting) return;
        waiting = false;
        w16_queue_post(0, win16::WM_CHAR, '\r', 0);
    });
    // The newspaper's text is taken from g_messageText at the moment of the call, unlike the
    // dialog, whose text address is its first argument.
    watch(FR_ShowNewspaper, {2}, [this](const uint32_t *, int) {
        shown.push_back({"news", read_c_string(g_messageText.addr)});
    });
}

void CityKit::install_doubles() {
    // The map's accessors and the units' routines run for real on the layer
    // buffer (sync_world writes the kit's world into it); a routine not
    // translated yet answers through a double doing what it does, and the
    // calls the tests look at are recorded either way.
    auto word = [](int v) { return static_cast<uint32_t>(static_cast<uint16_t>(v)); };
    // Adds the double only where the routine has no real body in the game; otherwise the call does
    // nothing and the real routine runs, which is why some names below also get a watch.
    auto maybe = [this](const char *name, DoubleFn fn) {
        if (game_is_standin(name)) add_double(name, std::move(fn));
    };
    // Frees the slot and does no more: units, map squares and the other fields of the city stay as
    // they were.
    maybe("DestroyCity", [](const uint32_t *a, int) {
        g_cities[arg16(a, 0)].status() = kFree;
        return 0u;
    });
    if (!game_is_standin("DestroyCity")) watch(FR_DestroyCity, {2, 2, 2});
    if (!game_is_standin("ChooseCityProduction")) watch(FR_ChooseCityProduction, {2, 2});
    // The answer is read through this at each call, so a test may change production_choice after
    // SetUp and the next call sees it.
    maybe("ChooseCityProduction",
          [this, word](const uint32_t *, int) { return word(production_choice); });
    maybe("AiPlaceSpaceshipPart",
          [this, word](const uint32_t *, int) { return word(part_not_placed); });
    if (!game_is_standin("AiPlaceSpaceshipPart")) watch(FR_AiPlaceSpaceshipPart, {2, 2});
    // The advisors a government change loads (the human's).
    maybe("GetCourtStyle", {});
    maybe("SetGovernment", [](const uint32_t *a, int) {
        g_government[arg16(a, 0)] = arg16(a, 1);
        return 0u;
    });
    maybe("TransitionStub_1108_01A9", [](const uint32_t *a, int) { return a[0]; });
    // One routine to record under either condition: the name serves the double, while the frame
    // record and the argument widths in bytes serve the watch on the real routine.
    struct Recorded {
        const char *name;
        const FrameRecord &record;
        std::vector<int> widths;
    };
    const Recorded recorded[] = {
        {"CreateUnit", FR_CreateUnit, {2, 2, 2, 2}},
        {"DeleteUnit", FR_DeleteUnit, {2, 2}},
        {"StoreCityFortifiedUnits", FR_StoreCityFortifiedUnits, {2}},
        {"IsAdjacentToForeignUnit", FR_IsAdjacentToForeignUnit, {2, 2, 2}},
        {"ApplyNuclearBlast", FR_ApplyNuclearBlast, {2, 2}},
        {"AnimateNuclearExplosion", FR_AnimateNuclearExplosion, {2, 2}},
        {"SetTileImprovementBits", FR_SetTileImprovementBits, {2, 2, 2}},
        {"SyncKnownTileImprovements", FR_SyncKnownTileImprovements, {2, 2}},
        {"CheckZanoviaDestroyed", FR_CheckZanoviaDestroyed, {2, 2}},
        {"RedrawMapSquareIfSeenByHuman", FR_RedrawMapSquareIfSeenByHuman, {2, 2}},
        {"AddReplayEvent", FR_AddReplayEvent, {2, 2, 2, 2, 2, 2}},
        {"SetGovernment", FR_SetGovernment, {2, 2}},
        {"ReselectCityProduction", FR_ReselectCityProduction, {2}},
        {"CompleteResearch", FR_CompleteResearch, {2, 2}},
        {"AIReconsiderCityProduction", FR_AIReconsiderCityProduction, {2, 2}},
        {"ShowCityView", FR_ShowCityView, {2, 2}},
        {"PlayCivilDisorderAnimation", FR_PlayCivilDisorderAnimation, {}},
        {"PlayCelebrationAnimation", FR_PlayCelebrationAnimation, {}},
        {"CenterMapViewOn", FR_CenterMapViewOn, {2, 2, 2}},
        {"RedrawMapSquare", FR_RedrawMapSquare, {2, 2}},
        {"EstablishTradeRoute", FR_EstablishTradeRoute, {2, 2, 2}},
        {"HumanPlaceSpaceshipPart", FR_HumanPlaceSpaceshipPart, {2, 2}},
        {"LaunchSpaceship", FR_LaunchSpaceship, {2}},
        {"SetMapViewAndRedraw", FR_SetMapViewAndRedraw, {2, 2, 2}},
        {"DrawCityMapTile", FR_DrawCityMapTile, {2, 2, 2}},
        {"DrawUnit", FR_DrawUnit, {2, 2}},
        {"IsRectOnMapScreen", FR_IsRectOnMapScreen, {2, 2, 2, 2}},
        {"RestoreBlockXY", FR_RestoreBlockXY, {2, 2}},
    };
    for (const Recorded &r : recorded) {
        if (game_is_standin(r.name))
            add_double(r.name);
        else
            watch(r.record, r.widths);
    }
}

// Does nothing when either routine is a double. Otherwise it works in two halves around the real
// reselection: the entry handler notes the city, because the handler at the return is given no
// arguments, and the latter replaces the production.
void CityKit::hold_reselected_production() {
    if (game_is_standin("ChooseCityProduction") || game_is_standin("ReselectCityProduction"))
        return;
    constexpr int kUnitTypes = 28;
    auto count = [](int owner, int production, int by) {
        // Only productions 0 to 27 are units and have a counter; other values, such as the default
        // choice 99, must not index the table.
        if (production < 0 || production >= kUnitTypes) return;
        g_unitsInProduction[owner][production] =
            static_cast<int16_t>(g_unitsInProduction[owner][production] + by);
    };
    watch(
        FR_ReselectCityProduction, {2},
        [this](const uint32_t *a, int) { reselected_city_ = arg16(a, 0); },
        [this, count] {
            // c is a view of the record, not a copy, so the old production has to be counted down
            // before the assignment overwrites it. If the city came back with 5 and the choice is
            // 99, the count for 5 drops by one and nothing is raised.
            const CityRecord c = g_cities[reselected_city_];
            count(c.owner(), c.production(), -1);
            c.production() = static_cast<int8_t>(production_choice);
            count(c.owner(), production_choice, 1);
        });
}

// Spreads one square over its layers and refreshes sq.special from the bits gathered in SetUp, so
// a value a test puts into special is overwritten here.
void CityKit::sync_square(int x, int y) {
    const std::vector<int64_t> &codes = facts().nums("rules.terrain_of_code");
    city_kit::KitSquare &sq = squares[x][y];
    uint8_t code = 0;
    // Looks up the terrain backwards, from value to code; the first matching code wins, and a
    // terrain not in the list leaves code 0.
    for (size_t c = 0; c < codes.size(); ++c)
        if (codes[c] == sq.terrain) {
            code = static_cast<uint8_t>(c);
            break;
        }
    set_layer(x, y, code);
    set_layer(x, y + kBodyRow, static_cast<uint8_t>(sq.body));
    // The improvement byte is split into two halves of four bits: 0x53 puts 3 into the low layer
    // and 5 into the high one, and read_world joins them again as 16 * 5 + 3.
    set_layer(x, y + kImprovementsLow, sq.improvements & 0x0F);
    set_layer(x, y + kImprovementsHigh, static_cast<uint8_t>(sq.improvements >> 4));
    // The value 8 is one past the last nation number, so read_world can tell a claim by nations 0
    // to 7 from a square left alone.
    set_layer(x + kSiteX, y, kUnclaimed);
    sq.special = special_[static_cast<size_t>(x * kMapH + y)];
}

// Packs each nation's advances into five words of 16 bits, the lowest advance in the lowest bit:
// advance 37 becomes bit 5 of word 2. Whole words are overwritten, so an advance set directly in
// game memory is lost unless known has it too.
void CityKit::sync_known() const {
    constexpr int kBitsPerWord = 16;
    constexpr int kWordsPerNation = 5;
    for (int n = 0; n < city_kit::kNations; ++n)
        for (int w = 0; w < kWordsPerNation; ++w) {
            uint16_t bits = 0;
            for (int b = 0; b < kBitsPerWord; ++b) {
                const int adv = w * kBitsPerWord + b;
                // Five words have room for 80 bits but there are 72 advances; the bound check
                // comes first so that the bitset is not read past its end.
                if (adv < city_kit::kAdvances && known[n][adv])
                    bits = static_cast<uint16_t>(bits | 1u << b);
            }
            g_zanKnownAdvances[n][w] = static_cast<int16_t>(bits);
        }
}

// Rebuilds the map from the fields and the unit tables, clearing occupancy first so that units
// moved or deleted since the last run leave no trace. Claims of the previous run are dropped as
// well.
void CityKit::sync_world() {
    sync_known();
    for (int x = 0; x < kMapW; ++x)
        for (int y = 0; y < kMapH; ++y) {
            sync_square(x, y);
            set_layer(x + kOccupancyX, y, 0);
        }
    // The squares with units, the lowest nation's where several stand.
    for (int n = city_kit::kNations - 1; n >= 0; --n)
        for (int u = 0; u < kSlots; ++u) {
            const UnitRecord r = g_units[n][u];
            // A position off the map would spill into another layer: x = 255 plus 160 is column
            // 415, which lands in column 95 of the next row, among the site values.
            if (r.type() == kFree || !on_map(r.x(), r.y())) continue;
            set_layer(r.x() + kOccupancyX, r.y(), static_cast<uint8_t>(n | kUnitsPresent));
        }
    claims.clear();
}

// Searches column by column and returns the first match. The pattern bit depends on (x + y) modulo
// 4: it is set for 1 and 2 and clear for 0 and 3. Without a match the test is marked failed but
// goes on with the corner (x0, y0).
std::pair<int, int> CityKit::special_square(int x0, int x1, int y0, int y1,
                                            bool odd_pattern) const {
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
            if (special_[static_cast<size_t>(x * kMapH + y)] &&
                (((-(x + y)) & 2) != 0) == odd_pattern)
                return {x, y};
    ADD_FAILURE() << "no special square there";
    return {x0, y0};
}

// Takes back improvements and claims only; terrain and body keep what the test gave them. As
// improvements land in squares, a second process() starts from the first one's result. Claims are
// keyed by buffer column, so map column 10 appears as 90.
void CityKit::read_world() {
    for (int x = 0; x < kMapW; ++x)
        for (int y = 0; y < kMapH; ++y) {
            squares[x][y].improvements = static_cast<uint8_t>(16 * layer(x, y + kImprovementsHigh) +
                                                              layer(x, y + kImprovementsLow));
            if (layer(x + kSiteX, y) != kUnclaimed) claims[{x + kSiteX, y}] = layer(x + kSiteX, y);
        }
}

// Takes buffer coordinates, not map ones: the caller adds the layer's row or column offset, and
// nothing is checked against the bounds. The low improvements of square (10, 5) are at row 105,
// byte 105 * 320 + 10 = 33610.
uint8_t CityKit::layer(int x, int y) {
    return mem_rd8(fp_add(g_lpScreenBuffer.get(), static_cast<uint32_t>(y * kLayerW + x)));
}

void CityKit::set_layer(int x, int y, uint8_t v) {
    mem_wr8(fp_add(g_lpScreenBuffer.get(), static_cast<uint32_t>(y * kLayerW + x)), v);
}

// Overwrites the record whatever the slot held before. The map is not touched, so a test that
// needs improvements on the city's square sets them through square().
void CityKit::city(int slot, int owner, int x, int y, int size) {
    const CityRecord c = g_cities[slot];
    c.improvements() = 0;
    c.x() = static_cast<uint8_t>(x);
    c.y() = static_cast<uint8_t>(y);
    c.status() = 0;
    c.size() = static_cast<int8_t>(size);
    c.knownSize() = 0;
    c.production() = 0;
    c.netTrade() = 0;
    c.owner() = static_cast<int8_t>(owner);
    c.foodStock() = 0;
    c.shieldStock() = 0;
    c.workedSquares() = 0;
    c.specialistKinds() = 0;
    c.nameIndex() = static_cast<uint8_t>(slot);
    for (int i = 0; i < 3; ++i) c.tradePartners()[i] = kFree;
    for (int i = 0; i < 2; ++i) c.storedUnits()[i] = kFree;
}

// One pass finds both the first free slot and the end of the nation's stack on the square, the
// unit there with no next one. The new unit is linked behind it only after its own fields are
// written. The map shows it from the next sync_world on.
int CityKit::unit(int nation, int type, int x, int y, int home) {
    int slot = -1;
    int last = -1;
    for (int u = 0; u < kSlots; ++u) {
        const UnitRecord r = g_units[nation][u];
        if (r.type() == kFree) {
            if (slot < 0) slot = u;
        } else if (r.x() == x && r.y() == y && r.nextInStack() == kFree) {
            last = u;
        }
    }
    EXPECT_GE(slot, 0) << "no free unit slot";
    const UnitRecord r = g_units[nation][slot];
    r.flags() = 0;
    r.x() = static_cast<uint8_t>(x);
    r.y() = static_cast<uint8_t>(y);
    r.type() = static_cast<uint8_t>(type);
    r.movesLeft() = 0;
    r.rangeOrWork() = 0;
    r.gotoX() = kFree;
    r.gotoY() = 0;
    r.lastDirection() = kFree;
    // One bit per nation, and at first only the owner's: nation 3 gives 8.
    r.seenBy() = static_cast<uint8_t>(1 << nation);
    r.nextInStack() = kFree;
    r.homeCity() = static_cast<uint8_t>(home);
    if (last >= 0) g_units[nation][last].nextInStack() = static_cast<uint8_t>(slot);
    return slot;
}

int CityKit::units_of(int nation) const {
    int n = 0;
    for (int u = 0; u < kSlots; ++u) n += g_units[nation][u].type() != kFree;
    return n;
}

int16_t CityKit::process(int city, int mode) {
    sync_world();
    const int16_t r =
        call_c(kSite, ProcessCity, static_cast<int16_t>(city), static_cast<int16_t>(mode));
    read_world();
    return r;
}

// The facts are keyed by the offset as four upper-case hex digits with leading zeros, so 0x1A2
// asks for "cities.text_01A2".
std::string CityKit::text(uint16_t offset) {
    char key[32];
    std::snprintf(key, sizeof key, "cities.text_%04X", offset);
    return facts().str(key);
}

std::string CityKit::city_name(int index) {
    return read_c_string(g_cityNames[index].addr);
}

std::string CityKit::memory_text(uint32_t at) {
    return read_c_string(at);
}

std::string CityKit::list_entry(int list, int n) {
    return read_c_string(
        call_c(kSite, GetIndCString, static_cast<int16_t>(list), static_cast<int16_t>(n)));
}

std::vector<int64_t> CityKit::fact_nums(const std::string &key) {
    return facts().nums(key);
}

// Called by a test that draws, after SetUp. The palette is made before it is selected, and
// selected before it is realized, as GDI realizes whatever the device context has selected.
void CityKit::open_map_window() {
    constexpr int16_t kW = 640, kH = 480, kScratchSide = 96;
    call_c(kSite, InitGodPalette);
    const uint16_t hwnd = add_window({0, 0, kW, kH});
    g_mapWindowPort.window() = hwnd;
    g_mapWindowPort.dc() = w16_GetDC(hwnd);
    w16_SelectPalette(g_mapWindowPort.dc(), g_hGodPalette, 0);
    w16_RealizePalette(g_mapWindowPort.dc());
    // The window's data block, as the map window's opening makes it: the
    // square drawing copies each square to the window through its client.
    g_hMapWindowData = w16_GlobalAlloc(0x42, WindowData::kSize);
    const WindowData wd{w16_GlobalLock(g_hMapWindowData)};
    wd.client().right() = kW;
    wd.client().bottom() = kH;
    wd.visible() = 1;
    wd.port() = g_mapWindowPort.addr;
    // The handle is kept in g_hMapWindowData and the block unlocked again, so wd must not be used
    // from here on.
    w16_GlobalUnlock(g_hMapWindowData);
    ASSERT_EQ(call_c(kSite, GR_PortOpen, g_offscreenPort.addr,
                     put_rect({0, 0, kScratchSide, kScratchSide}), uint16_t{0}, 0u),
              0);
    ASSERT_EQ(call_c(kSite, GR_PortOpen, g_mapOffscreenPort.addr, put_rect({0, 0, kW, kH}),
                     uint16_t{0}, 0u),
              0);
    const RectRecord bounds = g_mapClientBounds;
    bounds.left() = 0;
    bounds.top() = 0;
    bounds.right() = kW;
    bounds.bottom() = kH;
}

// Keeps the order of the calls, so a test can compare the whole sequence. The questions left out
// here can still be found with args_of, which does not filter them.
std::vector<std::string> CityKit::events() const {
    std::vector<std::string> out;
    for (const GameCall &c : calls())
        if (kQuestions.count(c.name) == 0) out.push_back(c.name);
    return out;
}

std::vector<std::vector<uint32_t>> CityKit::args_of(const std::string &name) const {
    std::vector<std::vector<uint32_t>> out;
    for (const GameCall &c : calls())
        if (c.name == name) out.push_back(c.args);
    return out;
}
