/*
 * Records what the GDI code reports while a test runs, and gives helpers that lay out structures
 * in emulated memory and read pixels back. The observer hooks are plain functions without a
 * context argument, so they append to static lists of GdiTest, which the tests read directly.
 * SetUp runs the base fixture first, then registers the window classes, empties the lists and
 * installs the observer, so a test begins with no records of an earlier one.
 */
#include "tests/w16/gdi_kit.h"

#include <algorithm>
#include <cstring>

#include "platform/vm/vm_mem.h"

std::vector<ObsEvent> GdiTest::events;
std::vector<SeenDraw> GdiTest::draws;
std::vector<SeenFrame> GdiTest::frames;
std::vector<uint16_t> GdiTest::palette_changed;

// The observer.
struct GdiTestHooks {
    static void event(const ObsEvent *e) {
        GdiTest::events.push_back(*e);
        if (e->kind != OBS_DRAW) return;
        SeenDraw d;
        d.window = e->window;
        d.op = *e->p.draw;
        for (int i = 0; i < d.op.point_count; ++i) {
            d.points.emplace_back(d.op.points[2 * i], d.op.points[2 * i + 1]);
        }
        // The coordinates were copied as pairs above; the pointer is cleared so that no test
        // follows it after the callback has returned.
        d.op.points = nullptr;
        GdiTest::draws.push_back(d);
    }
    static void frame(const uint8_t *, int32_t width, int32_t height, const uint8_t *palette,
                      DirtyRect damage) {
        // Keeps the 768 palette bytes (256 colours of 3 bytes) but not the pixels.
        GdiTest::frames.push_back(
            SeenFrame{damage, width, height, std::vector<uint8_t>(palette, palette + 768)});
    }
};

namespace {

// Has static storage because w16_set_observer gets its address and the hooks run after SetUp has
// returned.
const W16Observer kObserver = [] {
    W16Observer o;
    o.obs_event = GdiTestHooks::event;
    o.present_core_frame = GdiTestHooks::frame;
    return o;
}();

}  // namespace

void GdiTest::SetUp() {
    WndTest::SetUp();
    for (int i = 0; i < 20; ++i) mem_wr8(kStaticColoursAt + 4 * i + 3, 0xA5);  // flags: not used
    register_classes();
    // The windows tell of palette changes.
    answer = [](const Seen &s, uint32_t *) {
        // 0x0311 is WM_PALETTECHANGED; its wParam names the window that caused the change, not the
        // one receiving the message.
        if (s.message == 0x0311) GdiTest::palette_changed.push_back(s.wparam);
        return false;
    };
    events.clear();
    draws.clear();
    frames.clear();
    palette_changed.clear();
    w16_set_observer(&kObserver);
}

void GdiTest::TearDown() {
    keep_screen_of_failure();
    WndTest::TearDown();
}

void GdiTest::keep_screen_of_failure() {
    if (!HasFailure()) return;
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string path = dump_test_picture(
        std::string(info->test_suite_name()) + "." + info->name(), screen_picture());
    if (!path.empty()) std::fprintf(stderr, "screen written to %s\n", path.c_str());
}

void GdiTest::register_classes() {
    register_class("GdiTestWnd");
    register_class("GdiTestOwn", CS_OWNDC);
}

uint16_t GdiTest::add_window(const W16Rect &client, bool own_dc) {
    const uint16_t hwnd =
        create(own_dc ? "GdiTestOwn" : "GdiTestWnd", WS_POPUP | WS_VISIBLE, client.left, client.top,
               client.right - client.left, client.bottom - client.top);
    EXPECT_NE(hwnd, 0) << "window not made";
    return hwnd;
}

void GdiTest::clear_windows() {
    // The classes are registered again after the reset so that add_window can still create its
    // windows.
    w16_user_reset();
    register_classes();
}

uint32_t GdiTest::put_rect(const W16Rect &r, uint16_t offset) {
    const uint32_t at = scratch(offset);
    w16_rect_write(at, r);
    return at;
}

uint32_t GdiTest::put_points(const std::vector<std::pair<int16_t, int16_t>> &points,
                             uint16_t offset) {
    const uint32_t at = scratch(offset);
    for (size_t i = 0; i < points.size(); ++i) {
        // Point i takes 4 bytes, x at 4 * i and y 2 bytes later; the cast keeps the bit pattern of
        // negative coordinates.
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
    // One byte per pixel without row padding, for 1-bit bitmaps too, so a 9 by 2 bitmap gives 18
    // bytes.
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
