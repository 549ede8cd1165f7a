/*
 * Turns raw key, mouse and wheel arrivals into game records and host actions by means of a small
 * state machine kept in file-level variables. Modifiers wait in g_held, keys passed to the game
 * are noted in g_down, and a key taken by a chord is noted in g_chord_vk until its release. For
 * the mouse, g_latch fixes where a pressed button's later points are mapped, while g_swallow marks
 * buttons whose press was withheld. The pi_ functions only fill an InputArrival and update this
 * state; arrived then delivers the records and runs the action. The order of arrivals matters,
 * since each one is judged by the state its predecessors left.
 */
#include "present/present_input.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/host/host_dialogs.h"
#include "platform/host/host_input.h"
#include "platform/host/host_menu.h"
#include "platform/host/host_window.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "present/map/pmap.h"
#include "present/present_core.h"
#include "present/present_profile.h"

namespace {

constexpr uint16_t kVkBack = 0x08;
constexpr uint16_t kVkTab = 0x09;
constexpr uint16_t kVkReturn = 0x0D;
constexpr uint16_t kVkShift = 0x10;
constexpr uint16_t kVkControl = 0x11;
constexpr uint16_t kVkMenu = 0x12;  // Alt
constexpr uint16_t kVkHome = 0x24;
constexpr uint16_t kVkInsert = 0x2D;
constexpr uint16_t kVk0 = 0x30;
constexpr uint16_t kVkNumpad0 = 0x60;
constexpr uint16_t kVkAdd = 0x6B;
constexpr uint16_t kVkSubtract = 0x6D;
constexpr uint16_t kVkF4 = 0x73;
constexpr uint16_t kVkOemPlus = 0xBB;   // the "=" key
constexpr uint16_t kVkOemMinus = 0xBD;  // the "-" key
constexpr uint16_t kScanTab = 0x0F;
constexpr uint16_t kScanKeypadIns = 0x52;
// Enough for Shift, Ctrl and Alt, the keys that are held back, each at most once.
constexpr int32_t kHeldMax = 3;
constexpr int32_t kNotch = 120;

// A modifier press held back, oldest first; consumed when a host chord took it.
struct Held {
    uint16_t vk = 0;
    uint16_t scan = 0;
    uint8_t consumed = 0;
};

// Where a pressed button's events go until its release.
enum LatchKind : uint8_t { kLatchNone = 0, kLatchView = 1, kLatchLayer = 2, kLatchRing = 3 };
struct Latch {
    uint8_t kind = kLatchNone;
    int16_t ring_x = 0, ring_y = 0;  // the map ring's point of the press
    int16_t last_x = 0, last_y = 0;
    uint8_t last_frame = 0;
    int8_t target = -1;  // windowless target of the press
};

Held g_held[kHeldMax];
int32_t g_nheld = 0;
// The added 1 keeps a key with scan code 0 distinct from a key that is up: scan 0x0F is stored as
// 0x10, and 0 means not down.
uint16_t g_down[256];  // scan code + 1 of each key the game has seen go down
// While this is set, repeats of the key and its release are kept from the game, because the game
// never saw its press.
uint16_t g_chord_vk = 0;
Latch g_latch[2];  // left, right
// Index of the button pressed while the other had no latch; moves follow its latch. It is -1 when
// there is none.
int32_t g_first = -1;
// Button bits whose press was withheld. They are masked out of later records, and the matching
// release is dropped.
uint32_t g_swallow = 0;
// The left and right buttons as last reported to the game, without modifier bits; a loss of
// capture releases these.
uint16_t g_mbuttons = 0;
int16_t g_mx = 0, g_my = 0;
uint8_t g_mframe = 0;
// Wheel movement not yet turned into a whole notch; the sign gives the direction.
int32_t g_wheel = 0;
LayerPointFn g_layer = nullptr;

void begin(InputArrival *out) {
    out->count = 0;
    out->action = kArriveNone;
    out->steps = 0;
    out->at_point = 0;
    out->x = out->y = 0;
}

void add(InputArrival *out, const HostEvent &e) {
    // A full arrival drops further records without telling the caller.
    if (out->count < kArrivalRecords) out->ev[out->count++] = e;
}

uint8_t visible_frame() {
    return static_cast<uint8_t>(present_input_frame());
}

void add_key(InputArrival *out, HostEventType type, uint16_t vk, uint16_t scan, int16_t ch) {
    HostEvent e;
    e.type = static_cast<uint16_t>(type);
    e.vk = vk;
    e.scan = scan;
    e.character = ch;
    e.frame = visible_frame();
    add(out, e);
}

// A key down the game sees, remembered as down.
void send_down(InputArrival *out, uint16_t vk, uint16_t scan, int16_t ch) {
    add_key(out, HostEventType::KeyDown, vk, scan, ch);
    g_down[vk & 0xFF] = static_cast<uint16_t>(scan + 1);
}

int32_t held_at(uint16_t vk) {
    for (int32_t i = 0; i < g_nheld; ++i)
        if (g_held[i].vk == vk) return i;
    return -1;
}

void hold(uint16_t vk, uint16_t scan) {
    // Auto-repeat of a modifier that is already waiting must not queue it twice, or the game would
    // get two presses.
    if (held_at(vk) >= 0 || g_nheld >= kHeldMax) return;
    g_held[g_nheld++] = Held{vk, scan, 0};
}

// Every held modifier goes to the game, oldest first.
void send_held(InputArrival *out) {
    // Entries marked consumed are sent as well, so an ordinary key pressed after a chord with Ctrl
    // and Shift still down reaches the game with both modifiers.
    for (int32_t i = 0; i < g_nheld; ++i) send_down(out, g_held[i].vk, g_held[i].scan, 0);
    g_nheld = 0;
}

void consume_held(bool alt_only) {
    for (int32_t i = 0; i < g_nheld; ++i)
        if (!alt_only || g_held[i].vk == kVkMenu) g_held[i].consumed = 1;
}

// A modifier is on when the arrival says so, or it is held back, or the game has it down.
bool on(const KeyArrival &k, uint8_t bit, uint16_t vk) {
    // All three sources are needed: the arrival may lack the bit, a waiting modifier is not in
    // g_down, and one already sent is no longer in g_held.
    return (k.modifiers & bit) || held_at(vk) >= 0 || g_down[vk] != 0;
}

// The host chord of a press, 0 when it is none: the action, its steps and
// whether only the held Alt entries are consumed.
int32_t chord_of(const KeyArrival &k, uint16_t vk, int32_t *steps, bool *alt_only) {
    *steps = 0;
    *alt_only = true;
    if (vk == kVkReturn && (k.modifiers & kArriveAlt)) return kArriveFullScreen;
    // An F4 the game already has down is not turned into an exit request when Alt joins it later.
    if (vk == kVkF4 && (k.modifiers & kArriveAlt) && g_down[kVkF4] == 0) return kArriveExit;
    // The remaining chords need Ctrl and Shift without Alt, and a key that the game does not
    // already hold; otherwise its release would be lost to the game.
    if (on(k, kArriveAlt, kVkMenu) || g_down[vk] != 0 || !on(k, kArriveCtrl, kVkControl) ||
        !on(k, kArriveShift, kVkShift))
        return kArriveNone;
    *alt_only = false;
    *steps = 1;
    switch (vk) {
        case kVkBack:
            *steps = 0;
            return kArriveProfile;
        case kVkAdd:
        case kVkOemPlus:
            return kArriveZoomIn;
        case kVkSubtract:
        case kVkOemMinus:
            return kArriveZoomOut;
        case kVkHome:
        case kVk0:
        case kVkNumpad0:
            return kArriveZoomNormal;
        case kVkInsert:
            // With Shift down the keypad's 0 can arrive as Insert, so the scan code decides.
            // Insert with another scan code stays an ordinary key.
            if (k.scan == kScanKeypadIns) return kArriveZoomNormal;
            break;
        default:
            break;
    }
    *steps = 0;
    return kArriveNone;
}

void key_up(const KeyArrival &k, uint16_t vk, InputArrival *out) {
    // The game saw no press of the chord's main key, so its release is dropped too.
    if (g_chord_vk != 0 && vk == g_chord_vk) {
        g_chord_vk = 0;
        return;
    }
    const int32_t i = held_at(vk);
    if (i >= 0) {
        // A host chord used this modifier and the game never saw it go down: the entry disappears
        // without a record.
        if (g_held[i].consumed) {
            std::copy(g_held + i + 1, g_held + g_nheld, g_held + i);
            --g_nheld;
            return;
        }
        // Released without a chord, the modifier becomes a normal tap. Older entries go first to
        // keep the order of pressing, younger ones stay held. With Ctrl then Shift waiting,
        // releasing Ctrl sends Ctrl down and Ctrl up and leaves Shift at index 0.
        for (int32_t j = 0; j <= i; ++j) send_down(out, g_held[j].vk, g_held[j].scan, 0);
        std::copy(g_held + i + 1, g_held + g_nheld, g_held);
        g_nheld -= i + 1;
    }
    add_key(out, HostEventType::KeyUp, vk, k.scan, 0);
    g_down[vk] = 0;
}

// The view point as a frame point of the visible profile (or of windowless
// mode's target): 1 inside the picture.
int32_t view_point(int32_t x, int32_t y, int32_t target, int16_t *px, int16_t *py, uint8_t *frame,
                   int32_t *target_out) {
    int32_t fx = 0, fy = 0;
    const int32_t inside = present_view_point_part(x, y, target, &fx, &fy, target_out);
    *px = static_cast<int16_t>(fx);
    *py = static_cast<int16_t>(fy);
    *frame = visible_frame();
    return inside;
}

void add_mouse(InputArrival *out, uint16_t type, int16_t x, int16_t y, uint16_t buttons,
               uint8_t frame, int16_t ch) {
    HostEvent e;
    e.type = type;
    e.character = ch;
    e.x = x;
    e.y = y;
    e.buttons = buttons;
    e.frame = frame;
    add(out, e);
}

// Decides where a button press belongs and latches that choice until the release. The map layer is
// asked first; the view is tried only if the layer is inactive or not hit. A press that neither
// takes is swallowed: no record is made, and waiting modifiers stay held.
void press(uint16_t type, int32_t x, int32_t y, uint16_t buttons, uint32_t bit, int32_t li,
           InputArrival *out) {
    // A new press ends whatever an earlier swallowed press of this button left behind.
    g_swallow &= ~bit;
    Latch &latch = g_latch[li];
    latch = Latch{};
    int16_t px = 0, py = 0;
    uint8_t frame = 0;
    bool to_view = true, swallow = false;
    if (g_layer) {
        LayerPoint lp;
        g_layer(x, y, &lp);
        if (lp.kind == 1) {
            latch.kind = kLatchLayer;
            px = static_cast<int16_t>(lp.in_x);
            py = static_cast<int16_t>(lp.in_y);
            frame = static_cast<uint8_t>(HostInputFrame::MapInside);
            to_view = false;
        } else if (lp.kind == 3 && type == static_cast<uint16_t>(HostEventType::LeftDown)) {
            latch.kind = kLatchRing;
            latch.ring_x = px = lp.ring_x;
            latch.ring_y = py = lp.ring_y;
            frame = static_cast<uint8_t>(HostInputFrame::MapRing);
            to_view = false;
        } else if (lp.kind != 0 && lp.kind != -1) {
            // Covers the other layer kinds and also a right press on the ring, since the ring
            // takes only the left button.
            swallow = true;
        }
    }
    if (to_view && !swallow) {
        int32_t id = -1;
        // With -1 no target is prescribed; the id that comes back is kept so that the drag and the
        // release are mapped against the same target.
        if (view_point(x, y, -1, &px, &py, &frame, &id)) {
            latch.kind = kLatchView;
            latch.target = static_cast<int8_t>(id);
        } else {
            swallow = true;
        }
    }
    if (swallow) {
        latch = Latch{};
        g_swallow |= bit;
        return;
    }
    // If the other button is already latched, it keeps leading the moves.
    if (g_latch[1 - li].kind == kLatchNone) g_first = li;
    // Waiting modifiers must reach the game before the click, so that it sees a Shift or Ctrl
    // click in the right order.
    send_held(out);
    g_mx = latch.last_x = px;
    g_my = latch.last_y = py;
    g_mframe = latch.last_frame = frame;
    // The record keeps the Shift and Ctrl bits, while g_mbuttons keeps only the buttons. A left
    // press with Shift gives 5 in the record and 1 in g_mbuttons.
    add_mouse(out, type, px, py, static_cast<uint16_t>(buttons & ~g_swallow), frame, 0);
    g_mbuttons = static_cast<uint16_t>(buttons & 3 & ~g_swallow);
}

// Shared by both button releases and by moves; a bit of 0 means a move. The latch chosen here
// decides how the point is mapped, wherever the pointer is now.
void release_or_move(uint16_t type, int32_t x, int32_t y, uint16_t buttons, uint32_t bit,
                     int32_t li, InputArrival *out) {
    const bool release = bit != 0;
    if (release && (g_swallow & bit)) {
        g_swallow &= ~bit;
        return;
    }
    Latch *latch = nullptr;
    // A release uses only its own button's latch. A move follows the first pressed button, then
    // any button still latched.
    if (release) {
        if (g_latch[li].kind != kLatchNone) latch = &g_latch[li];
    } else if (g_first >= 0 && g_latch[g_first].kind != kLatchNone) {
        latch = &g_latch[g_first];
    } else if (g_latch[0].kind != kLatchNone) {
        latch = &g_latch[0];
    } else if (g_latch[1].kind != kLatchNone) {
        latch = &g_latch[1];
    }
    int16_t px = 0, py = 0;
    uint8_t frame = 0;
    bool by_view = false;
    int32_t target = -1;
    if (latch) {
        if (latch->kind == kLatchLayer) {
            LayerPoint lp;
            if (g_layer) g_layer(x, y, &lp);
            // The map presentation stopped being active during the drag, so the layer has no point
            // to give and the view mapping takes over.
            if (g_layer && lp.kind == -1) {
                by_view = true;
            } else {
                px = static_cast<int16_t>(lp.in_x);
                py = static_cast<int16_t>(lp.in_y);
                frame = static_cast<uint8_t>(HostInputFrame::MapInside);
            }
        } else if (latch->kind == kLatchRing) {
            // The ring reports the point of the press for the whole drag, whatever the pointer
            // does.
            px = latch->ring_x;
            py = latch->ring_y;
            frame = static_cast<uint8_t>(HostInputFrame::MapRing);
        } else {
            by_view = true;
            target = latch->target;
        }
    } else {
        LayerPoint lp;
        if (g_layer) g_layer(x, y, &lp);
        if (!g_layer || lp.kind == 0 || lp.kind == -1) {
            // Nothing is latched, so the pointer's present place decides: the view when no layer
            // is hit, otherwise the layer's inside point.
            by_view = true;
        } else if (release && (lp.kind == 3 || lp.kind == 4)) {
            return;
        } else {
            px = static_cast<int16_t>(lp.in_x);
            py = static_cast<int16_t>(lp.in_y);
            frame = static_cast<uint8_t>(HostInputFrame::MapInside);
        }
    }
    // The inside result is ignored on purpose of delivery: unlike a press, a move or release
    // outside the picture still yields a record.
    if (by_view) view_point(x, y, target, &px, &py, &frame, nullptr);
    if (release) {
        g_latch[li] = Latch{};
        // The lead passes to the other button if it is still latched. After left then right,
        // releasing left makes g_first 1.
        if (g_first == li) g_first = g_latch[1 - li].kind != kLatchNone ? 1 - li : -1;
    }
    uint32_t field = buttons & ~g_swallow;
    // The game has not been told of a modifier that is still waiting, so its bit must not show in
    // the mouse record either.
    if (held_at(kVkShift) >= 0) field &= ~uint32_t{kHostModShift};
    if (held_at(kVkControl) >= 0) field &= ~uint32_t{kHostModCtrl};
    g_mx = px;
    g_my = py;
    g_mframe = frame;
    // A release has just cleared its latch, so in practice this stores the point for moves, ready
    // for a loss of capture.
    if (latch && latch->kind != kLatchNone) {
        latch->last_x = px;
        latch->last_y = py;
        latch->last_frame = frame;
    }
    add_mouse(out, type, px, py, static_cast<uint16_t>(field), frame, 0);
    g_mbuttons = static_cast<uint16_t>(buttons & 3 & ~g_swallow);
}

// Does nothing without a window or when the backend lacks either full-screen function.
void toggle_full_screen() {
    const HostBackend &be = host_backend();
    if (!be.has_window() || !be.window_fullscreen || !be.window_toggle_fullscreen) return;
    // A change under way (the window system's state and ours differ) is left alone.
    if (be.window_fullscreen() == (g_full != 0)) be.window_toggle_fullscreen();
}

}  // namespace

