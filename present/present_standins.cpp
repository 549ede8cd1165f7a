#include "present/present_standins.h"

namespace {
uint32_t *g_standin_view = nullptr;
int32_t g_standin_policy = 0, g_standin_filter = 0, g_standin_aspect = 0;
int32_t g_standin_crt = 0, g_standin_one = 0;

int32_t classic_screen(int32_t *width, int32_t *height) {
    if (!g_standin_view) return 0;
    if (width) *width = 640;
    if (height) *height = 480;
    return 1;
}
}  // namespace

void present_reset() {
    g_standin_view = nullptr;
}

void present_set_view(uint32_t *pixels, int32_t width, int32_t height) {
    g_standin_view = pixels && width > 0 && height > 0 ? pixels : nullptr;
}

int32_t present_start_profile(int32_t profile) {
    return profile == 0 ? 0 : -1;
}

void present_set_options(int32_t policy, int32_t filter, int32_t aspect_bits) {
    g_standin_policy = policy == 1 ? 1 : 0;
    g_standin_filter = filter == 1 ? 1 : 0;
    g_standin_aspect = aspect_bits & 3;
}

void present_get_options(int32_t *policy, int32_t *filter, int32_t *aspect_bits) {
    if (policy) *policy = g_standin_policy;
    if (filter) *filter = g_standin_filter;
    if (aspect_bits) *aspect_bits = g_standin_aspect;
}

int32_t present_set_crt(int32_t on) {
    return g_standin_crt = on ? 1 : 0;
}
int32_t present_crt() {
    return g_standin_crt;
}
int32_t present_set_one_to_one(int32_t on) {
    return g_standin_one = on ? 1 : 0;
}
int32_t present_one_to_one() {
    return g_standin_one;
}
int32_t present_set_windowless(int32_t) {
    return 0;
}

int32_t present_visible_shows_core() {
    return 1;
}
int32_t present_shown_frame(const uint32_t **, int32_t *, int32_t *) {
    return 0;
}
int32_t present_show_reason() {
    return 0;
}
int32_t present_shown_indexed(const uint8_t **, int32_t *, int32_t *, uint8_t *) {
    return 0;
}

int32_t present_game_screen(int32_t, int32_t, int32_t *width, int32_t *height) {
    return classic_screen(width, height);
}
int32_t present_game_screen_follow(int32_t, int32_t, int32_t *width, int32_t *height) {
    return classic_screen(width, height);
}
