// The world's creation: the title menu's choice as the four parameters and
// the map generated, and the customise dialog's keys: Return accepts,
// Escape cancels (the dialog's own commands, not a row of the table), and a
// row's choice is taken into the parameters.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_wnd.h"
#include "tests/game/map/map_kit.h"
#include "tests/game/newgame_kit.h"

namespace world_test_cpp {

using namespace gv;

constexpr uint32_t kWorldTemplate = 143;
constexpr uint16_t kWmKeyDown = 0x0100;
constexpr uint16_t kWmCommand = 0x0111;
constexpr uint16_t kVkReturn = 0x0D;
constexpr uint16_t kVkEscape = 0x1B;
constexpr uint16_t kWmChar = 0x0102;
constexpr uint16_t kWmMouseMove = 0x0200;
constexpr uint16_t kWmLButtonDown = 0x0201;
constexpr uint16_t kWmLButtonUp = 0x0202;
constexpr uint16_t kMouseOverItem = 0x0401;
constexpr int16_t kGwlWndProc = -4;

class WorldTest : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        add_new_game_doubles(world, [this](const char *name, NewGameDoubleFn fn) {
            add_double(name, std::move(fn));
        });
        prepare_dialogs();
        ASSERT_EQ(call_c(kSite, RegisterRandomControlClasses, g_hInstance.get()), 1);
        ASSERT_EQ(open_game_files(), std::vector<int16_t>(5, 0));
        // The parameters the world is made with.
        watch(FR_GenerateWorldMap, {2}, [this](const uint32_t *, int) {
            made.push_back(
                {g_worldParams[0], g_worldParams[1], g_worldParams[2], g_worldParams[3]});
        });
        from = calls().size();
        port_out = 0;
        posted = false;
        // Once the dialog is open, what the player does goes to it.
        watch(
            FR_GR_DialogOpen, {2, 2, 4},
            [this](const uint32_t *a, int) {
                if (a[0] == kWorldTemplate) port_out = a[2];
            },
            [this] {
                if (port_out == 0 || posted) return;
                posted = true;
                const uint16_t dialog = WindowPort{mem_rd32(port_out)}.window();
                for (const Input &i : inputs)
                    if (i.command != 0)
                        w16_queue_post(dialog, kWmCommand, i.command, 0);
                    else
                        w16_queue_post_key(dialog, kWmKeyDown, i.key, 0,
                                           i.key == kVkReturn ? 13 : 27);
            });
    }
    struct Input {
        uint16_t key;      // a key-down, or
        uint16_t command;  // a command the dialog's controls send
    };
    std::vector<Input> inputs;
    std::vector<std::vector<int16_t>> made;
    uint32_t port_out = 0;
    bool posted = false;
    size_t from = 0;
    NewGameWorld world;
};

