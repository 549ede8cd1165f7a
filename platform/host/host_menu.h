// The menu bar as a portable model: the host's own commands (display
// options, map zoom, graphics profile, alternative sounds, full screen,
// about, quit) and, between the application menu and the "Window" menu, the
// mirror of the game's own menu bar. The backend shows the model
// (menu_changed) and reports choices back (hm_menu_choose); the scripted
// input acts on the same model.
//
// A host command changes the presentation and reports the change to main
// through the settings hooks; a mirrored item hands its command to the game
// as one WM_COMMAND through host_poll_event.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Key-equivalent modifiers as the menus name them; the backend maps them to
// its keyboard (docs/menus.md).
inline constexpr uint32_t kMenuModCommand = 1;
inline constexpr uint32_t kMenuModShift = 2;
inline constexpr uint32_t kMenuModOption = 4;
inline constexpr uint32_t kMenuModControl = 8;

// The standard actions of the application and "Window" menus.
enum HostSystemAction : int32_t {
    kSysNone = 0,
    kSysHide = 1,
    kSysHideOthers = 2,
    kSysShowAll = 3,
    kSysMinimize = 4,
    kSysZoom = 5,
};

// Who answers a menu: the host's command target, the mirror of a game menu,
// or the system (the "Window" menu).
enum class HostMenuOwner : uint8_t { Host, Game, System };

struct HostMenu;

struct HostMenuItem {
    std::string title;  // UTF-8
    bool separator = false;
    int32_t tag = 0;         // host command 1..21, or a mirrored item's Win16 command id
    bool game = false;       // a mirrored item whose choice goes to the game
    int32_t system = 0;      // HostSystemAction
    char key = 0;            // key equivalent (lower case; 0x7F delete), 0 none
    uint32_t modifiers = 0;  // kMenuMod*
    bool checked = false;
    bool enabled = true;
    int32_t radio = 0;  // items of one menu with the same number > 0 are one either/or choice
    std::unique_ptr<HostMenu> submenu;
};

struct HostMenu {
    std::string title;
    HostMenuOwner owner = HostMenuOwner::Host;
    std::vector<HostMenuItem> items;
};

// The main menu: its top-level items carry the menus as submenus (null
// before hm_init_app built it).
HostMenu *hm_main_menu();
// Builds the main menu with the host's items (once; later calls do nothing)
// and shows it.
void hm_build_menu();

// Adds a host item to the menu and keeps it by its tag; `submenu` adds an
// item with a new submenu of that title and gives the submenu.
HostMenuItem &item(HostMenu &menu, const char *title, int32_t tag, char key, uint32_t modifiers);
HostMenu &submenu(HostMenu &menu, const char *title);
// The host item of a tag 1..21, or null.
HostMenuItem *hm_item(int32_t tag);

// Sets check marks, enabled states and the tag-14 title from the current
// options; nothing before the menu exists.
void hm_update_menu();

// The target of the host's items: runs the command of a tag.
struct ZanMenuTarget {
    static void command(int32_t tag);
};
// The target of the mirrored items and the delegate of the mirrored menus.
struct ZanGameMenuTarget {
    // The player chose a mirrored item: its command waits for host_poll_event.
    static void choose(const HostMenuItem &item);
    // A mirrored menu is about to open: fills it from the game's menu.
    static void menu_needs_update(HostMenu &menu);
};

// What the backend reports: an item of the model was chosen (by the player,
// a key equivalent or the script), or a menu is about to open.
void hm_menu_choose(const HostMenuItem &item);
void hm_menu_will_open(HostMenu &menu);

