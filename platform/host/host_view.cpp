/*
 * Turns each event of the view into records for input arrival, which it reaches through the
 * presentation's hooks. view_event picks a handler by kind. Key handlers translate the native code
 * into a virtual key and scan code, and a press notes its key in g_key_vk and g_key_code so that
 * the release can name the same one. Modifier keys are compared with g_mod_down, so one record
 * goes out for each real change. Mouse handlers keep g_buttons, scale points to device pixels and
 * set the cursor afterwards.
 */
#include "platform/host/host_view.h"

#include <cmath>
#include <cstring>

#include "platform/host/host_cursor.h"
#include "platform/host/host_keys.h"
#include "platform/host/host_text.h"
#include "platform/host/host_time.h"
#include "platform/host/host_window.h"

uint32_t g_buttons = 0;
uint8_t g_key_code[256] = {};
static_assert(sizeof g_key_code == kHostNativeKeys, "one entry per native key code");

namespace {

constexpr uint16_t kVkCapsLock = 0x14;
constexpr uint16_t kScanCapsLock = 0x3A;

const HostPresentHooks &arrival() {
    return host_present_hooks();
}

// The hook may be null while no presentation exists; the record is then dropped.
void arrive(const KeyArrival &k) {
    if (arrival().arrive_key) arrival().arrive_key(k);
}

// Command is the view's own flag and must not reach a KeyArrival, so it is masked out here.
uint8_t arrival_modifiers(uint8_t flags) {
    return flags & (kArriveAlt | kArriveCtrl | kArriveShift);
}

// Guards the indexing of g_key_vk and g_key_code; a code of -1 means that the event has none.
bool native_code(int32_t code) {
    return code >= 0 && code < kHostNativeKeys;
}

// The character field of a key press: the Windows-1252 character of a
// Unicode character, none for none, a function key's private character or
// one Windows-1252 lacks.
int16_t character_field(uint32_t c) {
    if (c == 0 || (c >= 0xF700 && c <= 0xF8FF)) return 0;
    const int32_t b = host_cp1252_byte(c);
    return b > 0 ? static_cast<int16_t>(kHostCharFlag | b) : 0;
}

// Editing keys get fixed control codes whatever the event's text says: Enter is 0x0D, or 0x0A with
// Control, and kKeyDelete is 0x08, or 0x7F with Control.
int16_t key_character(int32_t key, const ViewEvent &e) {
    const bool control = e.flags & kViewControl;
    switch (key) {
        case kKeyReturn:
        case kKeyKeypadEnter:
            return static_cast<int16_t>(kHostCharFlag | (control ? 0x0A : 0x0D));
        case kKeyTab:
            return static_cast<int16_t>(kHostCharFlag | 0x09);
        case kKeyDelete:
            return static_cast<int16_t>(kHostCharFlag | (control ? 0x7F : 0x08));
        case kKeyEscape:
            return static_cast<int16_t>(kHostCharFlag | 0x1B);
        default:
            break;
    }
    // With Alt (and not Control) the character of the key itself: Alt+E is E.
    return character_field((e.flags & kViewAlt) && !control ? e.plain : e.text);
}

// One change of modifier keys: each of the six whose device bit changed goes
// down or up, in the table's order. A press carries the modifiers held
// after it.
void modifiers_changed(uint32_t device, uint8_t flags) {
    for (const ModKey &m : mod_keys) {
        // The exclusive or leaves only the bits that differ from the keys held so far, so an
        // unchanged key sends nothing.
        if (((device ^ g_mod_down) & m.device) == 0) continue;
        KeyArrival k;
        k.down = (device & m.device) ? 1 : 0;
        k.modifiers = k.down ? arrival_modifiers(flags) : 0;
        k.vk = m.vk;
        k.scan = m.scan;
        // The held state is brought up to date before the hook runs.
        g_mod_down ^= m.device;
        arrive(k);
    }
}

// Sends press and release together, which is why key_up swallows the real release of this key.
void caps_lock() {
    KeyArrival k;
    k.vk = kVkCapsLock;
    k.scan = kScanCapsLock;
    k.down = 1;
    arrive(k);
    k.down = 0;
    arrive(k);
}

bool key_down(const ViewEvent &e) {
    // A key equivalent of the menus: the modifiers held for it are spent.
    if (e.flags & kViewCommand) {
        if (arrival().arrive_host_shortcut) arrival().arrive_host_shortcut();
        return true;
    }
    const int32_t key = host_key_code(e.code, e.keysym);
    if (const ModKey *m = mod_key(key)) {
        // The key's own bit and flag are added here, so its press carries its own modifier. A
        // repeat finds the bit already set and sends nothing.
        modifiers_changed(g_mod_down | m->device, e.flags | m->flag);
        return true;
    }
    if (key == kKeyCapsLock) {
        if (!e.repeat) caps_lock();
        return true;
    }
    const KeyRow row = key_row(key);
    // No virtual key and no scan code means the key is none of the game's; false leaves it to the
    // window system.
    if (row.vk == 0 && row.scan == 0) return false;
    KeyArrival k;
    k.down = 1;
    k.repeat = e.repeat ? 1 : 0;
    k.modifiers = arrival_modifiers(e.flags);
    k.vk = row.vk;
    k.scan = row.scan;
    // Letters and digits follow the player's layout: the key's own character decides.
    if ((row.vk >= 'A' && row.vk <= 'Z') || (row.vk >= '0' && row.vk <= '9')) {
        // Only the virtual key is changed, never the scan code. A row with 'Q' whose plain
        // character is 'a' (0x61) becomes 'A' (0x41); a plain character that is no letter or digit
        // leaves the row's value.
        uint32_t c = e.plain;
        if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) k.vk = static_cast<uint16_t>(c);
    }
    // Both are stored plus one, so that 0 can mean the key is up.
    if (native_code(e.code)) {
        g_key_vk[e.code] = static_cast<uint16_t>(k.vk + 1);
        g_key_code[e.code] = static_cast<uint8_t>(key + 1);
    }
    k.character = key_character(key, e);
    arrive(k);
    return true;
}

