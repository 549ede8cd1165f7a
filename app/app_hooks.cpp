/*
 * Carries choices made while the program runs into the settings. They gather in g_chosen, and
 * save_settings copies them to g_cfg together with the current state of the presentation and the
 * window. The profile, zoom and wheel hooks save at once; the hooks built on hook_bit only record
 * a 0 or 1 and return it, so their choice waits for the next save_settings.
 */
#include "app/app_hooks.h"

#include <cstdio>
#include <cstring>

#include "app/app_locate.h"
#include "app/app_locate_dos.h"
#include "app/app_settings.h"
#include "platform/host/host_window.h"
#include "present/dos/dos_assets.h"
#include "present/present_core.h"
#include "present/present_profile.h"

RecordedChoices g_chosen;

namespace {

// A recorded flag as a settings flag, when it was chosen.
void hook_flag(const char *name, int32_t value) {
    // A negative value means nothing was chosen, and the setting already in g_cfg stays.
    if (value >= 0) mac_cfg_set_flag(&g_cfg, name, value);
}

int32_t hook_bit(int32_t *field, int32_t flag) {
    *field = flag ? 1 : 0;
    return *field;
}

}  // namespace

void save_settings() {
    int32_t policy = 0, filter = 0, aspect = 0;
    present_get_options(&policy, &filter, &aspect);
    mac_cfg_set(&g_cfg, "scale_mode", policy == 1 ? "fit" : "integer");
    mac_cfg_set(&g_cfg, "filter", filter == 1 ? "sharp" : "nearest");
    mac_cfg_set_aspect(&g_cfg, g_chosen.aspect);
    mac_cfg_set_aspect_play(&g_cfg, g_chosen.aspect_play);
    hook_flag("alt_sounds", g_chosen.alt);
    hook_flag("crt_scanlines", g_chosen.crt);
    hook_flag("one_to_one", g_chosen.one);
    // What the window shows, not what was asked: without a window manager
    // a request for full screen changes nothing.
    mac_cfg_set(&g_cfg, "fullscreen", hm_fullscreen_shown() ? "1" : "0");
    if (g_chosen.profile >= 0)
        mac_cfg_set(&g_cfg, "graphics", g_chosen.profile == 1 ? "dos" : "windows");
    // Keeps the index inside kLevels: -2 reads element 0 and 2 reads element 4. Other levels leave
    // map_zoom as it was.
    if (g_chosen.zoom >= -2 && g_chosen.zoom <= 2) {
        static constexpr const char *kLevels[] = {"-2", "-1", "0", "1", "2"};
        mac_cfg_set(&g_cfg, "map_zoom", kLevels[g_chosen.zoom + 2]);
    }
    hook_flag("wheel_zoom", g_chosen.wheel);
    hook_flag("windowless", g_chosen.windowless);
    char frame[256];
    int32_t maximized = 0;
    // When no placement is given, the earlier frame and maximized settings are kept.
    if (hm_placement(frame, sizeof frame, &maximized)) {
        mac_cfg_set(&g_cfg, "window_mac", frame);
        mac_cfg_set(&g_cfg, "maximized", maximized ? "1" : "0");
    }
    mac_cfg_save(&g_cfg);
}

void profile_chosen(int32_t profile) {
    g_chosen.profile = profile;
    save_settings();
}

void zoom_chosen(int32_t level) {
    g_chosen.zoom = level;
    save_settings();
}

void wheel_chosen(int32_t flag) {
    g_chosen.wheel = flag ? 1 : 0;
    save_settings();
}

// clang-format off
int32_t aspect_chosen(int32_t flag) { return hook_bit(&g_chosen.aspect, flag); }
int32_t aspect_play_chosen(int32_t flag) { return hook_bit(&g_chosen.aspect_play, flag); }
int32_t crt_chosen(int32_t flag) { return hook_bit(&g_chosen.crt, flag); }
int32_t one_chosen(int32_t flag) { return hook_bit(&g_chosen.one, flag); }
int32_t alt_chosen(int32_t flag) { return hook_bit(&g_chosen.alt, flag); }
int32_t windowless_chosen(int32_t flag) { return hook_bit(&g_chosen.windowless, flag); }
// clang-format on

int32_t locate_dos() {
    const int32_t r = mac_locate_dos_choose(&g_where, &g_cfg);
    // Zero and negative results go back unchanged and record nothing.
    if (r <= 0) return r;
    g_chosen.dos_located = 1;
    present_set_dos_located(1);
    return 1;
}

int32_t dos_present() {
    // Files located during this run count even while the assets' status is not 0.
    return pdos_assets_status() == 0 || g_chosen.dos_located ? 1 : 0;
}

void layout_saved(int32_t width, int32_t height) {
    char text[32];
    std::snprintf(text, sizeof text, "%dx%d", width, height);
    const char *stored = mac_cfg_get(&g_cfg, "layout_screen");
    // Saves only when the size differs from the stored text, such as "1024x768".
    if (stored && std::strcmp(stored, text) == 0) return;
    mac_cfg_set(&g_cfg, "layout_screen", text);
    mac_cfg_save(&g_cfg);
}

// Clears only the recorded choices; what save_settings already put into g_cfg remains.
void hooks_reset() {
    g_chosen = RecordedChoices{};
}
