// The view's input: every key, modifier, mouse, wheel and crossing event of
// the window system, normalised into one record (ViewEvent) by the backend
// (GTK, the headless backend, the scripted input), goes through the
// handlers here, which keep the view's state (the keys and buttons down, the
// modifier keys held) and hand it to input arrival, whose records go to the
// input ring. docs/keyboard.md says how Linux keys become the game's keys.
#pragma once

#include <cstdint>

#include "platform/host/host_event.h"

enum class ViewEventKind : uint8_t {
    KeyDown,    // a key went down (or repeats); modifier keys too
    KeyUp,      // a key went up
    Modifiers,  // the modifier keys held are now `device` (one change or more)
    MouseMove,  // moved, with or without a button held
    LeftDown,
    LeftUp,
    RightDown,
    RightUp,
    Wheel,
    Entered,  // the pointer came over the view
    Exited,   // ... and left it
};

// Modifier flags of a ViewEvent: those of KeyArrival, and Command for a key
// the menus took as one of their key equivalents.
inline constexpr uint8_t kViewAlt = kArriveAlt;
inline constexpr uint8_t kViewControl = kArriveCtrl;
inline constexpr uint8_t kViewShift = kArriveShift;
inline constexpr uint8_t kViewCommand = 8;

struct ViewEvent {
    ViewEventKind kind = ViewEventKind::MouseMove;
    uint8_t flags = 0;    // kView*: the modifiers held at the event
    uint8_t repeat = 0;   // KeyDown: an automatic repeat
    int32_t code = -1;    // keys: XKB key code (X hardware key code), -1 none
    uint32_t keysym = 0;  // keys: X key symbol (GDK key value), 0 none
    uint32_t text =
        0;  // KeyDown: the first character it types, modifiers applied (Unicode; 0 none)
    uint32_t plain = 0;   // KeyDown: the character of the key with no modifier but Shift (0 none)
    uint32_t device = 0;  // Modifiers: the device bits of the modifier keys now held (kDev*)
    double x = 0;         // mouse and wheel: the pointer in the view, points, origin top left
    double y = 0;
    double delta = 0;     // Wheel: positive away from the player
    uint8_t precise = 0;  // Wheel: delta in points (a touchpad), else in wheel notches
};

// Handles one event; true when the view took it (a key the game sees, a
// modifier key, any pointer event), false for a key that is none of the
// game's (the window system may use it).
bool view_event(const ViewEvent &event);
// Characters that an input method typed without a key of their own (a
// compose sequence's result, text from an input method's window): each one
// Windows-1252 has goes to the game as a character record.
void view_text(const uint32_t *chars, int32_t count);

// The view's state (host side of input arrival).
extern uint32_t g_buttons;  // mouse buttons down: 1 left, 2 right
// By XKB key code: the view key (host_keys.h) of the key's press + 1, 0
// while it is up; read with g_key_vk (host_window.h) at the release.
extern uint8_t g_key_code[256];

// For tests: nothing down, nothing held.
void host_view_reset();
