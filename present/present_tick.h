// The presentation's tick: between core frames a requested profile switch is
// carried out, the profiles' own timelines move on, the map and the Birth
// view advance, a profile-drawn cursor follows its picture and frames that a
// profile composes itself are shown at the display's pace. Also the four
// steps of the "dos" profile's save-slot screen and the diagnostics block
// written at exit.
#pragma once

#include <cstdint>

#include "platform/host/host_event.h"

// The tick at the emulated time.
void present_tick();
void present_tick_at(uint64_t now_us);
// 1 while a tick would find nothing to do: no switch asked, no timeline,
// Birth view, windowless reading, menu reading, profile-drawn cursor or map
// work pending (what stays so until the game or the player acts).
int32_t present_tick_quiet();
// A tick that shows what is due regardless of pacing.
void present_tick_flush(uint64_t now_us);
// Pacing: mode 0 emulated time, 1 host time, 2 none; period 0 means 16,667 us.
inline constexpr uint64_t kTickPeriodUs = 16667;
void present_set_tick_clock(int32_t mode, int32_t period_us);
void present_get_tick_clock(int32_t *mode, int32_t *period_us);

// Hooks for tools that watch the presentation: a profile switch (emulated
// time, old slot, new slot) and a sample every period of emulated time
// (sample number, emulated time, remainder).
struct PresentHooks {
    void (*on_switch)(uint64_t now_us, int32_t old_slot, int32_t new_slot) = nullptr;
    void (*on_sample)(uint64_t sample, uint64_t now_us, uint64_t remainder_us) = nullptr;
    uint64_t sample_period_us = 0;
};
void present_set_hooks(const PresentHooks *hooks);
// The reason of the show under way (1 new core frame, 2 tick, 3 relayout), 0 otherwise.
int32_t present_show_reason();

// The save-slot screen of the "dos" profile, in place of the host's file
// choice: open (the opening's result, 0 when not opened), one input record
// with the file choice it fills (1 chosen, -1 cancelled, 0 go on), a forced
// tick (2 when the "dos" profile is no longer visible), close.
int32_t present_slots_begin(int32_t save);
int32_t present_slots_event(const HostEvent *record, void *choice);
int32_t present_slots_tick();
void present_slots_end();

// One input of the slot screen.
struct SlotInput {
    uint8_t kind = 0;        // 1 up ... 10 button up
    uint8_t character = 0;   // kind 7: the key's character, 0 when none
    uint8_t right = 0;       // kind 8: the right button
    uint8_t other_down = 0;  // kind 10: the other button is down
    int32_t point = -1;      // x | y << 16 in a DOS scene frame, or -1
};
// The record's slot input: 1 with it, 0 when it gives none, -1 for a close
// request.
int32_t present_slot_input(const HostEvent *record, SlotInput *out);

// Writes the diagnostics block to standard error.
void present_diag_log();
// The lines of the block, each without its line feed, to the writer.
void present_diag_lines(void (*write)(const char *line));
