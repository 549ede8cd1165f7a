// The city screen's window: what its procedure records of keys, clicks and
// the buttons' commands; the pump's filter, its repaint and the button ids
// it gives; the buttons' creation and drawing (the arrows' rows, pressed and
// greyed, and the three buttons as the screen shows them, golden).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_wnd.h"
#include "tests/game/cities/screen_kit.h"
#include "tests/game/tile_kit.h"

namespace screen_window_test_cpp {

using namespace gv;

constexpr uint16_t kWmChar = 0x0102, kWmCommand = 0x0111, kWmMouseMove = 0x0200,
                   kWmLButtonDown = 0x0201, kWmLButtonUp = 0x0202, kWmPaint = 0x000F;
constexpr int16_t kGwlWndProc = -4;
constexpr int kKeyQueueRoom = 10;

class ScreenWindowTest : public ScreenKit {
  protected:
    void SetUp() override {
        ScreenKit::SetUp();
        // The procedure installed as the screen installs it.
        w16_SetWindowLong(window, kGwlWndProc, int32_t(FR_CityScreenWndProc.address));
        g_keyQueueCount = 0;
        g_dialogResult = 0;
    }
    uint32_t proc(uint16_t message, uint16_t wparam, uint32_t lparam) {
        return call_pascal(kSite, CityScreenWndProc, window, message, wparam, lparam);
    }
    int16_t pump() {
        const uint32_t result = words(1);
        mem_wr16(result, 0x7777);
        EXPECT_EQ(call_c(kSite, PumpCityScreenMessage, port, result), 1);
        return int16_t(mem_rd16(result));
    }
    std::vector<int16_t> queued() const {
        std::vector<int16_t> out;
        for (int i = 0; i < g_keyQueueCount; ++i) out.push_back(g_keyQueue[i]);
        return out;
    }
};

// Return and space press the exit button; another key is queued as it
// came, and lost once ten wait.
TEST_F(ScreenWindowTest, KeysAndTheExitButton) {
    for (uint16_t key : {uint16_t{13}, uint16_t{32}}) {
        g_dialogResult = 0;
        EXPECT_EQ(proc(kWmChar, key, 0), 0u);
        EXPECT_EQ(g_dialogResult, 1);
        EXPECT_TRUE(queued().empty());
    }
    std::vector<int16_t> want;
    for (int k = 0; k < kKeyQueueRoom + 2; ++k) {
        const uint16_t key = uint16_t('a' + k);
        EXPECT_EQ(proc(kWmChar, key, 0), 0u);
        if (k < kKeyQueueRoom) want.push_back(int16_t(key));
    }
    EXPECT_EQ(queued(), want);
    EXPECT_EQ(g_dialogResult, 1);
}

// The buttons' commands, and one that is not theirs.
TEST_F(ScreenWindowTest, TheButtonsCommands) {
    struct Case {
        uint16_t id;
        int result;
        uint32_t answer;
    };
    for (const Case k :
         {Case{150, 1, 1}, Case{151, 2, 1}, Case{152, 3, 1}, Case{153, 0, 0}, Case{149, 0, 0}}) {
        SCOPED_TRACE(k.id);
        g_dialogResult = 0;
        EXPECT_EQ(proc(kWmCommand, k.id, 0), k.answer);
        EXPECT_EQ(g_dialogResult, k.result);
    }
}

// A press and a release: the client point in logical units (x 10 / 16 in
// 16 bits without sign: a point beyond 6553 wraps), the window, the button
// flags.
TEST_F(ScreenWindowTest, PressesAndReleasesInLogicalUnits) {
    struct Case {
        uint16_t message;
        int x, y, lx, ly, down;
    };
    for (const Case k :
         {Case{kWmLButtonDown, 511, 319, 319, 199, 1}, Case{kWmLButtonUp, 16, 8, 10, 5, 0},
          Case{kWmLButtonDown, 0, 1, 0, 0, 1}, Case{kWmLButtonDown, 7000, 6554, 279, 0, 1}}) {
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y));
        g_mouseHwnd = 0;
        g_mouseAnyButtonDown = int16_t(1 - k.down);
        g_mouseButtonDown = int16_t(1 - k.down);
        EXPECT_EQ(proc(k.message, 0, uint32_t(k.y) << 16 | uint32_t(k.x)), 0u);
        EXPECT_EQ(g_mouseX, k.lx);
        EXPECT_EQ(g_mouseY, k.ly);
        EXPECT_EQ(g_mouseHwnd, window);
        EXPECT_EQ(g_mouseAnyButtonDown, k.down);
        EXPECT_EQ(g_mouseButtonDown, k.down);
    }
    watch(FR_SetGameCursor, {2});
    EXPECT_EQ(proc(kWmMouseMove, 0, 0), 0u);
    EXPECT_EQ(calls(), (std::vector<GameCall>{{"SetGameCursor", {129}}}));
}

