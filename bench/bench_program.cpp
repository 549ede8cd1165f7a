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
// and of one tile among 5 or 20 windows (the grid's 195 tiles a count, 2,000
// counts; /5/0 without and /5/1 with the DOS edition):
//   scripts/count-instructions bench_program '^BM_program_bitblt_count/5/0' count_program_bitblt
//   390000
#include <benchmark/benchmark.h>

#include <cstring>

#include "app/app_options.h"
#include "app/app_settings.h"
#include "app/app_startup.h"
#include "bench/support/bench_ratio.h"
#include "platform/headless/headless.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_gamefiles.h"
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
#include "present/dos/dos_assets.h"
#include "present/map/pmap_game.h"
#include "tests/fixtures/dos_edition.h"
#include "tests/fixtures/zip_writer.h"

namespace {

constexpr uint16_t kData = 0x1008;
constexpr uint32_t kMsgAddr = vm_addr(kData, 0x0100);
constexpr uint32_t kClassName = vm_addr(kData, 0x0200);
constexpr uint32_t kNoName = vm_addr(kData, 0x0220);

// The DOS edition beside the game, as main opens it before the observer is
// set up: the synthetic edition as an archive in memory, pinned, its asset
// set opened. With it the DOS look is available and its profile listens to
// every event kind; closed again, the program runs as without the edition.
void dos_edition(bool beside) {
    static std::string zip;
    static DosEdPins pins;
    if (!beside) {
        pdos_assets_close();
        return;
    }
    if (zip.empty()) {
        const std::vector<GameFile> files = dos_edition_files();
        pins = dos_edition_pins(files);
        ZipPlan plan;
        for (const GameFile &f : files) plan.entries.push_back(zip_stored(f.name, f.bytes));
        zip = zip_build(plan);
    }
    pins.install();
    if (hm_set_dos_source("ZanDos.zip", reinterpret_cast<const uint8_t *>(zip.data()),
                          static_cast<uint32_t>(zip.size())) != 0 ||
        pdos_assets_open() != kAssetsOpen)
        std::abort();
}

// main's set-up without the player's files: the headless host, its window,
// the host tables and pump steps, an emulated machine with two data
// segments and the static colours' one, the Windows emulation's reset and the observation.
void setup_program(bool dos = false) {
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
    // The game's data segment holding its windows' handles, which the map
    // presentation reads on every drawing call (set by game_windows).
    vm_define_segment(kPgWorldMapWindowPort >> 16, SelKind::NeData, nullptr, 0, 0x10000);
    w16_clock_reset(0);
    dos_edition(dos);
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

// The game's arrangement: the main window (caption, menu, thick frame) with
// its views as children that clip each other, the world map and the status
// window over parts of the map; then a dialog over the map. With 20
// windows, 15 more as the game opens them over the map: unit and city panels
// (children) and message pop-ups. The map's visible region then has 11
// rectangles with 5 windows and 31 with 20 (the benchmark's counter
// `clip_rects`). Gives the map.
uint16_t game_windows(int windows) {
    constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    constexpr uint32_t kView = kChild | WS_CAPTION | WS_THICKFRAME;
    const uint16_t main =
        make(WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 640, 480, 0);
    if (windows == 1) return main;
    const int extra = windows - 5;
    // A child made later lies below the children made before it.
    for (int k = 0; k < extra; k += 3)  // unit and city panels along the map's left edge
        make(kChild | WS_BORDER, 0, 40 + (70 * k) % 330, 56, 36, main,
             static_cast<uint16_t>(10 + k));
    // The world map, its handle where the game keeps it.
    mem_wr16(kPgWorldMapWindowPort, make(kView, 280, 16, 150, 120, main, 2));
    make(kView, 310, 190, 130, 200, main, 3);  // status
    const uint16_t map = make(kView, 0, 0, 480, 420, main, 1);
    make(WS_POPUP | WS_CAPTION | WS_VISIBLE, 30, 120, 250, 140, main);  // a dialog
    for (int k = 0; k < extra; ++k)  // message pop-ups, cascaded over the map's right part
        if (k % 3 != 0)
            make(WS_POPUP | WS_BORDER | WS_VISIBLE, 395 + 10 * k, 200 + 8 * k, 120, 60, main);
    return map;
}

// The map drawn as the game draws it: every 32 x 32 tile of a grid over the
// map's client area, many of them cut by the region's rectangles or hidden.
constexpr int kMapColumns = 15;
constexpr int kMapRows = 13;
constexpr int kMapTiles = kMapColumns * kMapRows;
uint16_t g_dc = 0;
uint16_t g_mem = 0;
uint16_t g_map = 0;

void setup_blit(int windows, bool dos) {
    setup_program(dos);
    g_map = game_windows(windows);
    g_mem = w16_CreateCompatibleDC(0);
    const uint16_t tile = w16_CreateBitmap(32, 32, 1, 8, 0);
    for (int i = 0; i < 32 * 32; ++i) w16_obj(tile)->bitmap.pixels[i] = static_cast<uint8_t>(i);
    w16_SelectObject(g_mem, tile);
    g_dc = w16_GetDC(g_map);
}

// The rectangles of the map's visible region.
double clip_rects() {
    int32_t x = 0, y = 0;
    const Rgn *vis = w16_wnd_client_vis_kept(g_map, &x, &y);
    return vis != nullptr ? vis->count : 0;
}

[[gnu::noinline]] void count_program_bitblt() {
    for (int row = 0; row < kMapRows; ++row)
        for (int col = 0; col < kMapColumns; ++col)
            benchmark::DoNotOptimize(w16_BitBlt(g_dc, static_cast<int16_t>(col * 32),
                                                static_cast<int16_t>(row * 32), 32, 32, g_mem, 0, 0,
                                                kSrcCopy));
}

void BM_program_bitblt(benchmark::State &state) {
    setup_blit(static_cast<int>(state.range(0)), state.range(1) != 0);
    void (*volatile blit)() = count_program_bitblt;
    for (auto _ : state) blit();
    state.counters["clip_rects"] = clip_rects();
    state.SetItemsProcessed(state.iterations() * kMapTiles);
}
// Arguments: the windows, and 1 with the DOS edition beside the game.
BENCHMARK(BM_program_bitblt)->ArgsProduct({{1, 5, 20}, {0, 1}});
BENCHMARK(BM_program_bitblt)
    ->Name("BM_program_bitblt_count")
    ->ArgsProduct({{5, 20}, {0, 1}})
    ->Iterations(2000);

// The same rows to the same places of a 640 x 480 screen, every tile whole.
void BM_program_memcpy_tile(benchmark::State &state) {
    setup_program();
    static uint8_t src[32 * 32];
    for (int i = 0; i < 32 * 32; ++i) src[i] = static_cast<uint8_t>(i);
    static uint8_t screen[640 * 480 + 32 * 640];
    uint8_t *volatile holder = screen;
    uint8_t *client = holder + 24 * 640 + 4;
    for (auto _ : state) {
        for (int row = 0; row < kMapRows; ++row) {
            for (int col = 0; col < kMapColumns; ++col) {
                uint8_t *dst = client + row * 32 * 640 + col * 32;
                for (int y = 0; y < 32; ++y) std::memcpy(dst + y * 640, src + y * 32, 32);
                benchmark::ClobberMemory();
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kMapTiles);
}
BENCHMARK(BM_program_memcpy_tile);

ZAN_RATIO("BM_program_bitblt/1/0", "BM_program_memcpy_tile");
ZAN_RATIO("BM_program_bitblt/5/0", "BM_program_memcpy_tile");
ZAN_RATIO("BM_program_bitblt/20/0", "BM_program_memcpy_tile");
ZAN_RATIO("BM_program_bitblt/1/1", "BM_program_memcpy_tile");
ZAN_RATIO("BM_program_bitblt/5/1", "BM_program_memcpy_tile");
ZAN_RATIO("BM_program_bitblt/20/1", "BM_program_memcpy_tile");

}  // namespace
