// The menu store: MENU resources read when a window is created with a menu,
// damaged resources and the store's limits, the shared system menu, the
// game's menu functions and the read functions of the other modules.
#include <cstring>
#include <string>

#include "platform/headless/headless.h"
#include "platform/host/host_input.h"
#include "platform/host/host_menu.h"
#include "platform/host/host_script.h"
#include "platform/host/host_window.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/menu_queries.h"
#include "platform/w16/user/user_menu.h"
#include "tests/fixtures/game_folder.h"
#include "tests/w16/menu_kit.h"

namespace menu_test_cpp {

constexpr uint32_t kTop = WS_OVERLAPPEDWINDOW;

// The shapes the game uses: a bar of popups with accelerator texts, a
// separator, a grayed and a checked item, a popup inside a popup, a plain
// item on the bar.
std::vector<uint8_t> game_like_menu() {
    return menu_resource({
        popup("&Game", {item("&New Game\tCtrl+N", 101), item("&Load...", 102), separator(),
                        item("&Save", 103, MF_GRAYED), item("Sound &On", 104, MF_CHECKED),
                        separator(), item("E&xit\tAlt+X", 105)}),
        popup("&View",
              {item("&Zoom In", 201), popup("&Size", {item("&Small", 211), item("&Large", 212)})}),
        item("&Help", 900),
    });
}

class MenuTest : public MenuKit {
  protected:
    void SetUp() override {
        MenuKit::SetUp();
        load_menus({{128, game_like_menu()}});
        register_menu_class("Game", 128);
        register_class("Plain");
    }
    // A window of the menu class; its menu.
    uint16_t game_window(uint16_t *menu) {
        const uint16_t w = create("Game", kTop, 10, 10, 300, 200);
        *menu = w16_GetMenu(w);
        return w;
    }
    static std::string text_of(uint16_t menu, uint16_t item, uint16_t flags) {
        const char *t = w16_menu_item_text(menu, item, flags);
        return t != nullptr ? t : "(none)";
    }
};

TEST_F(MenuTest, AResourceIsReadAsTheResourceCompilerWritesIt) {
    // Header, then "&File" (popup) with "&New<tab>Ctrl+N" 101, a separator
    // and a grayed "E&xit" 102 that ends the popup, then "&Help" 900 that
    // ends the bar.
    const std::vector<uint8_t> bytes = {
        0,    0, 0,    0,                                                                //
        0x10, 0, '&',  'F',  'i', 'l', 'e', 0,                                           //
        0,    0, 101,  0,    '&', 'N', 'e', 'w', '\t', 'C', 't', 'r', 'l', '+', 'N', 0,  //
        0,    0, 0,    0,    0,                                                          //
        0x81, 0, 102,  0,    'E', '&', 'x', 'i', 't',  0,                                //
        0x80, 0, 0x84, 0x03, '&', 'H', 'e', 'l', 'p',  0,
    };
    EXPECT_EQ(menu_resource({popup("&File", {item("&New\tCtrl+N", 101), separator(),
                                             item("E&xit", 102, MF_GRAYED)}),
                             item("&Help", 900)}),
              bytes);
    load_menus({{300, bytes}});
    register_menu_class("Small", 300);
    const uint16_t w = create("Small", kTop, 0, 0, 200, 100);
    const uint16_t bar = w16_GetMenu(w);
    ASSERT_NE(bar, 0);
    EXPECT_NE(bar, w);
    EXPECT_EQ(w16_menu_count(bar), 2);
    EXPECT_EQ(w16_menu_item_flags(bar, 0, MF_BYPOSITION), MF_POPUP);
    EXPECT_EQ(text_of(bar, 0, MF_BYPOSITION), "&File");
    EXPECT_EQ(w16_menu_item_id(bar, 1), 900);
    EXPECT_EQ(w16_menu_item_flags(bar, 1, MF_BYPOSITION), 0);  // MF_END is not kept
    const uint16_t file = static_cast<uint16_t>(w16_menu_item_id(bar, 0));
    EXPECT_EQ(w16_menu_count(file), 3);
    EXPECT_EQ(text_of(file, 0, MF_BYPOSITION), "&New\tCtrl+N");
    EXPECT_EQ(w16_menu_item_flags(file, 1, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_EQ(w16_menu_item_id(file, 1), 0);
    EXPECT_EQ(w16_menu_item_flags(file, 2, MF_BYPOSITION), MF_GRAYED);
    EXPECT_EQ(text_of(file, 102, 0), "E&xit");
    // The window's client area leaves room for the bar.
    EXPECT_EQ(client_rect_screen(w), (W16Rect{3, 40, 197, 97}));
}

TEST_F(MenuTest, TheSyntheticGameExecutablesMenuIsRead) {
    NeBuilder b;
    add_game_resources(b);
    load_executable(b);
    uint16_t menu = 0;
    ASSERT_NE(w16_menu_attach(0, 128, &menu), 0);
    const char *titles[] = {"&Game",  "&View", "&Orders", "&Advisors",
                            "&World", "&Lore", "&City",   "&Help"};
    const int32_t counts[] = {15, 8, 18, 6, 6, 6, 9, 3};
    ASSERT_EQ(w16_menu_count(menu), 8);
    for (uint16_t i = 0; i < 8; ++i) {
        EXPECT_EQ(text_of(menu, i, MF_BYPOSITION), titles[i]);
        EXPECT_EQ(w16_menu_count(static_cast<uint16_t>(w16_menu_item_id(menu, i))), counts[i]);
    }
    EXPECT_EQ(text_of(menu, 317, 0), "E&xamine");
    EXPECT_EQ(text_of(menu, 318, 0), "&Trade\tt");
    EXPECT_EQ(w16_menu_command_state(menu, 803), 0);
}

TEST_F(MenuTest, ReadFunctionsAnswerForMissingMenusAndItems) {
    uint16_t menu = 0;
    const uint16_t w = game_window(&menu);
    struct Case {
        uint16_t menu;
        uint16_t item;
        uint16_t flags;
    } missing[] = {
        {0, 0, MF_BYPOSITION},         {w, 0, MF_BYPOSITION}, {menu, 3, MF_BYPOSITION},
        {menu, 0xFFFF, MF_BYPOSITION}, {menu, 999, 0},        {menu, 0, 0},  // no command 0
    };
    for (const Case &c : missing) {
        EXPECT_EQ(w16_menu_item_text(c.menu, c.item, c.flags), nullptr) << c.menu << " " << c.item;
        EXPECT_EQ(w16_menu_item_flags(c.menu, c.item, c.flags), -1);
        EXPECT_EQ(w16_EnableMenuItem(c.menu, c.item, c.flags), -1);
        EXPECT_EQ(w16_CheckMenuItem(c.menu, c.item, c.flags | MF_CHECKED), -1);
        EXPECT_EQ(w16_ModifyMenu(c.menu, c.item, c.flags, 1, 0), 0);
    }
    EXPECT_EQ(w16_menu_count(0), -1);
    EXPECT_EQ(w16_menu_count(w), -1);  // a window handle is no menu
    EXPECT_EQ(w16_menu_item_id(menu, 3), -1);
    EXPECT_EQ(w16_menu_command_state(menu, 999), -1);
}

TEST_F(MenuTest, CommandsAreFoundDepthFirstThroughThePopups) {
    uint16_t menu = 0;
    game_window(&menu);
    // Found in a popup's submenu, and a popup inside a popup.
    EXPECT_EQ(text_of(menu, 104, 0), "Sound &On");
    EXPECT_EQ(text_of(menu, 212, 0), "&Large");
    EXPECT_EQ(w16_menu_item_flags(menu, 104, 0), MF_CHECKED);
    EXPECT_EQ(w16_menu_command_state(menu, 103), MF_GRAYED);
    EXPECT_EQ(w16_menu_command_state(menu, 211), 0);

    // Two popups holding the same command: the first in depth-first order.
    load_menus({{129, menu_resource(
                          {popup("&A", {popup("&Inner", {item("&Deep", 7)}), item("&Shallow", 7)}),
                           popup("&B", {item("&Later", 7)})})}});
    register_menu_class("Twice", 129);
    const uint16_t twice = w16_GetMenu(create("Twice", kTop, 0, 0, 100, 100));
    EXPECT_EQ(text_of(twice, 7, 0), "&Deep");

    uint16_t popup_of = 0xEEEE;
    int32_t index = -1;
    EXPECT_EQ(w16_menu_command_popup(menu, 212, &popup_of, &index), 1);
    EXPECT_EQ(popup_of, w16_menu_item_id(menu, 1));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(w16_menu_command_popup(menu, 900, &popup_of, &index), 1);
    EXPECT_EQ(popup_of, 0);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(w16_menu_command_popup(menu, 999, &popup_of, &index), 0);
}

TEST_F(MenuTest, EnableAndCheckGiveThePreviousStateAndReachSubmenus) {
    uint16_t menu = 0;
    game_window(&menu);
    const uint16_t game = static_cast<uint16_t>(w16_menu_item_id(menu, 0));
    struct Step {
        int16_t (*call)(uint16_t, uint16_t, uint16_t);
        uint16_t menu;
        uint16_t item;
        uint16_t flags;
        int16_t result;
        int32_t flags_after;  // of the item, read by position in the Game popup
        uint16_t position;
    } steps[] = {
        // "&Save" is grayed: enabling gives MF_GRAYED back.
        {w16_EnableMenuItem, menu, 103, 0, MF_GRAYED, 0, 3},
        {w16_EnableMenuItem, menu, 103, MF_DISABLED, 0, MF_DISABLED, 3},
        {w16_EnableMenuItem, menu, 103, MF_GRAYED | MF_DISABLED | MF_CHECKED, MF_DISABLED,
         MF_GRAYED | MF_DISABLED, 3},
        // By position in the popup itself.
        {w16_EnableMenuItem, game, 0, MF_BYPOSITION | MF_GRAYED, 0, MF_GRAYED, 0},
        // "Sound &On" is checked.
        {w16_CheckMenuItem, menu, 104, 0, MF_CHECKED, 0, 4},
        {w16_CheckMenuItem, menu, 104, MF_CHECKED | MF_GRAYED, 0, MF_CHECKED, 4},
        {w16_CheckMenuItem, game, 1, MF_BYPOSITION | MF_CHECKED, 0, MF_CHECKED, 1},
    };
    for (const Step &s : steps) {
        EXPECT_EQ(s.call(s.menu, s.item, s.flags), s.result) << s.item << " " << s.flags;
        EXPECT_EQ(w16_menu_item_flags(game, s.position, MF_BYPOSITION), s.flags_after);
    }
    EXPECT_EQ(w16_menu_command_state(menu, 101), MF_GRAYED);
}

TEST_F(MenuTest, ModifyMenuChangesOneItemAndRefusesBitmapsAndOwnerDrawing) {
    uint16_t menu = 0;
    game_window(&menu);
    const uint16_t game = static_cast<uint16_t>(w16_menu_item_id(menu, 0));
    const std::string long_text(70, 'm');
    const uint32_t text_at = text(long_text, 0x400);
    const uint32_t short_at = text("Sound O&ff", 0x500);
    // The Game popup: New 101, Load 102, -, Save 103, Sound On 104, -, Exit 105.
    struct Case {
        uint16_t item;
        uint16_t flags;
        uint16_t new_id;
        uint32_t new_text;
        uint16_t position;  // where the item is
        uint16_t flags_after;
        const char *text_after;  // null: the long text cut to 63
    } cases[] = {
        {104, 0, 106, short_at, 4, 0, "Sound O&ff"},
        // Only MF_BITMAP, 0x80, MF_OWNERDRAW and MF_BYPOSITION are dropped.
        {2, MF_BYPOSITION | MF_CHECKED | MF_GRAYED | 0x80, 107, short_at, 2, MF_CHECKED | MF_GRAYED,
         "Sound O&ff"},
        // A separator's text is empty whatever the text argument.
        {107, MF_SEPARATOR, 0, short_at, 2, MF_SEPARATOR, ""},
        {101, 0, 101, 0, 0, 0, ""},
        {102, 0, 102, text_at, 1, 0, nullptr},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(w16_ModifyMenu(game, c.item, c.flags, c.new_id, c.new_text), 1) << c.item;
        EXPECT_EQ(w16_menu_item_flags(game, c.position, MF_BYPOSITION), c.flags_after) << c.item;
        EXPECT_EQ(w16_menu_item_id(game, c.position), c.new_id);
        EXPECT_EQ(text_of(game, c.position, MF_BYPOSITION),
                  c.text_after != nullptr ? c.text_after : long_text.substr(0, 63));
    }
    // The item made a separator no longer answers to its command.
    EXPECT_EQ(w16_menu_command_state(menu, 107), -1);

    for (uint16_t refused :
         {MF_BITMAP, MF_OWNERDRAW, static_cast<uint16_t>(MF_BITMAP | MF_POPUP)}) {
        const HostStopped stop = EXPECT_FAULT(w16_ModifyMenu(menu, 105, refused, 1, short_at), 8);
        EXPECT_EQ(stop.value, refused);
        EXPECT_NE(stop.text.find("ModifyMenu: bitmap and owner-drawn items are not supported"),
                  std::string::npos);
    }
}

TEST_F(MenuTest, DamagedResourcesAndTheStoresLimitsStopTheProgram) {
    const auto popup_of = [](int n) {
        std::vector<MenuSpec> items;
        for (int i = 0; i < n; ++i) items.push_back(item("&Item", static_cast<uint16_t>(i + 1)));
        return menu_resource({popup("&Many", items)});
    };
    std::vector<uint8_t> no_end = menu_resource({item("&A", 1)});
    no_end[4] = 0;  // the only item lost its MF_END
    std::vector<uint8_t> cut_text = menu_resource({item("&Abc", 1)});
    cut_text.pop_back();  // the text's NUL is missing
    std::vector<uint8_t> cut_id = {0, 0, 0, 0, 0x80, 0, 1};
    std::vector<MenuSpec> deep = {item("&Leaf", 1)};
    for (int i = 0; i < 9; ++i) deep = {popup("&P", deep)};
    std::vector<MenuSpec> deep_ok = {item("&Leaf", 1)};
    for (int i = 0; i < 8; ++i) deep_ok = {popup("&P", deep_ok)};
    load_menus({{10, popup_of(48)},
                {11, popup_of(49)},
                {12, no_end},
                {13, cut_text},
                {14, cut_id},
                {15, menu_resource(deep)},
                {16, menu_resource(deep_ok)},
                {17, {0, 0, 0, 0, 0x80}},
                {18, menu_resource({item("", 0)})}},
               0);  // exact lengths, no padding
    const char *unreadable = "menus: the MENU resource cannot be read";
    const char *missing = "menus: no MENU resource of that id";
    struct Case {
        uint32_t id;
        const char *text;  // null: read
    } cases[] = {
        {10, nullptr},
        {11, unreadable},
        {12, unreadable},
        {13, unreadable},
        {14, unreadable},
        {15, unreadable},
        {16, nullptr},
        {17, missing},
        {18, nullptr},
        {99, missing},
        {0x10080, "menus: a menu named by a string"},
    };
    for (const Case &c : cases) {
        uint16_t menu = 0;
        if (c.text == nullptr) {
            EXPECT_NE(w16_menu_attach(0, c.id, &menu), 0) << c.id;
            EXPECT_NE(menu, 0);
            continue;
        }
        const HostStopped stop = EXPECT_FAULT(w16_menu_attach(0, c.id, &menu), 8);
        EXPECT_EQ(stop.value, c.id);
        EXPECT_NE(stop.text.find(c.text), std::string::npos) << c.id << ": " << stop.text;
    }
    // An item with no text and id 0 is a separator.
    uint16_t sep = 0;
    w16_menu_attach(0, 18, &sep);
    EXPECT_EQ(w16_menu_item_flags(sep, 0, MF_BYPOSITION), MF_SEPARATOR);

    // 64 records in all: the store stops the 65th.
    w16_user_reset();
    int made = 0;
    uint16_t menu = 0;
    const HostStopped stop =
        EXPECT_FAULT(for (; made < 100; ++made) w16_menu_attach(0, 10, &menu), 8);
    EXPECT_EQ(made, 32);  // each of these menus takes two records
    EXPECT_NE(stop.text.find("menus: more than 64 menus"), std::string::npos);
}

TEST_F(MenuTest, WithoutAFreeHandleTheSystemMenuIsNoneAndAResourceCannotBeRead) {
    std::vector<uint16_t> taken;
    for (uint16_t h = w16_user_handle_new(); h != 0; h = w16_user_handle_new()) taken.push_back(h);
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(w16_menu_system(kTop, 0), 0);
    EXPECT_EQ(g_sysmenu, 0);
    uint16_t menu = 0;
    const HostStopped stop = EXPECT_FAULT(w16_menu_attach(0, 128, &menu), 8);
    EXPECT_EQ(stop.value, 128u);
    EXPECT_NE(stop.text.find("menus: the MENU resource cannot be read"), std::string::npos);
    // One handle back: the system menu is built with it.
    w16_user_handle_free(taken.back());
    EXPECT_EQ(w16_menu_system(kTop, 0), taken.back());
    EXPECT_EQ(w16_menu_count(g_sysmenu), 9);
}

TEST_F(MenuTest, ALongItemTextIsKeptAsItsFirst63Characters) {
    const std::string seventy = "&" + std::string(69, 'w');
    load_menus({{20, menu_resource({item(seventy, 1), item("&After", 2)})}});
    uint16_t menu = 0;
    w16_menu_attach(0, 20, &menu);
    EXPECT_EQ(text_of(menu, 0, MF_BYPOSITION), seventy.substr(0, 63));
    EXPECT_EQ(text_of(menu, 1, MF_BYPOSITION), "&After");
}

TEST_F(MenuTest, TheSystemMenuFollowsTheWindowsStyleAndState) {
    const uint16_t g = MF_GRAYED;
    const uint16_t s = MF_SEPARATOR;
    struct Case {
        uint32_t style;
        int restricted;
        std::vector<uint16_t> flags;  // of the items in order
    } cases[] = {
        // Restore, Move, Size, Minimize, Maximize, -, Close, -, Switch To.
        {kTop, 0, {g, 0, 0, 0, 0, s, 0, s, 0}},
        {kTop | WS_MAXIMIZE, 0, {0, g, g, 0, g, s, 0, s, 0}},
        {kTop | WS_MINIMIZE, 0, {0, 0, g, g, 0, s, 0, s, 0}},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, {g, 0, g, g, g, s, 0, s, 0}},
        // A dialog-like frame: Move and Close only.
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, 1, {0, 0}},
        // ... unless the window can be sized, minimized or maximized.
        {WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 1, {g, 0, g, 0, g, s, 0, s, 0}},
    };
    uint16_t first = 0;
    for (const Case &c : cases) {
        const uint16_t menu = w16_menu_system(c.style, c.restricted);
        if (first == 0) first = menu;
        EXPECT_EQ(menu, first);  // one record, rebuilt each time
        ASSERT_EQ(w16_menu_count(menu), static_cast<int32_t>(c.flags.size()));
        for (size_t i = 0; i < c.flags.size(); ++i) {
            EXPECT_EQ(w16_menu_item_flags(menu, static_cast<uint16_t>(i), MF_BYPOSITION),
                      c.flags[i])
                << std::hex << c.style << " item " << i;
        }
    }
    const uint16_t menu = w16_menu_system(kTop, 0);
    EXPECT_EQ(text_of(menu, SC_CLOSE, 0), "&Close\tAlt+F4");
    EXPECT_EQ(text_of(menu, SC_TASKLIST, 0), "S&witch To...\tCtrl+Esc");
    EXPECT_EQ(text_of(menu, 0, MF_BYPOSITION), "&Restore");
    EXPECT_EQ(w16_menu_item_id(menu, 4), SC_MAXIMIZE);
    const uint16_t restricted = w16_menu_system(WS_POPUP | WS_CAPTION | WS_SYSMENU, 1);
    EXPECT_EQ(text_of(restricted, 0, MF_BYPOSITION), "&Move");
    EXPECT_EQ(text_of(restricted, 1, MF_BYPOSITION), "&Close\tAlt+F4");
}

TEST_F(MenuTest, AWindowsMenuGoesWithTheWindowAndTheSystemMenuStays) {
    uint16_t menu = 0;
    const uint16_t w = game_window(&menu);
    const uint16_t game = static_cast<uint16_t>(w16_menu_item_id(menu, 0));
    const uint16_t view = static_cast<uint16_t>(w16_menu_item_id(menu, 1));
    const uint16_t size = static_cast<uint16_t>(w16_menu_item_id(view, 1));
    const uint16_t sys = w16_menu_system(kTop, 0);
    // A popup made to point at the system menu and at its own parent.
    ASSERT_EQ(w16_ModifyMenu(size, 1, MF_BYPOSITION | MF_POPUP, sys, text("&Sys")), 1);
    ASSERT_EQ(w16_ModifyMenu(size, 0, MF_BYPOSITION | MF_POPUP, view, text("&Back")), 1);
    w16_DestroyWindow(w);
    for (uint16_t gone : {menu, game, view, size}) EXPECT_EQ(w16_menu_count(gone), -1) << gone;
    EXPECT_EQ(w16_menu_count(sys), 9);
    // The handles go back to the pool shared with the windows.
    EXPECT_TRUE(w16_wnd_is_window(create("Plain", kTop, 0, 0, 10, 10)));
}

// The host's menu bar mirrors the game's menus again only when the windows
// or the menus changed: each change below must show in the mirror at the
// next poll, and a poll without a change leaves it as it is. Polled both
// directly and through the event pump with the program's own steps, which
// passes the mirror over while the numbers say nothing changed.
TEST_F(MenuTest, TheHostsMirrorFollowsEveryChangeOfTheGamesWindowsAndMenus) {
    hm_init_app();
    w16_host_menu_install();
    auto titles = [] {
        std::string all;
        for (const HostMenuItem &it : hm_main_menu()->items) all += it.title + "|";
        return all;
    };
    using Poll = void (*)();
    const Poll event_pump = ::pump;
    for (const Poll poll : {Poll{hm_menu_mirror}, event_pump}) {
        SCOPED_TRACE(poll == event_pump ? "through the pump" : "directly");
        if (poll == event_pump) host_install_pump_steps();
        poll();
        const std::string bare = titles();
        uint16_t menu = 0;
        const uint16_t w = game_window(&menu);
        w16_ShowWindow(w, SW_SHOWNORMAL);
        const uint16_t game = static_cast<uint16_t>(w16_menu_item_id(menu, 0));
        poll();
        const std::string shown = titles();
        EXPECT_NE(shown, bare);
        EXPECT_NE(shown.find("|Game|"), std::string::npos) << shown;
        int builds = 0, refreshes = 0, builds_after = 0;
        headless_menu_counts(&builds, &refreshes);
        poll();
        EXPECT_EQ(titles(), shown);
        headless_menu_counts(&builds_after, &refreshes);
        EXPECT_EQ(builds_after, builds) << "nothing changed: not rebuilt";
        ASSERT_EQ(w16_ModifyMenu(menu, 0, MF_BYPOSITION | MF_POPUP, game, text("&Partie")), 1);
        poll();
        EXPECT_NE(titles().find("|Partie|"), std::string::npos) << titles();
        w16_ShowWindow(w, SW_HIDE);
        poll();
        EXPECT_EQ(titles(), bare);
        w16_ShowWindow(w, SW_SHOWNORMAL);
        poll();
        EXPECT_NE(titles().find("|Partie|"), std::string::npos) << titles();
        w16_DestroyWindow(w);
        poll();
        EXPECT_EQ(titles(), bare);
    }
    host_set_pump_steps(nullptr);
    host_menu_reset();
}

TEST_F(MenuTest, CreateWindowsMenuArgumentTakesThePlaceOfTheClassMenu) {
    load_menus({{128, game_like_menu()}, {140, menu_resource({item("&Only", 1)})}});
    uint16_t given = 0;
    w16_menu_attach(0, 140, &given);
    const uint16_t w = create("Game", kTop, 0, 0, 200, 100, 0, given);
    EXPECT_EQ(w16_GetMenu(w), given);
    EXPECT_EQ(w16_menu_count(given), 1);
    // A child's menu argument is its id: no menu is loaded for it.
    const uint16_t child = create("Game", WS_CHILD, 0, 0, 20, 20, w, 77);
    EXPECT_EQ(w16_GetMenu(child), 0);
}

TEST_F(MenuTest, TheMenuBarIsLaidOutFromTheItemsAndRedrawnByDrawMenuBar) {
    uint16_t menu = 0;
    const uint16_t w = create("Game", kTop | WS_VISIBLE, 10, 10, 300, 200);
    menu = w16_GetMenu(w);
    W16Rect bar;
    W16Rect items[8];
    ASSERT_EQ(w16_wnd_menu_bar(w, &bar, items, 8), 3);
    EXPECT_EQ(bar, (W16Rect{13, 32, 307, 50}));
    int32_t x = 13;
    const char *shown[] = {"Game", "View", "Help"};
    for (int i = 0; i < 3; ++i) {
        const int32_t right = x + sys_text_width(shown[i]) + 16;
        EXPECT_EQ(items[i],
                  (W16Rect{static_cast<int16_t>(x), 32, static_cast<int16_t>(right), 49}));
        x = right;
    }
    // DrawMenuBar draws the non-client area again.
    events.clear();
    w16_EnableMenuItem(menu, 2, MF_BYPOSITION | MF_GRAYED);
    EXPECT_TRUE(events_of(OBS_DRAW).empty());
    w16_DrawMenuBar(w);
    EXPECT_FALSE(events_of(OBS_DRAW).empty());
    EXPECT_EQ(pixel(20, 40), slot(0xFFFFFF));
    EXPECT_EQ(pixel(20, 49), slot(0x000000));
}

}  // namespace menu_test_cpp
