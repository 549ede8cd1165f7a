/*
 * Keeps the program's menus as a tree in memory, which the backend is told about through
 * menu_changed, and carries out what the player chooses in them. hm_build_menu makes the host's
 * own menus once, hm_update_menu copies the current settings into their checks and enabled states,
 * and hm_menu_choose sends a choice to a host command, a backend system action or the game.
 * hm_menu_mirror puts a placeholder into the tree for each mirrored popup of the game's menu bar,
 * and hm_menu_will_open fills it from the game's live menu just before it is shown. A game command
 * is only noted in g_menu_cmd here and is posted later by the event pump's side. Host items are
 * found by tag through g_items, whose pointers must be renewed whenever an items vector that holds
 * them grows.
 */
#include "platform/host/host_menu.h"

#include <cstdio>
#include <cstring>

#include "platform/host/host.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_cursor.h"
#include "platform/host/host_dialogs.h"
#include "platform/host/host_input.h"
#include "platform/host/host_sound.h"
#include "platform/host/host_text.h"
#include "platform/host/host_time.h"
#include "platform/host/host_window.h"

uint16_t g_game_owner = 0;
// How many mirrored menus stand in the tree now; they take the places 1 to g_game_n of the menu
// bar, after the program's own menu.
int32_t g_game_n = 0;
// The menu bar as last mirrored, in text form; mirror_rebuild leaves the tree alone while a new
// reading gives the same text.
char g_game_sig[kMirrorSigBytes] = "";
uint64_t g_mirror_gen = 0;

const char *const kAppVersion = "0.1";
const char *const kAboutLink = "https://www.gnu.org/licenses/gpl-3.0.html";
const char *const kAboutNotice =
    "zan64 runs the Windows 3.x edition of Zanovia from your own copy of its files. None of "
    "the game's files come with zan64: its code is written anew, function by function, and "
    "runs natively on 64-bit systems.\n\n"
    "Zanovia and its pictures, texts, music and sound effects belong to their owners. zan64 "
    "reads them from your copy at run time and changes none of them.\n\n"
    "zan64 is free software: you may redistribute it and change it under the terms of the "
    "licence it comes with. It comes with no warranty.";

