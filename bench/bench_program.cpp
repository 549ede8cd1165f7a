// The hot paths as the program runs them: set up through main's own
// start-up calls (the host tables and pump steps, the window, the Windows
// emulation's reset, the host synchronisation and the presentation's
// observer), headless. PeekMessage on an empty queue, and BitBlt of a tile
// into a game window among 1, 5 and 20 windows (the main window, child
// views, an owned dialog and more) against a row-by-row memcpy. The light
// setups, without main's steps, stay in bench_w16 and bench_gdi.
//
// Instructions of one empty poll:
//   scripts/count-instructions bench_program '^BM_program_peek_empty_count' count_program_peek
// and of one tile among 5 or 20 windows (eight calls a count):
//   scripts/count-instructions bench_program '^BM_program_bitblt_count/5/' count_program_bitblt
//   8000000
#include <benchmark/benchmark.h>

#include <cstring>

#include "app/app_options.h"
#include "app/app_settings.h"
#include "app/app_startup.h"
#include "bench/support/bench_ratio.h"
#include "platform/headless/headless.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_time.h"
#include "platform/host/host_window.h"
#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_mem.h"
#include "platform/vm/vm_scratch.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_draw.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/host_sync.h"
#include "platform/w16/kernel/w16_clock.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_msg.h"
#include "platform/w16/user/user_wnd.h"

