#include "tests/w16/gdi_kit.h"

#include <algorithm>
#include <cstring>

#include "platform/w16/vm_mem.h"

std::vector<ObsEvent> GdiTest::events;
std::vector<SeenDraw> GdiTest::draws;
std::vector<SeenFrame> GdiTest::frames;
std::vector<uint16_t> GdiTest::palette_changed;

namespace {

constexpr int kMaxWindows = 32;
GdiTest::FakeWindow *g_windows = nullptr;  // kMaxWindows of them while a test runs

}  // namespace

// The observer and the window answers.
struct GdiTestHooks {
    using FakeWindow = GdiTest::FakeWindow;
    static void event(const ObsEvent *e) {
        GdiTest::events.push_back(*e);
        if (e->kind != OBS_DRAW) return;
        SeenDraw d;
        d.window = e->window;
        d.op = *e->p.draw;
        for (int i = 0; i < d.op.point_count; ++i) {
            d.points.emplace_back(d.op.points[2 * i], d.op.points[2 * i + 1]);
        }
        d.op.points = nullptr;
        GdiTest::draws.push_back(d);
    }
    static void frame(const uint8_t *, int32_t width, int32_t height, const uint8_t *palette,
                      DirtyRect damage) {
        GdiTest::frames.push_back(
            SeenFrame{damage, width, height, std::vector<uint8_t>(palette, palette + 768)});
    }
    static FakeWindow *find(uint16_t hwnd) {
        for (int i = 0; i < kMaxWindows; ++i) {
            if (g_windows[i].alive && g_windows[i].hwnd == hwnd) return &g_windows[i];
        }
        return nullptr;
    }
    static int is_window(uint16_t hwnd) { return find(hwnd) != nullptr ? 1 : 0; }
    static uint16_t own_dc(uint16_t hwnd) {
        const FakeWindow *w = find(hwnd);
        return w != nullptr ? w->own_dc : 0;
    }
    static int client_vis(uint16_t hwnd, int32_t *x, int32_t *y, Rgn *out) {
        const FakeWindow *w = find(hwnd);
        if (w == nullptr) return -1;
        *x = w->x;
        *y = w->y;
        rgn_copy(*out, w->vis);
        return 0;
    }
    static void palette_changed_to(uint16_t hwnd) { GdiTest::palette_changed.push_back(hwnd); }
};

namespace {

const W16Observer kObserver = [] {
    W16Observer o;
    o.obs_event = GdiTestHooks::event;
    o.present_core_frame = GdiTestHooks::frame;
    return o;
}();

const W16WndStandin kWindows = [] {
    W16WndStandin w;
    w.is_window = GdiTestHooks::is_window;
    w.own_dc = GdiTestHooks::own_dc;
    w.client_vis = GdiTestHooks::client_vis;
    w.palette_changed = GdiTestHooks::palette_changed_to;
    return w;
}();

}  // namespace

void GdiTest::SetUp() {
    MachineTest::SetUp();
    ASSERT_EQ(vm_define_segment(0x12D0, SelKind::NeData, nullptr, 0, 0x200), 0);
    for (int i = 0; i < 20; ++i) {
        for (int c = 0; c < 3; ++c) mem_wr8(kStaticColoursAt + 4 * i + c, kStaticRgb[i][c]);
        mem_wr8(kStaticColoursAt + 4 * i + 3, 0xA5);  // flags: not used
    }
    g_windows = new FakeWindow[kMaxWindows];
    g_wnd_standin = &kWindows;
    w16_desktop_rgb = 0;
    w16_palette_reset();
    w16_gdi_reset();
    w16_dc_reset();
    events.clear();
    draws.clear();
    frames.clear();
    palette_changed.clear();
    w16_set_observer(&kObserver);
}

void GdiTest::TearDown() {
    if (HasFailure()) {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string path = dump_test_picture(
            std::string(info->test_suite_name()) + "." + info->name(), screen_picture());
        if (!path.empty()) std::fprintf(stderr, "screen written to %s\n", path.c_str());
    }
    w16_set_observer(nullptr);
    g_wnd_standin = nullptr;
    w16_dc_reset();
    w16_gdi_reset();
    delete[] g_windows;
    g_windows = nullptr;
    MachineTest::TearDown();
}

GdiTest::FakeWindow &GdiTest::add_window(uint16_t hwnd, const W16Rect &client) {
    for (int i = 0; i < kMaxWindows; ++i) {
        FakeWindow &w = g_windows[i];
        if (w.alive) continue;
        w = FakeWindow{};
        w.hwnd = hwnd;
        w.x = client.left;
        w.y = client.top;
        rgn_set(w.vis, client);
        w.alive = true;
        return w;
    }
    ADD_FAILURE() << "too many windows";
    return g_windows[0];
}

void GdiTest::clear_windows() {
    for (int i = 0; i < kMaxWindows; ++i) g_windows[i].alive = false;
}

GdiTest::FakeWindow *GdiTest::window(uint16_t hwnd) {
    return GdiTestHooks::find(hwnd);
}

uint32_t GdiTest::put_rect(const W16Rect &r, uint16_t offset) {
    const uint32_t at = vm_addr(kTextSel, offset);
    w16_rect_write(at, r);
    return at;
}

uint32_t GdiTest::put_points(const std::vector<std::pair<int16_t, int16_t>> &points,
                             uint16_t offset) {
    const uint32_t at = vm_addr(kTextSel, offset);
    for (size_t i = 0; i < points.size(); ++i) {
        mem_wr16(fp_add(at, static_cast<int32_t>(4 * i)), static_cast<uint16_t>(points[i].first));
        mem_wr16(fp_add(at, static_cast<int32_t>(4 * i + 2)),
                 static_cast<uint16_t>(points[i].second));
    }
    return at;
}

uint8_t GdiTest::screen_at(int32_t x, int32_t y) {
    return w16_screen()[static_cast<size_t>(y) * w16_screen_w + x];
}

std::vector<uint8_t> GdiTest::screen_copy() {
    const uint8_t *s = w16_screen();
    return std::vector<uint8_t>(s, s + static_cast<size_t>(w16_screen_w) * w16_screen_h);
}

std::vector<uint8_t> GdiTest::bitmap_copy(uint16_t hbitmap) {
    const GdiObject *b = w16_obj_kind(hbitmap, kGdiBitmap);
    if (b == nullptr) return {};
    return std::vector<uint8_t>(b->bitmap.pixels,
                                b->bitmap.pixels + size_t(b->bitmap.width) * b->bitmap.height);
}

IndexedPicture GdiTest::screen_picture() {
    return indexed_picture(w16_screen(), w16_screen_w, w16_screen_h, w16_screen_w,
                           w16_system_rgb());
}

std::vector<ObsEvent> GdiTest::events_of(uint16_t kind) {
    std::vector<ObsEvent> out;
    for (const ObsEvent &e : events) {
        if (e.kind == kind) out.push_back(e);
    }
    return out;
}