namespace {

// The either/or choices among the host's items.
constexpr int32_t kRadioScaling = 1;  // integer steps or fitted
constexpr int32_t kRadioFilter = 2;   // nearest pixel or sharp
constexpr int32_t kRadioLook = 3;     // the Windows look or the DOS look

// The highest tag given out in hm_build_menu. A new command with a higher tag needs this raised,
// or hm_item never finds it and its state is never updated.
constexpr int32_t kHostTags = 21;
constexpr uint32_t kWsDisabled = 0x8000000;
constexpr uint32_t kMfGrayed = 0x1, kMfDisabled = 0x2, kMfChecked = 0x8, kMfPopup = 0x10,
                   kMfSeparator = 0x800, kMfByPosition = 0x400;
constexpr int kFillDepth = 8;  // the deepest popup nesting the Windows emulation keeps

std::unique_ptr<HostMenu> g_main;
HostMenuItem *g_items[kHostTags + 1];  // by tag; valid while the host menus are unchanged
const HostMenuSource kNoSource{};
// What a source without numbers reads as: 0, "always look".
const uint64_t kNoMenuGen = 0;
const HostMenuPresent kNoPresent{};
// Never null, so only the single hooks need a test before a call. The same holds for g_menu_src.
const HostMenuPresent *g_pres = &kNoPresent;

const char kLocateTitle[] = "Locate DOS Files\xE2\x80\xA6";
const char kDosPresentTitle[] = "DOS Files Present";

// False after menus were added or removed, true when only checks, enabled states and the title of
// an item may have changed.
void notify(bool states) {
    const HostBackend &be = host_backend();
    if (be.menu_changed) be.menu_changed(states);
}

void settings_hook() {
    if (g_settings_hook) g_settings_hook();
}

void separator(HostMenu &menu) {
    HostMenuItem sep;
    sep.separator = true;
    menu.items.push_back(std::move(sep));
}

void system_item(HostMenu &menu, const char *title, int32_t action, char key, uint32_t mods) {
    HostMenuItem it;
    it.title = title;
    it.system = action;
    it.key = key;
    it.modifiers = mods;
    menu.items.push_back(std::move(it));
}

// Without the third argument the item is also enabled. A tag that has no item, as before the menus
// are built, is passed over.
void set_item(int32_t tag, bool checked, bool enabled = true) {
    if (HostMenuItem *it = hm_item(tag)) {
        it->checked = checked;
        it->enabled = enabled;
    }
}

int32_t ask(int32_t (*fn)(), int32_t otherwise) {
    return fn ? fn() : otherwise;
}

// All three are set to 0 first, so they have values even without the hook. In aspect, bit 0 is the
// choice for intro screens and bit 1 the one for gameplay.
void options(int32_t *policy, int32_t *filter, int32_t *aspect) {
    *policy = *filter = *aspect = 0;
    if (g_pres->get_options) g_pres->get_options(policy, filter, aspect);
}

// The common ending of the option commands (tags 1 to 6).
void apply_options(int32_t tag, int32_t policy, int32_t filter, int32_t aspect) {
    hm_set_presentation(policy, filter, aspect);  // options, cursor, menu
    const HmHooks &h = hm_hooks();
    // Each hook gets its own bit as 0 or 1. With aspect 1, choosing tag 6 makes it 1 ^ 2 = 3, and
    // aspect_play receives (3 >> 1) & 1 = 1.
    if (tag == 5 && h.aspect) h.aspect(aspect & 1);
    if (tag == 6 && h.aspect_play) h.aspect_play((aspect >> 1) & 1);
    settings_hook();
}

void about_box() {
    char headline[128];
    if (kAppVersion[0])
        std::snprintf(headline, sizeof headline, "About %s v%s", kWindowTitle, kAppVersion);
    else
        std::snprintf(headline, sizeof headline, "About %s", kWindowTitle);
    const HostBackend &be = host_backend();
    hm_init_app();
    // The count and the pause enclose the box and are undone in reverse order. It is a count and
    // not a flag, so boxes may nest.
    ++g_host_box;
    hm_pause_begin();
    be.activate();
    // A backend without an about box of its own shows the same notice as a plain alert, without
    // the link.
    if (be.about) {
        be.about(headline, kAboutNotice, kAboutLink);
    } else {
        HostAlert a;
        a.headline = headline;
        a.body = kAboutNotice;
        a.buttons[0] = "OK";
        a.button_count = 1;
        be.alert(a);
    }
    hm_pause_end();
    --g_host_box;
}

// Step 1 of the mirror: the first visible child of the desktop with a menu.
uint16_t find_owner(uint16_t *hmenu, int32_t *count) {
    *hmenu = 0;
    *count = 0;
    const HostMenuSource &s = *g_menu_src;
    // Every hook called below must be there; otherwise the answer is "no owner", which mirrors an
    // empty menu bar.
    if (!s.desktop || !s.first_child || !s.next || !s.visible || !s.get_menu || !s.count) return 0;
    const uint16_t desktop = s.desktop();
    if (desktop == 0) return 0;
    // Handles have 16 bits, so a chain of 65536 steps must have repeated one. The guard ends the
    // walk if the window list runs in a circle.
    int guard = 0;
    for (uint16_t w = s.first_child(desktop); w != 0 && guard < 65536; w = s.next(w), ++guard) {
        if (!s.visible(w)) continue;
        const uint16_t m = s.get_menu(w);
        if (m == 0) continue;
        *hmenu = m;
        *count = s.count(m);
        return w;
    }
    return 0;
}

int32_t item_flags(uint16_t hmenu, int32_t pos) {
    return g_menu_src->item_flags
               ? g_menu_src->item_flags(hmenu, static_cast<uint16_t>(pos), kMfByPosition)
               : -1;
}

// A top-level item of the game's menu bar that gets a native menu.
bool mirrored_popup(int32_t flags) {
    return flags >= 0 && (flags & kMfPopup) && !(flags & kMfSeparator);
}

const char *item_text(uint16_t hmenu, int32_t pos) {
    return g_menu_src->item_text
               ? g_menu_src->item_text(hmenu, static_cast<uint16_t>(pos), kMfByPosition)
               : nullptr;
}

// Replaces the menu's items with the game's current ones, going down into popups. Callers start at
// depth 1, so levels 1 to 8 are filled, and a popup found on level 8 gets a submenu that stays
// empty.
void fill(HostMenu &menu, uint16_t hmenu, bool enabled, int depth) {
    menu.items.clear();
    const int32_t n = g_menu_src->count ? g_menu_src->count(hmenu) : -1;
    for (int32_t pos = 0; pos < n; ++pos) {
        const int32_t flags = item_flags(hmenu, pos);
        // -1 has every bit set, so without this skip a position that cannot be read would show up
        // as a separator.
        if (flags < 0) continue;
        if (flags & kMfSeparator) {
            separator(menu);
            continue;
        }
        HostMenuItem it;
        it.title = game_item_title(item_text(hmenu, pos));
        // `enabled` stands for the whole owner window: when that is disabled, every item is greyed
        // whatever its own flags say.
        it.enabled = enabled && !(flags & (kMfGrayed | kMfDisabled));
        it.checked = (flags & kMfChecked) != 0;
        const int32_t id =
            g_menu_src->item_id ? g_menu_src->item_id(hmenu, static_cast<uint16_t>(pos)) : -1;
        // For a popup, item_id answers the handle of its menu, which is what the recursion reads
        // next. For any other item it is the command identifier, kept as the tag and marked
        // `game`, so that it is not taken for a host tag of the same number.
        if (id > 0 && (flags & kMfPopup)) {
            it.submenu = std::make_unique<HostMenu>();
            it.submenu->title = it.title;
            it.submenu->owner = HostMenuOwner::Game;
            if (depth < kFillDepth)
                fill(*it.submenu, static_cast<uint16_t>(id), enabled, depth + 1);
        } else if (id >= 0) {
            it.game = true;
            it.tag = id;
        }
        menu.items.push_back(std::move(it));
    }
}

// Keeps the host items by tag, where they lie now.
void index_items(HostMenu &menu) {
    // Only the call for the root clears the table; the calls for submenus add to it. Menus of the
    // game or the system are not entered.
    if (&menu == g_main.get())
        for (HostMenuItem *&it : g_items) it = nullptr;
    for (HostMenuItem &it : menu.items) {
        if (it.submenu && it.submenu->owner == HostMenuOwner::Host) index_items(*it.submenu);
        if (it.tag >= 1 && it.tag <= kHostTags && !it.game && it.system == kSysNone &&
            !it.separator)
            g_items[it.tag] = &it;
    }
}

// The first enabled item whose title begins with the prefix, in the menus of
// that title anywhere in the menu bar; each such menu is updated first.
bool perform_in(HostMenu &menu, const char *title, const char *prefix, size_t n) {
    bool done = false;
    // Walks by index and looks items up again after each step, since the chosen command may change
    // the menus or even drop g_main, which would leave references and iterators dangling.
    for (size_t i = 0; i < menu.items.size(); ++i) {
        if (!menu.items[i].submenu) continue;
        HostMenu &sub = *menu.items[i].submenu;
        if (sub.title == title) {
            // Brings the menu up to date first. A mirrored game menu holds only an empty
            // placeholder until then, and the enabled states tested below could be old.
            hm_menu_will_open(sub);
            for (const HostMenuItem &it : sub.items) {
                if (it.separator || !it.enabled || it.submenu) continue;
                // A title shorter than the prefix does not match. "Quit" finds "Quit zan64".
                if (it.title.compare(0, n, prefix) != 0) continue;
                hm_menu_choose(it);
                done = true;
                break;
            }
            if (!g_main) return done;
        }
        if (i < menu.items.size() && menu.items[i].submenu &&
            perform_in(*menu.items[i].submenu, title, prefix, n))
            done = true;
        if (!g_main) return done;
    }
    return done;
}

}  // namespace

