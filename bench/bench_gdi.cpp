// Drawing into window DCs against the plain memory operation it comes down
// to: BitBlt of a 32 x 32 tile from a memory DC into a window covered by 0,
// 2 and 19 other windows against a row-by-row memcpy of the same rectangles,
// and FillRect over visible regions of 1, 16 and 256 rectangles (a window
// cut by one-pixel windows above it) against a memset of the same area. Each call resolves the DC,
// clips, reports the damage and records its observation, as in the game.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/support/bench_ratio.h"
#include "platform/vm/vm_mem.h"
#include "platform/vm/vm_scratch.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_draw.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/user/user_wnd.h"

namespace {

constexpr W16Rect kClient{100, 100, 400, 300};
constexpr uint32_t kClassName = 0x1008'0200;
constexpr uint32_t kNoName = 0x1008'0220;
uint16_t g_window = 0;

// A visible frameless pop-up window whose window and client area are the
// rectangle, above all others, answered by the default window procedure.
uint16_t make_window(const W16Rect &r) {
    return w16_CreateWindow(kClassName, kNoName, WS_POPUP | WS_VISIBLE, r.left, r.top,
                            static_cast<int16_t>(r.right - r.left),
                            static_cast<int16_t>(r.bottom - r.top), 0, 0, 0x1422, 0);
}

// The window's visible region as the window manager computes it.
const Rgn &visible() {
    static Rgn vis;
    int32_t x = 0, y = 0;
    w16_wnd_client_vis(g_window, &x, &y, &vis);
    return vis;
}

// A machine with the palette, objects, DCs and USER reset and one plain
// window class.
void setup() {
    vm_init();
    vm_define_segment(0x12D0, SelKind::NeData, nullptr, 0, 0x200);
    vm_define_segment(0x1008, SelKind::NeData, nullptr, 0, 0x10000);
    w16_scratch_reset();
    w16_palette_reset();
    w16_gdi_reset();
    w16_dc_reset();
    w16_user_reset();
    const uint32_t wc = vm_addr(0x1008, 0x100);
    mem_write_bytes(kClassName, "BenchWnd", 9);
    mem_wr8(kNoName, 0);
    mem_wr32(fp_add(wc, 2), kProcDefault);
    mem_wr32(fp_add(wc, 22), kClassName);
    w16_RegisterClass(wc);
}

// The window over the client rectangle with `covers` other windows on top of
// it, spread over it so that some cut the drawn area.
void cover_window(int covers) {
    g_window = make_window(kClient);
    for (int k = 0; k < covers; ++k) {
        const int16_t x = static_cast<int16_t>(90 + (37 * k) % 300);
        const int16_t y = static_cast<int16_t>(90 + (23 * k) % 200);
        make_window(W16Rect{x, y, static_cast<int16_t>(x + 40), static_cast<int16_t>(y + 30)});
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
    const uint16_t dc = w16_GetDC(g_window);
    for (auto _ : state) {
        for (const auto &at : kTileAt) {
            benchmark::DoNotOptimize(w16_BitBlt(dc, at[0], at[1], 32, 32, mem, 0, 0, kSrcCopy));
        }
    }
    state.counters["clip_rects"] = visible().count;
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
    // One-pixel windows along the lines between the pieces cut the window's
    // visible region into side x side rectangles.
    g_window = make_window(W16Rect{100, 100, 228, 228});
    for (int i = 1; i < side; ++i) {
        const int16_t at = static_cast<int16_t>(100 + i * step);
        make_window(W16Rect{at, 100, static_cast<int16_t>(at + 1), 228});
        make_window(W16Rect{100, at, 228, static_cast<int16_t>(at + 1)});
    }
    const uint16_t dc = w16_GetDC(g_window);
    const uint32_t rect = vm_addr(0x1008, 0x100);
    w16_rect_write(rect, W16Rect{0, 0, 128, 128});
    const uint16_t brush = w16_stock(kGrayBrush);
    for (auto _ : state) benchmark::DoNotOptimize(w16_FillRect(dc, rect, brush));
    state.counters["clip_rects"] = visible().count;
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
}
BENCHMARK(BM_memset_area);

ZAN_RATIO("BM_fillrect_region/1", "BM_memset_area");
ZAN_RATIO("BM_fillrect_region/4", "BM_memset_area");
ZAN_RATIO("BM_fillrect_region/16", "BM_memset_area");

}  // namespace
