// Windowless mode on the presentation's road: the game's windows drawn
// through GDI, the frame presented by the Windows emulation, the composed
// frame scaled into the window's view, a view point mapped back onto the
// emulated screen, and the mode switched off again.
#include <vector>

#include "platform/host/host_present.h"
#include "platform/host/host_time.h"
#include "platform/host/host_window.h"
#include "present/obs_hub.h"
#include "present/present_core.h"
#include "present/present_host.h"
#include "present/wl/pwl.h"
#include "present/wl/pwl_state.h"
#include "tests/present/pwl_kit.h"
#include "tests/present/scale_reference.h"
#include "tests/w16/gdi_kit.h"

namespace pwl_road_test_cpp {

constexpr uint32_t kPlain = WS_POPUP | WS_VISIBLE | WS_BORDER;

class PwlRoad : public GdiTest {
  protected:
    uint16_t map = 0, world = 0, status = 0;

    void SetUp() override {
        GdiTest::SetUp();
        ASSERT_EQ(vm_define_segment(0x12B0, SelKind::NeData, nullptr, 0, 0x10000), 0);
        present_reset();
        present_set_crt(0);
        present_set_one_to_one(0);
        pwl_set(0);
        pwl_menu_png(nullptr, 0);
        host_set_present_hooks(present_host_hooks());
        for (const char *cls : {"ZAN", "WdwSmMap", "WdwStatus"}) register_class(cls);
        map = create("ZAN", kPlain, 100, 40, 322, 242);
        world = create("WdwSmMap", kPlain, 440, 40, 122, 82);
        status = create("WdwStatus", kPlain, 440, 130, 122, 162);
        mem_wr16(vm_addr(0x12B0, 0x0004), map);
        mem_wr16(vm_addr(0x12B0, 0x001C), world);
        mem_wr16(vm_addr(0x12B0, 0x0034), status);
    }
    void TearDown() override {
        obs_reset();
        present_set_windowless(0);
        present_reset();
        host_set_present_hooks(nullptr);
        GdiTest::TearDown();
    }
    static void fill(const W16Rect &r, uint32_t colour) {
        const uint16_t dc = w16_GetDC(0);
        const uint16_t brush = w16_CreateSolidBrush(colour);
        ASSERT_EQ(w16_FillRect(dc, put_rect(r), brush), 1);
        w16_DeleteObject(brush);
        w16_ReleaseDC(0, dc);
    }
    static uint32_t screen_rgb(int32_t x, int32_t y) {
        const uint8_t *pal = w16_system_rgb();
        const uint8_t v = w16_screen()[size_t(y) * w16_screen_w + x];
        return uint32_t(pal[3 * v]) << 16 | uint32_t(pal[3 * v + 1]) << 8 | pal[3 * v + 2];
    }
    // The view as the scaling reference makes it from the shown frame.
    static void expect_view_is(const XrgbFrame *frame) {
        ViewLayout l;
        present_layout_compute(&l, g_vw, g_vh, frame->width, frame->height, 0, 0, 0);
        const std::vector<uint32_t> want = reference_view(
            l, std::vector<uint32_t>(frame->pixels,
                                     frame->pixels + size_t(frame->width) * frame->height));
        size_t bad = 0;
        for (size_t i = 0; i < want.size(); ++i) bad += want[i] != g_bits[i];
        EXPECT_EQ(bad, 0u) << "view pixels that differ from the scaled frame";
    }
};

TEST_F(PwlRoad, ThePlayWindowsFillTheViewAndPointsMapBackToTheScreen) {
    present_set_options(0, 0, 0);
    ASSERT_EQ(hm_create_window(0, 1280, 960, 0), 0);
    ASSERT_EQ(obs_init(), 0);
    ASSERT_EQ(present_set_windowless(1), 1);
    fill(W16Rect{0, 0, 640, 480}, 0x00204080);
    fill(W16Rect{150, 60, 250, 120}, 0x000000FF);
    fill(W16Rect{450, 140, 500, 200}, 0x0000FF00);
    w16_present(1);
    ASSERT_EQ(present_windowless_showing(), 1);
    const XrgbFrame *shown = present_shown_frame();
    const WindowlessArrangement &a = *pwl_arr();
    ASSERT_EQ(shown->width, a.width);
    ASSERT_EQ(shown->height, a.height);
    EXPECT_EQ(a.width, 320 + 120);
    EXPECT_EQ(a.height, 240);
    // Every composed pixel comes from its place on the screen.
    for (int32_t p = 0; p < 3; ++p) {
        const ArrangedPart &part = a.parts[p];
        ASSERT_EQ(part.on, 1);
        for (int32_t y = part.src.y0; y < part.src.y1; y += 7)
            for (int32_t x = part.src.x0; x < part.src.x1; x += 5)
                ASSERT_EQ(composed_at(shown, x + part.dx, y + part.dy), screen_rgb(x, y))
                    << p << ": " << x << "," << y;
    }
    expect_view_is(shown);

    // Drawn later, presented alone: the damage reaches the view.
    fill(W16Rect{460, 150, 470, 160}, 0x00FFFFFF);
    w16_present(1);
    expect_view_is(present_shown_frame());
    const ArrangedPart &st = a.parts[kPwlPartStatus];
    EXPECT_EQ(composed_at(present_shown_frame(), 465 + st.dx, 155 + st.dy), 0xFFFFFFu);

    // A view point over the status window's drawing maps to the screen.
    const ViewScaler *v = present_view_layout();
    ASSERT_NE(v, nullptr);
    const int32_t k = v->layout.kx;
    ASSERT_GT(k, 0);
    const int32_t vx = v->layout.pic_x + (465 + st.dx) * k + k / 2;
    const int32_t vy = v->layout.pic_y + (155 + st.dy) * k + k / 2;
    int32_t sx = 0, sy = 0, id = -1;
    EXPECT_EQ(present_view_point_part(vx, vy, -1, &sx, &sy, &id), 1);
    EXPECT_EQ(sx, 465);
    EXPECT_EQ(sy, 155);
    EXPECT_EQ(id, kPwlPartStatus);
    // Held on the status window, the pointer over the map still maps
    // through the status window.
    const int32_t mx = v->layout.pic_x + 10 * k, my = v->layout.pic_y + 50 * k;
    EXPECT_EQ(present_view_point_part(mx, my, kPwlPartStatus, &sx, &sy, &id), 1);
    EXPECT_EQ(sx, 10 - st.dx);
    EXPECT_EQ(sy, 50 - st.dy);
    EXPECT_EQ(id, kPwlPartStatus);
    EXPECT_EQ(present_view_point_part(mx, my, -1, &sx, &sy, &id), 1);
    EXPECT_EQ(id, kPwlPartMap);

    // Off: the whole screen again.
    ASSERT_EQ(present_set_windowless(0), 1);
    EXPECT_EQ(present_windowless_showing(), 0);
    EXPECT_EQ(present_shown_frame()->width, w16_screen_w);
    w16_present(1);
    EXPECT_EQ(present_windowless_showing(), 0);
}

// Before the game has its play windows (the title, its dialogs) windowless
// mode has nothing to arrange: the views it presents are the views
// presented without it.
TEST_F(PwlRoad, WithoutPlayWindowsTheSameFramesArePresented) {
    mem_wr16(vm_addr(0x12B0, 0x0004), 0);
    present_set_options(0, 0, 0);
    ASSERT_EQ(hm_create_window(0, 1280, 960, 0), 0);
    ASSERT_EQ(obs_init(), 0);
    const auto run = [&](int32_t windowless) {
        EXPECT_EQ(present_set_windowless(windowless), 1);
        std::vector<std::vector<uint32_t>> views;
        const W16Rect draws[] = {{0, 0, 640, 480}, {100, 40, 422, 282}, {300, 200, 340, 230}};
        const uint32_t colours[] = {0x00204080, 0x000000FF, 0x00FFFFFF};
        for (int32_t i = 0; i < 3; ++i) {
            fill(draws[i], colours[i]);
            w16_present(1);
            EXPECT_EQ(present_windowless_showing(), 0);
            views.emplace_back(g_bits, g_bits + size_t(g_vw) * g_vh);
        }
        return views;
    };
    const std::vector<std::vector<uint32_t>> off = run(0), on = run(1);
    ASSERT_EQ(off.size(), on.size());
    for (size_t i = 0; i < off.size(); ++i) EXPECT_TRUE(off[i] == on[i]) << "frame " << i;
}

}  // namespace pwl_road_test_cpp