const HostMenuSource *g_menu_src = &kNoSource;
// Neither word is ever null. They point at the source's two counters or, when either is missing,
// both at kNoMenuGen.
const uint64_t *g_menu_gen_words[2] = {&kNoMenuGen, &kNoMenuGen};

HostMenu *hm_main_menu() {
    return g_main.get();
}

// The reference returned holds only until the next item is added to the same menu, so callers set
// further fields at once, as hm_build_menu does with `radio`.
HostMenuItem &item(HostMenu &menu, const char *title, int32_t tag, char key, uint32_t modifiers) {
    HostMenuItem it;
    it.title = title;
    it.tag = tag;
    it.key = key;
    it.modifiers = modifiers;
    menu.items.push_back(std::move(it));
    if (g_main) index_items(*g_main);  // the vector may have moved its items
    return menu.items.back();
}

// The menu lies in its own heap block, so the reference stays good while the parent's vector
// grows. hm_build_menu relies on this when it keeps `app` and goes on adding to it.
HostMenu &submenu(HostMenu &menu, const char *title) {
    HostMenuItem it;
    it.title = title;
    it.submenu = std::make_unique<HostMenu>();
    it.submenu->title = title;
    menu.items.push_back(std::move(it));
    HostMenu &made = *menu.items.back().submenu;
    if (g_main) index_items(*g_main);  // items that moved with the vector
    return made;
}

