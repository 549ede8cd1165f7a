// The path of every frame to the screen: 8-bit screen to XRGB, scaled into the
// view, through the CRT pass; against a memcpy of the view-sized output.
// A 640 x 480 screen shown at 1920 x 1440 (3x) and 2560 x 1920 (4x), and at
// 2560 x 1600 (a fitted, non-integer 2133 x 1600 picture) for reference.
// Then the presentation core itself (present_core_frame: the "windows"
// profile's conversion, layout, sharp scaling, CRT and the hand-over), whole
// frames and 32 x 32 damage. Last, windowless mode's composition of a
// 1920 x 1440 frame from the game's windows on a larger emulated screen.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "bench/support/bench_ratio.h"
#include "platform/headless/headless.h"
#include "platform/host/host_backend.h"
#include "present/present_core.h"
#include "present/present_crt.h"
#include "present/present_frame.h"
#include "present/present_scale.h"
#include "present/wl/pwl.h"
#include "present/wl/pwl_state.h"

namespace {

constexpr int32_t kW = 640, kH = 480;

// A screen like the game's: flat window areas, a tiled map with detail, text lines.
struct Screen {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kW * kH);
    uint8_t palette[768];
    Screen() {
        std::mt19937 rng(11);
        for (uint8_t &p : palette) p = static_cast<uint8_t>(rng());
        for (int y = 0; y < kH; y++)
            for (int x = 0; x < kW; x++) {
                uint8_t v = 7;                                 // desktop
                if (x >= 20 && x < 460 && y >= 40 && y < 440)  // map of 16 x 16 tiles
                    v = static_cast<uint8_t>(((x / 16 + y / 16) % 5) * 11 +
                                             ((x * y) % 13 == 0 ? 3 : 0));
                else if (x >= 470 && x < 630 && y >= 40 && y < 300)  // status window with text
                    v = ((y % 12) < 8 && (x * 7 + y) % 5 < 2) ? 0 : 15;
                pixels[size_t(y) * kW + x] = v;
            }
    }
};

const Screen &screen() {
    static Screen s;
    return s;
}

// Frame, layout, scaler, pattern and view buffers for one view size.
struct Road {
    XrgbFrame frame;
    ViewLayout layout;
    ViewScaler scaler;
    CrtPattern crt;
    std::vector<uint32_t> clean, view;
    Road(int32_t vw, int32_t vh, int32_t policy) {
        present_frame_init(&frame, kW, kH);
        present_layout_compute(&layout, vw, vh, kW, kH, policy, kFilterSharp, 0);
        present_scaler_set(&scaler, &layout);
        present_crt_set(&crt, &layout, 1, present_crt_scanlines(kH));
        clean.assign(size_t(vw) * vh, 0);
        view.assign(size_t(vw) * vh, 0);
        convert(DirtyRect{0, 0, kW, kH});
        present_scale(&scaler, frame.pixels, clean.data(), nullptr, nullptr);
    }
    ~Road() {
        present_frame_free(&frame);
        present_scaler_free(&scaler);
        present_crt_free(&crt);
    }
    void convert(DirtyRect r) {
        present_frame_from_indexed(&frame, screen().pixels.data(), kW, screen().palette, r);
    }
};

void BM_memcpy_view(benchmark::State &state) {
    const size_t n = size_t(state.range(0)) * state.range(1);
    std::vector<uint32_t> a(n, 0x123456), b(n, 0);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), n * 4);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n) * 4);
}

