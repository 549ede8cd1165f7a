/*
 * Builds a small game world in the game's own memory for tests of the units' routines, and records
 * the calls those routines make. SetUp allocates one 320 by 200 buffer that holds the map as
 * side-by-side layers, so the fixture's setters and the doubles of the map accessors work on the
 * same bytes and agree about each square. Tests then place units and cities, run a routine, and
 * read the result from the layers, the unit records or the call log. The layer helpers need the
 * buffer pointer that SetUp stores, so SetUp has to run before them. The log queries start at a
 * mark, which keeps the calls made while placing units out of a test's results.
 */
#include "tests/game/units/units_kit.h"

#include <algorithm>
#include <string>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/kernel/kernel_global.h"
#include "tests/game/map/side_windows_env.h"

namespace units_kit_cpp {

using namespace gv;

constexpr uint32_t kBufferBytes = 64000;
constexpr int kBufferWidth = 320;
constexpr int kBufferHeight = 200;
constexpr int kMapWidth = 80;
constexpr int kMapHeight = 50;
// Improvements are split into two nibbles kept in separate layers: the low four bits 100 rows
// below the square, the high four bits 150 rows below it. With 50 map rows they fill rows 100 to
// 149 and 150 to 199.
constexpr int kImprovementsLow = 100;
constexpr int kImprovementsHigh = 150;
// Column offsets of two further layers: the copy of the improvements known to the human starts at
// column 80, the occupancy at 160. An occupancy byte is the owner's number in the low three bits
// plus 0x08 when units stand there, so 0x0A means nation 2 with units.
constexpr int kKnownX = 80;
constexpr int kOccupancyX = 160;
constexpr uint8_t kUnitsPresent = 0x08;
constexpr uint8_t kOwnerBits = 0x07;
constexpr uint8_t kCityBit = 0x01;
constexpr int kFields = 11;
constexpr int kTerrainBytes = 8;

int16_t s16(uint32_t v) {
    return static_cast<int16_t>(v);
}

// Copies a zero-terminated string out of game memory. The cap of 2048 characters ends the loop
// when no terminator turns up.
std::string text_at(uint32_t at) {
    std::string s;
    for (uint8_t c = mem_rd8(at); c != 0 && s.size() < 2048; c = mem_rd8(at)) {
        s.push_back(static_cast<char>(c));
        at = fp_add(at, 1);
    }
    return s;
}

// Reads outside the buffer give 0 and writes outside it are dropped. The check covers the whole
// buffer and not one layer: map column 85 passes it and lands in the layer that starts at 80, so
// callers must keep x and y on the map themselves.
uint8_t buf(int x, int y) {
    if (x < 0 || x >= kBufferWidth || y < 0 || y >= kBufferHeight) return 0;
    return mem_rd8(fp_add(g_lpScreenBuffer.get(), y * kBufferWidth + x));
}
void set_buf(int x, int y, uint8_t v) {
    if (x < 0 || x >= kBufferWidth || y < 0 || y >= kBufferHeight) return;
    mem_wr8(fp_add(g_lpScreenBuffer.get(), y * kBufferWidth + x), v);
}

// The square accessors as they read and write the buffer.
int16_t find_unit_at(int x, int y) {
    const uint8_t o = buf(x + kOccupancyX, y);
    if ((o & kUnitsPresent) == 0) return -1;
    const int n = o & kOwnerBits;
    for (int s = 0; s < 128; ++s) {
        const UnitRecord u = g_units[n][s];
        if (u.type() != 0xFF && u.x() == x && u.y() == y) {
            g_foundUnitZan = static_cast<int16_t>(n);
            g_foundUnitZan2 = static_cast<int16_t>(n);
            return static_cast<int16_t>(s);
        }
    }
    // The byte claimed units but no record stands here, so the whole byte is cleared, the owner
    // bits included.
    set_buf(x + kOccupancyX, y, 0);
    return -1;
}

// The accessors of the map squares that the units' routines call, for as
// long as they are stand-ins.
const std::vector<std::string> &accessor_names() {
    static const std::vector<std::string> names = {
        "IsOnMap",
        "WrapMapX",
        "GetTerrainType",
        "GetTileImprovements",
        "GetTileUnitZan",
        "FindUnitAtTile",
        "SetTileOwner",
        "AddUnitToTile",
        "RemoveUnitFromTile",
        "GetTileOwner",
        "Sign",
        "GetScreenBufferPixel",
        "SetScreenBufferPixel",
        "SyncKnownTileImprovements",
    };
    return names;
}

}  // namespace units_kit_cpp

