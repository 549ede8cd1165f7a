// Drawing into window DCs against the plain memory operation it comes down
// to: BitBlt of a 32 x 32 tile from a memory DC into a window covered by 0,
// 2 and 19 other windows against a row-by-row memcpy of the same rectangles,
// and FillRect over visible regions of 1, 16 and 256 rectangles against a
// memset of the same area. Each call resolves the DC, clips, reports the
// damage and records its observation, as in the game.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/support/bench_ratio.h"
#include "platform/w16/gdi_calls.h"
#include "platform/w16/gdi_dc.h"
#include "platform/w16/gdi_draw.h"
#include "platform/w16/gdi_obj.h"
#include "platform/w16/gdi_pal.h"
#include "platform/w16/vm_mem.h"

namespace {

constexpr uint16_t kWindow = 0x2002;
constexpr W16Rect kClient{100, 100, 400, 300};

// The window's visible region, answered in place of the window manager.
Rgn g_vis;
int32_t g_origin_x = 0, g_origin_y = 0;

int client_vis(uint16_t hwnd, int32_t *x, int32_t *y, Rgn *out) {
    if (hwnd != kWindow) return -1;
    *x = g_origin_x;
    *y = g_origin_y;
    rgn_copy(*out, g_vis);
    return 0;
}
int is_window(uint16_t hwnd) {
    return hwnd == kWindow ? 1 : 0;
}
const W16WndStandin kWindowAnswers = [] {
    W16WndStandin w;
    w.is_window = is_window;
    w.client_vis = client_vis;
    return w;
}();

// A machine with the palette, objects and DCs reset and the one window.
void setup() {
    vm_init();
    vm_define_segment(0x12D0, SelKind::NeData, nullptr, 0, 0x200);
    vm_define_segment(0x1008, SelKind::NeData, nullptr, 0, 0x10000);
    w16_palette_reset();
    w16_gdi_reset();
    w16_dc_reset();
    g_wnd_standin = &kWindowAnswers;
}

// The window's client area with `covers` other windows on top of it,
// spread over it so that some cut the drawn area.
void cover_window(int covers) {
    rgn_set(g_vis, kClient);
    g_origin_x = kClient.left;
    g_origin_y = kClient.top;
    for (int k = 0; k < covers; ++k) {
        const int16_t x = static_cast<int16_t>(90 + (37 * k) % 300);
        const int16_t y = static_cast<int16_t>(90 + (23 * k) % 200);
        rgn_sub_rect(g_vis,
                     W16Rect{x, y, static_cast<int16_t>(x + 40), static_cast<int16_t>(y + 30)});
    }
}

// ---- BitBlt of a tile --------------------------------------------------------------

// Where the tile goes, in client coordinates: eight places a run, so that no
// single alignment of source and destination rows decides the figure (the
// time of a 32-row copy changes by half with the store-to-load aliasing of
// one particular place).
constexpr int16_t kTileAt[8][2] = {{50, 50}, {7, 90},   {133, 20}, {90, 130},
                                   {21, 5},  {176, 61}, {64, 150}, {240, 101}};

void BM_bitblt_tile(benchmark::State &state) {
    setup();
    cover_window(static_cast<int>(state.range(0)) - 1);
    const uint16_t mem = w16_CreateCompatibleDC(0);
    const uint16_t tile = w16_CreateBitmap(32, 32, 1, 8, 0);
    for (int i = 0; i < 32 * 32; ++i) w16_obj(tile)->bitmap.pixels[i] = static_cast<uint8_t>(i);
    w16_SelectObject(mem, tile);
    const uint16_t dc = w16_GetDC(kWindow);
    for (auto _ : state) {
        for (const auto &at : kTileAt) {
            benchmark::DoNotOptimize(w16_BitBlt(dc, at[0], at[1], 32, 32, mem, 0, 0, kSrcCopy));
        }
    }
    state.counters["clip_rects"] = g_vis.count;
    g_wnd_standin = nullptr;
}
BENCHMARK(BM_bitblt_tile)->Arg(1)->Arg(3)->Arg(20);

// The same rows from the same bitmap to the same places of the same screen.
void BM_memcpy_tile(benchmark::State &state) {
    setup();
    const uint16_t tile = w16_CreateBitmap(32, 32, 1, 8, 0);
    const uint8_t *src = w16_obj(tile)->bitmap.pixels;
    uint8_t *volatile screen_holder = w16_screen();
    uint8_t *client = screen_holder + kClient.top * 640 + kClient.left;
    for (auto _ : state) {
        for (const auto &at : kTileAt) {
            uint8_t *dst = client + at[1] * 640 + at[0];
            for (int y = 0; y < 32; ++y) std::memcpy(dst + y * 640, src + y * 32, 32);
            benchmark::ClobberMemory();
        }
    }
    g_wnd_standin = nullptr;
}
BENCHMARK(BM_memcpy_tile);

ZAN_RATIO("BM_bitblt_tile/1", "BM_memcpy_tile");
ZAN_RATIO("BM_bitblt_tile/3", "BM_memcpy_tile");
ZAN_RATIO("BM_bitblt_tile/20", "BM_memcpy_tile");

// ---- FillRect over a region of n x n pieces ----------------------------------------

void BM_fillrect_region(benchmark::State &state) {
    setup();
    const int side = static_cast<int>(state.range(0));  // pieces per side
    const int step = 128 / side;
    rgn_clear(g_vis);
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            const int16_t x = static_cast<int16_t>(100 + i * step),
                          y = static_cast<int16_t>(100 + j * step);
            rgn_or_rect(g_vis, W16Rect{x, y, static_cast<int16_t>(x + step),
                                       static_cast<int16_t>(y + step)});
        }
    g_origin_x = 100;
    g_origin_y = 100;
    const uint16_t dc = w16_GetDC(kWindow);
    const uint32_t rect = vm_addr(0x1008, 0x100);
    w16_rect_write(rect, W16Rect{0, 0, 128, 128});
    const uint16_t brush = w16_stock(kGrayBrush);
    for (auto _ : state) benchmark::DoNotOptimize(w16_FillRect(dc, rect, brush));
    state.counters["clip_rects"] = g_vis.count;
    g_wnd_standin = nullptr;
}
BENCHMARK(BM_fillrect_region)->Arg(1)->Arg(4)->Arg(16);

void BM_memset_area(benchmark::State &state) {
    setup();
    uint8_t *volatile screen_holder = w16_screen();
    uint8_t *dst = screen_holder + 100 * 640 + 100;
    for (auto _ : state) {
        for (int y = 0; y < 128; ++y) std::memset(dst + y * 640, 7, 128);
        benchmark::ClobberMemory();
    }
    g_wnd_standin = nullptr;
}
BENCHMARK(BM_memset_area);

ZAN_RATIO("BM_fillrect_region/1", "BM_memset_area");
ZAN_RATIO("BM_fillrect_region/4", "BM_memset_area");
ZAN_RATIO("BM_fillrect_region/16", "BM_memset_area");

}  // namespace