namespace {

constexpr uint16_t kData = 0x1008;
constexpr uint32_t kMsgAddr = vm_addr(kData, 0x0100);
constexpr uint32_t kClassName = vm_addr(kData, 0x0200);
constexpr uint32_t kNoName = vm_addr(kData, 0x0220);

// main's set-up without the player's files: the headless host, its window,
// the host tables and pump steps, an emulated machine with two data
// segments and the static colours' one, the Windows emulation's reset and the observation.
void setup_program() {
    static bool once = false;
    host_set_backend(&g_headless_backend);
    if (!once) {
        hm_init_app();
        static StartOptions opts{};
        static SettingsFile cfg{};
        startup_host_tables();
        startup_window(&opts, &cfg);
        once = true;
    }
    vm_init();
    vm_define_segment(kSelDgroup, SelKind::NeData, nullptr, 0, 0x10000);
    vm_define_segment(kData, SelKind::NeData, nullptr, 0, 0x10000);
    // The segment the palette reset reads the game's static colours from
    // (black here, as no game file is loaded).
    vm_define_segment(kStaticColoursAt >> 16, SelKind::NeData, nullptr, 0, 0x200);
    w16_clock_reset(0);
    startup_windows();
    w16_scratch_reset();
    if (startup_observe(kTimingClassic) != 0) std::abort();
    const uint32_t wc = vm_addr(kData, 0x0300);
    mem_write_bytes(kClassName, "BenchWnd", 9);
    mem_wr8(kNoName, 0);
    mem_wr32(fp_add(wc, 2), kProcDefault);
    mem_wr32(fp_add(wc, 22), kClassName);
    w16_RegisterClass(wc);
    cpu.sp = 0xF000;
}

// ---- PeekMessage on an empty queue -----------------------------------------------

[[gnu::noinline]] int count_program_peek(uint32_t msg) {
    return w16_PeekMessage(msg, 0, 0, 0, PM_REMOVE);
}

void BM_program_peek_empty(benchmark::State &state) {
    setup_program();
    int (*volatile peek)(uint32_t) = count_program_peek;
    for (auto _ : state) benchmark::DoNotOptimize(peek(kMsgAddr));
}
BENCHMARK(BM_program_peek_empty);
BENCHMARK(BM_program_peek_empty)->Name("BM_program_peek_empty_count")->Iterations(1000000);

// The peer: the least a poll must do, one read of the host clock.
void BM_host_clock_read(benchmark::State &state) {
    setup_program();
    for (auto _ : state) benchmark::DoNotOptimize(host_now_us());
}
BENCHMARK(BM_host_clock_read);
ZAN_RATIO("BM_program_peek_empty", "BM_host_clock_read");

// ---- BitBlt of a tile among the game's windows ------------------------------------

uint16_t make(uint32_t style, int x, int y, int cx, int cy, uint16_t parent, uint16_t id = 0) {
    return w16_CreateWindow(kClassName, kNoName, style, static_cast<int16_t>(x),
                            static_cast<int16_t>(y), static_cast<int16_t>(cx),
                            static_cast<int16_t>(cy), parent, id, 0x1422, 0);
}

// `windows` windows as the game has them: the main window with its child
// views (the map, a side panel, a status line, more panels), an owned dialog
// over part of the map, and further owned pop-ups; the tile goes into the
// map view. Gives the map view.
uint16_t game_windows(int windows) {
    constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    const uint16_t main =
        make(WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 640, 480, 0);
    if (windows == 1) return main;
    const uint16_t map = make(kChild, 0, 0, 480, 400, main, 1);
    int made = 2;
    if (made < windows) make(kChild, 480, 0, 150, 400, main, 2), ++made;  // side panel
    if (made < windows) make(kChild, 0, 400, 630, 40, main, 3), ++made;   // status line
    if (made < windows) make(WS_POPUP | WS_CAPTION | WS_VISIBLE, 300, 250, 200, 150, main), ++made;
    for (int k = 0; made < windows; ++k, ++made) {
        if (k % 2 == 0) {  // small panels over the map
            make(kChild, 20 + (53 * k) % 400, 10 + (31 * k) % 300, 40, 30, main,
                 static_cast<uint16_t>(10 + k));
        } else {  // owned pop-ups
            make(WS_POPUP | WS_BORDER | WS_VISIBLE, 30 + (67 * k) % 400, 40 + (41 * k) % 300, 60,
                 40, main);
        }
    }
    return map;
}

// Where the tile goes, in the map's client coordinates: eight places a run.
constexpr int16_t kTileAt[8][2] = {{50, 50}, {7, 90},   {133, 20}, {90, 130},
                                   {21, 5},  {176, 61}, {64, 150}, {240, 101}};
uint16_t g_dc = 0;
uint16_t g_mem = 0;

void setup_blit(int windows) {
    setup_program();
    const uint16_t map = game_windows(windows);
    g_mem = w16_CreateCompatibleDC(0);
    const uint16_t tile = w16_CreateBitmap(32, 32, 1, 8, 0);
    for (int i = 0; i < 32 * 32; ++i) w16_obj(tile)->bitmap.pixels[i] = static_cast<uint8_t>(i);
    w16_SelectObject(g_mem, tile);
    g_dc = w16_GetDC(map);
}

[[gnu::noinline]] void count_program_bitblt() {
    for (const auto &at : kTileAt)
        benchmark::DoNotOptimize(w16_BitBlt(g_dc, at[0], at[1], 32, 32, g_mem, 0, 0, kSrcCopy));
}

void BM_program_bitblt(benchmark::State &state) {
    setup_blit(static_cast<int>(state.range(0)));
    void (*volatile blit)() = count_program_bitblt;
    for (auto _ : state) blit();
}
BENCHMARK(BM_program_bitblt)->Arg(1)->Arg(5)->Arg(20);
BENCHMARK(BM_program_bitblt)->Name("BM_program_bitblt_count")->Arg(5)->Arg(20)->Iterations(1000000);

// The same rows to the same places of a 640 x 480 screen.
void BM_program_memcpy_tile(benchmark::State &state) {
    setup_program();
    static uint8_t src[32 * 32];
    for (int i = 0; i < 32 * 32; ++i) src[i] = static_cast<uint8_t>(i);
    uint8_t *volatile holder = w16_screen();
    uint8_t *client = holder + 24 * 640 + 4;
    for (auto _ : state) {
        for (const auto &at : kTileAt) {
            uint8_t *dst = client + at[1] * 640 + at[0];
            for (int y = 0; y < 32; ++y) std::memcpy(dst + y * 640, src + y * 32, 32);
            benchmark::ClobberMemory();
        }
    }
}
BENCHMARK(BM_program_memcpy_tile);

ZAN_RATIO("BM_program_bitblt/1", "BM_program_memcpy_tile");
ZAN_RATIO("BM_program_bitblt/5", "BM_program_memcpy_tile");
ZAN_RATIO("BM_program_bitblt/20", "BM_program_memcpy_tile");

}  // namespace
