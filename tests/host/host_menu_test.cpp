// The menu model: the host commands and their states, and the mirror of the
// game's menus read from a fake Windows emulation (a desktop with windows
// and menus described by tables), with the hand-over of a chosen command.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/host/host_input.h"
#include "platform/host/host_menu.h"
#include "platform/host/host_sound.h"
#include "platform/host/host_time.h"
#include "platform/host/host_window.h"
#include "tests/support/zan_test.h"

namespace host_menu_test {

// ---- A fake of the Windows emulation's window and menu queries --------------

struct FakeItem {
    std::string text;
    // Windows menu flag bits. The tests use 0x10 for a popup, 0x800 for a separator, 8 for a check
    // mark and 1 for a grayed item.
    int32_t flags;
    // A popup's value is the key of its own entry in g_menus, so one number can be a command in
    // one item and a menu handle in another.
    int32_t id;  // command id, or the menu handle of a popup
};
// Maps a menu handle to its items in position order. A bar and its popups are separate entries,
// joined through the id of the popup item.
std::map<uint16_t, std::vector<FakeItem>> g_menus;
struct FakeWnd {
    uint16_t hwnd, menu;
    bool visible;
    uint32_t style;
};
// Window order matters: the fake source walks this list from front to back, and tests change
// windows by index, so g_wnds[2] must stay window 8.
std::vector<FakeWnd> g_wnds;

const FakeWnd *wnd(uint16_t h) {
    // The pointer returned points into g_wnds, so it is good only until the vector is next
    // assigned or cleared.
    for (const FakeWnd &w : g_wnds)
        if (w.hwnd == h) return &w;
    return nullptr;
}
const FakeItem *menu_item(uint16_t m, uint16_t pos) {
    auto it = g_menus.find(m);
    // An unknown handle and a position past the end both give null, which the queries below turn
    // into -1 or a null text.
    return it != g_menus.end() && pos < it->second.size() ? &it->second[pos] : nullptr;
}
// The display form as the Windows emulation writes it.
int32_t display(const char *text, char *out, int32_t size, int32_t *mn) {
    // Builds the visible name: "&Checked && more" becomes "Checked & more". No mnemonic position
    // is worked out, so *mn stays -1.
    int32_t n = 0;
    *mn = -1;
    // Stopping at size - 1 keeps one byte for the terminator. A tab ends the name because the
    // shortcut text follows it.
    for (const char *p = text; *p && *p != '\t' && n < size - 1; ++p) {
        // A doubled ampersand stands for one literal ampersand, so both are consumed here. A
        // single one falls through both branches and is dropped.
        if (*p == '&' && p[1] == '&') {
            out[n++] = '&';
            ++p;
        } else if (*p != '&') {
            out[n++] = *p;
        }
    }
    out[n] = 0;
    return n;
}
// The entries are positional, so their order must follow the members of HostMenuSource. Handle 1
// is the desktop, whose first child is g_wnds[0]. The lambdas capture nothing and therefore
// convert to plain function pointers.
const HostMenuSource kSource = {
    [] { return uint16_t{1}; },
    [](uint16_t h) { return h == 1 && !g_wnds.empty() ? g_wnds[0].hwnd : uint16_t{0}; },
    [](uint16_t h) {
        // Writing i + 1 < size() instead of i < size() - 1 matters for an empty list, where the
        // unsigned subtraction would wrap around.
        for (size_t i = 0; i + 1 < g_wnds.size(); ++i)
            if (g_wnds[i].hwnd == h) return g_wnds[i + 1].hwnd;
        // The last window and an unknown handle both give 0, which ends a walk over the siblings.
        return uint16_t{0};
    },
    [](uint16_t h) { return wnd(h) && wnd(h)->visible ? 1 : 0; },
    [](uint16_t h) { return wnd(h) ? wnd(h)->menu : uint16_t{0}; },
    [](uint16_t h) { return wnd(h) ? wnd(h)->style : 0u; },
    [](uint16_t m) { return g_menus.count(m) ? static_cast<int32_t>(g_menus[m].size()) : -1; },
    [](uint16_t m, uint16_t pos, uint16_t) {
        // The text is returned as a pointer into the stored string, so it is valid until that item
        // or its menu is changed.
        const FakeItem *i = menu_item(m, pos);
        return i ? i->text.c_str() : static_cast<const char *>(nullptr);
    },
    [](uint16_t m, uint16_t pos, uint16_t) {
        return menu_item(m, pos) ? menu_item(m, pos)->flags : -1;
    },
    [](uint16_t m, uint16_t pos) { return menu_item(m, pos) ? menu_item(m, pos)->id : -1; },
    display,
};

// The queue side of the hand-over: what reached the game.
std::vector<std::string> g_posted;
// Also positional. These functions answer from the same tables as kSource, so the mirror and the
// hand-over of a command see one consistent game.
const HostGameHooks kGame = {
    [] { return 0; },
    [](uint16_t h) { return wnd(h) ? 1 : 0; },
    [](uint16_t h) { return wnd(h) ? wnd(h)->menu : uint16_t{0}; },
    [](uint16_t h) { return wnd(h) ? wnd(h)->style | 1u : 0u; },
    [](uint16_t m, uint16_t id) {
        // Looks a command up by id in the bar and one level of popups below it. With the tables of
        // game_with_popups, id 11 gives 0, id 12 gives 1 (grayed) and an id found nowhere gives
        // -1.
        for (const FakeItem &i : g_menus[m]) {
            // Popup items are left out of the match because their id is a menu handle and could
            // equal a command id by chance.
            if (i.id == id && !(i.flags & 0x10)) return i.flags & 3;
            if (i.flags & 0x10)
                for (const FakeItem &j : g_menus[static_cast<uint16_t>(i.id)])
                    if (j.id == id) return j.flags & 3;
        }
        return -1;
    },
    [](uint16_t h, uint16_t msg, uint16_t wp, uint32_t) {
        // A posted message is kept as "window:message:wp", so command 11 sent to window 8 reads
        // "8:273:11". The last argument is not recorded.
        g_posted.push_back(std::to_string(h) + ":" + std::to_string(msg) + ":" +
                           std::to_string(wp));
        return 0;
    },
    nullptr,
};

// ---- A fake presentation -------------------------------------------------------

int32_t g_policy = 0, g_filter = 0, g_aspect = 0, g_crt = 0, g_profile = 0, g_level = 0;
std::vector<std::string> g_calls;
int g_saves = 0;

// Fixture that joins the menu model to the fakes. SetUp resets the recorded state, registers the
// hooks and the menu source, and builds the menu; a test then drives it by title or tag and reads
// the globals back.
class HostMenuTest : public ZanTest {
  protected:
    // Both hook tables are registered by address, and some tests fill in further members after
    // SetUp, so they have to live as long as the fixture.
    HostPresentHooks present;
    HostMenuPresent menu_present;
    void SetUp() override {
        ZanTest::SetUp();
        // The fakes are globals and outlive a test, so leftovers of the previous one are removed
        // before the menu is built.
        g_menus.clear();
        g_wnds.clear();
        g_posted.clear();
        g_calls.clear();
        g_saves = 0;
        g_policy = g_filter = g_aspect = g_crt = g_profile = g_level = 0;
        present.set_options = [](int32_t p, int32_t f, int32_t a) {
            g_policy = p, g_filter = f, g_aspect = a;
            // The three digits are policy, filter and aspect: policy 1 with filter 1 and aspect 0
            // is recorded as "options 110".
            g_calls.push_back("options " + std::to_string(p) + std::to_string(f) +
                              std::to_string(a));
        };
        present.set_crt = [](int32_t on) { return g_crt = on; };
        host_set_present_hooks(&present);
        menu_present.get_options = [](int32_t *p, int32_t *f, int32_t *a) {
            *p = g_policy, *f = g_filter, *a = g_aspect;
        };
        menu_present.crt = [] { return g_crt; };
        menu_present.profile_visible = [] { return g_profile; };
        menu_present.player_profile = [](int32_t which) {
            g_calls.push_back("profile " + std::to_string(which));
            // Profile 1 is refused after the request has been logged, so a test can tell "asked
            // and refused" from "not asked".
            if (which == 1) return -1;  // not available
            // A negative number means the other profile: with profile 1 visible, -1 gives 1 - 1 =
            // 0.
            g_profile = which < 0 ? 1 - g_profile : which;
            return 0;
        };
        menu_present.map_level = [] { return g_level; };
        menu_present.map_zoom_command = [](int32_t op, int32_t) {
            // Operation 4 lowers the level by one and reports 0 down to level -2. At that level,
            // and for the other operations, the answer is -1 and the level stays.
            if (op == 4 && g_level > -2) return --g_level, 0;
            return -1;
        };
        host_set_menu_present(&menu_present);
        host_set_menu_source(&kSource);
        hm_set_settings_hook([] { ++g_saves; });
        // Built last, when the hooks and the source that the item states are read from are in
        // place.
        hm_build_menu();
    }
    static std::vector<std::string> top_titles() {
        std::vector<std::string> t;
        for (const HostMenuItem &i : hm_main_menu()->items) t.push_back(i.title);
        return t;
    }
};

TEST_F(HostMenuTest, OptionCommandsSetThePresentationAndSaveEachTime) {
    ASSERT_TRUE(hm_menu_perform("Display", "Fit"));
    ASSERT_TRUE(hm_menu_perform("Display", "Sharp"));
    // The second call still carries policy 1, which shows that choosing a filter passes on the
    // other options unchanged.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"options 100", "options 110"}));
    EXPECT_EQ(g_saves, 2);
    EXPECT_TRUE(hm_item(2)->checked);
    EXPECT_TRUE(hm_item(4)->checked);
    hm_menu_perform("Display", "Integer");
    EXPECT_TRUE(hm_item(1)->checked);
    // Integer scaling turns off both filter items, 3 and 4, which is why the next attempt at Sharp
    // is refused.
    EXPECT_FALSE(hm_item(3)->enabled);
    EXPECT_FALSE(hm_item(4)->enabled);
    EXPECT_FALSE(hm_menu_perform("Display", "Sharp"));  // disabled: nothing happens
    // Fit, Sharp and Integer saved once each; the refused command added nothing.
    EXPECT_EQ(g_saves, 3);
    // The aspect items are for the DOS look alone; there they flip their bit.
    EXPECT_FALSE(hm_item(5)->enabled);
    EXPECT_FALSE(hm_item(6)->enabled);
    EXPECT_FALSE(hm_menu_perform("Display", "4:3 Aspect Ratio for 320 x 200 DOS Game"));
    g_profile = 1;
    // The profile was changed directly in the fake, with no menu command, so the states have to be
    // brought up to date by hand.
    hm_update_menu();
    EXPECT_TRUE(hm_item(5)->enabled);
    hm_menu_perform("Display", "4:3 Aspect Ratio for 320 x 200 DOS Game");
    // Item 6 owns the bit of value 2 in the aspect options, so flipping it from 0 gives 2 and
    // leaves the other bit clear.
    EXPECT_EQ(g_aspect, 2);
    EXPECT_TRUE(hm_item(6)->checked);
}

TEST_F(HostMenuTest, StatesOfTheOtherItems) {
    EXPECT_FALSE(hm_item(19)->enabled);  // no alternative sounds loaded
    // Sending the tag straight to the target skips the enabled check of hm_menu_perform, so the
    // command itself has to refuse.
    ZanMenuTarget::command(19);          // chosen by other means: nothing changes
    EXPECT_EQ(g_alt_on, 0);
    EXPECT_EQ(g_saves, 0);
    EXPECT_EQ(hm_item(14)->title, "Locate DOS Files\xE2\x80\xA6");
    hm_set_dos_present_hook([] { return 1; });
    // The new title and state are seen with no explicit hm_update_menu call in between.
    EXPECT_EQ(hm_item(14)->title, "DOS Files Present");
    EXPECT_FALSE(hm_item(14)->enabled);
    EXPECT_TRUE(hm_item(11)->checked);
    EXPECT_FALSE(hm_item(12)->checked);
    // Zoom out is enabled down to level -2.
    EXPECT_TRUE(hm_menu_perform("Map Zoom", "Zoom"));
    EXPECT_TRUE(hm_menu_perform("Map Zoom", "Zoom Out"));
    // Two commands took the level from 0 through -1 to -2, so the shorter title "Zoom" reached
    // Zoom Out as well.
    EXPECT_EQ(g_level, -2);
    EXPECT_FALSE(hm_item(15)->enabled);
    EXPECT_FALSE(hm_item(16)->checked);
    EXPECT_TRUE(hm_item(18)->checked);
    hm_menu_perform("Map Zoom", "Mouse Wheel");
    // The wheel item was marked just before, so choosing it switches the wheel zoom off.
    EXPECT_EQ(g_wheel_zoom, 0);
}

TEST_F(HostMenuTest, ZoomOutStopsAtNormalWhileOneToOnePixelsAreInForce) {
    // Static because the hook is a plain function pointer: its lambda cannot capture a local
    // variable, but it can read a static one.
    static int32_t one_active;
    menu_present.one_to_one_active = [] { return one_active; };
    struct Case {
        int32_t level, one_active;
        bool out_enabled;
    } cases[] = {
        {-2, 0, false}, {-1, 0, true}, {0, 0, true}, {2, 0, true},
        {-2, 1, false}, {0, 1, false}, {1, 1, true}, {2, 1, true},
    };
    // The lowest level is normally -2, and 0 while one-to-one pixels are active. So level 0 allows
    // zooming out in the first state and not in the second, where level 1 is the first that does.
    for (const Case &c : cases) {
        g_level = c.level;
        one_active = c.one_active;
        hm_update_menu();
        EXPECT_EQ(hm_item(15)->enabled, c.out_enabled) << c.level << " " << c.one_active;
    }
}

TEST_F(HostMenuTest, SwitchGraphicsAsksForTheOtherProfile) {
    g_profile = 1;  // the DOS profile is visible
    // A start value that is no profile number, so an uncalled hook would leave -9 and fail the
    // check below.
    int32_t told = -9;
    static int32_t *told_p;
    told_p = &told;
    hm_set_profile_hook([](int32_t p) { *told_p = p; });
    hm_menu_perform("Graphics", "Switch");
    EXPECT_EQ(g_calls.back(), "profile -1");
    // The hook hears the profile that is visible after the switch, 0, and not the -1 that was
    // requested.
    EXPECT_EQ(told, 0);
    hm_menu_perform("Graphics", "DOS");  // refused: the hook is not called
    EXPECT_EQ(g_calls.back(), "profile 1");
    EXPECT_EQ(told, 0);
}

TEST_F(HostMenuTest, KeyEquivalentsAsTheMenusName) {
    EXPECT_EQ(hm_item(21)->key, 'q');
    EXPECT_EQ(hm_item(21)->modifiers, kMenuModCommand);
    // 0x7F is the ASCII delete character.
    EXPECT_EQ(hm_item(13)->key, 0x7F);
    EXPECT_EQ(hm_item(13)->modifiers, kMenuModShift | kMenuModCommand);
    EXPECT_EQ(hm_item(9)->modifiers, kMenuModControl | kMenuModCommand);
    // With no game window in the fake, the bar holds just the host's own first and last menus.
    EXPECT_EQ(top_titles(), (std::vector<std::string>{"zan64", "Window"}));
}

// ---- The mirror ---------------------------------------------------------------

void game_with_popups(int n, uint16_t menu = 100) {
    g_menus[menu].clear();
    for (int i = 0; i < n; ++i) {
        // Popup handles follow the bar's handle: bar 100 with three popups uses 101, 102 and 103.
        // A test that adds menus of its own has to keep clear of that range.
        const uint16_t sub = static_cast<uint16_t>(menu + 1 + i);
        g_menus[menu].push_back({"&Menu " + std::to_string(i), 0x10, sub});
        g_menus[sub] = {{"&Open\tCtrl+O", 0, 11},
                        {"", 0x800, 0},
                        {"Gr&ayed", 1, 12},
                        {"&Checked && more", 8, 13}};
    }
    // Window 7 is visible but has no menu and window 9 has the menu but is hidden, so a correct
    // search passes both and settles on 8.
    g_wnds = {{7, 0, true, 0}, {9, menu, false, 0}, {8, menu, true, 0}};
}

TEST_F(HostMenuTest, TheGameMenusAreMirroredInTheirOrderAndRebuiltWhenTheyChange) {
    game_with_popups(5);
    g_menus[100].insert(g_menus[100].begin() + 2, {"&Plain", 0, 50});  // not a popup: skipped
    hm_menu_mirror();
    EXPECT_EQ(g_game_owner, 8);  // the first visible window with a menu
    EXPECT_EQ(g_game_hmenu, 100);
    EXPECT_EQ(top_titles(), (std::vector<std::string>{"zan64", "Menu 0", "Menu 1", "Menu 2",
                                                      "Menu 3", "Menu 4", "Window"}));
    // The signature holds owner, menu handle and item count, then the raw texts with their
    // ampersands. The plain item counts too, giving 6 although five menus are mirrored.
    EXPECT_EQ(std::string(g_game_sig), "8/100/6|&Menu 0|&Menu 1|&Plain|&Menu 2|&Menu 3|&Menu 4");
    int builds = 0, refreshes = 0;
    headless_menu_counts(&builds, &refreshes);
    hm_menu_mirror();  // nothing changed: not rebuilt
    int builds2 = 0;
    headless_menu_counts(&builds2, &refreshes);
    // The build count is compared with its earlier value, because SetUp and the first mirror have
    // already built the menu.
    EXPECT_EQ(builds2, builds);
    g_menus[100][0].text = "&Game";  // another text: rebuilt
    hm_menu_mirror();
    EXPECT_EQ(top_titles()[1], "Game");
    g_menus[200] = g_menus[100];  // another handle: rebuilt
    // The copied menu has the same texts, so the handle is the part of the signature that differs
    // here.
    g_wnds[2].menu = 200;
    hm_menu_mirror();
    EXPECT_EQ(g_game_hmenu, 200);
    g_wnds.clear();  // no window with a menu: no game menus
    hm_menu_mirror();
    EXPECT_EQ(top_titles(), (std::vector<std::string>{"zan64", "Window"}));
}

TEST_F(HostMenuTest, AtMostSixteenMenusAreMirrored) {
    game_with_popups(20);
    hm_menu_mirror();
    EXPECT_EQ(g_game_n, 16);
    // Sixteen mirrored menus plus "zan64" in front and "Window" at the end make 18.
    EXPECT_EQ(top_titles().size(), 18u);
    EXPECT_EQ(top_titles()[16], "Menu 15");
}

TEST_F(HostMenuTest, AnOpeningMenuIsFilledWithTitlesStatesAndChecks) {
    game_with_popups(2);
    hm_menu_mirror();
    // Index 0 is "zan64", so index 2 is the game's second popup, "Menu 1". The reference refers to
    // the built menu, so it must not be used after a rebuild.
    HostMenu &menu = *hm_main_menu()->items[2].submenu;
    ASSERT_EQ(menu.items.size(), 1u);  // the placeholder
    hm_menu_will_open(menu);
    ASSERT_EQ(menu.items.size(), 4u);
    // The part after the tab becomes the text in parentheses, and the ampersand of the name is
    // gone.
    EXPECT_EQ(menu.items[0].title, "Open (Ctrl+O)");
    EXPECT_TRUE(menu.items[0].enabled);
    EXPECT_TRUE(menu.items[1].separator);
    EXPECT_EQ(menu.items[2].title, "Grayed");
    EXPECT_FALSE(menu.items[2].enabled);
    EXPECT_EQ(menu.items[3].title, "Checked & more");
    EXPECT_TRUE(menu.items[3].checked);
    // The tag is the game's own command id, the number later handed back when the item is chosen.
    EXPECT_EQ(menu.items[3].tag, 13);
    // A disabled owner window disables every item.
    g_wnds[2].style = 0x8000000;
    // Opening again replaces the items from the current tables, so the changed style shows without
    // another hm_menu_mirror.
    hm_menu_will_open(menu);
    EXPECT_FALSE(menu.items[0].enabled);
}

TEST_F(HostMenuTest, AMirroredMenuOpensWithItsOwnPopupPastPlainItemsOfTheBar) {
    // Bar positions and mirrored menus differ here: "View" is at position 3 of the game's bar but
    // is the second mirrored menu. Looking it up by its mirrored index would hit the plain item
    // "Go".
    g_menus[100] = {{"&Game", 0x10, 101},
                    {"&Go", 0, 60},  // a plain command of the bar: no native menu
                    {"", 0x800, 0},
                    {"&View", 0x10, 102}};
    g_menus[101] = {{"&New", 0, 11}};
    g_menus[102] = {{"&Zoom", 0, 21}, {"&Grid", 8, 22}};
    g_menus[60] = {{"not a menu", 0, 99}};  // a handle equal to the plain item's id
    g_wnds = {{8, 100, true, 0}};
    hm_menu_mirror();
    ASSERT_EQ(top_titles(), (std::vector<std::string>{"zan64", "Game", "View", "Window"}));
    HostMenu &view = *hm_main_menu()->items[2].submenu;
    hm_menu_will_open(view);
    ASSERT_EQ(view.items.size(), 2u);
    EXPECT_EQ(view.items[0].title, "Zoom");
    // Tag 21 proves that menu 102 was read; menu 101 would give 11 and the decoy menu 60 would
    // give 99.
    EXPECT_EQ(view.items[0].tag, 21);
    EXPECT_TRUE(view.items[1].checked);
    HostMenu &game = *hm_main_menu()->items[1].submenu;
    hm_menu_will_open(game);
    ASSERT_EQ(game.items.size(), 1u);
    EXPECT_EQ(game.items[0].title, "New");
    // Another window owns the menu bar now: the menu opens empty.
    g_wnds = {{9, 100, true, 0}};
    hm_menu_will_open(view);
    // Window 9 has the same menu handle 100, so the check must compare the owner as well as the
    // menu.
    EXPECT_TRUE(view.items.empty());
}

TEST_F(HostMenuTest, ChoosingAMirroredItemHandsTheGameExactlyOneCommand) {
    host_set_game_hooks(&kGame);
    game_with_popups(3);
    hm_menu_mirror();
    EXPECT_TRUE(hm_menu_perform("Menu 1", "Open"));
    EXPECT_TRUE(g_posted.empty());  // waits for host_poll_event
    HostEvent e;
    host_poll_event(&e);
    // The second poll would post the command again if the first had not used it up.
    host_poll_event(&e);
    // Window 8 receives message 273, which is WM_COMMAND (0x111), with command id 11.
    EXPECT_EQ(g_posted, (std::vector<std::string>{"8:273:11"}));
    EXPECT_FALSE(hm_menu_perform("Menu 1", "Grayed"));
    // Polling once more proves that the refused item left nothing waiting.
    host_poll_event(&e);
    EXPECT_EQ(g_posted.size(), 1u);
}

TEST_F(HostMenuTest, TitlesOfGameItems) {
    struct Case {
        const char *text, *title;
    } cases[] = {
        {"&File", "File"},
        {"Save &As...\tCtrl+S", "Save As... (Ctrl+S)"},
        {"Fish && Chips", "Fish & Chips"},
        {"Tab at end\t", "Tab at end"},
        {"Caf\xE9", "Caf\xC3\xA9"},  // Windows-1252 shown as UTF-8
        {"", ""},
    };
    // A tab with nothing after it adds no empty parentheses, and the single byte 0xE9 turns into
    // the two bytes C3 A9.
    for (const Case &c : cases) EXPECT_EQ(game_item_title(c.text), c.title) << c.text;
    EXPECT_EQ(game_item_title(std::string(400, 'x').c_str()).size(), 255u);
    // The name is limited, the shortcut text after it is not.
    EXPECT_EQ(game_item_title((std::string(300, 'n') + "\tCtrl+F1").c_str()),
              std::string(255, 'n') + " (Ctrl+F1)");
}

// Each toggle and zoom command tells main's hook the new state; the display
// toggles save the settings, the zoom and wheel commands do not.
std::vector<std::string> g_told;
int32_t g_one = 0, g_windowless = 0, g_wheel_cleared = 0;

TEST_F(HostMenuTest, CommandsTellTheirHookTheNewStateAndSaveAsTheyShould) {
    present.set_one_to_one = [](int32_t on) { return g_one = on; };
    present.set_windowless = [](int32_t on) { return g_windowless = on, 1; };
    present.arrive_wheel_clear = [] { ++g_wheel_cleared; };
    menu_present.one_to_one = [] { return g_one; };
    menu_present.windowless = [] { return g_windowless; };
    g_told.clear();
    // SetUp does not touch these globals, so they are cleared here along with the log.
    g_one = g_windowless = g_wheel_cleared = 0;
    // Starts with the wheel zoom on, so the first choice of item 18 reports 0 and the second
    // reports 1.
    g_wheel_zoom = 1;
    hm_set_crt_hook([](int32_t on) { return g_told.push_back("crt " + std::to_string(on)), 0; });
    hm_set_one_to_one_hook(
        [](int32_t on) { return g_told.push_back("one " + std::to_string(on)), 0; });
    hm_set_windowless_hook(
        [](int32_t on) { return g_told.push_back("windowless " + std::to_string(on)), 0; });
    hm_set_aspect_hook(
        [](int32_t on) { return g_told.push_back("aspect " + std::to_string(on)), 0; });
    hm_set_aspect_play_hook(
        [](int32_t on) { return g_told.push_back("aspect play " + std::to_string(on)), 0; });
    hm_set_wheel_hook([](int32_t on) { g_told.push_back("wheel " + std::to_string(on)); });
    hm_set_zoom_hook([](int32_t level) { g_told.push_back("zoom " + std::to_string(level)); });
    // The rows run in order on one shared state: item 7 goes on and then off, and the zoom rows
    // step from 0 to -1 to -2 before the third is refused.
    struct Case {
        int32_t tag;
        const char *told;  // empty: no hook
        int saves;
        int32_t checked;  // the item's mark afterwards, -1 not looked at
    } cases[] = {
        {7, "crt 1", 1, 1},
        {7, "crt 0", 1, 0},
        {20, "one 1", 1, 1},
        {20, "one 0", 1, 0},
        {8, "windowless 1", 1, 1},
        {5, "aspect 1", 1, 1},
        {6, "aspect play 1", 1, 1},
        {5, "aspect 0", 1, 0},
        {18, "wheel 0", 0, 0},
        {18, "wheel 1", 0, 1},
        {15, "zoom -1", 0, -1},
        {15, "zoom -2", 0, -1},
        {15, "", 0, -1},  // at the lowest level: refused, nothing told
        {16, "", 0, -1},  // the fake refuses the normal zoom: nothing told
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        // Cleared for each row, so a hook that fires twice or a stray save is pinned to the
        // command that caused it.
        g_told.clear();
        g_saves = 0;
        // Items 5 and 6 are disabled under profile 0, yet their commands act here, because the
        // target is called directly and not through hm_menu_perform.
        ZanMenuTarget::command(c.tag);
        EXPECT_EQ(g_told,
                  c.told[0] ? std::vector<std::string>{c.told} : std::vector<std::string>{});
        EXPECT_EQ(g_saves, c.saves);
        if (c.checked >= 0) {
            EXPECT_EQ(hm_item(c.tag)->checked, c.checked != 0);
        }
    }
    EXPECT_EQ(g_wheel_cleared, 2);
}

TEST_F(HostMenuTest, TheAboutBoxIsAModalAlertUnderAPause) {
    hm_menu_perform("zan64", "About");
    EXPECT_EQ(headless_abouts(), 1);
    // The box counter is 0 once the command has returned, so no pause stays behind.
    EXPECT_EQ(g_host_box, 0);
}

}  // namespace host_menu_test
