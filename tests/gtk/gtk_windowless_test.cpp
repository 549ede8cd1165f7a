// Windowless mode as a person sees it: the game's three play windows made
// through the Windows emulation and drawn through GDI, presented into the
// GTK window on a real X server (ctest runs this under xvfb-run), and a
// screenshot of the window taken by ImageMagick's import showing the
// composed frame, magnified, instead of the emulated screen.
#include <gtk/gtk.h>

#include "platform/host/host_present.h"
#include "platform/host/host_window.h"
#include "present/obs_hub.h"
#include "present/present_core.h"
#include "present/present_host.h"
#include "present/wl/pwl.h"
#include "tests/gtk/gtk_kit.h"
#include "tests/support/rgb_picture.h"
#include "tests/w16/gdi_kit.h"

namespace gtk_windowless_test_cpp {

// With WS_BORDER each client area starts one pixel inside its window, so a 322 x 242 window at
// (100, 40) has a 320 x 240 client area at (101, 41). The rectangles filled in the test follow
// from this.
constexpr uint32_t kPlain = WS_POPUP | WS_VISIBLE | WS_BORDER;

class GtkWindowless : public GtkWindowTest<GdiTest> {
  protected:
    void SetUp() override {
        GtkWindowTest::SetUp();
        if (!gtk_ready()) return;
        // The test stores its window handles in this segment, so it must exist before the first
        // mem_wr16.
        ASSERT_EQ(vm_define_segment(0x12B0, SelKind::NeData, nullptr, 0, 0x10000), 0);
        present_reset();
        present_set_crt(0);
        present_set_one_to_one(0);
        present_set_options(0, 0, 0);
        host_set_present_hooks(present_host_hooks());
    }
    void TearDown() override {
        // The presentation is put back to its plain state and its hooks are taken out while the
        // GTK fixture still stands; the base TearDown comes last.
        obs_reset();
        present_set_windowless(0);
        present_reset();
        host_set_present_hooks(nullptr);
        GtkWindowTest::TearDown();
    }
    // Paints through the DC of window 0, so r is in screen coordinates and not relative to a play
    // window.
    static void fill(const W16Rect &r, uint32_t colour) {
        const uint16_t dc = w16_GetDC(0);
        const uint16_t brush = w16_CreateSolidBrush(colour);
        ASSERT_EQ(w16_FillRect(dc, put_rect(r), brush), 1);
        w16_DeleteObject(brush);
        w16_ReleaseDC(0, dc);
    }
};

TEST_F(GtkWindowless, TheWindowShowsThePlayWindowsPackedAndMagnified) {
    ZAN_REQUIRE_PROGRAM("import", "imagemagick");
    for (const char *cls : {"ZAN", "WdwSmMap", "WdwStatus"}) register_class(cls);
    const uint16_t map = create("ZAN", kPlain, 100, 40, 322, 242);
    const uint16_t world = create("WdwSmMap", kPlain, 440, 40, 122, 82);
    const uint16_t status = create("WdwStatus", kPlain, 440, 130, 122, 162);
    mem_wr16(vm_addr(0x12B0, 0x0004), map);
    mem_wr16(vm_addr(0x12B0, 0x001C), world);
    mem_wr16(vm_addr(0x12B0, 0x0034), status);
    ASSERT_EQ(hm_create_window(0, 1320, 720, 0), 0);
    ASSERT_EQ(obs_init(), 0);
    ASSERT_EQ(present_set_windowless(1), 1);
    // This fill covers the whole screen, play windows included, so it has to come before the
    // others.
    fill(W16Rect{0, 0, 640, 480}, 0x00FF00FF);  // the desktop around the windows
    fill(W16Rect{101, 41, 421, 281}, 0x00204080);
    fill(W16Rect{150, 60, 250, 120}, 0x000000FF);
    fill(W16Rect{441, 41, 561, 121}, 0x0000C000);
    fill(W16Rect{441, 131, 561, 291}, 0x00C0C000);
    fill(W16Rect{470, 150, 490, 170}, 0x00FFFFFF);
    ASSERT_TRUE(show_frame([] { w16_present(1); }));
    ASSERT_EQ(present_windowless_showing(), 1);

    const XrgbFrame *shown = present_shown_frame();
    // The map's 320 x 240 client area stands beside a column 120 wide, the world map's 80 rows and
    // the status window's 160: 320 + 120 = 440 and 80 + 160 = 240.
    ASSERT_EQ(shown->width, 440);
    ASSERT_EQ(shown->height, 240);
    const ViewLayout &l = present_view_layout()->layout;
    ASSERT_EQ(l.kx, 3) << "a 440 x 240 frame in a 1320 x 720 view";
    RgbPicture shot;
    ASSERT_TRUE(x_window_picture(gtk_backend_view_xid(), g_vw, g_vh, &shot));
    EXPECT_TRUE(pixels_are(shot, [&](int32_t vx, int32_t vy) -> uint32_t {
        // Each kx x kx block of view pixels maps to one frame pixel: at 3, offsets 3 to 5 all give
        // 1. Division rounds toward zero, so an offset of -1 would give 0; the check below
        // therefore compares vx and vy themselves with the picture's corner.
        const int32_t fx = (vx - l.pic_x) / l.kx, fy = (vy - l.pic_y) / l.kx;
        const bool in = vx >= l.pic_x && vy >= l.pic_y && fx < shown->width && fy < shown->height;
        return in ? shown->pixels[size_t(fy) * shown->width + fx] : 0;
    })) << "screenshot pixels that are not the magnified composed frame";
}

}  // namespace gtk_windowless_test_cpp
