// Scenes and screens for the windowless mode's tests: play windows given by
// their client rectangles (a 4-pixel frame around them, the map window's
// menu bar above its client area), floats, and an emulated screen whose
// every pixel tells where it came from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "present/present_frame.h"
#include "present/wl/pwl.h"
#include "present/wl/pwl_state.h"
#include "tests/support/zan_test.h"

inline constexpr int32_t kFrameBorder = 4;

// A shown window with its whole client area visible.
inline SceneWindow scene_window(const DirtyRect &client, uint16_t hwnd, int32_t above = 0) {
    SceneWindow w;
    w.shown = 1;
    w.hwnd = hwnd;
    w.client = client;
    w.outer = DirtyRect{client.x0 - kFrameBorder, client.y0 - kFrameBorder - above,
                        client.x1 + kFrameBorder, client.y1 + kFrameBorder};
    w.piece_count = 1;
    w.pieces[0] = client;
    return w;
}

// The Windows-look scene of a 1024 x 768 screen: the map window's 640 x 400
// client area under a 20-row menu bar, the world map window (200 x 100)
// and the status window (200 x status_h) to its right.
inline WindowlessScene standard_scene(int32_t status_h = 300) {
    WindowlessScene s;
    s.screen_w = 1024;
    s.screen_h = 768;
    s.windows[kPwlPartMap] = scene_window(DirtyRect{100, 60, 740, 460}, 0x2001, 20);
    s.windows[kPwlPartWorld] = scene_window(DirtyRect{760, 60, 960, 160}, 0x2002);
    s.windows[kPwlPartStatus] = scene_window(DirtyRect{760, 180, 960, 180 + status_h}, 0x2003);
    s.menu_bar = DirtyRect{100, 40, 740, 60};
    s.menu_count = 1;
    s.menu_pieces[0] = s.menu_bar;
    s.windows_look = 1;
    s.skin_colour = 0x3C5A78;
    return s;
}

inline int32_t add_scene_float(WindowlessScene *s, const DirtyRect &r) {
    const int32_t i = s->float_count++;
    s->floats[i] = r;
    s->float_owner_rects[i] = r;
    return i;
}

// Screen pixels that name their place, never one of the menu colours.
inline uint32_t place_colour(int32_t x, int32_t y) {
    return 0x400000u | static_cast<uint32_t>(y) << 10 | static_cast<uint32_t>(x);
}

// An owned XRGB frame.
struct TestFrame {
    XrgbFrame f;
    TestFrame(int32_t w, int32_t h) { present_frame_init(&f, w, h); }
    ~TestFrame() { present_frame_free(&f); }
    TestFrame(const TestFrame &) = delete;
    TestFrame &operator=(const TestFrame &) = delete;
    uint32_t &at(int32_t x, int32_t y) { return f.pixels[static_cast<size_t>(y) * f.width + x]; }
    void fill_places() {
        for (int32_t y = 0; y < f.height; ++y)
            for (int32_t x = 0; x < f.width; ++x) at(x, y) = place_colour(x, y);
    }
    void fill(const DirtyRect &r, uint32_t colour) {
        for (int32_t y = r.y0; y < r.y1; ++y)
            for (int32_t x = r.x0; x < r.x1; ++x) at(x, y) = colour;
    }
};

inline uint32_t composed_at(const XrgbFrame *c, int32_t x, int32_t y) {
    return c->pixels[static_cast<size_t>(y) * c->width + x];
}

// "" when the composed frame holds the pixels, else where they differ first.
inline std::string first_difference(const XrgbFrame *c, const std::vector<uint32_t> &want) {
    const size_t n = size_t(c->width) * c->height;
    if (want.size() != n) return "the sizes differ";
    for (size_t i = 0; i < n; ++i) {
        if (c->pixels[i] != want[i])
            return "first at " + std::to_string(i % c->width) + "," + std::to_string(i / c->width);
    }
    return "";
}

// The windowless mode on, with no scene, no picture and nothing shown.
class PwlTest : public ZanTest {
  protected:
    void SetUp() override {
        ZanTest::SetUp();
        forget();
        pwl_set(1);
    }
    void TearDown() override {
        forget();
        ZanTest::TearDown();
    }
    static void forget() {
        pwl_set(0);
        pwl_reset();
        pwl_menu_png(nullptr, 0);
    }
    // The whole composition of a scene and a screen, from a fresh state.
    static std::vector<uint32_t> full_composition(const WindowlessScene &s, XrgbFrame *screen) {
        pwl_reset();
        pwl_take(s);
        DirtyRect d = pwl_size_rect(screen->width, screen->height);
        const XrgbFrame *c = pwl_frame(screen, &d);
        if (c == screen) return {};
        return std::vector<uint32_t>(c->pixels, c->pixels + size_t(c->width) * c->height);
    }
};
