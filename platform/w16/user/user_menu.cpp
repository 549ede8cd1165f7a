// The menu store: records read from MENU resources, the shared system menu,
// the game's menu functions and the read functions of the other modules.
#include "platform/w16/user/user_menu.h"

#include <cstring>

#include "platform/vm/ne_loader.h"
#include "platform/vm/vm_fault.h"
#include "platform/w16/user/user_msg.h"
#include "platform/w16/user/user_wnd.h"

// Keeps menus as records in one fixed array, found by handle, where a popup item holds the handle
// of another record as its id, so a menu with its popups forms a tree. Menus enter by parsing a
// MENU resource recursively, or by building the shared system menu from a fixed table. The queries
// and the game's functions then resolve an item through one common search, and the changing
// functions write to the found item in place. Changes raise a shared generation number, which
// tells holders of a copy to rebuild it.
MenuRecord g_menus[kMenuRecords];
uint16_t g_sysmenu = 0;
// Keeps rising through a reset as well, so a copy made before the reset cannot match the number
// afterwards.
uint64_t g_menu_gen = 1;

namespace {

constexpr uint16_t kMenuResType = 4;
constexpr const char *kTextMenuByName = "menus: a menu named by a string";
constexpr const char *kTextMenuMissing = "menus: no MENU resource of that id";
constexpr const char *kTextMenuUnreadable = "menus: the MENU resource cannot be read";
constexpr const char *kTextMenuFull = "menus: more than 64 menus";
constexpr const char *kTextModifyMenu =
    "ModifyMenu: bitmap and owner-drawn items are not supported";
// ModifyMenu keeps every flag but MF_BITMAP, 0x80, MF_OWNERDRAW and MF_BYPOSITION.
constexpr uint16_t kModifyKeep = 0xFA7B;

// Handle 0 is refused before the scan because free records carry 0; without that test a lookup of
// "no menu" would return a free record.
MenuRecord *menu_record(uint16_t menu) {
    if (menu == 0) return nullptr;
    for (MenuRecord &m : g_menus) {
        if (m.handle == menu) return &m;
    }
    return nullptr;
}

// A free record with a new handle, cleared; null when the pool has no handle.
// No free record stops the program.
MenuRecord *menu_record_new() {
    MenuRecord *free_record = nullptr;
    for (MenuRecord &m : g_menus) {
        if (m.handle == 0) {
            free_record = &m;
            break;
        }
    }
    if (free_record == nullptr) vm_fault(FaultKind::NotEmulated, 0, kTextMenuFull);
    const uint16_t handle = w16_user_handle_new();
    // The record is not touched until a handle exists, so it stays free when the pool is
    // exhausted.
    if (handle == 0) return nullptr;
    *free_record = MenuRecord{};
    free_record->handle = handle;
    ++g_menu_gen;
    return free_record;
}

// The source need not end in a zero at length. A text of 70 bytes is cut to 63, which leaves index
// 63 of the 64-byte array for the terminator.
void menu_item_set_text(MenuItem &item, const char *text, size_t length) {
    if (length > static_cast<size_t>(kMenuTextChars)) length = kMenuTextChars;
    std::memcpy(item.text, text, length);
    item.text[length] = 0;
    ++g_menu_gen;
}

// The reader of one level of a MENU resource (items from *pos on); the
// level's handle, or 0 when the data is damaged (the record stays taken).
uint16_t parse_level(const uint8_t *data, uint32_t length, uint32_t *pos, int depth) {
    if (depth > kMenuMaxDepth) return 0;
    MenuRecord *m = menu_record_new();
    if (m == nullptr) return 0;
    const uint16_t handle = m->handle;
    while (length - *pos >= 2) {
        if (m->count >= kMenuItems) return 0;
        const uint16_t word = static_cast<uint16_t>(data[*pos] | data[*pos + 1] << 8);
        *pos += 2;
        MenuItem &item = m->items[m->count];
        // The end mark belongs to the resource format and is kept in word for the test below. For
        // example, word 0x0090 is a popup that is also the last item of its level, and is stored
        // as 0x0010.
        item.flags = static_cast<uint16_t>(word & ~MF_END);
        const bool popup = (word & MF_POPUP) != 0;
        // A popup entry has no id field in the data; its id is filled in after its submenu has
        // been read.
        if (!popup) {
            if (length - *pos < 2) return 0;
            item.id = static_cast<uint16_t>(data[*pos] | data[*pos + 1] << 8);
            *pos += 2;
        }
        const void *nul = std::memchr(data + *pos, 0, length - *pos);
        if (nul == nullptr) return 0;
        const size_t text_length = static_cast<const uint8_t *>(nul) - (data + *pos);
        // The stored text may be cut, but *pos moves past the full text and its terminator, so the
        // next item is still read from the right place.
        menu_item_set_text(item, reinterpret_cast<const char *>(data + *pos), text_length);
        *pos += static_cast<uint32_t>(text_length) + 1;
        ++m->count;
        if (popup) {
            const uint16_t sub = parse_level(data, length, pos, depth + 1);
            if (sub == 0) return 0;
            item.id = sub;
        } else if (item.text[0] == 0 && item.id == 0) {
            item.flags |= MF_SEPARATOR;
        }
        // Tested after the popup's own level has been read, because a last item that is a popup
        // still has its submenu behind it.
        if ((word & MF_END) != 0) return handle;
    }
    // The data ran out before an item with the end mark, which counts as damaged.
    return 0;
}

// The item named by position (MF_BYPOSITION) or by command, depth first
// through the popups: a popup's submenu is searched before the popup item
// itself is compared; separators never match a command.
MenuItem *find_item(uint16_t menu, uint16_t item, uint16_t flags, int depth) {
    MenuRecord *m = menu_record(menu);
    if (m == nullptr || depth > kMenuMaxDepth) return nullptr;
    // Positions count from 0 and separators are included: with three items, 2 is the last and 3
    // gives null. Popups are not entered in this mode.
    if ((flags & MF_BYPOSITION) != 0) return item < m->count ? &m->items[item] : nullptr;
    for (int32_t i = 0; i < m->count; ++i) {
        MenuItem &it = m->items[i];
        if ((it.flags & MF_POPUP) != 0) {
            // The flags are passed as 0 because the search below is by command.
            MenuItem *found = find_item(it.id, item, 0, depth + 1);
            if (found != nullptr) return found;
        }
        if ((it.flags & MF_SEPARATOR) == 0 && it.id == item) return &it;
    }
    return nullptr;
}

// Frees a menu and its popups. The shared system menu is never freed with a
// window, and the depth limit keeps a popup that ModifyMenu pointed back at
// its own parent from recursing without end.
void menu_free_tree(uint16_t menu, int depth) {
    MenuRecord *m = menu_record(menu);
    if (m == nullptr || menu == g_sysmenu || depth > kMenuMaxDepth) return;
    // Cleared before the walk through the items, so a popup that leads back to this menu finds no
    // record and stops there. The items themselves stay readable, since only the handle changes.
    m->handle = 0;
    ++g_menu_gen;
    for (int32_t i = 0; i < m->count; ++i) {
        if ((m->items[i].flags & MF_POPUP) != 0) menu_free_tree(m->items[i].id, depth + 1);
    }
    w16_user_handle_free(menu);
}

}  // namespace

