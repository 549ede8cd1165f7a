// The status window: its opening size, the panels' geometry, a click as a
// press and a release on one panel, the whole window as a golden picture,
// and the contents of its panels: the unit's lines and the pictures of its
// companions, the end-of-turn prompt, the empty panel, the population news,
// the peace bar and the signs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/kernel/kernel_global.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_wnd.h"
#include "tests/fixtures/resource_content.h"
#include "tests/game/map/side_windows_kit.h"

namespace status_window_test_cpp {

using namespace gv;

constexpr int kOther = 3;

class StatusWindowTest : public SideWindowsTest {
  public:
    // The texts drawn with DrawTextAtPortXY, with their place and colour.
    struct Line {
        std::string text;
        int x, y, colour;
        bool operator==(const Line &) const = default;
    };

  protected:
    // The saved rectangle whose client area is w x h.
    std::vector<int> for_client(int left, int top, int w, int h) const {
        return {left, top, left + w + 2 * g_cxFrame, top + g_captionHeight + h + 2 * g_cyFrame};
    }
    // Both windows, the status window's client area 160 x 329 (below its
    // tracking limit on a 640 x 480 screen the window is cut to that).
    void open() { open_windows(for_client(300, 0, 160, 100), for_client(0, 0, 160, 329)); }
    uint16_t status() const { return g_statusWindowPort.window(); }
    static std::vector<int> rect_of(uint32_t at) {
        const RectRecord r{at};
        return {r.left(), r.top(), r.right(), r.bottom()};
    }
    void set_client(int w, int h) {
        const uint32_t b = w16_GlobalLock(g_hStatusWindowData);
        const RectRecord c{fp_add(b, 4)};
        c.left() = 0;
        c.top() = 0;
        c.right() = int16_t(w);
        c.bottom() = int16_t(h);
        w16_GlobalUnlock(g_hStatusWindowData);
    }
    std::vector<int> panel(uint32_t (*fn)(uint32_t, uint32_t)) {
        const uint32_t r = w16_GlobalLock(w16_GlobalAlloc(0x42, 8));
        EXPECT_EQ(call_c(kSite, fn, r), r);
        return rect_of(r);
    }
    void unit(int nation, int slot, int type, int x, int y, int moves, int next) {
        const UnitRecord u = g_units[nation][slot];
        u.type() = uint8_t(type);
        u.x() = uint8_t(x);
        u.y() = uint8_t(y);
        u.movesLeft() = int8_t(moves);
        u.nextInStack() = uint8_t(next);
        u.homeCity() = 0xFF;
        u.gotoX() = 0xFF;
        u.flags() = 0;
        u.rangeOrWork() = 0;
    }
    void city(int slot, int x, int y, int owner, int size) {
        const CityRecord c = g_cities[slot];
        c.status() = 0;
        c.x() = uint8_t(x);
        c.y() = uint8_t(y);
        c.owner() = int8_t(owner);
        c.size() = int8_t(size);
        c.knownSize() = uint8_t(size);
        c.nameIndex() = uint8_t(slot);
        c.storedUnits()[0] = 0xFF;
        c.storedUnits()[1] = 0xFF;
    }
    // The human's cities of these sizes (slots 0 on), every other slot free.
    void cities_of(const std::vector<int> &sizes) {
        free_all_slots();
        for (size_t k = 0; k < sizes.size(); ++k) city(int(k), 10 + int(k), 10, kHuman, sizes[k]);
    }
    std::vector<Line> lines;
    void record_lines() {
        lines.clear();
        watch(FR_DrawTextAtPortXY, {4, 2, 2, 2}, [this](const uint32_t *a, int) {
            lines.push_back({read_text(a[0]), int16_t(a[1]), int16_t(a[2]), int16_t(a[3])});
        });
    }
    // An air type (range above 0) and a land type of the generated rules.
    static int type_where(bool air) {
        for (int t = 0; t < 28; ++t)
            if ((g_unitTypes[t].range() != 0) == air && g_unitTypes[t].moves() > 0) return t;
        return -1;
    }
};

void PrintTo(const StatusWindowTest::Line &l, std::ostream *os) {
    *os << '"' << l.text << "\" at " << l.x << "," << l.y << " colour " << l.colour;
}

TEST_F(StatusWindowTest, ThePanelsFollowTheClientArea) {
    open();
    struct Case {
        int w, h;
        std::vector<int> palace, info, unit;
    };
    const Case cases[] = {
        {160, 329, {10, 11, 149, 39}, {10, 51, 149, 89}, {10, 101, 149, 318}},
        {140, 240, {0, 1, 139, 29}, {0, 31, 139, 69}, {0, 71, 139, 239}},
        {141, 243, {0, 1, 140, 29}, {0, 31, 140, 69}, {0, 71, 140, 242}},
        {150, 244, {5, 2, 144, 30}, {5, 33, 144, 71}, {5, 74, 144, 242}},
        {160, 300, {10, 11, 149, 39}, {10, 51, 149, 89}, {10, 101, 149, 289}},
        {140, 200, {0, 1, 139, 29}, {0, 31, 139, 69}, {0, 71, 139, 199}},  // no negative gap
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        set_client(c.w, c.h);
        EXPECT_EQ(panel(GetStatusPalaceRect), c.palace);
        EXPECT_EQ(panel(GetStatusInfoRect), c.info);
        EXPECT_EQ(panel(GetStatusUnitRect), c.unit);
    }
}

TEST_F(StatusWindowTest, ItOpensAtTheSavedRectangleOrInTheDesktopsCorner) {
    const int cx = g_cxFrame, cy = g_cyFrame, cap = g_captionHeight;
    const int tallest = cap + 2 * cy + 329;
    struct Case {
        const char *what;
        int screen_w, screen_h;
        std::vector<int> saved;
        std::vector<int> kept;  // the window rectangle the block keeps
    };
    auto corner = [&](int sw, int sh) {
        int h = std::max(sh - (cap + 2 * cy) - 100, 240);
        h = std::min(h, tallest);
        return std::vector<int>{0, sh - h, (sw < 640 ? 140 : 160) + 2 * cx, sh};
    };
    const Case cases[] = {
        {"140 x 87: taken", 640, 480, {5, 6, 145, 93}, {5, 6, 145, 93}},
        {"139 wide: the default", 640, 480, {5, 6, 144, 200}, corner(640, 480)},
        {"86 high: the default", 640, 480, {5, 6, 200, 92}, corner(640, 480)},
        {"a large desktop: the tallest", 1024, 768, {0, 0, 0, 0}, corner(1024, 768)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        w16_set_screen_size(c.screen_w, c.screen_h);
        open_windows({}, c.saved);
        const Block b = block_of(g_hStatusWindowData);
        EXPECT_EQ(b.kind, 3);
        EXPECT_EQ(b.window, c.kept);
        EXPECT_EQ(b.x, c.kept[0]);
        EXPECT_EQ(b.y, c.kept[1]);
        EXPECT_EQ(b.limits, (std::vector<int>{140, cap + cy + 87, 160, 329}));
        EXPECT_EQ(b.port, g_statusWindowPort.addr);
        EXPECT_EQ(b.visible, 1);
        EXPECT_EQ(b.client, client_rect(status()));
        const RectRecord r = g_statusWindowPort.rect();
        EXPECT_EQ((std::vector<int>{r.left(), r.top(), r.right(), r.bottom()}), b.client);
        // The window itself is held to the tracking limits the procedure
        // gives, whose largest height is below the default one.
        const std::vector<int> w = window_rect(status());
        EXPECT_EQ(w[3] - w[1], std::clamp(c.kept[3] - c.kept[1], cap + 2 * cy + 87, 329 + cy));
        EXPECT_EQ(g_statusBackPort.width(), 160);
        EXPECT_EQ(g_statusBackPort.height(), 329);
    }
    EXPECT_EQ(min_max(WdwStatusProc, status()),
              (std::vector<int>{140 + cx, cap + 2 * cy + 87, 160 + cx, 329 + cy}));
}

// The port's rectangle is the client area of the opening: after the window
// is made larger the two panel functions still copy only that, while the
// whole redraw copies the current client area.
TEST_F(StatusWindowTest, AfterAResizeOnlyTheWholeRedrawCopiesTheNewClientArea) {
    open_windows(for_client(300, 0, 160, 100), for_client(0, 0, 140, 240));
    const std::vector<int> opening = client_rect(status());
    ASSERT_EQ(opening[2], 140);
    w16_MoveWindow(status(), 0, 0, 160 + 2 * g_cxFrame, g_captionHeight + 2 * g_cyFrame + 300, 1);
    const std::vector<int> now = client_rect(status());
    ASSERT_GT(now[2], opening[2]);
    ASSERT_GT(now[3], opening[3] + 50);
    EXPECT_EQ(block_of(g_hStatusWindowData).client, now);
    EXPECT_EQ(rect_of(g_statusWindowPort.rect().addr), opening);
    std::vector<std::vector<int>> copied;
    watch(FR_CopyPortToWindow, {4, 4, 4, 4}, [&copied](const uint32_t *a, int) {
        EXPECT_EQ(rect_of(a[2]), rect_of(a[3]));
        copied.push_back(rect_of(a[3]));
    });
    call_c(kSite, DrawUnitInfoPanel, int16_t{-1}, int16_t{0});
    call_c(kSite, DrawStatusZanPanels);
    EXPECT_EQ(copied, (std::vector<std::vector<int>>{opening, opening}));
    copied.clear();
    call_c(kSite, RedrawStatusWindow, g_statusWindowPort.addr);
    EXPECT_EQ(copied, (std::vector<std::vector<int>>{opening, opening, now}));
}

TEST_F(StatusWindowTest, TheWindowProcedureKeepsTheCursorThePositionAndTheVisibleFlag) {
    open();
    // A move over it: its cursor.
    watch(FR_SetGameCursor, {2});
    g_cursorSetFlag = 0;
    size_t from = calls().size();
    EXPECT_EQ(call_pascal(kSite, WdwStatusProc, status(), uint16_t{win16::WM_MOUSEMOVE},
                          uint16_t{0}, uint32_t{0x0007'0009}),
              0u);
    EXPECT_EQ(calls_since(from), (std::vector<GameCall>{{"SetGameCursor", {129}}}));
    EXPECT_EQ(g_cursorSetFlag, 1);
    EXPECT_EQ(g_lastMouseLParam, 0x0007'0009u);
    // Moved: the position words and the window rectangle follow.
    const std::vector<int> w = window_rect(status());
    w16_MoveWindow(status(), 40, 30, w[2] - w[0], w[3] - w[1], 1);
    Block b = block_of(g_hStatusWindowData);
    EXPECT_EQ(b.window, window_rect(status()));
    const auto [sx, sy] = to_screen(status(), 0, 0);
    EXPECT_EQ(b.x, sx);
    EXPECT_EQ(b.y, sy);

    // The whole window with an empty unit panel.
    g_unitPanelZan = -1;
    call_c(kSite, RedrawStatusWindow, g_statusWindowPort.addr);
    const IndexedPicture empty = client_picture(status());
    // Closed: hidden, not destroyed, and the menus follow.
    watch(FR_UpdateGameMenus, {});
    from = calls().size();
    EXPECT_EQ(call_pascal(kSite, WdwStatusProc, status(), uint16_t{0x10}, uint16_t{0}, 0u), 0u);
    EXPECT_EQ(block_of(g_hStatusWindowData).visible, 0);
    EXPECT_EQ(w16_wnd_visible(status()), 0);
    EXPECT_EQ(names_since(from), std::vector<std::string>{"UpdateGameMenus"});
    // Hidden, the whole redraw draws nothing, while the unit panel is still
    // drawn into the off-screen picture.
    watch(FR_DrawStatusZanPanels, {});
    watch(FR_DrawUnitInfoPanel, {2, 2});
    from = calls().size();
    call_c(kSite, RedrawStatusWindow, g_statusWindowPort.addr);
    call_c(kSite, HandleStatusWindowSize, uint32_t{0});
    EXPECT_TRUE(names_since(from).empty());
    call_c(kSite, DrawUnitInfoPanel, int16_t{kHuman}, int16_t{128});
    // Shown again, painting copies that picture: the prompt drawn while
    // hidden shows, as a whole redraw draws it.
    call_c(kSite, ToggleStatusWindow);
    EXPECT_EQ(block_of(g_hStatusWindowData).visible, 1);
    EXPECT_NE(w16_wnd_visible(status()), 0);
    w16_UpdateWindow(status());
    const IndexedPicture painted = client_picture(status());
    EXPECT_NE(painted.pixels, empty.pixels);
    call_c(kSite, RedrawStatusWindow, g_statusWindowPort.addr);
    EXPECT_EQ(client_picture(status()).pixels, painted.pixels);
}

TEST_F(StatusWindowTest, AClickIsAPressAndAReleaseOnOnePanel) {
    open();
    bool waiting = false;
    watch(FR_EnqueueKey, {2});
    watch(FR_WaitForKeyOrClick, {}, [&](const uint32_t *, int) { waiting = true; });
    // The palace view waits for a key after throwing earlier input away.
    watch(FR_FlushInputEvents, {}, {}, [&] {
        if (!waiting) return;
        waiting = false;
        w16_queue_post(status(), win16::WM_CHAR, 'x', 0);
    });
    const uint32_t palace = 0x0014'0020;  // (32, 20)
    const uint32_t unit = 0x00C8'0020;    // (32, 200)
    const uint32_t info = 0x0046'0020;    // (32, 70)
    struct Step {
        uint16_t message;
        uint32_t at;
    };
    struct Case {
        const char *what;
        std::vector<Step> steps;
        std::vector<std::string> calls;
        int palace_armed, unit_armed;
    };
    const uint16_t down = win16::WM_LBUTTONDOWN, up = win16::WM_LBUTTONUP;
    const Case cases[] = {
        {"palace, palace",
         {{down, palace}, {up, palace}},
         {"OpenPalaceView", "WaitForKeyOrClick", "FlushInputEvents", "FlushInputEvents",
          "ClosePalaceView"},
         0,
         0},
        {"unit, unit", {{down, unit}, {up, unit}}, {"EnqueueKey"}, 0, 0},
        {"a press alone", {{down, unit}}, {}, 0, 1},
        {"palace, unit", {{down, palace}, {up, unit}}, {}, 0, 0},
        {"unit, palace", {{down, unit}, {up, palace}}, {}, 0, 0},
        {"palace twice, then released", {{down, palace}, {down, palace}, {up, palace}}, {}, 0, 0},
        {"unit twice, then released", {{down, unit}, {down, unit}, {up, unit}}, {}, 0, 0},
        {"on the information panel", {{down, info}, {up, info}}, {}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_statusPalaceClickArmed = 0;
        g_statusUnitClickArmed = 0;
        const size_t from = calls().size();
        for (const Step &s : c.steps)
            EXPECT_EQ(call_pascal(kSite, WdwStatusProc, status(), s.message, uint16_t{1}, s.at),
                      0u);
        std::vector<GameCall> seen;
        for (const GameCall &k : calls_since(from))
            if (k.name != "SetGameCursor") seen.push_back(k);
        std::vector<std::string> names;
        for (const GameCall &k : seen) names.push_back(k.name);
        EXPECT_EQ(names, c.calls);
        if (!seen.empty() && seen[0].name == "EnqueueKey") {
            EXPECT_EQ(seen[0].args, std::vector<uint32_t>{0x2000});
        }
        if (!seen.empty() && seen[0].name == "OpenPalaceView") {
            EXPECT_EQ(seen[0].args, std::vector<uint32_t>{0});
        }
        EXPECT_EQ(g_statusPalaceClickArmed, c.palace_armed);
        EXPECT_EQ(g_statusUnitClickArmed, c.unit_armed);
    }
}

TEST_F(StatusWindowTest, TheWholeWindowShowsTheNationAndTheActiveUnit) {
    open();
    // The human's two cities, the first on a land square of the Earth.
    int lx = 0, ly = 0;
    while (rules().type(layer(lx, ly)) == 10) {
        if (++lx == 80) lx = 0, ++ly;
    }
    cities_of({4, 3});  // 10 + 6 people
    g_cities[0].x() = uint8_t(lx);
    g_cities[0].y() = uint8_t(ly);
    g_populationMilestone = 1;
    g_gameYear = -1500;
    g_gameTurn = 100;
    g_treasury[kHuman] = 345;
    g_taxRate[kHuman] = 4;
    g_scienceRate[kHuman] = 5;
    g_peaceTurns = 6;
    g_globalWarmingLevel = 5;
    g_zanTechCount[kHuman] = 3;
    g_zanResearchProgress[kHuman] = 20;
    const int land = type_where(false);
    ASSERT_GE(land, 0);
    // The active unit on the first city's square, with two companions, one
    // stored unit in the city.
    unit(kHuman, 0, land, lx, ly, 5, 1);
    unit(kHuman, 1, land, lx, ly, 3, 2);
    unit(kHuman, 2, land, lx, ly, 3, 0);
    g_units[kHuman][0].homeCity() = 0;
    g_units[kHuman][1].flags() = 0x20;
    g_cities[0].storedUnits()[0] = uint8_t(land);
    set_layer(lx, ly + 100, 9);  // the city's and a road's bits in the improvement layer
    call_c(kSite, DrawUnitInfoPanel, int16_t{kHuman}, int16_t{0});
    record_lines();
    call_c(kSite, RedrawStatusWindow, g_statusWindowPort.addr);
    const IndexedPicture p = client_picture(status());
    dump_test_picture("status_window", p);
    EXPECT_TRUE(matches_golden(p, std::string(ZAN_MAP_GOLDEN_DIR) + "/status_window.png"));
    // The unit's lines, as the panel repeats them.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0].text, read_text(g_zanAdjectives[kHuman].addr));
    EXPECT_FALSE(lines[0].text.empty());
    EXPECT_EQ(lines[3].text, read_text(g_cityNames[0].addr));  // the home city
    EXPECT_EQ(lines[1].text, game_string_list(132).at(size_t(land)));
    EXPECT_EQ(lines[2].text, text_at(0x480B) + "1" + text_at(0x4813) + "2");
    const std::vector<int> u = panel(GetStatusUnitRect);
    EXPECT_EQ(lines[0], (Line{lines[0].text, u[0] + 4, u[1] + 4, 0}));
    // The population is not news: the milestone holds it.
    EXPECT_EQ(g_populationMilestone, 1);
}

TEST_F(StatusWindowTest, TheMovesLine) {
    open();
    const int land = type_where(false), air = type_where(true);
    ASSERT_GE(land, 0);
    ASSERT_GE(air, 0);
    const int air_moves = g_unitTypes[air].moves();
    const std::string moves = text_at(0x480B), frac = text_at(0x4813);
    const std::string open_r = text_at(0x4815), close_r = text_at(0x4817);
    struct Case {
        int type, moves, range_left;
        std::string want;
    };
    const Case cases[] = {
        {land, 5, 0, moves + "1" + frac + "2"},
        {land, 0, 0, moves + "0"},
        {land, 3, 0, moves + "1"},
        {land, -2, 0, moves + "0" + frac + "-2"},  // a spent unit shows no negative moves
        {land, 127, 0, moves + "42" + frac + "1"},
        {air, 4, 1, moves + "1" + frac + "1" + open_r + std::to_string(1 + air_moves) + close_r},
        {air, 6, 2, moves + "2" + open_r + std::to_string(2 + 2 * air_moves) + close_r},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.want);
        unit(kHuman, 0, c.type, 30, 30, c.moves, 0xFF);
        g_units[kHuman][0].rangeOrWork() = uint8_t(c.range_left);
        record_lines();
        call_c(kSite, DrawUnitInfoPanel, int16_t{kHuman}, int16_t{0});
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[2].text, c.want);
    }
}

TEST_F(StatusWindowTest, TheSquaresLinesNameItsTerrainAndOneOfEachPairOfImprovements) {
    open();
    const int land = type_where(false);
    unit(kHuman, 0, land, 30, 30, 3, 0xFF);
    const std::string terrain = text_at(0x4819) +
                                game_string_list(133).at(size_t(rules().type(layer(30, 30)))) +
                                text_at(0x481B);
    struct Case {
        int bits;
        std::vector<uint16_t> texts;
    };
    const Case cases[] = {
        {0x00, {}},       {0x08, {0x4828}}, {0x18, {0x481D}},
        {0x06, {0x482F}}, {0x04, {0x483C}}, {0x5E, {0x481D, 0x482F, 0x4845}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bits);
        // The square's real improvements: the low half at row y + 100, the
        // high half at row y + 150.
        set_layer(30, 130, uint8_t(c.bits & 15));
        set_layer(30, 180, uint8_t(c.bits >> 4));
        record_lines();
        call_c(kSite, DrawUnitInfoPanel, int16_t{kHuman}, int16_t{0});
        std::vector<std::string> want{terrain};
        for (uint16_t t : c.texts) want.push_back(text_at(t));
        ASSERT_EQ(lines.size(), 5 + c.texts.size());
        std::vector<std::string> got;
        for (size_t k = 4; k < lines.size(); ++k) got.push_back(lines[k].text);
        EXPECT_EQ(got, want);
    }
}

TEST_F(StatusWindowTest, TheCompanionsFourToARowAfterTheStoredUnits) {
    open();
    const int land = type_where(false);
    // Nine units on one square in a ring; the city there stores two units.
    for (int k = 0; k < 9; ++k) unit(kHuman, k, land, 40, 20, 3, (k + 1) % 9);
    city(0, 40, 20, kHuman, 3);
    g_cities[0].storedUnits()[0] = uint8_t(land | 0x40);
    g_cities[0].storedUnits()[1] = uint8_t(land);
    set_layer(40, 120, 1);  // the city bit
    std::vector<int> types;
    watch(FR_DrawUnitAt, {2, 2, 2, 2}, [&types](const uint32_t *a, int) {
        types.push_back(g_units[int16_t(a[0])][int16_t(a[1])].type());
    });
    call_c(kSite, DrawUnitInfoPanel, int16_t{kHuman}, int16_t{0});
    std::vector<GameCall> drawn;
    for (const GameCall &c : calls())
        if (c.name == "DrawUnitAt") drawn.push_back(c);
    ASSERT_EQ(drawn.size(), 10u);
    // Pictures from the unit panel's left + 2, 32 apart; a row is full 36
    // pixels before its right (four to a row in a panel 139 or 141 wide).
    const std::vector<int> u = panel(GetStatusUnitRect);
    ASSERT_GE(u[2] - u[0], 131);
    ASSERT_LE(u[2] - u[0], 162);
    const int y0 = drawn[0].args[3];
    const std::vector<std::vector<int>> cells = {
        {127, 0, 0}, {127, 1, 0},                          // stored, in the borrowed slot
        {1, 2, 0},   {2, 3, 0},   {3, 0, 32}, {4, 1, 32},  // then the companions
        {5, 2, 32},  {6, 3, 32},  {7, 0, 64}, {8, 1, 64},
    };
    std::vector<std::vector<int>> want;
    for (const std::vector<int> &c : cells) want.push_back({c[0], u[0] + 2 + 32 * c[1], c[2]});
    for (size_t k = 0; k < want.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(drawn[k].args[0], uint32_t(kHuman));
        EXPECT_EQ(int(drawn[k].args[1]), want[k][0]);
        EXPECT_EQ(int(drawn[k].args[2]), want[k][1]);
        EXPECT_EQ(int(drawn[k].args[3]) - y0, want[k][2]);
    }
    // The stored units were drawn with their types and the slot freed again.
    EXPECT_EQ(types[0], land);
    EXPECT_EQ(types[1], land);
    EXPECT_EQ(g_units[kHuman][127].type(), 0xFF);
    // A city bit where no city stands (the city is gone): no stored units,
    // only the companions.
    g_cities[0].status() = 0xFF;
    const size_t from = calls().size();
    call_c(kSite, DrawUnitInfoPanel, int16_t{kHuman}, int16_t{0});
    size_t companions = 0;
    for (const GameCall &c : calls_since(from)) {
        if (c.name != "DrawUnitAt") continue;
        EXPECT_NE(c.args[1], 127u);
        ++companions;
    }
    EXPECT_EQ(companions, 8u);
}

TEST_F(StatusWindowTest, AStackWhoseLinksNeverComeBackStopsAfterTheNationsSlots) {
    open();
    const int land = type_where(false);
    // Unit 0 leads into a ring of 1 and 2 that never returns to it.
    unit(kHuman, 0, land, 40, 20, 3, 1);
    unit(kHuman, 1, land, 40, 20, 3, 2);
    unit(kHuman, 2, land, 40, 20, 3, 1);
    watch(FR_DrawUnitAt, {2, 2, 2, 2});
    size_t from = calls().size();
    call_c(kSite, DrawUnitInfoPanel, int16_t{kHuman}, int16_t{0});
    EXPECT_EQ(names_since(from).size(), 128u);
    // A link past the nation's slots ends the walk at once.
    from = calls().size();
    g_units[kHuman][0].nextInStack() = 0xC0;
    call_c(kSite, DrawUnitInfoPanel, int16_t{kHuman}, int16_t{0});
    EXPECT_TRUE(names_since(from).empty());
}

TEST_F(StatusWindowTest, TheEndOfTurnPromptAndTheEmptyPanel) {
    open();
    record_lines();
    call_c(kSite, DrawUnitInfoPanel, int16_t{kHuman}, int16_t{128});
    const int h = lines.size() == 3 ? lines[1].y - lines[0].y : 0;
    EXPECT_GT(h, 0);
    const std::vector<int> u = panel(GetStatusUnitRect);
    const int x = u[0] + 14, y = u[1] + 14;
    EXPECT_EQ(lines, (std::vector<Line>{{text_at(0x47DD), x, y, 14},
                                        {text_at(0x47E9), x, y + h, 14},
                                        {text_at(0x47F6), x, y + 2 * h, 14}}));
    EXPECT_EQ(g_endOfTurnTextX, x);
    EXPECT_EQ(g_endOfTurnTextY, y);
    EXPECT_EQ(g_unitPanelUnit, 128);
    // No nation, or a slot whose unit is gone: the empty panel, and the
    // window's redraw repeats it.
    for (int slot : {-1, 5}) {
        SCOPED_TRACE(slot);
        record_lines();
        watch(FR_CopyPortToWindow, {4, 4, 4, 4});
        const int16_t nation = slot < 0 ? int16_t{-1} : int16_t{kHuman};
        const size_t from = calls().size();
        call_c(kSite, DrawUnitInfoPanel, nation, int16_t{5});
        EXPECT_TRUE(lines.empty());
        EXPECT_EQ(names_since(from), std::vector<std::string>{"CopyPortToWindow"});
        EXPECT_EQ(g_unitPanelZan, nation);
        EXPECT_EQ(g_unitPanelUnit, 5);
        call_c(kSite, RedrawStatusWindow, g_statusWindowPort.addr);
        EXPECT_TRUE(lines.empty());
    }
}

TEST_F(StatusWindowTest, ThePopulationNewsComesOnceForEachNewStep) {
    open();
    const std::string start =
        text_at(0x16F4) + read_text(g_zanAdjectives[kHuman].addr) + text_at(0x1713);
    // The news dialog's portrait, on the advisors the start-up loads.
    call_c(kSite, LoadAdvisors);
    std::vector<std::string> news;
    std::vector<int> pictures;
    bool answered = true;
    watch(FR_ShowTextDialog, {4, 2, 2}, [&](const uint32_t *a, int) {
        news.push_back(read_text(a[0]));
        pictures.push_back(g_messagePicture);
        answered = false;
    });
    // The player reads the news and goes on with Return.
    watch(FR_ProcessKeyboardMessage, {4}, [&](const uint32_t *, int) {
        if (answered) return;
        answered = true;
        call_c(kSite, EnqueueKey, int16_t{13});
    });
    struct Case {
        const char *what;
        std::vector<int> sizes;  // the human's cities
        int milestone, post_load, disabled;
        std::string news;  // "" for none
        int milestone_after;
    };
    const Case cases[] = {
        {"9 people", {3, 2}, 0, 0, 0, "", 0},
        {"10 people", {4}, 0, 0, 0, start + "1" + text_at(0x172B), 1},
        {"15 people after 10", {5}, 1, 0, 0, "", 1},
        {"100 people after 99",
         {13, 3, 2},
         9,
         0,
         0,
         start + "1" + text_at(0x1728) + text_at(0x172B),
         10},
        {"falling: the milestone stays", {2}, 5, 0, 0, "", 5},
        {"just loaded (-2)", {4}, 0, -2, 0, "", 1},
        {"just loaded (-3)", {13, 3, 2}, 9, -3, 0, "", 10},
        {"the news turned off", {4}, 0, 0, 1, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        cities_of(c.sizes);
        g_populationMilestone = int16_t(c.milestone);
        g_postLoadTurnState = int16_t(c.post_load);
        g_disablePopulationNews = int16_t(c.disabled);
        news.clear();
        pictures.clear();
        call_c(kSite, DrawStatusZanPanels);
        EXPECT_EQ(news,
                  c.news.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.news});
        EXPECT_EQ(pictures, c.news.empty() ? std::vector<int>{} : std::vector<int>{4});
        EXPECT_EQ(g_populationMilestone, c.milestone_after);
    }
}

TEST_F(StatusWindowTest, ThePeaceBarAndTheSigns) {
    open();
    struct Case {
        int peace, warming, progress;
        int bar;                  // its length, 0 for none
        std::vector<int> shapes;  // status icons drawn: research, then warming
    };
    // Research cost with 3 advances known, bonus 0, level 0, before year 0:
    // 3 x 6 + 1 = 19; the stage is 4 x progress / 19.
    const Case cases[] = {
        {1, 0, 0, 0, {0}},       {2, 1, 5, 6, {1, 4}},
        {10, 4, 10, 30, {2, 5}}, {100, 11, 15, -1, {3, 6}},  // as long as the panel allows
        {0, 12, 200, 0, {3, 7}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.peace);
        g_peaceTurns = int16_t(c.peace);
        g_globalWarmingLevel = int16_t(c.warming);
        g_zanTechCount[kHuman] = 3;
        g_researchCostLeaderBonus = 0;
        g_difficultyLevel = 0;
        g_gameYear = -100;
        g_zanResearchProgress[kHuman] = int16_t(c.progress);
        watch(FR_DrawTile, {2, 4, 2, 2, 2});
        const size_t from = calls().size();
        call_c(kSite, DrawStatusZanPanels);
        std::vector<int> shapes;
        for (const GameCall &k : calls_since(from))
            if (k.name == "DrawTile")
                for (int s = 0; s < 8; ++s)
                    if (k.args[0] == g_statusIconShapes[s]) shapes.push_back(s);
        EXPECT_EQ(shapes, c.shapes);
        // The bar: white pixels along the palace panel's top, from 3 pixels
        // in to 3 before the inside of its right edge.
        const std::vector<int> p = panel(GetStatusPalaceRect);
        int white = 0;
        const auto [sx, sy] = to_screen(g_statusWindowPort.window(), p[0] + 3, p[1] + 2);
        for (int x = 0; x < p[2] - p[0] - 6 + 1; ++x)
            if (w16_screen()[size_t(sy) * size_t(w16_screen_w) + size_t(sx + x)] ==
                g_egaToSystemColor[15])
                ++white;
        EXPECT_EQ(white, c.bar < 0 ? p[2] - p[0] - 6 : c.bar);
    }
}

}  // namespace status_window_test_cpp