HostMenuItem *hm_item(int32_t tag) {
    return g_main && tag >= 1 && tag <= kHostTags ? g_items[tag] : nullptr;
}

// A second call changes nothing. The tags tie each item to its case in ZanMenuTarget::command and
// its line in hm_update_menu, so the three must be changed together. The order of the items is the
// order shown.
void hm_build_menu() {
    if (g_main) return;
    g_main = std::make_unique<HostMenu>();
    HostMenu &app = submenu(*g_main, "zan64");
    item(app, "About Zanovia 64bit", 10, 0, 0);
    separator(app);
    item(app, "Full Screen (Alt+Enter)", 9, 'f', kMenuModControl | kMenuModCommand);
    HostMenu &display = submenu(app, "Display");
    item(display, "Windowless Play", 8, 0, 0);
    separator(display);
    item(display, "Integer Scaling (Whole Steps)", 1, 0, 0).radio = kRadioScaling;
    item(display, "Fit to Window", 2, 0, 0).radio = kRadioScaling;
    item(display, "1:1 Pixels in Gameplay", 20, 0, 0);
    separator(display);
    item(display, "Nearest-Pixel Filter", 3, 0, 0).radio = kRadioFilter;
    item(display, "Sharp Filter", 4, 0, 0).radio = kRadioFilter;
    separator(display);
    item(display, "CRT Scanlines", 7, 0, 0);
    separator(display);
    item(display, "4:3 Aspect Ratio for 320 x 200 DOS Intro Screens", 5, 0, 0);
    item(display, "4:3 Aspect Ratio for 320 x 200 DOS Gameplay", 6, 0, 0);
    HostMenu &zoom = submenu(app, "Map Zoom");
    item(zoom, "Zoom Out", 15, '-', kMenuModCommand);
    item(zoom, "Normal Zoom", 16, '0', kMenuModCommand);
    item(zoom, "Zoom In", 17, '=', kMenuModCommand);
    separator(zoom);
    item(zoom, "Mouse Wheel Zooms Map", 18, 0, 0);
    HostMenu &graphics = submenu(app, "Graphics");
    item(graphics, "Windows Graphics", 11, 0, 0).radio = kRadioLook;
    item(graphics, "DOS Graphics", 12, 0, 0).radio = kRadioLook;
    separator(graphics);
    item(graphics, "Switch Graphics", 13, 0x7F, kMenuModShift | kMenuModCommand);
    separator(graphics);
    item(graphics, kLocateTitle, 14, 0, 0);
    item(app, "Alternative Music/Soundfx", 19, 0, 0);
    separator(app);
    system_item(app, "Hide zan64", kSysHide, 'h', kMenuModCommand);
    system_item(app, "Hide Others", kSysHideOthers, 'h', kMenuModOption | kMenuModCommand);
    system_item(app, "Show All", kSysShowAll, 0, 0);
    separator(app);
    item(app, "Quit zan64", 21, 'q', kMenuModCommand);
    HostMenu &window = submenu(*g_main, "Window");
    // Keeps this menu out of the tag index and out of the updates made when a host or game menu
    // opens. It stays last in the bar, because mirrored menus are inserted before it.
    window.owner = HostMenuOwner::System;
    system_item(window, "Minimize", kSysMinimize, 'm', kMenuModCommand);
    system_item(window, "Zoom", kSysZoom, 0, 0);
    hm_update_menu();
    notify(false);
}

