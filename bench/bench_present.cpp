// The path of every frame to the screen: 8-bit screen to XRGB, scaled into the
// view, through the CRT pass; against a memcpy of the view-sized output.
// A 640 x 480 screen shown at 1920 x 1440 (3x) and 2560 x 1920 (4x), and at
// 2560 x 1600 (a fitted, non-integer 2133 x 1600 picture) for reference.
// The game screen's whole road through a scaled view and fused (the CRT pass
// scaling the rows it needs). Then the presentation core itself
// (present_core_frame: the "windows" profile's conversion, layout, sharp
// scaling, CRT and the hand-over), whole frames and 32 x 32 damage. Last,
// windowless mode's composition of a 1920 x 1440 frame from the game's
// windows on a larger emulated screen.
#include <benchmark/benchmark.h>

#include <algorithm>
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

// The light screen: flat window areas, a map of plain 16 x 16 tiles with a
// sprinkle of detail, text lines; about 20 colours. Kept as the light case.
// The game screen: window chrome, a map of 32 x 32 tiles whose every pixel
// has detail (8 terrains of 6 shades each, grid lines, units with their own
// colours), a minimap and a status column with text: 70 colours and more,
// neighbouring pixels rarely equal, which is where the CRT pass costs most.
enum ScreenKind : int { kLight = 0, kGame = 1 };

struct Screen {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kW * kH);
    uint8_t palette[768];
    int colours = 0;  // distinct palette entries used

    void light() {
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

    // Palette: 0..15 window greys and text colours, 16 + 6 t + s terrain t
    // in shade s, 80..95 unit colours.
    static constexpr int kTerrains = 8, kShades = 6, kTerrainBase = 16, kUnitBase = 80;
    void game() {
        static constexpr uint8_t kHue[kTerrains][3] = {
            {70, 150, 60},   {30, 100, 40}, {150, 130, 80},  {40, 80, 170},
            {210, 190, 120}, {90, 110, 80}, {130, 120, 115}, {160, 110, 60}};
        std::memset(palette, 0, sizeof palette);
        auto set = [&](int i, int r, int g, int b) {
            palette[3 * i] = uint8_t(std::clamp(r, 0, 255));
            palette[3 * i + 1] = uint8_t(std::clamp(g, 0, 255));
            palette[3 * i + 2] = uint8_t(std::clamp(b, 0, 255));
        };
        for (int i = 0; i < 16; i++) set(i, i * 17, i * 17, i * 16 + 8);
        for (int t = 0; t < kTerrains; t++)
            for (int s = 0; s < kShades; s++) {
                const int d = (s - 2) * 14;
                set(kTerrainBase + t * kShades + s, kHue[t][0] + d, kHue[t][1] + d,
                    kHue[t][2] + d / 2);
            }
        for (int u = 0; u < 16; u++) set(kUnitBase + u, 60 + u * 12, 200 - u * 9, 40 + u * 13);

        std::mt19937 rng(23);
        // Each terrain's 32 x 32 tile: every pixel one of its shades.
        std::vector<uint8_t> texture(size_t(kTerrains) * 32 * 32);
        for (uint8_t &t : texture) t = static_cast<uint8_t>(rng() % kShades);
        constexpr int kMapX = 8, kMapY = 28, kMapW = 14 * 32, kMapH = 14 * 32;
        std::vector<uint8_t> terrain(14 * 14);
        for (uint8_t &t : terrain) t = static_cast<uint8_t>(rng() % kTerrains);
        for (int y = 0; y < kH; y++)
            for (int x = 0; x < kW; x++) {
                uint8_t v = (y < 20) ? 7 : 8;  // menu bar, desktop
                if (x >= kMapX && x < kMapX + kMapW && y >= kMapY && y < kMapY + kMapH) {
                    const int mx = x - kMapX, my = y - kMapY;
                    const int t = terrain[size_t(my / 32) * 14 + mx / 32];
                    v = static_cast<uint8_t>(kTerrainBase + t * kShades +
                                             texture[(size_t(t) * 32 + my % 32) * 32 + mx % 32]);
                    if (mx % 32 == 0 || my % 32 == 0) v = 2;  // grid
                    // A unit on every third tile: a body with a shield and a flag.
                    const int tile = (my / 32) * 14 + mx / 32, ux = mx % 32, uy = my % 32;
                    if (tile % 3 == 0 && ux >= 8 && ux < 24 && uy >= 6 && uy < 28) {
                        const int u = tile % 16;
                        if ((ux - 16) * (ux - 16) + (uy - 16) * (uy - 16) < 40)
                            v = static_cast<uint8_t>(kUnitBase + u);
                        else if (ux >= 10 && ux < 14 && uy >= 6 && uy < 12)
                            v = static_cast<uint8_t>(kUnitBase + (u + 5) % 16);
                        else if (uy >= 24)
                            v = 0;  // shadow
                    }
                } else if (x >= 470 && x < 630 && y >= 28 && y < 188) {  // minimap
                    const int t = terrain[size_t((y - 28) * 14 / 160) * 14 + (x - 470) * 14 / 160];
                    v = static_cast<uint8_t>(kTerrainBase + t * kShades + (x + y) % 3);
                } else if (x >= 470 && x < 630 && y >= 196 && y < 470) {  // status with text
                    v = ((y % 12) < 8 && (x * 7 + y) % 5 < 2) ? 0 : 15;
                }
                pixels[size_t(y) * kW + x] = v;
            }
    }

    explicit Screen(ScreenKind kind) {
        if (kind == kLight)
            light();
        else
            game();
        bool used[256] = {};
        for (uint8_t p : pixels) used[p] = true;
        colours = int(std::count(used, used + 256, true));
    }
};

