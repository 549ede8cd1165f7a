// Drawing units on the map: which unit stands for a stack (at sea the ship,
// with walks that end on broken lists), whether a unit is drawn at all and
// where, and the marks of its orders.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_mem.h"
#include "tests/game/map/picture_kit.h"
#include "tests/game/tile_kit.h"

namespace unit_draw_test_cpp {

// Writes unit records straight into the game's tables, calls the drawing routines and judges the
// result in two ways: by the calls that watched routines record, with their arguments, and by the
// pixels left in an off-screen port. The fixture must fill the sprites and the port before a test
// places units, because the drawing takes pictures and target from those globals. The tests go
// from the outside in: choosing the unit of a stack, then placing it on the view, then the marks
// and greys of the innermost routine.
constexpr int kOcean = 10, kLand = 1;
constexpr int kNation = 2;
constexpr uint8_t kNoLink = 0xFF;
constexpr uint8_t kClearColour = 250;

// The fixture picks one unit type per domain, gives every nation and type its own tile, and points
// the game's map and screen ports at a 160 x 160 bitmap it can read back.
class UnitDrawTest : public PictureTest {
  protected:
    void SetUp() override {
        PictureTest::SetUp();
        world.fill_terrain(kLand);
        gv::g_shapeTransparentColor = kClearColour;
        // The first type found of each domain is taken; -1 means not found yet. Type 0 is passed
        // over for land because work orders are drawn differently for it, which the orders test
        // checks by naming type 0 itself.
        for (int t = 0; t < 28; ++t) {
            const int d = gv::g_unitTypes[t].domain();
            if (d == 2 && ship < 0) ship = t;
            if (d == 0 && land < 0 && t > 0) land = t;
            if (d == 1 && air < 0) air = t;
        }
        ASSERT_GE(ship, 0);
        ASSERT_GE(land, 1);  // a land type other than the settlers
        ASSERT_GE(air, 0);
        // Sprites are laid out 32 to a nation from index 64, though 28 types are filled: nation 2,
        // type 5 is 64 + 64 + 5 = 133.
        for (int n = 0; n < 8; ++n)
            for (int t = 0; t < 28; ++t)
                gv::g_mapSprites[64 + 32 * n + t] =
                    new_tile(make_pixels(32, 32, [n, t](int x, int y) {
                        // The body covers x 4..27 and y 6..25 and the margin is transparent, so a
                        // test can tell picture from background. Body colours run from 1 to 120
                        // and so never meet the transparent 250; nation 2, type 5 gets 1 + 61 =
                        // 62.
                        return x >= 4 && x < 28 && y >= 6 && y < 26 ? 1 + (n * 28 + t) % 120
                                                                    : kClearColour;
                    }));
        port = new_port(make_pixels(160, 160, [](int, int) { return kBack; }), false, true);
        // The map's off-screen port is the test's: the logical drawing makes
        // it current itself.
        std::vector<uint8_t> record(GrPort::kSize);
        // The whole port record is copied, so the game's port and the test's name the same bitmap,
        // and what the game draws can be read through port_bitmap(port).
        mem_read_bytes(port.addr(), record.data(), GrPort::kSize);
        mem_write_bytes(gv::g_mapOffscreenPort.addr, record.data(), GrPort::kSize);
        gv::g_currentGrPort = gv::g_mapOffscreenPort.addr;
        gv::g_pScreenPort = gv::g_mapOffscreenPort.addr;
        gv::g_autoFlushToWindow = 0;
        // A client of 160 pixels holds five squares of 32 each way; the test of units outside the
        // window depends on this limit.
        const RectRecord b = gv::g_mapClientBounds;
        b.right() = 160;
        b.bottom() = 160;
        gv::g_humanPlayer = 1;
    }
    // Fills a slot of kNation, replacing what an earlier case left there. The goto column is reset
    // to 0xFF, meaning no goto, and the square's terrain is left to the caller. The link is taken
    // as given, so a test can build a broken list.
    UnitRecord unit(int slot, int type, int x, int y, uint8_t next = kNoLink, uint8_t flags = 0) {
        const UnitRecord u = gv::g_units[kNation][slot];
        u.type() = uint8_t(type);
        u.x() = uint8_t(x);
        u.y() = uint8_t(y);
        u.nextInStack() = next;
        u.flags() = flags;
        u.gotoX() = kNoLink;
        return u;
    }
    // Collects from the whole test's recording, not from the last call, so a loop over cases has
    // to compare with the count it had before.
    std::vector<GameCall> named(const std::string &name) const {
        std::vector<GameCall> out;
        for (const GameCall &c : calls())
            if (c.name == name) out.push_back(c);
        return out;
    }
    int ship = -1, land = -1, air = -1;
    TestPort port;
};

TEST_F(UnitDrawTest, AtSeaTheStackShowsItsShip) {
    watch(FR_DrawUnit, {2, 2});
    world.set_terrain(3, 3, kOcean);
    struct Case {
        const char *what;
        std::vector<std::pair<int, int>> links;  // slot -> next (the start is slot 5)
        std::vector<int> ships;
        int drawn;  // -1 none
    };
    // The first chain runs 5, 6, 9, 11 with ships in 9 and 11, so drawing 9 shows that the walk
    // stops at the first ship. A ring without a ship falls back to the start, slot 5, while a list
    // that never returns there draws nothing.
    const Case cases[] = {
        {"the first ship along the stack", {{5, 6}, {6, 9}, {9, 11}, {11, 5}}, {9, 11}, 9},
        {"no ship: the walk comes back and the unit shows", {{5, 6}, {6, 7}, {7, 5}}, {}, 5},
        {"the list ends without a ship", {{5, 6}, {6, kNoLink}}, {}, -1},
        // A list that cycles without the start: the game walked forever.
        {"a cycle that misses the start", {{5, 6}, {6, 7}, {7, 6}}, {}, -1},
        {"a link beyond the nation's slots", {{5, 6}, {6, 200}}, {}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (auto [slot, next] : c.links) unit(slot, land, 3, 3, uint8_t(next));
        // The ships are set after the links because unit() writes the land type. Slots 9 and 11
        // stay ships after the first case, but no later chain reaches them.
        for (int s : c.ships) gv::g_units[kNation][s].type() = uint8_t(ship);
        const size_t before = named("DrawUnit").size();
        call_c(kSite, DrawUnitStack, int16_t{kNation}, int16_t{5});
        const std::vector<GameCall> got = named("DrawUnit");
        // One more DrawUnit than before when a unit is expected, and no more when the walk fails.
        ASSERT_EQ(got.size(), before + (c.drawn >= 0 ? 1 : 0));
        if (c.drawn >= 0) {
            EXPECT_EQ(got.back(), (GameCall{"DrawUnit", {kNation, uint32_t(c.drawn)}}));
        }
    }
}

TEST_F(UnitDrawTest, OnLandOrForAShipTheBestDefenderShows) {
    watch(FR_DrawUnit, {2, 2});
    watch(FR_FindBestDefenderInStack, {2, 2});
    // A unit alone stands for itself; the defender of a stack is the
    // stack code's choice, asked for the unit given.
    unit(5, land, 3, 3);
    call_c(kSite, DrawUnitStack, int16_t{kNation}, int16_t{5});
    // A two-unit ring at sea, entered at the ship: although slot 5 is a land unit in the same
    // stack, the start being a ship sends the choice to the defender search.
    unit(5, land, 3, 3, 6);
    unit(6, ship, 3, 3, 5);
    world.set_terrain(3, 3, kOcean);
    call_c(kSite, DrawUnitStack, int16_t{kNation}, int16_t{6});
    // With no link at all, a land unit at sea goes to the defender search too, unlike a linked
    // list that ends without a ship.
    unit(5, land, 3, 3);  // alone at sea
    call_c(kSite, DrawUnitStack, int16_t{kNation}, int16_t{5});
    std::vector<GameCall> got;
    for (const GameCall &c : calls())
        if (c.name == "DrawUnit" || c.name == "FindBestDefenderInStack") got.push_back(c);
    // Three draws, each a question for the defender followed by one DrawUnit.
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0], (GameCall{"FindBestDefenderInStack", {kNation, 5}}));
    EXPECT_EQ(got[1], (GameCall{"DrawUnit", {kNation, 5}}));
    EXPECT_EQ(got[2], (GameCall{"FindBestDefenderInStack", {kNation, 6}}));
    // Which of the two is drawn is the defender search's decision, so the slot is left unchecked
    // here.
    EXPECT_EQ(got[3].name, "DrawUnit");
    EXPECT_EQ(got[4], (GameCall{"FindBestDefenderInStack", {kNation, 5}}));
    EXPECT_EQ(got[5], (GameCall{"DrawUnit", {kNation, 5}}));
}