void hm_update_menu() {
    if (!g_main) return;
    int32_t policy, filter, aspect;
    options(&policy, &filter, &aspect);
    // Any policy but 1 counts as integer scaling. With policy 0 the two filter items are greyed,
    // yet one of them stays checked to show the stored choice.
    set_item(1, policy != 1);
    set_item(2, policy == 1);
    set_item(3, filter != 1, policy != 0);
    set_item(4, filter == 1, policy != 0);
    // A look that has been chosen but not yet shown wins over the visible one, so the check moves
    // at once. A negative answer means none is pending.
    int32_t profile = ask(g_pres->profile_pending, -1);
    if (profile < 0) profile = ask(g_pres->profile_visible, 0);
    // The 4:3 choices are for the DOS look's 320 x 200 screens alone.
    set_item(5, (aspect & 1) != 0, profile == 1);
    set_item(6, (aspect & 2) != 0, profile == 1);
    set_item(7, ask(g_pres->crt, 0) != 0);
    set_item(20, ask(g_pres->one_to_one, 0) != 0);
    set_item(8, ask(g_pres->windowless, 0) != 0);
    set_item(19, g_alt_on != 0, hm_alt_sounds_available() != 0);
    set_item(9, g_full != 0);
    set_item(11, profile != 1);
    set_item(12, profile == 1);
    const int32_t level = ask(g_pres->map_level, 0);
    set_item(16, level == 0);
    set_item(18, g_wheel_zoom != 0);
    // 1:1 pixels allow no level below normal.
    set_item(15, false, ask(g_pres->one_to_one_active, 0) ? level > 0 : level > -2);
    set_item(17, false, ask(g_pres->map_in_refused, 0) == 0);
    const HmHooks &h = hm_hooks();
    // The same item serves both states: once the DOS files are there it changes its title and can
    // no longer be chosen.
    if (HostMenuItem *locate = hm_item(14)) {
        const bool present = h.dos_present && h.dos_present() != 0;
        locate->title = present ? kDosPresentTitle : kLocateTitle;
        locate->enabled = !present;
    }
    notify(true);
}