// Conversion plus sharp scaling of a whole frame (policy 0 integer, 1 fit).
void BM_convert_scale(benchmark::State &state) {
    Road road(int32_t(state.range(0)), int32_t(state.range(1)), int32_t(state.range(2)));
    for (auto _ : state) {
        road.convert(DirtyRect{0, 0, kW, kH});
        present_scale(&road.scaler, road.frame.pixels, road.view.data(), nullptr, nullptr);
        benchmark::DoNotOptimize(road.view.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(road.view.size()) * 4);
}

void BM_crt_full(benchmark::State &state) {
    Road road(int32_t(state.range(0)), int32_t(state.range(1)), kPolicyFit);
    const DirtyRect all{0, 0, road.layout.view_w, road.layout.view_h};
    for (auto _ : state) {
        present_crt_apply(&road.crt, road.clean.data(), road.view.data(), all);
        benchmark::DoNotOptimize(road.view.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(road.view.size()) * 4);
}

// The whole road for a damaged rectangle of the screen: convert, scale, CRT.
void road_step(Road &road, DirtyRect r) {
    road.convert(r);
    DirtyRect v;
    present_scale(&road.scaler, road.frame.pixels, road.clean.data(), &r, &v);
    DirtyRect c;
    present_crt_expand(&road.crt, v, &c);
    present_crt_apply(&road.crt, road.clean.data(), road.view.data(), c);
}

void BM_road_full(benchmark::State &state) {
    Road road(int32_t(state.range(0)), int32_t(state.range(1)), kPolicyFit);
    for (auto _ : state) {
        road_step(road, DirtyRect{0, 0, kW, kH});
        benchmark::ClobberMemory();
    }
}

// A 32 x 32 damaged rectangle, moving over the map: should cost about
// 32 x 32 / (640 x 480) = 1/300 of the full road.
void BM_road_damage32(benchmark::State &state) {
    Road road(int32_t(state.range(0)), int32_t(state.range(1)), kPolicyFit);
    int32_t k = 0;
    for (auto _ : state) {
        const int32_t x = 20 + (k * 37) % 400, y = 40 + (k * 53) % 360;
        road_step(road, DirtyRect{x, y, x + 32, y + 32});
        k++;
        benchmark::ClobberMemory();
    }
}

// The core set up for a view: fitted sharp scaling with the CRT pass.
struct Core {
    std::vector<uint32_t> view;
    Core(int32_t vw, int32_t vh) : view(size_t(vw) * vh, 0) {
        host_set_backend(&g_headless_backend);
        present_reset();
        present_set_options(kPolicyFit, kFilterSharp, 0);
        present_set_crt(1);
        present_set_view(view.data(), vw, vh);
        frame(DirtyRect{0, 0, kW, kH});
    }
    ~Core() {
        present_set_crt(0);
        present_reset();
    }
    void frame(DirtyRect r) {
        present_core_frame(screen().pixels.data(), kW, kH, screen().palette, &r);
    }
};

void BM_core_frame(benchmark::State &state) {
    Core core(int32_t(state.range(0)), int32_t(state.range(1)));
    for (auto _ : state) {
        core.frame(DirtyRect{0, 0, kW, kH});
        benchmark::ClobberMemory();
    }
}

void BM_core_damage32(benchmark::State &state) {
    Core core(int32_t(state.range(0)), int32_t(state.range(1)));
    int32_t k = 0;
    for (auto _ : state) {
        const int32_t x = 20 + (k * 37) % 400, y = 40 + (k * 53) % 360;
        core.frame(DirtyRect{x, y, x + 32, y + 32});
        k++;
        benchmark::ClobberMemory();
    }
}

// Windowless mode on a 2048 x 1536 screen: the map window's 1720 x 1420
// client area under a 20-row menu bar, the world map (200 x 300) and the
// status window (200 x 1120) beside it, one dialog and an open menu over
// them: a composed frame of 1920 x 1440.
struct Windowless {
    XrgbFrame screen;
    WindowlessScene scene;
    static SceneWindow window(const DirtyRect &client) {
        SceneWindow w;
        w.shown = 1;
        w.client = client;
        w.outer = DirtyRect{client.x0 - 4, client.y0 - 24, client.x1 + 4, client.y1 + 4};
        w.piece_count = 1;
        w.pieces[0] = client;
        return w;
    }
    Windowless() {
        present_frame_init(&screen, 2048, 1536);
        std::mt19937 rng(5);
        for (int32_t y = 0; y < screen.height; ++y)
            for (int32_t x = 0; x < screen.width; ++x)
                screen.pixels[size_t(y) * screen.width + x] =
                    (y >= 40 && y < 60) || (x >= 400 && x < 600 && y >= 100 && y < 400)
                        ? 0xFFFFFF
                        : static_cast<uint32_t>(rng()) & 0xFFFFFF;
        scene.screen_w = screen.width;
        scene.screen_h = screen.height;
        scene.windows[kPwlPartMap] = window(DirtyRect{10, 60, 1730, 1480});
        scene.windows[kPwlPartWorld] = window(DirtyRect{1750, 60, 1950, 360});
        scene.windows[kPwlPartStatus] = window(DirtyRect{1750, 380, 1950, 1500});
        scene.menu_bar = DirtyRect{10, 40, 1730, 60};
        scene.menu_count = 1;
        scene.menu_pieces[0] = scene.menu_bar;
        scene.windows_look = 1;
        scene.skin_colour = 0xC0C0C0;
        scene.float_count = 2;
        scene.floats[0] = scene.float_owner_rects[0] = DirtyRect{700, 500, 1100, 800};
        scene.floats[1] = scene.float_owner_rects[1] = DirtyRect{400, 100, 602, 402};
        scene.float_popup[1] = 1;
        scene.popup_rects[1] = DirtyRect{400, 100, 600, 400};
        pwl_reset();
        pwl_set(1);
        pwl_take(scene);
        DirtyRect d{};
        pwl_frame(&screen, &d);
    }
    ~Windowless() {
        pwl_set(0);
        pwl_reset();
        present_frame_free(&screen);
    }
    // Composes after the damage; the composed frame's damage.
    DirtyRect frame(DirtyRect damage) {
        pwl_frame(&screen, &damage);
        return damage;
    }
};

// The whole composed frame, rebuilt after damage of the whole screen.
void BM_windowless_full(benchmark::State &state) {
    Windowless wl;
    for (auto _ : state) {
        benchmark::DoNotOptimize(wl.frame(DirtyRect{0, 0, wl.screen.width, wl.screen.height}));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 1920 * 1440 * 4);
}

// 32 x 32 damage moving over the map window.
void BM_windowless_damage32(benchmark::State &state) {
    Windowless wl;
    int32_t k = 0;
    for (auto _ : state) {
        const int32_t x = 20 + (k * 37) % 1600, y = 70 + (k * 53) % 1300;
        benchmark::DoNotOptimize(wl.frame(DirtyRect{x, y, x + 32, y + 32}));
        k++;
        benchmark::ClobberMemory();
    }
}

void Sizes(benchmark::internal::Benchmark *b) {
    b->Args({1920, 1440})->Args({2560, 1920})->Args({2560, 1600});
}

void SizesAndPolicy(benchmark::internal::Benchmark *b) {
    for (int policy : {0, 1}) b->Args({1920, 1440, policy})->Args({2560, 1920, policy});
    b->Args({2560, 1600, 1});
}

BENCHMARK(BM_memcpy_view)->Apply(Sizes);
BENCHMARK(BM_convert_scale)->Apply(SizesAndPolicy);
BENCHMARK(BM_crt_full)->Apply(Sizes);
BENCHMARK(BM_road_full)->Apply(Sizes);
BENCHMARK(BM_road_damage32)->Apply(Sizes);
BENCHMARK(BM_core_frame)->Args({1920, 1440});
BENCHMARK(BM_core_damage32)->Args({1920, 1440});
BENCHMARK(BM_windowless_full);
BENCHMARK(BM_windowless_damage32);

// Goals: conversion + sharp scaling <= 2, CRT <= 1.5 (times a memcpy of the view).
ZAN_RATIO("BM_convert_scale/1920/1440/0", "BM_memcpy_view/1920/1440");
ZAN_RATIO("BM_convert_scale/1920/1440/1", "BM_memcpy_view/1920/1440");
ZAN_RATIO("BM_convert_scale/2560/1920/0", "BM_memcpy_view/2560/1920");
ZAN_RATIO("BM_convert_scale/2560/1920/1", "BM_memcpy_view/2560/1920");
ZAN_RATIO("BM_convert_scale/2560/1600/1", "BM_memcpy_view/2560/1600");
ZAN_RATIO("BM_crt_full/1920/1440", "BM_memcpy_view/1920/1440");
ZAN_RATIO("BM_crt_full/2560/1920", "BM_memcpy_view/2560/1920");
ZAN_RATIO("BM_crt_full/2560/1600", "BM_memcpy_view/2560/1600");
// Area proportion: about 0.0033 expected.
ZAN_RATIO("BM_road_damage32/1920/1440", "BM_road_full/1920/1440");
ZAN_RATIO("BM_road_damage32/2560/1920", "BM_road_full/2560/1920");
ZAN_RATIO("BM_road_damage32/2560/1600", "BM_road_full/2560/1600");
// The core's whole frame against a memcpy of the view and against the bare
// road (its own bookkeeping should add little); its 32 x 32 damage against
// its whole frame (area proportion about 0.0033).
ZAN_RATIO("BM_core_frame/1920/1440", "BM_memcpy_view/1920/1440");
ZAN_RATIO("BM_core_frame/1920/1440", "BM_road_full/1920/1440");
ZAN_RATIO("BM_core_damage32/1920/1440", "BM_core_frame/1920/1440");
// Goal: the whole windowless composition of a 1920 x 1440 frame <= 2 (times
// a memcpy of it); its 32 x 32 damage against it (area proportion 0.0004).
ZAN_RATIO("BM_windowless_full", "BM_memcpy_view/1920/1440");
ZAN_RATIO("BM_windowless_damage32", "BM_windowless_full");

}  // namespace
