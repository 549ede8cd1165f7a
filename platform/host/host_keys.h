// The keyboard's tables: which Win16 virtual key and PC scan code each key of
// the keyboard arrives as. The key table is indexed by "view key", the code
// of a key in the table's own numbering (that of an Apple keyboard, whose
// layout-free codes the table was made for); a Linux key reaches its view key
// through its X key symbol (named keys) or its XKB key code (the keys that
// type characters, by their place on the keyboard). docs/keyboard.md gives
// the whole mapping and why.
#pragma once

#include <array>
#include <cstdint>

// A row of the key table; both 0 for a key the view ignores.
struct KeyRow {
    uint16_t vk = 0;
    uint16_t scan = 0;  // + 0x100 for an extended key
};

// The key table: 128 rows by view key.
inline constexpr int32_t kKeyTableRows = 128;
extern const std::array<KeyRow, kKeyTableRows> key_table;
// View keys past the table: the keypad's keys while Num Lock is off, which
// type no digit and arrive as the navigation keys with the keypad's own
// (not extended) scan codes, as a PC keyboard sends them.
inline constexpr int32_t kKeyKeypadHome = 128;
inline constexpr int32_t kViewKeys = 139;
// The row of a view key (an all-zero row for none).
KeyRow key_row(int32_t view_key);

// View keys with a meaning of their own in the view.
inline constexpr int32_t kKeyReturn = 0x24;
inline constexpr int32_t kKeyTab = 0x30;
inline constexpr int32_t kKeyDelete = 0x33;  // the backspace key
inline constexpr int32_t kKeyEscape = 0x35;
inline constexpr int32_t kKeyCapsLock = 0x39;
inline constexpr int32_t kKeyKeypadEnter = 0x4C;

// The modifier table: the six modifier keys in the order the view looks at
// them, each with its bit among the device modifier bits (left and right
// apart), the modifier flag it stands for and its virtual key and scan code.
inline constexpr uint32_t kDevLeftControl = 0x0001;
inline constexpr uint32_t kDevLeftShift = 0x0002;
inline constexpr uint32_t kDevRightShift = 0x0004;
inline constexpr uint32_t kDevLeftAlt = 0x0020;
inline constexpr uint32_t kDevRightAlt = 0x0040;
inline constexpr uint32_t kDevRightControl = 0x2000;
struct ModKey {
    int32_t view_key;
    uint32_t device;
    uint8_t flag;  // the kArrive* bit of the modifier (host_event.h)
    uint16_t vk;
    uint16_t scan;
};
inline constexpr int32_t kModKeys = 6;
extern const ModKey mod_keys[kModKeys];
// The modifier-table entry of a view key, or null.
const ModKey *mod_key(int32_t view_key);

// The view key of a Linux key: by its X key symbol when that names a key
// (Return, the arrows, the keypad, the modifiers ...), by its XKB key code
// otherwise; -1 for a key the game never sees (AltGr, Super, Num Lock, a
// key code without a place on a PC keyboard ...). keysym 0: by key code only.
int32_t host_key_code(int32_t xkb_code, uint32_t keysym);

// The character a key types with Control held, as X and the Mac give it:
// '@' to '~' and the space become 0 to 0x1F; others stay as they are.
uint32_t host_control_character(uint32_t c);