void ZanMenuTarget::command(int32_t tag) {
    const HmHooks &h = hm_hooks();
    int32_t policy, filter, aspect;
    options(&policy, &filter, &aspect);
    switch (tag) {
        case 1:
        case 2:
            apply_options(tag, tag == 1 ? 0 : 1, filter, aspect);
            break;
        case 3:
        case 4:
            apply_options(tag, policy, tag == 3 ? 0 : 1, aspect);
            break;
        case 5:
        case 6:
            apply_options(tag, policy, filter, aspect ^ (tag == 5 ? 1 : 2));
            break;
        case 7: {
            hm_set_crt(ask(g_pres->crt, 0) ? 0 : 1);
            // The hook is given what the presentation answers after the change, not the value
            // asked for. Tags 8 and 20 work the same way.
            if (h.crt) h.crt(ask(g_pres->crt, 0));
            settings_hook();
            break;
        }
        case 8: {
            hm_set_windowless(ask(g_pres->windowless, 0) ? 0 : 1);
            if (h.windowless) h.windowless(ask(g_pres->windowless, 0));
            settings_hook();
            break;
        }
        case 9: {
            const HostBackend &be = host_backend();
            // Toggles only while the window's own state agrees with g_full; when the two differ
            // the command does nothing. g_full itself is not changed here.
            if (be.has_window() && be.window_fullscreen && be.window_toggle_fullscreen &&
                be.window_fullscreen() == (g_full != 0))
                be.window_toggle_fullscreen();
            break;
        }
        case 10:
            about_box();
            break;
        case 11:
        case 12:
        case 13: {
            host_game_present_view();
            // 0 and 1 name a look, and -1 asks for a switch. An answer other than 0 leaves the
            // menu as it is and reports nothing.
            const int32_t which = tag == 11 ? 0 : tag == 12 ? 1 : -1;
            if (!g_pres->player_profile || g_pres->player_profile(which) != 0) break;
            hm_update_menu();
            int32_t p = ask(g_pres->profile_pending, -1);
            if (p < 0) p = ask(g_pres->profile_visible, 0);
            if (h.profile) h.profile(p);
            break;
        }
        case 14:
            // Asked again here, as the item's enabled state dates from the last update. The menu
            // is updated after the search whatever its result, since only dos_present tells
            // whether files were found.
            if (!h.dos_present || h.dos_present() == 0) {
                if (h.locate) {
                    ++g_host_box;
                    hm_pause_begin();
                    h.locate();
                    hm_pause_end();
                    --g_host_box;
                }
                hm_update_menu();
            }
            break;
        case 15:
        case 16:
        case 17:
            // The codes 4, 5 and 3 stand for out, normal and in. Only an answer of 0 updates the
            // menu and reports the resulting level.
            if (g_pres->map_zoom_command && g_pres->map_zoom_command(tag == 15   ? 4
                                                                     : tag == 16 ? 5
                                                                                 : 3,
                                                                     1) == 0) {
                hm_update_menu();
                if (h.zoom) h.zoom(ask(g_pres->map_level, 0));
            }
            break;
        case 18:
            hm_set_wheel_zoom(g_wheel_zoom ? 0 : 1);
            if (h.wheel) h.wheel(g_wheel_zoom);
            break;
        case 19:
            if (hm_alt_sounds_available()) {
                hm_set_alt_sounds(g_alt_on ? 0 : 1);
                if (HmFlagHook alt = hm_alt_sounds_hook()) alt(g_alt_on);
                settings_hook();
            }
            break;
        case 20:
            hm_set_one_to_one(ask(g_pres->one_to_one, 0) ? 0 : 1);
            if (h.one) h.one(ask(g_pres->one_to_one, 0));
            settings_hook();
            break;
        case 21:
            exit_request();
            break;
        default:
            break;
    }
}

void ZanGameMenuTarget::choose(const HostMenuItem &chosen) {
    // Nothing is posted from here: host_poll_event hands the command over later, once the game is
    // in no modal loop. There is one slot, so a second choice before that replaces the first, and
    // identifier 0 reads as no command.
    g_menu_cmd = static_cast<uint16_t>(chosen.tag);
    g_menu_cmd_hwnd = g_game_owner;
}