// The order of the tests matters: releases, then repeats of a chord key, then modifiers to hold
// back, then chords. Only what passes them all goes to the game, after the waiting modifiers.
void pi_arrive_key(const KeyArrival &k, InputArrival *out) {
    begin(out);
    const auto vk = static_cast<uint16_t>(k.vk & 0xFF);
    if (!k.down) {
        key_up(k, vk, out);
        return;
    }
    // Holds even after the modifiers are released; otherwise the repeating chord key would start
    // typing into the game.
    if (g_chord_vk != 0 && vk == g_chord_vk) return;
    if (vk == kVkMenu && g_down[kVkMenu] == 0) {
        hold(vk, k.scan);
        return;
    }
    // With Alt on, no Ctrl and Shift chord is possible, so there is no reason to wait and the
    // press goes through, preceded by a waiting Alt.
    if ((vk == kVkShift || vk == kVkControl) && g_down[vk] == 0 && !on(k, kArriveAlt, kVkMenu)) {
        hold(vk, k.scan);
        return;
    }
    int32_t steps = 0;
    bool alt_only = true;
    const int32_t action = chord_of(k, vk, &steps, &alt_only);
    if (action != kArriveNone) {
        consume_held(alt_only);
        g_chord_vk = vk;
        // A repeat can get here after a focus loss has cleared g_chord_vk. It is still kept from
        // the game but does not trigger the action again.
        if (!k.repeat) {
            out->action = action;
            out->steps = steps;
        }
        return;
    }
    send_held(out);
    send_down(out, vk, k.scan, k.character);
}