TEST_F(WorldTest, TheTitlesChoiceMakesItsWorld) {
    struct Case {
        int16_t choice;
        std::vector<GameCall> generated;
        std::vector<int16_t> params;
    };
    // The dialog's parameters before: 0, 2, 0, 2.
    const std::vector<Case> cases = {
        {0, {{"GenerateWorldMap", {0}}}, {1, 1, 1, 1}},
        {2, {{"GenerateWorldMap", {1}}}, {1, 1, 1, 1}},
        {3, {{"GenerateWorldMap", {0}}}, {0, 2, 0, 2}},
        {1, {}, {0, 2, 0, 2}},
        {4, {}, {0, 2, 0, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.choice);
        TearDown();
        SetUp();
        const int16_t before[4] = {0, 2, 0, 2};
        for (int r = 0; r < 4; ++r) g_worldParams[r] = before[r];
        g_mainMenuChoice = c.choice;
        EXPECT_EQ(call_c(kSite, BeginWorldCreation), 1);
        std::vector<GameCall> generated;
        for (size_t i = from; i < calls().size(); ++i)
            if (calls()[i].name == "GenerateWorldMap") generated.push_back(calls()[i]);
        EXPECT_EQ(generated, c.generated);
        if (!c.generated.empty()) {
            EXPECT_EQ(made.back(), c.params) << "at the generation";
        }
    }
}

TEST_F(WorldTest, ChoicesAreTakenReturnAcceptsAndEscapeCancels) {
    struct Case {
        const char *what;
        std::vector<Input> inputs;
        int16_t result;
        std::vector<int16_t> params;
    };
    // The dialog sets the four parameters to 1 when it opens.
    const std::vector<Case> cases = {
        {"Return at once", {{kVkReturn, 0}}, 0, {1, 1, 1, 1}},
        {"Escape at once", {{kVkEscape, 0}}, 1, {1, 1, 1, 1}},
        // Row r's choice v is item 803 + 4r + v.
        {"two choices, then Return",
         {{0, 803}, {0, 803 + 4 * 3 + 2}, {kVkReturn, 0}},
         0,
         {0, 1, 1, 2}},
        {"a choice, then Escape: the choice stays",
         {{0, 803 + 4 + 2}, {kVkEscape, 0}},
         1,
         {1, 2, 1, 1}},
        {"the same choice again", {{0, 804}, {0, 804}, {0, 101}}, 0, {1, 1, 1, 1}},
        {"a command not of the dialog, then the cancel button",
         {{0, 5}, {0, 102}},
         1,
         {1, 1, 1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        for (int r = 0; r < 4; ++r) g_worldParams[r] = 0;
        inputs = c.inputs;
        EXPECT_EQ(call_c(kSite, CustomizeWorldDialog, g_worldParams.addr), c.result);
        std::vector<int16_t> params;
        for (int r = 0; r < 4; ++r) params.push_back(g_worldParams[r]);
        EXPECT_EQ(params, c.params);
    }
}

// A row's title gives that row's help; the whole dialog is drawn again and
// the choices stay as they were.
TEST_F(WorldTest, ARowsTitleShowsItsHelpAndTheChoicesStay) {
    constexpr uint16_t kReturnChar = 13;
    std::vector<uint32_t> labels;
    watch(
        FR_ShowHelpNote, {4},
        [&](const uint32_t *a, int) {
            labels.push_back(a[0]);
            // The note is read and put away with Return.
            w16_queue_post_key(0, kWmChar, kReturnChar, 0, 0);
        },
        [&] {
            // After the help the player accepts.
            w16_queue_post(WindowPort{mem_rd32(port_out)}.window(), kWmCommand, 101, 0);
        });
    std::vector<int16_t> titles;
    watch(FR_DrawIndStringInRect, {2, 2, 4, 2, 2}, [&](const uint32_t *a, int) {
        if (a[1] % 4 == 0) titles.push_back(int16_t(a[1]));
    });
    // Row 2's first choice, then row 1's title.
    inputs = {{0, 803 + 4 * 2}, {0, 803 + 4 * 1 + 3}};
    EXPECT_EQ(call_c(kSite, CustomizeWorldDialog, g_worldParams.addr), 0);
    EXPECT_EQ(labels, (std::vector<uint32_t>{ds(0x2E28)}));
    // The titles drawn when the dialog opens and again after the help.
    EXPECT_EQ(titles, (std::vector<int16_t>{4, 8, 12, 16, 4, 8, 12, 16}));
    std::vector<int16_t> params;
    for (int r = 0; r < 4; ++r) params.push_back(g_worldParams[r]);
    EXPECT_EQ(params, (std::vector<int16_t>{1, 1, 0, 1}));
}

// The dialog's procedure on its own, over the open dialog: keys, presses and
// releases (the point in the dialog's client coordinates), the help cursor.
class WorldProcTest : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        const uint32_t out = block(4);
        ASSERT_EQ(call_c(kSite, GR_DialogOpen, int16_t{143}, int16_t{1}, out), 0);
        dialog = WindowPort{mem_rd32(out)}.window();
        // Off the screen's corner, so that screen and client points differ.
        ASSERT_NE(centre(803), screen_centre(803));
        // The procedure installed as the dialog installs it: the commands
        // the keys send come back to it.
        w16_SetWindowLong(dialog, kGwlWndProc, int32_t(FR_CustomizeWorldWndProc.address));
        watch(FR_SetGameCursor, {2});
        watch(FR_EnqueueKey, {2});
        g_customizeDlgCommand = 0;
        g_customizePressedItem = 0;
        g_customizeHelpCursor = 0;
    }
    uint32_t proc(uint16_t message, uint16_t wparam, uint32_t lparam) {
        return call_pascal(kSite, CustomizeWorldWndProc, dialog, message, wparam, lparam);
    }
    // An item's centre, in the dialog's client coordinates and on the screen.
    uint32_t screen_centre(uint16_t id) const {
        const uint32_t r = block(8);
        w16_GetWindowRect(w16_GetDlgItem(dialog, int16_t(id)), r);
        const RectRecord rect{r};
        const int16_t x = int16_t((rect.left() + rect.right()) / 2);
        const int16_t y = int16_t((rect.top() + rect.bottom()) / 2);
        return uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16;
    }
    uint32_t centre(uint16_t id) const {
        const uint32_t p = block(4);
        mem_wr32(p, screen_centre(id));
        w16_ScreenToClient(dialog, p);
        return mem_rd32(p);
    }
    uint16_t dialog = 0;
};

TEST_F(WorldProcTest, APressBecomesACommandOnlyWhenReleasedOnTheSameItem) {
    struct Case {
        const char *what;
        uint16_t down, up;
        int16_t command;
    };
    const Case cases[] = {
        {"the same choice", 809, 809, 809},
        {"a row's title", 814, 814, 814},
        {"pressed on one, released on another", 805, 804, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_customizeDlgCommand = 0;
        EXPECT_EQ(proc(kWmLButtonDown, 1, centre(c.down)), 0u);
        EXPECT_EQ(g_customizePressedItem, c.down);
        EXPECT_EQ(proc(kWmLButtonUp, 0, centre(c.up)), 0u);
        EXPECT_EQ(g_customizeDlgCommand, c.command);
        EXPECT_EQ(g_customizePressedItem, 0);
    }
}

TEST_F(WorldProcTest, KeysCommandsAndTheHelpCursor) {
    EXPECT_EQ(proc(kWmChar, 27, 0), 0u);
    EXPECT_EQ(g_customizeDlgCommand, 102);
    EXPECT_EQ(proc(kWmChar, 13, 0), 0u);
    EXPECT_EQ(g_customizeDlgCommand, 101);
    EXPECT_EQ(proc(kWmCommand, 811, 0), 0u);
    EXPECT_EQ(g_customizeDlgCommand, 811);
    EXPECT_EQ(proc(kWmChar, 'k', 0), 0u);
    EXPECT_EQ(g_customizeDlgCommand, 811);
    // Over a choice nothing changes; over a row's title the help cursor
    // shows until the mouse moves on.
    proc(kMouseOverItem, 805, 0);
    EXPECT_EQ(g_customizeHelpCursor, 0);
    proc(kMouseOverItem, 810, 0);
    EXPECT_EQ(g_customizeHelpCursor, 1);
    proc(kMouseOverItem, 814, 0);
    proc(kWmMouseMove, 0, 0);
    EXPECT_EQ(g_customizeHelpCursor, 0);
    std::vector<GameCall> seen;
    for (const GameCall &c : calls())
        if (c.name == "EnqueueKey" || c.name == "SetGameCursor") seen.push_back(c);
    EXPECT_EQ(seen,
              (std::vector<GameCall>{
                  {"EnqueueKey", {'k'}}, {"SetGameCursor", {134}}, {"SetGameCursor", {129}}}));
}

}  // namespace world_test_cpp
