// The settings hooks: the host's menus, window events and exit call them to
// record the player's choices, and most of them rewrite the settings file.
#pragma once

#include <cstdint>

// The choices made during this run; -1 (the zoom -99) while not chosen.
struct RecordedChoices {
    int32_t profile = -1;  // 0 windows, 1 dos
    int32_t zoom = -99;    // -2 to 2
    int32_t wheel = -1;
    int32_t aspect = -1;       // 4:3
    int32_t aspect_play = -1;  // gameplay 4:3
    int32_t crt = -1;
    int32_t one = -1;  // 1:1
    int32_t alt = -1;  // alternative sounds
    int32_t windowless = -1;
    int32_t dos_located = 0;  // the DOS edition was located during this run
};
extern RecordedChoices g_chosen;

// Writes the current choices into the settings and saves the file.
void save_settings();
// Record the value and save at once.
void profile_chosen(int32_t profile);
void zoom_chosen(int32_t level);
void wheel_chosen(int32_t flag);
// Record 0 or 1 and give it back; the next save writes it.
int32_t aspect_chosen(int32_t flag);
int32_t aspect_play_chosen(int32_t flag);
int32_t crt_chosen(int32_t flag);
int32_t one_chosen(int32_t flag);
int32_t alt_chosen(int32_t flag);
int32_t windowless_chosen(int32_t flag);
// Asks for the DOS edition (the menu's Locate DOS Files): 1 when it was
// recorded (the presentation is told), 0 when cancelled.
int32_t locate_dos();
// 1 when the DOS asset set opened at start-up or the DOS edition was located
// during this run.
int32_t dos_present();
// The game wrote its window layout for a screen of that size: "<W>x<H>" is
// kept as `layout_screen`, saving at once when it changed.
void layout_saved(int32_t width, int32_t height);

// For tests: nothing chosen.
void hooks_reset();