void pi_arrive_char(int16_t character, uint16_t scan, InputArrival *out) {
    begin(out);
    add_key(out, HostEventType::Char, 0, scan, character);
}

void pi_arrive_quit(InputArrival *out) {
    begin(out);
    HostEvent e;
    e.type = static_cast<uint16_t>(HostEventType::Close);
    e.frame = visible_frame();
    add(out, e);
}

void pi_arrive_focus_lost(InputArrival *out) {
    begin(out);
    // Waiting modifiers are forgotten without a record, as the game never saw them pressed.
    g_nheld = 0;
    g_chord_vk = 0;
    // The game sees Alt+Tab, as Windows would show it.
    if (g_down[kVkMenu] != 0 && g_down[kVkTab] == 0) send_down(out, kVkTab, kScanTab, 0);
    // Ascending key codes release Tab (0x09) before Alt (0x12). With the added Tab press this
    // makes at most 257 records, which fits the arrival's 264.
    for (int32_t vk = 0; vk < 256; ++vk) {
        if (g_down[vk] == 0) continue;
        add_key(out, HostEventType::KeyUp, static_cast<uint16_t>(vk),
                static_cast<uint16_t>(g_down[vk] - 1), 0);
        g_down[vk] = 0;
    }
}

void pi_arrive_capture_lost(InputArrival *out) {
    begin(out);
    g_swallow = 0;
    const uint16_t bits[2] = {kHostButtonLeft, kHostButtonRight};
    const HostEventType types[2] = {HostEventType::LeftUp, HostEventType::RightUp};
    for (int32_t li = 0; li < 2; ++li) {
        if (!(g_mbuttons & bits[li])) continue;
        // The bit goes before the record is made, so each release shows only the buttons still
        // down: from 3, the left release carries 2 and the right release 0.
        g_mbuttons = static_cast<uint16_t>(g_mbuttons & ~bits[li]);
        const Latch &l = g_latch[li];
        int16_t x = l.last_x, y = l.last_y;
        uint8_t frame = l.last_frame;
        // Without a latch for this button, the last point sent to the game is used.
        if (l.kind == kLatchNone) {
            x = g_mx, y = g_my, frame = g_mframe;
        } else if (l.kind == kLatchRing) {
            x = l.ring_x, y = l.ring_y, frame = static_cast<uint8_t>(HostInputFrame::MapRing);
        }
        // The character field is 1 here and 0 in mouse records from ordinary events, which tells a
        // forced release apart.
        add_mouse(out, static_cast<uint16_t>(types[li]), x, y, g_mbuttons, frame, 1);
    }
    g_latch[0] = g_latch[1] = Latch{};
    g_first = -1;
}