void ZanGameMenuTarget::menu_needs_update(HostMenu &menu) {
    if (!g_main) return;
    uint16_t hmenu = 0;
    int32_t count = 0;
    // Looked up afresh instead of using the mirrored values, because the game may have changed
    // windows since the last mirror.
    const uint16_t owner = find_owner(&hmenu, &count);
    int32_t index = -1, mirrored = 0;
    // First finds which of the mirrored menus this one is, counting game menus only. A menu that
    // is not in the tree leaves index at -1 and is not touched.
    for (HostMenuItem &top : g_main->items) {
        if (!top.submenu || top.submenu->owner != HostMenuOwner::Game) continue;
        if (top.submenu.get() == &menu) index = mirrored;
        ++mirrored;
    }
    if (index < 0) return;
    // The mirrored menus are the game's popups only: the i-th of them lies
    // past any plain item or separator of the game's menu bar before it.
    int32_t pos = -1;
    // Counts popups by the same test as mirror_rebuild, or the numbers would not line up. In a bar
    // of popup, plain item, popup, the menu with index 1 is found at position 2.
    for (int32_t p = 0, seen = 0; owner != 0 && p < count; ++p) {
        if (!mirrored_popup(item_flags(hmenu, p))) continue;
        if (seen++ == index) {
            pos = p;
            break;
        }
    }
    const int32_t id = pos >= 0 && g_menu_src->item_id
                           ? g_menu_src->item_id(hmenu, static_cast<uint16_t>(pos))
                           : -1;
    // If another window now owns the menu bar, the menu is emptied, so that no item is offered
    // whose command would go to the window mirrored before.
    if (owner != 0 && owner == g_game_owner && id > 0) {
        const bool enabled = !g_menu_src->style || !(g_menu_src->style(owner) & kWsDisabled);
        fill(menu, static_cast<uint16_t>(id), enabled, 1);
    } else {
        menu.items.clear();
    }
}

void hm_menu_choose(const HostMenuItem &chosen) {
    // Callers need not check: separators, submenu titles and greyed items are dropped here.
    if (chosen.separator || chosen.submenu || !chosen.enabled) return;
    if (chosen.game) {
        ZanGameMenuTarget::choose(chosen);
    } else if (chosen.system != kSysNone) {
        const HostBackend &be = host_backend();
        if (be.system_action) be.system_action(chosen.system);
    } else {
        ZanMenuTarget::command(chosen.tag);
    }
}

void hm_menu_will_open(HostMenu &menu) {
    if (menu.owner == HostMenuOwner::Game)
        ZanGameMenuTarget::menu_needs_update(menu);
    else if (menu.owner == HostMenuOwner::Host)
        hm_update_menu();
}

void game_menu_fill(HostMenu &menu, uint16_t hmenu, bool enabled) {
    fill(menu, hmenu, enabled, 1);
}

// Turns the game's item text into a title, with the part after the tab in brackets: without the
// display hook "Open\tF3" becomes "Open (F3)". A tab with nothing after it adds no empty brackets.
// The conversion from Windows-1252 comes last and so covers both parts.
std::string game_item_title(const char *text) {
    if (!text) text = "";
    char name[256];
    int32_t mnemonic = -1;
    if (g_menu_src->display) {
        g_menu_src->display(text, name, sizeof name, &mnemonic);
    } else {
        const size_t n = std::strcspn(text, "\t");
        const size_t k = n < sizeof name - 1 ? n : sizeof name - 1;
        std::memcpy(name, text, k);
        name[k] = 0;
    }
    std::string title = name;
    if (const char *tab = std::strchr(text, '\t'); tab && tab[1]) {
        title += " (";
        title += tab + 1;
        title += ")";
    }
    return from_cp1252(title.c_str());
}