const Screen &screen(int kind = kLight) {
    static Screen light(kLight), game(kGame);
    return kind == kGame ? game : light;
}

// Frame, layout, scaler, pattern and view buffers for one view size.
struct Road {
    XrgbFrame frame;
    ViewLayout layout;
    ViewScaler scaler;
    CrtPattern crt;
    std::vector<uint32_t> clean, view;
    const Screen &scr;
    Road(int32_t vw, int32_t vh, int32_t policy, int kind = kLight) : scr(screen(kind)) {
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
        present_frame_from_indexed(&frame, scr.pixels.data(), kW, scr.palette, r);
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
void convert_scale(benchmark::State &state, int kind) {
    Road road(int32_t(state.range(0)), int32_t(state.range(1)), int32_t(state.range(2)), kind);
    for (auto _ : state) {
        road.convert(DirtyRect{0, 0, kW, kH});
        present_scale(&road.scaler, road.frame.pixels, road.view.data(), nullptr, nullptr);
        benchmark::DoNotOptimize(road.view.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(road.view.size()) * 4);
}

void crt_full(benchmark::State &state, int kind) {
    Road road(int32_t(state.range(0)), int32_t(state.range(1)), kPolicyFit, kind);
    const DirtyRect all{0, 0, road.layout.view_w, road.layout.view_h};
    for (auto _ : state) {
        present_crt_apply(&road.crt, road.clean.data(), road.view.data(), all);
        benchmark::DoNotOptimize(road.view.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(road.view.size()) * 4);
    state.counters["colours"] = road.scr.colours;
}

void BM_convert_scale(benchmark::State &state) {
    convert_scale(state, kLight);
}
void BM_convert_scale_game(benchmark::State &state) {
    convert_scale(state, kGame);
}
void BM_crt_full(benchmark::State &state) {
    crt_full(state, kLight);
}
void BM_crt_full_game(benchmark::State &state) {
    crt_full(state, kGame);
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

// The whole road on the game screen: through a whole scaled view (scale, then
// the CRT pass from it), and fused (the CRT pass scaling each row it needs).
void BM_road_game(benchmark::State &state) {
    Road road(int32_t(state.range(0)), int32_t(state.range(1)), kPolicyFit, kGame);
    for (auto _ : state) {
        road_step(road, DirtyRect{0, 0, kW, kH});
        benchmark::ClobberMemory();
    }
}

void BM_road_fused_game(benchmark::State &state) {
    Road road(int32_t(state.range(0)), int32_t(state.range(1)), kPolicyFit, kGame);
    const DirtyRect all{0, 0, road.layout.view_w, road.layout.view_h};
    for (auto _ : state) {
        road.convert(DirtyRect{0, 0, kW, kH});
        present_crt_apply_scaled(&road.crt, &road.scaler, road.frame.pixels, road.view.data(), all);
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
    const Screen &scr;
    Core(int32_t vw, int32_t vh, int kind = kLight) : view(size_t(vw) * vh, 0), scr(screen(kind)) {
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
    void frame(DirtyRect r) { present_core_frame(scr.pixels.data(), kW, kH, scr.palette, &r); }
};

void BM_core_frame(benchmark::State &state) {
    Core core(int32_t(state.range(0)), int32_t(state.range(1)));
    for (auto _ : state) {
        core.frame(DirtyRect{0, 0, kW, kH});
        benchmark::ClobberMemory();
    }
}

// The same with the game screen: the frame the game shows most.
void BM_core_frame_game(benchmark::State &state) {
    Core core(int32_t(state.range(0)), int32_t(state.range(1)), kGame);
    for (auto _ : state) {
        core.frame(DirtyRect{0, 0, kW, kH});
        benchmark::ClobberMemory();
    }
    state.counters["colours"] = core.scr.colours;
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
BENCHMARK(BM_convert_scale_game)->Apply(SizesAndPolicy);
BENCHMARK(BM_crt_full)->Apply(Sizes);
BENCHMARK(BM_crt_full_game)->Apply(Sizes);
BENCHMARK(BM_road_full)->Apply(Sizes);
BENCHMARK(BM_road_damage32)->Apply(Sizes);
BENCHMARK(BM_road_game)->Args({1920, 1440})->Args({2560, 1600});
BENCHMARK(BM_road_fused_game)->Args({1920, 1440})->Args({2560, 1600});
BENCHMARK(BM_core_frame)->Args({1920, 1440});
BENCHMARK(BM_core_frame_game)->Args({1920, 1440})->Args({2560, 1600});
BENCHMARK(BM_core_damage32)->Args({1920, 1440});
BENCHMARK(BM_windowless_full);
BENCHMARK(BM_windowless_damage32);

// Light screen (labelled as such in the table): conversion + sharp scaling,
// the CRT pass (times a memcpy of the view).
ZAN_RATIO("BM_convert_scale/1920/1440/0", "BM_memcpy_view/1920/1440");
ZAN_RATIO("BM_convert_scale/1920/1440/1", "BM_memcpy_view/1920/1440");
ZAN_RATIO("BM_convert_scale/2560/1920/0", "BM_memcpy_view/2560/1920");
ZAN_RATIO("BM_convert_scale/2560/1920/1", "BM_memcpy_view/2560/1920");
ZAN_RATIO("BM_convert_scale/2560/1600/1", "BM_memcpy_view/2560/1600");
ZAN_RATIO("BM_crt_full/1920/1440", "BM_memcpy_view/1920/1440");
ZAN_RATIO("BM_crt_full/2560/1920", "BM_memcpy_view/2560/1920");
ZAN_RATIO("BM_crt_full/2560/1600", "BM_memcpy_view/2560/1600");
// The game screen. Goals: conversion + sharp scaling <= 2 (integer and
// fitted), the CRT pass <= 1.5, the whole core frame 640 x 480 -> 1920 x 1440
// with sharp scaling and the CRT pass <= 2 (times a memcpy of the view).
ZAN_RATIO("BM_convert_scale_game/1920/1440/1", "BM_memcpy_view/1920/1440");
ZAN_RATIO("BM_convert_scale_game/2560/1920/1", "BM_memcpy_view/2560/1920");
ZAN_RATIO("BM_convert_scale_game/2560/1600/1", "BM_memcpy_view/2560/1600");
ZAN_RATIO("BM_crt_full_game/1920/1440", "BM_memcpy_view/1920/1440");
ZAN_RATIO("BM_crt_full_game/2560/1600", "BM_memcpy_view/2560/1600");
ZAN_RATIO("BM_core_frame_game/1920/1440", "BM_memcpy_view/1920/1440");
ZAN_RATIO("BM_core_frame_game/2560/1600", "BM_memcpy_view/2560/1600");
// The fused road against a memcpy of the view and against the road through
// a whole scaled view.
ZAN_RATIO("BM_road_fused_game/1920/1440", "BM_memcpy_view/1920/1440");
ZAN_RATIO("BM_road_fused_game/1920/1440", "BM_road_game/1920/1440");
ZAN_RATIO("BM_road_fused_game/2560/1600", "BM_memcpy_view/2560/1600");
ZAN_RATIO("BM_road_fused_game/2560/1600", "BM_road_game/2560/1600");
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
