// The shell's main road: the key queue and the pumps (keys, accelerators,
// the pending menu command), the menu bar's commands and items, the
// preferences file, the game's raster fonts, and the waits for a key or a
// click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "platform/host/host.h"
#include "platform/vm/vm_xlat.h"
#include "platform/w16/gdi/gdi_font.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/kernel/kernel_global.h"
#include "platform/w16/kernel/w16_clock.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_dlg.h"
#include "platform/w16/user/user_menu.h"
#include "platform/w16/user/user_misc.h"
#include "platform/w16/user/user_wnd.h"
#include "platform/w16/user/user_wnd_int.h"
#include "rt/rt_dir.h"
#include "tests/fixtures/font_writer.h"
#include "tests/fixtures/game_folder.h"
#include "tests/fixtures/resource_content.h"
#include "tests/game/box_log.h"
#include "tests/game/map/side_windows_env.h"
#include "tests/game/newgame_kit.h"
#include "tests/game/shell_kit.h"

namespace shell_main_test_cpp {

using namespace gv;

constexpr uint16_t kInstance = 0x1422;
constexpr uint16_t kWmKeyUp = 0x0101;
constexpr uint16_t kWmQuit = 0x0012;
constexpr uint16_t kVkF1 = 0x70;
constexpr uint16_t kMfGrayed = 1;
constexpr uint16_t kMfChecked = 8;
constexpr uint16_t kMkLButton = 1;
constexpr uint16_t kMbIconHand = 0x10;
constexpr int16_t kBlackBrush = 4;
// The Orders keys and the show/hide words of the generator's string lists.
constexpr uint16_t kOrderKeysList = 152;
constexpr uint16_t kLabelList = 136;

class ShellMainTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        g_hInstance = kInstance;
        ASSERT_EQ(open_game_files(), std::vector<int16_t>(5, 0));
    }
    // A window of the main class that InitApplication registers, with menu
    // 128 and the accelerators 128, standing for the map window: its
    // procedure, WdwMapProc, records a WM_COMMAND as the pending command.
    // The map's and the side windows' data blocks are there, hidden.
    uint16_t open_map_window() {
        call_c(kSite, InitApplication, kInstance, uint16_t{0});
        const uint16_t hwnd = w16_CreateWindow(g_lpszMainWndClass, 0, WS_OVERLAPPED | WS_VISIBLE, 0,
                                               0, 448, 400, 0, 0, kInstance, 0);
        EXPECT_NE(hwnd, 0);
        EXPECT_NE(w16_GetMenu(hwnd), 0);
        g_mapWindowPort.window() = hwnd;
        open_hidden_map_windows();
        g_hAccel = w16_LoadAccelerators(kInstance, 128);
        EXPECT_NE(g_hAccel, 0);
        return hwnd;
    }
    // The keys in the game's key queue, oldest first.
    static std::vector<int16_t> queued() {
        std::vector<int16_t> keys;
        for (int16_t i = 0; i < g_keyQueueCount; ++i) keys.push_back(g_keyQueue[i]);
        return keys;
    }
    // Every keyboard message handed to the keyboard pump until it gives 0.
    static int drain_keyboard(uint32_t msg) {
        int taken = 0;
        while (call_c(kSite, ProcessKeyboardMessage, msg) != 0) ++taken;
        return taken;
    }
    static std::string order_keys() { return game_string_list(kOrderKeysList)[18]; }
};

TEST_F(ShellMainTest, TheKeyQueueKeepsTenKeysInOrderAndDropsTheEleventh) {
    for (int16_t k = 1; k <= 11; ++k) call_c(kSite, EnqueueKey, static_cast<int16_t>(100 + k));
    EXPECT_EQ(g_keyQueueCount, 10);
    for (int16_t k = 1; k <= 10; ++k) EXPECT_EQ(call_c(kSite, GetQueuedKey), 100 + k);
    EXPECT_EQ(call_c(kSite, GetQueuedKey), 0);
    EXPECT_EQ(g_keyQueueCount, 0);
    // A key taken from the middle of the traffic keeps the order of the rest.
    call_c(kSite, EnqueueKey, int16_t{-2});
    call_c(kSite, EnqueueKey, int16_t{369});
    EXPECT_EQ(call_c(kSite, DequeueKey), -2);
    call_c(kSite, EnqueueKey, int16_t{'a'});
    EXPECT_EQ(queued(), (std::vector<int16_t>{369, 'a'}));
}

