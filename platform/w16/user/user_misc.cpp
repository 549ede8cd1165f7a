// System metrics, icons, accelerators, sounds and help.
#include "platform/w16/user/user_misc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/host/host.h"
#include "platform/host/host_files.h"
#include "platform/host/host_sound.h"
#include "platform/vm/ne_loader.h"
#include "platform/vm/vm_block.h"
#include "platform/vm/vm_mem.h"
#include "platform/vm/vm_scratch.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/kernel/dos_services.h"
#include "platform/w16/obs/w16_obs.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_cursor.h"
#include "platform/w16/user/user_menu.h"
#include "platform/w16/user/user_msgbox.h"
#include "platform/w16/user/user_wnd.h"
#include "res/load_le.h"

namespace {

// By GetSystemMetrics index; the screen's own sizes are answered from the
// screen (SM_CXSCREEN, SM_CYSCREEN, SM_CXFULLSCREEN, SM_CYFULLSCREEN); what
// is not set is 0.
constexpr std::array<int16_t, kMetricCount> metric_table() {
    std::array<int16_t, kMetricCount> m{};
    m[SM_CXVSCROLL] = m[SM_CYHSCROLL] = 17;
    m[SM_CYVSCROLL] = m[SM_CXHSCROLL] = 17;
    m[SM_CYVTHUMB] = m[SM_CXHTHUMB] = 17;
    m[SM_CYCAPTION] = 20;
    m[SM_CXBORDER] = m[SM_CYBORDER] = 1;
    m[SM_CXDLGFRAME] = m[SM_CYDLGFRAME] = 4;
    m[SM_CXFRAME] = m[SM_CYFRAME] = 3;
    m[SM_CXICON] = m[SM_CYICON] = 32;
    m[SM_CXCURSOR] = m[SM_CYCURSOR] = 32;
    m[SM_CYMENU] = 18;
    m[SM_CXSIZE] = m[SM_CYSIZE] = 18;
    m[SM_MOUSEPRESENT] = 1;
    m[SM_CXMIN] = m[SM_CXMINTRACK] = 100;
    m[SM_CYMIN] = m[SM_CYMINTRACK] = 28;
    m[SM_CXDOUBLECLK] = m[SM_CYDOUBLECLK] = 4;
    m[SM_CXICONSPACING] = m[SM_CYICONSPACING] = 64;
    return m;
}

}  // namespace

// The table is a constant expression, so it is filled before any start-up code runs. Screen sizes
// are not in it; w16_GetSystemMetrics takes them from the screen at each call.
const std::array<int16_t, kMetricCount> g_metrics = metric_table();
// Only the first g_nicons entries count. Besides saving repeated loads, the cache is where
// w16_icon_decode learns the byte length that belongs to a handle.
IconCacheEntry g_icons[kIconCache];
int32_t g_nicons = 0;
// The first g_nacc tables are in use. They are host-side decoded copies, found by the handle that
// the game holds.
AccelTable g_acc[kAccelTables];
int32_t g_nacc = 0;