using namespace units_kit_cpp;

void UnitsTest::SetUp() {
    ShellTest::SetUp();
    // The map window and its side windows are there, hidden: a re-centring
    // draws nothing (a test that shows the map opens it visible).
    open_hidden_map_windows();
    if (game_is_standin("DrawMiniPalace")) add_double("DrawMiniPalace");
    box_log_ = std::make_unique<BoxLog>();
    // Type 0xFF marks a unit slot as free, and find_unit_at skips such slots. Without this pass,
    // leftover records could be found on the test's squares.
    for (int n = 0; n < 8; ++n)
        for (int u = 0; u < 128; ++u) gv::g_units[n][u].type() = 0xFF;
    for (int c = 0; c < 128; ++c) gv::g_cities[c].status() = 0xFF;
    for (int a = 0; a < 8; ++a)
        for (int b = 0; b < 8; ++b) gv::g_diplomacyStatus[a][b] = 0;
    gv::g_humanPlayer = kHuman;
    gv::g_revealAll = 0;
    gv::g_gameTurn = 1;
    gv::g_silentUnitUpdates = 0;
    gv::g_countCasualties = 0;
    const uint32_t block = call_c(kSite, NewPtr, kBufferBytes);
    ASSERT_NE(block, 0u);
    gv::g_lpScreenBuffer = block;
    // The buffer pointer has to be stored before this, since set_terrain writes through it.
    fill_terrain(0, 0, kMapWidth - 1, kMapHeight - 1, plain_land());
    for (int x = 0; x < kMapWidth; ++x)
        for (int y = 0; y < kMapHeight; ++y) set_seen(x, y, 0);

    // Goes through uint16_t so that a negative result is not sign-extended: -1 is returned as
    // 0x0000FFFF, not 0xFFFFFFFF.
    auto word = [](int16_t v) { return static_cast<uint32_t>(static_cast<uint16_t>(v)); };
    auto maybe = [this](const char *name, DoubleFn fn) {
        if (game_is_standin(name)) add_double(name, std::move(fn));
    };
    maybe("IsOnMap", [word](const uint32_t *a, int) {
        // The unsigned cast lets one comparison check both ends: -1 becomes 65535 and fails like
        // 80 does.
        return word(static_cast<uint16_t>(a[0]) < kMapWidth &&
                    static_cast<uint16_t>(a[1]) < kMapHeight);
    });
    maybe("WrapMapX", [word](const uint32_t *a, int) {
        const int16_t x = s16(a[0]);
        // Corrects by one map width at most: -1 becomes 79 and 80 becomes 0, but -81 becomes -1
        // and stays off the map.
        return word(static_cast<int16_t>(x < 0            ? x + kMapWidth
                                         : x >= kMapWidth ? x - kMapWidth
                                                          : x));
    });
    maybe("GetTerrainType", [word](const uint32_t *a, int) {
        return word(gv::g_terrainByMapColor[buf(s16(a[0]), s16(a[1]))]);
    });
    maybe("GetTileImprovements", [word](const uint32_t *a, int) {
        const int x = s16(a[0]), y = s16(a[1]);
        return word(static_cast<int16_t>(16 * buf(x, y + kImprovementsHigh) +
                                         buf(x, y + kImprovementsLow)));
    });
    maybe("SyncKnownTileImprovements", [](const uint32_t *a, int) {
        const int x = s16(a[0]), y = s16(a[1]);
        set_buf(x + kKnownX, y + kImprovementsLow, buf(x, y + kImprovementsLow));
        set_buf(x + kKnownX, y + kImprovementsHigh, buf(x, y + kImprovementsHigh));
        return 0u;
    });
    maybe("GetTileUnitZan", [word](const uint32_t *a, int) {
        const uint8_t o = buf(s16(a[0]) + kOccupancyX, s16(a[1]));
        return word((o & kUnitsPresent) != 0 ? int16_t{static_cast<int16_t>(o & kOwnerBits)}
                                             : int16_t{-1});
    });
    maybe("FindUnitAtTile",
          [word](const uint32_t *a, int) { return word(find_unit_at(s16(a[0]), s16(a[1]))); });
    maybe("GetTileOwner", [word](const uint32_t *a, int) {
        return word(static_cast<int16_t>(buf(s16(a[0]) + kOccupancyX, s16(a[1])) & kOwnerBits));
    });
    maybe("SetTileOwner", [](const uint32_t *a, int) {
        const int x = s16(a[1]), y = s16(a[2]);
        // Replaces the owner and keeps the units bit: 0x0A given to nation 5 becomes 5 + 8 = 0x0D.
        set_buf(x + kOccupancyX, y,
                static_cast<uint8_t>(s16(a[0]) + (buf(x + kOccupancyX, y) & kUnitsPresent)));
        return 0u;
    });
    maybe("AddUnitToTile", [](const uint32_t *a, int) {
        const int16_t nation = s16(a[0]), unit = s16(a[1]);
        const int x = s16(a[2]), y = s16(a[3]);
        // The lookup must come before the byte is rewritten, because find_unit_at reads from it
        // which nation to search. A unit already there means the new one is linked into its stack;
        // -1 means the square was empty.
        const int16_t s = find_unit_at(x, y);
        if (s != -1) call_c(kSite, LinkUnitIntoStack, nation, unit, s);
        set_buf(x + kOccupancyX, y, static_cast<uint8_t>(nation + kUnitsPresent));
        return 0u;
    });
    maybe("RemoveUnitFromTile", [](const uint32_t *a, int) {
        const int16_t nation = s16(a[0]), unit = s16(a[1]);
        const int x = s16(a[2]), y = s16(a[3]);
        // A next index of 0xFF means the unit stands alone, so the units bit is dropped and the
        // nation stays as owner. In a stack the others remain, so the byte is left as it is and
        // only the links change.
        if (gv::g_units[nation][unit].nextInStack() == 0xFF)
            set_buf(x + kOccupancyX, y, static_cast<uint8_t>(nation));
        else
            call_c(kSite, UnlinkUnitFromStack, nation, unit);
        return 0u;
    });
    maybe("Sign", [word](const uint32_t *a, int) {
        const int16_t v = s16(a[0]);
        return word(static_cast<int16_t>(v > 0 ? 1 : v < 0 ? -1 : 0));
    });
    maybe("GetScreenBufferPixel",
          [](const uint32_t *a, int) { return uint32_t{buf(s16(a[0]), s16(a[1]))}; });
    maybe("SetScreenBufferPixel", [](const uint32_t *a, int) {
        set_buf(s16(a[0]), s16(a[1]), static_cast<uint8_t>(a[2]));
        return 0u;
    });
    // Once translated, they run and a spy keeps recording their calls.
    struct Outside {
        const char *name;
        const FrameRecord &record;
        // Argument sizes in bytes, in call order; ShowTextDialog below has 4 for its text address
        // and 2 for each 16-bit value.
        std::vector<int> widths;
    };
    const Outside outside[] = {
        {"RedrawMapSquare", FR_RedrawMapSquare, {2, 2}},
        {"DrawUnit", FR_DrawUnit, {2, 2}},
        {"CenterMapViewOn", FR_CenterMapViewOn, {2, 2, 2}},
        {"RestoreBlockXY", FR_RestoreBlockXY, {2, 2}},
        {"AddAiObjective", FR_AddAiObjective, {2, 2, 2, 2, 2}},
        {"HandleZanContact", FR_HandleZanContact, {2, 2, 2, 2}},
        {"SendAITransportsToEmptyCity", FR_SendAITransportsToEmptyCity, {2}},
        {"AddPollutionToSquare", FR_AddPollutionToSquare, {2, 2}},
        {"AppendCityName", FR_AppendCityName, {2}},
    };
    for (const Outside &o : outside) {
        if (game_is_standin(o.name))
            add_double(o.name);
        else
            watch(o.record, o.widths);
    }
    // A treaty ended both ways.
    maybe("ClearMutualDiplomacyFlag", [](const uint32_t *a, int) {
        const int16_t x = s16(a[0]), y = s16(a[1]), bit = s16(a[2]);
        // Clears the given bits in both directions and leaves the rest: a status of 3 with bit 2
        // becomes 1.
        gv::g_diplomacyStatus[x][y] &= static_cast<int16_t>(~bit);
        gv::g_diplomacyStatus[y][x] &= static_cast<int16_t>(~bit);
        return 0u;
    });
    // The audiences a meeting with the human opens and the replay's record
    // of treaties belong to other rooms: recorded only.
    maybe("HoldDiplomaticAudience", {});
    maybe("AddReplayEvent", {});
    watch(FR_RandomBelow, {2});
    // The text is copied during the call, so a later reuse of the game's text memory can't change
    // what the test sees.
    watch(FR_ShowTextDialog, {4, 2, 2}, [this](const uint32_t *a, int) {
        dialogs_.push_back({text_at(a[0]), gv::g_messagePicture.get(), s16(a[1]), s16(a[2])});
    });
    watch(FR_ShowInstantAdvice, {4});
}

