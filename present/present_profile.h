// Graphics profiles: what the player sees of the running game. The "windows"
// profile shows the emulated Windows screen as it is (or the Birth replica
// while that plays); the "dos" profile composes the DOS edition's look over
// the same game. Both are operation tables of one shape held in two slots of
// the presentation core; this file gives the shape, the registration at
// start-up, the requests to switch (with the texts a refused request shows),
// the Birth replica switch and the "windows" profile itself.
#pragma once

#include <cstdint>

#include "platform/w16/obs/w16_obs.h"  // ObsEvent, ObsProbe
#include "present/present_frame.h"

// A pointer picture drawn by a profile: 0xAARRGGBB pixels, rows top first.
struct PresentCursor {
    const uint32_t *pixels = nullptr;
    int32_t width = 0, height = 0;
    int32_t hot_x = 0, hot_y = 0;
};

// The operations of a profile, in this order. Every operation may be missing;
// callers then take the default noted.
struct PresentProfile {
    const char *name;  // "windows" or "dos"
    // 1 when the profile can run in this run; else 0 with the reason (the out
    // argument may be null).
    int32_t (*available)(const char **reason);
    void (*reset)();  // forgets all profile state
    void (*on_event)(const ObsEvent *event);
    void (*on_probe)(const ObsProbe *probe);
    // Every new emulated screen, visible or not.
    void (*on_core_present)(const uint8_t *pixels, int32_t width, int32_t height,
                            const uint8_t *palette, DirtyRect damage);
    void (*advance)(uint64_t now_us);  // the profile's own timelines
    // 1 when the frame to show changes exactly with the core frames (the core
    // shows it at once), 0 when the tick shows the profile's own frames.
    int32_t (*shows_core_frame)();
    // The frame to show, its damage moved into the out rectangle; or none.
    XrgbFrame *(*frame)(DirtyRect *damage);
    // The same frame, its damage untouched.
    XrgbFrame *(*peek)();
    // 1 when the profile draws the pointer itself: the picture and whether it
    // changed since the last call.
    int32_t (*cursor)(PresentCursor *out, int32_t *changed);
    // The shown picture as 8-bit pixels with 256 red, green, blue triples: 1.
    int32_t (*indexed)(const uint8_t **pixels, int32_t *width, int32_t *height,
                       const uint8_t **palette);
    // The input frame of pointer coordinates while visible (0..2; 0 missing).
    int32_t (*input_frame)();
    // 1 when a 320 x 200 picture keeps square pixels (0 missing).
    int32_t (*square_only)();
    // 1 while the play screen shows (0 missing).
    int32_t (*in_play)();
};

extern const PresentProfile present_profile_windows;

// Start-up registration: slot 0 "windows", slot 1 the "dos" profile when it
// is available, and the observation listeners ("dos" profile, Birth view,
// map presentation); 0, or -1 when a listener was refused.
int32_t present_profiles_init();
// Puts a profile in slot 0 or 1 (slot 0 cannot be emptied) and resets it.
// Emptying slot 1 shows slot 0 when 1 was visible and drops a pending switch to 1.
void present_profile_register(int32_t slot, const PresentProfile *profile);
// The profile in slot 0 or 1, none otherwise.
const PresentProfile *present_profile(int32_t slot);
// "windows" for 0, "dos" for 1, "?" otherwise.
const char *present_profile_name(int32_t slot);
// Asks for a switch at the next tick: 0, or -1 with the refusal text.
int32_t present_request_profile(int32_t slot, const char **text);
// Makes the slot visible at once (start-up): 0, or -1 with the refusal text.
int32_t present_start_profile(int32_t slot, const char **text);
int32_t present_profile_visible();
int32_t present_profile_pending();  // -1 none
int32_t present_visible_shows_core();
int32_t present_input_frame();
// The player's choice of a profile (-1 the other one): 1 nothing to do, 0
// asked (or a pending switch dropped), -1 refused (a message the first time,
// then a beep).
int32_t present_player_profile(int32_t wanted);
int32_t present_player_refusals();
void present_set_dos_located(int32_t flag);
// Lets the Birth replica drive the birth movie (on) or not: 0, or -1 with the text.
int32_t present_birth_sync(int32_t on, const char **text);
int32_t present_birth_sync_active();

// The "windows" profile's frame: the emulated screen as XRGB.
XrgbFrame *pwin_frame();
void pwin_reset();
// Converts the rectangle of the 8-bit screen into the windows frame; when the
// screen's size differs, the frame is remade and the rectangle becomes the
// whole screen (1).
int32_t pwin_core(const uint8_t *pixels, int32_t width, int32_t height, const uint8_t *palette,
                  DirtyRect *damage);
XrgbFrame *win_frame(DirtyRect *damage);
XrgbFrame *win_peek();

// The registry's state for the core and the tick.
extern const PresentProfile *g_prof[2];
extern int32_t g_visible;
extern int32_t g_req;
// The visible profile: the visible slot's, or "windows" when that is empty.
inline const PresentProfile *present_visible_profile() {
    const PresentProfile *p = (g_visible == 0 || g_visible == 1) ? g_prof[g_visible] : nullptr;
    return p != nullptr ? p : &present_profile_windows;
}
// Clears the registry: slot 0 "windows", slot 1 empty, visible 0, nothing pending.
void present_profiles_reset();
