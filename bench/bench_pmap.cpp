// The zoomed map's layer: a whole 1920 x 1440 view drawn from the map
// window's capture (a 640 x 480 screen at 3x, its map window filling it) at
// zoom levels 2, 1 and -2 (there the world canvas round the game's view, as
// the program shows it), against a memcpy of the view; and one square of
// the world changed and redrawn, against a memcpy of that square's view
// pixels. The counter render_px is the number of view pixels rendered per
// redraw: the whole view, or only the square's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/support/bench_ratio.h"
#include "platform/headless/headless.h"
#include "platform/host/host_backend.h"
#include "present/map/pmap.h"
#include "present/map/pmap_state.h"
#include "present/map/pmap_world.h"
#include "present/present_core.h"

namespace {

constexpr int32_t kW = 640, kH = 480, kK = 3;
constexpr int32_t kVw = kW * kK, kVh = kH * kK;

struct Rig {
    std::vector<uint32_t> view = std::vector<uint32_t>(size_t(kVw) * kVh);
    std::vector<uint8_t> screen = std::vector<uint8_t>(size_t(kW) * kH);
    uint8_t palette[768];

    explicit Rig(int32_t level) {
        host_set_backend(&g_headless_backend);
        for (int i = 0; i < 768; ++i) palette[i] = uint8_t(i * 7);
        present_reset();
        present_set_options(0, 0, 0);
        present_set_crt(0);
        present_set_view(view.data(), kVw, kVh);
        pmap_reset();
        PmapCapture c;
        c.window = 0x40;
        c.shown = 1;
        c.width = kW;
        c.height = kH;
        c.vis_count = 1;
        c.vis[0] = DirtyRect{0, 0, kW, kH};
        const PmapView v{1024, 512, kW, kH, kW / 32, kH / 32, 0x40, 0, 1};
        pmap_test_inview(&c, &v, -1);
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                pmap_g.m_px[size_t(y) * kW + x] =
                    uint8_t((x / 32 * 7 + y / 32 * 13 + x * y) & 0xFF);
        // The world canvas, squares of varied colours with varied rows, as
        // the zoomed-out levels sample it outside the game's view.
        std::vector<uint8_t> canvas(size_t(kPmapWorldW) * kPmapWorldH);
        for (int32_t y = 0; y < kPmapWorldH; ++y)
            for (int32_t x = 0; x < kPmapWorldW; ++x)
                canvas[size_t(y) * kPmapWorldW + x] =
                    uint8_t((x / 32 * 11 + y / 32 * 5 + x * y) & 0xFF);
        pmap_bench_world_canvas(canvas.data());
        present_core(screen.data(), kW, kH, palette, 0, 0, kW, kH);
        pmap_request_zoom(level, 0, 0, 0, nullptr);
        present_core(screen.data(), kW, kH, palette, 0, 0, kW, kH);
    }
    ~Rig() {
        pmap_reset();
        present_reset();
    }
};

void BM_layer_full(benchmark::State &state) {
    Rig rig(static_cast<int32_t>(state.range(0)));
    if (!pmap_active()) state.SkipWithError("the layer is not active");
    uint64_t px = 0;
    for (auto _ : state) {
        const uint64_t before = pmap_g.n.render_px;
        pmap_layer_damage_all(0);
        DirtyRect r{};
        pmap_overlay(rig.view.data(), kVw, kVh, &r);
        px = pmap_g.n.render_px - before;
        benchmark::DoNotOptimize(rig.view.data());
    }
    state.counters["render_px"] = double(px);
    if (state.range(0) < 0 && pmap_world_canvas() == nullptr)
        state.SkipWithError("the world canvas was not shown");
}
BENCHMARK(BM_layer_full)->Arg(2)->Arg(1)->Arg(-2)->Unit(benchmark::kMicrosecond);

void BM_memcpy_view(benchmark::State &state) {
    std::vector<uint32_t> a(size_t(kVw) * kVh, 1), b(size_t(kVw) * kVh);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_memcpy_view)->Unit(benchmark::kMicrosecond);

// One world square of the game's view changes: only its view pixels are
// rendered and written.
void BM_layer_square(benchmark::State &state) {
    Rig rig(static_cast<int32_t>(state.range(0)));
    if (!pmap_active()) state.SkipWithError("the layer is not active");
    const PmapView &v = pmap_g.view;
    const int32_t x = v.x + 5 * 32, y = v.y + 4 * 32;
    uint64_t px = 0;
    for (auto _ : state) {
        const uint64_t before = pmap_g.n.render_px;
        pmap_layer_damage_world(x, y, x + 32, y + 32);
        DirtyRect r{};
        pmap_overlay(rig.view.data(), kVw, kVh, &r);
        px = pmap_g.n.render_px - before;
        benchmark::DoNotOptimize(rig.view.data());
    }
    state.counters["render_px"] = double(px);
}
BENCHMARK(BM_layer_square)->Arg(2)->Unit(benchmark::kMicrosecond);

// A square of the view at level 2: 32 world pixels at 2 x 3 view pixels each.
void BM_memcpy_square(benchmark::State &state) {
    constexpr int32_t kSide = 32 * 2 * kK;
    std::vector<uint32_t> a(size_t(kVw) * kVh, 1), b(size_t(kVw) * kVh);
    for (auto _ : state) {
        for (int32_t y = 0; y < kSide; ++y)
            std::memcpy(b.data() + size_t(y) * kVw, a.data() + size_t(y) * kVw,
                        kSide * sizeof(uint32_t));
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_memcpy_square)->Unit(benchmark::kMicrosecond);

ZAN_RATIO("BM_layer_full/2", "BM_memcpy_view");
ZAN_RATIO("BM_layer_full/1", "BM_memcpy_view");
ZAN_RATIO("BM_layer_full/-2", "BM_memcpy_view");
ZAN_RATIO("BM_layer_square/2", "BM_memcpy_square");

}  // namespace
