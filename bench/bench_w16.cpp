// The Windows emulation's hot paths: PeekMessage on an empty queue (the
// game's busy loop), SendMessage to a game window procedure through the
// dispatch, and region union and intersection against pixman.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench/support/bench_ratio.h"
#include "core/gen/zan_dispatch.h"
#include "platform/headless/headless.h"
#include "platform/host/host_backend.h"
#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_mem.h"
#include "platform/vm/vm_scratch.h"
#include "platform/w16/gdi/rgn.h"
#include "platform/w16/host_sync.h"
#include "platform/w16/kernel/w16_clock.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_msg.h"
#include "platform/w16/user/user_wnd.h"

namespace {

// ---- PeekMessage on an empty queue, headless, "classic" timing --------------
//
// Each call synchronises twice, finds nothing, advances the emulated clock by
// 1 ms and lets the (virtual) host clock catch up. Count the instructions of
// one call with:
//
//   scripts/count-instructions bench_w16 '^BM_peek_empty_count' count_peek

constexpr uint32_t kMsgAddr = vm_addr(0x1008, 0x0100);

void setup_machine() {
    host_set_backend(&g_headless_backend);  // the virtual clock
    vm_init();
    vm_define_segment(kSelDgroup, SelKind::NeData, nullptr, 0, 0x10000);
    vm_define_segment(0x1008, SelKind::NeData, nullptr, 0, 0x10000);
    w16_clock_reset(0);
    w16_queue_reset();
    w16_host_start(kTimingClassic);
}

[[gnu::noinline]] int count_peek(uint32_t msg) {
    return w16_PeekMessage(msg, 0, 0, 0, PM_REMOVE);
}

void BM_peek_empty(benchmark::State &state) {
    setup_machine();
    int (*volatile peek)(uint32_t) = count_peek;
    for (auto _ : state) benchmark::DoNotOptimize(peek(kMsgAddr));
}
BENCHMARK(BM_peek_empty);
BENCHMARK(BM_peek_empty)->Name("BM_peek_empty_count")->Iterations(1000000);

// ---- SendMessage to a game window procedure ------------------------------------
//
// The cost the game pays on every message: the handle looked up, the four
// arguments pushed on the emulated stack, the procedure found in the dispatch
// table and called, the stack checked. The procedure does no work: it pops
// its 10 argument bytes as a Pascal procedure does and answers 1 (which lets
// WM_NCCREATE make the window). Count the instructions of one call with:
//
//   scripts/count-instructions bench_w16 '^BM_send_message_count' count_send

constexpr uint32_t kGameProc = 0xFF200000;

uint32_t game_wndproc(uint32_t, uint16_t, uint16_t, uint16_t, uint32_t) {
    cpu.sp = static_cast<uint16_t>(cpu.sp + 10);
    return 1;
}

// A machine with the USER reset and one top-level window of the game's class.
uint16_t setup_window() {
    setup_machine();
    w16_scratch_reset();
    disp_clear_test();
    disp_register_test(kGameProc, DispClass::WNDPROC, 10, "GameWndProc",
                       DispNative{.wndproc = game_wndproc});
    w16_user_reset();
    const uint32_t wc = vm_addr(0x1008, 0x0200);
    const uint32_t name = vm_addr(0x1008, 0x0240);
    mem_write_bytes(name, "ZANBENCH", 9);
    mem_wr32(fp_add(wc, 2), kGameProc);
    mem_wr32(fp_add(wc, 22), name);
    w16_RegisterClass(wc);
    cpu.sp = 0xF000;
    return w16_CreateWindow(name, 0, WS_POPUP, 0, 0, 100, 100, 0, 0, 0x1422, 0);
}

[[gnu::noinline]] int32_t count_send(uint16_t hwnd) {
    return w16_SendMessage(hwnd, 0x0400, 1, 2);
}

void BM_send_message(benchmark::State &state) {
    const uint16_t hwnd = setup_window();
    if (hwnd == 0) state.SkipWithError("the window was not made");
    int32_t (*volatile send)(uint16_t) = count_send;
    for (auto _ : state) benchmark::DoNotOptimize(send(hwnd));
    w16_user_reset();
    disp_clear_test();
}
BENCHMARK(BM_send_message);
BENCHMARK(BM_send_message)->Name("BM_send_message_count")->Iterations(1000000);

// ---- Regions ------------------------------------------------------------------

// 64 disjoint rectangles, one in each cell of an 8 x 8 grid of 40-pixel
// cells, with random margins; the second region's grid is shifted by half a
// cell across, so that most of its rectangles overlap two of the first's
// (the union stays within 256 rectangles).
std::vector<W16Rect> grid_rects(uint32_t seed, int16_t shift_x, int16_t shift_y) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> margin(0, 12);
    std::vector<W16Rect> v;
    for (int gy = 0; gy < 8; ++gy)
        for (int gx = 0; gx < 8; ++gx) {
            const int x = gx * 40 + shift_x, y = gy * 40 + shift_y;
            v.push_back(W16Rect{int16_t(x + margin(rng)), int16_t(y + margin(rng)),
                                int16_t(x + 40 - margin(rng)), int16_t(y + 40 - margin(rng))});
        }
    return v;
}

