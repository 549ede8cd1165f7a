// Input arrival: what the view saw (a key, a modifier, a mouse event, the
// wheel, a loss of focus) becomes the HostEvent records the game receives,
// and the host's own key chords become actions (full screen, the graphics
// profile, the map zoom, the exit request). Modifier presses are held back
// until it is known whether they belong to a chord; mouse points are mapped
// into the picture that is shown (the emulated screen, a DOS frame or the
// map presentation's layer), a pressed button's events stay in the frame
// where the press began, and everything held is released when the window
// loses the keyboard.
//
// Each pi_arrive_* fills an InputArrival; `arrived` puts its records into
// the input ring and carries out its action. The present_arrive_* entries
// do both, for the host's view (present_host_hooks) and for a script player.
#pragma once

#include <cstdint>

#include "platform/host/host_event.h"

inline constexpr int32_t kArrivalRecords = 264;

// Host actions an arrival asks for.
enum ArrivalAction : int32_t {
    kArriveNone = 0,
    kArriveFullScreen = 1,
    kArriveProfile = 2,
    kArriveZoomIn = 3,
    kArriveZoomOut = 4,
    kArriveZoomNormal = 5,
    kArriveExit = 6,
};

// The result of one arrival; every arrival first clears count, action,
// steps, the flag and the point. Records past the 264th are not added.
struct InputArrival {
    HostEvent ev[kArrivalRecords];
    int32_t count = 0;
    int32_t action = kArriveNone;
    int32_t steps = 0;
    uint8_t at_point = 0;  // the zoom keeps the point (x, y) in place
    int32_t x = 0;         // view pixels
    int32_t y = 0;
};

// The map presentation's answer for a view point: kind -1 the map
// presentation is not active, 0 not on its layer, 1 on the layer inside the
// game's map view (in_x, in_y: the point there), 3 on the layer outside it
// (ring_x, ring_y: the point of the ring), other values on the layer where
// presses are not taken.
struct LayerPoint {
    int32_t kind = 0;
    int32_t in_x = 0;
    int32_t in_y = 0;
    int16_t ring_x = 0;
    int16_t ring_y = 0;
};
using LayerPointFn = void (*)(int32_t view_x, int32_t view_y, LayerPoint *out);

void pi_arrive_key(const KeyArrival &key, InputArrival *out);
// One character record (virtual key 0, the scan code, the character as given).
void pi_arrive_char(int16_t character, uint16_t scan, InputArrival *out);
// One close-request record.
void pi_arrive_quit(InputArrival *out);
// Releases every key held or down: the window lost the keyboard.
void pi_arrive_focus_lost(InputArrival *out);
// Releases the buttons the game sees down.
void pi_arrive_capture_lost(InputArrival *out);
// The wheel over the map zooms it (view pixels, delta in 1/120 notches).
void pi_arrive_wheel(int32_t x, int32_t y, int16_t delta, InputArrival *out);
void pi_arrive_wheel_clear();
// A mouse record of HostEventType 4..8 at a view point; buttons: 1 left,
// 2 right, 4 Shift, 8 Ctrl.
void pi_arrive_mouse(uint16_t type, int32_t x, int32_t y, uint16_t buttons, InputArrival *out);
// The modifiers held back now went to a host shortcut: they never reach the game.
void pi_arrive_host_shortcut();
// Installs the map layer's point callback (none: no layer).
void pi_set_layer(LayerPointFn layer);
// Clears the arrival state (the layer callback stays).
void pi_reset();
// Appends the records to the input ring, then performs the action.
void arrived(const InputArrival *arrival);

// One arrival each, into the ring with its action.
void present_arrive_key(const KeyArrival &key);
void present_arrive_char(int16_t character, uint16_t scan);
void present_arrive_quit();
void present_arrive_mouse(uint16_t type, int32_t x, int32_t y, uint16_t buttons);
void present_arrive_wheel(int32_t x, int32_t y, int16_t delta);
void present_arrive_focus_lost();
void present_arrive_capture_lost();