TEST_F(UnitDrawTest, AUnitIsDrawnAtItsSquareWithTheStacksShadow) {
    watch(FR_DrawTile, {2, 4, 2, 2, 2});
    watch(FR_DrawUnitAt, {2, 2, 2, 2});
    // The view's columns are 78, 79, 0, 1, so column 1 is at 1 + 80 - 78 = 3, and row 3 is at 3 -
    // 2 = 1.
    gv::g_mapViewLeft = 78;
    gv::g_mapViewTop = 2;
    // Column 1 is the fourth column of the view across the wrap; row 3 the second.
    unit(5, land, 1, 3, 6);
    EXPECT_EQ(call_c(kSite, DrawUnit, int16_t{kNation}, int16_t{5}), 1);
    const uint16_t picture = gv::g_mapSprites[64 + 32 * kNation + land];
    ASSERT_FALSE(named("DrawTile").empty());
    // The first tile drawn is the shadow, two pixels right and down of the square at (96, 32),
    // thus at (98, 34). It has to come first so that the unit's picture covers it.
    EXPECT_EQ(
        named("DrawTile").front(),
        (GameCall{"DrawTile",
                  {picture, gv::g_mapOffscreenPort.addr, 3 * 32 + 2, 1 * 32 + 2, kClearColour}}));
    // The unit itself is placed in logical coordinates, 16 to a square with the origin at (200,
    // 8): (248, 24) for the pixel square (96, 32).
    EXPECT_EQ(named("DrawUnitAt"),
              (std::vector<GameCall>{{"DrawUnitAt", {kNation, 5, 3 * 16 + 200, 1 * 16 + 8}}}));
    // The picture lies at the square, the shadow two pixels further.
    const Pixels p = port_bitmap(port);
    // The body ends at (27, 25) within the square and its shadow at (29, 27), so (29, 27) has the
    // unit's colour and (30, 28) is background again.
    const uint8_t colour = p.at(3 * 32 + 10, 32 + 10);
    EXPECT_NE(colour, kBack);
    EXPECT_EQ(p.at(3 * 32 + 4, 32 + 6), colour);
    EXPECT_EQ(p.at(3 * 32 + 29, 32 + 27), colour);  // the shadow's corner
    EXPECT_EQ(p.at(3 * 32 + 30, 32 + 28), kBack);
}

