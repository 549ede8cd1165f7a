// Stand-ins for the presentation core's entry points that the window and
// main use before the core exists: the view it draws into, its options, the
// graphics profile and what the frame dumps ask of it. Each gives the answer
// that is true for a presentation that draws nothing yet (the window shows
// its black view buffer) and goes when the core lands.
#pragma once

#include <cstdint>

// Clears the core's state (the view, the options stay as main set them).
void present_reset();
// The host's view buffer (null: none); the core would redraw into it.
void present_set_view(uint32_t *pixels, int32_t width, int32_t height);
// Starts a graphics profile: 0 for the "windows" profile; the "dos" profile
// does not exist yet (-1).
int32_t present_start_profile(int32_t profile);
// The scale policy (0 integer, 1 fit), filter (0 nearest, 1 sharp) and
// aspect bits, kept as set.
void present_set_options(int32_t policy, int32_t filter, int32_t aspect_bits);
void present_get_options(int32_t *policy, int32_t *filter, int32_t *aspect_bits);
// The CRT and one-to-one options, kept as set; each gives the new state.
int32_t present_set_crt(int32_t on);
int32_t present_crt();
int32_t present_set_one_to_one(int32_t on);
int32_t present_one_to_one();
// Windowless mode does not exist yet: always refused (0).
int32_t present_set_windowless(int32_t on);
// The "windows" profile is visible and shows core frames; no frame is shown
// yet, no show is under way and no indexed picture exists.
int32_t present_visible_shows_core();
int32_t present_shown_frame(const uint32_t **pixels, int32_t *width, int32_t *height);
int32_t present_show_reason();
int32_t present_shown_indexed(const uint8_t **pixels, int32_t *width, int32_t *height,
                              uint8_t *rgb);
// The emulated desktop for the window: 640 x 480 once a view exists (0 before).
int32_t present_game_screen(int32_t max_width, int32_t max_height, int32_t *width, int32_t *height);
int32_t present_game_screen_follow(int32_t max_width, int32_t max_height, int32_t *width,
                                   int32_t *height);