namespace user_misc {
namespace {

constexpr uint16_t kRtIcon = 3;
constexpr uint16_t kRtAccelerator = 9;
constexpr uint16_t kRtGroupIcon = 14;
// Also the row pitch of the colours, mask and argb arrays, whatever the image's width: pixel (5,
// 2) is at 2 * 32 + 5 = 69 even in a 16-pixel-wide icon.
constexpr int kIconSide = 32;
constexpr const char *kHelpCaption = "Zanovia Help";
constexpr const char *kHelpText =
    "Help is not available: this program has no viewer for Windows 3.1 help files, so "
    "ZANHELP.HLP cannot be shown.";

// A resource's bytes when it lies within the executable, else null.
const uint8_t *resource_bytes(const NeModule *m, const NeResource *r) {
    // The sum is made in 64 bits because a 32-bit one could wrap: 0xFFFFFFF0 + 0x20 would become
    // 0x10 and pass. A null r is accepted, so callers hand over a lookup's result unchecked and
    // may use r->length once the bytes are not null.
    if (r == nullptr || uint64_t{r->file_offset} + r->length > m->image_length) return nullptr;
    return m->image + r->file_offset;
}

}  // namespace

// A resource name: an id up to 0xFFFF, or a text "#" and decimal digits (at
// most 7 characters read; no digit gives id 0). 0, or -1 for any other text.
int res_id(uint32_t name, uint16_t *id) {
    *id = 0;
    // As in Windows, a zero high word marks an integer id; anything larger is the address of a
    // text in emulated memory.
    if (name <= 0xFFFF) {
        *id = static_cast<uint16_t>(name);
        return 0;
    }
    char text[8];
    read_str(name, text, sizeof text);
    // Resources named by other texts are not looked up: LoadIcon and LoadAccelerators both answer
    // 0 for them.
    if (text[0] != '#') return -1;
    uint16_t v = 0;
    for (const char *p = text + 1; *p >= '0' && *p <= '9'; ++p) {
        // Kept to 16 bits at each digit, so "#70000" gives 70000 - 65536 = 4464. The loop ends at
        // the first other character: "#12ab" gives 12.
        v = static_cast<uint16_t>(v * 10 + (*p - '0'));
    }
    *id = v;
    return 0;
}

namespace {

// The ICON resource of the game's group icon id: its bytes and length.
const uint8_t *group_icon(uint16_t id, uint32_t *length) {
    const NeModule *m = ne_loaded();
    if (m == nullptr) return nullptr;
    const NeResource *group = ne_find_resource(m, kRtGroupIcon, id);
    const uint8_t *dir = resource_bytes(m, group);
    // 20 bytes are the 6-byte directory header and one 14-byte entry, the least that can name an
    // image.
    if (dir == nullptr || group->length < 20) return nullptr;
    const uint16_t count = load16le(dir + 4);
    // Every entry must lie within the resource before the loop reads it: a count of 2 needs 6 + 28
    // = 34 bytes.
    if (count == 0 || 6u + 14u * count > group->length) return nullptr;
    // The first entry stands when none is 32 x 32 with 16 colours.
    const uint8_t *chosen = dir + 6;
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t *e = dir + 6 + 14 * i;
        if (e[0] == 32 && e[1] == 32 && e[2] == 16) {
            chosen = e;
            break;
        }
    }
    // The word at offset 12 of an entry is the id of the ICON resource that holds its image.
    const NeResource *icon = ne_find_resource(m, kRtIcon, load16le(chosen + 12));
    const uint8_t *bytes = resource_bytes(m, icon);
    if (bytes == nullptr || icon->length == 0) return nullptr;
    *length = icon->length;
    // Points into the module's image, so the caller must not free it. The length is set only on
    // this path.
    return bytes;
}

// The colour index of pixel x of a row of bitcount bits a pixel, most
// significant bits first.
uint32_t row_index(const uint8_t *row, int32_t x, int32_t bitcount) {
    // Holds for 1, 4 and 8 bits, where no pixel crosses a byte. With 4 bits, x = 3 starts at bit
    // 12: byte 1, shift 8 - 4 - 4 = 0, the low half; x = 2 starts at bit 8 and has shift 4, the
    // high half.
    const uint32_t bit = static_cast<uint32_t>(x) * static_cast<uint32_t>(bitcount);
    const uint32_t byte = row[bit / 8];
    const uint32_t shift = 8 - bitcount - (bit % 8);
    return (byte >> shift) & ((1u << bitcount) - 1);
}

// Decodes a DIB icon (header, colour table, XOR rows, AND rows, bottom row
// first) of length bytes; false when a header check fails.
bool decode_dib(const uint8_t *d, uint32_t length, uint32_t *colours, uint8_t *mask, int32_t *width,
                int32_t *height) {
    // The header is read up to byte 35 before length is looked at, so the caller must bring at
    // least that much; both callers turn away anything below 40 bytes.
    const uint32_t size = load32le(d);
    const int32_t w = static_cast<int32_t>(load32le(d + 4));
    // An icon's header height counts the XOR and the AND rows together: 64 means 32 rows of
    // pixels. Read as signed, a negative height fails the check below.
    const int32_t h2 = static_cast<int32_t>(load32le(d + 8));
    const int32_t bitcount = load16le(d + 14);
    const uint32_t used = load32le(d + 32);
    if (size < 40 || size >= length || w < 1 || w > 256 || h2 < 2 || h2 > 513) return false;
    if (bitcount != 1 && bitcount != 4 && bitcount != 8) return false;
    const uint32_t max_colours = 1u << bitcount;
    // A colour count of 0, or one too large for the depth, means a full table: 16 entries at 4
    // bits.
    const uint32_t ncolours = used >= 1 && used <= max_colours ? used : max_colours;
    const int32_t h = h2 / 2;
    // Rows are padded to 4 bytes. For a width of 32 at 4 bits, (128 + 31) / 32 * 4 = 16 bytes of
    // XOR row and (32 + 31) / 32 * 4 = 4 bytes of AND row.
    const uint32_t xor_stride = ((static_cast<uint32_t>(w) * bitcount + 31) / 32) * 4;
    const uint32_t and_stride = ((static_cast<uint32_t>(w) + 31) / 32) * 4;
    // For a 32 x 32 icon of 16 colours: the XOR rows start at 40 + 64 = 104, the AND rows at 104 +
    // 16 * 32 = 616, and the end is 616 + 4 * 32 = 744. The 64-bit sums cannot wrap past the
    // length check.
    const uint64_t xor_at = uint64_t{size} + 4ull * ncolours;
    const uint64_t and_at = xor_at + uint64_t{xor_stride} * h;
    if (and_at + uint64_t{and_stride} * h > length) return false;
    *width = std::min(w, kIconSide);
    *height = std::min(h, kIconSide);
    // A larger image is cropped to its top left 32 x 32 pixels, not scaled; for a smaller one the
    // cells outside width x height are left as they were.
    for (int32_t y = 0; y < *height; ++y) {
        // Rows are stored bottom first, so output row 0 is stored row h - 1. The full h is used
        // here, not the cropped height, or a tall icon would show its lower part.
        const uint8_t *xrow = d + xor_at + uint64_t{xor_stride} * (h - 1 - y);
        const uint8_t *arow = d + and_at + uint64_t{and_stride} * (h - 1 - y);
        for (int32_t x = 0; x < *width; ++x) {
            uint32_t index = row_index(xrow, x, bitcount);
            // A short table may have fewer colours than the pixel bits can name; such an index
            // would read past the table into the pixels.
            if (index >= ncolours) index = 0;
            const uint8_t *q = d + size + 4 * index;  // blue, green, red, reserved
            colours[y * kIconSide + x] =
                uint32_t{q[2]} | uint32_t{q[1]} << 8 | uint32_t{q[0]} << 16;
            mask[y * kIconSide + x] = static_cast<uint8_t>(row_index(arow, x, 1));
        }
    }
    return true;
}

// The accelerator entry that the message matches, or null.
const AccelEntry *match(const AccelTable &t, uint16_t message, uint16_t key) {
    // Bit 0x80 of a key's state means that it is held.
    const bool shift = (w16_queue_key(VK_SHIFT) & 0x80) != 0;
    const bool ctrl = (w16_queue_key(VK_CONTROL) & 0x80) != 0;
    const bool alt = (w16_queue_key(VK_MENU) & 0x80) != 0;
    for (uint32_t i = 0; i < t.count; ++i) {
        const AccelEntry &e = t.entries[i];
        // The key is a virtual key code for key-down messages and a character code for character
        // messages, so the flags below decide which of the two the entry means.
        if (e.key != key) continue;
        if ((e.flags & FVIRTKEY) != 0) {
            if (message != WM_KEYDOWN && message != WM_SYSKEYDOWN) continue;
            // The modifiers must agree exactly: an entry for Ctrl+S does not take Ctrl+Shift+S, so
            // a table can hold both.
            if (shift == ((e.flags & FSHIFT) != 0) && ctrl == ((e.flags & FCONTROL) != 0) &&
                alt == ((e.flags & FALT) != 0)) {
                return &e;
            }
        } else if ((message == WM_SYSCHAR && (e.flags & FALT) != 0) ||
                   (message == WM_CHAR && (e.flags & FALT) == 0)) {
            // Shift and Ctrl are not compared for a character entry, since the character already
            // reflects them. Alt is told by the message itself. The first matching entry wins.
            return &e;
        }
    }
    return nullptr;
}

}  // namespace
}  // namespace user_misc