void pi_arrive_wheel(int32_t x, int32_t y, int16_t delta, InputArrival *out) {
    begin(out);
    if (!pmap_hit(x, y)) {
        // Leaving the map drops the partial notch, so it cannot add to a later turn over the map.
        g_wheel = 0;
        return;
    }
    g_wheel += delta;
    const int32_t size = std::abs(g_wheel);
    if (size < kNotch) return;
    // Whole notches become steps and the rest is carried with its sign. A total of -250 gives two
    // steps out and leaves -10; three deltas of 50 give one step in and leave 30.
    out->steps = size / kNotch;
    out->action = g_wheel > 0 ? kArriveZoomIn : kArriveZoomOut;
    g_wheel = g_wheel > 0 ? size % kNotch : -(size % kNotch);
    out->at_point = 1;
    out->x = x;
    out->y = y;
}

void pi_arrive_wheel_clear() {
    g_wheel = 0;
}

void pi_arrive_mouse(uint16_t type, int32_t x, int32_t y, uint16_t buttons, InputArrival *out) {
    begin(out);
    const auto t = static_cast<HostEventType>(type);
    const bool right = t == HostEventType::RightDown || t == HostEventType::RightUp;
    // Moves get 0, which release_or_move relies on to tell them from releases. Types other than
    // the five handled below leave the arrival empty.
    const uint32_t bit = t == HostEventType::MouseMove ? 0
                         : right                       ? kHostButtonRight
                                                       : kHostButtonLeft;
    const int32_t li = right ? 1 : 0;
    if (t == HostEventType::LeftDown || t == HostEventType::RightDown)
        press(type, x, y, buttons, bit, li, out);
    else if (t == HostEventType::LeftUp || t == HostEventType::RightUp ||
             t == HostEventType::MouseMove)
        release_or_move(type, x, y, buttons, bit, li, out);
}

