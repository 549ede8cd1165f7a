// The Orders menu: all grey with no active unit (the menu bar redrawn only
// when the state changes), and for a unit the items it can use on its
// square, with the settlers' items named after the square's work.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/win16_defs.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_draw.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/user/user_menu.h"
#include "platform/w16/user/user_wnd.h"
#include "tests/fixtures/game_data/rules.h"
#include "tests/fixtures/resource_content.h"
#include "tests/game/units/units_kit.h"

namespace orders_menu_test_cpp {

using namespace gv;

// Runs UpdateOrdersMenu against a real menu on an emulated window and compares what the menu then
// holds with hand-written expectations. Each test puts units and squares into the game's own
// tables, calls the update, and reads back which items are enabled, what they say, and whether the
// menu bar was painted again. The fixture supplies the window and the readers, and expected texts
// are put together from the game's string lists and facts, so no wording is written out here. Menu
// texts, advances and square data outlast a call, so the table-driven tests set what they depend
// on again before each case.
constexpr uint16_t kInstance = 0x1422;
constexpr int16_t kNoUnit = -1;
// Command ids of the Orders items; the loops include both ends, 18 ids in all.
constexpr int16_t kFirstItem = 301;
constexpr int16_t kLastItem = 318;
constexpr int16_t kRailroad = 49;
constexpr int16_t kFortress = 45;
// Square bits.
constexpr uint8_t kCity = 0x01, kIrrigation = 0x02, kMine = 0x04, kRoad = 0x08, kRail = 0x10,
                  kPollution = 0x40;

// Owns one window and its menu per test. The helpers fall into three groups: readers of the menu,
// builders of expected texts, and a paint-over check for redraws of the bar.
class OrdersMenuTest : public UnitsTest {
  protected:
    void SetUp() override {
        UnitsTest::SetUp();
        g_hInstance = kInstance;
        open_game_files();
        // A window of the main class with menu 128 stands for the map
        // window; its procedure is the map window's, with no data block yet.
        call_c(kSite, InitApplication, kInstance, uint16_t{0});
        // The class must be registered by InitApplication before this call. The menu argument is
        // 0, so the window takes the menu of its class. Position 0, 0 and width 448 match the
        // rectangle that scribble_on_menu_bar paints.
        map_ = w16_CreateWindow(g_lpszMainWndClass, 0, WS_OVERLAPPED | WS_VISIBLE, 0, 0, 448, 400,
                                0, 0, kInstance, 0);
        ASSERT_NE(map_, 0);
        menu_ = w16_GetMenu(map_);
        ASSERT_NE(menu_, 0);
        g_mapWindowPort.window() = map_;
    }