int16_t w16_GetSystemMetrics(int16_t index) {
    // The cast sends negative indices out of range too: -1 becomes 65535 and is answered with 0.
    const uint16_t i = static_cast<uint16_t>(index);
    if (i >= kMetricCount) return 0;
    if (i == SM_CXSCREEN || i == SM_CXFULLSCREEN) return w16_screen_w;
    if (i == SM_CYSCREEN) return w16_screen_h;
    // The height left under a caption: 480 gives 480 - 20 = 460. A menu bar is not taken off.
    if (i == SM_CYFULLSCREEN) return static_cast<int16_t>(w16_screen_h - g_metrics[SM_CYCAPTION]);
    return g_metrics[i];
}

// The instance is part of the cache key, so a stock icon (instance 0) and a game icon with the
// same id stay apart. Loading the same icon again gives the same handle while it is cached.
uint16_t w16_LoadIcon(uint16_t instance, uint32_t name) {
    // 1. The name, and an icon loaded before.
    uint16_t id = 0;
    if (user_misc::res_id(name, &id) != 0) return 0;
    for (int32_t i = 0; i < g_nicons; ++i) {
        if (g_icons[i].instance == instance && g_icons[i].id == id) return g_icons[i].handle;
    }
    IconCacheEntry e;
    e.instance = instance;
    e.id = id;
    if (instance != 0) {
        // 2. The game's icon: a copy of the image its group chooses.
        const uint8_t *bytes = user_misc::group_icon(id, &e.length);
        if (bytes == nullptr) return 0;
        e.handle = new_block(bytes, e.length);
    } else {
        // 3. A stock icon: a block holding its id.
        if (id < IDI_APPLICATION || id > IDI_ASTERISK) return 0;
        // Low byte first: 0x7F01 is stored as 01 7F. With a length of 2, w16_icon_decode answers 0
        // for stock icons.
        const uint8_t bytes[2] = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8)};
        e.handle = new_block(bytes, 2);
        e.length = 2;
    }
    // 4. Cached while there is room.
    if (e.handle == 0) return 0;
    // When the cache is full the handle is still given but not remembered: a second load makes
    // another block, and w16_icon_decode does not know the handle.
    if (g_nicons < kIconCache) g_icons[g_nicons++] = e;
    return e.handle;
}

