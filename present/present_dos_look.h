// What the presentation's core, windowless mode and the Birth view ask of the
// DOS look. They do not include it: the DOS look is built on them and hands
// them this table when it is registered (pdos_look_register,
// present/dos/dos_look.h), which main does at start and the tests of the DOS
// look do in their set-up. Without it the core answers as a build without a
// DOS look: no "dos" profile, no diagnostics of its own, nothing adapted,
// no slot screen, no re-skin, no world history.
#pragma once

#include <cstdint>

#include "platform/host/host_event.h"
#include "present/bs/pbs_view.h"
#include "present/present_frame.h"
#include "present/present_profile.h"
#include "present/present_tick.h"

struct PresentDosLook {
    // The "dos" graphics profile (slot 1).
    const PresentProfile *profile = nullptr;

    // Diagnostics: the look's own lines (its counters), and the re-skin's two.
    void (*diag_lines)(void (*write)(const char *line)) = nullptr;
    const char *(*reskin_diag)() = nullptr;
    const char *(*reskin_diag2)() = nullptr;

    // Input: notes a record's physical state (non-zero: the adaptation must
    // filter it), filters a record, hands out the records due at a time, and
    // counts a key or button press for the pre-game sequence.
    int32_t (*adapt_note)(const HostEvent *record) = nullptr;
    int32_t (*adapt_filter)(const HostEvent *record, HostEvent *out, int32_t room) = nullptr;
    int32_t (*pend_release)(HostEvent *out, int32_t room, uint64_t now_us) = nullptr;
    void (*note_press)() = nullptr;

    // The save-slot screen: the list the game has pending (0 none, 1 load,
    // 2 save), opening it, whether it takes input, one input (1 chosen, -1
    // cancelled, else 0) and closing it.
    int32_t (*slots_pending)() = nullptr;
    int32_t (*slots_open)() = nullptr;
    int32_t (*slots_live)() = nullptr;
    int32_t (*slots_input)(const SlotInput *input, void *choice) = nullptr;
    void (*slots_close)() = nullptr;

    // The re-skin as windowless mode reads it: whether a popup level is
    // hidden under a cover, the rectangles of its boxes with a flag per box
    // for a drop-down menu, the windows its covers hide, and its menu bar's
    // colour at a screen point past the bar (1 with the colour).
    int32_t (*reskin_popup_hidden)(int32_t level) = nullptr;
    int32_t (*reskin_a_rects_drop)(DirtyRect *rects, uint8_t *drop, int32_t capacity) = nullptr;
    int32_t (*reskin_hidden_wnds)(uint16_t *windows, int32_t capacity) = nullptr;
    int32_t (*reskin_bar_ext)(int32_t x, int32_t y, uint32_t *rgb) = nullptr;

    // Where the DOS world-history sequence stands, for the Birth view, and
    // the name of a phase.
    int32_t (*bsync)(BirthSync *out) = nullptr;
    const char *(*bsync_name)(int32_t phase) = nullptr;
};

// Registers the DOS look's table (null: none). It is no state of the
// presentation: its resets leave it.
void present_set_dos_look(const PresentDosLook *look);
// The registered table, or the empty one (every entry null) without a DOS look.
const PresentDosLook &present_dos_look();