TEST_F(ShellMainTest, TheKeyboardPumpQueuesDigitsAndCharactersAndDispatchesTheRest) {
    const uint16_t w = add_window({10, 10, 100, 100});
    const uint32_t msg = take(MsgRecord::kSize);
    struct Case {
        const char *what;
        uint16_t message, vk, character;
        std::vector<int16_t> want;
    };
    const Case cases[] = {
        {"Home", win16::WM_KEYDOWN, 0x24, 0, {'7'}},
        {"Page Up", win16::WM_KEYDOWN, 0x21, 0, {'9'}},
        {"Left", win16::WM_KEYDOWN, 0x25, 0, {'4'}},
        {"Down", win16::WM_KEYDOWN, 0x28, 0, {'2'}},
        {"a letter: its character once", win16::WM_KEYDOWN, 'G', 'g', {'g'}},
        {"Return", win16::WM_KEYDOWN, 0x0D, 0x0D, {0x0D}},
        {"F1 without a map window", win16::WM_KEYDOWN, kVkF1, 0, {}},
        {"a key-up", kWmKeyUp, 0x24, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_keyQueueCount = 0;
        // A key with a character keeps it for TranslateMessage; the others
        // come as plain input.
        ASSERT_EQ(c.character != 0 ? w16_queue_post_key(w, c.message, c.vk, 0, c.character)
                                   : w16_queue_post_input(w, c.message, c.vk, 0, 0, 0),
                  0);
        EXPECT_GE(drain_keyboard(msg), 1);
        EXPECT_EQ(queued(), c.want);
    }
}

TEST_F(ShellMainTest, AnAcceleratorRunsItsCommandOnceAndAGreyedOneNothing) {
    const uint16_t map = open_map_window();
    watch(FR_HandleMenuCommand, {2, 4});
    const uint32_t msg = take(MsgRecord::kSize);
    // F1 is Orders item 301: its key letter goes into the queue, and the
    // keyboard loop ends (0).
    ASSERT_EQ(w16_queue_post_input(map, win16::WM_KEYDOWN, kVkF1, 0, 0, 0), 0);
    EXPECT_EQ(call_c(kSite, ProcessKeyboardMessage, msg), 0);
    EXPECT_EQ(queued(), (std::vector<int16_t>{static_cast<int16_t>(order_keys()[0])}));
    EXPECT_EQ(g_pendingCommand, 0) << "handed over and cleared";
    // F2's item greyed: its accelerator gives 1 without a command, and the
    // command of F1 does not run again.
    w16_EnableMenuItem(w16_GetMenu(map), 302, kMfGrayed);
    ASSERT_EQ(w16_queue_post_input(map, win16::WM_KEYDOWN, kVkF1 + 1, 0, 0, 0), 0);
    EXPECT_EQ(call_c(kSite, ProcessKeyboardMessage, msg), 0);
    std::vector<GameCall> commands;
    for (const GameCall &c : calls())
        if (c.name == "HandleMenuCommand") commands.push_back(c);
    // The command's lParam is the accelerator's (high word 1).
    EXPECT_EQ(commands, (std::vector<GameCall>{{"HandleMenuCommand", {301, 0x0001'0000}}}));
    EXPECT_EQ(g_keyQueueCount, 1);
}

// A command the general pump handed over is not pending any more: neither
// the keyboard pump after it nor the command's own loop (the quit question's
// menu box) runs it again when a greyed item's accelerator comes.
TEST_F(ShellMainTest, AGreyedAcceleratorNeverRunsACommandTheGeneralPumpHandedOver) {
    const uint16_t map = open_map_window();
    w16_EnableMenuItem(w16_GetMenu(map), 302, kMfGrayed);
    watch(FR_HandleMenuCommand, {2, 4});
    const uint32_t msg = take(MsgRecord::kSize);
    // F1 through the general pump, then the greyed F2 through the keyboard pump.
    ASSERT_EQ(w16_queue_post_input(map, win16::WM_KEYDOWN, kVkF1, 0, 0, 0), 0);
    EXPECT_EQ(call_c(kSite, PumpOneMessage), 1);
    ASSERT_EQ(w16_queue_post_input(map, win16::WM_KEYDOWN, kVkF1 + 1, 0, 0, 0), 0);
    EXPECT_EQ(call_c(kSite, ProcessKeyboardMessage, msg), 0);
    // The quit question from the menu; while it is up the greyed F2 comes,
    // then Return (play on) for every box that is up.
    int passes = 0;
    watch(FR_ProcessKeyboardMessage, {4}, [&](const uint32_t *, int) {
        ++passes;
        if (passes == 20) w16_queue_post_input(map, win16::WM_KEYDOWN, kVkF1 + 1, 0, 0, 0);
        if (passes % 40 == 0) call_c(kSite, EnqueueKey, int16_t{13});
    });
    ASSERT_EQ(w16_queue_post(map, win16::WM_COMMAND, 115, 0), 0);
    EXPECT_EQ(call_c(kSite, PumpOneMessage), 1);
    std::vector<int64_t> ids;
    for (const GameCall &c : calls())
        if (c.name == "HandleMenuCommand") ids.push_back(c.args[0]);
    EXPECT_EQ(ids, (std::vector<int64_t>{301, 115}));
    EXPECT_EQ(g_quitRequested, 0);
    EXPECT_EQ(g_pendingCommand, 0);
}

TEST_F(ShellMainTest, TheGeneralPumpHandsOverTheCommandAnAcceleratorLeftPending) {
    const uint16_t map = open_map_window();
    // A command pending from before is forgotten at the start of a pump.
    g_pendingCommand = 1;
    g_pendingCommandId = 701;
    cpu.ax = 0x3300;
    EXPECT_EQ(call_c(kSite, PumpOneMessage), 1);
    EXPECT_EQ(cpu.ax & 0xFF, 1);
    EXPECT_EQ(g_keyQueueCount, 0);
    // F8 is Orders item 308.
    ASSERT_EQ(w16_queue_post_input(map, win16::WM_KEYDOWN, kVkF1 + 7, 0, 0, 0), 0);
    EXPECT_EQ(call_c(kSite, PumpOneMessage), 1);
    EXPECT_EQ(queued(), (std::vector<int16_t>{static_cast<int16_t>(order_keys()[7])}));
    // GetNextEventShim is one pump: a character reaches the map window.
    g_keyQueueCount = 0;
    ASSERT_EQ(w16_queue_post(map, win16::WM_COMMAND, 703, 0), 0);
    EXPECT_EQ(call_c(kSite, GetNextEventShim, int16_t{0}, 0u), 1);
    EXPECT_EQ(queued(), (std::vector<int16_t>{'b'}));
}

TEST_F(ShellMainTest, TheCommandTable) {
    open_map_window();
    // The commands' functions: a double while a function is a stand-in, a
    // spy once it is translated (the reports then run on an empty world,
    // drawing into a window of the test's when their own cannot open, the
    // player dismissing each page and ending the intelligence report).
    struct Target {
        const char *name;
        const FrameRecord &record;
        std::vector<int> widths;
    };
    const Target targets[] = {{"SaveGameAsDialog", FR_SaveGameAsDialog, {}},
                              {"ToggleSmMapWindow", FR_ToggleSmMapWindow, {}},
                              {"ToggleStatusWindow", FR_ToggleStatusWindow, {}},
                              {"ShowCityStatus", FR_ShowCityStatus, {2}},
                              {"ShowMilitaryReport", FR_ShowMilitaryReport, {2}},
                              {"ShowIntelligenceAdvisor", FR_ShowIntelligenceAdvisor, {}},
                              {"ShowAttitudeAdvisor", FR_ShowAttitudeAdvisor, {2}},
                              {"ShowTradeReport", FR_ShowTradeReport, {2}},
                              {"ShowScienceReport", FR_ShowScienceReport, {2}},
                              {"ShowWondersOfTheWorld", FR_ShowWondersOfTheWorld, {}},
                              {"ShowTopFiveCities", FR_ShowTopFiveCities, {}},
                              {"ShowZanoviaScore", FR_ShowZanoviaScore, {2, 2}},
                              {"ShowWorldMap", FR_ShowWorldMap, {2}},
                              {"ShowDemographicsReport", FR_ShowDemographicsReport, {2}},
                              {"ShowSpaceshipOfChosenNation", FR_ShowSpaceshipOfChosenNation, {}},
                              {"ShowZanloreSection", FR_ShowZanloreSection, {2}}};
    std::vector<std::string> target_names;
    for (const Target &t : targets) {
        target_names.push_back(t.name);
        if (game_is_standin(t.name))
            add_double(t.name);
        else
            watch(t.record, t.widths);
    }
    // The encyclopedia's list is cancelled as soon as it is framed (Escape
    // typed to it); an entry page it opens would be closed at once.
    close_lore_pages();
    bool lore_list = false;
    uint32_t lore_port = 0;
    if (!game_is_standin("ShowZanloreSection")) {
        watch(
            FR_ShowZanloreSection, {2}, [&](const uint32_t *, int) { lore_list = true; },
            [&] { lore_list = false; });
        watch(FR_GR_DialogOpen, {2, 2, 4}, [&](const uint32_t *a, int) { lore_port = a[2]; });
        watch(FR_QdFrameRect, {4}, [&](const uint32_t *, int) {
            if (!lore_list) return;
            lore_list = false;
            w16_queue_post_key(WindowPort{mem_rd32(lore_port)}.window(), win16::WM_CHAR, 27, 0, 0);
        });
    }
    // The god palette and the advisors' portraits, as the start-up has them.
    call_c(kSite, InitGodPalette);
    call_c(kSite, LoadAdvisors);
    for (const char *name : {"DrawBeveledLabelBox", "DrawCityPeopleRow",
                             "DrawImprovementIconLogical", "RestoreMapAfterDialog"})
        if (game_is_standin(name)) add_double(name);
    // Each poll finds the left button held down outside every window, and
    // the button let go afterwards.
    watch(
        FR_PollMouseClick, {},
        [](const uint32_t *, int) {
            g_mouseHwnd = 0;
            g_mouseButtonDown = 1;
        },
        [] { g_mouseButtonDown = 0; });
    watch(FR_FlushInputEvents, {}, {}, [] { w16_queue_post(0, win16::WM_CHAR, ' ', 0); });
    for (int c = 0; c < 128; ++c) g_cities[c].status() = 0xFF;
    g_graf = window_port(add_window({0, 0, 64, 64}));
    g_lpScreenBuffer = call_c(kSite, NewPtr, uint32_t{64000});
    g_humanPlayer = 3;
    const std::string orders = order_keys();
    struct Case {
        int16_t id;
        std::vector<int16_t> keys;
        std::vector<GameCall> calls;
        int16_t result;
    };
    const Case cases[] = {
        {101, {}, {{"SaveGameAsDialog", {}}}, 0},
        {102, {'='}, {}, 0},
        {103, {'-'}, {}, 0},
        {104, {'?'}, {}, 0},
        {113, {-2}, {}, 0},
        {201, {}, {}, 0},
        {205, {}, {}, 0},
        {206, {}, {}, 0},
        {207, {}, {{"ToggleSmMapWindow", {}}}, 0},
        {208, {}, {{"ToggleStatusWindow", {}}}, 0},
        {301, {orders[0]}, {}, 0},
        {313, {orders[12]}, {}, 0},
        {314, {}, {}, 0},
        {316, {orders[15]}, {}, 0},
        {317, {}, {}, 0},
        {318, {orders[17]}, {}, 0},
        {401, {}, {{"ShowCityStatus", {3}}}, 0},
        {402, {}, {{"ShowMilitaryReport", {3}}}, 0},
        {403, {}, {{"ShowIntelligenceAdvisor", {}}}, 0},
        {404, {}, {{"ShowAttitudeAdvisor", {3}}}, 0},
        {405, {}, {{"ShowTradeReport", {3}}}, 0},
        {406, {}, {{"ShowScienceReport", {3}}}, 0},
        {501, {}, {{"ShowWondersOfTheWorld", {}}}, 0},
        {502, {}, {{"ShowTopFiveCities", {}}}, 0},
        {503, {}, {{"ShowZanoviaScore", {3, 1}}}, 0},
        {504, {}, {{"ShowWorldMap", {1}}}, 0},
        {505, {}, {{"ShowDemographicsReport", {3}}}, 0},
        {506, {}, {{"ShowSpaceshipOfChosenNation", {}}}, 0},
        {601, {}, {{"ShowZanloreSection", {0}}}, 0},
        {606, {}, {{"ShowZanloreSection", {5}}}, 0},
        {701, {'a'}, {}, 0},
        {705, {'r'}, {}, 0},
        {709, {'q'}, {}, 0},
        {802, {}, {}, 0},
        {100, {}, {}, 0},
        {116, {}, {}, 0},
        {710, {}, {}, 0},
        {804, {}, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        g_keyQueueCount = 0;
        g_quitRequested = 0;
        const size_t before = calls().size();
        EXPECT_EQ(call_c(kSite, HandleMenuCommand, c.id, int32_t{0x12345678}), c.result);
        std::vector<GameCall> made;
        for (size_t i = before; i < calls().size(); ++i)
            if (std::find(target_names.begin(), target_names.end(), calls()[i].name) !=
                target_names.end())
                made.push_back(calls()[i]);
        EXPECT_EQ(made, c.calls);
        EXPECT_EQ(queued(), c.keys);
        EXPECT_EQ(g_quitRequested, 0);
    }
    // Item 114 ends the game after the current turn.
    g_keyQueueCount = 0;
    EXPECT_EQ(call_c(kSite, HandleMenuCommand, int16_t{114}, int32_t{0}), 1);
    EXPECT_EQ(g_quitRequested, 2);
    EXPECT_EQ(queued(), (std::vector<int16_t>{369}));
}

// Item 115 asks first: the quit question in a menu box, answered by keys
// once the menu is up; its second choice quits.
TEST_F(ShellMainTest, QuitAsksAndOnlyTheSecondChoiceQuits) {
    open_map_window();
    const std::string question = facts().str("shell.quit_question");
    struct Case {
        std::vector<int16_t> keys;
        int16_t result, quit;
        std::vector<int16_t> queued;
    };
    const Case cases[] = {
        {{'2', 13}, 1, 1, {369}},  // down to the second choice: quit
        {{13}, 0, 0, {}},          // the first choice: play on
        {{'2', '2', '8', 13}, 1, 1, {369}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys.size());
        int passes = 0;
        watch(FR_ProcessKeyboardMessage, {4}, [&](const uint32_t *, int) {
            if (++passes != 20) return;
            for (int16_t k : c.keys) call_c(kSite, EnqueueKey, k);
        });
        g_keyQueueCount = 0;
        g_quitRequested = 0;
        EXPECT_EQ(call_c(kSite, HandleMenuCommand, int16_t{115}, int32_t{0}), c.result);
        EXPECT_EQ(g_quitRequested, c.quit);
        EXPECT_EQ(queued(), c.queued);
        const std::string shown =
            bytes_at(g_messageText.addr, static_cast<uint32_t>(question.size() + 1));
        EXPECT_EQ(shown, question + std::string(1, '\0')) << "the question, from an emptied buffer";
    }
}

TEST_F(ShellMainTest, TheOptionItemsToggleTheirBitAndTheCheckMarksFollow) {
    const uint16_t map = open_map_window();
    const uint16_t menu = w16_GetMenu(map);
    auto checked = [menu] {
        std::vector<int> marks;
        for (uint16_t id = 105; id <= 112; ++id)
            marks.push_back((w16_menu_item_flags(menu, id, 0) & kMfChecked) != 0 ? 1 : 0);
        return marks;
    };
    g_gameOptions = 0x0010;
    const struct {
        int16_t id;
        uint16_t options;
    } steps[] = {{105, 0x0011}, {112, 0x0091}, {109, 0x0081}, {105, 0x0080}, {112, 0x0000}};
    for (const auto &s : steps) {
        SCOPED_TRACE(s.id);
        EXPECT_EQ(call_c(kSite, HandleMenuCommand, s.id, int32_t{0}), 0);
        EXPECT_EQ(g_gameOptions, s.options);
        std::vector<int> want;
        for (int i = 0; i < 8; ++i) want.push_back((s.options >> i) & 1);
        EXPECT_EQ(checked(), want);
    }
}

TEST_F(ShellMainTest, TheShowAndHideLabelsFollowTheWindowsVisibleFlag) {
    const uint16_t map = open_map_window();
    const uint16_t menu = w16_GetMenu(map);
    const std::vector<std::string> words = game_string_list(kLabelList);
    // The world-map window exists and its data block says hidden, then
    // shown; the status window does not exist: an empty label.
    g_worldMapWindowPort.window() = add_window({500, 0, 640, 100});
    g_statusWindowPort.window() = 0;
    const uint16_t data = w16_GlobalAlloc(kGmemMoveableZeroInit, 64);
    g_hWorldMapWindowData = data;
    for (const uint8_t visible : {0, 1}) {
        SCOPED_TRACE(visible);
        mem_wr8(fp_add(w16_GlobalLock(data), 44), visible);
        w16_GlobalUnlock(data);
        call_c(kSite, UpdateGameMenus);
        EXPECT_STREQ(w16_menu_item_text(menu, 207, 0),
                     (words[visible != 0 ? 4 : 3] + " " + words[6]).c_str());
        EXPECT_STREQ(w16_menu_item_text(menu, 208, 0), "");
    }
    // A copy of a window port elsewhere has no data block: the "show" word.
    const uint32_t copy = take(WindowPort::kSize);
    mem_wr16(copy, g_worldMapWindowPort.window());
    EXPECT_EQ(call_c(kSite, GetWindowDataHandle, copy), 0);
    EXPECT_EQ(call_c(kSite, GetWindowDataHandle, g_worldMapWindowPort.addr), data);
    const uint32_t label = take(256);
    call_c(kSite, BuildShowHideMenuLabel, copy, int16_t{8}, label);
    const std::string want = words[3] + " " + words[7];
    EXPECT_EQ(bytes_at(fp_add(label, 1), mem_rd8(label)), want);
    // The spaceship item is greyed below 0x200.
    for (const int16_t flags : {0, 0x1FF, 0x200, -1}) {
        g_spaceshipFlags = flags;
        call_c(kSite, UpdateGameMenus);
        EXPECT_EQ(w16_menu_command_state(menu, 506), u16(flags) < 0x200 ? 1 : 0) << flags;
    }
}

TEST_F(ShellMainTest, AMenuGroupIsEnabledOrGreyedWhole) {
    const uint16_t map = open_map_window();
    const uint16_t menu = w16_GetMenu(map);
    call_c(kSite, EnableMenuGroup, int16_t{301}, int16_t{0});
    for (uint16_t id = 301; id <= 316; ++id) EXPECT_EQ(w16_menu_command_state(menu, id), 1) << id;
    EXPECT_EQ(w16_menu_command_state(menu, 318), 0);
    EXPECT_EQ(w16_menu_command_state(menu, 208), 0);
    // Only the low byte of the flag counts.
    call_c(kSite, EnableMenuGroup, int16_t{301}, int16_t{0x0100});
    EXPECT_EQ(w16_menu_command_state(menu, 301), 1);
    call_c(kSite, EnableMenuGroup, int16_t{301}, int16_t{0x0001});
    for (uint16_t id = 301; id <= 316; ++id) EXPECT_EQ(w16_menu_command_state(menu, id), 0) << id;
    // An unknown first id touches item 0 only.
    call_c(kSite, EnableMenuGroup, int16_t{999}, int16_t{0});
    for (uint16_t id : {101, 115, 801, 803}) EXPECT_EQ(w16_menu_command_state(menu, id), 0) << id;
}

TEST_F(ShellMainTest, PreferencesGoRoundTheFileAndAShortFileKeepsTheRest) {
    const std::vector<int64_t> defaults = facts().nums("shell.preferences");
    auto prefs = [] {
        std::vector<int64_t> v;
        for (uint32_t i = 0; i < Preferences::kSize; i += 2)
            v.push_back(mem_rd16(fp_add(g_preferences.addr, static_cast<int32_t>(i))));
        return v;
    };
    const std::string file = data_dir + "/" + facts().str("shell.prefs_name");
    run_startup();
    // No file: the defaults, and the options from them.
    g_gameOptions = 0;
    call_c(kSite, LoadPreferences);
    EXPECT_EQ(prefs(), defaults);
    EXPECT_EQ(g_gameOptions, defaults[12]);
    // Saved from the windows' data blocks (rectangles at offset 20).
    const int16_t rects[3][4] = {{1, 2, 300, 200}, {310, 5, 630, 150}, {-4, 210, 300, 470}};
    const Mem<uint16_t> handles[3] = {g_hMapWindowData, g_hWorldMapWindowData, g_hStatusWindowData};
    for (int w = 0; w < 3; ++w) {
        const uint16_t h = w16_GlobalAlloc(kGmemMoveableZeroInit, 64);
        handles[w] = h;
        const uint32_t block = w16_GlobalLock(h);
        for (int k = 0; k < 4; ++k) mem_wr16(fp_add(block, 20 + 2 * k), u16(rects[w][k]));
        w16_GlobalUnlock(h);
    }
    g_gameOptions = 0x00A5;
    call_c(kSite, SavePreferences);
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), Preferences::kSize);
    // Read back over the defaults.
    g_preferences.mapRect().left() = 77;
    g_gameOptions = 0;
    call_c(kSite, LoadPreferences);
    std::vector<int64_t> want;
    for (const auto &r : rects)
        for (int16_t v : r) want.push_back(u16(v));
    want.push_back(0x00A5);
    EXPECT_EQ(prefs(), want);
    EXPECT_EQ(g_gameOptions, 0x00A5);
    // A short file replaces only the bytes it holds.
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        const char four[4] = {9, 0, 8, 0};
        out.write(four, 4);
    }
    call_c(kSite, LoadPreferences);
    want[0] = 9;
    want[1] = 8;
    EXPECT_EQ(prefs(), want);
}

// The preferences are written in the start-up directory, wherever the game
// went since (the root here); when that directory cannot be entered nothing
// is written, and without a start-up drive (or with one that cannot be had)
// the file goes to the current directory.
TEST_F(ShellMainTest, PreferencesAreWrittenInTheStartUpDirectoryOrNotAtAll) {
    run_startup();
    const std::string file = data_dir + "/" + facts().str("shell.prefs_name");
    const Mem<uint16_t> handles[3] = {g_hMapWindowData, g_hWorldMapWindowData, g_hStatusWindowData};
    for (const Mem<uint16_t> &h : handles) h = w16_GlobalAlloc(kGmemMoveableZeroInit, 64);
    const int16_t drive = call_c(kSite, rt__getdrive);
    const uint32_t start = take(256);
    call_c(kSite, rt_getcwd, start, int16_t{256});
    const std::string start_dir = bytes_at(start, 256).c_str();
    const std::string root = "C:\\";
    ASSERT_NE(start_dir, root);
    struct Case {
        const char *what;
        int16_t drive;
        std::string dir, current;
        bool written;
    };
    const Case cases[] = {
        {"back in the start-up directory", drive, start_dir, root, true},
        {"a start-up directory that is gone", drive, start_dir + "\\NOWHERE", start_dir, false},
        {"no start-up drive", 0, root, start_dir, true},
        {"a drive that cannot be had", 26, root, start_dir, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file);
        ASSERT_EQ(call_c(kSite, rt_chdir, put_text(c.current)), 0);
        g_startupDrive = c.drive;
        for (size_t i = 0; i <= c.dir.size(); ++i)
            g_startupDir[static_cast<int>(i)] = static_cast<uint8_t>(c.dir.c_str()[i]);
        call_c(kSite, SavePreferences);
        std::error_code ec;
        const auto size = std::filesystem::file_size(file, ec);
        EXPECT_EQ(!ec, c.written);
        if (!ec) {
            EXPECT_EQ(size, Preferences::kSize);
        }
    }
}

// The help command goes back to the start-up directory first (the help
// file lies there) and asks for the help's contents whether or not it could.
TEST_F(ShellMainTest, HelpGoesBackToTheStartUpDirectoryFirst) {
    run_startup();
    open_map_window();
    const uint32_t at = take(256);
    call_c(kSite, rt_getcwd, at, int16_t{256});
    const std::string start_dir = bytes_at(at, 256).c_str();
    const std::string root = "C:\\";
    const int16_t drive = call_c(kSite, rt__getdrive);
    struct Case {
        std::string dir, after;
    };
    const Case cases[] = {{start_dir, start_dir}, {start_dir + "\\NOWHERE", root}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dir);
        ASSERT_EQ(call_c(kSite, rt_chdir, put_text(root)), 0);
        g_startupDrive = drive;
        for (size_t i = 0; i <= c.dir.size(); ++i)
            g_startupDir[static_cast<int>(i)] = static_cast<uint8_t>(c.dir.c_str()[i]);
        BoxLog log;
        EXPECT_EQ(call_c(kSite, HandleMenuCommand, int16_t{801}, int32_t{0}), 0);
        EXPECT_EQ(log.boxes.size(), 1u) << "the help's contents were asked for";
        call_c(kSite, rt_getcwd, at, int16_t{256});
        EXPECT_EQ(std::string(bytes_at(at, 256).c_str()), c.after);
    }
}

TEST_F(ShellMainTest, TheGamesRasterFacesFillTheFontTableAndNoMore) {
    const int faces = static_cast<int>(facts().nums("font.heights").size());
    g_zanFontCount = 0;
    call_c(kSite, CreateZanFonts);
    EXPECT_EQ(g_zanFontCount, faces);
    for (int i = 0; i < faces; ++i) EXPECT_NE(g_zanFonts[i], 0) << i;
    // A font file of 33 faces with the prefix: 30 are kept, the rest touch
    // nothing beyond the table.
    std::vector<FontSpec> many;
    for (int k = 0; k < 33; ++k)
        many.push_back(invented_face(facts().str("font.prefix") + "X" + std::to_string(k), 12));
    const std::vector<uint8_t> fon = fon_file("ZANMANY", many);
    const std::string path = data_dir + "/MANY.FON";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char *>(fon.data()),
                  static_cast<std::streamsize>(fon.size()));
    }
    ASSERT_GT(w16_AddFontResource(put_text("MANY.FON")), 0);
    for (int i = 0; i < 30; ++i) g_zanFonts[i] = 0;
    g_zanFontCount = 0;
    g_pendingCommand = 0x1111;
    g_pendingCommandId = 0x2222;
    g_msg.hwnd() = 0x3333;
    call_c(kSite, CreateZanFonts);
    EXPECT_EQ(g_zanFontCount, 30);
    for (int i = 0; i < 30; ++i) EXPECT_NE(g_zanFonts[i], 0) << i;
    EXPECT_EQ(mem_rd32(vm_addr(kSelDgroup, 0x54C0)), 0u) << "the spare bytes after the table";
    EXPECT_EQ(g_pendingCommand, 0x1111);
    EXPECT_EQ(g_pendingCommandId, 0x2222);
    EXPECT_EQ(g_msg.hwnd(), 0x3333);
    // Deleting them leaves the handles in the table.
    const uint16_t first = g_zanFonts[0];
    call_c(kSite, DeleteZanFonts);
    EXPECT_EQ(g_zanFonts[0], first);
}

TEST_F(ShellMainTest, FlushingTheTileCacheDeletesItsBitmapsAndKeepsTheTerrainBytes) {
    const uint16_t bitmaps[2] = {w16_bitmap_new(8, 8, 8), w16_bitmap_new(8, 8, 8)};
    const int entries[2] = {0, 249};
    for (int i = 0; i < 2; ++i) {
        const TileCacheEntry e = g_tileCache[entries[i]];
        e.bitmap() = bitmaps[i];
        e.key() = 0x00120034u + i;
        e.lastUse() = 7 + i;
        e.terrain() = static_cast<uint8_t>(5 + i);
    }
    g_tileCacheCount = 250;
    g_tileCacheFilled = 250;
    g_tileCacheClock = 1000;
    g_tileCacheHits = 11;
    g_tileCacheMisses = 12;
    call_c(kSite, FlushTileCache);
    for (int i = 0; i < 2; ++i) {
        const TileCacheEntry e = g_tileCache[entries[i]];
        EXPECT_EQ(w16_obj(bitmaps[i]), nullptr) << "deleted";
        EXPECT_EQ(e.bitmap(), 0);
        EXPECT_EQ(e.key(), 0u);
        EXPECT_EQ(e.lastUse(), 0);
        EXPECT_EQ(e.terrain(), 5 + i);
    }
    EXPECT_EQ(g_tileCacheCount, 0);
    EXPECT_EQ(g_tileCacheFilled, 0);
    EXPECT_EQ(g_tileCacheClock, 0);
    EXPECT_EQ(g_tileCacheHits, 11);
    EXPECT_EQ(g_tileCacheMisses, 12);
}

TEST_F(ShellMainTest, TheClockCountsTheDelayDownToZeroAndTheResourcesPass) {
    g_delayTicks = 2;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(call_pascal(kSite, TimerProc, uint16_t{0}, uint16_t{0x113}, uint16_t{1}, 0u), 0);
    EXPECT_EQ(g_delayTicks, 0);
    // With what the emulation answers, the start-up passes and play warns
    // of nothing; the start-up's figures are kept.
    call_c(kSite, CheckStartupResources);
    EXPECT_EQ(g_startupFreeGlobalMem, w16_GetFreeSpace(0));
    EXPECT_EQ(g_startupFreeGdiPct, w16_GetFreeSystemResources(1));
    EXPECT_EQ(g_startupFreeSysPct, w16_GetFreeSystemResources(0));
    EXPECT_EQ(g_startupFreeUserPct, w16_GetFreeSystemResources(2));
    call_c(kSite, CheckLowResourcesWarning);
    EXPECT_EQ(g_lowMemWarningShown, 0);
    EXPECT_EQ(g_lowMemFinalWarningShown, 0);
    // The screen has a palette of 256 colours.
    call_c(kSite, DetectDisplayCaps);
    EXPECT_EQ(g_noPaletteDevice, 0);
    EXPECT_EQ(g_is16ColorDisplay, 0);
}

// Only raster faces whose name begins with the prefix (case counts) are
// made, with clipping precision 15; the enumeration always goes on.
TEST_F(ShellMainTest, OnlyRasterFacesWithThePrefixAreKept) {
    const std::string prefix = facts().str("font.prefix");
    std::string lower = prefix;
    for (char &ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    struct Case {
        int16_t type;
        std::string face;
        bool kept;
    };
    const Case cases[] = {
        {1, prefix + "Face", true},      {5, prefix, true},          {4, prefix + "TT", false},
        {2, prefix + "Dev", false},      {1, lower + "Face", false}, {1, "X" + prefix, false},
        {1, prefix.substr(0, 2), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.face + " " + std::to_string(c.type));
        g_zanFontCount = 0;
        g_zanFonts[0] = 0;
        const uint32_t logfont = take(50);
        mem_wr16(logfont, u16(-12));  // the height
        for (size_t i = 0; i < c.face.size(); ++i)
            mem_wr8(fp_add(logfont, 18 + static_cast<int32_t>(i)), static_cast<uint8_t>(c.face[i]));
        EXPECT_EQ(call_pascal(kSite, EnumFunc, logfont, take(32), c.type, 0u), 1);
        EXPECT_EQ(g_zanFontCount, c.kept ? 1 : 0);
        EXPECT_EQ(g_zanFonts[0] != 0, c.kept);
        EXPECT_EQ(mem_rd8(fp_add(logfont, 15)), c.kept ? 15 : 0);
    }
}

TEST_F(ShellMainTest, WaitingForAKeyOrAClick) {
    const uint16_t dialog = add_window({100, 100, 400, 300});
    const uint16_t other = add_window({420, 100, 500, 200});
    const uint32_t port = window_port(dialog);
    g_currentDialogPort = port;
    // Input from before the wait is thrown away: the key comes after the flush.
    std::vector<std::function<void()>> input;
    watch(FR_FlushInputEvents, {}, {}, [&] {
        for (const auto &post : input) post();
    });
    struct Case {
        const char *what;
        std::function<void()> post;
        int16_t result;
        int16_t button, x, y;
    };
    const Case cases[] = {
        {"a character", [&] { w16_queue_post(other, win16::WM_CHAR, 'k', 0); }, 'k', 0, 0, 0},
        {"a click in the dialog at 5/8 in 16 bits",
         [&] { w16_queue_post(dialog, win16::WM_LBUTTONDOWN, 1, 0x0010'7000); }, 1, 1,
         static_cast<int16_t>((0x7000 * 10 & 0xFFFF) >> 4), 10},
        {"a click elsewhere", [&] { w16_queue_post(other, win16::WM_LBUTTONDOWN, 1, 0x0005'0005); },
         1, 0, 0, 0},
        // A quit message is dispatched like any other and the wait goes on.
        {"WM_QUIT, then a character",
         [&] {
             w16_queue_post(0, kWmQuit, 4, 0);
             w16_queue_post(other, win16::WM_CHAR, 'z', 0);
         },
         'z', 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_mouseClickButton = 0;
        g_clickX = 0;
        g_clickY = 0;
        w16_queue_post(other, win16::WM_CHAR, 'x', 0);  // before the wait: flushed
        input = {c.post};
        EXPECT_EQ(call_c(kSite, WaitForKeyOrClick), c.result);
        EXPECT_EQ(g_mouseClickButton, c.button);
        EXPECT_EQ(g_clickX, c.x);
        EXPECT_EQ(g_clickY, c.y);
    }
}

}  // namespace shell_main_test_cpp

namespace shell_main_test_cpp {

// WinMain on the generated folder, the functions of later work as doubles:
// the intro leaves a colour table as the sprite sheet's loader does, the
// three windows are the game's own, and each turn is the test's.
class WinMainTest : public ShellMainTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();  // WinMain opens the resource files itself
        watch(FR_CenterMapViewOn, {2, 2, 2});
        // The status window's redraw and its unit panel are the game's own;
        // the panels' palace is drawn by later work.
        watch(FR_RedrawStatusWindow, {4});
        watch(FR_DrawUnitInfoPanel, {2, 2});
        for (const char *name : {"DrawMiniPalace", "OpenPalaceView", "ClosePalaceView"})
            if (game_is_standin(name)) add_double(name);
        // The intro and title menu are the game's own: at the menu the
        // player chooses a random world (its letter, then Return, into the
        // game's key queue at the menu's first pass of the keyboard pump).
        // The world's creation and the new game's set-up are the game's own
        // over a small world: the player takes every question's default
        // (Return) and ends the opening screen with a key; the set-up over,
        // the game is at the turn and level the test plays.
        watch(FR_RunIntroAndTitleMenu, {},
              [this](const uint32_t *, int) { sound_at_intro = g_soundEnabled; });
        // Only the first menu is the title menu.
        watch(FR_MenuZ, {4, 4, 2, 2, 2, 2, 4}, [this](const uint32_t *, int) {
            if (!menu_given) menu_keys = true;
        });
        watch(FR_ProcessKeyboardMessage, {4}, [this](const uint32_t *, int) { give_menu_keys(); });
        watch(FR_InitGameColorTables, {});
        add_new_game_doubles(world, [this](const char *name, NewGameDoubleFn fn) {
            add_double(name, std::move(fn));
        });
        watch(
            FR_RunNewGameSetup, {},
            [this](const uint32_t *, int) {
                in_setup = true;
                for (uint32_t at : {g_zanAdjectives[7].addr, g_leaderNames[3].addr}) {
                    const std::string s = bytes_at(at, 32);
                    startup_names.push_back(s.substr(0, s.find('\0')));
                }
            },
            [this] {
                in_setup = false;
                g_gameTurn = turn;
                g_difficultyLevel = level;
            });
        watch(FR_RunTextInputDialog, {4, 4, 4, 4, 4, 4},
              [](const uint32_t *, int) { post_entry_text(""); });
        watch(FR_WaitForKeyOrClick, {}, [this](const uint32_t *, int) { waiting = true; });
        // The wait throws earlier input away first: the key comes after.
        watch(FR_FlushInputEvents, {}, {}, [this] {
            if (!waiting) return;
            waiting = false;
            post_any_key();
        });
        // The map window is the game's own.
        watch(FR_WdwMapOpen, {});
        // The world map and status windows are the game's own; the test
        // moves them where the preferences will find them.
        watch(FR_WdwSmMapOpen, {}, {}, [this] { move_to(g_worldMapWindowPort.window(), 450, 0); });
        watch(FR_WdwStatusOpen, {}, {}, [this] { move_to(g_statusWindowPort.window(), 450, 120); });
    }
    // Each turn is the game's own, on a world where the set-up the test
    // stands in for left no nation alive and no city: the test acts at the
    // turn's entry, and the callees of later work the turn still reaches
    // answer as doubles.
    void each_turn(std::function<void()> at_entry) {
        for (const char *name : {"DrawStatusZanPanels", "ShowHistorianReport"})
            if (game_is_standin(name)) add_double(name);
        watch(FR_ProcessGameTurn, {}, [at_entry](const uint32_t *, int) {
            g_aliveZansMask = 0;
            for (int c = 0; c < 128; ++c) g_cities[c].status() = 0xFF;
            at_entry();
        });
    }
    // A window moved to (x, y), its size kept.
    void move_to(uint16_t hwnd, int16_t x, int16_t y) {
        const uint32_t r = take(8);
        w16_GetWindowRect(hwnd, r);
        const int16_t w = int16_t(mem_rd16(fp_add(r, 4)) - mem_rd16(r));
        const int16_t h = int16_t(mem_rd16(fp_add(r, 6)) - mem_rd16(fp_add(r, 2)));
        w16_MoveWindow(hwnd, x, y, w, h, 1);
    }
    // The title menu's choice of a random world.
    static constexpr size_t kRandomWorld = 0;
    bool menu_keys = false;
    bool menu_given = false;
    // At the title menu's first pass of the keyboard pump: the choice's
    // letter and Return into the game's key queue.
    void give_menu_keys() {
        // The set-up's menus: Return, the line selected at the start.
        if (in_setup && g_keyQueueCount == 0) {
            g_keyQueue[0] = '\r';
            g_keyQueueCount = 1;
        }
        if (!menu_keys) return;
        menu_keys = false;
        menu_given = true;
        const std::string &world = facts().strs("intro.title_choices").at(kRandomWorld);
        for (uint16_t k : {uint16_t(std::tolower(world[0])), uint16_t('\r')}) {
            g_keyQueue[g_keyQueueCount] = static_cast<int16_t>(k);
            g_keyQueueCount += 1;
        }
    }
    // NumLock's state as the keyboard has it now.
    static uint8_t num_lock() {
        const uint32_t keys = vm_addr(kSelDgroup, 0xA000);
        w16_GetKeyboardState(keys);
        return mem_rd8(fp_add(keys, 0x90)) & 1;
    }
    // WinMain until the run-time's exit: its status.
    int run_winmain() {
        run_startup();
        try {
            call_pascal(kSite, WinMain, kInstance, uint16_t{0}, 0u, int16_t{1});
        } catch (const HostStopped &stop) {
            return stop.status;
        }
        ADD_FAILURE() << "WinMain returned";
        return -1;
    }
    std::vector<std::string> names_of(std::initializer_list<const char *> wanted) const {
        std::vector<std::string> out;
        for (const std::string &n : call_names())
            for (const char *w : wanted)
                if (n == w) out.push_back(n);
        return out;
    }
    int16_t sound_at_intro = -1;
    int16_t turn = 0;
    int16_t level = 1;
    NewGameWorld world;
    bool in_setup = false;
    std::vector<std::string> startup_names;
    bool waiting = false;
};

TEST_F(WinMainTest, ItRunsTheTurnsUntilTheQuitFlagAndEndsWithStatusZero) {
    // The last message the game read was a key: its code is no exit status.
    int turns = 0;
    std::vector<uint8_t> num_lock_in_play;
    each_turn([&] {
        num_lock_in_play.push_back(num_lock());
        // The 5 ms clock runs: a delay is counted down by its procedure.
        if (turns == 0) call_c(kSite, DelayTimerTicks, int16_t{3});
        g_msg.message() = win16::WM_CHAR;
        g_msg.wParam() = 'q';
        if (++turns == 3) g_quitRequested = 1;
    });
    watch(FR_TileDispose, {2});
    const uint8_t num_lock_before = num_lock();
    EXPECT_EQ(run_winmain(), 0);
    // Every shape table's handles are disposed at the end, the scratch tile
    // the second of the last three.
    std::vector<uint32_t> disposed;
    for (const GameCall &c : calls())
        if (c.name == "TileDispose") disposed.push_back(c.args[0]);
    ASSERT_EQ(disposed.size(), 821u);
    EXPECT_EQ(disposed[819], g_scratchShape32);
    EXPECT_NE(g_scratchShape32, 0);
    EXPECT_EQ(turns, 3);
    EXPECT_EQ(num_lock_in_play, std::vector<uint8_t>(3, 1));
    EXPECT_EQ(num_lock(), num_lock_before);
    EXPECT_EQ(sound_at_intro, 1);
    // The status window's first redraw repeats the unit panel it was
    // given (none yet).
    EXPECT_EQ(names_of({"RunIntroAndTitleMenu", "InitGameColorTables", "WdwMapOpen", "WdwSmMapOpen",
                        "WdwStatusOpen", "DrawUnitInfoPanel", "ProcessGameTurn"}),
              (std::vector<std::string>{"RunIntroAndTitleMenu", "InitGameColorTables",
                                        "InitGameColorTables", "WdwMapOpen", "WdwSmMapOpen",
                                        "WdwStatusOpen", "DrawUnitInfoPanel", "ProcessGameTurn",
                                        "ProcessGameTurn", "ProcessGameTurn"}));
    // The new game's set-up builds the colour tables first, WinMain again
    // after the title.
    // The start-up's tables: every face of the game's font, the EGA colours,
    // the names from their lists.
    EXPECT_EQ(g_zanFontCount, static_cast<int16_t>(facts().nums("font.heights").size()));
    const uint8_t ega[16] = {0, 4, 2, 6, 1, 5, 3, 7, 248, 252, 250, 254, 249, 253, 251, 255};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(g_egaToSystemColor[i], ega[i]) << i;
    auto slot = [](uint32_t at) {
        const std::string s = bytes_at(at, 32);
        return s.substr(0, s.find('\0'));
    };
    EXPECT_EQ(slot(g_cityNames[0].addr), game_string_list(135)[0]);
    EXPECT_EQ(slot(g_cityNames[255].addr), game_string_list(135)[255]);
    // The nations' names as the start-up left them (the new game then
    // names the slots it places).
    EXPECT_EQ(startup_names[0], game_string_list(143)[7]);
    EXPECT_EQ(slot(g_zanPluralNames[0].addr), game_string_list(144)[0]);
    EXPECT_EQ(startup_names[1], game_string_list(145)[3]);
    EXPECT_EQ(slot(g_leaderTitles[12].addr), game_string_list(146)[12]);
    EXPECT_EQ(mem_rd16(fp_add(g_pScreenPort, 16)), 1);
    // The timers are gone and the preferences were written from the windows.
    EXPECT_EQ(g_clockTimerId, 0);
    EXPECT_EQ(g_messageTimerId, 0);
    std::ifstream in(data_dir + "/" + facts().str("shell.prefs_name"), std::ios::binary);
    const std::string prefs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(prefs.size(), Preferences::kSize);
    EXPECT_EQ(static_cast<uint8_t>(prefs[8]), 450 & 0xFF);  // the world map's left
    EXPECT_EQ(static_cast<uint8_t>(prefs[18]), 120);        // the status window's top
}

// With nothing standing in, the start-up runs to the intro, the first
// function not ported yet: the game's faces made, the five resource files
// indexed, the palette made, the name tables filled; the same every time.
// WinMain's start-up on the generated folder, up to the intro: what it made
// is read at the intro's entry (where the test ends the run), the same on
// two runs.
TEST_F(ShellMainTest, TheStartUpRunsToTheIntro) {
    std::string first;
    for (int run = 0; run < 2; ++run) {
        if (run == 1) {
            TearDown();
            SetUp();
        }
        run_startup();
        std::string now;
        watch(FR_RunIntroAndTitleMenu, {}, [&](const uint32_t *, int) {
            EXPECT_EQ(g_zanFontCount, static_cast<int16_t>(facts().nums("font.heights").size()));
            EXPECT_EQ(g_numResFiles, 5);
            EXPECT_NE(g_hGodPalette, 0);
            const std::string city = bytes_at(g_cityNames[255].addr, 32);
            EXPECT_EQ(city.substr(0, city.find('\0')), game_string_list(135)[255]);
            EXPECT_EQ(g_soundEnabled, 1);
            now = std::to_string(g_zanFontCount) + "/" + bytes_at(g_cityNames.addr, 8192);
            host_exit(0);
        });
        EXPECT_EXIT_STATUS(call_pascal(kSite, WinMain, kInstance, uint16_t{0}, 0u, int16_t{1}), 0);
        ASSERT_FALSE(now.empty()) << "the intro was not reached";
        if (run == 0)
            first = now;
        else
            EXPECT_EQ(now, first);
    }
}

TEST_F(WinMainTest, AQuitMessageInTheGeneralPumpEndsWithItsCode) {
    each_turn([] {
        w16_queue_post(0, kWmQuit, 4, 0);
        call_c(kSite, PumpOneMessage);
    });
    EXPECT_EQ(run_winmain(), 4);
}

// Quit chosen from the menu bar during a turn: the general pump hands item
// 115 over, the quit question's menu box reads its own messages into the
// game's message buffer, and the confirmed quit shuts the game down from
// the pump with status 0, whatever message last ended the box's loop (a
// mouse move over the box with the left button down, or a paint).
TEST_F(WinMainTest, AQuitConfirmedThroughThePumpEndsWithStatusZero) {
    int passes = 0;
    int turns = 0;
    watch(FR_ProcessKeyboardMessage, {4}, [&](const uint32_t *, int) {
        give_menu_keys();
        if (turns == 0 || ++passes != 20) return;
        for (int16_t k : {int16_t{'2'}, int16_t{13}}) call_c(kSite, EnqueueKey, k);
    });
    // Once the box has its last key, the mouse moves over it.
    bool moved = false;
    watch(FR_GetQueuedKey, {}, {}, [&] {
        if (moved || g_keyQueueCount != 0 || g_currentDialogPort == 0) return;
        moved = true;
        w16_queue_post(mem_rd16(g_currentDialogPort), win16::WM_MOUSEMOVE, kMkLButton, 0x0020'0020);
    });
    watch(FR_ShutdownGame, {});
    // The message in the game's buffer when the quit question's box returns.
    uint16_t box_end_message = 0;
    watch(
        FR_MenuZ, {4, 4, 2, 2, 2, 2, 4},
        [this](const uint32_t *, int) {
            if (!menu_given) menu_keys = true;
        },
        [&] {
            if (turns == 0) return;
            box_end_message = g_msgMessage;
        });
    each_turn([&] {
        ++turns;
        w16_queue_post(g_mapWindowPort.window(), win16::WM_COMMAND, 115, 0);
        for (int i = 0; i < 4; ++i) call_c(kSite, PumpOneMessage);
    });
    EXPECT_EQ(run_winmain(), 0);
    EXPECT_EQ(turns, 1) << "the pump ended the game inside the first turn";
    EXPECT_EQ(g_quitRequested, 1);
    EXPECT_GE(passes, 20) << "the question was answered";
    EXPECT_TRUE(moved);
    // With the title screen's windows real, the box's loop may end on a
    // paint of the window under it rather than on the mouse move; either
    // way the buffer holds no WM_QUIT and the status is 0.
    EXPECT_TRUE(box_end_message == win16::WM_MOUSEMOVE || box_end_message == win16::WM_PAINT)
        << box_end_message;
    EXPECT_NE(g_msgMessage, kWmQuit);
    std::vector<std::string> shut;
    for (const std::string &n : call_names())
        if (n == "ShutdownGame") shut.push_back(n);
    EXPECT_EQ(shut.size(), 1u);
}

// The window classes: the main one only for the first instance, the other
// three whatever the instance; a second start says so in its box and gives 0
// before the clock or anything after it is made.
TEST_F(ShellMainTest, ASecondStartShowsItsBoxAndRegistersOnlyTheChildClasses) {
    const uint16_t black = w16_GetStockObject(kBlackBrush);
    struct Class {
        std::string name;
        uint16_t style;
        uint32_t proc;
        int16_t window_extra;
        bool icon;
        uint16_t brush;
        uint32_t menu;
    };
    const Class classes[] = {
        {"ZAN", 0x2B, FR_WdwMapProc.address, 0, true, black, 128},
        {facts().str("shell.smmap_class"), 0x28, FR_WdwSmMapProc.address, 0, false, black, 0},
        {facts().str("shell.status_class"), 0x2B, FR_WdwStatusProc.address, 0, false, black, 0},
        {"ZANDIALOG", 0x28, FR_ZanDialogProc.address, 30, false, 0, 0},
    };
    auto registered = [](const std::string &name) -> const WindowClass * {
        for (const WindowClass &c : g_wm.classes)
            if (c.used != 0 && name == c.name) return &c;
        return nullptr;
    };
    run_startup();
    // The second start first: the first start's classes would stay.
    for (const uint16_t previous : {uint16_t{0x1400}, uint16_t{0}}) {
        SCOPED_TRACE(previous);
        BoxLog log;
        if (previous == 0) {
            EXPECT_EQ(call_c(kSite, InitApplication, kInstance, previous), 0);
        } else {
            EXPECT_EQ(call_pascal(kSite, WinMain, kInstance, previous, 0u, int16_t{1}), 0);
            ASSERT_EQ(log.boxes.size(), 1u);
            EXPECT_EQ(log.boxes[0].text, facts().str("shell.second_start_text"));
            EXPECT_EQ(log.boxes[0].caption, facts().str("shell.second_start_caption"));
            EXPECT_EQ(log.boxes[0].icon, kMbIconHand);
            EXPECT_EQ(g_clockTimerId, 0);
            EXPECT_EQ(g_hAccel, 0);
        }
        for (const Class &c : classes) {
            SCOPED_TRACE(c.name);
            const WindowClass *r = registered(c.name);
            if (previous != 0 && c.name == "ZAN") {
                EXPECT_EQ(r, nullptr);
                continue;
            }
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->style, c.style);
            EXPECT_EQ(r->proc, c.proc);
            EXPECT_EQ(r->cls_extra, 0);
            EXPECT_EQ(r->wnd_extra, c.window_extra);
            EXPECT_EQ(r->instance, kInstance);
            EXPECT_EQ(r->icon != 0, c.icon);
            EXPECT_EQ(r->cursor, 0);
            EXPECT_EQ(r->brush, c.brush);
            EXPECT_EQ(r->menu_name, c.menu);
        }
        // The metrics the windows are laid out with, and the message timer.
        EXPECT_EQ(g_twiceMenuHeight, 2 * w16_GetSystemMetrics(SM_CYMENU));
        EXPECT_EQ(g_dlgFrameHeight, w16_GetSystemMetrics(SM_CYDLGFRAME));
        EXPECT_EQ(g_dialogBaseUnitY, static_cast<int16_t>(w16_GetDialogBaseUnits() >> 16));
        EXPECT_NE(g_messageTimerId, 0);
        EXPECT_EQ(g_hEraseBrush, g_hBlackBrush);
    }
}

// A shut-down before the windows exist: the preferences file is left alone,
// only the open ports are closed (in the fixed order), the game's fonts are
// deleted with their handles kept, the timers go, NumLock returns to its
// start-up state, and the end is status 0 after any message but a quit.
TEST_F(ShellMainTest, AnEarlyShutDownLeavesThePreferencesAndClosesOnlyTheOpenPorts) {
    run_startup();
    call_c(kSite, CreateZanFonts);
    ASSERT_GT(g_zanFontCount, 0);
    const uint16_t font = g_zanFonts[0];
    const GrPort open_ports[] = {g_reportPicturesPort, g_statusBackPort};
    for (const GrPort &p : open_ports)
        ASSERT_EQ(call_c(kSite, GR_PortOpen, p.addr, put_rect({0, 0, 32, 16}), uint16_t{0}, 0u), 0);
    g_messageTimerId = w16_SetTimer(0, 0, 16, 0);
    g_clockTimerId = w16_SetTimer(0, 0, 5, 0);
    ASSERT_NE(g_clockTimerId, 0);
    // NumLock was off at the start and is on now.
    const uint32_t keys = take(256);
    w16_GetKeyboardState(keys);
    mem_wr8(fp_add(keys, 0x90), 1);
    w16_SetKeyboardState(keys);
    g_savedNumLockState = 0;
    // The last message a loop read: a double click.
    g_msg.message() = win16::WM_LBUTTONDBLCLK;
    g_msg.wParam() = kMkLButton;
    watch(FR_GR_PortClose, {4});
    watch(FR_SavePreferences, {});
    EXPECT_EXIT_STATUS(call_c(kSite, ShutdownGame), 0);
    EXPECT_EQ(calls(), (std::vector<GameCall>{{"GR_PortClose", {g_statusBackPort.addr}},
                                              {"GR_PortClose", {g_reportPicturesPort.addr}}}))
        << "no preferences written";
    EXPECT_FALSE(std::ifstream(data_dir + "/" + facts().str("shell.prefs_name")).good());
    EXPECT_EQ(g_zanFonts[0], font);
    EXPECT_EQ(w16_obj(font), nullptr) << "deleted";
    EXPECT_EQ(g_clockTimerId, 0);
    EXPECT_EQ(g_messageTimerId, 0);
    w16_GetKeyboardState(keys);
    EXPECT_EQ(mem_rd8(fp_add(keys, 0x90)), 0);
}

class WinMainStartTest : public WinMainTest, public testing::WithParamInterface<int> {};

// The start of play: a loaded game (turn -1 for one saved at turn 0)
// centres the map on the human's capital at row 25, a new game at the lowest
// level shows the unit panel; the turn the first turn sees.
TEST_P(WinMainStartTest, ALoadedGameCentresOnTheCapitalAndANewEasyGameShowsTheUnitPanel) {
    // What the start makes: the centring or the panel, of the human and its
    // capital as the set-up left them.
    enum class Made { Centre, Panel, Nothing };
    struct Case {
        int16_t turn, level;
        Made made;
        int16_t turn_after;
    };
    const Case cases[] = {
        {-1, 0, Made::Centre, 0},
        {7, 3, Made::Centre, 7},
        {0, 0, Made::Panel, 0},
        {0, 2, Made::Nothing, 0},
    };
    const Case &c = cases[GetParam()];
    turn = c.turn;
    level = c.level;
    int16_t seen_turn = -99;
    each_turn([&] {
        seen_turn = g_gameTurn;
        g_quitRequested = 2;
    });
    EXPECT_EQ(run_winmain(), 0);
    std::vector<GameCall> made;
    // The status window's first redraw repeats the empty unit panel (no
    // nation yet); only what the start makes counts.
    for (const GameCall &call : calls())
        if (call.name == "CenterMapViewOn" ||
            (call.name == "DrawUnitInfoPanel" && call.args[0] != 0xFFFF))
            made.push_back(call);
    const uint32_t human = uint16_t(g_humanPlayer.get());
    ASSERT_NE(human, 0u);
    std::vector<GameCall> want;
    if (c.made == Made::Centre)
        want.push_back({"CenterMapViewOn", {human, uint16_t(g_capitalX[human].get()), 25}});
    if (c.made == Made::Panel) want.push_back({"DrawUnitInfoPanel", {human, 0}});
    EXPECT_EQ(made, want);
    EXPECT_EQ(seen_turn, c.turn_after);
}

INSTANTIATE_TEST_SUITE_P(Cases, WinMainStartTest, testing::Range(0, 4));

TEST_F(WinMainTest, WithoutAFreeTimerSlotTheStartStopsWithZero) {
    // Every timer slot taken: the 5 ms clock cannot be had; WinMain shows its
    // box and gives 0, and nothing made before is released.
    for (uint16_t id = 1;; ++id)
        if (w16_SetTimer(0, id, 1000, 0) == 0) break;
    run_startup();
    // The box is answered with Return.
    w16_queue_post_input(0, win16::WM_KEYDOWN, 0x0D, 0, 0, 0);
    EXPECT_EQ(call_pascal(kSite, WinMain, kInstance, uint16_t{0}, 0u, int16_t{1}), 0);
    EXPECT_EQ(w16_queue_input_count(), 0) << "the box took its key";
    EXPECT_EQ(g_clockTimerId, 0);
    EXPECT_NE(g_hGrayBrush, 0);
    EXPECT_EQ(g_hAccel, 0);
    EXPECT_EQ(g_zanFontCount, 0);
}

}  // namespace shell_main_test_cpp