int w16_icon_decode(uint16_t icon, uint32_t *colours, uint8_t *mask, int32_t *width,
                    int32_t *height) {
    *width = 0;
    *height = 0;
    uint32_t length = 0;
    bool found = false;
    for (int32_t i = 0; i < g_nicons; ++i) {
        if (g_icons[i].handle == icon && icon != 0) {
            length = g_icons[i].length;
            found = true;
        }
    }
    // decode_dib reads the header unchecked, so shorter data must stop here.
    if (!found || length < 40) return 0;
    // The block must still be the game's (a freed icon is not drawn).
    const uint16_t sel = vm_handle_to_sel(icon);
    // The selector may since have been freed or given to another block, so its kind and size are
    // checked before length bytes are read through it.
    const SelectorEntry *s = sel != 0 ? vm_seg(sel) : nullptr;
    if (s == nullptr || s->kind != SelKind::Tile || s->size < length) return 0;
    // Read tile by tile: an icon may be larger than one selector's 64 KiB.
    uint8_t *data = static_cast<uint8_t *>(host_alloc(length));
    // A length of 70000 is read as 65536 and then 4464 bytes.
    for (uint32_t at = 0; at < length; at += 0x10000) {
        mem_read_bytes(hp_add(vm_addr(sel, 0), static_cast<int32_t>(at)), data + at,
                       std::min<uint32_t>(length - at, 0x10000));
    }
    int32_t w = 0;
    int32_t h = 0;
    // The result is kept so that the host copy is freed on failure too.
    const bool ok = user_misc::decode_dib(data, length, colours, mask, &w, &h);
    host_free(data);
    if (!ok) return 0;
    *width = w;
    *height = h;
    return 1;
}