// The pump: one message at a time; Return gives the exit button's id, the
// buttons' commands theirs, nothing 0; a message of an unrelated window is
// removed and never handled; a message of no window is handled.
TEST_F(ScreenWindowTest, ThePumpsFilterAndResult) {
    const uint16_t other = add_window({600, 0, 700, 100});
    w16_SetWindowLong(other, kGwlWndProc, int32_t(FR_CityScreenWndProc.address));
    EXPECT_EQ(pump(), 0);
    w16_queue_post(other, kWmChar, 'x', 0);
    EXPECT_EQ(pump(), 0);
    EXPECT_TRUE(queued().empty());
    w16_queue_post(window, kWmChar, 'y', 0);
    EXPECT_EQ(pump(), 0);
    EXPECT_EQ(queued(), std::vector<int16_t>{'y'});
    w16_queue_post(window, kWmChar, 13, 0);
    EXPECT_EQ(pump(), 150);
    w16_queue_post(window, kWmCommand, 152, 0);
    watch(FR_HandleMenuCommand, {2, 4});
    EXPECT_EQ(pump(), 152);
    // A command the pump retrieved also goes to the menu's handler.
    EXPECT_EQ(calls(), (std::vector<GameCall>{{"HandleMenuCommand", {152, 0}}}));
    w16_queue_post(window, kWmCommand, 151, 0);
    EXPECT_EQ(pump(), 151);
    // Nothing left of the unrelated window's key.
    EXPECT_EQ(pump(), 0);
    EXPECT_EQ(queued(), std::vector<int16_t>{'y'});
}

// A paint of the screen's window copies the picture and draws the buttons.
TEST_F(ScreenWindowTest, APaintOfTheScreenRepaintsIt) {
    watch(FR_PaintCityScreenWindow, {4});
    watch(FR_CopyPortToWindow, {4, 4, 4, 4});
    watch(FR_DrawArrowButton, {2, 4, 4, 2, 2});
    watch(FR_DrawExitButton, {2, 4, 4, 2});
    w16_queue_post(window, kWmPaint, 0, 0);
    pump();
    EXPECT_EQ(call_names(),
              (std::vector<std::string>{"PaintCityScreenWindow", "CopyPortToWindow",
                                        "DrawArrowButton", "DrawArrowButton", "DrawExitButton"}));
}

// Only the up and down buttons have a flag.
TEST_F(ScreenWindowTest, TheScrollFlags) {
    struct Case {
        int id, flag, up, down;
    };
    g_cityScrollUpDisabled = 0;
    g_cityScrollDownDisabled = 0;
    for (const Case k : {Case{150, 1, 0, 0}, Case{151, 1, 1, 0}, Case{152, 5, 1, 5},
                         Case{151, 0, 0, 5}, Case{153, 1, 0, 5}}) {
        call_c(kSite, SetCityScrollButtonDisabled, int16_t(k.id), int16_t(k.flag));
        EXPECT_EQ(g_cityScrollUpDisabled, k.up) << k.id;
        EXPECT_EQ(g_cityScrollDownDisabled, k.down) << k.id;
    }
}