void w16_menu_reset() {
    // A zero handle is enough to free a record; its old items are wiped when it is next taken.
    for (MenuRecord &m : g_menus) m.handle = 0;
    g_sysmenu = 0;
    ++g_menu_gen;
}

uint16_t w16_menu_attach(uint16_t, uint32_t resource_id, uint16_t *menu) {
    // In Win16 a resource name with a nonzero high word is a far pointer to a string, so only
    // values up to 0xFFFF are integer ids.
    if (resource_id > 0xFFFF) vm_fault(FaultKind::NotEmulated, resource_id, kTextMenuByName);
    const NeModule *module = ne_loaded();
    const NeResource *r = module != nullptr ? ne_find_resource(module, kMenuResType,
                                                               static_cast<uint16_t>(resource_id))
                                            : nullptr;
    // The offset is compared first so that the subtraction in the last test cannot wrap. A length
    // above 5 leaves at least two bytes after the header, enough for a first item word.
    if (r == nullptr || r->length <= 5 || r->file_offset > module->image_length ||
        r->length > module->image_length - r->file_offset) {
        vm_fault(FaultKind::NotEmulated, resource_id, kTextMenuMissing);
    }
    uint32_t pos = 4;  // the resource header (version, offset) is skipped
    const uint16_t handle = parse_level(module->image + r->file_offset, r->length, &pos, 0);
    if (handle == 0) vm_fault(FaultKind::NotEmulated, resource_id, kTextMenuUnreadable);
    *menu = handle;
    return handle;
}