    // The items 301..318 that are enabled.
    std::vector<int> enabled() const {
        // State 0 is an enabled item and 1 a grey one. The scan goes upward, so the expected lists
        // in the cases must be in ascending order to compare equal.
        std::vector<int> on;
        for (int id = kFirstItem; id <= kLastItem; ++id)
            if (w16_menu_command_state(menu_, static_cast<uint16_t>(id)) == 0) on.push_back(id);
        return on;
    }
    // The final 0 selects lookup by command id, not by position. An item without text reads
    // "(none)", which gives a readable mismatch instead of building a string from null.
    std::string text(int id) const {
        const char *t = w16_menu_item_text(menu_, static_cast<uint16_t>(id), 0);
        return t != nullptr ? t : "(none)";
    }
    static std::string word(int n) { return game_string_list(152)[static_cast<size_t>(n)]; }
    // Goes from the code stored in a map square to its terrain through kTerrainOfCode, and from
    // there to the name. Codes and terrains are separate numberings, so a code must not index the
    // string list directly.
    static std::string terrain_name(int code) {
        return game_string_list(
            133)[static_cast<size_t>(zan_rules::kTerrainOfCode[static_cast<size_t>(code)])];
    }
    // The ending that follows a word in an item's text, looked up by its place in four upper-case
    // hex digits: 0x2E9C gives the key "map.text_2E9C".
    std::string suffix(uint16_t place) const {
        char key[32];
        std::snprintf(key, sizeof key, "map.text_%04X", place);
        return facts().str(key);
    }
    static void knows(int nation, int advance, bool yes) {
        // Advances are packed 16 to a word. Railroad, 49, is word 3, bit 1 (mask 0x0002);
        // fortress, 45, is word 2, bit 13 (mask 0x2000). The const object refers to the game's
        // word, so assigning to it changes the table, and the other 15 advances keep their bits.
        const auto w = g_zanKnownAdvances[nation][advance / 16];
        const uint16_t bit = static_cast<uint16_t>(1u << (advance % 16));
        w = static_cast<int16_t>(yes ? (w | bit) : (w & ~bit));
    }
    // The menu bar's row on the screen is painted over; was it drawn again?
    void scribble_on_menu_bar() {
        const uint16_t dc = w16_GetDC(0);
        // The high byte 0x01 makes the colour a palette index, so the pixel can later be compared
        // with kScribble itself.
        const uint16_t brush = w16_CreateSolidBrush(0x0100'0000 | kScribble);
        w16_FillRect(dc, put_rect({0, 0, 448, 60}), brush);
        w16_DeleteObject(brush);
        w16_ReleaseDC(0, dc);
    }
    // One pixel just inside the bar's top left corner decides: if it still has the scribble
    // colour, the bar was not painted since. A window without a menu bar counts as not scribbled.
    bool menu_bar_scribbled() const {
        W16Rect bar{}, items[20];
        if (w16_wnd_menu_bar(map_, &bar, items, 20) == 0) return false;
        return screen_at(bar.left + 2, bar.top + 1) == kScribble;
    }

    static constexpr uint8_t kScribble = 5;
    uint16_t map_ = 0;
    uint16_t menu_ = 0;
};

// The bar is painted over before each update, so surviving paint proves that no redraw took place.
// The passes build on one another through g_ordersMenuGrayed and must stay in this order.
TEST_F(OrdersMenuTest, NoActiveUnitGreysEverythingAndRedrawsTheBarOnce) {
    ASSERT_EQ(g_ordersMenuGrayed, 0) << "the generator's start";
    // Both negative indices and those from 128 up stand for no unit. The second -1 repeats the
    // first value once the menu is already grey.
    for (const int16_t none : {kNoUnit, int16_t{128}, int16_t{-1}, int16_t{200}}) {
        SCOPED_TRACE(none);
        scribble_on_menu_bar();
        // Must be worked out before the call, which sets the flag. It is true in the first pass
        // only: the third also has -1, but by then g_ordersMenuGrayed is 1.
        const bool first = none == kNoUnit && g_ordersMenuGrayed == 0;
        call_c(kSite, UpdateOrdersMenu, int16_t{kHuman}, none);
        EXPECT_EQ(enabled(), std::vector<int>{});
        EXPECT_EQ(g_ordersMenuGrayed, 1);
        EXPECT_EQ(menu_bar_scribbled(), !first) << "the bar is drawn only when the state changes";
    }
    // A unit brings the items back, and the bar is drawn again, once.
    const int16_t u = place(kHuman, 1, 10, 10);
    scribble_on_menu_bar();
    call_c(kSite, UpdateOrdersMenu, int16_t{kHuman}, u);
    EXPECT_EQ(g_ordersMenuGrayed, 0);
    EXPECT_FALSE(menu_bar_scribbled());
    scribble_on_menu_bar();
    call_c(kSite, UpdateOrdersMenu, int16_t{kHuman}, u);
    EXPECT_TRUE(menu_bar_scribbled()) << "between two units the bar is not drawn";
}

TEST_F(OrdersMenuTest, TheSettlersItemsFollowTheSquare) {
    using namespace zan_rules;
    // One square with what the nation knows, and the menu expected for settlers standing on it. An
    // item missing from texts must keep its old text.
    struct Case {
        const char *what;
        int16_t code;   // terrain code of the square
        uint8_t bits;   // its improvements
        bool railroad;  // the nation knows the railroad
        bool fortress;  // ... and the fortress
        uint32_t water;
        std::vector<int> on;
        std::map<int, std::string> texts;  // items renamed
    };
    // Meadow (code 0): irrigation needs water, a mine plants woods (code 3).
    // Woods (code 3): irrigation clears to meadow (code 6), no mine.
    // Peaks (code 5): no irrigation, a mine keeps the peaks.
    // Marsh (code 8): drained to lowland (code 2), planted to woods (code 3).
    const std::string found = word(2) + suffix(0x2E9C), join = word(1) + suffix(0x2E9C);
    // Road and railroad share item 303 but differ in both word and ending, while founding and
    // joining a city differ in the word alone.
    const std::string road = word(3) + suffix(0x2E9F), rail = word(4) + suffix(0x2EA2);
    const std::string irrigate = word(5) + suffix(0x2EA5), mine = word(7) + suffix(0x2EAB);
    const std::string fort = word(9) + suffix(0x2EB1);
    const std::string to_woods = word(6) + terrain_name(3) + suffix(0x2EAE);
    // Enabling and renaming are checked apart, since a grey item may still get a new text. In the
    // first row 304 is grey for want of water yet reads as irrigation; in the row with a road but
    // no railroad advance, 303 is grey and keeps "old 303".
    const Case cases[] = {
        {"meadow, nothing built, no water",
         0,
         0,
         false,
         false,
         0,
         {301, 302, 303, 305, 308, 309, 310, 315, 316, 317, 318},
         {{302, found}, {303, road}, {304, irrigate}, {305, to_woods}, {307, fort}}},
        {"meadow with water and the fortress known",
         0,
         0,
         false,
         true,
         1,
         {301, 302, 303, 304, 305, 307, 308, 309, 310, 315, 316, 317, 318},
         {{302, found}, {303, road}, {304, irrigate}, {305, to_woods}, {307, fort}}},
        {"a city with a road, the railroad known",
         0,
         kCity | kRoad,
         true,
         false,
         0,
         {301, 302, 303, 305, 308, 309, 310, 311, 312, 315, 316, 317, 318},
         {{302, join}, {303, rail}, {304, irrigate}, {305, to_woods}, {307, fort}}},
        {"road without the railroad known: 303 grey",
         0,
         kRoad,
         false,
         false,
         0,
         {301, 302, 305, 308, 309, 310, 311, 315, 316, 317, 318},
         {{302, found}, {304, irrigate}, {305, to_woods}, {307, fort}}},
        {"road and railroad, irrigated, mined, polluted",
         0,
         kRoad | kRail | kIrrigation | kMine | kPollution,
         true,
         false,
         1,
         {301, 302, 306, 308, 309, 310, 311, 315, 316, 317, 318},
         {{302, found}, {307, fort}}},
        {"woods: cleared to meadow, no mine",
         3,
         0,
         false,
         false,
         0,
         {301, 302, 303, 304, 308, 309, 310, 315, 316, 317, 318},
         {{302, found},
          {303, road},
          {304, word(6) + terrain_name(6) + suffix(0x2EA8)},
          {307, fort}}},
        {"peaks: no irrigation, a mine",
         5,
         0,
         false,
         false,
         1,
         {301, 302, 303, 305, 308, 309, 310, 315, 316, 317, 318},
         {{302, found}, {303, road}, {305, mine}, {307, fort}}},
        {"marsh: drained and planted",
         8,
         0,
         false,
         false,
         0,
         {301, 302, 303, 304, 305, 308, 309, 310, 315, 316, 317, 318},
         {{302, found},
          {303, road},
          {304, word(6) + terrain_name(2) + suffix(0x2EA8)},
          {305, to_woods},
          {307, fort}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the settlers of the case before would still stand on the square.
        remove_all_units();
        // Every item gets a text of its own first: a text not rebuilt stays.
        for (int id = kFirstItem; id <= kLastItem; ++id)
            w16_ModifyMenu(menu_, static_cast<uint16_t>(id), 0, static_cast<uint16_t>(id),
                           put_text("old " + std::to_string(id)));
        set_layer(20, 20, static_cast<uint8_t>(c.code));
        set_improvements(20, 20, c.bits);
        // Written in both directions, because an advance granted in one case would otherwise still
        // be known in the next.
        knows(kHuman, kRailroad, c.railroad);
        knows(kHuman, kFortress, c.fortress);
        // Water for the irrigation items: an ocean square north of the
        // settlers, or dry land (code 0 is neither ocean nor river).
        const auto ocean = std::find(kTerrainOfCode.begin(), kTerrainOfCode.end(), kOcean);
        // The layer holds codes, not terrains, so the position of the first ocean entry in
        // kTerrainOfCode is what gets stored.
        set_layer(20, 19, c.water != 0 ? static_cast<uint8_t>(ocean - kTerrainOfCode.begin()) : 0);
        set_improvements(20, 19, 0);
        const int16_t u = place(kHuman, kUnitSettlers, 20, 20);
        call_c(kSite, UpdateOrdersMenu, int16_t{kHuman}, u);
        EXPECT_EQ(enabled(), c.on);
        for (int id = kFirstItem; id <= kLastItem; ++id) {
            const auto it = c.texts.find(id);
            // The id is part of the old text, so a text that landed on the wrong item shows up
            // too.
            EXPECT_EQ(text(id), it != c.texts.end() ? it->second : "old " + std::to_string(id))
                << id;
        }
        EXPECT_EQ(g_menuDisabledMask, 0);
    }
}

// Checks 307, 311 and 313 for units other than settlers, and that the settlers' items 302 to 306
// are neither enabled nor renamed.
TEST_F(OrdersMenuTest, OtherUnitsFortifyPillageAndUnloadByTheirKind) {
    using namespace zan_rules;
    struct Case {
        const char *what;
        int type;
        uint8_t bits;
        bool company;  // another unit on the square
        std::vector<int> on;
        // Whether 307 gets the fortify text. In these cases it is renamed exactly when it is
        // enabled, unlike for settlers, whose 307 is renamed even while grey.
        bool fortify_renamed;
    };
    const int ram = 19;  // a ship of the sea-attack role
    const Case cases[] = {
        {"a land unit on a bare square",
         1,
         0,
         false,
         {301, 307, 308, 309, 310, 315, 316, 317, 318},
         true},
        {"a land unit on a road in a city",
         1,
         kRoad | kCity,
         false,
         {301, 307, 308, 309, 310, 311, 312, 315, 316, 317, 318},
         true},
        {"the fighter never pillages",
         kUnitFighter,
         kRoad,
         false,
         {301, 308, 309, 310, 315, 316, 317, 318},
         false},
        {"the envoy never pillages",
         kUnitDiplomat,
         kRoad,
         false,
         {301, 307, 308, 309, 310, 315, 316, 317, 318},
         true},
        {"the trader never pillages",
         kUnitCaravan,
         kIrrigation,
         false,
         {301, 307, 308, 309, 310, 315, 316, 317, 318},
         true},
        {"the carrier alone keeps unload grey",
         kUnitCarrier,
         0,
         false,
         {301, 308, 309, 310, 315, 316, 317, 318},
         false},
        {"the carrier with company unloads",
         kUnitCarrier,
         0,
         true,
         {301, 308, 309, 310, 313, 315, 316, 317, 318},
         false},
        {"a ship that is no transport never unloads",
         ram,
         0,
         true,
         {301, 308, 309, 310, 315, 316, 317, 318},
         false},
    };
    // The transport of the rules, with company.
    const int transport =
        first_type([](int t) { return unit_value(t, UnitField::kRole) == kRoleTransport; });
    // Stops here if the rules have no transport, since -1 is not a type that could be placed.
    ASSERT_NE(transport, -1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The number 19 is fixed by hand, so its role is checked against the rules; if it were a
        // transport, the last case would expect the wrong menu.
        if (c.type == ram) {
            ASSERT_NE(unit_value(c.type, UnitField::kRole), kRoleTransport);
        }
        remove_all_units();
        for (int id = kFirstItem; id <= kLastItem; ++id)
            w16_ModifyMenu(menu_, static_cast<uint16_t>(id), 0, static_cast<uint16_t>(id),
                           put_text("old"));
        set_improvements(30, 30, c.bits);
        const int16_t u = place(kHuman, c.type, 30, 30);
        // Placed second, and the menu is still asked for u: the company matters only by sharing
        // the square.
        if (c.company) place(kHuman, 1, 30, 30);
        call_c(kSite, UpdateOrdersMenu, int16_t{kHuman}, u);
        EXPECT_EQ(enabled(), c.on);
        EXPECT_EQ(text(307), c.fortify_renamed ? word(10) + suffix(0x2EB4) : "old");
        for (int id = 302; id <= 306; ++id) EXPECT_EQ(text(id), "old") << id;
    }
    remove_all_units();
    // The same transport is asked about twice, and only the second unit on its square changes
    // between the calls, so the change of 313 from grey to enabled comes from the company alone.
    const int16_t t = place(kHuman, transport, 31, 31);
    call_c(kSite, UpdateOrdersMenu, int16_t{kHuman}, t);
    EXPECT_EQ(w16_menu_command_state(menu_, 313), 1) << "a transport alone";
    place(kHuman, 1, 31, 31);
    call_c(kSite, UpdateOrdersMenu, int16_t{kHuman}, t);
    EXPECT_EQ(w16_menu_command_state(menu_, 313), 0) << "a transport with cargo";
}

}  // namespace orders_menu_test_cpp
