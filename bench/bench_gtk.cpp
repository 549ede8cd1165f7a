// Showing a frame in the window: the whole 1,920 x 1,440 view buffer drawn
// into the GTK window on an X server, against a memcpy of the frame. Where
// the server has MIT-SHM the view buffer is memory shared with it and a show
// is one request: the server copies the pixels into its frame buffer, nothing
// is copied on our side. Without it the view paints through a cairo surface
// over the buffer's own bytes: one copy on our side (into the shared memory
// the server reads, or into the request), then the server's. Each show is
// waited for until the server has it. The "shared" counter tells the road.
//
// It needs a display with room for the window:
//   xvfb-run -a -s "-screen 0 2048x1536x24" build/bench/bench/bench_gtk
// and without the extension, for the other road:
//   xvfb-run -a -s "-screen 0 2048x1536x24 -extension MIT-SHM" build/bench/bench/bench_gtk
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/support/bench_ratio.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_present.h"
#include "platform/host/host_window.h"

namespace {

constexpr int32_t kW = 1920, kH = 1440;

// The window, once: null with the reason when there is none.
const char *window_ready() {
    static const char *why = []() -> const char * {
        setenv("GDK_BACKEND", "x11", 0);
        if (!gtk_backend_open())
            return "no X display: run under xvfb-run (see the top of this file)";
        gtk_backend_register();
        host_set_backend(&g_gtk_backend);
        if (hm_create_window(1, kW, kH, 0) != 0) return "the window cannot be made";
        if (g_vw != kW || g_vh != kH) return "the screen is too small for a 1920 x 1440 view";
        for (int32_t i = 0; i < kW * kH; ++i)
            g_bits[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
        return nullptr;
    }();
    return why;
}

void BM_show_frame(benchmark::State &state) {
    if (const char *why = window_ready()) {
        state.SkipWithError(why);
        return;
    }
    GdkDisplay *display = gdk_display_get_default();
    uint32_t k = 0;
    for (auto _ : state) {
        g_bits[k++ % (kW * kH)] ^= 0x010101;  // every show is a new frame
        const uint64_t before = gtk_backend_draws();
        host_show(0, 0, kW, kH, nullptr, 0, 0);
        gtk_backend_paint_now();
        gdk_display_sync(display);
        if (gtk_backend_draws() == before) {
            state.SkipWithError("the view was not painted");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
    state.counters["shared"] = gtk_backend_view_shared() ? 1 : 0;
}
BENCHMARK(BM_show_frame)->Unit(benchmark::kMillisecond);

void BM_memcpy_frame(benchmark::State &state) {
    std::vector<uint32_t> a(size_t(kW) * kH, 0x123456), b(size_t(kW) * kH, 0);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), b.size() * 4);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
}
BENCHMARK(BM_memcpy_frame)->Unit(benchmark::kMillisecond);

ZAN_RATIO("BM_show_frame", "BM_memcpy_frame");

}  // namespace