void pi_arrive_host_shortcut() {
    // Marks every waiting modifier, not just Alt, so that its release is dropped by key_up.
    consume_held(false);
}

void pi_set_layer(LayerPointFn layer) {
    g_layer = layer;
}

// Sends no releases: keys and buttons the game has down are simply forgotten here.
void pi_reset() {
    g_nheld = 0;
    std::fill(std::begin(g_held), std::end(g_held), Held{});
    std::memset(g_down, 0, sizeof g_down);
    g_chord_vk = 0;
    g_latch[0] = g_latch[1] = Latch{};
    g_first = -1;
    g_swallow = 0;
    g_mbuttons = 0;
    g_mx = g_my = 0;
    g_mframe = 0;
    g_wheel = 0;
}

void arrived(const InputArrival *a) {
    host_input_add(a->ev, a->count);
    switch (a->action) {
        case kArriveFullScreen:
            toggle_full_screen();
            break;
        case kArriveProfile:
            w16_present_view();
            if (present_player_profile(-1) == 0) {
                hm_update_menu();
                if (const HmValueHook hook = hm_hooks().profile) {
                    // A pending profile takes precedence over the visible one, so the hook reports
                    // the choice just made even before it is shown.
                    const int32_t pending = present_profile_pending();
                    hook(pending >= 0 ? pending : present_profile_visible());
                }
            }
            break;
        case kArriveZoomIn:
        case kArriveZoomOut:
        case kArriveZoomNormal:
            // The menu and the hook follow only a result of 0. Key chords leave at_point at 0; the
            // wheel sets it and passes its view point.
            if (pmap_zoom_command(a->action, a->steps, a->at_point, a->x, a->y, nullptr) == 0) {
                hm_update_menu();
                if (const HmValueHook hook = hm_hooks().zoom) hook(pmap_level());
            }
            break;
        case kArriveExit:
            exit_request();
            break;
        default:
            break;
    }
}