// The facts are one flat list with 11 values per unit type: type 2, field 3 is entry 2 * 11 + 3 =
// 25.
int16_t UnitsTest::unit_value(int type, UnitField field) {
    return static_cast<int16_t>(facts().nums(
        "rules.unit_types")[static_cast<size_t>(type * kFields + static_cast<int>(field))]);
}

// Terrain rows are 8 entries long and the defence is the second: terrain 2 reads entry 17.
int16_t UnitsTest::terrain_defence(int terrain) {
    return static_cast<int16_t>(
        facts().nums("rules.terrain")[static_cast<size_t>(terrain * kTerrainBytes + 1)]);
}

void UnitsTest::TearDown() {
    box_log_.reset();
    ShellTest::TearDown();
}

// Returns the lowest terrain number below kOcean that has no defence bonus, so that default ground
// doesn't alter combat results. If there is none, the test is marked as failed and 0 is used.
int UnitsTest::plain_land() {
    for (int t = 0; t < kOcean; ++t)
        if (terrain_defence(t) == kNoDefenceBonus) return t;
    ADD_FAILURE() << "no land without a defence bonus";
    return 0;
}

uint8_t UnitsTest::code_of(int terrain) {
    const std::vector<int64_t> &codes = facts().nums("rules.terrain_of_code");
    // Code 0 is tried last, so a terrain that also has a nonzero code gets the nonzero one.
    for (size_t c = 1; c < codes.size(); ++c)
        if (codes[c] == terrain) return static_cast<uint8_t>(c);
    if (!codes.empty() && codes[0] == terrain) return 0;
    ADD_FAILURE() << "no terrain code of type " << terrain;
    return 0;
}