struct Inputs {
    Rgn a, b;
    pixman_region32_t pa, pb;
    Inputs() {
        const std::vector<W16Rect> ra = grid_rects(1, 0, 0), rb = grid_rects(2, 20, 0);
        std::vector<pixman_box32_t> ba, bb;
        for (const W16Rect &r : ra) {
            rgn_or_rect(a, r);
            ba.push_back({r.left, r.top, r.right, r.bottom});
        }
        for (const W16Rect &r : rb) {
            rgn_or_rect(b, r);
            bb.push_back({r.left, r.top, r.right, r.bottom});
        }
        pixman_region32_init_rects(&pa, ba.data(), 64);
        pixman_region32_init_rects(&pb, bb.data(), 64);
    }
};
const Inputs &inputs() {
    static Inputs in;
    return in;
}

void BM_rgn_union(benchmark::State &state) {
    const Inputs &in = inputs();
    Rgn r;
    for (auto _ : state) {
        rgn_copy(r, in.a);
        for (uint32_t i = 0; i < in.b.count; ++i) rgn_or_rect(r, in.b.rects[i]);
        benchmark::DoNotOptimize(r.count);
    }
    state.counters["rects"] = r.count;
}
BENCHMARK(BM_rgn_union);

void BM_pixman_union(benchmark::State &state) {
    const Inputs &in = inputs();
    pixman_region32_t r;
    pixman_region32_init(&r);
    for (auto _ : state) {
        pixman_region32_union(&r, const_cast<pixman_region32_t *>(&in.pa),
                              const_cast<pixman_region32_t *>(&in.pb));
        benchmark::DoNotOptimize(r.extents);
    }
    state.counters["rects"] = pixman_region32_n_rects(&r);
    pixman_region32_fini(&r);
}
BENCHMARK(BM_pixman_union);
ZAN_RATIO("BM_rgn_union", "BM_pixman_union");

void BM_rgn_intersect(benchmark::State &state) {
    const Inputs &in = inputs();
    Rgn r;
    for (auto _ : state) {
        rgn_copy(r, in.a);
        rgn_and(r, in.b);
        benchmark::DoNotOptimize(r.count);
    }
    state.counters["rects"] = r.count;
}
BENCHMARK(BM_rgn_intersect);

void BM_pixman_intersect(benchmark::State &state) {
    const Inputs &in = inputs();
    pixman_region32_t r;
    pixman_region32_init(&r);
    for (auto _ : state) {
        pixman_region32_intersect(&r, const_cast<pixman_region32_t *>(&in.pa),
                                  const_cast<pixman_region32_t *>(&in.pb));
        benchmark::DoNotOptimize(r.extents);
    }
    state.counters["rects"] = pixman_region32_n_rects(&r);
    pixman_region32_fini(&r);
}
BENCHMARK(BM_pixman_intersect);
ZAN_RATIO("BM_rgn_intersect", "BM_pixman_intersect");

}  // namespace