TEST_F(UnitDrawTest, UnitsOutsideTheWindowOrAboardAShipAreNotDrawn) {
    watch(FR_DrawUnitAt, {2, 2, 2, 2});
    gv::g_mapViewLeft = 0;
    gv::g_mapViewTop = 0;
    // Column 6 would start at pixel 6 * 32 = 192.
    unit(5, land, 6, 1);  // column 6 lies beyond the 160-pixel client
    EXPECT_EQ(call_c(kSite, DrawUnit, int16_t{kNation}, int16_t{5}), 0);
    world.set_terrain(2, 2, kOcean);
    unit(5, land, 2, 2, kNoLink, 0x01);  // sentried at sea: aboard
    EXPECT_EQ(call_c(kSite, DrawUnit, int16_t{kNation}, int16_t{5}), 0);
    unit(5, air, 2, 2, kNoLink, 0x01);
    EXPECT_EQ(call_c(kSite, DrawUnit, int16_t{kNation}, int16_t{5}), 0);
    EXPECT_TRUE(named("DrawUnitAt").empty());
    unit(5, ship, 2, 2, kNoLink, 0x01);  // a sentried ship shows
    EXPECT_EQ(call_c(kSite, DrawUnit, int16_t{kNation}, int16_t{5}), 1);
    unit(5, land, 2, 2);  // not sentried: shows
    EXPECT_EQ(call_c(kSite, DrawUnit, int16_t{kNation}, int16_t{5}), 1);
    // The two units that show, the sentried ship and the land unit without orders, are the two
    // calls recorded.
    EXPECT_EQ(named("DrawUnitAt").size(), 2u);
}