// The game's menus, read through the Windows emulation's menu and window
// queries, which it installs (null entries: no game menu).
struct HostMenuSource {
    uint16_t (*desktop)() = nullptr;
    uint16_t (*first_child)(uint16_t hwnd) = nullptr;
    uint16_t (*next)(uint16_t hwnd) = nullptr;
    int (*visible)(uint16_t hwnd) = nullptr;
    uint16_t (*get_menu)(uint16_t hwnd) = nullptr;
    uint32_t (*style)(uint16_t hwnd) = nullptr;
    int32_t (*count)(uint16_t hmenu) = nullptr;
    const char *(*item_text)(uint16_t hmenu, uint16_t pos, uint16_t flags) = nullptr;
    int32_t (*item_flags)(uint16_t hmenu, uint16_t pos, uint16_t flags) = nullptr;
    int32_t (*item_id)(uint16_t hmenu, uint16_t pos) = nullptr;
    int32_t (*display)(const char *text, char *out, int32_t size, int32_t *mnemonic) = nullptr;
    // Two numbers that only grow, one of which moves whenever anything the
    // entries above answer may have changed (the windows, their menus, the
    // menus' items): the mirror is brought up to date only when their sum
    // moved. Without them, on every pump. Plain reads: the pump looks at
    // them thousands of times a second.
    const uint64_t *generation[2] = {nullptr, nullptr};
};
void host_set_menu_source(const HostMenuSource *source);  // null removes it
// The source installed (an empty one when none is).
extern const HostMenuSource *g_menu_src;
// Its two numbers, or two zeros for a source without them.
extern const uint64_t *g_menu_gen_words[2];
// The sum of the source's numbers when the mirror was last brought up to
// date (0: never, or a source without numbers).
extern uint64_t g_mirror_gen;
// The sum of the source's numbers now, 0 without them.
inline uint64_t hm_menu_generation() {
    return *g_menu_gen_words[0] + *g_menu_gen_words[1];
}
// Whether the mirror may stand behind the game's menus: their numbers moved
// since its last update, or there are none to tell.
inline bool hm_menu_mirror_due() {
    const uint64_t gen = hm_menu_generation();
    return gen == 0 || gen != g_mirror_gen;
}

// What the menu asks of the presentation and the map presentation, installed
// by main (null entries answer "off", level 0, nothing changed).
struct HostMenuPresent {
    void (*get_options)(int32_t *policy, int32_t *filter, int32_t *aspect_bits) = nullptr;
    int32_t (*crt)() = nullptr;
    int32_t (*one_to_one)() = nullptr;
    int32_t (*one_to_one_active)() = nullptr;
    int32_t (*windowless)() = nullptr;
    int32_t (*profile_visible)() = nullptr;
    int32_t (*profile_pending)() = nullptr;              // -1 none
    int32_t (*player_profile)(int32_t which) = nullptr;  // 0 accepted
    int32_t (*map_level)() = nullptr;
    int32_t (*map_in_refused)() = nullptr;
    int32_t (*map_zoom_command)(int32_t op, int32_t steps) = nullptr;  // 0 when the level changed
};
void host_set_menu_present(const HostMenuPresent *present);

// The mirror (pump step 4): the game window whose menu is mirrored, the
// mirrored titles and the signature of the mirrored menu bar.
inline constexpr int32_t kMirrorMax = 16;
inline constexpr int32_t kMirrorSigBytes = 1024;
extern uint16_t g_game_owner;
extern int32_t g_game_n;
extern char g_game_sig[kMirrorSigBytes];
void hm_menu_mirror();
// Rebuilds a native menu from a Win16 menu, its popups as submenus.
void game_menu_fill(HostMenu &menu, uint16_t hmenu, bool enabled);
// The native title of a Win16 item text: without mnemonic marks, "&&" as
// "&", the text after a tab in parentheses; UTF-8.
std::string game_item_title(const char *text);

// The about box's texts.
extern const char *const kAboutNotice;
extern const char *const kAboutLink;
// Version shown in the about box's headline (empty: none).
extern const char *const kAppVersion;

// Finds a top-level menu by its exact title, updates it as it would be before
// it opens, and chooses its first enabled item whose title begins with the
// prefix. True when an item was chosen.
bool hm_menu_perform(const char *menu_title, const char *prefix);

// For tests: no menu, no mirror, no source, no presentation hooks.
void host_menu_reset();