// One record serves all windows and is refilled on each call, so its items reflect the style
// passed last. Call it for the window concerned just before the menu is read.
uint16_t w16_menu_system(uint32_t style, int restricted) {
    static constexpr struct {
        const char *text;
        uint16_t command;
    } items[] = {
        {"&Restore", SC_RESTORE},
        {"&Move", SC_MOVE},
        {"&Size", SC_SIZE},
        {"Mi&nimize", SC_MINIMIZE},
        {"Ma&ximize", SC_MAXIMIZE},
        {"", 0},
        {"&Close\tAlt+F4", SC_CLOSE},
        {"", 0},
        {"S&witch To...\tCtrl+Esc", SC_TASKLIST},
    };
    MenuRecord *m = menu_record(g_sysmenu);
    if (m == nullptr) {
        m = menu_record_new();
        if (m == nullptr) return 0;
        g_sysmenu = m->handle;
    }
    const bool minimized = (style & WS_MINIMIZE) != 0;
    const bool maximized = (style & WS_MAXIMIZE) != 0;
    // A restricted window without sizing frame or minimize and maximize boxes gets two items, Move
    // and Close. The separators carry command 0 and are dropped by the same test.
    const bool only_move_close =
        restricted && (style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) == 0;
    m->count = 0;
    ++g_menu_gen;
    for (const auto &row : items) {
        if (only_move_close && row.command != SC_MOVE && row.command != SC_CLOSE) continue;
        MenuItem &item = m->items[m->count++];
        item = MenuItem{};
        menu_item_set_text(item, row.text, std::strlen(row.text));
        item.id = row.command;
        if (row.command == 0) {
            item.flags = MF_SEPARATOR;
            continue;
        }
        bool enabled = true;
        switch (row.command) {
            case SC_RESTORE:
                enabled = minimized || maximized;
                break;
            case SC_MOVE:
                enabled = !maximized;
                break;
            case SC_SIZE:
                enabled = !minimized && !maximized && (style & WS_THICKFRAME) != 0;
                break;
            case SC_MINIMIZE:
                enabled = (style & WS_MINIMIZEBOX) != 0 && !minimized;
                break;
            case SC_MAXIMIZE:
                enabled = (style & WS_MAXIMIZEBOX) != 0 && !maximized;
                break;
            // Close and the task list stay enabled in every window state.
            default:
                break;
        }
        item.flags = enabled ? 0 : MF_GRAYED;
    }
    return m->handle;
}

void w16_menu_window_gone(uint16_t menu) {
    menu_free_tree(menu, 0);
}

int32_t w16_menu_count(uint16_t menu) {
    const MenuRecord *m = menu_record(menu);
    return m != nullptr ? m->count : -1;
}

int32_t w16_menu_item_id(uint16_t menu, uint16_t position) {
    const MenuItem *it = find_item(menu, position, MF_BYPOSITION, 0);
    // The id is widened to 32 bits, so id 0xFFFF comes back as 65535 and stays distinct from -1.
    return it != nullptr ? it->id : -1;
}