TEST_F(UnitDrawTest, OrdersShowTheirMarks) {
    watch(FR_DrawShadowedScreenText, {4, 2, 2, 2});
    watch(FR_DrawMapSprite, {2, 2, 2});
    struct Case {
        const char *what;
        int nation, type;
        uint8_t flags;
        bool human_goto;
        std::vector<std::string> marks;  // texts, "frame" for the fortification frame
        int colour;
    };
    // Irrigation 0x40 and mine 0x80 together give a letter of their own, F, and road work 0x02 on
    // top turns it into P. Fortifying, 0x04, is drawn beside a work letter instead of replacing
    // it.
    const Case cases[] = {
        {"fortified: the frame", kNation, land, 0x08, false, {"frame"}, 15},
        {"fortifying: the letter", kNation, land, 0x04, false, {"fortify"}, 15},
        {"the human's goto", 1, land, 0, true, {"goto"}, 11},
        {"road work", kNation, 0, 0x02, false, {"R"}, 15},
        {"irrigation by the settlers", kNation, 0, 0x40, false, {"I"}, 15},
        {"irrigation by another type", kNation, land, 0x40, false, {"?"}, 15},
        {"mine", kNation, 0, 0x80, false, {"M"}, 15},
        {"mine and irrigation", kNation, 0, 0xC0, false, {"F"}, 15},
        {"all work flags", kNation, 0, 0xC2, false, {"P"}, 15},
        {"an air unit shows no work", kNation, air, 0x80, false, {}, 15},
        {"fortifying with work", kNation, 0, 0x84, false, {"fortify", "M"}, 15},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The record is filled by hand because unit() serves kNation alone and the goto case needs
        // the human's nation, 1. The square is not set, as DrawUnitAt is given its position.
        const UnitRecord u = gv::g_units[c.nation][5];
        u.type() = uint8_t(c.type);
        u.flags() = c.flags;
        u.gotoX() = c.human_goto ? 10 : kNoLink;
        u.nextInStack() = kNoLink;
        const size_t from = calls().size();
        EXPECT_EQ(
            call_c(kSite, DrawUnitAt, int16_t(c.nation), int16_t{5}, int16_t{216}, int16_t{24}), 1);
        std::vector<std::string> marks;
        for (size_t i = from; i < calls().size(); ++i) {
            const GameCall &g = calls()[i];
            if (g.name == "DrawMapSprite" && g.args[0] == 29) marks.push_back("frame");
            if (g.name != "DrawShadowedScreenText") continue;
            // The letter stands 4 right and 7 down of the position passed: 216 + 4 and 24 + 7.
            EXPECT_EQ(g.args[1], 220u);
            EXPECT_EQ(g.args[2], 31u);
            EXPECT_EQ(g.args[3], uint32_t(c.colour));
            // The fortify and goto letters are recognised by the address of their string, the work
            // letters by the character found there.
            if (g.args[0] == gv::g_szFortifyLetter.addr)
                marks.push_back("fortify");
            else if (g.args[0] == gv::g_szGotoLetter.addr)
                marks.push_back("goto");
            else
                marks.push_back(std::string(1, char(mem_rd8(g.args[0]))));
        }
        EXPECT_EQ(marks, c.marks);
        // The screen port's font is the usual one again.
        EXPECT_EQ(mem_rd16(fp_add(gv::g_pScreenPort.get(), 16)), 1);
    }
}

TEST_F(UnitDrawTest, ASentriedUnitShowsInGreys) {
    const uint16_t picture = gv::g_mapSprites[64 + 32 * kNation + land];
    const Pixels shape = tile_pixels(picture);
    // The point (10, 10) lies in the body. For this nation and a land type of 1 to 27 its colour
    // is between 58 and 84, so it cannot equal the 3 and 4 used as unrelated nation colours below.
    const uint8_t own = shape.at(10, 10);
    struct Case {
        const char *what;
        int dark, light;  // the nation's colours
        int grey_entry;   // the EGA grey the picture's colour becomes, or -1
    };
    const Case cases[] = {
        {"the nation's dark colour becomes dark grey", own, 3, 8},
        {"the nation's light colour becomes light grey", 3, own, 7},
        {"other colours stay", 3, 4, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gv::g_zanDarkColor[kNation] = uint8_t(c.dark);
        gv::g_zanLightColor[kNation] = uint8_t(c.light);
        unit(5, land, 0, 0, kNoLink, 0x01);
        // Logical (200, 8) is pixel (0, 0), so the port's (10, 10) shows the same point of the
        // picture as the one sampled above.
        EXPECT_EQ(call_c(kSite, DrawUnitAt, int16_t{kNation}, int16_t{5}, int16_t{200}, int16_t{8}),
                  1);
        const uint8_t want = c.grey_entry < 0 ? own : gv::g_egaNearestColors[c.grey_entry].get();
        EXPECT_EQ(port_bitmap(port).at(10, 10), want);
        // The greys must be made on a copy: recolouring the shared sprite would spoil the next
        // case and every other unit of that type.
        EXPECT_EQ(tile_pixels(picture), shape);  // the nation's picture stays as it is
    }
}

}  // namespace unit_draw_test_cpp