// Takes the same path as LoadIcon through group_icon, but decodes straight from the executable's
// bytes. argb needs room for 32 * 32 values; those outside width x height are not written.
int w16_module_icon_argb(uint16_t group_id, uint32_t *argb, int32_t *width, int32_t *height) {
    *width = 0;
    *height = 0;
    uint32_t length = 0;
    const uint8_t *bytes = user_misc::group_icon(group_id, &length);
    if (bytes == nullptr || length < 40) return 0;
    using user_misc::kIconSide;
    uint32_t colours[kIconSide * kIconSide];
    uint8_t mask[kIconSide * kIconSide];
    int32_t w = 0;
    int32_t h = 0;
    if (!user_misc::decode_dib(bytes, length, colours, mask, &w, &h)) return 0;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const int32_t i = y * kIconSide + x;
            // COLORREF 0x00BBGGRR to 0xAARRGGBB.
            const uint32_t c = colours[i];
            // Red and blue change places: 0x00102030 becomes 0xFF302010. A masked pixel loses its
            // colour as well as its opacity.
            argb[i] = mask[i] != 0
                          ? 0u
                          : 0xFF000000u | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
        }
    }
    *width = w;
    *height = h;
    return 1;
}

// The instance is ignored: tables come from the loaded module. Each successful call takes a new
// slot, even for the same id, and slots come back only with w16_user_misc_reset.
uint16_t w16_LoadAccelerators(uint16_t, uint32_t name) {
    uint16_t id = 0;
    if (user_misc::res_id(name, &id) != 0 || g_nacc >= kAccelTables) return 0;
    const NeModule *m = ne_loaded();
    if (m == nullptr) return 0;
    const NeResource *r = ne_find_resource(m, user_misc::kRtAccelerator, id);
    const uint8_t *bytes = user_misc::resource_bytes(m, r);
    if (bytes == nullptr || r->length <= 4) return 0;
    // The block gives the game its handle; the entries are decoded from the executable's bytes, so
    // later writes to the block do not change them. No slot is taken if the block cannot be made.
    const uint16_t handle = new_block(bytes, r->length);
    if (handle == 0) return 0;
    AccelTable &t = g_acc[g_nacc++];
    t = AccelTable{};
    t.handle = handle;
    // An entry is 5 bytes: flags, key word, command word. A resource of 12 bytes gives entries at
    // 0 and 5; the 2 bytes left over are ignored.
    for (uint32_t at = 0; at + 5 <= r->length && t.count < kAccelEntries; at += 5) {
        AccelEntry &e = t.entries[t.count++];
        e.flags = bytes[at];
        e.key = load16le(bytes + at + 1);
        e.command = load16le(bytes + at + 3);
        // The marked entry is itself valid and already counted.
        if ((e.flags & kAccelLast) != 0) break;
    }
    return handle;
}