uint8_t UnitsTest::layer(int x, int y) {
    return buf(x, y);
}
void UnitsTest::set_layer(int x, int y, uint8_t v) {
    set_buf(x, y, v);
}
void UnitsTest::set_terrain(int x, int y, int terrain) {
    set_buf(x, y, code_of(terrain));
}
void UnitsTest::fill_terrain(int x0, int y0, int x1, int y1, int terrain) {
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) set_terrain(x, y, terrain);
}
// Splits the byte over the two nibble layers: 0x15 stores 5 in the low layer and 1 in the high
// one, and improvements() rebuilds it as 16 * 1 + 5 = 21. The copy known to the human is not
// touched.
void UnitsTest::set_improvements(int x, int y, uint8_t bits) {
    set_buf(x, y + kImprovementsLow, bits & 0x0F);
    set_buf(x, y + kImprovementsHigh, bits >> 4);
}
uint8_t UnitsTest::improvements(int x, int y) {
    return static_cast<uint8_t>(16 * buf(x, y + kImprovementsHigh) + buf(x, y + kImprovementsLow));
}
uint8_t UnitsTest::occupancy(int x, int y) {
    return buf(x + kOccupancyX, y);
}
uint8_t UnitsTest::seen(int x, int y) {
    return gv::g_tileVisibility[x][y];
}
void UnitsTest::set_seen(int x, int y, uint8_t bits) {
    gv::g_tileVisibility[x][y] = bits;
}

