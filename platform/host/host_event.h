// The host's input record: one key, character, mouse or close event as the
// view's input arrival produced it. The input ring stores these records whole
// and the Windows emulation turns them into Win16 queue entries.
#pragma once

#include <cstddef>
#include <cstdint>

// Kinds of input record (HostEvent::type).
enum class HostEventType : uint16_t {
    KeyDown = 1,
    KeyUp = 2,
    Char = 3,
    MouseMove = 4,
    LeftDown = 5,
    LeftUp = 6,
    RightDown = 7,
    RightUp = 8,
    Close = 9,
};

// Bits of HostEvent::buttons.
inline constexpr uint16_t kHostButtonLeft = 1;
inline constexpr uint16_t kHostButtonRight = 2;
inline constexpr uint16_t kHostModShift = 4;
inline constexpr uint16_t kHostModCtrl = 8;

// Added to the scan code of an extended key; added to a Windows-1252 byte in
// HostEvent::character.
inline constexpr uint16_t kHostScanExtended = 0x100;
inline constexpr uint16_t kHostCharFlag = 0x8000;

// Coordinate spaces of a record's position (HostEvent::frame).
enum class HostInputFrame : uint8_t {
    Screen = 0,     // the emulated Windows screen
    DosScene = 1,   // a DOS scene frame
    DosPlay = 2,    // the DOS play-screen frame
    MapInside = 3,  // the map presentation's layer, inside the game's map view
    MapRing = 4,    // the map presentation's layer, outside the game's view
};

struct HostEvent {
    uint16_t type = 0;      // HostEventType
    uint16_t vk = 0;        // Win16 virtual key of a key record, else 0
    uint16_t scan = 0;      // PC scan code (+0x100 extended) of a key record, else 0
    int16_t character = 0;  // key down: 0x8000 + Windows-1252 byte, or 0; capture-loss button up: 1
    int16_t x = 0;          // position in the record's input frame (mouse records)
    int16_t y = 0;
    uint16_t buttons = 0;  // mouse records: kHostButton* | kHostMod*
    uint8_t frame = 0;     // HostInputFrame
    uint8_t zero = 0;      // always 0
};
static_assert(sizeof(HostEvent) == 16, "HostEvent is a 16-byte record");
static_assert(offsetof(HostEvent, vk) == 2 && offsetof(HostEvent, scan) == 4 &&
                  offsetof(HostEvent, character) == 6 && offsetof(HostEvent, x) == 8 &&
                  offsetof(HostEvent, y) == 10 && offsetof(HostEvent, buttons) == 12 &&
                  offsetof(HostEvent, frame) == 14 && offsetof(HostEvent, zero) == 15,
              "HostEvent's fields lie at their fixed offsets");

// What the view hands to key arrival: one press or release of a key, with
// the modifiers held and the character it types.
inline constexpr uint8_t kArriveAlt = 1;
inline constexpr uint8_t kArriveCtrl = 2;
inline constexpr uint8_t kArriveShift = 4;
struct KeyArrival {
    uint8_t down = 0;       // 1 press, 0 release
    uint8_t repeat = 0;     // 1 for an automatic repeat
    uint8_t modifiers = 0;  // kArrive*
    uint16_t vk = 0;        // Win16 virtual key
    uint16_t scan = 0;      // PC scan code, + kHostScanExtended for an extended key
    int16_t character = 0;  // as in HostEvent
};
