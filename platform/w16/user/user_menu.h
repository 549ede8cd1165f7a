// The menus of the emulated windows: the store of menu records, the MENU
// resources read from the player's executable when a window is created with
// a menu, the one system menu all windows share, the Win16 menu functions the
// game calls, and the read functions through which the menu tracking, the
// menu bar drawing, the accelerators, the guarded queries and the host's
// native menu bar see the menus. Menu handles come from the window manager's
// handle pool, so a menu handle never equals a window handle.
#pragma once

#include <cstdint>

// Win16 MF_ flags of menu items.
inline constexpr uint16_t MF_GRAYED = 0x0001;
inline constexpr uint16_t MF_DISABLED = 0x0002;
inline constexpr uint16_t MF_BITMAP = 0x0004;
inline constexpr uint16_t MF_CHECKED = 0x0008;
inline constexpr uint16_t MF_POPUP = 0x0010;
inline constexpr uint16_t MF_END = 0x0080;
inline constexpr uint16_t MF_HILITE = 0x0080;
inline constexpr uint16_t MF_OWNERDRAW = 0x0100;
inline constexpr uint16_t MF_BYPOSITION = 0x0400;
inline constexpr uint16_t MF_SEPARATOR = 0x0800;
inline constexpr uint16_t MF_SYSMENU = 0x2000;
inline constexpr uint16_t MF_MOUSESELECT = 0x8000;

inline constexpr int kMenuRecords = 64;
inline constexpr int kMenuItems = 48;
inline constexpr int kMenuTextChars = 63;
// Deepest popup level followed (the top level is 0).
inline constexpr int kMenuMaxDepth = 8;

struct MenuItem {
    uint16_t flags = 0;  // MF_ bits as read
    uint16_t id = 0;     // the command, or for MF_POPUP the submenu's handle
    char text[kMenuTextChars + 1] = {};
};

struct MenuRecord {
    uint16_t handle = 0;  // 0: the record is free
    int32_t count = 0;
    MenuItem items[kMenuItems];
};

// The store and the shared system menu (0 until first built).
extern MenuRecord g_menus[kMenuRecords];
extern uint16_t g_sysmenu;

// Frees every record and forgets the system menu (the USER reset).
void w16_menu_reset();
// A number that every change of a menu (made, freed, an item's text, flags
// or command) makes larger: whoever keeps a copy of a menu rebuilds it only
// when the number moved.
extern uint64_t g_menu_gen;
inline uint64_t w16_menu_generation() {
    return g_menu_gen;
}
// Loads the MENU resource with that integer id from the loaded executable;
// its handle, also written to *menu. The window handle is not used. Faults
// for an id given as a string, a missing or damaged resource.
uint16_t w16_menu_attach(uint16_t hwnd, uint32_t resource_id, uint16_t *menu);
// Builds the system menu for a window of that style (restricted: the window
// has a dialog-like frame); its handle, 0 when no handle is left.
uint16_t w16_menu_system(uint32_t style, int restricted);
// Destroys a window's menu and, recursively, its popups (the window is freed).
void w16_menu_window_gone(uint16_t menu);

// Read functions. By position when flags has MF_BYPOSITION, else by command
// (the first match, depth first through the popups).
int32_t w16_menu_count(uint16_t menu);                                         // -1: no menu
int32_t w16_menu_item_id(uint16_t menu, uint16_t position);                    // -1: none
const char *w16_menu_item_text(uint16_t menu, uint16_t item, uint16_t flags);  // null: none
int32_t w16_menu_item_flags(uint16_t menu, uint16_t item, uint16_t flags);     // -1: none
// The command's flags & 3 (grayed, disabled), -1 when not found.
int32_t w16_menu_command_state(uint16_t menu, uint16_t command);
// Which top-level item of a menu bar leads to the command: 1 with the popup
// that holds it (0 for a plain bar item) and the item's position, else 0.
int w16_menu_command_popup(uint16_t menu, uint16_t command, uint16_t *popup, int32_t *index);

// The game's menu functions.
int16_t w16_EnableMenuItem(uint16_t hmenu, uint16_t item, uint16_t flags);
int16_t w16_CheckMenuItem(uint16_t hmenu, uint16_t item, uint16_t flags);
int16_t w16_ModifyMenu(uint16_t hmenu, uint16_t item, uint16_t flags, uint16_t new_id,
                       uint32_t new_text);
void w16_DrawMenuBar(uint16_t hwnd);