namespace {

// The mirror brought up to date: the game's menu bar read into a signature
// (owner, menu, item count and texts), and the native menus rebuilt when it
// differs from the last one.
// Kept out of line, so that the poll's early return sets up no frame for it.
[[gnu::noinline]] void mirror_rebuild() {
    uint16_t hmenu = 0;
    int32_t count = 0;
    const uint16_t owner = find_owner(&hmenu, &count);
    std::string sig;
    char head[48];
    // A bar of owner 258, menu 17 and two items reads "258/17/2|File|Help". With no owner it reads
    // "0/0/0", which still differs from the empty text at the start.
    std::snprintf(head, sizeof head, "%u/%u/%d", owner, hmenu, count);
    sig = head;
    for (int32_t pos = 0; pos < count && sig.size() < kMirrorSigBytes - 1; ++pos) {
        const char *t = item_text(hmenu, pos);
        sig += '|';
        sig += t ? t : "";
    }
    // Cut to what g_game_sig can hold before comparing. An uncut longer text would never equal the
    // stored one, and the menus would be rebuilt at each look.
    if (sig.size() > kMirrorSigBytes - 1) sig.resize(kMirrorSigBytes - 1);
    if (sig == g_game_sig) return;
    std::memcpy(g_game_sig, sig.c_str(), sig.size() + 1);
    auto &top = g_main->items;
    // After an erase the next item has moved to place i, so i advances only when an item is kept.
    for (size_t i = 0; i < top.size();) {
        if (top[i].submenu && top[i].submenu->owner == HostMenuOwner::Game)
            top.erase(top.begin() + static_cast<long>(i));
        else
            ++i;
    }
    g_game_owner = owner;
    g_game_hmenu = hmenu;
    g_game_n = 0;
    for (int32_t pos = 0; pos < count && g_game_n < kMirrorMax; ++pos) {
        if (!mirrored_popup(item_flags(hmenu, pos))) continue;
        HostMenuItem it;
        it.title = game_item_title(item_text(hmenu, pos));
        it.submenu = std::make_unique<HostMenu>();
        it.submenu->title = it.title;
        it.submenu->owner = HostMenuOwner::Game;
        it.submenu->items.emplace_back();  // the empty placeholder until it opens
        // Place 0 is the program's own menu, so the game's menus follow it in their own order and
        // "Window" is pushed along behind them. Items in the top vector move, but their submenus
        // do not, so the pointers in g_items to the items inside those submenus stay good.
        top.insert(top.begin() + 1 + g_game_n, std::move(it));
        ++g_game_n;
    }
    notify(false);
}

}  // namespace

void hm_menu_mirror() {
    if (!g_main) return;
    // Polled on every pump: nothing to do while the game's windows and menus
    // stand as they were at the last look.
    if (!hm_menu_mirror_due()) return;
    // Noted even when the signature then proves unchanged, so that the same state of the game's
    // windows is not read twice.
    g_mirror_gen = hm_menu_generation();
    mirror_rebuild();
}

bool hm_menu_perform(const char *menu_title, const char *prefix) {
    if (!g_main || !menu_title || !prefix) return false;
    return perform_in(*g_main, menu_title, prefix, std::strlen(prefix));
}

void host_set_menu_source(const HostMenuSource *source) {
    // The signature is kept on a change of source, so the native menus are rebuilt only if the new
    // source's menu bar reads differently. The number of the last look belongs to the old source
    // and is forgotten.
    g_menu_src = source ? source : &kNoSource;
    const bool counted =
        g_menu_src->generation[0] != nullptr && g_menu_src->generation[1] != nullptr;
    g_menu_gen_words[0] = counted ? g_menu_src->generation[0] : &kNoMenuGen;
    g_menu_gen_words[1] = counted ? g_menu_src->generation[1] : &kNoMenuGen;
    g_mirror_gen = 0;
}

void host_set_menu_present(const HostMenuPresent *present) {
    g_pres = present ? present : &kNoPresent;
}

// Frees the tree and clears the pointers into it, without telling the backend. The pending command
// and g_game_hmenu are cleared by host_input_reset instead.
void host_menu_reset() {
    g_main.reset();
    for (HostMenuItem *&it : g_items) it = nullptr;
    g_menu_src = &kNoSource;
    g_menu_gen_words[0] = g_menu_gen_words[1] = &kNoMenuGen;
    g_pres = &kNoPresent;
    g_game_owner = 0;
    g_game_n = 0;
    g_game_sig[0] = 0;
    g_mirror_gen = 0;
}
