// The "dos" profile's save-slot screen in place of the host's file choice,
// and the translation of host input records into the screen's inputs.
#include <cstdint>

#include "platform/w16/obs/w16_obs.h"
#include "present/present_core_state.h"
#include "present/present_dos_look.h"
#include "present/present_tick.h"

namespace {

// Shared between key records and cleared both when the screen opens and when it closes: the
// release of Alt may come after the screen has gone, and a leftover 1 would turn the next screen's
// plain keys into Alt combinations.
int32_t g_alt = 0;  // Alt is down during the slot screen

constexpr uint16_t kVkReturn = 0x0D, kVkShift = 0x10, kVkCtrl = 0x11, kVkAlt = 0x12;
constexpr uint16_t kVkPause = 0x13, kVkCaps = 0x14, kVkEscape = 0x1B, kVkSpace = 0x20;
constexpr uint16_t kVkPrior = 0x21, kVkRight = 0x27, kVkUp = 0x26, kVkDown = 0x28;
constexpr uint16_t kVkInsert = 0x2D, kVkDelete = 0x2E, kVkF1 = 0x70, kVkF12 = 0x7B;

bool dos_visible() {
    const PresentProfile *dos = present_dos_look().profile;
    return dos != nullptr && present_visible_profile() == dos;
}

// The input a character gives: Return and space choose, Escape cancels, any
// other is a key with that character.
int32_t by_character(uint8_t c, SlotInput *out) {
    out->kind = c == 13 || c == 32 ? 3 : c == 27 ? 4 : 7;
    if (out->kind == 7) out->character = c;
    return 1;
}

}  // namespace

// Clears the output first, so a field a case does not set keeps its default. Key cases return
// directly and leave point at -1; the mouse cases break out of the switch to have their point
// filled in at the end.
int32_t present_slot_input(const HostEvent *e, SlotInput *out) {
    *out = SlotInput{};
    switch (static_cast<HostEventType>(e->type)) {
        case HostEventType::KeyDown: {
            const uint16_t vk = e->vk;
            if (vk == kVkAlt) {
                g_alt = 1;
                return 0;
            }
            // Tested before g_alt, so pressing Shift while Alt is held does not count as a key.
            if (vk == kVkPause || vk == kVkCaps || vk == kVkShift || vk == kVkCtrl) return 0;
            if (g_alt) {
                // With Alt held, H (0x48) gives 5 and V (0x56) gives 6; any other key gives 7 with
                // character 0.
                out->kind = vk == 0x48 ? 5 : vk == 0x56 ? 6 : 7;
                return 1;
            }
            if (vk == kVkDown || vk == kVkUp) {
                out->kind = vk == kVkDown ? 2 : 1;
                return 1;
            }
            const uint16_t ch = static_cast<uint16_t>(e->character);
            // A character carried by the record wins over the key code, so the keys below are
            // judged by code only when the flag is not set.
            if (ch & kHostCharFlag) return by_character(static_cast<uint8_t>(ch), out);
            if ((vk >= kVkPrior && vk <= kVkRight) || vk == kVkInsert || vk == kVkDelete ||
                (vk >= kVkF1 && vk <= kVkF12)) {
                out->kind = 7;
                return 1;
            }
            // The codes of Return (13) and space (32) equal their characters, so the code can be
            // passed on as the character.
            if (vk == kVkReturn || vk == kVkSpace)
                return by_character(static_cast<uint8_t>(vk), out);
            if (vk == kVkEscape) return by_character(27, out);
            return 0;
        }
        case HostEventType::Char: {
            const uint16_t ch = static_cast<uint16_t>(e->character);
            const uint8_t c = static_cast<uint8_t>(ch);
            if (c == 0) return 0;
            return by_character(c, out);
        }
        case HostEventType::KeyUp:
            if (e->vk == kVkAlt) g_alt = 0;
            return 0;
        case HostEventType::MouseMove:
            out->kind = 9;
            break;
        case HostEventType::LeftDown:
        case HostEventType::RightDown:
            out->kind = 8;
            out->right = e->type == static_cast<uint16_t>(HostEventType::RightDown) ? 1 : 0;
            break;
        case HostEventType::LeftUp:
            out->kind = 10;
            // The button that went up is not asked about: a left release reports the right button,
            // a right release the left one.
            out->other_down = (e->buttons & kHostButtonRight) ? 1 : 0;
            break;
        case HostEventType::RightUp:
            out->kind = 10;
            out->other_down = (e->buttons & kHostButtonLeft) ? 1 : 0;
            break;
        case HostEventType::Close:
            return -1;
        default:
            return 0;
    }
    // The casts to 16 bits keep a negative x from spilling its sign into y's half. For x 5 and y 3
    // the point is 3 * 65536 + 5 = 196613. Positions from any other input frame give -1.
    out->point =
        e->frame == static_cast<uint8_t>(HostInputFrame::DosScene)
            ? static_cast<int32_t>(static_cast<uint16_t>(e->x) |
                                   static_cast<uint32_t>(static_cast<uint16_t>(e->y)) << 16)
            : -1;
    return 1;
}

int32_t present_slots_begin(int32_t save) {
    if (!w16_obs_begin()) return 0;
    int32_t r = 0;
    const PresentDosLook &look = present_dos_look();
    // The screen opens only when the pending request matches the caller's: 2 for a save, 1 for a
    // load.
    if (dos_visible() && look.slots_pending() == (save != 0 ? 2 : 1)) {
        r = look.slots_open();
        g_alt = 0;
    }
    w16_obs_end();
    return r;
}

int32_t present_slots_event(const HostEvent *record, void *choice) {
    if (record == nullptr || choice == nullptr) return 0;
    if (!w16_obs_begin()) return 0;
    SlotInput in;
    int32_t r = present_slot_input(record, &in);
    if (r == 1) {
        const PresentDosLook &look = present_dos_look();
        // A record that arrives after the screen has closed itself answers as a cancel, so the
        // caller does not go on waiting for a choice.
        if (!look.slots_live()) {
            r = -1;
        } else {
            const int32_t a = look.slots_input(&in, choice);
            r = a == 1 ? 1 : a == -1 ? -1 : 0;
        }
    }
    w16_obs_end();
    return r;
}

int32_t present_slots_tick() {
    if (!w16_obs_begin()) return 0;
    // The flush comes before the visibility test because it can carry out a pending profile
    // switch; the test then sees the new profile in this same call.
    present_tick_flush(w16q_now_us());
    int32_t r = 0;
    if (!dos_visible()) {
        if (present_dos_look().slots_close != nullptr) present_dos_look().slots_close();
        r = 2;
    }
    w16_obs_end();
    return r;
}

void present_slots_end() {
    if (!w16_obs_begin()) return;
    if (present_dos_look().slots_close != nullptr) present_dos_look().slots_close();
    g_alt = 0;
    w16_obs_end();
}