namespace {

// Each hand-over keeps its own arrival: an action may open a dialog whose
// nested event loop brings more input.
template <typename Fill>
void arrive_now(Fill fill) {
    InputArrival a;
    fill(&a);
    arrived(&a);
}

}  // namespace

void present_arrive_key(const KeyArrival &key) {
    // The lambda runs before this function returns, so capturing the arguments by reference is
    // enough here and in the entries below.
    arrive_now([&](InputArrival *a) { pi_arrive_key(key, a); });
}
void present_arrive_char(int16_t character, uint16_t scan) {
    arrive_now([&](InputArrival *a) { pi_arrive_char(character, scan, a); });
}
void present_arrive_quit() {
    arrive_now([](InputArrival *a) { pi_arrive_quit(a); });
}
void present_arrive_mouse(uint16_t type, int32_t x, int32_t y, uint16_t buttons) {
    arrive_now([&](InputArrival *a) { pi_arrive_mouse(type, x, y, buttons, a); });
}
void present_arrive_wheel(int32_t x, int32_t y, int16_t delta) {
    arrive_now([&](InputArrival *a) { pi_arrive_wheel(x, y, delta, a); });
}
void present_arrive_focus_lost() {
    arrive_now([](InputArrival *a) { pi_arrive_focus_lost(a); });
}
void present_arrive_capture_lost() {
    arrive_now([](InputArrival *a) { pi_arrive_capture_lost(a); });
}