bool key_up(const ViewEvent &e) {
    // key_down sends no key record for a menu equivalent, so its release sends none either.
    if (e.flags & kViewCommand) return true;
    const bool known = native_code(e.code) && g_key_code[e.code] != 0;
    // The key noted at the press wins over a fresh translation, which might give another key by
    // now.
    const int32_t key = known ? g_key_code[e.code] - 1 : host_key_code(e.code, e.keysym);
    if (const ModKey *m = mod_key(key)) {
        modifiers_changed(g_mod_down & ~m->device, e.flags);
        return true;
    }
    if (key == kKeyCapsLock) return true;
    const KeyRow row = key_row(key);
    if (row.vk == 0 && row.scan == 0) return false;
    KeyArrival k;
    k.vk = row.vk;
    k.scan = row.scan;
    if (native_code(e.code)) {
        // The release must name the virtual key that went down: a stored 0x42 gives 0x41, 'A',
        // even where the table's row says 'Q'.
        if (g_key_vk[e.code] != 0) k.vk = static_cast<uint16_t>(g_key_vk[e.code] - 1);
        g_key_vk[e.code] = 0;
        g_key_code[e.code] = 0;
    }
    arrive(k);
    return true;
}

bool modifiers(const ViewEvent &e) {
    // Here device is the whole set of keys held, not a change to it.
    modifiers_changed(e.device, e.flags);
    if (host_key_code(e.code, e.keysym) == kKeyCapsLock) caps_lock();
    return true;
}

// A point of the view in device pixels, each coordinate taken down.
void view_pixels_of(const ViewEvent &e, int32_t *x, int32_t *y) {
    // At scale 2 an x of 10.3 becomes 20. Floor rather than truncation keeps -0.4 at -1, outside
    // the view, instead of at 0.
    const double scale = host_backing_scale();
    *x = static_cast<int32_t>(std::floor(e.x * scale));
    *y = static_cast<int32_t>(std::floor(e.y * scale));
}