// 1 means that the message is used up and the caller's loop should not translate or dispatch it; 0
// leaves it to the loop.
int16_t w16_TranslateAccelerator(uint16_t hwnd, uint16_t haccel, uint32_t msg) {
    // 1. The table and the window.
    const AccelTable *t = nullptr;
    for (int32_t i = 0; i < g_nacc; ++i) {
        if (g_acc[i].handle == haccel) t = &g_acc[i];
    }
    if (t == nullptr || !w16_wnd_exists(hwnd)) return 0;
    // 2-4. A key or character message that an entry matches.
    W16Msg m;
    w16_msg_read(msg, &m);
    // Key-up messages are never translated, so one key press does not give its command again on
    // release.
    if (m.message != WM_KEYDOWN && m.message != WM_CHAR && m.message != WM_SYSKEYDOWN &&
        m.message != WM_SYSCHAR) {
        return 0;
    }
    const AccelEntry *e = user_misc::match(*t, m.message, m.wparam);
    if (e == nullptr) return 0;
    // 5. A grayed or disabled command, or a disabled window, swallows it.
    const uint16_t menu = w16_GetMenu(hwnd);
    const int32_t state = w16_menu_command_state(menu, e->command);
    // Answering 1 without sending anything keeps the key from going on as ordinary input. A
    // negative state passes: the command is then sent without the menu messages.
    if (state > 0 || !w16_IsWindowEnabled(hwnd)) return 1;
    // 6. The menu is told first when the command is in it.
    if (state == 0 && w16_wnd_capture() == 0) {
        // The window's procedure runs inside these sends and may destroy the window, hence the
        // checks that it exists after each.
        w16_send(hwnd, WM_INITMENU, menu, 0);
        uint16_t popup = 0;
        int32_t index = 0;
        if (w16_wnd_exists(hwnd) && w16_menu_command_popup(menu, e->command, &popup, &index) &&
            popup != 0) {
            w16_send(hwnd, WM_INITMENUPOPUP, popup, static_cast<uint32_t>(index));
        }
        if (!w16_wnd_exists(hwnd)) return 1;
    }
    // 7. The command, marked as an accelerator's.
    w16_send(hwnd, WM_COMMAND, e->command, 0x10000);
    return 1;
}

int16_t w16_sndPlaySound(uint32_t name, uint16_t flags) {
    w16_obs_sound(OBS_SOUND, name, flags);
    // A null name, which in Windows stops the sound being played, reaches the host as a null file
    // name.
    if (name == 0) {
        host_play_sound(nullptr, 0);
        return 1;
    }
    char host_name[128];
    if (dos_canonical(name, host_name, sizeof host_name) != 0 || !host_file_exists(host_name)) {
        // No default sound is played for a missing file; the flag decides only whether the call
        // reports failure.
        return (flags & SND_NODEFAULT) != 0 ? 0 : 1;
    }
    // The host sees only the asynchronous bit; the other flags end here.
    host_play_sound(host_name, flags & SND_ASYNC);
    return 1;
}

// The type goes only to the observer; the host's beep is the same for all types.
void w16_MessageBeep(uint16_t type) {
    w16_obs_sound(OBS_BEEP, 0, type);
    host_beep();
}

int16_t w16_WinHelp(uint16_t hwnd, uint32_t help_file, uint16_t command, uint32_t) {
    char file[40] = {};
    if (help_file != 0) read_str(help_file, file, sizeof file);
    char line[128];
    std::snprintf(line, sizeof line, "WinHelp \"%s\" command %05u (no help viewer)", file, command);
    host_log(line);
    // Closing help needs no answer, so no box appears for it.
    if (command == HELP_QUIT) return 1;
    // w16_MessageBox takes emulated addresses, so both texts are copied into scratch memory first.
    // The mark lets one release give back both, or the one that succeeded.
    const uint32_t mark = w16_scratch_mark();
    const uint32_t caption = w16_scratch_alloc(std::strlen(user_misc::kHelpCaption) + 1);
    const uint32_t text = w16_scratch_alloc(std::strlen(user_misc::kHelpText) + 1);
    if (caption != 0 && text != 0) {
        mem_write_bytes(caption, user_misc::kHelpCaption,
                        static_cast<uint32_t>(std::strlen(user_misc::kHelpCaption) + 1));
        mem_write_bytes(text, user_misc::kHelpText,
                        static_cast<uint32_t>(std::strlen(user_misc::kHelpText) + 1));
        w16_MessageBox(hwnd, text, caption, MB_ICONINFORMATION);
    }
    // Released only after the box has closed, since it is given these addresses.
    w16_scratch_release(mark);
    return 1;
}

void w16_user_misc_reset() {
    // Entries are only ever added at the end: those beyond the counts are unused.
    std::fill_n(g_icons, g_nicons, IconCacheEntry{});
    // Zeroed after the fill, which takes its length from the count.
    g_nicons = 0;
    std::fill_n(g_acc, g_nacc, AccelTable{});
    g_nacc = 0;
}