// An arrow button 15 pixels high: 8 rows, row i 2i pixels wide about the
// centre, up or down; pressed one pixel lower and further right; black, or
// grey while its scroll is disabled.
TEST_F(ScreenWindowTest, TheArrowsRows) {
    struct Case {
        int kind, pressed, up_off, down_off;
        bool grey;
    };
    for (const Case k : {Case{1, 0, 0, 0, false}, Case{2, 0, 0, 0, false}, Case{1, 1, 0, 0, false},
                         Case{2, 1, 0, 0, false}, Case{1, 0, 1, 0, true}, Case{2, 0, 0, 1, true},
                         Case{2, 0, 1, 0, false}, Case{3, 0, 0, 0, true}}) {
        SCOPED_TRACE("kind " + std::to_string(k.kind) + " pressed " + std::to_string(k.pressed));
        g_cityScrollUpDisabled = int16_t(k.up_off);
        g_cityScrollDownDisabled = int16_t(k.down_off);
        const TestPort p =
            new_port(make_pixels(40, 15, [](int, int) { return kBack; }), false, true);
        call_c(kSite, DrawArrowButton, p.port.dc().get(), ByVal<8>{put_rect({0, 0, 40, 15})},
               int16_t(k.kind), int16_t(k.pressed));
        const Pixels got = port_bitmap(p);
        const uint8_t face = got.at(8, 5), black = got.at(0, 0);
        std::set<std::pair<int, int>> want, seen;
        const int q = k.pressed, cx = 20 + q, cy = 7 + q;
        for (int i = 0; i < 8; ++i) {
            const int row = k.kind == 1 ? cy - 4 + i : cy + 4 - i;
            for (int x = cx - i; x < cx + i; ++x) want.insert({x, row});
        }
        uint8_t colour = face;
        for (int y = 3; y < 12 + q; ++y)
            for (int x = 5; x < 35; ++x)
                if (got.at(x, y) != face) {
                    seen.insert({x, y});
                    colour = got.at(x, y);
                }
        EXPECT_EQ(seen, want);
        if (k.grey) {
            EXPECT_NE(colour, black);
        } else {
            EXPECT_EQ(colour, black);
        }
    }
}

// What a button draws when Windows asks: the whole button or a change of
// selection, pressed while selected; nothing for a change of focus or
// another id.
TEST_F(ScreenWindowTest, DrawingAsked) {
    watch(FR_DrawArrowButton, {2, 4, 4, 2, 2});
    watch(FR_DrawExitButton, {2, 4, 4, 2});
    watch(FR_DrawButtonBevel, {2, 4, 4, 2});
    const TestPort p = new_port(make_pixels(40, 20, [](int, int) { return kBack; }), false, true);
    struct Case {
        int id, action, state;
        std::vector<std::string> names;
        int pressed;
    };
    const std::vector<Case> cases = {
        {152, 1, 0, {"DrawArrowButton", "DrawButtonBevel"}, 0},
        {151, 2, 1, {"DrawArrowButton", "DrawButtonBevel"}, 1},
        {150, 3, 0x11, {"DrawExitButton", "DrawButtonBevel"}, 1},
        {150, 4, 1, {}, 0},
        {149, 1, 0, {}, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.id);
        const uint32_t item = take(26);
        mem_wr16(fp_add(item, 0), 4);
        mem_wr16(fp_add(item, 2), uint16_t(k.id));
        mem_wr16(fp_add(item, 6), uint16_t(k.action));
        mem_wr16(fp_add(item, 8), uint16_t(k.state));
        mem_wr16(fp_add(item, 12), p.port.dc());
        const uint32_t rect = put_rect({0, 0, 40, 20});
        mem_write_bytes(fp_add(item, 14), bytes_at(rect, 8).data(), 8);
        const size_t before = calls().size();
        call_c(kSite, OnCityButtonDrawItem, item);
        std::vector<std::string> names;
        for (size_t i = before; i < calls().size(); ++i) names.push_back(calls()[i].name);
        EXPECT_EQ(names, k.names);
        if (!names.empty()) {
            EXPECT_EQ(int16_t(calls().back().args.back()), k.pressed);
        }
    }
}

// The buttons made as the screen makes them: children of its window at
// their rectangles with their ids; destroyed again.
TEST_F(ScreenWindowTest, OwnerDrawnButtonsAreMadeAndDestroyed) {
    const uint16_t b = uint16_t(
        call_c(kSite, CreateOwnerDrawButton, port, put_rect({340, 149, 425, 164}), ds(0x038E),
               int16_t{152}, int16_t{0}, int16_t{0}, int16_t{1}, int16_t{0x800}, int16_t{1}));
    ASSERT_NE(b, 0);
    EXPECT_NE(w16_IsChild(window, b), 0);
    EXPECT_EQ(w16_GetDlgCtrlID(b), 152);
    call_c(kSite, DestroyButtonWindow, b);
    EXPECT_EQ(w16_IsChild(window, b), 0);
}

// The three buttons as the screen shows them, the up arrow greyed.
TEST_F(ScreenWindowTest, TheThreeButtons) {
    g_cityScrollUpDisabled = 1;
    g_cityScrollDownDisabled = 0;
    call_c(kSite, DrawCityScreenButtons, port);
    EXPECT_TRUE(golden("city_screen_buttons", screen_picture(200, 140, kW, 190)));
}

}  // namespace screen_window_test_cpp