// Creates the unit through the game's own CreateUnit, with silent updates switched on for that
// call and the earlier setting restored after it. If no slot is free, the test is marked as failed
// and -1 is returned.
int16_t UnitsTest::place(int nation, int type, int x, int y, uint8_t flags) {
    const int16_t silent = gv::g_silentUnitUpdates;
    gv::g_silentUnitUpdates = 1;
    const int16_t u =
        call_c(kSite, CreateUnit, static_cast<int16_t>(nation), static_cast<int16_t>(type),
               static_cast<int16_t>(x), static_cast<int16_t>(y));
    gv::g_silentUnitUpdates = silent;
    EXPECT_NE(u, -1) << "no slot for a unit of nation " << nation;
    if (u != -1) gv::g_units[nation][u].flags() = flags;
    // Keeps the calls made by the creation out of the later log queries. Since this happens on
    // each placement, units should be placed before the action whose calls a test checks.
    forget_calls();
    return u;
}

// The result follows the order of types, with -1 for a unit that got no slot.
std::vector<int16_t> UnitsTest::place_stack(int nation, std::initializer_list<int> types, int x,
                                            int y, uint8_t flags) {
    std::vector<int16_t> slots;
    for (int t : types) slots.push_back(place(nation, t, x, y, flags));
    return slots;
}

// Frees the records and drops the units bit together, since an occupancy byte that still claimed
// units would send find_unit_at after records that are gone. Squares keep their owners.
void UnitsTest::remove_all_units() {
    for (int n = 0; n < 8; ++n)
        for (int u = 0; u < 128; ++u) gv::g_units[n][u].type() = 0xFF;
    for (int x = 0; x < kMapWidth; ++x)
        for (int y = 0; y < kMapHeight; ++y)
            set_buf(x + kOccupancyX, y, static_cast<uint8_t>(buf(x + kOccupancyX, y) & kOwnerBits));
}

// Fills the city record and then makes the map agree with it, adding the city bit to the square's
// improvements and changing its owner while keeping the units bit. The owner must be 0 to 7, as a
// larger number would spill into that bit.
void UnitsTest::put_city(int slot, int owner, int x, int y, int size, uint32_t improvements_word) {
    const CityRecord c = gv::g_cities[slot];
    c.status() = 0;
    c.x() = static_cast<uint8_t>(x);
    c.y() = static_cast<uint8_t>(y);
    c.owner() = static_cast<int8_t>(owner);
    c.size() = static_cast<int8_t>(size);
    c.knownSize() = 0;
    c.improvements() = improvements_word;
    // 0xFF marks both stored-unit places as empty.
    c.storedUnits()[0] = 0xFF;
    c.storedUnits()[1] = 0xFF;
    set_improvements(x, y, static_cast<uint8_t>(improvements(x, y) | kCityBit));
    set_buf(x + kOccupancyX, y,
            static_cast<uint8_t>((buf(x + kOccupancyX, y) & kUnitsPresent) | owner));
}