bool mouse(const ViewEvent &e) {
    uint16_t type = static_cast<uint16_t>(HostEventType::MouseMove);
    switch (e.kind) {
        case ViewEventKind::LeftDown:
            g_buttons |= kHostButtonLeft;
            type = static_cast<uint16_t>(HostEventType::LeftDown);
            break;
        case ViewEventKind::LeftUp:
            g_buttons &= ~uint32_t{kHostButtonLeft};
            type = static_cast<uint16_t>(HostEventType::LeftUp);
            break;
        case ViewEventKind::RightDown:
            g_buttons |= kHostButtonRight;
            type = static_cast<uint16_t>(HostEventType::RightDown);
            break;
        case ViewEventKind::RightUp:
            g_buttons &= ~uint32_t{kHostButtonRight};
            type = static_cast<uint16_t>(HostEventType::RightUp);
            break;
        default:
            break;
    }
    int32_t x = 0, y = 0;
    view_pixels_of(e, &x, &y);
    // g_buttons has already been changed, so a press includes its own button and a release no
    // longer does.
    uint16_t buttons = static_cast<uint16_t>(g_buttons);
    if (e.flags & kViewShift) buttons |= kHostModShift;
    if (e.flags & kViewControl) buttons |= kHostModCtrl;
    if (arrival().arrive_mouse) arrival().arrive_mouse(type, x, y, buttons);
    const double scale = host_backing_scale();
    // The view size is in pixels and the event in points: 640 pixels at scale 2 end at 320 points.
    if (e.x < 0 || e.y < 0 || e.x >= g_vw / scale || e.y >= g_vh / scale)
        cursor_show_arrow();
    else
        cursor_show_at(x, y, 0);
    return true;
}

bool wheel(const ViewEvent &e) {
    int32_t x = 0, y = 0;
    view_pixels_of(e, &x, &y);
    // One wheel notch counts 120 and one touchpad point 4, so 2.5 points give 10.
    double d = e.delta * (e.precise ? 4.0 : 120.0);
    // Limited before the cast, because converting a double outside int16_t's range is undefined;
    // 300 notches would be 36000.
    if (d > 32767) d = 32767;
    if (d < -32767) d = -32767;
    const auto delta = static_cast<int16_t>(d);
    if (!g_wheel_zoom) {
        if (arrival().arrive_wheel_clear) arrival().arrive_wheel_clear();
    } else if (delta != 0 && arrival().arrive_wheel) {
        arrival().arrive_wheel(x, y, delta);
    }
    return true;
}

}  // namespace

bool view_event(const ViewEvent &e) {
    switch (e.kind) {
        case ViewEventKind::KeyDown:
            return key_down(e);
        case ViewEventKind::KeyUp:
            return key_up(e);
        case ViewEventKind::Modifiers:
            return modifiers(e);
        case ViewEventKind::MouseMove:
        case ViewEventKind::LeftDown:
        case ViewEventKind::LeftUp:
        case ViewEventKind::RightDown:
        case ViewEventKind::RightUp:
            return mouse(e);
        case ViewEventKind::Wheel:
            return wheel(e);
        case ViewEventKind::Entered:
            cursor_show(1);
            return true;
        case ViewEventKind::Exited:
            cursor_show_arrow();
            return true;
    }
    return false;
}

void view_text(const uint32_t *chars, int32_t count) {
    // A null list is taken as empty. The records carry scan code 0, having no key behind them.
    for (int32_t i = 0; chars && i < count; ++i) {
        const int16_t c = character_field(chars[i]);
        if (c != 0 && arrival().arrive_char) arrival().arrive_char(c, 0);
    }
}

// Clears only this module's own state; host_window_reset clears g_key_vk and g_mod_down and calls
// this.
void host_view_reset() {
    g_buttons = 0;
    std::memset(g_key_code, 0, sizeof g_key_code);
}