// The pointer leads into the record itself, so its content changes when the item is modified or
// the record is refilled.
const char *w16_menu_item_text(uint16_t menu, uint16_t item, uint16_t flags) {
    const MenuItem *it = find_item(menu, item, flags, 0);
    return it != nullptr ? it->text : nullptr;
}

int32_t w16_menu_item_flags(uint16_t menu, uint16_t item, uint16_t flags) {
    const MenuItem *it = find_item(menu, item, flags, 0);
    return it != nullptr ? it->flags : -1;
}

int32_t w16_menu_command_state(uint16_t menu, uint16_t command) {
    const MenuItem *it = find_item(menu, command, 0, 0);
    return it != nullptr ? (it->flags & (MF_GRAYED | MF_DISABLED)) : -1;
}

int w16_menu_command_popup(uint16_t menu, uint16_t command, uint16_t *popup, int32_t *index) {
    const MenuRecord *m = menu_record(menu);
    if (m == nullptr) return 0;
    for (int32_t i = 0; i < m->count; ++i) {
        const MenuItem &it = m->items[i];
        if ((it.flags & MF_POPUP) != 0) {
            // The search starts at depth 1 because the popup lies one level below the bar. A
            // command nested deeper still reports this top-level popup, and the outputs are left
            // unwritten when nothing matches.
            if (find_item(it.id, command, 0, 1) == nullptr) continue;
            *popup = it.id;
        } else if ((it.flags & MF_SEPARATOR) != 0 || it.id != command) {
            continue;
        } else {
            *popup = 0;
        }
        *index = i;
        return 1;
    }
    return 0;
}

int16_t w16_EnableMenuItem(uint16_t hmenu, uint16_t item, uint16_t flags) {
    MenuItem *it = find_item(hmenu, item, flags, 0);
    if (it == nullptr) return -1;
    const uint16_t mask = MF_GRAYED | MF_DISABLED;
    const int16_t previous = static_cast<int16_t>(it->flags & mask);
    // The mask keeps MF_BYPOSITION and other request bits out of the item. An item with 0x0009
    // enabled with flags 0 becomes 0x0008, stays checked, and 1 is returned.
    it->flags = static_cast<uint16_t>((it->flags & ~mask) | (flags & mask));
    ++g_menu_gen;
    return previous;
}

int16_t w16_CheckMenuItem(uint16_t hmenu, uint16_t item, uint16_t flags) {
    MenuItem *it = find_item(hmenu, item, flags, 0);
    if (it == nullptr) return -1;
    // A result of 0 means the item was unchecked, while -1 means it was not found.
    const int16_t previous = static_cast<int16_t>(it->flags & MF_CHECKED);
    it->flags = static_cast<uint16_t>((it->flags & ~MF_CHECKED) | (flags & MF_CHECKED));
    ++g_menu_gen;
    return previous;
}

int16_t w16_ModifyMenu(uint16_t hmenu, uint16_t item, uint16_t flags, uint16_t new_id,
                       uint32_t new_text) {
    MenuItem *it = find_item(hmenu, item, flags, 0);
    if (it == nullptr) return 0;
    if ((flags & (MF_BITMAP | MF_OWNERDRAW)) != 0)
        vm_fault(FaultKind::NotEmulated, flags, kTextModifyMenu);
    // Zero-filled, so a separator or a null text pointer yields an empty text.
    char text[kMenuTextChars + 1] = {};
    if (new_text != 0 && (flags & MF_SEPARATOR) == 0) read_str(new_text, text, sizeof text);
    // Replaces the old flags entirely: 0x0411 is stored as 0x0011, a grayed popup, whose new id
    // must then be a menu handle.
    it->flags = static_cast<uint16_t>(flags & kModifyKeep);
    it->id = new_id;
    ++g_menu_gen;
    menu_item_set_text(*it, text, std::strlen(text));
    return 1;
}

void w16_DrawMenuBar(uint16_t hwnd) {
    // The functions that change items do not repaint, so a changed bar is redrawn through this
    // call.
    w16_wnd_nc_redraw(hwnd);
}