// Follows the links from the given unit until 0xFF or until the chain comes back to the start:
// slot 5 linked to 9 and 9 back to 5 gives 5, 9.
std::vector<int16_t> UnitsTest::stack_order(int nation, int unit) {
    std::vector<int16_t> order = {static_cast<int16_t>(unit)};
    int p = gv::g_units[nation][unit].nextInStack();
    // The step limit ends a chain that loops without passing through the starting unit.
    for (int steps = 0; p != 0xFF && p != unit && steps < 256; ++steps) {
        order.push_back(static_cast<int16_t>(p));
        // Such an index is no valid slot; it is kept in the result so that a test can see it, but
        // not followed.
        if (p >= 128) break;
        p = gv::g_units[nation][p].nextInStack();
    }
    return order;
}

// The assertions leave only this function when they fail, so a caller goes on unless it checks for
// a fatal failure.
void UnitsTest::open_map_window() {
    call_c(kSite, InitGodPalette);
    const uint16_t hwnd = add_window({0, 0, 640, 480});
    gv::g_mapWindowPort.window() = hwnd;
    gv::g_mapWindowPort.dc() = w16_GetDC(hwnd);
    // The map window shows the game's palette, as the game's window does.
    w16_SelectPalette(gv::g_mapWindowPort.dc(), gv::g_hGodPalette, 0);
    // Realizing acts on the palette selected into the device context, so it has to follow
    // SelectPalette.
    w16_RealizePalette(gv::g_mapWindowPort.dc());
    ASSERT_EQ(call_c(kSite, GR_PortOpen, gv::g_offscreenPort.addr, put_rect({0, 0, 96, 96}),
                     uint16_t{0}, 0u),
              0);
    ASSERT_EQ(call_c(kSite, GR_PortOpen, gv::g_mapOffscreenPort.addr, put_rect({0, 0, 640, 480}),
                     uint16_t{0}, 0u),
              0);
    // The window's data block, as the map window's opening makes it: the
    // square drawing copies each square to the window through its client.
    gv::g_hMapWindowData = w16_GlobalAlloc(0x42, WindowData::kSize);
    const WindowData wd{w16_GlobalLock(gv::g_hMapWindowData)};
    wd.client().right() = 640;
    wd.client().bottom() = 480;
    wd.visible() = 1;
    wd.port() = gv::g_mapWindowPort.addr;
    w16_GlobalUnlock(gv::g_hMapWindowData);
    const RectRecord bounds = gv::g_mapClientBounds;
    bounds.left() = 0;
    bounds.top() = 0;
    bounds.right() = 640;
    bounds.bottom() = 480;
    open_game_files();
}

std::string UnitsTest::memory_text(uint32_t at) {
    return text_at(at);
}

// Sets bit 0x02 in both directions, as the statuses are stored per ordered pair, and keeps the
// other bits.
void UnitsTest::set_peace(int a, int b) {
    gv::g_diplomacyStatus[a][b] |= 0x02;
    gv::g_diplomacyStatus[b][a] |= 0x02;
}

std::vector<GameCall> UnitsTest::recent() const {
    // The mark is limited to the log's length, so a log shorter than the mark gives an empty
    // result instead of an iterator past the end.
    return {calls().begin() + static_cast<std::ptrdiff_t>(std::min(cleared_, calls().size())),
            calls().end()};
}

std::vector<GameCall> UnitsTest::calls_of(std::initializer_list<std::string> names) const {
    std::vector<GameCall> out;
    for (const GameCall &c : recent())
        if (std::find(names.begin(), names.end(), c.name) != names.end()) out.push_back(c);
    return out;
}

// Drops the map accessors' calls by name, so a test compares only the calls that matter to it and
// gets the same list whether or not the accessors are doubled.
std::vector<GameCall> UnitsTest::outside_calls() const {
    std::vector<GameCall> out;
    for (const GameCall &c : recent())
        if (std::find(accessor_names().begin(), accessor_names().end(), c.name) ==
            accessor_names().end())
            out.push_back(c);
    return out;
}

// Collects the limits passed to RandomBelow, in call order, and not the numbers it returned.
std::vector<int32_t> UnitsTest::draws() const {
    std::vector<int32_t> out;
    for (const GameCall &c : recent())
        if (c.name == "RandomBelow") out.push_back(static_cast<int16_t>(c.args[0]));
    return out;
}
